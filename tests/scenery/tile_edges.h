// Checks of the points that a tile recorded on its sides for the welding of
// seams: where each lies on the planet, and whether a neighbour's side runs
// through the same points.
#pragma once

#include "engine/degree.h"
#include "engine/region.h"
#include "scenery/dsf_load.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>

// About a metre on the ground, in degrees: far below the 1/200 degree
// between the rows of the finest tile grid.
const double edge_tolerance_deg = 1e-5;

// Every point on the west, east, south and north side of the degree whose
// south-west corner is (lat, lon) lies on that side (its longitude, or its
// latitude, is the side's) at its key along the side, and no side is empty.
inline void expect_edges_on_the_border(const REN_degree& d, int lat, int lon)
{
    const struct {
        int dir;
        const char* name;
        bool lat_fixed; // the side runs along a latitude; keyed by longitude
        double at;
    } sides[] = {{dir_west, "west", false, (double)lon},
                 {dir_east, "east", false, lon + 1.0},
                 {dir_south, "south", true, (double)lat},
                 {dir_north, "north", true, lat + 1.0}};
    for (const auto& s : sides) {
        EXPECT_FALSE(d.edges[s.dir].empty()) << s.name;
        int off = 0;
        double worst_across = 0, worst_along = 0;
        for (const auto& e : d.edges[s.dir]) {
            double p_lon = 0, p_lat = 0;
            DSF_LocalToLonLat(e.second.point[0], e.second.point[1], e.second.point[2], &p_lon,
                              &p_lat);
            const double across = std::fabs((s.lat_fixed ? p_lat : p_lon) - s.at);
            const double along = std::fabs((s.lat_fixed ? p_lon : p_lat) - e.first);
            if (across > edge_tolerance_deg || along > edge_tolerance_deg) ++off;
            worst_across = std::max(worst_across, across);
            worst_along = std::max(worst_along, along);
        }
        EXPECT_EQ(off, 0) << "points off the " << s.name << " side of " << lat << "," << lon
                          << ": worst " << worst_across << " degrees across it, " << worst_along
                          << " along it";
    }
}

// The distance in metres from p to the segment a-b.
inline double distance_to_segment(const float* p, const float* a, const float* b)
{
    double ab[3], ap[3], len2 = 0, t = 0;
    for (int k = 0; k < 3; ++k) {
        ab[k] = (double)b[k] - a[k];
        ap[k] = (double)p[k] - a[k];
        len2 += ab[k] * ab[k];
        t += ab[k] * ap[k];
    }
    t = len2 > 0 ? std::min(std::max(t / len2, 0.0), 1.0) : 0.0;
    double d2 = 0;
    for (int k = 0; k < 3; ++k)
        d2 += (ap[k] - t * ab[k]) * (ap[k] - t * ab[k]);
    return std::sqrt(d2);
}

// No seam: every point of the later tile's side, the one towards dir, lies on
// the line through the earlier tile's points of the side they share, between
// the two points whose keys enclose its key.
inline void expect_no_seam(const REN_degree& earlier, const REN_degree& later, int dir)
{
    const auto& theirs = earlier.edges[(dir + 4) % dir_count];
    const auto& ours = later.edges[dir];
    ASSERT_GE(theirs.size(), 2u);
    ASSERT_FALSE(ours.empty());
    int apart = 0;
    double worst = 0;
    for (const auto& e : ours) {
        auto hi = theirs.lower_bound(e.first);
        if (hi == theirs.end()) hi = std::prev(hi);
        auto lo = hi == theirs.begin() ? hi : std::prev(hi);
        if (hi->first == e.first) lo = hi;
        const double d = distance_to_segment(e.second.point, lo->second.point, hi->second.point);
        if (d > 0.01) ++apart;
        worst = std::max(worst, d);
    }
    EXPECT_EQ(apart, 0) << "points of side " << dir << " off the neighbour's side: worst " << worst
                        << " m";
}
