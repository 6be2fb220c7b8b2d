// The schedule events in the project database: reading a schedule's events in the order the editor
// places them, rewriting one kind of a schedule's events, and copying a schedule onto another.
// Every value goes in as a bound parameter; each write runs in one transaction.
#pragma once

#include "platform/jet/jet.h"
#include "schedules/EventOutline.h"

#include <QString>
#include <vector>

namespace EventsStore {

// Timed events (Type 0) of a schedule by Time; events sharing a time in descending Index, so the
// outline shows them in stored order.
std::vector<StoredEvent> ReadTimed(jet::Database& db, int schedule);
// Astronomic events (Type 1..4): the sunrise side (Types 1, 2) before the sunset side (3, 4), each by
// Time; events of one side sharing a time in descending Index, whatever their Type.
std::vector<StoredEvent> ReadAstronomic(jet::Database& db, int schedule);
// A schedule's events by Type, Time and Index (the day view's order); types: -1 all, 0 timed only
// (Type 0), 1 astronomic only (Type other than 0).
std::vector<StoredEvent> ReadSchedule(jet::Database& db, int schedule, int types = -1);

// Replaces the schedule's timed (astronomic == false: Type 0) or astronomic (Type 1..4) rows by
// `rows`. Rows of other types stay. All or nothing: a failure rolls back and throws.
void ReplaceEvents(jet::Database& db, int schedule, bool astronomic, const std::vector<StoredEvent>& rows);

// The copy of the Copy Schedule dialog. types: 0 timed only, 1 astronomic only, 2 both.
// option: 0 delete the target's events of those types first, 1 append after the target's highest
// Index. No count of the device's limits it (the transfer tells a schedule of more and sends its
// first 60). Writes nothing when the source has no events of those types (NothingToCopy), or when
// the target would hold more events than a project keeps in a schedule (kMostKeptEvents), and more
// than it held (PastTheLimit). The source is read in full before anything is deleted, so a schedule
// copies onto itself. All or nothing.
enum class CopyOutcome { Copied, NothingToCopy, PastTheLimit };
CopyOutcome CopySchedule(jet::Database& db, int source, int target, int types, int option);

// The units of the system (Type <> 0 and Available), in ID order: (ID, Name).
std::vector<std::pair<int, QString>> SystemUnits(jet::Database& db);

// After-hours mode is on (SysData.T24ModeEnabled neither 0 nor empty; a missing row counts as off).
bool AfterHoursEnabled(jet::Database& db);

}  // namespace EventsStore
