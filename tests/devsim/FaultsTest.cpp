// Faults: each changes what or when the device answers, for its prefix and count only.
#include "Common.h"
#include "Wire.h"
#include "common/DevSim.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

class FaultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim_.Started()) << sim_.Error().toStdString();
        wire_ = std::make_unique<TcpWire>(sim_.Port());
        ASSERT_TRUE(wire_->Login("kpx"));
    }
    void Fault(const QJsonObject& f) { ASSERT_TRUE(sim_.AddFault(f)); }

    DevSim sim_{RichState()};
    std::unique_ptr<TcpWire> wire_;
};

const QByteArray kVersion = Lines(":V|:v 4 2 10 |OK");

TEST_F(FaultsTest, ContentFaultsForTheirPrefixAndCount)
{
    Fault({{"kind", "error"}, {"prefix", ":rt"}, {"n", 13}, {"count", 1}});
    Fault({{"kind", "refuse_spm"}, {"count", 1}});
    Fault({{"kind", "controllers_unsupported"}});
    Fault({{"kind", "old_firmware"}, {"version", "3.9"}, {"count", 1}});
    Fault({{"kind", "compact"}, {"prefix", ":rmu"}});
    struct {
        const char* command;
        const char* reply;
    } cases[] = {
        {":rt", "ERROR # 13|0 OK"},
        {":rt", nullptr},  // count used up: the clock answers
        {":spm", "0 OK"},
        {":spm", "1 OK"},
        {":rru 12", "ERROR # 26|0 OK"},
        {":pru 12 71 1 1", "ERROR # 26|0 OK"},
        {":rru 3", "ru 3 0 0 5 2 |OK"},
        {":v", ":V|:v 3 9 10 |OK"},
        {":v", ":V|:v 4 2 10 |OK"},
        {":rmu 1", ":mu 1 65 4 5A 3 0 1 0 0|OK"},
        {":rlt 1", ":lt 1 1 1 2 3 |OK"},
    };
    for (const auto& c : cases) {
        const QByteArray reply = wire_->Exchange(c.command);
        if (c.reply) EXPECT_EQ(reply, Lines(c.reply)) << c.command;
        else EXPECT_TRUE(reply.startsWith(":RT ")) << reply.data();
    }
}

TEST_F(FaultsTest, OldFirmwareWithoutPrs)
{
    Fault({{"kind", "old_firmware"}});
    EXPECT_EQ(wire_->Exchange(":spm"), Lines("1 OK"));
    EXPECT_EQ(wire_->Exchange(":rrs 5 1"), Lines("ERROR # 6|0 OK"));
    EXPECT_EQ(wire_->Exchange(":prs 5 1 61 1 2"), Lines("ERROR # 6|0 OK"));
    EXPECT_EQ(wire_->Exchange(":pru 5 61 1 2"), Lines("1 OK"));
    EXPECT_EQ(wire_->Exchange(":v"), kVersion);
}

TEST_F(FaultsTest, SilentThenAnswered)
{
    Fault({{"kind", "silent"}, {"prefix", ":v"}, {"count", 1}});
    wire_->Write(":v\r\n");
    EXPECT_EQ(wire_->ReadFor(300), "");
    EXPECT_EQ(wire_->Exchange(":v"), kVersion);
    EXPECT_TRUE(sim_.LogText().contains("tcp (no reply)"));
    // Only the reply is lost: the command took effect.
    Fault({{"kind", "silent"}, {"prefix", ":A"}, {"count", 1}});
    wire_->Write(":A71\r\n");
    EXPECT_EQ(wire_->ReadFor(200), "");
    EXPECT_EQ(wire_->Exchange(":G"), Lines(":ss 7M55MMMM |OK"));
}

TEST_F(FaultsTest, LateReply)
{
    Fault({{"kind", "late"}, {"prefix", ":v"}, {"ms", 300}, {"count", 1}});
    QElapsedTimer t;
    t.start();
    wire_->Write(":v\r\n");
    EXPECT_EQ(wire_->ReadFor(200), "");
    EXPECT_EQ(wire_->ReadUntil(ReplyComplete), kVersion);
    EXPECT_GE(t.elapsed(), 290);
}

TEST_F(FaultsTest, SplitReplyComesInChunks)
{
    Fault({{"kind", "split"}, {"prefix", ":v"}, {"size", 3}, {"ms", 20}, {"count", 1}});
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(wire_->Exchange(":v"), kVersion);
    EXPECT_GE(t.elapsed(), (kVersion.size() / 3) * 20 - 10);
    EXPECT_GE(sim_.LogText().count("tcp > "), kVersion.size() / 3);
}

