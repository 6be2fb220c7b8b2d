// The Preferences dialog and its Advanced dialog of connecting and reply times.
#include "ShellFixture.h"
#include "QtPrint.h"
#include "link/SerialComm.h"
#include "app/GenericSupport.h"
#include "app/Globals.h"
#include "app/MainWindowServices.h"
#include "app/Preferences.h"
#include "shell/frmDlgConnectTime.h"
#include "shell/frmPreferences.h"
#include "shell/mdiStart.h"
#include "platform/guard.h"
#include "platform/keys.h"
#include "platform/profile.h"
#include "common/Keyboard.h"
#include "common/PromptScript.h"

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QCoreApplication>
#include <QDir>
#include <QCheckBox>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

class Preferences : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        main_ = StartProgram(0);
        ASSERT_NE(main_, nullptr);
    }
    frmPreferences* Open() {
        main_->RunCommand("vPreferences");
        return qobject_cast<frmPreferences*>(forms::Forms::Find("frmPreferences"));
    }
    template <typename T>
    T* Ctl(forms::Form* f, const char* name) {
        return f->findChild<T*>(QLatin1String(name));
    }
    mdiStart* main_ = nullptr;
};

TEST_F(Preferences, OpensAsAChildWithTheSettings) {
    COMPort = 7;
    ButtonSize = 1;
    frmPreferences* p = Open();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->IsMdiChild());
    EXPECT_EQ(p->Caption(), "Preferences");
    EXPECT_TRUE(Ctl<QRadioButton>(p, "optCOMPort_5")->isChecked());
    EXPECT_EQ(Ctl<QLineEdit>(p, "TxtCom")->text(), " 7");
    EXPECT_TRUE(Ctl<QRadioButton>(p, "optButtons_1")->isChecked());
    EXPECT_TRUE(Ctl<QRadioButton>(p, "OptComType_1")->isChecked());
    EXPECT_FALSE(Ctl<QWidget>(p, "frmCom")->isHidden());
    EXPECT_TRUE(Ctl<QWidget>(p, "frmEthernet")->isHidden());
    EXPECT_EQ(Ctl<QLineEdit>(p, "TxtPort")->text(), "23");
    EXPECT_FALSE(Ctl<QPushButton>(p, "btnNetvane")->isEnabled());  // no network tool installed
    EXPECT_TRUE(Ctl<QWidget>(p, "Frame2")->isHidden());
    Shot(main_, "preferences");
    {
        PromptScript none;
        Ctl<QPushButton>(p, "OKButton")->click();
    }
    FlushDeletes();
    EXPECT_EQ(COMPort, 7);
    EXPECT_EQ(IniLine("COMPort"), "COMPort= 7");
}

// The options change the settings at once; Cancel takes them back (it kept them, and the next save
// wrote them), writes nothing and leaves the toolbars; the window stays loaded, hidden, and shown
// again shows the settings as they stand.
TEST_F(Preferences, OptionsChangeTheGlobalsAtOnceAndCancelTakesThemBack) {
    COMPort = 1;
    ButtonSize = 0;
    CommunicationType = 1;
    frmPreferences* p = Open();
    Ctl<QRadioButton>(p, "optCOMPort_3")->click();
    Ctl<QRadioButton>(p, "optButtons_2")->click();
    Ctl<QRadioButton>(p, "OptComType_2")->click();
    EXPECT_EQ(COMPort, 3);
    EXPECT_EQ(ButtonSize, 2);
    EXPECT_EQ(CommunicationType, 2);
    Ctl<QPushButton>(p, "CancelButton")->click();
    EXPECT_TRUE(p->isHidden());
    EXPECT_NE(forms::Forms::Find("frmPreferences"), nullptr);  // only hidden
    EXPECT_EQ(COMPort, 1);
    EXPECT_EQ(ButtonSize, 0);
    EXPECT_EQ(CommunicationType, 1);
    EXPECT_EQ(IniLine("ButtonSize"), "");                     // nothing written
    EXPECT_TRUE(main_->Control("toolbar_2")->isHidden());      // the toolbars change at Done only
    // Changed meanwhile by the port menu, a setting is shown as the menu left it, and Cancel leaves it.
    main_->RunCommand("psCOM_4");
    EXPECT_EQ(Open(), p);
    EXPECT_TRUE(Ctl<QRadioButton>(p, "optCOMPort_4")->isChecked());
    EXPECT_TRUE(Ctl<QRadioButton>(p, "optButtons_0")->isChecked());
    Ctl<QRadioButton>(p, "optButtons_1")->click();
    main_->RunCommand("psCOM_2");
    Ctl<QPushButton>(p, "CancelButton")->click();
    EXPECT_EQ(COMPort, 2);
    EXPECT_EQ(ButtonSize, 0);
}

TEST_F(Preferences, OtherPortWithAnEmptyBox) {
    CommunicationType = 1;
    frmPreferences* p = Open();
    Ctl<QRadioButton>(p, "optCOMPort_5")->click();
    {
        PromptScript script;
        script.MsgBox("You must specify a COM port number.");
        Ctl<QPushButton>(p, "OKButton")->click();
        EXPECT_EQ(script.Seen()[0].title, "Specify COM port");
    }
    EXPECT_NE(forms::Forms::Find("frmPreferences"), nullptr);  // stays open
    Ctl<QRadioButton>(p, "OptComType_2")->click();
    EXPECT_FALSE(Ctl<QWidget>(p, "frmEthernet")->isHidden());
    {
        PromptScript none;
        Ctl<QPushButton>(p, "OKButton")->click();
    }
    EXPECT_EQ(COMPort, 1);
    EXPECT_EQ(CommunicationType, 2);
    EXPECT_EQ(main_->Item("psTelnet")->text(), "Telnet:" + IPAddress + ":23");
}

TEST_F(Preferences, CloseBoxRunsDoneAndClosesEvenAfterItsMessage) {
    CommunicationType = 1;
    frmPreferences* p = Open();
    Ctl<QRadioButton>(p, "optCOMPort_5")->click();
    Ctl<QLineEdit>(p, "TxtIP")->setText("  10.9.8.7 ");
    PromptScript script;
    script.MsgBox("You must specify a COM port number.");
    EXPECT_TRUE(forms::Forms::Unload(p, forms::vbFormControlMenu));
    EXPECT_NE(IPAddress, "10.9.8.7");  // nothing stored
}

