// The program's command line: "tavinor [options] [project]". --help and --version are answered
// before the window system is needed, so they work without a display; a project named is opened
// once the main window is up, as File > Open opens one.
#pragma once

#include <QString>
#include <QStringList>

struct CommandLine {
    enum class Action {
        Run,           // start the program (on `project` when one is named)
        Help,          // print `text` (the usage) and end
        Version,       // print `text` and end
        Error,         // print `text` (the fault and the usage) on standard error and end
        WindowSystem,  // options of the window system's own are left (-platform, -style, ...):
                       // parse again what the application leaves once it has taken them
    };
    Action action = Action::Run;
    QString project;  // absolute path of the project named, or ""
    QString text;
};

// Parses the arguments (the program's name first). Options of the window system are single-dash
// words ("-platform offscreen"); any other option unknown here is an error, and so is every unknown
// option once `windowSystemTookItsOwn` (the application's arguments, after it took its options).
CommandLine ParseCommandLine(const QStringList& arguments, bool windowSystemTookItsOwn = false);

// Prints what a Help, Version or Error outcome says; returns the exit code (0, or 2 for an error).
int AnswerCommandLine(const CommandLine& line);
