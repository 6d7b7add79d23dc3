// Object strings built into placements: positions and headings along
// straight and curved segments at the given spacing, the groups taking
// turns, the random headings and variants, and the paths refused.
#include "assets/feature_defs.h"

#include "assets/obj_model.h"
#include "assets/receivers.h"
#include "recording_receiver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace
{

// Models are only compared by address here.
obj_mod_struct lamp, post, mast;

REN_obj_string_def one_group(obj_mod_struct* obj, float lo = 0, float hi = 0)
{
    REN_obj_string_def d;
    d.groups = {{obj}};
    d.heading_min = {lo};
    d.heading_max = {hi};
    return d;
}

REN_bezier_placement path(float spacing, std::vector<std::vector<float>> chains, int curve = 0)
{
    REN_bezier_placement p;
    p.param = spacing;
    p.chains = std::move(chains);
    p.curve = curve;
    return p;
}

} // namespace

TEST(ObjString, StraightSegments)
{
    struct Case {
        const char* name;
        std::vector<float> chain;
        float spacing;
        std::vector<float> xs, zs; // of the objects
        float heading;
    } cases[] = {
        {"10 m at 4 m: two, at 2.5 and 7.5", {0, 0, 0, 10, 0, 0}, 4, {2.5f, 7.5f}, {0, 0}, 90},
        {"shorter than the spacing: one at its middle", {0, 0, 0, 3, 0, 0}, 4, {1.5f}, {0}, 90},
        {"no length: none", {5, 0, 5, 5, 7, 5}, 4, {}, {}, 0},
        {"toward -z", {0, 0, 0, 0, 0, -12}, 4, {0, 0, 0}, {-2, -6, -10}, 0},
        {"toward -x, y ignored", {8, 3, 1, 0, 9, 1}, 8, {4}, {1}, -90},
        {"a trailing part of a point is left",
         {0, 0, 0, 10, 0, 0, 20, 0},
         4,
         {2.5f, 7.5f},
         {0, 0},
         90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingPlacer r;
        EXPECT_EQ(REN_build_obj_string(one_group(&lamp), path(c.spacing, {c.chain}), &r), 1);
        ASSERT_EQ(r.placed.size(), c.xs.size());
        for (size_t i = 0; i < c.xs.size(); ++i) {
            const Placed& p = r.placed[i];
            EXPECT_FLOAT_EQ(p.x, c.xs[i]);
            EXPECT_FLOAT_EQ(p.z, c.zs[i]);
            EXPECT_EQ(p.y, 0);
            EXPECT_NEAR(p.heading, c.heading, 1e-4);
            EXPECT_TRUE(p.on_ground);
            EXPECT_EQ(p.tag, 0);
            EXPECT_EQ(p.obj, &lamp);
        }
    }
}

TEST(ObjString, OffsetToTheRight)
{
    // Travelling north (-z), the right is east (+x).
    REN_obj_string_def d = one_group(&lamp);
    d.offset = 2;
    RecordingPlacer r;
    REN_build_obj_string(d, path(10, {{0, 0, 0, 0, 0, -10}}), &r);
    ASSERT_EQ(r.placed.size(), 1u);
    EXPECT_FLOAT_EQ(r.placed[0].x, 2);
    EXPECT_FLOAT_EQ(r.placed[0].z, -5);
}

TEST(ObjString, CubicBezier)
{
    // From (0, 0) with the handle (0, -10) to (10, -20), whose stored handle
    // (20, -20) mirrors to (0, -20): a control polygon of 30 m, so three
    // objects at t = 1/6, 1/2 and 5/6.
    REN_obj_string_def d = one_group(&lamp);
    d.offset = 1;
    RecordingPlacer r;
    EXPECT_EQ(
        REN_build_obj_string(d, path(10, {{0, 0, 0, 0, 0, -10, 10, 0, -20, 20, 0, -20}}, 1), &r),
        1);
    ASSERT_EQ(r.placed.size(), 3u);
    const double b[4][2] = {{0, 0}, {0, -10}, {0, -20}, {10, -20}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const double t = (i + 0.5) / 3, u = 1 - t;
        const double w[4] = {u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t};
        const double dw[4] = {-3 * u * u, 3 * u * u - 6 * u * t, 6 * u * t - 3 * t * t, 3 * t * t};
        double px = 0, pz = 0, vx = 0, vz = 0;
        for (int k = 0; k < 4; ++k) {
            px += w[k] * b[k][0];
            pz += w[k] * b[k][1];
            vx += dw[k] * b[k][0];
            vz += dw[k] * b[k][1];
        }
        const double len = std::sqrt(vx * vx + vz * vz);
        vx /= len;
        vz /= len;
        EXPECT_NEAR(r.placed[(size_t)i].x, px - vz, 1e-4);
        EXPECT_NEAR(r.placed[(size_t)i].z, pz + vx, 1e-4);
        EXPECT_NEAR(r.placed[(size_t)i].heading, std::atan2(vx, -vz) * 180 / M_PI, 1e-3);
    }
    // The middle one by hand: the curve at (1.25, -13.75) going (7.5, -22.5),
    // moved 1 m to its right.
    const double n = std::sqrt(7.5 * 7.5 + 22.5 * 22.5);
    EXPECT_NEAR(r.placed[1].x, 1.25 + 22.5 / n, 1e-4);
    EXPECT_NEAR(r.placed[1].z, -13.75 + 7.5 / n, 1e-4);
    EXPECT_NEAR(r.placed[1].heading, std::atan2(7.5, 22.5) * 180 / M_PI, 1e-3);

    // A curve whose points and handles all coincide has no length.
    RecordingPlacer none;
    REN_build_obj_string(d, path(10, {{4, 0, 4, 4, 0, 4, 4, 0, 4, 4, 0, 4}}, 1), &none);
    EXPECT_TRUE(none.placed.empty());
}

TEST(ObjString, GroupsTakeTurnsAcrossSegmentsAndChains)
{
    REN_obj_string_def d;
    d.groups = {{&lamp}, {&post}, {&mast}};
    d.heading_min = {0, 0, 0};
    d.heading_max = {0, 0, 0};
    RecordingPlacer r;
    REN_build_obj_string(d, path(10, {{0, 0, 0, 10, 0, 0, 20, 0, 0}, {0, 0, 0, 0, 0, 20}}), &r);
    ASSERT_EQ(r.placed.size(), 4u);
    EXPECT_EQ(r.placed[0].obj, &lamp);
    EXPECT_EQ(r.placed[1].obj, &post);
    EXPECT_EQ(r.placed[2].obj, &mast);
    EXPECT_EQ(r.placed[3].obj, &lamp);
}

TEST(ObjString, RandomHeadingsAndVariants)
{
    // One draw for the heading; a second picks among several objects.
    REN_obj_string_def d;
    d.groups = {{&lamp}, {&post, &mast}};
    d.heading_min = {-10, 30};
    d.heading_max = {10, 60};
    std::srand(1234);
    std::vector<int> draws;
    for (int i = 0; i < 5; ++i)
        draws.push_back(std::rand());
    std::srand(1234);
    RecordingPlacer r;
    REN_build_obj_string(d, path(5, {{0, 0, 0, 0, 0, -10}}), &r);
    ASSERT_EQ(r.placed.size(), 2u);
    EXPECT_NEAR(r.placed[0].heading, -10 + 20 * (draws[0] / 2147483648.0), 1e-3);
    EXPECT_EQ(r.placed[0].obj, &lamp);
    EXPECT_NEAR(r.placed[1].heading, 30 + 30 * (draws[1] / 2147483648.0), 1e-3);
    EXPECT_EQ(r.placed[1].obj, draws[2] % 2 ? &mast : &post);
    EXPECT_EQ(std::rand(), draws[3]);
}

TEST(ObjString, VariantsByWeight)
{
    // The second draw over the sum of the weights: lamp once, post three
    // times, as a group holding post three times would pick.
    REN_obj_string_def d;
    weighted_list<obj_mod_struct*> group;
    group.add(&lamp, 1);
    group.add(&post, 3);
    d.groups = {group};
    d.heading_min = {0};
    d.heading_max = {0};
    const obj_mod_struct* copies[] = {&lamp, &post, &post, &post};
    for (unsigned seed : {1u, 2u, 3u, 5u, 8u}) {
        std::srand(seed);
        std::rand();
        const int draw = std::rand();
        std::srand(seed);
        RecordingPlacer r;
        REN_build_obj_string(d, path(10, {{0, 0, 0, 10, 0, 0}}), &r);
        ASSERT_EQ(r.placed.size(), 1u);
        EXPECT_EQ(r.placed[0].obj, copies[draw % 4]) << seed;
    }
}

TEST(ObjString, PathsRefusedOrEmpty)
{
    // A spacing of 0 or less, or one so small that a segment would take
    // more objects than the limit, places nothing.
    for (float spacing : {0.0f, -4.0f, NAN, INFINITY, 1e-9f}) {
        SCOPED_TRACE(spacing);
        RecordingPlacer r;
        EXPECT_EQ(REN_build_obj_string(one_group(&lamp),
                                       path(spacing, {{0, 0, 0, 10, 0, 0}, {0, 0, 0, 1, 0, 0}}),
                                       &r),
                  0);
        EXPECT_TRUE(r.placed.empty());
    }
    // No groups or no chains: nothing to place.
    RecordingPlacer r;
    EXPECT_EQ(REN_build_obj_string(REN_obj_string_def(), path(4, {{0, 0, 0, 10, 0, 0}}), &r), 1);
    EXPECT_EQ(REN_build_obj_string(one_group(&lamp), path(4, {}), &r), 1);
    EXPECT_EQ(REN_build_obj_string(one_group(&lamp), path(4, {{}, {1, 2, 3}}), &r), 1);
    EXPECT_TRUE(r.placed.empty());
}
