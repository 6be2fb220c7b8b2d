/*
 * Writes a small Jet database from scratch, table by table, each filled with a handful of fixed
 * rows. The rows refer to each other by number, so an event leads to its script, and a change to
 * one table may need a matching change in another. The options alter single spots: a bound city
 * name, one extra event, the scenes of two steps and one column name.
 */
#include "KhrFile.h"

#include "Fixtures.h"
#include "platform/jet/jet.h"

#include <QFile>

namespace {

void Exec(jet::Database& db, const QString& sql, const jet::Params& params = {}) { db.Execute(sql, params); }

}  // namespace

// The INSERT statements name no columns, so their values must keep the order and number of the
// columns in the CREATE TABLE above them.
void BuildKhrFile(const QString& path, const KhrOptions& o) {
    // Clears a file left at this path, so that the tables are created in a new one; a missing file
    // is no error here.
    QFile::remove(path);
    jet::Database db = jet::Workspace::Default().CreateDatabase(path);
    FixtureBatch batch;
    Exec(db, QStringLiteral("CREATE TABLE SysData (ProjName TEXT(64), Description TEXT(255), LastModified TEXT(32), "
                            "LastCompilation TEXT(32), LastDownload TEXT(32), PreNumber TEXT(32), DesignBy TEXT(64), "
                            "CompanyBy TEXT(64), AddressBy TEXT(64), DesignFor TEXT(64), CompanyFor TEXT(64), AddressFor TEXT(64))"));
    Exec(db, QStringLiteral("INSERT INTO SysData VALUES ('Old Site', 'From the old clock', '5/6/1999', 'lc', 'ld', 'pn', "
                            "'Ann', 'Lights Inc', '1 Main St', 'Bob', 'Owner Co', '2 Side St')"));
    // The brackets let words that Jet SQL also uses itself, such as Month and Day, serve as column
    // names.
    Exec(db, QStringLiteral("CREATE TABLE Calendars (horarium SHORT, [Month] SHORT, [Day] SHORT, Schedule SHORT)"));
    Exec(db, QStringLiteral("INSERT INTO Calendars VALUES (1, 12, 25, 3)"));
    Exec(db, QStringLiteral("INSERT INTO Calendars VALUES (1, 1, 1, 4)"));
    Exec(db, QStringLiteral("CREATE TABLE Cities (Name TEXT(64), Latitude SHORT, Longitude SHORT, DLS_StartMonth SHORT, "
                            "DLS_EndMonth SHORT, DLS_StartMonthDay SHORT, DLS_EndMonthDay SHORT, DLS_StartWeekDay SHORT, "
                            "DLS_EndWeekDay SHORT, DLS_StartTime SHORT, DLS_EndTime SHORT, DLS_DeltaTime SHORT, Reference SHORT)"));
    // Bound as a parameter, the name may hold a comma or a quote without escaping.
    Exec(db, QStringLiteral("INSERT INTO Cities VALUES (?, 421, -726, 3, 11, 2, 1, 1, 1, 120, 120, 60, 75)"), {o.cityName});
    Exec(db, QStringLiteral("CREATE TABLE Events ([Index] SHORT, Script SHORT, Schedule SHORT)"));
    Exec(db, QStringLiteral("INSERT INTO Events VALUES (1, 10, 1)"));
    Exec(db, QStringLiteral("INSERT INTO Events VALUES (2, 11, 2)"));
    // Scripts gets only the indexes 10 and 11, so 99 matches no row there.
    if (o.eventWithoutScript) Exec(db, QStringLiteral("INSERT INTO Events VALUES (3, 99, 1)"));
    Exec(db, QStringLiteral("CREATE TABLE Scripts ([index] SHORT, [Time] SHORT, [Type] SHORT, CommandID SHORT, DeviceID SHORT)"));
    Exec(db, QStringLiteral("INSERT INTO Scripts VALUES (10, 480, 0, 5, 5)"));
    Exec(db, QStringLiteral("INSERT INTO Scripts VALUES (11, 30, 2, 0, 1)"));
    Exec(db, QStringLiteral("CREATE TABLE SQ_Control (address SHORT, [START] SHORT, [PAUSE] SHORT, [Resume] SHORT, [Type] SHORT)"));
    Exec(db, QStringLiteral("INSERT INTO SQ_Control VALUES (3, 1, 2, 3, 1)"));
    Exec(db, QStringLiteral("CREATE TABLE TC_Control (address SHORT, [On] SHORT, [off] SHORT, [Type] SHORT)"));
    Exec(db, QStringLiteral("INSERT INTO TC_Control VALUES (4, 1, 2, 2)"));
    Exec(db, QStringLiteral("CREATE TABLE SuperSequence (Event SHORT, Scene SHORT, Units SHORT, Dwell SHORT)"));
    // With nullScenes both bound scenes are NULL; the third step has none in either case.
    Exec(db, QStringLiteral("INSERT INTO SuperSequence VALUES (1, ?, 5, 10)"), {o.nullScenes ? QVariant() : QVariant(5)});
    Exec(db, QStringLiteral("INSERT INTO SuperSequence VALUES (2, ?, 1, 20)"), {o.nullScenes ? QVariant() : QVariant(6)});
    Exec(db, QStringLiteral("INSERT INTO SuperSequence VALUES (3, NULL, 0, 0)"));
    // Only the first column's name differs, so the inserts by position below fit both forms.
    Exec(db, o.withUnitsActiveFlag ? QStringLiteral("CREATE TABLE Units (ActiveFlag YESNO, Address SHORT, Name TEXT(32))")
                                   : QStringLiteral("CREATE TABLE Units (Active YESNO, Address SHORT, Name TEXT(32))"));
    // Jet stores a YESNO true as -1: units 3 and 1 are active, 5 is not.
    Exec(db, QStringLiteral("INSERT INTO Units VALUES (-1, 3, 'Lobby')"));
    Exec(db, QStringLiteral("INSERT INTO Units VALUES (0, 5, 'Old')"));
    Exec(db, QStringLiteral("INSERT INTO Units VALUES (-1, 1, 'Hall')"));
    Exec(db, QStringLiteral("CREATE TABLE WeekMap (SUNDAY SHORT, MONDAY SHORT, TUESDAY SHORT, WEDNESDAY SHORT, THURSDAY SHORT, "
                            "FRIDAY SHORT, SATURDAY SHORT)"));
    Exec(db, QStringLiteral("INSERT INTO WeekMap VALUES (2, 1, 1, 3, 1, 1, 2)"));
    batch.Commit();
    db.Close();
}

