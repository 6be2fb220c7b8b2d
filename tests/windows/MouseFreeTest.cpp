// What the mouse does in a window, the keyboard does too, as desktop programs give it.
//
// The program's own list of mouse handlers is read from its sources: every override of a mouse or
// context-menu event, every branch of an event filter on a mouse or context-menu event, every drag
// started, every context-menu policy, every signal of a view that only a click sends. Each handler
// (its file and function) has its row below: what the mouse does there, the keys that do the same,
// and the journeys (tests) that go that way by keys. A new mouse handler without a row fails, so does
// a row whose handler is gone, or whose journey no test holds.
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
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

// ---- The handlers, from the sources --------------------------------------------------------------

struct Handler {
    QString file;      // relative to the source folder
    QString function;  // "Class::function" or a free function's name
    bool operator<(const Handler& o) const { return file != o.file ? file < o.file : function < o.function; }
};

const char* const kProductFolders[] = {"platform", "app",  "project",  "horarium", "link",    "setup",  "scenes", "accessories",
                                       "schedules", "transfer", "readback", "online", "reports", "wizard", "shell"};

// What makes a line a mouse handler's.
const QRegularExpression& MousePattern() {
    static const QRegularExpression re(QStringLiteral(
        "\\b(mousePressEvent|mouseReleaseEvent|mouseDoubleClickEvent|mouseMoveEvent|contextMenuEvent)\\s*\\("
        "|QEvent::(MouseButtonPress|MouseButtonRelease|MouseButtonDblClick|MouseMove|ContextMenu)\\b"
        "|\\bQDrag\\b|\\bsetContextMenuPolicy\\b|\\bcustomContextMenuRequested\\b"
        "|&Q\\w*(View|Widget)::(clicked|doubleClicked|pressed|itemClicked|itemDoubleClicked|itemPressed|sectionPressed"
        "|sectionClicked|sectionDoubleClicked|entered|itemEntered)\\b"));
    return re;
}

// The handlers of one file: the function each mouse line stands in. A function is known by its
// definition's first line: at the line's start for a function of the file, one level in for a member
// written inside its class.
std::set<Handler> HandlersIn(const QString& file, const QString& text) {
    static const QRegularExpression classLine(QStringLiteral("^(?:class|struct)\\s+([\\w:]+)[^;]*$"));
    static const QRegularExpression topFunction(
        QStringLiteral("^(?!(?:namespace|using|template|static_assert|return)\\b)(?=[^\\s}#])(?:.*?[^\\w:~])??([A-Za-z_~][\\w:~]*)\\s*\\("));
    static const QRegularExpression memberFunction(QStringLiteral(
        "^    (?=\\S)(?!(?:if|for|while|switch|return|else|case|connect|do|emit)\\b)[\\w:<>*&, ]*?\\b(~?\\w+)\\s*\\((?!.*;\\s*$)"));
    static const QRegularExpression declaration(QStringLiteral("\\boverride\\s*;\\s*$"));
    std::set<Handler> found;
    QString cls, function;
    for (QString line : text.split(QLatin1Char('\n'))) {
        const qsizetype comment = line.indexOf(QLatin1String("//"));
        if (comment >= 0) line.truncate(comment);
        if (line.startsWith(QLatin1Char('#'))) continue;
        if (const auto m = classLine.match(line); m.hasMatch()) {
            cls = m.captured(1);
            function.clear();
            continue;
        }
        if (line.startsWith(QLatin1String("};"))) cls.clear();
        if (const auto m = topFunction.match(line); m.hasMatch()) {
            function = m.captured(1);
            cls.clear();
        } else if (const auto m2 = memberFunction.match(line); m2.hasMatch() && !cls.isEmpty()) {
            function = cls + QStringLiteral("::") + m2.captured(1);
        }
        if (!MousePattern().match(line).hasMatch() || declaration.match(line).hasMatch()) continue;
        found.insert({file, function.isEmpty() ? QStringLiteral("(file)") : function});
    }
    return found;
}

std::set<Handler> ProductMouseHandlers() {
    std::set<Handler> all;
    const QDir root(QStringLiteral(TAV_SOURCE_DIR));
    for (const char* folder : kProductFolders) {
        QDirIterator it(root.filePath(QLatin1String(folder)), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly)) continue;
            const std::set<Handler> in = HandlersIn(root.relativeFilePath(path), QString::fromUtf8(f.readAll()));
            all.insert(in.begin(), in.end());
        }
    }
    return all;
}

