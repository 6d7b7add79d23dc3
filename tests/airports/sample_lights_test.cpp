// The lights of the demo's sample airport, counted by model for its main
// runway, and runways of hostile sizes placing a bounded number of lights.

#include "airports/apt_lights.h"

#include "airports/apt_build.h"
#include "airports/apt_list.h"
#include "airports/apt_runway_lights.h"
#include "engine/engine_hooks.h"
#include "packages/scenery_packages.h"

#include "light_fixture.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{

TEST_F(LightTest, SampleAirportMainRunwayByModel)
{
    TempDir dir;
    ScopedInstallFolder demo(std::string(VELDMARK_DEMO_DIR) + "/");
    xer.open(dir.path() + "Log.txt");
    DSF_ScanSceneryFolder();
    REN_hooks.read_planet_nav = read_planet_nav; // as the editor installs it
    atmo.set_to_planet(0);
    int valley = -1;
    ASSERT_EQ(get_index_from_id("KVDA", 1, &valley, 0, 0), 1);
    // Local metres about the airport.
    const double deg = M_PI / 180;
    geoid.lon_rad = -117.6 * deg;
    geoid.sin_lat = std::sin(34.5 * deg);
    geoid.cos_lat = std::cos(34.5 * deg);
    REN_airport_t airport;
    REN_build_airport(valley, airport, flatten_follow, &geoid);
    REN_hooks.read_planet_nav = nullptr;
    xer.close();
    DSF_ClearLibrary();

    REN_runway_t* main = nullptr;
    for (REN_runway_t& r : airport.runways)
        if (r.rwy && std::strcmp(r.rwy->name[0], "09L") == 0) main = &r;
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(airport.large_airport, 1);
    terrain.bands({{-4096, 4096, 0}});
    splat_runway_lights(*main, airport, flatten_follow, &placer, &terrain.tree, &built.tree, cache);

    // 09L-27R: 45.72 m (N = 15) by 3670 m, edge and centre-line lights,
    // markings 3 at both ends; 09L MALSF, touchdown zone and REIL; 27R
    // displaced 150 m, ALSF2 and REIL. 60 edge stations: 9 in 09L's caution
    // zone (the tenth stands on its border at 609.6 m and falls outside),
    // 7 in 27R's before its displaced threshold, 3 there, 41 white. 240
    // centre-line lights: the 20 within 1000 ft of each end and the odd
    // ones of the 2000 ft before them red, and the 150 m displaced stretch.
    const std::map<int, int> want = {
        {2, 2 * 41},   // MIRL_ww
        {4, 2 * 16},   // MIRL_yw: 9 turned, 7 not
        {6, 2 * 3},    // MIRL_ry
        {14, 161},     // RCLS_ww
        {15, 39 + 30}, // RCLS_rw: 39 turned (09L's end), 30 not
        {16, 10},      // RCLS_rr: within 1000 ft of 27R and before its threshold
        {21, 24},      // thr_g_hi: 27R with approach lights, N + 9
        {22, 24},      // thr_gr_hi: 09L
        {24, 2 * 4},   // thr_rr_hi: 27R's end row, K = 4 (markings 3) at each edge
        {30, 4},       // REIL_strobe_omni
        {33, 6 * 30},  // TDZL at 09L: six offsets, a row every 100 ft to 3000 ft
        {34, 4},       // FAA_5C: MALSF
        {40, 1},       // FAA_5C_rabbit_5
        {39, 2 + 14},  // FAA_5C_rabbit: MALSF and ALSF2
        {35, 8},       // FAA_5C_3R: ALSF2
        {36, 1},       // FAA_5C_4_3R
        {41, 1},       // FAA_5C_rabbit_8
    };
    EXPECT_EQ(counts(placer), want);

    // Where those rows stand: along the runway from 09L's end, and across
    // from its centre line (either side).
    const float* c = &main->corners[0][0];
    const double e0[2] = {(c[0] + c[3]) / 2.0, (c[2] + c[5]) / 2.0};
    const double e1[2] = {(c[6] + c[9]) / 2.0, (c[8] + c[11]) / 2.0};
    const double len = std::hypot(e1[0] - e0[0], e1[1] - e0[1]);
    const double ax = (e1[0] - e0[0]) / len, az = (e1[1] - e0[1]) / len;
    std::map<std::pair<long, long>, int> tdz, end_row; // along in cm, across in mm
    for (const Placed& p : placer.placed) {
        const int m = index_of(p);
        if (m != 33 && m != 24) continue;
        const double along = (p.x - e0[0]) * ax + (p.z - e0[1]) * az;
        const double across = std::fabs((p.x - e0[0]) * az - (p.z - e0[1]) * ax);
        ++(m == 33 ? tdz : end_row)[{std::lround(along * 100), std::lround(across * 1000)}];
    }
    // Touchdown zone: rows 100 ft apart from 100 ft past the threshold, at
    // 11.7468, 12.4968 and 13.2468 m each side (09L's MALSF is not one of
    // the CALVERT systems).
    std::map<std::pair<long, long>, int> want_tdz;
    for (int k = 1; k <= 30; ++k)
        for (double o : {11.7468, 12.4968, 13.2468})
            want_tdz[{std::lround(k * 30.48 * 100), std::lround(o * 1000)}] = 2;
    EXPECT_EQ(tdz, want_tdz);
    // End row of 27R, 1 m beyond its end: lights 0 to 3 and N - 3 to N of
    // N = 15, 3.048 m apart from each edge of the 45.72 m.
    std::map<std::pair<long, long>, int> want_end;
    for (int i = 0; i < 4; ++i)
        want_end[{std::lround((main->length + 1) * 100), std::lround((22.86 - 3.048 * i) * 1000)}] =
            2;
    EXPECT_EQ(end_row, want_end);
}

TEST_F(LightTest, HostileRunwaysPlaceABoundedNumber)
{
    terrain.bands({{-4096, 4096, 0}});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    vec_rwy_struct rwy;
    rwy.encode(1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 2, 5, 3, 3, 1, 12, 3, 2, 1, 1, 1, 2);
    rwy.disp_thr[0] = 100;
    vec_apt.resize(1);
    vec_nav.resize(7);
    vec_nav[6].type = 6;
    vec_nav[6].shown = 1;
    vec_nav[6].name = "     ";
    const struct {
        const char* name;
        float width, length;
    } cases[] = {
        {"no width", 0, 1000},
        {"no length", 45, 0},
        {"width not a number", nan, 1000},
        {"infinite length", 45, inf},
        {"enormous length", 45, 1e30f},
        {"enormous width", 1e30f, 1000},
        {"negative length", 45, -1000},
        {"length not a number", 45, nan},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        REN_airport_t airport;
        airport.large_airport = 1;
        airport.runways = {straight_runway(&rwy, 45, 1000)};
        airport.runways[0].width = c.width;
        airport.runways[0].length = c.length;
        placer.placed.clear();
        cache = nullptr;
        REN_extrude_airport_lights(airport, &placer, &terrain.tree, &built.tree, flatten_follow);
        EXPECT_LT(placer.placed.size(), 4u * runway_light_station_max);
        for (const Placed& p : placer.placed)
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
}

} // namespace
