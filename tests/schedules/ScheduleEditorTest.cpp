#include "ScheduleEditorFixture.h"

#include "common/Keyboard.h"
#include "platform/keys.h"
#include "platform/profile.h"
#include "project/EditorGlobals.h"
#include "project/ProjectGlobals.h"
#include "schedules/frmSchSetup.h"
#include "shell/EditRouter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QDragMoveEvent>

namespace {

class ScheduleEditor : public ScheduleTest {
protected:
    void SetUp() override {
        ScheduleTest::SetUp();
        profile::SetSystemProfileValue(QStringLiteral("intl"), QStringLiteral("iTime"), QStringLiteral("0"));
        profile::SetSystemProfileValue(QStringLiteral("intl"), QStringLiteral("sTime"), QStringLiteral(":"));
        profile::SetSystemProfileValue(QStringLiteral("intl"), QStringLiteral("s1159"), QStringLiteral("AM"));
        profile::SetSystemProfileValue(QStringLiteral("intl"), QStringLiteral("s2359"), QStringLiteral("PM"));
    }
    void TearDown() override {
        profile::ClearSystemProfileValues();
        ScheduleTest::TearDown();
    }
    static int Line(frmSchSetup* f, int outline, int level, int itemData, int from = 0) {
        const EventOutline& o = f->Outline(outline);
        for (int i = from; i < o.Count(); ++i)
            if (o.at(i).level == level && o.at(i).itemData == itemData) return i;
        return -1;
    }
    // The editor open and in front, the keyboard on the first outline's 7:00 line (by Home and Down,
    // as a user's keys get there); the line's index.
    int KeysOnSevenOClock(frmSchSetup* f) {
        QApplication::setActiveWindow(f);
        f->outlnEvents[0]->setFocus();
        const int seven = Line(f, 0, 1, 420);
        keyboard::Press(f, Qt::Key_Home);
        for (int i = 0; i < 30 && f->Outline(0).selected != seven; ++i) keyboard::Press(f, Qt::Key_Down);
        return f->Outline(0).selected == seven ? seven : -1;
    }
};

TEST_F(ScheduleEditor, OpensOnTheFirstScheduleWithItsListsAndOutlines) {
    AddEvent(1, 1, 420, 0, 3, 5);
    AddEvent(1, 1, -30, 3, 36, 0);
    frmSchSetup* f = OpenEditor();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Caption(), QStringLiteral("Schedule Events - Weekday"));
    EXPECT_EQ(f->HelpContextID(), 690);
    EXPECT_EQ(gCurrentSchedule, 1);
    ASSERT_EQ(f->listSchedule->count(), 4);
    EXPECT_EQ(f->listSchedule->item(3)->text(), QStringLiteral("Special 2"));
    ASSERT_EQ(f->listCommands->count(), 27);
    EXPECT_EQ(f->listCommands->item(0)->text(), QStringLiteral("SELECT SCENE 1"));
    EXPECT_EQ(f->listCommands->item(16)->text(), QStringLiteral("SELECT OFF SCENE"));
    EXPECT_EQ(f->listCommands->item(16)->data(Qt::UserRole).toInt(), 0);
    EXPECT_EQ(f->listCommands->item(26)->text(), QStringLiteral("CANCEL AFTER HOURS MODE"));
    EXPECT_EQ(f->listCommands->item(26)->data(Qt::UserRole).toInt(), 41);
    ASSERT_EQ(f->listUnits->count(), 2);
    EXPECT_EQ(f->listUnits->item(1)->text(), QStringLiteral("Hall"));
    EXPECT_EQ(f->listUnits->item(1)->data(Qt::UserRole).toInt(), 3);
    EXPECT_EQ(f->outlnEvents[0]->topLevelItemCount(), 24);
    EXPECT_EQ(f->outlnEvents[1]->topLevelItemCount(), 34);
    const int seven = Line(f, 0, 1, 420);
    EXPECT_EQ(f->Outline(0).at(seven + 2).text, QStringLiteral("Lobby"));
    EXPECT_EQ(f->Outline(0).at(seven + 3).text, QStringLiteral("Hall"));
    EXPECT_EQ(f->findChild<QTabBar*>(QStringLiteral("tabSchedule"))->tabText(2), QStringLiteral("Both"));
    EXPECT_TRUE(f->findChild<QLabel*>(QStringLiteral("pnlHelp_0"))->isHidden());
    EXPECT_EQ(gTimedEventsChanged, 0);
}

