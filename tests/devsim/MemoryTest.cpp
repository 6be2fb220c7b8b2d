// Device memory: S1 upload in programming mode, :RM read-back, the state file's memory, and the
// commands that follow memory (:Q?, :RS).
#include "Common.h"
#include "Wire.h"
#include "common/DevSim.h"

#include "common/Progress.h"
#include <QFile>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

QByteArray RmData(const QByteArray& reply)
{
    const int s = reply.indexOf("S1");
    return s < 0 ? QByteArray() : QByteArray::fromHex(reply.mid(s + 8, 32));
}

TEST(DevSimMemory, UploadThenReadBackGivesTheBytes)
{
    DevSim sim(RichState());
    ASSERT_TRUE(sim.Started());
    PtyWire w(sim.PtyPath());
    // An image like the transfer's: blocks of whole and short lines, some at odd addresses.
    QByteArray expected(0x10000, char(0xFF));
    QList<QByteArray> image;
    QRandomGenerator rng(7);
    const struct {
        quint16 start;
        int bytes;
    } blocks[] = {{0x3000, 256}, {0x3500, 40}, {0x37B0, 64}, {0xB670, 192}, {0xB740, 14}, {0xB759, 7}, {0xFFF0, 16}};
    for (const auto& b : blocks) {
        for (int off = 0; off < b.bytes; off += 16) {
            QByteArray data;
            for (int i = 0; i < qMin(16, b.bytes - off); ++i) data.append(char(rng.bounded(256)));
            const quint16 a = quint16(b.start + off);
            expected.replace(a, data.size(), data);
            image.append(S1(a, data));
        }
    }
    ASSERT_EQ(w.Exchange(":spm"), Lines("1 OK"));
    for (const QByteArray& line : image) ASSERT_EQ(w.Exchange(line), Lines("1 OK")) << line.data();
    ASSERT_EQ(w.Exchange(":epm"), Lines("1 OK"));

    for (const auto& b : blocks) {
        for (int a = b.start; a < b.start + b.bytes; a += 16) {
            const QByteArray hex = QByteArray::number(a, 16).toUpper();
            const QByteArray reply = w.Exchange(":RM " + hex);
            EXPECT_TRUE(reply.startsWith("~S113" + hex.rightJustified(4, '0')) && reply.endsWith("\r\n1 OK\r\n"))
                << reply.data();
            EXPECT_EQ(RmData(reply), expected.mid(a, 16)) << "at " << hex.data();
            EXPECT_EQ(reply.mid(1, reply.indexOf('\r') - 1), S1(quint16(a), expected.mid(a, 16)));
        }
    }

    // save writes the whole memory; a simulator started on the saved state holds the same bytes.
    const QJsonObject saved = sim.SavedState();
    QByteArray fromSave(0x10000, char(0xFF));
    for (const QJsonValue& v : saved.value("memory").toArray()) {
        const QByteArray bytes = QByteArray::fromHex(v.toString().toLatin1().mid(2));
        const int a = (quint8(bytes[1]) << 8) | quint8(bytes[2]);
        fromSave.replace(a, bytes.size() - 4, bytes.mid(3, bytes.size() - 4));
    }
    EXPECT_EQ(fromSave, expected);
    DevSim restarted(saved);
    ASSERT_TRUE(restarted.Started());
    PtyWire w2(restarted.PtyPath());
    EXPECT_EQ(RmData(w2.Exchange(":RM B720")), expected.mid(0xB720, 16));
}

TEST(DevSimMemory, BadRecordsAreRefused)
{
    DevSim sim;
    ASSERT_TRUE(sim.Started());
    PtyWire w(sim.PtyPath());
    ASSERT_EQ(w.Exchange(":spm"), Lines("1 OK"));
    QByteArray badSum = S1(0x100, "ABCDEFGH");
    badSum[badSum.size() - 1] = badSum.endsWith('0') ? '1' : '0';
    const struct {
        QByteArray line;
        const char* reply;
    } cases[] = {
        {S1(0x100, "ABCD"), "1 OK"},
        {badSum, "ERROR # 10|0 OK"},
        {"S1", "ERROR # 7|0 OK"},
        {"S10701000102", "ERROR # 7|0 OK"},                  // count larger than the line
        {"S1070100GG0203F0", "ERROR # 7|0 OK"},              // not hex
        {"S9030000FC", "ERROR # 7|0 OK"},                    // no S9 is sent
        {S1(0xFFFC, "ABCDEFGH"), "ERROR # 7|0 OK"},          // past the end of memory
    };
    for (const auto& c : cases) EXPECT_EQ(w.Exchange(c.line), Lines(c.reply)) << c.line.data();
    EXPECT_EQ(RmData(w.Exchange(":RM 100")), QByteArray("ABCD") + QByteArray(12, char(0xFF)));
}

