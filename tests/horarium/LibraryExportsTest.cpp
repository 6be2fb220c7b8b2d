// The library's exports called directly, as any program loading it by name would.
#include "HorariumTestSupport.h"
#include "common/Progress.h"

#include <QProcess>
#include <QStringList>

#include <cmath>
#include <cstring>
#include <string>

using horarium_test::RawExports;

namespace {

// Calls the library's five exports through pointers resolved by name and compares return codes,
// output arguments and text with fixed values. The fixture loads the library before each of its
// tests, so a missing file or symbol stops the test before a null pointer is called. Make_S1
// changes count and address in place; MakeS1 therefore takes both by value and hands back the
// changed copies with the text. The export list is read with nm instead and needs no fixture. Sun
// times are minutes counted from midnight, longitudes are degrees with east positive.
class LibraryExports : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(lib.Load()) << lib.library.errorString().toStdString(); }

    struct S1Result {
        int result;
        std::string line;
        qint16 count;
        qint32 address;
    };
    // The text is read up to the terminator the library writes. An empty vector may give a null
    // data pointer, which has to be accepted when count is 0, although null data with count 1 is
    // refused.
    S1Result MakeS1(const std::vector<qint16>& data, qint16 count, qint32 address)
    {
        char buffer[80];
        // Filling with 'x' keeps leftover zero bytes from ending the string in place of the
        // library's own terminator.
        std::memset(buffer, 'x', sizeof buffer);
        const int result = lib.Make_S1(data.data(), &count, &address, buffer);
        return {result, std::string(buffer), count, address};
    }

    RawExports lib;
};

// Compares the whole sorted list, so an extra export fails as surely as a missing one.
TEST(LibraryExportList, ExportsExactlyTheFiveNames)
{
    QProcess nm;
    nm.start("nm", {"-D", "--defined-only", horarium_test::LibraryPath()});
    ASSERT_TRUE(progress::Finished(nm));
    ASSERT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().toStdString();
    QStringList names;
    for (const QByteArray& line : nm.readAllStandardOutput().split('\n')) {
        // nm prints address, type and name for a defined symbol. The empty piece after the last
        // line break gives a single field and is skipped.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 3)
            names << QString::fromLatin1(fields.last());
    }
    // The sort is case-sensitive, which puts get_astro after the capitalised names.
    names.sort();
    EXPECT_EQ(names, QStringList({"Arccos", "Arcsin", "Load_Int", "Make_S1", "get_astro"}));
}

TEST_F(LibraryExports, SunTimesOfTheKnownCases)
{
    struct Case {
        double day, longitude, latitude, reference;
        int status, rise, set;
    };
    // The third row shows the effect of longitude: 0.4 degrees further west is 1.6 minutes later,
    // so 272.67 becomes 274.27 and 1172.35 becomes 1173.95, cut to 274 and 1173.
    const Case cases[] = {
        {172, -75, 40, -75, 0, 272, 1172},   // before truncation 272.67 and 1172.35
        {1, -75, 40, -75, 0, 443, 1005},
        {172, -75.4, 40, -75, 0, 274, 1173},
        {355, 0, 80, 0, -1, 704, 733},       // polar night: clamped at 0.999
        {172, 0, 80, 0, -1, 8, 1436},        // polar day: clamped at -0.999
    };
    for (const Case& c : cases) {
        // No case expects -999, so an output the library left unwritten shows up. The polar rows
        // need this too: they return -1 and still fill in both times.
        qint16 rise = -999, set = -999;
        const int status = lib.get_astro(c.day, c.longitude, c.latitude, c.reference, &rise, &set);
        SCOPED_TRACE(testing::Message() << "day " << c.day << " lon " << c.longitude << " lat " << c.latitude);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(rise, c.rise);
        EXPECT_EQ(set, c.set);
    }
}

