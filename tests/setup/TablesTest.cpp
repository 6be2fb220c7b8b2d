// Renumbering a unit, the leave pass of the unit lists, a whole model change on a project, and the
// power-panel service.
#include "SetupFixture.h"

#include "platform/vb.h"
#include "project/EditorGlobals.h"
#include "project/ProjectGlobals.h"
#include "setup/PanelService.h"
#include "setup/UnitAddressPlanner.h"
#include "setup/UnitTables.h"

// Unit sets are stored as bit masks, with bit n-1 for unit n. A renumbering has to move that bit
// in the masks, carry the button and talks-to columns over, and exchange the zones, scenes and
// circuits of the two units.
TEST_F(SetupTest, MoveUnitIDMovesMasksButtonsTalksToAndExchangesOwnedRows) {
    Exec(QStringLiteral("DELETE * FROM Events"));
    // The index in this array is the event's Index, by which the results are read back. The masks
    // cover the moved unit alone, with others, together with the target, and not at all.
    const int masks[] = {1, 3, 2, 0, 5, 16, 17, 24};
    for (int i = 0; i < 8; ++i)
        gProjectDB.Execute(QStringLiteral("INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (?, 1, 0, 0, 1, ?)"),
                           jet::Params{i, masks[i]});
    // SuperSequence keeps a unit mask too: 3 is units 1 and 2, and after 1 -> 3 it is units 2 and
    // 3, so 2 + 4 = 6.
    Exec(QStringLiteral("UPDATE SuperSequence SET Units = 3 WHERE Event = 1"));
    MoveUnitID(gProjectDB, 1, 3);
    // 1 -> 4, 3 -> 6, 2 stays, 0 stays, 5 (units 1 and 3) -> 4: bit 3 set once, bit 1 gone.
    const int after13[] = {4, 6, 2, 0, 4, 16, 20, 24};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Value(QStringLiteral("SELECT DeviceID FROM Events WHERE [Index] = %1").arg(i)).toInt(), after13[i]) << i;
    EXPECT_EQ(Value(QStringLiteral("SELECT Units FROM SuperSequence WHERE Event = 1")).toInt(), 6);

    // Runs on the masks the first move left behind, this time towards a lower number. In 24 only
    // the 16 is replaced: 8 + 2 = 10.
    MoveUnitID(gProjectDB, 5, 2);
    EXPECT_EQ(Value(QStringLiteral("SELECT DeviceID FROM Events WHERE [Index] = 5")).toInt(), 2);   // 16 -> 2
    EXPECT_EQ(Value(QStringLiteral("SELECT DeviceID FROM Events WHERE [Index] = 6")).toInt(), 6);   // 20 -> 6
    EXPECT_EQ(Value(QStringLiteral("SELECT DeviceID FROM Events WHERE [Index] = 7")).toInt(), 10);  // 24 -> 10

    // Buttons, 2 -> 6.
    Exec(QStringLiteral("DELETE * FROM Buttons"));
    // Three cases: a full value and a partial one that must move to ID6, and below them a row
    // where ID2 is 0 and ID6 already holds 7. The zero must not overwrite the 7.
    Exec(QStringLiteral("INSERT INTO Buttons (AccessoryID, Button, ID2, ID6) VALUES (1, 1, 255, 0)"));
    Exec(QStringLiteral("INSERT INTO Buttons (AccessoryID, Button, ID2, ID6) VALUES (1, 2, 12, 0)"));
    Exec(QStringLiteral("INSERT INTO Buttons (AccessoryID, Button, ID2, ID6) VALUES (1, 3, 0, 7)"));
    // Units talks-to, zones, scenes, dimmers: units 2 and 6 own some rows.
    PutUnit(4, 6504, {}, {}, 0b00000010);  // unit 4 talks to 2
    // This also clears unit 2's other flags, so an ID6 found set on its row later can only come
    // from the move.
    PutUnit(2, 6504, {}, {}, 0b00000010);  // its own column
    // Two zones for unit 2 and one for unit 6: with unequal counts an exchange can't be mistaken
    // for no change.
    MakeZones(2, 2);
    MakeZones(6, 1);
    Exec(QStringLiteral("INSERT INTO Dimmers (Panel, Dimmer, UnitID, ZoneID) VALUES (1, 1, 2, 1)"));
    Exec(QStringLiteral("INSERT INTO Dimmers (Panel, Dimmer, UnitID, ZoneID) VALUES (1, 2, 6, 3)"));
    // Counted before the move, because the template's own scenes and presets are part of these
    // numbers.
    const int presets = Count(QStringLiteral("Presets"));
    const int scenes2 = Count(QStringLiteral("Scenes"), QStringLiteral("UnitID = 2"));

    MoveUnitID(gProjectDB, 2, 6);
    EXPECT_EQ(Value(QStringLiteral("SELECT ID6 FROM Buttons WHERE Button = 1")).toInt(), 255);
    EXPECT_EQ(Value(QStringLiteral("SELECT ID6 FROM Buttons WHERE Button = 2")).toInt(), 12);
    EXPECT_EQ(Value(QStringLiteral("SELECT ID6 FROM Buttons WHERE Button = 3")).toInt(), 7);
    // The old column is emptied in all rows, including the two whose value was carried over.
    EXPECT_EQ(Count(QStringLiteral("Buttons"), QStringLiteral("ID2 <> 0")), 0);
    // Unit 4 talked to unit 2 and has to follow it to 6, with nothing left pointing at the old
    // number.
    EXPECT_TRUE(Value(QStringLiteral("SELECT ID6 FROM Units WHERE ID = 4")).toBool());
    EXPECT_FALSE(Value(QStringLiteral("SELECT ID2 FROM Units WHERE ID = 4")).toBool());
    EXPECT_TRUE(Value(QStringLiteral("SELECT ID2 FROM Units WHERE ID = 2")).toBool());  // row 2 keeps its own
    EXPECT_TRUE(Value(QStringLiteral("SELECT ID6 FROM Units WHERE ID = 2")).toBool());
    // The counts 2 and 1 have changed places: the target's rows are handed to the old number, not
    // deleted or merged.
    EXPECT_EQ(Count(QStringLiteral("Zones"), QStringLiteral("UnitID = 6")), 2);
    EXPECT_EQ(Count(QStringLiteral("Zones"), QStringLiteral("UnitID = 2")), 1);
    EXPECT_EQ(Count(QStringLiteral("Scenes"), QStringLiteral("UnitID = 6")), scenes2);
    EXPECT_EQ(Value(QStringLiteral("SELECT UnitID FROM Dimmers WHERE Dimmer = 1")).toInt(), 6);
    EXPECT_EQ(Value(QStringLiteral("SELECT UnitID FROM Dimmers WHERE Dimmer = 2")).toInt(), 2);
    // Unit numbers end at 8. A row under 9 would be one that was parked during the exchange and
    // not brought back.
    for (const char* t : {"Zones", "Scenes", "Dimmers"}) EXPECT_EQ(Count(QLatin1String(t), QStringLiteral("UnitID = 9")), 0) << t;
    // Presets hang on zone and scene IDs, which an exchange of unit numbers leaves alone, so none
    // may be added or lost.
    EXPECT_EQ(Count(QStringLiteral("Presets")), presets);
}

