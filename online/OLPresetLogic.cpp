/*
 * Turns device replies into values and values into command text, and works out what the front
 * panel shows, keeping no state between calls. The reply parsers share TaggedFields, which cuts
 * out the fields between tag and "OK", and they fill the caller's object only after their checks
 * have passed. IntensityFromCode and LiveField both choose by load type, and the LED functions
 * take the same zone values. The fade functions convert between one fade code and a number with
 * its seconds or minutes flag.
 */
#include "online/OLPresetLogic.h"

#include "app/NumberEntry.h"
#include "link/Protocol.h"
#include "platform/vb.h"
#include "scenes/LevelCodes.h"
#include "scenes/Segment7.h"
#include "project/FieldRanges.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace olpresets {
namespace {

// The blank-separated fields after tag up to the closing "OK"; false when the tag or the "OK" after
// it is missing or the device answered with an error.
bool TaggedFields(const QString& reply, const QString& tag, QStringList* fields) {
    // An error anywhere in the reply rejects it, even when tag and fields are present.
    if (reply.contains(QLatin1String("ERROR"))) return false;
    const int at = reply.indexOf(tag);
    if (at < 0) return false;
    static const QRegularExpression kBlanks(QStringLiteral("\\s+"));
    const QStringList tokens = reply.mid(at + tag.size()).split(kBlanks, Qt::SkipEmptyParts);
    // "OK" must be a token of its own: ":ps 1 3 5 64 D0 OK" yields the five fields 1, 3, 5, 64 and
    // D0.
    const int ok = tokens.indexOf(QStringLiteral("OK"));
    if (ok < 0) return false;
    *fields = tokens.mid(0, ok);
    return true;
}

// Accepts one byte in hex: "FF" gives 255, while "100" (256) clears ok. The number is returned
// either way, so callers must test ok.
int Hex(const QString& text, bool* ok) {
    const int v = text.toInt(ok, 16);
    if (*ok && (v < 0 || v > 255)) *ok = false;
    return v;
}

}  // namespace

bool ParseUnitStatus(const QString& reply, QString* status) {
    QStringList f;
    if (!TaggedFields(reply, QStringLiteral(":ss"), &f) || f.isEmpty() || f[0].size() < 8) return false;
    *status = f[0].left(8);
    return true;
}

int SceneFromStatusChar(QChar c, int current) {
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    if (u == 'G') return 16;
    if (u == 'H') return 17;
    return current;
}

QChar SceneCode(int scene) {
    if (scene < 0 || scene > 17) return QChar();
    return QStringLiteral("0123456789ABCDEFGH")[scene];
}

bool ParsePs(const QString& reply, ScenePresets* out) {
    QStringList f;
    if (!TaggedFields(reply, QStringLiteral(":ps"), &f) || f.size() < 3) return false;
    bool ok1 = false, ok2 = false, ok3 = false;
    ScenePresets p;
    p.address = Hex(f[0], &ok1);
    p.scene = Hex(f[1], &ok2);
    p.fade = Hex(f[2], &ok3);
    if (!ok1 || !ok2 || !ok3) return false;
    // The levels stay text and are not checked here; callers compare them with "D0" to find
    // unaffected zones.
    p.levels = f.mid(3);
    *out = p;
    return true;
}

bool ParseZi(const QString& reply, ZoneLevels* out) {
    QStringList f;
    if (!TaggedFields(reply, QStringLiteral(":zi"), &f) || f.isEmpty()) return false;
    bool ok = false;
    ZoneLevels z;
    z.address = Hex(f[0], &ok);
    if (!ok) return false;
    for (int i = 1; i < f.size(); ++i) {
        const int v = Hex(f[i], &ok);
        // A code's position is its zone's column, so one bad code rejects the reply instead of
        // being skipped.
        if (!ok) return false;
        z.codes.append(v);
    }
    *out = z;
    return true;
}

int IntensityFromCode(int code, int loadType) {
    if (IsShadeLoadType(loadType)) return ShadeCodeToValue(code);
    if (IsSwitchedLoadType(loadType)) return code == kUnaffectedCode ? -1 : code == 0 ? 0 : 99;
    return CodeToLevel(code);
}

QString LiveField(int value, int loadType) {
    if (value == -1) return QStringLiteral(" D0");
    if (IsShadeLoadType(loadType)) return QStringLiteral(" ") + proto::Decimal(value, "level", proto::kTwoDigitField);
    return LevelCodeText(value, loadType);
}

QString SziCommand(int address, const QStringList& fields, const QString& arg) {
    if (arg.isEmpty()) return proto::SetZoneLevels(address, fields);
    // No separator is added here, so arg and each field must bring their own leading blank.
    return QStringLiteral(":szi ") + proto::Decimal(address, "unit", proto::kDigitField) + arg + fields.join(QString());
}

QString PpsCommand(int address, int scene, int fadeCode, const QStringList& fields) {
    return proto::ProgramPreset(address, scene, fadeCode, fields);
}

QString ActivateCommand(int scene, int address) {
    return proto::ActivateScene(scene, proto::Decimal(address, "unit", proto::kDigitField));
}

QString RpsCommand(int address, int scene) { return proto::ReadPreset(address, scene); }

QString RziCommand(int address) { return proto::ReadZoneInfo(address); }

// The limits are exclusive: family 65 gives true at 0x6F and false at 0x70. Program asks this
// before putting a non-zero level into scene 0.
bool OffSceneAlwaysOff(int family, int codeRev) {
    switch (family) {
    case 65:
    case 75: return codeRev < 0x70;
    case 85: return codeRev < 0x20;
    case 25: return true;
    default: return false;
    }
}

