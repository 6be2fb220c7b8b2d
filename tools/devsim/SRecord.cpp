/*
 * Converts between raw memory bytes and checksummed hex text lines. Loading parses each line and
 * patches its bytes into the caller's buffer; dumping walks the buffer and formats each 16-byte
 * piece that isn't blank.
 */
#include "tools/devsim/SRecord.h"

namespace srec {

QByteArray FormatS1(quint16 addr, const QByteArray& data)
{
    QByteArray body;
    // Counts two address bytes, the data and the checksum, so data may hold at most 252 bytes.
    // Address 0x0010 with 01 02 gives count 05, sum 0x18 and the line S10500100102E7.
    body.append(char(data.size() + 3));
    body.append(char(addr >> 8));
    body.append(char(addr & 0xFF));
    body.append(data);
    unsigned sum = 0;
    for (char c : body) sum += quint8(c);
    body.append(char(~sum & 0xFF));
    return "S1" + body.toHex().toUpper();
}

S1Result ParseS1(const QByteArray& rawLine, quint16* addr, QByteArray* data)
{
    const QByteArray line = rawLine.trimmed();
    if (!line.startsWith("S1") || line.size() < 10 || line.size() % 2 != 0) return S1Result::NotRecord;
    const QByteArray hex = line.mid(2);
    for (char c : hex)
        if (!isxdigit(quint8(c))) return S1Result::NotRecord;
    const QByteArray bytes = QByteArray::fromHex(hex);
    const int count = quint8(bytes[0]);
    // The count excludes its own byte, hence the + 1.
    if (count < 3 || count + 1 != bytes.size()) return S1Result::NotRecord;
    const quint16 a = quint16((quint8(bytes[1]) << 8) | quint8(bytes[2]));
    const QByteArray d = bytes.mid(3, count - 3);
    // Ending exactly at 0x10000 is allowed: 16 bytes at FFF0 pass, 17 don't.
    if (int(a) + d.size() > 0x10000) return S1Result::NotRecord;
    unsigned sum = 0;
    for (int i = 0; i < bytes.size() - 1; ++i) sum += quint8(bytes[i]);
    if ((~sum & 0xFF) != quint8(bytes[bytes.size() - 1])) return S1Result::BadChecksum;
    // Outputs are written only on Ok, and either pointer may be null.
    if (addr) *addr = a;
    if (data) *data = d;
    return S1Result::Ok;
}

bool LoadSRecords(const QByteArray& text, QByteArray* memory)
{
    for (QByteArray line : text.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith("S0") || line.startsWith("S5") || line.startsWith("S9")) continue;
        quint16 a = 0;
        QByteArray d;
        // Records before the failing line stay written in memory.
        if (ParseS1(line, &a, &d) != S1Result::Ok) return false;
        memory->replace(a, d.size(), d);
    }
    return true;
}

QList<QByteArray> DumpS1(const QByteArray& memory)
{
    QList<QByteArray> lines;
    for (int a = 0; a < memory.size(); a += 16) {
        const QByteArray chunk = memory.mid(a, 16);
        if (chunk.count(char(0xFF)) == chunk.size()) continue;
        lines.append(FormatS1(quint16(a), chunk));
    }
    return lines;
}

}  // namespace srec
