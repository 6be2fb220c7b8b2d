// Reading the time-clock programming back out of device memory into a project database, without a
// window. A MemoryReader sends ":RM" reads through whatever link it is given, writes every reply to
// the read-back log and hands back the 16 checked data bytes (or nothing: an empty, error, short or
// corrupt reply is a failed read). The readers below turn those bytes into project rows, using the
// block addresses of the transfer's memory map, and stop every loop at its block's end, after a
// cancel, or once the link is gone.
#pragma once

#include "platform/jet/jet.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace readback {

// The read-back log "TavDecomp.X": a section header per reader, one line per memory read.
class ReadBackLog {
public:
    explicit ReadBackLog(QString path = QString());
    QString Path() const { return path_; }
    void Remove() const;                      // a missing file is no error
    bool Section(const QString& title) const;  // "----" title "------"
    // The S1 text of a memory-read reply (between "~" and "1 OK", trimmed); a reply without that
    // framing is logged as a failed read instead.
    bool Record(const QString& reply) const;
    bool Line(const QString& text) const;  // a remark of a reader (something skipped)
    // Called with every write that failed (`record`: a memory reply's, else a header or a remark):
    // the read-back says so and goes on.
    void OnFailure(std::function<void(bool record)> failed) { failed_ = std::move(failed); }

private:
    bool Told(bool written, bool record) const {
        if (!written && failed_) failed_(record);
        return written;
    }
    QString path_;
    std::function<void(bool)> failed_;
};
// The log's place: the per-user working folder.
QString DefaultLogPath();

class MemoryReader {
public:
    using Send = std::function<QString(const QString& command)>;
    // `stop` (optional) tells that the run was cancelled or the link is gone: reads then fail at once.
    MemoryReader(Send send, const ReadBackLog* log, std::function<bool()> stop = {});

    // ":RM a": the 16 bytes from `address`, or nothing.
    std::optional<QByteArray> Read(int address);
    // The same, tried up to `tries` times while it fails.
    std::optional<QByteArray> ReadRetrying(int address, int tries);
    bool Stopped() const { return stop_ && stop_(); }
    int Reads() const { return reads_; }

    // Messages for the user, each at most once per run; the values skipped come last, in one.
    void Notice(const QString& text);
    QStringList Notices() const;
    // A value in memory that cannot be right was left out (or replaced): `what` names it, for the
    // log at once and for the one notice of the run.
    void Skipped(const QString& what);

    void Section(const QString& title) const;
    void Remark(const QString& text) const;

private:
    Send send_;
    const ReadBackLog* log_;
    std::function<bool()> stop_;
    int reads_ = 0;
    QStringList notices_;
    QStringList skipped_;
};

// ---- Decoders of memory bytes ----

// A byte's two hex digits read as a decimal number from the first digit as far as it forms one
// ("04" 4, "0A" 0, "FF" 0, "12" 12).
int DecimalPair(unsigned char byte);

// The file-name block (64 bytes from 0x37B0).
struct StoredFileName {
    bool noName = true;  // "0000FFFF" in the first six bytes, or blank memory
    QString stored;      // the text up to FF or Tab (Windows-1252, control bytes dropped)
    QString baseName;    // its part after the last "\" or "/"
};
StoredFileName DecodeFileName(const QByteArray& bytes);

// Reads the 64 bytes of the file-name block (four reads); nothing when one of them fails.
std::optional<QByteArray> ReadFileNameBlock(MemoryReader& reader);

// ---- Readers: device memory to rows of the new project ----
// A block whose bytes are all FF holds nothing (erased memory): its reader leaves the template's
// rows as they are. A value outside what its field or the editors take is skipped or replaced, and
// named through MemoryReader::Skipped; the rest of the block is still read.

// Week map: the WeekMap row; returns whether the device holds a super sequence (true also when the
// read failed, so the super sequence is still tried; false for an erased week map).
bool ReadWeekMap(MemoryReader& reader, jet::Database& db);
// Wallstation control: the SQ_Control and TC_Control rows (the wallstation type is inferred).
void ReadControls(MemoryReader& reader, jet::Database& db);
// Calendar exceptions: one Calendars row per day with an exception.
void ReadCalendar(MemoryReader& reader, jet::Database& db);
// After-hours settings into SysData; with `supported` false (firmware before 4.2) the defaults.
void ReadAfterHours(MemoryReader& reader, jet::Database& db, bool supported);
// One schedule block (n = 1..4) into Events.
void ReadSchedule(MemoryReader& reader, jet::Database& db, int schedule);
// The super sequence into the SuperSequence rows.
void ReadSuperSequence(MemoryReader& reader, jet::Database& db);
// The location record into the first Cities row (blank memory or "0000FFFF": left as it was).
void ReadLocation(MemoryReader& reader, jet::Database& db);

// The time-clock part of a run, in the run's order. `step` is told each status text and progress
// (a negative progress: none) and returns false to stop (a cancel).
struct TimeClockSteps {
    std::function<bool(const QString& status, int progress)> step;
    bool afterHoursSupported = true;
};
void ReadTimeClock(MemoryReader& reader, jet::Database& db, const TimeClockSteps& steps);

}  // namespace readback
