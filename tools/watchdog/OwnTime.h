// A program's own time: how a test, a wait or a runner tells a hang from a busy machine.
//
// A busy machine makes slow progress; a hang makes none. The program's own time is the time a
// process and every process it started were given by the machine: the time since the last look
// less the time their threads stood ready to run while the machine ran others' work (each thread's
// run-queue wait, /proc/<pid>/task/<tid>/schedstat), or the processor time the busiest thread got,
// whichever is more. On a machine three times as busy it runs three times slower than the wall; a
// process that waits on nothing of the machine's (a hang, asleep or spinning) has it run as on a
// quiet one. It is read from /proc through plain system calls, so a watchdog thread may read it
// beside a program that hangs, and a runner beside a program it started.
#pragma once

#include <cstdint>
#include <map>
#include <sys/types.h>
#include <vector>

namespace owntime {

// One look: this many seconds of the program's own time.
inline constexpr double kLookSeconds = 1.0;

class OwnTime {
public:
    explicit OwnTime(pid_t root = 0);  // 0: this process
    // Seconds of the program's own time since construction (each call takes a sample).
    double Seconds();

private:
    struct Times {
        std::uint64_t running = 0;  // nanoseconds on a processor
        std::uint64_t waiting = 0;  // nanoseconds ready to run, waiting for one
    };
    std::map<long, Times> Sample() const;
    pid_t root_;
    std::map<long, Times> last_;
    std::int64_t lastWall_ = 0;
    double seconds_ = 0;
};

// The process `root` and every process under it (children, theirs, ...), root first.
std::vector<pid_t> Tree(pid_t root);
// Ends every process under `root` at once (SIGKILL), root itself too when `withRoot`.
void KillTree(pid_t root, bool withRoot);
// The monotonic clock, in nanoseconds (what a look is sampled on, never what bounds one).
std::int64_t MonotonicNs();

}  // namespace owntime
