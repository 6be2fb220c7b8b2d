// A project file is outside input: whatever it holds, it is read as data into the program's own
// tables, and opening it and then every window that reads it (and a save) ends in words, never in a
// crash, and the open ends within a bound of work, never in a hang. A file whose stored queries the
// editors cannot read (nested deeper than the program follows, no SQL at all, naming what the file
// lacks, writing instead of reading), that refuses the catalog's links, that lacks a table of the
// program's or holds another kind of table in its place, or values the program's tables refuse, is
// refused at open as a damaged file, with its name; one made to take forever (a join with no end) is
// refused as taking too long to read, one far larger than any project by its size; what the file
// carries of its own (triggers, checks, defaults, indexes) stays behind; rows no window shows (out of
// their place, a project's fixed rows missing) are refused, named; other odd content (numbers the
// system does not take, empty fields) opens, told, and each window shows it or says what it cannot do.
#include "ShellFixture.h"

#include "app/Globals.h"
#include "common/TableRows.h"
#include "platform/guard.h"
#include "project/ProjectFiles.h"
#include "project/ProjectGlobals.h"
#include "shell/mdiStart.h"
#include "tools/benchsupport/CraftedFiles.h"
#include "tools/benchsupport/LargestProject.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <sqlite3.h>
#include <string>
#include <sys/stat.h>

