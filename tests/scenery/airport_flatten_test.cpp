// Airport flattening: the boxes of the region's airports, the grid of cells
// they own, the queries of the terrain builder and the region rebuild's
// set-up and clear.

#include "scenery/airport_flatten.h"

#include "airports/apt_layout.h"
#include "airports/apt_records.h"
#include "engine/atmosphere.h"
#include "engine/engine_hooks.h"
#include "engine/geoid.h"
#include "engine/region.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

// The reference point at the tile (-119, 33), centre (-118.5, 33.5), Earth's
// radius, an empty airport list; all put back afterwards.
class Flatten : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        kept_.save(geoid, atmo.radius);
        kept_.set_aside(vec_apt, apt_lcl_to_wrl);
        atmo.radius = 6378145.0f;
        geoid.width = geoid.height = 1;
        geoid.exec_shift(-119, 33, scenery_shift_first);
    }
    void TearDown() override
    {
        handle_airport(nullptr, flatten_clear, nullptr);
        kept_.restore();
    }

    // An airport in the region whose pavement is the square of half side
    // half_deg about lat, lon.
    vec_apt_struct& add_airport(double lat, double lon, double half_deg, float ele, int kind = 1)
    {
        vec_apt.emplace_back();
        vec_apt_struct& a = vec_apt.back();
        a.kind = (unsigned char)kind;
        a.ele_mtr = ele;
        vec_new_taxi_struct p;
        p.surface = 1;
        p.coords = {lat - half_deg, lon - half_deg, lat - half_deg, lon + half_deg,
                    lat + half_deg, lon + half_deg, lat + half_deg, lon - half_deg};
        p.node_flags = {0, 0, 0, apt_node_end | apt_node_close};
        a.new_taxis.push_back(p);
        apt_lcl_to_wrl.push_back((int)vec_apt.size() - 1);
        return a;
    }

    static int query(float x, float z, float* ele = nullptr)
    {
        float p[3] = {x, 0.0f, z};
        return handle_airport(p, flatten_query, ele);
    }
    static int owner(float x, float z) { return apt_flatten.apt_on_parcel[flatten_cell(x, z)]; }
    static float mid_x(int k) { return (apt_flatten.apt_lo_x[k] + apt_flatten.apt_hi_x[k]) / 2; }
    static float mid_z(int k) { return (apt_flatten.apt_lo_z[k] + apt_flatten.apt_hi_z[k]) / 2; }

    state_guard kept_;
};

} // namespace

TEST(FlattenGrid, CellsOfLocalPositions)
{
    // Truncation towards zero: the cells either side of 0 make one cell
    // 1000 m wide; the grid ends at +-180 km in x and +-120 km in z.
    struct Case {
        float x, z;
        int col, row; // -1: outside the grid
    } cases[] = {
        {-499.0f, 0.0f, 360, 240},       {499.0f, 0.0f, 360, 240}, {500.0f, 0.0f, 361, 240},
        {-500.0f, 0.0f, 359, 240},       {0.0f, 499.9f, 360, 240}, {0.0f, -500.0f, 360, 239},
        {-180000.0f, 119999.0f, 0, 479}, {180000.0f, 0.0f, -1, 0}, {0.0f, -120000.0f, 360, 0},
        {0.0f, 120000.0f, -1, 0},        {3.0e38f, 0.0f, -1, 0},   {0.0f, -3.0e38f, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.z);
        EXPECT_EQ(flatten_cell(c.x, c.z), c.col < 0 ? -1 : c.col + c.row * flatten_cols);
    }
}

TEST_F(Flatten, NoAirportsOwnNothing)
{
    EXPECT_EQ(handle_airport(nullptr, flatten_setup, nullptr), 0);
    ASSERT_EQ(apt_flatten.apt_on_parcel.size(), (size_t)flatten_cells);
    EXPECT_TRUE(std::all_of(apt_flatten.apt_on_parcel.begin(), apt_flatten.apt_on_parcel.end(),
                            [](int c) { return c == -1; }));
    EXPECT_EQ(query(0.0f, 0.0f), 0);
    EXPECT_TRUE(apt_flatten.apt_elev.empty());
}

TEST_F(Flatten, PointOnAnAirportTakesItsElevation)
{
    add_airport(33.5, -118.5, 0.01, 120.0f);
    handle_airport(nullptr, flatten_setup, nullptr);
    ASSERT_EQ(apt_flatten.apt_elev.size(), 1u);
    const float hi_x = apt_flatten.apt_hi_x[0], z = mid_z(0);
    // The pavement is about 1.9 km wide, the box 500 m wider on each side.
    EXPECT_NEAR(hi_x - apt_flatten.apt_lo_x[0], 1855.0f + 1000.0f, 20.0f);

    float ele = -1.0f;
    EXPECT_EQ(query(mid_x(0), z, &ele), 1);
    EXPECT_EQ(ele, 120.0f);
    EXPECT_EQ(query(mid_x(0), z, nullptr), 1); // no elevation wanted
    EXPECT_EQ(query(hi_x, z), 1);              // the edge belongs to the box

    // 10 m outside the box, in a cell the airport owns.
    ASSERT_EQ(owner(hi_x + 10.0f, z), 0);
    ele = -1.0f;
    EXPECT_EQ(query(hi_x + 10.0f, z, &ele), 0);
    EXPECT_EQ(ele, -1.0f);
}

