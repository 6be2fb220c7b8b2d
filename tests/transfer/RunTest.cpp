// The whole compile-and-transfer run of the compile window against the device simulator, over
// telnet and over the pty: what the device holds afterwards, and the ways the run stops.
#include "TransferFixture.h"

#include "app/Globals.h"
#include "app/ShowMenus.h"
#include "common/DevSim.h"
#include "common/PromptScript.h"
#include "link/Devices.h"
#include "link/LinkPanels.h"
#include "link/SerialComm.h"
#include "project/ProjectGlobals.h"
#include "scenes/LevelCodes.h"
#include "shell/mdiStart.h"
#include "transfer/BlockFiles.h"
#include "transfer/Compil.h"
#include "transfer/MemoryMap.h"
#include "transfer/TransferFlags.h"
#include "transfer/ValueChecks.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QTimer>
#include <QFileInfo>
#include "platform/profile.h"
#include "platform/vb.h"

#include <sqlite3.h>

using namespace transfer;

namespace {

// The bytes a list of S1 lines puts in memory, by address.
QMap<int, uchar> MemoryOf(const QList<QByteArray>& lines) {
    QMap<int, uchar> bytes;
    for (const QByteArray& line : lines) {
        if (!line.startsWith("S1")) continue;
        const int count = line.mid(2, 2).toInt(nullptr, 16);
        const int address = line.mid(4, 4).toInt(nullptr, 16);
        for (int i = 0; i < count - 3; ++i) bytes[address + i] = static_cast<uchar>(line.mid(8 + 2 * i, 2).toInt(nullptr, 16));
    }
    return bytes;
}

class RunTest : public transfer_test::ProjectDbTest {
protected:
    void SetUp() override {
        ProjectDbTest::SetUp();
        AttachCatalog();
        winDir_ = std::make_unique<TempWinDir>();
        gWorkDir = dir_->Path() + QStringLiteral("/work/");
        gIniPath = dir_->File(QStringLiteral("tavinor.ini"));
        horarium::HorariumLibrary::Program().SetFolder(QStringLiteral(TAV_TEST_APP_DIR));
        InitLevelTable();
        gProjectDB = db_;
        gProjectPath = QStringLiteral("/jobs/Hall.tav");
        gLinkDropped = 0;
        gLinkBusy = 0;
        CommunicationDelay = 1;
        ComputeLinkTimeouts();
        gPartialTransfer = false;
        gProgramFileName = gProgramUnitNames = gProgramPowerPanels = true;
        gProgramUnit.fill(true);
        gProgramAccessory.fill(true);
        gProgramAccessory[16] = false;
        gProgramTimeFeatures.fill(true);
        Exec("UPDATE Units SET Type=6508, Zones=8, Name='Main hall' WHERE ID=1");
        for (int z = 1; z <= 8; ++z) {
            Exec(QStringLiteral("INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) VALUES (%1, 1, %1, 'Zone %1', %2)").arg(z).arg(z == 3 ? 2 : 1));
            Exec(QStringLiteral("INSERT INTO Presets (SceneID, ZoneID, Intensity) SELECT ID, %1, %2 FROM Scenes WHERE UnitID = 1")
                     .arg(z).arg(z * 10));
        }
        Exec("UPDATE Presets SET Intensity = 100 WHERE ZoneID = 8");
        Exec("UPDATE Presets SET Intensity = 0 WHERE SceneID = 17");  // the off scene: all off
        Exec("INSERT INTO Calendars (Month, Day, Schedule) VALUES (12, 25, 3)");
        Exec("INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (1, 1, 450, 0, 5, 1)");
        Exec("UPDATE SuperSequence SET Scene=3, Units=1, Dwell=60 WHERE Event=1");
        Exec("UPDATE Cities SET Latitude=407, Longitude=-741, Reference=-75");
        Exec("UPDATE SysData SET LastModified='12/14/2026 11:00:00'");
        Exec("INSERT INTO Panels (ID, Address, CircuitCount, PanelName) VALUES (2, 2, 3, 'PANEL 2')");
        Exec("INSERT INTO Dimmers (Panel, Dimmer, LoadType, UnitID, ZoneID) VALUES (2, 1, 1, 1, 3)");
        Exec("UPDATE Accessories SET Address=3, Type=3, [Function]=12, Name='Door' WHERE ID=3");
        Exec("INSERT INTO Buttons (AccessoryID, Button, ID1, ID2) VALUES (3, 1, 255, 0)");
        Exec("INSERT INTO Buttons (AccessoryID, Button, ID1, ID2) VALUES (3, 2, 0, 3)");
        Exec("INSERT INTO Buttons (AccessoryID, Button, ID1, ID2) VALUES (3, 3, 0, 0)");
        Exec("INSERT INTO Buttons (AccessoryID, Button, ID1, ID3) VALUES (3, 4, 1, 1)");
    }
    void TearDown() override {
        if (LinkIsOpen()) CloseComm(Link::Instance().SerialPort());
        forms::Forms::DestroyAll();
        FlushDeletes();
        gProjectDB = jet::Database();
        gDeviceKind = 0;
        gLinkDropped = 0;
        winDir_.reset();
        ProjectDbTest::TearDown();
    }
    Compil* RunCompil() {
        auto* form = forms::Forms::Get<Compil>(QStringLiteral("Compil"));
        form->Show();
        return form;
    }
    QString ImagePath() const { return QDir(gWorkDir).filePath(QString::fromLatin1(kImageFile)); }
    static QJsonObject Unit(const QJsonObject& state, int address) {
        for (const QJsonValue& u : state.value("units").toArray())
            if (u.toObject().value("address").toInt() == address) return u.toObject();
        return {};
    }
    static QJsonObject Panel(const QJsonObject& state, int address) {
        for (const QJsonValue& u : state.value("panels").toArray())
            if (u.toObject().value("address").toInt() == address) return u.toObject();
        return {};
    }
    std::unique_ptr<TempWinDir> winDir_;
};

QJsonObject InterfaceWithPanel() {
    QJsonObject state = DevSim::DefaultState();
    state["accessories"] = QJsonArray{QJsonObject{{"address", 3}, {"code", 2}, {"firstByte", 0}, {"rru", QJsonArray{0, 0}}}};
    state["panels"] = QJsonArray{QJsonObject{{"address", 2}, {"status", 0}, {"dimmers", QJsonArray{QJsonObject{{"dimmer", 1}}}}}};
    return state;
}

TEST_F(RunTest, InterfaceOverTelnetProgramsUnitsPanelsAndMemory) {
    DevSim sim(InterfaceWithPanel());
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    sim.PointTelnet();
    gDeviceKind = kDeviceInterface;
    {
        PromptScript prompts;
        prompts.MsgBox("Do you want to go to Online Mode?", ui::vbNo);
        Compil* form = RunCompil();
        EXPECT_EQ(form->LastOutcome(), "complete");
        EXPECT_EQ(form->Panel_Transfer->text(), "Transfer Complete");
        EXPECT_EQ(form->LastTransferPercent(), 100);
        EXPECT_FALSE(form->isVisible());
    }
    EXPECT_FALSE(LinkIsOpen());
    const QJsonObject state = sim.SavedState();
    ASSERT_FALSE(state.isEmpty());

    // The memory holds exactly the image.
    QList<QByteArray> memory;
    for (const QJsonValue& v : state.value("memory").toArray()) memory << v.toString().toLatin1();
    const QMap<int, uchar> image = MemoryOf(ImageLines(ImagePath()));
    const QMap<int, uchar> held = MemoryOf(memory);
    ASSERT_GT(image.size(), 3000);
    for (auto it = image.constBegin(); it != image.constEnd(); ++it)
        ASSERT_EQ(held.value(it.key(), 0xFF), it.value()) << std::hex << it.key();
    for (auto it = held.constBegin(); it != held.constEnd(); ++it) {
        if (!image.contains(it.key())) {
            ASSERT_EQ(it.value(), 0xFF) << std::hex << it.key();
        }
    }

    // The unit holds its load types and presets; the panel its dimmer.
    const QJsonObject unit = Unit(state, 1);
    EXPECT_EQ(unit.value("loadTypes").toArray().at(2).toInt(), 2);
    QJsonObject scene1;
    for (const QJsonValue& s : unit.value("scenes").toArray())
        if (s.toObject().value("scene").toInt() == 1) scene1 = s.toObject();
    const QJsonArray levels = scene1.value("levels").toArray();
    ASSERT_EQ(levels.size(), 8);
    EXPECT_EQ(levels.at(0).toString(), LevelCodeOf(10));
    EXPECT_EQ(levels.at(7).toString(), "7F");
    const QJsonArray dimmers = Panel(state, 2).value("dimmers").toArray();
    ASSERT_FALSE(dimmers.isEmpty());
    EXPECT_EQ(dimmers.at(0).toObject().value("zone").toInt(), 3);
    QJsonArray rru;
    for (const QJsonValue& a : state.value("accessories").toArray())
        if (a.toObject().value("address").toInt() == 3) rru = a.toObject().value("rru").toArray();
    EXPECT_EQ(rru, (QJsonArray{1, 2, 0, 5}));
    EXPECT_TRUE(sim.LogText().contains(":pru 3 2 1 2 0 5"));
    // The located records follow what was sent.
    EXPECT_EQ(gLocatedUnits[1].Zones[3].LoadType, 2);
    EXPECT_EQ(gLocatedUnits[1].Name, "Main hall");
}

// A desktop in another language (a decimal comma, other clock designators, digits of its own)
// changes nothing the device gets: the same commands and the same memory as under the C locale.
TEST_F(RunTest, UnderADesktopInAnotherLanguageTheDeviceGetsWhatItGetsUnderC) {
    struct Device {
        QStringList received;
        QJsonArray memory;
    };
    auto transfer = [&](const char* localeName) {
        Device device;
        LocaleScope locale(localeName);
        // The machine must have it (scripts/setup.sh generates it): without it this would compare C with C.
        EXPECT_TRUE(locale.Generated()) << locale.Missing();
        if (!locale.Generated()) return device;
        DevSim sim(InterfaceWithPanel());
        EXPECT_TRUE(sim.Started()) << sim.Error().toStdString();
        sim.PointTelnet();
        gDeviceKind = kDeviceInterface;
        {
            PromptScript prompts;
            prompts.MsgBox("Do you want to go to Online Mode?", ui::vbNo);
            EXPECT_EQ(RunCompil()->LastOutcome(), "complete") << localeName;
        }
        forms::Forms::DestroyAll();
        FlushDeletes();
        device.received = sim.Received();
        device.memory = sim.SavedState().value("memory").toArray();
        return device;
    };
    const Device c = transfer("C");
    ASSERT_FALSE(c.memory.isEmpty());
    for (const char* name : {"de_DE.UTF-8", "tr_TR.UTF-8", "fa_IR.UTF-8"}) {
        const Device other = transfer(name);
        EXPECT_EQ(other.received, c.received) << name;
        EXPECT_EQ(other.memory, c.memory) << name;
    }
}

TEST_F(RunTest, AZoneWithoutARowKeepsEveryOtherZoneInItsPlace) {
    DevSim sim(InterfaceWithPanel());
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    sim.PointTelnet();
    gDeviceKind = kDeviceInterface;
    gProgramAccessory.fill(false);
    gProgramPowerPanels = false;
    // Unit 1 (an eight-zone model) has lost its zone row 3; zone 4 has load type 2.
    Exec("DELETE * FROM Presets WHERE ZoneID = 3");
    Exec("DELETE * FROM Zones WHERE ID = 3");
    Exec("UPDATE Dimmers SET ZoneID = 0 WHERE ZoneID = 3");  // as the unit list leaves a circuit of a zone gone
    Exec("UPDATE Zones SET Loadtype = 2 WHERE ID = 4");
    {
        PromptScript prompts;
        prompts.MsgBox("Do you want to go to Online Mode?", ui::vbNo);
        EXPECT_EQ(RunCompil()->LastOutcome(), "complete");
    }
    const QJsonObject unit = Unit(sim.SavedState(), 1);
    // Zone 3 gets the default load type and stays unaffected; zone 4 onwards keep their places.
    EXPECT_EQ(unit.value("loadTypes").toArray(), (QJsonArray{1, 1, 1, 2, 1, 1, 1, 1}));
    QJsonArray levels;
    for (const QJsonValue& s : unit.value("scenes").toArray())
        if (s.toObject().value("scene").toInt() == 1) levels = s.toObject().value("levels").toArray();
    EXPECT_EQ(levels, (QJsonArray{LevelCodeOf(10), LevelCodeOf(20), "D0", LevelCodeOf(40), LevelCodeOf(50),
                                  LevelCodeOf(60), LevelCodeOf(70), "7F"}));
    EXPECT_TRUE(sim.LogText().contains(" " + LevelCodeOf(20) + " D0 " + LevelCodeOf(40) + " "));
    EXPECT_EQ(gLocatedUnits[1].Zones[4].LoadType, 2);
}

// A link that cannot be opened ends the run at its first step, and the user is told why: a serial
// port that is not there, a telnet address where nothing listens. Each attempt is told once, and the
// status bar is left as a closed link leaves it, not "Connecting".
TEST_F(RunTest, ALinkThatCannotBeOpenedIsToldAndEndsTheRun) {
    mdiStart::SetEndProgram([] {});
    ShowMenus(0, -1, 0, 0);  // the main window and its status bar
    ASSERT_NE(mdiStart::Instance(), nullptr);
    // Held, not listening: no other test program's server or simulator can take it meanwhile.
    const HeldPort closed;
    ASSERT_TRUE(closed.Held());
    const quint16 nobody = closed.Port();
    for (const bool serial : {true, false}) {
        SCOPED_TRACE(serial ? "serial" : "telnet");
        if (serial) {
            CommunicationType = 1;
            COMPort = 1;
            profile::WritePrivateProfileString(QStringLiteral("Ports"), QStringLiteral("COM1"),
                                               dir_->File(QStringLiteral("no-such-tty")), gIniPath);
        } else {
            CommunicationType = 2;
            IPAddress = QStringLiteral("127.0.0.1");
            TelnetPort = nobody;
        }
        gDeviceKind = kDeviceInterface;
        for (const char* attempt : {"first", "second"}) {
            SCOPED_TRACE(attempt);
            PromptScript prompts;
            prompts.MsgBox(serial ? "could not be opened: COM port 1" : "could not be opened: Cannot connect to IP: 127.0.0.1");
            Compil* form = RunCompil();
            EXPECT_EQ(form->LastOutcome(), "no link");
            EXPECT_FALSE(form->isVisible());
            EXPECT_EQ(PanelText("pnlDate"), QString());
        }
    }
    forms::Forms::DestroyAll();
    FlushDeletes();
    mdiStart::SetEndProgram(nullptr);
}

TEST_F(RunTest, TimeClockOverSerialSendsOnlyTheImage) {
    QJsonObject state{{"device", QJsonObject{{"kind", "timeclock"}, {"firmware", "4.2"}, {"login", "tavinor"}}}};
    DevSim sim(state);
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    sim.PointSerial(1);
    gDeviceKind = kDeviceTimeClock;
    {
        PromptScript prompts;
        prompts.MsgBox("Do you want to go to Online Mode?", ui::vbYes);
        EXPECT_EQ(RunCompil()->LastOutcome(), "complete");
    }
    EXPECT_TRUE(LinkIsOpen());  // online: the link stays open
    EXPECT_NE(gOnline, 0);
    gOnline = 0;
    const QString log = sim.LogText();
    EXPECT_TRUE(log.contains(":ate FF"));
    EXPECT_FALSE(log.contains(":ptt"));
    EXPECT_FALSE(log.contains("pdp"));
    QList<QByteArray> memory;
    for (const QJsonValue& v : sim.SavedState().value("memory").toArray()) memory << v.toString().toLatin1();
    const QMap<int, uchar> held = MemoryOf(memory);
    EXPECT_EQ(held.value(0x37B0), '/');
}

TEST_F(RunTest, GoingOnlineAfterTheTransferShowsTheDeviceModel) {
    QJsonObject state{{"device", QJsonObject{{"kind", "timeclock"}, {"firmware", "4.2"}, {"login", "tavinor"}}}};
    DevSim sim(state);
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    sim.PointSerial(1);
    gDeviceKind = kDeviceTimeClock;
    mdiStart::SetEndProgram([] {});
    ShowMenus(0, -1, 0, 0);  // the main window and its status bar
    ASSERT_NE(mdiStart::Instance(), nullptr);
    // Communications were established before the transfer, and the clock has been read since.
    gLinkConnected = gLinkLastState = -1;
    ClockTimer()->setInterval(60000);
    SetPanelText("pnlModel", QStringLiteral("QTV-ORB"));  // as Establish Communications left it
    {
        PromptScript prompts;
        prompts.MsgBox("Do you want to go to Online Mode?", ui::vbYes);
        EXPECT_EQ(RunCompil()->LastOutcome(), "complete");
    }
    EXPECT_NE(gOnline, 0);
    EXPECT_EQ(PanelText("pnlModel"), QStringLiteral("QTV-ORB"));  // the link stays with the same device
    EXPECT_FALSE(PanelText("pnlDate").isEmpty());                  // and its clock shows
    gOnline = 0;
    gLinkConnected = gLinkLastState = 0;
    forms::Forms::DestroyAll();
    FlushDeletes();
    mdiStart::SetEndProgram(nullptr);
}

TEST_F(RunTest, RefusedImageLineStopsWithoutCompleteOrOnlineQuestion) {
    DevSim sim(InterfaceWithPanel());
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    sim.PointTelnet();
    gDeviceKind = kDeviceTimeClock;  // image only
    ASSERT_TRUE(sim.AddFault(QJsonObject{{"kind", "error"}, {"prefix", "S1133010"}, {"n", 10}, {"count", 1}}));
    {
        PromptScript prompts;
        // The device's refusal in its words, with the block the line was for.
        prompts.MsgBox("The device refused the command for the schedule 1 (Weekday), line 2 of the image:\nS1133010", ui::vbOK);
        Compil* form = RunCompil();
        EXPECT_EQ(form->LastOutcome(), "image refused");
        EXPECT_NE(form->Panel_Transfer->text(), "Transfer Complete");
        ASSERT_EQ(prompts.Seen().size(), 1u);
        EXPECT_TRUE(prompts.Seen()[0].text.endsWith("\nChecksum error (ERROR # 10)")) << prompts.Seen()[0].text.toStdString();
    }
    const QString log = sim.LogText();
    EXPECT_FALSE(log.contains("S1133020"));  // nothing after the refused line
    EXPECT_TRUE(log.contains(":epm"));
}

TEST_F(RunTest, FailedBlocksAreNamedAndThePartialImageNeedsAYes) {
    DevSim sim(InterfaceWithPanel());
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    sim.PointTelnet();
    gDeviceKind = kDeviceTimeClock;
    // A project whose week map cannot be read once the run has begun (the run checks its values
    // before it opens the link): held at the command before the blocks are built, it loses its Monday.
    const auto run = [&](Compil* form) {
        Exec("UPDATE Weekmap SET Monday = 1");
        sim.AddFault({{"kind", "hold"}, {"prefix", ":ate FF"}, {"count", 1}});
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, form, [&] {
            if (!sim.TakeHeld(QStringLiteral(":ate FF"))) return;
            watch.stop();
            Exec("UPDATE Weekmap SET Monday = Null");
            EXPECT_TRUE(sim.Release());
        });
        watch.start();
        form->Show();
        watch.stop();
    };
    {
        PromptScript prompts;
        prompts.MsgBox("WEEK_MAP.MOT", ui::vbNo);
        Compil* form = forms::Forms::Get<Compil>(QStringLiteral("Compil"));
        run(form);
        EXPECT_EQ(form->LastOutcome(), "blocks failed");
        EXPECT_NE(form->Label1->text(), "System Compiled Successfully");
    }
    EXPECT_FALSE(sim.LogText().contains("S1"));
    {
        PromptScript prompts;
        prompts.MsgBox("WEEK_MAP.MOT", ui::vbYes).MsgBox("Do you want to go to Online Mode?", ui::vbNo);
        Compil* form = forms::Forms::Get<Compil>(QStringLiteral("Compil"));
        run(form);
        EXPECT_EQ(form->LastOutcome(), "complete");
        EXPECT_TRUE(form->Label1->text().contains("WEEK_MAP.MOT"));
    }
    EXPECT_FALSE(sim.LogText().contains("S10BB750"));
}

