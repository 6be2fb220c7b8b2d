// From the start screen to the main window in both modes, with the prompts scripted, and the
// program's end through the main window.
#include "ShellFixture.h"
#include "QtPrint.h"
#include "link/SerialComm.h"
#include "platform/jet/jet.h"
#include "project/ProjectGlobals.h"
#include "shell/AppStart.h"
#include "app/Globals.h"
#include "app/MainWindowServices.h"
#include "common/Keyboard.h"
#include "shell/mdiStart.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {

using StartUp = ShellTest;

TEST_F(StartUp, EditModeChoiceOpensTheMainWindowWithoutQuestions) {
    PromptScript none;
    mdiStart* main = StartProgram(0);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(gOnline, 0);
    EXPECT_EQ(main->Caption(), "Korvan TAVINOR");
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(forms::Forms::Find("AppStart"), nullptr);  // unloaded after the choice
    EXPECT_EQ(forms::Forms::Find("frmSplash"), nullptr);
    EXPECT_TRUE(QFile::exists(gWorkDir + "online.mdb")) << "made from the template at activation";
    EXPECT_FLOAT_EQ(gPanelDimmerTimeout, 1.45f);
    EXPECT_EQ(gAppTitle, "Korvan TAVINOR");
    EXPECT_FALSE(main->Item("fSave")->isEnabled());
    EXPECT_TRUE(main->Item("fMonitorMode_1")->isVisible());
    EXPECT_FALSE(main->Item("fMonitorMode_0")->isVisible());
    EXPECT_EQ(IniLine("COMPort"), "COMPort=1");  // the repair of a fresh start
    // Help was prepared for the start screen and handed to the main window; the start screen's
    // unload closed it once.
    ASSERT_FALSE(helpCalls_.empty());
    EXPECT_EQ(helpCalls_.back().command, help::HELP_QUIT);
    EXPECT_EQ(helpCalls_.back().helpFile, app_.File("TAVINOR.HLP"));
    Shot(main, "main-edit");
}

TEST_F(StartUp, MonitorModeShowsTheNoticeThenAsksToEstablishCommunications) {
    PromptScript script;
    script.MsgBox("Are you ready to Establish Communications at COM Port 1?", ui::vbNo);
    bool noticeSeen = false;
    WhenShown("frmMsgStart", [&] {
        auto* notice = forms::Forms::Find("frmMsgStart");
        ASSERT_NE(notice, nullptr);
        noticeSeen = true;
        EXPECT_EQ(notice->Caption(), "Monitor an Installed Project");
        auto* check = notice->findChild<QCheckBox*>("Check1");
        EXPECT_TRUE(check->isChecked());
        Shot(notice, "notice");
        check->setChecked(false);
        notice->findChild<QPushButton*>("cmdDone")->click();
    });
    mdiStart* main = StartProgram(1);
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(noticeSeen);
    EXPECT_EQ(gOnline, -1);
    EXPECT_EQ(main->Caption(), "Korvan TAVINOR [Monitor Mode]");
    EXPECT_EQ(ShowMonitorMessage, 0);
    EXPECT_TRUE(main->Item("mnuView")->isEnabled());
    EXPECT_TRUE(main->Item("mnuProgram")->isEnabled());
    EXPECT_FALSE(main->Item("fOpen")->isVisible());
    EXPECT_TRUE(main->Item("fMonitorMode_0")->isVisible());
    // The exit writes the notice's choice into the settings file.
    UnloadMainWindow();
    EXPECT_EQ(ends_, 1);
    EXPECT_EQ(IniLine("ShowMonitorMessage"), "ShowMonitorMessage= 0");
}

TEST_F(StartUp, TelnetQuestionNamesTheAddressAndPort) {
    CommunicationType = 2;
    IPAddress = "10.0.0.5";
    TelnetPort = 23;
    EXPECT_EQ(EstablishQuestion(), "Are you ready to Establish Communications to:\n10.0.0.5: 23?");
    CommunicationType = 1;
    COMPort = 12;
    EXPECT_EQ(EstablishQuestion(), "Are you ready to Establish Communications at COM Port 12?");
}

