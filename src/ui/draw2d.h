// 2-D drawing primitives: lines, rectangles, circles, arcs and textured
// quads in interface units and palette colours, and the window background.
//
// Every 2-D call follows three rules:
// 1. Coordinates are interface units: the current screen's origin
//    (mnw.scr_ox, mnw.scr_oy) is added to every x and y; the 2-D view is the
//    whole window in pixels.
// 2. Lines and outlines are shifted by +0.5 so one-pixel lines fall on pixel
//    centres; fills and textured quads are not.
// 3. The call sets its own state, OGL_setstate(1, units, 3, alpha_mode, 9, 11)
//    (alpha modes: 4 none, 5 blending, 6 alpha test, 7 both), and its colour
//    with colr.set_gl_col(colour, alpha). Both stay in effect afterwards.
// Nothing is retained between calls. Main thread, GL context current.
#pragma once

// The start screen's background picture, 1024 x 1024. (The interface atlas
// is ATL_SLOT of ui/atlas_cells.h.)
constexpr int OGL_slot_back = 401;

// [SECTION] 2-D primitives (interface units, palette colours)

// One segment; blending only when alpha < 0.99.
void OGL_line(int colour, float alpha, float x1, float y1, float x2, float y2);
// Filled quad (x, y), (x, y + dy), (x + dx, y + dy), (x + dx, y); always blended.
void OGL_fillrect(int colour, float alpha, float x, float y, float dx, float dy);
// Closed five-point outline of the same rectangle; blending only when alpha < 0.99.
void OGL_framerect(int colour, float alpha, float x, float y, float dx, float dy);
// Black filled quad between two corners, blended.
void OGL_grayrect(float x1, float y1, float x2, float y2, float alpha);
// Circle outline of 73 points, 5 degrees apart, from the top clockwise.
void OGL_framecircle(int colour, float x, float y, float r);
// Filled circle from horizontal lines one unit apart.
void OGL_fillcircle(int colour, float x, float y, float r);
// Band between radii r0 and r1 (one unit apart) from angle a0 to a1, degrees
// clockwise from straight up, in one-degree segments.
void OGL_arc(int colour, float x, float y, float r0, float r1, float a0, float a1);

// Textured quad with its four corners in the order given, each with its
// texture coordinate. tex > 0 binds that slot on unit 0 first; tex <= 0 keeps
// the current binding. units and alpha_mode go to OGL_setstate.
void OGL_2dquad(int tex, int colour, float alpha, float x1, float y1, float s1, float t1, float x2,
                float y2, float s2, float t2, float x3, float y3, float s3, float t3, float x4,
                float y4, float s4, float t4, int units, int alpha_mode);
// Axis-aligned textured quad: (x, y) at (s, t), the opposite corner at
// (x + dx, y + dy), (s + ds, t + dt); one texture unit.
void OGL_2dquad_d(int tex, int colour, float alpha, float x, float y, float s, float t, float dx,
                  float dy, float ds, float dt, int alpha_mode);

// [SECTION] Backgrounds (the whole window)

// Fills the window with palette colour 33. Returns true when every pixel of
// the viewport then holds that colour as a clear stores it (RGBA, each 0..1,
// into back when given): when the window is the viewport, no scissor test
// is on and the state lets a clear stand in for the quad.
bool OGL_plot_back_col(float back[4] = nullptr);
// Draws the start screen's picture (slot 401), 1024 x 1024 pixels, centred
// across on the 1024-unit layout and standing on the window's bottom edge; on
// the start screen a window larger than the layout is filled with colour 33
// first.
void OGL_plot_back_tex();
// Makes slot 401 from "Resources:bitmaps:intro.png" (read only on the start
// screen; otherwise from whatever the scratch image holds).
void OGL_make_back_tex();

// [SECTION] Quads as clears

// Fills the quad (x0, y0) to (x1, y1) in window units (no screen origin
// added) with a scissored colour clear when that sets exactly the pixels the
// quad would in the current state, and returns true; else draws nothing and
// returns false. rgba is the fragment's colour: the current colour for an
// untextured quad, or (textured 1) the one texel value the quad shows under
// a white current colour. The state stays as it was, scissor and clear
// colour included. The edges must fall on whole pixels.
bool OGL_quad_as_clear(float x0, float y0, float x1, float y1, const float rgba[4], int textured);

// OGL_quad_as_clear over a window whose every pixel (inside the viewport)
// holds the colour back, with no scissor test on: the whole window is
// cleared to rgba and the rest of it around the quad to back again, which
// the rasterizer does several times faster than a clear of a box short of
// the window when the quad covers most of it. The same pixels, the same
// state after; false, drawing nothing, where OGL_quad_as_clear would be.
bool OGL_quad_as_clear_over(float x0, float y0, float x1, float y1, const float rgba[4],
                            int textured, const float back[4]);

// [SECTION] 3-D calls (model coordinates)
// They set no state and no colour. OGL_3dline and the quads emit vertices
// only: the caller brackets them with its own glBegin (GL_LINES, GL_QUADS)
// and glEnd. OGL_cube and OGL_disc begin and end their own primitives; they
// move the model-view matrix whatever the matrix mode, and leave it and the
// mode as they found them.

// Two vertices.
void OGL_3dline(float x1, float y1, float z1, float x2, float y2, float z2);
// One normal, then the four points (three floats each) with the texture
// coordinates (1, 1), (1, 0), (0, 0), (0, 1). The normal is
// (p3 - p2) x (p2 - p1) made unit length, or (0, 1, 0) where that is zero.
void OGL_3dquad(float* p1, float* p2, float* p3, float* p4);
// The same with the texture coordinates (s1, t1), (s1, t2), (s2, t2), (s2, t1).
void OGL_3dquad_st(float* p1, float* p2, float* p3, float* p4, float s1, float t1, float s2,
                   float t2);
// A textured box dx wide (across x), dy high (up y from its base) and dz
// deep (across z), its base centred on (x, y, z), turned by angle degrees
// clockwise about z: its sides as one quad strip, then its top and bottom.
void OGL_cube(float x, float y, float z, float dx, float dy, float dz, float s1, float s2, float t1,
              float t2, float angle);
// A closed twelve-sided body of revolution about the x axis, centred on
// (x, y, z), from x - r to x + r: flat caps of radius 0.38 r at both ends,
// radius r between -0.38 r and 0.38 r, and a cone from each cap to it.
void OGL_disc(float x, float y, float z, float r);

// [SECTION] Others

// The screenshot's side, pixels.
constexpr int OGL_shot_size = 512;
// The number of the last screenshot written; -1 before the first, so the
// first file is number 0. It lives for the run.
extern int OGL_shot_counter;

// Reads the lower-left OGL_shot_size x OGL_shot_size pixels of the frame
// buffer (fewer across or up where the window, mnw.x_res x mnw.y_res, is
// smaller) as 8-bit RGBA into scratch_array, rows packed, bottom row first.
// With write not 0 it numbers the next screenshot and writes the picture as
// "planet bitmaps:screenshot_N.png" in the install folder; a file that can't
// be written is a warning naming it.
void OGL_screenshot(int write);
// Printing is not provided: does nothing.
void OGL_printer();

// Sets the current GL colour to position v (0..1) of the ramp black, red,
// orange, yellow, green, blue, purple; below 0 black, above 1 purple.
void OGL_spectrum_rgb(float v);
