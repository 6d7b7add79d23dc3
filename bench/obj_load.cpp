// Loading a large version-800 object (a terrain-like grid of 200 x 200
// vertices: 40 000 vertices, 79 202 triangles, about 4 MB of text) into a
// model, against only cutting the same text into tokens. The difference is
// what the readers and the command builder add to the scanning itself.

#include "assets/obj_model.h"

#include "foundation/xmap.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{

const int grid = 200;

std::string grid_object()
{
    std::string s = "A\n800\nOBJ\n\nTEXTURE //\n";
    const int verts = grid * grid, quads = (grid - 1) * (grid - 1);
    char line[160];
    snprintf(line, sizeof line, "POINT_COUNTS %d 0 0 %d\n", verts, quads * 6);
    s += line;
    for (int z = 0; z < grid; ++z)
        for (int x = 0; x < grid; ++x) {
            snprintf(line, sizeof line, "VT %d.5 %.3f %d.25 0 1 0 %.4f %.4f\n", x,
                     0.01 * ((x * 7 + z * 13) % 100), z, x / (float)grid, z / (float)grid);
            s += line;
        }
    // Ten indices a line, the last few one a line.
    std::vector<int> all;
    for (int z = 0; z + 1 < grid; ++z)
        for (int x = 0; x + 1 < grid; ++x) {
            const int a = z * grid + x, b = a + 1, c = a + grid, d = c + 1;
            all.insert(all.end(), {a, c, b, b, c, d});
        }
    std::string idx;
    size_t i = 0;
    for (; i + 10 <= all.size(); i += 10) {
        idx += "IDX10";
        for (size_t k = i; k < i + 10; ++k)
            idx += " " + std::to_string(all[k]);
        idx += "\n";
    }
    for (; i < all.size(); ++i)
        idx += "IDX " + std::to_string(all[i]) + "\n";
    s += idx;
    snprintf(line, sizeof line, "ATTR_LOD 0 4000\nTRIS 0 %d\n", quads * 6);
    return s + line;
}

const std::string& text()
{
    static const std::string t = grid_object();
    return t;
}

void BM_ObjLoad(benchmark::State& state)
{
    const std::string& t = text();
    for (auto _ : state) {
        obj_mod_struct* m =
            build_obs_memory("objects:grid.obj", (const unsigned char*)t.data(), t.size(), 0, 0, 1);
        if (!m || m->pool.num_st != grid * grid) state.SkipWithError("the grid did not load");
        benchmark::DoNotOptimize(m);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)t.size());
}
BENCHMARK(BM_ObjLoad)->Unit(benchmark::kMillisecond);

// Every token of every line, copied out, as the reader's scanners see them.
void BM_ObjTokenize(benchmark::State& state)
{
    const std::string& t = text();
    std::string token;
    for (auto _ : state) {
        xmap_class x;
        x.use_memory((const unsigned char*)t.data(), t.size());
        size_t tokens = 0;
        while (!x.at_end()) {
            while (!x.at_end() && *x.cursor() != '\n' && *x.cursor() != '\r') {
                x.TXT_str_scan_space(&token);
                ++tokens;
            }
            x.TXT_str_scan_eoln();
        }
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)t.size());
}
BENCHMARK(BM_ObjTokenize)->Unit(benchmark::kMillisecond);

} // namespace
