// The command catalogue over telnet: each case is a command and the exact reply it gets.
#include "Common.h"
#include "Wire.h"
#include "common/DevSim.h"

#include <gtest/gtest.h>

namespace {

// One exchange. The reply is in the notation that Lines expands, so a space before '|' is part of
// the expected line.
struct Case {
    const char* command;
    const char* reply;  // lines separated by '|'
};

// Sends the commands in order over one connection. What a command changes stays in force for those
// after it, so the rows of a table can't be reordered freely.
void RunTable(Wire& w, const std::vector<Case>& cases)
{
    // A mismatch does not end the run, so one wrong reply can bring further failures in later rows
    // that build on it.
    for (const Case& c : cases) EXPECT_EQ(w.Exchange(c.command), Lines(c.reply)) << "command " << c.command;
}

// Each test gets its own simulator and login, so programming mode and written values do not carry
// over from one test to another.
class CommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes first because the port is needed for the connection and means nothing if the
        // simulator did not start.
        ASSERT_TRUE(sim_.Started()) << sim_.Error().toStdString();
        wire_ = std::make_unique<TcpWire>(sim_.Port());
        // The name must match the "login" entry in RichState.
        ASSERT_TRUE(wire_->Login("kpx"));
    }
    // Declared before wire_, so it is destroyed after it: the connection goes away while the
    // simulator still exists.
    DevSim sim_{RichState()};
    // A pointer, because the connection needs the simulator's port and so can't be made until
    // SetUp.
    std::unique_ptr<TcpWire> wire_;
};

// Covers reads and live commands, with malformed and out-of-range forms among them. An address
// without a device and an impossible address get different errors: unit 2 is absent and gives 20,
// unit 9 can't exist and gives 12.
TEST_F(CommandsTest, ReadsAndLiveCommandsOutsideProgrammingMode)
{
    // Several replies depend on earlier rows. In ":ss" each character is one unit: "0M55MMMM" has
    // units 1, 3 and 4 present, ":A51" turns the first into 5, and ":AG3,4" then gives "5MGGMMMM".
    // Many numbers are hexadecimal, so accessory 18 is addressed as 12 and unit 1's rev 90 shows
    // as 5A.
    RunTable(*wire_, {
        {":v", ":V|:v 4 2 10 |OK"},
        {":V", "ERROR # 6|0 OK"},
        {":v 1", "ERROR # 12|0 OK"},
        {":G", ":ss 0M55MMMM |OK"},
        {":rmu 1", ":mu 1 65 4 5A 3 0 1 0 0 |OK"},
        {":rmu 3", ":mu 3 61 C 5A 4 0 11 0 0 |OK"},
        {":rmu 4", ":mu 4 61 C 5A 8 0 12 0 0 |OK"},
        {":rmu 2", "ERROR # 20|0 OK"},
        {":rmu 9", "ERROR # 12|0 OK"},
        {":rmu", "ERROR # 12|0 OK"},
        {":rlt 1", ":lt 1 1 1 2 3 |OK"},
        {":rlt 3", ":lt 3 1 1 1 1 1 1 1 1 |OK"},
        {":rlt 2", "ERROR # 20|0 OK"},
        {":rps 1 1", ":ps 1 1 5 FF 80 D0 0 |OK"},
        {":rps 1 10", ":ps 1 10 0 0 0 0 0 |OK"},
        {":rps 1 11", "ERROR # 12|0 OK"},
        {":rps 1", "ERROR # 12|0 OK"},
        {":rzi 1", ":zi 1 0 0 0 0 |OK"},
        {":at?", ":at 3 |OK"},
        {":RA", ":ra 6 30 18 45 |OK"},
        {":RS", ":rs 0 |OK"},
        {":Q?", "ERROR 16|0 OK"},
        {":RM 37B0", "~S11337B0FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF15|1 OK"},
        {":RM3000", "~S1133000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFCC|1 OK"},
        {":RM 0", "~S1130000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFC|1 OK"},
        {":RM FFF0", "~S113FFF0FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF0D|1 OK"},
        {":RM FFF1", "ERROR # 12|0 OK"},
        {":RM 10000", "ERROR # 12|0 OK"},
        {":RM 37b0", "ERROR # 12|0 OK"},
        {":RM", "ERROR # 12|0 OK"},
        {":rru 3", "ru 3 0 0 5 2 |OK"},
        {":rru 5", "ru 5 61 1 1 FF 2 3 |OK"},
        {":rru 12", "ru 12 71 0 1 3 |OK"},
        {":rru 4", "ERROR # 80|0 OK"},
        {":rru 19", "ERROR # 12|0 OK"},
        {":rrs 5 1", "rs 5 1 61 4 5 |OK"},
        {":rrs 12 1", "rs 12 1 71 0 9 |OK"},
        {":rrs 3 1", "ERROR # 6|0 OK"},
        {":rrs 5 2", "ERROR # 12|0 OK"},
        {":scl", "1 OK"},
        {":rcl", "1 OK"},
        {":QS", "1 OK"},
        {":epm", "1 OK"},
        {":xyz", "ERROR # 6|0 OK"},
        {"hello world", "ERROR # 6|0 OK"},
        {":A107", "ERROR # 12|0 OK"},
        {":A12", "ERROR # 12|0 OK"},
        {":AI1", "ERROR # 12|0 OK"},
        {":A51", ":ss 5M55MMMM |OK"},
        {":AG3,4", ":ss 5MGGMMMM |OK"},
        {":AH 1", ":ss HMGGMMMM |OK"},
        {":ate 1F", "1 OK"},
        {":at?", ":at 1F |OK"},
        {":ate5", "1 OK"},
        {":at?", ":at 5 |OK"},
        {":ate 100", "ERROR # 12|0 OK"},
        {":szi 1 1 FF * D0 40", "1 OK"},
        {":rzi 1", ":zi 1 FF 0 0 40 |OK"},
        {":szi 1 1 1 2 3 4 5", "ERROR # 12|0 OK"},
        {":szi 1 2 FF", "ERROR # 12|0 OK"},
        {":szi 2 1 FF", "ERROR # 20|0 OK"},
    });
}

