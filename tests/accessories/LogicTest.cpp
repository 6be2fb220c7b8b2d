// The accessory editor's window-free rules: talk-to bytes, button rows, unit columns, the zone
// picker's mask, relay decoding and the catalog, on the shipped template and catalog.
#include "AccessoryFixture.h"

#include "accessories/AccessoryLogic.h"
#include "project/ProjectGlobals.h"

using namespace accessories;

// Sweeping from -1 to 120, instead of probing the known IDs, makes an extra ID fail the test just
// like a missing one. The run 65 to 78 has a gap at 67 and 68, so a plain range check would not
// pass.
TEST(TalkBytes, RaiseLowerFunctionsAreExactlyTheCatalogsThirteen) {
    std::vector<int> found;
    for (int f = -1; f <= 120; ++f)
        if (IsRaiseLowerFunction(f)) found.push_back(f);
    EXPECT_EQ(found, (std::vector<int>{4, 65, 66, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78}));
}

// A zone lands in the byte at unit + (zone - 1) / 8, as bit (zone - 1) % 8. Unit 2, zone 20 gives
// 19 / 8 = 2 and 19 % 8 = 3, so address 4, value 8. Units 2 and 3 can therefore both reach address
// 4.
TEST(TalkBytes, ZonesEncodeToTheirAddressAndBit) {
    struct Case {
        int unit, zone, address, value;
    } cases[] = {
        {2, 1, 2, 1},    {2, 5, 2, 16},   {2, 8, 2, 128}, {3, 9, 4, 1}, {3, 12, 4, 8},
        {2, 20, 4, 8},   {1, 24, 3, 128}, {5, 10, 6, 2},  {8, 8, 8, 128},
    };
    for (const Case& c : cases) {
        auto bit = EncodeZone(c.unit, c.zone);
        // The checks below dereference the optional, so an empty one has to end the test here.
        ASSERT_TRUE(bit.has_value()) << c.unit << "/" << c.zone;
        EXPECT_EQ(bit->address, c.address) << c.unit << "/" << c.zone;
        EXPECT_EQ(bit->value, c.value) << c.unit << "/" << c.zone;
    }
    // Past address 8, zone 0 and units outside 1..8 cannot be stored.
    EXPECT_FALSE(EncodeZone(8, 9));
    // Zone 17 is in the third byte, and 7 + 2 = 9 is one past the last address.
    EXPECT_FALSE(EncodeZone(7, 17));
    EXPECT_FALSE(EncodeZone(3, 0));
    EXPECT_FALSE(EncodeZone(0, 1));
    EXPECT_FALSE(EncodeZone(9, 1));
}

// The toggle writes whole bytes: the 12-zone unit gets 255 at its second address too, although
// only four of those bits belong to zones.
TEST(TalkBytes, WholeUnitToggleCoversEveryAddressOfTheUnitAndSkipsWhatCannotBeStored) {
    TalkBytes b{};
    ASSERT_TRUE(ToggleWholeUnit(b, 3, 6512));  // 12 zones: addresses 3 and 4
    EXPECT_EQ(b[3], 255);
    EXPECT_EQ(b[4], 255);
    EXPECT_EQ(b[5], 0);
    ASSERT_TRUE(ToggleWholeUnit(b, 3, 6512));
    EXPECT_EQ(b[3], 0);
    EXPECT_EQ(b[4], 0);
    // The first address decides: a single-zone byte there clears the unit.
    b = TalkBytes{};
    // Address 2 holds just zone 5 and address 3 is full. Since the first byte is not zero, the
    // toggle clears both instead of filling up the rest.
    b[2] = 16;
    b[3] = 255;
    ASSERT_TRUE(ToggleWholeUnit(b, 2, 6516));
    EXPECT_EQ(b[2], 0);
    EXPECT_EQ(b[3], 0);
    // No unit, a further address, or addresses past 8: nothing changes.
    TalkBytes before{};
    // The 5 at address 7 shows that a refused toggle also leaves existing bytes alone. Type 6524
    // needs addresses 7, 8 and 9, so not even the part that would fit is touched.
    before[7] = 5;
    b = before;
    EXPECT_FALSE(ToggleWholeUnit(b, 4, 0));
    EXPECT_FALSE(ToggleWholeUnit(b, 4, -1));
    EXPECT_FALSE(ToggleWholeUnit(b, 7, 6524));
    EXPECT_EQ(b, before);
    // What a removed unit left at an address without a unit is taken out, and nothing is put in.
    b[4] = 12;
    ASSERT_TRUE(ToggleWholeUnit(b, 4, 0));
    EXPECT_EQ(b, before);
    // With the leftover gone the byte is zero, and a second toggle must not turn it into 255 as it
    // would for a real unit.
    EXPECT_FALSE(ToggleWholeUnit(b, 4, 0));
    EXPECT_EQ(b, before);
    EXPECT_EQ(UnitAddressCount(6508), 1);
    EXPECT_EQ(UnitAddressCount(6516), 2);
    EXPECT_EQ(UnitAddressCount(6524), 3);
    EXPECT_EQ(UnitAddressCount(0), 1);
}

