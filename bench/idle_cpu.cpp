// The processor time an editor left alone costs, on each tab: the program
// starts as main starts it (window, settings file, world with its first
// tile), opens a tab (the facade tab on the demo's sample), lets it settle,
// then runs its own frame loop on the real clock for VELDMARK_IDLE_SECONDS
// (default 20) without any input and reads the process's processor time
// over that stretch. "cpu_%" is that time in percent of one core; "frames"
// the frames drawn. range(1) 1 draws every frame, as the loop did before it
// drew only changed frames, so both stand side by side in one run.
//
// Run it where a display is, on the real window path:
//     SDL_VIDEODRIVER=x11 xvfb-run -a -s "-screen 0 1280x1024x24" bench_idle_cpu
#include "editor/app.h"
#include "editor/facade_doc.h"
#include "shell/frame_loop.h"
#include "shell/prefs.h"

#include "demo_program.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace
{

const char kSample[] = "Custom Scenery/Sample Facade/townhouse.fac";
const char* const tab_names[mode_count] = {"degree view", "facades", "forests", "roads", "terrain"};
constexpr double settle_seconds = 2.0;

bool ready()
{
    static int state = 0;
    if (state) return state == 1;
    state = 2;
    if (!bench_start_world()) return false;
    pref.IO_set(pref_op_settings, 0);
    strcpy(stg.facade_file_name, kSample);
    fac_first_time = 1;
    state = 1;
    return true;
}

double process_seconds()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

// Runs the frame loop for a number of seconds on the real clock.
void run_frames(double seconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until)
        MACIBM_event_proc();
}

// range(0): the tab; range(1): 1 every frame drawn, 0 only changed ones.
void BM_idle(benchmark::State& state)
{
    if (!ready()) {
        state.SkipWithError("no GL window of 1024 x 768");
        return;
    }
    const char* env = getenv("VELDMARK_IDLE_SECONDS");
    const double seconds = env && atof(env) > 0 ? atof(env) : 20.0;
    const int tab = (int)state.range(0);
    MACIBM_draw_every_frame = (int)state.range(1);
    setup_for_mode(tab);
    run_frames(settle_seconds);
    for (auto _ : state) {
        const int drawn = MACIBM_frames_drawn();
        const double cpu = process_seconds();
        const auto start = std::chrono::steady_clock::now();
        run_frames(seconds);
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["cpu_%"] = 100.0 * (process_seconds() - cpu) / wall;
        state.counters["frames"] = MACIBM_frames_drawn() - drawn;
    }
    MACIBM_draw_every_frame = 0;
    state.SetLabel(std::string(tab_names[tab]) +
                   (state.range(1) ? ", every frame drawn" : ", changed frames drawn"));
}

} // namespace

BENCHMARK(BM_idle)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {1, 0}})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
