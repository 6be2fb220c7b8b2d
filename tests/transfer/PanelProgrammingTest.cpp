// Power-panel programming against a recording fake link: command order, pauses, retries, skips.
#include "FakeLink.h"
#include "TransferFixture.h"

#include "common/PromptScript.h"
#include "transfer/PanelProgramming.h"

using namespace transfer;
using transfer_test::FakeLink;

namespace {

// Lets a test write its rows in place. The values of a row are panel, dimmer, load type and zone
// number: {16, 10, 0, 28} is dimmer 10 of panel 16, with load type 0 and zone 28.
QList<PanelRow> Rows(std::initializer_list<PanelRow> rows) { return QList<PanelRow>(rows); }

// Builds a status reply as a panel would send it, with the panel number split into a multiple of
// 128 and a remainder, all in hex. Dpr(3, 16) gives "DPR 0 3 10", and panel 128 would be written
// as "1 0".
QString Dpr(int panel, int status) {
    return QStringLiteral("DPR %1 %2 %3 \r\nOK\r\n").arg(proto::Hex(panel / 128, "panel"), proto::Hex(panel % 128, "panel"), proto::Hex(status, "status"));
}

TEST(PanelProgramming, TwoDimmersInOrderWithPauses) {
    FakeLink link;
    ProgramPowerPanels(link, Rows({{2, 1, 1, 1}, {2, 2, 1, 1}}));
    // The panel is queried once, then each dimmer gets its load type (3) and its zone (4). A pause
    // follows each pdp command, and one more separates the two dimmers.
    EXPECT_EQ(link.log, (QStringList{":spm", ":scl", "pdp 2 0", "pause 100", "pdp 2 3 1 1", "pause 100", "pdp 2 4 1 0 1",
                                     "pause 100", "pause 100", "pdp 2 3 2 1", "pause 100", "pdp 2 4 2 0 1", "pause 100",
                                     ":rcl", ":epm"}));
    EXPECT_EQ(link.timeouts[1], Timeout::PanelLink);
}

TEST(PanelProgramming, NothingSentWithoutRows) {
    FakeLink link;
    ProgramPowerPanels(link, {});
    // Not even the opening ":spm" goes out when there are no rows.
    EXPECT_TRUE(link.log.isEmpty());
}

TEST(PanelProgramming, NumbersInHexAndZonesWithoutLoadType) {
    FakeLink link;
    link.logPauses = false;
    ProgramPowerPanels(link, Rows({{16, 10, 0, 28}, {16, 11, 3, 0}}));
    // Panel 16 becomes 10, dimmer 10 becomes A and zone 28 becomes 1C. Load type 0 sends no load
    // type command, whereas zone 0 is still sent.
    EXPECT_EQ(link.Commands(), (QStringList{":spm", ":scl", "pdp 10 0", "pdp 10 4 A 0 1C", "pdp 10 3 B 3", "pdp 10 4 B 0 0",
                                            ":rcl", ":epm"}));
}

TEST(PanelProgramming, MissingPanelSkippedAndLastPanelFinishes) {
    FakeLink link;
    link.logPauses = false;
    link.script = {{"pdp 3 0", "ERROR # 80\r\n0 OK\r\n"}};
    PromptScript prompts;
    prompts.MsgBox("There is no panel addressed as 3.", ui::vbOK);
    ProgramPowerPanels(link, Rows({{3, 1, 1, 1}, {3, 2, 1, 1}, {5, 1, 0, 2}}));
    // One failed query drops both rows of panel 3 with a single message, and work resumes at panel
    // 5.
    EXPECT_EQ(link.Commands(), (QStringList{":spm", ":scl", "pdp 3 0", ":scl", "pdp 5 0", "pdp 5 4 1 0 2", ":rcl", ":epm"}));

    FakeLink last;
    last.logPauses = false;
    last.script = {{"pdp 5 0", Dpr(5, 4)}};
    prompts.MsgBox("Panel 5 is in local programming mode and will not be programmed.", ui::vbOK);
    ProgramPowerPanels(last, Rows({{3, 1, 0, 1}, {5, 1, 0, 2}}));
    // The skipped panel is the last one here, yet the closing ":rcl" and ":epm" must still be
    // sent.
    EXPECT_EQ(last.Commands(), (QStringList{":spm", ":scl", "pdp 3 0", "pdp 3 4 1 0 1", "pdp 5 0", ":rcl", ":epm"}));
}

TEST(PanelProgramming, NotRespondingAfterFourPresenceQueries) {
    FakeLink link;
    link.logPauses = false;
    // Answers every presence query with status 8, so the query is repeated until the fourth
    // attempt, when the message appears and no dimmer command follows.
    link.fallback = [](const QString& c) { return c == "pdp 3 0" ? Dpr(3, 8) : QStringLiteral("1 OK"); };
    PromptScript prompts;
    prompts.MsgBox("Panel 3 is not responding and will not be programmed.", ui::vbOK);
    ProgramPowerPanels(link, Rows({{3, 1, 1, 1}}));
    EXPECT_EQ(link.Commands(), (QStringList{":spm", ":scl", "pdp 3 0", "pdp 3 0", "pdp 3 0", "pdp 3 0", ":rcl", ":epm"}));
}

TEST(PanelProgramming, DataErrorsAndZoneRetries) {
    FakeLink link;
    link.logPauses = false;
    // Three different failures. Status 8 on a load type is reported, and the same dimmer's zone is
    // still sent. Status 16 on a zone leads to a retry without a message. An ERROR reply to a zone
    // is reported and not retried.
    link.script = {{"pdp 3 3 2 ", Dpr(3, 8)}, {"pdp 3 4 3 ", Dpr(3, 16)}, {"pdp 3 4 4 ", "ERROR # 12\r\n0 OK"}};
    PromptScript prompts;
    prompts.MsgBox("Data error programming load type in panel 3 Dimmer 2", ui::vbOK)
        .MsgBox("Error programming zone assignment in panel 3 Dimmer 4", ui::vbOK);
    ProgramPowerPanels(link, Rows({{3, 2, 1, 1}, {3, 3, 0, 9}, {3, 4, 0, 0}}));
    // The retry for dimmer 3 sends its load type first, "pdp 3 3 3 0", even though load type 0 was
    // left out on the first pass, and then repeats the zone command.
    EXPECT_EQ(link.Commands(), (QStringList{":spm", ":scl", "pdp 3 0", "pdp 3 3 2 1", ":scl", "pdp 3 4 2 0 1",
                                            "pdp 3 4 3 0 9", ":scl", "pdp 3 3 3 0", "pdp 3 4 3 0 9", "pdp 3 4 4 0 0",
                                            ":scl", ":rcl", ":epm"}));
}

TEST(PanelProgramming, SilentPresenceQueryEndsAtOnce) {
    FakeLink link;
    link.logPauses = false;
    link.script = {{"pdp 4 0", ""}};
    ProgramPowerPanels(link, Rows({{4, 1, 1, 1}}));
    // An empty reply ends the whole run: no message, no further query and no closing commands.
    EXPECT_EQ(link.Commands(), (QStringList{":spm", ":scl", "pdp 4 0"}));
}

TEST(PanelProgramming, ReplyStatusFieldByPosition) {
    struct Case { const char* reply; int panel; int status; };
    // Fields are hex, so "10" reads as 16, and "1 0" addresses panel 1 * 128 + 0 = 128. Text
    // before DPR is skipped. Empty, cut-off or non-hex replies give 0, the same value as a genuine
    // zero status.
    const Case cases[] = {{"DPR 0 3 10 \r\nOK", 3, 16}, {"DPR 0 3 4 \r\nOK", 3, 4}, {"", 3, 0}, {"DPR", 3, 0},
                          {"DPR 0 3", 3, 0}, {"xx DPR 1 0 8 ", 128, 8}, {"DPR 0 10 0 ", 16, 0}, {"DPR 0 3 Z ", 3, 0}};
    for (const Case& c : cases) EXPECT_EQ(PanelReplyStatus(c.reply, c.panel), c.status) << c.reply;
}

class PanelRowsTest : public transfer_test::ProjectDbTest {};

TEST_F(PanelRowsTest, RowsFromTheProject) {
    Exec("INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) VALUES (40, 3, 12, 'z', 1)");
    // The dimmers are inserted out of order to show that rows come back sorted by panel and then
    // dimmer. This one refers to a zone that does not exist and must still appear, with zone
    // number 0.
    Exec("INSERT INTO Dimmers (Panel, Dimmer, LoadType, UnitID, ZoneID) VALUES (2, 2, 0, 0, 999)");
    Exec("INSERT INTO Dimmers (Panel, Dimmer, LoadType, UnitID, ZoneID) VALUES (2, 1, 4, 3, 40)");
    Exec("INSERT INTO Dimmers (Panel, Dimmer, LoadType, UnitID, ZoneID) VALUES (1, 7, Null, 0, 0)");
    const QList<PanelRow> rows = ReadPanelRows(db_);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].panel, 1);
    // The Null load type is read as 0.
    EXPECT_EQ(rows[0].loadType, 0);
    // Derived from zone 12 of unit 3; neither the zone's row ID, 40, nor the bare 12 is used.
    EXPECT_EQ(rows[1].zoneNumber, 28);
    EXPECT_EQ(rows[1].loadType, 4);
    EXPECT_EQ(rows[2].zoneNumber, 0);
}

}  // namespace
