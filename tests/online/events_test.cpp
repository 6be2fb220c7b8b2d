// The today's-events view: its readers and cell texts on their own, then the window against the
// device simulator through its controls.
#include "OnlineViewTest.h"
#include "app/GenericSupport.h"
#include "app/Globals.h"
#include "common/DevSim.h"
#include "common/Progress.h"
#include "common/Fixtures.h"
#include "common/PromptScript.h"
#include "link/Protocol.h"
#include "link/SerialComm.h"
#include "online/EventsReaders.h"
#include "online/frmOLEvents.h"
#include "online/frmSetTime.h"
#include "platform/events.h"
#include "platform/forms.h"
#include "platform/resources.h"
#include "project/ProjectGlobals.h"
#include "project/QTVKPX.h"
#include "transfer/ImageBlocks.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFrame>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QMdiArea>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTimer>

namespace {

using online::OnlineEvent;

// Takes ints so that bytes above 0x7F can be written in a braced list without a narrowing error.
// Each value is cut to its low eight bits.
QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray b;
    for (int v : values) b.append(static_cast<char>(v));
    return b;
}

// ---- Readers ------------------------------------------------------------------------------------

TEST(EventsReaders, SunTimesNeedFourFieldsAfterTheTag) {
    // Each reply is paired with its times in minutes after midnight: 06 30 is 6 * 60 + 30 = 390
    // and 18 45 is 1125. The parser wants its tag first, one or two digits a field, hours up to 23
    // and minutes up to 59; otherwise there is no result at all, not half of one.
    struct Case {
        const char* reply;
        int rise, set;  // -1: no data
    } cases[] = {
        {":ra 06 30 18 45 \r\nOK\r\n", 390, 1125},
        {":ra 6 30 18 45 OK", 390, 1125},  // the telnet link takes the line ends out
        {":ra 0 0 23 59", 0, 1439},
        {":ra 06 30 18 \r\nOK", -1, -1},
        {":ra", -1, -1},
        {"", -1, -1},
        {"ERROR # 13\r\n0 OK\r\n", -1, -1},
        {"06 30 18 45 \r\nOK", -1, -1},
        {":ra 24 00 18 45", -1, -1},
        {":ra 06 60 18 45", -1, -1},
        {":ra 0x 30 18 45", -1, -1},
        {":ra 006 30 18 45", -1, -1},
    };
    for (const Case& c : cases) {
        const auto sun = online::ParseSunTimes(QString::fromLatin1(c.reply));
        // No time of day is negative, so -1 can stand for an empty result and one comparison
        // serves good and bad replies.
        EXPECT_EQ(sun ? sun->sunrise : -1, c.rise) << c.reply;
        EXPECT_EQ(sun ? sun->sunset : -1, c.set) << c.reply;
    }
}

// Two failures are kept apart. A reply with its tag but no readable number counts as schedule 0,
// while a reply without the tag gives no number, so the caller can leave the view alone.
TEST(EventsReaders, ScheduleNumberAndCaption) {
    struct Case {
        const char* reply;
        int schedule;  // -1: no data
    } cases[] = {{":rs 3 \r\nOK\r\n", 3}, {":rs 03 OK", 3}, {":rs 0 ", 0},      {":rs x", 0}, {":rs", 0},
                 {"", -1},                {"ERROR # 13\r\n0 OK", -1},           {"3 \r\nOK", -1}};
    for (const Case& c : cases) {
        const auto n = online::ParseScheduleNumber(QString::fromLatin1(c.reply));
        EXPECT_EQ(n ? *n : -1, c.schedule) << c.reply;
    }
    EXPECT_EQ(online::EventsCaption(3), QStringLiteral("Today's Events - Special 1"));
    // Schedule 0 is a state with a name of its own, while a number without a name, such as 7,
    // leaves the caption open after the dash.
    EXPECT_EQ(online::EventsCaption(0), QStringLiteral("Today's Events - Suspend"));
    EXPECT_EQ(online::EventsCaption(7), QStringLiteral("Today's Events - "));
    EXPECT_EQ(online::ScheduleBlockAddress(1), 0x3000);
    // Blocks lie 0x100 apart and schedules count from 1: 0x3000 + 3 * 0x100 = 0x3300.
    EXPECT_EQ(online::ScheduleBlockAddress(4), 0x3300);
}

