#include "transfer/BlockFiles.h"

#include "platform/vb.h"
#include "project/ProjectPaths.h"
#include "transfer/MemoryMap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace transfer {

QList<QByteArray> S1Lines(horarium::HorariumLibrary& library, const Block& block) {
    QList<qint16> data;
    data.reserve(block.bytes.size());
    for (const char b : block.bytes) data.append(static_cast<qint16>(static_cast<unsigned char>(b)));
    qint32 address = block.address;
    return library.MakeS1Lines(data, address);
}

QByteArray TrailerLine(const QString& file, const QString& projectPath, const QDateTime& when) {
    return (QStringLiteral("S9 ") + file + QStringLiteral(" of ") + projectPath + QStringLiteral("; ") +
            vb::DateTimeText(when))
        .toLocal8Bit();
}

QByteArray BlockFileText(horarium::HorariumLibrary& library, const BlockImage& image, const QString& projectPath,
                         const QDateTime& when) {
    QByteArray text;
    for (const Block& block : image.blocks)
        for (const QByteArray& line : S1Lines(library, block)) text += line + "\r\n";
    text += TrailerLine(image.file, projectPath, when) + "\r\n";
    return text;
}

QString ImageFolder() {
    EnsureWorkDir();
    return QFileInfo(WorkFile(QStringLiteral("x"))).absolutePath();
}

namespace {
bool WriteWhole(const QString& path, const QByteArray& text) {
    QFile::remove(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(text);
    return file.commit();
}
}  // namespace

bool WriteBlockFile(const QString& folder, horarium::HorariumLibrary& library, const BlockImage& image,
                    const QString& projectPath) {
    // Any older spelling goes first, so the folder holds one file per block.
    QFile::remove(FindFileCaseBlind(folder, image.file));
    return WriteWhole(QDir(folder).absoluteFilePath(image.file),
                      BlockFileText(library, image, projectPath, QDateTime::currentDateTime()));
}

bool WriteTrailerOnly(const QString& folder, const QString& file, const QString& projectPath) {
    QFile::remove(FindFileCaseBlind(folder, file));
    return WriteWhole(QDir(folder).absoluteFilePath(file),
                      TrailerLine(file, projectPath, QDateTime::currentDateTime()) + "\r\n");
}

void DeleteBlockFiles(const QString& folder) {
    for (const QString& name : BlockFilesInMergeOrder()) {
        // Remove every spelling of the name.
        for (int i = 0; i < 4; ++i) {
            const QString path = FindFileCaseBlind(folder, name);
            if (!QFile::exists(path) || !QFile::remove(path)) break;
        }
    }
}

QString MergeImage(const QString& folder) {
    QByteArray image;
    for (const QString& name : BlockFilesInMergeOrder()) {
        QFile block(FindFileCaseBlind(folder, name));
        if (!block.exists() || !block.open(QIODevice::ReadOnly)) continue;
        const QList<QByteArray> lines = block.readAll().split('\n');
        for (QByteArray line : lines) {
            if (line.endsWith('\r')) line.chop(1);
            if (line.isEmpty() || line.startsWith("S9")) continue;
            image += line + "\r\n";
        }
    }
    const QString path = QDir(folder).absoluteFilePath(QString::fromLatin1(kImageFile));
    return WriteWhole(path, image) ? path : QString();
}

QList<QByteArray> ImageLines(const QString& imagePath) {
    QList<QByteArray> lines;
    QFile file(imagePath);
    if (!file.open(QIODevice::ReadOnly)) return lines;
    for (QByteArray line : file.readAll().split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        if (!line.isEmpty()) lines << line;
    }
    return lines;
}

}  // namespace transfer
