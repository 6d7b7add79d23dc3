// Loading a large generated DSF tile into a degree (a 256 x 256 grid of cells
// of two triangles over the whole tile, water and land patches per row,
// every one physical) beside a plain read of the same file's bytes.
//
// Then the big generated tiles (tools/tilegen/big_tile.h) of 64 x 64 to
// 1024 x 1024 cells in both layouts (the second argument: 0 runs, 1 shared),
// loaded with the demo folder's library and sample package beside the
// container decode alone (the reader with callbacks that do nothing) of the
// same bytes: "x_decode" is the ratio of their medians. "decode_x_copy" is
// the decode's median against a plain copy of the file's bytes into memory
// already written once, and "decode_ns_per_B" the decode per byte of file.
// Every load also does work whatever the tile's size: its terrain textures,
// objects, facade, forest and road definitions are found and loaded. That
// part is timed apart on a tile of four by four cells and one of everything
// that names the same definitions ("fixed_ms", its median), and "ns_per_tri"
// is the rest of the load's median per terrain triangle; "peak_per_tri"
// the bytes the process's peak resident memory grew by over one load (the
// file mapped as the tile load driver maps it, loaded, unmapped, then the
// lists packed into buffer objects and everything freed), per terrain
// triangle, measured in a child process that has loaded the tile of the
// fixed work once and whose peak is then reset (VmHWM of /proc/self/status
// after writing 5 to /proc/self/clear_refs); "load_peak_per_tri" the same up
// to the load's return, before the lists are packed; "tree_per_tri" the part
// of it that the degree's memory pool and its height-test tree's pool hold
// after the load, and "lists_per_tri" the bytes of the display lists'
// vertices and indices; "store_per_tri" the largest group's vertex store.
// The GL may fill a new buffer object's store whole when it is made (Mesa's
// llvmpipe writes zeros over it), before a byte is copied into it:
// packing that group then holds its store beside its vertex chunks, and the
// peak lies that much above the load's.
#include "scenery/dsf_load.h"

#include "engine/atmosphere.h"
#include "engine/degree.h"
#include "engine/geoid.h"
#include "engine/layer.h"
#include "foundation/globals.h"
#include "foundation/mempool.h"
#include "gfx/display_list.h"
#include "packages/scenery_packages.h"
#include "scenery/dsf_read.h"

#include "bench_support.h"
#include "big_tile.h"
#include "dsf_compose.h"
#include "dsf_idle_client.h"
#include "tile_reference.h"
#include "unfinished_degree.h"

#include <benchmark/benchmark.h>

#include <ftw.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// The heap keeps what a load frees for the next one, as the editor's does.
static const bool heap_policy_set = (UTL_set_heap_policy(), true);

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

// [SECTION] The big generated tiles

