// Project files as Linux users keep them: reached through a symbolic link, under a second name (a
// hard link), a colleague's file in a folder their group shares, shared by an access list and
// carrying extended attributes, in a shared folder whose sticky bit keeps each file its owner's, a
// named pipe or a device where a project is expected, a name too long for its lock file, a save cut
// off part-way. A save changes the content of the file the name stands for and nothing else the
// system shows of it (its link, its other names, owner, group, mode, access list, attributes), and
// its backup is the file's as much as the file is; one file under two names is one project; what is
// no file is told at once for what it is, and nothing waits on it. What two users do means something
// only between two users: run as root, the suite runs those cases again as "nobody" and as a
// colleague, on files root made for them.
#include "FileValue.h"
#include "ProgramFolderTest.h"
#include "common/Fixtures.h"
#include "common/PromptScript.h"
#include "app/Globals.h"
#include "app/UserLocale.h"
#include "platform/files.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "project/ProjectFiles.h"
#include "project/ProjectGlobals.h"
#include "project/ProjectPaths.h"
#include "project/ProjectVersions.h"
#include "platform/jet/jet.h"
#include "wizard/ProjectBuild.h"
#include "wizard/WhizModule.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <fcntl.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <linux/fs.h>
#include <linux/posix_acl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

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

// Files of the program's own left in a folder (a new file of a save, a copy to fall back on).
QStringList LeftOvers(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("~tav*")}, QDir::Files | QDir::Hidden | QDir::System);
}

class LinuxFiles : public InProgramFolderOfItsOwn {
protected:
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
    ASSERT_TRUE(disk.Mounted()) << disk.Why().toStdString();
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

// ---- a working folder without room ----------------------------------------------------------------

// The working copies go to a disk with less room than the open takes, from none up to the room it
// takes, so that the room runs out at every step of it (the working copy made, the rows read into the
// program's own tables, the database of the reading's own): each time the open tells that, naming the
// folder and the room the open needs, and never calls the file damaged or offers an older copy of it;
// the working folder keeps nothing of the open, and with the room the project opens.
TEST_F(LinuxFiles, AnOpenThatRunsOutOfRoomIsToldAsThatNeverAsADamagedFile) {
    SmallDisk disk(2048);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    const QString file = docs_.File(QStringLiteral("House.tav"));
    MakeProject(file, QStringLiteral("House"));
    MakeProject(docs_.File(QStringLiteral("House.BAK")), QStringLiteral("Older"));  // never offered for want of room
    gWorkDir = disk.Path() + QLatin1Char('/');
    QStringList seen;
    for (qint64 room = 0;; room += 16 * 1024) {
        SCOPED_TRACE(room);
        ASSERT_LT(room, 2048 * 1024) << "the project never opened";
        disk.Leave(room);
        ToldPrompts told;
        const OpenOutcome outcome = OpenProjectFile(file);
        if (outcome == OpenOutcome::Opened) {
            EXPECT_EQ(told.Texts(), QStringList());
            break;
        }
        EXPECT_EQ(outcome, OpenOutcome::Failed);
        ASSERT_EQ(told.Texts().size(), 1) << told.All().toStdString();
        const QString text = told.Texts().first();
        EXPECT_TRUE(text.contains(file)) << text.toStdString();
        EXPECT_TRUE(text.contains(files::DiskFullText())) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("needs about")) && text.contains(disk.Path())) << text.toStdString();
        for (const char* wrong : {"damaged", "not a valid", "cannot be read", "stands whole", "System resource"})
            EXPECT_FALSE(text.contains(QLatin1String(wrong))) << text.toStdString();
        EXPECT_EQ(QDir(disk.Path()).entryList({QStringLiteral("~tav*")}, QDir::Files | QDir::Hidden), QStringList());
        seen << text;
    }
    EXPECT_GE(seen.size(), 3) << "the room never ran out in the middle of the open";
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

// ---- the lock file ---------------------------------------------------------------------------------

// The lock file beside a project names who holds it (the user, the machine, the process and the
// project's full path): it shows that to nobody the project does not let read it, however the project
// is kept, and everybody the project lets read it reads who holds it (to be told at their open).
// Taken when the project is opened, and when it is first saved under a new name.
TEST_F(LinuxFiles, TheLockFileShowsWhoHoldsTheProjectToThoseWhoReadItAndNobodyElse) {
    struct Case {
        const char* name;
        unsigned mode;
        bool sharedByList;  // with the colleague, reading only (`setfacl -m u:<colleague>:r`)
    };
    const Case cases[] = {
        {"a private project", 0600, false},          {"the group's to read", 0640, false},
        {"everybody's to read", 0644, false},         {"the group's to read and write", 0660, false},
        {"shared with a colleague by an access list", 0640, true},
    };
    const auto readersAlike = [](const QString& lock, const QString& file) {
        ASSERT_TRUE(QFileInfo::exists(lock)) << "no lock file";
        const FileAsItStands l = Look(lock);
        const FileAsItStands f = Look(file).exists ? Look(file) : NewFileOfThisUser();
        EXPECT_EQ(MoreReaders(l, f), QStringList()) << "read by more than the project (mode " << std::oct << l.mode << ", the project's "
                                                    << f.mode << std::dec << ")";
        EXPECT_EQ(MoreReaders(f, l), QStringList()) << "those who read the project do not read who holds it (mode " << std::oct << l.mode
                                                    << ", the project's " << f.mode << std::dec << ")";
        EXPECT_EQ(l.owner, ::geteuid()) << "the lock is not its holder's";
        EXPECT_EQ(l.mode & 022, 0u) << "somebody but its holder may write it";
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = docs_.File(QStringLiteral("site.tav"));
        MakeProject(file, QStringLiteral("Before"), c.mode);
        if (c.sharedByList) {
            ASSERT_TRUE(SetAttribute(file, "system.posix_acl_access",
                                     AccessList({{ACL_USER_OBJ, 6}, {ACL_USER, 4, NormalUserId(NormalUser::Colleague)}, {ACL_GROUP_OBJ, 4}, {ACL_MASK, 4}, {ACL_OTHER, 0}})))
                << "this disk keeps no access lists";
        }
        {
            PromptScript none;
            ASSERT_EQ(OpenProjectFile(file), OpenOutcome::Opened);
        }
        readersAlike(ProjectLockPath(file), file);
        ResetProjectState();
        EXPECT_FALSE(QFileInfo::exists(ProjectLockPath(file)));
        QFile::remove(file);
    }
    // Saved under a new name: the lock is made before the file, and shows it as a new file of the user's is.
    const QString first = docs_.File(QStringLiteral("first.tav")), fresh = docs_.File(QStringLiteral("new.tav"));
    MakeProject(first, QStringLiteral("First"), 0600);
    {
        PromptScript script;
        ASSERT_EQ(OpenProjectFile(first), OpenOutcome::Opened);
        script.FileSave(fresh);
        EXPECT_TRUE(SaveProjectAsCommand());
    }
    readersAlike(ProjectLockPath(fresh), fresh);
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
    ASSERT_TRUE(RunningAsRoot()) << "needs root (the suite runs as root, and the normal users' cases as them)";
    ASSERT_NE(NormalUserId(), 0u) << "needs a user \"nobody\"";
    const QString file = docs_.File(QStringLiteral("Theirs.tav"));
    MakeProject(file, QStringLiteral("Before"), 0664);
    ASSERT_EQ(::chown(N(file).constData(), NormalUserId(), NormalGroupId()), 0);
    const struct stat before = Stat(file);
    OpenAndEdit(file, QStringLiteral("Edited"));
    SavesWithoutAWord();
    KeepsWhatItWas(file, before, QStringLiteral("Edited"));
}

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
    ASSERT_TRUE(app.Has(QStringLiteral("mt_kpx.mdb"))) << "the build made no data files";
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
    const NormalUserRun run = RunAsNormalUser(QStringLiteral("LinuxFiles.NormalUser_AColleaguesProjectStaysTheirs"),
                                              {{QStringLiteral("TAV_TEST_STAGE"), stage.Path()}});
    ASSERT_TRUE(run.ran) << run.why.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_EQ(run.testsRun, 1) << run.output.toStdString();
    const struct stat after = Stat(file);
    EXPECT_EQ(after.st_uid, 0u) << "root's file changed hands";
}

// ---- access lists and attributes -----------------------------------------------------------------

// The colleague's user and group numbers, and the group the two users share.
unsigned Colleague() { return NormalUserId(NormalUser::Colleague); }
unsigned ColleaguesGroup() { return NormalGroupId(NormalUser::Colleague); }

// A project shared with another user by an access list (`setfacl -m u:<user>:rw`, which leaves the
// group's bits the list's mask) and carrying a note of the user's (`setfattr -n user.note`).
void ShareByAccessList(const QString& file, unsigned user) {
    ASSERT_TRUE(SetAttribute(file, "system.posix_acl_access",
                             AccessList({{ACL_USER_OBJ, 6}, {ACL_USER, 6, user}, {ACL_GROUP_OBJ, 4}, {ACL_MASK, 6}, {ACL_OTHER, 0}})))
        << "this disk keeps no access lists";
    ASSERT_TRUE(SetAttribute(file, "user.note", "shared with the lighting crew")) << "this disk keeps no attributes";
}

// What the system shows of the file (`stat`, `getfacl`, `getfattr -d`) is what it showed before the
// save, and only its content changed.
void OnlyTheContentChanged(const QString& file, const FileAsItStands& before, const QString& edit) {
    const FileAsItStands after = Look(file);
    EXPECT_TRUE(SameButContent(after, before)) << "owner " << before.owner << " -> " << after.owner << ", group " << before.group
                                               << " -> " << after.group << ", mode " << std::oct << before.mode << " -> " << after.mode
                                               << std::dec << ", attributes " << before.attributes.size() << " -> " << after.attributes.size();
    EXPECT_EQ(UnitName(file), edit);
}

