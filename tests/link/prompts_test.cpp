// Every prompt of the link paths (each member of link/LinkPrompts.h's list), met as the user meets
// it, shown for real, and the device going away while it is up: killed, stopped (hung: connected,
// answering nothing), and killed and back within a second. The rows come from the code's list: a
// member without a row fails, and so does a row whose prompt never showed.
//  - Killed or back: the prompt goes with the drop, the drop is told once and nothing comes after it
//    (an answer the user would have given acts on nothing), and a device that came back is not
//    talked to (no new connection, no command) until the user establishes communications again.
//  - Stopped: nothing can tell the program while nothing talks; the user answers, and whatever talks
//    after it meets the hung device: at most one message, nothing after it.
//  - Answered after the drop: the device is killed and back while the prompt is up, and the user's
//    answer comes after the drop all the same, each answer the prompt offers besides what its close
//    box gives: it acts on nothing (no file written or removed, no command, no connection).
//  - A prompt the link cannot be up behind (the link closed while it is read) is checked to be so.
// After every row what stands is enumerated (every window, the modal one, every file dialog): a
// drop leaves nothing the row put up, and no row leaves a prompt up.
// A prompt shown while the link is open without a member (outside the door) fails every row.
#include "ActionCases.h"

#include "app/Preferences.h"
#include "app/ShowMenus.h"
#include "horarium/binding/HorariumLibrary.h"
#include "link/LinkPanels.h"
#include "link/LinkPrompts.h"
#include "project/Catalogs.h"
#include "project/ProjectFiles.h"
#include "platform/profile.h"
#include "readback/DeCompil.h"
#include "readback/MemoryReadBack.h"
#include "shell/AppStart.h"
#include "transfer/BlockFiles.h"
#include "transfer/MemoryMap.h"
#include "shell/mdiStart.h"

#include <QDir>
#include <QFileDialog>
#include <QJsonDocument>
#include <QPushButton>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace linkcases;
using F = ActionFixture;

// How the device goes away while the prompt is up. Answered: killed and back, and the prompt
// answered after the drop.
enum class Gone { Killed, Stopped, Back, Answered, None };

const char* GoneName(Gone g) {
    switch (g) {
    case Gone::Killed: return "Killed";
    case Gone::Stopped: return "Stopped";
    case Gone::Back: return "Back";
    case Gone::Answered: return "AnsweredAfterTheDrop";
    case Gone::None: return "LinkClosed";
    }
    return "";
}

// The link is up: open, or owned by the terminal on its own port.
bool LinkUp() { return LinkIsOpen() || gTerminalOpen != 0; }

class PromptTable;
QString ReadBackTarget(PromptTable& t);

struct PromptRow {
    LinkPrompt member;
    const char* how;  // how the user meets it, in a few words
    // Shown while the link is up: the device goes away while it is read. Else the row checks that
    // the link is closed whenever it is up.
    bool linkUp = true;
    bool serial = false;
    std::function<QJsonObject()> state = SystemState;
    // Before communications are established (faults, project data, files).
    std::function<void(PromptTable&, DevSim&)> prepare = {};
    bool establish = true;  // Establish Communications first (Monitor Mode, as the fixture has it)
    // After that: brings the window to where the user acts (the prompts it shows are answered).
    std::function<void(PromptTable&, DevSim&)> open = {};
    // The user's action that shows the prompt.
    std::function<void(PromptTable&, DevSim&)> act = {};
    // The user's answers to the prompts on the way, and to the row's own should it stay up (by
    // default: Yes to a question, OK to a notice).
    std::function<std::optional<ui::Answer>(PromptTable&, const ui::Prompt&)> answers = {};
    // The drop's own message: the device goes away first (in `act`), and the message is the prompt.
    bool toldAtTheDrop = false;
    // Prompts that may still come after the drop's message (the user's own next question, on a link
    // that is gone: fragments of their texts).
    std::vector<const char*> mayFollow = {};
    // What the drop must have left as it was.
    std::function<void(PromptTable&, DevSim&, Gone)> after = {};
    // What puts the device back as the row found it (its faults, its state), once it answers again:
    // a hung device takes no control line until it goes on.
    std::function<void(DevSim&)> restore = {};
    // How many answers the prompt offers besides what its close box gives (a question's other
    // buttons, a file chosen): each is given after a drop in a case of its own. Checked against the
    // prompt as it shows.
    int ways = 0;
    // The row's prompt is all its action tells (nothing of a drop besides).
    bool alone = false;
    // A prompt the program keeps for a failure no path can bring (why, in words): no case runs.
    const char* cannotArise = nullptr;
};

std::vector<PromptRow> PromptRows();

struct Case {
    size_t row;
    Gone gone;
    int way = 0;  // Answered: the answer given (1: the first the prompt offers besides its close box's)
};
std::vector<Case> Cases();

class PromptTable : public ActionFixture, public ::testing::WithParamInterface<size_t> {
public:
    void SetUp() override {
        ActionFixture::SetUp();
        gDeviceKind = 0;
        commLogPath_ = gCommLogPath;
        commLogEnabled_ = gCommLogEnabled;
    }
    void TearDown() override {
        gCommLogPath = commLogPath_;
        gCommLogEnabled = commLogEnabled_;
        if (sim_ && sim_->Stopped()) sim_->Continue();
        ActionFixture::TearDown();
        mdiStart::SetEndProgram(nullptr);
        gDebugMode = 0;
        gTemplatePath.clear();
    }

    void Exec(const QString& sql) { gProjectDB.Execute(sql); }
    // The main window, as the program has it: its clock timer, its status panels, its menus.
    void LoadMainWindow() {
        mdiStart::SetEndProgram([] {});
        ShowMenus(0, -1, 0, 0);
        if (QTimer* t = ClockTimer()) t->stop();
    }
    // Establish Communications as the user chooses it: told as established and nothing else.
    ::testing::AssertionResult Establish(const char* when) {
        PromptLog log;
        pEstablish_Click();
        FlushDeletes();
        // The clock's own ticks are the rows' that want them.
        if (QTimer* t = ClockTimer()) t->stop();
        if (gLinkConnected == 0 || gLinkDropped != 0)
            return ::testing::AssertionFailure() << when << ": communications were not established:\n" << log.Dump().toStdString();
        if (log.Entries().size() != 1 || !log.Entries()[0].prompt.text.contains(QLatin1String("Communication Established")))
            return ::testing::AssertionFailure() << when << ": establishing told more than that:\n" << log.Dump().toStdString();
        return ::testing::AssertionSuccess();
    }
    // The device goes away, as the case says.
    void GoAway(Gone gone) {
        DevSim& sim = *sim_;
        switch (gone) {
        case Gone::Killed:
            EXPECT_TRUE(sim.Kill());
            EXPECT_TRUE(TheDropIsTaken());
            break;
        case Gone::Back:
            EXPECT_TRUE(sim.Restart()) << sim.Error().toStdString();
            backAt_ = sim.LogText().size();
            EXPECT_TRUE(TheDropIsTaken());
            break;
        case Gone::Stopped:
            // (A row may have hung it already, to meet its prompt.)
            if (!sim.Stopped()) EXPECT_TRUE(sim.Stop());
            // Nothing answers from now on, however slow or fast the machine: the exchanges that meet
            // the hung device wait out the shortest time-outs the settings allow, not ones long
            // enough for a busy machine's late replies (the delay is given back before communications
            // are established again).
            delayBeforeTheStop_ = CommunicationDelay;
            CommunicationDelay = static_cast<float>(prefs::kCommunicationDelay.least);
            ComputeLinkTimeouts();
            // What goes on while the user reads (a poll, a tick) meets the hung device.
            EXPECT_TRUE(TicksWhileReading());
            break;
        case Gone::Answered:
        case Gone::None: break;
        }
    }

    void Run(const PromptRow& r, Gone gone, int way = 0);
    // The folders whose files an answer after the drop must leave as they are: the project's, where
    // the read-back makes its file, and the working folder of the transfer's files (its logs aside).
    QStringList Watched() const { return {dir_.Path(), transfer::ImageFolder()}; }

    Gone gone_ = Gone::None;  // how the device goes away in this case

    // The open project under a folder whose name is longer than the device keeps.
    void LongProjectPath() {
        const QString folder = dir_.File(QStringLiteral("a folder whose name is longer than the device keeps"));
        QDir().mkpath(folder);
        gProjectPath = QDir(folder).filePath(QStringLiteral("show.tav"));
    }

    std::unique_ptr<DevSim> sim_;
    std::unique_ptr<BrokenPort> broken_;
    bool met_ = false;  // the row's prompt has shown
    float delayBeforeTheStop_ = -1;  // the link's delay before the device was hung, while it is
    qsizetype backAt_ = -1;  // where the log of the device that came back starts
    QString commLogPath_;
    int commLogEnabled_ = 0;
};

QString DumpWithMembers(const std::vector<PromptLog::Entry>& log) {
    QStringList lines;
    for (const PromptLog::Entry& e : log)
        lines << PromptScript::Describe(e.prompt) + QStringLiteral(" [") +
                     (e.prompt.source.isEmpty() ? QStringLiteral("no member") : e.prompt.source) + QLatin1Char(']');
    return lines.isEmpty() ? QStringLiteral("(no prompt)") : lines.join(QLatin1Char('\n'));
}

