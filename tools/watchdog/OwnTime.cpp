#include "tools/watchdog/OwnTime.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace owntime {

namespace {

// A small file of /proc read whole into `buffer`.
bool ReadSmall(const char* path, char* buffer, size_t size) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const ssize_t n = ::read(fd, buffer, size - 1);
    ::close(fd);
    if (n <= 0) return false;
    buffer[n] = '\0';
    return true;
}

bool Numeric(const char* name) {
    if (!*name) return false;
    for (const char* c = name; *c; ++c)
        if (!std::isdigit(static_cast<unsigned char>(*c))) return false;
    return true;
}

}  // namespace

std::int64_t MonotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

std::vector<pid_t> Tree(pid_t root) {
    std::vector<std::pair<pid_t, pid_t>> parents;  // pid, its parent
    if (DIR* proc = ::opendir("/proc")) {
        while (const dirent* e = ::readdir(proc)) {
            if (!Numeric(e->d_name)) continue;
            char path[64];
            char stat[512];
            std::snprintf(path, sizeof path, "/proc/%s/stat", e->d_name);
            if (!ReadSmall(path, stat, sizeof stat)) continue;
            // "pid (name) state ppid ...": the name may hold anything, so it is read after its last ')'.
            const char* close = std::strrchr(stat, ')');
            char state = 0;
            int parent = 0;
            if (!close || std::sscanf(close + 1, " %c %d", &state, &parent) != 2) continue;
            parents.emplace_back(static_cast<pid_t>(std::atol(e->d_name)), static_cast<pid_t>(parent));
        }
        ::closedir(proc);
    }
    std::vector<pid_t> tree;
    if (::kill(root, 0) == 0 || errno == EPERM) tree.push_back(root);
    for (size_t i = 0; i < tree.size(); ++i)
        for (const auto& [pid, parent] : parents)
            if (parent == tree[i] && std::find(tree.begin(), tree.end(), pid) == tree.end()) tree.push_back(pid);
    return tree;
}

void KillTree(pid_t root, bool withRoot) {
    // Stopped first, so that none starts another while the others are ended.
    const std::vector<pid_t> tree = Tree(root);
    for (const pid_t pid : tree)
        if (pid != root) ::kill(pid, SIGSTOP);
    for (const pid_t pid : Tree(root))
        if (pid != root) ::kill(pid, SIGKILL);
    if (withRoot) ::kill(root, SIGKILL);
}

OwnTime::OwnTime(pid_t root) : root_(root ? root : ::getpid()) {
    last_ = Sample();
    lastWall_ = MonotonicNs();
}

std::map<long, OwnTime::Times> OwnTime::Sample() const {
    std::map<long, Times> tasks;
    for (const pid_t pid : Tree(root_)) {
        char folder[64];
        std::snprintf(folder, sizeof folder, "/proc/%d/task", static_cast<int>(pid));
        DIR* dir = ::opendir(folder);
        if (!dir) continue;
        while (const dirent* e = ::readdir(dir)) {
            if (!Numeric(e->d_name)) continue;
            char path[96];
            char text[128];
            std::snprintf(path, sizeof path, "%s/%s/schedstat", folder, e->d_name);
            unsigned long long running = 0, waiting = 0;
            if (!ReadSmall(path, text, sizeof text) || std::sscanf(text, "%llu %llu", &running, &waiting) != 2) continue;
            tasks[std::atol(e->d_name)] = {running, waiting};
        }
        ::closedir(dir);
    }
    return tasks;
}

double OwnTime::Seconds() {
    const std::map<long, Times> now = Sample();
    const std::int64_t wall = MonotonicNs();
    std::int64_t waited = 0;   // every thread's run-queue wait since the last sample, summed
    std::int64_t busiest = 0;  // the processor time of the thread that got most
    for (const auto& [task, times] : now) {
        const auto before = last_.find(task);
        const Times was = before == last_.end() ? Times{} : before->second;
        waited += std::int64_t(times.waiting - std::min(times.waiting, was.waiting));
        busiest = std::max(busiest, std::int64_t(times.running - std::min(times.running, was.running)));
    }
    // Ready but not running is the machine's doing; asleep, waiting on a timer, a pipe or a device,
    // is the program's own. Summed over threads, a wait of two at once counts twice: a busy machine
    // is rather given too little time than too much.
    const std::int64_t given = std::max(std::max<std::int64_t>(0, wall - lastWall_ - waited), busiest);
    seconds_ += double(given) / 1e9;
    last_ = now;
    lastWall_ = wall;
    return seconds_;
}

}  // namespace owntime
