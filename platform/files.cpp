#include "platform/files.h"

#include "platform/filenames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

QByteArray Native(const QString& path) { return filenames::Native(path); }

QString FolderOf(const QString& path) { return QDir::toNativeSeparators(QFileInfo(path).absolutePath()); }

// Whether this process (its effective user) may do `mode` on path; errno tells why not.
bool Allowed(const QString& path, int mode) { return ::faccessat(AT_FDCWD, Native(path).constData(), mode, AT_EACCESS) == 0; }

QString WriteProtectedText() { return QStringLiteral("The file is write-protected."); }
QString NoWritePermissionText() { return QStringLiteral("You do not have permission to write the file."); }
QString FolderNotWritableText(const QString& folder) {
    return QStringLiteral("You do not have permission to write in the folder %1.").arg(folder);
}
QString ReadOnlyDiskText(const QString& folder) { return QStringLiteral("The folder %1 is on a read-only disk.").arg(folder); }
QString FolderMissingText(const QString& folder) { return QStringLiteral("The folder %1 does not exist.").arg(folder); }

// Why the folder a file goes into cannot take it; "" when it can.
QString WhyFolderRefuses(const QString& path) {
    const QString folder = FolderOf(path);
    struct stat st {};
    if (::stat(Native(folder).constData(), &st) != 0) return errno == ENOENT ? FolderMissingText(folder) : Reason(errno, folder);
    if (!S_ISDIR(st.st_mode)) return QStringLiteral("%1 is a file, not a folder.").arg(folder);
    if (!Allowed(folder, W_OK | X_OK)) return errno == EROFS ? ReadOnlyDiskText(folder) : FolderNotWritableText(folder);
    return QString();
}

}  // namespace

QString DiskFullText() { return QStringLiteral("There is insufficient disk space available."); }

QString Reason(int osError, const QString& path) {
    switch (osError) {
    case 0: return QStringLiteral("The reason was not given.");
    case ENOENT: {
        const QString folder = FolderOf(path);
        if (!QFileInfo(folder).isDir()) return FolderMissingText(folder);
        return QStringLiteral("The file does not exist.");
    }
    case EACCES:
    case EPERM: {
        // The file itself, or the folder that holds it (to create or replace a file), or a folder on
        // the way that may not be entered.
        const QFileInfo info(path);
        if (info.exists() && !info.isDir()) {
            if (!Allowed(path, R_OK)) return QStringLiteral("You do not have permission to read the file.");
            if (!Allowed(path, W_OK)) return NoWritePermissionText();
        }
        const QString folder = FolderOf(path);
        if (QFileInfo(folder).isDir() && !Allowed(folder, X_OK))
            return QStringLiteral("You do not have permission to open the folder %1.").arg(folder);
        return FolderNotWritableText(folder);
    }
    case EROFS: return ReadOnlyDiskText(FolderOf(path));
    case ENOSPC: return DiskFullText();
    case EDQUOT: return QStringLiteral("Your share of the disk (the disk quota) is used up.");
    case EISDIR: return QStringLiteral("It is a folder, not a file.");
    case ENOTDIR: return QStringLiteral("A part of the path %1 is a file, not a folder.").arg(QDir::toNativeSeparators(path));
    case ENAMETOOLONG: return QStringLiteral("The name is too long.");
    case ELOOP: return QStringLiteral("The path leads round a circle of links.");
    case EIO: return QStringLiteral("The disk could not be read or written (an input/output error).");
    case EMFILE:
    case ENFILE: return QStringLiteral("Too many files are open.");
    case EBUSY:
    case ETXTBSY: return QStringLiteral("The file is in use.");
    default: return QString::fromLocal8Bit(std::strerror(osError)) + QLatin1Char('.');
    }
}

namespace {

QString KindText(mode_t mode) {
    if (S_ISFIFO(mode)) return QStringLiteral("It is a named pipe (FIFO), not a file.");
    if (S_ISSOCK(mode)) return QStringLiteral("It is a socket, not a file.");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("It is a device, not a file.");
    if (S_ISDIR(mode)) return Reason(EISDIR, QString());
    return QString();
}

}  // namespace