void PromptTable::Run(const PromptRow& r, Gone gone, int way) {
    gone_ = gone;
    sim_ = std::make_unique<DevSim>(r.state());
    DevSim& sim = *sim_;
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    if (r.serial) {
        sim.PointSerial(1);
    } else {
        sim.PointTelnet();
        ConnectionWaitTime = 5;  // the longest a connection may take on a busy machine (no wait once it is up)
    }
    // Replies that come late on a busy machine are no drop: no exchange is tried twice for slowness.
    CommunicationDelay = 2;
    ComputeLinkTimeouts();
    if (r.prepare) r.prepare(*this, sim);
    ASSERT_FALSE(HasFatalFailure());
    if (r.establish) ASSERT_TRUE(Establish("at the start"));
    // What stands before the row's first action: a drop leaves nothing of the row's standing, the
    // windows its opening put up among it.
    const Windows before = Standing();
    if (r.open) {
        PromptLog opening([&](const ui::Prompt& p) { return r.answers ? r.answers(*this, p) : std::nullopt; });
        r.open(*this, sim);
        ASSERT_FALSE(HasFatalFailure());
    }

    const QString member = LinkPromptName(r.member);
    bool& met = met_;
    met = false;
    bool openWhileUp = false;
    bool leftUp = false;
    bool stillUpAtTheDrop = false;
    QStringList outside;  // prompts shown on an open link without a member
    std::vector<ui::Answer> ways;  // what the prompt offers besides its close box's answer
    std::unique_ptr<FolderWatch> watch;  // from the drop on, when the answer comes after it
    qsizetype receivedAtTheDrop = 0;
    PromptLog log([&](const ui::Prompt& p) -> std::optional<ui::Answer> {
        if (p.source.isEmpty() && LinkUp()) outside << PromptScript::Describe(p);
        std::optional<ui::Answer> answer = r.answers ? r.answers(*this, p) : std::nullopt;
        if (met || p.source != member) return answer;
        met = true;
        ways = AnswersBesideTheCloseBox(p, ReadBackTarget(*this));
        if (gone == Gone::Answered) {
            // The device goes, and the user's answer comes after the drop.
            openWhileUp = LinkUp();
            GoAway(Gone::Back);
            receivedAtTheDrop = sim.Received().size();
            // (The read-back broken off takes its own new project away, made before the drop, with the
            // note in the working folder that tells a later start of it.)
            watch = std::make_unique<FolderWatch>(Watched(), QStringList{QFileInfo(gCommLogPath).fileName()},
                                                  QStringList{QStringLiteral("~tavsave*"), QStringLiteral("~tavpart*.run")});
            if (way >= 1 && way <= static_cast<int>(ways.size())) return ways[static_cast<size_t>(way - 1)];
            return answer;
        }
        ui::Answer shown = answer.value_or(PromptScript::SafeAnswer(p));
        if (!answer) {
            // What the user answers should it stay up: what goes on with the device.
            switch (p.buttons & 7) {
            case ui::vbYesNo:
            case ui::vbYesNoCancel: shown.button = ui::vbYes; break;
            case ui::vbAbortRetryIgnore: shown.button = ui::vbRetry; break;
            default: shown.button = ui::vbOK; break;
            }
            shown.cancelled = false;
        }
        shown.whileShown = [&, gone](QWidget* dialog) {
            openWhileUp = LinkUp();
            if (r.toldAtTheDrop) {
                // The drop's message stays while it is read, and nothing opens the link meanwhile.
                EXPECT_TRUE(TicksWhileReading());
                stillUpAtTheDrop = dialog && dialog->isVisible();
                return;
            }
            if (!r.linkUp) return;
            GoAway(gone);
            leftUp = dialog && dialog->isVisible() && gLinkDropped != 0;
        };
        return shown;
    });
    // A row that hangs (a window left waiting modal) fails instead of holding the run. What decides
    // is progress, not the clock: each look of the program's own time (common/Progress.h) finds
    // whether a prompt was told or the device logged a line since the last; after a long run of looks
    // that found nothing, what is modal is closed. A busy machine makes slow progress; a hang makes
    // none, and no wait of the program's own (a time-out, the terminal's drain) comes near that many
    // looks.
    constexpr int kLooksWithoutProgress = 120;
    const progress::Stall watchdog(
        [&] {
            ADD_FAILURE() << "the row made no progress over " << kLooksWithoutProgress
                          << " looks (no prompt told, nothing the device logged): what waits modal is closed";
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->isModal()) {
                    if (auto* f = qobject_cast<forms::Form*>(w)) forms::Forms::Unload(f);
                    else if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
                    else w->close();
                }
        },
        kLooksWithoutProgress, [&] { return static_cast<long long>(log.Entries().size()) + sim.LogText().size(); });
    try {
        if (r.act) r.act(*this, sim);
    } catch (const std::exception& e) {
        // A view the drop closed while it loaded is not there to act on any more.
        if (gLinkDropped == 0) ADD_FAILURE() << e.what() << "\n" << DumpWithMembers(log.Entries()).toStdString();
    }
    FlushDeletes();
    const std::vector<PromptLog::Entry> entries = log.Entries();
    const std::string seen = DumpWithMembers(entries).toStdString();
    ASSERT_TRUE(met) << "the row never showed " << member.toStdString() << ":\n" << seen << "\nthe device received: "
                     << sim.Received().mid(sim.Received().size() - 12).join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(outside.isEmpty()) << "shown on an open link outside the door: " << outside.join(QStringLiteral(" | ")).toStdString();
    if (r.linkUp && !r.toldAtTheDrop)
        EXPECT_EQ(static_cast<int>(ways.size()), r.ways)
            << member.toStdString() << " offers " << ways.size() << " answers besides its close box's: give its row as many ways";
    if (r.alone) EXPECT_EQ(entries.size(), 1u) << "told more than " << member.toStdString() << ":\n" << seen;

    int told = 0;
    QStringList afterTheDrop;
    for (const PromptLog::Entry& e : entries) {
        const bool allowed = std::any_of(r.mayFollow.begin(), r.mayFollow.end(),
                                         [&](const char* f) { return e.prompt.text.contains(QLatin1String(f)); });
        if (told > 0 && !allowed) afterTheDrop << PromptScript::Describe(e.prompt);
        told += e.prompt.text.startsWith(kDropTold) || e.prompt.source == LinkPromptName(LinkPrompt::DropTold) ? 1 : 0;
    }
    EXPECT_LE(told, 1) << seen;
    EXPECT_TRUE(afterTheDrop.isEmpty()) << "told after the drop: " << afterTheDrop.join(QStringLiteral(" | ")).toStdString() << "\n" << seen;
    // What stands: after a drop, nothing the row put up (the link's windows went with it); after
    // any row, no prompt and no modal window.
    const bool dropped = gone == Gone::Killed || gone == Gone::Back || gone == Gone::Answered;
    QStringList standing;
    for (const QPointer<QWidget>& w : Standing())
        if (w && std::find(before.begin(), before.end(), w) == before.end() && (dropped || qobject_cast<QDialog*>(w.data())))
            standing << DescribeWindow(w);
    if (QWidget* modal = QApplication::activeModalWidget()) standing << QStringLiteral("modal: ") + DescribeWindow(modal);
    EXPECT_TRUE(standing.isEmpty()) << "stands after the row: " << standing.join(QStringLiteral(" | ")).toStdString() << "\n" << seen;
    if (gone == Gone::Answered) {
        // The answer given after the drop acted on nothing.
        ASSERT_NE(watch, nullptr) << seen;
        EXPECT_TRUE(watch->Changes().isEmpty())
            << "the answer after the drop wrote or removed: " << watch->Changes().join(QStringLiteral(" | ")).toStdString() << "\n" << seen;
        EXPECT_NE(gLinkDropped, 0) << "the link was opened again after the drop\n" << seen;
        EXPECT_FALSE(LinkUp()) << "the link was opened again after the drop\n" << seen;
        // (The device has taken whatever reached it before it is read.)
        EXPECT_TRUE(sim.Settle()) << "the device that came back does not answer: what reached it is not known";
        EXPECT_EQ(sim.Received().size(), receivedAtTheDrop) << "sent after the drop";
    }

    if (r.toldAtTheDrop) {
        EXPECT_TRUE(stillUpAtTheDrop) << "the drop's own message went before it was read";
        EXPECT_EQ(told, 1) << seen;
    } else if (!r.linkUp) {
        EXPECT_FALSE(openWhileUp) << member.toStdString() << " is up while the link is open: it needs a row that drops the link";
    } else if (dropped) {
        EXPECT_TRUE(openWhileUp) << member.toStdString() << " was up on a closed link: its row is one of the closed link's";
        EXPECT_NE(gLinkDropped, 0) << seen;
        EXPECT_EQ(told, 1) << seen;
        EXPECT_FALSE(leftUp) << member.toStdString() << " stayed up after the drop\n" << seen;
    }
    if (gone == Gone::Back || gone == Gone::Answered) {
        EXPECT_GE(backAt_, 0) << "the device was never killed and brought back";
    }
    if (backAt_ >= 0) {
        // The device that came back is not talked to until the user establishes communications.
        EXPECT_TRUE(sim.Settle()) << "the device that came back does not answer: what reached it is not known";
        const QString since = sim.LogText().mid(backAt_);
        EXPECT_FALSE(since.contains(QLatin1String("connect")) || since.contains(QLatin1String(" < ")))
            << "the device that came back was talked to:\n" << since.toStdString();
    }
    if (r.after) r.after(*this, sim, gone);
    ASSERT_FALSE(HasFatalFailure());
    // The program goes on: communications again with the device that is there, and it answers.
    if (sim.Stopped()) EXPECT_TRUE(sim.Continue());
    if (r.restore && sim.Running()) r.restore(sim);
    if (delayBeforeTheStop_ >= 0) {
        CommunicationDelay = delayBeforeTheStop_;
        ComputeLinkTimeouts();
    }
    if (sim.Running()) {
        if (r.serial) sim.PointSerial(1);
        else sim.PointTelnet();
        forms::Forms::DestroyAll();  // what the row left open (Set Time, the terminal) is closed first
        FlushDeletes();
        gOnline = -1;  // in Monitor Mode, where the link stays open
        EXPECT_TRUE(Establish("after the drop"));
        const QString status = SendCommand(QLatin1String(proto::kStatus), 0, QLatin1String(proto::kStatusTag));
        EXPECT_TRUE(status.contains(QLatin1String(proto::kStatusTag))) << status.toStdString();
    }
}

