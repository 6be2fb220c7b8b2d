// The time-clock readers over a memory image: bytes to rows, failed reads, bounded loops, and the
// fixpoint builders -> memory -> readers -> builders.
#include "ReadBackFixture.h"

#include "link/Protocol.h"
#include "transfer/MemoryMap.h"

#include <QFile>

using namespace readback;
using readback_test::FromHex;

namespace {

class MemoryReadBack : public readback_test::ReadBackTest {
protected:
    // Turns a whole result set into one string so a test can compare it at once: fields are joined
    // by a space and rows by " | ". A Null field becomes empty text, so it shows as two spaces in
    // a row, as in "3 0  0".
    QString Row(const QString& sql) {
        jet::Recordset rs = db_.OpenRecordset(sql, jet::dbOpenSnapshot);
        QStringList rows;
        while (!rs.AtEOF()) {
            QStringList fields;
            for (int i = 0; i < rs.FieldCount(); ++i) fields << rs.Fields(i).Value().toString();
            rows << fields.join(QLatin1Char(' '));
            rs.MoveNext();
        }
        rs.Close();
        return rows.join(QStringLiteral(" | "));
    }
};

TEST(MemoryDecoders, DecimalPairReadsFromTheFirstDigit) {
    // The two hex digits are read as decimal text up to the first one that is not a decimal digit:
    // 0x12 gives 12, 0x3B gives 3, and 0xA1 gives 0 because it fails at once.
    const struct { int byte, value; } cases[] = {{0x04, 4}, {0x0A, 0}, {0xFF, 0}, {0x12, 12}, {0x3B, 3}, {0xA1, 0}};
    for (const auto& c : cases) EXPECT_EQ(DecimalPair(static_cast<unsigned char>(c.byte)), c.value) << c.byte;
}

TEST(MemoryDecoders, FileNameBlock) {
    // The stored name ends at the tab before the date or at the FF bytes, and the base name is
    // what follows the last slash of either kind. Control characters are dropped, as is 0x81,
    // which has no character in Windows-1252.
    const struct {
        QByteArray bytes;
        bool noName;
        const char* stored;
        const char* base;
    } cases[] = {
        {QByteArray("C:\\Jobs\\Hall.tav\t12/1/2026 10:00") + QByteArray(2, char(0xFF)), false, "C:\\Jobs\\Hall.tav",
         "Hall.tav"},
        {QByteArray("/home/x/Stage.TAV") + QByteArray(47, char(0xFF)), false, "/home/x/Stage.TAV", "Stage.TAV"},
        {FromHex("0000FFFF0000") + QByteArray(58, char(0xFF)), true, "", ""},
        {FromHex("41 00 00 FF FF 00") + QByteArray(58, char(0xFF)), true, "", ""},  // 0000FFFF within 6 bytes
        {QByteArray(64, char(0xFF)), true, "", ""},                                 // erased memory
        {QByteArray("..\\a\x01\x1b" "b.tav\t") + QByteArray(10, char(0xFF)), false, "..\\ab.tav", "ab.tav"},
        {QByteArray("C:\\Caf\xE9 \x80uro\x81.tav\t1/2/2027") + QByteArray(2, char(0xFF)), false,
         "C:\\Caf\u00e9 \u20acuro.tav", "Caf\u00e9 \u20acuro.tav"},  // Windows-1252
        {QByteArray(64, 'N'), false, "", ""},  // no end mark: the whole 64 bytes
    };
    for (const auto& c : cases) {
        const StoredFileName name = DecodeFileName(c.bytes);
        EXPECT_EQ(name.noName, c.noName) << c.bytes.toHex().toStdString();
        // The name without an end mark is compared with a string built here, and the loop moves on
        // before the base name is looked at.
        if (c.bytes == QByteArray(64, 'N')) {
            EXPECT_EQ(name.stored, QString(64, QLatin1Char('N')));
            continue;
        }
        EXPECT_EQ(name.stored, QString::fromUtf8(c.stored));
        EXPECT_EQ(name.baseName, QString::fromUtf8(c.base));
    }
}

TEST_F(MemoryReadBack, FailedReadsAreNoDataAndAreLogged) {
    memory_.Write(0xB750, FromHex("00 01 01 01 01 01 02 00"));
    // Four ways a reply can fail: nothing at all, an error text, a record cut short, and one with
    // digits that are not hex. The count 13 in S113 promises 19 bytes (2 of address, 16 of data, 1
    // checksum), but the third reply carries just 3 after its address.
    const struct { const char* reply; } faults[] = {
        {""}, {"ERROR # 12\r\n0 OK\r\n"}, {"~S113B750000101\r\n1 OK"}, {"~S113B750ZZ010101010102000000000000000000000000\r\n1 OK"},
    };
    for (const auto& f : faults) {
        memory_.fault = [&](const QString&, const QString&) { return QString::fromLatin1(f.reply); };
        MemoryReader reader = Reader();
        EXPECT_FALSE(reader.Read(0xB750)) << f.reply;
    }
    // A record for another address, or one with a wrong checksum, is no data either.
    memory_.fault = [](const QString&, const QString& good) { return QString(good).replace(QStringLiteral("S113B750"), QStringLiteral("S113B760")); };
    // Changing the address digits leaves the checksum as it was, and an S-record's checksum covers
    // the address too, so this reply is wrong on both counts.
    EXPECT_FALSE(Reader().Read(0xB750));
    // An empty function takes the fault away, so the same read now succeeds and shows that the
    // earlier failures came from the replies.
    memory_.fault = {};
    const auto data = Reader().Read(0xB750);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->left(8), FromHex("00 01 01 01 01 01 02 00"));

