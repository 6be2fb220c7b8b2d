// The command line: usage, version, the project named, the window system's own options and the
// faults, each as the program answers it.
#include "app/GenericSupport.h"
#include "shell/CommandLine.h"

#include <QDir>
#include <gtest/gtest.h>
#include "QtPrint.h"

namespace {

using Action = CommandLine::Action;

TEST(CommandLineParse, EachFormGetsItsAnswer) {
    const QString here = QDir::currentPath();
    const QString version = "Tavinor " + GetAppVersion() + "\n";
    struct Case {
        QStringList arguments;
        bool windowSystemTookItsOwn;
        Action action;
        QString project;
        QString inText;  // a fragment of the text ("" none)
    };
    const Case cases[] = {
        {{"tavinor"}, false, Action::Run, "", ""},
        {{}, false, Action::Run, "", ""},
        {{"/usr/bin/tavinor", "--help"}, false, Action::Help, "", "Usage: tavinor [options] [project]"},
        {{"tavinor", "-h"}, false, Action::Help, "", "A project file (.tav) to open at start"},
        {{"tavinor", "--version"}, false, Action::Version, "", version},
        {{"tavinor", "-v"}, false, Action::Version, "", version},
        {{"tavinor", "/data/House.tav"}, false, Action::Run, "/data/House.tav", ""},
        {{"tavinor", "jobs/House.tav"}, false, Action::Run, here + "/jobs/House.tav", ""},
        {{"tavinor", "file:///data/New%20House.tav"}, false, Action::Run, "/data/New House.tav", ""},
        {{"tavinor", "--", "-odd.tav"}, false, Action::Run, here + "/-odd.tav", ""},
        {{"tavinor", "--bogus"}, false, Action::Error, "", "Unknown option 'bogus'"},
        {{"tavinor", "--bogus=1", "a.tav"}, false, Action::Error, "", "Usage: tavinor"},
        {{"tavinor", "-x"}, false, Action::Error, "", "Unknown option 'x'"},
        {{"tavinor", "a.tav", "b.tav"}, false, Action::Error, "", "Only one project can be opened at a time."},
        // The window system's options are its own: parsed again once the application took them.
        {{"tavinor", "-platform", "offscreen", "a.tav"}, false, Action::WindowSystem, "", ""},
        {{"tavinor", "-style", "fusion", "--help"}, false, Action::WindowSystem, "", ""},
        {{"tavinor", "-platform", "offscreen"}, true, Action::Error, "", "Unknown option 'platform'"},
    };
    for (const Case& c : cases) {
        const std::string what = c.arguments.join(' ').toStdString();
        const CommandLine line = ParseCommandLine(c.arguments, c.windowSystemTookItsOwn);
        EXPECT_EQ(int(line.action), int(c.action)) << what;
        EXPECT_EQ(line.project, c.project) << what;
        if (!c.inText.isEmpty()) {
            EXPECT_TRUE(line.text.contains(c.inText)) << what << "\n" << line.text.toStdString();
        }
    }
}

TEST(CommandLineParse, HelpAndVersionEndWellAnErrorDoesNot) {
    EXPECT_EQ(AnswerCommandLine(ParseCommandLine({"tavinor", "--version"})), 0);
    EXPECT_EQ(AnswerCommandLine(ParseCommandLine({"tavinor", "--help"})), 0);
    EXPECT_EQ(AnswerCommandLine(ParseCommandLine({"tavinor", "--bogus"})), 2);
}

}  // namespace