TEST(UnitColumns, RuleByTypeAndControlUnitTexts) {
    // The helper always sets found, so the default UnitSlot at the end of the column checks stands
    // for a slot that was not found.
    auto slot = [](int type, const QString& address) {
        UnitSlot s;
        s.found = true;
        s.type = type;
        s.address = address;
        return s;
    };
    // Type -1 marks a further address of a unit that starts lower down. Its column is hidden
    // because the first address's column is widened to cover it, by 500 twips per address.
    UnitColumn c = UnitColumnRule(slot(-1, QStringLiteral("2")));
    EXPECT_TRUE(c.hidden);
    // Type 0 is an address without a unit: the column stays visible but locked, and its caption is
    // left as it is.
    c = UnitColumnRule(slot(0, QStringLiteral("4")));
    EXPECT_TRUE(c.locked);
    EXPECT_FALSE(c.setCaption);
    c = UnitColumnRule(slot(6504, QStringLiteral("5")));
    EXPECT_EQ(c.caption, QStringLiteral("A5"));
    EXPECT_EQ(c.widthTwips, 500);
    EXPECT_FALSE(c.locked || c.hidden);
    EXPECT_EQ(UnitColumnRule(slot(6516, QStringLiteral("5-6"))).widthTwips, 1000);
    EXPECT_EQ(UnitColumnRule(slot(6524, QStringLiteral("1-3"))).widthTwips, 1500);
    EXPECT_EQ(UnitColumnRule(slot(6524, QStringLiteral("1-3"))).caption, QStringLiteral("A1-3"));
    EXPECT_FALSE(UnitColumnRule(UnitSlot{}).setCaption);

    EXPECT_EQ(ControlUnitText(3, 6508, QStringLiteral("Hall")), QStringLiteral("A3) Hall"));
    EXPECT_EQ(ControlUnitText(3, 6516, QStringLiteral("Hall")), QStringLiteral("A3, 4) Hall"));
    EXPECT_EQ(ControlUnitText(1, 6524, QStringLiteral("Lobby")), QStringLiteral("A1, 2, 3) Lobby"));
    // Type 6512 is listed with its first address only, although the whole-unit toggle fills two
    // bytes for it. The text can't be derived from the number of bytes a unit uses.
    EXPECT_EQ(ControlUnitText(5, 6512, QStringLiteral("x")), QStringLiteral("A5) x"));
}

