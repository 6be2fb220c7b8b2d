// The accessory editor driven through its grids, lists and buttons, on a project opened from the
// shipped template, with every prompt scripted.
#include "AccessoryFixture.h"
#include "common/Accessible.h"
#include "common/Keyboard.h"
#include "common/TableRows.h"

#include "accessories/frmRLZones.h"
#include "accessories/frmRemotes1.h"
#include "platform/events.h"
#include "platform/forms.h"
#include "platform/textcap.h"
#include "project/EditorGlobals.h"
#include "project/ProjectFiles.h"
#include "project/ProjectGlobals.h"
#include "shell/EditRouter.h"
#include "shell/mdiStart.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QWheelEvent>

using accessories::GridView;

namespace {

void Key(QWidget* w, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QString());
    QApplication::sendEvent(w, &press);
}

void Click(GridView* view, int row, int col) {
    const QPoint at = view->visualRect(view->model()->index(row, col)).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, view->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, view->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &release);
}

// Runs `answer` on the picker once it is shown modally.
void WhenPickerShows(std::function<void(frmRLZones*)> answer) {
    QTimer::singleShot(0, [answer] {
        auto* picker = dynamic_cast<frmRLZones*>(forms::Forms::Find(QStringLiteral("frmRLZones")));
        ASSERT_NE(picker, nullptr);
        answer(picker);
    });
}

void SelectZones(frmRLZones* picker, std::initializer_list<int> zones) {
    picker->lstZones->clearSelection();
    for (int i = 0; i < picker->lstZones->count(); ++i) {
        QListWidgetItem* item = picker->lstZones->item(i);
        for (int z : zones)
            if (item->data(Qt::UserRole).toInt() == z) item->setSelected(true);
    }
}

}  // namespace

class EditorTest : public AccessoryTest {
protected:
    frmRemotes1* OpenEditor() {
        mdiStart::Get()->show();
        QAction* item = mdiStart::Get()->Item(QStringLiteral("sAddRemotes"));
        EXPECT_NE(item, nullptr);
        if (!item) return nullptr;
        EXPECT_TRUE(item->isEnabled());
        item->trigger();
        auto* f = dynamic_cast<frmRemotes1*>(forms::Forms::Find(QStringLiteral("frmRemotes1")));
        EXPECT_NE(f, nullptr);
        return f;
    }
    int Byte(int address, int button, int unit) const {
        return Value(QStringLiteral("SELECT ID%1 FROM Buttons WHERE AccessoryID = %2 AND Button = %3").arg(unit).arg(address).arg(button))
            .toInt();
    }
    QString Bytes(int address, int button) const {
        QStringList out;
        for (int i = 1; i <= 8; ++i) out << QString::number(Byte(address, button, i));
        return out.join(QLatin1Char(' '));
    }
    std::vector<int> Buttons(int address) const {
        std::vector<int> out;
        jet::Recordset rs = gProjectDB.OpenRecordset(
            QStringLiteral("SELECT Button FROM Buttons WHERE AccessoryID = %1 ORDER BY Button").arg(address), jet::dbOpenSnapshot);
        while (!rs.AtEOF()) {
            out.push_back(rs.Value(QStringLiteral("Button")).toInt());
            rs.MoveNext();
        }
        return out;
    }
    // Gives the wallstation at `address` a model and a function through the grid and its list.
    void SetUpWallstation(frmRemotes1* f, int address, int model, int function, bool expectMissing = false) {
        const int row = address - 1;
        f->tdbgridRemotes->setCurrentIndex(f->remotesModel()->index(row, 3));
        {
            PromptScript s;
            if (expectMissing) s.MsgBox(QStringLiteral("Can't find Function"));
            f->remotesModel()->setData(f->remotesModel()->index(row, 0), model);
        }
        f->tdbgridRemotes->setCurrentIndex(f->remotesModel()->index(row, 2));
        ASSERT_TRUE(f->cmbFunction->isVisible());
        const int i = f->cmbFunction->findData(function);
        ASSERT_GE(i, 0);
        f->cmbFunction->setCurrentIndex(i);
    }
};

TEST_F(EditorTest, OpensFromTheSetUpMenuWithItsColumnsAndFixedRow) {
    SetUnit(1, 6524, QStringLiteral("Lobby"), QStringLiteral("1-3"), 24);
    SetUnit(5, 6516, QStringLiteral("Hall"), QStringLiteral("5-6"), 16);
    Exec(QStringLiteral("UPDATE Units SET Type = -1 WHERE ID = 8"));
    frmRemotes1* f = OpenEditor();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->Caption(), QStringLiteral("Accessory Controls in this System"));
    EXPECT_EQ(gActiveForm, QStringLiteral("frmRemotes1"));
    EXPECT_EQ(f->HelpContextID(), 630);
    EXPECT_EQ(f->SSTab1->currentIndex(), 0);
    EXPECT_EQ(f->remotesModel()->rowCount(), 15);
    EXPECT_EQ(f->interfacesModel()->rowCount(), 8);
    EXPECT_EQ(f->interfacesModel()->data(f->interfacesModel()->index(0, 1)).toString(), QStringLiteral("1"));
    EXPECT_EQ(f->interfacesModel()->data(f->interfacesModel()->index(7, 1)).toString(), QStringLiteral("8"));
    EXPECT_EQ(f->remotesModel()->data(f->remotesModel()->index(0, 0)).toString(), QStringLiteral("None"));
    const char* prg[4] = {"    16", "QTV-KPX", "Programming Interface", "RS232 Programming Interface"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(f->txtPRG[i]->text(), QLatin1String(prg[i]));
        EXPECT_TRUE(f->txtPRG[i]->isReadOnly());
    }
    // Unit columns: one wide column per unit, further addresses hidden, empty slots locked.
    EXPECT_EQ(f->buttonsModel()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("A1-3"));
    EXPECT_EQ(f->UnitColumnTwips(false, 1), 1500);
    EXPECT_EQ(f->UnitColumnTwips(false, 2), 0);
    EXPECT_EQ(f->UnitColumnTwips(false, 3), 0);
    EXPECT_EQ(f->UnitColumnTwips(false, 5), 1000);
    EXPECT_EQ(f->UnitColumnTwips(false, 6), 0);
    EXPECT_EQ(f->UnitColumnTwips(false, 8), 0);
    EXPECT_GT(f->UnitColumnTwips(false, 4), 0);  // no unit: shown, locked
    // The model lists offer neither the unknown models nor discontinued ones.
    f->tdbgridRemotes->setCurrentIndex(f->remotesModel()->index(0, 0));
    f->tdbgridRemotes->edit(f->remotesModel()->index(0, 0));
    QComboBox* combo = nullptr;
    for (auto* c : f->tdbgridRemotes->viewport()->findChildren<QComboBox*>())
        if (c != f->cmbFunction) combo = c;
    ASSERT_NE(combo, nullptr);
    QStringList offered;
    for (int i = 0; i < combo->count(); ++i) offered << combo->itemText(i);
    EXPECT_TRUE(offered.contains(QStringLiteral("WSQTV-2B")));
    EXPECT_FALSE(offered.contains(QStringLiteral("Unknown")));
    EXPECT_FALSE(offered.contains(QStringLiteral("WSQTV-1B")));
    f->tdbgridRemotes->CommitEditor();
    // The Control Unit list names each unit's addresses once.
    f->SSTab1->setCurrentIndex(1);
    EXPECT_EQ(f->HelpContextID(), 1180);
    EXPECT_EQ(f->SSTab1->property("HelpContextID").toInt(), 1180);
    f->SSTab1->setCurrentIndex(0);
    EXPECT_EQ(f->HelpContextID(), 630);
}

