// Project files as desktop users keep them: write-protected, in a folder they may not write, open
// in another run of the program, missing, made by a read-back. Each is told in words, with the file's
// name, and nothing is lost: a protected file stays exactly as it was, a save over what another run
// saved is refused, the project stays open and unsaved after a refused save. Permission cases run as
// a normal user (root writes through file modes): run as root, the suite runs them again as "nobody".
#include "FileValue.h"
#include "ProgramFolderTest.h"
#include "common/Fixtures.h"
#include "common/Progress.h"
#include "common/PromptScript.h"
#include "app/Globals.h"
#include "app/MainWindowServices.h"
#include "platform/filenames.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "project/ProjectFiles.h"
#include "project/ProjectGlobals.h"
#include "shell/mdiStart.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

unsigned Mode(const QString& path) { return Look(path).mode; }

class ProjectFileFaults : public InProgramFolderOfItsOwn {
protected:
    // A project file made from the shipped template, with the given mode.
    void MakeProject(const QString& path, unsigned mode = 0644) {
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(app_->File(QStringLiteral("mt_kpx.mdb")), path)) << path.toStdString();
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    }

    // The project opened as File > Open opens it, its first unit renamed as an editor does: unsaved.
    static void OpenAndEdit(const QString& path, const QString& name) {
        {
            PromptScript none;
            ASSERT_EQ(OpenProjectFile(path), OpenOutcome::Opened) << path.toStdString();
        }
        gProjectDB.Execute(QStringLiteral("UPDATE Units SET Name = ? WHERE ID = 1"), jet::Params{name});
        gSaved = vb::False;
    }

    // The save was refused: the project is open and unsaved, and the working copy holds the edit.
    static void StillOpenAndUnsaved(const QString& edit) {
        EXPECT_EQ(gSaved, vb::False) << "the project counts as saved";
        ASSERT_FALSE(gProjectDB.IsNothing()) << "the project was closed";
        EXPECT_EQ(UnitName(gWorkCopyPath), edit) << "the edit was lost";
    }

    // A refused Save: told once, naming the file and the reason, with Save As offered and declined.
    static void SaveIsRefused(const QString& file, const QString& reason) {
        PromptScript script;
        script.MsgBox(reason, ui::vbNo);
        EXPECT_FALSE(SaveProjectCommand());
        const QStringList told = Messages(script);
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told[0].contains(QDir::toNativeSeparators(file))) << told[0].toStdString();
        EXPECT_TRUE(told[0].contains(QLatin1String("another name"))) << "Save As is not offered: " << told[0].toStdString();
        EXPECT_FALSE(told[0].contains(QLatin1String("insufficient disk space"))) << told[0].toStdString();
    }

    // Yes to the offer of another name: the project goes to `other`, edit and all, and is saved.
    static void AnotherNameTakesIt(const QString& reason, const QString& other, const QString& edit) {
        {
            PromptScript script;
            script.MsgBox(reason, ui::vbYes).FileSave(other);
            EXPECT_TRUE(SaveProjectCommand());
        }
        EXPECT_EQ(UnitName(other), edit);
        EXPECT_EQ(gProjectPath, other);
        EXPECT_EQ(gSaved, vb::True);
    }

    TempDir docs_;
};

// ---- a write-protected project ------------------------------------------------------------------

// chmod a-w: whoever runs the program (root too), Save refuses in words and leaves the file exactly as
// it was, with no backup made of it; the project stays open and unsaved, and Save As saves it
// elsewhere.
TEST_F(ProjectFileFaults, AWriteProtectedProjectIsToldAndNeverReplaced) {
    const QString file = docs_.File(QStringLiteral("ro.tav"));
    MakeProject(file, 0444);
    const FileAsItStands before = Look(file);
    OpenAndEdit(file, QStringLiteral("Edited"));

    SaveIsRefused(file, QStringLiteral("write-protected"));
    EXPECT_EQ(Look(file), before) << "the write-protected file was replaced";
    EXPECT_FALSE(QFileInfo::exists(docs_.File(QStringLiteral("ro.BAK")))) << "a backup was made of it";
    StillOpenAndUnsaved(QStringLiteral("Edited"));

    // Yes to another name: the project goes there, the protected file stays.
    AnotherNameTakesIt(QStringLiteral("write-protected"), docs_.File(QStringLiteral("copy.tav")), QStringLiteral("Edited"));
    EXPECT_EQ(Look(file), before);
}

// ---- a missing file -----------------------------------------------------------------------------

