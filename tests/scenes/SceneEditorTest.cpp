// The scene editor window driven through its controls on a scratch project.
#include "Hands.h"
#include "ScratchProject.h"
#include "common/Keyboard.h"
#include "common/PromptScript.h"
#include "scenes/LevelCodes.h"
#include "scenes/Segment7.h"
#include "scenes/frmCopyScene.h"
#include "scenes/frmKRVN.h"

#include "platform/events.h"
#include "platform/forms.h"
#include "platform/keys.h"
#include "platform/resources.h"
#include "platform/vb.h"
#include "project/EditorGlobals.h"
#include "project/ProjectGlobals.h"
#include "project/QTVKPX.h"
#include "shell/EditRouter.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

class SceneEditor : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LoadEditorTables(); }
    void SetUp() override {
        gProjectDB = p.Db();
        gWorkCopyPath = p.Path();
        gSaved = vb::True;
        gCurrentUnitID = 0;
        gCurrentSceneID = 0;
    }
    void TearDown() override {
        forms::Forms::DestroyAll();
        FlushDeletes();
        gProjectDB = jet::Database();
        gWorkCopyPath.clear();
    }
    frmKRVN* Open() {
        SetFormDataSources(QStringLiteral("frmKRVN"));
        auto* f = forms::Forms::Get<frmKRVN>(QStringLiteral("frmKRVN"));
        f->Show();
        f->Form_Activate();  // offscreen windows do not always get the activation
        return f;
    }
    void Type(QWidget* w, int key, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(w, &release);
    }
    void Click(frmKRVN* f, int column, bool raise) {
        f->ZoneButton_MouseDown(column, raise);
        f->Button_MouseUp();
        while (f->RampRunning()) f->RampTick();
    }
    int Stored(int unit, int scene, int zone) { return p.Intensity(p.SceneId(unit, scene), p.ZoneId(unit, zone)); }
    ScratchProject p{{{1, 7508, QStringLiteral("Lobby")}, {2, 7504, QStringLiteral("Hall")}, {3, 7516, QStringLiteral("Big")}}};
};

TEST_F(SceneEditor, OpensOnTheFirstUnitAndScene) {
    frmKRVN* f = Open();
    EXPECT_EQ(f->Caption(), "Program Control Units");
    EXPECT_EQ(f->HelpContextID(), 200);
    EXPECT_EQ(f->UnitsInSystem->currentText(), "Lobby");
    EXPECT_EQ(gCurrentUnitID, 1);
    EXPECT_EQ(f->cmbScenes->currentText(), "SCENE 1");
    EXPECT_EQ(f->ZoneInfo[0]->text(), "50");
    EXPECT_EQ(f->FadeInfo->text(), "3");
    EXPECT_TRUE(f->sceneLeds_[0]);
    EXPECT_EQ(f->bars_[0], ZoneValueBar(50, 1));
    EXPECT_FALSE(f->ssribbonMode[3]->isVisibleTo(f));
    EXPECT_TRUE(f->ssribbonMode[1]->isVisibleTo(f));
}

TEST_F(SceneEditor, EditsReachTheSceneOnEveryOccasion) {
    frmKRVN* f = Open();
    Click(f, 0, true);
    EXPECT_EQ(f->ZoneInfo[0]->text(), "51");
    Type(f->ZoneInfo[1], Qt::Key_U, QStringLiteral("u"));
    EXPECT_EQ(f->ZoneInfo[1]->text(), "UA");
    // Another scene in the chooser saves the old one first.
    f->cmbScenes->setCurrentIndex(4);
    f->cmbScenes_Click();
    EXPECT_EQ(Stored(1, 1, 1), 51);
    EXPECT_EQ(Stored(1, 1, 2), -1);
    EXPECT_EQ(gSaved, vb::False);
    EXPECT_EQ(gCurrentSceneID, p.SceneId(1, 5));
    EXPECT_FALSE(f->sceneLeds_[0]);
    EXPECT_TRUE(f->lbl_Info->text().contains(QStringLiteral("Remember")));
    // A scene button saves and becomes the current scene for chooser and rebind alike.
    Click(f, 2, false);
    f->cmdScene_Click(1);
    EXPECT_EQ(Stored(1, 5, 3), 49);
    EXPECT_EQ(gCurrentSceneID, p.SceneId(1, 2));
    EXPECT_EQ(f->cmbScenes->currentText(), "SCENE 2");
    EXPECT_EQ(f->Label1->text(), "2");
    // Done saves, and a rename clears gSaved.
    f->txtScene->setText(QStringLiteral("Dinner's"));
    Click(f, 3, true);
    gSaved = vb::True;
    f->cmdDone_Click();
    EXPECT_EQ(Stored(1, 2, 4), 51);
    EXPECT_EQ(vb::NzStr(p.Scalar(QStringLiteral("SELECT Name FROM Scenes WHERE ID = ?"), {p.SceneId(1, 2)})), "Dinner's");
    EXPECT_EQ(gSaved, vb::False);
    EXPECT_TRUE(f->isHidden());
}

