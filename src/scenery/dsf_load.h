// Layer: scenery; besides its own folder it includes only the folders below it (see the README).
// The DSF tile loader: read_DSF_file turns one tile file of one scenery package into the contents
// of a REN_degree in two passes over the file's command stream. The first pass records the
// properties, resolves and loads the definitions and counts terrain vertices, triangles and
// network junctions; between the passes the layers nobody fills are deleted and the rest get their
// display-list groups; the second pass builds terrain patches and files placements.
//
// All twenty callbacks share one DSF_LoadState, handed to them as the reader's reference. The
// state, passes and properties live in dsf_load.cpp, the definitions in dsf_load_defs.cpp, the
// terrain patches in dsf_load_patch.cpp, objects, networks and polygons in dsf_place.cpp.
//
// Tile content never ends the program: a problem is reported through DSF_NonFatalError and fails
// the file (DSF_FailLoad). Later callbacks then do nothing, the pass end cancels the read and the
// result is 1; what this file added to the degree is taken out again, and what earlier files of
// the degree added stays.
#pragma once

#include "engine/degree.h"
#include "engine/geoid.h"
#include "foundation/mempool.h"
#include "foundation/weighted_list.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

class REN_layer;
struct scene_patch_struct;
struct obj_mod_struct;

// One built terrain patch of the second pass: the patch, its layer and its
// local box (minimum x, maximum x, minimum y, maximum y, minimum z, maximum z).
struct scene_DSF_PatchInfo {
    scene_patch_struct* patch = nullptr;
    REN_layer* layer = nullptr;
    float box[6] = {9.9e9f, -9.9e9f, 9.9e9f, -9.9e9f, 9.9e9f, -9.9e9f};
};

// The height-test triangles of one physical patch, [begin, end) of the load's
// physical_tris: nine floats per triangle (three vertices of x, y, z), with
// the surface code of its layer.
struct ytest_DSF_PatchInfo {
    int surface = 0;
    size_t begin = 0, end = 0;
};

// A terrain vertex as the second pass makes it from its point, before the
// edges are welded: the point it was made of (its address in the reader's
// pool) and the depth it was read with, its local position, normal, texture
// coordinates and blend value (when made: alpha_made).
struct DSF_VertexMemo {
    const double* point = nullptr;
    int depth = 0;
    bool alpha_made = false;
    float xyz[3], normal[3], st[2], st2[2], alpha;
};

// What a degree held when a file began, so that a failed file takes out
// exactly what it added: the lengths of the definition lists and the
// placement bins, and the layers it found.
struct DSF_DegreeMark {
    size_t facade_defs = 0, forest_defs = 0, beach_defs = 0;
    size_t string_defs = 0, paint_defs = 0, draped_defs = 0;
    size_t object_bins[deg_bins] = {}, facade_bins[deg_bins] = {}, beach_bins[deg_bins] = {};
    size_t string_bins[deg_bins] = {}, paint_bins[deg_bins] = {}, draped_bins[deg_bins] = {};
    size_t forests = 0;
};

// Levels of the required-index properties ("sim/require_object" ...).
const int dsf_require_levels = 7;

// Polygon kinds, as the resource kinds of their definitions.
enum {
    dsf_poly_facade = 5,
    dsf_poly_forest = 6,
    dsf_poly_beach = 7,
    dsf_poly_string = 8,
    dsf_poly_paint = 9,
    dsf_poly_draped = 10,
};

