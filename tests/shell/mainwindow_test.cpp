// The main window: its menu tree, the state ShowMenus gives the widgets, the toolbars' commands and
// hints, the status bar, help and the About box.
#include "ShellFixture.h"
#include "QtPrint.h"
#include "link/SerialComm.h"
#include "platform/events.h"
#include "project/ProjectGlobals.h"
#include "app/ContextIDs.h"
#include "app/Globals.h"
#include "app/ShowMenus.h"
#include "common/Accessible.h"
#include "common/Progress.h"
#include "shell/frmAbout.h"
#include "shell/mdiStart.h"

#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QPushButton>
#include <QScrollBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QToolButton>

namespace {

using MainWindow = ShellTest;

TEST_F(MainWindow, EveryMenuItemHasItsNameCaptionAndShortcut) {
    mdiStart* main = StartProgram(0);
    ASSERT_NE(main, nullptr);
    const struct {
        const char* name;
        const char* caption;
        const char* shortcut;
    } items[] = {
        {"mnuFileEdit", "&File", ""},       {"fNew", "&New", "Ctrl+N"},
        {"fOpen", "&Open", "Ctrl+O"},       {"fSave", "&Save", "Ctrl+S"},
        {"fSaveAs", "Save &As", ""},        {"fImport", "&Import", ""},
        {"fiKHR", "Korvan &Horarium (.KHR)", ""},
        {"fConvert", "&Convert Project Type", ""},
        {"fcConvert_0", "Horarium Only -> Programmable System", ""},
        {"fcConvert_1", "Programmable System -> Horarium Only", ""},
        {"fPrintSetup", "Print Set&up...", ""}, {"fPrint", "&Print...", "Ctrl+P"},
        {"fMonitorMode_0", "Go to &Edit Mode", ""}, {"fMonitorMode_1", "Go to Online &Mode", ""},
        {"fExit", "E&xit", "Ctrl+Q"},       {"mnuEdit", "&Edit", ""},
        {"eUndo", "&Undo", "Ctrl+Z"},       {"eEdit_0", "Cu&t", "Ctrl+X"},
        {"eEdit_1", "&Copy", "Ctrl+C"},     {"eEdit_2", "&Paste", "Ctrl+V"},
        {"eEdit_3", "&Delete", "Del"},      {"pPop_4", "&Insert", ""},
        {"mnuView", "&View", ""},           {"vProjInfo", "&Project Information", ""},
        {"vPreferences", "P&references", ""}, {"vLocation", "&Location", ""},
        {"mnuSetUp7070", "&Set Up", ""},    {"sAddUnits", "Specify &Control Units", ""},
        {"sAddRemotes", "Specify &Accessories", ""}, {"sProgram", "&Program Control Units", ""},
        {"sProgramDim", "P&rogram Power Panels", ""}, {"mnuHorarium", "Ho&rarium", ""},
        {"tSchedules", "&Schedules", ""},   {"tCalendar", "&Calendar", ""},
        {"tSuperSEQ", "Super Se&quence", ""}, {"tWallstation", "W&allstation Control", ""},
        {"tWeekmap", "&Weekday/Weekend", ""}, {"tAfterHours", "After &Hours Mode ", ""},
        {"mnuProgram", "&Online Options", ""}, {"pEstablish", "Establish &Communications", ""},
        {"pSetCOM", "Communication Setting", ""}, {"psCOM_3", "COM &3", ""},
        {"pTransfer", "&Transfer Data", ""}, {"pDecompile", "Deco&mpile", ""},
        {"pSetTime", "Set T&ime and Date", ""}, {"pSystemStatus", "System &Status", ""},
        {"pOLDetails", "System &Details", ""}, {"pOLWSDets", "&Accessory Details", ""},
        {"pOLPreset", "&Online Scenes", ""}, {"pOLEvents", "Today's &Events", ""},
        {"pOLSupSeq", "Online Super Se&quence", ""}, {"pOLLdSched", "Online &Power Panels", ""},
        {"pAfterHours", "After &Hours Mode ", ""}, {"pOlLocation", "&Location", ""},
        {"pTerminal", "Te&rminal", ""},     {"mnuWindow", "&Window", ""},
        {"wTile", "&Tile", ""},             {"wCascade", "&Cascade", ""},
        {"mnuHelp", "&Help", ""},           {"hContents", "&Contents", "F1"},
        {"hSearch", "&Search for Help On...", ""}, {"hSupport", "&Obtaining Technical Support", ""},
        {"hCommands", "&QTV-KPX Command Set", ""}, {"hAbout", "&About TAVINOR", ""},
    };
    for (const auto& it : items) {
        QAction* a = main->Item(it.name);
        ASSERT_NE(a, nullptr) << it.name;
        EXPECT_EQ(a->text(), QString::fromUtf8(it.caption)) << it.name;
        EXPECT_EQ(a->shortcut().toString(), QString::fromUtf8(it.shortcut)) << it.name;
    }
    for (const char* sep : {"h0", "h1", "h2", "h3", "h4", "h5", "h6", "h7", "h8"})
        EXPECT_TRUE(main->Item(sep) && main->Item(sep)->isSeparator()) << sep;
    EXPECT_FALSE(main->Item("hCommands")->isVisible());
    EXPECT_FALSE(main->Item("mnuPop")->isVisible());
    // Design state of the link items: hidden, all but the location view.
    EXPECT_TRUE(main->Item("pOlLocation")->isVisible());
    EXPECT_FALSE(main->Item("pTerminal")->isVisible());
    // The big edit toolbar's captions.
    EXPECT_EQ(qobject_cast<QToolButton*>(main->Control("ButtonBar_19"))->text(), "Super Seq..");
    EXPECT_EQ(qobject_cast<QToolButton*>(main->Control("ButtonBar_13"))->text(), "Exit");
}

TEST_F(MainWindow, ShowMenusAppliesTheStateToTheWidgets) {
    mdiStart* main = StartProgram(0);
    ASSERT_NE(main, nullptr);
    gWorkCopyPath = "/tmp/work.tav";
    gProjectType = 2;
    ButtonSize = 1;
    ShowMenus(-1, 0, 0, 0);
    EXPECT_TRUE(main->Item("fSave")->isEnabled());
    EXPECT_TRUE(main->Item("mnuSetUp7070")->isEnabled());
    EXPECT_FALSE(main->Item("sAddRemotes")->isVisible());
    EXPECT_TRUE(main->Control("ButtonBar_4")->isHidden());
    EXPECT_TRUE(main->Control("imgDisabledButtons_0")->isHidden());
    EXPECT_FALSE(main->Control("toolbar_1")->isHidden());
    EXPECT_FALSE(main->Control("pnlDesktop")->isHidden());
    // Commands whose forms this build lacks stay in the menu, disabled; the built ones work.
    EXPECT_TRUE(main->Item("sAddRemotes")->text().size() > 0);
    EXPECT_FALSE(main->Item("sProgram")->isEnabled());
    EXPECT_TRUE(main->Item("vPreferences")->isEnabled());
    EXPECT_TRUE(main->Item("tWeekmap")->isEnabled());  // a stand-in form is registered by the tests
    Shot(main, "main-edit-project-small");

    // Monitor mode with an interface device: the link items and the status panels.
    gOnline = -1;
    gLinkConnected = -1;
    gDeviceKind = 1;
    ShowMenus(-1, -1, 0, 0);
    EXPECT_TRUE(main->Item("pOLDetails")->isVisible());
    EXPECT_FALSE(main->Item("pTransfer")->isVisible());
    EXPECT_TRUE(main->Control("imgDisabledolButtons_1")->isHidden());
    EXPECT_FALSE(main->Control("oltoolbar_1")->isHidden());
    EXPECT_TRUE(main->Control("toolbar_1")->isHidden());
    QWidget* bar = main->Control("pnlStatus1");
    QWidget* date = main->Control("pnlDate");
    QWidget* time = main->Control("pnlTime");
    EXPECT_FALSE(date->isHidden());
    EXPECT_NEAR(date->x() + date->width(), bar->width() - 4, 2);  // 60 twips from the right edge
    EXPECT_NEAR(time->x() + time->width(), date->x() - 4, 2);
    Shot(main, "main-monitor-small");

    // Losing the link hides every link item and shows the model panel.
    ShowMenus(0, -1, -1, 0);
    EXPECT_FALSE(main->Item("pOLDetails")->isVisible());
    EXPECT_FALSE(main->Item("pOlLocation")->isVisible());
    EXPECT_FALSE(main->Control("pnlModel")->isHidden());
    // Back to edit mode through the File menu (both halves refreshed): time and date go, the
    // model panel stays.
    main->RunCommand("fMonitorMode_0");
    EXPECT_EQ(gOnline, 0);
    EXPECT_TRUE(time->isHidden());
    EXPECT_TRUE(date->isHidden());
    EXPECT_FALSE(main->Control("pnlModel")->isHidden());
}

TEST_F(MainWindow, ModeSwitchChangesCaptionMenusAndToolbar) {
    mdiStart* main = StartProgram(0);
    ButtonSize = 2;
    ShowMonitorMessage = 0;
    ShowMenus(-1, 0, 0, 0);
    {
        PromptScript script;
        script.MsgBox("Are you ready to Establish Communications", ui::vbNo);
        main->RunCommand("fMonitorMode_1");
    }
    EXPECT_EQ(gOnline, -1);
    EXPECT_EQ(main->Caption(), "Korvan TAVINOR [Monitor Mode]");
    EXPECT_FALSE(main->Control("oltoolbar_2")->isHidden());
    EXPECT_TRUE(main->Control("toolbar_2")->isHidden());
    EXPECT_TRUE(main->Control("pnlDesktop")->isHidden());
    Shot(main, "main-monitor-big");
    main->RunCommand("fMonitorMode_0");
    EXPECT_EQ(gOnline, 0);
    EXPECT_EQ(main->Caption(), "Korvan TAVINOR");
    Shot(main, "main-edit-big");
}

TEST_F(MainWindow, BigButtonsRunTheCommandOfTheirTagBehindTheGuards) {
    mdiStart* main = StartProgram(0);
    ButtonSize = 2;
    ShowMenus(-1, 0, 0, 0);
    // No project: the time-clock menu is disabled, so Define runs nothing.
    main->ButtonBar_Click(18);
    EXPECT_EQ(forms::Forms::Find("frmWeekmap"), nullptr);
    gWorkCopyPath = "/tmp/work.tav";
    ShowMenus(-1, 0, 0, 0);
    main->ButtonBar_Click(18);  // big Define runs the week map command of small button 10
    forms::Form* weekmap = forms::Forms::Find("frmWeekmap");
    ASSERT_NE(weekmap, nullptr);
    EXPECT_TRUE(weekmap->isVisible());
    EXPECT_EQ(forms::Forms::ActiveChild(), weekmap);
    EXPECT_TRUE(main->Control("ButtonBar_18")->isEnabled());  // enabled again after the command
    // Online buttons do nothing while their overlay covers them.
    main->olButtonBar_Click(17);
    EXPECT_TRUE(main->timerHelp()->isActive() == false);
}

TEST_F(MainWindow, SmallButtonHintsShowAfterTheTimer) {
    mdiStart* main = StartProgram(0);
    ButtonSize = 1;
    ShowMenus(-1, 0, 0, 0);
    auto* balloon = main->findChild<QLabel*>("pnlBalloon");
    main->ButtonBar_MouseMove(1);
    EXPECT_EQ(balloon->text(), "Save project");
    EXPECT_TRUE(balloon->isHidden());
    EXPECT_TRUE(main->timerHelp()->isActive());
    main->timerHelp_Timer();
    EXPECT_FALSE(balloon->isHidden());
    EXPECT_EQ(balloon->x(), main->Control("ButtonBar_1")->x());
    Shot(main, "hint");
    // Set-up commands have no hint while the Set Up menu is disabled.
    main->ButtonBar_MouseMove(3);
    EXPECT_EQ(balloon->text(), "");
    main->Background_MouseMove();
    EXPECT_TRUE(balloon->isHidden());
    EXPECT_EQ(main->LastHintButton(), -1);
    // Online hints only while the link is up; Exit always.
    main->olButtonBar_MouseMove(5);
    EXPECT_EQ(balloon->text(), "");
    main->olButtonBar_MouseMove(12);
    EXPECT_EQ(balloon->text(), "Exit TAVINOR");
    main->timerHelp_Timer();
    // The Exit button sits at the right edge: its hint stays whole inside the strip.
    EXPECT_LE(balloon->x() + balloon->width(), main->Control("pnlDesktop")->width());
    // A balloon already shown (timer stopped) goes when the mouse reaches the background.
    ASSERT_FALSE(balloon->isHidden());
    ASSERT_FALSE(main->timerHelp()->isActive());
    main->Background_MouseMove();
    EXPECT_TRUE(balloon->isHidden());
    EXPECT_EQ(main->LastHintButton(), -1);
    // Big buttons never show hints.
    ButtonSize = 2;
    main->Background_MouseMove();
    main->ButtonBar_MouseMove(0);
    EXPECT_EQ(main->LastHintButton(), -1);
}

TEST_F(MainWindow, BigEditToolbarAndExitButtonsFollowTheScreenWidth) {
    mdiStart* main = StartProgram(0);
    using events::TwipsToPixels;
    const struct {
        int screen;
        bool oneRow;
    } cases[] = {{12500, true}, {19200, true}, {12499, false}, {9600, false}};
    for (const auto& c : cases) {
        main->LayoutBigEditToolbar(c.screen);
        QWidget* schedule = main->Control("ButtonBar_22");
        QWidget* location = main->Control("ButtonBar_20");
        if (c.oneRow) {
            EXPECT_EQ(schedule->y(), 0) << c.screen;
            EXPECT_EQ(schedule->x(), TwipsToPixels(4100)) << c.screen;
            EXPECT_EQ(location->x(), TwipsToPixels(8120)) << c.screen;
        } else {
            EXPECT_EQ(schedule->y(), TwipsToPixels(750)) << c.screen;
            EXPECT_EQ(schedule->x(), 0) << c.screen;
            EXPECT_EQ(location->x(), TwipsToPixels(4020)) << c.screen;
        }
        EXPECT_EQ(main->Control("VScroll1_0")->isHidden(), c.oneRow) << c.screen;
    }
    // The four Exit buttons end 100 twips before the screen's right edge.
    const int screen = events::ScreenWidthTwips();
    for (const char* n : {"ButtonBar_12", "ButtonBar_13", "olButtonBar_12", "olButtonBar_20"}) {
        QWidget* b = main->Control(n);
        EXPECT_NEAR(events::PixelsToTwips(b->x() + b->width()), screen - 100, 15) << n;
    }
}

TEST_F(MainWindow, ScrollBarsShowTheSecondRow) {
    mdiStart* main = StartProgram(0);
    auto* scroll = qobject_cast<QScrollBar*>(main->Control("VScroll1_1"));
    scroll->setValue(750);
    EXPECT_EQ(main->Control("picButtonContainer_1")->y(), -50);
    scroll->setValue(0);
    EXPECT_EQ(main->Control("picButtonContainer_1")->y(), 0);
}

TEST_F(MainWindow, HelpByContextNumberOfTheActiveChild) {
    mdiStart* main = StartProgram(0);
    helpCalls_.clear();
    main->RunCommand("hContents");  // no child open: the contents
    auto* schedules = forms::Forms::Get("frmSchSetup");
    schedules->Show();
    main->RunCommand("hContents");
    auto* noNumber = forms::Forms::Get("frmTestText");
    noNumber->Show();
    main->RunCommand("hContents");
    main->RunCommand("hSupport");
    main->RunCommand("hSearch");
    ASSERT_EQ(helpCalls_.size(), 5u);
    EXPECT_EQ(helpCalls_[0].command, help::HELP_CONTENTS);
    EXPECT_EQ(helpCalls_[1].command, help::HELP_CONTEXT);
    EXPECT_EQ(helpCalls_[1].number, 690);
    EXPECT_EQ(helpCalls_[2].command, help::HELP_CONTENTS);
    EXPECT_EQ(helpCalls_[3].number, 1040);
    EXPECT_EQ(helpCalls_[4].command, help::HELP_PARTIALKEY);
    EXPECT_EQ(helpCalls_[4].key, "");
    EXPECT_EQ(helpCalls_[0].helpFile, app_.File("TAVINOR.HLP"));

    // F1 in a window of its own: the connection-time dialog's topic, the contents for a window
    // without a number; the main window and its children are left to the Help menu.
    helpCalls_.clear();
    auto* connectTime = forms::Forms::Get("frmDlgConnectTime");
    EXPECT_TRUE(HelpForWindow(connectTime));
    EXPECT_TRUE(HelpForWindow(forms::Forms::Get("frmAbout")));
    EXPECT_FALSE(HelpForWindow(main));
    EXPECT_FALSE(HelpForWindow(schedules));
    EXPECT_FALSE(HelpForWindow(nullptr));
    ASSERT_EQ(helpCalls_.size(), 2u);
    EXPECT_EQ(helpCalls_[0].command, help::HELP_CONTEXT);
    EXPECT_EQ(helpCalls_[0].number, 990);
    EXPECT_EQ(helpCalls_[1].command, help::HELP_CONTENTS);
}

TEST_F(MainWindow, AboutBoxLoadsOnceAndHidesOnOk) {
    mdiStart* main = StartProgram(0);
    for (int round = 0; round < 2; ++round) {
        bool shown = false;
        WhenShown("frmAbout", [&] {
            auto* about = forms::Forms::Find("frmAbout");
            ASSERT_NE(about, nullptr);
            shown = about->isVisible();
            if (round == 0) Shot(about, "about");
            about->findChild<QPushButton*>("Cmd_OK")->click();
        });
        main->RunCommand("hAbout");
        EXPECT_TRUE(shown);
    }
    auto* about = qobject_cast<frmAbout*>(forms::Forms::Find("frmAbout"));
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->LoadCount(), 1);
    EXPECT_EQ(about->Caption(), "About Korvan TAVINOR");
    EXPECT_TRUE(about->findChild<QLabel*>("Lbl_About_1")->text().startsWith("Version 4.0\n"));
    EXPECT_EQ(AboutVersionText(4, 5), "Version 4.5");
    EXPECT_EQ(AboutVersionText(4, 10), "Version 4.10");
}

