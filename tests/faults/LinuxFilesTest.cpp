// Project files as Linux users keep them: reached through a symbolic link, under a second name (a
// hard link), a colleague's file in a folder their group shares, a named pipe or a device where a
// project is expected, a name too long for its lock file. A save writes the file the name stands for
// and leaves it the file it was (its link, its other names, its owner and group); one file under two
// names is one project; what is no file is told at once for what it is, and nothing waits on it.
// The colleague's file means something only between two users: run as root, the suite runs that case
// again as "nobody" on a file root made for it.
#include "FileValue.h"
#include "common/Fixtures.h"
#include "common/PromptScript.h"
#include "app/Globals.h"
#include "platform/files.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "project/ProjectFiles.h"
#include "project/ProjectGlobals.h"
#include "project/ProjectPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QString UnitName(const QString& file) { return FileValue(file, QStringLiteral("SELECT Name FROM Units WHERE ID = 1")).toString(); }

QByteArray N(const QString& path) { return QFile::encodeName(path); }

struct stat Stat(const QString& path) {
    struct stat st {};
    ::stat(N(path).constData(), &st);
    return st;
}

bool IsLink(const QString& path) {
    struct stat st {};
    return ::lstat(N(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

QStringList Messages(const PromptScript& script) {
    QStringList texts;
    for (const ui::Prompt& p : script.Seen())
        if (p.kind == ui::PromptKind::MsgBox) texts << p.text;
    return texts;
}

// Files of the program's own left in a folder (a new file of a save, a copy to fall back on).
QStringList LeftOvers(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("~tav*")}, QDir::Files | QDir::Hidden | QDir::System);
}

class LinuxFiles : public ::testing::Test {
protected:
    void SetUp() override {
        app_ = std::make_unique<TempProgramFolder>();
        if (!UseProgramFolder(*app_)) GTEST_SKIP() << "the build made no data files";
        gWorkDir = work_.Path() + QLatin1Char('/');
        ResetProjectState();
    }
    void TearDown() override {
        ResetProjectState();
        ui::SetMousePointer(ui::vbDefault);
    }

    // A project file from the template, its first unit named `unit`.
    void MakeProject(const QString& path, const QString& unit, unsigned mode = 0644) {
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(app_->File(QStringLiteral("mt_kpx.mdb")), path)) << path.toStdString();
        ASSERT_EQ(::chmod(N(path).constData(), mode), 0);
        jet::Database db = jet::Workspace::Default().OpenDatabase(path);
        db.Execute(QStringLiteral("UPDATE Units SET Name = ? WHERE ID = 1"), jet::Params{unit});
        db.Close();
        QFile::remove(jet::LockFilePath(path));
    }

    static void OpenAndEdit(const QString& path, const QString& edit) {
        {
            PromptScript none;
            ASSERT_EQ(OpenProjectFile(path), OpenOutcome::Opened) << path.toStdString();
        }
        gProjectDB.Execute(QStringLiteral("UPDATE Units SET Name = ? WHERE ID = 1"), jet::Params{edit});
        gSaved = vb::False;
    }

    static void SavesWithoutAWord() {
        PromptScript none;
        EXPECT_TRUE(SaveProjectCommand());
        EXPECT_EQ(gSaved, vb::True);
    }

    std::unique_ptr<TempProgramFolder> app_;
    TempDir work_;
    TempDir docs_;
};

// ---- a symbolic link ---------------------------------------------------------------------------

// links/site.tav -> ../real/site.tav: the save writes real/site.tav, which other people and tools
// open, keeps its backup beside it, and leaves the link a link; no file of the program's stays.
TEST_F(LinuxFiles, ASaveThroughALinkWritesTheFileItNamesAndTheLinkStays) {
    const QString real = docs_.File(QStringLiteral("real/site.tav"));
    const QString link = docs_.File(QStringLiteral("links/site.tav"));
    ASSERT_TRUE(QDir().mkpath(docs_.File(QStringLiteral("real"))));
    ASSERT_TRUE(QDir().mkpath(docs_.File(QStringLiteral("links"))));
    MakeProject(real, QStringLiteral("Before"));
    ASSERT_EQ(::symlink("../real/site.tav", N(link).constData()), 0);

    OpenAndEdit(link, QStringLiteral("First"));
    SavesWithoutAWord();
    gProjectDB.Execute(QStringLiteral("UPDATE Units SET Name = 'Second' WHERE ID = 1"));
    gSaved = vb::False;
    SavesWithoutAWord();  // the second save finds the file as the first left it

    EXPECT_TRUE(IsLink(link)) << "the link was cut off";
    EXPECT_EQ(QFile::symLinkTarget(link), real);
    EXPECT_EQ(UnitName(real), QStringLiteral("Second"));
    EXPECT_EQ(UnitName(docs_.File(QStringLiteral("real/site.BAK"))), QStringLiteral("First"));
    EXPECT_FALSE(QFileInfo::exists(docs_.File(QStringLiteral("links/site.BAK"))));
    EXPECT_EQ(gProjectPath, link) << "the project keeps the name it was opened by";
    EXPECT_EQ(LeftOvers(docs_.File(QStringLiteral("real"))), QStringList());
    EXPECT_EQ(LeftOvers(docs_.File(QStringLiteral("links"))), QStringList());
}

