// Help by context number from the program's own help file (the stand-in for WinHelp).
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace help {

// WinHelp commands the program uses.
enum Command { HELP_CONTEXT = 1, HELP_QUIT = 2, HELP_CONTENTS = 3, HELP_PARTIALKEY = 0x105 };

// WinHelp(helpFile, command, data): HELP_CONTEXT shows the topic with context number `number`;
// HELP_CONTENTS the contents; HELP_PARTIALKEY the keyword search for `key` (empty key: the search
// with nothing typed); HELP_QUIT closes the help window. Returns false when the help file cannot be
// read or the topic is unknown (the contents are shown instead of an unknown topic).
bool WinHelp(const QString& helpFile, Command command, long number = 0, const QString& key = QString());

// Tests record the calls instead of opening a window.
struct Call {
    QString helpFile;
    Command command;
    long number;
    QString key;
};
using Recorder = std::function<void(const Call&)>;
void SetRecorder(Recorder recorder);  // nullptr: real window

// The help file's content, for tests and for the window: the title of a context number's topic
// ("" when unknown).
QString TopicTitle(const QString& helpFile, long contextNumber);

// The help file: UTF-8 text. Line 1 is "TAVINOR HELP 1"; then topics, each starting with a line
// "@topic <context number> <title>", optionally followed by "@keywords kw1; kw2; ...", then body
// lines up to the next @topic (a blank line separates paragraphs). Topic 0 is the contents page's
// introduction. Lines starting with '#' are comments.
struct Topic {
    long number = 0;
    QString title;
    QStringList keywords;
    QStringList paragraphs;  // each paragraph's lines joined by blanks
};
struct HelpFile {
    bool ok = false;
    QString error;  // why the file could not be read
    std::vector<Topic> topics;  // in file order
    const Topic* Find(long number) const;
    // Topics with a keyword starting with key (case-blind), in file order.
    std::vector<const Topic*> Search(const QString& key) const;
};
HelpFile ParseHelpFile(const QString& text);
HelpFile LoadHelpFile(const QString& path);  // cached while the file is unchanged

// True while the help window is open (for tests of the real window).
bool HelpWindowOpen();

}  // namespace help
