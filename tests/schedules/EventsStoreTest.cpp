#include "common/Fixtures.h"
#include "platform/jet/jet.h"
#include "ScheduleEditorFixture.h"
#include "schedules/EventsStore.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

class EventsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(program.Has(QStringLiteral("mt_kpx.mdb")));
        path = dir.File(QStringLiteral("p.tav"));
        ASSERT_TRUE(QFile::copy(program.File(QStringLiteral("mt_kpx.mdb")), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        db = jet::Workspace::Default().OpenDatabase(path);
    }
    void TearDown() override { db.Close(); }

    void Add(int schedule, int index, int time, int type, int command, int device) {
        InsertEvent(db, schedule, index, time, type, command, device);
    }
    std::vector<StoredEvent> All(int schedule) { return ReadEvents(db, schedule); }

    TempProgramFolder program;
    TempDir dir;
    QString path;
    jet::Database db;
};

StoredEvent Ev(int index, int schedule, int time, int type, int command, int device) {
    return StoredEvent{index, schedule, time, type, command, device};
}

TEST_F(EventsStoreTest, ReadsInPlacementOrder) {
    Add(1, 1, 420, 0, 3, 5);
    Add(1, 2, 420, 0, 4, 0);
    Add(1, 3, 60, 0, 5, 0);
    Add(1, 1, -30, 3, 6, 0);
    Add(1, 2, 30, 1, 7, 0);
    Add(1, 3, 0, 9, 8, 0);  // unknown type
    Add(2, 1, 10, 0, 1, 0);
    const auto timed = EventsStore::ReadTimed(db, 1);
    ASSERT_EQ(timed.size(), 3u);
    EXPECT_EQ(timed[0].time, 60);
    EXPECT_EQ(timed[1].index, 2);  // equal times: descending Index
    EXPECT_EQ(timed[2].index, 1);
    const auto astro = EventsStore::ReadAstronomic(db, 1);
    ASSERT_EQ(astro.size(), 2u);
    EXPECT_EQ(astro[0].type, 1);
    EXPECT_EQ(astro[1].type, 3);
}

// Events that stand under one time line (sunrise or sunset, whatever their kind) keep their stored
// order through load and save, save after save.
TEST_F(EventsStoreTest, EventsSharingATimeKeepTheirOrderThroughSaves) {
    const struct {
        const char* what;
        std::vector<std::pair<int, int>> typeAndCommand;  // in Index order, all at offset 0
    } cases[] = {
        {"at sunrise, before then after", {{1, 3}, {2, 5}}},
        {"at sunrise, after then before", {{2, 3}, {1, 5}}},
        {"at sunset, three of both kinds", {{4, 3}, {3, 5}, {4, 6}}},
        {"at sunrise, one of each between two of the other", {{1, 3}, {2, 5}, {2, 6}, {1, 7}}},
    };
    UnitNameTable names;
    for (const auto& c : cases) {
        db.Execute(QStringLiteral("DELETE * FROM Events"));
        int index = 0;
        std::vector<int> stored;
        for (const auto& [type, command] : c.typeAndCommand) {
            Add(1, ++index, 0, type, command, 0);
            stored.push_back(command);
        }
        for (int save = 1; save <= 2; ++save) {
            EventOutline o;
            BuildAstroPlaceholders(o, TimeStyle());
            PlaceAstroEvents(o, EventsStore::ReadAstronomic(db, 1), names, TimeStyle());
            EventsStore::ReplaceEvents(db, 1, true, EventsOfOutline(o, true, 1));
            std::vector<int> saved;
            for (const StoredEvent& e : All(1)) saved.push_back(e.command);
            EXPECT_EQ(saved, stored) << c.what << ", save " << save;
        }
    }
}

TEST_F(EventsStoreTest, ReplaceKeepsOtherKindsAndUnknownTypes) {
    Add(1, 1, 420, 0, 3, 5);
    Add(1, 1, -30, 3, 6, 0);
    Add(1, 2, 0, 9, 8, 0);
    EventsStore::ReplaceEvents(db, 1, true, {Ev(1, 1, 15, 2, 1, 1), Ev(2, 1, -15, 3, 2, 0)});
    auto rows = All(1);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], Ev(1, 1, 420, 0, 3, 5));
    EXPECT_EQ(rows[1], Ev(1, 1, 15, 2, 1, 1));
    EXPECT_EQ(rows[2], Ev(2, 1, -15, 3, 2, 0));
    EXPECT_EQ(rows[3], Ev(2, 1, 0, 9, 8, 0));
    EventsStore::ReplaceEvents(db, 1, false, {});
    rows = All(1);
    EXPECT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].type, 2);
}

