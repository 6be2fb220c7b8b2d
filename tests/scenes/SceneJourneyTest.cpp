// Users' journeys through the scene editor inside the program. The first: opened from the Set Up menu, edits on
// two units that share one name, unit changes by keyboard and mouse, a scene copy, a long-named
// scene looked at, File > Save with the window open, Done, and the file opened again. Every row of
// Units, Zones, Scenes and Presets must then hold what was typed and nothing else.
#include "Hands.h"
#include "ScratchProject.h"
#include "app/Globals.h"
#include "common/DevSim.h"
#include "common/Fixtures.h"
#include "common/PromptScript.h"
#include "common/TableRows.h"
#include "horarium/binding/HorariumLibrary.h"
#include "link/Devices.h"
#include "link/MainLink.h"
#include "link/SerialComm.h"
#include "platform/forms.h"
#include "platform/resources.h"
#include "platform/vb.h"
#include "project/EditorGlobals.h"
#include "project/ProjectFiles.h"
#include "project/ProjectGlobals.h"
#include "scenes/LevelCodes.h"
#include "scenes/Segment7.h"
#include "scenes/frmCopyScene.h"
#include "scenes/frmKRVN.h"
#include "shell/mdiStart.h"
#include "transfer/Compil.h"
#include "transfer/TransferFlags.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

using tablerows::Rows;

namespace {

int SceneId(int unit, int scene) { return (unit - 1) * 17 + scene; }
int ZoneId(int unit, int zone) { return unit * 100 + zone; }
QString PresetKey(int unit, int scene, int zone) {
    return QStringLiteral("%1/%2").arg(SceneId(unit, scene)).arg(ZoneId(unit, zone));
}

struct Tables {
    Rows units, zones, scenes, presets;
};

Tables ReadTables(jet::Database db) {
    return {tablerows::Read(db, QStringLiteral("Units"), {QStringLiteral("ID")}),
            tablerows::Read(db, QStringLiteral("Zones"), {QStringLiteral("ID")}),
            tablerows::Read(db, QStringLiteral("Scenes"), {QStringLiteral("ID")}),
            tablerows::Read(db, QStringLiteral("Presets"), {QStringLiteral("SceneID"), QStringLiteral("ZoneID")})};
}

// The program on a program folder of its own, its main window up, with the scene editor's tables.
class ProgramJourney : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LoadEditorTables(); }
    void SetUp() override {
        ResetProjectState();
        gAppPath = app_.Path() + QLatin1Char('/');
        gWorkDir = work_.Path() + QLatin1Char('/');
        gTemplatePath = app_.File(QStringLiteral("mt_kpx.mdb"));
        gOnlineDBPath = gWorkDir + QStringLiteral("online.mdb");
        iniBefore_ = gIniPath;
        delayBefore_ = CommunicationDelay;
        gIniPath = winDir_.WinDir() + QStringLiteral("/tavinor.ini");
        gAppTitle = QStringLiteral("Korvan TAVINOR");
        gCurrentUnitID = 0;
        gCurrentSceneID = 0;
        mdiStart::SetEndProgram([] {});
        ASSERT_NE(mdiStart::Get(), nullptr);
    }
    void TearDown() override {
        if (LinkIsOpen()) CloseComm(Link::Instance().SerialPort());
        ResetProjectState();
        forms::Forms::DestroyAll();
        FlushDeletes();
        gDeviceKind = 0;
        gCurrentUnitID = 0;
        gCurrentSceneID = 0;
        // What the journey set goes with it (its settings file's folder too).
        gIniPath = iniBefore_;
        CommunicationDelay = delayBefore_;
        ComputeLinkTimeouts();
    }
    void Menu(const char* item) {
        QAction* a = mdiStart::Get()->Item(QLatin1String(item));
        ASSERT_NE(a, nullptr) << item;
        ASSERT_TRUE(a->isEnabled()) << item;
        a->trigger();
    }

    TempProgramFolder app_;
    TempDir work_, docs_;
    TempWinDir winDir_;
    QString file_;
    QString iniBefore_;
    float delayBefore_ = 0;
};

