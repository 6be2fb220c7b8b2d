// Each stored field's range and each kind's row count (project/FieldRanges.h) held against statements
// that are not the range table: what each of the device's fields holds and how many rows of each
// kind the system holds, stated in this file's own tables field by field; and the simulator's own
// limits (tools/devsim), which plays the device and refuses what the device would refuse.
//
// A range or count of the table widened or narrowed by one fails here by behaviour: every value a
// field holds by its statement (the ends of each run of them) is taken by the checks every door runs,
// the first value past each end is refused or told as that field's, and the ends of every field the
// device is sent are transferred to the simulator and found there where the device keeps them. A
// field of the table without a statement here fails, and so does a statement of a field the table
// does not have.
#include "FileValue.h"

#include "app/Globals.h"
#include "common/DevSim.h"
#include "common/Fixtures.h"
#include "common/PromptScript.h"
#include "common/TableRows.h"
#include "horarium/binding/HorariumLibrary.h"
#include "link/Devices.h"
#include "link/SerialComm.h"
#include "platform/forms.h"
#include "platform/jet/jet.h"
#include "platform/ui.h"
#include "project/Catalogs.h"
#include "project/FieldRanges.h"
#include "project/ProjectCheck.h"
#include "project/ProjectFiles.h"
#include "project/ProjectGlobals.h"
#include "transfer/Compil.h"
#include "transfer/TransferFlags.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

// ---- What the device's fields hold ---------------------------------------------------------------

struct Run {
    long long least, most;
};

// One field (or the rows `rows` picks of it) and the values it holds.
struct Stated {
    const char* table;
    const char* field;
    const char* rows;        // the rows the statement is for, as SQL ("" all)
    std::vector<Run> runs;   // the values it holds, apart from a catalog's
    const char* catalog{};   // the catalog's list it holds besides (SQL over the linked catalog), or none
    const char* make{};      // when no row of the project is one of `rows`: what makes its first row one (SET list)
};

const Run kInteger{-32768, 32767};  // a 16-bit field that holds any value
const Run kKey{1, 32767};           // a key of the program's own, numbered from 1
const Run kByte{0, 255};
const Run kSchedule{0, 4};          // 0 Suspend, 1 Weekday, 2 Weekend, 3 Special 1, 4 Special 2
const Run kUnitAddress{1, 8};       // up to eight control units at addresses 1 to 8
const Run kAccessoryAddress{1, 24};  // wallstations and remotes 1-15, the interface device 16, interfaces 17-24
const Run kPanelAddress{1, 32};      // no system holds more than 32 devices
const Run kMinuteOfDay{0, 1439};
const char* const kWithDaylightSaving = "[DLS_DeltaTime] <> 0";

