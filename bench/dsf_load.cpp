// Loading a large generated DSF tile into a degree (a 256 x 256 grid of cells
// of two triangles over the whole tile, water and land patches per row,
// every one physical) beside a plain read of the same file's bytes.
#include "scenery/dsf_load.h"

#include "engine/atmosphere.h"
#include "engine/degree.h"
#include "engine/geoid.h"
#include "engine/layer.h"

#include "bench_support.h"
#include "dsf_compose.h"
#include "tile_reference.h"
#include "unfinished_degree.h"

#include <benchmark/benchmark.h>

#include <ftw.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

static const int bench_grid = 256;

static DSF_ComposeTile bench_compose()
{
    DSF_ComposeTile t;
    t.terrain = {"terrain_Water", "water"};
    const double step = 1.0 / bench_grid;
    for (int r = 0; r < bench_grid; ++r) {
        DSF_ComposePatch p;
        p.def = r % 2;
        p.far_lod = 20000;
        DSF_ComposePrimitive strip;
        strip.type = 1;
        for (int c = 0; c <= bench_grid; ++c)
            for (int k = 0; k < 2; ++k) {
                const double lon = -118 + c * step, lat = 34 + (r + 1 - k) * step;
                strip.values.insert(
                    strip.values.end(),
                    {lon, lat, 100 + 50 * std::sin(lon * 40) * std::cos(lat * 30), 0.05, -0.05});
            }
        p.primitives.push_back(strip);
        t.patches.push_back(p);
    }
    return t;
}

static int remove_entry(const char* p, const struct stat*, int, struct FTW*)
{
    return remove(p);
}

// The generated tile in a temporary folder of its own, for the whole run.
struct BenchTile {
    std::string dir, path, bytes;
    BenchTile()
    {
        dir = "/tmp/veldmark-bench-XXXXXX";
        if (!mkdtemp(&dir[0])) {
            dir.clear();
            return;
        }
        path = dir + "/+34-118.dsf";
        if (!DSF_ComposeFile(path, bench_compose())) path.clear();
    }
    ~BenchTile()
    {
        if (!dir.empty()) nftw(dir.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
    }
};

static BenchTile bench_tile;

// The plain read of the file's bytes.
static void BM_ReadTileBytes(benchmark::State& state)
{
    if (bench_tile.path.empty()) {
        state.SkipWithError("the tile could not be written");
        return;
    }
    size_t bytes = 0;
    for (auto _ : state) {
        std::string b = bench_read_file(bench_tile.path);
        bytes = b.size();
        benchmark::DoNotOptimize(b.data());
    }
    state.SetBytesProcessed((int64_t)(state.iterations() * bytes));
}
BENCHMARK(BM_ReadTileBytes)->Unit(benchmark::kMillisecond);

// The file read and loaded into a fresh degree: both passes, display lists,
// culling records and height-test triangles (the degree's teardown is not
// timed).
static void BM_LoadTile(benchmark::State& state)
{
    if (bench_tile.path.empty()) {
        state.SkipWithError("the tile could not be written");
        return;
    }
    tile_reference_set(34, -118);
    size_t bytes = 0;
    for (auto _ : state) {
        std::string b = bench_read_file(bench_tile.path);
        bytes = b.size();
        REN_degree* d = new REN_degree;
        d->lat = 34;
        d->lon = -118;
        if (read_DSF_mem(b.data(), b.data() + b.size(), bench_tile.path, d, "") != 2) {
            state.SkipWithError("the tile did not load");
            delete d;
            break;
        }
        state.PauseTiming();
        free_unfinished_degree(d);
        state.ResumeTiming();
    }
    state.SetBytesProcessed((int64_t)(state.iterations() * bytes));
}
BENCHMARK(BM_LoadTile)->Unit(benchmark::kMillisecond);
