// The project file life cycle: New, Open, Save, Save As, Exit and Import of the File menu.
//
// A project is never edited in place: it is copied into a working copy that every editor writes, and
// saving compacts the working copy into a temporary file beside the project file, checks it and only
// then rotates it into place (the previous file becoming the backup). A failed save therefore leaves
// the project file, its backup and the working copy as they were.
#include "project/ProjectFiles.h"

#include "app/Globals.h"
#include "app/MainWindowServices.h"
#include "app/ShowMenus.h"
#include "platform/events.h"
#include "platform/forms.h"
#include "platform/jet/jet.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "project/Catalogs.h"
#include "project/Compatibility.h"
#include "project/HorariumImport.h"
#include "project/ProjectGlobals.h"
#include "project/ProjectPaths.h"
#include "project/QTVKPX.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <filesystem>
#include <system_error>

namespace {

const QString kOpenFilter = QStringLiteral("TAVINOR files (*.tav)|*.TAV|Backup files (*.bak)|*.BAK|All files (*.*)|*.*");
const QString kSaveFilter = QStringLiteral("TAVINOR files (*.tav)|*.TAV|All files (*.*)|*.*");
const QString kKhrFilter = QStringLiteral("KHR files (*.khr)|*.KHR|All files (*.*)|*.*");
const QString kSaveTitle = QStringLiteral("Saving Tavinor Project File");

bool IsTrue(int flag) { return flag == vb::True; }

// The failure of the last compaction, reported by bfSaveErrorOccured.
struct SaveError {
    bool failed = false;
    int number = 0;
    QString description;
    QString target;
};
SaveError gSaveError;

void NoteSaveError(int number, const QString& description, const QString& target) {
    gSaveError.failed = true;
    gSaveError.number = number;
    gSaveError.description = description;
    gSaveError.target = target;
}

std::filesystem::path FsPath(const QString& path) { return std::filesystem::path(QFile::encodeName(path).toStdString()); }

// Renames over an existing file in one step (the old file of that name is replaced).
bool ReplaceFile(const QString& from, const QString& to, QString& why) {
    std::error_code ec;
    std::filesystem::rename(FsPath(from), FsPath(to), ec);
    if (ec) why = QString::fromStdString(ec.message());
    return !ec;
}

void RemoveDatabaseFile(const QString& path) {
    QFile::remove(path);
    QFile::remove(jet::LockFilePath(path));
}

QString FreeTempName(const QDir& dir) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString path =
            dir.filePath(QStringLiteral("~tavsave%1.tmp").arg(QRandomGenerator::global()->bounded(100000, 1000000)));
        if (!QFileInfo::exists(path) && !QFileInfo::exists(jet::LockFilePath(path))) return path;
    }
    return QString();
}

// Shows the common dialog; "" when it was cancelled or gave no name.
QString AskFileName(bool save, const QString& filter, long flags) {
    ui::CommonDialog& dialog = CMDialog1();
    dialog.Filter = filter;
    dialog.Flags = flags;
    dialog.CancelError = true;
    try {
        const bool chosen = save ? dialog.ShowSave() : dialog.ShowOpen();
        if (!chosen) return QString();
    } catch (const vb::Error&) {
        return QString();  // Cancel
    }
    return dialog.FileName;
}

void SetProjectCaption() { SetMainCaption(AppTitleText() + QStringLiteral(" [") + gProjectPath + QStringLiteral("]")); }

void CloseProjectDB() {
    try {
        if (!gProjectDB.IsNothing()) gProjectDB.Close();
    } catch (const vb::Error&) {
    }
    gProjectDB = jet::Database();
}

bool SameFile(const QString& a, const QString& b) {
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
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
    ui::SetMousePointer(ui::vbDefault);
    return failed ? WriteOutcome::Failed : editsLeftOut ? WriteOutcome::EditsLeftOut : WriteOutcome::Whole;
}

