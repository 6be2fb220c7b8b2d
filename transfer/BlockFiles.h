// The block files and the image file: S1 lines through Horarium's Make_S1, one block file per
// builder (its S1 lines and a trailer line naming the project), and the merge of the block files in
// memory-map order into the image that goes to the device. Files live in the per-user working folder.
#pragma once

#include "horarium/binding/HorariumLibrary.h"
#include "transfer/ImageBlocks.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace transfer {

// The S1 lines of one block, 16 data bytes a line, without line ends.
QList<QByteArray> S1Lines(horarium::HorariumLibrary& library, const Block& block);

// The trailer line of a block file: "S9 " file " of " project "; " date. It is no valid record and
// the merge drops it.
QByteArray TrailerLine(const QString& file, const QString& projectPath, const QDateTime& when);

// The whole text of a block file: the S1 lines of its blocks and the trailer, each CR LF ended.
// `when` stands for the file's time of writing.
QByteArray BlockFileText(horarium::HorariumLibrary& library, const BlockImage& image, const QString& projectPath,
                         const QDateTime& when);

// The folder of the block files and the image: the per-user working folder.
QString ImageFolder();

// Writes a block file (replacing an older one). "" when it was written, else what is told of the
// failure (FileFailureText's message, with the reason).
QString WriteBlockFile(const QString& folder, horarium::HorariumLibrary& library, const BlockImage& image,
                       const QString& projectPath);
// Writes a block file that holds only its trailer line (a build cancelled before writing); as above.
QString WriteTrailerOnly(const QString& folder, const QString& file, const QString& projectPath);

// Deletes the twelve block files (any spelling); missing files are no error.
void DeleteBlockFiles(const QString& folder);

// Merges the block files present, in merge order, into the image file: every line but those
// beginning "S9", CR LF ended. Returns the image's path, "" when it could not be written (`failure`
// then holds what is told of it).
QString MergeImage(const QString& folder, QString* failure = nullptr);
// MergeImage for the transfer: an image that could not be written is told (FileFailureText's
// message, with the reason) and "" returned.
QString WriteImage(const QString& folder);

// The S1 lines of an image file (line ends removed, empty lines skipped).
QList<QByteArray> ImageLines(const QString& imagePath);

}  // namespace transfer
