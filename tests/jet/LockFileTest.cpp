// The lock file beside a file: what goes wrong while it is taken is never dropped in silence.
#include "platform/jet/jet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace lockfile {
namespace {

QStringList gWarnings;
QtMessageHandler gPrevious = nullptr;

void Keep(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg || type == QtCriticalMsg) gWarnings << message;
}

// The warnings logged while it lives, kept instead of printed.
class KeptWarnings {
public:
    KeptWarnings() {
        gWarnings.clear();
        gPrevious = qInstallMessageHandler(Keep);
    }
    ~KeptWarnings() { qInstallMessageHandler(gPrevious); }
    KeptWarnings(const KeptWarnings&) = delete;
    KeptWarnings& operator=(const KeptWarnings&) = delete;
    QString All() const { return gWarnings.join(QLatin1Char('\n')); }
};

// Those who may read the file are given the right to read who holds it; where that cannot be done
// (the file's rights cannot be read: a name that leads round a circle of links), the lock still holds
// and the failure is logged, naming the lock file and why.
TEST(LockFile, AFailureToLetTheFilesReadersReadItIsLogged) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("site.tav"));
    ASSERT_EQ(::symlink("site.tav", QFile::encodeName(file).constData()), 0);
    const QString lockPath = dir.filePath(QStringLiteral(".site.tav.ldb"));
    jet::FileLock lock;
    QString warnings;
    {
        KeptWarnings kept;
        EXPECT_EQ(lock.Take(lockPath, file), jet::FileLock::Outcome::Taken);
        warnings = kept.All();
    }
    EXPECT_TRUE(lock.Held());
    EXPECT_TRUE(warnings.contains(QDir::toNativeSeparators(lockPath))) << "not logged: " << warnings.toStdString();
    EXPECT_TRUE(warnings.contains(QStringLiteral("circle of links"))) << warnings.toStdString();
    EXPECT_EQ(QFileInfo(lockPath).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    lock.Release();
    EXPECT_FALSE(QFileInfo::exists(lockPath));
}

}  // namespace
}  // namespace lockfile
