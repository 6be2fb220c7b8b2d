// The command line: usage, version, the project named, the window system's own options and the
// faults, each as the program answers it.
#include "app/GenericSupport.h"
#include "platform/filenames.h"
#include "shell/CommandLine.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include "QtPrint.h"

namespace {

using Action = CommandLine::Action;

TEST(CommandLineParse, EachFormGetsItsAnswer) {
    const QString here = QDir::currentPath();
    const QString version = "Tavinor " + GetAppVersion() + "\n";
    struct Case {
        QStringList arguments;
        Action action;
        QString project;
        QString inText;  // a fragment of the text ("" none)
    };
    const Case cases[] = {
        {{"tavinor"}, Action::Run, "", ""},
        {{}, Action::Run, "", ""},
        {{"/usr/bin/tavinor", "--help"}, Action::Help, "", "Usage: tavinor [options] [project]"},
        {{"tavinor", "-h"}, Action::Help, "", "A project file (.tav) to open at start"},
        {{"tavinor", "--version"}, Action::Version, "", version},
        {{"tavinor", "-v"}, Action::Version, "", version},
        {{"tavinor", "/data/House.tav"}, Action::Run, "/data/House.tav", ""},
        {{"tavinor", "jobs/House.tav"}, Action::Run, here + "/jobs/House.tav", ""},
        {{"tavinor", "/data/../data/./House.tav"}, Action::Run, "/data/House.tav", ""},
        {{"tavinor", "file:///data/New%20House.tav"}, Action::Run, "/data/New House.tav", ""},
        {{"tavinor", "--", "-odd.tav"}, Action::Run, here + "/-odd.tav", ""},
        // A name is a path, whatever it begins with: no resource, no URL without "//".
        {{"tavinor", ":x.tav"}, Action::Run, here + "/:x.tav", ""},
        {{"tavinor", "file:x.tav"}, Action::Run, here + "/file:x.tav", ""},
        {{"tavinor", "--bogus"}, Action::Error, "", "Unknown option 'bogus'"},
        {{"tavinor", "--bogus=1", "a.tav"}, Action::Error, "", "Usage: tavinor"},
        {{"tavinor", "-x"}, Action::Error, "", "Unknown option 'x'"},
        {{"tavinor", "-bogus"}, Action::Error, "", "Unknown option 'bogus'"},
        {{"tavinor", "-platform", "offscreen", "-qwindowtitle", "T"}, Action::Run, "", ""},
        {{"tavinor", "-session", "abc", "-x"}, Action::Error, "", "Unknown option 'x'"},
        {{"tavinor", "a.tav", "b.tav"}, Action::Error, "", "Only one project can be opened at a time."},
        // The window system's options the usage lists are passed on; the rest is the program's.
        {{"tavinor", "-platform", "offscreen", "a.tav"}, Action::Run, here + "/a.tav", ""},
        {{"tavinor", "-display", ":1", "-style=fusion", "a.tav"}, Action::Run, here + "/a.tav", ""},
        {{"tavinor", "-style", "fusion", "--help"}, Action::Help, "", "Usage: tavinor"},
        {{"tavinor", "-platform"}, Action::Error, "", "Missing value after '-platform'"},
    };
    for (const Case& c : cases) {
        const std::string what = c.arguments.join(' ').toStdString();
        const CommandLine line = ParseCommandLine(c.arguments);
        EXPECT_EQ(int(line.action), int(c.action)) << what;
        EXPECT_EQ(line.project, c.project) << what;
        if (!c.inText.isEmpty()) {
            EXPECT_TRUE(line.text.contains(c.inText)) << what << "\n" << line.text.toStdString();
        }
    }
}

// The window system's options reach the application as it takes them, whatever their form; no other
// word does (a name after "--" stays a name).
TEST(CommandLineParse, TheApplicationIsGivenTheWindowSystemsOptionsAlone) {
    const CommandLine line =
        ParseCommandLine({"tavinor", "-style=fusion", "--platform", "offscreen", "--display=:1", "--", "-reverse"});
    EXPECT_EQ(int(line.action), int(Action::Run));
    EXPECT_EQ(line.windowSystem, QStringList({"-platform", "offscreen", "-display", ":1", "-style", "fusion"}));
    EXPECT_EQ(line.project, QDir::currentPath() + "/-reverse");
    EXPECT_EQ(ParseCommandLine({"tavinor", "a.tav"}).windowSystem, QStringList());
}

// Every option Qt's application object takes (as Qt documents them for this system) is taken and
// handed on as the application takes it: a session manager's "-session id" restarts the program.
TEST(CommandLineParse, EveryOptionQtTakesIsHandedOn) {
    const QStringList taken[] = {
        {"-platform", "xcb"},           {"-platformpluginpath", "/p"}, {"-platformtheme", "gtk3"},
        {"-plugin", "evdevmouse"},      {"-qwindowgeometry", "640x480+0+0"}, {"-qwindowicon", "/i.png"},
        {"-qwindowtitle", "T"},         {"-reverse"},                  {"-session", "abc_123"},
        {"-display", ":1"},             {"-geometry", "640x480"},      {"-style", "fusion"},
        {"-stylesheet", "/s.qss"},      {"-widgetcount"},              {"-qmljsdebugger=port:1234"},
    };
    for (const QStringList& words : taken) {
        const std::string what = words.join(' ').toStdString();
        const CommandLine line = ParseCommandLine(QStringList{"tavinor"} + words + QStringList{"a.tav"});
        EXPECT_EQ(int(line.action), int(Action::Run)) << what << "\n" << line.text.toStdString();
        EXPECT_EQ(line.windowSystem, words) << what;
        EXPECT_EQ(line.project, QDir::currentPath() + "/a.tav") << what;
        // Written with two dashes, or with its value after "=", it is the same option.
        QStringList doubled = words;
        doubled[0].prepend('-');
        EXPECT_EQ(ParseCommandLine(QStringList{"tavinor"} + doubled).windowSystem, words) << what;
    }
    // The help lists the program's own and the three a user is likely to give, and says the rest.
    const QString usage = ParseCommandLine({"tavinor", "--help"}).text;
    EXPECT_FALSE(usage.contains("-qwindowicon")) << usage.toStdString();
    EXPECT_TRUE(usage.contains("every Qt program takes")) << usage.toStdString();
}

// A name whose bytes are no UTF-8 (a Latin-1 name, or bytes FF FE) is the file of those bytes, also
// when a file: URL carries them percent-encoded.
TEST(CommandLineParse, ANameKeepsItsBytes) {
    const QByteArray here = filenames::Native(QDir::currentPath());
    struct Case {
        QByteArray argument;
        QByteArray file;
    };
    const Case cases[] = {
        {"\xe9t\xe9.tav", here + "/\xe9t\xe9.tav"},
        {"/data/\xff\xfe.tav", "/data/\xff\xfe.tav"},
        {"/data/\xc3\xa9t\xc3\xa9.tav", "/data/\xc3\xa9t\xc3\xa9.tav"},
        {"file:///data/%E9t%E9.tav", "/data/\xe9t\xe9.tav"},
    };
    for (const Case& c : cases) {
        const CommandLine line = ParseCommandLine({"tavinor", filenames::FromNative(c.argument)});
        EXPECT_EQ(int(line.action), int(Action::Run)) << c.argument.toStdString();
        EXPECT_EQ(filenames::Native(line.project), c.file) << c.argument.toStdString();
    }
}

// The usage and the manual page list the same options.
TEST(CommandLineParse, TheManualPageListsTheUsagesOptions) {
    const auto names = [](const QString& text, const QRegularExpression& option) {
        QStringList found;
        for (auto it = option.globalMatch(text); it.hasNext();) found << it.next().captured(1);
        found.removeDuplicates();
        found.sort();
        return found;
    };
    const QString usage = ParseCommandLine({"tavinor", "--help"}).text;
    QFile page(QStringLiteral(TAV_SOURCE_DIR "/data/desktop/tavinor.1"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    QString manual = QString::fromUtf8(page.readAll());
    // Only the OPTIONS section: its tagged paragraphs name the options.
    manual = manual.section(QStringLiteral(".SH OPTIONS"), 1).section(QStringLiteral(".SH "), 0, 0);
    const QStringList fromUsage = names(usage, QRegularExpression(QStringLiteral("(?:^|\\s|,)--?([a-z]+)")));
    const QStringList fromManual = names(manual, QRegularExpression(QStringLiteral("\\\\-(?:\\\\-)?([a-z]+)")));
    EXPECT_EQ(fromManual, fromUsage) << usage.toStdString();
}

TEST(CommandLineParse, HelpAndVersionEndWellAnErrorDoesNot) {
    EXPECT_EQ(AnswerCommandLine(ParseCommandLine({"tavinor", "--version"})), 0);
    EXPECT_EQ(AnswerCommandLine(ParseCommandLine({"tavinor", "--help"})), 0);
    EXPECT_EQ(AnswerCommandLine(ParseCommandLine({"tavinor", "--bogus"})), 2);
}

}  // namespace
