// Every grid whose cells open an editor of their own (a drop-down list that writes its pick at once,
// a text box) writes each edit once and loses none, and Qt has no warning about an editor that does
// not belong to its view (the test programs fail on one): a pick, then the window's Done; a text
// typed and left open, then Done; a text committed by Enter, then Done. A screen reader reads each
// editor by its column's heading.
#include "FormStates.h"

#include "common/Keyboard.h"
#include "common/Accessible.h"

#include "accessories/frmRemotes1.h"
#include "platform/jet/jet.h"
#include "platform/vb.h"
#include "project/ProjectGlobals.h"
#include "schedules/basSSQ.h"
#include "schedules/frmSSQ.h"
#include "setup/frmLoadSchedule.h"
#include "setup/frmMains.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <functional>
#include <ostream>
#include <gtest/gtest.h>

namespace {

struct GridEdit {
    const char* name;
    const char* command;  // the menu command that opens the window
    const char* form;
    const char* grid;
    int row, column;
    // What the user does in the open editor: picks `pick` in a list, or types `text`.
    QVariant pick;
    QString text;
    bool enter = false;  // the text is committed with Enter before Done
    // The stored value afterwards, read from the project.
    const char* stored;
    QVariant expected;
    const char* prepare = nullptr;  // SQL run on the project before the window opens
    // The pick made in the list the editor drops, with the arrows and Enter, as the user makes it.
    bool throughList = false;
};

void PrintTo(const GridEdit& e, std::ostream* os) { *os << e.name; }

QVariant Stored(const char* sql) { return gProjectDB.Lookup(QLatin1String(sql)); }

class GridEdits : public ::testing::TestWithParam<GridEdit> {};

TEST_P(GridEdits, EachEditIsWrittenOnceAndNoneIsLost) {
    const GridEdit& e = GetParam();
    formstates::Session s;
    s.FullProject();
    if (e.prepare) gProjectDB.Execute(QLatin1String(e.prepare));
    s.Command(QLatin1String(e.command));
    forms::Form* f = forms::Forms::Find(QLatin1String(e.form));
    ASSERT_NE(f, nullptr);
    auto* grid = f->findChild<QTableView*>(QLatin1String(e.grid));
    ASSERT_NE(grid, nullptr);
    const QModelIndex cell = grid->model()->index(e.row, e.column);
    // A write shows as the cell's change, or as the rows read again (a model pick renumbers rows).
    int writes = 0, readAgain = 0;
    QObject::connect(grid->model(), &QAbstractItemModel::dataChanged, grid,
                     [&](const QModelIndex& from, const QModelIndex& to) {
                         if (from.row() <= e.row && e.row <= to.row() && from.column() <= e.column && e.column <= to.column()) ++writes;
                     });
    QObject::connect(grid->model(), &QAbstractItemModel::modelReset, grid, [&] { ++readAgain; });
    grid->setFocus();
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    QCoreApplication::processEvents();
    QWidget* editor = grid->indexWidget(cell);
    ASSERT_NE(editor, nullptr) << "no editor opened";
    const QString heading = grid->model()->headerData(e.column, Qt::Horizontal).toString();
    EXPECT_EQ(editor->accessibleName(), heading);
    EXPECT_EQ(accessible::NameOf(editor), heading);  // a drop-down by the label beside it
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        const int i = box->findData(e.pick);
        ASSERT_GE(i, 0) << e.pick.toString().toStdString();
        if (e.throughList) {
            if (!QApplication::activePopupWidget()) box->showPopup();
            QCoreApplication::processEvents();
            QWidget* list = QApplication::activePopupWidget();
            ASSERT_NE(list, nullptr) << "the editor's list did not drop";
            box->view()->setCurrentIndex(box->model()->index(i, 0));
            keyboard::Press(list, Qt::Key_Return);
        } else {
            box->setCurrentIndex(i);
            emit box->activated(i);
        }
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->selectAll();
        line->insert(e.text);
        if (e.enter) {
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::sendEvent(line, &enter);
        }
    } else {
        FAIL() << "an editor of another kind";
    }
    QCoreApplication::processEvents();
    // The window's Done writes what is still open and leaves.
    if (auto* done = f->findChild<QPushButton*>(QStringLiteral("cmdDone"))) done->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(Stored(e.stored).toString(), e.expected.toString());
    EXPECT_LE(writes, 1) << "the edit was written " << writes << " times";
    EXPECT_GE(writes + readAgain, 1) << "nothing was written";
}

