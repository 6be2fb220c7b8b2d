#include "platform/files.h"

#include "platform/filenames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/posix_acl.h>
#include <linux/posix_acl_xattr.h>
#include <map>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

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

int CreateClosed(const QString& path, bool readToo) {
    const int fd = ::open(Native(path).constData(), (readToo ? O_RDWR : O_WRONLY) | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // (A umask that takes the owner's own rights away would leave a file its maker cannot open again.)
    if (fd >= 0) ::fchmod(fd, 0600);
    return fd;
}

bool CreateClosed(QFile& file, const QString& path) {
    const int fd = CreateClosed(path);
    if (fd < 0) return false;
    if (!filenames::HoldsForeignBytes(path)) file.setFileName(path);  // for what tells of the file later
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        const int error = errno ? errno : EIO;
        ::close(fd);
        ::unlink(Native(path).constData());
        errno = error;
        return false;
    }
    return true;
}

int CopyClosed(QFileDevice& from, const QString& path, bool* readFailed) {
    if (readFailed) *readFailed = false;
    QFile to;
    if (!CreateClosed(to, path)) return errno ? errno : EIO;
    const int error = CopyContents(from, to, readFailed);
    to.close();
    if (error != 0) ::unlink(Native(path).constData());
    return error;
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

TemporaryWatch& Watch() {
    static TemporaryWatch watch;
    return watch;
}

}  // namespace

void SetTemporaryWatch(TemporaryWatch watch) { Watch() = std::move(watch); }

TemporaryWatch TemporaryWatchSet() { return Watch(); }

void NoteTemporary(const QString& temporary, const QString& file) {
    if (Watch().made) Watch().made(temporary, file);
}

void TemporaryGone(const QString& temporary) {
    if (Watch().gone) Watch().gone(temporary);
}

namespace {

void NoteTemporary(const QByteArray& temporary, const QByteArray& file) {
    files::NoteTemporary(filenames::FromNative(temporary), filenames::FromNative(file));
}
void TemporaryGone(const QByteArray& temporary) { files::TemporaryGone(filenames::FromNative(temporary)); }

// A free name for a file of the program's own in `folder` ("~tavsafe123456.tmp").
QByteArray FreeName(const QByteArray& folder, const char* stem) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = folder + '/' + stem + QByteArray::number(QRandomGenerator::global()->bounded(100000, 1000000)) + ".tmp";
        struct stat st {};
        if (::lstat(name.constData(), &st) != 0 && errno == ENOENT) return name;
    }
    return QByteArray();
}

// Takes the room for the first `size` bytes of the open file `fd` on its disk before anything is
// written there, leaving what it holds and its length as they are: 0, or why not (ENOSPC, EDQUOT; the
// system's "not supported" where the disk reserves no room ahead).
int Reserve(int fd, off_t size) {
    if (size <= 0) return 0;
    for (;;) {
        if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) == 0) return 0;
        if (errno != EINTR) return errno;
    }
}
bool ReservesNothing(int error) { return error == EOPNOTSUPP || error == ENOSYS; }

