// A user's journey with a schedule of more events than the time clock holds, through the program's
// windows: a full Weekday appended onto Weekend three times through Copy Schedule, File > Save, the
// file opened again without a word, Transfer Data to the device (the message for Weekend, once; its
// first 60 events sent, timed first), and a read-back that gives those 60 back.
#include "app/Globals.h"
#include "common/DevSim.h"
#include "common/DeviceSchedule.h"
#include "common/Fixtures.h"
#include "common/Keyboard.h"
#include "common/PromptScript.h"
#include "horarium/binding/HorariumLibrary.h"
#include "link/Devices.h"
#include "link/MainLink.h"
#include "link/SerialComm.h"
#include "platform/forms.h"
#include "platform/resources.h"
#include "platform/vb.h"
#include "project/EditorGlobals.h"
#include "project/FieldRanges.h"
#include "project/ProjectFiles.h"
#include "project/ProjectGlobals.h"
#include "readback/DeCompil.h"
#include "scenes/LevelCodes.h"
#include "schedules/frmSchCopy.h"
#include "schedules/frmSchSetup.h"
#include "shell/mdiStart.h"
#include "transfer/Compil.h"
#include "transfer/TransferFlags.h"
#include "transfer/frmDownload.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <tuple>
#include <vector>

namespace {

using EventTuple = std::tuple<int, int, int, int>;  // type, time, command, units

// A schedule's events in the order the transfer takes them: timed by time, then the astronomic by
// type and time.
std::vector<EventTuple> EventsInSendOrder(jet::Database db, int schedule) {
    std::vector<EventTuple> rows;
    jet::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT Type, [Time], CommandID, DeviceID FROM Events WHERE Schedule = ? "
                                                        "ORDER BY Type, [Time], [Index]"),
                                         jet::Params{schedule}, jet::dbOpenSnapshot);
    for (; !rs.AtEOF(); rs.MoveNext())
        rows.emplace_back(vb::NzInt(rs.Fields(0).Value()), vb::NzInt(rs.Fields(1).Value()), vb::NzInt(rs.Fields(2).Value()),
                          vb::NzInt(rs.Fields(3).Value()));
    rs.Close();
    return rows;
}

// The 256 bytes of the block at `address` as the device got them in S1 lines ("S113aaaa" and 16
// bytes); bytes no line carried stay 0xFF.
QByteArray BlockSent(const QStringList& received, int address) {
    QByteArray block(256, char(0xFF));
    for (const QString& line : received) {
        if (!line.startsWith(QLatin1String("S113"))) continue;
        bool ok = false;
        const int at = line.mid(4, 4).toInt(&ok, 16);
        if (!ok || at < address || at >= address + 256) continue;
        const QByteArray data = QByteArray::fromHex(line.mid(8, 32).toLatin1());
        for (int i = 0; i < data.size() && at - address + i < 256; ++i) block[at - address + i] = data[i];
    }
    return block;
}

