/*
 * Keeps a schedule's events as a flat, ordered list in which level alone makes the tree, so each
 * edit is a matter of inserting and erasing lines at the right index. Stored rows are placed under
 * prepared time lines on loading, and saving walks the list back into rows. Drops, moves, Delete
 * and Paste work between those two steps, nearly all through Insert and RemoveAt, which keep the
 * selection in step. Any insertion or removal shifts the indexes after it, so the order of steps
 * in the moves matters. The clipboard and the undo snapshot are single program-wide objects, and
 * both put lines back through RestoreLines.
 */
#include "schedules/EventOutline.h"

#include "schedules/EventTimes.h"
#include "schedules/Rs232.h"

// ---- Lines -------------------------------------------------------------------------------------

void EventOutline::Insert(int index, const OutlineLine& line) {
    // An index outside the list is clamped to its nearer end, so the line is inserted in any case.
    if (index < 0) index = 0;
    if (index > Count()) index = Count();
    lines.insert(lines.begin() + index, line);
    if (selected >= index) ++selected;
}

void EventOutline::RemoveAt(int index) {
    if (!Valid(index)) return;
    lines.erase(lines.begin() + index);
    // A selection below the removed line moves up with its line. A selection on the removed line
    // keeps its index and so passes to the line that followed.
    if (selected > index) --selected;
    // Removing the selected last line selects the new last line, or gives -1 when the list is now
    // empty.
    if (selected >= Count()) selected = Count() - 1;
}

bool EventOutline::HasChildren(int i) const {
    // Children directly follow their parent, so looking at the next line alone is enough.
    return Valid(i) && i + 1 < Count() && at(i + 1).level > at(i).level;
}

int EventOutline::SubtreeEnd(int i) const {
    // An invalid index is returned as it is, so a loop from i to this end runs zero times.
    if (!Valid(i)) return i;
    int j = i + 1;
    while (j < Count() && at(j).level > at(i).level) ++j;
    return j;
}

// The nearest earlier line of a lower level is the parent; siblings and their children on the way
// up have the same level or a higher one and are passed over.
int EventOutline::Parent(int i) const {
    if (!Valid(i)) return -1;
    for (int j = i - 1; j >= 0; --j)
        if (at(j).level < at(i).level) return j;
    return -1;
}

bool EventOutline::IsVisible(int i) const {
    if (!Valid(i)) return false;
    int level = at(i).level;
    // Climbs from parent to parent, lowering `level` at each one found, so collapsed siblings
    // passed on the way don't count. For a unit line it tests the command and then the time line,
    // and stops at level 1, which has no parent.
    for (int j = i - 1; j >= 0 && level > 1; --j) {
        if (at(j).level < level) {
            if (!at(j).expanded) return false;
            level = at(j).level;
        }
    }
    return true;
}

int EventOutline::CommandCount() const {
    int n = 0;
    for (const auto& l : lines)
        if (l.level == 2) ++n;
    return n;
}

// ---- Loading -----------------------------------------------------------------------------------

namespace {

OutlineLine TimeLine(const QString& text, int value, int picture = picClosed) {
    OutlineLine l;
    l.text = text;
    l.level = 1;
    l.itemData = value;
    l.picture = picture;
    return l;
}

// Any kind of 2 or less counts here, so a text parsed as 0 falls on the sunrise side, while the
// sunset side asks for exactly 3 or 4.
bool OnSunriseSide(const OutlineLine& line) { return ParseAstroKind(line.text) <= 2; }
bool OnSunsetSide(const OutlineLine& line) {
    const int k = ParseAstroKind(line.text);
    return k == 3 || k == 4;
}

// Index of the first time line of the sunset side (the end of the sunrise side), or Count().
int SunsetSideStart(const EventOutline& o) {
    for (int i = 0; i < o.Count(); ++i)
        if (o.at(i).level == 1 && OnSunsetSide(o.at(i))) return i;
    return o.Count();
}

}  // namespace

