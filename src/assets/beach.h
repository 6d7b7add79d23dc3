// Beaches: a textured strip laid along a shoreline, in two halves (the
// lower half on the left of the direction of travel of the shore points,
// the upper half on the right).
//
// A beach definition (".bch", type word "BEACH", version 800) cuts tiles out
// of one texture: ordinary tiles for each beach code, and transition tiles
// for the places where the code along the shore changes. Each tile is split
// across the strip at its shore line t2: the part of the tile below it is
// laid on the lower half, the part above it on the upper half.
//
// Texture coordinates are fractions of the texture, t counted from the
// bottom. Beach codes are 0 to 65535: keys of the transition maps hold two
// of them, (other code << 16) | code.
#pragma once

#include "assets/geometry.h"

#include <map>
#include <string>
#include <vector>

class REN_extrude_patch;

// One tile: a rectangle of the texture with its shore line.
struct BeachTile_t {
    float s1 = 0; // left edge
    float s2 = 0; // right edge
    float t1 = 0; // bottom edge
    float t2 = 0; // the shore line
    float t3 = 0; // top edge
};

struct BeachDef_t {
    int texture = 0;  // texture slot of the beach texture; 0 none
    float size_x = 0; // metres along the shore covered by the texture's full width
    float size_y = 0; // metres across the shore covered by its full height
    std::multimap<unsigned, BeachTile_t> tiles; // ordinary tiles by code, file order within one
    std::multimap<unsigned, BeachTile_t> xonl;  // end transitions, by (next code << 16) | code
    std::multimap<unsigned, BeachTile_t> xonr;  // start transitions, by (previous << 16) | code
    std::multimap<unsigned, BeachTile_t> xonl2; // second end transitions, by code
    std::multimap<unsigned, BeachTile_t> xonr2; // second start transitions, by code
    // Per code, from its last TILE statement, in metres: the length of an
    // ordinary tile along the shore and the widths of the strip above and
    // below the shore line.
    std::map<int, float> tile_length;
    std::map<int, float> upper_width;
    std::map<int, float> lower_width;
};

// The largest code a beach file may name.
const int beach_max_code = 65535;
// The most transition entries one XONLG or XONRG statement may add (the
// product of its two groups' sizes).
const size_t beach_max_group_pairs = 1 << 16;
// The most tile slots one run of a shore may be cut into.
const int beach_max_slots = 1 << 20;

// Reads a beach file (path relative to the install folder) and loads its
// texture. Returns 1 when read; def is replaced.
//
// Returns 0 with def as it was when the file is missing or its header is not
// a version-800 "BEACH" header (no warning), and, after a warning, when the
// texture can't be found, when there is no texture, or when a statement
// can't be taken (a code outside 0 to 65535, a group no GROUP statement
// made, a SCALE_X or SCALE_Y of 0, a value that is not a finite number, an
// XONLG or XONRG of more than beach_max_group_pairs entries); the warning
// names the file and the line.
int LoadBeachDef(const std::string& path, BeachDef_t& def);

// The same on a beach file's bytes in memory; path names the file for the
// folder its texture is looked for in, and for the warnings.
int LoadBeachDefData(const std::string& path, const unsigned char* data, size_t size,
                     BeachDef_t& def);

// A buffer of at most one quad in front of a receiver. A quad is emitted as
// one primitive of type 3 with 4 vertices, the normal (0, 1, 0), no colours
// and no second texture coordinates, surface 0, distances 0 and -1.
//
// A quad is 12 floats (four vertices x, y, z) with 8 texture coordinates;
// its corners E, F, G, H are read as two long edges, E to H and F to G.
struct StQuadMerger {
    int pending = 0; // 1 while a quad is held
    float xyz[12] = {};
    float st[8] = {};
    REN_extrude_patch* receiver = nullptr;

    explicit StQuadMerger(REN_extrude_patch* r) : receiver(r) {}
    ~StQuadMerger() { Flush(); }
    StQuadMerger(const StQuadMerger&) = delete;
    StQuadMerger& operator=(const StQuadMerger&) = delete;

    // Emits the held quad, if any.
    void Flush();
    // Flushes, then holds a copy of the quad.
    void AddQuad(const float quad[12], const float st[8]);
    // Holds the part of the quad between the fractions t0 and t1 along its
    // long edges (each coordinate kept between the edge's two ends), with st
    // as given.
    void AddQuadScaled(const float quad[12], float t0, float t1, const float st[8]);
    // Lays one texture rectangle over the part from start to end (fractions
    // of the run's length) of count consecutive quads that take the given
    // fractions of the run. st holds the rectangle's corners in the quads'
    // corner order: the first two at the span's start, sharing one s, the
    // last two at its end, sharing another. Each quad covered gets the
    // share of the rectangle's s that it covers.
    void AddMultiQuadScaled(const float* quads, const double* fractions, int count, double start,
                            double end, const float st[8]);
};

// Lays the tiles of one half of the strip along the shore points (local
// metres) and emits them as quads through the receiver, between a type-8
// call (quad lists) and a type-9 call.
//
// codes holds one beach code per segment (segment i runs from point i to
// point i + 1; on a ring the last one back to point 0). normals holds one up
// vector per point and is read only for the upper half (else the up vector
// is (0, 1, 0)). Fewer than 2 points, or 3 for a ring, build nothing.
//
// Returns 1 when built; 0 when codes has fewer entries than segments or
// normals fewer than points for the upper half (nothing is built), or when
// a run of one code would need more than beach_max_slots tile slots (that
// run is left out). The caller reports.
int BuildBeach(const BeachDef_t& def, const Polygon3& points, const Polygon3& normals,
               const std::vector<int>& codes, bool closed, bool upper, REN_extrude_patch* receiver);
