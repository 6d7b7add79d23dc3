// interface_gallery: draws the interface atlas and sets every font, bar,
// panel, tab, widget piece and map symbol the way the program cuts them
// from it, into one picture for review.
//
//     interface_gallery <data folder> <out.png> [--scale N] [--crop X,Y,W,H]
//
// Without a crop it writes the gallery as pages of whole sections, out_1.png,
// out_2.png, ...; with one, just that part into out.png. The crop is taken
// before scaling, in gallery pixels from the top left; the scale repeats
// pixels, so single texels stay visible. No picture exceeds 1024 a side.
#include "gfx/image_io.h"
#include "mkdemo/art/interface_art.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

// [SECTION] Palette entries the gallery draws in

struct pal {
    // Channels run from 0 to 1 and are multiplied into the texels drawn.
    float r, g, b;
};

// The interface colours come from the atlas's swatches, as start-up takes
// them; the rest are the palette's fixed entries that the screens use.
pal palette(const art_image& atlas, int index)
{
    // A swatch takes precedence over the fixed entries below, and the first one with this index
    // wins.
    for (const atlas_swatch_t& w : atlas_swatches)
        if (w.palette == index) {
            art_rgba c = ART_get(atlas, w.x, w.y);
            return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f};
        }
    switch (index) {
    // This entry is the mean of two others, looked up through the same function; channels of 0.2
    // and 0.6 give 0.4. Neither of the two is 0x26, so the recursion is one level deep.
    case 0x26: {
        pal a = palette(atlas, 0x22), b = palette(atlas, 0x25);
        return {(a.r + b.r) / 2, (a.g + b.g) / 2, (a.b + b.b) / 2};
    }
    case 10:
        return {0, 0.8f, 0};
    case 12:
        return {0, 0, 0};
    case 49:
        return {0.4f, 1, 0.4f};
    case 50:
        return {1, 0.4f, 0.4f};
    case 52:
        return {0.6f, 0.6f, 1};
    case 53:
        return {1, 0.5f, 0};
    case 57:
        return {1, 1, 0.2f};
    case 70:
        return {0.15f, 0.15f, 0.6f};
    case 76:
        return {1, 0.3f, 0.3f}; // highlight label at full blink
    default:
        return {1, 1, 1}; // 0, 48: white
    }
}

// [SECTION] Drawing from the atlas

struct gallery {
    // Filled once in main() and only read afterwards, while every section paints into 'out'. The
    // two fonts serve only to draw the atlas; text() takes its glyphs from the atlas itself.
    art_image atlas;
    art_font prop, mono;
    art_image out;
};

int nearest(float v)
{
    return (int)std::lround(v);
}

// A textured quad [x0, x1) x [y0, y1) from atlas pixels [s0, s1) x [t0, t1),
// nearest texel at each pixel centre, clamped to the edge, tinted.
void quad(gallery& g, float x0, float y0, float x1, float y1, float s0, float t0, float s1,
          float t1, pal tint, float alpha = 1.0f)
{
    // The tile loops of bar(), vbar() and panel() can end on a tile of no width, which is dropped
    // here before the divisions below.
    if (x1 <= x0 || y1 <= y0) return;
    for (int py = (int)std::floor(y0); py < (int)std::ceil(y1); ++py)
        for (int px = (int)std::floor(x0); px < (int)std::ceil(x1); ++px) {
            float cx = px + 0.5f, cy = py + 0.5f;
            // A pixel belongs to the quad that holds its centre, with the far edge left out, so
            // two quads that meet never blend the same pixel twice. From 10.5 to 12.5 the pixels
            // 10 and 11 are drawn.
            if (cx < x0 || cx >= x1 || cy < y0 || cy >= y1) continue;
            // At its own size a quad copies texel for texel: with x0 = 100 and s0 = 16, pixel 100
            // samples at 16.5 and takes texel 16.
            float u = s0 + (cx - x0) / (x1 - x0) * (s1 - s0);
            float v = t0 + (cy - y0) / (y1 - y0) * (t1 - t0);
            int s = std::min(ATL_SIZE - 1, std::max(0, (int)std::floor(u)));
            int t = std::min(ATL_SIZE - 1, std::max(0, (int)std::floor(v)));
            art_rgba c = ART_get(g.atlas, s, t);
            // The tint multiplies the texel, so white leaves it as it is, and alpha scales the
            // texel's own coverage.
            ART_blend(&g.out, px, py,
                      ART_rgb(c.r / 255.0f * tint.r, c.g / 255.0f * tint.g, c.b / 255.0f * tint.b,
                              c.a / 255.0f * alpha));
        }
}

// A cell drawn at its own size with its lower-left corner at (x, y).
void cell(gallery& g, const atlas_rect_t& r, float x, float y, pal tint)
{
    quad(g, x, y, x + (r.s1 - r.s0), y + (r.t1 - r.t0), (float)r.s0, (float)r.t0, (float)r.s1,
         (float)r.t1, tint);
}

