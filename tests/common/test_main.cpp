// Test main: the tests run on Qt's offscreen platform with one QApplication for the whole program.
// A prompt shown outside a PromptScript fails the running test instead of waiting for a click.
// An exception escaping an event handler is caught by the program's guard, as in the program.
// A warning Qt prints about the program's own widgets, models and objects fails the running test.
// No test is bounded by the wall clock: a watchdog cuts the program once it has made no progress (no
// test started or ended, no failure, no wait ended, nothing the simulator took) over many looks of
// its own time (common/Progress.h), naming the test it was in. What a test leaves in the temporary
// folder fails the program as it ends (common/Leftovers.h).
#include "Fixtures.h"
#include "Leftovers.h"
#include "Progress.h"
#include "PromptScript.h"
#include "QtWarnings.h"
#include "platform/appstyle.h"
#include "platform/guard.h"

#include <QApplication>
#include <QEventLoop>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <sys/stat.h>

namespace {

// Every test started or ended and every failure is a step of the program's progress.
class Steps : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& test) override {
        progress::Step(std::string(test.test_suite_name()) + "." + test.name());
    }
    void OnTestPartResult(const ::testing::TestPartResult&) override { progress::Step(); }
    void OnTestEnd(const ::testing::TestInfo& test) override {
        progress::Step(std::string("the end of ") + test.test_suite_name() + "." + test.name());
    }
};

// Started again by the watchdog's own test (TAV_TEST_HANG): one test that hangs, asleep in the event
// loop or spinning, and nothing else.
class Hangs : public ::testing::Test {
public:
    explicit Hangs(bool spinning) : spinning_(spinning) {}
    void TestBody() override {
        if (spinning_)
            for (volatile unsigned long n = 0;; n = n + 1) {
            }
        QEventLoop().exec();
    }

private:
    bool spinning_;
};

// Started again by the watchdog's own test (TAV_TEST_STARVED), on a processor others keep busy: one
// test that spins and makes a step each time its thread has had a look of the processor, then passes.
// Between two steps a look of its own time passes, and several looks of the wall.
class Starved : public ::testing::Test {
public:
    void TestBody() override {
        const auto processor = [] {
            timespec t{};
            ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
            return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
        };
        double next = processor() + progress::kLookSeconds;
        for (int steps = 0; steps < 2;) {
            if (processor() < next) continue;
            progress::Step("Watched.Starved");
            next += progress::kLookSeconds;
            ++steps;
        }
    }
};

// Started again by the check of leftovers' own test (TAV_TEST_LEAVE): one test that leaves a file, an
// empty folder and a folder whose name holds bytes that are no UTF-8 in the temporary folder.
class Leaves : public ::testing::Test {
public:
    void TestBody() override {
        const std::string folder = std::getenv("TMPDIR");
        if (std::FILE* f = std::fopen((folder + "/left.txt").c_str(), "w")) std::fclose(f);
        ::mkdir((folder + "/empty").c_str(), 0700);
        ::mkdir((folder + "/\xc9tudes").c_str(), 0700);
        ::mkdir((folder + "/\xc9tudes/inside").c_str(), 0700);
    }
};

// Started again by the watchdog's own test (TAV_TEST_RUNS_OTHERS): one test that runs this program
// again as a normal user several times in turn, each a run that takes its time (a second asleep,
// TAV_TEST_TAKES_ITS_TIME), and together more than the watchdog's looks.
class RunsOthersInTurn : public ::testing::Test {
public:
    void TestBody() override {
        for (int i = 0; i < 10; ++i) {
            const NormalUserRun run = RunAsNormalUser(QStringLiteral("Watched.TakesItsTime"), {{QStringLiteral("TAV_TEST_TAKES_ITS_TIME"), QStringLiteral("1")}});
            ASSERT_TRUE(run.ran) << run.why.toStdString();
            EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
        }
    }
};
class TakesItsTime : public ::testing::Test {
public:
    void TestBody() override { QTest::qWait(1000); }
};

}  // namespace

int main(int argc, char** argv) {
    // Started again as another run of the program (OtherRun): that run only.
    if (const int other = OtherRun::RunIfAsked(argc, argv); other >= 0) return other;
    // Started again as a run whose save is cut off (CutOffSave): that run only.
    if (const int cut = CutOffSaveIfAsked(argc, argv); cut >= 0) return cut;
    leftovers::WatchTemporaryFolder();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's own guard: a handler that throws fails its test with the guard's message.
    guard::GuardedApplication app(argc, argv);
    appstyle::Install();  // the program's style, as the program runs
    ::testing::InitGoogleTest(&argc, argv);
    if (const QByteArray hang = qgetenv("TAV_TEST_HANG"); !hang.isEmpty()) {
        const bool spinning = hang == "spinning";
        ::testing::RegisterTest("Watched", "Hangs", nullptr, nullptr, __FILE__, __LINE__,
                                [spinning]() -> ::testing::Test* { return new Hangs(spinning); });
        GTEST_FLAG_SET(filter, "Watched.Hangs");
    }
    if (!qEnvironmentVariableIsEmpty("TAV_TEST_TAKES_ITS_TIME")) {
        ::testing::RegisterTest("Watched", "TakesItsTime", nullptr, nullptr, __FILE__, __LINE__, []() -> ::testing::Test* { return new TakesItsTime; });
        GTEST_FLAG_SET(filter, "Watched.TakesItsTime");
    } else if (!qEnvironmentVariableIsEmpty("TAV_TEST_RUNS_OTHERS")) {
        ::testing::RegisterTest("Watched", "RunsOthersInTurn", nullptr, nullptr, __FILE__, __LINE__,
                                []() -> ::testing::Test* { return new RunsOthersInTurn; });
        GTEST_FLAG_SET(filter, "Watched.RunsOthersInTurn");
    }
    if (!qEnvironmentVariableIsEmpty("TAV_TEST_STARVED")) {
        ::testing::RegisterTest("Watched", "Starved", nullptr, nullptr, __FILE__, __LINE__, []() -> ::testing::Test* { return new Starved; });
        GTEST_FLAG_SET(filter, "Watched.Starved");
    }
    if (!qEnvironmentVariableIsEmpty("TAV_TEST_LEAVE")) {
        ::testing::RegisterTest("Watched", "Leaves", nullptr, nullptr, __FILE__, __LINE__, []() -> ::testing::Test* { return new Leaves; });
        GTEST_FLAG_SET(filter, "Watched.Leaves");
    }
    ::testing::UnitTest::GetInstance()->listeners().Append(new Steps);
    progress::StartWatchdog();
    ui::SetPromptHandler(FailUnscriptedPrompt);
    InstallQtWarningCheck();
    const int result = RUN_ALL_TESTS();
    ui::SetPromptHandler(nullptr);
    return result;
}
