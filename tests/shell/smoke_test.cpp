// The built program starts offscreen through the splash and the start screen to the main window and
// ends cleanly; it answers its command line without a display; laid out as an install, it runs
// from a prefix it does not write, on a project named on its command line.
#include "common/Fixtures.h"
#include "common/Progress.h"
#include "platform/folders.h"
#include "platform/jet/jet.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <filesystem>
#include <set>

namespace {

QString Program() { return QDir(TAV_TEST_APP_DIR).filePath("tavinor"); }

// The environment of a user's desktop session: no variable points the program at its files.
QProcessEnvironment UserEnvironment(const QString& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"TAVINOR_APPDIR", "TAVINOR_WINDIR", "TAVINOR_WORKDIR", "TAVINOR_AUTOSTART", "XDG_CONFIG_HOME",
                             "XDG_STATE_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        env.remove(name);
    env.insert("HOME", home);
    return env;
}

struct Outcome {
    int code = -1;
    bool finished = false;
    QString out, err;
};

Outcome RunProgram(const QString& program, const QStringList& arguments, const QProcessEnvironment& env) {
    QProcess process;
    process.setProcessEnvironment(env);
    // Started in the user's home, as a desktop starts it, and not in the test program's own current
    // folder: that may be one an earlier save moved it to and its test has removed since.
    process.setWorkingDirectory(env.value("HOME"));
    process.start(program, arguments);
    Outcome run;
    if (!progress::Started(process)) return run;
    run.finished = progress::Finished(process) && process.exitStatus() == QProcess::NormalExit;
    if (!run.finished) process.kill();
    run.code = process.exitCode();
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// An X server of a test's own. Xvfb picks a free display itself (-displayfd) and tells its number,
// so that runs beside this one never race for one; and a run of the program on it ends with the
// program's own exit code (xvfb-run's clean-up of its files, failing on a busy machine, told its
// own). No host may connect but this one, through the local socket.
class XServer {
public:
    XServer() {
        server_.setStandardErrorFile(QProcess::nullDevice());
        server_.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"});
        if (!progress::Started(server_)) return;
        QByteArray told;
        progress::Blocking([&] {
            told += server_.readAllStandardOutput();
            return told.contains('\n') || server_.state() != QProcess::Running;
        }, [&](int ms) { server_.waitForReadyRead(ms); });
        bool number = false;
        const int display = told.trimmed().toInt(&number);
        if (number && server_.state() == QProcess::Running) display_ = QStringLiteral(":%1").arg(display);
    }
    ~XServer() {
        if (server_.state() == QProcess::NotRunning) return;
        server_.terminate();
        if (!progress::Finished(server_)) server_.kill();
        server_.waitForFinished();
    }
    // ":<number>", or "" when the server did not start.
    const QString& Display() const { return display_; }

private:
    QProcess server_;
    QString display_;
};

// Every entry under a folder with its size and time: a write, even of a file made and removed
// again, changes a folder's time.
QStringList Manifest(const QString& root) {
    QStringList lines;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    lines << QStringLiteral(". %1").arg(QFileInfo(root).lastModified().toMSecsSinceEpoch());
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        lines << QStringLiteral("%1 %2 %3")
                     .arg(QDir(root).relativeFilePath(info.filePath()))
                     .arg(info.isDir() ? -1 : info.size())
                     .arg(info.lastModified().toMSecsSinceEpoch());
    }
    lines.sort();
    return lines;
}

void SetWritable(const QString& root, bool writable) {
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QStringList paths{root};
    while (it.hasNext()) paths << it.next();
    for (const QString& path : paths) {
        QFile::Permissions p = QFile::permissions(path);
        const QFile::Permissions write = QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther;
        QFile::setPermissions(path, writable ? (p | QFile::WriteOwner | QFile::WriteUser) : (p & ~write));
    }
}

QString Scalar(const QString& file, const QString& sql) {
    jet::Database db = jet::Workspace::Default().OpenDatabase(file, false, true);
    const QString value = db.Lookup(sql).toString();
    db.Close();
    return value;
}

// The platform chosen by the environment or on the command line, in each form the usage allows.
TEST(Program, StartsOffscreenAndEndsCleanly) {
    const QStringList platformChosen[] = {{}, {"-platform", "offscreen"}, {"--platform=offscreen"}};
    for (const QStringList& arguments : platformChosen) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        TempWinDir dirs;
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (arguments.isEmpty()) {
            env.insert("QT_QPA_PLATFORM", "offscreen");
        } else {
            for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
        }
        env.insert("TAVINOR_AUTOSTART", "edit");
        env.insert("TAVINOR_AUTOEXIT", "1");
        env.remove("TAVINOR_APPDIR");
        program.setProcessEnvironment(env);
        program.start(Program(), arguments);
        ASSERT_TRUE(progress::Started(program));
        ASSERT_TRUE(progress::Finished(program)) << "the program did not end";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
        // The exit saved the settings.
        QFile ini(QDir(dirs.WinDir()).filePath("tavinor.ini"));
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        EXPECT_TRUE(ini.readAll().contains("TelnetPort= 23"));
    }
}

