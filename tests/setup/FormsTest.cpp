// The unit lists and the panel windows driven through their views, prompts scripted.
#include "SetupFixture.h"

#include "common/PromptScript.h"
#include "platform/jet/datacontrol.h"
#include "platform/vb.h"
#include "project/EditorGlobals.h"
#include "project/ProjectGlobals.h"
#include "project/QTVKPX.h"
#include "setup/PanelService.h"
#include "setup/frmLoadSchedule.h"
#include "setup/frmMains.h"
#include "shell/EditRouter.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>
#include <functional>

namespace {

// The data sources are set before the form is fetched and shown. Events are then run, so work
// posted while showing is finished before a test looks at the form.
template <typename T>
T* Open(const QString& name) {
    SetFormDataSources(name);
    auto* f = forms::Forms::Get<T>(name);
    if (f) f->Show();
    QApplication::processEvents();
    return f;
}

// The press goes straight to the widget, whatever has the focus, and is handled before this
// returns. No release follows.
void Key(QWidget* w, int key, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
}

// A click and an arrow key both end in a change of the current cell, so setting it here stands for
// either. Rows count from 0: row 0 is unit 1.
void MoveTo(UnitListForm* f, int row, int col) {
    f->tdbgridMains->selectionModel()->setCurrentIndex(f->Model()->index(row, col), QItemSelectionModel::ClearAndSelect);
}

}  // namespace

class SetupFormsTest : public SetupTest {
protected:
    // Each partner has its own column in Units: Talks(1, 2) reads ID2 from the row of unit 1. The
    // result is folded to -1 or 0, and a NULL reads as 0.
    int Talks(int row, int n) { return Value(QStringLiteral("SELECT ID%1 FROM Units WHERE ID = %2").arg(n).arg(row)).toBool() ? -1 : 0; }
};

