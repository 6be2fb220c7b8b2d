#include "schedules/EventOutline.h"
#include "schedules/EventTimes.h"
#include "schedules/Rs232.h"

#include <gtest/gtest.h>

namespace {

UnitNameTable Names() {
    UnitNameTable n;
    for (int i = 1; i <= 8; ++i) n[static_cast<size_t>(i)] = QStringLiteral("Unit %1").arg(i);
    return n;
}

StoredEvent Ev(int time, int type, int command, int device, int index = 1) {
    StoredEvent e;
    e.index = index;
    e.schedule = 1;
    e.time = time;
    e.type = type;
    e.command = command;
    e.device = device;
    return e;
}

int FindTime(const EventOutline& o, int value, int kindSide = 0) {
    for (int i = 0; i < o.Count(); ++i) {
        if (o.at(i).level != 1 || o.at(i).itemData != value) continue;
        if (kindSide == 0) return i;
        const int k = ParseAstroKind(o.at(i).text);
        if ((kindSide <= 2) == (k <= 2)) return i;
    }
    return -1;
}

EventOutline Timed(const std::vector<StoredEvent>& rows = {}) {
    EventOutline o;
    BuildTimedPlaceholders(o, TimeStyle());
    PlaceTimedEvents(o, rows, Names(), TimeStyle());
    return o;
}

EventOutline Astro(const std::vector<StoredEvent>& rows = {}) {
    EventOutline o;
    BuildAstroPlaceholders(o, TimeStyle());
    PlaceAstroEvents(o, rows, Names(), TimeStyle());
    return o;
}

TEST(EventOutline, EmptySchedulePlaceholders) {
    EventOutline t = Timed();
    ASSERT_EQ(t.Count(), 24);
    EXPECT_EQ(t.at(0).text, QStringLiteral("12:00 AM"));
    EXPECT_EQ(t.at(23).itemData, 1380);
    EventOutline a = Astro();
    ASSERT_EQ(a.Count(), 34);
    EXPECT_EQ(a.at(0).text, QStringLiteral("2:00 BR"));
    EXPECT_EQ(a.at(0).itemData, -120);
    EXPECT_EQ(a.at(8).text, QStringLiteral("SUNRISE"));
    EXPECT_EQ(a.at(9).text, QStringLiteral("0:15 AR"));
    EXPECT_EQ(a.at(17).text, QStringLiteral("2:00 BS"));
    EXPECT_EQ(a.at(25).text, QStringLiteral("SUNSET"));
    EXPECT_EQ(a.at(33).text, QStringLiteral("2:00 AS"));
    for (const auto& l : a.lines) {
        EXPECT_EQ(l.picture, picClosed);
        EXPECT_FALSE(l.expanded);
    }
}

TEST(EventOutline, TimedPlacement) {
    // 7:00 goes under its placeholder; 7:30 gets a line; 23:30 is appended; units ascending.
    EventOutline o = Timed({Ev(420, 0, 3, 5), Ev(450, 0, 36, 7), Ev(1410, 0, 0, 0)});
    const int seven = FindTime(o, 420);
    ASSERT_GE(seven, 0);
    EXPECT_EQ(o.at(seven).picture, picOpen);
    EXPECT_TRUE(o.at(seven).expanded);
    EXPECT_EQ(o.at(seven + 1).text, QStringLiteral("SELECT SCENE 3"));
    EXPECT_EQ(o.at(seven + 1).picture, picLeaf);
    EXPECT_EQ(o.at(seven + 2).itemData, 1);
    EXPECT_EQ(o.at(seven + 2).text, QStringLiteral("Unit 1"));
    EXPECT_EQ(o.at(seven + 3).itemData, 3);
    EXPECT_EQ(o.at(seven + 4).itemData, 450);  // the new 7:30 line
    EXPECT_EQ(o.at(seven + 4).text, QStringLiteral("7:30 AM"));
    EXPECT_EQ(o.at(seven + 5).itemData, 36);
    EXPECT_EQ(o.at(seven + 5).picture, picClosed);  // super sequence: no units
    EXPECT_EQ(o.at(seven + 6).itemData, 480);
    EXPECT_EQ(o.at(o.Count() - 2).itemData, 1410);
    EXPECT_EQ(o.at(o.Count() - 1).level, 2);
}

TEST(EventOutline, AstronomicPlacementBySide) {
    EventOutline o = Astro({Ev(-135, 1, 1, 0), Ev(-30, 1, 2, 0), Ev(0, 2, 3, 0), Ev(20, 2, 4, 0), Ev(150, 2, 5, 0),
                            Ev(-30, 3, 6, 0), Ev(0, 4, 7, 0), Ev(150, 4, 8, 0)});
    EXPECT_EQ(o.at(0).itemData, -135);
    EXPECT_EQ(o.at(0).text, QStringLiteral("2:15 BR"));
    const int br30 = FindTime(o, -30, 1);
    EXPECT_EQ(o.at(br30 + 1).itemData, 2);
    const int bs30 = FindTime(o, -30, 3);
    EXPECT_GT(bs30, br30);
    EXPECT_EQ(o.at(bs30 + 1).itemData, 6);
    const int rise = FindTime(o, 0, 1);
    EXPECT_EQ(o.at(rise).text, QStringLiteral("SUNRISE"));
    EXPECT_EQ(o.at(rise + 1).itemData, 3);
    const int t20 = FindTime(o, 20, 2);
    EXPECT_EQ(o.at(t20).text, QStringLiteral("0:20 AR"));
    EXPECT_EQ(o.at(t20 - 1).itemData, 15);
    // 150 after sunrise: at the end of the sunrise side, before the first sunset line.
    const int ar150 = FindTime(o, 150, 2);
    ASSERT_GE(ar150, 0);
    EXPECT_EQ(o.at(ar150 + 2).text, QStringLiteral("2:00 BS"));
    // 150 after sunset: at the end.
    EXPECT_EQ(o.at(o.Count() - 2).itemData, 150);
    EXPECT_EQ(o.at(o.Count() - 2).text, QStringLiteral("2:30 AS"));
}

TEST(EventOutline, LoadSaveRoundTripKeepsOrderAndUnits) {
    // Rows as the store reads them: by time, equal times in descending Index.
    std::vector<StoredEvent> timed = {Ev(420, 0, 3, 5, 2), Ev(420, 0, 7, 0, 1), Ev(450, 0, 36, 0, 3),
                                      Ev(1410, 0, 0, 255, 4)};
    EventOutline o = Timed(timed);
    const auto saved = EventsOfOutline(o, false, 1);
    ASSERT_EQ(saved.size(), 4u);
    EXPECT_EQ(saved[0], Ev(420, 0, 7, 0, 1));
    EXPECT_EQ(saved[1], Ev(420, 0, 3, 5, 2));
    EXPECT_EQ(saved[2], Ev(450, 0, 36, 0, 3));
    EXPECT_EQ(saved[3], Ev(1410, 0, 0, 255, 4));

    std::vector<StoredEvent> astro = {Ev(-30, 1, 1, 1, 1), Ev(0, 1, 2, 0, 2), Ev(75, 2, 3, 0, 3),
                                      Ev(-30, 3, 4, 2, 4), Ev(150, 4, 5, 0, 5)};
    EventOutline a = Astro(astro);
    const auto back = EventsOfOutline(a, true, 1);
    ASSERT_EQ(back.size(), 5u);
    for (size_t i = 0; i < back.size(); ++i) EXPECT_EQ(back[i], astro[i]) << i;
}

TEST(EventOutline, SaveIgnoresStrayLinesAndCountsUnitsOnce) {
    EventOutline o;
    o.Append({QStringLiteral("1:00 AM"), 1, 60, true, picOpen});
    o.Append({QStringLiteral("SELECT SCENE 1"), 2, 1, true, picClosed});
    o.Append({QStringLiteral("A"), 3, 2, false, picLeaf});
    o.Append({QStringLiteral("A"), 3, 2, false, picLeaf});
    o.Append({QStringLiteral("2:00 AM"), 1, 120, false, picClosed});
    const auto rows = EventsOfOutline(o, false, 3);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].device, 2);
    EXPECT_EQ(rows[0].schedule, 3);
}

