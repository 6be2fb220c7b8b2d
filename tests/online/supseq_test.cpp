// The online super-sequence view: its readers, cell texts and button rules on their own, then the
// window against the device simulator through its controls and the Programmer-menu command.
#include "OnlineViewTest.h"
#include "app/GenericSupport.h"
#include "app/Globals.h"
#include "common/DevSim.h"
#include "common/Progress.h"
#include "common/Fixtures.h"
#include "common/PromptScript.h"
#include "link/Protocol.h"
#include "link/SerialComm.h"
#include "online/SuperSequence.h"
#include "online/frmOLSupSeq.h"
#include "online/frmSetTime.h"
#include "platform/forms.h"
#include "platform/resources.h"
#include "project/ProjectGlobals.h"
#include "shell/mdiStart.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QMdiArea>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

namespace {

using State = online::SequenceStatus::State;

TEST(SuperSequenceReaders, StatusReplies) {
    struct Case {
        const char* reply;
        State state;
        int step;  // 0: none
    } cases[] = {
        {"~:s? R 5 \r\nOK\r\n", State::Running, 5},
        {"~:s? S 12 \r\nOK\r\n", State::Stopped, 12},
        {"~\r\n:s? S 1 OK", State::Stopped, 1},  // "~" on its own line, line ends removed
        {"~:s? X 3 \r\nOK", State::Other, 3},
        {"~:s? R \r\nOK", State::Running, 0},      // short: no step
        {"~:s? R 1x \r\nOK", State::Running, 0},   // not a number
        {"~:s? R 99 \r\nOK", State::Running, 0},   // no such step
        {"~:s? R 123 \r\nOK", State::Running, 0},
        {"~:s?", State::NoData, 0},
        {"", State::NoData, 0},
        {"R 5 \r\nOK", State::NoData, 0},          // tagless
        {"ERROR 16\r\n0 OK\r\n", State::NotLoaded, 0},
        {"ERROR # 16\r\n0 OK\r\n", State::NotLoaded, 0},
        {"ERROR # 6\r\n0 OK\r\n", State::NoData, 0},
        {"~:s? R 5 ERROR # 12 0 OK", State::NoData, 0},
    };
    for (const Case& c : cases) {
        const online::SequenceStatus s = online::ParseSequenceStatus(QString::fromLatin1(c.reply));
        EXPECT_EQ(s.state, c.state) << c.reply;
        EXPECT_EQ(s.step.value_or(0), c.step) << c.reply;
    }
}

TEST(SuperSequenceReaders, GroupsAndCells) {
    EXPECT_EQ(online::ClassifyGroup(QByteArray::fromHex("FFEE00FF")), online::GroupKind::EndOnce);
    EXPECT_EQ(online::ClassifyGroup(QByteArray::fromHex("FFFF00FF")), online::GroupKind::EndLoop);
    EXPECT_EQ(online::ClassifyGroup(QByteArray::fromHex("FFFFFFFF")), online::GroupKind::Empty);
    EXPECT_EQ(online::ClassifyGroup(QByteArray::fromHex("FFEE01FF")), online::GroupKind::Step);
    EXPECT_EQ(online::ClassifyGroup(QByteArray::fromHex("0507005A")), online::GroupKind::Step);
    EXPECT_EQ(online::ClassifyGroup(QByteArray::fromHex("05")), online::GroupKind::Empty);

    struct SceneCase {
        QVariant value;
        const char* text;
    } scenes[] = {{QVariant(7), "SELECT SCENE 7"}, {QVariant(16), "SELECT SCENE 16"}, {QVariant(0), "SELECT OFF SCENE"},
                  {QVariant(17), "SCENE 17 NOT VALID"}, {QVariant(), ""}, {QVariant(QMetaType(QMetaType::Int)), ""}};
    for (const SceneCase& c : scenes) EXPECT_EQ(online::SceneCellText(c.value), QString::fromLatin1(c.text)) << c.text;

    EXPECT_EQ(online::UnitsCellText(5), QStringLiteral("A1, A3"));
    EXPECT_EQ(online::UnitsCellText(0), QStringLiteral("No Units Selected"));
    EXPECT_EQ(online::UnitsCellText(255), QStringLiteral("A1, A2, A3, A4, A5, A6, A7, A8"));
    EXPECT_EQ(online::UnitsCellText(300), QString());
    EXPECT_EQ(online::UnitsCellText(-1), QString());

    struct HoldCase {
        int seconds;
        const char* text;
    } holds[] = {{90, "1 min"}, {59, "59 sec"}, {60, "1 min"}, {0, "0 sec"}, {32767, "546 min"},
                 {32768, "546 min"}, {40000, "666 min"}, {65535, "1092 min"}};
    for (const HoldCase& c : holds) {
        const int field = online::DwellField(c.seconds);
        EXPECT_GE(field, -32768);
        EXPECT_LE(field, 32767);
        EXPECT_EQ(online::DwellSeconds(field), c.seconds);
        EXPECT_EQ(online::HoldCellText(field), QString::fromLatin1(c.text)) << c.seconds;
    }
    EXPECT_EQ(online::HoldCellText(QVariant()), QString());
}

TEST(SuperSequenceReaders, ButtonsAndTheirCommands) {
    using B = online::SequenceButton;
    struct Case {
        std::vector<B> buttons;
        const char* commands;
        bool pausedAfter;
    } cases[] = {
        {{B::Start}, ":QS", false},
        {{B::Pause, B::Start}, ":QP :QC", true},
        {{B::Stop, B::Start}, ":QP :QS", false},
        {{B::Pause, B::Stop, B::Start}, ":QP :QP :QS", false},
        {{B::Pause, B::Pause}, ":QP :QP", true},
    };
    for (const Case& c : cases) {
        bool paused = false;
        QStringList sent;
        for (B b : c.buttons) sent << online::SequenceCommand(b, paused);
        EXPECT_EQ(sent.join(QLatin1Char(' ')), QString::fromLatin1(c.commands));
        EXPECT_EQ(paused, c.pausedAfter) << c.commands;
    }
    // A running device clears the pause (a finished sequence then shows Stopped), unless a button's
    // command is still waiting to go out.
    EXPECT_FALSE(online::PausedAfterPoll(true, State::Running, false));
    EXPECT_TRUE(online::PausedAfterPoll(true, State::Running, true));
    EXPECT_TRUE(online::PausedAfterPoll(true, State::Stopped, false));
    EXPECT_TRUE(online::PausedAfterPoll(true, State::NoData, false));
    EXPECT_EQ(online::SequenceStatusLabel(State::Stopped, true)->text, QStringLiteral("Super Sequence is Paused"));
    EXPECT_EQ(online::SequenceStatusLabel(State::Stopped, true)->rgb, 0xFFFF00);
    EXPECT_EQ(online::SequenceStatusLabel(State::Stopped, false)->rgb, 0xFF0000);
    EXPECT_EQ(online::SequenceStatusLabel(State::Running, true)->text, QStringLiteral("Super Sequence is Running"));
    EXPECT_FALSE(online::SequenceStatusLabel(State::Other, false));
    EXPECT_FALSE(online::SequenceStatusLabel(State::NotLoaded, false));
}

// ---- Against the simulator ---------------------------------------------------------------------

QJsonObject SequenceState(const QByteArray& block, bool loaded = true, int secondMs = 1000) {
    QByteArray week = QByteArray::fromHex(loaded ? "0102020202020300" : "01020202020203FF");
    week.append(QByteArray(8, char(0xFF)));
    QJsonArray memory{proto::MemoryRecord(0xB750, week)};
    QByteArray padded = block;
    padded.append(QByteArray((16 - padded.size() % 16) % 16, char(0xFF)));
    for (int i = 0; i < padded.size(); i += 16) memory.append(proto::MemoryRecord(0x3400 + i, padded.mid(i, 16)));
    return QJsonObject{
        {"device", QJsonObject{{"kind", "interface"}, {"firmware", "4.2"}, {"type", 10}, {"login", "tavinor"},
                               {"superSequence", QJsonObject{{"running", false}, {"step", 1}, {"secondMs", secondMs}}}}},
        {"units", QJsonArray{QJsonObject{{"address", 1}, {"family", 65}, {"zones", 8}, {"status", "1"}},
                             QJsonObject{{"address", 3}, {"family", 65}, {"zones", 8}, {"status", "1"}}}},
        {"memory", memory}};
}

// Three steps: units 1 and 3 scene 7 for 90 s; unit 1 the off scene for 59 s; unit 2 scene 16 for 40000 s.
const char* const kThreeSteps = "0507005A0100003B02109C40";
// The end groups: the sequence runs once and ends, or loops.
const char* const kEndOnce = "FFEE00FF";
const char* const kEndLoop = "FFFF00FF";

QByteArray ThreeStepsThen(const char* endGroup) { return QByteArray::fromHex(kThreeSteps) + QByteArray::fromHex(endGroup); }

class SuperSequenceView : public OnlineViewTest {
protected:
    void SetUp() override {
        qputenv("TAVINOR_APPDIR", QFile::encodeName(app_.Path()));
        InitAppPaths();
        resources::LoadStringTable(app_.File(QStringLiteral("strings.txt")));
        QDir().mkpath(gWorkDir);
        gTemplatePath = app_.File(QStringLiteral("mt_kpx.mdb"));
        ASSERT_TRUE(OpenOnlineDB(gTemplatePath));
        ResetLink(0.3f);
        gOLSupSeqRead = 0;
    }
    void TearDown() override {
        DestroyViews();
        forms::Forms::SetMdiArea(nullptr);
        CloseLink();
        gOLSupSeqRead = 0;
        CloseOnlineDB();
        qunsetenv("TAVINOR_APPDIR");
    }
    // Loads the view as the menu command does (its load reads the device) and activates it.
    frmOLSupSeq* Open() {
        auto* f = forms::Forms::Get<frmOLSupSeq>(QStringLiteral("frmOLSupSeq"));
        if (!f || gOLSupSeqRead != -1) return f;
        f->Show();
        f->Form_Activate();  // no main window here: activation is run as the view gets it
        return f;
    }
    static QString Cell(frmOLSupSeq* f, int row, int col) {
        return f->model->data(f->model->index(row, col), Qt::DisplayRole).toString();
    }
    static QVariant Row(int event, const char* field) {
        jet::Database db = jet::Workspace::Default().OpenDatabase(gOnlineDBPath);
        const QVariant v = db.Lookup(QStringLiteral("SELECT %1 FROM SuperSequence WHERE Event = ?").arg(QLatin1String(field)),
                                     jet::Params{event});
        db.Close();
        return v;
    }
    static int Count(const QString& log, const QString& what) { return static_cast<int>(log.count(what)); }
    // Between readings inside one test: the view goes and the link closes while the simulator is
    // still up, so no drop is expected.
    static void CloseViewAndLink() {
        forms::Forms::DestroyAll();
        FlushDeletes();
        CloseComm(nullptr);
    }
    StartupScope startup_;  // the paths and settings the program is started on here, given back
    TempWinDir win_;
    TempProgramFolder app_;
};

TEST_F(SuperSequenceView, ShowsTheStepsOfARunOnceSequence) {
    // An earlier, longer reading left a step 5 behind: it must not show now.
    gOnlineDB.Execute(QStringLiteral("UPDATE SuperSequence SET Scene = 4, Units = 1, Dwell = 10 WHERE Event = 5"));
    DevSim sim(SequenceState(ThreeStepsThen(kEndOnce)));
    ASSERT_TRUE(Connect(sim));
    frmOLSupSeq* f = Open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(gOLSupSeqRead, -1);
    EXPECT_EQ(f->Caption(), QStringLiteral("Online Super Sequence"));
    EXPECT_EQ(f->HelpContextID(), 1120);
    EXPECT_EQ(f->lblLoopMode->text(), QStringLiteral("Sequence will run once and end"));
    ASSERT_EQ(f->model->rowCount(), 3);
    EXPECT_EQ(f->model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Step"));
    EXPECT_EQ(f->model->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Korvan Units"));
    EXPECT_EQ(Cell(f, 0, 0), QStringLiteral("1"));
    EXPECT_EQ(Cell(f, 0, 1), QStringLiteral("SELECT SCENE 7"));
    EXPECT_EQ(Cell(f, 0, 2), QStringLiteral("A1, A3"));
    EXPECT_EQ(Cell(f, 0, 3), QStringLiteral("1 min"));
    EXPECT_EQ(Cell(f, 1, 1), QStringLiteral("SELECT OFF SCENE"));
    EXPECT_EQ(Cell(f, 1, 3), QStringLiteral("59 sec"));
    EXPECT_EQ(Cell(f, 2, 1), QStringLiteral("SELECT SCENE 16"));
    EXPECT_EQ(Cell(f, 2, 3), QStringLiteral("666 min"));  // 40000 s does not fit a signed 16-bit hold
    EXPECT_EQ(Row(61, "Scene").toInt(), 238);
    EXPECT_TRUE(Row(5, "Scene").isNull());
    EXPECT_EQ(Row(60, "Dwell").toInt(), 5);
    // The first poll: the device is stopped on step 1.
    EXPECT_EQ(f->lblSupSeqStatus->text(), QStringLiteral("Super Sequence is Stopped"));
    EXPECT_EQ(f->SelectedStep(), 1);
    EXPECT_TRUE(f->Timer1->isActive());
    // One memory read per group up to the end group, and the week map.
    EXPECT_EQ(Count(sim.LogText(), QStringLiteral("< :RM 34")), 4);
    EXPECT_EQ(Count(sim.LogText(), QStringLiteral("< :RM B750")), 1);
}

TEST_F(SuperSequenceView, LoopsAreToldAndDamagedOrEndlessBlocksAreBounded) {
    {
        QByteArray block = QByteArray::fromHex("01020001FF2000FF");  // a step, then a damaged group (scene 32)
        block += QByteArray::fromHex(kEndLoop);
        DevSim sim(SequenceState(block));
        ASSERT_TRUE(Connect(sim));
        frmOLSupSeq* f = Open();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->lblLoopMode->text(), QStringLiteral("Sequence will run and loop"));
        EXPECT_EQ(Row(61, "Scene").toInt(), 255);
        ASSERT_EQ(f->model->rowCount(), 2);
        EXPECT_EQ(Cell(f, 1, 1), QStringLiteral("SCENE 32 NOT VALID"));
        EXPECT_EQ(Cell(f, 1, 2), QStringLiteral("A1, A2, A3, A4, A5, A6, A7, A8"));
        CloseViewAndLink();
    }
    {
        // 64 steps and no end group where it must be: the read stops after 61 groups.
        QByteArray block;
        for (int i = 0; i < 64; ++i) block += QByteArray::fromHex("01030002");
        DevSim sim(SequenceState(block));
        ASSERT_TRUE(Connect(sim));
        gOLSupSeqRead = 0;
        frmOLSupSeq* f = Open();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->model->rowCount(), 60);
        EXPECT_EQ(f->lblLoopMode->text(), QString());
        EXPECT_EQ(Row(61, "Scene").toInt(), 255);  // the run mode is not known: row 61 keeps its value
        EXPECT_EQ(Count(sim.LogText(), QStringLiteral("< :RM 34")), 61);
        CloseViewAndLink();
    }
    {
        // A reply without its record ends the reading with the steps read so far.
        DevSim sim(SequenceState(ThreeStepsThen(kEndOnce)));
        ASSERT_TRUE(Connect(sim));
        sim.AddFault({{"kind", "error"}, {"prefix", ":RM 3404"}, {"n", 12}, {"count", 1}});
        gOLSupSeqRead = 0;
        frmOLSupSeq* f = Open();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->model->rowCount(), 1);
        EXPECT_EQ(f->lblLoopMode->text(), QString());
        EXPECT_FALSE(sim.LogText().contains(QStringLiteral("< :RM 3408")));
    }
}

