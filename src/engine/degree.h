// Layer: engine; besides its own folder it includes only foundation, platform, gfx, ui, shell,
// packages, lights, assets (see the README). One loaded 1 x 1 degree tile: its pool, culling and
// height-test trees, its layers sorted by number, its road network, the bins of placed scenery
// waiting to be built, its cars and its edge points.
//
// Placement bins: 4 x 4 cells, index ix * 4 + iz, ix the longitude quarter
// from the west edge and iz the latitude quarter from the north edge, each
// clamped to 0 .. 3. Forest placements are one list.
#pragma once

#include "assets/beach.h"
#include "assets/facade_file.h"
#include "assets/feature_defs.h"
#include "assets/forest_file.h"
#include "assets/geometry.h"
#include "assets/road_data.h"
#include "assets/road_def.h"
#include "engine/cull.h"
#include "engine/layer.h"
#include "engine/ytest.h"
#include "foundation/mempool.h"
#include "lights/light_defs.h"

#include <map>
#include <unordered_map>
#include <vector>

class REN_graphstate;
class REN_inflatable;
class REN_inflatablegroup;

const int deg_bins = 16; // 4 x 4 placement cells

// The exclusion lists, one per scenery kind, by the property that fills it
// ("sim/exclude_obj" ...).
enum {
    excl_obj = 0,
    excl_fac,
    excl_for,
    excl_bch,
    excl_net,
    excl_lin,
    excl_pol,
    excl_str,
    excl_count
};

struct object_placment {
    obj_mod_struct* object;
    double lat, lon; // degrees
    float heading;   // degrees
};

struct facade_placement {
    int def_index;             // into the tile's facade definitions
    int floors;                // the facade builder's floors argument
    std::vector<float> points; // x, y, z per footprint point, local metres
};

struct beach_placement {
    int def_index; // into the tile's beach definitions
    Polygon3 points;
    Polygon3 normals;       // one per point
    std::vector<int> codes; // one per point
    // The loader stores the polygon parameter here; the beach builder reads
    // it as the closed flag.
    int closed;
};

struct forest_placement {
    int def_index; // into the tile's forest definitions
    float density;
    std::vector<std::vector<float>> polygons; // rings of x, y, z, local metres
};

class REN_degree
{
  public:
    struct edge_pt {
        float point[3]; // local metres
        float normal[3];
    };

    REN_degree();
    ~REN_degree();
    REN_degree(const REN_degree&) = delete;
    REN_degree& operator=(const REN_degree&) = delete;

    // The layer that items of state gs and draw-order number go to, made
    // when needed. gs is always consumed: deleted when an existing layer is
    // returned, owned by a new one. A null gs takes the first layer of that
    // number. force_new always makes a layer, after every layer of the same
    // or a lower number. created (may be null) tells whether one was made.
    REN_layer* UTIL_find_build_layer(int number, REN_graphstate* gs, int* created, int force_new);
    // Unlinks and deletes layer; a layer not in the list is left alone.
    void kill_layer(REN_layer* layer);
    void kill_layers();
    void set_for_death(int mark) { death_mark = mark; }
    int is_marked_for_death() const { return death_mark; }
    // Turns all local geometry of the tile about the planet's centre.
    void rotate_whole_degree(UTL_geoid* geo, double* rotation);
    // The placement bin of a longitude and latitude in degrees.
    int bin_index(double lon_deg, double lat_deg) const;

    // Tile edges (edges.cpp). A terrain loader calls handle_edge for every
    // vertex on the tile's edge in direction 0 .. 7 (west first, as the
    // neighbour links) before it stores the vertex: when the neighbour there
    // is loaded the vertex (point and normal, three floats each) is welded
    // to the neighbour's opposite edge, then recorded in this tile's edge map
    // under its latitude (west, east) or longitude (other directions); a key
    // already recorded keeps its first point. Returns whether the neighbour
    // is loaded.
    bool handle_edge(int direction, float longitude, float latitude, float* point, float* normal);
    // Welds one vertex to an edge map: copies the entry at or just above key
    // (below every key: the first entry; above every key: nothing changes),
    // snaps to the nearer of the two entries around key when it lies within
    // 200 m, else interpolates between them along the key.
    static void match_edge_pt(std::map<float, edge_pt>& edge, float key, float* point,
                              float* normal);
    // The log's warning for each of the west, east, south and north edges
    // that received no vertex, in that order; run when the tile is complete.
    void warn_empty_edges();