TEST_F(EventsStoreTest, FailedInsertLeavesEventsAsTheyWere) {
    Add(1, 1, 420, 0, 3, 5);
    Add(1, 2, 480, 0, 4, 0);
    const auto before = All(1);
    // A value outside the field's 16-bit range fails the second insert.
    EXPECT_ANY_THROW(EventsStore::ReplaceEvents(db, 1, false, {Ev(1, 1, 60, 0, 1, 0), Ev(2, 1, 70, 0, 1, 1 << 20)}));
    EXPECT_EQ(All(1), before);
    EXPECT_EQ(jet::Workspace::Default().TransactionDepth(), 0);
}

TEST_F(EventsStoreTest, CopyScheduleByOption) {
    // Weekday: three timed, two astronomic; Weekend: one timed (Index 7) and one astronomic.
    for (int i = 1; i <= 3; ++i) Add(1, i, 60 * i, 0, i, i);
    Add(1, 4, -30, 1, 10, 0);
    Add(1, 5, 30, 4, 11, 0);
    Add(2, 7, 600, 0, 20, 0);
    Add(2, 2, -15, 3, 21, 0);
    const auto weekday = All(1);

    // Real time only, delete first: Weekend's astronomic event stays.
    EXPECT_EQ(EventsStore::CopySchedule(db, 1, 2, 0, 0), EventsStore::CopyOutcome::Copied);
    auto weekend = All(2);
    ASSERT_EQ(weekend.size(), 4u);
    EXPECT_EQ(weekend[0], Ev(1, 2, 60, 0, 1, 1));
    EXPECT_EQ(weekend[3], Ev(2, 2, -15, 3, 21, 0));

    // Both, delete first: exactly Weekday's five under its Index values.
    EXPECT_EQ(EventsStore::CopySchedule(db, 1, 2, 2, 0), EventsStore::CopyOutcome::Copied);
    weekend = All(2);
    ASSERT_EQ(weekend.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        StoredEvent e = weekday[i];
        e.schedule = 2;
        EXPECT_EQ(weekend[i], e);
    }

    // Append after the highest Index (5): 6..10.
    EXPECT_EQ(EventsStore::CopySchedule(db, 1, 2, 2, 1), EventsStore::CopyOutcome::Copied);
    weekend = All(2);
    ASSERT_EQ(weekend.size(), 10u);
    int maxIndex = 0;
    for (const auto& e : weekend) maxIndex = std::max(maxIndex, e.index);
    EXPECT_EQ(maxIndex, 10);

    // Onto itself: delete first keeps, append doubles.
    EXPECT_EQ(EventsStore::CopySchedule(db, 1, 1, 2, 0), EventsStore::CopyOutcome::Copied);
    EXPECT_EQ(All(1), weekday);
    EXPECT_EQ(EventsStore::CopySchedule(db, 1, 1, 2, 1), EventsStore::CopyOutcome::Copied);
    EXPECT_EQ(All(1).size(), 10u);

    // Nothing of the chosen kind: nothing deleted.
    Add(3, 1, -30, 1, 1, 0);
    Add(4, 1, 60, 0, 1, 0);
    EXPECT_EQ(EventsStore::CopySchedule(db, 3, 4, 0, 0), EventsStore::CopyOutcome::NothingToCopy);
    EXPECT_EQ(All(4).size(), 1u);
}