// Writes all of fd `from` (from its start) into fd `to` from its start, cuts `to` to that length and
// has it reach the disk: 0, or the system's error. The room is taken first, so that a disk that
// cannot take all of it fails before the first byte, with `to` as it was (`touched` false).
int WriteAllOver(int from, int to, bool* touched = nullptr) {
    if (touched) *touched = false;
    struct stat source {};
    if (::fstat(from, &source) != 0) return errno;
    if (const int error = Reserve(to, source.st_size); error != 0 && !ReservesNothing(error)) return error;
    if (::lseek(from, 0, SEEK_SET) < 0 || ::lseek(to, 0, SEEK_SET) < 0) return errno;
    if (touched) *touched = true;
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

// Opens the regular file that is there to read it (O_RDONLY) or to write it in place (O_RDWR); never
// one made meanwhile: -1 with errno.
int OpenRegular(const QByteArray& name, int flags, const struct stat* same = nullptr) {
    // Never waits on a named pipe put there meanwhile, and never writes through a link put there.
    const int fd = (flags & O_ACCMODE) == O_RDONLY ? ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK)
                                                    : ::open(name.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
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

// ---- what a file is besides its content --------------------------------------------------------

constexpr char kAccessList[] = "system.posix_acl_access";

// Every extended attribute of a file that this process may see, by name: the user's own (user.*),
// the access list, a security label. False where they cannot be read (none kept is no failure).
using Attributes = std::map<QByteArray, QByteArray>;
bool ReadAttributes(int fd, const QByteArray& path, Attributes& out) {
    // Through the open file, or by the name (which needs no right to read the file).
    const auto list = [&](char* names, size_t size) {
        return fd >= 0 ? ::flistxattr(fd, names, size) : ::llistxattr(path.constData(), names, size);
    };
    const auto get = [&](const char* name, void* value, size_t size) {
        return fd >= 0 ? ::fgetxattr(fd, name, value, size) : ::lgetxattr(path.constData(), name, value, size);
    };
    out.clear();
    QByteArray names;
    for (int attempt = 0;; ++attempt) {
        const ssize_t size = list(nullptr, 0);
        if (size < 0) return errno == ENOTSUP;
        names.resize(size);
        const ssize_t got = size == 0 ? 0 : list(names.data(), size_t(names.size()));
        if (got >= 0) {
            names.truncate(got);
            break;
        }
        if (errno != ERANGE || attempt == 5) return false;  // (another list was written meanwhile)
    }
    for (const QByteArray& name : names.split('\0')) {
        if (name.isEmpty()) continue;
        for (int attempt = 0;; ++attempt) {
            const ssize_t size = get(name.constData(), nullptr, 0);
            if (size < 0) {
                if (errno == ENODATA) break;  // removed meanwhile
                return false;
            }
            QByteArray value(size, '\0');
            const ssize_t got = size == 0 ? 0 : get(name.constData(), value.data(), size_t(value.size()));
            if (got >= 0) {
                value.truncate(got);
                out[name] = value;
                break;
            }
            if (errno != ERANGE || attempt == 5) return false;
        }
    }
    return true;
}

// An access list, as the system keeps it in its attribute.
struct AclEntry {
    quint16 tag;
    quint16 perm;
    quint32 id;
};
std::vector<AclEntry> ParseAcl(const QByteArray& value) {
    std::vector<AclEntry> entries;
    if (value.size() < 4 || (value.size() - 4) % 8 != 0 || qFromLittleEndian<quint32>(value.constData()) != POSIX_ACL_XATTR_VERSION)
        return entries;
    for (qsizetype at = 4; at < value.size(); at += 8)
        entries.push_back({qFromLittleEndian<quint16>(value.constData() + at), qFromLittleEndian<quint16>(value.constData() + at + 2),
                           qFromLittleEndian<quint32>(value.constData() + at + 4)});
    return entries;
}
QByteArray AclValue(std::vector<AclEntry> entries) {
    // The system takes the entries in the order of their kinds, and named ones by their numbers.
    std::sort(entries.begin(), entries.end(), [](const AclEntry& a, const AclEntry& b) { return a.tag != b.tag ? a.tag < b.tag : a.id < b.id; });
    QByteArray value(4 + 8 * qsizetype(entries.size()), '\0');
    qToLittleEndian<quint32>(POSIX_ACL_XATTR_VERSION, value.data());
    qsizetype at = 4;
    for (const AclEntry& e : entries) {
        qToLittleEndian<quint16>(e.tag, value.data() + at);
        qToLittleEndian<quint16>(e.perm, value.data() + at + 2);
        qToLittleEndian<quint32>(e.id, value.data() + at + 4);
        at += 8;
    }
    return value;
}

// The access list for a copy of the file (`old`, with its access list in `attributes` if it has one)
// that is this user's where not `ownerGiven`, and in the group of the file only where `groupGiven`:
// the file's owner and group get on the copy what they had on the file, this user's group no more
// than everybody, and nobody anything they did not have.
QByteArray AclForCopy(const struct stat& old, const Attributes& attributes, bool ownerGiven, bool groupGiven) {
    std::vector<AclEntry> entries;
    if (const auto it = attributes.find(kAccessList); it != attributes.end()) entries = ParseAcl(it->second);
    if (entries.empty())
        entries = {{ACL_USER_OBJ, quint16((old.st_mode >> 6) & 7), quint32(ACL_UNDEFINED_ID)},
                   {ACL_GROUP_OBJ, quint16((old.st_mode >> 3) & 7), quint32(ACL_UNDEFINED_ID)},
                   {ACL_OTHER, quint16(old.st_mode & 7), quint32(ACL_UNDEFINED_ID)}};
    quint16 owner = 0, other = 0, mask = quint16((old.st_mode >> 3) & 7);
    for (const AclEntry& e : entries) {
        if (e.tag == ACL_USER_OBJ) owner = e.perm;
        else if (e.tag == ACL_OTHER) other = e.perm;
        else if (e.tag == ACL_MASK) mask = e.perm;
    }
    // What each of the group's class could do on the file (its entry within the mask); the mask is
    // made anew from those, so that it gives nobody more.
    std::vector<AclEntry> copy;
    quint16 group = 0;
    for (AclEntry e : entries) {
        if (e.tag == ACL_MASK) continue;
        if (e.tag == ACL_GROUP_OBJ || e.tag == ACL_USER || e.tag == ACL_GROUP) e.perm &= mask;
        if (e.tag == ACL_GROUP_OBJ) group = e.perm;
        copy.push_back(e);
    }
    const auto named = [&](quint16 tag, quint32 id, quint16 perm) {
        for (AclEntry& e : copy)
            if (e.tag == tag && e.id == id) {
                e.perm |= perm;
                return;
            }
        copy.push_back({tag, perm, id});
    };
    if (!ownerGiven) named(ACL_USER, quint32(old.st_uid), owner);
    if (!groupGiven) {
        named(ACL_GROUP, quint32(old.st_gid), group);
        for (AclEntry& e : copy)
            if (e.tag == ACL_GROUP_OBJ) e.perm = other & group;
    }
    quint16 newMask = 0;
    for (const AclEntry& e : copy)
        if (e.tag == ACL_GROUP_OBJ || e.tag == ACL_USER || e.tag == ACL_GROUP) newMask |= e.perm;
    copy.push_back({ACL_MASK, newMask, quint32(ACL_UNDEFINED_ID)});
    return AclValue(copy);
}

// Gives the new file `fresh` everything the old file (`old`, `attributes`) is besides its content:
// owner, group, mode, access list and every other extended attribute; false where the system lets
// this user keep them not all (another user's file, a group the user is not in, a label the user may
// not give), and the file is then written in place instead.
bool KeepsEverything(const QByteArray& fresh, const struct stat& old, const Attributes& attributes) {
    const int fd = OpenRegular(fresh, O_RDONLY);
    if (fd < 0) return false;
    const auto done = [fd](bool kept) {
        ::close(fd);
        return kept;
    };
    struct stat now {};
    if (::fstat(fd, &now) != 0) return done(false);
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0) return done(false);
    Attributes has;
    if (!ReadAttributes(fd, fresh, has)) return done(false);
    // What the new file has of its own (an access list its folder gives new files) goes; what the
    // old one has comes, the access list before the mode, which then sets its mask as it was.
    for (const auto& [name, value] : has)
        if (!attributes.count(name) && ::fremovexattr(fd, name.constData()) != 0) return done(false);
    for (const auto& [name, value] : attributes) {
        const auto it = has.find(name);
        if ((it == has.end() || it->second != value) && ::fsetxattr(fd, name.constData(), value.constData(), size_t(value.size()), 0) != 0)
            return done(false);
    }
    if (::fchmod(fd, old.st_mode & 07777) != 0) return done(false);
    Attributes kept;
    return done(::fstat(fd, &now) == 0 && now.st_uid == old.st_uid && now.st_gid == old.st_gid &&
                (now.st_mode & 07777) == (old.st_mode & 07777) && ReadAttributes(fd, fresh, kept) && kept == attributes);
}

// The rights of the mode's group class that the access list `entries` gives the file's own group:
// its entry within the mask.
quint16 OwnGroupRights(const std::vector<AclEntry>& entries, mode_t mode) {
    quint16 group = quint16((mode >> 3) & 7), mask = 7;
    for (const AclEntry& e : entries) {
        if (e.tag == ACL_GROUP_OBJ) group = e.perm;
        else if (e.tag == ACL_MASK) mask = e.perm;
    }
    return group & mask;
}

// Gives `out`, a copy of the file (`old`, `attributes`) this user made, what the file is as far as
// the system lets this user: its owner and group (the administrator's copy), else its group; its
// mode, access list and attributes. Where the owner or the group cannot be given, the access list
// gives them what they had on the file, so that the file's owner and group read (and write) its
// copy; where the disk keeps no access lists, the group's rights are those of everybody else, so that
// the copy shows nobody more than the file did. The copy is closed until then (CreateClosed), and no
// step on the way opens it wider than the file: an access list its folder gave it goes, and the
// list it is given comes before the mode that would otherwise widen its mask. 0 or the system's error.
int GiveCopyWhatTheFileIs(int out, const struct stat& old, const Attributes& attributes) {
    bool ownerGiven = ::fchown(out, old.st_uid, old.st_gid) == 0 || ::geteuid() == old.st_uid;
    struct stat now {};
    if (::fstat(out, &now) != 0) return errno;
    ownerGiven = ownerGiven && now.st_uid == old.st_uid;
    const bool groupGiven = now.st_gid == old.st_gid || ::fchown(out, static_cast<uid_t>(-1), old.st_gid) == 0;
    for (const auto& [name, value] : attributes) {
        // (The user's own attributes go with the copy where they can; a label the user may not give
        // is the disk's to give.)
        if (name != kAccessList) ::fsetxattr(out, name.constData(), value.constData(), size_t(value.size()), 0);
    }
    const mode_t mode = old.st_mode & 0777;
    const auto list = attributes.find(kAccessList);
    if (ownerGiven && groupGiven) {
        if (list == attributes.end()) {
            if (::fremovexattr(out, kAccessList) != 0 && errno != ENODATA && errno != ENOTSUP) return errno;
            return ::fchmod(out, mode) != 0 ? errno : 0;
        }
        if (::fsetxattr(out, kAccessList, list->second.constData(), size_t(list->second.size()), 0) == 0)
            return ::fchmod(out, mode) != 0 ? errno : 0;
        // Without the list, the group's bits would give the file's own group what its mask allows
        // others of the group: only what the list gave the group itself.
        const mode_t narrowed = (mode & 0707) | mode_t(OwnGroupRights(ParseAcl(list->second), old.st_mode) << 3);
        return ::fchmod(out, narrowed) != 0 ? errno : 0;
    }
    const QByteArray acl = AclForCopy(old, attributes, ownerGiven, groupGiven);
    if (::fsetxattr(out, kAccessList, acl.constData(), size_t(acl.size()), 0) == 0) return 0;
    // No access lists on this disk (nor one from the folder, then).
    const quint16 group = list == attributes.end() ? quint16((mode >> 3) & 7) : OwnGroupRights(ParseAcl(list->second), old.st_mode);
    const mode_t narrowed = (mode & 0707) | mode_t((groupGiven ? group : quint16(mode & 07 & group)) << 3);
    return ::fchmod(out, narrowed) != 0 ? errno : 0;
}

// The mark of a file of the program's own that a write in place of a user's file leaves beside it
// while it stands (the new content, the file as it was): the name of the file it is for.
constexpr char kCopyOf[] = "user.tavinor.copy-of";
void MarkAsCopyOf(int fd, const QByteArray& file) {
    const QByteArray name = NamePart(file);
    // (A disk that keeps no attributes leaves it unmarked: only the run that made it then knows it.)
    if (::fsetxattr(fd, kCopyOf, name.constData(), size_t(name.size()), 0) != 0 && errno != ENOTSUP)
        qWarning("A save's copy of %s could not be marked as the file's (%s): only this run knows it.", file.constData(),
                 std::strerror(errno));
}

// Makes a copy of the file open as `fd` (which is `old`, `attributes`) beside `file` under a free name
// of the program's own (`stem`), as the file was (GiveCopyWhatTheFileIs), and marked as the file's
// where `marked`: its name, or "" with `why`.
QByteArray CopyOfFile(int fd, const struct stat& old, const Attributes& attributes, const QByteArray& file, const char* stem,
                      bool marked, QString& why) {
    const QByteArray temp = FreeName(FolderPart(file), stem);
    if (temp.isEmpty()) {
        why = Reason(EEXIST, filenames::FromNative(file));
        return QByteArray();
    }
    NoteTemporary(temp, file);
    const int out = CreateClosed(filenames::FromNative(temp));
    if (out < 0) {
        why = Reason(errno, filenames::FromNative(temp));
        TemporaryGone(temp);
        return QByteArray();
    }
    int error = WriteAllOver(fd, out);
    if (error == 0) error = GiveCopyWhatTheFileIs(out, old, attributes);
    if (error == 0 && marked) MarkAsCopyOf(out, file);
    if (::close(out) != 0 && error == 0) error = errno;
    if (error != 0) {
        ::unlink(temp.constData());
        TemporaryGone(temp);
        why = Reason(error, filenames::FromNative(temp));
        return QByteArray();
    }
    return temp;
}

// Whether a rename onto a name failed for whose the file there is (another user's, in a folder whose
// sticky bit keeps each file its owner's), not for the disk or for what it is (a folder there is told).
bool NotOursToReplace(int error) { return error == EPERM || error == EACCES; }

QByteArray ThisUsersName() {
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name && *pw->pw_name) return QByteArray(pw->pw_name);
    return QByteArray::number(static_cast<qulonglong>(::geteuid()));
}