    // [SECTION] Completion (degree_finish.cpp)
    // Completes a loaded tile: the layers and inflatable group of every kind
    // of placed scenery (roads, objects, facades, forests, beaches, strings,
    // paint, draped polygons, airports, in that order), the navaid objects,
    // every layer's open display-list group closed, the empty-edge warnings.
    // The tile loader calls it once, after setting the loaded flag.
    void finish();
    // Also lists the road network's chains (road_chains).
    void queue_roads();
    void queue_objects();
    void queue_facades();
    void queue_forests();
    void queue_beaches();
    void queue_strings();
    void queue_paint();
    void queue_draped();
    void queue_airports();
    // An object placement for every navaid strictly inside the tile.
    void add_navaid_objects();
    // Every chain of the road network, bucket by bucket, as listed when the
    // roads were queued; empty before that.
    const std::vector<RoadChain_t*>& road_chains() const { return chain_list; }
    // The car capacity: the cars of every chain summed, whole cars kept.
    int count_car_capacity();
    // Recomputes the car capacity and stops spawning; with keep 0 every car
    // goes too.
    void reset_cars(int keep);
    // Spawns the cars of chain number chain of the network's chains.
    void car_spawn(int list_a, int list_b, int chain);
    // Per frame, for the viewer of REN_hooks.viewer (nothing without
    // one): inflates and deflates the groups' cells, moves the cars that are
    // due, decides the tile's car activity and spawns for one chain.
    void do_processing_per_frame();

    int visible = 0; // cull nodes in view in the last culling pass; written each frame
    UTL_lazy_mempool pool;
    REN_degree* neighbours[8] = {}; // by direction index, null where not loaded
    REN_cull cull;
    REN_ytest_buckets hard_tree;    // placed objects and built geometry
    REN_ytest_buckets terrain_tree; // the terrain mesh
    std::vector<int> textures;      // slots this tile holds a use of
    RoadDef_t road_defs;            // the definition the tile's networks use
    RoadData roads;
    std::vector<RoadChain_t*> chain_list; // into roads; see road_chains
    std::vector<object_placment> object_bins[deg_bins];
    std::vector<FacadeObj_t> facade_defs;
    std::vector<facade_placement> facade_bins[deg_bins];
    std::vector<BeachDef_t> beach_defs;
    std::vector<beach_placement> beach_bins[deg_bins];
    std::vector<forest_info_struct> forest_defs;
    std::vector<forest_placement> forests;
    std::vector<REN_obj_string_def> string_defs;
    std::vector<REN_bezier_placement> string_bins[deg_bins];
    std::vector<REN_line_paint_def> paint_defs;
    std::vector<REN_bezier_placement> paint_bins[deg_bins];
    std::vector<REN_draped_poly_def> draped_defs;
    std::vector<REN_bezier_placement> draped_bins[deg_bins];
    int cars_active = 0; // 1 spawning, 0 not, -1 decide afresh next frame
    int car_capacity = 0;
    int spawn_chain = 0;
    int car_target = 0;
    std::multimap<float, REN_car_instance*> cars; // by next step time; not owned
    std::unordered_map<obj_mod_struct*, REN_layer*> car_layers;
    std::vector<REN_lightinfo> lights;
    std::vector<float> exclusions[excl_count]; // west, south, east, north per box
    int lat = 0;                               // south edge, degrees
    int lon = 0;                               // west edge, degrees
    int lat_os = 0, lon_os = 0;
    int has_scenery = 0; // a scenery file supplied the whole tile
    float box[6] = {};   // x min, x max, y min, y max, z min, z max, local metres
    std::vector<REN_inflatablegroup*> groups; // owned
    std::map<float, edge_pt> edges[8];
    REN_layer* layers = nullptr; // sorted by number; equal numbers in creation order
    int death_mark = 0;
};

// The serial number the next new layer takes; one counter for the run.
extern int REN_layer_serial;

// The fraction of a car that car_spawn carries from one spawn to the next,
// shared by every tile and road type; set from the random generator, in
// [0, 1), on the first spawn of the run (while REN_car_spawn_carry_set is 0).
extern float REN_car_spawn_carry;
extern int REN_car_spawn_carry_set;