// Saved by the administrator, whoever's it is and however it is kept, a project keeps its owner,
// group, mode, access list and attributes, and its backup holds them too: a file with one name is
// replaced by a new one that carries them, one with a second name written in place. A folder that
// gives its new files an access list of its own (a default list) gives the saved file none.
TEST_F(LinuxFiles, ASaveKeepsTheAccessListAndTheAttributesOfTheFile) {
    ASSERT_TRUE(RunningAsRoot()) << "needs root (the suite runs as root, and the normal users' cases as them)";
    ASSERT_NE(Colleague(), 0u) << "no user number free for a colleague";
    struct Case {
        const char* name;
        unsigned owner;
        bool shared;        // an access list and a note
        bool secondName;
        bool defaultList;   // the folder gives new files an access list
    };
    const Case cases[] = {
        {"the administrator's own file", 0, true, false, false},
        {"a colleague's file", Colleague(), true, false, false},
        {"a file with a second name", Colleague(), true, true, false},
        {"a file with none, in a folder that gives new files a list", 0, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        const QString file = folder.File(QStringLiteral("site.tav"));
        MakeProject(file, QStringLiteral("Before"), 0640);
        ASSERT_EQ(::chown(N(file).constData(), c.owner, c.owner ? ColleaguesGroup() : 0), 0);
        if (c.shared) ShareByAccessList(file, NormalUserId());
        if (c.secondName) {
            ASSERT_EQ(::link(N(file).constData(), N(folder.File(QStringLiteral("second.tav"))).constData()), 0);
        }
        if (c.defaultList) {
            ASSERT_TRUE(SetAttribute(folder.Path(), "system.posix_acl_default",
                                     AccessList({{ACL_USER_OBJ, 7}, {ACL_USER, 7, Colleague()}, {ACL_GROUP_OBJ, 5}, {ACL_MASK, 7}, {ACL_OTHER, 5}})));
        }
        const FileAsItStands before = Look(file);
        OpenAndEdit(file, QStringLiteral("Edited"));
        SavesWithoutAWord();
        ResetProjectState();
        OnlyTheContentChanged(file, before, QStringLiteral("Edited"));
        EXPECT_EQ(Look(file).inode == before.inode, c.secondName) << (c.secondName ? "a new file took a name" : "not replaced by a new file");
        // The backup is the file as it was, with all it was.
        const FileAsItStands backup = Look(folder.File(QStringLiteral("site.BAK")));
        EXPECT_TRUE(SameButContent(backup, before));
        EXPECT_EQ(UnitName(folder.File(QStringLiteral("site.BAK"))), QStringLiteral("Before"));
        EXPECT_EQ(LeftOvers(folder.Path()), QStringList());
    }
}

// ---- two users sharing projects ----------------------------------------------------------------

// What root makes for the normal users' cases (TAV_TEST_STAGE), with the users each runs as:
//   acl/site.tav     the colleague's, in the colleague's own group, 0640, shared with "nobody" by
//                    an access list, with a note; "nobody" saves it.
//   own/site.tav     nobody's own, shared with the colleague by an access list, with a note;
//                    "nobody" saves it.
//   sticky/site.tav  in a shared folder of mode 1777: the colleague's, shared with "nobody" as above;
//                    the two save it in turn, each leaving the backup for the other.
//   locked/site.tav  in such a folder: the group's, the colleague's, beside a backup the colleague
//                    left that nobody else may write (0600); "nobody" saves it.
QString Staged(const QString& name) { return Stage() + QLatin1Char('/') + name; }

// The backup of a file saved by a user who is not its owner, read as its owner and group read it: the
// access list gives them what the file gave them, this user's own group no more than everybody.
void BackupIsTheFilesToo(const QString& backup, const FileAsItStands& file) {
    const Attributes attributes = AttributesOf(backup);
    const QByteArray list = attributes.count("system.posix_acl_access") ? attributes.at("system.posix_acl_access") : QByteArray();
    ASSERT_FALSE(list.isEmpty()) << "the backup has no access list";
    EXPECT_EQ(RightsOf(list, ACL_USER, file.owner), 6) << "the file's owner may not read and write its backup";
    EXPECT_EQ(RightsOf(list, ACL_GROUP, file.group), 4) << "the file's group may not read its backup";
    EXPECT_EQ(RightsOf(list, ACL_USER, NormalUserId()), 6);
    EXPECT_EQ(Look(backup).mode & 07, 0u) << "everybody may read the backup";
    EXPECT_EQ(attributes.count("user.note") ? attributes.at("user.note") : QByteArray(), QByteArray("shared with the lighting crew"));
}

// A colleague's project shared with this user by an access list is written in place (its owner and
// group stay), with its list and its note; the backup this user makes of it is its owner's and
// group's to read. This user's own shared project is replaced by a new file that keeps both.
TEST_F(LinuxFiles, NormalUser_AProjectSharedByAnAccessListKeepsItAndItsNote) {
    if (RunningAsRoot() || Stage().isEmpty()) GTEST_SKIP() << "run as \"nobody\" by LinuxFilesAsNormalUsers";
    for (const char* name : {"acl/site.tav", "own/site.tav"}) {
        SCOPED_TRACE(name);
        const QString file = Staged(QLatin1String(name));
        const FileAsItStands before = Look(file);
        ASSERT_TRUE(before.attributes.count("system.posix_acl_access"));
        OpenAndEdit(file, QStringLiteral("Mine"));
        SavesWithoutAWord();
        ResetProjectState();
        OnlyTheContentChanged(file, before, QStringLiteral("Mine"));
        const QString backup = QFileInfo(file).absolutePath() + QStringLiteral("/site.BAK");
        EXPECT_EQ(UnitName(backup), QStringLiteral("Before"));
        if (before.owner == ::geteuid()) EXPECT_TRUE(SameButContent(Look(backup), before));
        else BackupIsTheFilesToo(backup, before);
        EXPECT_EQ(LeftOvers(QFileInfo(file).absolutePath()), QStringList());
    }
}

// One turn of the two users saving the project in the shared sticky folder: the backup the other
// left is readable, the save asks nothing, the file keeps all it is, the backup is where it was.
TEST_F(LinuxFiles, NormalUser_SavesTheProjectOfTheStickyFolderInTurn) {
    if (RunningAsRoot() || Stage().isEmpty()) GTEST_SKIP() << "run in turn as two users by LinuxFilesAsNormalUsers";
    const QString file = Staged(QStringLiteral("sticky/site.tav"));
    const QString backup = Staged(QStringLiteral("sticky/site.BAK"));
    if (QFileInfo::exists(backup)) {
        QFile read(backup);
        EXPECT_TRUE(read.open(QIODevice::ReadOnly)) << "the backup the other user left cannot be read";
    }
    const FileAsItStands before = Look(file);
    const QString mine = QStringLiteral("Saved by %1").arg(::geteuid());
    const QString previous = UnitName(file);
    OpenAndEdit(file, mine);
    SavesWithoutAWord();
    ResetProjectState();
    OnlyTheContentChanged(file, before, mine);
    EXPECT_EQ(UnitName(backup), previous);
    EXPECT_EQ(QDir(Staged(QStringLiteral("sticky"))).entryList(QDir::Files), QStringList({QStringLiteral("site.BAK"), QStringLiteral("site.tav")}));
}

// A backup another user left that this user may neither replace nor write (a shared sticky folder,
// mode 0600) is no obstacle: the backup takes a name of this user's own beside it, and the user is
// told where it went.
TEST_F(LinuxFiles, NormalUser_ABackupThisUserMayNotWriteGoesBesideIt) {
    if (RunningAsRoot() || Stage().isEmpty()) GTEST_SKIP() << "run as \"nobody\" by LinuxFilesAsNormalUsers";
    const QString file = Staged(QStringLiteral("locked/site.tav"));
    const QString theirs = Staged(QStringLiteral("locked/site.BAK"));
    const QString mine = Staged(QStringLiteral("locked/site (nobody).BAK"));
    const FileAsItStands before = Look(file), theirsBefore = Look(theirs);
    OpenAndEdit(file, QStringLiteral("Mine"));
    {
        PromptScript script;
        script.MsgBox(QStringLiteral("is kept in ") + mine);
        EXPECT_TRUE(SaveProjectCommand());
        ASSERT_EQ(Messages(script).size(), 1);
        EXPECT_TRUE(Messages(script)[0].contains(theirs)) << Messages(script)[0].toStdString();
        // Why, as it holds: theirs, and this user may not write it (the disk has the room).
        EXPECT_TRUE(Messages(script)[0].contains(QLatin1String("another user's file"))) << Messages(script)[0].toStdString();
        EXPECT_TRUE(Messages(script)[0].contains(QLatin1String("You do not have permission to write it either."))) << Messages(script)[0].toStdString();
        EXPECT_FALSE(Messages(script)[0].contains(QLatin1String("room"))) << Messages(script)[0].toStdString();
    }
    EXPECT_EQ(gSaved, vb::True);
    ResetProjectState();
    OnlyTheContentChanged(file, before, QStringLiteral("Mine"));
    EXPECT_EQ(Look(theirs), theirsBefore) << "the other user's backup was touched";
    EXPECT_EQ(UnitName(mine), QStringLiteral("Before"));
    EXPECT_EQ(LeftOvers(Staged(QStringLiteral("locked"))), QStringList());
}

// This user's project on a small disk the two share (TAV_TEST_SMALL_DISK, with the sticky bit),
// beside the colleague's backup of it, which this user may write but not replace, saved with the
// disk's free room growing from none until the save goes through: the room runs out while the new
// file is made, and where the backup would be written over. The colleague's backup is always whole,
// their version or the project as it was, never left part-way; the project as it was is always whole
// somewhere; the save is told as the disk full, or saved, the backup where it went told.
TEST_F(LinuxFiles, NormalUser_AColleaguesBackupIsNeverLeftPartWayOnADiskThatFills) {
    const QString small = qEnvironmentVariable("TAV_TEST_SMALL_DISK");
    if (RunningAsRoot() || small.isEmpty()) GTEST_SKIP() << "run as \"nobody\" by LinuxFilesAsNormalUsers";
    const QString file = small + QStringLiteral("/site.tav");
    const QString theirs = small + QStringLiteral("/site.BAK");
    QFile their(theirs);
    ASSERT_TRUE(their.open(QIODevice::ReadOnly));
    const QByteArray theirVersion = their.readAll();
    their.close();
    const QString filler = small + QStringLiteral("/filler");
    bool movedForRoom = false;
    for (qint64 room = 0;; room += 16 * 1024) {
        SCOPED_TRACE(room);
        ASSERT_LT(room, 1024 * 1024) << "the project was never saved";
        for (const QString& name : QDir(small).entryList(QDir::Files | QDir::Hidden))
            if (name != QLatin1String("site.BAK")) QFile::remove(small + QLatin1Char('/') + name);
        ASSERT_TRUE(their.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(their.write(theirVersion), theirVersion.size());
        their.close();
        MakeProject(file, QStringLiteral("Before"), 0664);
        const QByteArray before = Look(file).hash;
        OpenAndEdit(file, QStringLiteral("Mine"));
        struct statvfs fs {};
        ASSERT_EQ(::statvfs(N(small).constData(), &fs), 0);
        {
            QFile fill(filler);
            ASSERT_TRUE(fill.open(QIODevice::WriteOnly));
            const qint64 size = qint64(fs.f_bavail) * qint64(fs.f_frsize) - room;
            if (size > 0) ASSERT_EQ(fill.write(QByteArray(size, 'f')), size);
        }
        ToldPrompts told;
        const bool saved = SaveProjectCommand();
        ResetProjectState();
        const QByteArray now = Look(theirs).hash;
        EXPECT_TRUE(now == QCryptographicHash::hash(theirVersion, QCryptographicHash::Sha256) || now == before)
            << "the colleague's backup was left part-way";
        bool kept = false;
        for (const QString& name : QDir(small).entryList(QDir::Files | QDir::Hidden)) kept = kept || Look(small + QLatin1Char('/') + name).hash == before;
        EXPECT_TRUE(kept) << "the project as it was is whole nowhere";
        if (saved) {
            EXPECT_EQ(UnitName(file), QStringLiteral("Mine"));
            // Where the backup had to go beside theirs, what is told is the room that ran out: this user
            // may write theirs.
            for (const QString& text : told.Texts()) {
                EXPECT_TRUE(text.contains(QLatin1String("The disk has not the room to write over it whole."))) << text.toStdString();
                EXPECT_FALSE(text.contains(QLatin1String("permission"))) << text.toStdString();
            }
            movedForRoom = !told.Texts().isEmpty();
            break;
        }
        ASSERT_EQ(told.Texts().size(), 1) << told.All().toStdString();
        EXPECT_TRUE(told.Texts().first().contains(files::DiskFullText())) << told.Texts().first().toStdString();
    }
    // (The first room that takes the save takes no more: the backup went beside theirs.)
    EXPECT_TRUE(movedForRoom) << "the save never had to keep its backup beside theirs";
}

// The project of the shared sticky folder, damaged once the two users saved it in turn: its backup,
// a file of this user's, was written over in place by the colleague's last save. The open names the
// backup as a copy the colleague's save made (TAV_TEST_MADE_BY), whoever's file it is.
TEST_F(LinuxFiles, NormalUser_NamesTheMakerOfABackupWrittenOverInPlace) {
    const QString maker = qEnvironmentVariable("TAV_TEST_MADE_BY");
    if (RunningAsRoot() || Stage().isEmpty() || maker.isEmpty()) GTEST_SKIP() << "run as \"nobody\" by LinuxFilesAsNormalUsers";
    const QString file = Staged(QStringLiteral("sticky/site.tav"));
    const QString backup = Staged(QStringLiteral("sticky/site.BAK"));
    ToldPrompts told([](const ui::Prompt& p) { return p.kind == ui::PromptKind::MsgBox ? ui::Answer{ui::vbNo} : PromptScript::SafeAnswer(p); });
    EXPECT_NE(OpenProjectFile(file), OpenOutcome::Opened);
    EXPECT_TRUE(told.All().contains(QStringLiteral("%1 stands whole beside it (a copy %2's save made of ").arg(backup, maker)))
        << told.All().toStdString();
    ResetProjectState();
}

TEST(LinuxFilesAsNormalUsers, TwoUsersShareProjectsByGroupsAccessListsAndAStickyFolder) {
    if (!RunningAsRoot()) GTEST_SKIP() << "the cases ran as this user already";
    TempProgramFolder app;
    ASSERT_TRUE(app.Has(QStringLiteral("mt_kpx.mdb"))) << "the build made no data files";
    const unsigned nobody = NormalUserId(), colleague = Colleague(), shared = SharedGroupId();
    ASSERT_NE(nobody, 0u) << "no user \"nobody\"";
    ASSERT_NE(colleague, 0u) << "no user number free for a colleague";
    TempDir stage;
    ASSERT_EQ(::chmod(N(stage.Path()).constData(), 0755), 0);
    const auto project = [&](const QString& name, unsigned owner, unsigned group, unsigned mode) {
        const QString file = stage.File(name);
        EXPECT_TRUE(QFile::copy(app.File(QStringLiteral("mt_kpx.mdb")), file));
        {
            jet::Database db = jet::Workspace::Default().OpenDatabase(file);
            db.Execute(QStringLiteral("UPDATE Units SET Name = 'Before' WHERE ID = 1"));
            db.Close();
            QFile::remove(jet::LockFilePath(file));
        }
        EXPECT_EQ(::chown(N(file).constData(), owner, group), 0);
        EXPECT_EQ(::chmod(N(file).constData(), mode), 0);
        return file;
    };
    const auto folder = [&](const QString& name, unsigned mode) {
        EXPECT_TRUE(QDir().mkpath(stage.File(name)));
        EXPECT_EQ(::chown(N(stage.File(name)).constData(), 0, shared), 0);
        EXPECT_EQ(::chmod(N(stage.File(name)).constData(), mode), 0);
    };
    folder(QStringLiteral("acl"), 02775);
    folder(QStringLiteral("own"), 02775);
    folder(QStringLiteral("sticky"), 01777);
    folder(QStringLiteral("locked"), 01777);
    ShareByAccessList(project(QStringLiteral("acl/site.tav"), colleague, ColleaguesGroup(), 0640), nobody);
    ShareByAccessList(project(QStringLiteral("own/site.tav"), nobody, NormalGroupId(), 0640), colleague);
    const QString sticky = project(QStringLiteral("sticky/site.tav"), colleague, ColleaguesGroup(), 0640);
    ShareByAccessList(sticky, nobody);
    project(QStringLiteral("locked/site.tav"), colleague, shared, 0660);
    project(QStringLiteral("locked/site.BAK"), colleague, shared, 0600);
    // A small disk the two share, with the sticky bit, holding the colleague's backup, which the
    // group may write.
    SmallDisk disk(1024);
    ASSERT_TRUE(disk.Mounted()) << disk.Why().toStdString();
    ASSERT_EQ(::chmod(N(disk.Path()).constData(), 01777), 0);
    {
        QFile theirs(disk.File(QStringLiteral("site.BAK")));
        ASSERT_TRUE(theirs.open(QIODevice::WriteOnly));
        ASSERT_EQ(theirs.write(QByteArray(16 * 1024, 'c')), 16 * 1024);
    }
    ASSERT_EQ(::chown(N(disk.File(QStringLiteral("site.BAK"))).constData(), colleague, shared), 0);
    ASSERT_EQ(::chmod(N(disk.File(QStringLiteral("site.BAK"))).constData(), 0660), 0);
    const QMap<QString, QString> env{{QStringLiteral("TAV_TEST_STAGE"), stage.Path()}, {QStringLiteral("TAV_TEST_SMALL_DISK"), disk.Path()}};

    const NormalUserRun run = RunAsNormalUser(
        QStringLiteral("LinuxFiles.NormalUser_AProjectSharedByAnAccessListKeepsItAndItsNote:LinuxFiles.NormalUser_ABackupThisUserMayNotWriteGoesBesideIt:"
                       "LinuxFiles.NormalUser_AColleaguesBackupIsNeverLeftPartWayOnADiskThatFills"),
        env);
    ASSERT_TRUE(run.ran) << run.why.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_EQ(run.testsRun, 3) << run.output.toStdString();

    // Two users in turn, each saving after the other: neither is stopped by the backup the other left.
    const FileAsItStands before = Look(sticky);
    for (const NormalUser who : {NormalUser::Nobody, NormalUser::Colleague, NormalUser::Nobody, NormalUser::Colleague}) {
        SCOPED_TRACE(who == NormalUser::Nobody ? "nobody's turn" : "the colleague's turn");
        const NormalUserRun turn = RunAsNormalUser(QStringLiteral("LinuxFiles.NormalUser_SavesTheProjectOfTheStickyFolderInTurn"), env, who);
        ASSERT_TRUE(turn.ran) << turn.why.toStdString();
        EXPECT_EQ(turn.exitCode, 0) << turn.output.toStdString();
        EXPECT_EQ(turn.testsRun, 1) << turn.output.toStdString();
    }
    EXPECT_TRUE(SameButContent(Look(sticky), before));
    EXPECT_EQ(UnitName(sticky), QStringLiteral("Saved by %1").arg(colleague));
    EXPECT_EQ(UnitName(stage.File(QStringLiteral("sticky/site.BAK"))), QStringLiteral("Saved by %1").arg(nobody));

    // The colleague's last save wrote over nobody's backup in place: nobody's file still, what it holds
    // made by the colleague's save. Damaged, the project names the backup by its maker.
    EXPECT_EQ(Stat(stage.File(QStringLiteral("sticky/site.BAK"))).st_uid, nobody);
    {
        QFile cut(sticky);
        ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
        ASSERT_TRUE(cut.resize(cut.size() / 2));
    }
    QMap<QString, QString> named = env;
    const passwd* pw = ::getpwuid(colleague);
    named.insert(QStringLiteral("TAV_TEST_MADE_BY"), pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(colleague));
    const NormalUserRun opens = RunAsNormalUser(QStringLiteral("LinuxFiles.NormalUser_NamesTheMakerOfABackupWrittenOverInPlace"), named);
    ASSERT_TRUE(opens.ran) << opens.why.toStdString();
    EXPECT_EQ(opens.exitCode, 0) << opens.output.toStdString();
    EXPECT_EQ(opens.testsRun, 1) << opens.output.toStdString();
}

// ---- one file under two names, in two folders --------------------------------------------------

// Another run has the project open in its folder; this run reaches the same file by a hard link in
// another folder: it is told the file is open in another run, never that this run holds it itself
// (its own lock file, made beside the name it reached, is no other run's).
TEST_F(LinuxFiles, AHardLinkInAnotherFolderIsToldOpenElsewhereNotByThisRun) {
    ASSERT_TRUE(QDir().mkpath(docs_.File(QStringLiteral("a"))));
    ASSERT_TRUE(QDir().mkpath(docs_.File(QStringLiteral("b"))));
    const QString file = docs_.File(QStringLiteral("a/site.tav"));
    const QString other = docs_.File(QStringLiteral("b/site.tav"));
    MakeProject(file, QStringLiteral("Theirs"));
    ASSERT_EQ(::link(N(file).constData(), N(other).constData()), 0);
    OtherRun run(ProjectLockPath(file), file);
    ASSERT_TRUE(run.Holding());
    PromptScript script;
    script.MsgBox(QStringLiteral("open in another run"), ui::vbNo);
    EXPECT_EQ(OpenProjectFile(other), OpenOutcome::Failed);
    ASSERT_EQ(Messages(script).size(), 1);
    const QString told = Messages(script)[0];
    EXPECT_TRUE(told.contains(QLatin1String("it does not say by whom"))) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("since"))) << "this run named itself: " << told.toStdString();
    EXPECT_FALSE(QFileInfo::exists(ProjectLockPath(other))) << "this run left its lock file";
}

// ---- a save cut off --------------------------------------------------------------------------------

// A save of a hard-linked project (written in place) is cut off: the run is killed by the system in
// the middle of the write, or before it, while it copies the backup. The next start finds what that
// save made beside the file: where the file is whole, the whole new file the save made, which the
// file does not hold, is offered as a new project, never removed unasked (No removes it); where the
// file is damaged, the whole copy the save made is offered, and the project opens from it in the file's place
// (the damaged file is never made the backup: the backup stays the last whole version); saved, the
// file is whole again and nothing of the cut-off save is left. Opened without that copy (another
// user, a later start that discarded it), the damaged file names its whole backup and opens from it,
// also a backup kept under a user's own name beside it.
TEST_F(LinuxFiles, ASaveCutOffPartWayIsFoundAtTheNextStartAndOpenedFromWhatStandsWhole) {
    struct Case {
        const char* name;
        bool duringTheWrite;  // else while the backup is copied, before the file is touched
    };
    for (const Case& c : {Case{"in the middle of the write", true}, Case{"while the backup is copied", false}}) {
        SCOPED_TRACE(c.name);
        TempDir folder, work;
        gWorkDir = work.Path() + QLatin1Char('/');
        const QString file = folder.File(QStringLiteral("site.tav"));
        const QString backup = folder.File(QStringLiteral("site.BAK"));
        MakeProject(file, QStringLiteral("Before"));
        ASSERT_EQ(::link(N(file).constData(), N(folder.File(QStringLiteral("second.tav"))).constData()), 0);
        // What the save writes: the project with an edit, and larger.
        const QString fresh = folder.File(QStringLiteral("~tavsave424242.tmp"));
        MakeProject(fresh, QStringLiteral("Saved"));
        {
            jet::Database db = jet::Workspace::Default().OpenDatabase(fresh);
            // Every panel with every circuit named.
            FixtureBatch batch;
            for (int panel = 1; panel <= 32; ++panel) {
                db.Execute(QStringLiteral("INSERT INTO Panels (ID, Address, CircuitCount, PanelName) VALUES (?, ?, 48, ?)"),
                           jet::Params{panel, panel, QStringLiteral("PANEL %1").arg(panel)});
                for (int circuit = 1; circuit <= 48; ++circuit)
                    db.Execute(QStringLiteral("INSERT INTO Dimmers (Panel, Dimmer, LoadType, UnitID, ZoneID, CircuitNumber, "
                                              "CircuitName) VALUES (?, ?, 1, 0, 0, ?, ?)"),
                               jet::Params{panel, circuit, QStringLiteral("%1-%2").arg(panel).arg(circuit),
                                           QString(16, QLatin1Char('a' + circuit % 26))});
            }
            batch.Commit();
            db.Close();
            QFile::remove(jet::LockFilePath(fresh));
        }
        const qint64 oldSize = QFileInfo(file).size(), newSize = QFileInfo(fresh).size();
        ASSERT_LT(oldSize + 16 * 1024, newSize);
        const FileAsItStands before = Look(file);
        ASSERT_TRUE(CutOffSave(fresh, file, backup, work.Path(), c.duringTheWrite ? oldSize + 8 * 1024 : oldSize / 2));
        EXPECT_EQ(jet::LooksWhole(file), !c.duringTheWrite);

        // The next start.
        ResetProjectState();
        {
            PromptScript script;
            if (c.duringTheWrite) script.MsgBox(QStringLiteral("A save of the project ") + file, ui::vbYes);
            else script.MsgBox(QStringLiteral("may not hold what this copy holds"), ui::vbNo);
            OfferLeftWorkingCopies();
            if (c.duringTheWrite) {
                ASSERT_EQ(Messages(script).size(), 1);
                EXPECT_TRUE(Messages(script)[0].contains(fresh)) << Messages(script)[0].toStdString();
            }
        }
        if (!c.duringTheWrite) {
            EXPECT_EQ(Look(file), before);
            EXPECT_EQ(LeftOvers(folder.Path()), QStringList()) << "the cut-off save's files were left";
            EXPECT_EQ(QDir(work.Path()).entryList({QStringLiteral("~tavpart*")}, QDir::Files | QDir::Hidden), QStringList());
            continue;
        }
        EXPECT_EQ(gProjectPath, file);
        EXPECT_EQ(gSaved, vb::False);
        EXPECT_EQ(vb::NzStr(gProjectDB.Lookup(QStringLiteral("SELECT Name FROM Units WHERE ID = 1"))), QStringLiteral("Saved"));
        const FileAsItStands backupBefore = Look(backup);
        EXPECT_EQ(UnitName(backup), QStringLiteral("Before"));
        SavesWithoutAWord();
        ResetProjectState();
        EXPECT_TRUE(jet::LooksWhole(file));
        EXPECT_EQ(UnitName(file), QStringLiteral("Saved"));
        EXPECT_EQ(UnitName(folder.File(QStringLiteral("second.tav"))), QStringLiteral("Saved"));
        EXPECT_EQ(Look(backup), backupBefore) << "the damaged file was made the backup";
        EXPECT_EQ(LeftOvers(folder.Path()), QStringList()) << "the cut-off save's files were left";
        EXPECT_EQ(QDir(work.Path()).entryList({QStringLiteral("~tavpart*")}, QDir::Files | QDir::Hidden), QStringList());

        // Damaged again, with only its backup beside it (cut short, or written over part-way at its
        // own length, as a save of what did not change its size leaves it): Open names the backup and
        // opens from it, and the save that puts the file right keeps that backup.
        for (const bool sameLength : {false, true}) {
            SCOPED_TRACE(sameLength ? "written over at its own length" : "cut short");
            {
                QFile cut(file);
                ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
                if (sameLength) {
                    ASSERT_TRUE(cut.seek(cut.size() / 3));
                    ASSERT_EQ(cut.write(QByteArray(cut.size() / 3, '\x5a')), cut.size() / 3);
                } else {
                    ASSERT_TRUE(cut.resize(cut.size() / 2));
                }
            }
            const FileAsItStands whole = Look(backup);
            {
                PromptScript script;
                script.MsgBox(QStringLiteral("Its backup ") + backup + QStringLiteral(" stands whole"), ui::vbYes);
                EXPECT_EQ(OpenProjectFile(file), OpenOutcome::Opened);
            }
            EXPECT_EQ(gProjectPath, file);
            EXPECT_EQ(vb::NzStr(gProjectDB.Lookup(QStringLiteral("SELECT Name FROM Units WHERE ID = 1"))), QStringLiteral("Before"));
            SavesWithoutAWord();
            ResetProjectState();
            EXPECT_EQ(UnitName(file), QStringLiteral("Before"));
            EXPECT_EQ(Look(backup), whole) << "the damaged file was made the backup";
        }

        // Damaged where the last backup had to take a user's own name (another user's backup stood
        // under the backup's name in a shared sticky folder): that copy is named and opened from.
        const QString own = folder.File(QStringLiteral("site (colleague).BAK"));
        ASSERT_TRUE(QFile::rename(backup, own));
        {
            QFile cut(file);
            ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
            ASSERT_TRUE(cut.resize(cut.size() / 2));
        }
        {
            PromptScript script;
            script.MsgBox(QStringLiteral("Its backup ") + own + QStringLiteral(" stands whole"), ui::vbYes);
            EXPECT_EQ(OpenProjectFile(file), OpenOutcome::Opened);
        }
        EXPECT_EQ(gProjectPath, file);
        EXPECT_EQ(vb::NzStr(gProjectDB.Lookup(QStringLiteral("SELECT Name FROM Units WHERE ID = 1"))), QStringLiteral("Before"));
        ResetProjectState();
    }
}