TEST_P(PromptTable, ThePromptGoesWithTheDropAndItsAnswerActsOnNothing) {
    const Case c = Cases().at(GetParam());
    const PromptRow r = PromptRows().at(c.row);
    Run(r, c.gone, c.way);
}

// --- the rows ---------------------------------------------------------------------------------

bool Saw(const PromptLog& log, const char* text) {
    for (const PromptLog::Entry& e : log.Entries())
        if (e.prompt.text.contains(QLatin1String(text))) return true;
    return false;
}

std::optional<ui::Answer> Button(int b) { return ui::Answer{b, {}, false}; }

// The state with the device's settings changed.
std::function<QJsonObject()> WithDevice(QJsonObject changes, std::function<QJsonObject()> base = SystemState) {
    return [changes, base] {
        QJsonObject state = base();
        QJsonObject device = state.value("device").toObject();
        for (auto it = changes.begin(); it != changes.end(); ++it) {
            if (it.value().isNull()) device.remove(it.key());
            else device[it.key()] = it.value();
        }
        state["device"] = device;
        return state;
    };
}
std::function<QJsonObject()> WithAccessory(QJsonObject accessory) {
    return [accessory] {
        QJsonObject state = SystemState();
        state["accessories"] = QJsonArray{accessory};
        return state;
    };
}

// A watch on the device's held reply, for a row that acts while the program waits; gone with its case.
QPointer<QTimer> gHeldWatch;

void AddFault(DevSim& sim, QJsonObject fault) { EXPECT_TRUE(sim.AddFault(fault)) << QJsonDocument(fault).toJson().toStdString(); }

// The user's answer to the prompts whose text holds `fragment`.
std::function<std::optional<ui::Answer>(PromptTable&, const ui::Prompt&)> Answering(std::vector<std::pair<const char*, int>> answers) {
    return [answers](PromptTable&, const ui::Prompt& p) -> std::optional<ui::Answer> {
        for (const auto& [fragment, button] : answers)
            if (p.text.contains(QLatin1String(fragment))) return ui::Answer{button, {}, false};
        return std::nullopt;
    };
}

// Edit Mode, communications established there (the link closed again between actions).
void EditModeEstablished(PromptTable& t, DevSim&) {
    gOnline = 0;
    ASSERT_TRUE(t.Establish("in Edit Mode"));
    ASSERT_FALSE(LinkIsOpen());
}

// The transfer's answers: no Online Mode at its end unless a row says so.
std::optional<ui::Answer> TransferAnswers(PromptTable&, const ui::Prompt& p) {
    if (p.text.contains(QLatin1String("Do you want to go to Online Mode?"))) return Button(ui::vbNo);
    return std::nullopt;
}

// A transfer of the small project, everything chosen.
PromptRow TransferRow(LinkPrompt member, const char* how, std::function<void(PromptTable&, DevSim&)> prepare = {}) {
    PromptRow r{member, how};
    r.state = TransferSystem;
    // Communications are established first: what the row sets (a fault) is the transfer's.
    r.open = [prepare](PromptTable& t, DevSim& sim) {
        SmallProject();
        Everything();
        if (prepare) prepare(t, sim);
    };
    r.act = [](PromptTable&, DevSim&) { RunTransfer(); };
    r.answers = TransferAnswers;
    return r;
}

QString ReadBackTarget(PromptTable& t) { return t.dir_.File(QStringLiteral("back.tav")); }
// A folder the user names in the Save As dialog that is not there.
QString MissingFolder(PromptTable& t) { return t.dir_.File(QStringLiteral("not made")); }

// The read-back's answers: the file it makes, no power panels, no Edit Mode at its end, unless the
// row answers first.
std::optional<ui::Answer> ReadBackAnswers(PromptTable& t, const ui::Prompt& p) {
    if (p.kind == ui::PromptKind::FileSave) return ui::Answer{ui::vbOK, ReadBackTarget(t), false};
    if (p.text.contains(QLatin1String("Do you wish to decompile power panel data?"))) return Button(ui::vbNo);
    if (p.text.contains(QLatin1String("Do you want to go to Edit Mode?"))) return Button(ui::vbNo);
    return std::nullopt;
}

void RunReadBack() {
    pDecompile_Click();
    if (auto* f = forms::Forms::Find(QStringLiteral("DeCompil"))) f->Form_Activate();
}

// A read-back of a project transferred first (so the system holds a project's name). `whole`: the
// prompt comes once the device's data is all read (the project is then kept).
PromptRow ReadBackRow(LinkPrompt member, const char* how, bool whole = false) {
    PromptRow r{member, how};
    r.state = TransferSystem;
    r.open = [](PromptTable&, DevSim&) {
        SmallProject();
        Everything();
        RunTransfer();
        FlushDeletes();
    };
    r.act = [](PromptTable&, DevSim&) { RunReadBack(); };
    r.answers = [](PromptTable& t, const ui::Prompt& p) -> std::optional<ui::Answer> {
        if (p.text.contains(QLatin1String("Do you want to go to Online Mode?"))) return Button(ui::vbNo);
        return ReadBackAnswers(t, p);
    };
    // A read-back the drop broke off leaves no project behind, and nothing of its making.
    r.after = [whole](PromptTable& t, DevSim&, Gone gone) {
        if (whole) EXPECT_TRUE(QFileInfo::exists(ReadBackTarget(t))) << "the project read whole is gone";
        else if (gone == Gone::Killed || gone == Gone::Back) EXPECT_FALSE(QFileInfo::exists(ReadBackTarget(t))) << "a partly read project stays";
        EXPECT_TRUE(QDir(t.dir_.Path()).entryList({QStringLiteral("~tavsave*")}, QDir::Files).isEmpty()) << "the read-back left its own file";
    };
    return r;
}

// Online Scenes, opened.
void OpenScenes(PromptTable&, DevSim&) { F::Reloaded<frmOLPresets>("frmOLPresets"); }

// Set Time, opened as the user opens it.
void OpenSetTime(PromptTable&, DevSim&) { F::Activated<frmSetTime>("frmSetTime"); }

