// The Dimmer Panel Assignment window as the user reaches it: texts typed into the circuit cells,
// heading clicks and heading ranges, panel names and addresses; and the character cap of names.
#include "SetupFixture.h"

#include "common/Keyboard.h"
#include "common/Layout.h"
#include "common/PromptScript.h"
#include "platform/jet/datacontrol.h"
#include "platform/textcap.h"
#include "platform/vb.h"
#include "project/EditorGlobals.h"
#include "project/ProjectGlobals.h"
#include "project/QTVKPX.h"
#include "setup/PanelService.h"
#include "setup/frmLoadSchedule.h"
#include "setup/frmMains.h"

#include <QAbstractProxyModel>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTableView>
#include <algorithm>

namespace {

frmLoadSchedule* OpenPanels() {
    SetFormDataSources(QStringLiteral("frmLoadSchedule"));
    auto* f = forms::Forms::Get<frmLoadSchedule>(QStringLiteral("frmLoadSchedule"));
    if (f) f->Show();
    QApplication::processEvents();
    return f;
}

// The mouse on the circuit grid's headings, as the header's viewport receives it.
QPoint HeadingCentre(QTableView* grid, int column) {
    QHeaderView* h = grid->horizontalHeader();
    return QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2);
}

void Mouse(QTableView* grid, QEvent::Type type, int column, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* vp = grid->horizontalHeader()->viewport();
    const QPoint pos = HeadingCentre(grid, column);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(pos), QPointF(vp->mapToGlobal(pos)), button, buttons, mods);
    QApplication::sendEvent(vp, &e);
}

void ClickHeading(QTableView* grid, int column, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    Mouse(grid, QEvent::MouseButtonPress, column, Qt::LeftButton, mods);
    Mouse(grid, QEvent::MouseButtonRelease, column, Qt::NoButton, mods);
    QApplication::processEvents();
}

void DragHeadings(QTableView* grid, int from, int to) {
    Mouse(grid, QEvent::MouseButtonPress, from, Qt::LeftButton);
    const int step = to > from ? 1 : -1;
    for (int c = from + step; c != to + step; c += step)
        if (!grid->isColumnHidden(c)) Mouse(grid, QEvent::MouseMove, c, Qt::LeftButton);
    Mouse(grid, QEvent::MouseButtonRelease, to, Qt::NoButton);
    QApplication::processEvents();
}

}  // namespace

class PanelGridTest : public SetupTest {
protected:
    // One unit with zones and panel 1 with circuits 1..3, the window open on it.
    frmLoadSchedule* OpenOnPanel(int zones = 2) {
        PutUnit(1, 6504, {}, QStringLiteral("Stage"));
        MakeZones(1, zones);
        AddPanel(gProjectDB, 1);
        return OpenPanels();
    }
    QString Stored(const QString& field, int dimmer) {
        return Value(QStringLiteral("SELECT %1 FROM Dimmers WHERE Panel = 1 AND Dimmer = %2").arg(field).arg(dimmer)).toString();
    }
};

