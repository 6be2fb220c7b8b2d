// The program: the command line, one QApplication, the splash window, then the window events until
// the main window's Unload ends the run. An exception that escapes an event handler is reported and
// the program goes on (platform/guard.h).
#include "app/GenericSupport.h"
#include "platform/appstyle.h"
#include "platform/filenames.h"
#include "platform/forms.h"
#include "platform/guard.h"
#include "shell/AppStart.h"
#include "shell/Artwork.h"
#include "shell/CommandLine.h"

#include <QApplication>

int main(int argc, char** argv) {
    QCoreApplication::setApplicationName(QStringLiteral("Tavinor"));
    QCoreApplication::setApplicationVersion(GetAppVersion());
    // The program's own command line is answered before the application object needs a display;
    // a name keeps its bytes, whatever they are.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << filenames::FromNative(QByteArray(argv[i]));
    CommandLine line = ParseCommandLine(arguments);
    if (line.action != CommandLine::Action::Run && !line.forTheApplication) return AnswerCommandLine(line);

    // The application takes its own options out of what it is given (a word after "--" stays a
    // project's name, "tavinor -- -reverse"); the rest is the program's.
    ApplicationWords handed(argc, argv);
    guard::GuardedApplication app(handed.Count(), handed.Words());
    if (line.forTheApplication) {
        line = ParseCommandLine(handed.Left());
        if (line.action != CommandLine::Action::Run) return AnswerCommandLine(line);
    }
    QGuiApplication::setDesktopFileName(QStringLiteral("com.korvan.Tavinor"));
    QApplication::setWindowIcon(AppIcon());  // every window, the start screen's included
    app.setQuitOnLastWindowClosed(false);  // only the main window's Unload ends the program
    appstyle::Install();  // the dialogs of a long session share their icons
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
