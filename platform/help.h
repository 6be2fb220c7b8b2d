// Help by context number from the program's own help file (the stand-in for WinHelp).
#pragma once

#include <QString>
#include <functional>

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

}  // namespace help
