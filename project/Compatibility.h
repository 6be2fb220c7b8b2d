// Bringing project files of older revisions to the current schema, and converting a project between
// the two kinds (programmable system, time clock only).
#pragma once

#include "platform/jet/jet.h"
#include "project/ProjectCheck.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <string_view>
#include <vector>

// Where a multi-step database job stopped: the table and field it was working on and the engine's
// description. Used by the upgrade and the import for their messages.
struct DbJobFailure {
    QString table;
    QString field;
    int number = 0;
    QString description;
    bool roomRanOut = false;  // the disk had no room for the job (jet::RoomRanOut)
    QString Where() const;  // "table Buttons, field ID3"
};

// The table and field a job is working on, kept for the failure message.
class DbJobContext {
public:
    static void Set(const QString& table, const QString& field = QString());
    static DbJobFailure Failure(const vb::Error& error);
};

struct UpgradeResult {
    bool ok = true;        // false: rolled back, failure says where
    bool changed = false;  // a step ran (the project then counts as changed)
    DbJobFailure failure;
};

// Brings db to the current schema in one transaction: the first-revision rebuild when its FileType
// is "TAV" and firstRevision is set, then the steps its RevNumber calls for. A failure rolls back
// every step. No message and no globals.
UpgradeResult UpgradeProjectDatabase(jet::Database db, bool firstRevision);

// The message shown when an upgrade failed.
QString UpgradeFailureText(const DbJobFailure& failure);

// What reading a project file as data made of it (ReadProjectRows).
struct ProjectRead {
    enum class Outcome { Read, NotAProject, Damaged, UpgradeFailed };
    Outcome outcome = Outcome::Read;
    QString fileType;       // the kind the file gave itself, before any upgrade
    UpgradeResult upgrade;  // UpgradeFailed: where it stopped
    QString damage;         // Damaged: what the file holds that cannot be read so, in words
    QStringList leftOut;    // Read: the file's tables the program does not know, left unread
    // Read: the values of the file its fields in the project cannot hold at all, read as empty there
    // (for the check to judge as they came).
    std::vector<fields::ValueAsItCame> asItCame;
};
// Reads the project file at `source` (a copy of it in the working folder) into `target`, a fresh
// copy of the template, as data: nothing of the file's own schema runs or stays (its checks,
// defaults, collations, indexes, triggers, views, links). Its tables of rows are first made afresh by
// the database layer in a new database at `scratch` from their declared field types and filled with
// their rows, which brings an older revision up to date there; then each table of the program takes
// their rows field by field, and the stored queries theirs (a table the file lacks keeps the
// template's rows). A table the program does not know (of no revision) is never read: it is left
// out of the project, named in `leftOut`, whatever it holds. The rows of each table are counted
// before any is read: far more than the system holds refuse the file by its count, in the check's
// words, whatever the machine. A value a field cannot hold at all goes in as empty, kept in
// `asItCame`; any other value a field refuses refuses the file. Under the running WorkBound; a
// jet::Error with errTooLongToRead when it ran out, or one jet::RoomRanOut tells when the disk had no
// room for what it makes.
// The file at `scratch` stays for the caller to remove.
ProjectRead ReadProjectRows(jet::Database target, const QString& source, const QString& scratch);
// Sets the zone count of each unit with a model (Units.Zones, which nothing sends and the unit grid
// shows) to its model's zones where it holds another. The count goes with the model and nothing
// else: a unit list that did not write it left most projects holding 0, or a former model's count,
// so the reading brings it in step without a word. Writes in the running transaction, if any.
void MendZoneCounts(jet::Database db);
// A table of a file whose rows are counted before any is read, the program's table whose count
// holds for them ("Events"), and what its rows are in words where they are not that table's own.
struct CountedTable {
    QString table;
    std::string_view as;
    std::string_view what{};
};
// Reads the database file at `file` (from anyone: an older time-clock file) as data into db, a new
// database of the database layer's making: each of its tables of rows named in `tables` made afresh
// from the declared types of their fields and filled with its rows (its other tables are never
// read), its stored queries as texts; nothing of its own schema runs or stays. The tables of
// `counted` are counted first: far more rows than the program's count holds refuse the file before
// any row is read, in the check's words. "" when read, else what stopped it in words (nothing is
// kept then); a jet::Error with errNotADatabase for a file that is no database, errTooLongToRead
// when the running WorkBound ran out.
QString ReadFileAsData(const QString& file, jet::Database db, const QStringList& tables, const std::vector<CountedTable>& counted = {});

// What makes a project file unusable as it stands, in words ("" when nothing does): a stored query
// the program cannot read (one that is no SQL, names what the file lacks, nests deeper than the
// program follows, or would write), which the editors would otherwise meet only when they open; or
// a link of the program's catalog the file refuses, which would leave its queries unchecked. Links
// the catalog into db.
QString DamageOf(jet::Database db);
// The message that refuses a damaged file: its name and what is wrong.
QString DamagedFileText(const QString& path, const QString& damage);
// The message that refuses a file whose reading ran past its work bound (jet::WorkBound).
QString TooLongToReadText(const QString& path);

// The most a project file (or an older time-clock file) holds: some twenty times the largest project
// the program makes (8 control units of 8 zones with every scene and preset, every accessory, panel,
// schedule and calendar day full), whose file is some 200 KB. A working copy in use grows a little
// past its saved file.
constexpr qint64 kMostProjectFileBytes = 4 << 20;
// Why the file at `file` is not read when it is far larger than any project, in words ("it is 1.0 GB,
// far larger than any project can be (4.0 MB at most)"); "" when it is not, or cannot be looked at
// (the reading then says why).
QString FarTooLargeReason(const QString& file);
// The message that refuses the file at `path` at Open when the file `file` (the file itself, or its
// copy) is far larger than any project; "" when it is not.
QString TooLargeFileText(const QString& path, const QString& file);

// Rebuilds a first-revision file up to revision 2 (in its own transaction); false after a message.
bool UpgradeRev1Project(jet::Database& db);
// Runs the steps the open project's RevNumber calls for (in one transaction). When it changed the
// schema it sets gUpgraded True and gSaved False. False after a failure (rolled back, message shown).
bool UpgradeProjectRevision();

// The program's version as the number stamped into RevNumber (4.0 for version 4.00).
double AppVersionNumber();

// Builders and steps; they throw vb::Error on failure and note their table and field.
void CreateKPXUnitsQuery(jet::Database db);
void CreateAccessoriesTable(jet::Database db);
void CreateButtonsTable(jet::Database db);
void CreatePanelsTable(jet::Database db);
void CreateDimmersTable(jet::Database db);
void ConvertButtonTalkToFields(jet::Database db);
void ResizeCircuitTextFields(jet::Database db);
void ConvertCitiesToIDs(jet::Database db);
void AddScene17Presets(jet::Database db);
void EnsureAccessoryRows(jet::Database db);
void AddAfterHoursFields(jet::Database db);
// Creates one field and appends it; a default of "" means no default value.
void AddField(jet::TableDef& tableDef, const QString& name, int type, int size, const QVariant& defaultValue,
              std::optional<bool> allowZeroLength = std::nullopt);

// The stored query's text.
QString KPXUnitsQueryText();

// 0: to a programmable system, 1: to time clock only; any other value does nothing.
void ConvertProjectType(int toType);
// The File > Convert Project Type items.
void fcConvert_Click(int index);