// A group is four bytes, and the last two are the unit mask and the command. A timed group starts
// with the minutes, high byte first: 02 1C is 540. An astronomic group starts with its kind times
// eight, then the offset: 18 0F is kind 3 and 15 minutes. Kinds 1 and 3 lie before the sun time,
// so their offset turns negative.
TEST(EventsReaders, GroupsDecode) {
    struct Case {
        QByteArray group;
        bool astronomic;
        OnlineEvent event;
    } cases[] = {
        {Bytes({0x02, 0x1C, 0x05, 0x05}), false, {0, 540, 5, 5}},
        {Bytes({0x05, 0x9F, 0xFF, 0x29}), false, {0, 1439, 255, 41}},
        {Bytes({0x18, 0x0F, 0x01, 0x22}), true, {3, -15, 1, 34}},
        {Bytes({0x08, 0x1E, 0x02, 0x03}), true, {1, -30, 2, 3}},
        {Bytes({0x10, 0x05, 0x80, 0x00}), true, {2, 5, 128, 0}},
        {Bytes({0x20, 0x00, 0x03, 0x24}), true, {4, 0, 3, 36}},
        {Bytes({0x11, 0x0A, 0x01, 0x01}), true, {0, 10, 1, 1}},  // an unknown type: kind 0, time kept positive
        {Bytes({0x02, 0x1C}), false, {}},                          // short: nothing read
    };
    for (const Case& c : cases) {
        const OnlineEvent e = c.astronomic ? online::DecodeAstronomicGroup(c.group) : online::DecodeTimedGroup(c.group);
        EXPECT_EQ(e, c.event) << c.group.toHex().constData();
    }
    // The end mark is four FF bytes. A longer run also counts, but a group with one other byte
    // does not, nor does a reply too short to hold four.
    EXPECT_TRUE(online::IsListEnd(QByteArray(16, char(0xFF))));
    EXPECT_FALSE(online::IsListEnd(Bytes({0xFF, 0xFF, 0xFF, 0x00})));
    EXPECT_FALSE(online::IsListEnd(Bytes({0xFF, 0xFF})));
}

TEST(EventsReaders, CellTexts) {
    TempWinDir win;
    LocaleScope american("en_US.UTF-8");  // the 12-hour clock with AM and PM
    // Sunrise at 6:30 AM and sunset at 6:45 PM, the base of the sums below.
    const online::SunTimes sun{390, 1125};
    EXPECT_EQ(online::EventTimeText(0, 540, sun), QStringLiteral("9:00 AM"));
    // 1125 - 15 = 1110 minutes, which is 6:30 PM. The star marks a time that follows the sun.
    EXPECT_EQ(online::EventTimeText(3, -15, sun), QStringLiteral("*6:30 PM"));
    EXPECT_EQ(online::EventTimeText(1, -30, sun), QStringLiteral("*6:00 AM"));
    EXPECT_EQ(online::EventTimeText(2, 20, sun), QStringLiteral("*6:50 AM"));
    EXPECT_EQ(online::EventTimeText(4, 0, sun), QStringLiteral("*6:45 PM"));
    EXPECT_EQ(online::EventTimeText(9, 15, sun), QStringLiteral("*7:00 PM"));  // other types count from sunset
    // 10 - 30 is 20 minutes before midnight, so the time wraps round to 1420 minutes, 11:40 PM.
    EXPECT_EQ(online::EventTimeText(1, -30, online::SunTimes{10, 1125}), QStringLiteral("*11:40 PM"));
    // Without today's sun times the offset is shown as the schedule editor writes it.
    EXPECT_EQ(online::EventTimeText(3, -15, std::nullopt), QStringLiteral("*0:15 BS"));
    EXPECT_EQ(online::EventTimeText(0, 540, std::nullopt), QStringLiteral("9:00 AM"));
    EXPECT_EQ(online::EventActionText(5), QStringLiteral("SELECT SCENE 5"));
    EXPECT_EQ(online::EventActionText(36), QStringLiteral("SUPER SEQUENCE ON"));
    EXPECT_EQ(online::EventUnitsText(5, 5), QStringLiteral("A1, A3"));
    // The same mask gives A1, A3 for command 5 but nothing for command 36, which is shown without
    // units.
    EXPECT_EQ(online::EventUnitsText(5, 36), QString());
    EXPECT_EQ(online::EventUnitsText(0, 5), QStringLiteral("No Units Selected"));
    // The second argument is the tab: 0 takes timed events, 1 sun events and 2 both. Index is a
    // reserved word in Jet SQL, hence the brackets.
    EXPECT_EQ(online::EventsRecordSource(3, 0), QStringLiteral("SELECT * FROM Events WHERE Schedule = 3 AND Type = 0 ORDER BY [Index]"));
    EXPECT_EQ(online::EventsRecordSource(3, 1), QStringLiteral("SELECT * FROM Events WHERE Schedule = 3 AND Type <> 0 ORDER BY [Index]"));
    EXPECT_EQ(online::EventsRecordSource(2, 2), QStringLiteral("SELECT * FROM Events WHERE Schedule = 2 ORDER BY [Index]"));
}

// ---- Against the simulator ---------------------------------------------------------------------

// A schedule block: the header, the timed groups and their end, the astronomic groups and theirs.
QByteArray ScheduleBlock(const std::vector<QByteArray>& timed, const std::vector<QByteArray>& astro, bool ends = true) {
    QByteArray b;
    // Header bytes 0 and 1 name the four-byte group where each list starts, or 0 for an empty
    // list. The header is group 0, so timed events start at 1, and the sun list follows their end
    // mark. Three timed events fill groups 1 to 3, the end is group 4 and the sun list starts at
    // 5, which is 3 + 2. Without timed events it starts at 1.
    b.append(Bytes({timed.empty() ? 0 : 1, astro.empty() ? 0 : int(timed.size() + (timed.empty() ? 1 : 2)), 0, 0}));
    for (const QByteArray& g : timed) b.append(g);
    if (!timed.empty() && ends) b.append(QByteArray(4, char(0xFF)));
    for (const QByteArray& g : astro) b.append(g);
    // The erased rest of the block also serves as the end mark of the last list.
    b.append(QByteArray(256 - b.size(), char(0xFF)));
    return b.left(256);
}

