// The editor's entry.
#include "foundation/globals.h"
#include "platform/sdl_window.h"
#include "platform/start_screen.h"
#include "platform/startup.h"

int main(int argc, char** argv)
{
    MACIBM_init(argc, argv);
    // The editor's own set-up (the settings record, the world rendering with
    // the editor settings, the map frame) joins here.
    MACIBM_startwind(screen_main);
    // Until the frame loop (MACIBM_event_proc) joins, the window keeps the
    // start screen and only a quit request is taken.
    while (!app_done)
        if (PLAT_wait_quit(100)) app_done = 1;
    MACIBM_finishup(1);
    return 0;
}
