#include "ui/labels.h"

#include "foundation/alert.h"
#include "foundation/globals.h"
#include "foundation/window_state.h"
#include "gfx/extensions.h"
#include "gfx/gl_state.h"
#include "gfx/texture_manager.h"
#include "ui/atlas_cells.h"
#include "ui/draw2d.h"
#include "ui/layout_log.h"
#include "ui/palette.h"
#include "ui/screens.h"
#include "ui/text.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

float io_dx = 280;
float io_dy = 220;
float io_cx = 160;

namespace
{

// [SECTION] Tiling

// One piece of a tiled axis: screen [u0, u1] shows atlas [a0, a1].
struct span {
    float u0, u1, a0, a1;
};

// Tiles a length L along one axis: a low cap of `cap` units showing atlas
// [lo, lo + cap], middle tiles of `step` units showing [lo + cap, lo + cap +
// step], a high cap [L - cap, L] showing [hi0, hi1]. The middle tile that
// passes L - cap is cut there, its far atlas end lo + cap + cut length x
// cut_scale, kept inside the tile's atlas range. With L below 2 x cap the
// caps overlap.
std::vector<span> tile_axis(float L, float cap, float step, float lo, float hi0, float hi1,
                            float cut_scale)
{
    std::vector<span> out;
    out.push_back({0, cap, lo, lo + cap});
    int n = (int)((L - 2 * cap) / step);
    float mid0 = lo + cap, mid1 = lo + cap + step;
    for (int k = 0; k <= n; ++k) {
        span sp = {cap + (float)k * step, cap + (float)(k + 1) * step, mid0, mid1};
        if (sp.u1 > L - cap) {
            sp.a1 = mid0 + (L - cap - sp.u0) * cut_scale;
            sp.a1 = sp.a1 < mid0 ? mid0 : sp.a1 > mid1 ? mid1 : sp.a1;
            sp.u1 = L - cap;
        }
        out.push_back(sp);
    }
    out.push_back({L - cap, L, hi0, hi1});
    return out;
}

// One textured quad inside an open quads primitive: the window rectangle
// [x0, x1] x [y0, y1] showing texture coordinates [s0, s1] x [t0, t1], from
// (x0, y0) up the left edge.
void quad_vertices(float x0, float y0, float x1, float y1, float s0, float t0, float s1, float t1)
{
    glTexCoord2f(s0, t0);
    glVertex2f(x0, y0);
    glTexCoord2f(s0, t1);
    glVertex2f(x0, y1);
    glTexCoord2f(s1, t1);
    glVertex2f(x1, y1);
    glTexCoord2f(s1, t0);
    glVertex2f(x1, y0);
}

// Emits the quads of a grid of spans, rows from the bottom, each row from
// the left, into a quads primitive; (x, y) is the grid's lower-left corner in
// window units, atlas coordinates are divided by `atlas`. Middle 1 makes
// the block of middle tiles (every span but the first and last of both
// axes) one quad showing the first middle tile, emitted in place of the
// first middle row's middle tiles; middle 2 leaves the block out, and with
// `cut` ({x0, y0, x1, y1} in grid units, the block and more) the part of
// every tile inside that box. A middle tile of one texel value draws the
// same pixels either way, since the tiles abut exactly and each pixel is
// drawn once.
void emit_grid(float x, float y, const std::vector<span>& across, const std::vector<span>& up,
               float atlas, int middle = 0, const float* cut = nullptr)
{
    auto quad = [&](const span& c, const span& r, float u0, float u1, float v0, float v1) {
        quad_vertices(x + u0, y + v0, x + u1, y + v1, c.a0 / atlas, r.a0 / atlas, c.a1 / atlas,
                      r.a1 / atlas);
    };
    // The piece [u0, u1] x [v0, v1] of tile (c, r), atlas coordinates taken
    // along the tile at its own scale.
    auto piece = [&](const span& c, const span& r, float u0, float u1, float v0, float v1) {
        auto at = [](const span& p, float u) {
            return p.a0 + (u - p.u0) * ((p.a1 - p.a0) / (p.u1 - p.u0));
        };
        quad({c.u0, c.u1, at(c, u0), at(c, u1)}, {r.u0, r.u1, at(r, v0), at(r, v1)}, u0, u1, v0,
             v1);
    };
    const size_t nc = across.size(), nr = up.size();
    if (middle == 2 && cut) {
        const float bx0 = cut[0], by0 = cut[1], bx1 = cut[2], by1 = cut[3];
        for (size_t i = 0; i < nr; ++i) {
            const span& r = up[i];
            for (size_t j = 0; j < nc; ++j) {
                const span& c = across[j];
                if (c.u1 <= bx0 || c.u0 >= bx1 || r.u1 <= by0 || r.u0 >= by1) {
                    quad(c, r, c.u0, c.u1, r.u0, r.u1);
                    continue;
                }
                // The tile less the box, from the bottom up as the tiles
                // go: below it, left and right of it, above it.
                const float v0 = std::max(r.u0, by0), v1 = std::min(r.u1, by1);
                if (r.u0 < by0) piece(c, r, c.u0, c.u1, r.u0, by0);
                if (c.u0 < bx0) piece(c, r, c.u0, bx0, v0, v1);
                if (c.u1 > bx1) piece(c, r, bx1, c.u1, v0, v1);
                if (r.u1 > by1) piece(c, r, c.u0, c.u1, by1, r.u1);
            }
        }
        return;
    }
    for (size_t i = 0; i < nr; ++i) {
        const span& r = up[i];
        const bool middle_row = middle && i > 0 && i + 1 < nr;
        for (size_t j = 0; j < nc; ++j) {
            const span& c = across[j];
            if (middle_row && j > 0 && j + 1 < nc) {
                if (middle == 1 && i == 1 && j == 1)
                    quad(c, r, c.u0, across[nc - 2].u1, r.u0, up[nr - 2].u1);
                continue;
            }
            quad(c, r, c.u0, c.u1, r.u0, r.u1);
        }
    }
}

// [SECTION] Panel middles

// Whether a panel's middle tile shows one texel value throughout, and one
// texel beyond it all round, which filtering may reach; checked on the
// texture's pixels once per upload. The same value often reaches on into
// the caps: `reach` says how far (atlas units left, below, right, above),
// again with one texel more all round.
struct panel_middle {
    unsigned serial = 0; // tex_upload_serial when checked; 0 never
    unsigned tex = 0;    // the GL texture checked
    bool uniform = false;
    float rgba[4] = {0, 0, 0, 0}; // the texel value, when uniform
    int reach[4] = {0, 0, 0, 0};
};
panel_middle panel_middles[32];

// How far the texels equal to `value` reach out of the block [box[0],
// box[2]) x [box[1], box[3]) of a w-wide texture: the block grown side by
// side while the next line beside it holds only that value, at most to
// `limit` (the same form); the block as grown.
void grow_uniform(const std::vector<unsigned char>& px, int w, const unsigned char* value,
                  const int limit[4], int box[4])
{
    auto same = [&](int c0, int c1, int r0, int r1) {
        for (int r = r0; r < r1; ++r)
            for (int c = c0; c < c1; ++c)
                if (memcmp(&px[((size_t)r * w + c) * 4], value, 4) != 0) return false;
        return true;
    };
    for (bool grew = true; grew;) {
        grew = false;
        if (box[0] > limit[0] && same(box[0] - 1, box[0], box[1], box[3])) --box[0], grew = true;
        if (box[1] > limit[1] && same(box[0], box[2], box[1] - 1, box[1])) --box[1], grew = true;
        if (box[2] < limit[2] && same(box[2], box[2] + 1, box[1], box[3])) ++box[2], grew = true;
        if (box[3] < limit[3] && same(box[0], box[2], box[3], box[3] + 1)) ++box[3], grew = true;
    }
}

// The record of a panel's middle tile, which starts at (mid0s, mid0t) in
// atlas units, `step` on a side; null for a style outside the table.
const panel_middle* middle_of(const atlas_panel_t& p, float mid0s, float mid0t, float step)
{
    if (p.style < 0 || p.style >= (int)(sizeof panel_middles / sizeof panel_middles[0]))
        return nullptr;
    GLint tex = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &tex);
    panel_middle& m = panel_middles[p.style];
    if (m.serial == tex_upload_serial && m.serial != 0 && m.tex == (unsigned)tex) return &m;
    m.serial = tex_upload_serial;
    m.tex = (unsigned)tex;
    m.uniform = false;
    std::fill(m.reach, m.reach + 4, 0);

    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    if (w <= 0 || h <= 0) return &m;
    // Texels of the tile, atlas units scaled to the texture, one more all round.
    const float kx = (float)w / (float)p.texels, ky = (float)h / (float)p.texels;
    const int c0 = (int)floorf(mid0s * kx) - 1, c1 = (int)ceilf((mid0s + step) * kx);
    const int r0 = (int)floorf(mid0t * ky) - 1, r1 = (int)ceilf((mid0t + step) * ky);
    if (c0 < 0 || r0 < 0 || c1 >= w || r1 >= h) return &m;
    std::vector<unsigned char> px((size_t)w * h * 4);
    GLint pack = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &pack);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glPixelStorei(GL_PACK_ALIGNMENT, pack);
    const unsigned char* first = &px[((size_t)r0 * w + c0) * 4];
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            if (memcmp(&px[((size_t)r * w + c) * 4], first, 4) != 0) return &m;
    m.uniform = true;
    for (int i = 0; i < 4; ++i)
        m.rgba[i] = (float)first[i] / 255.0f;
    // Into the caps only where a texel is an atlas unit, and only inside the
    // panel's own cell, one texel beyond it for filtering.
    if (w == p.texels && h == p.texels) {
        const int limit[4] = {std::max(p.s0 - 1, 0), std::max(p.t0 - 1, 0),
                              std::min(p.s0 + p.e + 1, w), std::min(p.t0 + p.e + 1, h)};
        int box[4] = {c0, r0, c1 + 1, r1 + 1};
        grow_uniform(px, w, first, limit, box);
        m.reach[0] = c0 - box[0];
        m.reach[1] = r0 - box[1];
        m.reach[2] = box[2] - (c1 + 1);
        m.reach[3] = box[3] - (r1 + 1);
    }
    return &m;
}

