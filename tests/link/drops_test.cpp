// Every action of the user's that waits in the link (each kind of link/LinkActions.h, with a
// transfer and a read-back of each kind the program offers), the device going away at the n-th
// reply of the action's run for every n of it (sampled along long stretches of one command), while
// each of its prompts is read (the prompt shown for real, in its own event loop), while it waits in
// a telnet login, and while it opens the serial line again: the drop is told once and nothing after
// it for the action, the prompt the user was reading goes with the action (no answer to it could
// reach the device), no run reports done or leaves a half-read project, no window stays behind
// (what stands is enumerated), the program establishes communications again and reads the device,
// and the device is out of programming mode once the link is back. Each prompt is also answered
// after the drop, each way it offers besides its close box: the answer writes and removes nothing,
// sends nothing and opens no link. A drop in the login or in the line's opening gave no link: its
// one message is that the device could not be connected. Each row is a case of its own, so CTest
// runs the rows side by side.
#include "ActionCases.h"

#include "horarium/binding/HorariumLibrary.h"
#include "link/LinkPrompts.h"
#include "link/LinkRun.h"
#include "project/Catalogs.h"
#include "readback/frmPnlPower.h"
#include "transfer/BlockFiles.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

namespace {

using namespace linkcases;

class DropTable;
using F = ActionFixture;
QString ReadBackTarget(F& t);

// One action as the drop table runs it. `open` brings its window to where the user acts (none: the
// action opens its own); `act` is the user's action, its whole run; `answers` the user's answers to
// its questions; `done` tells from the prompts of a run that it ended well (the run without a drop
// must, a run with one never); `window` is the action's own window, which a drop unloads; `after`
// checks what a dropped run must not leave behind (`done`: the run had done its work when the link
// dropped). A row over the serial line repeats one over telnet for the other transport's drop (a
// hung-up line): it drops at fewer moments.
struct DropRow {
    std::string name;
    UserAction kind;
    bool serial = false;
    std::function<QJsonObject()> state = SystemState;
    std::function<void(DropTable&, DevSim&)> prepare = {};
    std::function<void(F&)> open = {};
    std::function<void(F&)> act = {};
    std::function<std::optional<ui::Answer>(F&, const ui::Prompt&)> answers = {};
    std::function<bool(const std::vector<PromptLog::Entry>&)> done = {};
    const char* window = nullptr;
    std::function<void(F&, bool done)> after = {};
    bool dialog = false;  // the run shows a modal dialog of its own (a moment to drop at)
};

std::vector<DropRow> Rows();

// A command's word: ":rps", "pdp", "S1" for a memory line.
QString Word(const QString& command) {
    return command.startsWith(QLatin1String("S1")) ? QStringLiteral("S1") : command.section(QLatin1Char(' '), 0, 0);
}
// The words of a run's commands.
QStringList Words(const QStringList& commands) {
    QStringList words;
    for (const QString& c : commands) words << Word(c);
    return words;
}

// What the program's own timers send meanwhile (a view's status poll, the status bar's clock), which
// tick on the wall's time, so that a busy machine's run holds more of them than a quiet one's. A run
// of any row is compared by what its action sent alone. The program's timers running when a run
// begins are its own (those the action starts, a typed level's, a ribbon's, are the action's):
// every exchange whose reply comes in during one of their ticks, or while no action of the user's is
// in progress, is marked by its place among the commands the device received (the device takes a
// command before it answers it, and the link has one exchange in flight).
class TimersOwnSends : public QObject {
public:
    explicit TimersOwnSends(DevSim& sim) {
        connection_ = QObject::connect(&Link::Instance(), &Link::dataArrived, [this, &sim] {
            if (gLinkBusy == 0 || (LinkAction::Current() && ticking_ == 0)) return;
            EXPECT_TRUE(sim.Settle());
            marked_.insert(sim.Received().size() - 1);
        });
        qApp->installEventFilter(this);
    }
    ~TimersOwnSends() override {
        qApp->removeEventFilter(this);
        QObject::disconnect(connection_);
    }
    // A run begins: the timers running now, the program's windows' and the link's, tick meanwhile.
    void RunBegins() {
        running_.clear();
        auto take = [this](const QList<QTimer*>& timers) {
            for (QTimer* t : timers)
                if (t->isActive()) running_.emplace_back(t);
        };
        for (QWidget* w : QApplication::topLevelWidgets()) take(w->findChildren<QTimer*>());
        take(Link::Instance().findChildren<QTimer*>());
    }
    // Whether one of them is ticking now: what is shown now is the timer's (the clock's question of
    // a clock never set), none of the action's prompts.
    bool Ticking() const { return ticking_ > 0; }
    // The commands received from place `from` on, but those a timer of the program's own sent.
    QStringList Without(const QStringList& received, qsizetype from) const {
        QStringList own;
        for (qsizetype i = from; i < received.size(); ++i)
            if (!marked_.count(i)) own << received[i];
        return own;
    }

protected:
    // A tick of one of them is delivered here, between the marks of its start and its end.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Timer) return false;
        auto* t = qobject_cast<QTimer*>(o);
        if (!t || std::find(running_.begin(), running_.end(), t) == running_.end()) return false;
        ++ticking_;
        t->event(e);
        --ticking_;
        return true;
    }

private:
    QMetaObject::Connection connection_;
    std::vector<QPointer<QTimer>> running_;
    int ticking_ = 0;
    std::set<qsizetype> marked_;
};

