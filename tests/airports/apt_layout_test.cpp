// Runway and taxiway layout: corners in local metres, the record's geometry
// and the end labels.

#include "airports/apt_layout.h"

#include "airports/apt_records.h"
#include "engine/atmosphere.h"
#include "engine/geoid.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// One airport in the list, a reference point at the one-degree tile (-119,
// 33), whose centre is (-118.5, 33.5), and Earth's radius; all put back.
class Layout : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        kept_.save(atmo.radius);
        atmo.radius = 6378145.0f;
        kept_.set_aside(vec_apt);
        vec_apt.assign(1, vec_apt_struct());
        ref.width = ref.height = 1;
        ref.exec_shift(-119, 33, scenery_shift_first);
    }
    void TearDown() override { kept_.restore(); }
    vec_rwy_struct& add_runway()
    {
        vec_apt[0].rwys.emplace_back();
        return vec_apt[0].rwys.back();
    }

    UTL_geoid ref;
    state_guard kept_;
};

// A runway from (lat 33.49, lon -118.5) north to (33.51, -118.5), 45 m wide.
vec_rwy_struct& north_runway(vec_rwy_struct& r, float pad0, float pad1)
{
    r.lat0 = 33.49;
    r.lon0 = -118.5;
    r.lat1 = 33.51;
    r.lon1 = -118.5;
    r.width = 45.0f;
    r.blast_pad[0] = pad0;
    r.blast_pad[1] = pad1;
    r.encode(rwy_surface_asphalt, 0, 0.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.0f, 0.0f, 0, 0, 0, 0, 0, 0,
             0, 0);
    return r;
}

