// Device kinds, the running clock, and save/load of the whole state.
#include "Common.h"
#include "Wire.h"
#include "common/DevSim.h"

#include <QJsonArray>
#include "common/Progress.h"
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Lays the keys of device over the state's "device" object and keeps the rest, so a case names
// only what differs. toObject() returns a copy, hence the write back into state. The merge is one
// level deep: a nested object such as "clock" replaces the old one whole.
QJsonObject WithDevice(QJsonObject state, const QJsonObject& device)
{
    QJsonObject dev = state["device"].toObject();
    for (auto it = device.begin(); it != device.end(); ++it) dev[it.key()] = it.value();
    state["device"] = dev;
    return state;
}

struct KindCase {
    const char* name;
    QJsonObject device;
    std::vector<std::pair<const char*, const char*>> exchanges;  // nullptr reply: starts with ":RT "
};

// Gives each kind its own simulator and talks to it over the pty, which needs no login. The ":v"
// numbers follow the merged state: firmware "1.3" with type 7 reads "1 3 7", while a case without
// a firmware keeps RichState's 4 and 2.
TEST(DevSimKinds, WhatEachKindAnswers)
{
    const std::vector<KindCase> cases = {
        {"time clock", {{"kind", "timeclock"}, {"type", 1}},
         {{":v", ":V|:v 4 2 1 |OK"}, {":rt", nullptr}, {":G", ":ss 0M55MMMM |OK"}, {":rmu 1", "ERROR # 6|0 OK"},
          {":rlt 1", "ERROR # 6|0 OK"}, {":rru 3", "ERROR # 6|0 OK"}, {":spm", "1 OK"}, {"pdp 2 0", "ERROR # 6|0 OK"},
          {":scl", "ERROR # 6|0 OK"}, {":RM 0", "~S1130000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFC|1 OK"}}},
        {"other interface", {{"kind", "other"}, {"type", 0}},
         {{":v", ":V|:v 4 2 0 |OK"}, {":rt", "ERROR # 13|0 OK"}, {":RT", "ERROR # 6|0 OK"}, {":G", "ERROR # 6|0 OK"},
          {":spm", "ERROR # 6|0 OK"}, {":RM 0", "ERROR # 6|0 OK"}}},
        {"old time clock", {{"kind", "timeclock"}, {"firmware", "1.3"}, {"type", 7}},
         {{":v", ":V|:v 1 3 7 |OK"}, {":rt", nullptr}}},
        {"old other interface", {{"kind", "other"}, {"firmware", "1.0"}, {"type", 0}},
         {{":v", ":V|:v 1 0 0 |OK"}, {":rt", "ERROR # 13|0 OK"}}},
        {"refusing interface", {{"refuseSpm", true}}, {{":spm", "0 OK"}, {":ptt 1 1", "ERROR # 255|0 OK"}}},
        {"no controllers", {{"controllersUnsupported", true}},
         {{":rru 12", "ERROR # 26|0 OK"}, {":rru 14", "ERROR # 26|0 OK"}, {":rru 3", "ru 3 0 0 5 2 |OK"}}},
    };
    for (const KindCase& k : cases) {
        DevSim sim(WithDevice(RichState(), k.device));
        ASSERT_TRUE(sim.Started()) << k.name;
        PtyWire w(sim.PtyPath());
        // Order counts within a case: the refusing interface answers ":spm" with 0, and the ":ptt"
        // after it fails.
        for (const auto& [command, reply] : k.exchanges) {
            const QByteArray got = w.Exchange(command);
            if (reply) EXPECT_EQ(got, Lines(reply)) << k.name << ": " << command;
            else EXPECT_TRUE(got.startsWith(":RT 0 0 1 1 80 3 ")) << k.name << ": " << got.data();
        }
    }
}

TEST(DevSimClock, RunsOverMidnightAndTheYear)
{
    // The reply carries hours and minutes but no seconds, so a start at 23:59:59 makes the reading
    // change after one second instead of a whole minute.
    DevSim sim(WithDevice(RichState(), {{"clock", QJsonObject{{"set", true}, {"date", "1999-12-31"},
                                                              {"time", "23:59:59"}, {"weekday", 6}}}}));
    ASSERT_TRUE(sim.Started());
    PtyWire w(sim.PtyPath());
    const QByteArray lastMinute = Lines(":rt 23 59 12 31 99 6 |OK");
    EXPECT_EQ(w.Exchange(":RT"), lastMinute);
    // Read until the clock has moved on (it runs on its own): the next reading is the new year's.
    QByteArray next = lastMinute;
    // The condition stores each reading in next, so the one that ended the wait is still there to
    // compare.
    progress::Blocking([&] { return (next = w.Exchange(":RT")) != lastMinute; }, [](int) { QThread::msleep(20); });
    EXPECT_EQ(next, Lines(":rt 0 0 1 1 00 7 |OK"));
    // The saved clock keeps running from where it is.
    const QJsonObject clock = sim.SavedState()["device"].toObject()["clock"].toObject();
    EXPECT_TRUE(clock["set"].toBool());
    // The wire gives the year as 00; the saved date shows that the century turned too.
    EXPECT_EQ(clock["date"].toString(), "2000-01-01");
    EXPECT_EQ(clock["weekday"].toInt(), 7);
}

