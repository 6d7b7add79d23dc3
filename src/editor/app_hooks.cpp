#include "editor/app_hooks.h"

#include "foundation/globals.h"
#include "platform/window_state.h"

void APP_update()
{
    if (mnw.scr_id != 0) return;
    // The background with the top bar (BTN_fillwin(1, 1)), the mode tabs and
    // the current mode's screen join here.
}

void APP_handlekey(int type, int value)
{
    // The key handlers of the editor modes join here (the degree view's zoom,
    // pan and tile-capture keys; the facade, forest, road and terrain
    // editors' own handlers).
    (void)type;
    (void)value;
}

void APP_handlemenu(int id)
{
    switch (id) {
    case 305:
        // The question about unsaved facade changes (check_save_fac) joins
        // here: a refused quit leaves the program running.
        app_done = 1;
        break;
    default:
        // 0 the about screen (MACIBM_about), 300 and 301 the planets
        // (set_to_planet, then the planet's navigation data), 400..402 and
        // 500..502 the facade and forest file commands join here.
        break;
    }
}