TEST_F(Flatten, SeaplaneBasesAndHeliportsOwnNoCells)
{
    for (int kind : {16, 17, 20}) {
        SCOPED_TRACE(kind);
        vec_apt.clear();
        apt_lcl_to_wrl.clear();
        add_airport(33.5, -118.5, 0.01, 50.0f, kind);
        handle_airport(nullptr, flatten_setup, nullptr);
        ASSERT_EQ(apt_flatten.apt_lo_x.size(), 1u); // it has a box
        EXPECT_LT(apt_flatten.apt_lo_x[0], apt_flatten.apt_hi_x[0]);
        EXPECT_EQ(owner(mid_x(0), mid_z(0)), -1);
        EXPECT_EQ(query(mid_x(0), mid_z(0)), 0);
    }
}

TEST_F(Flatten, HigherAirportOwnsTheOverlap)
{
    // Two airports 0.025 degrees apart in longitude (about 2.3 km): their
    // widened boxes overlap by a few hundred metres.
    struct Case {
        float ele0, ele1;
        int overlap_owner;
    } cases[] = {
        {10.0f, 200.0f, 1}, // the later, higher one takes the cells
        {200.0f, 10.0f, 0}, // the earlier, higher one keeps them
        {50.0f, 50.0f, 0},  // equal: the earlier keeps them
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.overlap_owner);
        vec_apt.clear();
        apt_lcl_to_wrl.clear();
        add_airport(33.5, -118.5125, 0.01, c.ele0);
        add_airport(33.5, -118.4875, 0.01, c.ele1);
        handle_airport(nullptr, flatten_setup, nullptr);
        const float z = mid_z(0);
        const float overlap_x = (apt_flatten.apt_hi_x[0] + apt_flatten.apt_lo_x[1]) / 2;
        ASSERT_LT(apt_flatten.apt_lo_x[1], apt_flatten.apt_hi_x[0]);
        EXPECT_EQ(owner(overlap_x, z), c.overlap_owner);
        float ele = 0.0f;
        EXPECT_EQ(query(overlap_x, z, &ele), 1);
        EXPECT_EQ(ele, c.overlap_owner == 0 ? c.ele0 : c.ele1);
        // The far sides stay their own airport's.
        EXPECT_EQ(owner(mid_x(0), z), 0);
        EXPECT_EQ(owner(mid_x(1), z), 1);
    }
    // A point in the overlap's cell, inside the lower airport's box but not
    // in the higher's: not on an airport.
    vec_apt.clear();
    apt_lcl_to_wrl.clear();
    add_airport(33.5, -118.5125, 0.01, 10.0f);
    add_airport(33.5, -118.4875, 0.01, 200.0f);
    handle_airport(nullptr, flatten_setup, nullptr);
    const float x = apt_flatten.apt_lo_x[1] - 10.0f;
    ASSERT_LT(x, apt_flatten.apt_hi_x[0]);
    ASSERT_EQ(owner(x, mid_z(0)), 1);
    EXPECT_EQ(query(x, mid_z(0)), 0);
}

TEST_F(Flatten, BoxHoldsRunwaysWithTheirPadsTaxiwaysAndPavement)
{
    vec_apt_struct& a = add_airport(33.5, -118.5, 0.001, 30.0f);
    a.new_taxis.clear();
    vec_rwy_struct r;
    r.lat0 = 33.49;
    r.lon0 = -118.5;
    r.lat1 = 33.51;
    r.lon1 = -118.5;
    r.width = 45.0f;
    r.blast_pad[0] = 300.0f; // extends the box to the south
    r.encode(rwy_surface_asphalt, 0, 0.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.0f, 0.0f, 0, 0, 0, 0, 0, 0,
             0, 0);
    a.rwys.push_back(r);
    vec_old_taxi_struct t;
    t.lat = 33.5;
    t.lon = -118.49; // east of the runway
    t.len_mtr = 100.0f;
    t.wid_mtr = 20.0f;
    t.psi = 90.0f;
    a.old_taxis.push_back(t);
    // A linear feature far to the west does not count; a boundary of the
    // same surface code with a control point to the north does.
    vec_new_taxi_struct line;
    line.surface = 8;
    line.coords = {33.5, -118.6, 33.5, -118.59};
    line.node_flags = {0, apt_node_end};
    a.new_taxis.push_back(line);
    vec_new_taxi_struct boundary = line;
    boundary.boundary = 1;
    boundary.coords = {33.5, -118.5, 33.52, -118.5, 33.5, -118.5};
    boundary.node_flags = {apt_node_bezier, apt_node_end};
    a.new_taxis.push_back(boundary);
    handle_airport(nullptr, flatten_setup, nullptr);

    float rc[4][3], tc[4][3];
    build_rwy_layout(0, 0, 1, rc, geoid);
    build_taxi_layout(0, 0, tc, geoid);
    float lo_x = 1e9f, hi_x = -1e9f, lo_z = 1e9f;
    for (int i = 0; i < 4; ++i) {
        lo_x = std::min({lo_x, rc[i][0], tc[i][0]});
        hi_x = std::max({hi_x, rc[i][0], tc[i][0]});
        lo_z = std::min(lo_z, rc[i][2]);
    }
    float hi_z = -1e9f; // the runway's south end with its pad
    for (int i = 0; i < 4; ++i)
        hi_z = std::max(hi_z, rc[i][2]);
    EXPECT_FLOAT_EQ(apt_flatten.apt_lo_x[0], lo_x - 500.0f);
    EXPECT_FLOAT_EQ(apt_flatten.apt_hi_x[0], hi_x + 500.0f);
    EXPECT_FLOAT_EQ(apt_flatten.apt_hi_z[0], hi_z + 500.0f);
    // The control point at 33.52 lies about 1.1 km north of the runway's
    // north end at 33.51.
    EXPECT_NEAR(apt_flatten.apt_lo_z[0], lo_z - 1112.0f - 500.0f, 5.0f);
}