// The moments to drop at, out of the commands of a whole run (1 for its first reply): every one,
// but of a stretch of one command (memory lines sent or read, a scan over the addresses, the scenes
// of a unit) its first two and its last, and two between, drawn by a fixed seed: those in between run
// the same code with other values, and every kind of moment of the stretch (its start, the command
// repeated, its end) is run. What runs between two different commands is never left out. A row that
// repeats another over its other transport (`sparse`) takes the first and the last of each stretch.
std::vector<int> Moments(const QStringList& commands, bool sparse) {
    std::vector<int> moments;
    std::mt19937 draw(4242);  // the same moments on every run of the suite
    for (int i = 0; i < commands.size();) {
        int end = i;
        while (end + 1 < commands.size() && Word(commands[end + 1]) == Word(commands[i])) ++end;
        const int length = end - i + 1;
        std::set<int> picked;
        if (sparse) {
            picked = {0, length - 1};
        } else if (length <= 5) {
            for (int k = 0; k < length; ++k) picked.insert(k);
        } else {
            picked = {0, 1, length - 1};
            std::uniform_int_distribution<int> between(2, length - 2);
            while (static_cast<int>(picked.size()) < 5) picked.insert(between(draw));
        }
        for (const int k : picked) moments.push_back(i + k + 1);
        i = end + 1;
    }
    return moments;
}

class DropTable : public ActionFixture, public ::testing::WithParamInterface<size_t> {
public:
    void Exec(const QString& sql) { gProjectDB.Execute(sql); }

    // Establish Communications as the user chooses it: told as established and nothing else, the
    // link up.
    ::testing::AssertionResult Establish(const char* when) {
        PromptLog log;
        pEstablish_Click();
        FlushDeletes();
        if (gLinkConnected == 0 || gLinkDropped != 0 || !LinkIsOpen())
            return ::testing::AssertionFailure() << when << ": communications were not established:\n" << log.Dump().toStdString();
        if (log.Entries().size() != 1 || log.Entries()[0].prompt.text != QLatin1String("Communication Established"))
            return ::testing::AssertionFailure() << when << ": establishing told more than that:\n" << log.Dump().toStdString();
        return ::testing::AssertionSuccess();
    }