// A unit line of an address the project has no unit at says so, and taking it out leaves the event
// naming the units the project has: the project the check told of is mended in the editor.
TEST_F(ScheduleEditor, AUnitTheProjectLacksIsShownToBeTakenOut) {
    AddEvent(1, 1, 420, 0, 3, 1 | 128);
    frmSchSetup* f = OpenEditor();
    ASSERT_TRUE(f);
    const int seven = Line(f, 0, 1, 420);
    ASSERT_EQ(f->Outline(0).at(seven + 3).level, 3);
    EXPECT_EQ(f->Outline(0).at(seven + 2).text, QStringLiteral("Lobby"));
    EXPECT_EQ(f->Outline(0).at(seven + 3).text, QStringLiteral("A8 (no unit there)"));
    f->Outline(0).selected = seven + 3;
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::ShiftModifier);
    QApplication::sendEvent(f->outlnEvents[0], &release);
    EXPECT_TRUE(f->SaveScheduleEvents());
    const std::vector<StoredEvent> events = ReadEvents(gProjectDB, 1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].device, 1);
}

TEST_F(ScheduleEditor, WithoutUnitsItSaysSoAndCloses) {
    gProjectDB.Execute(QStringLiteral("UPDATE Units SET Type = 0"));
    PromptScript script;
    script.MsgBox(QStringLiteral("No Control Units in System!"));
    auto* f = forms::Forms::Get(QStringLiteral("frmSchSetup"));
    f->Show();
    FlushDeletes();
    EXPECT_FALSE(forms::Forms::IsLoaded(QStringLiteral("frmSchSetup")));
}

TEST_F(ScheduleEditor, DropsOnTheViewportAndSavesWhenTheScheduleChanges) {
    frmSchSetup* f = OpenEditor();
    const int seven = Line(f, 0, 1, 420);
    DropOn(f->outlnEvents[0], seven, DragKind::Command, 5, QStringLiteral("SELECT SCENE 5"));
    DropOn(f->outlnEvents[0], seven + 1, DragKind::Unit, 3, QStringLiteral("Hall"));
    EXPECT_EQ(gTimedEventsChanged, -1);
    EXPECT_EQ(gSaved, 0);
    EXPECT_TRUE(Events(1).empty());
    f->listSchedule->setCurrentRow(1);  // Weekend: Weekday is written first
    EXPECT_EQ(f->Caption(), QStringLiteral("Schedule Events - Weekend"));
    const auto rows = Events(1);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (StoredEvent{1, 1, 420, 0, 5, 4}));
    EXPECT_EQ(gTimedEventsChanged, 0);
    EXPECT_EQ(gCurrentSchedule, 2);
}

TEST_F(ScheduleEditor, TheSixtiethEventIsTheLast) {
    for (int i = 0; i < 30; ++i) AddEvent(1, i + 1, i, 0, 1, 0);
    for (int i = 0; i < 29; ++i) AddEvent(1, i + 1, -(i + 1), 1, 1, 0);
    frmSchSetup* f = OpenEditor();
    const int ten = Line(f, 0, 1, 600);
    DropOn(f->outlnEvents[0], ten, DragKind::Command, 2, QStringLiteral("SELECT SCENE 2"));
    EXPECT_EQ(f->Outline(0).CommandCount(), 31);
    gTimedEventsChanged = 0;
    {
        PromptScript script;
        script.MsgBox(QStringLiteral("You cannot exceed 60 events per schedule."));
        DropOn(f->outlnEvents[1], 0, DragKind::Command, 2, QStringLiteral("SELECT SCENE 2"));
    }
    EXPECT_EQ(gAstroEventsChanged, 0);
    // Undo and Paste keep to no such count. An astronomic event cut and a timed one dropped in its
    // room, undoing the cut makes the sixty-first event, untold; a paste the sixty-second; a save
    // keeps them all.
    QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(f->outlnEvents[1], &focus);
    f->Outline(1).selected = Line(f, 1, 1, -1) + 1;
    EditMenu(editCut, f);
    EXPECT_EQ(f->Outline(1).CommandCount(), 28);
    QApplication::sendEvent(f->outlnEvents[0], &focus);
    DropOn(f->outlnEvents[0], Line(f, 0, 1, 660), DragKind::Command, 2, QStringLiteral("SELECT SCENE 2"));
    EXPECT_EQ(f->Outline(0).CommandCount(), 32);
    QApplication::sendEvent(f->outlnEvents[1], &focus);
    EditUndo(f);  // a prompt would fail the test
    EXPECT_EQ(f->Outline(1).CommandCount(), 29);
    QApplication::sendEvent(f->outlnEvents[0], &focus);
    f->Outline(0).selected = Line(f, 0, 1, 600) + 1;
    EditMenu(editCopy, f);
    gTimedEventsChanged = 0;
    f->Outline(0).selected = Line(f, 0, 1, 720);
    EditMenu(editPaste, f);
    EXPECT_EQ(f->Outline(0).CommandCount(), 33);
    EXPECT_EQ(gTimedEventsChanged, -1);
    f->listSchedule->setCurrentRow(1);  // Weekend: Weekday is written
    EXPECT_EQ(Events(1).size(), 62u);
}

