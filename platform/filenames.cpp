#include "platform/filenames.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace filenames {

namespace {

constexpr char16_t kKeptBase = 0xDC00;  // a kept byte b (0x80 to 0xFF) is U+DC00 + b

bool IsKept(char16_t c) { return c >= kKeptBase + 0x80 && c <= kKeptBase + 0xFF; }

// The length of the well-formed UTF-8 sequence at `at`, or 0 when the byte there starts none.
int SequenceLength(const QByteArray& s, qsizetype at) {
    const auto byte = [&](qsizetype k) { return k < s.size() ? quint8(s[k]) : 0u; };
    const unsigned lead = byte(at);
    if (lead < 0x80) return 1;
    auto continues = [&](qsizetype k, unsigned lo = 0x80, unsigned hi = 0xBF) {
        const unsigned b = byte(k);
        return k < s.size() && b >= lo && b <= hi;
    };
    // The ranges of the second byte that exclude overlong forms, surrogates and codes past U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) return continues(at + 1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const unsigned lo = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned hi = lead == 0xED ? 0x9F : 0xBF;
        return continues(at + 1, lo, hi) && continues(at + 2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned lo = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned hi = lead == 0xF4 ? 0x8F : 0xBF;
        return continues(at + 1, lo, hi) && continues(at + 2) && continues(at + 3) ? 4 : 0;
    }
    return 0;
}

}  // namespace

QString FromNative(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    qsizetype k = 0;
    while (k < bytes.size()) {
        const int n = SequenceLength(bytes, k);
        if (n == 0) {
            text += QChar(char16_t(kKeptBase + quint8(bytes[k])));
            ++k;
        } else {
            text += QString::fromUtf8(bytes.constData() + k, n);
            k += n;
        }
    }
    return text;
}

QByteArray Native(const QString& name) {
    if (!HoldsForeignBytes(name)) return QFile::encodeName(name);
    QByteArray bytes;
    qsizetype run = 0;  // the start of the text not yet written
    for (qsizetype k = 0; k < name.size(); ++k) {
        const char16_t c = name[k].unicode();
        const bool paired = k > 0 && name[k - 1].isHighSurrogate();
        if (!IsKept(c) || paired) continue;
        bytes += name.mid(run, k - run).toUtf8();
        bytes += char(c - kKeptBase);
        run = k + 1;
    }
    bytes += name.mid(run).toUtf8();
    return bytes;
}

std::filesystem::path Path(const QString& name) { return std::filesystem::path(Native(name).toStdString()); }

QString Shown(const QString& name) {
    if (!HoldsForeignBytes(name)) return name;
    QString shown = name;
    for (qsizetype k = 0; k < shown.size(); ++k)
        if (IsKept(shown[k].unicode()) && !(k > 0 && shown[k - 1].isHighSurrogate())) shown[k] = QChar::ReplacementCharacter;
    return shown;
}

QString CurrentFolder() {
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE || buffer.size() > (1u << 20)) return QString();
        buffer.resize(buffer.size() * 2);
    }
    return FromNative(QByteArray(buffer.data()));
}

bool OpenToRead(QFile& file, const QString& name) {
    // Opened without waiting (a named pipe's open waits for a writer), and only a regular file kept:
    // a pipe, a socket or a device put in place of a file is never read.
    const int fd = ::open(Native(name).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        errno = error;
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!HoldsForeignBytes(name)) file.setFileName(name);  // for what tells of the file later
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

bool HoldsForeignBytes(const QString& name) {
    for (qsizetype k = 0; k < name.size(); ++k)
        if (IsKept(name[k].unicode()) && !(k > 0 && name[k - 1].isHighSurrogate())) return true;
    return false;
}

}  // namespace filenames
