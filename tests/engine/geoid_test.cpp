// The reference point: when check_ref moves the area, set_for_planet's
// placement, and what exec_shift derives and tells its listeners.

#include "engine/geoid.h"

#include "engine/atmosphere.h"
#include "engine/engine_hooks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

// A one-degree area at (west, south), placed.
UTL_geoid area(int west, int south)
{
    UTL_geoid g;
    g.width = g.height = 1;
    g.exec_shift(west, south, scenery_shift_first);
    return g;
}

struct Shift {
    int kind, old_west, old_south, new_west, new_south, d_lon, d_lat;
    float rot[4];
    int order;
};

int g_calls = 0;

class Recorder : public UTL_geoid_listener
{
  public:
    void notify_shift(UTL_geoid*, scenery_shift_t kind, int ow, int os, int nw, int ns, int dl,
                      int dt, float* r) override
    {
        shifts.push_back({kind, ow, os, nw, ns, dl, dt, {r[0], r[1], r[2], r[3]}, g_calls++});
    }
    std::vector<Shift> shifts;
};

} // namespace

TEST(Geoid, ConstructedPlacedAtNowhere)
{
    UTL_geoid g;
    EXPECT_EQ(g.placed, 1);
    EXPECT_EQ(g.ilon_wes, -999);
    EXPECT_EQ(g.ilat_sou, -999);
    EXPECT_EQ(g.width, 0);
    EXPECT_TRUE(g.listeners.empty());
    EXPECT_EQ(g.want_files_for_region(), 1);
}

TEST(Geoid, CheckRef)
{
    atmo.set_to_planet(0);
    struct Case {
        int west, south;
        float lon, lat;
        int want_west, want_south, shifts;
    } cases[] = {
        {-118, 34, -117.5f, 34.5f, -118, 34, 0}, // inside the tile: nothing moves
        {-118, 34, -118.7f, 34.5f, -119, 34, 1}, // nearest(-119.2)
        {-118, 34, -116.9f, 34.5f, -117, 34, 1},
        {179, 0, 180.4f, 0.5f, 180, 0, 1},       // nearest(179.9) stays 180
        {-179, 0, -179.6f, 0.5f, 180, 0, 1},     // -180 wraps to 180
        {-118, 34, -117.5f, 95.0f, -118, 90, 1}, // nearest(94.5) = 95, clamped
        {-118, 34, -117.5f, 33.2f, -118, 33, 1},
    };
    for (const Case& c : cases) {
        UTL_geoid g = area(c.west, c.south);
        Recorder r;
        g.add_listener(&r);
        g.check_ref(c.lon, c.lat);
        EXPECT_EQ(g.ilon_wes, c.want_west) << c.lon << "," << c.lat;
        EXPECT_EQ(g.ilat_sou, c.want_south) << c.lon << "," << c.lat;
        EXPECT_EQ(g.lon_wes, (float)c.want_west);
        ASSERT_EQ((int)r.shifts.size(), c.shifts) << c.lon << "," << c.lat;
        if (c.shifts) {
            EXPECT_EQ(r.shifts[0].kind, scenery_shift_move);
        }
    }
}

TEST(Geoid, CheckRefPlacesWhenUnplaced)
{
    UTL_geoid g = area(-118, 34);
    Recorder r;
    g.add_listener(&r);
    g.placed = 0;
    g.check_ref(-117.5f, 34.5f); // same tile, placed all the same
    ASSERT_EQ(r.shifts.size(), 1u);
    EXPECT_EQ(r.shifts[0].kind, scenery_shift_first);
    EXPECT_EQ(g.placed, 1);
}

TEST(Geoid, SetForPlanet)
{
    struct Case {
        float lon, lat;
        int west, south;
    } cases[] = {
        {-117.5f, 34.5f, -118, 34},
        {0.0f, 0.0f, -1, -1},
        {-179.7f, 10.5f, 180, 10}, // nearest(-180.2) wraps
        {10.5f, 91.0f, 10, 90},
    };
    for (const Case& c : cases) {
        UTL_geoid g;
        Recorder r;
        g.add_listener(&r);
        g.set_for_planet(c.lon, c.lat);
        EXPECT_EQ(g.width, 1);
        EXPECT_EQ(g.height, 1);
        EXPECT_EQ(g.ilon_wes, c.west) << c.lon;
        EXPECT_EQ(g.ilat_sou, c.south) << c.lat;
        ASSERT_EQ(r.shifts.size(), 1u);
        EXPECT_EQ(r.shifts[0].kind, scenery_shift_first);
    }
}