// Whatever is typed into a circuit's number or name is kept as typed (up to its cap in characters)
// and shown as stored: the grid reads numbers only in the columns that hold numbers.
TEST_F(PanelGridTest, TypedCircuitTextsAreStoredAndShownAsTyped) {
    frmLoadSchedule* f = OpenOnPanel();
    ASSERT_TRUE(f);
    QAbstractItemModel* d = f->tdbgridDimmers->model();
    const struct {
        const char* typed;
        int column;
        const char* stored;
    } cases[] = {
        {"Kitchen", dcCircuitName, "Kitchen"},
        {"A-12", dcCircuitNumber, "A-12"},
        {"12", dcCircuitNumber, "12"},
        {" 7 ", dcCircuitNumber, " 7 "},
        {"1e5", dcCircuitNumber, "1e5"},
        {"99999999", dcCircuitNumber, "99999999"},
        {"-3", dcCircuitNumber, "-3"},
        {"&H10", dcCircuitNumber, "&H10"},
        {"123456789", dcCircuitNumber, "12345678"},
        {"K\xC3\xBC" "che 3", dcCircuitName, "K\xC3\xBC" "che 3"},
        {"Bar \xF0\x9F\x8D\xB8 terrace lights", dcCircuitName, "Bar \xF0\x9F\x8D\xB8 terrace li"},
        {"1234567\xF0\x9F\x92\xA1", dcCircuitNumber, "1234567\xF0\x9F\x92\xA1"},
    };
    for (const auto& c : cases) {
        const QString typed = QString::fromUtf8(c.typed), stored = QString::fromUtf8(c.stored);
        ASSERT_TRUE(d->setData(d->index(0, c.column), typed, Qt::EditRole)) << c.typed;
        EXPECT_EQ(Stored(c.column == dcCircuitName ? QStringLiteral("CircuitName") : QStringLiteral("CircuitNumber"), 1), stored)
            << c.typed;
        // Painting reads every column of the row.
        for (int col = 0; col < d->columnCount(); ++col) EXPECT_NO_THROW(d->index(0, col).data(Qt::DisplayRole)) << c.typed;
        EXPECT_EQ(d->index(0, c.column).data(Qt::DisplayRole).toString(), stored) << c.typed;
    }

    // A project that already holds such texts opens and paints.
    Exec(QStringLiteral("UPDATE Dimmers SET CircuitNumber = 'A-12', CircuitName = 'Kitchen' WHERE Panel = 1 AND Dimmer = 2"));
    forms::Forms::Unload(f);
    FlushDeletes();
    f = OpenPanels();
    ASSERT_TRUE(f);
    d = f->tdbgridDimmers->model();
    for (int col = 0; col < d->columnCount(); ++col) EXPECT_NO_THROW(d->index(1, col).data(Qt::DisplayRole));
    EXPECT_EQ(d->index(1, dcCircuitNumber).data().toString(), QStringLiteral("A-12"));
    EXPECT_EQ(d->index(1, dcCircuitName).data().toString(), QStringLiteral("Kitchen"));
    EXPECT_EQ(d->index(1, dcUnit).data().toString(), QStringLiteral("---"));
}

TEST_F(PanelGridTest, HeadingsAndTextsShowWhole) {
    frmLoadSchedule* f = OpenOnPanel();
    ASSERT_TRUE(f);
    // Every heading of both grids, measured bold as the current column's heading is drawn.
    for (QTableView* grid : {f->tdbgridPanels, f->tdbgridDimmers}) {
        const QStringList cut = CutHeadings(grid);
        EXPECT_TRUE(cut.isEmpty()) << grid->objectName().toStdString() << ": " << cut.join(QStringLiteral("; ")).toStdString();
    }
    const QStringList cut = CutTexts(f);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral("; ")).toStdString();
    // The circuit grid still shows every column without scrolling.
    QHeaderView* h = f->tdbgridDimmers->horizontalHeader();
    EXPECT_LE(h->length(), f->tdbgridDimmers->viewport()->width());
}

// The value-list columns show a stored value the list does not name, or one that is no whole number
// that fits, as it is stored.
TEST(DimmerValueLists, StoredValuesThatDoNotFitAreShownAsStored) {
    const std::vector<ValueItem> units = {{0, QStringLiteral("---")}, {1, QStringLiteral("A1")}};
    const struct {
        QVariant stored;
        const char* shown;
    } cases[] = {
        {QVariant(), "---"},
        {QVariant(QString()), "---"},
        {QVariant(1), "A1"},
        {QVariant(QStringLiteral(" 1 ")), "A1"},
        {QVariant(7), "7"},
        {QVariant(QStringLiteral("A-12")), "A-12"},
        {QVariant(40000.5), "40000.5"},
        {QVariant(qlonglong(99999999999)), "99999999999"},
        {QVariant(QStringLiteral("99999999999")), "99999999999"},
    };
    for (const auto& c : cases) {
        QString shown;
        EXPECT_NO_THROW(shown = DimmerGridModel::Text(units, c.stored)) << c.shown;
        EXPECT_EQ(shown, QString::fromLatin1(c.shown));
    }
}