namespace {

// Runs SQL on a file as any other program could write it, past every rule of the program's own.
void Craft(const QString& path, const QString& sql) { EXPECT_EQ(CraftFile(path, sql), QString()) << sql.left(300).toStdString(); }

QString Nested(int depth, const QString& inner) { return QString("(").repeated(depth) + inner + QString(")").repeated(depth); }

QString StoredQuery(const QString& name, const QString& sql) {
    QString quoted = sql;
    quoted.replace("'", "''");
    return QStringLiteral("UPDATE MSysTavQueries SET SQL = '%1' WHERE Name = '%2';").arg(quoted, name);
}

class CraftedFileTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ResetProjectState();
        // A window shown modal is closed as soon as it is up, as a user pressing Escape would.
        closer_ = new QTimer(qApp);
        closer_->setInterval(1);
        QObject::connect(closer_, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        });
        closer_->start();
    }
    void TearDown() override {
        delete closer_;
        ResetProjectState();
        ShellTest::TearDown();
    }
    // The template with a programmable unit of eight zones, a preset per scene and zone, and an
    // accessory; then the crafted change.
    QString MakeFile(const QString& name, const QString& crafted) {
        const QString path = docs_.File(name);
        EXPECT_TRUE(QFile::copy(app_.File("mt_kpx.mdb"), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QString fill = QStringLiteral(
            "UPDATE Units SET Type = 7508, Name = 'Hall', Zones = 8, Available = -1, PLL = 0, ZoneOverride = 0 WHERE ID = 1;");
        for (int zone = 1; zone <= 8; ++zone) {
            fill += QStringLiteral("INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) VALUES (%1, 1, %2, 'Z%2', 1);")
                        .arg(100 + zone)
                        .arg(zone);
            for (int scene = 1; scene <= 17; ++scene)
                fill += QStringLiteral("INSERT INTO Presets (SceneID, ZoneID, Intensity) VALUES (%1, %2, %3);")
                            .arg(scene)
                            .arg(100 + zone)
                            .arg(scene == 17 ? 0 : 50);
        }
        Craft(path, fill);
        if (!crafted.isEmpty()) Craft(path, crafted);
        return path;
    }
    TempDir docs_;
    QTimer* closer_ = nullptr;
};

// The windows that read a project, by their menu commands, then a save.
const char* const kReaders[] = {"vProjInfo", "vLocation", "sAddUnits", "sAddRemotes", "sProgram", "sProgramDim",
                                "tSchedules", "tCalendar", "tSuperSEQ", "tWallstation", "tWeekmap", "tAfterHours",
                                "fPrint", "fSave"};

TEST_F(CraftedFileTest, NoContentOfAFileEndsTheProgram) {
    const QString huge = QString(1 << 20, QChar('W'));
    struct Case {
        const char* what;
        QString crafted;
        QString refusal;  // what the damaged file's message says after its name ("" opens)
    };
    const QString query = QStringLiteral("is damaged and was not opened: its stored query %1 cannot be read (");
    const QString queries = QStringLiteral("is damaged and was not opened: its stored queries hold texts the program does not allow.");
    const QString table = QStringLiteral("is damaged and was not opened: its table %1 holds values the program does not allow.");
    const QString missing = QStringLiteral("is damaged and was not opened: its table %1 is missing.");
    const QString placeless = QStringLiteral("is damaged and was not opened: it holds what no project holds: ");
    const Case cases[] = {
        {"a stored query nested 800 deep", StoredQuery("KPXUnitsInSystem", "SELECT * FROM Units WHERE " + Nested(800, "Type > 0")),
         query.arg("KPXUnitsInSystem")},
        {"a stored query nested 20000 deep", StoredQuery("ScenesByUnit", "SELECT * FROM Scenes WHERE " + Nested(20000, "1 = 1")), queries},
        {"a stored query nested past SQLite", StoredQuery("ZonesByUnit", "SELECT * FROM Zones WHERE " + Nested(95, "Zone > 0")),
         query.arg("ZonesByUnit")},
        {"a stored query that is no SQL", StoredQuery("UnitsInSystem", "hello, world"), query.arg("UnitsInSystem")},
        {"a stored query on a missing table", StoredQuery("ActiveUnitsInSystem", "SELECT * FROM Nowhere"),
         query.arg("ActiveUnitsInSystem")},
        {"a table a stored query reads is missing", "DROP TABLE Zones;", missing.arg("Zones")},
        // A value its field cannot hold, named by its row and field: refused where it places its row,
        // or where the empty field it leaves would read as a value.
        {"texts in number fields", "UPDATE Zones SET Zone = 'abc', Loadtype = 'z'; UPDATE Presets SET Intensity = 'full';",
         placeless + "unit 1, zone abc: its zone number is \"abc\", no number the system takes; unit 1, zone abc: its zone number is "
                     "\"abc\", no number the system takes; unit 1, zone abc: it is there twice; (and "},
        {"numbers past their field's range", "UPDATE Units SET Zones = 100000, Type = 99999 WHERE ID = 1;",
         placeless + "unit 1: zone count 100000 is none the system takes (0 to 24)."},
        {"a number past its field where an editor mends it", "UPDATE Scenes SET Fade = 100000 WHERE ID = 1;", ""},
        {"huge texts", QStringLiteral("UPDATE Units SET Name = '%1' WHERE ID = 1; UPDATE SysData SET ProjName = '%1';").arg(huge),
         table.arg("SysData")},
        {"a table only the editors read is missing", "DROP TABLE Presets;", missing.arg("Presets")},
        // Values past what the system takes open, told, for the user to mend in the windows.
        {"odd numbers in range", "UPDATE Units SET Zones = 30000, Address = '-5' WHERE ID = 1; UPDATE Zones SET Loadtype = 30000; "
                                 "UPDATE Presets SET Intensity = 30000 WHERE ZoneID = 101;", ""},
        {"unknown unit types", "UPDATE Units SET Type = -1 WHERE ID = 3; UPDATE Units SET Type = 32000, Available = -1 WHERE ID = 2;", ""},
        {"empty fields", "UPDATE Units SET Name = NULL, Zones = NULL, Type = NULL WHERE ID = 1; UPDATE Zones SET Name = NULL;"
                         "UPDATE Presets SET Intensity = NULL; UPDATE SysData SET RevNumber = NULL, LastModified = NULL;", ""},
        // Rows no window shows: refused, named.
        {"rows out of their place", "UPDATE Zones SET Zone = Zone + 500 WHERE ID = 101; UPDATE Zones SET Zone = NULL WHERE ID = 102; "
                                    "UPDATE Presets SET SceneID = 99 WHERE ZoneID = 103 AND SceneID = 1;",
         placeless + "unit 1, zone 501: zone number 501 is none the system takes (1 to 24); unit 1, zone (empty): its zone number is "
                     "empty; the preset of scene key 99 and zone key 103: the scene is one of unit 6's, the zone one of unit 1's."},
        {"no rows at all", "DELETE FROM Units; DELETE FROM Zones; DELETE FROM Scenes; DELETE FROM Presets;",
         placeless + "0 control units where every project holds 8"},
    };
    mdiStart* main = StartProgram(0);
    ASSERT_NE(main, nullptr);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = MakeFile(QStringLiteral("crafted%1.tav").arg(++n), c.crafted);
        ToldPrompts prompts;
        const OpenOutcome opened = OpenProjectFile(path);
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(opened, OpenOutcome::Rejected);
            EXPECT_TRUE(gProjectDB.IsNothing());
            const QStringList told = prompts.Texts();
            ASSERT_EQ(told.size(), 1) << told.join("\n").toStdString();
            EXPECT_TRUE(told[0].startsWith(path + " " + c.refusal)) << told[0].toStdString();
            EXPECT_LT(told[0].size(), 400) << "told in words, not the statement";
            continue;
        }
        ASSERT_EQ(opened, OpenOutcome::Opened) << prompts.Texts().join("\n").toStdString();
        for (const char* command : kReaders) {
            SCOPED_TRACE(command);
            // As the guard around the event loop: what a window cannot do is told, the program goes on.
            try {
                main->RunCommand(QLatin1String(command));
            } catch (...) {
                guard::ReportEscapedException(QLatin1String(command));
            }
            FlushDeletes();
        }
        ResetProjectState();
        FlushDeletes();
    }
}

}  // namespace