// ---- a damaged file never takes the place of the last whole version ----------------------------------

// Whether the file at path is a whole project (the engine's own check aside): what a cut-off save
// left whole.
bool WholeProject(const QString& path) {
    // (Its length as a journal beside it leaves it, played back on a copy.)
    const jet::PlayedBack look(path);
    if (look.Path().isEmpty()) return false;
    if (look.OwnCopy()) {
        sqlite3* db = nullptr;
        const bool read = sqlite3_open_v2(N(look.Path()).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                          sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        if (!read) return false;
    }
    return jet::LooksWhole(look.Path()) && !FileValue(path, QStringLiteral("SELECT FileType FROM SysData")).toString().isEmpty();
}
// The same, and the engine finds nothing broken in it either.
bool Intact(const QString& path) {
    return WholeProject(path) && FileValue(path, QStringLiteral("PRAGMA integrity_check")).toString() == QLatin1String("ok");
}

// The ways a save cut off in the middle of its write in place leaves the file: its first page lost (the
// write that would have put it there never happened, the next went to the file's start), cut short, or
// written over part-way at its own length.
enum class Damage { FirstPageLost, CutShort, WrittenOverPartWay };

void DamageFile(const QString& file, Damage damage) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const qint64 size = f.size();
    switch (damage) {
    case Damage::FirstPageLost: ASSERT_EQ(f.write(QByteArray(4096, '\x0d')), 4096); break;
    case Damage::CutShort: ASSERT_TRUE(f.resize(size / 2)); break;
    case Damage::WrittenOverPartWay:
        ASSERT_TRUE(f.seek(size / 3));
        ASSERT_EQ(f.write(QByteArray(size / 3, '\x5a')), size / 3);
        break;
    }
}

// A project file from the template, its first unit named `unit`, last saved `saved`.
void MakeSavedProject(const QString& app, const QString& path, const QString& unit, const QDateTime& saved, unsigned mode = 0644) {
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(app, path));
    ASSERT_EQ(::chmod(N(path).constData(), mode), 0);
    jet::Database db = jet::Workspace::Default().OpenDatabase(path);
    db.Execute(QStringLiteral("UPDATE Units SET Name = ? WHERE ID = 1"), jet::Params{unit});
    db.Execute(QStringLiteral("UPDATE SysData SET LastModified = ?"), jet::Params{vb::DateTimeText(saved)});
    db.Close();
    QFile::remove(jet::LockFilePath(path));
}

// A save of a project cut off in the middle of its write in place leaves the file damaged, whatever
// the damage, and its backup whole: however this run then comes to hold the project (opened from the
// newest whole copy the save made, from the backup, from a run's working copy, or a project never
// opened from it saved under its name) and saves it, the file is whole again with what was open, and
// the backup is still the last whole version it was: a damaged file never takes its place.
TEST_F(LinuxFiles, ADamagedFileNeverTakesThePlaceOfTheWholeBackup) {
    enum class Way { NewestCopy, Backup, WorkingCopy, NeverOpened };
    const std::pair<Damage, const char*> damages[] = {{Damage::FirstPageLost, "its first page lost"},
                                                      {Damage::CutShort, "cut short"},
                                                      {Damage::WrittenOverPartWay, "written over part-way at its own length"}};
    const std::pair<Way, const char*> ways[] = {{Way::NewestCopy, "opened from the newest copy"},
                                                {Way::Backup, "opened from the backup"},
                                                {Way::WorkingCopy, "opened from a working copy a run left"},
                                                {Way::NeverOpened, "a new project saved under its name"}};
    const QString tpl = app_->File(QStringLiteral("mt_kpx.mdb"));
    const QDateTime older(QDate(2024, 1, 1), QTime(10, 0)), before(QDate(2024, 1, 2), QTime(10, 0)), later(QDate(2024, 1, 3), QTime(10, 0));
    for (const auto& [damage, damageName] : damages) {
        for (const auto& [way, wayName] : ways) {
            SCOPED_TRACE(std::string(damageName) + ", " + wayName);
            ResetProjectState();
            TempDir folder, work;
            gWorkDir = work.Path() + QLatin1Char('/');
            const QString file = folder.File(QStringLiteral("site.tav")), backup = folder.File(QStringLiteral("site.BAK"));
            MakeSavedProject(tpl, file, QStringLiteral("Before"), before);
            MakeSavedProject(tpl, backup, QStringLiteral("Older"), older);
            // The save, cut off: written in place (the file has a second name), its backup made first.
            ASSERT_EQ(::link(N(file).constData(), N(folder.File(QStringLiteral("second.tav"))).constData()), 0);
            const QString fresh = folder.File(QStringLiteral("~tavsave424242.tmp"));
            MakeSavedProject(tpl, fresh, QStringLiteral("Saved"), later);
            {
                jet::Database db = jet::Workspace::Default().OpenDatabase(fresh);
                db.Execute(QStringLiteral("CREATE TABLE Padding (Bytes TEXT(250))"));
                FixtureBatch batch;
                for (int row = 0; row < 400; ++row) db.Execute(QStringLiteral("INSERT INTO Padding VALUES (?)"), jet::Params{QString(250, QLatin1Char('p'))});
                batch.Commit();
                db.Execute(QStringLiteral("DROP TABLE Padding"));
                db.Close();
                QFile::remove(jet::LockFilePath(fresh));
            }
            const qint64 size = QFileInfo(file).size();
            ASSERT_TRUE(CutOffSave(fresh, file, backup, work.Path(), size + (QFileInfo(fresh).size() - size) / 2));
            DamageFile(file, damage);
            ASSERT_FALSE(Intact(file)) << "the file was left whole";
            ASSERT_EQ(UnitName(backup), QStringLiteral("Before"));
            if (way != Way::NewestCopy) ASSERT_TRUE(QFile::remove(fresh));
            const FileAsItStands backupBefore = Look(backup);

            // This run comes to hold the project; every question is answered Yes, a save dialog with the
            // project file.
            QString held = QStringLiteral("Before");
            ToldPrompts told([&](const ui::Prompt& p) {
                if (p.kind == ui::PromptKind::FileSave) return ui::Answer{ui::vbOK, file};
                return ui::Answer{ui::vbYes};
            });
            switch (way) {
            case Way::NewestCopy:
                held = QStringLiteral("Saved");
                ASSERT_EQ(OpenProjectFile(file), OpenOutcome::Opened) << told.All().toStdString();
                break;
            case Way::Backup: ASSERT_EQ(OpenProjectFile(file), OpenOutcome::Opened) << told.All().toStdString(); break;
            case Way::WorkingCopy: {
                // A run that had the project open with an unsaved edit was killed.
                held = QStringLiteral("Unsaved");
                const QString copy = work.File(QStringLiteral("~tav5555.tmp"));
                MakeSavedProject(tpl, copy, held, later, 0600);
                {
                    OtherRun dead(work.File(QStringLiteral("~tav5555.run")), file);
                    ASSERT_TRUE(dead.Holding());
                    dead.Kill();
                }
                ASSERT_TRUE(OfferLeftWorkingCopies()) << told.All().toStdString();
                break;
            }
            case Way::NeverOpened:
                held = QStringLiteral("New");
                gWizardAnswers.Reset();
                ResetWizardPages();
                gProjectType = 1;
                ASSERT_TRUE(CreateProjectFromWizard());
                UnloadWizardPages();
                gProjectDB.Execute(QStringLiteral("UPDATE Units SET Name = ? WHERE ID = 1"), jet::Params{held});
                break;
            }
            ASSERT_FALSE(gProjectDB.IsNothing());
            EXPECT_EQ(vb::NzStr(gProjectDB.Lookup(QStringLiteral("SELECT Name FROM Units WHERE ID = 1"))), held);
            EXPECT_TRUE(SaveProjectCommand()) << told.All().toStdString();
            ResetProjectState();
            EXPECT_TRUE(Intact(file));
            EXPECT_EQ(UnitName(file), held);
            EXPECT_EQ(Look(backup), backupBefore) << "the damaged file took the place of the whole backup";
        }
    }
}

// A save cut off before it reached the file (it wrote the new file, made the backup, and ended before
// the first byte of the file changed, though the room it took for the write left the file's time
// changed; or, the file replaced by a rename, before the rename): the next start tells what is where
// as it stands. The run's working copy is offered in the file's place, the file named as holding the
// version its changes were made on, never as changed since; the whole copy the save made is told as
// holding a later version than the file's, with both dates, and opens in the file's place. Saved, the
// file holds that version and its backup the file's as it was; nothing of the cut-off save is left.
TEST_F(LinuxFiles, ASaveCutOffBeforeItReachedTheFileIsToldSoAndOpensInTheFilesPlace) {
    struct Case {
        const char* name;
        bool secondName;  // written in place; else replaced by a rename
        SaveCut cut;
        bool timeChanged;  // the room taken for the write in place changed the file's time
    };
    const Case cases[] = {
        {"written in place, cut off once its backup was made", true, {3, false, 0}, true},
        {"replaced by a rename, cut off once the new file was written", false, {2, false, 0}, false},
    };
    const QString tpl = app_->File(QStringLiteral("mt_kpx.mdb"));
    const QDateTime older(QDate(2024, 1, 1), QTime(10, 0)), before(QDate(2024, 1, 2), QTime(10, 54)), later(QDate(2024, 1, 2), QTime(11, 22));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProjectState();
        TempDir folder, work;
        gWorkDir = work.Path() + QLatin1Char('/');
        const QString file = folder.File(QStringLiteral("site.tav")), backup = folder.File(QStringLiteral("site.BAK"));
        MakeSavedProject(tpl, file, QStringLiteral("Before"), before);
        MakeSavedProject(tpl, backup, QStringLiteral("Older"), older);
        if (c.secondName) ASSERT_EQ(::link(N(file).constData(), N(folder.File(QStringLiteral("second.tav"))).constData()), 0);
        // The run opens the project, edits it, and its save is cut off by the system.
        {
            PromptScript none;
            ASSERT_EQ(OpenProjectFile(file), OpenOutcome::Opened);
        }
        const QString copy = gWorkCopyPath;
        gProjectDB.Execute(QStringLiteral("UPDATE Units SET Name = 'Saved' WHERE ID = 1"));
        gProjectDB.Execute(QStringLiteral("UPDATE SysData SET LastModified = ?"), jet::Params{vb::DateTimeText(later)});
        gProjectDB.Close();
        gProjectDB = jet::Database();
        ASSERT_TRUE(CutOffSaveOf(copy, file, true, gWorkDir, c.cut)) << "the save was not cut off";
        // The run ends there: its working copy is left, as a killed run leaves it.
        KeepLeftWorkingCopy(copy);
        ForgetProjectFile();
        gWorkCopyPath.clear();
        gProjectPath.clear();
        if (c.timeChanged) {
            const struct timespec times[2] = {{0, UTIME_OMIT}, {Stat(file).st_mtim.tv_sec + 60, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, N(file).constData(), times, 0), 0);
        }
        ASSERT_TRUE(Intact(file));
        ASSERT_EQ(UnitName(file), QStringLiteral("Before"));
        const QStringList made = LeftOvers(folder.Path());
        ASSERT_EQ(made.size(), 1) << made.join(QStringLiteral(", ")).toStdString();
        const QString fresh = folder.File(made.first());
        ASSERT_EQ(UnitName(fresh), QStringLiteral("Saved"));
        const QString shownBefore = UserLocale().toString(before, QLocale::ShortFormat);
        const QString shownLater = UserLocale().toString(later, QLocale::ShortFormat);

        // The next start.
        {
            PromptScript script;
            script.MsgBox(QStringLiteral("Unsaved changes to the project ") + file, ui::vbCancel);
            script.MsgBox(QStringLiteral("A save of the project ") + file, ui::vbYes);
            EXPECT_TRUE(OfferLeftWorkingCopies());
            ASSERT_EQ(Messages(script).size(), 2) << Messages(script).join(QStringLiteral("\n----\n")).toStdString();
            const QString changes = Messages(script)[0], saveMade = Messages(script)[1];
            EXPECT_TRUE(changes.contains(QStringLiteral("holds the project as it was before these changes (last saved %1)").arg(shownBefore)))
                << changes.toStdString();
            EXPECT_TRUE(changes.contains(QLatin1String("They open in the project file's place"))) << changes.toStdString();
            for (const char* untrue : {"changed after", "saved since", "new project"})
                EXPECT_FALSE(changes.contains(QLatin1String(untrue))) << changes.toStdString();
            EXPECT_TRUE(saveMade.contains(QStringLiteral("before it reached the file: the file holds the project as last saved %1").arg(shownBefore)))
                << saveMade.toStdString();
            EXPECT_TRUE(saveMade.contains(QStringLiteral("%1, a copy that save made, stands whole beside it with a later version (a copy %2's save "
                                                         "made of the %3 save)")
                                              .arg(fresh, files::OwnerOf(fresh), shownLater)))
                << saveMade.toStdString();
            EXPECT_TRUE(saveMade.contains(QLatin1String("It opens in the file's place"))) << saveMade.toStdString();
            for (const char* untrue : {"saved since", "new project"}) EXPECT_FALSE(saveMade.contains(QLatin1String(untrue))) << saveMade.toStdString();
        }
        EXPECT_EQ(gProjectPath, file);
        EXPECT_EQ(gSaved, vb::False);
        EXPECT_EQ(vb::NzStr(gProjectDB.Lookup(QStringLiteral("SELECT Name FROM Units WHERE ID = 1"))), QStringLiteral("Saved"));
        SavesWithoutAWord();
        ResetProjectState();
        EXPECT_TRUE(Intact(file));
        EXPECT_EQ(UnitName(file), QStringLiteral("Saved"));
        EXPECT_EQ(UnitName(backup), QStringLiteral("Before")) << "the file's version as it was is not its backup";
        EXPECT_EQ(LeftOvers(folder.Path()), QStringList()) << "the cut-off save's files were left";
        EXPECT_EQ(QDir(work.Path()).entryList({QStringLiteral("~tavpart*")}, QDir::Files | QDir::Hidden), QStringList());

        // The working copy kept for this start holds what the file holds now, and says what stands.
        {
            PromptScript script;
            script.MsgBox(QStringLiteral("Unsaved changes to the project ") + file, ui::vbNo);
            EXPECT_FALSE(OfferLeftWorkingCopies());
            ASSERT_EQ(Messages(script).size(), 1);
            EXPECT_TRUE(Messages(script)[0].contains(QLatin1String("The project file was saved since these changes were kept"))) << Messages(script)[0].toStdString();
        }
        EXPECT_EQ(QDir(work.Path()).entryList({QStringLiteral("~tav*")}, QDir::Files | QDir::Hidden), QStringList());
    }
}