TEST_F(LibraryExports, SunTimesTruncateTowardZero)
{
    // A place far west of its meridian in polar day: the clamped sunrise lies before midnight and
    // must truncate toward zero (-7.x gives -7), not round down.
    qint16 rise = 0, set = 0;
    // The place lies 3.96 degrees east of meridian 15, at 4 minutes a degree 15.84 minutes earlier
    // than the clamped polar day above. Its 8 and 1436 thus move to -7 and 1420 after truncation.
    EXPECT_EQ(lib.get_astro(172, 18.96, 69.65, 15, &rise, &set), HORARIUM_NO_RISE_OR_SET);
    EXPECT_EQ(rise, -7);
    EXPECT_EQ(set, 1420);
    // Results that cannot fit 16 bits are held at the ends of the range; NaN takes the lower
    // clamp, as the "not at least -0.999" test reads.
    EXPECT_EQ(lib.get_astro(172, 1e9, 40, 0, &rise, &set), 0);
    // A longitude of 1e9 degrees moves both times about 4e9 minutes back, far below -32768. The
    // status stays 0 because latitude 40 does have a sunrise and a sunset.
    EXPECT_EQ(rise, INT16_MIN);
    EXPECT_EQ(set, INT16_MIN);
    EXPECT_EQ(lib.get_astro(172, 0, NAN, 0, &rise, &set), HORARIUM_NO_RISE_OR_SET);
}

TEST_F(LibraryExports, SunTimesOfRealPlacesArePlausible)
{
    // Published sunrise and sunset (local standard time) of real places, against the library's
    // approximation: within a few minutes at middle latitudes, within 20 near the Arctic circle.
    struct Place {
        const char* name;
        double day, longitude, latitude, reference;
        int rise, set, tolerance;
    };
    // Minutes from midnight of the same day, so a sunset after midnight goes past 1440: hm(24, 3)
    // is 1443.
    const auto hm = [](int h, int m) { return h * 60 + m; };
    // The reference is the meridian of the local standard time, 15 degrees an hour: -75 is five
    // hours behind Greenwich, 150 ten hours ahead. Summer time is left out.
    const Place places[] = {
        {"London 21 June", 172, -0.13, 51.51, 0, hm(3, 43), hm(20, 21), 5},
        {"London 21 December", 355, -0.13, 51.51, 0, hm(8, 4), hm(15, 53), 5},
        {"New York 21 June", 172, -74.01, 40.71, -75, hm(4, 25), hm(19, 31), 5},
        {"New York 21 December", 355, -74.01, 40.71, -75, hm(7, 17), hm(16, 32), 5},
        {"New York 20 March", 79, -74.01, 40.71, -75, hm(6, 2), hm(18, 12), 5},
        {"Sydney 21 June", 172, 151.21, -33.87, 150, hm(7, 0), hm(16, 54), 5},
        {"Sydney 21 December", 355, 151.21, -33.87, 150, hm(4, 41), hm(19, 5), 5},
        {"Cape Town 21 June", 172, 18.42, -33.92, 30, hm(7, 51), hm(17, 44), 5},
        {"Cape Town 21 December", 355, 18.42, -33.92, 30, hm(5, 32), hm(19, 57), 5},
        {"Singapore 1 January", 1, 103.82, 1.35, 120, hm(7, 4), hm(19, 9), 5},
        {"Quito 1 January", 1, -78.47, -0.18, -75, hm(6, 13), hm(18, 20), 5},
        {"Reykjavik 21 June", 172, -21.9, 64.13, 0, hm(2, 55), hm(24, 3), 20},
        {"Reykjavik 21 December", 355, -21.9, 64.13, 0, hm(11, 22), hm(15, 29), 20},
    };
    for (const Place& p : places) {
        qint16 rise = 0, set = 0;
        SCOPED_TRACE(p.name);
        EXPECT_EQ(lib.get_astro(p.day, p.longitude, p.latitude, p.reference, &rise, &set), 0);
        EXPECT_NEAR(rise, p.rise, p.tolerance);
        EXPECT_NEAR(set, p.set, p.tolerance);
    }
    // Inside the Arctic circle the sun neither sets at midsummer nor rises at midwinter (Tromsø).
    qint16 rise = 0, set = 0;
    EXPECT_EQ(lib.get_astro(172, 18.96, 69.65, 15, &rise, &set), HORARIUM_NO_RISE_OR_SET);
    EXPECT_EQ(lib.get_astro(355, 18.96, 69.65, 15, &rise, &set), HORARIUM_NO_RISE_OR_SET);
}