// --help and --version are answered before anything needs a display, and so is a fault of the
// program's own words; an option the program does not know may be the window system's, so the
// application object is made (on the display) to take its own before any other option is a fault.
TEST(Program, AnswersItsCommandLineWithoutADisplay) {
    TempDir home;
    QProcessEnvironment env = UserEnvironment(home.Path());
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
    struct Case {
        QStringList arguments;
        int code;
        const char* out;
        const char* err;
    };
    const Case cases[] = {
        {{"--version"}, 0, "Tavinor ", ""},
        {{"-v"}, 0, "Tavinor ", ""},
        {{"--help"}, 0, "Usage: tavinor [options] [project]", ""},
        {{"-style", "fusion", "--help"}, 0, "Usage: tavinor [options] [project]", ""},
        {{"-display", ":99", "-v"}, 0, "Tavinor ", ""},
        {{"--bogus", "--help"}, 0, "Usage: tavinor [options] [project]", ""},
        {{"one.tav", "two.tav"}, 2, "", "Only one project can be opened at a time."},
    };
    for (const Case& c : cases) {
        const Outcome run = RunProgram(Program(), c.arguments, env);
        const std::string what = c.arguments.join(' ').toStdString();
        ASSERT_TRUE(run.finished) << what;
        EXPECT_EQ(run.code, c.code) << what << "\n" << run.err.toStdString();
        if (*c.out) { EXPECT_TRUE(run.out.startsWith(c.out)) << what << ": " << run.out.toStdString(); }
        if (*c.err) { EXPECT_TRUE(run.err.contains(c.err)) << what << ": " << run.err.toStdString(); }
    }
    EXPECT_TRUE(QDir(home.Path()).isEmpty()) << "answering the command line wrote nothing";
}

