// Layer: airports. The 3-D model of an airport sign: a panel of trapezoidal
// cross-section whose front and back faces are rows of sign-atlas tiles,
// closed by two end caps and a top, standing on two poles. Local metres:
// x and z on the ground, y up. A sign at heading h runs its front face along
// (cos h, sin h) in (x, z).
//
// Every primitive carries positions, normals and atlas texture coordinates,
// surface 0 and the distances 0 to 3000 m; a sign's primitives come between
// one call setting the list primitive to quads and one reset.
#pragma once

#include <vector>

class REN_extrude_patch;

typedef int sign_style_type; // only 0 exists; the geometry ignores it
typedef int sign_size_type;  // 0 to 5

// Metres. gMasterScale is the length of 32 atlas texels along the sign and
// the panel's height; each sign sets it from its size, a size outside 0 to 5
// keeps the previous sign's.
extern float gMasterScale;
extern float gPoleHeight;  // the panel's lower edge above the ground point
extern float gWidthBottom; // each face from the middle plane at the lower edge
extern float gWidthTop;    // the same at the upper edge
extern float gPoleRadius;  // a pole's corners from its axis

// Resets the tunables to their start values.
void REN_signs_init();
void REN_signs_finish();

// Builds the sign of text (the sign language of sign_text.h) standing at
// (x, y, z). A text that yields no glyph builds nothing but still sets the
// scale.
void REN_extrude_sign(float x, float y, float z, float heading, sign_style_type style,
                      sign_size_type size, const char* text, REN_extrude_patch* patch);

// Builds a sign from its two tile rows: the shorter face grows to the longer
// one's length, first by padding its frame ends, the rest as two plain end
// pieces; both faces are centred on the point.
void splat_sign(float x, float y, float z, float heading, const std::vector<int>& front,
                const std::vector<int>& back, REN_extrude_patch* patch);

// Lays one tile row out from u0 along (dx, dz), the end pieces left_cap and
// right_cap and pad metres of padding shared among the padded tiles, and
// returns the position after its end. With a null patch it only measures
// (no end pieces); pad_total, when given, receives the row's padding
// capacity in metres.
float splat_tiles(std::vector<int> tiles, float u0, float pad, float left_cap, float right_cap,
                  float x, float y, float z, float base, float height, float off_bottom,
                  float off_top, float dx, float dz, REN_extrude_patch* patch, float* pad_total);

// The end caps at both ends of a panel length metres long along (dx, dz),
// its top, and its two poles 20 % of the length in from each end.
void splat_end_caps_and_poles(float length, float x, float y, float z, float base, float height,
                              float w_bottom, float w_top, float dx, float dz,
                              REN_extrude_patch* patch);

// One pole about (x, z) from y + y0 to y + y1: a quad strip round a square
// turned 45 degrees.
void splat_pole(float x, float y, float z, float y0, float y1, float radius,
                REN_extrude_patch* patch);

// One flat normal per run of four vertices: (c - a) x (b - a) normalised, of
// its first three vertices a, b, c; zero stays zero.
void normals_for_quads(int vertex_count, float* xyz, float* normals);
