// The command line: usage, version, the project named, the window system's own options and the
// faults, each as the program answers it.
#include "app/GenericSupport.h"
#include "platform/filenames.h"
#include "shell/CommandLine.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <iterator>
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
        QString inText;               // a fragment of the text ("" none)
        bool forTheApplication = false;  // read again once the application took its own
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
        {{"tavinor", "a.tav", "b.tav"}, Action::Error, "", "Only one project can be opened at a time."},
        {{"tavinor", "--help=1"}, Action::Help, "", "Usage: tavinor"},
        // An option the program does not know may be the window system's: the application is asked.
        {{"tavinor", "--bogus"}, Action::Error, "", "Unknown option 'bogus'", true},
        {{"tavinor", "--bogus=1", "a.tav"}, Action::Error, "", "Usage: tavinor", true},
        {{"tavinor", "-x"}, Action::Error, "", "Unknown option 'x'", true},
        {{"tavinor", "-platform", "offscreen", "-qwindowtitle", "T"}, Action::Error, "", "Unknown options: platform, qwindowtitle", true},
        {{"tavinor", "-title", "x", "-nograb", "a.tav"}, Action::Error, "", "Unknown options: title, nograb", true},
        {{"tavinor", "-platform"}, Action::Error, "", "Unknown option 'platform'", true},
        // The usage and the version are answered whatever stands beside them.
        {{"tavinor", "-style", "fusion", "--help"}, Action::Help, "", "Usage: tavinor"},
        {{"tavinor", "--bogus", "-v"}, Action::Version, "", version},
    };
    for (const Case& c : cases) {
        const std::string what = c.arguments.join(' ').toStdString();
        const CommandLine line = ParseCommandLine(c.arguments);
        EXPECT_EQ(int(line.action), int(c.action)) << what;
        EXPECT_EQ(line.project, c.project) << what;
        EXPECT_EQ(line.forTheApplication, c.forTheApplication) << what;
        if (!c.inText.isEmpty()) {
            EXPECT_TRUE(line.text.contains(c.inText)) << what << "\n" << line.text.toStdString();
        }
    }
}

// What the application object is handed, and the command line the program reads from what it
// leaves. The application takes its own words out of its argv, as Qt does: here it is played by
// taking out the words named, so that each way a word may go is seen (the program's own run hands
// Qt itself the words, Program.HandsTheApplicationEveryOptionItTakes).
TEST(CommandLineParse, TheApplicationIsHandedTheWordsBeforeTheEndOfOptionsEachOptionApartFromItsValue) {
    const char* argv[] = {"tavinor", "-style=fusion", "--platform", "offscreen", "--display=:1", "--reverse=1", "a.tav", "--", "-reverse", "b"};
    ApplicationWords handed(int(std::size(argv)), argv);
    QStringList words;
    for (int i = 0; i < handed.Count(); ++i) words << QString::fromLocal8Bit(handed.Words()[i]);
    EXPECT_EQ(words, QStringList({"tavinor", "-style", "fusion", "--platform", "offscreen", "--display", ":1", "--reverse", "1", "a.tav"}));
    EXPECT_EQ(handed.Words()[handed.Count()], nullptr);
    // Taken: the style and the platform with their values, and a switch whose value it left.
    const auto take = [&handed](const QStringList& taken) {
        int kept = 0;
        for (int i = 0; i < handed.Count(); ++i)
            if (!taken.contains(QString::fromLocal8Bit(handed.Words()[i]))) handed.Words()[kept++] = handed.Words()[i];
        handed.Words()[kept] = nullptr;
        handed.Count() = kept;
    };
    EXPECT_EQ(handed.Left(), QStringList({"tavinor", "-style=fusion", "--platform", "offscreen", "--display=:1", "--reverse=1", "a.tav", "--", "-reverse", "b"}));
    take({"-style", "fusion", "--platform", "offscreen", "--reverse"});
    EXPECT_EQ(handed.Left(), QStringList({"tavinor", "--display=:1", "--reverse=1", "a.tav", "--", "-reverse", "b"}));
    // What is left is the program's to read: an option nobody took is the fault.
    const CommandLine line = ParseCommandLine(handed.Left());
    EXPECT_EQ(int(line.action), int(Action::Error));
    EXPECT_TRUE(line.text.contains("Unknown options: display, reverse")) << line.text.toStdString();
    take({"--display", ":1", "1"});
    EXPECT_EQ(handed.Left(), QStringList({"tavinor", "a.tav", "--", "-reverse", "b"}));
    EXPECT_EQ(int(ParseCommandLine(handed.Left()).action), int(Action::Error)) << "two projects";
    // Nothing before the end of the options: the application is handed the program's name alone.
    const char* ended[] = {"tavinor", "--", "-reverse"};
    ApplicationWords none(int(std::size(ended)), ended);
    EXPECT_EQ(none.Count(), 1);
    const CommandLine named = ParseCommandLine(none.Left());
    EXPECT_EQ(int(named.action), int(Action::Run));
    EXPECT_EQ(named.project, QDir::currentPath() + "/-reverse");
}

// The usage says that the window system's options are Qt's, and names the three a user is likely
// to give.
TEST(CommandLineParse, TheUsageNamesTheWindowSystemsOptionsAsQts) {
    const QString usage = ParseCommandLine({"tavinor", "--help"}).text;
    for (const char* option : {"-platform <name>", "-display <display>", "-style <style>", "qt6options(7)"})
        EXPECT_TRUE(usage.contains(option)) << option << "\n" << usage.toStdString();
    EXPECT_FALSE(usage.contains("-qwindowicon")) << usage.toStdString();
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