// The options Qt's application object takes are its own to take, as this system's Qt has them:
// those of every platform, and the X11 platform's own on an X display (the window system a desktop
// or a user passes them for: "-title x -nograb"). Given with an option nobody takes, only that one
// is told, exit 2, before any window; without it the program runs through its start and ends.
// Under another platform an X11 option is no option of the application's: it is told.
TEST(Program, HandsTheApplicationEveryOptionItTakes) {
    TempDir home;
    QProcessEnvironment env = UserEnvironment(home.Path());
    // The X11 cases' display is the test's own server, which asks for no key.
    for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XAUTHORITY"}) env.remove(name);
    env.insert("TAVINOR_AUTOSTART", "edit");
    env.insert("TAVINOR_AUTOEXIT", "1");
    const QString icon = QDir(TAV_SOURCE_DIR).filePath("data/desktop/icons/48x48/com.korvan.Tavinor.png");
    struct Case {
        const char* platform;  // the X11 platform on a display of its own, or offscreen
        QStringList options;
        const char* refused;   // the option nobody takes ("" none)
    };
    const Case cases[] = {
        {"offscreen", {"-reverse", "-session", "abc_123", "-qwindowtitle", "T", "-qwindowgeometry", "640x480+0+0", "-qwindowicon", icon,
                       "-testability", "-style", "fusion", "-widgetcount", "-qmljsdebugger=port:1234", "--platformtheme", "none"}, ""},
        {"offscreen", {"-title", "x"}, "title"},
        {"xcb", {"-title", "x", "-nograb"}, ""},
        {"xcb", {"-title", "x", "-icon", icon, "-testability", "-name", "n", "-visual", "TrueColor", "-nograb", "-dograb",
                 "-geometry", "640x480", "--platform=xcb", "-style=fusion"}, ""},
    };
    const XServer x;
    ASSERT_FALSE(x.Display().isEmpty()) << "Xvfb did not start";
    for (const Case& c : cases) {
        for (const bool bogus : {true, false}) {
            QStringList arguments = c.options;
            if (bogus) arguments << "--bogus";
            const std::string what = std::string(c.platform) + ": " + arguments.join(' ').toStdString();
            QStringList command = arguments;
            QProcessEnvironment runEnv = env;
            if (QLatin1String(c.platform) == QLatin1String("xcb"))
                runEnv.insert(QStringLiteral("DISPLAY"), x.Display());
            else
                command = QStringList{"-platform", c.platform} + arguments;
            const Outcome run = RunProgram(Program(), command, runEnv);
            ASSERT_TRUE(run.finished) << what << ": the program did not end";
            QStringList refused;
            if (*c.refused) refused << c.refused;
            if (bogus) refused << "bogus";
            if (!refused.isEmpty()) {
                // The parser's words for what nobody took: those alone are told.
                const QString told = refused.size() == 1 ? "Unknown option '" + refused.first() + "'."
                                                         : "Unknown options: " + refused.join(", ") + ".";
                EXPECT_EQ(run.code, 2) << what << "\n" << run.err.toStdString();
                EXPECT_TRUE(run.err.contains(told)) << what << ": " << run.err.toStdString();
            } else {
                EXPECT_EQ(run.code, 0) << what << "\n" << run.err.toStdString();
                EXPECT_FALSE(run.err.contains("Unknown option")) << what << ": " << run.err.toStdString();
            }
        }
    }
}