// A save cut off before it reached the file, or in its write in place (the file then damaged), leaves
// the run's working copy and a whole copy of the version it saved beside the file. Declining the
// working copy at the next start discards those unsaved changes and nothing more: the copy the save
// made (the newest whole version where the file is damaged) is offered by its own name, kept when the
// user keeps it for a later start, and removed only when the user says so.
TEST_F(LinuxFiles, DecliningTheWorkingCopyLeavesTheCopyACutOffSaveMadeToBeAskedFor) {
    const std::pair<bool, const char*> cases[] = {{false, "cut off before it reached the file"},
                                                  {true, "cut off in its write in place, the file's first page lost"}};
    const QString tpl = app_->File(QStringLiteral("mt_kpx.mdb"));
    const QDateTime older(QDate(2024, 1, 1), QTime(10, 0)), before(QDate(2024, 1, 2), QTime(10, 54)), later(QDate(2024, 1, 2), QTime(11, 22));
    for (const auto& [damaged, name] : cases) {
        for (const int copyAnswer : {ui::vbCancel, ui::vbNo}) {
            SCOPED_TRACE(std::string(name) + (copyAnswer == ui::vbNo ? ", the copy's offer answered No" : ", the copy kept for later"));
            ResetProjectState();
            TempDir folder, work;
            gWorkDir = work.Path() + QLatin1Char('/');
            const QString file = folder.File(QStringLiteral("site.tav")), backup = folder.File(QStringLiteral("site.BAK"));
            MakeSavedProject(tpl, file, QStringLiteral("Before"), before);
            MakeSavedProject(tpl, backup, QStringLiteral("Older"), older);
            ASSERT_EQ(::link(N(file).constData(), N(folder.File(QStringLiteral("second.tav"))).constData()), 0);
            {
                PromptScript none;
                ASSERT_EQ(OpenProjectFile(file), OpenOutcome::Opened);
            }
            const QString copy = gWorkCopyPath;
            gProjectDB.Execute(QStringLiteral("UPDATE Units SET Name = 'Saved' WHERE ID = 1"));
            gProjectDB.Execute(QStringLiteral("UPDATE SysData SET LastModified = ?"), jet::Params{vb::DateTimeText(later)});
            gProjectDB.Close();
            gProjectDB = jet::Database();
            // Cut off once the backup was made, before the file's first byte changed.
            ASSERT_TRUE(CutOffSaveOf(copy, file, true, gWorkDir, SaveCut{3, false, 0})) << "the save was not cut off";
            KeepLeftWorkingCopy(copy);
            ForgetProjectFile();
            gWorkCopyPath.clear();
            gProjectPath.clear();
            if (damaged) DamageFile(file, Damage::FirstPageLost);
            ASSERT_EQ(Intact(file), !damaged);
            const QStringList made = LeftOvers(folder.Path());
            ASSERT_EQ(made.size(), 1) << made.join(QStringLiteral(", ")).toStdString();
            const QString fresh = folder.File(made.first());
            ASSERT_TRUE(Intact(fresh));
            ASSERT_EQ(UnitName(fresh), QStringLiteral("Saved"));

            // The next start: the working copy declined, the copy's own offer answered as the case says.
            QStringList texts;
            {
                ToldPrompts told([&](const ui::Prompt& p) {
                    if (p.kind != ui::PromptKind::MsgBox) return PromptScript::SafeAnswer(p);
                    texts << p.text;
                    return ui::Answer{p.text.startsWith(QLatin1String("Unsaved changes")) ? ui::vbNo : copyAnswer};
                });
                EXPECT_FALSE(OfferLeftWorkingCopies());
            }
            const std::string all = texts.join(QStringLiteral("\n----\n")).toStdString();
            EXPECT_TRUE(gProjectDB.IsNothing());
            EXPECT_EQ(QDir(work.Path()).entryList({QStringLiteral("~tav*.tmp")}, QDir::Files | QDir::Hidden), QStringList()) << all;
            EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                                    [&](const QString& t) { return !t.startsWith(QLatin1String("Unsaved changes")) && t.contains(fresh); }))
                << "the copy the save made was not offered by its name:\n" << all;
            if (copyAnswer == ui::vbNo) {
                EXPECT_EQ(LeftOvers(folder.Path()), QStringList()) << all;
                EXPECT_EQ(QDir(work.Path()).entryList({QStringLiteral("~tavpart*")}, QDir::Files | QDir::Hidden), QStringList());
            } else {
                ASSERT_TRUE(Intact(fresh)) << "the newest whole version went with the declined working copy, unasked:\n" << all;
                EXPECT_EQ(UnitName(fresh), QStringLiteral("Saved"));
            }
            EXPECT_EQ(Intact(file), !damaged);
            EXPECT_EQ(UnitName(backup), QStringLiteral("Before"));
            ResetProjectState();
            for (const LeftTemporary& left : HeldLeftTemporaries()) DropLeftTemporary(left.temporary);
        }
    }
}

// ---- two saves cut off in a row, a working copy cut off in its rewrite, another user -----------------

// Leaves the database at path as a run the system ended in the middle of a write leaves it: the file
// as it stands, and beside it a journal that no run holds with every page that differs from
// `asItWas` as it was there (a hot journal, which the engine plays back before it reads the database).
void LeaveHotJournalBackTo(const QString& path, const QByteArray& asItWas) {
    QFile db(path);
    ASSERT_TRUE(db.open(QIODevice::ReadOnly));
    const QByteArray now = db.readAll();
    db.close();
    ASSERT_GE(asItWas.size(), 100);
    quint32 pageSize = (quint32(uchar(asItWas[16])) << 8) | uchar(asItWas[17]);
    if (pageSize == 1) pageSize = 65536;
    const quint32 pages = quint32(asItWas.size() / pageSize);
    const quint32 nonce = 0x2545f491;
    QByteArray journal;
    const auto be32 = [&](quint32 v) {
        for (const int shift : {24, 16, 8, 0}) journal.append(char((v >> shift) & 0xff));
    };
    QList<quint32> changed;
    for (quint32 page = 1; page <= pages; ++page)
        if (now.mid(qsizetype(page - 1) * pageSize, pageSize) != asItWas.mid(qsizetype(page - 1) * pageSize, pageSize)) changed << page;
    ASSERT_FALSE(changed.isEmpty());
    journal.append("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    be32(quint32(changed.size()));
    be32(nonce);      // the checksums' start
    be32(pages);      // the database's length before the write
    be32(512);        // the sector
    be32(pageSize);
    journal.append(QByteArray(512 - journal.size(), '\0'));
    for (const quint32 page : changed) {
        const QByteArray original = asItWas.mid(qsizetype(page - 1) * pageSize, pageSize);
        be32(page);
        journal.append(original);
        quint32 sum = nonce;
        for (qint64 i = qint64(pageSize) - 200; i > 0; i -= 200) sum += uchar(original[i]);
        be32(sum);
    }
    QFile j(path + QStringLiteral("-journal"));
    ASSERT_TRUE(j.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(j.write(journal), journal.size());
}

// The same, its page `page` (from 1) written over with nothing of the database's.
void LeaveHotJournal(const QString& path, quint32 page) {
    QFile db(path);
    ASSERT_TRUE(db.open(QIODevice::ReadWrite));
    const QByteArray asItWas = db.readAll();
    quint32 pageSize = (quint32(uchar(asItWas[16])) << 8) | uchar(asItWas[17]);
    if (pageSize == 1) pageSize = 65536;
    ASSERT_TRUE(db.seek(qint64(page - 1) * pageSize));
    ASSERT_EQ(db.write(QByteArray(int(pageSize), '\x5a')), qint64(pageSize));
    db.close();
    LeaveHotJournalBackTo(path, asItWas);
}

// The project open in this run, its first unit renamed `unit` at `when`, saved into its file; the run
// ends while it writes its working copy again, which it leaves with a hot journal beside it.
void SaveAndEndInTheRewrite(const QString& file, const QString& unit, const QDateTime& when) {
    const QString copy = gWorkCopyPath;
    gProjectDB.Execute(QStringLiteral("UPDATE Units SET Name = ? WHERE ID = 1"), jet::Params{unit});
    gProjectDB.Execute(QStringLiteral("UPDATE SysData SET LastModified = ?"), jet::Params{vb::DateTimeText(when)});
    gProjectDB.Close();
    gProjectDB = jet::Database();
    ASSERT_TRUE(CompactProjectFile(copy, file, true));
    LeaveHotJournal(copy, 2);
    KeepLeftWorkingCopy(copy);
    ForgetProjectFile();
    gWorkCopyPath.clear();
    gProjectPath.clear();
}

QByteArray Digest(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The run opens the project at `file` and edits it (its first unit named `unit`, last saved `saved`),
// and its save is cut off as `cut` says; the run ends there, its working copy gone with it (`keepCopy`:
// left for the next start). The working copy's path.
QString EditAndCutOffTheSave(const QString& file, const QString& unit, const QDateTime& saved, SaveCut cut, bool keepCopy = false) {
    {
        // A whole later copy an earlier cut-off save left beside it is told; the file opens as it is.
        ToldPrompts asIs([](const ui::Prompt& p) { return p.kind == ui::PromptKind::MsgBox ? ui::Answer{ui::vbNo} : PromptScript::SafeAnswer(p); });
        EXPECT_EQ(OpenProjectFile(file), OpenOutcome::Opened) << asIs.All().toStdString();
    }
    const QString copy = gWorkCopyPath;
    gProjectDB.Execute(QStringLiteral("UPDATE Units SET Name = ? WHERE ID = 1"), jet::Params{unit});
    gProjectDB.Execute(QStringLiteral("UPDATE SysData SET LastModified = ?"), jet::Params{vb::DateTimeText(saved)});
    gProjectDB.Close();
    gProjectDB = jet::Database();
    EXPECT_TRUE(CutOffSaveOf(copy, file, true, gWorkDir, cut)) << "the save was not cut off";
    if (keepCopy) KeepLeftWorkingCopy(copy);
    else DeleteWorkingCopy(copy);
    ForgetProjectFile();
    gWorkCopyPath.clear();
    gProjectPath.clear();
    return copy;
}

// Two saves of one project cut off in turn, 15 seconds apart, each once it made the backup (each
// leaving a whole copy of its own version beside the file), and the file then damaged. The next
// start tells the two copies apart (each by its own save, to the second where they share a minute),
// calls the newer one alone the newest, and a No removes only what the save it names made: the other
// copy, the only whole copy of its version, is offered on its own, and kept while the user keeps it.
TEST_F(LinuxFiles, TwoSavesCutOffInARowLeaveTwoVersionsToldApartAndEachOfferedOnItsOwn) {
    const QString tpl = app_->File(QStringLiteral("mt_kpx.mdb"));
    const QDateTime before(QDate(2024, 1, 2), QTime(10, 54)), first(QDate(2024, 1, 2), QTime(11, 22, 10)),
        second(QDate(2024, 1, 2), QTime(11, 22, 25));
    for (const int secondAnswer : {ui::vbCancel, ui::vbNo, ui::vbYes}) {
        SCOPED_TRACE(secondAnswer == ui::vbCancel ? "the second offer kept for later" : secondAnswer == ui::vbNo ? "the second offer answered No" : "the second offer taken");
        ResetProjectState();
        TempDir folder, work;
        gWorkDir = work.Path() + QLatin1Char('/');
        const QString file = folder.File(QStringLiteral("site.tav")), backup = folder.File(QStringLiteral("site.BAK"));
        MakeSavedProject(tpl, file, QStringLiteral("Before"), before);
        ASSERT_EQ(::link(N(file).constData(), N(folder.File(QStringLiteral("second.tav"))).constData()), 0);
        EditAndCutOffTheSave(file, QStringLiteral("First"), first, SaveCut{3, false, 0});
        const QStringList afterFirst = LeftOvers(folder.Path());
        ASSERT_EQ(afterFirst.size(), 1);
        const QString firstCopy = folder.File(afterFirst.first());
        EditAndCutOffTheSave(file, QStringLiteral("Second"), second, SaveCut{3, false, 0});
        QStringList afterSecond = LeftOvers(folder.Path());
        afterSecond.removeAll(afterFirst.first());
        ASSERT_EQ(afterSecond.size(), 1);
        const QString secondCopy = folder.File(afterSecond.first());
        ASSERT_EQ(UnitName(firstCopy), QStringLiteral("First"));
        ASSERT_EQ(UnitName(secondCopy), QStringLiteral("Second"));
        DamageFile(file, Damage::FirstPageLost);

        QStringList texts;
        {
            ToldPrompts told([&](const ui::Prompt& p) {
                if (p.kind != ui::PromptKind::MsgBox) return PromptScript::SafeAnswer(p);
                texts << p.text;
                return ui::Answer{texts.size() == 1 ? ui::vbNo : secondAnswer};
            });
            OfferLeftWorkingCopies();
        }
        const std::string all = texts.join(QStringLiteral("\n----\n")).toStdString();
        ASSERT_GE(texts.size(), 2) << "the other copy was not offered on its own:\n" << all;
        // The first offer: the newest is the second save's copy, and the two are told apart.
        const QString& offer = texts[0];
        EXPECT_TRUE(offer.contains(secondCopy + QStringLiteral(", the newest"))) << all;
        EXPECT_FALSE(offer.contains(firstCopy + QStringLiteral(", the newest"))) << all;
        const auto madeOf = [](const QString& text, const QString& copy) {
            const qsizetype at = text.indexOf(copy + QStringLiteral(" ("));
            return at < 0 ? QString() : text.mid(at + copy.size() + 2, text.indexOf(QLatin1Char(')'), at) - at - copy.size() - 2);
        };
        EXPECT_FALSE(madeOf(offer, firstCopy).isEmpty()) << all;
        EXPECT_NE(madeOf(offer, firstCopy), madeOf(offer, secondCopy)) << "the two copies cannot be told apart:\n" << all;
        // What the No removed is only what it named as that save's.
        const qsizetype no = offer.indexOf(QLatin1String("No removes"));
        ASSERT_GE(no, 0) << all;
        EXPECT_FALSE(offer.mid(no).contains(firstCopy)) << "No removes another save's copy:\n" << all;
        EXPECT_FALSE(QFileInfo::exists(secondCopy)) << all;
        // The first save's copy is offered by its own name, as the newest now.
        EXPECT_TRUE(texts[1].contains(firstCopy + QStringLiteral(", the newest"))) << all;
        if (secondAnswer == ui::vbCancel) {
            EXPECT_TRUE(Intact(firstCopy)) << all;
            EXPECT_TRUE(gProjectDB.IsNothing());
        } else if (secondAnswer == ui::vbNo) {
            EXPECT_FALSE(QFileInfo::exists(firstCopy)) << all;
        } else {
            ASSERT_FALSE(gProjectDB.IsNothing()) << all;
            EXPECT_EQ(vb::NzStr(gProjectDB.Lookup(QStringLiteral("SELECT Name FROM Units WHERE ID = 1"))), QStringLiteral("First"));
        }
        EXPECT_EQ(UnitName(backup), QStringLiteral("Before"));
        ResetProjectState();
        for (const LeftTemporary& left : HeldLeftTemporaries()) DropLeftTemporary(left.temporary);
    }
}

// A save cut off while the run rewrote its working copy, after the file was written: the working copy
// is left with a journal the engine plays back before it reads it. The next start reads what the copy
// holds (the project as the file holds it now) and says so, and leaves the copy and its journal as
// they were until the user chooses.
TEST_F(LinuxFiles, AWorkingCopyLeftWithAJournalIsReadForWhatItHolds) {
    const QString tpl = app_->File(QStringLiteral("mt_kpx.mdb"));
    const QDateTime before(QDate(2024, 1, 2), QTime(10, 54)), later(QDate(2024, 1, 2), QTime(11, 22));
    const QString file = docs_.File(QStringLiteral("site.tav"));
    MakeSavedProject(tpl, file, QStringLiteral("Before"), before);
    {
        PromptScript none;
        ASSERT_EQ(OpenProjectFile(file), OpenOutcome::Opened);
    }
    const QString copy = gWorkCopyPath;
    // The file is written; the run ends while it writes its working copy again.
    SaveAndEndInTheRewrite(file, QStringLiteral("Saved"), later);
    const QByteArray copyBefore = Digest(copy), journalBefore = Digest(copy + QStringLiteral("-journal"));
    ASSERT_FALSE(journalBefore.isEmpty());
    const QString shownLater = UserLocale().toString(later, QLocale::ShortFormat);
    {
        ToldPrompts told([](const ui::Prompt& p) { return p.kind == ui::PromptKind::MsgBox ? ui::Answer{ui::vbCancel} : PromptScript::SafeAnswer(p); });
        EXPECT_FALSE(OfferLeftWorkingCopies());
        ASSERT_EQ(told.Texts().size(), 1) << told.All().toStdString();
        const QString& text = told.Texts()[0];
        EXPECT_TRUE(text.contains(QStringLiteral("The project file holds these changes as they were last saved (last saved %1)").arg(shownLater)))
            << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1String("saved since"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1String("new project"))) << text.toStdString();
    }
    EXPECT_EQ(Digest(copy), copyBefore) << "the working copy was changed by a look at it";
    EXPECT_EQ(Digest(copy + QStringLiteral("-journal")), journalBefore) << "its journal was changed by a look at it";
    // Opened, it holds what was saved.
    {
        ToldPrompts told([](const ui::Prompt& p) { return p.kind == ui::PromptKind::MsgBox ? ui::Answer{ui::vbYes} : PromptScript::SafeAnswer(p); });
        EXPECT_TRUE(OfferLeftWorkingCopies()) << told.All().toStdString();
    }
    ASSERT_FALSE(gProjectDB.IsNothing());
    EXPECT_EQ(vb::NzStr(gProjectDB.Lookup(QStringLiteral("SELECT Name FROM Units WHERE ID = 1"))), QStringLiteral("Saved"));
    EXPECT_EQ(gProjectPath, file);
    ResetProjectState();

    // A whole copy beside a damaged file, with such a journal: told whole, and opened for what it holds.
    const QString beside = docs_.File(QStringLiteral("~tavsave123456.tmp"));
    ASSERT_TRUE(QFile::copy(file, beside));
    {
        QFile f(beside);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray asItWas = f.readAll();
        f.close();
        // The run that ended had written part of a change the journal takes back.
        jet::Database db = jet::Workspace::Default().OpenDatabase(beside);
        db.Execute(QStringLiteral("UPDATE Units SET Name = 'Half-written' WHERE ID = 1"));
        db.Close();
        QFile::remove(jet::LockFilePath(beside));
        LeaveHotJournalBackTo(beside, asItWas);
    }
    const QByteArray besideBefore = Digest(beside);
    DamageFile(file, Damage::FirstPageLost);
    QFile::remove(docs_.File(QStringLiteral("site.BAK")));
    ASSERT_TRUE(::setxattr(N(beside).constData(), "user.tavinor.copy-of", "site.tav", 8, 0) == 0);
    {
        ToldPrompts told([](const ui::Prompt& p) { return p.kind == ui::PromptKind::MsgBox ? ui::Answer{ui::vbYes} : PromptScript::SafeAnswer(p); });
        EXPECT_EQ(OpenProjectFile(file), OpenOutcome::Opened) << told.All().toStdString();
        ASSERT_FALSE(told.Texts().isEmpty());
        EXPECT_TRUE(told.Texts()[0].contains(beside + QStringLiteral(" stands whole"))) << told.All().toStdString();
    }
    ASSERT_FALSE(gProjectDB.IsNothing());
    EXPECT_EQ(vb::NzStr(gProjectDB.Lookup(QStringLiteral("SELECT Name FROM Units WHERE ID = 1"))), QStringLiteral("Saved"));
    EXPECT_EQ(Digest(beside), besideBefore) << "the copy beside the file was changed by a look at it";
}

// A whole later copy a cut-off save left beside the file, with a journal beside it that a run which
// ended in the middle of a write left: what it holds is what the engine makes of the two, played back
// on a copy of the run's own. A growing write cut after its first page leaves that page counting more
// pages than the file holds, which the journal puts back: the copy is whole. Where the copy it is read
// from cannot be made where the run makes its copies (the working folder, or the system's folder for
// temporary files too), that failure decides nothing: the copy is kept, never removed unasked, at the
// start and after the next save, and it and its journal stay exactly as they were.
TEST_F(LinuxFiles, AWholeCopyWithAJournalIsJudgedByWhatItHoldsNeverByWhereItIsRead) {
    struct Case {
        const char* name;
        bool grown;           // the journal takes back a write that grew the file
        bool workFolderGone;  // the working folder cannot be made at the save
        bool tempFolderGone;  // nor the system's folder for temporary files
    };
    const Case cases[] = {
        {"its journal restores a file a growing write left counting more pages than it holds", true, false, false},
        {"a journal, the working folder unavailable", false, true, false},
        {"a journal, the working folder and the folder for temporary files unavailable", false, true, true},
    };
    const QString tpl = app_->File(QStringLiteral("mt_kpx.mdb"));
    const QDateTime before(QDate(2024, 1, 2), QTime(10, 54)), later(QDate(2024, 1, 2), QTime(11, 22));
    const QByteArray tmpBefore = qgetenv("TMPDIR");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProjectState();
        TempDir folder, work;
        gWorkDir = work.Path() + QLatin1Char('/');
        const QString file = folder.File(QStringLiteral("site.tav"));
        MakeSavedProject(tpl, file, QStringLiteral("Before"), before);
        EditAndCutOffTheSave(file, QStringLiteral("Saved"), later, SaveCut{2, false, 0});
        const QStringList made = LeftOvers(folder.Path());
        ASSERT_EQ(made.size(), 1) << made.join(QStringLiteral(", ")).toStdString();
        const QString fresh = folder.File(made.first());
        ASSERT_EQ(UnitName(fresh), QStringLiteral("Saved"));
        {
            QFile f(fresh);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray asItWas = f.readAll();
            f.close();
            jet::Database db = jet::Workspace::Default().OpenDatabase(fresh);
            if (c.grown) {
                db.Execute(QStringLiteral("CREATE TABLE Grown (ID LONG, Note MEMO)"));
                for (int k = 0; k < 64; ++k)
                    db.Execute(QStringLiteral("INSERT INTO Grown VALUES (?, ?)"), jet::Params{k, QString(2000, QLatin1Char('g'))});
            } else {
                db.Execute(QStringLiteral("UPDATE Units SET Name = 'Half-written' WHERE ID = 1"));
            }
            db.Close();
            QFile::remove(jet::LockFilePath(fresh));
            if (c.grown) {
                // The write cut after its first page: that page of the grown file, the rest as it was.
                QFile g(fresh);
                ASSERT_TRUE(g.open(QIODevice::ReadWrite));
                const QByteArray grown = g.readAll();
                quint32 pageSize = (quint32(uchar(asItWas[16])) << 8) | uchar(asItWas[17]);
                if (pageSize == 1) pageSize = 65536;
                ASSERT_GT(grown.size(), asItWas.size());
                ASSERT_TRUE(g.resize(0));
                ASSERT_EQ(g.write(grown.left(pageSize) + asItWas.mid(pageSize)), asItWas.size());
                g.close();
                ASSERT_FALSE(jet::LooksWhole(fresh)) << "the first page does not count more pages than the file holds";
            }
            LeaveHotJournalBackTo(fresh, asItWas);
        }
        const QByteArray freshBefore = Digest(fresh), journalBefore = Digest(fresh + QStringLiteral("-journal"));
        ASSERT_FALSE(journalBefore.isEmpty());
        const auto keptAsItWas = [&](const char* when) {
            SCOPED_TRACE(when);
            EXPECT_EQ(Digest(fresh), freshBefore) << "the copy was removed or changed";
            EXPECT_EQ(Digest(fresh + QStringLiteral("-journal")), journalBefore) << "its journal was removed or changed";
            QStringList beside = QDir(folder.Path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
            beside.removeAll(QStringLiteral("site.BAK"));
            EXPECT_EQ(beside, QStringList({QStringLiteral("site.tav"), made.first(), made.first() + QStringLiteral("-journal")}))
                << "something was made beside the file";
        };

        // The next start: offered as the later version it holds, and kept for later.
        QStringList texts;
        {
            ToldPrompts told([&](const ui::Prompt& p) {
                if (p.kind != ui::PromptKind::MsgBox) return PromptScript::SafeAnswer(p);
                texts << p.text;
                return ui::Answer{ui::vbCancel};
            });
            EXPECT_FALSE(OfferLeftWorkingCopies());
        }
        const std::string all = texts.join(QStringLiteral("\n----\n")).toStdString();
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const QString& t) { return t.contains(fresh + QStringLiteral(", a copy that save made, stands whole")); }))
            << "the copy was not offered as the whole later version it holds:\n" << all;
        keptAsItWas("after the start");

        // The file opened as it is, edited and saved, while no copy to read from can be made where asked.
        {
            ToldPrompts asIs([](const ui::Prompt& p) { return p.kind == ui::PromptKind::MsgBox ? ui::Answer{ui::vbNo} : PromptScript::SafeAnswer(p); });
            ASSERT_EQ(OpenProjectFile(file), OpenOutcome::Opened) << asIs.All().toStdString();
        }
        gProjectDB.Execute(QStringLiteral("UPDATE Units SET Name = 'Edited' WHERE ID = 1"));
        gSaved = vb::False;
        const QString gone = folder.File(QStringLiteral("site.tav")) + QStringLiteral("/no-folder");
        if (c.workFolderGone) gWorkDir = gone + QLatin1Char('/');
        if (c.tempFolderGone) qputenv("TMPDIR", N(gone));
        {
            ToldPrompts told;
            EXPECT_TRUE(SaveProjectCommand()) << told.All().toStdString();
        }
        qputenv("TMPDIR", tmpBefore);
        if (tmpBefore.isNull()) qunsetenv("TMPDIR");
        gWorkDir = work.Path() + QLatin1Char('/');
        ResetProjectState();
        EXPECT_EQ(UnitName(file), QStringLiteral("Edited"));
        keptAsItWas("after the save");
        const QList<LeftTemporary> held = HeldLeftTemporaries();
        EXPECT_TRUE(std::any_of(held.begin(), held.end(), [&](const LeftTemporary& l) { return l.temporary == fresh; }))
            << "the copy is no longer held, to be offered again";
        for (const LeftTemporary& left : HeldLeftTemporaries()) DropLeftTemporary(left.temporary);
    }
}

