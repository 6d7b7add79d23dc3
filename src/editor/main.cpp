// The editor's entry: start-up, the frame loop until the program is told to
// quit, then the finish-up, which writes the settings file and ends the
// process.
#include "editor/app.h"
#include "engine/atmosphere.h"
#include "engine/world_start.h"
#include "foundation/globals.h"
#include "foundation/mempool.h"
#include "shell/frame_loop.h"
#include "shell/startup.h"
#include "ui/screens.h"

int main(int argc, char** argv)
{
    UTL_set_heap_policy();
    APP_install_hooks();
    APP_reset_editors();
    MACIBM_init(argc, argv);

    APP_clear_settings();
    // The water always shows its highest sea state.
    atmo.wave_dir = 45;
    atmo.wave_height = 999.0f;
    atmo.wave_speed = 5.0f;
    // Reads the settings, which place the reference point on the first
    // tile and load it (load_region).
    init_world_rendering();

    APP_place_map_frame();
    MACIBM_startwind(screen_main);
    while (!app_done)
        MACIBM_event_proc();
    // Ends the process with code 0, leaving the world as it is.
    MACIBM_finishup_and_exit();
}
