#include "mkdemo/art/interface_art.h"

#include <algorithm>
#include <cmath>

namespace
{

// [SECTION] Colours, all of them palette values

const art_rgba k_clear = {255, 255, 255, 0}; // white under zero alpha: no dark fringe when filtered
const art_rgba k_white = ART_rgb(1, 1, 1);
const art_rgba k_grey10 = ART_rgb(0.1f, 0.1f, 0.1f);
const art_rgba k_grey20 = ART_rgb(0.2f, 0.2f, 0.2f);
const art_rgba k_grey30 = ART_rgb(0.3f, 0.3f, 0.3f);
const art_rgba k_grey50 = ART_rgb(0.5f, 0.5f, 0.5f);
const art_rgba k_grey70 = ART_rgb(0.7f, 0.7f, 0.7f);
const art_rgba k_grey90 = ART_rgb(0.9f, 0.9f, 0.9f);
const art_rgba k_blue = ART_rgb(0.2f, 0.2f, 0.8f);
const art_rgba k_blue_light = ART_rgb(0.4f, 0.4f, 1.0f);
const art_rgba k_navy = ART_rgb(0.15f, 0.15f, 0.6f);
const art_rgba k_amber = ART_rgb(1.0f, 0.8f, 0.2f);
const art_rgba k_red = ART_rgb(0.8f, 0.1f, 0.1f);
const art_rgba k_red_dark = ART_rgb(0.4f, 0.0f, 0.0f);

// Interface colours: what start-up takes into palette entries 33 to 46.
const struct {
    int palette;
    art_rgba colour;
    const char* use;
} swatch_colours[] = {
    {0x21, k_grey10, "window background behind screens"},
    {0x22, k_grey10, "menu separator, dark line"},
    {0x23, k_blue_light, "menu hover fill, drawn at a quarter opacity"},
    {0x24, k_grey50, "menu separator, light line"},
    {0x25, k_grey90, "menu and choice-field text"},
    {0x27, k_amber, "screen titles"},
    {0x28, k_white, "label of the chosen tab"},
    {0x29, ART_rgb(0.8f, 0.8f, 0.8f), "label of the other tabs"},
    {0x2a, k_grey90, "widget labels"},
    {0x2b, k_blue_light, "spare accent"},
    {0x2c, ART_rgb(1, 1, 0.9f), "text in fields, lists and numbers"},
    {0x2d, ART_rgb(0.8f, 0.8f, 0.7f), "spare text"},
    {0x2e, ART_rgb(0.9f, 0.9f, 1.0f), "panel titles and help text"},
};

// [SECTION] Helpers working in a cell's own coordinates

// A rectangle of a cell: columns [x0, x1) and rows [y0, y1) from its corner.
atlas_rect_t sub(const atlas_rect_t& cell, int x0, int y0, int x1, int y1)
{
    return {cell.s0 + x0, cell.s0 + x1, cell.t0 + y0, cell.t0 + y1};
}

// A shape given in a cell's coordinates (in pixels from its lower-left
// corner), sampled over the whole cell or over the part [x0, x1) x [y0, y1).
void shape(art_image* img, const atlas_rect_t& cell, const art_inside_fn& in, art_rgba c)
{
    art_inside_fn moved = [&](float x, float y) { return in(x - cell.s0, y - cell.t0); };
    ART_shape(img, cell, moved, c);
}

void shape_in(art_image* img, const atlas_rect_t& cell, float x0, float y0, float x1, float y1,
              const art_inside_fn& in, art_rgba c)
{
    atlas_rect_t box = {std::max(cell.s0, cell.s0 + (int)std::floor(x0)),
                        std::min(cell.s1, cell.s0 + (int)std::ceil(x1)),
                        std::max(cell.t0, cell.t0 + (int)std::floor(y0)),
                        std::min(cell.t1, cell.t0 + (int)std::ceil(y1))};
    art_inside_fn moved = [&](float x, float y) { return in(x - cell.s0, y - cell.t0); };
    ART_shape(img, box, moved, c);
}

// A flat body: a rounded rectangle of the fill colour with a one-pixel
// border, covering columns [x0, x1) and rows [y0, y1) of the cell.
void body(art_image* img, const atlas_rect_t& cell, int x0, int y0, int x1, int y1, float radius,
          art_rgba fill, art_rgba border)
{
    shape(img, cell, ART_in_round_rect((float)x0, (float)y0, (float)x1, (float)y1, radius), border);
    shape(img, cell,
          ART_in_round_rect(x0 + 1.0f, y0 + 1.0f, x1 - 1.0f, y1 - 1.0f, std::max(0.0f, radius - 1)),
          fill);
}

// A soft shadow under a rectangle of the cell, dropped by 'drop' pixels and
// fading over 'spread' pixels.
void drop_shadow(art_image* img, const atlas_rect_t& cell, int x0, int y0, int x1, int y1, int drop,
                 int spread, float strength)
{
    for (int y = 0; y < cell.t1 - cell.t0; ++y)
        for (int x = 0; x < cell.s1 - cell.s0; ++x) {
            float dx = std::max({(float)x0 - (x + 0.5f), (x + 0.5f) - x1, 0.0f});
            float dy = std::max({(float)(y0 - drop) - (y + 0.5f), (y + 0.5f) - (y1 - drop), 0.0f});
            float d = std::sqrt(dx * dx + dy * dy);
            if (d >= spread) continue;
            float a = strength * (1.0f - d / spread);
            ART_blend(img, cell.s0 + x, cell.t0 + y, ART_rgb(0, 0, 0, a));
        }
}

// Pixel rows of a small crisp picture, top row first: '#' paints c.
void pixels(art_image* img, const atlas_rect_t& cell, int x0, int y_top,
            std::initializer_list<const char*> rows, art_rgba c)
{
    int y = y_top;
    for (const char* row : rows) {
        for (int x = 0; row[x]; ++x)
            if (row[x] == '#') ART_blend(img, cell.s0 + x0 + x, cell.t0 + y, c);
        --y;
    }
}

// A dark rim one pixel wide around everything drawn in the cell, so that
// white map symbols stand out on any ground whatever colour tints them.
void dark_rim(art_image* img, const atlas_rect_t& cell)
{
    const int w = cell.s1 - cell.s0, h = cell.t1 - cell.t0;
    art_image copy = ART_image(w, h, {0, 0, 0, 0});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ART_put(&copy, x, y, ART_get(*img, cell.s0 + x, cell.t0 + y));
    for (int y = cell.t0; y < cell.t1; ++y)
        for (int x = cell.s0; x < cell.s1; ++x) {
            int m = 0;
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i)
                    m = std::max<int>(m, ART_get(copy, x + i - cell.s0, y + j - cell.t0).a);
            art_rgba here = ART_get(copy, x - cell.s0, y - cell.t0);
            ART_put(img, x, y, {0, 0, 0, (unsigned char)(m * 0.9f)});
            if (here.a) ART_blend(img, x, y, here);
        }
}

