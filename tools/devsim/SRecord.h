// S1 records as the device stores and reports its memory: "S1", byte count, 4-digit address, data
// and a one's-complement checksum, all upper-case hex.
#pragma once

#include <QByteArray>
#include <QList>

namespace srec {

// The S1 line (without line end) for data at addr.
QByteArray FormatS1(quint16 addr, const QByteArray& data);

enum class S1Result { Ok, NotRecord, BadChecksum };

// Parses one S1 line (trailing blanks ignored). NotRecord: not "S1", not hex, a count that does not
// match the line, or data running past the end of memory. BadChecksum: well formed, wrong checksum.
S1Result ParseS1(const QByteArray& line, quint16* addr, QByteArray* data);

// Writes the S1 lines of an S-record text (S0/S5/S9 and blank lines skipped) into memory; false
// when a line is neither.
bool LoadSRecords(const QByteArray& text, QByteArray* memory);

// The S1 lines of memory, 16 bytes a line, leaving out lines whose 16 bytes are all erased (FF).
QList<QByteArray> DumpS1(const QByteArray& memory);

}  // namespace srec