// Undo keeps a schedule within what a project keeps: an astronomic event cut from a schedule at
// that bound and pasted under a time of day, undoing the cut would pass it, and is refused in words,
// the outline as it was.
TEST_F(ScheduleEditor, UndoKeepsToWhatAProjectKeepsInASchedule) {
    {
        FixtureBatch batch;
        for (int i = 1; i <= kMostKeptEvents - 10; ++i) AddEvent(1, i, i % 1380 + 1, 0, 1, 0);
        for (int i = 0; i < 10; ++i) AddEvent(1, i + 1, -(i + 1), 1, 1, 0);
        batch.Commit();
    }
    frmSchSetup* f = OpenEditor();
    ASSERT_EQ(f->Outline(0).CommandCount() + f->Outline(1).CommandCount(), kMostKeptEvents);
    QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(f->outlnEvents[1], &focus);
    f->Outline(1).selected = Line(f, 1, 1, -1) + 1;
    EditMenu(editCut, f);  // the undo snapshot, and the clipboard
    QApplication::sendEvent(f->outlnEvents[0], &focus);
    f->Outline(0).selected = Line(f, 0, 1, 1);
    EditMenu(editPaste, f);
    ASSERT_EQ(f->Outline(0).CommandCount() + f->Outline(1).CommandCount(), kMostKeptEvents);
    QApplication::sendEvent(f->outlnEvents[1], &focus);
    const auto astro = f->Outline(1).lines;
    {
        PromptScript script;
        script.MsgBox(QStringLiteral("A project keeps at most %1 events in a schedule: nothing was undone.").arg(kMostKeptEvents));
        EditUndo(f);
    }
    EXPECT_EQ(f->Outline(1).lines, astro);
}

TEST_F(ScheduleEditor, AfterHoursCommandsAskFirst) {
    if (!forms::Forms::IsRegistered(QStringLiteral("frmT24Data")))
        forms::Forms::Register(QStringLiteral("frmT24Data"), [] { return new forms::Form(QStringLiteral("frmT24Data"), true); });
    frmSchSetup* f = OpenEditor();
    QListWidget* list = f->listCommands;
    auto at40 = [list] {
        list->scrollToItem(list->item(25));
        return list->visualItemRect(list->item(25)).center();
    };
    QPoint start = at40();
    {
        PromptScript script;
        script.MsgBox(QStringLiteral("After Hours Mode must be enabled"), ui::vbNo);
        Press(list->viewport(), start);
        ASSERT_EQ(script.Seen().size(), 1u);
        EXPECT_EQ(script.Seen()[0].buttons, ui::vbYesNo + ui::vbQuestion);
    }
    EXPECT_FALSE(f->IsCarryingLine());
    EXPECT_TRUE(f->pnlHelp[0]->isHidden());
    EXPECT_FALSE(forms::Forms::IsLoaded(QStringLiteral("frmT24Data")));
    {
        PromptScript script;
        script.MsgBox(QStringLiteral("After Hours Mode must be enabled"), ui::vbYes);
        start = at40();
        Press(list->viewport(), start);
    }
    Release(list->viewport(), start);
    ASSERT_TRUE(forms::Forms::IsLoaded(QStringLiteral("frmT24Data")));
    EXPECT_TRUE(forms::Forms::Find(QStringLiteral("frmT24Data"))->isVisible());
    // Turned on: the entry drags without a question.
    gProjectDB.Execute(QStringLiteral("UPDATE SysData SET T24ModeEnabled = 1"));
    QMimeData* dragged = nullptr;
    SetScheduleDragStarter([&](QWidget*, QMimeData* data) { dragged = data; });
    start = at40();
    Press(list->viewport(), start);
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(0, 30)), QPointF(list->viewport()->mapToGlobal(start + QPoint(0, 30))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &move);
    SetScheduleDragStarter(nullptr);
    ASSERT_TRUE(dragged);
    ScheduleDrag drag;
    ASSERT_TRUE(ReadScheduleDragData(dragged, drag));
    EXPECT_EQ(drag.kind, DragKind::Command);
    EXPECT_EQ(drag.code, 40);
    EXPECT_EQ(f->lblCommand->property("Tag").toString(), QStringLiteral("40"));
    EXPECT_FALSE(f->pnlHelp[0]->isHidden());
    delete dragged;
}

