// Loading the demo's generated ENV tile (35, -118) into a degree, from the
// demo install folder with its land-use table, textures and scenery library,
// beside a plain read of the same file's bytes.
#include "scenery/env_load.h"

#include "engine/atmosphere.h"
#include "engine/degree.h"
#include "engine/geoid.h"
#include "engine/layer.h"
#include "foundation/globals.h"
#include "foundation/window_state.h"
#include "gfx/extensions.h"
#include "gfx/gl_state.h"
#include "packages/scenery_packages.h"
#include "platform/install.h"
#include "platform/sdl_window.h"

#include "bench_support.h"
#include "tile_reference.h"
#include "unfinished_degree.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

const char* const package = "Custom Scenery/Sample ENV/";
const char* const tile_rel = "Custom Scenery/Sample ENV/Earth nav data/+30-120/+35-118.env";

std::string tile_path()
{
    return std::string(VELDMARK_DEMO_DIR) + "/" + tile_rel;
}

// A window with a GL context, the demo folder as the install folder and its
// scenery packages scanned; once for the run.
bool ready()
{
    static int state = 0;
    if (state) return state == 1;
    state = 2;
    if (!bench_gl_window("env tile", 256, 256)) return false;
    app_path = std::string(VELDMARK_DEMO_DIR) + "/";
    g_case_sensitive = 1;
    mnw.tex_res = 5;
    tile_reference_set(35, -118);
    DSF_ScanSceneryFolder();
    state = 1;
    return true;
}

} // namespace

// The plain read of the file's bytes.
static void BM_ReadEnvBytes(benchmark::State& state)
{
    size_t bytes = 0;
    for (auto _ : state) {
        std::string b = bench_read_file(tile_path());
        bytes = b.size();
        benchmark::DoNotOptimize(b.data());
    }
    if (!bytes) state.SkipWithError("the demo has no ENV tile");
    state.SetBytesProcessed((int64_t)(state.iterations() * bytes));
}
BENCHMARK(BM_ReadEnvBytes)->Unit(benchmark::kMillisecond);

// The file read and loaded into a fresh degree: the walk, the grid, the cell
// layers, the patches and height-test triangles, the objects and the road
// network (the degree's teardown is not timed).
static void BM_LoadEnvTile(benchmark::State& state)
{
    if (!ready()) {
        state.SkipWithError("no GL context");
        return;
    }
    size_t bytes = 0;
    for (auto _ : state) {
        std::string b = bench_read_file(tile_path());
        bytes = b.size();
        REN_degree* d = new REN_degree;
        d->lat = 35;
        d->lon = -118;
        const int result =
            read_ENV_mem((const unsigned char*)b.data(), b.size(), tile_rel, 35, -118, d, package);
        state.PauseTiming();
        free_unfinished_degree(d);
        state.ResumeTiming();
        if (result != 2) {
            state.SkipWithError("the tile did not load");
            break;
        }
    }
    state.SetBytesProcessed((int64_t)(state.iterations() * bytes));
}
BENCHMARK(BM_LoadEnvTile)->Unit(benchmark::kMillisecond);
