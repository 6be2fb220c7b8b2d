// Waits of the tests counted in the program's own time (tools/watchdog/OwnTime.h), never on the
// wall: a busy machine makes slow progress, a hang makes none. A wait for what the program or the
// simulator must do fails in words once it has waited many looks of that time; the test main's
// watchdog cuts a program that has made no step over far more.
#pragma once

#include <QAbstractSocket>
#include <QProcess>
#include <QTimer>

#include "tools/watchdog/OwnTime.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace progress {

using owntime::kLookSeconds;
using owntime::OwnTime;
// How many looks a wait for what the program or the simulator must do waits before it fails: far
// more than any of them takes under the sanitizers (milliseconds to a few seconds).
inline constexpr int kWaitLooks = 60;
// How many looks the test main lets pass without a step before it cuts the program (StartWatchdog).
inline constexpr int kWatchLooks = 300;

// A wait's patience: over once `looks` looks of the program's own time have passed since it was
// made. Over() samples at most ten times a second of the wall (the sampling reads /proc).
class Patience {
public:
    explicit Patience(int looks = kWaitLooks);
    bool Over();

private:
    int looks_;
    std::optional<OwnTime> own_;  // from the first look on (a wait that need not wait reads nothing)
    std::int64_t nextSample_ = 0;
    bool over_ = false;
};

// Runs the event loop until `done` holds. False when it did not hold within `looks` looks.
bool Until(const std::function<bool()>& done, int looks = kWaitLooks);
// The same without the event loop: `wait(ms)` waits in the caller's own blocking way (a
// QProcess's, a socket's) for at most ms, between looks at `done`.
bool Blocking(const std::function<bool()>& done, const std::function<void(int ms)>& wait, int looks = kWaitLooks);
// A process started (true), or failed to start (false: its error says why).
bool Started(QProcess& process, int looks = kWaitLooks);
// A process ended (true), or still running after `looks` looks (false).
bool Finished(QProcess& process, int looks = kWaitLooks);
// A socket that was told to connect is connected (true), or failed or still connecting (false).
bool Connected(QAbstractSocket& socket, int looks = kWaitLooks);

// While the event loop turns: looks at `measure` every look of the program's own time, and calls
// `stuck` once when `looks` looks in a row found it where the look before had (no progress). With
// no measure, nothing counts as progress: `stuck` comes after `looks` looks (a guard that ends a
// wait the test would otherwise wait out, with a line that tells it).
class Stall {
public:
    explicit Stall(std::function<void()> stuck, int looks = kWaitLooks, std::function<long long()> measure = {});
    Stall(const Stall&) = delete;
    Stall& operator=(const Stall&) = delete;

private:
    QTimer timer_;
    OwnTime own_;
    double lastLook_ = 0;
    long long seen_ = 0;
    int idle_ = 0;
};

// A step of the running test program: a test started or ended, a failure, a wait that ended, a line
// the simulator took. The test main's watchdog counts the program's own time since the last step.
void Step();
// The same, naming where the program is now (the test's name): the watchdog names it when it cuts.
void Step(const std::string& where);

// The test main's watchdog: a thread that takes a look every second of the wall and cuts the whole
// program (every process it started, then itself, exit code 124) once `looks` looks of its own time
// have passed without a step, saying so on standard error with the test it was in. A test program run
// by any runner (CTest, scripts/test-whole.sh, by hand) so ends a hang in words, where a slow
// machine only makes it slower. TAV_TEST_WATCH_LOOKS gives another number of looks.
void StartWatchdog(int looks = kWatchLooks);

}  // namespace progress
