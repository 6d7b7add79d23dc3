/*
 * Checks how paths turn into painted strips and textured polygons laid over the ground. The early
 * tests call the building blocks directly: curve subdivision, strip quads with their joints and
 * texture coordinates, signed area and the subdivision tunables. The later ones run the two
 * builders end to end and read back the calls a recording receiver collected, in order. For those,
 * a fixture swaps the global draping hooks for an analytic sloping plane, so expected heights and
 * areas can be worked out by hand. The hooks and the tunables are shared by the whole process, so
 * a test that changes them has to leave them as the next one expects.
 */
#include "assets/paint_drape.h"

#include "foundation/stats.h"
#include "draped_area.h"
#include "recording_receiver.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

TEST(InterpCurve, KeepsPointsOnlyWhereTheCurveBends)
{
    // The bounds are on interior points. Halving the curve eight times gives at most 2^8 - 1 = 255
    // of them, and depth 0 still yields the middle point, the same as depth 1. A control point
    // that is NaN must end with an empty output rather than NaN vertices.
    struct Case {
        const char* name;
        float xs[4], zs[4];
        int max_depth;
        size_t min_points, max_points;
    } cases[] = {
        // Control points on the chord: a straight line, nothing to keep.
        {"straight", {0, 10, 20, 30}, {0, 0, 0, 0}, 8, 0, 0},
        {"bent, depth 1", {0, 0, 100, 100}, {0, 100, 100, 0}, 1, 1, 1},
        {"bent, depth 0", {0, 0, 100, 100}, {0, 100, 100, 0}, 0, 1, 1},
        {"bent, depth 8", {0, 0, 100, 100}, {0, 100, 100, 0}, 8, 8, 255},
        {"not a number", {0, NAN, 100, 100}, {0, 100, 100, 0}, 8, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<float> out;
        InterpCurve(c.xs, c.zs, 1, c.max_depth, 0.5f, 1.0f, 0.09f, out);
        // The output is a flat list of x, y, z triples. A stray float would shift every later
        // index, so the test stops here if the size is not a multiple of three.
        ASSERT_EQ(out.size() % 3, 0u) << c.name;
        size_t n = out.size() / 3;
        EXPECT_GE(n, c.min_points) << c.name;
        EXPECT_LE(n, c.max_points) << c.name;
        for (size_t i = 0; i < n; ++i) {
            EXPECT_EQ(out[3 * i + 1], 0.0f) << c.name;
            // Never the ends, and in increasing t (x grows along this curve).
            EXPECT_GT(out[3 * i], c.xs[0]) << c.name;
            EXPECT_LT(out[3 * i], c.xs[3]) << c.name;
            if (i > 0) {
                EXPECT_GT(out[3 * i], out[3 * i - 3]) << c.name;
            }
        }
        // At t = 1/2 the weights are 1/8, 3/8, 3/8 and 1/8, so x = (3 * 100 + 100) / 8 = 50 and z
        // = (3 * 100 + 3 * 100) / 8 = 75.
        if (c.max_depth <= 1 && n == 1) {
            EXPECT_FLOAT_EQ(out[0], 50.0f) << c.name; // the middle point
            EXPECT_FLOAT_EQ(out[2], 75.0f) << c.name;
        }
    }
}

TEST(InterpCurve, ALoopWhoseEndsMeetStillSubdivides)
{
    // The neighbours of the middle point coincide at depth 1: no chord.
    float xs[4] = {0, 100, 100, 0}, zs[4] = {0, 0, 100, 0};
    std::vector<float> out;
    InterpCurve(xs, zs, 1, 4, 0.5f, 1.0f, 0.09f, out);
    // More than one triple means the recursion went past the middle point, (75, 37.5). Measuring
    // its distance from a chord of zero length could divide by zero, hence the finite check on
    // each value.
    EXPECT_GT(out.size(), 3u);
    for (float v : out)
        EXPECT_TRUE(std::isfinite(v));
}

namespace
{

// The four corners (x, z) of piece i of a quad batch.
std::vector<std::pair<float, float>> corners(const RecordedPatch& p, int i)
{
    std::vector<std::pair<float, float>> c;
    for (int k = 0; k < 4; ++k)
        c.push_back({p.x(4 * i + k), p.z(4 * i + k)});
    return c;
}

// The size check is fatal because the loop indexes both lists. It returns from this helper only,
// so the calling test carries on with its next check.
void expect_corners(const std::vector<std::pair<float, float>>& got,
                    const std::vector<std::pair<float, float>>& want, const char* name)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < got.size(); ++k) {
        EXPECT_NEAR(got[k].first, want[k].first, 1e-4) << name << " corner " << k;
        EXPECT_NEAR(got[k].second, want[k].second, 1e-4) << name << " corner " << k;
    }
}

} // namespace

