// Layer: airports. The parts of a built airport that stand on its ground,
// filed layer by layer: old taxiway quads, runway tiles with their wear,
// shoulders, blast pads, curved pavements, painted lines, and the signs
// beside runways and those of the airport data file. Local metres: x east,
// y up, z south.
#pragma once

#include "airports/apt_mesh.h"
#include "assets/layer_numbers.h"

class REN_extrude_patch;
class REN_layer;
class REN_ytest_buckets;
struct REN_airport_t;
struct REN_runway_t;

// [SECTION] Layers and slots
// Draw numbers of the airport layers: a part goes to the layer of its number
// whose graphics state has its texture as base texture.
const int apt_layer_pavement = 100;         // + level: old taxiways, curved pavements
const int apt_layer_runway = 1100;          // + the runway's overlap level: its tiles
const int apt_layer_paint = layer_markings; // + paint layer: painted lines
const int apt_layer_snow = 1925;            // every surface part, untextured
const int apt_layer_signs = layer_objects;  // runway and airport-file signs

// Fixed texture slots of airport parts.
const int apt_slot_blast_asphalt = 1;
const int apt_slot_blast_concrete = 2;
const int apt_slot_shoulder_1 = 111;
const int apt_slot_shoulder_2 = 112;
const int apt_slot_helipad_first = 125; // to apt_slot_helipad_last
const int apt_slot_helipad_last = 129;
const int apt_slot_wear = 135;
const int apt_slot_signs = 136;
const int apt_slot_signs_lit = 137;
const int apt_slot_snow = 324;

// Surface codes of shoulders and blast pads for the height tests.
const int apt_surface_shoulder = 9;
const int apt_surface_blast_pad = 10;

// 1 for the slots a part of any layer number may be filed under when the
// layer's base texture is that slot: blast pads, shoulders, helipads.
int APT_is_fixed_texture(int slot);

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