    QFile log(log_->Path());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // One line for each read: four faults, the record with the changed address, and the good one.
    // Line breaks inside a reply are logged as spaces, or the split above would find more lines.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], "(no reply)");
    EXPECT_EQ(lines[1], "(no data) ERROR # 12 0 OK");
    EXPECT_EQ(lines[5], proto::MemoryRecord(0xB750, memory_.bytes.mid(0xB750, 16)));
}

TEST_F(MemoryReadBack, WeekMapAndTheSuperSequenceFlag) {
    MemoryReader reader = Reader();
    memory_.Write(0xB750, FromHex("00 01 01 01 01 01 02 00"));
    // The first seven bytes are Sunday to Saturday. The result comes from the eighth: 00 gives
    // true here, and FF below gives false.
    EXPECT_TRUE(ReadWeekMap(reader, db_));
    EXPECT_EQ(Row("SELECT Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday FROM Weekmap"), "0 1 1 1 1 1 2");
    memory_.Write(0xB750, FromHex("03 03 03 03 03 03 03 FF"));
    EXPECT_FALSE(ReadWeekMap(reader, db_));
    EXPECT_EQ(Row("SELECT Sunday, Saturday FROM Weekmap"), "3 3");

    // No answer: a few tries, then the row stays and the super sequence is still tried.
    memory_.fault = [](const QString&, const QString&) { return QString(); };
    // Cleared so that the count below covers the tries of this one call.
    memory_.commands.clear();
    EXPECT_TRUE(ReadWeekMap(reader, db_));
    EXPECT_EQ(memory_.commands.size(), 3);
    EXPECT_EQ(Row("SELECT Sunday, Saturday FROM Weekmap"), "3 3");
}

