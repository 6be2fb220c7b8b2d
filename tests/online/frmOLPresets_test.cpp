// Online Scenes against the device simulator: opening, following the unit, scene selection, live
// ramps, Save, deferred selection, the back-off, leaving and returning, and a dropped link.
#include "OnlineViewTest.h"
#include "app/GenericSupport.h"
#include "app/Globals.h"
#include "common/DevSim.h"
#include "common/Progress.h"
#include "common/Fixtures.h"
#include "platform/keys.h"
#include "common/Layout.h"
#include "common/PromptScript.h"
#include "link/Devices.h"
#include "link/SerialComm.h"
#include "online/frmOLPresets.h"
#include "platform/forms.h"
#include "platform/resources.h"
#include "project/ProjectGlobals.h"
#include "scenes/LevelCodes.h"
#include "scenes/Segment7.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QFile>
#include <QJsonArray>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

namespace {

QJsonObject SimState() {
    QJsonArray units{
        QJsonObject{{"address", 1}, {"status", "2"}, {"family", 65}, {"zones", 8}, {"rev", 0x70},
                    {"scenes", QJsonArray{QJsonObject{{"scene", 2}, {"fade", 5},
                                                      {"levels", QJsonArray{"7F", "D0", "0", "40", "0", "0", "0", "0"}}}}},
                    {"live", QJsonArray{"7F", "10", "0", "40", "0", "0", "0", "0"}}},
        QJsonObject{{"address", 2}, {"family", 61}, {"zones", 4}},
    };
    return QJsonObject{{"device", QJsonObject{{"kind", "interface"}, {"firmware", "4.2"}, {"type", 10}, {"login", "tavinor"}}},
                       {"units", units}};
}

class OLPresetsForm : public OnlineViewTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(StartScenesProgram(app_));
        ResetLink(0.3f);
        gCommLogEnabled = 0;
        gDebugMode = 0;
        for (auto& u : gLocatedUnits) u = LocatedUnit{};
        LocatedUnit& u1 = gLocatedUnits[1];
        u1.Name = "Lobby";
        u1.ModelFamily = 65;
        u1.ZoneCount = 8;
        u1.PllMode = 1;
        u1.CodeRev = 0x70;
        for (int k = 1; k <= 8; ++k) {
            u1.Zones[k].LoadType = 1;
            u1.Zones[k].Name = QStringLiteral("Zone %1").arg(k);
        }
        LocatedUnit& u2 = gLocatedUnits[2];
        u2.Name = "Hall";
        u2.ModelFamily = 61;
        u2.ZoneCount = 4;
    }
    void TearDown() override {
        DestroyViews();
        CloseLink();
        CloseOnlineDB();
        for (auto& u : gLocatedUnits) u = LocatedUnit{};
        CommunicationDelay = 1.0f;
        ComputeLinkTimeouts();
        qunsetenv("TAVINOR_APPDIR");
    }
    frmOLPresets* Open(DevSim& sim) {
        EXPECT_TRUE(TelnetTo(sim));
        auto* f = forms::Forms::Get<frmOLPresets>("frmOLPresets");
        if (f) f->Show();
        return f;
    }
    QJsonObject SimUnit(DevSim& sim, int address) {
        for (const auto v : sim.SavedState().value("units").toArray())
            if (v.toObject().value("address").toInt() == address) return v.toObject();
        return {};
    }

    StartupScope startup_;  // the paths and settings the program is started on here, given back
    TempWinDir win_;
    TempProgramFolder app_;
};

