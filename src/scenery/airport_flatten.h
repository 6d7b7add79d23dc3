// Layer: scenery; besides its own folder it includes only foundation, platform, gfx, ui, shell,
// packages, lights, assets, engine, airports (see the README). Airport flattening: for the
// airports of the region being loaded, one box per airport in the local coordinates of the
// reference point and a coarse grid of 500 m cells saying which airport owns each cell. The
// terrain builder asks it whether a vertex lies on an airport and at which elevation.
#pragma once

#include <vector>

// The grid: 720 columns along local x, 480 rows along local z, 500 m cells,
// stored row by row. Column trunc(x * 0.002) + 360, row trunc(z * 0.002) +
// 240 (truncation towards zero, so the cells either side of 0 make one cell
// 1000 m wide).
const int flatten_cols = 720;
const int flatten_rows = 480;
const int flatten_cells = flatten_cols * flatten_rows;

enum {
    flatten_setup = 0, // rebuild boxes and grid for apt_lcl_to_wrl
    flatten_query = 1, // is a point on an airport, and at which elevation
    flatten_clear = 2, // forget everything
};

// Boxes in local metres, one per entry of apt_lcl_to_wrl (box k is entry k),
// and the grid of box numbers, -1 for a cell no airport owns. Empty outside
// one region load.
struct airport_flatten_t {
    std::vector<float> apt_lo_x, apt_hi_x;
    std::vector<float> apt_lo_z, apt_hi_z;
    std::vector<float> apt_elev; // metres, the airport's own elevation
    std::vector<int> apt_on_parcel;
};
extern airport_flatten_t apt_flatten;

// mode flatten_setup: rebuilds the boxes and the grid for the airports of
// apt_lcl_to_wrl about the reference point of geoid; every cell starts at
// -1. Airports of kind 16, 17 and 20 get a box but no cells; where widened
// boxes overlap the higher airport owns the cell (an equal one keeps the
// earlier). Result 0.
// mode flatten_query: point is local x, y, z (y unused). Gives 1 when the
// point's cell is owned and the point lies inside the owner's box (edges
// included), storing the owner's elevation in *elevation unless it is null;
// else 0.
// mode flatten_clear: empties the boxes and the grid. Result 0.
// Any other mode does nothing and gives 0.
// The region rebuild's flattening step (the engine's REN_hooks.handle_airport).
int handle_airport(float* point, int mode, float* elevation);

// The grid cell of local x, z, or -1 when it lies outside the grid.
int flatten_cell(float x, float z);
