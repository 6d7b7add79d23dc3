// Loading object files into cached models; their textures, cull sphere and
// default level of detail; the queries.

#include "assets/obj_model.h"

#include "foundation/alert.h"
#include "foundation/globals.h"
#include "foundation/paths.h"
#include "foundation/stats.h"
#include "foundation/window_state.h"
#include "foundation/xmap.h"
#include "gfx/extensions.h"
#include "gfx/texture_manager.h"
#include "packages/resource_locate.h"
#include "packages/scenery_errors.h"
#include "packages/scenery_packages.h"

#include <algorithm>
#include <climits>
#include <cmath>

// Never destroyed: models live until the program ends, and their buffer
// objects can't be deleted once the GL context is gone.
std::unordered_map<std::string, obj_mod_struct*>& vec_mod_index =
    *new std::unordered_map<std::string, obj_mod_struct*>(100);

// Drawing counters, zeroed at each terrain draw.
UTL_stat num_total_obj("object/num_objs", UTL_stat_per_draw, 0);
UTL_stat num_total_obj_cmd("object/num_cmds", UTL_stat_per_draw, 0);
UTL_stat num_total_obj_batch("object/num_batces", UTL_stat_per_draw, 0);
UTL_stat num_total_obj_tri("object/num_tris", UTL_stat_per_draw, 0);
UTL_stat num_total_obj_line("object/num_lines", UTL_stat_per_draw, 0);

// Far distance of a model with lights and no level of detail of its own, and
// the least one it gets: lights are seen from far away.
static const float lit_far_sqr = 16000.0f * 16000.0f;

// [SECTION] Textures

// Texture loads of object files: colour code 5 (4 for lit textures), alpha
// from the file, mipmapped.
static const int obj_tex_flags_day = 0x0D;
static const int obj_tex_flags_lit = 0x0C;

// A texture name must stay inside the install folder, relative to the
// object file's own folder.
static bool texture_name_allowed(const std::string& folder, const std::string& name)
{
    if (name[0] == '/' || name[0] == '\\') return false;
    return data_path_allowed(folder + name);
}

static int load_obj_texture(const obj_command_builder& b, const std::string& found, int flags)
{
    if (b.no_scaling) flags |= tex_flag_no_scale;
    return tman.load_texture(tex_fail_scenery, 0, flags,
                             b.load_now ? tex_load_now : tex_load_deferred, found);
}

void obj_command_builder::set_texture(const std::string& name, bool legacy)
{
    if (name.empty() || name == "//") {
        model->tex_day = tex_slot_placeholder;
        return;
    }
    const std::string folder = definition_folder(path);
    if (!texture_name_allowed(folder, name)) {
        refused = "texture name outside the install folder: " + name;
        return;
    }
    std::string found;
    DSF_LocateResourceSecondary(1, 3, folder, legacy ? name + ".png" : name, true, found);
    const int slot = found.empty() ? 0 : load_obj_texture(*this, found, obj_tex_flags_day);
    model->tex_day = slot ? slot : tex_slot_placeholder;
    if (!legacy) return;
    DSF_LocateResourceSecondary(1, 3, folder, name + "_LIT.png", false, found);
    if (found.empty()) DSF_LocateResourceSecondary(1, 3, folder, name + "LIT.png", false, found);
    if (!found.empty()) model->tex_lit = load_obj_texture(*this, found, obj_tex_flags_lit);
}

void obj_command_builder::set_texture_lit(const std::string& name)
{
    if (name.empty()) return;
    const std::string folder = definition_folder(path);
    if (!texture_name_allowed(folder, name)) {
        refused = "texture name outside the install folder: " + name;
        return;
    }
    std::string found;
    DSF_LocateResourceSecondary(1, 3, folder, name, false, found);
    if (!found.empty()) model->tex_lit = load_obj_texture(*this, found, obj_tex_flags_lit);
}

// [SECTION] Bounds

// The cull sphere from the pool's box (grown by the lights): centred in the
// box, with the whole diagonal as radius, plus the reach of the first
// level's translations.
static void compute_cull_sphere(obj_mod_struct* m, bool with_anims)
{
    const float* box = m->pool.box;
    if (box[0] > box[3] && box[1] > box[4] && box[2] > box[5]) {
        std::fill(m->cull, m->cull + 4, 0.0f);
        return;
    }
    const float d[3] = {box[3] - box[0], box[4] - box[1], box[5] - box[2]};
    for (int i = 0; i < 3; ++i)
        m->cull[i] = (box[i] + box[i + 3]) * 0.5f;
    float r = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (r == 0.0f) r = 10.0f;
    if (with_anims && !m->lods.empty())
        for (const vec_act_struct& c : m->lods[0].cmds) {
            if (c.op != obj_op_anim_trans) continue;
            const obj_animation_struct& a = m->anims[c.p[0].i];
            const float l1 =
                std::sqrt(a.xyz1[0] * a.xyz1[0] + a.xyz1[1] * a.xyz1[1] + a.xyz1[2] * a.xyz1[2]);
            const float l2 =
                std::sqrt(a.xyz2[0] * a.xyz2[0] + a.xyz2[1] * a.xyz2[1] + a.xyz2[2] * a.xyz2[2]);
            r += std::max(l1, l2);
        }
    m->cull[3] = r;
}