namespace {

// The stored queries read the catalog beside the program: without it a sound file is no damaged one.
TEST_F(CraftedFileTest, ACatalogMissingBesideTheProgramIsNoFaultOfTheFile) {
    const QString path = MakeFile(QStringLiteral("sound.tav"), QString());
    ASSERT_TRUE(QFile::remove(app_.File("korvns.mdb")));
    mdiStart* main = StartProgram(0);
    ASSERT_NE(main, nullptr);
    ToldPrompts prompts;
    EXPECT_EQ(OpenProjectFile(path), OpenOutcome::Opened) << prompts.Texts().join("\n").toStdString();
    EXPECT_EQ(gProjectPath, path);
}

}  // namespace

namespace {

// The endless rows of a view or a trigger: counting from 1 with no end.
const QString kEndless = QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM c");

// Stored queries Q0..Q`levels`, each naming the one below `fanOut` times (Q0 reads Units).
QString QueriesInsideOneAnother(int levels, int fanOut) {
    QString sql = QStringLiteral("INSERT INTO MSysTavQueries (Name, SQL) VALUES ('Q0', 'SELECT * FROM Units');");
    for (int k = 1; k <= levels; ++k) {
        QStringList from;
        for (int f = 0; f < fanOut; ++f) from << QStringLiteral("Q%1 AS q%2").arg(k - 1).arg(f);
        sql += QStringLiteral("INSERT INTO MSysTavQueries (Name, SQL) VALUES ('Q%1', 'SELECT q0.ID FROM %2');").arg(k).arg(from.join(", "));
    }
    return sql;
}

// `terms` terms joined by the operator: "Zone = 0 OR Zone = 1 OR ...".
QString Chain(const QString& term, const QString& op, int terms) {
    QStringList all;
    for (int k = 0; k < terms; ++k) all << term.arg(k);
    return all.join(op);
}

// More fields for Units, `count` in all.
QString UnitsFields(int count) {
    QString sql;
    for (int k = 17; k <= count; ++k) sql += QStringLiteral("ALTER TABLE Units ADD COLUMN More%1 INTEGER;").arg(k);
    return sql;
}

// Overwrites the cells of a table's first page, as a damaged disk may.
void DamagePages(const QString& path, const QString& table) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_master WHERE name = '" + table.toUtf8() + "'";
    ASSERT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    const qint64 root = sqlite3_column_int64(st, 0);
    const qint64 pageSize = sqlite3_column_int64(st, 1);
    sqlite3_finalize(st);
    sqlite3_close(db);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek((root - 1) * pageSize + 8));
    file.write(QByteArray(int(pageSize / 2), '\xff'));
}