TEST_F(MainWindow, PortItemsFollowTheSettings) {
    mdiStart* main = StartProgram(0);
    CommunicationType = 1;
    COMPort = 7;
    main->SetPsComTelnetCaption();
    EXPECT_EQ(main->Item("psOtherCom")->text(), "COM7");
    EXPECT_TRUE(main->Item("psOtherCom")->isChecked());
    EXPECT_EQ(main->Item("psTelnet")->text(), "Telnet:");
    main->RunCommand("psCOM_2");
    EXPECT_EQ(COMPort, 2);
    EXPECT_TRUE(main->Item("psCOM_2")->isChecked());
    EXPECT_FALSE(main->Item("psOtherCom")->isChecked());
    EXPECT_EQ(main->Item("psOtherCom")->text(), "Other Com Port");
    EXPECT_EQ(IniLine("COMPort"), "COMPort= 2");
    CommunicationType = 2;
    IPAddress = "10.0.0.5";
    TelnetPort = 23;
    main->SetPsComTelnetCaption();
    EXPECT_EQ(main->Item("psTelnet")->text(), "Telnet:10.0.0.5:23");
    EXPECT_TRUE(main->Item("psTelnet")->isChecked());
    EXPECT_FALSE(main->Item("psCOM_2")->isChecked());

    // With the telnet link up a COM item asks first: Cancel keeps the link and the settings.
    QTcpServer device;
    ASSERT_TRUE(device.listen(QHostAddress::LocalHost));
    main->Winsock1()->connectToHost(QHostAddress::LocalHost, device.serverPort());
    ASSERT_TRUE(progress::Connected(*main->Winsock1()));
    gLinkConnected = -1;
    {
        PromptScript script;
        script.MsgBox("You are currently connected to 10.0.0.5:23. If you would like to save your COM Port setting, "
                      "you must re-establish communications on COM Port 3. Establish Communications now?",
                      ui::vbCancel);
        main->RunCommand("psCOM_3");
    }
    EXPECT_EQ(CommunicationType, 2);
    EXPECT_EQ(COMPort, 2);
    EXPECT_FALSE(main->Item("psCOM_3")->isChecked());
    EXPECT_TRUE(main->Item("psTelnet")->isChecked());
    EXPECT_EQ(main->Winsock1()->state(), QAbstractSocket::ConnectedState);
    // OK closes the telnet link, switches to the port, saves and establishes communications there.
    {
        PromptScript script;
        script.MsgBox("Establish Communications now?", ui::vbOK).MsgBox("Not able to Open COM Port 3", ui::vbOK);
        main->RunCommand("psCOM_3");
    }
    EXPECT_EQ(main->Winsock1()->state(), QAbstractSocket::UnconnectedState);
    EXPECT_EQ(gLinkConnected, 0);
    EXPECT_EQ(CommunicationType, 1);
    EXPECT_EQ(COMPort, 3);
    EXPECT_TRUE(main->Item("psCOM_3")->isChecked());
    EXPECT_EQ(IniLine("COMPort"), "COMPort= 3");
    EXPECT_EQ(IniLine("CommunicationType"), "CommunicationType= 1");
}

