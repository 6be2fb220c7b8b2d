// Whether a database file is whole by what it says of itself, without opening it.
#include "platform/filenames.h"
#include "platform/files.h"
#include "platform/jet/filecheck.h"
#include "platform/jet/jet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jet {

namespace {

// The first bytes of the regular file at path and its length; false where it cannot be read so far,
// or begins not as the engine begins its files.
bool ReadHeader(const QString& path, unsigned char (&header)[100], qint64& size) {
    const int fd = ::open(filenames::Native(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st {};
    const bool read = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::pread(fd, header, sizeof header, 0) == ssize_t(sizeof header);
    ::close(fd);
    size = st.st_size;
    static const char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    return read && std::memcmp(header, kMagic, sizeof kMagic) == 0;
}

}  // namespace

bool IsDatabaseFile(const QString& path) {
    unsigned char header[100] = {};
    qint64 size = 0;
    return ReadHeader(path, header, size);
}

bool KeptWithLog(const QString& path) {
    unsigned char header[100] = {};
    qint64 size = 0;
    // The file format's write and read versions: 2 for a file kept with a write-ahead log.
    return ReadHeader(path, header, size) && (header[18] == 2 || header[19] == 2);
}

bool LooksWhole(const QString& path) {
    unsigned char header[100] = {};
    qint64 size = 0;
    if (!ReadHeader(path, header, size)) return false;
    // The engine writes the file's length in pages into its header with every change (valid when the
    // change counter beside it agrees): a file written over in place and cut off part-way does not
    // have the length its first page gives it.
    const quint32 counter = qFromBigEndian<quint32>(header + 24);
    const quint32 validFor = qFromBigEndian<quint32>(header + 92);
    const quint32 pages = qFromBigEndian<quint32>(header + 28);
    if (counter != validFor || pages == 0) return true;  // an engine that does not keep it: not known
    const quint32 pageSize = qFromBigEndian<quint16>(header + 16) == 1 ? 65536u : qFromBigEndian<quint16>(header + 16);
    return qint64(pages) * qint64(pageSize) == size;
}

namespace {

// What the engine may leave beside a database that changes what it holds once played back.
const char* const kPlayedBack[] = {"-journal", "-wal"};

bool NeedsPlayingBack(const QString& path) {
    for (const char* suffix : kPlayedBack)
        if (QFileInfo(path + QLatin1String(suffix)).size() > 0) return true;
    return false;
}

}  // namespace

PlayedBack::PlayedBack(const QString& path) : path_(path) {
    if (!NeedsPlayingBack(path)) return;
    path_.clear();
    // A folder of this run's own (mkdtemp makes it for this user alone).
    QByteArray pattern = QFile::encodeName(QDir::tempPath()) + "/tavread-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        error_ = errno ? errno : EIO;
        why_ = QStringLiteral("No folder to read %1 in could be made in %2.\n%3")
                   .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(QDir::tempPath()), files::Reason(error_, QDir::tempPath()));
        return;
    }
    folder_ = QFile::decodeName(pattern);
    const QString copy = folder_ + QStringLiteral("/read.db");
    const auto copyOne = [&](const QString& from, const QString& to) {
        QFile source;
        if (!filenames::OpenToRead(source, from)) {
            error_ = errno ? errno : EIO;
            why_ = files::Reason(error_, from);
            return false;
        }
        bool readFailed = false;
        if (const int copied = files::CopyClosed(source, to, &readFailed); copied != 0) {
            error_ = copied;
            why_ = files::Reason(copied, readFailed ? from : to);
            return false;
        }
        return true;
    };
    if (!copyOne(path, copy)) return;
    for (const char* suffix : kPlayedBack)
        if (QFileInfo(path + QLatin1String(suffix)).size() > 0 && !copyOne(path + QLatin1String(suffix), copy + QLatin1String(suffix))) return;
    path_ = copy;
}

PlayedBack::~PlayedBack() {
    if (!folder_.isEmpty()) QDir(folder_).removeRecursively();
}

}  // namespace jet
