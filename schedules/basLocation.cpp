/*
 * Converts coordinates between text and signed tenths of a degree, and reads and checks the
 * entries of the daylight-saving rule. North and east are positive, south and west negative.
 * Parsing does not apply the coordinate limits; callers either clamp the result or test it with
 * CoordinateWithinLimit.
 */
#include "schedules/basLocation.h"

#include "app/FormatTime.h"

#include <QStringList>
#include <cmath>
#include <limits>

namespace {

// The sign moves into the letter, so -339 becomes 339 and then "33.9" with the negative suffix.
// Zero gets no letter.
QString FormatCoordinate(int tenths, int limit, const char* positive, const char* negative) {
    long v = std::clamp(tenths, -limit, limit);
    QString suffix;
    if (v >= 1) {
        suffix = QLatin1String(positive);
    } else if (v < 0) {
        suffix = QLatin1String(negative);
        v = -v;
    }
    return QString::number(static_cast<double>(v) / 10.0, 'f', 1) + suffix;
}

// The number a coordinate's text holds before its letter, read by the numbers' rule ("45.5 " ->
// 45.5, "-12.3" -> -12.3, "45." -> 45); a text that holds none ("", "-") is 0.
double CoordinateNumber(const QString& text) {
    return numbers::Value(text, numbers::Form{numbers::kAnyDecimals, true, std::nullopt, {}, {}}).value_or(0.0);
}

// The value is held to the range of int before lrint, whose result is unspecified when it does not
// fit a long. A tie goes to the even neighbour: 122.5 gives 122.
long RoundHalfEven(double v) {
    constexpr double kMax = static_cast<double>(std::numeric_limits<int>::max());
    if (v > kMax) v = kMax;
    if (v < -kMax) v = -kMax;
    return std::lrint(v);  // the default rounding mode rounds ties to even
}

}  // namespace

QString FormatLatitude(int tenths) { return FormatCoordinate(tenths, kLatitudeLimit, " N", " S"); }
QString FormatLongitude(int tenths) { return FormatCoordinate(tenths, kLongitudeLimit, " E", " W"); }

long ParseCoordinate(const QString& text) {
    const QString s = text.trimmed();
    if (!s.isEmpty() && s.back().isLetter()) {
        const QChar letter = s.back();
        const double n = CoordinateNumber(s.chopped(1));
        const bool north = letter == QLatin1Char('N') || letter == QLatin1Char('E');
        // The letter sets the sign of the factor and a typed minus still counts, so "45.5 S" gives
        // -455 but "-45.5 S" gives 455.
        return RoundHalfEven(n * (north ? 10.0 : -10.0));
    }
    return RoundHalfEven(CoordinateNumber(s) * 10.0);
}

// The limit is passed in tenths and becomes degrees here, 900 giving 90.0. Any limit other than
// the latitude one gets the letters E and W.
numbers::Form CoordinateForm(int limit) {
    return numbers::Form{1, true, limit / 10.0, {}, limit == kLatitudeLimit ? QStringLiteral("NS") : QStringLiteral("EW")};
}

int ClampCoordinate(long tenths, int limit) { return static_cast<int>(std::clamp<long>(tenths, -limit, limit)); }

// The test sees the rounded tenths: against 900, "90.04" becomes 900 and passes, while "90.06"
// becomes 901 and fails.
bool CoordinateWithinLimit(const QString& text, int limit) {
    const long v = ParseCoordinate(text);
    return v >= -limit && v <= limit;
}

const std::array<DstOrdinalEntry, 6>& DstOrdinals() {
    static const std::array<DstOrdinalEntry, 6> entries = {
        {{"First", 1}, {"Second", 2}, {"Third", 3}, {"Fourth", 4}, {"Second to Last", -2}, {"Last", -1}}};
    return entries;
}

// No entry has code 0, so 0 can stand for an unknown text.
int DstOrdinalCode(const QString& text) {
    const QString t = text.toLower();
    for (const auto& e : DstOrdinals())
        if (QString::fromLatin1(e.text).toLower() == t) return e.code;
    return 0;
}

const std::array<const char*, 5>& CorrectionAmounts() {
    static const std::array<const char*, 5> amounts = {"NONE", "30 mins", "1 hour", "90 mins", "2 hours"};
    return amounts;
}

QString NormalizeRuleTime(const QString& text) {
    const QString t = text.trimmed().toUpper();
    // Blank text returns before FormatTime, so clearing a time brings no message.
    return t.isEmpty() ? QString() : FormatTime(t, QString());
}

// Midnight is 0 minutes, which is why a missing time is -1 and callers test for >= 0.
int RuleTimeMinutes(const QString& text) {
    int minutes = 0;
    if (text.trimmed().isEmpty() || !ReadTimeOfDay(text.trimmed(), SystemTimeStyle(), minutes)) return -1;
    return minutes;
}

bool LocationEntriesComplete(const LocationEntries& e) {
    if (!e.zoneChosen) return false;
    // Without a correction the rule is not needed, so its lists and times may stay blank.
    if (e.deltaPosition <= 0) return true;
    for (bool chosen : e.ruleListsChosen)
        if (!chosen) return false;
    return (!e.startTimeNeeded || RuleTimeMinutes(e.startTime) >= 0) && (!e.endTimeNeeded || RuleTimeMinutes(e.endTime) >= 0);
}
