// Window-free pieces of the online super-sequence view: the bounded reading of the sequence stored
// in the device (one memory read per four-byte group), the rows it leaves in the online database,
// the ":Q?" run-state reply, the texts of the grid's cells and the run-state label, and the choice
// of the command each button sends. Every device exchange goes through SendCommand; a reply without
// its record or tag is no data, never a value read at a fixed offset.
#pragma once

#include "platform/jet/jet.h"
#include "project/FieldRanges.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace online {

inline constexpr int kSequenceModeRow = fields::kRunModeStep;  // the row of SuperSequence holding the run mode
inline constexpr int kSequenceSteps = kSequenceModeRow - 1;     // steps at most
inline constexpr int kSequenceGroups = kSequenceSteps + 1;      // the steps and the end group

// One group of the sequence block, and what it is.
enum class GroupKind { Step, EndOnce, EndLoop, Empty };
GroupKind ClassifyGroup(const QByteArray& four);

struct SequenceStep {
    int units = 0;  // unit mask, bit a-1 for address a
    int scene = 0;  // 0 the off scene, 1..16; anything else is a damaged group, kept as read
    int hold = 0;   // seconds, 0..65535
};

// What one reading of the device found.
struct SequenceRead {
    enum class Outcome {
        Complete,  // the steps and an end group: the run mode is known
        Partial,   // the reading broke off (no record, a dropped link, no end within 61 groups)
        None,      // the device holds no sequence (week-map byte 7 FF, or an empty block)
    };
    Outcome outcome = Outcome::None;
    std::vector<SequenceStep> steps;  // at most 60
    bool loop = false;                // Complete only: loops (true) or runs once
};

// Reads the week map's byte 7, then the block group by group: at most 61 groups; stops on an end
// group, an empty block, a reply without its record or a dropped link. A week map that cannot be
// read leaves the block to tell.
SequenceRead ReadSuperSequence();

// The hold time as the 16-bit Dwell field keeps it (a hold of 32768 s or more is stored with its
// bits kept, as a negative number), and back.
int DwellField(int seconds);
int DwellSeconds(int field);

// Writes the reading into SuperSequence: rows 1..n the steps, the rows after them up to 60 reset
// (units 0, no scene, hold 5 s), row 61 the run mode (238 once, 255 loop) when it is known. Rows
// are only updated, never added; every value goes in as a bound parameter.
void WriteSequenceRows(jet::Database& db, const SequenceRead& read);

// The loop-mode text of a reading: "Sequence will run and loop", "Sequence will run once and end",
// or "" when the mode is not known.
QString LoopModeText(const SequenceRead& read);

// ---- Cells of the grid --------------------------------------------------------------------------

// "SELECT SCENE 7", "SELECT OFF SCENE"; a damaged scene value shows "SCENE n NOT VALID"; none "".
QString SceneCellText(const QVariant& scene);
// The units of the mask ("A1, A3", "No Units Selected"); a value outside a byte shows "".
QString UnitsCellText(const QVariant& units);
// Above 59 s whole minutes ("1 min"), else seconds ("59 sec"); from the 16-bit field value.
QString HoldCellText(const QVariant& dwell);

// ---- The run state ----------------------------------------------------------------------------

struct SequenceStatus {
    enum class State {
        NoData,     // no reply, no tag, another error: the view keeps what it shows
        NotLoaded,  // "ERROR 16" or "ERROR # 16": the device holds no sequence
        Running,
        Stopped,
        Other,      // a state letter not known: the label stays
    };
    State state = State::NoData;
    std::optional<int> step;  // the device's step, when the reply carries a number
};
SequenceStatus ParseSequenceStatus(const QString& reply);

// The label of a known state: text and background colour (0xRRGGBB). nullopt leaves the label.
struct StatusLabel {
    QString text;
    int rgb = 0;
};
std::optional<StatusLabel> SequenceStatusLabel(SequenceStatus::State state, bool paused);

// The buttons: the command each sends and what it does to the window's paused flag. Start resumes
// (":QC") after a Pause, else starts from the first step (":QS"); Pause and Stop both send ":QP".
enum class SequenceButton { Start = 0, Pause = 1, Stop = 2 };
QString SequenceCommand(SequenceButton button, bool& paused);
// What a poll does to the flag: a running device clears it (a sequence that then ends shows Stopped
// and starts from its first step), unless a button's command is still waiting to be sent.
bool PausedAfterPoll(bool paused, SequenceStatus::State state, bool commandWaiting);

}  // namespace online