TEST(EmitLine, JointsAreMitredWhereThePiecesMeetAndSquareElsewhere)
{
    // A piece is six floats, its start and end as x, y, z. With z growing southwards, a piece
    // going east has its left side at -z. In the mitred case the left edges z = -1 and x = 11 meet
    // at (11, -1), and the right edges z = 1 and x = 9 meet at (9, 1).
    struct Case {
        const char* name;
        std::vector<float> pieces;
        std::vector<std::pair<float, float>> first, second; // right, left, left, right
    } cases[] = {
        // East, then south: the outer and inner corners of the turn.
        {"mitred",
         {0, 0, 0, 10, 0, 0, 10, 0, 0, 10, 0, 10},
         {{0, 1}, {0, -1}, {11, -1}, {9, 1}},
         {{9, 1}, {11, -1}, {11, 10}, {9, 10}}},
        {"apart",
         {0, 0, 0, 10, 0, 0, 10, 0, 5, 20, 0, 5},
         {{0, 1}, {0, -1}, {10, -1}, {10, 1}},
         {{10, 6}, {10, 4}, {20, 4}, {20, 6}}},
        // Doubling back would make an endless mitre: square ends.
        {"doubling back",
         {0, 0, 0, 10, 0, 0, 10, 0, 0, 0, 0, 0},
         {{0, 1}, {0, -1}, {10, -1}, {10, 1}},
         {{10, -1}, {10, 1}, {0, 1}, {0, -1}}},
    };
    for (const Case& c : cases) {
        RecordingReceiver rec;
        emit_line(c.pieces, 0.25f, 0.75f, 4.0f, -1.0f, 1.0f, 900.0f, &rec);
        ASSERT_EQ(rec.calls.size(), 1u) << c.name;
        const RecordedPatch& p = rec.calls[0];
        EXPECT_EQ(p.type, REN_patch_quads);
        // The count is in vertices: two pieces of four. It is fatal because the corner lookups
        // below read up to vertex 7.
        ASSERT_EQ(p.count, 8) << c.name;
        expect_corners(corners(p, 0), c.first, c.name);
        expect_corners(corners(p, 1), c.second, c.name);
        EXPECT_EQ(p.lod_far, 900.0f);
        EXPECT_TRUE(p.has_normals && !p.has_rgba && !p.has_st2);
        for (int v = 0; v < 8; ++v)
            EXPECT_EQ(p.normals[3 * v + 1], 1.0f);
    }
}

TEST(EmitLine, TextureRunsAlongTheStripAcrossPieces)
{
    // The texture repeats every 4 m measured on the ground plane. The first piece is 8 m long
    // there, so t goes from 0 to 2, and the second adds 6 / 4 to reach 3.5. Its 2 m climb is not
    // counted: the sloping length of about 8.25 m would give 2.06 instead.
    RecordingReceiver rec;
    std::vector<float> pieces = {0, 0, 0, 8, 2, 0, 8, 2, 0, 8, 3, 6};
    emit_line(pieces, 0.25f, 0.75f, 4.0f, -1.0f, 1.0f, -1.0f, &rec);
    const RecordedPatch& p = rec.calls.at(0);
    const float want_s[4] = {0.75f, 0.25f, 0.25f, 0.75f};
    const float want_t[8] = {0, 0, 2, 2, 2, 2, 3.5f, 3.5f};
    for (int v = 0; v < 8; ++v) {
        EXPECT_EQ(p.s(v), want_s[v % 4]);
        EXPECT_FLOAT_EQ(p.t(v), want_t[v]);
    }
    // Heights come from the piece's own ends.
    EXPECT_EQ(p.y(0), 0.0f);
    EXPECT_EQ(p.y(2), 2.0f);
    EXPECT_EQ(p.y(7), 3.0f);
}

TEST(PolygonChecker, AccumulatesTheSignedArea)
{
    // A 4 by 3 rectangle, its first corner not repeated at the end. This order of corners gives a
    // positive area, and the reverse order would flip the sign.
    polygon_checker c;
    c.reset(5);
    const float pts[4][2] = {{0, 0}, {4, 0}, {4, 3}, {0, 3}};
    for (const auto& p : pts)
        c.accum_pt(p[0], p[1]);
    EXPECT_EQ(c.tag, 5);
    EXPECT_EQ(c.count, 4);
    EXPECT_FLOAT_EQ(c.area, 12.0f);
}