TEST_F(MemoryReadBack, WallstationControlTypeIsInferred) {
    // The stored address is one less than the row's: 02 gives 3, and FF for the time clock gives
    // 0. Type is worked out from the button bytes: 01 00 reads as buttons 1 and 2 with type 0,
    // while 01 02 gives the same buttons with type 1. FF for the third button becomes 0.
    const struct {
        const char* bytes;
        const char* sq;
        const char* tc;
    } cases[] = {
        {"02 01 00 FF 00 01 00", "3 0 1 2 0", "1 0 1 2"},
        {"02 01 02 FF 04 02 03", "3 1 1 2 0", "5 1 2 3"},
        {"05 01 00 FF FF 01 00", "6 0 1 2 0", "0 7 7 7"},  // TC: only the address changes
    };
    for (const auto& c : cases) {
        // The 9 and 7s are values no case stores, so a field the reader leaves alone can be told
        // from one it writes. The third case relies on this for its three 7s.
        Exec("UPDATE TC_Control SET Address = 9, Type = 7, [ON] = 7, [OFF] = 7");
        memory_.Write(0xB759, FromHex(QString::fromLatin1(c.bytes)));
        MemoryReader reader = Reader();
        ReadControls(reader, db_);
        EXPECT_EQ(Row("SELECT Address, Type, START, PAUSE, RESUME FROM SQ_Control"), c.sq) << c.bytes;
        EXPECT_EQ(Row("SELECT Address, Type, [ON], [OFF] FROM TC_Control"), c.tc) << c.bytes;
    }
}

TEST_F(MemoryReadBack, CalendarDaysByHalfBytes) {
    Exec("DELETE * FROM Calendars");
    // Each day takes half a byte, high half first, and F means no entry: 21 gives January 1
    // schedule 2 and January 2 schedule 1.
    memory_.Write(0xB670, FromHex("21 FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF"));
    // December is the twelfth 16-byte record. Its byte 12 holds days 25 and 26, so 3F gives
    // December 25 schedule 3. The closing F4 puts a 4 in the 32nd half.
    memory_.Write(0xB670 + 16 * 11, FromHex("FF FF FF FF FF FF FF FF FF FF FF FF 3F FF FF F4"));
    MemoryReader reader = Reader();
    ReadCalendar(reader, db_);
    // The 32nd half-byte belongs to no day: it is named, not stored.
    EXPECT_EQ(Row("SELECT Month, Day, Schedule FROM Calendars ORDER BY Month, Day"), "1 1 2 | 1 2 1 | 12 25 3");
    // One read for each month, with no second try needed.
    EXPECT_EQ(reader.Reads(), 12);
    ASSERT_EQ(reader.Notices().size(), 1);
    EXPECT_TRUE(reader.Notices()[0].endsWith("\r\ncalendar, 12/32: no such day")) << reader.Notices()[0].toStdString();
}

TEST_F(MemoryReadBack, AfterHoursRangeChecked) {
    // The bytes are scene, switch and time-out. 18 reads as on, while 00 and FF read as off. A
    // scene above 16 is replaced by 15, and a time-out outside 2 to 120 minutes by 120, each on
    // its own: in 0C 18 79 the scene 12 is kept although 121 minutes is refused.
    const struct {
        const char* bytes;
        const char* row;
        const char* skipped;  // what the notice names, "" for none
    } cases[] = {
        {"0F 18 78", "15 1 120", ""},
        {"05 FF 0A", "5 0 10", ""},
        {"20 18 00", "15 1 120", "after hours scene: 32 (15 used)\r\nafter hours time-out: 0 min (120 used)"},
        {"10 00 FF", "16 0 120", "after hours time-out: 255 min (120 used)"},
        {"10 18 02", "16 1 2", ""},  // the limits themselves: scene 16, two minutes
        {"11 18 01", "15 1 120", "after hours scene: 17 (15 used)\r\nafter hours time-out: 1 min (120 used)"},
        {"0C 18 79", "12 1 120", "after hours time-out: 121 min (120 used)"},
    };
    for (const auto& c : cases) {
        memory_.Write(0xB760, FromHex(QString::fromLatin1(c.bytes)));
        MemoryReader reader = Reader();
        ReadAfterHours(reader, db_, true);
        EXPECT_EQ(Row("SELECT T24ModeScene, T24ModeEnabled, T24ModeTimer FROM SysData"), c.row) << c.bytes;
        const QStringList notices = reader.Notices();
        // The first line of the notice is its general heading, so the comparison starts from the
        // second line. A reader without notices gives an empty string, which matches the cases
        // that skip nothing.
        EXPECT_EQ(notices.isEmpty() ? QString() : notices.last().section(QStringLiteral("\r\n"), 1), c.skipped) << c.bytes;
    }
    // Erased: nothing stored, the row keeps what it holds.
    Exec("UPDATE SysData SET T24ModeScene = 3, T24ModeEnabled = 1, T24ModeTimer = 9");
    memory_.Write(0xB760, FromHex("FF FF FF"));
    MemoryReader erased = Reader();
    ReadAfterHours(erased, db_, true);
    EXPECT_EQ(Row("SELECT T24ModeScene, T24ModeEnabled, T24ModeTimer FROM SysData"), "3 1 9");
    EXPECT_TRUE(erased.Notices().isEmpty());
    memory_.commands.clear();
    Exec("UPDATE SysData SET T24ModeScene = 3, T24ModeEnabled = 1, T24ModeTimer = 9");
    MemoryReader reader = Reader();
    // With the flag false nothing is asked of the memory, yet the row is still written: the
    // defaults replace the 3, 1 and 9 set just above.
    ReadAfterHours(reader, db_, false);
    EXPECT_TRUE(memory_.commands.isEmpty());
    EXPECT_EQ(Row("SELECT T24ModeScene, T24ModeEnabled, T24ModeTimer FROM SysData"), "15 0 120");
}