// Text as the program sets it (cells from the atlas), returns its width.
int text(gallery& g, float x, float y, const std::string& s, int charset, pal tint)
{
    // The start is rounded to whole pixels so that glyph texels are not resampled. Taking off the
    // descent makes y the baseline and not the bottom of the cell.
    int pen = nearest(x), base = nearest(y) - ATL_FONT_DESCENT;
    int x0 = charset == 100 ? ATL_FONT_PROP_X0 : ATL_FONT_MONO_X0;
    // Charsets 101 and 102 step by a fixed 6 or 10; 0 stands for the advance of each byte in the
    // proportional font.
    int adv = charset == 101 ? 6 : charset == 102 ? 10 : 0;
    int start = pen;
    for (unsigned char b : s) {
        // These bytes neither draw nor move the pen, so a newline does not start a new line.
        if (b == '\n' || b == '\r' || b == '\t') continue;
        int c, r;
        ATL_font_cell(b, &c, &r);
        float s0 = (float)(x0 + c * ATL_FONT_CELL_W),
              t0 = (float)(ATL_FONT_Y0 + r * ATL_FONT_CELL_H);
        quad(g, (float)pen, (float)base, (float)pen + ATL_FONT_CELL_W,
             (float)base + ATL_FONT_CELL_H, s0, t0, s0 + ATL_FONT_CELL_W, t0 + ATL_FONT_CELL_H,
             tint);
        pen += adv ? adv : ATL_prop_advance(b);
    }
    return pen - start;
}

int text_width(const std::string& s)
{
    // Adds up proportional advances only, so it agrees with the width text() returns for charset
    // 100, given a string without tabs or line breaks. It is no measure for the fixed-step
    // charsets.
    int w = 0;
    for (unsigned char b : s)
        w += ATL_prop_advance(b);
    return w;
}

// A horizontal bar (BTN_frame1): caps and repeated middle tiles.
void bar(gallery& g, int style, float x, float y, float width, pal tint)
{
    const atlas_bar_t& b = *ATL_bar(style);
    // Centre and width are rounded to even numbers, so half of each is whole: x = 101 becomes 102
    // and width 65 becomes 66 before the style's extra is added.
    float c = 2.0f * nearest(x / 2), W = 2.0f * nearest(width / 2) + b.extra;
    if (style == 0 || style == 1) y -= 3;
    float left = c - W / 2, bottom = y - b.h / 2.0f, top = y + b.h / 2.0f;
    float t0 = (float)b.t0, t1 = (float)(b.t0 + b.h);
    // The caps are k wide and the middle tiles m - k. With W = 110, k = 10 and m = 30, n is 4 and
    // the loop lays five tiles, starting at 10, 30, 50, 70 and 90.
    int n = (int)((W - 2 * b.k) / (b.m - b.k));
    quad(g, left, bottom, left + b.k, top, (float)b.s0, t0, (float)(b.s0 + b.k), t1, tint);
    for (int k = 0; k <= n; ++k) {
        float a = (float)(b.k + k * (b.m - b.k)), e = a + (b.m - b.k);
        float sr = (float)(b.s0 + b.m);
        // The last tile is cut where the right cap begins. In the example it runs from 90 to 100
        // and its texture ends 10 * 20 / 30, about 6.7 texels, into the middle piece. The clamp
        // keeps the end inside that piece.
        if (e > W - b.k) {
            e = W - b.k;
            sr = b.s0 + b.k + (W - b.k - a) * (b.m - b.k) / b.m;
            sr = std::min((float)(b.s0 + b.m), std::max((float)(b.s0 + b.k), sr));
        }
        quad(g, left + a, bottom, left + e, top, (float)(b.s0 + b.k), t0, sr, t1, tint);
    }
    quad(g, left + W - b.k, bottom, left + W, top, (float)(b.s0 + b.m), t0, (float)(b.s0 + b.a), t1,
         tint);
}

// The vertical bar (BTN_frame0).
void vbar(gallery& g, float x, float y, float height)
{
    const atlas_vbar_t& v = ATL_VBAR;
    // The bar is 8 longer than asked and has 10-pixel caps with 20-pixel tiles between them.
    // Height 30 gives D = 38, and so a single tile, cut to 18.
    float D = 2.0f * nearest(height / 2) + 8, bottom = y - D / 2;
    int n = (int)((D - 20) / 20);
    pal white = {1, 1, 1};
    quad(g, x - 10, bottom, x + 10, bottom + 10, (float)v.s0, (float)v.t_bottom, (float)v.s1,
         (float)v.t_middle, white);
    for (int k = 0; k <= n; ++k) {
        float a = 10.0f + 20 * k, e = a + 20, tt = (float)v.t_top;
        if (e > D - 10) {
            // The cut tile shows two texels for every three pixels, so 18 pixels take 12 texels.
            tt = std::min((float)v.t_top,
                          std::max((float)v.t_middle, v.t_middle + (D - 10 - a) * 2 / 3.0f));
            e = D - 10;
        }
        quad(g, x - 10, bottom + a, x + 10, bottom + e, (float)v.s0, (float)v.t_middle, (float)v.s1,
             tt, white);
    }
    quad(g, x - 10, bottom + D - 10, x + 10, bottom + D, (float)v.s0, (float)v.t_top, (float)v.s1,
         (float)v.t_end, white);
}

