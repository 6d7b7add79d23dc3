/*
 * Checks a colour table built on its own, then the shared colr once a GL context can show what it
 * sets. The table tests build their own colr_class and read its arrays, so the one global they
 * change, ren, is guarded. The drawing tests set up colr, ren and mnw first, make the drawing
 * call, and read the result from the GL state, from captured primitives or from the redraw
 * requests it leaves.
 */
#include "ui/palette.h"

#include "foundation/globals.h"
#include "foundation/redraw.h"
#include "foundation/xtime.h"
#include "ui_fixture.h"
#include "test_support.h"

#include <GL/gl.h>

namespace
{

using Palette = UiGL;

// A sample of entries across the table, not the whole of it. Before spectrum_init has run, the
// ramp is still zero where it is checked, while the light colour starts at 1, which tints nothing.
TEST(PaletteTable, ConstructedEntries)
{
    colr_class c;
    const struct {
        int i;
        float r, g, b;
    } cases[] = {
        {0, 1, 1, 1},        {1, 0.8f, 0, 0},
        {10, 0, 0.8f, 0},    {11, 0, 0, 0},
        {17, 0, 0, 0.6f},    {20, 0.9f, 0.9f, 1},
        {33, 0, 0, 0},       {47, 0, 0, 0},
        {59, 0.5f, 0.3f, 0}, {74, 0.49f, 0.43f, 0.24f},
        {75, 0, 0, 0},       {83, 1, 1, 1},
        {97, 1, 1, 0.9f},    {99, 0, 0, 0},
    };
    for (const auto& e : cases) {
        EXPECT_FLOAT_EQ(c.rgb[e.i][0], e.r) << e.i;
        EXPECT_FLOAT_EQ(c.rgb[e.i][1], e.g) << e.i;
        EXPECT_FLOAT_EQ(c.rgb[e.i][2], e.b) << e.i;
    }
    EXPECT_EQ(c.lite_rgb[0], 1.0f);
    EXPECT_EQ(c.spectrum[500][0], 0.0f);
}

// The drawing-colour rule, read back as the GL's current colour. A colour set
// with three components leaves alpha 1 whatever it was before.
TEST_F(Palette, DrawingColourRule)
{
    const struct {
        int i;
        float alpha, global_alpha;
        int night;
        float lite;
        float r, g, b, a;
    } cases[] = {
        {0, 1.0f, 1, 0, 1, 1, 1, 1, 1},
        {12, 0.5f, 1, 0, 1, 0, 0, 0, 0.5f},
        {1, 0.995f, 1, 0, 1, 0.8f, 0, 0, 1},    // above 0.99: opaque
        {1, 0.99f, 1, 0, 1, 0.8f, 0, 0, 0.99f}, // 0.99 itself keeps its alpha
        {0, 1.0f, 0.5f, 0, 1, 1, 1, 1, 0.5f},   // times the global alpha
        {1, 1.0f, 1, 1, 1, 0, 0.8f, 0, 1},      // night vision
        {12, 1.0f, 1, 1, 1, 0, 0.01f, 0, 1},
        {0, 1.0f, 1, 1, 1, 0, 1, 0, 1},
        {44, 1.0f, 1, 0, 0.5f, 0.1f, 0.2f, 0.3f, 1}, // tinted by the light colour
        {45, 1.0f, 1, 0, 0.5f, 0.2f, 0.4f, 0.6f, 1}, // never tinted
    };
    for (const auto& c : cases) {
        // Entries 44 and 45 get the same colour, so half light separates them: 0.2 times 0.5 reads
        // back as 0.1 from 44 and stays 0.2 from 45.
        colr.assign(44, 0.2f, 0.4f, 0.6f);
        colr.assign(45, 0.2f, 0.4f, 0.6f);
        colr.lite_rgb[0] = colr.lite_rgb[1] = colr.lite_rgb[2] = c.lite;
        ren.global_alpha = c.global_alpha;
        // Night vision moves the colour into green: a red of 0.8 comes back as a green of 0.8, and
        // black as a green of 0.01.
        ren.night_vision = c.night;
        // An alpha of 0.3 beforehand gives the opaque rows their meaning: they read 1 only if the
        // call sets alpha anew.
        glColor4f(0.3f, 0.3f, 0.3f, 0.3f);
        colr.set_gl_col(c.i, c.alpha);
        float got[4];
        current_colour(got);
        SCOPED_TRACE(testing::Message() << "index " << c.i << " alpha " << c.alpha);
        EXPECT_NEAR(got[0], c.r, 1e-5);
        EXPECT_NEAR(got[1], c.g, 1e-5);
        EXPECT_NEAR(got[2], c.b, 1e-5);
        EXPECT_NEAR(got[3], c.a, 1e-5);
    }
}

TEST(PaletteLights, InterfaceLightsAndLitColour)
{
    colr_class c;
    state_guard keep(ren);
    c.lite_rgb[0] = 0.5f, c.lite_rgb[1] = 0.9f, c.lite_rgb[2] = 0.75f;
    // Raises a channel below 0.75 to that floor and leaves a brighter one: 0.5 becomes 0.75, 0.9
    // stays. The first set_lit_col below works from these lights, so the order of the calls
    // matters.
    c.set_lites_for_interface();
    EXPECT_FLOAT_EQ(c.lite_rgb[0], 0.75f);
    EXPECT_FLOAT_EQ(c.lite_rgb[1], 0.9f);

    ren.lit_level_1 = 0.8f;
    ren.lit_level_2 = 0.3f;
    // Type 0 takes the larger of lit_level_1 and the channel's light: red max(0.8, 0.75) = 0.8,
    // green max(0.8, 0.9) = 0.9. Type 1 takes lit_level_1 alone, so green falls to 0.8, and type 2
    // takes lit_level_2.
    c.set_lit_col(0);
    EXPECT_FLOAT_EQ(c.rgb[47][0], 0.8f);
    EXPECT_FLOAT_EQ(c.rgb[47][1], 0.9f);
    c.set_lit_col(1);
    EXPECT_FLOAT_EQ(c.rgb[47][1], 0.8f);
    c.set_lit_col(2);
    EXPECT_FLOAT_EQ(c.rgb[47][2], 0.3f);
}

TEST(PaletteDeathTest, BadLitColourTypeIsFatal)
{
    colr_class c;
    // The call ends the process, so EXPECT_EXIT runs it in a child and matches the exit code and
    // the text on stderr.
    EXPECT_EXIT(c.set_lit_col(3), testing::ExitedWithCode(1), "bad col_type!");
}

TEST(PaletteRamp, SpectrumModes)
{
    colr_class c;
    c.spectrum_init(0);
    const struct {
        int i;
        float r, g, b;
    } mode0[] = {
        {0, 1, 0, 0},           {100, 1, 0.16f, 0.04f},   {500, 0.5f, 1, 0},
        {750, 0, 0.25f, 0.75f}, {999, 0.796f, 0, 0.801f},
    };
    for (const auto& e : mode0) {
        EXPECT_NEAR(c.spectrum[e.i][0], e.r, 1e-4) << e.i;
        EXPECT_NEAR(c.spectrum[e.i][1], e.g, 1e-4) << e.i;
        EXPECT_NEAR(c.spectrum[e.i][2], e.b, 1e-4) << e.i;
    }
    c.spectrum_init(2);
    EXPECT_FLOAT_EQ(c.spectrum[250][0], 0);
    EXPECT_FLOAT_EQ(c.spectrum[250][1], 0.25f);
    c.spectrum_init(7);
    EXPECT_FLOAT_EQ(c.spectrum[250][1], 0.25f);
}

// The legend's points: 250 of them, 4 units apart, coloured from the ramp
// measured from lo toward hi, whichever is larger.
TEST_F(Palette, LegendPointsTakeTheRampFromLow)
{
    // Red holds the index over 1000, so the red of a drawn point tells which ramp entry it took.
    for (int i = 0; i < colr_spectrum_count; ++i)
        colr.spectrum[i][0] = (float)i / 1000, colr.spectrum[i][1] = 0, colr.spectrum[i][2] = 1;
    mnw.scr_ox = 10;
    mnw.scr_oy = -200;
    // The second pass swaps the ends, lo 10 and hi 0, for a span of -10; the points must still
    // start at ramp entry 0.
    for (float lo : {0.0f, 10.0f}) {
        float hi = 10 - lo;
        std::vector<fb_prim> points;
        for (const fb_prim& p : capture([&] { colr.spectrum_plotscale(5, 0, lo, hi); }))
            if (p.kind == fb_prim::point) points.push_back(p);
        ASSERT_EQ(points.size(), 250u);
        // x is 10 + 5. Point 125 lies 125 * 4 = 500 up, less the 200 of scr_oy, so at 300, and
        // takes ramp entry 500, a red of 0.5.
        EXPECT_NEAR3(points[125].v[0].x, 15);
        EXPECT_NEAR3(points[125].v[0].y, 300);
        EXPECT_NEAR(points[125].v[0].r, 0.5f, 1e-3);
        EXPECT_NEAR(points[0].v[0].r, 0.0f, 1e-3);
        EXPECT_NEAR(points[249].v[0].r, 0.996f, 1.5e-3);
        EXPECT_EQ(colr.scale_lo, lo);
        EXPECT_EQ(colr.scale_hi, hi);
        EXPECT_EQ(colr.scale_span, hi - lo);
    }
    float size = 0;
    glGetFloatv(GL_POINT_SIZE, &size);
    EXPECT_EQ(size, 1.0f);
}

} // namespace

// The blinking entries change with the clock: drawing in one asks for a
// frame once the least period between frames drawn for pictures that change
// with time has passed, drawing in a fixed entry does not.
TEST_F(Palette, BlinkingEntriesAskForTheNextFrame)
{
    const struct {
        int entry, asks;
    } cases[] = {{colr_blink_first - 1, 0},
                 {colr_blink_first, 1},
                 {colr_blink_last, 1},
                 {colr_blink_last + 1, 0},
                 {44, 0}};
    for (const auto& c : cases) {
        // Drops what the row before asked for.
        REDRAW_init();
        colr.set_gl_col(c.entry, 1.0f);
        const double now = xtim.sec_since_start;
        // Too early for a frame, and this take must leave the request standing, since the next one
        // expects it a period later.
        EXPECT_EQ(REDRAW_take(now, now), 0) << c.entry;
        EXPECT_EQ(REDRAW_take(now + redraw_min_period, now), c.asks) << c.entry;
    }
}
