// The states a user's file can be in, told in words. Every place that opens, saves, copies or
// creates a user's file (a project, the settings, a log, a printed file) asks here why a file cannot
// be read or written, so that the user reads the reason in a sentence, never an error number; and
// every such place gives a new file the permissions the user's other programs give theirs.
#pragma once

#include <QFileDevice>
#include <QString>
#include <QtGlobal>

namespace files {

// How a file is written: replaced through a new file beside it (a project, the settings), which
// needs the folder as well; or written in place (a log appended to, a printed file).
enum class Write { Replace, InPlace };

// Why the file at path cannot be written (or created, when it does not exist), in a sentence; ""
// when it can. A file is write-protected when the user may not write it, and also when its mode
// gives nobody the right to write it (as text editors hold it), so that not even the administrator
// replaces it unasked.
QString WhyNotWritable(const QString& path, Write how = Write::Replace);
// Whether the file exists and is write-protected in that sense.
bool IsWriteProtected(const QString& path);
// Why the file at path cannot be read, in a sentence; "" when it can.
QString WhyNotReadable(const QString& path);
// The sentence for an error of the system (an errno value) met on path. A denied permission is told
// for what was denied: the file itself or its folder.
QString Reason(int osError, const QString& path);

// Copies `from` from its start into `to` (both open) and flushes it: 0, or the system's error (an
// errno value) of the read or write that failed.
int CopyContents(QFileDevice& from, QFileDevice& to);

// "There is insufficient disk space available."
QString DiskFullText();

// Gives `file` the permissions of the file `like` where that exists (a save onto a file keeps them),
// else those of the user's new files; both named by the bytes the system holds them by.
bool GivePermissions(const QString& file, const QString& like = QString());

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