// The atlas state with a slot bound and a palette colour at alpha 1.
void atlas_state(int slot, int colour)
{
    OGL_setstate(1, 1, 3, 5, 9, 11);
    tman.bind_ref(slot, 0, 0);
    colr.set_gl_col(colour, 1.0f);
}

// Bars that reach one pixel past the atlas top sample its top row there, as
// if the atlas were clamped to its edge. The atlas is sampled inside its
// bounds everywhere else, so the clamp stays on it.
void clamp_atlas_top()
{
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T,
                    glExt.tex_clamp_avail ? GL_CLAMP_TO_EDGE : GL_CLAMP);
}

bool mouse_in(float x0, float y0, float x1, float y1)
{
    return mnw.mouse_x >= x0 && mnw.mouse_x <= x1 && mnw.mouse_y >= y0 && mnw.mouse_y <= y1;
}

// The whole number nearest to v, halves away from zero.
float nearest(float v)
{
    return roundf(v);
}

void fatal(const char* message, const std::string& line4 = "")
{
    MACIBM_alert(0, message, "", "", line4, ALERT_fatal);
}

} // namespace

// [SECTION] Labels

void BTN_expand_label(const std::string& label, std::string* name, std::string* unit,
                      std::string* help)
{
    *name = *unit = *help = label;
    size_t len = label.size(), bar = std::string::npos, brace = std::string::npos;
    for (size_t i = 0; i < len; ++i) {
        if (label[i] == '|') bar = i;
        if (label[i] == '{') brace = i;
    }
    if (brace == std::string::npos) brace = len;
    if (bar == std::string::npos) bar = brace;
    *name = label.substr(0, bar);
    *unit = bar + 1 > brace ? std::string() : label.substr(bar + 1, brace - bar - 1);
    *help = brace + 2 > len ? std::string() : label.substr(brace + 2);
}