// [SECTION] Fonts

void draw_font(art_image* img, const art_font& font, int x0)
{
    for (int r = 0; r < ATL_FONT_ROWS; ++r)
        for (int c = 0; c < ATL_FONT_COLUMNS; ++c) {
            if (!atlas_font_grid[r][c]) continue; // past the last row's cells
            const art_glyph& g = font.glyph[atlas_font_grid[r][c]];
            int cx = x0 + c * ATL_FONT_CELL_W, cy = ATL_FONT_Y0 + r * ATL_FONT_CELL_H;
            for (int row = 0; row < ATL_FONT_CELL_H; ++row)
                for (int col = 0; col < ATL_FONT_CELL_W; ++col)
                    if (g.ink[row][col])
                        ART_put(img, cx + col, cy + ATL_FONT_CELL_H - 1 - row, k_white);
        }
}

// [SECTION] Bars

void draw_bars(art_image* img)
{
    // Menu bar (style 0): drawn 3 units low, so the window's top 18 rows are
    // its rows 7 to 24; the band runs the whole window wide, no ends.
    {
        atlas_rect_t r = ATL_bar_rect(*ATL_bar(0));
        for (int y = 4; y < 7; ++y)
            ART_fill_over(img, sub(r, 0, y, 100, y + 1), ART_rgb(0, 0, 0, 0.12f * (y - 3)));
        ART_fill(img, sub(r, 0, 7, 100, 8), k_grey10);
        ART_fill(img, sub(r, 0, 8, 100, 25), k_grey30);
    }
    // Top bar of the main screen (style 1): a blue band between the two rows
    // of screen tabs; the chosen tab, also blue, joins it.
    {
        atlas_rect_t r = ATL_bar_rect(*ATL_bar(1));
        ART_fill(img, sub(r, 0, 8, 100, 16), k_blue);
        ART_fill(img, sub(r, 0, 15, 100, 16), k_blue_light);
        ART_fill(img, sub(r, 0, 7, 100, 8), ART_rgb(0, 0, 0, 0.35f));
    }
    // Push buttons (styles 2 and 3): 20 rows around the centre line.
    {
        atlas_rect_t r = ATL_bar_rect(*ATL_bar(2));
        body(img, r, 0, 3, 52, 23, 4, k_grey30, k_grey50);
        atlas_rect_t lit = ATL_bar_rect(*ATL_bar(3));
        body(img, lit, 0, 3, 52, 23, 4, k_blue, k_blue_light);
    }
    // Progress bar (styles 4 and 5): the fill sits inside the background's edge.
    {
        atlas_rect_t bg = ATL_bar_rect(*ATL_bar(4));
        body(img, bg, 0, 2, 28, 14, 3, k_grey10, k_grey50);
        atlas_rect_t fill = ATL_bar_rect(*ATL_bar(5));
        shape(img, fill, ART_in_round_rect(1, 3, 27, 13, 2), k_blue_light);
        ART_fill_over(img, sub(fill, 1, 11, 27, 12), ART_rgb(1, 1, 1, 0.25f));
    }
    // Horizontal slider track (style 7) and fill (style 8): the track is a
    // groove along the centre line's upper side, the fill lies inside it.
    {
        atlas_rect_t track = ATL_bar_rect(*ATL_bar(7));
        body(img, track, 0, 12, 65, 20, 3, k_grey10, k_grey50);
        atlas_rect_t fill = ATL_bar_rect(*ATL_bar(8));
        shape(img, fill, ART_in_round_rect(1, 5, 15, 11, 2), k_white);
    }
    // Field box (style 9): 14 rows around the text, two clear columns each
    // side for the four extra units of its width.
    {
        atlas_rect_t r = ATL_bar_rect(*ATL_bar(9));
        body(img, r, 2, 6, 49, 20, 2, k_grey10, k_grey50);
    }
    // Pop-up choice box (style 10): a button with a divider and a down arrow
    // in its right cap.
    {
        atlas_rect_t r = ATL_bar_rect(*ATL_bar(10));
        body(img, r, 3, 3, 66, 20, 3, k_grey30, k_grey50);
        ART_fill(img, sub(r, 45, 5, 46, 18), k_grey10);
        pixels(img, r, 51, 13, {"#######", ".#####.", "..###..", "...#..."}, k_grey90);
    }
    // Vertical bar (style 6): a groove the whole height, rounded at both caps.
    {
        atlas_rect_t r = {ATL_VBAR.s0, ATL_VBAR.s1, ATL_VBAR.t_bottom, ATL_VBAR.t_end};
        body(img, r, 5, 1, 15, 39, 3, k_grey10, k_grey50);
    }
}

