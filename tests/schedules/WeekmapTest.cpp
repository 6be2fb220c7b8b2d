#include "ScheduleFixture.h"

#include "common/Keyboard.h"
#include "common/PromptScript.h"
#include "platform/forms.h"
#include "platform/vb.h"
#include "project/EditorGlobals.h"
#include "project/ProjectGlobals.h"
#include "schedules/frmWeekmap.h"
#include "shell/mdiStart.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <functional>

namespace {

int Stored(TemplateProject*, const char* field) {
    return vb::NzInt(gProjectDB.Lookup(QStringLiteral("SELECT %1 FROM Weekmap").arg(QLatin1String(field))), -1);
}

}  // namespace

TEST_F(TemplateProject, WeekMapShowsTheRowAndWritesEachChoiceAtOnce) {
    gPressedDoneButton.clear();
    auto* wm = forms::Forms::Get<frmWeekmap>(QStringLiteral("frmWeekmap"));
    ASSERT_TRUE(wm);
    wm->Show();
    EXPECT_EQ(wm->Caption(), QStringLiteral("Default Schedule for Day"));
    EXPECT_TRUE(wm->DayOpt[0][2]->isChecked());  // Sunday: Weekend
    EXPECT_TRUE(wm->DayOpt[3][1]->isChecked());  // Wednesday: Weekday
    EXPECT_EQ(gSaved, vb::True);                 // showing the row stores nothing
    EXPECT_EQ(gActiveForm, QStringLiteral("frmWeekmap"));

    wm->DayOpt[6][4]->click();  // Saturday: Special 2
    EXPECT_EQ(Stored(this, "SATURDAY"), 4);
    EXPECT_EQ(gSaved, vb::False);

    // A value changed elsewhere shows on the next activation.
    gProjectDB.Execute(QStringLiteral("UPDATE Weekmap SET MONDAY = 3"));
    wm->Form_Activate();
    EXPECT_TRUE(wm->DayOpt[1][3]->isChecked());

    // A press on Done keeps the next activation from re-reading until a choice or Done.
    gProjectDB.Execute(QStringLiteral("UPDATE Weekmap SET MONDAY = 0"));
    gPressedDoneButton = QStringLiteral("cmd_Done");
    wm->Form_Activate();
    EXPECT_TRUE(wm->DayOpt[1][3]->isChecked());
    wm->Cmd_Done->click();
    EXPECT_TRUE(wm->isHidden());
    EXPECT_TRUE(gPressedDoneButton.isEmpty());
}

TEST_F(TemplateProject, WeekMapStaysOpenOverASaveAndWritesThroughAFreshRecordset) {
    gPressedDoneButton.clear();
    auto* wm = forms::Forms::Get<frmWeekmap>(QStringLiteral("frmWeekmap"));
    ASSERT_TRUE(wm);
    wm->Show();
    gKeepFormsOpen = vb::True;
    EXPECT_FALSE(forms::Forms::Unload(wm));
    gKeepFormsOpen = vb::False;
    EXPECT_TRUE(gWeekMapRS.IsNothing());
    wm->DayOpt[2][0]->click();  // Tuesday: no schedule
    EXPECT_EQ(Stored(this, "TUESDAY"), 0);
    EXPECT_TRUE(wm->DayOpt[2][0]->isChecked());
}