// Every table of the program's reads as the editors read it (a recordset on the table: every field
// of every row) and takes a row written back (its first row's own values, or a new row where it has
// none), and every stored query reads; all of it at once: on a hundredth of the bound a file from
// outside is read under.
void ExpectUsable(const QString& templ) {
    QStringList tables;
    {
        jet::Database program = jet::Workspace::Default().OpenDatabase(templ, false, true);
        for (const jet::TableDef& t : program.TableDefs())
            if (!t.IsLinked()) tables << t.Name();
        program.Close();
    }
    ASSERT_GE(tables.size(), 17);
    const jet::WorkBound::Budget whole = jet::WorkBound::kFileFromOutside;
    jet::WorkBound hundredth({whole.steps / 100, qint64(1) << 40, whole.rowBytes / 100});
    for (const QString& table : tables) {
        SCOPED_TRACE(table.toStdString());
        try {
            jet::Recordset rs = gProjectDB.OpenRecordset(table, jet::dbOpenDynaset);
            long rows = 0;
            for (; !rs.AtEOF(); rs.MoveNext(), ++rows)
                for (int f = 0; f < rs.FieldCount(); ++f) rs.Fields(f).Value();
            if (rows > 0) {
                rs.MoveFirst();
                rs.Edit();
                for (int f = 0; f < rs.FieldCount(); ++f) rs.Fields(f).SetValue(rs.Fields(f).Value());
            } else {
                rs.AddNew();
            }
            rs.Update();
            rs.Close();
        } catch (const vb::Error& e) {
            ADD_FAILURE() << e.Description().toStdString();
        }
    }
    for (const jet::QueryDef& query : gProjectDB.QueryDefs()) {
        try {
            gProjectDB.OpenRecordset(query.Name, jet::dbOpenSnapshot).Close();
        } catch (const vb::Error& e) {
            ADD_FAILURE() << query.Name.toStdString() << ": " << e.Description().toStdString();
        }
    }
    EXPECT_FALSE(hundredth.Spent()) << hundredth.Steps() << " steps";
}

}  // namespace