TEST(DevSimMemory, MemoryFromTheStateFileAndAnSRecordFile)
{
    QJsonObject state = RichState();
    state["memory"] = QJsonArray{QString::fromLatin1(S1(0x3500, "Lobby"))};
    QTemporaryDir dir;
    QFile image(dir.filePath("image.mot"));
    ASSERT_TRUE(image.open(QIODevice::WriteOnly));
    image.write("S00600004844521B\r\n" + S1(0x3800, "Stage") + "\r\nS9030000FC\r\n");
    image.close();
    state["memoryFile"] = image.fileName();
    DevSim sim(state);
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    PtyWire w(sim.PtyPath());
    EXPECT_TRUE(RmData(w.Exchange(":RM 3500")).startsWith("Lobby\xFF"));
    EXPECT_TRUE(RmData(w.Exchange(":RM 3800")).startsWith("Stage\xFF"));
}

// Super sequence: none while B757 is FF; :QS, :QP, :QC move its run state.
TEST(DevSimMemory, SuperSequenceFollowsTheWeekMap)
{
    DevSim sim(RichState());
    ASSERT_TRUE(sim.Started());
    PtyWire w(sim.PtyPath());
    EXPECT_EQ(w.Exchange(":Q?"), Lines("ERROR 16|0 OK"));
    ASSERT_EQ(w.Exchange(":spm"), Lines("1 OK"));
    ASSERT_EQ(w.Exchange(S1(0xB750, QByteArray::fromHex("0102020202020300"))), Lines("1 OK"));
    ASSERT_EQ(w.Exchange(":epm"), Lines("1 OK"));
    const struct {
        const char* command;
        const char* reply;
    } cases[] = {
        {":Q?", "~:s? S 1 |OK"}, {":QS", "1 OK"}, {":Q?", "~:s? R 1 |OK"}, {":QP", "1 OK"},
        {":Q?", "~:s? S 1 |OK"}, {":QC", "1 OK"}, {":Q?", "~:s? R 1 |OK"},
    };
    for (const auto& c : cases) EXPECT_EQ(w.Exchange(c.command), Lines(c.reply)) << c.command;
}

// :RS: the calendar's exception for the clock's date, else the week map's schedule for its weekday.
TEST(DevSimMemory, RunningScheduleFromCalendarAndWeekMap)
{
    // 7 March 2004, a Sunday: day half-byte (3 - 1) * 32 + 6 = 70, the high half of byte 35 (B693).
    QByteArray calendar(192, char(0xFF));
    const struct {
        int exception;  // 0-4, or -1 for none
        const char* reply;
    } cases[] = {{-1, ":rs 1 |OK"}, {4, ":rs 4 |OK"}, {0, ":rs 0 |OK"}};
    for (const auto& c : cases) {
        calendar[35] = char(c.exception < 0 ? 0xFF : (c.exception << 4) | 0xF);
        QJsonObject state = RichState();
        QJsonObject dev = state["device"].toObject();
        dev["clock"] = QJsonObject{{"set", true}, {"date", "2004-03-07"}, {"time", "12:00:00"}, {"weekday", 1}};
        state["device"] = dev;
        QJsonArray mem{QString::fromLatin1(S1(0xB750, QByteArray::fromHex("0102020202020300")))};
        for (int off = 0; off < 192; off += 16)
            mem.append(QString::fromLatin1(S1(quint16(0xB670 + off), calendar.mid(off, 16))));
        state["memory"] = mem;
        DevSim sim(state);
        ASSERT_TRUE(sim.Started());
        PtyWire w(sim.PtyPath());
        EXPECT_EQ(w.Exchange(":RS"), Lines(c.reply)) << c.exception;
    }
}

}  // namespace

