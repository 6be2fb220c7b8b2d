/*
 * Drives the window that assigns wallstation addresses and buttons, and checks the two rules under
 * it: which switches are down for an address, and which button choices clash. The rule tests call
 * their functions directly. The window tests put rows into SQ_Control or TC_Control where the
 * first display matters, open the window, work its lists and pictures, and read the tables back.
 * Choices stay in the window until Done stores them, so a table read before Done must still give
 * the old value.
 */
#include "ScheduleFixture.h"

#include "platform/forms.h"
#include "platform/vb.h"
#include "project/ProjectGlobals.h"
#include "schedules/WSControl.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

TEST(WallstationRules, DipSwitchesShowTheAddressLessOne) {
    // Address 6 (0101) from the left (k = 3, 2, 1, 0): up, down, up, down; k = 4 and 5 stay up.
    EXPECT_FALSE(DipSwitchDown(6, 3));
    EXPECT_TRUE(DipSwitchDown(6, 2));
    EXPECT_FALSE(DipSwitchDown(6, 1));
    EXPECT_TRUE(DipSwitchDown(6, 0));
    EXPECT_FALSE(DipSwitchDown(6, 4));
    EXPECT_FALSE(DipSwitchDown(6, 5));
    // Address 16 less one is 15 (1111), so all four low switches are down; address 1 less one is
    // 0, which puts none down.
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(DipSwitchDown(16, k));
    for (int k = 0; k < 6; ++k) EXPECT_FALSE(DipSwitchDown(1, k));
}

TEST(WallstationRules, TwoFunctionsMayNotShareAButtonAtOneAddress) {
    struct Case {
        WallstationSettings s;
        bool valid;
    } cases[] = {
        {{3, 0, 1, 1, 0, 0, 0, 0, 0}, false},
        {{3, 0, 1, 0, 0, 0, 0, 0, 0}, true},
        {{5, 0, 2, 0, 0, 5, 0, 2, 0}, false},
        {{5, 0, 2, 0, 0, 6, 0, 2, 0}, true},
        {{0, 0, 1, 1, 1, 4, 0, 1, 2}, true},  // no super-sequence wallstation: its buttons are not checked
        {{0, 0, 0, 0, 0, 4, 0, 3, 3}, false},
        {{7, 1, 1, 2, 3, 7, 1, 4, 5}, true},
    };
    // The first five values are the super-sequence side and the last four the other side, each led
    // by its address. Button 0 means no button, so repeated zeros pass; button 2 on both sides
    // clashes at address 5 but not at 5 and 6.
    for (const Case& c : cases) EXPECT_EQ(WallstationSettingsValid(c.s), c.valid);
}

namespace {

class WSWindow : public TemplateProject {
protected:
    void Open() {
        ws = forms::Forms::Get<WSControl>(QStringLiteral("WSControl"));
        ASSERT_TRUE(ws);
        ws->Show();
    }
    // The column is bracketed because ON is a reserved word in SQL. A NULL comes back as -99,
    // which can't be mistaken for a stored 0.
    int Field(const char* table, const char* field) {
        return vb::NzInt(Scalar(QStringLiteral("SELECT [%1] FROM %2").arg(QLatin1String(field), QLatin1String(table))), -99);
    }
    WSControl* ws = nullptr;
};

}  // namespace

TEST_F(WSWindow, ShowingTheStoredRowsMarksNothingAndUntouchedDoneWritesNothing) {
    Exec(QStringLiteral("UPDATE SQ_Control SET Address = 4, [Type] = 1, START = 5, PAUSE = 3, RESUME = 0"));
    Open();
    EXPECT_EQ(ws->Combo_SQ->currentText(), QStringLiteral("4"));
    EXPECT_EQ(ws->Combo_Start->currentText(), QStringLiteral("5"));
    EXPECT_TRUE(ws->OptPanel[0][1]->property("selected").toBool());
    EXPECT_TRUE(ws->Panel_Switch[0]->down[0] && ws->Panel_Switch[0]->down[1]);  // 4 - 1 = 0011
    EXPECT_TRUE(ws->Panel_Switch[1]->isHidden());
    EXPECT_EQ(gSaved, vb::True);
    EXPECT_TRUE(ws->mUnchanged);
    // This value is the probe: had Done written the window's own choices, PAUSE would be 3 again.
    Exec(QStringLiteral("UPDATE SQ_Control SET PAUSE = 2"));  // changed behind the window's back
    ws->cmdDone_Click();
    EXPECT_TRUE(ws->isHidden());
    EXPECT_EQ(Field("SQ_Control", "PAUSE"), 2);
}

