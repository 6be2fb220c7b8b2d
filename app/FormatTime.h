// Normalising a typed time ("930", "930p", "9:30") into the time text of the system's clock style.
#pragma once

#include <QString>
#include <functional>

// The regional time settings FormatTime works with.
struct TimeStyle {
    QString sep = QStringLiteral(":");  // "sTime"
    QString am = QStringLiteral("AM");  // "s1159"
    QString pm = QStringLiteral("PM");  // "s2359"
    bool hour24 = false;                // the system's time format shows 23:00 as "23..."
};

// The system's current settings (read at every call, so a change applies at once).
TimeStyle SystemTimeStyle();

// A clock time `minutes` after midnight in the style: "h:mm" on a 24-hour clock, else "h:mm AM" /
// "h:mm PM" with the style's separator and designators. Minutes wrap to the time of day.
QString TimeOfDayText(int minutes, const TimeStyle& style);

// The same time on the 12-hour clock whatever the system's clock: "h:mm AMPM" with the style's
// separator and designators (English ones where it has none), or with lowerCaseEnglish "h:mm am" /
// "h:mm pm". FormatTime reads both back.
QString TwelveHourTimeText(int minutes, const TimeStyle& style, bool lowerCaseEnglish);

// referenceMinutes: the time being replaced, as minutes after midnight, or "". Returns the time
// text, or "" after the message "Invalid Time: ..." when the text is no time.
QString FormatTime(const QString& timeText, const QString& referenceMinutes);
QString FormatTime(const QString& timeText, const QString& referenceMinutes, const TimeStyle& style);
// The same, the message "Invalid Time: ..." handed to `tell` (a window that shows its prompts through
// a door of its own).
QString FormatTime(const QString& timeText, const QString& referenceMinutes, const std::function<void(const QString&)>& tell);
// The same normalising without a word: "" when the text is no time (a window that puts its last
// time back silently).
QString NormalizeTime(const QString& timeText, const QString& referenceMinutes, const TimeStyle& style);

// Reads a time of day the way the system does ("9:30 PM", "17:30", "9:30P", "9:30:15 am");
// false when the text is no time of day. Minutes since midnight in `minutes`.
bool ReadTimeOfDay(const QString& text, const TimeStyle& style, int& minutes);
