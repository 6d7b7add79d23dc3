/*
 * Drapes flat triangles and segments, given as x, z pairs, over small trees of terrain triangles
 * and checks the x, y, z vertices appended to the output vector. Most of the terrain lies on one
 * sloping plane, so the expected height of a vertex follows from its x and z alone. Each query
 * raises the tree's pass_id and stamps the terrain triangles it visits, which is how the tests see
 * that a query ended early. The polygon cutter, the side test and the pile that sorts line pieces
 * are also called directly. Where an elevation floor is used, the result depends on the globals
 * geoid and atmo, so that test sets and restores them.
 */
#include "engine/drape.h"

#include "engine/atmosphere.h"
#include "engine/geoid.h"
#include "engine/ytest.h"
#include "foundation/mempool.h"

#include "draped_area.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

// A plane is reproduced exactly by interpolation within a triangle, so a vertex made by a cut can
// be checked without knowing which terrain triangle it came from.
float slope_y(float x, float z)
{
    return 0.1f * x + 0.2f * z;
}

// A height-test tree over [0, 100] x [0, 100] metres.
struct Terrain {
    // Declared ahead of the tree, which keeps its address: members are destroyed in reverse order,
    // so the pool outlives the tree.
    UTL_lazy_mempool pool;
    REN_ytest_buckets tree{&pool};
    // On this square the plane runs from 0 to 30, well within the box's height of -100 to 100.
    Terrain() { tree.reset(4, 0, -100, 0, 100, 100, 100); }
    // A triangle (x, z pairs) on the plane y = 0.1 x + 0.2 z.
    REN_ytest_tri* add(std::vector<float> xz)
    {
        float pts[9];
        for (int v = 0; v < 3; ++v) {
            pts[3 * v] = xz[2 * v];
            pts[3 * v + 1] = slope_y(xz[2 * v], xz[2 * v + 1]);
            pts[3 * v + 2] = xz[2 * v + 1];
        }
        tree.add_tri(pts, 4, 5);
        // The newest triangle is at the head of the tree's list, so this must be read before
        // another one is added.
        return tree.tris;
    }
};

// The two halves of the square, split along x + z = 100.
struct TwoHalves : Terrain {
    REN_ytest_tri* low;  // x + z <= 100
    REN_ytest_tri* high; // x + z >= 100
    TwoHalves()
    {
        // Both halves are wound the same way in x, z and share the edge from (100, 0) to (0, 100).
        low = add({0, 0, 100, 0, 0, 100});
        high = add({100, 0, 100, 100, 0, 100});
    }
};

// A reference point at 34 N, 118 W on the Earth, restored afterwards.
struct Reference : ::testing::Test {
    // Takes its copies when the fixture is constructed, before SetUp changes the globals; TearDown
    // puts them back.
    state_guard kept_{geoid, atmo.radius};
    void SetUp() override
    {
        // The angles used are 34.5 and -117.5, the middle of the degree square that starts at 34,
        // -118. The sine and cosine, and the longitude in degrees and in radians, are stored
        // separately and must agree.
        const double lat = 34.5 * M_PI / 180;
        geoid.sin_lat = sin(lat);
        geoid.cos_lat = cos(lat);
        geoid.lon_ctr = -117.5f;
        geoid.lon_rad = -117.5 * M_PI / 180;
        atmo.radius = 6378145.0f;
    }
    void TearDown() override { kept_.restore(); }
};

} // namespace

TEST(Drape, TriangleOnOneTerrainTriangleIsKeptAndEndsTheQuery)
{
    TwoHalves t;
    float tri[6] = {10, 10, 20, 10, 10, 20};
    // A value already in the vector shows that the query appends and does not clear: 1 + 9 floats
    // come out.
    std::vector<float> out = {7};
    t.tree.tri_split(tri, out, nullptr);
    ASSERT_EQ(out.size(), 10u);
    EXPECT_EQ(out[0], 7);
    for (int v = 0; v < 3; ++v) {
        EXPECT_EQ(out[1 + 3 * v], tri[2 * v]);
        EXPECT_NEAR(out[2 + 3 * v], slope_y(tri[2 * v], tri[2 * v + 1]), 1e-4);
        EXPECT_EQ(out[3 + 3 * v], tri[2 * v + 1]);
    }
    // The other half was filed in the same cells but never visited.
    EXPECT_NE(t.high->pass_id, t.tree.pass_id);
}