TEST_F(SceneEditor, HeldButtonsRampAndStopAtTheirEnds) {
    frmKRVN* f = Open();
    f->ZoneButton_MouseDown(0, false);  // held
    EXPECT_EQ(f->ZoneInfo[0]->text(), "49");
    for (int i = 0; i < 10; ++i) f->RampTick();
    EXPECT_EQ(f->ZoneInfo[0]->text(), "40");
    f->Button_MouseUp();
    f->RampTick();  // the step under way when the button came up is the last one
    EXPECT_FALSE(f->RampRunning());
    EXPECT_EQ(f->ZoneInfo[0]->text(), "39");
    // Raising from UA starts at 0; 99 refuses.
    Type(f->ZoneInfo[1], Qt::Key_U, QStringLiteral("U"));
    Click(f, 1, true);
    EXPECT_EQ(f->ZoneInfo[1]->text(), "0");
    f->ZoneInfo[2]->selectAll();
    Type(f->ZoneInfo[2], Qt::Key_9, QStringLiteral("9"));
    Type(f->ZoneInfo[2], Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(f->zoneTag_[2], "9");
    f->ZoneInfo[2]->selectAll();
    Type(f->ZoneInfo[2], Qt::Key_9, QStringLiteral("9"));
    Type(f->ZoneInfo[2], Qt::Key_9, QStringLiteral("9"));
    EXPECT_EQ(f->zoneTag_[2], "99");
    Click(f, 2, true);
    EXPECT_EQ(f->ZoneInfo[2]->text(), "99");
    // The master raise moves every zone of the page one step per column while held.
    f->MasterButton_MouseDown(true);
    f->Button_MouseUp();
    while (f->RampRunning()) f->RampTick();
    EXPECT_EQ(f->ZoneInfo[0]->text(), "40");
    EXPECT_EQ(f->ZoneInfo[1]->text(), "1");
    EXPECT_EQ(f->ZoneInfo[2]->text(), "99");
    EXPECT_EQ(f->ZoneInfo[7]->text(), "51");
    // The fade ramp: 3 up to 4, shown at the first tick.
    f->FadeButton_MouseDown(true);
    f->Button_MouseUp();
    while (f->RampRunning()) f->RampTick();
    EXPECT_EQ(f->mFade, 4);
    EXPECT_EQ(f->FadeInfo->text(), "4");
    // A ramp ends when the unit changes.
    f->ZoneButton_MouseDown(0, true);
    f->UnitsInSystem->setCurrentIndex(1);
    f->UnitsInSystem_Click();
    EXPECT_FALSE(f->RampRunning());
    EXPECT_EQ(Stored(1, 1, 1), 41);
    EXPECT_EQ(vb::NzInt(p.Scalar(QStringLiteral("SELECT Fade FROM Scenes WHERE ID = ?"), {p.SceneId(1, 1)})), 4);
}

TEST_F(SceneEditor, FileCommandsHaveThePanelWrittenFirst) {
    frmKRVN* f = Open();
    Click(f, 5, false);
    f->txtZoneName[5]->setText(QStringLiteral("Stage"));
    f->mZoneNamesChanged = true;
    ASSERT_TRUE(QMetaObject::invokeMethod(f, "WritePendingEdits", Qt::DirectConnection));
    EXPECT_EQ(Stored(1, 1, 6), 49);
    EXPECT_EQ(vb::NzStr(p.Scalar(QStringLiteral("SELECT Name FROM Zones WHERE ID = ?"), {p.ZoneId(1, 6)})), "Stage");
    EXPECT_EQ(gSaved, vb::False);
}

TEST_F(SceneEditor, ReactivationKeepsTypedZoneNames) {
    frmKRVN* f = Open();
    f->ZonesRibbon_Click(true);
    EXPECT_TRUE(f->txtZoneName[0]->isVisibleTo(f));
    f->txtZoneName[0]->setFocus();
    f->txtZoneName[0]->selectAll();
    Type(f->txtZoneName[0], Qt::Key_A, QStringLiteral("A"));
    EXPECT_TRUE(f->mZoneNamesChanged);
    f->Form_Activate();
    EXPECT_EQ(vb::NzStr(p.Scalar(QStringLiteral("SELECT Name FROM Zones WHERE ID = ?"), {p.ZoneId(1, 1)})), "A");
    EXPECT_EQ(f->txtZoneName[0]->text(), "A");
}

TEST_F(SceneEditor, LoadTypeRepairKeepsTheOffSceneInStep) {
    // A shade zone on a 16-zone unit of the 7500 family is not allowed: it becomes 1 at once, and
    // its off preset follows the rule of a zone leaving the shades.
    p.Db().Execute(QStringLiteral("UPDATE Zones SET Loadtype = 16 WHERE ID = ?"), jet::Params{p.ZoneId(3, 2)});
    p.Db().Execute(QStringLiteral("UPDATE Presets SET Intensity = -1 WHERE SceneID = ? AND ZoneID = ?"), {p.SceneId(3, 17), p.ZoneId(3, 2)});
    frmKRVN* f = Open();
    f->UnitsInSystem->setCurrentIndex(2);
    f->UnitsInSystem_Click();
    gSaved = vb::True;
    f->ssribbonMode_MouseDown(1);
    EXPECT_EQ(vb::NzInt(p.Scalar(QStringLiteral("SELECT Loadtype FROM Zones WHERE ID = ?"), {p.ZoneId(3, 2)})), 1);
    EXPECT_EQ(Stored(3, 17, 2), 0);
    EXPECT_EQ(gSaved, vb::False);
    EXPECT_EQ(f->Label3->text(), "7500 Series Multi-address Control Unit Load Type Legend");
}

TEST_F(SceneEditor, AFailedSaveSaysWhyAndKeepsThePanel) {
    frmKRVN* f = Open();
    Click(f, 0, true);
    p.Db().Execute(QStringLiteral("DROP TABLE Presets"));
    {
        PromptScript script;
        script.MsgBox(QStringLiteral("Error - "));
        f->cmdScene_Click(1);
    }
    EXPECT_EQ(f->zoneTag_[0], "51");
    {
        PromptScript script;
        script.MsgBox(QStringLiteral("Error - "));
        f->UnitsInSystem->setCurrentIndex(1);
        f->UnitsInSystem_Click();
    }
    EXPECT_EQ(f->UnitsInSystem->currentText(), "Lobby");
    EXPECT_EQ(f->zoneTag_[0], "51");
}

TEST_F(SceneEditor, EditDeleteInAZoneNameBox) {
    frmKRVN* f = Open();
    f->ZonesRibbon_Click(true);
    QApplication::setActiveWindow(f);
    f->txtZoneName[1]->setFocus();
    f->txtZoneName[1]->setSelection(0, 2);  // "Z2"
    if (QApplication::focusWidget() == f->txtZoneName[1]) EditMenu(editDelete, f);
    else f->txtZoneName[1]->del();
    EXPECT_EQ(f->txtZoneName[1]->text(), "");
    EXPECT_TRUE(f->mZoneNamesChanged);
    f->ZonesRibbon_Click(false);  // releasing the Zones ribbon saves the names
    EXPECT_EQ(vb::NzStr(p.Scalar(QStringLiteral("SELECT Name FROM Zones WHERE ID = ?"), {p.ZoneId(1, 2)})), " ");
}

TEST_F(SceneEditor, TypedFadeTimes) {
    frmKRVN* f = Open();
    f->FadeInfo->clear();
    f->FadeInfo->setFocus();
    Type(f->FadeInfo, Qt::Key_5, QStringLiteral("5"));
    Type(f->FadeInfo, Qt::Key_M, QStringLiteral("m"));
    EXPECT_EQ(f->mFade, 64);
    EXPECT_TRUE(f->minutesLit_);
    f->lbl_Fade_Click(0);
    f->FadeInfo->clear();
    Type(f->FadeInfo, Qt::Key_6, QStringLiteral("6"));
    Type(f->FadeInfo, Qt::Key_1, QStringLiteral("1"));  // 61 is refused
    EXPECT_EQ(f->FadeInfo->text(), "6");
    Type(f->FadeInfo, Qt::Key_0, QStringLiteral("0"));
    EXPECT_EQ(f->mFade, 60);
    EXPECT_TRUE(f->display_.minutes);
}

TEST_F(SceneEditor, LoadTypesAndTheOffScene) {
    frmKRVN* f = Open();
    f->ssribbonMode_MouseDown(1);
    EXPECT_EQ(f->mMode, 1);
    EXPECT_TRUE(f->SSScroll1->isVisibleTo(f));
    EXPECT_EQ(f->Label3->text(), "7500 Series Control Unit Load Type Legend");
    const int before = f->TagValue(0);
    // Step the first zone down the list until it reaches the AC shade entry.
    int guard = 0;
    while (f->mLoadTypes[f->TagValue(0) - 1].SetValue != 16 && guard++ < 20) f->ZoneButton_MouseDown(0, false);
    ASSERT_EQ(f->mLoadTypes[f->TagValue(0) - 1].SetValue, 16);
    EXPECT_NE(f->TagValue(0), before);
    f->TimerLEDFlash_Timer();
    EXPECT_FALSE(f->flashOn_);  // the first tick paints grey
    EXPECT_FALSE(f->bars_[0][6]);
    f->TimerLEDFlash_Timer();
    EXPECT_TRUE(f->flashOn_);
    EXPECT_TRUE(f->bars_[0][6]);  // the shade's top LED flashes
    // The legend shows whole rows.
    f->SSScroll1->verticalScrollBar()->setValue(events::TwipsToPixels(2500));
    EXPECT_EQ(f->SSScroll1->verticalScrollBar()->value(), events::TwipsToPixels(1995));
    f->zoneTag_[1] = QStringLiteral("999");  // no valid entry: that zone is skipped, the rest saved
    f->ZoneButton_MouseDown(2, false);
    f->ssribbonMode_MouseDown(0);
    EXPECT_EQ(vb::NzInt(p.Scalar(QStringLiteral("SELECT Loadtype FROM Zones WHERE ID = ?"), {p.ZoneId(1, 1)})), 16);
    EXPECT_EQ(vb::NzInt(p.Scalar(QStringLiteral("SELECT Loadtype FROM Zones WHERE ID = ?"), {p.ZoneId(1, 2)})), 1);
    EXPECT_NE(vb::NzInt(p.Scalar(QStringLiteral("SELECT Loadtype FROM Zones WHERE ID = ?"), {p.ZoneId(1, 3)})), 1);
    EXPECT_EQ(Stored(1, 17, 1), -1);
    EXPECT_EQ(f->ZoneInfo[0]->text(), "UA");  // 50 is no shade position
    // Shade keys in the scene editor.
    Type(f->ZoneInfo[0], Qt::Key_O, QStringLiteral("o"));
    EXPECT_EQ(f->ZoneInfo[0]->text(), "Open");
    EXPECT_EQ(f->zoneTag_[0], "1");
}

TEST_F(SceneEditor, UnitSettingsAreStoredAtEachPress) {
    frmKRVN* f = Open();
    f->ssribbonMode_MouseDown(2);
    EXPECT_EQ(f->FadeInfo->text(), "Sd");
    EXPECT_TRUE(f->lbl_Info->text().contains(QStringLiteral("Sb - by button")));
    gSaved = vb::True;
    f->MasterButton_MouseDown(false);
    EXPECT_EQ(vb::NzInt(p.Scalar(QStringLiteral("SELECT ZoneOverride FROM Units WHERE ID = 1"))), 4);
    EXPECT_EQ(f->display_.left, Segment7Mask(QLatin1Char('b')));
    EXPECT_EQ(gSaved, vb::False);
    gSaved = vb::True;
    f->FadeButton_MouseDown(true);
    EXPECT_EQ(vb::NzInt(p.Scalar(QStringLiteral("SELECT ZoneOverride FROM Units WHERE ID = 1"))), 0);
    EXPECT_EQ(gSaved, vb::False);  // the fade buttons' write is an unsaved change too
    EXPECT_FALSE(f->ZoneUp1[0]->isEnabled());
}

TEST_F(SceneEditor, SixteenZonesPageThroughAndSaveTheOldPage) {
    frmKRVN* f = Open();
    f->UnitsInSystem->setCurrentIndex(2);
    f->UnitsInSystem_Click();
    EXPECT_EQ(f->mZoneCount, 16);
    EXPECT_TRUE(f->panel_znselect->isVisibleTo(f));
    EXPECT_FALSE(f->lbl_znrange[16]->isVisibleTo(f));
    Click(f, 7, true);
    f->Cmd_znrange_Click();
    EXPECT_EQ(f->mZonePage, 2);
    EXPECT_EQ(Stored(3, 1, 8), 51);
    Click(f, 0, false);
    f->Cmd_znrange_Click();
    EXPECT_EQ(f->mZonePage, 1);
    EXPECT_EQ(Stored(3, 1, 9), 49);
    // The master on page 1 steps the other page in the project.
    f->MasterButton_MouseDown(false);
    f->Button_MouseUp();
    while (f->RampRunning()) f->RampTick();
    EXPECT_EQ(Stored(3, 1, 10), 49);
}

TEST_F(SceneEditor, ProjectSaveKeepsTheWindowAndItsScene) {
    frmKRVN* f = Open();
    f->cmdScene_Click(2);
    Click(f, 0, true);
    RememberOpenForms();
    EXPECT_TRUE(forms::Forms::IsLoaded(QStringLiteral("frmKRVN")));
    EXPECT_EQ(Stored(1, 3, 1), 51);
    RefreshOpenForms();
    EXPECT_EQ(f->cmbScenes->currentText(), "SCENE 3");
    EXPECT_EQ(f->ZoneInfo[0]->text(), "51");
    Click(f, 0, true);
    f->cmdDone_Click();
    EXPECT_EQ(Stored(1, 3, 1), 52);
}

TEST_F(SceneEditor, CopyDialogCopiesAndReports) {
    frmKRVN* f = Open();
    Click(f, 0, true);
    WhenShown(QStringLiteral("frmCopyScene"), [] {
        auto* d = forms::Forms::Get<frmCopyScene>(QStringLiteral("frmCopyScene"));
        ASSERT_TRUE(d);
        EXPECT_TRUE(d->lblCurrentScene->isVisibleTo(d));
        EXPECT_EQ(d->listScenes->count(), 16);
        d->listScenes->item(1)->setSelected(true);
        d->listScenes->item(2)->setSelected(true);
        d->cmdDone->click();
    });
    {
        PromptScript script;
        script.MsgBox(QStringLiteral("Scene Copy Complete"));
        f->cmdCopy_Click(0);
    }
    EXPECT_EQ(Stored(1, 3, 1), 51);
    EXPECT_EQ(Stored(1, 4, 1), 51);
    EXPECT_EQ(Stored(1, 5, 1), 50);
    // Copy Unit: the unit list never holds the current unit.
    WhenShown(QStringLiteral("frmCopyScene"), [] {
        auto* d = forms::Forms::Get<frmCopyScene>(QStringLiteral("frmCopyScene"));
        ASSERT_TRUE(d);
        EXPECT_FALSE(d->lblCurrentScene->isVisibleTo(d));
        EXPECT_EQ(d->listUnits->count(), 2);
        d->cmdDone->click();  // nothing selected: closes without copying
    });
    f->cmdCopy_Click(1);
    EXPECT_FALSE(forms::Forms::IsLoaded(QStringLiteral("frmCopyScene")));
}

}  // namespace

