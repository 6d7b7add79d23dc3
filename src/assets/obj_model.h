// 3-D objects: object files ("OBJ", versions 2, 700 and 800) read into
// cached models, each a pool of vertices with an index list, lights,
// animations and, per level of detail, a short list of drawing commands.
//
// Coordinates are the object's own, metres with y up. Distances of a level
// of detail are held squared.
//
// Reading: build_obs checks the header, then one reader per version
// (build_obs_v8, build_obs_v7, build_obs_v2) turns every primitive and
// attribute into calls of an obj_command_builder, which fills the model. A
// file whose counts, offsets or names would make the model read or write
// outside its own data, or that holds a word or a number too large where a
// number should be, is refused and the cache is left as it was. The report
// names the file, the line and what is wrong there: a file of a scenery
// package is reported against its package (one alert for all of its files,
// the log keeps each), any other file with an alert of its own.
#pragma once

#include "foundation/weighted_list.h"
#include "lights/light_defs.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

class xmap_class;

// [SECTION] Command records

// The data reference an animation follows. Nothing here drives animations
// from outside data: every reference is null and reads 0.
class DataRef
{
  public:
    DataRef() {}
    explicit DataRef(const std::string&) {}
    DataRef(const DataRef&) {}
    DataRef& operator=(const DataRef&) { return *this; }
    double GetValue() const { return 0.0; }
    bool IsNull() const { return true; }
};

// One animation. A translation moves between the two points, a rotation
// turns about the axis xyz1 between the two angles (degrees); hide and
// show use only the two keys.
struct obj_animation_struct {
    DataRef dataref;
    float xyz1[3] = {0, 0, 0};
    float r1 = 0;
    float v1 = 0; // first key value
    float xyz2[3] = {0, 0, 0};
    float r2 = 0;
    float v2 = 0; // second key value
};

// Opcodes of a command list.
enum {
    obj_op_smoke_black = 1, // x, y, z, size
    obj_op_smoke_white = 2,
    obj_op_shade_flat = 3,
    obj_op_shade_smooth = 4,
    obj_op_diffuse = 5,  // r, g, b, 1
    obj_op_emission = 6, // r, g, b, 1
    obj_op_shiny = 7,
    obj_op_no_depth = 8,
    obj_op_depth = 9,
    obj_op_no_cull = 10,
    obj_op_cull = 11,
    obj_op_no_blend = 12, // alpha cut-off
    obj_op_blend = 13,
    obj_op_poly_os = 14,
    obj_op_tex_normal = 15,
    obj_op_tex_cockpit = 16,
    obj_op_tex_movie = 17,
    obj_op_tex_none = 18,
    obj_op_setup_tris = 19,
    obj_op_tris = 20,      // first index, count (ints)
    obj_op_tris_anim = 21, // the same inside an animation block
    obj_op_setup_lines = 22,
    obj_op_lines = 23,
    obj_op_lines_anim = 24,
    obj_op_lights = 25,     // first light, count (ints)
    obj_op_anim_trans = 26, // animation index (int)
    obj_op_anim_rotate = 27,
    obj_op_anim_hide = 28,
    obj_op_anim_show = 29,
    obj_op_anim_begin = 30,
    obj_op_anim_end = 31,
};

// One command: an opcode and four 32-bit parameters, read as floats or
// ints by opcode (the int opcodes are 20 to 29). Unused parameters are 0.
struct vec_act_struct {
    int op = 0;
    union param {
        float f;
        int i;
    } p[4] = {};
};

// One level of detail, drawn from near to far (both squared, metres²). A
// level opened by the first command of a file has far −1 until the loader
// gives it a default.
struct obj_lod_struct {
    float near_sqr = 0;
    float far_sqr = -1.0f;
    std::vector<vec_act_struct> cmds;
};

// [SECTION] Point pool

// The vertices of one model: textured vertices (x, y, z, nx, ny, nz, s, t),
// then line vertices (x, y, z, r, g, b). Line indices count from the first
// line vertex. After build_vbo the data lives in a buffer object only.
struct point_pool {
    std::vector<float> data;
    int num_st = 0;   // textured vertices
    int num_rgb = 0;  // line vertices
    unsigned vbo = 0; // buffer object; 0 while the data is in memory
    float box[6];     // min x, y, z, max x, y, z; ±9.9e9 when empty

