// The two transports: telnet login, connection replacement, line framing, and the pty.
#include "Common.h"
#include "Wire.h"
#include "common/DevSim.h"

#include <gtest/gtest.h>

namespace {

TEST(DevSimLogin, PromptWrongLoginsAndClose)
{
    DevSim sim(RichState());
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    TcpWire w(sim.Port());
    EXPECT_EQ(w.ReadUntil([](const QByteArray& t) { return t.endsWith(": "); }), "login: ");
    // Commands before the login are logins.
    for (int i = 0; i < 2; ++i) {
        w.Write(":v\r\n");
        EXPECT_EQ(w.ReadUntil([](const QByteArray& t) { return t.endsWith("login: "); }), "login incorrect\r\nlogin: ");
    }
    w.Write("KPX\r\n");
    EXPECT_EQ(w.ReadUntil([](const QByteArray&) { return false; }), "login incorrect\r\n")
        << "read until the line is gone";
    EXPECT_FALSE(w.Open());
    EXPECT_FALSE(sim.LogText().contains("KPX")) << "a login is never logged";
}

TEST(DevSimLogin, RightLoginThenCommandsAndNoEcho)
{
    DevSim sim(RichState());
    ASSERT_TRUE(sim.Started());
    TcpWire w(sim.Port());
    ASSERT_TRUE(w.Login("kpx"));
    EXPECT_EQ(w.Exchange(":v"), Lines(":V|:v 4 2 10 |OK"));
    EXPECT_FALSE(sim.LogText().contains("kpx"));
    EXPECT_TRUE(sim.LogText().contains("tcp < :v"));
    EXPECT_TRUE(sim.LogText().contains("tcp > :V\\r\\n:v 4 2 10 \\r\\nOK\\r\\n"));
}

TEST(DevSimLogin, NewConnectionReplacesTheOld)
{
    DevSim sim;
    ASSERT_TRUE(sim.Started());
    TcpWire first(sim.Port());
    ASSERT_TRUE(first.Login(sim.Login()));
    TcpWire second(sim.Port());
    ASSERT_TRUE(second.Login(sim.Login()));
    first.ReadUntil([](const QByteArray&) { return false; });  // until the line is gone
    EXPECT_FALSE(first.Open());
    EXPECT_EQ(second.Exchange(":G"), Lines(":ss 00MMMMMM |OK"));
}

// Framing is the same on both transports: CR ends a line, LF is ignored, BS rubs out, empty lines
// get nothing, keys may come one by one (each taken by the device before the next goes).
void CheckFraming(DevSim& sim, Wire& w)
{
    EXPECT_EQ(w.Exchange(":x\bv"), Lines(":V|:v 4 2 10 |OK"));
    // Empty lines get no reply: the next line's reply is all that comes.
    w.Write("\r\n\r\r\n");
    w.Write("\n:G\n\r");
    EXPECT_EQ(w.ReadUntil(ReplyComplete), Lines(":ss 0M55MMMM |OK"));
    for (char c : QByteArray(":rmu 1\r")) {
        w.Write(QByteArray(1, c));
        EXPECT_TRUE(sim.Settle());
    }
    EXPECT_EQ(w.ReadUntil(ReplyComplete), Lines(":mu 1 65 4 5A 3 0 1 0 0 |OK"));
    w.Write("\b\b:v\r:G\r");
    EXPECT_EQ(w.ReadUntil([](const QByteArray& t) { return t.count("OK\r\n") == 2; }),
              Lines(":V|:v 4 2 10 |OK|:ss 0M55MMMM |OK"));
}

TEST(DevSimFraming, Telnet)
{
    DevSim sim(RichState());
    ASSERT_TRUE(sim.Started());
    TcpWire w(sim.Port());
    ASSERT_TRUE(w.Login("kpx"));
    CheckFraming(sim, w);
}

TEST(DevSimFraming, Pty)
{
    DevSim sim(RichState());
    ASSERT_TRUE(sim.Started());
    PtyWire w(sim.PtyPath());
    ASSERT_TRUE(w.Open());
    CheckFraming(sim, w);
}

TEST(DevSimPty, PortClosedAndReopenedKeepsWorking)
{
    DevSim sim(RichState());
    ASSERT_TRUE(sim.Started());
    {
        PtyWire w(sim.PtyPath());
        EXPECT_EQ(w.Exchange(":spm"), Lines("1 OK"));
    }
    PtyWire again(sim.PtyPath());
    ASSERT_TRUE(again.Open());
    EXPECT_EQ(again.Exchange(":ptt 1 1"), Lines("1 OK")) << "programming mode belongs to the device";
}

TEST(DevSimPty, BothTransportsDriveOneState)
{
    DevSim sim(RichState());
    ASSERT_TRUE(sim.Started());
    PtyWire serial(sim.PtyPath());
    TcpWire telnet(sim.Port());
    ASSERT_TRUE(telnet.Login("kpx"));
    EXPECT_EQ(serial.Exchange(":A71"), Lines(":ss 7M55MMMM |OK"));
    EXPECT_EQ(telnet.Exchange(":G"), Lines(":ss 7M55MMMM |OK"));
}

}  // namespace
