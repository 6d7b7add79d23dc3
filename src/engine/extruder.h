// Layer: engine; besides its own folder it includes only foundation, platform, gfx, ui, shell,
// packages, lights, assets (see the README). The engine's extruder: both receivers of the builders
// in one (assets/receivers.h), plus filing what it received into a degree tile.
//
// An extruder's owner constructs it, runs the builders, calls
// bucket_extrusion and sink_objects, then deletes it.
#pragma once

#include "assets/receivers.h"
#include "foundation/mempool.h"

#include <string>
#include <unordered_set>
#include <vector>

class REN_layer;
class REN_degree;
struct REN_bucket_node;
struct REN_bucket_item;
struct REN_object_placement;
struct scene_patch_struct;

// One item filed into a degree tile, kept by an extruder's owner so that it
// can take the item out of the tile again and delete it.
struct extrude_result_t {
    REN_layer* layer;      // layer that received the item
    REN_bucket_node* node; // bucket node whose item list holds it
    REN_bucket_item* item; // a scene patch, or an object placement record
};

// Both receivers in one, plus filing into a degree tile. Geometry and
// placements received are kept until filed; afterwards they belong to the
// degree, and deleting the extruder frees only its own working memory.
class REN_extruder : public REN_extrude_patch, public REN_extrude_object
{
  public:
    ~REN_extruder() override;
    void extrude_patch(int type, int count, float* xyz, float* normals, float* rgba, float* st,
                       float* st2, int surface, float lod_near, float lod_far) override = 0;
    // Hands every patch received so far to the degree (culling tree, the
    // target layer's patch buckets, the hard-surface height-test tree) and
    // appends one record per patch to results when it is not null.
    virtual void bucket_extrusion(REN_degree* degree, std::vector<extrude_result_t>* results) = 0;
    // The same for every object placement received so far.
    virtual void sink_objects(REN_degree* degree, std::vector<extrude_result_t>* results) = 0;
    // For an owner that drops the extruder unfiled: counts every display
    // list still held into its group, so that the owner can finalise the
    // group and the lists go with the extruder (the group with its last
    // list). Groups the extruder opened itself are closed here.
    virtual void finish_unfiled() = 0;
};

// [SECTION] The engine extruder
// Sorts every primitive into a grid of nx x nz cells over an area of the
// local frame and gathers it into display-list patches of one target layer,
// one patch per cell, list primitive, vertex format and pair of distances.
// A group of primitives (type 8 ... type 9) goes whole to the cell of its
// first vertex. Placements are queued; with collect set the triangles of
// primitives with a surface code, and of placed objects, go to the tile's
// hard-surface height-test tree when filed.
class REN_extrude : public REN_extruder
{
  public:
    // Note the order: both minima, then both maxima (local metres). The
    // display lists come from the target layer's display-list group, which
    // the owner opens before the first primitive.
    REN_extrude(int nx, int nz, float x_min, float z_min, float x_max, float z_max,
                REN_layer* layer, int collect);
    // Deletes whatever was not filed: patches (with their lists, see
    // finish_unfiled) and queued placements.
    ~REN_extrude() override;
    REN_extrude(const REN_extrude&) = delete;
    REN_extrude& operator=(const REN_extrude&) = delete;

    void extrude_patch(int type, int count, float* xyz, float* normals, float* rgba, float* st,
                       float* st2, int surface, float lod_near, float lod_far) override;
    // With on_ground the height is the terrain's under (x, z). An object
    // without a level of detail at distance 0 is not placed.
    float extrude_obj(float x, float y, float z, float heading, bool on_ground, float tag,
                      obj_mod_struct* obj) override;
    void extrude_obj_lonlat(double lon, double lat, float heading, float tag, obj_mod_struct* obj,
                            float* out_xyz) override;
    // Nothing when there is no target layer.
    void bucket_extrusion(REN_degree* degree, std::vector<extrude_result_t>* results) override;
    // Every placed object goes to the layer of its own object state, at its
    // group number (default 1950); a new layer 1955 is lit by
    // light_airport_light_structures.
    void sink_objects(REN_degree* degree, std::vector<extrude_result_t>* results) override;
    void finish_unfiled() override;

    // One patch of a cell; the box grows by every vertex the patch receives
    // (empty: minima 9.9e9, maxima -9.9e9).
    struct cell_node {
        cell_node* next;
        scene_patch_struct* patch; // null once filed
        int state;                 // the list primitive
        int format;                // xdl vertex format bits
        float box[6];              // x min, x max, y min, y max, z min, z max
    };

    UTL_lazy_mempool pool; // the cell nodes
    float x_min, x_max, z_min, z_max;
    int nx, nz;
    REN_layer* layer;
    // Cell (ix, iz) at ix + nx * iz. Kept out of the pool: 64 x 64 heads are
    // more than one pool piece holds on a 64-bit machine.
    std::vector<cell_node*> grid;
    cell_node* cur_node = nullptr;
    int cur_state = -1;
    cell_node** cur_cell = nullptr;
    REN_object_placement* placements = nullptr; // newest first
    std::vector<float> tris;                    // nine floats per triangle
    std::vector<int> codes;                     // one surface code per triangle
    int collect;
    int filed = 0;
    int lists_finished = 0; // set by finish_unfiled
    // 1 when the last extrude_obj or extrude_obj_lonlat found no terrain
    // under the object and dropped it.
    int last_outside = 0;

  private:
    // The terrain height under (x, z); on no terrain sets last_outside.
    float ground(float x, float z, obj_mod_struct* obj);
    void queue(obj_mod_struct* obj, float x, float y, float z, float heading, float tag);
};

// Appends to tris the complete triangles of a primitive of a type code
// (nine floats each): a triangle list three by three, strips and quad strips
// with every second triangle turned back to the strip's winding, fans about
// their first vertex, quads as (a, b, c), (a, c, d). An incomplete last
// triangle or quad adds nothing; lines, points and the state codes add
// nothing. Returns the number of triangles added.
int REN_patch_append_triangles(int type, int count, const float* xyz, std::vector<float>& tris);

// The lit function of a layer 1955 made for placed objects: always lit.
int light_airport_light_structures(int serial);

// Object paths already logged as placed outside the terrain, so that each
// is logged once for the run; clear it to log them again.
extern std::unordered_set<std::string> REN_extrude_outside_logged;
