// The online scene editor's window-free rules: replies, commands, LED bands, fade digits, panel
// classes and the fade box's key check.
#include "online/OLPresetLogic.h"
#include "scenes/LevelCodes.h"
#include "scenes/Segment7.h"

#include <gtest/gtest.h>

using namespace olpresets;

namespace {

class OLPresetLogic : public ::testing::Test {
protected:
    void SetUp() override {
        InitLevelTable();
        InitSegment7();
    }
};

TEST_F(OLPresetLogic, UnitStatusRepliesAndSceneCharacters) {
    QString st = "unchanged";
    EXPECT_TRUE(ParseUnitStatus(":ss 3AGHM0MM \r\nOK\r\n", &st));
    EXPECT_EQ(st, "3AGHM0MM");
    EXPECT_TRUE(ParseUnitStatus(":ss 3AGHM0MM\r\nOK\r\n", &st));  // compact line
    // Busy link, dropped link, an error or a reply cut short: no data.
    st = "kept";
    for (const char* bad : {"", "OK\r\n", "ERROR # 6\r\n0 OK\r\n", ":ss 3AGH", ":ss 3A \r\nOK\r\n"}) {
        EXPECT_FALSE(ParseUnitStatus(bad, &st)) << bad;
        EXPECT_EQ(st, "kept");
    }
    const struct {
        char c;
        int scene;
    } cases[] = {{'0', 0}, {'3', 3}, {'9', 9}, {'A', 10}, {'F', 15}, {'G', 16}, {'H', 17}, {'M', 5}, {':', 5}};
    for (const auto& c : cases) EXPECT_EQ(SceneFromStatusChar(QChar(c.c), 5), c.scene) << c.c;
    EXPECT_EQ(SceneCode(0), QChar('0'));
    EXPECT_EQ(SceneCode(10), QChar('A'));
    EXPECT_EQ(SceneCode(16), QChar('G'));
    EXPECT_EQ(SceneCode(17), QChar('H'));
    EXPECT_EQ(ActivateCommand(16, 3), ":AG3");
    EXPECT_EQ(ActivateCommand(0, 1), ":A01");
    EXPECT_EQ(RpsCommand(2, 16), ":rps 2 10");
    EXPECT_EQ(RziCommand(3), ":rzi 3");
}

TEST_F(OLPresetLogic, ScenePresetReplies) {
    ScenePresets ps;
    ASSERT_TRUE(ParsePs(":ps 1 5 3C 7F D0 0 \r\nOK\r\n", &ps));
    EXPECT_EQ(ps.address, 1);
    EXPECT_EQ(ps.scene, 5);
    EXPECT_EQ(ps.fade, 60);
    EXPECT_EQ(ps.levels, (QStringList{"7F", "D0", "0"}));
    // Telnet with the last field glued to the line end reads the same.
    ASSERT_TRUE(ParsePs(":ps 1 5 3C 7F D0 0\r\nOK", &ps));
    EXPECT_EQ(ps.levels.size(), 3);
    ps.fade = 99;
    for (const char* bad : {"", "1 OK\r\n", "ERROR # 12\r\n0 OK\r\n", ":ps 1 5 3C 7F", ":ps 1 X 3 \r\nOK\r\n"})
        EXPECT_FALSE(ParsePs(bad, &ps)) << bad;
    EXPECT_EQ(ps.fade, 99);
}

TEST_F(OLPresetLogic, ZoneLevelRepliesReadTheLastZone) {
    ZoneLevels zi;
    ASSERT_TRUE(ParseZi(":zi 2 7F 0 D0 40 \r\nOK\r\n", &zi));
    EXPECT_EQ(zi.address, 2);
    EXPECT_EQ(zi.codes, (QList<int>{0x7F, 0, 0xD0, 0x40}));
    ASSERT_TRUE(ParseZi(":zi 2 7F 0 D0 40\r\nOK", &zi));
    EXPECT_EQ(zi.codes.last(), 0x40);
    for (const char* bad : {"", "OK", "ERROR # 20\r\n0 OK\r\n", ":zi 2 7F", ":zi \r\nOK\r\n"})
        EXPECT_FALSE(ParseZi(bad, &zi)) << bad;
}

TEST_F(OLPresetLogic, IntensityOfACodeByLoadType) {
    EXPECT_EQ(IntensityFromCode(0xD0, 1), -1);
    EXPECT_EQ(IntensityFromCode(0x7F, 1), 99);
    EXPECT_EQ(IntensityFromCode(0, 1), 0);
    EXPECT_EQ(IntensityFromCode(0xD0, 4), -1);
    EXPECT_EQ(IntensityFromCode(0, 4), 0);
    EXPECT_EQ(IntensityFromCode(0x20, 5), 99);
    EXPECT_EQ(IntensityFromCode(45, 16), 2);
    EXPECT_EQ(IntensityFromCode(0xD0, 17), -1);
}

TEST_F(OLPresetLogic, LiveAndProgrammingCommands) {
    // Unaffected, shades as their code in decimal, dimmed as level codes; a value no field holds is
    // refused, never sent as the nearest one.
    EXPECT_EQ(LiveField(-1, 1), " D0");
    EXPECT_EQ(LiveField(2, 16), " 2");
    EXPECT_EQ(LiveField(0, 1), " 0");
    EXPECT_EQ(LiveField(99, 1), " 7F");
    EXPECT_THROW(LiveField(150, 1), proto::Unfit);
    EXPECT_THROW(LiveField(-2, 1), proto::Unfit);
    EXPECT_THROW(LiveField(100, 16), proto::Unfit);
    EXPECT_EQ(LiveField(50, 1), LevelCodeText(50, 1));
    EXPECT_EQ(SziCommand(2, {" *", " *", " 7F"}), ":szi 2 1 * * 7F");
    EXPECT_EQ(SziCommand(2, {" 0"}, " 1"), ":szi 2 1 0");
    EXPECT_EQ(PpsCommand(1, 16, 60, {" 7F", " *"}), ":pps 1 10 3C 7F *");
    EXPECT_EQ(PpsCommand(3, 0, 0, {}), ":pps 3 0 0");
}

TEST_F(OLPresetLogic, OffSceneOfOlderUnits) {
    EXPECT_TRUE(OffSceneAlwaysOff(65, 0x6F));
    EXPECT_FALSE(OffSceneAlwaysOff(65, 0x70));
    EXPECT_TRUE(OffSceneAlwaysOff(75, 0x10));
    EXPECT_TRUE(OffSceneAlwaysOff(85, 0x1F));
    EXPECT_FALSE(OffSceneAlwaysOff(85, 0x20));
    EXPECT_TRUE(OffSceneAlwaysOff(25, 0xFF));
    EXPECT_FALSE(OffSceneAlwaysOff(61, 0));
}

int Leds(std::initializer_list<int> lit) {
    int m = 0;
    for (int k : lit) m |= 1 << k;
    return m;
}

TEST_F(OLPresetLogic, LedBandsAndShadePatterns) {
    const struct {
        int value, loadType, mask;
    } cases[] = {
        {0, 1, 0}, {100, 1, 0}, {99, 1, 0x7F}, {13, 1, Leds({0})}, {14, 1, Leds({0, 1})},
        {44, 1, Leds({0, 1, 2, 3})}, {-1, 1, Leds({2, 3, 4})}, {-2, 1, 0}, {-5, 1, 0},
        {1, 16, Leds({4, 6})}, {2, 16, Leds({0, 2})}, {3, 16, Leds({2, 4})}, {-1, 16, Leds({2, 3, 4})},
        {20, 16, Leds({4, 6})}, {44, 16, Leds({0, 2})},
        {1, 17, Leds({6})}, {2, 17, Leds({0})}, {3, 17, Leds({5})}, {4, 17, Leds({4})}, {5, 17, Leds({3})},
        {0, 17, Leds({2, 4})}, {7, 17, Leds({2, 4})},
    };
    for (const auto& c : cases) EXPECT_EQ(LedMask(c.value, c.loadType), c.mask) << c.value << " lt " << c.loadType;
}

TEST_F(OLPresetLogic, LedStepUpdates) {
    // 44 down to 43: LED 2 lit, LED 3 dark, LEDs 0 and 1 kept.
    EXPECT_EQ(LedStepMask(Leds({0, 1, 2, 3}), 43, 1), Leds({0, 1, 2}));
    EXPECT_EQ(LedStepMask(Leds({1}), 43, 1), Leds({1, 2}));  // only the band's LEDs are touched
    EXPECT_EQ(LedStepMask(Leds({0, 1}), -1, 1), Leds({1, 2, 3, 4}));
    EXPECT_EQ(LedStepMask(Leds({2, 3, 4}), 0, 1), Leds({}));  // the unaffected pattern is cleared
    EXPECT_EQ(LedStepMask(Leds({0, 5}), -2, 1), Leds({0, 5}));
    EXPECT_EQ(LedStepMask(0x7F, 99, 1), 0x7F);
}

TEST_F(OLPresetLogic, FadeDisplayAndFadeBox) {
    const struct {
        int code;
        bool minutes;
        int number;
    } cases[] = {{59, false, 59}, {60, true, 1}, {75, true, 16}, {0, false, 0}, {119, true, 60}};
    for (const auto& c : cases) {
        const FadeDigits d = FadeDisplay(c.code);
        EXPECT_EQ(d.minutes, c.minutes) << c.code;
        EXPECT_EQ(d.number, c.number) << c.code;
        EXPECT_EQ(d.tensMask, Segment7Mask(QChar('0' + c.number / 10))) << c.code;
        EXPECT_EQ(d.unitsMask, Segment7Mask(QChar('0' + c.number % 10))) << c.code;
    }
    EXPECT_EQ(FadeCodeFromBox("5", true), 64);
    EXPECT_EQ(FadeCodeFromBox("5", false), 5);
    EXPECT_EQ(FadeCodeFromBox("0", true), 0);  // not 59
    EXPECT_EQ(FadeCodeFromBox("", false), 0);  // an emptied box
    EXPECT_EQ(FadeCodeFromBox(" ", true), 0);
    EXPECT_EQ(FadeCodeFromBox("60", true), 119);
    EXPECT_EQ(FadeCodeFromBox("2.4", false), 2);
    // Numbers no fade can be are refused before they are rounded, and so is a text that is no number
    // (it once read as 0, another number than the one typed).
    // An exponent as long as a 64-bit integer is as far beyond any fade (it once read as 0).
    for (const char* bad : {"1e3333", "1e300", "-1e300", "61", "-1", "8D9223372036854775807", "-8D9223372036854775807", "abc", "nan"})
        EXPECT_FALSE(FadeCodeFromBox(bad, false)) << bad;
    EXPECT_FALSE(FadeCodeFromBox(QString(400, QLatin1Char('9')), false));  // beyond every double
    // Typing "7" then "0" is refused at the "0"; "6" then "0" makes 60 and passes.
    EXPECT_FALSE(FadeDigitAccepted("7", 1, 1, 0, '0'));
    EXPECT_TRUE(FadeDigitAccepted("6", 1, 1, 0, '0'));
    EXPECT_FALSE(FadeDigitAccepted("5", 0, 0, 0, '9'));
    EXPECT_TRUE(FadeDigitAccepted("12", 2, 2, 0, '9'));  // further positions pass unchecked
    EXPECT_FALSE(FadeDigitAccepted("15", 0, 0, 1, '9'));  // "95"
}

TEST_F(OLPresetLogic, PanelClassesAndZoneRanges) {
    PanelClass pc;
    EXPECT_FALSE(PanelClassOf(1, &pc));
    EXPECT_FALSE(PanelClassOf(0, &pc));
    ASSERT_TRUE(PanelClassOf(2, &pc));
    EXPECT_EQ(pc.width, 4700);
    EXPECT_EQ(pc.sceneLeft, 2500);
    EXPECT_EQ(pc.hintWidth, 2200);
    ASSERT_TRUE(PanelClassOf(3, &pc));
    EXPECT_EQ(pc.width, 7050);
    ASSERT_TRUE(PanelClassOf(24, &pc));
    EXPECT_EQ(pc.width, 9350);
    EXPECT_EQ(pc.sceneLeft, 7200);
    EXPECT_EQ(NextZoneRange(1, 16), 2);
    EXPECT_EQ(NextZoneRange(2, 16), 1);
    EXPECT_EQ(NextZoneRange(2, 24), 3);
    EXPECT_EQ(NextZoneRange(3, 24), 1);
}

}  // namespace
