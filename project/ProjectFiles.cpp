// The project file life cycle: New, Open, Save, Save As, Exit and Import of the File menu.
//
// A project is never edited in place: it is copied into a working copy that every editor writes, and
// saving compacts the working copy into a temporary file beside the project file, checks it and only
// then rotates it into place (the previous file becoming the backup). A failed save therefore leaves
// the project file, its backup and the working copy as they were.
//
// While a project is open its file carries a lock file naming this run, so that another run (on this
// machine or on a shared folder) is told at open and may open it read-only; and the file is looked at
// again before each save, so that a save never writes over a file this run may not write (a
// write-protected file, a folder the user may not write) or over what another run saved there since:
// each is told, with the offer to save under another name.
#include "project/ProjectFiles.h"

#include "app/FileActions.h"
#include "app/Globals.h"
#include "app/MainWindowServices.h"
#include "app/ShowMenus.h"
#include "app/UserLocale.h"
#include "platform/events.h"
#include "platform/filenames.h"
#include "platform/files.h"
#include "platform/forms.h"
#include "platform/jet/filecheck.h"
#include "platform/jet/jet.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "project/Catalogs.h"
#include "project/Compatibility.h"
#include "project/HorariumImport.h"
#include "project/ProjectGlobals.h"
#include "project/ProjectCheck.h"
#include "project/ProjectPaths.h"
#include "project/ProjectVersions.h"
#include "project/QTVKPX.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <sys/statvfs.h>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <cerrno>
#include <system_error>
#include <utility>

namespace {

const QString kOpenFilter = QStringLiteral("TAVINOR files (*.tav)|*.TAV|Backup files (*.bak)|*.BAK|All files (*.*)|*.*");
const QString kSaveFilter = QStringLiteral("TAVINOR files (*.tav)|*.TAV|All files (*.*)|*.*");
const QString kKhrFilter = QStringLiteral("KHR files (*.khr)|*.KHR|All files (*.*)|*.*");
const QString kSaveTitle = QStringLiteral("Saving Tavinor Project File");

bool IsTrue(int flag) { return flag == vb::True; }

// The failure of the last compaction, reported by bfSaveErrorOccured: the engine's number and why in
// words.
struct SaveError {
    bool failed = false;
    int number = 0;
    QString reason;
    QString target;
};
SaveError gSaveError;

void NoteSaveError(int number, const QString& reason, const QString& target) {
    gSaveError.failed = true;
    gSaveError.number = number;
    gSaveError.reason = reason;
    gSaveError.target = target;
}

// A project's name keeps the bytes it was given (filenames.h), which Qt's file classes would lose.
std::filesystem::path FsPath(const QString& path) { return filenames::Path(path); }

bool Exists(const QString& path) {
    std::error_code ec;
    return std::filesystem::exists(FsPath(path), ec);
}

// Why a write of the engine's failed, in words: the system's reason when the engine knows one, else
// what the file and its folder show now, else the engine's own text.
QString EngineFailureReason(const vb::Error& e, const QString& path) {
    if (const int os = jet::OsErrorOf(e)) return files::Reason(os, path);
    const QString now = files::WhyNotWritable(path);
    return now.isEmpty() ? e.Description() : now;
}

void RemoveDatabaseFile(const QString& path) {
    std::error_code ec;
    std::filesystem::remove(FsPath(path), ec);
    std::filesystem::remove(FsPath(jet::LockFilePath(path)), ec);
}

// A save's own file beside the project file (its new file, a new project being made) removed, and
// its note with it.
void RemoveSaveTemporary(const QString& path) {
    RemoveDatabaseFile(path);
    files::TemporaryGone(path);
}

// Where the backup of the last save went when it could not be where it was: told once the save is
// done.
struct BackupMoved {
    QString usual;
    files::BackupPlaced placed;
};
BackupMoved gBackupMoved;

void TellBackupMoved() {
    const BackupMoved moved = std::exchange(gBackupMoved, BackupMoved());
    if (moved.placed.path.isEmpty()) return;
    // Why it went elsewhere, as it held: whose the file there is, and what kept it from being written over.
    ui::MsgBox(QStringLiteral("The project was saved. Its backup could not be written as %1. %2\nSo the project as it was before "
                              "this save is kept in %3.")
                   .arg(QDir::toNativeSeparators(moved.usual), moved.placed.whyElsewhere, QDir::toNativeSeparators(moved.placed.path)),
               ui::vbOKOnly + ui::vbInformation, kSaveTitle);
}

QString FreeTempName(const QDir& dir) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString path =
            dir.filePath(QStringLiteral("~tavsave%1.tmp").arg(QRandomGenerator::global()->bounded(100000, 1000000)));
        if (!Exists(path) && !Exists(jet::LockFilePath(path))) return path;
    }
    return QString();
}

// Shows the common dialog; "" when it was cancelled or gave no name. A save dialog starts in the
// project's folder (else the one last used) and proposes the project's file name.
QString AskFileName(bool save, const QString& filter, long flags) {
    ui::CommonDialog& dialog = CMDialog1();
    dialog.Filter = filter;
    dialog.Flags = flags;
    dialog.CancelError = true;
    if (save) {
        dialog.InitDir = ProposedFolder();
        dialog.FileName = gProjectPath.isEmpty() ? QString() : QFileInfo(gProjectPath).fileName();
    }
    try {
        const bool chosen = save ? dialog.ShowSave() : dialog.ShowOpen();
        if (!chosen) return QString();
    } catch (const vb::Error&) {
        return QString();  // Cancel
    }
    return dialog.FileName;
}

// ---- the project file this run holds ----------------------------------------------------------

// The project file of the open project as this run holds it: its lock file (none when it was opened
// read-only, or where no lock file can be made), how the file stood when it was opened or last saved
// here, and whether the user chose to open it read-only because another run has it open.
struct HeldFile {
    QString path;
    std::unique_ptr<jet::FileLock> lock;
    files::Stamp stamp;
    bool readOnly = false;
    bool damaged = false;  // opened from a whole copy beside it, until a save puts it right
    QString openedFrom;    // that copy
};
HeldFile gHeld;

// A project is known by the file it is: the same file under another name or through a link is it.
bool SameFile(const QString& a, const QString& b) { return files::SameFile(a, b); }

bool Holds(const QString& path) { return !gHeld.path.isEmpty() && !path.isEmpty() && SameFile(path, gHeld.path); }

// The project file changed hands without this file's commands (a new project of the wizard, say):
// the file held before is let go.
void LetGoOfOtherFile() {
    if (!gHeld.path.isEmpty() && !Holds(gProjectPath)) ForgetProjectFile();
}

// "(by tavuser on workshop since 12/03/2024 10:15)": who holds a lock file, as far as it says.
QString HolderText(const jet::LockHolder& h) {
    if (!h.Named()) return QStringLiteral("it does not say by whom");
    QString text = QStringLiteral("by %1").arg(h.user.isEmpty() ? QStringLiteral("an unknown user") : h.user);
    if (!h.host.isEmpty()) text += QStringLiteral(" on %1").arg(h.host);
    const QDateTime since = QDateTime::fromString(h.since, Qt::ISODate);
    if (since.isValid()) text += QStringLiteral(" since %1").arg(UserLocale().toString(since, QLocale::ShortFormat));
    return text;
}

QString OpenElsewhereText(const jet::LockHolder& h) {
    return QStringLiteral("The file is open in another run of the program (%1).").arg(HolderText(h));
}

// "The lock file /shared/.site.tav.ldb beside it is maria's, left behind by a run of the program on
// workshop that held the project from 12/03/2024 10:15 and ended. ...": whose it is and since when,
// and who can remove it.
QString LeftBehindText(const jet::FileLock& lock) {
    const jet::LockHolder& h = lock.Holder();
    const QString owner = !h.owner.isEmpty() ? h.owner : !h.user.isEmpty() ? h.user : QStringLiteral("another user");
    QString text = QStringLiteral("The lock file %1 beside it is %2's, left behind by a run of the program")
                       .arg(QDir::toNativeSeparators(lock.Path()), owner);
    if (!h.host.isEmpty()) text += QStringLiteral(" on %1").arg(h.host);
    const QDateTime since = QDateTime::fromString(h.since, Qt::ISODate);
    const QString shown = since.isValid() ? UserLocale().toString(since, QLocale::ShortFormat) : QString();
    // A lock file this user may not read tells no holder: when it was last written, as the disk says.
    if (since.isValid() && h.Named()) text += QStringLiteral(" that held the project from %1 and ended").arg(shown);
    else if (since.isValid()) text += QStringLiteral(" that ended (it was last written on %1)").arg(shown);
    else text += QStringLiteral(" that ended");
    return text + QStringLiteral(". You may neither take it over nor remove it: other runs of the program are told that the "
                                 "project is open here, but not by whom. %1, or the owner of the folder, can remove it.")
                      .arg(owner);
}

// A lock file a run that ended left beside the file this run now holds, which this user may neither
// take over nor remove, is told.
void TellLeftBehind(const jet::FileLock* lock, const QString& path) {
    if (lock && lock->LeftBehind())
        ui::MsgBox(QDir::toNativeSeparators(path) + QLatin1Char('\n') + LeftBehindText(*lock), ui::vbOKOnly + ui::vbInformation);
}