TEST_F(LibraryExports, S1LinesOfTheKnownCases)
{
    // Byte count 06 is two address bytes, three data bytes and the checksum. 06+10+00+01+02+03 is
    // 1C, and its complement E3 ends the line.
    S1Result r = MakeS1({1, 2, 3}, 3, 0x1000);
    EXPECT_EQ(r.result, 16);
    EXPECT_EQ(r.line, "S1061000010203E3");
    EXPECT_EQ(r.count, 0);
    EXPECT_EQ(r.address, 0x1003);

    r = MakeS1({1, 2, 3}, 3, 0xB750);
    EXPECT_EQ(r.line, "S106B750010203EC");

    // Only the low 8 bits of an element count.
    r = MakeS1({0x1A5, -1}, 2, 0x0000);
    // Characters 0 to 7 hold the type, byte count and address, so the data starts at 8.
    EXPECT_EQ(r.line.substr(8, 4), "A5FF");

    // No data: byte count 03, nothing consumed.
    r = MakeS1({}, 0, 0x1000);
    EXPECT_EQ(r.result, 10);
    EXPECT_EQ(r.line, "S1031000EC");
    EXPECT_EQ(r.count, 0);
    EXPECT_EQ(r.address, 0x1000);
}

TEST_F(LibraryExports, S1TakesSixteenBytesALine)
{
    std::vector<qint16> data(40);
    for (int i = 0; i < 40; ++i)
        data[i] = static_cast<qint16>(i * 7);
    qint16 count = 40;
    qint32 address = 0x3400;
    // 0x13 is 19 bytes: 2 of address, 16 of data, 1 checksum. With the count byte that makes 20
    // pairs of digits plus "S1", 42 characters. The last 8 elements give 0x0B and 26.
    const int expected[][3] = {{0x13, 24, 42}, {0x13, 8, 42}, {0x0B, 0, 26}};  // byte count, left, length
    for (int call = 0; call < 3; ++call) {
        char buffer[80];
        // The library advances count and address but not the data pointer, so the caller works out
        // the start from what is left: 40 - 24 = 16 for the second call.
        const int length = lib.Make_S1(data.data() + 40 - count, &count, &address, buffer);
        SCOPED_TRACE(call);
        EXPECT_EQ(length, expected[call][2]);
        EXPECT_EQ(std::strlen(buffer), static_cast<size_t>(length));
        EXPECT_EQ(std::stoi(std::string(buffer + 2, 2), nullptr, 16), expected[call][0]);
        EXPECT_EQ(count, expected[call][1]);
        EXPECT_EQ(address, 0x3400 + 40 - count);
    }
}

TEST_F(LibraryExports, S1ChecksumCoversCountAddressAndData)
{
    // Every line's bytes, checksum included, sum to 0xFF in their low 8 bits.
    for (qint32 start : {0x0000, 0x00FF, 0x3F80, 0xB600, 0xFFF0}) {
        std::vector<qint16> data(16);
        for (int i = 0; i < 16; ++i)
            data[i] = static_cast<qint16>((start * 31 + i * 97) & 0x7FFF);
        const S1Result r = MakeS1(data, 16, start);
        ASSERT_EQ(r.result, 42);
        unsigned sum = 0;
        // Starts behind "S1" and reads pairs of digits, the checksum being the last pair.
        for (size_t i = 2; i + 1 < r.line.size(); i += 2)
            sum += static_cast<unsigned>(std::stoi(r.line.substr(i, 2), nullptr, 16));
        EXPECT_EQ(sum & 0xFF, 0xFFu) << r.line;
    }
}

