// Layer: shell; besides its own folder it includes only foundation, platform, gfx, ui (see the
// README). Start-up and finish-up: from the program's first instruction to a window showing the
// start screen, and down again at the end.
#pragma once

#include <string>

// Runs once, first thing in main, on the main thread: the process's settings
// (MACIBM_init_process), the install folder and the log, the command line,
// the worker threads, the display preferences, the window and its OpenGL
// context, the interface layout, the extensions, the interface textures and
// colours, the start screen, the menus and texts.
void MACIBM_init(int argc, char const* const* argv);

// Installs what the layers below ask of the shell: the message box and the
// in-window alert screen for alerts, the finish-up, the start screen's
// progress line, and the frame that the file panel runs between its passes.
// MACIBM_init and MACIBM_init_window run it first.
void MACIBM_install_hooks();

// The part of MACIBM_init after the install folder and the log are ready
// (app_path set, the logs open): from reading the command line on.
void MACIBM_init_window(int argc, char const* const* argv);

// Draws and presents one frame of the start screen with the message and a
// progress bar filled to *fraction (limited to 0.02 .. 1), or, when fraction
// is null, to the number of such calls so far / 100, then takes in the
// window system's events for the next frame (PLAT_take_in_events). Does
// nothing before the start screen has been opened.
void MACIBM_show_init(std::string const& message, float* fraction);

// Whether the program is to end: app_done is set, or the window system has
// delivered the system's request to end, or the window's close request
// while Quit would not ask (APP_quit_asks), that no frame has handled yet
// (taken in at the last progress line). Work that
// holds the frame loop up leaves the rest of its work when it is set, at its
// next progress line, so that the first frame after it acts on the request.
int MACIBM_quit_waiting();

// MACIBM_quit_waiting after taking in the window system's events
// (PLAT_take_in_events) without drawing a frame: the check of work between
// progress lines, each of whose steps is short.
int MACIBM_quit_taken_in();

// The drawing of MACIBM_show_init into the back buffer, without presenting
// it (and whether or not the start screen has been opened).
void MACIBM_draw_init(std::string const& message, float* fraction);

// The bar's fill for a call of MACIBM_show_init, advancing the count of calls
// without a fraction.
float MACIBM_show_init_fraction(float* fraction);

// Ends the program's use of the window system: save non-zero (a normal quit)
// writes the editor settings (not with "--fps_test") and stops the worker
// threads; then the display is restored, the windows disposed of and the
// log closed.
void MACIBM_finishup(int save);

// The finish-up of the program's own quit, at the end of main, which ends
// the process with code 0: the settings written and the worker threads
// stopped (as MACIBM_finishup(1)), the display restored and the log closed.
// What the operating system takes back with the process (the tiles' memory,
// the window and the GL context with its names) is left as it is: taking a
// big tile apart would hold the end up. What starts the program again in one
// process (the tests) uses MACIBM_finishup.
[[noreturn]] void MACIBM_finishup_and_exit();

// Does nothing.
void IBM_turnoff();

// [SECTION] Interface colours

// Where start-up samples the interface picture: palette index and pixel
// (x, y) of the 512 x 512 picture, y counted from the bottom row.
struct MACIBM_swatch {
    int index, x, y;
};
constexpr int interface_swatch_count = 13;
extern const MACIBM_swatch interface_swatches[interface_swatch_count];

// The colours of the interface picture, decoded as rows of 512 RGBA pixels
// from the bottom row up: each swatch's pixel divided by 255, then index
// 0x26 as the mean of 0x22 and 0x25. Entries in that order.
struct MACIBM_color {
    int index;
    float r, g, b;
};
constexpr int interface_color_count = interface_swatch_count + 1;
void MACIBM_interface_colors(const unsigned char* rgba, MACIBM_color out[interface_color_count]);