TEST_F(Flatten, ClearForgetsEverything)
{
    add_airport(33.5, -118.5, 0.01, 120.0f);
    handle_airport(nullptr, flatten_setup, nullptr);
    const float x = mid_x(0), z = mid_z(0);
    ASSERT_EQ(query(x, z), 1);
    EXPECT_EQ(handle_airport(nullptr, flatten_clear, nullptr), 0);
    EXPECT_EQ(query(x, z), 0);
    EXPECT_TRUE(apt_flatten.apt_on_parcel.empty());
    EXPECT_TRUE(apt_flatten.apt_lo_x.empty());
    EXPECT_EQ(handle_airport(nullptr, 7, nullptr), 0); // an unknown mode does nothing
}

TEST_F(Flatten, SecondSetUpWithoutClearStartsFromAnEmptyGrid)
{
    add_airport(33.5, -118.5, 0.01, 120.0f);
    add_airport(33.2, -118.2, 0.01, 300.0f);
    handle_airport(nullptr, flatten_setup, nullptr);
    const float x = mid_x(1), z = mid_z(1);
    ASSERT_EQ(owner(x, z), 1);
    // The region now holds the first airport alone: box 1 is gone, and so
    // is every cell that named it.
    apt_lcl_to_wrl.resize(1);
    handle_airport(nullptr, flatten_setup, nullptr);
    EXPECT_EQ(owner(x, z), -1);
    EXPECT_EQ(query(x, z), 0);
    EXPECT_EQ(query(mid_x(0), mid_z(0)), 1);
}

TEST_F(Flatten, BoxPastTheGridEdgeTakesNoCellsOfTheNextRow)
{
    // A low airport reaching past the grid's west edge and a higher one
    // reaching past its east edge, on the same rows. Cells beyond the east
    // edge would be the first cells of the next row, the west airport's:
    // the east box must not take them. About 92.8 km per degree of
    // longitude here: 1.935 degrees is some 179.6 km.
    add_airport(33.5, -118.5 - 1.935, 0.003, 10.0f);
    add_airport(33.5, -118.5 + 1.935, 0.003, 500.0f);
    handle_airport(nullptr, flatten_setup, nullptr);
    ASSERT_GT(apt_flatten.apt_hi_x[1], 180000.0f);
    ASSERT_LT(apt_flatten.apt_lo_x[0], -180200.0f);
    const float x = -180100.0f, z = mid_z(0);
    ASSERT_EQ(flatten_cell(x, z) % flatten_cols, 0);
    // The east box covers the row before, up to and past the east edge.
    ASSERT_LE(apt_flatten.apt_lo_z[1], z - 500.0f);
    ASSERT_EQ(flatten_cell(x, z), flatten_cell(179999.0f, z - 500.0f) + 1);
    EXPECT_EQ(owner(x, z), 0);
    float ele = 0.0f;
    EXPECT_EQ(query(x, z, &ele), 1);
    EXPECT_EQ(ele, 10.0f);
}

TEST_F(Flatten, RegionRebuildSetsUpAndClears)
{
    REN_hooks.handle_airport = handle_airport; // as the editor installs it
    add_airport(33.5, -118.5, 0.01, 120.0f);
    REN_region r;
    r.start_region();
    ASSERT_EQ(apt_flatten.apt_elev.size(), 1u);
    EXPECT_EQ(query(mid_x(0), mid_z(0)), 1);
    r.finish_region();
    EXPECT_TRUE(apt_flatten.apt_on_parcel.empty());
    EXPECT_TRUE(apt_flatten.apt_elev.empty());
    REN_hooks.handle_airport = nullptr;
}
