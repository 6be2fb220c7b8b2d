/*
 * Turns compiled memory blocks into text files of S1 records and joins those files into the one
 * image that the transfer sends line by line. WriteBlockFile stores one block file with a trailer
 * line; MergeImage later reads back whichever block files are in the folder, in memory-map order,
 * and drops the trailers. The folder itself carries the state between these steps, so old block
 * files have to be deleted before a new build, or their lines would be merged too.
 */
#include "transfer/BlockFiles.h"

#include "app/FileActions.h"
#include "link/LinkPrompts.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "project/ProjectPaths.h"
#include "transfer/MemoryMap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace transfer {

QList<QByteArray> S1Lines(horarium::HorariumLibrary& library, const Block& block) {
    QList<qint16> data;
    data.reserve(block.bytes.size());
    // The cast through unsigned char keeps bytes from 0x80 up positive: where char is signed, 0xFF
    // would otherwise arrive as -1 instead of 255.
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

// The name "x" only serves to get a path out of WorkFile; the folder part is kept and no such file
// is made here.
QString ImageFolder() {
    EnsureWorkDir();
    return QFileInfo(WorkFile(QStringLiteral("x"))).absolutePath();
}

// The project compiled: a new block file or image is its owner's alone, as the working copy is.
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QString WriteBlockFile(const QString& folder, horarium::HorariumLibrary& library, const BlockImage& image,
                       const QString& projectPath) {
    // Any other spelling goes first, so the folder holds one file per block.
    const QString other = FindFileCaseBlind(folder, image.file);
    // On a case-sensitive file system a file spelled differently would stay beside the new one.
    // The same spelling needs no removal, as the write below truncates it.
    if (QFileInfo(other).fileName() != image.file) QFile::remove(other);
    return WriteFileFor(FileAction::BlockFiles, QDir(folder).absoluteFilePath(image.file),
                        BlockFileText(library, image, projectPath, QDateTime::currentDateTime()), QIODevice::Truncate,
                        kOwnerOnly);
}

// The file holds no S1 line, so it adds nothing to the merged image.
QString WriteTrailerOnly(const QString& folder, const QString& file, const QString& projectPath) {
    QFile::remove(FindFileCaseBlind(folder, file));
    return WriteFileFor(FileAction::BlockFiles, QDir(folder).absoluteFilePath(file),
                        TrailerLine(file, projectPath, QDateTime::currentDateTime()) + "\r\n", QIODevice::Truncate, kOwnerOnly);
}

void DeleteBlockFiles(const QString& folder) {
    const QStringList names = BlockFilesInMergeOrder();
    const QDir dir(folder);
    // Every spelling of every block file's name.
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden))
        for (const QString& name : names)
            if (entry.compare(name, Qt::CaseInsensitive) == 0) QFile::remove(dir.absoluteFilePath(entry));
}

QString MergeImage(const QString& folder, QString* failure) {
    QByteArray image;
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : BlockFilesInMergeOrder()) {
        QFile block(FindFileCaseBlind(folder, name, entries));
        // A block without a file is passed over and the merge goes on with the next, so the image
        // may hold fewer blocks than the memory map.
        if (!block.exists() || !block.open(QIODevice::ReadOnly)) continue;
        const QList<QByteArray> lines = block.readAll().split('\n');
        for (QByteArray line : lines) {
            // Splitting at LF leaves the CR on each line and an empty piece after the last line
            // end; the CR is cut here and the empty piece skipped below.
            if (line.endsWith('\r')) line.chop(1);
            if (line.isEmpty() || line.startsWith("S9")) continue;
            image += line + "\r\n";
        }
    }
    const QString path = QDir(folder).absoluteFilePath(QString::fromLatin1(kImageFile));
    const QString why = WriteFileFor(FileAction::BlockFiles, path, image, QIODevice::Truncate, kOwnerOnly);
    if (failure) *failure = why;
    return why.isEmpty() ? path : QString();
}

QString WriteImage(const QString& folder) {
    QString failure;
    const QString path = MergeImage(folder, &failure);
    if (path.isEmpty()) TellLink(LinkPrompt::ImageNotWritten, failure, ui::vbExclamation + ui::vbOKOnly);
    return path;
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