    // When the device goes away: instead of reply n of the run, or while the run's k-th prompt is
    // up (shown for real: it waits in an event loop of its own).
    struct Moment {
        int reply = 0;
        int prompt = 0;
        // With a prompt: 0, shown for real and closed by the drop; k, answered after the drop with the
        // k-th answer it offers besides its close box's.
        int way = 0;
        bool dialog = false;  // while the action's own modal dialog is up
        std::optional<LoginWait> login;  // while the program waits in the telnet login
        bool lineOpening = false;  // while the program opens the serial line again (its redirect pause)
        QString Describe(const QStringList& commands, int prompts) const {
            if (reply > 0) return QStringLiteral("dropped at reply %1 of %2 (%3)").arg(reply).arg(commands.size()).arg(commands[reply - 1]);
            if (dialog) return QStringLiteral("dropped while the dialog is up");
            if (login) return QStringLiteral("dropped while it waits for ") + QLatin1String(DropInTheLogin::Name(*login));
            if (lineOpening) return QStringLiteral("dropped while the serial line opens again");
            if (way > 0) return QStringLiteral("dropped while prompt %1 of %2 is up, answered after the drop (way %3)").arg(prompt).arg(prompts).arg(way);
            return QStringLiteral("dropped while prompt %1 of %2 is up").arg(prompt).arg(prompts);
        }
    };
    struct Run {
        QStringList commands;  // what the device received during the run
        QStringList actions;   // of those, what the action sent (not a timer of the program's own)
        int prompts = 0;       // how many the run showed
        std::vector<ui::Prompt> shown;  // those prompts (the run without a drop)
        int logins = 0;        // how many telnet logins the run made
        bool lineReopened = false;  // the run closed the serial line and opened it again
        bool dropped = false;  // the device went away at the moment
        std::vector<bool> workDone;  // for each prompt of a run without a drop: a notice after the run's last command
        QStringList acted;     // what an answer given after the drop did: written, removed, sent, connected
        QStringList standing;  // what stands after a run the drop broke off that did not before the row's actions
    };
    // The action's whole run, the device going away at the moment (none: never).
    Run RunWithDropAt(DevSim& sim, const DropRow& r, const Moment& at) {
        if (r.open) Open(ActionCase{r.kind, r.name.c_str(), r.open, r.act}, "opening");
        // (What the opening sent has reached the device and is no part of the run.)
        EXPECT_TRUE(sim.Settle());
        timers_->RunBegins();
        const qsizetype before = sim.Received().size();
        const qsizetype logBefore = sim.LogText().size();
        EXPECT_TRUE(sim.AddFault({{"kind", "drop"}, {"after", at.reply > 0 ? at.reply - 1 : 1000000}, {"count", 1}}));
        int prompts = 0;
        bool droppedAtPrompt = false;
        auto dropNow = [&] {
            droppedAtPrompt = true;
            EXPECT_TRUE(sim.Control(QStringLiteral("drop")));
            WhileShown([] { return gLinkDropped != 0; });
        };
        leftUp_.clear();
        std::vector<qsizetype> receivedAtPrompt;
        std::vector<ui::Prompt> shown;
        // An answer given after the drop: what it may not do is watched from the drop on.
        std::unique_ptr<FolderWatch> watch;
        qsizetype receivedAtTheDrop = 0;
        qsizetype logAtTheDrop = 0;
        // In the login: waits long enough that the drop comes while the program waits.
        const int connectionWait = ConnectionWaitTime;
        const float delay = CommunicationDelay;
        std::unique_ptr<DropInTheLogin> inTheLogin;
        if (at.login) {
            ConnectionWaitTime = 60;
            CommunicationDelay = 30;
            ComputeLinkTimeouts();
            inTheLogin = std::make_unique<DropInTheLogin>(sim, *at.login);
        }
        // The serial line closed and opened again: a close counted, and while the line opens, the
        // device goes. The pause after the close is short, the one after the opening long, so that
        // the drop comes while the program waits there (it ends that pause).
        QSerialPort* line = Link::Instance().SerialPort();
        int closes = 0;
        const QMetaObject::Connection closing = QObject::connect(line, &QIODevice::aboutToClose, [&closes] { ++closes; });
        bool droppedWhileOpening = false;
        QTimer opening;
        if (at.lineOpening) {
            ConnectionWaitTime = 1;
            QObject::connect(&opening, &QTimer::timeout, [&] {
                if (closes == 0) return;
                if (!line->isOpen()) {
                    ConnectionWaitTime = 60;
                    return;
                }
                opening.stop();
                droppedWhileOpening = sim.Control(QStringLiteral("drop"));
            });
            opening.start(5);
        }
        PromptLog log([&](const ui::Prompt& p) -> std::optional<ui::Answer> {
            // A timer of the program's own asks, whenever its tick comes on the wall's time: no prompt
            // of the run's, and no moment to drop at (the moments are the action's).
            if (timers_->Ticking()) return r.answers ? r.answers(*this, p) : std::nullopt;
            // (The simulator is asked while the prompt waits: no poll comes in between.) A question's
            // answer decides what the run does next.
            const bool notice = p.kind == ui::PromptKind::MsgBox && (p.buttons & 7) == ui::vbOKOnly;
            const bool whole = at.reply == 0 && at.prompt == 0 && !at.dialog && !at.login;
            if (whole) receivedAtPrompt.push_back(notice ? sim.Received().size() : -1);
            if (whole) shown.push_back(p);
            std::optional<ui::Answer> answer = r.answers ? r.answers(*this, p) : std::nullopt;
            if (++prompts != at.prompt || droppedAtPrompt) return answer;
            if (at.way > 0) {
                // The device goes while the user reads, and the user's answer comes after the drop.
                dropNow();
                receivedAtTheDrop = sim.Received().size();
                logAtTheDrop = sim.LogText().size();
                watch = std::make_unique<FolderWatch>(QStringList{dir_.Path(), transfer::ImageFolder()},
                                                      QStringList{QFileInfo(gCommLogPath).fileName()},
                                                      QStringList{QStringLiteral("~tavsave*"), QStringLiteral("~tavpart*.run")});
                const QString file = answer && !answer->text.isEmpty() ? answer->text : ReadBackTarget(*this);
                const std::vector<ui::Answer> ways = AnswersBesideTheCloseBox(p, file);
                if (at.way <= static_cast<int>(ways.size())) return ways[static_cast<size_t>(at.way - 1)];
                ADD_FAILURE() << "prompt " << at.prompt << " offers no answer " << at.way << ": " << PromptScript::Describe(p).toStdString();
                return answer;
            }
            // The prompt is shown, and the link drops while the user reads it. Should it stay up, the
            // user answers it: Yes to a question (what goes on with the device).
            ui::Answer shown = answer.value_or(PromptScript::SafeAnswer(p));
            if (p.kind == ui::PromptKind::MsgBox && (p.buttons & 7) == ui::vbYesNo) shown.button = ui::vbYes;
            shown.whileShown = [&dropNow, text = PromptScript::Describe(p)](QWidget* dialog) {
                dropNow();
                if (dialog && dialog->isVisible()) leftUp_ << text;
            };
            return shown;
        });
        whileDialogShown_ = [&] {
            if (at.dialog && !droppedAtPrompt) dropNow();
        };
        try {
            r.act(*this);
        } catch (const std::exception& e) {
            // A view the drop closed while it loaded is not there to act on any more.
            if (gLinkDropped == 0) ADD_FAILURE() << e.what() << "\n" << log.Dump().toStdString();
        }
        if (at.login || at.lineOpening) {
            ConnectionWaitTime = connectionWait;
            CommunicationDelay = delay;
            ComputeLinkTimeouts();
        }
        opening.stop();
        QObject::disconnect(closing);
        // The simulator is asked while the event loop waits: no poll comes in between.
        const QJsonObject fault = sim.SavedState().value("faults").toArray().at(0).toObject();
        EXPECT_TRUE(sim.Control(QStringLiteral("faults clear")));
        Run run;
        EXPECT_TRUE(sim.Settle());
        const QStringList received = sim.Received();
        run.commands = received.mid(before);
        run.actions = timers_->Without(received, before);
        run.prompts = prompts;
        run.shown = shown;
        run.logins = static_cast<int>(sim.LogText().mid(logBefore).count(QLatin1String("tcp < (login)")));
        run.lineReopened = closes > 0 && line->isOpen();
        for (const qsizetype received : receivedAtPrompt) run.workDone.push_back(received == sim.Received().size());
        run.dropped = droppedAtPrompt || droppedWhileOpening || fault.value("count").toInt() == 0 ||
                      (inTheLogin && inTheLogin->Dropped());
        if (watch) {
            run.acted = watch->Changes();
            // (The device has taken whatever reached it before it is read.)
            EXPECT_TRUE(sim.Settle());
            for (const QString& sent : sim.Received().mid(receivedAtTheDrop)) run.acted << QStringLiteral("sent: ") + sent;
            if (sim.LogText().mid(logAtTheDrop).contains(QLatin1String("tcp connect")) || LinkIsOpen())
                run.acted << QStringLiteral("the link opened again");
        }
        FlushDeletes();
        // Every window that stands after the drop, the action's own among them, against what stood
        // before the row's first action: none but the drop's message.
        if (run.dropped)
            for (const QString& w : StandingSince(standingBefore_))
                if (!w.contains(kDropTold)) run.standing << w;
        log_ = log.Entries();
        whileDialogShown_ = {};
        return run;
    }
    // What the user's dialog does while it is up, before the user answers it; false when the dialog
    // went meanwhile.
    static bool WhileDialogShown(const QPointer<QWidget>& dialog) {
        if (whileDialogShown_) whileDialogShown_();
        if (!dialog || !dialog->isVisible()) return false;
        if (gLinkDropped != 0) leftUp_ << dialog->objectName();
        return true;
    }
    // A prompt's own event loop, run until `until` holds: what the program does while the user reads
    // it. It fails in words when `until` never holds over the patience of a wait (common/Progress.h).
    static void WhileShown(const std::function<bool()>& until) {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!until()) return;
            poll.stop();
            // The user reads on a moment: what the program posted meanwhile is carried out.
            QTimer::singleShot(0, &loop, &QEventLoop::quit);
        });
        const progress::Stall never([&] {
            ADD_FAILURE() << "the device went away while a prompt was up, and the program never took the drop";
            loop.quit();
        });
        poll.start(5);
        loop.exec();
    }

    std::vector<PromptLog::Entry> log_;  // the prompts of the last run
    Windows standingBefore_;  // what stood before the row's first action
    TimersOwnSends* timers_ = nullptr;  // the running row's
    static inline std::function<void()> whileDialogShown_;
    static inline QStringList leftUp_;  // the prompts and dialogs of the last run still up after the drop
};