void BTN_util_draw_label(float x, float y, int alignment, const std::string& text, int highlight)
{
    if (text.empty()) return;
    bool no_wrap = text[0] == '-';
    std::string line1 = no_wrap ? text.substr(1) : text, line2;
    bool two_lines = false;

    if (alignment != 1 && !no_wrap && (int)line1.size() > BTN_label_wrap) {
        int len = (int)line1.size(), m = len / 2, best = -1;
        for (int i = 1; i < len; ++i) {
            char c = line1[i];
            if ((c == ' ' || c == '-' || c == '/') && (best < 0 || abs(i - m) < abs(best - m)))
                best = i;
        }
        if (best > 0 && best < len - 1) {
            line2 = line1.substr(best + 1);
            line1 = line1.substr(0, best);
            two_lines = true;
            y += 5;
        }
    }

    int colour = highlight ? BTN_label_hilite : BTN_label_colour;
    switch (alignment) {
    case 0:
        OGL_string(colour, x - OGL_strwidth(line1), y, line1, OGL_nowrap, 100);
        if (two_lines) OGL_string(colour, x - OGL_strwidth(line2), y - 10, line2, OGL_nowrap, 100);
        break;
    case 1:
    case 2:
        OGL_string(colour, x, y, line1, OGL_nowrap, 100);
        if (two_lines) OGL_string(colour, x, y - 10, line2, OGL_nowrap, 100);
        break;
    default:
        break;
    }
}