std::vector<PromptRow> PromptRows() {
    std::vector<PromptRow> rows;
    using T = PromptTable;
    auto add = [&rows](PromptRow r) { rows.push_back(std::move(r)); };

    // ---- the link
    {
        PromptRow r{LinkPrompt::DropTold, "a poll of System Status meets the device gone"};
        r.toldAtTheDrop = true;
        r.open = [](T&, DevSim&) { F::Activated<frmSystemStatus>("frmSystemStatus"); };
        r.act = [](T& t, DevSim&) {
            t.GoAway(t.gone_);
            if (gLinkDropped == 0) F::View<frmSystemStatus>("frmSystemStatus")->Timer1_Timer();
        };
        add(r);
    }
    {
        PromptRow r{LinkPrompt::PortFailure, "a poll on a port that takes nothing"};
        r.act = [](T& t, DevSim&) {
            t.broken_ = std::make_unique<BrokenPort>();
            Link::Instance().SetTransportOverride(t.broken_.get(), true);
            F::Activated<frmSystemStatus>("frmSystemStatus")->Timer1_Timer();
        };
        r.after = [](T&, DevSim&, Gone) { Link::Instance().SetTransportOverride(nullptr, false); };
        add(r);
    }
    {
        PromptRow r{LinkPrompt::DeviceError, "Online Scenes reads a scene the device refuses"};
        r.open = [](T&, DevSim& sim) { AddFault(sim, {{"kind", "error"}, {"prefix", ":rps"}, {"n", 12}, {"count", 1}}); };
        r.act = OpenScenes;
        add(r);
    }
    {
        PromptRow r{LinkPrompt::ScanFailure, "Update in the unit details: the device refuses a unit's name"};
        r.open = [](T&, DevSim& sim) {
            F::Activated<frmOLDetails>("frmOLDetails");
            AddFault(sim, {{"kind", "error"}, {"prefix", ":RM 3500"}, {"n", 12}, {"count", 1}});
        };
        r.act = [](T&, DevSim&) { F::View<frmOLDetails>("frmOLDetails")->cmdUpdate->click(); };
        add(r);
    }
    {
        PromptRow r{LinkPrompt::AccessoryNotRecognized, "the accessory details find an accessory of an unknown kind"};
        r.state = WithAccessory({{"address", 3}, {"code", 200}, {"firstByte", 0}, {"rru", QJsonArray{0, 0}}});
        r.act = [](T&, DevSim&) { F::Reloaded<frmOLWSDets>("frmOLWSDets"); };
        add(r);
    }
    {
        PromptRow r{LinkPrompt::AccessoryIncomplete, "the accessory details read a WK-3BT from a device without its settings"};
        r.state = WithAccessory({{"address", 3}, {"code", 97}, {"firstByte", 0}, {"rru", QJsonArray{0, 0}}});
        r.open = [](T&, DevSim& sim) { AddFault(sim, {{"kind", "old_firmware"}}); };
        r.act = [](T&, DevSim&) { F::Reloaded<frmOLWSDets>("frmOLWSDets"); };
        add(r);
    }
    {
        PromptRow r{LinkPrompt::AccessoryFunctionError, "the accessory catalog cannot answer for a function"};
        r.prepare = [](T& t, DevSim&) {
            jet::Database catalog = ProjectWorkspace().OpenDatabase(t.app_.File(QStringLiteral("korvns.mdb")));
            catalog.Execute(QStringLiteral("ALTER TABLE Functions DROP COLUMN DIPsetting"));
            catalog.Close();
        };
        r.act = [](T&, DevSim&) { F::Reloaded<frmOLWSDets>("frmOLWSDets"); };
        add(r);
    }
    {
        PromptRow r{LinkPrompt::ControllersUnsupported, "Update on the controllers tab of a device without controllers"};
        r.open = [](T&, DevSim& sim) {
            F::Reloaded<frmOLWSDets>("frmOLWSDets");
            AddFault(sim, {{"kind", "controllers_unsupported"}});
        };
        r.act = [](T&, DevSim&) { F::View<frmOLWSDets>("frmOLWSDets")->cmdUpdate2->click(); };
        add(r);
    }
    {
        PromptRow r{LinkPrompt::LocateAccessoryError, "the accessory details without the accessory catalog"};
        r.open = [](T& t, DevSim&) { QFile::remove(t.app_.File(QStringLiteral("korvns.mdb"))); };
        r.act = [](T&, DevSim&) { F::Reloaded<frmOLWSDets>("frmOLWSDets"); };
        add(r);
    }
    {
        PromptRow r{LinkPrompt::InvalidPortNumber, "Establish Communications on a port number that names no port"};
        r.linkUp = false;
        r.serial = true;
        r.establish = false;
        r.act = [](T&, DevSim&) {
            COMPort = -1;
            pEstablish_Click();
            COMPort = 1;
        };
        add(r);
    }
    {
        PromptRow r{LinkPrompt::PortChangeQuestion, "another COM port chosen while connected"};
        r.serial = true;
        r.ways = 1;
        r.act = [](T&, DevSim&) { psCOM_Click(2); };
        r.after = [](T&, DevSim& sim, Gone) { sim.PointSerial(1); };
        add(r);
    }
    {
        PromptRow r{LinkPrompt::OtherPortQuestion, "Other COM Port chosen while connected"};
        r.ways = 1;
        r.act = [](T&, DevSim&) { psOtherCom_Click(); };
        add(r);
    }
    {
        PromptRow r{LinkPrompt::TelnetChangeQuestion, "Telnet chosen while connected"};
        r.ways = 1;
        r.act = [](T&, DevSim&) { psTelnet_Click(); };
        add(r);
    }
    {
        PromptRow r{LinkPrompt::TransferSaveQuestion, "Transfer Data with the project changed"};
        r.linkUp = false;
        r.open = EditModeEstablished;
        r.act = [](T&, DevSim&) {
            gSaved = 0;
            pTransfer_Click();
        };
        r.answers = Answering({{"Save Now?", ui::vbNo}, {"overwrite the configuration", ui::vbNo}});
        add(r);
    }
    {
        PromptRow r{LinkPrompt::TransferOverwriteQuestion, "Transfer Data"};
        r.linkUp = false;
        r.open = EditModeEstablished;
        r.act = [](T&, DevSim&) {
            gSaved = -1;
            pTransfer_Click();
        };
        r.answers = Answering({{"overwrite the configuration", ui::vbNo}});
        add(r);
    }
    {
        PromptRow r{LinkPrompt::ValuesDoNotFit, "Transfer Data of a project holding a fade the system does not take"};
        r.linkUp = false;
        r.open = [](T& t, DevSim& sim) {
            EditModeEstablished(t, sim);
            gProjectDB.Execute(QStringLiteral("UPDATE Scenes SET Fade = 200 WHERE ID = 1"));
        };
        r.act = [](T&, DevSim&) { pTransfer_Click(); };
        add(r);
    }
    {
        PromptRow r{LinkPrompt::EstablishQuestion, "Go to Online Mode after communications in Edit Mode"};
        r.linkUp = false;
        r.open = EditModeEstablished;
        r.act = [](T&, DevSim&) {
            gSaved = -1;
            ShowMonitorMessage = 0;
            fMonitorMode_Click(1);
        };
        r.answers = Answering({{"Are you ready to Establish Communications", ui::vbNo}});
        add(r);
    }
    {
        PromptRow r{LinkPrompt::ClockNeverSet, "the clock tick finds the device's clock never set"};
        r.ways = 1;
        r.state = WithDevice({{"clock", QJsonValue::Null}});
        r.prepare = [](T& t, DevSim&) { t.LoadMainWindow(); };
        r.act = [](T&, DevSim&) {
            ClockTimer()->setInterval(1000);
            timerTime_Timer();
        };
        add(r);
    }
    // ---- Establish Communications
    {
        PromptRow r{LinkPrompt::NotConnected, "Establish Communications with the device gone"};
        r.linkUp = false;
        r.establish = false;
        r.act = [](T&, DevSim& sim) {
            sim.Kill();
            pEstablish_Click();
        };
        add(r);
    }
    {
        // The device goes away while the program waits for its login prompt: nothing was
        // established to drop, and this is all that is told.
        PromptRow r{LinkPrompt::NotConnected, "Establish Communications with the device gone during the login"};
        r.linkUp = false;
        r.establish = false;
        r.alone = true;
        r.act = [](T&, DevSim& sim) {
            ConnectionWaitTime = 60;  // the drop comes while it waits
            const DropInTheLogin drop(sim, LoginWait::Prompt);
            pEstablish_Click();
            EXPECT_TRUE(drop.Dropped());
            ConnectionWaitTime = 5;
        };
        add(r);
    }
    {
        PromptRow r{LinkPrompt::NotLocated, "Establish Communications with a device that answers nothing"};
        r.linkUp = false;
        r.establish = false;
        r.prepare = [](T&, DevSim& sim) { AddFault(sim, {{"kind", "silent"}, {"prefix", ":v"}}); };
        // No reply is coming, however long it is waited for: the identification waits out the
        // shortest time-outs the settings allow.
        r.act = [](T&, DevSim&) {
            const float delay = CommunicationDelay;
            CommunicationDelay = static_cast<float>(prefs::kCommunicationDelay.least);
            ComputeLinkTimeouts();
            pEstablish_Click();
            CommunicationDelay = delay;
            ComputeLinkTimeouts();
        };
        r.restore = [](DevSim& sim) { EXPECT_TRUE(sim.Control(QStringLiteral("faults clear"))); };
        add(r);
    }
    {
        PromptRow r{LinkPrompt::OtherRs232, "Establish Communications with another RS-232 interface"};
        r.linkUp = false;
        r.establish = false;
        r.state = WithDevice({{"type", 0}, {"kind", "other"}});
        r.act = [](T&, DevSim&) { pEstablish_Click(); };
        r.restore = [](DevSim& sim) { EXPECT_TRUE(sim.LoadState(SystemState())); };
        add(r);
    }
    {
        PromptRow r{LinkPrompt::CannotReadMains, "Establish Communications with a device that refuses programming mode"};
        r.linkUp = false;
        r.establish = false;
        r.prepare = [](T&, DevSim& sim) { AddFault(sim, {{"kind", "refuse_spm"}, {"count", 1}}); };
        r.act = [](T&, DevSim&) { pEstablish_Click(); };
        add(r);
    }
    {
        PromptRow r{LinkPrompt::CommunicationEstablished, "Establish Communications in Monitor Mode"};
        r.establish = false;
        r.act = [](T&, DevSim&) { pEstablish_Click(); };
        add(r);
    }
    // ---- the terminal
    {
        PromptRow r{LinkPrompt::TerminalLineEvent, "the terminal's line reports an error"};
        r.serial = true;
        r.ways = 1;
        r.open = [](T&, DevSim&) { F::View<frmTerm>("frmTerm"); };
        // The port's own report (a break, a framing error) cannot come from the simulator's line:
        // it is handed to the window as the port hands it.
        r.act = [](T&, DevSim&) { F::View<frmTerm>("frmTerm")->MSComm1_OnComm(1006); };
        add(r);
    }
    // ---- the online views
    {
        PromptRow r{LinkPrompt::UnitDetailsNotice, "Update in the unit details finds no interface device"};
        r.open = [](T&, DevSim& sim) {
            F::Activated<frmOLDetails>("frmOLDetails");
            sim.LoadState(WithDevice({{"type", 5}})());
        };
        r.act = [](T&, DevSim&) { F::View<frmOLDetails>("frmOLDetails")->cmdUpdate->click(); };
        r.restore = [](DevSim& sim) { EXPECT_TRUE(sim.LoadState(SystemState())); };
        add(r);
    }
    {
        PromptRow r{LinkPrompt::PowerPanelsNotice, "the power panels read a panel that does not respond"};
        r.state = [] {
            QJsonObject state = SystemState();
            QJsonArray panels = state.value("panels").toArray();
            QJsonObject panel = panels.at(0).toObject();
            panel["status"] = 8;
            panels[0] = panel;
            state["panels"] = panels;
            return state;
        };
        r.act = [](T&, DevSim&) { F::Reloaded<frmOLLoadSchedule>("frmOLLoadSchedule"); };
        add(r);
    }
    {
        PromptRow r{LinkPrompt::ScenesNoUnits, "Online Scenes in a system without programmable units"};
        r.state = [] {
            QJsonObject state = SystemState();
            state["units"] = QJsonArray{QJsonObject{{"address", 2}, {"family", 61}, {"zones", 4}}};
            return state;
        };
        r.act = OpenScenes;
        add(r);
    }
    {
        PromptRow r{LinkPrompt::ScenesDebugQuestion, "F6 in Online Scenes"};
        r.ways = 1;
        r.open = OpenScenes;
        r.act = [](T&, DevSim&) { F::Key(F::View<frmOLPresets>("frmOLPresets"), Qt::Key_F6, QString()); };
        r.after = [](T&, DevSim&, Gone gone) {
            if (gone != Gone::Stopped) EXPECT_EQ(gDebugMode, 0) << "an answer after the drop switched debug mode on";
        };
        add(r);
    }
    {
        PromptRow r{LinkPrompt::NoSuperSequence, "the online super sequence of a system that holds none"};
        r.state = [] {
            QJsonObject state = SystemState();
            QByteArray week = QByteArray::fromHex("01020202020203FF");
            week.append(QByteArray(8, char(0xFF)));
            state["memory"] = QJsonArray{proto::MemoryRecord(0xB750, week)};
            return state;
        };
        r.act = [](T&, DevSim&) { F::Reloaded<frmOLSupSeq>("frmOLSupSeq"); };
        add(r);
    }
    {
        PromptRow r{LinkPrompt::AfterHoursUnsupported, "the after-hours view of a device without after-hours mode"};
        r.state = WithDevice({{"firmware", "4.1"}});
        r.act = [](T&, DevSim&) { F::Activated<frmOLT24Data>("frmOLT24Data"); };
        add(r);
    }
    {
        PromptRow r{LinkPrompt::AccessoryUpdateNotice, "Update in the accessory details finds no interface device"};
        r.open = [](T&, DevSim& sim) {
            F::Reloaded<frmOLWSDets>("frmOLWSDets");
            sim.LoadState(WithDevice({{"type", 5}})());
        };
        r.act = [](T&, DevSim&) { F::View<frmOLWSDets>("frmOLWSDets")->cmdUpdate->click(); };
        r.restore = [](DevSim& sim) { EXPECT_TRUE(sim.LoadState(SystemState())); };
        add(r);
    }
    // ---- Set Time
    {
        PromptRow r{LinkPrompt::SetTimeNoTime, "Synchronize without a time"};
        r.open = OpenSetTime;
        r.act = [](T&, DevSim&) {
            auto* f = F::View<frmSetTime>("frmSetTime");
            f->txtTime->clear();
            f->Cmd_Sync->click();
        };
        add(r);
    }
    {
        PromptRow r{LinkPrompt::SetTimeNoDate, "Synchronize with a date that is no date"};
        r.open = OpenSetTime;
        r.act = [](T&, DevSim&) {
            auto* f = F::View<frmSetTime>("frmSetTime");
            f->txtDate->setText(QStringLiteral("31/31/31"));
            f->Cmd_Sync->click();
        };
        add(r);
    }
    {
        PromptRow r{LinkPrompt::SetTimeNotSet, "Synchronize refused by the device"};
        r.open = [](T& t, DevSim& sim) {
            OpenSetTime(t, sim);
            AddFault(sim, {{"kind", "error"}, {"prefix", ":ST"}, {"n", 14}, {"count", 1}});
        };
        r.act = [](T&, DevSim&) {
            auto* f = F::View<frmSetTime>("frmSetTime");
            f->txtTime->setText(QStringLiteral("2:30 PM"));
            f->Cmd_Sync->click();
        };
        add(r);
    }
    {
        PromptRow r{LinkPrompt::SetTimeSet, "Synchronize"};
        r.open = OpenSetTime;
        r.act = [](T&, DevSim&) {
            auto* f = F::View<frmSetTime>("frmSetTime");
            f->txtTime->setText(QStringLiteral("2:30 PM"));
            f->Cmd_Sync->click();
        };
        add(r);
    }
    {
        PromptRow r{LinkPrompt::SetTimeSyncQuestion, "Done with the clock edited"};
        r.ways = 2;
        r.open = OpenSetTime;
        r.act = [](T&, DevSim&) {
            auto* f = F::View<frmSetTime>("frmSetTime");
            f->txtTime->setText(QStringLiteral("2:30 PM"));
            f->ClockSynchronized = false;
            f->Cmd_Done->click();
        };
        add(r);
    }
    // ---- the transfer
    {
        // No step of the run arms the watchdog: it is fired as its timer would, while the transfer waits
        // on the device.
        PromptRow r = TransferRow(LinkPrompt::TransferNoResponse, "the transfer's watchdog fires while it waits on the device");
        r.act = [](T&, DevSim& sim) {
            AddFault(sim, {{"kind", "hold"}, {"prefix", ":spm"}, {"count", 1}});
            QTimer fire;
            QObject::connect(&fire, &QTimer::timeout, [&] {
                if (!sim.TakeHeld(QStringLiteral(":spm"))) return;
                fire.stop();
                auto* timer = F::Window<Compil>("Compil")->findChild<QTimer*>(QStringLiteral("Timer1"));
                ASSERT_NE(timer, nullptr);
                timer->setInterval(1);
                timer->start();
            });
            fire.start(5);
            RunTransfer();
        };
        add(r);
    }
    add(TransferRow(LinkPrompt::ValuesDoNotFit, "a transfer of a value the device cannot keep",
                    [](T& t, DevSim&) { t.Exec(QStringLiteral("UPDATE WeekMap SET Sunday = 257")); }));
    add(TransferRow(LinkPrompt::CompilationFailed, "a transfer the device refuses programming mode",
                    [](T&, DevSim& sim) { AddFault(sim, {{"kind", "refuse_spm"}, {"prefix", ":spm"}, {"count", 1}}); }));
    // The second ":spm" is the locate's: the third is refused.
    add(TransferRow(LinkPrompt::CommunicationsInterrupted, "a transfer refused programming mode after the locate",
                    [](T&, DevSim& sim) { AddFault(sim, {{"kind", "refuse_spm"}, {"prefix", ":spm"}, {"after", 2}, {"count", 1}}); }));
    // The small project's unit 1 is of a code revision whose off scene always turns its zones off.
    add(TransferRow(LinkPrompt::OffSceneNotProgrammable, "a transfer to a unit whose off scene is not programmable"));
    add(TransferRow(LinkPrompt::UnknownAccessories, "a transfer of an accessory the program cannot program"));
    {
        PromptRow r = TransferRow(LinkPrompt::OnlineModeQuestion, "the end of a transfer");
        r.ways = 1;
        // Monitor Mode reads the clock with the main clock's minute-long wait: on a hung device the
        // user says No (what a Yes meets is the clock tick's, which has its own row).
        r.answers = [](T& t, const ui::Prompt& p) -> std::optional<ui::Answer> {
            if (t.gone_ == Gone::Stopped && p.text.contains(QLatin1String("Do you want to go to Online Mode?"))) return Button(ui::vbNo);
            return std::nullopt;
        };
        add(r);
    }
    {
        PromptRow r = TransferRow(LinkPrompt::PathTooLongQuestion, "a transfer of a project in a folder with a long name",
                                  [](T& t, DevSim&) { t.LongProjectPath(); });
        r.ways = 1;
        add(r);
    }
    {
        PromptRow r = TransferRow(LinkPrompt::CompilationCanceled, "No to the long name",
                                  [](T& t, DevSim&) { t.LongProjectPath(); });
        r.answers = [](T& t, const ui::Prompt& p) -> std::optional<ui::Answer> {
            if (p.text.contains(QLatin1String("Path and Filename is too long"))) return Button(ui::vbNo);
            return TransferAnswers(t, p);
        };
        add(r);
    }
    {
        PromptRow r = TransferRow(LinkPrompt::FullPathNotice, "Yes to the long name",
                                  [](T& t, DevSim&) { t.LongProjectPath(); });
        r.answers = [](T& t, const ui::Prompt& p) -> std::optional<ui::Answer> {
            if (p.text.contains(QLatin1String("Path and Filename is too long"))) return Button(ui::vbYes);
            return TransferAnswers(t, p);
        };
        add(r);
    }
    add(TransferRow(LinkPrompt::ImageRefused, "a transfer whose image line the device refuses",
                    [](T&, DevSim& sim) { AddFault(sim, {{"kind", "error"}, {"prefix", "S1"}, {"n", 10}, {"count", 1}}); }));
    add(TransferRow(LinkPrompt::UnitProgrammingStopped, "a transfer whose unit setting the device refuses",
                    [](T&, DevSim& sim) { AddFault(sim, {{"kind", "error"}, {"prefix", ":ptt"}, {"n", 12}, {"count", 1}}); }));
    add(TransferRow(LinkPrompt::UnitMissing, "a transfer of a unit the system lacks", [](T& t, DevSim&) {
        t.Exec(QStringLiteral("UPDATE Units SET Type=6508, Zones=2, Name='Store', Available=-1 WHERE ID=4"));
    }));
    {
        PromptRow r = TransferRow(LinkPrompt::UnitWrongTypeQuestion, "a transfer of a unit of another model than the system's",
                                  [](T& t, DevSim&) { t.Exec(QStringLiteral("UPDATE Units SET Type=6504, Zones=4 WHERE ID=1")); });
        r.ways = 1;
        add(r);
    }
    add(TransferRow(LinkPrompt::AccessoryProgrammingStopped, "a transfer whose accessory setting the device refuses",
                    [](T&, DevSim& sim) { AddFault(sim, {{"kind", "error"}, {"prefix", ":pru"}, {"n", 12}, {"count", 1}}); }));
    add(TransferRow(LinkPrompt::NoAccessoriesToProgram, "a transfer of accessories from a project without any", [](T& t, DevSim&) {
        t.Exec(QStringLiteral("UPDATE Accessories SET Type=0, [Function]=0"));
    }));
    {
        PromptRow r = TransferRow(LinkPrompt::PanelProgrammingNotice, "a transfer to a panel that does not respond");
        r.state = [] {
            QJsonObject state = TransferSystem();
            QJsonArray panels = state.value("panels").toArray();
            QJsonObject panel = panels.at(0).toObject();
            panel["status"] = 8;
            panels[0] = panel;
            state["panels"] = panels;
            return state;
        };
        add(r);
    }
    // ---- the read-back
    for (PromptRow r : {ReadBackRow(LinkPrompt::ReadBackSaveAs, "Decompile: the Save As dialog"),
                        ReadBackRow(LinkPrompt::ReadBackPanelsQuestion, "Decompile: the power panels question"),
                        ReadBackRow(LinkPrompt::EditModeQuestion, "Decompile: Edit Mode at its end", true)}) {
        r.ways = 1;
        add(r);
    }
    {
        // The folder chosen is not there: the read-back asks to make it.
        PromptRow r = ReadBackRow(LinkPrompt::ReadBackPathMissing, "Decompile into a folder that is not there");
        r.ways = 1;
        r.answers = [](T& t, const ui::Prompt& p) -> std::optional<ui::Answer> {
            if (p.kind == ui::PromptKind::FileSave) return ui::Answer{ui::vbOK, MissingFolder(t) + QStringLiteral("/back.tav"), false};
            if (p.text.contains(QLatin1String("Do you want to go to Online Mode?"))) return Button(ui::vbNo);
            return ReadBackAnswers(t, p);
        };
        r.after = [](T& t, DevSim&, Gone gone) {
            if (gone != Gone::Stopped) EXPECT_FALSE(QFileInfo::exists(MissingFolder(t))) << "the folder was made after the drop";
            EXPECT_TRUE(QDir(t.dir_.Path()).entryList({QStringLiteral("~tavsave*")}, QDir::Files).isEmpty()) << "the read-back left its own file";
        };
        add(r);
    }
    {
        // The chosen path in another system's form (a drive letter) would be taken into the
        // current folder, and the read-back says so.
        PromptRow r{LinkPrompt::ReadBackDriveNotAccessible, "Decompile into a file named on a drive"};
        r.cannotArise = "the Save As dialog gives a path of this system, never a drive letter's (the file dialog makes "
                        "a name typed as \"D:\\back.tav\" a file of the folder it shows)";
        add(r);
    }
    {
        PromptRow r = ReadBackRow(LinkPrompt::ReadBackFileRefused, "Decompile into a write-protected project");
        r.ways = 1;
        r.answers = [](T& t, const ui::Prompt& p) -> std::optional<ui::Answer> {
            if (p.kind == ui::PromptKind::FileSave) {
                const QString locked = t.dir_.File(QStringLiteral("locked.tav"));
                if (!QFileInfo::exists(locked)) {
                    QFile f(locked);
                    f.open(QIODevice::WriteOnly);
                    f.write("the user's");
                    f.close();
                    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
                }
                return ui::Answer{ui::vbOK, locked, false};
            }
            if (p.text.contains(QLatin1String("Do you want to go to Online Mode?"))) return Button(ui::vbNo);
            return ReadBackAnswers(t, p);
        };
        add(r);
    }
    {
        PromptRow r = ReadBackRow(LinkPrompt::ReadBackFileFailure, "Decompile without the project template");
        auto open = r.open;
        r.open = [open](T& t, DevSim& sim) {
            open(t, sim);
            gTemplatePath = t.dir_.File(QStringLiteral("no-template.mdb"));
        };
        add(r);
    }
    {
        PromptRow r = ReadBackRow(LinkPrompt::ReadBackCancelled, "Cancel in the read-back");
        r.act = [](T& t, DevSim& sim) {
            AddFault(sim, {{"kind", "hold"}, {"prefix", ":rmu 1"}, {"count", 1}});
            QTimer press;
            QObject::connect(&press, &QTimer::timeout, [&] {
                if (!sim.TakeHeld(QStringLiteral(":rmu 1"))) return;
                press.stop();
                if (auto* f = dynamic_cast<DeCompil*>(forms::Forms::Find(QStringLiteral("DeCompil")))) f->Cmd_Cancel->click();
                sim.Release();
            });
            press.start(5);
            (void)t;
            RunReadBack();
        };
        add(r);
    }
    {
        PromptRow r = ReadBackRow(LinkPrompt::ReadBackPanelLinkNotOpened, "Decompile with power panels: the panel link will not open");
        auto open = r.open;
        r.open = [open](T& t, DevSim& sim) {
            open(t, sim);
            AddFault(sim, {{"kind", "error"}, {"prefix", ":scl"}, {"n", 80}});
        };
        r.answers = [](T& t, const ui::Prompt& p) -> std::optional<ui::Answer> {
            if (p.text.contains(QLatin1String("Do you wish to decompile power panel data?"))) return Button(ui::vbYes);
            if (p.text.contains(QLatin1String("Do you want to go to Online Mode?"))) return Button(ui::vbNo);
            return ReadBackAnswers(t, p);
        };
        r.act = [](T& t, DevSim&) {
            QTimer pick;
            QObject::connect(&pick, &QTimer::timeout, [&pick] {
                forms::Form* dialog = forms::Forms::Find(QStringLiteral("frmPnlPower"));
                if (!dialog || !dialog->isVisible()) return;
                pick.stop();
                if (auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("cmdOK"))) ok->click();
            });
            pick.start(5);
            (void)t;
            RunReadBack();
        };
        r.restore = [](DevSim& sim) { EXPECT_TRUE(sim.Control(QStringLiteral("faults clear"))); };
        add(r);
    }
    {
        PromptRow r = ReadBackRow(LinkPrompt::ReadBackNotice, "Decompile: a calendar day the month does not have", true);
        auto open = r.open;
        r.open = [open](T& t, DevSim& sim) {
            open(t, sim);
            QJsonObject state = sim.SavedState();
            QJsonArray memory = state.value("memory").toArray();
            memory.append(proto::MemoryRecord(0xB670, QByteArray::fromHex("FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF0")));
            state["memory"] = memory;
            ASSERT_TRUE(sim.LoadState(state));
        };
        // The device's data is all in hand by then: the read project may be kept, and its question
        // asked, on a link that is gone.
        r.mayFollow = {"Do you want to go to Edit Mode?"};
        add(r);
    }
    // ---- what the drop table had no moment for: errors of the windows' own data, the terminal's
    // line that will not drain, the transfer's block files, the start screen
    {
        // A folder stands where the log goes: told as soon as the link is between exchanges.
        PromptRow r{LinkPrompt::CommLogNotWritten, "an exchange with a communications log that cannot be written"};
        r.open = [](T& t, DevSim&) {
            gCommLogPath = t.dir_.File(QStringLiteral("TavCommunication.Log"));
            ASSERT_TRUE(QDir().mkpath(gCommLogPath + QStringLiteral("/held")));
            gCommLogEnabled = 1;
        };
        r.act = [](T& t, DevSim&) {
            SendCommand(QLatin1String(proto::kStatus), 0, QLatin1String(proto::kStatusTag));
            EXPECT_TRUE(progress::Until([&t] { return t.met_; })) << "the log that could not be written was never told";
        };
        r.after = [](T&, DevSim&, Gone) { gCommLogEnabled = 0; };
        add(r);
    }
    {
        PromptRow r{LinkPrompt::PortOpenError, "Establish Communications on a port that is no serial line"};
        r.linkUp = false;
        r.serial = true;
        r.establish = false;
        r.prepare = [](T& t, DevSim&) {
            const QString plain = t.dir_.File(QStringLiteral("not-a-line"));
            QFile f(plain);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.close();
            profile::WritePrivateProfileString(QStringLiteral("Ports"), QStringLiteral("COM1"), plain, gIniPath);
        };
        r.act = [](T&, DevSim&) { pEstablish_Click(); };
        r.after = [](T&, DevSim& sim, Gone) { sim.PointSerial(1); };
        add(r);
    }
    {
        PromptRow r{LinkPrompt::EstablishAtStart, "the start screen's Monitor choice"};
        r.linkUp = false;
        r.establish = false;
        r.act = [](T&, DevSim&) {
            mdiStart::SetEndProgram([] {});
            // No notice before monitoring (the start screen reads the settings).
            profile::WritePrivateProfileString(QStringLiteral("Preferences"), QStringLiteral("ShowMonitorMessage"), QStringLiteral("0"), gIniPath);
            auto* start = forms::Forms::Get<AppStart>(QStringLiteral("AppStart"));
            ASSERT_NE(start, nullptr);
            start->Show();
            start->imgHotspot_Click(1);
        };
        r.answers = Answering({{"Are you ready to Establish Communications", ui::vbNo}});
        add(r);
    }
    {
        // The device hangs while the terminal has a long text to send: the line does not drain, and
        // Done asks what to do with what is left.
        PromptRow r{LinkPrompt::TerminalDataNotSent, "Done in the terminal with a text the hung device does not take"};
        r.serial = true;
        r.ways = 2;
        r.open = [](T&, DevSim&) { F::View<frmTerm>("frmTerm"); };
        r.act = [](T& t, DevSim& sim) {
            ASSERT_TRUE(sim.Stop());
            auto* term = F::View<frmTerm>("frmTerm");
            // More than the line holds, in lines of a screen's width (each typed as one input, as a
            // paste or an input method gives it).
            for (int line = 0; line < 1500; ++line) {
                term->TypeKey(QString(79, QLatin1Char('x')));
                term->TypeKey(QStringLiteral("\r"));
            }
            term->cmdDone->click();
            (void)t;
        };
        // A hung device stays hung here: what is left is given up.
        r.answers = [](T& t, const ui::Prompt& p) -> std::optional<ui::Answer> {
            if (p.text.contains(QLatin1String("Data cannot be sent")) && t.gone_ == Gone::Stopped) return Button(ui::vbIgnore);
            return std::nullopt;
        };
        // The hung device would chew on what reached its line long after it runs again, answering
        // each line: it comes back afresh instead, for the program to go on with.
        r.after = [](T&, DevSim& sim, Gone gone) {
            if (gone == Gone::Stopped) EXPECT_TRUE(sim.Restart()) << sim.Error().toStdString();
        };
        add(r);
    }
    {
        PromptRow r{LinkPrompt::ScenesActivateError, "Online Scenes activated on an online database without its scenes"};
        r.open = OpenScenes;
        r.act = [](T&, DevSim&) {
            gOnlineDB.Execute(QStringLiteral("DROP TABLE Scenes"));
            F::Activated<frmOLPresets>("frmOLPresets");
        };
        add(r);
    }
    {
        PromptRow r{LinkPrompt::ScenesUnitError, "another unit chosen in Online Scenes without the online presets"};
        r.open = OpenScenes;
        r.act = [](T&, DevSim&) {
            gOnlineDB.Execute(QStringLiteral("DROP TABLE Presets"));
            // Another unit chosen from the keyboard, as the user chooses it.
            auto* f = F::View<frmOLPresets>("frmOLPresets");
            const bool last = f->UnitsInSystem->currentIndex() == f->UnitsInSystem->count() - 1;
            F::Key(f->UnitsInSystem, last ? Qt::Key_Up : Qt::Key_Down, QString());
        };
        add(r);
    }
    {
        PromptRow r{LinkPrompt::ScenesZoneRangeError, "the zone-range button of Online Scenes without the online presets"};
        r.open = OpenScenes;
        r.act = [](T&, DevSim&) {
            gOnlineDB.Execute(QStringLiteral("DROP TABLE Presets"));
            F::View<frmOLPresets>("frmOLPresets")->Cmd_znrange->click();
        };
        add(r);
    }
    {
        PromptRow r{LinkPrompt::ScenesSaveError, "Save in Online Scenes without the online presets"};
        r.open = OpenScenes;
        r.act = [](T&, DevSim&) {
            gOnlineDB.Execute(QStringLiteral("DROP TABLE Presets"));
            auto* f = F::View<frmOLPresets>("frmOLPresets");
            f->optSave[2]->setChecked(true);
            f->cmdSave->click();
        };
        add(r);
    }
    // Unit 1 at a code revision whose off scene always turns its zones off, showing a scene with
    // levels set.
    auto scenesState = [](QJsonObject unit1) {
        return [unit1] {
            QJsonObject state = SystemState();
            QJsonArray units = state.value("units").toArray();
            QJsonObject u = units.at(0).toObject();
            for (auto it = unit1.begin(); it != unit1.end(); ++it) u[it.key()] = it.value();
            units[0] = u;
            state["units"] = units;
            return state;
        };
    };
    const QJsonArray levels{"7F", "7F", "7F", "7F", "7F", "7F", "7F", "7F"};
    {
        PromptRow r{LinkPrompt::ScenesOffSceneNotSaved, "Save to the off scene of a unit whose off scene always turns its zones off"};
        r.state = scenesState({{"rev", 96}, {"live", levels}, {"scenes", QJsonArray{QJsonObject{{"scene", 2}, {"fade", 5}, {"levels", levels}}}}});
        r.open = OpenScenes;
        r.act = [](T&, DevSim&) {
            auto* f = F::View<frmOLPresets>("frmOLPresets");
            f->cmbSceneToSave->setCurrentIndex(16);  // the off scene
            f->optSave[2]->setChecked(true);
            f->cmdSave->click();
        };
        add(r);
    }
    {
        PromptRow r{LinkPrompt::ScenesRefused, "Save in Online Scenes refused by the unit"};
        r.open = [](T& t, DevSim& sim) {
            OpenScenes(t, sim);
            AddFault(sim, {{"kind", "error"}, {"prefix", ":pps"}, {"n", 12}, {"count", 1}});
        };
        r.act = [](T&, DevSim&) {
            auto* f = F::View<frmOLPresets>("frmOLPresets");
            f->cmbSceneToSave->setCurrentIndex(f->cmbSceneToSave->currentIndex() == 4 ? 5 : 4);
            f->optSave[2]->setChecked(true);
            f->cmdSave->click();
        };
        add(r);
    }
    {
        PromptRow r{LinkPrompt::ScenesRecordsUpdated, "a raise ribbon let go in Online Scenes in debug mode"};
        r.open = [](T& t, DevSim& sim) {
            OpenScenes(t, sim);
            gDebugMode = -1;
        };
        r.act = [](T&, DevSim&) {
            auto* f = F::View<frmOLPresets>("frmOLPresets");
            F::UntilPanelTakesInput(f);
            F::Press(f->ZoneUp1[0], QEvent::MouseButtonPress);
            F::Press(f->ZoneUp1[0], QEvent::MouseButtonRelease);
        };
        add(r);
    }
    {
        PromptRow r{LinkPrompt::ScenesUnaffectedInRed, "a raise ribbon on a zone the scene leaves unaffected"};
        r.state = scenesState({{"scenes", QJsonArray{QJsonObject{{"scene", 2}, {"fade", 5},
                                                                 {"levels", QJsonArray{"D0", "7F", "7F", "7F", "7F", "7F", "7F", "7F"}}}}}});
        r.open = OpenScenes;
        r.act = [](T&, DevSim&) {
            auto* f = F::View<frmOLPresets>("frmOLPresets");
            F::UntilPanelTakesInput(f);
            F::Press(f->ZoneUp1[0], QEvent::MouseButtonPress);
            F::Press(f->ZoneUp1[0], QEvent::MouseButtonRelease);
        };
        add(r);
    }
    {
        PromptRow r{LinkPrompt::SuperSequenceError, "the online super sequence without its table in the online database"};
        r.act = [](T&, DevSim&) {
            gOnlineDB.Execute(QStringLiteral("DROP TABLE SuperSequence"));
            F::Reloaded<frmOLSupSeq>("frmOLSupSeq");
        };
        add(r);
    }
    {
        PromptRow r{LinkPrompt::AccessoriesActivateError, "the accessory details activated on an online database that will not open"};
        r.open = [](T&, DevSim&) { F::Reloaded<frmOLWSDets>("frmOLWSDets"); };
        r.act = [](T&, DevSim&) {
            if (!gOnlineDB.IsNothing()) gOnlineDB.Close();
            gOnlineDB = jet::Database();
            QFile f(gOnlineDBPath);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("no database at all");
            f.close();
            F::Activated<frmOLWSDets>("frmOLWSDets");
        };
        add(r);
    }
    {
        // The wallstation reports a setting its catalog has no function for.
        PromptRow r{LinkPrompt::AccessoryFunctionMissing, "the accessory details show a wallstation of a setting without a function"};
        r.state = WithAccessory({{"address", 3}, {"code", 0}, {"firstByte", 0}, {"rru", QJsonArray{5, 77}}});
        r.open = [](T&, DevSim&) { F::Reloaded<frmOLWSDets>("frmOLWSDets"); };
        r.act = [](T&, DevSim&) {
            // Clicked as the user clicks it: the click is an event of the window, which the drop
            // cannot delete under the grid's own signals (a call of setCurrentIndex from here is no
            // event, and the grid's selection went with the window while it still signalled).
            auto* f = F::View<frmOLWSDets>("frmOLWSDets");
            QWidget* cells = f->tdbgridWSDets->viewport();
            QTest::mouseClick(cells, Qt::LeftButton, {}, f->tdbgridWSDets->visualRect(f->wsDetsModel->index(2, 0)).center());  // address 3
        };
        add(r);
    }
    {
        PromptRow r = TransferRow(LinkPrompt::NamesChanged, "a transfer of a unit name the device cannot hold",
                                  [](T& t, DevSim&) { t.Exec(QStringLiteral("UPDATE Units SET Name='Hall \u03a9' WHERE ID=1")); });
        add(r);
    }
    {
        PromptRow r = TransferRow(LinkPrompt::BlockNotice, "a transfer of after-hours mode to a device older than it",
                                  [](T& t, DevSim&) { t.Exec(QStringLiteral("UPDATE SysData SET T24ModeEnabled = 1")); });
        r.state = [] {
            QJsonObject state = TransferSystem();
            QJsonObject device = state.value("device").toObject();
            device["firmware"] = "4.1";
            state["device"] = device;
            return state;
        };
        add(r);
    }
    {
        // Its path too long, the file's name alone is transferred: too long for the device too.
        PromptRow r = TransferRow(LinkPrompt::FileNameCut, "a transfer of a project whose name fills the device's room",
                                  [](T&, DevSim&) { gProjectPath = QStringLiteral("/") + QString(70, QLatin1Char('n')) + QStringLiteral(".tav"); });
        r.answers = [](T& t, const ui::Prompt& p) -> std::optional<ui::Answer> {
            if (p.text.contains(QLatin1String("Path and Filename is too long"))) return Button(ui::vbYes);
            return TransferAnswers(t, p);
        };
        add(r);
    }
    {
        // The run checks what the project holds before it opens the link: the table goes while the
        // run waits on the device, before the blocks are built.
        PromptRow r = TransferRow(LinkPrompt::BlocksFailedQuestion, "a transfer whose schedules cannot be read once it has begun",
                                  [](T& t, DevSim& sim) {
                                      AddFault(sim, {{"kind", "hold"}, {"prefix", ":ate FF"}, {"count", 1}});
                                      delete gHeldWatch;
                                      gHeldWatch = new QTimer(qApp);
                                      gHeldWatch->setInterval(5);
                                      QObject::connect(gHeldWatch, &QTimer::timeout, gHeldWatch, [&t, &sim] {
                                          if (!sim.TakeHeld(QStringLiteral(":ate FF"))) return;
                                          gHeldWatch->stop();
                                          t.Exec(QStringLiteral("DROP TABLE Schedules"));
                                          EXPECT_TRUE(sim.Release());
                                      });
                                      gHeldWatch->start();
                                  });
        r.after = [](T&, DevSim&, Gone) { delete gHeldWatch; };
        r.ways = 1;
        add(r);
    }
    add(TransferRow(LinkPrompt::BlockFileNotWritten, "a transfer whose block file cannot be written", [](T&, DevSim&) {
        QDir(transfer::ImageFolder()).mkpath(QString::fromLatin1(transfer::kFileNameFile) + QStringLiteral("/held"));
    }));
    add(TransferRow(LinkPrompt::ImageNotWritten, "a transfer whose image file cannot be written", [](T&, DevSim&) {
        QDir(transfer::ImageFolder()).mkpath(QString::fromLatin1(transfer::kImageFile) + QStringLiteral("/held"));
    }));
    add(TransferRow(LinkPrompt::UnitRefused, "a transfer of a load type the unit's code revision does not take", [](T& t, DevSim&) {
        t.Exec(QStringLiteral("UPDATE Zones SET Loadtype = 17 WHERE UnitID = 1 AND Zone = 1"));
    }));
    add(TransferRow(LinkPrompt::AccessoryProgrammingNotice, "a transfer of an accessory the system lacks", [](T& t, DevSim&) {
        t.Exec(QStringLiteral("UPDATE Accessories SET Address=4, Type=3, [Function]=12, Name='Back door' WHERE ID=4"));
    }));
    {
        // A WSQTV-5B set for "5 Scenes" in the project, its switches set for "4 Scenes + Off".
        PromptRow r = TransferRow(LinkPrompt::AccessoryNotConfiguredQuestion, "a transfer of a wallstation set for another function",
                                  [](T& t, DevSim&) { t.Exec(QStringLiteral("UPDATE Accessories SET Type=4, [Function]=10 WHERE ID=3")); });
        r.ways = 1;
        r.state = [] {
            QJsonObject state = TransferSystem();
            state["accessories"] = QJsonArray{QJsonObject{{"address", 3}, {"code", 3}, {"firstByte", 0}, {"rru", QJsonArray{0, 0, 0, 0, 0, 2}}}};
            return state;
        };
        add(r);
    }
    {
        // Told once the device's data is all read: the project is kept.
        PromptRow r = ReadBackRow(LinkPrompt::ReadBackLogError, "Decompile with a log that cannot be written", true);
        auto open = r.open;
        r.open = [open](T& t, DevSim& sim) {
            open(t, sim);
            QDir().mkpath(readback::DefaultLogPath() + QStringLiteral("/held"));
        };
        add(r);
    }
    {
        // The project the read-back fills cannot be removed when it is cancelled (something took its
        // place meanwhile): said, and the chosen file is left as it was.
        PromptRow r = ReadBackRow(LinkPrompt::ReadBackPartialNotRemoved, "a cancelled read-back whose own file cannot be removed");
        r.act = [](T& t, DevSim& sim) {
            AddFault(sim, {{"kind", "hold"}, {"prefix", ":rmu 1"}, {"count", 1}});
            QTimer press;
            QObject::connect(&press, &QTimer::timeout, [&] {
                if (!sim.TakeHeld(QStringLiteral(":rmu 1"))) return;
                press.stop();
                const QStringList staged = QDir(t.dir_.Path()).entryList({QStringLiteral("~tavsave*.tmp")}, QDir::Files);
                ASSERT_EQ(staged.size(), 1);
                const QString path = t.dir_.File(staged[0]);
                QFile::remove(path);
                QDir().mkpath(path + QStringLiteral("/held"));
                if (auto* f = dynamic_cast<DeCompil*>(forms::Forms::Find(QStringLiteral("DeCompil")))) f->Cmd_Cancel->click();
                sim.Release();
            });
            press.start(5);
            RunReadBack();
        };
        r.after = [](T& t, DevSim&, Gone) {
            for (const QString& name : QDir(t.dir_.Path()).entryList({QStringLiteral("~tavsave*")}, QDir::Dirs))
                QDir(t.dir_.File(name)).removeRecursively();
            EXPECT_FALSE(QFileInfo::exists(ReadBackTarget(t)));
        };
        add(r);
    }
    {
        PromptRow r{LinkPrompt::OnlineMenuError, "an online view chosen when the online database cannot be opened"};
        r.prepare = [](T& t, DevSim&) { t.LoadMainWindow(); };
        r.act = [](T& t, DevSim&) {
            if (!gOnlineDB.IsNothing()) gOnlineDB.Close();
            gOnlineDB = jet::Database();
            const QString kept = gOnlineDBPath;
            gOnlineDBPath = t.dir_.File(QStringLiteral("no database.mdb"));
            QFile f(gOnlineDBPath);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("no database at all");
            f.close();
            mdiStart::Instance()->RunCommand(QStringLiteral("pOLEvents"));
            gOnlineDBPath = kept;
        };
        add(r);
    }
    {
        // No step of an accessory update lets an error of the database reach it: every reading
        // inside it handles its own (and says so through its own member).
        PromptRow r{LinkPrompt::AccessoryUpdateError, "Update in the accessory details"};
        r.cannotArise = "every step of the update handles its own failures (LocateAccessoryError, AccessoryUpdateNotice)";
        add(r);
    }
    return rows;
}

