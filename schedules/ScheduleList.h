// Filling a list box with the project's day schedules.
#pragma once

class QListWidget;

// Appends one entry per Schedules row in order of Index (text Name, Qt::UserRole data Index); the list
// is not cleared. allSchedules false: Index above 0 only (no Suspend). allSchedules true: 1, 2, ...
// and then Suspend (Index 0) last.
void FillScheduleList(QListWidget* list, bool allSchedules);
