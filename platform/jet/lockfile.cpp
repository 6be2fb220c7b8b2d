// Lock files beside databases: who holds one, and whether that run still runs.
#include "platform/filenames.h"
#include "platform/files.h"
#include "platform/jet/jet.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSysInfo>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jet {

namespace {

QString ThisHost() {
    static const QString host = QSysInfo::machineHostName();
    return host;
}

QString ThisUser() {
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name) return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(::geteuid());
}

QByteArray HolderText(const QString& file) {
    QByteArray text = "Tavinor lock\n";
    text += "user=" + ThisUser().toUtf8() + '\n';
    text += "host=" + ThisHost().toUtf8() + '\n';
    text += "pid=" + QByteArray::number(static_cast<qint64>(::getpid())) + '\n';
    text += "since=" + QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8() + '\n';
    text += "file=" + file.toUtf8() + '\n';
    return text;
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
        else if (key == "file") h.file = value;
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

}  // namespace

FileLock::~FileLock() { Release(); }

FileLock::Outcome FileLock::Take(const QString& lockPath, const QString& file, bool ownerOnly) {
    Release();
    path_ = lockPath;
    holder_ = LockHolder();
    why_.clear();
    const QByteArray native = filenames::Native(path_);
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, ownerOnly ? 0600 : 0666);
        if (fd < 0) {
            const int error = errno;
            // A lock file there that this user may not write (another user's on a shared folder):
            // live, or left behind by a run that ended.
            const int look = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
            if (look >= 0) {
                const Probe probe = ProbeLock(look);
                const LockHolder h = ReadHolder(look);
                ::close(look);
                if (probe == Probe::Held || (probe == Probe::Unknown && NamedHolderLives(h))) {
                    holder_ = h;
                    return Outcome::HeldElsewhere;
                }
                if (::unlink(native.constData()) == 0) continue;
            }
            why_ = files::Reason(error, path_);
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
        const QByteArray text = HolderText(QFileInfo(file).absoluteFilePath());
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, text.constData(), text.size(), 0) != text.size()) {
            // The lock still holds; it only names nobody (a full disk).
            qWarning("The lock file %s could not name its holder.", native.constData());
        }
        fd_ = fd;
        return Outcome::Taken;
    }
    why_ = QStringLiteral("The lock file %1 kept changing while it was being taken.").arg(path_);
    return Outcome::NotPossible;
}

void FileLock::Release() {
    if (fd_ < 0) return;
    const QByteArray native = filenames::Native(path_);
    if (SameFile(fd_, native)) ::unlink(native.constData());
    ::close(fd_);
    fd_ = -1;
}

bool HeldByAnotherRun(const QString& lockPath, LockHolder* holder) {
    const QByteArray native = filenames::Native(lockPath);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const Probe probe = ProbeLock(fd);
    const LockHolder h = ReadHolder(fd);
    ::close(fd);
    const bool held = !IsThisRun(h) && (probe == Probe::Held || (probe == Probe::Unknown && NamedHolderLives(h)));
    if (held && holder) *holder = h;
    return held;
}

}  // namespace jet
