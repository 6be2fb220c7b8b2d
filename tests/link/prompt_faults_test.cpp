// A device that goes away while the program asks something about it, or while it waits on a reply:
// the question goes with the drop wherever it was asked, an answer given after it never acts (the
// user's file stays, nothing talks to the device), nothing opens the link behind a question about
// it, and each drop is told once, with its own reason.
#include "ActionCases.h"

#include "app/ShowMenus.h"
#include "link/LinkPanels.h"
#include "link/LinkPrompts.h"
#include "shell/mdiStart.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace linkcases;
using F = ActionFixture;

// The visible message box whose text holds `fragment`, if any.
QMessageBox* BoxUp(const QString& fragment) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible() && box->text().contains(fragment)) return box;
    return nullptr;
}

class PromptFaults : public ActionFixture {
protected:
    void TearDown() override {
        ActionFixture::TearDown();
        mdiStart::SetEndProgram(nullptr);
    }
    // The main window, as the program has it: its clock timer and its status panels.
    void LoadMainWindow() {
        mdiStart::SetEndProgram([] {});
        ShowMenus(0, -1, 0, 0);
        ASSERT_NE(mdiStart::Instance(), nullptr);
    }
    // Establish Communications as the user chooses it, told as established; the clock's own ticks
    // are left to the test.
    void Establish(DevSim& sim) {
        sim.PointTelnet();
        PromptLog log;
        pEstablish_Click();
        FlushDeletes();
        if (QTimer* t = ClockTimer()) t->stop();
        ASSERT_NE(gLinkConnected, 0) << log.Dump().toStdString();
        ASSERT_EQ(log.Entries().size(), 1u) << log.Dump().toStdString();
    }
    static int Told(const PromptLog& log) {
        int told = 0;
        for (const PromptLog::Entry& e : log.Entries()) told += e.prompt.text.startsWith(kDropTold) ? 1 : 0;
        return told;
    }
};

// The read-back's Save As: the user types the name of a project that exists, the dialog asks
// whether to replace it, and the device goes away while that question is up. The question goes with
// the drop; a Yes given to it had it stayed chooses nothing; the user's project stays as it was.
TEST_F(PromptFaults, ADropWhileTheReadBackAsksToReplaceAProjectLeavesTheProjectAsItWas) {
    DevSim sim(SystemState());
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    Establish(sim);
    const QString mine = dir_.File(QStringLiteral("mine.tav"));
    ASSERT_TRUE(QFile::copy(project_, mine));
    QFile::setPermissions(mine, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QByteArray before;
    {
        QFile f(mine);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        before = f.readAll();
    }
    bool asked = false;
    bool stayed = false;
    PromptLog log([&](const ui::Prompt& p) -> std::optional<ui::Answer> {
        if (p.kind != ui::PromptKind::FileSave) return std::nullopt;
        ui::Answer a;
        a.cancelled = true;  // should the dialog itself stay up, it is cancelled
        a.whileShown = [&](QWidget* dialog) {
            auto* fd = qobject_cast<QFileDialog*>(dialog);
            ASSERT_NE(fd, nullptr);
            fd->selectFile(mine);
            QTimer watch;
            QObject::connect(&watch, &QTimer::timeout, [&] {
                QMessageBox* box = BoxUp(QStringLiteral("already exists"));
                if (!box) return;
                watch.stop();
                asked = true;
                ASSERT_TRUE(sim.Kill());
                EXPECT_TRUE(TheDropIsTaken());
                // The user answers what is still up.
                if (QPointer<QMessageBox> still = BoxUp(QStringLiteral("already exists"))) {
                    stayed = true;
                    still->button(QMessageBox::Yes)->click();
                }
            });
            watch.start(5);
            // Save: the dialog asks its own question first.
            auto* buttons = fd->findChild<QDialogButtonBox*>();
            ASSERT_NE(buttons, nullptr);
            buttons->button(QDialogButtonBox::Save)->click();
        };
        return a;
    });
    pDecompile_Click();
    if (auto* f = forms::Forms::Find(QStringLiteral("DeCompil"))) f->Form_Activate();
    FlushDeletes();
    ASSERT_TRUE(asked) << log.Dump().toStdString();
    EXPECT_FALSE(stayed) << "the question to replace the project stayed up after the drop";
    ASSERT_TRUE(QFileInfo::exists(mine)) << "the user's project is gone";
    QFile f(mine);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll() == before) << "the user's project was replaced";
    EXPECT_EQ(Told(log), 1) << log.Dump().toStdString();
    EXPECT_EQ(BoxUp(QString()), nullptr);
}