struct DSF_LoadState {
    int pass = 0;
    double west = 0, south = 0, east = 0, north = 0;
    double box_min[3] = {9.9e9, 9.9e9, 9.9e9};    // local box of the file's terrain
    double box_max[3] = {-9.9e9, -9.9e9, -9.9e9}; //
    int own_output = 1;                           // cleared by a foreign creation agent or revision
    int overlay = 0;
    int required_object[dsf_require_levels] = {-1, -1, -1, -1, -1, -1, -1};
    int required_facade[dsf_require_levels] = {-1, -1, -1, -1, -1, -1, -1};
    REN_degree* degree = nullptr;
    std::string package;
    std::vector<float> exclusions[excl_count]; // west, south, east, north per rectangle
    std::vector<REN_layer*> base_layers;       // per terrain definition, after the first pass
    std::vector<REN_layer*> overlay_layers;    //
    std::vector<REN_layer*> layer_pairs;       // base, overlay per terrain definition
    std::vector<int> slot_vertex_counts;       // slot = 2 x definition + overlay bit
    std::vector<int> patch_triangle_counts;    // per patch, first pass
    std::vector<scene_DSF_PatchInfo> patch_records;
    std::vector<ytest_DSF_PatchInfo> physical_records;
    // The height-test triangles of all physical patches, one after another,
    // taken whole at the second pass for the triangles the first counted.
    std::vector<float> physical_tris;
    std::vector<float> prim_xyz, prim_normals, prim_st, prim_st2, prim_rgba;
    // The vertices made last, by a hash of their point's address: the
    // triangles of a patch given as index lists share points, which are then
    // made once (the reader's pools stay put for the whole read).
    std::vector<DSF_VertexMemo> vertex_memos;
    // The points found fit to load last (each with the depth it was read
    // with), by the same hash: a shared point is checked once.
    std::vector<std::pair<const double*, int>> checked_points;
    UTL_lle_memo lle_memo; // of the vertices made
    int prim_vertex_count = 0;
    int patch_index = 0;
    scene_DSF_PatchInfo* cur_patch = nullptr;    // null while the patch is skipped
    ytest_DSF_PatchInfo* cur_physical = nullptr; // null unless the patch is physical
    // The caller's release of bytes the load is done with, and its reference.
    void (*release)(const char* begin, const char* end, void* ref) = nullptr;
    void* release_ref = nullptr;
    int prim_type = 4; // GL code: 4 triangles, 5 strip, 6 fan
    REN_layer* cur_layer = nullptr;
    int cur_slot = 0;
    int coord_depth = 0;
    std::vector<weighted_list<obj_mod_struct*>> object_variants; // per definition, by weight
    int object_counter = 0;
    std::vector<int> polygon_kinds; // dsf_poly_...
    // Per polygon definition its variants by weight: indices into the
    // degree's list of definitions of its kind.
    std::vector<weighted_list<int>> polygon_variants;
    facade_placement* cur_facade = nullptr;
    beach_placement* cur_beach = nullptr;
    forest_placement* cur_forest = nullptr;
    REN_bezier_placement* cur_bezier = nullptr;
    int polygon_counter = 0;
    int cur_bin = 0; // the placement bin of the current facade, beach or path placement
    int first_point = 0;
    int poly_depth = 0;
    int poly_kind = 0;
    int poly_variant = 0;
    int poly_param = 0;
    int highest_junction_id = 0;
    int chain_counts[1] = {};
    int segment_active = 0;
    int start_junction_id = 0;
    float start_point[3] = {};
    int subtype = 0;
    std::vector<float> shape_points;

    // The file's own bookkeeping beside the loader's record.
    std::string file;               // the tile file, as reports name it
    int failed = 0;                 // DSF_FailLoad was called
    int cut = 0;                    // the load was left for the program to end
    int patch_open = 0;             // the current patch's list is not finished yet
    std::vector<REN_layer*> made;   // layers this file made
    std::vector<xdl_group*> groups; // display-list groups this file gave to layers
    DSF_DegreeMark mark;            // the degree before this file
    // This file's part of the degree's road network: its junction ids and
    // chain slots follow those of the files loaded before it.
    int junction_base = 0; // added to the file's junction ids
    int chain_base = 0;    // the file's first chain slot
    int roads_grown = 0;   // the network was grown for this file
};

// The load state behind a reader callback's reference.
inline DSF_LoadState* DSF_state_of(void* ref)
{
    return static_cast<DSF_LoadState*>(ref);
}

// The height-test triangles' list while they are filed into the degree's
// tree: a list of own_pages bytes or more (one the heap gives pages of its
// own, see UTL_set_heap_policy) gives the pages of what is filed back to the
// system, step bytes at a time. Tests lower both to run this on a small tile,
// and read what the last load gave back.
struct DSF_TrisRelease {
    size_t own_pages = heap_own_pages_bytes;
    size_t step = (size_t)2 << 20;
    size_t released = 0; // bytes of the list the last load gave back
};
extern DSF_TrisRelease dsf_tris_release;

// How often a load shows a progress line (the start screen's, which takes in
// the window system's events) and leaves the rest of its work when the
// program is to end (MACIBM_quit_waiting): at each multiple of step of the
// reader's work done (pool points decoded, commands walked and points
// delivered; DSFCallbacks_t::Progress), then at each multiple of step of the
// triangles given to the height-test tree. Tests lower it to run this on a
// small tile.
struct DSF_Progress {
    unsigned long long step = 1ull << 19;
    unsigned long long lines = 0; // progress lines shown so far
    // When given: called after each line is shown, with lines, before the
    // line's check for the end of the program.
    void (*shown)(unsigned long long lines) = nullptr;
};
extern DSF_Progress dsf_progress;