TEST_F(MainWindow, WindowMenuArrangesAndListsChildren) {
    mdiStart* main = StartProgram(0);
    main->RunCommand("wTile");  // no child open: nothing happens
    QStringList names = {"frmSchSetup", "frmTestText", "frmWeekmap"};
    for (const QString& n : names) forms::Forms::Get(n)->Show();
    // Tile puts the children side by side, each the full height of the area.
    main->RunCommand("wTile");
    const QRect area = main->MdiArea()->viewport()->rect();
    QList<int> lefts;
    for (const QString& n : names) {
        QMdiSubWindow* sub = forms::Forms::Get(n)->SubWindow();
        ASSERT_TRUE(sub);
        EXPECT_EQ(sub->y(), 0) << n.toStdString();
        EXPECT_EQ(sub->height(), area.height()) << n.toStdString();
        EXPECT_NEAR(sub->width(), area.width() / 3, 1) << n.toStdString();
        lefts << sub->x();
    }
    std::sort(lefts.begin(), lefts.end());
    EXPECT_EQ(lefts, (QList<int>{0, area.width() / 3, area.width() * 2 / 3}));
    main->RunCommand("wCascade");
    QMenu* window = main->Menu("mnuWindow");
    emit window->aboutToShow();
    QStringList titles;
    for (QAction* a : window->actions()) titles << a->text();
    EXPECT_EQ(titles.size(), 2 + 1 + 3);
}