TEST_F(SetupFormsTest, ProgrammableListShowsModelsAddressesAndCoversFromTheRows) {
    PutUnit(1, 6104);
    PutUnit(3, 7516, QStringLiteral("3,4"), QStringLiteral("Hall"));
    // Type -1 marks address 4 as the further address of the two-address unit at 3. That is why row
    // 3, counted from 0, is expected to be covered below.
    PutUnit(4, -1);
    auto* f = Open<frmMains>(QStringLiteral("frmMains"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Caption(), QStringLiteral("Control Units in this System"));
    EXPECT_EQ(gActiveForm, QStringLiteral("frmMains"));
    UnitGridModel* m = f->Model();
    EXPECT_EQ(m->index(2, ucType).data().toString(), QStringLiteral("QTV-7516"));
    EXPECT_EQ(m->index(2, ucAddress).data().toString(), QStringLiteral("A3,4"));
    EXPECT_EQ(m->headerData(ucTalks1 + 2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("A3,4"));
    EXPECT_TRUE(f->tdbgridMainsTalksTo->isColumnHidden(ucTalks1 + 3));  // the further address has no column
    EXPECT_TRUE(m->RowCovered(3));
    EXPECT_TRUE(m->TalksCellCovered(0, ucTalks1 + 1));   // hundreds digit 1: no talks-to
    EXPECT_FALSE(m->TalksCellCovered(1, ucTalks1));
    EXPECT_FALSE(m->index(3, ucType).flags() & Qt::ItemIsEditable);  // a further address's model is not edited
    EXPECT_FALSE(m->index(1, ucTalks1 + 1).data(Qt::CheckStateRole).isValid());  // own cell: no box

    // frmSystem of a time-clock project: the left columns only, the address as stored.
    gProjectType = 2;
    auto* s = Open<frmSystem>(QStringLiteral("frmSystem"));
    ASSERT_TRUE(s);
    // The time-clock form has no talks-to grid at all, so this pointer stays null and the grid
    // can't be used on this form.
    EXPECT_EQ(s->tdbgridMainsTalksTo, nullptr);
    EXPECT_EQ(s->Model()->index(2, ucAddress).data().toString(), QStringLiteral("3,4"));
}

TEST_F(SetupFormsTest, TalksToTogglesByArrivalDoubleClickAndSpaceButNeverTheOwnCell) {
    PutUnit(1, 6504);
    PutUnit(2, 6504);
    auto* f = Open<frmMains>(QStringLiteral("frmMains"));
    ASSERT_TRUE(f);
    // Activation itself changes nothing.
    EXPECT_EQ(Talks(1, 1), 0);
    // The flag is set back first, so that the False below can come from nothing but the move onto
    // the cell.
    gSaved = vb::True;
    MoveTo(f, 0, ucTalks1 + 1);  // click or arrow onto row 1, unit 2
    EXPECT_EQ(Talks(1, 2), -1);
    EXPECT_EQ(gSaved, vb::False);
    // Each accepted action flips the stored value once: the arrival made it -1, Space makes it 0,
    // and the double click further down makes it -1 again.
    Key(f->tdbgridMainsTalksTo, Qt::Key_Space, QStringLiteral(" "));
    EXPECT_EQ(Talks(1, 2), 0);
    Key(f->tdbgridMainsTalksTo, Qt::Key_X, QStringLiteral("x"));  // letters do nothing
    EXPECT_EQ(Talks(1, 2), 0);
    emit f->tdbgridMainsTalksTo->doubleClicked(f->Model()->index(0, ucTalks1 + 1));
    EXPECT_EQ(Talks(1, 2), -1);
    // Arriving at the own cell goes back and says why.
    MoveTo(f, 1, ucTalks1 + 1);
    EXPECT_EQ(Talks(2, 2), 0);
    EXPECT_EQ(f->Pnl_Status->text(), QStringLiteral("You cannot change the communication assignment of a unit to itself."));
    // The current cell was in row 0 before the move, so going back means row 0 again. The double
    // click that follows is sent for the own cell directly, to show that this way is refused as
    // well.
    EXPECT_EQ(f->tdbgridMains->selectionModel()->currentIndex().row(), 0);
    emit f->tdbgridMainsTalksTo->doubleClicked(f->Model()->index(1, ucTalks1 + 1));
    EXPECT_EQ(Talks(2, 2), 0);
}

TEST_F(SetupFormsTest, CoveredRowsAreSkippedTheWayTheUserWent) {
    PutUnit(2, 7516, QStringLiteral("2,3"));
    PutUnit(3, -1);
    PutUnit(7, 7516, QStringLiteral("7,8"));
    PutUnit(8, -1);
    auto* f = Open<frmMains>(QStringLiteral("frmMains"));
    MoveTo(f, 1, ucName);
    // Where a covered row sends the user depends on the row left behind. Coming from row 1, row 2
    // passes on to row 3; coming from row 3, the same target leads to row 1. The order of these
    // moves therefore matters.
    MoveTo(f, 2, ucName);  // down onto row 3 (0-based 2)
    EXPECT_EQ(f->tdbgridMains->selectionModel()->currentIndex().row(), 3);
    MoveTo(f, 2, ucName);  // up onto it
    EXPECT_EQ(f->tdbgridMains->selectionModel()->currentIndex().row(), 1);
    MoveTo(f, 6, ucName);
    // There is no row below the last one to pass on to, so the move ends on row 6, the first
    // address of the same unit.
    MoveTo(f, 7, ucName);  // the last row is covered: back to row 6
    EXPECT_EQ(f->tdbgridMains->selectionModel()->currentIndex().row(), 6);
}

TEST_F(SetupFormsTest, ModelPicksReshapeTheListAndLeavingAppliesThem) {
    // Addresses 5 and 6 are left free, the one gap wide enough for a two-address model. Unit 2
    // can't grow in place because address 3 is taken.
    for (int id : {1, 3, 4, 7, 8}) PutUnit(id, 6504);
    PutUnit(2, 6504, {}, QStringLiteral("Lobby"));
    auto* f = Open<frmMains>(QStringLiteral("frmMains"));
    UnitGridModel* m = f->Model();
    gSaved = vb::True;
    {
        PromptScript p;
        p.MsgBox(QStringLiteral("2 consecutive addresses have been located beginning at address 5."));
        EXPECT_TRUE(m->setData(m->index(1, ucType), 7516, Qt::EditRole));
    }
    // The picked unit itself moves to 5 and 6 and leaves address 2 empty, while its neighbours
    // stay where they are. Both the old and the new place are marked as changed, and the selection
    // follows the unit to row 4.
    EXPECT_EQ(Types(), (std::vector<int>{6504, 0, 6504, 6504, 7516, -1, 6504, 6504}));
    EXPECT_EQ(gSaved, vb::False);
    EXPECT_TRUE(gUnitModelChanged[1] && gUnitModelChanged[4]);
    EXPECT_EQ(f->tdbgridMains->selectionModel()->currentIndex().row(), 4);
    EXPECT_EQ(m->index(4, ucAddress).data().toString(), QStringLiteral("A5,6"));
    {
        PromptScript p;
        p.MsgBox(QStringLiteral("You do not have 3 addresses"));
        // After the move address 2 is the last free one, so three in a row can't be found. The
        // stored type stays 6504, yet the mark for unit 1 is set even though the pick was refused.
        m->setData(m->index(0, ucType), 7524, Qt::EditRole);
    }
    EXPECT_EQ(Types()[0], 6504);
    EXPECT_TRUE(gUnitModelChanged[0]);

    // A small model: only the mark; Done applies the zones.
    m->setData(m->index(2, ucType), 6508, Qt::EditRole);
    EXPECT_EQ(Types()[2], 6508);
    // The type is stored at once but the zones are not: they are still missing here and appear
    // when Done applies the marked models, 8 for unit 3 and 16 for the moved unit 5.
    const int before = Count(QStringLiteral("Zones"), QStringLiteral("UnitID = 3"));
    EXPECT_EQ(before, 0);
    f->cmdDone_Click();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(Count(QStringLiteral("Zones"), QStringLiteral("UnitID = 3")), 8);
    EXPECT_EQ(Count(QStringLiteral("Zones"), QStringLiteral("UnitID = 5")), 16);
    // The description is capped at the field's size.
    m->setData(m->index(0, ucName), QString(40, QLatin1Char('x')), Qt::EditRole);
    // The 40 characters typed are cut to 32 when stored; the edit is not rejected.
    EXPECT_EQ(Value(QStringLiteral("SELECT Name FROM Units WHERE ID = 1")).toString().size(), 32);
}

TEST_F(SetupFormsTest, ASaveKeepsTheUnitListAndRunsItsLeaveStepsFirst) {
    PutUnit(1, 6504);
    auto* f = Open<frmMains>(QStringLiteral("frmMains"));
    f->Model()->setData(f->Model()->index(0, ucType), 6506, Qt::EditRole);
    RememberOpenForms();
    EXPECT_TRUE(forms::Forms::IsLoaded(QStringLiteral("frmMains")));
    // The zones must exist before RefreshOpenForms is called. A save copies the project between
    // the two calls, and would otherwise store the new model without its 6 zones.
    EXPECT_EQ(Count(QStringLiteral("Zones"), QStringLiteral("UnitID = 1")), 6);
    RefreshOpenForms();
    EXPECT_EQ(f->Model()->index(0, ucType).data().toString(), QStringLiteral("QTV-6506"));
    EXPECT_TRUE(gUnitModelChanged[0]);  // a save keeps the marks
    UnloadProjectForms();
    EXPECT_FALSE(forms::Forms::IsLoaded(QStringLiteral("frmMains")));
    EXPECT_FALSE(gUnitModelChanged[0]);  // closing the project clears them
}

TEST_F(SetupFormsTest, PanelWindowAsksForTheFirstPanelAndShowsTheReference) {
    {
        PromptScript p;
        p.MsgBox(QStringLiteral("There are no power panels in the system."), ui::vbNo);
        // The returned pointer is not kept, because answering No unloads the window. The deletes
        // are flushed before IsLoaded is asked, so that a deletion still waiting can't blur the
        // answer.
        Open<frmLoadSchedule>(QStringLiteral("frmLoadSchedule"));
        QApplication::processEvents();
    }
    FlushDeletes();
    EXPECT_FALSE(forms::Forms::IsLoaded(QStringLiteral("frmLoadSchedule")));
    EXPECT_EQ(Count(QStringLiteral("Panels")), 0);

    PutUnit(1, 6504, {}, QStringLiteral("Stage"));
    MakeZones(1, 4);
    frmLoadSchedule* f = nullptr;
    {
        PromptScript p;
        p.MsgBox(QStringLiteral("There are no power panels in the system."), ui::vbYes);
        // Answering Yes creates panel 1 with three circuits, and opens the reference window beside
        // the panel window.
        f = Open<frmLoadSchedule>(QStringLiteral("frmLoadSchedule"));
    }
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Caption(), QStringLiteral("Dimmer Panel Assignment"));
    EXPECT_EQ(f->tdbgridPanels->model()->rowCount(), 1);
    EXPECT_EQ(f->tdbgridDimmers->model()->rowCount(), 3);
    EXPECT_EQ(gCurrentPanelAddress, 1);
    EXPECT_EQ(f->tdbgridDimmers->model()->index(0, dcUnit).data().toString(), QStringLiteral("---"));
    EXPECT_EQ(f->tdbgridDimmers->model()->index(0, dcLoadType).data().toString(), QStringLiteral("  Incandescent      INC"));
    auto* ref = forms::Forms::Find(QStringLiteral("frmRefControl"));
    ASSERT_TRUE(ref);
    auto* units = ref->findChild<QTableView*>(QStringLiteral("tdbgridUnits"));
    EXPECT_EQ(units->model()->index(0, 1).data().toString(), QStringLiteral("A1"));
    EXPECT_EQ(ref->findChild<QTableView*>(QStringLiteral("tdbgridZones"))->model()->rowCount(), 4);

    // Add a panel: address 2, selected.
    f->cmdAddPanel_Click();
    EXPECT_EQ(Value(QStringLiteral("SELECT PanelName FROM Panels WHERE Address = 2")).toString(), QStringLiteral("PANEL 2"));
    EXPECT_EQ(gCurrentPanelAddress, 2);

    // A unit chosen for a circuit takes its first zone; the zone picker sits over the Zone cell.
    QAbstractItemModel* d = f->tdbgridDimmers->model();
    // Row 1 is circuit 2 of the panel just added. Choosing a unit also assigns that unit's first
    // zone, so the circuit never sits with a unit and no zone here.
    d->setData(d->index(1, dcUnit), 1, Qt::EditRole);
    QApplication::processEvents();
    // Dimmers hold the ID of a Zones row, not the zone number shown to the user, so the expected
    // value has to be looked up.
    const int zone1 = Value(QStringLiteral("SELECT ID FROM Zones WHERE UnitID = 1 AND Zone = 1")).toInt();
    EXPECT_EQ(Value(QStringLiteral("SELECT ZoneID FROM Dimmers WHERE Panel = 2 AND Dimmer = 2")).toInt(), zone1);
    f->tdbgridDimmers->selectionModel()->setCurrentIndex(d->index(1, dcZone), QItemSelectionModel::ClearAndSelect);
    ASSERT_TRUE(f->Cmbzones->isVisible());
    EXPECT_EQ(f->Cmbzones->count(), 4);
    EXPECT_EQ(f->Cmbzones->currentText(), QStringLiteral("1"));
    f->Cmbzones->setCurrentIndex(2);
    // Qt emits activated for a choice made by the user, not for setCurrentIndex, so the signal is
    // sent by hand. Entry 2 is zone 3, as the list starts at zone 1.
    emit f->Cmbzones->activated(2);
    const int zone3 = Value(QStringLiteral("SELECT ID FROM Zones WHERE UnitID = 1 AND Zone = 3")).toInt();
    EXPECT_EQ(Value(QStringLiteral("SELECT ZoneID FROM Dimmers WHERE Panel = 2 AND Dimmer = 2")).toInt(), zone3);
    {
        // A circuit without a unit: the message, and an empty picker.
        PromptScript p;
        p.MsgBox(QStringLiteral("No Zones!"));
        // Circuit 1 has no unit. The move to its name cell comes first, so that the step onto the
        // Zone cell is made within the same row.
        f->tdbgridDimmers->selectionModel()->setCurrentIndex(d->index(0, dcCircuitName), QItemSelectionModel::ClearAndSelect);
        f->tdbgridDimmers->selectionModel()->setCurrentIndex(d->index(0, dcZone), QItemSelectionModel::ClearAndSelect);
    }

    // Sorting by a heading click.
    emit f->tdbgridDimmers->horizontalHeader()->sectionClicked(dcCircuitName);
    EXPECT_EQ(f->dataDimmers->RecordSource(), QStringLiteral("SELECT * FROM Dimmers WHERE Panel = 2 ORDER BY CircuitName"));
    EXPECT_EQ(f->lblSort[1]->text(), QStringLiteral("Sorted by:  Circuit Name"));

    // Count change with an assigned circuit above: "No" keeps 3 rows... set to 12, then back to 4 and No.
    QAbstractItemModel* pm = f->tdbgridPanels->model();
    pm->setData(pm->index(1, 2), 12, Qt::EditRole);
    QApplication::processEvents();
    EXPECT_EQ(Count(QStringLiteral("Dimmers"), QStringLiteral("Panel = 2")), 12);
    // Circuit 10 gets a zone so that the cut from 12 to 4, which would delete circuits 5 to 12,
    // takes an assigned one with it. That is what brings up the question.
    Exec(QStringLiteral("UPDATE Dimmers SET ZoneID = 1 WHERE Panel = 2 AND Dimmer = 10"));
    {
        PromptScript p;
        p.MsgBox(QStringLiteral("Assigned dimmers will be deleted! Continue?"), ui::vbNo);
        pm->setData(pm->index(1, 2), 4, Qt::EditRole);
        QApplication::processEvents();
    }
    EXPECT_EQ(Count(QStringLiteral("Dimmers"), QStringLiteral("Panel = 2")), 12);
    // After No the cell has to show 12 again, in step with the rows that were kept, and not the
    // refused 4.
    EXPECT_EQ(f->tdbgridPanels->model()->index(1, 2).data().toInt(), 12);

    // Edit > Delete on the current panel.
    gSaved = vb::True;
    {
        PromptScript p;
        p.MsgBox(QStringLiteral("Do you really want to delete this panel and all its dimmers from the system?"), ui::vbYes);
        EditMenu(editDelete, f);
    }
    EXPECT_EQ(Count(QStringLiteral("Panels"), QStringLiteral("Address = 2")), 0);
    EXPECT_EQ(Count(QStringLiteral("Dimmers"), QStringLiteral("Panel = 2")), 0);
    EXPECT_EQ(gSaved, vb::False);
    EXPECT_EQ(f->tdbgridPanels->model()->rowCount(), 1);

    // A save keeps both windows, on the same panel.
    RememberOpenForms();
    RefreshOpenForms();
    EXPECT_TRUE(forms::Forms::IsLoaded(QStringLiteral("frmLoadSchedule")));
    EXPECT_TRUE(forms::Forms::IsLoaded(QStringLiteral("frmRefControl")));
    EXPECT_EQ(f->tdbgridDimmers->model()->rowCount(), 3);

    // Done unloads this window and takes the reference window with it, unlike the unit list, which
    // Done merely hides.
    f->cmdDone_Click();
    FlushDeletes();
    EXPECT_FALSE(forms::Forms::IsLoaded(QStringLiteral("frmLoadSchedule")));
    EXPECT_FALSE(forms::Forms::IsLoaded(QStringLiteral("frmRefControl")));
}

TEST_F(SetupFormsTest, TimeClockListShiftsAndTheCloseBoxRunsTheLeaveSteps) {
    gProjectType = 2;
    for (int id : {1, 2, 4, 6, 7, 8}) PutUnit(id, 6104);
    MakeZones(2, 4);
    auto* f = Open<frmSystem>(QStringLiteral("frmSystem"));
    ASSERT_TRUE(f);
    {
        PromptScript p;
        p.MsgBox(QStringLiteral("2 consecutive addresses are needed to add this model to your system."));
        f->Model()->setData(f->Model()->index(0, ucType), 7116, Qt::EditRole);
    }
    // This project type makes room by shifting instead of moving the picked unit: unit 1 grows in
    // place, the unit at 2 goes to the free address 3, and address 5 stays free.
    EXPECT_EQ(Types(), (std::vector<int>{7116, -1, 6104, 6104, 0, 6104, 6104, 6104}));
    EXPECT_EQ(Count(QStringLiteral("Zones"), QStringLiteral("UnitID = 3")), 4);  // the shifted unit kept its zones
    EXPECT_TRUE(gUnitModelChanged[2]);
    EXPECT_TRUE(f->Model()->RowCovered(1));
    // The reason passed is that of the close box. The leave steps must run on this way out too,
    // which the 16 zones of the new model at unit 1 show.
    forms::Forms::Unload(f, forms::vbFormControlMenu);
    FlushDeletes();
    EXPECT_FALSE(forms::Forms::IsLoaded(QStringLiteral("frmSystem")));
    EXPECT_EQ(Count(QStringLiteral("Zones"), QStringLiteral("UnitID = 1")), 16);
    // The four zones made for unit 2 went to address 3 with their unit, so none may be left at the
    // address that unit 1 now covers.
    EXPECT_EQ(Count(QStringLiteral("Zones"), QStringLiteral("UnitID = 2")), 0);
}

TEST_F(SetupFormsTest, PanelWindowComesBackOnItsPanelAfterASaveMadeElsewhere) {
    PutUnit(1, 6504);
    MakeZones(1, 2);
    AddPanel(gProjectDB, 1);
    AddPanel(gProjectDB, 2);
    auto* f = Open<frmLoadSchedule>(QStringLiteral("frmLoadSchedule"));
    ASSERT_TRUE(f);
    // Row 1 is panel 2. A panel other than the first is chosen so that falling back to the first
    // one after the save would be noticed.
    f->tdbgridPanels->selectionModel()->setCurrentIndex(f->tdbgridPanels->model()->index(1, 1), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(gCurrentPanelAddress, 2);
    gActiveForm = QStringLiteral("frmProjInfo");  // another editor was active when the save ran
    RememberOpenForms();
    RefreshOpenForms();
    // The panel window was not in front during the save, so its activation comes later. It must
    // keep panel 2 both in the global address and in the grid's selection.
    f->Form_Activate();
    EXPECT_EQ(gCurrentPanelAddress, 2);
    EXPECT_EQ(f->tdbgridPanels->selectionModel()->currentIndex().row(), 1);
    EXPECT_EQ(f->tdbgridDimmers->model()->rowCount(), 3);
    // Typing in the count cell beeps and changes nothing; the name is capped.
    f->tdbgridPanels->selectionModel()->setCurrentIndex(f->tdbgridPanels->model()->index(1, 2), QItemSelectionModel::ClearAndSelect);
    // The count changes through the model's setData, as other tests do it, and not by typed
    // digits: the panel still has its 3 circuits.
    Key(f->tdbgridPanels, Qt::Key_9, QStringLiteral("9"));
    EXPECT_EQ(PanelCircuitCount(gProjectDB, 2), 3);
    gSaved = vb::True;
    f->tdbgridPanels->model()->setData(f->tdbgridPanels->model()->index(1, 1), QString(40, QLatin1Char('p')), Qt::EditRole);
    EXPECT_EQ(Value(QStringLiteral("SELECT PanelName FROM Panels WHERE Address = 2")).toString().size(), 32);
    EXPECT_EQ(gSaved, vb::False);
}

TEST_F(SetupFormsTest, PanelWindowsBehindAnotherEditorShowTheirRowsAgainAfterASave) {
    PutUnit(1, 6504, {}, QStringLiteral("Stage"));
    MakeZones(1, 2);
    AddPanel(gProjectDB, 1);
    Exec(QStringLiteral("UPDATE Dimmers SET UnitID = 1, CircuitName = 'Stage L' WHERE Panel = 1 AND Dimmer = 1"));
    auto* f = Open<frmLoadSchedule>(QStringLiteral("frmLoadSchedule"));
    ASSERT_TRUE(f);
    auto* ref = forms::Forms::Find(QStringLiteral("frmRefControl"));
    ASSERT_TRUE(ref);
    auto* units = ref->findChild<QTableView*>(QStringLiteral("tdbgridUnits"));
    auto* zones = ref->findChild<QTableView*>(QStringLiteral("tdbgridZones"));
    // What both windows show, cell by cell.
    auto shown = [&] {
        QStringList cells;
        for (QTableView* grid : {f->tdbgridPanels, f->tdbgridDimmers, units, zones}) {
            QAbstractItemModel* m = grid->model();
            // Each text is prefixed with its grid's name, so equal texts in two grids stay apart.
            // Hidden columns are left out, as the user doesn't see them.
            for (int r = 0; r < m->rowCount(); ++r)
                for (int c = 0; c < m->columnCount(); ++c)
                    if (!grid->isColumnHidden(c)) cells << grid->objectName() + QLatin1Char(':') + m->index(r, c).data().toString();
        }
        return cells;
    };
    const QStringList before = shown();
    // These three guard the comparison below: two snapshots of empty grids would be equal as well
    // and prove nothing.
    ASSERT_TRUE(before.contains(QStringLiteral("tdbgridDimmers:Stage L")));
    ASSERT_TRUE(before.contains(QStringLiteral("tdbgridUnits:Stage")));
    ASSERT_TRUE(before.contains(QStringLiteral("tdbgridZones:Z1-2")));
    // A save while another editor is in front: neither window is activated again, and both show
    // their rows as before.
    gActiveForm = QStringLiteral("frmKRVN");
    RememberOpenForms();
    RefreshOpenForms();
    // Joined into one standard string, a difference is printed by the test library as readable
    // text.
    EXPECT_EQ(shown().join(QLatin1Char('|')).toStdString(), before.join(QLatin1Char('|')).toStdString());
    EXPECT_EQ(f->tdbgridDimmers->model()->index(0, dcUnit).data().toString().toStdString(), "A1");
}

// After a save the windows on their data read their rows again. A read that fails is said once, in
// words, with the engine's reason, and the grid shows no rows rather than rows of the working copy the
// save closed; a save after which they can be read shows them again. The reference window beside the
// panels and the unit list, each with the stored query it reads gone.
TEST_F(SetupFormsTest, AWindowThatCannotReadItsRowsAgainAfterASaveSaysSo) {
    struct Case {
        const char* name;
        const char* query;
        std::function<QAbstractItemModel*()> open;  // the grid's rows
    };
    const Case cases[] = {
        {"the reference window", "ActiveUnitsInSystem",
         [] {
             // The panel is added first because the panel window asks a question when there is
             // none, and the reference window opens along with it.
             AddPanel(gProjectDB, 1);
             // The cast makes every return of this lambda deduce the same type, which the language
             // requires when no return type is written.
             if (!Open<frmLoadSchedule>(QStringLiteral("frmLoadSchedule"))) return static_cast<QAbstractItemModel*>(nullptr);
             forms::Form* ref = forms::Forms::Find(QStringLiteral("frmRefControl"));
             auto* units = ref ? ref->findChild<QTableView*>(QStringLiteral("tdbgridUnits")) : nullptr;
             return units ? units->model() : nullptr;
         }},
        {"the unit list", "UnitsInSystem",
         [] {
             auto* f = Open<frmMains>(QStringLiteral("frmMains"));
             return f ? static_cast<QAbstractItemModel*>(f->Model()) : nullptr;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PutUnit(1, 6504, {}, QStringLiteral("Stage"));
        MakeZones(1, 2);
        QAbstractItemModel* rows = c.open();
        ASSERT_TRUE(rows);
        // The count taken now is the yardstick for the last step, and it must not be 0, or the
        // empty grid after the failed read would look no different.
        const int shown = rows->rowCount();
        ASSERT_GT(shown, 0);

        const QString query = QLatin1String(c.query);
        // The query's text is kept before the query is deleted, since it is needed to create the
        // same query again for the second save.
        const QString sql = gProjectDB.GetQueryDef(query).SQL;
        gProjectDB.DeleteQueryDef(query);
        gActiveForm = QStringLiteral("frmKRVN");  // another editor in front: only the rows are read again
        {
            PromptScript script;
            script.MsgBox(QStringLiteral("could not be read: "));
            RememberOpenForms();
            RefreshOpenForms();
        }
        // The same model pointer is used after both refreshes, so a refresh has to refill the
        // grid's model and not replace it.
        EXPECT_EQ(rows->rowCount(), 0);

        gProjectDB.CreateQueryDef(query, sql);
        {
            PromptScript none;
            RememberOpenForms();
            RefreshOpenForms();
        }
        EXPECT_EQ(rows->rowCount(), shown);
        // The windows of this case are removed so that the next case opens its own and is the one
        // that answers for its missing query.
        forms::Forms::DestroyAll();
        FlushDeletes();
    }
}

TEST_F(SetupFormsTest, DeactivationAppliesModelsAndARangeOfHeadingsSortsTheCircuits) {
    PutUnit(1, 6504);
    auto* f = Open<frmMains>(QStringLiteral("frmMains"));
    f->Model()->setData(f->Model()->index(0, ucType), 6503, Qt::EditRole);
    // Leaving the window for another one applies the marked models just as Done does, but the list
    // stays visible.
    f->Form_Deactivate();
    EXPECT_EQ(Count(QStringLiteral("Zones"), QStringLiteral("UnitID = 1")), 3);
    EXPECT_TRUE(f->isVisible());

    MakeZones(1, 0);
    AddPanel(gProjectDB, 1);
    auto* p = Open<frmLoadSchedule>(QStringLiteral("frmLoadSchedule"));
    ASSERT_TRUE(p);
    QAbstractItemModel* d = p->tdbgridDimmers->model();
    // Whole columns from the unit to the load type are selected, as a drag over the headings would
    // do. The click on the last heading then sorts by the range and not by that one column.
    p->tdbgridDimmers->selectionModel()->select(QItemSelection(d->index(0, dcUnit), d->index(0, dcLoadType)),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Columns);
    emit p->tdbgridDimmers->horizontalHeader()->sectionClicked(dcLoadType);
    // Each selected column adds its field, and two pairs of columns share one, so UnitID and
    // ZoneID come up twice; a repeated sort field doesn't alter the order. The label names the
    // first column of the range.
    EXPECT_EQ(p->DimmerSortClause, QStringLiteral(" ORDER BY UnitID,UnitID,ZoneID,ZoneID,LoadType"));
    EXPECT_EQ(p->lblSort[1]->text(), QStringLiteral("Sorted by:  Control Unit"));
    EXPECT_EQ(d->rowCount(), 3);
}

TEST_F(SetupFormsTest, PanelWindowWithoutUnitsSaysSoAndHides) {
    AddPanel(gProjectDB, 1);
    frmLoadSchedule* p = nullptr;
    {
        PromptScript s;
        s.MsgBox(QStringLiteral("No Units in System!"));
        p = Open<frmLoadSchedule>(QStringLiteral("frmLoadSchedule"));
        QApplication::processEvents();
    }
    ASSERT_TRUE(p);
    // Without units the window stays loaded but hidden, and the reference window is not opened.
    // That differs from answering No to the first panel, which unloads the window.
    EXPECT_TRUE(forms::Forms::IsLoaded(QStringLiteral("frmLoadSchedule")));
    EXPECT_FALSE(p->isVisible());
    EXPECT_FALSE(forms::Forms::IsLoaded(QStringLiteral("frmRefControl")));
}

TEST_F(SetupFormsTest, DeletingFromThePanelGridAsksFirst) {
    PutUnit(1, 6504);
    MakeZones(1, 1);
    for (int a : {1, 2, 3}) AddPanel(gProjectDB, a);
    auto* f = Open<frmLoadSchedule>(QStringLiteral("frmLoadSchedule"));
    ASSERT_TRUE(f);
    f->tdbgridPanels->selectionModel()->setCurrentIndex(f->tdbgridPanels->model()->index(1, 1), QItemSelectionModel::ClearAndSelect);
    {
        PromptScript p;
        p.MsgBox(QStringLiteral("Do you really want to delete this panel and all dimmers from the system?"), ui::vbNo);
        Key(f->tdbgridPanels, Qt::Key_Delete);
    }
    EXPECT_EQ(Count(QStringLiteral("Panels")), 3);
    gSaved = vb::True;
    {
        PromptScript p;
        // The scripted text is just the end of the question asked above, so a part of the message
        // is enough to match it.
        p.MsgBox(QStringLiteral("all dimmers from the system?"), ui::vbYes);
        Key(f->tdbgridPanels, Qt::Key_Delete);
    }
    EXPECT_EQ(Count(QStringLiteral("Panels"), QStringLiteral("Address = 2")), 0);
    EXPECT_EQ(Count(QStringLiteral("Dimmers"), QStringLiteral("Panel = 2")), 0);
    // Three panels of three circuits made 9; deleting panel 2 takes its own 3 and leaves the 6 of
    // panels 1 and 3.
    EXPECT_EQ(Count(QStringLiteral("Dimmers")), 6);
    EXPECT_EQ(gSaved, vb::False);
    EXPECT_EQ(f->tdbgridPanels->model()->rowCount(), 2);
    // A new panel after that takes the highest address + 1, never a deleted one in between.
    f->cmdAddPanel_Click();
    // Panels 1 and 3 remain, so the new address is 3 + 1 = 4, and the freed address 2 stays
    // unused.
    EXPECT_EQ(gCurrentPanelAddress, 4);
}
