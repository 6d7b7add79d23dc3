// Layer: ui; besides its own folder it includes only foundation, platform, gfx (see the README).
// What the widgets of the toolkit share beyond labels and frames: the mouse
// tests against this frame's state in `mnw`, the hover help, and atlas
// pieces drawn at their own size.
//
// Main thread, inside a frame, GL context current.
#pragma once

#include "ui/atlas_cells.h"

#include <string>

// 1 when this frame's mouse lies in [x0, x1] across and [y0, y1] up,
// interface units, edges included.
int BTN_mouse_in(float x0, float x1, float y0, float y1);

// Makes text the hover help of this frame (the frame loop shows it once the
// mouse has rested).
void BTN_set_help(const std::string& text);

// The atlas piece r drawn at its own size centred at (x, y), in a palette
// colour at alpha 1.
void BTN_piece(const atlas_rect_t& r, float x, float y, int colour);

// The alpha of a text caret at the frame clock's time: lit (1) for half a
// second (BTN_caret_step), then dim (0.4, the least of the colours' blink)
// for the next half.
float BTN_caret_alpha();
constexpr double BTN_caret_step = 0.5; // seconds

// A text caret, the line from (x, y0) to (x, y1) in interface units, drawn
// at BTN_caret_alpha. It asks for the frame of its next step inside the
// window pixels the line touches, so a field with the keyboard left alone
// draws two frames a second, each only where its caret is; on a modal
// screen, whose passes are drawn whole, it asks for the whole frame.
void BTN_caret(float x, float y0, float y1);

// The whole number nearest to v, halves away from zero.
float BTN_nearest(float v);