// Serves the block as sixteen 16-byte records plus the week map. The running schedule is passed
// apart from the stored one, so a test can keep schedule 3 in memory while the device runs 0.
QJsonArray Memory(int schedule, const QByteArray& block, int running) {
    QJsonArray memory;
    // The base is worked out here and not taken from ScheduleBlockAddress, so the view's reads are
    // checked against an independent address.
    const int base = 0x3000 + 0x100 * (schedule - 1);
    for (int off = 0; off < 256; off += 16) memory.append(proto::MemoryRecord(base + off, block.mid(off, 16)));
    // The week map: every day runs the same schedule (the calendar is erased).
    QByteArray week(16, char(0xFF));
    for (int d = 0; d < 7; ++d) week[d] = static_cast<char>(running);
    memory.append(proto::MemoryRecord(0xB750, week));
    return memory;
}

// 9:00 AM, 3:00 PM (0x0384 = 900) and midnight. Midnight comes last on purpose of the checks: a
// view that sorted by time would show it first.
const std::vector<QByteArray> kTimed = {Bytes({0x02, 0x1C, 0x05, 0x05}), Bytes({0x03, 0x84, 0x01, 0x24}),
                                        Bytes({0x00, 0x00, 0xFF, 0x00})};
// 15 minutes before sunset, then 30 minutes before sunrise, again not in order of time.
const std::vector<QByteArray> kAstro = {Bytes({0x18, 0x0F, 0x01, 0x22}), Bytes({0x08, 0x1E, 0x02, 0x03})};

// The sun times and the clock are fixed, so the labels have known texts: 6:30 AM, 6:45 PM, and
// 9:05 AM on March 4, 2024.
QJsonObject State(const QJsonArray& memory) {
    return QJsonObject{
        {"device", QJsonObject{{"kind", "interface"}, {"firmware", "4.2"}, {"type", 10}, {"login", "tavinor"},
                               {"sun", QJsonArray{6, 30, 18, 45}},
                               {"clock", QJsonObject{{"set", true}, {"date", "2024-03-04"}, {"time", "09:05:00"}, {"weekday", 2}}}}},
        {"memory", memory}};
}

// Runs the view with a fresh online database, a link to the simulator and an American locale. A
// test starts a simulator, connects, and calls Open(). Each later Form_Activate() makes the view
// read the device again, so tests change the simulator's state or add a fault and then activate
// once more.
class EventsView : public OnlineViewTest {
protected:
    void SetUp() override {
        qputenv("TAVINOR_APPDIR", QFile::encodeName(app_.Path()));
        InitAppPaths();
        resources::LoadStringTable(app_.File(QStringLiteral("strings.txt")));
        // A failure here ends SetUp and skips the test body, but TearDown still runs, so it has to
        // cope with a database that was never opened.
        ASSERT_TRUE(OpenOnlineDB(app_.File("mt_kpx.mdb")));
        ResetLink(0.3f);
        gKeepFormsOpen = 0;
        // The view's dates and times follow the default locale, and the tests compare exact
        // English texts.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override {
        // Cleared before the views go, because while it is set an unload keeps the form loaded.
        gKeepFormsOpen = 0;
        DestroyViews();
        CloseLink();
        // The database is closed once the views are gone, since they show rows from it.
        CloseOnlineDB();
        QLocale::setDefault(QLocale::system());
        qunsetenv("TAVINOR_APPDIR");
    }
    // What the menu command does, then the activation the view gets as the active child.
    frmOLEvents* Open() {
        // The data sources are set before the form is created, as the menu command does it.
        SetFormDataSources(QStringLiteral("frmOLEvents"));
        auto* f = forms::Forms::Get<frmOLEvents>(QStringLiteral("frmOLEvents"));
        if (!f) return nullptr;
        f->Show();
        // Activated by hand, so the read does not depend on whether the platform gives the window
        // focus.
        f->Form_Activate();
        return f;
    }
    static QString Cell(frmOLEvents* f, int row, int col) {
        return f->model->data(f->model->index(row, col), Qt::DisplayRole).toString();
    }
    // Counts through a connection of its own, opened by path. The view closes gOnlineDB when it
    // unloads, and tests still need to see which rows were stored.
    static long Count(const QString& where) {
        jet::Database db = jet::Workspace::Default().OpenDatabase(gOnlineDBPath);
        const long n = db.Lookup(QStringLiteral("SELECT COUNT(*) FROM Events WHERE ") + where).toInt();
        db.Close();
        return n;
    }
    StartupScope startup_;  // the paths and settings the program is started on here, given back
    TempWinDir win_;
    TempProgramFolder app_;
};