QString Dump(const std::vector<PromptLog::Entry>& log) {
    QStringList lines;
    for (const PromptLog::Entry& e : log)
        lines << PromptScript::Describe(e.prompt) + QStringLiteral("  [during ") +
                     (e.during ? UserActionName(*e.during) : QStringLiteral("no action")) + QLatin1Char(']');
    return lines.isEmpty() ? QStringLiteral("(no prompt)") : lines.join(QLatin1Char('\n'));
}

// The drop's message, whatever it names as the reason (the device gone, or the link it could not
// open again): known by its member of the link's prompts.
bool TellsTheDrop(const ui::Prompt& p) { return p.source == LinkPromptName(LinkPrompt::DropTold); }

int CountTold(const std::vector<PromptLog::Entry>& log) {
    int told = 0;
    for (const PromptLog::Entry& e : log) told += TellsTheDrop(e.prompt) ? 1 : 0;
    return told;
}

// The prompts shown after the one that tells the drop, but those `allowed`.
QStringList ToldAfterTheDrop(const std::vector<PromptLog::Entry>& log, const std::function<bool(const ui::Prompt&)>& allowed) {
    QStringList after;
    bool dropped = false;
    for (const PromptLog::Entry& e : log) {
        if (dropped && !allowed(e.prompt)) after << PromptScript::Describe(e.prompt);
        dropped = dropped || TellsTheDrop(e.prompt);
    }
    return after;
}

