// The user's actions that talk to the device, each as the user starts it through its window, and
// the fixture they run in: a project, the program's folder, the online database and the simulator
// reached as the program reaches it. The action tables (a port that breaks, a link that drops) run
// these cases; a kind of link/LinkActions.h without a case fails there.
#pragma once

#include "app/GenericSupport.h"
#include "app/Globals.h"
#include "common/DevSim.h"
#include "common/Fixtures.h"
#include "common/Progress.h"
#include "common/PromptScript.h"
#include "link/Devices.h"
#include "link/LinkActions.h"
#include "link/MainLink.h"
#include "link/Protocol.h"
#include "link/SerialComm.h"
#include "link/frmTerm.h"
#include "online/OnlineViewTest.h"
#include "online/OnlinePanels.h"
#include "online/frmOLDetails.h"
#include "online/frmOLEvents.h"
#include "online/frmOLLoadSchedule.h"
#include "online/frmOLPresets.h"
#include "online/frmOLSupSeq.h"
#include "online/frmOLT24Data.h"
#include "online/frmOLWSDets.h"
#include "online/frmOlLocation.h"
#include "online/frmSetTime.h"
#include "online/frmSystemStatus.h"
#include "platform/forms.h"
#include "platform/resources.h"
#include "project/ProjectGlobals.h"
#include "scenes/LevelCodes.h"
#include "scenes/Segment7.h"
#include "transfer/Compil.h"
#include "transfer/TransferFlags.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileSystemWatcher>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSerialPort>
#include <QTableView>
#include <QTimer>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace linkcases {

// The start of the message that tells the user the link dropped.
inline const QLatin1String kDropTold("The connection has been dropped.");

// Every prompt shown while it lives, with the action in progress when it was shown; each gets the
// answer given, else the safe one (Cancel, No, a cancelled dialog).
class PromptLog {
public:
    struct Entry {
        ui::Prompt prompt;
        std::optional<UserAction> during;
    };
    using Answers = std::function<std::optional<ui::Answer>(const ui::Prompt&)>;
    explicit PromptLog(Answers answers = {}) : previous_(ui::GetPromptHandler()) {
        ui::SetPromptHandler([this, answers](const ui::Prompt& p) {
            entries_.push_back({p, LinkAction::Current()});
            if (answers)
                if (const std::optional<ui::Answer> a = answers(p)) return *a;
            return PromptScript::SafeAnswer(p);
        });
    }
    ~PromptLog() { ui::SetPromptHandler(previous_); }
    PromptLog(const PromptLog&) = delete;
    PromptLog& operator=(const PromptLog&) = delete;

    // The messages that tell a port failure.
    std::vector<Entry> PortFailures() const {
        std::vector<Entry> told;
        for (const Entry& e : entries_)
            if (e.prompt.text.startsWith(QLatin1String("The command \"")) &&
                e.prompt.text.contains(QLatin1String("could not be sent to the device:")))
                told.push_back(e);
        return told;
    }
    QString Dump() const {
        QStringList lines;
        for (const Entry& e : entries_)
            lines << PromptScript::Describe(e.prompt) + QStringLiteral("  [during ") +
                         (e.during ? UserActionName(*e.during) : QStringLiteral("no action")) + QLatin1Char(']');
        return lines.isEmpty() ? QStringLiteral("(no prompt)") : lines.join(QLatin1Char('\n'));
    }
    bool Empty() const { return entries_.empty(); }
    const std::vector<Entry>& Entries() const { return entries_; }

private:
    ui::PromptHandler previous_;
    std::vector<Entry> entries_;
};

// A port that stays open but takes nothing: every write fails, as on an adapter that went away. It
// may take a few commands first, which go out on the serial line (the replies come in there).
class BrokenPort : public QIODevice {
public:
    explicit BrokenPort(int commands = 0) : commands_(commands) {
        open(QIODevice::ReadWrite | QIODevice::Unbuffered);
        setErrorString(QStringLiteral("The port failed"));
    }

protected:
    qint64 readData(char*, qint64) override { return 0; }
    qint64 writeData(const char* data, qint64 size) override {
        if (commands_ <= 0) return -1;
        --commands_;
        return Link::Instance().SerialPort()->write(data, size);
    }

private:
    int commands_;
};

// Every window that stands now, one line each: every shown top-level window (the program's forms
// and windows, message boxes, input and file dialogs, whatever made them), the modal window in
// front, every file dialog shown anywhere, and every form shown as a child window of the main
// window (hidden in the tests, which makes no form of it less standing). What a drop leaves is
// enumerated with it.
using Windows = std::vector<QPointer<QWidget>>;
Windows Standing();
// What stands now that did not stand `before`, each described.
QStringList StandingSince(const Windows& before);
QString DescribeWindow(const QWidget* w);