TEST_F(FaultsTest, LateTailLandsInTheNextExchange)
{
    Fault({{"kind", "late_tail"}, {"prefix", ":v"}, {"ms", 500}, {"count", 1}});
    wire_->Write(":v\r\n");
    EXPECT_EQ(wire_->ReadUntil([](const QByteArray& t) { return t.contains("10 \r\n"); }), Lines(":V|:v 4 2 10 "));
    wire_->Write(":G\r\n");
    EXPECT_EQ(wire_->ReadUntil([](const QByteArray& t) { return t.count("OK\r\n") == 2; }),
              Lines("OK|:ss 0M55MMMM |OK"));
}

TEST_F(FaultsTest, UnfinishedNowRestLaterOrNever)
{
    Fault({{"kind", "unfinished"}, {"prefix", ":RM"}, {"ms", 500}, {"count", 1}});
    Fault({{"kind", "unfinished"}, {"prefix", ":rru"}, {"count", 1}});
    wire_->Write(":RM 0\r\n");
    EXPECT_EQ(wire_->ReadUntil([](const QByteArray& t) { return !t.isEmpty(); }), "~");
    EXPECT_EQ(wire_->ReadUntil(ReplyComplete), Lines("S1130000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFC|1 OK"));
    wire_->Write(":rru 3\r\n");
    EXPECT_EQ(wire_->ReadUntil([](const QByteArray& t) { return !t.isEmpty(); }), "~");
    EXPECT_EQ(wire_->ReadFor(300), "") << "the rest never comes";
    EXPECT_EQ(wire_->Exchange(":rru 3"), Lines("ru 3 0 0 5 2 |OK")) << "the resend is answered";
}

TEST_F(FaultsTest, ChatterThenReply)
{
    Fault({{"kind", "chatter"}, {"prefix", ":Q?"}, {"ms", 300}, {"count", 1}});
    wire_->Write(":Q?\r\n");
    const QByteArray early = wire_->ReadUntil([](const QByteArray& t) { return t.count('~') >= 2; });
    EXPECT_GE(early.count('~'), 2);
    EXPECT_EQ(early.count('~'), early.size()) << early.data();
    EXPECT_TRUE(wire_->ReadUntil(ReplyComplete).endsWith(Lines("ERROR 16|0 OK")));
}

TEST_F(FaultsTest, AHeldReplyAndThoseBehindItWaitForTheRelease)
{
    Fault({{"kind", "hold"}, {"prefix", ":v"}, {"count", 1}});
    EXPECT_FALSE(sim_.Release()) << "nothing is held yet";
    wire_->Write(":v\r\n");
    ASSERT_TRUE(sim_.TakeHeld(":v", 5000));
    EXPECT_FALSE(sim_.TakeHeld(":v")) << "told once";
    // The command took effect and the next one is read, but no reply overtakes the held one.
    wire_->Write(":A71\r\n");
    wire_->Write(":G\r\n");
    EXPECT_EQ(wire_->ReadFor(100), "");
    const QString log = sim_.LogText();
    const QString since = log.mid(log.indexOf("tcp < :v"));
    EXPECT_TRUE(since.contains("tcp < :G")) << log.toStdString();
    EXPECT_FALSE(since.contains("tcp > ")) << log.toStdString();
    ASSERT_TRUE(sim_.Release());
    EXPECT_EQ(wire_->ReadUntil([](const QByteArray& t) { return t.count("OK\r\n") == 3; }),
              kVersion + Lines(":ss 7M55MMMM |OK|:ss 7M55MMMM |OK"));
    EXPECT_FALSE(sim_.Release()) << "the hold was used up";
    EXPECT_EQ(wire_->Exchange(":v"), kVersion);
}

TEST_F(FaultsTest, DropClosesTheSocket)
{
    Fault({{"kind", "drop"}, {"prefix", ":G"}, {"count", 1}});
    wire_->Write(":G\r\n");
    EXPECT_EQ(wire_->ReadUntil([](const QByteArray&) { return false; }, 10000), "") << "read until the line is gone";
    EXPECT_FALSE(wire_->Open());
    TcpWire again(sim_.Port());
    ASSERT_TRUE(again.Login("kpx"));
    EXPECT_EQ(again.Exchange(":G"), Lines(":ss 0M55MMMM |OK"));
}

