// Every row of a project table, for journeys that compare what a file holds with what was typed.
#pragma once

#include "platform/jet/jet.h"

#include <QString>
#include <QStringList>
#include <map>

namespace tablerows {

using Row = std::map<QString, QString>;   // field (as the table names it) -> value as text ("<null>")
using Rows = std::map<QString, Row>;      // key fields' values joined by "/" -> row

// Reads every row of `table`; a key that repeats fails the running test.
Rows Read(jet::Database db, const QString& table, const QStringList& keyFields);
// Reads the same from a file, opened read-only and closed again.
Rows ReadFile(const QString& path, const QString& table, const QStringList& keyFields);
// One line per row or field that differs, "" when the two are equal.
QString Differences(const Rows& expected, const Rows& actual);

// Every table of the database that is its own (linked tables aside), each row keyed by its whole
// content (a row that repeats gets "#2", "#3"): what anything left or changed anywhere in it.
using Tables = std::map<QString, Rows>;  // table -> rows
Tables ReadAll(jet::Database db);
// One line per table, row or field that differs, "" when the two are equal.
QString Differences(const Tables& expected, const Tables& actual);

// Runs SQL on a file as any other program could, past every rule of the program's own and the checks
// the file carries; the rows the last statement changed, or -1 with the engine's message (the running
// test fails).
int Craft(const QString& path, const QString& sql);

}  // namespace tablerows
