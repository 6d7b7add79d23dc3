// Layer: engine; besides its own folder it includes only foundation, platform, gfx, ui, shell,
// packages, lights, assets (see the README). The region: every loaded degree tile, indexed by
// whole degree and linked to its neighbours. One global instance, master_region. A rebuild runs
// mark_all_for_death, start_region, the tile loader (which adds the new tile) and finish_region.
#pragma once

#include <unordered_map>
#include <vector>

class REN_degree;
class UTL_geoid;

// Neighbour link directions of a tile, in the order of REN_degree::neighbours;
// the opposite of direction d is (d + 4) % 8.
enum {
    dir_west = 0,
    dir_north_west,
    dir_north,
    dir_north_east,
    dir_east,
    dir_south_east,
    dir_south,
    dir_south_west,
    dir_count
};

// Most navaids of one type (VOR, NDB) listed for the loaded area.
const int region_nav_list_max = 299;

class REN_region
{
  public:
    REN_region() {}
    ~REN_region();
    REN_region(const REN_region&) = delete;
    REN_region& operator=(const REN_region&) = delete;

    // The tile whose south-west corner is (lon, lat), or null; lon is taken
    // as given (-180 .. 179 for a loaded tile).
    REN_degree* find_lon_lat(int lon, int lat);
    // Links a new tile with its loaded neighbours both ways, lists and
    // indexes it; the region owns it from now on.
    void add_degree(REN_degree* deg);
    void mark_all_for_death();
    // Deletes every tile and empties the index.
    void clear();
    // First half of a rebuild: airport flattening for the load to come, and
    // every marked tile deleted (its links cleared in the survivors).
    void start_region();
    // Second half: unused textures purged, the local navaid lists rebuilt
    // for the reference box of geoid, the airport flattening cleared.
    void finish_region();
    // Per-frame work of every tile (needs the user's aircraft).
    void do_processing_per_frame();
    // Per-frame work of every tile, then every queued background task run
    // to its end.
    void preload_all(int show_progress);
    // Turns every tile about the planet's centre by rotation (a unit
    // quaternion, scalar first).
    void rotate_whole_region(UTL_geoid* geo, double* rotation);

    std::vector<REN_degree*> degrees;                  // owned
    std::unordered_map<int, REN_degree*> degree_index; // key lat * 360 + lon; not owned
};

extern REN_region master_region;

// The key of a tile in the degree index.
inline int REN_region_key(int lon, int lat)
{
    return lat * 360 + lon;
}
