// The time-clock block builders, byte by byte, over the shipped template with a few rows changed.
#include "TransferFixture.h"

#include "common/DeviceSchedule.h"

#include "link/Protocol.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "transfer/Compiler.h"
#include "transfer/ImageBlocks.h"
#include "transfer/MemoryMap.h"

using namespace transfer;
using transfer_test::FromHex;
using transfer_test::HexBytes;

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <optional>

namespace {

class BlockTest : public transfer_test::ProjectDbTest {
protected:
    QByteArray Only(const BlockImage& image, int address) {
        EXPECT_TRUE(image.failure.isEmpty()) << image.failure.toStdString();
        EXPECT_TRUE(image.built);
        EXPECT_EQ(image.blocks.size(), 1);
        if (image.blocks.size() != 1) return {};
        EXPECT_EQ(image.blocks[0].address, address);
        return image.blocks[0].bytes;
    }
    void Event(int index, int schedule, int time, int type, int command, int device) {
        Exec(QStringLiteral("INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (%1,%2,%3,%4,%5,%6)")
                 .arg(index).arg(schedule).arg(time).arg(type).arg(command).arg(device));
    }
};

// ---- Calendar ----

TEST_F(BlockTest, CalendarHalfBytesPerDayAndEmptyIsAllFF) {
    QByteArray bytes = Only(BuildCalendarBlock(db_), 0xB670);
    ASSERT_EQ(bytes.size(), 192);
    EXPECT_EQ(bytes, QByteArray(192, char(0xFF)));

    Exec("INSERT INTO Calendars (Month, Day, Schedule) VALUES (1, 1, 2)");
    Exec("INSERT INTO Calendars (Month, Day, Schedule) VALUES (1, 2, 1)");
    Exec("INSERT INTO Calendars (Month, Day, Schedule) VALUES (12, 25, 3)");
    Exec("INSERT INTO Calendars (Month, Day, Schedule) VALUES (3, 31, 4)");  // 3 March's 32nd half: day 31
    Exec("INSERT INTO Calendars (Month, Day, Schedule) VALUES (7, 4, 0)");
    bytes = Only(BuildCalendarBlock(db_), 0xB670);
    EXPECT_EQ(uchar(bytes[0]), 0x21);
    EXPECT_EQ(uchar(bytes[188]), 0x3F);             // 25 December, nothing on the 26th
    EXPECT_EQ(uchar(bytes[2 * 16 + 15]), 0x4F);     // day 31 of March: high half of byte 15
    EXPECT_EQ(uchar(bytes[6 * 16 + 1]), 0xF0);      // 4 July in the low half of byte 1 of July
}

TEST_F(BlockTest, CalendarLeavesOutRowsTheDeviceCannotMeanAndNamesThemOnce) {
    // 29 February comes round in leap years: it is a day of the calendar. The rest of the calendar
    // is built whatever the impossible rows beside it.
    for (const char* row : {"(1, 1, 2)", "(2, 29, 4)", "(2, 30, 1)", "(4, 31, 1)", "(1, 32, 1)", "(13, 1, 1)",
                            "(1, 0, 1)", "(3, 5, 7)", "(12, 25, 3)"})
        Exec(QStringLiteral("INSERT INTO Calendars (Month, Day, Schedule) VALUES %1").arg(QLatin1String(row)));
    const BlockImage image = BuildCalendarBlock(db_);
    ASSERT_TRUE(image.built) << image.failure.toStdString();
    const QByteArray bytes = Only(image, 0xB670);
    EXPECT_EQ(uchar(bytes[0]), 0x2F);         // 1 January
    EXPECT_EQ(uchar(bytes[16 + 14]), 0x4F);   // 29 February; nothing on the 30th
    EXPECT_EQ(uchar(bytes[3 * 16 + 15]), 0xFF);  // nothing on 31 April
    EXPECT_EQ(uchar(bytes[15]), 0xFF);        // nor on 1/32, the 32nd half of January
    EXPECT_EQ(uchar(bytes[2 * 16 + 2]), 0xFF);  // nor on 5 March (schedule 7)
    EXPECT_EQ(uchar(bytes[188]), 0x3F);       // 25 December
    ASSERT_EQ(image.notices.size(), 1);
    EXPECT_EQ(image.notices[0].text, QStringLiteral("These calendar exceptions cannot be stored in the device and are not "
                                                    "transferred:\n1/0: no such day\n1/32: no such day\n2/30: no such day\n"
                                                    "3/5: schedule 7\n4/31: no such day\n13/1: no such day"));
}

TEST_F(BlockTest, CalendarFailsLoudlyOnEmptyFields) {
    for (const char* row : {"(Null, 5, 1)", "(3, 5, Null)"}) {
        SCOPED_TRACE(row);
        Exec("DELETE * FROM Calendars");
        Exec(QStringLiteral("INSERT INTO Calendars (Month, Day, Schedule) VALUES %1").arg(QLatin1String(row)));
        const BlockImage image = BuildCalendarBlock(db_);
        EXPECT_FALSE(image.built);
        EXPECT_FALSE(image.failure.isEmpty());
        EXPECT_TRUE(image.blocks.isEmpty());
    }
}

// ---- Wallstation control ----

TEST_F(BlockTest, ControlsWithoutWallstationsSendNoQuery) {
    int queries = 0;
    const QByteArray bytes = Only(BuildControlsBlock(db_, [&] { ++queries; return QString(); }), 0xB759);
    EXPECT_EQ(queries, 0);
    EXPECT_EQ(HexBytes(bytes), "FF FF FF FF FF FF FF");
}

TEST_F(BlockTest, ControlsButtonCodesByWallstationType) {
    struct Case { const char* sq; const char* tc; const char* bytes; };
    const Case cases[] = {
        {"3, 0, 1, 2, 0", "0, 0, 0, 0", "02 01 00 FF FF FF FF"},
        {"3, 1, 1, 2, 0", "0, 0, 0, 0", "02 01 02 FF FF FF FF"},
        {"3, 1, 5, 3, 4", "0, 0, 0, 0", "02 00 03 04 FF FF FF"},
        {"3, 0, 5, 0, 0", "0, 0, 0, 0", "02 00 FF FF FF FF FF"},
        {"3, Null, 2, 0, 0", "0, 0, 0, 0", "02 02 FF FF FF FF FF"},  // empty type: five buttons
        {"0, 0, 1, 2, 0", "12, 0, 1, 2", "FF FF FF FF 0B 01 00"},  // no address: no buttons either
        {"1, 1, 1, 2, 3", "2, 1, 4, 5", "00 01 02 03 01 04 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sq);
        Exec("DELETE * FROM SQ_Control");
        Exec(QStringLiteral("INSERT INTO SQ_Control (Address, Type, START, PAUSE, RESUME) VALUES (%1)").arg(QLatin1String(c.sq)));
        Exec("DELETE * FROM TC_Control");
        Exec(QStringLiteral("INSERT INTO TC_Control (Address, Type, [ON], [OFF]) VALUES (%1)").arg(QLatin1String(c.tc)));
        int queries = 0;
        const QByteArray bytes =
            Only(BuildControlsBlock(db_, [&] { ++queries; return QStringLiteral(":V\r\n:v 04 02 10 \r\nOK\r\n"); }), 0xB759);
        EXPECT_EQ(HexBytes(bytes), c.bytes);
        EXPECT_EQ(queries, 1);
    }
}

TEST_F(BlockTest, ControlsRefusedOnOldFirmwareAndFailOnNoReply) {
    Exec("UPDATE SQ_Control SET Address = 3, START = 1");
    BlockImage image = BuildControlsBlock(db_, [] { return QStringLiteral(":V\r\n:v 01 09 10 \r\nOK"); });
    EXPECT_FALSE(image.built);
    EXPECT_TRUE(image.failure.isEmpty());
    ASSERT_EQ(image.notices.size(), 1);
    EXPECT_TRUE(image.notices[0].text.startsWith("The RS232 Hardware does not support this feature."));
    EXPECT_EQ(image.notices[0].style, ui::vbExclamation);

    image = BuildControlsBlock(db_, [] { return QString(); });
    EXPECT_FALSE(image.built);
    EXPECT_FALSE(image.failure.isEmpty());
    EXPECT_TRUE(image.notices.isEmpty());
}

TEST(RevisionReply, MajorRevisionReadSafely) {
    struct Case { const char* reply; int major; };
    const Case cases[] = {
        {":V\r\n:v 04 02 10 \r\nOK", 4}, {":v 12 01 10 ", 12}, {":v1 ", 1}, {":vx", 0}, {":v", -1}, {":v   ", -1},
        {"", -1}, {"x", -1}, {"ab 3", 0}, {"a 3 0", 3},  // without ":v" read from the second character on
    };
    for (const Case& c : cases) EXPECT_EQ(RevisionMajorFromReply(QString::fromLatin1(c.reply)), c.major) << c.reply;
}

// ---- Daylight saving, week map, after-hours ----

TEST_F(BlockTest, DaylightSavingBytes) {
    EXPECT_EQ(HexBytes(Only(BuildDlsBlock(db_), 0xB740)), "FF FF FF FF FF FF FF FF FF FF FF FF FF FF");
    Exec("UPDATE Cities SET DLS_StartMonth=3, DLS_StartWeekDay=1, DLS_StartMonthDay=-1, DLS_StartTime=120, "
         "DLS_EndMonth=10, DLS_EndWeekDay=1, DLS_EndMonthDay=-2, DLS_EndTime=180, DLS_DeltaTime=60");
    EXPECT_EQ(HexBytes(Only(BuildDlsBlock(db_), 0xB740)), "03 01 FF 00 78 0A 01 FE 00 B4 00 01 00 3C");
    Exec("UPDATE Cities SET DLS_DeltaTime=90, DLS_StartTime=300");
    EXPECT_EQ(HexBytes(Only(BuildDlsBlock(db_), 0xB740)), "03 01 FF 01 2C 0A 01 FE 00 B4 1E 01 00 5A");
    Exec("UPDATE Cities SET DLS_EndMonth=Null");
    EXPECT_FALSE(BuildDlsBlock(db_).failure.isEmpty());
}

TEST_F(BlockTest, WeekMapLastByteFollowsTheSuperSequenceOfThisRun) {
    EXPECT_EQ(HexBytes(Only(BuildWeekMapBlock(db_, false), 0xB750)), "02 01 01 01 01 01 02 FF");
    Exec("UPDATE Weekmap SET Sunday=0, Saturday=4");
    EXPECT_EQ(HexBytes(Only(BuildWeekMapBlock(db_, true), 0xB750)), "00 01 01 01 01 01 04 00");
    Exec("UPDATE Weekmap SET Monday=Null");
    EXPECT_FALSE(BuildWeekMapBlock(db_, true).failure.isEmpty());
}

TEST_F(BlockTest, AfterHoursBlock) {
    EXPECT_EQ(HexBytes(Only(BuildT24Block(db_, true, true), 0xB760)), "0F FF 78");
    Exec("UPDATE SysData SET T24ModeEnabled=-1, T24ModeScene=Null, T24ModeTimer=Null");
    EXPECT_EQ(HexBytes(Only(BuildT24Block(db_, true, true), 0xB760)), "0F FF 78");
    Event(1, 3, 600, 0, 41, 1);
    Exec("UPDATE SysData SET T24ModeScene=0, T24ModeTimer=30");
    EXPECT_EQ(HexBytes(Only(BuildT24Block(db_, true, true), 0xB760)), "00 18 1E");

    // Old firmware with after-hours mode on: refused with the three-part message.
    BlockImage image = BuildT24Block(db_, false, true);
    EXPECT_FALSE(image.built);
    ASSERT_EQ(image.notices.size(), 1);
    EXPECT_EQ(image.notices[0].text,
              "The program contains After Hours Mode data.\r\nThis function requires a QTV-KPX with revision 4.2 or "
              "higher.\r\n\r\nAfter Hours Mode data will not be transferred. Please update the QTV-KPX, or contact "
              "Velmar Techincal Support for more information.");
    // ... but built as usual while the mode is off.
    Exec("UPDATE SysData SET T24ModeEnabled=0");
    EXPECT_EQ(HexBytes(Only(BuildT24Block(db_, false, true), 0xB760)), "00 18 1E");
}

// ---- Schedules ----

TEST_F(BlockTest, ScheduleWorkedExampleAndEmptySchedules) {
    Event(1, 1, 450, 0, 5, 5);
    Event(2, 1, 1080, 0, 36, 0);
    Event(3, 1, -30, 3, 0, 2);
    Event(4, 0, 100, 0, 1, 1);  // Suspend: never transferred
    const BlockImage image = BuildScheduleBlocks(db_, true);
    ASSERT_TRUE(image.built) << image.failure.toStdString();
    ASSERT_EQ(image.blocks.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(image.blocks[i].address, 0x3000 + 0x100 * i);
        EXPECT_EQ(image.blocks[i].bytes.size(), 256);
    }
    const QByteArray& b = image.blocks[0].bytes;
    EXPECT_EQ(HexBytes(b.left(20)), "01 04 00 00 01 C2 05 05 04 38 FF 24 FF FF FF FF 18 1E 02 00");
    EXPECT_EQ(b.mid(20), QByteArray(236, char(0xFF)));
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(image.blocks[i].bytes, QByteArray(4, char(0)) + QByteArray(252, char(0xFF)));
    EXPECT_TRUE(image.notices.isEmpty());
}

// Events sharing a time go to the device in the order the editor stored them (by Index), however the
// rows lie in the table.
TEST_F(BlockTest, ScheduleEventsSharingATimeKeepTheirStoredOrder) {
    Event(2, 1, 450, 0, 5, 1);
    Event(1, 1, 450, 0, 3, 1);
    Event(4, 1, -30, 3, 7, 1);
    Event(3, 1, -30, 3, 6, 1);
    const BlockImage image = BuildScheduleBlocks(db_, true);
    ASSERT_TRUE(image.built) << image.failure.toStdString();
    EXPECT_EQ(HexBytes(image.blocks[0].bytes.left(28)),
              "01 04 00 00 01 C2 01 03 01 C2 01 05 FF FF FF FF 18 1E 01 06 18 1E 01 07 FF FF FF FF");
}

TEST_F(BlockTest, ScheduleHeadersByKindOfEvents) {
    Event(1, 2, -30, 1, 3, 1);  // before sunrise
    Event(2, 2, 30, 2, 3, 1);   // after sunrise
    Event(3, 3, 60, 0, 1, 1);
    const BlockImage image = BuildScheduleBlocks(db_, true);
    ASSERT_TRUE(image.built);
    EXPECT_EQ(HexBytes(image.blocks[1].bytes.left(16)), "00 01 00 00 08 1E 01 03 10 1E 01 03 FF FF FF FF");
    EXPECT_EQ(HexBytes(image.blocks[2].bytes.left(12)), "01 00 00 00 00 3C 01 01 FF FF FF FF");
}

TEST_F(BlockTest, ScheduleLimitOf60KeepsAnnouncingAstronomicEvents) {
    for (int i = 0; i < 60; ++i) Event(i, 1, i, 0, 1, 1);
    BlockImage image = BuildScheduleBlocks(db_, true);
    EXPECT_TRUE(image.notices.isEmpty());  // exactly 60 fit: no warning
    QByteArray b = image.blocks[0].bytes;
    EXPECT_EQ(HexBytes(b.left(4)), "01 00 00 00");
    EXPECT_EQ(HexBytes(b.mid(240, 16)), "00 3B 01 01 FF FF FF FF FF FF FF FF FF FF FF FF");

    // 58 timed and 4 astronomic rows: two astronomic events fit, and byte 1 points at them.
    Exec("DELETE * FROM Events WHERE [Time] >= 58 AND Type = 0");
    for (int i = 0; i < 4; ++i) Event(100 + i, 1, 10 + i, 4, 2, 1);
    image = BuildScheduleBlocks(db_, true);
    b = image.blocks[0].bytes;
    ASSERT_EQ(image.notices.size(), 1);
    EXPECT_EQ(image.notices[0].text,
              "There are more than 60 events in the Weekday schedule. Only the first 60 events will be downloaded.");
    EXPECT_EQ(uchar(b[1]), 60);  // 1 + 58 + 1: the slot after the separator
    EXPECT_EQ(HexBytes(b.mid(59 * 4, 20)), "FF FF FF FF 20 0A 01 02 20 0B 01 02 FF FF FF FF FF FF FF FF");
}

// Each schedule's block is what the device's layout makes of its first 60 events, byte for byte:
// a sun list after 59 timed events (from slot 61), after more rows than fit, after one timed event,
// alone, and 61 timed events leaving the sun list out and slot 61 for the separator.
TEST_F(BlockTest, ScheduleBlocksAreLaidOutAsTheDeviceReadsThem) {
    const struct {
        int timed, sun;
    } shapes[] = {{59, 1}, {59, 4}, {60, 1}, {61, 0}, {60, 0}, {1, 59}, {0, 60}, {0, 61}, {0, 0}, {30, 30}, {2, 1}};
    for (const auto& shape : shapes) {
        SCOPED_TRACE(testing::Message() << shape.timed << " timed, " << shape.sun << " sun events");
        Exec("DELETE * FROM Events");
        std::vector<device_schedule::Event> timed, sun;
        int index = 0;
        for (int i = 0; i < shape.timed; ++i) {
            timed.push_back({0, 1439 - 23 * i, i % 3 == 0 ? 36 + i % 2 : 1 + i % 16, 1 + (i * 37) % 255});
            Event(++index, 1, timed.back().time, 0, timed.back().command, timed.back().units);
        }
        for (int i = 0; i < shape.sun; ++i) {
            const int type = 4 - i % 4, offset = 120 - 2 * i;
            sun.push_back({type, type % 2 == 1 ? -offset : offset, i % 2 == 0 ? 0 : 16, 1 + (i * 11) % 255});
            Event(++index, 1, sun.back().time, type, sun.back().command, sun.back().units);
        }
        // The order the device takes them in: timed by minute, then sun events by kind and offset.
        std::sort(timed.begin(), timed.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
        std::sort(sun.begin(), sun.end(), [](const auto& a, const auto& b) { return std::pair(a.type, a.time) < std::pair(b.type, b.time); });
        std::vector<device_schedule::Event> inOrder = timed;
        inOrder.insert(inOrder.end(), sun.begin(), sun.end());
        const BlockImage image = BuildScheduleBlocks(db_, true);
        ASSERT_TRUE(image.built) << image.failure.toStdString();
        EXPECT_EQ(HexBytes(image.blocks[0].bytes), HexBytes(device_schedule::Block(inOrder)));
        EXPECT_EQ(image.notices.size(), shape.timed + shape.sun > 60 ? 1 : 0);
    }
}

TEST_F(BlockTest, ScheduleLeavesOutAfterHoursEventsOnOldFirmwareWarningOnce) {
    Event(1, 1, 100, 0, 40, 1);
    Event(2, 1, 200, 0, 3, 1);
    Event(3, 2, 300, 0, 41, 1);
    Event(4, 2, 10, 4, 40, 1);
    BlockImage image = BuildScheduleBlocks(db_, false);
    ASSERT_EQ(image.notices.size(), 1);
    EXPECT_TRUE(image.notices[0].text.contains("will not be transfered to the QTV-KPX"));
    EXPECT_TRUE(image.notices[0].text.endsWith("or higer, or contact Velmar Technical Support for more details."));
    EXPECT_EQ(HexBytes(image.blocks[0].bytes.left(12)), "01 00 00 00 00 C8 01 03 FF FF FF FF");
    EXPECT_EQ(HexBytes(image.blocks[1].bytes.left(8)), "00 00 00 00 FF FF FF FF");
    image = BuildScheduleBlocks(db_, true);
    EXPECT_TRUE(image.notices.isEmpty());
    EXPECT_EQ(HexBytes(image.blocks[1].bytes.left(16)), "01 03 00 00 01 2C 01 29 FF FF FF FF 20 0A 01 28");
}

TEST_F(BlockTest, ScheduleNoSchedulesAndBadEvents) {
    Exec("DELETE * FROM Schedules");
    BlockImage image = BuildScheduleBlocks(db_, true);
    EXPECT_FALSE(image.built);
    ASSERT_EQ(image.notices.size(), 1);
    EXPECT_EQ(image.notices[0].text, "No Schedules Found");
    Exec("INSERT INTO Schedules ([Index], Name) VALUES (1, 'Weekday')");
    Exec("INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (1, 1, 5, 0, 3, Null)");
    EXPECT_FALSE(BuildScheduleBlocks(db_, true).failure.isEmpty());
}

// ---- Super sequence ----

TEST_F(BlockTest, SuperSequenceSteps) {
    bool built = true;
    QByteArray b = Only(BuildSuperSequenceBlock(db_, &built), 0x3400);
    ASSERT_EQ(b.size(), 255);
    EXPECT_FALSE(built);
    const int mode = vb::NzInt(db_.Lookup("SELECT Scene FROM SuperSequence WHERE Event = 61"));
    EXPECT_EQ(HexBytes(b.left(4)), QStringLiteral("FF %1 00 FF").arg(mode, 2, 16, QLatin1Char('0')).toUpper());

    Exec("UPDATE SuperSequence SET Scene=3, Units=7, Dwell=90 WHERE Event=1");
    Exec("UPDATE SuperSequence SET Scene=4, Units=1, Dwell=300 WHERE Event=2");
    Exec("UPDATE SuperSequence SET Scene=9, Units=Null, Dwell=Null WHERE Event=4");  // after the end
    Exec("UPDATE SuperSequence SET Scene=255 WHERE Event=61");
    b = Only(BuildSuperSequenceBlock(db_, &built), 0x3400);
    EXPECT_TRUE(built);
    EXPECT_EQ(HexBytes(b.left(12)), "07 03 00 5A 01 04 01 2C FF FF 00 FF");
    EXPECT_EQ(b.mid(12), QByteArray(243, char(0xFF)));

    Exec("UPDATE SuperSequence SET Scene=5, Units=Null, Dwell=Null WHERE Event <= 60");
    Exec("UPDATE SuperSequence SET Scene=238 WHERE Event=61");
    b = Only(BuildSuperSequenceBlock(db_, &built), 0x3400);
    EXPECT_EQ(HexBytes(b.left(4)), "00 05 00 00");
    EXPECT_EQ(HexBytes(b.mid(236)), "00 05 00 00 FF EE 00 FF FF FF FF FF FF FF FF FF FF FF FF");

    Exec("DELETE * FROM SuperSequence WHERE Event = 61");
    const BlockImage failed = BuildSuperSequenceBlock(db_, &built);
    EXPECT_FALSE(failed.failure.isEmpty());
    EXPECT_FALSE(built);
}

// ---- Names ----

TEST_F(BlockTest, UnitNamesAtFixedPlaces) {
    Exec("UPDATE Units SET Type=7508, Name='Lobby' WHERE ID=1");
    Exec("UPDATE Units SET Type=0, Name='Ghost' WHERE ID=2");
    Exec("UPDATE Units SET Type=7516, Name='ABCDEFGHIJKLMNOPQRSTUVWXYZ012345' WHERE ID=3");
    Exec("UPDATE Units SET Type=7516, Available=False, Name='second' WHERE ID=4");
    Exec("UPDATE Units SET Type=7508, Name=Null WHERE ID=5");
    Exec(QStringLiteral("UPDATE Units SET Type=6504, Name='Caf%1 %2' WHERE ID=8").arg(QChar(0xE9)).arg(QChar(0x20AC)));
    UnitNames names;
    const QByteArray b = Only(BuildUnitNameBlock(db_, &names), 0x3500);
    ASSERT_EQ(b.size(), 256);
    EXPECT_EQ(b.left(32), QByteArray("Lobby") + QByteArray(27, char(0xFF)));
    EXPECT_EQ(b.mid(32, 32), QByteArray(32, char(0xFF)));
    EXPECT_EQ(b.mid(64, 32), QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"));
    EXPECT_EQ(b.mid(96, 32), QByteArray(32, char(0xFF)));
    EXPECT_EQ(b.mid(128, 32), QByteArray(32, char(0xFF)));
    EXPECT_EQ(HexBytes(b.mid(224, 7)), "43 61 66 E9 20 80 FF");
    EXPECT_EQ(names.unit[1], "Lobby");
}

TEST_F(BlockTest, ZoneNamesKeepTheirPlacesAcrossGapsAndWideUnits) {
    // A 16-zone unit at address 1, a unit at 3 with zones 1, 2 and 5, nothing at 4 to 8.
    for (int z = 1; z <= 16; ++z)
        Exec(QStringLiteral("INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) VALUES (%1, 1, %2, 'Zone %2', 1)").arg(z).arg(z));
    Exec("INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) VALUES (31, 3, 1, 'Exactly10!', 1)");
    Exec("INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) VALUES (32, 3, 2, 'Eleven char', 1)");
    Exec("INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) VALUES (35, 3, 5, 'Five', 1)");
    UnitNames names;
    const QByteArray b = Only(BuildZoneNameBlock(db_, &names), 0x3800);
    ASSERT_EQ(b.size(), 640);
    EXPECT_EQ(b.left(10), QByteArray("Zone 1") + QByteArray(4, char(0xFF)));
    EXPECT_EQ(b.mid(80, 10), QByteArray("Zone 9") + QByteArray(4, char(0xFF)));   // address 2, zone 1
    EXPECT_EQ(b.mid(150, 10), QByteArray("Zone 16") + QByteArray(3, char(0xFF)));
    EXPECT_EQ(b.mid(160, 10), QByteArray("Exactly10!"));
    EXPECT_EQ(b.mid(170, 10), QByteArray("Eleven cha"));
    EXPECT_EQ(b.mid(180, 20), QByteArray(20, char(0xFF)));  // zones 3 and 4 missing
    EXPECT_EQ(b.mid(200, 10), QByteArray("Five") + QByteArray(6, char(0xFF)));
    EXPECT_EQ(b.mid(210), QByteArray(430, char(0xFF)));
    EXPECT_EQ(names.zone[2][1], "Zone 9");
    EXPECT_EQ(names.zone[3][5], "Five");
}

TEST_F(BlockTest, SceneNamesSkipTheOffSceneAndMissingUnits) {
    Exec("UPDATE Scenes SET Name = 'U' & UnitID & 'S' & Scene");
    Exec("DELETE * FROM Scenes WHERE UnitID = 2");
    UnitNames names;
    const QByteArray b = Only(BuildSceneNameBlock(db_, &names), 0x3A80);
    ASSERT_EQ(b.size(), 1280);
    EXPECT_EQ(b.left(10), QByteArray("U1S1") + QByteArray(6, char(0xFF)));
    EXPECT_EQ(b.mid(150, 10), QByteArray("U1S16") + QByteArray(5, char(0xFF)));
    EXPECT_EQ(b.mid(160, 160), QByteArray(160, char(0xFF)));
    EXPECT_EQ(b.mid(320, 10), QByteArray("U3S1") + QByteArray(6, char(0xFF)));
    EXPECT_EQ(b.mid(1270, 10), QByteArray("U8S16") + QByteArray(5, char(0xFF)));
    EXPECT_EQ(names.scene[1][17], "U1S17");
}

// The names copied into the located-unit records are the names as the device holds them (cut to
// their places, a character it cannot store written as its substitute), the same text the block
// reads back as; a scene the block does not hold keeps its name.
TEST_F(BlockTest, LocatedNamesAreTheNamesAsTheDeviceHoldsThem) {
    const QString omega = QString(QChar(0x03A9));
    Exec(QStringLiteral("UPDATE Units SET Type=6508, Name='Main %1 hall' WHERE ID=1").arg(omega));
    Exec("INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) VALUES (1, 1, 1, 'A name too long', 1)");
    Exec(QStringLiteral("INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) VALUES (2, 1, 2, '%1mega', 1)").arg(omega));
    Exec(QStringLiteral("INSERT INTO Zones (ID, UnitID, Zone, Name, Loadtype) VALUES (3, 1, 3, 'Caf%1', 1)").arg(QChar(0xE9)));
    Exec("UPDATE Scenes SET Name = 'Grand finale!' WHERE UnitID = 1 AND Scene = 1");
    Exec(QStringLiteral("UPDATE Scenes SET Name = '%1pening' WHERE UnitID = 1 AND Scene = 2").arg(omega));
    Exec("UPDATE Scenes SET Name = 'Temporary scene name' WHERE UnitID = 1 AND Scene = 17");
    UnitNames names;
    const QByteArray units = Only(BuildUnitNameBlock(db_, &names), 0x3500);
    const QByteArray zones = Only(BuildZoneNameBlock(db_, &names), 0x3800);
    const QByteArray scenes = Only(BuildSceneNameBlock(db_, &names), 0x3A80);
    auto stored = [](const QByteArray& block, int offset, int size) {
        QByteArray b = block.mid(offset, size);
        const qsizetype end = b.indexOf(char(0xFF));
        return proto::TextFromDevice(end >= 0 ? b.left(end) : b);
    };
    const struct {
        QString located;
        bool set;
        QString held;
        QString readBack;
    } cases[] = {
        {names.unit[1], names.unitSet[1], "Main ? hall", stored(units, 0, 32)},
        {names.zone[1][1], names.zoneSet[1][1], "A name too", stored(zones, 0, 10)},
        {names.zone[1][2], names.zoneSet[1][2], "?mega", stored(zones, 10, 10)},
        {names.zone[1][3], names.zoneSet[1][3], QStringLiteral("Caf%1").arg(QChar(0xE9)), stored(zones, 20, 10)},
        {names.scene[1][1], names.sceneSet[1][1], "Grand fina", stored(scenes, 0, 10)},
        {names.scene[1][2], names.sceneSet[1][2], "?pening", stored(scenes, 10, 10)},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(c.set) << c.held.toStdString();
        EXPECT_EQ(c.located.toStdString(), c.held.toStdString());
        EXPECT_EQ(c.readBack.toStdString(), c.held.toStdString()) << "the device reads back what the located records say";
    }
    EXPECT_EQ(names.scene[1][17].toStdString(), "Temporary scene name");
}

TEST(FileNameBlock, TextTabDateAndTwoEndMarksWithin64Bytes) {
    bool cut = true;
    BlockImage image = BuildFileNameBlock("C:\\Jobs\\Lobby.tav", "5/2/2004 3:15:00 PM", &cut);
    ASSERT_EQ(image.blocks.size(), 1);
    EXPECT_EQ(image.blocks[0].address, 0x37B0);
    EXPECT_EQ(image.blocks[0].bytes, QByteArray("C:\\Jobs\\Lobby.tav\t5/2/2004 3:15:00 PM\xFF\xFF"));
    EXPECT_EQ(image.blocks[0].bytes.size(), 39);
    EXPECT_FALSE(cut);

    // A 50-character path and a long date: the date is shortened, the path kept.
    const QString path50 = "/home/designer/projects/" + QString(22, 'p') + ".tav";
    ASSERT_EQ(path50.size(), 50);
    image = BuildFileNameBlock(path50, "Monday, 14 December 2026 11:29:00", &cut);
    EXPECT_EQ(image.blocks[0].bytes.size(), 64);
    EXPECT_EQ(image.blocks[0].bytes, path50.toLatin1() + "\tMonday, 14 " + "\xFF\xFF");
    EXPECT_FALSE(cut);

    // A file text that alone does not fit is cut, and that is reported.
    image = BuildFileNameBlock(QString(70, 'f'), "d", &cut);
    EXPECT_EQ(image.blocks[0].bytes, QByteArray(61, 'f') + "\t\xFF\xFF");
    EXPECT_TRUE(cut);
    EXPECT_EQ(FileNameOfPath("C:\\Jobs\\Lobby.tav"), "Lobby.tav");
    EXPECT_EQ(FileNameOfPath("/a/b/c.tav"), "c.tav");
}

// ---- Sun-time table and location record ----

TEST_F(BlockTest, RiseSetSamplesAndLocationRecord) {
    Exec("UPDATE Cities SET ID=512, StateID=14, CountryID=1, TimezoneID=7, Latitude=407, Longitude=-741, "
         "Reference=-75, DLS_StartMonth=3, DLS_EndMonth=11, DLS_StartMonthDay=2, DLS_EndMonthDay=1, "
         "DLS_StartWeekDay=1, DLS_EndWeekDay=1, DLS_StartTime=120, DLS_EndTime=120, DLS_DeltaTime=60");
    QList<double> days;
    double seenLon = 0, seenLat = 0, seenRef = 0;
    const SunFunction stub = [&](double day, double lon, double lat, double ref) {
        days << day;
        seenLon = lon;
        seenLat = lat;
        seenRef = ref;
        horarium::SunTimes t;
        t.sunrise = 300 + static_cast<int>(day);
        t.sunset = -2 - static_cast<int>(day);  // negative values go as two's complement
        return t;
    };
    const BlockImage image = BuildRiseSetBlocks(db_, stub);
    ASSERT_TRUE(image.built) << image.failure.toStdString();
    ASSERT_EQ(image.blocks.size(), 2);
    EXPECT_EQ(days, (QList<double>{1, 16, 32, 47, 60, 75, 91, 106, 121, 136, 152, 167, 182, 197, 213, 228, 244, 259,
                                   274, 289, 305, 320, 335, 350, 1}));
    EXPECT_DOUBLE_EQ(seenLon, -74.1);
    EXPECT_DOUBLE_EQ(seenLat, 40.7);
    EXPECT_DOUBLE_EQ(seenRef, -75);
    const QByteArray& table = image.blocks[0].bytes;
    EXPECT_EQ(image.blocks[0].address, 0xB600);
    ASSERT_EQ(table.size(), 100);
    EXPECT_EQ(HexBytes(table.left(4)), "01 2D 01 3C");        // 301, 316
    EXPECT_EQ(HexBytes(table.mid(48, 2)), "01 2D");           // day 1 again
    EXPECT_EQ(HexBytes(table.mid(50, 4)), "FF FD FF EE");     // -3, -18
    EXPECT_EQ(image.blocks[1].address, 0x3F80);
    EXPECT_EQ(HexBytes(image.blocks[1].bytes),
              "02 00 00 0E 00 01 00 07 01 97 FD 1B FF B5 00 03 00 0B 00 02 00 01 00 01 00 01 00 78 00 78 00 3C");

    Exec("UPDATE Cities SET Reference=Null");
    EXPECT_FALSE(BuildRiseSetBlocks(db_, stub).failure.isEmpty());
}

TEST_F(BlockTest, RiseSetThroughTheLibrary) {
    Exec("UPDATE Cities SET Latitude=407, Longitude=-741, Reference=-75");
    const BlockImage image = BuildRiseSetBlocks(db_, LibrarySun(*library_));
    ASSERT_TRUE(image.built) << image.failure.toStdString();
    const QByteArray& t = image.blocks[0].bytes;
    auto word = [&](int offset) { return static_cast<qint16>((uchar(t[offset]) << 8) | uchar(t[offset + 1])); };
    // New York in standard time: sunrise about 7:20 on 1 January, sunset about 19:30 in mid-June.
    EXPECT_NEAR(word(0), 440, 15);
    EXPECT_NEAR(word(50 + 2 * 11), 1170, 15);
    EXPECT_EQ(word(0), word(48));
}

}  // namespace

// ---- Every value of the image against its byte or word ----

namespace {
// The byte or word a noun names, signed when the values it keeps run below 0.
const proto::Width& WidthOf(const char* noun, long long least) {
    if (qstrcmp(noun, "word") == 0) return least < 0 ? proto::kSignedWord : proto::kWord;
    return least < 0 ? proto::kSignedByte : proto::kByte;
}

// An item as its kind: each number in it (a minute, a step, a day) as "#".
QString ItemKind(const QString& item) {
    static const QRegularExpression number(QStringLiteral("-?[0-9]+"));
    QString kind = item;
    return kind.replace(number, QStringLiteral("#"));
}
}  // namespace

// Each value the image's builders write, at both ends of the byte, half-byte or word that keeps it
// and one past each: inside, the block is built; outside, it is refused in words naming its item and
// the whole block is left out, never its low bits written (week map 257 once went as 01, a dwell of -1
// as FFFF). The cases are the image's own: every value its writers write for a project that uses
// every block (each kind of item, as the writers name it) and every block of the memory map; one
// without a case fails.
TEST_F(BlockTest, EveryValueOfTheImageFitsItsByteOrWordOrIsRefusedByName) {
    struct Field {
        const char* file;
        std::function<bool(long long)> set;  // puts the value where the writer takes it; false: it cannot be stored
        long long least, most;
        std::function<QString(long long)> item;
        const char* noun;
        std::optional<long long> below{};                // the first value below that is no marker of its own
        std::function<long long(long long)> written{};  // what the writer is given for the value (the value itself)
        const char* sharedWith = nullptr;               // another block that takes the same field
    };
    auto named = [](const char* text) { return [text](long long) { return QString::fromLatin1(text); }; };
    // A value put by SQL (%1: the value); the engine refuses one its field cannot hold.
    auto sql = [&](const QString& text) {
        return [this, text](long long v) {
            try {
                Exec(QString(text).arg(v));
                return true;
            } catch (const vb::Error& e) {
                EXPECT_EQ(e.Number(), jet::errNumericOverflow) << text.toStdString() << " " << v << ": " << e.what();
                return false;
            }
        };
    };
    // The one event each schedule case changes, the location's rule switched on, a step of the super
    // sequence and both control wallstations with every button.
    Event(1, 1, 450, 0, 5, 1);
    Event(2, 2, 30, 2, 5, 1);
    Exec("UPDATE Cities SET DLS_StartMonth=3, DLS_StartWeekDay=1, DLS_StartMonthDay=-1, DLS_StartTime=120, "
         "DLS_EndMonth=10, DLS_EndWeekDay=1, DLS_EndMonthDay=-2, DLS_EndTime=180, DLS_DeltaTime=60");
    Exec("UPDATE SuperSequence SET Scene=3, Units=7, Dwell=90 WHERE Event=1");
    Exec("UPDATE SQ_Control SET Address = 3, Type = 1, START = 1, PAUSE = 2, RESUME = 3");
    Exec("UPDATE TC_Control SET Address = 4, Type = 1, [ON] = 1, [OFF] = 2");
    Exec("INSERT INTO Calendars (Month, Day, Schedule) VALUES (12, 25, 3)");
    long long sunrise = 400, sunset = 1100;  // what the sun function gives every day
    const QString weekday = vb::NzStr(db_.Lookup("SELECT Name FROM Schedules WHERE [Index] = 1"));
    const QString weekend = vb::NzStr(db_.Lookup("SELECT Name FROM Schedules WHERE [Index] = 2"));
    auto timed = [&](const char* field) {
        return [&, field](long long) { return QStringLiteral("%1 schedule, event at minute 450, %2").arg(weekday, QLatin1String(field)); };
    };
    auto sun = [&](const char* field) {
        return [&, field](long long) {
            return QStringLiteral("%1 schedule, astronomic event of type 2 at offset 30, %2").arg(weekend, QLatin1String(field));
        };
    };
    auto location = [&](const char* field) {
        // The daylight-saving rule's fields go in its own block too.
        return Field{kRiseSetFile, sql(QStringLiteral("UPDATE Cities SET %1 = ").arg(QLatin1String(field)) + QStringLiteral("%1")), -32768,
                     32767, [field](long long) { return QStringLiteral("Location, %1").arg(QLatin1String(field)); }, "word", {}, {},
                     qstrncmp(field, "DLS_", 4) == 0 ? kDlsFile : nullptr};
    };
    auto dls = [&](const char* field, long long least, long long most, const char* noun) {
        return Field{kDlsFile, sql(QStringLiteral("UPDATE Cities SET %1 = ").arg(QLatin1String(field)) + QStringLiteral("%1")), least, most,
                     [field](long long) { return QStringLiteral("Daylight saving, %1").arg(QLatin1String(field)); }, noun, {}, {}, kRiseSetFile};
    };
    auto wallstation = [&](const char* table, const char* what, const char* field) {
        return Field{kControlsFile,
                     sql(QStringLiteral("UPDATE %1 SET [%2] = ").arg(QLatin1String(table), QLatin1String(field)) + QStringLiteral("%1")),
                     0, 0xFF, [what, field](long long) { return QStringLiteral("%1, %2 button").arg(QLatin1String(what), QLatin1String(field)); },
                     "byte"};
    };
    const Field fields[] = {
        {kSchDataFile, sql(QStringLiteral("UPDATE Events SET DeviceID = %1 WHERE [Index] = 1")), 0, 0xFF, timed("units"), "byte"},
        {kSchDataFile, sql(QStringLiteral("UPDATE Events SET CommandID = %1 WHERE [Index] = 1")), 0, 0xFF, timed("command"), "byte"},
        {kSchDataFile, sql(QStringLiteral("UPDATE Events SET [Time] = %1 WHERE [Index] = 1")), 0, 0xFFFF,
         [&](long long v) { return QStringLiteral("%1 schedule, event at minute %2, time").arg(weekday).arg(v); }, "word"},
        // An offset is kept without its sign, the direction lying in the kind: after the sun event an
        // offset below 0 would go as one before it, so it does not fit.
        {kSchDataFile, sql(QStringLiteral("UPDATE Events SET [Time] = %1 WHERE [Index] = 2")), 0, 0xFF,
         [&](long long v) { return QStringLiteral("%1 schedule, astronomic event of type 2 at offset %2, offset").arg(weekend).arg(v); },
         "byte"},
        // The kind of sun event as eight times its number (the offset of 30 is one after the sun event).
        {kSchDataFile, sql(QStringLiteral("UPDATE Events SET Type = %1 WHERE [Index] = 2")), 2, 31,
         [&](long long v) { return QStringLiteral("%1 schedule, astronomic event of type %2 at offset 30, type").arg(weekend).arg(v); },
         "byte", -1, [](long long v) { return v * 8; }},
        // Before the sun event the offset is kept negated: 30 there does not fit, nor does -256.
        {kSchDataFile, sql(QStringLiteral("UPDATE Events SET Type = 1, [Time] = 0 - (%1) WHERE [Index] = 2")), 0, 0xFF,
         [&](long long v) { return QStringLiteral("%1 schedule, astronomic event of type 1 at offset %2, offset").arg(weekend).arg(-v); },
         "byte", -30},
        {kSchDataFile, sql(QStringLiteral("UPDATE Events SET DeviceID = %1 WHERE [Index] = 2")), 0, 0xFF, sun("units"), "byte"},
        {kSchDataFile, sql(QStringLiteral("UPDATE Events SET CommandID = %1 WHERE [Index] = 2")), 0, 0xFF, sun("command"), "byte"},
        {kT24DataFile, sql(QStringLiteral("UPDATE SysData SET T24ModeScene = %1")), 0, 0xFF, named("After-hours settings, T24ModeScene"), "byte"},
        {kT24DataFile, sql(QStringLiteral("UPDATE SysData SET T24ModeTimer = %1")), 0, 0xFF, named("After-hours settings, T24ModeTimer"), "byte"},
        {kSuperSequenceFile, sql(QStringLiteral("UPDATE SuperSequence SET Units = %1 WHERE Event = 1")), 0, 0xFF, named("Super sequence, step 1, Units"), "byte"},
        {kSuperSequenceFile, sql(QStringLiteral("UPDATE SuperSequence SET Scene = %1 WHERE Event = 1")), 0, 0xFF, named("Super sequence, step 1, Scene"), "byte"},
        {kSuperSequenceFile, sql(QStringLiteral("UPDATE SuperSequence SET Dwell = %1 WHERE Event = 1")), 0, 0xFFFF, named("Super sequence, step 1, Dwell"), "word"},
        {kSuperSequenceFile, sql(QStringLiteral("UPDATE SuperSequence SET Scene = %1 WHERE Event = 61")), 0, 0xFF,
         named("Super sequence, run mode (step 61), Scene"), "byte"},
        {kRiseSetFile, [&](long long v) { sunrise = v; return true; }, -32768, 32767,
         [](long long) { return QStringLiteral("Sun-time table, sunrise of day 1"); }, "word"},
        {kRiseSetFile, [&](long long v) { sunset = v; return true; }, -32768, 32767,
         [](long long) { return QStringLiteral("Sun-time table, sunset of day 1"); }, "word"},
        location("ID"), location("StateID"), location("CountryID"), location("TimezoneID"), location("Latitude"),
        location("Longitude"), location("Reference"), location("DLS_StartMonth"), location("DLS_EndMonth"),
        location("DLS_StartMonthDay"), location("DLS_EndMonthDay"), location("DLS_StartWeekDay"), location("DLS_EndWeekDay"),
        location("DLS_StartTime"), location("DLS_EndTime"), location("DLS_DeltaTime"),
        // The device numbers the wallstations' addresses from 0.
        {kControlsFile, sql(QStringLiteral("UPDATE SQ_Control SET Address = %1 + 1")), 0, 0xFF, named("Super sequence wallstation, address less one"), "byte", -2},
        {kControlsFile, sql(QStringLiteral("UPDATE TC_Control SET Address = %1 + 1")), 0, 0xFF, named("Time clock wallstation, address less one"), "byte", -2},
        wallstation("SQ_Control", "Super sequence wallstation", "START"), wallstation("SQ_Control", "Super sequence wallstation", "PAUSE"),
        wallstation("SQ_Control", "Super sequence wallstation", "RESUME"), wallstation("TC_Control", "Time clock wallstation", "ON"),
        wallstation("TC_Control", "Time clock wallstation", "OFF"),
        dls("DLS_StartMonth", 0, 0xFF, "byte"), dls("DLS_StartWeekDay", 0, 0xFF, "byte"), dls("DLS_StartMonthDay", -128, 127, "byte"),
        dls("DLS_StartTime", 0, 0xFFFF, "word"), dls("DLS_EndMonth", 0, 0xFF, "byte"), dls("DLS_EndWeekDay", 0, 0xFF, "byte"),
        dls("DLS_EndMonthDay", -128, 127, "byte"), dls("DLS_EndTime", 0, 0xFFFF, "word"), dls("DLS_DeltaTime", 0, 0xFFFF, "word"),
        {kWeekMapFile, sql(QStringLiteral("UPDATE WeekMap SET Sunday = %1")), 0, 0xFF, named("Week map, Sunday"), "byte"},
        {kWeekMapFile, sql(QStringLiteral("UPDATE WeekMap SET Monday = %1")), 0, 0xFF, named("Week map, Monday"), "byte"},
        {kWeekMapFile, sql(QStringLiteral("UPDATE WeekMap SET Tuesday = %1")), 0, 0xFF, named("Week map, Tuesday"), "byte"},
        {kWeekMapFile, sql(QStringLiteral("UPDATE WeekMap SET Wednesday = %1")), 0, 0xFF, named("Week map, Wednesday"), "byte"},
        {kWeekMapFile, sql(QStringLiteral("UPDATE WeekMap SET Thursday = %1")), 0, 0xFF, named("Week map, Thursday"), "byte"},
        {kWeekMapFile, sql(QStringLiteral("UPDATE WeekMap SET Friday = %1")), 0, 0xFF, named("Week map, Friday"), "byte"},
        {kWeekMapFile, sql(QStringLiteral("UPDATE WeekMap SET Saturday = %1")), 0, 0xFF, named("Week map, Saturday"), "byte"},
    };
    // Values a builder makes itself, never from a field of the project: its marks, and the separator of
    // the file-name block. And the calendar's schedule, checked before it is written: a row with another
    // is left out and named (CalendarLeavesOutRowsTheDeviceCannotMeanAndNamesThemOnce).
    const QStringList ownValues{QStringLiteral("schedule header"), QStringLiteral("Week map, super sequence mark"),
                                QStringLiteral("After-hours settings, events mark"), QStringLiteral("File name block, separator"),
                                QStringLiteral("Calendar, #/#, schedule")};
    // Blocks whose every byte is a name, a date or a mark of their own; and the calendar.
    const QStringList withoutNumbers{kFileNameFile, kUnitNameFile, kZoneNameFile, kSceneNameFile, kCalendarFile};

    CompileInputs in;
    in.timeFeatures.fill(true);
    in.unitNames = in.fileName = true;
    in.fileNameText = QStringLiteral("Hall.tav");
    in.revisionReply = [] { return QStringLiteral(":V\r\n:v 04 02 10 \r\nOK\r\n"); };
    in.sun = [&](double, double, double, double) {
        horarium::SunTimes t;
        t.sunrise = static_cast<int>(std::clamp<long long>(sunrise, INT_MIN, INT_MAX));
        t.sunset = static_cast<int>(std::clamp<long long>(sunset, INT_MIN, INT_MAX));
        return t;
    };
    auto unfitOf = [&](const char* file, const char* sharedWith = nullptr) {
        QString unfit;
        for (const BlockImage& image : CompileBlocks(db_, in).images) {
            if (image.file == QLatin1String(file)) {
                unfit = image.unfit;
                if (!unfit.isEmpty()) EXPECT_TRUE(image.blocks.isEmpty()) << file;
            } else if (!sharedWith || image.file != QLatin1String(sharedWith)) {
                EXPECT_TRUE(image.unfit.isEmpty()) << image.unfit.toStdString();
            }
        }
        return unfit;
    };
    // Every kind of value the image's writers write has its case.
    {
        WrittenItems written;
        const CompileResult built = CompileBlocks(db_, in);
        EXPECT_EQ(built.Failed(), QStringList());
        QSet<QString> cased(ownValues.begin(), ownValues.end());
        for (const Field& f : fields) cased.insert(ItemKind(f.item(f.least)));
        QSet<QString> kinds;
        for (const QString& item : written.Items()) kinds.insert(ItemKind(item));
        for (const QString& kind : kinds) EXPECT_TRUE(cased.contains(kind)) << "the image writes " << kind.toStdString() << ", which has no case";
        for (const QString& kind : cased) EXPECT_TRUE(kinds.contains(kind)) << "a case of " << kind.toStdString() << ", which the image does not write";
    }
    for (const MemoryBlock& block : MemoryMap()) {
        const bool covered = std::any_of(std::begin(fields), std::end(fields), [&](const Field& f) { return QLatin1String(f.file) == QLatin1String(block.file); });
        EXPECT_TRUE(covered || withoutNumbers.contains(QLatin1String(block.file))) << block.file << " has no case";
    }
    // A value the project's own field cannot hold (a word's 65535 in a 16-bit field) never reaches a
    // builder: the engine refuses to store it. Every other one reaches the writer.
    int stored = 0;
    for (const Field& f : fields) {
        SCOPED_TRACE(f.item(f.least).toStdString());
        // Each case's values go with it: the next starts from the project as it was.
        jet::Workspace::Default().BeginTrans();
        const auto written = [&](long long v) { return f.written ? f.written(v) : v; };
        for (const long long inside : {f.least, f.most}) {
            if (!f.set(inside)) continue;
            EXPECT_EQ(unfitOf(f.file, f.sharedWith).toStdString(), "") << inside;
        }
        for (const long long outside : {f.below.value_or(f.least - 1), f.most + 1}) {
            if (!f.set(outside)) continue;
            ++stored;
            const proto::Width& width = WidthOf(f.noun, f.least);
            EXPECT_EQ(unfitOf(f.file, f.sharedWith).toStdString(), QStringLiteral("%1: %2 does not fit its %3 on the device (%4 to %5)")
                                                          .arg(f.item(outside)).arg(written(outside))
                                                          .arg(QLatin1String(f.noun)).arg(width.least).arg(width.most)
                                                          .toStdString())
                << outside;
        }
        jet::Workspace::Default().Rollback();
        sunrise = 400;
        sunset = 1100;
    }
    EXPECT_GE(stored, 60);  // the cases reach the writers
}

// The writer of every byte, half-byte and word: the first value past each end is refused by its item,
// and what fits is written as the device keeps it (two's complement for the signed ones, high byte first).
TEST(BlockBytesWriter, EachWidthAtItsEndsAndPast) {
    struct Case {
        const char* name;
        std::function<void(BlockBytes&, long long)> put;
        long long least, most;
        const char* leastBytes;
        const char* mostBytes;
    };
    auto item = [] { return QStringLiteral("the item"); };
    const Case cases[] = {
        {"byte", [&](BlockBytes& b, long long v) { b.Byte(0, v, item); }, 0, 255, "00 EE", "FF EE"},
        {"signed byte", [&](BlockBytes& b, long long v) { b.Byte(0, v, item, proto::kSignedByte); }, -128, 127, "80 EE", "7F EE"},
        {"half-byte", [&](BlockBytes& b, long long v) { b.HalfByte(1, v, item); }, 0, 15, "E0 EE", "EF EE"},
        {"word", [&](BlockBytes& b, long long v) { b.Word(0, v, item); }, 0, 65535, "00 00", "FF FF"},
        {"signed word", [&](BlockBytes& b, long long v) { b.Word(0, v, item, proto::kSignedWord); }, -32768, 32767, "80 00", "7F FF"},
    };
    for (const Case& c : cases) {
        for (const auto& [v, bytes] : {std::pair{c.least, c.leastBytes}, {c.most, c.mostBytes}}) {
            BlockBytes b(2, char(0xEE));
            c.put(b, v);
            EXPECT_EQ(HexBytes(b.Bytes()), bytes) << c.name << " " << v;
        }
        for (const long long past : {c.least - 1, c.most + 1}) {
            BlockBytes b(2, char(0xEE));
            try {
                c.put(b, past);
                ADD_FAILURE() << c.name << " " << past << " written as " << HexBytes(b.Bytes()).toStdString();
            } catch (const proto::Unfit& e) {
                EXPECT_EQ(e.Item(), "the item");
                EXPECT_EQ(e.Value(), past);
            }
            EXPECT_EQ(HexBytes(b.Bytes()), "EE EE") << c.name << " " << past;  // nothing of it written
        }
    }
}