// Rejected: refused with a message, the dialog comes again. Failed: the command ends.
OpenOutcome OpenInto(const QString& path) {
    EndLeftOverTransactions();  // the new working copy must not join one
    const QString copy = CreateWorkingCopy(path);
    events::DoEvents();
    if (copy.isEmpty()) {
        if (!QFileInfo::exists(path)) {
            ui::MsgBox(RS(175, QStringLiteral("Error while opening file.")) + QString::number(jet::errFileNotFound),
                       ui::vbOKOnly);
        } else {
            ui::MsgBox(RS(172, QStringLiteral("Error creating tempfile.")), ui::vbOKOnly);
        }
        return OpenOutcome::Failed;
    }

    jet::Database db;
    try {
        db = ProjectWorkspace().OpenDatabase(copy);
    } catch (const vb::Error& e) {
        DeleteWorkingCopy(copy);
        if (e.Number() == jet::errNotADatabase) {
            ui::MsgBox(path + RS(171, QStringLiteral(" is not a valid file.  Please check the filename and select again.")),
                       ui::vbOKOnly);
            return OpenOutcome::Rejected;
        }
        ui::MsgBox(RS(175, QStringLiteral("Error while opening file.")) + QString::number(e.Number()), ui::vbOKOnly);
        return OpenOutcome::Failed;
    }

    QString fileType;
    try {
        jet::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT FileType FROM SysData"), jet::dbOpenSnapshot);
        if (!rs.AtEOF()) fileType = vb::NzStr(rs.Value(QStringLiteral("FileType")));
        rs.Close();
    } catch (const vb::Error&) {
        fileType.clear();
    }
    if (fileType != QLatin1String("ORB") && fileType != QLatin1String("KPX") && fileType != QLatin1String("TAV")) {
        db.Close();
        DeleteWorkingCopy(copy);
        ui::MsgBox(path + RS(171, QStringLiteral(" is not a valid file.  Please check the filename and select again.")),
                   ui::vbOKOnly);
        return OpenOutcome::Rejected;
    }

    // The whole upgrade runs before the open project is given up, so a file that cannot be brought
    // up to date leaves everything as it was.
    const UpgradeResult upgrade = UpgradeProjectDatabase(db, true);
    if (!upgrade.ok) {
        db.Close();
        DeleteWorkingCopy(copy);
        ui::MsgBox(UpgradeFailureText(upgrade.failure), ui::vbOKOnly + ui::vbExclamation);
        return OpenOutcome::Failed;
    }

    CloseProjectDatabase(gWorkCopyPath);
    gProjectDB = db;
    gWorkCopyPath = copy;
    gProjectPath = path;
    gProjectType = fileType == QLatin1String("ORB") ? 2 : 1;
    gUpgraded = upgrade.changed ? vb::True : vb::False;
    AttachCatalogTables();
    UnloadProjectForms();
    SetProjectCaption();
    gSaved = IsTrue(gUpgraded) ? vb::False : vb::True;
    ShowMenus(vb::True, vb::False, vb::False, vb::False);
    return OpenOutcome::Opened;
}

}  // namespace

QString TemplatePath() { return gTemplatePath.isEmpty() ? AppFile(QStringLiteral("mt_kpx.mdb")) : gTemplatePath; }

bool CompactProjectFile(const QString& workCopyPath, const QString& target, bool makeBackup) {
    jet::Workspace& ws = ProjectWorkspace();
    const QFileInfo targetInfo(target);
    const QDir folder = targetInfo.absoluteDir();
    if (!folder.exists()) {
        NoteSaveError(jet::errInvalidPath, QStringLiteral("The folder %1 does not exist.").arg(folder.path()), target);
        return false;
    }
    const QString temp = FreeTempName(folder);
    if (temp.isEmpty()) {
        NoteSaveError(jet::errReservedError, QStringLiteral("No temporary file could be made in %1.").arg(folder.path()), target);
        return false;
    }

    try {
        ws.CompactDatabase(workCopyPath, temp);
    } catch (const vb::Error& e) {
        RemoveDatabaseFile(temp);
        NoteSaveError(e.Number(), e.Description(), target);
        return false;
    }
    // The new file must open and hold the project's identity row before it replaces anything.
    try {
        jet::Database check = ws.OpenDatabase(temp, false, true);
        const QVariant fileType = check.Lookup(QStringLiteral("SELECT FileType FROM SysData"));
        check.Close();
        QFile::remove(jet::LockFilePath(temp));
        if (vb::IsNull(fileType)) throw jet::Error(jet::errNotADatabase, QStringLiteral("The written file holds no project."));
    } catch (const vb::Error& e) {
        RemoveDatabaseFile(temp);
        NoteSaveError(e.Number(), e.Description(), target);
        return false;
    }

    QString why;
    QString backup;
    if (makeBackup && QFileInfo::exists(target)) {
        backup = BackupPathFor(target);
        if (!ReplaceFile(target, backup, why)) {
            RemoveDatabaseFile(temp);
            NoteSaveError(vb::errPermissionDenied, QStringLiteral("The backup %1 could not be made: %2").arg(backup, why), target);
            return false;
        }
    }
    if (!ReplaceFile(temp, target, why)) {
        QString ignored;
        if (!backup.isEmpty()) ReplaceFile(backup, target, ignored);  // put the previous file back
        RemoveDatabaseFile(temp);
        NoteSaveError(vb::errPermissionDenied, QStringLiteral("%1 could not be written: %2").arg(target, why), target);
        return false;
    }
    return true;
}

bool bfSaveErrorOccured() {
    if (!gSaveError.failed) return false;
    const SaveError error = gSaveError;
    gSaveError = SaveError();
    if (error.number == jet::errCannotOpenFile) {
        ui::MsgBox(QStringLiteral("There is insufficient disk space available."), ui::vbOKOnly + ui::vbExclamation, kSaveTitle);
    } else {
        ui::MsgBox(QStringLiteral("The project could not be saved as %1.\n%2\nThe project file was not changed.")
                       .arg(error.target, error.description),
                   ui::vbOKOnly + ui::vbExclamation, kSaveTitle);
    }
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
}

OpenOutcome OpenProjectFile(const QString& path) { return OpenInto(path); }

