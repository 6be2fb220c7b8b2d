// The calendar of exceptions: a date of the year that runs a day schedule of its own instead of its
// weekday's default. Exceptions are stored per month and day, without a year, in `Calendars`.
//
// This module holds what the year window (frmYearView) and the month pages (frmMonthTemplate) share:
// the month-block layout, the schedule colours and names, the reading and writing of a month's rows,
// the module state, the schedule drag and the way to the day view. Nothing here knows the two
// windows: they call it, and the year window's procedures that draw, recolour, copy, restore, delete
// and save its day cells are its own (frmYearView.h).
#pragma once

#include "platform/jet/jet.h"
#include "schedules/DayViewSelection.h"
#include "schedules/ScheduleList.h"
#include "project/FieldRanges.h"

#include <QColor>
#include <QDate>
#include <QHash>
#include <QMap>
#include <QString>
#include <QVariant>
#include <array>

class QListWidget;
namespace forms { class Form; }
class QLabel;

// The private MIME type a dragged schedule travels under: "<index>\t<name>".
inline constexpr const char* kScheduleMime = "application/x-tavinor-schedule";

namespace calendar {

// The day schedules the device runs, by index: 0 (Suspend) to 4 (Special 2). The compile writes no
// other, and the read-back takes no other back.
inline constexpr int kLastSchedule = fields::kCalendarSchedule.span.most;

// The fixed colours of the day cells.
inline QColor Grey192() { return QColor(192, 192, 192); }
inline QColor Grey128() { return QColor(128, 128, 128); }
inline QColor Navy() { return QColor(0, 0, 128); }

// Legend text and colour of a ScheduleIndex 0..4 ("Suspend" .. "Special 2"); any other value is
// drawn black and named by its number.
QString ScheduleName(int scheduleIndex);
QColor ScheduleColor(int scheduleIndex);

// The month shown at block position p (1..12) when the window was loaded in todayMonth.
int MonthAtPosition(int position, int todayMonth);
// The year a month is shown for: the year in which it comes next.
int YearShown(int month, int todayMonth, int todayYear);
int DaysInMonth(int month, int year);
// Whether a month has the day in some year. Exceptions carry no year, so 29 February is a day of
// the calendar (it comes round in leap years, and the device keeps a place for it); 30 February,
// 31 April and day 32 are not. The compile, the read-back and the month editor all keep to it.
bool IsCalendarDay(int month, int day);
// The 42 cells of a month block, Sunday first: the day number of each cell, 0 for a blank cell.
std::array<int, 42> MonthCells(int month, int year);
// The title of a month block: the month's full name in the user's locale, a space and the year.
QString MonthTitle(int month, int year);
// What a screen reader says of a day of the year window or a month page: its long date in the user's
// locale and the schedule it holds (when it holds one); "" for no day. Whether it is selected is its
// accessible state, not its name.
QString DayName(const QDate& date, const QString& schedule);

// Day marks of the stored exceptions, by month then day.
using MonthMarks = QMap<int, int>;  // day -> ScheduleIndex
using CalendarMarks = QHash<int, MonthMarks>;
// Reads every exception once (the year window draws twelve blocks from one read).
CalendarMarks ReadCalendarMarks(jet::Database db);
// Replaces the exceptions of days 1..shownDays of a month with marks (day -> schedule). Rows of days
// the caller cannot show (29 February in a common year) are kept; rows of days the month never has
// (30 February, day 32) are removed, since no page can show them.
void WriteMonthMarks(jet::Database db, int month, int shownDays, const MonthMarks& marks);

}  // namespace calendar

// ---- Module state ---------------------------------------------------------------------------

extern int gTodayMonth;
extern int gTodayYear;
extern std::array<int, 13> gMonthChanged;  // 1..12: the block holds edits not yet written
// Marks taken before an Edit-menu Delete, [position 1..12][cell 0..41]; empty until the first one.
extern QHash<int, std::array<QString, 42>> gCalendarUndoMarks;
extern bool gCalendarUndoTaken;

// ---- Procedures ---------------------------------------------------------------------------

// Starts dragging the schedule current in `list`; `dragLabel` shows its name and keeps its index in
// Tag while the drag lasts.
void StartScheduleDrag(QListWidget* list, QLabel* dragLabel);
// The day view of the schedules, loaded; where this program has none, nullptr after the pointer
// is back to the arrow and the user was told so.
forms::Form* DayViewOrExplain();