// The user chose to replace a project and the device goes away in the middle of the read: the
// project stays as it was (the read-back's own file goes, and only that).
TEST_F(PromptFaults, ADropInTheMiddleOfTheReadLeavesTheProjectItWasToReplace) {
    DevSim sim(SystemState());
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    Establish(sim);
    const QString mine = dir_.File(QStringLiteral("mine.tav"));
    ASSERT_TRUE(QFile::copy(project_, mine));
    QFile::setPermissions(mine, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QByteArray before;
    {
        QFile f(mine);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        before = f.readAll();
    }
    ASSERT_TRUE(sim.AddFault({{"kind", "hold"}, {"prefix", ":rmu 1"}, {"count", 1}}));
    bool killed = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!sim.TakeHeld(QStringLiteral(":rmu 1"))) return;
        watch.stop();
        killed = sim.Kill();
    });
    watch.start(5);
    PromptLog log([&](const ui::Prompt& p) -> std::optional<ui::Answer> {
        if (p.kind == ui::PromptKind::FileSave) return ui::Answer{ui::vbOK, mine, false};
        return std::nullopt;
    });
    pDecompile_Click();
    if (auto* f = forms::Forms::Find(QStringLiteral("DeCompil"))) f->Form_Activate();
    FlushDeletes();
    ASSERT_TRUE(killed) << log.Dump().toStdString();
    ASSERT_TRUE(QFileInfo::exists(mine)) << "the user's project is gone";
    QFile f(mine);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll() == before) << "the user's project was replaced";
    EXPECT_EQ(QDir(dir_.Path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("~tavsave")), QStringList())
        << "the read-back left its own file";
    EXPECT_EQ(Told(log), 1) << log.Dump().toStdString();
}

// The clock tick asks to set a clock never set, outside any action of the user's; the device is
// killed and back within a second while the question is up. The question goes with the drop, and a
// Yes given to it had it stayed opens nothing and logs in nowhere.
TEST_F(PromptFaults, TheClockTicksQuestionGoesWithTheDropAndItsYesTalksToNothing) {
    LoadMainWindow();
    QJsonObject state = SystemState();
    QJsonObject device = state.value("device").toObject();
    device.remove("clock");  // never set
    state["device"] = device;
    DevSim sim(state);
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    Establish(sim);
    ASSERT_NE(ClockTimer(), nullptr);
    ClockTimer()->setInterval(1000);
    // Set Time opened by a Yes would wait modal: the test closes it and notes it.
    bool setTimeShown = false;
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (forms::Form* f = forms::Forms::Find(QStringLiteral("frmSetTime")); f && f->isVisible()) {
            setTimeShown = true;
            forms::Forms::Unload(f);
        }
    });
    guard.start(20);
    qsizetype logAtRestart = 0;
    bool asked = false;
    bool stayed = false;
    PromptLog log([&](const ui::Prompt& p) -> std::optional<ui::Answer> {
        if (!p.text.contains(QLatin1String("has never been set"))) return std::nullopt;
        asked = true;
        ui::Answer a{ui::vbYes, {}, false};
        a.whileShown = [&](QWidget* dialog) {
            ASSERT_TRUE(sim.Restart()) << sim.Error().toStdString();
            logAtRestart = sim.LogText().size();
            EXPECT_TRUE(TheDropIsTaken());
            stayed = dialog && dialog->isVisible();
        };
        return a;
    });
    timerTime_Timer();
    // What the answer set going has happened: the program's next ticks, and the device has taken
    // whatever reached it.
    EXPECT_TRUE(TicksWhileReading());
    if (forms::Form* f = forms::Forms::Find(QStringLiteral("frmSetTime")); f && f->isVisible()) setTimeShown = true;
    ASSERT_TRUE(sim.Settle());
    ASSERT_TRUE(asked) << log.Dump().toStdString();
    EXPECT_FALSE(stayed) << "the question stayed up after the drop";
    EXPECT_FALSE(setTimeShown) << "a Yes given after the drop opened Set Time";
    EXPECT_FALSE(sim.LogText().mid(logAtRestart).contains(QLatin1String("connect"))) << sim.LogText().mid(logAtRestart).toStdString();
    EXPECT_EQ(Told(log), 1) << log.Dump().toStdString();
    EXPECT_EQ(log.Entries().size(), 2u) << log.Dump().toStdString();
}

