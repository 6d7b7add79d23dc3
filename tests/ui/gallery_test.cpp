// A gallery of every font, bar, panel, tab, widget piece, file icon and map
// symbol of the interface atlas, drawn by the drawing code into a 1024 x 768
// window and written as "gallery.png" into the test's folder (and into the
// folder named by VELDMARK_GALLERY_DIR when that is set, to look at it).
#include "foundation/globals.h"
#include "gfx/image_io.h"
#include "gfx/texture_manager.h"
#include "ui/atlas_cells.h"
#include "ui/draw2d.h"
#include "ui/labels.h"
#include "ui/text.h"
#include "ui_fixture.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

namespace
{

class Gallery : public UiGL
{
  protected:
    Gallery() : UiGL(1024, 768) {}

    void SetUp() override
    {
        UiGL::SetUp();
        plain_view();
        take_interface_colours();
    }

    // The interface colours from the atlas's swatches, as start-up takes
    // them; 38 is the mean of 34 and 37.
    void take_interface_colours()
    {
        std::vector<unsigned char> px(ATL_SIZE * ATL_SIZE * 4);
        glBindTexture(GL_TEXTURE_2D, ATL_SLOT);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        tman.reset_bind();
        for (const atlas_swatch_t& w : atlas_swatches) {
            const unsigned char* p = &px[((size_t)w.y * ATL_SIZE + w.x) * 4];
            colr.assign(w.palette, p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f);
        }
        for (int c = 0; c < 3; ++c)
            colr.rgb[38][c] = (colr.rgb[34][c] + colr.rgb[37][c]) / 2;
    }