TEST_F(StartUp, KeysMoveTheHighlightAndChoose) {
    auto* start = forms::Forms::Get<AppStart>("AppStart");
    start->Show();
    Shot(start, "start-screen");
    EXPECT_EQ(start->Hotspot(0)->BorderStyle(), 1);
    // The focus stood on the window, so a screen reader read its title and no choice: it is on the
    // picture, read as the button of the highlighted choice.
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(start->focusWidget());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->role(), QAccessible::Button);
    EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("Create or Edit a Project from File"));
    keyboard::Press(start, Qt::Key_Space);
    EXPECT_EQ(start->Hotspot(1)->BorderStyle(), 1);
    EXPECT_EQ(start->Hotspot(0)->BorderStyle(), 0);
    EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("Go Online with System"));
    // A real Tab reaches the form's own handling instead of moving the focus.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, "\t");
    QCoreApplication::sendEvent(start, &tab);
    EXPECT_EQ(start->Hotspot(0)->BorderStyle(), 1);
    start->imgHotspot_MouseMove(1);
    EXPECT_EQ(start->Hotspot(1)->BorderStyle(), 1);
    start->imgHotspot_MouseMove(0);
    {
        PromptScript script;
        script.MsgBox("Do you want to enable debug mode?", ui::vbYes).MsgBox("enable debug mode", ui::vbNo);
        start->HandleKey(Qt::Key_F6);
        EXPECT_EQ(gDebugMode, -1);
        start->HandleKey(Qt::Key_F6);
        EXPECT_EQ(gDebugMode, 0);
    }
    PromptScript none;
    start->HandleKey(Qt::Key_Return);  // the first choice is highlighted: edit mode
    EXPECT_EQ(gOnline, 0);
    EXPECT_NE(mdiStart::Instance(), nullptr);
}

TEST_F(StartUp, ClosingTheStartScreenEndsWithoutSavingSettings) {
    auto* start = forms::Forms::Get<AppStart>("AppStart");
    start->Show();
    EXPECT_TRUE(forms::Forms::Unload(start, forms::vbFormControlMenu));
    EXPECT_EQ(mdiStart::Instance(), nullptr);
    EXPECT_EQ(ends_, 1);
    EXPECT_EQ(IniLine("ButtonSize"), "");  // only the load's repair reached the file
    EXPECT_EQ(IniLine("COMPort"), "COMPort=1");
}

TEST_F(StartUp, ExitSavesSettingsClosesHelpAndEndsTheProgram) {
    mdiStart* main = StartProgram(0);
    ASSERT_NE(main, nullptr);
    helpCalls_.clear();
    ButtonSize = 2;
    main->SetBackColor(0x0000FF);
    UnloadMainWindow();
    EXPECT_EQ(ends_, 1);
    EXPECT_EQ(IniLine("ButtonSize"), "ButtonSize= 2");
    EXPECT_EQ(IniLine("DesktopColor"), "DesktopColor= 255");
    ASSERT_EQ(helpCalls_.size(), 1u);
    EXPECT_EQ(helpCalls_[0].command, help::HELP_QUIT);
}

TEST_F(StartUp, SplashTimerOpensTheStartScreen) {
    auto* splash = forms::Forms::Get<frmSplash>("frmSplash");
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(gAppVersion, "4.0");
    EXPECT_EQ(splash->findChild<QLabel*>("lblVersion")->text(), "Version 4.0");
    splash->Show();
    Shot(splash, "splash");
    splash->Timer1_Timer();
    FlushDeletes();
    EXPECT_NE(forms::Forms::Find("AppStart"), nullptr);
    EXPECT_EQ(forms::Forms::Find("frmSplash"), nullptr);  // the start screen's activation unloaded it
}

}  // namespace

namespace {

TEST_F(StartUp, CloseBoxRunsExitWhichMayBeCancelled) {
    mdiStart* main = StartProgram(0);
    ASSERT_NE(main, nullptr);
    // A changed project: a working copy made from the template.
    const QString work = dirs_.WorkDir() + "/work.tav";
    ASSERT_TRUE(QFile::copy(app_.File("mt_kpx.mdb"), work));
    gProjectDB = jet::Workspace::Default().OpenDatabase(work);
    gWorkCopyPath = work;
    gSaved = 0;
    {
        PromptScript script;
        script.MsgBox("has not been saved", ui::vbCancel);
        main->close();
    }
    EXPECT_EQ(ends_, 0);
    EXPECT_EQ(mdiStart::Instance(), main);
    EXPECT_TRUE(main->isVisible());
    {
        PromptScript script;
        script.MsgBox("has not been saved", ui::vbNo);
        main->close();
    }
    EXPECT_EQ(ends_, 1);
    EXPECT_FALSE(IniLine("ButtonSize").isEmpty());  // the Unload saved the settings
}

}  // namespace
