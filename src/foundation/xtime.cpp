/*
 * Counts microseconds from the first clock reading, measures intervals between such readings, and
 * splits the record's day and a time in seconds into calendar and clock parts.
 */
#include "foundation/xtime.h"

#include "foundation/window_state.h"

#include <time.h>

#include <cmath>

const int days_in_month[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

static unsigned long long clock_us()
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (unsigned long long)t.tv_sec * 1000000ull + (unsigned long long)t.tv_nsec / 1000ull;
}

unsigned long long xtim_class::microsecs()
{
    const unsigned long long now = clock_us();
    static const unsigned long long init_call = now; // the first caller's reading, set once
    // Another thread may have set init_call from a later reading than this now; the unsigned
    // difference would then wrap, so 0 is returned.
    return now > init_call ? now - init_call : 0;
}

unsigned xtim_class::del_time(unsigned long long* store)
{
    const unsigned long long now = microsecs();
    if (!store) store = &own_store_;
    // Intervals wrap at 2^32 microseconds, about 71 minutes.
    const unsigned elapsed = (unsigned)(now - *store);
    *store = now;
    return elapsed;
}

void xtim_class::current_month_day(int* month, int* day) const
{
    int m = 0, start = 0;
    if (day_of_year >= 31) {
        start = 31;
        m = 1;
        // Day 90: start goes 31, 59, 90, giving month 3, day 1 (1 April).
        while (m < 12 && start + days_in_month[m] <= day_of_year)
            start += days_in_month[m++];
    }
    *month = m;
    *day = day_of_year - start + 1;
}

void xtim_class::xtim_hrs_min_sec(float t, float* h, float* m, float* s) const
{
    const double hours = std::trunc(t / 3600.0);
    // For t = 3725: 62 - 60 = 2 minutes, then 3725 - 3600 - 120 = 5 seconds.
    const double minutes = std::trunc(t / 60.0) - std::trunc(hours * 60.0);
    *h = (float)hours;
    *m = (float)minutes;
    *s = (float)(std::trunc((double)t) - std::trunc(hours * 3600.0) - std::trunc(minutes * 60.0));
}

float xtim_class::speed_rat() const
{
    static const float rates[7] = {-5.0f, -1.0f, -0.2f, 0.0f, 0.2f, 1.0f, 5.0f};
    return mnw.time_rate >= 2 && mnw.time_rate <= 8 ? rates[mnw.time_rate - 2] : 1.0f;
}