TEST_F(Preferences, DoneStoresTextBoxesLaysOutToolbarsAndSaves) {
    frmPreferences* p = Open();
    Ctl<QRadioButton>(p, "OptComType_2")->click();
    Ctl<QLineEdit>(p, "TxtIP")->setText("  10.9.8.7 ");
    Ctl<QLineEdit>(p, "TxtPort")->setText("2323");
    Ctl<QLineEdit>(p, "TxtLogin")->setText(" op ");
    Ctl<QRadioButton>(p, "optButtons_1")->click();
    Ctl<QPushButton>(p, "OKButton")->click();
    EXPECT_EQ(IPAddress, "10.9.8.7");
    EXPECT_EQ(TelnetPort, 2323);
    EXPECT_EQ(TelnetLogin, "op");
    EXPECT_FALSE(main_->Control("toolbar_1")->isHidden());
    EXPECT_FALSE(main_->Control("pnlDesktop")->isHidden());
    EXPECT_EQ(IniLine("IPAddress"), "IPAddress=10.9.8.7");
    EXPECT_EQ(IniLine("ButtonSize"), "ButtonSize= 1");
    EXPECT_EQ(forms::Forms::Find("frmPreferences"), nullptr);
    // ButtonSize 0 at Done hides every toolbar.
    p = Open();
    Ctl<QRadioButton>(p, "optButtons_0")->click();
    Ctl<QPushButton>(p, "OKButton")->click();
    for (const char* n : {"toolbar_1", "toolbar_2", "oltoolbar_1", "oltoolbar_2", "pnlDesktop"})
        EXPECT_TRUE(main_->Control(n)->isHidden()) << n;
}

// A telnet port no socket can use is refused at Done with the range named; the dialog stays with
// nothing stored, and a good port then goes through.
TEST_F(Preferences, ATelnetPortOutOfRangeIsRefusedWithTheRange) {
    for (const char* typed : {"0", "99999", "65536", "telnet", "80x", ""}) {
        SCOPED_TRACE(typed);
        TelnetPort = 23;
        IPAddress = "10.0.0.1";
        frmPreferences* p = Open();
        ASSERT_NE(p, nullptr);
        Ctl<QRadioButton>(p, "OptComType_2")->click();
        Ctl<QLineEdit>(p, "TxtIP")->setText("10.9.8.7");
        Ctl<QLineEdit>(p, "TxtPort")->setText(QString::fromLatin1(typed));
        const QString written = IniLine("TelnetPort");
        {
            PromptScript script;
            script.MsgBox("The telnet port must be a number from 1 to 65535.");
            Ctl<QPushButton>(p, "OKButton")->click();
            ASSERT_EQ(script.Seen().size(), 1u);
            EXPECT_EQ(script.Seen()[0].title, "Specify telnet port");
        }
        FlushDeletes();
        ASSERT_EQ(forms::Forms::Find("frmPreferences"), p);  // stays open
        EXPECT_EQ(TelnetPort, 23);
        EXPECT_EQ(IPAddress, "10.0.0.1");  // nothing stored
        EXPECT_EQ(IniLine("TelnetPort"), written);
        Ctl<QLineEdit>(p, "TxtPort")->setText("65535");
        {
            PromptScript none;
            Ctl<QPushButton>(p, "OKButton")->click();
        }
        FlushDeletes();
        EXPECT_EQ(forms::Forms::Find("frmPreferences"), nullptr);
        EXPECT_EQ(TelnetPort, 65535);
        EXPECT_EQ(IPAddress, "10.9.8.7");
    }
}

// The same for another COM port on a serial link: 0 or a number COMPort cannot hold is refused.
TEST_F(Preferences, AnOtherComPortOutOfRangeIsRefusedWithTheRange) {
    CommunicationType = 1;
    COMPort = 2;
    frmPreferences* p = Open();
    ASSERT_NE(p, nullptr);
    Ctl<QRadioButton>(p, "optCOMPort_5")->click();
    for (const char* typed : {"0", "99999", "32768", "7x"}) {
        SCOPED_TRACE(typed);
        Ctl<QLineEdit>(p, "TxtCom")->setText(QString::fromLatin1(typed));
        {
            PromptScript script;
            script.MsgBox("The COM port must be a number from 1 to 32767.");
            Ctl<QPushButton>(p, "OKButton")->click();
        }
        FlushDeletes();
        ASSERT_EQ(forms::Forms::Find("frmPreferences"), p);
        EXPECT_EQ(COMPort, 2);
    }
    Ctl<QLineEdit>(p, "TxtCom")->setText("12");
    {
        PromptScript none;
        Ctl<QPushButton>(p, "OKButton")->click();
    }
    EXPECT_EQ(COMPort, 12);
}

// On a serial link a port left in the settings file by an older version does not hold Done up.
TEST_F(Preferences, AnUntouchedOldPortDoesNotStopASerialDone) {
    CommunicationType = 1;
    TelnetPort = 0;
    frmPreferences* p = Open();
    ASSERT_NE(p, nullptr);
    {
        PromptScript none;
        Ctl<QPushButton>(p, "OKButton")->click();
    }
    FlushDeletes();
    EXPECT_EQ(forms::Forms::Find("frmPreferences"), nullptr);
    EXPECT_EQ(TelnetPort, 0);
}

TEST_F(Preferences, EnterAndKeypadEnterPressDone) {
    // The child window's Done is its default button: Enter in a box presses it, as keypad Enter does.
    for (const Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::KeypadModifier)}) {
        const Qt::Key key = mods == Qt::KeypadModifier ? Qt::Key_Enter : Qt::Key_Return;
        frmPreferences* p = Open();
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(p->IsMdiChild());
        EXPECT_EQ(p->DefaultButton(), Ctl<QPushButton>(p, "OKButton"));
        Ctl<QRadioButton>(p, "OptComType_2")->click();
        auto* ip = Ctl<QLineEdit>(p, "TxtIP");
        ip->setText("10.1.2.3");
        ip->setFocus();
        QKeyEvent press(QEvent::KeyPress, key, mods);
        QCoreApplication::sendEvent(ip, &press);
        FlushDeletes();
        EXPECT_EQ(forms::Forms::Find("frmPreferences"), nullptr) << key;
        EXPECT_EQ(IPAddress, "10.1.2.3") << key;
        IPAddress = "127.0.0.1";
    }
}

// A swatch sets the window's colour at once; Done keeps it, and the save writes it; Cancel takes it
// back, so that the next start has the colour of before (it kept the colour chosen).
TEST_F(Preferences, SwatchSetsTheWindowColourWhichDoneKeepsAndCancelTakesBack) {
    const long before = main_->BackColor();
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    frmPreferences* p = Open();
    QCoreApplication::sendEvent(Ctl<QFrame>(p, "pnlColor_6"), &release);
    EXPECT_EQ(main_->BackColor(), 0x0000FF);  // red as 0x00BBGGRR
    Ctl<QPushButton>(p, "CancelButton")->click();
    EXPECT_EQ(main_->BackColor(), before);
    p = Open();
    EXPECT_EQ(Ctl<QFrame>(p, "pnlColor_6")->frameShadow(), QFrame::Raised) << "the swatch chosen before Cancel stays marked";
    auto* swatch = Ctl<QFrame>(p, "pnlColor_11");
    QCoreApplication::sendEvent(swatch, &release);
    EXPECT_EQ(main_->BackColor(), 0xFF0000);  // blue as 0x00BBGGRR
    EXPECT_EQ(swatch->frameShadow(), QFrame::Sunken);
    Ctl<QPushButton>(p, "OKButton")->click();
    UnloadMainWindow();
    EXPECT_EQ(IniLine("DesktopColor"), "DesktopColor= 16711680");
}