// Actions and units went on a time only by a drag: Insert or Enter on the entry chosen in its list
// puts it on the line chosen in the events, as its drop there does (the after-hours question first);
// a command put on a time becomes the chosen line, so the units inserted next go under it. The popup
// menu's Insert puts the entry of the list used last. An insert that changes nothing beeps.
TEST_F(ScheduleEditor, ActionsAndUnitsGoOnATimeFromTheKeyboard) {
    frmSchSetup* f = OpenEditor();
    QTreeWidget* tree = f->outlnEvents[0];
    const int seven = KeysOnSevenOClock(f);
    ASSERT_GE(seven, 0);
    f->listCommands->setFocus();
    f->listCommands->setCurrentRow(4);  // SELECT SCENE 5
    keyboard::Press(f, Qt::Key_Insert);
    ASSERT_EQ(f->Outline(0).at(seven + 1).level, 2);
    EXPECT_EQ(f->Outline(0).at(seven + 1).itemData, 5);
    EXPECT_EQ(f->Outline(0).selected, seven + 1);
    f->listUnits->setFocus();
    f->listUnits->setCurrentRow(1);  // Hall
    keyboard::Press(f, Qt::Key_Return);
    f->listUnits->setCurrentRow(0);  // Lobby
    keyboard::Press(f, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(f->Outline(0).at(seven + 1).itemData, 5);
    EXPECT_EQ(Line(f, 0, 1, 480), seven + 4);  // the two units stand under the command, before 8:00
    int beeps = keys::BeepCount();
    keyboard::Press(f, Qt::Key_Insert);  // Lobby is there already
    EXPECT_EQ(keys::BeepCount(), beeps + 1);

    // The popup menu's Insert takes the list used last: a command onto 9:00.
    f->Outline(0).selected = Line(f, 0, 1, 540);
    f->listCommands->setFocus();
    f->listCommands->setCurrentRow(0);  // SELECT SCENE 1
    QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(f->listCommands, &focus);
    tree->setFocus();
    EditMenu(editInsert, f);
    EXPECT_EQ(f->Outline(0).at(Line(f, 0, 1, 540) + 1).itemData, 1);

    // An after-hours command asks first, as its drag does.
    f->listCommands->setFocus();
    f->listCommands->setCurrentRow(25);
    const auto before = f->Outline(0).lines;
    {
        PromptScript script;
        script.MsgBox(QStringLiteral("After Hours Mode must be enabled"), ui::vbNo);
        keyboard::Press(f, Qt::Key_Insert);
    }
    EXPECT_EQ(f->Outline(0).lines, before);
    f->cmdDone->click();
    const auto rows = Events(1);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (StoredEvent{1, 1, 420, 0, 5, 5}));
    EXPECT_EQ(rows[1].command, 1);
}

// A line opened and closed by a double-click opens and closes from the keyboard too: Right and Left.
TEST_F(ScheduleEditor, LinesOpenAndCloseByTheArrows) {
    AddEvent(1, 1, 420, 0, 3, 1);
    frmSchSetup* f = OpenEditor();
    const int seven = KeysOnSevenOClock(f);
    ASSERT_GE(seven, 0);
    const bool open = f->Outline(0).at(seven).expanded;
    keyboard::Press(f, open ? Qt::Key_Left : Qt::Key_Right);
    EXPECT_NE(f->Outline(0).at(seven).expanded, open);
    keyboard::Press(f, open ? Qt::Key_Right : Qt::Key_Left);
    EXPECT_EQ(f->Outline(0).at(seven).expanded, open);
    EXPECT_EQ(gTimedEventsChanged, 0);  // opening is no edit
}

