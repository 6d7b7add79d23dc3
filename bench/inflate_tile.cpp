// Inflating every cell of the demo's sample tile (34, -118), group by group:
// each iteration deflates the group's cells, inflates all of them and runs
// the background steps until the group is done. The tile is loaded from the
// demo install folder (its overlay and base files), finished, with its four
// side neighbours loaded so that no edge cell waits, on Mesa's software
// renderer through an offscreen window.
#include "engine/atmosphere.h"
#include "engine/bkgndtask.h"
#include "engine/degree.h"
#include "engine/geoid.h"
#include "engine/inflatable_group.h"
#include "engine/region.h"
#include "foundation/globals.h"
#include "foundation/window_state.h"
#include "packages/scenery_packages.h"
#include "scenery/dsf_load.h"

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <cmath>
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
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    if (!PLAT_init()) return false;
    void *window = nullptr, *context = nullptr;
    if (!PLAT_window_open("inflation", 0, 0, 256, 256, 1, PLAT_gl_request(), 0, &window, &context))
        return false;
    MACIBM_init_tables();
    glExt.init_extensions();
    OGL_forget_state();
    app_path = std::string(VELDMARK_DEMO_DIR) + "/";
    g_case_sensitive = 1;
    mnw.tex_res = 5;
    mnw.x_res = 1024;
    atmo.radius = 6378145.0f;
    const double d2r = M_PI / 180.0;
    geoid.lon_rad = -117.5 * d2r;
    geoid.sin_lat = std::sin(34.5 * d2r);
    geoid.cos_lat = std::cos(34.5 * d2r);
    DSF_ScanSceneryFolder();
    tile = new REN_degree;
    tile->lat = 34;
    tile->lon = -118;
    master_region.add_degree(tile);
    const int around[4][2] = {{-119, 34}, {-117, 34}, {-118, 35}, {-118, 33}};
    for (const auto& a : around) {
        REN_degree* n = new REN_degree;
        n->lon = a[0];
        n->lat = a[1];
        master_region.add_degree(n);
    }
    for (const std::string& p : scenery_packages)
        if (p.find("Sample Detail Overlay") != std::string::npos ||
            p.find("Sample Tile") != std::string::npos)
            read_DSF_file(34, -118, tile, p);
    tile->has_scenery = 1;
    tile->finish();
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
