// File names of the project life cycle: working copies, backups, the default extension, the save-path
// check, and the few main-window bits the project commands touch (status text, hint balloon).
#pragma once

#include "app/GenericSupport.h"
#include "app/Strings.h"

#include <QString>

// "Korvan TAVINOR" or whatever the start-up set (gAppTitle).
QString AppTitleText();

// A file in the working folder (gWorkDir); the program's own files are AppFile's (GenericSupport.h).
QString WorkFile(const QString& name);

// Makes sure the working folder exists and only its owner can read it.
bool EnsureWorkDir();

// Creates a new working copy of source in the working folder ("~tav" n ".tmp", n 1000..9999). The
// name is reserved by creating the file exclusively, so a copy that another running program uses is
// never touched; a taken name makes it draw again, a bounded number of times. Returns the path, or ""
// (nothing left behind) when the copy could not be made, with why in `why` (in words, naming the
// file or the working folder that refused).
QString CreateWorkingCopy(const QString& sourcePath, QString* why = nullptr);

// The folder a save dialog starts in: the open project's own folder, else the folder of the file last
// chosen in the file dialog; "" when neither is known (the dialog's own default).
QString ProposedFolder();

// The lock file beside a project file while a run has the project open: hidden, named after the whole
// file name (".House.tav.ldb"), so that a project and its backup have locks of their own.
QString ProjectLockPath(const QString& projectPath);

// Deletes a working copy and the lock file beside it; failures are ignored.
void DeleteWorkingCopy(const QString& workCopyPath);

// The backup of a project file: the file name's own extension replaced by "BAK" (no extension: ".BAK"
// appended), in the same folder. A project file that already has that name (a backup that was opened)
// gets ".BAK" appended instead, so saving it still leaves a backup.
QString BackupPathFor(const QString& projectPath);

// A file name typed without any extension gets ".TAV"; a "." in a folder name does not count.
QString WithProjectExtension(const QString& path);

// The project path an imported file gets: its own extension replaced by "TAV" (appended when none).
QString ImportedProjectPath(const QString& sourcePath);

// Checks the folder of a path chosen in the save dialog: the path to save under, the chosen one or
// the same file name in the current folder, after the messages. Never "" for a non-empty path.
QString CheckSavePath(const QString& path);
// Creates every missing level of a folder path; appends a trailing separator to its argument.
void MakePath(QString& folder);

// Main-window bits: the status panel's text, and the toolbar's hint balloon and its timer.
void SetStatusText(const QString& text);
QString StatusText();
void HideHintBalloon();
