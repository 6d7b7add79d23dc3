// Segments per second of a tile's road network, filled both ways: the tile
// loader's preallocated path (every junction and chain slot made once, shape
// points moved in by exchange) and the incremental path with merging through
// two-way junctions and bucketing. The network is a grid of streets, each
// block side one segment with two shape points, so most junctions meet four
// chains and the midpoints of the sides merge.
//
// Chains per second of road building: the merged grid built, texture pass
// by texture pass, into strips, wires and placements through a receiver
// that only counts.

#include "assets/receivers.h"
#include "assets/road_data.h"
#include "assets/road_def.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

struct grid_segment {
    int type, start, end;
};

// An n x n grid of junctions 100 m apart (ids 1..n*n) and the streets
// between them, every side split at its midpoint by a junction of its own.
struct street_grid {
    std::vector<float> junction_xyz; // by id, from id 0 (unused)
    std::vector<grid_segment> segments;
};

street_grid make_grid(int n)
{
    street_grid g;
    g.junction_xyz.assign(3, 0);
    auto add = [&g](float x, float z) {
        g.junction_xyz.insert(g.junction_xyz.end(), {x, 0, z});
        return (int)(g.junction_xyz.size() / 3 - 1);
    };
    std::vector<int> corner((size_t)(n * n));
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k)
            corner[(size_t)(i * n + k)] = add(100.0f * k, 100.0f * i);
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k) {
            const int here = corner[(size_t)(i * n + k)];
            if (k + 1 < n) {
                const int mid = add(100.0f * k + 50, 100.0f * i);
                g.segments.push_back({i % 3, here, mid});
                g.segments.push_back({i % 3, mid, corner[(size_t)(i * n + k + 1)]});
            }
            if (i + 1 < n) {
                const int mid = add(100.0f * k, 100.0f * i + 50);
                g.segments.push_back({k % 3, here, mid});
                g.segments.push_back({k % 3, mid, corner[(size_t)((i + 1) * n + k)]});
            }
        }
    return g;
}

const street_grid& grid()
{
    static const street_grid g = make_grid(60);
    return g;
}

const float bend[6] = {1, 0, 1, 2, 0, 2}; // two shape points, offsets from the start

void BM_RoadNetworkPreallocated(benchmark::State& state)
{
    const street_grid& g = grid();
    const int junctions = (int)(g.junction_xyz.size() / 3 - 1);
    for (auto _ : state) {
        RoadData net;
        net.Preallocate(junctions, {{(int)g.segments.size()}});
        int slot = 0;
        for (const grid_segment& s : g.segments) {
            const float* a = &g.junction_xyz[3 * (size_t)s.start];
            RoadChain_t* c = net.AddSimpleSegmentDirect(0, 0, slot++, s.type, s.start, s.end, a,
                                                        &g.junction_xyz[3 * (size_t)s.end]);
            std::vector<float> points = {a[0] + bend[0], 0, a[2] + bend[2],
                                         a[0] + bend[3], 0, a[2] + bend[5]};
            net.AddShapePointVectorAndClear(c, points);
        }
        net.ProcessChainsPreallocated();
        benchmark::DoNotOptimize(net.bucket_chains[0][0].data());
        net.Clear();
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)g.segments.size());
}
BENCHMARK(BM_RoadNetworkPreallocated);

// The incremental way: segments added one by one, merged and bucketed.
void fill_merged(RoadData& net, const street_grid& g)
{
    for (const grid_segment& s : g.segments) {
        const float* a = &g.junction_xyz[3 * (size_t)s.start];
        RoadChain_t* c = net.AddSimpleSegment(s.type, s.start, s.end, a,
                                              &g.junction_xyz[3 * (size_t)s.end], false);
        const float points[6] = {a[0] + bend[0], 0, a[2] + bend[2],
                                 a[0] + bend[3], 0, a[2] + bend[5]};
        net.AddShapePoint(c, 2, points);
    }
    net.ProcessChains(true, 0, 6000, 0, 6000);
}

void BM_RoadNetworkIncrementalMerged(benchmark::State& state)
{
    const street_grid& g = grid();
    for (auto _ : state) {
        RoadData net;
        fill_merged(net, g);
        benchmark::DoNotOptimize(net.bucket_chains[0][0].data());
        net.Clear();
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)g.segments.size());
}
BENCHMARK(BM_RoadNetworkIncrementalMerged);

// Counts what the builder emits.
class counting_receiver : public REN_extrude_patch, public REN_extrude_object
{
  public:
    int64_t vertices = 0, placements = 0;
    void extrude_patch(int type, int count, float*, float*, float*, float*, float*, int, float,
                       float) override
    {
        if (type <= REN_patch_points) vertices += count;
    }
    float extrude_obj(float, float, float, float, bool, float, obj_mod_struct*) override
    {
        ++placements;
        return 0;
    }
    void extrude_obj_lonlat(double, double, float, float, obj_mod_struct*, float*) override {}
};

// Road types 0..2 on texture numbers 0..2, two strips and a line of posts
// each; type 0 carries a power line.
RoadDef_t street_def()
{
    RoadDef_t d;
    d.textures = {11, 12, 13, road_power_line_slot};
    for (int i = 0; i < 3; ++i) {
        RoadDef_t::RoadType& t = d.road_types[i];
        t.texture = i;
        t.width = 8 + 2 * i;
        t.length = 20;
        t.require_even = i == 2;
        RoadDef_t::SegPart road, kerb;
        road.lat2 = 1;
        road.s2 = 1;
        road.lod_far = 2000;
        kerb.lat2 = 0.05f;
        kerb.height1 = kerb.height2 = 0.15f;
        kerb.lod_far = 500;
        t.segments = {road, kerb};
        RoadDef_t::ObjSpec post;
        post.lat = 1.1f;
        post.spacing = 25;
        t.objects = {post};
    }
    RoadDef_t::WireSpec w;
    w.lat = 1.2f;
    w.height = 9;
    w.droop = 0.2f;
    w.lod_far = 1500;
    d.road_types[0].wires = {w, w};
    d.road_types[0].has_wires = 1;
    return d;
}

void BM_RoadExtrude(benchmark::State& state)
{
    RoadData net;
    fill_merged(net, grid());
    const RoadDef_t def = street_def();
    counting_receiver r;
    for (auto _ : state)
        for (int pass = 0; pass < (int)def.textures.size(); ++pass)
            net.ExtrudeArea(pass, def, 0, 0, &r, &r);
    benchmark::DoNotOptimize(r.vertices);
    state.SetItemsProcessed(state.iterations() * (int64_t)net.bucket_chains[0][0].size());
    state.counters["chains"] = (double)net.bucket_chains[0][0].size();
    state.counters["vertices"] = (double)r.vertices / (double)state.iterations();
    state.counters["placements"] = (double)r.placements / (double)state.iterations();
}
BENCHMARK(BM_RoadExtrude);

} // namespace