TEST_F(OLPresetsForm, OpensOnTheUnitsSceneWithItsLevelsAndFade) {
    DevSim sim(SimState());
    frmOLPresets* f = Open(sim);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Caption(), "Online Scenes");
    EXPECT_EQ(f->HelpContextID(), 1100);
    ASSERT_EQ(f->UnitsInSystem->count(), 1);  // family 61 is not programmable
    EXPECT_EQ(f->UnitsInSystem->itemText(0), "Lobby");
    EXPECT_EQ(f->cmbScenes->count(), 18);
    EXPECT_EQ(f->cmbScenes->currentIndex(), 1);
    EXPECT_EQ(f->cmbSceneToSave->currentIndex(), 1);
    EXPECT_EQ(f->ZoneInfo[0]->text(), "99");
    EXPECT_EQ(f->ZoneLED[0]->Mask(), 0x7F);
    EXPECT_EQ(f->ZoneInfo[3]->text(), QString::number(CodeToLevel(0x40)));
    EXPECT_EQ(f->FadeInfo->text(), "5");
    EXPECT_EQ(f->Seg[1]->Mask(), Segment7Mask('5'));
    EXPECT_EQ(f->ZoneInfo[1]->palette().color(QPalette::Text), QColor(255, 0, 0));  // unaffected in scene 2
    EXPECT_TRUE(f->Timer1->isActive());
    EXPECT_EQ(f->txtZoneName[2]->text(), "Zone 3");
}

TEST_F(OLPresetsForm, UnitNamesShowWholeInTheUnitList) {
    // A short name and the longest a unit holds (32 characters).
    for (const char* name : {"Lobby", "Grand Ballroom North Wing Lights"}) {
        gLocatedUnits[1].Name = QString::fromLatin1(name);
        DevSim sim(SimState());
        frmOLPresets* f = Open(sim);
        ASSERT_TRUE(f) << name;
        ASSERT_EQ(f->UnitsInSystem->currentText(), QString::fromLatin1(name));
        QStringList cut = CutComboEntries(f->UnitsInSystem);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral("; ")).toStdString();
        // Nothing beside it is covered or cut, and the window holds what moved along.
        cut = CutTexts(f);
        EXPECT_TRUE(cut.isEmpty()) << name << ": " << cut.join(QStringLiteral("; ")).toStdString();
        auto* frame = f->findChild<QWidget*>("Frame1");
        EXPECT_GT(frame->x(), f->UnitsInSystem->geometry().right()) << name;
        EXPECT_LE(f->cmbScenes->geometry().right(), f->width()) << name;
        DestroyViews();
        CloseLink();
    }
}

TEST_F(OLPresetsForm, NoProgrammableUnitClosesWithTheMessage) {
    gLocatedUnits[1].ModelFamily = 61;
    DevSim sim(SimState());
    PromptScript script;
    script.MsgBox("No 6500 or 7500 series Control Units in system!");
    Open(sim);
    FlushDeletes();
    EXPECT_FALSE(forms::Forms::IsLoaded("frmOLPresets"));
}

TEST_F(OLPresetsForm, ThePollFollowsTheUnitsSceneAndLevels) {
    DevSim sim(SimState());
    frmOLPresets* f = Open(sim);
    ASSERT_TRUE(f);
    f->Timer1->stop();
    ASSERT_TRUE(SendCommand(":A31").contains("OK"));  // someone at the unit recalls scene 3
    f->Timer1_Timer();
    EXPECT_EQ(f->Session().currentScene, 3);
    EXPECT_EQ(f->cmbScenes->currentIndex(), 2);
    EXPECT_EQ(f->LED[2]->Mask(), 1);
    EXPECT_EQ(f->LED[1]->Mask(), 0);
    EXPECT_TRUE(sim.LogText().contains(":rps 1 3"));
    // A status reply the device refuses is no data: the scene stays.
    ASSERT_TRUE(sim.AddFault({{"kind", "error"}, {"prefix", ":G"}, {"n", 6}, {"count", 1}}));
    f->Timer1_Timer();
    EXPECT_EQ(f->Session().currentScene, 3);
}

