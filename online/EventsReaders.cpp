/*
 * Asks the device for its sun times, running schedule and stored events, and prepares them for
 * display. The Parse functions work on a reply text alone, and the matching Read functions send
 * the command and hand them the reply. ReadScheduleEvents fetches a header and then one record per
 * slot, giving nullopt instead of a partial list when a read fails. WriteScheduleRows stores such
 * a list in the Events table, which EventsRecordSource selects from in the same order.
 */
#include "online/EventsReaders.h"

#include "link/Protocol.h"
#include "link/SerialComm.h"
#include "project/ProjectGlobals.h"
#include "schedules/Rs232.h"
#include "transfer/MemoryMap.h"
#include "transfer/ScheduleBlock.h"

namespace online {

namespace {

// A field of one or two decimal digits; -1 otherwise.
int SmallDecimal(const QString& field) {
    // Two digits at most keep the sum below 100, and a sign or blank makes the field invalid.
    if (field.isEmpty() || field.size() > 2) return -1;
    int n = 0;
    for (const QChar c : field) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return -1;
        n = n * 10 + (c.unicode() - '0');
    }
    return n;
}

// The 16 bytes at an address, or nullopt when the reply held no record of that address.
std::optional<QByteArray> ReadRecord(int address) {
    const QString reply = SendCommand(proto::ReadMemory(address, false));
    return proto::ParseMemoryRecord(reply, address);
}

}  // namespace

// Times become minutes after midnight: fields 06, 30, 19, 05 give 390 and 1145. Fields after the
// fourth are ignored, and one bad field rejects the whole reply.
std::optional<SunTimes> ParseSunTimes(const QString& reply) {
    const auto fields = proto::FieldsAfter(reply, QStringLiteral(":ra"));
    if (!fields || fields->size() < 4) return std::nullopt;
    int v[4];
    for (int i = 0; i < 4; ++i) {
        v[i] = SmallDecimal(fields->at(i));
        if (v[i] < 0) return std::nullopt;
    }
    if (v[0] > 23 || v[2] > 23 || v[1] > 59 || v[3] > 59) return std::nullopt;
    return SunTimes{v[0] * 60 + v[1], v[2] * 60 + v[3]};
}

std::optional<int> ParseScheduleNumber(const QString& reply) {
    const auto fields = proto::FieldsAfter(reply, QStringLiteral(":rs"));
    if (!fields) return std::nullopt;
    // A reply with the right start but no field counts as schedule 0, "Suspend"; only a reply
    // without that start is a failure.
    return fields->isEmpty() ? 0 : proto::TwoCharDecimal(fields->at(0));
}

std::optional<SunTimes> ReadSunTimes() {
    return ParseSunTimes(SendCommand(QStringLiteral(":RA"), 0, QStringLiteral(":ra")));
}

std::optional<int> ReadRunningSchedule() {
    return ParseScheduleNumber(SendCommand(QStringLiteral(":RS"), 0, QStringLiteral(":rs")));
}

QString ScheduleName(int schedule) {
    static const char* const names[] = {"Suspend", "Weekday", "Weekend", "Special 1", "Special 2"};
    return schedule >= 0 && schedule <= 4 ? QLatin1String(names[schedule]) : QString();
}

QString EventsCaption(int schedule) { return QStringLiteral("Today's Events - ") + ScheduleName(schedule); }

namespace layout = transfer::schedule_block;

int ScheduleBlockAddress(int schedule) { return layout::BlockAddress(schedule); }

OnlineEvent DecodeTimedGroup(const QByteArray& group) {
    // A group shorter than a slot gives a default event and is not decoded.
    if (group.size() < layout::kSlotBytes) return {};
    const layout::SlotEvent e = layout::DecodeTimedSlot(group);
    return OnlineEvent{e.type, e.time, e.units, e.command};
}

OnlineEvent DecodeAstronomicGroup(const QByteArray& group) {
    if (group.size() < layout::kSlotBytes) return {};
    const layout::SlotEvent e = layout::DecodeSunSlot(group);
    return OnlineEvent{e.type, e.time, e.units, e.command};
}