TEST_P(DropTable, ADropAtEveryReplyIsToldOnceAndTheProgramGoesOn) {
    const DropRow r = Rows().at(GetParam());
    DevSim sim(r.state());
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    if (r.serial) {
        sim.PointSerial(1);
    } else {
        sim.PointTelnet();
        ConnectionWaitTime = 5;  // the longest a connection may take on a busy machine (no wait once it is up)
    }
    // Replies that come late on a busy machine are no drop (a drop closes the line at once): the
    // time-outs are long enough that no run's exchange is tried twice for slowness.
    CommunicationDelay = 2;
    ComputeLinkTimeouts();
    if (r.prepare) r.prepare(*this, sim);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(Establish("at the start"));
    standingBefore_ = Standing();
    TimersOwnSends timers(sim);
    timers_ = &timers;
    auto wholeRun = [&](const char* when) {
        const Run run = RunWithDropAt(sim, r, {});
        if (r.done) EXPECT_TRUE(r.done(log_)) << when << ", the run ends well:\n" << Dump(log_).toStdString();
        EXPECT_EQ(CountTold(log_), 0) << when << ":\n" << Dump(log_).toStdString();
        FlushDeletes();
        return run;
    };

    // The whole run first: its replies and its prompts are the moments to drop at.
    const Run whole = wholeRun("without a drop");
    const QStringList& commands = whole.commands;
    ASSERT_FALSE(commands.isEmpty()) << "the action sends nothing";
    // What every run is compared by: a row whose action's sends were all taken for the timers'
    // would compare nothing and pass.
    ASSERT_FALSE(whole.actions.isEmpty()) << "of the run's commands, none is the action's own: "
                                          << commands.join(QLatin1Char(' ')).toStdString();
    std::vector<Moment> moments;
    for (const int n : Moments(commands, r.serial)) moments.push_back({n, 0});
    for (int k = 1; k <= whole.prompts; ++k) {
        moments.push_back({0, k});
        const size_t ways = AnswersBesideTheCloseBox(whole.shown.at(static_cast<size_t>(k - 1)), QStringLiteral("x")).size();
        for (int way = 1; way <= static_cast<int>(ways); ++way) moments.push_back({0, k, way});
    }
    if (r.dialog) moments.push_back({0, 0, 0, true});
    if (whole.logins > 0)
        for (const LoginWait wait : {LoginWait::Prompt, LoginWait::Answer}) moments.push_back({0, 0, 0, false, wait});
    if (whole.lineReopened) moments.push_back({0, 0, 0, false, std::nullopt, true});
    bool leftInProgramming = false;
    for (const Moment& at : moments) {
        SCOPED_TRACE(at.Describe(commands, whole.prompts).toStdString());
        if (gLinkConnected == 0 || !LinkIsOpen()) ASSERT_TRUE(Establish("before the run"));
        const Run run = RunWithDropAt(sim, r, at);
        const std::string seen = Dump(log_).toStdString();
        if (!run.dropped) {
            // The run came to its end sooner than the whole run did (a poll or a repeated exchange
            // made that one longer): it must have ended well, and there is no moment left to drop at.
            // A row with no end of its own to look at ended as the whole run did when its action sent
            // the same.
            EXPECT_EQ(CountTold(log_), 0) << seen;
            EXPECT_TRUE(at.reply > 0 && (r.done ? r.done(log_) : Words(run.actions) == Words(whole.actions)))
                << "the run ended before the moment:\n" << run.commands.join(QLatin1Char('\n')).toStdString() << "\n" << seen;
            FlushDeletes();
            continue;
        }
        EXPECT_TRUE(run.standing.isEmpty()) << "stands after the drop: " << run.standing.join(QStringLiteral(" | ")).toStdString() << "\n" << seen;
        if (at.login || at.lineOpening) {
            // Nothing was established to drop: one message, that the device could not be connected
            // (or the line opened), nothing of a drop or of the port's own error besides.
            EXPECT_EQ(log_.size(), 1u) << seen;
            EXPECT_TRUE(!log_.empty() && log_[0].prompt.source == LinkPromptName(LinkPrompt::NotConnected)) << seen;
            EXPECT_EQ(gLinkConnected, 0) << seen;
            EXPECT_FALSE(LinkIsOpen()) << seen;
            FlushDeletes();
            if (r.window) EXPECT_EQ(forms::Forms::Find(QLatin1String(r.window)), nullptr) << r.window << " stays loaded";
            ASSERT_TRUE(Establish("after the drop")) << "the device saw:\n" << sim.LogText().right(1500).toStdString();
            continue;
        }
        EXPECT_TRUE(run.acted.isEmpty()) << "the answer after the drop acted: " << run.acted.join(QStringLiteral(" | ")).toStdString() << "\n" << seen;
        const bool droppedInProgramming = sim.SavedState().value("device").toObject().value("programming").toBool();
        EXPECT_NE(gLinkDropped, 0);
        EXPECT_EQ(gLinkConnected, 0) << "the program holds the link for connected:\n" << seen;
        // Told once, and nothing after it for the action: no failure of its own, no question of a
        // run that went on, no success.
        EXPECT_EQ(CountTold(log_), 1) << seen;
        // The prompt the user read went with the link, and so did the run's own dialog.
        EXPECT_TRUE(leftUp_.isEmpty()) << "still up after the drop: " << leftUp_.join(QStringLiteral(" | ")).toStdString() << "\n" << seen;
        // What may still come after a drop while the user read a prompt that came once the run had
        // sent its last command (a notice on what it read): the run's own last question.
        const bool workDone = at.prompt > 0 && whole.workDone.at(static_cast<size_t>(at.prompt - 1));
        const auto allowed = [&](const ui::Prompt& p) { return workDone && r.done && r.done({PromptLog::Entry{p, std::nullopt}}); };
        EXPECT_TRUE(ToldAfterTheDrop(log_, allowed).isEmpty())
            << "told after the drop: " << ToldAfterTheDrop(log_, allowed).join(QStringLiteral(" | ")).toStdString() << "\n" << seen;
        FlushDeletes();
        if (r.window) EXPECT_EQ(forms::Forms::Find(QLatin1String(r.window)), nullptr) << r.window << " stays loaded";
        // A run the drop broke off says nothing of success and leaves nothing half-made (at a prompt,
        // the run may have been done already).
        if (at.reply > 0 && r.done) EXPECT_FALSE(r.done(log_)) << seen;
        if (r.after) r.after(*this, at.reply == 0 && r.done && r.done(log_));
        // The program goes on: communications again, and the device answers.
        ASSERT_TRUE(Establish("after the drop")) << "the device saw:\n" << sim.LogText().right(1500).toStdString();
        const QString status = SendCommand(QLatin1String(proto::kStatus), 0, QLatin1String(proto::kStatusTag));
        EXPECT_TRUE(status.contains(QLatin1String(proto::kStatusTag))) << status.toStdString();
        // A drop while the run had the device in programming mode leaves it there (no way out was
        // left to send ":epm" on); establishing communications again locates the units in
        // programming mode and leaves it, so the device is out of it once the link is back, and the
        // program knows so.
        const bool programming = sim.SavedState().value("device").toObject().value("programming").toBool();
        EXPECT_FALSE(programming) << "the device is left in programming mode";
        EXPECT_EQ(programming, ProgrammingModeOn());
        leftInProgramming = leftInProgramming || droppedInProgramming;
        if (HasFatalFailure()) return;
    }
    // And the action still runs whole, as it did (the values it sends may have moved on).
    EXPECT_EQ(Words(wholeRun("after the drops").actions).join(QLatin1Char(' ')).toStdString(),
              Words(whole.actions).join(QLatin1Char(' ')).toStdString());
    std::printf("[ %s: %lld replies, %d prompts, %zu moments%s ]\n", r.name.c_str(), static_cast<long long>(commands.size()),
                whole.prompts, moments.size(), leftInProgramming ? ", some dropped it in programming mode" : "");
}