// Every test the test sources declare, as "Suite.Name".
std::set<QString> DeclaredTests() {
    static const QRegularExpression test(QStringLiteral("\\bTEST(?:_F|_P)?\\(\\s*(\\w+)\\s*,\\s*(\\w+)\\s*\\)"));
    std::set<QString> names;
    QDirIterator it(QStringLiteral(TAV_SOURCE_DIR "/tests"), {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = test.globalMatch(text); m.hasNext();) {
            const auto one = m.next();
            names.insert(one.captured(1) + QLatin1Char('.') + one.captured(2));
        }
    }
    return names;
}

// ---- The rows ------------------------------------------------------------------------------------

struct Row {
    const char* file;
    const char* function;
    const char* mouse;     // what the mouse does there
    const char* keys;      // the keys that do the same
    std::vector<const char*> journeys;
};

const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = {
        {"accessories/frmRemotes1.cpp", "GridView::mousePressEvent", "a click on the current unit cell of an accessory's buttons",
         "Space on the cell", {"EditorTest.WholeUnitTalkToByClickArrowAndSpace"}},
        {"link/LinkRun.cpp", "LinkRun::InputGate::eventFilter", "clicks outside the run's window are held back while a run lasts",
         "keys are held back the same way", {"LinkRunInput.OnlyTheRunsWindowItsPromptsAndTheirPopupsTakeInput"}},
        {"online/frmOLPresets.cpp", "PanelHold::eventFilter", "clicks on the front panel are held back while the unit settles",
         "keys are held back the same way", {"OLPresetsForm.ThePanelTakesNoInputWhileTheUnitSettles"}},
        {"online/frmOLPresets.cpp", "frmOLPresets::eventFilter", "a click on the seconds or minutes label sets the fade's unit",
         "\"s\" or \"m\" typed in the fade box", {"OLPresetsForm.TheFadesUnitIsTypedInItsBox"}},
        {"online/frmSetTime.cpp", "frmSetTime::eventFilter", "a double-click takes the weekday's name off the date to edit it",
         "the date typed over (Ctrl+A, then the date), Enter takes it", {"OnlineViews.SetClockTakesDatesAndTimesAsPeopleTypeThem"}},
        {"online/frmSystemStatus.cpp", "frmSystemStatus::frmSystemStatus", "a click on a cell opens its editor",
         "the arrows onto the cell open it", {"OnlineViews.EditorsSendSceneAndOneUnitsBit"}},
        {"platform/forms.cpp", "KeyboardContextMenu::eventFilter", "the right button's context menu",
         "the Menu key and Shift+F10 open it at the current item", {"KeyboardCheck.TabEnterAndEscape", "ContextMenus.OpenOnTheMenuKeyAndShiftF10"}},
        {"platform/forms.cpp", "KeyboardKeeper::eventFilter", "a click on the menu bar that leaves its menus closed gives the focus back",
         "Escape out of the menus gives it back the same way", {"KeyboardCheck.TabEnterAndEscape", "FormsTest.TheFocusLandsOnAControlOfTheWindowInFront"}},
        {"platform/help.cpp", "HelpWindow::HelpWindow", "a click on a found topic shows it", "Enter on the topic",
         {"Help.AFoundTopicIsShownByEnter"}},
        {"scenes/frmKRVN.cpp", "KrvnSlider::mousePressEvent", "a press on a zone's slider moves its knob there",
         "the level typed in the zone's box", {"SliderUnit.ALevelTypedInTheMastersBoxRescalesTheZones"}},
        {"scenes/frmKRVN.cpp", "KrvnSlider::mouseMoveEvent", "a drag along a zone's slider moves its knob",
         "the level typed in the zone's box", {"SliderUnit.ALevelTypedInTheMastersBoxRescalesTheZones"}},
        {"scenes/frmKRVN.cpp", "frmKRVN::eventFilter", "a click on the seconds or minutes label sets the fade's unit",
         "\"s\" or \"m\" typed in the fade box", {"SceneEditor.TypedFadeTimes"}},
        {"schedules/WSControl.cpp", "WallstationPicture::mousePressEvent", "a click on a wallstation's picture chooses its type",
         "Tab to the picture, Space", {"EditorKeys.TheWallstationTypeIsChosenFromTheKeyboard"}},
        {"schedules/basCalendar.cpp", "StartScheduleDrag", "a schedule dragged onto a day, a weekday or a month",
         "Insert or Enter in the schedule list puts it where the keyboard stands in the days",
         {"TemplateProject.TheYearIsWorkedFromTheKeyboardAlone", "TemplateProject.TheMonthPageIsWorkedFromTheKeyboardAlone"}},
        {"schedules/frmLocation.cpp", "frmLocation::eventFilter",
         "a press on Done marks the deactivation a click brings as Done's own",
         "Done by its key brings no deactivation first", {"LocationWindow.DoneFromTheKeyboardWritesTheTypedCoordinates"}},
        {"schedules/frmMonthTemplate.cpp", "frmMonthTemplate::eventFilter",
         "a click selects a day, a weekday or the month; a double-click shows a day's events; a press on the list drags",
         "the arrows, Space and Ctrl+Space in the days; Enter on a day; Insert or Enter in the list",
         {"TemplateProject.TheMonthPageIsWorkedFromTheKeyboardAlone"}},
        {"schedules/frmSSQ.cpp", "frmSSQ::eventFilter", "the right button opens the popup menu with Insert",
         "the Menu key and Shift+F10", {"ContextMenus.OpenOnTheMenuKeyAndShiftF10"}},
        {"schedules/frmSchCopy.cpp", "frmSchCopy::eventFilter", "a schedule dragged from Copy From onto Copy To",
         "Insert in either list", {"CopyDialog.InsertCopiesTheChosenScheduleFromTheKeyboard"}},
        {"schedules/frmSchSetup.cpp", "frmSchSetup::CarryEvent", "a line carried from one time to another",
         "Ctrl+X on the line, Ctrl+V on the other time", {"ScheduleLines.MoveByCutAndPasteKeys"}},
        {"schedules/frmSchSetup.cpp", "frmSchSetup::StartListDrag", "an action or a unit dragged onto a line of the events",
         "Insert or Enter on the entry", {"ScheduleEditor.ActionsAndUnitsGoOnATimeFromTheKeyboard"}},
        {"schedules/frmSchSetup.cpp", "frmSchSetup::eventFilter",
         "a press picks an entry or a line up, a release drops it; the right button opens the popup menu",
         "Insert or Enter on an entry; Ctrl+X and Ctrl+V on the lines; the Menu key and Shift+F10",
         {"ScheduleEditor.ActionsAndUnitsGoOnATimeFromTheKeyboard", "ScheduleLines.MoveByCutAndPasteKeys",
          "ContextMenus.OpenOnTheMenuKeyAndShiftF10"}},
        {"schedules/frmSchSetup.cpp", "frmSchSetup::frmSchSetup",
         "a double-click opens or closes a line; a click on the schedule shown writes and reloads it",
         "Right and Left on the line; another schedule chosen with the arrows writes the edits",
         {"ScheduleEditor.LinesOpenAndCloseByTheArrows", "ScheduleEditor.DropsOnTheViewportAndSavesWhenTheScheduleChanges"}},
        {"schedules/frmWeekmap.cpp", "frmWeekmap::eventFilter", "a press on Done marks the activation a click brings as Done's own",
         "Done by its key brings no activation first", {"TemplateProject.WeekMapsChoicesAndDoneFromTheKeyboard"}},
        {"schedules/frmYearView.cpp", "frmYearView::eventFilter",
         "a click selects a day or a month, the right button opens the Edit menu, a press on the list drags",
         "the arrows, Space and Ctrl+Space in the days; the Menu key and Shift+F10; Insert or Enter in the list",
         {"TemplateProject.TheYearIsWorkedFromTheKeyboardAlone", "ContextMenus.OpenOnTheMenuKeyAndShiftF10"}},
        {"setup/frmLoadSchedule.cpp", "frmLoadSchedule::eventFilter", "a press and a release across the headings sorts by them",
         "the grid's menu (the Menu key, Shift+F10) sorts by the current column, or the columns chosen with Shift",
         {"PanelGridTest.CircuitsAreSortedFromTheKeyboard"}},
        {"setup/frmLoadSchedule.cpp", "frmLoadSchedule::frmLoadSchedule", "a click on a heading sorts by it",
         "the grid's menu (the Menu key, Shift+F10) sorts by the current column, or the columns chosen with Shift",
         {"PanelGridTest.CircuitsAreSortedFromTheKeyboard"}},
        {"setup/frmMains.cpp", "UnitListForm::UnitListForm", "a double-click on a Talks To cell turns it",
         "Space on the cell", {"SetupFormsTest.TalksToTogglesByArrivalDoubleClickAndSpaceButNeverTheOwnCell"}},
        {"setup/frmMains.cpp", "UnitListForm::eventFilter", "a click on a covered cell is taken, on a unit's own cell told why",
         "Space on the cell", {"SetupFormsTest.TalksToTogglesByArrivalDoubleClickAndSpaceButNeverTheOwnCell"}},
        {"shell/AppStart.cpp", "AppStart::eventFilter", "the pointer over the picture takes the hourglass away",
         "the keys choose (no pointer to show)", {"StartUp.KeysMoveTheHighlightAndChoose"}},
        {"shell/AppStart.cpp", "HotSpot::mouseMoveEvent", "the pointer over a choice highlights it", "Tab and Space move the highlight",
         {"StartUp.KeysMoveTheHighlightAndChoose"}},
        {"shell/AppStart.cpp", "HotSpot::mouseReleaseEvent", "a click on a choice takes it", "Enter takes the highlighted one",
         {"StartUp.KeysMoveTheHighlightAndChoose"}},
        {"shell/frmPreferences.cpp", "Swatch::mouseReleaseEvent", "a click on a colour swatch chooses it",
         "Tab to the swatches, the arrows, Space or Enter", {"Preferences.ASwatchIsChosenFromTheKeyboard"}},
        {"shell/mdiStart.cpp", "mdiStart::eventFilter", "the pointer over a toolbar button shows its hint",
         "each button runs a menu command, and the menus name each with its keys",
         {"MainWindow.BigButtonsRunTheCommandOfTheirTagBehindTheGuards", "MainWindow.EveryMenuItemHasItsNameCaptionAndShortcut"}},
    };
    return rows;
}

