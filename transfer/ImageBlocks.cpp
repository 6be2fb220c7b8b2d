/*
 * Reads the project's tables and lays them out as the bytes of the device's memory blocks, each
 * added to an image with its address. Every builder except the file-name one runs inside Guarded,
 * so an error becomes a failure text on the image instead of reaching the caller. A builder can
 * also return early with a notice, which leaves an image with neither blocks nor failure. Numbers
 * are read wide and handed to the byte writers unshortened, so that a value too large is refused
 * and not wrapped. The three name builders fill one shared UnitNames, and the super sequence
 * reports whether it has steps for the week map to use.
 */
#include "transfer/ImageBlocks.h"

#include "app/Strings.h"
#include "link/Protocol.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "project/FieldRanges.h"
#include "schedules/Rs232.h"
#include "schedules/basCalendar.h"
#include "transfer/MemoryMap.h"
#include "transfer/ScheduleBlock.h"
#include "transfer/SuperSequenceBlock.h"

#include <QHash>

#include <algorithm>
#include <exception>
#include <optional>

namespace transfer {

namespace {

using jet::Recordset;

Recordset Snapshot(jet::Database& db, const QString& sql) { return db.OpenRecordset(sql, jet::dbOpenSnapshot); }

// A field's number as stored, however wide: the writer it goes to checks it against its own byte or
// word. An empty field is an error of the build.
long long StoredField(const Recordset& rs, const char* field) { return proto::StoredNumber(rs.Value(QString::fromLatin1(field))); }
// Just an empty field takes the default; a stored 0 stays 0. Use StoredField instead where the
// block means nothing without the value, since there an empty field has to fail the build.
long long NumberOr(const Recordset& rs, const char* field, long long ifNull) {
    const QVariant v = rs.Value(QString::fromLatin1(field));
    return vb::IsNull(v) ? ifNull : proto::StoredNumber(v);
}
long long StoredNumberOf(const QVariant& v) { return proto::StoredNumber(v); }
// A number that only places or chooses (a month, a zone's place), held where no place is.
int ClampedPlace(long long value) { return static_cast<int>(std::clamp<long long>(value, -1000000, 1000000)); }

QString FailureText(const std::exception& e) { return QString::fromUtf8(e.what()); }

// Runs a builder body and turns an error into the block's failure; a value that does not fit its
// byte or word is kept apart too (`unfit`): nothing of the transfer may go while one stands.
template <typename Body>
BlockImage Guarded(const char* file, Body body) {
    // The body sets `built` as its last act. If it returns early, the image carries its notices
    // but no blocks, and the empty failure text tells this apart from an error.
    BlockImage image;
    image.file = QString::fromLatin1(file);
    try {
        body(image);
    } catch (const proto::Unfit& e) {
        image.built = false;
        // Blocks added before the error are dropped, so a failed image never holds part of its
        // data. For the schedules this means that one bad event takes back all four blocks.
        image.blocks.clear();
        image.failure = image.unfit = e.Text();
    } catch (const std::exception& e) {
        image.built = false;
        image.blocks.clear();
        image.failure = FailureText(e);
        // An empty failure text counts as success, for instance in CompileResult::Failed, so an
        // error without a message still needs some text.
        if (image.failure.isEmpty()) image.failure = QStringLiteral("error");
    }
    return image;
}

// A name into its fixed field of `bytes` (0xFF fill stays after it; a longer name is cut). A name
// the device cannot hold as it is goes into the image's list under `what`.
void PutName(BlockImage& image, BlockBytes& bytes, int offset, int width, const QString& name, const QString& what) {
    // The cut or substituted name is written in any case; the entry made below merely tells the
    // user how the device will show it, and is no failure.
    bytes.Text(offset, width, name);
    if (proto::NameChangedOnDevice(name, width))
        image.changedNames << QStringLiteral("%1 \"%2\" is stored as \"%3\"").arg(what, name, proto::HeldText(name, width));
}

}  // namespace

namespace {
// The innermost living WrittenItems of this thread, or null when there is none. Being per thread,
// a build on one thread does not record into the list of another.
thread_local WrittenItems* gWrittenItems = nullptr;
}  // namespace

// The new object becomes the current one and remembers the one before it, so that recordings can
// be nested.
WrittenItems::WrittenItems() : before_(gWrittenItems) { gWrittenItems = this; }
// Puts back the previous object. This holds only when the objects end in the reverse order of
// their making, as locals do; ended in another order, the pointer could name an object already
// gone.
WrittenItems::~WrittenItems() { gWrittenItems = before_; }
WrittenItems* WrittenItems::Current() { return gWrittenItems; }

void BlockBytes::Text(int at, int width, const QString& text) {
    // The text is converted first and cut afterwards, so `width` counts device bytes and not
    // characters of the string. A shorter text leaves the bytes after it as they were, which is
    // how the fill survives behind a name. The caller has to keep `at` plus `width` within the
    // block.
    const QByteArray held = proto::DeviceText(text).left(width);
    for (int i = 0; i < held.size(); ++i) bytes_[at + i] = held[i];
}

// ---- Calendar --------------------------------------------------------------------------------

BlockImage BuildCalendarBlock(jet::Database& db) {
    return Guarded(kCalendarFile, [&](BlockImage& image) {
        // With 0xFF as the base, a day without an exception keeps 15 in its half byte, which no
        // row may write as long as the last schedule lies below it.
        BlockBytes bytes(kCalendarBytes, char(0xFF));
        Recordset rs = Snapshot(db, QStringLiteral("SELECT Month, Day, Schedule FROM Calendars ORDER By month, day"));
        // A row the device cannot mean (a day the month does not have, a schedule it does not run)
        // is left out and named, not the whole calendar lost: the read-back refuses the same.
        QStringList leftOut;
        for (; !rs.AtEOF(); rs.MoveNext()) {
            // The numbers are clamped and not just cast, because a cast could wrap a huge stored
            // value into a valid month or day. An empty field is different from a wrong one: it
            // raises an error and fails the whole calendar.
            const int m = ClampedPlace(StoredNumberOf(rs.Fields(0).Value())), d = ClampedPlace(StoredNumberOf(rs.Fields(1).Value()));
            const long long s = StoredNumberOf(rs.Fields(2).Value());
            if (!calendar::IsCalendarDay(m, d)) {
                leftOut << QStringLiteral("%1/%2: no such day").arg(m).arg(d);
                continue;
            }
            if (s < 0 || s > calendar::kLastSchedule) {
                leftOut << QStringLiteral("%1/%2: schedule %3").arg(m).arg(d).arg(s);
                continue;
            }
            // Odd days in the high half of their byte, even days in the low half.
            bytes.HalfByte(CalendarHalfByte(m, d), s, [&] { return QStringLiteral("Calendar, %1/%2, schedule").arg(m).arg(d); });
        }
        // All rows left out go into one message, so the user is told once and not per row. The
        // block is still built from the remaining rows.
        if (!leftOut.isEmpty())
            image.notices.append({QStringLiteral("These calendar exceptions cannot be stored in the device and are "
                                                 "not transferred:\n") +
                                      leftOut.join(QLatin1Char('\n')),
                                  ui::vbExclamation + ui::vbOKOnly, QString()});
        image.Add(kCalendarAddress, bytes);
        image.built = true;
    });
}

// ---- Wallstation control ------------------------------------------------------------------------

int RevisionMajorFromReply(const QString& reply) {
    // With \":v 4.2\" the tag is found at index 0, so p is 1 and the text after the tag starts at
    // index p + 1 = 2. Skipping the blank and taking two characters leaves \"4.\", and the digits
    // before the point give 4. For \":v12.0\" the two characters are \"12\" and the result is 12.
    const int p = reply.indexOf(QStringLiteral(":v")) + 1;  // 1-based; 0 when absent
    if (reply.size() < p + 1) return -1;
    QString rest = reply.mid(p + 1);
    int i = 0;
    while (i < rest.size() && rest[i] == QLatin1Char(' ')) ++i;
    // Two characters limit the major number to 99 and keep the loop below far from overflow.
    rest = rest.mid(i, 2);
    if (rest.isEmpty()) return -1;  // nothing after the tag: as good as no reply
    int major = 0;
    for (const QChar c : rest) {
        if (!c.isDigit()) break;
        major = major * 10 + c.digitValue();
    }
    return major;
}

namespace {
// The device numbers the last button of either kind of wallstation 0, the others by their number.
int ButtonCode(int button, int type) {
    // On a five-button wallstation button 5 becomes 0 and button 2 stays 2; on one of type 0
    // button 2 is the last and becomes 0.
    if (button == 5) return 0;
    if (type == 0 && button == 2) return 0;
    return button;
}
}  // namespace

BlockImage BuildControlsBlock(jet::Database& db, const std::function<QString()>& revisionReply) {
    return Guarded(kControlsFile, [&](BlockImage& image) {
        // A wallstation with address 0 is not in use, and its bytes keep 0xFF. The same holds for
        // a single button stored as 0, since the written value 0 already stands for the last
        // button.
        BlockBytes bytes(kControlsBytes, char(0xFF));
        // One row each; read apart, as both tables name their fields alike.
        Recordset sq = Snapshot(db, QStringLiteral("SELECT * FROM SQ_Control"));
        Recordset tc = Snapshot(db, QStringLiteral("SELECT * FROM TC_Control"));
        // Both rows are required even if just one of the wallstations is in use, because the
        // addresses that decide this are read from them.
        if (sq.AtEOF() || tc.AtEOF()) throw vb::Error(jet::errNoCurrentRecord, QStringLiteral("No wallstation-control rows"));
        const long long sqAddress = StoredField(sq, "Address");
        const long long tcAddress = StoredField(tc, "Address");
        // The device is asked for its revision only when at least one wallstation is in use. With
        // both addresses 0 the block is built without a query and goes out filled with 0xFF.
        if (sqAddress != 0 || tcAddress != 0) {
            const QString reply = revisionReply ? revisionReply() : QString();
            const int major = RevisionMajorFromReply(reply);
            // No usable reply is an error and fails the block, while a revision below 2 is a plain
            // answer: the user gets a notice and the block is left out without a failure.
            if (major < 0) throw vb::Error(5, QStringLiteral("No reply to the revision query"));
            if (major < 2) {
                image.notices.append({RS(827, "The RS232 Hardware does not support this feature.  Contact the Velmar "
                                              "Hotline if your application requires Wallstation Control"),
                                      ui::vbExclamation, QString()});
                return;
            }
        }
        // A Type other than 0 (also an empty one) is a five-button wallstation.
        auto buttons = [&](const Recordset& rs, const char* what, int first, std::initializer_list<const char*> fields) {
            const long long type = NumberOr(rs, "Type", 1);
            int i = first;
            for (const char* f : fields) {
                const long long b = StoredField(rs, f);
                // The button is clamped only to make it an int; a stored 300 still arrives as 300
                // and is refused by the byte writer. The kind is reduced to 0 or 1 because
                // ButtonCode tells apart just type 0 and the rest.
                if (b != 0) bytes.Byte(i, ButtonCode(ClampedPlace(b), type == 0 ? 0 : 1), [&] { return QStringLiteral("%1, %2 button").arg(QLatin1String(what), QLatin1String(f)); });
                // Moves on for an unused button too, so that each function keeps its own byte:
                // with PAUSE stored as 0, RESUME still lands in the third byte after the address.
                ++i;
            }
        };
        // The device numbers the wallstation's address from 0.
        if (sqAddress != 0) {
            bytes.Byte(kSuperSequenceControlAt, sqAddress - 1, [] { return QStringLiteral("Super sequence wallstation, address less one"); });
            buttons(sq, "Super sequence wallstation", kSuperSequenceControlAt + 1, {"START", "PAUSE", "RESUME"});
        }
        if (tcAddress != 0) {
            bytes.Byte(kTimeClockControlAt, tcAddress - 1, [] { return QStringLiteral("Time clock wallstation, address less one"); });
            buttons(tc, "Time clock wallstation", kTimeClockControlAt + 1, {"ON", "OFF"});
        }
        image.Add(kControlsAddress, bytes);
        image.built = true;
    });
}

// ---- Daylight saving ------------------------------------------------------------------------------

BlockImage BuildDlsBlock(jet::Database& db) {
    return Guarded(kDlsFile, [&](BlockImage& image) {
        BlockBytes bytes(kDlsBytes, char(0xFF));
        Recordset rs = Snapshot(db, QStringLiteral("SELECT * FROM Cities"));
        if (rs.AtEOF()) throw vb::Error(jet::errNoCurrentRecord, QStringLiteral("No location row"));
        // A shift of 0 means that there is no daylight saving. The start and end fields are then
        // not read, so they may be empty, and the whole block stays 0xFF.
        const long long delta = StoredField(rs, "DLS_DeltaTime");
        if (delta != 0) {
            // The width decides both the check and the size: months and days take one byte, times
            // take two. This is why the offsets below jump from 3 to 5 and from 8 to 10.
            auto field = [&](int at, const char* name, const proto::Width& width) {
                const long long v = StoredField(rs, name);
                auto item = [&] { return QStringLiteral("Daylight saving, %1").arg(QLatin1String(name)); };
                if (width.most > 0xFF) bytes.Word(at, v, item);
                else bytes.Byte(at, v, item, width);
            };
            field(0, "DLS_StartMonth", proto::kByte);
            field(1, "DLS_StartWeekDay", proto::kByte);
            field(2, "DLS_StartMonthDay", proto::kSignedByte);  // -1 the last, -2 the second to last
            field(3, "DLS_StartTime", proto::kWord);
            field(5, "DLS_EndMonth", proto::kByte);
            field(6, "DLS_EndWeekDay", proto::kByte);
            field(7, "DLS_EndMonthDay", proto::kSignedByte);
            field(8, "DLS_EndTime", proto::kWord);
            // The shift in minutes, then its minutes and hours apart.
            auto shift = [] { return QStringLiteral("Daylight saving, DLS_DeltaTime"); };
            // The shift is stored twice, as a whole and split up. For 90 minutes the word at 12
            // holds 90, byte 10 holds 90 % 60 = 30 and byte 11 holds 90 / 60 = 1. All three come
            // from the one field, so they cannot disagree.
            bytes.Word(12, delta, shift);
            bytes.Byte(10, delta % 60, shift);
            bytes.Byte(11, delta / 60, shift);
        }
        image.Add(kDlsAddress, bytes);
        image.built = true;
    });
}

// ---- Week map ------------------------------------------------------------------------------------

BlockImage BuildWeekMapBlock(jet::Database& db, bool superSequenceBuilt) {
    return Guarded(kWeekMapFile, [&](BlockImage& image) {
        BlockBytes bytes(kWeekMapBytes, char(0));
        Recordset rs = db.OpenRecordset(QStringLiteral("WeekMap"), jet::dbOpenSnapshot);
        if (rs.AtEOF()) throw vb::Error(jet::errNoCurrentRecord, QStringLiteral("No week-map row"));
        // One byte per day in the order of kWeekMapDays, each holding the stored number. An empty
        // day fails the block, as there is no default for it.
        for (int i = 0; i < 7; ++i)
            bytes.Byte(i, StoredField(rs, kWeekMapDays[i]), [&] { return QStringLiteral("Week map, %1").arg(QLatin1String(kWeekMapDays[i])); });
        // Note the sense of the mark: 0x00 says that the super sequence has steps, 0xFF that it
        // has none. The caller has to build the super sequence first to know which one applies.
        bytes.Byte(kWeekMapSuperSequenceMark, superSequenceBuilt ? 0x00 : 0xFF, [] { return QStringLiteral("Week map, super sequence mark"); });
        image.Add(kWeekMapAddress, bytes);
        image.built = true;
    });
}

// ---- After-hours settings ---------------------------------------------------------------------------

BlockImage BuildT24Block(jet::Database& db, bool afterHoursSupported, bool scheduleSelected) {
    return Guarded(kT24DataFile, [&](BlockImage& image) {
        Recordset rs = Snapshot(db, QStringLiteral("Select T24ModeEnabled, T24ModeScene, T24ModeTimer from Sysdata"));
        if (rs.AtEOF()) throw vb::Error(jet::errNoCurrentRecord, QStringLiteral("No Sysdata row"));
        // The block is held back only when all three conditions meet. If the mode is disabled in
        // the project, the block is built even for an interface without support, as there is
        // nothing the user would miss.
        if (!afterHoursSupported && scheduleSelected && NumberOr(rs, "T24ModeEnabled", 0) != 0) {
            image.notices.append(
                {RS(1056, "The program contains After Hours Mode data.") + QStringLiteral("\r\n") +
                     RS(1057, "This function requires a QTV-KPX with revision 4.2 or higher.") +
                     QStringLiteral("\r\n\r\n") +
                     RS(1058, "After Hours Mode data will not be transferred. Please update the QTV-KPX, or "
                              "contact Velmar Techincal Support for more information."),
                 ui::vbExclamation, QString()});
            return;
        }
        // Counts start and cancel events in the whole Events table, not just those of the four
        // schedules sent.
        const QVariant found = db.Lookup(QStringLiteral("SELECT COUNT(*) FROM Events WHERE CommandID = %1 OR CommandID = %2")
                                             .arg(EventCommand::StartAfterHours)
                                             .arg(EventCommand::CancelAfterHours));
        BlockBytes bytes(kT24Bytes, char(0));
        // Scene and timer have defaults, 15 and 120, for projects where the fields are empty. A
        // value that is stored but too large for its byte is not replaced by them; it fails the
        // block.
        bytes.Byte(0, NumberOr(rs, "T24ModeScene", 15), [] { return QStringLiteral("After-hours settings, T24ModeScene"); });
        bytes.Byte(1, vb::NzInt(found) > 0 ? 0x18 : 0xFF, [] { return QStringLiteral("After-hours settings, events mark"); });
        bytes.Byte(2, NumberOr(rs, "T24ModeTimer", 120), [] { return QStringLiteral("After-hours settings, T24ModeTimer"); });
        image.Add(kT24Address, bytes);
        image.built = true;
    });
}

// ---- Schedules ---------------------------------------------------------------------------------------

BlockImage BuildScheduleBlocks(jet::Database& db, bool afterHoursSupported) {
    return Guarded(kSchDataFile, [&](BlockImage& image) {
        // Schedule names by number, used in the notices and in the labels of values that do not
        // fit. A schedule without a row gets an empty name and is built all the same.
        QHash<int, QString> names;
        {
            Recordset rs = Snapshot(db, QStringLiteral("SELECT * FROM Schedules ORDER BY [Index]"));
            if (rs.AtEOF()) {
                // Without any schedule row there is nothing to send: the user gets a notice, and
                // the image stays without blocks and without a failure.
                image.notices.append({RS(832, "No Schedules Found"), ui::vbOKOnly, QString()});
                return;
            }
            for (; !rs.AtEOF(); rs.MoveNext()) names.insert(ClampedPlace(StoredField(rs, "Index")), vb::NzStr(rs.Value("Name")));
        }
        // Every event of schedules 1 to 4 in one pass: timed events (type 0) by time, then the
        // astronomic ones by type and time; events sharing a time in the order the editor stored them.
        struct EventRow {
            long long time, type, command;
            QVariant device;
        };
        // Indexed directly by schedule number, with element 0 unused. The WHERE clause below keeps
        // the numbers within 1 to 4; widening it means enlarging this array and the loop over the
        // schedules too.
        QList<EventRow> events[5];
        {
            Recordset rs = Snapshot(db, QStringLiteral("SELECT Schedule, [Time], Type, CommandID, DeviceID FROM Events "
                                                       "WHERE Schedule >= 1 AND Schedule <= 4 ORDER BY Schedule, Type, [Time], [Index]"));
            // Fields by position: this is the compile's longest loop.
            for (; !rs.AtEOF(); rs.MoveNext()) {
                const int schedule = ClampedPlace(StoredNumberOf(rs.Fields(0).Value()));
                events[schedule].append({StoredNumberOf(rs.Fields(1).Value()), StoredNumberOf(rs.Fields(2).Value()),
                                         StoredNumberOf(rs.Fields(3).Value()), rs.Fields(4).Value()});
            }
        }
        // Declared outside the loop over the schedules, so after-hours events in several of them
        // lead to one warning and not to four.
        bool warned = false;
        for (int schedule = 1; schedule <= 4; ++schedule) {
            BlockBytes bytes(kScheduleBytes, char(0));
            const QList<EventRow>& rows = events[schedule];
            // A project may hold more events in a schedule than the device: told, and its first sent.
            constexpr int kMost = fields::kEventsPerSchedule;
            // The count covers all stored rows, also after-hours events that are skipped further
            // down.
            if (rows.size() > kMost) {
                // Both values are put in by a single arg call, which replaces all markers in one
                // pass. A schedule name that itself contains \"%1\" is therefore shown as it is.
                image.notices.append({QStringLiteral("There are more than %1 events in the %2 schedule. Only the first %1 events will be downloaded.")
                                          .arg(QString::number(kMost), names.value(schedule)),
                                      ui::vbOKOnly, QString()});
            }
            // Leaves out after-hours events that the interface cannot run, warning once per build.
            auto skipped = [&](long long command) {
                if (afterHoursSupported || !EventCommand::IsAfterHours(command)) return false;
                if (!warned) {
                    warned = true;
                    image.notices.append(
                        {RS(1063, "There are After Hours Mode events in the schedule, the QTV-KPX in the system does not support this feature.") +
                             QStringLiteral("\r\n\r\n") +
                             RS(1064, "The \"START AFTER HOURS MODE\" and \"CANCEL AFTER HOURS MODE\" events will not be transfered to the QTV-KPX, other scheduled events will be transferred.") +
                             QStringLiteral("\r\n\r\n") +
                             RS(1065, "Please update your QTV-KPX to code revision 4.2 or higer, or contact Velmar Technical Support for more details."),
                         ui::vbExclamation + ui::vbOKOnly, QString()});
                }
                return true;
            };
            auto unitMask = [&](const EventRow& e) {
                // A super-sequence command acts on all units, so its device field is not read and
                // may be empty. For other commands an empty device field is an error and fails the
                // build.
                return EventCommand::IsSuperSequence(ClampedPlace(e.command)) ? UnitMask::All : StoredNumberOf(e.device);
            };
            // An event's slot: its first two bytes, the units it acts on and its command.
            auto slotOf = [&](const EventRow& e, int at, const QString& what) {
                auto item = [&](const char* field) {
                    return [&, field] { return QStringLiteral("%1 schedule, %2, %3").arg(names.value(schedule), what, QLatin1String(field)); };
                };
                if (e.type == 0) {
                    // A timed event has its time as a word in the first two bytes, while a sun
                    // event uses the same two bytes for its type and its offset. Units and command
                    // follow at bytes 2 and 3 in both kinds.
                    bytes.Word(at, e.time, item("time"));
                } else {
                    // Clamping to 1000 either way makes the number fit an int without turning a
                    // type out of range into a valid one.
                    const int type = static_cast<int>(std::clamp<long long>(e.type, -1000, 1000));
                    bytes.Byte(at, schedule_block::SunTypeByte(type), item("type"));
                    // The offset without its sign, the direction lying in the type: an offset whose
                    // sign is not its type's would go as the other side of the sun event, so it does
                    // not fit.
                    bytes.Byte(at + 1, schedule_block::SunTypeIsBefore(type) ? -e.time : e.time, item("offset"));
                }
                bytes.Byte(at + 2, unitMask(e), item("units"));
                bytes.Byte(at + 3, e.command, item("command"));
            };
            auto mark = [] { return QStringLiteral("schedule header"); };
            // The events that go, in their order: the timed ones first, then the sun events, as
            // long as the block has room for them.
            QList<const EventRow*> timed, sun;
            for (const EventRow& e : rows) {
                // Room is counted by events kept, not by rows read: a skipped event takes no slot,
                // and a later row can use it. As the rows come with type 0 first, it is the sun
                // events at the end that are lost when a schedule is too full.
                if (timed.size() + sun.size() >= kMost) break;
                if (skipped(e.command)) continue;
                (e.type == 0 ? timed : sun).append(&e);
            }
            namespace layout = schedule_block;
            // The slots depend on how many events of each kind there are, so both lists have to be
            // complete before the first byte is written.
            const layout::Plan plan = layout::PlanOf(static_cast<int>(timed.size()), static_cast<int>(sun.size()));
            for (int i = 0; i < timed.size(); ++i)
                slotOf(*timed[i], plan.TimedSlot(i) * layout::kSlotBytes, QStringLiteral("event at minute %1").arg(timed[i]->time));
            // A separator slot of 0 means that the plan has none. Otherwise the whole slot is set
            // to the fill value, which divides the timed list from the sun list.
            if (plan.separatorSlot > 0)
                for (int i = 0; i < layout::kSlotBytes; ++i) bytes.Byte(plan.separatorSlot * layout::kSlotBytes + i, layout::kFill, mark);
            for (int i = 0; i < sun.size(); ++i)
                slotOf(*sun[i], plan.SunSlot(i) * layout::kSlotBytes,
                       QStringLiteral("astronomic event of type %1 at offset %2").arg(sun[i]->type).arg(sun[i]->time));
            // The sun events are announced wherever their list starts, also when the schedule had
            // more rows than fit.
            bytes.Byte(layout::kTimedMarkByte, plan.timedMark, mark);
            bytes.Byte(layout::kSunStartByte, plan.sunStart, mark);
            // The block starts out as zeros, and four zero bytes would spell an event at minute 0.
            // So everything from the first free slot to the end is overwritten with the fill
            // value.
            for (int i = plan.firstFree * layout::kSlotBytes; i < kScheduleBytes; ++i) bytes.Byte(i, layout::kFill, mark);
            // Each of the four schedules is added, also one without events, so that its header and
            // fill replace whatever the device held there.
            image.Add(schedule_block::BlockAddress(schedule), bytes);
        }
        image.built = true;
    });
}

// ---- Super sequence --------------------------------------------------------------------------------

BlockImage BuildSuperSequenceBlock(jet::Database& db, bool* stepsBuilt) {
    // Cleared before anything can fail, so the caller does not see an old value.
    if (stepsBuilt) *stepsBuilt = false;
    BlockImage image = Guarded(kSuperSequenceFile, [&](BlockImage& image) {
        BlockBytes bytes(kSuperSequenceBytes, char(0xFF));
        Recordset rs = Snapshot(db, QStringLiteral("SELECT * FROM SuperSequence ORDER BY Event"));
        int steps = 0;
        std::optional<long long> mode;
        bool ended = false;
        for (; !rs.AtEOF(); rs.MoveNext()) {
            const long long event = StoredField(rs, "Event");
            // The run-mode row is tested before anything else, so it is still picked up after the
            // steps have ended at a gap. It sorts behind the steps, which is why the loop cannot
            // stop at the first gap.
            if (event == 61) {
                mode = StoredField(rs, "Scene");
                continue;
            }
            if (ended || event < fields::kStep.span.least || event >= fields::kRunModeStep) continue;
            // Steps have to run 1, 2, 3 without a break. With rows 1, 2 and 4, the 4 is compared
            // with 2 + 1 and ends the sequence after two steps. A repeated number or a step
            // without a scene ends it in the same way, and what follows is ignored.
            if (vb::IsNull(rs.Value("Scene")) || event != steps + 1) {
                ended = true;
                continue;
            }
            const int b = super_sequence_block::StepPlace(static_cast<int>(event));
            auto item = [&](const char* field) {
                return [&, field] { return QStringLiteral("Super sequence, step %1, %2").arg(event).arg(QLatin1String(field)); };
            };
            // Each step takes four bytes: units, scene, and the dwell time as a word. Empty units
            // or dwell count as 0.
            bytes.Byte(b, NumberOr(rs, "Units", 0), item("Units"));
            bytes.Byte(b + 1, StoredField(rs, "Scene"), item("Scene"));
            bytes.Word(b + 2, NumberOr(rs, "Dwell", 0), item("Dwell"));
            ++steps;
        }
        // The mode goes into the end mark, so even a sequence without steps cannot be written
        // without it.
        if (!mode) throw vb::Error(jet::errNoCurrentRecord, QStringLiteral("The super sequence has no run-mode row"));
        // The end mark after the last step: its first and last bytes keep the fill.
        const int b = super_sequence_block::StepPlace(steps + 1);
        auto runMode = [] { return QStringLiteral("Super sequence, run mode (step 61), Scene"); };
        bytes.Byte(b + 1, *mode, runMode);
        bytes.Byte(b + 2, super_sequence_block::kEndThird, runMode);
        // A block holding just the end mark is still sent, but it is reported as having no steps,
        // so the week map marks the super sequence as absent.
        if (stepsBuilt) *stepsBuilt = steps > 0;
        image.Add(kSuperSequenceAddress, bytes);
        image.built = true;
    });
    // Takes the flag back if an error came after it was set; otherwise the week map would announce
    // a sequence that is not transferred.
    if (!image.failure.isEmpty() && stepsBuilt) *stepsBuilt = false;
    return image;
}

// ---- Names ----------------------------------------------------------------------------------------------

BlockImage BuildUnitNameBlock(jet::Database& db, UnitNames* names) {
    return Guarded(kUnitNameFile, [&](BlockImage& image) {
        BlockBytes bytes(kUnitNameBytes, char(0xFF));
        Recordset rs = Snapshot(db, QStringLiteral("SELECT Name, Type, Available,ID FROM Units ORDER BY ID"));
        for (; !rs.AtEOF(); rs.MoveNext()) {
            const int id = ClampedPlace(StoredField(rs, "ID"));
            if (id < 1 || id > 8) continue;
            const QString name = vb::NzStr(rs.Value("Name"));
            // A unit counts as present when it has a type and is available; empty fields count as
            // 0. The place of an absent unit stays 0xFF in the block.
            const bool present = vb::NzInt(rs.Value("Type")) != 0 && vb::NzInt(rs.Value("Available")) != 0;
            if (present) PutName(image, bytes, name_blocks::UnitPlace(id), name_blocks::kUnitWidth, name, QStringLiteral("Unit %1").arg(id));
            // The name table also takes units that are not present, with the text in the form the
            // device would hold.
            if (names) {
                names->unit[id] = proto::HeldText(name, name_blocks::kUnitWidth);
                names->unitSet[id] = true;
            }
        }
        image.Add(kUnitNameAddress, bytes);
        image.built = true;
    });
}

BlockImage BuildZoneNameBlock(jet::Database& db, UnitNames* names) {
    return Guarded(kZoneNameFile, [&](BlockImage& image) {
        BlockBytes bytes(kZoneNameBytes, char(0xFF));
        struct ZoneRow {
            int zone;
            QString name;
        };
        QList<ZoneRow> zones[9];
        Recordset rs = Snapshot(db, QStringLiteral("SELECT Name, UnitID, Zone,ID FROM Zones WHERE UnitID >= 1 AND "
                                                   "UnitID <= 8 ORDER BY UnitID,Zone"));
        for (; !rs.AtEOF(); rs.MoveNext())
            zones[ClampedPlace(StoredField(rs, "UnitID"))].append({ClampedPlace(StoredField(rs, "Zone")), vb::NzStr(rs.Value("Name"))});
        for (int a = 1; a <= 8; ++a) {
            int last = 0;
            for (const ZoneRow& row : zones[a]) {
                const int z = row.zone;
                if (z < 1) continue;
                // The places of all addresses follow one another, so a zone number beyond one
                // address's share runs on into the places of the next. Computing with 1LL keeps a
                // very large zone number from overflowing before the test against the block's end.
                const long long offset = name_blocks::kZoneWidth * (name_blocks::kZonesPerAddress * (a - 1LL) + z - 1);
                if (offset + name_blocks::kZoneWidth > kZoneNameBytes) continue;
                PutName(image, bytes, static_cast<int>(offset), name_blocks::kZoneWidth, row.name, QStringLiteral("Unit %1 zone %2").arg(a).arg(z));
                last = std::max(last, z);
                // In the name table the zones above 8 belong to the following addresses. Zone 10
                // of unit 2 has (10 - 1) / 8 = 1, so it goes to address 3, and there to place 9 %
                // 8 + 1 = 2.
                const int address = a + (z - 1) / 8;
                if (names && address <= 8) {
                    names->zone[address][(z - 1) % 8 + 1] = proto::HeldText(row.name, name_blocks::kZoneWidth);
                    names->zoneSet[address][(z - 1) % 8 + 1] = true;
                }
            }
            // The addresses that the unit's zones above 8 take are not built on their own.
            if (last > 8) a += (last - 1) / 8;
        }
        image.Add(kZoneNameAddress, bytes);
        image.built = true;
    });
}

BlockImage BuildSceneNameBlock(jet::Database& db, UnitNames* names) {
    return Guarded(kSceneNameFile, [&](BlockImage& image) {
        BlockBytes bytes(kSceneNameBytes, char(0xFF));
        Recordset rs = Snapshot(db, QStringLiteral("SELECT Name, UnitID, Scene,ID FROM Scenes WHERE UnitID >= 1 AND "
                                                   "UnitID <= 8 ORDER BY UnitID,Scene"));
        for (; !rs.AtEOF(); rs.MoveNext()) {
            const int a = ClampedPlace(StoredField(rs, "UnitID"));
            const int s = ClampedPlace(StoredField(rs, "Scene"));
            const QString name = vb::NzStr(rs.Value("Name"));
            // Scenes outside the block's range are not an error; they simply have no place in it.
            // The name table below accepts more of them, from 0 to 17.
            if (s >= 1 && s <= name_blocks::kScenesPerAddress)
                PutName(image, bytes, name_blocks::ScenePlace(a, s), name_blocks::kSceneWidth, name, QStringLiteral("Unit %1 scene %2").arg(a).arg(s));
            if (names && s >= 0 && s <= 17) {
                // Scenes the block does not hold (0 and 17) keep their names as they are.
                names->scene[a][s] = s >= 1 && s <= name_blocks::kScenesPerAddress ? proto::HeldText(name, name_blocks::kSceneWidth) : name;
                names->sceneSet[a][s] = true;
            }
        }
        image.Add(kSceneNameAddress, bytes);
        image.built = true;
    });
}

QString NamesChangedText(const QStringList& changedNames) {
    // The substitute character is filled in before the names are joined on, so a \"%1\" inside a
    // name is not replaced.
    return QStringLiteral("The device cannot hold these names as they are; they are transferred as shown (a character "
                          "it cannot store becomes \"%1\", and a name longer than its place is cut):\n")
               .arg(QLatin1Char(proto::kSubstituteChar)) +
           changedNames.join(QLatin1Char('\n'));
}

QString FileNameOfPath(const QString& path) {
    // Accepts both kinds of separator and cuts at the last of either. \"jobs/house.dat\" gives
    // \"house.dat\"; without a separator both searches return -1, and the whole path comes back.
    const int cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return path.mid(cut + 1);
}

QString ProjectLastModified(jet::Database& db) {
    Recordset rs = db.OpenRecordset(QStringLiteral("Sysdata"), jet::dbOpenSnapshot);
    // A missing row gives an empty date and not an error, unlike in the block builders: the
    // file-name block can do without the date.
    if (rs.AtEOF()) return QString();
    return vb::NzStr(rs.Value("LastModified"));
}

BlockImage BuildFileNameBlock(const QString& file, const QString& date, bool* fileCut) {
    BlockImage image;
    image.file = QString::fromLatin1(kFileNameFile);
    // Runs without Guarded, so an error in here reaches the caller.
    constexpr int room = kFileNameBytes - 2;  // the text before its two end marks
    QByteArray name = proto::DeviceText(file);
    QByteArray when = proto::DeviceText(date);
    if (proto::NameChangedOnDevice(file))
        image.changedNames << QStringLiteral("The project's file name \"%1\" is stored as \"%2\"")
                                  .arg(file, proto::HeldText(file));
    bool cut = false;
    // The file name has priority over the date. It may take all of the room but one byte, which is
    // kept for the tab, and the date gets what is left, possibly nothing. If the room were 30
    // bytes, a name of 40 would be cut to 29 and no date would follow. Only a cut name is
    // reported, not a shortened date.
    if (name.size() + 1 > room) {
        name = name.left(room - 1);
        cut = true;
    }
    when = when.left(room - 1 - name.size());
    // The file, a tab, the date, and the two end marks.
    BlockBytes bytes(static_cast<int>(name.size() + 1 + when.size() + 2), char(0xFF));
    bytes.Text(0, static_cast<int>(name.size()), file);
    bytes.Byte(static_cast<int>(name.size()), '\t', [] { return QStringLiteral("File name block, separator"); });
    bytes.Text(static_cast<int>(name.size()) + 1, static_cast<int>(when.size()), date);
    if (fileCut) *fileCut = cut;
    image.fileCut = cut;
    image.Add(kFileNameAddress, bytes);
    image.built = true;
    return image;
}

// ---- Sun-time table and location record -----------------------------------------------------------------

QList<int> SunSampleDays() {
    static const int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    QList<int> days;
    // Days in the months before the current one. January gives days 1 and 16, February 32 and 47,
    // December 335 and 350. February counts 28 days, so the table is the same in every year.
    int before = 0;
    for (int m = 1; m <= 12; ++m) {
        if (m > 1) before += kMonthDays[m - 2];
        days << before + 1 << before + 16;
    }
    // The first day once more closes the year, giving 25 samples, so that the days after December
    // 16 also lie between two entries.
    days << 1;
    return days;
}

SunFunction LibrarySun(horarium::HorariumLibrary& library) {
    // Holds the library by reference, so the library has to outlive the function returned here and
    // every copy of it.
    return [&library](double day, double longitude, double latitude, double reference) {
        return library.GetSunTimes(day, longitude, latitude, reference);
    };
}

BlockImage BuildRiseSetBlocks(jet::Database& db, const SunFunction& sun) {
    return Guarded(kRiseSetFile, [&](BlockImage& image) {
        Recordset rs = db.OpenRecordset(QStringLiteral("Cities"), jet::dbOpenSnapshot);
        if (rs.AtEOF()) throw vb::Error(jet::errNoCurrentRecord, QStringLiteral("No location row"));
        // The project keeps the coordinates in tenths of a degree: a stored 525 is 52.5 for the
        // sun calculation. The location record below gets the stored number, undivided.
        const double latitude = vb::CDbl(rs.Value("Latitude")) / 10.0;
        const double longitude = vb::CDbl(rs.Value("Longitude")) / 10.0;
        const double reference = vb::CDbl(rs.Value("Reference"));
        // Every word of both blocks is a signed 16-bit number.
        BlockBytes table(kRiseSetBytes, char(0));
        const QList<int> days = SunSampleDays();
        for (int n = 0; n < days.size(); ++n) {
            const horarium::SunTimes t = sun(days[n], longitude, latitude, reference);
            table.Word(2 * n, t.sunrise, [&] { return QStringLiteral("Sun-time table, sunrise of day %1").arg(days[n]); }, proto::kSignedWord);
            // The 25 sunrise words fill bytes 0 to 49, so the sunsets start at 50. Changing the
            // number of sample days means changing this offset as well.
            table.Word(50 + 2 * n, t.sunset, [&] { return QStringLiteral("Sun-time table, sunset of day %1").arg(days[n]); }, proto::kSignedWord);
        }
        // The order of the names is the layout of the record: entry i goes to byte 2 * i, so
        // Latitude, at index 4, lies at byte 8. An empty field among them fails the sun-time table
        // too, since both blocks belong to one image.
        static const char* const kFields[16] = {
            "ID", "StateID", "CountryID", "TimezoneID", "Latitude", "Longitude", "Reference", "DLS_StartMonth",
            "DLS_EndMonth", "DLS_StartMonthDay", "DLS_EndMonthDay", "DLS_StartWeekDay", "DLS_EndWeekDay",
            "DLS_StartTime", "DLS_EndTime", "DLS_DeltaTime"};
        BlockBytes record(kLocationBytes, char(0));
        for (int i = 0; i < 16; ++i)
            record.Word(2 * i, StoredField(rs, kFields[i]), [&] { return QStringLiteral("Location, %1").arg(QLatin1String(kFields[i])); },
                        proto::kSignedWord);
        image.Add(kRiseSetAddress, table);
        image.Add(kLocationAddress, record);
        image.built = true;
    });
}

}  // namespace transfer