// --- the rows ---------------------------------------------------------------------------------

bool Saw(const std::vector<PromptLog::Entry>& log, const char* text) {
    for (const PromptLog::Entry& e : log)
        if (e.prompt.text.contains(QLatin1String(text))) return true;
    return false;
}

QJsonObject TimeClockSystem() {
    QJsonObject state = SystemState();
    QJsonObject device = state.value("device").toObject();
    device["kind"] = "timeclock";
    device["type"] = 1;
    state["device"] = device;
    state.remove("units");
    state.remove("accessories");
    state.remove("panels");
    return state;
}

// Whether the last transfer ended in Monitor Mode.
bool gWentOnline = false;

void Transfer(F&) { gWentOnline = RunTransfer(); }

std::optional<ui::Answer> NoOnlineMode(const ui::Prompt& p) {
    if (p.text.contains(QLatin1String("Do you want to go to Online Mode?"))) return ui::Answer{ui::vbNo, {}, false};
    return std::nullopt;
}
// The user takes Online Mode where it is offered after the link dropped: nothing may come of it.
std::optional<ui::Answer> OnlineModeOnlyAfterADrop(const ui::Prompt& p) {
    if (p.text.contains(QLatin1String("Do you want to go to Online Mode?"))) return ui::Answer{gLinkDropped != 0 ? ui::vbYes : ui::vbNo, {}, false};
    return std::nullopt;
}