TEST(Drape, TerrainTrianglesInsideTheDrapedOneAreAppendedWhole)
{
    Terrain t;
    REN_ytest_tri* a = t.add({40, 40, 50, 40, 40, 50});
    REN_ytest_tri* b = t.add({10, 10, 20, 10, 10, 20});
    // The draped triangle covers x + z <= 100, while the two terrain triangles reach only 90 and
    // 30, so neither is cut and their vertices can be compared exactly.
    float tri[6] = {0, 0, 100, 0, 0, 100};
    std::vector<float> out;
    t.tree.tri_split(tri, out, nullptr);
    ASSERT_EQ(out.size(), 18u);
    // Both are appended with their own vertices, in the walk's order.
    std::vector<float> got_a, got_b;
    // The order of the two pieces is left open; the first x, 40 or 10, tells which one it is.
    for (int k = 0; k < 2; ++k) {
        std::vector<float> one(out.begin() + 9 * k, out.begin() + 9 * k + 9);
        if (one[0] == a->pts[0])
            got_a = one;
        else
            got_b = one;
    }
    EXPECT_EQ(got_a, std::vector<float>(a->pts, a->pts + 9));
    EXPECT_EQ(got_b, std::vector<float>(b->pts, b->pts + 9));
}

TEST(Drape, TriangleAcrossAnEdgeIsCutIntoAFanOnEachSide)
{
    TwoHalves t;
    // The corners have x + z of 80, 110 and 110, so the shared edge cuts two sides, at (60, 40)
    // and (40, 60). Below it lies a triangle of area 200, above it a quadrilateral of 250,
    // together the 450 of the whole.
    float tri[6] = {40, 40, 70, 40, 40, 70};
    std::vector<float> out;
    t.tree.tri_split(tri, out, nullptr);
    // One triangle below the edge, a quadrilateral (two triangles) above it.
    EXPECT_EQ(out.size(), 27u);
    EXPECT_NEAR(checked_area(out, slope_y), 450.0, 1e-3);
    // No vertex may lie beyond the draped triangle's own long side, where x + z is 110.
    for (size_t i = 0; i < out.size(); i += 3)
        EXPECT_LE(out[i] + out[i + 2], 110.0f + 1e-4f);
}

TEST(Drape, OutsideTheBoxNothingYetThePassCounts)
{
    TwoHalves t;
    float tri[6] = {200, 200, 210, 200, 200, 210};
    std::vector<float> out;
    int before = t.tree.pass_id;
    t.tree.tri_split(tri, out, nullptr);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(t.tree.pass_id, before + 1);

    UTL_lazy_mempool pool;
    REN_ytest_buckets empty(&pool);
    // This tree has a box but no triangles; a query inside it yields nothing, yet it too counts as
    // a pass.
    empty.reset(4, 0, 0, 0, 100, 0, 100);
    float inside[6] = {10, 10, 20, 10, 10, 20};
    empty.tri_split(inside, out, nullptr);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(empty.pass_id, 1);
}

TEST(Drape, DrapingTwiceAppendsTheSameTwice)
{
    TwoHalves t;
    // This triangle crosses the shared edge, so the repeat covers cut pieces as well. The second
    // query must visit the same terrain triangles again although the first one has just stamped
    // them.
    float tri[6] = {30, 30, 80, 30, 30, 80};
    std::vector<float> out;
    t.tree.tri_split(tri, out, nullptr);
    size_t n = out.size();
    ASSERT_GT(n, 0u);
    t.tree.tri_split(tri, out, nullptr);
    ASSERT_EQ(out.size(), 2 * n);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + n, out.begin() + n));
}

