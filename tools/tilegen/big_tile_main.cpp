// bigtile [-shared] OUT [CELLS [LAT LON]]: writes the big generated tile (see
// big_tile.h) of CELLS x CELLS cells (1024 unless given) whose south-west
// corner is LAT, LON (34, -118 unless given) to OUT, whose folder must exist;
// in the shared layout with -shared, else in runs.
#include "big_tile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    DSF_BigTileLayout layout = dsf_big_runs;
    if (argc >= 2 && !strcmp(argv[1], "-shared")) {
        layout = dsf_big_shared;
        --argc;
        ++argv;
    }
    if (argc < 2 || argc == 4 || argc > 5) {
        fprintf(stderr, "usage: bigtile [-shared] OUT [CELLS [LAT LON]]\n");
        return 2;
    }
    const int cells = argc >= 3 ? atoi(argv[2]) : dsf_big_tile_cells;
    const int lat = argc == 5 ? atoi(argv[3]) : 34, lon = argc == 5 ? atoi(argv[4]) : -118;
    if (cells < 1 || cells > dsf_big_tile_cells * 16 || lat < -90 || lat > 89 || lon < -180 ||
        lon > 179) {
        fprintf(stderr, "bigtile: cells from 1 to %d, a tile's corner on the Earth\n",
                dsf_big_tile_cells * 16);
        return 2;
    }
    if (!DSF_ComposeFile(argv[1], DSF_BigTile(lat, lon, DSF_BigTileCountsFor(cells), layout))) {
        fprintf(stderr, "bigtile: could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
