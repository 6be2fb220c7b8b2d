// File > Import > Korvan Horarium (.KHR): an older time-clock file read into a new, unsaved
// time-clock-only project.
#pragma once

#include "platform/jet/jet.h"
#include "project/Compatibility.h"

#include <QString>
#include <QStringList>

// What a chosen file is, for the import.
enum class KhrCheck {
    Khr,          // a time-clock file: no FileType in SysData, and a SuperSequence table
    ProjectFile,  // "SELECT FileType FROM SysData" answers: refused
    NotKhr,       // a database, but neither kind
};
KhrCheck CheckKhrFile(jet::Database source);
// The tables of a time-clock file that the import and its check read; a file's others are never read.
const QStringList& KhrTables();
// Its tables whose rows become the project's one for one (its events, the scripts that time them and
// its calendar days), with the project's table whose count holds for them: counted before any is read.
const std::vector<CountedTable>& KhrCountedTables();

// Copies the time-clock file's tables into target (a fresh copy of the template) in one transaction.
// A failure rolls back and says where; the target is then unchanged. No message, no globals.
struct ImportResult {
    bool ok = true;
    DbJobFailure failure;
};
ImportResult ImportHorariumInto(jet::Database source, jet::Database target);

// The same on gProjectDB, with the globals and the status text of the command (FileType "ORB",
// gProjectType 2, gSaved False on success).
bool ImportHorariumFile(jet::Database& sourceDb);

// Location and control units of the older file (part of the import; they throw on failure).
void ImportHorariumLocation(jet::Database source, jet::Database target);
void ImportHorariumUnits(jet::Database source, jet::Database target);

// The message shown when an import failed.
QString ImportFailureText(const DbJobFailure& failure);
