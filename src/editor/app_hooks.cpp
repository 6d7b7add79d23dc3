#include "editor/app_hooks.h"

#include "foundation/globals.h"
#include "platform/start_screen.h"
#include "platform/window_state.h"
#include "ui/labels.h"

void APP_update()
{
    if (mnw.scr_id != 0) return;
    // Leaving the degree view sets its map back to 2-D (the map record's 3-D
    // flag joins here).
    BTN_fillwin(1, 1);

    // The mode tabs: degree view, facades, forests, roads, terrain.
    for (int i = 0; i < 5; ++i)
        if (BTN_tab(i, 0, &stg.edit_mode, i, stls[101 + i])) {
            // The map frame rule (the 2-D map's frame from the window size)
            // joins here.
            MACIBM_startwind(screen_main);
        }

    // The current mode's screen (handle_deg, handle_fac, handle_for,
    // handle_roa, handle_ter) joins here.

    if (stg.edit_mode == 0) {
        // The degree view's second row: how the map draws.
        const float W = mnw.x_res / mnw.ui_scale, H = mnw.y_res / mnw.ui_scale;
        BTN_frame1(1, W * 0.5f, H - 82, W, 0);
        static const int labels[5] = {73, 801, 802, 803, 805};
        for (int i = 0; i < 5; ++i) BTN_tab(i, 1, &stg.plot_mode, i, stls[labels[i]]);
        // The map border, the 2-D map, the key hints and the overlay buttons
        // join here.
    }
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
