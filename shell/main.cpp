// The program: one QApplication, the splash window, then the window events until the main window's
// Unload ends the run.
#include "platform/forms.h"
#include "shell/AppStart.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Tavinor"));
    app.setQuitOnLastWindowClosed(false);  // only the main window's Unload ends the program
    Main();
    const int code = app.exec();
    // The main window's Unload ended the run: the remaining forms go without their own unloading.
    forms::Forms::DestroyAll();
    return code;
}
