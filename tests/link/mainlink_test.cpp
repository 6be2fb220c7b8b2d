// The main window's link commands: the clock poll, the mode switch and the port items.
#include "common/DevSim.h"
#include "common/Fixtures.h"
#include "common/Progress.h"
#include "common/PromptScript.h"
#include "link/LinkPanels.h"
#include "link/MainLink.h"
#include "link/frmTerm.h"
#include "link/SerialComm.h"
#include "online/frmOLPresets.h"
#include "project/ProjectFiles.h"
#include "project/ProjectGlobals.h"
#include "platform/forms.h"
#include "platform/profile.h"
#include "app/GenericSupport.h"
#include "app/Globals.h"
#include "app/MainWindowServices.h"
#include "app/ShowMenus.h"
#include "shell/mdiStart.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QSerialPort>
#include <QTcpSocket>
#include <QTimer>

namespace {

class MainLink : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("TAVINOR_APPDIR", QFile::encodeName(app_.Path()));
        InitAppPaths();
        gTemplatePath.clear();  // the template of this program folder (another test's may be gone)
        mdiStart::SetEndProgram([] {});
        CommunicationDelay = 0.3f;
        ComputeLinkTimeouts();
        ConnectionWaitTime = 1;
        ShowMonitorMessage = 0;
        gLinkBusy = gLinkDropped = gLinkConnected = gTerminalOpen = gCommLogEnabled = gDeviceClockUnset = 0;
        gDeviceKind = 0;
        gOnline = -1;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        ShowMenus(0, -1, 0, 0);  // loads the main window
        main_ = mdiStart::Instance();
        ASSERT_NE(main_, nullptr);
    }
    void TearDown() override {
        gLinkDropped = -1;  // the simulator has gone: its closed socket is no drop to report
        FlushDeletes();
        ConnectionWaitTime = 0;
        CommunicationType = 2;
        CloseComm(nullptr);
        forms::Forms::DestroyAll();
        FlushDeletes();
        mdiStart::SetEndProgram(nullptr);
        gLinkBusy = gLinkDropped = gLinkConnected = gTerminalOpen = gDeviceClockUnset = 0;
        gDeviceKind = 0;
        gOnline = 0;
        QLocale::setDefault(QLocale::system());
        qunsetenv("TAVINOR_APPDIR");
    }
    void ConnectTelnet(DevSim& sim) {
        sim.PointTelnet();
        QLabel label;
        ASSERT_TRUE(TelnetConnect(&label)) << label.text().toStdString();
        gLinkConnected = -1;
        gDeviceKind = 1;
    }

    StartupScope startup_;  // the paths and settings the program is started on here, given back
    TempWinDir win_;
    TempProgramFolder app_;
    mdiStart* main_ = nullptr;
};

TEST_F(MainLink, TheClockPollOffersToSetAClockNeverSet) {
    DevSim sim;  // its clock was never set: year 80
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    ConnectTelnet(sim);
    CloseComm(nullptr);  // the poll opens the link again itself
    QTimer* timer = ClockTimer();
    ASSERT_NE(timer, nullptr);
    timer->setInterval(1000);
    {
        // Not over another question: a tick while the user answers one asks nothing, a later one does.
        QDialog other;
        other.setModal(true);
        other.show();
        ASSERT_EQ(QApplication::activeModalWidget(), &other);
        PromptScript none;
        timerTime_Timer();
        EXPECT_EQ(timer->interval(), 1000);
    }
    {
        PromptScript script;
        script.MsgBox("It appears the date of the Interface Control has never been set.  Would you like to set the time "
                      "and date now?",
                      ui::vbNo);
        timerTime_Timer();
    }
    EXPECT_EQ(Link::Instance().Socket()->state(), QAbstractSocket::ConnectedState);
    EXPECT_NE(gDeviceClockUnset, 0);
    EXPECT_TRUE(PanelText("pnlDate").contains("1980")) << PanelText("pnlDate").toStdString();
    EXPECT_TRUE(PanelText("pnlTime").endsWith("AM"));
    EXPECT_EQ(timer->interval(), 60000);
    PromptScript none;  // later ticks do not ask again
    timerTime_Timer();
    // Once the clock is set, it no longer reads as never set (the year of 26 is 2026, not 1926).
    EXPECT_EQ(SendCommand(":ST 9 5 12 15 26 3"), "1 OK\r\n");
    timerTime_Timer();
    EXPECT_EQ(gDeviceClockUnset, 0);
    EXPECT_TRUE(PanelText("pnlDate").contains("2026")) << PanelText("pnlDate").toStdString();
    // Nothing is read in edit mode.
    gOnline = 0;
    const int reads = sim.LogText().count("< :RT");
    timerTime_Timer();
    EXPECT_EQ(sim.LogText().count("< :RT"), reads);
}

