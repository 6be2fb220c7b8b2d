// The command builders and reply readers of the device language, as tables.
#include "link/Protocol.h"
#include "link/frmTerm.h"

#include <gtest/gtest.h>

#include <functional>

using namespace proto;

// The strings are matched exactly, blanks included, because spacing differs per command:
// `ReadMemory` has an optional blank after its tag, and `ProgramLoadTypes` ends with a blank.
// Addresses in `ReadMemory` are padded to four hex digits (0x0500 gives 0500), while most other
// numbers are hex without padding.
TEST(Protocol, CommandsAreBuiltAsTheDeviceReadsThem) {
    EXPECT_EQ(ReadMemory(0x37B0), ":RM 37B0");
    EXPECT_EQ(ReadMemory(0x3000, false), ":RM3000");
    EXPECT_EQ(ReadMemory(0x0500), ":RM 0500");
    // Scenes from 10 up go out as one letter counted on from A: 10 is A, 16 is G, 17 is H. That
    // runs past hexadecimal F, so a plain hex conversion would not do here.
    EXPECT_EQ(ActivateScene(16, "3"), ":AG3");
    EXPECT_EQ(ActivateScene(10, "2"), ":AA2");
    EXPECT_EQ(ActivateScene(17, "1"), ":AH1");
    EXPECT_EQ(ProgramLoadTypes(1, {1, 1, 2}), ":plt 1 1 1 2 ");
    // Each level brings its own leading blank, so the builder must not add another between them.
    EXPECT_EQ(SetZoneLevels(1, {" 1F", " *"}), ":szi 1 1 1F *");
    // Clock fields are decimal and unpadded, except the year, which is cut to its last two digits
    // and keeps its zero: 2004 becomes 04.
    EXPECT_EQ(SetClock(9, 5, 3, 7, 2004, 1), ":ST 9 5 3 7 04 1");
    EXPECT_EQ(ReadAccessory(26), ":rru 1A");
    EXPECT_EQ(ReadAccessorySettings(17), ":rrs 11 1");
    EXPECT_EQ(ReadUnitDetails(3), ":rmu 3");
    EXPECT_EQ(ProgramTalksTo(10, 255), ":ptt A FF");
    // Only the numbers of the pairs reach the command; the names serve to say which value was
    // refused. Panel 130 is hex 82, and this command starts without a colon.
    EXPECT_EQ(PanelCommand(130, 4, {{"dimmer", 3}, {"zone number", 1}, {"zone number", 2}}), "pdp 82 4 3 1 2");
    // The same command as above, built from a dimmer and one zone number. The zone is split in
    // base 128: 130 is 1 * 128 + 2, so it is sent as "1 2".
    EXPECT_EQ(PanelZoneCommand(130, 3, 130), "pdp 82 4 3 1 2");
    // Scene and fade are both hex here, so scene 16 is "10" and fade 10 is "A". `ActivateScene`
    // writes the same scene as a letter instead.
    EXPECT_EQ(ProgramPreset(2, 16, 10, {" D0", " *"}), ":pps 2 10 A D0 *");
}