namespace {

// The step and run state ":Q?" reports: "R 2", "S 3".
QByteArray Step(Wire& w)
{
    const QByteArray r = w.Exchange(":Q?");
    return r.startsWith("~:s? ") ? r.mid(5, r.indexOf(" \r\n") - 5) : r;
}

QJsonObject SequenceState(const QByteArray& block, int secondMs)
{
    QJsonObject state = RichState();
    QJsonObject dev = state["device"].toObject();
    dev["superSequence"] = QJsonObject{{"running", false}, {"step", 1}, {"secondMs", secondMs}};
    state["device"] = dev;
    QByteArray week = QByteArray::fromHex("0102020202020300");
    week.append(QByteArray(8, char(0xFF)));
    state["memory"] = QJsonArray{QString::fromLatin1(S1(0x3400, block)), QString::fromLatin1(S1(0xB750, week))};
    return state;
}

}  // namespace

// The sequence steps on by the hold times in its block: run once ends stopped on its last step and
// its scenes reach the units; a loop goes back to step 1; a pause keeps the step. A second lasts
// an hour here and the test lets the time go by ("elapse"), so no step is missed on a slow machine;
// the last case shows the clock drives it too.
TEST(DevSimMemory, SuperSequenceAdvancesByItsHoldTimes)
{
    constexpr int kHour = 3600000;
    {
        // Steps: units 1 scene 2 for 1 s, units 1 scene 7 for 1 s, units 1 scene 16 for 1 s, run once.
        DevSim sim(SequenceState(QByteArray::fromHex("010200010107000101100001FFEE00FF"), kHour));
        ASSERT_TRUE(sim.Started());
        PtyWire w(sim.PtyPath());
        ASSERT_EQ(w.Exchange(":QS"), Lines("1 OK"));
        QList<QByteArray> steps{Step(w)};
        for (int second = 0; second < 3; ++second) {
            ASSERT_TRUE(sim.Control("elapse 1"));
            steps << Step(w);
        }
        EXPECT_EQ(steps, (QList<QByteArray>{"R 1", "R 2", "R 3", "S 3"}));
        EXPECT_TRUE(w.Exchange(":G").startsWith(":ss G"));  // the last step's scene 16 at unit 1
    }
    {
        DevSim sim(SequenceState(QByteArray::fromHex("0102000101070001FFFF00FF"), kHour));
        ASSERT_TRUE(sim.Started());
        PtyWire w(sim.PtyPath());
        ASSERT_EQ(w.Exchange(":QS"), Lines("1 OK"));
        QList<QByteArray> steps{Step(w)};
        for (int second = 0; second < 3; ++second) {
            ASSERT_TRUE(sim.Control("elapse 1"));
            steps << Step(w);
        }
        EXPECT_EQ(steps, (QList<QByteArray>{"R 1", "R 2", "R 1", "R 2"})) << "a loop never stops";
        ASSERT_TRUE(sim.Control("elapse 5"));
        EXPECT_EQ(Step(w), "R 1") << "five seconds at once: through both steps and back, twice";
    }
    {
        // Without "elapse": the clock steps it on by itself.
        DevSim sim(SequenceState(QByteArray::fromHex("0102000101070001FFFF00FF"), 50));
        ASSERT_TRUE(sim.Started());
        PtyWire w(sim.PtyPath());
        ASSERT_EQ(w.Exchange(":QS"), Lines("1 OK"));
        EXPECT_TRUE(progress::Blocking([&] { return Step(w) == "R 2"; }, [](int) { QThread::msleep(10); })) << "never stepped on";
    }
    {
        DevSim sim(SequenceState(QByteArray::fromHex("0102000A0107000AFFEE00FF"), 1000));
        ASSERT_TRUE(sim.Started());
        PtyWire w(sim.PtyPath());
        const struct {
            const char* command;
            const char* reply;
        } cases[] = {{":QS", "1 OK"}, {":QP", "1 OK"}, {":Q?", "~:s? S 1 |OK"}, {":QC", "1 OK"}, {":Q?", "~:s? R 1 |OK"}};
        for (const auto& c : cases) EXPECT_EQ(w.Exchange(c.command), Lines(c.reply)) << c.command;
        const QJsonObject saved = sim.SavedState()["device"].toObject()["superSequence"].toObject();
        EXPECT_TRUE(saved["running"].toBool());
        EXPECT_EQ(saved["secondMs"].toInt(), 1000);
    }
}