class SceneJourney : public ProgramJourney {
protected:
    void SetUp() override {
        ProgramJourney::SetUp();
        if (HasFatalFailure()) return;
        file_ = docs_.File(QStringLiteral("Journey.tav"));
        ASSERT_TRUE(QFile::copy(gTemplatePath, file_));
        QFile(file_).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        ASSERT_EQ(OpenProjectFile(file_), OpenOutcome::Opened);
        // Two 8-zone units of one name; unit 2's scene 1 fades in 10, its scene 4 has a long name.
        WorkspaceTransaction tx;
        for (int unit : {1, 2}) {
            gProjectDB.Execute(QStringLiteral("UPDATE Units SET Type = 7508, Name = 'Hall', Address = ?, Zones = 8, "
                                              "Available = True, PLL = 0, ZoneOverride = 0 WHERE ID = ?"),
                               jet::Params{QString::number(unit), unit});
            for (int zone = 1; zone <= 8; ++zone) {
                gProjectDB.Execute(QStringLiteral("INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) VALUES (?, ?, ?, ?, 1)"),
                                   jet::Params{ZoneId(unit, zone), unit, zone, QStringLiteral("Z%1").arg(zone)});
                for (int scene = 1; scene <= 17; ++scene)
                    gProjectDB.Execute(QStringLiteral("INSERT INTO Presets (SceneID, ZoneID, Intensity) VALUES (?, ?, ?)"),
                                       jet::Params{SceneId(unit, scene), ZoneId(unit, zone), scene == 17 ? 0 : 50});
            }
        }
        gProjectDB.Execute(QStringLiteral("UPDATE Scenes SET Fade = 10 WHERE ID = ?"), jet::Params{SceneId(2, 1)});
        gProjectDB.Execute(QStringLiteral("UPDATE Scenes SET Name = 'Evening Reception' WHERE ID = ?"), jet::Params{SceneId(2, 4)});
        tx.Commit();
        typed_ = ReadTables(gProjectDB);
    }
    // A press on a zone's raise or lower button, released at once (one step).
    void Step(frmKRVN* f, QToolButton* button) {
        button->click();
        while (f->RampRunning()) f->RampTick();
    }
    // What the user typed goes into the expected rows.
    void Expect(Rows& rows, const QString& key, const QString& field, const QVariant& value) {
        ASSERT_TRUE(rows.count(key)) << key.toStdString();
        ASSERT_TRUE(rows[key].count(field)) << field.toStdString();
        rows[key][field] = value.toString();
    }

    Tables typed_;
};