// Follows one full read from the device's memory to the grid, then the three tabs, then a second
// read over rows that are already there.
TEST_F(EventsView, ReadsTheRunningScheduleAndFiltersByTab) {
    DevSim sim(State(Memory(3, ScheduleBlock(kTimed, kAstro), 3)));
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    ASSERT_TRUE(Connect(sim));
    // A row of another schedule stays.
    gOnlineDB.Execute(QStringLiteral("INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (1, 1, 60, 0, 2, 1)"));
    frmOLEvents* f = Open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Caption(), QStringLiteral("Today's Events - Special 1"));
    EXPECT_EQ(f->HelpContextID(), 1110);
    const QString log = sim.LogText();
    // The whole walk in steps of four: 3200 is the header, 3204 to 320C the timed events, 3210
    // their end mark, 3214 and 3218 the sun events and 321C the last end mark.
    for (const char* read : {":RM3200", ":RM3204", ":RM3208", ":RM320C", ":RM3210", ":RM3214", ":RM3218", ":RM321C"})
        EXPECT_TRUE(log.contains(QLatin1String(read))) << read;
    EXPECT_FALSE(log.contains(QStringLiteral(":RM3220")));  // the astronomic list ended at group 7
    EXPECT_EQ(f->SunrisePnl->text(), QStringLiteral(" Sunrise Today:"));
    EXPECT_EQ(f->RiseTimeLbl->text(), QStringLiteral("6:30 AM"));
    EXPECT_EQ(f->SetTimeLbl->text(), QStringLiteral("6:45 PM"));
    EXPECT_EQ(f->lblTime->text(), QStringLiteral("9:05 AM"));
    EXPECT_TRUE(f->lblDate->text().contains(QStringLiteral("March 4, 2024")));
    EXPECT_TRUE(f->Timer1->isActive());
    // A minute in milliseconds, enough for a clock that shows no seconds.
    EXPECT_EQ(f->Timer1->interval(), 60000);

    // Both lists, in the device's order; Index runs from 6 to 10.
    EXPECT_EQ(f->tabEventType->currentIndex(), 2);
    EXPECT_FALSE(f->LegendPnl->isHidden());
    // Three timed and two sun events. The row added for schedule 1 is in the table but must not be
    // in the grid.
    ASSERT_EQ(f->model->rowCount(), 5);
    EXPECT_EQ(Count(QStringLiteral("Schedule = 3 AND [Index] BETWEEN 6 AND 10")), 5);
    EXPECT_EQ(Count(QStringLiteral("Schedule = 1")), 1);
    EXPECT_EQ(Cell(f, 0, 1), QStringLiteral("9:00 AM"));
    EXPECT_EQ(Cell(f, 0, 6), QStringLiteral("SELECT SCENE 5"));
    // Mask 0x05 has bits 0 and 2 set, so the units are A1 and A3.
    EXPECT_EQ(Cell(f, 0, 7), QStringLiteral("A1, A3"));
    EXPECT_EQ(Cell(f, 1, 6), QStringLiteral("SUPER SEQUENCE ON"));
    EXPECT_EQ(Cell(f, 1, 7), QString());
    // Midnight stays in third place, so the rows keep the device's order and are not sorted by
    // time.
    EXPECT_EQ(Cell(f, 2, 1), QStringLiteral("12:00 AM"));
    EXPECT_EQ(Cell(f, 2, 6), QStringLiteral("SELECT OFF SCENE"));
    EXPECT_EQ(Cell(f, 3, 1), QStringLiteral("*6:30 PM"));
    EXPECT_EQ(Cell(f, 3, 6), QStringLiteral("SEQUENCE ON"));
    EXPECT_EQ(Cell(f, 3, 7), QStringLiteral("A1"));
    // The second sun event: 390 - 30 = 360 minutes.
    EXPECT_EQ(Cell(f, 4, 1), QStringLiteral("*6:00 AM"));
    // The hidden columns are still part of the model, so the visible ones keep their numbers 1, 6
    // and 7.
    for (int c : {0, 2, 3, 4, 5}) EXPECT_TRUE(f->tdbgridEvents->isColumnHidden(c)) << c;

    // Changing the tab filters at once, with no new activation. Timed events carry no star, so the
    // legend goes away with the sun events.
    f->tabEventType->setCurrentIndex(0);
    EXPECT_EQ(f->Tab(), 0);
    EXPECT_TRUE(f->LegendPnl->isHidden());
    ASSERT_EQ(f->model->rowCount(), 3);
    EXPECT_EQ(Cell(f, 2, 6), QStringLiteral("SELECT OFF SCENE"));
    f->tabEventType->setCurrentIndex(1);
    EXPECT_FALSE(f->LegendPnl->isHidden());
    EXPECT_EQ(f->Label1->text(), QStringLiteral("* Indicates Sunrise/Sunset Events"));
    ASSERT_EQ(f->model->rowCount(), 2);
    EXPECT_EQ(Cell(f, 0, 1), QStringLiteral("*6:30 PM"));

    // Activation reads again: rows are replaced, not added.
    f->tabEventType->setCurrentIndex(2);
    f->Form_Activate();
    EXPECT_EQ(f->model->rowCount(), 5);
    // Five rows and not ten: a repeated read must clear the schedule's old rows before it stores
    // the new ones.
    EXPECT_EQ(Count(QStringLiteral("Schedule = 3")), 5);
}

