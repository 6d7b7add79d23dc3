#include "engine/drape.h"

#include "assets/paint_drape.h"
#include "engine/atmosphere.h"
#include "engine/geoid.h"
#include "engine/ytest.h"
#include "foundation/mempool.h"
#include "recording_receiver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

float slope_y(float x, float z)
{
    return 0.1f * x + 0.2f * z;
}

// A height-test tree over [0, 100] x [0, 100] metres.
struct Terrain {
    UTL_lazy_mempool pool;
    REN_ytest_buckets tree{&pool};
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
        return tree.tris;
    }
};

// The two halves of the square, split along x + z = 100.
struct TwoHalves : Terrain {
    REN_ytest_tri* low;  // x + z <= 100
    REN_ytest_tri* high; // x + z >= 100
    TwoHalves()
    {
        low = add({0, 0, 100, 0, 0, 100});
        high = add({100, 0, 100, 100, 0, 100});
    }
};

double wound(const float* a, const float* b, const float* c)
{
    return ((double)b[0] - a[0]) * ((double)c[2] - a[2]) -
           ((double)b[2] - a[2]) * ((double)c[0] - a[0]);
}

// Sum of the triangles' areas in x-z, each checked not to be wound negatively
// and to lie on the slope.
double checked_area(const std::vector<float>& out)
{
    EXPECT_EQ(out.size() % 9, 0u);
    double area = 0;
    for (size_t i = 0; i + 8 < out.size(); i += 9) {
        double w = wound(&out[i], &out[i + 3], &out[i + 6]);
        // Cut points that round to the same float leave slivers of no area.
        EXPECT_GE(w, 0) << "triangle " << i / 9;
        area += w / 2;
        for (int v = 0; v < 3; ++v)
            EXPECT_NEAR(out[i + 3 * v + 1], slope_y(out[i + 3 * v], out[i + 3 * v + 2]), 1e-3);
    }
    return area;
}

// A reference point at 34 N, 118 W on the Earth, restored afterwards.
struct Reference : ::testing::Test {
    UTL_geoid saved = geoid;
    float saved_radius = atmo.radius;
    void SetUp() override
    {
        const double lat = 34.5 * M_PI / 180;
        geoid.sin_lat = sin(lat);
        geoid.cos_lat = cos(lat);
        geoid.lon_ctr = -117.5f;
        geoid.lon_rad = -117.5 * M_PI / 180;
        atmo.radius = 6378145.0f;
    }
    void TearDown() override
    {
        geoid = saved;
        atmo.radius = saved_radius;
    }
};

} // namespace

TEST(Drape, TriangleOnOneTerrainTriangleIsKeptAndEndsTheQuery)
{
    TwoHalves t;
    float tri[6] = {10, 10, 20, 10, 10, 20};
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
    float tri[6] = {0, 0, 100, 0, 0, 100};
    std::vector<float> out;
    t.tree.tri_split(tri, out, nullptr);
    ASSERT_EQ(out.size(), 18u);
    // Both are appended with their own vertices, in the walk's order.
    std::vector<float> got_a, got_b;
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
    float tri[6] = {40, 40, 70, 40, 40, 70};
    std::vector<float> out;
    t.tree.tri_split(tri, out, nullptr);
    // One triangle below the edge, a quadrilateral (two triangles) above it.
    EXPECT_EQ(out.size(), 27u);
    EXPECT_NEAR(checked_area(out), 450.0, 1e-3);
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
    empty.reset(4, 0, 0, 0, 100, 0, 100);
    float inside[6] = {10, 10, 20, 10, 10, 20};
    empty.tri_split(inside, out, nullptr);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(empty.pass_id, 1);
}

TEST(Drape, DrapingTwiceAppendsTheSameTwice)
{
    TwoHalves t;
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
}

