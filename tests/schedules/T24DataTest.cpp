#include "ScheduleFixture.h"

#include "common/Keyboard.h"
#include "common/PromptScript.h"
#include "platform/forms.h"
#include "platform/keys.h"
#include "platform/vb.h"
#include "project/ProjectGlobals.h"
#include "schedules/frmT24Data.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

TEST(T24Timeout, ClampsToTwoToOneHundredTwenty) {
    const int cases[][2] = {{0, 2}, {1, 2}, {2, 2}, {3, 3}, {75, 75}, {119, 119}, {120, 120}, {180, 120}, {-5, 2}};
    for (const auto& c : cases) EXPECT_EQ(ClampT24Timeout(c[0]), c[1]) << c[0];
}

namespace {

class T24Window : public TemplateProject {
protected:
    void Open() {
        win = forms::Forms::Get<frmT24Data>(QStringLiteral("frmT24Data"));
        ASSERT_TRUE(win);
        win->Show();
    }
    int Field(const char* f) { return vb::NzInt(Scalar(QStringLiteral("SELECT %1 FROM SysData").arg(QLatin1String(f))), -99); }
    frmT24Data* win = nullptr;
};

}  // namespace

TEST_F(T24Window, NullFieldsShowTheDefaultsAndStoreNothing) {
    Exec(QStringLiteral("UPDATE SysData SET T24ModeEnabled = Null, T24ModeScene = Null, T24ModeTimer = Null"));
    Open();
    EXPECT_FALSE(win->ChkEnableT24->isChecked());
    EXPECT_EQ(win->cmbScene->currentData().toInt(), 15);
    EXPECT_EQ(win->Txthour->text(), QStringLiteral("2"));
    EXPECT_EQ(win->TxtMinute->text(), QStringLiteral("0"));
    EXPECT_FALSE(win->cmbScene->isEnabled());
    EXPECT_TRUE(forms::Forms::Unload(win));
    EXPECT_TRUE(vb::IsNull(Scalar(QStringLiteral("SELECT T24ModeScene FROM SysData"))));
    EXPECT_EQ(gSaved, vb::True);
}

TEST_F(T24Window, TimeoutBoxesNormaliseAndDeactivationStores) {
    Exec(QStringLiteral("UPDATE SysData SET T24ModeEnabled = 1, T24ModeTimer = 150"));
    Open();
    EXPECT_EQ(win->Txthour->text(), QStringLiteral("2"));  // shown unclamped: 2 h 30 min
    EXPECT_EQ(win->TxtMinute->text(), QStringLiteral("30"));
    struct Case {
        const char* hour;
        const char* minute;
        int total;
    } cases[] = {{"0", "3", 3}, {"3", "0", 120}, {"1", "", 60}, {"0", "75", 75}};  // the keys keep 3 h out (see KeyboardTest)
    for (const Case& c : cases) {
        win->Txthour->setText(QLatin1String(c.hour));
        win->TxtMinute->setText(QLatin1String(c.minute));
        EXPECT_EQ(win->mT24Timer, c.total) << c.hour << ":" << c.minute;
        EXPECT_EQ(win->Txthour->text(), QString::number(c.total / 60));
        EXPECT_EQ(win->TxtMinute->text(), QString::number(c.total % 60));
    }
    win->cmbScene->setCurrentIndex(16);
    emit win->cmbScene->activated(16);  // OFF is scene 0
    win->Form_Deactivate();
    EXPECT_EQ(Field("T24ModeScene"), 0);
    EXPECT_EQ(Field("T24ModeTimer"), 75);
    EXPECT_EQ(gSaved, vb::False);
}

// A refused write of the settings (a full disk) is told once; the settings stay shown through more
// window switches, every try counts as a write left out (so a save does not report the project
// saved), and once the disk is free the next switch stores them.
TEST_F(T24Window, ARefusedWriteIsToldOnceAndTheSettingsStay) {
    Exec(QStringLiteral("UPDATE SysData SET T24ModeEnabled = 1, T24ModeTimer = 120"));
    Open();
    win->Txthour->setText(QStringLiteral("1"));
    win->TxtMinute->setText(QStringLiteral("15"));
    ASSERT_EQ(win->mT24Timer, 75);
    jet::InjectFault({.statement = 1, .persistent = true});
    const int failures = WriteFailures();
    {
        PromptScript script;
        script.MsgBox("The after-hours settings could not be saved");
        win->Form_Deactivate();
    }
    {
        PromptScript none;
        win->Form_Activate();
        win->Form_Deactivate();
    }
    EXPECT_EQ(WriteFailures(), failures + 2);
    EXPECT_EQ(gSaved, vb::False);
    EXPECT_EQ(win->TxtMinute->text(), QStringLiteral("15"));
    EXPECT_EQ(Field("T24ModeTimer"), 120);
    jet::ClearFault();
    win->Form_Activate();
    win->Form_Deactivate();
    EXPECT_EQ(Field("T24ModeTimer"), 75);
}