TEST_F(EventsView, AstronomicEventsAloneAndAFullSchedule) {
    // With no timed events the sun list starts at group 1, right behind the header.
    DevSim sim(State(Memory(2, ScheduleBlock({}, kAstro), 2)));
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    ASSERT_TRUE(Connect(sim));
    frmOLEvents* f = Open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Caption(), QStringLiteral("Today's Events - Weekend"));
    ASSERT_EQ(f->model->rowCount(), 2);
    EXPECT_EQ(Cell(f, 0, 1), QStringLiteral("*6:30 PM"));
    // Index starts one above the number of events here too: two events get 3 and 4, as five got 6
    // to 10 above.
    EXPECT_EQ(Count(QStringLiteral("Schedule = 2 AND [Index] BETWEEN 3 AND 4")), 2);
    EXPECT_FALSE(sim.LogText().contains(QStringLiteral(":RM210C")));  // group 3 ended the list

    // 60 timed events and no end group: the reading stops at 60 and stays inside the block.
    std::vector<QByteArray> full;
    // Sixty groups fill bytes 4 to 243 of the block. Each has its own minute, 12:00 AM to 12:59
    // AM.
    for (int i = 0; i < 60; ++i) full.push_back(Bytes({0x00, i, 0x01, 0x01}));
    QByteArray block = ScheduleBlock(full, {}, false);
    // Group 5 lies among the timed events, so following it would read some of them a second time
    // as sun events.
    block[1] = 5;  // a header that claims astronomic events too
    ASSERT_TRUE(sim.LoadState(State(Memory(2, block, 2))));
    f->Form_Activate();
    EXPECT_EQ(Count(QStringLiteral("Schedule = 2")), 60);
    EXPECT_FALSE(sim.LogText().contains(QStringLiteral(":RM20F4")));
    EXPECT_EQ(f->model->rowCount(), 60);
}

// 80 00 is 32768 minutes, far past the 1439 that end a day. The view must pass over that event and
// still show the one at 540.
TEST_F(EventsView, AnEventWithNoTimeOfDayLeavesTheOthersShown) {
    const std::vector<QByteArray> timed = {Bytes({0x80, 0x00, 0x00, 0x01}), Bytes({0x02, 0x1C, 0x05, 0x05})};
    DevSim sim(State(Memory(1, ScheduleBlock(timed, {}), 1)));
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    ASSERT_TRUE(Connect(sim));
    frmOLEvents* f = Open();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->model->rowCount(), 1);
    EXPECT_EQ(Cell(f, 0, 1), QStringLiteral("9:00 AM"));
}

// Takes the view through a failed list read, a bad schedule reply, a good read and a suspended
// device. The order matters, because each step checks what the one before it left behind.
TEST_F(EventsView, FaultsKeepWhatWasShown) {
    DevSim sim(State(Memory(3, ScheduleBlock(kTimed, kAstro), 3)));
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    ASSERT_TRUE(Connect(sim));
    frmOLEvents* f = Open();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->model->rowCount(), 5);

    // The device now holds other events, but a read in the middle of the list fails: the old rows
    // stay, in the database and in the grid.
    ASSERT_TRUE(sim.LoadState(State(Memory(3, ScheduleBlock({kTimed[0]}, {}), 3))));
    // The first timed event's read fails after the header came through. By then the view knows
    // that the list has changed, so this catches one that deletes its rows before the new list is
    // complete.
    sim.AddFault({{"kind", "error"}, {"prefix", ":RM3204"}, {"n", 12}, {"count", 1}});
    sim.AddFault({{"kind", "error"}, {"prefix", ":RA"}, {"n", 13}, {"count", 1}});
    f->Form_Activate();
    EXPECT_EQ(f->Caption(), QStringLiteral("Today's Events - Special 1"));
    EXPECT_EQ(f->model->rowCount(), 5);
    EXPECT_EQ(Count(QStringLiteral("Schedule = 3")), 5);
    // The sun reply failed as well, and the label keeps the time from the first read.
    EXPECT_EQ(f->RiseTimeLbl->text(), QStringLiteral("6:30 AM"));

    // A schedule reply without its tag changes nothing either.
    sim.AddFault({{"kind", "error"}, {"prefix", ":RS"}, {"n", 13}, {"count", 1}});
    const qsizetype reads = sim.LogText().count(QStringLiteral(":RM"));
    f->Form_Activate();
    EXPECT_EQ(f->model->rowCount(), 5);
    // The number of memory reads has not moved: without a usable schedule number the view must not
    // ask for any block.
    EXPECT_EQ(sim.LogText().count(QStringLiteral(":RM")), reads);

    // A complete read replaces the rows.
    f->Form_Activate();
    EXPECT_EQ(f->model->rowCount(), 1);
    EXPECT_EQ(Count(QStringLiteral("Schedule = 3")), 1);

    // Suspend: the caption names it and no events show; the stored rows stay.
    ASSERT_TRUE(sim.LoadState(State(Memory(3, ScheduleBlock(kTimed, kAstro), 0))));
    // The block for schedule 3 is full again, but the week map now says 0. The one stored row
    // shows that the block was not read.
    f->Form_Activate();
    EXPECT_EQ(f->Caption(), QStringLiteral("Today's Events - Suspend"));
    EXPECT_EQ(f->model->rowCount(), 0);
    EXPECT_EQ(Count(QStringLiteral("Schedule = 3")), 1);
}