// "site (maria).BAK", "site (maria 2).BAK": a backup name of this user's own beside `backup`.
QByteArray OwnBackupName(const QByteArray& backup, int n) {
    const QByteArray name = NamePart(backup);
    const qsizetype dot = name.lastIndexOf('.');
    const QByteArray tag = " (" + ThisUsersName() + (n > 1 ? ' ' + QByteArray::number(n) : QByteArray()) + ')';
    const QByteArray own = dot > 0 ? name.left(dot) + tag + name.mid(dot) : name + tag;
    return FolderPart(backup) + '/' + own;
}

// Who may read a file, as the system decides it: its owner, group and access list (or its mode's
// three classes where it has none).
struct ReadRights {
    uid_t owner = 0;
    gid_t group = 0;
    std::vector<AclEntry> entries;
};
ReadRights RightsOf(int fd, const struct stat& st) {
    ReadRights rights{st.st_uid, st.st_gid, {}};
    if (const ssize_t size = ::fgetxattr(fd, kAccessList, nullptr, 0); size > 0) {
        QByteArray list(size, '\0');
        const ssize_t n = ::fgetxattr(fd, kAccessList, list.data(), size_t(list.size()));
        if (n > 0) rights.entries = ParseAcl(list.left(n));
    }
    if (rights.entries.empty())
        rights.entries = {{ACL_USER_OBJ, quint16((st.st_mode >> 6) & 7), quint32(ACL_UNDEFINED_ID)},
                          {ACL_GROUP_OBJ, quint16((st.st_mode >> 3) & 7), quint32(ACL_UNDEFINED_ID)},
                          {ACL_OTHER, quint16(st.st_mode & 7), quint32(ACL_UNDEFINED_ID)}};
    return rights;
}

