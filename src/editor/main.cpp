// The editor's entry.
#include "foundation/globals.h"
#include "platform/frame_loop.h"
#include "platform/start_screen.h"
#include "platform/startup.h"

int main(int argc, char** argv)
{
    MACIBM_init(argc, argv);
    // The editor's own set-up (the settings record, the world rendering with
    // the editor settings, the map frame) joins here.
    MACIBM_startwind(screen_main);
    while (!app_done) MACIBM_event_proc();
    MACIBM_finishup(1);
    return 0;
}