// Calls the timer's handler directly, so the test need not wait a minute, and compares the
// simulator's log to see whether anything was sent.
TEST_F(EventsView, ClockTimerWaitsForTheLinkAndTheTerminal) {
    DevSim sim(State(Memory(3, ScheduleBlock(kTimed, kAstro), 3)));
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    ASSERT_TRUE(Connect(sim));
    frmOLEvents* f = Open();
    ASSERT_NE(f, nullptr);
    const QString before = sim.LogText();
    gLinkBusy = -1;  // another exchange is running: nothing is sent, the clock is asked again soon
    f->Timer1_Timer();
    EXPECT_EQ(sim.LogText(), before);
    EXPECT_TRUE(f->Timer1->isActive());
    // A busy link is tried again after one second instead of the usual sixty, so the clock does
    // not stay a whole minute behind.
    EXPECT_EQ(f->Timer1->interval(), 1000);
    gLinkBusy = 0;
    gTerminalOpen = -1;  // the terminal owns the link and restarts the timer when it closes
    f->Timer1_Timer();
    EXPECT_FALSE(f->Timer1->isActive());
    EXPECT_EQ(sim.LogText(), before);
    gTerminalOpen = 0;
    // With both flags clear the handler asks for the time, and the interval returns to a minute.
    f->Timer1_Timer();
    EXPECT_TRUE(f->Timer1->isActive());
    EXPECT_EQ(f->Timer1->interval(), 60000);
    EXPECT_GT(sim.LogText().count(QStringLiteral(":RT")), before.count(QStringLiteral(":RT")));

    // Clock years as the device counts them.
    struct Case {
        const char* reply;
        QDate date;
    } cases[] = {{":rt 9 5 3 7 5 1 ", QDate(2005, 3, 7)},
                 {":rt 9 5 3 7 95 1 ", QDate(1995, 3, 7)},
                 {":rt 9 5 3 7 105 1 ", QDate(205, 3, 7)},
                 {":rt 9 5 3 7 2005 1 ", QDate(2005, 3, 7)}};
    // The third and fourth fields are month and day and the fifth is the year: 5 is shown as 2005
    // and 95 as 1995, while a full 2005 is taken as it stands.
    for (const Case& c : cases) {
        f->ShowDeviceClock(QString::fromLatin1(c.reply));
        EXPECT_EQ(f->lblDate->text(), QLocale().toString(c.date, QLocale::LongFormat)) << c.reply;
    }
    f->ShowDeviceClock(QStringLiteral("ERROR # 6"));
    // An error reply carries no time, so the date of the last case stays on show.
    EXPECT_EQ(f->lblDate->text(), QLocale().toString(QDate(2005, 3, 7), QLocale::LongFormat));
    // A view that is not in front must not go on asking the device for the time.
    f->Form_Deactivate();
    EXPECT_FALSE(f->Timer1->isActive());
}

// Other windows stop and restart this view's timer, so the test needs an MDI area in which the
// view is the active child.
TEST_F(EventsView, SetClockAndTerminalPauseAndResumeTheClockTimer) {
    DevSim sim(State(Memory(3, ScheduleBlock(kTimed, kAstro), 3)));
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    ASSERT_TRUE(Connect(sim));
    QMdiArea area;
    forms::Forms::SetMdiArea(&area);
    frmOLEvents* f = Open();
    ASSERT_NE(f, nullptr);
    // A precondition: without an active child the checks below would say nothing about the timer.
    ASSERT_EQ(forms::Forms::ActiveChild(), f) << "no active child on this platform";
    EXPECT_TRUE(f->Timer1->isActive());
    auto* clock = forms::Forms::Get<frmSetTime>(QStringLiteral("frmSetTime"));
    ASSERT_NE(clock, nullptr);
    clock->Form_Activate();
    EXPECT_FALSE(f->Timer1->isActive());
    // Done in the clock window hands the link back, and the view's clock runs again without a new
    // activation.
    clock->Cmd_Done_Click();
    EXPECT_TRUE(f->Timer1->isActive());
    // The terminal stops the timer by its name while it owns the link and starts it when done.
    forms::Form* term = forms::Forms::Get(QStringLiteral("frmTerm"));
    ASSERT_NE(term, nullptr);
    term->Form_Activate();
    EXPECT_FALSE(f->Timer1->isActive());
    EXPECT_NE(gTerminalOpen, 0);
    // The terminal is held by its base type, so its button is found by object name and clicked
    // through the meta-object.
    QMetaObject::invokeMethod(term->findChild<QPushButton*>(QStringLiteral("cmdDone")), "click");
    EXPECT_EQ(gTerminalOpen, 0);
    EXPECT_TRUE(f->Timer1->isActive());
    // The area is a local variable, and TearDown runs after it is gone. The views are therefore
    // destroyed here and the area is unset while it still exists.
    forms::Forms::DestroyAll();
    FlushDeletes();
    forms::Forms::SetMdiArea(nullptr);
}

