// Frames of the facade screen with its 3-D preview, beside a frame that only
// clears and presents, all on Mesa's software renderer through an offscreen
// window of 1024 x 768.
//
// The program starts as main starts it (window, interface layout, interface
// textures and colours, menus and texts) inside the demo install folder, and
// the facade tab opens the folder's sample with its textures. "handle_fac"
// times the facade editor's own drawing; "whole" times the program's whole
// facade-screen frame: APP_update and the menu bar over it. The preview
// replays its model each frame; the "rebuild" cases also build it again, as
// every frame of an edit does.
//
// The same frames on the real window path (SDL's x11 driver under Xvfb),
// where the clear-and-swap anchor is steadier than offscreen under load:
//     SDL_VIDEODRIVER=x11 xvfb-run -a -s "-screen 0 1280x1024x24" bench_facade_frame
#include "editor/app.h"
#include "editor/facade_doc.h"
#include "editor/facade_editor.h"
#include "editor/facade_preview.h"
#include "foundation/globals.h"
#include "foundation/window_state.h"
#include "gfx/extensions.h"
#include "platform/install.h"
#include "platform/sdl_window.h"
#include "shell/menus.h"
#include "shell/startup.h"
#include "ui/interface_space.h"
#include "ui/screens.h"

#include "demo_program.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

const char kSample[] = "Custom Scenery/Sample Facade/townhouse.fac";

// Starts the program and opens the facade tab on the sample, once.
bool ready()
{
    static int state = 0;
    if (state) return state == 1;
    state = 2;
    if (!bench_start_program()) return false;
    strcpy(stg.facade_file_name, kSample);
    fac_first_time = 1;
    setup_for_mode(mode_facade);
    // The first facade frame reads the sample with its textures.
    APP_update();
    if (!facade.tex_ref || !fac_has_dl) return false;
    mnw.mouse_x = 100;
    mnw.mouse_y = 100;
    mnw.click = mnw.held = mnw.release = 0;
    fac_preview_psi = 30;
    fac_preview_the = 25;
    state = 1;
    return true;
}

void BM_clear_and_swap(benchmark::State& state)
{
    if (!ready()) {
        state.SkipWithError("no offscreen GL window or no sample facade");
        return;
    }
    bench_clear_and_swap(state);
}

// range(0): 1 builds the model again every frame; range(1): 0 the facade
// editor's own drawing over a clear, 1 the program's frame of the facade
// screen as the frame loop draws it (APP_update and the menu bar).
void BM_facade_frame(benchmark::State& state)
{
    if (!ready()) {
        state.SkipWithError("no offscreen GL window or no sample facade");
        return;
    }
    const bool rebuild = state.range(0) != 0, whole = state.range(1) != 0;
    time_beside_clear(state, [rebuild, whole] {
        if (rebuild) fac_needs_rebuild = 1;
        if (whole) {
            APP_update();
            MACIBM_draw_menus();
        } else {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            handle_fac();
        }
    });
    state.SetLabel(std::string(whole ? "whole" : "handle_fac") +
                   (rebuild ? ", rebuild" : ", replay"));
}

// The preview of a big facade: the sample's walls over a footprint of
// range(1) sides and range(0) floors, built again (range(2) 1) or only drawn
// (0) each iteration, into buffer lists (range(3) 1) or a display list (0).
void BM_preview_big_facade(benchmark::State& state)
{
    if (!ready()) {
        state.SkipWithError("no offscreen GL window or no sample facade");
        return;
    }
    const int floors = (int)state.range(0), sides = (int)state.range(1);
    const bool rebuild = state.range(2) != 0, buffers = state.range(3) != 0;
    if (buffers && !glExt.vbo_avail) {
        state.SkipWithError("the GL offers no buffer objects");
        return;
    }
    const std::vector<Point3> saved_points = fac_base_points;
    const int saved_floors = fac_show_floors, saved_vbo = glExt.vbo_avail;
    fac_base_points.clear();
    for (int i = 0; i < sides; ++i) {
        const double a = -2 * PI * i / sides;
        fac_base_points.push_back(Point3(60 * std::cos(a), 0, 60 * std::sin(a)));
    }
    fac_show_floors = floors;
    glExt.vbo_avail = buffers;
    fac_needs_rebuild = 1;
    fac_preview();
    for (auto _ : state) {
        if (rebuild) fac_needs_rebuild = 1;
        fac_preview();
        glFinish();
    }
    fac_base_points = saved_points;
    fac_show_floors = saved_floors;
    glExt.vbo_avail = saved_vbo;
    fac_needs_rebuild = 1;
    state.SetLabel(std::string(rebuild ? "rebuild and draw" : "draw") +
                   (buffers ? ", buffer lists" : ", display list"));
}

} // namespace

BENCHMARK(BM_clear_and_swap)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_facade_frame)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_preview_big_facade)
    ->ArgsProduct({{200}, {64}, {1, 0}, {0, 1}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
