// Timing two things side by side in one benchmark: each iteration times the
// baseline and the measured thing, and the ratio of their medians goes into a
// counter, so a machine that other work slows down slows both alike.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

inline double seconds_since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

inline double median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}
