// The online scene editor's exchanges and online-database rows against the device simulator.
#include "OnlineViewTest.h"
#include "app/GenericSupport.h"
#include "app/Globals.h"
#include "common/DevSim.h"
#include "common/Fixtures.h"
#include "common/PromptScript.h"
#include "link/Devices.h"
#include "link/SerialComm.h"
#include "online/OLPresetSession.h"
#include "platform/profile.h"
#include "project/ProjectGlobals.h"
#include "scenes/LevelCodes.h"

#include <gtest/gtest.h>

#include <tuple>

#include <QBuffer>
#include <QFile>
#include <QJsonArray>

namespace {

// Unit 1: 8 dimmed zones (zone 8 a shade), rev 70; units 3 and 4: one 16-zone unit of an older
// revision; unit 2 belongs to another family and is not programmable.
QJsonObject SessionSimState() {
    QJsonArray units{
        QJsonObject{{"address", 1}, {"status", "2"}, {"family", 65}, {"zones", 8}, {"rev", 0x70},
                    {"loadTypes", QJsonArray{1, 1, 1, 1, 1, 4, 1, 16}},
                    {"scenes", QJsonArray{QJsonObject{{"scene", 2}, {"fade", 5},
                                                      {"levels", QJsonArray{"7F", "D0", "0", "40", "0", "0", "0", "0"}}},
                                          QJsonObject{{"scene", 16}, {"fade", 61},
                                                      {"levels", QJsonArray{"20", "20", "20", "20", "20", "20", "20", "0"}}}}},
                    {"live", QJsonArray{"7F", "10", "0", "40", "0", "0", "0", "2D"}}},
        QJsonObject{{"address", 2}, {"family", 61}, {"zones", 4}},
        QJsonObject{{"address", 3}, {"family", 65}, {"zones", 16}, {"pll", 11}, {"rev", 0x50}},
        QJsonObject{{"address", 4}, {"family", 65}, {"zones", 16}, {"pll", 12}, {"rev", 0x50}},
    };
    return QJsonObject{{"device", QJsonObject{{"kind", "interface"}, {"firmware", "4.2"}, {"type", 10}, {"login", "tavinor"}}},
                       {"units", units}};
}

void Locate(int a, int family, int zones, int pll, int rev, std::initializer_list<int> lts) {
    LocatedUnit& u = gLocatedUnits[a];
    u = LocatedUnit{};
    u.Name = QStringLiteral("Unit %1").arg(a);
    u.ModelFamily = family;
    u.ZoneCount = zones;
    u.PllMode = pll;
    u.CodeRev = rev;
    int k = 1;
    for (int lt : lts) {
        u.Zones[k].LoadType = lt;
        u.Zones[k].Name = QStringLiteral("Z%1-%2").arg(a).arg(k);
        ++k;
    }
}

class OLPresetSessionTest : public OnlineViewTest {
protected:
    void SetUp() override {
        qputenv("TAVINOR_APPDIR", QFile::encodeName(app_.Path()));
        InitAppPaths();
        InitLevelTable();
        ResetLink(0.3f);
        gCommLogEnabled = 0;
        path_ = dir_.File("online.mdb");
        ASSERT_TRUE(QFile::copy(app_.File("mt_kpx.mdb"), path_));
        QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        db_ = jet::Workspace::Default().OpenDatabase(path_);
        for (auto& u : gLocatedUnits) u = LocatedUnit{};
        Locate(1, 65, 8, 1, 0x70, {1, 1, 1, 1, 1, 4, 1, 16});
        Locate(2, 61, 4, 1, 0, {1, 1, 1, 1});
        Locate(3, 65, 16, 11, 0x50, {1, 1, 1, 1, 1, 1, 1, 1});
        Locate(4, 65, 16, 12, 0x50, {1, 1, 1, 1, 1, 1, 1, 1});
    }
    void TearDown() override {
        CloseLink();
        db_.Close();
        for (auto& u : gLocatedUnits) u = LocatedUnit{};
        CommunicationDelay = 1.0f;
        ComputeLinkTimeouts();
        qunsetenv("TAVINOR_APPDIR");
    }
    QJsonObject SimUnit(DevSim& sim, int address) {
        for (const auto v : sim.SavedState().value("units").toArray())
            if (v.toObject().value("address").toInt() == address) return v.toObject();
        return {};
    }

