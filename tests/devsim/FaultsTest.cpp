// Faults: each changes what or when the device answers, for its prefix and count only.
#include "Common.h"
#include "Wire.h"
#include "common/DevSim.h"

#include "common/Progress.h"
#include <QJsonArray>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// The simulator's log lines of one transport in one direction ("tcp <", "pty >"): each with its
// millisecond on the device's own clock and its text.
struct LogLine {
    qint64 ms;
    QString text;
};
std::vector<LogLine> LogLines(const QString& log, const QString& transportAndDirection)
{
    std::vector<LogLine> lines;
    static const QRegularExpression line(QStringLiteral("^(\\d+) (\\S+ \\S+) ?(.*)$"));
    for (const QString& l : log.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const auto m = line.match(l);
        if (m.hasMatch() && m.captured(2) == transportAndDirection) lines.push_back({m.captured(1).toLongLong(), m.captured(3)});
    }
    return lines;
}

// Waits until the simulator's log holds the text (it has read or done what the test waits for).
bool LogShows(DevSim& sim, const QString& text)
{
    return progress::Blocking([&] { return sim.LogText().contains(text); }, [](int) { QThread::msleep(5); });
}

// The pty the simulator opened after `first` was hung up.
QString NextPty(DevSim& sim, const QString& first)
{
    QString next;
    progress::Blocking([&] { return (next = sim.PtyPath()) != first; }, [](int) { QThread::msleep(20); });
    return next;
}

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

// Replies keep the order of their commands: the reply to the next command, and nothing before it,
// shows that the silent one got none.
TEST_F(FaultsTest, SilentThenAnswered)
{
    Fault({{"kind", "silent"}, {"prefix", ":v"}, {"count", 1}});
    wire_->Write(":v\r\n");
    EXPECT_EQ(wire_->Exchange(":G"), Lines(":ss 0M55MMMM |OK"));
    EXPECT_EQ(wire_->Exchange(":v"), kVersion);
    EXPECT_TRUE(sim_.LogText().contains("tcp (no reply)"));
    // Only the reply is lost: the command took effect.
    Fault({{"kind", "silent"}, {"prefix", ":A"}, {"count", 1}});
    wire_->Write(":A71\r\n");
    EXPECT_EQ(wire_->Exchange(":G"), Lines(":ss 7M55MMMM |OK"));
}

// A late reply leaves the device its time after the command, by the device's own clock, and the
// replies behind it wait for it.
TEST_F(FaultsTest, LateReply)
{
    Fault({{"kind", "late"}, {"prefix", ":v"}, {"ms", 300}, {"count", 1}});
    wire_->Write(":v\r\n:G\r\n");
    EXPECT_EQ(wire_->ReadUntil([](const QByteArray& t) { return t.count("OK\r\n") == 2; }),
              kVersion + Lines(":ss 0M55MMMM |OK"));
    const QString log = sim_.LogText();
    const auto received = LogLines(log, "tcp <");
    const auto sent = LogLines(log, "tcp >");
    ASSERT_GE(received.size(), 2u);
    ASSERT_FALSE(sent.empty());
    const LogLine& command = received[received.size() - 2];
    ASSERT_EQ(command.text, ":v");
    const auto reply = std::find_if(sent.begin(), sent.end(), [](const LogLine& l) { return l.text.startsWith(":V"); });
    ASSERT_NE(reply, sent.end()) << log.toStdString();
    EXPECT_GE(reply->ms - command.ms, 300) << log.toStdString();
}

