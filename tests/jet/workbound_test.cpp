// The work bound over a file from outside: each way a file's content can be made to take forever
// overdraws it and stops in words, and the database works as before once the bound is gone.
#include "fixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <time.h>

using namespace jettest;

namespace {

// T: `thousands` times a thousand rows, made by joining a small table to itself (a few statements
// whatever the number); Big: one row of a text near the longest the engine takes.
jet::Database Rows(QTemporaryDir& dir, int thousands) {
    jet::Database db = Ws().CreateDatabase(dir.filePath("rows.tav"));
    db.Execute("CREATE TABLE Ten (n LONG)");
    for (int k = 0; k < 10; ++k) db.Execute("INSERT INTO Ten (n) VALUES (?)", jet::Params{k});
    db.Execute("CREATE TABLE T (n LONG, s MEMO)");
    db.Execute("INSERT INTO T (n, s) SELECT a.n + 10 * b.n + 100 * c.n, 'row' FROM Ten AS a, Ten AS b, Ten AS c");
    for (int k = 1; k < thousands; ++k) db.Execute("INSERT INTO T (n, s) SELECT n + ? * 1000, s FROM T WHERE n < 1000", jet::Params{k});
    db.Execute("CREATE TABLE Big (s MEMO)");
    db.Execute("INSERT INTO Big (s) VALUES (?)", jet::Params{QString(15'000, QChar('a'))});
    return db;
}

// This thread's processor time, in nanoseconds.
qint64 ThreadCpuNs() {
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// Work of the program's own that takes `ms` of this thread's processor time: what a slow build (a
// sanitizer's) or a slow machine spends on the program's code between two statements.
void OwnWork(qint64 ms) {
    const qint64 until = ThreadCpuNs() + ms * 1'000'000;
    volatile quint64 x = 0;
    while (ThreadCpuNs() < until)
        for (int k = 0; k < 1000; ++k) x = x * 31 + quint64(k);
}

}  // namespace

// Each part of the budget stops what would run for minutes: the engine's steps (a table joined to
// itself), the bytes of rows read into a recordset (millions of joined rows), the processor time (a
// value costly to compute in few steps). Spent stays true whoever caught the failure, and nothing
// outlives the bound.
TEST(JetWorkBound, EachPartOfTheBudgetStopsWhatWouldRunForMinutes) {
    QTemporaryDir dir;
    jet::Database db = Rows(dir, 2);
    constexpr qint64 kPlenty = qint64(1) << 60;
    // The engine's instructions are drawn as they run (a count over twenty thousand joined rows takes
    // some hundred thousand); without that, what follows would run for minutes unchecked.
    {
        jet::WorkBound probe({kPlenty, kPlenty, kPlenty});
        EXPECT_EQ(20'000, db.Lookup("SELECT Count(*) FROM T AS a, Ten AS b").toInt());
        ASSERT_GE(probe.Steps(), 20'000) << "the engine's instructions are not drawn on the bound";
    }
    struct Case {
        const char* what;
        jet::WorkBound::Budget budget;
        QString sql;
    };
    const Case cases[] = {
        {"steps", {2'000'000, kPlenty, kPlenty}, "SELECT Count(*) FROM T AS a, T AS b, T AS c"},
        {"row bytes", {kPlenty, kPlenty, 1 << 20}, "SELECT * FROM T AS a, T AS b, T AS c"},
        // A long text searched for every pair of rows: a few steps each.
        {"processor time", {kPlenty, 200, kPlenty}, "SELECT Count(*) FROM T AS a, T AS b, Big WHERE Instr(Big.s & b.n, a.s) > 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            jet::WorkBound bound(c.budget);
            EXPECT_JET_ERROR(jet::errTooLongToRead, db.OpenRecordset(c.sql, jet::dbOpenSnapshot));
            EXPECT_TRUE(bound.Spent());
            // Once spent, new work fails at once, whatever size.
            EXPECT_JET_ERROR(jet::errTooLongToRead, db.Lookup("SELECT Count(*) FROM Ten"));
            EXPECT_JET_ERROR(jet::errTooLongToRead, db.Execute("UPDATE Ten SET n = n"));
        }
        EXPECT_EQ(10, db.Lookup("SELECT Count(*) FROM Ten").toInt());
        db.Execute("UPDATE Ten SET n = n");
    }
    // Work inside a bound inside another draws on both; the outer one goes on after the inner.
    jet::WorkBound outer({50'000'000, 60'000, kPlenty});
    {
        jet::WorkBound inner({1'000'000, 60'000, kPlenty});
        EXPECT_JET_ERROR(jet::errTooLongToRead, db.Lookup("SELECT Count(*) FROM T AS a, T AS b, T AS c"));
        EXPECT_TRUE(inner.Spent());
        EXPECT_GE(outer.Steps(), 1'000'000);
    }
    EXPECT_FALSE(outer.Spent());
    EXPECT_EQ(1999 * 1000, db.Lookup("SELECT Sum(n) FROM T").toInt());
    {
        jet::WorkBound inner({50'000'000, 60'000, kPlenty});
        EXPECT_JET_ERROR(jet::errTooLongToRead, db.Lookup("SELECT Count(*) FROM T AS a, T AS b, T AS c"));
        EXPECT_FALSE(inner.Spent());
        EXPECT_TRUE(outer.Spent());
    }
    db.Close();
}

// The processor clock is looked at by time, not by a count of looks: a bound whose processor time is
// gone (a millisecond) stops a statement whose every look's work is costly (a long text searched
// for every row) within a few looks, where a count of looks would let thousands of such steps run
// past it.
TEST(JetWorkBound, CostlyStepsAreStoppedWithinAFewLooks) {
    QTemporaryDir dir;
    jet::Database db = Rows(dir, 2);
    constexpr qint64 kPlenty = qint64(1) << 60;
    jet::WorkBound bound({kPlenty, 0, kPlenty});
    EXPECT_JET_ERROR(jet::errTooLongToRead,
                     db.Lookup("SELECT Count(*) FROM T, Big WHERE Big.s & T.n LIKE '*" + QString(48, QChar('a')) + "b'"));
    EXPECT_TRUE(bound.Spent());
    EXPECT_LT(bound.Steps(), 1'000) << "the clock was not looked at while costly steps ran";
    db.Close();
}

// The processor time a bound allows is the engine's: the program's own work inside the bound, between
// statements and between the rows of a recordset (its checks, its copying of rows), spends none of
// it however long it takes, so neither a slow machine nor a slow build decides what a file is; a value
// of the engine's costly to compute still spends it.
TEST(JetWorkBound, TheProgramsOwnTimeIsNotTheEngines) {
    QTemporaryDir dir;
    jet::Database db = Rows(dir, 2);
    constexpr qint64 kPlenty = qint64(1) << 60;
    jet::WorkBound bound({kPlenty, 1'000, kPlenty});
    for (int k = 0; k < 50; ++k) {
        OwnWork(40);
        EXPECT_EQ(45, db.Lookup("SELECT Sum(n) FROM Ten").toInt());
        jet::Recordset rs = db.OpenRecordset("SELECT n FROM Ten ORDER BY n", jet::dbOpenSnapshot);
        for (int row = 0; !rs.AtEOF(); rs.MoveNext(), ++row) EXPECT_EQ(row, rs.Value("n").toInt());
        rs.Close();
        db.Execute("UPDATE Ten SET n = n");
    }
    EXPECT_FALSE(bound.Spent()) << "two seconds of the program's own time spent a second of the engine's";
    EXPECT_LT(bound.EngineMs(), 1'000);
    EXPECT_JET_ERROR(jet::errTooLongToRead,
                     db.OpenRecordset("SELECT Count(*) FROM T AS a, T AS b, Big WHERE Instr(Big.s & b.n, a.s) > 0", jet::dbOpenSnapshot));
    EXPECT_TRUE(bound.Spent());
    db.Close();
}

// A stored query naming another 800 times, each a join of three tables, is more than the engine
// takes in one statement: it is refused as such ("System resource exceeded") within a small part of
// the bound, whatever time the program's own work inside the bound took before it.
TEST_F(JetProjectTest, AStatementPastTheEnginesLimitIsToldAsSuchWhateverTheProgramsOwnTime) {
    db_.CreateQueryDef("A", "SELECT Max(a.ID) FROM Units AS a, Units AS b, Units AS c WHERE a.Type + b.Type + c.Type > a.ID AND b.ID <> c.ID");
    db_.CreateQueryDef("Many", "SELECT * FROM Units WHERE ID IN (" + QStringList(800, "(SELECT * FROM A)").join(", ") + ")");
    const jet::WorkBound::Budget outside = jet::WorkBound::kFileFromOutside;
    const jet::WorkBound::Budget quarter = {outside.steps, outside.cpuMs / 4, outside.rowBytes};
    jet::WorkBound bound(quarter);
    OwnWork(quarter.cpuMs + 100);
    try {
        db_.OpenRecordset("Many", jet::dbOpenSnapshot).Close();
        ADD_FAILURE() << "800 joins were read";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number(), 3035) << e.Description().toStdString();
    }
    EXPECT_FALSE(bound.Spent());
    EXPECT_LT(bound.Steps(), outside.steps / 10);
}

// What one statement may name is counted before the engine prepares it, each stored query's tables
// wherever it is named: so many that the engine's work to prepare them grows past its limit is
// refused in its words by the count, at the same number on any machine.
TEST_F(JetProjectTest, TheTablesAStatementNamesAreCountedThroughItsStoredQueries) {
    db_.CreateQueryDef("One", "SELECT ID FROM Units");
    db_.CreateQueryDef("Six", "SELECT a.ID FROM Units AS a, Units AS b, One AS c, One AS d, One AS e, One AS f");
    const auto namingMany = [](const QString& query, int copies) {
        return "SELECT * FROM Units WHERE ID IN (" + QStringList(copies, "(SELECT * FROM " + query + ")").join(", ") + ")";
    };
    const struct {
        QString sql;
        int tables;
    } cases[] = {
        {namingMany("One", 255), 256},
        {namingMany("One", 256), 257},
        {namingMany("Six", 42), 253},
        {namingMany("Six", 43), 259},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tables);
        try {
            db_.OpenRecordset(c.sql, jet::dbOpenSnapshot).Close();
            EXPECT_LE(c.tables, 256) << "read";
        } catch (const vb::Error& e) {
            EXPECT_GT(c.tables, 256) << e.Description().toStdString();
            EXPECT_EQ(e.Number(), 3035) << e.Description().toStdString();
        }
    }
}

// The program's own work is drawn as steps by how much of it there is: the translation of a
// statement draws what it read, whatever few steps the engine then takes for it.
TEST(JetWorkBound, TheTranslationIsDrawnByItsSize) {
    QTemporaryDir dir;
    jet::Database db = Rows(dir, 1);
    constexpr qint64 kPlenty = qint64(1) << 60;
    const QString spaced = "SELECT Count(*)" + QString(900'000, QChar(' ')) + "FROM Ten";
    {
        jet::WorkBound probe({kPlenty, kPlenty, kPlenty});
        EXPECT_EQ(10, db.Lookup(spaced).toInt());
        EXPECT_GE(probe.Steps(), 900'000) << "the translation's work is not drawn";
    }
    {
        jet::WorkBound little({100'000, kPlenty, kPlenty});
        EXPECT_JET_ERROR(jet::errTooLongToRead, db.Lookup(spaced));
        EXPECT_TRUE(little.Spent());
    }
    db.Close();
}

// The layer's own work on the largest real content stays far inside the bound a file from outside
// gets: a thousand times the rows of the largest project read whole. (Its steps and bytes: the
// processor time a machine takes is no measure here, a sanitizer build's or a busy one's.)
TEST(JetWorkBound, RealWorkStaysFarInside) {
    QTemporaryDir dir;
    jet::Database db = Rows(dir, 100);
    const jet::WorkBound::Budget outside = jet::WorkBound::kFileFromOutside;
    jet::WorkBound bound({outside.steps, 3'600'000, outside.rowBytes});
    jet::Recordset all = db.OpenRecordset("SELECT * FROM T ORDER BY n DESC", jet::dbOpenSnapshot);
    all.MoveLast();
    EXPECT_EQ(100'000, all.RecordCount());
    all.Close();
    EXPECT_EQ(100'000, db.Lookup("SELECT Count(*) FROM T AS a INNER JOIN T AS b ON a.n = b.n").toInt());
    EXPECT_FALSE(bound.Spent());
    EXPECT_LT(bound.Steps(), jet::WorkBound::kFileFromOutside.steps / 10);
    db.Close();
}

// A file's own view is no table to the layer: reading one fails at once, whatever it holds, by its
// name or through a link to it. The engine expands a view of views while it prepares a statement,
// where no bound reaches: thirty views each reading the one below twice would take longer than
// anyone waits.
TEST(JetWorkBound, AViewInAFileIsNoTable) {
    QTemporaryDir dir;
    const QString path = dir.filePath("views.tav");
    Ws().CreateDatabase(path).Close();
    QString views = "CREATE TABLE T (n INTEGER); INSERT INTO T VALUES (1); CREATE VIEW V0 AS SELECT n FROM T;"
                    "CREATE VIEW Endless AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM c;";
    for (int k = 1; k <= 30; ++k) views += QString("CREATE VIEW V%1 AS SELECT a.n FROM V%2 AS a, V%2 AS b;").arg(k).arg(k - 1);
    sqlite3* raw = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(QFile::encodeName(path).constData(), &raw));
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(raw, views.toUtf8().constData(), nullptr, nullptr, nullptr));
    sqlite3_close(raw);
    jet::Database db = Ws().OpenDatabase(path);
    jet::Database reader = Ws().CreateDatabase(dir.filePath("reader.tav"));
    const auto linkTo = [&](const char* view) {
        const QString name = QString("Linked") + view;
        jet::TableDef link = reader.CreateTableDef(name, ";DATABASE=" + path, view);
        reader.AppendTableDef(link);
        return name;
    };
    // The plainest view first, by its name and through a link: were views read, the others would take
    // for ever.
    EXPECT_JET_ERROR(jet::errCannotFindTable, db.OpenRecordset("SELECT * FROM V0", jet::dbOpenSnapshot));
    EXPECT_JET_ERROR(jet::errCannotFindTable, reader.OpenRecordset("SELECT * FROM " + linkTo("V0"), jet::dbOpenSnapshot));
    ASSERT_FALSE(HasFailure()) << "a file's views are read";
    for (const char* view : {"V0", "Endless", "V30"}) {
        SCOPED_TRACE(view);
        EXPECT_JET_ERROR(jet::errCannotFindTable, db.OpenRecordset(QString("SELECT * FROM ") + view, jet::dbOpenSnapshot));
        EXPECT_JET_ERROR(jet::errCannotFindTable, db.Execute(QString("DELETE * FROM T WHERE n IN (SELECT n FROM ") + view + ")"));
        if (QString(view) != "V0")
            EXPECT_JET_ERROR(jet::errCannotFindTable, reader.OpenRecordset("SELECT * FROM " + linkTo(view), jet::dbOpenSnapshot));
    }
    EXPECT_EQ(1, db.Lookup("SELECT Count(*) FROM T").toInt());
    reader.Close();
    db.Close();
}
