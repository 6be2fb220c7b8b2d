/*
 * Builds the text commands the device reads and turns its replies back into numbers, names and
 * memory records, with no changing state kept between calls. Command builders write their numbers
 * through Hex or Decimal, both of which rest on Fit, so a value out of range leaves as an Unfit
 * exception before any line is returned. Most readers take the fields after a tag from FieldsAfter
 * and read each by its first two characters, while memory records are checked byte by byte. Names
 * go out through DeviceText and come back through DecodeName and TextFromDevice, which share one
 * table for the bytes 0x80 to 0x9F.
 */
#include "link/Protocol.h"

#include "platform/vb.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace proto {

namespace {

// Gives -1 for anything but an ASCII hex digit; callers use that either to end a number or to
// refuse the field.
int HexDigit(QChar c) {
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    return -1;
}

bool IsSeparator(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t'); }

}  // namespace

// ---- Values as the device keeps them ----------------------------------------------------------

Unfit::Unfit(const QString& item, long long value, const Width& width)
    : std::runtime_error(QStringLiteral("%1: %2 does not fit its %3 on the device (%4 to %5)")
                             .arg(item)
                             .arg(value)
                             .arg(QLatin1String(width.noun))
                             .arg(width.least)
                             .arg(width.most)
                             .toStdString()),
      item_(item),
      value_(value),
      width_(width) {}

// Builds a fresh exception, so the message is worded again with the longer item. Nested calls work
// outwards: "fade" becomes "scene 3, fade", then "Unit 1, scene 3, fade".
Unfit Unfit::Within(const QString& outer) const { return Unfit(outer + QStringLiteral(", ") + item_, value_, width_); }

QString Unfit::Text() const { return QString::fromStdString(what()); }

// Both bounds are allowed values. The value comes back unchanged, so the check can stand inside an
// expression.
long long Fit(long long value, const Width& width, const QString& item) {
    if (value < width.least || value > width.most) throw Unfit(item, value, width);
    return value;
}

// The lower bound is raised to 0 even for a signed width: -1 with kSignedByte throws, and the
// message then gives the range as 0 to 127.
QString Hex(long long value, const char* field, const Width& width) {
    // A negative field would print as its unsigned bits ("FFFFFFFF" for -1): refused instead.
    const long long v = Fit(value, Width{std::max(width.least, 0LL), width.most, width.noun}, QLatin1String(field));
    return QString::number(v, 16).toUpper();
}

QString Decimal(long long value, const char* field, const Width& width) {
    return QString::number(Fit(value, width, QLatin1String(field)));
}

long long StoredNumber(const QVariant& value) {
    constexpr double kHeld = 9007199254740992.0;  // 2^53
    // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    const double d = std::nearbyint(vb::CDbl(value));
    // NaN has to be caught here: it passes through clamp unchanged, and converting it to an
    // integer is undefined.
    if (std::isnan(d)) throw vb::Error(vb::errOverflow, QString());
    // The clamp comes before the cast because a double beyond the range of long long has no
    // defined conversion.
    return static_cast<long long>(std::clamp(d, -kHeld, kHeld));
}

// The padding keeps low addresses at four digits: 0x20 is sent as "0020". An address above 0xFFFF
// throws.
QString ReadMemory(int address, bool withBlank) {
    const QString addr = Hex(address, "address", kAddressField).rightJustified(4, QLatin1Char('0'));
    return withBlank ? QStringLiteral(":RM ") + addr : QStringLiteral(":RM") + addr;
}

QString ReadUnitDetails(int unit) { return QStringLiteral(":rmu ") + Decimal(unit, "unit", kDigitField); }
QString ReadLoadTypes(int unit) { return QStringLiteral(":rlt ") + Decimal(unit, "unit", kDigitField); }
QString ReadAccessory(int address) { return QStringLiteral(":rru ") + Hex(address, "accessory address"); }
QString ReadAccessorySettings(int address) {
    return QStringLiteral(":rrs ") + Hex(address, "accessory address") + QStringLiteral(" 1");
}

// Only the number of digits is checked, not the calendar: an hour of 75 would pass, so the caller
// must give a real date and time. For 2005 the year field is "05"; the other fields are not
// padded.
QString SetClock(int hour, int minute, int month, int day, int year, int weekday) {
    // The year travels as its last two digits, always two of them.
    const QString yy = Decimal(year % 100, "year", kTwoDigitField).rightJustified(2, QLatin1Char('0'));
    return QStringLiteral(":ST %1 %2 %3 %4 %5 %6")
        .arg(Decimal(hour, "hour", kTwoDigitField), Decimal(minute, "minute", kTwoDigitField),
             Decimal(month, "month", kTwoDigitField), Decimal(day, "day", kTwoDigitField), yy,
             Decimal(weekday, "weekday", kDigitField));
}

QChar SceneCode(int scene) {
    if (scene == 16) return QLatin1Char('G');
    if (scene == 17) return QLatin1Char('H');
    // The inner Fit holds the scene to 17, since Hex alone allows up to 255. Without it scene 18
    // would become "12", and at(0) would send "1", another scene.
    return Hex(Fit(scene, Width{0, 17, "field"}, QStringLiteral("scene")), "scene").at(0);
}

// The unit text is appended as given, without a check.
QString ActivateScene(int scene, const QString& unit) { return QStringLiteral(":A") + SceneCode(scene) + unit; }
QString AfterHoursEnable(int mask) { return QStringLiteral(":ate") + Hex(mask, "after-hours units"); }
QString ProgramTalksTo(int address, int mask) {
    return QStringLiteral(":ptt %1 %2").arg(Hex(address, "address"), Hex(mask, "talk-to units"));
}
QString ProgramTemporaryMode(int address, int mode) {
    return QStringLiteral(":ptm %1 %2").arg(Hex(address, "address"), Hex(mode, "temporary mode"));
}
QString ProgramPll(int address, int pll) { return QStringLiteral(":ppl %1 %2").arg(Hex(address, "address"), Hex(pll, "PLL option")); }

// The blank after the last code stays in the command: address 2 with types 1 and 16 gives ":plt 2
// 1 10 ".
QString ProgramLoadTypes(int address, const std::vector<int>& loadTypes) {
    QString s = QStringLiteral(":plt ") + Hex(address, "address") + QLatin1Char(' ');
    for (int lt : loadTypes) s += Hex(lt, "load type") + QLatin1Char(' ');
    return s;
}

// Each level text must bring its own leading blank, as they are joined with nothing between.
// Address 1, scene 3, fade 10 and the levels " 1F" and " D0" give ":pps 1 3 A 1F D0". The scene is
// plain hex here, so 16 is "10" and not the "G" of SceneCode.
QString ProgramPreset(int address, int scene, int fade, const QStringList& levelTexts) {
    return QStringLiteral(":pps %1 %2 %3").arg(Hex(address, "address"), Hex(scene, "scene"), Hex(fade, "fade")) +
           levelTexts.join(QString());
}

QString SetZoneLevels(int unit, const QStringList& levelTexts) {
    return QStringLiteral(":szi ") + Decimal(unit, "unit", kDigitField) + QStringLiteral(" 1") + levelTexts.join(QString());
}

QString ReadPreset(int address, int scene) {
    return QStringLiteral(":rps %1 %2").arg(Hex(address, "address"), Hex(scene, "scene"));
}
QString ReadZoneInfo(int address) { return QStringLiteral(":rzi ") + Hex(address, "address"); }

// Unlike the other commands, this one has no leading colon. An argument that does not fit is
// reported under its own field name.
QString PanelCommand(int panel, int function, std::initializer_list<PanelArgument> args) {
    // The function is a fixed word of the command ("0", "1", "3", "4", "32"), not a hex value.
    QString s = QStringLiteral("pdp %1 %2").arg(Hex(panel, "panel"), Decimal(function, "function", Width{0, 32, "field"}));
    for (const PanelArgument& a : args) s += QLatin1Char(' ') + Hex(a.value, a.field);
    return s;
}

QString PanelZoneCommand(int panel, int dimmer, int zoneNumber) {
    // The zone number travels as two fields, its quotient by 128 and the remainder.
    const int z = static_cast<int>(Fit(zoneNumber, kPanelZoneNumber, QStringLiteral("zone number")));
    return PanelCommand(panel, 4, {{"dimmer", dimmer}, {"zone number", z / 128}, {"zone number", z % 128}});
}

// ---- Completion ---------------------------------------------------------------------------

bool ReplyComplete(const QString& reply, const QString& marker) {
    const QString m = marker.isEmpty() ? QStringLiteral("OK") : marker;
    if (m == QLatin1String("OK")) return reply.contains(QLatin1String("OK"));
    if (m == QLatin1String(kLoginMarker)) return reply.contains(m);
    // The "OK" must begin after the end of the first occurrence of the text; one that stands
    // before it does not count, so "OK :RT 12" is still incomplete for ":RT".
    auto okAfter = [&reply](const QString& what) {
        const qsizetype at = reply.indexOf(what);
        return at >= 0 && reply.indexOf(QLatin1String("OK"), at + what.size()) >= 0;
    };
    // An error reply may lack the marker altogether; without the second test it would never count
    // as complete.
    return okAfter(m) || okAfter(QStringLiteral("ERROR"));
}

// Only the last character that is not a separator counts, so a "~" further up is ignored. An empty
// or blank reply is not unfinished.
bool ReplyUnfinished(const QString& reply) {
    qsizetype end = reply.size();
    while (end > 0 && IsSeparator(reply.at(end - 1))) --end;
    return end > 0 && reply.at(end - 1) == QLatin1Char('~');
}

std::optional<int> DeviceErrorNumber(const QString& reply) {
    if (!reply.contains(QLatin1String("ERROR"))) return std::nullopt;
    const qsizetype hash = reply.indexOf(QLatin1Char('#'));
    const qsizetype from = hash >= 0 ? hash + 1 : 0;
    // The closing "0 OK" has to be cut off first: blanks between digits are skipped below, so "#
    // 13 0 OK" would otherwise read as 130 instead of 13.
    qsizetype to = reply.indexOf(QLatin1String("0 OK"), from);
    if (to < 0) to = reply.size();
    int n = 0;
    bool any = false;
    for (qsizetype i = from; i < to; ++i) {
        const QChar c = reply.at(i);
        if (IsSeparator(c)) continue;
        // isDigit also accepts the digits of other scripts, which the second test turns away.
        if (!c.isDigit() || c.unicode() > '9') break;
        any = true;
        n = n * 10 + (c.unicode() - '0');
        // Stopping here keeps n from overflowing on a long run of digits; it can reach 327679 at
        // most.
        if (n > 32767) break;
    }
    return any ? n : 0;
}

// ---- Readers --------------------------------------------------------------------------------

std::optional<QStringList> FieldsAfter(const QString& reply, const QString& tag) {
    // The search is case-sensitive, which lets the tag ":v" pass over a ":V" ahead of it.
    const qsizetype at = reply.indexOf(tag);
    if (at < 0) return std::nullopt;
    qsizetype from = at + tag.size();
    qsizetype end = from;
    while (end < reply.size() && reply.at(end) != QLatin1Char('\r') && reply.at(end) != QLatin1Char('\n')) ++end;
    // A tag with nothing after it gives an empty list, not nullopt, so callers test the size as
    // well. Runs of blanks make no empty fields, and a field may follow the tag without a blank.
    return reply.mid(from, end - from).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Characters past the second are ignored: "123" gives 12. A field that starts with a letter gives
// 0, the same as a true zero.
int TwoCharDecimal(const QString& field) {
    int n = 0;
    for (qsizetype i = 0; i < field.size() && i < 2; ++i) {
        const QChar c = field.at(i);
        if (c == QLatin1Char(' ')) continue;
        if (c.unicode() < '0' || c.unicode() > '9') break;
        n = n * 10 + (c.unicode() - '0');
    }
    return n;
}

// Cutting to two characters first means HexValue cannot find too many digits here. "1Fx" gives 31
// and "zz" gives 0.
int TwoCharHex(const QString& field) { return HexValue(field.left(2), 2).value_or(0); }

std::optional<int> HexValue(const QString& field, int digits) {
    digits = std::clamp(digits, 0, 7);  // seven hex digits always fit an int
    int n = 0;
    for (qsizetype i = 0; i < field.size(); ++i) {
        const int d = HexDigit(field.at(i));
        if (d < 0) break;
        // Tested after the digit check, so only a further digit makes the field too long. With two
        // digits allowed, "1F," gives 31 but "1F3" gives nullopt.
        if (i == digits) return std::nullopt;
        n = n * 16 + d;
    }
    return n;
}

// Stricter than TwoCharHex, which reads "1G" as 1; here it is refused.
std::optional<int> HexByte(const QString& field) {
    if (field.isEmpty() || field.size() > 2) return std::nullopt;
    int n = 0;
    for (const QChar c : field) {
        const int d = HexDigit(c);
        if (d < 0) return std::nullopt;
        n = n * 16 + d;
    }
    return n;
}

// A missing tag leaves version 0.0 with type 0, and type 0 is also a real code for
// KindFromTypeCode, so look at the major number before using the type.
Version ParseVersion(const QString& reply) {
    Version v;
    const auto fields = FieldsAfter(reply, QLatin1String(kVersionTag));
    if (!fields) return v;
    if (fields->size() > 0) v.major = TwoCharDecimal(fields->at(0));
    if (fields->size() > 1) v.minor = TwoCharDecimal(fields->at(1));
    if (fields->size() > 2) v.type = TwoCharDecimal(fields->at(2));
    return v;
}

int KindFromTypeCode(int type) {
    switch (type) {
    case 0: return 3;
    case 1: return 2;
    case 10:
    case 16: return 1;
    default: return 0;
    }
}

// The error text must match exactly, blanks included. Any other reply that is not empty gives 2,
// other errors among them.
int KindFromClockReply(const QString& reply) {
    if (reply.isEmpty()) return 0;
    if (reply.contains(QLatin1String("ERROR # 13"))) return 3;
    return 2;
}

bool VersionAtLeast(const Version& v, int major, int minor) {
    if (v.major != major) return v.major > major;
    return v.minor >= minor;
}

// A longer field is cut to eight characters and a shorter one refused, so a result can be indexed
// with address - 1 for every address.
std::optional<QString> ParseUnitStatus(const QString& reply) {
    const auto fields = FieldsAfter(reply, QLatin1String(kStatusTag));
    if (!fields || fields->isEmpty() || fields->at(0).size() < 8) return std::nullopt;
    return fields->at(0).left(8);
}

// Tries each "S1" in the reply until one passes all checks, so a damaged record or one for another
// address does not hide a good one behind it.
std::optional<QByteArray> ParseMemoryRecord(const QString& reply, int address) {
    qsizetype at = reply.indexOf(QLatin1String("S1"));
    while (at >= 0) {
        const QString rec = reply.mid(at + 2);
        // Byte i counted from just after "S1", or -1 when it lies past the end or is not two hex
        // digits.
        auto byteAt = [&rec](qsizetype i) -> int {
            if (i * 2 + 1 >= rec.size()) return -1;
            const int h = HexDigit(rec.at(i * 2)), l = HexDigit(rec.at(i * 2 + 1));
            return h < 0 || l < 0 ? -1 : h * 16 + l;
        };
        const int count = byteAt(0);
        if (count == 19) {  // address (2) + 16 data bytes + checksum
            int sum = 0;
            bool ok = true;
            // Runs over 20 bytes, from the count byte to the checksum. The checksum is the
            // complement of the low byte of the sum of all bytes before it: 16 zero bytes at
            // 0x3500 sum to 0x13 + 0x35 = 0x48, so it must be 0xB7.
            for (int i = 0; i <= count && ok; ++i) {
                const int b = byteAt(i);
                if (b < 0) ok = false;
                else if (i < count) sum += b;
                else ok = ((~sum) & 0xFF) == b;
            }
            // A record carries only 16 address bits, so the wanted address is cut to the same.
            if (ok && (byteAt(1) * 256 + byteAt(2)) == (address & 0xFFFF)) {
                QByteArray data;
                for (int i = 3; i < 19; ++i) data.append(static_cast<char>(byteAt(i)));
                return data;
            }
        }
        at = reply.indexOf(QLatin1String("S1"), at + 2);
    }
    return std::nullopt;
}

QString MemoryRecord(int address, const QByteArray& data) {
    QByteArray bytes;
    // The count covers address, data and checksum: 19 for 16 data bytes, the one length
    // ParseMemoryRecord accepts. It is a single byte, so data must stay at 252 bytes or fewer.
    bytes.append(static_cast<char>(data.size() + 3));
    bytes.append(static_cast<char>((address >> 8) & 0xFF));
    bytes.append(static_cast<char>(address & 0xFF));
    bytes.append(data);
    int sum = 0;
    for (char c : bytes) sum += static_cast<unsigned char>(c);
    bytes.append(static_cast<char>((~sum) & 0xFF));
    return QStringLiteral("S1") + QString::fromLatin1(bytes.toHex().toUpper());
}

namespace {
// Windows-1252's characters 0x80..0x9F (0 = not assigned there).
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};
}  // namespace

namespace {
// The byte the device stores a character as, or 0 when it cannot hold it: control characters (a
// tab ends the file name and the other names, the rest read back as nothing), U+00FF (its byte FF
// ends every name) and everything Windows-1252 lacks.
unsigned char HeldByte(char32_t u) {
    // 0 can mean "not held" because character 0 is itself a control character and refused here.
    if (u < 0x20 || u == 0x7F || u == 0xFF) return 0;
    // In these ranges the Windows-1252 byte equals the code point; only 0x80 to 0x9F need the
    // table. The euro sign, its first entry, becomes 0x80.
    if (u < 0x80 || (u >= 0xA0 && u < 0xFF)) return static_cast<unsigned char>(u);
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] != 0 && kCp1252High[i] == u) return static_cast<unsigned char>(0x80 + i);
    return 0;
}
}  // namespace

