// Screen mode and OpenGL context: the program's one window and its context.
//
// Start-up sets the requested size in `mnw` (1024 x 768 x 32, then the
// display preferences), calls MACIBM_setres(1) and MACIBM_make_context(0);
// finish-up calls MACIBM_setres(0) and MACIBM_nuke_context(0).
#pragma once

// The main display's width and height in pixels, taken by every
// MACIBM_setres call.
extern int g_mon_x_res_now;
extern int g_mon_y_res_now;

// Copies the requested size into x_res, y_res and col_res of `mnw` and reads
// the display. set 1 (start-up) switches the display to the requested depth
// when the set-resolution flag says so; set 0 (finish-up) switches it back
// to the depth found at the first call. The display's size never changes.
void MACIBM_setres(int set);

// Makes window 0 (the main one) or 1 (a second window to its right, whose
// context shares objects with the main one): the window, the pixel format
// with the best multisampling up to `alias_req` (recorded in `alias_got`),
// the context, the acceleration test and the default GL state. Returns 1
// when all is ready, 0 otherwise. A software renderer is refused unless the
// command line holds "--force_run".
int MACIBM_make_context(int index);

// Disposes of window 0 or 1 (the context is left to the process's end).
// With window 0 the texture manager forgets every slot and the GL state
// cache what it remembers, so a second start-up begins as the first.
void MACIBM_nuke_context(int index);

// [SECTION] The rules behind MACIBM_make_context

// 1 when a w x h window goes in a movable window: the display exceeds it by
// more than 40 pixels both ways. Otherwise it covers the display's top left
// as a borderless box.
int MACIBM_windowed(int w, int h, int mon_w, int mon_h);

// The multisampling levels tried for an antialias request, best first,
// ending with level 0 (none); returns how many. A level L asks for
// 2^L samples (16, 8, 4, 2).
int MACIBM_alias_ladder(int alias_req, int levels[5]);