INSTANTIATE_TEST_SUITE_P(
    Every, GridEdits,
    ::testing::Values(
        GridEdit{"UnitModelPicked", "sAddUnits", "frmMains", "tdbgridMains", 0, 1, 6502, {}, false,
                 "SELECT Type FROM Units WHERE ID = 1", 6502},
        // A model that covers more addresses than the unit had, and one that covers fewer, picked in
        // the list: the rows are read again under the open editor.
        GridEdit{"UnitModelPickedInTheListCoversMoreRows", "sAddUnits", "frmMains", "tdbgridMains", 4, 1, 7524, {}, false,
                 "SELECT Type FROM Units WHERE ID = 5", 7524, nullptr, true},
        GridEdit{"UnitModelPickedInTheListCoversFewerRows", "sAddUnits", "frmMains", "tdbgridMains", 4, 1, 6504, {}, false,
                 "SELECT Type FROM Units WHERE ID = 5", 6504, nullptr, true},
        GridEdit{"UnitNameLeftOpen", "sAddUnits", "frmMains", "tdbgridMains", 1, 3, {}, QStringLiteral("Terrace"), false,
                 "SELECT Name FROM Units WHERE ID = 2", QStringLiteral("Terrace")},
        GridEdit{"UnitNameEntered", "sAddUnits", "frmMains", "tdbgridMains", 1, 3, {}, QStringLiteral("Terrace"), true,
                 "SELECT Name FROM Units WHERE ID = 2", QStringLiteral("Terrace")},
        GridEdit{"PanelCircuitsPicked", "sProgramDim", "frmLoadSchedule", "tdbgridPanels", 0, 2, 24, {}, false,
                 "SELECT CircuitCount FROM Panels WHERE ID = 1", 24},
        GridEdit{"PanelNameLeftOpen", "sProgramDim", "frmLoadSchedule", "tdbgridPanels", 0, 1, {}, QStringLiteral("Cellar"), false,
                 "SELECT PanelName FROM Panels WHERE ID = 1", QStringLiteral("Cellar")},
        GridEdit{"CircuitLoadTypePicked", "sProgramDim", "frmLoadSchedule", "tdbgridDimmers", 2, 8, 7, {}, false,
                 "SELECT LoadType FROM Dimmers WHERE Panel = 1 AND Dimmer = 3", 7},
        GridEdit{"CircuitNameEntered", "sProgramDim", "frmLoadSchedule", "tdbgridDimmers", 2, 3, {}, QStringLiteral("Bar"), true,
                 "SELECT CircuitName FROM Dimmers WHERE Panel = 1 AND Dimmer = 3", QStringLiteral("Bar")},
        GridEdit{"AccessoryModelPicked", "sAddRemotes", "frmRemotes1", "tdbgridRemotes", 3, 0, 3, {}, false,
                 "SELECT Type FROM Accessories WHERE Address = 4", 3},
        GridEdit{"AccessoryNameLeftOpen", "sAddRemotes", "frmRemotes1", "tdbgridRemotes", 0, 3, {}, QStringLiteral("Back Door"), false,
                 "SELECT Name FROM Accessories WHERE Address = 1", QStringLiteral("Back Door")},
        GridEdit{"SequenceScenePicked", "tSuperSEQ", "frmSSQ", "tdbgridSeq", 0, 1, 5, {}, false,
                 "SELECT Scene FROM SuperSequence WHERE Event = 1", 5, "UPDATE SuperSequence SET Dwell = 10 WHERE Event = 1"},
        GridEdit{"SequenceHoldLeftOpen", "tSuperSEQ", "frmSSQ", "tdbgridSeq", 0, 11, {}, QStringLiteral("42"), false,
                 "SELECT Dwell FROM SuperSequence WHERE Event = 1", 42}),
    [](const ::testing::TestParamInfo<GridEdit>& info) { return std::string(info.param.name); });

}  // namespace