TEST_F(SuperSequenceView, NoSequenceLeavesTheViewUnloadedAndUnshown) {
    mdiStart::SetEndProgram([] {});
    mdiStart* main = mdiStart::Get();
    ASSERT_NE(main, nullptr);
    QAction* item = main->findChild<QAction*>(QStringLiteral("pOLSupSeq"));
    ASSERT_NE(item, nullptr);
    item->setEnabled(true);
    // The command on a device without a sequence: told so, and the view is not left loaded.
    auto toldNoSequence = [item] {
        {
            PromptScript script;
            script.MsgBox("No Super Sequence Loaded!", ui::vbOK);
            item->trigger();
        }
        FlushDeletes();
        EXPECT_FALSE(forms::Forms::IsLoaded(QStringLiteral("frmOLSupSeq")));
    };
    {
        DevSim sim(SequenceState(ThreeStepsThen(kEndOnce), false));  // week-map byte 7 FF
        ASSERT_TRUE(Connect(sim));
        toldNoSequence();
        EXPECT_EQ(gOLSupSeqRead, 0);
        EXPECT_FALSE(sim.LogText().contains(QStringLiteral("< :RM 34")));
        CloseComm(nullptr);
    }
    {
        DevSim sim(SequenceState(QByteArray::fromHex("FFFFFFFF")));  // the block is empty
        ASSERT_TRUE(Connect(sim));
        toldNoSequence();
        CloseComm(nullptr);
    }
    {
        // With a sequence the view shows; Done hides it with what it read, and the menu shows it
        // again without reading the steps anew.
        DevSim sim(SequenceState(ThreeStepsThen(kEndLoop)));
        ASSERT_TRUE(Connect(sim));
        item->trigger();
        auto* f = dynamic_cast<frmOLSupSeq*>(forms::Forms::Find(QStringLiteral("frmOLSupSeq")));
        ASSERT_NE(f, nullptr);
        EXPECT_FALSE(f->isHidden());
        EXPECT_TRUE(f->Timer1->isActive());
        EXPECT_EQ(f->model->rowCount(), 3);
        f->cmdDone->click();
        EXPECT_TRUE(f->isHidden());
        EXPECT_FALSE(f->Timer1->isActive());
        EXPECT_TRUE(gOnlineDB.IsNothing());
        item->trigger();
        EXPECT_EQ(forms::Forms::Find(QStringLiteral("frmOLSupSeq")), f);
        EXPECT_FALSE(f->isHidden());
        EXPECT_EQ(f->model->rowCount(), 3);
        EXPECT_EQ(Count(sim.LogText(), QStringLiteral("< :RM B750")), 1);
        gLinkDropped = -1;  // the simulator goes away with the view still polling
    }
    forms::Forms::DestroyAll();
    FlushDeletes();
}