// Whether the user `uid`, a member of `groups`, may read a file of these rights: its owner by the
// owner's entry, a user it names by that entry, a member of a group it names (its own group among
// them) by any such entry, everybody else by the last one.
bool LetsRead(const ReadRights& rights, uid_t uid, const std::vector<gid_t>& groups) {
    quint16 mask = 7;
    for (const AclEntry& e : rights.entries)
        if (e.tag == ACL_MASK) mask = e.perm;
    const auto entry = [&](quint16 tag) {
        for (const AclEntry& e : rights.entries)
            if (e.tag == tag) return e.perm;
        return quint16(0);
    };
    if (uid == rights.owner) return entry(ACL_USER_OBJ) & 4;
    for (const AclEntry& e : rights.entries)
        if (e.tag == ACL_USER && e.id == uid) return e.perm & mask & 4;
    const auto member = [&](gid_t g) { return std::find(groups.begin(), groups.end(), g) != groups.end(); };
    bool inAGroup = false;
    for (const AclEntry& e : rights.entries) {
        if ((e.tag == ACL_GROUP_OBJ && member(rights.group)) || (e.tag == ACL_GROUP && member(gid_t(e.id)))) {
            inAGroup = true;
            if (e.perm & mask & 4) return true;
        }
    }
    return !inAGroup && (entry(ACL_OTHER) & 4);
}

