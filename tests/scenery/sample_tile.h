// The demo install folder's sample tile of the degree (34, -118), read the
// same way by the tests and the benchmarks: its overlay package and then its
// base package, from the scenery packages already scanned. Free of the test
// framework: the benchmarks include it too.
#pragma once

#include "scenery/dsf_load.h"

#include "engine/degree.h"
#include "engine/region.h"
#include "packages/scenery_packages.h"

#include <string>
#include <vector>

const int sample_tile_lat = 34, sample_tile_lon = -118;

// Reads the sample overlay, then the base tile, into deg; the loader's
// results in that order.
inline std::vector<int> sample_tile_read(REN_degree* deg)
{
    std::vector<int> results;
    for (const std::string& p : scenery_packages)
        if (p.find("Sample Detail Overlay") != std::string::npos ||
            p.find("Sample Tile") != std::string::npos)
            results.push_back(read_DSF_file(sample_tile_lat, sample_tile_lon, deg, p));
    return results;
}

// The sample tile added to the master region with its four side neighbours
// (empty, so that no edge cell of it waits for one), read and finished. The
// region holds all five; the caller deletes them.
inline REN_degree* sample_tile_in_region()
{
    REN_degree* deg = new REN_degree;
    deg->lat = sample_tile_lat;
    deg->lon = sample_tile_lon;
    master_region.add_degree(deg);
    const int around[4][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}}; // lon, lat steps
    for (const auto& a : around) {
        REN_degree* n = new REN_degree;
        n->lon = sample_tile_lon + a[0];
        n->lat = sample_tile_lat + a[1];
        master_region.add_degree(n);
    }
    sample_tile_read(deg);
    deg->has_scenery = 1;
    deg->finish();
    return deg;
}