TEST_F(ScheduleEditor, LinesMoveClickThenClickWithinOneOutlineOnly) {
    AddEvent(1, 1, 420, 0, 3, 1);
    frmSchSetup* f = OpenEditor();
    f->resize(900, 2000);
    QApplication::processEvents();
    QTreeWidget* tree = f->outlnEvents[0];
    const int command = Line(f, 0, 2, 3);
    const QPoint from = RowOfLine(tree, command);
    Click(tree->viewport(), from);
    QApplication::processEvents();  // the release picks the line up
    ASSERT_TRUE(f->IsCarryingLine());
    EXPECT_EQ(f->lblEvent->property("Tag").toString(), QString::number(command));
    const QPoint to = RowOfLine(tree, Line(f, 0, 1, 540));
    Press(tree->viewport(), to);
    Release(tree->viewport(), to);
    QApplication::processEvents();
    EXPECT_FALSE(f->IsCarryingLine());
    const int nine = Line(f, 0, 1, 540);
    EXPECT_EQ(f->Outline(0).at(nine + 1).itemData, 3);
    EXPECT_EQ(f->Outline(0).at(Line(f, 0, 1, 420)).picture, picClosed);
    EXPECT_EQ(gTimedEventsChanged, -1);

    // A line carried from the timed outline and dropped on the astronomic one changes nothing.
    gTimedEventsChanged = 0;
    const auto astro = f->Outline(1).lines;
    DropOn(f->outlnEvents[1], 3, DragKind::Line, nine + 1, QStringLiteral("SELECT SCENE 3"), 0);
    EXPECT_EQ(f->Outline(1).lines, astro);
    EXPECT_EQ(gTimedEventsChanged, 0);
    EXPECT_EQ(gAstroEventsChanged, 0);
}

// A sun event whose offset's sign is not its kind's (93 minutes before sunrise, stored as after it)
// shows on a line of its own in the sunrise side, and its command is moved to the time meant.
TEST_F(ScheduleEditor, ASunEventOfTheOtherSignIsShownAndMended) {
    AddEvent(1, 1, -93, 2, 3, 1);
    frmSchSetup* f = OpenEditor();
    f->resize(900, 2000);
    f->tabSchedule->setCurrentIndex(1);
    QApplication::processEvents();
    const int odd = Line(f, 1, 1, -93);
    ASSERT_GE(odd, 0);
    EXPECT_EQ(f->Outline(1).at(odd + 1).itemData, 3);
    QTreeWidget* tree = f->outlnEvents[1];
    Click(tree->viewport(), RowOfLine(tree, odd + 1));
    QApplication::processEvents();
    ASSERT_TRUE(f->IsCarryingLine());
    const QPoint to = RowOfLine(tree, Line(f, 1, 1, 90));
    Press(tree->viewport(), to);
    Release(tree->viewport(), to);
    QApplication::processEvents();
    f->cmdDone->click();
    const auto events = Events(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, 2);
    EXPECT_EQ(events[0].time, 90);
}

TEST_F(ScheduleEditor, EditCommandsActOnTheOutlineInUseOnBoth) {
    AddEvent(1, 1, 420, 0, 3, 1);
    AddEvent(1, 1, -30, 1, 4, 0);
    frmSchSetup* f = OpenEditor();
    f->tabSchedule->setCurrentIndex(2);
    EXPECT_EQ(gScheduleTab, 0);
    EXPECT_TRUE(f->outlnEvents[0]->isVisibleTo(f));
    EXPECT_TRUE(f->outlnEvents[1]->isVisibleTo(f));
    // Working in the astronomic outline makes it the one edited and marked.
    QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(f->outlnEvents[1], &focus);
    EXPECT_EQ(gScheduleTab, 1);
    const int br30 = Line(f, 1, 1, -30);
    f->Outline(1).selected = br30 + 1;
    EditMenu(editCut, f);
    EXPECT_EQ(gAstroEventsChanged, -1);
    EXPECT_EQ(gTimedEventsChanged, 0);
    EXPECT_FALSE(f->Outline(1).HasChildren(br30));
    ASSERT_EQ(ScheduleClipboard().lines.size(), 1u);
    // Paste onto a timed line after focusing the timed outline.
    QApplication::sendEvent(f->outlnEvents[0], &focus);
    f->Outline(0).selected = Line(f, 0, 1, 480);
    EditMenu(editPaste, f);
    EXPECT_EQ(gTimedEventsChanged, -1);
    EXPECT_EQ(f->Outline(0).at(Line(f, 0, 1, 480) + 1).itemData, 4);
    // Undo belongs to the astronomic outline of this schedule: nothing happens on the timed one.
    const auto timed = f->Outline(0).lines;
    EditUndo(f);
    EXPECT_EQ(f->Outline(0).lines, timed);
    QApplication::sendEvent(f->outlnEvents[1], &focus);
    gAstroEventsChanged = 0;
    gSaved = -1;
    EditUndo(f);
    EXPECT_TRUE(f->Outline(1).HasChildren(br30));
    EXPECT_EQ(gAstroEventsChanged, -1);
    EXPECT_EQ(gSaved, 0);
    // Paste of a command onto a unit line does nothing; a time line onto a time line is refused.
    {
        PromptScript script;
        script.MsgBox(QStringLiteral("Only Events can be pasted to time"));
        f->Outline(1).selected = 0;
        EditMenu(editCut, f);  // an empty placeholder time line
        f->Outline(1).selected = 0;
        EditMenu(editPaste, f);
    }
    // Shift+Delete removes in the outline that has the focus.
    gTimedEventsChanged = 0;
    f->Outline(0).selected = Line(f, 0, 1, 420) + 1;
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::ShiftModifier);
    QApplication::sendEvent(f->outlnEvents[0], &release);
    EXPECT_EQ(gTimedEventsChanged, -1);
    EXPECT_FALSE(f->Outline(0).HasChildren(Line(f, 0, 1, 420)));
    // Delete in the new-time box edits its text.
    f->txtNewTime->setText(QStringLiteral("730"));
    f->txtNewTime->setFocus();
    f->txtNewTime->setCursorPosition(0);
    QApplication::setActiveWindow(f);
    if (QApplication::focusWidget() == f->txtNewTime) {
        EditMenu(editDelete, f);
        EXPECT_EQ(f->txtNewTime->text(), QStringLiteral("30"));
    }
}