TEST_F(OLPresetsForm, SelectingASceneActivatesItAndABusyLinkDefersIt) {
    DevSim sim(SimState());
    frmOLPresets* f = Open(sim);
    ASSERT_TRUE(f);
    f->Timer1->stop();
    f->cmbScenes->setCurrentIndex(15);
    EXPECT_TRUE(sim.LogText().contains(":AG1"));
    EXPECT_EQ(f->Session().currentScene, 16);
    EXPECT_EQ(SimUnit(sim, 1).value("status").toString(), "G");

    gLinkBusy = -1;
    f->cmbScenes->setCurrentIndex(4);
    EXPECT_EQ(f->mPendingSceneIndex, 4);
    EXPECT_EQ(f->cmbScenes->currentIndex(), 15);
    f->Timer1_Timer();  // still busy: nothing sent
    EXPECT_FALSE(sim.LogText().contains(":A51"));
    gLinkBusy = 0;
    f->Timer1_Timer();  // replayed
    EXPECT_EQ(f->Session().currentScene, 5);
    EXPECT_EQ(f->mPendingSceneIndex, -1);
    EXPECT_EQ(SimUnit(sim, 1).value("status").toString(), "5");
}

TEST_F(OLPresetsForm, ASceneChosenWhileTheLinkIsBusyIsReplayedAndThePollGoesOn) {
    DevSim sim(SimState());
    frmOLPresets* f = Open(sim);
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->Timer1->isActive());
    gLinkBusy = -1;  // another window's exchange holds the link while the user picks scene 5
    f->cmbScenes->setCurrentIndex(4);
    EXPECT_EQ(f->mPendingSceneIndex, 4);
    EXPECT_TRUE(f->Timer1->isActive());  // the poll waits for the link; it does not stop
    gLinkBusy = 0;
    // The ticks replay the choice once the link is free, and go on polling the unit after it.
    EXPECT_TRUE(progress::Until([&] { return SimUnit(sim, 1).value("status").toString() == "5"; }));
    EXPECT_EQ(SimUnit(sim, 1).value("status").toString(), "5");
    EXPECT_EQ(f->Session().currentScene, 5);
    EXPECT_EQ(f->mPendingSceneIndex, -1);
    const qsizetype polls = sim.LogText().count(QStringLiteral("< :G"));
    EXPECT_TRUE(progress::Until([&] { return sim.LogText().count(QStringLiteral("< :G")) > polls + 1; }));
    EXPECT_GT(sim.LogText().count(QStringLiteral("< :G")), polls + 1);
    EXPECT_TRUE(f->Timer1->isActive());
}

TEST_F(OLPresetsForm, HoldingARibbonRampsTheUnitAndTheReleaseStoresTheValue) {
    DevSim sim(SimState());
    frmOLPresets* f = Open(sim);
    ASSERT_TRUE(f);
    f->Timer1->stop();
    f->RibbonDown(1, 2);  // zone 3 up from 0
    EXPECT_EQ(f->ZoneValue(2), 1);
    EXPECT_EQ(f->mLiveMode, 1);
    for (int i = 0; i < 10; ++i) f->RampStep();  // 0.3 s before the repeat, then four steps
    EXPECT_EQ(f->ZoneValue(2), 5);
    f->RibbonUp(1, 2);
    const QJsonArray live = SimUnit(sim, 1).value("live").toArray();
    EXPECT_EQ(live[2].toString(), LevelCodeText(5, 1).trimmed());
    EXPECT_EQ(live[0].toString(), "7F");  // other zones untouched
    EXPECT_TRUE(f->Session().zoneChanged[2]);
    EXPECT_TRUE(f->Held());  // held back for a second
    OLPresetStore& store = f->Session().Store();
    EXPECT_EQ(store.Presets(1, 2, 3, 1).value(3), 5);
    // The unit now plays the live levels as its temporary scene; the poll follows and the edit
    // stays marked.
    f->mLiveMode = 0;
    f->Timer1_Timer();
    EXPECT_EQ(f->cmbScenes->currentIndex(), 17);
    EXPECT_TRUE(f->Session().zoneChanged[2]);
    EXPECT_EQ(f->ZoneInfo[2]->text(), "5");
}

