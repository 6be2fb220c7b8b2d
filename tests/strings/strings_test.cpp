// Checks of the shipped string table (data/strings.txt): the file is well formed, and every number
// the program's code looks up is in it.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QHash>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include "platform/resources.h"

namespace {

// Parses the shipped string table with a strict parser and holds the result against fixed texts,
// the program's own parser, and the numbers and fallback texts found by scanning the source
// folders. ParseTable works on plain content, so it can be tested with inline samples, while
// LoadShippedTable feeds it the real file. ForEachSourceFile hands each readable source to a
// regular expression scan that records the number and the place of use. The content tests first
// require a parse without problems, because a refused line would be absent from the table and
// cause misleading failures later.
const QString kSourceDir = QStringLiteral(TAV_SOURCE_DIR);

// A problem does not always mean a lost entry. A missing tab, a bad number or a repeated number
// drops the line, but a carriage return, a raw tab or a bad escape is reported and the text is
// still stored.
struct ParsedTable {
    QMap<int, QString> texts;
    QStringList problems;  // "line N: what is wrong"
};

// Reads the table the way the program is documented to: "<number><TAB><text>", "\n", "\t" and
// "\\" escapes, '#' comments and empty lines ignored. Anything else is reported, not guessed at.
ParsedTable ParseTable(const QString& content) {
    ParsedTable out;
    const QStringList lines = content.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // The carriage return is cut after it is reported, so the rest of the line is judged
        // without it and an otherwise empty line is skipped below.
        if (line.endsWith(QLatin1Char('\r'))) {
            out.problems << QStringLiteral("line %1: carriage return at the end").arg(i + 1);
            line.chop(1);
        }
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        // The first tab separates number and text. Any later one belongs to the text and is
        // reported there.
        const int tab = line.indexOf(QLatin1Char('\t'));
        if (tab < 0) {
            out.problems << QStringLiteral("line %1: no tab").arg(i + 1);
            continue;
        }
        bool ok = false;
        const QString numText = line.left(tab);
        const int number = numText.toInt(&ok);
        // Printing the number again and comparing refuses spellings that toInt accepts: "05" reads
        // as 5, but 5 prints as "5". It keeps one spelling for each number.
        if (!ok || number < 0 || numText != QString::number(number)) {
            out.problems << QStringLiteral("line %1: bad number '%2'").arg(i + 1).arg(numText);
            continue;
        }
        QString text;
        const QString raw = line.mid(tab + 1);
        for (int k = 0; k < raw.size(); ++k) {
            const QChar c = raw[k];
            // There is no continue here, so the tab is reported and then added to the text as an
            // ordinary character.
            if (c == QLatin1Char('\t')) {
                out.problems << QStringLiteral("line %1: raw tab inside the text").arg(i + 1);
            }
            if (c != QLatin1Char('\\')) {
                text += c;
                continue;
            }
            // The check guards the read of raw[k + 1]. The break leaves only the character loop,
            // so the text gathered so far is still stored.
            if (k + 1 >= raw.size()) {
                out.problems << QStringLiteral("line %1: lone backslash at the end").arg(i + 1);
                break;
            }
            // Moving k past the escaped character stops it from being read again: two backslashes
            // followed by n give one backslash and the letter n, not a line break.
            const QChar e = raw[++k];
            if (e == QLatin1Char('n')) {
                text += QLatin1Char('\n');
            } else if (e == QLatin1Char('t')) {
                text += QLatin1Char('\t');
            } else if (e == QLatin1Char('\\')) {
                text += QLatin1Char('\\');
            } else {
                out.problems << QStringLiteral("line %1: unknown escape \\%2").arg(i + 1).arg(e);
            }
        }
        // The first text for a number stays and the later one is dropped.
        if (out.texts.contains(number)) {
            out.problems << QStringLiteral("line %1: number %2 appears twice").arg(i + 1).arg(number);
            continue;
        }
        out.texts.insert(number, text);
    }
    return out;
}