TEST(CurveTunables, DefaultsAndTheDepthCap)
{
    // The tunable is looked up by name and its value written directly, so the stats have to be
    // initialised before the search.
    UTL_stat::init_stats();
    UTL_stat* depth = nullptr;
    for (UTL_stat* s : UTL_all_stats()[UTL_stat_tunable])
        if (std::string(s->name) == "airport/recurse_depth") depth = s;
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(paint_recurse_depth(), 8);
    EXPECT_EQ(paint_max_error(), 1.0f);
    EXPECT_EQ(paint_min_error(), 0.3f);
    // Fractions are cut off, not rounded: 3.7 gives 3. The value is a float, so the cases also
    // cover numbers no int can hold and NaN, which end at the cap, while a hugely negative one
    // ends at 0.
    struct Case {
        float value;
        int want;
    } cases[] = {{3.7f, 3},   {12, 12},  {40, paint_max_recurse_depth},
                 {1e30f, 12}, {NAN, 12}, {-1e30f, 0}};
    for (const Case& c : cases) {
        depth->value = c.value;
        EXPECT_EQ(paint_recurse_depth(), c.want) << c.value;
    }
    // The tunable outlives this test, and the curve tests further down depend on the default
    // depth.
    depth->value = 8;
}

// [SECTION] Line paint and draped polygons over the ground

namespace
{

// A plane, so the height at any point of a triangle or segment laid on it is exactly the
// interpolation of its corner heights.
float slope_y(float x, float z)
{
    return 0.1f * x + 0.2f * z;
}

bool on_ground(float x, float z)
{
    return x >= 0 && x <= 100 && z >= 0 && z <= 100;
}

// The draping service over the plane y = 0.1 x + 0.2 z on [0, 100] x [0, 100]
// metres, for one test: a triangle or a segment wholly on it is laid on it
// whole, in the order of its points; one reaching off it is dropped.
struct PlaneGround {
    // As a member it is constructed before the constructor body runs, so it sees the hooks as they
    // were before the lambdas replace them.
    state_guard kept{REN_drape_hooks};
    PlaneGround()
    {
        // Takes three x, z pairs and appends three x, y, z points. The corners are all tested
        // before anything is appended, so a dropped triangle leaves no partial output.
        REN_drape_hooks.tri_split = [](REN_ytest_buckets*, float* tri, std::vector<float>& out,
                                       float*) {
            for (int v = 0; v < 3; ++v)
                if (!on_ground(tri[2 * v], tri[2 * v + 1])) return;
            for (int v = 0; v < 3; ++v)
                out.insert(out.end(),
                           {tri[2 * v], slope_y(tri[2 * v], tri[2 * v + 1]), tri[2 * v + 1]});
        };
        // The same for a segment: four floats in, six out. Testing the two ends is enough because
        // the ground is a convex square.
        REN_drape_hooks.line_split = [](REN_ytest_buckets*, float* seg, std::vector<float>& out,
                                        float*) {
            if (!on_ground(seg[0], seg[1]) || !on_ground(seg[2], seg[3])) return;
            out.insert(out.end(), {seg[0], slope_y(seg[0], seg[1]), seg[1], seg[2],
                                   slope_y(seg[2], seg[3]), seg[3]});
        };
        REN_drape_hooks.sea_level_y = nullptr;
    }
    PlaneGround(const PlaneGround&) = delete;
    PlaneGround& operator=(const PlaneGround&) = delete;
};

// The s lists hold one entry each, so layer 0 is the only one this definition has.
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

// The meaning of param depends on the builder: line paint reads it as open or closed, a draped
// polygon as the heading of its texture.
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
    // The y of 0 is a filler, since the heights come from the ground hooks. An unpaired last value
    // is dropped.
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
    // Quads and state calls are skipped, so this measures only the polygon's triangles, joined
    // into one list across batches.
    std::vector<float> all;
    for (const RecordedPatch& p : r.calls)
        if (p.type == REN_patch_triangles) all.insert(all.end(), p.xyz.begin(), p.xyz.end());
    return checked_area(all, slope_y);
}

} // namespace