TEST(EventTimes, ParseKindAndOffset) {
    const struct {
        const char* text;
        int kind;
        int offset;
    } cases[] = {
        {"SUNRISE", 1, 0}, {" sr ", 1, 0}, {"SUNSET", 3, 0}, {"ss", 3, 0}, {"1:30 BR", 1, -90},
        {"0:05 bs", 3, -5}, {"2:00 AR", 2, 120}, {"0:45 AS", 4, 45}, {"1.15 BR", 1, -75},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseAstroKind(QString::fromLatin1(c.text)), c.kind) << c.text;
        EXPECT_EQ(ParseAstroOffset(QString::fromLatin1(c.text)).value_or(999), c.offset) << c.text;
    }
    EXPECT_EQ(ParseAstroKind(QStringLiteral("7:00 AM")), 0);
    EXPECT_FALSE(ParseAstroOffset(QStringLiteral("7:00 AM")).has_value());
    // More hours than a time has give no offset (never that of sunrise or sunset).
    for (const char* text : {"4294967296:05 BR", "99999999999900 AR", "24:00 BS"})
        EXPECT_FALSE(ParseAstroOffset(QString::fromLatin1(text)).has_value()) << text;
}

TEST(EventTimes, NormalizeAstronomicEntries) {
    const struct {
        const char* typed;
        AstroEntry::Result result;
        const char* text;
    } cases[] = {
        {"sr", AstroEntry::Ok, "SUNRISE"},      {"ss", AstroEntry::Ok, "SUNSET"},
        {"sunset", AstroEntry::Ok, "SUNSET"},   {"1:20br", AstroEntry::Ok, "1:20 BR"},
        {"2 as", AstroEntry::Ok, "2:00 AS"},    {"5 bs", AstroEntry::Ok, "0:05 BS"},
        {"45 ar", AstroEntry::Ok, "0:45 AR"},   {"130 as", AstroEntry::Ok, "1:30 AS"},
        {"01:30 BR", AstroEntry::Ok, "1:30 BR"}, {"2:00 ar", AstroEntry::Ok, "2:00 AR"},
        {"1:5 br", AstroEntry::Ok, "1:05 BR"},  {"0:00 AR", AstroEntry::Ok, "0:00 AR"},
        {"2:30 ar", AstroEntry::TooLong, ""},   {"230 ar", AstroEntry::TooLong, ""},
        {"1:30", AstroEntry::Invalid, ""},      {"br", AstroEntry::Invalid, ""},
        {"0:90 br", AstroEntry::Invalid, ""},   {"", AstroEntry::Invalid, ""},
        {"x:10 br", AstroEntry::Invalid, ""},
        // At the two-hour limit and past it; hour counts no number holds are invalid, never 0.
        {"200 bs", AstroEntry::Ok, "2:00 BS"},  {"000000000000130 ar", AstroEntry::Ok, "1:30 AR"},
        {"2:01 br", AstroEntry::TooLong, ""},   {"201 as", AstroEntry::TooLong, ""},
        {"23:59 bs", AstroEntry::TooLong, ""},  {"24:00 br", AstroEntry::Invalid, ""},
        {"2400 ar", AstroEntry::Invalid, ""},   {"2147483647:00 br", AstroEntry::Invalid, ""},
        {"4294967296:05 br", AstroEntry::Invalid, ""}, {"99999999999900 ar", AstroEntry::Invalid, ""},
        {"999999999999999999999 bs", AstroEntry::Invalid, ""}, {"1:60 br", AstroEntry::Invalid, ""},
    };
    for (const auto& c : cases) {
        const AstroEntry e = NormalizeAstroTime(QString::fromLatin1(c.typed), QStringLiteral(":"));
        EXPECT_EQ(e.result, c.result) << c.typed;
        if (c.result == AstroEntry::Ok) {
            EXPECT_EQ(e.text, QString::fromLatin1(c.text)) << c.typed;
        }
    }
    EXPECT_EQ(NormalizeAstroTime(QStringLiteral("1.20br"), QStringLiteral(".")).text, QStringLiteral("1.20 BR"));
    EXPECT_EQ(NormalizeAstroTime(QStringLiteral("120br"), QStringLiteral(".")).text, QStringLiteral("1.20 BR"));
}