TEST_F(MemoryReadBack, ScheduleWorkedExampleEmptyAndBadSlots) {
    Exec("DELETE * FROM Events");
    // The block is made of four-byte words. The header's second byte is the word where the sun
    // events start: 04 means byte 16. Timed events hold a two-byte time, device and command, so 01
    // C2 05 05 is minute 450, and FF as device reads back as 0. In 18 1E 02 00 the first byte
    // gives type 3 and a time before the sun event, and 1E gives the 30 minutes.
    memory_.Write(0x3000, FromHex("01 04 00 00 01 C2 05 05 04 38 FF 24 FF FF FF FF 18 1E 02 00"));
    memory_.Write(0x3100, FromHex("00 00 00 00"));
    memory_.Write(0x3200, FromHex("00 01 00 00 07 05 01 01 10 1E 01 03"));  // a type byte 7 is skipped
    MemoryReader reader = Reader();
    ReadSchedule(reader, db_, 1);
    // One read for the header, three for the timed list including its end mark, and two for the
    // sun list including its own. Sun events are numbered from 1 again, which is why the expected
    // rows hold index 1 twice.
    EXPECT_EQ(reader.Reads(), 6);
    EXPECT_EQ(Row("SELECT [Index], [Time], Type, CommandID, DeviceID FROM Events WHERE Schedule = 1 ORDER BY Type, [Index]"),
              "1 450 0 5 5 | 2 1080 0 36 0 | 1 -30 3 0 2");
    ReadSchedule(reader, db_, 2);
    // A header of zeros points to neither list, so schedule 2 costs a single read.
    EXPECT_EQ(reader.Reads(), 7);
    ReadSchedule(reader, db_, 3);
    // The skipped event leaves no gap in the numbering: the stored one becomes index 1, while the
    // notice counts by position in memory.
    EXPECT_EQ(Row("SELECT [Index], [Time], Type FROM Events WHERE Schedule = 3"), "1 30 2");
    const QString skipped = "Some values stored in the system are out of range and were not read back as stored:\r\n"
                            "schedule 3, event 1: sun event type 07";
    EXPECT_EQ(reader.Notices(), QStringList{skipped});

    // A block with no end mark stops at its end; an unreadable header is said once.
    memory_.Write(0x3300, FromHex("01 00 00 00") + QByteArray(252, char(0x01)));
    const int before = reader.Reads();
    ReadSchedule(reader, db_, 4);
    // The block has room for 63 words after its header, but reading ends at the 60 events a
    // schedule can hold.
    EXPECT_EQ(reader.Reads() - before, 61);  // header and 60 events
    memory_.fault = [](const QString&, const QString&) { return QString(); };
    ReadSchedule(reader, db_, 1);
    ReadSchedule(reader, db_, 1);
    // Two failed reads of schedule 1 leave one message, and the notice that gathers the skipped
    // values stays last.
    EXPECT_EQ(reader.Notices(), (QStringList{"Can't get schedule 1", skipped}));
}