TEST(MouseHandlers, EachHasARowWithItsKeys) {
    const std::set<Handler> found = ProductMouseHandlers();
    ASSERT_FALSE(found.empty());
    const std::set<QString> tests = DeclaredTests();
    std::set<Handler> rowed;
    for (const Row& r : Rows()) {
        const Handler h{QLatin1String(r.file), QLatin1String(r.function)};
        EXPECT_TRUE(rowed.insert(h).second) << r.file << " " << r.function << " has two rows";
        EXPECT_TRUE(found.count(h)) << r.file << " " << r.function << ": no such mouse handler (a stale row)";
        EXPECT_FALSE(r.journeys.empty()) << r.file << " " << r.function;
        for (const char* j : r.journeys) EXPECT_TRUE(tests.count(QLatin1String(j))) << r.file << " " << r.function << ": no test " << j;
    }
    for (const Handler& h : found)
        EXPECT_TRUE(rowed.count(h)) << h.file.toStdString() << " " << h.function.toStdString()
                                    << " handles the mouse with no row here: give it the keys that do the same, and its journey";
}

// The reading of the sources itself: each kind of handler is found, in the function it stands in.
TEST(MouseHandlers, TheReadingFindsEachKindInItsFunction) {
    const QString text = QStringLiteral(
        "class Pad : public QWidget {\n"
        "    void mousePressEvent(QMouseEvent* e) override { go(); }\n"
        "    void mouseReleaseEvent(QMouseEvent* e) override;\n"
        "};\n"
        "void Pad::mouseReleaseEvent(QMouseEvent*) {}\n"
        "bool Win::eventFilter(QObject* o, QEvent* e) {\n"
        "    // QEvent::MouseButtonPress in a comment is none\n"
        "    if (e->type() == QEvent::MouseButtonDblClick) return true;\n"
        "}\n"
        "Win::Win() : forms::Form(name) {\n"
        "    connect(list, &QListWidget::itemDoubleClicked, this, [] {});\n"
        "    connect(button, &QPushButton::clicked, this, [] {});\n"
        "    view->setContextMenuPolicy(Qt::CustomContextMenu);\n"
        "}\n"
        "void StartIt(QWidget* w) {\n"
        "    auto* drag = new QDrag(w);\n"
        "}\n");
    const std::set<Handler> found = HandlersIn(QStringLiteral("x.cpp"), text);
    std::set<QString> names;
    for (const Handler& h : found) names.insert(h.function);
    EXPECT_EQ(names, (std::set<QString>{QStringLiteral("Pad::mousePressEvent"), QStringLiteral("Pad::mouseReleaseEvent"),
                                         QStringLiteral("Win::eventFilter"), QStringLiteral("Win::Win"), QStringLiteral("StartIt")}));
}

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
