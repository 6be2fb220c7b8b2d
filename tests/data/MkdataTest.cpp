// The data builder as the build runs it: a complete file or none at all.
#include "DataFiles.h"
#include "common/Progress.h"

#include <QProcess>
#include <QProcessEnvironment>

using namespace datatest;

namespace {

// These tests start the built mkdata program as a separate process in a temporary folder and judge
// it by its exit code, its error text and the files it leaves. RunMkdata passes the output file
// first and the scripts after it, and reports -1 when the process does not finish or ends
// abnormally. The expected codes are 0 for a complete database, 1 for a failing script and 2 when
// no script is given.
struct MkdataRun {
    int exitCode = -1;
    QString errors;
};

MkdataRun RunMkdata(const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A leak report from AddressSanitizer at exit would change the exit code that the tests
    // compare. The offscreen platform lets the program run without a display.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TAV_BINARY_DIR "/bin/mkdata"), args);
    if (!progress::Finished(p))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardError())};
}

// The file is closed when f goes out of scope, so the text is on disk before mkdata starts.
void WriteFile(const QString& path, const char* text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

}  // namespace

TEST(Mkdata, BuildsTablesRowsAndStoredQueriesFromSeveralFiles)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.sql")), b = dir.filePath(QStringLiteral("b.sql"));
    WriteFile(a, "CREATE TABLE [T] ([ID] SHORT, [Name] TEXT(8) ALLOWZEROLENGTH);\n"
                 "INSERT INTO [T] ([ID], [Name]) VALUES (1, '');\n");
    // This script fills a table that only the first one creates, so the files must run in the
    // given order against one database.
    WriteFile(b, "INSERT INTO [T] ([ID], [Name]) VALUES (2, 'two');\n"
                 "-- @query Named\n"
                 "SELECT Name FROM T WHERE ID = 2;\n");
    const QString out = dir.filePath(QStringLiteral("out.mdb"));
    const MkdataRun run = RunMkdata({out, a, b});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    jet::Database db = jet::Workspace::Default().OpenDatabase(out, false, true);
    EXPECT_EQ(db.Lookup(QStringLiteral("SELECT Count(*) FROM T")).toInt(), 2);
    // The stored query is read by its name like a table.
    EXPECT_EQ(db.Lookup(QStringLiteral("SELECT Name FROM Named")).toString(), QStringLiteral("two"));
    db.Close();
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("~*")}, QDir::Files), QStringList());
}

TEST(Mkdata, AFailureLeavesNoFileAndNamesTheLine)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.mdb"));
    const QString bad = dir.filePath(QStringLiteral("bad.sql"));
    // The expected place is the line on which the failing statement begins; blank lines count, as
    // the 3 in the first case shows.
    const struct {
        const char* text;
        const char* where;
    } cases[] = {
        {"CREATE TABLE [T] ([ID] SHORT);\n\nINSERT INTO [Missing] ([ID]) VALUES (1);\n", "bad.sql:3:"},
        {"CREATE TABLE [T] ([ID] SHORT);\nINSERT INTO [T] ([ID]) VALUES (1)\n", "bad.sql:2:"},
        {"CREATE TABLE [T] ([Name] TEXT(2));\nINSERT INTO [T] ([Name]) VALUES ('long');\n", "bad.sql:2:"},
    };
    for (const auto& c : cases) {
        WriteFile(out, "an older file");  // a previous build's output is replaced only by a complete one
        WriteFile(bad, c.text);
        const MkdataRun run = RunMkdata({out, bad});
        EXPECT_EQ(run.exitCode, 1) << c.text;
        EXPECT_TRUE(run.errors.contains(QString::fromLatin1(c.where))) << run.errors.toStdString();
        QFile old(out);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), QByteArray("an older file"));
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("~*")}, QDir::Files), QStringList()) << c.text;
    }
    EXPECT_EQ(RunMkdata({out}).exitCode, 2);
}
