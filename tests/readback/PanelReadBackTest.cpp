// Power panels read back over a scripted panel link: rows per circuit, the run of empty circuits,
// refused panels and dimmers, the bounded panel-link retries and the link dropped part-way.
#include "ReadBackFixture.h"

#include "readback/PanelReadBack.h"

using namespace readback;

namespace {

TEST(PanelRepliesReadBack, DprFieldsWithinBounds) {
    // The fields are hex, and the last two make up the zone number, the first of them counting
    // 128: 0 B is 11, and 1 2 is 128 + 2 = 130.
    const auto r = ParseDimmerReply(QStringLiteral("DPR 0 3 0 5 2 0 B \r\nOK"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->dimmer, 5);
    EXPECT_EQ(r->loadType, 2);
    EXPECT_EQ(r->zoneNumber, 11);
    EXPECT_EQ(ParseDimmerReply(QStringLiteral("DPR 0 3 0 5 2 1 2 OK"))->zoneNumber, 130);
    EXPECT_FALSE(ParseDimmerReply(QStringLiteral("DPR 0 3 0 5")));
    // Every field is a byte: a longer number is no data, not a zone number past what an int holds.
    EXPECT_FALSE(ParseDimmerReply(QStringLiteral("DPR 0 3 0 5 2 1000000 1 \r\nOK")));
    // 100 in hex is 256, the first value past a byte.
    EXPECT_FALSE(ParseDimmerReply(QStringLiteral("DPR 0 3 0 5 2 0 100 \r\nOK")));
    EXPECT_FALSE(ParseDimmerReply(QStringLiteral("ERROR # 6\r\n0 OK")));
    EXPECT_FALSE(ParseDimmerReply(QString()));
    // The status is hex as well, so 10 is 16. A reply too short to hold one gives 0.
    EXPECT_EQ(PanelStatusOf(QStringLiteral("DPR 0 2 10 \r\nOK")), 16);
    EXPECT_EQ(PanelStatusOf(QStringLiteral("DPR 0")), 0);
    EXPECT_EQ(PanelReadCommand(26), "pdp 1A 32");
}

class PanelsReadBack : public readback_test::ReadBackTest {
protected:
    // The functions capture the fixture, so a test sets answer_ before it starts reading, and
    // whatever answer_ changes, such as dropped_, is seen at the next check.
    PanelReadBack Inputs(int highest) {
        PanelReadBack in;
        in.highest = highest;
        in.send = [this](const QString& c, PanelTimeout) {
            // Noted before it is answered, so refused commands are counted too.
            sent_ << c;
            return answer_(c);
        };
        in.stopped = [this] { return dropped_; };
        in.panelDone = [this] { ++panels_; };
        return in;
    }
    QStringList sent_;
    std::function<QString(const QString&)> answer_;
    bool dropped_ = false;
    int panels_ = 0;
};

TEST_F(PanelsReadBack, CircuitsUntilFourEmptyAndRefusedPanels) {
    // Zone 3 of unit 2 is the one that dimmer 1's zone number B, 11, has to find: its row then
    // holds unit 2 and zone ID 40.
    Exec("INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) VALUES (40, 2, 3, 'Stage', 1)");
    answer_ = [](const QString& c) -> QString {
        const QStringList p = c.split(' ');
        if (p[0] != "pdp") return QStringLiteral("1 OK\r\n");
        if (p[1] == "1") return QStringLiteral("ERROR # 6\r\n0 OK\r\n");  // no panel 1
        // The status command has three parts, so it must be answered before the fourth part is
        // looked at.
        if (p[2] == "32") return QStringLiteral("DPR 0 2 0 \r\nOK\r\n");
        const int d = p[3].toInt(nullptr, 16);
        if (d == 2) return QStringLiteral("ERROR # 12\r\n0 OK\r\n");       // a refused dimmer
        // Dimmers 1 to 12 carry a load and those from 13 on are empty.
        const int load = d <= 12 ? 1 : 0;
        return QStringLiteral("DPR 0 2 0 %1 %2 0 %3 \r\nOK\r\n").arg(p[3]).arg(load).arg(d == 1 ? "B" : "0");
    };
    EXPECT_TRUE(ReadPowerPanels(db_, Inputs(2)));
    EXPECT_EQ(panels_, 1);
    // Twelve circuits with a load and the three empty ones 13 to 15; the fourth empty one in a row
    // ends the panel without a row of its own. Refused dimmer 2 is counted and stored with zeros.
    EXPECT_EQ(db_.Lookup("SELECT COUNT(*) FROM Dimmers WHERE Panel = 2").toInt(), 15);
    EXPECT_EQ(db_.Lookup("SELECT CircuitCount & ' ' & PanelName FROM Panels WHERE ID = 2").toString(), "15 PANEL 2");
    EXPECT_EQ(db_.Lookup("SELECT Loadtype & ' ' & UnitID & ' ' & ZoneID FROM Dimmers WHERE Panel = 2 AND Dimmer = 1").toString(), "1 2 40");
    EXPECT_EQ(db_.Lookup("SELECT Loadtype & ' ' & ZoneID FROM Dimmers WHERE Panel = 2 AND Dimmer = 2").toString(), "0 0");
    EXPECT_EQ(db_.Lookup("SELECT COUNT(*) FROM Panels WHERE ID = 1").toInt(), 0);
    EXPECT_EQ(sent_.mid(sent_.size() - 2), (QStringList{":rcl", ":epm"}));
}

TEST_F(PanelsReadBack, PanelLinkRefusedForeverIsBounded) {
    answer_ = [](const QString& c) { return c == ":scl" ? QStringLiteral("ERROR # 7\r\n0 OK\r\n") : QStringLiteral("1 OK\r\n"); };
    EXPECT_FALSE(ReadPowerPanels(db_, Inputs(3)));
    // The refusal never ends, so the limit alone stops the tries. No panel is then asked, yet :epm
    // is still sent last.
    EXPECT_EQ(sent_.count(":scl"), kPanelLinkTries);
    EXPECT_EQ(sent_.filter("pdp").size(), 0);
    EXPECT_EQ(sent_.last(), ":epm");
}

TEST_F(PanelsReadBack, LinkDroppedStopsWithoutThePanelInHand) {
    answer_ = [this](const QString& c) -> QString {
        // The link drops while dimmer 3 is being answered. Its reply is well formed but is not
        // stored, which leaves the two dimmers before it.
        if (c == "pdp 1 1 3") dropped_ = true;
        if (c == "pdp 1 32") return QStringLiteral("DPR 0 1 0 \r\nOK\r\n");
        return QStringLiteral("DPR 0 1 0 1 1 0 0 \r\nOK\r\n");
    };
    EXPECT_TRUE(ReadPowerPanels(db_, Inputs(4)));
    EXPECT_EQ(db_.Lookup("SELECT COUNT(*) FROM Dimmers").toInt(), 2);
    // The Panels row is missing although two dimmers were stored, so it is not written ahead of
    // the circuits.
    EXPECT_EQ(db_.Lookup("SELECT COUNT(*) FROM Panels").toInt(), 0);
    EXPECT_EQ(sent_.filter("pdp 2").size(), 0);
}

}  // namespace
