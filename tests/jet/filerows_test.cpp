// The rows of a file from outside read as data: what the file says each table is (rows, a view, a
// virtual table) and which columns it computes itself, tables the layer makes afresh from its
// declared field types, and its rows copied field by field of the same name through no index of
// its own. Nothing of the file's own schema runs or comes along, whatever it would cost.
#include "fixture.h"
#include "tools/benchsupport/CraftedFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sqlite3.h>

using namespace jettest;

namespace {

// A file as another program makes it, past every rule of the layer's.
QString Crafted(const QString& path, const QString& sql) {
    sqlite3* raw = nullptr;
    EXPECT_EQ(SQLITE_OK, sqlite3_open(QFile::encodeName(path).constData(), &raw));
    char* error = nullptr;
    EXPECT_EQ(SQLITE_OK, sqlite3_exec(raw, sql.toUtf8().constData(), nullptr, nullptr, &error)) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(raw);
    return path;
}

// What a file describes itself as holding (its tables, indexes, triggers), one line each, by name.
QStringList Description(const QString& path) {
    QStringList lines;
    sqlite3* raw = nullptr;
    EXPECT_EQ(SQLITE_OK, sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY, nullptr));
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(SQLITE_OK, sqlite3_prepare_v2(raw, "SELECT type || ' ' || name || ' on ' || tbl_name || ': ' || ifnull(sql, '') "
                                                 "FROM sqlite_master ORDER BY name", -1, &st, nullptr));
    while (sqlite3_step(st) == SQLITE_ROW) lines << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(raw);
    return lines;
}

// A search as costly as one engine instruction may be made to be, which the file's own code asks
// for at every row it would touch.
const QString kCostly = "printf('%.*c', 1000000, 'a') NOT LIKE '%" + QString(990, QChar('a')) + "b'";

}  // namespace