TEST_F(OLPresetsForm, TypedValuesGoLiveAndSaveProgramsTheScene) {
    DevSim sim(SimState());
    frmOLPresets* f = Open(sim);
    ASSERT_TRUE(f);
    f->Timer1->stop();
    f->ZoneInfo[4]->setFocus();
    f->ZoneInfo[4]->selectAll();
    QKeyEvent five(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, "5");
    QApplication::sendEvent(f->ZoneInfo[4], &five);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(f->ZoneInfo[4], &enter);
    EXPECT_EQ(f->ZoneValue(4), 5);
    EXPECT_EQ(SimUnit(sim, 1).value("live").toArray()[4].toString(), LevelCodeText(5, 1).trimmed());

    // A typed 150 goes out as 99.
    f->EndHold();  // the second after the sent value
    f->ZoneInfo[5]->setText("150");
    QApplication::sendEvent(f->ZoneInfo[5], &enter);
    EXPECT_EQ(f->ZoneValue(5), 99);
    EXPECT_EQ(SimUnit(sim, 1).value("live").toArray()[5].toString(), "7F");

    // Save to scene 7.
    f->Session().Store().ReplacePresets(1, 2, 1, {99, 0, 0, 40, 5, 99, 0, 0});
    f->optSave[2]->setChecked(true);
    f->cmbSceneToSave->setCurrentIndex(6);
    f->cmdSave_Click();
    EXPECT_EQ(f->Session().currentScene, 7);
    QJsonObject scene7;
    for (const auto v : SimUnit(sim, 1).value("scenes").toArray())
        if (v.toObject().value("scene").toInt() == 7) scene7 = v.toObject();
    const QJsonArray levels = scene7.value("levels").toArray();
    EXPECT_EQ(levels[0].toString(), "7F");
    EXPECT_EQ(levels[4].toString(), LevelCodeText(5, 1).trimmed());
    EXPECT_EQ(scene7.value("fade").toInt(), 5);
    EXPECT_EQ(f->cmbScenes->currentIndex(), 6);
}

TEST_F(OLPresetsForm, SaveAsTemporarySceneSendsNothing) {
    DevSim sim(SimState());
    frmOLPresets* f = Open(sim);
    ASSERT_TRUE(f);
    f->Timer1->stop();
    const QString before = sim.LogText();
    f->cmdSave_Click();
    EXPECT_EQ(sim.LogText(), before);
}

TEST_F(OLPresetsForm, LeavingAndReturningKeepsRowsAndEdits) {
    DevSim sim(SimState());
    frmOLPresets* f = Open(sim);
    ASSERT_TRUE(f);
    f->Timer1->stop();
    f->Session().zoneChanged[3] = true;
    const QMap<int, int> rows = f->Session().Store().Presets(1, 2, 1, 8);
    const int zoneRows = gOnlineDB.Lookup("SELECT Count(*) FROM Zones WHERE UnitID = 1").toInt();
    f->Form_Deactivate();
    EXPECT_FALSE(f->Timer1->isActive());
    const int gets = sim.LogText().count(":G");
    f->Form_Activate();
    EXPECT_EQ(sim.LogText().count(":G"), gets);  // the same unit is not read again
    EXPECT_EQ(f->Session().Store().Presets(1, 2, 1, 8), rows);
    EXPECT_EQ(gOnlineDB.Lookup("SELECT Count(*) FROM Zones WHERE UnitID = 1").toInt(), zoneRows);
    EXPECT_TRUE(f->Session().zoneChanged[3]);
    EXPECT_TRUE(f->Timer1->isActive());
}

TEST_F(OLPresetsForm, OverlappingTicksLengthenThePeriod) {
    DevSim sim(SimState());
    frmOLPresets* f = Open(sim);
    ASSERT_TRUE(f);
    f->Timer1->stop();
    f->mPolling = true;
    for (int i = 0; i < 6; ++i) f->Timer1_Timer();
    EXPECT_EQ(f->Timer1->interval(), 200);
    f->Timer1_Timer();
    EXPECT_EQ(f->Timer1->interval(), 300);
    f->mPolling = false;
}