// [SECTION] Panels

void draw_panel(art_image* img, const atlas_panel_t& p, art_rgba fill, art_rgba edge, int header)
{
    atlas_rect_t cell = {p.s0, p.s0 + p.e, p.t0, p.t0 + p.e};
    // The framed rectangle inside the element: the panel reaches inset_x
    // left of it and extra_w - inset_x right of it, likewise up and down.
    int x0 = p.inset_x, x1 = p.e - (p.extra_w - p.inset_x);
    int y0 = p.inset_y, y1 = p.e - (p.extra_h - p.inset_y);
    int spread = std::min(4, std::max(1, y0 - 1));
    drop_shadow(img, cell, x0, y0, x1, y1, std::min(2, y0 - 1), spread, 0.4f);
    body(img, cell, x0, y0, x1, y1, 3, fill, edge);
    if (header > 0) {
        // A title band along the top, inside the border's rounded corners.
        art_inside_fn inner = ART_in_round_rect(x0 + 1.0f, y0 + 1.0f, x1 - 1.0f, y1 - 1.0f, 2);
        float band = (float)(y1 - 1 - header);
        shape(
            img, cell, [=](float x, float y) { return y >= band && inner(x, y); }, k_navy);
        ART_fill(img, sub(cell, x0 + 1, y1 - 2 - header, x1 - 1, y1 - 1 - header), k_blue_light);
    }
}

