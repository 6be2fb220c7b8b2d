/*
 * Checks the vb conversions between text, numbers, variants and dates against tables of expected
 * results. The tables for Val, Str and the variant functions sit in plain functions, so one set of
 * expectations serves both a test of its own and the loop that repeats it under three other
 * locales. Input that is out of range or of the wrong kind must raise vb::Error, and where the
 * reason matters the checks catch it and compare its number.
 */
#include "common/Fixtures.h"
#include "platform/vb.h"

#include <gtest/gtest.h>

namespace {

struct ValCase {
    const char* text;
    double value;
};

// Blanks inside a number are skipped, so "1 2 3" reads 123, and reading stops at the first
// character that cannot continue it: "1,000" gives 1. Hex that fits sixteen bits is signed, so
// "&HFFFF" is -1 and "&H8000" is -32768, while "&H10000" needs a seventeenth bit and is 65536.
void ExpectValCases() {
    const ValCase cases[] = {
        {"", 0},           {"abc", 0},         {"  42", 42},        {"1 2 3", 123},      {"12abc", 12},
        {"1.5", 1.5},      {".5", 0.5},        {"-.5", -0.5},       {"+7", 7},           {"- 5", -5},
        {"1.2.3", 1.2},    {"1,000", 1},       {"1e3", 1000},       {"2.5E-2", 0.025},   {"1E", 1},
        {"1e+", 1},        {"3D2", 300},       {"&HFF", 255},       {"&hff", 255},       {"&HFFFF", -1},
        {"&H8000", -32768}, {"&H10000", 65536}, {"&H00404040", 4210752}, {"&HFFFFFFFF", -1}, {"&O17", 15},
        {"&HG", 0},        {"--5", 0},         {"\t\n 9 x", 9},     {".", 0},            {" 23", 23},
        {"1 . 5", 1.5},
    };
    for (const ValCase& c : cases) EXPECT_DOUBLE_EQ(vb::Val(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(Vb, ValReadsTheLeadingNumber) { ExpectValCases(); }

// A number beyond what a Double or a Long holds raises Overflow, whatever spells it: never another
// number (an exponent as long as a 64-bit integer once wrapped "8D9223372036854775807" to 0).
TEST(Vb, ValOverflowRaisesError6) {
    // "&H1FFFFFFFF" needs 33 bits, one more than a Long has. The longest exponents lie at or past
    // the largest 64-bit integer, so adding a mantissa's digits to them must not wrap.
    const char* const overflows[] = {"1E400", "&H1FFFFFFFF", "8D9223372036854775807", "8E9223372036854775807",
                                     "123.4e9223372036854775807", "1e99999999999999999999999", "-8D9223372036854775807",
                                     ".5e9223372036854775807"};
    for (const char* text : overflows) {
        // ADD_FAILURE is reached when nothing was thrown. EXPECT_THROW would check the type alone;
        // the catch compares the number as well.
        try {
            const double v = vb::Val(QString::fromLatin1(text));
            ADD_FAILURE() << text << " read as " << v;
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.Number(), vb::errOverflow) << text;
        }
    }
    // Far below the smallest Double is 0, at the very end of the exponent's range too.
    for (const char* text : {"8D-9223372036854775808", "0.008D-9223372036854775808", "1e-99999999999999999999999"})
        EXPECT_DOUBLE_EQ(vb::Val(QString::fromLatin1(text)), 0.0) << text;
}

// A number that is not negative gets a blank where the minus would stand, and the zero before the
// point is dropped: 0.5 is " .5". Fifteen significant digits are kept, so 123456789012345 is
// written out, while 1e15 needs sixteen and becomes " 1E+15".
void ExpectStrCases() {
    struct C {
        double v;
        const char* text;
    };
    const C doubles[] = {{5, " 5"},           {-1, "-1"},       {1.5, " 1.5"},         {0.5, " .5"},
                         {-0.5, "-.5"},       {0, " 0"},        {-0.0, " 0"},          {23, " 23"},
                         {4210752, " 4210752"}, {0.1, " .1"},   {1e15, " 1E+15"},      {123456789012345.0, " 123456789012345"},
                         {0.0001, " .0001"},  {0.00001, " 1E-05"}, {1.0 / 3, " .333333333333333"}, {2.5e-7, " 2.5E-07"}};
    for (const C& c : doubles) EXPECT_EQ(vb::Str(c.v).toStdString(), c.text) << c.v;
    // A float keeps seven significant digits. Widened to a Double and written with fifteen, 0.1f
    // would come out as .100000001490116.
    EXPECT_EQ(vb::Str(0.1f), QStringLiteral(" .1"));
    EXPECT_EQ(vb::Str(1.5f), QStringLiteral(" 1.5"));
    EXPECT_EQ(vb::Str(12345678.0f), QStringLiteral(" 1.234568E+07"));
    EXPECT_EQ(vb::Str(7), QStringLiteral(" 7"));
    EXPECT_EQ(vb::Str(-7L), QStringLiteral("-7"));
    EXPECT_EQ(vb::Str(0LL), QStringLiteral(" 0"));
}

TEST(Vb, StrFormatsLikeVb) { ExpectStrCases(); }

// Rounding comes before the range check: 32767.4 becomes 32767 and passes, while 32767.5 goes to
// the even 32768 and overflows.
TEST(Vb, CIntRoundsHalfToEvenAndOverflows) {
    struct C {
        double v;
        int i;
    };
    const C cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {2.4999, 2},
                       {2.5001, 3}, {32767.4, 32767}, {-32768.4, -32768}};
    for (const C& c : cases) EXPECT_EQ(vb::CInt(c.v), c.i) << c.v;
    // NaN compares false with both bounds, so a check that asks whether the value is too low or
    // too high would let it through.
    for (double bad : {32767.5, -32768.6, 1e10, std::nan("")}) {
        try {
            vb::CInt(bad);
            ADD_FAILURE() << bad << " did not overflow";
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.Number(), 6) << bad;
        }
    }
    EXPECT_EQ(vb::CLng(2147483647.0), 2147483647L);
    EXPECT_EQ(vb::CLng(-2.5), -2L);
    // Halfway between 2147483647 and 2147483648; the even neighbour is one beyond a Long.
    EXPECT_THROW(vb::CLng(2147483647.5), vb::Error);
}

void ExpectVariantConversions() {
    const QVariant null;
    EXPECT_TRUE(vb::IsNull(null));
    // A variant that has a type but no value counts as Null too.
    EXPECT_TRUE(vb::IsNull(QVariant(QMetaType::fromType<int>())));
    EXPECT_FALSE(vb::IsNull(QVariant(0)));

    // Returns the number of the error the call raises, or 0 when it raises none, so one EXPECT_EQ
    // catches both a missing and a wrong error.
    auto number = [](auto f) {
        try {
            f();
        } catch (const vb::Error& e) {
            return e.Number();
        }
        return 0;
    };
    // 94 answers a Null, 13 text that is not a number as a whole ("12x", though Val reads "12abc"
    // as 12), and 6 a number beyond sixteen bits, such as 40000.
    EXPECT_EQ(number([&] { vb::CInt(null); }), 94);
    EXPECT_EQ(number([&] { vb::CStr(null); }), 94);
    EXPECT_EQ(number([&] { vb::CInt(QVariant(QStringLiteral("12x"))); }), 13);
    EXPECT_EQ(number([&] { vb::CDbl(QVariant(QString())); }), 13);
    EXPECT_EQ(number([&] { vb::CInt(QVariant(40000)); }), 6);

    EXPECT_EQ(vb::CInt(QVariant(QStringLiteral(" 2.5 "))), 2);
    EXPECT_EQ(vb::CInt(QVariant(QStringLiteral("&HFF"))), 255);
    EXPECT_EQ(vb::CInt(QVariant(true)), -1);
    EXPECT_DOUBLE_EQ(vb::CDbl(QVariant(QStringLiteral("1.25"))), 1.25);
    EXPECT_EQ(vb::CStr(QVariant(true)), QStringLiteral("True"));
    EXPECT_EQ(vb::CStr(QVariant(0.5)), QStringLiteral(".5"));
    EXPECT_EQ(vb::CStr(QVariant(-3)), QStringLiteral("-3"));
    EXPECT_TRUE(vb::CBool(QVariant(QStringLiteral("true"))));
    EXPECT_FALSE(vb::CBool(QVariant(0)));

    // Empty text takes the default just as Null does, while a value that is present is still
    // rounded: 3.5 gives 4.
    EXPECT_EQ(vb::NzInt(null, 7), 7);
    EXPECT_EQ(vb::NzInt(QVariant(QStringLiteral("")), 7), 7);
    EXPECT_EQ(vb::NzInt(QVariant(3.5)), 4);
    EXPECT_DOUBLE_EQ(vb::NzDbl(null, 1.5), 1.5);
    EXPECT_EQ(vb::NzStr(null, QStringLiteral("-")), QStringLiteral("-"));
    EXPECT_EQ(vb::NzStr(QVariant(12)), QStringLiteral("12"));
}

TEST(Vb, VariantConversionsAndNull) { ExpectVariantConversions(); }

// The program's own numbers read and write alike on a desktop set to a language that writes a
// decimal comma: a settings file or a project written under one locale is read under another.
TEST(Vb, ConversionsAreTheSameUnderEveryLocale) {
    for (const char* name : {"de_DE.UTF-8", "tr_TR.UTF-8", "fr_FR.UTF-8"}) {
        LocaleScope locale(name);
        // Without the locale the checks below would pass and prove nothing about the decimal
        // comma, so its absence ends the test.
        ASSERT_TRUE(locale.Generated()) << locale.Missing();
        SCOPED_TRACE(name);
        ExpectValCases();
        ExpectStrCases();
        ExpectVariantConversions();
        // If Str wrote a comma here, Val would stop at it and return 1.
        EXPECT_DOUBLE_EQ(vb::Val(vb::Str(1.5)), 1.5);
        EXPECT_DOUBLE_EQ(vb::CDbl(vb::CStr(QVariant(2.25))), 2.25);
        EXPECT_DOUBLE_EQ(vb::Val(QStringLiteral("1E-400")), 0.0);  // below the range of Double
        EXPECT_THROW(vb::Val(QStringLiteral("1E400")), vb::Error);
        EXPECT_EQ(vb::DateTimeText(QDateTime(QDate(2026, 12, 14), QTime(20, 5, 9))), QStringLiteral("12/14/2026 8:05:09 PM"));
    }
}

TEST(Vb, DateTimeTextAndHex) {
    EXPECT_EQ(vb::DateTimeText(QDateTime(QDate(2026, 12, 14), QTime(8, 5, 9))), QStringLiteral("12/14/2026 8:05:09 AM"));
    EXPECT_EQ(vb::DateTimeText(QDateTime(QDate(2026, 1, 2), QTime(0, 0, 0))), QStringLiteral("1/2/2026 12:00:00 AM"));
    EXPECT_EQ(vb::DateTimeText(QDateTime(QDate(2026, 7, 4), QTime(23, 59, 1))), QStringLiteral("7/4/2026 11:59:01 PM"));
    EXPECT_EQ(vb::Hex(255), QStringLiteral("FF"));
    EXPECT_EQ(vb::Hex(0), QStringLiteral("0"));
    // -1 fits sixteen bits and gets four digits; -65536 does not and gets eight.
    EXPECT_EQ(vb::Hex(-1), QStringLiteral("FFFF"));
    EXPECT_EQ(vb::Hex(-65536), QStringLiteral("FFFF0000"));
    EXPECT_EQ(vb::Hex(4210752), QStringLiteral("404040"));
    EXPECT_EQ(vb::Hex(-2147483648LL), QStringLiteral("80000000"));
    EXPECT_EQ(vb::Hex(2147483647LL), QStringLiteral("7FFFFFFF"));
    // Beyond a Long: Overflow, not the low bits of a wider number.
    for (const long long beyond : {2147483648LL, -2147483649LL, -(1LL << 40)}) {
        // Cut to 32 bits, -2147483649 would be written 7FFFFFFF and -(1LL << 40) would be written
        // 0.
        try {
            const QString text = vb::Hex(beyond);
            ADD_FAILURE() << beyond << " written as " << text.toStdString();
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.Number(), vb::errOverflow) << beyond;
        }
    }
}

}  // namespace