QByteArray DeviceText(const QString& text) {
    // Composed first: an accent typed as a separate mark is the one character the device holds.
    const QString composed = text.normalized(QString::NormalizationForm_C);
    QByteArray out;
    out.reserve(composed.size());
    // One substitute per character as the user sees it (an emoji with its modifiers, a letter with
    // a mark the device lacks), not per code unit: what it can hold of a character is kept.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, composed);
    qsizetype start = 0;
    while (start < composed.size()) {
        qsizetype end = graphemes.toNextBoundary();
        // At the end of the text the finder gives -1; taking the rest then makes sure start moves
        // on and the loop ends.
        if (end < 0 || end <= start) end = composed.size();
        bool substituted = false;
        // toUcs4 joins surrogate pairs, so whole characters are tested. An emoji with a skin tone
        // is two code points but gives one "?"; a "q" with an accent has no composed form and
        // gives "q?".
        for (const char32_t u : QStringView(composed).mid(start, end - start).toUcs4()) {
            if (const unsigned char b = HeldByte(u)) {
                out.append(static_cast<char>(b));
            } else if (!substituted) {
                out.append(kSubstituteChar);
                substituted = true;
            }
        }
        start = end;
    }
    return out;
}

// The cut falls on device bytes, after substitution. With one byte to a character it cannot split
// one.
QString HeldText(const QString& text, int maxBytes) {
    const QByteArray bytes = DeviceText(text);
    return TextFromDevice(maxBytes >= 0 ? bytes.left(maxBytes) : bytes);
}

