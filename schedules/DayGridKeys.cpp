/*
 * Turns a key press into the next spot of a month-block calendar, using only the cells that the
 * shown callback accepts. Move sorts the current spot into day, heading or title and hands the
 * search for a day to the helpers. These return -1, or the starting spot, when there is nothing to
 * land on, and Move then leaves the keyboard where it is. No state changes between calls.
 */
#include "schedules/DayGridKeys.h"

#include <algorithm>

namespace calendar {

DayGridKeys::DayGridKeys(int blocks, bool headings, std::function<bool(int, int)> shown)
    : blocks_(blocks), headings_(headings), shown_(std::move(shown)) {}

int DayGridKeys::FirstDay(int block) const {
    for (int c = 0; c < 42; ++c)
        if (shown_(block, c)) return c;
    return -1;
}

int DayGridKeys::LastDay(int block) const {
    for (int c = 41; c >= 0; --c)
        if (shown_(block, c)) return c;
    return -1;
}

// Goes week by week from the chosen edge. If the 1st is in cell 3, column 0 from the top skips
// cell 0 and returns cell 7.
int DayGridKeys::DayInColumn(int block, int column, bool fromTop) const {
    for (int week = 0; week < 6; ++week) {
        const int c = column + 7 * (fromTop ? week : 5 - week);
        if (shown_(block, c)) return c;
    }
    return fromTop ? FirstDay(block) : LastDay(block);
}

// Blocks with no shown day are passed over, and the search does not wrap round at either end.
DaySpot DayGridKeys::NextDay(const DaySpot& from, int step) const {
    for (int c = from.cell + step; c >= 0 && c < 42; c += step)
        if (shown_(from.block, c)) return {from.block, c};
    for (int b = from.block + step; b >= 1 && b <= blocks_; b += step) {
        const int c = step > 0 ? FirstDay(b) : LastDay(b);
        if (c >= 0) return {b, c};
    }
    return from;
}

std::optional<DaySpot> DayGridKeys::Move(const DaySpot& from, int key, Qt::KeyboardModifiers modifiers) const {
    // Shift and the keypad flag make no difference. Ctrl is accepted but changes only Home and
    // End, while a key with Alt or Meta is no move.
    const Qt::KeyboardModifiers mods = modifiers & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (mods & ~Qt::ControlModifier) return std::nullopt;
    const bool ctrl = mods & Qt::ControlModifier;
    const bool day = from.cell >= 0;
    const bool title = from.cell == kTitleSpot;
    // Undoes HeadingSpot: cell -3 is column 2.
    const int column = day ? from.cell % 7 : title ? 0 : -1 - from.cell;
    auto dayOr = [&from](int block, int cell) { return cell >= 0 ? DaySpot{block, cell} : from; };
    switch (key) {
    case Qt::Key_Right:
    case Qt::Key_Left: {
        const int step = key == Qt::Key_Right ? 1 : -1;
        if (day) return NextDay(from, step);
        if (title) {
            const int b = from.block + step;
            return b >= 1 && b <= blocks_ ? DaySpot{b, kTitleSpot} : from;
        }
        return DaySpot{from.block, HeadingSpot(std::clamp(column + step, 0, 6))};
    }
    case Qt::Key_Down:
        if (day) {
            if (from.cell + 7 < 42 && shown_(from.block, from.cell + 7)) return DaySpot{from.block, from.cell + 7};
            return from.block < blocks_ ? DaySpot{from.block + 1, kTitleSpot} : from;
        }
        if (title && headings_) return DaySpot{from.block, HeadingSpot(0)};
        return dayOr(from.block, title ? FirstDay(from.block) : DayInColumn(from.block, column, true));
    case Qt::Key_Up:
        if (day) {
            if (from.cell - 7 >= 0 && shown_(from.block, from.cell - 7)) return DaySpot{from.block, from.cell - 7};
            return DaySpot{from.block, headings_ ? HeadingSpot(column) : kTitleSpot};
        }
        if (!title) return DaySpot{from.block, kTitleSpot};
        return from.block > 1 ? dayOr(from.block - 1, LastDay(from.block - 1)) : from;
    case Qt::Key_Home:
        return ctrl ? dayOr(1, FirstDay(1)) : dayOr(from.block, FirstDay(from.block));
    case Qt::Key_End:
        return ctrl ? dayOr(blocks_, LastDay(blocks_)) : dayOr(from.block, LastDay(from.block));
    case Qt::Key_PageDown:
    case Qt::Key_PageUp: {
        const int b = from.block + (key == Qt::Key_PageDown ? 1 : -1);
        if (b < 1 || b > blocks_) return from;
        if (!day) return DaySpot{b, from.cell};
        const int first = FirstDay(b), last = LastDay(b);
        if (first < 0) return from;
        // Keeps the day of the month by its distance from the first shown cell, so shown days must
        // be contiguous. The 31st in cell 33 of a month starting at cell 3 has distance 30; in a
        // 28-day month on cells 6 to 33, 36 is cut to 33, the 28th.
        return DaySpot{b, std::min(first + (from.cell - FirstDay(from.block)), last)};
    }
    default:
        return std::nullopt;
    }
}

}  // namespace calendar
