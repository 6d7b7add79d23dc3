#include "assets/paint_drape.h"

#include "foundation/stats.h"
#include "recording_receiver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

TEST(InterpCurve, KeepsPointsOnlyWhereTheCurveBends)
{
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
    UTL_stat::init_stats();
    UTL_stat* depth = nullptr;
    for (UTL_stat* s : UTL_all_stats()[UTL_stat_tunable])
        if (std::string(s->name) == "airport/recurse_depth") depth = s;
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(paint_recurse_depth(), 8);
    EXPECT_EQ(paint_max_error(), 1.0f);
    EXPECT_EQ(paint_min_error(), 0.3f);
    struct Case {
        float value;
        int want;
    } cases[] = {{3.7f, 3},   {12, 12},  {40, paint_max_recurse_depth},
                 {1e30f, 12}, {NAN, 12}, {-1e30f, 0}};
    for (const Case& c : cases) {
        depth->value = c.value;
        EXPECT_EQ(paint_recurse_depth(), c.want) << c.value;
    }
    depth->value = 8;
}