// ---- a hard link -------------------------------------------------------------------------------

// a.tav and b.tav are one file: saved through a.tav, b.tav holds the edit too, and the file keeps both
// names; the backup holds what it was.
TEST_F(LinuxFiles, AHardLinkedProjectStaysOneFile) {
    const QString a = docs_.File(QStringLiteral("a.tav"));
    const QString b = docs_.File(QStringLiteral("b.tav"));
    MakeProject(a, QStringLiteral("Before"));
    ASSERT_EQ(::link(N(a).constData(), N(b).constData()), 0);
    const ino_t inode = Stat(a).st_ino;

    OpenAndEdit(a, QStringLiteral("Edited"));
    SavesWithoutAWord();

    EXPECT_EQ(Stat(a).st_ino, inode) << "a new file took the name";
    EXPECT_EQ(Stat(b).st_ino, inode);
    EXPECT_EQ(Stat(a).st_nlink, 2u);
    EXPECT_EQ(UnitName(b), QStringLiteral("Edited")) << "the second name kept the old project";
    EXPECT_EQ(UnitName(docs_.File(QStringLiteral("a.BAK"))), QStringLiteral("Before"));
    EXPECT_EQ(LeftOvers(docs_.Path()), QStringList());
}

// A write in place that the disk cannot take in full (the new file is larger, the disk fills up
// half-way) puts the file back as it was, still the same file under both names; the backup stays.
TEST_F(LinuxFiles, AWriteInPlaceThatFailsPartWayPutsTheFileBack) {
    SmallDisk disk(1024);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    auto write = [](const QString& path, qsizetype size, char fill) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(QByteArray(size, fill)), size);
    };
    const QString file = disk.File(QStringLiteral("a.tav"));
    const QString second = disk.File(QStringLiteral("b.tav"));
    const QString fresh = disk.File(QStringLiteral("fresh.tmp"));
    write(file, 100 * 1024, 'o');
    ASSERT_EQ(::link(N(file).constData(), N(second).constData()), 0);
    write(fresh, 300 * 1024, 'n');
    // Room for the backup (100 KB), not for the file to grow by 200 KB.
    struct statvfs fs {};
    ASSERT_EQ(::statvfs(N(disk.Path()).constData(), &fs), 0);
    const qint64 free = qint64(fs.f_bavail) * qint64(fs.f_frsize);
    write(disk.File(QStringLiteral("filler")), free - 150 * 1024, 'f');
    const FileAsItStands before = Look(file);

    const QString why = files::PutInPlace(fresh, file, disk.File(QStringLiteral("a.BAK")));
    EXPECT_TRUE(why.contains(files::DiskFullText())) << why.toStdString();
    EXPECT_EQ(Look(file), before) << "the file was left cut short";
    EXPECT_EQ(Look(second), before);
    EXPECT_EQ(Look(disk.File(QStringLiteral("a.BAK"))).hash, before.hash);
    EXPECT_TRUE(QFileInfo::exists(fresh)) << "the new file is the caller's to remove";
}

// ---- one file, two names -----------------------------------------------------------------------

// Another run has the file open by its own name: opened here through a link, or by a second hard
// link, it is told as open in another run all the same.
TEST_F(LinuxFiles, OneFileUnderTwoNamesIsOneProject) {
    const QString file = docs_.File(QStringLiteral("site.tav"));
    MakeProject(file, QStringLiteral("Theirs"));
    const QString viaLink = docs_.File(QStringLiteral("shortcut.tav"));
    const QString viaHardLink = docs_.File(QStringLiteral("same.tav"));
    ASSERT_EQ(::symlink(N(file).constData(), N(viaLink).constData()), 0);
    ASSERT_EQ(::link(N(file).constData(), N(viaHardLink).constData()), 0);
    OtherRun other(ProjectLockPath(file), file);
    ASSERT_TRUE(other.Holding());
    for (const QString& name : {viaLink, viaHardLink}) {
        SCOPED_TRACE(name.toStdString());
        PromptScript script;
        script.MsgBox(QStringLiteral("open in another run"), ui::vbNo);
        EXPECT_EQ(OpenProjectFile(name), OpenOutcome::Failed);
        EXPECT_TRUE(gProjectDB.IsNothing());
    }
    EXPECT_EQ(QDir(docs_.Path()).entryList({QStringLiteral(".*.ldb")}, QDir::Files | QDir::Hidden).size(), 1)
        << "a lock file of its own was left for another name";
}

