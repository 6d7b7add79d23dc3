// Layer: scenery; besides its own folder it includes only the folders below it (see the README).
// Loading an ENV tile (scenery/env_format.h) into a degree. The grid becomes terrain layers of
// number 5: every cell has a base texture and up to three overlays that blend in the textures
// of its neighbouring corners through an 8 x 2 border atlas; one layer per texture and border
// pair, cut into blocks of cells, each block one display list with a culling sphere and its
// height-test triangles. Earth tiles also place their objects and build a road network draped
// over the grid (env_roads.cpp).
//
// The whole file is parsed and checked before the degree is touched: a tile with a position
// outside it is reported as a scenery error and refused.
#pragma once

#include "scenery/env_format.h"

#include <map>
#include <string>

class REN_degree;
struct RoadChain_t;

// The water texture: the slot the water graphics state recognises.
const int env_water_tex = 138;

// Loads the ENV tile of the degree whose south-west corner is (lat, lon)
// from the scenery package folder: 0 no valid tile (the degree untouched),
// 1 refused (reported; the degree untouched), 2 loaded.
int read_ENV_file(int lat, int lon, REN_degree* degree, const std::string& package);
// The same over the file's bytes; path names the file in reports.
int read_ENV_mem(const unsigned char* data, size_t size, const std::string& path, int lat, int lon,
                 REN_degree* degree, const std::string& package);

// Texture slot -> rank of the land use that first brought it; filled and
// emptied by each read.
extern std::map<int, int> texref_rank;

// Orders texture slots by their texref_rank (a slot the map lacks gets rank
// 0, and is added with it).
struct sort_by_landuse {
    bool operator()(int a, int b) const;
};

// Border patterns: which corners of a cell an overlay covers (bits SW 1,
// NW 2, NE 4, SE 8) -> pattern 1 .. 14; 0 for none or all four.
int ENV_pattern_of_corners(int corners);
// The border atlas cell of a pattern: its coordinates for SW, NW, NE, SE.
// Returns 0 (nothing written) for pattern 0.
int st_of_border_texes(int pattern, float st[env_corners][2]);

// [SECTION] Objects and roads (env_roads.cpp)

// The terrain height at local (x, z) over the grid store; i and j give the
// cell to start from and receive the cell where the point was found.
float find_local_y(float x, float z, int* i, int* j);
// Adds the point of junction id at (x, z) of segment list `list` to the
// degree's road network; start non-zero starts a chain. Returns the chain
// that now joins the previous point to this one, or null.
RoadChain_t* segment_junction(REN_degree* degree, float x, float z, int* i, int* j, int start,
                              int id, int list);
// The previous junction and its position with height; carried over lists
// and reads.
extern int last_node_id;
extern float last_xyz[3];

// Places the tile's objects into the degree's placement bins.
void ENV_place_objects(const ENV_tile& tile, REN_degree* degree, const std::string& package);
// Reads the segment lists into the degree's road network.
void ENV_read_segments(const ENV_tile& tile, REN_degree* degree);
// Loads "lib/legacy/roads.net" into the degree's road definition (a fatal
// alert when it can't be found or read) and processes the chains.
void ENV_finish_roads(REN_degree* degree, int lat, int lon);