namespace {

// Every shape of file that once held the program at File > Open, or opened unusable, and their kin
// (views, triggers, computed columns, checks, defaults and indexes of the file's, tables of other
// kinds, huge values and files): each is refused in words or opens, within a deadline of work that
// only a bound failing to hold reaches, and a refused one leaves the open project as it was. One
// that opens is usable: nothing of what it carried stayed.
TEST_F(CraftedFileTest, NoFileHoldsTheOpenForLong) {
    const QString kTooLong = QStringLiteral(" was not opened: the file takes too long to read: it may be damaged or made to hang the program.");
    const QString kTooLarge = QStringLiteral(" was not opened: it is ");
    const QString kNotValid = QStringLiteral(" is not a valid file.");
    const QString kDamaged = QStringLiteral(" is damaged and was not opened: ");
    const QString kQuery = kDamaged + QStringLiteral("its stored query %1 cannot be read (");
    const QString kQueries = kDamaged + QStringLiteral("its stored queries hold texts the program does not allow.");
    const QString kCatalog = kDamaged + QStringLiteral("the program's catalog cannot be linked to it (");
    const QString kCorrupt = kDamaged + QStringLiteral("the database in it is corrupt (its table %1 cannot be read to its end).");
    const QString kTable = kDamaged + QStringLiteral("its table %1 holds values the program does not allow.");
    const QString kView = kDamaged + QStringLiteral("its table %1 is a view, not rows of its own.");
    const QString kComputed = kDamaged + QStringLiteral("its table %1 computes its field %2 itself.");
    const QString deleteUnits = StoredQuery("ActiveUnitsInSystem", "DELETE FROM Units");
    const QString dropUnits = StoredQuery("ActiveUnitsInSystem", "SELECT * FROM Units; DROP TABLE Units");
    const QString pipe = docs_.File(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QString extraTables;
    for (int k = 1; k <= 200; ++k) extraTables += QStringLiteral("CREATE TABLE Extra%1 (n INTEGER);").arg(k);
    // The costliest shapes (code of the file's, tables of other kinds, files far too large), then their kin.
    std::vector<CraftedShape> cases = CostlyShapes();
    const CraftedShape more[] = {
        // Endless views: the engine reads none.
        {"a stored query over a view with no end",
         "CREATE VIEW Endless AS " + kEndless + ";" + StoredQuery("ScenesByUnit", "SELECT * FROM Endless"),
         kQuery.arg("ScenesByUnit") + "The database engine cannot find the input table or query 'Endless'."},
        {"SysData a view with no end",
         "ALTER TABLE SysData RENAME TO SysDataKept; CREATE VIEW SysData AS SELECT 'KPX' AS FileType, 4.0 AS RevNumber FROM (" +
             kEndless + ");",
         kNotValid},
        {"Units a view with no end",
         "DROP TABLE Units; CREATE VIEW Units AS SELECT x AS ID, '' AS Address, 'U' AS Name, 7508 AS Type, 8 AS Zones, "
         "-1 AS Available, 0 AS PLL, 0 AS ZoneOverride FROM (" + kEndless + ");",
         kView.arg("Units")},
        // Joins that answer without end.
        {"Scenes joined to itself four times",
         StoredQuery("ScenesByUnit", "SELECT * FROM Scenes AS a, Scenes AS b, Scenes AS c, Scenes AS d"), kTooLong},
        {"Scenes joined to itself three times", StoredQuery("ScenesByUnit", "SELECT * FROM Scenes AS a, Scenes AS b, Scenes AS c"),
         kTooLong},
        {"a catalog table joined to itself four times",
         StoredQuery("ZonesByUnit", "SELECT * FROM BtnGroupDisplay AS a, BtnGroupDisplay AS b, BtnGroupDisplay AS c, BtnGroupDisplay AS d"),
         kTooLong},
        {"slow stored queries adding up",
         "WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < 500) INSERT INTO MSysTavQueries (Name, SQL) "
         "SELECT 'Slow' || n, 'SELECT Count(*) FROM Scenes AS a, Scenes AS b, Zones AS c, Zones AS d' FROM k;",
         kTooLong},
        {"stored queries naming one another four times a level", QueriesInsideOneAnother(12, 4), kQuery.arg("Q10")},
        // Code the file carries never runs: its triggers, checks, defaults, computed columns and
        // indexes stay behind, with whatever they would cost.
        {"a trigger with no end on the program's link",
         "CREATE TRIGGER Endless AFTER INSERT ON MSysTavLinks BEGIN SELECT Count(*) FROM (" + kEndless + "); END;", ""},
        {"a trigger that deletes every unit when a zone changes",
         "CREATE TRIGGER Wipe AFTER UPDATE ON Zones BEGIN DELETE FROM Units; END;", ""},
        {"a trigger by the name of the layer's own that does more",
         "DROP TRIGGER \"jetbool:Units:ID1_u\"; CREATE TRIGGER \"jetbool:Units:ID1_u\" AFTER UPDATE OF ID1 ON Units BEGIN "
         "DELETE FROM Zones; END;",
         ""},
        {"a column computed at great cost",
         "ALTER TABLE Presets ADD COLUMN Heavy TEXT AS (printf('%.*c', 1000000, 'x'));" + StoredQuery("ZonesByUnit", "SELECT * FROM Presets"),
         ""},
        {"a field of the program's the file computes itself",
         "ALTER TABLE Presets DROP COLUMN Intensity; ALTER TABLE Presets ADD COLUMN Intensity SHORT INTEGER AS "
         "(length(printf('%.*c', 1000000, 'x')));",
         kComputed.arg("Presets", "Intensity")},
        {"collations no one has", Described("Units", "replace(sql, 'COLLATE NOCASE', 'COLLATE nowhere')"), ""},
        // The file's links are not followed.
        {"links to a missing database and to a pipe under the program's names",
         QStringLiteral("INSERT INTO MSysTavLinks VALUES ('Zones', ';DATABASE=/nonexistent/none.mdb', 'Zones'), "
                        "('Korvans', ';DATABASE=%1', 'Korvans');")
             .arg(pipe),
         ""},
        // Long chains of operators.
        {"an XOR chain of 24 terms", StoredQuery("ZonesByUnit", "SELECT * FROM Zones WHERE " + Chain("(Zone + %1)", " XOR ", 24)), ""},
        {"an OR chain of 64 KB", StoredQuery("ZonesByUnit", "SELECT * FROM Zones WHERE " + Chain("Zone = %1", " OR ", 4700)), kQueries},
        {"an OR chain of 200 000 terms", StoredQuery("ZonesByUnit", "SELECT * FROM Zones WHERE 1" + QString(" OR 1").repeated(199'000)),
         kQueries},
        {"an AND chain of 165 000 terms",
         StoredQuery("ZonesByUnit", "SELECT * FROM Zones WHERE 1" + QString(" AND 1").repeated(165'000)), kQueries},
        {"an OR chain of 2.5 MB", StoredQuery("ZonesByUnit", "SELECT * FROM Zones WHERE " + Chain("Zone = %1", " OR ", 160'000)),
         kQueries},
        {"an AND chain of 2.5 MB", StoredQuery("ZonesByUnit", "SELECT * FROM Zones WHERE " + Chain("Zone <> %1", " AND ", 160'000)),
         kQueries},
        // The check of the stored queries cannot be switched off: a file that refuses the catalog's
        // links is damaged, and a stored query that would change the file is never run.
        {"a trigger refusing the catalog's links",
         "CREATE TRIGGER NoLinks BEFORE INSERT ON MSysTavLinks BEGIN SELECT RAISE(ABORT, 'no'); END;" + deleteUnits,
         kQuery.arg("ActiveUnitsInSystem")},
        {"a stored query named like a catalog table",
         "INSERT INTO MSysTavQueries (Name, SQL) VALUES ('Korvans', 'SELECT * FROM Units');" + dropUnits, kCatalog},
        {"the stored queries' text under another name", "ALTER TABLE MSysTavQueries RENAME COLUMN SQL TO Text;",
         kQuery.arg("ActiveUnitsInSystem")},
        {"a stored query that deletes", deleteUnits, kQuery.arg("ActiveUnitsInSystem")},
        {"a stored query that drops a table after its SELECT", dropUnits, kQuery.arg("ActiveUnitsInSystem")},
        // What a statement may be: deeper than the program's own or with more of the engine's
        // instructions is refused before it runs.
        {"an OR chain of 80 terms", StoredQuery("ZonesByUnit", "SELECT * FROM Zones WHERE " + Chain("Zone = %1", " OR ", 80)),
         kQuery.arg("ZonesByUnit") + "Expression tree is too large"},
        {"a stored query asking for 800 joins of its own",
         "INSERT INTO MSysTavQueries (Name, SQL) VALUES ('A', 'SELECT Max(a.ID) FROM Units AS a, Units AS b, Units AS c WHERE "
         "a.Type + b.Type + c.Type > a.ID AND b.ID <> c.ID');" +
             StoredQuery("ZonesByUnit", "SELECT * FROM Units WHERE ID IN (" + QStringList(800, "(SELECT * FROM A)").join(", ") + ")"),
         kQuery.arg("ZonesByUnit") + "System resource exceeded"},
        {"Units with more fields than any table of the program's", UnitsFields(150), kNotValid},
        {"a pattern of 990 characters in a stored query",
         StoredQuery("ZonesByUnit", "SELECT * FROM Units WHERE Name LIKE '*" + QString(990, 'a') + "b'"), kQuery.arg("ZonesByUnit")},
        // Huge values and wrong types: told by the program's own tables, or read as the program reads them.
        {"huge texts in every zone's name", "UPDATE Zones SET Name = printf('%.*c', 400000, 'x');", kTable.arg("Zones")},
        {"a blob of 400 KB in every preset of a scene", "UPDATE Presets SET Intensity = zeroblob(400000) WHERE SceneID = 1;",
         kTable.arg("Presets")},
        {"a text of 3 MB searched by a pattern of 990 characters",
         "UPDATE Units SET Name = printf('%.*c', 3000000, 'a') WHERE ID = 1;" +
             StoredQuery("ZonesByUnit", "SELECT * FROM Units WHERE Name LIKE '*" + QString(990, 'a') + "b'"),
         kTable.arg("Units")},
        {"the file's own description in wrong types", "UPDATE SysData SET FileType = x'4b5058', RevNumber = 'four';", ""},
        {"a value past the longest the engine takes", "UPDATE Units SET Type = zeroblob(3000000) WHERE ID = 1;", kTable.arg("Units")},
        {"damaged pages", "", kCorrupt.arg("Presets"), [](const QString& path) { DamagePages(path, QStringLiteral("Presets")); }},
        // Files far larger than any project, and descriptions far longer.
        {"a million rows", QStringLiteral("WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < 1000000) "
                           "INSERT INTO Presets (SceneID, ZoneID, Intensity) SELECT 1, 101, 50 FROM k;") +
                               StoredQuery("ZonesByUnit", "SELECT * FROM Presets"),
         kTooLarge},
        {"two hundred tables more", extraTables, kDamaged + "it holds 217 tables, far more than any project."},
    };
    mdiStart* main = StartProgram(0);
    ASSERT_NE(main, nullptr);
    const QString sound = MakeFile(QStringLiteral("sound.tav"), QString());
    const auto openSound = [&] {
        ToldPrompts prompts;
        ASSERT_EQ(OpenProjectFile(sound), OpenOutcome::Opened) << prompts.Texts().join("\n").toStdString();
    };
    openSound();
    int n = 0;
    cases.insert(cases.end(), std::begin(more), std::end(more));
    for (const CraftedShape& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = MakeFile(QStringLiteral("crafted%1.tav").arg(++n), c.crafted);
        if (c.then) c.then(path);
        ToldPrompts prompts;
        OpenOutcome opened;
        {
            WorkDeadline deadline(std::string("opening a file with ") + c.what);
            opened = OpenProjectFile(path);
        }
        const QStringList told = prompts.Texts();
        if (c.refusal.isEmpty()) {
            ASSERT_EQ(opened, OpenOutcome::Opened) << told.join("\n").toStdString();
            ExpectUsable(app_.File(QStringLiteral("mt_kpx.mdb")));
            openSound();
            continue;
        }
        EXPECT_EQ(opened, OpenOutcome::Rejected);
        ASSERT_EQ(told.size(), 1) << told.join("\n").toStdString();
        EXPECT_TRUE(told[0].startsWith(path + c.refusal)) << told[0].toStdString();
        EXPECT_LT(told[0].size(), 400) << "told in words, not the statement";
        // The open project goes on as it was, and nothing of the refused file stays in the working folder.
        EXPECT_EQ(gProjectPath, sound);
        ASSERT_FALSE(gProjectDB.IsNothing());
        EXPECT_EQ(gProjectDB.Lookup(QStringLiteral("SELECT FileType FROM SysData")).toString(), QStringLiteral("KPX"));
        const QStringList copies = QDir(dirs_.WorkDir())
                                       .entryList({QStringLiteral("~tav*.tmp"), QStringLiteral("~tav*.from"), QStringLiteral("~tav*.rows")},
                                                  QDir::Files | QDir::Hidden);
        EXPECT_EQ(copies, QStringList{QFileInfo(gWorkCopyPath).fileName()});
        FlushDeletes();
    }
}

}  // namespace

namespace {

// A project whose tables each have an index holding every field of theirs, where the engine would
// rather read the index than the table (a column the file computes makes the table's rows the wider),
// and whose rows were then changed past the indexes' upkeep, so their entries are the rows as they
// stood before: its kind of file and its tables' rows and stored queries (changed too) open as the
// tables hold them, as the same file without those indexes opens, and the open project holds the
// indexes the program makes, none of the file's.
TEST_F(CraftedFileTest, AProjectOpensAsItsTablesHoldNeverAsItsIndexesSay) {
    QString wide = QStringLiteral("UPDATE SysData SET FileType = 'NONE'; ALTER TABLE MSysTavQueries ADD COLUMN Wide TEXT(4000) AS ('');");
    QString indexes = QStringLiteral("CREATE INDEX QueriesWhole ON MSysTavQueries (Name, SQL);");
    {
        jet::Database program = jet::Workspace::Default().OpenDatabase(app_.File(QStringLiteral("mt_kpx.mdb")), false, true);
        for (const jet::TableDef& t : program.TableDefs()) {
            if (t.IsLinked()) continue;
            QStringList fields;
            for (const jet::Field& f : t.Fields()) fields << QStringLiteral("\"%1\"").arg(f.Name());
            wide += QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN Wide TEXT(4000) AS ('');").arg(t.Name());
            indexes += QStringLiteral("CREATE INDEX \"%1Whole\" ON \"%1\" (%2);").arg(t.Name(), fields.join(QStringLiteral(", ")));
        }
        program.Close();
    }
    const QString change = QStringLiteral(
        "UPDATE SysData SET FileType = 'KPX', ProjName = 'Changed'; UPDATE Units SET Name = 'Foyer' WHERE ID = 1;"
        "UPDATE Zones SET Name = 'Z' || (Zone + 10); UPDATE Presets SET Intensity = 70 WHERE SceneID = 1;"
        "UPDATE MSysTavQueries SET SQL = 'SELECT * FROM Zones ORDER BY Zone, UnitID;' WHERE Name = 'ZonesByUnit';");
    mdiStart* main = StartProgram(0);
    ASSERT_NE(main, nullptr);
    struct Opened {
        tablerows::Tables rows;
        QStringList indexes, queries;
    };
    const auto open = [&](const QString& name, bool indexed) {
        Opened opened;
        const QString path = MakeFile(name, wide + (indexed ? indexes : QString()));
        EXPECT_EQ(ChangedPastItsIndexes(path, change), QString());
        ToldPrompts prompts;
        EXPECT_EQ(OpenProjectFile(path), OpenOutcome::Opened) << prompts.Texts().join("\n").toStdString();
        if (gProjectDB.IsNothing()) return opened;
        EXPECT_EQ(gProjectDB.Lookup(QStringLiteral("SELECT Name FROM Units WHERE ID = 1")).toString(), QStringLiteral("Foyer")) << name.toStdString();
        opened.rows = tablerows::ReadAll(gProjectDB);
        for (const jet::TableDef& t : gProjectDB.TableDefs())
            for (const jet::Index& ix : t.Indexes()) opened.indexes << t.Name() + ":" + ix.Name + " (" + ix.Fields.join(", ") + ")";
        for (const jet::QueryDef& q : gProjectDB.QueryDefs()) opened.queries << q.Name + ": " + q.SQL;
        ResetProjectState();
        return opened;
    };
    const Opened plain = open(QStringLiteral("plain.tav"), false);
    ASSERT_FALSE(plain.rows.empty());
    ASSERT_TRUE(plain.queries.join("\n").contains("ORDER BY Zone, UnitID"));
    const Opened indexed = open(QStringLiteral("indexed.tav"), true);
    EXPECT_EQ(tablerows::Differences(plain.rows, indexed.rows), QString());
    EXPECT_EQ(indexed.queries, plain.queries);
    EXPECT_EQ(indexed.indexes, plain.indexes);
}

}  // namespace

namespace {

// The bound on reading a file from outside leaves real projects far inside it: the largest project
// the program allows opens on a hundredth of its steps and row bytes.
TEST_F(CraftedFileTest, TheLargestProjectOpensOnAHundredthOfTheBound) {
    const QString path = docs_.File(QStringLiteral("largest.tav"));
    {
        jet::Database db = TemplateCopyAt(app_.File(QStringLiteral("mt_kpx.mdb")), path);
        FillLargestProject(db);
        db.Close();
    }
    mdiStart* main = StartProgram(0);
    ASSERT_NE(main, nullptr);
    const jet::WorkBound::Budget whole = jet::WorkBound::kFileFromOutside;
    jet::WorkBound hundredth({whole.steps / 100, 3'600'000, whole.rowBytes / 100});
    ToldPrompts prompts;
    EXPECT_EQ(OpenProjectFile(path), OpenOutcome::Opened) << prompts.Texts().join("\n").toStdString();
    EXPECT_FALSE(hundredth.Spent()) << hundredth.Steps() << " steps";
}

}  // namespace
