#include "foundation/redraw.h"

redraw_state redraw;

namespace
{

// The steps of the pictures of the frame last drawn, at most a few.
const int max_animations = 8;
redraw_step animations[max_animations];
int animation_count = 0;

// The areas of the pictures of the frame last drawn that asked by time.
const int max_areas = 8;
redraw_area areas[max_areas];
int area_count = 0;
int areas_lost = 0; // more areas asked than kept: no box bounds them

} // namespace

void REDRAW_ask()
{
    redraw.asked = 1;
    ++redraw.asks;
}

void REDRAW_ask_at(double seconds)
{
    ++redraw.asks;
    if (redraw.due < 0 || seconds < redraw.due) redraw.due = seconds < 0 ? 0 : seconds;
}

void REDRAW_presented()
{
    ++redraw.presents;
    if (redraw.drawing) redraw.torn = 1;
}

void REDRAW_ask_at_in(double seconds, redraw_area area)
{
    ++redraw.asks;
    if (redraw.area_due < 0 || seconds < redraw.area_due)
        redraw.area_due = seconds < 0 ? 0 : seconds;
    for (int i = 0; i < area_count; ++i)
        if (areas[i] == area) return;
    if (area_count < max_areas)
        areas[area_count++] = area;
    else
        areas_lost = 1;
}

int REDRAW_take(double now, double last_drawn, int* only_in)
{
    int asked = redraw.asked;
    redraw.asked = 0;
    const bool period = now - last_drawn >= redraw_min_period;
    if (redraw.due >= 0 && now >= redraw.due && period) {
        asked = 1;
        redraw.due = -1;
    }
    int in = 0;
    if (redraw.area_due >= 0 && now >= redraw.area_due && period) {
        in = !asked;
        asked = 1;
        redraw.area_due = -1;
    }
    if (only_in) *only_in = in;
    return asked;
}

int REDRAW_areas_box(double now, int box[4])
{
    box[0] = box[1] = 0;
    box[2] = box[3] = 0;
    if (areas_lost) return 0;
    for (int i = 0; i < area_count; ++i) {
        int b[4];
        if (!areas[i](now, b)) return 0;
        if (b[0] >= b[2] || b[1] >= b[3]) continue;
        if (box[0] >= box[2] || box[1] >= box[3]) {
            for (int k = 0; k < 4; ++k)
                box[k] = b[k];
            continue;
        }
        box[0] = b[0] < box[0] ? b[0] : box[0];
        box[1] = b[1] < box[1] ? b[1] : box[1];
        box[2] = b[2] > box[2] ? b[2] : box[2];
        box[3] = b[3] > box[3] ? b[3] : box[3];
    }
    return 1;
}

int REDRAW_has_areas()
{
    return area_count > 0 || areas_lost;
}

void REDRAW_animated(redraw_step step)
{
    ++redraw.asks;
    for (int i = 0; i < animation_count; ++i)
        if (animations[i] == step) return;
    if (animation_count < max_animations) animations[animation_count++] = step;
}

int REDRAW_step_animations(double now, int take)
{
    int changed = 0;
    for (int i = 0; i < animation_count; ++i)
        if (animations[i](now, take)) changed = 1;
    return changed;
}

void REDRAW_frame_begin()
{
    animation_count = 0;
    area_count = 0;
    areas_lost = 0;
    redraw.due = -1; // the frame's pictures ask again for their times
    redraw.area_due = -1;
    redraw.torn = 0;
    redraw.drawing = 1;
}

void REDRAW_frame_end()
{
    redraw.drawing = 0;
}

void REDRAW_init()
{
    redraw = redraw_state();
    animation_count = 0;
    area_count = 0;
    areas_lost = 0;
}
