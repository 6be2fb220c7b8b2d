// The time-clock editors from the keyboard alone: Tab and the editing keys pass every box, and what a
// box cannot take is refused as it is typed (with a beep) or told in words, never changed unasked.
#include "ScheduleFixture.h"

#include "common/Keyboard.h"
#include "platform/forms.h"
#include "platform/keys.h"
#include "platform/vb.h"
#include "project/ProjectGlobals.h"
#include "schedules/DaylightSaving.h"
#include "schedules/basLocation.h"
#include "schedules/WSControl.h"
#include "schedules/frmLocation.h"
#include "schedules/frmSSQ.h"
#include "schedules/frmT24Data.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>

using keyboard::Press;
using keyboard::Type;

namespace {

class EditorKeys : public TemplateProject {
protected:
    template <typename T>
    T* Open(const char* name) {
        auto* form = forms::Forms::Get<T>(QLatin1String(name));
        if (form) form->Show();
        QApplication::processEvents();
        return form;
    }
    // Puts the focus into a box and selects its text, as Ctrl+A after a click does.
    void Into(QWidget* box) {
        box->setFocus();
        QApplication::processEvents();
    }
    int Field(const QString& sql) { return vb::NzInt(Scalar(sql), -9999); }
};

}  // namespace

// The Latitude box let no Tab out and swallowed Ctrl+A and Ctrl+Z: every key with a text went to its
// character rules, which beeped at "\t" and kept the focus.
TEST_F(EditorKeys, TabShiftTabAndTheEditingKeysPassTheCoordinateBoxes) {
    auto* loc = Open<frmLocation>("frmLocation");  // the template's row is a user-defined location
    ASSERT_TRUE(loc && loc->LatitudeTxt->isEnabled());
    Into(loc->LatitudeTxt);
    const QString shown = loc->LatitudeTxt->text();
    const int beeps = keys::BeepCount();
    Press(loc, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(loc->LatitudeTxt->selectedText(), shown);
    Type(loc, QStringLiteral("12"));
    EXPECT_EQ(loc->LatitudeTxt->text(), QStringLiteral("12"));
    Press(loc, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(loc->LatitudeTxt->text(), QStringLiteral("12"));
    Press(loc, Qt::Key_Tab);
    EXPECT_EQ(loc->focusWidget(), loc->LongitudeTxt);
    Press(loc, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(loc->focusWidget(), loc->LatitudeTxt);
    EXPECT_EQ(keys::BeepCount(), beeps);
}

// 91 N and 181 E were taken and held at 90 and 180 without a word, and then 91 was 9 and 123.4 was
// 12.4 (the refused digit dropped, the digits around it kept): the digit that carries a box beyond
// its limit is refused as it is typed, with a beep, and what was typed is refused as a whole when the
// box is left, in the box's words, the box showing what it held again. A pasted text is typed.
TEST_F(EditorKeys, ACoordinateBeyondItsLimitIsRefusedAsItIsTyped) {
    auto* loc = Open<frmLocation>("frmLocation");
    ASSERT_TRUE(loc);
    struct Case {
        bool latitude;
        const char* typed;
        const char* kept;
        int refused;
    } cases[] = {{true, "91", "9", 1},        {true, "90.5", "90.", 1}, {true, "123.4", "12.4", 1}, {true, "-95", "-9", 1},
                 {false, "181", "18", 1},     {false, "180.1", "180.", 1}, {false, "179.9", "179.9", 0},
                 {false, "999", "99", 1}};
    for (const Case& c : cases) {
        QLineEdit* box = c.latitude ? loc->LatitudeTxt : loc->LongitudeTxt;
        Into(box);
        const QString held = box->text();
        Press(loc, Qt::Key_A, Qt::ControlModifier);
        const int beeps = keys::BeepCount();
        Type(loc, QLatin1String(c.typed));
        EXPECT_EQ(box->text(), QLatin1String(c.kept)) << c.typed;
        EXPECT_EQ(keys::BeepCount() - beeps, c.refused) << c.typed;
        {
            PromptScript script;
            if (c.refused) script.MsgBox(QStringLiteral("\"%1\" is beyond it. The box shows %2 again.").arg(QLatin1String(c.typed), held));
            Press(loc, Qt::Key_Tab);
        }
        EXPECT_EQ(box->text(), c.refused ? held : QStringLiteral("179.9 E")) << c.typed;
    }
    Into(loc->LatitudeTxt);
    Press(loc, Qt::Key_A, Qt::ControlModifier);
    Type(loc, QStringLiteral("45.5"));
    const int beeps = keys::BeepCount();
    Press(loc, Qt::Key_A, Qt::ControlModifier);
    {
        // A pasted number is judged whole as it is put: never typed in part into 12.4.
        PromptScript script;
        script.MsgBox(QStringLiteral("The latitude lies between 90.0 S and 90.0 N: \"123.4\" is beyond it. The box shows 45.5 again."));
        keyboard::Paste(loc, QStringLiteral("123.4"));
    }
    EXPECT_EQ(loc->LatitudeTxt->text(), QStringLiteral("45.5"));
    EXPECT_EQ(keys::BeepCount() - beeps, 0);
    Press(loc, Qt::Key_Return);  // nothing left to judge: Enter tells nothing more
    Press(loc, Qt::Key_S);
    EXPECT_EQ(loc->LatitudeTxt->text(), QStringLiteral("45.5 S"));

    // Text put past the keys and left is told in words, and the stored value comes back.
    const QString stored = FormatLongitude(Field(QStringLiteral("SELECT Longitude FROM Cities")));
    loc->LongitudeTxt->setText(QStringLiteral("181 E"));
    {
        PromptScript script;
        script.MsgBox(QStringLiteral("The longitude lies between 180.0 W and 180.0 E: \"181 E\" is beyond it"));
        Into(loc->LatitudeTxt);
        Into(loc->LongitudeTxt);
        Into(loc->LatitudeTxt);
    }
    EXPECT_EQ(loc->LongitudeTxt->text(), stored);
    loc->cmdDone_Click();
    FlushDeletes();
    QApplication::processEvents();
    EXPECT_EQ(Field(QStringLiteral("SELECT Latitude FROM Cities")), -455);
}

// An emptied rule time kept the keyboard in its box (the focus was put back on every Tab); now Tab
// leaves it, and Done says in words that the rule needs the time.
TEST_F(EditorKeys, TabLeavesAnEmptiedRuleTimeAndDoneTellsItIsMissing) {
    Exec(QStringLiteral("UPDATE Cities SET ID = 0, DLS_DeltaTime = 60, DLS_StartMonth = 3, DLS_EndMonth = 10, DLS_StartMonthDay = 2, "
                        "DLS_EndMonthDay = 1, DLS_StartWeekDay = 1, DLS_EndWeekDay = 1, DLS_StartTime = 120, DLS_EndTime = 120"));
    auto* loc = Open<frmLocation>("frmLocation");
    ASSERT_TRUE(loc && loc->StartTimeTxt->isVisible());
    Into(loc->StartTimeTxt);
    Press(loc, Qt::Key_Escape);  // the box's own Escape empties it
    EXPECT_EQ(loc->StartTimeTxt->text(), QString());
    Press(loc, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_NE(loc->focusWidget(), loc->StartTimeTxt);
    Into(loc->StartTimeTxt);
    Type(loc, QStringLiteral("3:00"));
    Press(loc, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_NE(loc->focusWidget(), loc->StartTimeTxt);
    EXPECT_EQ(gDstRule.StartTime, 180);
    Into(loc->StartTimeTxt);
    Press(loc, Qt::Key_Escape);
    Press(loc, Qt::Key_Tab);
    {
        PromptScript script;
        script.MsgBox(QStringLiteral("is not complete"));
        loc->cmdDone_Click();
    }
    EXPECT_TRUE(forms::Forms::IsLoaded(QStringLiteral("frmLocation")));
    EXPECT_EQ(Field(QStringLiteral("SELECT DLS_StartTime FROM Cities")), 120);
}

// The after-hours boxes swallowed Tab, Ctrl+A and Ctrl+Z (keys with a text that is no digit).
TEST_F(EditorKeys, TabAndTheEditingKeysPassTheTimeoutBoxes) {
    Exec(QStringLiteral("UPDATE SysData SET T24ModeEnabled = 1, T24ModeTimer = 90"));
    auto* win = Open<frmT24Data>("frmT24Data");
    ASSERT_TRUE(win && win->TxtMinute->isEnabled());
    Into(win->TxtMinute);
    win->TxtMinute->deselect();
    Press(win, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(win->TxtMinute->selectedText(), QStringLiteral("30"));
    Type(win, QStringLiteral("4"));
    EXPECT_EQ(win->mT24Timer, 64);
    Press(win, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(win->TxtMinute->text(), QStringLiteral("30"));
    Press(win, Qt::Key_Tab);
    EXPECT_NE(win->focusWidget(), win->TxtMinute);
    Press(win, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(win->focusWidget(), win->TxtMinute);
    Into(win->Txthour);
    Press(win, Qt::Key_Tab);
    EXPECT_NE(win->focusWidget(), win->Txthour);
}

// "3" in the hour box became 2 hours 0 minutes, and 1 minute became 2, without a word: a digit that
// carries the timeout beyond two hours is refused as typed with a beep, and a timeout under two
// minutes is told in words when the box is left.
TEST_F(EditorKeys, ATimeoutOutsideItsRangeIsRefusedOrTold) {
    Exec(QStringLiteral("UPDATE SysData SET T24ModeEnabled = 1, T24ModeTimer = 90"));
    auto* win = Open<frmT24Data>("frmT24Data");
    ASSERT_TRUE(win);
    Into(win->Txthour);
    Press(win, Qt::Key_A, Qt::ControlModifier);
    int beeps = keys::BeepCount();
    Type(win, QStringLiteral("3x2"));
    EXPECT_EQ(win->Txthour->text(), QStringLiteral("1"));  // 3 h 30 and 2 h 30 are beyond two hours
    EXPECT_EQ(win->TxtMinute->text(), QStringLiteral("30"));
    EXPECT_EQ(keys::BeepCount() - beeps, 3);
    EXPECT_EQ(win->mT24Timer, 90);

    Into(win->TxtMinute);  // every key refused, the box as it was: nothing more to tell
    Press(win, Qt::Key_A, Qt::ControlModifier);
    Type(win, QStringLiteral("0"));
    Into(win->Txthour);
    Press(win, Qt::Key_A, Qt::ControlModifier);
    Type(win, QStringLiteral("2"));
    EXPECT_EQ(win->mT24Timer, 120);
    Into(win->TxtMinute);
    Press(win, Qt::Key_A, Qt::ControlModifier);
    beeps = keys::BeepCount();
    Type(win, QStringLiteral("5"));
    EXPECT_EQ(win->TxtMinute->text(), QStringLiteral("0"));
    EXPECT_EQ(keys::BeepCount() - beeps, 1);

    Into(win->Txthour);
    EXPECT_EQ(win->mT24Timer, 120);
    Press(win, Qt::Key_A, Qt::ControlModifier);
    Type(win, QStringLiteral("0"));
    Into(win->TxtMinute);
    Press(win, Qt::Key_A, Qt::ControlModifier);
    Type(win, QStringLiteral("1"));
    EXPECT_EQ(win->TxtMinute->text(), QStringLiteral("1"));  // as typed, while it is being typed
    Type(win, QStringLiteral("0"));
    EXPECT_EQ(win->mT24Timer, 10);
    Press(win, Qt::Key_A, Qt::ControlModifier);
    Type(win, QStringLiteral("1"));
    Press(win, Qt::Key_Backtab, Qt::ShiftModifier);  // on to the hours' up-down: still the timeout
    QApplication::processEvents();
    Press(win, Qt::Key_Tab);
    {
        PromptScript script;
        script.MsgBox(QStringLiteral("The after-hours timeout is at least 2 minutes"));
        Press(win, Qt::Key_Tab);
        Press(win, Qt::Key_Tab);  // past the minutes' up-down: the timeout is left
        QApplication::processEvents();
    }
    EXPECT_EQ(win->Txthour->text(), QStringLiteral("0"));
    EXPECT_EQ(win->TxtMinute->text(), QStringLiteral("2"));
    win->Form_Deactivate();
    EXPECT_EQ(Field(QStringLiteral("SELECT T24ModeTimer FROM SysData")), 2);
}

// "abc" typed as the super-sequence address went into the box (its key rules sat on the line the
// keys never reach) and was stored as 0, None. The address lists refuse a non-digit key with a beep,
// as they refuse a number beyond 16, and a pasted text the same way.
TEST_F(EditorKeys, TheAddressListsTakeDigitsOnly) {
    auto* ws = Open<WSControl>("WSControl");
    ASSERT_TRUE(ws);
    ws->Combo_SQ->setCurrentIndex(3);
    ws->mUnchanged = true;
    Into(ws->Combo_SQ);
    int beeps = keys::BeepCount();
    Type(ws, QStringLiteral("abc"));
    EXPECT_EQ(ws->Combo_SQ->currentText(), QStringLiteral("3"));
    EXPECT_EQ(keys::BeepCount() - beeps, 3);
    EXPECT_TRUE(ws->mUnchanged);
    Type(ws, QStringLiteral("7"));  // 37 > 16
    EXPECT_EQ(ws->Combo_SQ->currentText(), QStringLiteral("3"));
    Press(ws, Qt::Key_A, Qt::ControlModifier);
    Type(ws, QStringLiteral("12"));
    EXPECT_EQ(ws->Combo_SQ->currentText(), QStringLiteral("12"));
    beeps = keys::BeepCount();
    Press(ws, Qt::Key_A, Qt::ControlModifier);
    {
        // Judged whole as it is put: refused in words, the box as it was.
        PromptScript script;
        script.MsgBox(QStringLiteral("The Address of Control box takes an address from 1 to 16, or None: \"abc\" is not one. The box shows 12 again."));
        keyboard::Paste(ws, QStringLiteral("abc"));
    }
    EXPECT_EQ(ws->Combo_SQ->currentText(), QStringLiteral("12"));
    EXPECT_EQ(keys::BeepCount() - beeps, 0);
    Into(ws->Combo_Start);
    Press(ws, Qt::Key_A, Qt::ControlModifier);
    beeps = keys::BeepCount();
    Type(ws, QStringLiteral("x9"));
    EXPECT_EQ(keys::BeepCount() - beeps, 2);
    Type(ws, QStringLiteral("2"));
    {
        PromptScript script;  // "x92" is no button: the refused keys make no 2 of it
        script.MsgBox(QStringLiteral("The START box takes a button from 1 to 5, or None: \"x92\" is not one."));
        Press(ws, Qt::Key_Tab);
    }
    Into(ws->Combo_Start);
    Press(ws, Qt::Key_A, Qt::ControlModifier);
    Type(ws, QStringLiteral("2"));
    EXPECT_EQ(ws->Combo_Start->currentText(), QStringLiteral("2"));
    Press(ws, Qt::Key_Tab);
    EXPECT_NE(ws->focusWidget(), ws->Combo_Start);
    ws->cmdDone_Click();
    EXPECT_EQ(Field(QStringLiteral("SELECT Address FROM SQ_Control")), 12);
    EXPECT_EQ(Field(QStringLiteral("SELECT START FROM SQ_Control")), 2);
}

// The super-sequence grid kept Tab for its cells (and swallowed it in the unit columns): Tab leaves
// the grid for the next control, and Shift+Tab comes back.
TEST_F(EditorKeys, TabLeavesTheSuperSequenceGrid) {
    auto* ssq = Open<frmSSQ>("frmSSQ");
    ASSERT_TRUE(ssq);
    auto* grid = ssq->findChild<QTableView*>(QStringLiteral("tdbgridSeq"));
    ASSERT_TRUE(grid);
    for (const int column : {1, 4}) {
        Into(grid);
        if (grid->model()->rowCount() > 0) grid->setCurrentIndex(grid->model()->index(0, column));
        Press(ssq, Qt::Key_Tab);
        EXPECT_NE(ssq->focusWidget(), grid) << column;
        Press(ssq, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(ssq->focusWidget(), grid) << column;
    }
}

// A step naming an address without a unit (whose column takes no step) is taken out of it there, so
// the project the check told of is mended in the editor; the column still takes no new step.
TEST_F(EditorKeys, AStepNamingAnAddressWithoutAUnitIsTakenOutOfIt) {
    gProjectDB.Execute(QStringLiteral("UPDATE SuperSequence SET Scene = 3, Units = 1, Dwell = 10 WHERE Event = 1"));
    auto* ssq = Open<frmSSQ>("frmSSQ");
    ASSERT_TRUE(ssq);
    auto* grid = ssq->findChild<QTableView*>(QStringLiteral("tdbgridSeq"));
    ASSERT_TRUE(grid);
    for (const int row : {0, 0}) {
        ssq->SetCurrentCell(row, 3);
        ssq->ToggleUnitCell();
    }
    ssq->cmdDone_Click();
    EXPECT_EQ(Field(QStringLiteral("SELECT Units FROM SuperSequence WHERE Event = 1")), 0);
}

// The two wallstation pictures took only a mouse click, so the type could not be chosen from the
// keyboard: Tab reaches them after the address, and Space chooses one.
TEST_F(EditorKeys, TheWallstationTypeIsChosenFromTheKeyboard) {
    auto* ws = Open<WSControl>("WSControl");
    ASSERT_TRUE(ws);
    Into(ws->Combo_SQ);
    Press(ws, Qt::Key_A, Qt::ControlModifier);
    Type(ws, QStringLiteral("4"));
    Press(ws, Qt::Key_Tab);
    EXPECT_EQ(ws->focusWidget(), ws->Picture[0][0]);
    Press(ws, Qt::Key_Tab);
    EXPECT_EQ(ws->focusWidget(), ws->Picture[0][1]);
    Press(ws, Qt::Key_Space);
    EXPECT_EQ(ws->mSQType, 1);
    EXPECT_EQ(ws->Combo_Start->count(), 6);  // None and five buttons
    Press(ws, Qt::Key_Tab);
    EXPECT_EQ(ws->focusWidget(), ws->Combo_Start);
    Type(ws, QStringLiteral("5"));
    ws->cmdDone_Click();
    EXPECT_EQ(Field(QStringLiteral("SELECT [Type] FROM SQ_Control")), 1);
    EXPECT_EQ(Field(QStringLiteral("SELECT START FROM SQ_Control")), 5);
}
