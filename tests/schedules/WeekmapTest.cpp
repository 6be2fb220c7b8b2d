#include "ScheduleFixture.h"

#include "common/Keyboard.h"

#include "platform/forms.h"
#include "platform/vb.h"
#include "project/EditorGlobals.h"
#include "project/ProjectGlobals.h"
#include "schedules/frmWeekmap.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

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
    wm->Cmd_Cancel->click();  // nothing to take back
    EXPECT_EQ(Stored(this, "SATURDAY"), 4);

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
