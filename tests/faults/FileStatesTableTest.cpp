// Every place that opens, saves, copies or creates one of the user's files (the kinds of
// app/FileActions.h: a project, the template, a catalog, the settings, a log, a printed file) over
// every state a file is met in on a desktop: write-protected, in a folder the user may not write,
// missing, removed or replaced while open, on a full disk, open in another run of the program; and
// as Linux keeps files: reached through a symbolic link, with a second hard link, another user's file
// the user's group may write, a named pipe or a device where the file is expected, a name too long
// for its lock file, beside the working copy a run that died left behind, shared by an access list,
// carrying an extended attribute, in a shared folder whose sticky bit keeps each file its owner's
// where another user saved before, left damaged by a save that was cut off part-way (its length
// wrong, or its first page lost). One row per place, one cell per state; a place without its row, or
// a row without a cell for a state, fails EveryFileActionHasARowAndEveryStateACell. Each cell either
//   - is told: one message names the file and gives the reason in words, nothing is lost (a project
//     whose save failed stays open and unsaved, with its edit), a write-protected file, and a file
//     another run has or wrote, stay exactly as they were; or
//   - goes on, as the desktop's own programs go on (a file only read, a file written anew); or
//   - cannot arise for the place, with why.
// A folder the user may not write, another user's file and a folder two users share mean something
// only for a normal user (root writes any folder and may give any file any owner), so, run as root,
// the table runs again as the user "nobody" (FileStatesTableAsANormalUser), with files of another
// user's root made for it; access lists and attributes are real ones, on both runs; a save is cut off
// by the system in another run; a full disk is a small real disk (a tmpfs), which only root can
// mount: the table runs as root (CI does), and a cell that cannot have its disk fails. A developer
// without root runs test_faults as root.
#include "FileValue.h"
#include "common/Fixtures.h"
#include "common/KhrFile.h"
#include "common/PromptScript.h"
#include "app/FileActions.h"
#include "app/Globals.h"
#include "app/MainWindowServices.h"
#include "app/Preferences.h"
#include "link/CommLog.h"
#include "link/SerialComm.h"
#include "platform/files.h"
#include "platform/forms.h"
#include "platform/guard.h"
#include "platform/jet/jet.h"
#include "platform/printing.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "project/ProjectFiles.h"
#include "project/ProjectGlobals.h"
#include "project/ProjectPaths.h"
#include "readback/MemoryReadBack.h"
#include "readback/ReadBackFile.h"
#include "reports/frmPrint.h"
#include "shell/mdiStart.h"
#include "transfer/BlockFiles.h"
#include "transfer/MemoryMap.h"
#include "wizard/ProjectBuild.h"
#include "wizard/WhizModule.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <fcntl.h>
#include <linux/posix_acl.h>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// ---- the states --------------------------------------------------------------------------------

enum class State {
    WriteProtected, FolderNotWritable, Missing, RemovedWhileOpen, ReplacedWhileOpen, DiskFull, OpenInAnotherRun,
    SymbolicLink, SecondHardLink, ColleaguesFile, NamedPipe, Device, NameTooLongForLock, DeadRunsCopy,
    AccessList, Attribute, StickySharedFolder, SaveCutOff, SaveCutOffFirstPageLost,
};
constexpr State kStates[] = {State::WriteProtected,   State::FolderNotWritable, State::Missing,         State::RemovedWhileOpen,
                             State::ReplacedWhileOpen, State::DiskFull,          State::OpenInAnotherRun, State::SymbolicLink,
                             State::SecondHardLink,    State::ColleaguesFile,    State::NamedPipe,        State::Device,
                             State::NameTooLongForLock, State::DeadRunsCopy,     State::AccessList,       State::Attribute,
                             State::StickySharedFolder, State::SaveCutOff,      State::SaveCutOffFirstPageLost};

const char* StateName(State s) {
    switch (s) {
    case State::WriteProtected: return "a write-protected file";
    case State::FolderNotWritable: return "a folder the user may not write";
    case State::Missing: return "a missing file";
    case State::RemovedWhileOpen: return "a file removed while open";
    case State::ReplacedWhileOpen: return "a file replaced while open";
    case State::DiskFull: return "a full disk";
    case State::OpenInAnotherRun: return "a file open in another run";
    case State::SymbolicLink: return "a file reached through a symbolic link";
    case State::SecondHardLink: return "a file with a second hard link";
    case State::ColleaguesFile: return "another user's file the user's group may write";
    case State::NamedPipe: return "a named pipe where the file is expected";
    case State::Device: return "a device where the file is expected";
    case State::NameTooLongForLock: return "a name too long for its lock file";
    case State::DeadRunsCopy: return "the working copy a run that died left";
    case State::AccessList: return "a file shared with a colleague by an access list";
    case State::Attribute: return "a file carrying an extended attribute of the user's";
    case State::StickySharedFolder: return "a shared folder whose sticky bit keeps each file its owner's, where a colleague saved";
    case State::SaveCutOff: return "a file a save cut off part-way left damaged, its backup whole beside it";
    case State::SaveCutOffFirstPageLost:
        return "a file a save cut off part-way left without its first page (no database at all), its backup whole beside it";
    }
    return "";
}

// The states a place meets on the file before it opens it (the others when it has it open, or is
// about to meet it): another run had it first; it is a link, a second name, a colleague's, a long
// name, from the start; a dead run's copy was there before this run.
bool MetBeforeOpening(State s) {
    return s == State::OpenInAnotherRun || s == State::SymbolicLink || s == State::SecondHardLink ||
           s == State::ColleaguesFile || s == State::NameTooLongForLock || s == State::DeadRunsCopy ||
           s == State::AccessList || s == State::Attribute || s == State::StickySharedFolder || s == State::SaveCutOff ||
           s == State::SaveCutOffFirstPageLost;
}

// The project the saving places save (its backup, which a colleague may have left, is named after it).
const QString kProjectName = QStringLiteral("House.tav");

// What a cell expects.
struct Cell {
    enum Kind { Told, GoesOn, CannotArise } kind;
    QString words;  // Told: a fragment of the reason; CannotArise: why
};
Cell Told(const QString& reason) { return {Cell::Told, reason}; }
Cell GoesOn() { return {Cell::GoesOn, {}}; }
Cell CannotArise(const char* why) { return {Cell::CannotArise, QString::fromUtf8(why)}; }

// ---- one cell's world ----------------------------------------------------------------------------

struct Env {
    State state;
    Cell cell;
    QString docs;       // the user's folder: the project and the other files the row uses
    QString file;       // the file the place meets (the row names it)
    SmallDisk* disk = nullptr;
    std::unique_ptr<OtherRun> other;
    FileAsItStands before;  // the file when the state was applied
    QString edit;       // the edit of the open project, when there is one
    QString previous;   // the project open before the place ran
    QString secondName;     // SecondHardLink: the file's other name
    struct stat owner {};   // ColleaguesFile: the file as its owner had it
    QString deadCopy;       // DeadRunsCopy: the copy the dead run left, and its note
    FileAsItStands deadCopyBefore, deadNoteBefore;
    QString wholeBackup;    // SaveCutOff, SaveCutOffFirstPageLost: the backup the cut-off save left whole
    FileAsItStands wholeBackupBefore;

    QString Docs(const QString& name) const { return QDir(docs).filePath(name); }
};

// A project file made from the template, readable and writable by its owner as a saved one is.
void MakeProject(const QString& path, const QString& unitName = QString()) {
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(gTemplatePath, path)) << path.toStdString();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    if (!unitName.isEmpty()) {
        jet::Database db = jet::Workspace::Default().OpenDatabase(path);
        db.Execute(QStringLiteral("UPDATE Units SET Name = ? WHERE ID = 1"), jet::Params{unitName});
        db.Close();
    }
}

// A project larger than the file at path, to be written over it.
void MakeLargerProject(const QString& path, const QString& than) {
    MakeProject(path, QStringLiteral("Larger"));
    jet::Database db = jet::Workspace::Default().OpenDatabase(path);
    db.Execute(QStringLiteral("CREATE TABLE Padding (Bytes TEXT(250))"));
    const qint64 size = QFileInfo(than).size();
    FixtureBatch batch;
    for (qint64 row = 0; row * 200 < size + 32 * 1024; ++row)
        db.Execute(QStringLiteral("INSERT INTO Padding VALUES (?)"), jet::Params{QString(250, QLatin1Char('a' + row % 26))});
    batch.Commit();
    // Its pages stay in the file, free: the project holds no table the program does not know (one it
    // would name at the open).
    db.Execute(QStringLiteral("DROP TABLE Padding"));
    db.Close();
    EXPECT_GT(QFileInfo(path).size(), QFileInfo(than).size());
}