// A panel (BTN_frame2) framing the rectangle at (x, y), with its title.
void panel(gallery& g, int style, float x, float y, float w, float h, const std::string& title)
{
    const atlas_panel_t& p = *ATL_panel(style);
    // The atlas piece is a square of side e: P is the border on either side and S the strip
    // between them. For e = 50 they are 20 and 10.
    float P = 0.4f * p.e, S = p.e - 2 * P;
    float left = (float)(x - p.inset_x), bottom = (float)(y - p.inset_y);
    float pw = w + p.extra_w, ph = h + p.extra_h;
    // The strip is repeated n + 1 times, the last one trimmed. With e = 50 and pw = 105, n is 6,
    // and the tile from 80 to 90 is cut at 85.
    int n = (int)((pw - 2 * P) / S), m = (int)((ph - 2 * P) / S);
    // Gives tile k of one axis: its start and end from the panel's corner in a and e, and the
    // matching atlas range in sa and se. Index -1 is the near border and count + 1 the far one, so
    // the same code serves columns and rows.
    auto span = [&](int k, int count, float size, float origin, float* a, float* e, float* sa,
                    float* se) {
        if (k < 0) {
            *a = 0, *e = P, *sa = origin, *se = origin + P;
        } else if (k > count) {
            *a = size - P, *e = size, *sa = origin + p.e - P, *se = origin + p.e;
        } else {
            *a = P + k * S, *e = *a + S, *sa = origin + P, *se = origin + p.e - P;
            // Position and texture lose the same length, so a trimmed tile keeps its scale. The
            // maximum stops the texture range from turning over.
            if (*e > size - P) {
                *se -= *e - (size - P);
                *se = std::max(*sa, *se);
                *e = size - P;
            }
        }
    };
    for (int j = -1; j <= m + 1; ++j)
        for (int k = -1; k <= n + 1; ++k) {
            float xa, xe, sa, se, ya, ye, ta, te;
            span(k, n, pw, (float)p.s0, &xa, &xe, &sa, &se);
            span(j, m, ph, (float)p.t0, &ya, &ye, &ta, &te);
            quad(g, left + xa, bottom + ya, left + xe, bottom + ye, sa, ta, se, te, {1, 1, 1});
        }
    // Drawn after the tiles so that it lies on top, and centred on the framed rectangle, not on
    // the larger panel.
    text(g, x + (w - text_width(title)) / 2, y + h - p.title_drop, title, 100,
         palette(g.atlas, p.title_colour));
}

// A map symbol turned clockwise by heading degrees about (x, y).
void symbol(gallery& g, int type, float x, float y, float heading, pal tint)
{
    const atlas_symbol_t& s = *ATL_map_symbol(type);
    // The half sizes keep their sign when the rectangle runs backwards, and so the picture is not
    // mirrored. With left 40 and right 20, w is -10: lx = -10 reads u = 20 and lx = 10 reads u =
    // 40.
    float w = (s.right - s.left) * 0.5f, h = (s.top - s.bottom) * 0.5f;
    float a = heading * 3.14159265f / 180.0f, sn = std::sin(a), cs = std::cos(a);
    // Half the diagonal covers the symbol at any heading, with one pixel to spare for rounding.
    float reach = std::sqrt(w * w + h * h) + 1;
    for (int py = (int)(y - reach); py <= (int)(y + reach); ++py)
        for (int px = (int)(x - reach); px <= (int)(x + reach); ++px) {
            float dx = px + 0.5f - x, dy = py + 0.5f - y;
            // Turns the pixel's offset back into the symbol's own axes. At heading 90 a pixel 5 to
            // the right gives lx = 0 and ly = 5, so the symbol's top points right.
            float lx = dx * cs - dy * sn, ly = dx * sn + dy * cs;
            if (std::fabs(lx) > std::fabs(w) || std::fabs(ly) > std::fabs(h)) continue;
            float u = s.left + (lx + w) / (2 * w) * (s.right - s.left);
            float v = s.bottom + (ly + h) / (2 * h) * (s.top - s.bottom);
            // The texel whose square holds the sample, whichever way the rectangle runs.
            int si = std::min(ATL_SIZE - 1,
                              std::max(0, (int)std::floor(u - (s.right < s.left ? 1e-3f : 0))));
            int ti = std::min(ATL_SIZE - 1,
                              std::max(0, (int)std::floor(v - (s.top < s.bottom ? 1e-3f : 0))));
            art_rgba c = ART_get(g.atlas, si, ti);
            ART_blend(&g.out, px, py,
                      ART_rgb(c.r / 255.0f * tint.r, c.g / 255.0f * tint.g, c.b / 255.0f * tint.b,
                              c.a / 255.0f));
        }
    // The number is set by text() and stays upright whatever the heading.
    if (type == 24) {
        // Its number, two digits in charset 101 as the map writes it.
        text(g, x - 3 - 6 + 6, y - 20, "07", 101, tint);
    }
}