// The swatches never took the focus, so a colour could be chosen only with the mouse: they are one Tab
// stop (the desktop's colour), the arrows go from one to the next as they stand (in columns of three),
// the one with the focus shows it, and Space or Enter chooses it. Each is named by its colour.
// A screen reader read them as frames: each is read as an option button, the desktop's colour
// checked from the opening on.
TEST_F(Preferences, ASwatchIsChosenFromTheKeyboard) {
    main_->SetBackColor(SwatchColor(6));  // red
    frmPreferences* p = Open();
    ASSERT_NE(p, nullptr);
    QApplication::setActiveWindow(p->window());
    auto swatch = [this, p](int i) { return Ctl<QFrame>(p, QStringLiteral("pnlColor_%1").arg(i).toLatin1().constData()); };
    QWidget* reached = nullptr;
    for (size_t i = 0; i <= forms::TabOrder(p).size() && !reached; ++i) {
        if (p->focusWidget() && p->focusWidget()->objectName().startsWith(QLatin1String("pnlColor_"))) reached = p->focusWidget();
        else keyboard::Press(p, Qt::Key_Tab);
    }
    ASSERT_EQ(reached, swatch(6)) << "Tab reaches the desktop's colour";
    EXPECT_EQ(reached->accessibleName(), QStringLiteral("Red"));
    auto read = [&swatch](int i) { return QAccessible::queryAccessibleInterface(swatch(i)); };
    auto checked = [&read](int i) { return read(i)->state().checkable && read(i)->state().checked; };
    EXPECT_EQ(read(6)->role(), QAccessible::RadioButton);
    EXPECT_EQ(read(6)->text(QAccessible::Name), QStringLiteral("Red"));
    EXPECT_TRUE(checked(6));
    EXPECT_FALSE(checked(5));
    const struct {
        Qt::Key key;
        int to;
    } moves[] = {{Qt::Key_Right, 9}, {Qt::Key_Down, 10}, {Qt::Key_Down, 11}, {Qt::Key_Down, 11}, {Qt::Key_Left, 8},
                 {Qt::Key_Up, 7},    {Qt::Key_End, 23},  {Qt::Key_Right, 23}, {Qt::Key_Home, 0},   {Qt::Key_Left, 0}};
    for (const auto& m : moves) {
        keyboard::Press(p, m.key);
        EXPECT_EQ(p->focusWidget(), swatch(m.to)) << QKeySequence(m.key).toString().toStdString() << " to " << m.to;
    }
    const auto* frame = p->findChild<QWidget*>(QStringLiteral("focusFrame"));
    ASSERT_TRUE(frame && frame->isVisible()) << "no focus shown";
    EXPECT_TRUE(frame->geometry().contains(swatch(0)->geometry()));
    keyboard::Press(p, Qt::Key_Right);
    keyboard::Press(p, Qt::Key_Down);
    keyboard::Press(p, Qt::Key_Down);  // 5: black
    keyboard::Press(p, Qt::Key_Space);
    EXPECT_EQ(main_->BackColor(), 0x000000);
    EXPECT_EQ(swatch(5)->frameShadow(), QFrame::Sunken);
    EXPECT_TRUE(checked(5));
    EXPECT_FALSE(checked(6));
    keyboard::Press(p, Qt::Key_Right);
    keyboard::Press(p, Qt::Key_Return);
    EXPECT_EQ(main_->BackColor(), SwatchColor(8));
    EXPECT_EQ(swatch(5)->frameShadow(), QFrame::Raised);
    EXPECT_NE(forms::Forms::Find("frmPreferences"), nullptr) << "Enter on a swatch chooses it, it presses no Done";
    // Tab leaves the swatches and comes back to the one chosen last.
    keyboard::Press(p, Qt::Key_Tab);
    EXPECT_FALSE(p->focusWidget()->objectName().startsWith(QLatin1String("pnlColor_")));
    keyboard::Press(p, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(p->focusWidget(), swatch(8));
    // A screen reader's own press chooses as Space does.
    QAccessibleActionInterface* act = read(11)->actionInterface();
    ASSERT_NE(act, nullptr);
    ASSERT_TRUE(act->actionNames().contains(QAccessibleActionInterface::pressAction()));
    act->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(main_->BackColor(), SwatchColor(11));
    EXPECT_TRUE(checked(11));
}

TEST_F(Preferences, KeyFiltersOfTheBoxes) {
    frmPreferences* p = Open();
    auto type = [](QLineEdit* box, const QString& text) {
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(box, &press);
        }
    };
    auto* ip = Ctl<QLineEdit>(p, "TxtIP");
    ip->clear();
    type(ip, "10.a0;.1");
    EXPECT_EQ(ip->text(), "10.0.1");
    auto* port = Ctl<QLineEdit>(p, "TxtPort");
    port->clear();
    type(port, "2.3x");
    EXPECT_EQ(port->text(), "23");
    auto* login = Ctl<QLineEdit>(p, "TxtLogin");
    login->clear();
    type(login, "a.B-1");
    EXPECT_EQ(login->text(), "a.B-1");
}

// A text pasted or dropped into the address box skipped its keys' rule and was stored as it stood
// ("10.0.0.x", an address in Arabic-Indic digits): it is typed into the box, its digits read by their
// value and a character no address holds refused, and what was typed is refused as a whole when the
// box is left, the address it held kept.
TEST_F(Preferences, AnAddressPastedOrDroppedMeetsTheRuleOfTheKeys) {
    IPAddress = QStringLiteral("10.9.8.7");
    for (const bool drop : {false, true}) {
        const char* how = drop ? "dropped" : "pasted";
        frmPreferences* p = Open();
        Ctl<QRadioButton>(p, "OptComType_2")->click();
        QApplication::setActiveWindow(p->window());
        auto* ip = Ctl<QLineEdit>(p, "TxtIP");
        ip->setFocus();
        QApplication::processEvents();
        ip->selectAll();
        const auto give = [&](const QString& text) {
            if (drop) EXPECT_TRUE(keyboard::Drop(ip, text)) << how;
            else keyboard::Paste(p, text);
        };
        give(QStringLiteral("\u0661\u0669\u0662.\u0661\u0666\u0668.\u0660.\u0662"));
        EXPECT_EQ(ip->text(), QStringLiteral("192.168.0.2")) << how;
        Ctl<QPushButton>(p, "OKButton")->click();
        EXPECT_EQ(IPAddress, QStringLiteral("192.168.0.2")) << how;
        EXPECT_EQ(IniLine("IPAddress"), QStringLiteral("IPAddress=192.168.0.2")) << how;

        p = Open();
        QApplication::setActiveWindow(p->window());
        ip = Ctl<QLineEdit>(p, "TxtIP");
        ip->setFocus();
        QApplication::processEvents();
        ip->selectAll();
        const int beeps = keys::BeepCount();
        {
            // Judged whole as it is put: refused in words, the box as it was.
            PromptScript script;
            script.MsgBox(QStringLiteral("The IP Address box takes an address of numbers parted by points, such as 192.168.0.2: "
                                         "\"10.0.0.x\" is not one. The box shows 192.168.0.2 again."));
            give(QStringLiteral("10.0.0.x"));
        }
        EXPECT_EQ(keys::BeepCount(), beeps + 1) << how;  // the letter, refused by the box's keys
        keyboard::Press(p, Qt::Key_Tab);
        EXPECT_EQ(ip->text(), QStringLiteral("192.168.0.2")) << how;
        Ctl<QPushButton>(p, "OKButton")->click();
        EXPECT_EQ(IPAddress, QStringLiteral("192.168.0.2")) << how;
        EXPECT_EQ(IniLine("IPAddress"), QStringLiteral("IPAddress=192.168.0.2")) << how;
        IPAddress = QStringLiteral("10.9.8.7");
    }
}

