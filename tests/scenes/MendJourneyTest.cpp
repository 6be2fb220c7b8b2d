// A user's journey with a project file whose scene fade was changed outside the program to a number
// the system does not take: File > Open tells which scene and value, Transfer Data refuses it in
// words, the scene editor mends it, File > Save, the file opened again says nothing, and the transfer
// sends the mended fade to the device.
#include "Hands.h"
#include "ScratchProject.h"
#include "app/Globals.h"
#include "common/DevSim.h"
#include "common/Fixtures.h"
#include "common/PromptScript.h"
#include "horarium/binding/HorariumLibrary.h"
#include "link/Devices.h"
#include "link/MainLink.h"
#include "link/SerialComm.h"
#include "platform/forms.h"
#include "platform/vb.h"
#include "project/EditorGlobals.h"
#include "project/ProjectFiles.h"
#include "project/ProjectGlobals.h"
#include "scenes/LevelCodes.h"
#include "scenes/frmKRVN.h"
#include "shell/mdiStart.h"
#include "transfer/Compil.h"
#include "transfer/TransferFlags.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class MendJourney : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LoadEditorTables(); }
    void SetUp() override {
        ResetProjectState();
        gAppPath = app_.Path() + QLatin1Char('/');
        gWorkDir = work_.Path() + QLatin1Char('/');
        gTemplatePath = app_.File(QStringLiteral("mt_kpx.mdb"));
        gOnlineDBPath = gWorkDir + QStringLiteral("online.mdb");
        gIniPath = winDir_.WinDir() + QStringLiteral("/tavinor.ini");
        gAppTitle = QStringLiteral("Korvan TAVINOR");
        gCurrentUnitID = 0;
        gCurrentSceneID = 0;
        InitLevelTable();
        horarium::HorariumLibrary::Program().SetFolder(QStringLiteral(TAV_TEST_APP_DIR));
        mdiStart::SetEndProgram([] {});
        ASSERT_NE(mdiStart::Get(), nullptr);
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
    void TearDown() override {
        if (LinkIsOpen()) CloseComm(Link::Instance().SerialPort());
        ResetProjectState();
        forms::Forms::DestroyAll();
        FlushDeletes();
        gDeviceKind = 0;
        gCurrentUnitID = 0;
        gCurrentSceneID = 0;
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