bool SaveProjectCommand() {
    if (gProjectDB.IsNothing()) return false;
    if (!gProjectPath.isEmpty()) return WriteProjectFile(gProjectPath, true) == WriteOutcome::Whole;

    const QString chosen = AskFileName(true, kSaveFilter, 0x806);
    if (chosen.isEmpty()) return false;
    const QString target = WithProjectExtension(CheckSavePath(chosen));
    if (target.isEmpty()) return false;
    gProjectPath = target;
    const WriteOutcome outcome = WriteProjectFile(target, true);
    // A file written without an edit an editor could not store is the project's file all the same:
    // the next save goes there.
    if (outcome == WriteOutcome::Failed) gProjectPath.clear();  // still never saved
    return outcome == WriteOutcome::Whole;
}

bool SaveProjectAsCommand() {
    if (gProjectDB.IsNothing()) return false;
    const QString chosen = AskFileName(true, kSaveFilter, 0x806);
    if (chosen.isEmpty()) return false;
    const QString target = WithProjectExtension(CheckSavePath(chosen));
    if (target.isEmpty()) return false;

    const QString before = gProjectPath;
    const bool sameFile = !gProjectPath.isEmpty() && SameFile(target, gProjectPath);
    // Onto another file: the dialog asked before overwriting it, and the previous project file stays.
    if (!sameFile) gProjectPath = target;
    const WriteOutcome outcome = WriteProjectFile(gProjectPath, sameFile);
    if (outcome == WriteOutcome::Failed) gProjectPath = before;
    return outcome == WriteOutcome::Whole;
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
    const bool saved = gProjectPath.isEmpty() ? SaveProjectAsCommand() : WriteProjectFile(gProjectPath, true) == WriteOutcome::Whole;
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
    QString why;
    if (!ReplaceFile(fresh, gOnlineDBPath, why)) RemoveDatabaseFile(fresh);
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

void fImport_Click() {
    WriteOpenEditors(EditorsStoredFor::Import);
    if (!IsTrue(gSaved) && !AskSaveChanges()) return;
    for (;;) {
        const QString chosen = AskFileName(false, kKhrFilter, 0x1804);
        if (chosen.isEmpty()) return;

        jet::Database source;
        try {
            source = ProjectWorkspace().OpenDatabase(chosen, false, true);  // only read
        } catch (const vb::Error& e) {
            if (e.Number() == jet::errNotADatabase) {
                ui::MsgBox(chosen + RS(171, QStringLiteral(" is not a valid file.  Please check the filename and select again.")),
                           ui::vbOKOnly);
                continue;
            }
            ui::MsgBox(RS(175, QStringLiteral("Error while opening file.")) + QString::number(e.Number()), ui::vbOKOnly);
            return;
        }
        const KhrCheck kind = CheckKhrFile(source);
        if (kind != KhrCheck::Khr) {
            source.Close();
            if (kind == KhrCheck::ProjectFile)
                ui::MsgBox(RS(174, QStringLiteral("This is not a Horarium database")), ui::vbOKOnly);
            else
                ui::MsgBox(chosen + RS(171, QStringLiteral(" is not a valid file.  Please check the filename and select again.")),
                           ui::vbOKOnly);
            continue;
        }

        // The new project is built beside the open one, which is given up only once the import worked.
        const QString copy = CreateWorkingCopy(TemplatePath());
        events::DoEvents();
        if (copy.isEmpty()) {
            source.Close();
            ui::MsgBox(RS(172, QStringLiteral("Error creating tempfile.")), ui::vbOKOnly);
            return;
        }
        jet::Database db;
        try {
            db = ProjectWorkspace().OpenDatabase(copy);
        } catch (const vb::Error& e) {
            source.Close();
            DeleteWorkingCopy(copy);
            ui::MsgBox(RS(175, QStringLiteral("Error while opening file.")) + QString::number(e.Number()), ui::vbOKOnly);
            return;
        }

        ui::SetMousePointer(ui::vbHourglass);
        SetStatusText(RS(510, QStringLiteral("Importing Korvan Horarium file")));
        const ImportResult imported = ImportHorariumInto(source, db);
        SetStatusText(QString());
        ui::SetMousePointer(ui::vbDefault);
        source.Close();
        UpgradeResult upgrade;
        if (imported.ok) upgrade = UpgradeProjectDatabase(db, false);
        if (!imported.ok || !upgrade.ok) {
            db.Close();
            DeleteWorkingCopy(copy);
            ui::MsgBox(imported.ok ? UpgradeFailureText(upgrade.failure) : ImportFailureText(imported.failure),
                       ui::vbOKOnly + ui::vbExclamation);
            return;
        }

        CloseProjectDatabase(gWorkCopyPath);
        gProjectDB = db;
        gWorkCopyPath = copy;
        gProjectPath = ImportedProjectPath(chosen);
        gProjectType = 2;
        AttachCatalogTables();
        UnloadProjectForms();
        SetProjectCaption();
        gSaved = vb::False;
        ShowMenus(vb::True, vb::False, vb::False, vb::False);
        return;
    }
}

void fiKHR_Click() { fImport_Click(); }
