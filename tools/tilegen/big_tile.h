// A big generated DSF tile for the speed benchmarks: a grid of cells x cells
// terrain cells of two triangles each over the whole degree (the west quarter
// water, the next quarter meadow, the east half orchards, as the demo's
// sample tile), scattered objects, facades and forests, and roads. The
// largest, 1024 x 1024 cells, carries about 2.1 million terrain triangles,
// 131 thousand objects, 8 thousand polygons and a thousand roads; smaller
// grids carry the same density of everything.
//
// The tile names the demo's sample definitions: the terrain "terrain_Water",
// "terrain/meadow.png" and "terrain/orchard.ter" of the sample tile's package,
// and the library's "lib/sample/..." objects, facade and forest and
// "lib/legacy/roads.net". Written into the sample tile's package (in a copy of
// the demo folder) it loads and draws with all of them found.
//
// Two layouts of the same content: runs (each patch in a pool of its own, its
// row of cells one strip given as a range of the pool) and shared (patches
// and polygons filling few large pools, each patch's triangles given as lists
// of indices of its points, which neighbouring triangles share: the layout
// of tiles that other tools write).
#pragma once

#include "dsf_compose.h"

enum DSF_BigTileLayout { dsf_big_runs, dsf_big_shared };

struct DSF_BigTileCounts {
    int cells = 0; // terrain cells per side
    int objects = 0, polygons = 0, roads = 0;
};

// The cells of the largest tile.
const int dsf_big_tile_cells = 1024;

// The counts of a tile of cells x cells cells: those of the largest tile
// scaled by its share of the area (at least one of each).
DSF_BigTileCounts DSF_BigTileCountsFor(int cells);
// The tile whose south-west corner is lat, lon. Everything is placed by a
// fixed pseudo-random sequence: the same counts give the same bytes.
DSF_ComposeTile DSF_BigTile(int lat, int lon, const DSF_BigTileCounts& counts,
                            DSF_BigTileLayout layout = dsf_big_runs);
