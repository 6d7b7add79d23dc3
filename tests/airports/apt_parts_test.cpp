// The parts of a built airport filed layer by layer, and runway signs
// beside a runway: where they stand, and the ones dropped.

#include "airports/apt_parts.h"

#include "airports/apt_build.h"
#include "airports/apt_records.h"
#include "airports/light_library.h"
#include "airports/sign_geometry.h"
#include "assets/paint_drape.h"
#include "engine/atmosphere.h"
#include "engine/drape.h"
#include "engine/geoid.h"
#include "engine/graphstate.h"
#include "engine/layer.h"
#include "engine/ytest.h"
#include "foundation/mempool.h"

#include "recording_receiver.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace
{

// A quad with x from x0 to x1 and z from z0 to z1 in the builder's corner
// order for a runway from x0 (end 0) to x1: 0 and 1 across end 0, 0 and 2 on
// the left (north, -z) seen from end 0.
void set_corners(float (&c)[4][3], float x0, float x1, float z0, float z1)
{
    const float pts[4][3] = {{x0, 0, z0}, {x0, 0, z1}, {x1, 0, z0}, {x1, 0, z1}};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k)
            c[i][k] = pts[i][k];
}

struct runway_sign_case {
    const char* name;
    float across, along;
    int end, skip_runways, skip_pavements;
    bool built;
    float x, z; // the sign's point, when built
};

TEST(RunwaySign, StandsAtItsFractionsOrIsDropped)
{
    UTL_lazy_mempool pool;
    REN_ytest_buckets tree{&pool};
    tree.reset(4, 0, -100, 0, 100, 100, 100); // [0, 100] x [0, 100]
    float square[2][9] = {{0, 7, 0, 100, 7, 0, 0, 7, 100}, {100, 7, 0, 100, 7, 100, 0, 7, 100}};
    tree.add_tri(square[0], 4, 0);
    tree.add_tri(square[1], 4, 0);

    REN_airport_t airport;
    airport.runways.resize(2);
    set_corners(airport.runways[0].corners, 0, 100, 40, 60); // the signs' runway
    set_corners(airport.runways[1].corners, 40, 60, 65, 85); // another runway
    airport.pavements.resize(1);
    set_corners(airport.pavements[0].corners, 70, 90, 65, 85); // an old taxiway
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const runway_sign_case cases[] = {
        {"middle", 0.5f, 0.5f, 0, 1, 0, true, 50, 50},
        {"from end 1", 0.25f, 0.1f, 1, 1, 0, true, 90, 55},
        {"on another runway", 1.75f, 0.5f, 0, 1, 0, false, 0, 0},
        {"on another runway, not tested", 1.75f, 0.5f, 0, 0, 0, true, 50, 75},
        {"on a taxiway", 1.75f, 0.8f, 0, 1, 0, true, 80, 75},
        {"on a taxiway, tested", 1.75f, 0.8f, 0, 1, 1, false, 0, 0},
        {"no ground under it", 0.5f, 1.5f, 0, 1, 0, false, 0, 0},
        {"not a number", nan, 0.5f, 0, 1, 0, false, 0, 0},
    };
    for (const runway_sign_case& c : cases) {
        SCOPED_TRACE(c.name);
        REN_signs_init();
        RecordingReceiver out;
        float* cache = nullptr;
        splat_sign(&airport.runways[0], c.across, c.along, 90, c.end, "{@Y}A", airport,
                   c.skip_runways, c.skip_pavements, &out, &tree, cache);
        ASSERT_EQ(!out.calls.empty(), c.built);
        if (!c.built) continue;
        EXPECT_FLOAT_EQ(gMasterScale, 0.61f);
        // The poles stand symmetric about the point, on the ground.
        const std::vector<RecordedPatch> prims = out.primitives();
        const RecordedPatch& p0 = prims[prims.size() - 2];
        const RecordedPatch& p1 = prims[prims.size() - 1];
        EXPECT_NEAR((p0.x(0) + p1.x(0)) / 2, c.x, 1e-3);
        EXPECT_NEAR((p0.z(0) + p1.z(0)) / 2 - gPoleRadius, c.z, 1e-3);
        EXPECT_NEAR(p0.y(0), 7, 1e-4);
    }
    REN_signs_finish();
}