TEST_F(FaultsTest, SplitReplyComesInChunks)
{
    Fault({{"kind", "split"}, {"prefix", ":v"}, {"size", 3}, {"ms", 20}, {"count", 1}});
    EXPECT_EQ(wire_->Exchange(":v"), kVersion);
    // Chunks of three characters, the i-th due 20 i ms after the command came, on the device's clock
    // (a chunk sent late does not move those after it).
    const QString log = sim_.LogText();
    const auto received = LogLines(log, "tcp <");
    ASSERT_FALSE(received.empty());
    ASSERT_EQ(received.back().text, ":v");
    const auto sent = LogLines(log, "tcp >");
    const auto first = std::find_if(sent.begin(), sent.end(), [](const LogLine& l) { return l.text.startsWith(":V"); });
    ASSERT_NE(first, sent.end());
    const std::vector<LogLine> chunks(first, sent.end());
    ASSERT_EQ(chunks.size(), size_t((kVersion.size() + 2) / 3));
    for (size_t i = 0; i < chunks.size(); ++i) EXPECT_GE(chunks[i].ms - received.back().ms, qint64(20 * i)) << i;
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
    // The resend's reply is all that comes next: the rest of the first never came before it.
    EXPECT_EQ(wire_->Exchange(":rru 3"), Lines("ru 3 0 0 5 2 |OK")) << "the resend is answered, and the rest never comes";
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
    ASSERT_TRUE(sim_.TakeHeld(":v", true));
    EXPECT_FALSE(sim_.TakeHeld(":v")) << "told once";
    // The command took effect and the next one is read, but no reply overtakes the held one.
    wire_->Write(":A71\r\n");
    wire_->Write(":G\r\n");
    ASSERT_TRUE(LogShows(sim_, "tcp < :G"));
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
    EXPECT_EQ(wire_->ReadUntil([](const QByteArray&) { return false; }), "") << "read until the line is gone";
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
    EXPECT_EQ(serial.ReadUntil([](const QByteArray&) { return false; }), "") << "read until the line is hung up";
    const QString second = NextPty(sim_, first);
    EXPECT_NE(second, first);
    PtyWire again(second);
    ASSERT_TRUE(again.Open());
    EXPECT_EQ(again.Exchange(":v"), kVersion);
    PtyWire linked(sim_.PtyLink());
    ASSERT_TRUE(linked.Open()) << "the link follows the new pty";
    EXPECT_EQ(linked.Exchange(":G"), Lines(":ss 0M55MMMM |OK"));
}

// A drop at the n-th reply from when the fault is set, whatever the commands: each command before
// it is answered and the n-th takes effect but its reply never comes, on either transport.
TEST_F(FaultsTest, DropAtTheNthReplyWhateverTheCommand)
{
    const QList<QByteArray> commands = {":v", ":G", ":spm", ":rmu 1", ":rt"};
    for (int n = 1; n <= commands.size(); ++n) {
        SCOPED_TRACE(n);
        for (const bool serial : {false, true}) {
            SCOPED_TRACE(serial ? "pty" : "telnet");
            std::unique_ptr<Wire> wire;
            if (serial) {
                wire = std::make_unique<PtyWire>(sim_.PtyLink());
            } else {
                auto tcp = std::make_unique<TcpWire>(sim_.Port());
                ASSERT_TRUE(tcp->Login("kpx"));
                wire = std::move(tcp);
            }
            ASSERT_TRUE(wire->Open());
            ASSERT_EQ(wire->Exchange(":epm"), Lines("1 OK")) << "before the fault: not counted";
            Fault({{"kind", "drop"}, {"after", n - 1}, {"count", 1}});
            for (int i = 1; i < n; ++i) {
                const QByteArray reply = wire->Exchange(commands[i - 1]);
                EXPECT_TRUE(reply.endsWith("OK\r\n")) << commands[i - 1].constData() << ": " << reply.constData();
            }
            wire->Write(commands[n - 1] + "\r\n");
            EXPECT_EQ(wire->ReadUntil([](const QByteArray&) { return false; }), "")
                << "read until the line is gone";
            const QJsonObject state = sim_.SavedState();
            EXPECT_EQ(state.value("faults").toArray().at(0).toObject().value("count").toInt(), 0) << "used up";
            EXPECT_EQ(state.value("device").toObject().value("programming").toBool(), n >= 3) << "the commands took effect";
            ASSERT_TRUE(sim_.Control("faults clear"));
        }
        if (n == 1) {
            // The n-th reply is counted on whichever transport brings it.
            PtyWire serial(sim_.PtyLink());
            ASSERT_TRUE(serial.Open());
            Fault({{"kind", "drop"}, {"after", 1}, {"count", 1}});
            TcpWire tcp(sim_.Port());
            ASSERT_TRUE(tcp.Login("kpx"));
            EXPECT_EQ(tcp.Exchange(":v"), kVersion);
            serial.Write(":v\r\n");
            EXPECT_EQ(serial.ReadUntil([](const QByteArray&) { return false; }), "");
            EXPECT_EQ(tcp.Exchange(":G"), Lines(":ss 0M55MMMM |OK")) << "telnet stays";
            ASSERT_TRUE(sim_.Control("faults clear"));
        }
    }
}

