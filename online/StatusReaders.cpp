#include "online/StatusReaders.h"

#include "link/Devices.h"
#include "link/Protocol.h"
#include "link/SerialComm.h"
#include "shell/FormatTime.h"
#include "transfer/MemoryMap.h"

#include <QLocale>
#include <QTime>

namespace online {

std::vector<StatusRow> StatusRows() {
    std::vector<StatusRow> rows;
    for (int a = 1; a <= 8; ++a) {
        const LocatedUnit& u = gLocatedUnits[a];
        if (u.ModelFamily == 0 || u.PllMode >= 12) continue;  // further addresses join their head unit
        StatusRow row{a, QString::number(a)};
        if (u.PllMode == 11)
            for (int n = a + 1; n <= 8 && gLocatedUnits[n].PllMode > 11; ++n) row.addressText += QLatin1Char(',') + QString::number(n);
        rows.push_back(row);
    }
    return rows;
}

QString SceneStatusText(const QString& code) {
    if (code.size() == 1) {
        const QChar c = code.at(0);
        if (c >= QLatin1Char('1') && c <= QLatin1Char('9')) return QStringLiteral("Scene ") + c;
        if (c >= QLatin1Char('A') && c <= QLatin1Char('G')) return QStringLiteral("Scene %1").arg(c.unicode() - 'A' + 10);
        if (c == QLatin1Char('0')) return QStringLiteral("OFF Scene");
        if (c == QLatin1Char('H')) return QStringLiteral("Temporary");
    }
    return code;
}

int SceneListIndex(const QString& code) {
    if (code.size() != 1) return -1;
    const QChar c = code.at(0);
    if (c >= QLatin1Char('1') && c <= QLatin1Char('9')) return c.unicode() - '1';
    if (c >= QLatin1Char('A') && c <= QLatin1Char('G')) return c.unicode() - 'A' + 9;
    if (c == QLatin1Char('0')) return 16;
    return -1;
}

int SceneOfListIndex(int index) { return index >= 0 && index < 16 ? index + 1 : 0; }

std::optional<int> ParseEnableMask(const QString& reply) {
    const auto fields = proto::FieldsAfter(reply, QStringLiteral(":at"));
    if (!fields || fields->isEmpty()) return std::nullopt;
    const QString& f = fields->at(0);
    if (f.isEmpty() || f.size() > 2) return std::nullopt;
    bool ok = false;
    const int v = f.toInt(&ok, 16);
    if (!ok || v < 0) return std::nullopt;
    return v;
}

int MaskWithUnit(int mask, int address, bool enabled) {
    if (address < 1 || address > 8) return mask & 0xFF;
    const int bit = 1 << (address - 1);
    return (enabled ? (mask | bit) : (mask & ~bit)) & 0xFF;
}

QString DecodeFileNameBlock(const QByteArray& bytes) {
    QByteArray stored = bytes.left(transfer::kFileNameBytes);
    const qsizetype end = stored.indexOf(char(0xFF));
    if (end >= 0) stored.truncate(end);
    // The tab between the file name and its date shows as a gap.
    QStringList parts;
    for (const QByteArray& part : stored.split('\t')) parts << proto::TextFromDevice(part);
    return parts.join(QStringLiteral("     "));
}

StatusPoll PollStatus() {
    StatusPoll poll;
    const QString g = SendCommand(QLatin1String(proto::kStatus), 0, QLatin1String(proto::kStatusTag));
    poll.scenes = proto::ParseUnitStatus(g);
    if (gLinkDropped != 0) return poll;
    const QString at = SendCommand(QLatin1String(proto::kAfterHoursQuery), 0, QStringLiteral(":at"));
    poll.mask = ParseEnableMask(at);
    return poll;
}

bool SetUnitEnabled(int address, bool enabled) {
    const QString at = SendCommand(QLatin1String(proto::kAfterHoursQuery), 0, QStringLiteral(":at"));
    const std::optional<int> mask = ParseEnableMask(at);
    if (!mask) return false;
    SendCommand(proto::AfterHoursEnable(MaskWithUnit(*mask, address, enabled)));
    return true;
}

void SendScene(int scene, const QString& addressText) {
    SendCommand(proto::ActivateScene(scene, addressText), 0, QLatin1String(proto::kStatusTag));
}

std::optional<QString> ReadLoadedFileName() {
    QByteArray bytes;
    for (int at = transfer::kFileNameAddress; at < transfer::kFileNameAddress + transfer::kFileNameBytes; at += 16) {
        const QString reply = SendCommand(proto::ReadMemory(at, true));
        const std::optional<QByteArray> data = proto::ParseMemoryRecord(reply, at);
        if (!data) return std::nullopt;
        bytes += *data;
        if (data->contains(static_cast<char>(0xFF))) break;  // the text ended in this record
    }
    return DecodeFileNameBlock(bytes);
}

std::optional<DeviceClock> ParseDeviceClock(const QString& reply, bool in1900s) {
    if (reply.trimmed().isEmpty() || reply.contains(QLatin1String("ERROR"))) return std::nullopt;
    const proto::ClockReading c = proto::ParseClock(reply);
    if (!c.valid) return std::nullopt;
    int year = c.year;
    if (year < 90 && !in1900s) year += 2000;
    else if (year < 100) year += 1900;
    else if (year < 1990) year += 100;
    DeviceClock clock{c.hour, c.minute, QDate(year, c.month, c.day)};
    if (!clock.date.isValid() || !QTime(c.hour, c.minute).isValid()) return std::nullopt;
    return clock;
}

QString ClockTimeText(int hour, int minute) { return TimeOfDayText(hour * 60 + minute, SystemTimeStyle()); }

QString StripWeekdayName(const QString& text) {
    static const char* const days[] = {"sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday"};
    for (const char* d : days) {
        if (!text.contains(QLatin1String(d), Qt::CaseInsensitive)) continue;
        QString t = text;
        while (t.startsWith(QLatin1Char(' '))) t.remove(0, 1);
        const qsizetype blank = t.indexOf(QLatin1Char(' '));
        return blank < 0 ? t : t.mid(blank + 1);
    }
    return text;
}

QString ClockDateText(const QDate& date) { return StripWeekdayName(QLocale().toString(date, QLocale::LongFormat)); }

bool ClockSetAccepted(const QString& reply) {
    return reply.contains(QLatin1String("OK")) && !reply.contains(QLatin1String("ERROR"));
}

}  // namespace online