// The same kinds of command that work after ":spm" must give error 255 before it, and again after
// ":epm". Leaving the mode twice is accepted.
TEST_F(CommandsTest, ProgrammingCommandsNeedProgrammingMode)
{
    // The S1 line is well formed, so the mode is what refuses it: its bytes 13, 00, 00 and 00 to
    // 0F add up to 8B, whose complement is the final 74.
    RunTable(*wire_, {
        {":ptt 1 3", "ERROR # 255|0 OK"},
        {":plt 1 1 1 1 1 ", "ERROR # 255|0 OK"},
        {":pps 1 1 0 FF", "ERROR # 255|0 OK"},
        {":ptm 1 0", "ERROR # 255|0 OK"},
        {":ppl 1 1", "ERROR # 255|0 OK"},
        {":pru 3 0 5", "ERROR # 255|0 OK"},
        {":prs 5 1 61 1 2", "ERROR # 255|0 OK"},
        {"pdp 2 0", "ERROR # 255|0 OK"},
        {"S1130000000102030405060708090A0B0C0D0E0F74", "ERROR # 255|0 OK"},
        {":spm", "1 OK"},
        {":epm", "1 OK"},
        {":epm", "1 OK"},
        {":ptt 1 3", "ERROR # 255|0 OK"},
    });
}