void draw_panels(art_image* img)
{
    draw_panel(img, *ATL_panel(11), k_grey20, k_grey50, 21);  // screens with a title band
    draw_panel(img, *ATL_panel(12), k_grey20, k_grey50, 0);   // plain screens
    draw_panel(img, *ATL_panel(13), k_grey30, k_grey50, 0);   // sub-windows
    draw_panel(img, *ATL_panel(14), k_navy, k_blue_light, 0); // hover help
    draw_panel(img, *ATL_panel(15), k_grey10, k_grey50, 0);   // panels set into a screen
    draw_panel(img, *ATL_panel(16), k_grey10, k_grey50, 0);   // list box
    draw_panel(img, *ATL_panel(17), k_grey30, k_grey50, 0);   // open menu
    draw_panel(img, *ATL_panel(18), k_grey30, k_blue_light, 0);
    draw_panel(img, *ATL_panel(19), k_grey10, k_grey50, 0);
}

// [SECTION] Widget pieces

void draw_tab(art_image* img, const atlas_rect_t& r, bool chosen)
{
    // A trapezoid, slanted 7 pixels over its height, so that neighbouring
    // tabs (88 apart, 98 wide) overlap along their slopes.
    const float w = 98, top = 25.5f, bottom = 0.5f, slant = 7;
    auto outline = [=](float inset) {
        float k = slant / (top - bottom);
        return [=](float x, float y) {
            if (y < bottom || y > top - inset) return false;
            float off = (y - bottom) * k;
            return x >= off + inset * 1.3f && x <= w - off - inset * 1.3f;
        };
    };
    shape(img, r, outline(0), chosen ? k_blue_light : k_grey50);
    shape(img, r, outline(1), chosen ? k_blue : k_grey30);
    if (!chosen) ART_fill(img, sub(r, 0, 0, 98, 1), k_grey10);
}

void draw_check(art_image* img, const atlas_rect_t& r, float x0, float y0, float scale)
{
    // A tick from lower left to upper right.
    shape(img, r, ART_in_thick_line(x0, y0 + 3 * scale, x0 + 2.5f * scale, y0 + 0.5f * scale, 0.9f),
          k_white);
    shape(img, r,
          ART_in_thick_line(x0 + 2.5f * scale, y0 + 0.5f * scale, x0 + 7 * scale, y0 + 6 * scale,
                            0.9f),
          k_white);
}