// Every field of every command the program builds, at both ends of what it holds and one past each:
// inside, the command is built; outside, it is refused in words naming the field, never written as
// its low bits ("-1" once went as FFFFFFFF, 256 as 100 into a byte the device reads as 00).
TEST(Protocol, AFieldRefusesTheFirstValuePastItsWidthOnEitherSide) {
    // One row per field. `build` puts the tested value into that field alone and legal values into
    // the others, so a refusal can only come from the field named. `field` must match the wording
    // the builder uses, since it is compared with what the exception reports.
    struct Field {
        const char* builder;
        const char* field;
        long long least, most;
        std::function<QString(long long)> build;
    };
    const int k = 0;  // a value every other field takes
    // The cast loses nothing: the largest value tried is 0xFFFF + 1, or 65536, which an int holds.
    auto i = [](long long v) { return static_cast<int>(v); };
    // The limits are field widths, not sensible values: an hour of 99 passes because two digits
    // hold it, and a weekday stops at 9 because it has one. A zone number goes up to 255 * 128 +
    // 127 = 32767, the most that a high part of 255 and a low part of 127 can carry. A new builder
    // or field needs its own row here to be covered.
    const Field fields[] = {
        {"ReadMemory", "address", 0, 0xFFFF, [&](long long v) { return ReadMemory(i(v)); }},
        {"ReadUnitDetails", "unit", 0, 9, [&](long long v) { return ReadUnitDetails(i(v)); }},
        {"ReadLoadTypes", "unit", 0, 9, [&](long long v) { return ReadLoadTypes(i(v)); }},
        {"ReadAccessory", "accessory address", 0, 255, [&](long long v) { return ReadAccessory(i(v)); }},
        {"ReadAccessorySettings", "accessory address", 0, 255, [&](long long v) { return ReadAccessorySettings(i(v)); }},
        {"SetClock", "hour", 0, 99, [&](long long v) { return SetClock(i(v), k, k, k, 2026, k); }},
        {"SetClock", "minute", 0, 99, [&](long long v) { return SetClock(k, i(v), k, k, 2026, k); }},
        {"SetClock", "month", 0, 99, [&](long long v) { return SetClock(k, k, i(v), k, 2026, k); }},
        {"SetClock", "day", 0, 99, [&](long long v) { return SetClock(k, k, k, i(v), 2026, k); }},
        {"SetClock", "weekday", 0, 9, [&](long long v) { return SetClock(k, k, k, k, 2026, i(v)); }},
        {"ActivateScene", "scene", 0, 17, [&](long long v) { return ActivateScene(i(v), "1"); }},
        {"AfterHoursEnable", "after-hours units", 0, 255, [&](long long v) { return AfterHoursEnable(i(v)); }},
        {"ProgramTalksTo", "address", 0, 255, [&](long long v) { return ProgramTalksTo(i(v), k); }},
        {"ProgramTalksTo", "talk-to units", 0, 255, [&](long long v) { return ProgramTalksTo(1, i(v)); }},
        {"ProgramTemporaryMode", "address", 0, 255, [&](long long v) { return ProgramTemporaryMode(i(v), k); }},
        {"ProgramTemporaryMode", "temporary mode", 0, 255, [&](long long v) { return ProgramTemporaryMode(1, i(v)); }},
        {"ProgramPll", "address", 0, 255, [&](long long v) { return ProgramPll(i(v), k); }},
        {"ProgramPll", "PLL option", 0, 255, [&](long long v) { return ProgramPll(1, i(v)); }},
        {"ProgramLoadTypes", "address", 0, 255, [&](long long v) { return ProgramLoadTypes(i(v), {1}); }},
        {"ProgramLoadTypes", "load type", 0, 255, [&](long long v) { return ProgramLoadTypes(1, {1, i(v)}); }},
        {"ProgramPreset", "address", 0, 255, [&](long long v) { return ProgramPreset(i(v), 1, k, {}); }},
        {"ProgramPreset", "scene", 0, 255, [&](long long v) { return ProgramPreset(1, i(v), k, {}); }},
        {"ProgramPreset", "fade", 0, 255, [&](long long v) { return ProgramPreset(1, 1, i(v), {}); }},
        {"SetZoneLevels", "unit", 0, 9, [&](long long v) { return SetZoneLevels(i(v), {}); }},
        {"ReadPreset", "address", 0, 255, [&](long long v) { return ReadPreset(i(v), 1); }},
        {"ReadPreset", "scene", 0, 255, [&](long long v) { return ReadPreset(1, i(v)); }},
        {"ReadZoneInfo", "address", 0, 255, [&](long long v) { return ReadZoneInfo(i(v)); }},
        {"PanelCommand", "panel", 0, 255, [&](long long v) { return PanelCommand(i(v), 0); }},
        {"PanelCommand", "function", 0, 32, [&](long long v) { return PanelCommand(1, i(v)); }},
        {"PanelCommand", "dimmer", 0, 255, [&](long long v) { return PanelCommand(1, 3, {{"dimmer", i(v)}, {"load type", 1}}); }},
        {"PanelCommand", "load type", 0, 255, [&](long long v) { return PanelCommand(1, 3, {{"dimmer", 1}, {"load type", i(v)}}); }},
        {"PanelZoneCommand", "zone number", 0, 255 * 128 + 127, [&](long long v) { return PanelZoneCommand(1, 1, i(v)); }},
        {"PanelZoneCommand", "dimmer", 0, 255, [&](long long v) { return PanelZoneCommand(1, i(v), 1); }},
    };
    for (const Field& f : fields) {
        // Added to every message below, as the failing line is the same for all rows and would not
        // tell which one broke.
        const std::string where = std::string(f.builder) + " " + f.field;
        for (const long long inside : {f.least, f.most}) {
            // Caught here so that one refused value is recorded and the loop goes on; an escaping
            // exception would end the test and hide the remaining rows.
            try {
                EXPECT_FALSE(f.build(inside).isEmpty()) << where << " " << inside;
            } catch (const Unfit& e) {
                ADD_FAILURE() << where << " refused " << inside << ": " << e.what();
            }
        }
        // With a least value of 0 in every row, the lower probe is -1; the upper is one past the
        // limit, such as 256 for a byte.
        for (const long long outside : {f.least - 1, f.most + 1}) {
            try {
                // Getting past this call is itself the failure, so the next line reports the
                // command that should have been refused.
                const QString command = f.build(outside);
                ADD_FAILURE() << where << " " << outside << " built as \"" << command.toStdString() << "\"";
            } catch (const Unfit& e) {
                EXPECT_EQ(e.Item(), f.field) << where;
                // The value must be the one passed in, before any narrowing: 256 is reported as
                // 256, not as 0.
                EXPECT_EQ(e.Value(), outside) << where;
                // The message is built from the row's own limits, so for an hour of 100 it reads
                // "hour: 100 does not fit its field on the device (0 to 99)".
                EXPECT_EQ(e.Text(), QStringLiteral("%1: %2 does not fit its field on the device (%3 to %4)")
                                        .arg(QLatin1String(f.field)).arg(outside).arg(f.least).arg(f.most))
                    << where;
            }
        }
    }
    // A field named with its item in front, outermost first.
    try {
        // Only the fade is out of range, so it alone can cause the refusal. The inner `Within`
        // puts "scene 3" before the field name and the outer one then puts "Unit 1" before that,
        // which gives the order checked below.
        Within([] { return QStringLiteral("Unit 1"); }, [] { return Within([] { return QStringLiteral("scene 3"); }, [] { return ProgramPreset(1, 3, -1, {}); }); });
        ADD_FAILURE() << "a fade of -1 was built";
    } catch (const Unfit& e) {
        EXPECT_EQ(e.Text(), "Unit 1, scene 3, fade: -1 does not fit its field on the device (0 to 255)");
    }
}