// Pairs each kind of write with the read that shows it, and mixes in refused writes.
TEST_F(CommandsTest, WritesShowInTheMatchingReads)
{
    // The ":rmu 1" reply gathers three writes: ":ptt 1 7", ":ptm 1 2" and ":ppl 1 0" turn "3 0 1"
    // into "7 2 0". Setting PLL takes hexadecimal but the read shows decimal, so B for unit 3
    // comes back as 11. For panel 2, "3 1 4" sets dimmer 1's load type and "4 1 0 B" its zone, so
    // "1 1 0 9" becomes "1 4 0 B". The last ":rmu 1" shows that the values outlive the mode.
    RunTable(*wire_, {
        {":spm", "1 OK"},
        {":ptt 1 7", "1 OK"},
        {":ptt 2 7", "ERROR # 20|0 OK"},
        {":ptt 1 100", "ERROR # 12|0 OK"},
        {":plt 1 2 2 ", ":lt 1 2 2 |1 OK"},
        {":rlt 1", ":lt 1 2 2 2 3 |OK"},
        {":plt 1 1 1 1 1 1 ", "ERROR # 12|0 OK"},
        {":pps 1 2 A FF * D0", "1 OK"},
        {":rps 1 2", ":ps 1 2 A FF 0 D0 0 |OK"},
        {":pps 1 0 0 0 0 0 0", "1 OK"},
        {":rps 1 0", ":ps 1 0 0 0 0 0 0 |OK"},
        {":pps 1 2 A FF FF FF FF FF", "ERROR # 12|0 OK"},
        {":pps 1 2 A f", "ERROR # 12|0 OK"},
        {":ptm 1 2", ":tm 1 2 |1 OK"},
        {":ppl 1 0", ":pl 1 0 |1 OK"},
        {":rmu 1", ":mu 1 65 4 5A 7 2 0 0 0 |OK"},
        {":ppl 3 B", ":pl 3 B |1 OK"},
        {":rmu 3", ":mu 3 61 C 5A 4 0 11 0 0 |OK"},
        {":pru 3 0 6", "1 OK"},
        {":rru 3", "ru 3 0 0 6 2 |OK"},
        {":pru 4 0 6", "ERROR # 26|0 OK"},
        {":pru 3 0 100", "ERROR # 12|0 OK"},
        {":prs 5 1 61 7 8 9", "1 OK"},
        {":rrs 5 1", "rs 5 1 61 7 8 9 |OK"},
        {":prs 3 1 0 1", "ERROR # 6|0 OK"},
        {":prs 4 1 0 1", "ERROR # 26|0 OK"},
        {"pdp 2 0", "DPR 0 2 0 |OK"},
        {"pdp 2 32", "DPR 0 2 0 56 31 2E 32 |OK"},
        {"pdp 2 1 1", "DPR 0 2 0 1 1 0 9 |OK"},
        {"pdp 2 3 1 4", "DPR 0 2 0 |OK"},
        {"pdp 2 4 1 0 B", "DPR 0 2 0 |OK"},
        {"pdp 2 1 1", "DPR 0 2 0 1 4 0 B |OK"},
        {"pdp 2 4 A 0 2A", "DPR 0 2 0 |OK"},
        {"pdp 2 1 A", "DPR 0 2 0 A 0 0 2A |OK"},
        {"pdp 2 1 30", "DPR 0 2 0 30 0 0 0 |OK"},
        {"pdp 2 1 31", "ERROR # 12|0 OK"},
        {"pdp 2 4 1 0 80", "ERROR # 12|0 OK"},
        {"pdp 2 5", "ERROR # 12|0 OK"},
        {"pdp 2 1", "ERROR # 12|0 OK"},
        {"pdp 3 3 1 4", "DPR 0 3 4 |OK"},
        {"pdp 3 1 1", "DPR 0 3 4 1 0 0 0 |OK"},
        {"pdp 4 32", "DPR 0 4 10 |OK"},
        {"pdp 4 1 1", "DPR 0 4 10 |OK"},
        // Bit 4 decides: a panel in local programming mode answers with its data, whatever else is set.
        {"pdp 5 32", "DPR 0 5 14 31 2E 30 |OK"},
        {"pdp 5 3 1 4", "DPR 0 5 14 |OK"},
        {"pdp 5 1 1", "DPR 0 5 14 1 0 0 0 |OK"},
        {"pdp 9 0", "ERROR # 80|0 OK"},
        {":epm", "1 OK"},
        {":rmu 1", ":mu 1 65 4 5A 7 2 0 0 0 |OK"},
    });
}