bool IsListEnd(const QByteArray& group) { return layout::IsListEnd(group); }

// An empty vector means the schedule was read and has no events to show, while nullopt means a
// schedule outside 1 to 4 or a failed read. Callers have to keep the two apart.
std::optional<std::vector<OnlineEvent>> ReadScheduleEvents(int schedule) {
    if (schedule < 1 || schedule > 4) return std::nullopt;
    const std::optional<QByteArray> header = ReadRecord(layout::BlockAddress(schedule));
    if (!header) return std::nullopt;
    const layout::Header lists = layout::ReadHeader(*header);

    std::vector<OnlineEvent> events;
    // Each list from its first slot to its end slot; no read goes past the block.
    auto readList = [&](int first, bool astro) -> bool {
        // Both lists append to the same vector, so kMaxScheduleEvents limits them together. Each
        // pass costs one command to the device.
        for (int k = first; static_cast<int>(events.size()) < kMaxScheduleEvents && k <= layout::kLastSlot; ++k) {
            const std::optional<QByteArray> record = ReadRecord(layout::SlotAddress(schedule, k));
            if (!record) return false;
            const QByteArray group = record->left(layout::kSlotBytes);
            // The end test comes before decoding, so the end group is not taken for an event.
            if (IsListEnd(group)) return true;
            const OnlineEvent e = astro ? DecodeAstronomicGroup(group) : DecodeTimedGroup(group);
            // The range test is for timed events only, since a sun event's time is an offset from
            // sunrise or sunset. A skipped event does not use up room in the limit.
            if (!astro && e.time >= 24 * 60) continue;  // no time of day: not shown, the rest still are
            events.push_back(e);
        }
        return true;  // a full list without its end group ends here
    };
    if (lists.timed && !readList(layout::kFirstTimedSlot, false)) return std::nullopt;
    // The sun list where the header says it starts: after 59 timed events, the block's 61st slot.
    if (lists.sunStart > 0 && !readList(lists.sunStart, true)) return std::nullopt;
    return events;
}

void WriteScheduleRows(jet::Database& db, int schedule, const std::vector<OnlineEvent>& events) {
    // The transaction spans the delete as well, so a failed insert leaves the schedule's former
    // rows in place.
    WorkspaceTransaction transaction;  // rolled back when a write or the commit fails
    db.Execute(QStringLiteral("DELETE FROM Events WHERE Schedule = ?"), jet::Params{schedule});
    // Numbering goes on from the event count: three events get Index 4, 5 and 6. The readers rely
    // on the order only.
    int index = static_cast<int>(events.size());
    for (const OnlineEvent& e : events)
        db.Execute(QStringLiteral("INSERT INTO Events ([Time], Schedule, Type, [Index], CommandID, DeviceID) "
                                  "VALUES (?, ?, ?, ?, ?, ?)"),
                   jet::Params{e.time, schedule, e.kind, ++index, e.command, e.mask});
    transaction.Commit();
}

// Tab 0 selects timed events, tab 1 the sun events, and any other value both.
QString EventsRecordSource(int schedule, int tab) {
    QString sql = QStringLiteral("SELECT * FROM Events WHERE Schedule = %1").arg(schedule);
    if (tab == 0) sql += QStringLiteral(" AND Type = 0");
    else if (tab == 1) sql += QStringLiteral(" AND Type <> 0");
    return sql + QStringLiteral(" ORDER BY [Index]");
}

// For sun events the star marks a time that follows the sun. With sunset at 1145, kind 3 and time
// 30 the text shows minute 1175, which is 19:35. Without sun times the offset itself is formatted.
QString EventTimeText(int kind, int time, const std::optional<SunTimes>& sun) {
    if (kind == 0) return FormatTimeOfDay(time);
    if (!sun) return QStringLiteral("*") + FormatAstroTime(time, kind);
    const int base = kind == 1 || kind == 2 ? sun->sunrise : sun->sunset;
    return QStringLiteral("*") + FormatTimeOfDay(base + time);
}

QString EventActionText(int command) { return GetCommandName(command); }

QString EventUnitsText(int mask, int command) { return UnitsTextOf(mask, command); }

}  // namespace online