// An image file the user write-protected stays as it was: the transfer stops before sending it and
// tells which file could not be written, and why.
TEST_F(RunTest, AnImageThatCannotBeWrittenIsToldAndNothingIsSent) {
    DevSim sim(InterfaceWithPanel());
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    sim.PointTelnet();
    gDeviceKind = kDeviceTimeClock;
    QDir().mkpath(gWorkDir);
    {
        QFile earlier(ImagePath());
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("S1130000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFEC\r\n");
    }
    QFile(ImagePath()).setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    {
        PromptScript prompts;
        prompts.MsgBox("write-protected");
        Compil* form = RunCompil();
        EXPECT_EQ(form->LastOutcome(), "no image");
        ASSERT_EQ(prompts.Seen().size(), 1u);
        EXPECT_TRUE(prompts.Seen().front().text.contains(ImagePath())) << prompts.Seen().front().text.toStdString();
    }
    EXPECT_FALSE(sim.LogText().contains("S1"));
    EXPECT_EQ(ImageLines(ImagePath()), QList<QByteArray>{"S1130000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFEC"});
}

TEST_F(RunTest, RefusedProgrammingModeFailsTheCompilation) {
    DevSim sim(InterfaceWithPanel());
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    sim.PointTelnet();
    gDeviceKind = kDeviceInterface;
    ASSERT_TRUE(sim.AddFault(QJsonObject{{"kind", "refuse_spm"}, {"prefix", ":spm"}, {"count", 1}}));
    PromptScript prompts;
    prompts.MsgBox("Compilation Failed", ui::vbOK);
    EXPECT_EQ(RunCompil()->LastOutcome(), "spm refused");
    EXPECT_FALSE(sim.LogText().contains(":ptt"));
}

