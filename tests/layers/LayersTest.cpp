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
    std::string file;     // the including file, from the source folder ("link/SerialComm.cpp")
    std::string written;  // as the include line writes it, with its delimiters ("<../shell/Router.h>")
    std::string target;   // the file it names, from the source folder ("shell/Router.h")
};

// One include line of a source: its spelling inside the delimiters and whether they are <>.
struct IncludeLine {
    bool angled = false;
    std::string spelling;
    std::string Written() const { return angled ? "<" + spelling + ">" : "\"" + spelling + "\""; }
};

std::vector<IncludeLine> IncludeLines(const std::string& text) {
    static const std::regex line(R"re(^\s*#\s*include\s*([<"])([^>"]+)[>"])re");
    std::vector<IncludeLine> found;
    std::istringstream in(text);
    std::string l;
    std::smatch m;
    while (std::getline(in, l))
        if (std::regex_search(l, m, line)) found.push_back({m[1] == "<", m[2]});
    return found;
}

// Where an include of `file` (from the source folder) leads, as the compiler looks: a "" include
// in the including file's own folder first, then in the source folder (the include path of the
// program's own sources); a <> include in the source folder. Returns the file from the source
// folder ("../..." when the spelling climbs out of it to a file there); "" when it names no file
// there (a system or Qt header, a generated one).
std::string ResolveInclude(const fs::path& root, const std::string& file, const IncludeLine& inc) {
    std::vector<fs::path> bases;
    if (!inc.angled) bases.push_back(fs::path(file).parent_path());
    bases.push_back(fs::path());
    for (const fs::path& base : bases) {
        const fs::path rel = (base / inc.spelling).lexically_normal();
        if (fs::is_regular_file(root / rel)) return rel.generic_string();
    }
    return std::string();
}

class LayerCheck {
public:
    explicit LayerCheck(fs::path root) : root_(std::move(root)), table_(LayerTable()) { Read(); }

