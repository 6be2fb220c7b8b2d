/*
 * Checks the parser for numbered string tables and the lookups on a loaded one. ParseStringTable
 * fills a table and a problem list that the caller owns, while LoadStringTable reads a file into
 * the table that LoadResString and HasResString consult. The last test parses the program's own
 * strings.txt and accepts no problems in it.
 */
#include "common/Fixtures.h"
#include "platform/resources.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(Resources, ParsesEscapesBlanksAndComments) {
    const QByteArray text =
        "# comment\n"
        "\n"
        "2\tAbout Korvan TAVINOR\n"
        "4\tVersion \n"
        "10\t  two lines:\\nsecond\\tend \\\\ back\\x\r\n"
        "11\t\n"
        "bad line\n"
        "12 no tab\n"
        "2\tAgain\n"
        "13\t\xc3\xa9t\xc3\xa9\n";
    QHash<int, QString> table;
    QStringList problems;
    resources::ParseStringTable(text, &table, &problems);
    // The later of two entries with one number wins, though the repeat is also reported.
    EXPECT_EQ(table.value(2), QStringLiteral("Again"));
    EXPECT_EQ(table.value(4), QStringLiteral("Version "));
    // Leading blanks stay, an unknown escape such as \x keeps its backslash, and the "\r" before
    // the line end is dropped.
    EXPECT_EQ(table.value(10), QStringLiteral("  two lines:\nsecond\tend \\ back\\x"));
    // value() gives an empty string for an absent number too, so presence is checked separately.
    EXPECT_TRUE(table.contains(11));
    EXPECT_EQ(table.value(11), QString());
    EXPECT_EQ(table.value(13), QString::fromUtf8("\xc3\xa9t\xc3\xa9"));
    EXPECT_EQ(table.size(), 5);
    EXPECT_EQ(problems.size(), 3);  // two bad lines, one number given twice
}

TEST(Resources, LoadAndLookUp) {
    TempDir dir;
    QFile f(dir.File(QStringLiteral("strings.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("968\t&Contents\n1\tKorvan TAVINOR\n");
    // Closing flushes the buffered text, so the load below reads the whole file.
    f.close();
    ASSERT_TRUE(resources::LoadStringTable(f.fileName()));
    EXPECT_EQ(LoadResString(968), QStringLiteral("&Contents"));
    EXPECT_TRUE(resources::HasResString(1));
    EXPECT_FALSE(resources::HasResString(5));
    EXPECT_EQ(LoadResString(5), QString());
    // A missing file keeps the table.
    EXPECT_FALSE(resources::LoadStringTable(dir.File(QStringLiteral("none.txt"))));
    EXPECT_EQ(LoadResString(1), QStringLiteral("Korvan TAVINOR"));
}

}  // namespace

namespace {

TEST(Resources, TheProgramsStringTableReads) {
    const QString path = QStringLiteral(TAV_TEST_APP_DIR "/strings.txt");
    ASSERT_TRUE(QFile::exists(path)) << "the build made no string table";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QHash<int, QString> table;
    QStringList problems;
    resources::ParseStringTable(f.readAll(), &table, &problems);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    // An empty table could also be free of problems, so one known entry is looked up.
    EXPECT_EQ(table.value(2), QStringLiteral("About Korvan TAVINOR"));
}

}  // namespace