TEST_F(RunTest, CancelDuringAWaitStopsAfterTheExchangeInHand) {
    DevSim sim(InterfaceWithPanel());
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    sim.PointTelnet();
    gDeviceKind = kDeviceInterface;
    ASSERT_TRUE(sim.AddFault(QJsonObject{{"kind", "hold"}, {"prefix", ":pps 1 3 "}, {"count", 1}}));
    DeleteBlockFiles(gWorkDir);
    auto* form = forms::Forms::Get<Compil>(QStringLiteral("Compil"));
    bool sawRunning = false;
    // While the device holds its reply to the command: the Transfer Data command shows the window
    // again (no second run), then the user presses Cancel, and only then does the reply come.
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, form, [&] {
        if (!sim.TakeHeld(":pps 1 3 ")) return;
        watch.stop();
        sawRunning = form->Running();
        form->Show();
        form->Cmd_Cancel->click();
        EXPECT_TRUE(sim.Release());
    });
    watch.start();
    form->Show();
    watch.stop();
    EXPECT_TRUE(sawRunning);
    EXPECT_EQ(form->LastOutcome(), "cancelled");
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(LinkIsOpen());
    const QString log = sim.LogText();
    EXPECT_EQ(log.count("< :v"), 1);
    const qsizetype late = log.indexOf("< :pps 1 3 ");
    ASSERT_GE(late, 0);
    const QString after = log.mid(late);
    EXPECT_TRUE(after.contains("< :epm"));
    EXPECT_FALSE(after.contains("< :pps 1 4 "));
    EXPECT_FALSE(after.contains("< S1"));
    EXPECT_FALSE(QFileInfo::exists(ImagePath()));
}

