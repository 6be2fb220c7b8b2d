// The project's location record (the one row of its `Cities` table) and the daylight-saving rule:
// coordinate texts, rule times, the ordinal list, and the completeness test of the location window.
// The rule cache gDstRule that the day view reads lives with the day view. Everything here needs no
// window.
#pragma once

#include "app/NumberEntry.h"
#include "schedules/DaylightSaving.h"
#include "project/FieldRanges.h"

#include <QString>
#include <array>

// Limits of the coordinates in tenths of a degree.
constexpr int kLatitudeLimit = fields::kLatitude.span.most;
constexpr int kLongitudeLimit = fields::kLongitude.span.most;

// 455 -> "45.5 N", 0 -> "0.0", -339 -> "33.9 S"; clamped to +-900. Always "." as the separator.
QString FormatLatitude(int tenths);
QString FormatLongitude(int tenths);
// "45.5S", "45.5 S", "-45.5" -> -455; "45." -> 450; a last letter N or E is north/east, any other
// letter south/west. The number is read by the numbers' rule (app/NumberEntry.h): digits of every
// script, the point or the desktop's decimal sign; a text with none reads 0. Not clamped (but never
// beyond the range of int).
long ParseCoordinate(const QString& text);
// What a coordinate box takes (limit: kLatitudeLimit or kLongitudeLimit): degrees and tenths, a
// minus, up to the limit, its two letters ("N" and "S", "E" and "W") after the number.
numbers::Form CoordinateForm(int limit);
int ClampCoordinate(long tenths, int limit);
// Whether a coordinate text, as ParseCoordinate reads it, lies within -limit..limit tenths: a box
// takes no key and no pasted text that would carry it beyond (91 N, 181 E), rather than holding it
// at the limit unasked.
bool CoordinateWithinLimit(const QString& text, int limit);

// The ordinal list: its texts in list order and their codes.
struct DstOrdinalEntry {
    const char* text;
    int code;
};
const std::array<DstOrdinalEntry, 6>& DstOrdinals();
// The code of an ordinal entry's text compared in lower case; 0 when unknown.
int DstOrdinalCode(const QString& text);

// The correction-amount list: "NONE", "30 mins", "1 hour", "90 mins", "2 hours" (position x 30 min).
const std::array<const char*, 5>& CorrectionAmounts();

// A typed rule time normalised through the program's time normaliser, app/FormatTime.h ("" after its
// message when the text is no time).
QString NormalizeRuleTime(const QString& text);
// Minutes after midnight of a normalised rule time; -1 when it is none.
int RuleTimeMinutes(const QString& text);

// What SaveLocation checks before writing: a time zone chosen; with a correction amount other than
// NONE, the six rule lists chosen and each rule time that has to be written given (a time the user
// did not change is kept as stored, even when its box shows nothing).
struct LocationEntries {
    bool zoneChosen = false;
    int deltaPosition = 0;  // -1 nothing chosen (counts as NONE)
    std::array<bool, 6> ruleListsChosen{};
    QString startTime, endTime;
    bool startTimeNeeded = true, endTimeNeeded = true;
};
bool LocationEntriesComplete(const LocationEntries& e);
