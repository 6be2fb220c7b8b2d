// The program's folders depend in one direction only. Every include line of the program's own
// sources (.h, .cpp and .c outside tests/ and tools/) is held against the table of layers below:
// a folder includes only the folders its row names (the subsystem folders may include one another's
// window-free modules); no folder includes another folder's forms, nor a header that pulls one in
// (a form is opened by name through the form registry); and no two folders reach each other, not
// even through others. tools/ (the simulator, the benchmarks, the generators) sit on top of it all.
#include "common/Fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The subsystem folders: one layer, between link/ and shell/.
const std::vector<std::string> kSubsystems = {"setup",    "scenes",   "accessories", "schedules", "transfer",
                                              "readback", "online",   "reports",     "wizard"};

// The layers, bottom up, as the folders each folder may include (its own aside).
std::map<std::string, std::vector<std::string>> LayerTable() {
    std::map<std::string, std::vector<std::string>> table = {
        {"platform", {}},
        {"app", {"platform"}},
        {"project", {"platform", "app"}},
        {"horarium", {"platform", "app"}},
        {"link", {"platform", "app", "project", "horarium"}},
    };
    const std::vector<std::string> belowSubsystems = {"platform", "app", "project", "horarium", "link"};
    std::vector<std::string> shell = belowSubsystems;
    for (const std::string& s : kSubsystems) {
        std::vector<std::string> uses = belowSubsystems;
        for (const std::string& peer : kSubsystems)
            if (peer != s) uses.push_back(peer);
        table[s] = uses;
        shell.push_back(s);
    }
    table["shell"] = shell;
    return table;
}

std::string Joined(const std::vector<std::string>& folders) {
    if (folders.empty()) return "no other folder";
    std::string text;
    for (const std::string& f : folders) text += (text.empty() ? "" : ", ") + f + "/";
    return text;
}

struct Include {
    std::string file;    // the including file, from the source folder ("link/SerialComm.cpp")
    std::string target;  // as the include line writes it ("schedules/Rs232.h")
};

class LayerCheck {
public:
    explicit LayerCheck(fs::path root) : root_(std::move(root)), table_(LayerTable()) { Read(); }

    // One line for each include or folder that goes against the layers.
    std::vector<std::string> Violations() const {
        std::vector<std::string> found = unplaced_;
        for (const Include& inc : includes_) {
            const std::string from = Folder(inc.file), to = Folder(inc.target);
            // A folder in no layer is told once, as such.
            if (from == to || !table_.count(from) || !table_.count(to)) continue;
            const std::vector<std::string>& uses = table_.at(from);
            if (std::find(uses.begin(), uses.end(), to) == uses.end()) {
                found.push_back(inc.file + ": #include \"" + inc.target + "\" runs against the layers: " + from +
                                "/ may include " + Joined(uses) +
                                " (bottom up: platform/ <- app/ <- project/, horarium/ <- link/ <- subsystems <- shell/)");
            } else if (const std::string form = FormPulledIn(inc.target, from); !form.empty()) {
                found.push_back(inc.file + ": #include \"" + inc.target + "\" reaches into another folder's forms (" + form +
                                " is a form): a form of another folder is opened by name through the form registry");
            }
        }
        for (const std::string& circle : FolderCircles()) found.push_back(circle);
        return found;
    }

    size_t FileCount() const { return files_.size(); }
    size_t IncludeCount() const { return includes_.size(); }

private:
    static std::string Folder(const std::string& path) { return path.substr(0, path.find('/')); }