TEST_F(RunTest, CancelWhileAReplyIsAwaitedSendsOnlyEpmAfterIt) {
    // Wherever the run is (programming mode entered, the units located, a panel programmed, the
    // image sent), Cancel ends the exchange in hand; then ":epm" goes out, since programming mode is
    // on at each of these, and nothing else.
    for (const char* awaited : {":spm", ":rmu 1", "pdp 2 3 1", "S1133010"}) {
        SCOPED_TRACE(awaited);
        DevSim sim(InterfaceWithPanel());
        ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
        sim.PointTelnet();
        gDeviceKind = kDeviceInterface;
        gLinkDropped = 0;
        // The reply is held until the user has pressed Cancel: Cancel lands in this exchange on any machine.
        ASSERT_TRUE(sim.AddFault(QJsonObject{{"kind", "hold"}, {"prefix", awaited}, {"count", 1}}));
        auto* form = forms::Forms::Get<Compil>(QStringLiteral("Compil"));
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, form, [&] {
            if (!sim.TakeHeld(QLatin1String(awaited))) return;
            watch.stop();
            form->Cmd_Cancel->click();
            EXPECT_TRUE(sim.Release());
        });
        watch.start();
        form->Show();
        watch.stop();
        EXPECT_EQ(form->LastOutcome(), "cancelled");
        EXPECT_FALSE(form->isVisible());
        EXPECT_FALSE(LinkIsOpen());
        EXPECT_EQ(sim.ReceivedAfter(QLatin1String(awaited)).join(QStringLiteral(" | ")).toStdString(), ":epm");
    }
}

