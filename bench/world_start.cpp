// Start-up on the demo install folder, from nothing to the first drawn frame
// of the main screen (the window, interface and menus, then world start-up:
// light definitions, packages, settings and the first tile, planet and airports, the fixed
// textures and objects and the airport light library), beside opening a bare
// window with an OpenGL context (and the program's tables) and presenting one
// cleared frame. Both run
// once, in one process, on Mesa's software renderer; "x_bare_window" is the
// ratio of the two.
#include "airports/apt_list.h"
#include "editor/app.h"
#include "engine/shell_hooks.h"
#include "engine/world_start.h"
#include "platform/sdl_window.h"
#include "shell/app_hooks.h"
#include "shell/startup.h"
#include "ui/screens.h"

#include "bench_support.h"
#include "demo_program.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <chrono>

namespace
{

void BM_StartToFirstFrame(benchmark::State& state)
{
    double bare = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        if (!bench_gl_window("bare", 1024, 768)) {
            state.SkipWithError("no offscreen window");
            return;
        }
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        PLAT_swap_buffers();
        glFinish();
        bare = seconds_since(t0);

        t0 = std::chrono::steady_clock::now();
        if (!bench_start_world()) {
            state.SkipWithError("no offscreen window of 1024 x 768");
            return;
        }
        MACIBM_startwind(screen_main);
        APP_update();
        bench_present();
        const double whole = seconds_since(t0);
        state.SetIterationTime(whole);
        if (bare > 0) state.counters["x_bare_window"] = whole / bare;
    }
}
// The program starts once per process.
BENCHMARK(BM_StartToFirstFrame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