// A heading click sorts and does nothing else: the current cell stays where it was, so the zone
// picker neither opens nor says "No Zones!".
TEST_F(PanelGridTest, AHeadingClickOnlySorts) {
    frmLoadSchedule* f = OpenOnPanel();
    ASSERT_TRUE(f);
    QAbstractItemModel* d = f->tdbgridDimmers->model();
    const int zone1 = Value(QStringLiteral("SELECT ID FROM Zones WHERE UnitID = 1 AND Zone = 1")).toInt();
    Exec(QStringLiteral("UPDATE Dimmers SET CircuitName = 'b' WHERE Dimmer = 1"));
    Exec(QStringLiteral("UPDATE Dimmers SET CircuitName = 'c' WHERE Dimmer = 2"));
    Exec(QStringLiteral("UPDATE Dimmers SET CircuitName = 'a' WHERE Dimmer = 3"));
    for (int unit : {0, 1}) {
        // Without a unit the picker would say "No Zones!"; with one it would open over the cell.
        Exec(QStringLiteral("UPDATE Dimmers SET UnitID = %1, ZoneID = %2 WHERE Dimmer = 1").arg(unit).arg(unit ? zone1 : 0));
        f->dataDimmers->Refresh();
        int row = 0;
        while (row < d->rowCount() && d->index(row, dcDimmer).data().toInt() != 1) ++row;
        f->tdbgridDimmers->selectionModel()->setCurrentIndex(d->index(row, dcCircuitName), QItemSelectionModel::ClearAndSelect);
        ClickHeading(f->tdbgridDimmers, dcZone);  // no prompt is scripted: "No Zones!" would fail here
        EXPECT_NE(f->tdbgridDimmers->selectionModel()->currentIndex().column(), dcZone) << unit;
        EXPECT_FALSE(f->Cmbzones->isVisible()) << unit;
        EXPECT_EQ(f->DimmerSortClause, QStringLiteral(" ORDER BY ZoneID"));
        EXPECT_EQ(f->lblSort[1]->text(), QStringLiteral("Sorted by:  Zone"));
    }
    ClickHeading(f->tdbgridDimmers, dcCircuitName);
    EXPECT_EQ(f->dataDimmers->RecordSource(), QStringLiteral("SELECT * FROM Dimmers WHERE Panel = 1 ORDER BY CircuitName"));
    EXPECT_EQ(f->lblSort[1]->text(), QStringLiteral("Sorted by:  Circuit Name"));
    EXPECT_EQ(d->index(0, dcCircuitName).data().toString(), QStringLiteral("a"));
    EXPECT_EQ(d->index(2, dcCircuitName).data().toString(), QStringLiteral("c"));
}