// Named on the command line, or chosen in File > Open and removed before it was read: the message
// names the file and says it does not exist, in words; the open project stays.
TEST_F(ProjectFileFaults, AMissingFileIsToldByItsNameAndWhy) {
    const QString open = docs_.File(QStringLiteral("open.tav"));
    MakeProject(open);
    OpenAndEdit(open, QStringLiteral("Kept"));
    const QString gone = docs_.File(QStringLiteral("nosuch.tav"));
    const QString removed = docs_.File(QStringLiteral("removed.tav"));
    MakeProject(removed);
    QFile::remove(removed);
    const struct {
        const char* how;
        QString path;
        bool fromMenu;
    } cases[] = {{"named on the command line", gone, false}, {"chosen in File > Open, removed meanwhile", removed, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        PromptScript script;
        if (c.fromMenu) script.MsgBox(QStringLiteral("has not been saved"), ui::vbNo).FileOpen(c.path);
        script.MsgBox(QStringLiteral("does not exist"));
        if (c.fromMenu) fOpen_Click();
        else EXPECT_EQ(OpenProjectFile(c.path), OpenOutcome::Failed);
        const QStringList told = Messages(script);
        ASSERT_FALSE(told.isEmpty());
        EXPECT_TRUE(told.last().contains(QDir::toNativeSeparators(c.path))) << told.last().toStdString();
        EXPECT_FALSE(told.last().contains(QLatin1String("3024"))) << told.last().toStdString();
        EXPECT_EQ(gProjectPath, open) << "the open project was given up";
        StillOpenAndUnsaved(QStringLiteral("Kept"));
    }
}

// ---- permissions: saved and read-back projects -------------------------------------------------

// A project saved as a new file gets the permissions the user's umask gives new files (as the
// desktop's programs do), and a save onto an existing file keeps that file's.
TEST_F(ProjectFileFaults, ASavedProjectGetsTheUsersPermissions) {
    const mode_t old = ::umask(002);
    const QString source = docs_.File(QStringLiteral("source.tav"));
    MakeProject(source, 0600);
    OpenAndEdit(source, QStringLiteral("New"));
    const QString fresh = docs_.File(QStringLiteral("fresh.tav"));
    {
        PromptScript script;
        script.FileSave(fresh);
        EXPECT_TRUE(SaveProjectAsCommand());
    }
    ::umask(old);
    EXPECT_EQ(Mode(fresh), 0664u) << "a new project file ignores the user's umask";
    {
        PromptScript none;
        EXPECT_TRUE(SaveProjectCommand());
    }
    EXPECT_EQ(Mode(fresh), 0664u) << "a save changed the file's permissions";
    EXPECT_EQ(Mode(source), 0600u);
}

// A new project from the template (the read-back's Save As makes its file so) in a folder whose name
// holds bytes that are no UTF-8, beside a file of such a name: made where it was asked, with the
// user's permissions.
TEST_F(ProjectFileFaults, ANewProjectIsMadeWhateverTheBytesOfItsName) {
    const QByteArray folder = QFile::encodeName(docs_.Path()) + "/\xc9tudes";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    const QString path = filenames::FromNative(folder + "/\xe9t\xe9.tav");
    const mode_t old = ::umask(022);
    QString why;
    const bool made = CreateProjectFileFromTemplate(path, &why);
    ::umask(old);
    ASSERT_TRUE(made) << why.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(filenames::Native(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.toStdString()), std::filesystem::directory_iterator()), 1)
        << "a temporary file was left beside it";
}

// ---- where Save As starts ------------------------------------------------------------------------

// Save As starts in the project's folder with its name; a project never saved starts in the folder
// last used, not wherever the program was started.
TEST_F(ProjectFileFaults, SaveAsStartsInTheProjectsFolderOrTheOneLastUsed) {
    TempDir elsewhere;
    const QString project = docs_.File(QStringLiteral("House.tav"));
    MakeProject(project);
    OpenAndEdit(project, QStringLiteral("Here"));
    {
        PromptScript script;
        script.FileCancel(ui::PromptKind::FileSave);
        EXPECT_FALSE(SaveProjectAsCommand());
    }
    EXPECT_EQ(QDir(CMDialog1().InitDir), QDir(docs_.Path()));
    EXPECT_EQ(CMDialog1().FileName, QStringLiteral("House.tav"));

    // The dialog last chose a file in `elsewhere`; then a project with no file.
    const QString last = elsewhere.File(QStringLiteral("Other.tav"));
    MakeProject(last);
    {
        PromptScript script;
        script.MsgBox(QStringLiteral("has not been saved"), ui::vbNo).FileOpen(last);
        fOpen_Click();
    }
    ASSERT_EQ(gProjectPath, last);
    gProjectPath.clear();  // as a new project has none
    {
        PromptScript script;
        script.FileCancel(ui::PromptKind::FileSave);
        EXPECT_FALSE(SaveProjectCommand());
    }
    EXPECT_EQ(QDir(CMDialog1().InitDir), QDir(elsewhere.Path()));
}