TEST(EventOutline, AddTimeLines) {
    EventOutline t = Timed({Ev(1380, 0, 1, 0)});
    EXPECT_EQ(AddTimeLine(t, false, QStringLiteral("7:00 AM"), 420, 0), -1);
    const int i = AddTimeLine(t, false, QStringLiteral("7:30 PM"), 1170, 0);
    EXPECT_EQ(t.at(i - 1).itemData, 1140);
    EXPECT_EQ(t.at(i + 1).itemData, 1200);
    const int last = AddTimeLine(t, false, QStringLiteral("11:30 PM"), 1410, 0);
    EXPECT_EQ(last, t.Count() - 1);  // after 23:00 and its event

    EventOutline a = Astro();
    const int br80 = AddTimeLine(a, true, QStringLiteral("1:20 BR"), -80, 1);
    EXPECT_EQ(a.at(br80 - 1).itemData, -90);
    EXPECT_EQ(a.at(br80 + 1).itemData, -75);
    const int bs5 = AddTimeLine(a, true, QStringLiteral("0:05 BS"), -5, 3);
    EXPECT_EQ(a.at(bs5 - 1).text, QStringLiteral("0:15 BS"));
    EXPECT_EQ(a.at(bs5 + 1).text, QStringLiteral("SUNSET"));
    EXPECT_EQ(AddTimeLine(a, true, QStringLiteral("SUNRISE"), 0, 1), -1);
    EXPECT_EQ(AddTimeLine(a, true, QStringLiteral("0:00 AR"), 0, 2), -1);
    EXPECT_EQ(AddTimeLine(a, true, QStringLiteral("2:00 AS"), 120, 4), -1);
    // The last line of a side removed: a new time still finds the end of its side.
    EventOutline b = Astro();
    b.selected = 16;  // 2:00 AR
    RemoveSelected(b);
    const int ar120 = AddTimeLine(b, true, QStringLiteral("2:00 AR"), 120, 2);
    EXPECT_EQ(ar120, 16);
    EventOutline empty;
    EXPECT_EQ(AddTimeLine(empty, false, QStringLiteral("1:00 AM"), 60, 0), 0);
}