TEST(LinePaint, OpenPathPaintsTwoPiecesAndClosedThree)
{
    // Has to be a named local: the replaced hooks are needed until the builds below have finished.
    PlaneGround ground;
    REN_line_paint_def def = paint_def();
    // Only the whole part of param counts, so 0.9 is still open, while any other whole part,
    // negative or beyond the range of an int, closes the path. Three points make two pieces, or 8
    // vertices; the closing piece makes it 12.
    struct Case {
        float param;
        int vertices;
    } cases[] = {{0, 8}, {0.9f, 8}, {1, 12}, {-2.5f, 12}, {7.0e9f, 12}};
    for (const Case& c : cases) {
        REN_bezier_placement p = straight_path(c.param, {ring({10, 10, 50, 10, 50, 50})});
        RecordingReceiver rec;
        REN_build_line_paint(&def, &p, &rec, nullptr, 0, nullptr);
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
        // Heading east, vertex 0 is on the right at z = 10.8 and vertex 1 on the left at z = 9.2.
        // Both take their height from the path's centre, 0.1 * 10 + 0.2 * 10 = 3, not from the
        // ground beneath the edge.
        EXPECT_NEAR(q.z(1), 10 - 0.8f, 1e-4);
        EXPECT_NEAR(q.y(0), slope_y(10, 10), 1e-4);
        EXPECT_EQ(q.s(0), 0.9f);
        EXPECT_EQ(q.s(1), 0.1f);
    }
}

TEST(LinePaint, CurvedPathFollowsItsCurveAndNothingOffTheTerrain)
{
    PlaneGround ground;
    REN_line_paint_def def = paint_def();
    // A curved chain has six floats a point: the position, then its outgoing handle. The incoming
    // handle is the mirror image, so (90, -40) stored at (90, 10) acts as (90, 60) and the curve
    // bulges evenly.
    REN_bezier_placement p;
    p.curve = 1;
    // From (10, 10) to (90, 10), bulging towards +z.
    p.chains = {{10, 0, 10, 10, 0, 60, 90, 0, 10, 90, 0, -40}};
    RecordingReceiver rec;
    REN_build_line_paint(&def, &p, &rec, nullptr, 0, nullptr);
    ASSERT_EQ(rec.calls.size(), 3u);
    EXPECT_GT(rec.calls[1].count, 8 * 4);

    // A layer the definition doesn't have, and a path outside the terrain.
    RecordingReceiver none;
    // One receiver serves both builds, so not even a begin or reset call may come from either.
    REN_build_line_paint(&def, &p, &none, nullptr, 1, nullptr);
    REN_bezier_placement far = straight_path(0, {ring({500, 500, 600, 500})});
    REN_build_line_paint(&def, &far, &none, nullptr, 0, nullptr);
    EXPECT_TRUE(none.calls.empty());
}

TEST(DrapedPolygon, RingsTessellateOverTheTerrain)
{
    PlaneGround ground;
    // Expected areas follow the odd-even rule. The hole takes 40 * 40 from 80 * 80, leaving 4800.
    // The crossing squares give 2500 + 2500 - 2 * 400 = 4200, as the overlap drops out of both.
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
        REN_bezier_placement p = straight_path(0, c.rings);
        RecordingReceiver rec;
        REN_build_draped_poly(&def, &p, &rec, nullptr, nullptr);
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
    // One bad coordinate discards the whole polygon, state calls included, rather than just its
    // own corner.
    PlaneGround ground;
    REN_draped_poly_def def;
    def.scale_x = def.scale_y = 10;
    REN_bezier_placement p = straight_path(0, {ring({10, 10, 10, NAN, 90, 90, 90, 10})});
    RecordingReceiver rec;
    REN_build_draped_poly(&def, &p, &rec, nullptr, nullptr);
    EXPECT_TRUE(rec.calls.empty());
}

TEST(DrapedPolygon, TextureTurnsWithTheHeading)
{
    PlaneGround ground;
    REN_draped_poly_def def;
    def.texture = 7;
    def.scale_x = 10;
    def.scale_y = 20;
    REN_bezier_placement p = straight_path(90, {ring({10, 10, 10, 40, 40, 40, 40, 10})});
    RecordingReceiver rec;
    REN_build_draped_poly(&def, &p, &rec, nullptr, nullptr);
    std::vector<RecordedPatch> prims = rec.primitives();
    ASSERT_FALSE(prims.empty());
    const RecordedPatch& q = prims[0];
    // At heading 0, s follows x and t follows -z. A quarter turn clockwise takes east to south and
    // north to east, so s now follows z and t follows x, each still divided by its own scale.
    EXPECT_NEAR(q.s(0), q.z(0) / 10, 1e-5);
    EXPECT_NEAR(q.t(0), q.x(0) / 20, 1e-5);
}

TEST(DrapedPolygon, CurvedRingIsSubdividedAndCovered)
{
    PlaneGround ground;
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
    REN_build_draped_poly(&def, &p, &rec, nullptr, nullptr);
    // Inside the circle by no more than the kept chord errors allow.
    double area = draped_area(rec);
    // The true circle has an area of about 2827. Joining the four points by straight sides would
    // give only 1800, so the lower bound fails if the curves are not subdivided, and the upper one
    // fails if they bulge too far.
    EXPECT_GT(area, 2720.0);
    EXPECT_LT(area, 2835.0);
}