void BuildTimedPlaceholders(EventOutline& outline, const TimeStyle& style) {
    outline.Clear();
    // Item data runs 0, 60, ... 1380 in ascending order, which PlaceTimedEvents and AddTimeLine
    // rely on to find a place.
    for (int h = 0; h < 24; ++h) outline.Append(TimeLine(FormatTimeOfDay(h * 60, style), h * 60));
}

void BuildAstroPlaceholders(EventOutline& outline, const TimeStyle& style) {
    outline.Clear();
    for (int kind = 1; kind <= 4; ++kind) {
        const bool before = kind == 1 || kind == 3;
        for (int n = 1; n <= 8; ++n) {
            // Kinds 1 and 3 count down and are stored negative: n = 1 gives k = 8 and item data
            // -120, n = 8 gives k = 1 and -15. With 0 for the event itself and 15 to 120 after it,
            // the offsets ascend within each side.
            const int k = before ? 9 - n : n;
            outline.Append(TimeLine(FormatAstroTime(15 * k, kind, style), before ? -15 * k : 15 * k));
        }
        if (kind == 1) outline.Append(TimeLine(QStringLiteral("SUNRISE"), 0));
        if (kind == 3) outline.Append(TimeLine(QStringLiteral("SUNSET"), 0));
    }
}

// The command goes in above those already under the time line, which is why rows of equal time
// must come in descending Index to end up ascending. The caller must pass a valid p; inserting
// below it leaves p itself in place.
void AddCommandToOutline(EventOutline& outline, int p, int command, int units, const UnitNameTable& names) {
    OutlineLine c;
    c.text = GetCommandName(command);
    c.level = 2;
    c.itemData = command;
    outline.Insert(p + 1, c);
    outline.at(p).expanded = true;
    // A super sequence gets no unit lines, whatever its mask holds.
    if (units == 0 || EventCommand::IsSuperSequence(command)) return;
    if (units > 0) outline.at(p + 1).picture = picLeaf;
    // Works from the highest bit down and inserts each unit at the same index, so later, lower
    // units push the earlier ones down. Mask 5: 5 / 4 is 1, so unit 3 goes in and 1 remains; then
    // 1 / 1 is 1 and unit 1 goes in above it.
    for (int b = UnitMask::UnitCount - 1; b >= 0; --b) {
        if (units / (1 << b) == 1) {
            OutlineLine u;
            u.text = names[static_cast<size_t>(b + 1)];
            u.level = 3;
            u.itemData = b + 1;
            u.picture = picLeaf;
            outline.Insert(p + 2, u);
            units -= 1 << b;
        }
    }
}

void PlaceTimedEvents(EventOutline& outline, const std::vector<StoredEvent>& rows, const UnitNameTable& units,
                      const TimeStyle& style) {
    // Rows come in time order, so each search resumes at the time line last used instead of at the
    // top.
    int start = 0;
    for (const StoredEvent& row : rows) {
        const int t = row.time;
        const int end = outline.Count();
        bool placed = false;
        for (int i = start; i < end; ++i) {
            OutlineLine& line = outline.at(i);
            // Command and unit lines are skipped because their item data is a code or an ID, not a
            // time.
            if (line.level != 1 || line.itemData < t) continue;
            if (line.itemData == t) {
                line.picture = picOpen;
            } else {
                // The first later time line marks the place. With t = 90 the line for 60 is passed
                // and the new line takes the index of the line for 120, pushing that one down.
                outline.Insert(i, TimeLine(FormatTimeOfDay(t, style), t, picOpen));
            }
            // Goes by the index, not by `line`: an insertion may move the vector's storage and
            // leave the reference invalid. In both cases above, i is now the time line of t.
            AddCommandToOutline(outline, i, row.command, row.device, units);
            start = i;
            placed = true;
            break;
        }
        if (!placed) {
            // Later than the last time line, such as 1410 after 1380, so it goes at the end.
            outline.Append(TimeLine(FormatTimeOfDay(t, style), t, picOpen));
            start = outline.Count() - 1;
            AddCommandToOutline(outline, start, row.command, row.device, units);
        }
    }
}

