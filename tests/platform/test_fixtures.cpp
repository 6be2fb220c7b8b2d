#include "common/Fixtures.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

TEST(Fixtures, TempWinDirSetsAndRestoresTheEnvironment) {
    qputenv("TAVINOR_WINDIR", "/before");
    qunsetenv("TAVINOR_WORKDIR");
    {
        TempWinDir dirs;
        EXPECT_EQ(qEnvironmentVariable("TAVINOR_WINDIR"), dirs.WinDir());
        EXPECT_EQ(qEnvironmentVariable("TAVINOR_WORKDIR"), dirs.WorkDir());
        EXPECT_TRUE(QDir(dirs.WinDir()).exists());
        EXPECT_NE(dirs.WinDir(), dirs.WorkDir());
    }
    EXPECT_EQ(qEnvironmentVariable("TAVINOR_WINDIR"), QStringLiteral("/before"));
    EXPECT_FALSE(qEnvironmentVariableIsSet("TAVINOR_WORKDIR"));
    qunsetenv("TAVINOR_WINDIR");
}

TEST(Fixtures, TempProgramFolderCopiesWhatTheBuildMade) {
    TempProgramFolder folder;
    for (const char* name : {"mt_kpx.mdb", "TAVINOR.HLP", "strings.txt"}) {
        const bool built = QFile::exists(QDir(QStringLiteral(TAV_TEST_APP_DIR)).filePath(QString::fromLatin1(name)));
        EXPECT_EQ(folder.Has(QString::fromLatin1(name)), built) << name;
    }
}

}  // namespace