    StartupScope startup_;  // the paths and settings the program is started on here, given back
    TempWinDir win_;
    TempProgramFolder app_;
    TempDir dir_;
    QString path_;
    jet::Database db_;
};

TEST_F(OLPresetSessionTest, SceneRowsAreCompletedOnceAndTheTemplateRowsKept) {
    OLPresetStore store(db_);
    const int before = db_.Lookup("SELECT Count(*) FROM Scenes").toInt();
    const int scene5 = store.SceneID(1, 5);
    store.EnsureSceneRows();
    store.EnsureSceneRows();
    for (int u = 1; u <= 8; ++u)
        for (int s = 0; s <= 17; ++s) EXPECT_GE(store.SceneID(u, s), 0) << u << "/" << s;
    EXPECT_EQ(db_.Lookup("SELECT Count(*) FROM Scenes").toInt(), std::max(before, 8 * 18));
    EXPECT_EQ(store.SceneID(1, 5), scene5);
    EXPECT_EQ(db_.Lookup("SELECT Count(*) FROM (SELECT ID FROM Scenes GROUP BY ID HAVING Count(*) > 1)").toInt(), 0);
}

TEST_F(OLPresetSessionTest, ZoneRowsAddedThenRewrittenAndMissingRowsWriteNothing) {
    OLPresetStore store(db_);
    store.EnsureSceneRows();
    db_.Execute("INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) VALUES (40, 7, 1, 'other', 1)");
    store.WriteZoneRows(3, {{"a", 1}, {"b", 16}});
    EXPECT_EQ(store.ZoneID(3, 1), 41);
    EXPECT_EQ(store.ZoneID(3, 2), 42);
    store.WriteZoneRows(3, {{"", 4}, {"b2", 17}});  // a zone without a name
    EXPECT_EQ(store.ZoneID(3, 2), 42);
    EXPECT_EQ(db_.Lookup("SELECT Name FROM Zones WHERE ID = 42").toString(), "b2");
    EXPECT_TRUE(db_.Lookup("SELECT Name FROM Zones WHERE ID = 41").isNull());
    EXPECT_EQ(db_.Lookup("SELECT Loadtype FROM Zones WHERE ID = 41").toInt(), 4);
    EXPECT_EQ(db_.Lookup("SELECT Count(*) FROM Zones").toInt(), 3);
    // A scene read for a zone without a row writes nothing at all.
    EXPECT_FALSE(store.ReplacePresets(3, 4, 1, {10, 20, 30}));
    EXPECT_EQ(db_.Lookup("SELECT Count(*) FROM Presets").toInt(), 0);
    ASSERT_TRUE(store.ReplacePresets(3, 4, 1, {10, 20}));
    ASSERT_TRUE(store.ReplacePresets(3, 4, 1, {11, 21}));
    EXPECT_EQ(store.Presets(3, 4, 1, 8), (QMap<int, int>{{1, 11}, {2, 21}}));
    long n = -1;
    EXPECT_FALSE(store.UpdateIntensity(3, 4, 5, 50, &n));  // no zone 5
    EXPECT_FALSE(store.UpdateIntensity(9, 4, 1, 50, &n));  // no such unit's scene
    EXPECT_TRUE(store.UpdateIntensity(3, 4, 2, -1, &n));
    EXPECT_EQ(n, 1);
    EXPECT_EQ(store.Presets(3, 4, 1, 8).value(2), -1);
    EXPECT_EQ(db_.Lookup("SELECT Count(*) FROM Presets WHERE Intensity = 50").toInt(), 0);
}

TEST_F(OLPresetSessionTest, ProgrammableUnitsAreFirstAddressesOfFamiliesEndingInFive) {
    EXPECT_EQ(OLPresetSession::ProgrammableUnits(), (QList<int>{1, 3}));
}

TEST_F(OLPresetSessionTest, SwitchReadsStatusSceneAndLevels) {
    DevSim sim(SessionSimState());
    ASSERT_TRUE(TelnetTo(sim));
    OLPresetSession s(db_);
    s.Store().EnsureSceneRows();
    s.SwitchUnit(1);
    EXPECT_EQ(s.currentScene, 2);
    EXPECT_EQ(s.zoneCount, 8);
    ASSERT_TRUE(s.ReadScene());
    EXPECT_EQ(s.fadeCode, 5);
    EXPECT_TRUE(s.zoneUnaffected[1]);
    EXPECT_FALSE(s.zoneUnaffected[0]);
    const QMap<int, int> p = s.Store().Presets(1, 2, 1, 8);
    EXPECT_EQ(p.value(1), 99);
    EXPECT_EQ(p.value(4), CodeToLevel(0x40));
    EXPECT_EQ(p.value(8), 2);  // shade: Close
    EXPECT_EQ(s.Store().Fade(s.Store().SceneID(1, 2)), 5);
    EXPECT_TRUE(sim.LogText().contains(":rps 1 2"));

    // The unit changes scene on its own: the status follows, the new scene's levels are read.
    s.loadedScene = s.currentScene;
    EXPECT_TRUE(SendCommand(":AG1").contains("OK"));
    ASSERT_TRUE(s.PollStatus());
    EXPECT_EQ(s.currentScene, 16);
    ASSERT_TRUE(s.ReadScene());
    EXPECT_EQ(s.fadeCode, 61);
    EXPECT_EQ(s.Store().Presets(1, 16, 1, 8).value(1), CodeToLevel(0x20));
}

TEST_F(OLPresetSessionTest, NoDataKeepsSceneAndRows) {
    DevSim sim(SessionSimState());
    ASSERT_TRUE(TelnetTo(sim));
    OLPresetSession s(db_);
    s.Store().EnsureSceneRows();
    s.SwitchUnit(1);
    ASSERT_TRUE(s.ReadScene());
    const QMap<int, int> before = s.Store().Presets(1, 2, 1, 8);
    ASSERT_TRUE(sim.AddFault({{"kind", "error"}, {"prefix", ":G"}, {"n", 6}, {"count", 1}}));
    EXPECT_FALSE(s.PollStatus());
    EXPECT_EQ(s.currentScene, 2);
    ASSERT_TRUE(sim.AddFault({{"kind", "error"}, {"prefix", ":rzi"}, {"n", 20}, {"count", 1}}));
    {
        PromptScript script;
        script.MsgBox("", ui::vbOK);
        EXPECT_FALSE(s.ReadScene());
    }
    EXPECT_EQ(s.Store().Presets(1, 2, 1, 8), before);
}

TEST_F(OLPresetSessionTest, SelectingScenesActivatesThemAndTheTemporarySceneGoesLive) {
    DevSim sim(SessionSimState());
    ASSERT_TRUE(TelnetTo(sim));
    OLPresetSession s(db_);
    s.Store().EnsureSceneRows();
    s.SwitchUnit(1);
    ASSERT_TRUE(s.ActivateScene(16));
    EXPECT_EQ(s.currentScene, 16);
    EXPECT_EQ(s.fadeCode, 61);
    EXPECT_TRUE(sim.LogText().contains(":rps 1 10"));
    EXPECT_TRUE(sim.LogText().contains(":AG1"));
    EXPECT_EQ(SimUnit(sim, 1).value("status").toString(), "G");
    ASSERT_TRUE(s.ActivateScene(0));
    EXPECT_TRUE(sim.LogText().contains(":A01"));
    EXPECT_EQ(s.currentScene, 0);

    // Temporary scene: stored values go live; zones without a value stay as they are.
    ASSERT_TRUE(s.Store().ReplacePresets(1, 17, 1, {50, -1}));
    ASSERT_TRUE(s.ActivateScene(17));
    EXPECT_EQ(s.currentScene, 17);
    const QString want = ":szi 1 1" + LevelCodeText(50, 1) + " D0 * * * * * *";
    EXPECT_TRUE(sim.LogText().contains(want)) << sim.LogText().toStdString();

    // A refused activation leaves the scene as it was.
    ASSERT_TRUE(sim.AddFault({{"kind", "error"}, {"prefix", ":A"}, {"n", 12}, {"count", 1}}));
    EXPECT_FALSE(s.ActivateScene(3));
    EXPECT_EQ(s.currentScene, 17);
}

TEST_F(OLPresetSessionTest, LiveLevelsReachTheUnit) {
    DevSim sim(SessionSimState());
    ASSERT_TRUE(TelnetTo(sim));
    OLPresetSession s(db_);
    s.Store().EnsureSceneRows();
    s.SwitchUnit(1);
    std::array<int, 8> v{10, 20, 50, 0, 0, 0, 0, 1};
    ASSERT_TRUE(s.SendLive(v, 3));
    QJsonArray live = SimUnit(sim, 1).value("live").toArray();
    EXPECT_EQ(live[2].toString(), LevelCodeText(50, 1).trimmed());
    EXPECT_EQ(live[0].toString(), "7F");  // untouched
    // A level no field holds is refused in words, and nothing of the command goes.
    v[0] = 150;
    const int before = static_cast<int>(sim.Received().size());
    EXPECT_FALSE(s.SendLive(v, 1000));
    EXPECT_EQ(s.problem, "Unit 1, zone 1, level: 150 does not fit its level field on the device (-1 to 100)");
    EXPECT_EQ(sim.Received().size(), before);
    v[0] = 99;
    v[1] = -1;
    ASSERT_TRUE(s.SendLive(v, 1000));
    live = SimUnit(sim, 1).value("live").toArray();
    EXPECT_EQ(live[0].toString(), "7F");
    EXPECT_EQ(live[1].toString(), "10");  // D0 keeps the level
    EXPECT_EQ(live[7].toString(), "1");   // shade code in decimal
}

// Live changes go out at the window's timer ticks, again at each tick until one goes through: a
// port that refuses them is told once for the run, as a poll's failure is, not at every tick. A
// scene the user then shows is an action of its own and is told.
TEST_F(OLPresetSessionTest, LiveChangesOnABrokenPortAreToldOnceForTheRun) {
    QBuffer port;
    port.open(QIODevice::ReadWrite);
    Link::Instance().SetTransportOverride(&port, true);
    port.close();  // every write fails from here on, without a drop
    OLPresetSession s(db_);
    s.Store().EnsureSceneRows();
    const std::array<int, 8> v{10, 20, 50, 0, 0, 0, 0, 1};
    {
        PromptScript script;
        // The unit's status poll meets the broken port first and tells it for the run.
        script.MsgBox("The command \":G\" could not be sent to the device", ui::vbOK)
            .MsgBox("could not be sent to the device", ui::vbOK);
        s.SwitchUnit(1);
        for (int tick = 0; tick < 3; ++tick) EXPECT_FALSE(s.SendLive(v, 3)) << tick;
        EXPECT_EQ(script.Seen().size(), 1u) << "a live change the timer sends again is told again";
        EXPECT_FALSE(s.ActivateScene(2));
        EXPECT_EQ(script.Seen().size(), 2u);
    }
    Link::Instance().SetTransportOverride(nullptr, false);
    EXPECT_EQ(gLinkDropped, 0);
}

TEST_F(OLPresetSessionTest, SaveProgramsTheSceneInsideProgrammingMode) {
    DevSim sim(SessionSimState());
    ASSERT_TRUE(TelnetTo(sim));
    OLPresetSession s(db_);
    s.Store().EnsureSceneRows();
    s.SwitchUnit(1);
    ASSERT_TRUE(s.ReadScene());  // scene 2's present levels
    s.fadeCode = 64;
    // To another scene: every zone with a value, unaffected ones kept.
    ASSERT_EQ(s.Program(5, 2), OLPresetSession::ProgramResult::Done);
    EXPECT_EQ(s.currentScene, 5);
    const QJsonObject u = SimUnit(sim, 1);
    QJsonObject scene5;
    for (const auto v : u.value("scenes").toArray())
        if (v.toObject().value("scene").toInt() == 5) scene5 = v.toObject();
    EXPECT_EQ(scene5.value("fade").toInt(), 64);
    const QJsonArray levels = scene5.value("levels").toArray();
    EXPECT_EQ(levels[0].toString(), "7F");
    EXPECT_EQ(levels[1].toString(), "0");  // unaffected in the scene read: not sent
    EXPECT_EQ(u.value("status").toString(), "5");
    const QString log = sim.LogText();
    EXPECT_LT(log.indexOf(":spm"), log.indexOf(":pps 1 5 40"));
    EXPECT_LT(log.indexOf(":pps 1 5 40"), log.indexOf(":epm"));
    EXPECT_LT(log.indexOf(":epm"), log.indexOf(":A51"));

    // The current scene: only changed zones travel.
    s.zoneChanged.fill(false);
    s.zoneChanged[0] = true;
    ASSERT_EQ(s.Program(5, 2), OLPresetSession::ProgramResult::Done);
    EXPECT_TRUE(sim.LogText().contains(":pps 1 5 40 7F * * * * * * *"));
}

// A refused scene always leaves programming mode, and says why.
TEST_F(OLPresetSessionTest, RefusedProgrammingAlwaysLeavesProgrammingMode) {
    DevSim sim(SessionSimState());
    ASSERT_TRUE(TelnetTo(sim));
    OLPresetSession s(db_);
    s.Store().EnsureSceneRows();
    s.SwitchUnit(1);
    ASSERT_TRUE(s.ReadScene());
    ASSERT_TRUE(sim.AddFault({{"kind", "error"}, {"prefix", ":pps"}, {"n", 12}, {"count", 1}}));
    EXPECT_EQ(s.Program(6, 2), OLPresetSession::ProgramResult::BlockRefused);
    // The unit's own refusal, in its words with the command it refused.
    EXPECT_TRUE(s.problem.startsWith("The device refused the command for Unit 1, scene 6:\n:pps 1 6 ")) << s.problem.toStdString();
    EXPECT_TRUE(s.problem.endsWith("\nBad parameter (ERROR # 12)")) << s.problem.toStdString();
    EXPECT_EQ(s.currentScene, 2);
    EXPECT_FALSE(sim.LogText().contains(":A61"));
    EXPECT_TRUE(sim.LogText().trimmed().contains(":epm"));
    // The unit is out of programming mode: a stray ":pps" is refused.
    EXPECT_TRUE(SendCommand(":pps 1 6 0 0").contains("ERROR # 255"));

    // A value the online database holds that no command's field can carry sends nothing at all, not
    // even ":spm".
    const auto sent = [&] { return sim.LogText().count(QStringLiteral(" < ")); };
    for (const auto& [fade, level, told] :
         {std::tuple{256, 50, "Unit 1, scene 6, fade: 256 does not fit its field on the device (0 to 255)"},
          std::tuple{5, 250, "Unit 1, scene 6, zone 1, level: 250 does not fit its level field on the device (-1 to 100)"}}) {
        ASSERT_TRUE(s.Store().ReplacePresets(1, 2, 1, {level, 0, 0, 0, 0, 0, 0, 0}));
        s.fadeCode = fade;
        sim.Settle();
        const int before = sent();
        EXPECT_EQ(s.Program(6, 2), OLPresetSession::ProgramResult::DoesNotFit);
        EXPECT_EQ(s.problem, told);
        sim.Settle();
        EXPECT_EQ(sent(), before);
    }
}

TEST_F(OLPresetSessionTest, OffSceneOfAnOlderUnitIsRefusedPerBlock) {
    QJsonObject st = SessionSimState();
    DevSim sim(st);
    ASSERT_TRUE(TelnetTo(sim));
    OLPresetSession s(db_);
    s.Store().EnsureSceneRows();
    s.SwitchUnit(3);
    EXPECT_EQ(s.zoneCount, 16);
    ASSERT_TRUE(s.Store().ReplacePresets(3, 0, 1, {0, 0, 0, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(s.Store().ReplacePresets(3, 0, 9, {0, 40, 0, 0, 0, 0, 0, 0}));
    s.currentScene = 2;
    EXPECT_EQ(s.Program(0, 0), OLPresetSession::ProgramResult::OffSceneAlwaysOff);
    const QString log = sim.LogText();
    EXPECT_TRUE(log.contains(":pps 3 0 0 0 0 0 0 0 0 0 0"));  // the first block went
    EXPECT_FALSE(log.contains(":pps 4"));
    EXPECT_GT(log.lastIndexOf(":epm"), log.indexOf(":pps 3"));
}

}  // namespace
