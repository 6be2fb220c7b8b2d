// Transactions after the engine failed: whatever SQLite did first (it rolls a whole transaction
// back after a full disk or an I/O error), the workspace's rollback and commit bring the layer back
// to order, its depth never drifts, and the next transaction is a fresh one whose work reaches the
// file. Faults are injected at the Nth write, and once for real on a small full disk.
#include "common/Fixtures.h"
#include "fixture.h"
#include "platform/jet/jet_internal.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>

using namespace jettest;
using jet::Workspace;

namespace {

// What another program reading the file sees (committed rows only).
long CommittedRows(const QString& path) {
    sqlite3* db = nullptr;
    long n = -1;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM T", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return n;
}

class JetFaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A workspace transaction spans every open database, and the faults count the writes of
        // all of them: one left open by an earlier test (a handle kept in a global) would move
        // the fault to another write.
        for (jet::Database d : Ws().Databases()) d.Close();
        path_ = MakeDatabase(dir_.filePath("t.tav"), {"CREATE TABLE T (X LONG, B MEMO)"});
        db_ = Ws().OpenDatabase(path_);
    }
    void TearDown() override {
        jet::ClearFault();
        for (int k = 0; k < 6 && Ws().TransactionDepth() > 0; ++k) {
            try {
                Ws().Rollback();
            } catch (const jet::Error&) {
            }
        }
        for (jet::Database d : Ws().Databases()) d.Close();
    }
    void Insert(int x) { db_.Execute("INSERT INTO T (X) VALUES (?)", jet::Params{x}); }

    QTemporaryDir dir_;
    QString path_;
    jet::Database db_;
};

struct FaultCase {
    const char* name;
    int code;
    bool engineRollsBack;
    int depth;       // transactions open when the fault hits (1 or nested 2)
    int statement;   // the write that fails
};

class JetFaultCases : public JetFaultTest, public ::testing::WithParamInterface<FaultCase> {};

