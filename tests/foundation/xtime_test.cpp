/*
 * Compares calendar, clock and rate conversions with tables of expected values, then takes
 * interval readings. The calendar test sets a field before it converts, while the rate test works
 * through the shared mnw and xtim, so its changes must not outlast it. The interval test runs on
 * real time and checks order and bounds instead of exact values.
 */
#include "foundation/xtime.h"

#include "foundation/window_state.h"
#include "test_support.h"

#include <gtest/gtest.h>

TEST(Xtime, MonthAndDayOfTheYear)
{
    const struct {
        // Days of the year and months count from 0, days of the month from 1: day 59 follows 31 +
        // 28 days, so it is month 2, day 1.
        int day_of_year, month, day;
    } cases[] = {
        {0, 0, 1},  {30, 0, 31},   {31, 1, 1},   {58, 1, 28},   {59, 2, 1},
        {90, 3, 1}, {333, 10, 30}, {334, 11, 1}, {364, 11, 31},
    };
    xtim_class t;
    for (const auto& c : cases) {
        t.day_of_year = c.day_of_year;
        int month = -1, day = -1;
        t.current_month_day(&month, &day);
        EXPECT_EQ(month, c.month) << c.day_of_year;
        EXPECT_EQ(day, c.day) << c.day_of_year;
    }
}

TEST(Xtime, HoursMinutesSeconds)
{
    const struct {
        float t, h, m, s;
    } cases[] = {
        {3725.5f, 1, 2, 5},
        {59.9f, 0, 0, 59},
        {86399, 23, 59, 59},
        {0, 0, 0, 0},
    };
    xtim_class t;
    for (const auto& c : cases) {
        float h, m, s;
        t.xtim_hrs_min_sec(c.t, &h, &m, &s);
        EXPECT_EQ(h, c.h) << c.t;
        EXPECT_EQ(m, c.m) << c.t;
        EXPECT_EQ(s, c.s) << c.t;
    }
}

TEST(Xtime, SpeedRatioOfTheTimeRate)
{
    const struct {
        int rate;
        float ratio;
    } cases[] = {
        {0, 1}, {1, 1}, {2, -5}, {3, -1}, {4, -0.2f}, {5, 0}, {6, 0.2f}, {7, 1}, {8, 5}, {9, 1},
    };
    state_guard keep(mnw.time_rate);
    for (const auto& c : cases) {
        mnw.time_rate = c.rate;
        EXPECT_EQ(xtim.speed_rat(), c.ratio) << c.rate;
    }
}

TEST(Xtime, ClockRunsForwardAndStoresDoNotDisturbEachOther)
{
    const unsigned long long a = xtim_class::microsecs();
    const unsigned long long b = xtim_class::microsecs();
    EXPECT_GE(b, a);
    xtim_class t;
    unsigned long long mine = 0, yours = 0;
    t.del_time(&mine);
    const unsigned long long mine_then = mine;
    t.del_time(&yours);
    EXPECT_EQ(mine, mine_then);
    EXPECT_GE(yours, mine);
    // This first interval may reach far back, so its result is dropped; the call only sets the
    // start for the next one.
    t.del_time(nullptr);
    // Two quick readings: the second interval is short (under 10 s, whatever the load).
    EXPECT_LT(t.del_time(nullptr), 10000000u);
    EXPECT_EQ(mine, mine_then);
}
