/*
 * Turns device replies and memory records into values and display texts, and typed dates and times
 * into values. Reading mostly has two stages: one function runs the exchange, and a separate
 * decoder that never touches the link checks the fields or bytes before using them. Two globals
 * come from outside: gLocatedUnits must be filled before the rows are built, and gLinkDropped is
 * looked at between the two exchanges of a poll. Regional texts ask for the locale or time style
 * at each call.
 */
#include "online/StatusReaders.h"

#include "app/FormatTime.h"
#include "app/NumberEntry.h"
#include "app/UserLocale.h"
#include "link/Devices.h"
#include "link/Protocol.h"
#include "link/SerialComm.h"
#include "transfer/MemoryMap.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTime>
#include <algorithm>
#include <array>

namespace online {

// Walks the addresses upwards, so a head unit is met before the addresses that follow it. With
// PllMode 11 at address 3 and 12 at address 4, one row results, with address 3 and the text "3,4".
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

// One character covers the whole range: the letters go on from 10, so B gives 'B' - 'A' + 10 = 11.
// An empty, longer or unknown code comes back as it is.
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

// List positions lie one below the scene number: '1' gives 0 and 'A' gives 9. The off scene stands
// last, although its code is 0.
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
    // A sign can pass the length test: "-1" has two characters and parses as a negative number, so
    // the value is checked too.
    if (!ok || v < 0) return std::nullopt;
    return v;
}

// Address 3 uses bit 1 << 2 = 4, so disabling it in mask 0x07 leaves 0x03. An address outside 1 to
// 8 changes no bit.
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
    // Splitting comes before decoding because TextFromDevice drops control bytes, and the tab is
    // one of them.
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

// The command carries the mask of all eight units at once, so the current one is read first; a
// mask kept from an earlier poll could undo a change made since. True means that the mask was read
// and the command passed on.
bool SetUnitEnabled(int address, bool enabled) {
    LinkAction action(UserAction::SystemStatusAfterHours);  // the user's: a port failure is told for it
    const QString at = SendCommand(QLatin1String(proto::kAfterHoursQuery), 0, QStringLiteral(":at"));
    const std::optional<int> mask = ParseEnableMask(at);
    if (!mask) return false;
    SendCommand(proto::AfterHoursEnable(MaskWithUnit(*mask, address, enabled)));
    return true;
}

void SendScene(int scene, const QString& addressText) {
    LinkAction action(UserAction::SystemStatusScene);  // the user's: a port failure is told for it
    SendCommand(proto::ActivateScene(scene, addressText), 0, QLatin1String(proto::kStatusTag));
}

// Each read advances 16 bytes, and the loop ends early once FF turns up: a 20-byte name ends in
// the second record. One failed read discards everything, because a name cut short could pass for
// a whole one.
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
    // The status bar's rule, so the two never show one reading as different years (a never-set
    // clock's year 80 is 1980 in both).
    const int year = in1900s && c.year < 100 ? 1900 + c.year : proto::FullYear(c.year);
    DeviceClock clock{c.hour, c.minute, QDate(year, c.month, c.day)};
    if (!clock.date.isValid() || !QTime(c.hour, c.minute).isValid()) return std::nullopt;
    return clock;
}

QString ClockTimeText(int hour, int minute) { return TimeOfDayText(hour * 60 + minute, SystemTimeStyle()); }

QString StripWeekdayName(const QString& text) {
    static const char* const days[] = {"sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday"};
    for (const char* d : days) {
        if (!text.contains(QLatin1String(d), Qt::CaseInsensitive)) continue;
        // Leading blanks go first; otherwise the first blank found would be the one at the start,
        // and the weekday would stay.
        QString t = text;
        while (t.startsWith(QLatin1Char(' '))) t.remove(0, 1);
        const qsizetype blank = t.indexOf(QLatin1Char(' '));
        return blank < 0 ? t : t.mid(blank + 1);
    }
    return text;
}

QString ClockDateText(const QDate& date) { return StripWeekdayName(UserLocale().toString(date, QLocale::LongFormat)); }

bool ClockSetAccepted(const QString& reply) {
    return reply.contains(QLatin1String("OK")) && !reply.contains(QLatin1String("ERROR"));
}

