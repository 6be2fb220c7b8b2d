// Every SQL text the program sends, run against a project (or the cities catalog) and checked.
#include "fixture.h"

using namespace jettest;

namespace {

// One query with what it must return. The order of the members matters, since the tables below
// fill them by position. A case that gives no setup gets nullptr from the default.
struct SelectCase {
    const char* sql;
    // Full number of rows, compared after moving to the last one.
    int rows;
    const char* field;  // a field of the first row to check, or nullptr
    // Compared as a QVariant, so an int here can match a SHORT column by its numeric value. Leave
    // it as {} when field is nullptr; it is not looked at then.
    QVariant value;
    const char* setup = nullptr;  // DDL run first (older files)
};

// One changing statement, the number of rows it must touch, and a query that shows its effect. The
// check runs inside the same transaction, before the rollback, so it sees the changed rows.
struct ActionCase {
    const char* sql;
    // Counts the rows matched, also those that already held the new value: setting FileType to
    // 'KPX' expects 1 although it is 'KPX' from the start.
    long affected;
    const char* check;  // a query whose first value is then expected
    QVariant value;
};

// The expectations follow from FillProject and FillCatalog. With accessory addresses 1 to 24,
// "<16" gives 15 rows, ">16" gives 8 and "<>16" gives 23. The checked value belongs to the first
// row; where a query has no ORDER BY, the case relies on the rows coming back in the order they
// were inserted, so moving an INSERT can break it. Keep the spelling of the texts: their odd
// spacing, mixed case and unbracketed names such as Index, Time and Function are part of what is
// tested.
const std::vector<SelectCase>& ProjectSelects() {
    // AND works on bits here, and a true comparison counts as -1, with all bits set. The events
    // hold the DeviceIDs 5, 1, 4 and 6, so "DeviceID AND 4" keeps 5, 4 and 6. Adding "AND Schedule
    // = 1" drops the 6, which belongs to schedule 2, and leaves two rows. Text matches without
    // regard to case, so Instr finds 'OM' in "Home". A field needs its table name when two tables
    // in the result share it, as with "SQ_Control.Address" or "Zones.UnitID"; otherwise the plain
    // name will do.
    static const std::vector<SelectCase> cases = {
        {"SELECT * FROM Accessories WHERE Address <16 ORDER BY Address", 15, "Address", 1},
        {"SELECT * FROM Accessories WHERE Address >16 ORDER BY Address", 8, "Address", 17},
        {"SELECT * FROM Accessories  WHERE Address = 17", 1, "Type", 101},
        {"SELECT * FROM Accessories WHERE Type <> 0 ORDER BY ID", 2, "ID", 2},
        {"SELECT * FROM Accessories WHERE  Type <> 0 ORDER BY ID", 2, "Function", 3},
        {"Select Accessories.* From Accessories where Address<>16", 23, "Name", "ADDRESS 1"},
        {"SELECT * FROM CSLoadType ORDER BY DisplayOrder", 2, "Abbrev", "FL"},
        {"SELECT * FROM Calendars ORDER BY Month,Day", 2, "Month", 1},
        {"SELECT * FROM Calendars ORDER By month, day", 2, "Day", 1},
        {"SELECT * FROM Calendars INNER JOIN Schedules ON Calendars.Schedule = Schedules.Index ORDER BY Month,Day", 2,
         "Name", "Special 2"},
        {"SELECT * FROM Cities", 1, "City", "Home"},
        {"SELECT * FROM Cities WHERE Instr(City, 'OM') >0", 1, "ID", 0},
        {"SELECT * FROM Cities WHERE Instr(City, 'x') >0", 0, nullptr, {}},
        {"SELECT City FROM Cities WHERE ID = 0", 1, "City", "Home"},
        {"SELECT * FROM Cities Where ID = 0", 1, "Longitude", -750},
        {"SELECT * FROM Dimmers WHERE Panel = 1", 4, "Dimmer", 1},
        {"SELECT * FROM Events WHERE SCHEDULE = 1", 3, "Time", 420},
        {"SELECT * FROM Events WHERE SCHEDULE = 1 AND Type = 0 ORDER BY Type,Time ", 2, "Time", 420},
        {"SELECT * FROM Events WHERE Schedule = 2", 1, "DeviceID", 6},
        {"SELECT * FROM Events WHERE Schedule =2", 1, "CommandID", 3},
        {"SELECT * FROM Events INNER JOIN Schedules ON Events.Schedule = Schedules.Index ORDER BY Schedule,Type,Time", 4,
         "Name", "Weekday"},
        {"SELECT * FROM Events WHERE DeviceID AND 4", 3, "DeviceID", 5},
        {"SELECT * FROM Events WHERE (DeviceID AND 1) = 1", 2, "DeviceID", 5},
        {"SELECT * FROM Events WHERE DeviceID AND 4 AND Schedule = 1", 2, "DeviceID", 5},
        {"SELECT * FROM Panels ORDER BY Address", 2, "PanelName", "PANEL 1"},
        {"SELECT * FROM Panels WHERE CircuitCount > 0 ORDER BY ID", 1, "CircuitCount", 4},
        {"SELECT * FROM SQ_Control,TC_Control", 1, "SQ_Control.Address", 5},
        {"SELECT * FROM SQ_CONTROL, TC_Control", 1, "TC_Control.Address", 6},
        {"SELECT * FROM Scenes WHERE UnitID = 1", 17, "Scene", 1},
        {"SELECT * From Scenes WHERE UnitID = 3 ORDER BY Scene", 17, "ID", 35},
        {"SELECT * FROM Scenes WHERE UnitID = 1 Order BY Scene", 17, "Name", "SCENE 1"},
        {"SELECT * FROM Scenes WHERE UnitID = 1 AND Scene = 17 Order By Scene", 1, "Name", "OFF SCENE"},
        {"SELECT * FROM Schedules ORDER BY Index", 5, "Name", "Suspend"},
        {"SELECT * FROM Schedules WHERE Index >0 ORDER BY Index", 4, "Name", "Weekday"},
        {"SELECT * FROM SuperSequence ORDER BY Event", 61, "Dwell", 60},
        {"SELECT * FROM SuperSequence WHERE IsNull(Scene) = False AND Scene < 17 AND Event <> 61 ORDER By Event", 3,
         "Scene", 1},
        {"SELECT * FROM SuperSequence WHERE IsNull(Scene) = -1", 57, "Event", 4},
        {"SELECT * FROM SuperSequence WHERE IsNull(Scene) = True", 57, "Event", 4},
        {"SELECT Scene FROM SuperSequence WHERE Event = 61", 1, "Scene", 255},
        {"SELECT * FROM Units ORDER BY Address", 8, "Address", "1"},
        {"SELECT * FROM Units ORDER BY ID", 8, "Type", 508},
        {"SELECT * FROM Units WHERE Available = -1 AND (Type mod 1000) > 500 ORDER BY ID", 2, "pll", 0},
        {"SELECT * FROM Units WHERE Available = True", 6, "ID", 1},
        {"SELECT * FROM Units WHERE Type <> 0 and Available = -1 ORDER BY ID", 3, "Zones", 8},
        {"SELECT * FROM Units WHERE Available = -1 AND Type <> 0 ORDER BY ID", 3, "Name", "UNIT 1"},
        {"SELECT DISTINCTROW Units.Name, Units.ID, Units.Address, Units.Available, Units.PLL, Units.ZoneOverride, "
         "Units.Type From Units Where ((Units.Available = -1 ) And ((Units.Type MOD 1000) > 500)) ORDER BY Units.ID;",
         2, "Address", "1"},
        {"SELECT DISTINCTROW Units.Name,Units.ID, Address, Available, Catalog, Type  FROM Korvans INNER JOIN Units ON "
         "Korvans.ID = Units.Type ORDER BY Units.ID",
         5, "Catalog", "KP-8"},
        {"SELECT DISTINCTROW Units.*, Korvans.Catalog FROM Korvans INNER JOIN Units ON Korvans.ID = Units.Type WHERE "
         "Units.Available = -1 AND Units.Type <> 0 ORDER BY Units.ID",
         3, "ID", 1},
        {"SELECT DISTINCTROW Units.*, Korvans.Catalog FROM Korvans INNER JOIN Units ON Korvans.ID = Units.Type WHERE "
         "Units.ID = 3",
         1, "Catalog", "KP-24"},
        {"SELECT * FROM Zones WHERE UnitID = 3 ORDER BY Zone", 24, "ID", 9},
        {"SELECT * FROM Zones WHERE UnitID = 1 Order BY Zone", 8, "Loadtype", 1},
        {"SELECT * FROM Zones WHERE UnitID = 1", 8, "LoadType", 1},
        {"SELECT * FROM Zones ORDER BY Zone", 40, "Zone", 1},
        {"SELECT Max(ID) FROM Zones", 1, nullptr, {}},
        {"SELECT Name, Type, Available,ID FROM Units ORDER BY ID", 8, "Available", true},
        {"SELECT Name, UnitID, Scene,ID FROM Scenes WHERE UnitID = 1", 17, "Scene", 1},
        {"SELECT Name, UnitID, Zone,ID FROM Zones WHERE UnitID = 1 ORDER BY UnitID,Zone", 8, "Name", "ZONE 1"},
        {"SELECT FileType FROM SysData", 1, "FileType", "KPX"},
        {"Select T24ModeEnabled From SysData", 1, "T24ModeEnabled", 0},
        {"Select T24ModeEnabled, T24ModeScene, T24ModeTimer From SysData", 1, "T24ModeScene", 15},
        {"Select T24ModeEnabled, T24ModeScene, T24ModeTimer from Sysdata", 1, "T24ModeTimer", 120},
        {"SELECT Fade FROM Scenes WHERE ID = 1", 1, "Fade", 3},
        {"SELECT * FROM Presets WHERE SceneID = 1", 8, "Intensity", 50},
        {"SELECT * FROM Presets WHERE SceneID =17", 8, "Intensity", 0},
        {"SELECT * FROM Presets, Zones, Presets INNER JOIN Zones ON Presets.ZoneID = Zones.ID WHERE SceneID = 1 ORDER "
         "BY ZoneID",
         8, "Zone", 1},
        {"SELECT * FROM Scenes, Presets, Presets INNER JOIN Scenes ON Presets.SceneID = Scenes.ID WHERE UnitID = 1 And "
         "Scene = 17",
         8, "Intensity", 0},
        {"SELECT * FROM Buttons WHERE AccessoryID = 2 ORDER BY Button", 4, "ID3", 1},
        {"SELECT * FROM Buttons WHERE AccessoryID = 0  ORDER BY Button", 0, nullptr, {}},
        {"SELECT DISTINCTROW Scenes.Scene, Scenes.Fade, Scenes.UnitID FROM Units INNER JOIN Scenes ON (Units.ID = "
         "Scenes.UnitID) WHERE UnitID =1",
         17, "Fade", 3},
        {"SELECT DISTINCTROW Zones.Zone, Zones.LoadType, Zones.UnitID FROM Units INNER JOIN Zones ON Units.ID = "
         "Zones.UnitID WHERE UnitID = 1",
         8, "Zone", 1},
        {"SELECT DISTINCTROW Zones.Zone, Zones.LoadType, Zones.UnitID, Zones.Name FROM Units INNER JOIN Zones ON "
         "Units.ID = Zones.UnitID WHERE UnitID = 3",
         24, "Name", "ZONE 1"},
        {"SELECT DISTINCTROW Zones.Zone, Zones.UnitID, Zones.LoadType, Scenes.Scene, Scenes.Fade, Presets.Intensity "
         "FROM Zones INNER JOIN (Units INNER JOIN (Scenes INNER JOIN Presets ON Scenes.ID = Presets.SceneID) ON "
         "Units.ID = Scenes.UnitID) ON (Units.ID = Zones.UnitID) AND (Zones.ID = Presets.ZoneID) WHERE Units.ID = 1",
         136, "UnitID", 1},
        {"SELECT Dimmers.*, Zones.UnitID, Zones.Zone FROM Dimmers LEFT JOIN Zones ON Dimmers.ZoneID = Zones.ID ORDER "
         "BY Panel,Dimmer",
         4, "Zones.UnitID", 1},
        {"SELECT Interfaces.Catalog, InterfaceFunction.rruResponse, Accessories.*, Functions.Function, "
         "Functions.DIPsetting FROM Functions INNER JOIN ((Accessories INNER JOIN InterfaceFunction ON "
         "Accessories.Function = InterfaceFunction.FunctionID) INNER JOIN Interfaces ON (Interfaces.ID = "
         "InterfaceFunction.InterfaceID) AND (Accessories.Type = Interfaces.ID)) ON Functions.ID = "
         "InterfaceFunction.FunctionID WHERE Type <> 0 And Accessories.Address >16 ORDER BY Accessories.ID",
         1, "Functions.Function", "Contacts"},
        {"SELECT Remotes.Catalog, RemoteFunction.rruResponse, Accessories.*, Functions.Function, Functions.DIPsetting "
         "FROM Functions INNER JOIN ((Accessories INNER JOIN RemoteFunction ON Accessories.Function = "
         "RemoteFunction.FunctionID) INNER JOIN Remotes ON (Remotes.ID = RemoteFunction.RemoteID) AND "
         "(Accessories.Type = Remotes.ID)) ON Functions.ID = RemoteFunction.FunctionID WHERE Type <> 0 And "
         "Accessories.Address < 16 ORDER BY Accessories.ID",
         1, "rruResponse", 17},
        {"SELECT DISTINCTROW Remotes.Description, Remotes.Catalog, Functions.Function, Functions.ButtsToDefine, "
         "RemoteFunction.FunctionID FROM (Functions INNER JOIN RemoteFunction ON Functions.ID = "
         "RemoteFunction.FunctionID) INNER JOIN Remotes ON RemoteFunction.RemoteID = Remotes.ID WHERE Remotes.ID = 5 "
         "ORDER BY RForder",
         1, "ButtsToDefine", 4},
        {"SELECT DISTINCTROW Remotes.Description, Remotes.Catalog, Functions.Function, Functions.ButtsToDefine, "
         "RemoteFunction.FunctionID,RemoteFunction.RFOrder FROM (Functions INNER JOIN RemoteFunction ON Functions.ID "
         "= RemoteFunction.FunctionID) INNER JOIN Remotes ON RemoteFunction.RemoteID = Remotes.ID WHERE Remotes.ID = "
         "6 ORDER BY RForder",
         1, "RFOrder", 1},
        {"SELECT DISTINCTROW Interfaces.Description, Interfaces.Catalog, Functions.Function, Functions.ButtsToDefine, "
         "InterfaceFunction.FunctionID FROM (Functions INNER JOIN InterfaceFunction ON Functions.ID = "
         "InterfaceFunction.FunctionID) INNER JOIN Interfaces ON InterfaceFunction.InterfaceID = Interfaces.ID WHERE "
         "Interfaces.ID = 101 ORDER BY RForder",
         1, "Function", "Contacts"},
        {"SELECT DISTINCTROW rruResponse,FunctionID,Function, DIPsetting, InterfaceID FROM Functions INNER JOIN "
         "InterfaceFunction ON Functions.ID = InterfaceFunction.FunctionID ORDER BY InterfaceID",
         1, "rruResponse", 40},
        {"SELECT DISTINCTROW rruResponse,FunctionID,Function, DIPsetting, RemoteID FROM Functions INNER JOIN "
         "RemoteFunction ON Functions.ID = RemoteFunction.FunctionID ORDER BY RemoteID",
         2, "RemoteID", 5},
        {"SELECT * FROM Korvans WHERE ID <> -1 AND (ProjectType = 1 OR ProjectType = 2 OR ProjectType = 0) ORDER BY ID",
         4, "ID", 108},
        {"SELECT * FROM Remotes WHERE Family >=0 ORDER BY RemotesOrder", 2, "ID", 6},
        {"SELECT * FROM Interfaces WHERE Family >=0 ORDER BY RemotesOrder", 1, "Catalog", "I-1"},
        {"SELECT * FROM Interfaces ORDER BY RemotesOrder", 1, "ID", 101},
        {"SELECT * FROM Remotes ORDER BY RemotesOrder", 3, "ID", 0},
        {"SELECT Max([ID]) FROM Remotes WHERE Family >=0", 1, nullptr, {}},
        {"SELECT Abbrev, SetValue, OnLEDBitmap,AllowedUnitBitmap, FlashLEDBitmap FROM LoadTypes ORDER BY "
         "ProgramOrder,ID",
         2, "Abbrev", "INC"},
        {"SELECT * FROM LoadTypes WHERE SetValue = 16", 1, "Abbrev", "SHD"},
        {"SELECT * FROM BtnGroupDisplay WHERE FunctionID = 3 ORDER BY GroupNum", 1, "Display", "Scenes 1-4"},
        {"SELECT * FROM Functions WHERE ID = 3", 1, "ButtsToDefine", 4},
        {"SELECT * FROM Interfaces WHERE ID = 101", 1, "Description", "Contact"},
        {"SELECT * FROM RemoteFunction ORDER BY RemoteID,FunctionID", 2, "rruResponse", 17},
        {"SELECT * FROM Remotes WHERE ID <> 0 ORDER BY ID", 2, "Catalog", "W-5"},
        {"SELECT * FROM Remotes WHERE ID = 5", 1, "Description", "Five button"},
        {"SELECT DISTINCTROW Panels.*, Dimmers.* FROM (Panels INNER JOIN Dimmers ON Panels.Address = Dimmers.Panel)  "
         "ORDER BY Panel, Dimmer",
         4, "Dimmer", 1},
        {"SELECT DISTINCTROW Units.Address, Zones.Zone, Units.ID, Zones.ID FROM Units left JOIN Zones ON Units.ID = "
         "Zones.UnitID",
         45, "Units.ID", 1},
        {"SELECT Scene, Scenes.Name, Fade, Zone, Intensity, LoadType FROM Zones INNER JOIN (Scenes INNER JOIN Presets "
         "ON Scenes.ID = Presets.SceneID) ON Zones.ID = Presets.ZoneID WHERE Scenes.UnitID = 1",
         136, "Name", "SCENE 1"},
        {"SELECT Scene, Scenes.Name, Fade, Zone,LoadType, Intensity FROM Zones INNER JOIN (Scenes INNER JOIN Presets "
         "ON Scenes.ID = Presets.SceneID) ON Zones.ID = Presets.ZoneID WHERE Scenes.UnitID = 3",
         408, "Fade", 3},
        {"SELECT DISTINCTROW Zones.Zone, Zones.LoadType, Presets.* FROM Zones INNER JOIN Presets ON Zones.ID = "
         "Presets.ZoneID WHERE SceneID = 1 ORDER BY ZoneID",
         8, "Intensity", 50},
        // Older files (tables the upgrade removes).
        {"SELECT * FROM Events LEFT JOIN Scripts on Events.Script = Scripts.index", 4, "Schedule", 1,
         "ALTER TABLE Events ADD COLUMN Script SHORT;CREATE TABLE Scripts ([index] SHORT, Name TEXT(20))"},
        {"SELECT * FROM Units WHERE ActiveFlag = -1 ORDER BY Address", 0, nullptr, {},
         "ALTER TABLE Units ADD COLUMN ActiveFlag BIT DEFAULT 0"},
    };
    // Some join counts in the table, worked out: units left joined to zones give 40 zones plus one
    // row for each of the five units without zones, 45 in all. Scenes, presets and zones give 17 *
    // 8 = 136 rows for unit 1 and 17 * 24 = 408 for unit 3. Where a table is named both in the
    // comma list and in the join, it must count once, so scene 1 gives 8 rows and not a product.
    // In the older-file cases the new Scripts table is empty, and the left join still returns the
    // four events.
    return cases;
}

// Each case starts from the same filled project, because the test rolls back after each one. The
// cases can therefore be reordered or removed freely, and a check counts from the original rows:
// deleting the 8 presets of scene 17 leaves 680 - 8 = 672, whatever the cases before it deleted.
// When adding a case, choose a check whose answer differs from the one before the change if it is
// to prove the effect.
const std::vector<ActionCase>& ProjectActions() {
    // RevNumber is a SINGLE, so its expected value is written 4.1f; the double 4.1 is a slightly
    // different number. Yes/no columns store true as -1, and any other nonzero value is turned
    // into that: setting Available to 1 for unit 4 raises the count of "Available = True" from 6
    // to 7. For the unit types, adding 400 touches just 108, which becomes 508, since -1 and 0 lie
    // outside 1 to 499. Subtracting 400 turns 508 into 108 and 524 into 124.
    static const std::vector<ActionCase> cases = {
        {"DELETE * FROM Dimmers WHERE Panel = 1", 4, "SELECT Count(*) FROM Dimmers", 0},
        {"DELETE * FROM Dimmers WHERE Panel =1", 4, "SELECT Count(*) FROM Dimmers", 0},
        {"DELETE * FROM Panels WHERE Address = 2", 1, "SELECT Count(*) FROM Panels", 1},
        {"DELETE * FROM Zones WHERE UnitID = 3", 24, "SELECT Count(*) FROM Zones", 16},
        {"DELETE * FROM Zones WHERE UnitID = 3 AND Zone > 16", 8, "SELECT Max(Zone) FROM Zones WHERE UnitID = 3", 16},
        {"DELETE * FROM Events WHERE Schedule = 1", 3, "SELECT Count(*) FROM Events", 1},
        {"DELETE * FROM Events WHERE Schedule = 1 and Type = 0", 2, "SELECT Count(*) FROM Events", 2},
        {"DELETE * FROM Events WHERE Schedule = 1 AND Type <> 0", 1, "SELECT Count(*) FROM Events WHERE Type <> 0", 0},
        {"DELETE * FROM Events WHERE Schedule =1", 3, "SELECT Count(*) FROM Events", 1},
        {"DELETE * FROM Calendars WHERE Month = 12 AND Day = 25", 1, "SELECT Count(*) FROM Calendars", 1},
        {"DELETE * FROM Presets WHERE SceneID =  1", 8, "SELECT Count(*) FROM Presets WHERE SceneID = 1", 0},
        {"DELETE * FROM Presets WHERE SceneID = 17", 8, "SELECT Count(*) FROM Presets", 672},
        {"UPDATE SQ_Control SET [Type] = 2", 1, "SELECT Type FROM SQ_Control", 2},
        {"UPDATE SQ_Control SET [Address] = 7", 1, "SELECT [Address] FROM SQ_Control", 7},
        {"UPDATE SQ_Control SET [START] = 4", 1, "SELECT START FROM SQ_Control", 4},
        {"UPDATE SQ_Control SET [PAUSE] = 5", 1, "SELECT [PAUSE] FROM SQ_Control", 5},
        {"UPDATE SQ_Control SET [RESUME] = 6", 1, "SELECT RESUME FROM SQ_Control", 6},
        {"UPDATE TC_Control SET [ON] = 3", 1, "SELECT [ON] FROM TC_Control", 3},
        {"UPDATE TC_Control SET [OFF] = 4", 1, "SELECT [OFF] FROM TC_Control", 4},
        {"UPDATE TC_Control SET [Type] = 0", 1, "SELECT Type FROM TC_Control", 0},
        {"UPDATE TC_Control SET [Address] = 9", 1, "SELECT Address FROM TC_Control", 9},
        {"UPDATE SuperSequence SET Scene = 4 WHERE Event = 5", 1, "SELECT Scene FROM SuperSequence WHERE Event = 5", 4},
        {"UPDATE SuperSequence SET Scene = 238 WHERE Event = 61", 1, "SELECT Scene FROM SuperSequence WHERE Event = 61", 238},
        {"UPDATE SysData SET FileType = 'ORB'", 1, "SELECT FileType FROM SysData", "ORB"},
        {"UPDATE SysData SET FileType = \"ORB\"", 1, "SELECT FileType FROM SysData WHERE FileType = \"orb\"", "ORB"},
        {"UPDATE Sysdata SET FileType = 'KPX'", 1, "SELECT FileType FROM SysData", "KPX"},
        {"UPDATE SysData SET LastModified = '12/14/2026 10:00:00'", 1, "SELECT LastModified FROM SysData",
         "12/14/2026 10:00:00"},
        {"UPDATE SysData SET RevNumber = 4.1", 1, "SELECT RevNumber FROM SysData", 4.1f},
        {"UPDATE Units SET Type = Type +400 WHERE Type Mod 1000 BETWEEN 1 and 499", 1, "SELECT Type FROM Units WHERE ID = 7", 508},
        {"UPDATE Units SET Type = Type - 400 WHERE Type Mod 1000 BETWEEN 400 and 599", 2,
         "SELECT Type FROM Units WHERE ID = 3", 124},
        {"UPDATE DISTINCTROW Dimmers LEFT JOIN Zones ON Dimmers.ZoneID = Zones.ID SET Dimmers.ZoneID = 0 Where "
         "((Zones.ID Is Null))",
         2, "SELECT UnitID FROM Dimmers WHERE Dimmer = 3 AND ZoneID = 0", 6},
        {"UPDATE DISTINCTROW Dimmers LEFT JOIN Units ON Dimmers.UnitID = Units.ID SET Dimmers.UnitID = 0, "
         "Dimmers.ZoneID = 0 Where ((Units.Type = 0))",
         1, "SELECT Count(*) FROM Dimmers WHERE UnitID = 0 AND ZoneID = 0", 2},
        {"UPDATE Dimmers SET UnitID = 3 WHERE UnitID = 1", 2, "SELECT Count(*) FROM Dimmers WHERE UnitID = 3", 2},
        {"UPDATE Events SET DeviceID = DeviceID + 3 WHERE (DeviceID AND 1) = 1", 2,
         "SELECT Count(*) FROM Events WHERE DeviceID AND 4", 3},
        {"UPDATE Events SET DeviceID = DeviceID + -14 WHERE (DeviceID AND 16) = 16", 0, "SELECT Sum(DeviceID) FROM Events", 16},
        {"UPDATE SuperSequence SET Units = Units + 3 WHERE (Units AND 1) = 1", 3, "SELECT Max(Units) FROM SuperSequence", 4},
        {"UPDATE Buttons SET ID3 = ID1 WHERE ID1 <> 0", 4, "SELECT Min(ID3) FROM Buttons WHERE AccessoryID = 2", 255},
        {"UPDATE Buttons SET ID1 = 0", 5, "SELECT Max(ID1) FROM Buttons", 0},
        {"UPDATE Units SET ID3 = -1 WHERE ID1 = -1", 8, "SELECT Count(*) FROM Units WHERE ID3 = True", 8},
        {"UPDATE Units SET ID1 = 0 WHERE ID <> 1", 7, "SELECT Count(*) FROM Units WHERE ID1", 1},
        {"UPDATE Units SET Available = 0 WHERE ((ID > 6) and (ID <= 8))", 2, "SELECT Count(*) FROM Units WHERE Available", 4},
        {"UPDATE Units SET Type = -1 WHERE ((ID > 6) and (ID <= 8))", 2, "SELECT Count(*) FROM Units WHERE Type = -1", 4},
        {"UPDATE Units SET Available = 1 WHERE ID = 4", 1, "SELECT Count(*) FROM Units WHERE Available = True", 7},
        {"UPDATE Scenes SET Fade = 5 WHERE ID = 1", 1, "SELECT Fade FROM Scenes WHERE ID = 1", 5},
        {"UPDATE Scenes SET UnitID = 2 WHERE UnitID = 1", 17, "SELECT Count(*) FROM Scenes WHERE UnitID = 2", 34},
        {"UPDATE Zones SET UnitID = 2 WHERE UnitID = 1", 8, "SELECT Count(*) FROM Zones WHERE UnitID = 2", 8},
        {"UPDATE Presets SET Intensity = 42 WHERE SceneID = 1 AND ZoneID = 1", 1,
         "SELECT Intensity FROM Presets WHERE SceneID = 1 AND ZoneID = 1", 42},
        {"UPDATE Presets SET Intensity = -1 WHERE SceneID = 1 AND ZoneID = 2", 1,
         "SELECT Intensity FROM Presets WHERE SceneID = 1 AND ZoneID = 2", -1},
        {"UPDATE Cities SET City = 'Paris'", 1, "SELECT City FROM Cities", "Paris"},
        {"UPDATE Cities SET ID = 5", 1, "SELECT ID FROM Cities", 5},
        {"UPDATE Cities SET Latitude = 489, Longitude = 23, DLS_DeltaTime = 60", 1, "SELECT DLS_DeltaTime FROM Cities", 60},
        {"UPDATE Cities SET DLS_StartMonth = 3, DLS_EndMonth = 10, DLS_StartMonthDay = -1, DLS_EndMonthDay = -1", 1,
         "SELECT DLS_EndMonthDay FROM Cities", -1},
        {"UPDATE Cities SET DLS_StartWeekDay = 1, DLS_EndWeekDay = 1, DLS_StartTime = 120, DLS_EndTime = 180", 1,
         "SELECT DLS_EndTime FROM Cities", 180},
        {"UPDATE Cities SET StateID = 2, CountryID = 1, TimezoneID = 3, Reference = -75", 1, "SELECT TimezoneID FROM Cities", 3},
    };
    // The two dimmer clean-ups differ in what a missing partner does. Zones 99 and 0 do not exist,
    // so "Zones.ID Is Null" finds dimmers 3 and 4. In the second, dimmer 4 has no unit, its
    // Units.Type is Null and "= 0" does not hold, so just dimmer 3, on unit 6, is changed. The
    // DeviceID update is plain addition, not a bit operation: 5 becomes 8 and 1 becomes 4, so with
    // the untouched 4 and 6 three events have bit 4 set.
    return cases;
}

// Runs one case as a dynaset and as a snapshot and expects the same answer from both. A jet::Error
// is reported as a failure of this case instead of leaving the function, so the caller's loop goes
// on with the next one. The database must belong to the default workspace, because that is where
// the transaction is opened.
void CheckSelect(jet::Database& db, const SelectCase& c) {
    SCOPED_TRACE(c.sql);
    // Lets the setup DDL add tables and columns that are gone again for the next case.
    jet::Workspace::Default().BeginTrans();
    try {
        if (c.setup)
            for (const QString& s : QString(c.setup).split(';')) db.Execute(s);
        // A dynaset and a snapshot fetch their rows in different ways, so a query could work in
        // one and fail in the other.
        for (int type : {jet::dbOpenDynaset, jet::dbOpenSnapshot}) {
            jet::Recordset rs = db.OpenRecordset(c.sql, type);
            // As in DAO, RecordCount is sure to be the full count just after the last row has been
            // visited. An empty result has no last row to move to, hence the test for EOF.
            if (!rs.AtEOF()) rs.MoveLast();
            EXPECT_EQ(c.rows, rs.RecordCount());
            // Cases with no rows have nothing to read, and a null field marks results whose column
            // has no name to ask for, such as Max(ID). MoveFirst is needed because the count left
            // the cursor on the last row.
            if (c.rows > 0 && c.field) {
                rs.MoveFirst();
                EXPECT_EQ(c.value, rs.Value(c.field)) << c.field;
            }
            rs.Close();
        }
    } catch (const jet::Error& e) {
        // Prints the statement as the engine translated it beside the error, since the fault may
        // lie in the translation and not in the quoted text.
        ADD_FAILURE() << e.Number() << " " << e.Description().toStdString() << "\n  as "
                      << jet::TranslateSql(c.sql).toStdString();
    }
    // Stands after the catch so that it also runs when the query or its setup failed.
    jet::Workspace::Default().Rollback();
}

}  // namespace

