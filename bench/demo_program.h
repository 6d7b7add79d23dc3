// The program started for a benchmark as main starts it (window, interface
// layout, interface textures and colours, menus and texts) inside the demo
// install folder, on Mesa's software renderer through an offscreen window of
// 1024 x 768; its frames are timed with bench_support.h's time_beside_clear.
#pragma once

#include "editor/app.h"
#include "foundation/globals.h"
#include "foundation/window_state.h"
#include "platform/install.h"
#include "platform/sdl_window.h"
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
    app_path = std::string(VELDMARK_DEMO_DIR) + "/";
    g_case_sensitive = 1;
    MACIBM_init_tables();
    const char* args[] = {"veldmark", "--force_run"};
    MACIBM_init_window(2, args);
    if (mnw.x_res != 1024 || mnw.y_res != 768 || mnw.ui_scale != 1.0f) return false;
    APP_clear_settings();
    return true;
}
