#include "Leftovers.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace leftovers {

namespace {

std::string gFolder;   // the program's own temporary folder (TMPDIR), inside the one it was given
std::string gRuntime;  // its runtime folder beside it, when it had none
std::string gConfig;   // its configuration folder beside it (XDG_CONFIG_HOME)

// A path as a line of text: the bytes of a name that are no printable ASCII as \xNN.
std::string Shown(const std::string& path) {
    std::string shown;
    for (const unsigned char c : path) {
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            shown += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            shown += hex;
        }
    }
    return shown;
}

// As the program ends: what is left fails it; the folders go either way.
void Check() {
    if (gFolder.empty()) return;
    const std::vector<std::string> left = Contents(gFolder);
    RemoveFolders();
    if (left.empty()) return;
    std::fflush(stdout);
    std::fprintf(stderr, "\nThe test program left behind in its temporary folder (TMPDIR, empty when it started):\n");
    for (const std::string& path : left) std::fprintf(stderr, "  %s\n", path.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

}  // namespace

void RemoveFolders() {
    std::error_code ignored;
    for (const std::string* folder : {&gFolder, &gRuntime, &gConfig})
        if (!folder->empty()) std::filesystem::remove_all(*folder, ignored);
}

std::vector<std::string> Contents(const std::string& folder) {
    std::vector<std::string> found;
    std::error_code error;
    const std::filesystem::path root(folder);
    for (auto it = std::filesystem::recursive_directory_iterator(root, std::filesystem::directory_options::skip_permission_denied, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        found.push_back(Shown(it->path().lexically_relative(root).native()));
    if (error) found.push_back(Shown(folder) + " (not read whole: " + error.message() + ")");
    std::sort(found.begin(), found.end());
    return found;
}

void WatchTemporaryFolder() {
    const char* given = std::getenv("TMPDIR");
    const std::string base = given && *given ? given : "/tmp";
    // A short name (common/Fixtures.h's TempDir's paths are in it).
    std::string folder = base + "/tavXXXXXX";
    if (!::mkdtemp(folder.data())) {
        std::fprintf(stderr, "The test program cannot make its temporary folder in %s: %s\n", base.c_str(), std::strerror(errno));
        std::exit(1);
    }
    // Open to every user as the machine's own is: a test may start the program as a normal user.
    ::chmod(folder.c_str(), 01777);
    gFolder = folder;
    ::setenv("TMPDIR", folder.c_str(), 1);
    // Without a session's runtime folder, Qt makes one in the temporary folder and leaves it there
    // ("runtime-root"): the program is given one of its own, beside it, that goes with it.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); !runtime || !*runtime) {
        std::string own = base + "/tavrunXXXXXX";
        if (::mkdtemp(own.data())) {
            gRuntime = own;
            ::setenv("XDG_RUNTIME_DIR", own.c_str(), 1);
        }
    }
    // Qt's own file dialog keeps its history in the user's configuration (QtProject.conf): a test
    // that shows one would write the real one, which every test program running at the same time
    // reads and writes too. Each program gets a folder of its own, beside its temporary folder.
    std::string config = base + "/tavcfgXXXXXX";
    if (::mkdtemp(config.data())) {
        gConfig = config;
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    }
    std::atexit(Check);
}

}  // namespace leftovers