// Runs the table of selects on one open project; the rollback in CheckSelect keeps the cases
// apart.
TEST_F(JetProjectTest, QuotedSelectsAnswer) {
    for (const SelectCase& c : ProjectSelects()) CheckSelect(db_, c);
    // Aggregates are checked by Lookup, which needs no column name; in the table they have a row
    // count alone. The project has 40 zones numbered from 1. The highest remote ID is 6, and the
    // one interface has ID 101.
    EXPECT_EQ(40, db_.Lookup("SELECT Max(ID) FROM Zones").toInt());
    EXPECT_EQ(6, db_.Lookup("SELECT Max([ID]) FROM Remotes WHERE Family >=0").toInt());
    EXPECT_EQ(101, db_.Lookup("SELECT Max([ID]) FROM Interfaces WHERE Family >=0").toInt());
}

// Executes each statement, compares the number of affected rows, then reads the effect back with
// the case's own query. Both are needed: the right number of rows could still have been given
// wrong values.
TEST_F(JetProjectTest, QuotedActionsChangeWhatTheySay) {
    for (const ActionCase& c : ProjectActions()) {
        SCOPED_TRACE(c.sql);
        // One transaction for each case, so that a DELETE does not take away the rows a later case
        // expects.
        jet::Workspace::Default().BeginTrans();
        try {
            db_.Execute(c.sql);
            // Read before the check query runs, so the number belongs to the statement under test.
            EXPECT_EQ(c.affected, db_.RecordsAffected());
            EXPECT_EQ(c.value, db_.Lookup(c.check)) << c.check;
        } catch (const jet::Error& e) {
            ADD_FAILURE() << e.Number() << " " << e.Description().toStdString() << "\n  as "
                          << jet::TranslateSql(c.sql).toStdString();
        }
        // Outside the try block, so a case that throws is undone as well and the depth returns to
        // what it was.
        jet::Workspace::Default().Rollback();
    }
}