TEST_F(ScheduleEditor, TimeEntryOnBothOutlines) {
    frmSchSetup* f = OpenEditor();
    // With the 2:00 PM line selected "730" is in the evening.
    f->Outline(0).selected = Line(f, 0, 1, 840);
    f->txtNewTime->setText(QStringLiteral("730"));
    f->cmdNewTime_Click();
    EXPECT_GE(Line(f, 0, 1, 1170), 0);
    EXPECT_EQ(f->Outline(0).at(Line(f, 0, 1, 1170)).text, QStringLiteral("7:30 PM"));
    EXPECT_TRUE(f->txtNewTime->text().isEmpty());
    EXPECT_EQ(gTimedEventsChanged, 0);  // a time line alone is no event
    f->tabSchedule->setCurrentIndex(1);
    f->txtNewTime->setText(QStringLiteral("1:20br"));
    f->cmdNewTime_Click();
    const int br80 = Line(f, 1, 1, -80);
    ASSERT_GE(br80, 0);
    EXPECT_EQ(f->Outline(1).at(br80).text, QStringLiteral("1:20 BR"));
    {
        PromptScript script;
        script.MsgBox(QStringLiteral("Maximum Time Value is 2 hours"));
        script.MsgBox(QStringLiteral("Invalid Astronomic Time: 1:30.  Include suffixes BR, AR, BS, or AS with time"));
        script.MsgBox(QStringLiteral("Invalid Astronomic Time: .  Include"));
        f->txtNewTime->setText(QStringLiteral("2:30 ar"));
        f->cmdNewTime_Click();
        f->txtNewTime->setText(QStringLiteral("1:30"));
        f->cmdNewTime_Click();
        f->txtNewTime->setText(QString());
        f->cmdNewTime_Click();
    }
    EXPECT_EQ(f->Outline(1).Count(), 35);
    // An hour count no number holds is no time: said so, and no "0:05 BR" or SUNRISE line comes of it.
    {
        PromptScript script;
        script.MsgBox(QStringLiteral("Invalid Astronomic Time: 4294967296:05 BR.  Include suffixes"));
        script.MsgBox(QStringLiteral("Invalid Astronomic Time: 99999999999900 AR.  Include suffixes"));
        f->txtNewTime->setText(QStringLiteral("4294967296:05 br"));
        f->cmdNewTime_Click();
        f->txtNewTime->setText(QStringLiteral("99999999999900 ar"));
        f->cmdNewTime_Click();
    }
    EXPECT_EQ(Line(f, 1, 1, -5), -1);
    EXPECT_EQ(f->Outline(1).Count(), 35);
    // Enter in the box adds as the button does.
    f->txtNewTime->setText(QStringLiteral("5 bs"));
    emit f->txtNewTime->returnPressed();
    EXPECT_GE(Line(f, 1, 1, -5), 0);
}