// Set Time's own question on Done (the clock edited, not synchronized): the device goes away while
// it is up, and the question goes with it.
TEST_F(PromptFaults, SetTimesSynchronizeQuestionGoesWithTheDrop) {
    DevSim sim(SystemState());
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    Establish(sim);
    auto* f = F::Activated<frmSetTime>("frmSetTime");
    f->txtTime->setText(QStringLiteral("2:30 PM"));
    f->ClockSynchronized = false;
    bool asked = false;
    bool stayed = false;
    const qsizetype sent = sim.Received().size();
    PromptLog log([&](const ui::Prompt& p) -> std::optional<ui::Answer> {
        if (!p.text.contains(QLatin1String("Synchronize now?"))) return std::nullopt;
        asked = true;
        ui::Answer a{ui::vbYes, {}, false};
        a.whileShown = [&](QWidget* dialog) {
            ASSERT_TRUE(sim.Control(QStringLiteral("drop")));
            EXPECT_TRUE(TheDropIsTaken());
            stayed = dialog && dialog->isVisible();
        };
        return a;
    });
    f->Cmd_Done->click();
    FlushDeletes();
    ASSERT_TRUE(asked) << log.Dump().toStdString();
    EXPECT_FALSE(stayed) << "the question stayed up after the drop";
    EXPECT_EQ(sim.Received().size(), sent) << sim.Received().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(Told(log), 1) << log.Dump().toStdString();
}

// Go to Online Mode asks whether to establish communications; while that is unanswered, the clock
// tick opens nothing: the link stays as the user left it.
TEST_F(PromptFaults, NothingOpensTheLinkWhileGoToOnlineModeAsksToEstablish) {
    LoadMainWindow();
    DevSim sim(SystemState());
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    gOnline = 0;
    Establish(sim);  // in Edit Mode: the link is closed again afterwards
    ASSERT_FALSE(LinkIsOpen());
    gSaved = -1;
    ShowMonitorMessage = 0;
    const qsizetype connects = sim.LogText().count(QLatin1String("tcp connect"));
    bool asked = false;
    bool opened = false;
    PromptLog log([&](const ui::Prompt& p) -> std::optional<ui::Answer> {
        if (!p.text.contains(QLatin1String("Are you ready to Establish Communications"))) return std::nullopt;
        asked = true;
        ui::Answer a{ui::vbNo, {}, false};
        a.whileShown = [&](QWidget*) {
            // The clock's ticks while the user reads the question.
            for (int tick = 0; tick < 2; ++tick) {
                timerTime_Timer();
                EXPECT_TRUE(TicksWhileReading());
            }
            opened = LinkIsOpen();
        };
        return a;
    });
    fMonitorMode_Click(1);
    ASSERT_TRUE(sim.Settle());
    ASSERT_TRUE(asked) << log.Dump().toStdString();
    EXPECT_FALSE(opened) << "the clock tick opened the link behind the question";
    EXPECT_EQ(sim.LogText().count(QLatin1String("tcp connect")), connects) << sim.LogText().right(800).toStdString();
}