// Covers what the pass does for a flagged unit with too few zones, with none, with gaps and a
// surplus, for a unit that is not flagged, and for a flagged one without a model.
TEST_F(SetupTest, LeavePassAddsAndDeletesZonesWithTheirPresetsAndUnlinksCircuits) {
    Exec(QStringLiteral("DELETE * FROM Zones"));
    Exec(QStringLiteral("DELETE * FROM Presets"));
    PutUnit(1, 6508);
    MakeZones(1, 6);
    PutUnit(2, 8508);  // family 85
    PutUnit(3, 6504);
    MakeZones(3, 8);
    // Leaves unit 3 with zones 1, 3, 5, 6, 7 and 8, while its model wants 1 to 4: the pass has to
    // fill two gaps and remove four zones at once.
    Exec(QStringLiteral("DELETE * FROM Zones WHERE UnitID = 3 AND Zone IN (2, 4)"));
    PutUnit(4, 6508);  // not flagged: left alone
    // One circuit for each of the six zones left, with the zone number as circuit number.
    Exec(QStringLiteral("INSERT INTO Dimmers (Panel, Dimmer, UnitID, ZoneID) SELECT 1, Zone, UnitID, ID FROM Zones WHERE UnitID = 3"));
    Exec(QStringLiteral("INSERT INTO Dimmers (Panel, Dimmer, UnitID, ZoneID) VALUES (2, 1, 5, 0)"));
    // Unit 3 was filled last, so the largest ID belongs to its zone 8. m serves both as that
    // zone's ID and as the base for the new IDs.
    const int m = Value(QStringLiteral("SELECT Max(ID) FROM Zones")).toInt();
    const int presetsOfZone8 = Count(QStringLiteral("Presets"), QStringLiteral("ZoneID = %1").arg(m));

    // The flags are counted from 0: flags[0] is unit 1, so units 1, 2, 3 and 5 are flagged and
    // unit 4 is not.
    bool flags[9] = {true, true, true, false, true, false, false, false, false};
    ApplyUnitModelChanges(gProjectDB, flags);

    // Unit 1: zones 7 and 8 added as m + 7, m + 8 with the default presets.
    EXPECT_EQ(Count(QStringLiteral("Zones"), QStringLiteral("UnitID = 1")), 8);
    EXPECT_EQ(Value(QStringLiteral("SELECT Name FROM Zones WHERE ID = %1").arg(m + 7)).toString(), QStringLiteral("ZONE 7"));
    EXPECT_EQ(Value(QStringLiteral("SELECT Loadtype FROM Zones WHERE ID = %1").arg(m + 8)).toInt(), 1);
    // The default depends on the scene number: 99, 75 and 50 for scenes 1 to 3, 25 for the other
    // scenes sampled here up to 16, and 0 for 17.
    const struct {
        int scene, intensity;
    } presets[] = {{1, 99}, {2, 75}, {3, 50}, {4, 25}, {5, 25}, {16, 25}, {17, 0}};
    for (auto p : presets)
        EXPECT_EQ(Value(QStringLiteral("SELECT Intensity FROM Presets INNER JOIN Scenes ON Presets.SceneID = Scenes.ID "
                                       "WHERE ZoneID = %1 AND Scenes.Scene = %2")
                            .arg(m + 7)
                            .arg(p.scene))
                      .toInt(),
                  p.intensity)
            << p.scene;
    // One preset per scene, so a new zone can be dimmed in all 17 of them.
    EXPECT_EQ(Count(QStringLiteral("Presets"), QStringLiteral("ZoneID = %1").arg(m + 7)), 17);
    // Unit 2 (family 85) gets load type 0 zones; its zone numbering starts from the new maximum.
    EXPECT_EQ(Count(QStringLiteral("Zones"), QStringLiteral("UnitID = 2 AND Loadtype = 0")), 8);
    // Unit 3: zones 2 and 4 back, 5..8 gone with their presets; circuits on them lose their zone only.
    EXPECT_EQ(Count(QStringLiteral("Zones"), QStringLiteral("UnitID = 3")), 4);
    EXPECT_EQ(Count(QStringLiteral("Zones"), QStringLiteral("UnitID = 3 AND Zone > 4")), 0);
    // Without presets before the pass, the zero checked next would prove nothing.
    EXPECT_GT(presetsOfZone8, 0);
    EXPECT_EQ(Count(QStringLiteral("Presets"), QStringLiteral("ZoneID = %1").arg(m)), 0);
    // Six circuits were on unit 3. The four on zones 5 to 8 fall back to zone 0 but stay with the
    // unit; the two on zones 1 and 3 keep their zone.
    EXPECT_EQ(Count(QStringLiteral("Dimmers"), QStringLiteral("Panel = 1 AND ZoneID = 0 AND UnitID = 3")), 4);
    EXPECT_EQ(Count(QStringLiteral("Dimmers"), QStringLiteral("Panel = 1 AND ZoneID <> 0")), 2);
    // Unit 4 not flagged: no zones made. Unit 5 flagged without a model: circuits of units without one unlinked.
    EXPECT_EQ(Count(QStringLiteral("Zones"), QStringLiteral("UnitID = 4")), 0);
    EXPECT_EQ(Count(QStringLiteral("Dimmers"), QStringLiteral("Panel = 2 AND UnitID = 5")), 0);

    // A second pass changes nothing.
    const int zones = Count(QStringLiteral("Zones")), allPresets = Count(QStringLiteral("Presets"));
    // The same flag array goes in again. Units that already have the zones of their model must
    // come out unchanged, so the pass may be repeated.
    ApplyUnitModelChanges(gProjectDB, flags);
    EXPECT_EQ(Count(QStringLiteral("Zones")), zones);
    EXPECT_EQ(Count(QStringLiteral("Presets")), allPresets);
}