// After the lock of a project file this run is to hold was taken (not held elsewhere): without its
// lock file, the lock of the file itself is kept all the same, so the others learn that it is open;
// a lock that holds nothing (no lock file can be made in the folder, and the file is not there yet)
// is let go.
void KeepWhatIsHeld(std::unique_ptr<jet::FileLock>& lock) {
    if (!lock->Held() && !lock->FileHeld()) lock.reset();
}

// Why the project cannot be saved onto target now, in words; "" when it can. `ownFile`: the target is
// the project's own file, which must not have been changed since this run opened or saved it.
QString WhyNotSaveOnto(const QString& target, bool ownFile) {
    if (ownFile && Holds(target) && gHeld.readOnly)
        return QStringLiteral("The project was opened read-only, because another run of the program has it open.");
    const QString refused = files::WhyNotWritable(target);
    if (!refused.isEmpty()) return refused;
    if (ownFile && Holds(target) && gHeld.stamp.exists) {
        const files::Stamp now = files::StampOf(target);
        // A file removed meanwhile is written again, as a text editor does.
        if (now.exists && now != gHeld.stamp)
            return QStringLiteral("The file was changed after this project was opened (another run of the program saved "
                                  "it, or another program wrote it). Saving would overwrite those changes.");
    }
    jet::LockHolder holder;
    if (!(Holds(target) && gHeld.lock) && jet::HeldByAnotherRun(ProjectLockPath(target), &holder, target))
        return OpenElsewhereText(holder);
    return QString();
}

// A save refused for a reason the user can go round by choosing another file: told, with the offer
// to save under another name. The result is that of the save then made (false when declined).
bool OfferSaveAs(FileAction action, const QString& target, const QString& why) {
    ui::SetMousePointer(ui::vbDefault);
    if (ui::MsgBox(FileRefusalQuestion(action, target, why), ui::vbYesNo + ui::vbExclamation, kSaveTitle) != ui::vbYes) return false;
    return SaveProjectAsCommand();
}

// After a save onto target: the file held is target, as it stands now, and no longer read-only.
void HoldSavedFile(const QString& target, std::unique_ptr<jet::FileLock> lock) {
    if (!Holds(target)) {
        ForgetProjectFile();
        gHeld.path = target;
        gHeld.lock = std::move(lock);
    } else if (!gHeld.lock && lock) {
        gHeld.lock = std::move(lock);
    }
    // The file under its name may be a new one now: its own lock goes with it.
    if (gHeld.lock) gHeld.lock->FollowFile();
    gHeld.readOnly = false;
    gHeld.damaged = false;
    gHeld.openedFrom.clear();
    gHeld.stamp = files::StampOf(target);
}

// Takes the lock file beside a file about to be saved that this run does not hold yet. A live holder
// was told by WhyNotSaveOnto; a lock that cannot be made (an odd disk) does not stop the save. A file
// the save makes (none was there) is locked itself once it is written (HoldSavedFile), whatever
// became of the lock file: beside one another user's run left, the others learn all the same that
// the project is open.
std::unique_ptr<jet::FileLock> LockForSave(const QString& target) {
    if (Holds(target) && gHeld.lock) return nullptr;
    auto lock = std::make_unique<jet::FileLock>();
    if (lock->Take(ProjectLockPath(target), target, false, true) == jet::FileLock::Outcome::HeldElsewhere) return nullptr;
    if (Exists(target)) KeepWhatIsHeld(lock);
    TellLeftBehind(lock.get(), target);
    return lock;
}

void SetProjectCaption() {
    QString caption = AppTitleText() + QStringLiteral(" [") + filenames::Shown(gProjectPath) + QStringLiteral("]");
    // A file this run cannot save onto is marked, as the desktop's programs mark a read-only document.
    if (Holds(gProjectPath) && (gHeld.readOnly || files::IsWriteProtected(gProjectPath))) caption += QStringLiteral(" (read-only)");
    SetMainCaption(caption);
}

void CloseProjectDB() {
    try {
        if (!gProjectDB.IsNothing()) gProjectDB.Close();
    } catch (const vb::Error&) {
    }
    gProjectDB = jet::Database();
}

// Writing the project file: the forms keep open, the links come off, the working copy is compacted
// onto target, and the working copy is opened again whatever happened. The file can be written while
// an open editor could not store its edit: the file then is the project's, but not all of it.
enum class WriteOutcome { Whole, EditsLeftOut, Failed };
WriteOutcome WriteProjectFile(const QString& target, bool makeBackup) {
    // The open editors store their edits first; one that cannot keeps them on screen, and then the
    // file written is not the whole project.
    const int failuresBefore = WriteFailures();
    RememberOpenForms();
    // What is saved is what was committed; the working copy opened again joins nothing.
    EndLeftOverTransactions();
    try {
        gProjectDB.Execute(QStringLiteral("UPDATE SysData SET LastModified = ?"), jet::Params{vb::NowText()});
    } catch (const vb::Error& e) {
        // Only the time stamp: the save goes on, and fails on its own if the disk cannot take it.
        qWarning("The project's time stamp could not be written: %s", qPrintable(e.Description()));
    }
    DetachCatalogTables();
    CloseProjectDB();
    events::DoEvents();
    ui::SetMousePointer(ui::vbHourglass);

    gSaveError = SaveError();
    CompactProjectFile(gWorkCopyPath, target, makeBackup);
    const bool failed = bfSaveErrorOccured();
    const bool editsLeftOut = WriteFailures() != failuresBefore;

    try {
        gProjectDB = ProjectWorkspace().OpenDatabase(gWorkCopyPath);
    } catch (const vb::Error& e) {
        ui::MsgBox(QStringLiteral("The working copy %1 could not be opened again: %2").arg(gWorkCopyPath, e.Description()),
                   ui::vbOKOnly + ui::vbExclamation, kSaveTitle);
    }
    AttachCatalogTables();
    RefreshOpenForms();
    if (!failed) SetProjectCaption();
    gSaved = failed || editsLeftOut ? vb::False : vb::True;
    if (!failed) {
        // The file holds the version the working copy says it was saved as.
        QDateTime version;
        try {
            if (!gProjectDB.IsNothing())
                version = vb::DateTimeFromText(vb::NzStr(gProjectDB.Lookup(QStringLiteral("SELECT LastModified FROM SysData"))));
        } catch (const vb::Error&) {
        }
        NoteWorkingCopy(gWorkCopyPath, target, IsTrue(gSaved), version);
    }
    ui::SetMousePointer(ui::vbDefault);
    if (!failed) TellBackupMoved();
    return failed ? WriteOutcome::Failed : editsLeftOut ? WriteOutcome::EditsLeftOut : WriteOutcome::Whole;
}

// What reading a working copy made of it: the database, its file type and upgrade; or the message
// that refuses it, its buttons, and how the command goes on.
struct ReadCopy {
    jet::Database db;
    QString fileType;
    UpgradeResult upgrade;
    QString refusal;
    int buttons = ui::vbOKOnly;
    OpenOutcome outcome = OpenOutcome::Opened;
    fields::Findings findings;  // values the user is to mend, told once the project is open
    QStringList leftOut;        // the file's tables the program does not know
};

// The room an open of the project file at `path` takes in the working folder at most: the file as it
// came, the working copy its rows are read into (made from the template), and the database of the
// reading's own beside it, each about as large as the larger of the file and the template, with what
// the engine writes on the way.
qint64 RoomToOpen(const QString& path) {
    const qint64 larger = std::max<qint64>({QFileInfo(path).size(), QFileInfo(TemplatePath()).size(), 0});
    return 3 * larger + (qint64(128) << 10);
}

// Where the working folder (the folder of `copy`, or the working folder itself) has not the room an
// open of the file at `path` takes, or the engine said the room ran out (`ranOut`): the message that
// tells so, with the folder and the room the open needs; "" where it has the room. What stands there
// of this open (`copy`) counts as room it has.
QString NoRoomToOpenText(const QString& path, const QString& copy, bool ranOut, const QString& shown = QString()) {
    const QString folder = QFileInfo(copy.isEmpty() ? WorkFile(QStringLiteral("x")) : copy).absolutePath();
    struct statvfs fs {};
    if (::statvfs(filenames::Native(folder).constData(), &fs) != 0) return QString();
    const qint64 free = qint64(fs.f_bavail) * qint64(fs.f_frsize) + (copy.isEmpty() ? 0 : std::max<qint64>(QFileInfo(copy).size(), 0));
    if (!ranOut && free >= RoomToOpen(path)) return QString();
    // (Where the engine ran out with more free than that, it needed more still.)
    const qint64 need = std::max(RoomToOpen(path), free + (qint64(128) << 10));
    return FileFailureText(FileAction::Open, shown.isEmpty() ? path : shown,
                           files::DiskFullText() +
                               QStringLiteral(" Opening it needs about %1 free in the folder %2, where its working copies are made, "
                                              "and %3 are free there. The file itself is as it was.")
                                   .arg(UserLocale().formattedDataSize(need, 1, QLocale::DataSizeTraditionalFormat),
                                        QDir::toNativeSeparators(folder),
                                        UserLocale().formattedDataSize(free, 1, QLocale::DataSizeTraditionalFormat)));
}