// While the keep-open flag is set, an unload only lets go of the data: the form stays, its grid
// empties and the database closes, so the file is free. Once the flag is cleared the view brings
// its rows back by itself.
TEST_F(EventsView, SaveKeepsTheViewAndShowsTheRowsAgain) {
    DevSim sim(State(Memory(3, ScheduleBlock(kTimed, kAstro), 3)));
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    ASSERT_TRUE(Connect(sim));
    frmOLEvents* f = Open();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->model->rowCount(), 5);
    gKeepFormsOpen = -1;
    forms::Forms::Unload(QStringLiteral("frmOLEvents"));
    EXPECT_TRUE(forms::Forms::IsLoaded(QStringLiteral("frmOLEvents")));
    EXPECT_EQ(f->model->rowCount(), 0);
    EXPECT_TRUE(gOnlineDB.IsNothing());
    gKeepFormsOpen = 0;
    // The rows return from the event loop and not from the assignment above, so the test has to
    // let events run until they are there.
    EXPECT_TRUE(progress::Until([f] { return f->model->rowCount() != 0; }));
    EXPECT_EQ(f->model->rowCount(), 5);
    // Showing the rows again does not start the clock. That takes an activation.
    EXPECT_FALSE(f->Timer1->isActive());

    // Done unloads the view and lets the online database go.
    f->Form_Activate();
    // The activation opened the online database again, which gives the check after Done something
    // to prove.
    EXPECT_FALSE(gOnlineDB.IsNothing());
    f->cmdDone_Click();
    FlushDeletes();
    EXPECT_FALSE(forms::Forms::IsLoaded(QStringLiteral("frmOLEvents")));
    EXPECT_TRUE(gOnlineDB.IsNothing());
}

TEST_F(EventsView, DroppedLinkClosesTheView) {
    DevSim sim(State(Memory(3, ScheduleBlock(kTimed, kAstro), 3)));
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    ASSERT_TRUE(Connect(sim));
    ASSERT_NE(Open(), nullptr);
    // The script is set up only after the view has opened, so the message must come from the drop
    // and not from opening.
    PromptScript script;
    script.MsgBox("connection has been dropped", ui::vbOK);
    // Called directly, with the simulator still running, so only the closing of the view is tested
    // and not how a drop is noticed.
    ConnectionDropped();
    FlushDeletes();
    EXPECT_FALSE(forms::Forms::IsLoaded(QStringLiteral("frmOLEvents")));
}

TEST_F(EventsView, ADeviceThatFallsSilentMidListClosesTheView) {
    DevSim sim(State(Memory(3, ScheduleBlock(kTimed, kAstro), 3)));
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    ASSERT_TRUE(Connect(sim));
    frmOLEvents* f = Open();
    ASSERT_NE(f, nullptr);
    // The first read already asked for 320C, so the count is kept and compared, not just looked
    // for.
    const qsizetype reads = sim.LogText().count(QStringLiteral(":RM320C"));
    // 3208 is the second timed event, so the device goes quiet after the header and one event were
    // read. Silence, unlike an error reply, counts as a dropped link.
    sim.AddFault({{"kind", "silent"}, {"prefix", ":RM3208"}});
    {
        PromptScript script;
        script.MsgBox("connection has been dropped", ui::vbOK);
        f->Form_Activate();
    }
    events::DoEvents();
    FlushDeletes();
    EXPECT_FALSE(forms::Forms::IsLoaded(QStringLiteral("frmOLEvents")));
    // A list cut short must not replace the stored rows. The count works although the view has
    // closed, as Count() opens the file itself.
    EXPECT_EQ(Count(QStringLiteral("Schedule = 3")), 5);  // the rows read before stay
    EXPECT_EQ(sim.LogText().count(QStringLiteral(":RM320C")), reads);  // nothing more after the drop
}