// A block no transfer writes (timed events to the astronomic list's start, and more of them after it
// than the room left) gives a schedule no more events than one holds: the rest are named.
TEST_F(MemoryReadBack, AScheduleIsReadToTheEventsItHoldsAndNoMore) {
    Exec("DELETE * FROM Events");
    // 1F is word 31, directly after the header and 30 timed events, so the timed list runs up to
    // the sun list without an end mark between them.
    QByteArray block = FromHex("01 1F 00 00");
    for (int k = 1; k <= 30; ++k) block += FromHex("01 00 01 05");
    // 33 sun events follow, 63 in all. The limit is shared by both lists, so 30 of these are
    // stored and the naming starts at event 61.
    for (int k = 31; k <= 63; ++k) block += FromHex("08 1E 01 03");
    memory_.Write(0x3000, block);
    MemoryReader reader = Reader();
    ReadSchedule(reader, db_, 1);
    EXPECT_EQ(Row("SELECT Count(*) FROM Events WHERE Schedule = 1 AND Type = 0"), "30");
    EXPECT_EQ(Row("SELECT Count(*) FROM Events WHERE Schedule = 1"), "60");
    ASSERT_FALSE(reader.Notices().isEmpty());
    EXPECT_TRUE(reader.Notices().last().endsWith(QLatin1String("schedule 1, event 61 and after: past the 60 events a schedule holds")))
        << reader.Notices().join('\n').toStdString();
}

TEST_F(MemoryReadBack, ScheduleLoopEndsWhenTheLinkIsGone) {
    memory_.Write(0x3000, FromHex("01 00 00 00") + QByteArray(252, char(0x01)));
    bool dropped = false;
    // This reader is built by hand so that sending and the "link gone" test share one flag. After
    // five recorded commands the replies turn empty and the flag is set.
    MemoryReader reader([&](const QString& c) {
        if (memory_.commands.size() >= 5) dropped = true;
        return dropped ? QString() : memory_.Answer(c);
    }, log_.get(), [&] { return dropped; });
    ReadSchedule(reader, db_, 1);
    // Five answered reads and at most the one that met the dropped link. Without the flag the same
    // block would take 61 reads, as the test of a block with no end mark shows.
    EXPECT_LE(reader.Reads(), 6);
}

TEST_F(MemoryReadBack, SuperSequenceStepsAndMode) {
    // A step is units, scene and a two-byte hold: 07 03 00 5A is units 7, scene 3, 90 seconds. The
    // closing word also carries the mode in its second byte, which is kept as the Scene of row 61:
    // FF here gives 255, and EE below gives 238.
    memory_.Write(0x3400, FromHex("07 03 00 5A 01 04 01 2C FF FF 00 FF"));
    MemoryReader reader = Reader();
    ReadSuperSequence(reader, db_);
    EXPECT_EQ(reader.Reads(), 3);
    EXPECT_EQ(Row("SELECT Units, Scene, Dwell FROM SuperSequence WHERE Event <= 2 ORDER BY Event"), "7 3 90 | 1 4 300");
    EXPECT_EQ(Get("SELECT Scene FROM SuperSequence WHERE Event = 61").toInt(), 255);
    // With the closing word first there are no steps at all, and the mode is still read.
    memory_.Write(0x3400, FromHex("FF EE 00 FF"));
    ReadSuperSequence(reader, db_);
    EXPECT_EQ(Get("SELECT Scene FROM SuperSequence WHERE Event = 61").toInt(), 238);

    // Blank memory: bounded by the block, the mode row untouched.
    memory_.Write(0x3400, QByteArray(255, char(0x01)));
    MemoryReader blank = Reader();
    ReadSuperSequence(blank, db_);
    // 64 four-byte words make up 256 bytes. As no closing word turns up, there is no mode to store
    // and row 61 keeps the 238 from the read before.
    EXPECT_LE(blank.Reads(), 64);
    EXPECT_EQ(Get("SELECT Scene FROM SuperSequence WHERE Event = 61").toInt(), 238);
}