TEST(Picker, MaskAndSelection) {
    // 5 is binary 101, so zones 1 and 3 are set and zone 2 is not.
    const ZoneMask five = {5, 0, 0};
    EXPECT_TRUE(ZoneInMask(five, 1));
    EXPECT_FALSE(ZoneInMask(five, 2));
    EXPECT_TRUE(ZoneInMask(five, 3));
    // Zone 2 is bit value 2 and zone 6 is bit value 32, together 34.
    EXPECT_EQ(MaskOfZones({2, 6}), (ZoneMask{34, 0, 0}));
    const ZoneMask m = {255, 0, 1};
    std::vector<int> chosen;
    for (int z = 1; z <= 24; ++z)
        if (ZoneInMask(m, z)) chosen.push_back(z);
    EXPECT_EQ(chosen, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 17}));
    std::vector<int> sixteen;
    for (int z = 1; z <= 16; ++z) sixteen.push_back(z);
    EXPECT_EQ(MaskOfZones(sixteen), (ZoneMask{255, 255, 0}));
    EXPECT_EQ(MaskOfZones({1, 9, 20}), (ZoneMask{1, 1, 8}));
    EXPECT_EQ(MaskOfZones({}), (ZoneMask{0, 0, 0}));
    EXPECT_EQ(MaskOfZones({0, 25, 30}), (ZoneMask{0, 0, 0}));  // no bit past three bytes
    EXPECT_FALSE(ZoneInMask({255, 255, 255}, 25));
    // An empty mask becomes full, while a single set bit, here zone 11, is enough to make the
    // toggle clear everything.
    EXPECT_EQ(ToggleEmptyMask({0, 0, 0}), (ZoneMask{255, 255, 255}));
    EXPECT_EQ(ToggleEmptyMask({0, 4, 0}), (ZoneMask{0, 0, 0}));
}

TEST(Relays, DecodingFollowsTheLowestNonZeroByte) {
    UnitSlots units;
    for (int i = 1; i <= 8; ++i) units[size_t(i)].found = true;
    // Unit 3 spans addresses 3 and 4, so slot 4 has type -1. A bit at address 4 must be traced
    // back to unit 3 with 8 added to its zone: value 8 there is zone 4 of the byte, hence zone 12.
    units[2].type = 6508;
    units[3].type = 6516;
    units[4].type = -1;
    units[5].type = 6508;
    auto bytes = [](std::initializer_list<std::pair<int, int>> set) {
        TalkBytes b{};
        for (auto [a, v] : set) b[size_t(a)] = v;
        return b;
    };
    // Zone 0 means the byte has more than one bit, as with 255 or 3, and unit 0 means no byte is
    // set. With bytes at addresses 2 and 5 the lower one wins and the other is ignored.
    struct Case {
        TalkBytes bytes;
        int unit, zone;
    } cases[] = {
        {bytes({{2, 16}}), 2, 5},
        {bytes({{2, 128}}), 2, 8},
        {bytes({{4, 1}}), 3, 9},
        {bytes({{4, 8}}), 3, 12},
        {bytes({{3, 255}, {4, 255}}), 3, 0},
        {bytes({}), 0, 0},
        {bytes({{2, 4}, {5, 1}}), 2, 3},
        {bytes({{2, 3}}), 2, 0},
    };
    for (const Case& c : cases) {
        const RelayTie t = DecodeRelay(c.bytes, units);
        EXPECT_EQ(t.unit, c.unit);
        EXPECT_EQ(t.zone, c.zone);
    }
    // This is the reverse direction, using the same address rule as EncodeZone. Unit 8, zone 9
    // would need address 9, so all bytes stay zero.
    EXPECT_EQ(RelayZoneBytes(5, 10), bytes({{6, 2}}));
    EXPECT_EQ(RelayZoneBytes(8, 9), bytes({}));
}

class ButtonRowsTest : public AccessoryTest {
protected:
    // The rows are not sorted here, so comparing the result also checks the order that ButtonsSql
    // delivers.
    std::vector<int> Rows(int address) {
        std::vector<int> out;
        jet::Recordset rs = gProjectDB.OpenRecordset(ButtonsSql(address), jet::dbOpenSnapshot);
        while (!rs.AtEOF()) {
            out.push_back(rs.Value(QStringLiteral("Button")).toInt());
            rs.MoveNext();
        }
        return out;
    }
    // The label "L" plus the button number and the 7 in ID1 are markers: a row that still has them
    // was kept, and one without them was inserted by the sync.
    void Seed(int address, std::initializer_list<int> buttons) {
        gProjectDB.Execute(QStringLiteral("DELETE * FROM Buttons WHERE AccessoryID = ?"), jet::Params{address});
        for (int b : buttons)
            gProjectDB.Execute(QStringLiteral("INSERT INTO Buttons (AccessoryID, Button, ButtonLabel, ID1) VALUES (?, ?, ?, ?)"),
                               jet::Params{address, b, QStringLiteral("L%1").arg(b), 7});
    }
};