// The function list floats over the Function cell, out of Tab's way: no key reached it, so the
// function could be chosen only with the mouse. F4 on the cell hands it the focus and drops it, the
// arrows and Enter choose, and Tab goes on past the grid; a screen reader reads it with its heading.
TEST_F(EditorTest, TheFunctionListIsChosenFromTheKeyboard) {
    SetUnit(1, 6508, QStringLiteral("Hall"), QStringLiteral("1"), 8);
    frmRemotes1* f = OpenEditor();
    ASSERT_NE(f, nullptr);
    SetUpWallstation(f, 3, 4, 10);
    QApplication::setActiveWindow(f->window());
    f->tdbgridRemotes->setFocus(Qt::TabFocusReason);
    keyboard::Press(f, Qt::Key_F4);
    ASSERT_EQ(f->focusWidget(), f->cmbFunction);
    EXPECT_EQ(accessible::NameOf(f->cmbFunction), QStringLiteral("Function"));
    QWidget* entries = QApplication::activePopupWidget();
    ASSERT_NE(entries, nullptr) << "the list did not drop";
    f->cmbFunction->view()->setCurrentIndex(f->cmbFunction->model()->index(f->cmbFunction->findData(11), 0));
    keyboard::Press(entries, Qt::Key_Return);
    EXPECT_EQ(Value(QStringLiteral("SELECT Function FROM Accessories WHERE Address = 3")).toInt(), 11);
    f->cmbFunction->setFocus(Qt::OtherFocusReason);
    keyboard::Press(f, Qt::Key_Tab);
    EXPECT_NE(f->focusWidget(), f->cmbFunction);
    EXPECT_FALSE(f->tdbgridRemotes->isAncestorOf(f->focusWidget())) << "Tab leaves the grid and its list";
}

