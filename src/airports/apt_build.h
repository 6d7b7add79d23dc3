// Layer: airports; besides its own folder it includes only foundation, platform, gfx, ui, shell,
// packages, lights, assets, engine (see the README). Airport building, first stage: one airport
// of the airport list turned into its build record, every runway cut into textured tiles, every
// old taxiway a textured quad, every new pavement a polygon with Bezier edges, and the painted
// lines and light strings of the pavement nodes as strings of points. The layer builder, the
// parts builder and the light placement read the record.
//
// Local metres about the reference point: x east, y up, z south. Texture
// slots are fixed slots of the texture manager (0: none); surface codes are
// those of the terrain's surface table (engine/yter.h).
#pragma once

#include "airports/apt_mesh.h"
#include "airports/light_library.h"
#include "assets/feature_defs.h"

#include <vector>

class UTL_geoid;
struct vec_rwy_struct;

// [SECTION] Build records

// One slice of a runway across its whole width.
struct REN_runway_tile_t {
    int texture = 0;
    // Texture ranges: (0, 1, 0, 1) as read from end 0, (1, 0, 1, 0) turned
    // by half a turn (read from end 1).
    float s1 = 0, s2 = 0, t1 = 0, t2 = 0;
    float length = 0;           // in runway widths
    float start = 0, end = 0;   // fractions of the runway's length from end 0
    int marked = 0;             // 1: part of the marked centre, worn
    float wear1 = 0, wear2 = 0; // the wear texture's t at start and end
};

// One runway, helipad or sea lane.
struct REN_runway_t {
    vec_rwy_struct* rwy = nullptr; // the source record in vec_apt (not owned)
    // From the layout without blast pads: 0 and 1 across end 0, 2 and 3
    // across end 1, 0 and 2 on the left seen from end 0; outline 0, 2, 3, 1.
    float corners[4][3] = {};
    float width = 0;                      // metres
    float length = 0;                     // metres, between the ends' midpoints
    float heading = 0;                    // degrees in (-180, 180], end 0 towards end 1
    int surface = 0;                      // terrain surface code
    std::vector<REN_runway_tile_t> tiles; // from end 0 to end 1
    int level = 0;                        // overlap level
};

// One old taxiway.
struct REN_pavement_t {
    float corners[4][3] = {}; // 0 and 1 across one end, 2 and 3 the other; outline 0, 2, 3, 1
    int texture = 0;
    int level = 0;
    float dir_z = 0, dir_x = 0; // unit vector corner 0 -> corner 1 in x-z: the texture axis
    float tex_scale = 0;        // texture repeats per metre
    int surface = 0;            // terrain surface code
    int blue_lights = 0;
};

// One new pavement with a texture.
struct REN_curved_pavement_t {
    // Definition: the runway surface code (its gPavementDefs row); float: the
    // texture heading, degrees; one contour per ring (outer boundary first);
    // curve 4 when a node has a control point (6 floats a node: the point
    // and its control point, the point again for a node without one), else
    // 0 (3 floats a node).
    REN_bezier_placement shape;
    float min_x = 0, min_z = 0, max_x = 0, max_z = 0; // of every point and control point
    int level = 0;
};

// One built airport.
struct REN_airport_t {
    int large_airport = 0; // a paved runway over 1500 m or a precision end
    float elevation = 0;   // metres; 0 in flatten mode 2
    int apt_index = 0;     // in vec_apt
    std::vector<REN_runway_t> runways;
    std::vector<REN_pavement_t> pavements; // old taxiways
    std::vector<REN_curved_pavement_t> curved_pavements;
    std::vector<REN_bezier_placement> line_paint;    // definition: line-paint index 0..20
    std::vector<REN_bezier_placement> light_strings; // definition: light-string index 0..5
};

// [SECTION] Tables

const int pavement_def_count = 10; // one per runway surface code

// Terrain surface code by runway surface code.
extern const int surface_for_pavement[pavement_def_count];
// The draped-polygon definition of a pavement, by runway surface code.
extern const REN_draped_poly_def gPavementDefs[pavement_def_count];

// The most tiles of one kind a runway end, fill or displaced threshold asks
// for: a runway of hostile proportions gets no more.
const int runway_tile_count_max = 4096;

// [SECTION] Building

// Builds airport (an index into vec_apt) into out, emptying its five lists
// first. geoid is the reference point of every conversion. Runways, old
// taxiways and pavements are taken from the last to the first; later pieces
// that overlap earlier ones of another texture get higher levels. A runway,
// taxiway or pavement with a coordinate that isn't finite is left out, a
// runway of no usable width or length (APT_runway_size_usable) gets no tiles;
// both are logged, once per airport.
void REN_build_airport(int airport, REN_airport_t& out, flatten_mode_t mode, UTL_geoid* geoid);

// Appends one tile to runway: its slot, length (runway widths), ranges
// turned by half a turn when flip is not 0, and marked flag.
void accum_tile(int texture_slot, float length, int flip, int marked, REN_runway_t* runway);

// Whether two footprints (four corners x, y, z, outline 0, 2, 3, 1) overlap
// in x-z: quads that only touch don't, nor does a quad of no area.
bool APT_footprints_overlap(const float a[4][3], const float b[4][3]);

// Whether a runway gets a surface (tiles, shoulders, blast pads, signs): the
// file's width, and for a record of centre, heading and length the file's
// length, above 0, and the width and length measured from the corners finite
// and above 0. A width the file gives below 0 would build the runway
// mirrored.
bool APT_runway_size_usable(const REN_runway_t& runway);