TEST_F(WSWindow, ChoicesAreWrittenOnDoneAndConflictsKeepTheWindow) {
    Open();
    ws->Combo_SQ->setCurrentIndex(5);
    ws->Combo_TC->setCurrentIndex(5);
    ws->SelectPicture(0, 1);  // the same address adopts the same picture
    EXPECT_TRUE(ws->OptPanel[1][1]->property("selected").toBool());
    ws->Combo_Start->setCurrentIndex(2);
    // Both sides now use button 2 at address 5, which is the clash the close below must refuse.
    ws->Combo_ON->setCurrentIndex(2);
    EXPECT_FALSE(ws->mUnchanged);
    {
        PromptScript script;
        script.MsgBox(QStringLiteral("No two functions can be mapped"));
        ws->close();  // the close box refuses too, and the window stays
    }
    EXPECT_TRUE(forms::Forms::IsLoaded(QStringLiteral("WSControl")));
    EXPECT_EQ(Field("SQ_Control", "Address"), 0);

    // Activation does not reload over choices not yet saved.
    ws->Form_Activate();
    EXPECT_EQ(ws->Combo_ON->currentIndex(), 2);

    ws->Combo_ON->setCurrentIndex(1);
    ws->cmdDone_Click();
    EXPECT_TRUE(ws->isHidden());
    EXPECT_EQ(Field("SQ_Control", "Address"), 5);
    EXPECT_EQ(Field("SQ_Control", "Type"), 1);
    EXPECT_EQ(Field("SQ_Control", "START"), 2);
    EXPECT_EQ(Field("TC_Control", "Address"), 5);
    EXPECT_EQ(Field("TC_Control", "ON"), 1);
    EXPECT_EQ(Field("TC_Control", "Type"), 1);
}

TEST_F(WSWindow, PictureZeroShortensTheButtonListsAndTypingIsLimited) {
    Open();
    ws->Combo_SQ->setCurrentIndex(2);
    ws->SelectPicture(0, 1);
    ws->Combo_Start->setCurrentIndex(5);
    ws->SelectPicture(0, 0);
    // Picture 0 leaves entries 0 to 2, where picture 1 had six. The chosen entry 5 no longer
    // exists, so the list falls back to entry 0 instead of keeping a button the picture lacks.
    EXPECT_EQ(ws->Combo_Start->count(), 3);
    EXPECT_EQ(ws->Combo_Start->currentIndex(), 0);

    auto type = [](QComboBox* box, const QString& text) {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(box->lineEdit(), &press);
        }
    };
    ws->Combo_TC->lineEdit()->setText(QStringLiteral("2"));
    type(ws->Combo_TC, QStringLiteral("7"));  // 27 > 16
    EXPECT_EQ(ws->Combo_TC->lineEdit()->text(), QStringLiteral("2"));
    ws->Combo_Start->lineEdit()->setText(QString());
    type(ws->Combo_Start, QStringLiteral("6"));
    EXPECT_EQ(ws->Combo_Start->lineEdit()->text(), QString());
}

TEST_F(WSWindow, ClickingAPictureSelectsTheType) {
    Open();
    ws->Combo_SQ->setCurrentIndex(6);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(ws->Picture[0][1], &press);
    EXPECT_TRUE(ws->OptPanel[0][1]->property("selected").toBool());
    EXPECT_EQ(ws->mSQType, 1);
    EXPECT_EQ(ws->Combo_Start->count(), 6);
}

TEST_F(WSWindow, AStoredAddressTheListLacksIsShownAsTyped) {
    Exec(QStringLiteral("UPDATE TC_Control SET Address = 16, [Type] = 0, [ON] = 1, [OFF] = 2"));
    Open();  // a programmable project lists addresses 1 to 15
    EXPECT_EQ(ws->Combo_TC->currentText(), QStringLiteral("16"));
    EXPECT_FALSE(ws->Panel_Switch[1]->isHidden());
    EXPECT_EQ(gSaved, vb::True);
    // An untouched window writes nothing on Done, so a change is needed for the write to happen
    // and show that address 16 survives it although the list lacks it.
    ws->Combo_OFF->setCurrentIndex(0);
    ws->cmdDone_Click();
    EXPECT_EQ(Field("TC_Control", "Address"), 16);
    EXPECT_EQ(Field("TC_Control", "OFF"), 0);
}