// A name the shell or the file manager passes is the file of that name, whatever its bytes: one
// that begins with ":" or "file:", one in Latin-1 or with bytes that are no text at all, one in a
// folder so named. The program opens it, saves it (the previous file becoming the backup beside it)
// and ends.
TEST(Program, OpensAndSavesTheFileItIsNamedWhateverItsBytes) {
    TempDir root;
    const std::string docs = QFile::encodeName(root.File("docs")).toStdString();
    const QString home = root.File("home");
    ASSERT_TRUE(QDir().mkpath(home));
    QProcessEnvironment env = UserEnvironment(home);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("TAVINOR_AUTOEXIT", "save");
    struct Case {
        const char* folder;  // below docs, as bytes
        const char* name;    // as bytes
        const char* backup;
    };
    const Case cases[] = {
        {"", ":x.tav", ":x.BAK"},
        {"", "file:x.tav", "file:x.BAK"},
        {"", "\xe9t\xe9.tav", "\xe9t\xe9.BAK"},
        {"", "\xff\xfe.tav", "\xff\xfe.BAK"},
        {"\xc9tudes", "House.tav", "House.BAK"},
    };
    const std::string program = QFile::encodeName(Program()).toStdString();
    // A shell word that printf turns back into the bytes.
    const auto octal = [](const QByteArray& bytes) {
        QString word;
        for (const char b : bytes) word += QStringLiteral("\\%1").arg(uint(quint8(b)), 3, 8, QChar('0'));
        return word;
    };
    const auto entries = [](const std::filesystem::path& folder) {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
        return names;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QByteArray(c.folder).toPercentEncoding().toStdString() + "/" + QByteArray(c.name).toPercentEncoding().toStdString());
        const std::filesystem::path folder = std::filesystem::path(docs) / c.folder;
        std::filesystem::create_directories(folder);
        const std::filesystem::path project = folder / c.name;
        std::filesystem::copy_file(QFile::encodeName(QDir(TAV_TEST_APP_DIR).filePath("mt_kpx.mdb")).toStdString(), project);
        std::filesystem::permissions(project, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        std::set<std::string> expected = entries(folder);
        expected.insert(c.backup);
        // Named as the shell passes it, relative to the folder it is run in, its bytes as they are.
        QProcess process;
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(QFile::decodeName(QByteArray::fromStdString(docs)));
        process.start("/bin/sh", {"-c", "cd \"./$(printf '%b' \"$1\")\" && exec \"$0\" \"$(printf '%b' \"$2\")\"",
                                   QString::fromStdString(program), octal(c.folder), octal(c.name)});
        ASSERT_TRUE(progress::Started(process));
        const bool finished = progress::Finished(process);
        if (!finished) process.kill();
        ASSERT_TRUE(finished) << "the program did not end";
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        EXPECT_EQ(entries(folder), expected) << "saved under another name, or not at all";
        // The saved file keeps the permissions of the one it replaced, whatever the bytes of its name.
        EXPECT_EQ(std::filesystem::status(project).permissions(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
}

// The program laid out as installed (bin/, its files in the install places relative to it) runs
// with no variable pointing at its files, opens the project named on its command line, saves it
// and ends; it writes only into the user's folders, never into its prefix, and runs as well from a
// prefix it cannot write.
TEST(Program, RunsFromAnInstalledPrefixItNeverWrites) {
    TempDir root;
    const QString prefix = root.File("prefix");
    const QDir bin(root.File("prefix/bin"));
    const QString data = QDir::cleanPath(bin.filePath(folders::DataFromExecutable()));
    const QString lib = QDir::cleanPath(bin.filePath(folders::LibraryFromExecutable()));
    for (const QString& folder : {bin.path(), data, lib}) ASSERT_TRUE(QDir().mkpath(folder));
    const QDir built(TAV_TEST_APP_DIR);
    for (const QString& name : built.entryList(QDir::Files)) {
        const QString to = name == "tavinor" ? bin.filePath(name)
                           : name.endsWith(".so") ? QDir(lib).filePath(name)
                                                  : QDir(data).filePath(name);
        ASSERT_TRUE(QFile::copy(built.filePath(name), to)) << name.toStdString();
    }
    ASSERT_TRUE(QFile::exists(QDir(data).filePath("mt_kpx.mdb")));
    ASSERT_TRUE(QFile::exists(QDir(lib).filePath("libhorarium.so")));

    const QString home = root.File("home");
    const QString docs = root.File("docs");
    ASSERT_TRUE(QDir().mkpath(home));
    ASSERT_TRUE(QDir().mkpath(docs));
    QProcessEnvironment env = UserEnvironment(home);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("TAVINOR_AUTOEXIT", "save");

    const QString program = bin.filePath("tavinor");
    for (const bool writable : {true, false}) {
        SCOPED_TRACE(writable ? "prefix writable" : "prefix read-only");
        const QString project = QDir(docs).filePath(writable ? "House.tav" : "Office.tav");
        ASSERT_TRUE(QFile::copy(QDir(data).filePath("mt_kpx.mdb"), project));
        QFile::setPermissions(project, QFile::ReadOwner | QFile::WriteOwner);
        const QString stampBefore = Scalar(project, "SELECT LastModified FROM SysData");
        SetWritable(prefix, writable);
        const QStringList before = Manifest(prefix);

        const Outcome version = RunProgram(program, {"--version"}, env);
        EXPECT_EQ(version.code, 0) << version.err.toStdString();
        EXPECT_TRUE(version.out.startsWith("Tavinor ")) << version.out.toStdString();

        const Outcome run = RunProgram(program, {project}, env);
        ASSERT_TRUE(run.finished) << "the program did not end";
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains("not readable")) << run.err.toStdString();
        // Saved: the previous file became the backup, and the saved one carries the time of saving.
        EXPECT_TRUE(QFile::exists(QFileInfo(project).path() + "/" + QFileInfo(project).completeBaseName() + ".BAK"));
        EXPECT_NE(Scalar(project, "SELECT LastModified FROM SysData"), stampBefore);
        // Written where a user's program writes: settings and the working folder.
        EXPECT_TRUE(QFile::exists(home + "/.config/tavinor.ini"));
        EXPECT_TRUE(QFile::exists(home + "/.local/state/tavinor/online.mdb"));
        EXPECT_EQ(Manifest(prefix), before) << "the program wrote into its prefix";
    }
    SetWritable(prefix, true);  // so the temporary folder can go
}

}  // namespace