// Compared with the composed form, so an accent typed as a separate mark does not count as a
// change.
bool NameChangedOnDevice(const QString& text, int maxBytes) {
    return HeldText(text, maxBytes) != text.normalized(QString::NormalizationForm_C);
}

QString TextFromDevice(const QByteArray& bytes) {
    QString s;
    s.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) continue;
        if (b >= 0x80 && b <= 0x9F) {
            // An unassigned byte finds 0 in the table and is dropped.
            if (const char16_t u = kCp1252High[b - 0x80]) s += QChar(u);
            continue;
        }
        s += QChar(b);
    }
    return s;
}

QString DecodedName::Text() const { return TextFromDevice(raw); }

// Stops at the end of the bytes, at maxBytes or at an end byte, whichever comes first, so a name
// that fills its place needs no FF.
DecodedName DecodeName(const QByteArray& bytes, int maxBytes) {
    DecodedName n;
    for (int i = 0; i < bytes.size() && i < maxBytes; ++i) {
        const auto b = static_cast<unsigned char>(bytes.at(i));
        if (b == 0xFF || b == 9) break;
        n.raw.append(static_cast<char>(b));
        // Overwritten by each byte taken, so only the last one counts: 41 00 FF gives true, 00 41
        // FF gives false, and a name with no bytes keeps false.
        n.lastByteZero = b == 0;
    }
    return n;
}