TEST_F(SuperSequenceView, ButtonsSendTheirCommandsAndAFinishedSequenceShowsStopped) {
    // Three steps of 1 s each; a second lasts longer than any test, so the sequence steps on only
    // when the test lets its time go by.
    DevSim sim(SequenceState(QByteArray::fromHex("010200010107000101100001FFEE00FF"), true, 3600000));
    ASSERT_TRUE(Connect(sim));
    frmOLSupSeq* f = Open();
    ASSERT_NE(f, nullptr);
    f->cmdSeq[1]->click();  // Pause
    f->Timer1_Timer();
    EXPECT_EQ(f->lblSupSeqStatus->text(), QStringLiteral("Super Sequence is Paused"));
    EXPECT_EQ(f->lblSupSeqStatus->palette().color(QPalette::Window), QColor(255, 255, 0));
    f->cmdSeq[0]->click();  // Start after Pause resumes
    f->cmdSeq[2]->click();  // Stop
    f->cmdSeq[0]->click();  // Start after Stop starts from step 1
    f->Timer1_Timer();
    EXPECT_EQ(f->lblSupSeqStatus->text(), QStringLiteral("Super Sequence is Running"));
    EXPECT_EQ(f->lblSupSeqStatus->palette().color(QPalette::Window), QColor(0, 255, 0));
    const QString log = sim.LogText();
    const qsizetype p1 = log.indexOf(QStringLiteral("< :QP")), c1 = log.indexOf(QStringLiteral("< :QC"));
    const qsizetype p2 = log.indexOf(QStringLiteral("< :QP"), c1), s1 = log.indexOf(QStringLiteral("< :QS"));
    ASSERT_TRUE(p1 >= 0 && c1 > p1 && p2 > c1 && s1 > p2) << log.toStdString();

    // The device steps on by itself: the state and step show at the ticks, and a sequence that ran
    // to its end after Pause and Start reads Stopped, not Paused.
    f->cmdSeq[1]->click();
    f->cmdSeq[0]->click();
    QList<int> steps;
    for (int second = 0; second < 4; ++second) {
        f->Timer1_Timer();
        steps << f->SelectedStep();
        if (f->lblSupSeqStatus->text() != QStringLiteral("Super Sequence is Running")) break;
        ASSERT_TRUE(sim.Control(QStringLiteral("elapse 1")));
    }
    EXPECT_EQ(f->lblSupSeqStatus->text(), QStringLiteral("Super Sequence is Stopped"));
    EXPECT_FALSE(f->Paused());
    EXPECT_EQ(steps, (QList<int>{1, 2, 3, 3}));  // each step seen live, the last one kept
    const qsizetype before = sim.LogText().count(QStringLiteral("< :QS"));
    f->cmdSeq[0]->click();
    EXPECT_EQ(sim.LogText().count(QStringLiteral("< :QS")), before + 1);
    EXPECT_FALSE(sim.LogText().contains(QStringLiteral("< :QC")) &&
                 sim.LogText().lastIndexOf(QStringLiteral("< :QC")) > sim.LogText().lastIndexOf(QStringLiteral("< :QS")));
}

