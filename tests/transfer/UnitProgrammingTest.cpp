// Control-unit programming against a recording fake link: the commands per unit, groups of wide
// units, one level per zone, checks and stops.
#include "FakeLink.h"
#include "TransferFixture.h"

#include "common/PromptScript.h"
#include "transfer/UnitProgramming.h"

using namespace transfer;
using transfer_test::FakeLink;

namespace {

// Makes levels easy to trace in the commands: 100 gives " 7F", 50 gives " L50", -1 gives " L-1".
// The leading blank adds to the command's own, hence two blanks before the first level.
QString Level(int level, int) { return level == 100 ? QStringLiteral(" 7F") : QStringLiteral(" L%1").arg(level); }

// Each test shapes the project with MakeUnit and Exec, runs ProgramControlUnits through Hooks,
// then compares the commands the link recorded and the plans' writes kept in writes_.
class UnitTest : public transfer_test::ProjectDbTest {
protected:
    void SetUp() override {
        ProjectDbTest::SetUp();
        AttachCatalog();
    }
    // A unit at `id` with `zones` zones of load type 1, every preset at `level`.
    void MakeUnit(int id, int type, int zones, int level = 50) {
        Exec(QStringLiteral("UPDATE Units SET Type=%1, Zones=%2, Name='U%3' WHERE ID=%3").arg(type).arg(zones).arg(id));
        for (int z = 1; z <= zones; ++z) {
            // Zone IDs carry the unit: zone 4 of unit 3 is 304, the form the tests use in their
            // own SQL.
            const int zoneId = id * 100 + z;
            Exec(QStringLiteral("INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) VALUES (%1, %2, %3, 'Z%3', 1)").arg(zoneId).arg(id).arg(z));
            // The SELECT yields one preset per scene of the unit, so the unit's scene rows must be
            // there already.
            Exec(QStringLiteral("INSERT INTO Presets (SceneID, ZoneID, Intensity) SELECT ID, %1, %2 FROM Scenes WHERE UnitID = %3")
                     .arg(zoneId).arg(level).arg(id));
        }
    }
    UnitStageHooks Hooks(std::map<int, LocatedUnitView> located) {
        UnitStageHooks hooks;
        // An address missing from the map gives a default view, which the run reports as no
        // control at that address.
        hooks.located = [located](int a) {
            auto it = located.find(a);
            return it == located.end() ? LocatedUnitView{} : it->second;
        };
        hooks.levelText = Level;
        hooks.applyWrites = [this](const UnitPlan& plan) { writes_.push_back(plan.writes); };
        return hooks;
    }
    static std::array<bool, 9> All() {
        std::array<bool, 9> s{};
        s.fill(true);
        return s;
    }
    std::vector<LocatedWrites> writes_;
};

TEST_F(UnitTest, FourZoneUnitCommandsInOrder) {
    MakeUnit(3, 7504, 4);
    // ID1 and ID3 are bits 1 and 4, so :ptt carries 5; the override of 2 comes out in :ptm.
    Exec("UPDATE Units SET ID1=True, ID3=True, ZoneOverride=2 WHERE ID=3");
    Exec("UPDATE Zones SET Loadtype=2 WHERE ID=303");
    Exec("UPDATE Scenes SET Fade=2 WHERE UnitID=3");
    // Zones 1, 2 and 4 cover full level, a level of -1 and a preset row missing from scene 1
    // alone.
    Exec("UPDATE Presets SET Intensity=100 WHERE ZoneID=301");
    Exec("UPDATE Presets SET Intensity=-1 WHERE ZoneID=302");
    Exec("DELETE * FROM Presets WHERE ZoneID=304 AND SceneID IN (SELECT ID FROM Scenes WHERE UnitID=3 AND Scene=1)");
    FakeLink link;
    ASSERT_TRUE(ProgramControlUnits(link, db_, All(), Hooks({{3, {75, 4, 120}}})));
    const QStringList c = link.Commands();
    // One :ptt, one :plt, 17 :pps (scenes 1 to 16, then the off scene) and one :ptm make 20.
    ASSERT_EQ(c.size(), 1 + 1 + 17 + 1);
    EXPECT_EQ(c[0], ":ptt 3 5");
    EXPECT_EQ(c[1], ":plt 3 1 1 2 1 ");
    EXPECT_EQ(c[2], ":pps 3 1 2  7F L-1 L50 D0");  // no preset row for zone 4 in scene 1
    // Index 2 is scene 1, so index 11 is scene 10, written as A. Zone 4 has its row here and shows
    // L50 again.
    EXPECT_EQ(c[11], ":pps 3 A 2  7F L-1 L50 L50");
    EXPECT_EQ(c[18], ":pps 3 0 2  7F L-1 L50 L50");  // the off scene is scene 0
    EXPECT_EQ(c[19], ":ptm 3 2");
    EXPECT_EQ(link.timeouts[1], Timeout::ProgramUnit);
    ASSERT_EQ(writes_.size(), 1u);
    EXPECT_EQ(writes_[0].talksTo, 5);
    // The first index is the address and the second the zone counted from 1: zone 3 of unit 3 has
    // load type 2.
    EXPECT_EQ(writes_[0].loadType[3][3], 2);
    EXPECT_EQ(writes_[0].temporaryMode, 2);
}

TEST_F(UnitTest, WideUnitsSplitIntoAddressGroups) {
    MakeUnit(3, 7512, 12);
    Exec("UPDATE Units SET ID1=True, ID8=True WHERE ID=3");
    Exec("UPDATE Scenes SET Fade=0 WHERE UnitID=3");
    FakeLink link;
    ASSERT_TRUE(ProgramControlUnits(link, db_, All(), Hooks({{3, {75, 12, 120}}})));
    const QStringList c = link.Commands();
    // The mask goes out in hex: ID1 and ID8 give 1 + 128 = 129, which is 81.
    EXPECT_EQ(c[0], ":ptt 3 81");
    EXPECT_EQ(c[1], ":plt 3 1 1 1 1 1 1 1 1 ");
    // An address holds up to eight zones, so zones 9 to 12 go to the next one, 4.
    EXPECT_EQ(c[2], ":plt 4 1 1 1 1 ");
    EXPECT_EQ(c[3], ":pps 3 1 0  L50 L50 L50 L50 L50 L50 L50 L50");
    EXPECT_EQ(c[4], ":pps 4 1 0  L50 L50 L50 L50");
    // Here :ptt and two :plt come first, then 17 scenes for two groups make 34 :pps, and a single
    // :ptm ends the unit.
    EXPECT_EQ(c.size(), 3 + 34 + 1);
    EXPECT_EQ(c.last(), ":ptm 3 0");
    // Zone 12 of the unit is the fourth zone of address 4.
    EXPECT_EQ(writes_[0].loadType[4][4], 1);
}

TEST_F(UnitTest, PllOnlyForOldFamily65) {
    for (int rev : {95, 96}) {
        SCOPED_TRACE(rev);
        FakeLink link;
        // The second pass makes the same zone IDs, 101 to 104, so the rows of the first must go.
        Exec("DELETE * FROM Zones");
        MakeUnit(1, 6504, 4);
        Exec("UPDATE Units SET PLL=1 WHERE ID=1");
        PromptScript prompts;
        // Both revisions are below 112, the first at which this family stores an off scene, so the
        // prompt comes in both passes.
        prompts.MsgBox("Off scene  for  Unit 1 is not programmable.", ui::vbOK);
        ASSERT_TRUE(ProgramControlUnits(link, db_, All(), Hooks({{1, {65, 4, rev}}})));
        // Comparing two booleans checks both ways at once: :ppl must end the run at 95 and must
        // not at 96.
        EXPECT_EQ(link.Commands().last() == ":ppl 1 1", rev == 95);
    }
}

TEST_F(UnitTest, SkipsAndStops) {
    MakeUnit(1, 7504, 2);
    MakeUnit(2, 7504, 2);
    Exec("UPDATE Zones SET Loadtype=17 WHERE ID=202");  // needs revision 112 on an ordinary unit
    MakeUnit(4, 7504, 2);
    Exec("UPDATE Units SET Type=0 WHERE ID=4");
    FakeLink link;
    {
        PromptScript prompts;
        prompts.MsgBox("There is no control in the system addressed as A1. Programming information for A1 will not be downloaded.", ui::vbOK)
            .MsgBox("Unit 2 zones:  Z2 loadtypes are not supported by this Main Unit revision.\nProgramming for  Unit 2 will not be downloaded.", ui::vbOK);
        // Skipped units don't fail the run. Unit 4, with type 0, is passed over without a prompt.
        ASSERT_TRUE(ProgramControlUnits(link, db_, All(), Hooks({{2, {75, 4, 100}}})));
    }
    EXPECT_TRUE(link.log.isEmpty());

    // Another model: No stops the run with ":epm".
    {
        PromptScript prompts;
        // The located unit has 8 zones where the project's 7504 has 4. The run ends at unit 1, so
        // unit 2 raises no prompt.
        prompts.MsgBox("Address A1 - The Control Unit in the system is not a QTV-7504. Do you want to continue programming?", ui::vbNo)
            .MsgBox("Compilation Failed", ui::vbOK);
        EXPECT_FALSE(ProgramControlUnits(link, db_, All(), Hooks({{1, {75, 8, 120}}})));
    }
    EXPECT_EQ(link.Commands(), QStringList{":epm"});

    // A command the device refuses stops the run, told as the device's refusal with what it was for;
    // a reply that is no answer at all is a broken link. A clear transfer flag skips the unit.
    std::array<bool, 9> only1{};
    // The flags are indexed by unit address. Unit 2 is located below but its flag is clear, so no
    // command goes to it.
    only1[1] = true;
    const struct {
        const char* reply;
        const char* told;
    } replies[] = {
        {"0 OK", "The device refused the command for Unit 1, load types:\n:plt 1 1 1 1 1\nit answered that it did not take it (0 OK)"},
        {"ERROR # 12\r\n0 OK\r\n", "The device refused the command for Unit 1, load types:\n:plt 1 1 1 1 1\nBad parameter (ERROR # 12)"},
        {":lt 1 1 1", "Communications Interrupted!"},
    };
    for (const auto& r : replies) {
        FakeLink refusing;
        refusing.script = {{":plt", r.reply}};
        {
            PromptScript prompts;
            prompts.MsgBox(r.told, ui::vbOK);
            EXPECT_FALSE(ProgramControlUnits(refusing, db_, only1, Hooks({{1, {75, 4, 120}}, {2, {75, 2, 120}}})));
            // A refusal or a broken link is told once, with no "Compilation Failed" after it as in
            // the case above.
            ASSERT_EQ(prompts.Seen().size(), 1);
            EXPECT_EQ(prompts.Seen()[0].text, r.told);
        }
        // Unit 1 is a four-zone model with rows for zones 1 and 2 only: 3 and 4 take the default load type.
        EXPECT_EQ(refusing.Commands(), (QStringList{":ptt 1 0", ":plt 1 1 1 1 1 ", ":epm"})) << r.reply;
    }
}

TEST(UnitRules, DerivedValues) {
    // The first flag is bit 0 and the last bit 7: 1 + 128 = 129.
    EXPECT_EQ(TalkToMask({true, false, false, false, false, false, false, true}), 129);
    // The last two digits give the zones, eight to an address: 8 needs one, 12 two, 24 three. 00
    // still takes one.
    EXPECT_EQ(AddressCount(7508), 1);
    EXPECT_EQ(AddressCount(7512), 2);
    EXPECT_EQ(AddressCount(7524), 3);
    EXPECT_EQ(AddressCount(7500), 1);
    // Revisions 111 and 112 stand on either side of the limit for family 65; family 25 can't store
    // an off scene even at 255.
    EXPECT_FALSE(CanStoreOffScene({65, 8, 111}));
    EXPECT_TRUE(CanStoreOffScene({65, 8, 112}));
    EXPECT_FALSE(CanStoreOffScene({85, 8, 31}));
    EXPECT_FALSE(CanStoreOffScene({25, 8, 255}));
    // The project's unit type counts as well as the located unit: the same view with type 7504
    // needs no command.
    EXPECT_TRUE(NeedsPllCommand({65, 4, 95}, 6504));
    EXPECT_FALSE(NeedsPllCommand({65, 4, 95}, 7504));
}

}  // namespace
