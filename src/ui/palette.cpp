/*
 * Keeps the indexed colour table and turns its entries into OpenGL colours. The constructor fills
 * the table, and later assignments replace single entries. Drawing by index tints the lower
 * entries with the current light, then passes through the one routine that applies night vision
 * and global alpha. A separate spectrum table must be filled before the colour scale is plotted,
 * since the plot only looks colours up in it.
 */
#include "ui/palette.h"

#include "foundation/alert.h"
#include "foundation/globals.h"
#include "foundation/redraw.h"
#include "foundation/xtime.h"
#include "foundation/window_state.h"
#include "gfx/gl_state.h"
#include "ui/text.h"

#include <GL/gl.h>

#include <algorithm>

// The constructor reads kPalette, defined further down. That works because kPalette holds only
// constants and is initialised before any constructor runs; entries computed at run time would
// break this.
colr_class colr;

namespace
{

struct palette_entry {
    int i;
    float r, g, b;
};

// The application colours; every index not listed starts black. 33..46
// (interface), 47 (lit) and 75..79 (blinking) are set later.
const palette_entry kPalette[] = {
    {0, 1, 1, 1},
    {1, 0.8f, 0, 0},
    {2, 1, 1, 0.2f},
    {3, 0.7f, 0.7f, 0.7f},
    {4, 0.4f, 0, 0},
    {5, 1, 1, 0},
    {6, 0.3f, 0.3f, 0.3f},
    {7, 0.2f, 0, 0},
    {8, 1, 0.8f, 0.2f},
    {9, 0.1f, 0.1f, 0.1f},
    {10, 0, 0.8f, 0},
    {12, 0, 0, 0},
    {13, 0, 0.4f, 0},
    {15, 0.4f, 0.4f, 1},
    {17, 0, 0, 0.6f},
    {18, 0.9f, 0.9f, 0.9f},
    {19, 0.8f, 0.1f, 0.1f},
    {20, 0.9f, 0.9f, 1},
    {21, 0.9f, 0.9f, 0.9f},
    {22, 0.1f, 0.1f, 0.1f},
    {23, 1, 1, 0},
    {24, 0, 0, 0},
    {25, 1, 1, 1},
    {26, 1, 1, 1},
    {27, 1, 1, 1},
    {28, 1, 1, 0},
    {29, 0, 0, 0},
    {30, 1, 1, 1},
    {31, 1, 1, 1},
    {32, 1, 1, 1},
    {48, 1, 1, 1},
    {49, 0.4f, 1, 0.4f},
    {50, 1, 0.4f, 0.4f},
    {51, 1, 1, 0.6f},
    {52, 0.6f, 0.6f, 1},
    {53, 1, 0.5f, 0},
    {54, 0.8f, 0.8f, 0.8f},
    {55, 0, 1, 0},
    {56, 1, 0.2f, 0.2f},
    {57, 1, 1, 0.2f},
    {58, 0.4f, 0.4f, 1},
    {59, 0.5f, 0.3f, 0},
    {60, 0.5f, 0.5f, 0.5f},
    {61, 0, 0.6f, 0},
    {62, 0.6f, 0.2f, 0},
    {63, 1, 1, 0},
    {64, 0.2f, 0.2f, 0.8f},
    {65, 0.8f, 0, 0.8f},
    {66, 0.2f, 0.2f, 0.2f},
    {67, 0, 0.2f, 0},
    {68, 1, 0, 0},
    {69, 0.6f, 0.6f, 0},
    {70, 0.15f, 0.15f, 0.6f},
    {71, 1, 0.2f, 1},
    {72, 0, 0, 0},
    {73, 0, 0.1f, 0},
    {74, 0.49f, 0.43f, 0.24f},
    {80, 1, 0, 1},
    {81, 0, 0, 0},
    {82, 1, 0, 1},
    {83, 1, 1, 1},
    {92, 0.5f, 0.5f, 0.4f},
    {93, 1, 0.3f, 0},
    {94, 0.5f, 0.5f, 0.4f},
    {95, 0.8f, 0.8f, 0.7f},
    {96, 0, 0.6f, 0.2f},
    {97, 1, 1, 0.9f},
};

// Stops of ramp mode 0, at v = 0, 0.2, ..., 1.0.
const float kRampStops[6][3] = {
    {1, 0, 0}, {1, 0.32f, 0.08f}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {0.8f, 0, 0.8f},
};

} // namespace

// Blackens the whole table first, because kPalette skips some indices. A light of 1 in each
// channel means no tint.
colr_class::colr_class()
{
    std::fill(&rgb[0][0], &rgb[0][0] + colr_count * 3, 0.0f);
    for (const palette_entry& e : kPalette)
        assign(e.i, e.r, e.g, e.b);
    lite_rgb[0] = lite_rgb[1] = lite_rgb[2] = 1.0f;
    scale_lo = scale_hi = scale_span = 0.0f;
    std::fill(&spectrum[0][0], &spectrum[0][0] + colr_spectrum_count * 3, 0.0f);
}