TEST_F(MemoryReadBack, ValuesOutOfRangeAreSkippedAndNamedInOneNotice) {
    Exec("DELETE * FROM Events");
    Exec("DELETE * FROM Calendars");
    // Each block below mixes bad values with good ones, so the test shows both that the bad ones
    // are named and that reading goes on after them.
    memory_.Write(0xB750, FromHex("07 01 01 01 01 01 02 00"));       // Sunday 7: no such schedule
    memory_.Write(0xB759, FromHex("02 01 09 FF 20 01 00"));          // a button 9; address 33
    memory_.Write(0xB670, FromHex("2A 1F FF FF FF FF FF FF FF FF FF FF FF FF FF FF"));  // 1/2: schedule A
    // 80 00 is minute 32768 and 05 A0 is minute 1440, one past the last minute of a day. The third
    // event, at 450, is good and becomes index 1.
    memory_.Write(0x3000, FromHex("01 00 00 00 80 00 00 01 05 A0 01 02 01 C2 05 05 FF FF FF FF"));
    memory_.Write(0x3400, FromHex("07 03 00 5A 01 04 FF FF 02 05 00 1E FF EE 00 FF"));  // a hold of 65535 s
    // Skipped list entries close up: the super sequence's third stored step lands in row 2, and
    // row 3 stays empty with a Null scene. Single fields behave differently: the bad PAUSE button
    // reads 0, and the time clock row keeps its zeros because its address was refused.
    const struct {
        const char* sql;
        const char* rows;
    } expected[] = {
        {"SELECT Sunday, Monday, Saturday FROM Weekmap", "2 1 2"},  // Sunday keeps the template's
        {"SELECT Address, Type, START, PAUSE, RESUME FROM SQ_Control", "3 0 1 0 0"},
        {"SELECT Address, Type, [ON], [OFF] FROM TC_Control", "0 0 0 0"},
        {"SELECT Month, Day, Schedule FROM Calendars ORDER BY Month, Day", "1 1 2 | 1 3 1"},
        {"SELECT [Index], [Time], CommandID FROM Events WHERE Schedule = 1 ORDER BY [Index]", "1 450 5"},
        {"SELECT Event, Units, Scene, Dwell FROM SuperSequence WHERE Event <= 3 ORDER BY Event", "1 7 3 90 | 2 2 5 30 | 3 0  0"},
    };
    MemoryReader reader = Reader();
    ReadTimeClock(reader, db_, {{}, true});
    for (const auto& e : expected) EXPECT_EQ(Row(QString::fromLatin1(e.sql)), e.rows) << e.sql;
    // The order is that of the reading steps, not of the writes above. Positions are those in
    // memory, so "step 2" is the stored step that was left out and not row 2 of the table.
    EXPECT_EQ(reader.Notices(),
              QStringList{"Some values stored in the system are out of range and were not read back as stored:\r\n"
                          "week map, Sunday: 07\r\n"
                          "super sequence, step 2: hold 65535 seconds\r\n"
                          "super sequence wallstation PAUSE button: 09\r\n"
                          "time clock wallstation address: 20\r\n"
                          "calendar, 1/2: schedule A\r\n"
                          "schedule 1, event 1: time 32768\r\n"
                          "schedule 1, event 2: time 1440"});
}