    // One line for each include or folder that goes against the layers.
    std::vector<std::string> Violations() const {
        std::vector<std::string> found = unplaced_;
        for (const Include& inc : includes_) {
            const std::string from = Folder(inc.file), to = Folder(inc.target);
            // A folder of sources in no layer is told once, as such.
            if (from == to || !table_.count(from)) continue;
            const std::string line = inc.file + ": #include " + inc.written +
                                     (inc.written.substr(1, inc.written.size() - 2) == inc.target ? "" : " (" + inc.target + ")");
            if (to == "..") {
                found.push_back(line + " reaches out of the source folder: the program includes its own files and the system's");
                continue;
            }
            if (!table_.count(to)) {
                found.push_back(line + " reaches " + to + "/, a folder in no layer of the table: the program never includes it");
                continue;
            }
            const std::vector<std::string>& uses = table_.at(from);
            if (std::find(uses.begin(), uses.end(), to) == uses.end()) {
                found.push_back(line + " runs against the layers: " + from + "/ may include " + Joined(uses) +
                                " (bottom up: platform/ <- app/ <- project/, horarium/ <- link/ <- subsystems <- shell/)");
            } else if (const std::string form = FormPulledIn(inc.target, from); !form.empty()) {
                found.push_back(line + " reaches into another folder's forms (" + form +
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
                for (const IncludeLine& inc : IncludeLines(Text(e.path())))
                    if (const std::string target = ResolveInclude(root_, rel, inc); !target.empty())
                        includes_.push_back({rel, inc.Written(), target});
            }
            if (hasSources && !table_.count(name))
                unplaced_.push_back(name + "/: a folder of the program's sources in no layer of the table; place it there");
        }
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
            for (const IncludeLine& inc : IncludeLines(Text(root_ / h)))
                if (const std::string next = ResolveInclude(root_, h, inc); !next.empty()) todo.push_back(next);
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
                        text += " " + loop[i] + "/ -> " + loop[(i + 1) % loop.size()] + "/ (" + w.file + " includes " +
                                w.written + ");";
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

// Every spelling of an include is followed to the file it names, as the compiler finds it, and held
// against the table: <> or "", through "./" and "../", with any spacing. A file of a folder in no
// layer, or out of the source folder, is an error; system and Qt headers (none of the tree's files)
// and generated ones are no concern of the check.
TEST(Layers, EverySpellingOfAnIncludeIsFollowedToItsFolder) {
    TempDir dir;
    const fs::path root = fs::path(dir.Path().toStdString()) / "src";
    const auto write = [&](const std::string& path, const std::string& text) {
        fs::create_directories((root / path).parent_path());
        std::ofstream(root / path, std::ios::binary) << text;
    };
    for (const char* header : {"shell/EditRouter.h", "app/Globals.h", "project/Local.h", "platform/jet/jet.h",
                               "tests/common/Fixtures.h", "schedules/frmEvent.h"})
        write(header, "#pragma once\n");
    write("schedules/Outline.h", "#include \"frmEvent.h\"\n");  // its own form, by the short spelling
    std::ofstream(root.parent_path() / "outside.h") << "#pragma once\n";

    const struct {
        const char* file;
        const char* text;
        const char* expected;  // what the one violation told of the file says; nullptr for none
    } cases[] = {
        {"project/Angled.cpp", "#include <shell/EditRouter.h>\n", "#include <shell/EditRouter.h> runs against the layers"},
        {"project/Climbing.cpp", "#include \"../shell/EditRouter.h\"\n",
         "#include \"../shell/EditRouter.h\" (shell/EditRouter.h) runs against the layers"},
        {"project/Dotted.cpp", "#include \"./../shell/./EditRouter.h\"\n", "(shell/EditRouter.h) runs against the layers"},
        {"project/deep/Deeper.cpp", "#include \"../../shell/EditRouter.h\"\n", "(shell/EditRouter.h) runs against the layers"},
        {"project/AngledClimbing.cpp", "#include <project/../shell/EditRouter.h>\n", "(shell/EditRouter.h) runs against the layers"},
        {"project/Spaced.cpp", "  #  include<shell/EditRouter.h>  // the router\n", "#include <shell/EditRouter.h> runs against the layers"},
        {"project/Tests.cpp", "#include \"../tests/common/Fixtures.h\"\n", "reaches tests/, a folder in no layer"},
        {"project/Out.cpp", "#include \"../../outside.h\"\n", "(../outside.h) reaches out of the source folder"},
        {"online/AngledForm.cpp", "#include <schedules/frmEvent.h>\n", "reaches into another folder's forms"},
        {"reports/PulledForm.cpp", "#include \"../schedules/Outline.h\"\n",
         "reaches into another folder's forms (schedules/frmEvent.h is a form)"},
        {"project/Same.cpp", "#include \"Local.h\"\n#include \"./Local.h\"\n", nullptr},
        {"project/Below.cpp", "#include <app/Globals.h>\n#include \"../app/Globals.h\"\n", nullptr},
        {"platform/Sub.cpp", "#include \"jet/jet.h\"\n", nullptr},
        {"project/System.cpp", "#include <QString>\n#include <vector>\n#include <sys/stat.h>\n#include \"moc_Generated.cpp\"\n", nullptr},
    };
    for (const auto& c : cases) write(c.file, c.text);

    const std::vector<std::string> found = LayerCheck(root).Violations();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<std::string> told;
        for (const std::string& v : found)
            if (v.rfind(std::string(c.file) + ": ", 0) == 0) told.push_back(v);
        if (!c.expected) {
            EXPECT_TRUE(told.empty()) << told.front();
            continue;
        }
        ASSERT_EQ(told.size(), 1u) << (told.empty() ? std::string("nothing told") : told.back());
        EXPECT_NE(told[0].find(c.expected), std::string::npos) << told[0];
    }
}

}  // namespace
