/*
 * Checks the calendar arithmetic behind sunrise and sunset times, from the date of a clock change
 * to the finished time of a day. NthWeekdayDate turns a month, weekday and ordinal into a date,
 * AdjustForDaylightSaving uses such rules to shift a minute of the day, and InterpolateSunTimes
 * estimates a day from two sampled days. Most tests pass made-up samplers whose results can be
 * worked out by hand. The last one puts the real library behind the sampler and runs the whole
 * chain through SunTimesOfDay.
 */
#include "common/Fixtures.h"
#include "horarium/binding/HorariumLibrary.h"
#include "schedules/DaySunTimes.h"
#include "schedules/DaylightSaving.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Weekdays run from Sunday = 1 to Saturday = 7, unlike QDate::dayOfWeek, where Monday is 1 and
// Sunday 7.
constexpr int Sun = 1, Mon = 2, Sat = 7;

// Positive ordinals count from the start of the month and negative ones from its end, -1 being the
// last. In a month with five Sundays the fourth and the second to last are the same day: 22 August
// 2027 is found by 4 and by -2.
TEST(DaylightSaving, NthWeekdayEveryOrdinal) {
    const struct {
        int month, weekday, ordinal, year;
        QDate expected;
    } cases[] = {
        // August 2027 begins on a Sunday.
        {8, Sun, 1, 2027, QDate(2027, 8, 1)},   {8, Sun, 2, 2027, QDate(2027, 8, 8)},
        {8, Sun, 3, 2027, QDate(2027, 8, 15)},  {8, Sun, 4, 2027, QDate(2027, 8, 22)},
        {8, Sun, -1, 2027, QDate(2027, 8, 29)}, {8, Sun, -2, 2027, QDate(2027, 8, 22)},
        {8, Sat, 1, 2027, QDate(2027, 8, 7)},   {8, Sat, 3, 2027, QDate(2027, 8, 21)},
        {8, Sat, 4, 2027, QDate(2027, 8, 28)},  {8, Mon, -1, 2027, QDate(2027, 8, 30)},
        {10, Sun, -1, 1999, QDate(1999, 10, 31)}, {10, Sat, -1, 1999, QDate(1999, 10, 30)},
        {3, Sun, 2, 2026, QDate(2026, 3, 8)},   {11, Sun, 1, 2026, QDate(2026, 11, 1)},
        // February of leap and common years.
        {2, Sun, -1, 2004, QDate(2004, 2, 29)}, {2, Sun, -1, 2003, QDate(2003, 2, 23)},
        {2, Mon, -2, 2000, QDate(2000, 2, 21)}, {2, Sun, 4, 2004, QDate(2004, 2, 22)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NthWeekdayDate(c.month, c.weekday, c.ordinal, c.year), c.expected)
            << c.month << "/" << c.weekday << "/" << c.ordinal << "/" << c.year;
    EXPECT_FALSE(NthWeekdayDate(0, Sun, 1, 2026).isValid());
    EXPECT_FALSE(NthWeekdayDate(13, Sun, 1, 2026).isValid());
    // March 2026 does have a fifth Sunday, the 29th, but 5 is no valid ordinal; the last one is
    // asked for with -1.
    EXPECT_FALSE(NthWeekdayDate(3, Sun, 5, 2026).isValid());
}

// Takes month, weekday, ordinal and time of the start, then the same four for the end, then the
// shift. Times and shift are in minutes.
DstRule Rule(int sm, int sw, int so, int st, int em, int ew, int eo, int et, int delta) {
    DstRule r;
    r.StartMonth = sm;
    r.StartWeekDay = sw;
    r.StartOrdinal = so;
    r.StartTime = st;
    r.EndMonth = em;
    r.EndWeekDay = ew;
    r.EndOrdinal = eo;
    r.EndTime = et;
    r.DeltaTime = delta;
    return r;
}

TEST(DaylightSaving, NorthernRule) {
    // 2nd Sunday of March 2:00 to 1st Sunday of November 2:00 (2026: 8 March, 1 November).
    const DstRule r = Rule(3, Sun, 2, 120, 11, Sun, 1, 120, 60);
    // The start minute already belongs to daylight time and the end minute no longer does: 119
    // stays 119 and 120 becomes 180 in March, while in November 119 becomes 179 and 120 stays. The
    // limits are compared with the time before the shift, so 119 counts as before the end although
    // its result, 179, is past 120.
    const struct {
        QDate day;
        int minutes, expected;
    } cases[] = {
        {QDate(2026, 4, 15), 400, 460},  {QDate(2026, 10, 31), 1100, 1160}, {QDate(2026, 3, 7), 420, 420},
        {QDate(2026, 3, 8), 420, 480},   {QDate(2026, 3, 8), 1100, 1160},   {QDate(2026, 3, 8), 119, 119},
        {QDate(2026, 3, 8), 120, 180},   {QDate(2026, 11, 1), 420, 420},    {QDate(2026, 11, 1), 119, 179},
        {QDate(2026, 11, 1), 120, 120},  {QDate(2026, 12, 1), 420, 420},    {QDate(2026, 1, 20), 420, 420},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AdjustForDaylightSaving(r, c.day, c.minutes), c.expected) << c.day.toString().toStdString();
    // A start time of 0 is a real midnight, not an unset value, so minute 0 of that day is
    // shifted.
    const DstRule midnight = Rule(3, Sun, 2, 0, 11, Sun, 1, 120, 60);
    EXPECT_EQ(AdjustForDaylightSaving(midnight, QDate(2026, 3, 8), 0), 60);
    const DstRule none = Rule(3, Sun, 2, 120, 11, Sun, 1, 120, 0);
    EXPECT_EQ(AdjustForDaylightSaving(none, QDate(2026, 6, 1), 400), 400);
}

TEST(DaylightSaving, SouthernOneMonthAndUnsetRules) {
    // 1st Sunday of October to 1st Sunday of April (2026: 4 October; 2026: 5 April).
    const DstRule south = Rule(10, Sun, 1, 120, 4, Sun, 1, 180, 60);
    // When the start month comes after the end month, daylight time runs across New Year: January
    // and December are both inside it and June is outside.
    EXPECT_EQ(AdjustForDaylightSaving(south, QDate(2026, 1, 10), 400), 460);
    EXPECT_EQ(AdjustForDaylightSaving(south, QDate(2026, 12, 31), 400), 460);
    EXPECT_EQ(AdjustForDaylightSaving(south, QDate(2026, 6, 1), 400), 400);
    EXPECT_EQ(AdjustForDaylightSaving(south, QDate(2026, 10, 3), 400), 400);
    EXPECT_EQ(AdjustForDaylightSaving(south, QDate(2026, 10, 4), 400), 460);
    // On the last day the end time of 180 decides: 170 is still shifted, 400 is not.
    EXPECT_EQ(AdjustForDaylightSaving(south, QDate(2026, 4, 5), 170), 230);
    EXPECT_EQ(AdjustForDaylightSaving(south, QDate(2026, 4, 5), 400), 400);
    // Within one month: 1st to last Sunday of July 2026 (5th to 26th).
    const DstRule july = Rule(7, Sun, 1, 0, 7, Sun, -1, 0, 30);
    EXPECT_EQ(AdjustForDaylightSaving(july, QDate(2026, 7, 10), 400), 430);
    EXPECT_EQ(AdjustForDaylightSaving(july, QDate(2026, 7, 4), 400), 400);
    EXPECT_EQ(AdjustForDaylightSaving(july, QDate(2026, 7, 28), 400), 400);
    // An unset location (months 0) shifts nothing.
    EXPECT_EQ(AdjustForDaylightSaving(DstRule(), QDate(2026, 7, 10), 400), 400);
}

TEST(DaySunTimes, InterpolationInSixteenths) {
    EXPECT_EQ(FixedDayOfYear(1, 1), 1);
    // 31 + 28 + 1 = 60: the count has no leap day, whatever the year.
    EXPECT_EQ(FixedDayOfYear(3, 1), 60);
    EXPECT_EQ(FixedDayOfYear(12, 1), 335);
    std::vector<int> asked;
    // Sunrise = day of year, sunset = 1000 + 2 * day.
    auto sampler = [&](int day) {
        // Records which days are sampled, and in which order, so the tests can check the choice of
        // samples as well as the result.
        asked.push_back(day);
        DaySample s;
        s.sunrise = day;
        s.sunset = 1000 + 2 * day;
        return s;
    };
    DaySample d = InterpolateSunTimes(1, 1, sampler);
    EXPECT_EQ(d.sunrise, 1);
    // Up to the 15th a day lies between the samples of the 1st and the 16th, and from the 16th on
    // between the 16th and the 1st of the next month. The 16th is asked for first in both cases.
    EXPECT_EQ(asked, (std::vector<int>{16, 1}));
    asked.clear();
    d = InterpolateSunTimes(1, 16, sampler);
    EXPECT_EQ(d.sunrise, 16);
    EXPECT_EQ(asked, (std::vector<int>{16, 32}));
    // Day 15: 14/16 of the way from 1 to 16 (15 * 14 / 16 = 13.125, down to 13).
    EXPECT_EQ(InterpolateSunTimes(1, 15, sampler).sunrise, 1 + 13);
    // Sunset goes from 1002 on day 1 to 1032 on day 16, and 30 * 14 / 16 = 26.25 is rounded down
    // to 26.
    EXPECT_EQ(InterpolateSunTimes(1, 15, sampler).sunset, 1002 + 26);
    // Day 31: 15/16 from the 16th to 1 February (day 32): 16 + 16 * 15 / 16 = 31.
    EXPECT_EQ(InterpolateSunTimes(1, 31, sampler).sunrise, 31);
    // 29 February: n = 13 from the 16th (day 47) toward 1 March (day 60).
    asked.clear();
    // 13 * 13 / 16 = 10.56 is cut to 10, which gives 57. The weight is in sixteenths even though
    // the samples lie 13 days apart, so 29 February does not reach the value of 1 March.
    EXPECT_EQ(InterpolateSunTimes(2, 29, sampler).sunrise, 47 + 13 * 13 / 16);
    EXPECT_EQ(asked, (std::vector<int>{47, 60}));
    // December from the 16th on interpolates toward day 366.
    asked.clear();
    // Day 366 is one past the end of the 365-day count, so a sampler has to accept it.
    InterpolateSunTimes(12, 20, sampler);
    EXPECT_EQ(asked, (std::vector<int>{350, 366}));
    // Falling times round down (toward minus infinity).
    auto falling = [](int day) {
        DaySample s;
        s.sunrise = day == 1 ? 400 : 399;
        s.sunset = 0;
        return s;
    };
    // The step is -1 * 1 / 16, which rounds down to -1 and gives 399. Plain integer division in
    // C++ would cut it to 0 and leave 400.
    EXPECT_EQ(InterpolateSunTimes(1, 2, falling).sunrise, 399);
    // One sample without sun gives none.
    auto polar = [](int day) {
        DaySample s;
        s.none = day == 1;
        return s;
    };
    // Day 5 uses the sample of day 1, which has no sun; day 20 uses days 16 and 32, which both
    // have it.
    EXPECT_TRUE(InterpolateSunTimes(1, 5, polar).none);
    EXPECT_FALSE(InterpolateSunTimes(1, 20, polar).none);
}

TEST(DaySunTimes, RealLibraryWithDaylightSaving) {
    TempProgramFolder program;
    ASSERT_TRUE(program.Has(QStringLiteral("libhorarium.so"))) << "no library built";
    horarium::HorariumLibrary lib(program.Path());
    // Springfield, IL: 39.8 N, 89.6 W, meridian -90.
    auto sampler = [&](int day) {
        // Longitude comes before latitude here, and a status of -1 is taken to mean that there is
        // no sunrise or sunset.
        const horarium::SunTimes t = lib.GetSunTimes(day, -89.6, 39.8, -90.0);
        DaySample s;
        s.sunrise = t.sunrise;
        s.sunset = t.sunset;
        s.none = t.status == -1;
        return s;
    };
    const DstRule us = Rule(3, Sun, 2, 120, 11, Sun, 1, 120, 60);
    const DaySample june = SunTimesOfDay(QDate(2026, 6, 21), us, sampler);
    ASSERT_FALSE(june.none);
    // Around 5:30 and 20:30 daylight time.
    EXPECT_NEAR(june.sunrise, 5 * 60 + 30, 20);
    EXPECT_NEAR(june.sunset, 20 * 60 + 30, 20);
    // December lies outside the rule, so these are standard times; the same call added an hour in
    // June.
    const DaySample december = SunTimesOfDay(QDate(2026, 12, 21), us, sampler);
    EXPECT_NEAR(december.sunrise, 7 * 60 + 15, 20);
    EXPECT_NEAR(december.sunset, 16 * 60 + 35, 20);
    // Day 16 is the sample itself.
    const DaySample mid = InterpolateSunTimes(6, 16, sampler);
    // InterpolateSunTimes applies no daylight shift, so its result for the 16th, where the weight
    // is 0, can be compared directly with the raw sample.
    EXPECT_EQ(mid.sunrise, sampler(FixedDayOfYear(6, 16)).sunrise);
}

}  // namespace