void PlaceAstroEvents(EventOutline& outline, const std::vector<StoredEvent>& rows, const UnitNameTable& units,
                      const TimeStyle& style) {
    int start = 0;
    for (const StoredEvent& row : rows) {
        const int t = row.time;
        const int kind = row.type;
        // Skipped rows get no line, so EventsOfOutline won't return them either.
        if (kind < 1 || kind > 4) continue;
        const bool sunrise = kind <= 2;
        const int end = outline.Count();
        bool placed = false;
        for (int i = start; i < end; ++i) {
            OutlineLine& line = outline.at(i);
            if (line.level != 1) continue;
            // The side is tested before the offset, because the same offsets occur on both: -30
            // stands once before sunrise and once before sunset.
            if (sunrise ? !OnSunriseSide(line) : !OnSunsetSide(line)) continue;
            if (line.itemData < t) continue;
            if (line.itemData == t) line.picture = picOpen;
            else outline.Insert(i, TimeLine(FormatAstroTime(t, kind, style), t, picOpen));
            AddCommandToOutline(outline, i, row.command, row.device, units);
            start = i;
            placed = true;
            break;
        }
        if (!placed) {
            // Past the side's last line: a line of its own at the end of that side, so the event stays
            // in view and the next save keeps it.
            const int at = sunrise ? SunsetSideStart(outline) : outline.Count();
            outline.Insert(at, TimeLine(FormatAstroTime(t, kind, style), t, picOpen));
            AddCommandToOutline(outline, at, row.command, row.device, units);
            start = at;
        }
    }
}

// ---- Saving ------------------------------------------------------------------------------------

std::vector<StoredEvent> EventsOfOutline(const EventOutline& outline, bool astronomic, int schedule) {
    std::vector<StoredEvent> rows;
    const int n = outline.Count();
    int i = 0;
    while (i < n) {
        const OutlineLine& time = outline.at(i);
        if (time.level == 1 && outline.HasChildren(i)) {
            // The kind is read from the text, since the signed offset alone doesn't tell sunrise
            // from sunset.
            const int kind = astronomic ? ParseAstroKind(time.text) : 0;
            int j = i + 1;
            while (j < n && outline.at(j).level == 2) {
                StoredEvent e;
                // Numbers follow the order of the lines, so the first event gets 1 and there are
                // no gaps.
                e.index = static_cast<int>(rows.size()) + 1;
                e.schedule = schedule;
                e.time = time.itemData;
                e.type = kind;
                e.command = outline.at(j).itemData;
                int mask = 0;
                int k = j + 1;
                for (; k < n && outline.at(k).level == 3; ++k) {
                    const int id = outline.at(k).itemData;
                    // A unit named twice still counts once.
                    if (id >= 1 && id <= UnitMask::UnitCount) mask |= UnitMask::Bit(id);
                }
                e.device = mask;
                rows.push_back(e);
                // k stands on the first line that isn't a unit of this command: the next command,
                // the next time line or the end.
                j = k;
            }
            i = j;
        } else {
            ++i;
        }
    }
    return rows;
}

// ---- Time lines --------------------------------------------------------------------------------

