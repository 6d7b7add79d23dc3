// Frames of the road screen with its 3-D preview, beside a frame that only
// clears and presents, on Mesa's software renderer through an offscreen
// window of 1024 x 768.
//
// The program starts as main starts it (window, interface layout, interface
// textures and colours, menus and texts) inside the demo install folder, and
// the road tab reads the folder's sample network and shows its highway with
// lamp posts, wires and cars. The preview builds the test road again for
// every texture of every frame. "handle_roa" times the road editor's own
// drawing; "whole" the program's whole road-screen frame: APP_update and the
// menu bar over it.
#include "editor/app.h"
#include "editor/road_editor.h"
#include "foundation/globals.h"
#include "foundation/window_state.h"
#include "platform/install.h"
#include "platform/sdl_window.h"
#include "shell/menus.h"
#include "shell/startup.h"
#include "ui/interface_space.h"

#include "side_by_side.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace
{

const char kSample[] = "Resources/default scenery/Sample Objects/roads/roads.net";

// Starts the program and opens the road tab on the sample's highway, once.
bool ready()
{
    static int state = 0;
    if (state) return state == 1;
    state = 2;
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
    setup_for_mode(mode_road);
    mnw.mouse_x = 100;
    mnw.mouse_y = 100;
    mnw.click = mnw.held = mnw.release = 0;
    // The first road frame makes the test road.
    APP_update();
    road_path = kSample;
    if (!roa_reread() || !roa_chain || roads.textures.empty()) return false;
    roa_chain->type = 2;
    // One frame to frame the highway.
    APP_update();
    state = 1;
    return true;
}

void present()
{
    OGL_sbuf();
    glFinish();
}

void BM_clear_and_swap(benchmark::State& state)
{
    if (!ready()) {
        state.SkipWithError("no offscreen GL window or no sample road network");
        return;
    }
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        present();
    }
}

// range(0): 0 the road editor's own drawing over a clear, 1 the program's
// frame of the road screen as the frame loop draws it. The counter
// "x_clear" is the ratio of its median to a clear-and-swap's in the same run.
void BM_road_frame(benchmark::State& state)
{
    if (!ready()) {
        state.SkipWithError("no offscreen GL window or no sample road network");
        return;
    }
    const bool whole = state.range(0) != 0;
    time_beside(
        state,
        [] {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            present();
        },
        [whole] {
            if (whole) {
                APP_update();
                MACIBM_draw_menus();
            } else {
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                handle_roa();
            }
            present();
        },
        "x_clear");
    state.SetLabel(whole ? "whole" : "handle_roa");
}

} // namespace

BENCHMARK(BM_clear_and_swap)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_road_frame)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