// Reads the working copy of the file at `path` (the file as it came) as data into a working copy made
// afresh from the template in its place, tells its kind, brings it up to date and checks what the
// editors will read, all before the open project is given up: nothing of the file's own schema runs
// or stays. A file from anyone can be made to take forever there: all of it runs under one work
// bound, and a file that overdraws it is refused in words, whichever step it stopped. A refused copy
// is put back as it came. The bound ends before anything is shown. `door` is where it is judged; what
// is told names the file as `shown` (by default its path).
ReadCopy ReadWorkingCopy(const QString& path, const QString& copy, fields::Door door, QString shown = QString()) {
    if (shown.isEmpty()) shown = path;
    ReadCopy read;
    const auto refuse = [&](const QString& text, int buttons, OpenOutcome outcome) {
        read.refusal = text;
        read.buttons = buttons;
        read.outcome = outcome;
        return read;
    };
    // A file far larger than any project is not read at all.
    if (const QString big = TooLargeFileText(shown, copy); !big.isEmpty())
        return refuse(big, ui::vbOKOnly + ui::vbExclamation, OpenOutcome::Rejected);
    QString why;
    const QString asItCame = SetAsideWorkingCopy(copy, &why);
    if (asItCame.isEmpty()) return refuse(FileFailureText(FileAction::Open, shown, why), ui::vbOKOnly + ui::vbExclamation, OpenOutcome::Failed);
    const auto putBack = [&](const QString& text, int buttons, OpenOutcome outcome, bool roomRanOut = false) {
        if (!read.db.IsNothing()) read.db.Close();
        read.db = jet::Database();
        PutBackWorkingCopy(copy);
        // A working folder without the room for what the open makes of the file is told as that,
        // whichever step it stopped: the file is not damaged, and no older copy of it is offered.
        if (const QString room = NoRoomToOpenText(path, copy, roomRanOut, shown); !room.isEmpty())
            return refuse(room, ui::vbOKOnly + ui::vbExclamation, OpenOutcome::Failed);
        return refuse(text, buttons, outcome);
    };
    const QString notValid = shown + RS(171, QStringLiteral(" is not a valid file.  Please check the filename and select again."));
    jet::WorkBound bound;
    const auto tooLong = [&] { return putBack(TooLongToReadText(shown), ui::vbOKOnly + ui::vbExclamation, OpenOutcome::Rejected); };
    if (!RemakeWorkingCopy(copy, TemplatePath(), &why))
        return putBack(FileFailureText(FileAction::Open, shown, RS(172, QStringLiteral("Error creating tempfile.")) + QLatin1Char('\n') + why),
                       ui::vbOKOnly + ui::vbExclamation, OpenOutcome::Failed);
    try {
        read.db = ProjectWorkspace().OpenDatabase(copy);
    } catch (const vb::Error& e) {
        return putBack(FileFailureText(FileAction::Open, shown, e.Description()), ui::vbOKOnly + ui::vbExclamation, OpenOutcome::Failed);
    }
    ProjectRead rows;
    try {
        rows = ReadProjectRows(read.db, asItCame, WorkingCopyScratch(copy));
    } catch (const vb::Error& e) {
        if (jet::RoomRanOut(e)) return putBack(QString(), ui::vbOKOnly, OpenOutcome::Failed, true);
        return tooLong();  // else only the bound stops it
    }
    if (bound.Spent()) return tooLong();
    switch (rows.outcome) {
    case ProjectRead::Outcome::Read: break;
    case ProjectRead::Outcome::NotAProject: return putBack(notValid, ui::vbOKOnly, OpenOutcome::Rejected);
    case ProjectRead::Outcome::Damaged:
        return putBack(DamagedFileText(shown, rows.damage), ui::vbOKOnly + ui::vbExclamation, OpenOutcome::Rejected);
    case ProjectRead::Outcome::UpgradeFailed:
        return putBack(UpgradeFailureText(rows.upgrade.failure), ui::vbOKOnly + ui::vbExclamation, OpenOutcome::Failed,
                       rows.upgrade.failure.roomRanOut);
    }
    read.fileType = rows.fileType;
    read.upgrade = rows.upgrade;
    // A file whose stored queries the editors cannot read is refused before anything uses it.
    const QString damage = DamageOf(read.db);
    if (bound.Spent()) return tooLong();
    if (!damage.isEmpty()) return putBack(DamagedFileText(shown, damage), ui::vbOKOnly + ui::vbExclamation, OpenOutcome::Rejected);
    // What it holds against what the system takes: what no editor shows refuses it, the rest is told.
    read.findings = fields::CheckProject(read.db, door, rows.asItCame);
    if (bound.Spent()) return tooLong();
    if (read.findings.Refused())
        return putBack(DamagedFileText(shown, fields::RefusalReason(read.findings)), ui::vbOKOnly + ui::vbExclamation, OpenOutcome::Rejected);
    read.leftOut = rows.leftOut;
    RemoveBesideWorkingCopy(copy);
    return read;
}

// Tells, once the project is open, what of it the user is to mend before it can be transferred, and
// the tables of the file it left out.
void TellWhatToMend(const QString& what, const ReadCopy& read) {
    const QString text = fields::OpenedToMendText(what, read.findings, read.leftOut);
    if (!text.isEmpty()) ui::MsgBox(text, ui::vbOKOnly + ui::vbExclamation);
}

// What is read of a file and its copies, as the way back reads it.
bool ReadsWhole(const QString& path, bool asProject, QDateTime* saved = nullptr) { return ProjectVersions::ReadsWhole(path, asProject, saved); }
QDateTime LastSavedOf(const QString& path) { return ProjectVersions::LastSavedOf(path); }
bool StandsWhole(const QString& path, QDateTime* saved = nullptr) { return ProjectVersions::StandsWhole(path, saved); }
QString ShortDate(const QDateTime& when) { return ProjectVersions::Date(when); }

// Whether the project file at path stands whole now: read whole as a project (StandsWhole), or, the
// file this run holds, read whole when this run opened or saved it and not written since.
bool StandsWholeNow(const QString& path) {
    if (Holds(path) && gHeld.stamp.exists && files::StampOf(path) == gHeld.stamp) return !gHeld.damaged && jet::LooksWhole(path);
    return StandsWhole(path);
}

// Whether a save writing over the file at path keeps it as its backup (BackupPathFor). A file that is
// not whole (a save cut off part-way left it so, its first page lost, its length not the one its first
// page gives, the engine finding it broken; or no project at all) never takes the place of a whole
// version of the project: where the backup, or a backup kept under a user's own name beside it, stands
// whole, it stays and the file is not kept. That holds however this run came to hold the project:
// opened from a copy beside the file, from the backup, from a working copy, or never opened from it.
bool KeepsAsBackup(const QString& path) {
    if (StandsWholeNow(path)) return true;
    const QString backup = BackupPathFor(path);
    for (const QString& candidate : QStringList{backup} + files::OwnBackupsBeside(backup))
        if (Exists(candidate) && !SameFile(candidate, path) && StandsWhole(candidate)) return false;
    return true;
}