// [SECTION] Parts by layer

const float sign_far = 3000; // the far distance of every sign primitive

// Flat ground at height 0 over [-5000, 5000] in x and z, the reference
// point at 34.5 N, 117.5 W on the Earth, draping installed, line paint 0
// a two-layer paint over slot 200 and an airport list of one airport; all
// put back.
class Parts : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        atmo.radius = 6378145.0f;
        geoid.sin_lat = std::sin(34.5 * M_PI / 180);
        geoid.cos_lat = std::cos(34.5 * M_PI / 180);
        geoid.lon_ctr = -117.5f;
        geoid.lon_rad = -117.5 * M_PI / 180;
        REN_install_drape_hooks();
        tree.reset(4, -5000, -100, -5000, 5000, 100, 5000);
        float a[9] = {-5000, 0, -5000, 5000, 0, -5000, -5000, 0, 5000};
        float b[9] = {5000, 0, -5000, 5000, 0, 5000, -5000, 0, 5000};
        tree.add_tri(a, 4, 0);
        tree.add_tri(b, 4, 0);
        REN_line_paint_def& line = kLineModels[0];
        line = REN_line_paint_def{};
        line.texture = line_slot;
        line.s_left = {0, 0.5f};
        line.s_centre = {0.25f, 0.75f};
        line.s_right = {0.5f, 1};
        line.scale_x = 1;
        line.scale_y = 10;
        vec_apt.assign(1, vec_apt_struct{});
        REN_signs_init();
    }
    void TearDown() override
    {
        REN_signs_finish();
        kept_.restore();
    }

    // A runway from x = 0 (end 0) to x = length along z = 0, width w, on
    // record `rwys[index]` of the airport.
    REN_runway_t& add_runway(REN_airport_t& apt, size_t index, float length, float w)
    {
        REN_runway_t r;
        r.rwy = &vec_apt[0].rwys[index];
        vec_apt[0].rwys[index].width = w; // as the file gives it
        set_corners(r.corners, 0, length, -w / 2, w / 2);
        r.width = w;
        r.length = length;
        r.heading = 90;
        apt.runways.push_back(r);
        return apt.runways.back();
    }

    // What one layer gets.
    RecordingReceiver run(REN_airport_t& apt, int number, int base,
                          flatten_mode_t flatten = flatten_follow)
    {
        REN_layer layer(&pool);
        layer.number = number;
        if (base >= 0) {
            // A state answering for one base texture.
            REN_graphstate_object* state = new REN_graphstate_object;
            state->day_tex = base;
            layer.state = state;
        }
        RecordingReceiver out;
        REN_extrude_parts(apt, &layer, &out, &tree, flatten);
        return out;
    }

    static const int line_slot = 200;
    UTL_lazy_mempool pool;
    REN_ytest_buckets tree{&pool};
    state_guard kept_{vec_apt, kLineModels[0], REN_drape_hooks, geoid, atmo.radius};
};

// What a layer got, by kind of part.
struct parts_tally {
    int tiles = 0, shoulders = 0, pads = 0, taxiways = 0, curved = 0, lines = 0, signs = 0;
    int textured = 0; // ground primitives with texture coordinates
    int untextured_surface = 0;
    bool operator==(const parts_tally& o) const
    {
        return tiles == o.tiles && shoulders == o.shoulders && pads == o.pads &&
               taxiways == o.taxiways && curved == o.curved && lines == o.lines &&
               signs == o.signs && textured == o.textured;
    }
};

