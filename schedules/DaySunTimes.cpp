/*
 * Estimates a day's sun times from two samples, then shifts them for daylight saving. The sample
 * of the 16th is always taken; the day decides whether the 1st of this month or of the next joins
 * it. A missing sample marks the whole result as none, and the times are then left unadjusted.
 */
#include "schedules/DaySunTimes.h"

#include <cmath>

namespace {
constexpr int kMonthLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

int Between(int from, int to, int n) {
    // The step is a sixteenth in both halves of the month, rounded down to a whole minute.
    return static_cast<int>(std::floor(from + static_cast<double>((to - from) * n) / 16.0));
}
}  // namespace

int FixedDayOfYear(int month, int day) {
    int b = 0;
    for (int m = 1; m < month && m <= 12; ++m) b += kMonthLength[m - 1];
    return b + day;
}

DaySample InterpolateSunTimes(int month, int day, const std::function<DaySample(int)>& sample) {
    DaySample out;
    if (month < 1 || month > 12) {
        out.none = true;
        return out;
    }
    // Day 0 gives the days before the month: 59 for March, so its samples are days 60, 75 and 91.
    const int b = FixedDayOfYear(month, 0);
    const DaySample a = sample(b + 16);
    DaySample other;
    if (day < 16) {
        other = sample(b + 1);
        const int n = day - 1;
        out.sunrise = Between(other.sunrise, a.sunrise, n);
        out.sunset = Between(other.sunset, a.sunset, n);
    } else {
        // For December this asks for day 366, which the sampler must accept.
        other = sample(b + kMonthLength[month - 1] + 1);
        const int n = day - 16;
        out.sunrise = Between(a.sunrise, other.sunrise, n);
        out.sunset = Between(a.sunset, other.sunset, n);
    }
    out.none = a.none || other.none;
    return out;
}

DaySample SunTimesOfDay(const QDate& date, const DstRule& rule, const std::function<DaySample(int)>& sample) {
    DaySample out = InterpolateSunTimes(date.month(), date.day(), sample);
    if (out.none) return out;
    out.sunrise = AdjustForDaylightSaving(rule, date, out.sunrise);
    out.sunset = AdjustForDaylightSaving(rule, date, out.sunset);
    return out;
}