TEST(EventOutline, DropsByTargetAndKind) {
    EventOutline o = Timed({Ev(420, 0, 3, 18)});  // units 2 and 5
    const int seven = FindTime(o, 420);
    const int eight = FindTime(o, 480);
    // Command on a time line: first under it, expanded and open.
    o.selected = eight;
    EXPECT_EQ(DropOnOutline(o, DragKind::Command, 5, QStringLiteral("SELECT SCENE 5"), 0), DropResult::Marked);
    EXPECT_EQ(o.at(eight).picture, picOpen);
    EXPECT_TRUE(o.at(eight).expanded);
    EXPECT_EQ(o.at(eight + 1).itemData, 5);
    // Command on a command line: replaced, units kept.
    o.selected = seven + 1;
    DropOnOutline(o, DragKind::Command, 37, QStringLiteral("SUPER SEQUENCE OFF"), 0);
    EXPECT_EQ(o.at(seven + 1).text, QStringLiteral("SUPER SEQUENCE OFF"));
    EXPECT_EQ(o.at(seven + 2).itemData, 2);
    // Unit on a command: first among its units; again: nothing but marked.
    DropOnOutline(o, DragKind::Unit, 7, QStringLiteral("U7"), 0);
    EXPECT_EQ(o.at(seven + 2).itemData, 7);
    const int count = o.Count();
    EXPECT_EQ(DropOnOutline(o, DragKind::Unit, 2, QStringLiteral("U2"), 0), DropResult::Marked);
    EXPECT_EQ(o.Count(), count);
    // Unit on a unit line: replaced unless the command lists it.
    o.selected = seven + 3;  // unit 2
    DropOnOutline(o, DragKind::Unit, 5, QStringLiteral("U5"), 0);
    EXPECT_EQ(o.at(seven + 3).itemData, 2);
    DropOnOutline(o, DragKind::Unit, 8, QStringLiteral("U8"), 0);
    EXPECT_EQ(o.at(seven + 3).itemData, 8);
    EXPECT_EQ(o.at(seven + 3).text, QStringLiteral("U8"));
    // Super sequence on refuses units; unit on a time line and command on a unit line do nothing.
    o.selected = seven + 1;
    DropOnOutline(o, DragKind::Command, 36, QStringLiteral("SUPER SEQUENCE ON"), 0);
    const auto before = o.lines;
    EXPECT_EQ(DropOnOutline(o, DragKind::Unit, 1, QStringLiteral("U1"), 0), DropResult::Marked);
    o.selected = seven;
    EXPECT_EQ(DropOnOutline(o, DragKind::Unit, 1, QStringLiteral("U1"), 0), DropResult::Marked);
    o.selected = seven + 2;
    EXPECT_EQ(DropOnOutline(o, DragKind::Command, 1, QStringLiteral("S1"), 0), DropResult::Marked);
    EXPECT_EQ(o.lines, before);
    // No selection: line 0. Empty text: ignored.
    o.selected = -1;
    DropOnOutline(o, DragKind::Command, 2, QStringLiteral("SELECT SCENE 2"), 0);
    EXPECT_EQ(o.at(1).itemData, 2);
    o.at(5).text.clear();
    o.selected = 5;
    EXPECT_EQ(DropOnOutline(o, DragKind::Command, 2, QStringLiteral("X"), 0), DropResult::Ignored);
    EventOutline none;
    EXPECT_EQ(DropOnOutline(none, DragKind::Command, 2, QStringLiteral("X"), 0), DropResult::Ignored);
}

