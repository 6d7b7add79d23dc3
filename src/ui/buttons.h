// Push buttons and toggles.
//
// BTN_action is the command button of every screen; BTN_bool draws a check
// box or a radio button bound to an int flag, and its wrappers put it in
// front of bool, char and unsigned char flags and of radio groups sharing
// one int. Immediate widgets (ui/labels.h): each call draws the widget for
// this frame, tests this frame's mouse state in `mnw` and returns 1 in the
// frame it is clicked. They keep no state and never clear the click flag, so
// overlapping widgets all react to one click. None reacts while an in-window
// menu or pop-up is open (menu_open not -1).
#pragma once

#include <string>

// A push button centred at (x, y), 20 units high and `width` wide (sized to
// the label part + 21 when width <= 0), showing the label part only.
// active not 0 draws it lit. press_mode: 0 no feedback, 1 flash the pressed
// look and present the frame before returning 1 (not for an active button),
// 2 the label highlighted while active.
int BTN_action(float x, float y, float width, int active, int press_mode, std::string label);

// The width BTN_action gives a button passed no width: its label part + 21.
float BTN_action_width(const std::string& label);

// A toggle: an 18 x 18 box centred at (x, y + 4), the check-box look for
// look 0, the radio look otherwise, marked while *flag is not 0; the label
// part ends at x - 12, the unit starts at x + 12. A click in the 16 x 16 hit
// box stores 1 in a flag that held 0 and 0 in any other.
int BTN_bool(float x, float y, int* flag, std::string label, int look);

// Check boxes on other flag types: the flag goes through an int copy and is
// written back every call (bool as copy != 0, char and byte as the copy's
// low byte), so a char or byte holds 0 or 1 once clicked.
int BTN_xbol(float x, float y, bool* flag, std::string label);
int BTN_xchr(float x, float y, char* flag, std::string label);
int BTN_xbyt(float x, float y, unsigned char* flag, std::string label);

// One radio button of a group: marked while *group equals value; a click
// stores value in *group (clicking the selected one returns 1 and leaves it).
int BTN_is_int(float x, float y, int* group, int value, std::string label);
