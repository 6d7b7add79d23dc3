// The editor's entry: start-up, the frame loop until the program is told to
// quit, then the finish-up, which writes the settings file.
#include "airports/apt_list.h"
#include "editor/app.h"
#include "editor/degree_view.h"
#include "engine/shell_hooks.h"
#include "foundation/globals.h"
#include "lights/light_defs.h"
#include "packages/scenery_packages.h"
#include "scenery/airport_flatten.h"
#include "shell/frame_loop.h"
#include "shell/prefs.h"
#include "shell/startup.h"
#include "ui/screens.h"

int main(int argc, char** argv)
{
    REN_install_shell_hooks();
    APT_install_hooks();
    DSF_install_flatten_hooks();
    DEG_install_hooks();
    MACIBM_init(argc, argv);

    APP_clear_settings();
    // The weather joins here with the atmosphere: atmo's wave_dir = 45,
    // wave_height = 999.0 (the water always at its highest sea state) and
    // wave_speed = 5.0.

    // World start-up (init_world_rendering) joins here; of its steps three
    // run now: its first, the light definitions, the scan of the scenery
    // packages and their libraries, and the settings file (the plot flags,
    // the facade path, the planet and the reference point), whose reading
    // loads the first tile through the packages.
    REN_lights_init_from_disk("Resources:bitmaps:world:lites:lights.txt");
    DSF_ScanSceneryFolder();
    pref.IO_set(pref_op_settings, 0);

    APP_place_map_frame();
    MACIBM_startwind(screen_main);
    while (!app_done)
        MACIBM_event_proc();
    MACIBM_finishup(1);
    return 0;
}
