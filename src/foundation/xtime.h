// Time keeping: the program's time record `xtim` and its clock.
//
// The frame loop writes the live fields once per frame; everything else
// reads them. Times are seconds as floats unless said otherwise.
#pragma once

#include <string>

// Days of the months, no leap day.
extern const int days_in_month[12];

class xtim_class
{
  public:
    int first_frame = 1;             // cleared by the frame loop after each update
    float prd_FM = 0.02f;            // simulation frame period, kept in 0.0010000999..1/19
    float prd_UI = 0.02f;            // interface frame period, kept in 0.0001..0.1
    float rat_FM = 1.0f;             // last measured ratio behind prd_FM, 0.5..1.5
    float rat_UI = 1.0f;             // the same for prd_UI
    int frame_count = 0;             // incremented once per frame
    float sec_since_start = 0;       // since the first frame
    float anim_time = 0;             // flashing-light time; nothing advances it
    float zulu_time_sec = 57600.0f;  // universal time of day (16:00)
    float local_time_sec = 28800.0f; // local time of day (08:00)
    float prd_max = 0.05263158f;     // 1/19
    int day_of_year = 90;            // 0 is 1 January
    // True for exactly one frame when more than their interval has passed
    // since they were last set.
    int once_10s = 0;
    int once_5s = 0;
    int once_2s = 0;
    int once_1s = 0;
    int once_500ms = 0;
    int once_200ms = 0;
    int once_100ms = 0;
    int once_50ms = 0;
    int once_25ms = 0;
    int once_10ms = 0;

    // Microseconds since the first reading of the clock (that first reading
    // returns 0). Monotonic; safe to call first from any thread.
    static unsigned long long microsecs();
    // Microseconds since the reading held in *store (the record's own store
    // when null), as the low 32 bits; stores the current reading.
    unsigned del_time(unsigned long long* store);
    // Month from 0 and day from 1 of day_of_year (0..364).
    void current_month_day(int* month, int* day) const;
    // Whole hours, minutes and seconds of t seconds.
    void xtim_hrs_min_sec(float t, float* h, float* m, float* s) const;
    // Time-rate factor of mnw.time_rate: 2..8 give -5, -1, -0.2, 0, 0.2, 1, 5;
    // any other setting 1.
    float speed_rat() const;
    void xtim_update() {}
    void profile_chart(const std::string&, int) {}

  private:
    unsigned long long own_store_ = 0;
};

// The one time record, defined with the other program-wide globals.
extern xtim_class xtim;

inline void xstart() {}
