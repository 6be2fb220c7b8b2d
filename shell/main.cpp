// The program: one QApplication, the splash window, then the window events until the main window's
// Unload ends the run. An exception that escapes an event handler is reported and the program goes
// on (platform/guard.h).
#include "app/Globals.h"
#include "platform/forms.h"
#include "platform/guard.h"
#include "shell/AppStart.h"

#include <QDir>

int main(int argc, char** argv) {
    guard::GuardedApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Tavinor"));
    app.setQuitOnLastWindowClosed(false);  // only the main window's Unload ends the program
    try {
        Main();
    } catch (...) {
        guard::ReportEscapedException(QStringLiteral("the start of the program"));
    }
    if (!gWorkDir.isEmpty()) guard::SetLogFile(QDir(gWorkDir).filePath(QStringLiteral("TavErrors.Log")));
    const int code = app.exec();
    // The main window's Unload ended the run: the remaining forms go without their own unloading.
    forms::Forms::DestroyAll();
    return code;
}