TEST(EventOutline, SixtyEventLimitCountsBothOutlines) {
    std::vector<StoredEvent> rows;
    for (int i = 0; i < 30; ++i) rows.push_back(Ev(i * 10, 0, 1, 0));
    EventOutline o = Timed(rows);
    o.selected = FindTime(o, 1380);
    EXPECT_EQ(DropOnOutline(o, DragKind::Command, 1, QStringLiteral("S"), 30), DropResult::LimitReached);
    EXPECT_EQ(o.CommandCount(), 30);
    EXPECT_EQ(DropOnOutline(o, DragKind::Command, 1, QStringLiteral("S"), 29), DropResult::Marked);
    EXPECT_EQ(o.CommandCount(), 31);
}

// Paste keeps to no count of the device's: past the sixtieth event it pastes as any other (the
// transfer tells such a schedule and sends its first 60). It refuses whole only what would put a
// schedule past the events a project keeps, so that its own open opens what it saves; what leaves a
// schedule that holds more already no fuller is pasted.
TEST(EventOutline, PastePastesPastSixtyAndKeepsToWhatAProjectKeeps) {
    std::vector<StoredEvent> rows;
    for (int i = 0; i < 30; ++i) rows.push_back(Ev(i * 10, 0, 1, 0));
    EventOutline o = Timed(rows);
    o.selected = FindTime(o, 0);  // the time line of 0:00: its command, and it three times as a clipboard
    std::vector<OutlineLine> one = LinesToCopy(o);
    ASSERT_EQ(one.size(), 1u);
    std::vector<OutlineLine> three = one;
    three.push_back(one[0]);
    three.push_back(one[0]);
    o.selected = FindTime(o, 1380);
    EXPECT_EQ(PasteLines(o, three, 28), PasteResult::Pasted);  // 58 + 3
    EXPECT_EQ(o.CommandCount(), 33);
    o.selected = FindTime(o, 1380);
    EXPECT_EQ(PasteLines(o, one, 30), PasteResult::Pasted);  // the sixty-fourth
    EXPECT_EQ(o.CommandCount(), 34);
    // At what a project keeps: the last event it keeps is pasted, the next refused whole.
    const int other = kMostKeptEvents - 34 - 3;
    o.selected = FindTime(o, 1380);
    EXPECT_EQ(PasteLines(o, three, other), PasteResult::Pasted);
    EXPECT_EQ(o.CommandCount() + other, kMostKeptEvents);
    const auto full = o.lines;
    o.selected = FindTime(o, 1380);
    EXPECT_EQ(PasteLines(o, one, other), PasteResult::LimitReached);
    EXPECT_EQ(o.lines, full);
    // A schedule that holds more already: a command replaced by one leaves it as full.
    o.selected = FindTime(o, 0) + 1;
    EXPECT_EQ(PasteLines(o, one, other + 5), PasteResult::Pasted);
    EXPECT_EQ(o.CommandCount() + other, kMostKeptEvents);
    o.selected = FindTime(o, 0) + 1;
    EXPECT_EQ(PasteLines(o, three, other + 5), PasteResult::LimitReached);
    EXPECT_EQ(EventLimitText(), QStringLiteral("You cannot exceed 60 events per schedule."));
    EXPECT_EQ(KeptEventsLimitText(QStringLiteral("pasted")),
              QStringLiteral("A project keeps at most %1 events in a schedule: nothing was pasted.").arg(fields::kEventsKeptPerSchedule));
}

