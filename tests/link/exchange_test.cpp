// The command exchange on a fake transport: completion, write-backs, retries and the drop, guards,
// split and late replies, the "~" extension and its bound.
#include "FakeDevice.h"
#include "common/Fixtures.h"
#include "common/Progress.h"
#include "common/PromptScript.h"
#include "link/LinkRun.h"
#include "link/SerialComm.h"
#include "platform/forms.h"
#include "platform/profile.h"
#include "app/GenericSupport.h"
#include "app/Preferences.h"
#include "link/DeviceErrors.h"
#include "app/Globals.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QDialog>
#include <QKeyEvent>
#include <QAbstractItemView>
#include <QFile>
#include <QPointer>
#include <QSerialPort>
#include <QRegularExpression>
#include <QTimer>
#include <cmath>
#include <limits>

namespace {

class LinkExchange : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        gCommLogPath = dir_.File("TavCommunication.Log");
        gCommLogEnabled = 0;
        CommunicationDelay = 0.2f;
        ComputeLinkTimeouts();
        gLinkBusy = gLinkDropped = gLinkConnected = gTerminalOpen = 0;
        gLinkLastState = -1;
        fake_.open(QIODevice::ReadWrite | QIODevice::Unbuffered);
        Link::Instance().SetTransportOverride(&fake_, Telnet());
    }
    void TearDown() override {
        Link::Instance().SetTransportOverride(nullptr, false);
        gLinkBusy = gLinkDropped = gLinkConnected = gTerminalOpen = gCommLogEnabled = 0;
        CommunicationDelay = 1.0f;
        ComputeLinkTimeouts();
    }
    bool Telnet() const { return GetParam(); }
    // Sends command with a time-out no test waits out: a reply judged complete returns at once. One
    // that was not judged complete would be waited on, so after the looks of a wait (counted in the
    // program's own time) a guard ends the wait with a line that then shows in the reply.
    QString SendWithoutTimeOut(const QString& command, const QString& marker) {
        const progress::Stall guard([&] { fake_.Push(marker.toLatin1() + "\r\n(waited for the time-out)\r\nOK\r\n"); });
        return SendCommand(command, 0, marker, 3600.0f);
    }
    QStringList LogLines() const {
        QFile f(gCommLogPath);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    TempDir dir_;
    FakeDevice fake_;
};

TEST_P(LinkExchange, DefaultsAreWrittenBackAndLineEndsKept) {
    fake_.Answer("1 OK\r\n");
    QString marker;
    float timeout = -1.0f;
    EXPECT_EQ(SendCommand(nullptr, ":spm", 0, marker, timeout), "1 OK\r\n");
    EXPECT_FLOAT_EQ(timeout, 0.7f);
    EXPECT_EQ(marker, Telnet() ? "OK" : "");
    fake_.Answer("1 OK\r\n");
    timeout = 2.0f;
    SendCommand(nullptr, ":epm", 0, marker, timeout);
    EXPECT_FLOAT_EQ(timeout, 2.0f);
    EXPECT_EQ(fake_.lines, (QStringList{":spm", ":epm"}));
}

TEST_P(LinkExchange, ASplitReplyIsJudgedWhole) {
    // Ended at the last byte, not at the time-out.
    fake_.Answer({{":V\r\n:v 04", 0}, {" 02 10 \r\n", 40}, {"OK\r\n", 80}});
    EXPECT_EQ(SendWithoutTimeOut(":v", ":V").toStdString(), ":V\r\n:v 04 02 10 \r\nOK\r\n");
}

TEST_P(LinkExchange, AnErrorToATagCommandEndsAtItsOk) {
    // Not waited on for the ":RT" that will never come.
    fake_.Answer("ERROR # 13\r\n0 OK\r\n");
    EXPECT_EQ(SendWithoutTimeOut(":rt", ":RT").toStdString(), "ERROR # 13\r\n0 OK\r\n");
    EXPECT_EQ(fake_.lines, QStringList{":rt"});
}