// A copy a cut-off save left, which the user says No to, that cannot be removed (the system refuses
// it): told as that failure, naming the copy, and the copy is held still, to be offered again; never
// told removed, never let go of untold.
TEST_F(LinuxFiles, ACopyThatCannotBeRemovedIsToldSoAndOfferedAgain) {
    const QString tpl = app_->File(QStringLiteral("mt_kpx.mdb"));
    const QDateTime before(QDate(2024, 1, 2), QTime(10, 54)), later(QDate(2024, 1, 2), QTime(11, 22));
    const QString file = docs_.File(QStringLiteral("site.tav"));
    MakeSavedProject(tpl, file, QStringLiteral("Before"), before);
    EditAndCutOffTheSave(file, QStringLiteral("Saved"), later, SaveCut{2, false, 0});
    const QStringList made = LeftOvers(docs_.Path());
    ASSERT_EQ(made.size(), 1) << made.join(QStringLiteral(", ")).toStdString();
    const QString fresh = docs_.File(made.first());
    // The system refuses to remove it (made immutable: even its owner, even the administrator).
    const auto immutable = [&](bool on) {
        const int fd = ::open(N(fresh).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    };
    if (!immutable(true)) GTEST_SKIP() << "this disk or this user cannot make a file immutable";
    QStringList texts;
    {
        ToldPrompts told([&](const ui::Prompt& p) {
            if (p.kind != ui::PromptKind::MsgBox) return PromptScript::SafeAnswer(p);
            texts << p.text;
            return ui::Answer{p.text.contains(QLatin1String("No removes the copy")) ? ui::vbNo : ui::vbOK};
        });
        EXPECT_FALSE(OfferLeftWorkingCopies());
    }
    const QList<LeftTemporary> stillHeld = HeldLeftTemporaries();
    const bool held = std::any_of(stillHeld.begin(), stillHeld.end(), [&](const LeftTemporary& l) { return l.temporary == fresh; });
    immutable(false);
    const std::string all = texts.join(QStringLiteral("\n----\n")).toStdString();
    ASSERT_EQ(texts.size(), 2) << all;
    EXPECT_TRUE(texts[0].contains(QLatin1String("No removes the copy"))) << all;
    EXPECT_TRUE(texts[1].startsWith(fresh + QStringLiteral(" could not be removed: "))) << all;
    EXPECT_TRUE(texts[1].contains(QLatin1String("offered again at the next start"))) << all;
    EXPECT_TRUE(Intact(fresh));
    EXPECT_TRUE(held) << "the copy was let go of, so no start offers it again";
    for (const LeftTemporary& left : HeldLeftTemporaries()) DropLeftTemporary(left.temporary);
}

// The file last saved at 11:22:07 and a later copy a cut-off save left, of the 11:22:38 save: every
// message that tells the two apart (the next start's, the open's) tells each to the second, the
// file's own date too; in another minute, to the minute.
TEST_F(LinuxFiles, TheFileAndACopySavedInOneMinuteAreToldApartToTheSecond) {
    const QString tpl = app_->File(QStringLiteral("mt_kpx.mdb"));
    const QDateTime fileSaved(QDate(2024, 1, 2), QTime(11, 22, 7)), copySaved(QDate(2024, 1, 2), QTime(11, 22, 38));
    const QString file = docs_.File(QStringLiteral("site.tav"));
    MakeSavedProject(tpl, file, QStringLiteral("Before"), fileSaved);
    EditAndCutOffTheSave(file, QStringLiteral("Saved"), copySaved, SaveCut{2, false, 0});
    const QString fileDate = ProjectVersions::Date(fileSaved, true), copyDate = ProjectVersions::Date(copySaved, true);
    ASSERT_EQ(ProjectVersions::Date(fileSaved), ProjectVersions::Date(copySaved)) << "the two are not in one minute as shown";
    {
        ToldPrompts told([](const ui::Prompt& p) { return p.kind == ui::PromptKind::MsgBox ? ui::Answer{ui::vbCancel} : PromptScript::SafeAnswer(p); });
        EXPECT_FALSE(OfferLeftWorkingCopies());
        ASSERT_EQ(told.Texts().size(), 1) << told.All().toStdString();
        const QString& text = told.Texts()[0];
        EXPECT_TRUE(text.contains(QStringLiteral("the file holds the project as last saved %1, and ").arg(fileDate))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("made of the %1 save)").arg(copyDate))) << text.toStdString();
    }
    {
        ToldPrompts told([](const ui::Prompt& p) { return p.kind == ui::PromptKind::MsgBox ? ui::Answer{ui::vbNo} : PromptScript::SafeAnswer(p); });
        ASSERT_EQ(OpenProjectFile(file), OpenOutcome::Opened) << told.All().toStdString();
        ASSERT_EQ(told.Texts().size(), 1) << told.All().toStdString();
        const QString& text = told.Texts()[0];
        EXPECT_TRUE(text.contains(QStringLiteral(" holds the project as last saved %1. A later save").arg(fileDate))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("made of the %1 save)").arg(copyDate))) << text.toStdString();
    }
    ResetProjectState();
    for (const LeftTemporary& left : HeldLeftTemporaries()) DropLeftTemporary(left.temporary);
}

// ---- a project another program left with a write-ahead log ----------------------------------------