// [SECTION] Atlas pieces

void BTN_util_element(float x, float y, float s, float t, float hw, float hh, int colour)
{
    const float a = ATL_SIZE;
    float s0 = (s - hw) / a, s1 = (s + hw) / a, t0 = (t - hh) / a, t1 = (t + hh) / a;
    OGL_2dquad(ATL_SLOT, colour, 1.0f, x - hw, y - hh, s0, t0, x - hw, y + hh, s0, t1, x + hw,
               y + hh, s1, t1, x + hw, y - hh, s1, t0, 1, 5);
}

void BTN_frame0(int style, float x, float y, float height)
{
    if (style != 6) fatal("Bad BTN_frame0 call!");
    if (x != floorf(x)) fatal("BTN_frame0 non-int x_center!");
    if (y != floorf(y)) fatal("BTN_frame0 non-int y_center!");

    const atlas_vbar_t& v = ATL_VBAR;
    float D = 2 * nearest(height / 2) + 8;
    // A cut middle tile shows 2/3 of an atlas pixel per unit.
    std::vector<span> up =
        tile_axis(D, (float)(v.t_middle - v.t_bottom), (float)(v.t_top - v.t_middle),
                  (float)v.t_bottom, (float)v.t_top, (float)v.t_end, 2.0f / 3.0f);
    std::vector<span> across = {{0, (float)(v.s1 - v.s0), (float)v.s0, (float)v.s1}};

    atlas_state(ATL_SLOT, 0);
    glBegin(GL_QUADS);
    emit_grid(x - 10 + mnw.scr_ox, y - D / 2 + mnw.scr_oy, across, up, ATL_SIZE);
    glEnd();
}

namespace
{

// The quads of a bar (BTN_frame1) inside an open quads primitive, with the
// atlas state already set; the atlas is clamped at its top first where the
// bar reaches past it.
void frame1_quads(const atlas_bar_t& b, int style, float x, float y, float width)
{
    float K = (float)b.k, M = (float)b.m, H = (float)b.h, s0 = (float)b.s0;

    float c = 2 * nearest(x / 2);
    float W = 2 * nearest(width / 2) + (float)b.extra;
    if (style == 0 || style == 1) y -= 3;
    // A cut middle tile shows (M - K) / M atlas pixels per unit.
    std::vector<span> across = tile_axis(W, K, M - K, s0, s0 + M, s0 + (float)b.a, (M - K) / M);
    std::vector<span> up = {{0, H, (float)b.t0, (float)b.t0 + H}};
    emit_grid(c - W / 2 + mnw.scr_ox, y - H / 2 + mnw.scr_oy, across, up, ATL_SIZE);
}

// An atlas cell's quad over the screen rectangle [x0, x1] x [y0, y1] (interface
// units), inside an open quads primitive.
void cell_quad(const atlas_rect_t& c, float x0, float y0, float x1, float y1)
{
    const float a = ATL_SIZE, ox = mnw.scr_ox, oy = mnw.scr_oy;
    quad_vertices(x0 + ox, y0 + oy, x1 + ox, y1 + oy, (float)c.s0 / a, (float)c.t0 / a,
                  (float)c.s1 / a, (float)c.t1 / a);
}

// BTN_frame1's bar of the style in the colour, left open as a quads
// primitive for more cells in the same state; false (nothing begun) for a
// style that has no bar.
bool frame1_begin(int style, float x, float y, float width, int colour)
{
    const atlas_bar_t* b = ATL_bar(style);
    if (!b) {
        fatal("Bad BTN_frame1 call!");
        return false;
    }
    atlas_state(ATL_SLOT, colour);
    if (b->flags & ATL_PAST_TOP) clamp_atlas_top();
    glBegin(GL_QUADS);
    frame1_quads(*b, style, x, y, width);
    return true;
}

} // namespace