// The order settles which reason is told when several apply. An ERROR reply shows that the device
// answered, so it comes first; silence is blamed on the device only after a busy link and a port
// failure are ruled out.
QString ClockNotSetText(const QString& reply, bool linkBusy, bool portFailureTold) {
    QString why;
    if (reply.contains(QLatin1String("ERROR"))) why = QStringLiteral("the device refused the time and date.");
    else if (linkBusy) why = QStringLiteral("the link was busy with another exchange. Please try again.");
    else if (portFailureTold) why = QStringLiteral("the command could not be sent to the device.");
    else if (reply.trimmed().isEmpty()) why = QStringLiteral("the device did not answer.");
    else why = QStringLiteral("the device did not confirm the time and date.");
    return QStringLiteral("The horarium has not been set: ") + why;
}

namespace {

// Maps 24 to 2024, 50 to 1950 and 1924 to 2024. The last case matters because QLocale reads a
// two-digit year as 19xx, so a typed 24 can arrive from there as 1924.
int TypedYear(int year) {
    if (year < 50) return year + 2000;
    if (year < 100) return year + 1900;
    if (year < 1950) return year + 100;
    return year;
}

// The characters between the fields of a date format (quoted text left out).
QString FormatSeparators(const QString& format) {
    QString seps;
    bool quoted = false;
    for (QChar c : format) {
        if (c == u'\'') {
            quoted = !quoted;
            continue;
        }
        if (quoted || c.isLetterOrNumber() || c.isSpace()) continue;
        if (!seps.contains(c)) seps += c;
    }
    return seps;
}

// Day, month and year as numbers (in the digits 0-9) in the locale's order of the short date.
std::optional<QDate> ReadNumericDate(const QString& text, const QLocale& locale) {
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    const QString seps = FormatSeparators(format) + QStringLiteral("/-.");
    // The pattern must match the whole text, so a date with a month name fails here and is left to
    // the locale's formats. The separators are escaped because a hyphen or bracket would otherwise
    // have its special meaning inside the character class.
    const QRegularExpression pattern(QStringLiteral("^([0-9]+)[%1\\s]+([0-9]+)[%1\\s]+([0-9]+)[%1\\s]*$")
                                         .arg(QRegularExpression::escape(seps)));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch()) return std::nullopt;
    // The order of the fields: where d, M and y first stand in the short date.
    std::array<std::pair<qsizetype, QChar>, 3> order{{{format.indexOf(QLatin1Char('d')), u'd'},
                                                      {format.indexOf(QLatin1Char('M')), u'M'},
                                                      {format.indexOf(QLatin1Char('y')), u'y'}}};
    // Sorting by position yields the field order: "M/d/yy" has M at 0, d at 2 and y at 4, hence
    // month, day, year.
    std::sort(order.begin(), order.end());
    // A letter missing from the format has position -1 and sorts to the front, so testing the
    // first entry is enough for the fallback.
    if (order[0].first < 0) order = {{{0, u'M'}, {1, u'd'}, {2, u'y'}}};
    if (m.captured(1).size() == 4 && order[0].second != u'y') order = {{{0, u'y'}, {1, u'M'}, {2, u'd'}}};
    int day = 0, month = 0, year = 0;
    for (int i = 0; i < 3; ++i) {
        const QString field = m.captured(i + 1);
        const int value = field.toInt();
        switch (order[static_cast<size_t>(i)].second.unicode()) {
        case u'd':
            if (field.size() > 2) return std::nullopt;
            day = value;
            break;
        case u'M':
            if (field.size() > 2) return std::nullopt;
            month = value;
            break;
        default:
            if (field.size() != 2 && field.size() != 4) return std::nullopt;
            year = value;
        }
    }
    const QDate d(TypedYear(year), month, day);
    if (!d.isValid()) return std::nullopt;
    return d;
}

}  // namespace