TEST_F(RunTest, UnknownAccessoriesAreReportedAtTheEnd) {
    DevSim sim(InterfaceWithPanel());
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    sim.PointTelnet();
    gDeviceKind = kDeviceInterface;
    gProgramPowerPanels = false;
    gProgramTimeFeatures.fill(false);
    gProgramUnitNames = gProgramFileName = false;
    Exec("UPDATE Accessories SET Address=5, Type=37, [Function]=99 WHERE ID=5");
    Exec("UPDATE Accessories SET Address=17, Type=2, [Function]=99 WHERE ID=17");
    PromptScript prompts;
    prompts
        .MsgBox("Accessory Control at address  5, Controller at address  1 are  not supported by this version of Tavinor.", ui::vbOK)
        .MsgBox("Do you want to go to Online Mode?", ui::vbNo);
    EXPECT_EQ(RunCompil()->LastOutcome(), "complete");
}

TEST_F(RunTest, LongProjectPathSendsTheFileNameOnlyOrCancels) {
    QJsonObject state{{"device", QJsonObject{{"kind", "timeclock"}, {"firmware", "4.2"}, {"login", "tavinor"}}}};
    DevSim sim(state);
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    sim.PointTelnet();
    gDeviceKind = kDeviceTimeClock;
    gProjectPath = QStringLiteral("/home/designer/projects/2026/lights/stage1/Main.tav");  // 51 characters
    ASSERT_EQ(gProjectPath.size(), 51);
    {
        PromptScript prompts;
        prompts.MsgBox("The Path and Filename is too long.", ui::vbNo).MsgBox("Compilation Canceled", ui::vbOK);
        EXPECT_EQ(RunCompil()->LastOutcome(), "cancelled");
    }
    EXPECT_FALSE(sim.LogText().contains("< S1"));
    {
        PromptScript prompts;
        prompts.MsgBox("The Path and Filename is too long.", ui::vbYes)
            .MsgBox("The full Path and Filename is: \n/home/designer/projects/2026/lights/stage1/Main.tav\nThe Filename will be tranferred", ui::vbOK)
            .MsgBox("Do you want to go to Online Mode?", ui::vbNo);
        EXPECT_EQ(RunCompil()->LastOutcome(), "complete");
    }
    QList<QByteArray> memory;
    for (const QJsonValue& v : sim.SavedState().value("memory").toArray()) memory << v.toString().toLatin1();
    const QMap<int, uchar> held = MemoryOf(memory);
    QByteArray text;
    for (int a = 0x37B0; held.value(a, 0xFF) != 0xFF; ++a) text += char(held.value(a));
    EXPECT_EQ(text, "Main.tav\t12/14/2026 11:00:00");
}

}  // namespace