// Rejected: refused with a message, the dialog comes again. Failed: the command ends. `from`: the
// whole copy the project is opened from in place of the file at path (its working copy is made of it),
// which then counts as changed.
OpenOutcome OpenInto(const QString& path, const QString& from = QString()) {
    LetGoOfOtherFile();
    // A file that is not there (removed since it was chosen, or a name given on the command line) or
    // may not be read is told by name and reason.
    if (const QString why = files::WhyNotReadable(path); !why.isEmpty()) {
        ui::MsgBox(FileFailureText(FileAction::Open, path, why), ui::vbOKOnly + ui::vbExclamation);
        return OpenOutcome::Failed;
    }
    // A file far larger than any project is refused before anything of it is copied or read.
    if (const QString big = TooLargeFileText(path, path); !big.isEmpty()) {
        ui::MsgBox(big, ui::vbOKOnly + ui::vbExclamation);
        return OpenOutcome::Rejected;
    }
    // Another run that has the file open is told, with the choice to open it read-only; the file of
    // the open project (reopened back from monitor mode, say) is this run's already.
    std::unique_ptr<jet::FileLock> lock;
    bool readOnly = Holds(path) && gHeld.readOnly;
    const bool lockTaken = !Holds(path);
    if (lockTaken) {
        lock = std::make_unique<jet::FileLock>();
        const jet::FileLock::Outcome taken = lock->Take(ProjectLockPath(path), path, false, true);
        if (taken == jet::FileLock::Outcome::HeldElsewhere) {
            const QString text = QDir::toNativeSeparators(path) + QLatin1Char('\n') + OpenElsewhereText(lock->Holder()) +
                                 QStringLiteral("\n\nChanges made here cannot be saved to it while it is open there. Do you "
                                                "want to open it read-only? You can save your changes under another name.");
            if (ui::MsgBox(text, ui::vbYesNo + ui::vbQuestion) != ui::vbYes) return OpenOutcome::Failed;
            readOnly = true;
        }
        // No lock file where the folder may not be written (nothing can be saved there either, and
        // the save says so), or where one another user left may not be removed: the file's own lock
        // tells the others all the same.
        if (taken == jet::FileLock::Outcome::HeldElsewhere) lock.reset();
        else KeepWhatIsHeld(lock);
    }
    const files::Stamp stamp = files::StampOf(path);

    EndLeftOverTransactions();  // the new working copy must not join one
    QString why;
    const QString copy = CreateWorkingCopy(from.isEmpty() ? path : from, &why);
    events::DoEvents();
    if (const QString room = copy.isEmpty() ? NoRoomToOpenText(path, QString(), false) : QString(); !room.isEmpty()) {
        ui::MsgBox(room, ui::vbOKOnly + ui::vbExclamation);
        return OpenOutcome::Failed;
    }
    if (copy.isEmpty()) {
        ui::MsgBox(FileFailureText(FileAction::Open, path,
                                   QFileInfo::exists(path) ? RS(172, QStringLiteral("Error creating tempfile.")) + QLatin1Char('\n') + why
                                                           : files::Reason(ENOENT, path)),
                   ui::vbOKOnly + ui::vbExclamation);
        return OpenOutcome::Failed;
    }

    // (What is told of a copy opened in the file's place names the copy.)
    ReadCopy read = ReadWorkingCopy(path, copy, fields::Door::Open, from.isEmpty() ? path : from);
    if (!read.refusal.isEmpty()) {
        if (!read.db.IsNothing()) read.db.Close();
        DeleteWorkingCopy(copy);
        // A damaged file (a save of it cut off part-way) beside a whole copy of the project: told with
        // the copy, and opened from it when the user wants.
        if (!from.isEmpty() || read.outcome != OpenOutcome::Rejected) {
            ui::MsgBox(read.refusal, read.buttons);
            return read.outcome;
        }
        const ProjectVersions versions(path);
        if (versions.IsEmpty()) {
            ui::MsgBox(read.refusal, read.buttons);
            return read.outcome;
        }
        if (ui::MsgBox(read.refusal + QStringLiteral("\n\n") + versions.Offer(), ui::vbYesNo + ui::vbExclamation) != ui::vbYes)
            return read.outcome;
        lock.reset();  // taken again
        return OpenInto(path, versions.Newest().file);
    }
    // The file stands whole; a save of it that was cut off before it reached the file may have left a
    // whole copy of a later version beside it: told, and opened from it when the user wants.
    const bool fileWhole = from.isEmpty() || StandsWhole(path);
    const QDateTime fileSaved = fileWhole ? LastSavedOf(path) : QDateTime();
    if (from.isEmpty() && fileSaved.isValid()) {
        ProjectVersions newer(path, ProjectVersions::Which::CopiesOfSaves);
        newer.KeepLaterThan(fileSaved);
        newer.TellBeside(fileSaved);
        if (!newer.IsEmpty()) {
            const ProjectVersion& newest = newer.Newest();
            // Every later version is told, each by its own save; the newest alone is called so.
            const QString others = newer.OthersThanTheNewest(QStringLiteral("\nOther whole copies of later saves stand beside it:"));
            const QString text =
                QStringLiteral("%1 holds the project as last saved %2. A later save of it was cut off before it reached the file: %3 "
                               "stands whole beside it (%4).%5\n\nDo you want to open the project from %3%6? It opens in "
                               "this file's place, and saving it puts that version in the file; the file as it is now becomes its "
                               "backup.\nNo opens the file as it is.")
                    .arg(QDir::toNativeSeparators(filenames::Shown(path)), newer.DateOf(fileSaved), ProjectVersions::Shown(newest),
                         newer.MadeOf(newest), others, newer.IsNewest(newest) ? QStringLiteral(", the newest") : QString());
            if (ui::MsgBox(text, ui::vbYesNo + ui::vbQuestion) == ui::vbYes) {
                read.db.Close();
                DeleteWorkingCopy(copy);
                lock.reset();  // taken again
                return OpenInto(path, newest.file);
            }
        }
    }
    jet::Database db = read.db;
    const QString fileType = read.fileType;
    const UpgradeResult upgrade = read.upgrade;

    CloseProjectDatabase(gWorkCopyPath);
    if (!Holds(path)) {
        ForgetProjectFile();
        gHeld.path = path;
        gHeld.lock = std::move(lock);
    }
    gHeld.readOnly = readOnly;
    gHeld.stamp = stamp;
    // Opened from a copy beside it, the file itself may be whole (a later save of it was cut off before
    // it reached it) or not (cut off part-way): a save keeps it as the backup only where it is whole.
    gHeld.damaged = !fileWhole;
    gHeld.openedFrom = from;
    gProjectDB = db;
    gWorkCopyPath = copy;
    gProjectPath = path;
    gProjectType = fileType == QLatin1String("ORB") ? 2 : 1;
    gUpgraded = upgrade.changed ? vb::True : vb::False;
    AttachCatalogTables();
    UnloadProjectForms();
    SetProjectCaption();
    // Opened from another copy, the project is not what its file holds until it is saved.
    gSaved = IsTrue(gUpgraded) || !from.isEmpty() ? vb::False : vb::True;
    NoteWorkingCopy(copy, path, IsTrue(gSaved), fileSaved);
    ShowMenus(vb::True, vb::False, vb::False, vb::False);
    if (lockTaken) TellLeftBehind(gHeld.lock.get(), path);
    TellWhatToMend(filenames::Shown(path), read);
    return OpenOutcome::Opened;
}

// Where a working copy that a run which ended left opens: as a new, untitled project, saved only
// under a name the user chooses; or in its project file's place, where the file holds just the version
// the copy's changes were made on, or is damaged, so that saving them puts them in the file.
enum class LeftCopyPlace { Untitled, FilesPlace };

// Opens a working copy that a run which ended left behind (or one made of a copy a cut-off save left),
// checked and brought up to date as a file's copy is at Open, where `place` says. False when it
// cannot be, with the refusal in `refused` (naming the copy as `shown`), not shown here.
bool OpenLeftCopy(const LeftCopy& left, LeftCopyPlace place, const QString& shown, ReadCopy* refused) {
    // The copy is read as a file's is at Open, bound and check alike: it holds what the other run's
    // file held, and may stand in the working folder for a long time.
    ReadCopy read = ReadWorkingCopy(left.copy, left.copy, fields::Door::LeftCopy, shown);
    if (!read.refusal.isEmpty()) {
        if (!read.db.IsNothing()) read.db.Close();
        read.db = jet::Database();
        *refused = read;
        return false;
    }
    // In the file's place the file is this run's, as an opened one is (its lock; none where none can
    // be made, and the save tells why).
    std::unique_ptr<jet::FileLock> lock;
    QDateTime fileSaved;
    bool fileWhole = false;
    if (place == LeftCopyPlace::FilesPlace) {
        lock = std::make_unique<jet::FileLock>();
        if (lock->Take(ProjectLockPath(left.project), left.project, false, true) == jet::FileLock::Outcome::HeldElsewhere) lock.reset();
        else KeepWhatIsHeld(lock);
        TellLeftBehind(lock.get(), left.project);
        fileWhole = StandsWhole(left.project, &fileSaved);
    }
    jet::Database db = read.db;
    const QString fileType = read.fileType;
    const UpgradeResult upgrade = read.upgrade;
    CloseProjectDatabase(gWorkCopyPath);
    ForgetProjectFile();
    gProjectDB = db;
    gWorkCopyPath = left.copy;
    gProjectType = fileType == QLatin1String("ORB") ? 2 : 1;
    gUpgraded = upgrade.changed ? vb::True : vb::False;
    AttachCatalogTables();
    UnloadProjectForms();
    gSaved = vb::False;
    if (place == LeftCopyPlace::FilesPlace) {
        gProjectPath = left.project;
        gHeld.path = left.project;
        gHeld.lock = std::move(lock);
        gHeld.stamp = files::StampOf(left.project);
        gHeld.damaged = !fileWhole;
        SetProjectCaption();
        NoteWorkingCopy(left.copy, left.project, false, fileWhole ? fileSaved : QDateTime());
    } else {
        gProjectPath.clear();
        // Untitled, as a new project of the wizard's is.
        SetMainCaption(AppTitleText() + QLatin1Char(' ') + RS(770, QStringLiteral("[New System]")));
        // Still named by the project it was, should this run end without closing it too; no version
        // of the file noted, so that a later start never offers it in that file's place.
        NoteWorkingCopy(left.copy, left.project, false, QDateTime());
        // Its save dialog starts in the project's folder.
        if (!left.project.isEmpty()) CMDialog1().FileName = left.project;
    }
    ShowMenus(vb::True, vb::False, vb::False, vb::False);
    TellWhatToMend(place == LeftCopyPlace::FilesPlace ? filenames::Shown(left.project) : QStringLiteral("The project"), read);
    return true;
}


}  // namespace

QString TemplatePath() { return gTemplatePath.isEmpty() ? AppFile(QStringLiteral("mt_kpx.mdb")) : gTemplatePath; }

