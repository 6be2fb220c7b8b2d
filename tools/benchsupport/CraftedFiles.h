// Project files crafted as anyone can make them with the engine itself, each shaped to cost an open
// the most: code of the file's own that would search 16 MiB at every row it touched, tables of other
// kinds in the program's places, an index that disagrees with its table, a file grown far past any
// project, a description of thousands of things. The crafted-files test opens each (refused in words
// or usable) and the database layer's benchmark times each open. Header only.
#pragma once

#include <QFile>
#include <QString>
#include <functional>
#include <sqlite3.h>
#include <vector>

// Runs SQL on a file as any other program could write it, past every rule of the program's own (its
// checks too); the engine's message, or "" when all of it ran.
inline QString CraftFile(const QString& path, const QString& sql) {
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return QStringLiteral("cannot open ") + path;
    }
    char* error = nullptr;
    const QString unchecked = QStringLiteral("PRAGMA ignore_check_constraints = ON; PRAGMA synchronous = OFF;") + sql;
    const int rc = sqlite3_exec(db, unchecked.toUtf8().constData(), nullptr, nullptr, &error);
    const QString why = rc == SQLITE_OK ? QString() : QString::fromUtf8(error ? error : sqlite3_errstr(rc));
    sqlite3_free(error);
    sqlite3_close(db);
    return why;
}

// Runs `change` on the file's tables past the upkeep of the indexes made on them (those of a key
// aside): they are taken out of the file's description, each step on a connection of its own so the
// engine reads the description afresh, the change is made, and they are put back as they were, their
// entries still those of the rows before the change. The engine's message, or "" when all of it ran.
inline QString ChangedPastItsIndexes(const QString& path, const QString& change) {
    const QString steps[] = {
        QStringLiteral("PRAGMA writable_schema = ON; CREATE TABLE IndexesKept AS SELECT * FROM sqlite_master WHERE type = 'index' "
                       "AND sql IS NOT NULL; DELETE FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL;"),
        change,
        QStringLiteral("PRAGMA writable_schema = ON; INSERT INTO sqlite_master SELECT * FROM IndexesKept;"),
        QStringLiteral("DROP TABLE IndexesKept;"),
    };
    for (const QString& step : steps)
        if (const QString why = CraftFile(path, step); !why.isEmpty()) return why;
    return QString();
}

