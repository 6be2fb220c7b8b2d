// Where the keys take the keyboard in a calendar of month blocks (the year window's twelve, the month
// page's one): each block a title, on the month page seven weekday headings under it, and 42 day
// cells, Sunday first, of which the month's days are shown. Window-free: the windows map the spots to
// their controls.
//
// Right and Left go to the next and the previous day, on into the next or the previous month; Down
// and Up a week on, from the first week up to the headings and the title, from the last week down to
// the next month's title. Home and End go to the month's first and last day, Ctrl+Home and Ctrl+End
// to the first and the last day shown; Page Down and Page Up to the same day of the next and the
// previous month (its last day where it is shorter).
#pragma once

#include <Qt>
#include <functional>
#include <optional>

namespace calendar {

struct DaySpot {
    int block = 1;  // 1..blocks
    int cell = 0;   // 0..41 a day cell, Heading(c) a weekday heading, kTitleSpot the title
    bool operator==(const DaySpot& o) const { return block == o.block && cell == o.cell; }
};
inline constexpr int kTitleSpot = -100;
inline constexpr int HeadingSpot(int column) { return -1 - column; }

class DayGridKeys {
public:
    // shown(block, cell): the cell holds a day of its month.
    DayGridKeys(int blocks, bool headings, std::function<bool(int block, int cell)> shown);
    // The spot the key takes the keyboard to from `from` (`from` itself at an edge); nothing when the
    // key is no move.
    std::optional<DaySpot> Move(const DaySpot& from, int key, Qt::KeyboardModifiers modifiers) const;

private:
    int FirstDay(int block) const;
    int LastDay(int block) const;
    // The day of `block` in `column` nearest its top (or bottom), else its first (last) day.
    int DayInColumn(int block, int column, bool fromTop) const;
    DaySpot NextDay(const DaySpot& from, int step) const;
    int blocks_;
    bool headings_;
    std::function<bool(int, int)> shown_;
};

}  // namespace calendar
