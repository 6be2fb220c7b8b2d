// Window-free pieces of the today's-events view: the sun times and the running schedule as the
// device reports them, the bounded reading of one schedule's event lists from the device memory
// image, the rows kept in the online database's Events table, and the texts of the grid's cells.
// A reply without its tag or record (busy or silent link, "ERROR # n") is no data (std::nullopt),
// never a value read at a fixed offset.
#pragma once

#include "platform/jet/jet.h"
#include "project/FieldRanges.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace online {

// ---- Sun times and the running schedule -------------------------------------------------------

// Today's sunrise and sunset in minutes after midnight.
struct SunTimes {
    int sunrise = 0;
    int sunset = 0;
};
// An ":ra hh mm hh mm" reply; nullopt without the tag, with fewer than four fields, or with a field
// that is no hour (0-23) or minute (0-59).
std::optional<SunTimes> ParseSunTimes(const QString& reply);

// An ":rs n" reply: the schedule number the device runs (0 Suspend, 1 Weekday, 2 Weekend,
// 3 Special 1, 4 Special 2; a field without digits reads 0). nullopt without the tag.
std::optional<int> ParseScheduleNumber(const QString& reply);
// "Suspend", "Weekday", "Weekend", "Special 1", "Special 2" for 0..4; "" otherwise.
QString ScheduleName(int schedule);
// "Today's Events - " and the schedule's name.
QString EventsCaption(int schedule);
// ":RA" and ":RS" through SendCommand; nullopt when the reply carried no data.
std::optional<SunTimes> ReadSunTimes();
std::optional<int> ReadRunningSchedule();
// The device address of a schedule's block (1..4).
int ScheduleBlockAddress(int schedule);

// ---- The event lists ----------------------------------------------------------------------------

// The most events one schedule holds in the device.
inline constexpr int kMaxScheduleEvents = fields::kEventsPerSchedule;

// One event as the view keeps it: kind 0 timed, 1 before sunrise, 2 after sunrise, 3 before
// sunset, 4 after sunset; time: minutes after midnight (kind 0) or the signed offset in minutes.
struct OnlineEvent {
    int kind = 0;
    int time = 0;
    int mask = 0;
    int command = 0;
    bool operator==(const OnlineEvent&) const = default;
};
// One four-byte group of the timed list, and of the astronomic list (a type byte other than 8, 16,
// 24 or 32 gives kind 0 with a positive time). Shorter groups give an empty event.
OnlineEvent DecodeTimedGroup(const QByteArray& group);
OnlineEvent DecodeAstronomicGroup(const QByteArray& group);
// Whether a group closes a list (FF FF FF FF).
bool IsListEnd(const QByteArray& group);

// Reads the schedule's header and then one group per memory read (":RM" and the address, no blank):
// the timed list when the header's first byte is 1..60, then, with the same group counter, the
// astronomic list when its second byte is 1..60; each list ends at its FF FF FF FF group. At most
// 60 events are read and no read leaves the schedule's block. nullopt when any read brought no
// record (an empty or error reply, a dropped link): a list read in part is no list.
std::optional<std::vector<OnlineEvent>> ReadScheduleEvents(int schedule);

// Replaces the schedule's rows of Events in one transaction of the workspace: the old rows go and
// one row per event is added in order, Index counting on from the number of events (n + 1 .. 2n).
// Every value goes in as a bound parameter. Throws (after rolling back) when a statement fails.
void WriteScheduleRows(jet::Database& db, int schedule, const std::vector<OnlineEvent>& events);

// The grid's record source for a schedule and a tab (0 timed, 1 astronomic, 2 both). The schedule
// is an integer already read from the reply (never reply text), so the text is built from it.
QString EventsRecordSource(int schedule, int tab);

// ---- Grid texts ---------------------------------------------------------------------------------

// The time cell: a timed event's clock time; an astronomic one's "*" and the clock time its offset
// gives from today's sunrise (kinds 1, 2) or sunset (any other kind). Without that sun time the
// offset is shown as the schedule editor writes it ("*0:15 BS").
QString EventTimeText(int kind, int time, const std::optional<SunTimes>& sun);
// The action cell and the units cell (empty for the super-sequence commands 36 and 37).
QString EventActionText(int command);
QString EventUnitsText(int mask, int command);

}  // namespace online