// Leaves the project at path as another program that keeps it with a write-ahead log leaves it while
// it runs (or when it ended without a checkpoint): the file as it was, and its last change (its first
// unit named `unit`, last saved `saved`) in the log beside it; `withIndex`: the log's index too.
void LeaveWithALog(const QString& path, const QString& unit, const QDateTime& saved, bool withIndex) {
    const QString writer = path + QStringLiteral(".writer"), donor = path + QStringLiteral(".donor");
    ASSERT_TRUE(QFile::copy(path, writer));
    // The values as the program stores them, taken from a copy it wrote.
    ASSERT_TRUE(QFile::copy(path, donor));
    {
        jet::Database db = jet::Workspace::Default().OpenDatabase(donor);
        db.Execute(QStringLiteral("UPDATE Units SET Name = ? WHERE ID = 1"), jet::Params{unit});
        db.Execute(QStringLiteral("UPDATE SysData SET LastModified = ?"), jet::Params{vb::DateTimeText(saved)});
        db.Close();
        QFile::remove(jet::LockFilePath(donor));
    }
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(N(writer).constData(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;", nullptr, nullptr, nullptr), SQLITE_OK);
    const QByteArray change = "ATTACH DATABASE '" + N(donor) + "' AS donor;"
                              "UPDATE main.Units SET Name = (SELECT Name FROM donor.Units WHERE ID = 1) WHERE ID = 1;"
                              "UPDATE main.SysData SET LastModified = (SELECT LastModified FROM donor.SysData);"
                              "DETACH DATABASE donor;";
    ASSERT_EQ(sqlite3_exec(raw, change.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    QFile::remove(donor);
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(writer, path));
    ASSERT_TRUE(QFile::copy(writer + QStringLiteral("-wal"), path + QStringLiteral("-wal")));
    if (withIndex) ASSERT_TRUE(QFile::copy(writer + QStringLiteral("-shm"), path + QStringLiteral("-shm")));
    ASSERT_GT(QFileInfo(path + QStringLiteral("-wal")).size(), 0);
    sqlite3_close(raw);
    for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(writer + QLatin1String(suffix));
    for (const char* suffix : {"", "-wal", "-shm"}) ::chmod(N(path + QLatin1String(suffix)).constData(), 0644);
}

// The files of a folder and their contents.
std::map<QString, QByteArray> FolderContents(const QString& folder) {
    std::map<QString, QByteArray> contents;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        contents[name] = Digest(folder + QLatin1Char('/') + name);
    return contents;
}

// A project another program left with its last changes in its log (its index of the log beside it or
// not) is read with them at every door: the way back's look at it (whole, and saved when the log
// says) and File > Open; nothing is made or changed beside it (no index of the log, no journal), so
// that a folder the user may not write reads it as well.
void ReadsWithWhatItsLogHolds(const QString& file, const QDateTime& saved) {
    const QString folder = QFileInfo(file).absolutePath();
    const std::map<QString, QByteArray> before = FolderContents(folder);
    QDateTime said;
    EXPECT_TRUE(ProjectVersions::StandsWhole(file, &said)) << "taken for damaged";
    EXPECT_EQ(said, saved) << "read without what its log holds";
    EXPECT_EQ(ProjectVersions::LastSavedOf(file), saved);
    {
        ToldPrompts told;
        ASSERT_EQ(OpenProjectFile(file), OpenOutcome::Opened) << told.All().toStdString();
        EXPECT_EQ(vb::NzStr(gProjectDB.Lookup(QStringLiteral("SELECT Name FROM Units WHERE ID = 1"))), QStringLiteral("Logged"))
            << "opened as it was before the changes its log holds";
    }
    ResetProjectState();
    EXPECT_EQ(FolderContents(folder), before) << "something beside the file was made or changed";
}

TEST_F(LinuxFiles, AProjectLeftWithALogIsReadWithWhatItsLogHolds) {
    const QString tpl = app_->File(QStringLiteral("mt_kpx.mdb"));
    const QDateTime before(QDate(2024, 1, 2), QTime(10, 54)), later(QDate(2024, 1, 2), QTime(11, 22, 40));
    for (const bool withIndex : {false, true}) {
        SCOPED_TRACE(withIndex ? "the log's index beside it" : "no index of the log beside it");
        TempDir folder;
        const QString file = folder.File(QStringLiteral("site.tav"));
        MakeSavedProject(tpl, file, QStringLiteral("Before"), before);
        LeaveWithALog(file, QStringLiteral("Logged"), later, withIndex);
        ReadsWithWhatItsLogHolds(file, later);
        // Saved over: the file holds the save, never the log's pages taken over it at a later read,
        // and its backup the project as it was read, with what its log held.
        OpenAndEdit(file, QStringLiteral("Saved over it"));
        SavesWithoutAWord();
        ResetProjectState();
        EXPECT_EQ(UnitName(file), QStringLiteral("Saved over it"));
        EXPECT_EQ(UnitName(folder.File(QStringLiteral("site.BAK"))), QStringLiteral("Logged"));
        EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-wal"))) << "the log stayed beside the saved file";
        {
            PromptScript none;
            ASSERT_EQ(OpenProjectFile(file), OpenOutcome::Opened);
            EXPECT_EQ(vb::NzStr(gProjectDB.Lookup(QStringLiteral("SELECT Name FROM Units WHERE ID = 1"))), QStringLiteral("Saved over it"));
        }
        ResetProjectState();
    }
}

// The same, as a user who may read the project and its log but not write their folder.
TEST_F(LinuxFiles, NormalUser_AProjectLeftWithALogInAFolderNotTheirsIsReadWithWhatItsLogHolds) {
    if (RunningAsRoot() || Stage().isEmpty()) GTEST_SKIP() << "run as \"nobody\" by LinuxFilesAsANormalUser";
    for (const char* name : {"logged/site.tav", "indexed/site.tav"}) {
        SCOPED_TRACE(name);
        ReadsWithWhatItsLogHolds(Staged(QLatin1String(name)), QDateTime(QDate(2024, 1, 2), QTime(11, 22, 40)));
    }
}

TEST(LinuxFilesAsANormalUser, ReadsAProjectLeftWithALogInAFolderNotTheirs) {
    if (!RunningAsRoot()) GTEST_SKIP() << "the case ran as this user already";
    TempProgramFolder app;
    ASSERT_TRUE(app.Has(QStringLiteral("mt_kpx.mdb"))) << "the build made no data files";
    TempDir stage;
    ASSERT_EQ(::chmod(N(stage.Path()).constData(), 0755), 0);
    for (const auto& [name, withIndex] : {std::pair{"logged", false}, std::pair{"indexed", true}}) {
        const QString folder = stage.File(QLatin1String(name));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/site.tav");
        MakeSavedProject(app.File(QStringLiteral("mt_kpx.mdb")), file, QStringLiteral("Before"), QDateTime(QDate(2024, 1, 2), QTime(10, 54)));
        LeaveWithALog(file, QStringLiteral("Logged"), QDateTime(QDate(2024, 1, 2), QTime(11, 22, 40)), withIndex);
        ASSERT_EQ(::chmod(N(folder).constData(), 0755), 0);
    }
    const NormalUserRun run =
        RunAsNormalUser(QStringLiteral("LinuxFiles.NormalUser_AProjectLeftWithALogInAFolderNotTheirsIsReadWithWhatItsLogHolds"),
                        {{QStringLiteral("TAV_TEST_STAGE"), stage.Path()}});
    ASSERT_TRUE(run.ran) << run.why.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_EQ(run.testsRun, 1) << run.output.toStdString();
}

// A save that replaces the file by a rename, cut off once the new file was written or once the backup
// was made: another user, who holds nothing of that run's, is told at their open of the whole later
// copy beside the file, as the saving user is.
TEST_F(LinuxFiles, AnotherUserIsToldOfAWholeLaterCopyARenamingSaveLeft) {
    const QString tpl = app_->File(QStringLiteral("mt_kpx.mdb"));
    const QDateTime before(QDate(2024, 1, 2), QTime(10, 54)), later(QDate(2024, 1, 2), QTime(11, 22));
    for (const int step : {2, 3}) {
        SCOPED_TRACE(step == 2 ? "cut off once the new file was written" : "cut off once the backup was made");
        ResetProjectState();
        TempDir folder, work, othersWork;
        gWorkDir = work.Path() + QLatin1Char('/');
        const QString file = folder.File(QStringLiteral("site.tav"));
        MakeSavedProject(tpl, file, QStringLiteral("Before"), before);
        EditAndCutOffTheSave(file, QStringLiteral("Saved"), later, SaveCut{step, false, 0});
        QStringList made;
        for (const QString& name : LeftOvers(folder.Path()))
            if (Intact(folder.File(name)) && UnitName(folder.File(name)) == QStringLiteral("Saved")) made << folder.File(name);
        ASSERT_EQ(made.size(), 1) << LeftOvers(folder.Path()).join(QStringLiteral(", ")).toStdString();
        ASSERT_EQ(UnitName(file), QStringLiteral("Before"));
        // The other user's run: a working folder of its own, nothing of the cut-off run's held.
        gWorkDir = othersWork.Path() + QLatin1Char('/');
        ToldPrompts told([](const ui::Prompt& p) { return p.kind == ui::PromptKind::MsgBox ? ui::Answer{ui::vbNo} : PromptScript::SafeAnswer(p); });
        EXPECT_EQ(OpenProjectFile(file), OpenOutcome::Opened);
        ASSERT_EQ(told.Texts().size(), 1) << "the later copy was not told:\n" << told.All().toStdString();
        EXPECT_TRUE(told.Texts()[0].contains(QStringLiteral("A later save of it was cut off before it reached the file: %1 stands whole beside it").arg(made.first())))
            << told.All().toStdString();
        ResetProjectState();
        if (step == 2) {
            // That user's save, later in the same minute, cut off alike: a third run is told of both
            // later versions, apart, the newest alone called so.
            EditAndCutOffTheSave(file, QStringLiteral("Saved again"), later.addSecs(20), SaveCut{step, false, 0});
            QString again;
            for (const QString& name : LeftOvers(folder.Path()))
                if (Intact(folder.File(name)) && UnitName(folder.File(name)) == QStringLiteral("Saved again")) again = folder.File(name);
            ASSERT_FALSE(again.isEmpty());
            TempDir thirdsWork;
            gWorkDir = thirdsWork.Path() + QLatin1Char('/');
            told.Clear();
            EXPECT_EQ(OpenProjectFile(file), OpenOutcome::Opened);
            ASSERT_EQ(told.Texts().size(), 1) << told.All().toStdString();
            const QString& text = told.Texts()[0];
            EXPECT_TRUE(text.contains(again + QStringLiteral(" stands whole beside it"))) << text.toStdString();
            EXPECT_TRUE(text.contains(made.first())) << "the other later version was not told:\n" << text.toStdString();
            EXPECT_TRUE(text.contains(again + QStringLiteral(", the newest"))) << text.toStdString();
            EXPECT_TRUE(text.contains(ProjectVersions::Date(later, true)) && text.contains(ProjectVersions::Date(later.addSecs(20), true)))
                << "the two cannot be told apart:\n" << text.toStdString();
            ResetProjectState();
        }
        gWorkDir = work.Path() + QLatin1Char('/');
    }
}

// ---- a save of a shared project cut off at each step, as two users, and every way back -------------

// What root stages for each cut (TAV_TEST_STAGE): in a shared folder with the sticky bit, cut/site.tav,
// the colleague's project, its owner's and group's alone to read and shared with "nobody" by an
// access list (-rw-r-----+), last saved on 1/2/2024; beside it cut/site.BAK, the colleague's older
// version (1/1/2024), theirs alone to write; a working folder each user keeps.
const char kSharedLastSaved[] = "1/2/2024 10:00:00 AM";
const char kNobodysLastSaved[] = "1/3/2024 10:00:00 AM";

// The cut asked for (TAV_TEST_CUT: "step,midWrite,limit").
SaveCut CutAsked() {
    const QStringList parts = qEnvironmentVariable("TAV_TEST_CUT").split(QLatin1Char(','));
    if (parts.size() != 3) return SaveCut{};
    return SaveCut{parts[0].toInt(), parts[1] == QLatin1String("1"), parts[2].toLongLong()};
}

// The ways back after the cut (TAV_TEST_WAY), each followed by a save of what it opened.
enum class Way { NewestCopy, Backup, WorkingCopy, Declining };
const char* WayName(Way way) {
    switch (way) {
    case Way::NewestCopy: return "newest";
    case Way::Backup: return "backup";
    case Way::WorkingCopy: return "working";
    case Way::Declining: return "declining";
    }
    return "";
}
Way WayAsked() {
    for (const Way way : {Way::NewestCopy, Way::Backup, Way::WorkingCopy, Way::Declining})
        if (qEnvironmentVariable("TAV_TEST_WAY") == QLatin1String(WayName(way))) return way;
    return Way::Declining;
}

QString SavedText(const QString& path) { return FileValue(path, QStringLiteral("SELECT LastModified FROM SysData")).toString(); }
QString ShownSaved(const QString& path) {
    return UserLocale().toString(vb::DateTimeFromText(SavedText(path)), QLocale::ShortFormat);
}

// Compares a message with what stands on disk as it is shown: the project file named damaged is not
// whole, and named as holding a version holds that one whole; every copy named beside it stands
// whole, made by whom it is said to be (whose it is), of the save it is said to hold.
void ToldAsItStands(const QString& text, const QString& file) {
    SCOPED_TRACE(text.toStdString());
    const QString folder = QFileInfo(file).absolutePath();
    const bool saysDamaged = text.contains(QLatin1String("is damaged")) || text.contains(QLatin1String("is not a valid file"));
    if (saysDamaged && (text.startsWith(file) || text.contains(QLatin1String("The project file is damaged")) ||
                        text.contains(QStringLiteral("project %1 was cut off when the program ended, and the file is damaged").arg(file))))
        EXPECT_FALSE(Intact(file)) << "told as damaged, but whole";
    for (const QString& holds : {QStringLiteral("the file holds the project as last saved "), QStringLiteral("holds the project as it was before these changes (last saved "),
                                 QStringLiteral("it holds the project as last saved "), file + QStringLiteral(" holds the project as last saved ")}) {
        if (!text.contains(holds)) continue;
        EXPECT_TRUE(Intact(file)) << "told as holding a version, but not whole";
        // (To the second where a copy beside it was saved in the same minute.)
        const QString toTheSecond = ProjectVersions::Date(vb::DateTimeFromText(SavedText(file)), true);
        EXPECT_TRUE(text.contains(holds + ShownSaved(file)) || text.contains(holds + toTheSecond))
            << "the file holds the version of " << toTheSecond.toStdString();
    }
    // Every copy beside it that is named, with what is said of it.
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        const QString path = folder + QLatin1Char('/') + name;
        if (path == file) continue;
        for (qsizetype at = text.indexOf(path); at >= 0; at = text.indexOf(path, at + 1)) {
            const qsizetype end = at + path.size();
            if (end < text.size() && !QStringLiteral(" ,.;)\n").contains(text.at(end))) continue;  // a longer name
            const qsizetype made = text.indexOf(QLatin1String("(a copy "), end);
            const qsizetype next = text.indexOf(folder + QLatin1Char('/'), end);
            if (made < 0 || (next >= 0 && next < made)) continue;  // named without what it holds (what a No removes)
            EXPECT_TRUE(Intact(path)) << path.toStdString() << " is told whole and is not";
            // (To the second where another version beside it was saved in the same minute.)
            const QString said = QStringLiteral("(a copy %1's save made of the %2 save)").arg(files::OwnerOf(path), ShownSaved(path));
            const QString toTheSecond = QStringLiteral("(a copy %1's save made of the %2 save)")
                                            .arg(files::OwnerOf(path), ProjectVersions::Date(vb::DateTimeFromText(SavedText(path)), true));
            if (text.mid(made, toTheSecond.size()) != toTheSecond)
                EXPECT_EQ(text.mid(made, said.size()).toStdString(), said.toStdString()) << path.toStdString();
        }
    }
}

// "nobody" opens the shared project (kept with a backup), edits it (last saved later than the file),
// and saves it: the system cuts the save off as asked, and the run ends there, its working copy left.
TEST_F(LinuxFiles, NormalUser_SavesTheSharedProjectAndIsCutOff) {
    if (RunningAsRoot() || (Stage().isEmpty() && !CellsAsked())) GTEST_SKIP() << "run as \"nobody\" by LinuxFilesAsNormalUsers";
    EachCellAsked([&] {
        gWorkDir = Staged(QStringLiteral("work-nobody")) + QLatin1Char('/');
        const QString file = Staged(QStringLiteral("cut/site.tav"));
        {
            PromptScript none;
            ASSERT_EQ(OpenProjectFile(file), OpenOutcome::Opened);
        }
        const QString copy = gWorkCopyPath;
        gProjectDB.Execute(QStringLiteral("UPDATE Units SET Name = 'Saved by nobody' WHERE ID = 1"));
        gProjectDB.Execute(QStringLiteral("UPDATE SysData SET LastModified = ?"), jet::Params{QLatin1String(kNobodysLastSaved)});
        gProjectDB.Close();
        gProjectDB = jet::Database();
        EXPECT_TRUE(CutOffSaveOf(copy, file, true, gWorkDir, CutAsked())) << "the save was not cut off";
        // The run ends in its save: its working copy stays for its next start.
        KeepLeftWorkingCopy(copy);
        ForgetProjectFile();
        gWorkCopyPath.clear();
        gProjectPath.clear();
    });
}

// The colleague's save in turn, after nobody's was cut off before it reached the file: the colleague's
// open tells them of the whole later copy nobody's save left (whoever's save made it), and opens the
// file as it is; their own save, last saved in the same minute as nobody's, is cut off as asked too.
const char kColleaguesLastSaved[] = "1/3/2024 10:00:30 AM";
TEST_F(LinuxFiles, NormalUser_SavesTheSharedProjectInTurnAndIsCutOffToo) {
    if (RunningAsRoot() || (Stage().isEmpty() && !CellsAsked())) GTEST_SKIP() << "run as the colleague by LinuxFilesAsNormalUsers";
    EachCellAsked([&] {
        gWorkDir = Staged(QStringLiteral("work-colleague")) + QLatin1Char('/');
        const QString file = Staged(QStringLiteral("cut/site.tav"));
        {
            ToldPrompts told([](const ui::Prompt& p) { return p.kind == ui::PromptKind::MsgBox ? ui::Answer{ui::vbNo} : PromptScript::SafeAnswer(p); });
            ASSERT_EQ(OpenProjectFile(file), OpenOutcome::Opened) << told.All().toStdString();
            EXPECT_TRUE(std::any_of(told.Texts().begin(), told.Texts().end(),
                                    [](const QString& t) { return t.contains(QLatin1String("A later save of it was cut off before it reached the file")); }))
                << "the later copy nobody's save left was not told:\n" << told.All().toStdString();
        }
        const QString copy = gWorkCopyPath;
        gProjectDB.Execute(QStringLiteral("UPDATE Units SET Name = 'Saved by the colleague' WHERE ID = 1"));
        gProjectDB.Execute(QStringLiteral("UPDATE SysData SET LastModified = ?"), jet::Params{QLatin1String(kColleaguesLastSaved)});
        gProjectDB.Close();
        gProjectDB = jet::Database();
        EXPECT_TRUE(CutOffSaveOf(copy, file, true, gWorkDir, CutAsked())) << "the save was not cut off";
        DeleteWorkingCopy(copy);
        ForgetProjectFile();
        gWorkCopyPath.clear();
        gProjectPath.clear();
    });
}

// A way back after nobody's cut-off save (TAV_TEST_WAY), and the save after it; every message is
// compared with what stands on disk as it is shown.
//   the newest copy: the colleague opens the project (File > Open, holding nothing of nobody's):
//     what opens in the file's place is the newest whole version beside it; saved, the file holds it.
//   the backup: nobody starts, keeps the working copy for later and removes what the save made, and
//     opens the project: a damaged file opens from its backup, a whole one as it is.
//   a working copy: nobody starts and opens the working copy: in the file's place (the file holds the
//     version its changes were made on, or is damaged), never as a new project.
//   declining: nobody starts, keeps everything for later, and declines the copies Open offers: a
//     damaged file stays unopened, a whole one opens as it is.
TEST_F(LinuxFiles, NormalUser_TakesAWayBackAfterASaveWasCutOff) {
    if (RunningAsRoot() || (Stage().isEmpty() && !CellsAsked())) GTEST_SKIP() << "run as a normal user by LinuxFilesAsNormalUsers";
    EachCellAsked([&] {
        const Way way = WayAsked();
        gWorkDir = Staged(way == Way::NewestCopy ? QStringLiteral("work-colleague") : QStringLiteral("work-nobody")) + QLatin1Char('/');
        const QString file = Staged(QStringLiteral("cut/site.tav"));
        const QDir folder(Staged(QStringLiteral("cut")));
        // What stands whole in the project's folder: the newest version, and the backups'.
        QString newest, newestBackup;
        for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
            const QString path = folder.filePath(name);
            if (!Intact(path)) continue;
            const QDateTime saved = vb::DateTimeFromText(SavedText(path));
            if (newest.isEmpty() || saved > vb::DateTimeFromText(SavedText(newest))) newest = path;
            if (name.endsWith(QLatin1String(".BAK")) && (newestBackup.isEmpty() || saved > vb::DateTimeFromText(SavedText(newestBackup))))
                newestBackup = path;
        }
        const bool fileWhole = Intact(file);
        const FileAsItStands before = Look(file);
        QString expected;  // what opens, "" for nothing
        bool atStart = way != Way::NewestCopy, openAfter = way != Way::WorkingCopy;
        switch (way) {
        case Way::NewestCopy: expected = UnitName(newest); break;
        case Way::Backup: expected = fileWhole ? UnitName(file) : UnitName(newestBackup); break;
        case Way::WorkingCopy: expected = QStringLiteral("Saved by nobody"); break;
        case Way::Declining: expected = fileWhole ? UnitName(file) : QString(); break;
        }
        QStringList told;
        {
            ToldPrompts prompts([&](const ui::Prompt& p) {
                if (p.kind != ui::PromptKind::MsgBox) return PromptScript::SafeAnswer(p);
                told << p.text;
                ToldAsItStands(p.text, file);
                const bool workingCopy = p.text.startsWith(QLatin1String("Unsaved changes"));
                switch (way) {
                case Way::NewestCopy: return ui::Answer{ui::vbYes};
                case Way::Backup: return ui::Answer{workingCopy ? ui::vbCancel : atStart ? ui::vbNo : ui::vbYes};
                case Way::WorkingCopy: return ui::Answer{workingCopy ? ui::vbYes : ui::vbCancel};
                case Way::Declining: return ui::Answer{atStart ? ui::vbCancel : ui::vbNo};
                }
                return ui::Answer{ui::vbCancel};
            });
            if (atStart) OfferLeftWorkingCopies();
            atStart = false;
            if (openAfter) OpenProjectFile(file);
        }
        const QString all = told.join(QStringLiteral("\n----\n"));
        if (expected.isEmpty()) {
            EXPECT_TRUE(gProjectDB.IsNothing()) << all.toStdString();
            return;
        }
        ASSERT_FALSE(gProjectDB.IsNothing()) << all.toStdString();
        EXPECT_EQ(gProjectPath, file) << "not opened in the file's place: " << all.toStdString();
        EXPECT_EQ(vb::NzStr(gProjectDB.Lookup(QStringLiteral("SELECT Name FROM Units WHERE ID = 1"))), expected) << all.toStdString();
        // (Where asked, the working folder is unavailable by now: a path through the project file.)
        if (!qEnvironmentVariable("TAV_TEST_WORK_FOLDER_GONE").isEmpty()) gWorkDir = file + QStringLiteral("/work/");
        {
            ToldPrompts prompts([&](const ui::Prompt& p) {
                if (p.kind == ui::PromptKind::MsgBox) ToldAsItStands(p.text, file);
                return PromptScript::SafeAnswer(p);
            });
            EXPECT_TRUE(SaveProjectCommand()) << prompts.All().toStdString();
        }
        ResetProjectState();
        EXPECT_TRUE(Intact(file));
        EXPECT_EQ(UnitName(file), expected);
        // Still all it was: the colleague's, in their group, shared by its list.
        EXPECT_TRUE(SameButContent(Look(file), before)) << "the file lost what it is besides its content";
    });
}

// Nobody's next start after the colleague took the newest copy: a whole copy their cut-off save left
// beside the project, which the project may not hold, is offered, never removed unasked, told as it
// stands; answered No, it goes, with its note. A copy the save left part-way (no version of anything)
// goes without a word. The working copy is kept for later.
TEST_F(LinuxFiles, NormalUser_StartsAfterASaveOfTheirsWasCutOff) {
    if (RunningAsRoot() || (Stage().isEmpty() && !CellsAsked())) GTEST_SKIP() << "run as \"nobody\" by LinuxFilesAsNormalUsers";
    EachCellAsked([&] {
        gWorkDir = Staged(QStringLiteral("work-nobody")) + QLatin1Char('/');
        const QString file = Staged(QStringLiteral("cut/site.tav"));
        const QDir folder(Staged(QStringLiteral("cut")));
        QStringList whole;
        for (const QString& name : LeftOvers(folder.path()))
            if (Look(folder.filePath(name)).owner == ::geteuid() && Intact(folder.filePath(name))) whole << name;
        QStringList texts;
        {
            ToldPrompts told([&](const ui::Prompt& p) {
                texts << p.text;
                ToldAsItStands(p.text, file);
                return ui::Answer{p.text.startsWith(QLatin1String("Unsaved changes")) ? ui::vbCancel : ui::vbNo};
            });
            OfferLeftWorkingCopies();
        }
        QStringList asked;
        for (const QString& text : texts)
            for (const QString& name : whole)
                if (text.contains(name) && text.contains(QLatin1String("was cut off")) && text.contains(QLatin1String("stands whole"))) asked << name;
        EXPECT_EQ(asked, whole) << texts.join(QStringLiteral("\n----\n")).toStdString();
        QStringList mine;
        for (const QString& name : LeftOvers(folder.path()))
            if (Look(folder.filePath(name)).owner == ::geteuid()) mine << name;
        EXPECT_EQ(mine, QStringList());
        EXPECT_EQ(QDir(gWorkDir).entryList({QStringLiteral("~tavpart*")}, QDir::Files | QDir::Hidden), QStringList());
    });
}

// Nobody's save of the colleague's private, shared project in a sticky folder is cut off at each of
// its steps: before the engine wrote anything, the engine writing the new file, the copy of the file
// as it was, the write in place, and between them. After each cut, every way back is taken in turn
// (the newest copy, by the colleague; the backup, a working copy, or declining, by nobody at their
// next start) with the save after it (NormalUser_TakesAWayBackAfterASaveWasCutOff), and, after the
// colleague's, nobody's next start (NormalUser_StartsAfterASaveOfTheirsWasCutOff). After each step no
// file beside the project may be read by anybody the project does not let read it (the lock file
// read by all who read the project), every version that stood whole after the cut (the project,
// the colleague's backup, nobody's work) is still whole there or in a working folder, but for one a
// save replaced in the backup by a later whole version, and a backup that stood whole still does.
// Leaves the whole copy at path with a journal beside it that a run which ended in the middle of a
// write left, that puts back what the copy holds: over a change of a unit's name, or (`grown`) over a
// growing write cut after its first page, which leaves that page counting more pages than the copy
// holds. The journal is the copy's owner's and shown to whom the copy is.
void LeaveWithAJournal(const QString& path, bool grown) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray asItWas = f.readAll();
    f.close();
    {
        jet::Database db = jet::Workspace::Default().OpenDatabase(path);
        if (grown) {
            db.Execute(QStringLiteral("CREATE TABLE Grown (ID LONG, Note MEMO)"));
            for (int k = 0; k < 64; ++k) db.Execute(QStringLiteral("INSERT INTO Grown VALUES (?, ?)"), jet::Params{k, QString(2000, QLatin1Char('g'))});
        } else {
            db.Execute(QStringLiteral("UPDATE Units SET Name = 'Half-written' WHERE ID = 1"));
        }
        db.Close();
        QFile::remove(jet::LockFilePath(path));
    }
    if (grown) {
        QFile g(path);
        ASSERT_TRUE(g.open(QIODevice::ReadWrite));
        const QByteArray now = g.readAll();
        quint32 pageSize = (quint32(uchar(asItWas[16])) << 8) | uchar(asItWas[17]);
        if (pageSize == 1) pageSize = 65536;
        ASSERT_GT(now.size(), asItWas.size());
        ASSERT_TRUE(g.resize(0));
        ASSERT_EQ(g.write(now.left(pageSize) + asItWas.mid(pageSize)), asItWas.size());
        g.close();
        ASSERT_FALSE(jet::LooksWhole(path));
    }
    LeaveHotJournalBackTo(path, asItWas);
    const QString journal = path + QStringLiteral("-journal");
    const struct stat st = Stat(path);
    ASSERT_EQ(::chown(N(journal).constData(), st.st_uid, st.st_gid), 0);
    ASSERT_EQ(::chmod(N(journal).constData(), st.st_mode & 07777), 0);
    QByteArray acl(4096, '\0');
    const ssize_t n = ::getxattr(N(path).constData(), "system.posix_acl_access", acl.data(), size_t(acl.size()));
    if (n > 0) ASSERT_TRUE(SetAttribute(journal, "system.posix_acl_access", acl.left(n)));
}

