// File names as the system holds them (bytes) and as the program holds them (text).
//
// A name in the system's encoding (UTF-8) reads as its text. A name may hold bytes that are no
// UTF-8 at all (a Latin-1 "été.tav" copied from an old disk): Qt's own conversion turns each into
// U+FFFD, and the file can then be neither found nor saved under its name. Here such a byte is kept
// in the text as the code U+DC80 + (byte - 0x80), a lone low surrogate that no real text holds, so
// that the name turns back into the very same bytes. Every place that hands a name which came from
// outside (the command line, the current folder) to the system goes through Native().
#pragma once

#include <QByteArray>
#include <QString>

class QFile;

#include <filesystem>

namespace filenames {

// The text of a name the system gave (a command-line argument, a folder name).
QString FromNative(const QByteArray& bytes);

// The bytes of a name for the system: the text in UTF-8, kept bytes as they were.
QByteArray Native(const QString& name);

// The name as a path of the standard library's file functions (rename, exists, ...).
std::filesystem::path Path(const QString& name);

// The name as the user reads it: a kept byte shows as U+FFFD.
QString Shown(const QString& name);

// The current folder, whatever the bytes of its name.
QString CurrentFolder();

// Opens the file of that name for reading, as QFile::open does; only a regular file is opened (a
// folder, a named pipe, a device are refused: errno EISDIR or EINVAL), and the open never waits.
bool OpenToRead(QFile& file, const QString& name);

// Whether the name holds bytes that are no UTF-8 (Qt's file classes cannot reach such a file).
bool HoldsForeignBytes(const QString& name);

}  // namespace filenames