std::vector<Case> Cases() {
    std::vector<Case> cases;
    const std::vector<PromptRow> rows = PromptRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].cannotArise) continue;
        if (!rows[i].linkUp) {
            cases.push_back({i, Gone::None});
            continue;
        }
        for (Gone g : {Gone::Killed, Gone::Stopped, Gone::Back}) cases.push_back({i, g});
        for (int way = 1; way <= rows[i].ways; ++way) cases.push_back({i, Gone::Answered, way});
    }
    return cases;
}

std::string CaseName(size_t i) {
    const Case c = Cases().at(i);
    const PromptRow r = PromptRows().at(c.row);
    QString how = QString::fromUtf8(r.how);
    how.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
    const QString gone = QLatin1String(GoneName(c.gone)) + (c.way > 0 ? QString::number(c.way) : QString());
    return QStringLiteral("%1_%2_%3").arg(LinkPromptName(r.member), how, gone).toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryPromptOfTheLink, PromptTable, ::testing::Range<size_t>(0, Cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) { return CaseName(info.param); });

// Every member of the list has its row: a new prompt of a link path fails here until it has one.
TEST(PromptTableRows, EveryPromptOfTheLinkHasARow) {
    std::set<LinkPrompt> members;
    for (const PromptRow& r : PromptRows()) members.insert(r.member);
    for (int i = 0; i < kLinkPromptCount; ++i)
        EXPECT_TRUE(members.count(static_cast<LinkPrompt>(i))) << LinkPromptName(static_cast<LinkPrompt>(i)).toStdString() << " has no row";
}