TEST_F(MainLink, LeavingMonitorModeClosesTheLinkAndEnteringItAsks) {
    DevSim sim;
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    ConnectTelnet(sim);
    fMonitorMode_Click(0);
    EXPECT_EQ(gOnline, 0);
    EXPECT_EQ(Link::Instance().Socket()->state(), QAbstractSocket::UnconnectedState);
    EXPECT_EQ(MainCaption(), gAppTitle);
    EXPECT_EQ(PanelText("pnlTime"), "");
    {
        PromptScript script;
        script.MsgBox("Are you ready to Establish Communications to IPAddress: 127.0.0.1 Port: " +
                          QString::number(TelnetPort) + "?",
                      ui::vbNo);
        fMonitorMode_Click(1);
    }
    EXPECT_EQ(gOnline, -1);
    EXPECT_TRUE(MainCaption().endsWith("[Monitor Mode]"));
    EXPECT_EQ(Link::Instance().Socket()->state(), QAbstractSocket::UnconnectedState);
    // Yes establishes communications.
    gOnline = 0;
    {
        PromptScript script;
        script.MsgBox("Are you ready to Establish Communications", ui::vbYes).MsgBox("Communication Established", ui::vbOK);
        fMonitorMode_Click(1);
    }
    EXPECT_NE(gLinkConnected, 0);
    EXPECT_EQ(Link::Instance().Socket()->state(), QAbstractSocket::ConnectedState);
}

TEST_F(MainLink, ADropWhileTheLinkIsIdleShowsItDownInEitherMode) {
    for (const int online : {-1, 0}) {
        SCOPED_TRACE(online != 0 ? "monitor mode" : "edit mode");
        DevSim sim;
        ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
        sim.PointTelnet();
        gOnline = online;
        ShowMenus(-1, -1, 0, 0);
        {
            PromptScript script;
            script.MsgBox("Communication Established", ui::vbOK);
            pEstablish_Click();
        }
        FlushDeletes();
        ASSERT_NE(gLinkConnected, 0);
        if (online != 0) {
            EXPECT_EQ(PanelText("pnlModel").toStdString(), "QTV-KPX");
            // The clock poll shows the device's clock; it opens again a link it finds closed, and says so.
            CloseComm(nullptr);
            PromptScript script;
            script.MsgBox("never been set", ui::vbNo);
            timerTime_Timer();
            ASSERT_TRUE(PanelText("pnlDate").contains("1980")) << PanelText("pnlDate").toStdString();
            EXPECT_TRUE(PanelText("pnlStatus").startsWith("Connected to IP: 127.0.0.1")) << PanelText("pnlStatus").toStdString();
        } else {
            QLabel label;  // in edit mode the link is open while a command uses it
            ASSERT_TRUE(TelnetConnect(&label)) << label.text().toStdString();
            ShowDeviceModel();
            EXPECT_EQ(PanelText("pnlModel").toStdString(), "QTV-KPX");
        }
        // The device goes away between two exchanges: another connection takes its place.
        {
            PromptScript script;
            script.MsgBox("The connection has been dropped.", ui::vbOK);
            QTcpSocket other;
            other.connectToHost(QStringLiteral("127.0.0.1"), sim.Port());
            ASSERT_TRUE(progress::Connected(other));
            EXPECT_TRUE(progress::Until([] { return gLinkDropped != 0; })) << "the program never took the drop";
        }
        ASSERT_NE(gLinkDropped, 0);
        EXPECT_EQ(PanelText("pnlTime").toStdString(), "Telnet to: 127.0.0.1: " + std::to_string(TelnetPort));
        EXPECT_EQ(PanelText("pnlDate").toStdString(), "Disconnected");
        EXPECT_EQ(PanelText("pnlModel").toStdString(), "");
        EXPECT_EQ(PanelText("pnlStatus").toStdString(), "");
        // Later clock ticks leave it so.
        timerTime_Timer();
        EXPECT_EQ(PanelText("pnlDate").toStdString(), "Disconnected");
        CloseComm(nullptr);
        gLinkDropped = gLinkConnected = 0;
    }
}