std::ostream& operator<<(std::ostream& os, const parts_tally& t)
{
    return os << "tiles " << t.tiles << " shoulders " << t.shoulders << " pads " << t.pads
              << " taxiways " << t.taxiways << " curved " << t.curved << " lines " << t.lines
              << " signs " << t.signs << " textured " << t.textured;
}

// Ground parts by where they lie (the sample airport below), the rest by
// their group: signs by their far distance, painted lines by their quads.
parts_tally tally(const RecordingReceiver& out)
{
    parts_tally t;
    int group = -1; // index of the begin-state call of the current group
    for (size_t i = 0; i < out.calls.size(); ++i) {
        const RecordedPatch& p = out.calls[i];
        if (p.type == REN_patch_begin_state) {
            group = (int)i;
            continue;
        }
        if (p.type == REN_patch_reset || p.count == 0) continue;
        if (p.lod_far == sign_far) {
            // One begin-state call per sign: count its first primitive.
            if (i == (size_t)group + 1) ++t.signs;
            continue;
        }
        if (out.calls[(size_t)group].count == REN_list_quads) {
            ++t.lines;
            continue;
        }
        float cx = 0, cz = 0;
        for (int v = 0; v < p.count; ++v) {
            cx += p.x(v) / p.count;
            cz += p.z(v) / p.count;
        }
        if (group > 0)
            ++t.curved;
        else if (cz > 90)
            ++t.taxiways;
        else if (std::fabs(cz) > 15)
            ++t.shoulders;
        else if (cx < 0 || cx > 1000)
            ++t.pads;
        else
            ++t.tiles;
        // Curved pavements carry the draped polygon's coordinates always.
        if (group > 0) continue;
        if (p.has_st) ++t.textured;
        if (!p.has_st && p.surface != 0) ++t.untextured_surface;
    }
    return t;
}

struct parts_layer_case {
    const char* name;
    int number, base;
    parts_tally want;
};

