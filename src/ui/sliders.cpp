#include "ui/sliders.h"

#include "foundation/alert.h"
#include "foundation/window_state.h"
#include "foundation/xtime.h"
#include "ui/atlas_cells.h"
#include "ui/labels.h"
#include "ui/layout_log.h"
#include "ui/text.h"
#include "ui/widget_common.h"

#include <algorithm>
#include <cmath>

int BTN_vert_slider(int slot, float x, float b, float t, int lo, int hi, int* value)
{
    BTN_layout_scope control("slider");
    BTN_layout_box_at(x - 6, b, x + 6, t);
    static int slider_grabbed[BTN_slider_slots] = {0, 0, 0, 0};

    BTN_frame0(6, x, (b + t) / 2, t - b);
    if (hi <= lo) return 0;

    int v = *value;
    // The knob runs from t - 10 (lo) down to b + 9 (hi).
    const float k_top = t - 10, k_bot = b + 9;
    float k = k_top + (k_bot - k_top) * (float)(v - lo) / (float)(hi - lo);
    k = std::min(k_top, std::max(k_bot, k));

    // Slots below 0 would index before the flags: refused like those above 3.
    if (slot < 0 || slot >= BTN_slider_slots) {
        MACIBM_alert(0, "Too many sliders!", "", "", "", ALERT_fatal);
        return 0;
    }
    int& grabbed = slider_grabbed[slot];
    if (!mnw.held)
        grabbed = 0;
    else if (fabsf(mnw.mouse_x - x) <= 11 && fabsf(mnw.mouse_y - k) <= 11)
        grabbed = 1;

    if (!grabbed) {
        const bool act = mnw.click || (mnw.held_long && xtim.once_200ms);
        if (act && mnw.mouse_x >= x - 11 && mnw.mouse_x <= x + 11) {
            // The zones share their edges: a press on t both steps and pages.
            const float my = mnw.mouse_y;
            if (my >= t && my <= t + 20) v -= 1;
            if (my >= b - 20 && my <= b) v += 1;
            if (my >= b && my <= t) v += my >= k ? -10 : 10;
        }
    } else {
        const float span = (b + 11) - (t - 11);
        float f = span == 0 ? lo + (float)(hi - lo) / 2
                            : lo + (float)(hi - lo) * (mnw.mouse_y - (t - 11)) / span;
        f = std::min((float)hi, std::max((float)lo, f));
        v = (int)f;
    }
    *value = std::min(hi, std::max(lo, v));

    const int colour = grabbed ? 46 : 0;
    BTN_piece(ATL_VSLIDER_UP, x, t + 8, colour);
    BTN_piece(ATL_VSLIDER_KNOB, x, k, colour);
    BTN_piece(ATL_VSLIDER_DOWN, x, b - 10, colour);
    return grabbed;
}

// A value text of digits and signs only reads as a number.
static bool numeric_text(const std::string& s)
{
    return s.find_first_not_of("0123456789-+") == std::string::npos;
}

int BTN_horz_slider(float x, float y, float w, int fill_colour, float lo, float hi, float* value,
                    int enabled, std::string label, std::string value_text)
{
    BTN_layout_scope control("slider");
    std::string name, unit, help;
    BTN_expand_label(label, &name, &unit, &help);

    if (lo < hi && hi < lo + 0.01f)
        hi = lo + 0.01f;
    else if (lo >= hi && lo < hi + 0.01f)
        lo = hi + 0.01f;
    const float mn = std::min(lo, hi), mx = std::max(lo, hi);

    BTN_layout_box_at(x - 4, y - 7, x + w + 4, y + 7);
    BTN_frame1(7, x + w / 2, y, w, 0);
    BTN_util_draw_label(x - 8, y, 0, name, 0);
    BTN_util_draw_label(x + w + 8, y, 2, unit, 0);
    if (BTN_mouse_in(x, x + w, y - 7, y + 7)) BTN_set_help(help);

    if (!value_text.empty()) {
        const float tw = OGL_strwidth(value_text);
        const float tx = numeric_text(value_text) ? x + w - 3 - tw : x + w / 2 + 5 - tw / 2;
        OGL_string(42, tx, y + 10, value_text, OGL_nowrap, 100);
    }

    // The fill shows the value on entry, from lo (which may be the larger
    // bound) towards hi; its width is made even so the bar stays centred on
    // whole units.
    const float f = std::min(w, std::max(0.0f, w * (*value - lo) / (hi - lo)));
    if (fill_colour != 12 && f > 0) {
        int e = (int)f;
        if (e % 2) ++e;
        BTN_frame1(8, x + (float)e / 2, y + 4, (float)e, fill_colour);
    }

    if (!enabled) return 0;
    int result = 0;
    if (mnw.held && BTN_mouse_in(x - 10, x + w + 10, y - 10, y + 10)) {
        const float v = w == 0 ? (mn + mx) / 2 : mn + (mx - mn) * (mnw.mouse_x - x) / w;
        *value = std::min(mx, std::max(mn, v));
        result = 1;
    }
    const float kx = std::min(x + w, std::max(x, x + w * (*value - mn) / (mx - mn)));
    BTN_piece(ATL_HSLIDER_KNOB, kx, y + 2, 0);
    return result;
}