void draw_close_box(art_image* img, const atlas_rect_t& r, bool pressed)
{
    body(img, r, 1, 1, 17, 17, 3, pressed ? k_red_dark : k_red, pressed ? k_red : k_red_dark);
    float d = pressed ? -1.0f : 0.0f;
    shape(img, r, ART_in_thick_line(5.5f, 5.5f + d, 12.5f, 12.5f + d, 1.0f), k_white);
    shape(img, r, ART_in_thick_line(5.5f, 12.5f + d, 12.5f, 5.5f + d, 1.0f), k_white);
}

void draw_pieces(art_image* img)
{
    draw_tab(img, ATL_TAB, false);
    draw_tab(img, ATL_TAB_SELECTED, true);

    draw_close_box(img, ATL_CLOSE_BOX, false);
    draw_close_box(img, ATL_CLOSE_BOX_PRESSED, true);

    // Check box: the mark cell covers the empty box with a filled one.
    body(img, ATL_CHECK_BOX, 3, 3, 15, 15, 2, k_grey10, k_grey70);
    body(img, ATL_CHECK_MARK, 3, 3, 15, 15, 2, k_blue, k_blue_light);
    draw_check(img, ATL_CHECK_MARK, 5.5f, 6, 1.0f);

    // Radio button: the same, round.
    shape(img, ATL_RADIO_BOX, ART_in_disc(9, 9, 6), k_grey70);
    shape(img, ATL_RADIO_BOX, ART_in_disc(9, 9, 5), k_grey10);
    shape(img, ATL_RADIO_MARK, ART_in_disc(9, 9, 6), k_blue_light);
    shape(img, ATL_RADIO_MARK, ART_in_disc(9, 9, 5), k_blue);
    shape(img, ATL_RADIO_MARK, ART_in_disc(9, 9, 2.3f), k_white);

    // Menu item check: a small box on a 12-unit menu row.
    body(img, ATL_MENU_BOX, 5, 5, 13, 13, 1, k_grey10, k_grey70);
    body(img, ATL_MENU_TICK, 5, 5, 13, 13, 1, k_blue, k_blue_light);
    pixels(img, ATL_MENU_TICK, 6, 11, {".....#", "....#.", "#..#..", ".##...", "..#..."}, k_white);

    // Submenu arrow, pointing right.
    pixels(img, ATL_SUBMENU_ARROW, 8, 12, {"#...", "##..", "###.", "####", "###.", "##..", "#..."},
           k_grey90);

    // Digit arrows: the lower one points down under the field box, the
    // upper one up over it.
    pixels(img, ATL_DIGIT_ARROW_DOWN, 4, 11, {"#######", ".#####.", "..###..", "...#..."},
           k_grey70);
    pixels(img, ATL_DIGIT_ARROW_UP, 4, 7, {"...#...", "..###..", ".#####.", "#######"}, k_grey70);

    // Vertical slider: arrow buttons and the knob.
    body(img, ATL_VSLIDER_UP, 1, 2, 17, 18, 3, k_grey30, k_grey50);
    pixels(img, ATL_VSLIDER_UP, 5, 12, {"...##...", "..####..", ".######.", "########"}, k_grey90);
    body(img, ATL_VSLIDER_DOWN, 1, 4, 17, 20, 3, k_grey30, k_grey50);
    pixels(img, ATL_VSLIDER_DOWN, 5, 13, {"########", ".######.", "..####..", "...##..."},
           k_grey90);
    body(img, ATL_VSLIDER_KNOB, 2, 2, 16, 24, 3, k_grey70, k_grey10);
    for (int y : {10, 12, 14})
        ART_fill(img, sub(ATL_VSLIDER_KNOB, 5, y, 13, y + 1), k_grey50);

    // Horizontal slider knob, standing over the groove.
    body(img, ATL_HSLIDER_KNOB, 5, 2, 15, 20, 3, k_grey70, k_grey10);
    ART_fill(img, sub(ATL_HSLIDER_KNOB, 9, 7, 11, 15), k_grey50);

    // File button: a button with a folder on it.
    body(img, ATL_FILE_BUTTON, 3, 5, 23, 21, 3, k_grey30, k_grey50);
    shape(img, ATL_FILE_BUTTON, ART_in_round_rect(7, 8, 19, 16, 1), k_amber);
    shape(img, ATL_FILE_BUTTON, ART_in_round_rect(7, 15, 12, 17, 0.5f), k_amber);
    ART_fill(img, sub(ATL_FILE_BUTTON, 7, 14, 19, 15), ART_rgb(0.5f, 0.3f, 0));
}