TEST_F(OLPresetsForm, ADroppedLinkClosesTheWindowOnActivation) {
    DevSim sim(SimState());
    frmOLPresets* f = Open(sim);
    ASSERT_TRUE(f);
    gLinkDropped = -1;
    f->Form_Activate();
    FlushDeletes();
    EXPECT_FALSE(forms::Forms::IsLoaded("frmOLPresets"));
}

TEST_F(OLPresetsForm, FadeUnitLabelsAndF6) {
    DevSim sim(SimState());
    frmOLPresets* f = Open(sim);
    ASSERT_TRUE(f);
    f->Timer1->stop();
    f->FadeInfo->setText("5");
    f->lbl_Fade_Click(1);
    EXPECT_EQ(f->Session().fadeCode, 64);
    f->lbl_Fade_Click(0);
    EXPECT_EQ(f->Session().fadeCode, 5);
    f->FadeInfo->setText("0");
    f->lbl_Fade_Click(1);
    EXPECT_EQ(f->Session().fadeCode, 0);
    {
        PromptScript script;
        script.MsgBox("Do you want to enable debug mode?", ui::vbYes);
        QKeyEvent f6(QEvent::KeyPress, Qt::Key_F6, Qt::NoModifier);
        QApplication::sendEvent(f, &f6);
    }
    EXPECT_NE(gDebugMode, 0);
    gDebugMode = 0;
}

}  // namespace

namespace {

void Key(QWidget* w, int key, const QString& text) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &e);
}
void KeyUp(QWidget* w, int key, const QString& text);

TEST_F(OLPresetsForm, ValueBoxesFilterKeysByLoadType) {
    gLocatedUnits[1].Zones[6].LoadType = 4;   // switched
    gLocatedUnits[1].Zones[8].LoadType = 17;  // shade with presets
    DevSim sim(SimState());
    frmOLPresets* f = Open(sim);
    ASSERT_TRUE(f);
    f->Timer1->stop();
    QLineEdit* sw = f->ZoneInfo[5];
    sw->setFocus();
    sw->selectAll();
    Key(sw, Qt::Key_7, "7");
    EXPECT_EQ(sw->text(), "99");  // a switched zone is off or fully on
    Key(sw, Qt::Key_A, "a");
    EXPECT_EQ(sw->text(), "99");  // letters never reach a lighting zone's box
    QLineEdit* shade = f->ZoneInfo[7];
    shade->setFocus();  // leaving the switched zone's box sends it: the panel holds for a second
    f->EndHold();
    // A character that sets no shade is refused as it is typed, with a beep.
    const int beeps = keys::BeepCount();
    const QString shown = shade->text();
    Key(shade, Qt::Key_X, "x");
    EXPECT_EQ(shade->text(), shown);
    EXPECT_GT(keys::BeepCount(), beeps);
    Key(shade, Qt::Key_C, "c");
    EXPECT_EQ(f->ZoneValue(7), 2);
    EXPECT_EQ(shade->text(), "Close");
    Key(shade, Qt::Key_2, "2");
    EXPECT_EQ(f->ZoneValue(7), 4);
    Key(shade, Qt::Key_Return, "\r");
    EXPECT_EQ(SimUnit(sim, 1).value("live").toArray()[7].toString(), "4");  // the shade code, decimal
}