TEST(JetFileRows, AFilesRowsAreReadAsDataAndNothingOfItsSchema) {
    QTemporaryDir dir;
    const QString from = Crafted(
        dir.filePath("from.tav"),
        "PRAGMA ignore_check_constraints = ON;"
        "CREATE TABLE Units (ID SHORT INTEGER, Name TEXT(32) COLLATE NOCASE DEFAULT 'Hall', Seats BYTE INTEGER DEFAULT (" + kCostly +
            "), Lit BOOLEAN INTEGER, Heavy TEXT AS (printf('%.*c', 1000000, Name)), Extra TEXT, CHECK (" + kCostly + "));"
        "INSERT INTO Units (ID, Name, Seats, Lit, Extra) VALUES (2, 'Stage', 7, -1, 'x'), (1, 'Hall', 200, 0, 'y');"
        "CREATE INDEX Costly ON Units (length(printf('%.*c', 1000000, Name)));"
        "CREATE INDEX Lying ON Units (0 - ID);"
        "CREATE TRIGGER Wipe AFTER INSERT ON Units BEGIN DELETE FROM Units; END;"
        "CREATE TABLE Zones (ID SHORT INTEGER PRIMARY KEY, Zone SHORT INTEGER) WITHOUT ROWID;"
        "INSERT INTO Zones VALUES (2, 20), (1, 10);"
        "CREATE VIEW Scenes AS SELECT 1 AS ID;"
        "CREATE VIRTUAL TABLE Presets USING dbstat;"
        "CREATE TABLE MSysTavQueries (Name TEXT PRIMARY KEY, SQL TEXT);"
        "INSERT INTO MSysTavQueries VALUES ('Few', 'SELECT * FROM Units');"
        "CREATE TABLE MSysTavLinks (Name TEXT PRIMARY KEY, Connect TEXT, SourceTable TEXT);"
        "INSERT INTO MSysTavLinks VALUES ('Korvans', ';DATABASE=/nonexistent/none.mdb', 'Korvans');"
        "PRAGMA writable_schema = ON;"
        "UPDATE sqlite_master SET sql = 'CREATE INDEX Lying ON Units (ID)' WHERE name = 'Lying';"
        "UPDATE sqlite_master SET sql = replace(sql, 'COLLATE NOCASE', 'COLLATE nowhere') WHERE name = 'Units';");
    jet::Database into = Ws().CreateDatabase(dir.filePath("into.tav"));
    // The whole reading takes a few thousand of the engine's steps, where any of the file's own code
    // would cost a second for every row it touched.
    jet::WorkBound few({100'000, qint64(1) << 40, qint64(1) << 40});
    {
        jet::FileRows rows(into, from);
        using Kind = jet::FileRows::Kind;
        const jet::FileRows::Table* units = rows.Find("UNITS");
        ASSERT_NE(units, nullptr);
        EXPECT_EQ(units->kind, Kind::Rows);
        EXPECT_EQ(units->columns, QStringList({"ID", "Name", "Seats", "Lit", "Extra"}));
        EXPECT_EQ(units->computed, QStringList({"Heavy"}));
        ASSERT_NE(rows.Find("Zones"), nullptr);
        EXPECT_EQ(rows.Find("Zones")->kind, Kind::Rows);
        ASSERT_NE(rows.Find("Scenes"), nullptr);
        EXPECT_EQ(rows.Find("Scenes")->kind, Kind::View);
        ASSERT_NE(rows.Find("Presets"), nullptr);
        EXPECT_EQ(rows.Find("Presets")->kind, Kind::Virtual);
        EXPECT_EQ(rows.Find("MSysTavLinks"), nullptr);
        EXPECT_EQ(rows.Tables().size(), 4u);
        EXPECT_EQ(rows.FirstValue("Units", "Name").toString(), "Stage");
        EXPECT_JET_ERROR(jet::errItemNotFound, rows.FirstValue("Units", "Heavy"));
        EXPECT_JET_ERROR(jet::errItemNotFound, rows.FirstValue("Scenes", "ID"));

        // The layer's own fields, from the declared types: a default only where it is a plain value.
        jet::TableDef made = rows.Describe("Units");
        EXPECT_EQ(made.Fields().size(), 5u);
        EXPECT_EQ(made.GetField("Seats").Type(), jet::dbByte);
        EXPECT_FALSE(made.GetField("Seats").DefaultValue().isValid());
        EXPECT_EQ(made.GetField("Name").Size(), 32);
        EXPECT_EQ(made.GetField("Name").DefaultValue().toString(), "Hall");
        EXPECT_EQ(made.GetField("Lit").Type(), jet::dbBoolean);
        into.AppendTableDef(made);
        EXPECT_EQ(rows.CopyRows("Units"), 2);
        jet::TableDef zones = rows.Describe("Zones");
        into.AppendTableDef(zones);
        EXPECT_EQ(rows.CopyRows("Zones"), 2);
        EXPECT_EQ(rows.CopyQueries(), 1);
        EXPECT_JET_ERROR(jet::errItemNotFound, rows.CopyRows("Scenes"));
    }
    EXPECT_FALSE(few.Spent()) << few.Steps() << " steps";
    // The rows in the file's own order, neither its index's nor its key's.
    jet::Recordset units = into.OpenRecordset("Units", jet::dbOpenTable);
    EXPECT_EQ(units.Value("Name").toString(), "Stage");
    EXPECT_EQ(units.Value("Lit").toBool(), true);
    units.MoveNext();
    EXPECT_EQ(units.Value("Name").toString(), "Hall");
    units.Close();
    EXPECT_EQ(into.Lookup("SELECT Zone FROM Zones WHERE ID = 1").toInt(), 10);
    // A write runs the layer's own rules and nothing of the file's: a byte's range, no trigger.
    EXPECT_JET_ERROR(jet::errNumericOverflow, into.Execute("UPDATE Units SET Seats = 300"));
    into.Execute("INSERT INTO Units (ID, Name) VALUES (3, 'Foyer')");
    EXPECT_EQ(into.Lookup("SELECT Count(*) FROM Units").toInt(), 3);
    EXPECT_EQ(into.GetQueryDef("Few").SQL, "SELECT * FROM Units");
    EXPECT_FALSE(into.HasTable("Korvans"));
    into.Close();
}

// An index whose entries are not its table's rows (the rows were changed past its upkeep), holding
// every column a reading asks for, where the engine would rather read it than the table (a column
// the file computes makes the table's rows the wider), and indexes the layer never makes: every
// reading of the file's rows (a first value, a table's rows, the stored queries) gives what its
// tables hold, and the database read into holds what the same reading of a file without them makes.
TEST(JetFileRows, TheRowsAreTheTablesNeverAnIndexOfTheFiles) {
    QTemporaryDir dir;
    const auto read = [&](const QString& name, bool indexed) {
        const QString from = Crafted(
            dir.filePath(name + ".from"),
            "CREATE TABLE Units (ID SHORT INTEGER, Name TEXT(32), Seats BYTE INTEGER, Wide TEXT(4000) AS ('') VIRTUAL);"
            "INSERT INTO Units (ID, Name, Seats) VALUES (1, 'Hall', 200), (2, 'Stage', 7);"
            "CREATE TABLE MSysTavQueries (Name TEXT(64), SQL MEMO TEXT, Wide TEXT(4000) AS ('') VIRTUAL);"
            "INSERT INTO MSysTavQueries (Name, SQL) VALUES ('Few', 'SELECT * FROM Units');" +
                QString(indexed ? "CREATE INDEX Whole ON Units (ID, Name, Seats); CREATE INDEX Named ON Units (Name);"
                                  "CREATE UNIQUE INDEX BySeats ON Units (Seats DESC, ID);"
                                  "CREATE INDEX Texts ON MSysTavQueries (Name, SQL);"
                                : ""));
        EXPECT_EQ(ChangedPastItsIndexes(from, "UPDATE Units SET Name = Name || ' now', Seats = Seats - 1;"
                                              "UPDATE MSysTavQueries SET SQL = 'SELECT ID FROM Units';"),
                  QString());
        const QString into = dir.filePath(name + ".tav");
        jet::Database db = Ws().CreateDatabase(into);
        {
            jet::FileRows rows(db, from);
            EXPECT_EQ(rows.FirstValue("Units", "Name").toString(), QString("Hall now"));
            jet::TableDef made = rows.Describe("Units");
            EXPECT_TRUE(made.Indexes().empty());
            db.AppendTableDef(made);
            EXPECT_EQ(rows.CopyRows("Units"), 2);
            EXPECT_EQ(rows.CopyQueries(), 1);
        }
        EXPECT_EQ(db.Lookup("SELECT Name & '/' & Seats FROM Units WHERE ID = 1").toString(), QString("Hall now/199"));
        EXPECT_EQ(db.Lookup("SELECT Name & '/' & Seats FROM Units WHERE ID = 2").toString(), QString("Stage now/6"));
        EXPECT_EQ(db.GetQueryDef("Few").SQL, QString("SELECT ID FROM Units"));
        db.Close();
        return Description(into);
    };
    const QStringList plain = read("plain", false);
    ASSERT_FALSE(plain.isEmpty());
    EXPECT_EQ(read("indexed", true), plain);
}

// What the file holds that the program's tables refuse is told by the engine's own rule, and one
// that is no database, or that describes thousands of things, is told as such before anything of it
// is read.
TEST(JetFileRows, WhatCannotBeReadSoIsTold) {
    QTemporaryDir dir;
    jet::Database into = Ws().CreateDatabase(dir.filePath("into.tav"));
    into.Execute("CREATE TABLE T (n BYTE, s TEXT(4))");
    struct Case {
        const char* what;
        QString sql;
        int error;
    };
    const Case cases[] = {
        {"a number past the field's range", "CREATE TABLE T (n INTEGER, s TEXT); INSERT INTO T VALUES (300, 'a');",
         jet::errNumericOverflow},
        {"a text too long for the field", "CREATE TABLE T (n INTEGER, s TEXT); INSERT INTO T VALUES (1, 'abcdef');",
         jet::errFieldTooSmall},
        {"a text longer than the engine takes", "CREATE TABLE T (n INTEGER, s TEXT); INSERT INTO T VALUES (1, printf('%.*c', 100000, 'a'));",
         jet::errFieldTooSmall},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QString("%1.tav").arg(&c - cases));
        jet::FileRows rows(into, Crafted(path, c.sql));
        EXPECT_JET_ERROR(c.error, rows.CopyRows("T"));
    }
    QFile text(dir.filePath("text.tav"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray(8192, 'x'));
    text.close();
    EXPECT_JET_ERROR(jet::errNotADatabase, [&] { jet::FileRows rows(into, text.fileName()); }());
    const QString views = Crafted(dir.filePath("views.tav"),
                                  "CREATE TABLE T (n INTEGER); PRAGMA writable_schema = ON; WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL "
                                  "SELECT n + 1 FROM k WHERE n < 20000) INSERT INTO sqlite_master (type, name, tbl_name, rootpage, sql) "
                                  "SELECT 'view', 'v' || n, 'v' || n, 0, 'CREATE VIEW v' || n || ' AS SELECT 1' FROM k;");
    EXPECT_JET_ERROR(jet::errTooManyTables, [&] { jet::FileRows rows(into, views); }());
    into.Close();
}

// A table's rows read at once for a pass over all of them: the named columns as stored, of a table
// or a linked one, whatever the case of the names; a view of the name, a missing table or column is
// refused in the layer's own words, never read.
TEST(JetTableRows, TheNamedColumnsOfEveryRowAsStored) {
    QTemporaryDir dir;
    const QString other = Crafted(dir.filePath("other.tav"), "CREATE TABLE Kinds (Number SHORT INTEGER); INSERT INTO Kinds VALUES (7);");
    jet::Database db = Ws().CreateDatabase(dir.filePath("db.tav"));
    db.Execute("CREATE TABLE Zones (ID SHORT, Zone SHORT, Name TEXT(32))");
    db.Execute("INSERT INTO Zones (ID, Zone, Name) VALUES (1, 4, 'Hall')");
    db.Execute("INSERT INTO Zones (ID, Zone, Name) VALUES (2, Null, 'Stage')");
    jet::TableDef link = db.CreateTableDef("Kinds", ";DATABASE=" + other, "Kinds");
    db.AppendTableDef(link);
    db.Close();
    Crafted(dir.filePath("db.tav"), "CREATE VIEW Seen AS SELECT ID FROM Zones;");
    db = Ws().OpenDatabase(dir.filePath("db.tav"));

    const jet::Database::TableRows zones = db.ReadTableRows("zones", {"zone", "ID"});
    ASSERT_EQ(zones.Count(), 2);
    EXPECT_EQ(zones.At(0, 0).toInt(), 4);
    EXPECT_EQ(zones.At(0, 1).toInt(), 1);
    EXPECT_TRUE(zones.At(1, 0).isNull());
    const jet::Database::TableRows kinds = db.ReadTableRows("Kinds", {"Number"});
    ASSERT_EQ(kinds.Count(), 1);
    EXPECT_EQ(kinds.At(0, 0).toInt(), 7);
    for (const auto& [table, column, number] : {std::tuple{"Seen", "ID", int(jet::errCannotFindTable)},
                                                std::tuple{"Nowhere", "ID", int(jet::errCannotFindTable)},
                                                std::tuple{"Zones", "Seats", int(jet::errItemNotFound)}}) {
        SCOPED_TRACE(table);
        try {
            db.ReadTableRows(table, {column});
            ADD_FAILURE() << "read";
        } catch (const jet::Error& e) {
            EXPECT_EQ(e.Number(), number) << e.Description().toStdString();
        }
    }
    db.Close();
}

// A file kept with a write-ahead log is read with nothing made beside it; where another program left
// its log there holding changes, the rows read are the file's with those changes, never the file as
// it was before them.
TEST(JetFileRows, AFileKeptWithALogIsReadWithWhatItsLogHolds) {
    QTemporaryDir dir;
    const QString writer = dir.filePath("writer.tav");
    sqlite3* raw = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(QFile::encodeName(writer).constData(), &raw));
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(raw, "PRAGMA journal_mode = WAL; CREATE TABLE Units (ID SHORT INTEGER, Name TEXT(32));"
                                           "INSERT INTO Units VALUES (1, 'Hall'); PRAGMA wal_checkpoint(TRUNCATE);"
                                           "PRAGMA wal_autocheckpoint = 0; UPDATE Units SET Name = 'Stage';",
                                      nullptr, nullptr, nullptr));
    // The file and its log as the writer left them while it ran: the change in the log alone.
    const QString still = dir.filePath("still.tav"), logged = dir.filePath("logged.tav");
    ASSERT_TRUE(QFile::copy(writer, still));
    ASSERT_TRUE(QFile::copy(writer, logged));
    ASSERT_TRUE(QFile::copy(writer + "-wal", logged + "-wal"));
    ASSERT_GT(QFileInfo(logged + "-wal").size(), 0);
    sqlite3_close(raw);

    struct Case {
        QString file;
        QString name;
        QStringList beside;
    };
    for (const Case& c : {Case{still, "Hall", {"still.tav"}}, Case{logged, "Stage", {"logged.tav", "logged.tav-wal"}}}) {
        SCOPED_TRACE(c.file.toStdString());
        const QString into = dir.filePath("into.tav");
        QFile::remove(into);
        jet::Database db = Ws().CreateDatabase(into);
        {
            jet::FileRows rows(db, c.file);
            EXPECT_EQ(rows.FirstValue("Units", "Name").toString(), c.name);
        }
        db.Close();
        // Opened to be read alone, it reads the same.
        {
            jet::Database read = Ws().OpenDatabase(c.file, false, true);
            EXPECT_EQ(read.Lookup("SELECT Name FROM Units").toString(), c.name);
            read.Close();
        }
        // Nothing is made beside the file (no index of the log, no lock): it is read as it stands.
        const QString stem = QFileInfo(c.file).fileName();
        QStringList beside = QDir(dir.path()).entryList({stem + "*"}, QDir::Files | QDir::Hidden);
        EXPECT_EQ(beside, c.beside);
    }
}