TEST_F(Reference, FloorBelowChangesNothingAndFloorAboveLiftsEveryVertex)
{
    TwoHalves t;
    float tri[6] = {0, 0, 60, 0, 0, 60};
    std::vector<float> bare, low, high;
    t.tree.tri_split(tri, bare, nullptr);
    // The draped part of the plane is between 0 and 12 high, so one floor is under all of it and
    // the other above all of it. The upper one follows the sphere: 50 000 m out it has dropped by
    // about 50000 * 50000 / (2 * 6378145) = 196 m, more than the 150 asked for below.
    float below = -500, above = 800;
    t.tree.tri_split(tri, low, &below);
    t.tree.tri_split(tri, high, &above);
    EXPECT_EQ(low, bare);
    ASSERT_EQ(high.size(), bare.size());
    for (size_t i = 0; i < high.size(); i += 3)
        EXPECT_EQ(high[i + 1], REN_drape_floor_y(above, high[i], high[i + 2]));
    // At the reference point the floor is the elevation itself.
    EXPECT_NEAR(high[1], 800.0f, 1e-3);
    // Away from it the sphere falls off.
    EXPECT_LT(REN_drape_floor_y(800, 50000, 0), 800.0f - 150.0f);

    // Segments likewise: one inside a terrain triangle, one across both.
    for (std::vector<float> seg : {std::vector<float>{10, 10, 40, 40}, {10, 10, 80, 70}}) {
        SCOPED_TRACE(seg[2]);
        std::vector<float> bare_line, low_line, high_line;
        t.tree.line_split(seg.data(), bare_line, nullptr);
        t.tree.line_split(seg.data(), low_line, &below);
        t.tree.line_split(seg.data(), high_line, &above);
        // Without this, two empty results would pass the comparisons that follow.
        ASSERT_FALSE(bare_line.empty());
        EXPECT_EQ(low_line, bare_line);
        ASSERT_EQ(high_line.size(), bare_line.size());
        for (size_t i = 0; i < high_line.size(); i += 3)
            EXPECT_EQ(high_line[i + 1], REN_drape_floor_y(above, high_line[i], high_line[i + 2]));
    }
}