// [SECTION] File icons

void draw_icons(art_image* img)
{
    atlas_rect_t r;
    ATL_file_icon(1, &r);
    shape(img, r, ART_in_round_rect(0, 1, 12, 9, 1), k_amber);
    shape(img, r, ART_in_round_rect(0, 8, 5, 11, 0.5f), k_amber);
    ART_fill(img, sub(r, 0, 8, 12, 9), ART_rgb(0.5f, 0.3f, 0));

    // Documents: a page with a folded corner and a band of the kind's colour.
    static const struct {
        int type_code;
        float r, g, b;
    } docs[] = {
        {3, 0.4f, 0.4f, 1.0f}, {4, 0.0f, 0.6f, 0.2f},  {5, 1.0f, 0.2f, 0.2f},
        {9, 1.0f, 0.8f, 0.2f}, {10, 1.0f, 0.2f, 1.0f}, {12, 1.0f, 0.5f, 0.0f},
    };
    for (const auto& d : docs) {
        ATL_file_icon(d.type_code, &r);
        shape(img, r, ART_in_polygon({2, 0, 10, 0, 10, 9, 7, 12, 2, 12}), k_grey50);
        shape(img, r, ART_in_polygon({3, 1, 9, 1, 9, 8.6f, 6.6f, 11, 3, 11}), k_grey90);
        shape(img, r, ART_in_polygon({7, 12, 7, 9, 10, 9}), k_grey70);
        ART_fill(img, sub(r, 3, 2, 9, 6), ART_rgb(d.r, d.g, d.b));
    }
    // Object files: a cube seen from above, its top light, its sides darker.
    ATL_file_icon(7, &r);
    static const char* cube[] = {
        "....TTTT....", "..TTTTTTTT..", "LLTTTTTTTTRR", "LLLLTTTTRRRR",
        "LLLLLLRRRRRR", "LLLLLLRRRRRR", "LLLLLLRRRRRR", "LLLLLLRRRRRR",
        "LLLLLLRRRRRR", "..LLLLRRRR..", "....LLRR....",
    };
    for (int row = 0; row < 11; ++row)
        for (int col = 0; col < 12; ++col) {
            char ch = cube[row][col];
            if (ch == '.') continue;
            ART_put(img, r.s0 + col, r.t1 - 1 - row,
                    ch == 'T'   ? k_grey90
                    : ch == 'L' ? k_grey70
                                : k_grey50);
        }
}

// [SECTION] Map symbols

atlas_rect_t symbol_rect(int type)
{
    const atlas_symbol_t* s = ATL_map_symbol(type);
    return {std::min(s->left, s->right), std::max(s->left, s->right), std::min(s->bottom, s->top),
            std::max(s->bottom, s->top)};
}