TEST_F(MainLink, PortItemsAskOnlyWhenALiveLinkWouldChange) {
    CommunicationType = 1;
    COMPort = 2;
    gLinkConnected = -1;
    SetPsComTelnetCaption();
    auto item = [this](const char* name) { return main_->Item(QLatin1String(name)); };
    EXPECT_TRUE(item("psCOM_2")->isChecked());
    {
        PromptScript script;
        script.MsgBox("You are currently connected on COM Port 2. If you would like to save your COM Port setting, you "
                      "must re-establish communications on COM Port 3. Establish Communications now?",
                      ui::vbCancel);
        psCOM_Click(3);
        EXPECT_EQ(script.Seen().at(0).buttons, ui::vbOKCancel | ui::vbCritical);
        EXPECT_EQ(script.Seen().at(0).title, "COM Port Setting Change");
    }
    EXPECT_EQ(COMPort, 2);
    EXPECT_TRUE(item("psCOM_2")->isChecked());
    EXPECT_FALSE(item("psCOM_3")->isChecked());
    {
        PromptScript none;
        psCOM_Click(2);
    }
    EXPECT_EQ(COMPort, 2);
    {
        PromptScript script;
        script.MsgBox("You are currently connected to COM port 2. If you would like to use telnet connection", ui::vbCancel);
        psTelnet_Click();
    }
    EXPECT_FALSE(forms::Forms::IsLoaded("frmPreferences"));

    gLinkConnected = 0;
    COMPort = 6;
    SetPsComTelnetCaption();
    EXPECT_EQ(item("psOtherCom")->text(), "COM6");
    EXPECT_TRUE(item("psOtherCom")->isChecked());
    psCOM_Click(1);
    EXPECT_EQ(COMPort, 1);
    EXPECT_EQ(item("psOtherCom")->text(), "Other Com Port");
    EXPECT_FALSE(item("psOtherCom")->isChecked());
    EXPECT_TRUE(item("psCOM_1")->isChecked());
}

}  // namespace

namespace {

TEST_F(MainLink, ASaveThatDoesNotHappenStopsTheModeSwitch) {
    gOnline = 0;
    const QString file = win_.WorkDir() + "/site.tav";
    ASSERT_TRUE(QFile::copy(app_.Path() + "/mt_kpx.mdb", file));
    ASSERT_EQ(OpenProjectFile(file), OpenOutcome::Opened);
    const QString workCopy = gWorkCopyPath;
    gProjectPath.clear();  // never saved: the save asks for a name
    gSaved = 0;
    {
        PromptScript script;
        script.MsgBox("The currently opened file has not been saved. Would you like to save now?", ui::vbYes)
            .FileCancel(ui::PromptKind::FileSave);
        fMonitorMode_Click(1);
    }
    EXPECT_EQ(gOnline, 0);
    EXPECT_EQ(gWorkCopyPath, workCopy);
    EXPECT_EQ(gSaved, 0);
    // Saved: the switch goes on (and asks about the link).
    {
        PromptScript script;
        script.MsgBox("Would you like to save now?", ui::vbYes)
            .FileSave(win_.WorkDir() + "/saved.tav")
            .MsgBox("Are you ready to Establish Communications", ui::vbNo);
        fMonitorMode_Click(1);
    }
    EXPECT_EQ(gOnline, -1);
    EXPECT_TRUE(QFile::exists(win_.WorkDir() + "/saved.tav"));
    // Back in edit mode the project is reopened from its file on a fresh working copy.
    fMonitorMode_Click(0);
    EXPECT_EQ(gOnline, 0);
    EXPECT_NE(gWorkCopyPath, workCopy);
    EXPECT_EQ(MainCaption(), gAppTitle + " [" + win_.WorkDir() + "/saved.tav]");
    CloseProjectForExit();
}

}  // namespace