bool CreateProjectFileFromTemplate(const QString& path, QString* why) {
    // Made beside the file and renamed over it, so a file it replaces goes only once the new one is whole.
    const QString staged = StageProjectFileFromTemplate(path, why);
    return !staged.isEmpty() && PutStagedProjectFile(staged, path, why);
}

QString StageProjectFileFromTemplate(const QString& target, QString* why) {
    auto refuse = [&](const QString& reason) {
        if (why) *why = reason;
        return QString();
    };
    if (const QString refused = files::WhyNotWritable(target); !refused.isEmpty()) return refuse(refused);
    const QString source = TemplatePath();
    if (const QString unread = files::WhyNotReadable(source); !unread.isEmpty())
        return refuse(QStringLiteral("The project template %1 cannot be read.\n%2").arg(source, unread));
    // Made beside the file and put in its place once whole, so a file it replaces goes only then and
    // stays the file it was (its owner, group, permissions, other names).
    const QDir folder = QFileInfo(files::Resolved(target)).absoluteDir();
    const QString temp = FreeTempName(folder);
    if (temp.isEmpty()) return refuse(QStringLiteral("No temporary file could be made in %1.").arg(folder.path()));
    NoteSaveTemporaries();
    files::NoteTemporary(temp, files::Resolved(target));
    // Closed until it is put in place, which gives it the permissions of the file it replaces, or a
    // new file's.
    QFile in;
    int error = 0;
    if (!filenames::OpenToRead(in, source)) error = errno ? errno : EIO;
    else error = files::CopyClosed(in, temp);
    if (error == 0) return temp;
    if (error == EEXIST) files::TemporaryGone(temp);  // another's, made meanwhile
    else RemoveStagedProjectFile(temp);
    return refuse(files::Reason(error, target));
}

bool PutStagedProjectFile(const QString& staged, const QString& target, QString* why) {
    const QString placed = files::PutInPlace(staged, target);
    if (placed.isEmpty()) return true;
    RemoveStagedProjectFile(staged);
    if (why) *why = placed;
    return false;
}

void RemoveStagedProjectFile(const QString& staged) {
    if (!staged.isEmpty()) RemoveSaveTemporary(staged);
}

bool CompactProjectFile(const QString& workCopyPath, const QString& target, bool makeBackup) {
    NoteSaveTemporaries();
    gBackupMoved = BackupMoved();
    jet::Workspace& ws = ProjectWorkspace();
    // The file the name stands for is written: through a link, the file it names, in its folder.
    const QString file = files::Resolved(target);
    const QDir folder = QFileInfo(file).absoluteDir();
    // A file the user may not replace, or a folder that takes no new file, is refused before anything
    // is written: a write-protected file stays exactly as it was, whoever runs the program.
    if (const QString why = files::WhyNotWritable(target); !why.isEmpty()) {
        NoteSaveError(Exists(folder.path()) ? int(vb::errPermissionDenied) : int(jet::errInvalidPath), why, target);
        return false;
    }
    const QString temp = FreeTempName(folder);
    if (temp.isEmpty()) {
        NoteSaveError(jet::errReservedError, QStringLiteral("No temporary file could be made in %1.").arg(folder.path()), target);
        return false;
    }

    files::NoteTemporary(temp, file);
    try {
        ws.CompactDatabase(workCopyPath, temp);
    } catch (const vb::Error& e) {
        RemoveSaveTemporary(temp);
        NoteSaveError(e.Number(), EngineFailureReason(e, temp), target);
        return false;
    }
    // The new file must open and hold the project's identity row before it replaces anything.
    try {
        jet::Database check = ws.OpenDatabase(temp, false, true);
        const QVariant fileType = check.Lookup(QStringLiteral("SELECT FileType FROM SysData"));
        check.Close();
        std::error_code ec;
        std::filesystem::remove(FsPath(jet::LockFilePath(temp)), ec);
        if (vb::IsNull(fileType)) throw jet::Error(jet::errNotADatabase, QStringLiteral("The written file holds no project."));
    } catch (const vb::Error& e) {
        RemoveSaveTemporary(temp);
        NoteSaveError(e.Number(), e.Description(), target);
        return false;
    }
    // A journal or a log beside the file (another program's last changes, a write cut off) is played
    // back into it first: left there, the engine would take its pages over the new file's at its next
    // read. The file then holds what it was read as, and is the backup as that.
    if (Exists(file)) {
        if (const QString why = jet::PlayBackInto(file); !why.isEmpty()) {
            RemoveSaveTemporary(temp);
            NoteSaveError(vb::errPermissionDenied, why, target);
            return false;
        }
    }
    // In the file's place, keeping what it is (its owner, group, permissions, access list, attributes
    // and other names); the previous file becomes the backup, unless a save cut off part-way left it
    // damaged: the backup then stays the last whole version.
    const QString backup = makeBackup && Exists(file) && KeepsAsBackup(file) ? BackupPathFor(file) : QString();
    files::BackupPlaced backupMade;
    const QString why = files::PutInPlace(temp, target, backup, &backupMade);
    if (!why.isEmpty()) {
        RemoveSaveTemporary(temp);
        NoteSaveError(vb::errPermissionDenied, why, target);
        return false;
    }
    if (!backup.isEmpty() && !backupMade.path.isEmpty() && backupMade.path != backup) gBackupMoved = BackupMoved{backup, backupMade};
    // The file is whole again: what a save of it that was cut off left behind goes where the file now
    // holds its work (the project was opened from it, whoever's run left it) or a backup holds it;
    // any other may hold work the file does not, and is offered at the next start.
    const QString openedFrom = Holds(file) ? gHeld.openedFrom : QString();
    if (!openedFrom.isEmpty() && files::CopiesBeside(file).contains(openedFrom)) DropLeftTemporary(openedFrom);
    // (One that could not be read is not known to be damaged: it stays, for the next start to tell.)
    for (const LeftTemporary& left : HeldLeftTemporaries(file)) {
        QDateTime saved;
        const ProjectVersions::Judged judged = ProjectVersions::Judge(left.temporary, true, true, &saved);
        if (SameFile(left.temporary, openedFrom) || judged == ProjectVersions::Judged::Damaged ||
            (judged == ProjectVersions::Judged::Whole && ProjectVersions::KeptBeside(file, left.temporary, saved)))
            DropLeftTemporary(left.temporary);
    }
    return true;
}

bool bfSaveErrorOccured() {
    if (!gSaveError.failed) return false;
    const SaveError error = gSaveError;
    gSaveError = SaveError();
    QString text = FileFailureText(FileAction::Save, error.target, error.reason);
    if (QFileInfo::exists(error.target)) text += QStringLiteral("\nThe project file was not changed.");
    ui::MsgBox(text, ui::vbOKOnly + ui::vbExclamation, kSaveTitle);
    return true;
}

void CloseProjectDatabase(const QString& workCopyPath) {
    if (workCopyPath.isEmpty()) return;
    UnloadProjectForms();
    CloseProjectDB();
    events::DoEvents();
    DeleteWorkingCopy(workCopyPath);
}

void CloseProjectForExit() {
    UnloadProjectForms();
    DetachCatalogTables();
    CloseProjectDB();
    events::DoEvents();
    DeleteWorkingCopy(gWorkCopyPath);
    ForgetProjectFile();
}

OpenOutcome OpenProjectFile(const QString& path) { return OpenInto(path); }

QString WhyNotSaveProjectOnto(const QString& target) { return WhyNotSaveOnto(target, false); }

namespace {

// Whether this run holds the file a save that was cut off left still (it has not gone since).
bool StillHeld(const QString& temporary) {
    for (const LeftTemporary& held : HeldLeftTemporaries())
        if (held.temporary == temporary) return true;
    return false;
}

// Removes the copies a No to an offer named; one that cannot be removed is told as that failure, and
// stays as it is (offered again at the next start). False where one stays.
bool RemovedAsAnswered(const QStringList& copies) {
    QStringList failed;
    for (const QString& copy : copies)
        if (QString why; !DropLeftTemporary(copy, &why))
            failed << QStringLiteral("%1 could not be removed: %2").arg(QDir::toNativeSeparators(filenames::Shown(copy)), why);
    if (failed.isEmpty()) return true;
    ui::MsgBox(QStringLiteral("%1\n%2 not removed, and offered again at the next start.")
                   .arg(failed.join(QLatin1Char('\n')), failed.size() > 1 ? QStringLiteral("They were") : QStringLiteral("It was")),
               ui::vbOKOnly + ui::vbExclamation, AppTitleText());
    return false;
}

}  // namespace