// The zero-byte test comes first, so with detailed set even a readable name followed by 00 gives
// def. Trimming serves only the blank test; the name is returned with its blanks.
QString NameOrDefault(const DecodedName& name, bool detailed, const QString& def) {
    if (detailed && name.lastByteZero) return def;
    const QString text = name.Text();
    return text.trimmed().isEmpty() ? def : text;
}

std::optional<std::array<int, 8>> ParseUnitDetails(const QString& reply) {
    const auto f = FieldsAfter(reply, QStringLiteral(":mu"));
    if (!f || f->size() < 9) return std::nullopt;
    std::array<int, 8> v{};
    // Which values are hex: a field "10" reads as 16 in the second place and as 10 in the first.
    // Index i + 1 below steps over the unit number.
    const bool hex[8] = {false, true, true, true, false, false, false, false};
    for (int i = 0; i < 8; ++i) v[i] = hex[i] ? TwoCharHex(f->at(i + 1)) : TwoCharDecimal(f->at(i + 1));
    return v;
}

// The first field is the unit number. A reply with fewer codes gives a shorter list, so the caller
// must check its size.
std::optional<std::vector<int>> ParseLoadTypes(const QString& reply, int count) {
    const auto f = FieldsAfter(reply, QStringLiteral(":lt"));
    if (!f || f->isEmpty()) return std::nullopt;
    std::vector<int> v;
    for (qsizetype i = 1; i < f->size() && static_cast<int>(v.size()) < count; ++i) v.push_back(TwoCharHex(f->at(i)));
    return v;
}