void BTN_frame1(int style, float x, float y, float width, int colour)
{
    BTN_layout_scope control("bar");
    // A bar shows about 12 units of its strip's height.
    const float low = style == 0 || style == 1 ? y - 3 : y;
    BTN_layout_box_at(x - width / 2, low - 6, x + width / 2, low + 6);
    if (frame1_begin(style, x, y, width, colour)) glEnd();
}

namespace
{

// BTN_frame2; back, when not null, is the one colour every pixel of the
// window holds (as OGL_plot_back_col returns it).
void frame2(int style, float x, float y, float width, float height, const std::string& title,
            const float* back)
{
    BTN_layout_scope control("panel");
    BTN_layout_box_at(x, y, x + width, y + height);
    // Style 20, the one cut from the second interface texture, starts its
    // title at the left.
    float title_x = style == 20 ? x + 10 : x + (width - OGL_strwidth(title)) / 2;

    const atlas_panel_t* p = ATL_panel(style);
    if (!p) {
        fatal("Bad BTN_frame2 call!", title);
        return;
    }
    float title_y = y + height - (float)p->title_drop;

    float E = (float)p->e, s0 = (float)p->s0, t0 = (float)p->t0;
    float P = 0.4f * E, S = E - 2 * P;
    float pw = width + (float)p->extra_w, ph = height + (float)p->extra_h;
    std::vector<span> across = tile_axis(pw, P, S, s0, s0 + E - P, s0 + E, 1.0f);
    std::vector<span> up = tile_axis(ph, P, S, t0, t0 + E - P, t0 + E, 1.0f);

    atlas_state(p->slot, 0);
    // A big panel is hundreds of middle tiles. When they all show one texel
    // value they are one quad, or a clear of their block where that sets the
    // same pixels.
    const float gx = x - (float)p->inset_x + mnw.scr_ox, gy = y - (float)p->inset_y + mnw.scr_oy;
    int middle = 0;
    float cut[4] = {0, 0, 0, 0};
    if (across.size() > 3 && up.size() > 3) {
        const panel_middle* m = middle_of(*p, s0 + P, t0 + P, S);
        if (m && m->uniform) {
            middle = 1;
            const size_t nc = across.size(), nr = up.size();
            // The block, and the block with the caps' parts of its value: one
            // clear for both, the caps drawn only outside it.
            const float block[4] = {across[1].u0, up[1].u0, across[nc - 2].u1, up[nr - 2].u1};
            const float grown[4] = {block[0] - (float)m->reach[0], block[1] - (float)m->reach[1],
                                    block[2] + (float)m->reach[2], block[3] + (float)m->reach[3]};
            for (const float* b : {grown, block}) {
                const float x0 = gx + b[0], y0 = gy + b[1], x1 = gx + b[2], y1 = gy + b[3];
                if (back ? OGL_quad_as_clear_over(x0, y0, x1, y1, m->rgba, 1, back)
                         : OGL_quad_as_clear(x0, y0, x1, y1, m->rgba, 1)) {
                    middle = 2;
                    std::copy(b, b + 4, cut);
                    break;
                }
            }
        }
    }
    glBegin(GL_QUADS);
    emit_grid(gx, gy, across, up, (float)p->texels, middle, cut);
    glEnd();

    OGL_string(p->title_colour, title_x, title_y, title, OGL_nowrap, 100);

    if (style == 11 && mnw.scr_id != screen_main &&
        !(mnw.scr_id >= screen_alert && mnw.scr_id <= screen_save_panel))
        BTN_zap_boxes(0);
}

void fillwin(int kind, int inner, const float* back)
{
    frame2(kind == 0 ? 12 : 11, 0, 0, mnw.scr_dx, mnw.scr_dy, stls[0], back);
    if (inner == 1)
        BTN_frame1(1, mnw.scr_dx / 2, mnw.scr_dy - 50, mnw.scr_dx, 0);
    else if (inner != 21)
        BTN_frame2(inner, 10, 10, mnw.scr_dx - 20, mnw.scr_dy - 40, "");
}

} // namespace