namespace {

// Stands in for the online scene editor: its three polling timers by name.
class PresetsStandIn : public forms::Form {
public:
    PresetsStandIn() : forms::Form(QStringLiteral("frmOLPresets"), true) {
        for (const char* name : {"Timer1", "timerTimedOut", "timerZoneInfo"}) {
            auto* t = new QTimer(this);
            t->setObjectName(QLatin1String(name));
            t->setInterval(200);
            t->start();
        }
    }
    QTimer* T(const char* name) { return findChild<QTimer*>(QLatin1String(name)); }
};

TEST_F(MainLink, TheTerminalPausesTheActiveOnlineView) {
    // The stand-in takes the window's name for this test only: later tests of the program get the
    // real window again.
    struct RealWindowAfter {
        ~RealWindowAfter() {
            forms::Forms::DestroyAll();
            forms::Forms::Register("frmOLPresets", [] { return new frmOLPresets(); });
        }
    } realWindowAfter;
    forms::Forms::Register("frmOLPresets", [] { return new PresetsStandIn(); });
    auto* view = dynamic_cast<PresetsStandIn*>(forms::Forms::Get("frmOLPresets"));
    ASSERT_NE(view, nullptr);
    view->Show();
    ASSERT_EQ(forms::Forms::ActiveChild(), view);
    CommunicationType = 2;
    IPAddress = "127.0.0.1";
    TelnetPort = 1;  // nothing answers: the terminal opens all the same
    auto* term = forms::Forms::Get("frmTerm");
    ASSERT_NE(term, nullptr);
    term->Show(forms::vbModeless);
    EXPECT_NE(gTerminalOpen, 0);
    EXPECT_FALSE(view->T("Timer1")->isActive());
    EXPECT_FALSE(view->T("timerTimedOut")->isActive());
    EXPECT_FALSE(view->T("timerZoneInfo")->isActive());
    forms::Forms::Unload(term);
    EXPECT_EQ(gTerminalOpen, 0);
    EXPECT_TRUE(view->T("Timer1")->isActive());
    EXPECT_FALSE(view->T("timerTimedOut")->isActive());
    EXPECT_FALSE(view->T("timerZoneInfo")->isActive());
}

TEST_F(MainLink, ALineTheTerminalCannotSendIsToldEachTimeAndWhole) {
    // Serial keys go out one by one and telnet lines at their end: either way the message names the
    // whole line as the device would have read it (a backspace rubs out), once per line.
    struct Case {
        const char* transport;
        int communicationType;
        const char* why;
    } cases[] = {{"telnet", 2, "the connection"}, {"serial", 1, "the port is not open"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transport);
        CommunicationType = c.communicationType;
        COMPort = 1;
        profile::WritePrivateProfileString("Ports", "COM1", app_.File("no-such-port"), gIniPath);
        IPAddress = "127.0.0.1";
        TelnetPort = 1;  // nothing answers: the terminal opens on a closed socket or port
        auto* term = dynamic_cast<frmTerm*>(forms::Forms::Get("frmTerm"));
        ASSERT_NE(term, nullptr);
        term->Show(forms::vbModeless);
        {
            PromptScript script;
            script.MsgBox(QStringLiteral("The command \":v\" could not be sent to the device: ") + c.why, ui::vbOK)
                .MsgBox("The command \":G 1\" could not be sent to the device", ui::vbOK);
            for (const char* key : {":", "x", "\b", "v", "\r", ":", "G", " ", "1", "\r"}) term->TypeKey(QString::fromLatin1(key));
        }
        EXPECT_TRUE(term->Text().endsWith(":G 1\r\n"));
        forms::Forms::Unload(term);
        FlushDeletes();
    }
}

}  // namespace
