// Line paint and draped polygons built from a tile's placed paths over a
// small terrain. The first byte picks the builder (bit 0: paint, else a
// draped polygon), curved points (bit 1) and the paint layer (bits 2-3,
// layer 2 being one the definition lacks); the second byte the number of
// chains (1 to 4); then the placement's parameter and its points as
// little-endian floats, shared out among the chains. Nothing of a path may
// end the program.
#include "assets/paint_drape.h"
#include "assets/receivers.h"
#include "engine/drape.h"
#include "engine/ytest.h"
#include "foundation/mempool.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

class CountingReceiver : public REN_extrude_patch
{
  public:
    size_t vertices = 0;
    void extrude_patch(int type, int count, float*, float*, float*, float*, float*, int, float,
                       float) override
    {
        if (type <= 7) vertices += (size_t)count;
    }
};

float read_float(const uint8_t* p)
{
    uint32_t u = (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
    float f;
    memcpy(&f, &u, 4);
    return f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static UTL_lazy_mempool pool;
    static REN_ytest_buckets terrain(&pool);
    REN_ytest_buckets* tree = &terrain;
    if (!tree->nodes) {
        tree->reset(6, 0, -10, 0, 100, 10, 100);
        float a[9] = {0, 0, 0, 100, 5, 0, 0, 2, 100};
        float b[9] = {100, 5, 0, 100, 1, 100, 0, 2, 100};
        tree->add_tri(a, 4, 5);
        tree->add_tri(b, 4, 5);
    }
    REN_install_drape_hooks();
    if (size < 6) return 0;
    const int flags = data[0];
    const int chains = data[1] % 4 + 1;
    REN_bezier_placement placement;
    placement.curve = (flags >> 1) & 1;
    placement.param = read_float(data + 2);
    const size_t floats = (size - 6) / 4;
    const int stride = placement.curve ? 6 : 3;
    const size_t per_chain = floats / stride / chains * stride;
    for (int c = 0; c < chains; ++c) {
        std::vector<float> chain;
        for (size_t i = 0; i < per_chain; ++i)
            chain.push_back(read_float(data + 6 + 4 * (c * per_chain + i)));
        placement.chains.push_back(chain);
    }
    CountingReceiver out;
    if (flags & 1) {
        REN_line_paint_def def;
        def.texture = 1;
        def.lod = 1000;
        def.s_left = {0, 0.5f};
        def.s_centre = {0.25f, 0.75f};
        def.s_right = {0.5f, 1};
        def.scale_x = 4;
        def.scale_y = 8;
        REN_build_line_paint(&def, &placement, &out, tree, (flags >> 2) & 3, nullptr);
    } else {
        REN_draped_poly_def def;
        def.texture = 1;
        def.scale_x = 10;
        def.scale_y = 10;
        REN_build_draped_poly(&def, &placement, &out, tree, nullptr);
    }
    return 0;
}