void fill(gallery& g, float x, float y, float w, float h, pal c, float alpha = 1.0f)
{
    // The casts drop fractions after the sum is taken: x = 10.7 with w = 5.5 gives the edges 10
    // and 16.
    ART_fill_over(&g.out, {(int)x, (int)(x + w), (int)y, (int)(y + h)},
                  ART_rgb(c.r, c.g, c.b, alpha));
}

void frame(gallery& g, float x, float y, float w, float h, pal c)
{
    // The right and top edges are one more than fill() passes for the same rectangle.
    ART_outline(&g.out, {(int)x, (int)(x + w) + 1, (int)y, (int)(y + h) + 1},
                ART_rgb(c.r, c.g, c.b));
}

// A heading over a section, in the label colour.
void heading(gallery& g, float x, float y, const std::string& s)
{
    text(g, x, y, s, 100, palette(g.atlas, 0x27));
}

// [SECTION] Sections, each drawn below the last; 'top' is the section's top row

float section_fonts(gallery& g, float top)
{
    // Rows count up from the bottom of the picture, so moving down means subtracting. The value
    // returned is the top of the section that follows.
    heading(g, 16, top - 16, "Fonts: the cell table, then running text");
    const char* charset_names[] = {"charset 100", "charset 101", "charset 102"};
    const int charsets[] = {100, 101, 102};
    float y = top - 36;
    for (int f = 0; f < 3; ++f) {
        text(g, 16, y, charset_names[f], 100, palette(g.atlas, 0x2e));
        for (int r = 0; r < ATL_FONT_ROWS; ++r) {
            // Empty cells are left out of the string, so the glyphs after them close up and do not
            // keep their column.
            std::string row;
            for (int c = 0; c < ATL_FONT_COLUMNS; ++c)
                if (atlas_font_grid[r][c]) row += (char)atlas_font_grid[r][c];
            text(g, 110, y - 12.0f * r, row, charsets[f], palette(g.atlas, 0x2a));
        }
        y -= 12 * ATL_FONT_ROWS + 6;
    }
    static const char* lines[] = {
        "The quick brown fox jumps over the lazy dog. Pack my box with five dozen liquor jugs!",
        "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG: 0123456789 (x + y) * 2 = 42; 50% & $3.5",
        "Wall height|meters{ Height of the wall above the ground   Facade  Forest  Road  Terrain",
        "\xBFQu\xE9 pas\xF3? \xC1ngel, Mar\xED"
        "a, Jos\xE9, Ni\xF1o, \xDAltimo, \xD3scar, \xC9poca, \xCDndice, a\xFAn, s\xFB, ma\xF1"
        "ana",
        "Paths: Custom Scenery/KSEA/objects/hangar_01.obj  [Q]  a_b-c~d\"e{f}  user@host #12 <ok>",
    };
    for (const char* line : lines) {
        text(g, 16, y, line, 100, palette(g.atlas, 0x2a));
        y -= 12;
    }
    text(g, 16, y, "Numbers 101: 01,234.5  -03  1.23x4      Numbers 102: 01,234.5  -03", 101,
         palette(g.atlas, 0x2c));
    y -= 12;
    text(g, 16, y, "Numbers 102: 0 1 2 3 4 5 6 7 8 9", 102, palette(g.atlas, 0x2c));
    y -= 14;
    // The same at twice the size, to see single pixels.
    art_image big = ART_image(560, 13 * ATL_FONT_ROWS + 19, {0, 0, 0, 0});
    // text() always paints into g.out, so the small transparent picture takes its place for these
    // lines. It has to be swapped back before anything else is drawn in the gallery.
    std::swap(big, g.out);
    // The height leaves room for one line under the table: after the last row yy is 7, and the
    // step of 2 below sets that line's baseline at 5.
    float yy = (float)g.out.h - 12;
    for (int r = 0; r < ATL_FONT_ROWS; ++r) {
        std::string row;
        for (int c = 0; c < ATL_FONT_COLUMNS; ++c)
            if (atlas_font_grid[r][c]) row += (char)atlas_font_grid[r][c];
        text(g, 4, yy, row, 100, {1, 1, 1});
        text(g, 140, yy, row, 101, {1, 1, 1});
        yy -= 13;
    }
    yy -= 2;
    text(g, 4, yy, "Hillside village: 17 jumps, 42 WAVES; quartz glyph.", 100, {1, 1, 1});
    std::swap(big, g.out);
    // The enlarged copy needs twice the small picture's height below the last line of text.
    int bx = 16, by = (int)(y - 2 * big.h);
    for (int j = 0; j < big.h; ++j)
        for (int i = 0; i < big.w; ++i) {
            art_rgba c = ART_get(big, i, j);
            if (!c.a) continue;
            // q runs through a 2 x 2 block, its remainder giving the column and its quotient the
            // row; q = 3 is the upper right pixel.
            for (int q = 0; q < 4; ++q)
                ART_blend(&g.out, bx + 2 * i + q % 2, by + 2 * j + q / 2, c);
        }
    return by - 10;
}