// The device may go away at any moment, not only at a reply: the telnet line closes and the pty is
// hung up while nothing is asked, and both take a new connection afterwards.
TEST_F(FaultsTest, DropNowClosesBothLines)
{
    const QString first = sim_.PtyPath();
    PtyWire serial(first);
    ASSERT_TRUE(serial.Open());
    EXPECT_EQ(serial.Exchange(":v"), kVersion);
    ASSERT_TRUE(sim_.Control("drop"));
    EXPECT_EQ(wire_->ReadUntil([](const QByteArray&) { return false; }), "") << "read until the line is gone";
    EXPECT_FALSE(wire_->Open());
    EXPECT_EQ(serial.ReadUntil([](const QByteArray&) { return false; }), "") << "read until the line is hung up";
    const QString second = NextPty(sim_, first);
    EXPECT_NE(second, first);
    PtyWire linked(sim_.PtyLink());
    ASSERT_TRUE(linked.Open());
    EXPECT_EQ(linked.Exchange(":v"), kVersion);
    TcpWire again(sim_.Port());
    ASSERT_TRUE(again.Login("kpx"));
    EXPECT_EQ(again.Exchange(":G"), Lines(":ss 0M55MMMM |OK"));
}

// Programming mode belongs to the device, not to the link: a program that lost the link in it meets
// the device still in it, and only ":epm" ends it.
TEST_F(FaultsTest, ProgrammingModeOutlivesALostLink)
{
    EXPECT_FALSE(sim_.SavedState().value("device").toObject().value("programming").toBool());
    EXPECT_EQ(wire_->Exchange(":spm"), Lines("1 OK"));
    Fault({{"kind", "drop"}, {"count", 1}});
    wire_->Write(":v\r\n");
    EXPECT_EQ(wire_->ReadUntil([](const QByteArray&) { return false; }), "");
    TcpWire again(sim_.Port());
    ASSERT_TRUE(again.Login("kpx"));
    EXPECT_TRUE(sim_.SavedState().value("device").toObject().value("programming").toBool());
    EXPECT_EQ(again.Exchange(":pps 1 1 0  FF"), Lines("1 OK")) << "a programming command is taken";
    EXPECT_EQ(again.Exchange(":epm"), Lines("1 OK"));
    EXPECT_FALSE(sim_.SavedState().value("device").toObject().value("programming").toBool());
    EXPECT_EQ(again.Exchange(":pps 1 1 0  FF"), Lines("ERROR # 255|0 OK"));
}

// A connection fault counts connections: the first passes, the second gets no prompt.
TEST_F(FaultsTest, ConnectionFaultAfterOneConnection)
{
    Fault({{"kind", "no_login_prompt"}, {"after", 1}, {"count", 1}});
    TcpWire first(sim_.Port());
    EXPECT_TRUE(first.Login("kpx"));
    TcpWire quiet(sim_.Port());
    ASSERT_TRUE(LogShows(sim_, "tcp (no login prompt)"));
    TcpWire next(sim_.Port());
    EXPECT_TRUE(next.Login("kpx"));
}

TEST_F(FaultsTest, NoLoginPrompt)
{
    Fault({{"kind", "no_login_prompt"}, {"count", 1}});
    TcpWire quiet(sim_.Port());
    ASSERT_TRUE(LogShows(sim_, "tcp (no login prompt)"));
    // The next connection replaces it: everything the first ever got is read until it is closed.
    TcpWire next(sim_.Port());
    EXPECT_EQ(quiet.ReadUntil([](const QByteArray&) { return false; }), "");
    EXPECT_FALSE(quiet.Open());
    EXPECT_TRUE(next.Login("kpx"));
}