    point_pool();
    ~point_pool();
    point_pool(const point_pool&) = delete;
    point_pool& operator=(const point_pool&) = delete;
    // Takes the other pool's data and buffer; the other is left empty.
    point_pool& operator=(point_pool&& other);

    void clear();
    void set_counts(int textured, int lines);
    int append_st(const float* v);
    int append_rgb(const float* v);
    void set_nth_st(int n, const float* v);
    void set_nth_rgb(int n, const float* v);
    void get_nth_vertex(int n, float* xyz) const;
    void set_nth_normal(int n, const float* nxyz);
    void accum_lite_for_bounds(float x, float y, float z);
    void build_vbo();
    float* fetch_pool_data();
    void done_pool_data(float* p);
    void setup_vbo_tris();
    void setup_vbo_lines();
};

// [SECTION] Model

struct obj_mod_struct {
    std::string path; // install-relative, as given to the loader; the cache key
    int tex_day = 0;  // texture slot; the placeholder when the file's is missing
    int tex_lit = 0;  // 0: none
    float weight = 0; // slung_load_weight
    int max_poly_os = 0;
    int layer_group = 0;          // 0: none chosen
    float cull[4] = {0, 0, 0, 0}; // centre x, y, z, radius
    point_pool pool;
    std::vector<REN_lightinfo> lights;
    std::vector<int> indices;
    std::vector<obj_animation_struct> anims;
    std::vector<int> detached_lights; // indices into lights
    std::vector<obj_lod_struct> lods;
    std::vector<float> hard_tris;    // nine floats per hard triangle
    std::vector<int> hard_surfaces;  // one surface code per hard triangle
    std::vector<float> cockpit_tris; // filled on demand by the drawing
    int cockpit_valid = 0;

    // Empties everything read from the file (and deletes the buffer
    // object); the scalar fields are left for build_obs to set.
    void clear();
};

// Drawing counters of objects ("object/num_objs", ...), zeroed at each terrain draw.
class UTL_stat;
extern UTL_stat num_total_obj, num_total_obj_cmd, num_total_obj_batch, num_total_obj_tri,
    num_total_obj_line;

// The models read so far, by path (compared exactly). Models are never freed.
extern std::unordered_map<std::string, obj_mod_struct*>& vec_mod_index;

// [SECTION] Command builder

// Turns primitives and attributes into the model's pool, index list, lights,
// animations and command lists, suppressing state changes that repeat the
// current state and merging runs of triangles or lines into one command.
class obj_command_builder
{
  public:
    obj_command_builder(obj_mod_struct* model, const std::string& path, bool no_scaling,
                        bool load_now);

    void cmd_accum(int op);
    void cmd_accum1(int op, float a);
    void cmd_accum3(int op, float a, float b, float c);
    void cmd_accum4(int op, float a, float b, float c, float d);
    void accum_action(int op, float a, float b, float c, float d) { cmd_accum4(op, a, b, c, d); }
    void accum_attr(int op);
    void accum_attr1(int op, float v);
    void accum_attr3(int op, float r, float g, float b);
    void start_lod(float near_dist, float far_dist);
    void stop_lod();
    void accum_animation(int op, const obj_animation_struct* anim);
    void accum_tri(const int* v, bool normal);
    void accum_tri_idx(int first, int count);
    void accum_line(const int* v);
    void accum_line_idx(int first, int count);
    void accum_indices(const int* begin, const int* end);
    void accum_lite(const REN_lightinfo* light);
    void accum_lite_old(const float* values, int direct);
    void accum_lite_old_idx(int first, int count);
    void set_texture(const std::string& name, bool legacy);
    void set_texture_lit(const std::string& name);

    // Drawing attributes as the command list leaves them.
    int tex_mode = 2;   // 0 set again, 1 none, 2 normal, 3 cockpit, 4 movie
    int array_mode = 5; // 5 none, 6 triangle arrays, 7 line arrays
    int flat = 0;
    int no_cull = 0;
    float alpha_cut = -1.0f; // −1: blending
    int no_depth = 0;
    int hard = 0;
    int surface = 12;
    float poly_os = 0;
    float shiny = 0;
    float diffuse[3] = {1, 1, 1};
    float emission[3] = {0, 0, 0};