// -2 has a result of its own because LedStepMask then leaves the LEDs as they are, while -1 makes
// it clear some.
int LedBand(int value) {
    if (value == -2) return -2;
    if (value >= 1 && value <= 13) return 0;
    if (value >= 14 && value <= 28) return 1;
    if (value >= 29 && value <= 43) return 2;
    if (value >= 44 && value <= 58) return 3;
    if (value >= 59 && value <= 73) return 4;
    if (value >= 74 && value <= 86) return 5;
    if (value >= 87 && value <= 99) return 6;
    return -1;
}

namespace {
constexpr int Bit(int k) { return 1 << k; }
constexpr int kUnaffectedLeds = Bit(2) | Bit(3) | Bit(4);

// The values -1, 20, 44 and 0 light the same LEDs for every shade type, so they are tested before
// the load type splits the meaning of 1 and 2.
int ShadeMask(int value, int loadType) {
    if (value == -1) return kUnaffectedLeds;
    if (value == 20) return Bit(4) | Bit(6);
    if (value == 44) return Bit(2) | Bit(0);
    if (value == 0) return Bit(2) | Bit(4);
    if (loadType == kShadeLoadType) {
        if (value == 1) return Bit(4) | Bit(6);
        if (value == 2) return Bit(2) | Bit(0);
        return Bit(2) | Bit(4);
    }
    switch (value) {
    case 1: return Bit(6);
    case 2: return Bit(0);
    case 3: return Bit(5);
    case 4: return Bit(4);
    case 5: return Bit(3);
    default: return Bit(2) | Bit(4);
    }
}
}  // namespace

int LedMask(int value, int loadType) {
    if (IsShadeLoadType(loadType)) return ShadeMask(value, loadType);
    const int b = LedBand(value);
    int mask = 0;
    // Fills from the bottom up to the band: 50 is band 3, so bits 0 to 3 give 15. A negative band
    // skips the loop.
    for (int k = 0; k <= b; ++k) mask |= Bit(k);
    if (value == -1) mask = (mask | kUnaffectedLeds) & ~Bit(0);
    return mask;
}

// For a value with a band, only that band's LED and the one above change, so a ramp must cross the
// bands one at a time. With 0x0F shown, 30 (band 2) gives 0x07; a jump from 0x01 to band 3 would
// give 0x09.
int LedStepMask(int shown, int value, int loadType) {
    if (IsShadeLoadType(loadType)) return ShadeMask(value, loadType);
    if (value == -1) return (shown | kUnaffectedLeds) & ~Bit(0);
    const int b = LedBand(value);
    if (b == -2) return shown;
    int mask = shown;
    if (b >= 0) mask |= Bit(b);
    else mask &= ~kUnaffectedLeds;
    if (b < 6) mask &= ~Bit(b + 1);
    return mask & 0x7F;
}

FadeDigits FadeDisplay(int fadeCode) {
    FadeDigits d;
    int v = fadeCode;
    // A code equal to kMinuteFades still shows as seconds; the next one up is 1 minute.
    if (v > fields::kMinuteFades) {
        d.minutes = true;
        v -= fields::kMinuteFades;
    }
    if (v < 0) v = 0;
    d.number = v;
    d.unitsMask = Segment7Mask(QChar('0' + v % 10));
    d.tensMask = Segment7Mask(QChar('0' + (v / 10) % 10));
    return d;
}

std::optional<int> FadeCodeFromBox(const QString& text, bool minutes) {
    // The number is read by the numbers' rule, as the box takes it: an emptied box is no fade (0); a
    // text that is no number of 0 to the most a fade shows ("abc", "61", "1e3", 400 nines) is a bad
    // fade, refused, never read as another number. A fraction (only a program puts one there) is
    // rounded.
    if (text.trimmed().isEmpty()) return 0;
    const std::optional<double> value = numbers::Value(text, numbers::Decimal(numbers::kAnyDecimals, fields::kFadeShownMost));
    if (!value) return std::nullopt;
    const int n = qRound(*value);
    // Without the n > 0 test, 0 minutes would become kMinuteFades, which FadeDisplay shows as
    // seconds.
    const int code = n + (minutes && n > 0 ? fields::kMinuteFades : 0);
    return std::clamp(code, fields::kFade.span.least, fields::kFade.span.most);
}

// Predicts the text the key would make: after "6", a 5 gives 65 and is refused, a 0 gives 60 and
// stays. Cases it does not predict pass, and FadeCodeFromBox still checks the number.
bool FadeDigitAccepted(const QString& text, int caret, int selStart, int selLength, QChar digit) {
    QString predicted;
    if (selLength == 0) {
        if (caret == 0) predicted = digit + text;
        else if (caret == 1) predicted = text + digit;
        else return true;
    } else if (selStart == 0 && selLength == 1) {
        predicted = digit + text.mid(1);
    } else {
        return true;
    }
    return predicted.toInt() <= 60;
}

bool PanelClassOf(int zoneCount, PanelClass* out) {
    if (zoneCount == 2) *out = {4700, 2500, 2200};
    else if (zoneCount == 3) *out = {7050, 4850, 3200};
    else if (zoneCount >= 4) *out = {9350, 7200, 4300};
    else return false;
    return true;
}

int NextZoneRange(int range, int zoneCount) {
    // A range is eight zones: with 9 zones the button goes 1, 2, 1; with 17 it goes 1, 2, 3, 1;
    // with 8 it stays on 1.
    if (range == 1) return zoneCount >= 9 ? 2 : 1;
    if (range == 2) return zoneCount > 16 ? 3 : 1;
    return 1;
}

}  // namespace olpresets