TEST_F(SuperSequenceView, ABusyLinkKeepsTheCommandAndTheTerminalPausesThePoll) {
    DevSim sim(SequenceState(ThreeStepsThen(kEndOnce)));
    ASSERT_TRUE(Connect(sim));
    frmOLSupSeq* f = Open();
    ASSERT_NE(f, nullptr);
    const QString before = sim.LogText();
    gLinkBusy = -1;  // another exchange runs
    f->cmdSeq[0]->click();
    f->Timer1_Timer();
    EXPECT_EQ(f->PendingCommands(), 1);
    EXPECT_EQ(sim.LogText(), before);  // nothing sent, nothing polled
    EXPECT_TRUE(f->Timer1->isActive());
    EXPECT_EQ(f->lblSupSeqStatus->text(), QStringLiteral("Super Sequence is Stopped"));
    gLinkBusy = 0;
    EXPECT_TRUE(progress::Until([f] { return f->PendingCommands() == 0; }));
    EXPECT_EQ(f->PendingCommands(), 0);
    EXPECT_TRUE(sim.LogText().contains(QStringLiteral("< :QS")));
    f->Timer1_Timer();
    EXPECT_EQ(f->lblSupSeqStatus->text(), QStringLiteral("Super Sequence is Running"));

    // The open terminal owns the link: a tick sends nothing and does not rearm.
    const QString held = sim.LogText();
    gTerminalOpen = -1;
    f->Timer1_Timer();
    EXPECT_FALSE(f->Timer1->isActive());
    EXPECT_EQ(sim.LogText(), held);
    gTerminalOpen = 0;
    f->Timer1->start();  // what the terminal does by name when it closes
    f->Timer1_Timer();
    EXPECT_TRUE(f->Timer1->isActive());
    EXPECT_GT(sim.LogText().size(), held.size());
}