TEST(LinuxFilesAsNormalUsers, ASaveCutOffAtEachStepShowsTheProjectToNobodyMoreAndKeepsEveryVersion) {
    if (!RunningAsRoot()) GTEST_SKIP() << "the cases ran as this user already";
    TempProgramFolder app;
    if (!app.Has(QStringLiteral("mt_kpx.mdb"))) GTEST_SKIP() << "the build made no data files";
    const unsigned nobody = NormalUserId(), colleague = Colleague();
    if (nobody == 0 || colleague == 0) GTEST_SKIP() << "no user \"nobody\", or no user number free";
    // What else stands after the cut: the whole copy the save left with a journal beside it, one that
    // restores a grown file, or one while the working folder is unavailable at the save after it.
    enum class Also { Nothing, GrownJournal, WorkFolderGone };
    struct Cut {
        const char* where;
        SaveCut cut;
        bool firstPageLost = false;  // the write that would have put the file's first page there never happened
        bool inTurn = false;         // the colleague then saves too, cut off alike
        Also also = Also::Nothing;
    };
    const Cut cuts[] = {
        {"before the engine wrote anything of the new file", {1, false, 0}},
        {"in the middle of the engine's writing the new file", {1, true, 48 * 1024}},
        {"once the new file is written", {2, false, 0}},
        {"in the middle of the copy of the file as it was", {2, true, 48 * 1024}},
        {"once that copy is the backup", {3, false, 0}},
        {"in the middle of the write in place", {3, true, 48 * 1024}},
        {"in the middle of the write in place, its first page lost", {3, true, 48 * 1024}, true},
        {"once the new file went", {4, false, 0}},
        {"once the new file is written, and the colleague's save in turn the same", {2, false, 0}, false, true},
        {"once the new file is written, left with a journal that restores a grown file", {2, false, 0}, false, false, Also::GrownJournal},
        {"once the new file is written, left with a journal, the working folder unavailable at the next save", {2, false, 0}, false, false,
         Also::WorkFolderGone},
    };
    // The two versions root stages, made once and copied into each cell's folder.
    TempDir made;
    const auto project = [&](const QString& unit, const char* saved) {
        const QString file = made.File(unit + QStringLiteral(".tav"));
        EXPECT_TRUE(QFile::copy(app.File(QStringLiteral("mt_kpx.mdb")), file));
        jet::Database db = jet::Workspace::Default().OpenDatabase(file);
        db.Execute(QStringLiteral("UPDATE Units SET Name = ? WHERE ID = 1"), jet::Params{unit});
        db.Execute(QStringLiteral("UPDATE SysData SET LastModified = ?"), jet::Params{QLatin1String(saved)});
        db.Close();
        QFile::remove(jet::LockFilePath(file));
        return file;
    };
    const QString before = project(QStringLiteral("Before"), kSharedLastSaved);
    const QString older = project(QStringLiteral("Older"), "1/1/2024 10:00:00 AM");
    ASSERT_FALSE(::testing::Test::HasFailure());

    // Each cell's world: its stage, what stood whole there, and the steps it takes, each a run of its
    // user's. The cells take their steps side by side, each step of theirs in turn: one run of a user
    // takes the step of every cell that has that user take it then, each cell from its own stage.
    struct World {
        const Cut* c;
        Way way;
        std::unique_ptr<TempDir> stage;
        QString folder{}, file{};
        QStringList workFolders{};
        std::map<QString, QDateTime> versions{};
        QStringList backupsBefore{};
        QMap<QString, QString> env{};
        QStringList withJournal{};  // the copies left with a journal beside them
        std::map<QString, QString> copies{};  // the whole copies the cut left beside the project, with the unit each names
        std::vector<std::pair<const char*, NormalUser>> steps{};
        std::string name{};
    };
    std::vector<World> worlds;
    for (const Cut& c : cuts) {
        for (const Way way : {Way::NewestCopy, Way::Backup, Way::WorkingCopy, Way::Declining}) {
            // (Two saves in turn: the newest copy and declining, the ways their messages differ.)
            if (c.inTurn && (way == Way::Backup || way == Way::WorkingCopy)) continue;
            World w{&c, way, std::make_unique<TempDir>()};
            w.name = std::string(c.where) + ", the way back: " + WayName(way);
            SCOPED_TRACE(w.name);
            const TempDir& stage = *w.stage;
            ASSERT_EQ(::chmod(N(stage.Path()).constData(), 0755), 0);
            w.folder = stage.File(QStringLiteral("cut"));
            ASSERT_TRUE(QDir().mkpath(w.folder));
            ASSERT_EQ(::chown(N(w.folder).constData(), 0, SharedGroupId()), 0);
            ASSERT_EQ(::chmod(N(w.folder).constData(), 01777), 0);
            for (const auto& [name, user, group] : {std::tuple{"work-nobody", nobody, NormalGroupId()},
                                                     std::tuple{"work-colleague", colleague, ColleaguesGroup()}}) {
                w.workFolders << stage.File(QLatin1String(name));
                ASSERT_TRUE(QDir().mkpath(stage.File(QLatin1String(name))));
                ASSERT_EQ(::chown(N(stage.File(QLatin1String(name))).constData(), user, group), 0);
                ASSERT_EQ(::chmod(N(stage.File(QLatin1String(name))).constData(), 0700), 0);
            }
            const auto place = [&](const QString& from, const QString& file) {
                ASSERT_TRUE(QFile::copy(from, file));
                ASSERT_EQ(::chown(N(file).constData(), colleague, ColleaguesGroup()), 0);
                ASSERT_EQ(::chmod(N(file).constData(), 0640), 0);
            };
            w.file = w.folder + QStringLiteral("/site.tav");
            place(before, w.file);
            ASSERT_TRUE(SetAttribute(w.file, "system.posix_acl_access",
                                     AccessList({{ACL_USER_OBJ, 6}, {ACL_USER, 6, nobody}, {ACL_GROUP_OBJ, 4}, {ACL_MASK, 6}, {ACL_OTHER, 0}})));
            place(older, w.folder + QStringLiteral("/site.BAK"));
            w.env = {{QStringLiteral("TAV_TEST_STAGE"), stage.Path()},
                     {QStringLiteral("TAV_TEST_CUT"), QStringLiteral("%1,%2,%3").arg(c.cut.step).arg(c.cut.midWrite ? 1 : 0).arg(c.cut.limit)},
                     {QStringLiteral("TAV_TEST_WAY"), QLatin1String(WayName(way))},
                     {QStringLiteral("TAV_TEST_WORK_FOLDER_GONE"), c.also == Also::WorkFolderGone ? QStringLiteral("1") : QString()}};
            w.steps = {{"NormalUser_SavesTheSharedProjectAndIsCutOff", NormalUser::Nobody},
                       {"NormalUser_TakesAWayBackAfterASaveWasCutOff", way == Way::NewestCopy ? NormalUser::Colleague : NormalUser::Nobody}};
            if (c.inTurn) w.steps.insert(w.steps.begin() + 1, {"NormalUser_SavesTheSharedProjectInTurnAndIsCutOffToo", NormalUser::Colleague});
            if (way == Way::NewestCopy) w.steps.emplace_back("NormalUser_StartsAfterASaveOfTheirsWasCutOff", NormalUser::Nobody);
            worlds.push_back(std::move(w));
        }
    }

    // The versions that stand whole, by what each holds and when it was last saved, in the project's
    // folder and the working folders.
    const auto wholeVersions = [](const World& w) {
        std::map<QString, QDateTime> versions;
        for (const QString& where : QStringList{w.folder} + w.workFolders)
            for (const QString& name : QDir(where).entryList(QDir::Files | QDir::Hidden)) {
                const QString path = where + QLatin1Char('/') + name;
                if (Intact(path)) versions[UnitName(path)] = vb::DateTimeFromText(SavedText(path));
            }
        return versions;
    };
    // The backups that stand whole before a step: a damaged file never takes their place.
    const auto wholeBackups = [](const World& w) {
        QStringList whole;
        for (const QString& name : QDir(w.folder).entryList({QStringLiteral("*.BAK")}, QDir::Files))
            if (Intact(w.folder + QLatin1Char('/') + name)) whole << w.folder + QLatin1Char('/') + name;
        return whole;
    };
    const auto everyCopyAndVersion = [&](const World& w, const char* after) {
        SCOPED_TRACE(after);
        const QString& folder = w.folder;
        const FileAsItStands theProject = LookAtRights(w.file);
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            const FileAsItStands copy = LookAtRights(folder + QLatin1Char('/') + name);
            const QStringList more = MoreReaders(copy, theProject);
            EXPECT_TRUE(more.isEmpty()) << name.toStdString() << " (mode " << std::oct << copy.mode << std::dec
                                        << ") may be read by " << more.join(QStringLiteral(", ")).toStdString();
            // Who holds the project is read by all who read it.
            if (name == QLatin1String(".site.tav.ldb")) {
                const QStringList fewer = MoreReaders(theProject, copy);
                EXPECT_TRUE(fewer.isEmpty()) << name.toStdString() << " may not be read by " << fewer.join(QStringLiteral(", ")).toStdString();
            }
        }
        // A version gone is only one a save replaced in a backup by a later whole version.
        const std::map<QString, QDateTime> now = wholeVersions(w);
        QDateTime newestBackup;
        for (const QString& name : QDir(folder).entryList({QStringLiteral("*.BAK")}, QDir::Files)) {
            const QString path = folder + QLatin1Char('/') + name;
            if (Intact(path)) newestBackup = std::max(newestBackup, vb::DateTimeFromText(SavedText(path)));
        }
        for (const auto& [version, saved] : w.versions)
            EXPECT_TRUE(now.count(version) || (newestBackup.isValid() && saved < newestBackup))
                << "the version \"" << version.toStdString() << "\" that stood whole is whole nowhere";
        for (const QString& backup : w.backupsBefore) EXPECT_TRUE(Intact(backup)) << backup.toStdString() << " was whole and is not";
    };
    for (size_t step = 0;; ++step) {
        // The runs of this step: one per test and user, each taking the cells that have them take it.
        std::vector<std::tuple<const char*, NormalUser, std::vector<World*>>> runs;
        for (World& w : worlds) {
            if (step >= w.steps.size()) continue;
            const auto& [test, who] = w.steps[step];
            auto it = std::find_if(runs.begin(), runs.end(), [&](const auto& r) {
                return std::strcmp(std::get<0>(r), test) == 0 && std::get<1>(r) == who;
            });
            if (it == runs.end()) it = runs.insert(runs.end(), {test, who, {}});
            std::get<2>(*it).push_back(&w);
        }
        if (runs.empty()) break;
        for (const auto& [test, who, cells] : runs) {
            std::vector<QMap<QString, QString>> envs;
            for (World* w : cells) {
                w->backupsBefore = wholeBackups(*w);
                envs.push_back(w->env);
            }
            const std::vector<NormalUserRun> ran = RunCellsAsNormalUser(QStringLiteral("LinuxFiles.") + QLatin1String(test), envs, {}, who);
            for (size_t n = 0; n < cells.size(); ++n) {
                World& w = *cells[n];
                SCOPED_TRACE(w.name);
                const NormalUserRun& run = ran[n];
                ASSERT_TRUE(run.ran) << run.why.toStdString();
                EXPECT_EQ(run.exitCode, 0) << test << ":\n" << run.output.toStdString();
                EXPECT_EQ(run.testsRun, 1) << run.output.toStdString();
                if (w.versions.empty()) {
                    if (w.c->firstPageLost) DamageFile(w.file, Damage::FirstPageLost);
                    w.versions = wholeVersions(w);  // what the cut left whole
                    for (const QString& name : LeftOvers(w.folder))
                        if (Intact(w.folder + QLatin1Char('/') + name)) w.copies[w.folder + QLatin1Char('/') + name] = UnitName(w.folder + QLatin1Char('/') + name);
                    if (w.c->also != Also::Nothing) {
                        for (const QString& name : LeftOvers(w.folder))
                            if (Intact(w.folder + QLatin1Char('/') + name)) {
                                LeaveWithAJournal(w.folder + QLatin1Char('/') + name, w.c->also == Also::GrownJournal);
                                w.withJournal << w.folder + QLatin1Char('/') + name;
                            }
                        ASSERT_FALSE(w.withJournal.isEmpty()) << "the cut left no whole copy";
                    }
                } else if (QLatin1String(test).contains(QLatin1String("IsCutOff"))) {
                    w.versions.merge(wholeVersions(w));  // and what the save in turn left whole
                }
                everyCopyAndVersion(w, test);
            }
        }
    }
    // A copy nobody answered No to (kept for later while the file opened as it is and was saved) is
    // there still with its journal, whatever the journal restores and wherever it was read.
    for (const World& w : worlds) {
        if (w.way != Way::Declining) continue;
        SCOPED_TRACE(w.name);
        for (const QString& copy : w.withJournal) {
            EXPECT_TRUE(QFileInfo::exists(copy)) << copy.toStdString() << " was removed unasked";
            EXPECT_TRUE(QFileInfo::exists(copy + QStringLiteral("-journal"))) << copy.toStdString() << "'s journal was removed";
        }
        // Whatever the other cells of its runs did: each copy stands still, but for one whose version the
        // file or a backup beside it holds now.
        QStringList heldBeside;
        for (const QString& name : QDir(w.folder).entryList({QStringLiteral("*.tav"), QStringLiteral("*.BAK")}, QDir::Files))
            if (Intact(w.folder + QLatin1Char('/') + name)) heldBeside << UnitName(w.folder + QLatin1Char('/') + name);
        for (const auto& [copy, unit] : w.copies)
            EXPECT_TRUE(QFileInfo::exists(copy) || heldBeside.contains(unit)) << copy.toStdString() << " (" << unit.toStdString() << ") was removed unasked";
    }
}