TEST(NetworkTool, OnlyAnExistingAbsolutePathIsOffered) {
    TempDir root;
    QDir(root.Path()).mkpath("prog");
    QDir(root.Path()).mkpath("Netvane");
    gAppPath = root.Path() + "/prog/";
    const QString tool = root.Path() + "/Netvane/Netvane";
    EXPECT_EQ(GetNetworkToolPath(), QFile::exists(NetworkToolInstallPath()) ? NetworkToolInstallPath() : QString());
    QFile f(tool);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(GetNetworkToolPath(), tool);
    EXPECT_FALSE(StartNetworkTool("Netvane/Netvane"));  // never from the current folder
}

class ConnectTime : public Preferences {
protected:
    frmDlgConnectTime* OpenDialog() {
        frmPreferences* p = Open();
        Ctl<QPushButton>(p, "CmdAdvComm")->click();
        return qobject_cast<frmDlgConnectTime*>(forms::Forms::Find("frmDlgConnectTime"));
    }
};

TEST_F(ConnectTime, OpensFromTheSettings) {
    const struct {
        int need, wait;
        bool ticked;
        const char* shown;
        int after;
    } cases[] = {{0, 15, false, " 0", 0}, {-1, 20, true, " 20", 20}, {-1, 75, true, " 75", 75}};
    for (const auto& c : cases) {
        NeedRedirectPort = c.need;
        ConnectionWaitTime = c.wait;
        frmDlgConnectTime* d = OpenDialog();
        ASSERT_NE(d, nullptr);
        EXPECT_FALSE(d->IsMdiChild());
        EXPECT_EQ(d->Caption(), "Connection or Communication Time");
        EXPECT_EQ(Ctl<QCheckBox>(d, "ChkNeedToWait")->isChecked(), c.ticked) << c.wait;
        EXPECT_EQ(Ctl<QLineEdit>(d, "TxtTime")->isEnabled(), c.ticked) << c.wait;
        EXPECT_EQ(Ctl<QLineEdit>(d, "TxtTime")->text(), QLatin1String(c.shown)) << c.wait;
        EXPECT_EQ(ConnectionWaitTime, c.after) << c.wait;
        if (c.wait == 20) Shot(d, "connect-time");
        Ctl<QPushButton>(d, "BtnDone")->click();
        FlushDeletes();
    }
}

TEST_F(ConnectTime, FieldsKeepTheirRangesAndRecomputeTheTimeouts) {
    NeedRedirectPort = -1;
    ConnectionWaitTime = 5;
    CommunicationDelay = 1.5f;
    frmDlgConnectTime* d = OpenDialog();
    auto* time = Ctl<QLineEdit>(d, "TxtTime");
    auto* delay = Ctl<QLineEdit>(d, "DelayTime");
    EXPECT_EQ(delay->text(), "1.5");  // opening keeps a stored 1.5
    EXPECT_FLOAT_EQ(CommunicationDelay, 1.5f);
    time->setText("75");
    EXPECT_EQ(time->text(), " 60");
    EXPECT_EQ(ConnectionWaitTime, 60);
    time->setText("60");
    EXPECT_EQ(ConnectionWaitTime, 60);
    delay->setText("2.5");
    EXPECT_FLOAT_EQ(gPanelLinkTimeout, 5.5f);
    delay->clear();
    EXPECT_FLOAT_EQ(CommunicationDelay, 1.0f);
    const float expected[] = {4.0f, 4.0f, 1.45f, 4.5f, 2.5f};
    const float got[] = {gPanelLinkTimeout, gPanelReadTimeout, gPanelDimmerTimeout, gAccessoryRetryTimeout,
                         gProgramUnitTimeout};
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(got[i], expected[i]) << i;
    d->UpDTime_Step(-1);
    EXPECT_EQ(ConnectionWaitTime, 59);
    Ctl<QPushButton>(d, "BtnClear")->click();
    EXPECT_FALSE(Ctl<QCheckBox>(d, "ChkNeedToWait")->isChecked());
    EXPECT_FALSE(time->isEnabled());
    EXPECT_EQ(ConnectionWaitTime, 0);
    EXPECT_EQ(NeedRedirectPort, 0);
    Ctl<QCheckBox>(d, "chkLog")->click();
    EXPECT_EQ(gCommLogEnabled, 1);
    Ctl<QCheckBox>(d, "chkLog")->click();
    EXPECT_EQ(gCommLogEnabled, 0);
}

// A connecting time typed past the minute was refused digit by digit, so "75" left 7 seconds: it
// is held at the minute, as the box shows it (a blank, then 60); "1e3" is no number and is refused
// whole, the time kept.
TEST_F(ConnectTime, ATimeTypedPastTheMinuteIsTheMinute) {
    NeedRedirectPort = -1;
    ConnectionWaitTime = 12;
    frmDlgConnectTime* d = OpenDialog();
    ASSERT_NE(d, nullptr);
    QApplication::setActiveWindow(d);
    auto* time = Ctl<QLineEdit>(d, "TxtTime");
    time->setFocus();
    QApplication::processEvents();
    time->selectAll();
    keyboard::Type(d, QStringLiteral("75"));
    EXPECT_EQ(time->text(), QStringLiteral(" 60"));
    EXPECT_EQ(ConnectionWaitTime, 60);
    keyboard::Press(d, Qt::Key_Tab);  // no word: the box's own rule said what it becomes
    EXPECT_EQ(ConnectionWaitTime, 60);
    time->setFocus();
    QApplication::processEvents();
    time->selectAll();
    keyboard::Type(d, QStringLiteral("1e3"));
    {
        PromptScript script;
        script.MsgBox(QStringLiteral("\"1e3\" is not one. The box shows 60 again."));
        keyboard::Press(d, Qt::Key_Tab);
    }
    EXPECT_EQ(time->text(), QStringLiteral(" 60"));
    EXPECT_EQ(ConnectionWaitTime, 60);
}

QByteArray SettingsFileNow() {
    QFile ini(gIniPath);
    return ini.open(QIODevice::ReadOnly) ? ini.readAll() : QByteArray();
}

// The focus put in a box of the dialog and its text chosen, as the user about to type over it.
void Over(QWidget* window, QLineEdit* box) {
    QApplication::setActiveWindow(window);
    box->setFocus();
    QApplication::processEvents();
    box->selectAll();
}