int AddTimeLine(EventOutline& outline, bool astronomic, const QString& text, int value, int kind) {
    const OutlineLine line = TimeLine(text, value);
    const int n = outline.Count();
    // In an empty outline there is nothing to order against, so the line goes in before `kind` is
    // checked.
    if (n == 0) {
        outline.Append(line);
        return 0;
    }
    if (astronomic && (kind < 1 || kind > 4)) return -1;
    const bool sunrise = kind <= 2;
    for (int i = 0; i < n; ++i) {
        const OutlineLine& l = outline.at(i);
        if (astronomic) {
            const int k = ParseAstroKind(l.text);
            if (sunrise ? k >= 3 : (k != 3 && k != 4)) continue;
        }
        // Each time may stand only once among the lines compared; on the astronomic tab the other
        // side was skipped above, so the same offset there is no duplicate.
        if (l.level == 1 && l.itemData == value) return -1;
        if (i == n - 1 && value > l.itemData) {
            outline.Insert(i + 1, line);
            return i + 1;
        }
        // Taking the index of the first later time line puts the new line after the commands and
        // units of the time before it.
        if (l.level == 1 && l.itemData > value) {
            outline.Insert(i, line);
            return i;
        }
    }
    if (!astronomic) return -1;
    // Nothing later on its side (its last lines were removed): the end of that side.
    const int at = sunrise ? SunsetSideStart(outline) : n;
    outline.Insert(at, line);
    return at;
}

// ---- Moves -------------------------------------------------------------------------------------

namespace {

// Copies line src to index d (expanded flag not copied); returns the source's index afterwards.
int CopyLine(EventOutline& o, int src, int d) {
    OutlineLine copy = o.at(src);
    copy.expanded = false;
    o.Insert(d, copy);
    return d <= src ? src + 1 : src;
}

// Called after the removal, with p the index the unit had. If the line above is a command or time
// line and no unit has moved up into p, the last unit is gone and the picture is closed. A unit
// above means others remain.
void FormerParentOfUnit(EventOutline& o, int p) {
    if (!o.Valid(p - 1)) return;
    const int above = o.at(p - 1).level;
    if (above != 1 && above != 2) return;
    if (o.Valid(p) && o.at(p).level == 3) return;
    o.at(p - 1).picture = picClosed;
}

// The same test for a removed command: a time line directly above p, with another time line or the
// end of the list at p, has no events left.
void FormerParentOfCommand(EventOutline& o, int p) {
    if (!o.Valid(p - 1) || o.at(p - 1).level != 1) return;
    if (o.Valid(p) && o.at(p).level != 1) return;
    o.at(p - 1).picture = picClosed;
}

bool UnitUnderCommand(const EventOutline& o, int command, int unit) {
    for (int j = command + 1; j < o.Count() && o.at(j).level == 3; ++j)
        if (o.at(j).itemData == unit) return true;
    return false;
}

// The unit is among the unit lines around unit line t (its command's units).
bool UnitAmongSiblings(const EventOutline& o, int t, int unit) {
    for (int j = t - 1; j >= 0 && o.at(j).level == 3; --j)
        if (o.at(j).itemData == unit) return true;
    // Starts at t itself, so the target's own unit is compared too.
    for (int j = t; j < o.Count() && o.at(j).level == 3; ++j)
        if (o.at(j).itemData == unit) return true;
    return false;
}

// Leaves the outline as it was when the target is SuperSequenceOn or already has this unit, which
// covers a drop on the unit's own command.
void MoveUnitUnderCommand(EventOutline& o, int s, int t) {
    if (o.at(t).itemData == EventCommand::SuperSequenceOn) return;
    if (UnitUnderCommand(o, t, o.at(s).itemData)) return;
    s = CopyLine(o, s, t + 1);
    // Must come before the removal: a source above t would shift t up by one.
    o.at(t).expanded = true;
    o.RemoveAt(s);
    FormerParentOfUnit(o, s);
}

// Units of the same command can't be reordered this way, as the moved unit is then found among the
// siblings.
void MoveUnitNextToUnit(EventOutline& o, int s, int t) {
    if (UnitAmongSiblings(o, t, o.at(s).itemData)) return;
    s = CopyLine(o, s, t + 1);
    o.RemoveAt(s);
    FormerParentOfUnit(o, s);
}

// Copies the command and then its units below t, and only then removes the originals. With t = 0
// and a command at 3 with units at 4 and 5, the copies end at 1 to 3 and the originals at 6 to 8,
// so three removals at index 6 clear them.
void MoveCommandOntoTime(EventOutline& o, int s, int t) {
    s = CopyLine(o, s, t + 1);
    const int newCommand = t + 1;
    o.at(t).expanded = true;
    o.at(t).picture = picOpen;
    int dest = t + 2;
    int src = s + 1;
    int units = 0;
    while (src < o.Count() && o.at(src).level == 3) {
        const bool visible = o.IsVisible(src);
        const int before = src;
        src = CopyLine(o, src, dest);
        // A copy put in above the source pushes the old command down as well, so s moves along
        // with src.
        if (src != before) ++s;
        // A unit that could be seen means the old command was open, so the copy is opened too;
        // CopyLine had collapsed it.
        if (visible) o.at(newCommand).expanded = true;
        ++dest;
        ++src;
        ++units;
    }
    // Runs units + 1 times for the command and its units; each removal brings the next line up to
    // s.
    for (int k = 0; k <= units; ++k) o.RemoveAt(s);
    FormerParentOfCommand(o, s);
}

// Moves the events only: the source time line stays behind, empty and closed. The moved events
// land above those t already has.
void MoveTimeEvents(EventOutline& o, int s, int t) {
    if (!o.HasChildren(s)) return;
    o.at(t).picture = o.at(s).picture;
    // Counted once beforehand, since the insertions shift the end of the subtree.
    const int count = o.SubtreeEnd(s) - (s + 1);
    int dest = t + 1;
    int src = s + 1;
    for (int c = 0; c < count; ++c) {
        const bool visible = o.IsVisible(src);
        const int before = src;
        src = CopyLine(o, src, dest);
        if (src != before) ++s;
        // Opens the line just above the copy when the original was in view and the copy isn't. For
        // the first command that line is t, for a command's first unit it is the command.
        if (visible && !o.IsVisible(dest) && o.Valid(dest - 1)) o.at(dest - 1).expanded = true;
        ++dest;
        ++src;
    }
    while (o.HasChildren(s)) o.RemoveAt(s + 1);
    o.at(s).picture = picClosed;
}

}  // namespace