// The lock file is named after the file it guards, never after a name that reaches it: a project and
// its backup have one each, and a name with no room for ".ldb" still gets one, so two runs meet.
TEST_F(LinuxFiles, EveryFileHasALockOfItsOwnWhateverItsName) {
    EXPECT_EQ(ProjectLockPath(docs_.File(QStringLiteral("House.tav"))), docs_.File(QStringLiteral(".House.tav.ldb")));
    EXPECT_EQ(ProjectLockPath(docs_.File(QStringLiteral("House.BAK"))), docs_.File(QStringLiteral(".House.BAK.ldb")));
    const QString link = docs_.File(QStringLiteral("Link.tav"));
    ASSERT_EQ(::symlink(N(docs_.File(QStringLiteral("House.tav"))).constData(), N(link).constData()), 0);
    EXPECT_EQ(ProjectLockPath(link), docs_.File(QStringLiteral(".House.tav.ldb")));

    // 252 bytes, and another that differs only at its end: each lock fits, and they differ.
    const QString stem = QString(242, QLatin1Char('x'));
    const QString longName = docs_.File(stem + QStringLiteral("-first.tav"));
    const QString otherLong = docs_.File(stem + QStringLiteral("-other.tav"));
    ASSERT_EQ(QFileInfo(longName).fileName().size(), 252);
    for (const QString& name : {longName, otherLong}) EXPECT_LE(N(QFileInfo(ProjectLockPath(name)).fileName()).size(), 255);
    EXPECT_NE(ProjectLockPath(longName), ProjectLockPath(otherLong));

    // (Made under a short name: the engine writes no file whose journal's name would not fit.)
    MakeProject(docs_.File(QStringLiteral("short.tav")), QStringLiteral("Theirs"));
    ASSERT_TRUE(QFile::rename(docs_.File(QStringLiteral("short.tav")), longName));
    OtherRun other(ProjectLockPath(longName), longName);
    ASSERT_TRUE(other.Holding()) << "no lock file could be made for the long name";
    PromptScript script;
    script.MsgBox(QStringLiteral("open in another run"), ui::vbNo);
    EXPECT_EQ(OpenProjectFile(longName), OpenOutcome::Failed);
}

// ---- what is no file -----------------------------------------------------------------------------

