// The forest builder: fills forest polygons with trees, row by row.
//
// A grid of spacing_x by spacing_z metres (rows four times as dense with a
// positive random_z) is laid over the polygons, inside by the even-odd rule,
// so inner windings cut holes. Every layer of the forest may put one tree on
// each grid point: thinned by the density, jittered sideways by up to
// random_x, set on the terrain (REN_ret_ter_y_hs, receivers.h) and thinned
// again by the slope there, its type chosen by the layer's percentages.
//
// Each tree is one group on the receiver: type 8 with the quad list
// primitive, one quads primitive of 1 to 4 crossed vertical quads (4
// vertices each: bottom and top of the left edge, top and bottom of the right
// edge; normals (0, 1, 0); near 0 and far the forest's lod), then type 9.
//
// The random draws come from the process-wide rand() in a fixed order per
// tried point: density, jitter, slope, type, then for a tree its height and
// its turn, in steps of 15 degrees.
#pragma once

#include "assets/forest_file.h"

#include <vector>

class REN_extrude_patch;

// The most work one forest does in one call: rows walked plus grid points
// tried (once per layer). A forest of one cell at any spacing a real forest
// uses stays far below it; a finer grid stops there, with a line in the log,
// and leaves the rest of its rows bare.
const long kForestMostSteps = 1L << 20;

// polygons: windings of x, y, z floats per point in local metres (y unused).
// density: the chance, 0 to 1, that a grid point of a layer gets a tree.
// Only rows and columns within [x_min, x_max] x [z_min, z_max] are filled.
// Returns the number of grid points that passed the density test. A forest
// whose spacing is not greater than 0, or without layers, places nothing.
int extrude_forest(const forest_info_struct& forest,
                   const std::vector<std::vector<float>>& polygons, float density, float x_min,
                   float z_min, float x_max, float z_max, REN_extrude_patch* receiver);
