// Terrain heights and surfaces: the surface table, the height queries over
// the tiles of the region, the sea-level sphere off the mesh, the checkers'
// cache, the full ground query's layers, bumps and override, the wet test,
// and the builders' hooks.

#include "engine/yter.h"

#include "assets/facade_file.h"
#include "assets/receivers.h"
#include "engine/atmosphere.h"
#include "engine/degree.h"
#include "engine/geoid.h"
#include "engine/region.h"
#include "foundation/globals.h"

#include "asset_folder.h"
#include "test_region.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

const float earth_radius = 6378145.0f;

// A positively wound triangle over [x0, x1] x [z0, z1] of the x-z plane, its
// corners at heights y0 (x0, z0), y1 (x1, z0), y2 (x0, z1).
std::vector<float> tri(float x0, float z0, float x1, float z1, float y0 = 0, float y1 = 0,
                       float y2 = 0)
{
    return {x0, y0, z0, x1, y1, z0, x0, y2, z1};
}

// The other half of the square: corners (x1, z0), (x1, z1), (x0, z1).
std::vector<float> tri_upper(float x0, float z0, float x1, float z1, float y = 0)
{
    return {x1, y, z0, x1, y, z1, x0, y, z1};
}

// Tiles in the global region over a 10 km box around the reference point,
// cleared again when the object goes.
struct test_region {
    test_region()
    {
        EXPECT_TRUE(master_region.degrees.empty());
        atmo.radius = earth_radius;
        geoid.sin_lat = std::sin(34.5 * M_PI / 180);
        geoid.cos_lat = std::cos(34.5 * M_PI / 180);
        geoid.x_min = geoid.z_min = -10000;
        geoid.x_max = geoid.z_max = 10000;
        scn = scn_struct();
        plg = plg_struct();
    }
    ~test_region() { clear(); }
    void clear()
    {
        test_region_clear();
        scn = scn_struct();
        plg = plg_struct();
    }
    // A new tile in the region whose trees cover the 20 km box with depth.
    REN_degree* add_tile(int depth = 6, int lon = 0)
    {
        REN_degree* d = new REN_degree;
        d->lon = lon;
        d->has_scenery = 1;
        d->terrain_tree.reset(depth, -10000, -100, -10000, 10000, 100, 10000);
        d->hard_tree.reset(depth, -10000, -100, -10000, 10000, 100, 10000);
        master_region.degrees.push_back(d);
        return d;
    }
};

REN_ytest_tri* add(REN_ytest_buckets& b, std::vector<float> pts, int surf = 4, int layer = 5)
{
    b.add_tri(pts.data(), surf, layer);
    return b.tris; // the newest triangle heads the list
}

// A region of the test's own and a yter of its own (a fresh surface table,
// empty checkers).
class Yter : public testing::Test
{
  protected:
    REN_degree* add_tile(int depth = 6, int lon = 0) { return region.add_tile(depth, lon); }
    test_region region;
    std::unique_ptr<yter_class> y = std::make_unique<yter_class>();
};

} // namespace

// [SECTION] Surface table

TEST(YterSurfaces, BuiltInRowsAndInterning)
{
    yter_class y;
    ASSERT_EQ(y.surfaces.size(), 13u);
    ASSERT_EQ(y.surface_names.size(), 13u);
    EXPECT_EQ(y.surface_names[0], "__none");
    EXPECT_EQ(y.surface_names[12], "__object");
    EXPECT_EQ(y.surfaces[1].is_wet, 1);

    struct Case {
        float f1, a1, f2, a2, p5;
        int flag1, flag2;
        int code;
    } cases[] = {
        {0.1f, 0.01f, 1.0f, 0.001f, 0.05f, 0, 0, 2}, // concrete, never the equal lakebed
        {0, 0, 0, 0, 0, 0, 0, 12},                   // __object: water differs in is_wet
        {1.0f, 0.02f, 4.0f, 0.025f, 0, 1, 1, 0},     // __none
        {1.0f, 0.02f, 4.0f, 0.025f, 0, 1, 0, 11},    // __ground
        {0.5f, 0.1f, 2.0f, 0.2f, 0, 1, 1, 13},       // new
        {0.5f, 0.1f, 2.0f, 0.2f, 0, 1, 1, 13},       // the same again
        {0.5f, 0.1f, 2.0f, 0.2f, 0, 1, 0, 14},       // one field differs
        {0.5f, 0.1f, 2.0f, 0.2f, 0.5f, 1, 1, 15},
        {0.5f, 0.1f, 2.0f, 0.25f, 0, 1, 1, 16},
        {0.0f, -0.0f, 0, 0, 0, 0, 0, 12}, // -0.0 equals 0.0
        {0.5f, 0.1f, 2.0f, 0.2f, 0, 1, 1, 13},
    };
    for (const Case& c : cases)
        EXPECT_EQ(y.make_surface_code(c.f1, c.a1, c.f2, c.a2, c.p5, c.flag1, c.flag2), c.code)
            << c.f1 << " " << c.a2 << " " << c.p5 << " " << c.flag1 << c.flag2;
    EXPECT_EQ(y.surfaces.size(), 17u);
    EXPECT_EQ(y.surface_names.size(), 13u) << "interned records have no name";
    EXPECT_EQ(y.surfaces[13].is_wet, 0);
    EXPECT_EQ(y.make_surface_code(NAN, 0, 0, 0, 0, 0, 0), 17);
    EXPECT_EQ(y.make_surface_code(NAN, 0, 0, 0, 0, 0, 0), 18) << "a NaN equals nothing";
}

