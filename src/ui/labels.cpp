#include "ui/labels.h"

#include "foundation/globals.h"
#include "gfx/gl_state.h"
#include "platform/alert.h"
#include "platform/window_state.h"
#include "ui/draw2d.h"
#include "ui/palette.h"
#include "ui/text.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <vector>

float io_dx = 280;
float io_dy = 220;
float io_cx = 160;

namespace {

// [SECTION] Atlas cells (atlas pixels, t up from the bottom row)

struct atlas_cell {
    float s0, s1, t0, t1;
};
const atlas_cell kCloseBox = {120, 138, 178, 196};
const atlas_cell kCloseBoxPressed = {120, 138, 197, 215};
const atlas_cell kTabSelected = {204, 302, 486, 512};
const atlas_cell kTab = {204, 302, 459, 485};
const atlas_cell kArrowBelow = {83, 97, 178, 196};
const atlas_cell kArrowAbove = {83, 97, 197, 215};

// The vertical bar: s range, and t of its caps and repeated middle.
const float kVbarS0 = 102, kVbarS1 = 122;
const float kVbarT0 = 248, kVbarMid0 = 258, kVbarMid1 = 278, kVbarT1 = 288;

// A horizontal bar's strip: left cap [0, K), middle [K, M), right cap [M, A).
struct bar_style {
    int style;
    float s0, t0, A, K, M, H, X;
};
const bar_style kBars[] = {
    {0, 1, 487, 100, 10, 90, 26, 0},   {1, 102, 487, 100, 20, 80, 26, 0},
    {2, 304, 486, 52, 10, 42, 26, 0},  {3, 304, 459, 52, 10, 42, 26, 0},
    {4, 112, 161, 28, 10, 18, 16, 0},  {5, 83, 161, 28, 10, 18, 16, 0},
    {7, 240, 242, 65, 10, 55, 24, 0},  {8, 289, 219, 16, 7, 9, 16, 0},
    {9, 262, 133, 51, 10, 41, 26, 4},  {10, 357, 488, 68, 26, 42, 24, 4},
};

// A panel's square element of E pixels at (s0, t0), how far the panel
// reaches around the rectangle, and its title.
struct panel_style {
    int style;
    float s0, t0, E, left, bottom, extra_w, extra_h;
    int title_colour;
    float title_drop;
};
const panel_style kPanels[] = {
    {11, 1, 358, 100, 9, 14, 18, 18, 39, 13},   {12, 102, 358, 100, 9, 14, 18, 18, 42, 16},
    {13, 203, 358, 100, 9, 14, 18, 18, 42, 16}, {14, 304, 358, 100, 9, 14, 18, 18, 42, 16},
    {15, 405, 358, 100, 9, 14, 18, 18, 46, 16}, {16, 1, 289, 68, 2, 2, 4, 4, 42, 16},
    {17, 70, 315, 42, 8, 13, 16, 15, 42, 16},   {18, 113, 315, 42, 8, 13, 16, 15, 42, 16},
    {19, 440, 12, 44, 6, 9, 12, 13, 42, 16},    {20, 774, 78, 41, 1, 1, 2, 2, 42, 16},
};
const int kPanelStyleSecond = 20;  // the one style cut from slot 376
const int kSlotSecondInterface = 376;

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

// Emits the quads of a grid of spans, rows from the bottom, each row from
// the left, into a quads primitive; (x, y) is the grid's lower-left corner in
// window units, atlas coordinates are divided by `atlas`.
void emit_grid(float x, float y, const std::vector<span>& across, const std::vector<span>& up,
               float atlas)
{
    for (const span& r : up)
        for (const span& c : across) {
            float s0 = c.a0 / atlas, s1 = c.a1 / atlas, t0 = r.a0 / atlas, t1 = r.a1 / atlas;
            glTexCoord2f(s0, t0);
            glVertex2f(x + c.u0, y + r.u0);
            glTexCoord2f(s0, t1);
            glVertex2f(x + c.u0, y + r.u1);
            glTexCoord2f(s1, t1);
            glVertex2f(x + c.u1, y + r.u1);
            glTexCoord2f(s1, t0);
            glVertex2f(x + c.u1, y + r.u0);
        }
}

// The atlas state with a slot bound and a palette colour at alpha 1.
void atlas_state(int slot, int colour)
{
    OGL_setstate(1, 1, 3, 5, 9, 11);
    // The texture manager's tman.bind_ref(slot, 0, 0) joins here.
    (void)slot;
    colr.set_gl_col(colour, 1.0f);
}

// An atlas cell drawn over the screen rectangle [x0, x1] x [y0, y1].
void draw_cell(const atlas_cell& c, float x0, float y0, float x1, float y1)
{
    const float a = 512.0f;
    OGL_2dquad(OGL_slot_interface, 0, 1.0f, x0, y0, c.s0 / a, c.t0 / a, x0, y1, c.s0 / a,
               c.t1 / a, x1, y1, c.s1 / a, c.t1 / a, x1, y0, c.s1 / a, c.t0 / a, 1, 5);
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
    const float a = 512.0f;
    float s0 = (s - hw) / a, s1 = (s + hw) / a, t0 = (t - hh) / a, t1 = (t + hh) / a;
    OGL_2dquad(OGL_slot_interface, colour, 1.0f, x - hw, y - hh, s0, t0, x - hw, y + hh, s0, t1,
               x + hw, y + hh, s1, t1, x + hw, y - hh, s1, t0, 1, 5);
}

void BTN_frame0(int style, float x, float y, float height)
{
    if (style != 6) fatal("Bad BTN_frame0 call!");
    if (x != floorf(x)) fatal("BTN_frame0 non-int x_center!");
    if (y != floorf(y)) fatal("BTN_frame0 non-int y_center!");

    float D = 2 * nearest(height / 2) + 8;
    // A cut middle tile shows 2/3 of an atlas pixel per unit.
    std::vector<span> up =
        tile_axis(D, kVbarMid0 - kVbarT0, kVbarMid1 - kVbarMid0, kVbarT0, kVbarMid1, kVbarT1,
                  2.0f / 3.0f);
    std::vector<span> across = {{0, kVbarS1 - kVbarS0, kVbarS0, kVbarS1}};

    atlas_state(OGL_slot_interface, 0);
    glBegin(GL_QUADS);
    emit_grid(x - 10 + mnw.scr_ox, y - D / 2 + mnw.scr_oy, across, up, 512.0f);
    glEnd();
}

void BTN_frame1(int style, float x, float y, float width, int colour)
{
    const bar_style* b = nullptr;
    for (const bar_style& s : kBars)
        if (s.style == style) b = &s;
    if (!b) {
        fatal("Bad BTN_frame1 call!");
        return;
    }

    float c = 2 * nearest(x / 2);
    float W = 2 * nearest(width / 2) + b->X;
    if (style == 0 || style == 1) y -= 3;
    // A cut middle tile shows (M - K) / M atlas pixels per unit.
    std::vector<span> across = tile_axis(W, b->K, b->M - b->K, b->s0, b->s0 + b->M,
                                         b->s0 + b->A, (b->M - b->K) / b->M);
    // Styles 0 and 1 reach one pixel past the atlas top; the atlas clamps
    // to its edge there.
    std::vector<span> up = {{0, b->H, b->t0, b->t0 + b->H}};

    atlas_state(OGL_slot_interface, colour);
    glBegin(GL_QUADS);
    emit_grid(c - W / 2 + mnw.scr_ox, y - b->H / 2 + mnw.scr_oy, across, up, 512.0f);
    glEnd();
}

void BTN_frame2(int style, float x, float y, float width, float height, std::string title)
{
    float title_x = style == kPanelStyleSecond ? x + 10 : x + (width - OGL_strwidth(title)) / 2;

    const panel_style* p = nullptr;
    for (const panel_style& s : kPanels)
        if (s.style == style) p = &s;
    if (!p) {
        fatal("Bad BTN_frame2 call!", title);
        return;
    }
    float title_y = y + height - p->title_drop;

    float P = 0.4f * p->E, S = p->E - 2 * P;
    float pw = width + p->extra_w, ph = height + p->extra_h;
    std::vector<span> across = tile_axis(pw, P, S, p->s0, p->s0 + p->E - P, p->s0 + p->E, 1.0f);
    std::vector<span> up = tile_axis(ph, P, S, p->t0, p->t0 + p->E - P, p->t0 + p->E, 1.0f);

    bool second = style == kPanelStyleSecond;
    atlas_state(second ? kSlotSecondInterface : OGL_slot_interface, 0);
    glBegin(GL_QUADS);
    emit_grid(x - p->left + mnw.scr_ox, y - p->bottom + mnw.scr_oy, across, up,
              second ? 1024.0f : 512.0f);
    glEnd();

    OGL_string(p->title_colour, title_x, title_y, title, OGL_nowrap, 100);

    if (style == 11 && mnw.scr_id != 0 && !(mnw.scr_id >= 995 && mnw.scr_id <= 999))
        BTN_zap_boxes(0);
}

void BTN_util_draw_boxed_button(float x, float y, float width, float offset, int count)
{
    BTN_frame1(9, x, y, width, 0);
    for (int k = 0; k < count; ++k) {
        float cx = x + offset + 5 + 10 * (float)k - 5 * (float)count;
        draw_cell(kArrowBelow, cx - 7, y - 13 - 9, cx + 7, y - 13 + 9);
        draw_cell(kArrowAbove, cx - 7, y + 15 - 9, cx + 7, y + 15 + 9);
    }
}

// [SECTION] Screen pieces

int BTN_zap_boxes(int pressed)
{
    const atlas_cell& cell = pressed ? kCloseBoxPressed : kCloseBox;
    float cy = mnw.scr_dy - 10;
    draw_cell(cell, 7, cy - 9, 25, cy + 9);
    if (mnw.click && mouse_in(7, cy - 9, 25, cy + 9)) return 1;
    float rx = mnw.scr_dx - 16;
    draw_cell(cell, rx - 9, cy - 9, rx + 9, cy + 9);
    return mnw.click && mouse_in(rx - 9, cy - 9, rx + 9, cy + 9) ? 1 : 0;
}

int BTN_tab(int column, int row, int* selection, int value, std::string label)
{
    float cx = 88 * (float)column + 53, cy = mnw.scr_dy - 38 - 32 * (float)row;
    // The hit span stops 9 units short of the drawn tab's right end.
    if (mnw.click && mouse_in(cx - 50, cy - 13, cx + 40, cy + 13)) {
        *selection = value;
        return 1;
    }
    bool selected = *selection == value;
    draw_cell(selected ? kTabSelected : kTab, cx - 49, cy - 13, cx + 49, cy + 13);
    OGL_string(selected ? 40 : 41, cx - 35, cy - 4, label, OGL_nowrap, 100);
    return 0;
}

void BTN_fillwin(int kind, int inner)
{
    BTN_frame2(kind == 0 ? 12 : 11, 0, 0, mnw.scr_dx, mnw.scr_dy, stls[0]);
    if (inner == 1)
        BTN_frame1(1, mnw.scr_dx / 2, mnw.scr_dy - 50, mnw.scr_dx, 0);
    else if (inner != 21)
        BTN_frame2(inner, 10, 10, mnw.scr_dx - 20, mnw.scr_dy - 40, "");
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
