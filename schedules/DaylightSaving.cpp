/*
 * Works out the dates on which a daylight saving rule starts and ends in the given day's year, and
 * adds the rule's shift to times between them. An invalid day, or a rule that gives no valid date,
 * leaves the minutes unchanged.
 */
#include "schedules/DaylightSaving.h"

namespace {

// 1 Sunday .. 7 Saturday.
int WeekdayNumber(const QDate& d) { return d.dayOfWeek() % 7 + 1; }

}  // namespace

QDate NthWeekdayDate(int month, int weekday, int ordinal, int year) {
    if (month < 1 || month > 12 || weekday < 1 || weekday > 7) return QDate();
    const QDate first(year, month, 1);
    if (!first.isValid()) return QDate();
    if (ordinal >= 1 && ordinal <= 4) {
        // If the 1st is a Wednesday (4) and Sunday (1) is wanted, delta is 4: the first Sunday is
        // the 5th, the second the 12th.
        const int delta = (weekday - WeekdayNumber(first) + 7) % 7;
        return first.addDays(delta + 7 * (ordinal - 1));
    }
    if (ordinal == DstOrdinal::Last || ordinal == DstOrdinal::SecondToLast) {
        const QDate last = first.addMonths(1).addDays(-1);
        const int back = (WeekdayNumber(last) - weekday + 7) % 7;
        const QDate lastOne = last.addDays(-back);
        return ordinal == DstOrdinal::Last ? lastOne : lastOne.addDays(-7);
    }
    return QDate();
}

int AdjustForDaylightSaving(const DstRule& rule, const QDate& day, int minutes) {
    if (!day.isValid()) return minutes;
    const QDate start = NthWeekdayDate(rule.StartMonth, rule.StartWeekDay, rule.StartOrdinal, day.year());
    const QDate end = NthWeekdayDate(rule.EndMonth, rule.EndWeekDay, rule.EndOrdinal, day.year());
    if (!start.isValid() || !end.isValid()) return minutes;
    const int m = day.month();
    // The start minute belongs to the period and the end minute does not.
    const bool afterStart = day > start || (day == start && minutes >= rule.StartTime);
    const bool beforeEnd = day < end || (day == end && minutes < rule.EndTime);
    bool inside = false;
    if (rule.StartMonth <= rule.EndMonth) {
        if (rule.StartMonth < m && m < rule.EndMonth) inside = true;
        else if (m == rule.StartMonth && m == rule.EndMonth) inside = afterStart && beforeEnd;
        else if (m == rule.StartMonth) inside = afterStart;
        else if (m == rule.EndMonth) inside = beforeEnd;
    } else {
        // The period runs over the new year: from the start month to December and on to the end month.
        if (m > rule.StartMonth || m < rule.EndMonth) inside = true;
        else if (m == rule.StartMonth) inside = afterStart;
        else if (m == rule.EndMonth) inside = beforeEnd;
    }
    // The sum is not wrapped at midnight: 1430 with a shift of 60 gives 1490.
    return inside ? minutes + rule.DeltaTime : minutes;
}
