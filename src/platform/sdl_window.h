// Layer: platform; besides its own folder it includes only foundation (see the README).
// The window-system layer: the one place that talks to SDL about displays,
// windows, OpenGL contexts, the cursor and the event queue. Windows and
// contexts are opaque handles; nothing outside this layer sees an SDL type.
//
// The video driver is SDL's choice (SDL_VIDEODRIVER may name one: x11 for a
// real window, offscreen for drawing without a display).
#pragma once

#include <string>

// [SECTION] Start and events

// Starts the video and event subsystems; 1 on success, 0 when no video
// driver can start (the reason is in PLAT_error()). Safe to call again.
// From then on closing the window is a close event (ev_close) and the
// system's request to end, SIGTERM or SIGINT, a quit event (ev_quit).
int PLAT_init();
// The last failure of the window system, as text.
std::string PLAT_error();
// Throws away every pending event.
void PLAT_flush_events();
// Takes in what the window system has sent so far, in order, into the
// program's own queue, handling none of it: the next frame handles it. Work
// that holds the frame loop up (a load, at each of its progress lines) calls
// it, so that the window's own events are taken in as they come. Left in
// the window system until the load ends, they would be taken in with the
// clicks made meanwhile, and a click taken in with the focus the window got
// when it opened counts as the click that focused it, which is dropped.
void PLAT_take_in_events();
// Whether the events taken in hold the system's request to end (ev_quit)
// or the window's close request (ev_close), not yet handled: plat_quit_system
// or plat_quit_close (the system's first when both wait), 0 neither; takes
// nothing in and leaves every event where it is.
constexpr int plat_quit_system = 1;
constexpr int plat_quit_close = 2;
int PLAT_quit_waiting();
// Shows the standard arrow cursor.
void PLAT_arrow_cursor();
// The desktop's menu bar or panels: a full-window program here lives in an
// ordinary window (full screen is a borderless window over the display), so
// there is nothing to hide or show.
void PLAT_menu_bar(int show);

// [SECTION] Display

// Width and height in pixels and the pixel depth in bits of the main
// display; 1 on success, else 0 with the outputs untouched.
int PLAT_display_mode(int* width, int* height, int* depth);
// Switching the display's pixel depth: desktops here run at one depth, so
// this does nothing.
void PLAT_set_display_depth(int depth);

// [SECTION] Windows and OpenGL contexts

// What a pixel format asks for. The colour buffer is RGBA, 8 bits a
// channel at least; the depth buffer is at least depth_bits deep.
struct PLAT_gl_request {
    int double_buffer = 1;
    int depth_bits = 24;
    int samples = 0; // multisample samples per pixel, 0 none
};

// Opens a window of width x height with its top-left corner at (x, y) on the
// display (borderless when box is 1, else with a title bar), and makes a
// compatibility-profile OpenGL context of the requested format for it,
// sharing objects with the current context when share is 1, and current. The
// window is shown only once the context exists. Returns 1 with both
// handles; 0 when the format or the context is refused, with nothing left
// open.
int PLAT_window_open(const char* title, int x, int y, int width, int height, int box,
                     const PLAT_gl_request& request, int share, void** window, void** context);
// The size a window really has, in the units of mouse positions: a window
// manager may make it larger than asked. 1 with the size; 0 for no window.
int PLAT_window_size(void* window, int* width, int* height);
// Closes a window (its context stays, as the process ends soon after).
void PLAT_window_close(void* window);
// Makes the context current for the window again; 1 on success.
int PLAT_make_current(void* window, void* context);

// Attributes of the current context's pixel format.
enum {
    PLAT_attr_rgba,
    PLAT_attr_double_buffer,
    PLAT_attr_red,
    PLAT_attr_green,
    PLAT_attr_blue,
    PLAT_attr_alpha,
    PLAT_attr_depth,
    PLAT_attr_sample_buffers,
    PLAT_attr_samples,
};
// 1 and the value when the format can tell, else 0.
int PLAT_gl_describe(int attribute, int* value);

// Whether the current context draws in hardware: 0 for the software
// renderers (Mesa's llvmpipe, softpipe and swrast, and the like). The
// renderer's name goes to *renderer when it is not null.
int PLAT_gl_accelerated(std::string* renderer);

// Presents the back buffer of the current context's window.
void PLAT_swap_buffers();

// Whether the current context's window can present a box of its back
// buffer as a copy that leaves the back buffer as it is (X11 windows whose
// GL offers it); after a swap the back buffer's pixels are undefined.
int PLAT_can_present_box();

// Presents the window pixel box at (x, y) (from the bottom-left corner) of
// size w x h of the back buffer by such a copy. Returns 1 when presented, 0
// when the window can't (nothing presented then).
int PLAT_present_box(int x, int y, int w, int h);