// A project whose rows were changed outside the program (with SQLite itself, as anyone can) holds a
// value the device cannot keep as it is: the transfer names it with its item and sends nothing at all
// to the device, not the commands or blocks that were fine either. Once these went wrapped to fit
// (Sunday 257 as 01, a fade of -1 as FFFFFFFF, a panel 256 as 100). The run tells it in the words of
// the ranges every door checks (`range`); its writers refuse it all the same, in theirs (`told`), for
// a value that came past the ranges.
TEST_F(RunTest, AValueTheDeviceCannotKeepStopsTheTransferBeforeItsFirstByte) {
    DevSim sim(InterfaceWithPanel());
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    sim.PointTelnet();
    gDeviceKind = kDeviceInterface;
    const QString weekday = vb::NzStr(db_.Lookup("SELECT Name FROM Schedules WHERE [Index] = 1"));
    const int scene3 = vb::NzInt(db_.Lookup("SELECT ID FROM Scenes WHERE UnitID = 1 AND Scene = 3"));
    const struct {
        QString sql, undo, told, range;
    } rows[] = {
        {"UPDATE WeekMap SET Sunday = 257", "UPDATE WeekMap SET Sunday = 2", "Week map, Sunday: 257 does not fit its byte on the device (0 to 255)",
         "the week map: schedule 257 is none the system takes (0 to 4)"},
        {"UPDATE SysData SET T24ModeScene = 271", "UPDATE SysData SET T24ModeScene = 15",
         "After-hours settings, T24ModeScene: 271 does not fit its byte on the device (0 to 255)",
         "the project's information: after-hours scene 271 is none the system takes (0 to 16)"},
        {"UPDATE SQ_Control SET Address = 257", "UPDATE SQ_Control SET Address = 0",
         "Super sequence wallstation, address less one: 256 does not fit its byte on the device (0 to 255)",
         "the super-sequence wallstation: wallstation address 257 is none the system takes (0 to 16)"},
        {"UPDATE SuperSequence SET Units = 256 WHERE Event = 1", "UPDATE SuperSequence SET Units = 1 WHERE Event = 1",
         "Super sequence, step 1, Units: 256 does not fit its byte on the device (0 to 255)",
         "super-sequence step 1: unit set 256 is none the system takes (0 to 255)"},
        {"UPDATE SuperSequence SET Dwell = -1 WHERE Event = 1", "UPDATE SuperSequence SET Dwell = 60 WHERE Event = 1",
         "Super sequence, step 1, Dwell: -1 does not fit its word on the device (0 to 65535)",
         "super-sequence step 1: hold time -1 is none the system takes (0 to 32767)"},
        {"UPDATE Cities SET DLS_DeltaTime = 60, DLS_StartTime = -1", "UPDATE Cities SET DLS_DeltaTime = 0, DLS_StartTime = 120",
         "Daylight saving, DLS_StartTime: -1 does not fit its word on the device (0 to 65535)",
         "the location: month 0 is none the system takes (1 to 12)"},
        {"UPDATE Events SET [Time] = -300", "UPDATE Events SET [Time] = 450",
         weekday + " schedule, event at minute -300, time: -300 does not fit its word on the device (0 to 65535)",
         "the " + weekday + " schedule, timed event 1: time of day -300 is none the system takes (0 to 1439)"},
        {"UPDATE Events SET Type = 2, [Time] = 300", "UPDATE Events SET Type = 0, [Time] = 450",
         weekday + " schedule, astronomic event of type 2 at offset 300, offset: 300 does not fit its byte on the device (0 to 255)",
         "the " + weekday + " schedule, sun event 1: offset after sunrise 300 is none the system takes (0 to 120)"},
        // An offset whose sign is not its kind's would reach the device as the other side of the sun.
        {"UPDATE Events SET Type = 2, [Time] = -93", "UPDATE Events SET Type = 0, [Time] = 450",
         weekday + " schedule, astronomic event of type 2 at offset -93, offset: -93 does not fit its byte on the device (0 to 255)",
         "the " + weekday + " schedule, sun event 1: offset after sunrise -93 is none the system takes (0 to 120)"},
        {"UPDATE Events SET Type = 3, [Time] = 45", "UPDATE Events SET Type = 0, [Time] = 450",
         weekday + " schedule, astronomic event of type 3 at offset 45, offset: -45 does not fit its byte on the device (0 to 255)",
         "the " + weekday + " schedule, sun event 1: offset before sunset 45 is none the system takes (-120 to 0)"},
        {"UPDATE Scenes SET Fade = -1 WHERE UnitID = 1 AND Scene = 3", "UPDATE Scenes SET Fade = 0 WHERE UnitID = 1 AND Scene = 3",
         "Unit 1, scene 3, fade: -1 does not fit its field on the device (0 to 255)",
         "unit 1, scene 3: fade -1 is none the system takes (0 to 119)"},
        {"UPDATE Zones SET Loadtype = 256 WHERE ID = 3", "UPDATE Zones SET Loadtype = 2 WHERE ID = 3",
         "Unit 1, zone 3, load type: 256 does not fit its field on the device (0 to 255)",
         "unit 1, zone 3: load type 256 is none the system knows"},
        {"UPDATE Zones SET Loadtype = -9 WHERE ID = 3", "UPDATE Zones SET Loadtype = 2 WHERE ID = 3",
         "Unit 1, zone 3, load type: -9 does not fit its field on the device (0 to 255)",
         "unit 1, zone 3: load type -9 is none the system knows"},
        {"UPDATE Units SET ZoneOverride = 256 WHERE ID = 1", "UPDATE Units SET ZoneOverride = 0 WHERE ID = 1",
         "Unit 1, temporary mode: 256 does not fit its field on the device (0 to 255)",
         "unit 1: temporary mode 256 is none the system takes (0 to 4)"},
        {QStringLiteral("UPDATE Presets SET Intensity = 250 WHERE ZoneID = 2 AND SceneID = %1").arg(scene3),
         QStringLiteral("UPDATE Presets SET Intensity = 20 WHERE ZoneID = 2 AND SceneID = %1").arg(scene3),
         "Unit 1, scene 3, zone 2, level: 250 does not fit its level field on the device (-1 to 100)",
         "unit 1, scene 3, zone 2: level 250 is none the system takes (-1 to 100)"},
        {"UPDATE Dimmers SET Panel = 256", "UPDATE Dimmers SET Panel = 2",
         "Panel 256, dimmer 1, panel: 256 does not fit its field on the device (0 to 255)",
         "panel 256, circuit 1: panel 256 is none the system takes (1 to 32)"},
        {"UPDATE Dimmers SET LoadType = 300", "UPDATE Dimmers SET LoadType = 1",
         "Panel 2, dimmer 1, load type: 300 does not fit its field on the device (0 to 255)",
         "panel 2, circuit 1: load type 300 is none the system knows"},
    };
    for (const auto& row : rows) {
        Exec(row.sql);
        {
            PromptScript prompts;
            prompts.MsgBox("nothing was sent", ui::vbOK);
            Compil* form = RunCompil();
            EXPECT_EQ(form->LastOutcome(), "values do not fit") << row.sql.toStdString();
            ASSERT_EQ(prompts.Seen().size(), 1u);
            EXPECT_TRUE(prompts.Seen()[0].text.contains(QLatin1Char('\n') + row.range + QLatin1Char('\n')))
                << row.sql.toStdString() << "\n" << prompts.Seen()[0].text.toStdString();
            EXPECT_TRUE(form->UnfitValues().contains(row.told)) << row.sql.toStdString() << "\n"
                                                                << form->UnfitValues().join('\n').toStdString();
        }
        sim.Settle();
        EXPECT_EQ(sim.Received(), QStringList()) << row.sql.toStdString();
        Exec(row.undo);
    }
    // Mended, the same project goes whole.
    PromptScript prompts;
    prompts.MsgBox("Do you want to go to Online Mode?", ui::vbNo);
    EXPECT_EQ(RunCompil()->LastOutcome(), "complete");
}

