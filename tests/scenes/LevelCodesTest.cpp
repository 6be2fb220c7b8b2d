// Level codes, shade codes and zone value texts.
#include "scenes/LevelCodes.h"
#include "scenes/Segment7.h"

#include "platform/resources.h"

#include <gtest/gtest.h>

namespace {

// Checks the conversions between a zone's level, the hexadecimal code sent for it, the text a zone
// cell shows and the segments of the two-digit display. gLevelCodes is indexed by level plus one,
// which gives level -1 a place at 0, while gLevelPercents is indexed by code, and the tests hold
// the two against each other. The fixtures fill the global tables once per suite, before the first
// test reads them. Zone cells go through the conversions by reference: a test fills one, makes the
// call and reads back what was written into it.
class LevelCodes : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        resources::LoadStringTable(QStringLiteral(TAV_TEST_APP_DIR "/strings.txt"));
        InitLevelTable();
    }
};

TEST_F(LevelCodes, TableHoldsTheUnitsCodesAndEveryLevelRoundTrips) {
    EXPECT_EQ(gLevelCodes[0], "D0");
    EXPECT_EQ(gLevelCodes[1], "0");
    EXPECT_EQ(gLevelCodes[11], "D");
    // Index 29 is level 28, whose code 0x25 is 37: the codes run ahead of the levels because 100
    // levels are spread over 0 to 127.
    EXPECT_EQ(gLevelCodes[29], "25");
    EXPECT_EQ(gLevelCodes[100], "7F");
    // Starting at -1 lets level 0 meet the step rule in the loop with code 0, a step of 1.
    int previous = -1;
    for (int level = 0; level <= 99; ++level) {
        bool ok = false;
        const int code = gLevelCodes[level + 1].toInt(&ok, 16);
        // Must end the test on failure, since code is used as an index into gLevelPercents below.
        ASSERT_TRUE(ok) << level;
        EXPECT_EQ(gLevelCodes[level + 1], gLevelCodes[level + 1].toUpper());
        // From code 0 to 0x7F there are 99 steps covering 127, so 28 of them are steps of two and
        // each of those skips a code.
        EXPECT_TRUE(code - previous == 1 || code - previous == 2) << "level " << level;
        EXPECT_EQ(gLevelPercents[code], level) << "level " << level;
        EXPECT_EQ(LevelToCode(level), code);
        EXPECT_EQ(CodeToLevel(code), level);
        EXPECT_EQ(LevelCodeOf(level), gLevelCodes[level + 1]);
        previous = code;
    }
    EXPECT_EQ(previous, 0x7F);
}