// What the compile lays out, the view shows event for event, wherever the block's sun list starts:
// after 59 timed events (the block's 61st slot), after one timed event, alone, and the first 60 of a
// schedule of more rows than fit.
TEST_F(EventsView, EveryEventTheCompileWroteIsShown) {
    TempDir dir;
    const QString file = dir.File(QStringLiteral("p.tav"));
    ASSERT_TRUE(QFile::copy(app_.File(QStringLiteral("mt_kpx.mdb")), file));
    // The template may be read-only and a copy takes over its permissions, so write access is
    // given before the database is opened.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    jet::Database db = jet::Workspace::Default().OpenDatabase(file);
    db.Execute(QStringLiteral("DELETE * FROM Events"));
    // Schedule 1 has its sun list as far back as the limit allows: the header is group 0, the
    // events are 1 to 59, the end mark is 60 and the sun event is 61, at byte 244 of 256. Schedule
    // 4 has 63 rows, three more than fit.
    struct Shape {
        int schedule, timed, sun;
    } shapes[] = {{1, 59, 1}, {2, 1, 59}, {3, 0, 60}, {4, 59, 4}};
    int index = 0;
    for (const Shape& s : shapes) {
        // Times are 24 minutes apart and never equal, and the last, 58 * 24 + 4 = 1396, is still
        // within the day. Distinct times leave no ties for the later sort.
        for (int i = 0; i < s.timed; ++i)
            db.Execute(QStringLiteral("INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (?, ?, ?, 0, ?, ?)"),
                       jet::Params{++index, s.schedule, i * 24 + s.schedule, 1 + i % 16, 1 + i % 255});
        for (int i = 0; i < s.sun; ++i) {
            // The kinds take turns from 1 to 4 and the offset grows after each round, so no two
            // rows of a kind share one. In schedule 3, i = 5 gives kind 2 and 1 + 1 + 3 = 5
            // minutes. Odd kinds are stored negative, as they lie before the sun time.
            const int type = 1 + i % 4, minutes = 1 + i / 4 + s.schedule;
            db.Execute(QStringLiteral("INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) VALUES (?, ?, ?, ?, ?, ?)"),
                       jet::Params{++index, s.schedule, type % 2 == 1 ? -minutes : minutes, type, i % 2 == 0 ? 0 : 16, 2 + i % 200});
        }
    }
    const transfer::BlockImage image = transfer::BuildScheduleBlocks(db, true);
    ASSERT_TRUE(image.failure.isEmpty()) << image.failure.toStdString();
    // One block for each schedule, so schedule n is found at n - 1.
    ASSERT_EQ(image.blocks.size(), 4);

    DevSim sim(State(Memory(1, image.blocks[0].bytes, 1)));
    ASSERT_TRUE(sim.Started()) << sim.Error().toStdString();
    ASSERT_TRUE(Connect(sim));
    frmOLEvents* f = Open();
    ASSERT_NE(f, nullptr);
    for (const Shape& s : shapes) {
        ASSERT_TRUE(sim.LoadState(State(Memory(s.schedule, image.blocks[s.schedule - 1].bytes, s.schedule))));
        // Both kinds have to be in the grid, or its row count could not match the number of events
        // sent.
        f->tabEventType->setCurrentIndex(2);
        f->Form_Activate();
        // The events sent: timed ones by time, then sun events by kind and offset, the first 60.
        QStringList sent;
        // IIf puts the timed events first whatever their numbers. Type and Time then give each row
        // a fixed place, so the list can be compared line by line.
        jet::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT Type, [Time], DeviceID, CommandID FROM Events WHERE Schedule = %1 "
                                                            "ORDER BY IIf(Type = 0, 0, 1), Type, [Time]").arg(s.schedule),
                                             jet::dbOpenSnapshot);
        // Stops at 60. For schedule 4 that keeps all 59 timed events and only the first sun event.
        for (; !rs.AtEOF() && sent.size() < 60; rs.MoveNext())
            sent << QStringLiteral("%1 %2 %3 %4").arg(rs.Fields(0).Value().toInt()).arg(rs.Fields(1).Value().toInt())
                        .arg(rs.Fields(2).Value().toInt()).arg(rs.Fields(3).Value().toInt());
        rs.Close();
        ASSERT_EQ(sent.size(), std::min(60, s.timed + s.sun));
        QStringList shown;
        jet::Database online = jet::Workspace::Default().OpenDatabase(gOnlineDBPath);
        // Index gives the order in which the view stored the events, so a swapped pair fails the
        // test as surely as a lost one.
        jet::Recordset rows = online.OpenRecordset(QStringLiteral("SELECT Type, [Time], DeviceID, CommandID FROM Events WHERE Schedule = %1 "
                                                                  "ORDER BY [Index]").arg(s.schedule),
                                                   jet::dbOpenSnapshot);
        for (; !rows.AtEOF(); rows.MoveNext())
            shown << QStringLiteral("%1 %2 %3 %4").arg(rows.Fields(0).Value().toInt()).arg(rows.Fields(1).Value().toInt())
                         .arg(rows.Fields(2).Value().toInt()).arg(rows.Fields(3).Value().toInt());
        rows.Close();
        online.Close();
        // Both lists are compared as one string each, so a failure prints them in full and the
        // first difference can be found.
        EXPECT_EQ(shown.join(QStringLiteral(" | ")).toStdString(), sent.join(QStringLiteral(" | ")).toStdString()) << "schedule " << s.schedule;
        EXPECT_EQ(f->model->rowCount(), sent.size()) << "schedule " << s.schedule;
    }
    // The project database is closed before its temporary folder goes out of scope.
    db.Close();
}

}  // namespace