TEST_P(LinkExchange, TwoEmptyAttemptsDropTheLinkOnce) {
    gCommLogEnabled = 1;
    gLinkConnected = -1;  // communications were established on it
    fake_.Silent();
    fake_.Silent();
    {
        PromptScript script;
        script.MsgBox("The connection has been dropped.", ui::vbOK);
        EXPECT_EQ(SendCommand(":v", 0, ":V", 0.2f), "");
    }
    EXPECT_NE(gLinkDropped, 0);
    EXPECT_EQ(gLinkConnected, 0);
    EXPECT_EQ(gLinkLastState, 0);
    EXPECT_EQ(gLinkBusy, 0);
    const QStringList log = LogLines();
    ASSERT_EQ(log.size(), 4);
    EXPECT_TRUE(log[0].endsWith(" -  1 attempt to transmit: :v")) << log[0].toStdString();
    EXPECT_TRUE(log[1].endsWith(" -  1 Received: "));
    EXPECT_TRUE(log[2].endsWith(" -  2 attempt to transmit: :v"));
    EXPECT_TRUE(log[3].endsWith(" -  2 Received: "));
    EXPECT_TRUE(QRegularExpression("^\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d - ").match(log[0]).hasMatch());
    // Dropped: nothing is sent or logged any more, and a second drop says nothing.
    EXPECT_EQ(SendCommand(":G"), "");
    EXPECT_EQ(fake_.lines, (QStringList{":v", ":v"}));
    EXPECT_EQ(LogLines().size(), 4);
    ConnectionDropped();
}

TEST_P(LinkExchange, TheSecondAttemptsReplyIsKept) {
    fake_.Silent();
    fake_.Answer(":ss 01MMMMMM \r\nOK\r\n");
    EXPECT_EQ(SendCommand(":G", 0, "", 0.2f), ":ss 01MMMMMM \r\nOK\r\n");
    EXPECT_EQ(gLinkDropped, 0);
    EXPECT_EQ(fake_.lines.size(), 2);
}

TEST_P(LinkExchange, DeviceErrorsShownOnRequestAndReturnedUnchanged) {
    fake_.Answer("ERROR # 26\r\n0 OK\r\n");
    {
        PromptScript script;
        script.MsgBox(DeviceErrorText(26), ui::vbOK);
        EXPECT_EQ(SendCommand(":pru 3 2 5", -1, "", -1.0f), "ERROR # 26\r\n0 OK\r\n");
    }
    fake_.Answer("ERROR # 26\r\n0 OK\r\n");
    PromptScript none;
    EXPECT_EQ(SendCommand(":pru 3 2 5", 0, "", -1.0f), "ERROR # 26\r\n0 OK\r\n");
}

TEST_P(LinkExchange, BusyLinkAndTerminalOwnerGetNothingWhileTimersTick) {
    // The reply comes only after the third tick of a timer: it comes when the wait keeps the event
    // loop running.
    fake_.AnswerHeld("1 OK\r\n");
    int ticks = 0;
    QString nested = "unset";
    QTimer timer;
    timer.setInterval(40);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        if (ticks == 1) nested = SendCommand(":G");
        if (ticks == 3) fake_.Release();
    });
    timer.start();
    EXPECT_EQ(SendCommand(":spm", 0, "", 30.0f), "1 OK\r\n");
    timer.stop();
    EXPECT_GE(ticks, 3);
    EXPECT_EQ(nested, "");
    EXPECT_EQ(fake_.lines, QStringList{":spm"});

    gTerminalOpen = -1;
    EXPECT_EQ(SendCommand(":G"), "");
    EXPECT_EQ(fake_.lines, QStringList{":spm"});
    EXPECT_EQ(gLinkBusy, 0);
}

TEST_P(LinkExchange, ALateTailNeverCompletesTheNextExchange) {
    // The final "OK" of a reply that timed out arrives during the next exchange, before its own reply.
    // The reply without it is cut off: no reply, and the command is tried again, whose own reply
    // (after the late tail) is the one handed on.
    fake_.Answer({{":mu 1 65 08 5A 1 0 1 0 0 \r\n", 0}});
    fake_.Answer({{"OK\r\n", 0}, {":mu 1 65 08 5A 1 0 1 0 0 \r\nOK\r\n", 50}});
    const QString details = SendCommand(":rmu 1", 0, ":mu", 0.2f);
    EXPECT_TRUE(details.startsWith("OK\r\n:mu 1") || details.startsWith(":mu 1")) << details.toStdString();
    EXPECT_TRUE(details.endsWith("OK\r\n")) << details.toStdString();
    EXPECT_EQ(fake_.lines, (QStringList{":rmu 1", ":rmu 1"}));
    EXPECT_EQ(gLinkDropped, 0);
    fake_.Answer({{"OK\r\n", 0}, {":lt 1 1 1 2 \r\nOK\r\n", 50}});
    const QString reply = SendCommand(":rlt 1", 0, ":lt", 30.0f);
    EXPECT_TRUE(reply.contains(":lt 1 1 1 2")) << reply.toStdString();
    // Left over from an earlier exchange and waiting before the send: discarded.
    fake_.Push("0 OK\r\n");
    fake_.Answer("1 OK\r\n", 50);
    EXPECT_EQ(SendCommand(":epm"), "1 OK\r\n");
}

