// Handing out small scenery nodes from the lazy pool, against the heap.
#include "foundation/mempool.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

static void BM_PoolSmallPieces(benchmark::State& state)
{
    for (auto _ : state) {
        // The pool is built anew in each iteration, so its construction and destruction are timed
        // too.
        UTL_lazy_mempool pool;
        // Sizes cycle through 16, 32, 48 and 64 bytes: i = 6 gives 16 + 2 * 16 = 48.
        for (int i = 0; i < 10000; ++i)
            benchmark::DoNotOptimize(pool.allocate(16 + (i & 3) * 16));
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_PoolSmallPieces);

static void BM_HeapSmallPieces(benchmark::State& state)
{
    std::vector<void*> pieces(10000);
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i)
            pieces[i] = calloc(1, 16 + (i & 3) * 16);
        benchmark::DoNotOptimize(pieces.data());
        // Freeing inside the timed loop counts the release and keeps iterations from leaking 10000
        // blocks each.
        for (void* p : pieces)
            free(p);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_HeapSmallPieces);
