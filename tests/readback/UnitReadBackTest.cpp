// The located control units into a new project: rows, zones across addresses, presets read with
// ":rps" or defaulted, and programming mode left on every way out.
#include "ReadBackFixture.h"

#include "readback/UnitReadBack.h"
#include "scenes/LevelCodes.h"

#include <QStringList>

using namespace readback;

namespace {

TEST(PresetReplyReadBack, SplitAtBlanksAndLineEnds) {
    const struct {
        const char* reply;
        int count;
        bool ok;
        int fade;
        std::vector<int> codes;
    } cases[] = {
        {":ps 1 3 5 7F D0 0 \r\nOK\r\n", 3, true, 5, {0x7F, 0xD0, 0}},
        {":ps 1 3 5 7F D0 0\r\nOK", 3, true, 5, {0x7F, 0xD0, 0}},  // no blank before the line end
        {":ps 1 3 5 7F D0 01 OK", 3, true, 5, {0x7F, 0xD0, 1}},    // telnet without line ends: "OK" is not a code
        {":ps 1 3 5 7F\r\nOK", 3, false, 0, {}},                    // too short
        {":ps 1 3 5 7F ZZ 0 \r\nOK", 3, false, 0, {}},              // not hex
        {":ps 1 3 FFFF 7F D0 0 \r\nOK", 3, false, 0, {}},           // a fade is one byte
        {":ps 1 3 5 7F 1D0 0 \r\nOK", 3, false, 0, {}},             // so is a level code
        {"ERROR # 12\r\n0 OK", 1, false, 0, {}},
        {"", 0, false, 0, {}},
    };
    for (const auto& c : cases) {
        const auto r = ParsePresetReply(QString::fromLatin1(c.reply), c.count);
        ASSERT_EQ(r.has_value(), c.ok) << c.reply;
        if (!r) continue;
        EXPECT_EQ(r->fade, c.fade) << c.reply;
        EXPECT_EQ(r->codes, c.codes) << c.reply;
    }
}

TEST(PresetReplyReadBack, CodesToStoredValues) {
    InitLevelTable();
    EXPECT_EQ(PresetValueOfCode(0xD0, 1), -1);
    EXPECT_EQ(PresetValueOfCode(0xD0, 16), -1);
    EXPECT_EQ(PresetValueOfCode(0x7F, 1), 99);
    EXPECT_EQ(PresetValueOfCode(0, 1), 0);
    EXPECT_EQ(PresetValueOfCode(3, 16), 3);     // a shade value as the transfer sends it
    EXPECT_EQ(PresetValueOfCode(95, 17), ShadeCodeToValue(95));
    EXPECT_FALSE(PresetValueOfCode(0x90, 1));   // outside the level table
    EXPECT_FALSE(PresetValueOfCode(0x1FF, 1));
    for (int level = 0; level <= 99; ++level) EXPECT_EQ(PresetValueOfCode(LevelToCode(level), 1), level);
}

class UnitsReadBack : public readback_test::ReadBackTest {
protected:
    void SetUp() override {
        ReadBackTest::SetUp();
        InitLevelTable();
        units_ = {};
    }
    UnitReadBack Inputs(bool interfaceDevice) {
        UnitReadBack in;
        in.units = &units_;
        in.interfaceDevice = interfaceDevice;
        in.send = [this](const QString& c) {
            sent_ << c;
            return answer_ ? answer_(c) : QStringLiteral("1 OK\r\n");
        };
        in.progress = [this](int d) { progress_ += d; };
        return in;
    }
    QString Rows(const QString& sql) { return ReadBackTest::Rows(db_, sql); }
    std::array<LocatedUnit, 9> units_{};
    QStringList sent_;
    std::function<QString(const QString&)> answer_;
    int progress_ = 0;
};

TEST_F(UnitsReadBack, SixteenZoneProgrammableUnitReadOverTwoAddresses) {
    units_[3].ModelFamily = 65;
    units_[3].ZoneCount = 16;
    units_[3].PllMode = 11;
    units_[3].TalksTo = 0x05;
    units_[3].Name = "Hall";
    units_[4].ModelFamily = 65;
    units_[4].ZoneCount = 16;
    units_[4].PllMode = 12;
    for (int k = 1; k <= 8; ++k) {
        units_[3].Zones[k] = {QStringLiteral("Z%1").arg(k), 1};
        units_[4].Zones[k] = {k == 2 ? QString() : QStringLiteral("Y%1").arg(k), uint8_t(k == 1 ? 16 : 1)};
    }
    answer_ = [](const QString& c) {
        if (!c.startsWith(":rps")) return QStringLiteral("1 OK\r\n");
        const QStringList p = c.split(' ');
        // address 3: all 7F; address 4: a shade value 2 first, then D0
        if (p[1] == "3") return QStringLiteral(":ps 3 %1 4 7F 7F 7F 7F 7F 7F 7F 7F \r\nOK\r\n").arg(p[2]);
        return QStringLiteral(":ps 4 %1 4 2 D0 D0 D0 D0 D0 D0 D0 \r\nOK\r\n").arg(p[2]);
    };
    ReadControlUnits(db_, Inputs(true));
    EXPECT_EQ(Rows("SELECT ID, Name, Type, Address, Zones, PLL, Available, ID1, ID2, ID3 FROM Units WHERE ID IN (3, 4) ORDER BY ID"),
              "3 Hall 6516 3,4 16 11 true true false true | 4 Control Unit 4 -1 4 16 12 false false false false");
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM Zones WHERE UnitID = 3"), "16");
    EXPECT_EQ(Rows("SELECT Zone, Name, Loadtype FROM Zones WHERE UnitID = 3 AND Zone IN (1, 9, 10) ORDER BY Zone"),
              "1 Z1 1 | 9 Y1 16 | 10 ZONE 10 1");
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM Zones WHERE UnitID = 4"), "0");
    EXPECT_EQ(progress_, 10);
    EXPECT_TRUE(sent_.contains(":rps 3 10"));  // scene 16 in hex
    EXPECT_TRUE(sent_.contains(":rps 4 0"));
    EXPECT_EQ(sent_.first(), ":spm");
    EXPECT_EQ(sent_.last(), ":epm");
    EXPECT_EQ(sent_.size(), 2 + 17 * 2);
    // Off scene in row 17; zone 9 a shade with value 2; zone 10 unaffected.
    EXPECT_EQ(Rows("SELECT p.Intensity FROM (Presets AS p INNER JOIN Scenes AS s ON p.SceneID = s.ID) INNER JOIN Zones AS z "
                   "ON p.ZoneID = z.ID WHERE s.UnitID = 3 AND s.Scene = 17 AND z.Zone IN (1, 9, 10) ORDER BY z.Zone"),
              "99 | 2 | -1");
    EXPECT_EQ(Rows("SELECT Name, Fade FROM Scenes WHERE UnitID = 3 AND Scene IN (1, 17) ORDER BY Scene"),
              "SCENE 1 4 | OFF SCENE 4");
}

// The addresses a unit's model takes past its own are its further addresses in the project, whatever
// the device answered there (a unit of its own, or nothing): two units never share an address, as
// the unit lists keep them, and the project the read-back writes is one its own open opens.
TEST_F(UnitsReadBack, AModelsAddressesAreItsOwnWhateverTheDeviceSaid) {
    units_[1].ModelFamily = 65;
    units_[1].ZoneCount = 16;
    units_[1].PllMode = 11;
    units_[2].ModelFamily = 65;  // a unit of its own on unit 1's second address
    units_[2].ZoneCount = 8;
    units_[2].PllMode = 1;
    units_[5].ModelFamily = 65;  // its further addresses not answering
    units_[5].ZoneCount = 24;
    units_[5].PllMode = 11;
    QStringList logged;
    UnitReadBack in = Inputs(false);
    in.log = [&](const QString& line) { logged << line; };
    ReadControlUnits(db_, in);
    EXPECT_EQ(Rows("SELECT ID, Type, Address, Available FROM Units ORDER BY ID"),
              "1 6516 1,2 true | 2 -1 2 false | 3 0 3 true | 4 0 4 true | 5 6524 5,6,7 true | 6 -1 6 false | 7 -1 7 false | 8 0 8 true");
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM Zones WHERE UnitID = 2"), "0");
    EXPECT_EQ(logged, QStringList{"unit 2: its address is one of unit 1's, whose model takes addresses 1 to 2; it is not read as a unit "
                                  "of its own"});
}

TEST_F(UnitsReadBack, DefaultsWithoutReadingAndProgrammingModeLeftOnFailure) {
    units_[1].ModelFamily = 61;  // not programmable
    units_[1].ZoneCount = 2;
    units_[1].Zones[1] = {"A", 1};
    units_[1].Zones[2] = {"B", 17};
    units_[2].ModelFamily = 0;
    ReadControlUnits(db_, Inputs(true));
    EXPECT_EQ(Rows("SELECT s.Scene, p.Intensity FROM Presets AS p INNER JOIN Scenes AS s ON p.SceneID = s.ID "
                   "WHERE s.Scene IN (1, 5, 17) ORDER BY s.Scene, p.ZoneID"),
              "1 99 | 1 -1 | 5 25 | 5 -1 | 17 0 | 17 -1");
    EXPECT_EQ(Rows("SELECT Type, Name FROM Units WHERE ID = 2"), "0 ");  // no unit: template row
    EXPECT_EQ(progress_, 5);
    EXPECT_EQ(sent_, (QStringList{":spm", ":epm"}));

    // A failure in the middle still leaves programming mode.
    units_ = {};
    units_[5].ModelFamily = 65;
    units_[5].ZoneCount = 8;
    sent_.clear();
    answer_ = [](const QString& c) -> QString {
        if (c.startsWith(":rps")) throw vb::Error(3000, QStringLiteral("broken"));
        return QStringLiteral("1 OK\r\n");
    };
    EXPECT_THROW(ReadControlUnits(db_, Inputs(true)), vb::Error);
    EXPECT_EQ(sent_.last(), ":epm");

    // A time-clock device: no command at all.
    sent_.clear();
    answer_ = {};
    ReadControlUnits(db_, Inputs(false));
    EXPECT_TRUE(sent_.isEmpty());
}

}  // namespace