// The pair of levels picks the move. Pairs without a rule, such as a time line onto a command, and
// invalid indexes change nothing but still return true, so DropOnOutline reports Marked.
bool MoveOutlineLine(EventOutline& o, int s, int t) {
    if (s == t) return false;
    if (!o.Valid(s) || !o.Valid(t)) return true;
    const int tl = o.at(t).level;
    const int sl = o.at(s).level;
    if (tl == 1 && sl == 2) MoveCommandOntoTime(o, s, t);
    else if (tl == 1 && sl == 1) MoveTimeEvents(o, s, t);
    else if (tl == 2 && sl == 3) MoveUnitUnderCommand(o, s, t);
    else if (tl == 3 && sl == 3) MoveUnitNextToUnit(o, s, t);
    return true;
}

// ---- Drops -------------------------------------------------------------------------------------

DropResult DropOnOutline(EventOutline& o, DragKind kind, int code, const QString& caption, int otherCommands) {
    if (o.Count() == 0) return DropResult::Ignored;
    if (o.selected < 0 || o.selected >= o.Count()) o.selected = 0;
    const int t = o.selected;
    if (o.at(t).text.isEmpty()) return DropResult::Ignored;
    const int level = o.at(t).level;
    switch (kind) {
    case DragKind::Line:
        if (!MoveOutlineLine(o, code, t)) return DropResult::Ignored;
        break;
    case DragKind::Command:
        if (level == 1) {
            // Both outlines count together. With 60 events held, 61 would be past the limit and
            // the drop is refused before anything has changed.
            const int events = o.CommandCount() + otherCommands;
            if (PastTheEventLimit(events, events + 1)) return DropResult::LimitReached;
            o.at(t).picture = picOpen;
            OutlineLine c;
            c.text = caption;
            c.level = 2;
            c.itemData = code;
            o.Insert(t + 1, c);
            o.at(t).expanded = true;
        } else if (level == 2) {
            // Replaces the command in place; the number of events stays the same, so there is no
            // limit to check.
            o.at(t).text = caption;
            o.at(t).itemData = code;
        }
        break;
    case DragKind::Unit:
        if (level == 2) {
            if (o.at(t).itemData == EventCommand::SuperSequenceOn) break;
            if (UnitUnderCommand(o, t, code)) break;
            OutlineLine u;
            u.text = caption;
            u.level = 3;
            u.itemData = code;
            u.picture = picLeaf;
            o.Insert(t + 1, u);
            o.at(t).expanded = true;
        } else if (level == 3) {
            if (UnitAmongSiblings(o, t, code)) break;
            // A unit dropped on a unit takes its place instead of adding a line.
            o.at(t).text = caption;
            o.at(t).itemData = code;
        }
        break;
    case DragKind::Other:
        break;
    }
    return DropResult::Marked;
}