TEST(EventOutline, MovesOfUnitsCommandsAndTimes) {
    // 7:00: scene 1 (units 1, 3); 8:00: scene 2 (no units).
    EventOutline o = Timed({Ev(420, 0, 1, 5), Ev(480, 0, 2, 0)});
    int seven = FindTime(o, 420);
    int eight = FindTime(o, 480);
    EXPECT_FALSE(MoveOutlineLine(o, seven, seven));
    // Unit 3 to scene 2: first unit there; scene 1 keeps unit 1.
    EXPECT_TRUE(MoveOutlineLine(o, seven + 3, eight));  // onto a time line: nothing
    EXPECT_EQ(o.at(seven + 3).itemData, 3);
    MoveOutlineLine(o, seven + 3, eight + 1);
    EXPECT_EQ(o.at(seven + 2).itemData, 1);
    EXPECT_EQ(o.at(seven + 3).level, 1);
    eight = FindTime(o, 480);
    EXPECT_EQ(o.at(eight + 2).itemData, 3);
    EXPECT_TRUE(o.at(eight + 1).expanded);
    // The only unit moved away: its command closes.
    MoveOutlineLine(o, seven + 2, eight + 1);
    EXPECT_EQ(o.at(seven + 1).picture, picClosed);
    eight = FindTime(o, 480);
    EXPECT_EQ(o.at(eight + 2).itemData, 1);
    EXPECT_EQ(o.at(eight + 3).itemData, 3);
    // Unit onto a sibling: nothing.
    const auto before = o.lines;
    MoveOutlineLine(o, eight + 3, eight + 2);
    EXPECT_EQ(o.lines, before);

    // Command with its (shown) units to another time: first command there, expanded.
    o.at(eight).expanded = true;
    o.at(eight + 1).expanded = true;
    const int nine = FindTime(o, 540);
    MoveOutlineLine(o, eight + 1, nine);
    eight = FindTime(o, 480);
    EXPECT_EQ(o.at(eight).picture, picClosed);  // left without commands
    EXPECT_FALSE(o.HasChildren(eight));
    const int nineNow = FindTime(o, 540);
    EXPECT_EQ(o.at(nineNow).picture, picOpen);
    EXPECT_TRUE(o.at(nineNow).expanded);
    EXPECT_EQ(o.at(nineNow + 1).itemData, 2);
    EXPECT_TRUE(o.at(nineNow + 1).expanded);
    EXPECT_EQ(o.at(nineNow + 2).itemData, 1);
    EXPECT_EQ(o.at(nineNow + 3).itemData, 3);

    // Events of a time moved upwards onto another time: above its own; the source stays, closed.
    seven = FindTime(o, 420);
    MoveOutlineLine(o, FindTime(o, 540), seven);
    seven = FindTime(o, 420);
    EXPECT_EQ(o.at(seven + 1).itemData, 2);
    EXPECT_EQ(o.at(seven + 4).itemData, 1);  // 7:00's own scene 1
    EXPECT_EQ(o.at(FindTime(o, 540)).picture, picClosed);
    EXPECT_FALSE(o.HasChildren(FindTime(o, 540)));
    const auto rows = EventsOfOutline(o, false, 1);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].command, 2);
    EXPECT_EQ(rows[0].device, 5);
}

TEST(EventOutline, DeleteKeyRemoval) {
    EventOutline o = Timed({Ev(420, 0, 1, 18), Ev(420, 0, 2, 0)});
    const int seven = FindTime(o, 420);
    o.selected = seven + 2;  // scene 1 (units 2, 5)
    ASSERT_EQ(o.at(o.selected).itemData, 1);
    RemoveSelected(o);
    EXPECT_EQ(o.at(seven + 2).level, 1);
    EXPECT_EQ(o.at(seven).picture, picOpen);  // one command left
    o.selected = seven;
    RemoveSelected(o);
    EXPECT_FALSE(o.HasChildren(seven));
    EXPECT_EQ(o.at(seven).picture, picClosed);
    EXPECT_EQ(o.at(seven).itemData, 420);
    RemoveSelected(o);
    EXPECT_EQ(FindTime(o, 420), -1);
    EXPECT_EQ(o.Count(), 23);
}

