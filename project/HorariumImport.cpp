/*
 * Turns a Korvan Horarium database into rows of a project database, table by table, inside one
 * transaction. ImportHorariumFile wraps ImportHorariumInto with the pointer, status text and
 * message box, and touches the globals only after success. The steps share DbJobContext: they set
 * the table and field about to be used, and the catch in ImportHorariumInto turns the last setting
 * into the place named in the failure. Calendars, events, zones and presets are appended, while
 * the other tables are edited in rows the target must already hold. The import does not itself
 * call CheckKhrFile or KhrCountedTables, so a caller has to ask them first.
 */
#include "project/HorariumImport.h"

#include "platform/events.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "project/Catalogs.h"
#include "project/FieldRanges.h"
#include "project/ProjectGlobals.h"
#include "project/ProjectPaths.h"

#include <initializer_list>

using jet::Database;
using jet::Recordset;

namespace {

// Reads the first of the names the recordset knows (joined tables name shared fields "Table.Field").
QVariant ReadAny(const Recordset& rs, std::initializer_list<const char*> names) {
    const QStringList known = rs.FieldNames();
    // The order of the names is the order of preference: a later name is tried only when no field
    // of the recordset matches the earlier one, ignoring case.
    for (const char* name : names) {
        const QString n = QLatin1String(name);
        for (const QString& k : known)
            if (k.compare(n, Qt::CaseInsensitive) == 0) return rs.Value(k);
    }
    return rs.Value(QLatin1String(*names.begin()));  // throws "item not found" naming the field
}

// Copies the named fields of the source's current row into the target's current row.
void CopyFields(const QString& table, const Recordset& from, Recordset& to, std::initializer_list<const char*> fields) {
    for (const char* f : fields) {
        const QString name = QLatin1String(f);
        // Set before both the read and the write, so that an error in either is reported with this
        // field. The table named is the target's, even when it is the source that lacks the field.
        DbJobContext::Set(table, name);
        to.SetValue(name, from.Value(name));
    }
}

// The target table's first row, for editing; a template without it is a failure.
Recordset FirstRowForEdit(Database target, const QString& table) {
    // The recordset is returned already in edit mode: the caller sets its fields and must call
    // Update, or the changes are not stored.
    DbJobContext::Set(table);
    Recordset rs = target.OpenRecordset(table, jet::dbOpenDynaset);
    if (rs.AtEOF()) throw jet::Error(jet::errNoCurrentRecord, QStringLiteral("the project has no %1 row").arg(table));
    rs.MoveFirst();
    rs.Edit();
    return rs;
}

// Appends one target row for each source row and removes nothing, so it counts on a target that
// does not hold these days yet.
void ImportCalendars(Database source, Database target) {
    DbJobContext::Set(QStringLiteral("Calendars"));
    Recordset from = source.OpenRecordset(QStringLiteral("Calendars"), jet::dbOpenSnapshot);
    Recordset to;
    while (!from.AtEOF()) {
        // The target table is opened at the first source row, so an empty source never opens it
        // and the close below has to test for that.
        if (to.IsNothing()) to = target.OpenRecordset(QStringLiteral("Calendars"), jet::dbOpenDynaset);
        to.AddNew();
        CopyFields(QStringLiteral("Calendars"), from, to, {"horarium", "Month", "Day", "Schedule"});
        to.Update();
        from.MoveNext();
    }
    from.Close();
    if (!to.IsNothing()) to.Close();
}

void ImportEvents(Database source, Database target) {
    DbJobContext::Set(QStringLiteral("Events"));
    // The left join keeps an event whose script is not found, with the script's fields Null. An
    // event comes back once for each script with its index, so two scripts of one index would give
    // two rows for the event.
    Recordset from = source.OpenRecordset(
        QStringLiteral("SELECT * FROM Events LEFT JOIN Scripts on Events.Script = Scripts.[index]"), jet::dbOpenSnapshot);
    Recordset to;
    while (!from.AtEOF()) {
        if (to.IsNothing()) to = target.OpenRecordset(QStringLiteral("Events"), jet::dbOpenDynaset);
        to.AddNew();
        DbJobContext::Set(QStringLiteral("Events"), QStringLiteral("Index"));
        // Index may be a field of both joined tables, so the qualified name is asked for first to
        // get the event's own number and not the script's.
        to.SetValue(QStringLiteral("Index"), ReadAny(from, {"Events.Index", "Index"}));
        CopyFields(QStringLiteral("Events"), from, to, {"Time", "Schedule", "Type", "CommandID", "DeviceID"});
        to.Update();
        from.MoveNext();
    }
    from.Close();
    if (!to.IsNothing()) to.Close();
}

// Later source rows are ignored. An empty source table is no failure and leaves the target's row
// as it was, but a source row with no target row to receive it throws and so ends the import.
void ImportFirstRow(Database source, Database target, const QString& sourceTable, const QString& targetTable,
                    std::initializer_list<const char*> fields) {
    DbJobContext::Set(sourceTable);
    Recordset from = source.OpenRecordset(sourceTable, jet::dbOpenSnapshot);
    if (!from.AtEOF()) {
        Recordset to = FirstRowForEdit(target, targetTable);
        CopyFields(targetTable, from, to, fields);
        to.Update();
        to.Close();
    }
    from.Close();
}

void ImportSuperSequence(Database source, Database target) {
    DbJobContext::Set(QStringLiteral("SuperSequence"));
    // Steps without a scene are filtered out here, so the project's own Scene, Units and Dwell
    // stay in place for them.
    Recordset from = source.OpenRecordset(
        QStringLiteral("SELECT * FROM SuperSequence WHERE IsNull(Scene) = 0 ORDER By Event"), jet::dbOpenSnapshot);
    if (from.AtEOF()) return;
    Recordset to = target.OpenRecordset(QStringLiteral("SELECT * FROM SuperSequence ORDER BY Event"), jet::dbOpenDynaset);
    while (!from.AtEOF()) {
        DbJobContext::Set(QStringLiteral("SuperSequence"), QStringLiteral("Event"));
        // An empty Event is searched for as -1, which keeps the criterion below a valid
        // expression.
        const int event = vb::NzInt(from.Value(QStringLiteral("Event")), -1);
        to.FindFirst(QStringLiteral("Event = %1").arg(event));
        if (!to.NoMatch()) {  // a step the project has no row for is left out
            to.Edit();
            CopyFields(QStringLiteral("SuperSequence"), from, to, {"Scene", "Units", "Dwell"});
            to.Update();
        }
        from.MoveNext();
    }
    to.Close();
    from.Close();
}

}  // namespace