TEST(Geoid, ExecShiftFields)
{
    atmo.set_to_planet(0);
    UTL_geoid g = area(-118, 33);
    Recorder first, second;
    g.add_listener(&first);
    g.add_listener(&second);
    g.exec_shift(-117, 34, scenery_shift_move);

    EXPECT_EQ(g.lon_wes, -117.0f);
    EXPECT_EQ(g.lat_sou, 34.0f);
    EXPECT_EQ(g.lon_eas, -116.0f);
    EXPECT_EQ(g.lat_nor, 35.0f);
    EXPECT_EQ(g.lon_ctr, -116.5f);
    EXPECT_EQ(g.lat_ctr, 34.5f);
    EXPECT_NEAR(g.lat_rad, 34.5 * M_PI / 180.0, 1e-9);
    EXPECT_NEAR(g.lon_rad, -116.5 * M_PI / 180.0, 1e-9);
    EXPECT_NEAR(g.sin_lat, std::sin(34.5 * M_PI / 180.0), 1e-9);
    EXPECT_NEAR(g.cos_lat, std::cos(34.5 * M_PI / 180.0), 1e-9);
    // The east-west extent at the latitude nearest the equator, 34.
    const double x = 0.5 * 60 * 1852 * std::cos(34.0 * M_PI / 180.0);
    EXPECT_NEAR(g.x_max, x, 0.01);
    EXPECT_NEAR(g.x_min, -x, 0.01);
    EXPECT_NEAR(g.z_max, 0.5 * 60 * 1852, 0.01);
    EXPECT_NEAR(g.z_min, -0.5 * 60 * 1852, 0.01);

    // The listeners in registration order, with the shift's numbers.
    ASSERT_EQ(first.shifts.size(), 1u);
    ASSERT_EQ(second.shifts.size(), 1u);
    EXPECT_LT(first.shifts[0].order, second.shifts[0].order);
    const Shift& s = first.shifts[0];
    EXPECT_EQ(s.kind, scenery_shift_move);
    EXPECT_EQ(s.old_west, -118);
    EXPECT_EQ(s.old_south, 33);
    EXPECT_EQ(s.new_west, -117);
    EXPECT_EQ(s.new_south, 34);
    EXPECT_EQ(s.d_lon, 1);
    EXPECT_EQ(s.d_lat, 1);
    // Half angles: a = 0.5 deg (one degree east), b = 33.5 / 2 deg (the old
    // centre latitude), c = 34.5 / 2 deg (the new one).
    const double d = M_PI / 180.0;
    const double a = 0.5 * d, b = 33.5 * 0.5 * d, c = 34.5 * 0.5 * d;
    const double want[4] = {
        std::cos(a) * std::cos(b) * std::cos(c) + std::cos(a) * std::sin(b) * std::sin(c),
        std::sin(a) * std::sin(b) * std::sin(c) - std::sin(a) * std::cos(b) * std::cos(c),
        std::cos(a) * std::cos(b) * std::sin(c) - std::cos(a) * std::sin(b) * std::cos(c),
        std::sin(a) * std::sin(b) * std::cos(c) + std::sin(a) * std::cos(b) * std::sin(c),
    };
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(s.rot[i], want[i], 1e-6) << i;
    // A unit quaternion: the turn by one degree about the pole, seen from
    // the new centre.
    EXPECT_NEAR(s.rot[0] * s.rot[0] + s.rot[1] * s.rot[1] + s.rot[2] * s.rot[2] +
                    s.rot[3] * s.rot[3],
                1.0, 1e-6);

    // The same corner again still tells the listeners, with no change.
    g.exec_shift(-117, 34, scenery_shift_move);
    ASSERT_EQ(first.shifts.size(), 2u);
    EXPECT_EQ(first.shifts[1].d_lon, 0);
    EXPECT_NEAR(first.shifts[1].rot[0], 1.0, 1e-6);
}

TEST(Geoid, GlobalShiftReloadsTheRegion)
{
    static std::vector<std::vector<float>> calls;
    calls.clear();
    REN_hooks.load_region = [](float dl, float dt, int kind) {
        calls.push_back({dl, dt, (float)kind});
    };
    geoid.set_for_planet(-117.5f, 34.5f);
    geoid.check_ref(-116.5f, 34.5f);
    UTL_geoid other = area(-118, 34); // not the global one: no reload
    REN_hooks.load_region = nullptr;
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0][2], 1.0f);
    EXPECT_EQ(calls[1], (std::vector<float>{1.0f, 0.0f, 0.0f}));
}

// With a memo the conversion gives the bits it gives afresh: latitudes that
// alternate (two rows of a strip), a third latitude, longitudes in pairs, the
// zero longitude of either sign at a centre on it, each point about two
// centres in turn.
TEST(Geoid, MemoGivesTheValuesMadeAfresh)
{
    atmo.set_to_planet(0);
    const struct {
        double lat, lon, ele;
    } points[] = {
        {34.0, -118.0, 10},  {34.25, -118.0, 20}, {34.0, -117.5, 30},
        {34.25, -117.5, 40}, {34.5, -117.5, 50},  {34.0, -117.5, 60},
        {0.5, 0.0, 0},       {0.5, -0.0, 0},      {0.5, 0.0, 0},
    };
    UTL_geoid a = area(-118, 34), zero;
    zero.width = 2; // centred on the zero longitude
    zero.height = 1;
    zero.exec_shift(-1, 0, scenery_shift_first);
    ASSERT_EQ(zero.lon_rad, 0.0);
    UTL_lle_memo memo;
    for (double lon : {0.0, -0.0, 0.0}) {
        double fresh[3], kept[3];
        zero.lle_to_local(0.5, lon, 0, fresh);
        zero.lle_to_local(0.5, lon, 0, kept, memo);
        EXPECT_EQ(std::signbit(kept[0]), std::signbit(fresh[0])) << lon;
    }
    for (const auto& p : points)
        for (const UTL_geoid* g : {&a, &zero}) {
            double fresh[3], kept[3];
            g->lle_to_local(p.lat, p.lon, p.ele, fresh);
            g->lle_to_local(p.lat, p.lon, p.ele, kept, memo);
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(std::signbit(kept[k]), std::signbit(fresh[k]))
                    << p.lat << " " << p.lon << " " << k;
            EXPECT_EQ(std::vector<double>(kept, kept + 3), std::vector<double>(fresh, fresh + 3))
                << p.lat << " " << p.lon;
        }
}