TEST_F(ButtonRowsTest, RowsFollowTheButtonCountKeepingWhatStays) {
    // A count of -1 asks for one row numbered -1, while 0 and other negative counts ask for none.
    // From {0, 1, 9} with count 2, rows 0 and 9 go, 1 stays and 2 is added.
    struct Case {
        std::initializer_list<int> before;
        int n;
        std::vector<int> after;
        bool changed;
    } cases[] = {
        {{1, 2}, 4, {1, 2, 3, 4}, true},    {{1, 2, 3, 4}, 2, {1, 2}, true}, {{2, 4}, 4, {1, 2, 3, 4}, true},
        {{-1}, 3, {1, 2, 3}, true},         {{1, 2, 3}, -1, {-1}, true},     {{-1}, -1, {-1}, false},
        {{1, 2, 3, 4}, 0, {}, true},        {{}, 6, {1, 2, 3, 4, 5, 6}, true}, {{1, 2}, 2, {1, 2}, false},
        {{0, 1, 9}, 2, {1, 2}, true},       {{1}, -5, {}, true},
    };
    for (const Case& c : cases) {
        Seed(5, c.before);
        EXPECT_EQ(SyncButtonRows(gProjectDB, 5, c.n), c.changed) << c.n;
        EXPECT_EQ(Rows(5), c.after) << c.n;
        EXPECT_FALSE(SyncButtonRows(gProjectDB, 5, c.n)) << "a second run changes nothing";
        EXPECT_EQ(Rows(5), c.after);
    }
    // Kept rows keep their label and bytes; added rows are empty and talk to no unit.
    Seed(18, {1, 2, 3, 4});
    // Shrinking to 2 deletes buttons 3 and 4, so growing back creates them anew. Button 4 has lost
    // its seeded label and ID1, whereas button 2 was never touched.
    SyncButtonRows(gProjectDB, 18, 2);
    SyncButtonRows(gProjectDB, 18, 4);
    EXPECT_EQ(gProjectDB.Lookup(QStringLiteral("SELECT ButtonLabel FROM Buttons WHERE AccessoryID = 18 AND Button = 2")).toString(),
              QStringLiteral("L2"));
    EXPECT_EQ(gProjectDB.Lookup(QStringLiteral("SELECT ID1 FROM Buttons WHERE AccessoryID = 18 AND Button = 2")).toInt(), 7);
    EXPECT_EQ(gProjectDB.Lookup(QStringLiteral("SELECT ID1 FROM Buttons WHERE AccessoryID = 18 AND Button = 4")).toInt(), 0);
    EXPECT_TRUE(vb::IsNull(gProjectDB.Lookup(QStringLiteral("SELECT ButtonLabel FROM Buttons WHERE AccessoryID = 18 AND Button = 4"))));
    // Other accessories are untouched.
    Seed(3, {1, 2});
    SyncButtonRows(gProjectDB, 5, -1);
    EXPECT_EQ(Rows(3), (std::vector<int>{1, 2}));
}

TEST_F(ButtonRowsTest, AFailedSyncLeavesTheRowsAsTheyWere) {
    // Syncing to 4 has to delete 9 and insert 4, and 4 is already taken by address 7. The seeded
    // numbers must not overlap, or the unique index could not be created.
    Seed(6, {1, 2, 3, 9});
    Seed(7, {4});
    // A unique button number across accessories makes the engine refuse button 4 of address 6 after
    // button 9 was deleted: the deletion must be rolled back with it.
    gProjectDB.Execute(QStringLiteral("CREATE UNIQUE INDEX OneButton ON Buttons (Button)"));
    EXPECT_THROW(SyncButtonRows(gProjectDB, 6, 4), vb::Error);
    EXPECT_EQ(Rows(6), (std::vector<int>{1, 2, 3, 9}));
}