bool OfferLeftWorkingCopies() {
    // What saves of runs that ended in their middle left. One that is no whole project goes, and so
    // does one whose project file was removed since, and a second name of the file itself (a save cut
    // off as it made the file's backup). Beside a file that stands whole, one goes where the file or
    // its backup holds what it holds; any other holds work the file does not hold (a later version, or
    // one the file was saved past since, from another copy) and is offered, never removed unasked. A
    // whole copy beside a damaged project file stays, and is offered too.
    NoteSaveTemporaries();
    struct Unsaved {
        LeftTemporary left;
        QDateTime saved, fileSaved;
    };
    QList<Unsaved> unsaved;
    // What this start took is offered project by project: nothing held of one project decides what
    // becomes of another's.
    const QList<LeftTemporary> taken = TakeLeftTemporaries();
    for (const LeftTemporary& left : taken) {
        QDateTime saved, fileSaved;
        QString why;
        const ProjectVersions::Judged judged = ProjectVersions::Judge(left.temporary, true, true, &saved, &why);
        // One that could not be read is told so, and kept as it is for a later start: what it holds is
        // not known, and a failure of the read decides nothing about it.
        if (judged == ProjectVersions::Judged::NotRead && Exists(left.file) && !SameFile(left.temporary, left.file)) {
            ui::MsgBox(QStringLiteral("A save of the project %1 was cut off when the program ended, and %2, a copy that save made, "
                                      "could not be read: %3\nIt is left as it is, and offered again at the next start.")
                           .arg(QDir::toNativeSeparators(filenames::Shown(left.file)), QDir::toNativeSeparators(filenames::Shown(left.temporary)), why),
                       ui::vbOKOnly + ui::vbExclamation, AppTitleText());
            continue;
        }
        if (!Exists(left.file) || SameFile(left.temporary, left.file) || judged != ProjectVersions::Judged::Whole) DropLeftTemporary(left.temporary);
        else if (!StandsWhole(left.file, &fileSaved)) continue;  // damaged: offered below
        else if (ProjectVersions::KeptBeside(left.file, left.temporary, saved)) DropLeftTemporary(left.temporary);
        else unsaved.append(Unsaved{left, saved, fileSaved});
    }
    bool opened = false;
    QList<std::pair<QString, QDateTime>> answered;  // the projects of the working copies opened, and their last saves
    for (const LeftCopy& left : TakeLeftWorkingCopies()) {
        // One project is open at a time: the others wait for a later start.
        if (opened) {
            KeepLeftWorkingCopy(left.copy);
            continue;
        }
        const bool ofAFile = !left.project.isEmpty();
        const QString project = QDir::toNativeSeparators(filenames::Shown(left.project));
        const QString changed = ShortDate(left.changed);
        // What the project file holds now, against the version these changes were made on, and the
        // version they were last saved as (a save of them that went through before the run ended).
        QDateTime fileSaved, saved;
        ReadsWhole(left.copy, true, &saved);
        const bool fileThere = ofAFile && Exists(left.project);
        const QString unreadable = fileThere ? files::WhyNotReadable(left.project) : QString();
        const bool fileWhole = fileThere && StandsWhole(left.project, &fileSaved);
        const bool asBefore = fileWhole && left.projectVersion.isValid() && fileSaved == left.projectVersion;
        const bool asLastSaved = fileWhole && !asBefore && saved.isValid() && fileSaved == saved;
        jet::LockHolder holder;
        const bool openElsewhere = fileThere && jet::HeldByAnotherRun(ProjectLockPath(left.project), &holder, left.project);
        const LeftCopyPlace place = fileThere && unreadable.isEmpty() && (asBefore || asLastSaved || !fileWhole) && !openElsewhere
                                        ? LeftCopyPlace::FilesPlace
                                        : LeftCopyPlace::Untitled;
        QString state;
        if (ofAFile && !fileThere)
            state = QStringLiteral("\n\nThe project file is no longer there.");
        else if (!unreadable.isEmpty())
            state = QStringLiteral("\n\nThe project file cannot be read now: %1").arg(unreadable);
        else if (fileThere && !fileWhole)
            // (A save cut off since the file last stood whole, as the copy's note knows it; a copy an
            // earlier save left, before a save that went through, tells nothing of the damage.)
            state = ProjectVersions::SaveOfItCutOff(left.project, left.projectWholeAt)
                        ? QStringLiteral("\n\nThe project file is damaged: a save of it was cut off.")
                        : QStringLiteral("\n\nThe project file is damaged.");
        else if (asBefore)
            state = QStringLiteral("\n\nThe project file holds the project as it was before these changes (last saved %1).").arg(ShortDate(fileSaved));
        else if (asLastSaved)
            state = QStringLiteral("\n\nThe project file holds these changes as they were last saved (last saved %1); what was changed "
                                   "after that is not in it.")
                        .arg(ShortDate(fileSaved));
        else if (fileWhole && left.projectVersion.isValid())
            state = QStringLiteral("\n\nThe project file was saved since these changes were kept: it holds the project as last saved %1, "
                                   "which may not hold them.")
                        .arg(fileSaved.isValid() ? ShortDate(fileSaved) : QStringLiteral("at a time it does not say"));
        // (A note that says no version: only that the file was written.)
        else if (left.projectChanged.isValid())
            state = QStringLiteral("\n\nThe project file was changed after these changes were kept (on %1).").arg(ShortDate(left.projectChanged));
        if (openElsewhere) state += QLatin1Char('\n') + OpenElsewhereText(holder);
        const QString how =
            place == LeftCopyPlace::Untitled ? QStringLiteral("They open as a new project, which is saved only under a name you choose.")
            : fileWhole ? QStringLiteral("They open in the project file's place, and saving them puts them in the file; the file as it is "
                                         "now becomes its backup.")
                        : QStringLiteral("They open in the project file's place, and saving them puts the file right again.");
        const QString what = ofAFile ? QStringLiteral("the project %1").arg(project) : QStringLiteral("a new project that was never saved");
        const QString text = QStringLiteral("Unsaved changes to %1 were kept from a run of the program that ended without closing it (last "
                                            "changed %2).%3\n\nDo you want to open them? %4\nNo discards them; Cancel keeps them for the "
                                            "next start.")
                                 .arg(what, changed, state, how);
        const int answer = ui::MsgBox(text, ui::vbYesNoCancel + ui::vbQuestion, AppTitleText());
        if (answer == ui::vbYes) {
            // Told as the copy of its project it is, never by its name in the working folder.
            const QString shown = QStringLiteral("The copy of %1 that a run of the program which ended left with unsaved changes (last "
                                                 "changed %2)")
                                      .arg(what, changed);
            ReadCopy refused;
            if (OpenLeftCopy(left, place, shown, &refused)) {
                opened = true;
            } else {
                // Offered once: kept aside under a name the user is told, or removed when the user says so.
                const QString aside = AsideNameFor(left);
                const QString keep = aside.isEmpty() ? QString()
                                                     : QStringLiteral("\n\nIt is kept as %1, and not offered again. Do you want to remove it "
                                                                      "instead?")
                                                           .arg(QDir::toNativeSeparators(aside));
                if (keep.isEmpty()) {
                    ui::MsgBox(refused.refusal + QStringLiteral("\n\nIt is kept for the next start."), refused.buttons);
                    KeepLeftWorkingCopy(left.copy);
                } else if (ui::MsgBox(refused.refusal + keep, ui::vbYesNo + ui::vbExclamation, AppTitleText()) == ui::vbYes) {
                    DeleteWorkingCopy(left.copy);
                } else if (QString why; !SetAsideLeftWorkingCopy(left, aside, &why)) {
                    ui::MsgBox(QStringLiteral("The copy could not be kept as %1: %2\nIt is kept for the next start.")
                                   .arg(QDir::toNativeSeparators(aside), why),
                               ui::vbOKOnly + ui::vbExclamation, AppTitleText());
                    KeepLeftWorkingCopy(left.copy);
                }
            }
        } else if (answer == ui::vbNo) {
            DeleteWorkingCopy(left.copy);
        } else {
            KeepLeftWorkingCopy(left.copy);
        }
        if (answer == ui::vbYes && opened && ofAFile) answered << std::pair{left.project, saved};
    }
    // A copy a cut-off save made of the work a working copy holds goes with that working copy once it is
    // open: the working copy holds that work and more. Discarded, it takes nothing with it: the copy
    // the save made stands whole, maybe the newest whole version of the project, and is offered below
    // by its own name, removed only when the user says so. Only that project's: another project's copy
    // of a save in the same second is no copy of this work.
    for (const auto& [project, itsSave] : answered) {
        if (!itsSave.isValid()) continue;
        for (const LeftTemporary& left : HeldLeftTemporaries(project)) {
            QDateTime saved;
            if (StandsWhole(left.temporary, &saved) && saved == itsSave) DropLeftTemporary(left.temporary);
        }
    }
    // A project file a save left damaged, with a whole copy a save made beside it: offered with every
    // whole version of it, the newest to open from, one project at a time (the others wait for a later
    // start). No removes what the save it names made, and nothing else: a copy another save made holds
    // another version, maybe the only whole one of it, and is offered next on its own.
    QStringList offered;
    for (const LeftTemporary& left : taken) {
        if (!StillHeld(left.temporary)) continue;
        if (opened || offered.contains(files::Resolved(left.file)) || StandsWhole(left.file)) continue;
        offered << files::Resolved(left.file);
        for (;;) {
            const ProjectVersions versions(left.file);
            if (versions.IsEmpty()) break;
            const ProjectVersion& newest = versions.Newest();
            // What that save made, as this run holds it: the copy, and any other copy of its version.
            QStringList itsOwn, itsOwnShown;
            for (const LeftTemporary& made : HeldLeftTemporaries(left.file)) {
                QDateTime saved;
                if (SameFile(made.temporary, newest.file) ||
                    (StandsWhole(made.temporary, &saved) && ProjectVersions::SameVersion(made.temporary, saved, newest.file, newest.saved))) {
                    itsOwn << made.temporary;
                    itsOwnShown << QDir::toNativeSeparators(filenames::Shown(made.temporary));
                }
            }
            const QString no = itsOwn.isEmpty()
                                   ? QStringLiteral("\nNo and Cancel leave the copies as they are.")
                                   : QStringLiteral("\nNo removes what that save made (%1); Cancel keeps it for the next start.")
                                         .arg(itsOwnShown.join(QStringLiteral(", ")));
            const QString text = QStringLiteral("A save of the project %1 was cut off when the program ended, and the file is damaged. ")
                                     .arg(QDir::toNativeSeparators(filenames::Shown(left.file))) +
                                 versions.Offer(true) + no;
            const int answer = ui::MsgBox(text, ui::vbYesNoCancel + ui::vbExclamation, AppTitleText());
            if (answer == ui::vbYes && OpenInto(left.file, newest.file) == OpenOutcome::Opened) opened = true;
            if (answer != ui::vbNo || itsOwn.isEmpty()) break;
            if (!RemovedAsAnswered(itsOwn)) break;
        }
    }
    // A whole copy a save made, beside a project file that stands whole and holds another version:
    // told by what each holds. A later version than the file's (the save was cut off before it
    // reached the file) opens in the file's place; one the file was saved past since, or that does
    // not say, opens as a new project.
    for (const Unsaved& u : unsaved) {
        if (!StillHeld(u.left.temporary) || opened) continue;  // gone with its working copy above, or for a later start
        const ProjectVersion copy{u.left.temporary, u.saved, files::MakerOf(u.left.temporary), true};
        // Named apart from every other version beside the file, and from the file's own.
        ProjectVersions beside(u.left.file);
        beside.TellBeside(u.fileSaved);
        const QString file = QDir::toNativeSeparators(filenames::Shown(u.left.file));
        const bool later = u.saved.isValid() && u.fileSaved.isValid() && u.saved > u.fileSaved;
        QString text;
        if (later) {
            text = QStringLiteral("A save of the project %1 was cut off when the program ended, before it reached the file: the file holds "
                                  "the project as last saved %2, and %3, a copy that save made, stands whole beside it with a later "
                                  "version (%4).\n\nDo you want to open the project from that copy? It opens in the file's place, and "
                                  "saving it puts that version in the file; the file as it is now becomes its backup.\nNo removes the "
                                  "copy; Cancel keeps it for the next start.")
                       .arg(file, beside.DateOf(u.fileSaved), ProjectVersions::Shown(copy), beside.MadeOf(copy));
        } else {
            const QString since = u.fileSaved.isValid() && u.saved.isValid()
                                      ? QStringLiteral("the project file was saved since: it holds the project as last saved %1")
                                            .arg(beside.DateOf(u.fileSaved))
                                      : QStringLiteral("the project file holds another version of it (%1)")
                                            .arg(u.fileSaved.isValid() ? QStringLiteral("last saved %1").arg(beside.DateOf(u.fileSaved))
                                                                       : QStringLiteral("it does not say when it was saved"));
            text = QStringLiteral("A save of the project %1 was cut off when the program ended. %2 stands whole beside it (%3); %4, and "
                                  "may not hold what this copy holds.\n\nDo you want to open the copy? It opens as a new project, which "
                                  "is saved only under a name you choose.\nNo removes the copy; Cancel keeps it for the next start.")
                       .arg(file, ProjectVersions::Shown(copy), beside.MadeOf(copy), since);
        }
        const int answer = ui::MsgBox(text, ui::vbYesNoCancel + ui::vbQuestion, AppTitleText());
        if (answer == ui::vbNo) RemovedAsAnswered({u.left.temporary});
        if (answer != ui::vbYes) continue;
        if (later) {
            // (The copy goes once a save puts its version in the file.)
            opened = OpenInto(u.left.file, u.left.temporary) == OpenOutcome::Opened;
            continue;
        }
        QString why;
        const QString made = CreateWorkingCopy(u.left.temporary, &why);
        if (made.isEmpty()) {
            ui::MsgBox(FileFailureText(FileAction::Open, u.left.temporary, why), ui::vbOKOnly + ui::vbExclamation);
            continue;
        }
        ReadCopy refused;
        if (OpenLeftCopy(LeftCopy{made, u.left.file, u.left.changed, QDateTime(), QDateTime(), QDateTime()}, LeftCopyPlace::Untitled,
                         QDir::toNativeSeparators(filenames::Shown(u.left.temporary)), &refused)) {
            opened = true;
            DropLeftTemporary(u.left.temporary);  // its work is this run's working copy now
        } else {
            ui::MsgBox(refused.refusal, refused.buttons);
            DeleteWorkingCopy(made);
        }
    }
    return opened;
}

