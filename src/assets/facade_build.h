// The facade builder: a facade definition over a footprint becomes, for every
// level of detail, one wall along each footprint edge and, on a closed
// footprint, a roof, all emitted through a geometry receiver.
//
// Coordinates are local metres along the caller's up vector (always
// (0, 1, 0): y up). Builder arithmetic is double precision; the arrays handed
// to the receiver are floats. Every primitive carries positions, normals
// (0, 1, 0), one set of texture coordinates, the surface code and the level's
// near and far distances in metres (unsquared).
//
// Main thread only: the roof tessellation works through module state.
#pragma once

#include "assets/facade_file.h"
#include "assets/geometry.h"

class REN_extrude_patch;

// The most roof points, and the most points of one tessellated primitive
// plus one.
enum { kFacadeMaxRoofPts = 512 };

// Builds every level: type 8 with the triangle list primitive, the levels in
// order (walls edge by edge, then the roof), type 9.
void BuildFacadeObj(const FacadeObj_t& fac, const Polygon3& footprint, int floors,
                    const Vector3& up, REN_extrude_patch* out);

// Builds one level. The surface codes go with the first level only.
void BuildFacadeObjLOD(int lod, const FacadeObj_t& fac, const Polygon3& footprint, int floors,
                       const Vector3& up, int roof_surface, int wall_surface,
                       REN_extrude_patch* out);

// Builds one wall of `floors` floors and `panels` panels from bottom to top;
// with inset_top the last floor leans from the bottom segment's height to the
// top segment. Returns the wall's height in metres.
double BuildOneFacade(const FacadeWall_t& wall, const Segment3& bottom, const Segment3& top,
                      int floors, int panels, const Vector3& up, bool inset_top, int surface,
                      double lod_near, double lod_far, REN_extrude_patch* out);

// Emits one block as a four-point triangle fan: panels [first_panel,
// panel_end) of s_panels and floors [first_floor, floor_end) of t_floors,
// stretched from start_frac to end_frac along the wall and from lower to
// upper (texture units of height). With top_on_top the upper edge stands
// above the top segment instead of the bottom one.
void BuildOnePanel(const FacadeWall_t& wall, const Segment3& bottom, const Segment3& top,
                   const Vector3& up, int first_panel, int first_floor, int panel_end,
                   int floor_end, double start_frac, double lower, double end_frac, double upper,
                   bool top_on_top, REN_extrude_patch* out, int surface, double lod_near,
                   double lod_far);

// How many panels fit a wall of this length: the length over the average
// panel width, rounded; at least 1, at most kFacadeMaxPanels.
int PanelsForLength(const FacadeWall_t& wall, double length);

// How many floors of the first wall type of the first level make a building
// of this height (metres); 0 when there is no such wall type or it has no
// height per texture unit; at most kFacadeMaxFloors (or the wall type's
// bottom and top floors, when those are more).
int FindFloorsForHeight(const FacadeObj_t& fac, float height);

// Callbacks of the roof tessellation.
void ExtrudeTessBegin(unsigned int gl_type);
void ExtrudeTessVertex(float* xyz);
void ExtrudeTessEnd();