TEST_F(SceneJourney, EveryEditLandsOnTheUnitAndSceneItWasMadeOn) {
    Menu("sProgram");
    auto* f = dynamic_cast<frmKRVN*>(forms::Forms::Find(QStringLiteral("frmKRVN")));
    ASSERT_NE(f, nullptr);
    f->Form_Activate();  // offscreen windows do not always get the activation
    ASSERT_EQ(f->UnitsInSystem->count(), 2);
    ASSERT_EQ(f->UnitsInSystem->currentData().toInt(), 1);

    // Unit A: a zone raised and a zone renamed.
    Step(f, f->ZoneUp1[0]);
    f->ssribbonMode[4]->click();  // the Zones ribbon shows the name boxes
    f->txtZoneName[0]->selectAll();
    TypeKeys(f->txtZoneName[0], QStringLiteral("Alpha"));
    Expect(typed_.presets, PresetKey(1, 1, 1), QStringLiteral("Intensity"), 51);
    Expect(typed_.zones, QString::number(ZoneId(1, 1)), QStringLiteral("Name"), QStringLiteral("Alpha"));

    // To unit B by keyboard; a name and a zone there; to A and back by mouse.
    PressKey(f->UnitsInSystem, Qt::Key_Down);
    ASSERT_EQ(f->UnitsInSystem->currentData().toInt(), 2);
    EXPECT_EQ(f->txtZoneName[0]->text(), "Z1");
    f->txtZoneName[1]->selectAll();
    TypeKeys(f->txtZoneName[1], QStringLiteral("Beta"));
    Step(f, f->ZoneDown1[2]);
    Expect(typed_.zones, QString::number(ZoneId(2, 2)), QStringLiteral("Name"), QStringLiteral("Beta"));
    Expect(typed_.presets, PresetKey(2, 1, 3), QStringLiteral("Intensity"), 49);
    PickByMouse(f->UnitsInSystem, 0);
    ASSERT_EQ(f->UnitsInSystem->currentData().toInt(), 1);
    EXPECT_EQ(f->txtZoneName[0]->text(), "Alpha");
    PickByMouse(f->UnitsInSystem, 1);
    ASSERT_EQ(f->UnitsInSystem->currentData().toInt(), 2);
    EXPECT_EQ(f->txtZoneName[1]->text(), "Beta");

    // Unit B's load types: one changed, then the unit changed by keyboard both ways.
    f->ssribbonMode[1]->click();
    ASSERT_EQ(f->mMode, 1);
    Step(f, f->ZoneDown1[3]);
    const int loadType = f->mLoadTypes[f->TagValue(3) - 1].SetValue;
    ASSERT_NE(loadType, 1);
    ASSERT_FALSE(IsShadeLoadType(loadType));
    Expect(typed_.zones, QString::number(ZoneId(2, 4)), QStringLiteral("Loadtype"), loadType);
    PressKey(f->UnitsInSystem, Qt::Key_Up);
    PressKey(f->UnitsInSystem, Qt::Key_Down);
    // Temporary mode of unit B, stored at the press.
    f->ssribbonMode[2]->click();
    f->cmdMstrRaise->click();
    Expect(typed_.units, QStringLiteral("2"), QStringLiteral("ZoneOverride"), 1);
    f->ssribbonMode[0]->click();
    ASSERT_EQ(f->mMode, 0);

    // Copy scene B1 (fade 10) to B5 (fade 3), then look at B5: the copy shows and stays.
    WhenShown(QStringLiteral("frmCopyScene"), [] {
        auto* d = forms::Forms::Get<frmCopyScene>(QStringLiteral("frmCopyScene"));
        ASSERT_TRUE(d);
        EXPECT_EQ(d->lblCurrentScene->text(), "1) SCENE 1");
        ASSERT_EQ(d->listScenes->item(3)->text(), "5) SCENE 5");
        d->listScenes->item(3)->setSelected(true);
        d->cmdDone->click();
    });
    {
        PromptScript script;
        script.MsgBox(QStringLiteral("Scene Copy Complete"));
        f->cmdCopy[0]->click();
    }
    Expect(typed_.scenes, QString::number(SceneId(2, 5)), QStringLiteral("Fade"), 10);
    Expect(typed_.presets, PresetKey(2, 5, 3), QStringLiteral("Intensity"), 49);
    PickByMouse(f->cmbScenes, 4);
    EXPECT_EQ(f->Label1->text(), "5");
    EXPECT_EQ(f->FadeInfo->text(), "10");

    // The long-named scene, looked at.
    PickByMouse(f->cmbScenes, 3);
    EXPECT_EQ(f->txtScene->text(), "Evening Reception");
    f->cmdScene[0]->click();
    EXPECT_EQ(f->Label1->text(), "1");

    // B6 chosen, to A and back by keyboard: the panel is on B1, and so is what a save comes back to.
    PickByMouse(f->cmbScenes, 5);
    PressKey(f->UnitsInSystem, Qt::Key_Up);
    PressKey(f->UnitsInSystem, Qt::Key_Down);
    Step(f, f->ZoneUp1[6]);
    Expect(typed_.presets, PresetKey(2, 1, 7), QStringLiteral("Intensity"), 51);

    // File > Save with the window open: the editor stays where it was.
    Menu("fSave");
    EXPECT_EQ(gSaved, vb::True);
    ASSERT_TRUE(forms::Forms::IsLoaded(QStringLiteral("frmKRVN")));
    EXPECT_EQ(f->UnitsInSystem->currentData().toInt(), 2);
    EXPECT_EQ(f->cmbScenes->currentText(), "SCENE 1");
    EXPECT_EQ(f->Label1->text(), "1");
    EXPECT_EQ(f->txtScene->text(), "SCENE 1");
    EXPECT_EQ(f->ZoneInfo[6]->text(), "51");

    // Edits after the save, then Done.
    Step(f, f->ZoneUp1[7]);
    f->txtZoneName[5]->selectAll();
    TypeKeys(f->txtZoneName[5], QStringLiteral("Gamma"));
    Expect(typed_.presets, PresetKey(2, 1, 8), QStringLiteral("Intensity"), 51);
    Expect(typed_.zones, QString::number(ZoneId(2, 6)), QStringLiteral("Name"), QStringLiteral("Gamma"));
    f->cmdDone->click();
    EXPECT_TRUE(f->isHidden());

    // The file opened again, saved on the way: every row is what was typed.
    {
        PromptScript script;
        script.MsgBox(QStringLiteral("has not been saved"), ui::vbYes).FileOpen(file_);
        Menu("fOpen");
    }
    ASSERT_EQ(gProjectPath, file_);
    const Tables stored = ReadTables(gProjectDB);
    EXPECT_EQ(tablerows::Differences(typed_.units, stored.units).toStdString(), "");
    EXPECT_EQ(tablerows::Differences(typed_.zones, stored.zones).toStdString(), "");
    EXPECT_EQ(tablerows::Differences(typed_.scenes, stored.scenes).toStdString(), "");
    EXPECT_EQ(tablerows::Differences(typed_.presets, stored.presets).toStdString(), "");
}