// The response time-out takes the range of its setting by the numbers' rule: 99 and 400 nines typed
// into it are refused whole in words when the box is left (never an error), the delay in use and the
// time-outs made from it stay as they were, and the settings file changes only at Done.
TEST_F(ConnectTime, ANumberPastTheResponseTimeoutsRangeIsRefusedInWordsAndTheFileWaitsForDone) {
    CommunicationDelay = 1.5f;
    ComputeLinkTimeouts();
    SavePreferences();
    const QByteArray file = SettingsFileNow();
    frmDlgConnectTime* d = OpenDialog();
    ASSERT_NE(d, nullptr);
    auto* delay = Ctl<QLineEdit>(d, "DelayTime");
    const int escaped = guard::EscapedCount();
    for (const QString& typed : {QStringLiteral("99"), QString(400, QLatin1Char('9'))}) {
        SCOPED_TRACE(typed.size());
        Over(d, delay);
        keyboard::Type(d, typed);  // the first 9 is taken at once, as the window takes what it holds
        {
            PromptScript script;
            // (400 nines quoted by their start: a message is no place for a number longer than a line)
            script.MsgBox(QStringLiteral("\"") + typed.left(24) + (typed.size() > 24 ? QStringLiteral("...") : QString()) +
                          QStringLiteral("\" is beyond it. The box shows 1.5 again."));
            keyboard::Press(d, Qt::Key_Tab);
            ASSERT_EQ(script.Seen().size(), 1u);
            EXPECT_TRUE(script.Seen()[0].text.startsWith(QStringLiteral("The Response Timeout (Seconds) box takes a number from 0 to 60")))
                << script.Seen()[0].text.toStdString();
        }
        EXPECT_EQ(delay->text(), QStringLiteral("1.5"));
        EXPECT_FLOAT_EQ(CommunicationDelay, 1.5f);
        EXPECT_FLOAT_EQ(gPanelLinkTimeout, 4.5f);
        EXPECT_EQ(guard::EscapedCount(), escaped);
        EXPECT_EQ(SettingsFileNow(), file) << "the settings file changed as the box was typed into";
    }
    // Within the range the delay in use follows the box at once; the file waits for the Done of the
    // window that owns the setting (Preferences), not the Advanced window's own.
    Over(d, delay);
    keyboard::Type(d, QStringLiteral("2.5"));
    keyboard::Press(d, Qt::Key_Tab);
    EXPECT_FLOAT_EQ(CommunicationDelay, 2.5f);
    EXPECT_FLOAT_EQ(gPanelLinkTimeout, 5.5f);
    Ctl<QPushButton>(d, "BtnDone")->click();
    FlushDeletes();
    EXPECT_EQ(SettingsFileNow(), file);
    Ctl<QPushButton>(forms::Forms::Find("frmPreferences"), "OKButton")->click();
    FlushDeletes();
    EXPECT_EQ(IniLine("CommunicationDelay"), "CommunicationDelay= 2.5");
}

// Preferences' Done takes its Advanced window down with it: what was typed into a box there, not
// left (the focus is in another window), is judged before anything is stored, as leaving the box
// judges it. "1e3" (the box showed 13, in use at once) is refused in words, and the delay it held
// is what stays in use and in the file.
TEST_F(ConnectTime, PreferencesDoneJudgesWhatTheAdvancedWindowsBoxesHold) {
    CommunicationDelay = 1.5f;
    SavePreferences();
    frmDlgConnectTime* d = OpenDialog();
    ASSERT_NE(d, nullptr);
    Over(d, Ctl<QLineEdit>(d, "DelayTime"));
    keyboard::Type(d, QStringLiteral("1e3"));
    EXPECT_FLOAT_EQ(CommunicationDelay, 13.0f);  // the delay follows the box as it is typed
    {
        PromptScript script;
        script.MsgBox("\"1e3\" is not one. The box shows 1.5 again.");
        Ctl<QPushButton>(forms::Forms::Find("frmPreferences"), "OKButton")->click();
        FlushDeletes();
    }
    EXPECT_FLOAT_EQ(CommunicationDelay, 1.5f);
    EXPECT_EQ(IniLine("CommunicationDelay"), "CommunicationDelay= 1.5");
}

// A key that comes while the connecting time's last change is still being handled (a fast typist, a
// held key, a busy machine) is read as every key is: the box showed "31" while the time in use, and
// then the settings file at Done, held 3, and 400 nines typed at speed left " 609" beside the minute.
TEST_F(ConnectTime, AKeyTypedWhileTheLastIsHandledIsReadAsTheBoxShowsIt) {
    NeedRedirectPort = -1;
    ConnectionWaitTime = 12;
    SavePreferences();
    frmDlgConnectTime* d = OpenDialog();
    ASSERT_NE(d, nullptr);
    auto* time = Ctl<QLineEdit>(d, "TxtTime");
    const struct {
        const char* before;  // typed first
        char waiting;        // the next key, already waiting when the last is typed
        char last;
        const char* shown;
        int seconds;
    } cases[] = {{"", '1', '3', "31", 31}, {"9", '9', '9', " 60", 60}, {"", '5', '4', "45", 45}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.before) + c.last + c.waiting);  // as the box takes them
        Over(d, time);
        keyboard::Type(d, QString::fromLatin1(c.before));
        QCoreApplication::postEvent(time, new QKeyEvent(QEvent::KeyPress, Qt::Key_0 + (c.waiting - '0'), Qt::NoModifier,
                                                        QString(QLatin1Char(c.waiting))));
        keyboard::Type(d, QString(QLatin1Char(c.last)));
        QApplication::processEvents();
        EXPECT_EQ(time->text().trimmed(), QString::fromLatin1(c.shown).trimmed());
        EXPECT_EQ(ConnectionWaitTime, c.seconds);
    }
    Ctl<QPushButton>(d, "BtnDone")->click();
    FlushDeletes();
    Ctl<QPushButton>(forms::Forms::Find("frmPreferences"), "OKButton")->click();
    FlushDeletes();
    EXPECT_EQ(IniLine("ConnectionWaitTime"), "ConnectionWaitTime= 45");
}

// A port typed past its most is refused in words that name the ports the box takes as Done does:
// from 1, never "from 0", a port Done refuses.
TEST_F(Preferences, APortPastItsMostIsToldWithTheLeastDoneTakes) {
    CommunicationType = 2;
    COMPort = 2;
    TelnetPort = 23;
    frmPreferences* p = Open();
    ASSERT_NE(p, nullptr);
    const struct {
        const char* option;
        const char* box;
        const char* takes;
    } cases[] = {{"OptComType_2", "TxtPort", "The Port Number box takes a whole number from 1 to 65535: \"70000\" is beyond it."},
                 {"OptComType_1", nullptr, nullptr},
                 {"optCOMPort_5", "TxtCom", "The COM box takes a whole number from 1 to 32767: \"40000\" is beyond it."}};
    for (const auto& c : cases) {
        Ctl<QRadioButton>(p, c.option)->click();
        if (!c.box) continue;
        SCOPED_TRACE(c.box);
        auto* box = Ctl<QLineEdit>(p, c.box);
        QApplication::setActiveWindow(p->window());
        box->setFocus();
        QApplication::processEvents();
        box->selectAll();
        keyboard::Type(p, QString::fromLatin1(c.takes).section(QLatin1Char('"'), 1, 1));
        PromptScript script;
        script.MsgBox(QString::fromLatin1(c.takes));
        keyboard::Press(p, Qt::Key_Tab);
        EXPECT_EQ(script.Seen().size(), 1u);
    }
}