// Cancel kept every choice made since the window opened: it put nothing back. Cancel (and Escape,
// which presses it) now puts back in the project what this window changed since it was shown, and
// nothing another window changed meanwhile; what Done kept stays.
TEST_F(TemplateProject, WeekMapCancelPutsBackWhatTheWindowChangedSinceItOpened) {
    mdiStart::SetEndProgram([] {});
    ASSERT_NE(mdiStart::Get(), nullptr);  // the week map is one of its child windows
    gPressedDoneButton.clear();
    auto* wm = forms::Forms::Get<frmWeekmap>(QStringLiteral("frmWeekmap"));
    ASSERT_TRUE(wm);
    const int sunday = Stored(this, "SUNDAY"), monday = Stored(this, "MONDAY"), saturday = Stored(this, "SATURDAY");
    struct Way {
        const char* name;
        std::function<void()> cancel;
    } ways[] = {{"Cancel", [wm] { wm->Cmd_Cancel->click(); }},
                {"Escape", [wm] {
                     wm->DayOpt[1][0]->setFocus(Qt::TabFocusReason);
                     keyboard::Press(wm, Qt::Key_Escape);
                 }}};
    for (const Way& w : ways) {
        SCOPED_TRACE(w.name);
        wm->Show();
        wm->Form_Activate();
        wm->DayOpt[6][4]->click();  // Saturday: Special 2
        wm->DayOpt[1][3]->click();  // Monday: Special 1, then No Schedule
        wm->DayOpt[1][0]->click();
        ASSERT_EQ(Stored(this, "SATURDAY"), 4);
        ASSERT_EQ(Stored(this, "MONDAY"), 0);
        Exec(QStringLiteral("UPDATE Weekmap SET FRIDAY = 3"));  // another window's change
        w.cancel();
        EXPECT_EQ(Stored(this, "SATURDAY"), saturday);
        EXPECT_EQ(Stored(this, "MONDAY"), monday);
        EXPECT_EQ(Stored(this, "FRIDAY"), 3);
        EXPECT_TRUE(wm->isHidden());
        EXPECT_TRUE(wm->DayOpt[1][monday]->isChecked());
        Exec(QStringLiteral("UPDATE Weekmap SET FRIDAY = 1"));
    }

    // What Done kept is no longer this opening's to put back.
    wm->Show();
    wm->Form_Activate();
    wm->DayOpt[6][3]->click();
    wm->Cmd_Done->click();
    wm->Show();
    wm->Form_Activate();
    wm->DayOpt[0][0]->click();
    wm->Cmd_Cancel->click();
    EXPECT_EQ(Stored(this, "SUNDAY"), sunday);
    EXPECT_EQ(Stored(this, "SATURDAY"), 3);

    // A put-back the project refuses is told, stays shown and pending, and the window stays.
    wm->Show();
    wm->Form_Activate();
    wm->DayOpt[2][3]->click();  // Tuesday: Special 1
    jet::InjectFault({1, 13 /* SQLITE_FULL */, true, true});
    {
        PromptScript script;
        script.MsgBox(QStringLiteral("The weekday and weekend setting could not be saved:"));
        wm->Cmd_Cancel->click();
    }
    EXPECT_FALSE(wm->isHidden());
    EXPECT_TRUE(wm->DayOpt[2][1]->isChecked());
    EXPECT_EQ(gSaved, vb::False);
    jet::ClearFault();
    wm->Cmd_Done->click();
    EXPECT_EQ(Stored(this, "TUESDAY"), 1);
    EXPECT_TRUE(wm->isHidden());
}

// Done from its key: the arrows choose a day's schedule, Done by Space on it writes and hides (no
// press of the mouse, so no activation to tell apart first).
TEST_F(TemplateProject, WeekMapsChoicesAndDoneFromTheKeyboard) {
    gPressedDoneButton.clear();
    auto* wm = forms::Forms::Get<frmWeekmap>(QStringLiteral("frmWeekmap"));
    ASSERT_TRUE(wm);
    wm->Show();
    QApplication::setActiveWindow(wm);
    wm->DayOpt[6][2]->setFocus();  // Saturday: Weekend, as Tab reaches its group
    keyboard::Press(wm, Qt::Key_Right);  // Weekday
    keyboard::Press(wm, Qt::Key_Right);  // Special 1
    EXPECT_EQ(Stored(this, "SATURDAY"), 3);
    wm->Cmd_Done->setFocus();
    keyboard::Press(wm, Qt::Key_Space);
    EXPECT_TRUE(wm->isHidden());
    EXPECT_EQ(Stored(this, "SATURDAY"), 3);
}

// Cancel put back only days that held a schedule 0-4: a day that held none (NULL, as an older
// project's row may) or a value no option stands for kept the choice. What stood goes back whatever
// it was, and the window shows it (no option of that day chosen).
TEST_F(TemplateProject, WeekMapCancelPutsBackADayThatHeldNoSchedule) {
    gPressedDoneButton.clear();
    auto* wm = forms::Forms::Get<frmWeekmap>(QStringLiteral("frmWeekmap"));
    ASSERT_TRUE(wm);
    const auto saturdayChosen = [wm] {
        return std::count_if(wm->DayOpt[6].begin(), wm->DayOpt[6].end(), [](const QRadioButton* o) { return o->isChecked(); });
    };
    for (const QVariant before : {QVariant(), QVariant(7)}) {
        SCOPED_TRACE(before.isNull() ? "NULL" : "7");
        Exec(QStringLiteral("UPDATE Weekmap SET SATURDAY = ?"), {before});
        wm->Show();
        wm->Form_Activate();
        EXPECT_EQ(saturdayChosen(), 0) << "an option shown for a day that holds none";
        wm->DayOpt[6][4]->click();  // Saturday: Special 2
        ASSERT_EQ(Stored(this, "SATURDAY"), 4);
        wm->Cmd_Cancel->click();
        EXPECT_TRUE(wm->isHidden());
        const QVariant now = gProjectDB.Lookup(QStringLiteral("SELECT SATURDAY FROM Weekmap"));
        EXPECT_EQ(now.isNull(), before.isNull());
        if (!before.isNull()) EXPECT_EQ(now.toInt(), before.toInt());
        EXPECT_EQ(saturdayChosen(), 0) << "the window still shows the choice Cancel put back";
    }
}