// Each part of what a transfer sends is looked over before its first byte: a value its writers refuse
// is found in every part, named with its item, and the run that holds it sends nothing. The rows are
// the value check's own parts: a part without its row fails here, and so does one that finds nothing.
// (The values come past the ranges every door checks, as a value made from others would, and past the
// engine's own field types: a value written beside the program.)
TEST_F(RunTest, EveryPartOfTheValueCheckFindsWhatItsWritersRefuse) {
    DevSim sim(InterfaceWithPanel());
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    sim.PointTelnet();
    gDeviceKind = kDeviceInterface;
    // A keypad whose reply code sends each unit's zone byte as it is stored.
    Exec("UPDATE Accessories SET Type = 7, [Function] = 4, Name = 'Keypad' WHERE ID = 5");
    Exec("INSERT INTO Buttons (AccessoryID, Button, ID1) VALUES (5, -1, 255)");
    // Written as any other program could, past the engine's field types (a byte's field 256).
    const auto beside = [&](const char* sql) {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path_).constData(), &raw), SQLITE_OK);
        char* error = nullptr;
        const QByteArray unchecked = QByteArray("PRAGMA ignore_check_constraints = ON; ") + sql;
        EXPECT_EQ(sqlite3_exec(raw, unchecked.constData(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "") << " in " << sql;
        sqlite3_free(error);
        sqlite3_close(raw);
    };
    const struct {
        const char* part;
        const char* sql;
        const char* undo;
        const char* told;
    } rows[] = {
        {"units", "UPDATE Scenes SET Fade = 256 WHERE UnitID = 1 AND Scene = 3", "UPDATE Scenes SET Fade = 0 WHERE UnitID = 1 AND Scene = 3",
         "Unit 1, scene 3, fade: 256 does not fit its field on the device (0 to 255)"},
        {"accessories", "UPDATE Buttons SET ID1 = 256 WHERE AccessoryID = 5", "UPDATE Buttons SET ID1 = 255 WHERE AccessoryID = 5",
         "Accessory Control at address 5, button 1, unit 1, zones: 256 does not fit its field on the device (0 to 255)"},
        {"panels", "UPDATE Dimmers SET LoadType = 300", "UPDATE Dimmers SET LoadType = 1",
         "Panel 2, dimmer 1, load type: 300 does not fit its field on the device (0 to 255)"},
        {"time-clock blocks", "UPDATE WeekMap SET Sunday = 257", "UPDATE WeekMap SET Sunday = 2",
         "Week map, Sunday: 257 does not fit its byte on the device (0 to 255)"},
    };
    auto* form = forms::Forms::Get<Compil>(QStringLiteral("Compil"));
    ASSERT_EQ(form->UnfitValues(), QStringList()) << "the project fits before it is crafted";
    QStringList walked;
    for (const transfer::ValueCheckPart& part : transfer::ValueCheckParts()) {
        SCOPED_TRACE(part.name);
        walked << QString::fromLatin1(part.name);
        const auto row = std::find_if(std::begin(rows), std::end(rows), [&](const auto& r) { return qstrcmp(r.part, part.name) == 0; });
        if (row == std::end(rows)) {
            ADD_FAILURE() << "no row walks the value check's part " << part.name;
            continue;
        }
        beside(row->sql);
        EXPECT_TRUE(form->UnfitValues().contains(QLatin1String(row->told))) << row->told << "\nnot in\n"
                                                                            << form->UnfitValues().join('\n').toStdString();
        {
            PromptScript prompts;
            prompts.MsgBox("nothing was sent", ui::vbOK);
            EXPECT_EQ(RunCompil()->LastOutcome(), "values do not fit");
        }
        sim.Settle();
        EXPECT_EQ(sim.Received(), QStringList());
        beside(row->undo);
    }
    for (const auto& row : rows) EXPECT_TRUE(walked.contains(QLatin1String(row.part))) << "a row of a part the value check does not have: " << row.part;
    EXPECT_EQ(form->UnfitValues(), QStringList());
}