const QStringList& KhrTables() {
    static const QStringList tables{QStringLiteral("SysData"),    QStringLiteral("SuperSequence"), QStringLiteral("Calendars"),
                                    QStringLiteral("Cities"),     QStringLiteral("Events"),        QStringLiteral("Scripts"),
                                    QStringLiteral("SQ_Control"), QStringLiteral("TC_Control"),    QStringLiteral("Units"),
                                    QStringLiteral("WeekMap")};
    return tables;
}

const std::vector<CountedTable>& KhrCountedTables() {
    // Every table the import reads, each by the count of the project's table its rows go into: a
    // script is an event's time, the rest are the project's own kinds. A table of no count would be
    // read whole whatever it holds, so there is none.
    static const std::vector<CountedTable> tables = [] {
        std::vector<CountedTable> counted;
        for (const QString& table : KhrTables()) {
            // Scripts is no table of the project, so a lookup under its own name would not give
            // the count wanted; it is paired by hand with the count of Events.
            if (table == QLatin1String("Scripts")) {
                counted.push_back({table, "Events", "event times"});
                continue;
            }
            // The view passed to CountOf does not own its characters, so the Latin-1 bytes are
            // kept in a local that outlives the call.
            const QByteArray name = table.toLatin1();
            const fields::Count* count = fields::CountOf(std::string_view(name.constData(), size_t(name.size())));
            Q_ASSERT(count);
            if (count) counted.push_back({table, count->table});
        }
        return counted;
    }();
    return tables;
}