    static std::string Text(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static bool IsSource(const fs::path& path) {
        const std::string ext = path.extension().string();
        return ext == ".h" || ext == ".cpp" || ext == ".c";
    }

    void Read() {
        for (const fs::directory_entry& top : fs::directory_iterator(root_)) {
            const std::string name = top.path().filename().string();
            // tests/ and tools/ stand outside the layers; a build folder holds generated sources.
            if (!top.is_directory() || name.empty() || name[0] == '.' || name == "tests" || name == "tools" ||
                fs::exists(top.path() / "CMakeCache.txt"))
                continue;
            bool hasSources = false;
            for (const fs::directory_entry& e : fs::recursive_directory_iterator(top.path())) {
                if (!e.is_regular_file() || !IsSource(e.path())) continue;
                hasSources = true;
                const std::string rel = fs::relative(e.path(), root_).generic_string();
                files_.insert(rel);
                for (const std::string& target : QuotedIncludes(e.path()))
                    if (target.find('/') != std::string::npos && fs::is_regular_file(root_ / target))
                        includes_.push_back({rel, target});
            }
            if (hasSources && !table_.count(name))
                unplaced_.push_back(name + "/: a folder of the program's sources in no layer of the table; place it there");
        }
    }

    static std::vector<std::string> QuotedIncludes(const fs::path& path) {
        static const std::regex line(R"re(^\s*#\s*include\s*"([^"]+)")re");
        std::vector<std::string> targets;
        std::istringstream in(Text(path));
        std::string l;
        std::smatch m;
        while (std::getline(in, l))
            if (std::regex_search(l, m, line)) targets.push_back(m[1]);
        return targets;
    }

    bool IsForm(const std::string& header) const {
        static const std::regex formClass(R"(public\s+forms::Form\b)");
        const std::string name = fs::path(header).filename().string();
        if ((name.rfind("frm", 0) == 0 && fs::path(name).extension() == ".h") || name == "mdiStart.h") return true;
        return std::regex_search(Text(root_ / header), formClass);
    }

    // The form header outside folder `from` that `header` is or includes, through the tree's own
    // includes; "" for none.
    std::string FormPulledIn(const std::string& header, const std::string& from) const {
        std::set<std::string> seen;
        std::vector<std::string> todo = {header};
        while (!todo.empty()) {
            const std::string h = todo.back();
            todo.pop_back();
            if (!seen.insert(h).second) continue;
            if (Folder(h) != from && IsForm(h)) return h;
            for (const std::string& next : QuotedIncludes(root_ / h))
                if (next.find('/') != std::string::npos && fs::is_regular_file(root_ / next)) todo.push_back(next);
        }
        return std::string();
    }

    // Each circle of folders once, with one include line for every step of it.
    std::vector<std::string> FolderCircles() const {
        std::map<std::string, std::map<std::string, Include>> uses;  // folder -> folder -> a witness
        for (const Include& inc : includes_) {
            const std::string from = Folder(inc.file), to = Folder(inc.target);
            if (from != to && !uses[from].count(to)) uses[from][to] = inc;
        }
        std::vector<std::string> circles;
        std::set<std::set<std::string>> reported;
        std::vector<std::string> path;
        std::set<std::string> done;
        std::function<void(const std::string&)> visit = [&](const std::string& folder) {
            path.push_back(folder);
            for (const auto& [to, witness] : uses[folder]) {
                const auto at = std::find(path.begin(), path.end(), to);
                if (at != path.end()) {
                    const std::vector<std::string> loop(at, path.end());
                    if (!reported.insert(std::set<std::string>(loop.begin(), loop.end())).second) continue;
                    std::string text = "the folders include each other in a circle:";
                    for (size_t i = 0; i < loop.size(); ++i) {
                        const Include& w = uses[loop[i]][loop[(i + 1) % loop.size()]];
                        text += " " + loop[i] + "/ -> " + loop[(i + 1) % loop.size()] + "/ (" + w.file + " includes \"" +
                                w.target + "\");";
                    }
                    circles.push_back(text);
                } else if (!done.count(to)) {
                    visit(to);
                }
            }
            path.pop_back();
            done.insert(folder);
        };
        for (const auto& [folder, targets] : uses)
            if (!done.count(folder)) visit(folder);
        return circles;
    }

    fs::path root_;
    std::map<std::string, std::vector<std::string>> table_;
    std::set<std::string> files_;
    std::vector<Include> includes_;
    std::vector<std::string> unplaced_;
};

TEST(Layers, EveryIncludeOfTheProgramKeepsTheLayerOrder) {
    const LayerCheck check{fs::path(TAV_SOURCE_DIR)};
    // The check read the program, not an empty folder.
    ASSERT_GT(check.FileCount(), 200u);
    ASSERT_GT(check.IncludeCount(), 800u);
    for (const std::string& violation : check.Violations()) ADD_FAILURE() << violation;
}

// The check itself, on a small tree holding one fault of each kind.
TEST(Layers, TheCheckNamesTheFileTheIncludeAndTheRule) {
    TempDir dir;
    const auto write = [&](const QString& path, const QByteArray& text) {
        QDir().mkpath(QFileInfo(dir.File(path)).path());
        QFile f(dir.File(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write("platform/ui.h", "#pragma once\n");
    write("app/Globals.cpp", "#include \"platform/ui.h\"\n#include \"shell/mdiStart.h\"\n");
    write("shell/mdiStart.h", "#pragma once\n");
    write("app/Globals.h", "#pragma once\n");
    write("schedules/frmEvent.h", "#pragma once\n");
    write("schedules/Outline.h", "#include \"schedules/frmEvent.h\"\n");
    write("schedules/Compile.h", "class Compile : public forms::Form {};\n");
    write("online/Events.cpp", "#include \"schedules/frmEvent.h\"\n#include \"scenes/Codes.h\"\n");
    write("reports/Sections.cpp", "#include \"schedules/Outline.h\"\n#include \"schedules/Compile.h\"\n");
    write("scenes/Codes.h", "#include \"online/Events.h\"\n");
    write("online/Events.h", "#pragma once\n");
    write("gadgets/Gadget.cpp", "#include \"app/Globals.h\"\n");
    write("tools/bench/bench.cpp", "#include \"shell/mdiStart.h\"\n");      // tools sit on top
    write("tests/shell/Test.cpp", "#include \"shell/mdiStart.h\"\n");       // tests stand outside
    write("build/shell/moc_x.cpp", "#include \"shell/mdiStart.h\"\n");      // generated
    write("build/CMakeCache.txt", "");

    const std::vector<std::string> found = LayerCheck(fs::path(dir.Path().toStdString())).Violations();
    const struct {
        const char* what;
        const char* expected;
    } cases[] = {
        {"an include up the layers", "app/Globals.cpp: #include \"shell/mdiStart.h\" runs against the layers: app/ may include platform/"},
        {"another subsystem's form", "online/Events.cpp: #include \"schedules/frmEvent.h\" reaches into another folder's forms"},
        {"a header that pulls a form in", "reports/Sections.cpp: #include \"schedules/Outline.h\" reaches into another folder's forms (schedules/frmEvent.h is a form)"},
        {"a form by its class", "reports/Sections.cpp: #include \"schedules/Compile.h\" reaches into another folder's forms"},
        {"a circle of folders", "the folders include each other in a circle:"},
        {"a folder in no layer", "gadgets/: a folder of the program's sources in no layer of the table"},
    };
    for (const auto& c : cases) {
        const bool seen = std::any_of(found.begin(), found.end(),
                                      [&](const std::string& v) { return v.rfind(c.expected, 0) == 0 || v.find(c.expected) != std::string::npos; });
        EXPECT_TRUE(seen) << c.what << ": nothing like \"" << c.expected << "\"";
    }
    const auto circle = std::find_if(found.begin(), found.end(), [](const std::string& v) { return v.find("circle") != std::string::npos; });
    ASSERT_NE(circle, found.end());
    EXPECT_NE(circle->find("online/ -> scenes/ (online/Events.cpp includes \"scenes/Codes.h\")"), std::string::npos) << *circle;
    EXPECT_NE(circle->find("scenes/ -> online/ (scenes/Codes.h includes \"online/Events.h\")"), std::string::npos) << *circle;
    // Six faults, each told once; tools/, tests/ and the build folder are not read.
    EXPECT_EQ(found.size(), 6u);
    for (const std::string& v : found) EXPECT_EQ(v.find("tools/"), std::string::npos) << v;
}

}  // namespace