// Whether a file of the rights `copy` lets nobody read it whom a file of the rights `file` does not:
// tried for each user and group either names (a user with the groups the system lists for them), a
// member of each such group alone, and anybody else.
bool ShowsNoMore(const ReadRights& copy, const ReadRights& file) {
    std::vector<uid_t> users{copy.owner, file.owner};
    std::vector<gid_t> groups{copy.group, file.group};
    for (const ReadRights* r : {&copy, &file})
        for (const AclEntry& e : r->entries) {
            if (e.tag == ACL_USER) users.push_back(uid_t(e.id));
            else if (e.tag == ACL_GROUP) groups.push_back(gid_t(e.id));
        }
    const auto same = [&](uid_t uid, const std::vector<gid_t>& in) { return !LetsRead(copy, uid, in) || LetsRead(file, uid, in); };
    for (const uid_t uid : users) {
        std::vector<gid_t> in;
        if (const passwd* pw = ::getpwuid(uid)) {
            int n = 64;
            in.resize(size_t(n));
            if (::getgrouplist(pw->pw_name, pw->pw_gid, in.data(), &n) < 0) {
                in.resize(size_t(n));
                ::getgrouplist(pw->pw_name, pw->pw_gid, in.data(), &n);
            }
            in.resize(size_t(std::max(n, 0)));
        }
        if (!same(uid, in)) return false;
    }
    const uid_t anybody = uid_t(-2);  // a user neither names
    for (const gid_t g : groups)
        if (!same(anybody, {g})) return false;
    return same(anybody, {});
}

// Writes the copy `temp` over `backup`, another user's backup that this user may write but not
// replace, in place: only where it is one file under one name, shows the copy to nobody `temp` does
// not show it to, and its disk has the room for all of the copy before the first byte goes in, so
// that their version is never left part-way. "" when written; else why not, in a sentence, with
// `backup` as it was unless `touched`.
QString WriteOverTheirs(const QByteArray& temp, const QByteArray& backup, bool& touched) {
    touched = false;
    const int from = OpenRegular(temp, O_RDONLY);
    if (from < 0) return Reason(errno, filenames::FromNative(temp));
    const int to = OpenRegular(backup, O_RDWR);
    if (to < 0) {
        const int error = errno;
        ::close(from);
        return NotOursToReplace(error) ? QStringLiteral("You do not have permission to write it either.")
                                       : Reason(error, filenames::FromNative(backup));
    }
    struct stat theirs {}, copy {};
    QString why;
    int error = 0;
    if (::fstat(to, &theirs) != 0 || ::fstat(from, &copy) != 0) {
        error = errno;
    } else if (theirs.st_nlink != 1) {
        why = QStringLiteral("It has other names too, which writing over it would change as well.");
    } else if (!ShowsNoMore(RightsOf(to, theirs), RightsOf(from, copy))) {
        why = QStringLiteral("Writing over it would show the project to people who may not read the project file.");
    } else if ((error = Reserve(to, copy.st_size)) != 0) {
        // (Nothing of theirs was touched: the room is taken before the first byte.)
        why = error == ENOSPC   ? QStringLiteral("The disk has not the room to write over it whole.")
              : error == EDQUOT ? QStringLiteral("Your share of the disk (the disk quota) has not the room to write over it whole.")
                                : QString();
        if (!why.isEmpty()) error = 0;
    } else {
        error = WriteAllOver(from, to, &touched);
        // Theirs still, but this save made what it holds (a disk that keeps no attributes leaves it
        // unmarked: its maker is then told as its owner).
        const QByteArray maker = QByteArray::number(quint64(::geteuid()));
        if (error == 0 && ::fsetxattr(to, kMadeByAttribute, maker.constData(), size_t(maker.size()), 0) != 0) {
            // Its maker is then told as its owner: an old mark there goes, else it would name the
            // user whose save wrote it before.
            const int unmarked = errno;
            if (unmarked != ENOTSUP) {
                qWarning("The backup %s could not be marked as made by this user's save (%s).", backup.constData(), std::strerror(unmarked));
                ::fremovexattr(to, kMadeByAttribute);
            }
        }
    }
    if (::close(to) != 0 && error == 0 && why.isEmpty()) error = errno;
    ::close(from);
    if (error != 0) why = Reason(error, filenames::FromNative(backup));
    return why;
}