// Puts planner and tables together: first a move that succeeds and takes all data along, then the
// same move failing on the way, after which the project must look as before.
TEST_F(SetupTest, ModelChangeMovesTheUnitWithItsDataAndFailsAsAWhole) {
    // Addresses 5 and 6 are left as the template has them. The move to 5 relies on both being
    // free.
    for (int id : {1, 3, 4, 7, 8}) PutUnit(id, 6504);
    PutUnit(2, 6504, {}, QStringLiteral("Lobby"), 0b00000010);
    MakeZones(2, 4);
    Exec(QStringLiteral("DELETE * FROM Events"));
    // DeviceID 2 is the mask of unit 2, not its number.
    Exec(QStringLiteral("INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (1, 1, 0, 0, 1, 2)"));

    QStringList told;
    bool flags[9] = {};
    // The callback receives the planner's message. Collecting the texts in a list shows that it is
    // called once and with what.
    const AddressPlan plan = ChangeUnitModel(gProjectDB, 2, 7516, UnitListKind::Programmable, flags,
                                             [&](const QString& m) { told << m; });
    EXPECT_EQ(plan.kind, AddressCase::MoveToBlock);
    EXPECT_EQ(told, QStringList{QStringLiteral("2 consecutive addresses have been located beginning at address 5.")});
    // The same result as the planner gives for this layout, now read back from the Units table.
    EXPECT_EQ(Types(), (std::vector<int>{6504, 0, 6504, 6504, 7516, -1, 6504, 6504}));
    EXPECT_EQ(Value(QStringLiteral("SELECT Address FROM Units WHERE ID = 5")).toString(), QStringLiteral("5,6"));
    EXPECT_EQ(Value(QStringLiteral("SELECT Name FROM Units WHERE ID = 5")).toString(), QStringLiteral("Lobby"));
    // The change carries the four zones over and adds none, although the new model is a larger
    // one.
    EXPECT_EQ(Count(QStringLiteral("Zones"), QStringLiteral("UnitID = 5")), 4);
    // Bit 4 stands for unit 5, so the mask went from 2 to 16.
    EXPECT_EQ(Value(QStringLiteral("SELECT DeviceID FROM Events")).toInt(), 16);
    // Counted from 0 as in the leave pass: these are the old address 2 and the new address 5.
    EXPECT_TRUE(flags[1] && flags[4]);

    // The same change again with the Buttons table gone: nothing of it stays, the flags stay clear.
    for (int id : {5, 6}) PutUnit(id, 0);
    PutUnit(2, 6504, {}, QStringLiteral("Lobby"));
    // Renumbering needs this table, so the call fails after the planning, at a point where a
    // change to the project is under way.
    Exec(QStringLiteral("DROP TABLE Buttons"));
    // Taken after the rows were reset, so the comparison is with the state right before the
    // failing call.
    const auto types = Types();
    const auto addresses = Addresses();
    bool flags2[9] = {};
    EXPECT_THROW(ChangeUnitModel(gProjectDB, 2, 7516, UnitListKind::Programmable, flags2, {}), jet::Error);
    EXPECT_EQ(Types(), types);
    EXPECT_EQ(Addresses(), addresses);
    // Still 16 from the first run: the failed change left the event alone.
    EXPECT_EQ(Value(QStringLiteral("SELECT DeviceID FROM Events")).toInt(), 16);
    // No parked row may stay in Units under the spare number 9 either.
    EXPECT_EQ(Count(QStringLiteral("Units"), QStringLiteral("ID = 9")), 0);
    // Flags set for a change that was undone would make a later leave pass rework units that did
    // not change.
    for (bool f : flags2) EXPECT_FALSE(f);
}

