#include "common/Progress.h"
#include "common/Leftovers.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace progress {

Patience::Patience(int looks) : looks_(looks) {}

bool Patience::Over() {
    if (over_) return true;
    const std::int64_t now = owntime::MonotonicNs();
    if (now < nextSample_) return false;
    // Sampled ten times a second of the wall at most. The count starts at the second look: most
    // waits are over within a tenth of a second, and a sample walks the whole process table (a wait
    // that starts counting late is only ever longer).
    const bool first = nextSample_ == 0;
    nextSample_ = now + 100000000;
    if (first) return false;
    if (!own_) {
        own_.emplace();
        return false;
    }
    over_ = own_->Seconds() >= looks_ * kLookSeconds;
    return over_;
}

bool Until(const std::function<bool()>& done, int looks) {
    if (done()) {
        Step();
        return true;
    }
    Patience patience(looks);
    // Wakes the event loop's wait, so that `done` and the patience are looked at between events.
    QTimer wake;
    wake.start(5);
    while (!done()) {
        if (patience.Over()) return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    Step();
    return true;
}

bool Blocking(const std::function<bool()>& done, const std::function<void(int ms)>& wait, int looks) {
    Patience patience(looks);
    while (!done()) {
        if (patience.Over()) return done();
        wait(50);
    }
    Step();
    return true;
}

bool Started(QProcess& process, int looks) {
    Blocking([&] { return process.state() != QProcess::Starting; }, [&](int ms) { process.waitForStarted(ms); }, looks);
    return process.state() == QProcess::Running || (process.state() == QProcess::NotRunning && process.error() != QProcess::FailedToStart);
}

bool Finished(QProcess& process, int looks) {
    return Blocking([&] { return process.state() == QProcess::NotRunning; }, [&](int ms) { process.waitForFinished(ms); }, looks);
}

Stall::Stall(std::function<void()> stuck, int looks, std::function<long long()> measure) {
    if (measure) seen_ = measure();
    QObject::connect(&timer_, &QTimer::timeout, [this, stuck = std::move(stuck), looks, measure = std::move(measure)] {
        const double now = own_.Seconds();
        if (now - lastLook_ < kLookSeconds) return;
        lastLook_ = now;
        const long long at = measure ? measure() : 0;
        if (measure && at != seen_) {
            seen_ = at;
            idle_ = 0;
            return;
        }
        if (++idle_ < looks) return;
        timer_.stop();
        stuck();
    });
    timer_.start(250);  // how often it samples, not how long it waits
}

bool Connected(QAbstractSocket& socket, int looks) {
    Blocking([&] { return socket.state() == QAbstractSocket::ConnectedState || socket.state() == QAbstractSocket::UnconnectedState; },
             [&](int ms) { socket.waitForConnected(ms); }, looks);
    return socket.state() == QAbstractSocket::ConnectedState;
}

// ---- the watchdog -------------------------------------------------------------------------------

namespace {

std::atomic<std::uint64_t> gSteps{0};
std::mutex gWhereMutex;
std::string gWhere;

}  // namespace

void Step() { gSteps.fetch_add(1, std::memory_order_relaxed); }

void Step(const std::string& where) {
    {
        std::lock_guard<std::mutex> lock(gWhereMutex);
        gWhere = where;
    }
    Step();
}

void StartWatchdog(int looks) {
    if (const char* env = std::getenv("TAV_TEST_WATCH_LOOKS"); env && std::atoi(env) > 0) looks = std::atoi(env);
    std::thread([looks] {
        owntime::OwnTime own;
        std::uint64_t seen = gSteps.load();
        double since = own.Seconds();  // the own time at the last step seen
        std::int64_t stepWall = owntime::MonotonicNs();
        for (;;) {
            ::usleep(1000000);  // how often it looks, not how long it lets the program be
            const double now = own.Seconds();
            const std::uint64_t steps = gSteps.load();
            if (steps != seen) {
                seen = steps;
                since = now;
                stepWall = owntime::MonotonicNs();
                continue;
            }
            if (now - since < looks * kLookSeconds) continue;
            std::string where;
            if (gWhereMutex.try_lock()) {
                where = gWhere;
                gWhereMutex.unlock();
            }
            char text[1024];
            const int n = std::snprintf(text, sizeof text,
                                        "\nNo progress over %d looks (%.0f s of the program's own time, %.0f s on the wall): "
                                        "no test ended and nothing was logged since the last step of %s. The program is cut.\n",
                                        looks, now - since, double(owntime::MonotonicNs() - stepWall) / 1e9,
                                        where.empty() ? "(no test)" : where.c_str());
            if (n > 0) (void)!::write(STDERR_FILENO, text, std::min<size_t>(size_t(n), sizeof text - 1));
            // What it started goes with it (a simulator keeps running when its control line closes).
            owntime::KillTree(::getpid(), false);
            // And its own folders (common/Leftovers.h): a cut run leaves no more than a run that ends.
            leftovers::RemoveFolders();
            ::_exit(124);
        }
    }).detach();
}

}  // namespace progress