void draw_compass_rose(art_image* img, const atlas_rect_t& r)
{
    const float c = (r.s1 - r.s0) * 0.5f;
    shape(img, r, ART_in_ring(c, c, 31.2f, 32.4f), k_white);
    const float pi = 3.14159265f;
    for (int deg = 0; deg < 360; deg += 10) {
        float a = deg * pi / 180.0f, len = deg % 30 == 0 ? 6.0f : 3.0f;
        float sx = std::sin(a), cy = std::cos(a);
        float xa = c + sx * (31.5f - len), ya = c + cy * (31.5f - len), xb = c + sx * 31.5f,
              yb = c + cy * 31.5f;
        shape_in(img, r, std::min(xa, xb) - 1, std::min(ya, yb) - 1, std::max(xa, xb) + 1,
                 std::max(ya, yb) + 1, ART_in_thick_line(xa, ya, xb, yb, 0.6f), k_white);
    }
    // North: an arrowhead outside the ring.
    shape(img, r, ART_in_polygon({c - 3.5f, c + 32, c + 3.5f, c + 32, c, c + 34.5f}), k_white);
    // The station itself: a hexagon with a dot.
    std::vector<float> hex_out, hex_in;
    for (int k = 0; k < 6; ++k) {
        float a = (k * 60.0f + 30.0f) * pi / 180.0f;
        hex_out.insert(hex_out.end(), {c + 6.0f * std::cos(a), c + 6.0f * std::sin(a)});
        hex_in.insert(hex_in.end(), {c + 4.6f * std::cos(a), c + 4.6f * std::sin(a)});
    }
    art_inside_fn out = ART_in_polygon(hex_out), in = ART_in_polygon(hex_in);
    shape(
        img, r, [=](float x, float y) { return out(x, y) && !in(x, y); }, k_white);
    shape(img, r, ART_in_disc(c, c, 1.3f), k_white);
}