// The IP address box takes an address, typed, pasted or put by an assistive technology, in any
// script's digits and with blanks around it; anything else ("70000", a lone digit, a part past 255,
// one part short) is refused in words naming what the box takes, the box showing the address it held,
// and Done stores the address it holds.
TEST_F(Preferences, TheAddressBoxTakesAnAddressAndRefusesTheRestInWords) {
    CommunicationType = 2;
    IPAddress = QStringLiteral("10.1.2.3");
    frmPreferences* p = Open();
    ASSERT_NE(p, nullptr);
    auto* box = Ctl<QLineEdit>(p, "TxtIP");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("10.1.2.3"));
    const struct {
        const char* put;  // UTF-8
        const char* kept;
    } cases[] = {
        {"192.168.0.2", "192.168.0.2"},
        {" 192.168.0.7 ", "192.168.0.7"},
        {"\u0661\u0660.\u0660.\u0660.\u0669", "10.0.0.9"},
        {"70000", nullptr},
        {"\u0663", nullptr},
        {"10.0.0.256", nullptr},
        {"10.0.0", nullptr},
    };
    for (const bool paste : {false, true}) {
        for (const auto& c : cases) {
            const QString put = QString::fromUtf8(c.put);
            SCOPED_TRACE((paste ? "pasted \"" : "typed \"") + put.toStdString() + "\"");
            const QString held = box->text();
            QApplication::setActiveWindow(p->window());
            box->setFocus();
            QApplication::processEvents();
            box->selectAll();
            {
                PromptScript script;
                if (!c.kept)
                    script.MsgBox(QStringLiteral("The IP Address box takes an address of numbers parted by points, such as 192.168.0.2: "
                                                 "\"%1\" is not one. The box shows %2 again.")
                                      .arg(put, held));
                if (paste) keyboard::Paste(p, put);
                else keyboard::Type(p, put);
                keyboard::Press(p, Qt::Key_Tab);
                QApplication::processEvents();
            }
            EXPECT_EQ(box->text().trimmed(), c.kept ? QString::fromLatin1(c.kept) : held);
        }
    }
    Ctl<QPushButton>(p, "OKButton")->click();
    FlushDeletes();
    EXPECT_EQ(IPAddress, QStringLiteral("10.0.0.9"));
}

// A connecting time typed key by key, blanks around it, leaves what was typed: the box is never
// written under the keys (it showed " 0" at the first blank, then refused the 7 typed after it).
TEST_F(ConnectTime, ATimeTypedWithBlanksAroundItIsTheTimeTyped) {
    NeedRedirectPort = -1;
    ConnectionWaitTime = 12;
    frmDlgConnectTime* d = OpenDialog();
    ASSERT_NE(d, nullptr);
    auto* time = Ctl<QLineEdit>(d, "TxtTime");
    for (const char* typed : {"  7 ", "1", "25"}) {
        SCOPED_TRACE(typed);
        QApplication::setActiveWindow(d);
        time->setFocus();
        QApplication::processEvents();
        time->selectAll();
        QString shown;
        const QString keys = QString::fromLatin1(typed);
        for (const QChar k : keys) {
            keyboard::Type(d, QString(k));
            if (!k.isSpace()) shown += k;
            if (!shown.isEmpty()) EXPECT_EQ(time->text(), shown) << "after \"" << QString(k).toStdString() << "\"";
        }
        {
            PromptScript script;  // nothing to tell
            keyboard::Press(d, Qt::Key_Tab);
            QApplication::processEvents();
        }
        EXPECT_EQ(time->text().trimmed(), keys.trimmed());
        EXPECT_EQ(ConnectionWaitTime, keys.trimmed().toInt());
    }
}

// What an assistive technology puts into the box (the accessibility interface's editable text, as a
// screen reader or voice control sets it) is typed into it, as a paste is: a number past the range is
// refused in words once the box is left, one within it is taken.
TEST_F(ConnectTime, ATextPutByAnAssistiveTechnologyMeetsTheBoxsRule) {
    CommunicationDelay = 1.0f;
    ComputeLinkTimeouts();
    frmDlgConnectTime* d = OpenDialog();
    ASSERT_NE(d, nullptr);
    auto* delay = Ctl<QLineEdit>(d, "DelayTime");
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(delay);
    ASSERT_NE(iface, nullptr);
    QAccessibleEditableTextInterface* editable = iface->editableTextInterface();
    ASSERT_NE(editable, nullptr);
    QApplication::setActiveWindow(d);
    {
        // Judged whole as it is put: never 9 in use, however briefly.
        PromptScript script;
        script.MsgBox(QStringLiteral("\"99\" is beyond it. The box shows 1 again."));
        editable->replaceText(0, int(delay->text().size()), QStringLiteral("99"));
        EXPECT_EQ(delay->text(), QStringLiteral("1"));  // given back at once
        // Told once the call has its answer: the technology waits for it, and could not read the
        // message meanwhile.
        EXPECT_TRUE(script.Seen().empty()) << "told inside the technology's call";
        QApplication::processEvents();
    }
    EXPECT_EQ(delay->text(), QStringLiteral("1"));
    EXPECT_FLOAT_EQ(CommunicationDelay, 1.0f);
    Ctl<QCheckBox>(d, "chkLog")->setFocus();  // the technology moves on: nothing more to tell
    QApplication::processEvents();
    // "2,5" on a desktop whose decimal sign is the point is no delay: refused whole, never 25.
    {
        LocaleScope english("en_US.UTF-8");
        ASSERT_TRUE(english.Generated()) << english.Missing();
        PromptScript script;
        script.MsgBox(QStringLiteral("\"2,5\" is not one. The box shows 1 again."));
        editable->replaceText(0, int(delay->text().size()), QStringLiteral("2,5"));
        EXPECT_EQ(delay->text(), QStringLiteral("1"));  // given back at once
        // Told once the call has its answer: the technology waits for it, and could not read the
        // message meanwhile.
        EXPECT_TRUE(script.Seen().empty()) << "told inside the technology's call";
        QApplication::processEvents();
    }
    EXPECT_EQ(delay->text(), QStringLiteral("1"));
    EXPECT_FLOAT_EQ(CommunicationDelay, 1.0f);
    editable->replaceText(0, int(delay->text().size()), QStringLiteral("2.5"));
    EXPECT_EQ(delay->text(), QStringLiteral("2.5"));
    EXPECT_FLOAT_EQ(CommunicationDelay, 2.5f);
    EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("2.5"));
    EXPECT_EQ(iface->role(), QAccessible::EditableText);
}