// ---- a project open in another run ---------------------------------------------------------------

// Another run of the program has the project open (the built program, started on it): this run is
// told at open and may open it read-only; a save onto it is then refused and Save As offered. Once
// the other run has ended without closing (killed), its lock is no news: the project opens for
// editing without a word.
TEST_F(ProjectFileFaults, AProjectOpenInAnotherRunIsToldAtOpen) {
    const QString program = QDir(QStringLiteral(TAV_TEST_APP_DIR)).filePath(QStringLiteral("tavinor"));
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << "the program was not built";
    const QString shared = docs_.File(QStringLiteral("shared.tav"));
    MakeProject(shared);
    const FileAsItStands before = Look(shared);

    TempDir otherWin, otherWork, otherHome;
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), otherHome.Path());
    env.insert(QStringLiteral("TAVINOR_WINDIR"), otherWin.Path());
    env.insert(QStringLiteral("TAVINOR_WORKDIR"), otherWork.Path());
    env.insert(QStringLiteral("TAVINOR_APPDIR"), app_->Path());
    env.remove(QStringLiteral("TAVINOR_AUTOEXIT"));
    other.setProcessEnvironment(env);
    other.start(program, {shared});
    ASSERT_TRUE(other.waitForStarted(-1));
    // The other run has the project open once its working copy is there (a guard, not a timing: the
    // test goes on the moment it is).
    auto opened = [&] {
        return !QDir(otherWork.Path()).entryList({QStringLiteral("~tav*.tmp")}, QDir::Files).isEmpty();
    };
    progress::Blocking([&] { return opened() || other.state() != QProcess::Running; }, [](int) { QThread::msleep(20); },
                       2 * progress::kWaitLooks);
    ASSERT_TRUE(opened()) << "the other run did not open the project: "
                          << QString::fromLocal8Bit(other.readAllStandardError()).toStdString();

    {
        PromptScript script;
        script.MsgBox(QStringLiteral("open in another run"), ui::vbYes);
        ASSERT_EQ(OpenProjectFile(shared), OpenOutcome::Opened);
        const QStringList told = Messages(script);
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told[0].contains(QDir::toNativeSeparators(shared))) << told[0].toStdString();
        EXPECT_TRUE(told[0].contains(QLatin1String("read-only"))) << told[0].toStdString();
    }
    EXPECT_TRUE(MainCaption().contains(QLatin1String("read-only"))) << MainCaption().toStdString();
    gProjectDB.Execute(QStringLiteral("UPDATE Units SET Name = 'Here' WHERE ID = 1"));
    gSaved = vb::False;
    SaveIsRefused(shared, QStringLiteral("read-only"));
    EXPECT_EQ(Look(shared), before);
    StillOpenAndUnsaved(QStringLiteral("Here"));

    // Answered No, it is not opened.
    ResetProjectState();
    {
        PromptScript script;
        script.MsgBox(QStringLiteral("open in another run"), ui::vbNo);
        EXPECT_EQ(OpenProjectFile(shared), OpenOutcome::Failed);
    }
    EXPECT_TRUE(gProjectDB.IsNothing());

    // The other run ends without closing anything.
    other.kill();
    other.waitForFinished(-1);
    {
        PromptScript none;
        ASSERT_EQ(OpenProjectFile(shared), OpenOutcome::Opened);
    }
    EXPECT_FALSE(MainCaption().contains(QLatin1String("read-only")));
    gProjectDB.Execute(QStringLiteral("UPDATE Units SET Name = 'Mine' WHERE ID = 1"));
    {
        PromptScript none;
        EXPECT_TRUE(SaveProjectCommand());
    }
    EXPECT_EQ(UnitName(shared), QStringLiteral("Mine"));
}

// Another run saved the project after this one opened it (its save puts a new file in place): this
// run's save is refused, says so, and offers Save As; what the other run saved stays.
TEST_F(ProjectFileFaults, ASaveNeverOverwritesWhatAnotherRunSaved) {
    const QString shared = docs_.File(QStringLiteral("shared.tav"));
    MakeProject(shared);
    OpenAndEdit(shared, QStringLiteral("Mine"));

    // The other run's save: its own file, renamed over this one.
    const QString theirs = docs_.File(QStringLiteral("theirs.tmp"));
    MakeProject(theirs);
    {
        jet::Database db = jet::Workspace::Default().OpenDatabase(theirs);
        db.Execute(QStringLiteral("UPDATE Units SET Name = 'Theirs' WHERE ID = 1"));
        db.Close();
    }
    ASSERT_EQ(::rename(QFile::encodeName(theirs).constData(), QFile::encodeName(shared).constData()), 0);
    const FileAsItStands saved = Look(shared);

    SaveIsRefused(shared, QStringLiteral("changed"));
    EXPECT_EQ(Look(shared), saved) << "this run's save wrote over what the other run saved";
    EXPECT_EQ(UnitName(shared), QStringLiteral("Theirs"));
    StillOpenAndUnsaved(QStringLiteral("Mine"));

    AnotherNameTakesIt(QStringLiteral("changed"), docs_.File(QStringLiteral("mine.tav")), QStringLiteral("Mine"));
    EXPECT_EQ(UnitName(shared), QStringLiteral("Theirs"));
}

