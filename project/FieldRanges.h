// What every stored field of a project may hold, as the device and the program mean it, and how many
// rows of each kind the system holds: stated here once, for every door. The editors take their limits
// from these entries, every way a project comes in (File > Open, a dead run's working copy, File >
// Import, a read-back, the wizard) is checked against them (ProjectCheck.h), and the transfer sends
// nothing of a project that breaks them. A field of the schema without an entry here fails the test
// that walks the template's fields, so a new field cannot be missed.
//
// Window-free and database-free: plain values the compiler can read, so that a limit elsewhere is
// written as a reference to its entry here (fields::kFade.span.most).
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

namespace fields {

// What a field holds.
enum class Kind {
    Number,   // a whole number within `span` (or `also`, or the catalog's `list`)
    Flag,     // True (-1) or False (0); the database layer stores nothing else in such a field
    Text,     // a text the field's size holds; the schema refuses a longer one
    Carried,  // kept as it came and read for nothing the device is sent (a revision, an old file's note)
};

// A list of the program's catalog a number must be on (besides the values of `also`).
enum class List {
    None,
    ZoneLoadTypes,      // LoadTypes.SetValue
    CircuitLoadTypes,   // CSLoadType.LoadTypeNumber
    UnitModels,         // Korvans.ID (0 no unit and -1 a further address among them)
    WallstationModels,  // Remotes.ID
    InterfaceModels,    // Interfaces.ID
    Functions,          // Functions.ID
};

// A run of whole numbers, least to most; empty when least > most.
struct Span {
    int least = 1;
    int most = 0;
    constexpr bool Empty() const { return least > most; }
    constexpr bool Holds(int v) const { return v >= least && v <= most; }
};

// Which rows of its table an entry holds for: those whose field `field` compares with `value` so.
enum class Test { Always, Equal, NotEqual, Below, Above };
struct When {
    std::string_view field{};
    Test test = Test::Always;
    int value = 0;
    constexpr bool Holds(int v) const {
        switch (test) {
        case Test::Always: return true;
        case Test::Equal: return v == value;
        case Test::NotEqual: return v != value;
        case Test::Below: return v < value;
        case Test::Above: return v > value;
        }
        return true;
    }
};

// One stored field (or the rows `when` picks of it) and the values it takes.
struct Range {
    std::string_view table;
    std::string_view field;  // spelled as the template spells it
    Kind kind = Kind::Number;
    std::string_view what{};  // the value in words, as the messages name it: "load type"
    Span span{};              // the values it takes (for a list: the numbers the device's field holds)
    Span also{};              // further values, apart from the span ("-1, unaffected")
    int step = 1;             // the values run from span.least in steps of this
    List list = List::None;   // a catalog list the value must be on, where the catalog is at hand
    When when{};
    // What an empty field is read as by everything that reads it; none: an empty field is a fault.
    std::optional<int> empty{};
    // The value places its row (a key, the row it belongs to): no editor shows a row whose place is
    // out of range, so such a row is refused where it comes in, never opened to be mended.
    bool placesRow = false;