namespace online {

AfterHours DecodeAfterHours(const QByteArray& bytes) {
    AfterHours a;
    if (bytes.size() < transfer::kT24Bytes) return a;
    a.scene = static_cast<unsigned char>(bytes.at(0));
    a.enabled = static_cast<unsigned char>(bytes.at(1)) == 0x18 ? 1 : 0;
    a.timeout = static_cast<unsigned char>(bytes.at(2));
    return a;
}

std::optional<AfterHours> ReadAfterHours() {
    const QString reply = SendCommand(proto::ReadMemory(transfer::kT24Address, true));
    const std::optional<QByteArray> data = proto::ParseMemoryRecord(reply, transfer::kT24Address);
    if (!data) return std::nullopt;
    return DecodeAfterHours(*data);
}

QString AfterHoursSceneText(int scene) {
    return QStringLiteral("Scene ") + (scene == 0 ? QStringLiteral("Off") : QStringLiteral(" ") + QString::number(scene));
}

}  // namespace online

namespace online {

std::optional<LocationWords> DecodeLocation(const QByteArray& bytes) {
    if (bytes.size() < transfer::kLocationBytes) return std::nullopt;
    LocationWords w{};
    bool allErased = true;
    for (int i = 0; i < 16; ++i) {
        const int v = (static_cast<unsigned char>(bytes.at(2 * i)) << 8) | static_cast<unsigned char>(bytes.at(2 * i + 1));
        if (v != 0xFFFF) allErased = false;
        w[static_cast<size_t>(i)] = static_cast<int16_t>(v);
    }
    if (allErased) return std::nullopt;
    return w;
}

std::optional<LocationWords> ReadStoredLocation() {
    QByteArray bytes;
    for (int at = transfer::kLocationAddress; at < transfer::kLocationAddress + transfer::kLocationBytes; at += 16) {
        const QString reply = SendCommand(proto::ReadMemory(at, true));
        const std::optional<QByteArray> data = proto::ParseMemoryRecord(reply, at);
        if (!data) return std::nullopt;
        bytes += *data;
    }
    return DecodeLocation(bytes);
}

QString CorrectionText(int minutes) {
    switch (minutes) {
    case 0: return QStringLiteral("NONE");
    case 30: return QStringLiteral("30 mins");
    case 60: return QStringLiteral("1 hour");
    case 90: return QStringLiteral("90 mins");
    case 120: return QStringLiteral("2 hours");
    default: return QString::number(minutes) + QStringLiteral("mins");
    }
}

QString OrdinalText(int code) {
    switch (code) {
    case 1: return QStringLiteral("First");
    case 2: return QStringLiteral("Second");
    case 3: return QStringLiteral("Third");
    case 4: return QStringLiteral("Fourth");
    case -1: return QStringLiteral("Last");
    case -2: return QStringLiteral("Second to Last");
    default: return QString();
    }
}

QString MonthText(int month) { return month >= 1 && month <= 12 ? QLocale().standaloneMonthName(month, QLocale::LongFormat) : QString(); }

QString WeekdayText(int weekday) {
    // 1 is Sunday here; the locale counts Monday 1 .. Sunday 7.
    return weekday >= 1 && weekday <= 7 ? QLocale().standaloneDayName(weekday == 1 ? 7 : weekday - 1, QLocale::LongFormat)
                                        : QString();
}

QString RuleTimeText(int minutes) {
    if (minutes < 1 || minutes > 1440) return QString();
    const QTime t = QTime(0, 0).addSecs((minutes % 1440) * 60);
    return QLocale(QLocale::C).toString(t, QStringLiteral("h:mm ap"));
}

}  // namespace online
