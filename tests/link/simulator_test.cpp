// The link against the device simulator over telnet on loopback and over a pty: opening and login,
// identification, the unit and accessory scans, the drop, the Establish Communications window and
// the terminal.
#include "app/GenericSupport.h"
#include "app/Globals.h"
#include "app/Preferences.h"
#include "common/DevSim.h"
#include "common/Fixtures.h"
#include "common/Progress.h"
#include "common/PromptScript.h"
#include "link/Devices.h"
#include "link/LinkPanels.h"
#include "link/MainLink.h"
#include "link/Protocol.h"
#include "link/SerialComm.h"
#include "link/frmTerm.h"
#include "online/frmSystemStatus.h"
#include "platform/forms.h"
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QSerialPort>
#include <QTcpSocket>
#include <QTimer>

namespace {

QJsonArray Memory(std::initializer_list<std::pair<int, QByteArray>> blocks) {
    QJsonArray lines;
    for (const auto& [address, text] : blocks) {
        QByteArray data = text;
        data.append(QByteArray(16 - data.size(), '\xFF'));
        lines.append(proto::MemoryRecord(address, data));
    }
    return lines;
}

QJsonObject Device(const QString& kind, const QString& firmware = "4.2", int type = -1) {
    QJsonObject d{{"kind", kind}, {"firmware", firmware}, {"login", "tavinor"}};
    if (type >= 0) d["type"] = type;
    return d;
}

class SimLink : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("TAVINOR_APPDIR", QFile::encodeName(app_.Path()));
        InitAppPaths();
        CommunicationDelay = 0.3f;
        ComputeLinkTimeouts();
        ConnectionWaitTime = 1;
        gLinkBusy = gLinkDropped = gLinkConnected = gTerminalOpen = gCommLogEnabled = 0;
        gLinkLastState = -1;
        gDeviceKind = 0;
        gOnline = 0;
        Link::Instance().SerialPort()->setProperty("CommPort", QVariant());
    }
    void TearDown() override {
        // The simulator has gone by now: its closed socket must not count as a drop to report.
        gLinkDropped = -1;
        FlushDeletes();
        forms::Forms::DestroyAll();
        FlushDeletes();
        Link& link = Link::Instance();
        link.SerialPort()->close();
        ConnectionWaitTime = 0;
        CommunicationType = 2;
        CloseComm(nullptr);
        link.SetTerminalSink({});
        gLinkBusy = gLinkDropped = gLinkConnected = gTerminalOpen = gCommLogEnabled = 0;
        gDeviceKind = 0;
        CommunicationDelay = 1.0f;
        ComputeLinkTimeouts();
        qunsetenv("TAVINOR_APPDIR");
    }
    // Connects and logs in over telnet.
    void Connect(DevSim& sim) {
        sim.PointTelnet();
        ASSERT_TRUE(TelnetConnect(&label_)) << label_.text().toStdString();
    }

    StartupScope startup_;  // the paths and settings the program is started on here, given back
    TempWinDir win_;
    TempProgramFolder app_;
    QLabel label_;
};

