// Where the program writes: every file it stores goes to the user's own places (the settings file,
// the working folder in the state folder), never into the folder of its own files, which an install
// into the user's own prefix (~/.local, whose data folder is ~/.local/share/tavinor) leaves writable.
#include "app/GenericSupport.h"
#include "app/Globals.h"
#include "app/Preferences.h"
#include "common/Fixtures.h"
#include "platform/folders.h"
#include "platform/guard.h"
#include "project/ProjectPaths.h"
#include "readback/MemoryReadBack.h"
#include "transfer/BlockFiles.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include "QtPrint.h"

namespace {

// Sets (or with nullptr removes) environment variables for one test, then puts them back.
class Environment {
public:
    void Set(const char* name, const char* value) {
        if (!saved_.contains(name)) saved_.insert(name, {qEnvironmentVariableIsSet(name), qgetenv(name)});
        if (value) qputenv(name, value);
        else qunsetenv(name);
    }
    ~Environment() {
        for (auto it = saved_.begin(); it != saved_.end(); ++it) {
            if (it.value().first) qputenv(it.key().constData(), it.value().second);
            else qunsetenv(it.key().constData());
        }
    }

private:
    QHash<QByteArray, QPair<bool, QByteArray>> saved_;
};

class UserInstall : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* sub : {"home", "config", "state", "data/tavinor"}) ASSERT_TRUE(QDir().mkpath(root_.File(sub)));
        env_.Set("HOME", QFile::encodeName(root_.File("home")));
        env_.Set("XDG_CONFIG_HOME", QFile::encodeName(root_.File("config")));
        env_.Set("XDG_STATE_HOME", QFile::encodeName(root_.File("state")));
        env_.Set("XDG_DATA_HOME", QFile::encodeName(root_.File("data")));
        env_.Set("TAVINOR_WINDIR", nullptr);
        env_.Set("TAVINOR_WORKDIR", nullptr);
        // The program's files where `cmake --install --prefix ~/.local` puts them.
        env_.Set("TAVINOR_APPDIR", QFile::encodeName(root_.File("data/tavinor")));
    }

    static bool Inside(const QString& path, const QString& folder) {
        const QString f = QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) + QLatin1Char('/');
        return (QDir::cleanPath(QFileInfo(path).absoluteFilePath()) + QLatin1Char('/')).startsWith(f);
    }

    StartupScope startup_;  // the paths the start-up sets, put back for the tests that follow
    TempDir root_;
    Environment env_;
};

TEST_F(UserInstall, EveryFileTheProgramWritesIsOutsideItsOwnFolder) {
    InitAppPaths();
    LoadPreferences();
    EXPECT_EQ(gAppPath, root_.File("data/tavinor") + "/");
    EXPECT_EQ(gWorkDir, root_.File("state/tavinor") + "/");
    EXPECT_EQ(gIniPath.left(root_.File("config").size()), root_.File("config"));

    // Each path the program stores through.
    const struct {
        const char* what;
        QString path;
    } writers[] = {
        {"settings file", gIniPath},
        {"working folder", gWorkDir},
        {"working copy", WorkFile("~tav1000.tmp")},
        {"online database", gOnlineDBPath},
        {"communication log", gCommLogPath},
        {"error log", guard::LogFile()},
        {"reports folder", gReportsDir},
        {"transfer images", transfer::ImageFolder()},
        {"read-back log", readback::DefaultLogPath()},
    };
    for (const auto& w : writers) {
        EXPECT_FALSE(w.path.isEmpty()) << w.what;
        EXPECT_FALSE(Inside(w.path, gAppPath)) << w.what << ": " << w.path.toStdString();
        EXPECT_FALSE(Inside(gAppPath, w.path)) << w.what << ": " << w.path.toStdString();
    }
    EXPECT_EQ(guard::LogFile(), gWorkDir + "TavErrors.Log");
    EXPECT_EQ(QFileInfo(gWorkDir).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

// A state folder that is not there yet is made the owner's alone, as the base-directory rules ask.
TEST_F(UserInstall, AMissingStateFolderIsMadeTheOwnersAlone) {
    env_.Set("XDG_STATE_HOME", QFile::encodeName(root_.File("fresh/state")));
    InitAppPaths();
    EXPECT_EQ(gWorkDir, root_.File("fresh/state/tavinor") + "/");
    for (const QString& folder : {root_.File("fresh/state"), root_.File("fresh/state/tavinor")})
        EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeGroup | QFile::ExeOther),
                  QFile::Permissions())
            << folder.toStdString();
}

TEST_F(UserInstall, TheStateFolderIsTheUsersOrElseUnderHome) {
    EXPECT_EQ(UserStateFolder(), root_.File("state"));
    env_.Set("XDG_STATE_HOME", "relative/state");  // not absolute: ignored, as the base-directory rules say
    EXPECT_EQ(UserStateFolder(), root_.File("home") + "/.local/state");
    env_.Set("XDG_STATE_HOME", nullptr);
    EXPECT_EQ(UserStateFolder(), root_.File("home") + "/.local/state");
}

TEST(ProgramFiles, AreFoundFromTheProgramNeverTheCurrentFolder) {
    const QString saved = gAppPath;
    gAppPath.clear();
    EXPECT_EQ(AppFile("korvns.mdb"), QDir(folders::ProgramFolder()).filePath("korvns.mdb"));
    EXPECT_TRUE(QDir::isAbsolutePath(AppFile("korvns.mdb")));
    gAppPath = "/opt/elsewhere/";
    EXPECT_EQ(AppFile("korvns.mdb"), "/opt/elsewhere/korvns.mdb");
    gAppPath = saved;
}

}  // namespace
