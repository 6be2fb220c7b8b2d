// The other run the lock-file tests stand beside is a run of its own, as another start of the
// program is: not a copy of this process made by fork, which would hold every file this run has
// open (its own lock among them) and could hang in the locks this run's other threads held.
#include "common/Fixtures.h"
#include "platform/jet/jet.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(OtherRunFixture, IsARunOfItsOwnHoldingNoneOfThisRunsFiles) {
    QTemporaryDir dir;
    const QString mineFile = dir.filePath(QStringLiteral("mine.tav"));
    const QString theirsFile = dir.filePath(QStringLiteral("theirs.tav"));
    jet::FileLock mine;
    ASSERT_EQ(mine.Take(jet::LockFilePath(mineFile), mineFile), jet::FileLock::Outcome::Taken);
    OtherRun other(jet::LockFilePath(theirsFile), theirsFile);
    ASSERT_TRUE(other.Holding());
    ASSERT_GT(other.Pid(), 0);

    const QString fds = QStringLiteral("/proc/%1/fd").arg(other.Pid());
    const QFileInfoList open = QDir(fds).entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
    ASSERT_FALSE(open.isEmpty()) << "cannot look at " << fds.toStdString();
    bool holdsTheirs = false;
    for (const QFileInfo& fd : open) {
        const std::string target = fd.symLinkTarget().toStdString();
        EXPECT_NE(target, QFileInfo(mine.Path()).absoluteFilePath().toStdString()) << "the other run holds this run's lock";
        holdsTheirs = holdsTheirs || target == QFileInfo(jet::LockFilePath(theirsFile)).absoluteFilePath().toStdString();
    }
    EXPECT_TRUE(holdsTheirs);
    mine.Release();
}

}  // namespace
