// The application's hooks, called by the platform shell: the frame loop
// draws the main screen through APP_update, the keyboard passes keys to
// APP_handlekey, the in-window menus pass chosen items to APP_handlemenu.
#pragma once

// Draws the main screen for this frame: the background with the top bar and
// the mode tabs, then the current mode's screen. Draws nothing while a
// screen other than the main one is current.
void APP_update();

// One key as the keyboard codes it (shell/keys.h): type 0 a character,
// 1 a special key code, 2 a character with control, 3 a function key.
void APP_handlekey(int type, int value);

// One menu command, by the item's command number from the menu file:
// 0 about, 300/301 the planets Earth and Mars, 305 quit, 400..402 new, open
// and save facade, 500..502 new, open and save forest. Other numbers do
// nothing.
void APP_handlemenu(int id);

// Whether the menu's Quit (305) would ask before it ends the program, as
// unsaved changes of any document hold it up; such a quit may be cancelled.
int APP_quit_asks();

// [SECTION] The scenery engine's part in the shell
// What the shell asks of the scenery engine, which lies above it: the
// engine installs these at start-up (REN_install_shell_hooks). While one is
// null the shell goes without: the settings file writes the default planet
// and reference tile and drops what it reads, the frame loop runs no
// background work, the planet menu ticks Earth.
struct MACIBM_world_hooks_t {
    // The current planet (0 Earth, 1 Mars) and the reference tile's west
    // longitude and south latitude, degrees.
    void (*get_reference)(int* planet, float* lon_wes, float* lat_sou) = nullptr;
    // Stores the reference tile's west and south, then sets the planet
    // (which places the reference point and loads its tile).
    void (*set_reference)(int planet, float lon_wes, float lat_sou) = nullptr;
    // One step of background work; non-zero when the step was much work.
    int (*background_work)() = nullptr;
    // The background tasks queued or running; while there are none an idle
    // frame loop waits longer for events.
    int (*background_pending)() = nullptr;
    // The 2-D map's view that the settings file keeps: its 3-D flag and
    // viewer position (metres). Left null, the keys are written with a
    // top-down map at the origin and ignored when read.
    int* map_is_3d = nullptr;
    float* viewer[3] = {nullptr, nullptr, nullptr};
    // Frees every loaded tile; the finish-up calls it while the context and
    // the texture manager are still there.
    void (*unload_world)() = nullptr;
};
extern MACIBM_world_hooks_t MACIBM_world_hooks;