namespace {

// Save onto the project's own file (Save, and the saves that Exit, New, Open and Go to Online Mode
// ask for).
bool SaveOntoProjectFile() {
    const QString target = gProjectPath;
    if (const QString why = WhyNotSaveOnto(target, true); !why.isEmpty()) return OfferSaveAs(FileAction::Save, target, why);
    std::unique_ptr<jet::FileLock> lock = LockForSave(target);
    const WriteOutcome outcome = WriteProjectFile(target, true);
    if (outcome != WriteOutcome::Failed) {
        HoldSavedFile(target, std::move(lock));
        SetProjectCaption();
    }
    return outcome == WriteOutcome::Whole;
}

// Save under a name chosen in the dialog: Save As, and Save of a project never saved (`untitled`),
// which keeps a backup of a file it writes over. A file the project may not be saved onto is told and
// the dialog comes again.
bool SaveUnderChosenName(bool untitled) {
    for (;;) {
        const QString chosen = AskFileName(true, kSaveFilter, 0x806);
        if (chosen.isEmpty()) return false;
        const QString target = WithProjectExtension(CheckSavePath(chosen));
        if (target.isEmpty()) return false;

        const bool sameFile = !gProjectPath.isEmpty() && SameFile(target, gProjectPath);
        if (const QString why = WhyNotSaveOnto(target, sameFile); !why.isEmpty()) {
            if (ui::MsgBox(FileRefusalQuestion(FileAction::SaveAs, target, why), ui::vbYesNo + ui::vbExclamation, kSaveTitle) !=
                ui::vbYes)
                return false;
            continue;
        }
        std::unique_ptr<jet::FileLock> lock = LockForSave(target);
        const QString before = gProjectPath;
        // Onto another file: the dialog asked before overwriting it, and the previous project file stays.
        if (untitled || !sameFile) gProjectPath = target;
        const WriteOutcome outcome = WriteProjectFile(gProjectPath, untitled || sameFile);
        // A file written without an edit an editor could not store is the project's file all the
        // same: the next save goes there.
        if (outcome == WriteOutcome::Failed) {
            gProjectPath = before;
            return false;
        }
        HoldSavedFile(gProjectPath, std::move(lock));
        SetProjectCaption();
        return outcome == WriteOutcome::Whole;
    }
}

}  // namespace

bool SaveProjectCommand() {
    if (gProjectDB.IsNothing()) return false;
    LetGoOfOtherFile();
    if (!gProjectPath.isEmpty()) return SaveOntoProjectFile();
    return SaveUnderChosenName(true);
}

bool SaveProjectAsCommand() {
    if (gProjectDB.IsNothing()) return false;
    LetGoOfOtherFile();
    return SaveUnderChosenName(false);
}

void ForgetProjectFile() {
    if (gHeld.lock) gHeld.lock->Release();
    gHeld = HeldFile();
}

void fSave_Click() {
    BeginUserAction();
    SaveProjectCommand();
}

void fSaveAs_Click() {
    BeginUserAction();
    SaveProjectAsCommand();
}

bool AskSaveChanges() {
    if (gProjectDB.IsNothing()) return true;  // nothing open to save
    const int answer = ui::MsgBox(
        RS(173, QStringLiteral("The currently opened file has not been saved. Would you like to save now?")),
        ui::vbYesNo + ui::vbExclamation);
    if (answer != ui::vbYes) return true;
    const bool saved = SaveProjectCommand();
    ui::SetMousePointer(ui::vbDefault);
    return saved;
}

void PromptSaveChanges() { AskSaveChanges(); }

void fOpen_Click() {
    if (ui::GetMousePointer() == ui::vbHourglass) return;  // another long operation is running
    gUpgraded = vb::False;
    WriteOpenEditors(EditorsStoredFor::OpenProject);
    if (!IsTrue(gSaved) && !AskSaveChanges()) return;
    for (;;) {
        const QString chosen = AskFileName(false, kOpenFilter, 0x1804);
        if (chosen.isEmpty()) return;
        if (OpenInto(chosen) != OpenOutcome::Rejected) return;
    }
}