// A range of headings, dragged across or clicked and then Shift+clicked, sorts by every column of the
// range in order (hidden twins included); the label names the range's first heading.
TEST_F(PanelGridTest, HeadingRangesSortByEveryColumnOfTheRange) {
    frmLoadSchedule* f = OpenOnPanel();
    ASSERT_TRUE(f);
    QAbstractItemModel* d = f->tdbgridDimmers->model();
    // Circuit numbers tie in pairs so that the second key shows in the order.
    Exec(QStringLiteral("UPDATE Dimmers SET CircuitNumber = '2', CircuitName = 'z' WHERE Dimmer = 1"));
    Exec(QStringLiteral("UPDATE Dimmers SET CircuitNumber = '1', CircuitName = 'y' WHERE Dimmer = 2"));
    Exec(QStringLiteral("UPDATE Dimmers SET CircuitNumber = '1', CircuitName = 'x' WHERE Dimmer = 3"));
    const QString units = QStringLiteral(" ORDER BY UnitID,UnitID,ZoneID,ZoneID,LoadType");
    const QString customer = QStringLiteral(" ORDER BY CircuitNumber,CircuitName");
    const struct {
        const char* how;
        int from, to;
        bool shift;  // click `from`, then Shift+click `to`; else drag from `from` to `to`
        QString clause;
    } cases[] = {
        {"drag right", dcCircuitNumber, dcCircuitName, false, customer},
        {"drag left", dcCircuitName, dcCircuitNumber, false, customer},
        {"click, shift+click right", dcCircuitNumber, dcCircuitName, true, customer},
        {"click, shift+click left", dcCircuitName, dcCircuitNumber, true, customer},
        {"drag across the hidden twins", dcUnit, dcLoadType, false, units},
        {"click, shift+click across the hidden twins", dcLoadType, dcUnit, true, units},
    };
    for (const auto& c : cases) {
        // Start from a single-column sort so a range that did not sort shows.
        ClickHeading(f->tdbgridDimmers, dcDimmer);
        ASSERT_EQ(f->DimmerSortClause, QStringLiteral(" ORDER BY Dimmer")) << c.how;
        if (c.shift) {
            ClickHeading(f->tdbgridDimmers, c.from);
            ClickHeading(f->tdbgridDimmers, c.to, Qt::ShiftModifier);
        } else {
            DragHeadings(f->tdbgridDimmers, c.from, c.to);
        }
        EXPECT_EQ(f->DimmerSortClause, c.clause) << c.how;
        EXPECT_EQ(f->dataDimmers->RecordSource(), QStringLiteral("SELECT * FROM Dimmers WHERE Panel = 1") + c.clause) << c.how;
        EXPECT_EQ(f->lblSort[1]->text(), QStringLiteral("Sorted by:  ") + d->headerData(std::min(c.from, c.to), Qt::Horizontal).toString())
            << c.how;
        if (c.clause == customer) {
            EXPECT_EQ(d->index(0, dcCircuitName).data().toString(), QStringLiteral("x")) << c.how;
            EXPECT_EQ(d->index(2, dcCircuitName).data().toString(), QStringLiteral("z")) << c.how;
        }
    }
    // The range stays the sort when another panel becomes current and comes back.
    f->cmdAddPanel_Click();
    EXPECT_EQ(f->dataDimmers->RecordSource(), QStringLiteral("SELECT * FROM Dimmers WHERE Panel = 2") + units);
}

// The circuits were sorted only by a click on a heading or a drag across headings: the grid's menu
// (the Menu key, Shift+F10, the right button) sorts by the current cell's column, or by the columns the
// cells chosen with Shift and the arrows span.
TEST_F(PanelGridTest, CircuitsAreSortedFromTheKeyboard) {
    frmLoadSchedule* f = OpenOnPanel();
    ASSERT_TRUE(f);
    QTableView* grid = f->tdbgridDimmers;
    QAbstractItemModel* d = grid->model();
    Exec(QStringLiteral("UPDATE Dimmers SET CircuitNumber = '2', CircuitName = 'z' WHERE Dimmer = 1"));
    Exec(QStringLiteral("UPDATE Dimmers SET CircuitNumber = '1', CircuitName = 'y' WHERE Dimmer = 2"));
    Exec(QStringLiteral("UPDATE Dimmers SET CircuitNumber = '1', CircuitName = 'x' WHERE Dimmer = 3"));
    QApplication::setActiveWindow(f);
    grid->setFocus();
    grid->selectionModel()->setCurrentIndex(d->index(0, dcCircuitName), QItemSelectionModel::ClearAndSelect);
    auto sortFromMenu = [&](Qt::Key key, Qt::KeyboardModifiers mods) {
        keyboard::Press(f, key, mods);
        QApplication::processEvents();
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return QString();
        const QString entry = menu->actions().value(0) ? menu->actions().value(0)->text() : QString();
        keyboard::Press(menu, Qt::Key_S);  // its mnemonic
        QApplication::processEvents();
        return entry;
    };
    EXPECT_EQ(sortFromMenu(Qt::Key_Menu, Qt::NoModifier), QStringLiteral("&Sort by Circuit Name"));
    EXPECT_EQ(f->DimmerSortClause, QStringLiteral(" ORDER BY CircuitName"));
    EXPECT_EQ(d->index(0, dcCircuitName).data().toString(), QStringLiteral("x"));
    EXPECT_EQ(f->lblSort[1]->text(), QStringLiteral("Sorted by:  Circuit Name"));
    grid->setFocus();
    grid->selectionModel()->setCurrentIndex(d->index(0, dcCircuitName), QItemSelectionModel::ClearAndSelect);
    keyboard::Press(f, Qt::Key_Left, Qt::ShiftModifier);
    ASSERT_EQ(grid->selectionModel()->currentIndex().column(), dcCircuitNumber);
    EXPECT_TRUE(sortFromMenu(Qt::Key_F10, Qt::ShiftModifier).startsWith(QStringLiteral("&Sort by ")));
    EXPECT_EQ(f->DimmerSortClause, QStringLiteral(" ORDER BY CircuitNumber,CircuitName"));
    EXPECT_EQ(d->index(0, dcCircuitName).data().toString(), QStringLiteral("x"));
    EXPECT_EQ(d->index(2, dcCircuitName).data().toString(), QStringLiteral("z"));
}

