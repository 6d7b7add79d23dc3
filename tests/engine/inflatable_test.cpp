/*
 * Runs the string, paint and draped inflatables one step at a time on a hand-built tile, without a
 * group to queue them. The Tile fixture lays flat ground; a test then fills the tile's definition
 * and bin tables, calls do_inflate_step and counts what a recording receiver or placer was given.
 * Bins are indexed by four times the first cell argument plus the second, so placements have to be
 * filed under the cell that is built. Placements refer to definitions by index, and for paint and
 * draped polygons the layer's base texture picks which are built.
 */
#include "engine/inflatable.h"

#include "assets/obj_model.h"
#include "assets/paint_drape.h"
#include "engine/degree.h"
#include "engine/drape.h"
#include "engine/graphstate.h"
#include "engine/layer.h"
#include "recording_receiver.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

// Turns x, z pairs into x, y, z points at height 0; an odd value at the end is dropped, because
// the loop needs a whole pair.
std::vector<float> flat_path(std::vector<float> xz)
{
    std::vector<float> out;
    for (size_t i = 0; i + 1 < xz.size(); i += 2)
        out.insert(out.end(), {xz[i], 0, xz[i + 1]});
    return out;
}

REN_bezier_placement placement(int def, float param, std::vector<float> xz)
{
    REN_bezier_placement p;
    p.def_index = def;
    p.param = param;
    p.chains = {flat_path(xz)};
    return p;
}

// A tile whose terrain is flat ground over [0, 1000] metres in x and z.
struct Tile : ::testing::Test {
    REN_degree deg;
    void SetUp() override
    {
        REN_install_drape_hooks();
        deg.terrain_tree.reset(6, 0, -10, 0, 1000, 10, 1000);
        // The two triangles meet along the diagonal from (1000, 0) to (0, 1000) and so cover the
        // whole square without a gap.
        float a[9] = {0, 0, 0, 1000, 0, 0, 0, 0, 1000};
        float b[9] = {1000, 0, 0, 1000, 0, 1000, 0, 0, 1000};
        deg.terrain_tree.add_tri(a, 4, 5);
        deg.terrain_tree.add_tri(b, 4, 5);
    }
    // A layer of that number whose state's base texture is tex (0: no state).
    std::unique_ptr<REN_layer> layer(int number, int tex)
    {
        // The layer is built on the tile's pool, so it has to go before deg does; a test's local
        // pointer is destroyed before the fixture.
        auto l = std::make_unique<REN_layer>(&deg.pool);
        l->number = number;
        if (tex) {
            auto* gs = new REN_graphstate_object;
            gs->day_tex = tex;
            l->set_graphics_state(gs);
        }
        return l;
    }
};

// A strip or polygon opens with one begin-state call, so this counts shapes, however many
// primitives they have.
int begin_calls(const RecordingReceiver& r)
{
    int n = 0;
    for (const RecordedPatch& p : r.calls)
        n += p.type == REN_patch_begin_state;
    return n;
}

} // namespace

TEST_F(Tile, EveryKindTakesOneStepPerLayerAndNamesItsTask)
{
    REN_inflatable_string s(&deg, 1, 2);
    REN_inflatable_paint p(&deg, 0, 0);
    REN_inflatable_draped d(&deg, 3, 3);
    auto l = layer(1920, 7);
    for (REN_inflatable* i : {(REN_inflatable*)&s, (REN_inflatable*)&p, (REN_inflatable*)&d}) {
        EXPECT_EQ(i->count_inflate_steps(nullptr, 0), 1);
        EXPECT_EQ(i->count_inflate_steps(l.get(), 3), 1);
        EXPECT_STREQ(i->get_name(), "Building 3-d Lights");
        // An empty cell builds nothing.
        RecordingReceiver rec;
        RecordingPlacer placer;
        i->do_inflate_step(0, l.get(), 0, 1, &rec, &placer);
        EXPECT_TRUE(rec.calls.empty());
        EXPECT_TRUE(placer.placed.empty());
    }
}

