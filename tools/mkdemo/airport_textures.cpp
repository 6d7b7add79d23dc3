// The pictures of "Resources/bitmaps/world/airport/" (names and slots from
// airports/apt_textures.h):
// - one picture per runway tile slot, s across the runway (0 on the left
//   edge seen from end 0), t along it towards the runway's centre: 128
//   pixels a runway width, so a tile of 0.25 widths is 128 x 32;
// - blast pads with yellow chevrons, shoulders (s 0 and 1 the outer edges),
//   pavement surfaces, helipads, the wear of marked tiles (white, darkening
//   with t in the middle where wheels roll) and the snow layer's white;
// - the sign atlas, day and lit, 1024 x 128: every tile of the glyph table
//   at its span (black text on yellow, white on red, yellow on black in a
//   yellow frame, white digits on black), the plain black end pieces and
//   panel ends, and the grey poles. The lit atlas keeps the faces and
//   darkens the rest.
#include "airports/apt_layers.h"
#include "airports/apt_textures.h"
#include "airports/sign_text.h"
#include "mkdemo.h"
#include "mkdemo/art/art.h"
#include "mkdemo/art/font_data.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace
{

const int tile_px = 128; // pixels a runway width

// The half-open pixel rectangle [x0, x1) x [y0, y1).
constexpr atlas_rect_t rect(int x0, int y0, int x1, int y1)
{
    return {x0, x1, y0, y1};
}

const art_rgba asphalt = {58, 58, 60, 255};
const art_rgba concrete = {168, 166, 160, 255};
const art_rgba paint = {240, 240, 236, 255};
const art_rgba yellow_paint = {232, 196, 40, 255};
const art_rgba black = {16, 16, 16, 255};
const art_rgba sign_yellow = {250, 204, 20, 255};
const art_rgba sign_red = {200, 24, 24, 255};
const art_rgba sign_white = {250, 250, 250, 255};
const art_rgba pole_grey = {150, 150, 150, 255};

const art_rgba unpaved_colours[5] = {
    {72, 120, 48, 255},   // grass
    {120, 90, 60, 255},   // dirt
    {130, 122, 110, 255}, // gravel
    {210, 196, 160, 255}, // dry lakebed
    {236, 240, 244, 255}, // snow
};

// A little grain, the same for every run.
art_rgba grain(art_rgba c, int x, int y)
{
    const unsigned n = (((unsigned)x * 73856093u) ^ ((unsigned)y * 19349663u)) & 15u;
    auto ch = [&](int v) { return (unsigned char)std::max(0, std::min(255, v + (int)n - 8)); };
    return {ch(c.r), ch(c.g), ch(c.b), c.a};
}

art_image ground(int w, int h, art_rgba c)
{
    art_image img = ART_image(w, h, c);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ART_put(&img, x, y, grain(c, x, y));
    return img;
}

// Text in the proportional font at scale, centred on (cx, cy).
void text_centred(art_image* img, const art_font& font, const std::string& text, float cx, float cy,
                  int scale, art_rgba c)
{
    int w = 0;
    for (unsigned char b : text)
        w += ATL_prop_advance(b);
    --w; // the last column is blank
    const int cap_rows = 7;
    const int x = (int)std::lround(cx - w * scale / 2.0f);
    const int baseline = (int)std::lround(cy - cap_rows * scale / 2.0f);
    ART_text(img, font, x, baseline, text, c, scale);
}

// The centre-line dash of marked tiles.
void centre_dash(art_image* img)
{
    ART_fill(img, rect(60, 0, 68, img->h / 2), paint);
}

// Bars along the runway in both halves, count per side.
void bars(art_image* img, int per_side, int width, int y0, int y1)
{
    for (int i = 0; i < per_side; ++i) {
        const int x = 6 + i * (width + 4);
        ART_fill(img, rect(x, y0, x + width, y1), paint);
        ART_fill(img, rect(tile_px - x - width, y0, tile_px - x, y1), paint);
    }
}

art_image arrow_tile(art_rgba base, bool head, bool bar)
{
    art_image img = ground(tile_px, tile_px, base);
    ART_fill(&img, rect(61, 0, 67, head ? 80 : tile_px), paint);
    if (head)
        ART_shape(&img, rect(40, 60, 88, 120), ART_in_polygon({44, 70, 84, 70, 64, 116}), paint);
    if (bar) ART_fill(&img, rect(4, 120, tile_px - 4, 126), paint);
    return img;
}

art_image runway_tile(int slot, const art_font& font)
{
    const bool concrete_pair = slot % 2 == 0;
    const art_rgba base = concrete_pair ? concrete : asphalt;
    const int pair = slot % 2 ? slot : slot - 1; // the asphalt slot
    if (pair == 3) return arrow_tile(base, true, false);
    if (pair == 5) return arrow_tile(base, false, false);
    if (pair == 7) return arrow_tile(base, true, true);
    if (pair == 9 || pair == 11 || pair == 13) {
        // A threshold bar across the end, then the piano keys.
        art_image img = ground(tile_px, tile_px, base);
        ART_fill(&img, rect(0, 0, tile_px, 6), paint);
        if (pair == 11) bars(&img, 4, 10, 14, 120);
        if (pair == 13) bars(&img, 6, 6, 14, 120);
        return img;
    }
    if (pair >= 15 && pair <= 21) {
        art_image img = ground(tile_px, tile_px / 4, base);
        const char* letters[] = {"L", "C", "R", ""};
        text_centred(&img, font, letters[(pair - 15) / 2], 64, 16, 4, paint);
        return img;
    }
    if (pair >= 23 && pair <= 93) {
        art_image img = ground(tile_px, tile_px / 4, base);
        text_centred(&img, font, std::to_string((pair - 21) / 2), 64, 16, 4, paint);
        return img;
    }
    if (pair == 95) {
        art_image img = ground(tile_px, tile_px / 2, base);
        centre_dash(&img);
        return img;
    }
    if (pair >= 97 && pair <= 107) {
        // The aiming point, then touchdown bars three, two, two, one, one.
        art_image img = ground(tile_px, tile_px, base);
        centre_dash(&img);
        const int k = (pair - 97) / 2;
        if (k == 0)
            bars(&img, 1, 22, 16, 112);
        else
            bars(&img, k == 1 ? 3 : k <= 3 ? 2 : 1, 7, 24, 104);
        return img;
    }
    art_image img = ground(tile_px, tile_px, base);
    if (pair == 113) centre_dash(&img);
    return img;
}

art_image blast_pad(art_rgba base)
{
    art_image img = ground(tile_px, tile_px, base);
    // Chevrons pointing at the runway (t 1 at the threshold).
    for (int y = 8; y < tile_px; y += 40)
        ART_shape(&img, rect(0, y, tile_px, y + 40),
                  ART_in_polygon({0, (float)y, 64, (float)y + 24, 128, (float)y, 128, (float)y + 10,
                                  64, (float)y + 34, 0, (float)y + 10}),
                  yellow_paint);
    return img;
}

art_image shoulder(art_rgba base)
{
    art_image img = ground(tile_px, tile_px, base);
    // The runway's edge is at s 0.25 .. 0.5 and 0.5 .. 0.75 of the picture:
    // a stripe where each strip meets the runway.
    ART_fill(&img, rect(60, 0, 68, tile_px), yellow_paint);
    return img;
}

art_image helipad(art_rgba base, const art_font& font)
{
    art_image img = ground(tile_px, tile_px, base);
    ART_outline(&img, rect(8, 8, 120, 120), paint);
    ART_outline(&img, rect(9, 9, 119, 119), paint);
    text_centred(&img, font, "H", 64, 64, 10, paint);
    return img;
}

art_image wear()
{
    art_image img = ART_image(tile_px, tile_px, sign_white);
    for (int y = 0; y < tile_px; ++y)
        for (int x = 0; x < tile_px; ++x) {
            // Rubber on the middle third, as dark as t is high.
            const float mid = 1 - std::fabs(x - 63.5f) / 42;
            const float dark = mid > 0 ? mid * 0.6f * y / (tile_px - 1) : 0;
            const int grey = (int)(255 * (1 - dark)) - (((x * 7 + y * 13) & 7) - 4) * (mid > 0);
            const unsigned char g = (unsigned char)std::max(0, std::min(255, grey));
            ART_put(&img, x, y, {g, g, g, 255});
        }
    return img;
}

// [SECTION] The sign atlas

// The glyph's text in the font, or empty for one drawn otherwise.
std::string glyph_text(glyph_t g)
{
    if (g >= glyph_A && g < glyph_A + 26) return std::string(1, (char)('A' + g - glyph_A));
    if (g >= glyph_0 && g < glyph_0 + 10) return std::string(1, (char)('0' + g - glyph_0));
    switch (g) {
    case glyph_dash:
        return "-";
    case glyph_star:
        return "*";
    case glyph_comma:
        return ",";
    case glyph_period:
        return ".";
    case glyph_slash:
        return "/";
    default:
        return "";
    }
}

// An arrow in the cell, by direction index 0 .. 7 (l, r, u, d, lu, ru, ld,
// rd).
void arrow(art_image* img, atlas_rect_t r, int dir, art_rgba c)
{
    const float dirs[8][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}, {-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    float dx = dirs[dir][0], dy = dirs[dir][1];
    const float len = std::sqrt(dx * dx + dy * dy);
    dx /= len;
    dy /= len;
    const float cx = (r.s0 + r.s1) / 2.0f, cy = (r.t0 + r.t1) / 2.0f;
    const float half = std::min(r.s1 - r.s0, r.t1 - r.t0) * 0.38f;
    const float tx = cx + dx * half, ty = cy + dy * half;
    ART_shape(img, r, ART_in_thick_line(cx - dx * half, cy - dy * half, cx, cy, 1.6f), c);
    const float bx = tx - dx * half, by = ty - dy * half;
    ART_shape(img, r,
              ART_in_polygon({tx, ty, bx - dy * half * 0.8f, by + dx * half * 0.8f,
                              bx + dy * half * 0.8f, by - dx * half * 0.8f}),
              c);
}

void draw_tile(art_image* img, const glyph_tile_t& t, const art_font& font)
{
    const atlas_rect_t r = rect((int)t.s1, (int)t.t1, (int)t.s2, (int)t.t2);
    const float cx = (t.s1 + t.s2) / 2, cy = (t.t1 + t.t2) / 2;
    const std::string text = glyph_text(t.glyph);
    switch (t.colour) {
    case 1: // yellow face, black text
    case 2: // red face, white text
    {
        const art_rgba ink = t.colour == 1 ? black : sign_white;
        if (!text.empty())
            text_centred(img, font, text, cx, cy, 2, ink);
        else if (t.glyph >= glyph_arrow_l && t.glyph < glyph_arrow_l + 8)
            arrow(img, r, t.glyph - glyph_arrow_l, ink);
        return;
    }
    case 3: {
        // Yellow on black in a yellow frame: the whole cell, whose variants
        // leave out the frame edge they don't carry.
        const int edge = 6;
        const atlas_rect_t cell = rect(t.left_bracket ? r.s0 : r.s0 - edge, r.t0,
                                       t.right_bracket ? r.s1 : r.s1 + edge, r.t1);
        ART_fill(img, cell, black);
        text_centred(img, font, text, (cell.s0 + cell.s1) / 2.0f, cy, 2, sign_yellow);
        ART_fill(img, rect(cell.s0 + 2, cell.t0 + 2, cell.s1 - 2, cell.t0 + 4), sign_yellow);
        ART_fill(img, rect(cell.s0 + 2, cell.t1 - 4, cell.s1 - 2, cell.t1 - 2), sign_yellow);
        ART_fill(img, rect(cell.s0 + 2, cell.t0 + 2, cell.s0 + 4, cell.t1 - 2), sign_yellow);
        ART_fill(img, rect(cell.s1 - 4, cell.t0 + 2, cell.s1 - 2, cell.t1 - 2), sign_yellow);
        return;
    }
    case 4: // white digits on black
        ART_fill(img, r, black);
        text_centred(img, font, text, cx, cy, 3, sign_white);
        return;
    default:
        break;
    }
    switch (t.glyph) {
    case glyph_no_entry:
        ART_fill(img, r, sign_red);
        ART_shape(img, r, ART_in_ring(cx, cy, 10, 13), sign_white);
        ART_shape(img, r, ART_in_thick_line(cx - 8, cy - 8, cx + 8, cy + 8, 1.5f), sign_white);
        return;
    case glyph_safety:
        ART_fill(img, r, sign_yellow);
        ART_fill(img, rect(r.s0 + 8, r.t0 + 14, r.s1 - 8, r.t0 + 18), black);
        return;
    case glyph_critical:
        ART_fill(img, r, sign_yellow);
        for (int x = r.s0 + 10; x < r.s1 - 8; x += 8)
            ART_fill(img, rect(x, r.t0 + 8, x + 3, r.t1 - 8), black);
        return;
    case glyph_closed:
        ART_fill(img, r, sign_red);
        ART_shape(img, r, ART_in_thick_line(cx - 9, cy - 9, cx + 9, cy + 9, 2), sign_white);
        ART_shape(img, r, ART_in_thick_line(cx - 9, cy + 9, cx + 9, cy - 9, 2), sign_white);
        return;
    default:
        return;
    }
}

// Atlas regions that are not glyph cells (texels).
const atlas_rect_t yellow_row = rect(0, 96, 1024, 128);
const atlas_rect_t red_row = rect(0, 64, 1024, 96);
const atlas_rect_t end_pieces = rect(608, 0, 704, 32); // panel ends and plain pieces
const atlas_rect_t poles = rect(704, 0, 744, 32);

art_image sign_atlas(const art_font& font, bool lit)
{
    art_image img = ART_image(kSignAtlasWidth, kSignAtlasHeight, {0, 0, 0, 255});
    ART_fill(&img, yellow_row, sign_yellow);
    ART_fill(&img, red_row, sign_red);
    ART_fill(&img, end_pieces, lit ? art_rgba{0, 0, 0, 255} : black);
    ART_fill(&img, poles, lit ? art_rgba{0, 0, 0, 255} : pole_grey);
    for (int i = 0; kGlyphs[(size_t)i].glyph != glyph_none; ++i)
        draw_tile(&img, kGlyphs[(size_t)i], font);
    return img;
}

int write(const mkdemo_ctx& ctx, const std::string& file, const art_image& img, int alpha)
{
    std::string err;
    if (ART_write_png(ctx.out + "Resources/bitmaps/world/airport/" + file, img, alpha, &err) != 0) {
        fprintf(stderr, "mkdemo: %s\n", err.c_str());
        return 1;
    }
    return 0;
}

art_image picture(int slot, const art_font& font)
{
    if (slot == tex_slot_apt_blast_asphalt) return blast_pad(asphalt);
    if (slot == tex_slot_apt_blast_concrete) return blast_pad(concrete);
    if (slot == tex_slot_apt_shoulder_1) return shoulder(asphalt);
    if (slot == tex_slot_apt_shoulder_2) return shoulder(concrete);
    if (slot >= 115 && slot <= 124)
        return ground(tile_px, tile_px, unpaved_colours[(slot - 115) % 5]);
    if (slot >= tex_slot_apt_helipad_first && slot <= tex_slot_apt_helipad_last) {
        const art_rgba bases[5] = {asphalt, concrete, unpaved_colours[0], unpaved_colours[1],
                                   unpaved_colours[4]};
        return helipad(bases[slot - tex_slot_apt_helipad_first], font);
    }
    if (slot >= 130 && slot <= 134) {
        art_image img = ground(tile_px, tile_px, unpaved_colours[slot - 130]);
        ART_fill(&img, rect(0, 0, tile_px, 4), paint);
        return img;
    }
    if (slot == tex_slot_apt_wear) return wear();
    if (slot == tex_slot_apt_snow) return ground(tile_px, tile_px, unpaved_colours[4]);
    return runway_tile(slot, font);
}

} // namespace

static int make_airport_textures(const mkdemo_ctx& ctx)
{
    art_font font;
    std::string err;
    if (ART_load_font(ctx.data + "font/proportional.txt", false, &font, &err) != 0) {
        fprintf(stderr, "mkdemo: %s\n", err.c_str());
        return 1;
    }
    if (MKDEMO_mkdirs(ctx, "Resources/bitmaps/world/airport") != 0) return 1;
    for (int slot : APT_texture_slots()) {
        const std::string file = APT_texture_file(slot);
        if (slot == tex_slot_apt_signs || slot == tex_slot_apt_signs_lit) {
            if (write(ctx, file, sign_atlas(font, slot == tex_slot_apt_signs_lit), 1) != 0)
                return 1;
        } else if (write(ctx, file, picture(slot, font), 0) != 0) {
            return 1;
        }
    }
    return 0;
}

static MKDEMO_generator g("airport textures", make_airport_textures);
