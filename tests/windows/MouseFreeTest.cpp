// What the mouse does in a window, the keyboard does too, as desktop programs give it.
//
// The program's own list of mouse handlers is read from its syntax tree by the source check
// (tests/sources/mouse.py holds each handler's row: what the mouse does, the keys that do the same,
// and the journeys, tests here and elsewhere, that go that way by keys).
//
// The context menus the windows borrow from the main window open on the Menu key and Shift+F10 as on
// the right button, the same menu, at the current item.
#include "FormStates.h"

#include "common/Keyboard.h"
#include "common/PromptScript.h"
#include "platform/forms.h"
#include "project/ProjectGlobals.h"
#include "schedules/EventOutline.h"
#include "schedules/frmSSQ.h"
#include "schedules/frmSchSetup.h"
#include "schedules/frmYearView.h"
#include "shell/mdiStart.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// ---- Context menus -------------------------------------------------------------------------------

QMenu* OpenMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

void CloseMenus() {
    while (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        QApplication::processEvents();
    }
}

// The right button as the platform delivers it: the press, the context-menu event, the release.
QMenu* RightClick(QWidget* target, const QPoint& at) {
    QTest::mousePress(target, Qt::RightButton, Qt::NoModifier, at);
    if (!OpenMenu()) {
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, target->mapToGlobal(at), Qt::NoModifier);
        QApplication::sendEvent(target, &menu);
    }
    if (!OpenMenu()) QTest::mouseRelease(target, Qt::RightButton, Qt::NoModifier, at);
    QApplication::processEvents();
    return OpenMenu();
}

QStringList Entries(const QMenu* menu) {
    QStringList entries;
    if (!menu) return entries;
    for (const QAction* a : menu->actions())
        if (a->isVisible() && !a->isSeparator()) entries << a->text();
    return entries;
}

struct MenuCase {
    const char* name;
    const char* command;  // the menu command that opens the window
    const char* form;
    const char* menu;     // the main window's menu that opens
    // Puts the keyboard on the control (as the user's keys leave it there) and says where its current
    // item stands (in the control).
    std::function<QWidget*(forms::Form*, QRect& item)> control;
};

void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }

class ContextMenus : public ::testing::TestWithParam<MenuCase> {};