// A peer that never reads: the line stays queued on the link, whatever the time-out. The wait for
// it to go out is bounded by the exchange's own: the command ends as a failure (no reply, the link
// dropped) while the line is still queued. The test lets the line go only long after that bound
// (it never ends the exchange in time): an unbounded wait would end there, with the line gone.
class UnreadDevice : public FakeDevice {
public:
    qint64 bytesToWrite() const override { return released_ ? 0 : queued_; }
    void Release() {
        released_ = true;
        emit bytesWritten(queued_);
    }
    bool Released() const { return released_; }

protected:
    qint64 writeData(const char* data, qint64 size) override {
        queued_ += size;
        return FakeDevice::writeData(data, size);
    }

private:
    qint64 queued_ = 0;
    bool released_ = false;
};

TEST_P(LinkExchange, ALineThePeerNeverTakesEndsTheCommandWithoutWaitingForIt) {
    gLinkConnected = -1;  // communications were established on it
    UnreadDevice peer;
    peer.open(QIODevice::ReadWrite | QIODevice::Unbuffered);
    Link::Instance().SetTransportOverride(&peer, Telnet());
    const progress::Stall release([&] { peer.Release(); });
    {
        PromptScript script;
        script.MsgBox("The connection has been dropped.", ui::vbOK);
        EXPECT_EQ(SendCommand(":v", 0, "", 0.0f), "");
    }
    EXPECT_FALSE(peer.Released()) << "the command waited until the peer took its line";
    EXPECT_GT(peer.bytesToWrite(), 0);
    EXPECT_NE(gLinkDropped, 0);
    EXPECT_EQ(gLinkBusy, 0);
    Link::Instance().SetTransportOverride(&fake_, Telnet());
}

TEST_P(LinkExchange, AnUnfinishedReplyIsReadOnUntilThreeSeconds) {
    fake_.Answer({{"~", 0}, {"S1133500414243FFFFFFFFFFFFFFFFFFFFFFFF4B\r\n1 OK\r\n", 1200}});
    const QString reply = SendCommand(":RM 3500", 0, "", 0.5f);
    EXPECT_TRUE(reply.endsWith("1 OK\r\n")) << reply.toStdString();
}

// The same wait on both transports: one bound test is enough (over telnet).
class ChatteringDevice : public LinkExchange {};

TEST_P(ChatteringDevice, IsCutOffAtItsBound) {
    // A "~" at once, one after the time-out (0.2 s), one well before the bound (3 s after the send),
    // then nothing until long after it, when the reply would come: read on past the time-out, cut
    // off at the bound. Told by the characters received, each far from the edges it lies between.
    fake_.Answer({{"~", 0}, {"~", 700}, {"~", 1200}, {"~", 9000}, {"\r\n:s? 1 \r\nOK\r\n", 9500}});
    const QString reply = SendCommand(":Q?", 0, "~:s?", 0.2f);
    EXPECT_EQ(reply.toStdString(), "~~~");
    EXPECT_EQ(fake_.lines, QStringList{":Q?"}) << "a chattering device is no silent one: no second attempt";
}

TEST_P(LinkExchange, APortFailureEndsTheExchangeWithoutADrop) {
    // The port worked, then failed: whatever an earlier test left behind, the failure is news.
    fake_.Answer("1 OK\r\n");
    ASSERT_EQ(SendCommand(":G"), "1 OK\r\n");
    fake_.close();
    {
        // Told in words, once: the commands after it meet the same port and say nothing more.
        PromptScript script;
        script.MsgBox("The command \":v\" could not be sent to the device: the ", ui::vbOK);
        EXPECT_EQ(SendCommand(":v"), "");
        EXPECT_EQ(SendCommand(":G"), "");
        EXPECT_EQ(SendCommand(":at?"), "");
        ASSERT_EQ(script.Seen().size(), 1u);
        EXPECT_FALSE(script.Seen()[0].text.contains(QRegularExpression(QStringLiteral("^\\d+$"))));
    }
    EXPECT_EQ(gLinkBusy, 0);
    EXPECT_EQ(gLinkDropped, 0);
}