// `tavinor y.tav` on a named pipe, a socket, /dev/null, or one of them chosen in File > Open: told at
// once, in words, for what it is (never as a missing working copy), with nothing opened, waited on or
// left behind.
TEST_F(LinuxFiles, ANamedPipeASocketOrADeviceIsToldAtOnceForWhatItIs) {
    const QString pipe = docs_.File(QStringLiteral("y.tav"));
    ASSERT_EQ(::mkfifo(N(pipe).constData(), 0644), 0);
    const QString socketFile = docs_.File(QStringLiteral("s.tav"));
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketName = N(socketFile);
    ASSERT_LT(socketName.size(), qsizetype(sizeof(address.sun_path)));
    std::memcpy(address.sun_path, socketName.constData(), size_t(socketName.size()));
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    PipeWatch watch(&pipe);
    struct Case {
        QString path;
        QString kind;
    };
    const Case cases[] = {
        {pipe, QStringLiteral("It is a named pipe (FIFO), not a file.")},
        {socketFile, QStringLiteral("It is a socket, not a file.")},
        {QStringLiteral("/dev/null"), QStringLiteral("It is a device, not a file.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        for (const bool menu : {false, true}) {
            PromptScript script;
            if (menu) script.FileOpen(c.path);
            script.MsgBox(c.kind);
            if (menu) fOpen_Click();
            else EXPECT_EQ(OpenProjectFile(c.path), OpenOutcome::Failed);
            const QStringList told = Messages(script);
            ASSERT_EQ(told.size(), 1);
            EXPECT_TRUE(told[0].contains(c.path)) << told[0].toStdString();
            EXPECT_FALSE(told[0].contains(QLatin1String("working copy"))) << told[0].toStdString();
            EXPECT_TRUE(gProjectDB.IsNothing());
        }
        EXPECT_FALSE(QFileInfo::exists(ProjectLockPath(c.path))) << "a lock file was left for it";
    }
    EXPECT_EQ(QDir(work_.Path()).entryList(QDir::Files | QDir::Hidden), QStringList()) << "a working copy was left";
    ::close(sock);
}

// ---- a colleague's file ------------------------------------------------------------------------

// Owner, group and permissions of the file a save replaces are the file's, whoever saves it.
void KeepsWhatItWas(const QString& file, const struct stat& before, const QString& edit) {
    const struct stat after = Stat(file);
    EXPECT_EQ(after.st_uid, before.st_uid) << "the file changed hands";
    EXPECT_EQ(after.st_gid, before.st_gid) << "the file left its group";
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
    EXPECT_EQ(UnitName(file), edit);
}

// The administrator saves a user's project (root may give a new file any owner): the file stays the
// user's, in the user's group, with its permissions.
TEST_F(LinuxFiles, AnAdministratorsSaveLeavesTheFileItsOwners) {
    if (!RunningAsRoot() || NormalUserId() == 0) GTEST_SKIP() << "needs root and a user \"nobody\"";
    const QString file = docs_.File(QStringLiteral("Theirs.tav"));
    MakeProject(file, QStringLiteral("Before"), 0664);
    ASSERT_EQ(::chown(N(file).constData(), NormalUserId(), NormalGroupId()), 0);
    const struct stat before = Stat(file);
    OpenAndEdit(file, QStringLiteral("Edited"));
    SavesWithoutAWord();
    KeepsWhatItWas(file, before, QStringLiteral("Edited"));
}

QString Stage() { return qEnvironmentVariable("TAV_TEST_STAGE"); }

// A project of another user's, in a folder of the group both are in, saved by this user: it keeps
// its owner and group, so its owner still writes it; the backup is this user's, in the same group.
TEST_F(LinuxFiles, NormalUser_AColleaguesProjectStaysTheirs) {
    if (RunningAsRoot()) GTEST_SKIP() << "run as \"nobody\" by LinuxFilesAsANormalUser";
    if (Stage().isEmpty()) GTEST_SKIP() << "needs a file of another user, which the suite makes when run as root";
    const QString file = Stage() + QStringLiteral("/team/Team.tav");
    const struct stat before = Stat(file);
    ASSERT_NE(before.st_uid, ::geteuid());
    OpenAndEdit(file, QStringLiteral("Mine"));
    SavesWithoutAWord();
    KeepsWhatItWas(file, before, QStringLiteral("Mine"));
    const QString backup = Stage() + QStringLiteral("/team/Team.BAK");
    EXPECT_EQ(UnitName(backup), QStringLiteral("Before"));
    EXPECT_EQ(Stat(backup).st_gid, before.st_gid);
    EXPECT_EQ(LeftOvers(Stage() + QStringLiteral("/team")), QStringList());
}

TEST(LinuxFilesAsANormalUser, RunsTheNormalUsersCases) {
    if (!RunningAsRoot()) GTEST_SKIP() << "the cases ran as this user already";
    TempProgramFolder app;
    if (!app.Has(QStringLiteral("mt_kpx.mdb"))) GTEST_SKIP() << "the build made no data files";
    TempDir stage;
    ASSERT_EQ(::chmod(N(stage.Path()).constData(), 0755), 0);
    // A folder the group shares (root's, writable by the group "nobody" is in), holding root's file
    // in that group, writable by the group.
    const QString team = stage.File(QStringLiteral("team"));
    ASSERT_TRUE(QDir().mkpath(team));
    const QString file = team + QStringLiteral("/Team.tav");
    ASSERT_TRUE(QFile::copy(app.File(QStringLiteral("mt_kpx.mdb")), file));
    {
        jet::Database db = jet::Workspace::Default().OpenDatabase(file);
        db.Execute(QStringLiteral("UPDATE Units SET Name = 'Before' WHERE ID = 1"));
        db.Close();
        QFile::remove(jet::LockFilePath(file));
    }
    ASSERT_EQ(::chown(N(team).constData(), 0, NormalGroupId()), 0);
    ASSERT_EQ(::chmod(N(team).constData(), 02775), 0);
    ASSERT_EQ(::chown(N(file).constData(), 0, NormalGroupId()), 0);
    ASSERT_EQ(::chmod(N(file).constData(), 0664), 0);
    const NormalUserRun run = RunAsNormalUser(QStringLiteral("LinuxFiles.NormalUser_*"), {{QStringLiteral("TAV_TEST_STAGE"), stage.Path()}});
    if (!run.ran) GTEST_SKIP() << run.why.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_EQ(run.testsRun, 1) << run.output.toStdString();
    const struct stat after = Stat(file);
    EXPECT_EQ(after.st_uid, 0u) << "root's file changed hands";
}

}  // namespace