// ---- as a normal user ------------------------------------------------------------------------------

// A project of another user's in a folder the user may write (a shared folder): the user may not
// write the file, so Save refuses, says why, and the file stays; the folder would have let a new file
// be put in its place.
TEST_F(ProjectFileFaults, NormalUser_AProjectOfAnotherUserIsNeverReplaced) {
    if (RunningAsRoot()) GTEST_SKIP() << "root writes any file: run as \"nobody\" by ProjectFileFaultsAsANormalUser";
    if (Stage().isEmpty()) GTEST_SKIP() << "needs a file of another user, which the suite makes when run as root";
    const QString file = Stage() + QStringLiteral("/shared/House.tav");
    const FileAsItStands before = Look(file);
    OpenAndEdit(file, QStringLiteral("Mine"));
    SaveIsRefused(file, QStringLiteral("permission to write the file"));
    EXPECT_EQ(Look(file), before);
    StillOpenAndUnsaved(QStringLiteral("Mine"));
}

// A project in a folder the user may not write (dr-x): Save says so, naming the folder, not a full
// disk; the file stays.
TEST_F(ProjectFileFaults, NormalUser_AFolderTheUserMayNotWriteIsToldAsSuch) {
    if (RunningAsRoot()) GTEST_SKIP() << "root writes any folder: run as \"nobody\" by ProjectFileFaultsAsANormalUser";
    QString folder = Stage().isEmpty() ? QString() : Stage() + QStringLiteral("/rodir");
    TempDir own;
    if (folder.isEmpty()) {  // a normal user's own run: the folder is the user's, made read-only
        folder = own.File(QStringLiteral("rodir"));
        ASSERT_TRUE(QDir().mkpath(folder));
        MakeProject(folder + QStringLiteral("/inro.tav"), 0644);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    }
    const QString file = folder + QStringLiteral("/inro.tav");
    const FileAsItStands before = Look(file);
    OpenAndEdit(file, QStringLiteral("Mine"));
    SaveIsRefused(file, QStringLiteral("permission to write in the folder ") + QDir::toNativeSeparators(folder));
    EXPECT_EQ(Look(file), before);
    StillOpenAndUnsaved(QStringLiteral("Mine"));
    ::chmod(QFile::encodeName(folder).constData(), 0755);
}

// Run as root, the normal user's cases run again as "nobody", on files root made for them: another
// user's project in a shared folder, a project in a folder "nobody" may not write.
TEST(ProjectFileFaultsAsANormalUser, RunsTheNormalUsersCases) {
    if (!RunningAsRoot()) GTEST_SKIP() << "the cases ran as this user already";
    TempProgramFolder app;
    ASSERT_TRUE(app.Has(QStringLiteral("mt_kpx.mdb"))) << "the build made no data files";
    TempDir stage;
    const QString root = stage.Path();
    ASSERT_EQ(::chmod(QFile::encodeName(root).constData(), 0755), 0);
    const QString shared = root + QStringLiteral("/shared");
    const QString rodir = root + QStringLiteral("/rodir");
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_TRUE(QDir().mkpath(rodir));
    ASSERT_TRUE(QFile::copy(app.File(QStringLiteral("mt_kpx.mdb")), shared + QStringLiteral("/House.tav")));
    ASSERT_TRUE(QFile::copy(app.File(QStringLiteral("mt_kpx.mdb")), rodir + QStringLiteral("/inro.tav")));
    ::chmod(QFile::encodeName(shared).constData(), 0777);                              // a shared folder
    ::chmod(QFile::encodeName(shared + QStringLiteral("/House.tav")).constData(), 0644);  // root's file
    ::chmod(QFile::encodeName(rodir).constData(), 0755);                               // nobody may not write it
    ::chmod(QFile::encodeName(rodir + QStringLiteral("/inro.tav")).constData(), 0666);
    const NormalUserRun run = RunAsNormalUser(QStringLiteral("ProjectFileFaults.NormalUser_*"),
                                              {{QStringLiteral("TAV_TEST_STAGE"), root}});
    ASSERT_TRUE(run.ran) << run.why.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_EQ(run.testsRun, 2) << run.output.toStdString();
}

}  // namespace