void fNew_Click() {
    if (!forms::Forms::IsRegistered(QStringLiteral("frmWhiz1"))) {
        ui::MsgBox(QStringLiteral("The new-project wizard is not available in this version of the program."),
                   ui::vbOKOnly + ui::vbInformation);
        return;
    }
    WriteOpenEditors(EditorsStoredFor::NewProject);
    if (!IsTrue(gSaved) && !AskSaveChanges()) return;
    HideHintBalloon();
    // A page left from an earlier run goes first, so every run starts on a freshly loaded start page.
    for (forms::Form* f : forms::Forms::Loaded()) {
        const QString name = f->FormName();
        if (name.startsWith(QLatin1String("frmWhiz")) || name.startsWith(QLatin1String("frmQues"))) forms::Forms::Unload(f);
    }
    if (forms::Form* wizard = forms::Forms::Get(QStringLiteral("frmWhiz1"))) wizard->Show(forms::vbModal);
}

void CompactOnlineDatabase() {
    if (gOnlineDBPath.isEmpty() || !QFileInfo::exists(gOnlineDBPath)) return;
    try {
        if (!gOnlineDB.IsNothing()) gOnlineDB.Close();
    } catch (const vb::Error&) {
    }
    gOnlineDB = jet::Database();
    const QString fresh = QFileInfo(gOnlineDBPath).absoluteDir().filePath(QStringLiteral("ONLINE.NEW"));
    RemoveDatabaseFile(fresh);
    try {
        ProjectWorkspace().CompactDatabase(gOnlineDBPath, fresh);
    } catch (const vb::Error&) {
        RemoveDatabaseFile(fresh);  // the online database stays as it was
        return;
    }
    // In the file's place as a save puts a project: the online database stays the file it is.
    if (!files::PutInPlace(fresh, gOnlineDBPath).isEmpty()) RemoveDatabaseFile(fresh);
}

bool CreateOnlineDatabase() {
    QFile from;
    return filenames::OpenToRead(from, TemplatePath()) && files::CopyClosed(from, gOnlineDBPath) == 0;
}

void fExit_Click() {
    WriteOpenEditors(EditorsStoredFor::Exit);
    if (!IsTrue(gSaved) && !IsTrue(gOnline)) {
        const int answer = ui::MsgBox(
            RS(173, QStringLiteral("The currently opened file has not been saved. Would you like to save now?")),
            ui::vbYesNoCancel + ui::vbExclamation, AppTitleText());
        if (answer != ui::vbYes && answer != ui::vbNo) return;  // Cancel: keep running
        if (answer == ui::vbYes && !gProjectDB.IsNothing()) {  // with no project open there is nothing to save
            const bool saved = SaveProjectCommand();
            events::DoEvents();
            if (!saved) return;  // nothing is thrown away when the save did not happen
        }
    }
    CloseProjectForExit();
    if (IsTrue(gOnline)) CompactOnlineDatabase();
    UnloadMainWindow();
}

namespace {

// Reads a time-clock file from anyone as data into a new database at `scratch`, under a work bound:
// the database, or Nothing with the message that refuses the file ("" for a file that is no database,
// after which the dialog comes again).
jet::Database ReadImportedFile(const QString& chosen, const QString& scratch, QString& refusal) {
    jet::WorkBound bound;
    jet::Database db;
    try {
        db = ProjectWorkspace().CreateDatabase(scratch);
        db.SetWriteBehind(true);  // thrown away once read
        const QString damage = ReadFileAsData(chosen, db, KhrTables(), KhrCountedTables());
        if (damage.isEmpty()) return db;
        refusal = FileFailureText(FileAction::Import, chosen, QStringLiteral("It is damaged: %1.").arg(damage));
    } catch (const vb::Error& e) {
        if (e.Number() == jet::errNotADatabase && !bound.Spent()) {
            refusal.clear();
        } else {
            // (A disk without room for the new project is told as that, not as the file's fault.)
            const QString why = bound.Spent()            ? QString()
                                : jet::RoomRanOut(e)     ? files::Reason(jet::OsErrorOf(e), scratch)
                                                         : files::WhyNotReadable(chosen);
            refusal = FileFailureText(FileAction::Import, chosen, why.isEmpty() ? e.Description() : why);
        }
    }
    if (!db.IsNothing()) db.Close();
    return jet::Database();
}

}  // namespace

void fImport_Click() {
    WriteOpenEditors(EditorsStoredFor::Import);
    if (!IsTrue(gSaved) && !AskSaveChanges()) return;
    for (;;) {
        const QString chosen = AskFileName(false, kKhrFilter, 0x1804);
        if (chosen.isEmpty()) return;

        // A named pipe or a device is told for what it is, never read.
        if (const QString kind = files::NotAFileText(chosen); !kind.isEmpty()) {
            ui::MsgBox(FileFailureText(FileAction::Import, chosen, kind), ui::vbOKOnly + ui::vbExclamation);
            return;
        }
        // A file far larger than any is refused before anything of it is read.
        if (QString big = FarTooLargeReason(chosen); !big.isEmpty()) {
            big[0] = big[0].toUpper();
            ui::MsgBox(FileFailureText(FileAction::Import, chosen, big + QLatin1Char('.')), ui::vbOKOnly + ui::vbExclamation);
            return;
        }
        // The new project is built beside the open one, which is given up only once the import worked.
        QString why;
        const QString copy = CreateWorkingCopy(TemplatePath(), &why);
        events::DoEvents();
        if (copy.isEmpty()) {
            ui::MsgBox(FileFailureText(FileAction::Import, chosen, RS(172, QStringLiteral("Error creating tempfile.")) +
                                                                        QLatin1Char('\n') + TemplatePath() + QLatin1Char('\n') + why),
                       ui::vbOKOnly + ui::vbExclamation);
            return;
        }
        QString refusal;
        jet::Database source = ReadImportedFile(chosen, WorkingCopyScratch(copy), refusal);
        if (source.IsNothing()) {
            DeleteWorkingCopy(copy);
            if (!refusal.isEmpty()) {
                ui::MsgBox(refusal, ui::vbOKOnly + ui::vbExclamation);
                return;
            }
            ui::MsgBox(chosen + RS(171, QStringLiteral(" is not a valid file.  Please check the filename and select again.")),
                       ui::vbOKOnly);
            continue;
        }
        const KhrCheck kind = CheckKhrFile(source);
        if (kind != KhrCheck::Khr) {
            source.Close();
            DeleteWorkingCopy(copy);
            if (kind == KhrCheck::ProjectFile)
                ui::MsgBox(RS(174, QStringLiteral("This is not a Horarium database")), ui::vbOKOnly);
            else
                ui::MsgBox(chosen + RS(171, QStringLiteral(" is not a valid file.  Please check the filename and select again.")),
                           ui::vbOKOnly);
            continue;
        }
        jet::Database db;
        try {
            db = ProjectWorkspace().OpenDatabase(copy);
        } catch (const vb::Error& e) {
            source.Close();
            DeleteWorkingCopy(copy);
            ui::MsgBox(FileFailureText(FileAction::Import, chosen, e.Description()), ui::vbOKOnly + ui::vbExclamation);
            return;
        }

        ui::SetMousePointer(ui::vbHourglass);
        SetStatusText(RS(510, QStringLiteral("Importing Korvan Horarium file")));
        const ImportResult imported = ImportHorariumInto(source, db);
        SetStatusText(QString());
        ui::SetMousePointer(ui::vbDefault);
        source.Close();
        RemoveBesideWorkingCopy(copy);
        UpgradeResult upgrade;
        if (imported.ok) upgrade = UpgradeProjectDatabase(db, false);
        if (!imported.ok || !upgrade.ok) {
            db.Close();
            DeleteWorkingCopy(copy);
            ui::MsgBox(imported.ok ? UpgradeFailureText(upgrade.failure) : ImportFailureText(imported.failure),
                       ui::vbOKOnly + ui::vbExclamation);
            return;
        }
        // What it brought against what the system takes, as a file's at Open.
        AttachCatalogTables(db);
        ReadCopy read;
        read.findings = fields::CheckProject(db, fields::Door::Import);
        if (read.findings.Refused()) {
            db.Close();
            DeleteWorkingCopy(copy);
            QString reason = fields::RefusalReason(read.findings);
            reason[0] = reason[0].toUpper();
            ui::MsgBox(FileFailureText(FileAction::Import, chosen, reason + QLatin1Char('.')), ui::vbOKOnly + ui::vbExclamation);
            return;
        }

        CloseProjectDatabase(gWorkCopyPath);
        gProjectDB = db;
        gWorkCopyPath = copy;
        gProjectPath = ImportedProjectPath(chosen);
        // The project's file is the one beside the imported file, as it stands now; its lock is taken
        // when it is first saved.
        ForgetProjectFile();
        gHeld.path = gProjectPath;
        gHeld.stamp = files::StampOf(gProjectPath);
        NoteWorkingCopy(copy, gProjectPath, false, Exists(gProjectPath) ? LastSavedOf(gProjectPath) : QDateTime());
        gProjectType = 2;
        AttachCatalogTables();
        UnloadProjectForms();
        SetProjectCaption();
        gSaved = vb::False;
        ShowMenus(vb::True, vb::False, vb::False, vb::False);
        TellWhatToMend(filenames::Shown(chosen), read);
        return;
    }
}

void fiKHR_Click() { fImport_Click(); }