// A file of another user's from the folder Stage() names, each taken once; "" when there is none.
QString TakeColleaguesFile() {
    if (Stage().isEmpty()) return QString();
    const QDir pool(Stage() + QStringLiteral("/team"));
    const QStringList left = pool.entryList({QStringLiteral("*.theirs")}, QDir::Files, QDir::Name);
    return left.isEmpty() ? QString() : pool.filePath(left.first());
}

// The shared folder with the sticky bit root made for the row's cell, where the colleague left the
// backup of the project the saving places save; "" when there is none.
QString StickyFolderIn(const QString& stage, FileAction action) { return stage + QStringLiteral("/sticky/") + FileActionName(action); }
QString StickyFolderOf(FileAction action) { return Stage().isEmpty() ? QString() : StickyFolderIn(Stage(), action); }
// The colleague's backup there.
QString ColleaguesBackupIn(const QString& folder) { return folder + QLatin1Char('/') + QFileInfo(BackupPathFor(kProjectName)).fileName(); }

// The state put on the file the place meets. The other run comes before the place opens anything
// (it had the file first); the others when the place has the file open, or is about to meet it.
void Apply(Env& env) {
    const QByteArray native = QFile::encodeName(env.file);
    switch (env.state) {
    case State::WriteProtected:
        if (!QFileInfo::exists(env.file)) MakeProject(env.file, QStringLiteral("Protected"));
        ASSERT_EQ(::chmod(native.constData(), 0444), 0);
        break;
    case State::FolderNotWritable: {
        const QByteArray folder = QFile::encodeName(QFileInfo(env.file).absolutePath());
        ASSERT_EQ(::chmod(folder.constData(), 0555), 0);
        break;
    }
    case State::Missing:
    case State::RemovedWhileOpen: QFile::remove(env.file); break;
    case State::ReplacedWhileOpen: {
        // Another run's save: a new file renamed into place.
        const QString theirs = env.file + QStringLiteral(".theirs");
        MakeProject(theirs, QStringLiteral("Theirs"));
        ASSERT_EQ(::rename(QFile::encodeName(theirs).constData(), native.constData()), 0);
        break;
    }
    case State::DiskFull: env.disk->Fill(); break;
    case State::OpenInAnotherRun:
        if (!env.other) {
            env.other = std::make_unique<OtherRun>(ProjectLockPath(env.file), env.file);
            ASSERT_TRUE(env.other->Holding()) << "the other run could not open " << env.file.toStdString();
        }
        break;
    case State::SymbolicLink: {
        // The file (made later where the place makes it) lives in a folder of its own; the name links to it.
        const QString real = QDir(env.docs).filePath(QStringLiteral("real/") + QFileInfo(env.file).fileName());
        ASSERT_TRUE(QDir().mkpath(QFileInfo(real).absolutePath()));
        if (QFileInfo::exists(env.file)) ASSERT_EQ(::rename(native.constData(), QFile::encodeName(real).constData()), 0);
        ASSERT_EQ(::symlink(QFile::encodeName(real).constData(), native.constData()), 0);
        break;
    }
    case State::SecondHardLink:
        if (!QFileInfo::exists(env.file)) MakeProject(env.file, QStringLiteral("Linked"));
        env.secondName = QFileInfo(env.file).absolutePath() + QStringLiteral("/second name of ") + QFileInfo(env.file).fileName();
        ASSERT_EQ(::link(native.constData(), QFile::encodeName(env.secondName).constData()), 0);
        break;
    case State::ColleaguesFile: {
        // One of the files root made for this: another user's, in the user's group, writable by the
        // group. It takes the file's content and its place (the folders let the user move it).
        if (!QFileInfo::exists(env.file)) MakeProject(env.file, QStringLiteral("Theirs"));
        const QString theirs = TakeColleaguesFile();
        ASSERT_FALSE(theirs.isEmpty()) << "no file of another user is left";
        {
            QFile from(env.file), to(theirs);
            ASSERT_TRUE(from.open(QIODevice::ReadOnly));
            ASSERT_TRUE(to.open(QIODevice::WriteOnly | QIODevice::Truncate)) << theirs.toStdString();
            to.write(from.readAll());
        }
        ASSERT_EQ(::rename(QFile::encodeName(theirs).constData(), native.constData()), 0);
        ASSERT_EQ(::stat(native.constData(), &env.owner), 0);
        ASSERT_NE(env.owner.st_uid, ::geteuid());
        break;
    }
    case State::NamedPipe:
        QFile::remove(env.file);
        ASSERT_EQ(::mkfifo(native.constData(), 0644), 0);
        break;
    case State::Device:
        // The system's own null device under the file's name (a normal user may make no device).
        QFile::remove(env.file);
        ASSERT_EQ(::symlink("/dev/null", native.constData()), 0);
        break;
    case State::NameTooLongForLock: {
        // The file's name made 250 bytes long, its extension kept: ".name.ldb" would not fit.
        const QFileInfo info(env.file);
        const QString ext = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
        const QString base = info.completeBaseName();
        const QString longName = info.absolutePath() + QLatin1Char('/') + base + QString(250 - base.size() - ext.size(), QLatin1Char('x')) + ext;
        if (QFileInfo::exists(env.file)) ASSERT_EQ(::rename(native.constData(), QFile::encodeName(longName).constData()), 0);
        env.file = longName;
        break;
    }
    case State::AccessList:
        // Shared with the colleague as `setfacl -m u:<colleague>:rw` shares it, and nobody else's to
        // read but the group's (`-rw-rw----+`).
        if (!QFileInfo::exists(env.file)) MakeProject(env.file, QStringLiteral("Shared"));
        ASSERT_TRUE(SetAttribute(env.file, "system.posix_acl_access",
                                 AccessList({{ACL_USER_OBJ, 6}, {ACL_USER, 6, NormalUserId(NormalUser::Colleague)}, {ACL_GROUP_OBJ, 4},
                                             {ACL_MASK, 6}, {ACL_OTHER, 0}})))
            << "this disk keeps no access lists";
        break;
    case State::Attribute:
        if (!QFileInfo::exists(env.file)) MakeProject(env.file, QStringLiteral("Noted"));
        ASSERT_TRUE(SetAttribute(env.file, "user.note", "the version the client approved")) << "this disk keeps no attributes";
        break;
    case State::StickySharedFolder:
        // The place's folder is the shared one (RunCell): a file of the place's is there.
        if (!QFileInfo::exists(env.file)) MakeProject(env.file, QStringLiteral("Shared"));
        break;
    case State::SaveCutOff:
    case State::SaveCutOffFirstPageLost: {
        // A save of the file (written in place: it had a second name then) that the system cut off
        // in the middle of the write: what it wrote is half there, its backup whole. The file is its
        // owner's and group's alone to read.
        if (!QFileInfo::exists(env.file)) MakeProject(env.file, QStringLiteral("Cut"));
        ASSERT_EQ(::chmod(native.constData(), 0640), 0);
        const QString folder = QFileInfo(env.file).absolutePath();
        const QString fresh = folder + QStringLiteral("/~tavsave999999.tmp");
        MakeLargerProject(fresh, env.file);
        const QString second = folder + QStringLiteral("/second name.tav");
        ASSERT_EQ(::link(native.constData(), QFile::encodeName(second).constData()), 0);
        env.wholeBackup = BackupPathFor(env.file);
        const qint64 size = QFileInfo(env.file).size();
        ASSERT_TRUE(CutOffSave(fresh, env.file, env.wholeBackup, gWorkDir, size + (QFileInfo(fresh).size() - size) / 2));
        ASSERT_TRUE(QFile::remove(second));
        ASSERT_FALSE(jet::LooksWhole(env.file)) << "the save was not cut off in the middle of its write";
        // The write that would have put the file's first page there never happened: what came next went to its start.
        if (env.state == State::SaveCutOffFirstPageLost) {
            QFile torn(env.file);
            ASSERT_TRUE(torn.open(QIODevice::ReadWrite));
            QFile from(fresh);
            ASSERT_TRUE(from.open(QIODevice::ReadOnly));
            ASSERT_TRUE(from.seek(4096));
            ASSERT_EQ(torn.write(from.read(4096)), 4096);
        }
        env.wholeBackupBefore = Look(env.wholeBackup);
        break;
    }
    case State::DeadRunsCopy: {
        // A run with this file open was killed: its working copy, with the note naming the file.
        const QDir work(gWorkDir);
        int n = 5555;
        while (QFileInfo::exists(work.filePath(QStringLiteral("~tav%1.tmp").arg(n))) ||
               QFileInfo::exists(work.filePath(QStringLiteral("~tav%1.run").arg(n))))
            ++n;
        env.deadCopy = work.filePath(QStringLiteral("~tav%1.tmp").arg(n));
        ASSERT_TRUE(QFile::copy(gTemplatePath, env.deadCopy));
        ASSERT_EQ(::chmod(QFile::encodeName(env.deadCopy).constData(), 0600), 0);  // its owner's alone, as runs make them
        {
            OtherRun dead(work.filePath(QStringLiteral("~tav%1.run").arg(n)), env.file);
            ASSERT_TRUE(dead.Holding());
            dead.Kill();
        }
        env.deadCopyBefore = Look(env.deadCopy);
        env.deadNoteBefore = Look(work.filePath(QStringLiteral("~tav%1.run").arg(n)));
        break;
    }
    }
    env.before = Look(env.file);
}