int LineAtVisibleRow(const EventOutline& o, int firstVisible, int row) {
    if (row < 0) return -1;
    int seen = 0;
    for (int i = firstVisible; i < o.Count(); ++i) {
        if (!o.IsVisible(i)) continue;
        if (seen == row) return i;
        ++seen;
    }
    return -1;
}

// ---- Keys and mouse ----------------------------------------------------------------------------

void PictureUpkeep(EventOutline& o) {
    const int s = o.selected;
    if (!o.Valid(s)) return;
    OutlineLine& line = o.at(s);
    // Reads the expanded flag as it is now, so ToggleSelected calls this after inverting it. Time
    // lines and commands without units keep their picture.
    if (line.level == 2 && o.HasChildren(s)) line.picture = line.expanded ? picClosed : picLeaf;
}

void ToggleSelected(EventOutline& o) {
    if (!o.Valid(o.selected)) return;
    o.at(o.selected).expanded = !o.at(o.selected).expanded;
    PictureUpkeep(o);
}

bool RemoveSelected(EventOutline& o) {
    const int s = o.selected;
    if (!o.Valid(s)) return false;
    if (o.at(s).level == 2) {
        const int time = o.Parent(s);
        const int end = o.SubtreeEnd(s);
        // `end` is fixed beforehand and each pass removes at s, where the next line has moved up.
        // The parent's index lies above s and stays valid for the check that follows.
        for (int k = s; k < end; ++k) o.RemoveAt(s);
        if (o.Valid(time) && o.at(time).level == 1 && !o.HasChildren(time)) o.at(time).picture = picClosed;
    } else if (!o.HasChildren(s)) {
        o.RemoveAt(s);
    } else {
        while (o.HasChildren(s)) o.RemoveAt(s + 1);
        o.at(s).picture = picClosed;
    }
    return true;
}

// ---- Clipboard and undo ------------------------------------------------------------------------

std::vector<OutlineLine> LinesToCopy(const EventOutline& o) {
    std::vector<OutlineLine> out;
    const int s = o.selected;
    if (!o.Valid(s)) return out;
    if (o.at(s).level == 2) {
        out.push_back(o.at(s));
        for (int j = s + 1; j < o.Count() && o.at(j).level == 3; ++j) out.push_back(o.at(j));
    } else if (!o.HasChildren(s)) {
        out.push_back(o.at(s));
    } else {
        // A time line gives its events but not itself, so such a clip begins with a command and
        // can be pasted onto another time.
        for (int j = s + 1; j < o.Count() && (o.at(j).level == 2 || o.at(j).level == 3); ++j) out.push_back(o.at(j));
    }
    return out;
}