// A switched zone's digit is a switch read alone, whatever the box held before it: "0" off, any
// other on, so "50" switches on and then off (where the digits were read as one number, and a "0"
// after the "99" the first digit showed was refused).
TEST_F(OLPresetsForm, ASwitchedZonesDigitIsReadAlone) {
    gLocatedUnits[1].Zones[6].LoadType = 4;
    DevSim sim(SimState());
    frmOLPresets* f = Open(sim);
    ASSERT_TRUE(f);
    f->Timer1->stop();
    QLineEdit* sw = f->ZoneInfo[5];
    const struct {
        const char* keys;
        const char* shown;
        int value;
    } cases[] = {{"5", "99", 99}, {"50", "0", 0}, {"05", "99", 99}, {"90", "0", 0}, {"0", "0", 0}, {"7", "99", 99}};
    for (const auto& c : cases) {
        f->EndHold();
        sw->setFocus();
        sw->selectAll();
        const int beeps = keys::BeepCount();
        for (const QChar k : QLatin1String(c.keys)) {
            Key(sw, Qt::Key_0 + k.digitValue(), QString(k));
            KeyUp(sw, Qt::Key_0 + k.digitValue(), QString(k));
        }
        EXPECT_EQ(sw->text(), QLatin1String(c.shown)) << c.keys;
        EXPECT_EQ(keys::BeepCount(), beeps) << c.keys;
        Key(sw, Qt::Key_Return, "\r");
        EXPECT_EQ(f->ZoneValue(5), c.value) << c.keys;
        EXPECT_EQ(SimUnit(sim, 1).value("live").toArray()[5].toString(), c.value ? "7F" : "0") << c.keys;
    }
}

// While the unit settles after a value, the front panel takes neither a key nor a click, nor a
// right-click's menu (a box's Cut and Paste); afterwards it takes them again.
TEST_F(OLPresetsForm, ThePanelTakesNoInputWhileTheUnitSettles) {
    DevSim sim(SimState());
    frmOLPresets* f = Open(sim);
    ASSERT_TRUE(f);
    f->Timer1->stop();
    QLineEdit* zone = f->ZoneInfo[0];
    zone->setFocus();
    zone->selectAll();
    Key(zone, Qt::Key_4, "4");
    Key(zone, Qt::Key_Return, "\r");  // sent: the panel holds
    ASSERT_TRUE(f->Held());
    const QString held = zone->text();
    Key(zone, Qt::Key_7, "7");
    EXPECT_EQ(zone->text(), held) << "a key reached the panel while it was held";
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(2, 2), zone->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(zone, &menu);
    QWidget* opened = QApplication::activePopupWidget();
    EXPECT_EQ(opened, nullptr) << "a context menu opened on the held panel";
    if (opened) opened->close();
    f->EndHold();
    zone->selectAll();
    Key(zone, Qt::Key_7, "7");
    EXPECT_EQ(zone->text(), "7");
}

// The fade's unit, set by a click on the seconds or the minutes label, is typed in the fade box too.
TEST_F(OLPresetsForm, TheFadesUnitIsTypedInItsBox) {
    DevSim sim(SimState());
    frmOLPresets* f = Open(sim);
    ASSERT_TRUE(f);
    f->Timer1->stop();
    f->FadeInfo->setFocus();
    f->FadeInfo->setText("5");
    Key(f->FadeInfo, Qt::Key_M, "m");
    EXPECT_EQ(f->Session().fadeCode, 64);
    Key(f->FadeInfo, Qt::Key_S, "s");
    EXPECT_EQ(f->Session().fadeCode, 5);
}

void KeyUp(QWidget* w, int key, const QString& text) {
    QKeyEvent e(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &e);
}

