// The site's daylight-saving rule as the location editor and the day view share it, and the
// adjustment the day view applies to sun times (local standard time to the time the site's clocks
// show). Window-free.
#pragma once

#include <QDate>

// Ordinal codes of a rule's day: the n-th given weekday of a month.
namespace DstOrdinal {
constexpr int First = 1;
constexpr int Second = 2;
constexpr int Third = 3;
constexpr int Fourth = 4;
constexpr int Last = -1;
constexpr int SecondToLast = -2;
}  // namespace DstOrdinal

// Ten 16-bit words, a cache of the Cities row's DLS_ fields (the row is the truth), in this order.
struct DstRule {
    int EndTime = 0;        // DLS_EndTime, minutes after midnight
    int StartTime = 0;      // DLS_StartTime
    int EditDeltaTime = 0;  // DLS_DeltaTime as the location editor shows it
    int DeltaTime = 0;      // DLS_DeltaTime: minutes added inside the period (0, 30, 60, 90, 120)
    int StartMonth = 0;     // DLS_StartMonth, 1..12
    int EndMonth = 0;       // DLS_EndMonth
    int StartWeekDay = 0;   // DLS_StartWeekDay, 1 Sunday .. 7 Saturday
    int EndWeekDay = 0;     // DLS_EndWeekDay
    int StartOrdinal = 0;   // DLS_StartMonthDay, a DstOrdinal code
    int EndOrdinal = 0;     // DLS_EndMonthDay
};

extern DstRule gDstRule;

// The `ordinal` `weekday` (1 Sunday .. 7 Saturday) of the month: ordinals 1..4 fall on the 1st-7th,
// 8th-14th, 15th-21st, 22nd-28th; -1 is the last such weekday, -2 the one seven days before it. A null
// date for a month, weekday or ordinal outside those.
QDate NthWeekdayDate(int month, int weekday, int ordinal, int year);

// `minutes` (local standard time on `day`) plus the rule's DeltaTime when that moment lies inside the
// period, else unchanged. The period may run over the new year (StartMonth > EndMonth); a rule within
// one month applies both its start and its end. A rule with a month outside 1..12 shifts nothing.
int AdjustForDaylightSaving(const DstRule& rule, const QDate& day, int minutes);
