// The front panel's rules: LED bars, mode codes, step rules, load types and layout.
#include "scenes/PanelLogic.h"

#include "platform/resources.h"

#include <gtest/gtest.h>

namespace {

// Checks the front panel's rules as plain functions: a value, a type and a direction go in, and
// the next value, a bar of LEDs or a set of layout numbers comes out. Bar writes an expected LED
// bar as a list of digits, so "06" lights LEDs 0 and 6 and leaves the rest dark. Most tests run a
// table of cases, with the type and value in the failure text. Stepping functions either return
// the next value or change the one passed in and return whether it moved, so those tests work on a
// copy.
LedBar Bar(const char* lit) {
    LedBar b{};
    for (const char* c = lit; *c; ++c) b[*c - '0'] = true;
    return b;
}

class PanelLogic : public ::testing::Test {
protected:
    static void SetUpTestSuite() { resources::LoadStringTable(QStringLiteral(TAV_TEST_APP_DIR "/strings.txt")); }
};

TEST_F(PanelLogic, WholeBars) {
    // A level fills the bar upward from LED 0: 13 lights one LED and 14 the second. Unaffected
    // (-1) lights the middle three, a pattern no level gives. Shade positions have patterns of
    // their own for each type, and a position the type lacks, such as 3 for 16 or 9 for 17, is
    // drawn as unaffected.
    const struct { int value, type; const char* lit; } cases[] = {
        {50, 1, "0123"}, {13, 1, "0"}, {14, 1, "01"}, {87, 1, "0123456"}, {99, 1, "0123456"}, {0, 1, ""},
        {-1, 1, "234"}, {100, 1, "0123456"}, {3, 17, "5"}, {1, 17, "6"}, {2, 17, "0"}, {0, 17, "24"},
        {1, 16, "46"}, {2, 16, "02"}, {3, 16, "234"}, {-1, 16, "234"}, {0, 16, "24"}, {9, 17, "234"},
    };
    for (const auto& c : cases) EXPECT_EQ(ZoneValueBar(c.value, c.type), Bar(c.lit)) << c.value << "/" << c.type;
    // The bits run against the LED numbers: bit 0 is LED 6 and bit 6 is LED 0. 65 reads the same
    // both ways, so only the check with 1 settles the direction.
    EXPECT_EQ(PatternToBar(65), Bar("06"));
    EXPECT_EQ(PatternToBar(1), Bar("6"));
}

TEST_F(PanelLogic, SteppedBarsTouchOnlyTheBoundary) {
    LedBar b = ZoneValueBar(50, 1);
    // 59 is the level at which LED 4 comes on, and the bar of 50 already has the four below it.
    // One level down, at 58, the same LED goes out again.
    b = ZoneValueBarStep(b, 59, 1);
    EXPECT_EQ(b, Bar("01234"));
    b = ZoneValueBarStep(b, 58, 1);
    EXPECT_EQ(b, Bar("0123"));
    EXPECT_EQ(ZoneValueBarStep(Bar("0"), 0, 1), Bar(""));
    // Unaffected has no boundary to move, so the old bar is replaced: LED 0 goes out as well.
    EXPECT_EQ(ZoneValueBarStep(Bar("0"), -1, 1), Bar("234"));
}

TEST_F(PanelLogic, ModeCodesAndSteps) {
    EXPECT_EQ(TemporaryModeCode(3), "4S");
    EXPECT_EQ(TemporaryModeCode(7), "");
    // One number holds two settings: the low two bits choose the master slider and the bit worth 4
    // the air gap. 6 is 4 + 2, so it reads as S- here and as LO in the next check.
    EXPECT_EQ(MasterSliderCode(6), "S-");
    EXPECT_EQ(AirGapCode(6), "LO");
    // The setting wraps within 0 to 4 in both directions, and an unknown number such as 9 starts
    // again at 0.
    EXPECT_EQ(StepZoneOverride(0, false), 4);
    EXPECT_EQ(StepZoneOverride(4, true), 0);
    EXPECT_EQ(StepZoneOverride(9, true), 0);
    // Lower runs -- -S S- --; raise the other way; only the two low bits change.
    int pll = 8;
    // Lowering takes 8 through 9 and 10 back to 8, the upper bit surviving each step. Low bits of
    // 3 are none of the three codes and are left alone, as the check with 3 shows.
    pll = StepMasterSlider(pll, false); EXPECT_EQ(MasterSliderCode(pll), "-S");
    pll = StepMasterSlider(pll, false); EXPECT_EQ(MasterSliderCode(pll), "S-");
    pll = StepMasterSlider(pll, false); EXPECT_EQ(pll, 8);
    EXPECT_EQ(StepMasterSlider(8, true), 10);
    EXPECT_EQ(StepMasterSlider(3, true), 3);
    // Only the bit worth 4 flips; the master slider setting 1 beneath it stays.
    EXPECT_EQ(StepAirGap(1), 5);
    EXPECT_EQ(StepAirGap(5), 1);
    EXPECT_TRUE(ModeInfoText(2).contains(QStringLiteral("     Sd - by default")));
    EXPECT_TRUE(ModeInfoText(0).contains(QStringLiteral("\n\r")));
    EXPECT_EQ(ModeInfoText(5), "");
}

TEST_F(PanelLogic, ZoneButtonRules) {
    // Type 1 moves by one, and types 0, 4 and 5 jump between 0 and 99. Type 17 does not follow its
    // numbers: lowering goes from 1 to 3, 3 to 4, 5 to 2 and 2 to -1, so Close comes last before
    // unaffected. Raising from unaffected goes to Open, not back to Close.
    const struct { int value, type; bool raise; const char* shown; bool refused; int next; } cases[] = {
        {1, 1, false, "1", false, 0},     {0, 1, false, "0", false, -1},  {-1, 1, false, "UA", true, -1},
        {-1, 1, true, "UA", false, 0},    {99, 1, true, "99", true, 99},   {100, 1, true, "MAX", true, 100},
        {0, 4, true, "0", false, 99},     {99, 4, false, "99", false, 0},  {0, 5, false, "0", false, -1},
        {-1, 0, true, "UA", false, 99},   {100, 4, false, "MAX", false, 0},
        {0, 16, true, "Stop", false, 1},  {1, 16, false, "Open", false, 2}, {2, 16, false, "Close", false, -1},
        {1, 16, true, "Open", true, 1},   {1, 17, false, "Open", false, 3}, {3, 17, false, "Pr 1", false, 4},
        {5, 17, false, "Pr 3", false, 2}, {2, 17, false, "Close", false, -1}, {2, 17, true, "Close", false, 5},
        {3, 17, true, "Pr 1", false, 1},  {-1, 17, true, "UA", false, 1},
    };
    for (const auto& c : cases) {
        const ZoneStep s = ZoneButtonStep(c.value, c.type, c.raise, QLatin1String(c.shown));
        EXPECT_EQ(s.refused, c.refused) << c.value << "/" << c.type << "/" << c.raise;
        // In a refused row the last column is not compared, so it promises nothing about the value
        // returned.
        if (!c.refused) {
            EXPECT_EQ(s.value, c.next) << c.value << "/" << c.type << "/" << c.raise;
        }
    }
    // A jump from 0 to 99 lights all seven LEDs, more than moving one boundary can draw.
    EXPECT_TRUE(ZoneButtonStep(0, 4, true, QStringLiteral("0")).redrawWhole);
    // The ramp changes v itself and returns false once v is at its end, leaving it there: -1 going
    // down, 99 going up.
    int v = 1;
    EXPECT_TRUE(ZoneRampNext(v, false)); EXPECT_EQ(v, 0);
    EXPECT_TRUE(ZoneRampNext(v, false)); EXPECT_EQ(v, -1);
    EXPECT_FALSE(ZoneRampNext(v, false));
    v = 98;
    EXPECT_TRUE(ZoneRampNext(v, true)); EXPECT_FALSE(ZoneRampNext(v, true)); EXPECT_EQ(v, 99);
}

TEST_F(PanelLogic, MasterStepRules) {
    // Unlike a zone's own button, the master does not lower a zone from 0 to unaffected, and it
    // does not move shades (16 and 17) at all. Types 4 and 5 switch fully, so 50 becomes 0 or 99.
    const struct { int value, type; bool raise; bool moved; int next; } cases[] = {
        {0, 1, false, false, 0}, {-1, 1, false, false, -1}, {-1, 1, true, true, 0}, {99, 1, true, false, 99},
        {100, 1, true, false, 100}, {98, 1, true, true, 99}, {50, 4, false, true, 0}, {50, 5, true, true, 99},
        {50, 16, true, false, 50}, {1, 17, false, false, 1}, {7, 2, false, true, 6},
    };
    for (const auto& c : cases) {
        int v = c.value;
        EXPECT_EQ(MasterStep(v, c.type, c.raise), c.moved) << c.value << "/" << c.type;
        EXPECT_EQ(v, c.next);
    }
}

TEST_F(PanelLogic, LoadTypeMergeAllowanceAndSteps) {
    // INC and MLV are neighbours with the same set value and become one entry that keeps the first
    // one's bitmap, 1 and not 9. X has that set value too but stands after ELV, and stays
    // separate.
    const auto merged = MergeLoadTypes({{"INC", 1, 1, 7, 0}, {"MLV", 1, 9, 7, 0}, {"ELV", 2, 3, 5, 0}, {"X", 1, 5, 7, 0}});
    ASSERT_EQ(merged.size(), 3u);
    EXPECT_EQ(merged[0].Abbrev, "INC, MLV");
    EXPECT_EQ(merged[0].OnLEDBitmap, 1);
    // Positions count from 1, and a value not found gives one past the end: 4 for three entries.
    EXPECT_EQ(LoadTypeIndex(merged, 1), 1);
    EXPECT_EQ(LoadTypeIndex(merged, 42), 4);

    const LoadTypeEntry shade{"ACSH", 16, 1, 7, 1}, plain{"INC", 1, 1, 2, 0}, compendia{"EXDM", 9, 65, 4, 0};
    // The zone count matters as well as the family: the shade is allowed for family 75 with 8
    // zones but not with 16.
    EXPECT_TRUE(LoadTypeAllowed(shade, 75, 8));
    EXPECT_FALSE(LoadTypeAllowed(shade, 75, 16));
    EXPECT_FALSE(LoadTypeAllowed(shade, 25, 4));
    EXPECT_TRUE(LoadTypeAllowed(shade, 65, 4));
    EXPECT_FALSE(LoadTypeAllowed(plain, 15, 4));
    EXPECT_FALSE(LoadTypeAllowed(plain, 85, 4));
    EXPECT_TRUE(LoadTypeAllowed(compendia, 85, 4));
    EXPECT_TRUE(LoadTypeAllowed(compendia, 40, 4));
    EXPECT_EQ(ReplacementLoadType(75), 1);
    EXPECT_EQ(ReplacementLoadType(85), 0);
    EXPECT_EQ(ReplacementLoadType(40), -1);

    // Steps skip entries the family does not allow; the ends change nothing.
    const std::vector<LoadTypeEntry> types = {{"A", 0, 0, 4, 0}, {"B", 1, 1, 7, 0}, {"C", 2, 3, 4, 0}, {"D", 4, 15, 7, 0}};
    // Family 75 allows only B and D, at positions 2 and 4, so Down from 2 passes over 3. A result
    // of 0 means there is nowhere to go.
    EXPECT_EQ(LoadTypeStep(types, 2, true, 75, 8), 4);
    EXPECT_EQ(LoadTypeStep(types, 4, true, 75, 8), 0);
    EXPECT_EQ(LoadTypeStep(types, 4, false, 75, 8), 2);
    EXPECT_EQ(LoadTypeStep(types, 2, false, 75, 8), 0);
    EXPECT_EQ(LoadTypeStep(types, 5, true, 75, 8), 0);   // no entry: Down does nothing
    EXPECT_EQ(LoadTypeStep(types, 5, false, 75, 8), 4);  // Up goes to the last allowed
}

TEST_F(PanelLogic, SliderReadings) {
    // The knob's top is the mouse position less 5, kept between 0 and 99; the second argument
    // takes its amount off the lower end, so with 1 the reading, 99 less the top, cannot fall
    // below 1.
    EXPECT_EQ(KnobTop(2, 0), 0);
    EXPECT_EQ(KnobTop(200, 0), 99);
    EXPECT_EQ(KnobTop(200, 1), 98);
    EXPECT_EQ(KnobTop(54.5, 0), 49.5);
    EXPECT_EQ(RoundAway(99 - 49.5), 50);
    EXPECT_EQ(RoundAway(-2.5), -3);
    // Scaling is reading times master over 99, rounded: 50 * 50 / 99 is 25.25, so 25. MasterScaled
    // also applies the floor given last and drops the sign of the reading.
    EXPECT_EQ(ScaledReading(50, 50), 25);
    EXPECT_EQ(ScaledReading(50, 99), 50);
    EXPECT_EQ(MasterScaled(80, 50, 1), 40);
    EXPECT_EQ(MasterScaled(0, 50, 1), 1);
    EXPECT_EQ(MasterScaled(-80, 99, 0), 80);
}

TEST_F(PanelLogic, LegendAndLayout) {
    EXPECT_EQ(LegendTitle(15, 6), "QTV-PX6  Load Type Legend");
    EXPECT_EQ(LegendTitle(75, 16), "7500 Series Multi-address Control Unit Load Type Legend");
    EXPECT_EQ(LegendPage(85), 2);
    // Snaps to the nearest multiple of the row height: half of 1995 is 997.5, so 998 goes up to
    // the first row while 900 falls back to 0.
    EXPECT_EQ(SnapToRow(2500, 1995), 1995);
    EXPECT_EQ(SnapToRow(900, 1995), 0);
    EXPECT_EQ(SnapToRow(998, 1995), 1995);

    // The type number holds the family in its first two digits and the zone count in its last two.
    // In every row the info width is the scenes' left edge less 900, and from four zones up the
    // sizes stay the same.
    const struct { int type; int width, left, info; bool bars; bool pages; } cases[] = {
        {7502, 4700, 2500, 1600, true, false}, {7503, 7050, 4850, 3950, true, false},
        {7508, 9350, 7200, 6300, true, false}, {1506, 9350, 7200, 6300, true, false},
        {2504, 9350, 7200, 6300, false, false}, {7516, 9350, 7200, 6300, true, true},
    };
    for (const auto& c : cases) {
        const PanelLayout l = ArrangePanel(c.type);
        EXPECT_EQ(l.panelWidth, c.width) << c.type;
        EXPECT_EQ(l.scenesLeft, c.left);
        EXPECT_EQ(l.infoWidth, c.info);
        EXPECT_EQ(l.hasLedBars, c.bars) << c.type;
        EXPECT_EQ(l.pages, c.pages);
    }
    EXPECT_FALSE(ArrangePanel(7501).resize);
    // A page holds eight zones, so 24 need three pages. A count of 99 is cut to 24, and zone 17
    // opens the third page in column 1.
    EXPECT_EQ(ArrangePanel(7524).pageCount, 3);
    EXPECT_EQ(ArrangePanel(7599).zoneCount, 24);
    EXPECT_EQ(ColumnOfZone(17), 1);
}

}  // namespace
