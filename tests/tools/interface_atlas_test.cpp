/*
 * Draws the interface atlas in memory from the fonts in the tools' data folder and checks its
 * texels against the layout tables that place cells, glyphs, swatches, bars and panels. One
 * drawing serves all the tests: the first to ask for it makes it, and afterwards it is only read,
 * so their order does not matter. Texels are addressed as (s, t), with t counting up from the
 * bottom row.
 */
#include "mkdemo/art/interface_art.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

struct drawn_atlas {
    art_font prop, mono;
    art_image img;
};

// Drawn once for all the tests of this file.
const drawn_atlas& atlas()
{
    // A function-local static runs the lambda at the first call only. If the fonts fail to load,
    // the failure is recorded in whichever test called first, and drawing still goes on.
    static const drawn_atlas a = [] {
        drawn_atlas d;
        std::string err;
        std::string dir = std::string(VELDMARK_TOOLS_DATA_DIR) + "/font/";
        EXPECT_EQ(ART_load_interface_fonts(dir, &d.prop, &d.mono, &err), 0) << err;
        d.img = ART_draw_interface(d.prop, d.mono);
        return d;
    }();
    return a;
}

bool same(art_rgba a, art_rgba b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Relative luminance: each channel is taken from its sRGB curve to linear light, then weighted.
// The weights sum to 1, so black gives 0 and white 1. Alpha is ignored.
float luminance(art_rgba c)
{
    auto lin = [](unsigned char v) {
        float f = v / 255.0f;
        return f <= 0.04045f ? f / 12.92f : std::pow((f + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}

// The order of the arguments does not matter: equal colours give 1, black and white 1.05 / 0.05 =
// 21. The added 0.05 also keeps the divisor above zero.
float contrast(art_rgba a, art_rgba b)
{
    float la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

} // namespace

TEST(InterfaceAtlas, IsTheAtlasSize)
{
    EXPECT_EQ(atlas().img.w, ATL_SIZE);
    EXPECT_EQ(atlas().img.h, ATL_SIZE);
}

TEST(InterfaceAtlas, PaintsEveryCellAndNothingElse)
{
    const art_image& img = atlas().img;
    std::vector<char> in_cell((size_t)ATL_SIZE * ATL_SIZE, 0);
    for (const atlas_cell_t& c : ATL_all_cells()) {
        // A shared cell need not be painted and does not mark its texels, so paint that lies in a
        // shared cell alone counts as stray.
        if (c.flags & ATL_CELL_SHARED) continue;
        int painted = 0;
        // Stopping at ATL_SIZE keeps the index inside in_cell for a cell that reaches past the top
        // row.
        for (int t = c.r.t0; t < std::min(c.r.t1, (int)ATL_SIZE); ++t)
            for (int s = c.r.s0; s < c.r.s1; ++s) {
                in_cell[(size_t)t * ATL_SIZE + s] = 1;
                if (ART_get(img, s, t).a) ++painted;
            }
        EXPECT_GT(painted, 0) << c.name << " is empty";
    }
    // Every stray texel is counted but only the first five are reported: stray++ is reached only
    // when the texel is painted and outside the marked cells.
    int stray = 0;
    for (int t = 0; t < ATL_SIZE; ++t)
        for (int s = 0; s < ATL_SIZE; ++s)
            if (!in_cell[(size_t)t * ATL_SIZE + s] && ART_get(img, s, t).a && stray++ < 5)
                ADD_FAILURE() << "paint outside every cell at " << s << ", " << t;
    EXPECT_EQ(stray, 0);
}

TEST(InterfaceAtlas, GlyphsStandInTheirCells)
{
    const drawn_atlas& a = atlas();
    const art_rgba white = {255, 255, 255, 255};
    for (const art_font* font : {&a.prop, &a.mono}) {
        int x0 = font->mono ? ATL_FONT_MONO_X0 : ATL_FONT_PROP_X0;
        for (int r = 0; r < ATL_FONT_ROWS; ++r)
            for (int c = 0; c < ATL_FONT_COLUMNS; ++c) {
                if (!atlas_font_grid[r][c]) continue; // past the last row's cells
                const art_glyph& g = font->glyph[atlas_font_grid[r][c]];
                for (int row = 0; row < ATL_FONT_CELL_H; ++row)
                    for (int col = 0; col < ATL_FONT_CELL_W; ++col) {
                        // Glyph rows run from the top; atlas t counts up from the cell's bottom.
                        art_rgba p =
                            ART_get(a.img, x0 + c * ATL_FONT_CELL_W + col,
                                    ATL_FONT_Y0 + r * ATL_FONT_CELL_H + ATL_FONT_CELL_H - 1 - row);
                        // Ink must be exactly opaque white; a blank texel is judged by alpha
                        // alone, whatever its colour.
                        if (g.ink[row][col])
                            EXPECT_TRUE(same(p, white));
                        else
                            EXPECT_EQ(p.a, 0);
                    }
            }
    }
    // The blank cell (0, 0), which every byte without a glyph shows, is empty.
    for (int x0 : {(int)ATL_FONT_PROP_X0, (int)ATL_FONT_MONO_X0})
        for (int t = 0; t < ATL_FONT_CELL_H; ++t)
            for (int s = 0; s < ATL_FONT_CELL_W; ++s)
                EXPECT_EQ(ART_get(a.img, x0 + s, t).a, 0);
}

TEST(InterfaceAtlas, SwatchesHoldTheInterfaceColours)
{
    for (const atlas_swatch_t& w : atlas_swatches) {
        SCOPED_TRACE(w.palette);
        art_rgba want;
        ASSERT_EQ(ART_swatch_colour(w.palette, &want), 1);
        EXPECT_EQ(want.a, 255);
        atlas_rect_t r = ATL_swatch_rect(w);
        for (int t = r.t0; t < r.t1; ++t)
            for (int s = r.s0; s < r.s1; ++s)
                EXPECT_TRUE(same(ART_get(atlas().img, s, t), want));
    }
    art_rgba none;
    EXPECT_EQ(ART_swatch_colour(0x26, &none), 0); // 38 is the mean of two others
}

TEST(InterfaceAtlas, TextColoursReadOnTheirSurfaces)
{
    // Each interface text colour against the middle of what it is drawn on.
    const atlas_panel_t &p11 = *ATL_panel(11), &p14 = *ATL_panel(14), &p15 = *ATL_panel(15),
                        &p16 = *ATL_panel(16), &p17 = *ATL_panel(17);
    const atlas_bar_t &b0 = *ATL_bar(0), &b2 = *ATL_bar(2), &b3 = *ATL_bar(3), &b9 = *ATL_bar(9),
                      &b10 = *ATL_bar(10);
    // Each s, t names one texel of the surface. In the bars sampled at k + 1 it lies in the
    // repeated middle, so it stands for that whole run at its height.
    static const struct {
        const char* what;
        int palette;
        int s, t;
    } cases[] = {
        {"label on a screen", 0x2a, p11.s0 + 50, p11.t0 + 50},
        {"screen title in its band", 0x27, p11.s0 + 50, p11.t0 + 85},
        {"title on a panel", 0x2e, p15.s0 + 50, p15.t0 + 50},
        {"help text", 0x2e, p14.s0 + 50, p14.t0 + 50},
        {"field text", 0x2c, b9.s0 + b9.k + 1, b9.t0 + 13},
        {"list text", 0x2c, p16.s0 + 34, p16.t0 + 34},
        {"button label", 0x2a, b2.s0 + b2.k + 1, b2.t0 + 13},
        {"lit button label", 0x2a, b3.s0 + b3.k + 1, b3.t0 + 13},
        {"chosen tab label", 0x28, ATL_TAB_SELECTED.s0 + 49, ATL_TAB_SELECTED.t0 + 13},
        {"tab label", 0x29, ATL_TAB.s0 + 49, ATL_TAB.t0 + 13},
        {"menu title", 0x25, b0.s0 + 50, b0.t0 + 16},
        {"menu item", 0x25, p17.s0 + 21, p17.t0 + 26},
        {"choice text", 0x25, b10.s0 + 30, b10.t0 + 11},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        art_rgba text, ground = ART_get(atlas().img, k.s, k.t);
        ASSERT_EQ(ART_swatch_colour(k.palette, &text), 1);
        // contrast() leaves out alpha, so its ratio holds only on an opaque ground.
        EXPECT_EQ(ground.a, 255);
        // WCAG level AA asks at least 4.5 of normal-size text.
        EXPECT_GE(contrast(text, ground), 4.5f);
    }
}

TEST(InterfaceAtlas, RepeatedPartsTileWithoutSeams)
{
    const art_image& img = atlas().img;
    // Bars: every column of the repeated middle equals its first column.
    for (int i = 0; i < atlas_bar_count; ++i) {
        const atlas_bar_t& b = atlas_bars[i];
        SCOPED_TRACE("bar " + std::to_string(b.style));
        // Column k is the reference, so the comparison starts at k + 1 and ends before m.
        for (int t = b.t0; t < std::min(b.t0 + b.h, (int)ATL_SIZE); ++t)
            for (int s = b.s0 + b.k + 1; s < b.s0 + b.m; ++s)
                ASSERT_TRUE(same(ART_get(img, s, t), ART_get(img, b.s0 + b.k, t)))
                    << s << ", " << t;
    }
    // Panels: the middle texels, which edges and fill repeat, are alike
    // along both directions.
    for (int i = 0; i < atlas_panel_count; ++i) {
        const atlas_panel_t& p = atlas_panels[i];
        if (p.slot != ATL_SLOT) continue;
        SCOPED_TRACE("panel " + std::to_string(p.style));
        // The middle runs from 0.4 e to 0.6 e, rounded outwards: an e of 32 would give 12.8 and
        // 19.2, so m0 = 12, m1 = 20, and texels 13 to 19 are compared with texel 12.
        const int m0 = (int)std::floor(0.4f * p.e), m1 = (int)std::ceil(p.e - 0.4f * p.e);
        for (int a = 0; a < p.e; ++a)
            for (int m = m0 + 1; m < m1; ++m) {
                // Here a is a row whose columns are compared; in the second check it is a column
                // whose rows are.
                ASSERT_TRUE(
                    same(ART_get(img, p.s0 + m, p.t0 + a), ART_get(img, p.s0 + m0, p.t0 + a)));
                ASSERT_TRUE(
                    same(ART_get(img, p.s0 + a, p.t0 + m), ART_get(img, p.s0 + a, p.t0 + m0)));
            }
    }
    // The vertical bar's middle rows.
    for (int t = ATL_VBAR.t_middle + 1; t < ATL_VBAR.t_top; ++t)
        for (int s = ATL_VBAR.s0; s < ATL_VBAR.s1; ++s)
            ASSERT_TRUE(same(ART_get(img, s, t), ART_get(img, s, ATL_VBAR.t_middle)));
}

TEST(InterfaceAtlas, BarsPastTheTopLookTheSameClamped)
{
    // Styles 0 and 1 are sampled one row past the top, which the texture's
    // edge clamp answers with the top row again: that row repeats the one
    // below it, so the doubled row changes nothing.
    for (int style : {0, 1}) {
        const atlas_bar_t& b = *ATL_bar(style);
        // All a columns are compared, not only the repeated middle, and EXPECT lets a failing run
        // list each column that differs.
        for (int s = b.s0; s < b.s0 + b.a; ++s)
            EXPECT_TRUE(
                same(ART_get(atlas().img, s, ATL_SIZE - 1), ART_get(atlas().img, s, ATL_SIZE - 2)))
                << "style " << style << " column " << s;
    }
}
