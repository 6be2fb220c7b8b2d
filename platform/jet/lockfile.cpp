// Lock files beside databases: who holds one, and whether that run still runs.
#include "platform/filenames.h"
#include "platform/files.h"
#include "platform/jet/jet.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMutex>
#include <QSysInfo>
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace jet {

namespace {

QString ThisHost() {
    static const QString host = QSysInfo::machineHostName();
    return host;
}

QString UserName(uid_t uid) {
    if (const passwd* pw = ::getpwuid(uid); pw && pw->pw_name) return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(uid);
}

QString ThisUser() { return UserName(::geteuid()); }

// The file's name is written in the bytes the system holds it by, whatever they are; a note is one line.
QByteArray HolderText(const QString& file, const QString& since, const QString& note) {
    QByteArray text = "Tavinor lock\n";
    text += "user=" + ThisUser().toUtf8() + '\n';
    text += "host=" + ThisHost().toUtf8() + '\n';
    text += "pid=" + QByteArray::number(static_cast<qint64>(::getpid())) + '\n';
    text += "since=" + since.toUtf8() + '\n';
    if (!file.isEmpty()) text += "file=" + filenames::Native(QFileInfo(file).absoluteFilePath()) + '\n';
    if (!note.isEmpty()) text += "note=" + QString(note).replace(QLatin1Char('\n'), QLatin1Char(' ')).toUtf8() + '\n';
    return text;
}

bool WriteHolder(int fd, const QByteArray& text) {
    return ::ftruncate(fd, 0) == 0 && ::pwrite(fd, text.constData(), text.size(), 0) == text.size();
}

LockHolder ReadHolder(int fd) {
    LockHolder h;
    QByteArray text(4096, '\0');
    const ssize_t n = ::pread(fd, text.data(), text.size(), 0);
    if (n <= 0) return h;
    text.truncate(n);
    for (const QByteArray& line : text.split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0) continue;
        const QByteArray key = line.left(eq);
        const QString value = QString::fromUtf8(line.mid(eq + 1));
        if (key == "user") h.user = value;
        else if (key == "host") h.host = value;
        else if (key == "pid") h.pid = value.toLongLong();
        else if (key == "since") h.since = value;
        else if (key == "file") h.file = filenames::FromNative(line.mid(eq + 1));
        else if (key == "note") h.note = value;
    }
    return h;
}

bool IsThisRun(const LockHolder& h) { return h.host == ThisHost() && h.pid == ::getpid(); }

// A holder named by a lock file that the system cannot tell about: a run of this machine is live
// while its process is; one of another machine cannot be looked at and counts as live.
bool NamedHolderLives(const LockHolder& h) {
    if (!h.Named()) return false;
    if (h.host != ThisHost()) return true;
    if (h.pid <= 0) return false;
    return ::kill(static_cast<pid_t>(h.pid), 0) == 0 || errno == EPERM;
}

enum class Probe { Free, Held, Unknown };

// Whether a run holds the system lock on the open file; a free lock is let go again at once.
Probe ProbeLock(int fd) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        ::flock(fd, LOCK_UN);
        return Probe::Free;
    }
    return errno == EWOULDBLOCK ? Probe::Held : Probe::Unknown;
}

bool SameFile(int fd, const QByteArray& path) {
    struct stat open {}, named {};
    if (::fstat(fd, &open) != 0 || ::stat(path.constData(), &named) != 0) return false;
    return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// The files this run locked themselves (theFileToo), by which file they are: a lock of this run's
// is no other run's, whichever name it was reached by.
// (Never destroyed: a lock held in a static object is let go at exit after them.)
using FileId = std::pair<dev_t, ino_t>;
QMutex& LockedMutex() {
    static auto* m = new QMutex;
    return *m;
}
std::multiset<FileId>& LockedByThisRun() {
    static auto* ids = new std::multiset<FileId>;
    return *ids;
}
bool IdOf(int fd, FileId& id) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    id = {st.st_dev, st.st_ino};
    return true;
}
bool LockedHere(const FileId& id) {
    QMutexLocker locker(&LockedMutex());
    return LockedByThisRun().count(id) > 0;
}

