#include "foundation/redraw.h"

redraw_state redraw;

namespace
{

// The steps of the pictures of the frame last drawn.
redraw_step animations[redraw_max_pictures];
redraw_area animation_areas[redraw_max_pictures]; // nullptr: not bounded
int animation_count = 0;
// More pictures moved on from frame to frame than are kept: the ones left
// out can't be asked, so every frame they could have moved in is drawn whole.
int animations_lost = 0;

// The areas of the pictures of the frame last drawn that asked by time.
redraw_area areas[redraw_max_pictures];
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
    if (seconds < 0) seconds = 0;
    if (redraw.due < 0 || seconds < redraw.due) redraw.due = seconds;
    // Asked between frames (an event, a background step): no drawn frame
    // asks it again.
    if (!redraw.drawing && (redraw.held_due < 0 || seconds < redraw.held_due))
        redraw.held_due = seconds;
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
    if (area_count < redraw_max_pictures)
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
        // A time asked between frames and not yet reached stays asked.
        if (redraw.held_due >= 0 && now >= redraw.held_due) redraw.held_due = -1;
        redraw.due = redraw.held_due;
    }
    // A time inside a box stays asked until a frame is drawn, which asks
    // anew: the frame it was due in may show nothing otherwise (a car out
    // of the preview's view), and the picture asks again only when drawn.
    int in = 0;
    if (redraw.area_due >= 0 && now >= redraw.area_due && period) {
        in = !asked;
        asked = 1;
    }
    if (only_in) *only_in = in;
    return asked;
}

int REDRAW_areas_box(double now, int box[4])
{
    box[0] = box[1] = 0;
    box[2] = box[3] = 0;
    if (areas_lost || animations_lost) return 0;
    for (int i = 0; i < animation_count; ++i)
        if (!animation_areas[i]) return 0;
    const int count = area_count + animation_count;
    for (int i = 0; i < count; ++i) {
        int b[4];
        redraw_area area = i < area_count ? areas[i] : animation_areas[i - area_count];
        if (!area(now, b)) return 0;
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
    if (area_count > 0 || areas_lost) return 1;
    for (int i = 0; i < animation_count; ++i)
        if (animation_areas[i]) return 1;
    return 0;
}

void REDRAW_animated_in(redraw_step step, redraw_area area)
{
    ++redraw.asks;
    for (int i = 0; i < animation_count; ++i) {
        if (animations[i] != step) continue;
        if (animation_areas[i] != area) animation_areas[i] = nullptr;
        return;
    }
    if (animation_count < redraw_max_pictures) {
        animation_areas[animation_count] = area;
        animations[animation_count++] = step;
    } else {
        animations_lost = 1;
    }
}

void REDRAW_animated(redraw_step step)
{
    REDRAW_animated_in(step, nullptr);
}

int REDRAW_step_animations(double now, int take, int* only_in)
{
    // A picture left out may have moved: the whole frame is due.
    int changed = animations_lost, in = !animations_lost;
    for (int i = 0; i < animation_count; ++i) {
        if (!animations[i](now, take)) continue;
        changed = 1;
        if (!animation_areas[i]) in = 0;
    }
    if (only_in) *only_in = changed && in;
    return changed;
}

void REDRAW_frame_begin()
{
    animation_count = 0;
    animations_lost = 0;
    area_count = 0;
    areas_lost = 0;
    redraw.due = redraw.held_due; // the frame's pictures ask again for their times
    redraw.area_due = -1;
    redraw.torn = 0;
    redraw.drawing = 1;
}

void REDRAW_frame_end()
{
    redraw.drawing = 0;
}

int REDRAW_pass()
{
    // Only a frame of the frame loop since the last pass says that nothing
    // changed; a pass after another with no frame between draws.
    if (redraw.pass == pass_none && !redraw.pass_due && !redraw.asked) {
        redraw.pass = pass_skipped;
        return 0;
    }
    redraw.pass_due = 0;
    redraw.pass = pass_drawn;
    REDRAW_frame_begin();
    return 1;
}

void REDRAW_pass_ask()
{
    redraw.pass_due = 1;
}

void REDRAW_init()
{
    redraw = redraw_state();
    animation_count = 0;
    animations_lost = 0;
    area_count = 0;
    areas_lost = 0;
}