TEST_F(OLPresetsForm, ABoxEmptiedWithBackspaceShowsZero) {
    gLocatedUnits[1].Zones[6].LoadType = 4;  // switched
    DevSim sim(SimState());
    frmOLPresets* f = Open(sim);
    ASSERT_TRUE(f);
    f->Timer1->stop();
    // A dimmed zone: "40" rubbed out key by key.
    QLineEdit* box = f->ZoneInfo[3];
    box->setFocus();
    box->setText("40");
    box->end(false);
    Key(box, Qt::Key_Backspace, "\b");
    KeyUp(box, Qt::Key_Backspace, "\b");
    EXPECT_EQ(box->text(), "4");
    Key(box, Qt::Key_Backspace, "\b");
    KeyUp(box, Qt::Key_Backspace, "\b");
    EXPECT_EQ(box->text(), "0");
    // The next digit takes the place of the 0, and Enter sends it.
    Key(box, Qt::Key_7, "7");
    KeyUp(box, Qt::Key_7, "7");
    EXPECT_EQ(box->text(), "7");
    Key(box, Qt::Key_Return, "\r");
    EXPECT_EQ(f->ZoneValue(3), 7);
    // A whole selection rubbed out, and a switched zone's box, show "0" as well.
    f->EndHold();  // the second's hold after a sent value is over
    box->selectAll();
    Key(box, Qt::Key_Backspace, "\b");
    KeyUp(box, Qt::Key_Backspace, "\b");
    EXPECT_EQ(box->text(), "0");
    // Pasted text that is no level, rubbed at: unaffected, never a crash.
    box->setText("1e3333");
    box->end(false);
    Key(box, Qt::Key_Backspace, "\b");
    KeyUp(box, Qt::Key_Backspace, "\b");
    EXPECT_EQ(box->text(), "UA");
    QLineEdit* sw = f->ZoneInfo[5];
    sw->setFocus();
    f->EndHold();
    sw->setText("99");
    sw->selectAll();
    Key(sw, Qt::Key_Backspace, "\b");
    KeyUp(sw, Qt::Key_Backspace, "\b");
    EXPECT_EQ(sw->text(), "0");
}

// The keys typed into the front panel in the second after a value went to the unit were lost: they
// are typed once the second is over.
TEST_F(OLPresetsForm, KeysTypedWhileThePanelSettlesAreTypedAfterwards) {
    DevSim sim(SimState());
    frmOLPresets* f = Open(sim);
    ASSERT_TRUE(f);
    f->Timer1->stop();
    QLineEdit* first = f->ZoneInfo[2];
    first->setFocus();
    first->selectAll();
    Key(first, Qt::Key_5, "5");
    Key(first, Qt::Key_Return, "\r");  // sent: the panel holds for a second
    QLineEdit* next = f->ZoneInfo[3];
    next->setFocus();
    next->selectAll();
    Key(next, Qt::Key_3, "3");
    KeyUp(next, Qt::Key_3, "3");
    f->EndHold();
    QApplication::processEvents();
    EXPECT_EQ(next->text(), "3");
}

TEST_F(OLPresetsForm, AFadeBoxHoldingNoFadeIsRefused) {
    DevSim sim(SimState());
    frmOLPresets* f = Open(sim);
    ASSERT_TRUE(f);
    f->Timer1->stop();
    ASSERT_EQ(f->Session().fadeCode, 5);
    // Pasted text that is a number no fade can be: the fade stays and the box shows it again.
    for (const char* pasted : {"1e3333", "1e300", "-5", "99", "8D9223372036854775807", "8E9223372036854775807"}) {
        f->FadeInfo->setText(QString::fromLatin1(pasted));
        KeyUp(f->FadeInfo, Qt::Key_Right, QString());
        EXPECT_EQ(f->Session().fadeCode, 5) << pasted;
        EXPECT_EQ(f->FadeInfo->text(), "5") << pasted;
        f->FadeInfo->setText(QString::fromLatin1(pasted));
        f->lbl_Fade_Click(1);
        EXPECT_EQ(f->Session().fadeCode, 5) << pasted;
    }
    f->lbl_Fade_Click(0);
    // A fade the keys can make still counts.
    f->FadeInfo->setText("12");
    KeyUp(f->FadeInfo, Qt::Key_2, "2");
    EXPECT_EQ(f->Session().fadeCode, 12);
}

