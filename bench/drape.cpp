// Output triangles per second of draping: a curved polygon of 1 km^2 (a ring
// of four Bezier sides, close to a circle) tessellated and laid over a
// generated terrain of 2 km x 2 km in 20 m squares, as the draped-polygon
// builder does for a tile's pavements.

#include "assets/paint_drape.h"
#include "assets/receivers.h"
#include "engine/drape.h"
#include "engine/ytest.h"
#include "foundation/mempool.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{

// Counts the draped triangles, keeping their positions as a receiver would.
class CountingReceiver : public REN_extrude_patch
{
  public:
    std::vector<float> xyz;
    size_t triangles = 0;
    void extrude_patch(int type, int count, float* p, float*, float*, float*, float*, int, float,
                       float) override
    {
        if (type != REN_patch_triangles) return;
        xyz.assign(p, p + 3 * count);
        triangles += count / 3;
    }
};

float hill(float x, float z)
{
    return 30.0f * sinf(x * 0.004f) * cosf(z * 0.003f);
}

void fill_terrain(REN_ytest_buckets& tree)
{
    const float size = 2000, step = 20;
    tree.reset(10, 0, -100, 0, size, 100, size);
    for (float x = 0; x < size; x += step)
        for (float z = 0; z < size; z += step) {
            const float x1 = x + step, z1 = z + step;
            float a[9] = {x, hill(x, z), z, x1, hill(x1, z), z, x, hill(x, z1), z1};
            float b[9] = {x1, hill(x1, z), z, x1, hill(x1, z1), z1, x, hill(x, z1), z1};
            tree.add_tri(a, 4, 5);
            tree.add_tri(b, 4, 5);
        }
}

// Four curved sides through the points at radius r about (1000, 1000).
std::vector<float> round_ring(float r)
{
    const float k = r * 0.5523f, c = 1000;
    return {c, 0, c - r, c - k, 0, c - r, c - r, 0, c, c - r, 0, c + k,
            c, 0, c + r, c + k, 0, c + r, c + r, 0, c, c + r, 0, c - k};
}

void BM_DrapeCurvedSquareKilometre(benchmark::State& state)
{
    REN_install_drape_hooks();
    UTL_lazy_mempool pool;
    REN_ytest_buckets tree(&pool);
    fill_terrain(tree);
    REN_draped_poly_def def;
    def.texture = 1;
    def.scale_x = def.scale_y = 25;
    REN_bezier_placement placement;
    placement.curve = 1;
    placement.param = 30;
    placement.chains = {round_ring(sqrtf(1.0e6f / (float)M_PI))};
    CountingReceiver out;
    for (auto _ : state) {
        REN_build_draped_poly(&def, &placement, &out, &tree, nullptr);
        benchmark::DoNotOptimize(out.xyz.data());
    }
    state.SetItemsProcessed((int64_t)out.triangles);
    state.counters["triangles_per_polygon"] = (double)out.triangles / (double)state.iterations();
}
BENCHMARK(BM_DrapeCurvedSquareKilometre)->Unit(benchmark::kMillisecond);

} // namespace
