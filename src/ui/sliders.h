// Sliders.
//
// BTN_vert_slider is the scroll bar of the lists: an int between two bounds,
// an arrow at each end, paging on the track and a knob that can be dragged.
// BTN_horz_slider sets a float between two bounds with a fill bar, a label,
// a unit and an optional value text. Immediate widgets (ui/labels.h) reading
// this frame's mouse state in `mnw`; neither looks at open menus.
#pragma once

#include <string>

// Grab slots of the vertical slider: sliders drawn with one slot share its
// grab flag.
constexpr int BTN_slider_slots = 4;

// A vertical slider on the centre line x from bottom b to top t; lo at the
// top, hi at the bottom. The arrows step by 1 (the zone 20 units beyond each
// end), the track pages by 10 towards the mouse, on the press and then five
// times a second once the button has been held for a quarter second. A press
// within 11 units of the knob grabs the slot until the button is up; while
// grabbed the value follows the mouse, whole numbers only. The knob shows
// the value the call began with. Returns the slot's grab flag, 0 when
// hi <= lo (only the track is drawn, the value untouched). A slot outside
// 0..3 is a fatal alert "Too many sliders!".
int BTN_vert_slider(int slot, float x, float b, float t, int lo, int hi, int* value);

// A horizontal slider from x to x + w on the centre line y, fill bar in
// palette colour fill_colour (12: no fill bar) showing the value on entry.
// The range is kept at least 0.01 wide. When enabled, holding the button
// within 10 units of the track sets the value from the mouse (lower bound at
// the left) and returns 1; a disabled slider shows no knob. The value text
// is drawn right-aligned over the right end when it holds only digits, '-'
// and '+', else centred.
int BTN_horz_slider(float x, float y, float w, int fill_colour, float lo, float hi, float* value,
                    int enabled, std::string label, std::string value_text);