TEST_F(SimLink, TelnetLoginAndItsFailures) {
    DevSim sim;
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    sim.PointTelnet();
    gCommLogEnabled = 1;
    ASSERT_TRUE(TelnetConnect(&label_));
    EXPECT_TRUE(label_.text().startsWith("Connected to IP: 127.0.0.1 Port ")) << label_.text().toStdString();
    EXPECT_EQ(SendCommand(":v", 0, ":V"), ":V\r\n:v 4 2 10 \r\nOK\r\n");
    // The login never reaches the log, not even through the device's replies.
    QFile log(gCommLogPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_FALSE(text.contains("tavinor"));
    EXPECT_TRUE(text.contains("Winsock_DataArrived: :V:v 4 2 10 OK"));
    gCommLogEnabled = 0;

    TelnetLogin = "nobody";
    EXPECT_FALSE(TelnetConnect(&label_));
    EXPECT_EQ(label_.text(), "Cannot login to the KPX, please check your login and re-establish communication.");
    EXPECT_EQ(Link::Instance().Socket()->state(), QAbstractSocket::UnconnectedState);

    sim.PointTelnet();
    ASSERT_TRUE(sim.AddFault({{"kind", "no_login_prompt"}, {"count", 1}}));
    EXPECT_FALSE(TelnetConnect(&label_));
    EXPECT_TRUE(label_.text().startsWith("Did not get the Login prompt from the target device"));

    TelnetPort = 1;  // nothing listens there
    EXPECT_FALSE(TelnetConnect(&label_));
    EXPECT_EQ(label_.text(), "Cannot connect to IP: 127.0.0.1 Port  1");
}

// With no connecting time set, a telnet connect raises it to a second in the setting itself, and
// the next save of the settings keeps that second; a time set stays as it is.
TEST_F(SimLink, AConnectWithNoConnectingTimeRaisesTheSettingToASecond) {
    DevSim sim;
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    ConnectionWaitTime = 0;
    Connect(sim);  // connected, within the second
    EXPECT_EQ(ConnectionWaitTime, 1);
    SavePreferences();
    EXPECT_EQ(profile::GetPrivateProfileString(QStringLiteral("Preferences"), QStringLiteral("ConnectionWaitTime"), QString(), gIniPath)
                  .trimmed(),
              QStringLiteral("1"));
    ConnectionWaitTime = 3;
    Connect(sim);
    EXPECT_EQ(ConnectionWaitTime, 3);
}

TEST_F(SimLink, ASocketClosedByTheDeviceDropsTheLinkOnce) {
    DevSim sim;
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    Connect(sim);
    gLinkConnected = -1;
    ASSERT_TRUE(sim.AddFault({{"kind", "drop"}, {"prefix", ":G"}}));
    {
        PromptScript script;
        script.MsgBox("The connection has been dropped.", ui::vbOK);
        EXPECT_EQ(SendCommand(":G"), "");
    }
    EXPECT_NE(gLinkDropped, 0);
    EXPECT_EQ(gLinkConnected, 0);
    EXPECT_EQ(gLinkBusy, 0);
    QFile log(gCommLogPath);  // written although the log is off
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains(" - Winsock closed by the remote device."));
    EXPECT_EQ(SendCommand(":v"), "");
}

