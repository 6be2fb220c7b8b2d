/*
 * Reads the device's time-clock programming 16 bytes at a time and turns it into rows of a project
 * database. ReadTimeClock runs the readers in a fixed order; each one asks the MemoryReader for
 * bytes, checks them against the ranges the project takes, and writes what passes through SQL or
 * an open recordset. The MemoryReader is the state they share: it sends the command, logs the raw
 * reply, parses it, holds the stop test and gathers the notices and skipped values. The week map
 * has to come before the super sequence, because its result decides whether that one is read.
 * Calendar days and events are inserted, the other blocks update rows the new project already has.
 */
#include "readback/MemoryReadBack.h"

#include "app/FileActions.h"
#include "link/LinkPrompts.h"
#include "link/Protocol.h"
#include "platform/files.h"
#include "platform/ui.h"
#include "schedules/basCalendar.h"
#include "transfer/BlockFiles.h"
#include "transfer/MemoryMap.h"
#include "transfer/ScheduleBlock.h"
#include "transfer/SuperSequenceBlock.h"
#include "project/FieldRanges.h"

#include <QDir>
#include <QFile>

namespace readback {

using jet::Params;

// ---- Log ----------------------------------------------------------------------------------------

QString DefaultLogPath() { return QDir(transfer::ImageFolder()).filePath(QStringLiteral("TavDecomp.X")); }

ReadBackLog::ReadBackLog(QString path) : path_(path.isEmpty() ? DefaultLogPath() : std::move(path)) {}

// Goes through the same writer as the appends, so a refusal here also lands in failure_ and is
// told by TellFailure.
void ReadBackLog::Empty() const {
    // Emptied in place, not removed: a dump kept through a link, under a second name or on a device
    // stays what it was; one the user write-protected, or a pipe there, is refused and told.
    AppendOrEmpty(QByteArray(), QIODevice::Truncate);
}

bool ReadBackLog::AppendOrEmpty(const QByteArray& bytes, QIODevice::OpenMode how) const {
    // The device's memory is the project read back: a new dump is its owner's alone.
    const QString failure = WriteFileFor(FileAction::MemoryDump, path_, bytes, how, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The first failure is the one kept, so TellFailure names what went wrong first; later lines
    // are still attempted.
    if (!failure.isEmpty() && failure_.isEmpty()) failure_ = failure;
    return failure.isEmpty();
}

bool ReadBackLog::AppendLine(const QString& line) const {
    // One call is one CR LF line, so text passed in should hold no line break of its own.
    return AppendOrEmpty(line.toLatin1() + "\r\n", QIODevice::Append);
}

bool ReadBackLog::Section(const QString& title) const {
    return AppendLine(QStringLiteral("----") + title + QStringLiteral("------"));
}

bool ReadBackLog::Record(const QString& reply) const {
    const qsizetype tilde = reply.indexOf(QLatin1Char('~'));
    const qsizetype ok = reply.indexOf(QLatin1String("1 OK"));
    // A missing "1 OK" gives -1, which is below any tilde found, so this one comparison covers
    // both a missing end and one that stands before the data. With the tilde at 3 and "1 OK" at
    // 40, the line below takes 36 characters from position 4.
    if (tilde < 0 || ok < tilde) {
        // An empty or error reply: said as such rather than cut at a negative length.
        const QString text = reply.simplified();
        // simplified() has folded line breaks into spaces, so even a garbled reply takes a single
        // log line.
        return AppendLine(text.isEmpty() ? QStringLiteral("(no reply)") : QStringLiteral("(no data) ") + text);
    }
    return AppendLine(reply.mid(tilde + 1, ok - tilde - 1).trimmed());
}

bool ReadBackLog::Line(const QString& text) const { return AppendLine(text); }

// Told at most once per log object: told_ is set before the message is shown, and later calls
// return at once.
void ReadBackLog::TellFailure() const {
    if (failure_.isEmpty() || told_) return;
    told_ = true;
    TellLink(LinkPrompt::ReadBackLogError, failure_, ui::vbOKOnly | ui::vbExclamation);
}

// ---- Memory reader ------------------------------------------------------------------------------

MemoryReader::MemoryReader(Send send, const ReadBackLog* log, std::function<bool()> stop)
    : send_(std::move(send)), log_(log), stop_(std::move(stop)) {}

// The reply is logged before it is parsed, so the log also shows replies that are then rejected. A
// stopped reader returns before counting, sending or logging anything. Without a send function the
// reply is empty and takes the same path as any other reply.
std::optional<QByteArray> MemoryReader::Read(int address) {
    if (Stopped()) return std::nullopt;
    ++reads_;
    const QString reply = send_ ? send_(proto::ReadMemory(address)) : QString();
    if (log_) log_->Record(reply);
    return proto::ParseMemoryRecord(reply, address);
}

// Tries follow each other without a pause, and each one is counted and logged as a read of its
// own. The stop test comes before every try, so a cancel ends the retries early.
std::optional<QByteArray> MemoryReader::ReadRetrying(int address, int tries) {
    for (int i = 0; i < tries && !Stopped(); ++i) {
        if (auto data = Read(address)) return data;
    }
    return std::nullopt;
}

void MemoryReader::Notice(const QString& text) {
    // Duplicates are recognised by the exact text, so a notice that names a schedule number
    // appears once per number.
    if (!notices_.contains(text)) notices_.append(text);
}

// Works on a copy and leaves both lists alone, so it can be called repeatedly or in mid-run. All
// skipped values are joined into one last message instead of one message each.
QStringList MemoryReader::Notices() const {
    QStringList all = notices_;
    if (!skipped_.isEmpty())
        all << QStringLiteral("Some values stored in the system are out of range and were not read back as "
                              "stored:\r\n") +
                   skipped_.join(QStringLiteral("\r\n"));
    return all;
}

// Unlike Notice, entries are not compared with earlier ones: two equal texts give two lines.
void MemoryReader::Skipped(const QString& what) {
    skipped_.append(what);
    Remark(QStringLiteral("skipped: ") + what);
}

void MemoryReader::Section(const QString& title) const {
    if (log_) log_->Section(title);
}

void MemoryReader::Remark(const QString& text) const {
    if (log_) log_->Line(text);
}

// ---- Decoders -----------------------------------------------------------------------------------

int DecimalPair(unsigned char byte) {
    // 0x12 gives 1 * 10 + 2 = 12; 0x3C gives 3, since C is no decimal digit and reading ends after
    // the first; 0xA5 gives 0.
    const int hi = byte >> 4, lo = byte & 0x0F;
    if (hi > 9) return 0;
    if (lo > 9) return hi;
    return hi * 10 + lo;
}

namespace {
// A position past the end reads as FF, the same as erased memory, so short data falls into the
// "nothing stored" branches instead of reading out of bounds. The index must not be negative.
uchar At(const QByteArray& bytes, int i) { return i < bytes.size() ? static_cast<uchar>(bytes[i]) : 0xFF; }
// High byte first, and signed: 01 2C is 300, FF 9C is -100.
int Word(const QByteArray& bytes, int i) { return static_cast<qint16>((At(bytes, i) << 8) | At(bytes, i + 1)); }
// Also true for an empty array, where both counts are 0.
bool AllFF(const QByteArray& bytes) { return bytes.count(char(0xFF)) == bytes.size(); }
}  // namespace

StoredFileName DecodeFileName(const QByteArray& bytes) {
    StoredFileName name;
    const QByteArray head = bytes.left(6).toHex().toUpper();
    // The marker is looked for in the upper-case hex text of the first six bytes, hence the
    // toUpper() above: toHex() writes small letters.
    if (head.contains("0000FFFF") || bytes.isEmpty() || At(bytes, 0) == 0xFF) return name;
    name.noName = false;
    QByteArray stored;
    for (int i = 0; i < bytes.size() && i < transfer::kFileNameBytes; ++i) {
        const uchar b = At(bytes, i);
        // FF or a Tab (9) ends the name; without either it runs to the end of the block. A block
        // that begins with a Tab has passed the test above, so noName is then false although no
        // bytes were gathered: callers still have to check for an empty name.
        if (b == 0xFF || b == 9) break;
        stored.append(static_cast<char>(b));
    }
    name.stored = proto::TextFromDevice(stored);
    name.baseName = transfer::FileNameOfPath(name.stored).trimmed();
    return name;
}

// Reads at offsets 0, 16, 32 and 48, without retries. A single failure discards the parts already
// read, so a cut-off name is not mistaken for the whole one.
std::optional<QByteArray> ReadFileNameBlock(MemoryReader& reader) {
    reader.Section(QStringLiteral("File Name"));
    QByteArray bytes;
    for (int k = 0; k < transfer::kFileNameBytes / 16; ++k) {
        auto data = reader.Read(transfer::kFileNameAddress + 16 * k);
        if (!data) return std::nullopt;
        bytes += *data;
    }
    return bytes;
}

// ---- Week map, controls, calendar, after hours ----------------------------------------------------

namespace {
constexpr int kRetries = 3;
// The order matters: the position is the byte's offset in the week map, and the text is the column
// name put into the UPDATE.
constexpr const char* kWeekdayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr int kLastWallstationAddress = fields::kWallstationAddress.span.most;
constexpr int kLastButtonCode = fields::kFiveButton.span.most;
// One more than the largest time the field takes, so a time equal to it is already out of range.
constexpr int kMinutesPerDay = fields::kTimeOfDay.span.most + 1;

QString HexByteText(uchar b) { return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper(); }
}  // namespace

bool ReadWeekMap(MemoryReader& reader, jet::Database& db) {
    reader.Section(QStringLiteral("Week Map"));
    const auto data = reader.ReadRetrying(transfer::kWeekMapAddress, kRetries);
    if (!data) return true;  // unknown: the super sequence is still tried
    // Erased: no week map and no super sequence were ever stored; the template's days stay.
    if (AllFF(data->left(transfer::kWeekMapBytes))) return false;
    QStringList sets;
    Params values;
    for (int d = 0; d < 7; ++d) {
        const uchar b = At(*data, d);
        // A single FF among otherwise valid days is caught here too: that day is reported and its
        // column keeps the template's value. Bytes that pass are small enough for DecimalPair to
        // return them unchanged.
        if (b > calendar::kLastSchedule) {  // the transfer writes 00 to 04
            reader.Skipped(QStringLiteral("week map, %1: %2").arg(QLatin1String(kWeekdayNames[d]), HexByteText(b)));
            continue;
        }
        sets << QStringLiteral("[%1] = ?").arg(QLatin1String(kWeekdayNames[d]));
        values << DecimalPair(b);
    }
    // With all seven days skipped the statement would have an empty SET list, so it is not run.
    // The sets and values lists grow together, which keeps each placeholder matched to its day.
    if (!sets.isEmpty()) db.Execute(QStringLiteral("UPDATE Weekmap SET ") + sets.join(QStringLiteral(", ")), values);
    // The byte after the seven days tells whether a super sequence is stored; FF means none, and
    // ReadTimeClock then leaves that block unread.
    return At(*data, 7) != 0xFF;
}

namespace {
// One wallstation of the control block: address byte then its button bytes.
void StoreWallstation(MemoryReader& reader, jet::Database& db, const QString& table, const QString& label,
                      const QByteArray& data, int first, const QStringList& buttons) {
    const uchar address = At(data, first);
    // No wallstation stored: Address 0 says so in the project, and the row's other columns stay as
    // they were.
    if (address == 0xFF) {
        db.Execute(QStringLiteral("UPDATE [%1] SET Address = 0").arg(table));
        return;
    }
    // The device counts addresses from 0 and the project from 1, so byte 05 is stored as 6 and the
    // limit is tested on the raised value. An address past it leaves the whole row untouched,
    // buttons included.
    if (address + 1 > kLastWallstationAddress) {
        reader.Skipped(QStringLiteral("%1 address: %2").arg(label, HexByteText(address)));
        return;
    }
    QList<int> codes;
    bool fiveButton = false;
    for (int i = 0; i < buttons.size(); ++i) {
        const uchar b = At(data, first + 1 + i);
        int c = b == 0xFF ? -1 : DecimalPair(b);
        if (b != 0xFF && b > kLastButtonCode) {  // no such button: left unassigned
            reader.Skipped(QStringLiteral("%1 %2 button: %3").arg(label, buttons[i], HexByteText(b)));
            c = -1;
        }
        codes << c;
        // The device holds no wallstation type, so it is inferred: one code above 1 makes it type
        // 1. A rejected button has become -1 by now and cannot sway this.
        if (c > 1) fiveButton = true;
    }
    const int type = fiveButton ? 1 : 0;
    QStringList sets{QStringLiteral("Address = ?"), QStringLiteral("Type = ?")};
    Params values{int(address) + 1, type};
    for (int i = 0; i < buttons.size(); ++i) {
        sets << QStringLiteral("[%1] = ?").arg(buttons[i]);
        // Needs a second loop, because what code 0 becomes depends on the type, known only after
        // all buttons are seen. Bytes 00, 01, FF have no code above 1, so type 0 stores 2, 1, 0;
        // bytes 00, 02, FF give type 1 and store 5, 2, 0. Zero in the project means unassigned.
        values << (codes[i] == -1 ? 0 : codes[i] == 0 ? (type == 1 ? 5 : 2) : codes[i]);
    }
    db.Execute(QStringLiteral("UPDATE [%1] SET ").arg(table) + sets.join(QStringLiteral(", ")), values);
}
}  // namespace

void ReadControls(MemoryReader& reader, jet::Database& db) {
    reader.Section(QStringLiteral("Time Clock Wall Station"));
    // One read serves both wallstations: bytes 0 to 3 are the super sequence's address and three
    // buttons, bytes 4 to 6 the time clock's address and two buttons. A failed read leaves both
    // rows as they were.
    const auto data = reader.Read(transfer::kControlsAddress);
    if (!data || AllFF(data->left(transfer::kControlsBytes))) return;
    StoreWallstation(reader, db, QStringLiteral("SQ_Control"), QStringLiteral("super sequence wallstation"), *data, 0,
                     {QStringLiteral("START"), QStringLiteral("PAUSE"), QStringLiteral("RESUME")});
    StoreWallstation(reader, db, QStringLiteral("TC_Control"), QStringLiteral("time clock wallstation"), *data, 4,
                     {QStringLiteral("ON"), QStringLiteral("OFF")});
}

void ReadCalendar(MemoryReader& reader, jet::Database& db) {
    reader.Section(QStringLiteral("Calender Exception"));
    for (int month = 1; month <= 12 && !reader.Stopped(); ++month) {
        const auto data = reader.Read(transfer::CalendarMonthAddress(month));
        // A month that cannot be read is passed over without a notice, and the following months
        // are still tried.
        if (!data) continue;
        // A hex digit a half-byte: day j's is the month's (j - 1)th.
        const QByteArray digits = data->toHex().toUpper().left(transfer::kCalendarDaysPerMonth);
        for (int j = 1; j <= digits.size(); ++j) {
            const char c = digits[j - 1];
            // F means no exception. Testing it before the date check keeps the unused places of
            // short months from being reported as skipped. A first byte of 3F gives day 1 schedule
            // 3 and day 2 nothing.
            if (c == 'F') continue;
            // A day the month does not have (the 32nd half-byte, 30 February, 31 April) is no
            // exception anyone set: the compile would refuse it, so it is not stored.
            if (!calendar::IsCalendarDay(month, j)) {
                reader.Skipped(QStringLiteral("calendar, %1/%2: no such day").arg(month).arg(j));
                continue;
            }
            // Letters sort after digits in the character set, so the upper bound also rejects A to
            // E.
            if (c < '0' || c > '0' + calendar::kLastSchedule) {
                reader.Skipped(QStringLiteral("calendar, %1/%2: schedule %3").arg(month).arg(j).arg(QLatin1Char(c)));
                continue;
            }
            const int schedule = c - '0';
            db.Execute(QStringLiteral("INSERT INTO Calendars (Month, Day, Schedule) VALUES (?, ?, ?)"),
                       Params{month, j, schedule});
        }
    }
}

void ReadAfterHours(MemoryReader& reader, jet::Database& db, bool supported) {
    reader.Section(QStringLiteral("After Hours Mode Data"));
    if (!supported) {
        // Firmware without this mode is not asked at all; the mode is switched off and the same 15
        // and 120 are stored that replace bad values below.
        db.Execute(QStringLiteral("UPDATE SysData SET T24ModeEnabled = 0, T24ModeScene = 15, T24ModeTimer = 120"));
        return;
    }
    const auto data = reader.ReadRetrying(transfer::kT24Address, kRetries);
    // Nothing read, or nothing ever stored: the template's values stay.
    if (!data || AllFF(data->left(transfer::kT24Bytes))) return;
    // Values the device cannot mean are replaced by the defaults rather than stored.
    int scene = At(*data, 0);
    if (!fields::kAfterHoursScene.Takes(scene)) {
        reader.Skipped(QStringLiteral("after hours scene: %1 (15 used)").arg(scene));
        scene = 15;
    }
    int timer = At(*data, 2);
    if (!fields::kAfterHoursTimeout.Takes(timer)) {
        reader.Skipped(QStringLiteral("after hours time-out: %1 min (120 used)").arg(timer));
        timer = 120;
    }
    // Byte 1 counts as enabled for the one value 0x18; anything else stores the mode as off.
    db.Execute(QStringLiteral("UPDATE SysData SET T24ModeScene = ?, T24ModeEnabled = ?, T24ModeTimer = ?"),
               Params{scene, At(*data, 1) == 0x18 ? 1 : 0, timer});
}

// ---- Schedules and super sequence -------------------------------------------------------------------

namespace {
constexpr int kEventsPerList = fields::kEventsPerSchedule;
constexpr int kMaxDwell = fields::kDwell.span.most;  // the longest hold a step stores

void AddEvent(jet::Database& db, int schedule, int index, int time, int type, const QByteArray& slot) {
    const int command = At(slot, 3);
    // Commands 36 and 37 take no device from the slot: 0 is stored whatever byte 2 holds.
    const int device = (command == 36 || command == 37) ? 0 : At(slot, 2);
    db.Execute(QStringLiteral("INSERT INTO Events ([Index], Schedule, [Time], Type, CommandID, DeviceID) "
                              "VALUES (?, ?, ?, ?, ?, ?)"),
               Params{index, schedule, time, type, command, device});
}
}  // namespace

void ReadSchedule(MemoryReader& reader, jet::Database& db, int schedule) {
    namespace layout = transfer::schedule_block;
    reader.Section(QStringLiteral("Scheduled Events"));
    // Everything else depends on this header, which tells whether there is a timed list and where
    // the sun list starts. If it cannot be read, the schedule is left without events and the user
    // is told.
    const auto header = reader.Read(layout::BlockAddress(schedule));
    if (!header) {
        reader.Notice(QStringLiteral("Can't get schedule %1").arg(schedule));
        return;
    }
    const layout::Header lists = layout::ReadHeader(*header);
    int timedRead = 0;  // the sun events take what room a schedule has left
    if (lists.timed) {
        // An alias, so that counting the timed events also sets the total the sun list is later
        // measured against.
        int& index = timedRead;
        for (int k = layout::kFirstTimedSlot; k <= layout::kLastSlot && index < kEventsPerList && !reader.Stopped(); ++k) {
            const auto slot = reader.Read(layout::SlotAddress(schedule, k));
            // An unreadable slot does not end the list. The slot number k moves on but index does
            // not, so stored events are numbered without gaps.
            if (!slot) continue;
            if (layout::IsListEnd(*slot)) break;
            const layout::SlotEvent e = layout::DecodeTimedSlot(*slot);
            if (e.time >= kMinutesPerDay) {  // no time of day: the event is left out
                // The number reported is the slot k in the block, which can differ from the Index
                // of the stored rows.
                reader.Skipped(QStringLiteral("schedule %1, event %2: time %3").arg(schedule).arg(k).arg(e.time));
                continue;
            }
            ++index;
            AddEvent(db, schedule, index, e.time, 0, *slot);
        }
    }
    // The sun list is read wherever the header says it starts: after 59 timed events and their
    // separator that is the block's 61st slot.
    if (lists.sunStart > 0) {
        // Sun events are numbered from 1 again; their non-zero Type tells them from timed events
        // with the same Index.
        int index = 0;
        for (int k = lists.sunStart; k <= layout::kLastSlot && index < kEventsPerList && !reader.Stopped(); ++k) {
            const auto slot = reader.Read(layout::SlotAddress(schedule, k));
            if (!slot) continue;
            if (layout::IsListEnd(*slot)) break;
            const layout::SlotEvent e = layout::DecodeSunSlot(*slot);
            if (e.type == 0) {  // no sun event the editors know: not stored
                reader.Skipped(QStringLiteral("schedule %1, event %2: sun event type %3")
                                   .arg(schedule).arg(k).arg(HexByteText(At(*slot, 0))));
                continue;
            }
            // Both lists share one limit: after 40 timed events there is room for kEventsPerList -
            // 40 sun events. As the end mark is tested first, a block that is exactly full ends
            // without a report.
            if (timedRead + index >= kEventsPerList) {  // a block the compile never writes: no more than a schedule holds
                reader.Skipped(QStringLiteral("schedule %1, event %2 and after: past the %3 events a schedule holds")
                                   .arg(schedule).arg(k).arg(kEventsPerList));
                break;
            }
            ++index;
            AddEvent(db, schedule, index, e.time, e.type, *slot);
        }
    }
}

// Walks the device's steps and the existing rows in Event order side by side, filling rows and
// adding none. An unreadable step still moves to the next row, so that row keeps its template
// values and later steps stay in place.
void ReadSuperSequence(MemoryReader& reader, jet::Database& db) {
    reader.Section(QStringLiteral("Super Sequence"));
    jet::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM SuperSequence ORDER BY Event"));
    namespace layout = transfer::super_sequence_block;
    int mode = -1;
    for (int k = 0; k < layout::kGroups && !rs.AtEOF() && !reader.Stopped(); ++k) {
        const auto step = reader.Read(layout::StepAddress(k + 1));
        if (step) {
            if (const auto end = layout::EndMarkMode(*step)) {
                mode = *end;
                // The end mark carries the run mode; it is kept until the recordset is closed and
                // then written to the run-mode row.
                break;
            }
            if (layout::IsErased(*step)) break;  // erased memory: no end mark written
            // Stops before the run-mode row, whose Scene holds the mode and must not be
            // overwritten by a step.
            if (vb::NzInt(rs.Value(QStringLiteral("Event"))) >= fields::kRunModeStep) break;
            const layout::Step read = layout::DecodeStep(*step);
            const int dwell = read.hold;
            if (dwell > kMaxDwell) {  // more than the step can hold: left out, the next steps move up
                reader.Skipped(QStringLiteral("super sequence, step %1: hold %2 seconds").arg(k + 1).arg(dwell));
                // Skips MoveNext, so the current row waits for the next step: if step 3 is
                // rejected, step 4 goes into the third row.
                continue;
            }
            rs.Edit();
            rs.SetValue(QStringLiteral("Units"), read.units);
            rs.SetValue(QStringLiteral("Scene"), read.scene);
            rs.SetValue(QStringLiteral("Dwell"), dwell);
            rs.Update();
        }
        rs.MoveNext();
    }
    rs.Close();
    // mode is still -1 when no end mark was met, and the run-mode row then keeps its value.
    if (mode >= 0) db.Execute(QStringLiteral("UPDATE SuperSequence SET Scene = ? WHERE Event = ?"), Params{mode, fields::kRunModeStep});
}

// ---- Location -------------------------------------------------------------------------------------

void ReadLocation(MemoryReader& reader, jet::Database& db) {
    reader.Section(QStringLiteral("Location"));
    const auto first = reader.Read(transfer::kLocationAddress);
    if (!first || AllFF(*first) || first->toHex().toUpper().contains("0000FFFF")) return;
    const auto second = reader.Read(transfer::kLocationAddress + 16);
    // The order is the device's word order: the first eight names belong to the first 16 bytes,
    // the rest to the second. Latitude, at position 4, comes from bytes 8 and 9.
    static const char* const kFields[16] = {
        "ID", "StateID", "CountryID", "TimezoneID", "Latitude", "Longitude", "Reference", "DLS_StartMonth",
        "DLS_EndMonth", "DLS_StartMonthDay", "DLS_EndMonthDay", "DLS_StartWeekDay", "DLS_EndWeekDay",
        "DLS_StartTime", "DLS_EndTime", "DLS_DeltaTime"};
    jet::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM Cities"));
    // The record is edited, not added, so an empty Cities table takes no location.
    if (rs.AtEOF()) {
        rs.Close();
        return;
    }
    rs.Edit();
    for (int w = 0; w < 8; ++w) rs.SetValue(QLatin1String(kFields[w]), Word(*first, 2 * w));
    // A second half that could not be read leaves those fields as they were.
    if (second && !AllFF(*second))
        for (int w = 0; w < 8; ++w) rs.SetValue(QLatin1String(kFields[8 + w]), Word(*second, 2 * w));
    rs.Update();
    rs.Close();
}

// ---- The time-clock steps of a run ----------------------------------------------------------------

void ReadTimeClock(MemoryReader& reader, jet::Database& db, const TimeClockSteps& steps) {
    // Called with a text and -1 to announce a step, and with an empty text and a percentage to
    // report progress. A stopped reader gives false without calling the callback; a missing
    // callback counts as "go on". On false the run returns at once, and rows already written stay
    // in the database.
    auto step = [&](const QString& status, int progress) {
        if (reader.Stopped()) return false;
        return !steps.step || steps.step(status, progress);
    };
    if (!step(QStringLiteral("Retrieving Weekmap"), -1)) return;
    const bool hasSuperSequence = ReadWeekMap(reader, db);
    if (!step(QString(), 40)) return;
    if (!step(QStringLiteral("Retrieving Super Sequence"), -1)) return;
    if (hasSuperSequence) ReadSuperSequence(reader, db);
    if (!step(QString(), 50)) return;
    if (!step(QStringLiteral("Retrieving Controls"), -1)) return;
    ReadControls(reader, db);
    if (!step(QString(), 60)) return;
    if (!step(QStringLiteral("Retrieving Exceptions"), -1)) return;
    ReadCalendar(reader, db);
    if (!step(QString(), 80)) return;
    if (!step(QStringLiteral("Retrieving Schedules"), -1)) return;
    ReadSchedule(reader, db, 1);
    // Sits between schedules 1 and 2, so its time is covered by the step to 85.
    ReadAfterHours(reader, db, steps.afterHoursSupported);
    if (!step(QString(), 85)) return;
    ReadSchedule(reader, db, 2);
    if (!step(QString(), 90)) return;
    ReadSchedule(reader, db, 3);
    if (!step(QString(), 95)) return;
    ReadSchedule(reader, db, 4);
    if (!step(QStringLiteral("Retrieving Location"), -1)) return;
    ReadLocation(reader, db);
    // Nothing follows, so the result is not needed; a run stopped during the location does not
    // report 98.
    step(QString(), 98);
}

}  // namespace readback
