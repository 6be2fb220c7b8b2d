// The built program starts offscreen through the splash and the start screen to the main window and
// ends cleanly.
#include "common/Fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

TEST(Program, StartsOffscreenAndEndsCleanly) {
    TempWinDir dirs;
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("TAVINOR_AUTOSTART", "edit");
    env.insert("TAVINOR_AUTOEXIT", "1");
    env.remove("TAVINOR_APPDIR");
    program.setProcessEnvironment(env);
    program.start(QDir(TAV_TEST_APP_DIR).filePath("tavinor"), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    ASSERT_TRUE(program.waitForFinished(30000)) << "the program did not end";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    // The exit saved the settings.
    QFile ini(QDir(dirs.WinDir()).filePath("tavinor.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains("TelnetPort= 23"));
}