// Each probe only opens a recordset, and a vb::Error is taken as a no. The FileType probe must
// come first: a project has a SuperSequence table too, so with the order reversed it would be
// reported as Khr. No row is needed, since an empty SysData with a FileType field still answers.
KhrCheck CheckKhrFile(Database source) {
    // The file comes from anyone: its reading is bounded, as a project's at File > Open.
    jet::WorkBound bound;
    try {
        Recordset rs = source.OpenRecordset(QStringLiteral("SELECT FileType FROM SysData"), jet::dbOpenSnapshot);
        rs.Close();
        return KhrCheck::ProjectFile;
    } catch (const vb::Error&) {
    }
    try {
        Recordset rs = source.OpenRecordset(QStringLiteral("SuperSequence"), jet::dbOpenSnapshot);
        rs.Close();
        return KhrCheck::Khr;
    } catch (const vb::Error&) {
    }
    return KhrCheck::NotKhr;
}

void ImportHorariumLocation(Database source, Database target) {
    DbJobContext::Set(QStringLiteral("Cities"));
    Recordset from = source.OpenRecordset(QStringLiteral("Cities"), jet::dbOpenSnapshot);
    if (from.AtEOF()) return;

    DbJobContext::Set(QStringLiteral("Cities"), QStringLiteral("Name"));
    const QString name = vb::NzStr(from.Value(QStringLiteral("Name")));
    // The four IDs are looked up in the catalog by the city's name and are not copied from the
    // source, whereas the coordinates and daylight-saving fields below are.
    const std::array<int, 4> ids = CatalogCityIds(name);

    Recordset to = FirstRowForEdit(target, QStringLiteral("Cities"));
    // Position i here receives ids[i], so this order must stay the same as the order in which
    // CatalogCityIds returns its values.
    const char* idFields[4] = {"ID", "StateID", "CountryID", "TimezoneID"};
    for (int i = 0; i < 4; ++i) {
        DbJobContext::Set(QStringLiteral("Cities"), QLatin1String(idFields[i]));
        to.SetValue(QLatin1String(idFields[i]), ids[i]);
    }
    CopyFields(QStringLiteral("Cities"), from, to,
               {"Latitude", "Longitude", "DLS_StartMonth", "DLS_EndMonth", "DLS_StartMonthDay", "DLS_EndMonthDay",
                "DLS_StartWeekDay", "DLS_EndWeekDay", "DLS_StartTime", "DLS_EndTime", "DLS_DeltaTime", "Reference"});
    to.Update();
    to.Close();
    from.Close();
}

// Scenes 1, 2 and 3 get 99, 75 and 50, and 4 to 16 get 25. For scene 17 the load type decides:
// type 1, the only one the import passes, gives 0, while 16 or 17 would give -1.
static int DefaultIntensity(int scene, int loadType) {
    if (scene == 1) return 99;
    if (scene == 2) return 75;
    if (scene == 3) return 50;
    if (scene >= 4 && scene <= 16) return 25;
    return (loadType == 16 || loadType == 17) ? -1 : 0;  // scene 17, the off scene
}

