// The DevSim fixture points the program's settings at the simulator.
#include "Wire.h"
#include "app/Globals.h"
#include "common/DevSim.h"
#include "common/Fixtures.h"
#include "platform/profile.h"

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

}  // namespace
