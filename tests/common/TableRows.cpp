/*
 * Turns database tables into sorted maps of text, so that two states can be compared without
 * regard to the order the rows came in. ReadRows does the reading for Read, ReadFile and ReadAll,
 * and the two Differences put what changed into words, the one for tables using the one for rows.
 * Craft goes round the jet layer and writes to the file through SQLite itself.
 */
#include "common/TableRows.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace tablerows {

namespace {

// Every row of the table, each under its key fields' values joined by "/" (a key that repeats fails
// the running test), or with no key fields under its whole content ("#2", "#3" after a repeat).
Rows ReadRows(jet::Database db, const QString& table, const QStringList& keyFields) {
    Rows rows;
    jet::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM [%1]").arg(table), jet::dbOpenSnapshot);
    const QStringList fields = rs.AtEOF() ? QStringList() : rs.FieldNames();
    for (; !rs.AtEOF(); rs.MoveNext()) {
        Row row;
        QStringList whole;
        for (const QString& f : fields) {
            const QVariant v = rs.Value(f);
            // Null gets a mark of its own, so it differs from an empty string in the comparison.
            row[f] = v.isNull() || !v.isValid() ? QStringLiteral("<null>") : v.toString();
            whole << row[f];
        }
        QStringList key;
        for (const QString& k : keyFields) key << rs.Value(k).toString();
        QString joined = (keyFields.isEmpty() ? whole : key).join(QLatin1Char('/'));
        // Three equal rows of 5 and x become "5/x", "5/x #2" and "5/x #3", so the check below can
        // fail only when key fields were given.
        if (keyFields.isEmpty())
            for (int n = 2; rows.count(joined); ++n) joined = whole.join(QLatin1Char('/')) + QStringLiteral(" #%1").arg(n);
        // The test goes on after this failure, and the later row replaces the earlier one under
        // that key.
        EXPECT_FALSE(rows.count(joined)) << table.toStdString() << " repeats the key " << joined.toStdString();
        rows[joined] = std::move(row);
    }
    rs.Close();
    return rows;
}

}  // namespace

Rows Read(jet::Database db, const QString& table, const QStringList& keyFields) { return ReadRows(db, table, keyFields); }

Rows ReadFile(const QString& path, const QString& table, const QStringList& keyFields) {
    jet::Database db = jet::Workspace::Default().OpenDatabase(path, false, true);
    Rows rows = Read(db, table, keyFields);
    db.Close();
    return rows;
}

QString Differences(const Rows& expected, const Rows& actual) {
    QStringList out;
    for (const auto& [key, row] : expected) {
        const auto it = actual.find(key);
        if (it == actual.end()) {
            out << QStringLiteral("missing row %1").arg(key);
            continue;
        }
        for (const auto& [field, value] : row) {
            const auto f = it->second.find(field);
            const QString got = f == it->second.end() ? QStringLiteral("<no field>") : f->second;
            // The four values go in with one arg call, so a "%1" inside a value is not taken for a
            // place mark.
            if (got != value) out << QStringLiteral("row %1 %2: expected \"%3\", found \"%4\"").arg(key, field, value, got);
        }
    }
    for (const auto& [key, row] : actual)
        if (!expected.count(key)) out << QStringLiteral("unexpected row %1").arg(key);
    return out.join(QLatin1Char('\n'));
}

Tables ReadAll(jet::Database db) {
    Tables tables;
    for (const jet::TableDef& def : db.TableDefs())
        if (def.Connect().isEmpty()) tables[def.Name()] = ReadRows(db, def.Name(), {});
    return tables;
}

QString Differences(const Tables& expected, const Tables& actual) {
    QStringList out;
    for (const auto& [table, rows] : expected) {
        const auto it = actual.find(table);
        const QString differs = Differences(rows, it == actual.end() ? Rows() : it->second);
        // A table that is gone gets this one line instead of a line for each of its rows.
        if (it == actual.end()) out << QStringLiteral("table %1 is gone").arg(table);
        else if (!differs.isEmpty()) out << table + QStringLiteral(": ") + differs;
    }
    for (const auto& [table, rows] : actual)
        if (!expected.count(table)) out << QStringLiteral("new table %1").arg(table);
    return out.join(QLatin1Char('\n'));
}

int Craft(const QString& path, const QString& sql) {
    sqlite3* db = nullptr;
    // SQLite creates a file that does not exist, so a mistyped path shows up as SQL failing on a
    // missing table. A failed open can still hand out a connection, which has to be closed too.
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        ADD_FAILURE() << "cannot open " << path.toStdString();
        return -1;
    }
    char* error = nullptr;
    const QString unchecked = QStringLiteral("PRAGMA ignore_check_constraints = ON; ") + sql;
    const int rc = sqlite3_exec(db, unchecked.toUtf8().constData(), nullptr, nullptr, &error);
    // Counts rows of the last INSERT, UPDATE or DELETE, so SQL that only creates a table gives 0.
    const int changed = rc == SQLITE_OK ? sqlite3_changes(db) : -1;
    if (rc != SQLITE_OK) ADD_FAILURE() << (error ? error : sqlite3_errstr(rc)) << " in " << sql.toStdString();
    // The message belongs to SQLite's allocator and is freed only after the failure has quoted it;
    // freeing null does nothing.
    sqlite3_free(error);
    sqlite3_close(db);
    return changed;
}

}  // namespace tablerows
