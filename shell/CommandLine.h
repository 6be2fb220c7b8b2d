// The program's command line: "tavinor [options] [project]". The program's own options and its
// project are read before anything needs the window system, so --help, --version and a fault of
// the program's own words are answered without a display. Any other option may be the window
// system's: the application object is handed the command line, takes what it knows as it is made
// (Qt's options and its platform's, as this system's Qt has them), and the program reads what it
// left; only an option nobody takes is a fault. A project named is opened once the main window is
// up, as File > Open opens one.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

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
    // The command line holds options the program does not know, which the application object may
    // take: it is read again from what the application leaves of it (ApplicationWords::Left), and
    // only then is the Error (or what else) this reading found the answer.
    bool forTheApplication = false;
};

// Parses the arguments (the program's name first; each as filenames::FromNative reads it, so a
// name keeps its bytes) by the program's own options: -h/--help and -v/--version, answered before
// anything else, and one project. An option it does not know gives an Error marked
// forTheApplication.
CommandLine ParseCommandLine(const QStringList& arguments);

// Prints what a Help, Version or Error outcome says; returns the exit code (0, or 2 for an error).
int AnswerCommandLine(const CommandLine& line);

// The command line as the application object is handed it, and what the object leaves of it once
// made: Qt takes its own options out of the words it is given.
class ApplicationWords {
public:
    // `argv` as main has it. Handed on: the program's name and every word before "--" (a word after
    // it is a project's name, whatever it looks like); an option written with its value after "="
    // ("--platform=xcb") as the option and its value, the form in which the application takes any
    // of its options.
    ApplicationWords(int argc, const char* const* argv);
    ApplicationWords(const ApplicationWords&) = delete;
    ApplicationWords& operator=(const ApplicationWords&) = delete;

    // The application object's argc and argv: it takes its own words out of them.
    int& Count() { return count_; }
    char** Words() { return words_.data(); }

    // The command line as the program reads it once the application took its own: the program's
    // name, each word the application left as it was written (an option whose value the application
    // left alone stays one word, "--reverse=1"), then "--" and what followed it.
    QStringList Left() const;

private:
    struct Written {
        QByteArray word;           // as given
        std::vector<size_t> into;  // the words handed for it (indexes into held_)
    };
    std::vector<std::string> held_;  // the handed words' bytes (never moved once made)
    std::vector<char*> words_;       // argv: the handed words, then nullptr
    int count_ = 0;
    std::vector<Written> written_;   // the words before "--", in order
    QByteArray name_;                // the program's name
    std::vector<QByteArray> after_;  // "--" and what followed it
};