// Puts `temp`, the copy of the file as it was, in the place of the backup: renamed onto its name. A
// backup there that is not this user's to replace (another user's, in a shared folder whose sticky
// bit keeps each file its owner's) is written over in place where that can be done whole and shows it
// to nobody more (WriteOverTheirs), else the copy takes a name of this user's own beside it; `placed`
// tells where it went, and `elsewhere` why not under the backup's name. "" or why.
QString PlaceBackup(const QByteArray& temp, const QByteArray& backup, QByteArray& placed, QString* elsewhere = nullptr) {
    if (::rename(temp.constData(), backup.constData()) == 0) {
        TemporaryGone(temp);
        placed = backup;
        return QString();
    }
    int error = errno;
    if (NotOursToReplace(error)) {
        bool touched = false;
        const QString notOver = WriteOverTheirs(temp, backup, touched);
        if (notOver.isEmpty()) {
            ::unlink(temp.constData());
            TemporaryGone(temp);
            placed = backup;
            return QString();
        }
        for (int n = 1; n <= 20; ++n) {
            const QByteArray own = OwnBackupName(backup, n);
            if (::rename(temp.constData(), own.constData()) == 0) {
                TemporaryGone(temp);
                placed = own;
                if (elsewhere)
                    *elsewhere = QStringLiteral("It is another user's file in a shared folder, which you may not replace. ") + notOver;
                return QString();
            }
            error = errno;
            if (!NotOursToReplace(error)) break;
        }
    }
    ::unlink(temp.constData());
    TemporaryGone(temp);
    return Reason(error, filenames::FromNative(backup));
}

// Makes `backup` another name of the file (the old file itself stays the backup once the new one
// takes its name), or a copy of it where the disk keeps no second names.
QString LinkToBackup(const QByteArray& file, const struct stat& old, const Attributes& attributes, const QByteArray& backup,
                     QByteArray& placed, QString* elsewhere) {
    const QByteArray temp = FreeName(FolderPart(backup), "~tavsave");
    if (!temp.isEmpty()) {
        NoteTemporary(temp, file);
        if (::link(file.constData(), temp.constData()) == 0) return PlaceBackup(temp, backup, placed, elsewhere);
        TemporaryGone(temp);
    }
    const int fd = OpenRegular(file, O_RDONLY, &old);
    if (fd < 0) return Reason(errno, filenames::FromNative(file));
    QString why;
    const QByteArray copy = CopyOfFile(fd, old, attributes, file, "~tavsave", false, why);
    ::close(fd);
    return copy.isEmpty() ? why : PlaceBackup(copy, backup, placed, elsewhere);
}

QString BackupFailure(const QByteArray& backup, const QString& why) {
    return QStringLiteral("The backup %1 could not be made, so the file was not replaced.\n%2")
        .arg(QDir::toNativeSeparators(filenames::FromNative(backup)), why);
}

}  // namespace