// An emptied panel name gets the name a new panel has; the field holds no empty text.
TEST_F(PanelGridTest, AnEmptiedPanelNameBecomesThePanelsDefaultName) {
    frmLoadSchedule* f = OpenOnPanel();
    ASSERT_TRUE(f);
    f->cmdAddPanel_Click();
    QAbstractItemModel* pm = f->tdbgridPanels->model();
    ASSERT_TRUE(pm->setData(pm->index(1, 1), QStringLiteral("Stage Left"), Qt::EditRole));
    EXPECT_EQ(Value(QStringLiteral("SELECT PanelName FROM Panels WHERE Address = 2")).toString(), QStringLiteral("Stage Left"));
    for (const QString& emptied : {QString(), QStringLiteral("   ")}) {
        ASSERT_TRUE(pm->setData(pm->index(1, 1), emptied, Qt::EditRole));
        EXPECT_EQ(Value(QStringLiteral("SELECT PanelName FROM Panels WHERE Address = 2")).toString(), QStringLiteral("PANEL 2"));
        EXPECT_EQ(pm->index(1, 1).data().toString(), QStringLiteral("PANEL 2"));
        pm->setData(pm->index(1, 1), QStringLiteral("Stage Left"), Qt::EditRole);
    }
    // A write the database still refuses is said, not dropped.
    auto* source = qobject_cast<QAbstractProxyModel*>(f->tdbgridDimmers->model())->sourceModel();
    {
        PromptScript p;
        p.MsgBox(QStringLiteral("The change was not stored: "));
        EXPECT_FALSE(source->setData(source->index(0, dcCircuitName), QString(17, QLatin1Char('n')), Qt::EditRole));
    }
    EXPECT_EQ(Value(QStringLiteral("SELECT CircuitName FROM Dimmers WHERE Panel = 2 AND Dimmer = 1")).toString(), QString());
}