// Done in Preferences is its Advanced window's too: the window goes with it, so that nothing is
// changed in it once no Done or Cancel can follow (the program's end would save it unasked).
TEST_F(ConnectTime, DoneInPreferencesTakesTheAdvancedWindowWithIt) {
    CommunicationDelay = 1.0f;
    ComputeLinkTimeouts();
    frmDlgConnectTime* d = OpenDialog();
    ASSERT_NE(d, nullptr);
    Ctl<QLineEdit>(d, "DelayTime")->setText(QStringLiteral("2.5"));
    Ctl<QPushButton>(forms::Forms::Find("frmPreferences"), "OKButton")->click();
    FlushDeletes();
    EXPECT_EQ(forms::Forms::Find("frmDlgConnectTime"), nullptr);
    EXPECT_EQ(IniLine("CommunicationDelay"), "CommunicationDelay= 2.5");
}

// The program's end saves the settings: what a Preferences window still open changed at once (and its
// Advanced window) was never accepted, and the end keeps none of it.
TEST_F(ConnectTime, TheProgramsEndKeepsNothingAWindowLeftOpenChanged) {
    COMPort = 1;
    ButtonSize = 0;
    CommunicationType = 1;
    CommunicationDelay = 1.0f;
    ComputeLinkTimeouts();
    frmDlgConnectTime* d = OpenDialog();
    ASSERT_NE(d, nullptr);
    frmPreferences* p = qobject_cast<frmPreferences*>(forms::Forms::Find("frmPreferences"));
    Ctl<QRadioButton>(p, "optButtons_2")->click();
    Ctl<QRadioButton>(p, "optCOMPort_3")->click();
    Ctl<QLineEdit>(d, "DelayTime")->setText(QStringLiteral("2.5"));
    main_->RunCommand("fExit");
    FlushDeletes();
    EXPECT_EQ(IniLine("ButtonSize"), "ButtonSize= 0");
    EXPECT_EQ(IniLine("COMPort"), "COMPort= 1");
    EXPECT_EQ(IniLine("CommunicationDelay"), "CommunicationDelay= 1");
}

// A COM port of the menu is the user's word for the port alone: what a Preferences window open
// meanwhile changed (the toolbar style, the reply time-out) reaches the file at that window's Done,
// not with the port.
TEST_F(ConnectTime, APortOfTheMenuStoresThePortAlone) {
    COMPort = 1;
    ButtonSize = 0;
    CommunicationType = 1;
    CommunicationDelay = 1.0f;
    ComputeLinkTimeouts();
    SavePreferences();
    frmDlgConnectTime* d = OpenDialog();
    ASSERT_NE(d, nullptr);
    Ctl<QRadioButton>(forms::Forms::Find("frmPreferences"), "optButtons_2")->click();
    Ctl<QLineEdit>(d, "DelayTime")->setText(QStringLiteral("2.5"));
    main_->RunCommand("psCOM_4");
    EXPECT_EQ(IniLine("COMPort"), "COMPort= 4");
    EXPECT_EQ(IniLine("CommunicationType"), "CommunicationType= 1");
    EXPECT_EQ(IniLine("ButtonSize"), "ButtonSize= 0");
    EXPECT_EQ(IniLine("CommunicationDelay"), "CommunicationDelay= 1");
}

// A text setting takes no more than the settings file gives back at the next start (79 characters):
// what the user typed is what the program reads again.
TEST_F(Preferences, ATextSettingTakesNoMoreThanTheFileGivesBack) {
    CommunicationType = 2;
    frmPreferences* p = Open();
    ASSERT_NE(p, nullptr);
    QApplication::setActiveWindow(p);
    QString typed[2];
    int i = 0;
    for (const char* name : {"TxtIP", "TxtLogin"}) {
        auto* box = Ctl<QLineEdit>(p, name);
        box->setFocus();
        QApplication::processEvents();
        box->selectAll();
        const int beeps = keys::BeepCount();
        keyboard::Type(p, QString(100, QLatin1Char('1')));
        EXPECT_GT(keys::BeepCount(), beeps) << name;
        {
            PromptScript answers;  // the address box refuses the whole in words
            if (QLatin1String(name) == QLatin1String("TxtIP")) answers.MsgBox(QStringLiteral("is not one"));
            keyboard::Press(p, Qt::Key_Tab);
        }
        typed[i++] = box->text();
        EXPECT_LE(box->text().size(), 79) << name;
    }
    {
        PromptScript none;
        Ctl<QPushButton>(p, "OKButton")->click();
    }
    FlushDeletes();
    IPAddress.clear();
    TelnetLogin.clear();
    LoadPreferences();
    EXPECT_EQ(IPAddress, typed[0]);
    EXPECT_EQ(TelnetLogin, typed[1]);
}

// A German desktop writes 1,5 where the settings file holds 1.5: the communication delay keeps its
// decimals through the program's start, the Advanced dialog, the save and the next start.
class GermanDesktop : public ShellTest {
protected:
    // The delay box of the Advanced dialog, opened from Preferences.
    QLineEdit* DelayBox(mdiStart* main) {
        main->RunCommand("vPreferences");
        auto* prefs = qobject_cast<frmPreferences*>(forms::Forms::Find("frmPreferences"));
        if (!prefs) return nullptr;
        prefs->findChild<QPushButton*>("CmdAdvComm")->click();
        auto* dialog = forms::Forms::Find("frmDlgConnectTime");
        return dialog ? dialog->findChild<QLineEdit*>("DelayTime") : nullptr;
    }
    // Done in the dialog, OK in Preferences (which saves), then the program closed and started again.
    mdiStart* SaveAndRestart() {
        forms::Forms::Find("frmDlgConnectTime")->findChild<QPushButton*>("BtnDone")->click();
        FlushDeletes();
        {
            PromptScript none;
            forms::Forms::Find("frmPreferences")->findChild<QPushButton*>("OKButton")->click();
        }
        FlushDeletes();
        forms::Forms::DestroyAll();
        FlushDeletes();
        CommunicationDelay = 0;
        return StartProgram(0);
    }
};

TEST_F(GermanDesktop, TheCommunicationDelayKeepsItsDecimalsThroughTheWindowTheSaveAndARestart) {
    LocaleScope german("de_DE.UTF-8");
    ASSERT_TRUE(german.Generated()) << german.Missing();
    InitAppPaths();
    profile::WritePrivateProfileString("Preferences", "CommunicationDelay", " 1.5", gIniPath);
    mdiStart* main = StartProgram(0);
    ASSERT_NE(main, nullptr);
    EXPECT_FLOAT_EQ(CommunicationDelay, 1.5f);
    EXPECT_FLOAT_EQ(gPanelLinkTimeout, 4.5f);
    QLineEdit* delay = DelayBox(main);
    ASSERT_NE(delay, nullptr);
    EXPECT_EQ(delay->text(), "1.5");
    main = SaveAndRestart();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(IniLine("CommunicationDelay"), "CommunicationDelay= 1.5");
    EXPECT_FLOAT_EQ(CommunicationDelay, 1.5f);

    delay = DelayBox(main);
    ASSERT_NE(delay, nullptr);
    delay->setText("2.5");
    EXPECT_FLOAT_EQ(gPanelLinkTimeout, 5.5f);
    ASSERT_NE(SaveAndRestart(), nullptr);
    EXPECT_EQ(IniLine("CommunicationDelay"), "CommunicationDelay= 2.5");
    EXPECT_FLOAT_EQ(CommunicationDelay, 2.5f);
}