int LetReadWhoReads(int fd, const QString& path) {
    const QByteArray file = Native(Resolved(path));
    // What the file is, or a new file of this user's where there is none yet.
    struct stat old {};
    Attributes attributes;
    if (::stat(file.constData(), &old) == 0) {
        Attributes all;
        if (ReadAttributes(-1, file, all))
            if (const auto it = all.find(kAccessList); it != all.end()) {
                // Reading only, for each whom the file's list names.
                std::vector<AclEntry> entries = ParseAcl(it->second);
                for (AclEntry& e : entries) e.perm &= 4;
                if (!entries.empty()) attributes[kAccessList] = AclValue(entries);
            }
    } else if (errno == ENOENT) {
        old.st_mode = S_IFREG | NewFileMode();
        old.st_uid = ::geteuid();
        old.st_gid = ::getegid();
    } else {
        return errno;
    }
    old.st_mode = (old.st_mode & ~mode_t(07777)) | (old.st_mode & 0444);
    struct stat now {};
    if (::fstat(fd, &now) != 0) return errno;
    // The file's owner reads it through the list where this file is another user's; its group is the
    // file's where this user may give it that.
    const bool ownerGiven = now.st_uid == old.st_uid;
    const bool groupGiven = now.st_gid == old.st_gid || ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
    const auto list = attributes.find(kAccessList);
    const quint16 other = quint16(old.st_mode & 04);
    const quint16 group = list == attributes.end() ? quint16((old.st_mode >> 3) & 04) : OwnGroupRights(ParseAcl(list->second), old.st_mode);
    if (ownerGiven && groupGiven && list == attributes.end()) {
        if (::fremovexattr(fd, kAccessList) != 0 && errno != ENODATA && errno != ENOTSUP) return errno;
        return ::fchmod(fd, 0600 | mode_t(group << 3) | other) != 0 ? errno : 0;
    }
    std::vector<AclEntry> entries =
        ParseAcl(ownerGiven && groupGiven ? list->second : AclForCopy(old, attributes, ownerGiven, groupGiven));
    // Its maker reads and writes it.
    for (AclEntry& e : entries)
        if (e.tag == ACL_USER_OBJ) e.perm = 6;
    const QByteArray acl = AclValue(entries);
    if (::fsetxattr(fd, kAccessList, acl.constData(), size_t(acl.size()), 0) == 0) return 0;
    // No access lists on this disk: the group no more than what it read the file by, and where the file's
    // group is not given, no more than everybody.
    return ::fchmod(fd, 0600 | mode_t((groupGiven ? group : quint16(group & other)) << 3) | other) != 0 ? errno : 0;
}

QStringList OwnBackupsBeside(const QString& backup) {
    const QByteArray native = Native(backup);
    const QByteArray name = NamePart(native);
    const qsizetype dot = name.lastIndexOf('.');
    const QByteArray head = (dot > 0 ? name.left(dot) : name) + " (";
    const QByteArray tail = ')' + (dot > 0 ? name.mid(dot) : QByteArray());
    QStringList found;
    DIR* dir = ::opendir(FolderPart(native).constData());
    if (!dir) return found;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray other(entry->d_name);
        if (other.size() > head.size() + tail.size() && other.startsWith(head) && other.endsWith(tail))
            found << filenames::FromNative(FolderPart(native) + '/' + other);
    }
    ::closedir(dir);
    return found;
}

QString CreateBeside(const QString& path, QFile& file) {
    const QByteArray target = Native(Resolved(path));
    const QByteArray folder = FolderPart(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = FreeName(folder, "~tavsave");
        if (name.isEmpty()) break;
        const QString fresh = filenames::FromNative(name);
        NoteTemporary(name, target);
        if (CreateClosed(file, fresh)) return fresh;
        const int error = errno;
        TemporaryGone(name);
        errno = error;
        if (errno != EEXIST) return QString();
    }
    errno = EEXIST;
    return QString();
}

void RemoveTemporary(const QString& temporary) {
    if (temporary.isEmpty()) return;
    ::unlink(Native(temporary).constData());
    TemporaryGone(temporary);
}

namespace {
QString UserName(uid_t uid) {
    if (const passwd* pw = ::getpwuid(uid); pw && pw->pw_name && *pw->pw_name) return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(uid);
}
}  // namespace

QString OwnerOf(const QString& path) {
    struct stat st {};
    if (::stat(Native(path).constData(), &st) != 0) return QString();
    return UserName(st.st_uid);
}

QString MakerOf(const QString& path) {
    const QByteArray file = Native(path);
    struct stat st {};
    if (::stat(file.constData(), &st) != 0) return QString();
    char mark[24] = {};
    const ssize_t n = ::getxattr(file.constData(), kMadeByAttribute, mark, sizeof mark - 1);
    bool marked = false;
    const quint64 maker = n > 0 ? QByteArray(mark, int(n)).toULongLong(&marked) : 0;
    return UserName(marked && maker <= quint64(uid_t(-1)) ? uid_t(maker) : st.st_uid);
}

QStringList CopiesBeside(const QString& path) {
    const QByteArray file = Native(Resolved(path));
    const QByteArray name = NamePart(file);
    QStringList found;
    DIR* dir = ::opendir(FolderPart(file).constData());
    if (!dir) return found;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray other(entry->d_name);
        if (!other.startsWith("~tav") || !other.endsWith(".tmp")) continue;
        const QByteArray copy = FolderPart(file) + '/' + other;
        QByteArray mark(name.size() + 1, '\0');
        const ssize_t n = ::lgetxattr(copy.constData(), kCopyOf, mark.data(), size_t(mark.size()));
        if (n == name.size() && mark.left(n) == name) found << filenames::FromNative(copy);
    }
    ::closedir(dir);
    found.sort();
    return found;
}