TEST(DrapeCut, KeepsTheInnerSideWithItsCrossings)
{
    cutlist_node work[drape_cut_nodes] = {};
    const double sq[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (int i = 0; i < 4; ++i) {
        work[i].pt = Point2(sq[i][0], sq[i][1]);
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
    EXPECT_EQ(pool, work + 6);
    // Everything outside: nothing remains.
    pool = work + 10;
    EXPECT_EQ(cut_by(list, Point2(20, 11), Point2(20, -1), &pool), nullptr);
}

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
        TwoHalves t;
        float seg[4] = {c.seg[0], c.seg[1], c.seg[2], c.seg[3]};
        std::vector<float> out;
        t.tree.line_split(seg, out, nullptr);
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
    REN_ytest_buckets::sorted_seg_pile along_x(0);
    along_x.add_seg(5, 1, 0, 0, 2, 0); // filed lower end first
    along_x.add_seg(0, 9, 9, 3, 9, 9); // same key 0: dropped
    along_x.add_seg(5, 3, 1, 8, 4, 1);
    std::vector<float> fwd, rev;
    along_x.dump_to_vector(fwd, 0);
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

// [SECTION] Line paint and draped polygons over the terrain

namespace
{

REN_line_paint_def paint_def()
{
    REN_line_paint_def d;
    d.lod = 500;
    d.texture = 7;
    d.s_left = {0.1f};
    d.s_centre = {0.5f};
    d.s_right = {0.9f};
    d.scale_x = 2;
    d.scale_y = 5;
    return d;
}

REN_bezier_placement straight_path(float param, std::vector<std::vector<float>> rings)
{
    REN_bezier_placement p;
    p.param = param;
    p.chains = rings;
    return p;
}

// x, y, z rings from x, z pairs.
std::vector<float> ring(std::vector<float> xz)
{
    std::vector<float> out;
    for (size_t i = 0; i + 1 < xz.size(); i += 2)
        out.insert(out.end(), {xz[i], 0, xz[i + 1]});
    return out;
}

std::vector<int> types(const RecordingReceiver& r)
{
    std::vector<int> t;
    for (const RecordedPatch& p : r.calls)
        t.push_back(p.type);
    return t;
}

// The draped triangles of every type-0 call, checked as checked_area does.
double draped_area(const RecordingReceiver& r)
{
    std::vector<float> all;
    for (const RecordedPatch& p : r.calls)
        if (p.type == REN_patch_triangles) all.insert(all.end(), p.xyz.begin(), p.xyz.end());
    return checked_area(all);
}

} // namespace

TEST(LinePaint, OpenPathPaintsTwoPiecesAndClosedThree)
{
    REN_install_drape_hooks();
    TwoHalves t;
    REN_line_paint_def def = paint_def();
    struct Case {
        float param;
        int vertices;
    } cases[] = {{0, 8}, {0.9f, 8}, {1, 12}, {-2.5f, 12}, {7.0e9f, 12}};
    for (const Case& c : cases) {
        REN_bezier_placement p = straight_path(c.param, {ring({10, 10, 50, 10, 50, 50})});
        RecordingReceiver rec;
        REN_build_line_paint(&def, &p, &rec, &t.tree, 0, nullptr);
        ASSERT_EQ(types(rec),
                  (std::vector<int>{REN_patch_begin_state, REN_patch_quads, REN_patch_reset}))
            << c.param;
        EXPECT_EQ(rec.calls[0].count, REN_list_quads);
        const RecordedPatch& q = rec.calls[1];
        EXPECT_EQ(q.count, c.vertices);
        EXPECT_EQ(q.lod_far, 500.0f);
        // The strip is 0.8 m to each side of the path (scale 2 x 0.4) and
        // lies on the terrain at the path's points.
        EXPECT_NEAR(q.z(0), 10 + 0.8f, 1e-4);
        EXPECT_NEAR(q.z(1), 10 - 0.8f, 1e-4);
        EXPECT_NEAR(q.y(0), slope_y(10, 10), 1e-4);
        EXPECT_EQ(q.s(0), 0.9f);
        EXPECT_EQ(q.s(1), 0.1f);
    }
}

TEST(LinePaint, CurvedPathFollowsItsCurveAndNothingOffTheTerrain)
{
    REN_install_drape_hooks();
    TwoHalves t;
    REN_line_paint_def def = paint_def();
    REN_bezier_placement p;
    p.curve = 1;
    // From (10, 10) to (90, 10), bulging towards +z.
    p.chains = {{10, 0, 10, 10, 0, 60, 90, 0, 10, 90, 0, -40}};
    RecordingReceiver rec;
    REN_build_line_paint(&def, &p, &rec, &t.tree, 0, nullptr);
    ASSERT_EQ(rec.calls.size(), 3u);
    EXPECT_GT(rec.calls[1].count, 8 * 4);

    // A layer the definition doesn't have, and a path outside the terrain.
    RecordingReceiver none;
    REN_build_line_paint(&def, &p, &none, &t.tree, 1, nullptr);
    REN_bezier_placement far = straight_path(0, {ring({500, 500, 600, 500})});
    REN_build_line_paint(&def, &far, &none, &t.tree, 0, nullptr);
    EXPECT_TRUE(none.calls.empty());
}

TEST(DrapedPolygon, RingsTessellateOverTheTerrain)
{
    REN_install_drape_hooks();
    struct Case {
        const char* name;
        std::vector<std::vector<float>> rings;
        double area;
    } cases[] = {
        {"square", {ring({10, 10, 10, 90, 90, 90, 90, 10})}, 6400},
        {"square with a hole",
         {ring({10, 10, 10, 90, 90, 90, 90, 10}), ring({30, 30, 30, 70, 70, 70, 70, 30})},
         4800},
        // Two squares overlapping by 20 x 20: the overlap is outside (odd).
        {"crossing rings",
         {ring({10, 10, 10, 60, 60, 60, 60, 10}), ring({40, 40, 40, 90, 90, 90, 90, 40})},
         4200},
    };
    REN_draped_poly_def def;
    def.texture = 7;
    def.surface = 4;
    def.scale_x = 10;
    def.scale_y = 20;
    for (const Case& c : cases) {
        TwoHalves t;
        REN_bezier_placement p = straight_path(0, c.rings);
        RecordingReceiver rec;
        REN_build_draped_poly(&def, &p, &rec, &t.tree, nullptr);
        ASSERT_GE(rec.calls.size(), 3u) << c.name;
        EXPECT_EQ(rec.calls.front().type, REN_patch_begin_state);
        EXPECT_EQ(rec.calls.front().count, REN_list_triangles);
        EXPECT_EQ(rec.calls.back().type, REN_patch_reset);
        EXPECT_NEAR(draped_area(rec), c.area, 1e-2) << c.name;
        for (const RecordedPatch& q : rec.primitives()) {
            EXPECT_EQ(q.surface, 4);
            for (int v = 0; v < q.count; ++v) {
                EXPECT_NEAR(q.s(v), q.x(v) / 10, 1e-5) << c.name;
                EXPECT_NEAR(q.t(v), -q.z(v) / 20, 1e-5) << c.name;
            }
        }
    }
}

TEST(DrapedPolygon, APointThatIsNotANumberBuildsNothing)
{
    REN_install_drape_hooks();
    TwoHalves t;
    REN_draped_poly_def def;
    def.scale_x = def.scale_y = 10;
    REN_bezier_placement p = straight_path(0, {ring({10, 10, 10, NAN, 90, 90, 90, 10})});
    RecordingReceiver rec;
    REN_build_draped_poly(&def, &p, &rec, &t.tree, nullptr);
    EXPECT_TRUE(rec.calls.empty());
}

TEST(DrapedPolygon, TextureTurnsWithTheHeading)
{
    REN_install_drape_hooks();
    TwoHalves t;
    REN_draped_poly_def def;
    def.texture = 7;
    def.scale_x = 10;
    def.scale_y = 20;
    REN_bezier_placement p = straight_path(90, {ring({10, 10, 10, 40, 40, 40, 40, 10})});
    RecordingReceiver rec;
    REN_build_draped_poly(&def, &p, &rec, &t.tree, nullptr);
    std::vector<RecordedPatch> prims = rec.primitives();
    ASSERT_FALSE(prims.empty());
    const RecordedPatch& q = prims[0];
    EXPECT_NEAR(q.s(0), q.z(0) / 10, 1e-5);
    EXPECT_NEAR(q.t(0), q.x(0) / 20, 1e-5);
}

TEST(DrapedPolygon, CurvedRingIsSubdividedAndCovered)
{
    REN_install_drape_hooks();
    TwoHalves t;
    REN_draped_poly_def def;
    def.texture = 7;
    def.scale_x = 10;
    def.scale_y = 10;
    // A ring of four curved sides, roughly a circle of radius 30 about (50, 50).
    const float k = 30 * 0.5523f;
    REN_bezier_placement p;
    p.curve = 1;
    p.chains = {{50, 0, 20, 50 - k, 0, 20, 20, 0, 50, 20, 0, 50 + k,
                 50, 0, 80, 50 + k, 0, 80, 80, 0, 50, 80, 0, 50 - k}};
    RecordingReceiver rec;
    REN_build_draped_poly(&def, &p, &rec, &t.tree, nullptr);
    // Inside the circle by no more than the kept chord errors allow.
    double area = draped_area(rec);
    EXPECT_GT(area, 2720.0);
    EXPECT_LT(area, 2835.0);
}
