#include "common/Fixtures.h"
#include "common/Leftovers.h"
#include "common/Progress.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <cstdlib>
#include <memory>
#include <vector>
#include <sched.h>

namespace {

// Starts this test program again as a run of its own: the environment's GTEST_ variables (a shard's)
// left out, so that the run is the one test that `added` asks for.
// `before` is a command the run is started through ("taskset -c 0").
void StartThisProgram(QProcess& run, const QMap<QString, QString>& added, const QStringList& before = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& name : env.keys())
        if (name.startsWith(QLatin1String("GTEST_"))) env.remove(name);
    for (auto it = added.begin(); it != added.end(); ++it) env.insert(it.key(), it.value());
    run.setProcessEnvironment(env);
    if (before.isEmpty()) run.start(QCoreApplication::applicationFilePath(), {});
    else run.start(before.front(), before.mid(1) + QStringList{QCoreApplication::applicationFilePath()});
}

// A wait for what never comes ends after its looks of the program's own time, saying so (false);
// a guard without a measure of progress fires once its looks have passed, while the wait goes on.
TEST(ProgressWaits, AWaitForWhatNeverComesEndsAfterItsLooks) {
    int fired = 0;
    const progress::Stall guard([&] { ++fired; }, 1);
    EXPECT_FALSE(progress::Until([] { return false; }, 3));
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(progress::Until([&] { return fired == 1; }, 3));
}

// A test that makes no progress, asleep or spinning, is ended by its program's watchdog in words
// that name it, once the looks of the program's own time have passed.
TEST(ProgressWatchdog, EndsATestThatMakesNoProgressNamingIt) {
    for (const char* how : {"asleep", "spinning"}) {
        QProcess run;
        StartThisProgram(run, {{QStringLiteral("TAV_TEST_HANG"), QLatin1String(how)}, {QStringLiteral("TAV_TEST_WATCH_LOOKS"), QStringLiteral("3")}});
        ASSERT_TRUE(progress::Finished(run)) << how << ": the watchdog never ended it";
        const std::string told = QString::fromLocal8Bit(run.readAllStandardError()).toStdString();
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << how << "\n" << told;
        EXPECT_EQ(run.exitCode(), 124) << how << "\n" << told;
        EXPECT_NE(told.find("No progress over 3 looks"), std::string::npos) << how << "\n" << told;
        EXPECT_NE(told.find("Watched.Hangs"), std::string::npos) << how << ": the test is not named\n" << told;
    }
}

// A test that runs this program again as a normal user, many times in turn, makes progress with
// each run that ends: together they may take far more than the watchdog's looks, each run less.
TEST(ProgressWatchdog, ATestThatRunsTheProgramInTurnMakesProgressWithEachRun) {
    if (!RunningAsRoot()) GTEST_SKIP() << "only root runs the program as a normal user";
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    // Ten runs of a second asleep each, under a watchdog of eight looks.
    StartThisProgram(run, {{QStringLiteral("TAV_TEST_RUNS_OTHERS"), QStringLiteral("1")}, {QStringLiteral("TAV_TEST_WATCH_LOOKS"), QStringLiteral("8")}});
    ASSERT_TRUE(progress::Finished(run)) << "the run never ended";
    const std::string told = QString::fromLocal8Bit(run.readAll()).toStdString();
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << told;
    EXPECT_EQ(run.exitCode(), 0) << told;
    EXPECT_NE(told.find("[       OK ] Watched.RunsOthersInTurn"), std::string::npos) << told;
}

// What a test leaves in the temporary folder fails its program as it ends, named (a name of bytes
// that are no UTF-8 among them), and the program's own folder goes with it: the temporary folder it
// was given is as it found it.
TEST(Leftovers, WhatATestLeavesInTheTemporaryFolderFailsItsProgram) {
    const std::string given = std::getenv("TMPDIR");
    const std::vector<std::string> before = leftovers::Contents(given);
    QProcess run;
    StartThisProgram(run, {{QStringLiteral("TAV_TEST_LEAVE"), QStringLiteral("1")}});
    ASSERT_TRUE(progress::Finished(run)) << "the run never ended";
    const std::string told = run.readAllStandardError().toStdString();
    EXPECT_NE(run.readAllStandardOutput().indexOf("[       OK ] Watched.Leaves"), -1) << "the test itself did not pass";
    EXPECT_EQ(run.exitCode(), 1) << told;
    for (const char* left : {"  left.txt\n", "  empty\n", "  \\xC9tudes\n", "  \\xC9tudes/inside\n"})
        EXPECT_NE(told.find(left), std::string::npos) << "not named: " << left << "\n" << told;
    EXPECT_EQ(leftovers::Contents(given), before) << "the run's own temporary folder stays";
}

// A test program's configuration is its own: Qt's file dialog, shown and closed in a test, keeps its
// history there and never in the user's own configuration, which other test programs running at
// the same time would read and write too.
TEST(Leftovers, AFileDialogInATestLeavesTheUsersConfigurationAlone) {
    const QString own = qEnvironmentVariable("XDG_CONFIG_HOME");
    ASSERT_FALSE(own.isEmpty()) << "the test program has no configuration folder of its own";
    const QString users = QDir::homePath() + QStringLiteral("/.config/QtProject.conf");
    const auto bytes = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = bytes(users);
    const TempDir visited;
    {
        QFileDialog dialog(nullptr, QStringLiteral("Open"), visited.Path());
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.show();
        dialog.reject();
    }
    EXPECT_TRUE(QFile::exists(own + QStringLiteral("/QtProject.conf")));
    EXPECT_EQ(bytes(users), before) << "the user's own QtProject.conf was written";
}