void draw_symbols(art_image* img)
{
    atlas_rect_t r;
    // Airport: a ring crossed by a runway.
    r = symbol_rect(1);
    shape(img, r, ART_in_ring(7.5f, 7.5f, 4.2f, 5.8f), k_white);
    shape(img, r, ART_in_round_rect(6.5f, 1.5f, 8.5f, 13.5f, 0.5f), k_white);
    // NDB: a ring of dots round a centre.
    r = symbol_rect(2);
    for (int k = 0; k < 8; ++k) {
        float a = k * 3.14159265f / 4;
        shape(img, r, ART_in_disc(7.5f + 5.2f * std::cos(a), 7.5f + 5.2f * std::sin(a), 1.1f),
              k_white);
    }
    shape(img, r, ART_in_disc(7.5f, 7.5f, 2.0f), k_white);
    // VOR: a compass rose.
    r = symbol_rect(3);
    draw_compass_rose(img, r);
    // Type 6: a chevron pointing up.
    r = symbol_rect(6);
    shape(img, r, ART_in_polygon({2, 3, 7.5f, 13, 13, 3, 7.5f, 7}), k_white);
    // Markers: a lens.
    r = symbol_rect(7);
    {
        art_inside_fn outer = [](float x, float y) {
            float dx = (x - 17) / 15.5f, dy = (y - 8) / 6.2f;
            return dx * dx + dy * dy <= 1;
        };
        art_inside_fn inner = [](float x, float y) {
            float dx = (x - 17) / 13.8f, dy = (y - 8) / 4.6f;
            return dx * dx + dy * dy <= 1;
        };
        shape(
            img, r, [=](float x, float y) { return outer(x, y) && !inner(x, y); }, k_white);
        shape(img, r, ART_in_disc(17, 8, 1.6f), k_white);
    }
    // Fix: a triangle.
    r = symbol_rect(11);
    {
        art_inside_fn out = ART_in_polygon({1.5f, 2, 13.5f, 2, 7.5f, 13});
        art_inside_fn in = ART_in_polygon({4.2f, 3.6f, 10.8f, 3.6f, 7.5f, 9.6f});
        shape(
            img, r, [=](float x, float y) { return out(x, y) && !in(x, y); }, k_white);
    }
    // DME: a square with a dot.
    r = symbol_rect(12);
    {
        art_inside_fn out = ART_in_round_rect(2, 2, 13, 13, 0.5f);
        art_inside_fn in = ART_in_round_rect(3.6f, 3.6f, 11.4f, 11.4f, 0);
        shape(
            img, r, [=](float x, float y) { return out(x, y) && !in(x, y); }, k_white);
        shape(img, r, ART_in_disc(7.5f, 7.5f, 1.6f), k_white);
    }
    // Start-up location: a target. Symbol 24 reads the same pixels one
    // pixel in, so the target keeps inside that smaller square.
    r = symbol_rect(15);
    shape(img, r, ART_in_ring(8.5f, 8.5f, 4.4f, 6.2f), k_white);
    shape(img, r, ART_in_disc(8.5f, 8.5f, 2.1f), k_white);
    // Type 25: an arrow up.
    r = symbol_rect(25);
    shape(img, r, ART_in_round_rect(6.5f, 2, 8.5f, 40, 0.5f), k_white);
    shape(img, r, ART_in_polygon({2, 38, 13, 38, 7.5f, 49}), k_white);
    // Type 26: a dashed line ending in a ring.
    r = symbol_rect(26);
    for (int k = 0; k < 5; ++k)
        shape(img, r, ART_in_round_rect(6.5f, 14.0f + 7 * k, 8.5f, 18.0f + 7 * k, 0.5f), k_white);
    shape(img, r, ART_in_ring(7.5f, 7.0f, 3.0f, 4.6f), k_white);
    // Types 27, 28, 31, 43: square, diamond, cross, star.
    shape(img, symbol_rect(27), ART_in_round_rect(3, 3, 12, 12, 0.5f), k_white);
    shape(img, symbol_rect(28), ART_in_polygon({7.5f, 1.5f, 13.5f, 7.5f, 7.5f, 13.5f, 1.5f, 7.5f}),
          k_white);
    r = symbol_rect(31);
    shape(img, r, ART_in_round_rect(6.3f, 2, 8.7f, 13, 0.5f), k_white);
    shape(img, r, ART_in_round_rect(2, 6.3f, 13, 8.7f, 0.5f), k_white);
    {
        std::vector<float> star;
        for (int k = 0; k < 10; ++k) {
            float a = (90.0f + k * 36.0f) * 3.14159265f / 180.0f, rad = k % 2 ? 2.6f : 6.3f;
            star.insert(star.end(), {7.5f + rad * std::cos(a), 7.2f + rad * std::sin(a)});
        }
        shape(img, symbol_rect(43), ART_in_polygon(star), k_white);
    }

    for (const atlas_cell_t& c : ATL_all_cells())
        if (c.kind == ATL_KIND_SYMBOL && !(c.flags & ATL_CELL_SHARED)) dark_rim(img, c.r);
}

} // namespace

int ART_swatch_colour(int palette, art_rgba* colour)
{
    for (const auto& s : swatch_colours)
        if (s.palette == palette) {
            *colour = s.colour;
            return 1;
        }
    return 0;
}

art_image ART_draw_interface(const art_font& proportional, const art_font& monospaced)
{
    art_image img = ART_image(ATL_SIZE, ATL_SIZE, k_clear);
    draw_font(&img, proportional, ATL_FONT_PROP_X0);
    draw_font(&img, monospaced, ATL_FONT_MONO_X0);
    draw_bars(&img);
    draw_panels(&img);
    draw_pieces(&img);
    draw_icons(&img);
    draw_symbols(&img);
    for (const atlas_swatch_t& w : atlas_swatches) {
        art_rgba c;
        if (ART_swatch_colour(w.palette, &c)) ART_fill(&img, ATL_swatch_rect(w), c);
    }
    return img;
}

int ART_load_interface_fonts(const std::string& font_dir, art_font* proportional,
                             art_font* monospaced, std::string* err)
{
    if (ART_load_font(font_dir + "proportional.txt", false, proportional, err) != 0) return 1;
    return ART_load_font(font_dir + "monospaced.txt", true, monospaced, err);
}