namespace
{

const int big_lat = 34, big_lon = -118;
const int big_min_cells = 64;
const int big_iterations = 5;        // medians of five loads of the big tiles
const int big_small_iterations = 41; // and of more of the small ones

// The tile of the work every load does: all the definitions, next to no
// content.
DSF_BigTileCounts fixed_tile_counts()
{
    DSF_BigTileCounts c;
    c.cells = 4; // water, meadow and orchard each have a column
    c.objects = 1;
    c.polygons = 2; // a facade and a forest
    c.roads = 1;
    return c;
}

// Each size's tile, all written at the first use by a child process (so that
// the memory that composing takes never lies free in this process's heap,
// where a load measured after it would find it), into a temporary folder of
// their own.
struct BigTiles {
    std::string dir;
    std::string path(int cells, DSF_BigTileLayout layout = dsf_big_runs)
    {
        if (dir.empty()) {
            dir = "/tmp/veldmark-bench-XXXXXX";
            if (!mkdtemp(&dir[0])) return dir = "";
            const pid_t pid = fork();
            if (pid == 0) {
                for (int c = big_min_cells; c <= dsf_big_tile_cells; c *= 2)
                    for (DSF_BigTileLayout l : {dsf_big_runs, dsf_big_shared})
                        if (!DSF_ComposeFile(name(c, l), DSF_BigTile(big_lat, big_lon,
                                                                     DSF_BigTileCountsFor(c), l)))
                            _exit(1);
                if (!DSF_ComposeFile(fixed_name(),
                                     DSF_BigTile(big_lat, big_lon, fixed_tile_counts())))
                    _exit(1);
                _exit(0);
            }
            int status = 1;
            if (pid < 0 || waitpid(pid, &status, 0) != pid || status != 0) return "";
        }
        struct stat st;
        const std::string n = cells ? name(cells, layout) : fixed_name();
        return stat(n.c_str(), &st) == 0 ? n : "";
    }
    std::string name(int cells, DSF_BigTileLayout layout) const
    {
        return dir + (layout == dsf_big_shared ? "/shared" : "/big") + std::to_string(cells) +
               ".dsf";
    }
    std::string fixed_name() const { return dir + "/fixed.dsf"; }
    ~BigTiles()
    {
        if (!dir.empty()) nftw(dir.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
    }
};

BigTiles big_tiles;

// The demo folder's library, and its sample package, whose terrain the big
// tile names.
std::string big_package()
{
    static bool scanned = false;
    if (!scanned) {
        app_path = std::string(VELDMARK_DEMO_DIR) + "/";
        g_case_sensitive = 1;
        DSF_ScanSceneryFolder();
        scanned = true;
    }
    return "Custom Scenery/Sample Tile/";
}

bool load_big(const std::string& bytes, const std::string& path, REN_degree** out)
{
    REN_degree* d = new REN_degree;
    d->lat = big_lat;
    d->lon = big_lon;
    *out = d;
    return read_DSF_mem(bytes.data(), bytes.data() + bytes.size(), path, d, big_package()) == 2;
}

// The load of the tile driver: the file mapped, and the pages of what the
// load is done with given back as it goes.
bool load_big_mapped(const std::string& path, REN_degree** out)
{
    REN_degree* d = new REN_degree;
    d->lat = big_lat;
    d->lon = big_lon;
    *out = d;
    const int fd = open(path.c_str(), O_RDONLY);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || st.st_size <= 0) {
        if (fd >= 0) close(fd);
        return false;
    }
    void* m = mmap(nullptr, (size_t)st.st_size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (m == MAP_FAILED) return false;
    const char* b = static_cast<const char*>(m);
    auto drop = [](const char* begin, const char* end, void*) {
        UTL_release_pages(const_cast<char*>(begin), (size_t)(end - begin));
    };
    const bool ok = read_DSF_mem(b, b + st.st_size, path, d, big_package(), drop, nullptr) == 2;
    munmap(m, (size_t)st.st_size);
    return ok;
}

int decode_big(const std::string& bytes)
{
    DSFCallbacks_t cb = dsf_idle_callbacks();
    static const int passes[] = {dsf_CmdProps | dsf_CmdDefs, dsf_CmdAll, 0};
    return DSFReadMem(bytes.data(), bytes.data() + bytes.size(), &cb, passes, nullptr);
}

long status_kb(const char* field)
{
    FILE* f = fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    const size_t n = strlen(field);
    while (fgets(line, sizeof line, f))
        if (!strncmp(line, field, n)) kb = atol(line + n);
    fclose(f);
    return kb;
}

// Bytes the peak resident memory grows by over one read and load of path, in
// a child process with a GL window of its own, and the bytes of the degree's
// pool and height-test tree pool after the load; -1 when they can't be
// measured. The child first loads and packs the tile of the fixed work, as
// fixed_ms leaves that work out of the time per triangle: the definitions
// and their textures, and the code of the libraries that a first load and
// packing touch, are not counted.
struct big_peak {
    double peak = -1, tree = -1, load = -1; // load: the peak when the load returns
    double lists = -1;                      // bytes of the display lists' data
    double store = -1;                      // the largest group's vertex store
};
big_peak load_peak_bytes(const std::string& path)
{
    int fd[2];
    if (pipe(fd) != 0) return big_peak();
    const pid_t pid = fork();
    if (pid == 0) {
        close(fd[0]);
        double grew = -1, tree = -1, load = -1, lists = 0, store = 0;
        tile_reference_set(big_lat, big_lon);
        big_package();
        FILE* clear = nullptr;
        REN_degree* fixed = nullptr;
        const bool warm =
            bench_gl_window("tile load", 64, 64) && load_big_mapped(big_tiles.path(0), &fixed);
        if (fixed) free_unfinished_degree(fixed);
        if (warm && (clear = fopen("/proc/self/clear_refs", "w"))) {
            const bool reset = fputs("5", clear) >= 0;
            if (fclose(clear) == 0 && reset) {
                const long before = status_kb("VmHWM:");
                REN_degree* d = nullptr;
                const bool ok = load_big_mapped(path, &d);
                load = 1024.0 * (status_kb("VmHWM:") - before);
                tree = (double)d->terrain_tree.tri_pool->allocated +
                       (double)d->terrain_tree.node_pool->allocated;
                std::vector<xdl_group*> seen;
                for (REN_layer* l = d->layers; l; l = l->next)
                    if (l->group && std::find(seen.begin(), seen.end(), l->group) == seen.end()) {
                        seen.push_back(l->group);
                        l->group->vertices.calc_offsets();
                        l->group->indices.calc_offsets();
                        lists += l->group->vertices.total_bytes + l->group->indices.total_bytes;
                        store = std::max(store, (double)l->group->vertices.total_bytes);
                    }
                free_unfinished_degree(d);
                if (ok) grew = 1024.0 * (status_kb("VmHWM:") - before);
            }
        }
        const big_peak out{grew, tree, load, lists, store};
        ssize_t w = write(fd[1], &out, sizeof out);
        _exit(w == (ssize_t)sizeof out ? 0 : 1);
    }
    close(fd[1]);
    big_peak got;
    if (pid < 0 || read(fd[0], &got, sizeof got) != (ssize_t)sizeof got) got = big_peak();
    close(fd[0]);
    if (pid > 0) waitpid(pid, nullptr, 0);
    return got;
}

// The median load of the tile of the fixed work, in this process's window
// (after the peaks' child processes); -1 when it fails.
double big_fixed_seconds = -1;
double fixed_load_seconds()
{
    const std::string path = big_tiles.path(0);
    if (path.empty()) return -1;
    tile_reference_set(big_lat, big_lon);
    const std::string bytes = bench_read_file(path);
    std::vector<double> loads;
    for (int i = 0; i < big_small_iterations; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        REN_degree* d = nullptr;
        const bool ok = load_big(bytes, path, &d);
        loads.push_back(seconds_since(t0));
        free_unfinished_degree(d);
        if (!ok) return -1;
    }
    return median(loads);
}

// The peaks of every size, each in a child process forked before this one
// opens its GL window (a process holding a GL context doesn't fork cleanly),
// then this process's window; false when there is none.
std::map<std::pair<int, int>, big_peak> big_peaks; // by cells and layout
bool big_ready()
{
    static int state = 0;
    if (state) return state == 1;
    state = 2;
    for (int cells = big_min_cells; cells <= dsf_big_tile_cells; cells *= 2)
        for (DSF_BigTileLayout l : {dsf_big_runs, dsf_big_shared}) {
            const std::string path = big_tiles.path(cells, l);
            if (!path.empty()) big_peaks[{cells, l}] = load_peak_bytes(path);
        }
    if (!bench_gl_window("tile load", 64, 64)) return false;
    big_fixed_seconds = fixed_load_seconds();
    state = 1;
    return true;
}

} // namespace

// range(0): cells per side; range(1): the layout.
static void BM_LoadBigTile(benchmark::State& state)
{
    if (!big_ready()) {
        state.SkipWithError("no offscreen GL window");
        return;
    }
    const int cells = (int)state.range(0);
    const DSF_BigTileLayout layout = (DSF_BigTileLayout)state.range(1);
    const std::string path = big_tiles.path(cells, layout);
    if (path.empty() || big_fixed_seconds < 0) {
        state.SkipWithError("the tile could not be written");
        return;
    }
    tile_reference_set(big_lat, big_lon);
    const std::string bytes = bench_read_file(path);
    std::string copy(bytes.size(), '\0');
    std::vector<double> decode, load, copies;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        std::memcpy(&copy[0], bytes.data(), bytes.size());
        benchmark::ClobberMemory();
        copies.push_back(seconds_since(t0));
        t0 = std::chrono::steady_clock::now();
        if (decode_big(bytes) != 0) {
            state.SkipWithError("the tile did not decode");
            break;
        }
        decode.push_back(seconds_since(t0));
        t0 = std::chrono::steady_clock::now();
        REN_degree* d = nullptr;
        const bool ok = load_big(bytes, path, &d);
        load.push_back(seconds_since(t0));
        state.SetIterationTime(load.back());
        free_unfinished_degree(d);
        if (!ok) {
            state.SkipWithError("the tile did not load");
            break;
        }
    }
    const double tris = 2.0 * cells * cells;
    if (!decode.empty() && median(decode) > 0) {
        state.counters["x_decode"] = median(load) / median(decode);
        state.counters["decode_ns_per_B"] = median(decode) * 1e9 / bytes.size();
        if (median(copies) > 0) state.counters["decode_x_copy"] = median(decode) / median(copies);
    }
    if (!load.empty()) {
        state.counters["fixed_ms"] = big_fixed_seconds * 1e3;
        state.counters["ns_per_tri"] = (median(load) - big_fixed_seconds) * 1e9 / tris;
    }
    const big_peak peak =
        big_peaks.count({cells, layout}) ? big_peaks[{cells, layout}] : big_peak();
    if (peak.peak >= 0) {
        state.counters["peak_per_tri"] = peak.peak / tris;
        state.counters["tree_per_tri"] = peak.tree / tris;
        state.counters["load_peak_per_tri"] = peak.load / tris;
        state.counters["lists_per_tri"] = peak.lists / tris;
        state.counters["store_per_tri"] = peak.store / tris;
    }
    state.counters["file_MB"] = bytes.size() / 1e6;
}
// The small tiles load in milliseconds, where a busy machine's noise is
// largest: their medians are of more loads.
BENCHMARK(BM_LoadBigTile)
    ->ArgsProduct({benchmark::CreateRange(big_min_cells, dsf_big_tile_cells / 4, 2),
                   {dsf_big_runs, dsf_big_shared}})
    ->Iterations(big_small_iterations)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadBigTile)
    ->ArgsProduct({benchmark::CreateRange(dsf_big_tile_cells / 2, dsf_big_tile_cells, 2),
                   {dsf_big_runs, dsf_big_shared}})
    ->Iterations(big_iterations)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