std::vector<Stated> Statements() {
    std::vector<Stated> s = {
        // After-hours mode: on for any value but 0; its scene (0 the off scene) and time-out in minutes.
        {"SysData", "T24ModeEnabled", "", {kInteger}},
        {"SysData", "T24ModeScene", "", {{0, 16}}},
        {"SysData", "T24ModeTimer", "", {{2, 120}}},
        // A unit slot per address; its model (family x 100 + zones, 0 none, -1 a further address of a
        // unit of several); up to 24 zones on three addresses; the mode word's four bits (master
        // slider, air gap); temporary modes 0 by default ... 4 disabled.
        {"Units", "ID", "", {kUnitAddress}},
        {"Units", "Type", "", {{-1, 0}}, "SELECT ID FROM Korvans"},
        {"Units", "Zones", "", {{0, 24}}},
        {"Units", "PLL", "", {{0, 15}}},
        {"Units", "ZoneOverride", "", {{0, 4}}},
        {"Zones", "ID", "", {kKey}},
        {"Zones", "UnitID", "", {kUnitAddress}},
        {"Zones", "Zone", "", {{1, 24}}},
        {"Zones", "Loadtype", "", {}, "SELECT SetValue FROM LoadTypes"},
        // Scenes 1 to 16 and the off scene the program keeps as 17; fade codes 0-59 seconds, then
        // 60-119 for 1 to 60 minutes.
        {"Scenes", "ID", "", {kKey}},
        {"Scenes", "UnitID", "", {kUnitAddress}},
        {"Scenes", "Scene", "", {{1, 17}}},
        {"Scenes", "Fade", "", {{0, 119}}},
        // Percent 0 to 99, 100 the unit's most (MAX), -1 unaffected; the shade codes lie among them.
        {"Presets", "SceneID", "", {kKey}},
        {"Presets", "ZoneID", "", {kKey}},
        {"Presets", "Intensity", "", {{-1, 100}}},
        {"Accessories", "ID", "", {kAccessoryAddress}},
        {"Accessories", "Address", "", {kAccessoryAddress}},
        {"Accessories", "Type", "[ID] < 17", {{0, 0}}, "SELECT ID FROM Remotes"},
        {"Accessories", "Type", "[ID] > 16", {{0, 0}}, "SELECT ID FROM Interfaces"},
        {"Accessories", "Function", "", {{0, 0}}, "SELECT ID FROM Functions"},
        // Buttons 1 to 8 of a function (its ButtsToDefine), -1 the whole keypad; a zone set per unit.
        {"Buttons", "AccessoryID", "", {kAccessoryAddress}},
        {"Buttons", "Button", "", {{-1, -1}, {1, 8}}},
        {"Panels", "ID", "", {kPanelAddress}},
        {"Panels", "Address", "", {kPanelAddress}},
        {"Panels", "CircuitCount", "", {{0, 48}}},
        {"Dimmers", "Panel", "", {kPanelAddress}},
        {"Dimmers", "Dimmer", "", {{1, 48}}},
        {"Dimmers", "LoadType", "", {}, "SELECT LoadTypeNumber FROM CSLoadType"},
        {"Dimmers", "UnitID", "", {{0, 8}}},  // 0 not assigned
        {"Dimmers", "ZoneID", "", {{0, 32767}}},
        {"Schedules", "Index", "", {kSchedule}},
        // Events: the Suspend schedule's are kept and never sent; minutes after midnight for timed
        // events, at most 120 minutes from the sun for the others (1-2 sunrise, 3-4 sunset); commands
        // 0 the off scene, 1-16 a scene, 32-41 the others; a unit set.
        {"Events", "Index", "", {kKey}},
        {"Events", "Schedule", "", {kSchedule}},
        {"Events", "Time", "[Type] = 0", {kMinuteOfDay}},
        // A sun event's offset: at most two hours, negative before the sun event, positive after.
        {"Events", "Time", "[Type] = 1", {{-120, 0}}},
        {"Events", "Time", "[Type] = 2", {{0, 120}}, nullptr, "Type = 2"},
        {"Events", "Time", "[Type] = 3", {{-120, 0}}, nullptr, "Type = 3"},
        {"Events", "Time", "[Type] = 4", {{0, 120}}},
        {"Events", "Type", "", {{0, 4}}},
        {"Events", "CommandID", "", {{0, 16}, {32, 41}}},
        {"Events", "DeviceID", "", {kByte}},
        {"Calendars", "Month", "", {{1, 12}}},
        {"Calendars", "Day", "", {{1, 31}}},
        {"Calendars", "Schedule", "", {kSchedule}},
        // Steps 1 to 60, the 61st row the run mode: 255 run and loop, 238 run once and stop.
        {"SuperSequence", "Event", "", {{1, 61}}},
        {"SuperSequence", "Scene", "[Event] <> 61", {{0, 16}}},
        {"SuperSequence", "Scene", "[Event] = 61", {{238, 238}, {255, 255}}},
        {"SuperSequence", "Units", "", {kByte}},
        {"SuperSequence", "Dwell", "", {{0, 32767}}},
        // The accessory address of a wallstation (0 none, 16 on a time clock of its own); its picture
        // (0 two buttons, any other five); the button of each function (0 none).
        {"SQ_Control", "Address", "", {{0, 16}}},
        {"SQ_Control", "Type", "", {kInteger}},
        {"TC_Control", "Address", "", {{0, 16}}},
        {"TC_Control", "Type", "", {kInteger}},
        // The location: catalog IDs (0 a location of the user's), tenths of a degree, the time zone's
        // meridian in whole degrees (UTC-12 to UTC+14), the daylight-saving rule while it shifts the
        // clock: months, the week of the month (1-4, -1 the last, -2 the second to last), weekday 1
        // Sunday to 7 Saturday, minutes after midnight; the shift 0, 30, 60, 90 or 120 minutes.
        {"Cities", "ID", "", {{0, 32767}}},
        {"Cities", "StateID", "", {{0, 32767}}},
        {"Cities", "CountryID", "", {{0, 32767}}},
        {"Cities", "TimezoneID", "", {{0, 32767}}},
        {"Cities", "Latitude", "", {{-900, 900}}},
        {"Cities", "Longitude", "", {{-1800, 1800}}},
        {"Cities", "Reference", "", {{-180, 210}}},
        {"Cities", "DLS_DeltaTime", "", {{0, 0}, {30, 30}, {60, 60}, {90, 90}, {120, 120}}},
    };
    for (const char* id : {"ID1", "ID2", "ID3", "ID4", "ID5", "ID6", "ID7", "ID8"}) s.push_back({"Buttons", id, "", {kByte}});
    for (const char* day : {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"})
        s.push_back({"Weekmap", day, "", {kSchedule}});
    for (const char* button : {"START", "PAUSE", "RESUME"}) {
        s.push_back({"SQ_Control", button, "[Type] = 0", {{0, 2}}, {}, "[Type] = 0, START = 1, PAUSE = 2, RESUME = 0"});
        s.push_back({"SQ_Control", button, "[Type] <> 0", {{0, 5}}});
    }
    for (const char* button : {"ON", "OFF"}) {
        s.push_back({"TC_Control", button, "[Type] = 0", {{0, 2}}});
        s.push_back({"TC_Control", button, "[Type] <> 0", {{0, 5}}, {}, "[Type] = 1, [ON] = 1, [OFF] = 2"});
    }
    s.push_back({"Cities", "DLS_StartMonth", kWithDaylightSaving, {{1, 12}}});
    s.push_back({"Cities", "DLS_EndMonth", kWithDaylightSaving, {{1, 12}}});
    s.push_back({"Cities", "DLS_StartMonthDay", kWithDaylightSaving, {{-2, -1}, {1, 4}}});
    s.push_back({"Cities", "DLS_EndMonthDay", kWithDaylightSaving, {{-2, -1}, {1, 4}}});
    s.push_back({"Cities", "DLS_StartWeekDay", kWithDaylightSaving, {{1, 7}}});
    s.push_back({"Cities", "DLS_EndWeekDay", kWithDaylightSaving, {{1, 7}}});
    s.push_back({"Cities", "DLS_StartTime", kWithDaylightSaving, {kMinuteOfDay}});
    s.push_back({"Cities", "DLS_EndTime", kWithDaylightSaving, {kMinuteOfDay}});
    return s;
}

// How many rows of a kind the system holds, in all and in each group of rows sharing `per`.
struct StatedCount {
    const char* table;
    int most;
    bool fixed;            // every project holds exactly so many
    const char* fill;      // SQL that makes the table hold %1 rows, each one the system takes
    const char* per{};     // the groups' field
    int perMost{};
    const char* groupFill{};  // SQL that makes the base's fullest group hold %1 rows
    // A kind the transfer sends the first `most` of (and `perMost` of a group), telling the rest: more
    // is no finding up to what a project keeps, `keptMost` (`keptPerMost` in a group), which
    // `keptFill` makes the table hold %1 rows of, evenly over the groups.
    int keptMost{};
    int keptPerMost{};
    const char* keptFill{};
};

// The template's units and zones made over: eight units of eight zones, none of them referred to by
// a circuit, and no preset.
const char* const kEightUnitsOfEight =
    "DELETE FROM Presets; UPDATE Dimmers SET UnitID = 0, ZoneID = 0; DELETE FROM Zones; "
    "UPDATE Units SET Type = 6508, Zones = 8, Available = -1, Address = ID; "
    "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 63) "
    "INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) SELECT i + 1, i / 8 + 1, i % 8 + 1, 'Z', 1 FROM n; ";

std::vector<StatedCount> StatedCounts() {
    return {
        {"SysData", 1, true, "DELETE FROM SysData WHERE rowid > %1; INSERT INTO SysData SELECT * FROM SysData WHERE %1 > 1 LIMIT 1"},
        {"Units", 8, true, "DELETE FROM Units WHERE ID > %1; INSERT INTO Units (ID, Type, Zones, Available) SELECT 9, 0, 0, -1 WHERE %1 > 8"},
        // Eight zones an address, a unit of 24 on three.
        {"Zones", 64, false,
         "DELETE FROM Presets; UPDATE Dimmers SET UnitID = 0, ZoneID = 0; DELETE FROM Zones; "
         "UPDATE Units SET Type = 6508, Zones = 8, Available = -1, Address = ID; "
         "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1 - 1) "
         "INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) SELECT i + 1, min(i / 8 + 1, 8), i - min(i / 8, 7) * 8 + 1, 'Z', 1 FROM n",
         "UnitID", 24,
         "DELETE FROM Zones WHERE UnitID = 2 AND Zone > %1; INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) "
         "SELECT 30000, 2, 25, 'Z', 1 WHERE %1 > 24"},
        // Scenes 1-16 and the off scene of each unit address.
        {"Scenes", 8 * 17, true,
         "DELETE FROM Presets WHERE SceneID IN (SELECT ID FROM Scenes WHERE UnitID = 8 AND Scene > %1 - 119); "
         "DELETE FROM Scenes WHERE UnitID = 8 AND Scene > %1 - 119; "
         "INSERT INTO Scenes (ID, UnitID, Scene, Name, Fade) SELECT 30000, 8, 18, 'S', 0 WHERE %1 > 136",
         "UnitID", 17,
         "DELETE FROM Presets WHERE SceneID IN (SELECT ID FROM Scenes WHERE UnitID = 8 AND Scene > %1); "
         "DELETE FROM Scenes WHERE UnitID = 8 AND Scene > %1; "
         "INSERT INTO Scenes (ID, UnitID, Scene, Name, Fade) SELECT 30000, 8, 18, 'S', 0 WHERE %1 > 17"},
        // A preset of every scene and zone of eight units of eight zones; a scene of a unit of 24 has 24.
        {"Presets", 8 * 8 * 17, false,
         "%2 INSERT INTO Presets (SceneID, ZoneID, Intensity) SELECT Scenes.ID, Zones.ID, 0 FROM Scenes INNER JOIN Zones ON "
         "Scenes.UnitID = Zones.UnitID ORDER BY Scenes.ID, Zones.ID LIMIT %1; "
         "INSERT INTO Presets (SceneID, ZoneID, Intensity) SELECT (SELECT ID FROM Scenes WHERE UnitID = 1 AND Scene = 1), 9, 0 "
         "WHERE %1 > 1088",
         "SceneID", 24,
         "DELETE FROM Presets WHERE SceneID = (SELECT ID FROM Scenes WHERE UnitID = 2 AND Scene = 1) AND "
         "ZoneID IN (SELECT ID FROM Zones WHERE UnitID = 2 AND Zone > %1); "
         "INSERT INTO Presets (SceneID, ZoneID, Intensity) SELECT (SELECT ID FROM Scenes WHERE UnitID = 2 AND Scene = 1), 1, 0 WHERE %1 > 24"},
        {"Accessories", 24, true, "DELETE FROM Buttons WHERE AccessoryID > %1; DELETE FROM Accessories WHERE ID > %1; "
                                  "INSERT INTO Accessories (ID, Address, Type, [Function]) SELECT 25, 25, 0, 0 WHERE %1 > 24"},
        // Eight buttons of every accessory of eight buttons' function.
        {"Buttons", 24 * 8, false,
         "DELETE FROM Buttons; UPDATE Accessories SET Type = 3 WHERE ID < 17; UPDATE Accessories SET Type = 1 WHERE ID > 16; "
         "UPDATE Accessories SET [Function] = 13; "
         "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1 - 1) "
         "INSERT INTO Buttons (AccessoryID, Button, ID1) SELECT min(i / 8 + 1, 24), i - min(i / 8, 23) * 8 + 1, 1 FROM n",
         "AccessoryID", 8,
         "DELETE FROM Buttons WHERE AccessoryID = 3 AND Button > %1; INSERT INTO Buttons (AccessoryID, Button, ID1) "
         "SELECT 3, 9, 1 WHERE %1 > 8"},
        {"Panels", 32, false,
         "DELETE FROM Dimmers; DELETE FROM Panels; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
         "INSERT INTO Panels (ID, Address, CircuitCount, PanelName) SELECT i, i, 0, 'P' FROM n"},
        // 48 circuits of each of 32 panels.
        {"Dimmers", 32 * 48, false,
         "DELETE FROM Dimmers; DELETE FROM Panels; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 32) "
         "INSERT INTO Panels (ID, Address, CircuitCount, PanelName) SELECT i, i, 48, 'P' FROM n; "
         "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1 - 1) "
         "INSERT INTO Dimmers (Panel, Dimmer, LoadType, UnitID, ZoneID) SELECT min(i / 48 + 1, 32), i - min(i / 48, 31) * 48 + 1, 1, 0, 0 FROM n",
         "Panel", 48,
         "DELETE FROM Dimmers WHERE Panel = 1 AND Dimmer > %1; INSERT INTO Dimmers (Panel, Dimmer, LoadType, UnitID, ZoneID) "
         "SELECT 1, 49, 1, 0, 0 WHERE %1 > 48"},
        {"Schedules", 5, true, "DELETE FROM Schedules WHERE [Index] >= %1; INSERT INTO Schedules ([Index], Name) SELECT 5, 'S' WHERE %1 > 5"},
        // Sixty events in each schedule, Suspend's too, as the device holds; a project keeps a
        // hundred times as many.
        {"Events", 5 * 60, false,
         "DELETE FROM Events; WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1 - 1) "
         "INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) SELECT i + 1, min(i / 60, 4), i % 1440, 0, 1, 1 FROM n",
         "Schedule", 60,
         "DELETE FROM Events WHERE Schedule = 1; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
         "INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) SELECT i, 1, i % 1440, 0, 1, 1 FROM n",
         5 * 6000, 6000,
         "DELETE FROM Events; WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1 - 1) "
         "INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) SELECT i / 5 + 1, i % 5, i % 1440, 0, 1, 1 FROM n"},
        // An exception on every day of a leap year; a row past them (a day twice) is the 367th.
        {"Calendars", 366, false,
         "DELETE FROM Calendars; WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < min(%1, 366) - 1) "
         "INSERT INTO Calendars (Month, Day, Schedule) SELECT CAST(strftime('%m', date('2004-01-01', '+' || i || ' days')) AS INTEGER), "
         "CAST(strftime('%d', date('2004-01-01', '+' || i || ' days')) AS INTEGER), 1 FROM n; "
         "INSERT INTO Calendars (Month, Day, Schedule) SELECT 1, 1, 2 WHERE %1 > 366"},
        {"Weekmap", 1, true, "DELETE FROM Weekmap WHERE rowid > %1; INSERT INTO Weekmap SELECT * FROM Weekmap WHERE %1 > 1 LIMIT 1"},
        {"SuperSequence", 61, true,
         "DELETE FROM SuperSequence WHERE Event = 60 AND %1 < 61; "
         "INSERT INTO SuperSequence (Event, Scene, Units, Dwell) SELECT 62, NULL, 0, 0 WHERE %1 > 61"},
        {"SQ_Control", 1, true, "DELETE FROM SQ_Control WHERE rowid > %1; INSERT INTO SQ_Control SELECT * FROM SQ_Control WHERE %1 > 1 LIMIT 1"},
        {"TC_Control", 1, true, "DELETE FROM TC_Control WHERE rowid > %1; INSERT INTO TC_Control SELECT * FROM TC_Control WHERE %1 > 1 LIMIT 1"},
        {"Cities", 1, true, "DELETE FROM Cities WHERE rowid > %1; INSERT INTO Cities SELECT * FROM Cities WHERE %1 > 1 LIMIT 1"},
    };
}

// ---- Files crafted as any other program could --------------------------------------------------

using tablerows::Craft;

// A project that holds each kind of row at the ends the statements give where its rows place them:
// unit 1 of 8 zones, unit 2 of 24 on addresses 2-4, units 5-7 of 2 (so that a unit set may name every
// address), unit 8 of 8 whose last zone and off scene have
// the largest keys; a keypad, a wallstation of eight buttons, interfaces; panels 1 (48 circuits), 5
// (none listed yet) and 32; events of every schedule and kind, calendar exceptions on the first and last day, a super
// sequence, both control wallstations and a daylight-saving rule.
void FillBase(jet::Database db) {
    const auto exec = [&](const QString& sql) { db.Execute(sql); };
    exec("UPDATE Units SET Type = 6508, Zones = 8, Name = 'Hall' WHERE ID = 1");
    exec("UPDATE Units SET Type = 7524, Zones = 24, Name = 'Stage', Address = '2,3,4' WHERE ID = 2");
    exec("UPDATE Units SET Type = -1, Available = False WHERE ID = 3 OR ID = 4");
    exec("UPDATE Units SET Type = 6102, Zones = 2, Name = 'Room' WHERE ID >= 5 AND ID <= 7");
    exec("UPDATE Units SET Type = 6508, Zones = 8, Name = 'Foyer' WHERE ID = 8");
    exec("UPDATE Scenes SET ID = 32767 WHERE UnitID = 8 AND Scene = 17");
    int id = 0;
    const auto zones = [&](int unit, int count) {
        for (int z = 1; z <= count; ++z) {
            const int key = unit == 8 && z == count ? 32767 : ++id;
            exec(QStringLiteral("INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) VALUES (%1, %2, %3, 'ZONE %3', 1)").arg(key).arg(unit).arg(z));
        }
    };
    zones(1, 8);
    zones(2, 24);
    for (int unit = 5; unit <= 7; ++unit) zones(unit, 2);
    zones(8, 8);
    exec("INSERT INTO Presets (SceneID, ZoneID, Intensity) SELECT Scenes.ID, Zones.ID, 50 FROM Scenes INNER JOIN Zones ON "
         "Scenes.UnitID = Zones.UnitID WHERE Scenes.Scene < 17");
    exec("INSERT INTO Presets (SceneID, ZoneID, Intensity) SELECT Scenes.ID, Zones.ID, 0 FROM Scenes INNER JOIN Zones ON "
         "Scenes.UnitID = Zones.UnitID WHERE Scenes.Scene = 17");
    exec("UPDATE Accessories SET Type = 1, [Function] = 1 WHERE ID = 1");
    exec("INSERT INTO Buttons (AccessoryID, Button, ID1) VALUES (1, -1, 255)");
    exec("UPDATE Accessories SET Type = 3, [Function] = 13, ID1 = True WHERE ID = 3");
    for (int b = 1; b <= 8; ++b) exec(QStringLiteral("INSERT INTO Buttons (AccessoryID, Button, ID1, ID2) VALUES (3, %1, 255, 3)").arg(b));
    exec("UPDATE Accessories SET Type = 1, [Function] = 80 WHERE ID = 17");
    for (int b = 1; b <= 2; ++b) exec(QStringLiteral("INSERT INTO Buttons (AccessoryID, Button, ID1) VALUES (17, %1, 1)").arg(b));
    exec("UPDATE Accessories SET Type = 5, [Function] = 93 WHERE ID = 20");  // no buttons of its own
    exec("UPDATE Accessories SET Type = 4, [Function] = 87 WHERE ID = 24");
    for (int b = 1; b <= 4; ++b) exec(QStringLiteral("INSERT INTO Buttons (AccessoryID, Button, ID1) VALUES (24, %1, 1)").arg(b));
    exec("INSERT INTO Panels (ID, Address, CircuitCount, PanelName) VALUES (1, 1, 48, 'PANEL 1')");
    for (int c = 1; c <= 48; ++c)
        exec(QStringLiteral("INSERT INTO Dimmers (Panel, Dimmer, LoadType, UnitID, ZoneID) VALUES (1, %1, 1, 1, %2)").arg(c).arg((c - 1) % 8 + 1));
    exec("INSERT INTO Panels (ID, Address, CircuitCount, PanelName) VALUES (5, 5, 0, 'PANEL 5')");  // circuits not listed yet
    exec("INSERT INTO Panels (ID, Address, CircuitCount, PanelName) VALUES (32, 32, 3, 'PANEL 32')");
    for (int c = 1; c <= 2; ++c) exec(QStringLiteral("INSERT INTO Dimmers (Panel, Dimmer, LoadType, UnitID, ZoneID) VALUES (32, %1, 1, 8, 32767)").arg(c));
    // A circuit wired to no zone, whose unit alone the unit's values are tried on: one wired to a
    // zone is its zone's unit's.
    exec("INSERT INTO Dimmers (Panel, Dimmer, LoadType, UnitID, ZoneID) VALUES (32, 3, 1, 0, 0)");
    exec("INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (1, 0, 100, 0, 1, 1)");
    exec("INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (1, 1, 450, 0, 5, 1)");
    exec("INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (1, 2, -30, 1, 0, 2)");
    exec("INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (2, 2, 30, 4, 34, 2)");
    exec("INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (1, 4, 1200, 0, 16, 255)");
    exec("INSERT INTO Calendars ([Month], [Day], Schedule) VALUES (1, 1, 2)");
    exec("INSERT INTO Calendars ([Month], [Day], Schedule) VALUES (12, 31, 4)");
    exec("UPDATE SuperSequence SET Scene = 3, Units = 1, Dwell = 60 WHERE Event = 1");
    exec("UPDATE SuperSequence SET Scene = 16, Units = 255, Dwell = 600 WHERE Event = 2");
    exec("UPDATE SQ_Control SET Address = 3, Type = 1, START = 1, PAUSE = 2, RESUME = 5");
    exec("UPDATE TC_Control SET Address = 16, Type = 0, [ON] = 1, [OFF] = 2");
    exec("UPDATE Cities SET Latitude = 407, Longitude = -741, Reference = -75, DLS_DeltaTime = 60, DLS_StartMonth = 3, "
         "DLS_EndMonth = 11, DLS_StartMonthDay = 2, DLS_EndMonthDay = -1, DLS_StartWeekDay = 1, DLS_EndWeekDay = 1, "
         "DLS_StartTime = 120, DLS_EndTime = 120");
    exec("UPDATE SysData SET T24ModeEnabled = 1, T24ModeScene = 15, T24ModeTimer = 120");
}

// The values a statement gives its field: its runs and its catalog's list.
std::set<long long> ValuesOf(const Stated& s, jet::Database db) {
    std::set<long long> values;
    for (const Run& r : s.runs)
        for (long long v = r.least; v <= r.most; ++v) values.insert(v);
    if (s.catalog) {
        jet::Recordset rs = db.OpenRecordset(QString::fromLatin1(s.catalog), jet::dbOpenSnapshot);
        for (; !rs.AtEOF(); rs.MoveNext()) values.insert(vb::NzInt(rs.Fields(0).Value()));
    }
    return values;
}

// A statement's values to try: inside, the ends of each run of them (of a catalog's, the least and
// the most); past, the first value beyond each end (of a catalog's, beyond its least and most, and
// the first value between them the catalog does not list).
struct Tries {
    std::vector<long long> inside, past;
};
Tries TriesOf(const Stated& s, const std::set<long long>& values) {
    Tries t;
    if (values.empty()) return t;
    if (s.catalog) {
        t.inside = {*values.begin(), *values.rbegin()};
        t.past = {*values.begin() - 1, *values.rbegin() + 1};
        for (long long v = *values.begin(); v <= *values.rbegin(); ++v)
            if (!values.count(v)) {
                t.past.push_back(v);
                break;
            }
        return t;
    }
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (!values.count(*it - 1)) {
            t.inside.push_back(*it);
            t.past.push_back(*it - 1);
        }
        if (!values.count(*it + 1)) {
            if (t.inside.back() != *it) t.inside.push_back(*it);
            t.past.push_back(*it + 1);
        }
    }
    std::sort(t.past.begin(), t.past.end());
    t.past.erase(std::unique(t.past.begin(), t.past.end()), t.past.end());
    return t;
}

// The SQL that puts v in the row of `s` whose field holds the value nearest to it (at an end, the row
// that holds that end), and in the rows that refer to that row by the field, as the program's writers
// keep them.
QString PutSql(const Stated& s, long long v) {
    const QString table = QString::fromLatin1(s.table), field = QString::fromLatin1(s.field);
    const QString row = QStringLiteral("(SELECT rowid FROM [%1] WHERE %2 ORDER BY [%3] IS NULL, abs([%3] - (%4)), rowid LIMIT 1)")
                            .arg(table, *s.rows ? QString::fromLatin1(s.rows) : QStringLiteral("1"), field)
                            .arg(v);
    QString sql;
    for (const fields::Reference& ref : fields::kReferences)
        if (fields::SameName(ref.toTable, s.table) && fields::SameName(ref.toField, s.field))
            sql += QStringLiteral("UPDATE [%1] SET [%2] = %3 WHERE [%2] = (SELECT [%4] FROM [%5] WHERE rowid = %6); ")
                       .arg(Name(ref.table), Name(ref.field))
                       .arg(v)
                       .arg(field, table, row);
    return sql + QStringLiteral("UPDATE [%1] SET [%2] = %3 WHERE rowid = %4").arg(table, field).arg(v).arg(row);
}

class FieldStatements : public ::testing::Test {
protected:
    void SetUp() override {
        app_ = std::make_unique<TempProgramFolder>();
        if (!UseProgramFolder(*app_)) GTEST_SKIP() << "the build made no data files";
        gWorkDir = work_.Path() + QLatin1Char('/');
        iniBefore_ = gIniPath;
        gIniPath = winDir_.WinDir() + QStringLiteral("/tavinor.ini");
        ResetProjectState();
        base_ = docs_.File(QStringLiteral("base.tav"));
        ASSERT_TRUE(QFile::copy(app_->File(QStringLiteral("mt_kpx.mdb")), base_));
        QFile(base_).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        jet::Database db = ProjectWorkspace().OpenDatabase(base_);
        {
            WorkspaceTransaction tx;
            FillBase(db);
            tx.Commit();
        }
        ASSERT_TRUE(AttachCatalogTables(db));
        const fields::Findings base = fields::CheckProject(db, fields::Door::Open);
        ASSERT_TRUE(base.Clean()) << base.Named(false, 20).toStdString();
        for (const Stated& s : Statements()) values_.push_back(ValuesOf(s, db));
        for (const jet::TableDef& t : db.TableDefs()) {
            if (t.IsLinked()) continue;
            for (const jet::Field& f : t.Fields()) types_[t.Name().toLower() + '.' + f.Name().toLower()] = f.Type();
        }
        DetachCatalogTables(db);
        db.Close();
    }
    void TearDown() override {
        ResetProjectState();
        forms::Forms::DestroyAll();
        FlushDeletes();
        gDeviceKind = 0;
        gIniPath = iniBefore_;
        ui::SetMousePointer(ui::vbDefault);
    }

    // A copy of the base, crafted; "" when the SQL failed, or (`aRow`) its last statement changed no row.
    QString Crafted(const QString& sql, bool aRow = false) {
        const QString file = docs_.File(QStringLiteral("crafted.tav"));
        QFile::remove(file);
        EXPECT_TRUE(QFile::copy(base_, file));
        QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        const int changed = Craft(file, sql);
        return changed < 0 || (aRow && changed == 0) ? QString() : file;
    }
    // What the checks every door runs find in the file.
    static fields::Findings Judged(const QString& file) {
        jet::Database db = ProjectWorkspace().OpenDatabase(file);
        AttachCatalogTables(db);
        fields::Findings found = fields::CheckProject(db, fields::Door::Open);
        DetachCatalogTables(db);
        db.Close();
        return found;
    }
    // The file with the statement's value v put in place; "" when it has no row for it.
    QString WithValue(const Stated& s, long long v) {
        QString file = Crafted(PutSql(s, v), true);
        if (file.isEmpty() && s.make) {
            // No row of the project is one the statement is for: its first row is made one.
            const QString first = QStringLiteral("UPDATE [%1] SET %2 WHERE rowid = (SELECT min(rowid) FROM [%1]); ")
                                      .arg(QString::fromLatin1(s.table), QString::fromLatin1(s.make));
            file = Crafted(first + PutSql(s, v), true);
        }
        return file;
    }

    std::unique_ptr<TempProgramFolder> app_;
    TempDir work_, docs_;
    TempWinDir winDir_;
    QString base_;
    QString iniBefore_;
    // Whether the engine's own field can hold v at all (a value it cannot is refused as such where a
    // file comes in, before any range is looked at).
    bool FieldHolds(const Stated& s, long long v) const {
        switch (types_.value(QString::fromLatin1(s.table).toLower() + '.' + QString::fromLatin1(s.field).toLower())) {
        case jet::dbByte: return v >= 0 && v <= 255;
        case jet::dbInteger: return v >= -32768 && v <= 32767;
        case jet::dbLong: return v >= INT_MIN && v <= INT_MAX;
        default: return true;
        }
    }

    std::vector<std::set<long long>> values_;  // each statement's, in order
    QHash<QString, int> types_;
};

// ---- Every field of the table has a statement of its own, and every count ---------------------

QString RowsOf(const fields::When& when) {
    const QString field = QStringLiteral("[%1]").arg(Name(when.field));
    switch (when.test) {
    case fields::Test::Equal: return QStringLiteral("%1 = %2").arg(field).arg(when.value);
    case fields::Test::NotEqual: return QStringLiteral("%1 <> %2").arg(field).arg(when.value);
    case fields::Test::Below: return QStringLiteral("%1 < %2").arg(field).arg(when.value);
    case fields::Test::Above: return QStringLiteral("%1 > %2").arg(field).arg(when.value);
    case fields::Test::Always: break;
    }
    return QString();
}

TEST_F(FieldStatements, EveryFieldAndCountOfTheTableHasAStatementOfItsOwn) {
    const std::vector<Stated> statements = Statements();
    std::vector<bool> used(statements.size());
    for (const fields::Range& r : fields::All()) {
        if (r.kind != fields::Kind::Number) continue;
        const QString rows = RowsOf(r.when);
        bool found = false;
        for (size_t i = 0; i < statements.size(); ++i) {
            const Stated& s = statements[i];
            if (fields::SameName(s.table, r.table) && fields::SameName(s.field, r.field) && rows == QLatin1String(s.rows)) {
                found = true;
                used[i] = true;
            }
        }
        EXPECT_TRUE(found) << "no statement of " << r.table << "." << r.field << (rows.isEmpty() ? "" : " where ") << rows.toStdString();
    }
    for (size_t i = 0; i < statements.size(); ++i)
        EXPECT_TRUE(used[i]) << "a statement of a field the table has no range of: " << statements[i].table << "." << statements[i].field << " "
                             << statements[i].rows;
    const std::vector<StatedCount> counts = StatedCounts();
    for (const fields::Count& c : fields::kCounts)
        EXPECT_TRUE(std::any_of(counts.begin(), counts.end(), [&](const StatedCount& s) { return fields::SameName(s.table, c.table); }))
            << "no statement of how many rows of " << c.table << " the system holds";
    for (const StatedCount& s : counts) EXPECT_NE(fields::CountOf(s.table), nullptr) << "a count of " << s.table << " the table has not";
}

// ---- Each field takes what its statement gives, and nothing past it -------------------------------

class EachField : public FieldStatements, public ::testing::WithParamInterface<std::string> {};

std::vector<std::string> StatedTables() {
    std::vector<std::string> tables;
    for (const Stated& s : Statements())
        if (std::find(tables.begin(), tables.end(), s.table) == tables.end()) tables.emplace_back(s.table);
    return tables;
}

// Every value at the end of a run of a field's values is one the checks take (the project stays
// clean); the first past each end is one they find as that field's ("<value> is none the system
// takes" or "knows"), and File > Open refuses the file or tells it, never transferred.
TEST_P(EachField, TakesItsStatedValuesAndRefusesOnePastEachEnd) {
    const std::vector<Stated> statements = Statements();
    int tried = 0;
    for (size_t i = 0; i < statements.size(); ++i) {
        const Stated& s = statements[i];
        if (GetParam() != s.table) continue;
        const Tries tries = TriesOf(s, values_[i]);
        ASSERT_FALSE(tries.inside.empty()) << s.field;
        for (const long long v : tries.inside) {
            SCOPED_TRACE(QStringLiteral("%1.%2 %3 = %4").arg(QLatin1String(s.table), QLatin1String(s.field), QLatin1String(s.rows)).arg(v).toStdString());
            const QString file = WithValue(s, v);
            ASSERT_FALSE(file.isEmpty()) << "no row to put the value in";
            const fields::Findings found = Judged(file);
            EXPECT_TRUE(found.Clean()) << "a value the field holds, not taken:\n" << found.Named(false, 10).toStdString();
            ++tried;
        }
        for (const long long v : tries.past) {
            SCOPED_TRACE(QStringLiteral("%1.%2 %3 = %4 (past)").arg(QLatin1String(s.table), QLatin1String(s.field), QLatin1String(s.rows)).arg(v).toStdString());
            const QString file = WithValue(s, v);
            ASSERT_FALSE(file.isEmpty()) << "no row to put the value in";
            if (FieldHolds(s, v)) {
                const fields::Findings found = Judged(file);
                const QString its = QStringLiteral(" %1 is none the system ").arg(v);
                EXPECT_TRUE(std::any_of(found.all.begin(), found.all.end(), [&](const fields::Finding& f) { return f.Text().contains(its); }))
                    << "not found as the field's:\n" << found.Named(false, 10).toStdString();
            }
            // The door: refused, or told and not transferred.
            ToldPrompts told;
            const OpenOutcome outcome = OpenProjectFile(file);
            ASSERT_EQ(told.Texts().size(), 1) << told.All().toStdString();
            if (outcome == OpenOutcome::Opened) {
                EXPECT_TRUE(told.Texts()[0].contains(QLatin1String("nothing of the project is transferred"))) << told.All().toStdString();
                EXPECT_FALSE(fields::WhyNotSent(gProjectDB, fields::Door::TransferRun).isEmpty());
            } else {
                EXPECT_EQ(outcome, OpenOutcome::Rejected) << told.All().toStdString();
                EXPECT_TRUE(gProjectDB.IsNothing());
            }
            ResetProjectState();
            ++tried;
        }
    }
    EXPECT_GT(tried, 0);
}

INSTANTIATE_TEST_SUITE_P(EveryTable, EachField, ::testing::ValuesIn(StatedTables()), [](const ::testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    std::replace(name.begin(), name.end(), '_', 'x');
    return name;
});

// ---- Each kind holds its stated rows and no more ----------------------------------------------------

// A project holding as many rows of a kind as the system holds (in all, and in its fullest group) is
// clean; one more is found, by its count; a kind every project holds so many of, one fewer too.
TEST_F(FieldStatements, EachKindHoldsItsStatedRowsAndNoMore) {
    const auto countFound = [](const fields::Findings& found, int n, int most) {
        const QString many = QStringLiteral("%1 ").arg(n);
        const QStringList bounds{QStringLiteral("than the %1 ").arg(most), QStringLiteral("holds %1").arg(most)};
        return std::any_of(found.all.begin(), found.all.end(), [&](const fields::Finding& f) {
            return f.fault.contains(many) && std::any_of(bounds.begin(), bounds.end(), [&](const QString& b) { return f.fault.contains(b); });
        });
    };
    for (const StatedCount& c : StatedCounts()) {
        SCOPED_TRACE(c.table);
        const auto fill = [&](int n) {
            QString sql = QString::fromLatin1(c.fill);
            if (sql.contains(QLatin1String("%2"))) sql = sql.arg(n).arg(QString::fromLatin1(kEightUnitsOfEight));
            else sql = sql.arg(n);
            return Crafted(sql);
        };
        {
            const QString file = fill(c.most);
            ASSERT_FALSE(file.isEmpty());
            const fields::Findings found = Judged(file);
            EXPECT_TRUE(found.Clean()) << c.most << " rows, as many as the system holds:\n" << found.Named(false, 10).toStdString();
        }
        if (c.keptMost) {
            // The device's count is no finding: past it up to what a project keeps is clean, one more
            // is found, in all and in a group.
            const auto judged = [&](const QString& sql) {
                const QString file = Crafted(sql);
                EXPECT_FALSE(file.isEmpty());
                return file.isEmpty() ? fields::Findings{} : Judged(file);
            };
            for (const int n : {c.most + 1, c.keptMost}) {
                const fields::Findings found = judged(QString::fromLatin1(c.keptFill).arg(n));
                EXPECT_TRUE(found.Clean()) << n << " rows, no more than a project keeps:\n" << found.Named(false, 10).toStdString();
            }
            EXPECT_TRUE(countFound(judged(QString::fromLatin1(c.keptFill).arg(c.keptMost + 1)), c.keptMost + 1, c.keptMost)) << c.keptMost + 1;
            for (const int n : {c.perMost + 1, c.keptPerMost}) {
                const fields::Findings found = judged(QString::fromLatin1(c.groupFill).arg(n));
                EXPECT_TRUE(found.Clean()) << n << " in a group, no more than a project keeps:\n" << found.Named(false, 10).toStdString();
            }
            EXPECT_TRUE(countFound(judged(QString::fromLatin1(c.groupFill).arg(c.keptPerMost + 1)), c.keptPerMost + 1, c.keptPerMost))
                << c.keptPerMost + 1 << " in a group";
            continue;
        }
        std::vector<int> past{c.most + 1};
        if (c.fixed) past.push_back(c.most - 1);
        for (const int n : past) {
            const QString file = fill(n);
            ASSERT_FALSE(file.isEmpty());
            const fields::Findings found = Judged(file);
            EXPECT_TRUE(countFound(found, n, c.most)) << n << " rows:\n" << found.Named(false, 10).toStdString();
        }
        if (!c.per) continue;
        for (const int n : {c.perMost, c.perMost + 1}) {
            const QString file = Crafted(QString::fromLatin1(c.groupFill).arg(n));
            ASSERT_FALSE(file.isEmpty());
            const fields::Findings found = Judged(file);
            if (n == c.perMost)
                EXPECT_TRUE(found.Clean()) << n << " in a group, as many as the system holds:\n" << found.Named(false, 10).toStdString();
            else
                EXPECT_TRUE(countFound(found, n, c.perMost)) << n << " in a group:\n" << found.Named(false, 10).toStdString();
        }
    }
}

// ---- The ends of every field the device is sent, as the device keeps them ---------------------------

// The device as the simulator holds it after a transfer: its units, accessories and panels, by
// address, and its memory.
struct Device {
    QJsonObject units[9], accessories[25];
    QHash<int, QJsonObject> panels;
    QByteArray memory = QByteArray(0x10000, char(0xFF));

    int Byte(int at) const { return quint8(memory[at]); }
    int Word(int at) const { return Byte(at) * 256 + Byte(at + 1); }
    int SignedWord(int at) const { return qint16(quint16(Word(at))); }
    // Half-byte `index` from `at`, the high half of each byte first.
    int HalfByte(int at, int index) const { return index % 2 == 0 ? Byte(at + index / 2) >> 4 : Byte(at + index / 2) & 0xF; }
    QJsonObject Scene(int unit, int scene) const {
        for (const QJsonValue& v : units[unit].value("scenes").toArray())
            if (v.toObject().value("scene").toInt() == scene) return v.toObject();
        return {};
    }
    QJsonObject Dimmer(int panel, int dimmer) const {
        for (const QJsonValue& v : panels.value(panel).value("dimmers").toArray())
            if (v.toObject().value("dimmer").toInt() == dimmer) return v.toObject();
        return {};
    }
};

Device DeviceOf(const QJsonObject& saved) {
    Device d;
    for (const QJsonValue& v : saved.value("units").toArray()) d.units[qBound(0, v.toObject().value("address").toInt(), 8)] = v.toObject();
    for (const QJsonValue& v : saved.value("accessories").toArray())
        d.accessories[qBound(0, v.toObject().value("address").toInt(), 24)] = v.toObject();
    for (const QJsonValue& v : saved.value("panels").toArray()) d.panels.insert(v.toObject().value("address").toInt(), v.toObject());
    // S1 lines: the count of address, data and checksum bytes, the address, the data.
    for (const QJsonValue& v : saved.value("memory").toArray()) {
        const QByteArray line = v.toString().toLatin1();
        if (!line.startsWith("S1")) continue;
        const QByteArray bytes = QByteArray::fromHex(line.mid(2));
        if (bytes.size() < 4) continue;
        const int at = quint8(bytes[1]) * 256 + quint8(bytes[2]);
        const QByteArray data = bytes.mid(3, quint8(bytes[0]) - 3);
        d.memory.replace(at, std::min<int>(int(data.size()), 0x10000 - at), data.left(0x10000 - at));
    }
    return d;
}

// A level code as the unit reads it back: D0 unaffected, else the percent its code stands for.
long long LevelOf(const QString& code) {
    if (code == QLatin1String("D0")) return -1;
    bool ok = false;
    const int c = code.toInt(&ok, 16);
    if (!ok) return -1000;
    return c == 1 ? 1 : c * 25 / 32;
}
// A wallstation's button code: FF none, 0 the last button of its kind, else the button.
long long ButtonOf(int code, int lastButton) { return code == 0xFF ? 0 : code == 0 ? lastButton : code; }
// An astronomic slot's offset with its sign: before the sun event (types 1 and 3) negative.
long long SunOffsetAt(const Device& d, int slot) {
    const int type = d.Byte(slot) / 8;
    return type == 1 || type == 3 ? -d.Byte(slot + 1) : d.Byte(slot + 1);
}

// The project sent: unit 1 (family 65, code revision 5A, so it takes the PLL setting) and unit 2 of
// eight zones each, a keypad at 5 whose reply code sends each unit's zone byte, panel 32 with its
// circuits 1 and 48, one event in each schedule (a sun event of each kind in Weekend's), a calendar exception on
// 31 December, a super-sequence step, both control wallstations and a daylight-saving rule.
const char* const kSentProject =
    "UPDATE Units SET Type = 6508, Zones = 8, Name = 'Hall' WHERE ID = 1; "
    "UPDATE Units SET Type = 6508, Zones = 8, Name = 'Stage' WHERE ID = 2; "
    // Units on the other addresses, for a unit set to name every one of them.
    "UPDATE Units SET Type = 6102, Zones = 2, Name = 'Room' WHERE ID >= 3; "
    "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 15) "
    "INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) SELECT i + 1, i / 8 + 1, i % 8 + 1, 'ZONE', 1 FROM n; "
    "INSERT INTO Presets (SceneID, ZoneID, Intensity) SELECT Scenes.ID, Zones.ID, CASE WHEN Scenes.Scene = 17 THEN 0 ELSE 50 END "
    "FROM Scenes INNER JOIN Zones ON Scenes.UnitID = Zones.UnitID; "
    "UPDATE Accessories SET Type = 7, [Function] = 4, Name = 'Keypad' WHERE ID = 5; "
    "INSERT INTO Buttons (AccessoryID, Button, ID1, ID2, ID3, ID4, ID5, ID6, ID7, ID8) VALUES (5, -1, 1, 1, 1, 1, 1, 1, 1, 1); "
    "INSERT INTO Panels (ID, Address, CircuitCount, PanelName) VALUES (32, 32, 48, 'PANEL 32'); "
    "INSERT INTO Dimmers (Panel, Dimmer, LoadType, UnitID, ZoneID) VALUES (32, 1, 1, 0, 0); "
    "INSERT INTO Dimmers (Panel, Dimmer, LoadType, UnitID, ZoneID) VALUES (32, 48, 1, 2, 16); "
    "INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (1, 1, 450, 0, 5, 1); "
    "INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (1, 2, -30, 1, 5, 1); "
    "INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (2, 2, 30, 2, 5, 1); "
    "INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (3, 2, -30, 3, 5, 1); "
    "INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (4, 2, 30, 4, 5, 1); "
    "INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (1, 3, 30, 2, 5, 1); "
    "INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (1, 4, 600, 0, 5, 1); "
    "INSERT INTO Calendars ([Month], [Day], Schedule) VALUES (12, 31, 3); "
    "UPDATE SuperSequence SET Scene = 3, Units = 1, Dwell = 60 WHERE Event = 1; "
    "UPDATE SQ_Control SET Address = 3, Type = 1, START = 1, PAUSE = 2, RESUME = 3; "
    "UPDATE TC_Control SET Address = 4, Type = 0, [ON] = 1, [OFF] = 2; "
    "UPDATE Cities SET Latitude = 407, Longitude = -741, Reference = -75, DLS_DeltaTime = 60, DLS_StartMonth = 3, "
    "DLS_EndMonth = 11, DLS_StartMonthDay = 2, DLS_EndMonthDay = -1, DLS_StartWeekDay = 1, DLS_EndWeekDay = 1, "
    "DLS_StartTime = 120, DLS_EndTime = 120; "
    "UPDATE SysData SET T24ModeEnabled = 1, T24ModeScene = 15, T24ModeTimer = 120; ";

// The device the project is sent to: the two units (unit 2 of a code revision that takes every load
// type), the keypad and the panel, whose circuits hold load type 5 until they are sent another.
QJsonObject SentToDevice() {
    QJsonObject state = DevSim::DefaultState();
    QJsonArray units{QJsonObject{{"address", 1}, {"family", 65}, {"zones", 8}, {"rev", 0x5A}},
                     QJsonObject{{"address", 2}, {"family", 65}, {"zones", 8}, {"rev", 0x78}}};
    for (int address = 3; address <= 8; ++address) units.append(QJsonObject{{"address", address}, {"family", 61}, {"zones", 2}, {"rev", 0x78}});
    state["units"] = units;
    state["accessories"] = QJsonArray{QJsonObject{{"address", 5}, {"code", 8}, {"firstByte", 0}, {"rru", QJsonArray{}}}};
    state["panels"] = QJsonArray{QJsonObject{
        {"address", 32},
        {"dimmers", QJsonArray{QJsonObject{{"dimmer", 1}, {"loadType", 5}}, QJsonObject{{"dimmer", 48}, {"loadType", 5}}}}}};
    return state;
}

// A field the device is sent, at both ends of its values, and where the device keeps it.
struct Sent {
    const char* table;
    const char* field;
    const char* rows;  // the statement it is ("" all)
    long long least, most;
    QString put;  // the SQL that puts the value (%1) in the project sent
    std::function<long long(const Device&)> taken;
    std::function<long long(long long)> kept{};  // what the device keeps of a value (the value itself)
};

std::vector<Sent> SentFields() {
    const int kSchedule1 = 0x3000, kSchedule2 = 0x3100, kSchedule3 = 0x3200, kSchedule4 = 0x3300;
    const int kSuper = 0x3400, kLocation = 0x3F80, kWeekMap = 0xB750, kControls = 0xB759, kAfterHours = 0xB760;
    std::vector<Sent> sent = {
        {"SysData", "T24ModeScene", "", 0, 16, "UPDATE SysData SET T24ModeScene = %1", [=](const Device& d) { return d.Byte(kAfterHours); }},
        {"SysData", "T24ModeTimer", "", 2, 120, "UPDATE SysData SET T24ModeTimer = %1", [=](const Device& d) { return d.Byte(kAfterHours + 2); }},
        {"Units", "PLL", "", 0, 15, "UPDATE Units SET PLL = %1 WHERE ID = 1", [](const Device& d) { return d.units[1].value("pll").toInt(); }},
        {"Units", "ZoneOverride", "", 0, 4, "UPDATE Units SET ZoneOverride = %1 WHERE ID = 1",
         [](const Device& d) { return d.units[1].value("mode").toInt(); }},
        {"Zones", "Loadtype", "", 0, 17, "UPDATE Zones SET Loadtype = %1 WHERE ID = 9",
         [](const Device& d) { return d.units[2].value("loadTypes").toArray().at(0).toInt(-1); }},
        {"Scenes", "Fade", "", 0, 119, "UPDATE Scenes SET Fade = %1 WHERE UnitID = 1 AND Scene = 1",
         [](const Device& d) { return d.Scene(1, 1).value("fade").toInt(-1); }},
        // 100, which no level code stands for, is kept as the unit's most.
        {"Presets", "Intensity", "", -1, 100,
         "UPDATE Presets SET Intensity = %1 WHERE ZoneID = 1 AND SceneID = (SELECT ID FROM Scenes WHERE UnitID = 1 AND Scene = 2)",
         [](const Device& d) { return LevelOf(d.Scene(1, 2).value("levels").toArray().at(0).toString()); },
         [](long long v) { return std::min<long long>(v, 99); }},
        // Load type 0 sends a circuit no load type: it keeps its own.
        {"Dimmers", "LoadType", "", 0, 8, "UPDATE Dimmers SET LoadType = %1 WHERE Panel = 32 AND Dimmer = 48",
         [](const Device& d) { return d.Dimmer(32, 48).value("loadType").toInt(-1); }, [](long long v) { return v == 0 ? 5 : v; }},
        {"Events", "Time", "[Type] = 0", 0, 1439, "UPDATE Events SET [Time] = %1 WHERE Schedule = 1",
         [=](const Device& d) { return d.Word(kSchedule1 + 4); }},
        {"Events", "Time", "[Type] = 1", -120, 0, "UPDATE Events SET [Time] = %1 WHERE Schedule = 2 AND Type = 1",
         [=](const Device& d) { return SunOffsetAt(d, kSchedule2 + 4); }},
        {"Events", "Time", "[Type] = 2", 0, 120, "UPDATE Events SET [Time] = %1 WHERE Schedule = 2 AND Type = 2",
         [=](const Device& d) { return SunOffsetAt(d, kSchedule2 + 8); }},
        {"Events", "Time", "[Type] = 3", -120, 0, "UPDATE Events SET [Time] = %1 WHERE Schedule = 2 AND Type = 3",
         [=](const Device& d) { return SunOffsetAt(d, kSchedule2 + 12); }},
        {"Events", "Time", "[Type] = 4", 0, 120, "UPDATE Events SET [Time] = %1 WHERE Schedule = 2 AND Type = 4",
         [=](const Device& d) { return SunOffsetAt(d, kSchedule2 + 16); }},
        {"Events", "Type", "", 0, 4, "UPDATE Events SET Type = %1 WHERE Schedule = 3", [=](const Device& d) {
             const int kind = d.Byte(kSchedule3 + 4);
             return kind <= 5 ? 0 : kind / 8;  // a timed slot begins with its time's high byte
         }},
        {"Events", "CommandID", "", 0, 41, "UPDATE Events SET CommandID = %1 WHERE Schedule = 1", [=](const Device& d) { return d.Byte(kSchedule1 + 7); }},
        {"Events", "CommandID", "", 16, 32, "UPDATE Events SET CommandID = %1 WHERE Schedule = 4", [=](const Device& d) { return d.Byte(kSchedule4 + 7); }},
        {"Events", "DeviceID", "", 0, 255, "UPDATE Events SET DeviceID = %1 WHERE Schedule = 1", [=](const Device& d) { return d.Byte(kSchedule1 + 6); }},
        {"Calendars", "Schedule", "", 0, 4, "UPDATE Calendars SET Schedule = %1", [](const Device& d) { return d.HalfByte(0xB670, 11 * 32 + 30); }},
        {"SuperSequence", "Scene", "[Event] <> 61", 0, 16, "UPDATE SuperSequence SET Scene = %1 WHERE Event = 1",
         [=](const Device& d) { return d.Byte(kSuper + 1); }},
        {"SuperSequence", "Scene", "[Event] = 61", 238, 255, "UPDATE SuperSequence SET Scene = %1 WHERE Event = 61",
         [=](const Device& d) { return d.Byte(kSuper + 5); }},
        {"SuperSequence", "Units", "", 0, 255, "UPDATE SuperSequence SET Units = %1 WHERE Event = 1", [=](const Device& d) { return d.Byte(kSuper); }},
        {"SuperSequence", "Dwell", "", 0, 32767, "UPDATE SuperSequence SET Dwell = %1 WHERE Event = 1", [=](const Device& d) { return d.Word(kSuper + 2); }},
        // The device numbers a wallstation's address from 0; FF none.
        {"SQ_Control", "Address", "", 0, 16, "UPDATE SQ_Control SET Address = %1",
         [=](const Device& d) { return d.Byte(kControls) == 0xFF ? 0 : d.Byte(kControls) + 1; }},
        {"TC_Control", "Address", "", 0, 16, "UPDATE TC_Control SET Address = %1",
         [=](const Device& d) { return d.Byte(kControls + 4) == 0xFF ? 0 : d.Byte(kControls + 4) + 1; }},
    };
    int at = kControls + 1;
    for (const char* button : {"START", "PAUSE", "RESUME"}) {
        sent.push_back({"SQ_Control", button, "[Type] <> 0", 0, 5, QStringLiteral("UPDATE SQ_Control SET [%1] = ").arg(QLatin1String(button)) + "%1",
                        [=](const Device& d) { return ButtonOf(d.Byte(at), 5); }});
        ++at;
    }
    at = kControls + 5;
    for (const char* button : {"ON", "OFF"}) {
        sent.push_back({"TC_Control", button, "[Type] = 0", 0, 2, QStringLiteral("UPDATE TC_Control SET [%1] = ").arg(QLatin1String(button)) + "%1",
                        [=](const Device& d) { return ButtonOf(d.Byte(at), 2); }});
        ++at;
    }
    // Each unit's zone byte, as the keypad's reply code sends it: a unit's number, then its byte.
    static const char* const kIds[] = {"ID1", "ID2", "ID3", "ID4", "ID5", "ID6", "ID7", "ID8"};
    for (int k = 1; k <= 8; ++k)
        sent.push_back({"Buttons", kIds[k - 1], "", 0, 255,
                        QStringLiteral("UPDATE Buttons SET ID%1 = ").arg(k) + "%1 WHERE AccessoryID = 5",
                        [k](const Device& d) { return d.accessories[5].value("rru").toArray().at(2 * k - 1).toInt(-1); }});
    static const char* const kDays[] = {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"};
    for (int i = 0; i < 7; ++i)
        sent.push_back({"Weekmap", kDays[i], "", 0, 4, QStringLiteral("UPDATE Weekmap SET [%1] = ").arg(QLatin1String(kDays[i])) + "%1",
                        [=](const Device& d) { return d.Byte(kWeekMap + i); }});
    // The location record: every field of the location as a signed word, in this order.
    struct Located {
        const char* field;
        const char* rows;
        long long least, most;
    };
    const Located located[] = {{"ID", "", 0, 32767},
                               {"StateID", "", 0, 32767},
                               {"CountryID", "", 0, 32767},
                               {"TimezoneID", "", 0, 32767},
                               {"Latitude", "", -900, 900},
                               {"Longitude", "", -1800, 1800},
                               {"Reference", "", -180, 210},
                               {"DLS_StartMonth", kWithDaylightSaving, 1, 12},
                               {"DLS_EndMonth", kWithDaylightSaving, 1, 12},
                               {"DLS_StartMonthDay", kWithDaylightSaving, -2, 4},
                               {"DLS_EndMonthDay", kWithDaylightSaving, -2, 4},
                               {"DLS_StartWeekDay", kWithDaylightSaving, 1, 7},
                               {"DLS_EndWeekDay", kWithDaylightSaving, 1, 7},
                               {"DLS_StartTime", kWithDaylightSaving, 0, 1439},
                               {"DLS_EndTime", kWithDaylightSaving, 0, 1439},
                               {"DLS_DeltaTime", "", 0, 120}};
    for (int i = 0; i < 16; ++i)
        sent.push_back({"Cities", located[i].field, located[i].rows, located[i].least, located[i].most,
                        QStringLiteral("UPDATE Cities SET [%1] = ").arg(QLatin1String(located[i].field)) + "%1",
                        [=](const Device& d) { return d.SignedWord(kLocation + 2 * i); }});
    return sent;
}

// Every field the device is sent, at each end of its values, in one project each way: the project
// opens clean, goes whole to the simulator (which refuses what the device would), and the device
// keeps each value where it keeps that field.
TEST_F(FieldStatements, TheEndsOfEveryFieldSentAreTakenByTheDevice) {
    const std::vector<Sent> sent = SentFields();
    const std::vector<Stated> statements = Statements();
    // Each value sent is the end of a run of its field's values, and the least and the most of them
    // are sent.
    std::map<size_t, std::set<long long>> sentOf;
    for (const Sent& f : sent) {
        size_t i = 0;
        while (i < statements.size() && !(fields::SameName(statements[i].table, f.table) && fields::SameName(statements[i].field, f.field) &&
                                          QLatin1String(statements[i].rows) == QLatin1String(f.rows)))
            ++i;
        ASSERT_LT(i, statements.size()) << "no statement of " << f.table << "." << f.field;
        const std::vector<long long> ends = TriesOf(statements[i], values_[i]).inside;
        for (const long long v : {f.least, f.most}) {
            EXPECT_NE(std::find(ends.begin(), ends.end(), v), ends.end()) << f.table << "." << f.field << ": " << v << " ends no run of its values";
            sentOf[i].insert(v);
        }
    }
    for (const auto& [i, values] : sentOf)
        EXPECT_TRUE(values.count(*values_[i].begin()) && values.count(*values_[i].rbegin()))
            << statements[i].table << "." << statements[i].field << ": its least and its most are not both sent";
    DevSim sim(SentToDevice());
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    sim.PointTelnet();
    // The link's time-outs as the settings make them (a delay of a second).
    const float delayBefore = CommunicationDelay;
    CommunicationDelay = 1;
    ComputeLinkTimeouts();
    // The sun-time table is computed by the program's library.
    horarium::HorariumLibrary::Program().SetFolder(QStringLiteral(TAV_TEST_APP_DIR));
    for (const bool most : {false, true}) {
        SCOPED_TRACE(most ? "every field at its most" : "every field at its least");
        QString sql = QString::fromLatin1(kSentProject);
        for (const Sent& f : sent) sql += QString(f.put).arg(most ? f.most : f.least) + QStringLiteral("; ");
        const QString file = docs_.File(QStringLiteral("sent.tav"));
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(app_->File(QStringLiteral("mt_kpx.mdb")), file));
        QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        ASSERT_GE(Craft(file, sql), 0);
        {
            ToldPrompts told;
            ASSERT_EQ(OpenProjectFile(file), OpenOutcome::Opened) << told.All().toStdString();
            ASSERT_EQ(told.Texts(), QStringList()) << "the project holds what the system does not take";
        }
        gDeviceKind = kDeviceInterface;
        gPartialTransfer = false;
        gProgramFileName = gProgramUnitNames = gProgramPowerPanels = true;
        gProgramUnit.fill(true);
        gProgramAccessory.fill(true);
        gProgramAccessory[16] = false;  // the interface device itself
        gProgramTimeFeatures.fill(true);
        {
            ToldPrompts told([](const ui::Prompt& p) {
                if (p.text.contains(QLatin1String("Online Mode"))) return ui::Answer{ui::vbNo};
                return PromptScript::SafeAnswer(p);
            });
            auto* form = forms::Forms::Get<Compil>(QStringLiteral("Compil"));
            form->Show();
            sim.Settle();
            const QString log = sim.LogText();
            EXPECT_EQ(form->LastOutcome(), "complete") << told.All().toStdString() << "\n" << log.mid(log.indexOf(QLatin1String(":pps")) - 300, 3000).toStdString();
        }
        forms::Forms::DestroyAll();
        FlushDeletes();
        const Device device = DeviceOf(sim.SavedState());
        for (const Sent& f : sent) {
            const long long v = most ? f.most : f.least;
            EXPECT_EQ(f.taken(device), f.kept ? f.kept(v) : v) << f.table << "." << f.field << " " << f.rows << " sent as " << v;
        }
        ResetProjectState();
    }
    CommunicationDelay = delayBefore;
    ComputeLinkTimeouts();
    horarium::HorariumLibrary::Program().SetFolder(QString());
}

}  // namespace
