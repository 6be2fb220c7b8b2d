// The device command language as plain functions: command builders, completion rules and reply
// readers. Nothing here touches a port, a window or a global; the link and its callers (transfer,
// read-back, online views) build their lines and read their replies through these.
//
// Readers split a reply on blanks, CR and LF, bound every read and treat a missing tag or a short
// reply as no data (std::nullopt), never as a read past the end.
#pragma once

#include "app/Preferences.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <vector>

namespace proto {

// ---- Commands and markers -------------------------------------------------------------------

// The revision query and the marker that completes its reply (the reply carries ":V" and ":v").
inline constexpr const char* kVersion = ":v";
inline constexpr const char* kVersionMarker = ":V";
inline constexpr const char* kVersionTag = ":v";
inline constexpr const char* kReadTimeClock = ":rt";     // identification of older time-clock devices
inline constexpr const char* kReadTimeClockMarker = ":RT";
inline constexpr const char* kReadClock = ":RT";         // the device clock
inline constexpr const char* kStatus = ":G";
inline constexpr const char* kStatusTag = ":ss";
inline constexpr const char* kStartProgramming = ":spm";
inline constexpr const char* kEndProgramming = ":epm";
inline constexpr const char* kLoginMarker = "connection established";
// The TelnetLogin of a new installation: the settings' default, which the simulator answers unless told another.
using prefs::kDefaultTelnetLogin;
inline constexpr const char* kAfterHoursQuery = ":at?";
inline constexpr const char* kPanelLinkOpen = ":scl";
inline constexpr const char* kPanelLinkClose = ":rcl";

// ---- Values as the device keeps them ----------------------------------------------------------

// Where the device keeps a value: a field of a command, a byte or a word of the device image. A value
// outside its range is never cut to fit (its low bits would be another number): it is refused.
struct Width {
    long long least;
    long long most;
    const char* noun;  // what the message calls it: "field", "byte", "word", "half-byte"
};
inline constexpr Width kField{0, 0xFF, "field"};            // a command's hexadecimal field: one byte
inline constexpr Width kAddressField{0, 0xFFFF, "field"};   // a memory address in a command
inline constexpr Width kDigitField{0, 9, "field"};          // a decimal field the device reads as one digit
inline constexpr Width kTwoDigitField{0, 99, "field"};      // a decimal field of two digits
inline constexpr Width kByte{0, 0xFF, "byte"};
inline constexpr Width kSignedByte{-128, 127, "byte"};      // two's complement (-1 is FF)
inline constexpr Width kHalfByte{0, 0xF, "half-byte"};
inline constexpr Width kWord{0, 0xFFFF, "word"};
inline constexpr Width kSignedWord{-32768, 32767, "word"};  // two's complement, high byte first

// A value that does not fit where the device keeps it. `Item()` names what it belongs to, outermost
// first ("Unit 1, scene 3, fade"); `Text()` is the whole sentence the user reads. Whoever builds a
// command or an image lets it pass up to the step that sends them, which tells it and sends nothing
// of what it was building.
class Unfit : public std::runtime_error {
public:
    Unfit(const QString& item, long long value, const Width& width);
    const QString& Item() const { return item_; }
    long long Value() const { return value_; }
    // The same value with the item it belongs to put in front ("Unit 1, scene 3" + "fade").
    Unfit Within(const QString& outer) const;
    QString Text() const;

private:
    QString item_;
    long long value_;
    Width width_;
};

// The value when it fits the width; throws Unfit naming `item` when it does not.
long long Fit(long long value, const Width& width, const QString& item);
// A command's field: the value in upper-case hexadecimal without leading zeros (10 -> "A"), or Unfit
// naming the field. Every number of a command is written by Hex or Decimal.
QString Hex(long long value, const char* field, const Width& width = kField);
// A command's decimal field.
QString Decimal(long long value, const char* field, const Width& width);
// Runs `build` and gives what it gives; a value it finds that does not fit is named with the item it
// belongs to (`item()`, made only then) in front.
template <typename Item, typename Build>
auto Within(const Item& item, const Build& build) -> decltype(build()) {
    try {
        return build();
    } catch (const Unfit& e) {
        throw e.Within(item());
    }
}
// A whole number as a project stores it, for a writer that checks it against its own width: rounded
// as CInt rounds, and held at 2^53 either way where it is wider still (far past every width, so it is
// refused all the same). Null and text that is no number throw as CInt does.
long long StoredNumber(const QVariant& value);

// ":RM 37B0" (withBlank) or ":RM3000"; the address as four hex digits.
QString ReadMemory(int address, bool withBlank = true);
QString ReadUnitDetails(int unit);   // ":rmu 3" (decimal)
QString ReadLoadTypes(int unit);     // ":rlt 3" (decimal)
QString ReadAccessory(int address);  // ":rru 1A" (hex)
QString ReadAccessorySettings(int address);  // ":rrs 1A 1"
// ":ST h m mo d yy wd", all decimal, yy the last two digits of the year, weekday Sunday = 1.
QString SetClock(int hour, int minute, int month, int day, int year, int weekday);
// The scene character of ":A" and of the ":G" status: 0-F, "G" for 16, "H" for 17 (Unfit beyond).
QChar SceneCode(int scene);
// ":A" + scene character + unit text, no blanks (":AG3").
QString ActivateScene(int scene, const QString& unit);
QString AfterHoursEnable(int mask);  // ":ate" + hex mask
// ":ptt a mask", ":ptm a m", ":ppl a p" (hex).
QString ProgramTalksTo(int address, int mask);
QString ProgramTemporaryMode(int address, int mode);
QString ProgramPll(int address, int pll);
// ":plt a lt1 lt2 ... " (hex, every load type followed by one blank).
QString ProgramLoadTypes(int address, const std::vector<int>& loadTypes);
// ":pps a s fade" + levels, each level text as LevelCodeText gives it (" 1F", " D0", " *").
QString ProgramPreset(int address, int scene, int fade, const QStringList& levelTexts);
// ":szi u 1" + levels (unit decimal).
QString SetZoneLevels(int unit, const QStringList& levelTexts);
QString ReadPreset(int address, int scene);  // ":rps a s" (hex)
QString ReadZoneInfo(int address);           // ":rzi a" (hex)
// "pdp p f" followed by the arguments: the panel and the arguments in hex, the function as its
// decimal word (0, 1, 3, 4, 32). Each argument is named for the message of a value that does not fit.
struct PanelArgument {
    const char* field;
    int value;
};
QString PanelCommand(int panel, int function, std::initializer_list<PanelArgument> args = {});
// The zone number a dimmer follows on the panel link: its two fields, the high part (a byte) and the
// low part (below 128).
inline constexpr Width kPanelZoneNumber{0, 0xFF * 128 + 127, "field"};
// "pdp p 4 d zh zl": dimmer d of panel p follows the zone of that number.
QString PanelZoneCommand(int panel, int dimmer, int zoneNumber);

// ---- Completion ---------------------------------------------------------------------------

// Whether a reply (as received so far) is complete for the marker ("" means "OK").
// Marker "OK": at the first "OK". Other marker: an "OK" stands after the first marker; the login
// marker completes alone. A reply holding "ERROR" also completes at an "OK" after it, on either
// transport: the device has said all it will.
bool ReplyComplete(const QString& reply, const QString& marker);
// A reply whose text ends in "~" (trailing blanks and line ends ignored): the device is not done.
bool ReplyUnfinished(const QString& reply);
// The decimal number of "ERROR # n ... 0 OK": the digits at the start of the text between the
// first "#" and the first "0 OK" (the whole reply when it holds no "#"), skipping blanks, tabs and
// line ends; 0 when there are none. nullopt when the reply holds no "ERROR".
std::optional<int> DeviceErrorNumber(const QString& reply);

// ---- Readers --------------------------------------------------------------------------------

// The blank-separated fields of the line that follows the first occurrence of tag (up to the line
// end). nullopt when the tag is missing.
std::optional<QStringList> FieldsAfter(const QString& reply, const QString& tag);
// The leading decimal digits of the first two characters of a field ("04", "4 ", "4" -> 4; "" -> 0).
int TwoCharDecimal(const QString& field);
// The leading hexadecimal digits of the first two characters of a field.
int TwoCharHex(const QString& field);
// The leading hexadecimal digits of a field (0 when it starts with none), at most `digits` of them:
// a field whose digits run longer than its number can hold is no data (nullopt).
std::optional<int> HexValue(const QString& field, int digits = 7);
// A field of one or two hexadecimal digits and nothing else (a byte of a reply); nullopt otherwise.
std::optional<int> HexByte(const QString& field);

struct Version {
    int major = 0;
    int minor = 0;
    int type = 0;
};
// The ":v" reply: major, minor and type code; missing fields read 0.
Version ParseVersion(const QString& reply);
// The kind for a firmware of major 2 or more from its type code: 10/16 -> 1, 1 -> 2, 0 -> 3, else 0.
int KindFromTypeCode(int type);
// The kind of an older firmware from its ":rt" reply: "" -> 0, "ERROR # 13" -> 3, else 2.
int KindFromClockReply(const QString& reply);
// Firmware major.minor at least the minimum.
bool VersionAtLeast(const Version& v, int major, int minor);

// The ":G" status: the eight characters after ":ss", one per unit address 1 to 8.
std::optional<QString> ParseUnitStatus(const QString& reply);

// One ":RM" reply: the 16 data bytes of the S1 record for that address, checked (record type, byte
// count, address and checksum). nullopt when the record is missing or does not check.
std::optional<QByteArray> ParseMemoryRecord(const QString& reply, int address);
// The S1 line for 16 bytes at an address (what the device sends, also used by tests).
QString MemoryRecord(int address, const QByteArray& data);

// ---- Text in device memory ------------------------------------------------------------------

// Names and the file name are stored one byte a character in Windows-1252, both ways: the compile
// writes them with DeviceText and every reader takes them back with TextFromDevice, so what reads
// back is exactly what was written.
// The one character written for a character the device cannot hold; it reads back as itself.
inline constexpr char kSubstituteChar = '?';
// Text as device bytes: one byte a character. A character the device cannot hold (a control
// character such as a tab, U+00FF whose byte FF ends every name, anything Windows-1252 lacks such
// as an emoji) is written as one kSubstituteChar, whatever its length in code units.
QByteArray DeviceText(const QString& text);
// The text as the device will hold it and every reader will give it back: DeviceText, cut to
// maxBytes when that is not negative, read back with TextFromDevice.
QString HeldText(const QString& text, int maxBytes = -1);
// Whether the device holds the text otherwise than as it is (a character substituted, or the text
// cut to maxBytes).
bool NameChangedOnDevice(const QString& text, int maxBytes = -1);
// Device bytes as text: 0x80-0x9F become their Windows-1252 characters; control bytes (below 0x20
// and 0x7F) and the five bytes Windows-1252 leaves undefined (81 8D 8F 90 9D) are dropped.
QString TextFromDevice(const QByteArray& bytes);

// A name read from memory: FF or a tab ends it; lastByteZero tells whether the last byte taken was 0.
struct DecodedName {
    QByteArray raw;          // the bytes taken, as stored
    bool lastByteZero = false;
    QString Text() const;    // TextFromDevice(raw)
};
DecodedName DecodeName(const QByteArray& bytes, int maxBytes);
// The name to keep: def when the raw name is blank, when detailed and the last byte was 0, or when
// nothing printable is left.
QString NameOrDefault(const DecodedName& name, bool detailed, const QString& def);

// ":mu u fam zz rr tt m p a x": the eight values after the unit number, in that order, each from its
// first two characters (fam, m, p, a, x decimal; zz, rr, tt hex). nullopt on a short reply.
std::optional<std::array<int, 8>> ParseUnitDetails(const QString& reply);
// ":lt u lt1 lt2 ...": the load-type codes (hex), up to count of them.
std::optional<std::vector<int>> ParseLoadTypes(const QString& reply, int count);

// "ru a code fb d0 d1 ...": code, first byte and the data values (hex, at most 32).
struct AccessoryReply {
    int code = 0;
    int firstByte = 0;
    std::vector<int> data;
};
std::optional<AccessoryReply> ParseAccessoryReply(const QString& reply);
// "rs a 1 code d16 d17 ...": the values after the code (hex), at most 16.
std::optional<std::vector<int>> ParseAccessorySettings(const QString& reply);
// The catalog setting value for a reported setting of an accessory code.
int DipSettingFor(int value, int code);
// The reported setting of an accessory by its code, from its Data values; nullopt when the code
// reports none.
std::optional<int> ReportedSetting(int code, const std::array<int, 32>& data);

// ":RT" reply: hour, minute, month, day, two-digit year and weekday after the first "t" (any case).
struct ClockReading {
    int hour = 0, minute = 0, month = 0, day = 0, year = 0, weekday = 0;
    bool valid = false;  // all six fields present and numeric
};
ClockReading ParseClock(const QString& reply);
// A two-digit year as a calendar year; a year 58 to 89 is what a clock never set counts from.
bool ClockLooksUnset(int yy);
int FullYear(int yy);

}  // namespace proto
