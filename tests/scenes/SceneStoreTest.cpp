// The scene editor's reads and writes on a scratch project.
#include "ScratchProject.h"
#include "scenes/LevelCodes.h"
#include "scenes/SceneStore.h"

#include "platform/vb.h"
#include "project/ProjectGlobals.h"

#include <gtest/gtest.h>

using scenes::SceneStore;

namespace {

// gtest builds a new fixture for each test, so every test starts from a fresh copy of the template
// and can drop tables or change rows freely.
class SceneStoreTest : public ::testing::Test {
protected:
    // The last two digits of the type give the zone count: 8, 4 and 16. The copy tests need the
    // unequal sizes, and the paging test needs more than 8 zones.
    ScratchProject p{{{1, 7508, QStringLiteral("Lobby")}, {2, 7504, QStringLiteral("Hall")}, {3, 7516, QStringLiteral("Big")}}};
    // Must stay declared after p: members are built in this order, so the database is open when
    // the store receives it.
    SceneStore store{p.Db()};
    // gSaved is a global that outlives a test. It starts as True so that a later False can come
    // only from a write in the test itself.
    void SetUp() override { gSaved = vb::True; }
};

TEST_F(SceneStoreTest, ReadsUnitsZonesScenesAndPresets) {
    // The template has unit rows 1 to 8; just the three that the fixture filled in are returned.
    const auto units = store.ProgrammableUnits();
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(units[0].name, "Lobby");
    EXPECT_EQ(units[2].type, 7516);
    EXPECT_EQ(store.Zones(1).size(), 8u);
    const auto scenes = store.Scenes(2);
    // A unit has 17 scenes whatever its zone count, here 4.
    ASSERT_EQ(scenes.size(), 17u);
    EXPECT_EQ(scenes.front().scene, 1);
    EXPECT_EQ(scenes.back().scene, 17);
    const auto presets = store.Presets(p.SceneId(1, 3));
    EXPECT_EQ(presets.size(), 8u);
    EXPECT_EQ(presets.at(4), 50);
}

TEST_F(SceneStoreTest, SaveSceneWritesOnlyChangesAndClearsSaved) {
    const int scene = p.SceneId(1, 2);
    // The map goes from zone number, not zone ID, to intensity. These are the values the scene
    // already holds, so nothing is written, the result is false and gSaved stays True.
    EXPECT_FALSE(store.SaveScene(scene, 3, {{1, 50}, {2, 50}}));
    EXPECT_EQ(gSaved, vb::True);
    EXPECT_TRUE(store.SaveScene(scene, 64, {{1, 7}, {2, -1}, {30, 9}}));  // zone 30 has no row: skipped
    EXPECT_EQ(gSaved, vb::False);
    EXPECT_EQ(p.Intensity(scene, p.ZoneId(1, 1)), 7);
    EXPECT_EQ(p.Intensity(scene, p.ZoneId(1, 2)), -1);
    // Zone 3 was not in the map, so it keeps its 50: a save touches only the zones it is given.
    EXPECT_EQ(p.Intensity(scene, p.ZoneId(1, 3)), 50);
    EXPECT_EQ(vb::NzInt(p.Scalar(QStringLiteral("SELECT Fade FROM Scenes WHERE ID = ?"), jet::Params{scene})), 64);
    // Out-of-range values are kept within the stored ranges; scene 0 writes nothing.
    store.SaveScene(scene, 500, {{1, 300}});
    EXPECT_EQ(p.Intensity(scene, p.ZoneId(1, 1)), 100);
    EXPECT_EQ(vb::NzInt(p.Scalar(QStringLiteral("SELECT Fade FROM Scenes WHERE ID = ?"), jet::Params{scene})), 119);
    EXPECT_FALSE(store.SaveScene(0, 5, {{1, 1}}));
}

TEST_F(SceneStoreTest, NamesAreBoundLimitedAndNeverEmpty) {
    const int scene = p.SceneId(1, 1);
    // The name must come back character for character. Pasted into the SQL text instead of bound
    // as a parameter, the quote after the O would end the literal.
    EXPECT_TRUE(store.RenameScene(scene, QStringLiteral("O'Brien\"; DROP TABLE Scenes; --")));
    EXPECT_EQ(vb::NzStr(p.Scalar(QStringLiteral("SELECT Name FROM Scenes WHERE ID = ?"), jet::Params{scene})),
              "O'Brien\"; DROP TABLE Scenes; --");
    EXPECT_EQ(gSaved, vb::False);
    // A null or empty name is stored as a single blank.
    store.RenameScene(scene, QString());
    EXPECT_EQ(vb::NzStr(p.Scalar(QStringLiteral("SELECT Name FROM Scenes WHERE ID = ?"), jet::Params{scene})), " ");
    // The sun sign is in neither Latin-1 nor the Western Windows code page, so a round trip
    // through 8-bit text would lose it.
    store.RenameScene(scene, QStringLiteral("Café ☀ é"));
    EXPECT_EQ(vb::NzStr(p.Scalar(QStringLiteral("SELECT Name FROM Scenes WHERE ID = ?"), jet::Params{scene})), QStringLiteral("Café ☀ é"));
    // The renames above cleared the flag; it is set again so that the False below is due to
    // SaveZoneNames.
    gSaved = vb::True;
    // The boxes hold typing to 10 characters; the store keeps what it is given up to the field's 32.
    EXPECT_TRUE(store.SaveZoneNames(1, {{1, QStringLiteral("Bar 'n' Grill! and the long terrace")}, {2, QStringLiteral("Z2")}}));
    // The name has 35 characters; the first 32 end after "terr".
    EXPECT_EQ(store.Zones(1)[0].name, "Bar 'n' Grill! and the long terr");
    EXPECT_EQ(store.Zones(1)[1].name, "Z2");
    EXPECT_EQ(gSaved, vb::False);
    gSaved = vb::True;
    // Zone 2 is already called Z2, so this counts as no change.
    EXPECT_FALSE(store.SaveZoneNames(1, {{2, QStringLiteral("Z2")}}));
    EXPECT_EQ(gSaved, vb::True);
}

TEST_F(SceneStoreTest, LoadTypesKeepTheOffSceneInStep) {
    const int off = p.SceneId(1, 17);
    // All three zones start at load type 1. Types 16 and 17 are shades, so their off-scene preset
    // goes from 0 to -1; type 4 is not, and keeps 0.
    EXPECT_TRUE(store.SaveLoadTypes(1, {{1, 16}, {2, 17}, {3, 4}}));
    EXPECT_EQ(p.Intensity(off, p.ZoneId(1, 1)), -1);
    EXPECT_EQ(p.Intensity(off, p.ZoneId(1, 2)), -1);
    EXPECT_EQ(p.Intensity(off, p.ZoneId(1, 3)), 0);
    // Between the two shade types scene 17 stays; back to lighting it becomes 0.
    p.Db().Execute(QStringLiteral("UPDATE Presets SET Intensity = 2 WHERE SceneID = ? AND ZoneID = ?"), jet::Params{off, p.ZoneId(1, 1)});
    // The 2 set by SQL is neither the -1 of a zone turned into a shade nor the 0 of a lighting
    // load, so a rewrite on the step from 16 to 17 would show.
    store.SaveLoadTypes(1, {{1, 17}});
    EXPECT_EQ(p.Intensity(off, p.ZoneId(1, 1)), 2);
    store.SaveLoadTypes(1, {{1, 1}});
    EXPECT_EQ(p.Intensity(off, p.ZoneId(1, 1)), 0);
    // Other scenes are never touched.
    EXPECT_EQ(p.Intensity(p.SceneId(1, 1), p.ZoneId(1, 1)), 50);
}

TEST_F(SceneStoreTest, UnitSettingsAndOtherPages) {
    store.SetZoneOverride(1, 3);
    store.SetPll(1, 6);
    EXPECT_EQ(store.Unit(1).zoneOverride, 3);
    EXPECT_EQ(store.Unit(1).pll, 6);
    EXPECT_EQ(gSaved, vb::False);
    // A 16-zone unit on page 2: zones 1..8 step in the database, 9..16 (the page shown) do not.
    const int scene = p.SceneId(3, 1);
    p.Db().Execute(QStringLiteral("UPDATE Zones SET Loadtype = 16 WHERE ID = ?"), jet::Params{p.ZoneId(3, 2)});
    p.Db().Execute(QStringLiteral("UPDATE Zones SET Loadtype = 4 WHERE ID = ?"), jet::Params{p.ZoneId(3, 3)});
    // The arguments after the scene are unit 3, its 16 zones, page 2 as the one shown, and true
    // for a raise. Zone 1 has load type 1 and moves one step, from 50 to 51.
    EXPECT_TRUE(store.StepOtherPages(scene, 3, 16, 2, true));
    EXPECT_EQ(p.Intensity(scene, p.ZoneId(3, 1)), 51);
    EXPECT_EQ(p.Intensity(scene, p.ZoneId(3, 2)), 50);  // shade
    EXPECT_EQ(p.Intensity(scene, p.ZoneId(3, 3)), 99);  // on/off jumps
    EXPECT_EQ(p.Intensity(scene, p.ZoneId(3, 9)), 50);
    // Eight zones fill a single page, so there is no other page to step and the result is false.
    EXPECT_FALSE(store.StepOtherPages(p.SceneId(1, 1), 1, 8, 1, true));
}

TEST_F(SceneStoreTest, CopySceneWithinTheUnit) {
    const int source = p.SceneId(1, 3);
    store.SaveScene(source, 70, {{1, 11}, {2, 22}});
    store.RenameScene(source, QStringLiteral("Dinner"));
    // Scene 6 lacks the row of zone 2: the copy adds it.
    p.Db().Execute(QStringLiteral("DELETE FROM Presets WHERE SceneID = ? AND ZoneID = ?"), jet::Params{p.SceneId(1, 6), p.ZoneId(1, 2)});
    std::vector<int> seen;
    QString error;
    ASSERT_TRUE(store.CopyScene(source, {p.SceneId(1, 5), p.SceneId(1, 6), p.SceneId(1, 17)}, {},
                                [&](int v) { seen.push_back(v); }, &error));
    // Three targets give steps of 100 / 3 = 33, which add up to 99; the closing 100 makes up for
    // the integer division.
    EXPECT_EQ(seen, (std::vector<int>{33, 66, 99, 100}));
    for (int s : {5, 6, 17}) {
        EXPECT_EQ(p.Intensity(p.SceneId(1, s), p.ZoneId(1, 1)), 11) << s;
        // For scene 6 this also proves that the deleted row is back: Intensity gives -99 when
        // there is none.
        EXPECT_EQ(p.Intensity(p.SceneId(1, s), p.ZoneId(1, 2)), 22) << s;
        EXPECT_EQ(vb::NzInt(p.Scalar(QStringLiteral("SELECT Fade FROM Scenes WHERE ID = ?"), jet::Params{p.SceneId(1, s)})), 70);
        EXPECT_NE(vb::NzStr(p.Scalar(QStringLiteral("SELECT Name FROM Scenes WHERE ID = ?"), jet::Params{p.SceneId(1, s)})), "Dinner");
    }
    // Scene 17 is never a source of intensities; names only when asked.
    store.SaveScene(p.SceneId(1, 17), 3, {{1, 0}});
    ASSERT_TRUE(store.CopyScene(p.SceneId(1, 17), {p.SceneId(1, 8)}, {true, false, true}, nullptr, &error));
    EXPECT_EQ(p.Intensity(p.SceneId(1, 8), p.ZoneId(1, 1)), 50);
    EXPECT_EQ(vb::NzStr(p.Scalar(QStringLiteral("SELECT Name FROM Scenes WHERE ID = ?"), {p.SceneId(1, 8)})), "OFF SCENE");
}

TEST_F(SceneStoreTest, CopyUnitMatchesSceneAndZoneNumbers) {
    // 8 zones onto 4: zones 1..4 of every scene; 4 onto 8: zones 5..8 of the target stay.
    store.SaveScene(p.SceneId(1, 2), 12, {{1, 1}, {4, 4}, {5, 5}});
    store.SaveScene(p.SceneId(2, 2), 3, {{1, 9}});
    QString error;
    // Rows are paired by number, not ID: scene 2 is row 2 in unit 1 and row 19 in unit 2, zone 1
    // is 101 and 201.
    ASSERT_TRUE(store.CopyUnit(1, {2}, {}, nullptr, &error)) << error.toStdString();
    EXPECT_EQ(p.Intensity(p.SceneId(2, 2), p.ZoneId(2, 1)), 1);
    EXPECT_EQ(p.Intensity(p.SceneId(2, 2), p.ZoneId(2, 4)), 4);
    EXPECT_EQ(vb::NzInt(p.Scalar(QStringLiteral("SELECT Fade FROM Scenes WHERE ID = ?"), jet::Params{p.SceneId(2, 2)})), 12);
    store.SaveScene(p.SceneId(2, 2), 12, {{1, 33}});
    ASSERT_TRUE(store.CopyUnit(2, {1}, {}, nullptr, &error));
    EXPECT_EQ(p.Intensity(p.SceneId(1, 2), p.ZoneId(1, 1)), 33);
    EXPECT_EQ(p.Intensity(p.SceneId(1, 2), p.ZoneId(1, 5)), 5);
    // The step is 100 divided by the count and rounded down: 12.5 becomes 12, and a count of 200
    // gives 0.
    EXPECT_EQ(SceneStore::ProgressStep(8), 12);
    EXPECT_EQ(SceneStore::ProgressStep(3), 33);
    EXPECT_EQ(SceneStore::ProgressStep(8 * 25), 0);
}

TEST_F(SceneStoreTest, FailedCopyRollsBackAndSaysSo) {
    store.SaveScene(p.SceneId(1, 3), 40, {{1, 11}});
    // A target whose preset table is gone half-way: the trigger makes the second target fail.
    p.Db().Execute(QStringLiteral("UPDATE Scenes SET Fade = 3 WHERE ID = ?"), jet::Params{p.SceneId(1, 5)});
    // Scenes is still there, so the fade could be written, but the intensities cannot be copied.
    // The source had to be saved before this point.
    p.Db().Execute(QStringLiteral("DROP TABLE Presets"));
    QString error;
    EXPECT_FALSE(store.CopyScene(p.SceneId(1, 3), {p.SceneId(1, 5)}, {}, nullptr, &error));
    EXPECT_FALSE(error.isEmpty());
    // The source's fade is 40; finding 3 shows that no part of the failed copy stayed in the
    // target's scene row.
    EXPECT_EQ(vb::NzInt(p.Scalar(QStringLiteral("SELECT Fade FROM Scenes WHERE ID = ?"), jet::Params{p.SceneId(1, 5)})), 3);
}

}  // namespace
