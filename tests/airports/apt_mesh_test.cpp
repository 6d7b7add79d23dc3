// Airport pieces on the ground: the height under a point from a tree of
// height-test triangles, and textured quads draped over the terrain.

#include "airports/apt_mesh.h"

#include "engine/atmosphere.h"
#include "engine/degree.h"
#include "engine/drape.h"
#include "engine/geoid.h"
#include "engine/region.h"
#include "engine/ytest.h"
#include "foundation/mempool.h"

#include "recording_receiver.h"
#include "test_region.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{

const float nan_f = std::numeric_limits<float>::quiet_NaN();

// A tree over [0, 100] x [0, 100] metres.
struct Tree {
    UTL_lazy_mempool pool;
    REN_ytest_buckets tree{&pool};
    Tree() { tree.reset(4, 0, -100, 0, 100, 100, 100); }
    REN_ytest_tri* add(std::vector<float> pts)
    {
        tree.add_tri(pts.data(), 4, 0);
        return tree.tris;
    }
};

// [SECTION] Heights

struct mesh_case {
    const char* name;
    float x, z;
    int found; // 1: answered
    float y;   // when answered
};

TEST(YForMesh, AnswersFromTheFirstTriangleUnderThePoint)
{
    Tree t;
    // Two halves of the square split along x + z = 100, at heights 0 and 10.
    REN_ytest_tri* low = t.add({0, 0, 0, 100, 0, 0, 0, 0, 100});
    t.add({100, 10, 0, 100, 10, 100, 0, 10, 100});
    const mesh_case cases[] = {
        {"low half", 10, 10, 1, 0},
        {"high half", 90, 90, 1, 10},
        {"shared edge: the first triangle tested", 50, 50, 1, 0},
        {"outside in x", 150, 10, 0, 0},
        {"outside in z", 10, -1, 0, 0},
        {"not a number", nan_f, 10, 0, 0},
        {"infinite", std::numeric_limits<float>::infinity(), 10, 0, 0},
    };
    for (const mesh_case& c : cases) {
        SCOPED_TRACE(c.name);
        float y = -77;
        float* cache = nullptr;
        ASSERT_EQ(y_for_mesh(c.x, c.z, &t.tree, y, cache), c.found);
        if (c.found) {
            EXPECT_FLOAT_EQ(y, c.y);
            ASSERT_NE(cache, nullptr);
        } else {
            EXPECT_EQ(y, -77);
            EXPECT_EQ(cache, nullptr);
        }
    }
    // The first triangle tested on the shared edge is the one filed first.
    float y = 0, *cache = nullptr;
    y_for_mesh(50, 50, &t.tree, y, cache);
    EXPECT_EQ(cache, low->pts);
}

TEST(YForMesh, TheCacheAnswersFirstAndAMissLeavesIt)
{
    Tree t;
    t.add({0, 0, 0, 100, 0, 0, 0, 0, 100});
    // A cached triangle off the tree at height 3, holding (200, 200).
    float other[9] = {190, 3, 190, 210, 3, 190, 190, 3, 210};
    float* cache = other;
    float y = -1;
    EXPECT_EQ(y_for_mesh(195, 195, &t.tree, y, cache), 1);
    EXPECT_EQ(y, 3);
    EXPECT_EQ(cache, other);
    EXPECT_EQ(y_for_mesh(195, 195, nullptr, y, cache), 1); // no tree needed
    // A miss of both keeps y and the cache.
    y = -1;
    EXPECT_EQ(y_for_mesh(90, 90, &t.tree, y, cache), 0);
    EXPECT_EQ(y, -1);
    EXPECT_EQ(cache, other);
    // A point that isn't a number is no question, even for the cache.
    EXPECT_EQ(y_for_mesh(nan_f, 195, &t.tree, y, cache), 0);
    EXPECT_EQ(y, -1);
}

TEST(YForMesh, DegenerateTrianglesAndTrees)
{
    {
        // Three vertices on one line in plan: only the line's points, at y0.
        Tree t;
        t.add({10, 5, 10, 20, 6, 20, 30, 7, 30});
        float y = -1, *cache = nullptr;
        EXPECT_EQ(y_for_mesh(15, 15, &t.tree, y, cache), 1);
        EXPECT_EQ(y, 5);
        EXPECT_EQ(y_for_mesh(15, 16, &t.tree, y, cache), 0);
    }
    {
        // An edge of no length in plan holds nothing, even at its vertices.
        Tree t;
        t.add({10, 0, 10, 10, 4, 10, 30, 0, 30});
        float y = -1, *cache = nullptr;
        EXPECT_EQ(y_for_mesh(10, 10, &t.tree, y, cache), 0);
        EXPECT_EQ(y_for_mesh(20, 20, &t.tree, y, cache), 0);
    }
    {
        // A tree of no extent answers nothing (and divides by nothing).
        Tree t;
        t.add({0, 0, 0, 100, 0, 0, 0, 0, 100});
        t.tree.max_x = t.tree.min_x;
        float y = -1, *cache = nullptr;
        EXPECT_EQ(y_for_mesh(0, 10, &t.tree, y, cache), 0);
        t.tree.max_x = 100;
        t.tree.max_z = t.tree.min_z;
        EXPECT_EQ(y_for_mesh(10, 0, &t.tree, y, cache), 0);
        EXPECT_EQ(y, -1);
    }
}