// The caller's pattern: begin, write, and on an error roll back. Afterwards nothing of the failed
// work is in the file, no transaction is open, and a fresh edit commits and reaches the file.
TEST_P(JetFaultCases, AFailedTransactionLeavesNothingOpenAndTheNextOneLands) {
    const FaultCase c = GetParam();
    Insert(1);
    jet::InjectFault({c.statement, c.code, c.engineRollsBack, false});
    bool failed = false;
    try {
        for (int level = 0; level < c.depth; ++level) Ws().BeginTrans();
        for (int x = 10; x < 14; ++x) Insert(x);
        for (int level = 0; level < c.depth; ++level) Ws().CommitTrans();
    } catch (const jet::Error&) {
        failed = true;
        // Each caller that began a level rolls back what it began; none of these may throw.
        for (int k = 0; k < 6 && Ws().TransactionDepth() > 0; ++k) EXPECT_NO_THROW(Ws().Rollback());
    }
    EXPECT_TRUE(failed);
    EXPECT_EQ(1, jet::InjectedFaultsRaised());
    EXPECT_EQ(0, Ws().TransactionDepth());
    EXPECT_TRUE(sqlite3_get_autocommit(db_.impl()->db)) << "the connection still holds a transaction";
    EXPECT_EQ(1, CommittedRows(path_));

    // The next edit, in a transaction and on its own, lands in the file.
    Ws().BeginTrans();
    Insert(2);
    Ws().CommitTrans();
    Insert(3);
    EXPECT_EQ(3, CommittedRows(path_));
    // So does one made through a handle opened afresh (a working copy opened again after a save).
    db_.Close();
    db_ = Ws().OpenDatabase(path_);
    Insert(4);
    EXPECT_EQ(4, CommittedRows(path_));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, JetFaultCases,
    ::testing::Values(FaultCase{"FullDiskEngineRolledBack", SQLITE_FULL, true, 1, 2},
                      FaultCase{"IoErrorTransactionKept", SQLITE_IOERR, false, 1, 3},
                      FaultCase{"FullDiskAtTheCommit", SQLITE_FULL, true, 1, 5},
                      FaultCase{"FullDiskAtTheCommitTransactionKept", SQLITE_FULL, false, 1, 5},
                      FaultCase{"NestedFullDiskEngineRolledBack", SQLITE_FULL, true, 2, 2},
                      FaultCase{"NestedIoErrorTransactionKept", SQLITE_IOERR, false, 2, 4}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// An inner level whose work the engine threw away cannot be committed by the outer level as if
// nothing happened: the outer commit fails, keeps nothing, and what the outer caller wrote after
// the inner failure is not committed on its own either.
TEST_F(JetFaultTest, AnOuterCommitAfterTheEngineRolledBackFailsAndKeepsNothing) {
    Ws().BeginTrans();
    Insert(1);
    Ws().BeginTrans();
    jet::InjectFault({1, SQLITE_FULL, true, false});
    EXPECT_JET_ERROR(3035, Insert(2));
    EXPECT_NO_THROW(Ws().Rollback());
    EXPECT_EQ(1, Ws().TransactionDepth());
    Insert(3);  // the outer caller goes on
    EXPECT_EQ(0, CommittedRows(path_));
    EXPECT_JET_ERROR(jet::errNoTransaction, Ws().CommitTrans());
    EXPECT_EQ(0, Ws().TransactionDepth());
    EXPECT_EQ(0, CommittedRows(path_));
    Ws().BeginTrans();
    Insert(5);
    Ws().CommitTrans();
    EXPECT_EQ(1, CommittedRows(path_));
}

// A full disk, for real: a small tmpfs filled up, a transaction that fails on it, then space freed.
TEST_F(JetFaultTest, ARealFullDiskThenFreedSpace) {
    SmallDisk disk(384);
    ASSERT_TRUE(disk.Mounted()) << disk.Why().toStdString();
    db_.Close();
    const QString path = MakeDatabase(disk.File("w.tav"), {"CREATE TABLE T (X LONG, B MEMO)"});
    jet::Database db = Ws().OpenDatabase(path);
    const QString big(10000, QChar('z'));
    db.Execute("INSERT INTO T (X, B) VALUES (0, ?)", jet::Params{big});
    disk.Fill();
    bool failed = false;
    try {
        Ws().BeginTrans();
        for (int x = 1; x < 80; ++x) db.Execute("INSERT INTO T (X, B) VALUES (?, ?)", jet::Params{x, big});
        Ws().CommitTrans();
    } catch (const jet::Error& e) {
        failed = true;
        EXPECT_TRUE(e.Number() == 3035 || e.Number() == 3043) << e.Number() << " " << e.Description().toStdString();
        for (int k = 0; k < 6 && Ws().TransactionDepth() > 0; ++k) EXPECT_NO_THROW(Ws().Rollback());
    }
    ASSERT_TRUE(failed) << "the disk did not fill";
    EXPECT_EQ(0, Ws().TransactionDepth());
    EXPECT_EQ(1, CommittedRows(path));
    disk.Free();
    Ws().BeginTrans();
    db.Execute("INSERT INTO T (X, B) VALUES (100, 'after')");
    Ws().CommitTrans();
    db.Close();
    db = Ws().OpenDatabase(path);
    EXPECT_EQ(2, CommittedRows(path));
    EXPECT_EQ("after", db.Lookup("SELECT B FROM T WHERE X = 100").toString());
    db.Close();
}

TEST(JetLockFile, IsReadableByItsOwnerOnly) {
    QTemporaryDir dir;
    const QString p = MakeDatabase(dir.filePath("a.tav"), {"CREATE TABLE T (X LONG)"});
    jet::Database db = Ws().OpenDatabase(p);
    const QFileInfo lock(jet::LockFilePath(p));
    ASSERT_TRUE(lock.exists());
    EXPECT_EQ(QFileDevice::ReadOwner | QFileDevice::WriteOwner,
              lock.permissions() & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                    QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                    QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther));
    db.Close();
}

// A lock file names its holder and holds as long as its run lives: another run (a process of its
// own) is told it is held, and by whom; once that run has ended without removing it (killed), the
// file is no news and is taken over; released, it goes.
TEST(JetLockFile, TellsALiveHolderFromOneThatEnded) {
    QTemporaryDir dir;
    const QString p = dir.filePath("shared.tav");
    const QString lockPath = jet::LockFilePath(p);
    OtherRun other(lockPath, p);
    ASSERT_TRUE(other.Holding());

    jet::LockHolder holder;
    EXPECT_TRUE(jet::HeldByAnotherRun(lockPath, &holder));
    EXPECT_EQ(holder.pid, other.Pid());
    EXPECT_EQ(holder.host, QSysInfo::machineHostName());
    EXPECT_FALSE(holder.user.isEmpty());
    EXPECT_EQ(QFileInfo(holder.file), QFileInfo(p));
    jet::FileLock mine;
    EXPECT_EQ(mine.Take(lockPath, p), jet::FileLock::Outcome::HeldElsewhere);
    EXPECT_EQ(mine.Holder().pid, other.Pid());
    EXPECT_FALSE(mine.Held());

    other.Kill();
    EXPECT_TRUE(QFileInfo::exists(lockPath)) << "the ended run's lock file is gone by itself";
    EXPECT_FALSE(jet::HeldByAnotherRun(lockPath));
    EXPECT_EQ(mine.Take(lockPath, p), jet::FileLock::Outcome::Taken);
    EXPECT_TRUE(mine.Held());
    EXPECT_FALSE(jet::HeldByAnotherRun(lockPath)) << "this run's own lock counts as another's";
    mine.Release();
    EXPECT_FALSE(QFileInfo::exists(lockPath));
}

// A write the engine cannot make because the file's journal cannot be made (its name leads into a
// folder that is not there) is told by the database's name, never by the statement's text in its
// place.
TEST(JetErrors, AWriteThatCannotOpenItsFileNamesTheDatabase) {
    QTemporaryDir dir;
    const QString p = MakeDatabase(dir.filePath("House.tav"), {"CREATE TABLE T (N TEXT(20))"});
    jet::Database db = Ws().OpenDatabase(p);
    ASSERT_TRUE(QFile::link(dir.filePath("gone/journal"), p + "-journal"));
    try {
        db.Execute("UPDATE T SET N = 'x'");
        db.Execute("INSERT INTO T (N) VALUES ('y')");
        ADD_FAILURE() << "the write went through";
    } catch (const vb::Error& e) {
        EXPECT_FALSE(e.Description().contains("INSERT")) << e.Description().toStdString();
        EXPECT_TRUE(e.Description().contains(p)) << e.Description().toStdString();
    }
    try {
        db.Close();
    } catch (const vb::Error&) {
    }
}

// Jet's wildcards are * and ?; SQLite's % and _ in the text are plain characters.
TEST(JetLike, PercentAndUnderscoreInThePatternAreTakenLiterally) {
    QTemporaryDir dir;
    const QString p = MakeDatabase(dir.filePath("a.tav"), {"CREATE TABLE T (N TEXT(20))"});
    jet::Database db = Ws().OpenDatabase(p);
    for (const char* n : {"A_B1", "AXB2", "A%B3", "AYB4"}) db.Execute("INSERT INTO T (N) VALUES (?)", jet::Params{QString(n)});
    auto names = [&](const QString& sql, const jet::Params& params = {}) {
        QStringList out;
        jet::Recordset rs = db.OpenRecordset(sql, params, jet::dbOpenSnapshot);
        for (; !rs.AtEOF(); rs.MoveNext()) out << rs.Value("N").toString();
        return out.join(',');
    };
    EXPECT_EQ("A_B1", names("SELECT N FROM T WHERE N LIKE 'A_B*' ORDER BY N"));
    EXPECT_EQ("A%B3", names("SELECT N FROM T WHERE N LIKE 'A%B*' ORDER BY N"));
    EXPECT_EQ("A_B1", names("SELECT N FROM T WHERE N LIKE ? ORDER BY N", {QString("A_B*")}));
    EXPECT_EQ("A%B3,A_B1,AXB2,AYB4", names("SELECT N FROM T WHERE N LIKE 'A?B*' ORDER BY N"));
    db.Close();
    EXPECT_EQ(R"(SELECT "N" FROM "T" WHERE ("N" LIKE 'A\_B%' ESCAPE '\'))",
              jet::TranslateSql("SELECT N FROM T WHERE N LIKE 'A_B*'"));
}

}  // namespace
