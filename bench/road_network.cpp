// Segments per second of a tile's road network, filled both ways: the tile
// loader's preallocated path (every junction and chain slot made once, shape
// points moved in by exchange) and the incremental path with merging through
// two-way junctions and bucketing. The network is a grid of streets, each
// block side one segment with two shape points, so most junctions meet four
// chains and the midpoints of the sides merge.

#include "assets/road_data.h"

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

void BM_RoadNetworkIncrementalMerged(benchmark::State& state)
{
    const street_grid& g = grid();
    for (auto _ : state) {
        RoadData net;
        for (const grid_segment& s : g.segments) {
            const float* a = &g.junction_xyz[3 * (size_t)s.start];
            RoadChain_t* c = net.AddSimpleSegment(s.type, s.start, s.end, a,
                                                  &g.junction_xyz[3 * (size_t)s.end], false);
            const float points[6] = {a[0] + bend[0], 0, a[2] + bend[2],
                                     a[0] + bend[3], 0, a[2] + bend[5]};
            net.AddShapePoint(c, 2, points);
        }
        net.ProcessChains(true, 0, 6000, 0, 6000);
        benchmark::DoNotOptimize(net.bucket_chains[0][0].data());
        net.Clear();
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)g.segments.size());
}
BENCHMARK(BM_RoadNetworkIncrementalMerged);

} // namespace