TEST_F(SetupTest, TalksToToggleRefusesTheOwnCell) {
    // The result tells whether the flag was switched. Two calls bring it back to where it was, and
    // the cell of a unit with itself is refused with false.
    EXPECT_TRUE(ToggleTalksTo(gProjectDB, 1, 2));
    EXPECT_TRUE(Value(QStringLiteral("SELECT ID2 FROM Units WHERE ID = 1")).toBool());
    EXPECT_TRUE(ToggleTalksTo(gProjectDB, 1, 2));
    EXPECT_FALSE(Value(QStringLiteral("SELECT ID2 FROM Units WHERE ID = 1")).toBool());
    EXPECT_FALSE(ToggleTalksTo(gProjectDB, 3, 3));
}

// The steps build on each other: the panels and circuits left by one block are the start of the
// next, so a block can't be moved or removed alone.
TEST_F(SetupTest, PanelServiceFirstPanelAddressesCountsAndDeletion) {
    // No panels: No adds nothing, Yes adds PANEL 1 with three new circuits.
    EXPECT_EQ(EnsureFirstPanel(gProjectDB, [] { return false; }), FirstPanelOutcome::Declined);
    EXPECT_EQ(Count(QStringLiteral("Panels")), 0);
    EXPECT_EQ(EnsureFirstPanel(gProjectDB, [] { return true; }), FirstPanelOutcome::Added);
    EXPECT_EQ(gSaved, vb::False);
    EXPECT_EQ(Value(QStringLiteral("SELECT PanelName FROM Panels WHERE Address = 1")).toString(), QStringLiteral("PANEL 1"));
    EXPECT_EQ(Count(QStringLiteral("Dimmers"), QStringLiteral("Panel = 1 AND LoadType = 1 AND UnitID = 0 AND ZoneID = 0 AND CircuitName = ''")), 3);
    // With a panel present there is nothing to ask, so an empty callback will do.
    EXPECT_EQ(EnsureFirstPanel(gProjectDB, {}), FirstPanelOutcome::HadPanels);

    // Panels that all have no circuits: Yes adds nothing.
    Exec(QStringLiteral("UPDATE Panels SET CircuitCount = 0"));
    // Panels exist, but none has circuits. The outcome differs from Added even though the answer
    // was yes.
    EXPECT_EQ(EnsureFirstPanel(gProjectDB, [] { return true; }), FirstPanelOutcome::StillNone);
    Exec(QStringLiteral("UPDATE Panels SET CircuitCount = 3"));

    // New addresses: the highest of all panels + 1, even past a panel without circuits.
    Exec(QStringLiteral("INSERT INTO Panels (ID, Address, PanelName, CircuitCount) VALUES (5, 5, 'X', 0)"));
    // 5 is the highest address and 1 the next below it; the gap between them is not filled.
    EXPECT_EQ(NextPanelAddress(gProjectDB), 6);
    Exec(QStringLiteral("DELETE * FROM Panels WHERE Address = 5"));
    // Only panel 1 is left, so the next address is 1 + 1.
    EXPECT_EQ(NextPanelAddress(gProjectDB), 2);
    AddPanel(gProjectDB, 2);

    // Count changes: up, down without and with assigned circuits above, "No", the same count.
    gSaved = vb::True;
    // Growing from 3 to 12 loses no assignment, so no question is needed.
    EXPECT_EQ(ChangeCircuitCount(gProjectDB, 1, 12, {}), CountChange::Changed);
    EXPECT_EQ(Count(QStringLiteral("Dimmers"), QStringLiteral("Panel = 1")), 12);
    EXPECT_EQ(PanelCircuitCount(gProjectDB, 1), 12);
    EXPECT_EQ(gSaved, vb::False);
    // Circuits 9 to 12 are unassigned and may go without asking; the callback fails the test if it
    // is called.
    EXPECT_EQ(ChangeCircuitCount(gProjectDB, 1, 8, [] { ADD_FAILURE() << "asked"; return false; }), CountChange::Changed);
    EXPECT_EQ(Value(QStringLiteral("SELECT Max(Dimmer) FROM Dimmers WHERE Panel = 1")).toInt(), 8);
    // One assigned circuit on each side of the coming limit of 4: 3 stays, 6 would be lost and has
    // to bring up the question.
    Exec(QStringLiteral("UPDATE Dimmers SET UnitID = 1, ZoneID = 7 WHERE Panel = 1 AND Dimmer IN (3, 6)"));
    EXPECT_EQ(ChangeCircuitCount(gProjectDB, 1, 4, [] { return false; }), CountChange::Declined);
    // After a No both the count in Panels and the circuit rows must be as before.
    EXPECT_EQ(PanelCircuitCount(gProjectDB, 1), 8);
    EXPECT_EQ(Count(QStringLiteral("Dimmers"), QStringLiteral("Panel = 1")), 8);
    EXPECT_EQ(ChangeCircuitCount(gProjectDB, 1, 8, {}), CountChange::Unchanged);
    int asked = 0;
    // Counts the calls, since the result alone would not show whether the question was asked, or
    // asked twice.
    EXPECT_EQ(ChangeCircuitCount(gProjectDB, 1, 4, [&] { ++asked; return true; }), CountChange::Changed);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Count(QStringLiteral("Dimmers"), QStringLiteral("Panel = 1")), 4);
    // The circuit below the limit keeps its zone.
    EXPECT_EQ(Value(QStringLiteral("SELECT ZoneID FROM Dimmers WHERE Panel = 1 AND Dimmer = 3")).toInt(), 7);
    // A missing circuit row below the count comes back with the next change.
    Exec(QStringLiteral("DELETE * FROM Dimmers WHERE Panel = 1 AND Dimmer = 2"));
    // Rows 1, 3 and 4 are there: the step to 3 removes 4 and brings 2 back. Circuit 3 is assigned
    // but within the new count, so there is no question.
    EXPECT_EQ(ChangeCircuitCount(gProjectDB, 1, 3, {}), CountChange::Changed);
    EXPECT_EQ(Value(QStringLiteral("SELECT Count(*) FROM Dimmers WHERE Panel = 1 AND Dimmer <= 3")).toInt(), 3);

    // Deleting a panel takes its circuits and leaves the others.
    gSaved = vb::True;
    DeletePanelAndCircuits(gProjectDB, 1);
    EXPECT_EQ(Count(QStringLiteral("Panels")), 1);
    EXPECT_EQ(Count(QStringLiteral("Dimmers"), QStringLiteral("Panel = 1")), 0);
    // The three circuits that came with AddPanel for panel 2.
    EXPECT_EQ(Count(QStringLiteral("Dimmers"), QStringLiteral("Panel = 2")), 3);
    EXPECT_EQ(gSaved, vb::False);
}

