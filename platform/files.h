// The states a user's file can be in, told in words. Every place that opens, saves, copies or
// creates a user's file (a project, the settings, a log, a printed file) asks here why a file cannot
// be read or written, so that the user reads the reason in a sentence, never an error number; a new
// file of the user's gets the permissions the user's other programs give theirs, and a file of the
// program's own beside it is made closed and shows nobody more than the file it stands for.
#pragma once

#include <QFile>
#include <QFileDevice>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

namespace files {

// How a file is written: replaced through a new file beside it (a project, the settings), which
// needs the folder as well; or written in place (a log appended to, a printed file).
enum class Write { Replace, InPlace };

// Why the file at path cannot be written (or created, when it does not exist), in a sentence; ""
// when it can. A file is write-protected when the user may not write it, and also when its mode
// gives nobody the right to write it (as text editors hold it), so that not even the administrator
// replaces it unasked. A name that is a symbolic link is looked at for the file it names (and that
// file's folder); anything but a regular file there (a named pipe, a device) is refused with its
// kind, but for a character device written in place (a printer's, /dev/null), which takes it.
QString WhyNotWritable(const QString& path, Write how = Write::Replace);
// Whether the file exists and is write-protected in that sense.
bool IsWriteProtected(const QString& path);
// Why the file at path cannot be read, in a sentence; "" when it can. Only a regular file is read:
// a named pipe, a socket or a device is refused with its kind, looked at without opening it (the
// open of a named pipe waits for a writer).
QString WhyNotReadable(const QString& path);
// "It is a named pipe (FIFO), not a file.": what path names when that is neither a regular file nor
// a folder; "" otherwise (nothing there included).
QString NotAFileText(const QString& path);

// The file a name stands for: where the name is a symbolic link (or a chain of them), the file the
// link names, which may not exist yet; as an absolute path through no link at all, so that two names
// of one file through links give the same path.
QString Resolved(const QString& path);
// Whether two names stand for the same file: one file under two names (a hard link), or reached
// through a link; names of files that do not exist stand for the same file when they resolve alike.
bool SameFile(const QString& a, const QString& b);
// The sentence for an error of the system (an errno value) met on path. A denied permission is told
// for what was denied: the file itself or its folder.
QString Reason(int osError, const QString& path);

// Copies `from` from its start into `to` (both open) and flushes it: 0, or the system's error (an
// errno value) of the read or write that failed; `readFailed` tells which of the two it was.
int CopyContents(QFileDevice& from, QFileDevice& to, bool* readFailed = nullptr);

// "There is insufficient disk space available."
QString DiskFullText();

// Makes a new file at `path` and opens it to write: the one way the program makes a file of its own
// (a save's new file, a copy of a file as it was, a backup, a staged project, a working copy, the
// settings' new file, a database of the engine's). Made exclusively (a name already taken is never
// opened, a link there never followed) and closed from its first byte: only this user may read or
// write it (mode 0600, which holds an access list its folder gives new files within that too). What
// it is given afterwards it is given by the file it stands for (PutInPlace), never by the user's
// usual mode. The descriptor (closed on exec; `readToo`: open to read it as well), or -1 with errno.
int CreateClosed(const QString& path, bool readToo = false);
// The same, opened in `file`; false with errno.
bool CreateClosed(QFile& file, const QString& path);
// Gives `fd`, a file of the program's own made by CreateClosed beside the file `path` stands for to tell
// others about that file (the lock file naming who has it open), the right to read it for whom that
// file lets read it, and nobody else; none of them may write it, its owner reads and writes it. A file
// not there yet counts as a new file of this user's. 0, or the system's error.
int LetReadWhoReads(int fd, const QString& path);
// Copies `from` (open, from its start) into a new file at `path` made by CreateClosed: 0, or the
// system's error (`readFailed`: reading `from` failed), with nothing left at `path` then; a name
// already taken is EEXIST and left alone.
int CopyClosed(QFileDevice& from, const QString& path, bool* readFailed = nullptr);

// Puts `fresh`, a whole new file made in the folder of the file `path` stands for (Resolved), in that
// file's place, as careful editors replace a file: the file's content changes, and nothing else that
// the system shows of it, for whoever saves it. A new file and a rename only where the new file can
// keep everything the old one is besides its content: its owner, group and mode, its access list and
// every other extended attribute, and its one name. Otherwise (a colleague's file in a shared folder,
// a file with a second name, an access list or an attribute this user may not give a new file) the
// old file is first copied to the backup and then written over in place, so it stays the same file:
// the room for the new content is taken before its first byte goes in (a disk that cannot take it
// leaves the file untouched), and `fresh` is given whom the file lets read it for as long as it stands
// beside it, marked as the file's (CopiesBeside), as is the copy kept until the file is whole again.
// Through a symbolic link the file it names is replaced and the link stays. `backup` (a name in the
// same folder, "" for none): the file as it was, made before anything is replaced. The backup is the
// file's as much as the file is: its owner and group read it (a backup this user makes of another
// user's file gives them by its access list what the file gave them). A backup already there that
// this user may not replace (another user's, in a shared folder whose sticky bit keeps each file its
// owner's) is written over in place where this user may write it, where it shows the copy to nobody
// the file does not show it to, and where the disk has the room for all of it before its first byte
// is written (their version is never left part-way); else the backup takes a name of this user's own
// beside it ("site (maria).BAK"); `backupMade` tells where the backup went and, where that is not its
// own name, why not, in words (whose the file there is, and the room, rights or other names that kept
// it from being written over). Returns "" when done
// (`fresh` is gone then), else why in words, with the file as it was (a write in place that failed
// part-way is put back from the backup); `fresh` is left to the caller then. A new file (nothing at
// `path`) gets the permissions the user's new files get, or, `NewFile::OwnerOnly`, its owner's alone.
enum class NewFile { Usual, OwnerOnly };
struct BackupPlaced {
    QString path;
    QString whyElsewhere;  // "" where it is the backup's own name
};
QString PutInPlace(const QString& fresh, const QString& path, const QString& backup = QString(), BackupPlaced* backupMade = nullptr,
                   NewFile newFile = NewFile::Usual);
// The backups of users' own names beside `backup` ("site (maria).BAK", "site (tomas 2).BAK"), that
// PutInPlace made where the backup's own name was another user's: each may be the latest whole
// version of the file.
QStringList OwnBackupsBeside(const QString& backup);
// Creates a new file of the program's own in the folder of the file `path` stands for, for
// PutInPlace, and opens it for writing (CreateClosed): its name, or "" with errno set.
QString CreateBeside(const QString& path, QFile& file);
// The copies of the file `path` stands for that a save writing it in place made beside it, whoever's
// run made them: the new content it was writing, and the file as it was. Where that run ended in the
// middle of the write (the file is left damaged), these are the whole versions of it.
QStringList CopiesBeside(const QString& path);
// The name of the user who owns the file at path (their number where the system names them not; ""
// where there is no file).
QString OwnerOf(const QString& path);
// The name of the user whose run made what the file at path holds: its owner, but for another
// user's backup that a save wrote over in place, which stays its owner's and is told as made by the
// user whose save wrote it ("" where there is no file).
QString MakerOf(const QString& path);
// The extended attribute that marks such a backup: the number of the user whose save wrote it. A
// file replaced by a rename (every other way a backup is made) goes with its mark.
inline constexpr char kMadeByAttribute[] = "user.tavinor.made-by";
// Removes such a file that was not put in place.
void RemoveTemporary(const QString& temporary);

// The files of the program's own that a save makes beside a user's file (CreateBeside's new file,
// PutInPlace's copy of the file as it was, a new file of the caller's): each is told to the watch
// before it is made (NoteTemporary, with the file it is for) and once it is gone (TemporaryGone: put
// in place, or removed). A run that ends in the middle of a save leaves them behind: the program
// notes them where its next start looks. Nothing is told while no watch is set.
struct TemporaryWatch {
    std::function<void(const QString& temporary, const QString& file)> made;
    std::function<void(const QString& temporary)> gone;
};
void SetTemporaryWatch(TemporaryWatch watch);
// The watch set now (for one that tells it on).
TemporaryWatch TemporaryWatchSet();
void NoteTemporary(const QString& temporary, const QString& file);
void TemporaryGone(const QString& temporary);

// Which file a path names and how it stood when looked at: another file put in its place, or the
// same file written since, gives another stamp.
struct Stamp {
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    bool operator==(const Stamp&) const = default;
};
Stamp StampOf(const QString& path);

}  // namespace files