TEST_F(T24Window, DisablingIsRefusedWhileEventsUseTheMode) {
    Exec(QStringLiteral("UPDATE SysData SET T24ModeEnabled = 1, T24ModeScene = 3, T24ModeTimer = 60"));
    Exec(QStringLiteral("INSERT INTO Events ([Index], Schedule, [Time], [Type], CommandID, DeviceID) VALUES (1, 1, 600, 0, 41, 0)"));
    Open();
    {
        PromptScript script;
        script.MsgBox(QStringLiteral("There are After Hours Mode events in the schedule"));
        win->ChkEnableT24->click();
    }
    EXPECT_TRUE(win->ChkEnableT24->isChecked());
    EXPECT_EQ(win->cmbScene->currentData().toInt(), 3);
    EXPECT_FALSE(win->mChanged);

    Exec(QStringLiteral("DELETE * FROM Events"));
    win->ChkEnableT24->click();  // accepted: scene and timeout go back to 15 and 120
    EXPECT_FALSE(win->ChkEnableT24->isChecked());
    EXPECT_EQ(win->mT24Scene, 15);
    EXPECT_EQ(win->Txthour->text(), QStringLiteral("2"));
    EXPECT_TRUE(forms::Forms::Unload(win));
    EXPECT_EQ(Field("T24ModeEnabled"), 0);
    EXPECT_EQ(Field("T24ModeScene"), 15);
    EXPECT_EQ(Field("T24ModeTimer"), 120);
}

TEST_F(T24Window, OnlyDigitsGoIntoTheTimeoutBoxes) {
    Exec(QStringLiteral("UPDATE SysData SET T24ModeEnabled = 1, T24ModeTimer = 60"));
    Open();
    win->TxtMinute->setText(QString());
    for (const char* key : {"a", "-", "3"}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QLatin1String(key));
        if (!QApplication::sendEvent(win->TxtMinute, &press)) continue;
    }
    EXPECT_EQ(win->TxtMinute->text(), QStringLiteral("3"));
    EXPECT_EQ(win->mT24Timer, 63);
}

// A Persian desktop types its own digits: "۱" hours and "۴۵" minutes are 1 h 45 min, stored as 105
// minutes, and the boxes show them in a form they take back.
TEST_F(T24Window, TheDesktopsOwnDigitsAreReadByTheirValue) {
    LocaleScope persian("fa_IR.UTF-8");
    ASSERT_TRUE(persian.Generated()) << persian.Missing();
    Exec(QStringLiteral("UPDATE SysData SET T24ModeEnabled = 1, T24ModeTimer = 120"));
    Open();
    QApplication::setActiveWindow(win);
    const int beeps = keys::BeepCount();
    for (const auto& [box, typed] : {std::pair{win->Txthour, "۱"}, std::pair{win->TxtMinute, "۴۵"}}) {
        box->setFocus();
        box->selectAll();
        keyboard::Type(win, QString::fromUtf8(typed));
    }
    EXPECT_EQ(keys::BeepCount(), beeps);
    EXPECT_EQ(win->Txthour->text(), QStringLiteral("1"));
    EXPECT_EQ(win->TxtMinute->text(), QStringLiteral("45"));
    win->cmdDone->click();
    FlushDeletes();
    EXPECT_EQ(Field("T24ModeTimer"), 105);
}

// The hours' arrows take the focus by Tab and a typed number: one past two hours is refused with the
// beep, the hours as they were, never turned into another number.
TEST_F(T24Window, AnHourPastTheMostTypedIntoTheArrowsIsRefusedOutLoud) {
    Exec(QStringLiteral("UPDATE SysData SET T24ModeEnabled = 1, T24ModeTimer = 60"));
    Open();
    QApplication::setActiveWindow(win);
    win->Txthour->setFocus();
    keyboard::Press(win, Qt::Key_Tab);
    ASSERT_TRUE(win->UpDHour->hasFocus());
    keyboard::Press(win, Qt::Key_A, Qt::ControlModifier);
    const int beeps = keys::BeepCount();
    keyboard::Type(win, QStringLiteral("3"));
    EXPECT_EQ(keys::BeepCount(), beeps + 1);
    EXPECT_EQ(win->UpDHour->value(), 1);
    EXPECT_EQ(win->Txthour->text(), QStringLiteral("1"));
    EXPECT_EQ(win->mT24Timer, 60);
    keyboard::Type(win, QStringLiteral("۲"));  // a digit of another script, by its value
    EXPECT_EQ(win->UpDHour->value(), 2);
    EXPECT_EQ(win->mT24Timer, 120);
    EXPECT_EQ(keys::BeepCount(), beeps + 1);
}

// The hours' box and its arrows are one kind of box, and refuse in one wording: what the timeout
// takes, never the arrows' bare range beside the box's own words (the hours' box of one character
// refuses its keys one by one, with the beep).
TEST_F(T24Window, TheArrowsRefuseInTheirBoxsWords) {
    Exec(QStringLiteral("UPDATE SysData SET T24ModeEnabled = 1, T24ModeTimer = 60"));
    Open();
    QApplication::setActiveWindow(win);
    const struct {
        QWidget* box;
        const char* typed;
        const char* takes;
    } cases[] = {
        {win->UpDHour, "23", "a number of hours that, with the minutes beside it, makes a timeout of 2 minutes to 2 hours: \"23\""},
        {win->TxtMinute, "99", "a number of minutes that, with the hours beside it, makes a timeout of 2 minutes to 2 hours: \"99\""},
        {win->UpDMinute, "75", "a number of minutes that, with the hours beside it, makes a timeout of 2 minutes to 2 hours: \"75\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box->objectName().toStdString());
        c.box->setFocus();
        QApplication::processEvents();
        keyboard::Press(win, Qt::Key_A, Qt::ControlModifier);
        if (auto* line = qobject_cast<QLineEdit*>(c.box)) line->selectAll();
        PromptScript script;
        script.MsgBox(QString::fromUtf8(c.takes));
        keyboard::Type(win, QString::fromUtf8(c.typed));
        win->cmdDone->setFocus();  // the box is left
        QApplication::processEvents();
    }
}
