// Event codes of the time clock and the texts that name them (module Rs232: free functions, no port).
//
// Shared by the schedule editor, the day view, the events and super-sequence reports, the online views,
// the location editor and the image builder (the device's error texts are the link's, in
// link/DeviceErrors.h). Every function is stateless and never fails; the exact
// characters of each text (blanks included) are relied upon by lists, grids and printouts.
// The two time functions read the regional settings on every call unless a TimeStyle is passed.
#pragma once

#include "app/FormatTime.h"
#include "project/FieldRanges.h"

#include <QString>

// The `Type` field of an event.
namespace EventType {
constexpr int Timed = 0;           // Time: minutes after midnight, 0..1439
constexpr int BeforeSunrise = 1;   // Time: offset from sunrise ("BR")
constexpr int AfterSunrise = 2;    // "AR"
constexpr int BeforeSunset = 3;    // "BS"
constexpr int AfterSunset = 4;     // "AS"
constexpr int MaxAstroOffset = fields::kMostSunOffset;  // largest size of an astronomic offset, in minutes

constexpr bool IsAstronomic(int type) { return type >= BeforeSunrise && type <= AfterSunset; }
constexpr bool IsSunrise(int type) { return type == BeforeSunrise || type == AfterSunrise; }
constexpr bool IsSunset(int type) { return type == BeforeSunset || type == AfterSunset; }
}  // namespace EventType

// The `CommandID` field of an event.
namespace EventCommand {
constexpr int SelectOffScene = 0;
constexpr int FirstScene = 1;      // 1..16 select that scene
constexpr int LastScene = 16;
constexpr int ZoneLockout = 32;
constexpr int ZoneUnlock = 33;
constexpr int SequenceOn = 34;
constexpr int SequenceOff = 35;
constexpr int SuperSequenceOn = 36;   // no units
constexpr int SuperSequenceOff = 37;  // no units
constexpr int SceneLockout = 38;
constexpr int SceneUnlock = 39;
constexpr int StartAfterHours = 40;   // only while after-hours mode is enabled
constexpr int CancelAfterHours = 41;  // only while after-hours mode is enabled

constexpr bool IsSuperSequence(int command) { return command == SuperSequenceOn || command == SuperSequenceOff; }
constexpr bool IsAfterHours(int command) { return command == StartAfterHours || command == CancelAfterHours; }
}  // namespace EventCommand

// The `DeviceID` field of an event: bit n-1 addresses control unit n (1..8); 0..255 are meaningful.
namespace UnitMask {
constexpr int UnitCount = 8;
constexpr int All = 255;
constexpr int Bit(int unit) { return 1 << (unit - 1); }
inline QString UnitName(int unit) { return QStringLiteral("A") + QString::number(unit); }
}  // namespace UnitMask

// "SELECT OFF SCENE", "SELECT SCENE n" (any other code below 32, negative ones too), the texts of
// 32..41 (40 and 41 from string table entries 1053 and 1054), "" for every other code.
QString GetCommandName(int command);

// The units of a mask, ascending, joined by ", " ("A1, A3"). Commands 36/37 give "" and leave the mask;
// mask 0 gives "No Units Selected"; a mask outside 0..255 gives "" and stays. The mask is consumed:
// every listed unit's bit is taken out of `units` (0 afterwards for 1..255).
QString GetUnitsText(int& units, int command);
QString GetUnitsText(qint16& units, int command);  // the same on a 16-bit field value
// The same text without touching the caller's mask.
QString UnitsTextOf(int units, int command);

// An astronomic event's time: " SUNRISE" / " SUNSET" (leading blank) for offset 0 of types 1-2 / 3-4,
// else "h" + separator + "mm" of the offset's size plus " BR", " AR", " BS" or " AS" (none for other types).
QString FormatAstroTime(int offset, int type);
QString FormatAstroTime(int offset, int type, const TimeStyle& style);

// A clock time `minutes` after midnight: "h:mm" in 24-hour style, "h:mm AM"/"h:mm PM" in 12-hour style,
// with the system's separator and designators. Minutes wrap to the time of day (1440 reads like 0).
QString FormatTimeOfDay(int minutes);
QString FormatTimeOfDay(int minutes, const TimeStyle& style);
