// The sunrise and sunset of a chosen day as the day view shows them: two samples of the sun-time
// library (the 1st and the 16th of the month, or the 16th and the 1st of the next month) interpolated
// in sixteenths, then daylight saving. Window-free: the sampler is passed in.
#pragma once

#include "schedules/DaylightSaving.h"

#include <QDate>
#include <functional>

struct DaySample {
    int sunrise = 0;
    int sunset = 0;
    bool none = false;  // no sunrise or sunset that day (polar day or night)
};

// Day of the year with fixed month lengths (February 28 days): 1 March is 60, 1 December 335.
int FixedDayOfYear(int month, int day);

// Interpolated, unadjusted sun times of day `day` of `month`; sample(dayOfYear) asks the library.
// `none` when either sample has none.
DaySample InterpolateSunTimes(int month, int day, const std::function<DaySample(int dayOfYear)>& sample);

// The shown times: interpolation, then the rule applied to the sunrise and to the sunset separately.
DaySample SunTimesOfDay(const QDate& date, const DstRule& rule,
                        const std::function<DaySample(int dayOfYear)>& sample);
