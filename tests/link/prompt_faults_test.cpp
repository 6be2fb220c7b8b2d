// A device that goes away while the program asks something about it, or while it waits on a reply:
// the question goes with the drop wherever it was asked, an answer given after it never acts (the
// user's file stays, nothing talks to the device), nothing opens the link behind a question about
// it, and each drop is told once, with its own reason.
#include "ActionCases.h"

#include "app/ShowMenus.h"
#include "link/LinkPanels.h"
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

const QLatin1String kDropTold("The connection has been dropped.");

// Waits while the event loop runs, until `done` holds or ms have passed.
bool WaitUntil(const std::function<bool()>& done, int ms = 10000) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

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
                WaitUntil([] { return gLinkDropped != 0; });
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
            WaitUntil([] { return gLinkDropped != 0; });
            stayed = dialog && dialog->isVisible();
        };
        return a;
    });
    timerTime_Timer();
    WaitUntil([] { return false; }, 300);  // what the answer set going has its moment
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
            WaitUntil([] { return gLinkDropped != 0; });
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
                WaitUntil([] { return false; }, 100);
            }
            opened = LinkIsOpen();
        };
        return a;
    });
    fMonitorMode_Click(1);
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