TEST_F(SimLink, AHungUpSerialLineIsDroppedByThePortsOwnError) {
    DevSim sim;
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    sim.PointSerial(1);
    ASSERT_TRUE(OpenCommPort(Link::Instance().SerialPort()));
    gLinkConnected = -1;
    gCommLogEnabled = 1;
    ASSERT_TRUE(sim.AddFault({{"kind", "drop"}, {"prefix", ":G"}}));
    {
        PromptScript script;
        script.MsgBox("The connection has been dropped.", ui::vbOK);
        EXPECT_EQ(SendCommand(":G"), "");
    }
    EXPECT_NE(gLinkDropped, 0);
    EXPECT_EQ(gLinkBusy, 0);
    // The gone port's own error (its line reads as ended) declared the drop while the first attempt
    // waited: no time-out waited out on a dead line, no second attempt written to it.
    QFile log(gCommLogPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    const qsizetype first = text.indexOf(" 1 attempt to transmit: :G");
    const qsizetype error = text.indexOf(" - Serial port error ");
    ASSERT_GE(first, 0) << text.toStdString();
    EXPECT_GT(error, first) << text.toStdString();
    EXPECT_LT(error, text.indexOf(" 1 Received: ")) << text.toStdString();
    EXPECT_LT(text.indexOf(" 2 attempt to transmit"), 0) << text.toStdString();
    EXPECT_FALSE(Link::Instance().SerialPort()->isOpen()) << "the gone port is closed, nothing left in it to fail again";
}

TEST_F(SimLink, TheSimulatorTakesTheProgramsDefaultLogin) {
    // Neither the settings nor the simulator's state name a login: both use their defaults.
    QJsonObject state = DevSim::DefaultState();
    QJsonObject device = state.value("device").toObject();
    device.remove("login");
    state["device"] = device;
    DevSim sim(state);
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    sim.PointTelnet();
    LoadPreferences();
    CommunicationType = 2;
    IPAddress = QStringLiteral("127.0.0.1");
    TelnetPort = sim.Port();
    ASSERT_EQ(TelnetLogin, QLatin1String(proto::kDefaultTelnetLogin));
    EXPECT_TRUE(TelnetConnect(&label_)) << label_.text().toStdString();
}

TEST_F(SimLink, IdentificationByKindAndFirmware) {
    struct Case {
        QJsonObject device;
        int kind;
    } cases[] = {
        {Device("interface"), 1},
        {Device("interface", "4.2", 16), 1},
        {Device("timeclock"), 2},
        {Device("other"), 3},
        {Device("interface", "4.2", 5), 0},
        {Device("timeclock", "1.3"), 2},  // older firmware: the clock read decides
        {Device("other", "1.0"), 3},
    };
    for (const Case& c : cases) {
        DevSim sim(QJsonObject{{"device", c.device}});
        ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
        Connect(sim);
        EXPECT_EQ(IdentifyInterface(nullptr, COMPort, &label_), c.kind)
            << c.device.value("kind").toString().toStdString() << " " << c.device.value("firmware").toString().toStdString();
        EXPECT_TRUE(label_.text().startsWith("Checking for KPX unit at 127.0.0.1:"));
        EXPECT_EQ(CheckFirmwareVersion(4, 2), c.device.value("firmware").toString() == "4.2");
        CloseComm(nullptr);
    }
}

TEST_F(SimLink, NoAnswerToTheVersionIsKindZeroWithoutAClockRead) {
    DevSim sim;
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    Connect(sim);
    ASSERT_TRUE(sim.AddFault({{"kind", "silent"}, {"prefix", ":v"}, {"count", 2}}));
    {
        // Silence at the identification is a device not found there: no drop, no message here (the
        // caller says what it did not find).
        PromptScript none;
        EXPECT_EQ(IdentifyInterface(nullptr, 1, &label_), 0);
    }
    EXPECT_EQ(gLinkDropped, 0);
    EXPECT_FALSE(sim.LogText().contains("< :rt"));
}

TEST_F(SimLink, UnitsOnTheInterfaceDeviceWithAMultiAddressUnit) {
    QJsonObject state{
        {"device", Device("interface")},
        {"units", QJsonArray{QJsonObject{{"address", 1}, {"family", 65}, {"zones", 16}, {"rev", 0x7A}, {"talksTo", 3},
                                         {"pll", 11}, {"loadTypes", QJsonArray{2, 3, 1, 1, 1, 1, 1, 1}}},
                             QJsonObject{{"address", 2}, {"family", 65}, {"zones", 16}, {"rev", 0x7A}, {"pll", 12}},
                             QJsonObject{{"address", 4}, {"family", 61}, {"zones", 4}, {"rev", 0x4F}}}},
        {"memory", Memory({{0x3500, "HALL"}, {0x3520, QByteArray("ABC\0", 4)}, {0x3800, "DOOR"}, {0x3850, "STAGE"},
                           {0x3A80, "WELCOME"}})},
    };
    DevSim sim(state);
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    Connect(sim);
    gDeviceKind = 1;
    QLabel progress;
    ASSERT_TRUE(LocateControlUnits(nullptr, &progress));
    EXPECT_EQ(progress.text(), "");
    EXPECT_DOUBLE_EQ(FloodPercent(&progress), 100.0);
    EXPECT_EQ(FloodType(&progress), 0);
    const LocatedUnit& u1 = gLocatedUnits[1];
    EXPECT_EQ(u1.Name, "HALL");
    EXPECT_EQ(u1.ModelFamily, 65);
    EXPECT_EQ(u1.ZoneCount, 16);
    EXPECT_EQ(u1.CodeRev, 0x7A);
    EXPECT_EQ(u1.TalksTo, 3);
    EXPECT_EQ(u1.PllMode, 11);
    EXPECT_EQ(u1.Zones[1].Name, "DOOR");
    EXPECT_EQ(u1.Zones[2].Name, "ZONE 2");
    EXPECT_EQ(u1.Zones[1].LoadType, 2);
    EXPECT_EQ(u1.Zones[2].LoadType, 3);
    EXPECT_EQ(u1.Scenes[1].Name, "WELCOME");
    EXPECT_EQ(u1.Scenes[16].Name, "Scene 16");
    // Zones 9 to 16 of the unit at address 1 are the zones of address 2.
    const LocatedUnit& u2 = gLocatedUnits[2];
    EXPECT_EQ(u2.Name, "Control Unit 2");  // "ABC" ended by a zero byte
    EXPECT_EQ(u2.PllMode, 12);
    EXPECT_EQ(u2.Zones[1].Name, "STAGE");
    EXPECT_EQ(u2.Zones[8].Name, "ZONE 16");
    EXPECT_EQ(gLocatedUnits[3].ModelFamily, 0);
    EXPECT_EQ(gLocatedUnits[3].Name, "");
    EXPECT_EQ(gLocatedUnits[4].ModelFamily, 81);  // an older code revision
    const QString log = sim.LogText();
    EXPECT_TRUE(log.contains("< :spm"));
    EXPECT_TRUE(log.contains("< :epm"));
    EXPECT_FALSE(log.contains("< :rmu 3"));
    EXPECT_EQ(log.count("< :rlt 1"), 1);
}

TEST_F(SimLink, UnitsOnTheTimeClockDevice) {
    DevSim sim(QJsonObject{{"device", Device("timeclock")},
                           {"units", QJsonArray{QJsonObject{{"address", 2}, {"family", 61}, {"zones", 4}}}},
                           {"memory", Memory({{0x3520, "  LOBBY"}})}});
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    Connect(sim);
    gDeviceKind = 2;
    QLabel progress;
    ASSERT_TRUE(LocateControlUnits(nullptr, &progress));
    const LocatedUnit& u = gLocatedUnits[2];
    EXPECT_EQ(u.Name, "  LOBBY");
    EXPECT_EQ(u.ModelFamily, 61);
    EXPECT_EQ(u.ZoneCount, 4);
    EXPECT_EQ(u.PllMode, 1);
    EXPECT_EQ(u.Zones[4].Name, "ZONE 4");
    EXPECT_EQ(u.Zones[4].LoadType, 1);
    EXPECT_EQ(u.Scenes[16].Name, "Scene 16");
    EXPECT_EQ(gLocatedUnits[1].ModelFamily, 0);
    const QString log = sim.LogText();
    EXPECT_FALSE(log.contains("< :spm"));
    EXPECT_FALSE(log.contains("< :rmu"));
    EXPECT_TRUE(log.contains("< :epm"));
}

TEST_F(SimLink, RefusedProgrammingModeKeepsTheTableAndLeavesTheMode) {
    DevSim sim;
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    Connect(sim);
    gDeviceKind = 1;
    gLocatedUnits = {};
    gLocatedUnits[5].Name = "kept";
    ASSERT_TRUE(sim.AddFault({{"kind", "refuse_spm"}, {"prefix", ":spm"}}));
    QLabel progress;
    EXPECT_FALSE(LocateControlUnits(nullptr, &progress));
    EXPECT_EQ(gLocatedUnits[5].Name, "kept");
    EXPECT_EQ(progress.text(), "");
    EXPECT_TRUE(sim.LogText().contains("< :epm"));
    // A status reply without its tag says nothing about the units: no scan.
    ASSERT_TRUE(sim.Control("faults clear"));
    ASSERT_TRUE(sim.AddFault({{"kind", "error"}, {"prefix", ":G"}, {"n", 6}}));
    EXPECT_FALSE(LocateControlUnits(nullptr, &progress));
    EXPECT_EQ(gLocatedUnits[5].Name, "kept");
}

TEST_F(SimLink, AccessoriesAgainstTheCatalog) {
    ASSERT_TRUE(app_.Has("korvns.mdb"));
    QJsonObject state{{"device", Device("interface")},
                      {"accessories", QJsonArray{QJsonObject{{"address", 3}, {"code", 2}, {"firstByte", 1}, {"rru", QJsonArray{5, 0}}},
                                                 QJsonObject{{"address", 5}, {"code", 0x3A}, {"rru", QJsonArray{7}}},
                                                 QJsonObject{{"address", 17}, {"code", 113}, {"rru", QJsonArray{1}},
                                                             {"rrs", QJsonArray{4, 0x13}}}}}};
    DevSim sim(state);
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    Connect(sim);
    ASSERT_TRUE(sim.AddFault({{"kind", "unfinished"}, {"prefix", ":rru 3"}, {"count", 1}}));
    QLabel progress;
    {
        PromptScript script;
        script.MsgBox("Accessory Control Address 5 with rru response 3A(HEX) is not recognized by this software.", ui::vbOK);
        ASSERT_TRUE(LocateAccessories(nullptr, &progress, 0));
    }
    EXPECT_EQ(sim.LogText().count("< :rru 3\\r"), 0);  // the log escapes CR
    EXPECT_EQ(sim.LogText().count("< :rru 3"), 2);    // "~" was asked again
    EXPECT_FALSE(sim.LogText().contains("< :rru 10"));  // address 16 is the interface itself
    const LocatedAccessory& a3 = gLocatedAccessories[3];
    EXPECT_EQ(a3.RruCode, 2);
    EXPECT_EQ(a3.ModelID, 3);
    EXPECT_EQ(a3.FirstByte, 1);
    EXPECT_EQ(a3.Data[0], 5);
    EXPECT_NE(a3.FunctionID, 0);
    const LocatedAccessory& a5 = gLocatedAccessories[5];
    EXPECT_EQ(a5.RruCode, 255);
    EXPECT_EQ(a5.ModelID, 37);
    EXPECT_EQ(a5.Data[0], 0);  // an unknown code keeps no values
    EXPECT_EQ(gLocatedAccessories[4].RruCode, -1);
    EXPECT_EQ(gLocatedAccessories[4].ModelID, 0);
    const LocatedAccessory& c1 = gLocatedAccessories[17];
    EXPECT_EQ(c1.RruCode, 113);
    EXPECT_EQ(c1.Data[16], 4);
    EXPECT_EQ(c1.Data[17], 0x13);
    EXPECT_NE(c1.ModelID, 0);
    EXPECT_DOUBLE_EQ(FloodPercent(&progress), 100.0);
    EXPECT_EQ(progress.text(), "");

    // Single addresses: an empty one is false, a known one true.
    EXPECT_FALSE(LocateAccessories(nullptr, &progress, 4));
    EXPECT_TRUE(LocateAccessories(nullptr, &progress, 3));
}

TEST_F(SimLink, ControllersUnsupportedInBothScopes) {
    ASSERT_TRUE(app_.Has("korvns.mdb"));
    DevSim sim(QJsonObject{{"device", Device("interface")},
                           {"accessories", QJsonArray{QJsonObject{{"address", 2}, {"code", 0}, {"rru", QJsonArray{0, 1}}},
                                                      QJsonObject{{"address", 18}, {"code", 113}}}}});
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    Connect(sim);
    ASSERT_TRUE(sim.AddFault({{"kind", "controllers_unsupported"}}));
    QLabel progress;
    {
        PromptScript none;
        EXPECT_TRUE(LocateAccessories(nullptr, &progress, 0));
    }
    EXPECT_DOUBLE_EQ(FloodPercent(&progress), 100.0);
    EXPECT_TRUE(gControllersUnsupported);
    EXPECT_EQ(gLocatedAccessories[2].RruCode, 0);
    EXPECT_FALSE(sim.LogText().contains("< :rru 12"));  // the scan stopped at 17
    {
        PromptScript script;
        script.MsgBox("does not support QTV Controllers", ui::vbOK);
        EXPECT_TRUE(LocateAccessories(nullptr, &progress, -2));
    }
    EXPECT_EQ(sim.LogText().count("< :rru 11"), 2);
}

TEST_F(SimLink, EstablishOverTelnetThenPaths) {
    DevSim sim;
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    sim.PointTelnet();
    {
        PromptScript script;
        script.MsgBox("Communication Established", ui::vbOK);
        pEstablish_Click();
    }
    EXPECT_EQ(gDeviceKind, 1);
    EXPECT_NE(gLinkConnected, 0);
    EXPECT_EQ(gLocatedUnits[1].ModelFamily, 65);
    // Edit mode: the link is closed again after a success.
    EXPECT_EQ(Link::Instance().Socket()->state(), QAbstractSocket::UnconnectedState);
    EXPECT_FALSE(forms::Forms::IsLoaded("frmEstComm"));

    // Monitor mode keeps it open; a kind-3 device closes it but counts as connected.
    gOnline = -1;
    {
        PromptScript script;
        script.MsgBox("Communication Established", ui::vbOK);
        pEstablish_Click();
    }
    EXPECT_EQ(Link::Instance().Socket()->state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(PanelText("pnlModel"), "QTV-KPX");
    ASSERT_TRUE(sim.LoadState(QJsonObject{{"device", Device("other")}}));
    {
        PromptScript script;
        script.MsgBox("This may be a QTV-RS232, but NOT a QTV-KPX or QTV-ORB.", ui::vbOK)
            .MsgBox("Communication Established", ui::vbOK);
        pEstablish_Click();
    }
    EXPECT_EQ(gDeviceKind, 3);
    EXPECT_NE(gLinkConnected, 0);
    EXPECT_EQ(PanelText("pnlModel"), "QTV-RS232");
    // Nothing answers the version: not located, link closed, kind 0.
    ASSERT_TRUE(sim.LoadState(DevSim::DefaultState()));
    ASSERT_TRUE(sim.AddFault({{"kind", "silent"}, {"prefix", ":v"}}));
    {
        // The device is connected and says nothing: not found there, the address to check named,
        // and no link said to have dropped.
        PromptScript script;
        script.MsgBox("Not able to Locate a KPX at IPAddress 127.0.0.1 Port: ", ui::vbOK);
        pEstablish_Click();
    }
    EXPECT_EQ(gDeviceKind, 0);
    EXPECT_EQ(gLinkConnected, 0);
    EXPECT_EQ(gLinkDropped, 0);
    EXPECT_EQ(Link::Instance().Socket()->state(), QAbstractSocket::UnconnectedState);
    // A type code the program does not know: not located, the link closed.
    ASSERT_TRUE(sim.Control("faults clear"));
    ASSERT_TRUE(sim.LoadState(QJsonObject{{"device", Device("interface", "4.2", 5)}}));
    {
        PromptScript script;
        script.MsgBox("Not able to Locate a KPX at IPAddress 127.0.0.1 Port: ", ui::vbOK);
        pEstablish_Click();
    }
    EXPECT_EQ(gDeviceKind, 0);
    EXPECT_EQ(Link::Instance().Socket()->state(), QAbstractSocket::UnconnectedState);
    // No device at all.
    TelnetPort = 1;
    {
        PromptScript script;
        script.MsgBox("Not able to connect to IPAddress 127.0.0.1 Port: 1. Verify", ui::vbOK);
        pEstablish_Click();
    }
    EXPECT_EQ(gLinkConnected, 0);
}

TEST_F(SimLink, EstablishOverThePtyAndThePortScan) {
    DevSim sim;
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    ConnectionWaitTime = 0;
    sim.PointSerial(3);
    {
        PromptScript script;
        script.MsgBox("Communication Established", ui::vbOK);
        pEstablish_Click();
    }
    EXPECT_EQ(gDeviceKind, 1);
    EXPECT_NE(gLinkConnected, 0);
    EXPECT_FALSE(Link::Instance().SerialPort()->isOpen());
    // Port 0: ports 1 to 4 are tried, each found port closed again.
    for (int n : {1, 2, 4}) profile::WritePrivateProfileString("Ports", QString("COM%1").arg(n), "/nonexistent/tty", gIniPath);
    int port = 0;
    EXPECT_TRUE(CheckCommPorts(Link::Instance().SerialPort(), port, &label_, nullptr));
    EXPECT_FALSE(Link::Instance().SerialPort()->isOpen());
    profile::WritePrivateProfileString("Ports", "COM3", "/nonexistent/tty", gIniPath);
    EXPECT_FALSE(CheckCommPorts(Link::Instance().SerialPort(), port, &label_, nullptr));
}

TEST_F(SimLink, TerminalOnTelnetOwnsTheLink) {
    DevSim sim;
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    Connect(sim);
    auto* term = dynamic_cast<frmTerm*>(forms::Forms::Get("frmTerm"));
    ASSERT_NE(term, nullptr);
    term->Show(forms::vbModeless);
    EXPECT_NE(gTerminalOpen, 0);
    EXPECT_EQ(SendCommand(":v"), "");  // the terminal owns the link
    for (QChar c : QString(":v")) term->TypeKey(QString(c));
    EXPECT_FALSE(sim.LogText().contains("tcp < :v"));  // a telnet line goes at Enter
    term->TypeKey("\r");
    EXPECT_TRUE(progress::Until([&] { return term->Text().contains(":v 4 2 10"); })) << "no reply in the terminal";
    EXPECT_TRUE(term->Text().startsWith(":v\r\n:V\r\n:v 4 2 10 \r\nOK")) << term->Text().toStdString();
    term->cmdDone_Click();
    EXPECT_EQ(gTerminalOpen, 0);
    EXPECT_EQ(SendCommand(":v", 0, ":V"), ":V\r\n:v 4 2 10 \r\nOK\r\n");
}

TEST_F(SimLink, TerminalOnThePtySendsKeyByKey) {
    DevSim sim;
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    ConnectionWaitTime = 0;
    sim.PointSerial(1);
    ASSERT_TRUE(OpenCommPort(Link::Instance().SerialPort()));
    auto* term = dynamic_cast<frmTerm*>(forms::Forms::Get("frmTerm"));
    ASSERT_NE(term, nullptr);
    term->Show(forms::vbModeless);
    EXPECT_FALSE(Link::Instance().SerialPort()->isOpen());  // the terminal took the port over
    ASSERT_TRUE(term->MSComm1->isOpen());
    for (QChar c : QString(":rx\b\bv\r")) term->TypeKey(QString(c));
    EXPECT_TRUE(progress::Until([&] { return term->Text().contains("OK"); })) << "no reply in the terminal";
    EXPECT_TRUE(term->Text().contains(":v 4 2 10")) << term->Text().toStdString();
    term->cmdDone_Click();
    EXPECT_FALSE(term->MSComm1->isOpen());
    EXPECT_EQ(gTerminalOpen, 0);
}

// While the terminal owns the serial line, nothing else opens the link's own port on it: the
// clock's tick and System Status's poll, coming in the pause after the terminal opened its line or
// while it is open, find the link closed and leave it so, and the terminal's line still answers.
// They opened the port behind the terminal, met the terminal's lock on the line and took the link
// for dropped ("The link to the device could not be opened: ... Permission error while locking the
// device"), the terminal unloaded with it: the Terminal chosen while System Status was up, whose
// poll is paused only once the terminal is shown, met it whenever a poll came in the pause (as long
// as the settings' connection wait); the clock, which the menu stops, did so to a terminal opened
// otherwise.
TEST_F(SimLink, NothingOpensTheSerialLineBehindTheTerminal) {
    DevSim sim;
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    ConnectionWaitTime = 1;  // a line opens with the port-redirect pause, in which the timers run
    sim.PointSerial(1);
    ASSERT_TRUE(OpenCommPort(Link::Instance().SerialPort()));
    gLinkConnected = -1;  // communications established, in Monitor Mode, with an interface device
    gOnline = -1;
    gDeviceKind = 1;
    QPointer<frmTerm> term;
    const std::pair<const char*, void (*)()> ticks[] = {{"the clock's tick", timerTime_Timer}, {"System Status's poll", MakeLinkReady}};
    const auto tickEach = [&](const char* when) {
        for (const auto& [what, tick] : ticks) {
            tick();
            FlushDeletes();
            EXPECT_EQ(gLinkDropped, 0) << what << " " << when << " took the link for dropped";
            EXPECT_FALSE(Link::Instance().SerialPort()->isOpen()) << what << " " << when << " opened the line behind the terminal";
            ASSERT_TRUE(term && term->MSComm1->isOpen()) << what << " " << when << " took the line from the terminal";
        }
    };
    // The ticks come as soon as the terminal's line is open, in the pause after it opened (a timer
    // due before the pause's end runs first however slow the machine).
    bool opening = true;
    bool ticked = false;
    QTimer during;
    QObject::connect(&during, &QTimer::timeout, [&] {
        term = dynamic_cast<frmTerm*>(forms::Forms::Find(QStringLiteral("frmTerm")));
        if (!opening || !term || !term->MSComm1->isOpen()) return;
        during.stop();
        ticked = true;
        tickEach("while the terminal opened its line");
    });
    during.start(0);
    term = dynamic_cast<frmTerm*>(forms::Forms::Get("frmTerm"));
    ASSERT_NE(term, nullptr);
    term->Show(forms::vbModeless);
    opening = false;
    during.stop();
    ASSERT_TRUE(ticked) << "no tick came while the terminal opened its line";
    ASSERT_TRUE(term && term->MSComm1->isOpen()) << "the terminal lost its line";
    tickEach("while the terminal is open");
    const qsizetype before = term->Text().size();
    for (QChar c : QString(":v\r")) term->TypeKey(QString(c));
    EXPECT_TRUE(progress::Until([&] { return term->Text().mid(before).contains("OK"); })) << "no reply in the terminal";
    term->cmdDone_Click();
    gOnline = 0;
}

// What the user types is kept as what the device sends is: the last of it, in a box of at most 16 K
// characters, so a long paste does not make every later key redraw all that came before.
TEST_F(SimLink, TheTerminalKeepsTheLastOfWhatIsTypedAsOfWhatItShows) {
    CommunicationType = 0;  // no line to send on: the keys are only echoed
    auto* term = dynamic_cast<frmTerm*>(forms::Forms::Get("frmTerm"));
    ASSERT_NE(term, nullptr);
    term->Show(forms::vbModeless);
    // Pastes of ten lines each (one input each, as a paste or an input method gives it).
    QString last;
    for (int paste = 0; paste < 30; ++paste) {
        last = QStringLiteral("paste %1 ").arg(paste) + QString(800, QLatin1Char('x'));
        term->TypeKey(last);
        term->TypeKey(QStringLiteral("\r"));
    }
    EXPECT_LE(term->Text().size(), 16384);
    EXPECT_TRUE(term->Text().endsWith(last + QStringLiteral("\r\n"))) << term->Text().right(200).toStdString();
    term->cmdDone_Click();
}

TEST(StatusClock, TimeAndDateInThePinnedLocale) {
    gDeviceClockUnset = 0;
    QString time, date;
    {
        LocaleScope american("en_US.UTF-8");
        ASSERT_TRUE(StatusClockTexts(":rt 14 05 03 07 04 1 \r\nOK", time, date));
        EXPECT_EQ(time, "2:05 PM");
        EXPECT_EQ(date, QLocale().toString(QDate(2004, 3, 7), QLocale::LongFormat));
    }
    LocaleScope german("de_DE.UTF-8");
    ASSERT_TRUE(StatusClockTexts(":rt 14 05 03 07 95 1 \r\nOK", time, date));
    EXPECT_EQ(time, "14:05");
    EXPECT_TRUE(date.contains("1995"));
    EXPECT_EQ(gDeviceClockUnset, 0);
    ASSERT_TRUE(StatusClockTexts(":rt 0 00 01 01 80 3 \r\nOK", time, date));
    EXPECT_TRUE(date.contains("1980"));
    EXPECT_NE(gDeviceClockUnset, 0);
    EXPECT_FALSE(StatusClockTexts("   ", time, date));
    EXPECT_FALSE(StatusClockTexts("ERROR # 13\r\n0 OK", time, date));
    gDeviceClockUnset = 0;
}

}  // namespace
