// Globals the schedule subsystem shares with the calendar and location windows.
#include "schedules/DayViewSelection.h"
#include "schedules/DaylightSaving.h"

int gSelectedSchedule = 0;
QString gSelectedScheduleName;
QDate gSelectedDate;
int gSelectedYear = 0;
int gSelectedMonth = 0;
int gSelectedDay = 0;

DstRule gDstRule;