TEST_F(LevelCodes, PercentsOfCodes) {
    // A skipped code still has a level, that of the next code up: 0x24 is no level's own code and
    // reads 28, like 0x25. Past 0x7F the codes read 0, until 0xD0 stands for -1.
    const struct { int code, level; } cases[] = {
        {0x7F, 99}, {0x01, 1}, {0x05, 3}, {0x24, 28}, {0x25, 28}, {0x80, 0}, {0xCF, 0}, {0xD0, -1}, {0x00, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(gLevelPercents[c.code], c.level) << c.code;
    // Reads outside the table stay in bounds.
    EXPECT_EQ(CodeToLevel(209), 0);
    // A code outside the table reads as level 0. In the other direction a level without a code
    // gives -1 or an empty text, so a caller can tell it from level 0.
    EXPECT_EQ(CodeToLevel(-1), 0);
    EXPECT_EQ(LevelToCode(-1), 0xD0);
    EXPECT_EQ(LevelToCode(100), -1);
    EXPECT_EQ(LevelCodeOf(100), "");
}

TEST_F(LevelCodes, LevelCodeTextAlwaysGivesOneField) {
    // The space in front belongs to the field. The type makes no difference to the code here:
    // level 10 gives D for both 1 and 16. Level 100 is sent with the code of 99, although
    // LevelCodeOf has no text for it.
    const struct { int level, type; const char* text; } cases[] = {
        {-1, 1, " D0"}, {0, 1, " 0"}, {1, 1, " 2"}, {10, 1, " D"}, {28, 1, " 25"}, {99, 1, " 7F"},
        {5, 17, " 5"}, {9, 16, " 9"}, {10, 16, " D"}, {20, 16, " 1A"}, {-1, 16, " D0"},
        // A stored MAX makes exactly one field too.
        {100, 1, " 7F"},
    };
    for (const auto& c : cases) EXPECT_EQ(LevelCodeText(c.level, c.type), QLatin1String(c.text)) << c.level << "/" << c.type;
    // A level the table has no code for is refused by name, never sent as the nearest level (250 once
    // went as 7F, -7 as D0).
    for (const auto& [level, type] : {std::pair{101, 1}, {250, 1}, {-2, 1}, {-7, 1}, {-32768, 17}, {101, 16}}) {
        // Caught by hand because the exception's contents matter too: it has to name the item and
        // carry the refused level unchanged. Reaching the line after the call is itself the
        // failure.
        try {
            const QString text = LevelCodeText(level, type);
            ADD_FAILURE() << level << "/" << type << " sent as" << text.toStdString();
        } catch (const proto::Unfit& e) {
            EXPECT_EQ(e.Item(), "level");
            EXPECT_EQ(e.Value(), level);
        }
    }
}

TEST_F(LevelCodes, ShadeCodes) {
    // Four codes lead to each of the positions 1 to 5, and no plain offset links them: 112 gives
    // 1, 113 gives 3, but 116 gives 2. Codes 20 and 44 pass through as they are, 208 becomes -1,
    // and the other codes tried, negative and large ones included, become 0.
    const struct { int code, value; } cases[] = {
        {21, 1}, {95, 1}, {112, 1}, {117, 1}, {45, 2}, {96, 2}, {116, 2}, {118, 2}, {1, 3}, {97, 3},
        {113, 3}, {119, 3}, {2, 4}, {98, 4}, {114, 4}, {120, 4}, {3, 5}, {99, 5}, {115, 5}, {121, 5},
        {20, 20}, {44, 44}, {208, -1}, {0, 0}, {92, 0}, {94, 0}, {7, 0}, {-5, 0}, {500, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ShadeCodeToValue(c.code), c.value) << c.code;
}

TEST_F(LevelCodes, ZoneValueTextByLoadTypeAndEditor) {
    using E = ZoneEditor;
    // For type 1 the tag is read as a number from its leading digits, so 7abc gives 7, and x or an
    // empty tag gives 0. For the shade types the tag picks a word, and the type and editor decide
    // whether it is known: 3 is Pr 1 for 17 but UA for 16, and 20 is Raise in the online editor
    // only.
    const struct { int type; const char* tag; E editor; const char* text; int maxLength; } cases[] = {
        {1, "100", E::SceneEditor, "MAX", 2},   {1, "-1", E::SceneEditor, "UA", 2},
        {1, "", E::SceneEditor, "0", 2},        {1, "42", E::SceneEditor, "42", 2},
        {1, "7abc", E::Other, "7", 2},          {1, "x", E::Other, "0", 2},
        {16, "3", E::SceneEditor, "UA", 6},     {17, "3", E::SceneEditor, "Pr 1", 6},
        {17, "5", E::OnlineEditor, "Pr 3", 6},  {16, "0", E::SceneEditor, "Stop", 6},
        {16, "1", E::SceneEditor, "Open", 6},   {17, "2", E::Other, "Close", 6},
        {16, "-1", E::SceneEditor, "UA", 6},    {16, "20", E::OnlineEditor, "Raise", 6},
        {17, "44", E::OnlineEditor, "Lower", 6}, {16, "20", E::SceneEditor, "UA", 6},
        {17, "44", E::Other, "UA", 6},          {17, "9", E::OnlineEditor, "UA", 6},
    };
    for (const auto& c : cases) {
        // The old text and the length 0 match no expected result, so a conversion that left either
        // field alone would fail.
        ZoneCell cell{QStringLiteral("old"), QLatin1String(c.tag), 0};
        ZoneValueText(c.type, cell, c.editor);
        EXPECT_EQ(cell.text, QLatin1String(c.text)) << c.type << "/" << c.tag;
        EXPECT_EQ(cell.maxLength, c.maxLength);
        EXPECT_EQ(cell.tag, QLatin1String(c.tag)) << "the tag is never changed";
    }
}

TEST_F(LevelCodes, PrintedTexts) {
    // Print differs from the cell text: 100 stays a number instead of MAX, and 20 and 44 print as
    // UA.
    const struct { int type, value; const char* text; } cases[] = {
        {1, 100, "100"}, {1, -1, "UA"}, {1, 0, "0"}, {1, 57, "57"}, {16, 3, "UA"}, {16, 2, "Close"},
        {16, 0, "Stop"}, {17, 5, "Pr 3"}, {17, 20, "UA"}, {16, 44, "UA"}, {17, -1, "UA"},
    };
    for (const auto& c : cases) EXPECT_EQ(ZoneValueTextForPrint(c.type, c.value), QLatin1String(c.text)) << c.type << "/" << c.value;
}

TEST_F(LevelCodes, ShadeKeystrokes) {
    using E = ZoneEditor;
    // Letters work in either case. A key without a meaning sets the zone to UA in the scene
    // editor, while the other two editors keep the tag: x over tag 2 leaves Close. The S key means
    // Stop in the online editor only. Digits 1 to 3 give tags 3 to 5 for type 17.
    const struct { char key; int type; E editor; const char* startTag; const char* text; const char* tag; } cases[] = {
        {'o', 16, E::SceneEditor, "0", "Open", "1"},   {'O', 17, E::OnlineEditor, "0", "Open", "1"},
        {'c', 17, E::SceneEditor, "0", "Close", "2"},  {'C', 16, E::Other, "0", "Close", "2"},
        {'s', 16, E::SceneEditor, "1", "UA", "-1"},    {'S', 17, E::OnlineEditor, "1", "Stop", "0"},
        {'s', 17, E::Other, "1", "UA", "-1"},          {'1', 17, E::SceneEditor, "0", "Pr 1", "3"},
        {'2', 17, E::SceneEditor, "0", "Pr 2", "4"},   {'3', 17, E::OnlineEditor, "0", "Pr 3", "5"},
        {'2', 16, E::SceneEditor, "1", "UA", "-1"},    {'x', 17, E::SceneEditor, "2", "UA", "-1"},
        {'2', 16, E::OnlineEditor, "1", "Open", "1"},  {'x', 17, E::Other, "2", "Close", "2"},
        {'4', 17, E::OnlineEditor, "5", "Pr 3", "5"},
    };
    for (const auto& c : cases) {
        // Because the text starts as "typed", the rows that keep their tag also show that the text
        // is rebuilt from it.
        ZoneCell cell{QStringLiteral("typed"), QLatin1String(c.startTag), 6};
        ParseZoneCellText(QLatin1Char(c.key), c.type, cell, c.editor);
        EXPECT_EQ(cell.text, QLatin1String(c.text)) << c.key << "/" << c.type;
        EXPECT_EQ(cell.tag, QLatin1String(c.tag)) << c.key << "/" << c.type;
    }
    // A lighting zone's keys are the zone controls' business.
    ZoneCell lighting{QStringLiteral("4"), QStringLiteral("42"), 2};
    ParseZoneCellText(QLatin1Char('o'), 1, lighting, E::SceneEditor);
    EXPECT_EQ(lighting.tag, "42");
}

// Needs no tables, so it uses no fixture; GoogleTest does not allow TEST and TEST_F under one
// suite name, hence the separate name.
TEST(LevelCodesContext, EditorOfTheActiveChild) {
    EXPECT_EQ(ZoneEditorOf(QStringLiteral("frmKRVN")), ZoneEditor::SceneEditor);
    EXPECT_EQ(ZoneEditorOf(QStringLiteral("frmOLPresets")), ZoneEditor::OnlineEditor);
    EXPECT_EQ(ZoneEditorOf(QString()), ZoneEditor::Other);
}

// ---- Seven-segment glyphs ----

class Glyphs : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitSegment7(); }
    // Turns a list of segment digits into bits, one per segment: "25" gives 4 + 32 = 36, and an
    // empty list gives 0, a dark digit.
    static int Mask(const char* segments) {
        int m = 0;
        for (const char* s = segments; *s; ++s) m |= 1 << (*s - '0');
        return m;
    }
};

TEST_F(Glyphs, TableAndLookAlikes) {
    // Segments count from the top down: 0 top, 1 and 2 upper left and right, 3 middle, 4 and 5
    // lower left and right, 6 bottom. Case matters, as Y and y light different segments.
    const struct { char c; const char* segs; } cases[] = {
        {'-', "3"}, {'0', "012456"}, {'1', "25"}, {'7', "025"}, {'8', "0123456"}, {'B', "0123456"},
        {'L', "146"}, {'S', "01356"}, {'T', "0"}, {'Y', "12"}, {'Z', "0246"}, {'X', ""}, {'m', ""},
        {'y', "12356"}, {'t', "1346"}, {' ', ""}, {'.', ""}, {'\x01', ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Segment7Mask(QLatin1Char(c.c)), Mask(c.segs)) << c.c;
    EXPECT_EQ(Segment7Mask(QLatin1Char('D')), Segment7Mask(QLatin1Char('0')));
    EXPECT_EQ(Segment7Mask(QLatin1Char('R')), Segment7Mask(QLatin1Char('A')));
    EXPECT_EQ(Segment7Mask(QChar(0x00E9)), 0);  // outside the table: dark
    int set = 0;
    // Entries with an empty Char are unused places and are not counted. The eighth segment stays
    // off in every entry, which keeps the masks within bits 0 to 6.
    for (const auto& g : gSegment7) {
        if (!g.Char.isEmpty()) ++set;
        EXPECT_FALSE(g.Seg[7]);
    }
    EXPECT_EQ(set, 63);
    InitSegment7();  // again: the same table
    EXPECT_EQ(Segment7Mask(QLatin1Char('5')), Mask("01356"));
}

TEST_F(Glyphs, DisplayByMode) {
    // In mode 0 a value below 60 is seconds and one from 60 up is minutes, the value less 59: 75
    // gives 16 and 119 gives 60. A single digit gets a leading 0 on the display, but not in
    // number. In mode 2 a single character fills both places.
    const struct { int mode; const char* value; const char* left; const char* right; bool minutes; const char* number; } cases[] = {
        {0, "0", "0", "0", false, "0"},   {0, "59", "5", "9", false, "59"}, {0, "60", "0", "1", true, "1"},
        {0, "75", "1", "6", true, "16"},  {0, "7", "0", "7", false, "7"},   {0, "119", "6", "0", true, "60"},
        {1, "LS", "L", "S", false, "LS"}, {5, "--", "-", "-", false, "--"}, {2, "A", "A", "A", false, "A"},
        {6, "  ", " ", " ", false, "  "},
    };
    for (const auto& c : cases) {
        const DisplayDigits d = ComputeDisplay(c.mode, QLatin1String(c.value));
        EXPECT_TRUE(d.changed);
        EXPECT_EQ(d.left, Segment7Mask(QLatin1Char(c.left[0]))) << c.mode << "/" << c.value;
        EXPECT_EQ(d.right, Segment7Mask(QLatin1Char(c.right[0]))) << c.mode << "/" << c.value;
        EXPECT_EQ(d.minutes, c.minutes) << c.value;
        EXPECT_EQ(d.unitsChanged, c.mode == 0);
        EXPECT_EQ(d.number, QLatin1String(c.number));
    }
    // Modes 3 and 4 report no change, whatever the value.
    EXPECT_FALSE(ComputeDisplay(3, QStringLiteral("LS")).changed);
    EXPECT_FALSE(ComputeDisplay(4, QStringLiteral("12")).changed);
}

}  // namespace
