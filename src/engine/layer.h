// Layer: engine; besides its own folder it includes only foundation, platform, gfx, ui, shell,
// packages, lights, assets (see the README). Drawing layers of a degree tile and the scene patches
// they hold. A layer is one draw-order number, one graphics state set up once for the layer, and
// three bucket trees of what is drawn with it: patches, object placements and cars. Items are heap
// records owned by the tree they are filed in; the trees' nodes come from the tile's pool.
#pragma once

#include "engine/cull.h"
#include "gfx/display_list.h"

class REN_graphstate;
class REN_degree;
class UTL_geoid;
struct obj_mod_struct;
// A car of a tile's roads; its fields come with car navigation.
struct REN_car_instance;

// One display list of terrain or built geometry with its bounding sphere
// and its squared level-of-detail distances (-1 for none).
struct scene_patch_struct : REN_bucket_item {
    explicit scene_patch_struct(xdl* l);
    // Destroys the display list.
    ~scene_patch_struct();
    scene_patch_struct(const scene_patch_struct&) = delete;
    scene_patch_struct& operator=(const scene_patch_struct&) = delete;

    float radius = 0;
    float x = 0, y = 0, z = 0; // sphere centre, local metres
    float near2 = 0;
    float far2 = 0;
    xdl* list; // owned
};

// The leading fields of an object placement record, the part that turning
// a layer reads: its position follows its object.
struct REN_object_item_head : REN_bucket_item {
    obj_mod_struct* object;
    float x, y, z; // local metres
};

// An object placement record of a layer's object tree, made with new.
struct REN_object_placement : REN_object_item_head {
    float heading;     // degrees clockwise from north
    float pitch, roll; // degrees
    float tag;         // the placement's tag, handed to the object drawing
};

// The leading fields of a car record, the part that turning a layer reads.
struct REN_car_item_head : REN_bucket_item {
    obj_mod_struct* model;
    float leg_start[3]; // segment start point
    float leg_end[3];   // segment end point
    float leg_start_time, leg_end_time;
    float heading, pitch;
    double sphere[4]; // culling centre and radius
};

class REN_layer
{
  public:
    explicit REN_layer(UTL_lazy_mempool* pool);
    // Deletes the state, then the cars, objects and patches trees.
    ~REN_layer();
    REN_layer(const REN_layer&) = delete;
    REN_layer& operator=(const REN_layer&) = delete;

    // Deletes the held state, then holds gs (which may be null); gs must not
    // be the state already held.
    void set_graphics_state(REN_graphstate* gs);
    // Turns everything filed in the layer about the planet's centre.
    void rotate_layer(UTL_geoid* geo, double* rotation);

    REN_layer* next = nullptr;
    int lit = 0; // drawn lit this frame; written by the layer drawing
    int number = 5;
    REN_graphstate* state = nullptr; // owned
    void (*draw)(xdl*) = xdl_draw;
    int (*show)() = nullptr; // when set, drawn only in frames where it returns non-zero
    int (*lit_fn)(int serial);
    xdl_group* group = nullptr; // where the layer's lists are made while it fills; not owned
    REN_buckets patches;
    REN_buckets objects;
    REN_buckets cars;
    int serial = 0; // unique over the run, given by the tile when it makes the layer
    // Set by the tile loaders for the layer's terrain.
    int surface = 0;     // surface code for height tests
    int vertex_size = 0; // floats per vertex
    int st_count = 0;    // texture-coordinate pairs, 0 .. 2
    int rgba_count = 0;  // colours, 0 or 1
};

int lit_for_scenery(int serial);

// Destroy functions of a layer's trees: each disposes of a whole chain.
void kill_patches(REN_bucket_item* first);
void kill_objects(REN_bucket_item* first);
void kill_cars(REN_bucket_item* first);

// The record the rotation callbacks get as ref: the rotation comes first.
struct REN_rotate_ref {
    double* rotation;
    UTL_geoid* geo;
};
void rotate_patches(REN_bucket_item* first, void* ref);
void rotate_objects(REN_bucket_item* first, void* ref);
void rotate_cars(REN_bucket_item* first, void* ref);
// Per-array callback of xdl_process: is_normal 0 positions, 1 normals.
void rotate_xdl(float* data, int count, int stride, int is_normal, void* ref);

// Set by the region for the time of a region rotation.
extern UTL_geoid* async_geoid;
extern double* async_quat;
// A worker-job form of turning one tile (degree is a REN_degree*); returns 0.
int async_rotate(void* degree);
