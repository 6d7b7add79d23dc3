// Time to build a nine-sided facade with every level of detail into a
// receiver that keeps the geometry, as the editor's preview rebuilds it on
// every edit. One frame is 16.7 ms; a build must stay far inside it.

#include "assets/facade_build.h"
#include "assets/receivers.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{

// Keeps every primitive's arrays, as a receiver that files geometry does.
class StoringReceiver : public REN_extrude_patch
{
  public:
    std::vector<float> xyz, normals, st;
    std::vector<int> types, counts;
    void clear()
    {
        xyz.clear();
        normals.clear();
        st.clear();
        types.clear();
        counts.clear();
    }
    void extrude_patch(int type, int count, float* p, float* n, float*, float* t, float*, int,
                       float, float) override
    {
        types.push_back(type);
        counts.push_back(count);
        if (type > 7) return;
        xyz.insert(xyz.end(), p, p + 3 * count);
        if (n) normals.insert(normals.end(), n, n + 3 * count);
        if (t) st.insert(st.end(), t, t + 2 * count);
    }
};

FacadeWall_t wall(double min_w, double max_w, double slope)
{
    FacadeWall_t w;
    w.min_width = min_w;
    w.max_width = max_w;
    w.x_scale = 24;
    w.y_scale = 24;
    w.roof_slope = slope;
    w.s_panels = {{0, 0.125f}, {0.125f, 0.25f}, {0.25f, 0.375f}, {0.375f, 0.5f}};
    w.left = 1;
    w.center = 2;
    w.right = 1;
    w.t_floors = {{0, 0.125f}, {0.125f, 0.25f}, {0.25f, 0.375f}, {0.375f, 0.5f}};
    w.bottom = 1;
    w.middle = 2;
    w.top = 1;
    return w;
}

// Three levels, each with two wall types and a roof; the closest level's
// top floor slopes in.
FacadeObj_t nine_sided_facade()
{
    FacadeObj_t fac;
    fac.ring = 1;
    float dist[3][2] = {{0, 1000}, {1000, 4000}, {4000, -1}};
    for (int i = 0; i < 3; ++i) {
        FacadeLOD_t lod;
        lod.near_dist = dist[i][0];
        lod.far_dist = dist[i][1];
        lod.walls.push_back(wall(0, 12, i == 0 ? 30 : 0));
        lod.walls.push_back(wall(12, 1000, i == 0 ? 30 : 0));
        lod.roof_s = {0.5, 1, 1, 0.5};
        lod.roof_t = {0.5, 0.5, 1, 1};
        fac.lods.push_back(lod);
    }
    return fac;
}

void BM_BuildNineSidedFacade(benchmark::State& state)
{
    FacadeObj_t fac = nine_sided_facade();
    Polygon3 foot;
    for (int i = 0; i < 9; ++i) {
        double a = -2 * PI * i / 9;
        foot.push_back(Point3(30 * std::cos(a), 0, 30 * std::sin(a)));
    }
    StoringReceiver rec;
    int floors = (int)state.range(0);
    for (auto _ : state) {
        rec.clear();
        BuildFacadeObj(fac, foot, floors, Vector3(0, 1, 0), &rec);
        benchmark::DoNotOptimize(rec.xyz.data());
    }
    state.counters["primitives"] = (double)rec.types.size();
    state.counters["vertices"] = (double)rec.xyz.size() / 3;
}

} // namespace

BENCHMARK(BM_BuildNineSidedFacade)->Arg(3)->Arg(12)->Arg(40)->Unit(benchmark::kMicrosecond);