// The first level's distances when the file gives none: far enough that the
// object's smaller side spans a few pixels of a 45° view across the window.
static void compute_default_lod(obj_mod_struct* m)
{
    if (m->lods.empty()) return;
    const float* box = m->pool.box;
    const float dx = box[3] - box[0], dy = box[4] - box[1], dz = box[5] - box[2];
    const bool lit = !m->lights.empty();
    obj_lod_struct& lod = m->lods[0];
    lod.near_sqr = 0;
    if (!(dx > 0) && !(dy > 0) && !(dz > 0)) {
        lod.far_sqr = lit ? lit_far_sqr : 0.0f;
        return;
    }
    const float size = std::max({std::min(dx, dy), std::min(dy, dz), std::min(dx, dz) / 7.0f});
    const float tan_half_fov = std::tan(22.5f * (float)M_PI / 180.0f);
    const float far_dist = (mnw.x_res * 0.5f) * (size * 0.5f) / tan_half_fov * 1.5f;
    lod.far_sqr = far_dist * far_dist;
    if (lit && far_dist <= 16000.0f) lod.far_sqr = lit_far_sqr;
}

// [SECTION] Loading

// Moves everything read into a cached model, which keeps its address.
static void take_model(obj_mod_struct* to, obj_mod_struct* from)
{
    to->clear();
    to->path = from->path;
    to->tex_day = from->tex_day;
    to->tex_lit = from->tex_lit;
    to->weight = from->weight;
    to->max_poly_os = from->max_poly_os;
    to->layer_group = from->layer_group;
    std::copy(from->cull, from->cull + 4, to->cull);
    to->pool = std::move(from->pool);
    to->lights.swap(from->lights);
    to->indices.swap(from->indices);
    to->anims.swap(from->anims);
    to->detached_lights.swap(from->detached_lights);
    to->lods.swap(from->lods);
    to->hard_tris.swap(from->hard_tris);
    to->hard_surfaces.swap(from->hard_surfaces);
    to->cockpit_valid = 0;
}

// A refused file, with its line and what is wrong there. A file of a
// scenery package is reported against its package, which shows one alert
// for all of its files (the log keeps each); any other file alerts itself.
static void report_refusal(const std::string& path, const obj_refusal& why)
{
    const std::string slashed = DSF_SlashedPath(path);
    if (!extract_package(slashed).empty()) {
        DSF_NonFatalError(slashed.c_str(), "Line %d: This object file can't be read: %s", why.line,
                          why.reason.c_str());
        return;
    }
    MACIBM_alert(0, "This object file can't be read.", path,
                 "Line " + std::to_string(why.line) + ": " + why.reason, "", ALERT_warning);
}

// Reads the open file into a model. The body is read into a model of its
// own, so that a refused file leaves the cache as it was.
static obj_mod_struct* read_object(const std::string& path, xmap_class& x, int no_scaling,
                                   int load_now, obj_mod_struct* cached)
{
    static const int versions_new[] = {800, 700, 0};
    static const int versions_old[] = {2, 0};
    int version = x.check_file(file_kind_text, versions_new, "OBJ");
    if (!version) version = x.check_file(file_kind_text, versions_old, nullptr);
    if (!version) {
        if (cached) cached->clear();
        return nullptr;
    }

    obj_mod_struct* m = new obj_mod_struct;
    m->path = path;
    obj_command_builder b(m, path, no_scaling != 0, load_now != 0);
    obj_refusal why;
    int ok = version == 800   ? build_obs_v8(&b, m, &x, &why)
             : version == 700 ? build_obs_v7(&b, m, &x, &why)
                              : build_obs_v2(&b, m, &x, &why);
    if (!ok) {
        report_refusal(path, why);
        delete m;
        return nullptr;
    }
    b.stop_lod();

    if (cached) {
        take_model(cached, m);
        delete m;
        m = cached;
    } else {
        vec_mod_index.emplace(path, m);
    }
    m->pool.build_vbo();
    for (const REN_lightinfo& l : m->lights)
        m->pool.accum_lite_for_bounds(l.w[0], l.w[1], l.w[2]);
    compute_cull_sphere(m, true);
    if (b.default_lod) compute_default_lod(m);
    return m;
}

// The cached model of path, or null; logs the look-up when asked to.
static obj_mod_struct* cached_model(const std::string& path, int reload, bool* use)
{
    if (mnw.obj_log) xer << "Will try to read the OBJ, path=" << path << "\n";
    auto it = vec_mod_index.find(path);
    if (it == vec_mod_index.end()) return nullptr;
    *use = !reload;
    if (*use && mnw.obj_log)
        xer << "We already have that object! Index=" << (void*)it->second
            << ", so we will use that index rather than re-loading the object.\n";
    return it->second;
}