TEST(YterSurfaces, Names)
{
    yter_class y;
    struct Case {
        const char* name;
        int fallback, code;
    } cases[] = {
        {"grass", 5, 4},     {"Grass", 5, 5},    {"", 5, 5},       {"__object", 0, 12},
        {"water", 7, 1},     {"lakebed", 0, 7},  {"grass ", 3, 3}, {"__none", 9, 0},
        {"blastpad", 0, 10}, {"tarmac", -1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(y.make_surface_code_from_name(c.name, c.fallback), c.code) << c.name;
    y.make_surface_code(0.5f, 0.1f, 2.0f, 0.2f, 0, 1, 1);
    EXPECT_EQ(y.make_surface_code_from_name("", 13), 13);
    EXPECT_EQ(y.surface_names.size(), 13u);
    EXPECT_EQ(y.get_surface_for_find(0), 0);
    EXPECT_EQ(y.get_surface_for_find(2197), 0);
}

// [SECTION] Off the mesh

TEST_F(Yter, NoTileGivesTheSphere)
{
    EXPECT_EQ(y->ret_ter_y_hs(0, 0, yter_checker_build), 0.0f);
    EXPECT_EQ(y->did_find_succeed(yter_checker_build), 0);
    EXPECT_NEAR(y->ret_ter_y_full(0, 0, 0, 0), 0.045f, 1e-6f);
    EXPECT_EQ(y->get_surface_for_find(0), surf_none);

    // About -(x^2 + z^2) / 2R, 10 km from the reference point.
    struct Case {
        float x, z;
    } cases[] = {{10000, 0}, {-10000, 0}, {0, 10000}, {0, -10000}, {6000, 8000}};
    for (const Case& c : cases) {
        EXPECT_NEAR(y->ret_ter_y_hs(c.x, c.z, 21), -7.84f, 0.01f) << c.x << " " << c.z;
        float p[3], n[3];
        EXPECT_NEAR(y->ret_ter_y_hs(c.x, c.z, 21, p, n), -7.84f, 0.01f);
        EXPECT_EQ(p[0], c.x);
        EXPECT_NEAR(p[1], -7.84f, 0.01f);
        EXPECT_EQ(p[2], c.z);
        EXPECT_EQ(n[0], 0.0f);
        EXPECT_EQ(n[1], 1.0f);
        EXPECT_EQ(n[2], 0.0f);
    }
    // A tile that doesn't reach the point changes nothing.
    REN_degree* d = add_tile();
    add(d->terrain_tree, tri(100, 100, 200, 200, 50, 50, 50));
    EXPECT_NEAR(y->ret_ter_y_hs(10000, 0, 21), -7.84f, 0.01f);
    EXPECT_NEAR(y->ret_ter_y_hs(20000, 0, 21), -31.4f, 0.05f) << "outside the tree's box";
    EXPECT_EQ(y->did_find_succeed(21), 0);
}

// [SECTION] On the mesh

TEST_F(Yter, HeightAndNormalOnATriangle)
{
    REN_degree* d = add_tile();
    // y = 2 + 0.5 x - 0.25 z over the triangle (0,0) (100,0) (0,100).
    add(d->terrain_tree, tri(0, 0, 100, 100, 2, 52, -23));
    const float x = 20, z = 30, want = 2 + 0.5f * 20 - 0.25f * 30;
    EXPECT_NEAR(y->ret_ter_y_hs(x, z, 21), want, 1e-4f);
    EXPECT_EQ(y->did_find_succeed(21), 1);
    EXPECT_EQ(y->found_deg[21], d);
    EXPECT_EQ(y->found_surface[21], 4);

    float p[3], n[3];
    EXPECT_NEAR(y->ret_ter_y_hs(x, z, 22, p, n), want, 1e-4f);
    EXPECT_EQ(p[0], 0.0f);
    EXPECT_EQ(p[1], 2.0f);
    EXPECT_EQ(p[2], 0.0f);
    const float len = std::sqrt(0.25f + 0.0625f + 1);
    EXPECT_NEAR(n[0], -0.5f / len, 1e-6f);
    EXPECT_NEAR(n[1], 1 / len, 1e-6f);
    EXPECT_NEAR(n[2], 0.25f / len, 1e-6f);
    const float pts[9] = {0, 2, 0, 100, 52, 0, 0, -23, 100};
    EXPECT_NEAR(y_from_tri_vec(pts, pts + 3, pts + 6, x, z), want, 1e-4f);

    // Vertices and edges belong to the triangle; just outside does not.
    EXPECT_NEAR(y->ret_ter_y_hs(100, 0, 23), 52, 1e-4f);
    EXPECT_NEAR(y->ret_ter_y_hs(50, 50, 23), 2 + 25 - 12.5f, 1e-4f);
    EXPECT_EQ(y->did_find_succeed(23), 1);
    y->ret_ter_y_hs(50.01f, 50.01f, 23);
    EXPECT_EQ(y->did_find_succeed(23), 0);
}

TEST_F(Yter, FlatAndDownwardTriangles)
{
    REN_degree* d = add_tile();
    // Three points in line, and a vertical plane: the height of the first
    // point for a point on their edge line.
    const float line[9] = {0, 7, 0, 10, 9, 0, 20, 11, 0};
    EXPECT_EQ(y_from_tri_vec(line, line + 3, line + 6, 5, 0), 7.0f);
    const float wall[9] = {0, 3, 0, 10, 3, 0, 0, 13, 0};
    EXPECT_EQ(y_from_tri_vec(wall, wall + 3, wall + 6, 5, 0), 3.0f);
    // A triangle wound the other way (its normal down) holds no point.
    add(d->terrain_tree, {0, 5, 0, 0, 5, 100, 100, 5, 0});
    EXPECT_NEAR(y->ret_ter_y_hs(10, 10, 21), 0.0f, 0.01f);
    EXPECT_EQ(y->did_find_succeed(21), 0);
}

TEST_F(Yter, TheCheckerCacheAnswersWithoutTheTree)
{
    REN_degree* d = add_tile();
    REN_ytest_tri* t = add(d->terrain_tree, tri(0, 0, 100, 100, 10, 10, 10));
    EXPECT_EQ(y->ret_ter_y_hs(10, 10, 21), 10.0f);
    ASSERT_EQ(y->found_pt0[21], t->pts);
    // With the tree emptied only the cached triangle can answer.
    REN_ytest_node* nodes = d->terrain_tree.nodes;
    d->terrain_tree.nodes = nullptr;
    EXPECT_EQ(y->ret_ter_y_hs(20, 30, 21), 10.0f);
    EXPECT_NEAR(y->ret_ter_y_hs(20, 30, 22), 0.0f, 0.01f) << "another checker walks the tree";
    EXPECT_EQ(y->terrain_is_wet(20, 30, 21), 0) << "the wet test shares the cache";
    d->terrain_tree.nodes = nodes;

    // A miss forgets the triangle, so the next query walks again.
    EXPECT_NEAR(y->ret_ter_y_hs(500, 500, 21), 0.0f, 0.1f);
    EXPECT_EQ(y->did_find_succeed(21), 0);
    d->terrain_tree.nodes = nullptr;
    EXPECT_NEAR(y->ret_ter_y_hs(20, 30, 21), 0.0f, 0.01f);
    d->terrain_tree.nodes = nodes;
}

TEST_F(Yter, SharedEdgesTakeTheTriangleMetFirst)
{
    // Depth 6 over 20 km: leaf cells 625 m wide. A point on the shared
    // diagonal of two triangles.
    {
        SCOPED_TRACE("filed higher in the tree");
        REN_degree* d = add_tile();
        // The small one lies in one leaf cell; the large one spans the root.
        add(d->terrain_tree, tri_upper(0, 0, 100, 100, 1));
        REN_ytest_tri* big = add(d->terrain_tree, {-9000, 2, -9000, 100, 2, 0, 0, 2, 100});
        EXPECT_EQ(y->ret_ter_y_hs(50, 50, 21), 2.0f);
        EXPECT_EQ(y->found_pt0[21], big->pts);
        region.clear();
    }
    {
        SCOPED_TRACE("the earlier one in the node's list");
        REN_degree* d = add_tile();
        REN_ytest_tri* lower = add(d->terrain_tree, tri(0, 0, 100, 100, 1, 1, 1));
        add(d->terrain_tree, tri_upper(0, 0, 100, 100, 1));
        EXPECT_EQ(y->ret_ter_y_hs(50, 50, 22), 1.0f);
        EXPECT_EQ(y->found_pt0[22], lower->pts);
        region.clear();
    }
    {
        SCOPED_TRACE("the one in the earlier tile");
        REN_degree* a = add_tile(6, 0);
        REN_degree* b = add_tile(6, 1);
        add(b->terrain_tree, tri(0, 0, 100, 100, 9, 9, 9));
        add(a->terrain_tree, tri(0, 0, 100, 100, 4, 4, 4));
        EXPECT_EQ(y->ret_ter_y_hs(50, 50, 23), 4.0f);
        EXPECT_EQ(y->found_deg[23], a);
    }
}

TEST_F(Yter, FoundTileAndClearing)
{
    REN_degree* water = add_tile();
    water->has_scenery = 0;
    add(water->terrain_tree, tri(0, 0, 100, 100), surf_water);
    REN_degree* land = add_tile(6, 1);
    add(land->terrain_tree, tri(1000, 1000, 1100, 1100));
    y->ret_ter_y_hs(10, 10, 21);
    EXPECT_EQ(y->did_find_succeed(21), 1);
    EXPECT_EQ(y->did_find_succeed_in_found_deg(21), 0) << "the default water";
    y->ret_ter_y_hs(1010, 1010, 75);
    EXPECT_EQ(y->did_find_succeed_in_found_deg(75), 1);
    y->ret_ter_y_full(0, 1010, 1010, 75);
    EXPECT_EQ(y->get_surface_for_find(75), 4);

    y->clear_all_checkers();
    for (int c : {21, 75})
        EXPECT_EQ(y->did_find_succeed(c), 0);
    EXPECT_EQ(y->found_deg[75], nullptr);
    EXPECT_EQ(y->found_surface[75], 4) << "codes survive the clearing";
    EXPECT_EQ(y->get_surface_for_find(75), 4);
}

TEST_F(Yter, DeletingATileClearsTheGlobalCheckers)
{
    REN_degree* d = add_tile();
    add(d->terrain_tree, tri(0, 0, 100, 100, 3, 3, 3));
    EXPECT_EQ(yter.ret_ter_y_hs(10, 10, 21), 3.0f);
    ASSERT_EQ(yter.did_find_succeed(21), 1);
    master_region.degrees.clear();
    delete d;
    EXPECT_EQ(yter.did_find_succeed(21), 0);
    EXPECT_EQ(yter.found_deg[21], nullptr);
}

// [SECTION] The full ground query

TEST_F(Yter, FullQueryPrefersTheHighestLayer)
{
    REN_degree* a = add_tile();
    REN_degree* b = add_tile(6, 1);
    add(a->terrain_tree, tri(-500, -500, 500, 500, 50, 50, 50));
    REN_ytest_tri* runway = add(a->hard_tree, tri(0, 0, 100, 100, 1, 1, 1), surf_object, 1100);
    add(a->hard_tree, tri(0, 0, 100, 100, 8, 8, 8), surf_object, 100);
    EXPECT_EQ(y->ret_ter_y_full(0, 10, 10, 0), 1.0f) << "layer 1100 whatever the heights";
    EXPECT_EQ(y->found_pt0[0], runway->pts);
    EXPECT_EQ(y->get_surface_for_find(0), surf_object);

    // Of equal layers the higher one; the tile order doesn't matter, the
    // best carries over from tile to tile.
    REN_ytest_tri* high = add(b->hard_tree, tri(0, 0, 100, 100, 4, 4, 4), surf_object, 1100);
    EXPECT_EQ(y->ret_ter_y_full(0, 10, 10, 0), 4.0f);
    EXPECT_EQ(y->found_pt0[0], high->pts);
    EXPECT_EQ(y->found_deg[0], b);
    add(b->hard_tree, tri(0, 0, 100, 100, 2, 2, 2), surf_object, 1100);
    EXPECT_EQ(y->ret_ter_y_full(0, 10, 10, 0), 4.0f);
    EXPECT_EQ(y->found_pt0[0], high->pts);
    // Of equal layer and height the one met later (slots in filing order).
    REN_ytest_tri* twin = add(b->hard_tree, tri(0, 0, 100, 100, 4, 4, 4), surf_object, 1100);
    EXPECT_EQ(y->ret_ter_y_full(0, 10, 10, 0), 4.0f);
    EXPECT_EQ(y->found_pt0[0], twin->pts);

    // Beside the objects: the terrain under them, with the bumps of grass.
    const float x = -300, z = -200;
    const float bumps = 0.02f * cosf(z * 0.2f) + 0.02f * sinf(x * 0.2f) + 0.003f * cosf(z * 1.0f) +
                        0.003f * sinf(x * 1.0f);
    float p[3], n[3], v[3] = {7, 7, 7};
    EXPECT_NEAR(y->ret_ter_y_full(0, x, z, 2197, p, n, v), 50 + bumps, 1e-5f);
    EXPECT_EQ(y->get_surface_for_find(2197), surf_grass);
    EXPECT_EQ(p[1], 50.0f);
    EXPECT_EQ(n[1], 1.0f);
    EXPECT_EQ(v[0], 0.0f);
}

TEST_F(Yter, FullQueryMissKeepsTheFoundTriangle)
{
    REN_degree* d = add_tile();
    REN_ytest_tri* t = add(d->terrain_tree, tri(0, 0, 100, 100, 6, 6, 6));
    EXPECT_EQ(y->ret_ter_y_hs(10, 10, 75), 6.0f);
    float p[3], n[3], v[3];
    const float h = y->ret_ter_y_full(0, 5000, 5000, 75, p, n, v);
    EXPECT_NEAR(h,
                -3.92f + 0.02f * (cosf(5000) + sinf(5000)) + 0.025f * (cosf(20000) + sinf(20000)),
                0.01f);
    EXPECT_EQ(y->get_surface_for_find(75), surf_none);
    EXPECT_EQ(p[0], 5000.0f);
    EXPECT_EQ(n[1], 1.0f);
    EXPECT_EQ(y->did_find_succeed(75), 1) << "the full query leaves it";
    EXPECT_EQ(y->found_pt0[75], t->pts);
    y->ret_ter_y_hs(5000, 5000, 75);
    EXPECT_EQ(y->did_find_succeed(75), 0) << "the height-only query forgets it";
}

TEST_F(Yter, GroundOverride)
{
    REN_degree* d = add_tile();
    add(d->terrain_tree, tri(0, 0, 100, 100, 6, 6, 6));
    scn.ground_override = 1;
    const float point[3] = {10, 20, 10}, normal[3] = {0, 1, 0}, vec[3] = {1, 2, 3};
    memcpy(scn.override_point, point, sizeof(point));
    memcpy(scn.override_normal, normal, sizeof(normal));
    memcpy(scn.override_vec, vec, sizeof(vec));
    struct Case {
        int ground, surface;
    } cases[] = {{160, 3}, {165, 3}, {169, 3}, {161, 2}, {166, 2}, {170, 2}, {162, 4},  {167, 4},
                 {163, 5}, {168, 5}, {164, 6}, {171, 1}, {172, 1}, {0, 11},  {159, 11}, {173, 11}};
    for (const Case& c : cases) {
        plg.ground_code = c.ground;
        float p[3], n[3], v[3];
        const float h = y->ret_ter_y_full(0, 10, 10, 0, p, n, v);
        EXPECT_EQ(y->get_surface_for_find(0), c.surface) << c.ground;
        EXPECT_EQ(v[2], 3.0f);
        const yter_class::surface_info_t& s = y->surfaces[(size_t)c.surface];
        float want = 20;
        if (s.bump_amp1 != 0)
            want += s.bump_amp1 * (cosf(10 * s.bump_freq1) + sinf(10 * s.bump_freq1));
        if (s.bump_amp2 != 0)
            want += s.bump_amp2 * (cosf(10 * s.bump_freq2) + sinf(10 * s.bump_freq2));
        EXPECT_NEAR(h, want, 1e-5f) << c.ground;
    }
    EXPECT_EQ(y->did_find_succeed(0), 0) << "the override searches nothing";
}

void full_query_with(int checker)
{
    yter_class y;
    y.ret_ter_y_full(0, 0, 0, checker);
}

TEST(YterDeathTest, FullQueryOnlyForAircraft)
{
    for (int c : {21, 74, 2198, -1})
        EXPECT_EXIT(full_query_with(c), testing::ExitedWithCode(1),
                    "Full check for something other than an airplane!")
            << c;
    std::unique_ptr<yter_class> y = std::make_unique<yter_class>();
    for (int c : {0, 75, 2197})
        EXPECT_NEAR(y->ret_ter_y_full(0, 0, 0, c), 0.045f, 1e-6f) << c;
}

// [SECTION] Wet ground

TEST_F(Yter, WetMarginsAndSurfaces)
{
    REN_degree* d = add_tile();
    add(d->terrain_tree, tri(-10000, -1000, 0, 1000), surf_grass);
    add(d->terrain_tree, tri_upper(-10000, -1000, 0, 1000), surf_grass);
    add(d->terrain_tree, tri(2000, 0, 4000, 2000), surf_water);
    add(d->terrain_tree, tri(9000, 0, 10000, 1000), surf_grass);
    struct Case {
        float x, z;
        int wet;
    } cases[] = {
        {-7600, 0, 1},  // 2400 m inside the western edge, over grass
        {-7400, 0, 0},  // 2600 m inside
        {-100, 0, 0},   // grass
        {2100, 100, 1}, // water
        {500, 500, 1},  // off the mesh
        {9100, 100, 1}, // grass in the eastern margin
        {-100, -7600, 1}, {-100, 7600, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(y->terrain_is_wet(c.x, c.z, 21), c.wet) << c.x << " " << c.z;
    // The wet test leaves a found triangle when it finds nothing.
    y->terrain_is_wet(-100, 0, 30);
    y->terrain_is_wet(500, 500, 30);
    EXPECT_EQ(y->did_find_succeed(30), 1);
}

TEST_F(Yter, UnknownSurfaceCodesReadAsNoRecord)
{
    // A loader's triangle may carry a code the table never gave.
    REN_degree* d = add_tile();
    add(d->terrain_tree, tri(0, 0, 100, 100, 5, 5, 5), 4000);
    EXPECT_EQ(y->terrain_is_wet(10, 10, 21), 0);
    EXPECT_EQ(y->ret_ter_y_full(0, 10, 10, 0), 5.0f);
    EXPECT_EQ(y->get_surface_for_find(0), 4000);
}

// [SECTION] The builders' ground and surface names

namespace
{

// The builders' view, on an install folder of the test's own.
class YterHooks : public AssetFolderTest
{
  protected:
    void SetUp() override
    {
        AssetFolderTest::SetUp();
        REN_terrain_height_hook = nullptr;
        REN_surface_code_hook = nullptr;
    }
    void TearDown() override
    {
        REN_terrain_height_hook = nullptr;
        REN_surface_code_hook = nullptr;
        AssetFolderTest::TearDown();
    }
    test_region region;
};

} // namespace

TEST_F(YterHooks, BuildersAskTheTerrainAndTheSurfaceTable)
{
    EXPECT_EQ(REN_surface_code_from_name("grass", 9), 9) << "not installed yet";
    yter_install_hooks();
    EXPECT_EQ(REN_surface_code_from_name("grass", 9), 4);
    EXPECT_EQ(REN_surface_code_from_name("Grass", 9), 9);

    REN_degree* d = region.add_tile();
    add(d->terrain_tree, tri(0, 0, 100, 100, 12, 12, 12));
    float p[3], n[3];
    EXPECT_EQ(REN_ret_ter_y_hs(10, 10, 21, p, n), 12.0f);
    EXPECT_EQ(n[1], 1.0f);
    EXPECT_NEAR(REN_ret_ter_y_hs(10000, 0, 21, p, n), -7.84f, 0.01f);

    // A facade's hard roof and wall names become codes as the file is read.
    const std::string png = test_png(200, 100, 50);
    for (const char* t : {"house.png", "house_lit.png"})
        dir.write(std::string("facades/") + t, png);
    dir.write("facades/house.fac", TempDir::read(testdata_path("facade/house.fac")));
    FacadeObj_t fac;
    ASSERT_EQ(ReadFacadeObjFile("facades:house.fac", fac), 1);
    EXPECT_EQ(fac.hard_roof, surf_concrete);
    EXPECT_EQ(fac.hard_wall, surf_asphalt);
}