// A file that cannot be opened comes back as an empty table with one problem, so callers need to
// test only the problem list.
ParsedTable LoadShippedTable() {
    QFile f(kSourceDir + QStringLiteral("/data/strings.txt"));
    if (!f.open(QIODevice::ReadOnly)) {
        ParsedTable t;
        t.problems << QStringLiteral("cannot open %1").arg(f.fileName());
        return t;
    }
    const QByteArray bytes = f.readAll();
    ParsedTable t = ParseTable(QString::fromUtf8(bytes));
    // Decoding puts a replacement character in place of invalid bytes, so encoding the result
    // again no longer gives the original bytes.
    if (QString::fromUtf8(bytes).toUtf8() != bytes) t.problems << QStringLiteral("file is not valid UTF-8");
    return t;
}

// Calls visit(relative path, content) for every source file of the given folders.
template <typename Visit>
void ForEachSourceFile(const QStringList& folders, Visit visit) {
    for (const QString& folder : folders) {
        const QString path = kSourceDir + QLatin1Char('/') + folder;
        // A folder that does not exist adds nothing and raises no failure, and a file that cannot
        // be opened is passed over in the same way.
        if (!QDir(path).exists()) continue;
        QDirIterator it(path, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly)) continue;
            // The path is made relative to the source folder so that reported places stay short,
            // such as "shell/sample.cpp:3".
            visit(QDir(kSourceDir).relativeFilePath(file), QString::fromUtf8(f.readAll()));
        }
    }
}

int LineOf(const QString& content, qsizetype offset) { return content.left(offset).count(QLatin1Char('\n')) + 1; }

// Every number passed to LoadResString as a literal, alone or plus gResOffset (either order),
// with the places it is used.
QMap<int, QStringList> NumbersUsedInCode(const QStringList& folders) {
    // Group 1 holds the digits when they come first, group 2 when gResOffset does. The offset
    // itself is not added: "921 + gResOffset" is recorded as 921. An argument with a variable in
    // it, such as "id + gResOffset", does not match.
    static const QRegularExpression call(QStringLiteral(
        R"(LoadResString\s*\(\s*(?:(\d+)\s*(?:\+\s*gResOffset\s*)?|gResOffset\s*\+\s*(\d+)\s*)\))"));
    QMap<int, QStringList> used;
    ForEachSourceFile(folders, [&](const QString& file, const QString& content) {
        auto matches = call.globalMatch(content);
        while (matches.hasNext()) {
            const auto m = matches.next();
            const QString num = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
            used[num.toInt()] << QStringLiteral("%1:%2").arg(file).arg(LineOf(content, m.capturedStart()));
        }
    });
    return used;
}

// Every RS(number, "text") in the code: the text the code falls back on when the table lacks the
// number. Only a call whose fallback is one plain literal is compared.
struct FallbackUse {
    int id;
    QString text;
    QString where;
};

// Turns the body of a C literal into the text it stands for. After a backslash, n, t and r become
// control characters and any other character stands for itself, which covers the escaped quote and
// backslash. A single backslash at the very end is kept.
QString UnescapeCLiteral(const QString& body) {
    QString out;
    for (int i = 0; i < body.size(); ++i) {
        if (body[i] != QLatin1Char('\\') || i + 1 == body.size()) {
            out += body[i];
            continue;
        }
        const QChar c = body[++i];
        out += c == QLatin1Char('n') ? QChar('\n') : c == QLatin1Char('t') ? QChar('\t') : c == QLatin1Char('r') ? QChar('\r') : c;
    }
    return out;
}