// Gives each active source unit that has a row in the target the fixed model 6104, four new zones,
// and a preset for each pair of zone and scene. The unit's scenes must already be in the target,
// as they are only read. Existing zones are not looked for, so running this twice on one target
// would add them again.
void ImportHorariumUnits(Database source, Database target) {
    constexpr int kImportedModel = 6104;
    DbJobContext::Set(QStringLiteral("Units"), QStringLiteral("ActiveFlag"));
    Recordset from = source.OpenRecordset(
        QStringLiteral("SELECT * FROM Units WHERE ActiveFlag = -1 ORDER BY Address"), jet::dbOpenSnapshot);
    if (from.AtEOF()) return;

    DbJobContext::Set(QStringLiteral("Units"));
    Recordset units = target.OpenRecordset(QStringLiteral("SELECT * FROM Units ORDER BY Address"), jet::dbOpenDynaset);
    Recordset presets = target.OpenRecordset(QStringLiteral("Presets"), jet::dbOpenDynaset);
    while (!from.AtEOF()) {
        DbJobContext::Set(QStringLiteral("Units"), QStringLiteral("Address"));
        const int address = vb::NzInt(from.Value(QStringLiteral("Address")), -1);
        units.FindFirst(QStringLiteral("ID = %1").arg(address));
        if (units.NoMatch()) {  // an address the project has no unit row for
            // The skip has to advance the source itself, because continue bypasses the MoveNext at
            // the end of the loop.
            from.MoveNext();
            continue;
        }
        units.Edit();
        DbJobContext::Set(QStringLiteral("Units"), QStringLiteral("Name"));
        units.SetValue(QStringLiteral("Name"), from.Value(QStringLiteral("Name")));
        DbJobContext::Set(QStringLiteral("Units"), QStringLiteral("Zones"));
        units.SetValue(QStringLiteral("Zones"), 4);
        DbJobContext::Set(QStringLiteral("Units"), QStringLiteral("Type"));
        units.SetValue(QStringLiteral("Type"), kImportedModel);
        units.Update();
        const int unitId = address;

        DbJobContext::Set(QStringLiteral("Zones"), QStringLiteral("ID"));
        // Read again for each unit, since the unit before has raised the maximum. With no zones
        // yet the Null reads as 0, so the first unit's zones get keys 1 to 4 and the next unit's 5
        // to 8.
        const int base = vb::NzInt(target.Lookup(QStringLiteral("SELECT Max(ID) FROM Zones")));
        Recordset zones = target.OpenRecordset(
            QStringLiteral("SELECT * FROM Zones WHERE UnitID = %1 Order BY Zone").arg(unitId), jet::dbOpenDynaset);
        Recordset scenes = target.OpenRecordset(
            QStringLiteral("SELECT * FROM Scenes WHERE UnitID = %1 Order BY Scene").arg(unitId), jet::dbOpenSnapshot);
        // The last two digits of the model are its number of zones: 6104 % 100 = 4. The Zones
        // value of 4 stored in the unit above must change together with the model.
        for (int z = 1; z <= kImportedModel % 100; ++z) {
            constexpr int kLoadType = 1;
            DbJobContext::Set(QStringLiteral("Zones"));
            zones.AddNew();
            zones.SetValue(QStringLiteral("ID"), base + z);
            zones.SetValue(QStringLiteral("UnitID"), unitId);
            zones.SetValue(QStringLiteral("Zone"), z);
            zones.SetValue(QStringLiteral("Name"), QStringLiteral("ZONE %1").arg(z));
            zones.SetValue(QStringLiteral("Loadtype"), kLoadType);
            zones.Update();

            DbJobContext::Set(QStringLiteral("Presets"));
            // The scenes are walked once per zone, so they are rewound here. At both ends at once
            // means the recordset is empty, where MoveFirst would fail; after a full pass only
            // AtEOF is true and the rewind goes ahead.
            if (!(scenes.AtEOF() && scenes.BOF())) scenes.MoveFirst();
            while (!scenes.AtEOF()) {
                const int scene = vb::NzInt(scenes.Value(QStringLiteral("Scene")));
                // Scenes outside 1 to 17 get no preset. A unit with all 17 ends up with 4 x 17 =
                // 68.
                if (scene >= 1 && scene <= 17) {
                    presets.AddNew();
                    // A preset refers to the scene by its key, ID, and not by its number within
                    // the unit; ZoneID is likewise the key just given to the zone.
                    presets.SetValue(QStringLiteral("SceneID"), scenes.Value(QStringLiteral("ID")));
                    presets.SetValue(QStringLiteral("ZoneID"), base + z);
                    presets.SetValue(QStringLiteral("Intensity"), DefaultIntensity(scene, kLoadType));
                    presets.Update();
                }
                scenes.MoveNext();
            }
        }
        zones.Close();
        scenes.Close();
        from.MoveNext();
    }
    presets.Close();
    units.Close();
    from.Close();
    events::DoEvents();
}