class ScheduleJourney : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProjectState();
        ASSERT_TRUE(app_.Has(QStringLiteral("mt_kpx.mdb")));
        resources::LoadStringTable(app_.File(QStringLiteral("strings.txt")));
        InitLevelTable();
        horarium::HorariumLibrary::Program().SetFolder(QStringLiteral(TAV_TEST_APP_DIR));
        forms::Forms::Register(QStringLiteral("frmSchSetup"), [] { return new frmSchSetup; });
        forms::Forms::Register(QStringLiteral("frmSchCopy"), [] { return new frmSchCopy; });
        gAppPath = app_.Path() + QLatin1Char('/');
        gWorkDir = work_.Path() + QLatin1Char('/');
        gTemplatePath = app_.File(QStringLiteral("mt_kpx.mdb"));
        gOnlineDBPath = gWorkDir + QStringLiteral("online.mdb");
        gIniPath = winDir_.WinDir() + QStringLiteral("/tavinor.ini");
        gAppTitle = QStringLiteral("Korvan TAVINOR");
        mdiStart::SetEndProgram([] {});
        ASSERT_NE(mdiStart::Get(), nullptr);
        // Weekday full: 40 timed events and 20 before and after the sun, on unit 1; Weekend two
        // timed events of its own, before any of Weekday's.
        file_ = docs_.File(QStringLiteral("Site.tav"));
        ASSERT_TRUE(QFile::copy(gTemplatePath, file_));
        QFile(file_).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        jet::Database db = ProjectWorkspace().OpenDatabase(file_);
        {
            WorkspaceTransaction tx;
            db.Execute(QStringLiteral("UPDATE Units SET Type = 6508, Zones = 8, Name = 'Lobby', PLL = 0, Available = True WHERE ID = 1"));
            int index = 0;
            auto add = [&](int schedule, int time, int type, int command) {
                db.Execute(QStringLiteral("INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (?, ?, ?, ?, ?, 1)"),
                           jet::Params{++index, schedule, time, type, command});
            };
            for (int i = 0; i < 40; ++i) add(1, 5 + 30 * i, 0, 1 + i % 16);
            for (int i = 0; i < 20; ++i) add(1, (i % 2 ? 1 : -1) * (5 + 5 * i), 1 + i % 4, 1 + i % 16);
            index = 0;
            add(2, 0, 0, 5);
            add(2, 1, 0, 6);
            tx.Commit();
        }
        db.Close();
        {
            PromptScript none;
            ASSERT_EQ(OpenProjectFile(file_), OpenOutcome::Opened);
        }
    }
    void TearDown() override {
        if (LinkIsOpen()) CloseComm(Link::Instance().SerialPort());
        ResetProjectState();
        forms::Forms::DestroyAll();
        FlushDeletes();
        gDeviceKind = 0;
        gOnline = 0;
        gLinkConnected = 0;
        gLocatedUnits = {};
        gLocatedAccessories = {};
    }
    void Menu(const char* item) {
        QAction* a = mdiStart::Get()->Item(QLatin1String(item));
        ASSERT_NE(a, nullptr) << item;
        ASSERT_TRUE(a->isEnabled()) << item;
        a->trigger();
    }
    // Runs `work` once the modal form `name` is up and active (its Activate has run, which sets its
    // choices), from the event loop that shows it.
    static void WhenShown(const QString& name, std::function<void(forms::Form*)> work, bool* done) {
        auto* timer = new QTimer(qApp);
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, qApp, [name, work, done, timer] {
            forms::Form* form = forms::Forms::Find(name);
            if (!form || !form->isVisible() || !form->isActiveWindow()) return;
            timer->stop();
            timer->deleteLater();
            *done = true;
            work(form);
        });
        timer->start();
    }

    StartupScope startup_;  // the folders and settings set here, given back
    TempProgramFolder app_;
    TempDir work_, docs_;
    TempWinDir winDir_;
    QString file_;
};