// A project open, with an edit of the user's not yet saved.
void OpenAndEdit(Env& env, const QString& path) {
    {
        PromptScript script;
        if (env.state == State::OpenInAnotherRun) script.MsgBox(QStringLiteral("open in another run"), ui::vbYes);
        // The damaged file opened from its whole backup, in its place.
        if (env.state == State::SaveCutOff || env.state == State::SaveCutOffFirstPageLost) script.MsgBox(QStringLiteral("stands whole"), ui::vbYes);
        ASSERT_EQ(OpenProjectFile(path), OpenOutcome::Opened) << path.toStdString();
    }
    env.edit = QStringLiteral("Edited");
    gProjectDB.Execute(QStringLiteral("UPDATE Units SET Name = ? WHERE ID = 1"), jet::Params{env.edit});
    gSaved = vb::False;
}

// A project open and saved (nothing to ask about), as the one open before the place ran.
void OpenSaved(Env& env) {
    env.previous = env.Docs(QStringLiteral("Before.tav"));
    MakeProject(env.previous, QStringLiteral("Before"));
    PromptScript none;
    ASSERT_EQ(OpenProjectFile(env.previous), OpenOutcome::Opened);
}

// Windows a command goes on into (the wizard, the print dialog, the monitor-mode note): shown modal,
// they go again at once.
class ModalsGoAgain {
public:
    ModalsGoAgain() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (forms::Form* w : forms::Forms::Loaded())
                if (w->IsShownModal() && w->isVisible()) {
                    shown << w->FormName();
                    forms::Forms::Unload(w);
                    return;
                }
        });
        timer_.start(0);
    }
    QStringList shown;

private:
    QTimer timer_;
};

// ---- the rows ------------------------------------------------------------------------------------

struct Row {
    FileAction action;
    std::map<State, Cell> cells;
    // Runs the place in env with the prompts the cell expects in `script`: sets up, applies the state
    // at its moment (Apply), drives the place. Checks of its own after.
    std::function<void(Env&, PromptScript&)> run;
    // The place saves the open project (a refusal leaves it open and unsaved with its edit).
    bool savesProject = false;
    // The place keeps the project as it was in its backup when it saves it.
    bool keepsBackup = false;
    // The working folder, not the user's, is the one that fills up.
    bool fullDiskIsWorkFolder = false;
};

// The cells of every place that saves the open project onto its own file.
std::map<State, Cell> SaveCells() {
    return {
        {State::WriteProtected, Told(QStringLiteral("write-protected"))},
        {State::FolderNotWritable, Told(QStringLiteral("permission to write in the folder"))},
        {State::Missing, CannotArise("the project's file was there when it was opened: a file removed since is the next cell")},
        {State::RemovedWhileOpen, GoesOn()},  // written again, as a text editor does
        {State::ReplacedWhileOpen, Told(QStringLiteral("changed after this project was opened"))},
        {State::DiskFull, Told(files::DiskFullText())},
        {State::OpenInAnotherRun, Told(QStringLiteral("opened read-only"))},
    };
}

// The cells of a log the program adds lines to (the error log, the communication log).
std::map<State, Cell> LogCells() {
    return {
        {State::WriteProtected, Told(QStringLiteral("write-protected"))},
        {State::FolderNotWritable, GoesOn()},  // a line is added to the log there, in place
        {State::Missing, GoesOn()},            // made
        {State::RemovedWhileOpen, CannotArise("the log is opened for each line: a missing one is the cell before")},
        {State::ReplacedWhileOpen, CannotArise("lines are only added to the log, whichever file is there")},
        {State::DiskFull, Told(files::DiskFullText())},
        {State::OpenInAnotherRun, CannotArise("runs only add lines to the log; none holds it")},
        {State::Device, GoesOn()},  // the lines go to the device (/dev/null)
    };
}

// Save through a command: `command` run after the project was opened, edited and the state applied;
// `asks` the command's own question before it saves; `goesOn` what follows the save when it is made.
Row SavingCommand(FileAction action, const char* command, bool asks, std::function<void(Env&, PromptScript&)> goesOn = {}) {
    Row row{action, SaveCells()};
    row.savesProject = true;
    row.keepsBackup = true;
    row.run = [command, asks, goesOn](Env& env, PromptScript& script) {
        env.file = env.Docs(kProjectName);
        MakeProject(env.file, QStringLiteral("Saved"));
        if (MetBeforeOpening(env.state)) Apply(env);
        OpenAndEdit(env, env.file);
        if (!MetBeforeOpening(env.state)) Apply(env);
        if (asks) script.MsgBox(QStringLiteral("has not been saved"), ui::vbYes);
        if (env.cell.kind == Cell::Told) script.MsgBox(env.cell.words, ui::vbNo);  // not under another name
        else if (goesOn) goesOn(env, script);
        ModalsGoAgain modals;
        mdiStart::Get()->RunCommand(QLatin1String(command));
        if (env.cell.kind == Cell::Told) {
            EXPECT_TRUE(modals.shown.isEmpty()) << "the command went on into " << modals.shown.join(", ").toStdString();
            EXPECT_EQ(gOnline, 0) << "the command went on into monitor mode";
        } else {
            EXPECT_EQ(UnitName(env.file), env.edit) << "the save did not land";
        }
    };
    return row;
}

// A new project from the template: Finish on the wizard's first page, or after its questions.
Row NewProject(FileAction action, bool guided) {
    Row row{action,
            {
                {State::WriteProtected, GoesOn()},  // the template is only read
                {State::FolderNotWritable, GoesOn()},
                {State::Missing, Told(QStringLiteral("does not exist"))},
                {State::RemovedWhileOpen, CannotArise("the template is read once, at Finish: a missing one is the cell before")},
                {State::ReplacedWhileOpen, CannotArise("the template is read once, at Finish, and never held open")},
                {State::DiskFull, Told(files::DiskFullText())},
                {State::OpenInAnotherRun, CannotArise("no run holds the template: every run only reads it")},
                {State::SaveCutOff, CannotArise("the program never writes the template, so no save of it is cut off")},
                {State::SaveCutOffFirstPageLost, CannotArise("the program never writes the template, so no save of it is cut off")},
            }};
    row.fullDiskIsWorkFolder = true;
    row.run = [guided](Env& env, PromptScript& script) {
        OpenSaved(env);
        env.file = env.Docs(QStringLiteral("mt_kpx.mdb"));
        ASSERT_TRUE(QFile::copy(gTemplatePath, env.file));
        Apply(env);
        gTemplatePath = env.file;
        gWizardAnswers.Reset();
        ResetWizardPages();
        if (guided) {
            gWizardAnswers.WantsScenes = vb::True;
            gWizardAnswers.UnitZones[1] = 4;
            gWizardAnswers.UnitNames[1] = QStringLiteral("Stage");
        }
        gProjectType = guided ? 0 : 1;
        if (env.cell.kind == Cell::Told) script.MsgBox(QStringLiteral("could not be created"));
        const bool made = CreateProjectFromWizard();
        EXPECT_EQ(made, env.cell.kind != Cell::Told);
        EXPECT_EQ(gProjectPath, made ? QString() : env.previous) << "the project open before was given up";
    };
    return row;
}