obj_mod_struct* build_obs(const std::string& path, int no_scaling, int load_now, int reload)
{
    bool use = false;
    obj_mod_struct* cached = cached_model(path, reload, &use);
    if (use) return cached;
    xmap_class x(path);
    return read_object(path, x, no_scaling, load_now, cached);
}

obj_mod_struct* build_obs_memory(const std::string& path, const unsigned char* data, size_t size,
                                 int no_scaling, int load_now, int reload)
{
    bool use = false;
    obj_mod_struct* cached = cached_model(path, reload, &use);
    if (use) return cached;
    xmap_class x;
    x.name = path;
    x.use_memory(data, size);
    return read_object(path, x, no_scaling, load_now, cached);
}

const char* const obj_lib_failure = "Unable to load object";

obj_mod_struct* build_obs_lib(const std::string& path, int seed)
{
    std::string file = path;
    if (!DSF_LookupLibraryResourceAnywhere(file, seed)) return nullptr;
    obj_mod_struct* model = nullptr;
    DSF_UseLibraryFile(path, file, obj_lib_failure, [&model](const std::string& f) {
        model = build_obs(f, 0, 0, 0);
        return model != nullptr;
    });
    return model;
}

obj_mod_struct* build_obs_lib_region(int lon, int lat, const std::string& path, int seed)
{
    obj_mod_struct* model = nullptr;
    DSF_UseLibraryResource(lon, lat, path, seed, obj_lib_failure, [&model](const std::string& f) {
        model = build_obs(f, 0, 0, 0);
        return model != nullptr;
    });
    return model;
}

int build_obs_lib_multi(const std::string& path, weighted_list<obj_mod_struct*>& out)
{
    out.clear();
    DSF_UseLibraryResourceAnywhereMultiple(path, obj_lib_failure,
                                           [&out](const std::string& f, uint64_t weight) {
                                               obj_mod_struct* m = build_obs(f, 0, 0, 0);
                                               if (m) out.add(m, weight);
                                               return m != nullptr;
                                           });
    return (int)out.size();
}

obj_mod_struct* build_obs_from_geo(const std::vector<float>& tris, const std::string& name)
{
    obj_mod_struct* m;
    auto it = vec_mod_index.find(name);
    if (it != vec_mod_index.end()) {
        m = it->second;
        m->clear();
    } else {
        m = new obj_mod_struct;
        vec_mod_index.emplace(name, m);
    }
    m->path = name;
    m->tex_day = tex_slot_placeholder;
    m->tex_lit = 0;
    m->weight = 0;
    m->max_poly_os = 0;
    m->layer_group = 0;
    std::fill(m->cull, m->cull + 4, 0.0f);
    m->cockpit_valid = 0;

    obj_command_builder b(m, name, false, false);
    b.accum_attr(obj_op_tex_cockpit);
    for (size_t t = 0; t + 24 <= tris.size(); t += 24) {
        int v[3];
        for (int k = 0; k < 3; ++k)
            v[k] = m->pool.append_st(&tris[t + 8 * k]);
        b.accum_tri(v, false);
    }
    b.stop_lod();
    m->pool.build_vbo();
    compute_cull_sphere(m, false);
    compute_default_lod(m);
    return m;
}

void obj_cache_reset()
{
    for (auto& e : vec_mod_index)
        delete e.second;
    vec_mod_index.clear();
}

// [SECTION] Queries

void obj_get_cull_sphere(const obj_mod_struct* m, float sphere[4])
{
    std::copy(m->cull, m->cull + 4, sphere);
}

int obj_get_tex1(const obj_mod_struct* m)
{
    return m ? m->tex_day : 0;
}

int obj_get_tex2(const obj_mod_struct* m)
{
    return m ? m->tex_lit : 0;
}

int obj_get_group(const obj_mod_struct* m, int def)
{
    if (m->layer_group != 0) return m->layer_group;
    if (m->max_poly_os <= 0) return def;
    return obj_layer_moved(def, (long long)m->max_poly_os - 5);
}

int obj_poly_os_level(float v)
{
    if (std::isnan(v)) return 0;
    if (v >= 2147483648.0f) return INT_MAX;
    if (v <= -2147483648.0f) return INT_MIN;
    return (int)v;
}

int obj_layer_moved(int layer, long long offset)
{
    return (int)std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, layer + offset));
}

float obj_get_weight(const obj_mod_struct* m)
{
    return m ? m->weight : 0.0f;
}

float obj_get_max_LOD_sqr(const obj_mod_struct* m)
{
    return m && !m->lods.empty() ? m->lods.back().far_sqr : 0.0f;
}

std::string obj_get_path(const obj_mod_struct* m)
{
    return m ? m->path : "null_obj";
}

int obj_has_plugin(const obj_mod_struct* m)
{
    if (!m) return 0;
    for (const obj_animation_struct& a : m->anims)
        if (!a.dataref.IsNull()) return 1;
    for (const REN_lightinfo& l : m->lights)
        if (l.kind == light_kind_custom && REN_lightinfo_int(l, 4) != 0) return 1;
    return 0;
}