// The answers a prompt offers beside what its close box gives (what a drop gives when it closes
// it): for a question, each other button; for a file dialog, a file chosen (`file`); for an input
// box, a text. A notice offers none.
std::vector<ui::Answer> AnswersBesideTheCloseBox(const ui::Prompt& p, const QString& file);

// Every change under some folders from now on: a file or folder made, written, removed or renamed,
// even one made and removed again before Changes() is asked (the kernel tells each change as it is
// made; Changes() takes what it told, and compares every file with how it stood). Files of the
// names `besides` are left aside (the program's own logs, which say what happened); files that
// stand when the watch begins and match `ending` (name patterns) may be written and removed (what a
// run broken off takes away of its own making).
class FolderWatch {
public:
    explicit FolderWatch(const QStringList& folders, const QStringList& besides = {}, const QStringList& ending = {});
    QStringList Changes();

private:
    QMap<QString, QString> Snapshot() const;
    bool Aside(const QString& path) const;
    bool Ending(const QString& path) const;
    static QStringList Listing(const QString& folder);
    QStringList folders_;
    QStringList besides_;
    QStringList ending_;
    QMap<QString, QString> before_;
    QMap<QString, QStringList> listings_;  // each folder's names as they stood
    QFileSystemWatcher watcher_;
    QStringList told_;
};

// Where a telnet login waits on the device.
enum class LoginWait { Prompt, Answer };
// The device goes away while the program waits in the next telnet login: it gives that login no
// "login: " (Prompt) or no answer to the login (Answer), and once the program waits there on an
// open connection, the connection is dropped (the simulator stays, as a device that closed it).
// Dropped() tells that it happened; nothing is timed.
class DropInTheLogin {
public:
    DropInTheLogin(DevSim& sim, LoginWait wait);
    DropInTheLogin(const DropInTheLogin&) = delete;
    DropInTheLogin& operator=(const DropInTheLogin&) = delete;
    bool Dropped() const { return dropped_; }
    static const char* Name(LoginWait wait) { return wait == LoginWait::Prompt ? "the login prompt" : "the login's answer"; }

private:
    QTimer poll_;
    bool dropped_ = false;
};

// The program has taken the drop of a device that went away (gLinkDropped): waited for in the
// program's own time (common/Progress.h), a failure in words when it never comes.
::testing::AssertionResult TheDropIsTaken();

// The program's own timers that tick while a user reads a prompt (its polls and its clock: those
// due within a second) have each ticked once, or stopped: what goes on while the user reads has
// happened. Timers further off are not waited for. False when one has not ticked within the
// patience of a wait (common/Progress.h).
bool TicksWhileReading();

// The product's sources, each file's text (the program's folders, not the tests or the tools), by
// their paths from the source folder.
std::vector<std::pair<QString, QString>> ProductSources();

// The system every case meets: two programmable units and a small one, a wallstation, a panel, a
// loaded super sequence and the clock set.
QJsonObject SystemState();
// The system of the transfers: the cases' system, with the wallstation the project programs.
QJsonObject TransferSystem();
// A small project of the shipped template in the open project: unit 1 with two zones and a name, a
// wallstation at 3, an accessory at 5 and two dimmers of panel 1.
void SmallProject();
// The choice "All" of the transfer options.
void Everything();
// The compile window shown runs the transfer (it may be gone once the run is over), in Edit Mode as
// the menus offer it; Monitor Mode is left as it was. Whether the transfer went to Monitor Mode.
bool RunTransfer();

class ActionFixture;

// One way the user starts an action: `open` brings its window to where the user acts while the link
// works; `act` is the user's action, once (it opens the window again where an earlier attempt closed it).
struct ActionCase {
    UserAction kind;
    const char* how;
    std::function<void(ActionFixture&)> open;
    std::function<void(ActionFixture&)> act;
    const char* names = nullptr;          // what the message must name, when the case says
    std::vector<const char*> never = {};  // messages the failure must not bring (claims the port makes untrue)
    std::function<std::optional<ui::Answer>(ActionFixture&, const ui::Prompt&)> answers = {};  // the user's, where given
    int commandsBeforeTheBreak = 0;  // the port takes this many commands of the action before it breaks
};

std::vector<ActionCase> Cases();