QString NotAFileText(const QString& path) {
    struct stat st {};
    if (::stat(Native(path).constData(), &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) return QString();
    return KindText(st.st_mode);
}

QString WhyNotWritable(const QString& path, Write how) {
    // A link is looked through: the file it names, in its own folder, is the one written.
    const QString file = Resolved(path);
    struct stat st {};
    if (::stat(Native(file).constData(), &st) == 0) {
        // Written in place, a character device takes what is written (a printer's, /dev/null); a
        // pipe would wait for a reader, and nothing else is replaced or written but a regular file.
        if (!S_ISREG(st.st_mode) && !(how == Write::InPlace && S_ISCHR(st.st_mode))) return KindText(st.st_mode);
        // No write bit at all protects the file from everybody, the administrator included.
        if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return WriteProtectedText();
        if (!Allowed(file, W_OK)) return errno == EROFS ? ReadOnlyDiskText(FolderOf(file)) : NoWritePermissionText();
        if (how == Write::InPlace) return QString();
    } else if (errno != ENOENT) {
        return Reason(errno, path);
    }
    return WhyFolderRefuses(file);
}

bool IsWriteProtected(const QString& path) {
    struct stat st {};
    if (::stat(Native(path).constData(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
    return !Allowed(path, W_OK);
}

QString WhyNotReadable(const QString& path) {
    struct stat st {};
    if (::stat(Native(path).constData(), &st) != 0) return Reason(errno, path);
    if (!S_ISREG(st.st_mode)) return KindText(st.st_mode);
    if (!Allowed(path, R_OK)) return Reason(errno, path);
    return QString();
}

int CopyContents(QFileDevice& from, QFileDevice& to, bool* readFailed) {
    // errno is cleared before each call, so a call that fails without setting it (a seek on a
    // device) is told as the disk's failure, never as what an earlier call left there.
    auto failed = [&](bool reading) {
        if (readFailed) *readFailed = reading;
        return errno ? errno : EIO;
    };
    errno = 0;
    if (!from.seek(0)) return failed(true);
    while (!from.atEnd()) {
        errno = 0;
        const QByteArray chunk = from.read(1 << 20);
        if (chunk.isEmpty() && from.error() != QFileDevice::NoError) return failed(true);
        errno = 0;
        if (to.write(chunk) != chunk.size()) return failed(false);
    }
    errno = 0;
    if (!to.flush()) return failed(false);
    return 0;
}

namespace {

mode_t NewFileMode() {
    // The umask is read where the system shows it; changing it to learn it would race with any other
    // thread creating a file.
    mode_t mask = 022;
    QFile status(QStringLiteral("/proc/self/status"));
    bool known = false;
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (!line.startsWith("Umask:")) continue;
            bool ok = false;
            const uint value = line.mid(6).trimmed().toUInt(&ok, 8);
            if (ok) {
                mask = static_cast<mode_t>(value);
                known = true;
            }
        }
    }
    if (!known) {
        mask = ::umask(022);
        ::umask(mask);
    }
    return 0666 & ~mask;
}

}  // namespace

Stamp StampOf(const QString& path) {
    Stamp s;
    struct stat st {};
    if (::stat(Native(path).constData(), &st) != 0) return s;
    s.exists = true;
    s.device = static_cast<quint64>(st.st_dev);
    s.inode = static_cast<quint64>(st.st_ino);
    s.size = static_cast<qint64>(st.st_size);
    s.modifiedNs = static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return s;
}

bool GivePermissions(const QString& file, const QString& like) {
    struct stat st {};
    const mode_t mode = !like.isEmpty() && ::stat(Native(like).constData(), &st) == 0 ? (st.st_mode & 0777) : NewFileMode();
    return ::chmod(Native(file).constData(), mode) == 0;
}

namespace {

QByteArray FolderPart(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

QByteArray NamePart(const QByteArray& path) { return path.mid(path.lastIndexOf('/') + 1); }

QByteArray RealPath(const QByteArray& path) {
    char* real = ::realpath(path.constData(), nullptr);
    if (!real) return QByteArray();
    const QByteArray result(real);
    std::free(real);
    return result;
}

}  // namespace

QString Resolved(const QString& path) {
    if (path.isEmpty()) return path;
    QByteArray name = Native(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    if (const QByteArray real = RealPath(name); !real.isEmpty()) return filenames::FromNative(real);
    // Nothing there yet, or a link that names a file not made yet: the links are followed by hand,
    // and the folder the last one names is taken through no link.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        QByteArray target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(name.constData(), target.data(), target.size());
        if (n <= 0 || n >= target.size()) break;
        target.truncate(n);
        name = target.startsWith('/') ? target : FolderPart(name) + '/' + target;
    }
    const QByteArray folder = RealPath(FolderPart(name));
    if (folder.isEmpty()) return filenames::FromNative(name);
    return filenames::FromNative((folder == "/" ? folder : folder + '/') + NamePart(name));
}

bool SameFile(const QString& a, const QString& b) {
    struct stat sa {}, sb {};
    if (::stat(Native(a).constData(), &sa) == 0 && ::stat(Native(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return Resolved(a) == Resolved(b);
}

namespace {

// A free name for a file of the program's own in `folder` ("~tavsafe123456.tmp").
QByteArray FreeName(const QByteArray& folder, const char* stem) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = folder + '/' + stem + QByteArray::number(QRandomGenerator::global()->bounded(100000, 1000000)) + ".tmp";
        struct stat st {};
        if (::lstat(name.constData(), &st) != 0 && errno == ENOENT) return name;
    }
    return QByteArray();
}

// Writes all of fd `from` (from its start) into fd `to` from its start, cuts `to` to that length and
// has it reach the disk: 0, or the system's error.
int WriteAllOver(int from, int to) {
    if (::lseek(from, 0, SEEK_SET) < 0 || ::lseek(to, 0, SEEK_SET) < 0) return errno;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    off_t written = 0;
    for (;;) {
        const ssize_t n = ::read(from, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) break;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(to, buffer.constData() + done, size_t(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            done += w;
        }
        written += n;
    }
    if (::ftruncate(to, written) != 0) return errno;
    if (::fsync(to) != 0) return errno;
    return 0;
}

int OpenRegular(const QByteArray& name, int flags, const struct stat* same = nullptr) {
    // Never waits on a named pipe put there meanwhile, and never writes through a link put there.
    const int fd = ::open(name.constData(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (same && (st.st_dev != same->st_dev || st.st_ino != same->st_ino))) {
        ::close(fd);
        errno = EBUSY;  // another file took its place
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Gives the new file the owner, group and mode of the old one; false where the system lets the user
// keep them not all (another user's file, a group the user is not in).
bool KeepsOwnership(const QByteArray& fresh, const struct stat& old) {
    struct stat now {};
    if (::stat(fresh.constData(), &now) != 0) return false;
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) && ::chown(fresh.constData(), old.st_uid, old.st_gid) != 0)
        return false;
    if (::chmod(fresh.constData(), old.st_mode & 07777) != 0) return false;
    return ::stat(fresh.constData(), &now) == 0 && now.st_uid == old.st_uid && now.st_gid == old.st_gid &&
           (now.st_mode & 07777) == (old.st_mode & 07777);
}

// Makes `backup` a copy of the file open as `fd` (which is `old`), as the file was: its mode, and its
// group where the user may give it; where not, the group's rights are those of everybody else, so the
// copy shows nobody more than the file did. "" or why.
QString CopyToBackup(int fd, const struct stat& old, const QByteArray& backup) {
    const QByteArray temp = FreeName(FolderPart(backup), "~tavsave");
    if (temp.isEmpty()) return Reason(EEXIST, filenames::FromNative(backup));
    const int out = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) return Reason(errno, filenames::FromNative(backup));
    int error = WriteAllOver(fd, out);
    if (error == 0) {
        mode_t mode = old.st_mode & 0777;
        if (::fchown(out, static_cast<uid_t>(-1), old.st_gid) != 0) mode = (mode & 0707) | ((mode & 07) << 3);
        if (::fchmod(out, mode) != 0) error = errno;
    }
    if (::close(out) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temp.constData(), backup.constData()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temp.constData());
        return Reason(error, filenames::FromNative(backup));
    }
    return QString();
}

// Makes `backup` another name of the file (the old file itself stays the backup once the new one
// takes its name), or a copy of it where the disk keeps no second names.
QString LinkToBackup(const QByteArray& file, const struct stat& old, const QByteArray& backup) {
    const QByteArray temp = FreeName(FolderPart(backup), "~tavsave");
    if (!temp.isEmpty() && ::link(file.constData(), temp.constData()) == 0) {
        if (::rename(temp.constData(), backup.constData()) == 0) return QString();
        const int error = errno;
        ::unlink(temp.constData());
        return Reason(error, filenames::FromNative(backup));
    }
    const int fd = OpenRegular(file, O_RDONLY, &old);
    if (fd < 0) return Reason(errno, filenames::FromNative(file));
    const QString why = CopyToBackup(fd, old, backup);
    ::close(fd);
    return why;
}

QString BackupFailure(const QByteArray& backup, const QString& why) {
    return QStringLiteral("The backup %1 could not be made, so the file was not replaced.\n%2")
        .arg(QDir::toNativeSeparators(filenames::FromNative(backup)), why);
}

}  // namespace

QString CreateBeside(const QString& path, QFile& file) {
    const QByteArray folder = FolderPart(Native(Resolved(path)));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = FreeName(folder, "~tavsave");
        if (name.isEmpty()) break;
        const QString fresh = filenames::FromNative(name);
        if (filenames::CreateToWrite(file, fresh)) return fresh;
        if (errno != EEXIST) return QString();
    }
    errno = EEXIST;
    return QString();
}

QString PutInPlace(const QString& fresh, const QString& path, const QString& backup) {
    const QByteArray freshName = Native(fresh);
    const QByteArray file = Native(Resolved(path));
    const QByteArray backupName = backup.isEmpty() ? QByteArray() : Native(backup);
    struct stat old {};
    if (::lstat(file.constData(), &old) != 0) {
        if (errno != ENOENT) return Reason(errno, path);
        // A new file, with the permissions `fresh` was given.
        if (::rename(freshName.constData(), file.constData()) != 0) return Reason(errno, path);
        return QString();
    }
    if (!S_ISREG(old.st_mode)) return KindText(old.st_mode);

    if (old.st_nlink == 1 && KeepsOwnership(freshName, old)) {
        if (!backupName.isEmpty()) {
            if (const QString why = LinkToBackup(file, old, backupName); !why.isEmpty()) return BackupFailure(backupName, why);
        }
        if (::rename(freshName.constData(), file.constData()) != 0) return Reason(errno, path);
        return QString();
    }

    // Written in place, so the file stays the one its owner, its group and its other names know. What
    // it was is copied first: to the backup, or to a copy of the program's own kept only until the
    // file is whole again.
    const int in = OpenRegular(freshName, O_RDONLY);
    if (in < 0) return Reason(errno, fresh);
    const int out = OpenRegular(file, O_RDWR, &old);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return Reason(error, path);
    }
    const QByteArray safety = backupName.isEmpty() ? FreeName(FolderPart(file), "~tavsafe") : backupName;
    QString why = safety.isEmpty() ? Reason(EEXIST, path) : CopyToBackup(out, old, safety);
    if (!why.isEmpty()) {
        ::close(in);
        ::close(out);
        return BackupFailure(safety, why);
    }
    const int error = WriteAllOver(in, out);
    ::close(in);
    if (error != 0) {
        // Put back as it was; where even that fails, the copy made first holds it and stays.
        const int keep = OpenRegular(safety, O_RDONLY);
        const int back = keep < 0 ? errno : WriteAllOver(keep, out);
        if (keep >= 0) ::close(keep);
        ::close(out);
        why = Reason(error, path);
        if (back != 0)
            return why + QLatin1Char('\n') +
                   QStringLiteral("The file could not be put back as it was: its previous content is in %1.")
                       .arg(QDir::toNativeSeparators(filenames::FromNative(safety)));
        if (backupName.isEmpty()) ::unlink(safety.constData());
        return why;
    }
    if (::close(out) != 0) {
        why = Reason(errno, path);
        return why;
    }
    if (backupName.isEmpty()) ::unlink(safety.constData());
    ::unlink(freshName.constData());
    return QString();
}

}  // namespace files