// Programs one simulator over telnet, notes its answers, and expects the same ones from a second
// simulator built from the saved JSON.
TEST(DevSimState, SaveWritesEverythingTheDeviceWasToldAndLoadRestoresIt)
{
    DevSim sim(RichState());
    ASSERT_TRUE(sim.Started());
    TcpWire w(sim.Port());
    ASSERT_TRUE(w.Login("kpx"));
    // The programming commands need the mode that ":spm" starts, so it leads the list and ":epm"
    // ends it.
    const char* writes[] = {":spm", ":ptt 1 7", ":plt 1 2 2 ", ":pps 1 2 A FF * D0", ":ptm 1 2", ":ppl 1 0",
                            ":pru 3 0 6", ":prs 5 1 61 7 8", "pdp 2 3 5 2", "pdp 2 4 5 0 11", ":ate 1F",
                            ":AG3,4", ":szi 1 1 40", ":ST 9 5 3 7 04 1", ":QS", ":epm"};
    for (const char* c : writes) ASSERT_TRUE(w.Exchange(c).endsWith("OK\r\n")) << c;
    const char* reads[] = {":rmu 1", ":rlt 1", ":rps 1 2", ":rru 3", ":rrs 5 1", ":at?", ":G", ":rzi 1", ":rmu 3"};
    std::vector<QByteArray> before;
    for (const char* c : reads) before.push_back(w.Exchange(c));
    ASSERT_EQ(w.Exchange(":spm"), Lines("1 OK"));
    // After the 5 asked for come the values two writes stored for it: 2 from "pdp 2 3 5 2", then 0
    // 11 from "pdp 2 4 5 0 11".
    const QByteArray dimmer = w.Exchange("pdp 2 1 5");
    EXPECT_EQ(dimmer, Lines("DPR 0 2 0 5 2 0 11 |OK"));
    ASSERT_EQ(w.Exchange(":epm"), Lines("1 OK"));

    const QJsonObject saved = sim.SavedState();
    ASSERT_FALSE(saved.isEmpty());
    EXPECT_EQ(saved["device"].toObject()["superSequence"].toObject()["running"].toBool(), true);
    EXPECT_EQ(saved["device"].toObject()["clock"].toObject()["date"].toString(), "2004-03-07");

    DevSim copy(saved);
    ASSERT_TRUE(copy.Started()) << copy.Error().toStdString();
    PtyWire w2(copy.PtyPath());
    for (size_t i = 0; i < std::size(reads); ++i) EXPECT_EQ(w2.Exchange(reads[i]), before[i]) << reads[i];
    EXPECT_TRUE(w2.Exchange(":RT").startsWith(":rt 9 5 3 7 04 1 "));
    // Programming mode was left before the save, so the copy has to enter it again for the dimmer
    // reading.
    ASSERT_EQ(w2.Exchange(":spm"), Lines("1 OK"));
    EXPECT_EQ(w2.Exchange("pdp 2 1 5"), dimmer);

    // load replaces the running state.
    ASSERT_TRUE(sim.LoadState(DevSim::DefaultState()));
    // The telnet connection and its login outlive the load: w asks again without logging in.
    EXPECT_EQ(w.Exchange(":G"), Lines(":ss 00MMMMMM |OK"));
}

TEST(DevSimState, BadStateFilesAreRefused)
{
    // Each state has a single bad section, which must be what gets it refused. The running
    // simulator below is given bad[1], so keep the order.
    const QJsonObject bad[] = {
        {{"device", QJsonObject{{"kind", "toaster"}}}},
        {{"units", QJsonArray{QJsonObject{{"address", 9}}}}},
        {{"accessories", QJsonArray{QJsonObject{{"address", 25}}}}},
        {{"memory", QJsonArray{"S1 nonsense"}}},
        {{"faults", QJsonArray{QJsonObject{{"kind", "gremlin"}}}}},
    };
    for (const QJsonObject& state : bad) {
        DevSim sim(state);
        EXPECT_FALSE(sim.Started());
    }
    DevSim sim;
    ASSERT_TRUE(sim.Started());
    EXPECT_FALSE(sim.LoadState(bad[1]));
    EXPECT_FALSE(sim.Control("bogus"));
}

}  // namespace