std::optional<QDate> ReadTypedDate(const QString& text, const QLocale& locale) {
    const QString t = text.simplified();
    if (t.isEmpty()) return std::nullopt;
    // The digits of every script by their value, as in a typed number or time; the full-width forms
    // of an East Asian input method (digits and signs) as the signs they stand for.
    const QString program = numbers::ProgramDigits(t.normalized(QString::NormalizationForm_KC)).simplified();
    if (const std::optional<QDate> d = ReadNumericDate(program, locale)) return d;
    // The forms with names: the long date as the window shows it (with or without the weekday), in
    // the desktop's own digits or in the program's.
    static const QRegularExpression weekday(QStringLiteral("[,\\s]*dddd[,\\s]*"));
    // Dropping the weekday with the commas and blanks around it turns "dddd, MMMM d, yyyy" into
    // "MMMM d, yyyy" after trimming. One blank is put back so that the neighbours of a weekday in
    // the middle stay apart.
    QString withoutWeekday = locale.dateFormat(QLocale::LongFormat);
    withoutWeekday.replace(weekday, QStringLiteral(" "));
    for (const QString& typed : {t, program})
        for (const QString& format : {locale.dateFormat(QLocale::LongFormat), withoutWeekday.trimmed(),
                                      locale.dateFormat(QLocale::ShortFormat)}) {
            const QDate d = locale.toDate(typed, format);
            if (!d.isValid()) continue;
            const QDate date(TypedYear(d.year()), d.month(), d.day());
            // Moving the century can remove a leap day: 29 February 1600 would land in 1700, which
            // has none, so validity is tested again.
            if (date.isValid()) return date;
        }
    return std::nullopt;
}

// The text is first normalised, then read in the same style. A time of 2:05 pm gives 14 * 60 + 5 =
// 845.
std::optional<int> ReadTypedTime(const QString& text) {
    const TimeStyle style = SystemTimeStyle();
    const QString time = NormalizeTime(text, QString(), style);
    int minutes = 0;
    if (time.isEmpty() || !ReadTimeOfDay(time, style, minutes)) return std::nullopt;
    return minutes;
}

}  // namespace online

namespace online {

AfterHours DecodeAfterHours(const QByteArray& bytes) {
    AfterHours a;
    if (bytes.size() < transfer::kT24Bytes) return a;
    // An erased byte (FF) holds nothing: no scene, no time-out.
    const auto stored = [](char b) { return static_cast<unsigned char>(b) == 0xFF ? kNotStored : static_cast<unsigned char>(b); };
    // Going through unsigned char keeps bytes from 128 up positive, so -1 can only mean an erased
    // byte.
    a.scene = stored(bytes.at(0));
    a.enabled = static_cast<unsigned char>(bytes.at(1)) == 0x18 ? 1 : 0;
    a.timeout = stored(bytes.at(2));
    return a;
}

std::optional<AfterHours> ReadAfterHours() {
    const QString reply = SendCommand(proto::ReadMemory(transfer::kT24Address, true));
    const std::optional<QByteArray> data = proto::ParseMemoryRecord(reply, transfer::kT24Address);
    if (!data) return std::nullopt;
    return DecodeAfterHours(*data);
}

QString AfterHoursSceneText(int scene) {
    if (scene == kNotStored) return QString();
    return QStringLiteral("Scene ") + (scene == 0 ? QStringLiteral("Off") : QStringLiteral(" ") + QString::number(scene));
}

}  // namespace online

namespace online {

// Two bytes form one word: 01 2C is 1 * 256 + 44 = 300. The erased test needs the whole record,
// because FFFF in a single word is also the number -1, a code that OrdinalText knows as "Last".
std::optional<LocationWords> DecodeLocation(const QByteArray& bytes) {
    if (bytes.size() < transfer::kLocationBytes) return std::nullopt;
    LocationWords w{};
    bool allErased = true;
    for (int i = 0; i < 16; ++i) {
        const int v = (static_cast<unsigned char>(bytes.at(2 * i)) << 8) | static_cast<unsigned char>(bytes.at(2 * i + 1));
        if (v != 0xFFFF) allErased = false;
        // The cast to 16 bits restores the sign: FF FE is 65534 as an int and becomes -2.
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

QString MonthText(int month) { return month >= 1 && month <= 12 ? UserLocale().standaloneMonthName(month, QLocale::LongFormat) : QString(); }

// Shifts the count by one day: 2 becomes 1, 7 becomes 6, and 1 wraps round to 7.
QString WeekdayText(int weekday) {
    // 1 is Sunday here; the locale counts Monday 1 .. Sunday 7.
    return weekday >= 1 && weekday <= 7 ? UserLocale().standaloneDayName(weekday == 1 ? 7 : weekday - 1, QLocale::LongFormat)
                                        : QString();
}

// The range leaves out 0 but includes 1440, so 0 yields an empty text while 1440 still reaches the
// formatter.
QString RuleTimeText(int minutes) {
    if (minutes < 1 || minutes > 1440) return QString();
    return TwelveHourTimeText(minutes, SystemTimeStyle(), true);
}

}  // namespace online