// A transfer in Edit Mode (the link closed between actions) with the device gone: one message, with
// the reason the link could not be opened again.
TEST_F(PromptFaults, ATransferWithTheDeviceGoneIsToldOnceWhyTheLinkCouldNotBeOpened) {
    struct Case {
        const char* how;
        bool stopped;      // the device there but hung, else gone
        const char* why;   // what the one message must name
    };
    for (const Case& c : {Case{"gone", false, "Cannot connect"}, Case{"hung", true, "Login prompt"}}) {
        SCOPED_TRACE(c.how);
        DevSim sim(SystemState());
        ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
        gOnline = 0;
        ConnectionWaitTime = 1;
        Establish(sim);
        ASSERT_FALSE(LinkIsOpen());
        ASSERT_TRUE(c.stopped ? sim.Stop() : sim.Kill());
        PromptLog log;
        gOnline = 0;
        F::RunAgain(F::Window<Compil>("Compil"));
        FlushDeletes();
        ASSERT_EQ(log.Entries().size(), 1u) << log.Dump().toStdString();
        EXPECT_TRUE(log.Entries()[0].prompt.text.contains(QLatin1String(c.why))) << log.Dump().toStdString();
        EXPECT_FALSE(log.Entries()[0].prompt.text.contains(QLatin1String("connection has been dropped"))) << log.Dump().toStdString();
        gOnline = -1;
    }
}

// A device that goes away while the program waits in the telnet login (for "login: ", or for the
// answer to the login) has given no link. Establish Communications tells once that it could not
// connect (no drop: nothing was established to drop); a transfer in Edit Mode, which opens the link
// again on communications established, tells once that the link could not be opened and why. No
// other message either way, and communications are established again afterwards.
TEST_F(PromptFaults, ADeviceGoneDuringTheLoginIsToldOnce) {
    struct Case {
        LoginWait wait;
        bool reopen;        // a transfer opening the link again, else Establish Communications
        const char* why;    // what the one message names
    };
    for (const Case& c : {Case{LoginWait::Prompt, false, "Not able to connect to IPAddress 127.0.0.1 Port: "},
                          Case{LoginWait::Answer, false, "Not able to connect to IPAddress 127.0.0.1 Port: "},
                          Case{LoginWait::Prompt, true, "Did not get the Login prompt"},
                          Case{LoginWait::Answer, true, "Cannot login to the KPX"}}) {
        SCOPED_TRACE(std::string(c.reopen ? "a transfer reopening the link" : "Establish Communications") +
                     ", dropped while it waits for " + DropInTheLogin::Name(c.wait));
        DevSim sim(SystemState());
        ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
        gOnline = c.reopen ? 0 : -1;
        if (c.reopen) {
            Establish(sim);  // in Edit Mode: the link is closed again afterwards
            ASSERT_FALSE(LinkIsOpen());
        } else {
            sim.PointTelnet();
        }
        // Waits long enough that the drop comes while the program waits.
        ConnectionWaitTime = 60;
        CommunicationDelay = 30;
        ComputeLinkTimeouts();
        PromptLog log;
        {
            const DropInTheLogin drop(sim, c.wait);
            if (c.reopen) F::RunAgain(F::Window<Compil>("Compil"));
            else pEstablish_Click();
            FlushDeletes();
            ASSERT_TRUE(drop.Dropped()) << log.Dump().toStdString();
        }
        ASSERT_EQ(log.Entries().size(), 1u) << log.Dump().toStdString();
        const ui::Prompt& told = log.Entries()[0].prompt;
        EXPECT_TRUE(told.text.contains(QLatin1String(c.why))) << log.Dump().toStdString();
        if (!c.reopen) EXPECT_EQ(told.source, LinkPromptName(LinkPrompt::NotConnected)) << log.Dump().toStdString();
        EXPECT_FALSE(told.text.startsWith(kDropTold)) << log.Dump().toStdString();
        EXPECT_EQ(gLinkConnected, 0);
        EXPECT_FALSE(LinkIsOpen());
        // The program goes on: communications again with the device that is there.
        ResetLink(0.3f);
        gOnline = -1;
        Establish(sim);
        CloseLink();  // before the device goes with the case
    }
}