bool TransferDone(const std::vector<PromptLog::Entry>& log) { return Saw(log, "Do you want to go to Online Mode?"); }

DropRow TransferRow(std::string name, bool serial, std::function<QJsonObject()> state, std::function<void()> options) {
    return {std::move(name), UserAction::TransferData, serial, std::move(state),
            [options](DropTable&, DevSim&) {
                SmallProject();
                options();
            },
            {}, Transfer, [](F&, const ui::Prompt& p) { return OnlineModeOnlyAfterADrop(p); }, TransferDone, "Compil",
            // Monitor Mode on a link that dropped would show the model of a device no longer there.
            [](F&, bool) { EXPECT_FALSE(gWentOnline) << "Monitor Mode taken over a link that dropped"; }};
}

QString ReadBackTarget(F& t) { return t.dir_.File(QStringLiteral("back.tav")); }

// Decompile, as the user starts it; with panels, the highest panel address asked for is 1.
void ReadBack(F& t, bool panels) {
    QFile::remove(ReadBackTarget(t));  // what an earlier run read
    QTimer pick;
    QObject::connect(&pick, &QTimer::timeout, [&pick] {
        QPointer<frmPnlPower> dialog = dynamic_cast<frmPnlPower*>(forms::Forms::Find(QStringLiteral("frmPnlPower")));
        if (!dialog || !dialog->isVisible()) return;
        pick.stop();  // the user answers it once
        if (!DropTable::WhileDialogShown(dialog.data())) return;
        dialog->cmbAddress->setCurrentIndex(0);
        dialog->cmdOK->click();
    });
    if (panels) pick.start(5);
    pDecompile_Click();
    if (auto* f = forms::Forms::Find(QStringLiteral("DeCompil"))) f->Form_Activate();
}

// `transferred`: what the read-back reads is a project transferred first (else the system holds no
// project's name, and its time-clock data is not read).
DropRow ReadBackRow(std::string name, bool serial, std::function<QJsonObject()> state, bool panels, bool transferred = true) {
    DropRow r{std::move(name), UserAction::ReadBack, serial, std::move(state)};
    r.prepare = [transferred](DropTable& t, DevSim& sim) {
        if (!transferred) return;
        SmallProject();
        Everything();
        ASSERT_TRUE(t.Establish("before the transfer"));
        PromptLog log(NoOnlineMode);
        Transfer(t);
        ASSERT_TRUE(TransferDone(log.Entries())) << log.Dump().toStdString();
        FlushDeletes();
        // And a calendar day the month does not have, which the read-back names in a notice.
        QJsonObject state = sim.SavedState();
        QJsonArray memory = state.value("memory").toArray();
        memory.append(proto::MemoryRecord(0xB670, QByteArray::fromHex("FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF0")));
        state["memory"] = memory;
        ASSERT_TRUE(sim.LoadState(state));
    };
    r.act = [panels](F& t) { ReadBack(t, panels); };
    r.answers = [panels](F& t, const ui::Prompt& p) -> std::optional<ui::Answer> {
        if (p.kind == ui::PromptKind::FileSave) return ui::Answer{ui::vbOK, ReadBackTarget(t), false};
        if (p.text.contains(QLatin1String("Do you wish to decompile power panel data?")))
            return ui::Answer{panels ? ui::vbYes : ui::vbNo, {}, false};
        if (p.text.contains(QLatin1String("Do you want to go to Edit Mode?"))) return ui::Answer{ui::vbNo, {}, false};
        return std::nullopt;
    };
    r.done = [](const std::vector<PromptLog::Entry>& log) { return Saw(log, "Do you want to go to Edit Mode?"); };
    r.window = "DeCompil";
    r.dialog = panels;  // the highest panel address is asked for
    // A dropped read-back leaves no project behind, but one read whole.
    r.after = [](F& t, bool done) {
        if (!done) {
            EXPECT_FALSE(QFileInfo::exists(ReadBackTarget(t))) << "a partly read project stays";
        }
    };
    return r;
}