// The device's own limits on what it is sent, at each end: the last value it keeps is taken and shows
// in the matching read, the first past it is a bad argument and changes nothing.
TEST_F(CommandsTest, EachFieldAtItsEndsIsTakenAndOnePastIsRefused)
{
    // Arguments are hexadecimal: 77 is 119, the last fade code, and 78 is refused. The read
    // repeated after a refusal proves that the old value stayed. Panel 20, which is 32, gives
    // error 80 because the address is valid but has no panel, while 21 gives 12.
    RunTable(*wire_, {
        {":spm", "1 OK"},
        // Fade codes: 0 to 59 seconds, then 60 to 119 (77) for 1 to 60 minutes.
        {":pps 1 2 0 FF", "1 OK"},
        {":pps 1 2 77 FF", "1 OK"},
        {":rps 1 2", ":ps 1 2 77 FF 0 0 0 |OK"},
        {":pps 1 2 78 FF", "ERROR # 12|0 OK"},
        {":rps 1 2", ":ps 1 2 77 FF 0 0 0 |OK"},
        // Temporary modes 0 to 4; the PLL setting's four bits.
        {":ptm 1 0", ":tm 1 0 |1 OK"},
        {":ptm 1 4", ":tm 1 4 |1 OK"},
        {":ptm 1 5", "ERROR # 12|0 OK"},
        {":ppl 1 0", ":pl 1 0 |1 OK"},
        {":ppl 1 F", ":pl 1 F |1 OK"},
        {":ppl 1 10", "ERROR # 12|0 OK"},
        {":rmu 1", ":mu 1 65 4 5A 3 4 15 0 0 |OK"},
        // Panel addresses 1 to 32 (20); a dimmer's zone number 0 (none) to 64 (40).
        {"pdp 0 0", "ERROR # 12|0 OK"},
        {"pdp 20 0", "ERROR # 80|0 OK"},
        {"pdp 21 0", "ERROR # 12|0 OK"},
        {"pdp 2 4 1 0 0", "DPR 0 2 0 |OK"},
        {"pdp 2 4 1 0 40", "DPR 0 2 0 |OK"},
        {"pdp 2 1 1", "DPR 0 2 0 1 1 0 40 |OK"},
        {"pdp 2 4 1 0 41", "ERROR # 12|0 OK"},
        {"pdp 2 4 1 1 0", "ERROR # 12|0 OK"},
        {"pdp 2 1 1", "DPR 0 2 0 1 1 0 40 |OK"},
        {":epm", "1 OK"},
    });
}

// An unset clock, refused settings and an accepted one, read back through both spellings. The
// reply swaps the case of the command: ":RT" answers ":rt" and ":rt" answers ":RT".
TEST_F(CommandsTest, ClockSetRefusedAndRead)
{
    const QByteArray unset = wire_->Exchange(":RT");
    // The second value may be 0 or 1, so the test still passes when the running clock has moved on
    // by a minute.
    EXPECT_TRUE(unset.startsWith(":rt 0 0 1 1 80 3 \r\n") || unset.startsWith(":rt 0 1 1 1 80 3 \r\n")) << unset.data();
    // Just the first value is compared, since those after it may have changed since the read
    // before.
    EXPECT_TRUE(wire_->Exchange(":rt").startsWith(":RT 0 "));
    // The refused settings come before the valid one: 24 as the first value, 30 after a 2, a
    // missing last value, 8 as the last value, and a letter for a number.
    RunTable(*wire_, {
        {":ST 24 0 1 1 04 1", "ERROR|0 OK"},
        {":ST 9 5 2 30 04 1", "ERROR|0 OK"},
        {":ST 9 5 3 7 04", "ERROR|0 OK"},
        {":ST 9 5 3 7 04 8", "ERROR|0 OK"},
        {":ST 9 x 3 7 04 1", "ERROR|0 OK"},
        {":ST 9 5 3 7 04 1", "1 OK"},
        {":RT", ":rt 9 5 3 7 04 1 |OK"},
        {":rt", ":RT 9 5 3 7 04 1 |OK"},
    });
}

}  // namespace
