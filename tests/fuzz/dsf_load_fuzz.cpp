// Fuzz target of the DSF tile loader: the bytes are the tile of the sample
// tile's package in a copy of the demo install folder, on an offscreen GL
// context, loaded into a fresh degree at (34, -118): the definitions it
// names resolve to the demo's terrain, objects, forests, facades and roads
// through the packages' libraries. Nothing of a tile may end the program
// (a fatal alert is a finding): a result of 1 must leave the degree without
// layers, 2 or 3 may leave layers only with lists or open groups. A loaded
// tile is then finished in the master region and every cell of every group
// built, as the program builds the cells around the viewer.
#include "scenery/dsf_load.h"

#include "engine/bkgndtask.h"
#include "engine/degree.h"
#include "engine/inflatable_group.h"
#include "engine/layer.h"
#include "engine/region.h"

#include "fuzz_support.h"
#include "tile_reference.h"
#include "unfinished_degree.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

// More background steps than building every cell of any tile takes: a
// task still queued after them never ends.
const int fuzz_build_steps_most = 10000000;

// The loaded tile finished in the master region and every cell of every
// group built; the region then deleted with it.
void build_every_cell(REN_degree* degree)
{
    master_region.add_degree(degree);
    degree->has_scenery = 1;
    degree->finish();
    for (REN_inflatablegroup* g : degree->groups)
        for (int j = 0; j < g->n; ++j)
            for (int i = 0; i < g->n; ++i)
                g->inflate_subgroup(i, j);
    int steps = 0;
    while (REN_bkgndtask::get_queue_depth() > 0 && steps++ < fuzz_build_steps_most)
        REN_bkgndtask::do_opengl_work();
    if (REN_bkgndtask::get_queue_depth() > 0) {
        fprintf(stderr, "building the cells of a tile never ended\n");
        abort();
    }
    master_region.clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_demo_folder();
    if (!fuzz_gl_context()) abort();
    fuzz_alerts(false);
    tile_reference_set(34, -118);
    REN_bkgndtask::reset_queue();
    master_region.clear();
    REN_degree* degree = new REN_degree;
    degree->lat = 34;
    degree->lon = -118;
    const std::vector<char> image(data, data + size);
    const int result = read_DSF_mem(image.data(), image.data() + image.size(),
                                    "Custom Scenery/Sample Tile/Earth nav data/+30-120/+34-118.dsf",
                                    degree, "Custom Scenery/Sample Tile/");
    if (result == 1 && degree->layers) {
        fprintf(stderr, "a failed tile left layers in its degree\n");
        abort();
    }
    if (result == 1 &&
        (!degree->roads.bucket_chains[0][0].empty() || degree->roads.junctions_by_id.size() > 1)) {
        fprintf(stderr, "a failed tile left road chains or junctions in its degree\n");
        abort();
    }
    if (result != 1 && result != 2 && result != 3) {
        fprintf(stderr, "a tile in memory gave the result %d\n", result);
        abort();
    }
    if (result == 1)
        free_unfinished_degree(degree);
    else
        build_every_cell(degree);
    return 0;
}
