// What every widget shares: label strings, label drawing, and the pieces of
// the interface atlas (slot 375) that widgets are drawn from: single cells,
// the vertical bar, horizontal bars, nine-part panels, the close boxes of
// sub-screens and the screen tabs.
//
// Widgets are immediate: a screen calls one function per widget each frame;
// the function draws at once, tests this frame's mouse state in `mnw` and
// edits the caller's value through a pointer. Positions are interface units
// relative to the current screen's origin. All atlas drawing uses the state
// OGL_setstate(1, 1, 3, 5, 9, 11). Main thread, GL context current.
#pragma once

#include <string>

// Default list and file-panel sizes, interface units.
extern float io_dx; // width of a list given none; the file panel's list column
extern float io_dy; // height of a list given none
extern float io_cx; // centre of the file panel's list column

constexpr int BTN_label_wrap = 12;   // labels longer than this wrap once
constexpr int BTN_label_colour = 42; // palette colour of labels
constexpr int BTN_label_hilite = 76; // ... and of highlighted labels
constexpr int BTN_help_slot = 1803;  // entry of stls that holds the hover help
// A sub-screen's title bar, with the margin a pop-up's frame (reaching 2
// units above its rows) needs to stay off it: the screen's top 24 units.
constexpr int BTN_title_bar = 24;

// Splits «label|unit{ help»: the label ends at the last '|' (or, without one,
// at the last '{'), the unit runs from there to the last '{', the help starts
// two characters after the last '{'. Missing parts are empty.
void BTN_expand_label(const std::string& label, std::string* name, std::string* unit,
                      std::string* help);

// Draws a label in charset 100. Alignment 0: ends at x; 2: starts at x; 1:
// starts at x and never wraps; others draw nothing. A text longer than 12
// characters is wrapped once at its blank, dash or slash nearest the middle,
// the two lines 5 units above and below y; a leading '-' is dropped and keeps
// the text on one line. Colour 76 when highlight is not 0, else 42.
void BTN_util_draw_label(float x, float y, int alignment, const std::string& text, int highlight);

// One atlas cell centred at (x, y), the cell centred at atlas pixel (s, t),
// both hw x hh half-sized.
void BTN_util_element(float x, float y, float s, float t, float hw, float hh, int colour);

// The vertical bar (style 6 only), 20 wide, centred on (x, y) with x and y
// whole numbers; 2 x nearest(height / 2) + 8 high.
void BTN_frame0(int style, float x, float y, float height);

// A horizontal bar of styles 0..5 and 7..10 centred on (x, y).
void BTN_frame1(int style, float x, float y, float width, int colour);

// A nine-part panel of styles 11..20 around the rectangle (x, y, width,
// height), titled.
void BTN_frame2(int style, float x, float y, float width, float height, std::string title);

// A field box with an arrow above and below each of `count` digits.
void BTN_util_draw_boxed_button(float x, float y, float width, float offset, int count);

// The two close boxes at the top corners of a sub-screen; 1 when this
// frame's click hit one (the right box is then not drawn).
int BTN_zap_boxes(int pressed);

// A screen tab in column `column`, row `row` from the top; a click stores
// `value` in *selection and returns 1.
int BTN_tab(int column, int row, int* selection, int value, std::string label);

// The screen's background panel: kind 0 style 12, else style 11 (close boxes
// on sub-screens), titled with the screen title; inner 1 adds the top bar,
// 21 nothing, any other an inner panel of that style.
void BTN_fillwin(int kind, int inner);
// BTN_fillwin over a window whose every pixel holds the colour back (as
// OGL_plot_back_col returns it): the panel's middle may then be filled by
// clearing the whole window to its colour and the border back.
void BTN_fillwin_over(int kind, int inner, const float back[4]);

// A titled sub-window. Negative x or y become 10, a negative width or height
// fills the screen; *next_x, *next_y receive x + width + 10, y + height + 10.
void BTN_subwin(float top_margin, int style, float x, float y, float width, float height,
                std::string title, float* next_x, float* next_y);