QString PutInPlace(const QString& fresh, const QString& path, const QString& backup, BackupPlaced* backupMade, NewFile newFile) {
    const QByteArray freshName = Native(fresh);
    const QByteArray file = Native(Resolved(path));
    const QByteArray backupName = backup.isEmpty() ? QByteArray() : Native(backup);
    if (backupMade) *backupMade = BackupPlaced();
    QByteArray placed;
    QString elsewhere;
    const auto tellPlaced = [&] {
        if (backupMade && !placed.isEmpty()) *backupMade = BackupPlaced{filenames::FromNative(placed), elsewhere};
    };
    struct stat old {};
    if (::lstat(file.constData(), &old) != 0) {
        if (errno != ENOENT) return Reason(errno, path);
        // A new file: given the permissions it is to have only now, as it takes its name.
        const int fd = OpenRegular(freshName, O_RDONLY);
        if (fd < 0) return Reason(errno, fresh);
        const int given = ::fchmod(fd, newFile == NewFile::Usual ? NewFileMode() : 0600) == 0 ? 0 : errno;
        ::close(fd);
        if (given != 0) return Reason(given, fresh);
        if (::rename(freshName.constData(), file.constData()) != 0) return Reason(errno, path);
        TemporaryGone(freshName);
        return QString();
    }
    if (!S_ISREG(old.st_mode)) return KindText(old.st_mode);
    // What cannot be read cannot be kept on a new file: the file then stays the one it is.
    Attributes attributes;
    const bool known = ReadAttributes(-1, file, attributes);

    if (old.st_nlink == 1 && known && KeepsEverything(freshName, old, attributes)) {
        // Marked as the file's until it takes its name, as a write in place marks its new content:
        // should this run end before the rename, whoever opens the file finds it whole beside it.
        if (const int fd = OpenRegular(freshName, O_RDONLY); fd >= 0) {
            MarkAsCopyOf(fd, file);
            ::close(fd);
        }
        if (!backupName.isEmpty()) {
            if (const QString why = LinkToBackup(file, old, attributes, backupName, placed, &elsewhere); !why.isEmpty())
                return BackupFailure(backupName, why);
        }
        tellPlaced();
        if (::rename(freshName.constData(), file.constData()) != 0) return Reason(errno, path);
        TemporaryGone(freshName);
        // The file itself is no copy of anything.
        if (::removexattr(file.constData(), kCopyOf) != 0 && errno != ENODATA && errno != ENOTSUP)
            qWarning("The mark of a save's copy could not be taken off %s: %s", file.constData(), std::strerror(errno));
        return QString();
    }

    // Written in place, so the file stays the one its owner, its group and its other names know, with
    // its access list and attributes. What it was is copied first: to the backup, or to a copy of the
    // program's own kept only until the file is whole again.
    const int in = OpenRegular(freshName, O_RDONLY);
    if (in < 0) return Reason(errno, fresh);
    const int out = OpenRegular(file, O_RDWR, &old);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return Reason(error, path);
    }
    // While it stands beside the file, the new content is shown to whom the file is, no more, and is
    // marked as the file's: should this run end in the middle of the write, whoever opens the file
    // finds it whole beside it (CopiesBeside), as the copy kept of the file as it was.
    if (GiveCopyWhatTheFileIs(in, old, attributes) == 0) MarkAsCopyOf(in, file);
    QString why;
    QByteArray safety = CopyOfFile(out, old, attributes, file, backupName.isEmpty() ? "~tavsafe" : "~tavsave", backupName.isEmpty(), why);
    if (!safety.isEmpty() && !backupName.isEmpty()) {
        why = PlaceBackup(safety, backupName, placed, &elsewhere);
        safety = placed;
    }
    if (safety.isEmpty() || !why.isEmpty()) {
        ::close(in);
        ::close(out);
        return BackupFailure(backupName.isEmpty() ? file : backupName, why);
    }
    tellPlaced();
    bool touched = false;
    const int error = WriteAllOver(in, out, &touched);
    ::close(in);
    if (error != 0) {
        // Put back as it was (where the disk took none of it, it is as it was); where even that fails,
        // the copy made first holds it and stays.
        const int keep = touched ? OpenRegular(safety, O_RDONLY) : -1;
        const int back = !touched ? 0 : keep < 0 ? errno : WriteAllOver(keep, out);
        if (keep >= 0) ::close(keep);
        ::close(out);
        why = Reason(error, path);
        if (back != 0)
            return why + QLatin1Char('\n') +
                   QStringLiteral("The file could not be put back as it was: its previous content is in %1.")
                       .arg(QDir::toNativeSeparators(filenames::FromNative(safety)));
        if (backupName.isEmpty()) {
            ::unlink(safety.constData());
            TemporaryGone(safety);
        }
        return why;
    }
    if (::close(out) != 0) {
        why = Reason(errno, path);
        return why;
    }
    if (backupName.isEmpty()) {
        ::unlink(safety.constData());
        TemporaryGone(safety);
    }
    ::unlink(freshName.constData());
    TemporaryGone(freshName);
    return QString();
}

}  // namespace files