// Add New Panel after a panel at the last address takes a free address, and says in a sentence when
// there is none.
TEST_F(PanelGridTest, AddingAPanelAfterTheLastAddress) {
    frmLoadSchedule* f = OpenOnPanel();
    ASSERT_TRUE(f);
    AddPanel(gProjectDB, kMaxPanelAddress);
    gSaved = vb::True;
    f->cmdAddPanel_Click();  // no prompt is scripted: an engine error would fail here
    EXPECT_EQ(Count(QStringLiteral("Panels"), QStringLiteral("Address = 2")), 1);
    EXPECT_EQ(Count(QStringLiteral("Dimmers"), QStringLiteral("Panel = 2")), 3);
    EXPECT_EQ(gCurrentPanelAddress, 2);
    EXPECT_EQ(gSaved, vb::False);

    // Every address in use.
    {
        WorkspaceTransaction trans;
        for (int a = 3; a < kMaxPanelAddress; ++a)
            gProjectDB.Execute(QStringLiteral("INSERT INTO Panels (ID, Address, PanelName, CircuitCount) VALUES (?, ?, 'P', 0)"),
                               jet::Params{a, a});
        trans.Commit();
    }
    EXPECT_EQ(NextPanelAddress(gProjectDB), 0);
    const int panels = Count(QStringLiteral("Panels"));
    {
        PromptScript p;
        p.MsgBox(QStringLiteral("No panel can be added: every panel address from 1 to %1 is in use.").arg(kMaxPanelAddress));
        f->cmdAddPanel_Click();
    }
    EXPECT_EQ(Count(QStringLiteral("Panels")), panels);
}

// Names are capped by characters, as the field counts them: an emoji is never cut in half.
TEST_F(PanelGridTest, UnitNamesAreCappedByCharacters) {
    PutUnit(1, 6504, {}, QStringLiteral("Stage"));
    SetFormDataSources(QStringLiteral("frmMains"));
    auto* f = forms::Forms::Get<frmMains>(QStringLiteral("frmMains"));
    ASSERT_TRUE(f);
    f->Show();
    QApplication::processEvents();
    const QString a31(31, QLatin1Char('a')), a32(32, QLatin1Char('a'));
    const QString bulb = QString::fromUtf8("\xF0\x9F\x92\xA1");          // one character, two UTF-16 units
    const QString thumb = QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD");  // a thumb with its skin tone
    const struct {
        QString typed, stored;
    } cases[] = {
        {a31 + bulb, a31 + bulb},
        {a32 + bulb, a32},
        {QString(30, QLatin1Char('a')) + bulb + bulb + bulb, QString(30, QLatin1Char('a')) + bulb + bulb},
        {a31 + thumb, a31},
        {QString(30, QLatin1Char('a')) + thumb, QString(30, QLatin1Char('a')) + thumb},
    };
    for (const auto& c : cases) {
        f->Model()->setData(f->Model()->index(0, ucName), c.typed, Qt::EditRole);
        EXPECT_EQ(Value(QStringLiteral("SELECT Name FROM Units WHERE ID = 1")).toString(), c.stored) << c.typed.toStdString();
    }
}

// What the name boxes let the user type: whole characters up to the cap, an insertion cut at its end.
TEST(CharacterCap, TypingAndPastingStopAtTheCapByCharacters) {
    const QString bulb = QString::fromUtf8("\xF0\x9F\x92\xA1");
    const struct {
        QString before;
        int cursor;
        QString inserted;
        QString after;
    } cases[] = {
        {QString(7, QLatin1Char('1')), 7, bulb, QString(7, QLatin1Char('1')) + bulb},
        {QString(8, QLatin1Char('1')), 8, bulb, QString(8, QLatin1Char('1'))},
        {QStringLiteral("1234567"), 7, bulb + bulb, QStringLiteral("1234567") + bulb},
        {QStringLiteral("abcdefg"), 3, QStringLiteral("XYZ"), QStringLiteral("abcXdefg")},
        {QString(), 0, bulb.repeated(9), bulb.repeated(8)},
    };
    for (const auto& c : cases) {
        QLineEdit box;
        textcap::CapLineEdit(&box, 8);
        box.setText(c.before);
        box.setCursorPosition(c.cursor);
        box.insert(c.inserted);
        EXPECT_EQ(box.text(), c.after) << c.inserted.toStdString();
        EXPECT_LE(textcap::CharacterCount(box.text()), 8);
    }
    EXPECT_EQ(textcap::LeftCharacters(QStringLiteral("abc"), 5), QStringLiteral("abc"));
    EXPECT_EQ(textcap::LeftCharacters(QStringLiteral("abc") + bulb, 3), QStringLiteral("abc"));
}
