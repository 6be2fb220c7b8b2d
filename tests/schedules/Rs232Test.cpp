/*
 * Checks the text that schedule codes, unit masks, minute counts and device error numbers turn
 * into. Most tests walk a table whose rows pair an input with its expected text. The time
 * formatters are tested both with an explicit TimeStyle and through regional settings, which are
 * process-wide state that the test using them has to clear again. The last test follows an error
 * number through to the message box, with the replies scripted beforehand.
 */
#include "common/PromptScript.h"
#include "link/DeviceErrors.h"
#include "platform/profile.h"
#include "platform/ui.h"
#include "schedules/Rs232.h"

#include <gtest/gtest.h>

namespace {

// Codes that are neither 0 nor a named command from 32 to 41 print as a scene number, even -1,
// while 42 and 255 give an empty text.
TEST(Rs232, CommandNames) {
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {0, "SELECT OFF SCENE"},  {1, "SELECT SCENE 1"},     {16, "SELECT SCENE 16"},
        {17, "SELECT SCENE 17"},  {31, "SELECT SCENE 31"},   {-1, "SELECT SCENE -1"},
        {32, "ZONE LOCKOUT"},     {33, "ZONE UNLOCK"},       {34, "SEQUENCE ON"},
        {35, "SEQUENCE OFF"},     {36, "SUPER SEQUENCE ON"}, {37, "SUPER SEQUENCE OFF"},
        {38, "SCENE LOCKOUT"},    {39, "SCENE UNLOCK"},      {40, "START AFTER HOURS MODE"},
        {41, "CANCEL AFTER HOURS MODE"}, {42, ""},           {255, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(GetCommandName(c.code), QString::fromLatin1(c.text)) << c.code;
}

// GetUnitsText changes the mask it is given. Mask 9 is 1 + 8, so it lists A1 and A4 and leaves 0.
// With command 36 or 37 the text is empty and the mask stays, as it does for masks that are
// negative or above 255: 300 contains the bits 4, 8 and 32, yet no unit is listed.
TEST(Rs232, UnitsTextConsumesTheMask) {
    const struct {
        int mask;
        int command;
        const char* text;
        int left;
    } cases[] = {
        {0, 1, "No Units Selected", 0},
        {0, 36, "", 0},
        {9, 3, "A1, A4", 0},
        {9, 37, "", 9},
        {5, 0, "A1, A3", 0},
        {128, 1, "A8", 0},
        {255, 1, "A1, A2, A3, A4, A5, A6, A7, A8", 0},
        {300, 1, "", 300},
        {256, 1, "", 256},
        {-3, 1, "", -3},
    };
    for (const auto& c : cases) {
        // Work on a copy, because the call writes to its argument and the row's own mask is still
        // needed for the later calls.
        int mask = c.mask;
        EXPECT_EQ(GetUnitsText(mask, c.command), QString::fromLatin1(c.text)) << c.mask << "/" << c.command;
        EXPECT_EQ(mask, c.left) << c.mask << "/" << c.command;
        EXPECT_EQ(UnitsTextOf(c.mask, c.command), QString::fromLatin1(c.text));
        // The 16-bit form must consume the mask in the same way. Each mask in the table fits a
        // qint16, so the cast keeps its value.
        qint16 word = static_cast<qint16>(c.mask);
        EXPECT_EQ(GetUnitsText(word, c.command), QString::fromLatin1(c.text));
        EXPECT_EQ(word, c.left);
    }
}

// The offset's sign never reaches the text: -75 with type 1 reads 1:15 BR. The type alone picks
// the suffix, and types 0 and 7 have none. A zero offset with types 1 to 4 gives the event name
// with a leading space.
TEST(Rs232, AstroTimesInEitherSeparator) {
    TimeStyle colon;
    TimeStyle stop;
    stop.sep = QStringLiteral(".");
    const struct {
        int offset;
        int type;
        const char* withColon;
        const char* withStop;
    } cases[] = {
        {0, 1, " SUNRISE", " SUNRISE"}, {0, 2, " SUNRISE", " SUNRISE"}, {0, 3, " SUNSET", " SUNSET"},
        {0, 4, " SUNSET", " SUNSET"},   {0, 0, "0:00", "0.00"},         {30, 1, "0:30 BR", "0.30 BR"},
        {-90, 4, "1:30 AS", "1.30 AS"}, {120, 3, "2:00 BS", "2.00 BS"}, {-75, 1, "1:15 BR", "1.15 BR"},
        {5, 2, "0:05 AR", "0.05 AR"},   {61, 7, "1:01", "1.01"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatAstroTime(c.offset, c.type, colon), QString::fromLatin1(c.withColon));
        EXPECT_EQ(FormatAstroTime(c.offset, c.type, stop), QString::fromLatin1(c.withStop));
    }
}

// Minutes wrap around the day in both directions: 1501 - 1440 = 61 reads 1:01, and -1 reads as
// 1439, 23:59.
TEST(Rs232, TimesOfDayInBothClockStyles) {
    TimeStyle us;  // 12-hour, ":" AM/PM
    TimeStyle h24;
    h24.hour24 = true;
    h24.sep = QStringLiteral(".");
    const struct {
        int minutes;
        const char* twelve;
        const char* twentyFour;
    } cases[] = {
        {0, "12:00 AM", "0.00"},   {61, "1:01 AM", "1.01"},    {719, "11:59 AM", "11.59"},
        {720, "12:00 PM", "12.00"}, {750, "12:30 PM", "12.30"}, {1439, "11:59 PM", "23.59"},
        {1440, "12:00 AM", "0.00"}, {1501, "1:01 AM", "1.01"},  {-1, "11:59 PM", "23.59"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatTimeOfDay(c.minutes, us), QString::fromLatin1(c.twelve)) << c.minutes;
        EXPECT_EQ(FormatTimeOfDay(c.minutes, h24), QString::fromLatin1(c.twentyFour)) << c.minutes;
    }
}

// The one-argument forms follow the regional settings of the moment, call by call.
TEST(Rs232, SystemSettingsReadOnEveryCall) {
    profile::SetSystemProfileValue(QStringLiteral("intl"), QStringLiteral("iTime"), QStringLiteral("1"));
    profile::SetSystemProfileValue(QStringLiteral("intl"), QStringLiteral("sTime"), QStringLiteral(":"));
    EXPECT_EQ(FormatTimeOfDay(0), QStringLiteral("0:00"));
    EXPECT_EQ(FormatTimeOfDay(61), QStringLiteral("1:01"));
    EXPECT_EQ(FormatTimeOfDay(1440), QStringLiteral("0:00"));
    // Only the separator changes here; -75 minutes must now read 1.15 without any style being
    // passed.
    profile::SetSystemProfileValue(QStringLiteral("intl"), QStringLiteral("sTime"), QStringLiteral("."));
    EXPECT_EQ(FormatAstroTime(-75, 1), QStringLiteral("1.15 BR"));
    // Back to the 12-hour clock. The "." set above still applies, so 750 = 12 * 60 + 30 reads
    // 12.30 PM.
    profile::SetSystemProfileValue(QStringLiteral("intl"), QStringLiteral("iTime"), QStringLiteral("0"));
    profile::SetSystemProfileValue(QStringLiteral("intl"), QStringLiteral("s1159"), QStringLiteral("AM"));
    profile::SetSystemProfileValue(QStringLiteral("intl"), QStringLiteral("s2359"), QStringLiteral("PM"));
    EXPECT_EQ(FormatTimeOfDay(750), QStringLiteral("12.30 PM"));
    // Without this the overrides would leak into later tests that read the regional settings.
    profile::ClearSystemProfileValues();
}

// Tested numbers from 1 to 30 without a wording of their own fall back to "ERROR n", except 18 and
// 19, which show the bare number. Outside that range only 80 and 255 have a text.
TEST(Rs232, DeviceErrorTable) {
    const struct {
        int number;
        const char* text;
    } cases[] = {
        {1, "ERROR 1"}, {5, "ERROR 5"}, {6, "Bad command"}, {7, "Not and S1 Record"}, {8, "ERROR 8"},
        {9, "ERROR 9"}, {10, "Checksum error"}, {11, "Not a KPX"}, {12, "Bad parameter"}, {13, "No horarium"},
        {14, "Illegal Time"}, {15, "Bad schedule"}, {16, "No super sequence loaded"}, {17, "ERROR 17"},
        {18, "18"}, {19, "19"}, {20, "No units"}, {21, "No data"}, {22, "ERROR 22"}, {23, "ERROR 23"},
        {24, "Bad main"}, {25, "Bad value"}, {26, "Bad remote"}, {27, "ERROR 27"}, {30, "ERROR 30"},
        {80, "Timeout error "}, {255, "Not programming mode"}, {0, ""}, {-1, ""}, {31, ""}, {79, ""},
        {81, ""}, {254, ""}, {256, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(DeviceErrorText(c.number), QString::fromLatin1(c.text)) << c.number;
}

TEST(Rs232, ShowDeviceErrorShowsAPlainOkBox) {
    ui::SetAppTitle(QStringLiteral("Korvan TAVINOR"));
    // The replies are queued before the boxes open, in the order of the two calls below.
    PromptScript script;
    script.MsgBox(QStringLiteral("Timeout error"), ui::vbOK);
    script.MsgBox(QString(), ui::vbOK);
    ShowDeviceError(80);
    ShowDeviceError(31);
    // ASSERT rather than EXPECT, since the indexing below would run past the end if a box were
    // missing.
    ASSERT_EQ(script.Seen().size(), 2u);
    EXPECT_EQ(script.Seen()[0].text, QStringLiteral("Timeout error "));
    EXPECT_EQ(script.Seen()[0].buttons, ui::vbOKOnly);
    EXPECT_EQ(script.Seen()[0].title, QStringLiteral("Korvan TAVINOR"));
    EXPECT_EQ(script.Seen()[1].text, QString());
}

}  // namespace