// The loader's pass list for DSFReadMem: properties, definitions, patches
// and networks, then patches, networks, polygons and objects.
extern const int kLoadPasses[3];

// Loads the tile whose south-west corner is (lat, lon) from the package
// (its folder, as scenery_packages holds it) into degree: 0 no file, 1
// failed, 2 loaded, 3 loaded as an overlay.
int read_DSF_file(int lat, int lon, REN_degree* degree, const std::string& package);
// The same over a file's bytes in memory; path names the file in the log and
// in reports. The degree's lat and lon give the tile. When release is given,
// it is called with release_ref and a part of the bytes that the load is done
// with, whose memory the caller may let go: the pools' atoms once they are
// decoded, and the whole of start..stop once both passes are read, before the
// terrain is filed into the degree's trees.
int read_DSF_mem(const char* start, const char* stop, const std::string& path, REN_degree* degree,
                 const std::string& package,
                 void (*release)(const char* begin, const char* end, void* ref) = nullptr,
                 void* release_ref = nullptr);

// Reports a problem of the tile's content (a printf format) and fails the
// file: nothing more of it is built.
void DSF_FailLoad(DSF_LoadState* state, const char* source_file, int source_line,
                  const char* format, ...) __attribute__((format(printf, 4, 5)));
#define DSF_FAIL(state, ...) DSF_FailLoad(state, __FILE__, __LINE__, __VA_ARGS__)

// The number of definitions of a polygon kind in the degree's list of it.
size_t DSF_PolygonDefCount(const REN_degree* degree, int kind);

// Between the passes: grows the degree's road network by the junctions and
// chain slots the first pass counted. 0 when the file fails (too many
// junctions for the degree).
int DSF_PreallocateRoads(DSF_LoadState* state);
// 1 when a rectangle of zones (west, south, east, north each, edges
// included) holds the point; an empty list holds nothing.
int EXCLUSION_ZONE(const std::vector<float>& zones, float lon, float lat);
// Takes a failed file's junctions and chains out of the degree's network.
void DSF_RollBackRoads(DSF_LoadState* state);

void DSF_CleanLoadState(DSF_LoadState* state);
void DSF_CleanLoadStateFromError(DSF_LoadState* state);

// [SECTION] Local coordinates: metres about the reference point of geoid, x
// east, y up, z south, on the sphere of the planet radius of atmo.

void DSF_LonLatToLocal(double lon, double lat, double elevation, double out[3]);
// The same with the sines and cosines memo has (see UTL_geoid).
void DSF_LonLatToLocal(double lon, double lat, double elevation, double out[3], UTL_lle_memo& memo);
void DSF_LocalToLonLat(double x, double h, double z, double* lon, double* lat);
// The local y of the sea-level sphere under local (x, z).
double DSF_SeaLevelY(double x, double z);
// Whether the degree's culling and height-test trees hold nothing yet (a
// first terrain resets them to its box; later terrain adds to them).
bool DSF_TreesEmpty(const REN_degree* d);

// [SECTION] The callbacks (the reference is the DSF_LoadState)

int DSF_NextPass(int pass, void* ref);
void DSF_AcceptProperty(const char* name, const char* value, void* ref);

void DSF_AcceptTerrainDef(const char* name, void* ref);
void DSF_AcceptObjectDef(const char* name, void* ref);
void DSF_AcceptPolygonDef(const char* name, void* ref);
void DSF_AcceptNetworkDef(const char* name, void* ref);

void DSF_BeginPatch(unsigned int definition, double near_lod, double far_lod, unsigned char flags,
                    int depth, void* ref);
void DSF_BeginPrimitive(int type, void* ref);
void DSF_AddPatchVertex(double* values, void* ref);
void DSF_EndPrimitive(void* ref);
void DSF_EndPatch(void* ref);

void DSF_AddObject(unsigned int definition, double* point, void* ref);
void DSF_BeginSegment(unsigned int definition, unsigned int subtype, double* point, bool curved,
                      void* ref);
void DSF_AddSegmentShapePoint(double* point, bool curved, void* ref);
void DSF_EndSegment(double* point, bool curved, void* ref);
void DSF_BeginPolygon(unsigned int definition, unsigned short parameter, int depth, void* ref);
void DSF_BeginPolygonWinding(void* ref);
void DSF_AddPolygonPoint(double* point, void* ref);
void DSF_EndPolygonWinding(void* ref);
void DSF_EndPolygon(void* ref);
