// Inflating every cell of the demo's sample tile (34, -118), group by group:
// each iteration deflates the group's cells, inflates all of them and runs
// the background steps until the group is done. The tile is loaded from the
// demo install folder (its overlay and base files), finished, with its four
// side neighbours loaded so that no edge cell waits, on Mesa's software
// renderer through an offscreen window.
#include "engine/bkgndtask.h"
#include "engine/degree.h"
#include "engine/inflatable_group.h"
#include "foundation/globals.h"
#include "foundation/window_state.h"
#include "scenery/dsf_load.h"

#include "bench_support.h"
#include "sample_tile.h"
#include "tile_reference.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

const char* const group_names[] = {"roads", "objects", "facades", "forests"};
REN_degree* tile = nullptr;

bool ready()
{
    static int state = 0;
    if (state) return state == 1;
    state = 2;
    if (!bench_gl_window("inflation", 256, 256)) return false;
    app_path = std::string(VELDMARK_DEMO_DIR) + "/";
    g_case_sensitive = 1;
    mnw.tex_res = 5;
    mnw.x_res = 1024;
    tile_reference_set(sample_tile_lat, sample_tile_lon);
    DSF_ScanSceneryFolder();
    tile = sample_tile_in_region();
    state = 1;
    return true;
}

void BM_inflate_group(benchmark::State& state)
{
    if (!ready()) {
        state.SkipWithError("no offscreen GL window");
        return;
    }
    const char* name = group_names[state.range(0)];
    REN_inflatablegroup* g = nullptr;
    for (REN_inflatablegroup* h : tile->groups)
        if (h->name == name) g = h;
    if (!g) {
        state.SkipWithError("the sample tile has no such group");
        return;
    }
    state.SetLabel(name);
    int steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        g->queue_for_location(1e9f, 1e9f, tile); // every cell deflated
        state.ResumeTiming();
        for (int j = 0; j < g->n; ++j)
            for (int i = 0; i < g->n; ++i)
                g->inflate_subgroup(i, j);
        steps = 0;
        while (REN_bkgndtask::get_queue_depth() > 0) {
            REN_bkgndtask::do_opengl_work();
            ++steps;
        }
    }
    state.counters["cells"] = g->n * g->n;
    state.counters["steps"] = steps;
}

} // namespace

BENCHMARK(BM_inflate_group)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
