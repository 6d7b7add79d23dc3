// Terrain height queries over the height-test tree of a whole generated tile
// (a 256 x 256 grid of quads over 1 x 1 degree, two triangles each, filed
// with the loaders' depth of 10), per query: runs of points inside one
// triangle, answered by the checker's cache, and points scattered over the
// tile, each a walk of the tree.
#include "engine/atmosphere.h"
#include "engine/degree.h"
#include "engine/geoid.h"
#include "engine/region.h"
#include "engine/yter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{

const int grid = 256;
const float tile_x = 91700.0f, tile_z = 111200.0f; // metres, near 34.5 degrees north

float ground(float x, float z)
{
    return 300.0f + 120.0f * std::sin(x * 0.0003f) * std::cos(z * 0.0002f);
}

// One tile in the global region, the two triangles of each grid quad wound
// up, and the reference point in its middle.
class tile_fixture
{
  public:
    tile_fixture()
    {
        atmo.radius = 6378145.0f;
        geoid.sin_lat = std::sin(34.5 * M_PI / 180);
        geoid.cos_lat = std::cos(34.5 * M_PI / 180);
        deg = new REN_degree;
        deg->terrain_tree.reset(10, -tile_x / 2, -1000, -tile_z / 2, tile_x / 2, 1000, tile_z / 2);
        const float dx = tile_x / grid, dz = tile_z / grid;
        for (int i = 0; i < grid; ++i)
            for (int j = 0; j < grid; ++j) {
                const float x0 = -tile_x / 2 + i * dx, z0 = -tile_z / 2 + j * dz;
                const float x1 = x0 + dx, z1 = z0 + dz;
                float a[9] = {x0, ground(x0, z0), z0, x1, ground(x1, z0), z0,
                              x0, ground(x0, z1), z1};
                float b[9] = {x1, ground(x1, z0), z0, x1, ground(x1, z1), z1,
                              x0, ground(x0, z1), z1};
                deg->terrain_tree.add_tri(a, 4, 5);
                deg->terrain_tree.add_tri(b, 4, 5);
            }
        master_region.degrees.push_back(deg);
    }
    ~tile_fixture()
    {
        master_region.degrees.clear();
        delete deg;
    }
    REN_degree* deg;
};

// Points inside the lower triangle of the quad at (i, j).
std::vector<float> points_in_one_triangle(int i, int j, int n)
{
    const float dx = tile_x / grid, dz = tile_z / grid;
    const float x0 = -tile_x / 2 + i * dx, z0 = -tile_z / 2 + j * dz;
    std::vector<float> out;
    for (int k = 0; k < n; ++k) {
        const float u = 0.05f + 0.4f * (k % 7) / 7.0f, v = 0.05f + 0.4f * (k % 5) / 5.0f;
        out.push_back(x0 + u * dx);
        out.push_back(z0 + v * dz);
    }
    return out;
}

std::vector<float> scattered_points(int n)
{
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> ux(-tile_x / 2, tile_x / 2), uz(-tile_z / 2, tile_z / 2);
    std::vector<float> out;
    for (int k = 0; k < n; ++k) {
        out.push_back(ux(rng));
        out.push_back(uz(rng));
    }
    return out;
}

void run_queries(benchmark::State& state, const std::vector<float>& pts)
{
    float sum = 0;
    for (auto _ : state) {
        for (size_t k = 0; k < pts.size(); k += 2)
            sum += yter.ret_ter_y_hs(pts[k], pts[k + 1], yter_checker_build);
        benchmark::DoNotOptimize(sum);
    }
    if (!yter.did_find_succeed(yter_checker_build)) state.SkipWithError("off the mesh");
    state.SetItemsProcessed(state.iterations() * (int64_t)(pts.size() / 2));
}

} // namespace

static void BM_HeightsInOneTriangle(benchmark::State& state)
{
    tile_fixture tile;
    run_queries(state, points_in_one_triangle(100, 140, 1000));
}
BENCHMARK(BM_HeightsInOneTriangle);

static void BM_HeightsScattered(benchmark::State& state)
{
    tile_fixture tile;
    run_queries(state, scattered_points(1000));
}
BENCHMARK(BM_HeightsScattered);
