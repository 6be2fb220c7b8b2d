// The calendar of exceptions: a date of the year that runs a day schedule of its own instead of its
// weekday's default. Exceptions are stored per month and day, without a year, in `Calendars`.
//
// This module holds what the year window (frmYearView) and the month pages (frmMonthTemplate) share:
// the month-block layout, the schedule colours and names, the reading and writing of a month's rows,
// the module state, and the procedures that draw, recolour, copy, restore, delete and save day cells.
// The layout and storage helpers need no window, so tests call them directly.
#pragma once

#include "platform/jet/jet.h"
#include "schedules/DayViewSelection.h"
#include "schedules/ScheduleList.h"

#include <QColor>
#include <QHash>
#include <QMap>
#include <QString>
#include <QVariant>
#include <array>

class QListWidget;
class frmYearView;
class frmMonthTemplate;
namespace forms { class Form; }
class QLabel;

namespace calendar {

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
// The 42 cells of a month block, Sunday first: the day number of each cell, 0 for a blank cell.
std::array<int, 42> MonthCells(int month, int year);
// The title of a month block: the month's full name in the user's locale, a space and the year.
QString MonthTitle(int month, int year);

// Day marks of the stored exceptions, by month then day.
using MonthMarks = QMap<int, int>;  // day -> ScheduleIndex
using CalendarMarks = QHash<int, MonthMarks>;
// Reads every exception once (the year window draws twelve blocks from one read).
CalendarMarks ReadCalendarMarks(jet::Database db);
// Replaces the exceptions of days 1..shownDays of a month with marks (day -> schedule). Rows of days
// the caller cannot show (29 February in a common year) are kept.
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

// The year window's procedures: open gCalendarsRS, take today, draw the twelve blocks. `today` is
// the date to take (QDate::currentDate() in the program; tests pass their own).
void LoadCalendar(frmYearView* year, const QDate& today);
void DrawYearMonth(frmYearView* year, const calendar::CalendarMarks& marks, int month, int position);
// Redraws one block from the table (a month page after it saved).
void DrawYearMonth(int month, int position);
// Clears highlights: of a month page, or of block p (0: all twelve) of the year window.
void SetDayColors(forms::Form* form, int position);
// Opens a new month page for block p.
frmMonthTemplate* ShowMonth(int month, int position, int year);
void SaveCalendarUndo(int position);
void CalendarUndo(int position);
void CalendarEdit(int command);
// Starts dragging the schedule current in `list`; `dragLabel` shows its name and keeps its index in
// Tag while the drag lasts.
void StartScheduleDrag(QListWidget* list, QLabel* dragLabel);
// The day view of the schedules, loaded; where this program has none, nullptr after the pointer
// is back to the arrow and the user was told so.
forms::Form* DayViewOrExplain();
// Writes day marks: a month page's month, or block p (0: every changed block) of the year window.
void SaveMonth(forms::Form* form, int position);