TEST_P(LinkExchange, APortFailureIsToldOnceForThePollsAndOnceForEachAction) {
    fake_.close();
    PromptScript script;
    script.MsgBox("The command \":G\" could not be sent", ui::vbOK)
        .MsgBox("The command \":ST 14 30 3 1 24 6\" could not be sent", ui::vbOK)
        .MsgBox("The command \":spm\" could not be sent", ui::vbOK)
        .MsgBox("The command \":RM B670\" could not be sent", ui::vbOK);
    // A run of polls: told once.
    EXPECT_EQ(SendCommand(":G"), "");
    EXPECT_EQ(SendCommand(":at?"), "");
    // Each action the user starts is told, though the polls told the same port before; an action
    // tells once however many commands it sends, and one started inside it is part of it.
    {
        LinkAction sync(UserAction::SetClockSynchronize);
        EXPECT_EQ(SendCommand(":ST 14 30 3 1 24 6"), "");
        EXPECT_TRUE(sync.FailureTold());
    }
    {
        LinkAction transfer(UserAction::TransferData);
        EXPECT_FALSE(transfer.FailureTold());
        EXPECT_EQ(SendCommand(":spm"), "");
        {
            LinkAction inner(UserAction::EstablishCommunications);
            EXPECT_EQ(SendCommand(":rmu 1", 0, ":mu"), "");
        }
        EXPECT_EQ(SendCommand(":epm"), "");
    }
    // A transfer's or a read-back's run is one action.
    {
        QWidget window;
        LinkRun run(UserAction::TransferData, &window, [] { return false; });
        EXPECT_EQ(SendCommand(":RM B670"), "");
        EXPECT_EQ(SendCommand(":RM B680"), "");
    }
    // The polls after it say nothing more: the user has heard of this port.
    EXPECT_EQ(SendCommand(":G"), "");
    EXPECT_EQ(script.Seen().size(), 4u);
    EXPECT_EQ(gLinkBusy, 0);
    EXPECT_EQ(gLinkDropped, 0);
}

TEST_P(LinkExchange, ARunOwnsTheLinkAndAfterItsCancelOnlyEpmGoesOut) {
    QWidget window;
    bool cancelled = false;
    LinkRun run(UserAction::TransferData, &window, [&] { return cancelled; });
    // Pending events run before each exchange; a timer's exchange among them gets nothing.
    QString nested = QStringLiteral("unset");
    QTimer::singleShot(0, [&] { nested = SendCommand(":G"); });
    fake_.Answer("1 OK\r\n");
    EXPECT_EQ(SendCommand(":spm"), "1 OK\r\n");
    EXPECT_EQ(nested, "");
    // Cancelled while a silent device is awaited: the exchange in hand ends with its one attempt,
    // and that is no drop.
    fake_.Silent();
    fake_.onLine = [&](const QString& line) {
        if (line == ":rmu 1") QTimer::singleShot(0, [&] { cancelled = true; });  // pressed during the wait
    };
    EXPECT_EQ(SendCommand(":rmu 1", 0, ":mu", 0.3f), "");
    EXPECT_EQ(gLinkDropped, 0);
    EXPECT_TRUE(LinkStopped());
    // Then nothing but ":epm", once: programming mode was on, and is off after it.
    EXPECT_EQ(SendCommand(":rmu 2", 0, ":mu"), "");
    fake_.Answer("1 OK\r\n");
    EXPECT_EQ(SendCommand(":epm"), "1 OK\r\n");
    EXPECT_EQ(SendCommand(":epm"), "");
    EXPECT_EQ(fake_.lines, (QStringList{":spm", ":rmu 1", ":epm"}));
    EXPECT_EQ(gLinkBusy, 0);
}

TEST_P(LinkExchange, ARunWhoseWindowIsUnloadedUnderItEndsAsACancelDoes) {
    // The drop unloads the run's window while the run waits; the window stays until the run returns,
    // and the run sends nothing more but ":epm".
    auto* window = new forms::Form(QStringLiteral("frmRunWindow"), false);
    forms::Forms::Adopt(window);
    QPointer<forms::Form> alive(window);
    {
        forms::Forms::Hold running(window);  // the run is the window's own code
        LinkRun run(UserAction::TransferData, window, [] { return false; });
        fake_.Answer("1 OK\r\n");
        EXPECT_EQ(SendCommand(":spm"), "1 OK\r\n");
        EXPECT_FALSE(LinkStopped());
        forms::Forms::Unload(window);
        FlushDeletes();
        ASSERT_TRUE(alive);
        EXPECT_TRUE(LinkStopped());
        EXPECT_EQ(SendCommand(":rmu 1", 0, ":mu"), "");
        fake_.Answer("1 OK\r\n");
        EXPECT_EQ(SendCommand(":epm"), "1 OK\r\n");
    }
    FlushDeletes();
    EXPECT_FALSE(alive);
    EXPECT_EQ(fake_.lines, (QStringList{":spm", ":epm"}));
    EXPECT_EQ(gLinkBusy, 0);
}