    std::vector<unsigned char> read_window()
    {
        std::vector<unsigned char> px((size_t)gl.width() * gl.height() * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, gl.width(), gl.height(), GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    }

    // The bytes of a row of the cell table (the last row ends after its cells).
    std::string font_row(int r)
    {
        return std::string((const char*)atlas_font_grid[r],
                           strnlen((const char*)atlas_font_grid[r], ATL_FONT_COLUMNS));
    }
};

// An atlas rectangle drawn at its own size with its lower-left corner at (x, y).
void cell_at(const atlas_rect_t& r, float x, float y, int colour = 0)
{
    float hw = (r.s1 - r.s0) / 2.0f, hh = (r.t1 - r.t0) / 2.0f;
    BTN_util_element(x + hw, y + hh, r.s0 + hw, r.t0 + hh, hw, hh, colour);
}

void draw_gallery()
{
    stls[0] = "Interface gallery";
    BTN_fillwin(1, 1);
    const char* tabs[5] = {"Facade", "Forest", "Roads", "Terrain", "Degree view"};
    int tab = 1;
    for (int c = 0; c < 5; ++c)
        BTN_tab(c, 0, &tab, c, tabs[c]);

    // Fonts: every cell of the table in each charset, then running text.
    BTN_frame2(15, 20, 470, 984, 210, "Fonts");
    for (int r = 0; r < ATL_FONT_ROWS; ++r) {
        std::string row((const char*)atlas_font_grid[r],
                        strnlen((const char*)atlas_font_grid[r], ATL_FONT_COLUMNS));
        float y = 650 - 14 * r;
        OGL_string(42, 30, y, row, OGL_nowrap, 100);
        OGL_string(44, 220, y, row, OGL_nowrap, 101);
        OGL_string(44, 380, y, row, OGL_nowrap, 102);
    }
    OGL_string(42, 30, 560,
               "The quick brown fox jumps over the lazy dog. Pack my box with "
               "five dozen liquor jugs!",
               OGL_nowrap, 100);
    OGL_string(46, 30, 545, "Wall height: 12.5 m | Texture (u/v) = [0..1] #7 @ 100% & more",
               OGL_nowrap, 100);
    OGL_string(42, 30, 530,
               "A wrapped paragraph breaks after spaces, hyphens, slashes and "
               "colons: it measures the next word at six units a byte.",
               300, 100);
    OGL_string(44, 620, 640, "ROAD-NET 1234 / layer 60", OGL_nowrap, 101);
    OGL_number(44, 620, 620, 1234.5f, 6, 1, 102);
    OGL_number(44, 720, 620, -3, 3, 0, 102);
    OGL_number(44, 800, 620, 12345, 3, 0, 102);
    OGL_number(44, 620, 600, 0.25f, 4, 2, 101);
    OGL_number(44, 700, 600, 1234567, 9, 0, 101);

    // Bars, each with its style as a label.
    BTN_frame2(15, 20, 250, 480, 200, "Bars");
    const struct {
        int style;
        float x, y, w;
    } bars[] = {{0, 180, 410, 200}, {1, 410, 410, 160}, {2, 130, 380, 80},  {3, 250, 380, 80},
                {4, 150, 352, 120}, {5, 300, 352, 80},  {7, 150, 325, 120}, {8, 300, 325, 60},
                {9, 150, 298, 100}, {10, 330, 298, 100}};
    for (const auto& b : bars) {
        BTN_frame1(b.style, b.x, b.y, b.w, 0);
        BTN_util_draw_label(b.x - b.w / 2 - 8, b.y - 4, 0, std::to_string(b.style), 0);
    }
    OGL_string(44, 110, 294, "12.5", OGL_nowrap, 102);
    OGL_string(37, 290, 294, "Choice", OGL_nowrap, 100);
    OGL_string(40, 110, 376, "Apply", OGL_nowrap, 100);
    BTN_frame0(6, 460, 320, 100);
    BTN_frame0(6, 485, 300, 40);
    BTN_util_draw_label(180, 270, 0, "Texture width", 0);
    BTN_util_draw_boxed_button(220, 272, 60, 0, 4);
    BTN_util_draw_label(260, 270, 2, "meters", 0);

    // Panels 12 to 19, titled.
    BTN_frame2(15, 520, 250, 484, 200, "Panels");
    for (int s = 12; s <= 19; ++s) {
        int k = s - 12;
        float x = 540 + 118 * (k % 4), y = 355 - 90 * (k / 4);
        BTN_frame2(s, x, y, 95, 60, "Style " + std::to_string(s));
    }

    // Widget pieces, file icons and map symbols at their own sizes.
    BTN_frame2(15, 20, 30, 984, 200, "Pieces, icons and symbols");
    const atlas_rect_t pieces[] = {
        ATL_CLOSE_BOX,    ATL_CLOSE_BOX_PRESSED, ATL_DIGIT_ARROW_DOWN, ATL_DIGIT_ARROW_UP,
        ATL_CHECK_BOX,    ATL_CHECK_MARK,        ATL_RADIO_BOX,        ATL_RADIO_MARK,
        ATL_MENU_BOX,     ATL_MENU_TICK,         ATL_SUBMENU_ARROW,    ATL_VSLIDER_UP,
        ATL_VSLIDER_KNOB, ATL_VSLIDER_DOWN,      ATL_HSLIDER_KNOB,     ATL_FILE_BUTTON,
        ATL_TAB,          ATL_TAB_SELECTED};
    float x = 40;
    for (const atlas_rect_t& r : pieces) {
        cell_at(r, x, 170);
        x += (r.s1 - r.s0) + 14;
    }
    x = 40;
    for (int type = 0; type < 20; ++type) {
        atlas_rect_t r;
        if (!ATL_file_icon(type, &r)) continue;
        cell_at(r, x, 130);
        x += 30;
    }
    x = 40;
    for (int k = 0; k < atlas_symbol_count; ++k) {
        const atlas_symbol_t& s = atlas_symbols[k];
        if (s.flags & ATL_SYMBOL_LINES) continue;
        const float a = ATL_SIZE;
        float w = (float)abs(s.right - s.left), h = (float)abs(s.top - s.bottom);
        OGL_2dquad(ATL_SLOT, 0, 1, x, 50, s.left / a, s.bottom / a, x, 50 + h, s.left / a,
                   s.top / a, x + w, 50 + h, s.right / a, s.top / a, x + w, 50, s.right / a,
                   s.bottom / a, 1, 5);
        OGL_number(45, x, 40, (float)s.type, 2, 0, 101);
        x += w + 12;
    }
}

TEST_F(Gallery, EveryGlyphShowsInkWithinItsAdvance)
{
    // White glyphs on black, each on its own 12 units apart, a grid row a line.
    for (int charset : {100, 101, 102}) {
        glClear(GL_COLOR_BUFFER_BIT);
        for (int r = 0; r < ATL_FONT_ROWS; ++r)
            for (int c = 0; c < (int)font_row(r).size(); ++c)
                OGL_string(0, 10 + 12 * c, 100 + 20 * r, font_row(r).substr(c, 1), OGL_nowrap,
                           charset);
        std::vector<unsigned char> px = read_window();
        auto lit = [&](int x, int y) { return px[((size_t)y * gl.width() + x) * 4 + 1] > 128; };
        for (int r = 0; r < ATL_FONT_ROWS; ++r)
            for (int c = 0; c < (int)font_row(r).size(); ++c) {
                unsigned char b = atlas_font_grid[r][c];
                int adv = charset == 100 ? ATL_prop_advance(b) : charset == 101 ? 6 : 10;
                int x0 = 10 + 12 * c, y0 = 98 + 20 * r, ink = 0, outside = 0;
                for (int y = y0; y < y0 + ATL_FONT_CELL_H; ++y)
                    for (int x = x0; x < x0 + ATL_FONT_CELL_W; ++x)
                        if (lit(x, y)) (x < x0 + adv ? ink : outside)++;
                SCOPED_TRACE(testing::Message() << "charset " << charset << " byte " << (int)b);
                if (b != ' ') {
                    EXPECT_GT(ink, 0);
                }
                // The proportional glyphs stay inside their advance, so that
                // text set with the advances reads evenly.
                if (charset == 100) {
                    EXPECT_EQ(outside, 0);
                }
            }
    }
}

TEST_F(Gallery, DrawsAndWritesThePicture)
{
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    OGL_plot_back_col();
    draw_gallery();
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);