// Copy Schedule keeps to no count of the device's: a full schedule appended onto a full one three
// times holds 240. Appended onto itself again and again it doubles, and there what a project keeps
// in a schedule stops it: the copy that would pass it writes nothing; one that leaves the schedule
// no fuller still goes through.
TEST_F(EventsStoreTest, CopyScheduleAppendsPastSixtyUpToWhatAProjectKeeps) {
    for (int i = 1; i <= 40; ++i) Add(1, i, i, 0, 1, 1);
    for (int i = 41; i <= 60; ++i) Add(1, i, -i, 1, 2, 1);
    const auto weekday = All(1);
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(EventsStore::CopySchedule(db, 1, 2, 2, 1), EventsStore::CopyOutcome::Copied);
        EXPECT_EQ(All(2).size(), size_t(60 * k));
    }
    EXPECT_EQ(All(1), weekday);
    size_t held = 60;
    for (int k = 0; k < 20 && EventsStore::CopySchedule(db, 1, 1, 2, 1) == EventsStore::CopyOutcome::Copied; ++k) {
        held *= 2;
        ASSERT_EQ(All(1).size(), held);
    }
    EXPECT_LE(held, size_t(kMostKeptEvents));
    EXPECT_GT(2 * held, size_t(kMostKeptEvents));
    EXPECT_EQ(EventsStore::CopySchedule(db, 1, 1, 2, 1), EventsStore::CopyOutcome::PastTheLimit);
    EXPECT_EQ(All(1).size(), held);
    EXPECT_EQ(All(2).size(), 240u);
    EXPECT_EQ(EventsStore::CopySchedule(db, 1, 1, 2, 0), EventsStore::CopyOutcome::Copied);
    EXPECT_EQ(All(1).size(), held);
}

// What a project keeps in a schedule is 6000 events: a copy that fills Weekend to exactly that is
// taken, one that would make it 6001 writes nothing.
TEST_F(EventsStoreTest, CopyScheduleTakesAScheduleToWhatAProjectKeepsAndNotOnePast) {
    constexpr int kKept = 6000;
    jet::Workspace::Default().BeginTrans();
    for (int i = 1; i <= kKept - 60; ++i) Add(2, i, i % 1440, 0, 1, 1);
    jet::Workspace::Default().CommitTrans();
    for (int i = 1; i <= 60; ++i) Add(1, i, i, 0, 1, 1);
    Add(3, 1, 30, 0, 1, 1);
    EXPECT_EQ(EventsStore::CopySchedule(db, 1, 2, 2, 1), EventsStore::CopyOutcome::Copied);
    EXPECT_EQ(All(2).size(), size_t(kKept));
    EXPECT_EQ(EventsStore::CopySchedule(db, 3, 2, 2, 1), EventsStore::CopyOutcome::PastTheLimit);
    EXPECT_EQ(All(2).size(), size_t(kKept));
    // One fewer there, and the one event goes.
    db.Execute(QStringLiteral("DELETE FROM Events WHERE Schedule = 2 AND [Index] = 1"));
    EXPECT_EQ(EventsStore::CopySchedule(db, 3, 2, 2, 1), EventsStore::CopyOutcome::Copied);
    EXPECT_EQ(All(2).size(), size_t(kKept));
}

TEST_F(EventsStoreTest, UnitsAndAfterHours) {
    EXPECT_TRUE(EventsStore::SystemUnits(db).empty());
    db.Execute(QStringLiteral("UPDATE Units SET Type = 104, Name = ? WHERE ID = 3"), jet::Params{QStringLiteral("Lobby")});
    db.Execute(QStringLiteral("UPDATE Units SET Type = 104, Available = False WHERE ID = 4"));
    db.Execute(QStringLiteral("UPDATE Units SET Type = 108, Name = 'Hall' WHERE ID = 1"));
    const auto units = EventsStore::SystemUnits(db);
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0].first, 1);
    EXPECT_EQ(units[1].second, QStringLiteral("Lobby"));
    EXPECT_FALSE(EventsStore::AfterHoursEnabled(db));
    db.Execute(QStringLiteral("UPDATE SysData SET T24ModeEnabled = 1"));
    EXPECT_TRUE(EventsStore::AfterHoursEnabled(db));
    db.Execute(QStringLiteral("UPDATE SysData SET T24ModeEnabled = Null"));
    EXPECT_FALSE(EventsStore::AfterHoursEnabled(db));
    db.Execute(QStringLiteral("DELETE * FROM SysData"));
    EXPECT_FALSE(EventsStore::AfterHoursEnabled(db));
}

}  // namespace