// [SECTION] Draped quads

float slope_y(float x, float z)
{
    return 0.1f * x + 0.2f * z;
}

// One tile in the global region over [-1000, 1000] in x and z, a reference
// point at 34.5 N, 117.5 W on the Earth; all put back.
class Quads : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(master_region.degrees.empty());
        atmo.radius = 6378145.0f;
        geoid.sin_lat = std::sin(34.5 * M_PI / 180);
        geoid.cos_lat = std::cos(34.5 * M_PI / 180);
        geoid.lon_ctr = -117.5f;
        geoid.lon_rad = -117.5 * M_PI / 180;
        deg = new REN_degree;
        deg->has_scenery = 1;
        deg->terrain_tree.reset(4, -1000, -1000, -1000, 1000, 1000, 1000);
        deg->hard_tree.reset(4, -1000, -1000, -1000, 1000, 1000, 1000);
        master_region.degrees.push_back(deg);
    }
    void TearDown() override
    {
        test_region_clear();
        kept_.restore();
    }
    // The square [x0, x1] x [z0, z1] as two terrain triangles, flat at y or,
    // when y is NaN, on the slope.
    void ground(float x0, float z0, float x1, float z1, float y)
    {
        auto h = [&](float x, float z) { return std::isnan(y) ? slope_y(x, z) : y; };
        float a[9] = {x0, h(x0, z0), z0, x1, h(x1, z0), z0, x0, h(x0, z1), z1};
        float b[9] = {x1, h(x1, z0), z0, x1, h(x1, z1), z1, x0, h(x0, z1), z1};
        deg->terrain_tree.add_tri(a, 4, 0);
        deg->terrain_tree.add_tri(b, 4, 0);
    }
    REN_ytest_buckets* tree() { return &deg->terrain_tree; }

    REN_degree* deg = nullptr;
    state_guard kept_{geoid, atmo.radius};
    RecordingReceiver rec;
};

TEST_F(Quads, AQuadOnOneTriangleKeepsItsCornersMapping)
{
    ground(0, 0, 200, 200, nan_f);
    // Corners 0 (10, 10), 1 (30, 10), 2 (30, 20), 3 (10, 20); the 99s are
    // the values that no mapping reads.
    float c[12] = {10, 0, 10, 30, 0, 10, 30, 0, 20, 10, 0, 20};
    float st[8] = {0.25f, 0.5f, 99, 1, 99, 99, 2, 99};
    push_quad(c, st, nullptr, &rec, tree(), 0, 7, flatten_follow);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(c[3 * k + 1], slope_y(c[3 * k], c[3 * k + 2]), 1e-4) << "corner " << k;
    ASSERT_EQ(rec.calls.size(), 1u);
    const RecordedPatch& p = rec.calls[0];
    EXPECT_EQ(p.type, 0);
    ASSERT_EQ(p.count, 6);
    EXPECT_EQ(p.surface, 7);
    EXPECT_EQ(p.lod_near, 0);
    EXPECT_EQ(p.lod_far, -1);
    EXPECT_FALSE(p.has_rgba);
    EXPECT_FALSE(p.has_st2);
    ASSERT_TRUE(p.has_st);
    // Corner k's (s, t): s from 0.25 at the 0-1 side to 2 at the 3-2 side,
    // t from 0.5 at the 0-3 side to 1 at the 1-2 side.
    const float want_s[4] = {0.25f, 0.25f, 2, 2}, want_t[4] = {0.5f, 1, 1, 0.5f};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(p.y(i), slope_y(p.x(i), p.z(i)), 1e-4);
        EXPECT_EQ(p.normals[3 * i + 1], 1);
        int k = 0;
        while (k < 4 && !(p.x(i) == c[3 * k] && p.z(i) == c[3 * k + 2]))
            ++k;
        ASSERT_LT(k, 4) << "vertex " << i << " is a corner";
        EXPECT_FLOAT_EQ(p.s(i), want_s[k]) << "vertex " << i;
        EXPECT_FLOAT_EQ(p.t(i), want_t[k]) << "vertex " << i;
    }
}