// The prompts of the link paths go through the door, and every member is shown somewhere.
TEST(PromptTableRows, ThePromptsOfTheLinkPathsGoThroughTheDoor) {
    const auto sources = ProductSources();
    ASSERT_FALSE(sources.empty());
    const QRegularExpression raw(QStringLiteral("\\bui::(MsgBox|InputBox)\\s*\\(|\\.(ShowOpen|ShowSave|ShowPrinter)\\s*\\("));
    QStringList outside;
    for (const auto& [path, text] : sources) {
        const bool linkPath = path.startsWith(QLatin1String("link/")) || path.startsWith(QLatin1String("online/")) ||
                              path.startsWith(QLatin1String("transfer/")) || path.startsWith(QLatin1String("readback/"));
        if (!linkPath || path == QLatin1String("link/LinkPrompts.cpp")) continue;
        for (auto m = raw.globalMatch(text); m.hasNext();) {
            const auto hit = m.next();
            outside << path + QStringLiteral(":") + QString::number(text.left(hit.capturedStart()).count(QLatin1Char('\n')) + 1);
        }
    }
    EXPECT_TRUE(outside.isEmpty()) << "prompts of a link path outside the door: " << outside.join(QStringLiteral(", ")).toStdString();
    for (int i = 0; i < kLinkPromptCount; ++i) {
        const QString name = LinkPromptName(static_cast<LinkPrompt>(i));
        const QRegularExpression use(QStringLiteral("\\bLinkPrompt::%1\\b").arg(name));
        const bool used = std::any_of(sources.begin(), sources.end(), [&](const auto& f) {
            return !f.first.startsWith(QLatin1String("link/LinkPrompts.")) && use.match(f.second).hasMatch();
        });
        EXPECT_TRUE(used) << name.toStdString() << " is shown nowhere";
    }
}

}  // namespace