TEST(DrapeCut, KeepsTheInnerSideWithItsCrossings)
{
    // One array serves as both the polygon and the store of spare nodes: the first four hold the
    // square, the rest are handed out for crossings.
    cutlist_node work[drape_cut_nodes] = {};
    const double sq[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (int i = 0; i < 4; ++i) {
        work[i].pt = Point2(sq[i][0], sq[i][1]);
        // The list ends in null; the side from the last corner back to the first is implied.
        work[i].next = i < 3 ? &work[i + 1] : nullptr;
    }
    cutlist_node* pool = work + 4;
    // Inner side of 5,-1 -> 5,11 (x - z plane, positive winding) is x < 5.
    cutlist_node* list = cut_by(work, Point2(5, -1), Point2(5, 11), &pool);
    std::vector<std::pair<double, double>> got;
    for (cutlist_node* v = list; v; v = v->next)
        got.push_back({v->pt.x, v->pt.y});
    std::vector<std::pair<double, double>> want = {{0, 0}, {5, 0}, {5, 10}, {0, 10}};
    EXPECT_EQ(got, want);
    // The two crossings, (5, 0) and (5, 10), took one spare node each, so the pool pointer has
    // moved on by two.
    EXPECT_EQ(pool, work + 6);
    // Everything outside: nothing remains.
    pool = work + 10;
    // Run the other way, the line at x = 20 keeps x > 20, and what is left of the square reaches
    // only to 5.
    EXPECT_EQ(cut_by(list, Point2(20, 11), Point2(20, -1), &pool), nullptr);
}

// Each side gives -1 for inside, 0 for on the line and 1 for outside, and the largest decides: one
// side outside outweighs the others, and a 0 among insides gives 0.
TEST(DrapeCut, TriInsideCombinesTheThreeSides)
{
    struct Case {
        int s0, s1, s2, want;
    } cases[] = {{-1, -1, -1, -1}, {-1, 0, -1, 0}, {0, 0, -1, 0}, {-1, -1, 1, 1}, {1, 0, -1, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(tri_inside(c.s0, c.s1, c.s2), c.want);
}

TEST(DrapeLine, PiecesRunFromStartToEnd)
{
    struct Case {
        const char* name;
        float seg[4];
        std::vector<float> xz; // x, z of each piece's two ends, in output order
        bool stops;            // the query ended on the first terrain triangle
    } cases[] = {
        {"inside one triangle", {10, 10, 20, 15}, {10, 10, 20, 15}, true},
        // z = 50 is also a cell boundary of the tree.
        {"across the shared edge", {40, 50, 70, 50}, {40, 50, 50, 50, 50, 50, 70, 50}, false},
        {"reversed along x", {70, 50, 40, 50}, {70, 50, 50, 50, 50, 50, 40, 50}, false},
        {"equal spans", {30, 30, 70, 70}, {30, 30, 50, 50, 50, 50, 70, 70}, false},
        {"along z, reversed", {50, 70, 50, 40}, {50, 70, 50, 50, 50, 50, 50, 40}, false},
    };
    for (const Case& c : cases) {
        // A new tree for each case, so that no stamp from an earlier query can affect the check on
        // the untouched half.
        TwoHalves t;
        float seg[4] = {c.seg[0], c.seg[1], c.seg[2], c.seg[3]};
        std::vector<float> out;
        t.tree.line_split(seg, out, nullptr);
        // The expected ends are x, z pairs and the output has three floats per end: 8 numbers make
        // 4 ends, thus 12 floats.
        ASSERT_EQ(out.size(), c.xz.size() / 2 * 3) << c.name;
        for (size_t k = 0; k < c.xz.size() / 2; ++k) {
            EXPECT_NEAR(out[3 * k], c.xz[2 * k], 1e-4) << c.name << " end " << k;
            EXPECT_NEAR(out[3 * k + 2], c.xz[2 * k + 1], 1e-4) << c.name << " end " << k;
            EXPECT_NEAR(out[3 * k + 1], slope_y(out[3 * k], out[3 * k + 2]), 1e-3) << c.name;
        }
        if (c.stops) {
            EXPECT_NE(t.high->pass_id, t.tree.pass_id) << c.name;
        }
    }
}

TEST(DrapeLine, ThroughATerrainVertexOnePieceFromTheVertex)
{
    Terrain t;
    t.add({0, 0, 100, 0, 0, 100});
    // The segment enters the terrain at the corner (0, 0), where two sides meet. That double hit
    // must not produce an extra piece; the part before the corner has no terrain and is left out.
    float seg[4] = {-10, -10, 20, 20};
    std::vector<float> out;
    t.tree.line_split(seg, out, nullptr);
    std::vector<float> want = {0, 0, 0, 20, slope_y(20, 20), 20};
    ASSERT_EQ(out.size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(out[i], want[i], 1e-4);
}

TEST(DrapeLine, PileKeepsTheFirstPieceOfAKey)
{
    // The argument picks the axis to sort by, 0 for x and 1 for z. A piece's key is the smaller
    // coordinate of its two ends on that axis.
    REN_ytest_buckets::sorted_seg_pile along_x(0);
    along_x.add_seg(5, 1, 0, 0, 2, 0); // filed lower end first
    along_x.add_seg(0, 9, 9, 3, 9, 9); // same key 0: dropped
    along_x.add_seg(5, 3, 1, 8, 4, 1);
    std::vector<float> fwd, rev;
    along_x.dump_to_vector(fwd, 0);
    // Dumping leaves the pile as it was, so it can be read twice. In reverse both the order of the
    // pieces and the ends of each are swapped, so the line still runs on without a jump.
    along_x.dump_to_vector(rev, 1);
    EXPECT_EQ(fwd, (std::vector<float>{0, 2, 0, 5, 1, 0, 5, 3, 1, 8, 4, 1}));
    EXPECT_EQ(rev, (std::vector<float>{8, 4, 1, 5, 3, 1, 5, 1, 0, 0, 2, 0}));

    REN_ytest_buckets::sorted_seg_pile along_z(1);
    along_z.add_seg(1, 1, 9, 2, 2, 4);
    along_z.add_seg(7, 7, 4, 7, 7, 8); // key 4 already there
    std::vector<float> z_out;
    along_z.dump_to_vector(z_out, 0);
    EXPECT_EQ(z_out, (std::vector<float>{2, 2, 4, 1, 1, 9}));
}