TEST_F(ScheduleEditor, SavesAtEachMomentAndKeepsItsLinesThroughAProjectSave) {
    frmSchSetup* f = OpenEditor();
    auto drop = [&] {
        DropOn(f->outlnEvents[0], Line(f, 0, 1, 60), DragKind::Command, 1, QStringLiteral("SELECT SCENE 1"));
    };
    // Done.
    drop();
    f->cmdDone->click();
    EXPECT_EQ(Events(1).size(), 1u);
    EXPECT_FALSE(f->isVisible());
    // Re-opening reloads the same schedule.
    f = OpenEditor();
    EXPECT_EQ(f->Outline(0).CommandCount(), 1);
    // Deactivation.
    drop();
    f->Form_Deactivate();
    EXPECT_EQ(Events(1).size(), 2u);
    // A project save's unload: written, and the window stays with its lines.
    drop();
    gKeepFormsOpen = -1;
    EXPECT_FALSE(forms::Forms::Unload(f));
    gKeepFormsOpen = 0;
    EXPECT_EQ(Events(1).size(), 3u);
    EXPECT_EQ(f->Outline(0).CommandCount(), 3);
    // The close box: written once and unloaded.
    drop();
    EXPECT_TRUE(forms::Forms::Unload(f, forms::vbFormControlMenu));
    EXPECT_EQ(Events(1).size(), 4u);
    EXPECT_EQ(gSaved, 0);
}

TEST_F(ScheduleEditor, CopyScheduleSavesFirstAndReloadsAfter) {
    AddEvent(2, 1, 600, 0, 7, 0);
    frmSchSetup* f = OpenEditor();
    DropOn(f->outlnEvents[0], Line(f, 0, 1, 60), DragKind::Command, 1, QStringLiteral("SELECT SCENE 1"));
    bool sawDialog = false;
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, qApp, [&, timer] {
        forms::Form* dlg = forms::Forms::Find(QStringLiteral("frmSchCopy"));
        if (!dlg || !dlg->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        sawDialog = true;
        EXPECT_EQ(Events(1).size(), 1u);  // written before the dialog
        EXPECT_EQ(dlg->Caption(), QStringLiteral("Copy Schedule"));
        // Weekend onto Weekday, replacing.
        gProjectDB.Execute(QStringLiteral("DELETE * FROM Events WHERE Schedule = 1"));
        gProjectDB.Execute(QStringLiteral("INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) "
                                          "SELECT [Index], 1, [Time], Type, CommandID, DeviceID FROM Events WHERE Schedule = 2"));
        forms::Forms::Unload(dlg);
    });
    timer->start();
    f->cmdCopy->click();
    EXPECT_TRUE(sawDialog);
    EXPECT_GE(Line(f, 0, 2, 7), 0);  // reloaded
    EXPECT_EQ(Line(f, 0, 2, 1), -1);
}

}  // namespace

namespace {

class ScheduleEditorMore : public ScheduleTest {};

TEST_F(ScheduleEditorMore, AFailedSaveKeepsTheEditsAndSaysSo) {
    auto* f = OpenEditor();
    ASSERT_TRUE(f);
    // A command code the field cannot hold makes the insert fail.
    DropOn(f->outlnEvents[0], 2, DragKind::Command, 1 << 20, QStringLiteral("BROKEN"));
    AddEvent(1, 1, 30, 0, 2, 0);  // stored before; must survive the failed rewrite
    {
        PromptScript script;
        script.MsgBox(QStringLiteral("could not be saved"));
        EXPECT_FALSE(f->SaveScheduleEvents());
    }
    EXPECT_EQ(gTimedEventsChanged, -1);
    ASSERT_EQ(Events(1).size(), 1u);
    EXPECT_EQ(Events(1)[0].time, 30);
    // Choosing another schedule then keeps the edits on screen instead of loading over them.
    {
        PromptScript script;
        script.MsgBox(QStringLiteral("could not be saved"));
        f->listSchedule->setCurrentRow(1);
    }
    EXPECT_EQ(gCurrentSchedule, 1);
    EXPECT_EQ(f->listSchedule->currentRow(), 0);
    EXPECT_EQ(f->Outline(0).CommandCount(), 1);
}

TEST_F(ScheduleEditorMore, CollapsingACommandKeepsItsPictureInStep) {
    AddEvent(1, 1, 420, 0, 3, 1);
    auto* f = OpenEditor();
    QTreeWidget* tree = f->outlnEvents[0];
    int command = -1;
    for (int i = 0; i < f->Outline(0).Count(); ++i)
        if (f->Outline(0).at(i).level == 2) command = i;
    ASSERT_GE(command, 0);
    QTreeWidgetItem* item = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == command) item = *it;
    ASSERT_TRUE(item);
    tree->setCurrentItem(item);
    item->setExpanded(true);
    EXPECT_EQ(f->Outline(0).at(command).picture, picClosed);
    EXPECT_TRUE(f->Outline(0).at(command).expanded);
    item->setExpanded(false);
    EXPECT_EQ(f->Outline(0).at(command).picture, picLeaf);
    EXPECT_EQ(gTimedEventsChanged, 0);  // pictures are no edit
}

