// Checks of the shipped help file (data/TAVINOR.HLP): its header, and a topic with a title and a
// body for every context number the program asks for.

#include <gtest/gtest.h>

#include <QFile>
#include "platform/help.h"
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace {

// Checks the help text in two passes. A small strict reader collects titles, body line counts and
// faults in one run down the lines, and the test compares them with a fixed list of context
// numbers and titles. The same file then goes through help::LoadHelpFile, which must agree on the
// number of topics and on the listed titles. Faults inside the file are gathered in a list and
// reading goes on, so one run can show several.
struct Topic {
    QString title;
    int bodyLines = 0;
};

struct HelpFile {
    QString header;
    QMap<int, Topic> topics;
    QStringList problems;
};

HelpFile ReadHelpFile() {
    HelpFile h;
    QFile f(QStringLiteral(TAV_SOURCE_DIR) + QStringLiteral("/data/TAVINOR.HLP"));
    if (!f.open(QIODevice::ReadOnly)) {
        h.problems << QStringLiteral("cannot open %1").arg(f.fileName());
        return h;
    }
    // The split is on the line feed alone, so a carriage return would stay on the line and make
    // the header comparison fail.
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    static const QRegularExpression topicLine(QStringLiteral(R"(^@topic (\d+) (\S.*)$)"));
    h.header = lines.value(0);
    // -1 means that no topic is open. Zero cannot serve for that, because 0 is the number of the
    // contents page.
    int current = -1;
    for (int i = 1; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.startsWith(QLatin1Char('#'))) continue;
        // The prefix is looser than the pattern on purpose of reporting: "@topic100 Title" lands
        // here and is named as malformed, while "@topic 100 Schedule Exceptions" gives 100 and its
        // title.
        if (line.startsWith(QLatin1String("@topic"))) {
            const auto m = topicLine.match(line);
            if (!m.hasMatch()) {
                h.problems << QStringLiteral("line %1: malformed topic line").arg(i + 1);
                // Closing the topic keeps the text that follows from being counted for the topic
                // before the bad line.
                current = -1;
                continue;
            }
            current = m.captured(1).toInt();
            // This check has to come before the next line, since operator[] creates the entry. A
            // repeated number takes the later title, and its body lines add to the earlier count.
            if (h.topics.contains(current)) h.problems << QStringLiteral("line %1: topic %2 twice").arg(i + 1).arg(current);
            h.topics[current].title = m.captured(2).trimmed();
        } else if (line.startsWith(QLatin1String("@keywords"))) {
            // Keywords are checked for their place only; their words are tested further down
            // through the program's reader.
            if (current < 0) h.problems << QStringLiteral("line %1: keywords outside a topic").arg(i + 1);
        } else if (line.startsWith(QLatin1Char('@'))) {
            h.problems << QStringLiteral("line %1: unknown directive").arg(i + 1);
        } else if (!line.trimmed().isEmpty()) {
            if (current < 0) {
                h.problems << QStringLiteral("line %1: text before the first topic").arg(i + 1);
            } else {
                ++h.topics[current].bodyLines;
            }
        }
    }
    return h;
}

}  // namespace

TEST(HelpFile, HasATopicForEveryContextNumber) {
    const HelpFile h = ReadHelpFile();
    EXPECT_EQ(h.header, QStringLiteral("TAVINOR HELP 1"));
    EXPECT_TRUE(h.problems.isEmpty()) << h.problems.join(QLatin1Char('\n')).toStdString();
    // The windows' own numbers, the contents page (0) and the technical-support topic (1040).
    const QMap<int, QString> expected = {
        {0, QStringLiteral("Korvan TAVINOR Help")},
        {100, QStringLiteral("Schedule Exceptions")},
        {200, QStringLiteral("Program Control Units")},
        {300, QStringLiteral("Control Units in this System")},
        {400, QStringLiteral("Default Schedule for Day")},
        {630, QStringLiteral("Accessory Controls in this System")},
        {640, QStringLiteral("Project Information")},
        {680, QStringLiteral("Program Super Sequence")},
        {690, QStringLiteral("Schedule Events")},
        {700, QStringLiteral("System Location")},
        {710, QStringLiteral("Dimmer Panel Assignment")},
        {890, QStringLiteral("Wallstation Controls")},
        {990, QStringLiteral("Connection or Communication Time")},
        {1040, QStringLiteral("Obtaining Technical Support")},
        {1060, QStringLiteral("Set Time and Date")},
        {1070, QStringLiteral("System Status")},
        {1080, QStringLiteral("System Details")},
        {1090, QStringLiteral("Accessory Control Details")},
        {1100, QStringLiteral("Online Scenes")},
        {1110, QStringLiteral("Today's Events")},
        {1120, QStringLiteral("Online Super Sequence")},
        {1130, QStringLiteral("Online Power Panels")},
        {1140, QStringLiteral("Terminal")},
        {1150, QStringLiteral("Monitor an Installed Project")},
        {1180, QStringLiteral("Accessory Controls in this System - Controllers")},
        {1190, QStringLiteral("After Hours Mode")},
    };
    // The list is a minimum: a further topic in the file passes here. The first absent number ends
    // the test.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        ASSERT_TRUE(h.topics.contains(it.key())) << "no topic " << it.key();
        EXPECT_EQ(h.topics[it.key()].title, it.value()) << it.key();
        EXPECT_GE(h.topics[it.key()].bodyLines, 2) << "topic " << it.key() << " is too short";
    }

    // The program's own reader finds the same topics, each with its text and keywords.
    const help::HelpFile file = help::LoadHelpFile(QStringLiteral(TAV_SOURCE_DIR) + QStringLiteral("/data/TAVINOR.HLP"));
    ASSERT_TRUE(file.ok) << file.error.toStdString();
    // The loop below looks up just the expected numbers, so this count is what shows a topic that
    // one reader has and the other lacks.
    EXPECT_EQ(file.topics.size(), static_cast<size_t>(h.topics.size()));
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const help::Topic* t = file.Find(it.key());
        ASSERT_NE(t, nullptr) << it.key();
        EXPECT_EQ(t->title, it.value());
        EXPECT_GE(t->paragraphs.size(), 2) << it.key();
        EXPECT_FALSE(t->keywords.isEmpty()) << it.key();
    }
    EXPECT_FALSE(file.Search(QStringLiteral("daylight")).empty());
}