float section_bars(gallery& g, float top)
{
    heading(g, 16, top - 16,
            "Bars (styles 0 to 10 at widths 30, 64, 150, 300) and the vertical bar");
    const int styles[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 10};
    const float widths[] = {30, 64, 150, 300};
    float y = top - 44;
    for (int s : styles) {
        text(g, 16, y - 3, "style " + std::to_string(s), 100, palette(g.atlas, 0x2a));
        float x = 80;
        for (float w : widths) {
            // bar() takes a centre while x is the left edge, hence the half width. Style 8 gets
            // the same tint as the slider fill in section_widgets().
            bar(g, s, x + w / 2, y, w, s == 8 ? palette(g.atlas, 10) : pal{1, 1, 1});
            x += w + 24;
        }
        y -= 30;
    }
    // These stand right of the widest row, which ends near 696, so y need not move. The tallest is
    // 218 high and ends at top - 279, above the returned top - 344.
    for (int k = 0; k < 4; ++k)
        vbar(g, 760.0f + 40 * k, top - 170, 30.0f + 60 * k);
    return y;
}

float section_panels(gallery& g, float top)
{
    heading(g, 16, top - 16, "Panels (styles 11 to 19)");
    float x = 30, y = top - 150;
    for (int s = 11; s <= 19; ++s) {
        panel(g, s, x, y, 160, 100, "Style " + std::to_string(s));
        text(g, x + 8, y + 40, "Text in 42, 44, 46", 100, palette(g.atlas, 0x2a));
        text(g, x + 8, y + 28, "Field text 01234", 100, palette(g.atlas, 0x2c));
        text(g, x + 8, y + 16, "Panel title colour", 100, palette(g.atlas, 0x2e));
        x += 196;
        // Five panels fill a row, the fifth ending at 974 of 1024, so styles 16 to 19 go into a
        // second row.
        if (s == 15) {
            x = 30;
            y -= 140;
        }
    }
    return y - 30;
}

float section_screen(gallery& g, float top)
{
    heading(
        g, 16, top - 16,
        "Main screen top: panel 11, menu bar, top bar, mode tabs (row 0) and plot tabs (row 1)");
    // A 1024-wide screen whose top is 'top - 26'.
    float dy = top - 26, oy = dy - 140;
    float sy = dy - oy; // the screen's height in this strip
    // Later drawing covers earlier, so the order runs from the background through the panel and
    // bars to the tabs and their text.
    fill(g, 0, oy, 1024, sy, palette(g.atlas, 0x21));
    panel(g, 11, 0, oy, 1024, sy, "Veldmark");
    bar(g, 1, 512, oy + sy - 50, 1024, {1, 1, 1});
    const char* tabs0[] = {"Facade", "Forest", "Roads", "Terrain", "Degree"};
    const char* tabs1[] = {"Off", "Lines", "Shaded", "Textured", "Charts"};
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < 5; ++i) {
            float cx = 88.0f * i + 53, cy = oy + sy - 38 - 32 * row;
            // Picks one tab in each row, the second in row 0 and the third in row 1, which are
            // "Forest" and "Shaded".
            bool chosen = i == 1 + row;
            cell(g, chosen ? ATL_TAB_SELECTED : ATL_TAB, cx - 49, cy - 13, {1, 1, 1});
            text(g, cx - 35, cy - 4, row ? tabs1[i] : tabs0[i], 100,
                 palette(g.atlas, chosen ? 0x28 : 0x29));
        }
    // Menu bar on top, with titles as the menus place them.
    bar(g, 0, 512, oy + sy - 9, 1024, {1, 1, 1});
    float mx = 0;
    for (const char* title : {"File", "Edit", "View", "Planet", "Help"}) {
        text(g, mx + 10, oy + sy - 18 + 6, title, 100, palette(g.atlas, 0x25));
        // Titles start 10 inside their slot and a slot is 30 wider than its text, which leaves 20
        // between two titles.
        mx += text_width(title) + 30;
    }
    return oy - 14;
}