TEST_F(Parts, EachLayerGetsWhatBelongsInIt)
{
    // An asphalt runway 1000 x 30 m with shoulders of type 1, blast pads of
    // 60 and 30 m and two tiles at overlap level 1; an old taxiway at level
    // 0; a curved asphalt pavement; a painted line.
    vec_apt[0].rwys.resize(1);
    vec_rwy_struct& rec = vec_apt[0].rwys[0];
    rec.encode(rwy_surface_asphalt, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    rec.blast_pad[0] = 60;
    rec.blast_pad[1] = 30;
    REN_airport_t apt;
    REN_runway_t& r = add_runway(apt, 0, 1000, 30);
    r.level = 1;
    r.surface = 3;
    r.tiles.resize(2);
    r.tiles[0] = {9, 0, 1, 0, 1, 16, 0, 0.5f, 0, 0, 0.5f};
    r.tiles[1] = {113, 1, 0, 1, 0, 17, 0.5f, 1, 1, 0.5f, 1};
    apt.pavements.resize(1);
    set_corners(apt.pavements[0].corners, 100, 200, 100, 150);
    apt.pavements[0].texture = 109;
    apt.pavements[0].surface = 42;
    apt.pavements[0].tex_scale = 0.04f;
    apt.pavements[0].dir_z = 1;
    apt.curved_pavements.resize(1);
    apt.curved_pavements[0].shape.def_index = rwy_surface_asphalt; // slot 109
    apt.curved_pavements[0].shape.chains = {{300, 0, 100, 400, 0, 100, 400, 0, 150, 300, 0, 150}};
    apt.line_paint.resize(1);
    apt.line_paint[0].chains = {{300, 0, -100, 400, 0, -100}};

    const parts_layer_case cases[] = {
        {"a tile at the runway's level", 1101, 9, {1, 0, 0, 0, 0, 0, 0, 1}},
        {"a tile at another level", 1100, 9, {}},
        {"a tile's texture in another layer", 1101, 110, {}},
        {"shoulders of type 1, at both pads too", 5, 111, {0, 8, 0, 0, 0, 0, 0, 8}},
        {"no shoulders of type 2", 5, 112, {}},
        {"asphalt blast pads", 5, 1, {0, 0, 2, 0, 0, 0, 0, 2}},
        {"no concrete blast pads", 5, 2, {}},
        {"taxiway and pavement at level 0", 100, 109, {0, 0, 0, 1, 2, 0, 0, 1}},
        {"not at level 1", 101, 109, {}},
        {"snow: every surface part", 1925, 324, {2, 8, 2, 1, 2, 0, 0, 0}},
        {"not snow without its texture", 1925, 9, {}},
        {"paint layer 1", 1921, line_slot, {0, 0, 0, 0, 0, 1, 0, 0}},
        {"no paint layer 2", 1922, line_slot, {}},
        {"paint in another texture", 1921, 9, {}},
        {"signs: none asked for", 1950, 136, {}},
    };
    for (const parts_layer_case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingReceiver out = run(apt, c.number, c.base);
        // The ground parts come as one group of triangle primitives.
        ASSERT_GE(out.calls.size(), 2u);
        EXPECT_EQ(out.calls[0].type, REN_patch_begin_state);
        EXPECT_EQ(out.calls[0].count, REN_list_triangles);
        const parts_tally got = tally(out);
        EXPECT_EQ(got, c.want);
        EXPECT_EQ(got.untextured_surface, 0) << "untextured parts carry surface 0";
    }
    // Surface codes and coordinates of the textured parts.
    RecordingReceiver tile = run(apt, 1101, 113);
    const std::vector<RecordedPatch> tile_prims = tile.primitives();
    ASSERT_EQ(tile_prims.size(), 1u);
    const RecordedPatch& t = tile_prims[0];
    EXPECT_EQ(t.surface, 3);
    ASSERT_TRUE(t.has_st2);
    for (int v = 0; v < t.count; ++v) {
        // s runs 1 to 0 across, t 1 to 0 along the tile, the wear 0.5 to 1.
        const float along = (t.x(v) - 500) / 500, across = (t.z(v) + 15) / 30;
        EXPECT_NEAR(t.s(v), 1 - across, 1e-4);
        EXPECT_NEAR(t.t(v), 1 - along, 1e-4);
        EXPECT_NEAR(t.st2[2 * v], across, 1e-4);
        EXPECT_NEAR(t.st2[2 * v + 1], 0.5f + 0.5f * along, 1e-4);
    }
    RecordingReceiver pads = run(apt, 5, 1);
    for (const RecordedPatch& p : pads.primitives()) {
        EXPECT_EQ(p.surface, apt_surface_blast_pad);
        for (int v = 0; v < p.count; ++v) {
            // Each pad's t counts runway widths from its outer end (end 0)
            // or to it (end 1).
            const bool end0 = p.x(v) < 500;
            const float beyond = end0 ? -p.x(v) : p.x(v) - 1000;
            EXPECT_NEAR(p.t(v), end0 ? (60 - beyond) / 30 : (30 - beyond) / 30, 1e-4);
        }
    }
    RecordingReceiver shoulders = run(apt, 5, 111);
    for (const RecordedPatch& p : shoulders.primitives()) {
        EXPECT_EQ(p.surface, apt_surface_shoulder);
        for (int v = 0; v < p.count; ++v) {
            // A quarter width outside each edge; s 0 to 0.5 on the north,
            // 0.5 to 1 on the south; t in widths from the pad at end 0's
            // threshold: the tiles' 16 and 17 widths, then the pad at end 1.
            EXPECT_LE(std::fabs(p.z(v)), 15 + 7.5f + 1e-3f);
            EXPECT_GE(std::fabs(p.z(v)), 15 - 1e-3f);
            const float s = p.z(v) < 0 ? (p.z(v) + 22.5f) / 15 : 0.5f + (p.z(v) - 15) / 15;
            EXPECT_NEAR(p.s(v), s, 1e-4);
            if (p.x(v) >= 0 && p.x(v) <= 500)
                EXPECT_NEAR(p.t(v), p.x(v) / 500 * 16, 1e-3);
            else if (p.x(v) >= 500 && p.x(v) <= 1000)
                EXPECT_NEAR(p.t(v), 16 + (p.x(v) - 500) / 500 * 17, 1e-3);
            else if (p.x(v) > 1000)
                EXPECT_NEAR(p.t(v), 33 + (p.x(v) - 1000) / 30, 1e-3);
            else
                EXPECT_NEAR(p.t(v), -p.x(v) / 30, 1e-3);
        }
    }
    RecordingReceiver taxi = run(apt, 100, 109);
    const std::vector<RecordedPatch> taxi_prims = taxi.primitives();
    ASSERT_FALSE(taxi_prims.empty());
    const RecordedPatch& q = taxi_prims[0];
    EXPECT_EQ(q.surface, 42);
    for (int v = 0; v < q.count; ++v) {
        EXPECT_NEAR(q.s(v), 0.04f * q.z(v), 1e-4);
        EXPECT_NEAR(q.t(v), 0.04f * q.x(v), 1e-4);
    }
}

TEST_F(Parts, FlattenedPavementsAndLinesStayAtOrAboveTheElevation)
{
    // The ground lies at 0; the airport's elevation is 50 m above the
    // sphere. Following the ground they lie on it; flattened, not below
    // the elevation.
    REN_airport_t apt;
    apt.elevation = 50;
    apt.curved_pavements.resize(1);
    apt.curved_pavements[0].shape.def_index = rwy_surface_asphalt;
    apt.curved_pavements[0].shape.chains = {{300, 0, 100, 400, 0, 100, 400, 0, 150, 300, 0, 150}};
    apt.line_paint.resize(1);
    apt.line_paint[0].chains = {{300, 0, -100, 400, 0, -100}};
    const struct {
        int number, base;
    } layers[] = {{100, 109}, {1920, line_slot}};
    for (const auto& l : layers) {
        SCOPED_TRACE(l.number);
        for (flatten_mode_t mode : {flatten_follow, flatten_sea_level}) {
            const std::vector<RecordedPatch> prims = run(apt, l.number, l.base, mode).primitives();
            ASSERT_FALSE(prims.empty());
            for (const RecordedPatch& p : prims)
                for (int v = 0; v < p.count; ++v) {
                    const float floor = REN_drape_floor_y(50, p.x(v), p.z(v));
                    if (mode == flatten_follow)
                        EXPECT_EQ(p.y(v), 0);
                    else
                        EXPECT_GE(p.y(v), floor - 1e-3f);
                }
        }
    }
    // An old taxiway is held up only in the mode that floors every piece.
    apt.curved_pavements.clear();
    apt.pavements.resize(1);
    set_corners(apt.pavements[0].corners, 100, 200, 100, 150);
    apt.pavements[0].texture = 109;
    for (flatten_mode_t mode : {flatten_follow, flatten_above_elevation, flatten_sea_level}) {
        SCOPED_TRACE(mode);
        const std::vector<RecordedPatch> prims = run(apt, 100, 109, mode).primitives();
        ASSERT_EQ(prims.size(), 1u);
        for (int v = 0; v < prims[0].count; ++v) {
            const RecordedPatch& p = prims[0];
            if (mode == flatten_above_elevation)
                EXPECT_GE(p.y(v), REN_drape_floor_y(50, p.x(v), p.z(v)) - 1e-3f);
            else
                EXPECT_EQ(p.y(v), 0);
        }
    }
}

TEST_F(Parts, NothingForALayerWithoutStateOrARunwayWithoutSize)
{
    vec_apt[0].rwys.resize(1);
    vec_rwy_struct& rec = vec_apt[0].rwys[0];
    rec.encode(rwy_surface_asphalt, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    rec.blast_pad[0] = 60;
    std::snprintf(rec.name[0], sizeof rec.name[0], "09");
    REN_airport_t apt;
    add_runway(apt, 0, 1000, 30);
    EXPECT_TRUE(run(apt, 5, -1).calls.empty());

    // Of no width: no shoulders, pads or signs, only the two state calls.
    apt.runways[0].width = 0;
    for (int base : {111, 1, 136})
        EXPECT_EQ(run(apt, base == 136 ? 1950 : 5, base).calls.size(), 2u) << base;
    apt.runways[0].width = 30;
    // Of no width, or one below 0, in the file (the corners are measured
    // all the same): the same.
    for (const float file_width : {0.0f, -30.0f}) {
        rec.width = file_width;
        for (int base : {111, 1, 136})
            EXPECT_EQ(run(apt, base == 136 ? 1950 : 5, base).calls.size(), 2u) << file_width;
    }
    rec.width = 30;
    apt.runways[0].length = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(run(apt, 1950, 136).calls.size(), 2u);
}

// One expected sign: its point, heading and text.
struct want_sign {
    float x, z, heading;
    std::string text;
};

// The calls of the expected signs built one by one, on the flat ground.
RecordingReceiver expected_signs(const std::vector<want_sign>& signs)
{
    RecordingReceiver out;
    out.extrude_patch(REN_patch_begin_state, REN_list_triangles, nullptr, nullptr, nullptr, nullptr,
                      nullptr, 0, 0, -1);
    out.extrude_patch(REN_patch_reset, 0, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, -1);
    for (const want_sign& s : signs)
        REN_extrude_sign(s.x, 0, s.z, s.heading, 0, 0, s.text.c_str(), &out);
    return out;
}

void expect_same_calls(const RecordingReceiver& got, const RecordingReceiver& want)
{
    ASSERT_EQ(got.calls.size(), want.calls.size());
    for (size_t i = 0; i < got.calls.size(); ++i) {
        const RecordedPatch &g = got.calls[i], &w = want.calls[i];
        ASSERT_EQ(g.type, w.type) << "call " << i;
        ASSERT_EQ(g.count, w.count) << "call " << i;
        ASSERT_EQ(g.xyz.size(), w.xyz.size()) << "call " << i;
        for (size_t k = 0; k < g.xyz.size(); ++k)
            ASSERT_NEAR(g.xyz[k], w.xyz[k], 1e-2) << "call " << i << " value " << k;
        ASSERT_EQ(g.st, w.st) << "call " << i;
    }
}

// Distance-remaining signs north (z -21) and south (z 21) of a runway along
// z = 0 from x = 0, heading 90.
std::vector<want_sign> two_sided(const std::vector<std::pair<int, int>>& numbers)
{
    std::vector<want_sign> out;
    for (size_t i = 0; i < numbers.size(); ++i) {
        const float x = (i + 1) * 304.8f;
        const std::string text =
            "{@B}" + std::to_string(numbers[i].first) + "{@@}" + std::to_string(numbers[i].second);
        out.push_back({x, -21, 90, text});
        out.push_back({x, 21, 90, text});
    }
    return out;
}

std::vector<want_sign> one_sided(float length, int top)
{
    std::vector<want_sign> out;
    for (int n = top; n >= 1; --n) {
        const std::string text = "{@B}" + std::to_string(n);
        const float d = n * 304.8f;
        out.push_back({d, -21, 270, text});
        out.push_back({d, 21, 270, text});
        out.push_back({length - d, 21, 90, text});
        out.push_back({length - d, -21, 90, text});
    }
    return out;
}

struct distance_case {
    const char* name;
    float length;
    std::vector<want_sign> signs;
};

TEST_F(Parts, DistanceRemainingSignsEveryThousandFeet)
{
    const distance_case cases[] = {
        {"1524 m: two-sided", 1524, two_sided({{4, 1}, {3, 2}, {2, 3}, {1, 4}})},
        {"5500 ft: one-sided", 5500 * 0.3048f, one_sided(5500 * 0.3048f, 5)},
        {"2500 m: one-sided", 2500, one_sided(2500, 8)},
        {"3048 m: two-sided", 3048,
         two_sided({{9, 1}, {8, 2}, {7, 3}, {6, 4}, {5, 5}, {4, 6}, {3, 7}, {2, 8}, {1, 9}})},
        {"4000 m: no number above 9", 4000, one_sided(4000, 9)},
        {"under 1000 ft", 280, {}},
        // The remainder's bounds, 101 and 899 ft, take the single-sided
        // signs; 100 and 900 ft the shared row.
        {"3100 ft: two-sided",
         3100.5f * 0.3048f,
         {{304.8f, -21, 90, "{@B}2{@@}1"},
          {304.8f, 21, 90, "{@B}2{@@}1"},
          {609.6f, -21, 90, "{@B}1{@@}2"},
          {609.6f, 21, 90, "{@B}1{@@}2"},
          {914.4f, -21, 270, "{@B}3"},
          {914.4f, 21, 270, "{@B}3"}}},
        {"3101 ft: one-sided", 3101.5f * 0.3048f, one_sided(3101.5f * 0.3048f, 3)},
        {"3899 ft: one-sided", 3899.5f * 0.3048f, one_sided(3899.5f * 0.3048f, 3)},
        {"3900 ft: two-sided", 3900.5f * 0.3048f, two_sided({{3, 1}, {2, 2}, {1, 3}})},
    };
    vec_apt[0].rwys.resize(1);
    vec_apt[0].rwys[0].encode(rwy_surface_asphalt, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                              0, 0, 0, 0, 0);
    for (const distance_case& c : cases) {
        SCOPED_TRACE(c.name);
        REN_airport_t apt;
        add_runway(apt, 0, c.length, 30);
        expect_same_calls(run(apt, 1950, 136), expected_signs(c.signs));
    }
}

TEST_F(Parts, TenThousandFeetAndMoreShareTwoSidedSignsFromNineDown)
{
    // 4572 m (15000 ft): stations 1000 to 14000 ft; 9 at 6000 ft from end
    // 1 (front), then only the backs, 9 down to ... seen from end 0.
    vec_apt[0].rwys.resize(1);
    vec_apt[0].rwys[0].encode(rwy_surface_asphalt, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                              0, 0, 0, 0, 0);
    REN_airport_t apt;
    add_runway(apt, 0, 4572, 30);
    std::vector<want_sign> want;
    for (int k = 1; k <= 14; ++k) {
        const int a = 15 - k, b = k;
        std::string text;
        float heading = 90;
        if (a <= 9 && b <= 9)
            text = "{@B}" + std::to_string(a) + "{@@}" + std::to_string(b);
        else if (a <= 9)
            text = "{@B}" + std::to_string(a);
        else if (b <= 9) {
            text = "{@B}" + std::to_string(b);
            heading = 270;
        } else
            continue;
        want.push_back({k * 304.8f, -21, heading, text});
        want.push_back({k * 304.8f, 21, heading, text});
    }
    expect_same_calls(run(apt, 1950, 136), expected_signs(want));
}

TEST_F(Parts, ARunwayOfHostileLengthEndsItsStations)
{
    // Its first nine stations carry the distance from end 0; the walk
    // towards its far end stops long before.
    vec_apt[0].rwys.resize(1);
    vec_apt[0].rwys[0].encode(rwy_surface_asphalt, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                              0, 0, 0, 0, 0);
    REN_airport_t apt;
    add_runway(apt, 0, 1e30f, 30);
    std::vector<want_sign> want;
    for (int k = 1; k <= 9; ++k) {
        want.push_back({k * 304.8f, -21, 270, "{@B}" + std::to_string(k)});
        want.push_back({k * 304.8f, 21, 270, "{@B}" + std::to_string(k)});
    }
    expect_same_calls(run(apt, 1950, 136), expected_signs(want));
}

TEST_F(Parts, EndSignsAndAirportFileSigns)
{
    // Runway 0: 1000 m, ends "09L" and "" with end signs; runway 1 a
    // helipad, runway 2 a sea lane, both asking for every sign; runway 3
    // crosses the north end sign's point, an old taxiway the south one's.
    vec_apt[0].rwys.resize(4);
    auto& rwys = vec_apt[0].rwys;
    rwys[0].encode(rwy_surface_asphalt, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                   0);
    std::snprintf(rwys[0].name[0], sizeof rwys[0].name[0], "09L");
    rwys[1].encode(rwy_surface_asphalt, 0, 0, 0, 0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                   0);
    rwys[2].encode(rwy_surface_asphalt, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                   0);
    rwys[3].encode(rwy_surface_asphalt, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                   0);
    for (int i = 1; i <= 2; ++i)
        rwys[(size_t)i].name[0][0] = (char)('H' + i);
    // Two signs of the airport file: one 0.001 degree north of the
    // reference point, one off the ground.
    vec_sign_struct sign;
    sign.lat = 34.501;
    sign.lon = -117.5;
    sign.psi = 30;
    sign.size = 2;
    sign.text = "{@Y}A|{@R}09L";
    vec_apt[0].signs = {sign, sign};
    vec_apt[0].signs[1].lat = 35;
    vec_apt[0].ele_mtr = 100;

    REN_airport_t apt;
    add_runway(apt, 0, 1000, 30);
    add_runway(apt, 1, 1000, 30);
    add_runway(apt, 2, 1000, 30);
    REN_runway_t& cross = add_runway(apt, 3, 0, 30);
    set_corners(cross.corners, -10, 10, -30, -16); // holds (0, -19)
    cross.width = cross.length = 20;
    apt.pavements.resize(1);
    set_corners(apt.pavements[0].corners, -10, 10, 16, 30); // holds (0, 19)

    RecordingReceiver want = expected_signs({{0, 19, 0, "{@R}09L"}});
    double p[3];
    geoid.lle_to_local(34.501, -117.5, 100, p);
    EXPECT_NEAR(p[2], -111, 1);
    REN_extrude_sign((float)p[0], 0, (float)p[2], 30, 0, 2, "{@Y}A|{@R}09L", &want);
    REN_signs_init();
    RecordingReceiver got = run(apt, 1950, 136);
    expect_same_calls(got, want);
}

TEST_F(Parts, EachEndsNameSignsFaceAlongTheRunwaySeenFromThatEnd)
{
    // Runway 0 named at end 1 only: its signs stand level with end 1's
    // threshold, 4 m outside each edge, the one on end 1's left facing
    // H - 90 and the other H + 90: each faces as end 0's sign on its side.
    vec_apt[0].rwys.resize(1);
    vec_rwy_struct& rwy = vec_apt[0].rwys[0];
    rwy.encode(rwy_surface_asphalt, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    std::snprintf(rwy.name[1], sizeof rwy.name[1], "27R");
    REN_airport_t apt;
    add_runway(apt, 0, 1000, 30);
    expect_same_calls(run(apt, 1950, 136),
                      expected_signs({{1000, 19, 0, "{@R}27R"}, {1000, -19, 180, "{@R}27R"}}));

    // Both ends named: end 0's pair first.
    std::snprintf(rwy.name[0], sizeof rwy.name[0], "09L");
    expect_same_calls(run(apt, 1950, 136), expected_signs({{0, -19, 180, "{@R}09L"},
                                                           {0, 19, 0, "{@R}09L"},
                                                           {1000, 19, 0, "{@R}27R"},
                                                           {1000, -19, 180, "{@R}27R"}}));
}

} // namespace