TEST_F(LibraryExports, S1RefusesWhatItCannotWrite)
{
    const std::vector<qint16> data(16, 0x55);
    struct Case {
        qint16 count;
        qint32 address;
        int result;
    };
    const Case refused[] = {
        {1, 0x10000, HORARIUM_ADDRESS_OUT_OF_RANGE},  // five hex digits would not be an S1 address
        {0, 0x10000, HORARIUM_ADDRESS_OUT_OF_RANGE},
        {1, -1, HORARIUM_ADDRESS_OUT_OF_RANGE},
        {16, 0xFFF1, HORARIUM_ADDRESS_OUT_OF_RANGE},  // the last byte would lie at 0x10000
        {-1, 0x1000, HORARIUM_BAD_ARGUMENT},
        {INT16_MIN, 0x1000, HORARIUM_BAD_ARGUMENT},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(testing::Message() << "count " << c.count << " address " << c.address);
        // A refusal must leave count and address as they were and the line empty, so a caller sees
        // no progress.
        const S1Result r = MakeS1(data, c.count, c.address);
        EXPECT_EQ(r.result, c.result);
        EXPECT_EQ(r.line, "");
        EXPECT_EQ(r.count, c.count);
        EXPECT_EQ(r.address, c.address);
    }
    // The top of the address space is still reachable.
    S1Result r = MakeS1(data, 16, 0xFFF0);
    EXPECT_EQ(r.result, 42);
    // The address ends one past the last byte. The table above refuses 0x10000 even with count 0,
    // so a caller has to stop when count reaches 0.
    EXPECT_EQ(r.address, 0x10000);
    r = MakeS1(data, 1, 0xFFFF);
    EXPECT_EQ(r.line, "S104FFFF55A8");

    qint16 count = 1;
    qint32 address = 0;
    // Old text in the buffer proves that a refused call empties it.
    char buffer[80] = "stale";
    EXPECT_EQ(lib.Make_S1(nullptr, &count, &address, buffer), HORARIUM_BAD_ARGUMENT);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(lib.Make_S1(data.data(), nullptr, &address, buffer), HORARIUM_BAD_ARGUMENT);
    EXPECT_EQ(lib.Make_S1(data.data(), &count, nullptr, buffer), HORARIUM_BAD_ARGUMENT);
    EXPECT_EQ(lib.Make_S1(data.data(), &count, &address, nullptr), HORARIUM_BAD_ARGUMENT);
    EXPECT_EQ(count, 1);
}

TEST_F(LibraryExports, SplitsValuesIntoHighAndLowByte)
{
    struct Case {
        qint32 value;
        qint16 high, low;
    };
    // The low 16 bits are split and higher ones dropped: 0x12345 gives 23 and 45. Bytes come back
    // unsigned, so -7 gives 255 and 249, not negative numbers.
    const Case cases[] = {{0x1234, 0x12, 0x34}, {1439, 0x05, 0x9F}, {-1, 0xFF, 0xFF},
                          {-7, 0xFF, 0xF9}, {0x12345, 0x23, 0x45}, {0, 0, 0}};
    for (const Case& c : cases) {
        qint16 out[2] = {-1, -1};
        // The counter just grows by two. It is no index into out, whose two elements are written
        // from the start even though the counter begins at 6.
        qint32 counter = 6;
        EXPECT_EQ(lib.Load_Int(c.value, &counter, out), 0);
        EXPECT_EQ(out[0], c.high) << c.value;
        EXPECT_EQ(out[1], c.low) << c.value;
        EXPECT_EQ(counter, 8);
    }
    qint16 out[2];
    EXPECT_EQ(lib.Load_Int(1, nullptr, out), HORARIUM_BAD_ARGUMENT);
}

TEST_F(LibraryExports, ArcsineAndArccosineInSinglePrecision)
{
    float result = 0;
    EXPECT_EQ(lib.Arcsin(0.5f, &result), 0);
    EXPECT_EQ(result, static_cast<float>(std::asin(0.5)));
    EXPECT_EQ(lib.Arccos(-1.0f, &result), 0);
    EXPECT_EQ(result, static_cast<float>(std::acos(-1.0)));
    // A value outside -1 to 1 is no error to the caller: the status is 0 and the result is NaN.
    // The null result pointer below is what gets refused.
    EXPECT_EQ(lib.Arcsin(2.0f, &result), 0);
    EXPECT_TRUE(std::isnan(result));
    EXPECT_EQ(lib.Arccos(-1.5f, &result), 0);
    EXPECT_TRUE(std::isnan(result));
    EXPECT_EQ(lib.Arccos(0.0f, nullptr), HORARIUM_BAD_ARGUMENT);
}

}  // namespace