float section_widgets(gallery& g, float top)
{
    heading(g, 16, top - 16, "Widgets");
    pal white = {1, 1, 1}, label = palette(g.atlas, 0x2a), field = palette(g.atlas, 0x2c);
    float y = top - 50;
    // Push buttons: sized to their label, centred.
    float left = 30;
    for (const char* name : {"Add LOD", "Cancel", "Save", "Open facade..."}) {
        // A label 40 wide gives a button 61 wide, with the text starting 10.5 inside its left
        // edge.
        float t = (float)text_width(name), w = t + 21, x = left + w / 2;
        bool lit = std::string(name) == "Save";
        bar(g, 2, x, y, w, white);
        if (lit) bar(g, 3, x, y, w, white);
        text(g, x - t / 2, y - 4, name, 100, label);
        left += w + 12;
    }
    float x;
    // Toggles: check boxes and radio buttons, off and on.
    x = 380;
    for (int on = 0; on < 2; ++on) {
        // The mark is a cell of its own laid over the box at the same corner, so "off" is the box
        // alone.
        cell(g, ATL_CHECK_BOX, x - 9, y + 4 - 9, white);
        if (on) cell(g, ATL_CHECK_MARK, x - 9, y + 4 - 9, white);
        text(g, x + 12, y, on ? "on" : "off", 100, label);
        cell(g, ATL_RADIO_BOX, x + 40 - 9, y + 4 - 9, white);
        if (on) cell(g, ATL_RADIO_MARK, x + 40 - 9, y + 4 - 9, white);
        x += 90;
    }
    // Close boxes.
    cell(g, ATL_CLOSE_BOX, 580, y - 5, white);
    cell(g, ATL_CLOSE_BOX_PRESSED, 604, y - 5, white);
    // Progress bar at 40 %.
    bar(g, 4, 780, y, 300, white);
    // The track starts at 780 - 150 = 630. Its filled part is 120 of 300 wide, and centring it 60
    // further on lines up the left ends.
    bar(g, 5, 630 + 60, y, 120, white);

    y -= 60;
    // Numeric field: 4 digits, 2 decimals, showing 03.50.
    {
        float fx = 90;
        int d = 4;
        bar(g, 9, fx + 5 * d - 1, y + 3, 10.0f * d + 15, white);
        for (int k = 0; k < d; ++k) {
            float cx = fx + 10 * k + 6;
            cell(g, ATL_DIGIT_ARROW_DOWN, cx - 7, y - 19, white);
            cell(g, ATL_DIGIT_ARROW_UP, cx - 7, y + 9, white);
        }
        // The digits are drawn without the point because charset 102 steps 10 for every byte. A
        // point inside the string would push the later digits off their arrows, which are also 10
        // apart.
        text(g, fx + 4, y, "0350", 102, field);
        // The point sits between cells, half a cell past the second digit.
        text(g, fx + 4 - 10 + 2.5f * 10, y, ".", 102, field);
        // Taking off the text's width makes the label end 12 short of fx, however long it is.
        text(g, fx - 12 - text_width("Height"), y, "Height", 100, label);
        text(g, fx + 10 * d + 12, y, "m", 100, label);
    }
    // Text field and choice field.
    bar(g, 9, 320, y + 3, 160, white);
    text(g, 244, y, "hangar_01.fac", 100, field);
    {
        std::string items[] = {"Preview", "Tex One", "Shader"};
        int m = 0;
        // The field is sized by its widest item, so its width does not depend on which one is
        // chosen.
        for (auto& s : items)
            m = std::max(m, text_width(s));
        float cx = 520;
        bar(g, 10, cx + 10, y + 5, m + 28.0f, white);
        text(g, cx - text_width("Tex One") / 2.0f, y, "Tex One", 100, palette(g.atlas, 0x25));
        text(g, cx - m / 2.0f - 5 - text_width("Preview Mode"), y, "Preview Mode", 100, label);
    }
    // File button with its path bar.
    cell(g, ATL_FILE_BUTTON, 680 - 17 - 13, y + 3 - 13, white);
    // The bar is given by its centre: 822 - 150 = 672 puts its left end 8 before the text.
    bar(g, 9, 680 + 142, y + 3, 300, white);
    text(g, 680, y, "facade.fac", 100, field);

    y -= 50;
    // Horizontal slider at 0.75, green fill, with label and unit.
    {
        float sx = 100, w = 100, v = 0.75f;
        bar(g, 7, sx + w / 2, y, w, white);
        float f = w * v;
        int e = (int)f;
        // An even length has a whole half, which keeps the fill's left end at sx: 75 becomes 76,
        // centred 38 further on. The knob still uses the exact 75.
        if (e % 2) ++e;
        bar(g, 8, sx + e / 2.0f, y + 4, (float)e, palette(g.atlas, 10));
        cell(g, ATL_HSLIDER_KNOB, sx + w * v - 10, y + 2 - 11, white);
        text(g, sx - 8 - text_width("Zoom 1"), y, "Zoom 1", 100, label);
        text(g, sx + w + 8, y, "x", 100, label);
        text(g, sx + w - 3 - text_width("75"), y + 10, "75", 100, label);
    }
    // A list with icons and its slider; an open menu; a hover help box.
    {
        // ly is the middle of the list and h half its height, so the current row sits on ly and
        // the rest are placed around it.
        float lx = 260, ly = y - 40, lw = 200, lh = 100, h = lh / 2;
        panel(g, 16, lx, ly - h, lw, lh, "");
        const char* names[] = {"objects/", "hangar.obj", "tower.obj", "plane.acf", "wing.afl",
                               "gun.wpn",  "scene.sit",  "smoke.smo", "route.fms"};
        const int types[] = {1, 7, 7, 3, 4, 5, 9, 10, 12};
        int current = 3;
        // Nine rows are tried around the current one and those without an item are skipped. With
        // current = 3 the first would be item -1, so items 0 to 7 are shown.
        for (int i = -4; i <= 4; ++i) {
            int item = current + i;
            if (item < 0 || item > 8) continue;
            text(g, lx + 20, ly - 10 * i - 3, names[item], 100, field);
            atlas_rect_t r;
            // r is used only when the call reports an icon for this type; otherwise the row has
            // just its name.
            if (ATL_file_icon(types[item], &r)) cell(g, r, lx + 10 - 6, ly - 10 * i - 6, white);
            // Drawn after the name and icon, so the quarter-strength black darkens the text in its
            // band as well.
            if (item == 5) fill(g, lx + 18, ly - 10 * i - 5, lw - 22, 10, {0, 0, 0}, 0.25f);
        }
        frame(g, lx + 18, ly - 5, lw - 22, 10, field);
        float sx = lx + lw + 16, b = ly - h, t = ly + h;
        vbar(g, sx, (b + t) / 2, t - b);
        cell(g, ATL_VSLIDER_UP, sx - 9, t + 8 - 11, white);
        cell(g, ATL_VSLIDER_KNOB, sx - 9, t - 10 - 13 - 20, white);
        cell(g, ATL_VSLIDER_DOWN, sx - 9, b - 10 - 11, white);
    }
    {
        // An open menu: drop-down of four rows under its bar title.
        float x1 = 540, y2 = y + 10;
        const char* items[] = {"Earth", "Mars", "-", "Options  [O]", "More"};
        float w = 120;
        // Four rows of 12 and a separator of 2 make 50, so the loop's last row ends exactly on the
        // panel's lower edge.
        float ybot = y2 - 12 * 4 - 2;
        panel(g, 17, x1, ybot, w, y2 - ybot, "");
        float yy = y2;
        for (int i = 0; i < 5; ++i) {
            std::string s = items[i];
            float hgt = s == "-" ? 2.0f : 12.0f;
            float y1 = yy - hgt;
            if (s == "-") {
                // The separator is two lines of one pixel in different colours, one directly above
                // the other.
                fill(g, x1, y1 + 1, w - 1, 1, palette(g.atlas, 0x22));
                fill(g, x1, y1, w - 1, 1, palette(g.atlas, 0x24));
            } else {
                // The highlight goes down before the text, which keeps its full colour on top.
                if (i == 1) fill(g, x1, y1, w, 12, palette(g.atlas, 0x23), 0.25f);
                text(g, x1 + 18, y1 + 3, s, 100, palette(g.atlas, 0x25));
                if (i < 2)
                    cell(g, i == 0 ? ATL_MENU_TICK : ATL_MENU_BOX, x1 + 8 - 9, y1 + 6 - 9, white);
                if (i == 4) cell(g, ATL_SUBMENU_ARROW, x1 + w - 8 - 9, y1 + 6 - 9, white);
            }
            yy = y1;
        }
    }
    {
        panel(g, 14, 720 - 10, y - 70, 300, 80, "");
        text(g, 723, y - 70 + 60 - 10, "Height of the wall above the ground,", 100,
             palette(g.atlas, 0x2e));
        text(g, 723, y - 70 + 60 - 20, "in metres. Click a digit to step it.", 100,
             palette(g.atlas, 0x2e));
    }
    return y - 110;
}

