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
#include <vector>

int main(int argc, char** argv) {
    QCoreApplication::setApplicationName(QStringLiteral("Tavinor"));
    QCoreApplication::setApplicationVersion(GetAppVersion());
    // The command line is answered before the application object needs a display; a name keeps
    // its bytes, whatever they are.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << filenames::FromNative(QByteArray(argv[i]));
    const CommandLine line = ParseCommandLine(arguments);
    if (line.action != CommandLine::Action::Run) return AnswerCommandLine(line);

    // The application is given the program's name and the window system's options alone: a word
    // after "--" ("tavinor -- -reverse") stays a project's name.
    std::vector<QByteArray> given{QByteArray(argv[0])};
    for (const QString& word : line.windowSystem) given.push_back(filenames::Native(word));
    std::vector<char*> words;
    for (QByteArray& word : given) words.push_back(word.data());
    words.push_back(nullptr);
    int count = int(given.size());
    guard::GuardedApplication app(count, words.data());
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