// Uses a file of its own and no project, hence TEST and not the fixture. No TearDown follows, so
// the test has to close its database itself.
TEST(JetCitiesCatalog, QuotedSelectsAnswer) {
    // Declared before db, so it is destroyed after it and the directory is removed once the
    // database object is gone.
    QTemporaryDir dir;
    const QString path = MakeDatabase(dir.filePath("CITIES.MDB"), CitiesDdl());
    // MakeDatabase has closed the file, so it is opened again here, in the default workspace that
    // CheckSelect uses for its transactions.
    jet::Database db = jet::Workspace::Default().OpenDatabase(path);
    // Entry 0 is there to be filtered out: the first query asks for ID <> 0 and must return just
    // the other two countries, with Canada first by name.
    db.Execute("INSERT INTO Country VALUES (0, 'User')");
    db.Execute("INSERT INTO Country VALUES (1, 'United States')");
    db.Execute("INSERT INTO Country VALUES (2, 'Canada')");
    db.Execute("INSERT INTO State VALUES (1, 1, 'Illinois')");
    db.Execute("INSERT INTO State VALUES (2, 1, 'Ohio')");
    db.Execute("INSERT INTO State VALUES (3, 2, 'Ontario')");
    db.Execute("INSERT INTO Timezones VALUES (1, 'Central', -90)");
    db.Execute("INSERT INTO Timezones VALUES (2, 'Eastern', -75)");
    // The three numbers at the end link the city to its state, country and timezone: Springfield
    // leads to Illinois, United States and Central. The last query joins all four tables along
    // these links, so a number without a partner would lose the row.
    db.Execute("INSERT INTO Cities (ID, City, StateID, CountryID, TimezoneID) VALUES (5, 'Springfield', 1, 1, 1)");
    db.Execute("INSERT INTO Cities (ID, City, StateID, CountryID, TimezoneID) VALUES (6, 'Toronto', 3, 2, 2)");
    // The lower-case 'eastern' and upper-case 'SPRING' must match the stored mixed-case names.
    // Keep the four-table join last, because the check after the loop takes its text with back().
    const std::vector<SelectCase> cases = {
        {"SELECT * FROM Country WHERE ID <> 0 ORDER BY Name ASC ", 2, "Name", "Canada"},
        {"SELECT * FROM State WHERE CountryID = 1", 2, "Name", "Illinois"},
        {"SELECT * FROM Cities WHERE CountryID = 2", 1, "City", "Toronto"},
        {"SELECT * FROM Cities WHERE ID =5", 1, "City", "Springfield"},
        {"SELECT * FROM Cities WHERE Instr(City, 'SPRING') >0", 1, "ID", 5},
        {"SELECT * FROM Timezones", 2, "Reference", -90},
        {"SELECT * FROM Country Where ID = 2", 1, "Name", "Canada"},
        {"SELECT * FROM State Where ID = 3", 1, "CountryID", 2},
        {"SELECT * FROM Timezones Where ID = 2", 1, "Name", "Eastern"},
        {"SELECT Name FROM Timezones WHERE ID = 1", 1, "Name", "Central"},
        {"SELECT * FROM Timezones WHERE Name = 'eastern'", 1, "ID", 2},
        {"SELECT Country.Name, State.Name, Cities.City, Timezones.Name FROM Country INNER JOIN (State INNER JOIN "
         "(TimeZones INNER JOIN Cities ON TimeZones.ID = Cities.TimezoneID) ON State.ID = Cities.StateID) ON "
         "Country.ID = Cities.CountryID WHERE Cities.ID = 5",
         1, "State.Name", "Illinois"},
    };
    // These inserts were made outside any transaction, so the rollback after each case leaves them
    // in place.
    for (const SelectCase& c : cases) CheckSelect(db, c);
    jet::Recordset rs = db.OpenRecordset(cases.back().sql);
    // Name occurs in three of the joined tables, so those columns carry their table's name, while
    // City is unique and stays plain. This is the rule by which the cases choose their field
    // names.
    EXPECT_EQ(QStringList({"Country.Name", "State.Name", "City", "Timezones.Name"}), rs.FieldNames());
    // The workspace lives on after this test, so the file is closed here, before its directory is
    // deleted.
    db.Close();
}
