// The event outline of the schedule editor as a flat list of lines, and every edit made on it:
// building it from stored events, the events it stands for, adding time lines, drops, moves, the
// Delete key, Cut/Copy/Paste and the undo snapshot. Window-free: the editor draws a tree from it.
//
// Lines: level 1 time line (item data: minutes after midnight, or the signed astronomic offset),
// level 2 command line (an EventCommand code), level 3 unit line (unit ID 1..8). A line's children
// are the lines of a higher level that follow it up to the next line of its own level or lower.
#pragma once

#include "app/FormatTime.h"
#include "project/FieldRanges.h"

#include <QString>
#include <array>
#include <vector>

// Picture kinds of a line.
enum OutlinePicture { picClosed = 0, picOpen = 1, picLeaf = 2 };

struct OutlineLine {
    QString text;
    int level = 1;
    int itemData = 0;
    bool expanded = false;
    int picture = picClosed;
    bool operator==(const OutlineLine&) const = default;
};

// One stored event (a row of Events).
struct StoredEvent {
    int index = 0;
    int schedule = 0;
    int time = 0;
    int type = 0;
    int command = 0;
    int device = 0;  // UnitMask; 0 also for a stored Null
    bool operator==(const StoredEvent&) const = default;
};

// Names of units 1..8 (index 0 unused).
using UnitNameTable = std::array<QString, 9>;

// The most events the editor's drop adds to a schedule: what the device holds. Paste, Undo and Copy
// Schedule keep to no such count (the transfer tells a fuller schedule and sends its first 60).
constexpr int kMaxEventsPerSchedule = fields::kEventsPerSchedule;
// The most events a project keeps in a schedule (the open refuses a file of more): Paste, Undo and
// Copy Schedule refuse what would put a schedule past it.
constexpr int kMostKeptEvents = fields::kEventsKeptPerSchedule;
// Whether an edit that leaves a schedule holding `after` events where it held `before` adds past
// `most`. A schedule that holds more already is not refused what leaves it no fuller.
constexpr bool PastTheEventLimit(int before, int after, int most = kMaxEventsPerSchedule) { return after > most && after > before; }
// The words the drop's refusal is told in.
QString EventLimitText();
// The words an edit refused for the events a project keeps in a schedule is told in; `edit` says
// what was not done ("pasted").
QString KeptEventsLimitText(const QString& edit);

class EventOutline {
public:
    std::vector<OutlineLine> lines;
    int selected = -1;  // -1: none

    int Count() const { return static_cast<int>(lines.size()); }
    bool Valid(int i) const { return i >= 0 && i < Count(); }
    OutlineLine& at(int i) { return lines[static_cast<size_t>(i)]; }
    const OutlineLine& at(int i) const { return lines[static_cast<size_t>(i)]; }
    void Clear() {
        lines.clear();
        selected = -1;
    }
    void Append(const OutlineLine& line) { lines.push_back(line); }
    void Insert(int index, const OutlineLine& line);
    // Removes a line; the selection stays on the same index while there is a line there.
    void RemoveAt(int index);

    bool HasChildren(int i) const;
    // The index after the last child of line i.
    int SubtreeEnd(int i) const;
    // The line i belongs to (its parent), or -1.
    int Parent(int i) const;
    // No line that i belongs to is collapsed.
    bool IsVisible(int i) const;
    // Number of command lines (events).
    int CommandCount() const;
};

// ---- Loading -----------------------------------------------------------------------------------

// The 24 hour lines of the timed outline.
void BuildTimedPlaceholders(EventOutline& outline, const TimeStyle& style);
// The 34 lines of the astronomic outline: the sunrise side (2:00 BR .. 0:15 BR, SUNRISE, 0:15 AR ..
// 2:00 AR) and then the sunset side alike.
void BuildAstroPlaceholders(EventOutline& outline, const TimeStyle& style);
// Places timed events (rows in time order; equal times in descending Index) under their time lines.
void PlaceTimedEvents(EventOutline& outline, const std::vector<StoredEvent>& rows, const UnitNameTable& units,
                      const TimeStyle& style);
// Places astronomic events (rows in type-then-time order). An offset that has no line on its side gets
// a line of its own in order, or at the end of that side; rows of other types are not shown.
void PlaceAstroEvents(EventOutline& outline, const std::vector<StoredEvent>& rows, const UnitNameTable& units,
                      const TimeStyle& style);
