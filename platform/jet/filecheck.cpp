// Whether a database file is whole by what it says of itself, without opening it.
#include "platform/filenames.h"
#include "platform/jet/filecheck.h"
#include "platform/jet/jet.h"

#include <QtEndian>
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

}  // namespace jet
