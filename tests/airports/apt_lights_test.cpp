// Lights set onto what lies under them, and the airport's own lights in
// their order: beacon, windsocks, blue taxiway edges, sea-lane buoys,
// helipad edges, lighting objects and light strings.

#include "airports/apt_lights.h"

#include "airports/apt_light_place.h"
#include "airports/apt_mesh.h"
#include "engine/ytest.h"

#include "light_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <tuple>

namespace
{

// Places airport lights over small hand-built scenes and compares what a recording placer received
// with the expected model, position, heading and tag. Terrain and built geometry are two separate
// triangle trees filled with level rectangles, and what lies at a light's x and z decides its
// height, its model or its refusal. One group of tests sets down single lights, the other fills an
// airport and runs the whole extrusion. Placements pile up in call order, so tests with several
// runs empty the placer in between. Passed as a height, this constant asks for the surface itself.
const float marker = light_on_surface;

// Built geometry of the inset tests, over level grass terrain at 0.
class InsetTest : public LightTest
{
  protected:
    void SetUp() override
    {
        LightTest::SetUp();
        terrain.bands({{-4096, 4096, 0}});
        // The stacks stand side by side along x with gaps between them, so a case picks its
        // surface by x: 50 hits the taxiway, 250 the sign, and 1000 falls between 900 and 1100,
        // where the terrain is bare. The fifth number is the height, the last the layer.
        built.rect(0, 0, 100, 100, 1, 3, 100);       // a taxiway
        built.rect(200, 0, 300, 100, 5, 0, 1950);    // a sign
        built.rect(400, 0, 500, 100, 2, 2, 1100);    // two runway tiles of one layer
        built.rect(400, 0, 500, 100, 3, 2, 1100);    //   at 2 m and 3 m
        built.rect(600, 0, 700, 100, 4, 4, 50);      // ground-level geometry at 4 m
        built.rect(800, 0, 900, 100, 1, 3, 100);     // a taxiway at 1 m
        built.rect(800, 0, 900, 100, 1.2f, 0, 1920); //   painted at 1.2 m
        built.rect(1100, 0, 1200, 100, 2, 0, 1929);  // the highest surface layer
        built.rect(1300, 0, 1400, 100, 2, 0, 1930);  //   and the one above it
        built.rect(1500, 0, 1600, 100, 3, 0, 99);    // just below the pavements
    }
};

// model is the ordinary light and inset the one for pavement, with -1 for none. Result and
// placement are expected separately because they can differ: without a model the answer is still
// light_on_ground although nothing is placed.
struct inset_case {
    const char* name;
    float x, y, z;
    int model, inset;
    int result;
    int placed_model; // -1: nothing placed
    float px = 0, py = 0, pz = 0;
};

TEST_F(InsetTest, SetsTheLightOnWhatLiesUnderIt)
{
    // A height given outright is kept while it is less than 10 m above the ground: over terrain at
    // 0, 9.9 stays and 10 is dropped; over built ground at 4 m, 12 stays and 14 is dropped. Below
    // the terrain the light is lifted onto it, -5 becoming 0. Of the layers tried, 50 and 99 count
    // as ground, 100 to 1929 take the inset light, and 1930 and 1950 refuse it.
    const inset_case cases[] = {
        {"on pavement: inset, shifted", 50, marker, 50, 2, 8, light_inset, 8, 52, 1, 49},
        {"on pavement without an inset model", 50, marker, 50, 2, -1, light_inset, -1},
        {"on a sign", 250, marker, 50, 2, 8, light_dropped, -1},
        {"9.9 m above the terrain", 1000, 9.9f, 1000, 2, 8, light_on_ground, 2, 1000, 9.9f, 1000},
        {"10 m above the terrain", 1000, 10, 1000, 2, 8, light_dropped, -1},
        {"below the terrain", 1000, -5, 1000, 2, 8, light_on_ground, 2, 1000, 0, 1000},
        {"on the surface", 1000, marker, 1000, 2, 8, light_on_ground, 2, 1000, 0, 1000},
        {"no model", 1000, marker, 1000, -1, 8, light_on_ground, -1},
        {"equal layers: the higher", 450, marker, 50, 2, 8, light_inset, 8, 452, 3, 49},
        {"low built ground, 8 m above it", 650, 12, 50, 2, 8, light_on_ground, 2, 650, 12, 50},
        {"low built ground, 10 m above it", 650, 14, 50, 2, 8, light_dropped, -1},
        {"markings over pavement", 850, marker, 50, 2, 8, light_inset, 8, 852, 1.2f, 49},
        {"layer 1929", 1150, marker, 50, 2, 8, light_inset, 8, 1152, 2, 49},
        {"layer 1930", 1350, marker, 50, 2, 8, light_dropped, -1},
        {"layer 99", 1550, marker, 50, 2, 8, light_on_ground, 2, 1550, 3, 50},
        {"outside both trees", 5000, marker, 50, 2, 8, light_dropped, -1},
        {"not a number", NAN, marker, 50, 2, 8, light_dropped, -1},
    };
    for (const inset_case& c : cases) {
        SCOPED_TRACE(c.name);
        placer.placed.clear();
        // The 2 and -1 are the horizontal shift of an inset light: from (50, 50) on the taxiway it
        // goes to (52, 49). Lights on the ground keep their x and z.
        EXPECT_EQ(splat_light_inset(c.x, c.y, c.z, 2, -1, 33, c.model, c.inset, 7, &placer,
                                    &terrain.tree, &built.tree, cache),
                  c.result);
        if (c.placed_model < 0) {
            EXPECT_TRUE(placer.placed.empty());
            continue;
        }
        ASSERT_EQ(placer.placed.size(), 1u);
        const Placed& p = placer.placed[0];
        EXPECT_EQ(index_of(p), c.placed_model);
        EXPECT_FLOAT_EQ(p.x, c.px);
        EXPECT_FLOAT_EQ(p.y, c.py);
        EXPECT_FLOAT_EQ(p.z, c.pz);
        EXPECT_EQ(p.heading, 33);
        EXPECT_FALSE(p.on_ground);
        EXPECT_EQ(p.tag, 7);
    }
}

TEST_F(InsetTest, OfEqualHeightsTheLaterTriangleWins)
{
    LightTree t;
    float a[9] = {0, 1, 0, 10, 1, 0, 0, 1, 10};
    t.tree.add_tri(a, 3, 100);
    REN_ytest_tri* first = t.tree.tris;
    t.tree.add_tri(a, 4, 100);
    REN_ytest_tri* second = t.tree.tris;
    std::vector<REN_ytest_tri*> walk;
    // The lambda captures nothing and gets the vector through ref; returning 0 lets the walk go on
    // to the second triangle. The triangle met last must win, so changing the order of the walk
    // also changes which surface is chosen on a tie.
    t.tree.for_tris_at(
        1, 1,
        [](REN_ytest_tri* tri, void* ref) {
            ((std::vector<REN_ytest_tri*>*)ref)->push_back(tri);
            return 0;
        },
        &walk);
    ASSERT_EQ(walk.size(), 2u);
    float y = 0;
    EXPECT_EQ(APT_best_tri_at(&t.tree, 1, 1, y), walk[1]);
    EXPECT_NE(first, second);
}

// The light-string wrapper: the computed height and never on the ground.
TEST_F(InsetTest, StringLightsTakeTheHeightOfTheBestSurface)
{
    built.rect(0, 0, 100, 100, 2.5f, 2, 1100); // a runway over the taxiway
    light_object_placement_helper helper(&placer, &terrain.tree, &built.tree, cache);
    const struct {
        const char* name;
        float x, z;
        bool placed;
        float y;
    } cases[] = {
        {"runway over taxiway", 50, 50, true, 2.5f}, {"sign over terrain", 250, 50, false, 0},
        {"markings", 850, 50, true, 1.2f},           {"terrain only", 1500, 1500, true, 0},
        {"outside both trees", -5000, 0, false, 0},  {"layer 1929", 1150, 50, true, 2},
        {"layer 1930", 1350, 50, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        placer.placed.clear();
        // Neither the 99 nor the true reaches the placer. A light really taken at 99 m would be
        // far over the 10 m limit and dropped, yet the runway case comes out at 2.5 and on_ground
        // comes back false.
        helper.extrude_obj(c.x, 99, c.z, 45, true, 3, model(5));
        ASSERT_EQ(placer.placed.size(), c.placed ? 1u : 0u);
        if (!c.placed) continue;
        EXPECT_FLOAT_EQ(placer.placed[0].y, c.y);
        EXPECT_FALSE(placer.placed[0].on_ground);
        EXPECT_EQ(placer.placed[0].heading, 45);
        EXPECT_EQ(placer.placed[0].tag, 3);
        EXPECT_EQ(index_of(placer.placed[0]), 5);
    }
    // A second light in the terrain triangle of the last one keeps the cache.
    float* held = cache;
    // Without this, two null pointers would compare equal below and the check would pass with no
    // cache at all.
    ASSERT_NE(held, nullptr);
    helper.extrude_obj(1501, 0, 1501, 0, false, 0, model(5));
    EXPECT_EQ(cache, held);
}

// [SECTION] The airport's own lights

class AirportLightsTest : public LightTest
{
  protected:
    void SetUp() override
    {
        LightTest::SetUp();
        vec_apt.resize(3);
        airport.apt_index = 2;
        apt().ele_mtr = 0;
    }
    vec_apt_struct& apt() { return vec_apt[2]; }
    void run()
    {
        REN_extrude_airport_lights(airport, &placer, &terrain.tree, &built.tree, flatten_follow);
    }

    REN_airport_t airport;
};

TEST_F(AirportLightsTest, BeaconByKindAndWindsocksOnTheTerrain)
{
    terrain.bands({{-4096, 4096, 0}});
    // A beacon whose latitude and longitude are both close to zero counts as having no place:
    // 0.009 and -0.009 give nothing, while 0.02 in one of them is enough. 0.02 degrees is about
    // 2.2 km and inside the 4096 m of terrain; 1 degree is some 111 km and finds no ground.
    const struct {
        const char* name;
        double lat, lon;
        int kind, large;
        int model; // -1: none
    } cases[] = {
        {"unset place", 0.009, -0.009, 1, 0, -1},
        {"airport", 0.02, 0, 1, 0, 100 + bm_airport},
        {"large airport", 0, 0.02, 1, 1, 100 + bm_big},
        {"seaport", 0.02, 0, 2, 0, 100 + bm_sea},
        {"heliport", 0.02, 0, 3, 0, 100 + bm_heli},
        {"military", 0.02, 0, 4, 0, 100 + bm_mil},
        {"unknown kind", 0.02, 0, 5, 0, -1},
        {"no beacon", 0.02, 0, 0, 0, -1},
        {"off the terrain", 1, 0, 1, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        placer.placed.clear();
        apt().bcn_lat = c.lat;
        apt().bcn_lon = c.lon;
        apt().bcn_type = c.kind;
        airport.large_airport = c.large;
        run();
        if (c.model < 0) {
            EXPECT_TRUE(placer.placed.empty());
            continue;
        }
        ASSERT_EQ(placer.placed.size(), 1u);
        const Placed& p = placer.placed[0];
        EXPECT_EQ(index_of(p), c.model);
        double want[3];
        geoid.lle_to_local(c.lat, c.lon, 0, want);
        EXPECT_NEAR(p.x, want[0], 0.01);
        EXPECT_NEAR(p.z, want[2], 0.01);
        EXPECT_EQ(p.y, 0);
        EXPECT_EQ(p.tag, 2); // the airport's index
    }
    apt().bcn_type = 0;
    apt().socs.resize(2);
    apt().socs[0].lat = -0.01;
    apt().socs[1].lat = 2; // off the terrain
    placer.placed.clear();
    run();
    ASSERT_EQ(placer.placed.size(), 1u);
    EXPECT_EQ(index_of(placer.placed[0]), 100 + bm_windsock);
    EXPECT_NEAR(placer.placed[0].z, 1113.2, 0.1);
    EXPECT_EQ(placer.placed[0].tag, 2);
}

TEST_F(AirportLightsTest, BlueTaxiwayEdgesEveryThirtyMetresOffRunways)
{
    terrain.bands({{-4096, 4096, 0}});
    REN_pavement_t pv;
    // Corners 0 and 1 form one end and 2 and 3 the other, so 0 to 2 is a long side. In ring order
    // it would be a diagonal.
    const float c[4][3] = {{0, 0, 0}, {20, 0, 0}, {0, 0, -95}, {20, 0, -95}};
    std::memcpy(pv.corners, c, sizeof c);
    pv.blue_lights = 1;
    airport.pavements.push_back(pv);
    airport.pavements.push_back(pv);
    airport.pavements[1].blue_lights = 0;
    for (auto& corner : airport.pavements[1].corners) // an unlit taxiway beside it
        corner[0] += 100;
    run();
    // na = 3 along the 95 m sides, nb = 3 (at least) across the 20 m ones.
    const float third = 95.0f / 3, w3 = 20.0f / 3;
    // The long sides come first, in pairs from one end to the other with the corners included,
    // then the inner points of the short sides: 2 * 4 + 2 * 2 = 12, and no corner is lit twice.
    // The steps are 95 / 3 = 31.7 m and 20 / 3 = 6.7 m.
    const std::vector<std::pair<float, float>> want = {
        {0, 0},   {20, 0},   {0, -third}, {20, -third}, {0, -2 * third}, {20, -2 * third},
        {0, -95}, {20, -95}, {w3, 0},     {w3, -95},    {2 * w3, 0},     {2 * w3, -95}};
    ASSERT_EQ(placer.placed.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(placer.placed[i].x, want[i].first, 1e-3);
        EXPECT_NEAR(placer.placed[i].z, want[i].second, 1e-3);
        EXPECT_EQ(index_of(placer.placed[i]), 0);
    }

    // A runway across the far end and the other taxiway over the near side
    // take the lights that fall inside them.
    vec_rwy_struct rwy;
    // The runway is 60 m wide and 40 m long round (10, -100), so it covers z from -80 to -120 and
    // takes the four lights at z = -95.
    airport.runways.push_back(straight_runway(&rwy, 60, 40, 10, -100));
    airport.runways[0].rwy = nullptr; // a runway without a source places no lights of its own
    // Moving its left side to x = 10 lets the second taxiway cover the four remaining lights at x
    // = 13.3 and x = 20. It hides them although its own blue lights are off.
    airport.pavements[1].corners[0][0] = airport.pavements[1].corners[2][0] = 10;
    placer.placed.clear();
    run();
    for (const Placed& p : placer.placed) {
        EXPECT_GT(p.z, -80);
        EXPECT_LT(p.x, 10);
    }
    EXPECT_EQ(placer.placed.size(), 4u); // (0, 0), (0, -1/3), (0, -2/3) and (6.7, 0)
}

TEST_F(AirportLightsTest, SeaLaneBuoysTwoHundredMetresApart)
{
    // The 10000 m lane reaches 5000 m each way from the centre, beyond the 4096 m of terrain in
    // the other tests, so a larger tree is needed or the outer buoys would find no water.
    LightTree water(8192);
    water.bands({{-8192, 8192, -1}}, 1); // open water
    vec_rwy_struct lane;
    lane.encode(9, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    ASSERT_TRUE(lane.is_sealane() && lane.get_buoy());
    // Length over 200 gives the number of steps, held between 2 and 20: 100 m is less than one
    // step and gets 2, 10000 m would give 50 and gets 20, and 3000 m gives 15, the one length here
    // whose buoys really are 200 m apart.
    for (auto [length, n] : {std::make_tuple(100.0f, 2), std::make_tuple(10000.0f, 20),
                             std::make_tuple(3000.0f, 15)}) {
        SCOPED_TRACE(length);
        airport.runways = {straight_runway(&lane, 30, length)};
        placer.placed.clear();
        REN_extrude_airport_lights(airport, &placer, &water.tree, &built.tree, flatten_follow);
        ASSERT_EQ(placer.placed.size(), 2u * (n + 1));
        for (int i = 0; i <= n; ++i) {
            const float z = length / 2 - length * i / n;
            EXPECT_NEAR(placer.placed[2 * i].x, -15 - 3.048f, 1e-3);
            EXPECT_NEAR(placer.placed[2 * i + 1].x, 15 + 3.048f, 1e-3);
            EXPECT_NEAR(placer.placed[2 * i].z, z, 1e-2);
            EXPECT_EQ(placer.placed[2 * i].y, -1);
            EXPECT_EQ(index_of(placer.placed[2 * i]), 100 + bm_buoy);
        }
    }
    // Without its buoy flag a sea lane has none.
    lane.encode(9, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    placer.placed.clear();
    // airport.runways is not rebuilt: the runway points at lane, so encoding the record again is
    // enough to change it. The record therefore has to outlive the run.
    REN_extrude_airport_lights(airport, &placer, &water.tree, &built.tree, flatten_follow);
    EXPECT_TRUE(placer.placed.empty());
}

TEST_F(AirportLightsTest, HelipadEdgeLightsRoundThePad)
{
    terrain.bands({{-4096, 4096, 0}});
    vec_rwy_struct pad;
    pad.encode(1, 0, 0, lgt_edge_helipad, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    airport.runways = {straight_runway(&pad, 20, 40)};
    run();
    // The lights go from the south-west corner round by east, north and west, one at each corner
    // and one at the middle of each side. The pad is 20 m wide and 40 m long, hence 10 and 20 from
    // its centre.
    const float want[8][2] = {{-10, 20}, {0, 20},  {10, 20},   {10, 0},
                              {10, -20}, {0, -20}, {-10, -20}, {-10, 0}};
    ASSERT_EQ(placer.placed.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(placer.placed[i].x, want[i][0]) << i;
        EXPECT_EQ(placer.placed[i].z, want[i][1]) << i;
        EXPECT_EQ(index_of(placer.placed[i]), 1);
    }
    pad.encode(1, 0, 0, lgt_edge_runway, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    placer.placed.clear();
    run();
    EXPECT_TRUE(placer.placed.empty());
}

TEST_F(AirportLightsTest, LightingObjectsByKind)
{
    terrain.bands({{-4096, 4096, 0}});
    // Facing east: ahead is +x, right is +z.
    const struct {
        int kind;
        // The parameter is an angle derived from the slope of 3: the two pairs get 3 - 0.5 and 3 +
        // 0.5, rows of four get -0.5, -0.2, +0.2 and +0.5, and single units the slope itself. Kind
        // 4 mirrors kind 3, so its lowest angle sits on the right.
        std::vector<std::vector<float>> units; // ahead, right, model, parameter
    } cases[] = {
        {1, {{-75, -1, 60, 2.5f}, {-75, 1, 60, 2.5f}, {75, -1, 60, 3.5f}, {75, 1, 60, 3.5f}}},
        {3, {{0, -12, 60, 2.5f}, {0, -4, 60, 2.8f}, {0, 4, 60, 3.2f}, {0, 12, 60, 3.5f}}},
        {4, {{0, 12, 60, 2.5f}, {0, 4, 60, 2.8f}, {0, -4, 60, 3.2f}, {0, -12, 60, 3.5f}}},
        {5, {{0, -12, 60, 2.5f}, {0, -4, 60, 2.8f}, {0, 4, 60, 3.2f}, {0, 12, 60, 3.5f}}},
        {6, {{0, 0, 61, 3}}},
        {7, {{0, 0, 62, 3}}},
        {2, {}},
        {0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        vec_papi_struct papi;
        papi.psi = 90;
        papi.slope = 3;
        papi.kind = c.kind;
        apt().papis = {papi};
        placer.placed.clear();
        run();
        ASSERT_EQ(placer.placed.size(), c.units.size());
        for (size_t i = 0; i < c.units.size(); ++i) {
            const Placed& p = placer.placed[i];
            EXPECT_NEAR(p.x, c.units[i][0], 1e-3);
            EXPECT_NEAR(p.z, c.units[i][1], 1e-3);
            EXPECT_EQ(index_of(p), (int)c.units[i][2]);
            EXPECT_FLOAT_EQ(p.tag, c.units[i][3]);
            EXPECT_EQ(p.heading, 90);
        }
    }
}

TEST_F(AirportLightsTest, LightStringsSetOntoRunwayAndTaxiway)
{
    terrain.bands({{-4096, 4096, 0}});
    built.rect(0, 0, 100, 100, 0.5f, 3, 100);    // taxiway
    built.rect(100, 0, 200, 100, 0.8f, 2, 1100); // runway
    string_of(1, 40);
    REN_bezier_placement s;
    s.def_index = 1;
    s.param = 50;
    // The chain is one straight run of 200 m. At a spacing of 50 it holds four lights, the first
    // half a step in: 25, 75, 125 and 175. Two fall on the taxiway and two on the runway, and the
    // chain's own height of 0 is not used.
    s.chains = {{0, 0, 50, 200, 0, 50}};
    airport.light_strings = {s};
    run();
    ASSERT_EQ(placer.placed.size(), 4u);
    const float want_y[4] = {0.5f, 0.5f, 0.8f, 0.8f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(placer.placed[i].x, 25 + 50 * i);
        EXPECT_FLOAT_EQ(placer.placed[i].y, want_y[i]);
        EXPECT_EQ(index_of(placer.placed[i]), 40);
    }
}

} // namespace

namespace
{

// Every kind at once comes in its order: beacon, windsock, taxiway edges,
// buoys, helipad edges, runway lights, lighting objects, light strings.
TEST_F(AirportLightsTest, EveryKindInItsOrder)
{
    terrain.rect(-4096, -4096, 4096, 0, 0, 4, 0); // land to the north
    terrain.rect(-4096, 0, 4096, 4096, -1, 1, 0); // water to the south
    apt().bcn_lat = 0.02;                         // north of the reference point
    apt().bcn_type = 1;
    apt().socs.resize(1);
    apt().socs[0].lat = 0.015;
    vec_papi_struct papi;
    papi.lat = 0.005;
    papi.kind = 6;
    apt().papis = {papi};
    REN_pavement_t pv;
    const float c[4][3] = {{0, 0, -100}, {20, 0, -100}, {0, 0, -195}, {20, 0, -195}};
    std::memcpy(pv.corners, c, sizeof c);
    pv.blue_lights = 1;
    airport.pavements = {pv};
    vec_rwy_struct lane, pad, rwy;
    lane.encode(9, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    pad.encode(1, 0, 0, lgt_edge_helipad, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    rwy.encode(1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    // Listed runway first: the kinds still come in their own order.
    airport.runways = {straight_runway(&rwy, 30, 1000, -1000, -1000),
                       straight_runway(&pad, 20, 20, 500, -500),
                       straight_runway(&lane, 30, 400, 0, 1000)};
    string_of(0, 50);
    REN_bezier_placement s;
    s.param = 10;
    s.chains = {{-500, 0, -500, -490, 0, -500}};
    airport.light_strings = {s};
    run();
    // The rank of each placement's kind.
    auto rank = [&](int m) {
        switch (m) {
        case 100 + bm_airport:
            return 0;
        case 100 + bm_windsock:
            return 1;
        case 0:
            return 2;
        case 100 + bm_buoy:
            return 3;
        case 1:
            return 4;
        case 2:
            return 5; // MIRL_ww
        case 61:
            return 6;
        case 50:
            return 7;
        default:
            return -1;
        }
    };
    std::vector<int> seen(8);
    int last = 0;
    for (const Placed& p : placer.placed) {
        const int r = rank(index_of(p));
        // A model without a rank gives -1, which is below last from the start, so the test stops
        // here before seen is indexed with it. Equal ranks pass, as one kind may place many lights
        // in a row.
        ASSERT_GE(r, last) << index_of(p);
        last = r;
        ++seen[r];
    }
    // The buoys follow from 400 / 200 = 2 steps and so 3 pairs; the 10 m chain at a spacing of 10
    // holds one light.
    EXPECT_EQ(seen, (std::vector<int>{1, 1, 12, 6, 8, 32, 1, 1}));
}

} // namespace