    // Bar 0 (rows 394 to 419) shows the atlas's top row twice in its top
    // rows, not the atlas's transparent bottom row: it samples the atlas
    // clamped at the top.
    std::vector<unsigned char> px = read_window();
    auto at = [&](int x, int y) {
        const unsigned char* p = &px[((size_t)y * gl.width() + x) * 4];
        return (unsigned)p[0] << 16 | (unsigned)p[1] << 8 | p[2];
    };
    EXPECT_EQ(at(180, 419), at(180, 418));
    EXPECT_NE(at(180, 419), at(180, 421));

    std::string png;
    ASSERT_EQ(IMG_write_png(px.data(), gl.width(), gl.height(), 4, &png), 1);
    EXPECT_EQ(png.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
    TempDir dir;
    dir.write("gallery.png", png);
    if (const char* keep = getenv("VELDMARK_GALLERY_DIR"))
        std::ofstream(std::string(keep) + "/gallery.png", std::ios::binary) << png;
}

// The screen background over the window's background colour: filled by
// whole-window clears, the same pixels as drawn over any window.
TEST_F(Gallery, ScreenBackgroundOverTheBackgroundColour)
{
    stls[0] = "Interface gallery";
    mnw.x_res = gl.width();
    mnw.y_res = gl.height();
    glDisable(GL_SCISSOR_TEST);
    for (int inner : {1, 21, 15}) {
        SCOPED_TRACE(inner);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ASSERT_TRUE(OGL_plot_back_col());
        BTN_fillwin(1, inner);
        const std::vector<unsigned char> drawn = read_window();

        glClear(GL_COLOR_BUFFER_BIT);
        float back[4] = {0, 0, 0, 0};
        ASSERT_TRUE(OGL_plot_back_col(back));
        EXPECT_EQ(back[3], 1.0f);
        BTN_fillwin_over(1, inner, back);
        EXPECT_TRUE(read_window() == drawn);
        EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    }
}

// Panels whose middle, and the caps' parts of the middle's colour, are one
// clear: the caps drawn only around it set the pixels the whole tiles set.
// A stipple of all ones draws every pixel but keeps the clears out, so the
// second picture is of the whole tiles.
TEST_F(Gallery, PanelsClearedInsideTheirCapsMatchTheWholeTiles)
{
    stls[0] = "Interface gallery";
    mnw.x_res = gl.width();
    mnw.y_res = gl.height();
    const struct {
        const char* name;
        std::function<void()> draw;
    } cases[] = {
        {"screen background", [] { BTN_fillwin(1, 1); }},
        {"screen background over its colour",
         [] {
             float back[4] = {0, 0, 0, 0};
             if (OGL_plot_back_col(back))
                 BTN_fillwin_over(1, 1, back);
             else
                 BTN_fillwin(1, 1);
         }},
        {"sub-window", [] { BTN_frame2(13, 100, 100, 300, 200, "Sub"); }},
        {"general panel", [] { BTN_frame2(15, 500, 80, 412, 384, ""); }},
        {"past the window's corner", [] { BTN_frame2(15, 900, 600, 300, 300, ""); }},
    };
    GLubyte solid[128];
    std::fill(solid, solid + 128, 0xff);
    glPolygonStipple(solid);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> pictures[2];
        for (int whole = 0; whole < 2; ++whole) {
            glClearColor(0.3f, 0.1f, 0.2f, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            if (whole) glEnable(GL_POLYGON_STIPPLE);
            c.draw();
            glDisable(GL_POLYGON_STIPPLE);
            pictures[whole] = read_window();
        }
        EXPECT_TRUE(pictures[0] == pictures[1]);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    }
}

} // namespace
