// Layer: scenery; besides its own folder it includes only the folders below it (see the README).
// The default water tile: a degree that no scenery file completes is covered with open water at
// sea level, following the planet's curvature, built into the degree in one water layer.
#pragma once

#include "assets/layer_numbers.h"

class REN_degree;

// Grid of the water tile: 32 columns of 1/32 degree of longitude by 40 rows
// of 1/40 degree of latitude, in patches of 4 x 4 cells.
const int water_columns = 32;
const int water_rows = 40;
const int water_patch_cells = 4;
const int water_layer_number = layer_terrain;
const int water_surface = 1; // surface code of the height-test triangles

// Builds the water surface of the degree whose south-west corner is (lat,
// lon), whole degrees already clamped and wrapped, into degree: one layer
// numbered 5 of 80 display lists, filed for culling, with its triangles in
// the terrain height-test tree and its border vertices handed to the edge
// matching. Trees that an overlay already filled keep their box and take
// the water in; empty ones are reset to the degree's box.
void make_DEF_file(int lat, int lon, REN_degree* degree);