// Puts one event's command line (and unit lines, ascending) directly below time line p.
void AddCommandToOutline(EventOutline& outline, int p, int command, int units, const UnitNameTable& names);

// ---- Saving ------------------------------------------------------------------------------------

// The events an outline stands for, numbered 1, 2, ... in outline order. Timed: Type 0; astronomic:
// the kind of each time line's text.
std::vector<StoredEvent> EventsOfOutline(const EventOutline& outline, bool astronomic, int schedule);

// ---- Time lines --------------------------------------------------------------------------------

// Adds a time line (level 1, picture closed) in order. Timed: value = minutes after midnight.
// Astronomic: value = signed offset and kind = ParseAstroKind of the text, placed on its side.
// Returns the new line's index, or -1 when the time exists already or finds no place. An outline
// without lines takes the line as its first.
int AddTimeLine(EventOutline& outline, bool astronomic, const QString& text, int value, int kind);

// ---- Drag and drop -----------------------------------------------------------------------------

enum class DragKind { Command, Unit, Line, Other };

enum class DropResult {
    Ignored,      // nothing happened, nothing to mark (empty outline, empty text, dropped on itself)
    LimitReached, // the 60-event limit refused a command: show the message, mark nothing
    Marked,       // the outline counts as changed (even when the edit was refused)
};

// A drop on the outline's selected line (line 0 when none). otherCommands: the command lines of the
// other outline, for the limit. For DragKind::Line, `code` is the dragged line's index.
DropResult DropOnOutline(EventOutline& outline, DragKind kind, int code, const QString& caption,
                         int otherCommands);

// Moves line s onto line t (both in this outline). Returns false when s == t (nothing to mark).
bool MoveOutlineLine(EventOutline& outline, int s, int t);

// The row under a drag: visible row `row` counted from firstVisible, mapped onto its line; -1 when
// past the last line.
int LineAtVisibleRow(const EventOutline& outline, int firstVisible, int row);

// ---- Keys and mouse ----------------------------------------------------------------------------

// Keeps a command line's picture in step with its expansion (leaf while collapsed with units).
void PictureUpkeep(EventOutline& outline);
// Double-click: inverts the selected line's expanded flag, then the upkeep.
void ToggleSelected(EventOutline& outline);
// Removes the selected line as Delete does: a command with its units; a time line's commands (the
// time line stays, closed); a line without children itself. Returns false when nothing is selected.
bool RemoveSelected(EventOutline& outline);

// ---- Clipboard and undo ------------------------------------------------------------------------

// The lines a Cut or Copy takes from the selected line.
std::vector<OutlineLine> LinesToCopy(const EventOutline& outline);

enum class PasteResult {
    Nothing,
    Pasted,
    Refused,       // "Only Events can be pasted to time"
    LimitReached,  // it would put the schedule past the events a project keeps: nothing changed
};
// otherCommands: the command lines of the other outline, for the events a project keeps
// (kMostKeptEvents); the device's count is no limit of Paste.
PasteResult PasteLines(EventOutline& outline, const std::vector<OutlineLine>& clipboard, int otherCommands = 0);

// Restores saved lines at positions first, first+1, ...: expanded flags are applied to a line once the
// next row exists, so the last row's is not.
void RestoreLines(EventOutline& outline, const std::vector<OutlineLine>& rows, int first);

// The program-wide event clipboard and the editor's undo snapshot, with the editor session (the
// project it was taken in), schedule and outline it came from so that Undo never restores it elsewhere.
struct EventClipboard {
    std::vector<OutlineLine> lines;
};
struct EventUndoSnapshot {
    bool taken = false;
    int session = 0;
    int schedule = 0;
    int tab = 0;
    std::vector<OutlineLine> lines;
};
EventClipboard& ScheduleClipboard();
EventUndoSnapshot& ScheduleUndoSnapshot();
// The one Edit-menu undo store is shared with the year calendar: when another editor takes it, the
// schedule editor's snapshot is gone.
void ForgetScheduleUndo();
// Restores the snapshot into the outline when it was taken in that session for that schedule and
// tab; keeps the selected index. Returns false (and changes nothing) otherwise.
bool RestoreUndo(EventOutline& outline, const EventUndoSnapshot& snapshot, int schedule, int tab, int session);