// For a tag such as ":V", the reply is complete only once an "OK" follows the tag; the tag alone
// is not enough. "connection established" is complete by itself, with no "OK". An empty reply
// stays incomplete even for an empty marker, although every string contains the empty one.
TEST(Protocol, CompletionPerMarker) {
    struct Case {
        const char* reply;
        const char* marker;
        bool complete;
    } cases[] = {
        {"1 OK\r\n", "", true},
        {"1 OK\r\n", "OK", true},
        {":V\r\n:v 04 02 10 \r\n", ":V", false},
        {":V\r\n:v 04 02 10 \r\nOK\r\n", ":V", true},
        // An error to a tag-marker command completes at the "OK" after it, on either transport.
        {"ERROR # 13\r\n0 OK\r\n", ":RT", true},
        {"ERROR # 13\r\n", ":RT", false},
        // A late "0 OK" before the tag does not complete the reply.
        {"0 OK\r\n:mu 1 65 ", ":mu", false},
        {"connection established\r\n", "connection established", true},
        {"~:s? R 3 \r\nOK\r\n", "~:s?", true},
        {"", "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(ReplyComplete(c.reply, c.marker), c.complete) << c.reply << " / " << c.marker;
}

// A "~" means more is to come only when nothing but blanks and line ends follow it. At the front
// of a memory record it is just a prefix, and the reply counts as finished.
TEST(Protocol, UnfinishedAndErrorNumbers) {
    EXPECT_TRUE(ReplyUnfinished("~"));
    EXPECT_TRUE(ReplyUnfinished("ru 3 ~  \r\n"));
    EXPECT_FALSE(ReplyUnfinished("~S1130000 \r\n1 OK\r\n"));
    EXPECT_FALSE(ReplyUnfinished(""));
    // Three outcomes must stay apart: a number, 0 for an error whose number cannot be read, and no
    // value when the reply is not an error. Testing the result against 0 alone would mix up the
    // last two.
    EXPECT_EQ(DeviceErrorNumber("ERROR # 26\r\n0 OK\r\n"), 26);
    EXPECT_EQ(DeviceErrorNumber("ERROR #\t2\n6 x\r\n0 OK"), 26);  // blanks, tabs and LF skipped
    EXPECT_EQ(DeviceErrorNumber("ERROR 16\r\n0 OK"), 0);           // no "#": from the start
    EXPECT_EQ(DeviceErrorNumber("ERROR # x"), 0);
    EXPECT_EQ(DeviceErrorNumber("1 OK"), std::nullopt);
}

// The version fields are decimal, unlike most numbers in this language: type "10" is ten, not
// sixteen. Types 10 and 16 give kind 1, type 1 gives kind 2, type 0 gives kind 3, and the other
// types tried give 0.
TEST(Protocol, VersionAndDeviceKinds) {
    struct Case {
        const char* reply;
        int major, minor, type, kind;
    } cases[] = {
        {":V\r\n:v 04 02 10 \r\nOK", 4, 2, 10, 1}, {":V\r\n:v 4 2 16 \r\nOK", 4, 2, 16, 1},
        {":V\r\n:v 04 02 01 \r\nOK", 4, 2, 1, 2},  {":V\r\n:v 04 02 00 \r\nOK", 4, 2, 0, 3},
        {":V\r\n:v 04 02 05 \r\nOK", 4, 2, 5, 0},  {":V\r\n:v 04 02 20 \r\nOK", 4, 2, 20, 0},
        {":V\r\n:v 123 7\r\nOK", 12, 7, 0, 3},      // a field cut to two characters; a missing one reads 0
        {"garbage", 0, 0, 0, 3},
    };
    for (const Case& c : cases) {
        // Parsing does not report failure: "garbage" reads as version 0.0 with type 0, and so ends
        // up as kind 3, the same as a real type 0.
        const Version v = ParseVersion(c.reply);
        EXPECT_EQ(v.major, c.major) << c.reply;
        EXPECT_EQ(v.minor, c.minor) << c.reply;
        EXPECT_EQ(v.type, c.type) << c.reply;
        EXPECT_EQ(KindFromTypeCode(v.type), c.kind) << c.reply;
    }
    // The kind can also be told from the answer to a clock request: silence gives 0, an error
    // gives 3 and a clock reading gives 2.
    EXPECT_EQ(KindFromClockReply(""), 0);
    EXPECT_EQ(KindFromClockReply("ERROR # 13\r\n0 OK"), 3);
    EXPECT_EQ(KindFromClockReply(":RT 12 00 01 01 80 3 \r\nOK"), 2);
    // Major decides before minor: 5.0 passes against 4.2 although 0 is below 2, and 3.9 fails
    // although 9 is above 2. An unread version of 0.0 fails too.
    EXPECT_TRUE(VersionAtLeast({4, 2, 0}, 4, 2));
    EXPECT_TRUE(VersionAtLeast({5, 0, 0}, 4, 2));
    EXPECT_FALSE(VersionAtLeast({4, 1, 0}, 4, 2));
    EXPECT_FALSE(VersionAtLeast({3, 9, 0}, 4, 2));
    EXPECT_FALSE(VersionAtLeast({0, 0, 0}, 4, 2));
}

TEST(Protocol, StatusMemoryAndNames) {
    // The status is the eight characters after the tag; a shorter one, like "01M" below, gives no
    // value rather than a partial status.
    EXPECT_EQ(ParseUnitStatus(":ss 01MMMMMM \r\nOK"), QString("01MMMMMM"));
    EXPECT_EQ(ParseUnitStatus("OK"), std::nullopt);
    EXPECT_EQ(ParseUnitStatus(":ss 01M\r\nOK"), std::nullopt);
    EXPECT_EQ(ParseUnitStatus(""), std::nullopt);

    // Sixteen bytes, as the record header checked below says: S1 is the record type, and its count
    // of hex 13, or 19, covers two address bytes, sixteen data bytes and one checksum byte. The
    // address 3500 follows.
    const QByteArray data = QByteArray::fromHex("414243FFFFFFFFFFFFFFFFFFFFFFFFFF");
    const QString record = MemoryRecord(0x3500, data);
    EXPECT_EQ(record.left(8), "S1133500");
    // The reader has to find the record between the leading "~" and the trailing "OK" line, and
    // returns only its data bytes.
    EXPECT_EQ(ParseMemoryRecord("~" + record + " \r\n1 OK\r\n", 0x3500), data);
    EXPECT_EQ(ParseMemoryRecord(record, 0x3510), std::nullopt);  // another address
    QString bad = record;
    // Changes the last checksum digit to one that is sure to differ: 0 becomes 1, anything else
    // becomes 0.
    bad[bad.size() - 1] = bad.at(bad.size() - 1) == QChar('0') ? QChar('1') : QChar('0');
    EXPECT_EQ(ParseMemoryRecord(bad, 0x3500), std::nullopt);  // checksum
    EXPECT_EQ(ParseMemoryRecord(record.left(20), 0x3500), std::nullopt);  // short

    // `plain` and `detailed` are the results of `NameOrDefault` with its flag false and true. The
    // default is used when no visible text is left: an FF in first place ends the name at once,
    // and blanks alone do not count as a name. `max` limits the bytes read, so twelve letters with
    // a limit of 10 give ten.
    struct NameCase {
        const char* hex;
        int max;
        const char* plain, *detailed;
    } names[] = {
        {"41424309", 32, "ABC", "ABC"},
        {"41424300FF", 32, "ABC", "Control Unit 3"},  // a last byte 0 only matters to the detailed read
        {"FF414243", 32, "Control Unit 3", "Control Unit 3"},
        {"2020FF", 32, "Control Unit 3", "Control Unit 3"},
        {"41074208FF", 32, "AB", "AB"},  // control bytes are not kept
        {"4142434445464748494A4B4C", 10, "ABCDEFGHIJ", "ABCDEFGHIJ"},
    };
    for (const NameCase& n : names) {
        const DecodedName d = DecodeName(QByteArray::fromHex(n.hex), n.max);
        EXPECT_EQ(NameOrDefault(d, false, "Control Unit 3"), n.plain) << n.hex;
        EXPECT_EQ(NameOrDefault(d, true, "Control Unit 3"), n.detailed) << n.hex;
    }
}

TEST(Protocol, NamesAreWindows1252BothWays) {
    EXPECT_EQ(DeviceText(QStringLiteral("A\u00e9\u20ac\u2019\u0178\u4e00")), QByteArray("A\xE9\x80\x92\x9F?"));
    // Every byte a name can hold comes back as the character the compile wrote it from.
    for (int b = 0x20; b < 0xFF; ++b) {  // FF ends every name: U+00FF is never written as FF
        // These bytes cannot make the round trip: 7F is a control character, and Windows-1252
        // assigns no character to the other five.
        if (b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) continue;
        const QByteArray one(1, char(b));
        const QString text = TextFromDevice(one);
        // Stops the test if the byte was dropped or became several characters, as comparing it
        // after that would say nothing.
        ASSERT_EQ(text.size(), 1) << b;
        EXPECT_EQ(DeviceText(text), one) << b;
    }
    // What stays a control byte after decoding, and what Windows-1252 leaves undefined, is dropped.
    const struct {
        const char* hex;
        const char16_t* text;
    } bytes[] = {
        {"436166E9208075726F", u"Caf\u00e9 \u20acuro"},
        {"41011B7F42", u"AB"},
        {"41000A0D0942", u"AB"},
        {"81418D8F909D42", u"AB"},
        {"8A9C9F", u"\u0160\u0153\u0178"},
    };
    for (const auto& c : bytes) EXPECT_EQ(TextFromDevice(QByteArray::fromHex(c.hex)), QString::fromUtf16(c.text)) << c.hex;

    // The names the locate reads: a unit named "Caf\u00e9 \u20acuro" is that name again.
    const QString name = QStringLiteral("Caf\u00e9 \u20acuro");
    // The name takes nine bytes, one per character, and the 24 bytes of FF bring it to 33, enough
    // to fill the 32 read. The first FF marks the end.
    const DecodedName d = DecodeName(DeviceText(name) + QByteArray(24, char(0xFF)), 32);
    EXPECT_EQ(NameOrDefault(d, true, "Control Unit 1"), name);
    // Both bytes before the FF are undefined in Windows-1252 and dropped, so nothing remains and
    // the default is returned.
    EXPECT_EQ(NameOrDefault(DecodeName(QByteArray::fromHex("819DFF"), 10), false, "ZONE 1"), "ZONE 1");
}

TEST(Protocol, ACharacterTheDeviceCannotHoldIsWrittenAsOneSubstituteThatReadsBackAsItself) {
    // Substitution counts what a reader sees as one character. The joined emoji is three surrogate
    // pairs and two joiners, eight code units, yet yields a single "?". Combining marks are
    // composed first, so e plus an acute accent becomes the single byte E9.
    const struct {
        const char16_t* text;
        QByteArray bytes;
    } cases[] = {
        {u"L'Ha\u00ff-les-Roses", "L'Ha?-les-Roses"},  // FF would end the name at "L'Ha"
        {u"\u00ffvette", "?vette"},
        {u"a\tb\r\u0001\u007F", "a?b???"},             // control characters
        {u"\u0081\u009D", "??"},                          // C1 controls Windows-1252 lacks
        {u"\U0001F600", "?"},                              // one per character, not per code unit
        {u"\U0001F44D\U0001F3FD", "?"},                    // with its modifier
        {u"\U0001F468\u200D\U0001F469\u200D\U0001F467", "?"},  // joined
        {u"e\u0301", "\xE9"},                             // composed first
        {u"x\u0303y", "x?y"},                              // a mark the device lacks; the letter stays
        {u"\u4e00\u4e8c", "??"},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        const QByteArray bytes = DeviceText(text);
        EXPECT_EQ(bytes, c.bytes);
        // What a reader gives back is exactly what was written, never cut short.
        const QString back = NameOrDefault(DecodeName(bytes + QByteArray(32 - bytes.size(), char(0xFF)), 32), true, "default");
        EXPECT_EQ(back, TextFromDevice(bytes));
        // Writing back a name that was read must give the same bytes, so reading and saving again
        // changes nothing further.
        EXPECT_EQ(DeviceText(back), bytes);
        // `HeldText` tells, without a device, what text a later read would return.
        EXPECT_EQ(HeldText(text), back);
        // A letter and its mark typed apart are the letter the device holds: no change to tell.
        EXPECT_EQ(NameChangedOnDevice(text), c.bytes != QByteArray("\xE9"));
    }
    EXPECT_FALSE(NameChangedOnDevice(QStringLiteral("Caf\u00e9 \u20acuro")));
    EXPECT_TRUE(NameChangedOnDevice(QStringLiteral("Twelve chars"), 10));  // cut to its place
    EXPECT_EQ(HeldText(QStringLiteral("Twelve chars"), 10), QStringLiteral("Twelve cha"));
}

TEST(Protocol, NumbersAreBoundedByTheirFields) {
    // No digits at all read as 0, while too many digits give no value. Reading stops at the first
    // character that is not hex, so "7Fzz" is 7F. Seven digits reach at most 0xFFFFFFF, which fits
    // an int.
    const struct {
        const char* field;
        int digits;
        std::optional<int> value;
    } hex[] = {
        {"7F", 7, 0x7F},         {"7Fzz", 7, 0x7F},   {"", 7, 0},           {"zz", 7, 0},
        {"FFFFFFF", 7, 0xFFFFFFF}, {"FFFFFFFF", 7, std::nullopt}, {"1000000000", 7, std::nullopt},
        {"FF", 2, 0xFF},         {"FFF", 2, std::nullopt},
        // Eight digits or more never fit: a caller asking for them gets no number, never an overflow.
        {"7FFFFFFF", 8, std::nullopt}, {"FFFFFFFF", 8, std::nullopt}, {"80000000", 9, std::nullopt},
        {"123456789ABCDEF0", 64, std::nullopt}, {"FFFFFFF", 8, 0xFFFFFFF},
    };
    for (const auto& c : hex) EXPECT_EQ(HexValue(c.field, c.digits), c.value) << c.field << " " << c.digits;
    EXPECT_EQ(TwoCharHex("1000000"), 0x10);  // the first two characters only
    EXPECT_EQ(HexByte("D0"), 0xD0);
    EXPECT_EQ(HexByte("7"), 7);
    // Stricter than `HexValue`: hex 100 is 256 and does not fit a byte, and text without digits
    // gives no value here instead of 0.
    EXPECT_EQ(HexByte("100"), std::nullopt);
    EXPECT_EQ(HexByte("1000000"), std::nullopt);
    EXPECT_EQ(HexByte("OK"), std::nullopt);
    EXPECT_EQ(HexByte(""), std::nullopt);
}

TEST(Protocol, UnitDetailsAndLoadTypes) {
    // The first number, the unit, is left out of the result. The fields mix bases: "65" and "11"
    // are read as decimal, while "10" and "7A" are hex and become 16 and 122.
    const auto v = ParseUnitDetails(":mu 1 65 10 7A 03 2 11 1 0 \r\nOK");
    ASSERT_TRUE(v);
    EXPECT_EQ(*v, (std::array<int, 8>{65, 16, 122, 3, 2, 11, 1, 0}));
    EXPECT_EQ(ParseUnitDetails(":mu 1 65 08 \r\nOK"), std::nullopt);
    EXPECT_EQ(ParseUnitDetails(":mu 1 65 10 7A 03 2 11 1 \r\nOK"), std::nullopt);  // one field short
    EXPECT_EQ(ParseUnitDetails("ERROR # 20\r\n0 OK"), std::nullopt);
    EXPECT_EQ(ParseUnitDetails(":mu 1 65 08 5A 1 0 1 0 0\r\nOK"), (std::array<int, 8>{65, 8, 90, 1, 0, 1, 0, 0}));  // compact line end
    EXPECT_EQ(ParseLoadTypes(":lt 1 1 2 10 \r\nOK", 8), (std::vector<int>{1, 2, 16}));
    // The second argument caps how many types are taken, so the third one, hex 10, is left out.
    EXPECT_EQ(ParseLoadTypes(":lt 1 1 2 10 \r\nOK", 2), (std::vector<int>{1, 2}));
    EXPECT_EQ(ParseLoadTypes("OK", 8), std::nullopt);
}

TEST(Protocol, AccessoryRepliesAndSettings) {
    // The parts are the address 3, the code 02, a first byte 00 kept apart, and then the data
    // bytes 05 and 2D, all in hex.
    const auto r = ParseAccessoryReply("ru 3 02 00 05 2D \r\nOK");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, 2);
    EXPECT_EQ(r->firstByte, 0);
    EXPECT_EQ(r->data, (std::vector<int>{5, 0x2D}));
    const auto r2 = ParseAccessoryReply("ru 11 71 01 13 \r\nOK");
    ASSERT_TRUE(r2);
    EXPECT_EQ(r2->code, 0x71);
    EXPECT_EQ(ParseAccessoryReply("~"), std::nullopt);
    EXPECT_EQ(ParseAccessoryReply("ru 3 \r\nOK"), std::nullopt);
    // The address, the 1 and the code 71 are skipped; only the bytes after them are settings.
    EXPECT_EQ(ParseAccessorySettings("rs 11 1 71 04 13 \r\nOK"), (std::vector<int>{4, 0x13}));
    EXPECT_EQ(ParseAccessorySettings("OK"), std::nullopt);

    // The result depends on the accessory code as well as the value. For code 113, several values
    // can share a setting: 15 and 0x13 (19) both give 11, and 10 gives 8. Values such as 0x14, 31
    // and 0xE3 give 0.
    struct Dip {
        int value, code, setting;
    } dips[] = {
        {0x2D, 96, 5}, {0x13, 113, 11}, {0x14, 113, 0}, {12, 5, 12}, {0, 113, 0},  {4, 113, 4},
        {7, 113, 7},   {10, 113, 8},    {15, 113, 11},  {16, 113, 16}, {31, 113, 0}, {0xE3, 113, 0},
    };
    for (const Dip& d : dips) EXPECT_EQ(DipSettingFor(d.value, d.code), d.setting) << d.value << " " << d.code;

    // Four places hold different values and the rest are 0, so most results show which place was
    // read: code 0 returns `data[1]`, code 5 `data[2]`, code 34 `data[5]` and code 113 `data[17]`.
    std::array<int, 32> data{};
    data[1] = 7;
    data[2] = 12;
    data[5] = 0x2F;
    data[17] = 0x13;
    // No place holds a 2, so for codes 1 and 3 the setting is worked out from the data rather than
    // copied.
    EXPECT_EQ(ReportedSetting(1, data), 2);
    EXPECT_EQ(ReportedSetting(5, data), 12);
    EXPECT_EQ(ReportedSetting(3, data), 2);
    EXPECT_EQ(ReportedSetting(34, data), 0x2F);
    // The raw byte comes back; turning 0x13 into setting 11 is left to `DipSettingFor`.
    EXPECT_EQ(ReportedSetting(113, data), 0x13);
    EXPECT_EQ(ReportedSetting(0, data), 7);
    EXPECT_EQ(ReportedSetting(2, data), std::nullopt);
    EXPECT_EQ(ReportedSetting(255, data), std::nullopt);
}

TEST(Protocol, ClockReplies) {
    // Fields are decimal, with month before day. The year stays at two digits, and `FullYear` adds
    // the century.
    const ClockReading c = ParseClock(":rt 14 05 03 07 04 1 \r\nOK");
    ASSERT_TRUE(c.valid);
    EXPECT_EQ(c.hour, 14);
    EXPECT_EQ(c.minute, 5);
    EXPECT_EQ(c.month, 3);
    EXPECT_EQ(c.day, 7);
    EXPECT_EQ(c.year, 4);
    EXPECT_EQ(ParseClock("XT 1 2 3 4 5 6").hour, 1);  // the first "t" in any case
    EXPECT_FALSE(ParseClock("").valid);
    // A reply without a "t" has no place to start reading from, and one that stops after the
    // minutes is refused as well.
    EXPECT_FALSE(ParseClock("ERROR # 13\r\n0 OK").valid);
    EXPECT_FALSE(ParseClock(":rt 14 05 \r\nOK").valid);
    // Two borders matter: up to 57 the year is in the 2000s, and from 58 in the 1900s. Only 58 to
    // 89 counts as a clock that was not set, so 90 is 1990 yet passes as set.
    struct Year {
        int yy, year;
        bool unset;
    } years[] = {{5, 2005, false}, {57, 2057, false}, {58, 1958, true}, {80, 1980, true},
                 {89, 1989, true}, {90, 1990, false}, {95, 1995, false}};
    for (const Year& y : years) {
        EXPECT_EQ(FullYear(y.yy), y.year) << y.yy;
        EXPECT_EQ(ClockLooksUnset(y.yy), y.unset) << y.yy;
    }
}

// A lone CR is shown as CR LF, and a LF adds nothing by itself, so CR LF from the device is not
// doubled. A backspace removes the last character shown, even one from earlier data: "XY" followed
// by a backspace and Z gives "XZ". On empty text it does nothing.
TEST(Terminal, ShowDataFiltersLineEndsAndBackspaces) {
    struct Case {
        const char* before;
        const char* data;
        const char* after;
    } cases[] = {
        {"", "AB\r\nC", "AB\r\nC"},
        {"", "AB\rC", "AB\r\nC"},
        {"XY", "\bZ", "XZ"},
        {"XY", "AB\bC", "XYAC"},
        {"", "\b", ""},
        {"X", "\n\n", "X"},
    };
    for (const Case& c : cases) EXPECT_EQ(TerminalShowData(c.before, c.data), c.after) << c.data;
    // Text at the 16384 limit loses 4096 characters when more arrives, so one new character leaves
    // 12288 + 1 = 12289, with the new one at the end.
    const QString full(16384, QChar('a'));
    const QString cut = TerminalShowData(full, "b");
    EXPECT_EQ(cut.size(), 16384 - 4096 + 1);
    EXPECT_TRUE(cut.endsWith("ab"));
    // `PortEventText` returns the wording and sets this flag to tell errors from plain events. A
    // number it does not know counts as an error.
    bool error = false;
    EXPECT_EQ(PortEventText(3, error), "Change in CTS Detected");
    EXPECT_FALSE(error);
    EXPECT_EQ(PortEventText(1008, error), "Receive Buffer Overflow");
    EXPECT_TRUE(error);
    EXPECT_EQ(PortEventText(42, error), "Unknown error or event");
    EXPECT_TRUE(error);
}