TEST_F(EditorTest, ModelFunctionAndButtonRowsOfAWallstation) {
    SetUnit(1, 6508, QStringLiteral("Hall"), QStringLiteral("1"), 8);
    frmRemotes1* f = OpenEditor();
    ASSERT_NE(f, nullptr);
    gSaved = vb::True;
    // WSQTV-5B at address 3: a row without a function takes the model quietly.
    SetUpWallstation(f, 3, 4, 10);
    EXPECT_EQ(Value(QStringLiteral("SELECT Type FROM Accessories WHERE Address = 3")).toInt(), 4);
    EXPECT_EQ(Value(QStringLiteral("SELECT Function FROM Accessories WHERE Address = 3")).toInt(), 10);
    EXPECT_EQ(Buttons(3), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(gSaved, vb::False);
    EXPECT_EQ(gCurrentAccessoryAddress, 3);
    EXPECT_EQ(f->lblModel->text(), QStringLiteral("WSQTV-5B"));
    EXPECT_EQ(f->lblDesc->text(), QStringLiteral("Five-button scene wallstation"));
    EXPECT_FALSE(f->Image1->pixmap().isNull());
    EXPECT_EQ(f->cmbFunction->count(), 2);
    EXPECT_FALSE(f->pnlHead->isVisible());
    EXPECT_EQ(f->buttonsModel()->rowCount(), 5);
    EXPECT_EQ(f->buttonsModel()->data(f->buttonsModel()->index(1, 0)).toString(), QStringLiteral("SCENE 2"));

    // Talk-to bytes survive a change to a function with fewer buttons for the buttons that stay.
    Exec(QStringLiteral("UPDATE Buttons SET ID1 = 255, ButtonLabel = 'Keep' WHERE AccessoryID = 3 AND Button = 2"));
    f->cmbFunction->setCurrentIndex(f->cmbFunction->findData(11));
    EXPECT_EQ(Buttons(3), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(Byte(3, 2, 1), 255);

    // Moving within the row shows the list only over the Function cell; scrolling hides it.
    f->tdbgridRemotes->setCurrentIndex(f->remotesModel()->index(2, 3));
    EXPECT_FALSE(f->cmbFunction->isVisible());
    f->tdbgridRemotes->setCurrentIndex(f->remotesModel()->index(2, 2));
    EXPECT_TRUE(f->cmbFunction->isVisible());
    EXPECT_EQ(f->cmbFunction->currentData().toInt(), 11);
    // Another row of no model: no buttons, an empty panel, the list of that model.
    f->tdbgridRemotes->setCurrentIndex(f->remotesModel()->index(5, 2));
    EXPECT_EQ(f->buttonsModel()->rowCount(), 0);
    EXPECT_FALSE(f->lblModel->isVisible());
    EXPECT_EQ(f->lblDesc->text(), QString());
    EXPECT_EQ(gCurrentAccessoryAddress, 3);  // only rows with a model become the current accessory

    // A model that does not offer the row's function: the message, and the rows stay.
    f->tdbgridRemotes->setCurrentIndex(f->remotesModel()->index(2, 3));
    {
        PromptScript s;
        s.MsgBox(QStringLiteral("Can't find Function"));
        f->remotesModel()->setData(f->remotesModel()->index(2, 0), 3);
    }
    EXPECT_EQ(Buttons(3), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(f->lblModel->text(), QStringLiteral("WSQTV-4B"));
    // Enter in the Model cell only sets the button column's caption.
    f->tdbgridRemotes->setCurrentIndex(f->remotesModel()->index(2, 0));
    Key(f->tdbgridRemotes, Qt::Key_Return);
    f->tdbgridRemotes->CommitEditor();
    EXPECT_EQ(f->buttonsModel()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Button"));
}

TEST_F(EditorTest, WholeUnitTalkToByClickArrowAndSpace) {
    SetUnit(1, 6508, QStringLiteral("Hall"), QStringLiteral("1"), 8);
    SetUnit(3, 6516, QStringLiteral("Lobby"), QStringLiteral("3-4"), 12);
    frmRemotes1* f = OpenEditor();
    ASSERT_NE(f, nullptr);
    SetUpWallstation(f, 2, 3, 12);  // WSQTV-4B, 4 Scenes
    ASSERT_EQ(Buttons(2), (std::vector<int>{1, 2, 3, 4}));
    gSaved = vb::True;
    GridView* g = f->tdbGridButtons;
    // Entering the unit cell of a 12-zone unit talks to both of its addresses.
    g->setCurrentIndex(f->buttonsModel()->index(0, 3));
    EXPECT_EQ(Bytes(2, 1), QStringLiteral("0 0 255 255 0 0 0 0"));
    EXPECT_EQ(gSaved, vb::False);
    EXPECT_FALSE(f->buttonsModel()->data(f->buttonsModel()->index(0, 3), Qt::DecorationRole).isNull());
    // A click on the current cell and Space switch it back and forth.
    Click(g, 0, 3);
    EXPECT_EQ(Bytes(2, 1), QStringLiteral("0 0 0 0 0 0 0 0"));
    Key(g, Qt::Key_Space);
    EXPECT_EQ(Byte(2, 1, 3), 255);
    // Clicking another unit cell switches that one once.
    Click(g, 1, 1);
    EXPECT_EQ(Bytes(2, 2), QStringLiteral("255 0 0 0 0 0 0 0"));
    Click(g, 1, 1);
    EXPECT_EQ(Byte(2, 2, 1), 0);
    // Other keys type nothing into a unit cell.
    Key(g, Qt::Key_A);
    EXPECT_EQ(Bytes(2, 2), QStringLiteral("0 0 0 0 0 0 0 0"));
    // An address without a unit does nothing when entered or clicked.
    g->setCurrentIndex(f->buttonsModel()->index(2, 6));
    Click(g, 2, 6);
    Key(g, Qt::Key_Space);
    EXPECT_EQ(Bytes(2, 3), QStringLiteral("0 0 0 0 0 0 0 0"));
}

// A unit taken out of the unit list leaves its zones in the buttons that talked to it, and the
// device would be sent them: entering the address's cell, a click or Space takes them out, of an
// ordinary button and a raise/lower one alike, with no picker; where none are, nothing is put in.
TEST_F(EditorTest, ZonesOfAnAddressWithoutAUnitAreTakenOutAndNoneArePutIn) {
    SetUnit(1, 6508, QStringLiteral("Hall"), QStringLiteral("1"), 8);
    frmRemotes1* f = OpenEditor();
    ASSERT_NE(f, nullptr);
    SetUpWallstation(f, 2, 3, 12);   // WSQTV-4B, 4 Scenes
    SetUpWallstation(f, 5, 39, 77);  // WK-2BT, Two Group Raise / Lower: buttons 1 and 2
    Exec(QStringLiteral("UPDATE Buttons SET ID1 = 255, ID4 = 255 WHERE AccessoryID = 2 AND Button = 1"));
    Exec(QStringLiteral("UPDATE Buttons SET ID6 = 12 WHERE AccessoryID = 5 AND Button = 2"));
    f->SSTab1->setCurrentIndex(1);
    f->SSTab1->setCurrentIndex(0);
    gSaved = vb::True;
    GridView* g = f->tdbGridButtons;
    g->setCurrentIndex(f->buttonsModel()->index(1, 6));
    EXPECT_EQ(Bytes(5, 2), QStringLiteral("0 0 0 0 0 0 0 0"));
    EXPECT_EQ(gSaved, vb::False);
    EXPECT_FALSE(forms::Forms::IsLoaded(QStringLiteral("frmRLZones")));
    Click(g, 1, 6);
    Key(g, Qt::Key_Space);
    EXPECT_EQ(Bytes(5, 2), QStringLiteral("0 0 0 0 0 0 0 0"));

    f->tdbgridRemotes->setCurrentIndex(f->remotesModel()->index(1, 3));
    g->setCurrentIndex(f->buttonsModel()->index(0, 4));
    EXPECT_EQ(Bytes(2, 1), QStringLiteral("255 0 0 0 0 0 0 0"));
    Click(g, 0, 4);
    Key(g, Qt::Key_Space);
    EXPECT_EQ(Bytes(2, 1), QStringLiteral("255 0 0 0 0 0 0 0"));
}

TEST_F(EditorTest, RaiseLowerZonesThroughThePicker) {
    SetUnit(2, 6524, QStringLiteral("Ballroom"), QStringLiteral("2-4"), 20);
    SetUnit(6, 6504, QStringLiteral("Empty"), QStringLiteral("6"), 0);
    frmRemotes1* f = OpenEditor();
    ASSERT_NE(f, nullptr);
    SetUpWallstation(f, 4, 7, 4);  // WSQTV-RL, Raise / Lower: one group row
    ASSERT_EQ(Buttons(4), (std::vector<int>{-1}));
    EXPECT_TRUE(f->pnlHead->isVisible());
    EXPECT_EQ(f->buttonsModel()->data(f->buttonsModel()->index(0, 0)).toString(), QStringLiteral("RAISE/LOWER"));
    GridView* g = f->tdbGridButtons;

    // Zones 1, 9 and 20 of the unit at address 2.
    WhenPickerShows([](frmRLZones* p) {
        EXPECT_EQ(p->Caption(), QStringLiteral("Raise/Lower Zones"));
        EXPECT_EQ(p->lblControlUnit->text(), QStringLiteral("Ballroom"));
        EXPECT_EQ(p->lstZones->count(), 20);
        EXPECT_TRUE(p->lstZones->selectedItems().isEmpty());
        SelectZones(p, {1, 9, 20});
        p->cmdDone->click();
    });
    g->setCurrentIndex(f->buttonsModel()->index(0, 2));
    EXPECT_EQ(Bytes(4, -1), QStringLiteral("0 1 1 8 0 0 0 0"));
    EXPECT_EQ(gSaved, vb::False);
    EXPECT_EQ(gRLUnitID, 2);

    // Zones at the unit's further addresses alone still show the unit as assigned.
    Exec(QStringLiteral("UPDATE Buttons SET ID2 = 0 WHERE AccessoryID = 4"));
    f->SSTab1->setCurrentIndex(1);
    f->SSTab1->setCurrentIndex(0);
    const QVariant on = f->buttonsModel()->data(f->buttonsModel()->index(0, 2), Qt::DecorationRole);
    const QVariant off = f->buttonsModel()->data(f->buttonsModel()->index(0, 1), Qt::DecorationRole);
    EXPECT_NE(on.value<QPixmap>().toImage(), off.value<QPixmap>().toImage());
    Exec(QStringLiteral("UPDATE Buttons SET ID2 = 1 WHERE AccessoryID = 4"));
    f->SSTab1->setCurrentIndex(1);
    f->SSTab1->setCurrentIndex(0);
    g->setCurrentIndex(QModelIndex());

    // The picker opens with the stored zones; Cancel keeps them whatever was chosen.
    WhenPickerShows([](frmRLZones* p) {
        std::vector<int> selected;
        for (auto* item : p->lstZones->selectedItems()) selected.push_back(item->data(Qt::UserRole).toInt());
        std::sort(selected.begin(), selected.end());
        EXPECT_EQ(selected, (std::vector<int>{1, 9, 20}));
        p->CmdSelectAll->click();
        p->cmdCancel->click();
    });
    Click(g, 0, 2);
    EXPECT_EQ(Bytes(4, -1), QStringLiteral("0 1 1 8 0 0 0 0"));

    // The close box hands the selection back as Done does; Select All covers every zone.
    WhenPickerShows([](frmRLZones* p) {
        p->CmdSelectAll->click();
        p->close();
    });
    Key(g, Qt::Key_Space);
    EXPECT_EQ(Bytes(4, -1), QStringLiteral("0 255 255 15 0 0 0 0"));
    WhenPickerShows([](frmRLZones* p) {
        p->CmdClearAll->click();
        p->cmdDone->click();
    });
    Key(g, Qt::Key_Space);
    EXPECT_EQ(Bytes(4, -1), QStringLiteral("0 0 0 0 0 0 0 0"));

    // A unit without zones: "No Zones", the whole unit toggles, no list is shown.
    gSaved = vb::True;
    {
        PromptScript s;
        s.MsgBox(QStringLiteral("No Zones"));
        g->setCurrentIndex(f->buttonsModel()->index(0, 6));
    }
    EXPECT_EQ(Byte(4, -1, 6), 255);
    EXPECT_EQ(gSaved, vb::False);
    {
        PromptScript s;
        s.MsgBox(QStringLiteral("No Zones"));
        Key(g, Qt::Key_Space);
    }
    EXPECT_EQ(Byte(4, -1, 6), 0);
    EXPECT_FALSE(forms::Forms::IsLoaded(QStringLiteral("frmRLZones")));
}

TEST_F(EditorTest, PickerMapsItemsByZoneNumberAndClipsPast24) {
    SetUnit(1, 6508, QStringLiteral("Odd"), QStringLiteral("1"), 0);
    // Zones numbered with a gap, and one past what three bytes hold.
    for (auto [id, zone] : {std::pair{101, 2}, {102, 5}, {103, 30}})
        gProjectDB.Execute(QStringLiteral("INSERT INTO Zones (ID, UnitID, Zone, Name) VALUES (?, 1, ?, ?)"),
                           jet::Params{id, zone, QStringLiteral("Z%1").arg(zone)});
    gRLUnitID = 1;
    gRLUnitName = QStringLiteral("Odd");
    gRLZoneMask = {16, 0, 0};  // zone 5
    WhenPickerShows([](frmRLZones* p) {
        ASSERT_EQ(p->lstZones->count(), 2);
        EXPECT_FALSE(p->lstZones->item(0)->isSelected());
        EXPECT_TRUE(p->lstZones->item(1)->isSelected());
        SelectZones(p, {2});
        p->cmdDone->click();
    });
    forms::Forms::Get(QStringLiteral("frmRLZones"))->Show(forms::vbModal);
    EXPECT_EQ(gRLZoneMask, (accessories::ZoneMask{2, 0, 0}));
}

TEST_F(EditorTest, InterfaceRelaysTiedToZonesAndUnits) {
    SetUnit(2, 6508, QStringLiteral("Hall"), QStringLiteral("2"), 8);
    SetUnit(3, 6516, QStringLiteral("Lobby"), QStringLiteral("3-4"), 16);
    frmRemotes1* f = OpenEditor();
    ASSERT_NE(f, nullptr);
    f->SSTab1->setCurrentIndex(1);
    GridView* grid = f->tdbgridInterface;
    GridView* relays = f->tdbgridIntfButtons;
    // QTV-RLO (Zone) at controller 2 (address 18): the first function, four relays.
    grid->setCurrentIndex(f->interfacesModel()->index(1, 3));
    gSaved = vb::True;
    f->interfacesModel()->setData(f->interfacesModel()->index(1, 0), 4);
    EXPECT_EQ(Value(QStringLiteral("SELECT Function FROM Accessories WHERE Address = 18")).toInt(), 87);
    EXPECT_EQ(Buttons(18), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(gSaved, vb::False);
    EXPECT_EQ(gCurrentAccessoryAddress, 18);
    EXPECT_TRUE(relays->isColumnHidden(1));
    EXPECT_FALSE(relays->isColumnHidden(9));
    EXPECT_EQ(f->relaysModel()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Relay"));
    EXPECT_EQ(f->lblModel2->text(), QStringLiteral("QTV-RLO (Zone)"));
    EXPECT_EQ(f->relaysModel()->data(f->relaysModel()->index(0, 9)).toString(), QStringLiteral("----"));

    // A unit picked in the Control Unit cell ties the relay to its first zone.
    relays->setCurrentIndex(f->relaysModel()->index(0, 9));
    f->relaysModel()->setData(f->relaysModel()->index(0, 9), 2);
    EXPECT_EQ(Bytes(18, 1), QStringLiteral("0 1 0 0 0 0 0 0"));
    // A zone chosen in the floating list replaces it.
    relays->setCurrentIndex(f->relaysModel()->index(0, 10));
    ASSERT_TRUE(f->Cmbzones->isVisible());
    EXPECT_EQ(f->Cmbzones->count(), 8);
    f->Cmbzones->setCurrentIndex(f->Cmbzones->findData(ZoneId(2, 5)));
    EXPECT_EQ(Bytes(18, 1), QStringLiteral("0 16 0 0 0 0 0 0"));
    EXPECT_FALSE(f->Cmbzones->isVisible());
    // Zone 12 of the 16-zone unit lives at its second address.
    relays->setCurrentIndex(f->relaysModel()->index(1, 9));
    f->relaysModel()->setData(f->relaysModel()->index(1, 9), 3);
    relays->setCurrentIndex(f->relaysModel()->index(1, 10));
    EXPECT_EQ(f->Cmbzones->count(), 16);
    f->Cmbzones->setCurrentIndex(f->Cmbzones->findData(ZoneId(3, 12)));
    EXPECT_EQ(Bytes(18, 2), QStringLiteral("0 0 0 8 0 0 0 0"));

    // The cells are read back from the bytes when the rows are read again.
    f->SSTab1->setCurrentIndex(0);
    f->SSTab1->setCurrentIndex(1);
    grid->setCurrentIndex(f->interfacesModel()->index(1, 3));
    EXPECT_EQ(f->GetRelayZoneText(0, 9).toInt(), 2);
    EXPECT_EQ(f->GetRelayZoneText(0, 10).toInt(), ZoneId(2, 5));
    EXPECT_EQ(f->GetRelayZoneText(1, 9).toInt(), 3);
    EXPECT_EQ(f->GetRelayZoneText(1, 10).toInt(), ZoneId(3, 12));
    EXPECT_EQ(f->relaysModel()->data(f->relaysModel()->index(1, 9)).toString(), QStringLiteral("A3, 4) Lobby"));
    EXPECT_EQ(f->relaysModel()->data(f->relaysModel()->index(1, 10)).toString(), QStringLiteral("12) Lobby 12"));
    // A zone that no longer exists shows as text and counts as no match: the relay stays.
    Exec(QStringLiteral("DELETE * FROM Zones WHERE UnitID = 3 AND Zone > 8"));
    f->Form_Activate();
    grid->setCurrentIndex(f->interfacesModel()->index(1, 3));
    EXPECT_EQ(f->GetRelayZoneText(1, 10).toString(), QStringLiteral("Zone 12"));
    relays->setCurrentIndex(f->relaysModel()->index(1, 0));
    f->SetRelayZone();
    EXPECT_EQ(Bytes(18, 2), QStringLiteral("0 0 0 8 0 0 0 0"));
    // Control Unit "----" clears the relay.
    relays->setCurrentIndex(f->relaysModel()->index(0, 9));
    f->relaysModel()->setData(f->relaysModel()->index(0, 9), 0);
    EXPECT_EQ(Bytes(18, 1), QStringLiteral("0 0 0 0 0 0 0 0"));

    // The Model button on the same model keeps the function and the relays' ties.
    grid->setCurrentIndex(f->interfacesModel()->index(1, 0));
    Key(grid, Qt::Key_Return);
    grid->CommitEditor();
    EXPECT_EQ(Buttons(18), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(Byte(18, 2, 4), 8);
}

TEST_F(EditorTest, RelaysOfTheUnitColumnModelToggleWholeUnits) {
    SetUnit(2, 6516, QStringLiteral("Hall"), QStringLiteral("2-3"), 12);
    frmRemotes1* f = OpenEditor();
    ASSERT_NE(f, nullptr);
    f->SSTab1->setCurrentIndex(1);
    f->tdbgridInterface->setCurrentIndex(f->interfacesModel()->index(0, 3));
    f->interfacesModel()->setData(f->interfacesModel()->index(0, 0), 5);
    EXPECT_EQ(Buttons(17), (std::vector<int>{-1}));
    GridView* relays = f->tdbgridIntfButtons;
    EXPECT_FALSE(relays->isColumnHidden(2));
    EXPECT_TRUE(relays->isColumnHidden(3));  // the unit's further address
    EXPECT_TRUE(relays->isColumnHidden(9));
    gSaved = vb::True;
    relays->setCurrentIndex(f->relaysModel()->index(0, 2));
    EXPECT_EQ(Bytes(17, -1), QStringLiteral("0 255 255 0 0 0 0 0"));
    EXPECT_EQ(gSaved, vb::False);
    Click(relays, 0, 2);
    EXPECT_EQ(Bytes(17, -1), QStringLiteral("0 0 0 0 0 0 0 0"));
    relays->setCurrentIndex(f->relaysModel()->index(0, 5));  // no unit there
    EXPECT_EQ(Bytes(17, -1), QStringLiteral("0 0 0 0 0 0 0 0"));
}

TEST_F(EditorTest, TypedDescriptionsAreWrittenByDonePageChangeCloseAndSave) {
    SetUnit(1, 6508, QStringLiteral("Hall"), QStringLiteral("1"), 8);
    frmRemotes1* f = OpenEditor();
    ASSERT_NE(f, nullptr);
    auto type = [&](GridView* grid, int row, const QString& text) {
        grid->setCurrentIndex(grid->model()->index(row, 3));
        grid->edit(grid->model()->index(row, 3));
        auto* box = qobject_cast<QLineEdit*>(grid->indexWidget(grid->model()->index(row, 3)));
        ASSERT_NE(box, nullptr);
        auto* cap = dynamic_cast<const textcap::CharacterCap*>(box->validator());
        ASSERT_NE(cap, nullptr);
        EXPECT_EQ(cap->Count(), 32);
        box->setText(text);
    };
    type(f->tdbgridRemotes, 0, QStringLiteral("Kitchen \"north\" d'été"));
    f->cmdDone->click();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(Value(QStringLiteral("SELECT Name FROM Accessories WHERE Address = 1")).toString(),
              QStringLiteral("Kitchen \"north\" d'été"));
    EXPECT_EQ(gSaved, vb::False);

    f = OpenEditor();
    type(f->tdbgridRemotes, 1, QStringLiteral("Hall; DROP TABLE Units"));
    f->SSTab1->setCurrentIndex(1);
    EXPECT_EQ(Value(QStringLiteral("SELECT Name FROM Accessories WHERE Address = 2")).toString(),
              QStringLiteral("Hall; DROP TABLE Units"));
    type(f->tdbgridInterface, 2, QStringLiteral("Shades"));
    f->close();  // the close box commits, then the window goes
    EXPECT_EQ(Value(QStringLiteral("SELECT Name FROM Accessories WHERE Address = 19")).toString(), QStringLiteral("Shades"));
    EXPECT_FALSE(forms::Forms::IsLoaded(QStringLiteral("frmRemotes1")));

    // A save with the window open writes the open cell and comes back to the same accessory.
    f = OpenEditor();
    SetUpWallstation(f, 7, 3, 12);
    type(f->tdbgridRemotes, 6, QStringLiteral("Porch"));
    fSave_Click();
    EXPECT_EQ(gSaved, vb::True);
    ASSERT_TRUE(forms::Forms::IsLoaded(QStringLiteral("frmRemotes1")));
    {
        jet::Database saved = jet::Workspace::Default().OpenDatabase(projectPath_, false, true);
        EXPECT_EQ(saved.Lookup(QStringLiteral("SELECT Name FROM Accessories WHERE Address = 7")).toString(), QStringLiteral("Porch"));
        EXPECT_EQ(saved.Lookup(QStringLiteral("SELECT Count(*) FROM Buttons WHERE AccessoryID = 7")).toInt(), 4);
        saved.Close();
    }
    EXPECT_EQ(f->tdbgridRemotes->currentIndex().row(), 6);
    EXPECT_EQ(f->buttonsModel()->rowCount(), 4);
    // The window still writes after the save.
    f->tdbGridButtons->setCurrentIndex(f->buttonsModel()->index(0, 1));
    EXPECT_EQ(Byte(7, 1, 1), 255);
}

// The description cell counts characters as the field does: 40 emoji typed, 32 kept and stored.
TEST_F(EditorTest, TheDescriptionCellTakesThirtyTwoCharacters) {
    SetUnit(1, 6508, QStringLiteral("Hall"), QStringLiteral("1"), 8);
    frmRemotes1* f = OpenEditor();
    ASSERT_NE(f, nullptr);
    const QString emoji = QStringLiteral("\U0001F6AA");
    const QModelIndex cell = f->remotesModel()->index(0, 3);
    f->tdbgridRemotes->setCurrentIndex(cell);
    f->tdbgridRemotes->edit(cell);
    auto* box = qobject_cast<QLineEdit*>(f->tdbgridRemotes->indexWidget(cell));
    ASSERT_NE(box, nullptr);
    box->selectAll();
    for (int i = 0; i < 40; ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, emoji);
        QApplication::sendEvent(box, &press);
    }
    EXPECT_EQ(box->text(), emoji.repeated(32));
    f->cmdDone->click();
    EXPECT_EQ(Value(QStringLiteral("SELECT Name FROM Accessories WHERE Address = 1")).toString(), emoji.repeated(32));
}

TEST_F(EditorTest, ARefusedWriteSaysSoAndKeepsTheRow) {
    SetUnit(1, 6508, QStringLiteral("Hall"), QStringLiteral("1"), 8);
    frmRemotes1* f = OpenEditor();
    ASSERT_NE(f, nullptr);
    gSaved = vb::True;
    const QString before = Value(QStringLiteral("SELECT Name FROM Accessories WHERE Address = 1")).toString();
    {
        PromptScript s;
        s.MsgBox(QStringLiteral("The change was not stored: "));  // in words, with the engine's reason
        EXPECT_FALSE(f->remotesModel()->setData(f->remotesModel()->index(0, 3), QString(40, QLatin1Char('x'))));
    }
    EXPECT_EQ(Value(QStringLiteral("SELECT Name FROM Accessories WHERE Address = 1")).toString(), before);
    EXPECT_EQ(f->remotesModel()->data(f->remotesModel()->index(0, 3)).toString(), before);
    // A refused write leaves the project unsaved, as every editor's does: no save calls it saved
    // over it, and Exit asks.
    EXPECT_EQ(gSaved, vb::False);
}

TEST_F(EditorTest, FileCommandsSeeTextStillInACellAndEditDeleteWorksInIt) {
    SetUnit(1, 6508, QStringLiteral("Hall"), QStringLiteral("1"), 8);
    frmRemotes1* f = OpenEditor();
    ASSERT_NE(f, nullptr);
    gSaved = vb::True;
    GridView* grid = f->tdbgridRemotes;
    const QModelIndex cell = f->remotesModel()->index(4, 3);
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    auto* box = qobject_cast<QLineEdit*>(grid->indexWidget(cell));
    ASSERT_NE(box, nullptr);
    box->setText(QStringLiteral("Stairs"));
    mdiStart::Get()->activateWindow();
    QApplication::processEvents();
    box->setFocus();
    box->setCursorPosition(0);
    ASSERT_EQ(QApplication::focusWidget(), box);
    // Edit > Delete works on the cell being typed in.
    EditMenu(editDelete, f);
    EXPECT_EQ(box->text(), QStringLiteral("tairs"));
    // File > Open first has the cell written, so the question to save comes.
    {
        PromptScript s;
        s.MsgBox(QStringLiteral("has not been saved"), ui::vbNo).FileCancel(ui::PromptKind::FileOpen);
        fOpen_Click();
    }
    EXPECT_EQ(Value(QStringLiteral("SELECT Name FROM Accessories WHERE Address = 5")).toString(), QStringLiteral("tairs"));
    EXPECT_EQ(gSaved, vb::False);
}

TEST_F(EditorTest, ReactivationFollowsUnitChangesAndAStaleRecordsetIsReopenedOnce) {
    SetUnit(1, 6508, QStringLiteral("Hall"), QStringLiteral("1"), 8);
    frmRemotes1* f = OpenEditor();
    ASSERT_NE(f, nullptr);
    SetUpWallstation(f, 2, 3, 12);
    EXPECT_EQ(f->buttonsModel()->headerData(5, Qt::Horizontal).toString(), QStringLiteral("A5"));  // as designed
    // Another editor puts a 16-zone unit at address 5.
    SetUnit(5, 6516, QStringLiteral("Annex"), QStringLiteral("5-6"), 16);
    f->Form_Activate();
    EXPECT_EQ(f->UnitColumnTwips(false, 5), 1000);
    EXPECT_EQ(f->UnitColumnTwips(false, 6), 0);
    f->SSTab1->setCurrentIndex(1);
    f->SSTab1->setCurrentIndex(0);
    f->tdbgridRemotes->setCurrentIndex(f->remotesModel()->index(1, 3));
    ASSERT_EQ(f->buttonsModel()->rowCount(), 4);
    // The button rows' recordset went stale: the toggle reopens it and writes, without a message.
    f->dataButtons->Recordset().Close();
    f->tdbGridButtons->setCurrentIndex(f->buttonsModel()->index(2, 5));
    EXPECT_EQ(Bytes(2, 3), QStringLiteral("0 0 0 0 255 255 0 0"));
}

TEST_F(EditorTest, AProjectWithoutZonesSaysSoOncePerOpening) {
    frmRemotes1* f = nullptr;
    {
        PromptScript s;
        s.MsgBox(QStringLiteral("No Zones!"));
        f = OpenEditor();
    }
    ASSERT_NE(f, nullptr);
    f->cmdDone->click();
    f = OpenEditor();  // shown again: no second message
    ASSERT_NE(f, nullptr);
    f->SSTab1->setCurrentIndex(1);
    EXPECT_EQ(f->relaysModel()->rowCount(), 0);
}

TEST_F(EditorTest, RaiseLowerOnASecondButtonAndAModelTheCatalogLacks) {
    SetUnit(1, 6508, QStringLiteral("Hall"), QStringLiteral("1"), 8);
    Exec(QStringLiteral("UPDATE Accessories SET Type = 6, Name = 'Old' WHERE Address = 9"));
    frmRemotes1* f = OpenEditor();
    ASSERT_NE(f, nullptr);
    SetUpWallstation(f, 5, 39, 77);  // WK-2BT, Two Group Raise / Lower: buttons 1 and 2
    ASSERT_EQ(Buttons(5), (std::vector<int>{1, 2}));
    WhenPickerShows([](frmRLZones* p) {
        SelectZones(p, {3, 4});
        p->cmdDone->click();
    });
    f->tdbGridButtons->setCurrentIndex(f->buttonsModel()->index(1, 1));
    EXPECT_EQ(Bytes(5, 2), QStringLiteral("12 0 0 0 0 0 0 0"));
    EXPECT_EQ(Bytes(5, 1), QStringLiteral("0 0 0 0 0 0 0 0"));

    // A model the catalog does not know: no functions, an empty panel, the row as it is.
    {
        PromptScript s;
        s.MsgBox(QStringLiteral("No Functions!"));
        f->tdbgridRemotes->setCurrentIndex(f->remotesModel()->index(8, 3));
    }
    EXPECT_EQ(f->lblModel->text(), QString());
    EXPECT_EQ(f->lblDesc->text(), QString());
    EXPECT_TRUE(f->Image1->pixmap().isNull());
    EXPECT_EQ(f->remotesModel()->data(f->remotesModel()->index(8, 0)).toString(), QStringLiteral("6"));
    EXPECT_EQ(Value(QStringLiteral("SELECT Type FROM Accessories WHERE Address = 9")).toInt(), 6);
}

// ---- Looking changes nothing ---------------------------------------------------------------------

TEST_F(EditorTest, ARaiseLowerCellWithNoZoneToOfferKeepsItsByte) {
    SetUnit(1, 6508, QStringLiteral("Odd"), QStringLiteral("1"), 0);
    for (auto [id, zone] : {std::pair{201, 25}, {202, 26}})
        gProjectDB.Execute(QStringLiteral("INSERT INTO Zones (ID, UnitID, Zone, Name) VALUES (?, 1, ?, ?)"),
                           jet::Params{id, zone, QStringLiteral("Z%1").arg(zone)});
    frmRemotes1* f = OpenEditor();
    ASSERT_NE(f, nullptr);
    SetUpWallstation(f, 4, 7, 4);  // WSQTV-RL, one group row
    Exec(QStringLiteral("UPDATE Buttons SET ID1 = 5 WHERE AccessoryID = 4"));
    f->SSTab1->setCurrentIndex(1);
    f->SSTab1->setCurrentIndex(0);
    gSaved = vb::True;
    {
        PromptScript s;
        s.MsgBox(QStringLiteral("No Zones"));
        f->tdbGridButtons->setCurrentIndex(f->buttonsModel()->index(0, 1));
    }
    EXPECT_EQ(Bytes(4, -1), QStringLiteral("5 0 0 0 0 0 0 0"));
    EXPECT_EQ(gSaved, vb::True);
    EXPECT_FALSE(forms::Forms::IsLoaded(QStringLiteral("frmRLZones")));
}

TEST_F(EditorTest, APickerClosedWithoutAChoiceKeepsTheBytes) {
    SetUnit(1, 6506, QStringLiteral("Six"), QStringLiteral("1"), 6);
    frmRemotes1* f = OpenEditor();
    ASSERT_NE(f, nullptr);
    SetUpWallstation(f, 4, 7, 4);
    Exec(QStringLiteral("UPDATE Buttons SET ID1 = 255 WHERE AccessoryID = 4"));  // the whole unit
    f->SSTab1->setCurrentIndex(1);
    f->SSTab1->setCurrentIndex(0);
    gSaved = vb::True;
    for (bool closeBox : {true, false}) {
        WhenPickerShows([closeBox](frmRLZones* p) {
            EXPECT_EQ(p->lstZones->selectedItems().size(), 6);
            if (closeBox) p->close();
            else p->cmdDone->click();
        });
        if (closeBox) f->tdbGridButtons->setCurrentIndex(f->buttonsModel()->index(0, 1));
        else Key(f->tdbGridButtons, Qt::Key_Space);
        EXPECT_EQ(Byte(4, -1, 1), 255);
    }
    EXPECT_EQ(gSaved, vb::True);
}

TEST_F(EditorTest, LookingAtARelaysControlUnitListKeepsItsZone) {
    SetUnit(2, 6508, QStringLiteral("Hall"), QStringLiteral("2"), 8);
    frmRemotes1* f = OpenEditor();
    ASSERT_NE(f, nullptr);
    f->SSTab1->setCurrentIndex(1);
    f->tdbgridInterface->setCurrentIndex(f->interfacesModel()->index(1, 3));
    f->interfacesModel()->setData(f->interfacesModel()->index(1, 0), 4);  // QTV-RLO (Zone) at 18
    Exec(QStringLiteral("UPDATE Buttons SET ID2 = 16 WHERE AccessoryID = 18 AND Button = 1"));  // zone 5
    f->SSTab1->setCurrentIndex(0);
    f->SSTab1->setCurrentIndex(1);
    f->tdbgridInterface->setCurrentIndex(f->interfacesModel()->index(1, 3));
    gSaved = vb::True;
    GridView* relays = f->tdbgridIntfButtons;
    const QModelIndex cell = f->relaysModel()->index(0, 9);
    relays->setCurrentIndex(cell);
    relays->edit(cell);
    auto* list = qobject_cast<QComboBox*>(relays->indexWidget(cell));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->currentData().toInt(), 2);  // opens on the unit the relay drives
    f->cmdDone2->click();  // leaving commits open cells: a list only looked at writes nothing
    EXPECT_EQ(Bytes(18, 1), QStringLiteral("0 16 0 0 0 0 0 0"));
    EXPECT_EQ(gSaved, vb::True);
}

TEST_F(EditorTest, ASaveComesBackToTheRowsEachPageShowed) {
    SetUnit(1, 6508, QStringLiteral("Hall"), QStringLiteral("1"), 8);
    frmRemotes1* f = OpenEditor();
    ASSERT_NE(f, nullptr);
    SetUpWallstation(f, 3, 4, 10);  // the current accessory is 3
    f->tdbgridRemotes->setCurrentIndex(f->remotesModel()->index(5, 3));  // address 6, no accessory yet
    f->tdbgridInterface->setCurrentIndex(f->interfacesModel()->index(4, 3));  // address 21
    ASSERT_EQ(gCurrentAccessoryAddress, 3);
    fSave_Click();
    EXPECT_EQ(f->tdbgridRemotes->currentIndex().row(), 5);
    EXPECT_EQ(f->tdbgridInterface->currentIndex().row(), 4);
    // What is typed next lands on the row shown.
    f->remotesModel()->setData(f->remotesModel()->index(f->tdbgridRemotes->currentIndex().row(), 3), QStringLiteral("Patio"));
    EXPECT_EQ(Value(QStringLiteral("SELECT Name FROM Accessories WHERE Address = 6")).toString(), QStringLiteral("Patio"));
    EXPECT_NE(Value(QStringLiteral("SELECT Name FROM Accessories WHERE Address = 3")).toString(), QStringLiteral("Patio"));
}

TEST_F(EditorTest, AWheelTurnedOverAFunctionListNotInUseChoosesNothing) {
    SetUnit(1, 6508, QStringLiteral("Hall"), QStringLiteral("1"), 8);
    frmRemotes1* f = OpenEditor();
    ASSERT_NE(f, nullptr);
    SetUpWallstation(f, 3, 4, 10);
    Exec(QStringLiteral("UPDATE Buttons SET ID1 = 255 WHERE AccessoryID = 3 AND Button = 5"));
    ASSERT_TRUE(f->cmbFunction->isVisible());
    f->tdbgridRemotes->setFocus();
    gSaved = vb::True;
    const QPointF at(5, 5);
    QWheelEvent wheel(at, f->cmbFunction->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(f->cmbFunction, &wheel);
    EXPECT_EQ(Value(QStringLiteral("SELECT Function FROM Accessories WHERE Address = 3")).toInt(), 10);
    EXPECT_EQ(Buttons(3), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(Byte(3, 5, 1), 255);
    EXPECT_EQ(gSaved, vb::True);
}

// ---- A user's journey ----------------------------------------------------------------------------

// Talk-to cells on two units of one name and a multi-address unit, by click, arrows and Space; zones
// picked and a picker only looked at; a relay tied and its list looked at; File > Save with the window
// open; more edits; Done; the file opened again. Every row of Units, Zones, Scenes and Presets is as
// it was, and Accessories and Buttons hold what was chosen.
TEST_F(EditorTest, AJourneyEndsInTheFileAsTyped) {
    using tablerows::Rows;
    SetUnit(1, 6508, QStringLiteral("Hall"), QStringLiteral("1"), 8);
    SetUnit(2, 6508, QStringLiteral("Hall"), QStringLiteral("2"), 8);
    SetUnit(3, 6516, QStringLiteral("Annex"), QStringLiteral("3-4"), 16);
    auto read = [](const QString& table, const QStringList& keys) { return tablerows::Read(gProjectDB, table, keys); };
    const QStringList buttonKey = {QStringLiteral("AccessoryID"), QStringLiteral("Button")};
    const Rows units = read(QStringLiteral("Units"), {QStringLiteral("ID")});
    const Rows zones = read(QStringLiteral("Zones"), {QStringLiteral("ID")});
    const Rows scenes = read(QStringLiteral("Scenes"), {QStringLiteral("ID")});
    const Rows presets = read(QStringLiteral("Presets"), {QStringLiteral("SceneID"), QStringLiteral("ZoneID")});
    Rows accessories = read(QStringLiteral("Accessories"), {QStringLiteral("Address")});
    Rows buttons = read(QStringLiteral("Buttons"), buttonKey);
    // The rows a function gave an accessory join what is expected as they were made (bytes 0).
    auto rowsOf = [&](int address) {
        for (auto& [key, row] : read(QStringLiteral("Buttons"), buttonKey))
            if (row[QStringLiteral("AccessoryID")] == QString::number(address)) buttons[key] = row;
    };
    auto expectByte = [&](int address, int button, int unit, int value) {
        const QString key = QStringLiteral("%1/%2").arg(address).arg(button);
        ASSERT_TRUE(buttons.count(key)) << key.toStdString();
        buttons[key][QStringLiteral("ID%1").arg(unit)] = QString::number(value);
    };

    frmRemotes1* f = OpenEditor();
    ASSERT_NE(f, nullptr);
    GridView* g = f->tdbGridButtons;

    // A five-button wallstation at 3: whole units by entering, arrows and Space.
    SetUpWallstation(f, 3, 4, 10);
    accessories[QStringLiteral("3")][QStringLiteral("Type")] = QStringLiteral("4");
    accessories[QStringLiteral("3")][QStringLiteral("Function")] = QStringLiteral("10");
    rowsOf(3);
    g->setFocus();
    g->setCurrentIndex(f->buttonsModel()->index(0, 1));  // button 1, first Hall
    Key(g, Qt::Key_Down);                                // button 2, first Hall
    Key(g, Qt::Key_Right);                               // button 2, second Hall
    Key(g, Qt::Key_Space);
    Key(g, Qt::Key_Space);
    Click(g, 2, 3);                                      // button 3, Annex (both addresses)
    expectByte(3, 1, 1, 255);
    expectByte(3, 2, 1, 255);
    expectByte(3, 2, 2, 255);
    expectByte(3, 3, 3, 255);
    expectByte(3, 3, 4, 255);
    f->tdbgridRemotes->setCurrentIndex(f->remotesModel()->index(2, 3));
    f->tdbgridRemotes->edit(f->remotesModel()->index(2, 3));
    auto* box = qobject_cast<QLineEdit*>(f->tdbgridRemotes->indexWidget(f->remotesModel()->index(2, 3)));
    ASSERT_NE(box, nullptr);
    box->setText(QStringLiteral("Front door"));
    accessories[QStringLiteral("3")][QStringLiteral("Name")] = QStringLiteral("Front door");

    // A raise/lower wallstation at 4: zones of each unit through the picker.
    SetUpWallstation(f, 4, 7, 4);
    accessories[QStringLiteral("4")][QStringLiteral("Type")] = QStringLiteral("7");
    accessories[QStringLiteral("4")][QStringLiteral("Function")] = QStringLiteral("4");
    rowsOf(4);
    WhenPickerShows([](frmRLZones* p) {
        SelectZones(p, {1, 3});
        p->cmdDone->click();
    });
    g->setCurrentIndex(f->buttonsModel()->index(0, 1));
    WhenPickerShows([](frmRLZones* p) {
        EXPECT_EQ(p->lblControlUnit->text(), QStringLiteral("Hall"));
        SelectZones(p, {2});
        p->cmdDone->click();
    });
    Key(g, Qt::Key_Right);
    WhenPickerShows([](frmRLZones* p) {
        SelectZones(p, {9, 16});
        p->cmdDone->click();
    });
    Key(g, Qt::Key_Right);
    WhenPickerShows([](frmRLZones* p) { p->close(); });  // looked at, closed: no choice
    Click(g, 0, 1);
    expectByte(4, -1, 1, 5);
    expectByte(4, -1, 2, 2);
    expectByte(4, -1, 4, 129);

    // Controllers: relay 1 of the zone interface at 18 tied to zone 5 of the second Hall.
    f->SSTab1->setCurrentIndex(1);
    GridView* relays = f->tdbgridIntfButtons;
    f->tdbgridInterface->setCurrentIndex(f->interfacesModel()->index(1, 3));
    f->interfacesModel()->setData(f->interfacesModel()->index(1, 0), 4);
    accessories[QStringLiteral("18")][QStringLiteral("Type")] = QStringLiteral("4");
    accessories[QStringLiteral("18")][QStringLiteral("Function")] = QStringLiteral("87");
    rowsOf(18);
    relays->setCurrentIndex(f->relaysModel()->index(0, 9));
    f->relaysModel()->setData(f->relaysModel()->index(0, 9), 2);
    relays->setCurrentIndex(f->relaysModel()->index(0, 10));
    f->Cmbzones->setCurrentIndex(f->Cmbzones->findData(ZoneId(2, 5)));
    relays->setCurrentIndex(f->relaysModel()->index(0, 9));
    relays->edit(f->relaysModel()->index(0, 9));  // the unit list looked at, and left by the save
    expectByte(18, 1, 2, 16);

    // File > Save with the window open; the window stays on the interface and goes on writing.
    mdiStart::Get()->Item(QStringLiteral("fSave"))->trigger();
    EXPECT_EQ(gSaved, vb::True);
    ASSERT_TRUE(forms::Forms::IsLoaded(QStringLiteral("frmRemotes1")));
    EXPECT_EQ(f->tdbgridInterface->currentIndex().row(), 1);
    relays->setCurrentIndex(f->relaysModel()->index(1, 9));
    f->relaysModel()->setData(f->relaysModel()->index(1, 9), 3);  // relay 2: Annex, its first zone
    expectByte(18, 2, 3, 1);
    f->cmdDone2->click();
    EXPECT_FALSE(f->isVisible());

    {
        PromptScript s;
        s.MsgBox(QStringLiteral("has not been saved"), ui::vbYes).FileOpen(projectPath_);
        mdiStart::Get()->Item(QStringLiteral("fOpen"))->trigger();
    }
    ASSERT_EQ(gProjectPath, projectPath_);
    EXPECT_EQ(tablerows::Differences(units, read(QStringLiteral("Units"), {QStringLiteral("ID")})).toStdString(), "");
    EXPECT_EQ(tablerows::Differences(zones, read(QStringLiteral("Zones"), {QStringLiteral("ID")})).toStdString(), "");
    EXPECT_EQ(tablerows::Differences(scenes, read(QStringLiteral("Scenes"), {QStringLiteral("ID")})).toStdString(), "");
    EXPECT_EQ(tablerows::Differences(presets, read(QStringLiteral("Presets"), {QStringLiteral("SceneID"), QStringLiteral("ZoneID")}))
                  .toStdString(), "");
    EXPECT_EQ(tablerows::Differences(accessories, read(QStringLiteral("Accessories"), {QStringLiteral("Address")})).toStdString(), "");
    EXPECT_EQ(tablerows::Differences(buttons, read(QStringLiteral("Buttons"), buttonKey)).toStdString(), "");
}
