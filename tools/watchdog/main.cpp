// watchdog: runs a command and ends it when it makes no progress, never because it is slow.
//
//   watchdog [--looks N] -- COMMAND [ARGUMENTS...]
//
// What the command writes on its standard output and error is passed on as it comes; each time it
// writes is progress. Once N looks (300 unless told) of the command's own time (OwnTime.h: the time
// the machine gave it and every process it started, a busy machine's run-queue waits left out) have
// passed without progress, every process of the command is ended, the watchdog says so on its
// standard error and exits with 124. Otherwise it exits as the command did (128 + the signal's
// number when a signal ended it).
#include "tools/watchdog/OwnTime.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: watchdog [--looks N] -- COMMAND [ARGUMENTS...]\n");
    return 2;
}

// Passes on what is there to read; false once the pipe is closed.
bool Pass(int from, int to, bool& progressed) {
    char buffer[65536];
    const ssize_t n = ::read(from, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    if (n <= 0) return false;
    progressed = true;
    for (ssize_t done = 0; done < n;) {
        const ssize_t w = ::write(to, buffer + done, size_t(n - done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) break;
        done += w;
    }
    return true;
}

// Ends everything the command started and returns only once all of it is gone: killed processes
// left orphaned come to the watchdog (it reaps for its descendants), and until they are reaped a
// caller that looks for them may still find them standing.
void EndEverythingStarted() {
    for (;;) {
        owntime::KillTree(::getpid(), false);
        pid_t reaped;
        while ((reaped = ::waitpid(-1, nullptr, WNOHANG)) > 0) {
        }
        if (reaped < 0 && errno == ECHILD) return;
        // What stands that it may not signal (another user's) it cannot end: not waited for.
        bool endable = false;
        for (const pid_t pid : owntime::Tree(::getpid()))
            if (pid != ::getpid() && ::kill(pid, 0) == 0) endable = true;
        if (!endable) return;
        ::usleep(10000);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int looks = 300;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--looks") == 0 && i + 1 < argc) looks = std::atoi(argv[++i]);
        else return Usage();
    }
    if (i + 1 >= argc || looks <= 0) return Usage();
    char** command = argv + i + 1;

    // What the command starts and leaves behind comes to the watchdog, which ends it.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) {
        std::perror("watchdog: pipe");
        return 125;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        std::perror("watchdog: fork");
        return 125;
    }
    if (child == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        ::close(out[0]), ::close(out[1]), ::close(err[0]), ::close(err[1]);
        ::execvp(command[0], command);
        std::fprintf(stderr, "watchdog: cannot run %s: %s\n", command[0], std::strerror(errno));
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    ::fcntl(out[0], F_SETFL, O_NONBLOCK);
    ::fcntl(err[0], F_SETFL, O_NONBLOCK);
    std::signal(SIGPIPE, SIG_IGN);

    owntime::OwnTime own;  // the watchdog's and everything under it
    double since = 0;  // the command's own time at its last progress
    const std::int64_t startWall = owntime::MonotonicNs();
    bool outOpen = true, errOpen = true;
    int status = 0;
    for (;;) {
        pollfd fds[2] = {{outOpen ? out[0] : -1, POLLIN, 0}, {errOpen ? err[0] : -1, POLLIN, 0}};
        // A look a second of the wall at most (how often it looks, not how long it lets the command be).
        const int ready = ::poll(fds, 2, 1000);
        bool progressed = false;
        if (ready > 0) {
            if (fds[0].revents) outOpen = Pass(out[0], STDOUT_FILENO, progressed);
            if (fds[1].revents) errOpen = Pass(err[0], STDERR_FILENO, progressed);
        }
        if (::waitpid(child, &status, WNOHANG) == child) {
            // Ended: what it left in the pipes is passed on (a process it started may hold them open).
            bool rest = true;
            while (rest && outOpen) {
                rest = false;
                outOpen = Pass(out[0], STDOUT_FILENO, rest);
            }
            rest = true;
            while (rest && errOpen) {
                rest = false;
                errOpen = Pass(err[0], STDERR_FILENO, rest);
            }
            break;
        }
        const double now = own.Seconds();
        if (progressed) {
            since = now;
            continue;
        }
        if (now - since < looks * owntime::kLookSeconds) continue;
        std::fprintf(stderr,
                     "\nwatchdog: no progress over %d looks (%.0f s of the command's own time, %.0f s on the wall since it "
                     "started): %s and everything it started are ended.\n",
                     looks, now - since, double(owntime::MonotonicNs() - startWall) / 1e9, command[0]);
        owntime::KillTree(::getpid(), false);
        ::waitpid(child, &status, 0);
        EndEverythingStarted();
        return 124;
    }
    // What it started and left running goes with it.
    EndEverythingStarted();
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 125;
}