namespace {

class SliderUnit : public ::testing::Test {
protected:
    void SetUp() override {
        resources::LoadStringTable(QStringLiteral(TAV_TEST_APP_DIR "/strings.txt"));
        InitLevelTable();
        gProjectDB = p.Db();
        gWorkCopyPath = p.Path();
        gCurrentUnitID = 0;
    }
    void TearDown() override {
        forms::Forms::DestroyAll();
        FlushDeletes();
        gProjectDB = jet::Database();
        gWorkCopyPath.clear();
    }
    ScratchProject p{{{1, 2504, QStringLiteral("Den")}}};
};

TEST_F(SliderUnit, SlidersSetZonesAndTheMasterRescales) {
    SetFormDataSources(QStringLiteral("frmKRVN"));
    auto* f = forms::Forms::Get<frmKRVN>(QStringLiteral("frmKRVN"));
    f->Show();
    f->Form_Activate();
    EXPECT_FALSE(f->mHasLEDBars);
    EXPECT_TRUE(f->picSlider[3]->isVisibleTo(f));
    EXPECT_FALSE(f->ssribbonMode[1]->isVisibleTo(f));
    EXPECT_TRUE(f->ssribbonMode[5]->isVisibleTo(f));
    EXPECT_FALSE(f->cmdScene[1]->isVisibleTo(f));
    // No master: a slider sets its zone to its reading.
    f->MoveKnob(0, 2);
    EXPECT_EQ(f->ZoneInfo[0]->text(), "99");
    f->MoveKnob(0, 200);
    EXPECT_EQ(f->ZoneInfo[0]->text(), "0");
    f->MoveKnob(1, 25);  // top 20, reading 79
    f->MoveKnob(2, 54);  // top 49, reading 50
    // Master at the last column ("-S"): moving it rescales the others, never below the air gap.
    f->ssribbonMode_MouseDown(5);
    f->MasterButton_MouseDown(false);  // "--" -> "-S"
    EXPECT_EQ(f->FadeInfo->text(), "-S");
    EXPECT_TRUE(f->knobWhite_[3]);
    EXPECT_EQ(vb::NzInt(p.Scalar(QStringLiteral("SELECT PLL FROM Units WHERE ID = 1"))), 1);
    f->ssribbonMode_MouseDown(6);
    f->MasterButton_MouseDown(true);  // air gap LO: f = 1
    EXPECT_EQ(f->FadeInfo->text(), "LO");
    f->ssribbonMode_MouseDown(0);
    f->MoveKnob(3, 54);  // master reading 50
    EXPECT_EQ(f->ZoneInfo[3]->text(), "50");
    EXPECT_EQ(f->ZoneInfo[1]->text(), "40");  // 79 * 50 / 99
    EXPECT_EQ(f->ZoneInfo[0]->text(), "1");   // knob at 0: the air gap's floor
    f->MoveKnob(2, 54);  // ordinary knob at 50 under a master of 50
    EXPECT_EQ(f->ZoneInfo[2]->text(), "25");
    EXPECT_EQ(f->knobTag_[2], 50);
    f->cmdDone_Click();
    EXPECT_EQ(p.Intensity(p.SceneId(1, 1), p.ZoneId(1, 3)), 25);
}

// The sliders' levels typed in the zones' boxes: a typed level was lost at the next master move, which
// scaled the knob's old place instead; the knob goes where the typed level puts it.
TEST_F(SliderUnit, ALevelTypedInTheMastersBoxRescalesTheZones) {
    SetFormDataSources(QStringLiteral("frmKRVN"));
    auto* f = forms::Forms::Get<frmKRVN>(QStringLiteral("frmKRVN"));
    f->Show();
    f->Form_Activate();
    f->ssribbonMode_MouseDown(5);
    f->MasterButton_MouseDown(false);  // the master at the last column ("-S")
    ASSERT_EQ(f->FadeInfo->text(), "-S");
    f->ssribbonMode_MouseDown(0);
    auto type = [](QLineEdit* box, const QString& text) {
        box->setFocus();
        box->selectAll();
        for (const QChar c : text + QLatin1Char('\r')) {
            const int key = c == QLatin1Char('\r') ? int(Qt::Key_Return) : int(Qt::Key_0) + c.digitValue();
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(box, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(box, &release);
        }
    };
    type(f->ZoneInfo[3], QStringLiteral("99"));
    type(f->ZoneInfo[1], QStringLiteral("80"));
    type(f->ZoneInfo[2], QStringLiteral("30"));
    ASSERT_EQ(f->ZoneInfo[1]->text(), "80");
    type(f->ZoneInfo[3], QStringLiteral("50"));
    EXPECT_EQ(f->ZoneInfo[3]->text(), "50");
    EXPECT_EQ(f->ZoneInfo[1]->text(), "40");  // 80 under a master of 50
    EXPECT_EQ(f->ZoneInfo[2]->text(), "15");
    type(f->ZoneInfo[2], QStringLiteral("20"));  // typed under the master of 50: the knob at 40
    type(f->ZoneInfo[3], QStringLiteral("99"));
    EXPECT_EQ(f->ZoneInfo[2]->text(), "40");
    EXPECT_EQ(f->ZoneInfo[1]->text(), "80");
    f->cmdDone_Click();
    EXPECT_EQ(p.Intensity(p.SceneId(1, 1), p.ZoneId(1, 2)), 80);
}

}  // namespace

namespace {

TEST_F(SceneEditor, CloseBoxSavesThroughDoneAndUnloads) {
    frmKRVN* f = Open();
    Click(f, 4, false);
    EXPECT_TRUE(forms::Forms::Unload(f, forms::vbFormControlMenu));
    EXPECT_EQ(Stored(1, 1, 5), 49);
    EXPECT_FALSE(forms::Forms::IsLoaded(QStringLiteral("frmKRVN")));
}

TEST_F(SceneEditor, NoProgrammableUnitSaysSoAndHides) {
    p.Db().Execute(QStringLiteral("UPDATE Units SET Type = 0"));
    SetFormDataSources(QStringLiteral("frmKRVN"));
    auto* f = forms::Forms::Get<frmKRVN>(QStringLiteral("frmKRVN"));
    PromptScript script;
    script.MsgBox(QStringLiteral("No 6500 or 7500 series Control Units in system!"));
    f->Form_Activate();
    EXPECT_TRUE(f->isHidden());
}

}  // namespace

// ---- Every edit lands on the unit and scene it was made on; looking writes nothing ---------------

namespace {

QString ZoneName(ScratchProject& p, int unit, int zone) {
    return vb::NzStr(p.Scalar(QStringLiteral("SELECT Name FROM Zones WHERE ID = ?"), {p.ZoneId(unit, zone)}));
}
QString SceneName(ScratchProject& p, int unit, int scene) {
    return vb::NzStr(p.Scalar(QStringLiteral("SELECT Name FROM Scenes WHERE ID = ?"), {p.SceneId(unit, scene)}));
}
int LoadType(ScratchProject& p, int unit, int zone) {
    return vb::NzInt(p.Scalar(QStringLiteral("SELECT Loadtype FROM Zones WHERE ID = ?"), {p.ZoneId(unit, zone)}));
}
int Fade(ScratchProject& p, int unit, int scene) {
    return vb::NzInt(p.Scalar(QStringLiteral("SELECT Fade FROM Scenes WHERE ID = ?"), {p.SceneId(unit, scene)}));
}
// Replaces a name box's text by typing, as a user does after the box selected its text.
void TypeName(QLineEdit* box, const QString& text) {
    box->selectAll();
    TypeKeys(box, text);
}

TEST_F(SceneEditor, AUnitChangeSavesThePageIntoTheUnitItShowed) {
    frmKRVN* f = Open();
    f->ZonesRibbon_Click(true);
    TypeName(f->txtZoneName[0], QStringLiteral("Alpha"));
    TypeName(f->txtScene, QStringLiteral("Dinner"));
    Click(f, 0, true);
    PressKey(f->UnitsInSystem, Qt::Key_Down);  // the keyboard moves the list first
    EXPECT_EQ(gCurrentUnitID, 2);
    EXPECT_EQ(f->UnitsInSystem->currentText(), "Hall");
    EXPECT_EQ(ZoneName(p, 1, 1), "Alpha");
    EXPECT_EQ(ZoneName(p, 2, 1), "Z1");
    EXPECT_EQ(SceneName(p, 1, 1), "Dinner");
    EXPECT_EQ(SceneName(p, 2, 1), "SCENE 1");
    EXPECT_EQ(Stored(1, 1, 1), 51);
    EXPECT_EQ(Stored(2, 1, 1), 50);
    EXPECT_EQ(f->txtZoneName[0]->text(), "Z1");
    // Load types edited on Hall and the unit changed by the mouse: they stay Hall's.
    f->ssribbonMode_MouseDown(1);
    f->ZoneButton_MouseDown(1, false);
    const int typed = f->mLoadTypes[f->TagValue(1) - 1].SetValue;
    ASSERT_NE(typed, 1);
    PickByMouse(f->UnitsInSystem, 0);
    EXPECT_EQ(gCurrentUnitID, 1);
    EXPECT_EQ(LoadType(p, 2, 2), typed);
    EXPECT_EQ(LoadType(p, 1, 2), 1);
    // A unit setting pressed now is the shown unit's.
    f->ssribbonMode_MouseDown(2);
    f->MasterButton_MouseDown(true);
    EXPECT_EQ(vb::NzInt(p.Scalar(QStringLiteral("SELECT ZoneOverride FROM Units WHERE ID = 1"))), 1);
    EXPECT_EQ(vb::NzInt(p.Scalar(QStringLiteral("SELECT ZoneOverride FROM Units WHERE ID = 2"))), 0);
}

TEST_F(SceneEditor, AUnitChangeTakesTheRememberedSceneAlong) {
    frmKRVN* f = Open();
    f->cmbScenes->setCurrentIndex(5);
    f->cmbScenes_Click();
    EXPECT_EQ(gCurrentSceneID, p.SceneId(1, 6));
    PressKey(f->UnitsInSystem, Qt::Key_Down);
    EXPECT_EQ(gCurrentSceneID, p.SceneId(2, 1));
    PressKey(f->UnitsInSystem, Qt::Key_Up);
    EXPECT_EQ(gCurrentSceneID, p.SceneId(1, 1));
    RememberOpenForms();
    RefreshOpenForms();
    // Chooser, number and name box all name the scene the panel shows.
    EXPECT_EQ(f->cmbScenes->currentText(), "SCENE 1");
    EXPECT_EQ(f->Label1->text(), "1");
    EXPECT_EQ(f->txtScene->text(), "SCENE 1");
    EXPECT_EQ(f->cmbScenes->currentData().toInt(), f->mSceneID);
}

TEST_F(SceneEditor, CopiedFadesAndNamesAreShownAndKept) {
    p.Db().Execute(QStringLiteral("UPDATE Scenes SET Fade = 10, Name = 'Welcome' WHERE ID = ?"), jet::Params{p.SceneId(1, 1)});
    frmKRVN* f = Open();
    WhenShown(QStringLiteral("frmCopyScene"), [] {
        auto* d = forms::Forms::Get<frmCopyScene>(QStringLiteral("frmCopyScene"));
        ASSERT_TRUE(d);
        d->opt1[0]->setChecked(true);  // names too
        ASSERT_EQ(d->listScenes->item(3)->text(), "5) SCENE 5");
        d->listScenes->item(3)->setSelected(true);
        d->cmdDone->click();
    });
    {
        PromptScript script;
        script.MsgBox(QStringLiteral("Scene Copy Complete"));
        f->cmdCopy_Click(0);
    }
    EXPECT_EQ(Fade(p, 1, 5), 10);
    EXPECT_EQ(f->cmbScenes->itemText(4), "Welcome");
    f->cmbScenes->setCurrentIndex(4);
    f->cmbScenes_Click();
    EXPECT_EQ(f->mFade, 10);
    EXPECT_EQ(f->FadeInfo->text(), "10");
    EXPECT_EQ(f->txtScene->text(), "Welcome");
    f->cmdDone_Click();
    EXPECT_EQ(Fade(p, 1, 5), 10);
    EXPECT_EQ(SceneName(p, 1, 5), "Welcome");
}

TEST_F(SceneEditor, LookingAtLongNamesChangesNothing) {
    p.Db().Execute(QStringLiteral("UPDATE Scenes SET Name = 'Evening Reception' WHERE ID = ?"), jet::Params{p.SceneId(1, 4)});
    p.Db().Execute(QStringLiteral("UPDATE Zones SET Name = 'Grand Staircase' WHERE ID = ?"), jet::Params{p.ZoneId(1, 2)});
    frmKRVN* f = Open();
    gSaved = vb::True;
    f->cmbScenes->setCurrentIndex(3);
    f->cmbScenes_Click();
    EXPECT_EQ(f->txtScene->text(), "Evening Reception");
    f->cmdScene_Click(0);
    f->ZonesRibbon_Click(true);
    EXPECT_EQ(f->txtZoneName[1]->text(), "Grand Staircase");
    f->cmdDone_Click();
    EXPECT_EQ(SceneName(p, 1, 4), "Evening Reception");
    EXPECT_EQ(gSaved, vb::True);
    // Typing into another zone's box writes that box only.
    f = Open();
    f->ZonesRibbon_Click(true);
    TypeName(f->txtZoneName[0], QStringLiteral("Foyer"));
    f->ZonesRibbon_Click(false);
    EXPECT_EQ(ZoneName(p, 1, 1), "Foyer");
    EXPECT_EQ(ZoneName(p, 1, 2), "Grand Staircase");
    // The ten-character limit holds what is typed: a long name can be shortened, not lengthened.
    f->cmbScenes->setCurrentIndex(3);
    f->cmbScenes_Click();
    f->txtScene->end(false);
    TypeKeys(f->txtScene, QStringLiteral("s"));
    EXPECT_EQ(f->txtScene->text(), "Evening Reception");
    PressKey(f->txtScene, Qt::Key_Backspace);
    TypeKeys(f->txtScene, QStringLiteral("N"));
    EXPECT_EQ(f->txtScene->text(), "Evening Receptio");
    TypeName(f->txtScene, QStringLiteral("Gala dinner for all"));
    EXPECT_EQ(f->txtScene->text(), "Gala dinne");
    f->cmdScene_Click(0);
    EXPECT_EQ(SceneName(p, 1, 4), "Gala dinne");
}

// The name boxes count characters as the name fields do: ten emoji fit into a box, and a long
// stored name of emoji loses only what the user took away.
TEST_F(SceneEditor, NameBoxesCountCharactersNotUnits) {
    const QString emoji = QStringLiteral("\U0001F3B5");  // one character, two UTF-16 units
    const auto typeWhole = [](QLineEdit* box, const QString& text, int characters) {
        box->selectAll();
        for (int i = 0; i < characters; ++i) PressKey(box, Qt::Key_unknown, text);
    };
    p.Db().Execute(QStringLiteral("UPDATE Scenes SET Name = ? WHERE ID = ?"), jet::Params{emoji.repeated(20), p.SceneId(1, 4)});
    frmKRVN* f = Open();
    f->ZonesRibbon_Click(true);
    typeWhole(f->txtZoneName[0], emoji, 12);
    EXPECT_EQ(f->txtZoneName[0]->text(), emoji.repeated(10));
    f->ZonesRibbon_Click(false);
    EXPECT_EQ(ZoneName(p, 1, 1), emoji.repeated(10));

    f->cmbScenes->setCurrentIndex(3);
    f->cmbScenes_Click();
    EXPECT_EQ(f->txtScene->text(), emoji.repeated(20));
    f->txtScene->end(false);
    PressKey(f->txtScene, Qt::Key_Backspace);
    PressKey(f->txtScene, Qt::Key_unknown, emoji);  // no longer than it was
    EXPECT_EQ(f->txtScene->text(), emoji.repeated(19));
    f->cmdScene_Click(0);
    EXPECT_EQ(SceneName(p, 1, 4), emoji.repeated(19));
}

TEST_F(SceneEditor, AStoredMaxShowsWholeAndStays) {
    p.Db().Execute(QStringLiteral("UPDATE Presets SET Intensity = 100 WHERE SceneID = ? AND ZoneID = ?"), jet::Params{p.SceneId(1, 1), p.ZoneId(1, 1)});
    frmKRVN* f = Open();
    EXPECT_EQ(f->ZoneInfo[0]->text(), "MAX");
    gSaved = vb::True;
    f->cmdScene_Click(1);
    EXPECT_EQ(Stored(1, 1, 1), 100);
    EXPECT_EQ(gSaved, vb::True);
    // Typing over it takes two digits at most.
    f->cmdScene_Click(0);
    f->ZoneInfo[0]->end(false);
    TypeKeys(f->ZoneInfo[0], QStringLiteral("456"));
    EXPECT_EQ(f->ZoneInfo[0]->text(), "45");
    EXPECT_EQ(f->zoneTag_[0], "45");
}

// Typing into a zone's value box, for every kind of zone and over every text the box can show: each
// key as the zone's own rule reads it (an on/off zone's digit switches it, "0" off and any other on;
// a shade's letter or digit picks its position), what the box then shows, and the value the scene
// stores once the box is left and Done pressed. A dimmed zone's level is a number judged whole: a key
// refused in the middle of it leaves no level of the keys around it, and the box is given back the
// value it showed (told in words). A key past the box's two digits is ignored, with the beep: the box
// keeps the level typed.
struct ZoneTyping {
    int loadType;
    int before;        // the stored value the box shows: a number, 100 ("MAX"), -1 ("UA"), a shade's
    const char* keys;  // "\r" is Enter
    const char* shown;
    int stored;
    bool beep;
    bool told = false;
};
const ZoneTyping kZoneTyping[] = {
    // A dimmed zone: digits make the level, "U" unaffected, a letter refused.
    {1, 50, "7", "7", 7, false},      {1, 50, "75", "75", 75, false},  {1, 100, "42", "42", 42, false},
    {1, -1, "42", "42", 42, false},   {1, 50, "u", "UA", -1, false},   {1, 100, "U", "UA", -1, false},
    {1, 50, "x", "50", 50, true},     {1, 50, "0", "0", 0, false},     {1, 50, "0\r", "UA", -1, false},
    {1, 50, "8\r", "8", 8, false},      {1, 50, "4x5", "45", 50, true, true}, {1, 100, "456", "45", 45, true, false},
    {1, 50, "123", "12", 12, true, false},
    {1, -1, "1,5", "15", -1, true, true}, {1, 50, "x", "50", 50, true},
    // On/off zones: each digit switches, whatever the box showed.
    {0, 50, "5", "99", 99, false},    {0, 50, "50", "0", 0, false},    {0, 99, "0", "0", 0, false},
    {0, 0, "5", "99", 99, false},     {0, 99, "10", "0", 0, false},    {0, 0, "05", "99", 99, false},
    {0, -1, "5", "99", 99, false},    {0, -1, "0", "0", 0, false},     {0, 100, "0", "0", 0, false},
    {0, 100, "7", "99", 99, false},   {0, 99, "u", "UA", -1, false},   {0, 0, "x", "0", 0, true},
    {0, 99, "0\r", "UA", -1, false},  {0, 99, "5x0", "0", 0, true},
    {4, 50, "5", "99", 99, false},    {4, 50, "50", "0", 0, false},    {4, 0, "90", "0", 0, false},
    {4, 99, "05\r", "99", 99, false}, {4, -1, "50", "0", 0, false},   {4, 100, "50", "0", 0, false},
    {5, 50, "5", "99", 99, false},    {5, 50, "50", "0", 0, false},    {5, 99, "09", "99", 99, false},
    {5, 100, "0", "0", 0, false},     {5, -1, "7", "99", 99, false},   {5, 0, "U", "UA", -1, false},
    // Shades: Open, Close, and in this editor every other key unaffected.
    {16, 0, "o", "Open", 1, false},   {16, 1, "c", "Close", 2, false}, {16, 2, "O", "Open", 1, false},
    {16, 1, "s", "UA", -1, false},    {16, -1, "C", "Close", 2, false}, {16, 1, "2", "UA", -1, false},
    {16, 2, "x", "UA", -1, false},    {16, 0, "5", "UA", -1, false},
    {17, 0, "1", "Pr 1", 3, false},   {17, 1, "2", "Pr 2", 4, false},  {17, 3, "3", "Pr 3", 5, false},
    {17, 5, "o", "Open", 1, false},   {17, 4, "c", "Close", 2, false}, {17, -1, "2", "Pr 2", 4, false},
    {17, 2, "4", "UA", -1, false},    {17, 3, "S", "UA", -1, false},   {17, 1, "12", "Pr 2", 4, false},
};

TEST_F(SceneEditor, KeysTypedIntoAZoneAreReadByItsOwnRule) {
    for (const ZoneTyping& t : kZoneTyping) {
        const std::string what = "load type " + std::to_string(t.loadType) + ", stored " + std::to_string(t.before) + ", typed \"" +
                                 QString::fromLatin1(t.keys).replace(QLatin1Char('\r'), QStringLiteral("<Enter>")).toStdString() + "\"";
        p.Db().Execute(QStringLiteral("UPDATE Zones SET Loadtype = ? WHERE ID = ?"), jet::Params{t.loadType, p.ZoneId(1, 1)});
        p.Db().Execute(QStringLiteral("UPDATE Presets SET Intensity = ? WHERE SceneID = ? AND ZoneID = ?"),
                       jet::Params{t.before, p.SceneId(1, 1), p.ZoneId(1, 1)});
        frmKRVN* f = Open();
        QLineEdit* box = f->ZoneInfo[0];
        QApplication::setActiveWindow(f);
        box->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();  // the box chooses its whole text as it gets the focus
        ASSERT_EQ(box->selectedText(), box->text()) << what;
        const int beeps = keys::BeepCount();
        keyboard::Type(f, QLatin1String(t.keys));
        QApplication::processEvents();
        EXPECT_EQ(box->text(), QLatin1String(t.shown)) << what;
        EXPECT_EQ(keys::BeepCount() > beeps, t.beep) << what;
        const QString shown = ZoneValueDisplay(t.loadType, t.before, ZoneEditor::SceneEditor);
        {
            PromptScript script;
            if (t.told) script.MsgBox(QStringLiteral("The box shows %1 again.").arg(shown));
            keyboard::Press(f, Qt::Key_Tab);  // the box is left
            QApplication::processEvents();
            EXPECT_EQ(script.Remaining(), 0) << what;
        }
        if (t.told) EXPECT_EQ(box->text(), shown) << what;
        f->cmdDone_Click();
        EXPECT_EQ(Stored(1, 1, 1), t.stored) << what;
        forms::Forms::DestroyAll();
        FlushDeletes();
    }
}

class SameNamedUnits : public SceneEditor {};

TEST_F(SameNamedUnits, AProjectSaveKeepsTheEditorOnItsUnit) {
    p.Db().Execute(QStringLiteral("UPDATE Units SET Name = '' WHERE ID IN (1, 2)"));
    frmKRVN* f = Open();
    PressKey(f->UnitsInSystem, Qt::Key_Down);
    ASSERT_EQ(gCurrentUnitID, 2);
    f->cmdScene_Click(2);
    RememberOpenForms();
    RefreshOpenForms();
    EXPECT_EQ(f->UnitsInSystem->currentIndex(), 1);
    EXPECT_EQ(f->UnitsInSystem->currentData().toInt(), 2);
    EXPECT_EQ(f->cmbScenes->currentText(), "SCENE 3");
    // The next edits go to the unit and scene still shown.
    Click(f, 0, true);
    f->ZonesRibbon_Click(true);
    TypeName(f->txtZoneName[1], QStringLiteral("Bar"));
    f->ssribbonMode_MouseDown(2);
    f->MasterButton_MouseDown(true);
    f->cmdDone_Click();
    EXPECT_EQ(Stored(2, 3, 1), 51);
    EXPECT_EQ(Stored(1, 3, 1), 50);
    EXPECT_EQ(ZoneName(p, 2, 2), "Bar");
    EXPECT_EQ(ZoneName(p, 1, 2), "Z2");
    EXPECT_EQ(vb::NzInt(p.Scalar(QStringLiteral("SELECT ZoneOverride FROM Units WHERE ID = 2"))), 1);
    EXPECT_EQ(vb::NzInt(p.Scalar(QStringLiteral("SELECT ZoneOverride FROM Units WHERE ID = 1"))), 0);
}

}  // namespace

// The zone and fade boxes took Tab for a character (refused, so the focus stayed) and swallowed
// Ctrl+A; and the release of a key that typed nothing applied the rule of the digit typed before it
// to the box it landed in. Tab leaves each box, and only typed keys carry the boxes' rules.
TEST_F(SceneEditor, TabAndTheEditingKeysPassTheZoneAndFadeBoxes) {
    frmKRVN* f = Open();
    f->ZoneInfo[2]->setFocus();
    f->ZoneInfo[2]->selectAll();
    keyboard::Type(f, QStringLiteral("5"));
    EXPECT_EQ(f->ZoneInfo[2]->text(), "5");
    const QString next = f->ZoneInfo[3]->text();
    keyboard::Press(f, Qt::Key_Tab);
    EXPECT_NE(f->focusWidget(), f->ZoneInfo[2]);
    f->ZoneInfo[3]->setFocus();
    keyboard::Press(f, Qt::Key_Right);  // its release applies no rule of the "5" typed before
    EXPECT_EQ(f->ZoneInfo[3]->text(), next);
    keyboard::Press(f, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(f->ZoneInfo[3]->selectedText(), next);
    keyboard::Press(f, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_NE(f->focusWidget(), f->ZoneInfo[3]);
    f->FadeInfo->setFocus();
    const int beeps = keys::BeepCount();
    keyboard::Press(f, Qt::Key_Tab);
    EXPECT_NE(f->focusWidget(), f->FadeInfo);
    EXPECT_EQ(keys::BeepCount(), beeps);
}

// The legend of a 7500 unit of more than eight zones never scrolls and is narrower: no entry may
// stand cut at its right edge (its fourth entry, which such a unit cannot take, lies wholly beyond
// it). Along the viewport's right edge the legend shows nothing but its background.
TEST_F(SceneEditor, TheNarrowLegendCutsNoEntryAtItsEdge) {
    frmKRVN* f = Open();
    f->UnitsInSystem->setCurrentIndex(2);  // "Big", 16 zones
    f->UnitsInSystem_Click();
    f->ssribbonMode_MouseDown(1);
    ASSERT_TRUE(f->SSScroll1->isVisibleTo(f));
    EXPECT_EQ(f->SSScroll1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QWidget* view = f->SSScroll1->viewport();
    const QImage shown = view->grab().toImage();
    const QColor background = shown.pixelColor(shown.width() - 1, shown.height() - 1);
    int marked = 0;
    for (int x = shown.width() - 12; x < shown.width(); ++x)
        for (int y = 0; y < shown.height(); ++y) marked += shown.pixelColor(x, y) != background;
    EXPECT_EQ(marked, 0) << "the viewport is " << view->width() << " wide";
    // The first three entries stand whole in it, captions and all.
    int whole = 0;
    for (QLabel* l : f->SSScroll1->widget()->findChildren<QLabel*>()) {
        if (!l->isVisibleTo(f)) continue;
        const QRect r(l->mapTo(view, QPoint(0, 0)), QSize(l->sizeHint().width(), 1));
        if (!view->rect().intersects(r)) continue;
        EXPECT_TRUE(view->rect().contains(QRect(r.topLeft(), QSize(std::min(r.width(), l->width()), 1)))) << l->text().toStdString();
        ++whole;
    }
    EXPECT_EQ(whole, 3);
}