std::vector<Row> StateRows() {
    std::vector<Row> rows;

    // File > Open: the previous project stays open whenever the file cannot be opened.
    {
        Row open{FileAction::Open,
                 {
                     {State::WriteProtected, GoesOn()},  // opened; its save is refused (Save's row)
                     {State::FolderNotWritable, GoesOn()},
                     {State::Missing, Told(QStringLiteral("does not exist"))},           // named on the command line
                     {State::RemovedWhileOpen, Told(QStringLiteral("does not exist"))},  // chosen, then removed
                     {State::ReplacedWhileOpen, CannotArise("nothing of the file is open yet: a file replaced while its project "
                                                            "is open is the saves' cell")},
                     {State::DiskFull, Told(files::DiskFullText())},  // no room for the working copy
                     {State::OpenInAnotherRun, Told(QStringLiteral("open in another run"))},
                     // Told with the whole copies beside it (what the cut-off save was writing, the
                     // backup), the newest offered to open from (No here: the saving rows take it).
                     {State::SaveCutOff, Told(QStringLiteral("stands whole"))},
                     {State::SaveCutOffFirstPageLost, Told(QStringLiteral("stands whole"))},
                 }};
        open.fullDiskIsWorkFolder = true;
        open.run = [](Env& env, PromptScript& script) {
            OpenSaved(env);
            env.file = env.Docs(QStringLiteral("House.tav"));
            MakeProject(env.file, QStringLiteral("House"));
            Apply(env);
            if (env.state != State::Missing) script.FileOpen(env.file);
            if (env.state == State::OpenInAnotherRun) script.MsgBox(env.cell.words, ui::vbYes);  // read-only
            else if (env.state == State::SaveCutOff || env.state == State::SaveCutOffFirstPageLost)
                script.MsgBox(env.cell.words, ui::vbNo).FileCancel(ui::PromptKind::FileOpen);
            else if (env.cell.kind == Cell::Told) script.MsgBox(env.cell.words);
            if (env.state == State::Missing) OpenProjectFile(env.file);
            else fOpen_Click();
            const bool opens = env.cell.kind == Cell::GoesOn || env.state == State::OpenInAnotherRun;
            EXPECT_EQ(gProjectPath, opens ? env.file : env.previous);
            EXPECT_FALSE(gProjectDB.IsNothing());
            if (env.state == State::OpenInAnotherRun) {
                EXPECT_TRUE(MainCaption().contains(QLatin1String("(read-only)"))) << MainCaption().toStdString();
            }
        };
        rows.push_back(open);
    }

    rows.push_back(SavingCommand(FileAction::Save, "fSave", false));

    // File > Save As onto another file (or, for a file removed or replaced while open, onto the
    // project's own).
    {
        Row saveAs{FileAction::SaveAs,
                   {
                       {State::WriteProtected, Told(QStringLiteral("write-protected"))},
                       {State::FolderNotWritable, Told(QStringLiteral("permission to write in the folder"))},
                       {State::Missing, GoesOn()},           // a new file is made
                       {State::RemovedWhileOpen, GoesOn()},  // its own file, removed: written again
                       {State::ReplacedWhileOpen, Told(QStringLiteral("changed after this project was opened"))},
                       {State::DiskFull, Told(files::DiskFullText())},
                       {State::OpenInAnotherRun, Told(QStringLiteral("open in another run"))},
                   }};
        saveAs.savesProject = true;
        saveAs.run = [](Env& env, PromptScript& script) {
            const QString own = env.Docs(QStringLiteral("House.tav"));
            MakeProject(own, QStringLiteral("Saved"));
            const bool ontoOwn = env.state == State::RemovedWhileOpen || env.state == State::ReplacedWhileOpen;
            const QString folder = env.state == State::FolderNotWritable ? env.Docs(QStringLiteral("shared")) : env.docs;
            QDir().mkpath(folder);
            env.file = ontoOwn ? own : QDir(folder).filePath(QStringLiteral("Other.tav"));
            if (env.state == State::OpenInAnotherRun || env.state == State::FolderNotWritable) MakeProject(env.file, QStringLiteral("Theirs"));
            if (env.state == State::OpenInAnotherRun) Apply(env);
            {
                PromptScript none;
                ASSERT_EQ(OpenProjectFile(own), OpenOutcome::Opened);
            }
            env.edit = QStringLiteral("Edited");
            gProjectDB.Execute(QStringLiteral("UPDATE Units SET Name = ? WHERE ID = 1"), jet::Params{env.edit});
            gSaved = vb::False;
            if (env.state != State::OpenInAnotherRun) Apply(env);
            script.FileSave(env.file);
            if (env.cell.kind == Cell::Told) script.MsgBox(env.cell.words, ui::vbNo);
            mdiStart::Get()->RunCommand(QStringLiteral("fSaveAs"));
            if (env.cell.kind == Cell::GoesOn) {
                EXPECT_EQ(UnitName(env.file), env.edit);
                EXPECT_EQ(gProjectPath, env.file);
            } else {
                EXPECT_EQ(gProjectPath, own) << "the project's file changed to the one refused";
            }
        };
        rows.push_back(saveAs);
    }

    rows.push_back(SavingCommand(FileAction::ExitYes, "fExit", true));
    rows.push_back(SavingCommand(FileAction::NewYes, "fNew", true));  // (the wizard that follows goes again)
    rows.push_back(SavingCommand(FileAction::OpenYes, "fOpen", true, [](Env&, PromptScript& script) {
        script.FileCancel(ui::PromptKind::FileOpen);
    }));
    rows.push_back(SavingCommand(FileAction::OnlineYes, "fMonitorMode_1", true, [](Env&, PromptScript& script) {
        script.MsgBox(QStringLiteral("Establish Communications"), ui::vbNo);
    }));
    rows.push_back(NewProject(FileAction::New, false));
    rows.push_back(NewProject(FileAction::WizardFinish, true));

    // File > Import: the older file is only read; the new project is made in the working folder.
    {
        Row import{FileAction::Import,
                   {
                       {State::WriteProtected, GoesOn()},
                       {State::FolderNotWritable, GoesOn()},
                       {State::Missing, Told(QStringLiteral("does not exist"))},  // chosen, then removed
                       {State::RemovedWhileOpen, CannotArise("the older file is read once, when it is chosen: a missing one is "
                                                             "the cell before")},
                       {State::ReplacedWhileOpen, CannotArise("the older file is read once and never held open")},
                       {State::DiskFull, Told(files::DiskFullText())},  // no room for the new project's working copy
                       {State::OpenInAnotherRun, CannotArise("no run holds an older time-clock file: it is only read")},
                       {State::SaveCutOffFirstPageLost, CannotArise("the program never writes an older time-clock file, so no "
                                                                    "save of it is cut off")},
                       {State::SaveCutOff, CannotArise("the program never writes an older time-clock file, so no save of it "
                                                       "is cut off")},
                   }};
        import.fullDiskIsWorkFolder = true;
        import.run = [](Env& env, PromptScript& script) {
            OpenSaved(env);
            const QString folder = env.Docs(QStringLiteral("old"));
            QDir().mkpath(folder);
            env.file = QDir(folder).filePath(QStringLiteral("Old.khr"));
            KhrOptions whole;
            whole.eventWithoutScript = false;  // nothing in it to mend: the file's state is what is told
            BuildKhrFile(env.file, whole);
            Apply(env);
            script.FileOpen(env.file);
            if (env.cell.kind == Cell::Told) script.MsgBox(env.cell.words);
            mdiStart::Get()->RunCommand(QStringLiteral("fiKHR"));
            EXPECT_EQ(gProjectPath, env.cell.kind == Cell::Told ? env.previous : ImportedProjectPath(env.file));
        };
        rows.push_back(import);
    }

    // The read-back's Save As and the new project it makes (the read-back's own steps, without the
    // device: its run through the simulator is the read-back tests').
    {
        Row readBack{FileAction::ReadBackSaveAs,
                     {
                         {State::WriteProtected, Told(QStringLiteral("write-protected"))},
                         {State::FolderNotWritable, Told(QStringLiteral("permission to write in the folder"))},
                         {State::Missing, GoesOn()},  // a new file is made
                         {State::RemovedWhileOpen, CannotArise("the read-back makes a new file: nothing of it is open before")},
                         {State::ReplacedWhileOpen, CannotArise("the read-back makes a new file: nothing of it is open before")},
                         {State::DiskFull, Told(files::DiskFullText())},
                         {State::OpenInAnotherRun, Told(QStringLiteral("open in another run"))},
                     }};
        readBack.run = [](Env& env, PromptScript& script) {
            const QString folder = env.state == State::FolderNotWritable ? env.Docs(QStringLiteral("shared")) : env.docs;
            QDir().mkpath(folder);
            env.file = QDir(folder).filePath(QStringLiteral("Back.tav"));
            if (env.state == State::FolderNotWritable || env.state == State::OpenInAnotherRun || env.state == State::DiskFull)
                MakeProject(env.file, QStringLiteral("Theirs"));
            Apply(env);
            script.FileSave(env.file);
            // A file the dialog refuses is told there (No: another name is not chosen); one that
            // cannot be made is told when it is made.
            if (env.cell.kind == Cell::Told && env.state != State::DiskFull) script.MsgBox(env.cell.words, ui::vbNo);
            const QString chosen = readback::ChooseReadBackFile(QStringLiteral("Back"));
            if (env.cell.kind == Cell::Told && env.state != State::DiskFull) {
                EXPECT_EQ(chosen, QString());
                return;
            }
            ASSERT_EQ(chosen, env.file);
            if (env.cell.kind == Cell::Told) script.MsgBox(env.cell.words);
            const QString staged = readback::CreateReadBackProject(chosen);
            EXPECT_EQ(!staged.isEmpty(), env.cell.kind != Cell::Told);
            if (!staged.isEmpty()) EXPECT_TRUE(readback::PutReadBackProject(staged, chosen));
        };
        rows.push_back(readBack);
    }

    // File > Print into a PDF file.
    {
        Row print{FileAction::PrintToFile,
                  {
                      {State::WriteProtected, Told(QStringLiteral("write-protected"))},
                      {State::FolderNotWritable, Told(QStringLiteral("permission to write in the folder"))},
                      {State::Missing, GoesOn()},  // a new file is made
                      {State::RemovedWhileOpen, CannotArise("a printed file is written anew each time and never held open")},
                      {State::ReplacedWhileOpen, CannotArise("a printed file is written anew each time and never held open")},
                      {State::DiskFull, Told(QStringLiteral("could not be written in full"))},
                      {State::OpenInAnotherRun, CannotArise("a printed file is not the program's to hold: it is written anew")},
                      // Written to the device (a printer's, /dev/null), which keeps nothing the job could
                      // be checked by: told as not written in full, as on a full disk.
                      {State::Device, Told(QStringLiteral("could not be written in full"))},
                  }};
        print.run = [](Env& env, PromptScript& script) {
            OpenSaved(env);
            const QString folder = env.state == State::FolderNotWritable ? env.Docs(QStringLiteral("shared")) : env.docs;
            QDir().mkpath(folder);
            env.file = QDir(folder).filePath(QStringLiteral("report.pdf"));
            if (env.state == State::WriteProtected) {
                QFile f(env.file);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write("%PDF-1.4 the user's own report\n%%EOF\n");
            }
            Apply(env);
            printing::SetPdfOutput(env.file);
            if (env.cell.kind == Cell::Told) script.MsgBox(QStringLiteral("Printing stopped"));
            auto* dialog = forms::Forms::Get<frmPrint>(QStringLiteral("frmPrint"));
            ASSERT_NE(dialog, nullptr);
            dialog->Form_Activate();
            dialog->optPrint[0]->click();
            dialog->cmdPrint[0]->click();
            QApplication::processEvents();
            printing::SetPdfOutput(QString());
            if (env.cell.kind == Cell::Told) {
                ASSERT_FALSE(script.Seen().empty());
                EXPECT_TRUE(script.Seen().back().text.contains(env.cell.words)) << script.Seen().back().text.toStdString();
            } else {
                EXPECT_GT(QFileInfo(env.file).size(), 0);
            }
        };
        rows.push_back(print);
    }

    // The settings file, written by Preferences and at every exit.
    {
        Row settings{FileAction::Settings,
                     {
                         {State::WriteProtected, Told(QStringLiteral("write-protected"))},
                         {State::FolderNotWritable, Told(QStringLiteral("permission to write in the folder"))},
                         {State::Missing, GoesOn()},  // made
                         {State::RemovedWhileOpen, CannotArise("the settings are read once at the start and written whole: a "
                                                               "missing file is the cell before")},
                         {State::ReplacedWhileOpen, CannotArise("the settings are written whole at every exit: the run that ends "
                                                                "last keeps its settings, as with the desktop's programs")},
                         {State::DiskFull, Told(files::DiskFullText())},
                         {State::OpenInAnotherRun, CannotArise("no run holds the settings open: they are read at the start and "
                                                               "written whole at the end")},
                     }};
        settings.run = [](Env& env, PromptScript& script) {
            const QString folder = env.state == State::FolderNotWritable ? env.Docs(QStringLiteral("config")) : env.docs;
            QDir().mkpath(folder);
            env.file = QDir(folder).filePath(QStringLiteral("tavinor.ini"));
            QFile f(env.file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("[Preferences]\nCOMPort=2\n");
            f.close();
            Apply(env);
            gIniPath = env.file;
            if (env.cell.kind == Cell::Told) script.MsgBox(env.cell.words);
            SavePreferences();
            if (env.cell.kind == Cell::GoesOn) {
                EXPECT_TRUE(QFileInfo::exists(env.file));
            }
        };
        rows.push_back(settings);
    }

    // The error log, added to when an action fails.
    {
        Row log{FileAction::ErrorLog, LogCells()};
        log.run = [](Env& env, PromptScript& script) {
            const QString folder = env.state == State::FolderNotWritable ? env.Docs(QStringLiteral("work")) : env.docs;
            QDir().mkpath(folder);
            env.file = QDir(folder).filePath(QStringLiteral("TavErrors.Log"));
            // (On a full disk the log is a new one: a line added to a page the log has already would fit.)
            if (env.state != State::DiskFull) {
                QFile f(env.file);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write("2024-01-01T00:00:00 an earlier failure\n");
            }
            Apply(env);
            const QString before = guard::LogFile();
            guard::SetLogFile(env.file);
            script.MsgBox(env.cell.kind == Cell::Told ? env.cell.words : QStringLiteral("could not be completed"));
            try {
                throw vb::Error(5, QStringLiteral("a failure for the log"));
            } catch (...) {
                guard::ReportEscapedException(QStringLiteral("the test's action"));
            }
            guard::SetLogFile(before);
            if (env.cell.kind == Cell::GoesOn && env.state != State::Device) {
                QFile written(env.file);
                ASSERT_TRUE(written.open(QIODevice::ReadOnly));
                EXPECT_TRUE(written.readAll().contains("a failure for the log"));
            }
        };
        rows.push_back(log);
    }

    // The communication log, added to while the link talks; told once the link is between exchanges.
    {
        Row comm{FileAction::CommLog, LogCells()};
        comm.run = [](Env& env, PromptScript& script) {
            const QString folder = env.state == State::FolderNotWritable ? env.Docs(QStringLiteral("work")) : env.docs;
            QDir().mkpath(folder);
            env.file = QDir(folder).filePath(QStringLiteral("TavCommunication.Log"));
            if (env.state != State::DiskFull) {
                QFile f(env.file);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write("12-01 10:00:00 - an earlier line\n");
            }
            Apply(env);
            if (env.cell.kind == Cell::Told) script.MsgBox(env.cell.words);
            const QString path = gCommLogPath;
            const int enabled = gCommLogEnabled;
            gCommLogPath = env.file;
            gCommLogEnabled = 1;
            WriteCommLog(QStringLiteral("a line for the log"));
            WriteCommLog(QStringLiteral("the next line"));  // not told again
            QApplication::processEvents();
            gCommLogPath = path;
            gCommLogEnabled = enabled;
            if (env.cell.kind == Cell::GoesOn && env.state != State::Device) {
                QFile written(env.file);
                ASSERT_TRUE(written.open(QIODevice::ReadOnly));
                EXPECT_TRUE(written.readAll().contains("a line for the log\nthe next line"));
            }
        };
        rows.push_back(comm);
    }

    // The read-back's dump of the device memory: an earlier one emptied, the run's lines added; a
    // failure told once the run is over.
    {
        Row dump{FileAction::MemoryDump,
                 {
                     {State::WriteProtected, Told(QStringLiteral("write-protected"))},  // kept as it was
                     {State::FolderNotWritable, GoesOn()},  // written in place
                     {State::Missing, GoesOn()},            // made
                     {State::RemovedWhileOpen, CannotArise("the dump is opened for each line: a missing one is the cell before")},
                     {State::ReplacedWhileOpen, CannotArise("lines are only added to the dump, whichever file is there")},
                     {State::DiskFull, Told(files::DiskFullText())},
                     {State::OpenInAnotherRun, CannotArise("no run holds the dump: each read-back writes its own")},
                     {State::Device, GoesOn()},  // the lines go to the device (/dev/null)
                 }};
        dump.run = [](Env& env, PromptScript& script) {
            const QString folder = env.state == State::FolderNotWritable ? env.Docs(QStringLiteral("work")) : env.docs;
            QDir().mkpath(folder);
            env.file = QDir(folder).filePath(QStringLiteral("TavDecomp.X"));
            if (env.state != State::DiskFull) {
                QFile f(env.file);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write("----an earlier run------\r\n");
            }
            Apply(env);
            if (env.cell.kind == Cell::Told) script.MsgBox(env.cell.words);
            const readback::ReadBackLog log(env.file);
            log.Empty();
            log.Section(QStringLiteral("Week Map"));
            log.Record(QStringLiteral(":RM 3700\r\n~00 01 02 03 1 OK"));
            log.TellFailure();
            log.TellFailure();  // once
            if (env.cell.kind == Cell::GoesOn && env.state != State::Device) {
                QFile written(env.file);
                ASSERT_TRUE(written.open(QIODevice::ReadOnly));
                const QByteArray dump = written.readAll();
                EXPECT_TRUE(dump.contains("----Week Map------\r\n00 01 02 03\r\n"));
                EXPECT_FALSE(dump.contains("an earlier run"));
            }
        };
        rows.push_back(dump);
    }

    // The transfer's block files and the image merged from them, written anew each transfer.
    {
        Row blocks{FileAction::BlockFiles,
                   {
                       {State::WriteProtected, Told(QStringLiteral("write-protected"))},
                       {State::FolderNotWritable, GoesOn()},  // the image there written over in place
                       {State::Missing, GoesOn()},            // made
                       {State::RemovedWhileOpen, CannotArise("the transfer writes its files anew and never holds them open")},
                       {State::ReplacedWhileOpen, CannotArise("the transfer writes its files anew and never holds them open")},
                       {State::DiskFull, Told(files::DiskFullText())},
                       {State::OpenInAnotherRun, CannotArise("no run holds the transfer's files: each transfer writes them anew")},
                       {State::Device, GoesOn()},  // the image goes to the device (/dev/null)
                       {State::NameTooLongForLock, CannotArise("the transfer names its files itself, with short names")},
                   }};
        blocks.run = [](Env& env, PromptScript& script) {
            const QString folder = env.state == State::FolderNotWritable ? env.Docs(QStringLiteral("work")) : env.docs;
            QDir().mkpath(folder);
            {
                QFile block(QDir(folder).filePath(transfer::BlockFilesInMergeOrder().first()));
                ASSERT_TRUE(block.open(QIODevice::WriteOnly));
                block.write("S1130000000102030405060708090A0B0C0D0E0F74\r\nS9 a block of House.tav\r\n");
            }
            env.file = QDir(folder).filePath(QString::fromLatin1(transfer::kImageFile));
            if (env.state != State::DiskFull) {
                QFile f(env.file);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write("S1130000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFEC\r\n");
            }
            Apply(env);
            if (env.cell.kind == Cell::Told) script.MsgBox(env.cell.words);
            const QString image = transfer::WriteImage(folder);
            EXPECT_EQ(image.isEmpty(), env.cell.kind == Cell::Told);
            if (env.cell.kind == Cell::GoesOn && env.state != State::Device) {
                EXPECT_EQ(transfer::ImageLines(env.file), QList<QByteArray>{"S1130000000102030405060708090A0B0C0D0E0F74"});
            }
        };
        rows.push_back(blocks);
    }

    // What Linux may put where a file is expected holds alike for every place: a link, a second
    // name, a colleague's file, a long name and a dead run's copy change nothing of what the place
    // does (the file is written or read as it is, and stays the file it was); a named pipe and a
    // device are told for what they are, and never opened. A row says otherwise in a cell of its own
    // (a device takes what is written to it in place).
    for (Row& row : rows) {
        row.cells.insert({State::SymbolicLink, GoesOn()});
        row.cells.insert({State::SecondHardLink, GoesOn()});
        row.cells.insert({State::ColleaguesFile, GoesOn()});
        row.cells.insert({State::NamedPipe, Told(QStringLiteral("It is a named pipe (FIFO), not a file."))});
        row.cells.insert({State::Device, Told(QStringLiteral("It is a device, not a file."))});
        row.cells.insert({State::NameTooLongForLock, GoesOn()});
        row.cells.insert({State::DeadRunsCopy, GoesOn()});
        // The file keeps its access list and attributes whoever writes it, and a colleague's backup
        // in a shared sticky folder stops no save: the place goes on. A file a save left damaged is
        // written whole again (the saves open it from its backup first), its backup left as it was.
        row.cells.insert({State::AccessList, GoesOn()});
        row.cells.insert({State::Attribute, GoesOn()});
        row.cells.insert({State::StickySharedFolder, GoesOn()});
        row.cells.insert({State::SaveCutOff, GoesOn()});
        row.cells.insert({State::SaveCutOffFirstPageLost, GoesOn()});
    }
    return rows;
}

// ---- the table -----------------------------------------------------------------------------------

// Every kind of file place has its row, and every row a cell for every state; a state that cannot
// arise says why.
TEST(FileStatesTable, EveryFileActionHasARowAndEveryStateACell) {
    std::set<int> rows;
    for (const Row& r : StateRows()) {
        EXPECT_TRUE(rows.insert(static_cast<int>(r.action)).second) << FileActionName(r.action).toStdString() << " twice";
        for (State s : kStates) {
            const auto cell = r.cells.find(s);
            EXPECT_NE(cell, r.cells.end()) << FileActionName(r.action).toStdString() << " has no cell for " << StateName(s);
            if (cell != r.cells.end()) {
                EXPECT_FALSE(cell->second.kind != Cell::GoesOn && cell->second.words.isEmpty())
                    << FileActionName(r.action).toStdString() << ", " << StateName(s);
            }
        }
    }
    for (int a = 0; a < kFileActionCount; ++a)
        EXPECT_TRUE(rows.count(a)) << FileActionName(static_cast<FileAction>(a)).toStdString() << " has no row";
}

// ---- every copy beside the file ----------------------------------------------------------------

// Whether a file in the folder of the file the place meets, or in the working folder, is one the
// program makes of it: a file of its own ("~tav..."; the notes that name them aside), the backup
// and a backup under a user's own name, the lock file naming who holds it, a log moved aside, the
// online database's new one.
bool ACopyOfTheProgram(const QString& path, const QString& file) {
    const QString name = QFileInfo(path).fileName();
    if (name.startsWith(QLatin1String("~tav"))) return !name.endsWith(QLatin1String(".run"));
    const QString backup = BackupPathFor(files::Resolved(file));
    return path == backup || files::OwnBackupsBeside(backup).contains(path) || path == ProjectLockPath(file) ||
           name.endsWith(QLatin1String(".old")) || name == QLatin1String("ONLINE.NEW");
}

// Looks at every copy beside the file at each step the place takes on the disk (each file of the
// program's own made or gone: what stands then is what a run that ends there leaves), and once the
// place is done: none may be read by anybody the file does not let read it. It keeps the versions
// of the project that stood whole when the first step was taken (the file, its backups) by their
// bytes, for Kept() to find again.
class BesideWatch {
public:
    explicit BesideWatch(const Env& env) : env_(env) {
        NoteSaveTemporaries();  // (the program's own watch first, told on from here)
        program_ = files::TemporaryWatchSet();
        files::SetTemporaryWatch({[this](const QString& t, const QString& f) {
                                      made_ << t;
                                      if (program_.made) program_.made(t, f);
                                      Step(QStringLiteral("before ") + t + QStringLiteral(" is made"));
                                  },
                                  [this](const QString& t) {
                                      if (program_.gone) program_.gone(t);
                                      Step(QStringLiteral("once ") + t + QStringLiteral(" went"));
                                  }});
    }
    ~BesideWatch() { files::SetTemporaryWatch(program_); }

    void Check(const QString& when) const {
        FileAsItStands file = LookAtRights(env_.file);
        if (!file.exists) file = NewFileOfThisUser();
        for (const QString& path : Beside()) {
            if (!ACopyOfTheProgram(path, env_.file)) continue;
            const FileAsItStands copy = LookAtRights(path);
            if (!copy.exists) continue;
            const QStringList more = MoreReaders(copy, file);
            EXPECT_TRUE(more.isEmpty()) << path.toStdString() << ", " << when.toStdString() << ", may be read by "
                                        << more.join(QStringLiteral(", ")).toStdString() << " (mode " << std::oct << copy.mode
                                        << ", the file's " << file.mode << std::dec << ")";
            // Who holds the file is read by all who read the file (to be told at their open).
            if (path == ProjectLockPath(env_.file)) {
                const QStringList fewer = MoreReaders(file, copy);
                EXPECT_TRUE(fewer.isEmpty()) << path.toStdString() << ", " << when.toStdString() << ", may not be read by "
                                             << fewer.join(QStringLiteral(", ")).toStdString() << " (mode " << std::oct << copy.mode
                                             << ", the file's " << file.mode << std::dec << ")";
            }
        }
    }

    // Every version that stood whole at the first step is still whole somewhere beside the file;
    // `butTheBackups`: but those the backups held (a save that went on keeps the file as it was in
    // the backup, in place of the backup's older version).
    void Kept(bool butTheBackups) const {
        std::set<QByteArray> now;
        for (const QString& path : Beside()) now.insert(Look(path).hash);
        for (const auto& [name, hash] : versions_) {
            if (butTheBackups && name != files::Resolved(env_.file)) continue;
            EXPECT_TRUE(now.count(hash)) << "the version of " << name.toStdString() << " that stood whole before is whole nowhere";
        }
    }

    // The temporaries the place made (beside the file, or in the working folder) that still stand on
    // the disk: a write that failed leaves none of them, whatever the program's watch was told. (A
    // "~tav" file the program made before the place, a working copy of the project, is none of them.)
    QStringList StandingTemporaries() const {
        QStringList standing;
        for (const QString& t : made_)
            if (QFileInfo::exists(t) && !standing.contains(t)) standing << t;
        return standing;
    }

private:
    void Step(const QString& when) {
        if (!taken_) {
            taken_ = true;
            const QString file = files::Resolved(env_.file);
            const QString backup = BackupPathFor(file);
            for (const QString& name : QStringList{file, backup} + files::OwnBackupsBeside(backup))
                if (jet::LooksWhole(name))
                    if (const QByteArray hash = Look(name).hash; !hash.isEmpty()) versions_.emplace_back(name, hash);
        }
        Check(when);
    }
    QStringList Beside() const {
        QStringList found;
        for (const QString& folder : {QFileInfo(files::Resolved(env_.file)).absolutePath(), QFileInfo(env_.file).absolutePath(),
                                      QDir(gWorkDir).absolutePath()})
            for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
                if (!found.contains(QDir(folder).filePath(name))) found << QDir(folder).filePath(name);
        return found;
    }

    const Env& env_;
    files::TemporaryWatch program_;
    QStringList made_;
    bool taken_ = false;
    std::vector<std::pair<QString, QByteArray>> versions_;
};

// Set in the normal user's run of the table: the full-disk cells, which need root, ran in root's.
constexpr const char* kDisksRanAsRoot = "TAV_FULL_DISKS_RAN_AS_ROOT";

class FileStates : public ::testing::TestWithParam<size_t> {
protected:
    void SetUp() override {
        app_ = std::make_unique<TempProgramFolder>();
        ASSERT_TRUE(UseProgramFolder(*app_)) << "the build made no data files";
        iniBefore_ = gIniPath;
        ResetProjectState();
    }
    void TearDown() override {
        jet::ClearFault();
        UnloadWizardPages();
        forms::Forms::DestroyAll();
        FlushDeletes();
        ResetProjectState();
        gIniPath = iniBefore_;
        ui::SetMousePointer(ui::vbDefault);
    }

    void Point(const QString& work) {
        ASSERT_TRUE(UseProgramFolder(*app_));  // (an Exit of the cell before unloaded the main window)
        gWorkDir = work + QLatin1Char('/');
        QDir().mkpath(gWorkDir);
        gOnlineDBPath = gWorkDir + QStringLiteral("online.mdb");
        gOnline = 0;
        ShowMonitorMessage = 0;
    }

    void RunCell(const Row& row, State state) {
        const Cell& cell = row.cells.at(state);
        SCOPED_TRACE(StateName(state));
        if (cell.kind == Cell::CannotArise) return;
        // (run as "nobody" by the test below)
        if ((state == State::FolderNotWritable || state == State::ColleaguesFile || state == State::StickySharedFolder) && RunningAsRoot())
            return;
        if ((state == State::ColleaguesFile || state == State::StickySharedFolder) && Stage().isEmpty()) {
            ADD_FAILURE() << "no file of another user to try: root makes them when it runs the table";
            return;
        }
        if (state == State::DiskFull && qEnvironmentVariableIsSet(kDisksRanAsRoot)) return;  // root's run had its disk
        TempDir docs, work;
        std::unique_ptr<SmallDisk> disk;
        QString docsPath = docs.Path(), workPath = work.Path();
        if (state == State::DiskFull) {
            disk = std::make_unique<SmallDisk>(1024);
            if (!disk->Mounted()) {
                ADD_FAILURE() << "the full disk could not be tried: " << disk->Why().toStdString();
                return;
            }
            (row.fullDiskIsWorkFolder ? workPath : docsPath) = disk->Path();
        }
        // The user's files in the folder shared with the colleague.
        const QString sticky = StickyFolderOf(row.action);
        if (state == State::StickySharedFolder) docsPath = sticky;
        const FileAsItStands colleaguesBackup = state == State::StickySharedFolder ? Look(ColleaguesBackupIn(sticky)) : FileAsItStands();
        Point(workPath);
        if (HasFatalFailure()) return;
        Env env{state, cell, docsPath};
        env.disk = disk.get();
        {
            // A place that waits on the pipe would hang the table: given a writer after a while, it
            // ends, and the cell fails.
            PipeWatch watch(state == State::NamedPipe ? &env.file : nullptr);
            PromptScript script;
            BesideWatch beside(env);
            row.run(env, script);
            if (HasFatalFailure()) return;
            // No copy the place made beside the file shows it to anybody the file does not, and a
            // place that saves the project keeps every version of it that stood whole: all of them
            // where it was refused, the file as it was where it kept a backup of it.
            beside.Check(QStringLiteral("once the place is done"));
            if (row.savesProject && (cell.kind == Cell::Told || row.keepsBackup)) beside.Kept(cell.kind != Cell::Told);
            // The settings' refused write takes its new file away again: nothing but the settings
            // file it left as it was stands for it.
            if (row.action == FileAction::Settings && cell.kind == Cell::Told)
                EXPECT_EQ(beside.StandingTemporaries().join(QStringLiteral(", ")).toStdString(), "")
                    << "the refused write of the settings left its new file beside them";
            if (cell.kind == Cell::Told) {
                // Told once, with the file's name and the reason in words.
                int told = 0;
                for (const ui::Prompt& p : script.Seen())
                    if (p.kind == ui::PromptKind::MsgBox && p.text.contains(cell.words)) {
                        ++told;
                        EXPECT_TRUE(p.text.contains(QDir::toNativeSeparators(env.file)) ||
                                    p.text.contains(QDir::toNativeSeparators(QFileInfo(env.file).absolutePath())))
                            << "the message does not name the file: " << p.text.toStdString();
                    }
                EXPECT_EQ(told, 1) << "told " << told << " times";
            }
        }
        // A write-protected file, and one another run has or wrote, stay exactly as they were; so does
        // a file a refused write would have replaced.
        if (state == State::WriteProtected || state == State::ReplacedWhileOpen || state == State::OpenInAnotherRun ||
            ((state == State::FolderNotWritable || state == State::DiskFull) && cell.kind == Cell::Told && env.before.exists)) {
            EXPECT_EQ(Look(env.file), env.before) << env.file.toStdString() << " was changed";
        }
        // The file stays the file it was: still a link, still one file under both names, still the
        // colleague's; a pipe or a device was left alone; the dead run's copy is left for the start.
        struct stat now {};
        switch (state) {
        case State::SymbolicLink:
            EXPECT_TRUE(::lstat(QFile::encodeName(env.file).constData(), &now) == 0 && S_ISLNK(now.st_mode))
                << "the link " << env.file.toStdString() << " was cut off";
            break;
        case State::SecondHardLink:
            EXPECT_EQ(Look(env.secondName).inode, Look(env.file).inode) << "the file lost its second name";
            EXPECT_EQ(Look(env.secondName).hash, Look(env.file).hash);
            break;
        case State::ColleaguesFile:
            ASSERT_EQ(::stat(QFile::encodeName(env.file).constData(), &now), 0);
            EXPECT_EQ(now.st_uid, env.owner.st_uid) << "the file changed hands";
            EXPECT_EQ(now.st_gid, env.owner.st_gid) << "the file left its group";
            EXPECT_EQ(now.st_mode & 07777, env.owner.st_mode & 07777);
            break;
        case State::NamedPipe:
            EXPECT_TRUE(::lstat(QFile::encodeName(env.file).constData(), &now) == 0 && S_ISFIFO(now.st_mode));
            break;
        case State::Device: EXPECT_EQ(QFile::symLinkTarget(env.file), QStringLiteral("/dev/null")); break;
        case State::DeadRunsCopy:
            EXPECT_EQ(Look(env.deadCopy), env.deadCopyBefore) << "the dead run's copy was touched";
            EXPECT_EQ(Look(QFileInfo(env.deadCopy).absolutePath() + QLatin1Char('/') + QFileInfo(env.deadCopy).completeBaseName() +
                           QStringLiteral(".run")),
                      env.deadNoteBefore);
            break;
        case State::AccessList:
        case State::Attribute:
            // What the system shows of the file besides its content, its access list and attributes
            // among it, is as it was.
            EXPECT_TRUE(SameButContent(Look(env.file), env.before)) << "the file lost its access list or attribute";
            break;
        case State::StickySharedFolder: {
            // The colleague's backup is still the colleague's; a save wrote it over in place, and marked
            // what it holds as made by this user's save.
            FileAsItStands backupNow = Look(ColleaguesBackupIn(sticky));
            const auto mark = backupNow.attributes.find(QByteArray(files::kMadeByAttribute));
            const bool written = row.savesProject && QFileInfo(env.file).fileName() == kProjectName;
            if (written) {
                EXPECT_EQ(UnitName(ColleaguesBackupIn(sticky)), QStringLiteral("Saved")) << "the backup is not the file as it was";
                EXPECT_TRUE(mark != backupNow.attributes.end() && mark->second == QByteArray::number(quint64(::geteuid())))
                    << "the backup is not marked as made by this user's save";
            } else {
                EXPECT_TRUE(mark == backupNow.attributes.end()) << "a backup this run did not write is marked as its";
            }
            if (mark != backupNow.attributes.end()) backupNow.attributes.erase(mark);
            EXPECT_TRUE(SameButContent(backupNow, colleaguesBackup)) << "the colleague's backup changed hands";
            break;
        }
        case State::SaveCutOff:
        case State::SaveCutOffFirstPageLost:
            // The backup the cut-off save left is the last whole version: never replaced by the
            // damaged file.
            EXPECT_EQ(Look(env.wholeBackup), env.wholeBackupBefore) << "the whole backup was changed";
            break;
        case State::NameTooLongForLock:
            // A project held under the long name holds its lock file.
            if (!gProjectDB.IsNothing() && gProjectPath == env.file) {
                EXPECT_TRUE(QFileInfo::exists(ProjectLockPath(env.file))) << "no lock for " << env.file.toStdString();
            }
            break;
        default: break;
        }
        // A save that was refused lost nothing: the project is open, unsaved, with its edit.
        if (row.savesProject && cell.kind == Cell::Told) {
            EXPECT_EQ(gSaved, vb::False) << "the project counts as saved";
            EXPECT_FALSE(gProjectDB.IsNothing()) << "the project was closed";
            if (!gWorkCopyPath.isEmpty()) {
                EXPECT_EQ(UnitName(gWorkCopyPath), env.edit) << "the edit was lost";
            }
        }
        env.other.reset();
        // The folders go back to the user's for their removal.
        for (const QString& f : {QFileInfo(env.file).absolutePath(), docsPath})
            ::chmod(QFile::encodeName(f).constData(), 0755);
        jet::ClearFault();
        UnloadWizardPages();
        forms::Forms::DestroyAll();
        FlushDeletes();
        ResetProjectState();
    }

    std::unique_ptr<TempProgramFolder> app_;
    QString iniBefore_;
};

TEST_P(FileStates, EachStateIsToldOrGoesOnAndNothingIsLost) {
    const std::vector<Row> rows = StateRows();
    const Row& row = rows[GetParam()];
    SCOPED_TRACE(FileActionName(row.action).toStdString());
    for (State state : kStates) RunCell(row, state);
}

std::string StateRowName(const ::testing::TestParamInfo<size_t>& info) {
    return FileActionName(StateRows()[info.param].action).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Places, FileStates, ::testing::Range<size_t>(0, StateRows().size()), StateRowName);

// Run as root, the table runs again as the user "nobody": the folder the user may not write, and the
// write-protected file the user may not write, as the user meets them.
TEST(FileStatesTableAsANormalUser, RunsTheTableAsNobody) {
    if (!RunningAsRoot()) GTEST_SKIP() << "the table ran as this user already";
    // Files of another user's (root's) in the group of "nobody", writable by the group, in a folder
    // the group shares: one for each cell that takes one.
    TempDir stage;
    ASSERT_EQ(::chmod(QFile::encodeName(stage.Path()).constData(), 0755), 0);
    const QString team = stage.File(QStringLiteral("team"));
    ASSERT_TRUE(QDir().mkpath(team));
    ASSERT_EQ(::chown(QFile::encodeName(team).constData(), 0, NormalGroupId()), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(team).constData(), 02775), 0);
    for (size_t k = 0; k < StateRows().size(); ++k) {
        const QByteArray file = QFile::encodeName(team + QStringLiteral("/%1.theirs").arg(k, 3, 10, QLatin1Char('0')));
        const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL, 0664);
        ASSERT_GE(fd, 0);
        ::close(fd);
        ASSERT_EQ(::chown(file.constData(), 0, NormalGroupId()), 0);
        ASSERT_EQ(::chmod(file.constData(), 0664), 0);
    }
    // For each row, a folder the group shares with the sticky bit set, where the colleague saved the
    // project the saving places save: its backup is the colleague's, the group's to write.
    for (const Row& row : StateRows()) {
        const QString shared = StickyFolderIn(stage.Path(), row.action);
        ASSERT_TRUE(QDir().mkpath(shared));
        ASSERT_EQ(::chown(QFile::encodeName(shared).constData(), 0, SharedGroupId()), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
        const QString backup = ColleaguesBackupIn(shared);
        ASSERT_TRUE(QFile::copy(QStringLiteral(TAV_TEST_APP_DIR "/mt_kpx.mdb"), backup));
        ASSERT_EQ(::chown(QFile::encodeName(backup).constData(), NormalUserId(NormalUser::Colleague), SharedGroupId()), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(backup).constData(), 0660), 0);
    }
    const NormalUserRun run = RunAsNormalUser(QStringLiteral("Places/FileStates.*"), {{QStringLiteral("TAV_TEST_STAGE"), stage.Path()}, {QLatin1String(kDisksRanAsRoot), QStringLiteral("1")}});
    ASSERT_TRUE(run.ran) << run.why.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_EQ(run.testsRun, static_cast<int>(StateRows().size())) << run.output.toStdString();
}

}  // namespace
