// The seven-segment glyphs of the unit's two-digit display, shared by the scene editor and the online
// editor, and the window-free rule of what the display shows. Segments: 0 top, 1 upper left, 2 upper
// right, 3 middle, 4 lower left, 5 lower right, 6 bottom.
#pragma once

#include <QString>
#include <array>

struct Segment7Glyph {
    QString Char;
    std::array<bool, 8> Seg{};  // element 7 is never lit
};

// One entry per ASCII code 0..127; codes without a glyph stay dark. Filled by InitSegment7.
extern std::array<Segment7Glyph, 128> gSegment7;

// Fills gSegment7 (once at start-up; again rewrites the same values).
void InitSegment7();

// The lit segments of a character as a 7-bit mask (bit k = segment k); 0 outside 0..127.
int Segment7Mask(QChar c);

// What the two digits and the S/M labels show.
struct DisplayDigits {
    int left = 0;            // segment masks
    int right = 0;
    bool minutes = false;    // mode 0 only: "M" lit rather than "S"
    bool unitsChanged = false;  // true in mode 0, where the labels follow the value
    QString number;          // the number shown (for the fade box), mode 0: after minutes
    bool changed = false;    // false for a mode that leaves the digits as they are
};

// Mode 0 (presets) shows a fade code 0..119: seconds 0..59, above that minutes (code - 59), with a
// leading zero and only the first figure of a tens value of 10 or more. Modes 1, 2, 5, 6 show the
// first and last characters of a code text. Other modes change nothing.
DisplayDigits ComputeDisplay(int mode, const QString& value);
