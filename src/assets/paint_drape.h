// Layer: assets; besides its own folder it includes only foundation, platform, gfx, ui, shell,
// packages, lights (see the README). Building line paint and draped polygons (feature_defs.h) from
// a placed path: painted strips with mitred joints and tessellated polygons with projected texture
// coordinates, both laid on the terrain of a height-test tree, plus the adaptive subdivision of the
// paths' curves.
//
// The terrain comes from the scenery engine's draping service, which it
// installs at start-up (an upper layer); until then nothing is draped and
// the builders emit nothing but their state calls.
#pragma once

#include "assets/feature_defs.h"

#include <vector>

class REN_extrude_patch;
class REN_ytest_buckets;

// [SECTION] Draping service
// tri_split lays a positively wound triangle (x0 z0 x1 z1 x2 z2) on the
// tree's terrain, appending nine floats per piece; line_split lays a segment
// (x0 z0 x1 z1), appending six floats per piece from its start towards its
// end; floor (may be null) is an elevation above the planet's sphere below
// which no vertex lies. sea_level_y is the local y at (x, z) of the point h
// metres above the planet's sphere.
struct REN_drape_service {
    void (*tri_split)(REN_ytest_buckets* tree, float* tri, std::vector<float>& out,
                      float* floor) = nullptr;
    void (*line_split)(REN_ytest_buckets* tree, float* seg, std::vector<float>& out,
                       float* floor) = nullptr;
    float (*sea_level_y)(float h, float x, float z) = nullptr;
};
extern REN_drape_service REN_drape_hooks;

// [SECTION] Curves
// The deepest curve subdivision taken, whatever "airport/recurse_depth"
// says: it bounds the points of one curved segment at 2^depth - 1.
const int paint_max_recurse_depth = 12;

// The subdivision depth and squared errors as the tunables "airport/
// recurse_depth" (truncated, capped at paint_max_recurse_depth),
// "airport/max_error" and "airport/min_error" (metres) now stand.
int paint_recurse_depth();
float paint_max_error();
float paint_min_error();

// Appends (x, 0, z) for each point kept of the cubic Bezier with the control
// points (xs[k], zs[k]) on the half of parameter space around t that depth
// stands for (call with depth 1, t 0.5): a point is kept where it lies at
// least max_err2 (squared) from the chord of its neighbours half a step
// away, or more than min_err2 with a turn of more than about 5 degrees,
// subdividing down to max_depth. Points come in increasing t, never the two
// ends.
void InterpCurve(const float* xs, const float* zs, int depth, int max_depth, float t,
                 float max_err2, float min_err2, std::vector<float>& out);

// [SECTION] Line paint
// Emits one quad batch (type 3) of the draped pieces (six floats each:
// start x y z, end x y z) as a strip from right_w to left_w metres across
// (positive to the right of the direction of travel). Pieces that meet end
// to start exactly are mitred; others, and pieces that double back, keep
// square ends. t runs along the strip, one unit per scale_y metres.
void emit_line(const std::vector<float>& pieces, float left_s, float right_s, float scale_y,
               float left_w, float right_w, float lod, REN_extrude_patch* receiver);

// The strip of paint layer `layer` of def along each chain of placement
// (closed when its parameter truncates to non-zero), draped over tree,
// between one begin-state (quads) and one reset call when anything is
// painted. A layer outside the definition's rows paints nothing.
void REN_build_line_paint(const REN_line_paint_def* def, REN_bezier_placement* placement,
                          REN_extrude_patch* receiver, REN_ytest_buckets* tree, int layer,
                          float* sea_level);

// [SECTION] Draped polygons
// Tessellates the placement's chains as rings of one polygon (odd winding:
// a ring inside another is a hole; crossing rings get new points) and
// drapes every triangle over tree with s and t projected from x and z,
// turned by the placement's parameter (degrees) and scaled by the
// definition. Straight chains get the terrain heights written into their
// points. A placement with a coordinate that is not a finite number builds
// nothing. Not re-entrant: the tessellator calls back into module state.
void REN_build_draped_poly(const REN_draped_poly_def* def, REN_bezier_placement* placement,
                           REN_extrude_patch* receiver, REN_ytest_buckets* tree, float* sea_level);

// Drapes one triangle (corners x y z; y is set to the ground's height) and
// emits its pieces as one triangle patch with up normals and, when both
// rows are given, s = row . (x, y, z, 1) and t likewise.
void push_tri_coef(float* c0, float* c1, float* c2, const float* s_row, const float* t_row,
                   REN_extrude_patch* receiver, REN_ytest_buckets* tree, float* sea_level,
                   int surface);

// Signed area of a polygon fed point by point (x, y): nothing calls it.
struct polygon_checker {
    void reset(int new_tag);
    void accum_pt(float x, float y);
    void check_poly() {}

    double first[2] = {0, 0};
    double last[2] = {0, 0};
    int count = 0;
    int tag = 0;
    float area = 0;
};
