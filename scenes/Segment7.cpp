/*
 * Turns characters into segment masks through a table and works out from them what the two digits
 * show. InitSegment7 has to run before the other two functions are of use, since until then each
 * glyph is dark and each mask is 0.
 */
#include "scenes/Segment7.h"
#include "project/FieldRanges.h"

std::array<Segment7Glyph, 128> gSegment7;

namespace {

// Each character of segments is the number of one lit segment, so '7' with "025" becomes the mask
// 1 + 4 + 32 = 37.
struct GlyphRow {
    char c;
    const char* segments;
};

// The unit's own character set: look-alikes and dark letters included.
constexpr GlyphRow kGlyphs[] = {
    {'-', "3"},
    {'0', "012456"}, {'1', "25"}, {'2', "02346"}, {'3', "02356"}, {'4', "1235"},
    {'5', "01356"}, {'6', "013456"}, {'7', "025"}, {'8', "0123456"}, {'9', "012356"},
    {'A', "012345"}, {'B', "0123456"}, {'C', "0146"}, {'D', "012456"}, {'E', "01346"},
    {'F', "0134"}, {'G', "013456"}, {'H', "12345"}, {'I', "25"}, {'J', "2456"},
    {'K', "134"}, {'L', "146"}, {'M', "1245"}, {'N', "1245"}, {'O', "012456"},
    {'P', "01234"}, {'Q', "012456"}, {'R', "012345"}, {'S', "01356"}, {'T', "0"},
    {'U', "12456"}, {'V', "12456"}, {'W', "1245"}, {'X', ""}, {'Y', "12"}, {'Z', "0246"},
    {'a', "023456"}, {'b', "13456"}, {'c', "346"}, {'d', "23456"}, {'e', "012346"},
    {'f', "0134"}, {'g', "012356"}, {'h', "1345"}, {'i', "5"}, {'j', "2456"},
    {'k', "12345"}, {'l', "14"}, {'m', ""}, {'n', "345"}, {'o', "3456"},
    {'p', "01234"}, {'q', "01235"}, {'r', "34"}, {'s', "01356"}, {'t', "1346"},
    {'u', "456"}, {'v', "456"}, {'w', ""}, {'x', ""}, {'y', "12356"}, {'z', ""},
};

}  // namespace

void InitSegment7() {
    for (const GlyphRow& row : kGlyphs) {
        Segment7Glyph& g = gSegment7[static_cast<unsigned char>(row.c)];
        g.Char = QString(QLatin1Char(row.c));
        // Cleared before the listed segments are set, so a repeated call leaves nothing over from
        // earlier contents.
        for (int k = 0; k < 7; ++k) g.Seg[k] = false;
        for (const char* s = row.segments; *s; ++s) g.Seg[*s - '0'] = true;
    }
}

int Segment7Mask(QChar c) {
    const int code = c.unicode();
    // Also guards the array index, as a QChar can hold codes up to 65535.
    if (code < 0 || code > 127) return 0;
    int mask = 0;
    for (int k = 0; k < 7; ++k)
        if (gSegment7[code].Seg[k]) mask |= 1 << k;
    return mask;
}

DisplayDigits ComputeDisplay(int mode, const QString& value) {
    DisplayDigits d;
    if (mode == 0) {
        // Text that is not a number converts to 0 and shows as 00 seconds.
        int v = value.trimmed().toInt();
        d.unitsChanged = true;
        if (v > fields::kMinuteFades) {
            d.minutes = true;
            v -= fields::kMinuteFades;
        }
        // Code 72 is 13 minutes: right digit 3, left digit 1. Code 7 has the tens text "0", which
        // gives the leading zero.
        const QString ones = QString::number(v % 10);
        const QString tens = QString::number(v / 10);
        d.right = Segment7Mask(ones.isEmpty() ? QChar() : ones[0]);
        d.left = Segment7Mask(tens.isEmpty() ? QChar() : tens[0]);
        d.number = QString::number(v);
        d.changed = true;
    } else if (mode == 1 || mode == 2 || mode == 5 || mode == 6) {
        // A one-character text appears on both digits, being its own first and last character; an
        // empty one darkens both.
        d.left = value.isEmpty() ? 0 : Segment7Mask(value.front());
        d.right = value.isEmpty() ? 0 : Segment7Mask(value.back());
        d.number = value;
        d.changed = true;
    }
    return d;
}