std::optional<AccessoryReply> ParseAccessoryReply(const QString& reply) {
    const auto f = FieldsAfter(reply, QStringLiteral("ru"));
    if (!f || f->size() < 3) return std::nullopt;
    AccessoryReply r;
    r.code = TwoCharHex(f->at(1));
    r.firstByte = TwoCharHex(f->at(2));
    // Values past the 32nd are ignored and missing ones are not filled in, while ReportedSetting
    // takes a full array of 32.
    for (qsizetype i = 3; i < f->size() && r.data.size() < 32; ++i) r.data.push_back(TwoCharHex(f->at(i)));
    return r;
}

std::optional<std::vector<int>> ParseAccessorySettings(const QString& reply) {
    const auto f = FieldsAfter(reply, QStringLiteral("rs"));
    // The first three fields are required but not returned; a reply with just those gives an empty
    // list, not nullopt.
    if (!f || f->size() < 3) return std::nullopt;
    std::vector<int> v;
    for (qsizetype i = 3; i < f->size() && v.size() < 16; ++i) v.push_back(TwoCharHex(f->at(i)));
    return v;
}

int DipSettingFor(int value, int code) {
    if (code == 96) {
        // Takes off the higher bits one by one, leaving the low three of a byte: 45 becomes 13,
        // then 5.
        for (int p : {128, 64, 32, 16, 8})
            if (value >= p) value -= p;
        return value;
    }
    if (code == 113) {
        // Leaves the low five bits of a byte, which are then split into fours and a remainder. 45
        // becomes 13, so q is 3 and r is 1, giving 12. 15 has remainder 3 and gives 11, 39 becomes
        // 7 and gives 7, and 23 has q of 5 and gives 0.
        for (int p : {128, 64, 32})
            if (value >= p) value -= p;
        const int q = value / 4, r = value % 4;
        if (q > 4) return 0;
        if (r < 3) return 4 * q;
        if (q == 0) return 0;
        if (q == 1) return 7;
        return 11;
    }
    return value;
}