TEST_F(Tile, StringStepWithoutALayerBuildsEveryStringOfItsCell)
{
    obj_mod_struct* lamp =
        build_obs_from_geo({0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1},
                           "inflatable_test_lamp");
    REN_obj_string_def def;
    def.groups = {{lamp}};
    def.heading_min = {0};
    def.heading_max = {0};
    deg.string_defs = {def};
    // Cell (2, 1) is bin 2 * 4 + 1 = 9. The 100 m string in bin 0 would show up as extra lamps if
    // the step read beyond its own cell.
    const int cell = 2 * 4 + 1;
    deg.string_bins[cell] = {placement(0, 10, {0, 0, 40, 0}), placement(0, 10, {0, 50, 0, 70})};
    deg.string_bins[0] = {placement(0, 10, {0, 0, 100, 0})}; // another cell
    REN_inflatable_string s(&deg, 2, 1);
    RecordingPlacer placer;
    s.do_inflate_step(0, nullptr, 0, 1, nullptr, &placer);
    EXPECT_EQ(placer.placed.size(), 6u); // 4 along 40 m, 2 along 20 m
}

TEST_F(Tile, PaintStepBuildsTheLayersPaintIndexOfMatchingDefinitions)
{
    REN_line_paint_def two;
    two.texture = 7;
    two.s_left = {0.0f, 0.5f};
    two.s_centre = {0.25f, 0.75f};
    two.s_right = {0.5f, 1.0f};
    two.scale_x = 1;
    two.scale_y = 1;
    REN_line_paint_def other = two;
    other.texture = 8;
    deg.paint_defs = {two, other};
    deg.paint_bins[0] = {placement(0, 0, {10, 10, 90, 10}), placement(1, 0, {10, 20, 90, 20})};
    REN_inflatable_paint p(&deg, 0, 0);
    // Layer 1920 takes paint index 0 and 1921 index 1, so 1919 and 1922 fall off the two ends of a
    // two-strip definition. The left edges at 0.0 and 0.5 tell the strips apart.
    struct Case {
        int number;
        int tex;
        int strips;
        float left_s;
    } cases[] = {
        {1919, 7, 0, 0},    {1920, 7, 1, 0.0f}, {1921, 7, 1, 0.5f}, {1922, 7, 0, 0},
        {1920, 8, 1, 0.0f}, {1920, 9, 0, 0},    {1920, 0, 0, 0}, // no graphics state
    };
    for (const Case& c : cases) {
        auto l = layer(c.number, c.tex);
        RecordingReceiver rec;
        p.do_inflate_step(0, l.get(), 0, 1, &rec, nullptr);
        EXPECT_EQ(begin_calls(rec), c.strips) << c.number << " " << c.tex;
        if (c.strips) {
            EXPECT_EQ(rec.primitives().at(0).s(1), c.left_s) << c.number;
        }
    }
    RecordingReceiver rec;
    p.do_inflate_step(0, nullptr, 0, 1, &rec, nullptr);
    EXPECT_TRUE(rec.calls.empty());
}

TEST_F(Tile, DrapedStepBuildsThePlacementsWhoseTextureMatches)
{
    REN_draped_poly_def a, b;
    a.texture = 7;
    a.layer = 1500; // not the layer's number: only the texture counts
    a.scale_x = a.scale_y = 10;
    b = a;
    b.texture = 8;
    deg.draped_defs = {a, b};
    const std::vector<float> square = {100, 100, 100, 200, 200, 200, 200, 100};
    // Two placements use texture 7 and one texture 8, so a layer with base texture 7 gets two
    // polygons.
    deg.draped_bins[3 * 4 + 2] = {placement(0, 0, square), placement(1, 0, square),
                                  placement(0, 0, square)};
    REN_inflatable_draped d(&deg, 3, 2);
    auto l = layer(100, 7);
    RecordingReceiver rec;
    d.do_inflate_step(0, l.get(), 0, 1, &rec, nullptr);
    EXPECT_EQ(begin_calls(rec), 2);
    EXPECT_FALSE(rec.primitives().empty());
}
