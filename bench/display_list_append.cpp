// Filling display lists: strips converted to triangles and vertices
// interleaved into chunked buffers, then packed into one heap block per
// group. Runs without a GL context (memory groups only).
#include "gfx/display_list.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <vector>

static void BM_DisplayListStripAppend(benchmark::State& state)
{
    const int strip_len = 64;
    const int strips = (int)state.range(0);
    std::vector<float> xyz(3 * strip_len), nrm(3 * strip_len), st(2 * strip_len);
    for (int i = 0; i < strip_len; ++i) {
        xyz[3 * i] = (float)(i / 2);
        xyz[3 * i + 2] = (float)(i % 2);
        nrm[3 * i + 1] = 1.0f;
        st[2 * i] = xyz[3 * i];
        st[2 * i + 1] = xyz[3 * i + 2];
    }
    for (auto _ : state) {
        xdl_group* g = xdl_allocate_group(xdl_store_memory);
        xdl* a = xdl_allocate(g, GL_TRIANGLES, 1, 0, 1, 0);
        xdl* b = xdl_allocate(g, GL_TRIANGLES, 1, 0, 1, 0);
        for (int s = 0; s < strips; ++s)
            xdl_add_command(s % 2 ? b : a, GL_TRIANGLE_STRIP, strip_len, xyz.data(), nrm.data(),
                            nullptr, st.data(), nullptr);
        xdl_finish(a);
        xdl_finish(b);
        xdl_finalize_group(g);
        benchmark::DoNotOptimize(g->vertices.data);
        xdl_destroy(a);
        xdl_destroy(b);
    }
    state.SetItemsProcessed(state.iterations() * strips * strip_len);
}
BENCHMARK(BM_DisplayListStripAppend)->Arg(16)->Arg(1024);