    obj_mod_struct* model;
    int lod = -1;        // index of the open level of detail; −1 none
    int default_lod = 1; // no level opened explicitly
    int last_op = 0;
    std::string path;
    bool no_scaling;
    bool load_now;
    int anim_depth = 0;

    // A texture name that is absolute or climbs out of the install folder
    // refuses the whole file; set by set_texture and set_texture_lit.
    std::string refused;

  private:
    vec_act_struct& append(int op);
    obj_lod_struct& current_lod();
    void accum_hard(const int* v, int count);
};

// [SECTION] Readers

// Drawing-layer groups by name: first and last layer of each.
struct obj_group_name {
    const char* name;
    int first;
    int last;
};
extern const obj_group_name kGroupNames[];

// Why a reader refused a file: a reason, and the line (from 1) it concerns.
struct obj_refusal {
    std::string reason;
    int line = 0;
};

// Read the body of an object file of one version; the cursor of file stands
// after the header. Return 1, or 0 with the refusal filled for a file that
// would reach outside its data or holds a number that can't be taken.
int build_obs_v8(obj_command_builder* b, obj_mod_struct* model, xmap_class* file, obj_refusal* why);
int build_obs_v7(obj_command_builder* b, obj_mod_struct* model, xmap_class* file, obj_refusal* why);
int build_obs_v2(obj_command_builder* b, obj_mod_struct* model, xmap_class* file, obj_refusal* why);

// [SECTION] Loading and queries

// The model of an object file (install-relative path), from the cache or
// newly read; null for a file that is missing, of no known version, or
// refused. With reload set, a cached model is read again in place (its
// pointer stays valid); a refused reload leaves it as it was.
obj_mod_struct* build_obs(const std::string& path, int no_scaling, int load_now, int reload);
// The same over the bytes of the file, in memory; path names it (the cache
// key, the folder of its textures, the warnings).
obj_mod_struct* build_obs_memory(const std::string& path, const unsigned char* data, size_t size,
                                 int no_scaling, int load_now, int reload);
// How the report of a package's object file that can't be built in the
// place of the install's own begins: "Unable to load object", then the
// virtual path.
extern const char* const obj_lib_failure;
// The model of the file the scenery library chooses for a virtual path,
// whatever the exports' regions (DSF_LookupLibraryResourceAnywhere with the
// seed), through the cache; null when the library has none or it can't be
// read. A custom package's file in the place of the install's own that
// can't be read is reported against its package and the install's own is
// built instead (packages/scenery_packages.h, "Using the library's files").
obj_mod_struct* build_obs_lib(const std::string& path, int seed);
// The same among the exports valid at the tile (lon, lat): the library's
// choice there (DSF_LookupLibraryResource).
obj_mod_struct* build_obs_lib_region(int lon, int lat, const std::string& path, int seed);
// Every model the library lists for the virtual path (with its weight,
// DSF_LookupLibraryResourceAnywhereMultiple) that loads, into out (emptied
// first), with the same fallback. Returns the number of models in out.
int build_obs_lib_multi(const std::string& path, weighted_list<obj_mod_struct*>& out);
// A model of raw triangles: eight floats per vertex (x, y, z, nx, ny, nz,
// s, t), three vertices per triangle; a trailing partial triangle is left.
obj_mod_struct* build_obs_from_geo(const std::vector<float>& tris, const std::string& name);

void obj_get_cull_sphere(const obj_mod_struct* model, float sphere[4]);
int obj_get_tex1(const obj_mod_struct* model);
int obj_get_tex2(const obj_mod_struct* model);
// The drawing layer: the layer group; else def, moved down by 5 less than
// the largest polygon offset when there is one.
int obj_get_group(const obj_mod_struct* model, int def);
// The whole polygon-offset level of an ATTR_poly_os value: truncated towards
// zero and held in the int range; 0 for a value that is not a number.
int obj_poly_os_level(float v);
// A layer number moved by offset, held in the int range.
int obj_layer_moved(int layer, long long offset);
float obj_get_weight(const obj_mod_struct* model);
float obj_get_max_LOD_sqr(const obj_mod_struct* model);
std::string obj_get_path(const obj_mod_struct* model);
int obj_has_plugin(const obj_mod_struct* model);

// Empties the cache, freeing every model (with its buffer object): for a
// test program that starts again. Pointers handed out before are dangling.
void obj_cache_reset();
