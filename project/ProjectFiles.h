// The File menu commands of the main window and the project life cycle they drive.
// The main window's menu items and toolbar buttons call these handlers.
#pragma once

#include <QString>

void fNew_Click();
void fOpen_Click();
void fSave_Click();
void fSaveAs_Click();
void fExit_Click();
void fImport_Click();

// Public methods of the main window in the program's design, implemented here.
void PromptSaveChanges();
bool bfSaveErrorOccured();

void CloseProjectDatabase(const QString& workCopyPath);

// The Import submenu's one item (Korvan Horarium .KHR); the same command as fImport_Click.
void fiKHR_Click();
// The Convert Project Type items: 0 to a programmable system, 1 to time clock only.
void fcConvert_Click(int index);

// PromptSaveChanges with its outcome: false when the user wanted the project saved and it was not
// (the save failed or its dialog was cancelled); the command that asked then stops. True after No,
// after a successful save, and when there is nothing to save.
bool AskSaveChanges();

// Save and Save As with their outcome (true: the project file was written).
bool SaveProjectCommand();
bool SaveProjectAsCommand();

// Opens a project file into a fresh working copy the way File > Open does after its dialog: checks,
// upgrades, replaces the open project, links the catalogs, caption and menus. The open project stays
// as it was when the file is refused or cannot be upgraded (messages shown). Used by Open and by the
// wizard's Cancel.
enum class OpenOutcome { Opened, Rejected, Failed };
OpenOutcome OpenProjectFile(const QString& path);

// Writes the working copy onto target through a temporary file in the folder of the file target
// stands for, then puts it in that file's place (files::PutInPlace: through a link the file it names,
// keeping its owner, group, permissions and other names), the previous file becoming its backup when
// makeBackup. False after a failure, with the files as they were; the failure is reported by
// bfSaveErrorOccured.
bool CompactProjectFile(const QString& workCopyPath, const QString& target, bool makeBackup);

// The steps that close the open project for good (Exit): forms, links, database, working copy.
void CloseProjectForExit();

// Rebuilds the online database by compaction (leaving monitor mode at Exit).
void CompactOnlineDatabase();
// Makes the online database from the template where it is missing, readable by its owner alone.
// False when it could not be made.
bool CreateOnlineDatabase();

// The project template ("mt_kpx.mdb" in the program's folder unless gTemplatePath names another).
QString TemplatePath();

// Makes a new project file at path from the template, with the permissions of the user's new files;
// a file of that name the user chose to overwrite is replaced as a save replaces it (it keeps its
// owner, group, permissions and other names; through a link the file it names is written). False,
// with why in words, when it cannot be made (a write-protected file there is never replaced).
bool CreateProjectFileFromTemplate(const QString& path, QString* why);
// The same in two steps, for a file filled before it may replace anything (a read-back): a new
// project file from the template beside `target` under a name of its own (its path; "" with why in
// words when it cannot be made, target refused as CreateProjectFileFromTemplate refuses it), then put
// in place of target (a file there goes only now). A staged file that is not put in place is
// removed with RemoveStagedProjectFile.
QString StageProjectFileFromTemplate(const QString& target, QString* why);
bool PutStagedProjectFile(const QString& staged, const QString& target, QString* why);
void RemoveStagedProjectFile(const QString& staged);

// Lets go of the project file this run holds: its lock file is removed, and what was known of the
// file (how it stood, whether it was opened read-only) is forgotten. Closing the project for good,
// or a project that has no file (a new one), does so.
void ForgetProjectFile();

// Why a project cannot be saved onto the file at target now, in words; "" when it can: a file the
// user may not write or that is no regular file, a folder that takes no new file, or a file another
// run of the program has open (naming that run as far as its lock says), under whichever name.
QString WhyNotSaveProjectOnto(const QString& target);

// At the start, in edit mode: each working copy that a run which ended without closing it (killed, a
// power cut) left with unsaved changes is offered back, named by its project and the time of its
// last change: Yes opens it as a new, untitled project (saved only where the user then chooses), No
// discards it, Cancel keeps it for a later start. True when one was opened.
bool OfferLeftWorkingCopies();