float section_symbols(gallery& g, float top)
{
    heading(
        g, 16, top - 16,
        "Map symbols (types 1 to 43) in palette colours 48, 49, 50, 52; turned 0 and 90 degrees");
    float h = 250;
    fill(g, 0, top - 26 - h, 1024, h, {0.14f, 0.22f, 0.14f});
    const int types[] = {1, 2, 6, 7, 11, 12, 15, 24, 25, 26, 27, 28, 31, 43};
    const int colours[] = {48, 49, 50, 52};
    float x = 30, y = top - 26 - 40;
    for (int t : types) {
        text(g, x - 8, y + 26, std::to_string(t), 100, {1, 1, 1});
        // The four copies go downwards 54 apart, one for each colour, and only the last is turned.
        for (int c = 0; c < 4; ++c)
            symbol(g, t, x, y - 8 - 54.0f * c, c == 3 ? 90.0f : 0.0f, palette(g.atlas, colours[c]));
        // Three of the types are followed by a wider step. The row ends well before 850, where
        // type 3 stands apart.
        x += (t == 7 || t == 25 || t == 26) ? 56 : 44;
    }
    symbol(g, 3, 850, top - 26 - 110, 0, {1, 1, 1});
    symbol(g, 3, 955, top - 26 - 110, 30, palette(g.atlas, 52));
    text(g, 830, top - 26 - 16, "3 (VOR)", 100, {1, 1, 1});
    return top - 26 - h - 10;
}

float section_atlas(gallery& g, float top)
{
    heading(g, 16, top - 16,
            "The atlas, on a chequer, with every cell outlined (red: shared cells)");
    // y0 is the bottom row of the copy, so texel (0, 0) lands there and 26 rows remain above it
    // for the heading.
    int x0 = 16, y0 = (int)top - 26 - ATL_SIZE;
    for (int y = 0; y < ATL_SIZE; ++y)
        for (int x = 0; x < ATL_SIZE; ++x) {
            bool dark = ((x / 8) + (y / 8)) % 2;
            // The chequer replaces what was there and the texel is blended over it, so partly
            // transparent texels can be told from solid ones.
            ART_put(&g.out, x0 + x, y0 + y,
                    dark ? ART_rgb(0.35f, 0.35f, 0.4f) : ART_rgb(0.45f, 0.45f, 0.5f));
            art_rgba c = ART_get(g.atlas, x, y);
            if (c.a) ART_blend(&g.out, x0 + x, y0 + y, c);
        }
    for (const atlas_cell_t& c : ATL_all_cells()) {
        art_rgba col =
            (c.flags & ATL_CELL_SHARED) ? ART_rgb(1, 0.2f, 0.2f, 0.8f) : ART_rgb(1, 1, 0.2f, 0.6f);
        // Drawn after all texels so that no outline is covered; the limits stop a cell that
        // reaches past the atlas at its edge.
        ART_outline(&g.out,
                    {x0 + c.r.s0, x0 + std::min(c.r.s1, (int)ATL_SIZE), y0 + c.r.t0,
                     y0 + std::min(c.r.t1, (int)ATL_SIZE)},
                    col);
    }
    return (float)y0 - 10;
}

} // namespace

