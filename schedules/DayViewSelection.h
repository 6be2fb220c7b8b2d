// What the calendar views set before they open the day view (frmEvent) of one schedule's events.
#pragma once

#include <QDate>
#include <QString>

extern int gSelectedSchedule;          // the ScheduleIndex whose events the day view lists
extern QString gSelectedScheduleName;  // that schedule's name, the day view's caption
extern QDate gSelectedDate;            // the chosen day, or a null date for "no day" (Show Events)
extern int gSelectedYear;              // the chosen day's year, month (1..12) and day of month;
extern int gSelectedMonth;             // read only while gSelectedDate holds a date
extern int gSelectedDay;