// A user's journey with a project file whose scene fade was changed outside the program to a number
// the system does not take: File > Open tells which scene and value, Transfer Data refuses it in
// words, the scene editor mends it, File > Save, the file opened again says nothing, and the transfer
// sends the mended fade to the device.
class MendJourney : public ProgramJourney {
protected:
    void SetUp() override {
        ProgramJourney::SetUp();
        if (HasFatalFailure()) return;
        InitLevelTable();
        horarium::HorariumLibrary::Program().SetFolder(QStringLiteral(TAV_TEST_APP_DIR));
        // The device's unit at address 1, with its eight zones; scene 1's fade made 200 outside the
        // program.
        file_ = docs_.File(QStringLiteral("Lobby.tav"));
        ASSERT_TRUE(QFile::copy(gTemplatePath, file_));
        QFile(file_).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        jet::Database db = ProjectWorkspace().OpenDatabase(file_);
        {
            WorkspaceTransaction tx;
            db.Execute(QStringLiteral("UPDATE Units SET Type = 6508, Zones = 8, Name = 'Lobby', PLL = 0 WHERE ID = 1"));
            for (int zone = 1; zone <= 8; ++zone)
                db.Execute(QStringLiteral("INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) VALUES (?, 1, ?, ?, 1)"),
                           jet::Params{zone, zone, QStringLiteral("Z%1").arg(zone)});
            db.Execute(QStringLiteral("INSERT INTO Presets (SceneID, ZoneID, Intensity) SELECT Scenes.ID, Zones.ID, 40 FROM "
                                      "Scenes INNER JOIN Zones ON Scenes.UnitID = Zones.UnitID"));
            db.Execute(QStringLiteral("UPDATE Presets SET Intensity = 0 WHERE SceneID = 17"));  // the off scene: all off
            db.Execute(QStringLiteral("UPDATE Scenes SET Fade = 200 WHERE UnitID = 1 AND Scene = 1"));
            tx.Commit();
        }
        db.Close();
    }
};

TEST_F(MendJourney, AFadeTheSystemDoesNotTakeIsToldMendedSavedAndSentAsTyped) {
    {
        PromptScript script;
        script.MsgBox(QStringLiteral("unit 1, scene 1: fade 200 is none the system takes (0 to 119)"));
        ASSERT_EQ(OpenProjectFile(file_), OpenOutcome::Opened);
    }
    {
        PromptScript script;
        script.MsgBox(QStringLiteral("The project is not transferred"));
        pTransfer_Click();
    }

    // The scene editor: scene 1 of the unit, its fade set to 5 seconds by keys.
    Menu("sProgram");
    auto* f = dynamic_cast<frmKRVN*>(forms::Forms::Find(QStringLiteral("frmKRVN")));
    ASSERT_NE(f, nullptr);
    f->Form_Activate();  // offscreen windows do not always get the activation
    ASSERT_EQ(f->UnitsInSystem->currentData().toInt(), 1);
    ASSERT_EQ(f->Label1->text(), "1");
    f->lbl_Fade_Click(0);
    f->FadeInfo->setFocus();
    f->FadeInfo->selectAll();
    TypeKeys(f->FadeInfo, QStringLiteral("5"));
    EXPECT_EQ(f->mFade, 5);
    f->cmdDone->click();
    Menu("fSave");
    ASSERT_EQ(gSaved, vb::True);

    // Opened again: nothing to tell.
    {
        PromptScript none;
        ASSERT_EQ(OpenProjectFile(file_), OpenOutcome::Opened);
    }
    EXPECT_EQ(vb::NzInt(gProjectDB.Lookup(QStringLiteral("SELECT Fade FROM Scenes WHERE UnitID = 1 AND Scene = 1"))), 5);

    // The transfer sends it.
    DevSim sim;
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    sim.PointTelnet();
    CommunicationDelay = 1;
    ComputeLinkTimeouts();
    gDeviceKind = kDeviceInterface;
    gPartialTransfer = false;
    gProgramFileName = false;
    gProgramUnitNames = gProgramPowerPanels = true;
    gProgramUnit.fill(true);
    gProgramAccessory.fill(false);
    gProgramTimeFeatures.fill(false);
    {
        PromptScript script;
        script.MsgBox(QStringLiteral("Do you want to go to Online Mode?"), ui::vbNo);
        auto* compile = forms::Forms::Get<Compil>(QStringLiteral("Compil"));
        compile->Show();
        EXPECT_EQ(compile->LastOutcome(), "complete");
    }
    sim.Settle();
    QStringList scenes;
    for (const QString& line : sim.Received())
        if (line.startsWith(QLatin1String(":pps 1 1 "))) scenes << line;
    ASSERT_EQ(scenes.size(), 1) << sim.Received().join('\n').toStdString();
    EXPECT_TRUE(scenes[0].startsWith(QLatin1String(":pps 1 1 5 "))) << scenes[0].toStdString();
}

}  // namespace
