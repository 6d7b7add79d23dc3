// Fuzz target of the DSF tile loader: the bytes are the tile of the sample
// tile's package in a copy of the demo install folder, on an offscreen GL
// context, loaded into a fresh degree at (34, -118): the definitions it
// names resolve to the demo's terrain, objects, forests, facades and roads
// through the packages' libraries. Nothing of a tile may end the program
// (a fatal alert is a finding): a result of 1 must leave the degree without
// layers, 2 or 3 may leave layers only with lists or open groups that the
// degree then frees.
#include "scenery/dsf_load.h"

#include "engine/atmosphere.h"
#include "engine/degree.h"
#include "engine/geoid.h"
#include "engine/layer.h"

#include "fuzz_support.h"
#include "unfinished_degree.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_demo_folder();
    if (!fuzz_gl_context()) abort();
    fuzz_alerts(false);
    atmo.radius = 6378145.0f;
    const double d2r = 3.14159265358979323846 / 180.0;
    geoid.lon_rad = -117.5 * d2r;
    geoid.sin_lat = std::sin(34.5 * d2r);
    geoid.cos_lat = std::cos(34.5 * d2r);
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
    free_unfinished_degree(degree);
    return 0;
}