// A command the device itself refuses ("ERROR # 12") is told as its refusal, with the item and the
// command it was for, not as a broken link; the run stops there and leaves programming mode.
TEST_F(RunTest, ADeviceRefusalIsToldAsSuchWithTheCommandsItem) {
    DevSim sim(InterfaceWithPanel());
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    sim.PointTelnet();
    gDeviceKind = kDeviceInterface;
    const struct {
        const char* prefix;
        int n;
        const char* item;
        const char* why;
    } refusals[] = {
        {":pps 1 3", 12, "Unit 1, scene 3", "Bad parameter (ERROR # 12)"},
        {":plt", 12, "Unit 1, load types", "Bad parameter (ERROR # 12)"},
        {":ptm", 25, "Unit 1, temporary mode", "Bad value (ERROR # 25)"},
        {":pru", 26, "Accessory Control at address 3", "Bad remote (ERROR # 26)"},
    };
    for (const auto& r : refusals) {
        ASSERT_TRUE(sim.AddFault(QJsonObject{{"kind", "error"}, {"prefix", r.prefix}, {"n", r.n}, {"count", 1}}));
        sim.Settle();
        const qsizetype before = sim.Received().size();
        {
            PromptScript prompts;
            prompts.MsgBox(QStringLiteral("The device refused the command for %1:\n%2").arg(QLatin1String(r.item), QLatin1String(r.prefix)), ui::vbOK);
            EXPECT_NE(RunCompil()->LastOutcome(), "complete") << r.prefix;
            ASSERT_EQ(prompts.Seen().size(), 1u) << r.prefix;
            EXPECT_TRUE(prompts.Seen()[0].text.endsWith(QLatin1Char('\n') + QLatin1String(r.why))) << prompts.Seen()[0].text.toStdString();
            EXPECT_FALSE(prompts.Seen()[0].text.contains("Communications Interrupted!"));
        }
        sim.Settle();
        const QStringList run = sim.Received().mid(before);
        qsizetype refused = -1;
        for (qsizetype i = 0; i < run.size() && refused < 0; ++i)
            if (run[i].startsWith(QLatin1String(r.prefix))) refused = i;
        ASSERT_GE(refused, 0) << r.prefix;
        EXPECT_EQ(run.mid(refused + 1).join(" | ").toStdString(), ":epm") << r.prefix;  // programming mode left, nothing more
        sim.Control("faults clear");
    }
}