TEST_F(SuperSequenceView, APauseGivenDuringAPollIsSentAfterItAndStands) {
    DevSim sim(SequenceState(ThreeStepsThen(kEndOnce)));
    ASSERT_TRUE(Connect(sim));
    frmOLSupSeq* f = Open();
    ASSERT_NE(f, nullptr);
    f->cmdSeq[0]->click();
    ASSERT_TRUE(sim.LogText().contains(QStringLiteral("< :QS")));
    // The device holds the next poll's reply; the user clicks Pause while it is awaited. The reply
    // still says running, which must not undo the pause given after it was asked for.
    ASSERT_TRUE(sim.AddFault({{"kind", "hold"}, {"prefix", ":Q?"}, {"count", 1}}));
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, f, [&] {
        if (!sim.TakeHeld(QStringLiteral(":Q?"))) return;
        watch.stop();
        f->cmdSeq[1]->click();
        EXPECT_TRUE(sim.Release());
    });
    watch.start();
    f->Timer1_Timer();
    watch.stop();
    EXPECT_EQ(f->lblSupSeqStatus->text(), QStringLiteral("Super Sequence is Running"));
    EXPECT_TRUE(f->Paused());
    EXPECT_TRUE(progress::Until([f] { return f->PendingCommands() == 0; }));
    EXPECT_EQ(f->PendingCommands(), 0);
    const QString log = sim.LogText();
    EXPECT_GT(log.lastIndexOf(QStringLiteral("< :QP")), log.lastIndexOf(QStringLiteral("< :Q?")));
    f->Timer1_Timer();
    EXPECT_EQ(f->lblSupSeqStatus->text(), QStringLiteral("Super Sequence is Paused"));
    f->cmdSeq[0]->click();
    EXPECT_TRUE(sim.LogText().contains(QStringLiteral("< :QC")));
}

