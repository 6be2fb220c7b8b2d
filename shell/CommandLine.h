// The program's command line: "tavinor [options] [project]". It is answered before the window
// system is needed, so --help, --version and every fault work without a display; a project named is
// opened once the main window is up, as File > Open opens one.
#pragma once

#include <QString>
#include <QStringList>

struct CommandLine {
    enum class Action {
        Run,      // start the program (on `project` when one is named)
        Help,     // print `text` (the usage) and end
        Version,  // print `text` and end
        Error,    // print `text` (the fault and the usage) on standard error and end
    };
    Action action = Action::Run;
    QString project;  // absolute path of the project named, or ""
    QString text;
    // Qt's own options given, as the application takes them ("-platform", "offscreen", "-reverse",
    // ...): the application is handed these alone, so no other word reaches it.
    QStringList windowSystem;
};

// Parses the arguments (the program's name first; each as filenames::FromNative reads it, so a
// name keeps its bytes). Every option Qt's application object takes is taken, in any of the parser's
// forms (-style fusion, --style=fusion, -reverse), and handed on as the application takes it; the
// usage lists three of them. Any other option is an error.
CommandLine ParseCommandLine(const QStringList& arguments);

// Prints what a Help, Version or Error outcome says; returns the exit code (0, or 2 for an error).
int AnswerCommandLine(const CommandLine& line);
