/*
 * Brings a stored sequence from device memory into the online database, formats its cells for
 * display and follows its run state. ReadSuperSequence collects the steps and an outcome, and
 * WriteSequenceRows relies on that outcome to decide whether the run mode may be stored. The run
 * state is handled apart from this: a poll reply becomes a state, and a paused flag kept by the
 * caller passes through SequenceCommand and PausedAfterPoll. That flag tells paused from stopped,
 * since the device reports both alike.
 */
#include "online/SuperSequence.h"

#include "link/Protocol.h"
#include "link/SerialComm.h"
#include "schedules/Rs232.h"
#include "transfer/MemoryMap.h"
#include "transfer/SuperSequenceBlock.h"

namespace online {

namespace {

// Where plain char is signed, a stored FF would come out as -1 and never equal 0xFF, hence the
// cast.
unsigned Byte(const QByteArray& b, int i) { return static_cast<unsigned char>(b.at(i)); }

}  // namespace

namespace ssqLayout = transfer::super_sequence_block;

GroupKind ClassifyGroup(const QByteArray& four) {
    if (four.size() < ssqLayout::kGroupBytes) return GroupKind::Empty;
    if (const auto mode = ssqLayout::EndMarkMode(four)) return *mode == fields::kRunOnce ? GroupKind::EndOnce : GroupKind::EndLoop;
    if (ssqLayout::IsErased(four)) return GroupKind::Empty;
    return GroupKind::Step;
}

SequenceRead ReadSuperSequence() {
    SequenceRead read;
    const QString week = SendCommand(proto::ReadMemory(transfer::kWeekMapAddress, true));
    // A drop at this point says nothing about the device's memory, so the outcome must not stay at
    // None, its default.
    if (gLinkDropped != 0) {
        read.outcome = SequenceRead::Outcome::Partial;
        return read;
    }
    if (const auto map = proto::ParseMemoryRecord(week, transfer::kWeekMapAddress)) {
        if (Byte(*map, 7) == 0xFF) return read;  // the last transfer stored no sequence
    }
    // Partial is set ahead of the loop so that an early return needs no extra care; an end group
    // or an empty first group replaces it.
    read.outcome = SequenceRead::Outcome::Partial;
    for (int k = 0; k < kSequenceGroups; ++k) {
        const int at = ssqLayout::StepAddress(k + 1);
        const QString reply = SendCommand(proto::ReadMemory(at, true));
        const std::optional<QByteArray> data = proto::ParseMemoryRecord(reply, at);
        if (!data) return read;  // no record (an error, a busy or dropped link): what was read stays
        switch (ClassifyGroup(*data)) {
        case GroupKind::EndOnce:
        case GroupKind::EndLoop:
            read.outcome = SequenceRead::Outcome::Complete;
            read.loop = ClassifyGroup(*data) == GroupKind::EndLoop;
            return read;
        case GroupKind::Empty:
            if (k == 0) read.outcome = SequenceRead::Outcome::None;
            return read;  // erased memory after steps: the end group is missing
        case GroupKind::Step:
            // The last group read may only be an end group. A step found there is not stored, and
            // the outcome stays Partial.
            if (k >= kSequenceSteps) return read;  // no end group where the last one must be
            const ssqLayout::Step step = ssqLayout::DecodeStep(*data);
            read.steps.push_back({step.units, step.scene, step.hold});
            break;
        }
    }
    return read;
}

// A hold of 40000 becomes 40000 - 65536 = -25536, and DwellSeconds masks that back to 40000. Up to
// 32767 the value is unchanged.
int DwellField(int seconds) {
    seconds &= 0xFFFF;
    return seconds >= 0x8000 ? seconds - 0x10000 : seconds;
}

int DwellSeconds(int field) { return field & 0xFFFF; }

void WriteSequenceRows(jet::Database& db, const SequenceRead& read) {
    const QString step = QStringLiteral("UPDATE SuperSequence SET Units = ?, Scene = ?, Dwell = ? WHERE Event = ?");
    int event = 1;
    for (const SequenceStep& s : read.steps) {
        // The mode row follows directly after the last step row, so a longer list would overwrite
        // it with a step.
        if (event > kSequenceSteps) break;
        db.Execute(step, jet::Params{s.units, s.scene, DwellField(s.hold), event});
        ++event;
    }
    // Rows past the steps read stand for no step: a shorter sequence read later leaves no old steps.
    db.Execute(QStringLiteral("UPDATE SuperSequence SET Units = 0, Scene = Null, Dwell = 5 WHERE Event >= ? AND Event < ?"),
               jet::Params{event, kSequenceModeRow});
    // After a reading without an end group the mode row keeps what it held.
    if (read.outcome == SequenceRead::Outcome::Complete)
        db.Execute(QStringLiteral("UPDATE SuperSequence SET Scene = ? WHERE Event = ?"),
                   jet::Params{read.loop ? 255 : 238, kSequenceModeRow});
}

QString LoopModeText(const SequenceRead& read) {
    if (read.outcome != SequenceRead::Outcome::Complete) return QString();
    return read.loop ? QStringLiteral("Sequence will run and loop") : QStringLiteral("Sequence will run once and end");
}

QString SceneCellText(const QVariant& scene) {
    if (!scene.isValid() || scene.isNull()) return QString();
    bool ok = false;
    const int s = scene.toInt(&ok);
    if (!ok) return QString();
    if (s == 0) return QStringLiteral("SELECT OFF SCENE");
    if (s >= 1 && s <= 16) return QStringLiteral("SELECT SCENE %1").arg(s);
    return QStringLiteral("SCENE %1 NOT VALID").arg(s);
}

QString UnitsCellText(const QVariant& units) {
    if (!units.isValid() || units.isNull()) return QString();
    bool ok = false;
    int mask = units.toInt(&ok);
    if (!ok || mask < 0 || mask > 255) return QString();
    return GetUnitsText(mask, 0);
}

// The field is unmasked before the comparison, so -25536 counts as 40000 seconds and shows "666
// min"; 119 seconds show "1 min".
QString HoldCellText(const QVariant& dwell) {
    if (!dwell.isValid() || dwell.isNull()) return QString();
    bool ok = false;
    const int field = dwell.toInt(&ok);
    if (!ok) return QString();
    const int seconds = DwellSeconds(field);
    if (seconds > 59) return QStringLiteral("%1 min").arg(seconds / 60);
    return QStringLiteral("%1 sec").arg(seconds);
}

SequenceStatus ParseSequenceStatus(const QString& reply) {
    SequenceStatus st;
    // This test must precede the general one, which would also match it.
    if (reply.contains(QLatin1String("ERROR 16")) || reply.contains(QLatin1String("ERROR # 16"))) {
        st.state = SequenceStatus::State::NotLoaded;
        return st;
    }
    if (reply.contains(QLatin1String("ERROR"))) return st;
    const auto fields = proto::FieldsAfter(reply, QStringLiteral(":s?"));
    if (!fields || fields->isEmpty()) return st;
    const QString& state = fields->at(0);
    if (state == QLatin1String("R")) st.state = SequenceStatus::State::Running;
    else if (state == QLatin1String("S")) st.state = SequenceStatus::State::Stopped;
    else st.state = SequenceStatus::State::Other;
    if (fields->size() > 1) {
        const QString& f = fields->at(1);
        bool ok = f.size() <= 2;
        // QChar::isDigit accepts the digits of other scripts, so the code is limited to ASCII as
        // well. An empty field gets through this loop and is stopped by toInt.
        for (const QChar c : f) ok = ok && c.isDigit() && c.unicode() < 128;
        if (ok) {
            const int n = f.toInt(&ok);
            if (ok && n >= 1 && n <= kSequenceSteps) st.step = n;
        }
    }
    return st;
}

std::optional<StatusLabel> SequenceStatusLabel(SequenceStatus::State state, bool paused) {
    switch (state) {
    case SequenceStatus::State::Running: return StatusLabel{QStringLiteral("Super Sequence is Running"), 0x00FF00};
    case SequenceStatus::State::Stopped:
        if (paused) return StatusLabel{QStringLiteral("Super Sequence is Paused"), 0xFFFF00};
        return StatusLabel{QStringLiteral("Super Sequence is Stopped"), 0xFF0000};
    default: return std::nullopt;
    }
}

QString SequenceCommand(SequenceButton button, bool& paused) {
    switch (button) {
    // Start leaves the flag set; a later poll that finds the device running clears it. Until then
    // another Start still resumes.
    case SequenceButton::Start: return paused ? QStringLiteral(":QC") : QStringLiteral(":QS");
    case SequenceButton::Pause: paused = true; return QStringLiteral(":QP");
    case SequenceButton::Stop: paused = false; return QStringLiteral(":QP");
    }
    return QString();
}

// Right after Pause is pressed the flag is set while ":QP" may still be waiting, and a poll can
// still report Running. Clearing the flag then would lose the pause, and the next Start would
// begin again at the first step.
bool PausedAfterPoll(bool paused, SequenceStatus::State state, bool commandWaiting) {
    if (state == SequenceStatus::State::Running && !commandWaiting) return false;
    return paused;
}

}  // namespace online