// A part of the gallery, rows [y0, y0 + h) counted from the top, scaled.
art_image cut(const art_image& all, int x0, int y0, int w, int h, int scale)
{
    art_image shot = ART_image(w * scale, h * scale, {0, 0, 0, 255});
    for (int y = 0; y < shot.h; ++y)
        for (int x = 0; x < shot.w; ++x)
            ART_put(&shot, x, shot.h - 1 - y,
                    ART_get(all, x0 + x / scale, all.h - 1 - (y0 + y / scale)));
    return shot;
}

int main(int argc, char** argv)
{
    // Exit status 2 means wrong arguments, and 1 a font that did not load or a picture that was
    // not written.
    if (argc < 3) {
        fprintf(stderr,
                "usage: interface_gallery <data folder> <out.png> [--scale N] [--crop X,Y,W,H]\n");
        return 2;
    }
    std::string data = argv[1], out = argv[2];
    if (data.empty() || data.back() != '/') data += '/';
    int scale = 1, cx = 0, cy = 0, cw = 0, ch = 0;
    for (int i = 3; i + 1 < argc; i += 2) {
        std::string opt = argv[i];
        // A value that is not a number reads as 0 and becomes scale 1. The crop is parsed inside
        // its condition, which is why that branch is empty; fewer than four numbers end in the
        // message below.
        if (opt == "--scale")
            scale = std::max(1, std::min(8, atoi(argv[i + 1])));
        else if (opt == "--crop" && sscanf(argv[i + 1], "%d,%d,%d,%d", &cx, &cy, &cw, &ch) == 4) {
        } else {
            fprintf(stderr, "interface_gallery: unknown option %s\n", opt.c_str());
            return 2;
        }
    }

    gallery g;
    std::string err;
    if (ART_load_interface_fonts(data + "font/", &g.prop, &g.mono, &err) != 0) {
        fprintf(stderr, "interface_gallery: %s\n", err.c_str());
        return 1;
    }
    // The atlas needs both fonts, and the sections need the atlas even for their colours, since
    // palette() reads its swatches.
    g.atlas = ART_draw_interface(g.prop, g.mono);
    const int W = 1024, H = 2600;
    g.out = ART_image(W, H, ART_rgb(0.16f, 0.16f, 0.18f));
    float (*sections[])(gallery&, float) = {section_fonts,  section_bars,    section_panels,
                                            section_screen, section_widgets, section_symbols,
                                            section_atlas};
    std::vector<int> ends; // each section's last row, from the top
    float top = H;
    for (auto section : sections) {
        top = section(g, top);
        // Four rows are added below each section, and a page that starts here begins after them.
        // The limit keeps the end inside the gallery.
        ends.push_back(std::min(H, (int)(H - top) + 4));
    }

    // Without a positive width and height the run falls through to the pages. Only a crop is
    // written under the exact name given.
    if (cw > 0 && ch > 0) {
        if (ART_write_png(out, cut(g.out, cx, cy, cw, ch, scale), 0, &err) != 0) {
            fprintf(stderr, "interface_gallery: %s\n", err.c_str());
            return 1;
        }
        printf("interface_gallery: %s\n", out.c_str());
        return 0;
    }
    // Pages of whole sections, each at most as tall as a picture may be.
    std::string stem = out.size() > 4 && out.compare(out.size() - 4, 4, ".png") == 0
                           ? out.substr(0, out.size() - 4)
                           : out;
    int page = 0, start = 0;
    for (size_t i = 0; i < ends.size(); ++i) {
        bool last = i + 1 == ends.size();
        // Sections are gathered until the next would pass the limit. With ends 400, 900 and 1300
        // and a limit of 1024, the pages are rows 0 to 900 and 900 to 1300. Testing 'last' first
        // keeps ends[i + 1] in range.
        if (!last && ends[i + 1] - start <= IMG_MAX_DIM / scale) continue;
        std::string name = stem + "_" + std::to_string(++page) + ".png";
        // Dividing the width by the scale keeps the page 1024 wide, so at scale 2 it holds only
        // the left 512 columns.
        if (ART_write_png(name, cut(g.out, 0, start, W / scale, ends[i] - start, scale), 0, &err) !=
            0) {
            fprintf(stderr, "interface_gallery: %s\n", err.c_str());
            return 1;
        }
        printf("interface_gallery: %s\n", name.c_str());
        start = ends[i];
    }
    return 0;
}