// The terminal: three lines typed, each reply awaited (the terminal waits in no exchange: its
// replies come as they come).
void TypeLines(F&) {
    QPointer<frmTerm> term = F::View<frmTerm>("frmTerm");
    for (const char* line : {":v", ":G", ":rt"}) {
        if (!term || gLinkDropped != 0) return;
        const int before = static_cast<int>(term->Text().size());
        for (const QChar ch : QString::fromLatin1(line)) term->TypeKey(QString(ch));
        term->TypeKey(QStringLiteral("\r"));
        if (!progress::Until([&] { return !term || gLinkDropped != 0 || term->Text().mid(before).contains(QLatin1String("OK")); })) {
            ADD_FAILURE() << "no reply to " << line << " in the terminal: " << term->Text().toStdString();
            return;
        }
    }
    if (term) term->cmdDone->click();  // done: the terminal gives the link back
}

DropRow TerminalRow(std::string name, bool serial) {
    DropRow r{std::move(name), UserAction::TerminalLine, serial};
    r.open = [](F&) { F::View<frmTerm>("frmTerm"); };
    r.act = TypeLines;
    r.window = "frmTerm";
    return r;
}

std::vector<DropRow> Rows() {
    std::vector<DropRow> rows;
    // The kinds of transfer the options offer: everything, a part without the control units, and
    // the time clock; over telnet and over the serial line.
    rows.push_back(TransferRow("TransferEverything", false, TransferSystem, Everything));
    rows.push_back(TransferRow("TransferEverythingSerial", true, TransferSystem, Everything));
    rows.push_back(TransferRow("TransferPartWithoutUnitsOrPanels", false, TransferSystem, [] {
        Everything();
        gPartialTransfer = true;
        gProgramUnit.fill(false);
        gProgramPowerPanels = gProgramFileName = false;
        gProgramTimeFeatures.fill(false);
        gProgramTimeFeatures[transfer::ScheduleOfEvents] = true;
    }));
    rows.push_back(TransferRow("TransferToATimeClock", false, TimeClockSystem, Everything));
    // The read-backs: with and without power panels, of a time clock, and of a system that holds no
    // project's name.
    rows.push_back(ReadBackRow("ReadBackWithPanels", false, TransferSystem, true));
    rows.push_back(ReadBackRow("ReadBackWithoutPanelsSerial", true, TransferSystem, false));
    rows.push_back(ReadBackRow("ReadBackOfATimeClock", false, TimeClockSystem, false));
    rows.push_back(ReadBackRow("ReadBackOfASystemNeverTransferred", false, SystemState, false, false));
    rows.push_back(TerminalRow("TerminalLines", false));
    rows.push_back(TerminalRow("TerminalLinesSerial", true));
    // Every other action as the action cases start it.
    const std::vector<ActionCase> cases = Cases();
    for (size_t i = 0; i < cases.size(); ++i) {
        const ActionCase& c = cases[i];
        if (c.kind == UserAction::TransferData || c.kind == UserAction::ReadBack || c.kind == UserAction::TerminalLine) continue;
        if (c.commandsBeforeTheBreak > 0) continue;  // the same action as another case, for a port that breaks later
        DropRow r{QStringLiteral("%1_%2").arg(UserActionName(c.kind)).arg(i).toStdString(), c.kind};
        r.open = c.open;
        r.act = c.act;
        r.answers = c.answers;
        rows.push_back(r);
        // Establishing over the serial line closes the line and opens it again: a moment of its own.
        if (c.kind == UserAction::EstablishCommunications) {
            r.name = "EstablishCommunicationsSerial";
            r.serial = true;
            rows.push_back(r);
        }
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(EveryActionThatWaitsInTheLink, DropTable, ::testing::Range<size_t>(0, Rows().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) { return Rows().at(info.param).name; });

// Every kind of action has its row: a new action that waits in the link fails here until it has one.
TEST(DropTableRows, EveryKindOfActionHasARow) {
    std::set<UserAction> kinds;
    for (const DropRow& r : Rows()) kinds.insert(r.kind);
    for (int i = 0; i < kUserActionCount; ++i)
        EXPECT_TRUE(kinds.count(static_cast<UserAction>(i))) << UserActionName(static_cast<UserAction>(i)).toStdString() << " has no row";
}

}  // namespace