TEST_F(AccessoryTest, CatalogLookUps) {
    AccessoryCatalog cat;
    cat.Load(gProjectDB);
    ASSERT_TRUE(cat.IsLoaded());
    // Models keyed by ID; 37 and 2 and discontinued ones are never offered.
    ASSERT_NE(cat.Model(Kind::Remote, 38), nullptr);
    EXPECT_EQ(cat.Model(Kind::Remote, 38)->catalog, QStringLiteral("WK-3BT"));
    EXPECT_EQ(cat.Model(Kind::Remote, 35)->caption, QStringLiteral("Group"));
    EXPECT_EQ(cat.Model(Kind::Remote, 6), nullptr);
    // Not being offered does not remove a model from the catalog: 37 is still found by ID and has
    // a panel, while the discontinued 36 has none.
    ASSERT_NE(cat.Model(Kind::Remote, 37), nullptr);
    for (const ModelInfo& m : cat.Offered(Kind::Remote)) {
        EXPECT_NE(m.id, 37);
        EXPECT_NE(m.id, 36);
    }
    for (const ModelInfo& m : cat.Offered(Kind::Interface)) EXPECT_NE(m.id, 2);
    EXPECT_EQ(cat.Offered(Kind::Remote).front().id, 0);
    EXPECT_EQ(cat.Offered(Kind::Remote)[1].catalog, QStringLiteral("WSQTV-2B"));
    EXPECT_EQ(cat.PanelModel(Kind::Remote, 36), nullptr);  // discontinued: no panel
    EXPECT_NE(cat.PanelModel(Kind::Remote, 37), nullptr);
    // Functions of a model in list order, with their button counts.
    std::vector<int> ids;
    for (const FunctionInfo& f : cat.Functions(Kind::Remote, 4)) ids.push_back(f.id);
    EXPECT_EQ(ids, (std::vector<int>{10, 11}));
    EXPECT_EQ(cat.Function(12)->buttsToDefine, 4);
    // This is the same -1 that SyncButtonRows takes as a count, and the button text for that
    // function is stored under button -1.
    EXPECT_EQ(cat.Function(4)->buttsToDefine, -1);
    EXPECT_TRUE(cat.Functions(Kind::Interface, 0).empty());
    EXPECT_EQ(cat.Functions(Kind::Interface, 1).size(), 6u);
    // Button texts by function and button.
    EXPECT_EQ(cat.ButtonText(4, -1).value_or(QString()), QStringLiteral("RAISE/LOWER"));
    EXPECT_EQ(cat.ButtonText(10, 2).value_or(QString()), QStringLiteral("SCENE 2"));
    EXPECT_FALSE(cat.ButtonText(10, 9).has_value());
    // A reply code and DIP setting name the model and function.
    auto r = cat.FunctionByReply(Kind::Remote, 3, 2);
    EXPECT_EQ(r.model, 4);
    EXPECT_EQ(r.function, 11);
    r = cat.FunctionByReply(Kind::Remote, 0, 2);
    EXPECT_EQ(r.model, 1);
    EXPECT_EQ(r.function, 2);
    r = cat.FunctionByReply(Kind::Interface, 113, 8);
    EXPECT_EQ(r.model, 1);
    EXPECT_EQ(r.function, 82);
    EXPECT_EQ(cat.FunctionByReply(Kind::Remote, 200, 0).model, -1);
    // Reply code 3 is known from the first lookup, but no function matches setting 7. An unmatched
    // function is reported as -1, as an unknown model is.
    EXPECT_EQ(cat.FunctionByReply(Kind::Remote, 3, 7).function, -1);
}

// The three-address unit at 1 makes slots 2 and 3 type -1, whereas the free address 4 has type 0.
// Slot 8 counts as found although the test places no unit there, so found says nothing about a
// unit being present.
TEST_F(AccessoryTest, UnitSlotsReadTheProjectsUnits) {
    SetUnit(1, 6524, QStringLiteral("Lobby"), QStringLiteral("1-3"));
    SetUnit(5, 6504, QStringLiteral("Hall"), QStringLiteral("5"));
    const UnitSlots table = LoadUnitSlots(gProjectDB);
    EXPECT_EQ(table[1].type, 6524);
    EXPECT_EQ(table[1].name, QStringLiteral("Lobby"));
    EXPECT_EQ(table[2].type, -1);
    EXPECT_EQ(table[3].type, -1);
    EXPECT_EQ(table[4].type, 0);
    EXPECT_EQ(table[5].address, QStringLiteral("5"));
    EXPECT_TRUE(table[8].found);
}