INSTANTIATE_TEST_SUITE_P(Transports, LinkExchange, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Telnet" : "Serial"; });
INSTANTIATE_TEST_SUITE_P(Telnet, ChatteringDevice, ::testing::Values(true));

TEST(LinkTimeouts, DelaysFromTheSettingsAreBoundedAndDerived) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float delay, used;
    } cases[] = {{1.0f, 1.0f}, {0.0f, 0.0f}, {2.5f, 2.5f}, {60.0f, 60.0f}, {-1.0f, 1.0f},
                 {inf, 1.0f},  {-inf, 1.0f}, {std::nanf(""), 1.0f}, {61.0f, 1.0f}};
    for (const Case& c : cases) {
        CommunicationDelay = c.delay;
        ComputeLinkTimeouts();
        EXPECT_FLOAT_EQ(CommunicationDelay, c.used);
        EXPECT_FLOAT_EQ(gPanelLinkTimeout, c.used + 3.0f);
        EXPECT_FLOAT_EQ(gPanelReadTimeout, c.used + 3.0f);
        EXPECT_FLOAT_EQ(gPanelDimmerTimeout, c.used + 0.45f);
        EXPECT_FLOAT_EQ(gAccessoryRetryTimeout, c.used + 3.5f);
        EXPECT_FLOAT_EQ(gProgramUnitTimeout, c.used + 1.5f);
        EXPECT_FLOAT_EQ(DefaultReplyTimeout(), c.used + 0.5f);
    }
    CommunicationDelay = 1.0f;
    ComputeLinkTimeouts();
}

}  // namespace

namespace {

TEST(LinkTimeouts, AnUnusableDelayInTheSettingsFileIsMendedThere) {
    StartupScope startup;
    TempWinDir win;
    TempProgramFolder app;
    qputenv("TAVINOR_APPDIR", QFile::encodeName(app.Path()));
    InitAppPaths();
    for (const char* text : {"1e308", "-2", "inf", "nan"}) {
        ASSERT_TRUE(profile::WritePrivateProfileString("Preferences", "CommunicationDelay", text, gIniPath));
        LoadPreferences();
        ComputeLinkTimeouts();
        EXPECT_FLOAT_EQ(CommunicationDelay, 1.0f) << text;
        EXPECT_EQ(profile::GetPrivateProfileString("Preferences", "CommunicationDelay", "", gIniPath).trimmed(), "1") << text;
    }
    qunsetenv("TAVINOR_APPDIR");
}

}  // namespace

TEST(LinkRunInput, OnlyTheRunsWindowItsPromptsAndTheirPopupsTakeInput) {
    QWidget window, other;
    QDialog prompt;
    auto* choice = new QComboBox(&prompt);
    choice->addItems({"1", "2", "3"});
    window.show();
    other.show();
    LinkRun run(UserAction::TransferData, &window, [] { return false; });
    int taken = 0;
    struct Counter : QObject {
        int* n;
        explicit Counter(int* count) : n(count) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::KeyPress) ++*n;
            return false;
        }
    };
    auto press = [](QWidget* w, Qt::Key k = Qt::Key_Down) {
        QKeyEvent key(QEvent::KeyPress, k, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &key);
    };
    Counter counter(&taken);
    window.installEventFilter(&counter);
    other.installEventFilter(&counter);
    press(&window);
    press(&other);  // another window waits as behind a modal one
    EXPECT_EQ(taken, 1);
    // A right-click's menu there (a box's Cut and Paste) waits too, as the press that brings it does.
    auto* box = new QLineEdit(&other);
    box->show();
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(2, 2), box->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(box, &menu);
    QWidget* opened = QApplication::activePopupWidget();
    EXPECT_EQ(opened, nullptr) << "a context menu opened in a window that waits";
    if (opened) opened->close();
    // A prompt the run shows, and the drop-down list it opens, take the user's keys.
    prompt.setModal(true);
    prompt.show();
    choice->showPopup();
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    QWidget* list = choice->view();
    list->setFocus();
    press(list);
    press(list, Qt::Key_Return);
    EXPECT_EQ(choice->currentIndex(), 1) << "the list's keys went nowhere";
    prompt.hide();
}