    // Whether a number is one of its values (the list aside, which the catalog holds).
    constexpr bool Takes(int v) const {
        if (also.Holds(v)) return true;
        return span.Holds(v) && (v - span.least) % step == 0;
    }
};

// ---- The entries the editors and the other doors name --------------------------------------------

inline constexpr Range kUnitId{"Units", "ID", Kind::Number, "unit address", {1, 8}};
inline constexpr Range kUnitZones{"Units", "Zones", Kind::Number, "zone count", {0, 24}, {}, 1, List::None, {}, 0};
// Bits 0-1 the master slider (0 none, 1 the last zone, 2 the first), bits 2-3 the air gap.
inline constexpr Range kPll{"Units", "PLL", Kind::Number, "power setting", {0, 15}, {}, 1, List::None, {}, 0};
inline constexpr Range kTemporaryMode{"Units", "ZoneOverride", Kind::Number, "temporary mode", {0, 4}, {}, 1, List::None, {}, 0};
inline constexpr Range kUnitModel{"Units", "Type", Kind::Number, "model", {-1, 9999}, {}, 1, List::UnitModels};

inline constexpr Range kZoneNumber{"Zones", "Zone", Kind::Number, "zone number", {1, 24}};
inline constexpr Range kZoneLoadType{"Zones", "Loadtype", Kind::Number, "load type", {0, 255}, {}, 1, List::ZoneLoadTypes};

inline constexpr Range kSceneNumber{"Scenes", "Scene", Kind::Number, "scene number", {1, 17}};
// The fade code: 0 to 59 seconds, then 60 to 119 for 1 to 60 minutes.
inline constexpr Range kFade{"Scenes", "Fade", Kind::Number, "fade", {0, 119}};
inline constexpr int kMinuteFades = 59;  // a fade code above it counts minutes: code - 59
inline constexpr int kFadeShownMost = kFade.span.most - kMinuteFades;  // the most a fade shows, in seconds or minutes
// A preset's level, -1 unaffected; a shade zone's position (0 stop, 1 open, 2 close, 3-5 the presets).
inline constexpr Range kIntensity{"Presets", "Intensity", Kind::Number, "level", {-1, 100}, {}, 1, List::None, {}, -1};

inline constexpr Range kAccessoryId{"Accessories", "ID", Kind::Number, "accessory address", {1, 24}};
inline constexpr int kLastWallstation = 15;  // addresses 1..15 wallstations and remotes, 16 the interface device
inline constexpr Range kButton{"Buttons", "Button", Kind::Number, "button", {1, 8}, {-1, -1}};
inline constexpr Range kButtonZones{"Buttons", "ID1", Kind::Number, "zone set", {0, 255}, {}, 1, List::None, {}, 0};

inline constexpr Range kPanelAddress{"Panels", "Address", Kind::Number, "panel address", {1, 32}};
// 0: a panel whose circuits are not listed yet (the wizard's before they are answered).
inline constexpr Range kCircuitCount{"Panels", "CircuitCount", Kind::Number, "circuit count", {0, 48}};
inline constexpr Range kCircuit{"Dimmers", "Dimmer", Kind::Number, "circuit number", {1, 48}};
inline constexpr Range kCircuitLoadType{"Dimmers", "LoadType", Kind::Number, "load type", {0, 255}, {}, 1, List::CircuitLoadTypes, {}, 0};

inline constexpr Range kScheduleIndex{"Schedules", "Index", Kind::Number, "schedule", {0, 4}};
// 1-4 the schedules the time clock runs; 0 (Suspend) is kept and never sent.
inline constexpr Range kEventSchedule{"Events", "Schedule", Kind::Number, "schedule", {0, 4}};
inline constexpr Range kEventType{"Events", "Type", Kind::Number, "event type", {0, 4}};
inline constexpr Range kTimeOfDay{"Events", "Time", Kind::Number, "time of day", {0, 1439}, {}, 1, List::None, {"Type", Test::Equal, 0}};
// A sun event's offset in minutes, at most two hours either way; its sign is its kind's: negative
// before the sun event (types 1 and 3), positive after it (2 and 4). The device keeps the offset
// without its sign, so one of the other sign would be sent as the other side of the sun event.
inline constexpr int kMostSunOffset = 120;
inline constexpr Range kOffsetBeforeSunrise{"Events", "Time", Kind::Number, "offset before sunrise", {-kMostSunOffset, 0}, {}, 1, List::None, {"Type", Test::Equal, 1}};
inline constexpr Range kOffsetAfterSunrise{"Events", "Time", Kind::Number, "offset after sunrise", {0, kMostSunOffset}, {}, 1, List::None, {"Type", Test::Equal, 2}};
inline constexpr Range kOffsetBeforeSunset{"Events", "Time", Kind::Number, "offset before sunset", {-kMostSunOffset, 0}, {}, 1, List::None, {"Type", Test::Equal, 3}};
inline constexpr Range kOffsetAfterSunset{"Events", "Time", Kind::Number, "offset after sunset", {0, kMostSunOffset}, {}, 1, List::None, {"Type", Test::Equal, 4}};
// 0 the off scene, 1-16 a scene, 32-41 the other commands.
inline constexpr Range kEventCommand{"Events", "CommandID", Kind::Number, "command", {0, 16}, {32, 41}};
inline constexpr Range kUnitMask{"Events", "DeviceID", Kind::Number, "unit set", {0, 255}};

inline constexpr Range kCalendarMonth{"Calendars", "Month", Kind::Number, "month", {1, 12}};
inline constexpr Range kCalendarDay{"Calendars", "Day", Kind::Number, "day", {1, 31}};
inline constexpr Range kCalendarSchedule{"Calendars", "Schedule", Kind::Number, "schedule", {0, 4}};

inline constexpr Range kStep{"SuperSequence", "Event", Kind::Number, "step", {1, 61}};
inline constexpr int kRunModeStep = 61;  // the row that holds the run mode
inline constexpr Range kStepScene{"SuperSequence", "Scene", Kind::Number, "scene", {0, 16}, {}, 1, List::None,
                                  {"Event", Test::NotEqual, kRunModeStep}, -1};
inline constexpr int kRunAndLoop = 255, kRunOnce = 238;
inline constexpr Range kRunMode{"SuperSequence", "Scene", Kind::Number, "run mode", {kRunOnce, kRunOnce}, {kRunAndLoop, kRunAndLoop},
                                1, List::None, {"Event", Test::Equal, kRunModeStep}};
inline constexpr Range kStepUnits{"SuperSequence", "Units", Kind::Number, "unit set", {0, 255}, {}, 1, List::None, {}, 0};
inline constexpr Range kDwell{"SuperSequence", "Dwell", Kind::Number, "hold time", {0, 32767}, {}, 1, List::None, {}, 0};

inline constexpr Range kWallstationAddress{"SQ_Control", "Address", Kind::Number, "wallstation address", {0, 16}};
// 0 a two-button wallstation; any other number (an empty field too) a five-button one.
inline constexpr Range kWallstationType{"SQ_Control", "Type", Kind::Number, "wallstation kind", {-32768, 32767}, {}, 1, List::None, {}, 1};
// The button of a function: 0 none, 1-2 on a two-button wallstation, 1-5 on a five-button one.
inline constexpr Range kTwoButton{"SQ_Control", "START", Kind::Number, "button", {0, 2}, {}, 1, List::None, {"Type", Test::Equal, 0}};
inline constexpr Range kFiveButton{"SQ_Control", "START", Kind::Number, "button", {0, 5}, {}, 1, List::None, {"Type", Test::NotEqual, 0}};

inline constexpr Range kLatitude{"Cities", "Latitude", Kind::Number, "latitude", {-900, 900}};    // tenths of a degree
inline constexpr Range kLongitude{"Cities", "Longitude", Kind::Number, "longitude", {-1800, 1800}};
inline constexpr Range kMeridian{"Cities", "Reference", Kind::Number, "time zone's meridian", {-180, 210}};
// The daylight-saving shift in minutes; the rule's other fields count only while it is not 0.
inline constexpr Range kDaylightShift{"Cities", "DLS_DeltaTime", Kind::Number, "daylight-saving shift", {0, 120}, {}, 30};
inline constexpr When kWithDaylightSaving{"DLS_DeltaTime", Test::NotEqual, 0};
inline constexpr Range kRuleMonth{"Cities", "DLS_StartMonth", Kind::Number, "month", {1, 12}, {}, 1, List::None, kWithDaylightSaving};
inline constexpr Range kRuleOrdinal{"Cities", "DLS_StartMonthDay", Kind::Number, "week of the month", {1, 4}, {-2, -1}, 1, List::None,
                                    kWithDaylightSaving};
inline constexpr Range kRuleWeekday{"Cities", "DLS_StartWeekDay", Kind::Number, "weekday", {1, 7}, {}, 1, List::None, kWithDaylightSaving};
inline constexpr Range kRuleTime{"Cities", "DLS_StartTime", Kind::Number, "time of day", {0, 1439}, {}, 1, List::None, kWithDaylightSaving};

// After-hours mode is on for any value but 0 (its window stores 1; older files -1 or others).
inline constexpr Range kAfterHoursOn{"SysData", "T24ModeEnabled", Kind::Number, "after-hours setting", {-32768, 32767}, {}, 1, List::None, {}, 0};
inline constexpr Range kAfterHoursScene{"SysData", "T24ModeScene", Kind::Number, "after-hours scene", {0, 16}, {}, 1, List::None, {}, 15};
inline constexpr Range kAfterHoursTimeout{"SysData", "T24ModeTimer", Kind::Number, "after-hours time-out", {2, 120}, {}, 1, List::None, {}, 120};

// The same range as one that places its row.
constexpr Range Placing(Range r) {
    r.placesRow = true;
    return r;
}
// The same range under another field's name (the talk-to bytes of a button, a second weekday).
constexpr Range Also(const Range& r, std::string_view field) {
    Range copy = r;
    copy.field = field;
    return copy;
}
constexpr Range In(const Range& r, std::string_view table, std::string_view field, std::string_view what) {
    Range copy = r;
    copy.table = table;
    copy.field = field;
    copy.what = what;
    return copy;
}

// Every stored field of the project's tables, in the tables' order.
inline constexpr Range kRanges[] = {
    // SysData: project information and the after-hours settings.
    {"SysData", "FileType", Kind::Text},
    {"SysData", "RevNumber", Kind::Carried},
    {"SysData", "ProjName", Kind::Text},
    {"SysData", "Description", Kind::Text},
    {"SysData", "LastModified", Kind::Text},
    {"SysData", "LastCompilation", Kind::Carried},
    {"SysData", "LastDownload", Kind::Carried},
    {"SysData", "PreNumber", Kind::Carried},
    {"SysData", "DesignBy", Kind::Text},
    {"SysData", "CompanyBy", Kind::Text},
    {"SysData", "AddressBy", Kind::Text},
    {"SysData", "DesignFor", Kind::Text},
    {"SysData", "CompanyFor", Kind::Text},
    {"SysData", "AddressFor", Kind::Text},
    kAfterHoursOn,
    kAfterHoursScene,
    kAfterHoursTimeout,
    // Units.
    Placing(kUnitId),
    {"Units", "Address", Kind::Text},
    {"Units", "Name", Kind::Text},
    kUnitModel,
    kUnitZones,
    {"Units", "Available", Kind::Flag},
    kPll,
    kTemporaryMode,
    {"Units", "ID1", Kind::Flag}, {"Units", "ID2", Kind::Flag}, {"Units", "ID3", Kind::Flag}, {"Units", "ID4", Kind::Flag},
    {"Units", "ID5", Kind::Flag}, {"Units", "ID6", Kind::Flag}, {"Units", "ID7", Kind::Flag}, {"Units", "ID8", Kind::Flag},
    // Zones.
    Placing({"Zones", "ID", Kind::Number, "zone key", {1, 32767}}),
    Placing(In(kUnitId, "Zones", "UnitID", "unit")),
    Placing(kZoneNumber),
    {"Zones", "Name", Kind::Text},
    kZoneLoadType,
    // Scenes.
    Placing({"Scenes", "ID", Kind::Number, "scene key", {1, 32767}}),
    Placing(In(kUnitId, "Scenes", "UnitID", "unit")),
    Placing(kSceneNumber),
    {"Scenes", "Name", Kind::Text},
    kFade,
    // Presets.
    Placing({"Presets", "SceneID", Kind::Number, "scene key", {1, 32767}}),
    Placing({"Presets", "ZoneID", Kind::Number, "zone key", {1, 32767}}),
    kIntensity,
    // Accessories.
    Placing(kAccessoryId),
    In(kAccessoryId, "Accessories", "Address", "address"),
    {"Accessories", "Name", Kind::Text},
    {"Accessories", "Type", Kind::Number, "model", {0, 255}, {}, 1, List::WallstationModels, {"ID", Test::Below, kLastWallstation + 2}, 0},
    {"Accessories", "Type", Kind::Number, "model", {0, 255}, {}, 1, List::InterfaceModels, {"ID", Test::Above, kLastWallstation + 1}, 0},
    {"Accessories", "Function", Kind::Number, "function", {0, 255}, {0, 0}, 1, List::Functions, {}, 0},
    {"Accessories", "ID1", Kind::Flag}, {"Accessories", "ID2", Kind::Flag}, {"Accessories", "ID3", Kind::Flag},
    {"Accessories", "ID4", Kind::Flag}, {"Accessories", "ID5", Kind::Flag}, {"Accessories", "ID6", Kind::Flag},
    {"Accessories", "ID7", Kind::Flag}, {"Accessories", "ID8", Kind::Flag},
    // Buttons.
    Placing(In(kAccessoryId, "Buttons", "AccessoryID", "accessory")),
    {"Buttons", "ButtonLabel", Kind::Carried},
    Placing(kButton),
    kButtonZones, Also(kButtonZones, "ID2"), Also(kButtonZones, "ID3"), Also(kButtonZones, "ID4"),
    Also(kButtonZones, "ID5"), Also(kButtonZones, "ID6"), Also(kButtonZones, "ID7"), Also(kButtonZones, "ID8"),
    // Panels: the ID is the address too.
    In(kPanelAddress, "Panels", "ID", "panel number"),
    kPanelAddress,
    kCircuitCount,
    {"Panels", "PanelName", Kind::Text},
    // Dimmers.
    In(kPanelAddress, "Dimmers", "Panel", "panel"),  // a panel's address: its row names it
    Placing(kCircuit),
    kCircuitLoadType,
    {"Dimmers", "UnitID", Kind::Number, "unit", {0, 8}, {}, 1, List::None, {}, 0},
    {"Dimmers", "ZoneID", Kind::Number, "zone key", {0, 32767}, {}, 1, List::None, {}, 0},
    {"Dimmers", "CircuitNumber", Kind::Text},
    {"Dimmers", "CircuitName", Kind::Text},
    // Schedules.
    Placing(kScheduleIndex),
    {"Schedules", "Name", Kind::Text},
    // Events: the order within a schedule and kind, from 1.
    {"Events", "Index", Kind::Number, "place", {1, 32767}},
    Placing(kEventSchedule),
    kTimeOfDay,
    kOffsetBeforeSunrise,
    kOffsetAfterSunrise,
    kOffsetBeforeSunset,
    kOffsetAfterSunset,
    kEventType,
    kEventCommand,
    kUnitMask,
    // Calendars.
    {"Calendars", "horarium", Kind::Carried},
    Placing(kCalendarMonth),
    Placing(kCalendarDay),
    kCalendarSchedule,
    // Weekmap.
    In(kCalendarSchedule, "Weekmap", "SUNDAY", "schedule"), In(kCalendarSchedule, "Weekmap", "MONDAY", "schedule"),
    In(kCalendarSchedule, "Weekmap", "TUESDAY", "schedule"), In(kCalendarSchedule, "Weekmap", "WEDNESDAY", "schedule"),
    In(kCalendarSchedule, "Weekmap", "THURSDAY", "schedule"), In(kCalendarSchedule, "Weekmap", "FRIDAY", "schedule"),
    In(kCalendarSchedule, "Weekmap", "SATURDAY", "schedule"),
    // SuperSequence.
    Placing(kStep),
    kStepScene,
    kRunMode,
    kStepUnits,
    kDwell,
    // SQ_Control and TC_Control.
    kWallstationAddress,
    kWallstationType,
    // Each button named by its function: two of them may hold one number past the wallstation's.
    In(kTwoButton, "SQ_Control", "START", "START button"), In(kFiveButton, "SQ_Control", "START", "START button"),
    In(kTwoButton, "SQ_Control", "PAUSE", "PAUSE button"), In(kFiveButton, "SQ_Control", "PAUSE", "PAUSE button"),
    In(kTwoButton, "SQ_Control", "RESUME", "RESUME button"), In(kFiveButton, "SQ_Control", "RESUME", "RESUME button"),
    In(kWallstationAddress, "TC_Control", "Address", "wallstation address"),
    In(kWallstationType, "TC_Control", "Type", "wallstation kind"),
    In(kTwoButton, "TC_Control", "ON", "ON button"), In(kFiveButton, "TC_Control", "ON", "ON button"),
    In(kTwoButton, "TC_Control", "OFF", "OFF button"), In(kFiveButton, "TC_Control", "OFF", "OFF button"),
    // Cities: the location.
    {"Cities", "ID", Kind::Number, "city", {0, 32767}},
    {"Cities", "City", Kind::Text},
    {"Cities", "StateID", Kind::Number, "state", {0, 32767}},
    {"Cities", "CountryID", Kind::Number, "country", {0, 32767}},
    {"Cities", "TimezoneID", Kind::Number, "time zone", {0, 32767}},
    kLatitude,
    kLongitude,
    kRuleMonth,
    Also(kRuleMonth, "DLS_EndMonth"),
    kRuleOrdinal,
    Also(kRuleOrdinal, "DLS_EndMonthDay"),
    kRuleWeekday,
    Also(kRuleWeekday, "DLS_EndWeekDay"),
    kRuleTime,
    Also(kRuleTime, "DLS_EndTime"),
    kDaylightShift,
    kMeridian,
};

// ---- Rows ----------------------------------------------------------------------------------------

// How many rows of a kind the system holds: `most` in the whole table and `perMost` in each group of
// rows that share the field `per`. A project holding more opens, told, and is not sent until mended;
// one holding more than `farPast` times as many is refused at every door, before any of its rows is
// read: no command of the program's makes so many, and the open's cost stays that of a project.
// Every project holds all `most` rows of a fixed kind (one per unit address, per accessory
// address...): fewer are refused. A kind whose count the transfer keeps itself (`sentFirst`: it tells
// a group of more and sends its first `perMost`) is no finding at all below the far bound.
inline constexpr int kFarPast = 2;
struct Count {
    std::string_view table;
    std::string_view what;  // the rows in words: "events"
    int most = 0;
    std::string_view per{};
    int perMost = 0;
    bool fixed = false;
    int farPast = kFarPast;
    bool sentFirst = false;
    // The most rows read at all: more refuse the project.
    constexpr long FarMost() const { return long(farPast) * most; }
    constexpr long FarPerMost() const { return long(farPast) * perMost; }
};

inline constexpr int kUnits = 8;
inline constexpr int kZonesPerAddress = 8;
inline constexpr int kScenesPerUnit = 17;  // 1..16 and the off scene
inline constexpr int kOffScene = 17;
inline constexpr int kAccessories = 24;
inline constexpr int kButtonsPerAccessory = 8;
inline constexpr int kPanels = 32;
inline constexpr int kCircuitsPerPanel = 48;
// The events of a schedule the device holds. A project may hold more (Paste and Copy Schedule's
// "Append to Existing Events" add past it, and the open loads them all): the transfer tells such a
// schedule and sends its first 60, timed events first. Only the editor's drop keeps to it.
inline constexpr int kEventsPerSchedule = 60;
// The most events a project keeps in a schedule: a hundred times what the device holds. A file from
// outside may hold any number, and every event costs the open a row to read and check, the editor
// a line or more to lay out and the report a line to print: past this many a file is refused before
// a row of them is read. Nothing a user does comes near it (three full schedules appended onto a full
// one make 240), but a schedule appended onto itself doubles, so Paste, Undo and Copy Schedule,
// which keep to no count of the device's, refuse what would put a schedule past it: whatever the
// program writes, its own open opens.
inline constexpr int kEventsFarPast = 100;
inline constexpr int kEventsKeptPerSchedule = kEventsFarPast * kEventsPerSchedule;
inline constexpr int kSchedules = 5;  // Suspend (kept, never sent), Weekday, Weekend, Special 1, Special 2

// A unit's model (Units.Type) is its family times 100 and its zone count; 0 a free address, -1 a
// further address of the unit in a row above whose model takes it. A model of more zones than one
// address holds takes the consecutive addresses its zones fill, from the unit's own on, and each of
// them is a further address of that unit's and of no other: two units never share an address. The
// unit lists place models by this, the read-back writes the device's units by it, and the check of
// every door holds a project to it.
inline constexpr int kFreeAddress = 0;
inline constexpr int kFurtherAddress = -1;
constexpr int ModelZones(int type) { return type > 0 ? type % 100 : 0; }
constexpr int ModelAddresses(int type) { return ModelZones(type) > 0 ? (ModelZones(type) - 1) / kZonesPerAddress + 1 : 1; }

inline constexpr Count kCounts[] = {
    {"SysData", "rows of project information", 1, {}, 0, true},
    {"Units", "control units", kUnits, {}, 0, true},
    {"Zones", "zones", kUnits * kZonesPerAddress, "UnitID", kZoneNumber.span.most},
    {"Scenes", "scenes", kUnits * kScenesPerUnit, "UnitID", kScenesPerUnit, true},
    {"Presets", "presets", kUnits * kZonesPerAddress * kScenesPerUnit, "SceneID", kZoneNumber.span.most},
    {"Accessories", "accessories", kAccessories, {}, 0, true},
    {"Buttons", "buttons", kAccessories * kButtonsPerAccessory, "AccessoryID", kButtonsPerAccessory},
    {"Panels", "power panels", kPanels},
    {"Dimmers", "circuits", kPanels * kCircuitsPerPanel, "Panel", kCircuitsPerPanel},
    {"Schedules", "schedules", kSchedules, {}, 0, true},
    {"Events", "events", kSchedules * kEventsPerSchedule, "Schedule", kEventsPerSchedule, false, kEventsFarPast, true},
    {"Calendars", "calendar exceptions", 366},
    {"Weekmap", "week maps", 1, {}, 0, true},
    {"SuperSequence", "super-sequence rows", kRunModeStep, {}, 0, true},
    {"SQ_Control", "super-sequence wallstations", 1, {}, 0, true},
    {"TC_Control", "time-clock wallstations", 1, {}, 0, true},
    {"Cities", "locations", 1, {}, 0, true},
};

// The fields no two rows of a table share.
struct Key {
    std::string_view table;
    std::array<std::string_view, 2> fields;
};
inline constexpr Key kKeys[] = {
    {"Units", {"ID"}},         {"Zones", {"ID"}},           {"Zones", {"UnitID", "Zone"}},      {"Scenes", {"ID"}},
    {"Scenes", {"UnitID", "Scene"}}, {"Presets", {"SceneID", "ZoneID"}}, {"Accessories", {"ID"}},
    {"Buttons", {"AccessoryID", "Button"}}, {"Panels", {"Address"}}, {"Dimmers", {"Panel", "Dimmer"}},
    {"Schedules", {"Index"}},  {"Calendars", {"Month", "Day"}}, {"SuperSequence", {"Event"}},
};

// A field that names a row of another table (`toWhat`, its rows in words); 0 names none where
// `zeroNone`.
struct Reference {
    std::string_view table, field;
    std::string_view toTable, toField;
    std::string_view toWhat;
    bool zeroNone = false;
};
inline constexpr Reference kReferences[] = {
    {"Zones", "UnitID", "Units", "ID", "units"},
    {"Scenes", "UnitID", "Units", "ID", "units"},
    {"Presets", "SceneID", "Scenes", "ID", "scenes"},
    {"Presets", "ZoneID", "Zones", "ID", "zones"},
    {"Buttons", "AccessoryID", "Accessories", "ID", "accessories"},
    {"Dimmers", "Panel", "Panels", "Address", "power panels"},
    {"Dimmers", "UnitID", "Units", "ID", "units", true},
    {"Dimmers", "ZoneID", "Zones", "ID", "zones", true},
    {"Events", "Schedule", "Schedules", "Index", "schedules"},
};

// A field that holds a set of units, bit n - 1 for unit n: each unit it names is one of the
// project's (an address with a unit's model, or a further address of one), or the device gets a
// unit that is not there. A row whose
// `unless` field is within `unlessSpan` is sent with every unit whatever the set holds (a
// super-sequence command), so its set names nothing.
struct UnitSet {
    std::string_view table, field;
    std::string_view unless{};
    Span unlessSpan{};
};
inline constexpr int kSuperSequenceOn = 36, kSuperSequenceOff = 37;
inline constexpr UnitSet kUnitSets[] = {
    {"Events", "DeviceID", "CommandID", {kSuperSequenceOn, kSuperSequenceOff}},
    {"SuperSequence", "Units", "Event", {kRunModeStep, kRunModeStep}},
};

// Every entry, in the tables' order (a field may have one per kind of row).
std::span<const Range> All();
// Whether two table or field names are one: without regard to case, as the database compares them.
bool SameName(std::string_view a, std::string_view b);
// The count of a table's rows; nullptr for a table without one.
const Count* CountOf(std::string_view table);

}  // namespace fields