TEST_F(Layout, TwoEndRunwayHasItsWestCornersLeft)
{
    vec_apt[0].ele_mtr = 100.0f;
    north_runway(add_runway(), 60.0f, 0.0f);
    float c[4][3], e0[3], e1[3];
    build_rwy_layout(0, 0, 0, c, ref);
    get_rwy_end(0, 0, 0, &e0[0], &e0[1], &e0[2], ref);
    get_rwy_end(0, 0, 7, &e1[0], &e1[1], &e1[2], ref);
    // End 1 lies north: smaller z. Corners 0 and 2 west of the centre line.
    EXPECT_LT(e1[2], e0[2]);
    EXPECT_NEAR(c[0][0], e0[0] - 22.5f, 0.01f);
    EXPECT_NEAR(c[1][0], e0[0] + 22.5f, 0.01f);
    EXPECT_NEAR(c[2][0], e1[0] - 22.5f, 0.01f);
    EXPECT_NEAR(c[3][0], e1[0] + 22.5f, 0.01f);
    EXPECT_EQ(c[0][1], e0[1]);
    EXPECT_EQ(c[1][1], e0[1]);
    EXPECT_EQ(c[2][1], e1[1]);
    EXPECT_NEAR(e0[1], 100.0f, 1.0f); // at the airport's elevation near the centre
    EXPECT_NEAR(e0[2] - e1[2], 0.02 * M_PI / 180.0 * (6378145.0 + 100.0), 1.0);

    // The blast pad of end 0 moves corners 0 and 1 south by 60 m; end 1 has none.
    float p[4][3];
    build_rwy_layout(0, 0, 1, p, ref);
    EXPECT_NEAR(p[0][2] - c[0][2], 60.0f, 0.01f);
    EXPECT_NEAR(p[1][2] - c[1][2], 60.0f, 0.01f);
    EXPECT_NEAR(p[0][0], c[0][0], 0.01f);
    for (int i = 2; i < 4; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(p[i][k], c[i][k]);
}

TEST_F(Layout, OldRunwayWithHeadingZeroAtTheReferenceLongitude)
{
    vec_rwy_struct& r = add_runway();
    r.set_old(33.5, -118.5, 0.0f, 3000.0f);
    r.width = 40.0f;
    r.blast_pad[0] = 50.0f;
    r.encode(rwy_surface_asphalt, 0, 0.0f, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0.0f, 0.0f, 0, 0, 0, 0, 0, 0,
             0, 0);
    float c[4][3];
    build_rwy_layout(0, 0, 0, c, ref);
    // The centre is the reference point itself.
    const float px = 0.0f, pz = 0.0f;
    EXPECT_NEAR(c[0][0], px - 20.0f, 0.01f);
    EXPECT_NEAR(c[0][2], pz + 1500.0f, 0.01f); // south-west
    EXPECT_NEAR(c[1][0], px + 20.0f, 0.01f);
    EXPECT_NEAR(c[3][0], px + 20.0f, 0.01f);
    EXPECT_NEAR(c[3][2], pz - 1500.0f, 0.01f);
    float b[4][3];
    build_rwy_layout(0, 0, 1, b, ref);
    EXPECT_NEAR(b[0][2], pz + 1550.0f, 0.01f);
    EXPECT_NEAR(b[2][2], pz - 1500.0f, 0.01f);

    // An old taxiway of the same shape has the same corners, without pads.
    vec_old_taxi_struct t;
    t.lat = 33.5;
    t.lon = -118.5;
    t.len_mtr = 3000.0f;
    t.wid_mtr = 40.0f;
    vec_apt[0].old_taxis.push_back(t);
    float tc[4][3];
    build_taxi_layout(0, 0, tc, ref);
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(tc[i][k], c[i][k]);
}

TEST_F(Layout, RecordGeometry)
{
    vec_rwy_struct r;
    r.lat0 = 37.0;
    r.lat1 = 37.01;
    r.lon0 = r.lon1 = -122.0;
    EXPECT_NEAR(r.get_len_mtrs(), 0.01f * 60.0f * 1852.0f, 0.01f);
    EXPECT_NEAR(r.get_psi_degs(), 0.0f, 1e-4f);
    EXPECT_DOUBLE_EQ(r.get_ctr_lat(), 37.005);
    std::swap(r.lat0, r.lat1);
    EXPECT_NEAR(std::fabs(r.get_psi_degs()), 180.0f, 1e-4f);
    r.lat1 = r.lat0;
    r.lon1 = -121.99;
    EXPECT_NEAR(r.get_psi_degs(), 90.0f, 1e-4f);

    // At 60 N a degree of longitude is half as long as one of latitude.
    const struct {
        double lat0, lon0, lat1, lon1;
        float len, psi;
    } high[] = {
        {60.0, 0.0, 60.0, 0.02, 1111.2f, 90.0f},         // east-west
        {60.0, 0.0, 60.01, 0.02, 1571.355f, 44.9957f},   // oblique
        {60.01, 0.02, 60.0, 0.0, 1571.355f, -135.0043f}, // the same, the other way
    };
    for (const auto& c : high) {
        vec_rwy_struct h;
        h.lat0 = c.lat0, h.lon0 = c.lon0, h.lat1 = c.lat1, h.lon1 = c.lon1;
        EXPECT_NEAR(h.get_len_mtrs(), c.len, 0.01f) << c.lat0 << " " << c.lon1;
        EXPECT_NEAR(h.get_psi_degs(), c.psi, 1e-3f) << c.lat0 << " " << c.lon1;
    }

    // An airport whose only runway record is a helipad sits at its centre.
    vec_rwy_struct& h = add_runway();
    h.set_old(33.25, -118.75, 45.0f, 20.0f);
    h.encode(rwy_surface_concrete, 0, 0.0f, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0.0f, 0.0f, 0, 0, 0, 0, 0, 0,
             0, 0);
    EXPECT_EQ(vec_apt[0].get_lat(), 33.25);
    EXPECT_EQ(vec_apt[0].get_lon(), -118.75);
    EXPECT_EQ(vec_apt[0].get_longest_rwy_mtrs(), 20.0f);
}

TEST_F(Layout, EndLabels)
{
    struct {
        const char* name;
        int spacing;
        const char *l0, *l1;
    } cases[] = {
        {"09L", 0, "09L", "27R"},
        {"27", 0, "27", "09"},
        {"36", 0, "36", "18"},
        {"18", 0, "18", "36"},
        {"01C", 0, "01C", "19C"},
        {"09L", 1, "0 9 L", "2 7 R"},
        {"27", 1, "2 7 ", "0 9 "},
        {"H1", 0, "", ""},
        {"H1", 1, "H 1to North", "H 1to South"},
        {"xx", 0, "xx", "xx"},
        {"04x", 0, "04", "22"},
        {"04x", 1, "0 4 x", "2 2 x"},
    };
    vec_rwy_struct& r = add_runway();
    for (const auto& c : cases) {
        snprintf(r.name[0], sizeof r.name[0], "%s", c.name);
        std::string l0 = "old", l1 = "old";
        get_rway_strings(0, 0, &l0, &l1, c.spacing);
        EXPECT_EQ(l0, c.l0) << c.name << " spacing " << c.spacing;
        EXPECT_EQ(l1, c.l1) << c.name << " spacing " << c.spacing;
    }
}

} // namespace