TEST_F(MemoryReadBack, LocationWordsAndAbsentRecords) {
    // Sixteen two-byte words, high byte first and signed: 01 97 is 407, FD 1B is -741 and FF B5 is
    // -75. City is not among them; the reader fills in "User Defined".
    const QByteArray record =
        FromHex("02 00 00 0E 00 01 00 07 01 97 FD 1B FF B5 00 03 00 0B 00 02 00 01 00 01 00 01 00 78 00 78 00 3C");
    memory_.Write(0x3F80, record);
    MemoryReader reader = Reader();
    ReadLocation(reader, db_);
    EXPECT_EQ(Row("SELECT ID, StateID, CountryID, TimezoneID, Latitude, Longitude, Reference, DLS_StartMonth, "
                  "DLS_EndMonth, DLS_StartMonthDay, DLS_EndMonthDay, DLS_StartWeekDay, DLS_EndWeekDay, DLS_StartTime, "
                  "DLS_EndTime, DLS_DeltaTime, City FROM Cities"),
              "512 14 1 7 407 -741 -75 3 11 2 1 1 1 120 120 60 User Defined");

    // Two marks of an absent record: erased memory, and 00 00 FF FF in the first four bytes with
    // real data behind it.
    const QByteArray absent[] = {QByteArray(32, char(0xFF)), FromHex("00 00 FF FF") + record.mid(4)};
    for (const QByteArray& a : absent) {
        Exec("UPDATE Cities SET ID = 5, Latitude = 6");
        memory_.Write(0x3F80, a);
        memory_.commands.clear();
        MemoryReader r = Reader();
        ReadLocation(r, db_);
        // The first 16 bytes settle that there is no record, so the second half is not asked for
        // and the row keeps the 5 and 6 set above.
        EXPECT_EQ(memory_.commands, QStringList{":RM 3F80"});
        EXPECT_EQ(Row("SELECT ID, Latitude FROM Cities"), "5 6");
    }
}

// ---- Fixpoint: what the builders write, the readers give back ----

