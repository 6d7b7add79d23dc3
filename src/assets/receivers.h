// Layer: assets; besides its own folder it includes only foundation, platform, gfx, ui, shell,
// packages, lights (see the README). The receivers every geometry builder emits into.
//
// A builder never knows who takes its output: the scenery engine files it
// into a tile's layers (engine/extruder.h), the editors' previews draw it.
// Geometry goes through REN_extrude_patch, object placements through
// REN_extrude_object.
//
// Calling order of a builder: for each group of geometry, type 8 with the
// list primitive, then the group's primitives, then type 9; placements may
// come at any time.
#pragma once

#include <string>

struct obj_mod_struct;

// Type codes of extrude_patch. Codes 0 to 7 are one primitive of `count`
// vertices; 8 and 9 carry no geometry.
enum {
    REN_patch_triangles = 0,
    REN_patch_tri_strip = 1,
    REN_patch_tri_fan = 2,
    REN_patch_quads = 3,
    REN_patch_quad_strip = 4,
    REN_patch_lines = 5,
    REN_patch_line_strip = 6,
    REN_patch_points = 7,
    REN_patch_begin_state = 8, // count = the list primitive of what follows
    REN_patch_reset = 9        // ends the current group
};

// List primitives a type-8 call may set: the OpenGL primitive numbers in
// which the lists built from the following primitives are stored and drawn.
enum {
    REN_list_lines = 1,     // GL_LINES: road wires
    REN_list_triangles = 4, // GL_TRIANGLES: facades, draped polygons, pavements
    REN_list_quads = 7      // GL_QUADS: forests, roads, beaches, line paint, signs
};

// The OpenGL primitive of a type code (GL_TRIANGLES for 0 ... GL_POINTS for
// 7); -1 for 8, 9 and anything else.
int REN_patch_gl_primitive(int type);

// The list primitive a type code reduces to when stored: triangle codes to 4,
// quad codes to 7, line codes to 1, points to 0; -1 for 8, 9 and anything else.
int REN_patch_list_primitive(int type);

// Geometry receiver.
//
// Arrays hold 32-bit floats, one entry per vertex in vertex order:
//   xyz     3 per vertex, local metres (x east, y up, z south)
//   normals 3 per vertex
//   rgba    4 per vertex
//   st, st2 2 per vertex, texture coordinates of the first and second unit
// Every array but xyz may be null. The receiver reads them during the call
// only; they stay the caller's, who reuses them at once.
//
// surface: 0 for no walkable surface; otherwise a surface code of the
// terrain-height service, for receivers that keep height-test triangles.
// lod_near, lod_far: viewing distances in metres, unsquared; the primitive is
// drawn from lod_near up to, not including, lod_far; lod_far -1 means no far
// limit. Type 8 passes the state in count with null arrays and surface 0;
// type 9 passes count 0 and null arrays; both ignore the distances.
class REN_extrude_patch
{
  public:
    virtual ~REN_extrude_patch();
    virtual void extrude_patch(int type, int count, float* xyz, float* normals, float* rgba,
                               float* st, float* st2, int surface, float lod_near,
                               float lod_far) = 0;
};

// Placement receiver.
class REN_extrude_object
{
  public:
    virtual ~REN_extrude_object();
    // One object at local (x, y, z), turned by heading degrees clockwise from
    // north: a model point (sx, sz) lands at
    // (x + sx cos h - sz sin h, z + sx sin h + sz cos h). With on_ground the
    // receiver chooses the height itself. tag is kept with the placement for
    // the object's drawing (0 for all but the airport light builders).
    // Returns the height y at which the object was placed.
    virtual float extrude_obj(float x, float y, float z, float heading, bool on_ground, float tag,
                              obj_mod_struct* obj) = 0;
    // One object on the terrain at lon, lat in degrees; when out_xyz is not
    // null the receiver writes the local x, y, z of the placement there.
    virtual void extrude_obj_lonlat(double lon, double lat, float heading, float tag,
                                    obj_mod_struct* obj, float* out_xyz) = 0;
};

// [SECTION] The terrain under the builders
// Builders that set geometry on the ground ask the terrain-height service of
// the scenery engine, which installs it at start-up (an upper layer). Until
// then the ground is flat at height 0 with the normal (0, 1, 0); once it is
// installed, ground that no terrain triangle covers is the planet's
// sea-level sphere.

// Height at local (x, z) in metres; point receives a point of the terrain
// triangle found (3 floats), normal its unit normal (3 floats). slot picks a
// cache of the last triangle found, one per caller.
typedef float (*REN_terrain_height_fn)(float x, float z, int slot, float* point, float* normal);
extern REN_terrain_height_fn REN_terrain_height_hook;

// The terrain height through the installed service, or flat ground.
float REN_ret_ter_y_hs(float x, float z, int slot, float* point, float* normal);

// The surface code of a surface name ("concrete", "grass" ...) in the terrain
// engine's surface table, or default_code for an empty or unknown name.
// Definition readers name hard surfaces this way; until the engine installs
// its table every name gives default_code.
typedef int (*REN_surface_code_fn)(const std::string& name, int default_code);
extern REN_surface_code_fn REN_surface_code_hook;

int REN_surface_code_from_name(const std::string& name, int default_code);
