// File names of the project life cycle: working copies, backups, the default extension, the save-path
// check, and the few main-window bits the project commands touch (status text, hint balloon).
#pragma once

#include "app/GenericSupport.h"
#include "app/Strings.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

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
// file or the working folder that refused). Only a regular file is copied. Beside the copy this run
// holds a note ("~tav" n ".run") as long as the copy is its own, so that a start after a run that
// ended without closing its project (killed, a power cut) finds what it left.
QString CreateWorkingCopy(const QString& sourcePath, QString* why = nullptr);

// While a file is read into a working copy as data, the file as it came stands beside the copy and
// the copy is made anew: SetAsideWorkingCopy moves the copy (with a journal beside it) to a name of its
// own and returns that name ("" with why in words when it cannot); RemakeWorkingCopy makes a new copy
// of sourcePath in the copy's place; PutBackWorkingCopy puts the file as it came back, what stood in
// its place gone. WorkingCopyScratch names a database of the reading's own beside the copy. What
// stands beside a copy goes once the reading is done (RemoveBesideWorkingCopy), or with the copy.
QString SetAsideWorkingCopy(const QString& copy, QString* why);
bool RemakeWorkingCopy(const QString& copy, const QString& sourcePath, QString* why);
void PutBackWorkingCopy(const QString& copy);
QString WorkingCopyScratch(const QString& copy);
void RemoveBesideWorkingCopy(const QString& copy);

// Notes what the working copy is a copy of, for a later start to offer it back should this run end
// without closing it: the project's file ("" for a project never saved), whether the copy holds just
// what that file holds (opened or saved, not changed since), and the version the file holds then (when
// its content was last saved, as it says; invalid where it holds none whole).
void NoteWorkingCopy(const QString& copy, const QString& projectPath, bool matchesFile, const QDateTime& fileVersion);

// A working copy that a run which ended without closing it left behind with changes not saved: the
// project it was a copy of ("" for one never saved), when it was last changed, when the project file
// was changed after the copy was made or last saved (another run saved it, a save was cut off;
// invalid when it stands as it stood then), the version the file held then (invalid where the
// note does not say), and when the file as it stood then was last written (by its last save that
// went through; invalid where the note does not say it was whole then).
struct LeftCopy {
    QString copy;
    QString project;
    QDateTime changed;
    QDateTime projectChanged;
    QDateTime projectVersion;
    QDateTime projectWholeAt;
};
// The working copies in the working folder left by runs that no longer run, latest first. This run
// holds each from then on, so no other run offers it meanwhile: it becomes this run's working copy,
// or goes (DeleteWorkingCopy), or is kept for a later start (KeepLeftWorkingCopy). A copy that holds
// nothing unsaved is removed on the way, where its project file still stands as it was.
QList<LeftCopy> TakeLeftWorkingCopies();
void KeepLeftWorkingCopy(const QString& copy);
// Where such a copy that could not be opened is kept aside: in the working folder, under a free name
// of its own that no start offers again (its project's name and when it was last changed: "House
// (unsaved changes of 2024-03-12 10.15).tav"); "" where none is free. SetAsideLeftWorkingCopy puts it
// there (and lets go of it): false with why in words, the copy then where it was.
QString AsideNameFor(const LeftCopy& left);
bool SetAsideLeftWorkingCopy(const LeftCopy& left, const QString& aside, QString* why);

// The files a save makes beside a user's file (the new file before it takes the file's place, a copy
// of the file as it was before it is written in place: files::TemporaryWatch) are noted in the
// working folder while they stand, each by a note this run holds ("~tavpart123456.run"), so that a
// run that ends in the middle of a save leaves them noted for the next start. Set once, by the start
// and by every save.
void NoteSaveTemporaries();
// A file a save made and left behind when its run ended in the middle of it: the file it was made for,
// and when it was last changed.
struct LeftTemporary {
    QString temporary;
    QString file;
    QDateTime changed;
};
// Those that runs which no longer run left, taken over by this run (which holds their notes from then
// on, as it holds a working copy it took): each stays held until it goes (DropLeftTemporary), and is
// left for the next start when this run ends.
QList<LeftTemporary> TakeLeftTemporaries();
// Those this run holds, for the file `file` stands for ("": all).
QList<LeftTemporary> HeldLeftTemporaries(const QString& file = QString());
// Removes the file and its note: false, with why in words, where the file could not be removed (its
// note then stays, and the file is held still).
bool DropLeftTemporary(const QString& temporary, QString* why = nullptr);

// The folder a save dialog starts in: the open project's own folder, else the folder of the file last
// chosen in the file dialog; "" when neither is known (the dialog's own default).
QString ProposedFolder();

// The lock file beside a project file while a run has the project open: hidden, named after the whole
// file name (".House.tav.ldb"), so that a project and its backup have locks of their own. It is the
// file the name stands for that is locked: through a symbolic link, the lock is beside the file the
// link names. A name too long to take ".ldb" keeps its start and a digest of the whole name.
QString ProjectLockPath(const QString& projectPath);

// Deletes a working copy, the lock file beside it, what stands beside it while a file is read into it,
// and its note; failures are ignored.
void DeleteWorkingCopy(const QString& workCopyPath);

// The backup of a project file: the file name's own extension replaced by "BAK" (no extension: ".BAK"
// appended), in the same folder. A project file that already has that name (a backup that was opened)
// gets ".BAK" appended instead, so saving it still leaves a backup.
QString BackupPathFor(const QString& projectPath);

// A file name typed without any extension gets ".TAV"; a "." in a folder name does not count.
QString WithProjectExtension(const QString& path);

// The project path an imported file gets: its own extension replaced by "TAV" (appended when none).
QString ImportedProjectPath(const QString& sourcePath);

// What CheckSavePath tells about a chosen path.
enum class SavePathPrompt {
    DriveNotAccessible,  // "Drive X is not accessible on this machine. ... will be saved in ..." (a notice)
    PathMissing,         // "The path ... does not exist. Would you like to create that path now? ..." (Yes, No)
};
// Shows one of CheckSavePath's prompts: the button chosen, or nothing when the prompt was taken away
// unanswered (what asked it has ended meanwhile).
using SavePathAsker = std::function<std::optional<int>(SavePathPrompt which, const QString& text, int buttons)>;

// Checks the folder of a path chosen in the save dialog: the path to save under, the chosen one or
// the same file name in the current folder, after the messages. Never "" for a non-empty path.
QString CheckSavePath(const QString& path);
// The same, its prompts shown through `ask` (a caller whose prompts have a door of their own). A
// prompt taken away unanswered makes nothing (no folder) and gives "".
QString CheckSavePathAsking(const QString& path, const SavePathAsker& ask);
// Creates every missing level of a folder path; appends a trailing separator to its argument.
void MakePath(QString& folder);

// Main-window bits: the status panel's text, and the toolbar's hint balloon and its timer.
void SetStatusText(const QString& text);
QString StatusText();
void HideHintBalloon();
