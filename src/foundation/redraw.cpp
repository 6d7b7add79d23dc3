#include "foundation/redraw.h"

redraw_state redraw;

namespace
{

// The steps of the pictures of the frame last drawn, at most a few.
const int max_animations = 8;
redraw_step animations[max_animations];
int animation_count = 0;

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

int REDRAW_take(double now, double last_drawn)
{
    int asked = redraw.asked;
    redraw.asked = 0;
    if (redraw.due >= 0 && now >= redraw.due && now - last_drawn >= redraw_min_period) {
        asked = 1;
        redraw.due = -1;
    }
    return asked;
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
    redraw.due = -1; // the frame's pictures ask again for their times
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
}