// Opens a file to lock it, never waiting (a named pipe's open would) and only a regular file; -1 else.
int OpenToLock(const QString& file) {
    const int fd = ::open(filenames::Native(file).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether another run holds the lock of the file open as fd (under whichever name it reached it).
bool FileHeldElsewhere(int fd) {
    FileId id;
    if (!IdOf(fd, id) || LockedHere(id)) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        ::flock(fd, LOCK_UN);
        return false;
    }
    return errno == EWOULDBLOCK;
}

// Who holds the file open as fd, as far as a live lock file beside it says: the lock files of the
// file's folder that guard the same file, whatever name they give it. This run's own lock files are
// not another run's: a run that reaches the file under a name of another folder has just made its
// own beside it, and the holder's lies in the folder of the name that run opened, which no one can
// find from here (it is open elsewhere, but nobody is named).
LockHolder HolderOfFile(int fd, const QString& file) {
    FileId id;
    if (!IdOf(fd, id)) return LockHolder();
    const QByteArray native = filenames::Native(QFileInfo(files::Resolved(file)).absolutePath());
    DIR* dir = ::opendir(native.constData());
    if (!dir) return LockHolder();
    LockHolder found;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!name.startsWith('.') || !name.endsWith(".ldb")) continue;
        const int look = ::open((native + '/' + name).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (look < 0) continue;
        const Probe probe = ProbeLock(look);
        const LockHolder h = ReadHolder(look);
        ::close(look);
        if (probe == Probe::Free || !h.Named() || h.file.isEmpty() || IsThisRun(h)) continue;
        struct stat st {};
        if (::stat(filenames::Native(h.file).constData(), &st) == 0 && st.st_dev == id.first && st.st_ino == id.second) {
            found = h;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

}  // namespace

FileLock::~FileLock() { Release(); }

FileLock::Outcome FileLock::Take(const QString& lockPath, const QString& file, bool ownerOnly, bool theFileToo) {
    Release();
    path_ = lockPath;
    file_ = file;
    holder_ = LockHolder();
    why_.clear();
    leftBehind_ = false;
    const Outcome outcome = TakeLockFile(ownerOnly);
    if (outcome == Outcome::HeldElsewhere || !theFileToo) return outcome;
    followsFile_ = true;
    // The file itself, whatever became of the lock file: a run that has it under another name, or
    // that could not take a lock file left behind here, holds its lock; and where this run cannot
    // take the lock file, the lock of the file alone tells the others that it is open.
    const int look = OpenToLock(file);
    if (look >= 0 && FileHeldElsewhere(look)) {
        holder_ = HolderOfFile(look, file);
        ::close(look);
        Release();
        leftBehind_ = false;
        return Outcome::HeldElsewhere;
    }
    if (look >= 0) ::close(look);
    LockTheFile();
    return outcome;
}

FileLock::Outcome FileLock::TakeLockFile(bool ownerOnly) {
    const QByteArray native = filenames::Native(path_);
    for (int attempt = 0; attempt < 5; ++attempt) {
        // One there (a run that ended left it), or a new one made as the program makes its files:
        // closed from its first byte, then readable by whom the file it guards lets read that file.
        int fd = ::open(native.constData(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
        if (fd < 0 && errno == ENOENT) {
            fd = files::CreateClosed(path_, true);
            if (fd < 0 && errno == EEXIST) continue;  // made meanwhile
        }
        if (fd < 0) {
            const int error = errno;
            // A lock file there that this user may not write (another user's on a shared folder):
            // live, or left behind by a run that ended.
            struct stat there {};
            const bool isThere = ::lstat(native.constData(), &there) == 0 && S_ISREG(there.st_mode);
            const int look = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
            LockHolder h;
            if (look >= 0) {
                const Probe probe = ProbeLock(look);
                h = ReadHolder(look);
                ::close(look);
                if (probe == Probe::Held || (probe == Probe::Unknown && NamedHolderLives(h))) {
                    holder_ = h;
                    return Outcome::HeldElsewhere;
                }
                if (::unlink(native.constData()) == 0) continue;
            }
            why_ = files::Reason(error, path_);
            // One this user may neither take over nor remove: who left it, as far as the disk tells
            // (its owner, and when it was last written where it cannot be read).
            if (isThere) {
                leftBehind_ = true;
                holder_ = h;
                holder_.owner = UserName(there.st_uid);
                if (holder_.since.isEmpty())
                    holder_.since = QDateTime::fromSecsSinceEpoch(there.st_mtim.tv_sec).toString(Qt::ISODate);
            }
            return Outcome::NotPossible;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const bool held = errno == EWOULDBLOCK;
            const LockHolder h = ReadHolder(fd);
            if (held || (NamedHolderLives(h) && !IsThisRun(h))) {
                ::close(fd);
                holder_ = h;
                return Outcome::HeldElsewhere;
            }
            // No system locks on this disk, and the run it names has ended: the file is taken over.
        }
        // Its holder may have removed the file between the open and the lock: lock the one there now.
        if (!SameFile(fd, native)) {
            ::close(fd);
            continue;
        }
        // Who left it, when it was left behind by a run that ended.
        holder_ = ReadHolder(fd);
        since_ = QDateTime::currentDateTime().toString(Qt::ISODate);
        if (!WriteHolder(fd, HolderText(file_, since_, QString()))) {
            // The lock still holds; it only names nobody (a full disk).
            qWarning("The lock file %s could not name its holder.", native.constData());
        }
        // Those who may read the file read who holds it; nobody else does. Where they cannot be
        // given that, the lock still holds: they learn that the file is open, not by whom.
        if (!ownerOnly) {
            if (const int error = files::LetReadWhoReads(fd, file_); error != 0)
                qWarning("The lock file %s could not be made readable by those who read %s: %s", native.constData(),
                         filenames::Native(file_).constData(), qUtf8Printable(files::Reason(error, file_)));
        }
        fd_ = fd;
        return Outcome::Taken;
    }
    why_ = QStringLiteral("The lock file %1 kept changing while it was being taken.").arg(path_);
    return Outcome::NotPossible;
}

void FileLock::LockTheFile() {
    UnlockTheFile();
    const int fd = OpenToLock(file_);
    if (fd < 0) return;
    FileId id;
    // Where the disk keeps no such locks (or another run got in between), the lock file alone tells.
    if (!IdOf(fd, id) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    QMutexLocker locker(&LockedMutex());
    LockedByThisRun().insert(id);
    fileFd_ = fd;
}

void FileLock::UnlockTheFile() {
    if (fileFd_ < 0) return;
    FileId id;
    if (IdOf(fileFd_, id)) {
        QMutexLocker locker(&LockedMutex());
        const auto it = LockedByThisRun().find(id);
        if (it != LockedByThisRun().end()) LockedByThisRun().erase(it);
    }
    ::close(fileFd_);
    fileFd_ = -1;
}

void FileLock::FollowFile() {
    if (followsFile_) LockTheFile();
}

void FileLock::SetNote(const QString& file, const QString& note) {
    if (fd_ < 0) return;
    file_ = file;
    if (!WriteHolder(fd_, HolderText(file, since_, note)))
        qWarning("The lock file %s could not be written.", filenames::Native(path_).constData());
}

void FileLock::Release() {
    followsFile_ = false;
    UnlockTheFile();
    if (fd_ < 0) return;
    const QByteArray native = filenames::Native(path_);
    if (SameFile(fd_, native)) ::unlink(native.constData());
    ::close(fd_);
    fd_ = -1;
}

void FileLock::Leave() {
    followsFile_ = false;
    UnlockTheFile();
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
}

bool HeldByAnotherRun(const QString& lockPath, LockHolder* holder, const QString& file) {
    const QByteArray native = filenames::Native(lockPath);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        const Probe probe = ProbeLock(fd);
        const LockHolder h = ReadHolder(fd);
        ::close(fd);
        const bool held = !IsThisRun(h) && (probe == Probe::Held || (probe == Probe::Unknown && NamedHolderLives(h)));
        if (held) {
            if (holder) *holder = h;
            return true;
        }
    }
    if (file.isEmpty()) return false;
    const int look = OpenToLock(file);
    if (look < 0) return false;
    const bool held = FileHeldElsewhere(look);
    if (held && holder) *holder = HolderOfFile(look, file);
    ::close(look);
    return held;
}

}  // namespace jet