std::optional<int> ReportedSetting(int code, const std::array<int, 32>& data) {
    switch (code) {
    case 0: case 9: case 12: case 16: case 17: case 32: case 33: case 37: case 96: return data[1];
    // Masking keeps the bit in its place, so the result is 0 or 2, never 1.
    case 1: return data[1] & 2;
    case 3: return data[5] & 2;
    case 5: case 7: return data[2];
    case 34: case 36: return data[5];
    case 113: return data[17];
    default: return std::nullopt;
    }
}

ClockReading ParseClock(const QString& reply) {
    ClockReading c;
    // Ignoring case lets ":RT" and ":rt" both serve as the start; the fields may run over several
    // lines.
    const qsizetype t = reply.indexOf(QLatin1Char('t'), 0, Qt::CaseInsensitive);
    if (t < 0) return c;
    QString rest = reply.mid(t + 1);
    QStringList f;
    static const QRegularExpression separators(QStringLiteral("[ \\r\\n]+"));
    for (const QString& part : rest.split(separators, Qt::SkipEmptyParts)) {
        f << part;
        if (f.size() == 6) break;
    }
    if (f.size() < 5) return c;
    int v[6] = {0, 0, 0, 0, 0, 0};
    for (int i = 0; i < static_cast<int>(f.size()) && i < 6; ++i) {
        bool ok = false;
        v[i] = f.at(i).toInt(&ok);
        // The first five fields must be numbers. The weekday may be missing or unreadable, as when
        // "OK" stands in sixth place; it is then 0 and the reading still counts as valid.
        if (!ok && i < 5) return c;
    }
    // Filled in only after every check, so a refused reply leaves all fields 0 and valid false.
    c.hour = v[0];
    c.minute = v[1];
    c.month = v[2];
    c.day = v[3];
    c.year = v[4];
    c.weekday = v[5];
    c.valid = true;
    return c;
}

bool ClockLooksUnset(int yy) { return yy > 57 && yy < 90; }

// The order of the tests matters, as the unset range lies inside yy < 90. 58 gives 1958, 24 gives
// 2024 and 95 gives 1995. A full year before 1990 moves on a century, 1905 to 2005, and later ones
// stand.
int FullYear(int yy) {
    if (ClockLooksUnset(yy)) return 1900 + yy;
    if (yy < 90) return 2000 + yy;
    if (yy < 100) return 1900 + yy;
    if (yy < 1990) return yy + 100;
    return yy;
}

}  // namespace proto
