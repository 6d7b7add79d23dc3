// The program started for a benchmark as main starts it (window, interface
// layout, interface textures and colours, menus and texts) inside the demo
// install folder, on Mesa's software renderer through an offscreen window of
// 1024 x 768; its frames are timed with bench_support.h's time_beside_clear.
#pragma once

#include "editor/app.h"
#include "editor/degree_view.h"
#include "engine/atmosphere.h"
#include "engine/world_start.h"
#include "foundation/globals.h"
#include "foundation/window_state.h"
#include "platform/install.h"
#include "platform/sdl_window.h"
#include "shell/menus.h"
#include "shell/startup.h"
#include "ui/interface_space.h"

#include "bench_support.h"

#include <cstdlib>
#include <string>

// Starts the program with the settings record cleared; false when there is no
// offscreen window of the layout's size.
inline bool bench_start_program()
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    if (!PLAT_init()) return false;
    // VELDMARK_BENCH_DEMO names another install folder (a copy of the demo
    // folder holding the big generated tile in place of the sample tile).
    const char* demo = getenv("VELDMARK_BENCH_DEMO");
    app_path = std::string(demo && *demo ? demo : VELDMARK_DEMO_DIR) + "/";
    g_case_sensitive = 1;
    MACIBM_init_tables();
    const char* args[] = {"veldmark", "--force_run"};
    MACIBM_init_window(2, args);
    if (mnw.x_res != 1024 || mnw.y_res != 768 || mnw.ui_scale != 1.0f) return false;
    APP_clear_settings();
    return true;
}

// Starts the program with its world as main does: the hooks of the layers
// above, the window, the sea state, the world start-up (which loads the first
// tile) and the map frame; false when there is no offscreen window.
inline bool bench_start_world()
{
    APP_install_hooks();
    if (!bench_start_program()) return false;
    atmo.wave_dir = 45;
    atmo.wave_height = 999.0f;
    atmo.wave_speed = 5.0f;
    init_world_rendering();
    APP_place_map_frame();
    return true;
}

// Times, beside a clear-and-swap, either a screen's own drawing over a clear
// (range(0) 0) or the program's whole frame of that screen as the frame loop
// draws it: APP_update and the menu bar over it (range(0) 1).
template <class F> void time_screen_frame(benchmark::State& state, F own_drawing)
{
    const bool whole = state.range(0) != 0;
    time_beside_clear(state, [whole, &own_drawing] {
        if (whole) {
            APP_update();
            MACIBM_draw_menus();
        } else {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            own_drawing();
        }
    });
}
