#include "platform/files.h"

#include "platform/filenames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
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

QString WhyNotWritable(const QString& path, Write how) {
    struct stat st {};
    if (::stat(Native(path).constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return Reason(EISDIR, path);
        // No write bit at all protects the file from everybody, the administrator included.
        if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return WriteProtectedText();
        if (!Allowed(path, W_OK)) return errno == EROFS ? ReadOnlyDiskText(FolderOf(path)) : NoWritePermissionText();
        if (how == Write::InPlace) return QString();
    } else if (errno != ENOENT) {
        return Reason(errno, path);
    }
    return WhyFolderRefuses(path);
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
    if (S_ISDIR(st.st_mode)) return Reason(EISDIR, path);
    if (!Allowed(path, R_OK)) return Reason(errno, path);
    return QString();
}

int CopyContents(QFileDevice& from, QFileDevice& to) {
    // A failed call leaves errno set; a failure without one is told as the disk's.
    auto failed = [] { return errno ? errno : EIO; };
    if (!from.seek(0)) return failed();
    while (!from.atEnd()) {
        errno = 0;
        const QByteArray chunk = from.read(1 << 20);
        if (chunk.isEmpty() && from.error() != QFileDevice::NoError) return failed();
        if (to.write(chunk) != chunk.size()) return failed();
    }
    errno = 0;
    if (!to.flush()) return failed();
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

}  // namespace files
