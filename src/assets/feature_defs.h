// Features placed along paths: object strings (objects repeated along a
// path), line paint (a textured strip painted along a path) and draped
// polygons (a textured area outlined by paths). The placed path, the three
// definitions in memory and their readers; object strings build into
// object placements here.
//
// Definition files are text with the standard header, version 850: type
// word "OBJECT_STRING" (".str"), "LINE_PAINT" (".lin") or "DRAPED_POLYGON"
// (".pol"). Names in them are relative to the file's own folder.
#pragma once

#include "foundation/weighted_list.h"

#include <cstddef>
#include <string>
#include <vector>

struct obj_mod_struct;
class REN_extrude_object;

// One placed path of straight or curved segments, in local metres (x east,
// y up, z south); only x and z lay it out, heights come from the terrain.
//
// A point is three floats (x, y, z), or six with curve set (x, y, z, then
// its control point cx, cy, cz). A curved segment from point i to point j is
// the cubic Bezier from (xi, zi) to (xj, zj) with control points (cxi, czi)
// and (2 xj - cxj, 2 zj - czj): each point stores its outgoing handle, the
// incoming one is its mirror image through the point.
struct REN_bezier_placement {
    int def_index = 0; // the definition's place in the tile's list of its kind; for the callers
    // Object strings: the spacing of the objects, metres. Line paint: not 0
    // (truncated) for a closed path. Draped polygons: the texture heading,
    // degrees.
    float param = 0;
    std::vector<std::vector<float>> chains; // points one after another
    int curve = 0;
};

struct REN_obj_string_def {
    // One group per usable OBJECT line: the objects its name stands for,
    // with their weights.
    std::vector<weighted_list<obj_mod_struct*>> groups;
    std::vector<float> heading_min; // degrees, one per group
    std::vector<float> heading_max;
    float offset = 0; // metres to the right of the direction of travel
};

struct REN_line_paint_def {
    float lod = -1;  // far distance, metres; -1 none
    int texture = 0; // texture slot; 0 none
    // s coordinates of each paint layer's left edge, centre and right edge.
    std::vector<float> s_left;
    std::vector<float> s_centre;
    std::vector<float> s_right;
    float scale_x = 0; // metres across the strip per unit of s
    float scale_y = 0; // metres along the strip per unit of t
};

struct REN_draped_poly_def {
    int layer = 100;     // drawing-layer number
    int texture = 0;     // texture slot; 0 none
    int texture_lit = 0; // 0 none
    int surface = 0;     // surface code of the terrain's surface table; 0 none
    float scale_x = 0;   // metres per unit of s
    float scale_y = 0;   // metres per unit of t
};

// The most paint layers a line-paint file may give (S_OFFSET layers 0 to
// this - 1).
const int line_paint_max_layers = 256;
// The most objects an object string places along one segment.
const int obj_string_max_per_segment = 1 << 20;

// [SECTION] Readers
// Each reads a file (path relative to the install folder) into the
// definition and returns 1 when it is usable; lon and lat (whole degrees)
// pick the scenery libraries' entries that apply. On 0 the definition is as
// it was.
//
// A header that doesn't match returns 0 without a warning. A resource that
// can't be found, or a statement that can't be taken (a value that is not a
// finite number, an S_OFFSET layer outside 0 to line_paint_max_layers - 1,
// a LAYER_GROUP offset that makes no layer number), is a warning naming the
// file and the line; a missing object leaves out its OBJECT line, a missing
// texture and a refused statement refuse the file.

// 1 when at least one OBJECT line gave objects.
int REN_read_obj_string(int lon, int lat, const std::string& path, REN_obj_string_def& def);
// 1 when there is a texture and at least one layer, both scales are above 0
// and every layer's left s is below its right s.
int REN_read_line_paint(int lon, int lat, const std::string& path, REN_line_paint_def& def);
// 1 when there is a texture and both scales are above 0.
int REN_read_draped_poly(int lon, int lat, const std::string& path, REN_draped_poly_def& def);

// The same on a file's bytes in memory; path names the file for the folder
// its resources are looked for in, and for the warnings.
int REN_read_obj_string_data(int lon, int lat, const std::string& path, const unsigned char* data,
                             size_t size, REN_obj_string_def& def);
int REN_read_line_paint_data(int lon, int lat, const std::string& path, const unsigned char* data,
                             size_t size, REN_line_paint_def& def);
int REN_read_draped_poly_data(int lon, int lat, const std::string& path, const unsigned char* data,
                              size_t size, REN_draped_poly_def& def);

// [SECTION] Object strings

// Places objects along every segment of every chain (the path is open),
// through the receiver, on the ground: n = length / spacing objects (at
// least 1) at the middles of n equal parts; a curved segment's length is
// that of its control polygon. Each object turns by the segment's heading
// plus a random share of its group's heading range and stands offset metres
// to the right; the groups take turns, one per object. Draws from rand():
// one per object, two when the weights of its group add up to more than 1.
//
// Returns 1 when placed (an empty definition or path places nothing); 0,
// placing nothing, when the spacing is not a finite number above 0 or a
// segment would take more than obj_string_max_per_segment objects. The
// caller reports.
int REN_build_obj_string(const REN_obj_string_def& def, const REN_bezier_placement& placement,
                         REN_extrude_object* receiver);