TEST_F(ScheduleEditorMore, ADragHeldAboveTheOutlineScrollsItUp) {
    auto* f = OpenEditor();
    f->resize(900, 300);
    QApplication::processEvents();
    QTreeWidget* tree = f->outlnEvents[0];
    tree->scrollToItem(tree->topLevelItem(23), QAbstractItemView::PositionAtBottom);
    QApplication::processEvents();
    QTreeWidgetItem* top = tree->itemAt(QPoint(1, 1));
    ASSERT_TRUE(top);
    ASSERT_NE(top, tree->topLevelItem(0));
    tree->setCurrentItem(top);
    ScheduleDrag drag;
    drag.kind = DragKind::Command;
    drag.code = 1;
    drag.caption = QStringLiteral("SELECT SCENE 1");
    QMimeData* data = MakeScheduleDragData(drag);
    QTabBar* tabs = f->tabSchedule;
    const QPoint over(tabs->width() / 2, tabs->height() / 2);
    QDragEnterEvent enter(over, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tabs, &enter);
    QDragMoveEvent move(over, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tabs, &move);
    delete data;
    EXPECT_EQ(tree->currentItem(), tree->itemAbove(top));
    EXPECT_EQ(tabs->currentIndex(), 0);
}

}  // namespace

namespace {

TEST_F(ScheduleEditorMore, ClickingTheShownScheduleSavesAndReloadsIt) {
    auto* f = OpenEditor();
    DropOn(f->outlnEvents[0], 3, DragKind::Command, 2, QStringLiteral("SELECT SCENE 2"));
    QListWidget* list = f->listSchedule;
    const QPoint at = list->visualItemRect(list->item(0)).center();
    Click(list->viewport(), at);
    EXPECT_EQ(Events(1).size(), 1u);
    EXPECT_EQ(gTimedEventsChanged, 0);
    EXPECT_EQ(f->Outline(0).CommandCount(), 1);
    // Another schedule by a click: loaded once.
    Click(list->viewport(), list->visualItemRect(list->item(1)).center());
    EXPECT_EQ(gCurrentSchedule, 2);
    EXPECT_EQ(f->Outline(0).CommandCount(), 0);
}

}  // namespace

namespace {

TEST_F(ScheduleEditorMore, HelpPanelsShowWhileAnEntryIsDragged) {
    auto* f = OpenEditor();
    QListWidget* units = f->listUnits;
    const QPoint at = units->visualItemRect(units->item(1)).center();
    QMimeData* dragged = nullptr;
    SetScheduleDragStarter([&](QWidget*, QMimeData* data) { dragged = data; });
    Press(units->viewport(), at, Qt::RightButton);  // any button drags
    QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(0, 20)), QPointF(units->viewport()->mapToGlobal(at + QPoint(0, 20))),
                     Qt::NoButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(units->viewport(), &move);
    SetScheduleDragStarter(nullptr);
    ASSERT_TRUE(dragged);
    ScheduleDrag drag;
    ASSERT_TRUE(ReadScheduleDragData(dragged, drag));
    EXPECT_EQ(drag.kind, DragKind::Unit);
    EXPECT_EQ(drag.code, 3);
    EXPECT_EQ(f->lblUnit->property("Tag").toString(), QStringLiteral("3"));
    delete dragged;
    EXPECT_FALSE(f->pnlHelp[1]->isHidden());
    EXPECT_TRUE(f->pnlHelp[0]->isHidden());
    // Released elsewhere the panel stays until the pointer passes over its list again.
    QMouseEvent over(QEvent::MouseMove, QPointF(at), QPointF(units->viewport()->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(units->viewport(), &over);
    EXPECT_TRUE(f->pnlHelp[1]->isHidden());
    // A drop on an outline hides both.
    f->pnlHelp[0]->show();
    f->pnlHelp[1]->show();
    DropOn(f->outlnEvents[0], 5, DragKind::Command, 1, QStringLiteral("SELECT SCENE 1"));
    EXPECT_TRUE(f->pnlHelp[0]->isHidden());
    EXPECT_TRUE(f->pnlHelp[1]->isHidden());
}

}  // namespace