// A serial line that goes away while the program opens it (in the port's redirect pause) has given
// no link either: Establish Communications tells once that the port could not be opened, and a
// transfer in Edit Mode once that the link could not be opened again, with nothing of a drop or of
// the port's own error besides.
TEST_F(PromptFaults, ALineGoneWhileItOpensIsToldOnce) {
    struct Case {
        bool reopen;      // a transfer opening the link again, else Establish Communications
        const char* why;  // what the one message names
    };
    for (const Case& c : {Case{false, "Not able to Open COM Port 1"}, Case{true, "could not be opened"}}) {
        SCOPED_TRACE(c.reopen ? "a transfer reopening the link" : "Establish Communications");
        DevSim sim(SystemState());
        ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
        sim.PointSerial(1);
        gOnline = c.reopen ? 0 : -1;
        if (c.reopen) {
            PromptLog established;
            pEstablish_Click();  // in Edit Mode: the port is closed again afterwards
            FlushDeletes();
            ASSERT_NE(gLinkConnected, 0) << established.Dump().toStdString();
            ASSERT_FALSE(LinkIsOpen());
        }
        ConnectionWaitTime = 60;  // the pause after opening, which the line's going ends
        PromptLog log;
        bool dropped = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!Link::Instance().SerialPort()->isOpen()) return;
            poll.stop();
            dropped = sim.Control(QStringLiteral("drop"));
        });
        poll.start(5);
        if (c.reopen) F::RunAgain(F::Window<Compil>("Compil"));
        else pEstablish_Click();
        FlushDeletes();
        poll.stop();
        ASSERT_TRUE(dropped) << log.Dump().toStdString();
        ASSERT_EQ(log.Entries().size(), 1u) << log.Dump().toStdString();
        const ui::Prompt& told = log.Entries()[0].prompt;
        EXPECT_TRUE(told.text.contains(QLatin1String(c.why))) << log.Dump().toStdString();
        if (!c.reopen) EXPECT_EQ(told.source, LinkPromptName(LinkPrompt::NotConnected)) << log.Dump().toStdString();
        EXPECT_FALSE(LinkIsOpen());
        // The program goes on: communications again on the line the device offers now.
        ConnectionWaitTime = 0;
        gOnline = -1;
        sim.PointSerial(1);
        PromptLog again;
        pEstablish_Click();
        FlushDeletes();
        EXPECT_NE(gLinkConnected, 0) << again.Dump().toStdString();
        Link::Instance().SerialPort()->close();
        CloseLink();
    }
}

// A device that stops in the middle of a reply during a transfer: the half reply is no reply (no
// "Error -- 5" for it), and the drop is told once, as a reply cut off.
TEST_F(PromptFaults, AReplyCutOffIsNoReplyAndTheDropIsToldOnce) {
    DevSim sim(SystemState());
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    Establish(sim);
    // The first characters of the reply to the first unit's name, the rest long after any wait.
    ASSERT_TRUE(sim.AddFault({{"kind", "split"}, {"prefix", ":RM 3500"}, {"size", 8}, {"ms", 100000}, {"count", 1}}));
    PromptLog log;
    F::RunAgain(F::Window<Compil>("Compil"));
    FlushDeletes();
    ASSERT_EQ(log.Entries().size(), 1u) << log.Dump().toStdString();
    EXPECT_TRUE(log.Entries()[0].prompt.text.startsWith(kDropTold)) << log.Dump().toStdString();
    EXPECT_TRUE(log.Entries()[0].prompt.text.contains(QLatin1String("middle of its reply"))) << log.Dump().toStdString();
}

// A device that is connected and answers nothing when communications are established is not found
// there: the message names the address to check, and no link is said to have dropped.
TEST_F(PromptFaults, SilenceAtTheIdentificationIsADeviceNotFoundNotADrop) {
    DevSim sim(SystemState());
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    ASSERT_TRUE(sim.AddFault({{"kind", "silent"}, {"prefix", ":v"}}));
    sim.PointTelnet();
    PromptLog log;
    pEstablish_Click();
    FlushDeletes();
    ASSERT_EQ(log.Entries().size(), 1u) << log.Dump().toStdString();
    EXPECT_TRUE(log.Entries()[0].prompt.text.startsWith(
        QStringLiteral("Not able to Locate a KPX at IPAddress 127.0.0.1 Port: %1. Verify").arg(sim.Port())))
        << log.Dump().toStdString();
    EXPECT_EQ(gLinkDropped, 0);
    EXPECT_EQ(gLinkConnected, 0);
}

}  // namespace