TEST_F(Quads, ANonParallelogramMapsAlongItsMeanSides)
{
    ground(0, 0, 200, 200, 0);
    // U = ((c3 - c0) + (c2 - c1)) / 2 = (-2, 15), V = ((c1 - c0) + (c2 - c3)) / 2 = (18, 5).
    float c[12] = {10, 0, 10, 30, 0, 10, 26, 0, 30, 10, 0, 20};
    float st[8] = {0, 0, 0, 1, 0, 0, 1, 0};
    float st2[8] = {1, 2, 0, 4, 0, 0, 3, 0};
    push_quad(c, st, st2, &rec, tree(), 0, 0, flatten_follow);
    ASSERT_EQ(rec.calls.size(), 1u);
    const RecordedPatch& p = rec.calls[0];
    bool saw_c2 = false;
    for (int i = 0; i < p.count; ++i) {
        if (p.x(i) != 26 || p.z(i) != 30) continue;
        saw_c2 = true;
        // (c2 - c0) = (16, 20): s = 268 / 229, t = 388 / 349.
        EXPECT_NEAR(p.s(i), 268.0 / 229, 1e-5);
        EXPECT_NEAR(p.t(i), 388.0 / 349, 1e-5);
        EXPECT_NEAR(p.st2[2 * i], 1 + 2 * 268.0 / 229, 1e-5);
        EXPECT_NEAR(p.st2[2 * i + 1], 2 + 2 * 388.0 / 349, 1e-5);
    }
    EXPECT_TRUE(saw_c2);
}

TEST_F(Quads, FlattenModesOverLowAndHighGround)
{
    struct flatten_case {
        const char* name;
        flatten_mode_t mode;
        float ground_y;
        float want; // corners and pieces; 10 means the 10 m sphere
    };
    const flatten_case cases[] = {
        {"mode 0, low ground", flatten_follow, -5, -5},
        {"mode 1, low ground", flatten_above_elevation, -5, 10},
        {"mode 1, high ground", flatten_above_elevation, 50, 50},
        {"mode 2, low ground", flatten_sea_level, -5, -5},
    };
    for (const flatten_case& fc : cases) {
        SCOPED_TRACE(fc.name);
        test_region_clear();
        SetUp();
        rec.calls.clear();
        ground(-500, -500, 500, 500, fc.ground_y);
        float c[12] = {100, 0, 100, 300, 0, 100, 300, 0, 300, 100, 0, 300};
        push_quad(c, nullptr, nullptr, &rec, tree(), 10, 0, fc.mode);
        auto want = [&](float x, float z) {
            return fc.want == 10 ? REN_drape_floor_y(10, x, z) : fc.want;
        };
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(c[3 * k + 1], want(c[3 * k], c[3 * k + 2]), 1e-3);
        ASSERT_EQ(rec.calls.size(), 1u);
        const RecordedPatch& p = rec.calls[0];
        EXPECT_FALSE(p.has_st);
        EXPECT_FALSE(p.has_st2);
        for (int i = 0; i < p.count; ++i)
            EXPECT_NEAR(p.y(i), want(p.x(i), p.z(i)), 1e-3);
    }
    // The 10 m sphere is below 10 away from the reference point.
    EXPECT_LT(REN_drape_floor_y(10, 300, 300), 9.99f);
}

TEST_F(Quads, NothingUnderAQuadOrACornerThatIsNoNumber)
{
    // No terrain under the quad: nothing sent, the corners at sea level.
    ground(-1000, -1000, -900, -900, 5);
    float c[12] = {100, 9, 100, 300, 9, 100, 300, 9, 300, 100, 9, 300};
    push_quad(c, nullptr, nullptr, &rec, tree(), 0, 0, flatten_follow);
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_NEAR(c[1], 0, 0.1);
    EXPECT_LT(c[7], 0); // 424 m out, the sphere falls away
    // A corner that isn't a number: nothing sent, nothing written.
    float bad[12] = {nan_f, 9, 100, 300, 9, 100, 300, 9, 300, 100, 9, 300};
    push_quad(bad, nullptr, nullptr, &rec, tree(), 0, 0, flatten_follow);
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_EQ(bad[4], 9);
    // A crossed quad whose mean side U vanishes: every s is s0, never NaN.
    ground(0, 0, 200, 200, 0);
    float crossed[12] = {10, 0, 20, 30, 0, 20, 30, 0, 40, 10, 0, 0};
    float st[8] = {0.5f, 0, 0, 1, 0, 0, 3, 0};
    push_quad(crossed, st, nullptr, &rec, tree(), 0, 0, flatten_follow);
    ASSERT_EQ(rec.calls.size(), 1u);
    for (int i = 0; i < rec.calls[0].count; ++i)
        EXPECT_EQ(rec.calls[0].s(i), 0.5f);
}

} // namespace
