// Layer: airports. The parts of a built airport that stand on its ground,
// filed layer by layer: old taxiway quads, runway tiles with their wear,
// shoulders, blast pads, curved pavements, painted lines, and the signs
// beside runways and those of the airport data file. Local metres: x east,
// y up, z south.
#pragma once

#include "airports/apt_layers.h"
#include "airports/apt_mesh.h"

class REN_extrude_patch;
class REN_layer;
class REN_ytest_buckets;
struct REN_airport_t;
struct REN_runway_t;

// Surface codes of shoulders and blast pads for the height tests.
const int apt_surface_shoulder = 9;
const int apt_surface_blast_pad = 10;

// [SECTION] Building

// Emits into patch the parts of airport that belong in layer (nothing when
// the layer has no graphics state): the ground parts between one call
// setting the list primitive to triangles and one reset, then the signs,
// the curved pavements and the painted lines, each through its own builder.
// Parts are draped over ytest; flatten is passed to the quad drape and, when
// not flatten_follow, holds pavements and lines at or above the airport's
// elevation. In the snow layer every surface part comes untextured with
// surface code 0. A runway without a usable width and length gets no
// shoulders, blast pads or signs.
void REN_extrude_parts(REN_airport_t& airport, REN_layer* layer, REN_extrude_patch* patch,
                       REN_ytest_buckets* ytest, flatten_mode_t flatten);

// Places the sign of text beside runway: across runs from one long edge
// (0) to the other (1) and along from the runway's end `end` (0 or 1) to the
// other end, as fractions of its corner quad, not clamped. With
// skip_on_runways the sign is dropped when its point lies on another runway
// of airport, with skip_on_pavements when it lies on an old taxiway; it is
// also dropped where tree has no height or the point isn't finite. The sign
// is built at size 0 (0.61 m) and heading degrees; cache is the height
// lookup's triangle cache, shared between calls.
void splat_sign(REN_runway_t* runway, float across, float along, float heading, int end,
                const char* text, REN_airport_t& airport, int skip_on_runways,
                int skip_on_pavements, REN_extrude_patch* patch, REN_ytest_buckets* ytest,
                float*& cache);
