// Layer: editor; besides its own folder it includes only the folders below it (see the README).
// The editor's spine: the settings record at start-up, the five editor
// modes, the mode tabs, menu commands and keys.
//
// The platform shell calls back into the editor through the hooks of
// shell/app_hooks.h (APP_update, APP_handlekey, APP_handlemenu); everything
// here runs on the main thread, keys and menu commands before the frame is
// drawn.
#pragma once

#include "shell/app_hooks.h"

#include <string>

// [SECTION] Modes

// Editor modes (`edit_mode` of `stg`), in the order of their tabs.
enum {
    mode_degree = 0,  // degree view
    mode_facade = 1,  // facade editor
    mode_forest = 2,  // forest editor
    mode_road = 3,    // road editor
    mode_terrain = 4, // terrain texture editor
    mode_count = 5,
};

// What the editor runs for one mode: its screen, drawn once per frame while
// the mode is current, and its key handler, given every key (kind, key) that
// reaches the editor while the mode is current. Null: the mode has none yet
// (its tab then shows an empty screen).
struct APP_mode_t {
    void (*screen)();
    void (*key)(int kind, int key);
};
extern APP_mode_t app_modes[mode_count];

// Menu command numbers, as the menu file gives them to its items.
enum {
    cmd_about = 0,
    cmd_planet_earth = 300,
    cmd_planet_mars = 301,
    cmd_quit = 305,
    cmd_new_facade = 400,
    cmd_open_facade = 401,
    cmd_save_facade = 402,
    cmd_new_forest = 500,
    cmd_open_forest = 501,
    cmd_save_forest = 502,
};

// [SECTION] Helpers of the editors

// The keys '=', '+', '-' and '_' (typed characters) add 1, 2, -1 and -2
// wheel steps to the frame's wheel counter, for the list or view under the
// mouse. Returns 1 when key was one of them.
int APP_wheel_key(int key);

// Whether a texture slot holds an uploaded image of its own. A failed load
// into an automatic slot still hands the slot back, showing the placeholder.
int APP_slot_loaded(int slot);

// Whether a chosen path can become an editor's document path: it fits the
// settings record's path field and names a file in the install folder. A
// warning naming the path, with `what` as its first line, when not.
int APP_path_fits(const std::string& path, const char* what);

// Whether a document may be written to path (relative to the install
// folder): only inside the install folder, where its panels list it, so a
// path that is absolute or whose ".." steps climb above the install folder,
// or a symbolic link whose file lies outside it, is refused with a warning
// naming it, and nothing is written. A file that no one may write (the file
// a link leads to), and a link that loops or leads through more than 40
// links, are refused with a warning naming the path (install-relative, in
// normal form) and saying why; the first whoever runs the editor.
int APP_may_write(const std::string& path);

// Whether a document whose own file is `own` (its path now, or empty) may be
// written to `path`, both relative to the install folder, as a save panel
// handed it back: yes when nothing is there or it is the document's own
// file; another file is replaced only when the replace question
// (fac_replace_question) says so. New, which empties what it names, passes
// no own file, so that any file there is asked about.
int APP_may_replace(const std::string& path, const std::string& own);

// Width of the text of the path lines along the bottom of the facade and
// terrain screens (bars 580 wide centred at x 487, text from x 202): a
// longer path is shown with its start cut.
constexpr float APP_path_line_width = 570;

// A name chosen in the save panel with a document's extension `ext` (".net"):
// with replace_own, a typed extension of three letters (a '.' fourth from the
// end of a file name longer than four) is dropped before ext is added, so
// "roads.net" stays "roads.net"; without, ext is added only to a file name
// holding no '.' after its first character ("x" becomes "x.fac").
std::string APP_with_extension(const std::string& path, const char* ext, bool replace_own);

// The question before the program ends with unsaved work: each changed
// document in turn (facade, forest, roads) gets the save-changes question of
// its own editor. Returns non-zero to go on ending the program: when nothing
// is changed (nothing asked), or when no question was cancelled and every
// save chosen was written. Quit, the window's close and every other quit
// that may be refused come through here; APP_quit_asks says beforehand
// whether it will ask.
int APP_check_save_all();

// [SECTION] Start-up and the map frame

// Installs the engine's whole table of upward calls (REN_hooks): the
// airport data's planet read, light library loads, map airports and labels
// and airport inflatable, the tile loader's airport flattening, the degree
// view's region reload and the user's aircraft as the cars' viewer.
void APP_install_engine_hooks();

// Installs the hooks by which the lower layers reach the layers above them:
// the engine's calls into the shell and the asset builders
// (REN_install_shell_hooks), the airport data into the name lists
// (APT_install_list_hooks) and the engine's table (APP_install_engine_hooks);
// the program does this first, before anything starts.
void APP_install_hooks();

// Puts every editor (facade, forest, road, terrain) back as it starts: no
// document, nothing selected, the previews' views and the lists' highlighted
// rows as a new program shows them. Start-up calls it, and so do the tests
// between the programs they run.
void APP_reset_editors();

// The settings record before the settings file is read: all of it zero, then
// the four plot flags of the degree view set.
void APP_clear_settings();

// The frame of the 2-D map inside a window of w x h interface units: 120
// units free on the left for the degree view's controls, 25 below for its
// hints, 15 on the right and 99 at the top for the menu bar and two rows of
// tabs.
struct APP_map_frame_t {
    float left, bottom, right, top, width, height;
};
APP_map_frame_t APP_map_frame(int w, int h);

// Places the 2-D map's frame for the current window size.
void APP_place_map_frame();

// Makes a mode current: the mode stored, the map frame placed for the current
// window size and the main screen opened again. The mode tabs do this on
// every click, also on the tab of the current mode.
void setup_for_mode(int mode);