// A login the device takes and never answers: nothing comes after the prompt until the connection
// is replaced, and the next login is answered.
TEST_F(FaultsTest, NoLoginAnswer)
{
    Fault({{"kind", "no_login_answer"}, {"count", 1}});
    TcpWire quiet(sim_.Port());
    ASSERT_TRUE(quiet.ReadUntil([](const QByteArray& t) { return t.contains("login: "); }).contains("login: "));
    ASSERT_TRUE(quiet.Write("kpx\r\n"));
    ASSERT_TRUE(LogShows(sim_, "tcp (no login answer)"));
    TcpWire next(sim_.Port());
    EXPECT_EQ(quiet.ReadUntil([](const QByteArray&) { return false; }), "") << "read until the line is gone";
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

// How many characters an escaped log text stands for ("\\r", "\\x1b" and "\\\\" are one each).
qint64 CharactersOf(const QString& escaped)
{
    static const QRegularExpression escape(QStringLiteral("\\\\x[0-9a-f]{2}|\\\\."));
    QString plain = escaped;
    plain.replace(escape, QStringLiteral("."));
    return plain.size();
}

// The pace is read from the simulator's own log, in characters against its own clock: what it
// writes never runs ahead of 960 characters a second, and it acts on a line no sooner than the line
// has come down at that rate.
TEST(DevSimPace, NineHundredSixtyCharactersASecond)
{
    DevSim sim(RichState(), {"--pace"});
    ASSERT_TRUE(sim.Started());
    PtyWire w(sim.PtyPath());
    QByteArray commands;
    for (int i = 0; i < 6; ++i) commands += ":RM 0\r\n";
    w.Write(commands);
    const QByteArray all = w.ReadUntil([](const QByteArray& s) { return s.count("1 OK\r\n") == 6; });
    EXPECT_EQ(all.count("1 OK\r\n"), 6);
    const auto sent = LogLines(sim.LogText(), "pty >");
    ASSERT_FALSE(sent.empty());
    qint64 total = 0;
    for (const LogLine& l : sent) {
        total += CharactersOf(l.text);
        // A reply starts with one character at once; each millisecond's flooring may give one more.
        EXPECT_LE(total, (l.ms - sent.front().ms) * 960 / 1000 + 2 * 6) << "at " << l.ms << " ms";
    }
    EXPECT_EQ(total, all.size());
}

TEST(DevSimPace, TheProgramsCharactersAreTakenNoFaster)
{
    DevSim sim(RichState(), {"--pace"});
    ASSERT_TRUE(sim.Started());
    PtyWire w(sim.PtyPath());
    // Six lines of 66 characters written at once: the device acts on the k-th only when its CR (the
    // line's last character but its LF) has come down the line, 66 k - 1 characters (about 68.75 k
    // ms) after they came. The replies alone (about 330 characters) would take less.
    const QByteArray line = ":RM" + QByteArray(60, ' ') + "0\r\n";
    ASSERT_EQ(line.size(), 66);
    w.Write(line.repeated(6));
    const QByteArray all = w.ReadUntil([](const QByteArray& s) { return s.count("1 OK\r\n") == 6; });
    ASSERT_EQ(all.count("1 OK\r\n"), 6);
    EXPECT_LT(all.size(), 6 * 66);
    QString log = sim.LogText();
    const auto arrived = LogLines(log, "pty (in");
    const auto taken = LogLines(log, "pty <");
    ASSERT_FALSE(arrived.empty());
    ASSERT_EQ(taken.size(), 6u);
    for (int k = 1; k <= 6; ++k) EXPECT_GE(taken[size_t(k - 1)].ms - arrived.front().ms, (k * 66 - 1) * 1000 / 960) << k;

    // One exchange after the other: each line comes down in full before the device acts on it, and
    // its reply goes up at the line's pace after that.
    const qsizetype before = log.size();
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(w.Exchange(line.chopped(2)).endsWith("1 OK\r\n"));
    log = sim.LogText().mid(before);
    qint64 runStart = -1, actedAt = -1;
    qint64 replied = 0;
    int exchanges = 0;
    static const QRegularExpression entry(QStringLiteral("^(\\d+) pty (\\S+) ?(.*)$"));
    qint64 lastWrite = -1;
    auto endExchange = [&] {
        if (actedAt < 0) return;
        EXPECT_GE(lastWrite - actedAt, (replied - 1) * 1000 / 960) << "a reply of " << replied << " characters";
        ++exchanges;
    };
    for (const QString& l : log.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const auto m = entry.match(l);
        if (!m.hasMatch()) continue;
        const qint64 ms = m.captured(1).toLongLong();
        const QString kind = m.captured(2);
        if (kind == QLatin1String("(in")) {
            if (runStart < 0) {
                endExchange();
                runStart = ms;
                actedAt = -1;
                replied = 0;
            }
        } else if (kind == QLatin1String("<")) {
            ASSERT_GE(runStart, 0);
            EXPECT_GE(ms - runStart, 65 * 1000 / 960);  // the CR is the 65th character
            actedAt = ms;
            runStart = -1;
        } else if (kind == QLatin1String(">")) {
            replied += CharactersOf(m.captured(3));
            lastWrite = ms;
        }
    }
    endExchange();
    EXPECT_EQ(exchanges, 4);
}

}  // namespace