// "1,5" typed into the response timeout on a desktop that writes a decimal comma is 1.5 seconds,
// through the save and the next start; what the box then shows is taken back as it stands.
TEST_F(GermanDesktop, AResponseTimeoutTypedWithTheDesktopsDecimalCommaIsStoredAsMeant) {
    InitAppPaths();
    for (const char* desktop : {"de_DE.UTF-8", "fr_FR.UTF-8", "tr_TR.UTF-8"}) {
        LocaleScope locale(desktop);
        ASSERT_TRUE(locale.Generated()) << locale.Missing();
        forms::Forms::DestroyAll();
        FlushDeletes();
        mdiStart* main = StartProgram(0);
        ASSERT_NE(main, nullptr);
        QLineEdit* delay = DelayBox(main);
        ASSERT_NE(delay, nullptr);
        delay->setFocus();
        delay->selectAll();
        const int beeps = keys::BeepCount();
        keyboard::Type(delay->window(), QStringLiteral("1,5"));
        EXPECT_EQ(keys::BeepCount(), beeps) << desktop;
        EXPECT_EQ(delay->text(), "1.5") << desktop;
        EXPECT_FLOAT_EQ(CommunicationDelay, 1.5f) << desktop;
        main = SaveAndRestart();
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(IniLine("CommunicationDelay"), "CommunicationDelay= 1.5") << desktop;
        delay = DelayBox(main);
        ASSERT_NE(delay, nullptr);
        const QString shown = delay->text();
        delay->setFocus();
        delay->selectAll();
        keyboard::Type(delay->window(), shown);
        EXPECT_EQ(delay->text(), shown) << desktop;
        EXPECT_EQ(keys::BeepCount(), beeps) << desktop;
        EXPECT_FLOAT_EQ(CommunicationDelay, 1.5f) << desktop;
        profile::WritePrivateProfileString("Preferences", "CommunicationDelay", " 1", gIniPath);
    }
}

}  // namespace

#include "common/Layout.h"
#include "link/MainLink.h"
#include "platform/help.h"
#include "platform/profile.h"

#include <QComboBox>
#include <QLabel>
#include <QSerialPortInfo>

namespace {

QString PortsEntry(int port) {
    return profile::GetPrivateProfileString("Ports", QString("COM%1").arg(port), QString(), gIniPath);
}

TEST_F(Preferences, ShowsAndChoosesTheSerialDeviceEachPortOpens) {
    CommunicationType = 1;
    COMPort = 1;
    profile::WritePrivateProfileString("Ports", "COM2", "/dev/ttyUSB7", gIniPath);
    frmPreferences* p = Open();
    auto* device = Ctl<QComboBox>(p, "cmbDevice");
    auto* label = Ctl<QLabel>(p, "lblDevice");
    ASSERT_NE(device, nullptr);
    // Beside the chosen port, the device it opens: the usual one, or the one the settings name.
    EXPECT_EQ(label->text(), "COM 1 is");
    EXPECT_EQ(device->currentText(), "/dev/ttyS0");
    Ctl<QRadioButton>(p, "optCOMPort_2")->click();
    EXPECT_EQ(label->text(), "COM 2 is");
    EXPECT_EQ(device->currentText(), "/dev/ttyUSB7");
    // The list offers every serial device of the system.
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        EXPECT_GE(device->findText(info.systemLocation()), 0) << info.systemLocation().toStdString();
    // Another device for COM 3, typed in; a look at Other COM 7 changes nothing.
    Ctl<QRadioButton>(p, "optCOMPort_3")->click();
    EXPECT_EQ(device->currentText(), "/dev/ttyS2");
    device->setEditText("/dev/ttyACM0");
    Ctl<QRadioButton>(p, "optCOMPort_5")->click();
    Ctl<QLineEdit>(p, "TxtCom")->setText("1234");
    EXPECT_EQ(label->text(), "COM 1234 is");
    EXPECT_EQ(device->currentText(), "/dev/ttyS1233");
    const QStringList cut = CutTexts(p);
    EXPECT_TRUE(cut.isEmpty()) << cut.join('\n').toStdString();
    EXPECT_LE(device->geometry().right(), Ctl<QWidget>(p, "frmCom")->contentsRect().right());
    Ctl<QRadioButton>(p, "optCOMPort_3")->click();
    EXPECT_EQ(device->currentText(), "/dev/ttyACM0");  // the choice so far, not yet stored
    EXPECT_EQ(PortsEntry(3), "");
    Ctl<QPushButton>(p, "OKButton")->click();
    EXPECT_EQ(PortsEntry(3), "/dev/ttyACM0");
    EXPECT_EQ(PortsEntry(2), "/dev/ttyUSB7");
    EXPECT_EQ(PortsEntry(1234), "");
    EXPECT_EQ(ComPortDeviceName(3), "/dev/ttyACM0");
    EXPECT_EQ(COMPort, 3);

    // Cancel forgets a choice; an emptied box goes back to the usual device.
    p = Open();
    device = Ctl<QComboBox>(p, "cmbDevice");
    EXPECT_EQ(device->currentText(), "/dev/ttyACM0");
    device->setEditText("/dev/ttyUSB1");
    Ctl<QPushButton>(p, "CancelButton")->click();
    EXPECT_EQ(PortsEntry(3), "/dev/ttyACM0");
    p = Open();
    device = Ctl<QComboBox>(p, "cmbDevice");
    EXPECT_EQ(device->currentText(), "/dev/ttyACM0");
    device->setEditText("");
    Ctl<QPushButton>(p, "OKButton")->click();
    EXPECT_EQ(ComPortDeviceName(3), "/dev/ttyS2");
}

TEST_F(Preferences, APortThatCannotBeOpenedNamesItsDevice) {
    CommunicationType = 1;
    COMPort = 3;
    profile::WritePrivateProfileString("Ports", "COM3", "/nonexistent/ttyW31", gIniPath);
    {
        PromptScript script;
        script.MsgBox("Not able to Open COM Port 3 (/nonexistent/ttyW31). Check that");
        pEstablish_Click();
    }
    // The help topic of Preferences tells how ports are named.
    const help::HelpFile file = help::LoadHelpFile(app_.File("TAVINOR.HLP"));
    std::vector<const help::Topic*> found = file.Search("serial port");
    ASSERT_FALSE(found.empty());
    const QString text = found.front()->paragraphs.join(' ');
    EXPECT_EQ(found.front()->title, "Preferences");
    EXPECT_TRUE(text.contains("COM 1 opens /dev/ttyS0")) << text.toStdString();
    EXPECT_TRUE(text.contains("[Ports]")) << text.toStdString();
}

}  // namespace