TEST(EventOutline, CopyPasteCutAndUndo) {
    EventOutline o = Timed({Ev(420, 0, 1, 18), Ev(420, 0, 2, 0)});
    const int seven = FindTime(o, 420);
    o.selected = seven + 2;  // scene 1 with units 2 and 5
    auto clip = LinesToCopy(o);
    ASSERT_EQ(clip.size(), 3u);
    // Commands of a time line, not the time line.
    o.selected = seven;
    EXPECT_EQ(LinesToCopy(o).size(), 4u);
    EXPECT_EQ(LinesToCopy(o).front().level, 2);
    // Paste onto a time line: above its commands, expanded and open.
    const int nine = FindTime(o, 540);
    o.selected = nine;
    EXPECT_EQ(PasteLines(o, clip), PasteResult::Pasted);
    EXPECT_EQ(o.at(nine + 1).itemData, 1);
    EXPECT_EQ(o.at(nine + 3).itemData, 5);
    EXPECT_EQ(o.at(nine).picture, picOpen);
    // Paste commands onto a command: replaces it with its units.
    o.selected = seven + 1;  // scene 2
    PasteLines(o, clip);
    EXPECT_EQ(o.at(seven + 1).itemData, 1);
    EXPECT_EQ(o.at(seven + 4).itemData, 1);  // the old scene 1 follows
    // Unit lines: refused when present, first otherwise; on a unit line nothing; time+unit refused.
    std::vector<OutlineLine> unit = {{QStringLiteral("U2"), 3, 2, false, picLeaf}};
    const auto before = o.lines;
    EXPECT_EQ(PasteLines(o, unit), PasteResult::Nothing);
    EXPECT_EQ(o.lines, before);
    o.selected = seven + 2;
    EXPECT_EQ(PasteLines(o, unit), PasteResult::Nothing);
    o.selected = seven;
    EXPECT_EQ(PasteLines(o, unit), PasteResult::Refused);
    std::vector<OutlineLine> time = {{QStringLiteral("1:00 AM"), 1, 60, false, picClosed}};
    EXPECT_EQ(PasteLines(o, time), PasteResult::Refused);
    o.selected = FindTime(o, 600) ;
    EXPECT_EQ(PasteLines(o, {}), PasteResult::Nothing);

    // Undo only for the session, schedule and tab the snapshot belongs to; keeps the selected index.
    EventUndoSnapshot snap;
    snap.taken = true;
    snap.schedule = 2;
    snap.tab = 0;
    snap.lines = Timed().lines;
    o.selected = 5;
    const auto current = o.lines;
    snap.session = 7;
    EXPECT_FALSE(RestoreUndo(o, snap, 1, 0, 7));
    EXPECT_FALSE(RestoreUndo(o, snap, 2, 1, 7));
    EXPECT_FALSE(RestoreUndo(o, snap, 2, 0, 8));  // taken in another project
    EXPECT_EQ(o.lines, current);
    EXPECT_TRUE(RestoreUndo(o, snap, 2, 0, 7));
    EXPECT_EQ(o.Count(), 24);
    EXPECT_EQ(o.selected, 5);
}

TEST(EventOutline, PictureUpkeepAndToggle) {
    EventOutline o = Timed({Ev(420, 0, 1, 1), Ev(480, 0, 2, 0)});
    const int seven = FindTime(o, 420);
    o.selected = seven + 1;
    EXPECT_EQ(o.at(seven + 1).picture, picLeaf);
    ToggleSelected(o);  // expand
    EXPECT_EQ(o.at(seven + 1).picture, picClosed);
    EXPECT_TRUE(o.IsVisible(seven + 2));
    ToggleSelected(o);
    EXPECT_EQ(o.at(seven + 1).picture, picLeaf);
    EXPECT_FALSE(o.IsVisible(seven + 2));
    const int eight = FindTime(o, 480);
    o.selected = eight + 1;  // no units: unchanged
    ToggleSelected(o);
    EXPECT_EQ(o.at(eight + 1).picture, picClosed);
    o.selected = -1;
    ToggleSelected(o);
    // Visible rows skip the lines of collapsed parents.
    o.at(seven).expanded = false;
    EXPECT_EQ(LineAtVisibleRow(o, 0, seven + 1), FindTime(o, 480));
    EXPECT_EQ(LineAtVisibleRow(o, 0, 500), -1);
}

}  // namespace