// Every menu, the menu bar and the editors' popup menu in every state the menus take (each mode,
// with and without a project of each kind, each link and device kind, each toolbar size, the forced
// hiding while communication is established): no two items shown together underline one letter.
// An item a state leaves as it was may still show what an earlier state gave it.
TEST_F(MainWindow, NoTwoItemsShownTogetherUnderlineOneLetter) {
    mdiStart* main = StartProgram(0);
    ASSERT_NE(main, nullptr);
    std::vector<MenuState> states;
    for (int flags = 0; flags < 64; ++flags)
        for (int type = 0; type <= 2; ++type)
            for (int kind = 0; kind <= 3; ++kind)
                for (int size = 0; size <= 2; ++size)
                    for (bool connected : {false, true}) {
                        MenuInputs in;
                        in.editMenus = flags & 1;
                        in.onlineMenus = flags & 2;
                        in.forceOnline = flags & 4;
                        in.forcedVisible = flags & 8;
                        in.online = flags & 16;
                        in.projectOpen = flags & 32;
                        in.projectType = type;
                        in.connected = connected;
                        in.deviceKind = kind;
                        in.buttonSize = size;
                        states.push_back(ComputeMenuState(in));
                    }
    QSet<QString> mayShow;
    for (const QAction* a : main->findChildren<QAction*>())
        if (a->isVisible()) mayShow << a->objectName();
    for (const MenuState& st : states)
        for (auto it = st.controls.cbegin(); it != st.controls.cend(); ++it)
            if (it->visible.value_or(false)) mayShow << it.key();
    QMenuBar* bar = main->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    QSet<QString> found;
    for (const MenuState& st : states) {
        const auto shown = [&st, &mayShow](const QAction* a) {
            return st.Visible(a->objectName()).value_or(mayShow.contains(a->objectName()));
        };
        for (const QString& line : accessible::MenuClashes(bar, shown)) found << line;
    }
    for (const QString& line : accessible::MenuClashes(main->Menu(QStringLiteral("mnuPop")), [](const QAction*) { return true; }))
        found << line;
    QStringList lines(found.cbegin(), found.cend());
    lines.sort();
    EXPECT_EQ(lines.join(QLatin1Char('\n')).toStdString(), "");
}

// The window list numbers the open children: the first nine with the digit underlined, the others
// without, so that no digit reaches two of them; an ampersand in a title is shown as it is.
TEST_F(MainWindow, TheWindowListUnderlinesEachDigitOnce) {
    mdiStart* main = StartProgram(0);
    ASSERT_NE(main, nullptr);
    for (int i = 1; i <= 12; ++i) {
        auto* f = new forms::Form(QStringLiteral("listChild%1").arg(i), true);
        f->SetCaption(i == 12 ? QStringLiteral("Stage & Hall") : QStringLiteral("Child %1").arg(i));
        f->Show();
    }
    QMenu* window = main->Menu("mnuWindow");
    emit window->aboutToShow();
    QStringList titles;
    for (QAction* a : window->actions()) titles << a->text();
    EXPECT_EQ(titles.size(), 2 + 1 + 12);
    EXPECT_TRUE(titles.contains(QStringLiteral("&9 Child 9"))) << titles.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(titles.contains(QStringLiteral("10 Child 10"))) << titles.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(titles.contains(QStringLiteral("12 Stage && Hall"))) << titles.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(accessible::MenuClashes(window).join(QLatin1Char('\n')).toStdString(), "");
}

}  // namespace
