// The area covered by draped triangles, checked on the way: none wound
// negatively in x-z, every vertex on the ground.
#pragma once

#include <gtest/gtest.h>

#include <vector>

inline double wound_xz(const float* a, const float* b, const float* c)
{
    return ((double)b[0] - a[0]) * ((double)c[2] - a[2]) -
           ((double)b[2] - a[2]) * ((double)c[0] - a[0]);
}

// The sum of the x-z areas of the triangles (nine floats each) of out, each
// checked not to be wound negatively and to lie on y = ground(x, z).
inline double checked_area(const std::vector<float>& out, float (*ground)(float x, float z))
{
    EXPECT_EQ(out.size() % 9, 0u);
    double area = 0;
    for (size_t i = 0; i + 8 < out.size(); i += 9) {
        const double w = wound_xz(&out[i], &out[i + 3], &out[i + 6]);
        // Cut points that round to the same float leave slivers of no area.
        EXPECT_GE(w, 0) << "triangle " << i / 9;
        area += w / 2;
        for (int v = 0; v < 3; ++v)
            EXPECT_NEAR(out[i + 3 * v + 1], ground(out[i + 3 * v], out[i + 3 * v + 2]), 1e-3);
    }
    return area;
}