// SQL text quoted as a literal of it.
inline QString SqlLiteral(QString text) {
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

// Rewrites what the file says a table (or index) is, past everything the engine would check: `sql`
// is an expression over the description as it stands.
inline QString Described(const QString& name, const QString& sql) {
    return QStringLiteral("PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = %1 WHERE name = '%2'; PRAGMA writable_schema = OFF;")
        .arg(sql, name);
}

// A table's own description with one more constraint of the file's.
inline QString WithConstraint(const QString& table, const QString& constraint) {
    return Described(table, QStringLiteral("substr(sql, 1, length(sql) - 1) || %1").arg(SqlLiteral(", " + constraint + ")")));
}

// A search as costly as one engine instruction may be made: a pattern of 990 characters over a text
// of 16 MiB.
inline QString CostlySearch() {
    return QStringLiteral("printf('%.*c', 16000000, 'a') NOT LIKE '%") + QString(990, QLatin1Char('a')) + QStringLiteral("b'");
}

// A file as another program writes it: crafted SQL over a project, then an optional change past SQL.
struct CraftedShape {
    const char* what;
    QString crafted;
    QString refusal;  // what the program's message says after the file's name ("" opens)
    std::function<void(const QString& path)> then = {};
};

// The costliest shapes, over a project of the template's tables (Units, Zones, Scenes, Presets,
// SysData and the link table with rows).
inline std::vector<CraftedShape> CostlyShapes() {
    const QString damaged = QStringLiteral(" is damaged and was not opened: ");
    const QString isVirtual = damaged + QStringLiteral("its table %1 is a virtual table, not rows of its own.");
    const QString tooLarge = QStringLiteral(" was not opened: it is ");
    const QString costly = CostlySearch();
    return {
        // Code the file carries, which would run at the open or at every edit.
        {"a check of SysData searching 16 MiB", WithConstraint("SysData", "CHECK (" + costly + ")"), ""},
        {"a default of the link table searching 16 MiB",
         Described("MSysTavLinks", SqlLiteral("CREATE TABLE \"MSysTavLinks\" (Name TEXT PRIMARY KEY COLLATE NOCASE, Connect TEXT DEFAULT (" +
                                              costly + "), SourceTable TEXT)")),
         ""},
        {"a check costly for every unit",
         WithConstraint("Units", "CHECK ((printf('%.*c', 1000000, 'a') || rowid) NOT LIKE '%" + QString(990, 'a') + "b')"), ""},
        {"a check of Scenes making 15 MB at random", WithConstraint("Scenes", "CHECK (length(randomblob(15000000)) > 0)"), ""},
        {"an index of Units that disagrees with its rows",
         "CREATE INDEX ByName ON Units (Name);" + Described("ByName", SqlLiteral("CREATE INDEX ByName ON Units (Type)")), ""},
        {"an index costly to keep at every write of Units", "CREATE INDEX Costly ON Units (length(printf('%.*c', 10000000, Name)));", ""},
        // Tables of other kinds in the program's places.
        {"Zones without rowids",
         "CREATE TABLE ZonesKept AS SELECT * FROM Zones; DROP TABLE Zones; CREATE TABLE Zones (ID SHORT INTEGER PRIMARY KEY, "
         "UnitID SHORT INTEGER, Zone SHORT INTEGER, Name TEXT(32), Loadtype SHORT INTEGER) WITHOUT ROWID; "
         "INSERT INTO Zones SELECT * FROM ZonesKept; DROP TABLE ZonesKept;",
         ""},
        {"the link table without rowids",
         "DROP TABLE MSysTavLinks; CREATE TABLE MSysTavLinks (Name TEXT PRIMARY KEY COLLATE NOCASE, Connect TEXT, SourceTable TEXT) "
         "WITHOUT ROWID;",
         ""},
        {"Presets a virtual table of a module no one has",
         "DROP TABLE Presets; PRAGMA writable_schema = ON; INSERT INTO sqlite_master (type, name, tbl_name, rootpage, sql) VALUES "
         "('table', 'Presets', 'Presets', 0, 'CREATE VIRTUAL TABLE Presets USING nowhere(SceneID, ZoneID, Intensity)');",
         isVirtual.arg("Presets")},
        {"Presets the engine's page statistics", "DROP TABLE Presets; CREATE VIRTUAL TABLE Presets USING dbstat;", isVirtual.arg("Presets")},
        // Values and files far larger than any project, and descriptions far longer.
        {"a text of 16 MiB searched by a pattern of 990 characters",
         "UPDATE Units SET Name = printf('%.*c', 16777000, 'a') WHERE ID = 1; UPDATE MSysTavQueries SET SQL = "
         "'SELECT * FROM Units WHERE Name LIKE ''*" + QString(990, 'a') + "b''' WHERE Name = 'ZonesByUnit';",
         tooLarge},
        {"the file grown to a gibibyte with nothing in it", "", tooLarge, [](const QString& path) { QFile(path).resize(qint64(1) << 30); }},
        {"a hundred thousand zones",
         "DELETE FROM Zones; WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < 100000) "
         "INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) SELECT n % 30000 + 1, 1, 1, 'Z', 1 FROM k;",
         damaged + QStringLiteral("it holds what no project holds: 100000 zones, far more than the 64 the system holds.")},
        {"twenty thousand views",
         "PRAGMA writable_schema = ON; WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < 20000) "
         "INSERT INTO sqlite_master (type, name, tbl_name, rootpage, sql) SELECT 'view', 'v' || n, 'v' || n, 0, "
         "'CREATE VIEW v' || n || ' AS SELECT 1' FROM k;",
         damaged + QStringLiteral("it describes thousands of tables, far more than any project.")},
    };
}