TEST_F(ScheduleJourney, AWeekdayAppendedThriceIsKeptOpenedUntoldAndItsFirstSixtySent) {
    const std::vector<EventTuple> weekday = EventsInSendOrder(gProjectDB, 1);
    ASSERT_EQ(weekday.size(), size_t(fields::kEventsPerSchedule));

    // The schedule editor, its Copy Schedule: Weekday appended onto Weekend three times, by keys.
    Menu("tSchedules");
    auto* editor = dynamic_cast<frmSchSetup*>(forms::Forms::Find(QStringLiteral("frmSchSetup")));
    ASSERT_NE(editor, nullptr);
    bool copied = false;
    WhenShown(
        QStringLiteral("frmSchCopy"),
        [](forms::Form* form) {
            auto* f = dynamic_cast<frmSchCopy*>(form);
            ASSERT_NE(f, nullptr);
            f->optCopy[1]->click();  // Append to Existing Events
            QApplication::setActiveWindow(f);
            f->listCopyFrom->setFocus();
            f->listCopyFrom->setCurrentRow(0);  // Weekday
            f->listCopyTo->setCurrentRow(1);    // Weekend
            for (int k = 0; k < 3; ++k) {
                PromptScript script;
                script.MsgBox(QStringLiteral("Copy Weekday to Weekend?"), ui::vbYes);
                script.MsgBox(QStringLiteral("Event Copy Complete!"));
                keyboard::Press(f, Qt::Key_Insert);
            }
            f->cmdDone->click();
        },
        &copied);
    editor->cmdCopy->click();
    ASSERT_TRUE(copied);
    const std::vector<EventTuple> weekend = EventsInSendOrder(gProjectDB, 2);
    ASSERT_EQ(weekend.size(), 2u + 3 * weekday.size());
    // The editor shows Weekend whole: every event a command line.
    editor->listSchedule->setCurrentRow(1);
    EXPECT_EQ(editor->Outline(0).CommandCount() + editor->Outline(1).CommandCount(), int(weekend.size()));
    editor->cmdDone->click();

    // Saved, and opened again: nothing to tell.
    Menu("fSave");
    ASSERT_EQ(gSaved, vb::True);
    {
        PromptScript script;  // the file dialog, and no other word
        script.FileOpen(file_);
        Menu("fOpen");
    }
    ASSERT_EQ(gProjectPath, file_);
    EXPECT_EQ(EventsInSendOrder(gProjectDB, 2), weekend);

    // Transfer Data: the options as they come, the message for Weekend once, the run complete.
    DevSim sim;
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    sim.PointTelnet();
    CommunicationDelay = 1;
    ComputeLinkTimeouts();
    {
        PromptScript script;
        script.MsgBox(QStringLiteral("Communication Established"));
        Menu("pEstablish");
    }
    ASSERT_EQ(gDeviceKind, kDeviceInterface);
    bool chosen = false;
    WhenShown(
        gProjectType == 1 ? QStringLiteral("frmDownload") : QStringLiteral("frmDownloadORB"),
        [](forms::Form* form) {
            auto* options = dynamic_cast<frmDownload*>(form);
            ASSERT_NE(options, nullptr);
            options->optDownload[0]->click();  // everything
            options->cmdOK->click();
        },
        &chosen);
    {
        PromptScript script;
        script.MsgBox(QStringLiteral("You are about to overwrite the configuration. Continue?"), ui::vbYes);
        script.MsgBox(QStringLiteral("No Accessories to Program"));
        script.MsgBox(QStringLiteral("There are more than 60 events in the Weekend schedule. Only the first 60 events will be downloaded."));
        script.MsgBox(QStringLiteral("Do you want to go to Online Mode?"), ui::vbNo);
        Menu("pTransfer");
        script.VerifyDone();
        int told = 0;
        for (const ui::Prompt& p : script.Seen()) told += p.text.contains(QLatin1String("more than 60 events")) ? 1 : 0;
        EXPECT_EQ(told, 1);
    }
    ASSERT_TRUE(chosen);
    auto* compile = dynamic_cast<Compil*>(forms::Forms::Find(QStringLiteral("Compil")));
    ASSERT_NE(compile, nullptr);
    EXPECT_EQ(compile->LastOutcome(), "complete");
    sim.Settle();

    // The device holds Weekend's first 60 events, timed first, and Weekday whole, byte for byte as
    // the device's layout puts them.
    const std::vector<EventTuple> first(weekend.begin(), weekend.begin() + fields::kEventsPerSchedule);
    auto asDevice = [](const std::vector<EventTuple>& events) {
        std::vector<device_schedule::Event> out;
        for (const auto& [type, time, command, units] : events) out.push_back({type, time, command, units});
        return device_schedule::Block(out);
    };
    const QStringList received = sim.Received();
    const QByteArray weekendSent = BlockSent(received, 0x3100);
    EXPECT_EQ(BlockSent(received, 0x3000).toHex(' ').toStdString(), asDevice(weekday).toHex(' ').toStdString());
    EXPECT_EQ(weekendSent.toHex(' ').toStdString(), asDevice(weekend).toHex(' ').toStdString());
    EXPECT_EQ(uchar(weekendSent[0]), 1);  // timed events
    EXPECT_EQ(uchar(weekendSent[1]), 0);  // and no room left for the astronomic ones
    EXPECT_EQ(weekendSent.mid(4 * 61, 4), QByteArray(4, char(0xFF)));  // slot 61: the separator after 60 timed
    EXPECT_EQ(weekendSent.mid(4 * 62), QByteArray(256 - 4 * 62, char(0xFF)));

    // A read-back gives them back: Weekday whole, Weekend's first 60. (The menu offers it online;
    // the read-back itself is the same in either mode.)
    const QString back = docs_.File(QStringLiteral("Back.tav"));
    {
        PromptScript script;
        script.FileSave(back).MsgBox(QStringLiteral("Do you wish to decompile power panel data?"), ui::vbNo);
        script.MsgBox(QStringLiteral("Do you want to go to Edit Mode?"), ui::vbNo);
        pDecompile_Click();
        auto* readBack = forms::Forms::Get<DeCompil>(QStringLiteral("DeCompil"));
        EXPECT_EQ(readBack->LastOutcome(), "complete");
    }
    ASSERT_TRUE(QFile::exists(back));
    jet::Database read = jet::Workspace::Default().OpenDatabase(back);
    EXPECT_EQ(EventsInSendOrder(read, 1), weekday);
    EXPECT_EQ(EventsInSendOrder(read, 2), first);
    read.Close();
}

}  // namespace
