#include "online/EventsReaders.h"

#include "link/Protocol.h"
#include "link/SerialComm.h"
#include "project/ProjectGlobals.h"
#include "schedules/Rs232.h"
#include "transfer/MemoryMap.h"

namespace online {

namespace {

// A field of one or two decimal digits; -1 otherwise.
int SmallDecimal(const QString& field) {
    if (field.isEmpty() || field.size() > 2) return -1;
    int n = 0;
    for (const QChar c : field) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return -1;
        n = n * 10 + (c.unicode() - '0');
    }
    return n;
}

int Byte(const QByteArray& b, int i) { return i < b.size() ? static_cast<unsigned char>(b.at(i)) : 0; }

// The 16 bytes at an address, or nullopt when the reply held no record of that address.
std::optional<QByteArray> ReadRecord(int address) {
    const QString reply = SendCommand(proto::ReadMemory(address, false));
    return proto::ParseMemoryRecord(reply, address);
}

}  // namespace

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

int ScheduleBlockAddress(int schedule) { return transfer::kScheduleAddress + 0x100 * (schedule - 1); }

OnlineEvent DecodeTimedGroup(const QByteArray& group) {
    if (group.size() < 4) return {};
    return OnlineEvent{0, Byte(group, 0) * 256 + Byte(group, 1), Byte(group, 2), Byte(group, 3)};
}

OnlineEvent DecodeAstronomicGroup(const QByteArray& group) {
    if (group.size() < 4) return {};
    OnlineEvent e;
    switch (Byte(group, 0)) {
    case 8: e.kind = 1; break;
    case 16: e.kind = 2; break;
    case 24: e.kind = 3; break;
    case 32: e.kind = 4; break;
    default: e.kind = 0; break;
    }
    e.time = Byte(group, 1);
    if (e.kind == 1 || e.kind == 3) e.time = -e.time;  // before sunrise or sunset
    e.mask = Byte(group, 2);
    e.command = Byte(group, 3);
    return e;
}

bool IsListEnd(const QByteArray& group) { return group.size() >= 4 && group.left(4) == QByteArray(4, char(0xFF)); }

std::optional<std::vector<OnlineEvent>> ReadScheduleEvents(int schedule) {
    if (schedule < 1 || schedule > 4) return std::nullopt;
    const int base = ScheduleBlockAddress(schedule);
    const std::optional<QByteArray> header = ReadRecord(base);
    if (!header) return std::nullopt;
    const int c1 = Byte(*header, 0);
    const int c2 = Byte(*header, 1);
    const bool timed = c1 >= 1 && c1 <= kMaxScheduleEvents;
    const bool astronomic = c2 >= 1 && c2 <= kMaxScheduleEvents;

    std::vector<OnlineEvent> events;
    // The block holds the header and 63 further groups: no read goes past it.
    constexpr int kLastGroup = transfer::kScheduleBytes / 4 - 1;
    int k = 0;
    auto readList = [&](bool astro) -> bool {
        while (static_cast<int>(events.size()) < kMaxScheduleEvents && k < kLastGroup) {
            ++k;
            const std::optional<QByteArray> record = ReadRecord(base + 4 * k);
            if (!record) return false;
            const QByteArray group = record->left(4);
            if (IsListEnd(group)) return true;
            const OnlineEvent e = astro ? DecodeAstronomicGroup(group) : DecodeTimedGroup(group);
            if (!astro && e.time >= 24 * 60) continue;  // no time of day: not shown, the rest still are
            events.push_back(e);
        }
        return true;  // a full list without its end group ends here
    };
    if (timed && !readList(false)) return std::nullopt;
    if (astronomic && !readList(true)) return std::nullopt;
    return events;
}

void WriteScheduleRows(jet::Database& db, int schedule, const std::vector<OnlineEvent>& events) {
    WorkspaceTransaction transaction;  // rolled back when a write or the commit fails
    db.Execute(QStringLiteral("DELETE FROM Events WHERE Schedule = ?"), jet::Params{schedule});
    int index = static_cast<int>(events.size());
    for (const OnlineEvent& e : events)
        db.Execute(QStringLiteral("INSERT INTO Events ([Time], Schedule, Type, [Index], CommandID, DeviceID) "
                                  "VALUES (?, ?, ?, ?, ?, ?)"),
                   jet::Params{e.time, schedule, e.kind, ++index, e.command, e.mask});
    transaction.Commit();
}

QString EventsRecordSource(int schedule, int tab) {
    QString sql = QStringLiteral("SELECT * FROM Events WHERE Schedule = %1").arg(schedule);
    if (tab == 0) sql += QStringLiteral(" AND Type = 0");
    else if (tab == 1) sql += QStringLiteral(" AND Type <> 0");
    return sql + QStringLiteral(" ORDER BY [Index]");
}

QString EventTimeText(int kind, int time, const std::optional<SunTimes>& sun) {
    if (kind == 0) return FormatTimeOfDay(time);
    if (!sun) return QStringLiteral("*") + FormatAstroTime(time, kind);
    const int base = kind == 1 || kind == 2 ? sun->sunrise : sun->sunset;
    return QStringLiteral("*") + FormatTimeOfDay(base + time);
}

QString EventActionText(int command) { return GetCommandName(command); }

QString EventUnitsText(int mask, int command) { return UnitsTextOf(mask, command); }

}  // namespace online