class ActionFixture : public OnlineViewTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(StartScenesProgram(app_));
        gTemplatePath.clear();  // the template of this program folder (another test's may be gone)
        ResetLink(0.3f);
        ConnectionWaitTime = 0;
        gLinkLastState = -1;
        gOnline = -1;
        gDebugMode = 0;
        gDeviceClockUnset = 0;
        online::gPanelPauseMs = 1;
        for (auto& u : gLocatedUnits) u = LocatedUnit{};
        gLocatedAccessories = {};
        // The project a transfer sends: the template as it is.
        project_ = dir_.File(QStringLiteral("show.tav"));
        ASSERT_TRUE(QFile::copy(app_.File(QStringLiteral("mt_kpx.mdb")), project_));
        QFile::setPermissions(project_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        gProjectDB = ProjectWorkspace().OpenDatabase(project_);
        gProjectPath = project_;
        gPartialTransfer = false;
        gProgramFileName = gProgramUnitNames = gProgramPowerPanels = true;
        gProgramUnit.fill(true);
        gProgramAccessory.fill(false);
        gProgramTimeFeatures.fill(true);
    }
    void TearDown() override {
        Link::Instance().SetTransportOverride(nullptr, false);
        DestroyViews();
        Link::Instance().SerialPort()->close();
        CloseLink();
        CloseOnlineDB();
        if (!gProjectDB.IsNothing()) gProjectDB.Close();
        gProjectDB = jet::Database();
        gProjectPath.clear();
        gOnline = 0;
        gLinkLastState = 0;
        for (auto& u : gLocatedUnits) u = LocatedUnit{};
        gLocatedAccessories = {};
        qunsetenv("TAVINOR_APPDIR");
    }

public:
    // Over the simulator's serial line: the link open, the device identified and its units located.
    ::testing::AssertionResult Live(DevSim& sim) {
        if (!sim.Started()) return ::testing::AssertionFailure() << "the simulator did not start: " << sim.Error().toStdString();
        sim.PointSerial(1);
        QSerialPort* port = Link::Instance().SerialPort();
        port->setProperty("CommPort", QVariant());
        if (!port->isOpen() && !OpenCommPort(port)) return ::testing::AssertionFailure() << "the serial port did not open";
        gLinkConnected = -1;
        gDeviceKind = 1;
        if (!LocateControlUnits(port, nullptr)) return ::testing::AssertionFailure() << "the units were not located";
        gLinkLastState = -1;
        return ::testing::AssertionSuccess();
    }
    // The program's window of that name (a test of the program must not have put a stand-in there).
    template <typename T>
    static T* Window(const char* name) {
        auto* f = forms::Forms::Get<T>(QLatin1String(name));
        if (!f) throw std::runtime_error(std::string("no window ") + name + " of the program's own kind");
        return f;
    }
    // A view as the user finds it: shown (showing a window activates it).
    template <typename T>
    static T* View(const char* name) {
        T* f = Window<T>(name);
        if (f->isHidden()) f->Show();
        return f;
    }
    // A view the user comes to: shown, which activates it, or activated again when it was shown.
    template <typename T>
    static T* Activated(const char* name) {
        T* f = Window<T>(name);
        if (f->isHidden()) f->Show();
        else f->Form_Activate();
        return f;
    }
    // A view loaded afresh: what it reads when it loads is read again.
    template <typename T>
    static T* Reloaded(const char* name) {
        if (forms::Form* loaded = forms::Forms::Find(QLatin1String(name))) forms::Forms::Unload(loaded);
        FlushDeletes();
        return Activated<T>(name);
    }
    // A run window shown again: it runs once per showing (the activation that showing brings; here,
    // without a main window to take the activation in between, the window is activated itself).
    template <typename T>
    static void RunAgain(T* f) {
        ASSERT_NE(f, nullptr);
        f->Hide();
        f->Show();
        f->Form_Activate();
    }
    // Online Scenes holds input back for a moment after a live change: the user's next press or key
    // comes once it takes input again.
    static void UntilPanelTakesInput(frmOLPresets* f) {
        ASSERT_TRUE(progress::Until([f] { return !f->Held(); })) << "Online Scenes never takes input again";
    }
    static void Press(QWidget* w, QEvent::Type type) {
        QMouseEvent e(type, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    static void Key(QWidget* w, int key, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(w, &release);
    }

    void Open(const ActionCase& c, const char* when) {
        PromptLog log;
        c.open(*this);
        EXPECT_TRUE(log.Empty()) << "while the link worked, " << when << ":\n" << log.Dump().toStdString();
    }

    StartupScope startup_;  // the paths and settings the program is started on here, given back
    TempWinDir win_;
    TempProgramFolder app_;
    TempDir dir_;
    QString project_;
};

}  // namespace linkcases