// The files of some folders as they stand (content, mode, times, extended attributes, and which are
// one file under two names), put back so for each cell of a table that starts from them.
class FolderShot {
public:
    explicit FolderShot(const QStringList& folders) : folders_(folders) {
        std::map<std::pair<dev_t, ino_t>, QString> seen;
        for (const QString& folder : folders)
            for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
                Entry e;
                e.path = folder + QLatin1Char('/') + name;
                const struct stat st = Stat(e.path);
                e.mode = st.st_mode & 07777;
                e.modified = st.st_mtim;
                const auto key = std::make_pair(st.st_dev, st.st_ino);
                if (const auto it = seen.find(key); it != seen.end()) {
                    e.sameAs = it->second;
                } else {
                    seen[key] = e.path;
                    QFile f(e.path);
                    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << e.path.toStdString();
                    e.content = f.readAll();
                    QByteArray names(4096, '\0');
                    const ssize_t n = ::llistxattr(N(e.path).constData(), names.data(), size_t(names.size()));
                    for (const QByteArray& attr : names.left(n > 0 ? n : 0).split('\0')) {
                        if (attr.isEmpty()) continue;
                        QByteArray value(4096, '\0');
                        const ssize_t v = ::lgetxattr(N(e.path).constData(), attr.constData(), value.data(), size_t(value.size()));
                        if (v >= 0) e.attributes.emplace_back(attr, value.left(v));
                    }
                }
                entries_.push_back(e);
            }
    }
    void PutBack() const {
        for (const QString& folder : folders_)
            for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
                ::unlink(N(folder + QLatin1Char('/') + name).constData());
        for (const Entry& e : entries_) {
            if (!e.sameAs.isEmpty()) {
                ASSERT_EQ(::link(N(e.sameAs).constData(), N(e.path).constData()), 0);
                continue;
            }
            QFile f(e.path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(e.content), e.content.size());
            f.close();
            ASSERT_EQ(::chmod(N(e.path).constData(), e.mode), 0);
            for (const auto& [attr, value] : e.attributes)
                ::lsetxattr(N(e.path).constData(), attr.constData(), value.constData(), size_t(value.size()), 0);
            const struct timespec times[2] = {e.modified, e.modified};
            ::utimensat(AT_FDCWD, N(e.path).constData(), times, 0);
        }
    }

private:
    struct Entry {
        QString path;
        QString sameAs;
        QByteArray content;
        mode_t mode = 0;
        struct timespec modified {};
        std::vector<std::pair<QByteArray, QByteArray>> attributes;
    };
    QStringList folders_;
    std::vector<Entry> entries_;
};

// ---- saves cut off in a row, every answer at every offer ---------------------------------------------

// Two saves of one project cut off in a row, each in a way that leaves a whole version behind it: two
// saves written in place, each cut once it made the backup (the file then damaged); a save cut before
// it reached the file, then a save that wrote the file and was cut while it wrote the working copy
// again (the working copy left with a journal to play back); a save replacing the file by a rename,
// cut once its new file was written, then another user's the same. The next start is answered every
// way at every offer it makes, each way a cell of its own. After each cell every version that stood
// whole still does somewhere (beside the project, or in a working folder), unless the user answered No
// to an offer that named the file that held it; every message matches the disk.
TEST_F(LinuxFiles, SavesCutOffInARowKeepEveryVersionWhateverTheAnswers) {
    struct Case {
        const char* name;
        bool inPlace;            // the project has a second name: its saves write it in place
        SaveCut first;
        bool secondInRewrite;    // the second save wrote the file, and was cut in the working copy's rewrite
        SaveCut second;
        bool othersSecond;       // the second save is another user's (a working folder of its own)
        bool damage;             // the file is then damaged
        bool keepSecondsCopy;    // the second run's working copy is left for the start
        bool secondGoesThrough = false;  // the second save is not cut: it goes through, and the run ends with changes after it
    };
    const Case cases[] = {
        {"two saves written in place cut once their backups were made, the file then damaged", true, {3, false, 0}, false, {3, false, 0}, false, true, true},
        {"a save cut before it reached the file, then one cut in the working copy's rewrite", true, {3, false, 0}, true, {}, false, false, true},
        {"a renaming save cut once its new file was written, then another user's the same", false, {2, false, 0}, false, {2, false, 0}, true, false, false},
        {"a save written in place cut once its backup was made, then a save that went through, the file then damaged", true, {3, false, 0},
         false, {}, false, true, true, true},
    };
    const QString tpl = app_->File(QStringLiteral("mt_kpx.mdb"));
    const QDateTime older(QDate(2024, 1, 1), QTime(10, 0)), before(QDate(2024, 1, 2), QTime(10, 54)),
        first(QDate(2024, 1, 2), QTime(11, 22, 10)), second(QDate(2024, 1, 2), QTime(11, 22, 40));
    for (const Case& c : cases) {
        // Each answer sequence is a cell; its answers past the sequence given are the first of each
        // offer's, and every other answer there is a cell still to run.
        SCOPED_TRACE(c.name);
        ResetProjectState();
        TempDir folder, work, othersWork;
        gWorkDir = work.Path() + QLatin1Char('/');
        const QString file = folder.File(QStringLiteral("site.tav"));
        MakeSavedProject(tpl, file, QStringLiteral("Before"), before);
        MakeSavedProject(tpl, folder.File(QStringLiteral("site.BAK")), QStringLiteral("Older"), older);
        if (c.inPlace) ASSERT_EQ(::link(N(file).constData(), N(folder.File(QStringLiteral("second.tav"))).constData()), 0);
        EditAndCutOffTheSave(file, QStringLiteral("First"), first, c.first);
        if (c.secondGoesThrough) {
            {
                ToldPrompts asIs([](const ui::Prompt& p) { return p.kind == ui::PromptKind::MsgBox ? ui::Answer{ui::vbNo} : PromptScript::SafeAnswer(p); });
                ASSERT_EQ(OpenProjectFile(file), OpenOutcome::Opened) << asIs.All().toStdString();
                gProjectDB.Execute(QStringLiteral("UPDATE Units SET Name = 'Second' WHERE ID = 1"));
                gSaved = vb::False;
                EXPECT_TRUE(SaveProjectCommand()) << asIs.All().toStdString();
            }
            ASSERT_EQ(UnitName(file), QStringLiteral("Second"));
            // The run ends with changes made after that save.
            gProjectDB.Execute(QStringLiteral("UPDATE Units SET Name = 'Second and more' WHERE ID = 1"));
            gProjectDB.Close();
            gProjectDB = jet::Database();
            KeepLeftWorkingCopy(gWorkCopyPath);
            ForgetProjectFile();
            gWorkCopyPath.clear();
            gProjectPath.clear();
        } else if (c.secondInRewrite) {
            {
                ToldPrompts asIs([](const ui::Prompt& p) { return p.kind == ui::PromptKind::MsgBox ? ui::Answer{ui::vbNo} : PromptScript::SafeAnswer(p); });
                ASSERT_EQ(OpenProjectFile(file), OpenOutcome::Opened);
            }
            SaveAndEndInTheRewrite(file, QStringLiteral("Second"), second);
        } else {
            if (c.othersSecond) gWorkDir = othersWork.Path() + QLatin1Char('/');
            EditAndCutOffTheSave(file, QStringLiteral("Second"), second, c.second, c.keepSecondsCopy);
            gWorkDir = work.Path() + QLatin1Char('/');
        }
        if (c.damage) DamageFile(file, Damage::FirstPageLost);
        ResetProjectState();
        // What the cuts left, put back for each cell.
        const QStringList places{folder.Path(), work.Path(), othersWork.Path()};
        const FolderShot shot(places);
        std::vector<std::vector<int>> cells{{}};
        int ran = 0;
        while (!cells.empty()) {
            const std::vector<int> given = cells.back();
            cells.pop_back();
            ++ran;
            std::string cellName;
            for (const int a : given) cellName += a == ui::vbYes ? "Yes " : a == ui::vbNo ? "No " : "Cancel ";
            SCOPED_TRACE("the answers: " + cellName);
            shot.PutBack();
            gWorkDir = work.Path() + QLatin1Char('/');

            // Which file holds which whole version, before the start.
            const auto wholeFiles = [&] {
                std::map<QString, QString> unitOf;
                for (const QString& where : places)
                    for (const QString& name : QDir(where).entryList(QDir::Files | QDir::Hidden)) {
                        const QString path = where + QLatin1Char('/') + name;
                        if (!name.endsWith(QLatin1String(".ldb")) && !name.endsWith(QLatin1String(".run")) && Intact(path)) unitOf[path] = UnitName(path);
                    }
                return unitOf;
            };
            const std::map<QString, QString> wholeBefore = wholeFiles();
            std::set<QString> versionsBefore;
            for (const auto& [path, unit] : wholeBefore) versionsBefore.insert(unit);

            std::vector<int> taken;
            QStringList texts;
            std::set<QString> namedAtNo;
            {
                ToldPrompts told([&](const ui::Prompt& p) {
                    if (p.kind != ui::PromptKind::MsgBox) return PromptScript::SafeAnswer(p);
                    texts << p.text;
                    ToldAsItStands(p.text, file);
                    // A damaged file is told as the work of a cut-off save only where a save was cut off
                    // after the last that went through.
                    if (p.text.startsWith(QLatin1String("Unsaved changes")) && p.text.contains(QLatin1String("The project file is damaged")))
                        EXPECT_EQ(p.text.contains(QLatin1String("\n\nThe project file is damaged: a save of it was cut off.\n")), !c.secondGoesThrough)
                            << p.text.toStdString();
                    if (p.text.startsWith(QLatin1String("Unsaved changes")) && c.damage)
                        EXPECT_TRUE(p.text.contains(c.secondGoesThrough ? QLatin1String("\n\nThe project file is damaged.\n")
                                                                        : QLatin1String("\n\nThe project file is damaged: a save of it was cut off.\n")))
                            << p.text.toStdString();
                    const int style = p.buttons & 7;
                    if (style != ui::vbYesNo && style != ui::vbYesNoCancel) return PromptScript::SafeAnswer(p);
                    std::vector<int> choices{ui::vbYes, ui::vbNo};
                    if (style == ui::vbYesNoCancel) choices.push_back(ui::vbCancel);
                    int answer = choices.front();
                    if (taken.size() < given.size()) {
                        answer = given[taken.size()];
                    } else {
                        for (size_t k = 1; k < choices.size(); ++k) {
                            std::vector<int> other = taken;
                            other.push_back(choices[k]);
                            cells.push_back(other);
                        }
                    }
                    taken.push_back(answer);
                    // A No may remove what the offer is about, and only that: the working copy it tells, or
                    // the version of the copy it offers (the first whole file it names but the project's).
                    if (answer == ui::vbNo) {
                        QString offered;
                        qsizetype at = -1;
                        for (const auto& [path, unit] : wholeBefore) {
                            if (p.text.startsWith(QLatin1String("Unsaved changes")) && path.startsWith(work.Path())) namedAtNo.insert(path);
                            const qsizetype here = p.text.indexOf(path);
                            if (here >= 0 && !files::SameFile(path, file) && (at < 0 || here < at)) offered = path, at = here;
                        }
                        for (const auto& [path, unit] : wholeBefore)
                            if (!offered.isEmpty() && unit == wholeBefore.at(offered)) namedAtNo.insert(path);
                    }
                    return ui::Answer{answer};
                });
                OfferLeftWorkingCopies();
            }
            const std::string all = texts.join(QStringLiteral("\n----\n")).toStdString();
            const std::map<QString, QString> after = wholeFiles();
            std::set<QString> versionsAfter;
            for (const auto& [path, unit] : after) versionsAfter.insert(unit);
            for (const QString& version : versionsBefore) {
                if (versionsAfter.count(version)) continue;
                const bool told = std::any_of(wholeBefore.begin(), wholeBefore.end(), [&](const auto& held) { return held.second == version && namedAtNo.count(held.first); });
                EXPECT_TRUE(told) << "the version \"" << version.toStdString() << "\" that stood whole is whole nowhere, and no No was about it:\n" << all;
            }
            // What opened is a version that stood whole, in the file's place where it is the file's.
            if (!gProjectDB.IsNothing())
                EXPECT_TRUE(versionsBefore.count(vb::NzStr(gProjectDB.Lookup(QStringLiteral("SELECT Name FROM Units WHERE ID = 1"))))) << all;
            ResetProjectState();
            for (const LeftTemporary& left : HeldLeftTemporaries()) DropLeftTemporary(left.temporary);
            ASSERT_LT(ran, 64) << "the answers never end";
        }
        EXPECT_GT(ran, 1) << c.name << ": no offer was made";
    }
}

// Two projects, each left by a run whose save was cut off before it reached the file (a whole copy of
// the later version beside each, in one minute) and whose working copy was kept. One start offers both:
// whatever the answer to the first project's working copy, the second's copy stays (it is declined, kept
// for later), and File > Open of the second project still offers it: nothing of one project's decides
// what becomes of another's.
TEST_F(LinuxFiles, TwoProjectsCutOffInOneRunKeepEachTheirOwnCopies) {
    const QString tpl = app_->File(QStringLiteral("mt_kpx.mdb"));
    const QDateTime older(QDate(2024, 1, 1), QTime(10, 0)), before(QDate(2024, 1, 2), QTime(10, 54)), later(QDate(2024, 1, 2), QTime(11, 22));
    for (const int firstAnswer : {ui::vbYes, ui::vbNo}) {
        SCOPED_TRACE(firstAnswer == ui::vbYes ? "the first project's working copy opened" : "the first project's working copy discarded");
        ResetProjectState();
        TempDir one, two, work;
        gWorkDir = work.Path() + QLatin1Char('/');
        const std::map<QString, QString> laterOf{{one.File(QStringLiteral("site.tav")), QStringLiteral("One later")},
                                                 {two.File(QStringLiteral("site.tav")), QStringLiteral("Two later")}};
        for (const auto& [file, unit] : laterOf) {
            MakeSavedProject(tpl, file, QStringLiteral("Before"), before);
            MakeSavedProject(tpl, BackupPathFor(file), QStringLiteral("Older"), older);
            EditAndCutOffTheSave(file, unit, later, SaveCut{2, false, 0}, true);
            ASSERT_EQ(LeftOvers(QFileInfo(file).absolutePath()).size(), 1) << "the cut left no copy of " << unit.toStdString();
        }
        ResetProjectState();

        // The start: the first working copy offered answered as the cell says, every other offer declined.
        QString first;
        {
            ToldPrompts told([&](const ui::Prompt& p) {
                if (p.kind != ui::PromptKind::MsgBox) return PromptScript::SafeAnswer(p);
                if (!first.isEmpty()) return ui::Answer{ui::vbCancel};
                for (const auto& [file, unit] : laterOf)
                    if (p.text.contains(file)) first = file;
                return ui::Answer{firstAnswer};
            });
            OfferLeftWorkingCopies();
            ASSERT_FALSE(first.isEmpty()) << told.All().toStdString();
        }
        const QString second = laterOf.begin()->first == first ? std::next(laterOf.begin())->first : laterOf.begin()->first;
        // The first project's copy of the work its working copy holds goes with it once it is open.
        EXPECT_EQ(LeftOvers(QFileInfo(first).absolutePath()).size(), firstAnswer == ui::vbYes ? 0 : 1);
        const QStringList kept = LeftOvers(QFileInfo(second).absolutePath());
        ASSERT_EQ(kept.size(), 1) << "the declined copy of the second project went";
        EXPECT_EQ(UnitName(QFileInfo(second).absolutePath() + QLatin1Char('/') + kept.first()), laterOf.at(second));

        // Later in the run, File > Open of the second project offers it, and opens it from it.
        {
            ToldPrompts told([&](const ui::Prompt& p) {
                return p.kind == ui::PromptKind::MsgBox && p.text.contains(QLatin1String("A later save of it was cut off")) ? ui::Answer{ui::vbYes}
                                                                                                                          : PromptScript::SafeAnswer(p);
            });
            ASSERT_EQ(OpenProjectFile(second), OpenOutcome::Opened) << told.All().toStdString();
            EXPECT_EQ(vb::NzStr(gProjectDB.Lookup(QStringLiteral("SELECT Name FROM Units WHERE ID = 1"))), laterOf.at(second)) << told.All().toStdString();
        }
        ResetProjectState();
        for (const LeftTemporary& left : HeldLeftTemporaries()) DropLeftTemporary(left.temporary);
        for (const QString& name : QDir(work.Path()).entryList({QStringLiteral("~tav*.tmp")}, QDir::Files | QDir::Hidden)) DeleteWorkingCopy(work.File(name));
    }
}

}  // namespace
