// Time texts of the schedule event editor: reading the kind and offset of an astronomic time line,
// minutes of a clock time, and normalising what the user types into the new-time box. Window-free.
#pragma once

#include "app/FormatTime.h"

#include <QString>
#include <optional>

// EventType of an astronomic text: "sr"/"sunrise" 1, "ss"/"sunset" 3, else the last two letters
// "br" 1, "ar" 2, "bs" 3, "as" 4; 0 for anything else (case and surrounding blanks ignored).
int ParseAstroKind(const QString& text);

// Signed offset in minutes of an astronomic text: 0 for the sunrise/sunset words, negative for BR/BS,
// positive for AR/AS; nothing when the text has no known suffix.
std::optional<int> ParseAstroOffset(const QString& text);

// Minutes after midnight of a clock time text ("7:30 PM", "19:30"); -1 when it is no time.
int TimeTextToMinutes(const QString& text, const TimeStyle& style);

// The outcome of normalising a typed astronomic time.
struct AstroEntry {
    enum Result { Ok, Invalid, TooLong };
    Result result = Invalid;
    QString text;  // the normalised text when Ok ("SUNRISE", "1:30 BR", "0:05 BS")
};

// Normalises an astronomic entry: "sr"/"ss" and the sunrise/sunset words, or an offset (with the
// separator, or digits: one digit up to 2 is hours, above 2 minutes; two digits minutes; more digits
// hours and two minute digits) followed by BR, AR, BS or AS. Offsets above 2:00 are TooLong.
AstroEntry NormalizeAstroTime(const QString& typed, const QString& sep);