// i must lie within 0..colr_count - 1. A colour already sent to OpenGL stays as it was until the
// entry is set again.
void colr_class::assign(int i, float r, float g, float b)
{
    rgb[i][0] = r;
    rgb[i][1] = g;
    rgb[i][2] = b;
}

void colr_class::set_gl_col(int i, float alpha)
{
    float r = rgb[i][0], g = rgb[i][1], b = rgb[i][2];
    // The blinking entries change with the frame clock.
    if (i >= colr_blink_first && i <= colr_blink_last) REDRAW_ask_at(xtim.sec_since_start);
    // The tint works on local copies, so the table keeps its untinted colours and repeated calls
    // don't darken them.
    if (i <= colr_last_tinted) {
        r *= lite_rgb[0];
        g *= lite_rgb[1];
        b *= lite_rgb[2];
    }
    set_gl_rgb(r, g, b, alpha);
}

void colr_class::set_gl_rgb(float r, float g, float b, float alpha)
{
    // Night vision puts the channel sum into green: (0.2, 0.1, 0.1) gives 0.4, white is capped at
    // 1 and black is raised to 0.01.
    if (ren.night_vision) {
        float s = r + g + b;
        g = s < 0.01f ? 0.01f : std::min(s, 1.0f);
        r = b = 0.0f;
    }
    // Above 0.99 the colour is opaque. It is set with an explicit alpha of 1:
    // some GL drivers keep the previous alpha across a three-component colour
    // call, which would leave an opaque colour half see-through.
    float a = alpha * ren.global_alpha;
    glColor4f(r, g, b, a > 0.99f ? 1.0f : a);
}

// Raises dim channels in place: (0.2, 0.9, 0.5) becomes (0.75, 0.9, 0.75). The change lasts until
// lite_rgb is set again.
void colr_class::set_lites_for_interface()
{
    for (float& c : lite_rgb)
        c = std::max(c, 0.75f);
}

// Entry 47 is a snapshot: after lite_rgb or the lit levels change, it keeps the old colour until
// this runs again. Type 0 follows the light but never falls below level 1; types 1 and 2 are plain
// greys.
void colr_class::set_lit_col(int col_type)
{
    switch (col_type) {
    case 0:
        assign(47, std::max(lite_rgb[0], ren.lit_level_1), std::max(lite_rgb[1], ren.lit_level_1),
               std::max(lite_rgb[2], ren.lit_level_1));
        break;
    case 1:
        assign(47, ren.lit_level_1, ren.lit_level_1, ren.lit_level_1);
        break;
    case 2:
        assign(47, ren.lit_level_2, ren.lit_level_2, ren.lit_level_2);
        break;
    default:
        MACIBM_alert(0, "bad col_type!", "", "", "", ALERT_fatal);
    }
}

void colr_class::spectrum_init(int mode)
{
    // Other modes leave the previous spectrum in place.
    if (mode < 0 || mode > 3) return;
    for (int i = 0; i < colr_spectrum_count; ++i) {
        float v = (float)i / 1000.0f;
        float* out = spectrum[i];
        if (mode == 0) {
            // k picks the segment and t the position in it: i = 300 gives v = 0.3, k = 1, t = 0.5,
            // halfway between stops 1 and 2.
            int k = v < 0.2f ? 0 : v < 0.4f ? 1 : v < 0.6f ? 2 : v < 0.8f ? 3 : 4;
            float t = (v - 0.2f * (float)k) * 5.0f;
            for (int c = 0; c < 3; ++c)
                out[c] = (1.0f - t) * kRampStops[k][c] + t * kRampStops[k + 1][c];
        } else {
            // Modes 1, 2 and 3 ramp red, green or blue alone up from black.
            out[0] = out[1] = out[2] = 0.0f;
            out[mode - 1] = v;
        }
    }
}

void colr_class::spectrum_plotscale(float x, float y, float lo, float hi)
{
    scale_hi = hi;
    OGL_number(0, x + 4, y + 1000 - 4, hi, 6, 2, 101);
    scale_lo = lo;
    OGL_number(0, x + 4, y - 4, lo, 6, 2, 101);
    scale_span = hi - lo;

    OGL_setstate(1, 0, 3, 5, 9, 11);
    glPointSize(4);
    // std::clamp needs ordered bounds, and lo may exceed hi on a descending scale.
    float vmin = std::min(lo, hi), vmax = std::max(lo, hi);
    glBegin(GL_POINTS);
    for (int i = 0; i < colr_spectrum_count; i += 4) {
        float v = std::clamp(lo + (float)i * (hi - lo) / 999.0f, vmin, vmax);
        // Dividing by the signed span also serves descending scales: from 10 to 0, v = 5 gives -5
        // / -10 = 0.5, so index 500.
        int k = std::clamp((int)((v - lo) / scale_span * 1000.0f), 0, colr_spectrum_count - 1);
        glColor3fv(spectrum[k]);
        glVertex2f(x + mnw.scr_ox, y + (float)i + mnw.scr_oy);
    }
    glEnd();
    glPointSize(1);
}