TEST_F(SuperSequenceView, SetClockPausesAndResumesThePoll) {
    DevSim sim(SequenceState(ThreeStepsThen(kEndOnce)));
    ASSERT_TRUE(Connect(sim));
    QMdiArea area;
    forms::Forms::SetMdiArea(&area);
    frmOLSupSeq* f = Open();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(forms::Forms::ActiveChild(), f) << "no active child on this platform";
    f->Timer1->start();
    auto* clock = forms::Forms::Get<frmSetTime>(QStringLiteral("frmSetTime"));
    ASSERT_NE(clock, nullptr);
    clock->Form_Activate();
    EXPECT_FALSE(f->Timer1->isActive());
    clock->Cmd_Done_Click();
    EXPECT_TRUE(f->Timer1->isActive());
    forms::Forms::DestroyAll();
    FlushDeletes();
}

TEST_F(SuperSequenceView, NoSequenceAtActivationIsToldAndADroppedLinkClosesTheView) {
    DevSim sim(SequenceState(ThreeStepsThen(kEndOnce)));
    ASSERT_TRUE(Connect(sim));
    frmOLSupSeq* f = Open();
    ASSERT_NE(f, nullptr);
    sim.AddFault({{"kind", "error"}, {"prefix", ":Q?"}, {"n", 16}, {"count", 2}});
    {
        PromptScript script;
        script.MsgBox("No Super Sequence Loaded!", ui::vbOK);
        f->Form_Activate();
    }
    EXPECT_EQ(f->lblSupSeqStatus->text(), QStringLiteral("Super Sequence is Stopped"));
    f->Timer1_Timer();  // a tick shows nothing and keeps the display
    EXPECT_EQ(f->lblSupSeqStatus->text(), QStringLiteral("Super Sequence is Stopped"));
    EXPECT_EQ(f->SelectedStep(), 1);

    PromptScript script;
    script.MsgBox("connection has been dropped", ui::vbOK);
    ConnectionDropped();
    FlushDeletes();
    EXPECT_FALSE(forms::Forms::IsLoaded(QStringLiteral("frmOLSupSeq")));
}

}  // namespace
