#include "ui/widget_common.h"

#include "foundation/globals.h"
#include "foundation/redraw.h"
#include "foundation/xtime.h"
#include "foundation/window_state.h"
#include "ui/labels.h"

#include <cmath>

int BTN_mouse_in(float x0, float x1, float y0, float y1)
{
    return mnw.mouse_x >= x0 && mnw.mouse_x <= x1 && mnw.mouse_y >= y0 && mnw.mouse_y <= y1;
}

void BTN_set_help(const std::string& text)
{
    stls[stls_help_slot] = text;
}

float BTN_caret_alpha()
{
    const double step = std::floor(xtim.sec_since_start / BTN_caret_step);
    REDRAW_ask_at((step + 1) * BTN_caret_step);
    return std::fmod(step, 2.0) == 0 ? 1.0f : 0.4f;
}

void BTN_piece(const atlas_rect_t& r, float x, float y, int colour)
{
    const float hw = (float)(r.s1 - r.s0) / 2, hh = (float)(r.t1 - r.t0) / 2;
    BTN_util_element(x, y, (float)r.s0 + hw, (float)r.t0 + hh, hw, hh, colour);
}

float BTN_nearest(float v)
{
    return roundf(v);
}