void BTN_frame2(int style, float x, float y, float width, float height, std::string title)
{
    frame2(style, x, y, width, height, title, nullptr);
}

// An atlas cell drawn over the screen rectangle [x0, x1] x [y0, y1].
static void draw_cell(const atlas_rect_t& c, float x0, float y0, float x1, float y1)
{
    atlas_state(ATL_SLOT, 0);
    glBegin(GL_QUADS);
    cell_quad(c, x0, y0, x1, y1);
    glEnd();
}

void BTN_util_draw_boxed_button(float x, float y, float width, float offset, int count)
{
    BTN_layout_scope control("field");
    // The box and its arrows, 13 units below and 15 above its centre.
    BTN_layout_box_at(x - width / 2, count > 0 ? y - 17 : y - 6, x + width / 2,
                      count > 0 ? y + 18 : y + 6);
    // The box and its arrows in one primitive: the same atlas state, white,
    // drawn in the same order as one call each would draw them.
    if (!frame1_begin(9, x, y, width, 0)) return;
    for (int k = 0; k < count; ++k) {
        float cx = x + offset + 5 + 10 * (float)k - 5 * (float)count;
        cell_quad(ATL_DIGIT_ARROW_DOWN, cx - 7, y - 13 - 9, cx + 7, y - 13 + 9);
        cell_quad(ATL_DIGIT_ARROW_UP, cx - 7, y + 15 - 9, cx + 7, y + 15 + 9);
    }
    glEnd();
}

// [SECTION] Screen pieces

int BTN_zap_boxes(int pressed)
{
    const atlas_rect_t& cell = pressed ? ATL_CLOSE_BOX_PRESSED : ATL_CLOSE_BOX;
    float cy = mnw.scr_dy - 10;
    draw_cell(cell, 7, cy - 9, 25, cy + 9);
    if (mnw.click && mouse_in(7, cy - 9, 25, cy + 9)) return 1;
    float rx = mnw.scr_dx - 16;
    draw_cell(cell, rx - 9, cy - 9, rx + 9, cy + 9);
    return mnw.click && mouse_in(rx - 9, cy - 9, rx + 9, cy + 9) ? 1 : 0;
}

int BTN_tab(int column, int row, int* selection, int value, std::string label)
{
    BTN_layout_scope control("tab"); // tabs overlap each other: no box
    float cx = 88 * (float)column + 53, cy = mnw.scr_dy - 38 - 32 * (float)row;
    // The hit span stops 9 units short of the drawn tab's right end.
    if (mnw.click && mouse_in(cx - 50, cy - 13, cx + 40, cy + 13)) {
        *selection = value;
        return 1;
    }
    bool selected = *selection == value;
    draw_cell(selected ? ATL_TAB_SELECTED : ATL_TAB, cx - 49, cy - 13, cx + 49, cy + 13);
    OGL_string(selected ? 40 : 41, cx - 35, cy - 4, label, OGL_nowrap, 100);
    return 0;
}

void BTN_fillwin(int kind, int inner)
{
    fillwin(kind, inner, nullptr);
}

void BTN_fillwin_over(int kind, int inner, const float back[4])
{
    fillwin(kind, inner, back);
}

void BTN_subwin(float top_margin, int style, float x, float y, float width, float height,
                std::string title, float* next_x, float* next_y)
{
    if (x < 0) x = 10;
    if (y < 0) y = 10;
    if (width < 0) width = mnw.scr_dx - 10 - x;
    if (height < 0) height = mnw.scr_dy - 28 - y - top_margin;
    BTN_frame2(style, x, y, width, height, title);
    *next_x = x + width + 10;
    *next_y = y + height + 10;
}