TEST_F(MemoryReadBack, BuildersReadersBuildersGiveTheSameBytes) {
    using namespace transfer;
    // A database of its own is needed: the second build must draw on what was read into db_, not
    // on the rows the first build started from.
    jet::Database src = OpenTemplateCopy(QStringLiteral("source.tav"));
    auto exec = [&](const char* sql) { src.Execute(QString::fromLatin1(sql)); };
    exec("DELETE * FROM Events");
    exec("DELETE * FROM Calendars");
    // The events cover types 0 to 4, offsets on both sides of the sun times, and both ends of the
    // day, 0 and 1439. Their index runs on across schedules while the readers number within a
    // list, so the test compares bytes and not rows.
    exec("INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (1, 1, 450, 0, 5, 5)");
    exec("INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (2, 1, 1080, 0, 36, 0)");
    exec("INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (3, 1, -30, 3, 0, 2)");
    exec("INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (4, 2, -15, 1, 3, 1)");
    exec("INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (5, 2, 20, 2, 40, 1)");
    exec("INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (6, 2, 45, 4, 41, 1)");
    exec("INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (7, 3, 1439, 0, 1, 8)");
    exec("INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (8, 4, 0, 0, 37, 0)");
    exec("INSERT INTO Calendars (Month, Day, Schedule) VALUES (1, 1, 2)");
    exec("INSERT INTO Calendars (Month, Day, Schedule) VALUES (7, 4, 3)");
    exec("INSERT INTO Calendars (Month, Day, Schedule) VALUES (12, 25, 4)");
    exec("UPDATE Weekmap SET Sunday = 3, Monday = 1, Tuesday = 1, Wednesday = 1, Thursday = 1, Friday = 2, Saturday = 4");
    exec("UPDATE SQ_Control SET Address = 4, Type = 1, START = 3, PAUSE = 4, RESUME = 5");
    exec("UPDATE TC_Control SET Address = 7, Type = 0, [ON] = 1, [OFF] = 2");
    exec("UPDATE SysData SET T24ModeEnabled = 1, T24ModeScene = 9, T24ModeTimer = 45");
    exec("UPDATE SuperSequence SET Scene = 3, Units = 7, Dwell = 90 WHERE Event = 1");
    exec("UPDATE SuperSequence SET Scene = 4, Units = 1, Dwell = 300 WHERE Event = 2");
    exec("UPDATE SuperSequence SET Scene = 16, Units = 255, Dwell = 3600 WHERE Event = 3");
    exec("UPDATE SuperSequence SET Scene = 238 WHERE Event = 61");
    exec("UPDATE Cities SET ID=512, StateID=14, CountryID=1, TimezoneID=7, Latitude=407, Longitude=-741, "
         "Reference=-75, DLS_StartMonth=3, DLS_EndMonth=11, DLS_StartMonthDay=2, DLS_EndMonthDay=1, "
         "DLS_StartWeekDay=1, DLS_EndWeekDay=1, DLS_StartTime=120, DLS_EndTime=120, DLS_DeltaTime=60");

    // A made-up sun whose sunrise depends on day, longitude, latitude and reference, so a location
    // value lost in reading back would show up as different rise and set bytes.
    const SunFunction sun = [](double day, double lon, double lat, double ref) {
        horarium::SunTimes t;
        t.sunrise = 300 + static_cast<int>(day + lon + lat - ref);
        t.sunset = 1100 - static_cast<int>(day);
        return t;
    };
    const QString revision = QStringLiteral(":V\r\n:v 04 02 10 \r\nOK\r\n");
    auto build = [&](jet::Database& db) {
        bool superBuilt = false;
        // The super sequence has to be built before the week map, which takes superBuilt as its
        // input.
        QList<BlockImage> images{BuildScheduleBlocks(db, true), BuildSuperSequenceBlock(db, &superBuilt)};
        images << BuildWeekMapBlock(db, superBuilt) << BuildControlsBlock(db, [&] { return revision; })
               << BuildCalendarBlock(db) << BuildT24Block(db, true, true) << BuildRiseSetBlocks(db, sun)
               << BuildDlsBlock(db);
        for (const BlockImage& image : images) EXPECT_TRUE(image.failure.isEmpty()) << image.failure.toStdString();
        return images;
    };
    const QList<BlockImage> sent = build(src);
    for (const BlockImage& image : sent) memory_.Write(image);
    // The file name is written apart from the built images, so it is checked by decoding it and
    // takes no part in the byte comparison.
    memory_.Write(BuildFileNameBlock(QStringLiteral("C:\\Jobs\\Hall.tav"), QStringLiteral("12/14/2026 10:00")));

    MemoryReader reader = Reader();
    const auto nameBytes = ReadFileNameBlock(reader);
    ASSERT_TRUE(nameBytes);
    const StoredFileName name = DecodeFileName(*nameBytes);
    EXPECT_FALSE(name.noName);
    EXPECT_EQ(name.stored, "C:\\Jobs\\Hall.tav");
    EXPECT_EQ(name.baseName, "Hall.tav");

    QStringList statuses;
    // The progress function must return true for the reading to go on. Calls with an empty text
    // are left out of the list, so it holds the step names in order.
    ReadTimeClock(reader, db_, {[&](const QString& s, int) {
                                    if (!s.isEmpty()) statuses << s;
                                    return true;
                                }, true});
    EXPECT_EQ(statuses, (QStringList{"Retrieving Weekmap", "Retrieving Super Sequence", "Retrieving Controls",
                                     "Retrieving Exceptions", "Retrieving Schedules", "Retrieving Location"}));
    // Every value above lies within the readers' limits, so a notice here would mean that a reader
    // refuses something the builders write.
    EXPECT_TRUE(reader.Notices().isEmpty());

    const QList<BlockImage> again = build(db_);
    ASSERT_EQ(again.size(), sent.size());
    // The counts are checked with ASSERT before indexing, since a missing image or block would
    // otherwise be read past the end of its list.
    for (int i = 0; i < sent.size(); ++i) {
        ASSERT_EQ(again[i].blocks.size(), sent[i].blocks.size()) << sent[i].file.toStdString();
        for (int b = 0; b < sent[i].blocks.size(); ++b) {
            EXPECT_EQ(again[i].blocks[b].address, sent[i].blocks[b].address);
            EXPECT_EQ(again[i].blocks[b].bytes.toHex(' ').toStdString(), sent[i].blocks[b].bytes.toHex(' ').toStdString())
                << sent[i].file.toStdString();
        }
    }
    src.Close();
}

TEST_F(MemoryReadBack, CancelStopsTheTimeClockSteps) {
    MemoryReader reader = Reader();
    int calls = 0;
    // The fourth progress call returns false. By then the week map alone has been read, and no
    // further call or command may follow.
    ReadTimeClock(reader, db_, {[&](const QString&, int) { return ++calls < 4; }, true});
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(memory_.commands, QStringList{":RM B750"});
}

}  // namespace
