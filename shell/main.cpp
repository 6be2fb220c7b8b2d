// The program: the command line, one QApplication, the splash window, then the window events until
// the main window's Unload ends the run. An exception that escapes an event handler is reported and
// the program goes on (platform/guard.h).
#include "app/GenericSupport.h"
#include "platform/appstyle.h"
#include "platform/forms.h"
#include "platform/guard.h"
#include "shell/AppStart.h"
#include "shell/Artwork.h"
#include "shell/CommandLine.h"

#include <QApplication>

int main(int argc, char** argv) {
    QCoreApplication::setApplicationName(QStringLiteral("Tavinor"));
    QCoreApplication::setApplicationVersion(GetAppVersion());
    // --help and --version are answered before the application object needs a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    CommandLine line = ParseCommandLine(arguments);
    if (line.action != CommandLine::Action::Run && line.action != CommandLine::Action::WindowSystem)
        return AnswerCommandLine(line);

    guard::GuardedApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("com.korvan.Tavinor"));
    QApplication::setWindowIcon(AppIcon());  // every window, the start screen's included
    app.setQuitOnLastWindowClosed(false);  // only the main window's Unload ends the program
    appstyle::Install();  // the dialogs of a long session share their icons
    if (line.action == CommandLine::Action::WindowSystem) {
        // The application took the window system's options; what is left is the program's own.
        line = ParseCommandLine(app.arguments(), true);
        if (line.action != CommandLine::Action::Run) return AnswerCommandLine(line);
    }
    SetStartProject(line.project);
    try {
        Main();
    } catch (...) {
        guard::ReportEscapedException(QStringLiteral("the start of the program"));
    }
    const int code = app.exec();
    // The main window's Unload ended the run: the remaining forms go without their own unloading.
    forms::Forms::DestroyAll();
    return code;
}