ImportResult ImportHorariumInto(Database source, Database target) {
    ImportResult result;
    // The file comes from anyone and can be made to answer without end (events joined to scripts
    // many times over): the whole import is bounded, as a project's reading at File > Open, and a
    // file that overdraws it fails in words, nothing imported.
    jet::WorkBound bound;
    try {
        // Declared inside the try so that an exception destroys it, uncommitted, before the
        // handler runs. Commit must stay the last statement, after everything that can throw.
        WorkspaceTransaction transaction;
        ImportCalendars(source, target);
        ImportHorariumLocation(source, target);
        ImportEvents(source, target);
        ImportFirstRow(source, target, QStringLiteral("SQ_Control"), QStringLiteral("SQ_Control"),
                       {"address", "START", "PAUSE", "Resume", "Type"});
        ImportSuperSequence(source, target);
        ImportFirstRow(source, target, QStringLiteral("SysData"), QStringLiteral("SysData"),
                       {"LastCompilation", "LastDownload", "ProjName", "LastModified", "PreNumber", "Description",
                        "DesignBy", "CompanyBy", "AddressBy", "DesignFor", "CompanyFor", "AddressFor"});
        ImportFirstRow(source, target, QStringLiteral("TC_Control"), QStringLiteral("TC_Control"),
                       {"address", "On", "off", "Type"});
        ImportHorariumUnits(source, target);
        // The two names differ in case: the source's table is WeekMap, the project's Weekmap.
        ImportFirstRow(source, target, QStringLiteral("WeekMap"), QStringLiteral("Weekmap"),
                       {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"});
        DbJobContext::Set(QStringLiteral("SysData"), QStringLiteral("FileType"));
        // FileType is not among the SysData fields copied above, because a time-clock file has
        // none; the project's kind is written here instead.
        target.Execute(QStringLiteral("UPDATE SysData SET FileType = \"ORB\""));
        transaction.Commit();
    } catch (const vb::Error& e) {
        result.ok = false;
        // The place comes from the last DbJobContext::Set, so a new step that forgets to set it
        // would be reported under the step before.
        result.failure = DbJobContext::Failure(e);
    }
    return result;
}

QString ImportFailureText(const DbJobFailure& failure) {
    // Both values go into one arg call, which fills the places in a single pass: a percent sign
    // and digit inside the first text are not taken for a place of the second.
    return QStringLiteral("The Horarium file could not be imported (%1: %2). Nothing was imported.")
        .arg(failure.Where(), failure.description);
}

bool ImportHorariumFile(Database& sourceDb) {
    const int previousPointer = ui::GetMousePointer();
    ui::SetMousePointer(ui::vbHourglass);
    SetStatusText(RS(510, QStringLiteral("Importing Korvan Horarium file")));
    const ImportResult result = ImportHorariumInto(sourceDb, gProjectDB);
    // An hourglass that was already showing is kept, as an outer operation may still be using it;
    // any other earlier pointer becomes the default one. This comes before the message box, so the
    // user does not answer it under an hourglass.
    ui::SetMousePointer(previousPointer == ui::vbHourglass ? ui::vbHourglass : ui::vbDefault);
    SetStatusText(QString());
    if (!result.ok) {
        ui::MsgBox(ImportFailureText(result.failure), ui::vbOKOnly + ui::vbExclamation);
        return false;
    }
    // Reached only after the commit, so a failed import leaves the project type and the saved flag
    // as they were.
    gProjectType = 2;
    gSaved = vb::False;
    return true;
}
