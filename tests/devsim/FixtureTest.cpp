// The DevSim fixture points the program's settings at the simulator.
#include "Wire.h"
#include "app/Globals.h"
#include "common/DevSim.h"
#include "common/Fixtures.h"
#include "platform/profile.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace {

TEST(DevSimFixture, PointsTelnetAndSerialSettingsAtTheSimulator)
{
    TempWinDir win;
    const QString oldIni = gIniPath, oldIp = IPAddress, oldLogin = TelnetLogin;
    const int oldType = CommunicationType, oldPort = TelnetPort, oldCom = COMPort;
    gIniPath = win.WinDir() + "/tavinor.ini";

    DevSim sim;
    ASSERT_TRUE(sim.Started());
    sim.PointTelnet();
    EXPECT_EQ(CommunicationType, 2);
    EXPECT_EQ(IPAddress, "127.0.0.1");
    EXPECT_EQ(TelnetPort, sim.Port());
    EXPECT_LT(sim.Port(), 32768) << "the program's settings keep the port in 16 bits";
    EXPECT_EQ(TelnetLogin, "tavinor");
    TcpWire telnet{quint16(TelnetPort)};
    EXPECT_TRUE(telnet.Login(TelnetLogin));

    sim.PointSerial(3);
    EXPECT_EQ(CommunicationType, 1);
    EXPECT_EQ(COMPort, 3);
    const QString device = profile::GetPrivateProfileString("Ports", "COM3", QString(), gIniPath);
    EXPECT_EQ(device, sim.PtyLink());
    PtyWire serial(device);
    ASSERT_TRUE(serial.Open());
    EXPECT_EQ(serial.Exchange(":G"), QByteArray(":ss 00MMMMMM \r\nOK\r\n"));

    gIniPath = oldIni;
    IPAddress = oldIp;
    TelnetLogin = oldLogin;
    CommunicationType = oldType;
    TelnetPort = oldPort;
    COMPort = oldCom;
}

TEST(DevSimFixture, StopsTheSimulatorOnTeardown)
{
    quint16 port = 0;
    {
        DevSim sim;
        ASSERT_TRUE(sim.Started());
        port = sim.Port();
    }
    TcpWire late(port);
    EXPECT_FALSE(late.Open());
}

// A device switched off keeps its address: the simulator restarted gets its telnet port back, and
// while it is off no other process takes the port (the simulators of other test programs look for
// free ports in the same range meanwhile), and a connection to it is refused.
TEST(DevSimFixture, TheTelnetPortStaysTheDevicesWhileItIsOff)
{
    DevSim sim;
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    const quint16 port = sim.Port();
    ASSERT_TRUE(sim.Restart()) << sim.Error().toStdString();
    EXPECT_EQ(sim.Port(), port);
    TcpWire telnet(port);
    EXPECT_TRUE(telnet.Login(sim.Login()));

    ASSERT_TRUE(sim.Kill());
    QTcpServer other;
    EXPECT_FALSE(other.listen(QHostAddress::LocalHost, port)) << "another process took the port of a device that is off";
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_FALSE(client.waitForConnected(-1));
    EXPECT_EQ(client.error(), QAbstractSocket::ConnectionRefusedError) << client.errorString().toStdString();
}

}  // namespace