// Each insertion lands one further down, so the rows keep their order. For an expanded command
// with a unit, the command goes in collapsed and is opened once the unit is below it.
void RestoreLines(EventOutline& o, const std::vector<OutlineLine>& rows, int first) {
    for (size_t i = 0; i < rows.size(); ++i) {
        OutlineLine l = rows[i];
        l.expanded = false;
        o.Insert(first + static_cast<int>(i), l);
        if (i > 0) o.at(first + static_cast<int>(i) - 1).expanded = rows[i - 1].expanded;
    }
}

namespace {

PasteResult Paste(EventOutline& o, const std::vector<OutlineLine>& clip) {
    const int t = o.selected;
    if (!o.Valid(t) || clip.empty()) return PasteResult::Nothing;
    const int f = clip.front().level;
    const int lt = o.at(t).level;
    if (lt == 3) return PasteResult::Nothing;
    if (lt == 2 && f == 3) {
        // Only the first line is compared; LinesToCopy takes a single line from a selected unit.
        if (UnitUnderCommand(o, t, clip.front().itemData)) return PasteResult::Nothing;
        RestoreLines(o, clip, t + 1);
        o.at(t).expanded = true;
        o.at(t).picture = picLeaf;
        return PasteResult::Pasted;
    }
    if (lt == 2 && f == 2) {
        int end = t + 1;
        while (end < o.Count() && o.at(end).level == 3) ++end;
        // Removing and inserting at the selected index shifts the selection, so it is kept here
        // and put back, ending on the first pasted line.
        const int sel = o.selected;
        for (int k = t; k < end; ++k) o.RemoveAt(t);
        RestoreLines(o, clip, t);
        o.selected = sel;
        return PasteResult::Pasted;
    }
    if (lt == 1 && f == 2) {
        // A selected time line lies above the insertion, so its index and the selection don't
        // change.
        RestoreLines(o, clip, t + 1);
        o.at(t).expanded = true;
        o.at(t).picture = picOpen;
        return PasteResult::Pasted;
    }
    // Left over are a unit onto a time line and a copied time line onto a time or a command.
    return PasteResult::Refused;
}

}  // namespace

QString EventLimitText() { return QStringLiteral("You cannot exceed %1 events per schedule.").arg(kMaxEventsPerSchedule); }

QString KeptEventsLimitText(const QString& edit) {
    // The number is filled in first and `edit` last, so a percent sign in `edit` isn't taken for a
    // place marker.
    return QStringLiteral("A project keeps at most %1 events in a schedule: nothing was %2.").arg(kMostKeptEvents).arg(edit);
}

PasteResult PasteLines(EventOutline& o, const std::vector<OutlineLine>& clip, int otherCommands) {
    // Pasting onto a command replaces one event by perhaps several, so the new count is known only
    // afterwards. The whole outline, selection included, is kept to go back to.
    const EventOutline before = o;
    const PasteResult result = Paste(o, clip);
    if (result == PasteResult::Pasted &&
        PastTheEventLimit(before.CommandCount() + otherCommands, o.CommandCount() + otherCommands, kMostKeptEvents)) {
        o = before;
        return PasteResult::LimitReached;
    }
    return result;
}

EventClipboard& ScheduleClipboard() {
    static EventClipboard clipboard;
    return clipboard;
}

EventUndoSnapshot& ScheduleUndoSnapshot() {
    static EventUndoSnapshot snapshot;
    return snapshot;
}

// A default snapshot has `taken` false, which makes RestoreUndo refuse it.
void ForgetScheduleUndo() { ScheduleUndoSnapshot() = EventUndoSnapshot(); }

bool RestoreUndo(EventOutline& o, const EventUndoSnapshot& snap, int schedule, int tab, int session) {
    if (!snap.taken || snap.session != session || snap.schedule != schedule || snap.tab != tab) return false;
    // Read before Clear, which resets it to -1; that also keeps the insertions from shifting it.
    // If the restored list is too short for the old index, nothing is selected.
    const int sel = o.selected;
    o.Clear();
    RestoreLines(o, snap.lines, 0);
    o.selected = o.Valid(sel) ? sel : -1;
    return true;
}