// The first processor this process may run on.
int FirstProcessor() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 0;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set)) return cpu;
    return 0;
}

// The test program's watchdog counts the program's own time, not the wall's: a test starved of its
// processor by four others, which makes a step each look of its own time (several of the wall), runs
// to its end under a watchdog of two looks.
TEST(ProgressWatchdog, TheTestProgramsWatchdogCountsItsOwnTime) {
    const QStringList pinned{QStringLiteral("taskset"), QStringLiteral("-c"), QString::number(FirstProcessor())};
    const QStringList spin{QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("while :; do :; done")};
    std::vector<std::unique_ptr<QProcess>> starvers;
    for (int i = 0; i < 4; ++i) {
        starvers.push_back(std::make_unique<QProcess>());
        starvers.back()->start(pinned.front(), pinned.mid(1) + spin);
        ASSERT_TRUE(progress::Started(*starvers.back()));
    }
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    StartThisProgram(run, {{QStringLiteral("TAV_TEST_STARVED"), QStringLiteral("1")}, {QStringLiteral("TAV_TEST_WATCH_LOOKS"), QStringLiteral("2")}},
                     pinned);
    const bool finished = progress::Finished(run);
    for (auto& s : starvers) {
        s->kill();
        progress::Finished(*s);
    }
    ASSERT_TRUE(finished) << "the run never ended";
    const std::string told = QString::fromLocal8Bit(run.readAll()).toStdString();
    EXPECT_EQ(run.exitCode(), 0) << told;
    EXPECT_NE(told.find("[       OK ] Watched.Starved"), std::string::npos) << told;
}

// The runners' watchdog (tools/watchdog) ends a command that writes nothing over its looks, asleep
// or spinning, with what it started, starved of a processor or not; one that writes as it goes runs
// to its end, and gives its exit code, however long it runs. A command starved by others on its
// processor is given only the time it runs: between two lines it has half a look of the processor,
// which takes several looks of the wall while four others share it (a busy machine is never taken
// for a hang). The steps are the command's own work, never a length of the wall's.
TEST(ProgressWatchdog, TheRunnersWatchdogCountsTheCommandsOwnTime) {
    const QString watchdog = QStringLiteral(TAV_BINARY_DIR "/bin/watchdog");
    const QString cpu = QString::number(FirstProcessor());
    struct Case {
        const char* what;
        QStringList command;
        int code;
        bool cut;
        int starvers = 0;
    };
    const QStringList spin{QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("while :; do :; done")};
    // A line each time the shell has had another half a look of the processor (its user and system
    // time, /proc/PID/stat's 14th and 15th fields), `lines` lines, then exit 3.
    const auto working = [](int lines) {
        return QStringList{QStringLiteral("sh"), QStringLiteral("-c"),
                           QStringLiteral("step=$(($(getconf CLK_TCK) / 2)); next=$step; i=0; "
                                          "while [ $i -lt %1 ]; do "
                                          "read -r _ _ _ _ _ _ _ _ _ _ _ _ _ user system _ </proc/$$/stat; "
                                          "if [ $((user + system)) -ge $next ]; then i=$((i + 1)); echo $i; next=$((next + step)); fi; "
                                          "done; exit 3")
                               .arg(lines)};
    };
    const QStringList pinned{QStringLiteral("taskset"), QStringLiteral("-c"), cpu};
    const Case cases[] = {
        {"asleep", {QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("sleep 600 & echo $!; wait")}, 124, true},
        {"spinning", spin, 124, true},
        {"writing as it goes", working(6), 3, false},  // three looks in all
        {"starved", pinned + spin, 124, true, 2},
        {"starved, writing as it goes", pinned + working(3), 3, false, 4},
    };
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<QProcess>> starvers;
        for (int i = 0; i < c.starvers; ++i) {
            starvers.push_back(std::make_unique<QProcess>());
            starvers.back()->start(QStringLiteral("taskset"), pinned.mid(1) + spin);
            ASSERT_TRUE(progress::Started(*starvers.back())) << c.what;
        }
        QProcess run;
        run.start(watchdog, QStringList{QStringLiteral("--looks"), QStringLiteral("2"), QStringLiteral("--")} + c.command);
        const bool finished = progress::Finished(run);
        for (auto& s : starvers) {
            s->kill();
            progress::Finished(*s);
        }
        ASSERT_TRUE(finished) << c.what << ": the watchdog never ended it";
        const QString told = QString::fromLocal8Bit(run.readAllStandardError());
        const QString out = QString::fromLocal8Bit(run.readAllStandardOutput());
        EXPECT_EQ(run.exitCode(), c.code) << c.what << "\n" << told.toStdString() << out.toStdString();
        EXPECT_EQ(told.contains(QLatin1String("no progress over 2 looks")), c.cut) << c.what << "\n" << told.toStdString();
        if (!c.cut) EXPECT_TRUE(out.startsWith(QStringLiteral("1\n2\n3\n"))) << c.what << ": what it wrote was not passed on: " << out.toStdString();
        if (c.what == std::string("asleep")) {
            // What the command started went with it.
            const QString sleeper = out.section(QLatin1Char('\n'), 0, 0).trimmed();
            ASSERT_FALSE(sleeper.isEmpty()) << out.toStdString();
            QFile stat(QStringLiteral("/proc/%1/stat").arg(sleeper));
            EXPECT_TRUE(!stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z ")) << "what the command started still runs";
        }
    }
}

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
        EXPECT_TRUE(QFile::exists(QDir(QStringLiteral(TAV_TEST_APP_DIR)).filePath(QString::fromLatin1(name)))) << "the build made no " << name;
        EXPECT_TRUE(folder.Has(QString::fromLatin1(name))) << name;
    }
}

}  // namespace
