// Layer: engine; besides its own folder it includes only foundation, platform, gfx, ui, shell,
// packages, lights, assets (see the README). Drawing the layers of loaded tiles: each layer's
// three bucket trees are walked beside its tile's culling tree, whose nodes the culling pass has
// marked with their squared eye distance (-1 out of view), and each visible node's items go to
// the patch, object or car drawer. A layer's graphics state is set up just before its first
// drawn item and reset after the layer only when that happened.
#pragma once

class REN_region;
class REN_layer;
class xcam_class;
class UTL_stat;
struct REN_bucket_item;

// Draws the layers numbered lo .. hi (inclusive) of every tile of region
// whose culling pass left visible nodes. map 1 is the 2-D map, 0 the 3-D
// world; mode is the map plot mode: outside plot mode 4 the map draws
// layer 5 and layers 70 .. 1900 only, coloured by altitude (mode 3) or
// untextured (modes 1 and 2). hits is handed to the world set-up.
void plot_group_layers(REN_region* region, int lo, int hi, int map, int mode, int hits,
                       xcam_class* cam);

// How plot_group_layers draws the water (the layers of the water state) in
// the 3-D world's set-up: with its own set-up among the other layers
// (ren_water_own), alone, with its own set-up (ren_water_alone), or among
// the other layers as it covers the window, flat in the grey
// REN_water_flat_grey (ren_water_flat: no texture, fog or light).
enum { ren_water_own = 0, ren_water_alone = 1, ren_water_flat = 2 };
extern int REN_water_draw;
extern unsigned char REN_water_flat_grey;

// The item drawers: dist2 is the squared eye distance of the node that
// holds the list (only the patch drawer uses it).
void plot_bucket_patch_layer(REN_bucket_item* first, double dist2, REN_layer* layer);
void plot_bucket_objct_layer(REN_bucket_item* first, double dist2, REN_layer* layer);
void plot_bucket_drive_layer(REN_bucket_item* first, double dist2, REN_layer* layer);

// Whether a sphere (centre x, y, z and radius, local metres) may show in
// the camera's view volume, through its model-view matrix: between the
// near and the culling-far depth, and inside the four side planes (or the
// orthographic box).
bool REN_sphere_visible(const xcam_class* cam, const double* sphere);

// Cars farther than this from the eye are not drawn, metres.
const double car_draw_distance = 20000.0;

// Terrain statistics, per terrain draw (zeroed at the start of each).
extern UTL_stat num_car_lights;   // counted by the terrain draw pass
extern UTL_stat num_layers;       // set-ups done
extern UTL_stat num_patch_bucket; // item-drawer calls
extern UTL_stat num_patch_test;   // items examined
extern UTL_stat num_patch_draw;   // items drawn
extern UTL_stat num_object_buckets;
extern UTL_stat num_object_test;
extern UTL_stat num_object_draw;
extern UTL_stat num_car_buckets;
extern UTL_stat num_car_test;
extern UTL_stat num_car_draw;
extern UTL_stat num_vis_buckets; // counted by the terrain draw pass
