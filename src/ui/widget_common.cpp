#include "ui/widget_common.h"

#include "foundation/globals.h"
#include "foundation/redraw.h"
#include "foundation/xtime.h"
#include "foundation/window_state.h"
#include "ui/draw2d.h"
#include "ui/labels.h"

#include <algorithm>
#include <cmath>

int BTN_mouse_in(float x0, float x1, float y0, float y1)
{
    return mnw.mouse_x >= x0 && mnw.mouse_x <= x1 && mnw.mouse_y >= y0 && mnw.mouse_y <= y1;
}

void BTN_set_help(const std::string& text)
{
    stls[stls_help_slot] = text;
}

// The caret's step at the frame clock's time: 0 from the start, one more
// every BTN_caret_step.
static double caret_step()
{
    return std::floor(xtim.sec_since_start / BTN_caret_step);
}

float BTN_caret_alpha()
{
    return std::fmod(caret_step(), 2.0) == 0 ? 1.0f : 0.4f;
}

namespace
{

// The window pixel box [box[0], box[2]) x [box[1], box[3]) that holds every
// pixel of the caret's line at the current screen's origin and ui_scale, and
// a pixel round it for the rounding of the line's ends and its smoothing.
void caret_box(float x, float y0, float y1, int box[4])
{
    // OGL_line draws the line half a unit in and up, on pixel centres: it
    // lies inside the unit square right of x and above the lower end.
    const float s = mnw.ui_scale, X = x + mnw.scr_ox, Y = std::min(y0, y1) + mnw.scr_oy;
    const float top = std::max(y0, y1) + mnw.scr_oy + 1;
    box[0] = std::max((int)std::floor(X * s) - 1, 0);
    box[1] = std::max((int)std::floor(Y * s) - 1, 0);
    box[2] = std::min((int)std::ceil((X + 1) * s) + 1, mnw.x_res);
    box[3] = std::min((int)std::ceil(top * s) + 1, mnw.y_res);
}

// The window pixels of the carets of the frame last drawn (a list's search
// box and a field may both show one), and that frame's count.
int caret_pixels[4] = {0, 0, 0, 0};
int caret_frame = -1;

// Where the carets' next step shows: where they were drawn, for they stand
// where they are until an event moves them, which draws the frame whole.
int caret_area(double, int box[4])
{
    std::copy(caret_pixels, caret_pixels + 4, box);
    return 1;
}

} // namespace

void BTN_caret(float x, float y0, float y1)
{
    int b[4];
    caret_box(x, y0, y1, b);
    int* box = caret_pixels;
    if (caret_frame != xtim.frame_count || box[0] >= box[2] || box[1] >= box[3]) {
        std::copy(b, b + 4, box);
    } else {
        box[0] = std::min(box[0], b[0]);
        box[1] = std::min(box[1], b[1]);
        box[2] = std::max(box[2], b[2]);
        box[3] = std::max(box[3], b[3]);
    }
    caret_frame = xtim.frame_count;
    const double next = (caret_step() + 1) * BTN_caret_step;
    // A modal screen's passes are drawn whole.
    if (mnw.scr_modal)
        REDRAW_ask_at(next);
    else
        REDRAW_ask_at_in(next, caret_area);
    OGL_line(44, BTN_caret_alpha(), x, y0, x, y1);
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