QList<FallbackUse> FallbacksInCode(const QStringList& folders) {
    // Group 1 is the number, group 2 the literal's body, group 4 the first character after the
    // literal and its optional closing bracket. The longer raw string delimiter is needed because
    // the pattern itself contains a bracket followed by a quote, which would end a plain one.
    static const QRegularExpression call(QStringLiteral(
        R"__(\bRS\(\s*(\d+)\s*,\s*(?:QStringLiteral\(|QLatin1String\(|QString::fromUtf8\()?\s*"((?:[^"\\\n]|\\.)*)"\s*(\)?)\s*([,)"]))__"));
    QList<FallbackUse> uses;
    ForEachSourceFile(folders, [&](const QString& file, const QString& content) {
        auto matches = call.globalMatch(content);
        while (matches.hasNext()) {
            const auto m = matches.next();
            // A quote in group 4 means that a second literal follows, as in RS(5, "one " "two").
            // Comparing only "one " with the table would give a false mismatch.
            if (m.captured(4) == QLatin1String("\"")) continue;  // literal continues: not compared
            uses.append({m.captured(1).toInt(), UnescapeCLiteral(m.captured(2)),
                         QStringLiteral("%1:%2").arg(file).arg(LineOf(content, m.capturedStart()))});
        }
    });
    return uses;
}

// Only these folders are scanned, so code in a new folder must be added here for its numbers and
// fallbacks to be checked.
const QStringList kCodeFolders = {
    QStringLiteral("shell"),     QStringLiteral("project"),   QStringLiteral("setup"),
    QStringLiteral("scenes"),    QStringLiteral("accessories"), QStringLiteral("schedules"),
    QStringLiteral("link"),      QStringLiteral("transfer"),  QStringLiteral("readback"),
    QStringLiteral("online"),    QStringLiteral("reports"),   QStringLiteral("wizard")};

}  // namespace

TEST(StringTableFormat, ParserAcceptsEscapesAndReportsFaults) {
    const ParsedTable good = ParseTable(QStringLiteral(
        "# comment\n\n7\tA\\nB\\tC\\\\D\n8\t  padded  \n9\t\n"));
    EXPECT_TRUE(good.problems.isEmpty()) << good.problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(good.texts.value(7), QStringLiteral("A\nB\tC\\D"));
    EXPECT_EQ(good.texts.value(8), QStringLiteral("  padded  "));
    // The lookup below gives an empty string for an absent number too, so presence has to be
    // checked separately.
    EXPECT_TRUE(good.texts.contains(9));
    EXPECT_EQ(good.texts.value(9), QString());

    // Each sample holds one fault, paired with a phrase that its message must contain.
    const struct {
        const char* content;
        const char* fault;
    } bad[] = {
        {"5\tone\n5\ttwo\n", "twice"},
        {"5 no tab\n", "no tab"},
        {"x5\ttext\n", "bad number"},
        {"05\ttext\n", "bad number"},
        {"5\tbad \\q escape\n", "unknown escape"},
        {"5\tends in \\\n", "lone backslash"},
        {"5\ta\tb\n", "raw tab"},
    };
    for (const auto& c : bad) {
        const ParsedTable t = ParseTable(QString::fromUtf8(c.content));
        ASSERT_FALSE(t.problems.isEmpty()) << c.content;
        EXPECT_TRUE(t.problems.join(QLatin1Char(' ')).contains(QLatin1String(c.fault)))
            << c.content << " -> " << t.problems.join(QLatin1Char(' ')).toStdString();
    }
}

TEST(StringTableFormat, ShippedFileParsesCleanly) {
    const ParsedTable t = LoadShippedTable();
    EXPECT_TRUE(t.problems.isEmpty()) << t.problems.join(QLatin1Char('\n')).toStdString();
    // A lower bound, so that a truncated table does not pass merely because the lines it still has
    // are well formed.
    EXPECT_GT(t.texts.size(), 400);
}

TEST(StringTableContent, TextsKeepTheirExactForm) {
    const ParsedTable t = LoadShippedTable();
    ASSERT_TRUE(t.problems.isEmpty());
    // Blanks at either end belong to the texts: messages are built by joining them.
    const struct {
        int number;
        const char* text;
    } cases[] = {
        {9, "Korvan TAVINOR"},
        {171, " is not a valid file.  Please check the filename and select again."},
        {534, "Sorted by:  "},
        {1066, "After &Hours Mode "},
        {432, "           System Details"},
        {11, "Check the addresses of all units you want each Control Unit to \"talk to\"."},
        // The message shows the two-character pairs backslash-n and backslash-t as they are.
        {1000, "The Path and Filename is too long.  The length must not exceed 50 characters. "
               "\\n\\tDo you wish to continue transferring data?"},
        {1048, " not supported by this version of Tavinor. Programming for unknown accessories will not be "
               "transferred. Please refer to the instruction sheet to program these units locally. Call "
               "Velmar Technical Support for more details. "},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(t.texts.contains(c.number)) << c.number;
        EXPECT_EQ(t.texts.value(c.number), QString::fromUtf8(c.text)) << c.number;
    }
}

TEST(StringTableContent, TheProgramReadsTheSameTexts) {
    const ParsedTable t = LoadShippedTable();
    ASSERT_TRUE(t.problems.isEmpty());
    QFile f(kSourceDir + QStringLiteral("/data/strings.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QHash<int, QString> program;
    QStringList problems;
    resources::ParseStringTable(f.readAll(), &program, &problems);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    // The loop below walks only the numbers of this file's parser, so the size comparison is
    // needed to show extra ones in the program's table.
    EXPECT_EQ(program.size(), t.texts.size());
    for (auto it = t.texts.cbegin(); it != t.texts.cend(); ++it) {
        EXPECT_EQ(program.value(it.key()), it.value()) << it.key();
    }
}

TEST(StringTableContent, EveryNumberTheCodeUsesIsPresent) {
    const ParsedTable t = LoadShippedTable();
    ASSERT_TRUE(t.problems.isEmpty());
    const QMap<int, QStringList> used = NumbersUsedInCode(kCodeFolders);
    // Gathered before the check so that one run lists the missing numbers together with the places
    // that use them.
    QStringList missing;
    for (auto it = used.cbegin(); it != used.cend(); ++it) {
        if (!t.texts.contains(it.key())) {
            missing << QStringLiteral("%1 (used at %2)").arg(it.key()).arg(it.value().join(QStringLiteral(", ")));
        }
    }
    EXPECT_TRUE(missing.isEmpty()) << "numbers missing from data/strings.txt:\n"
                                   << missing.join(QLatin1Char('\n')).toStdString();
}

TEST(StringTableContent, CodeScanFindsBothCallForms) {
    // The scan itself: a temporary folder under the build tree with the call forms the code uses.
    const QString dir = QStringLiteral(TAV_BINARY_DIR) + QStringLiteral("/strings_scan_fixture/shell");
    QDir().mkpath(dir);
    QFile f(dir + QStringLiteral("/sample.cpp"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("a = LoadResString(172);\n"
            "b = LoadResString(  921 + gResOffset );\n"
            "c = LoadResString(gResOffset + 15);\n"
            "d = LoadResString(id + gResOffset);\n");
    // Closing writes out the buffered text; the scan opens the file anew and might otherwise find
    // it empty.
    f.close();
    // Point the scan at the fixture by giving a path relative to the source folder.
    const QString rel = QDir(kSourceDir).relativeFilePath(dir);
    const QMap<int, QStringList> used = NumbersUsedInCode({rel});
    // The map returns its keys in ascending order, not in the order of the calls. The fourth call
    // has no literal number and must not appear.
    EXPECT_EQ(used.keys(), (QList<int>{15, 172, 921}));
    QDir(QStringLiteral(TAV_BINARY_DIR) + QStringLiteral("/strings_scan_fixture")).removeRecursively();
}

// The code's fallback texts are the table's texts: a typo in either shows up here, not on a user's screen.
TEST(StringTableContent, CodeFallbacksMatchTheTable) {
    const ParsedTable t = LoadShippedTable();
    ASSERT_TRUE(t.problems.isEmpty());
    const QList<FallbackUse> uses = FallbacksInCode(kCodeFolders);
    // If the scan found nothing, the loop below would pass without comparing anything; this bound
    // prevents that.
    EXPECT_GT(uses.size(), 20);
    for (const FallbackUse& u : uses) {
        if (u.text.isEmpty()) continue;  // an empty fallback only says "whatever the table has"
        ASSERT_TRUE(t.texts.contains(u.id)) << u.where.toStdString() << ": number " << u.id << " is not in the table";
        EXPECT_EQ(t.texts.value(u.id), u.text) << u.where.toStdString() << ": number " << u.id;
    }
}