// Checks that a circuit's zone fits its unit after an assignment, and that the sort clauses are
// valid SQL.
TEST_F(SetupTest, CircuitUnitAssignmentAndSortClauses) {
    PutUnit(1, 6504);
    MakeZones(1, 2);
    AddPanel(gProjectDB, 1);
    // The ID of the zone numbered 1, which a circuit must get as default when it is given this
    // unit.
    const int first = Value(QStringLiteral("SELECT ID FROM Zones WHERE UnitID = 1 AND Zone = 1")).toInt();
    EXPECT_TRUE(AssignCircuitUnit(gProjectDB, 1, 2, 1));
    EXPECT_EQ(Value(QStringLiteral("SELECT ZoneID FROM Dimmers WHERE Panel = 1 AND Dimmer = 2")).toInt(), first);
    // "---" and a unit without zones leave no zone of another unit behind.
    EXPECT_FALSE(AssignCircuitUnit(gProjectDB, 1, 2, 3));
    EXPECT_EQ(Value(QStringLiteral("SELECT ZoneID FROM Dimmers WHERE Panel = 1 AND Dimmer = 2")).toInt(), 0);
    EXPECT_FALSE(AssignCircuitUnit(gProjectDB, 1, 2, 0));
    EXPECT_EQ(Value(QStringLiteral("SELECT UnitID FROM Dimmers WHERE Panel = 1 AND Dimmer = 2")).toInt(), 0);

    // The arguments are the first and last grid column. Columns 4 to 8 give UnitID twice, ZoneID
    // twice and LoadType, and the repeats stay in the clause. A start of -1 gives no clause.
    EXPECT_EQ(DimmerSortClause(3, 3), QStringLiteral(" ORDER BY CircuitName"));
    EXPECT_EQ(DimmerSortClause(4, 8), QStringLiteral(" ORDER BY UnitID,UnitID,ZoneID,ZoneID,LoadType"));
    EXPECT_EQ(DimmerSortClause(-1, 2), QString());
    // The clause brings its own leading space, so it can be appended directly and an empty one
    // leaves a valid query.
    EXPECT_EQ(DimmerQuery(2, DimmerSortClause(3, 3)), QStringLiteral("SELECT * FROM Dimmers WHERE Panel = 2 ORDER BY CircuitName"));
    // Every clause the grid can make is accepted by the engine.
    for (int a = 0; a <= 8; ++a)
        for (int b = a; b <= 8; ++b) EXPECT_NO_THROW(gProjectDB.OpenRecordset(DimmerQuery(1, DimmerSortClause(a, b)), jet::dbOpenSnapshot));
}
