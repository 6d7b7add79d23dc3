// Window, screen and input state of the current frame: `mnw`.
//
// One record through which the platform shell tells the rest of the program
// what the window looks like and what the user does in this frame. Plain
// four-byte fields (ints and floats) and four opaque handles; read and written
// directly, no operations of its own.
//
// Coordinates in interface units have their origin at the bottom left of the
// current screen's frame, y upwards. Times are seconds since the first frame
// (`xtim.sec_since_start`).
#pragma once

struct mnw_struct {
    // [SECTION] Display and windows
    int sec_mon_inuse = 0;    // a second monitor is in use (preference)
    int sec_win_up = 0;       // a second window exists
    int alias_req = 0;        // antialias request 0..4 (preference)
    int alias_got = 0;        // multisampling level obtained 0..4
    void* win_main = nullptr; // the main window
    void* win_sec = nullptr;  // the second window
    void* ctx_main = nullptr; // GL context of the main window
    void* ctx_sec = nullptr;  // GL context of the second window

    // [SECTION] Current screen
    int scr_id = 0;        // -1 start screen, 0 main, 994 about, 995 alert, 996 save question,
                           // 997 sub-screen, 998/999 file panel
    int menu_open = 0;     // open in-window menu, -1 none, 1519 the widget pop-up
    int scr_modal = 0;     // 1 while a sub-screen 994..999 is open
    float scr_ox = 0;      // interface-origin offset of the current screen, x
    float scr_oy = 0;      // the same, y (never negative)
    float scr_dx = 0;      // width of the current screen's frame, interface units
    float scr_dy = 0;      // height of the current screen's frame, interface units
    int cursor_hidden = 0; // the mouse has been still for more than 10 s

    // [SECTION] Resolution
    int x_res = 0;       // window width, pixels
    int y_res = 0;       // window height, pixels
    int col_res = 0;     // pixel depth, bits
    int set_res = 0;     // set-resolution flag (preference)
    int tex_res = 0;     // texture resolution 0..5: textures scaled by 2^(tex_res - 5)
    int x_res_req = 0;   // requested window width (preference)
    int y_res_req = 0;   // requested window height (preference)
    int col_res_req = 0; // requested pixel depth (preference)

    // [SECTION] Interface layout (pixels unless said otherwise)
    float lay_xc = 0; // horizontal centre of the 1024-unit layout
    float lay_yc = 0; // vertical centre of the 768-unit layout
    float lay_x0 = 0; // left edge of the layout: (window width - 1024) / 2
    float lay_y0 = 0; // window height - 768
    float vp_x = 0;   // 2-D viewport
    float vp_y = 0;
    float vp_dx = 0;
    float vp_dy = 0;
    float design_scale = 0; // min(width / 1024, height / 768), at least 1
    float ui_scale = 0;     // pixels per interface unit

    // [SECTION] Mouse and keys of this frame
    float mouse_x = 0; // interface units, relative to the current screen's origin
    float mouse_y = 0;
    int click = 0;          // the button went down during this frame's events
    int click_quick = 0;    // went up less than 0.25 s after it went down
    int click_double = 0;   // went down less than 0.25 s after the previous press
    int release = 0;        // the button went up during this frame's events
    int held = 0;           // the button is down
    int held_long = 0;      // the button has been down for more than 0.25 s
    int wheel = 0;          // wheel steps accumulated since a reader last cleared it
    int mouse_in_sec = 0;   // the mouse is over the second window
    int key_down = 0;       // a key went down or repeated during this frame's events
    int key_char = 0;       // character of the last key that had one
    float time_moved = 0;   // time of the last press or move of more than 0.5 units
    float time_clicked = 0; // time of the last press
    int key_held = 0;       // a key is down

    // [SECTION] Settings and switches
    int lang = 0;             // 0 English, 1 French, 2 German, 3 Italian, 4 Spanish,
                              // 5 Portuguese, 6 Korean; -1 before the preferences are read
    int keylist_up = 1;       // key-list flag (preference)
    int no_update_redraw = 0; // the platform's update events do not redraw
    int obj_log = 0;          // the object loader logs its diagnostics
    int prof_terrain = 0;     // the terrain drawer marks a profiling checkpoint
    int apt_lookup_mode = 0;  // lookup mode of the airport list widget
    int field_active = 0;     // text field that has the keyboard, -1 none
    int time_rate = 0;        // time-rate setting 2..8 (see xtim_class::speed_rat)
    float blink = 0;          // blink intensity of this frame, 0.4..1.0
    int prefs_found = 0;      // preference _prefs_found
};

// The one record, defined with the other program-wide globals.
extern mnw_struct mnw;

// Return pressed in this frame (cleared by the frame loop at each frame's
// start, and by the click handler when it closes a screen).
extern int return_hit;

// Escape pressed in this frame: the alert, the questions and the file panel
// answer it as Cancel (OK on an alert). Cleared with return_hit at each
// frame's start, and by a screen that a key closed, so that the screen below
// does not take the same key.
extern int escape_hit;

// The text field that had the keyboard when this frame's press came (-1
// none). Every press takes the keyboard from the text fields (field_active
// becomes -1) so that a click elsewhere ends an entry; a text field that is
// clicked again while it had the keyboard reads this and takes the keyboard
// back keeping its text, where a click on any other field starts it afresh.
extern int field_active_at_press;