// The popup menus of the schedule editors and the Edit menu over the calendar's days opened only on
// the right button: the Menu key and Shift+F10 open the same menu, at the current item.
TEST_P(ContextMenus, OpenOnTheMenuKeyAndShiftF10) {
    const MenuCase& c = GetParam();
    formstates::Session s;
    s.FullProject();
    s.Command(QLatin1String(c.command));
    forms::Form* f = forms::Forms::Find(QLatin1String(c.form));
    ASSERT_NE(f, nullptr);
    s.Main()->activateWindow();
    QApplication::setActiveWindow(s.Main());
    QApplication::processEvents();
    QRect item;
    QWidget* control = c.control(f, item);
    ASSERT_NE(control, nullptr);
    control->setFocus();
    QApplication::processEvents();
    auto* area = qobject_cast<QAbstractScrollArea*>(control);
    QWidget* pointer = area ? area->viewport() : control;
    const QMenu* right = RightClick(pointer, pointer->mapFrom(control, item.center()));
    ASSERT_NE(right, nullptr) << "the right button opens no menu";
    EXPECT_EQ(right->objectName(), QLatin1String(c.menu));
    const QStringList entries = Entries(right);
    CloseMenus();
    const QRect screen = control->screen()->availableGeometry();
    for (const auto& [key, mods] : {std::pair{Qt::Key_Menu, Qt::KeyboardModifiers(Qt::NoModifier)},
                                    std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
        const std::string which = QKeySequence(key | mods).toString().toStdString();
        control->setFocus();
        keyboard::Press(f, key, mods);
        QApplication::processEvents();
        const QMenu* menu = OpenMenu();
        ASSERT_NE(menu, nullptr) << which << " opens no menu";
        EXPECT_EQ(menu, right) << which;
        EXPECT_EQ(Entries(menu), entries) << which;
        // At the current item, unless the menu had to move to stay on the screen.
        const QRect at(control->mapToGlobal(item.topLeft()), item.size());
        if (screen.contains(QRect(at.center(), menu->size())))
            EXPECT_TRUE(at.contains(menu->geometry().topLeft())) << which << ": the menu stands at " << menu->x() << "," << menu->y()
                                                                 << ", the item at " << at.x() << "," << at.y();
        CloseMenus();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Every, ContextMenus,
    ::testing::Values(
        MenuCase{"SuperSequenceSteps", "tSuperSEQ", "frmSSQ", "mnuPop",
                 [](forms::Form* f, QRect& item) -> QWidget* {
                     auto* grid = static_cast<frmSSQ*>(f)->tdbgridSeq;
                     grid->setFocus();
                     keyboard::Press(f, Qt::Key_Down);
                     keyboard::Press(f, Qt::Key_Down);
                     item = QRect(grid->viewport()->mapTo(grid, grid->visualRect(grid->currentIndex()).topLeft()),
                                  grid->visualRect(grid->currentIndex()).size());
                     return grid;
                 }},
        MenuCase{"ScheduleEvents", "tSchedules", "frmSchSetup", "mnuPop",
                 [](forms::Form* f, QRect& item) -> QWidget* {
                     QTreeWidget* tree = static_cast<frmSchSetup*>(f)->outlnEvents[0];
                     tree->setFocus();
                     keyboard::Press(f, Qt::Key_Home);
                     for (int i = 0; i < 7; ++i) keyboard::Press(f, Qt::Key_Down);
                     const QRect r = tree->visualItemRect(tree->currentItem());
                     item = QRect(tree->viewport()->mapTo(tree, r.topLeft()), r.size());
                     return tree;
                 }},
        MenuCase{"CalendarDays", "tCalendar", "frmYearView", "mnuEdit",
                 [](forms::Form* f, QRect& item) -> QWidget* {
                     auto* year = static_cast<frmYearView*>(f);
                     for (size_t i = 0; i <= forms::TabOrder(year).size() && !dynamic_cast<DayCell*>(year->focusWidget()); ++i)
                         keyboard::Press(year, Qt::Key_Tab);
                     QWidget* day = year->focusWidget();
                     if (!dynamic_cast<DayCell*>(day)) return nullptr;
                     keyboard::Press(year, Qt::Key_Right);
                     day = year->focusWidget();
                     item = day->rect();
                     return day;
                 }}),
    [](const ::testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.name); });

// ---- A line moved by keys ------------------------------------------------------------------------

int TimeLine(const EventOutline& o, int minutes) {
    for (int i = 0; i < o.Count(); ++i)
        if (o.at(i).level == 1 && o.at(i).itemData == minutes) return i;
    return -1;
}

// A line of the events moved from one time to another by the mouse's carry only: the Edit menu's keys
// do it too, Ctrl+X on the line and Ctrl+V on the other time.
TEST(ScheduleLines, MoveByCutAndPasteKeys) {
    formstates::Session s;
    s.FullProject();
    s.Command(QStringLiteral("tSchedules"));
    auto* f = qobject_cast<frmSchSetup*>(forms::Forms::Find(QStringLiteral("frmSchSetup")));
    ASSERT_NE(f, nullptr);
    s.Main()->activateWindow();
    QApplication::setActiveWindow(s.Main());
    QTreeWidget* tree = f->outlnEvents[0];
    auto lineDown = [&](int line) {
        tree->setFocus();
        keyboard::Press(f, Qt::Key_Home);
        for (int i = 0; i < 60 && f->Outline(0).selected != line; ++i) keyboard::Press(f, Qt::Key_Down);
        return f->Outline(0).selected == line;
    };
    ASSERT_TRUE(lineDown(TimeLine(f->Outline(0), 420)));
    f->listCommands->setFocus();
    f->listCommands->setCurrentRow(2);  // SELECT SCENE 3
    keyboard::Press(f, Qt::Key_Insert);
    const int command = TimeLine(f->Outline(0), 420) + 1;
    ASSERT_EQ(f->Outline(0).at(command).itemData, 3);
    ASSERT_TRUE(lineDown(command));
    keyboard::Press(f, Qt::Key_X, Qt::ControlModifier);
    EXPECT_FALSE(f->Outline(0).HasChildren(TimeLine(f->Outline(0), 420)));
    ASSERT_TRUE(lineDown(TimeLine(f->Outline(0), 540)));
    keyboard::Press(f, Qt::Key_V, Qt::ControlModifier);
    const int nine = TimeLine(f->Outline(0), 540);
    ASSERT_TRUE(f->Outline(0).Valid(nine + 1));
    EXPECT_EQ(f->Outline(0).at(nine + 1).itemData, 3);
    EXPECT_EQ(f->Outline(0).at(nine + 1).level, 2);
}

}  // namespace
