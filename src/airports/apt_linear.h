// Layer: airports; besides its own folder it includes only foundation, platform, gfx, ui, shell,
// packages, lights, assets, engine (see the README). The painted lines and light strings of a new
// pavement's nodes, taken out as strings of points for the airport build record.
//
// Local metres about the reference point: x east, y up, z south.
#pragma once

#include "airports/light_library.h"
#include "assets/feature_defs.h"

#include <vector>

class UTL_geoid;
struct vec_new_taxi_struct;

// Object spacing in metres along a light string, by light-string index.
extern const float kLightSpacing[light_string_count];

// Appends to out one string per run of pavement's nodes that carry the
// feature bit: every node converted at elevation, 3 floats a node or, with
// bezier not 0, 6 (point and control point). A light string (is_line 0)
// gets its definition's spacing; a line gets 1.0 when it runs round a whole
// closed ring, else 0.0. A run ends at the first node without the bit, which
// it takes in; a run that reaches a closing node goes on to the ring's first
// node (lines only when they stop short of the whole ring). Nodes whose
// coordinates run past the list's end are not read.
void process_linear_feature(int bit, int definition, vec_new_taxi_struct* pavement,
                            std::vector<REN_bezier_placement>* out, int bezier, int is_line,
                            float elevation, UTL_geoid* geoid);

// The number of leading nodes of pavement whose coordinates are all there.
int APT_usable_nodes(const vec_new_taxi_struct& pavement);