TEST_F(OLPresetsForm, MasterRaiseMovesDimmedZonesOnlyAndTheWarningShowsOnce) {
    gLocatedUnits[1].Zones[6].LoadType = 4;
    DevSim sim(SimState());
    frmOLPresets* f = Open(sim);
    ASSERT_TRUE(f);
    f->Timer1->stop();
    const int z4 = f->ZoneValue(3);
    f->RibbonDown(3, 0);
    EXPECT_EQ(f->ZoneValue(0), 99);      // at the top: stays
    EXPECT_EQ(f->ZoneValue(2), 1);       // 0 -> 1
    EXPECT_EQ(f->ZoneValue(3), z4 + 1);
    EXPECT_EQ(f->ZoneValue(5), 0);       // switched zones are not ramped by the master
    f->RibbonUp(3, 0);
    const QJsonArray live = SimUnit(sim, 1).value("live").toArray();
    EXPECT_EQ(live[2].toString(), LevelCodeText(1, 1).trimmed());
    EXPECT_EQ(f->mLiveZone, 1000);

    // Zone 2 is unaffected in scene 2 (red): its first release warns once per opening.
    f->EndHold();
    f->ZoneInfo[1]->setText("UA");
    {
        PromptScript script;
        script.MsgBox("Unaffected zone intensitities are shown in red.");
        f->RibbonDown(1, 1);
        f->RibbonUp(1, 1);
    }
    f->RibbonDown(1, 1);
    f->RibbonUp(1, 1);  // no second warning
}

TEST_F(OLPresetsForm, TheRangeButtonPagesThroughASixteenZoneUnit) {
    QJsonObject st = SimState();
    QJsonArray units = st["units"].toArray();
    units.append(QJsonObject{{"address", 3}, {"status", "1"}, {"family", 65}, {"zones", 16}, {"pll", 11}, {"rev", 112}});
    units.append(QJsonObject{{"address", 4}, {"status", "1"}, {"family", 65}, {"zones", 16}, {"pll", 12}, {"rev", 112},
                             {"live", QJsonArray{"7F", "7F"}}});
    st["units"] = units;
    LocatedUnit& u3 = gLocatedUnits[3];
    u3.Name = "Stage";
    u3.ModelFamily = 65;
    u3.ZoneCount = 16;
    u3.PllMode = 11;
    gLocatedUnits[4] = u3;
    gLocatedUnits[4].PllMode = 12;
    for (int k = 1; k <= 8; ++k) {
        gLocatedUnits[3].Zones[k] = {QStringLiteral("S%1").arg(k), 1};
        gLocatedUnits[4].Zones[k] = {QStringLiteral("S%1").arg(k + 8), 1};
    }
    DevSim sim(st);
    frmOLPresets* f = Open(sim);
    ASSERT_TRUE(f);
    f->Timer1->stop();
    ASSERT_EQ(f->UnitsInSystem->count(), 2);
    f->UnitsInSystem->setCurrentIndex(1);
    EXPECT_EQ(f->Session().unitAddress, 3);
    EXPECT_FALSE(f->panel_znselect->isHidden());
    EXPECT_TRUE(f->panel_zninfo->isHidden());
    EXPECT_EQ(f->cmbScenes->currentIndex(), 0);
    f->Cmd_znrange_Click();
    EXPECT_EQ(f->Session().zoneRange, 2);
    EXPECT_TRUE(sim.LogText().contains(":rzi 4"));
    EXPECT_EQ(f->ZoneInfo[0]->text(), "99");
    EXPECT_EQ(f->txtZoneName[0]->text(), "S9");
    EXPECT_EQ(f->lbl_znrange[9]->palette().color(QPalette::Window), QColor(192, 64, 0));
    EXPECT_EQ(f->lbl_znrange[1]->palette().color(QPalette::Window), QColor(128, 128, 128));
    f->Cmd_znrange_Click();
    EXPECT_EQ(f->Session().zoneRange, 1);
    // Switching units relights range 1.
    f->Cmd_znrange_Click();
    f->UnitsInSystem->setCurrentIndex(0);
    EXPECT_EQ(f->Session().zoneRange, 1);
    EXPECT_EQ(f->lbl_znrange[1]->palette().color(QPalette::Window), QColor(192, 64, 0));
}

}  // namespace
