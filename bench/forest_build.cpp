// Trees per second of the forest builder: a large concave forest (a 2 km
// comb of five teeth) with a square clearing, filled at a dense spacing into
// a receiver that keeps the geometry, as the scenery engine's extruder does.

#include "assets/forest_build.h"
#include "assets/receivers.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <initializer_list>
#include <vector>

namespace
{

// Keeps every primitive's positions and texture coordinates.
class StoringReceiver : public REN_extrude_patch
{
  public:
    std::vector<float> xyz, st;
    void extrude_patch(int type, int count, float* p, float*, float*, float* t, float*, int, float,
                       float) override
    {
        if (type > 7) return;
        xyz.insert(xyz.end(), p, p + 3 * count);
        st.insert(st.end(), t, t + 2 * count);
    }
};

// A comb: a 2000 m base 400 m deep with five teeth 200 m wide reaching to
// z 2000, the last one flush with the right side; then a 300 m square
// clearing in the base.
std::vector<std::vector<float>> comb_with_clearing()
{
    std::vector<float> outer = {0, 0, 0, 2000, 0, 0};
    auto point = [&outer](float x, float z) { outer.insert(outer.end(), {x, 0, z}); };
    for (int i = 4; i >= 0; --i) {
        const float right = 400.0f * i + 400, left = right - 200;
        if (i < 4) point(right, 400);
        point(right, 2000);
        point(left, 2000);
        point(left, 400);
    }
    point(0, 400);
    std::vector<float> hole = {850, 0, 50, 1150, 0, 50, 1150, 0, 350, 850, 0, 350};
    return {outer, hole};
}

void BM_FillForest(benchmark::State& state)
{
    forest_info_struct forest;
    forest.spacing_x = forest.spacing_z = (float)state.range(0);
    forest.random_x = 2;
    forest.layers.resize(2);
    for (int layer = 0; layer < 2; ++layer)
        for (int q = 1; q <= 4; ++q) {
            tree_info_struct t;
            t.s1 = 0.25f * (q - 1);
            t.s2 = t.s1 + 0.25f;
            t.t2 = 1;
            t.sc = 0.5f;
            t.aspect = 0.5f;
            t.min_h = 8;
            t.max_h = 20;
            t.quads = q;
            t.percent = 25;
            forest.layers[layer].trees.push_back(t);
        }
    const std::vector<std::vector<float>> polygons = comb_with_clearing();
    StoringReceiver rec;
    srand(1);
    long trees = 0;
    for (auto _ : state) {
        rec.xyz.clear();
        rec.st.clear();
        trees += extrude_forest(forest, polygons, 0.8f, -1e9f, -1e9f, 1e9f, 1e9f, &rec);
        benchmark::DoNotOptimize(rec.xyz.data());
    }
    state.counters["trees"] = benchmark::Counter((double)trees, benchmark::Counter::kIsRate);
    state.counters["vertices"] = (double)rec.xyz.size() / 3;
}

} // namespace

BENCHMARK(BM_FillForest)->Arg(10)->Arg(4)->Unit(benchmark::kMillisecond);