TEST_F(FaultsTest, DropHangsUpThePty)
{
    const QString first = sim_.PtyPath();
    PtyWire serial(first);
    ASSERT_TRUE(serial.Open());
    Fault({{"kind", "drop"}, {"prefix", ":v"}, {"count", 1}});
    serial.Write(":v\r\n");
    EXPECT_EQ(serial.ReadFor(300), "");
    QString second;
    for (int i = 0; i < 500 && (second = sim_.PtyPath()) == first; ++i) wire_->ReadFor(20);
    EXPECT_NE(second, first);
    PtyWire again(second);
    ASSERT_TRUE(again.Open());
    EXPECT_EQ(again.Exchange(":v"), kVersion);
    PtyWire linked(sim_.PtyLink());
    ASSERT_TRUE(linked.Open()) << "the link follows the new pty";
    EXPECT_EQ(linked.Exchange(":G"), Lines(":ss 0M55MMMM |OK"));
}

TEST_F(FaultsTest, NoLoginPrompt)
{
    Fault({{"kind", "no_login_prompt"}, {"count", 1}});
    TcpWire quiet(sim_.Port());
    EXPECT_EQ(quiet.ReadFor(200), "");
    TcpWire next(sim_.Port());
    EXPECT_TRUE(next.Login("kpx"));
}

TEST_F(FaultsTest, ClearedFaultsAndFaultsFromTheStateFile)
{
    Fault({{"kind", "error"}, {"n", 99}});
    EXPECT_EQ(wire_->Exchange(":G"), Lines("ERROR # 99|0 OK"));
    EXPECT_TRUE(sim_.Control("faults clear"));
    EXPECT_EQ(wire_->Exchange(":G"), Lines(":ss 0M55MMMM |OK"));
    EXPECT_FALSE(sim_.AddFault({{"kind", "gremlin"}}));

    QJsonObject state = RichState();
    state["faults"] = QJsonArray{QJsonObject{{"kind", "error"}, {"prefix", ":rmu"}, {"n", 20}, {"count", 2}}};
    DevSim faulty(state);
    ASSERT_TRUE(faulty.Started());
    TcpWire w(faulty.Port());
    ASSERT_TRUE(w.Login("kpx"));
    EXPECT_EQ(w.Exchange(":rmu 1"), Lines("ERROR # 20|0 OK"));
    const QJsonArray left = faulty.SavedState().value("faults").toArray();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].toObject().value("count").toInt(), 1);
    EXPECT_EQ(w.Exchange(":rmu 1"), Lines("ERROR # 20|0 OK"));
    EXPECT_EQ(w.Exchange(":rmu 1"), Lines(":mu 1 65 4 5A 3 0 1 0 0 |OK"));
}

TEST(DevSimPace, NineHundredSixtyCharactersASecond)
{
    DevSim sim(RichState(), {"--pace"});
    ASSERT_TRUE(sim.Started());
    PtyWire w(sim.PtyPath());
    QByteArray commands;
    for (int i = 0; i < 6; ++i) commands += ":RM 0\r\n";
    QElapsedTimer t;
    t.start();
    w.Write(commands);
    const QByteArray all = w.ReadUntil([](const QByteArray& s) { return s.count("1 OK\r\n") == 6; }, 5000);
    EXPECT_EQ(all.count("1 OK\r\n"), 6);
    EXPECT_GE(t.elapsed(), all.size() * 1000 / 960 - 20) << all.size() << " characters";
}

TEST(DevSimPace, TheProgramsCharactersAreTakenNoFaster)
{
    DevSim sim(RichState(), {"--pace"});
    ASSERT_TRUE(sim.Started());
    PtyWire w(sim.PtyPath());
    // Six lines of 66 characters written at once: the device acts on each only when its CR has come
    // down the line, so the last reply cannot start before all 396 characters (412 ms) are in. The
    // replies alone (about 330 characters) would take less.
    const QByteArray line = ":RM" + QByteArray(60, ' ') + "0\r\n";
    ASSERT_EQ(line.size(), 66);
    QElapsedTimer t;
    t.start();
    w.Write(line.repeated(6));
    const QByteArray all = w.ReadUntil([](const QByteArray& s) { return s.count("1 OK\r\n") == 6; }, 5000);
    ASSERT_EQ(all.count("1 OK\r\n"), 6);
    EXPECT_LT(all.size(), 6 * 66);
    EXPECT_GE(t.elapsed(), 6 * 66 * 1000 / 960);

    // One exchange after the other: each line comes down the line in full before its reply goes up.
    t.restart();
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(w.Exchange(line.chopped(2)).endsWith("1 OK\r\n"));
    EXPECT_GE(t.elapsed(), 4 * (66 + all.size() / 6 - 2) * 1000 / 960);
}

}  // namespace
