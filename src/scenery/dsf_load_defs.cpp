// The tile loader's definitions, resolved in the first pass through the
// package's library and folders: two layers numbered 5 per terrain
// definition, the variant models of each object definition, the range of
// loaded variants of each polygon definition in the degree's list of its
// kind, and the degree's one road definition. A definition that can't be
// found or read fails the file.
#include "scenery/dsf_load.h"

#include "scenery/terrain_def.h"

#include "assets/obj_model.h"
#include "engine/graphstate_terrain.h"
#include "engine/graphstate_water.h"
#include "engine/layer.h"
#include "gfx/texture_manager.h"
#include "packages/resource_locate.h"

#include <strings.h>

#include <string>
#include <vector>

namespace
{

// Resource kinds of the look-ups.
enum {
    kind_image = 1,
    kind_terrain = 2,
    kind_object = 3,
    kind_network = 4,
};

// The layer number of all terrain.
const int terrain_layer = 5;

// Surface codes the layers report to height tests.
const int surface_water = 1;
const int surface_ground = 11;

// Texture flags of an image terrain: those of a terrain definition's
// "BASE_TEX_NOWRAP" and "LIT_TEX_NOWRAP".
const int image_base_flags = tex_color_file_rgba | tex_flag_mipmap | tex_flag_clamp;
const int image_lit_flags = tex_color_file_rgb | tex_flag_mipmap | tex_flag_clamp;

bool first_pass(const DSF_LoadState* s)
{
    return s->pass == 0 && !s->failed;
}

// A layer numbered 5 found or made for the state (null: the first layer
// numbered 5, whatever its state), remembered when this file made it.
REN_layer* find_layer(DSF_LoadState* s, REN_graphstate* gs, int force_new)
{
    int created = 0;
    REN_layer* l = s->degree->UTIL_find_build_layer(terrain_layer, gs, &created, force_new);
    if (created) s->made.push_back(l);
    return l;
}

void set_format(REN_layer* l, int surface, int st_count, int rgba_count)
{
    l->surface = surface;
    l->st_count = st_count;
    l->rgba_count = rgba_count;
}

// Two new layers of a ".ter" definition; false when the file failed.
bool terrain_file_layers(DSF_LoadState* s, const std::string& name, REN_layer* out[2])
{
    terrain_info_struct info;
    const int used = DSF_UseResourcePrimary(
        s->degree->lon, s->degree->lat, kind_terrain, name, s->package, true, 0,
        "Unable to load terrain definition",
        [&info](const std::string& path) { return io_read_terrain(path, info) != 0; });
    if (used == 0) {
        DSF_FAIL(s, "Unable to locate terrain definition %s", name.c_str());
        return false;
    }
    if (used < 0) {
        DSF_FAIL(s, "Unable to load terrain definition %s", name.c_str());
        return false;
    }
    const int pairs = info.projected ? 0 : 1;
    const int colours = (info.flags & terrain_flag_composite) ? 1 : 0;
    for (int overlay = 0; overlay < 2; ++overlay) {
        REN_graphstate_terrain* gs = new REN_graphstate_terrain;
        gs->set_for_terrain_def(&info, overlay);
        REN_layer* l = find_layer(s, gs, 1);
        const int st = pairs + (overlay && info.border_tex ? 1 : 0);
        set_format(l, info.surface, st, colours);
        l->vertex_size = 48 + 8 * st + 4 * colours;
        out[overlay] = l;
    }
    return true;
}

// Two new layers of an image used directly as terrain, with its "_LIT.png"
// companion when there is one.
bool image_layers(DSF_LoadState* s, const std::string& name, REN_layer* out[2])
{
    std::string path;
    DSF_LocateResourcePrimary(s->degree->lon, s->degree->lat, kind_image, name, s->package, true,
                              path, 0);
    if (path.empty()) {
        DSF_FAIL(s, "Unable to locate terrain definition %s", name.c_str());
        return false;
    }
    const int base =
        tman.load_texture(tex_fail_scenery, 0, image_base_flags, tex_load_deferred, path);
    int lit = 0;
    if (name.size() >= 4) {
        std::string lit_path;
        DSF_LocateResourcePrimary(s->degree->lon, s->degree->lat, kind_image,
                                  name.substr(0, name.size() - 4) + "_LIT.png", s->package, false,
                                  lit_path, 0);
        if (!lit_path.empty())
            lit = tman.load_texture(tex_fail_scenery, 0, image_lit_flags, tex_load_deferred,
                                    lit_path);
    }
    for (int overlay = 0; overlay < 2; ++overlay) {
        REN_graphstate_terrain* gs = new REN_graphstate_terrain;
        gs->set_for_terrain(base, 0, lit, 0, overlay, 0, 0, nullptr, nullptr);
        REN_layer* l = find_layer(s, gs, 1);
        set_format(l, surface_ground, 1, 0);
        l->vertex_size = 32;
        out[overlay] = l;
    }
    return true;
}

// The polygon kind of a definition name's ending, or 0.
int polygon_kind(const std::string& name)
{
    static const struct {
        const char* ending;
        int kind;
    } endings[] = {{".for", dsf_poly_forest}, {".fac", dsf_poly_facade}, {".bch", dsf_poly_beach},
                   {".str", dsf_poly_string}, {".lin", dsf_poly_paint},  {".pol", dsf_poly_draped}};
    if (name.size() < 4) return 0;
    const char* tail = name.c_str() + name.size() - 4;
    for (const auto& e : endings)
        if (!strcasecmp(tail, e.ending)) return e.kind;
    return 0;
}

// Appends a definition to the list and reads it with read(); one that
// can't be read is taken off again (another file may be read in its place).
template <typename Def, typename Read> bool read_into(std::vector<Def>& list, Read read)
{
    list.emplace_back();
    if (read(list.back())) return true;
    list.pop_back();
    return false;
}

// Reads path into a new definition of the kind at the end of the degree's
// list of it; false, the list as it was, when it can't be read.
bool read_polygon_def(REN_degree* d, int kind, const std::string& path)
{
    const int lon = d->lon, lat = d->lat;
    switch (kind) {
    case dsf_poly_facade:
        return read_into(d->facade_defs,
                         [&](auto& def) { return ReadFacadeObjFile(path.c_str(), def) != 0; });
    case dsf_poly_forest:
        return read_into(d->forest_defs, [&](auto& def) { return io_read_forest(path, def) != 0; });
    case dsf_poly_beach:
        return read_into(d->beach_defs, [&](auto& def) { return LoadBeachDef(path, def) != 0; });
    case dsf_poly_string:
        return read_into(d->string_defs,
                         [&](auto& def) { return REN_read_obj_string(lon, lat, path, def) != 0; });
    case dsf_poly_paint:
        return read_into(d->paint_defs,
                         [&](auto& def) { return REN_read_line_paint(lon, lat, path, def) != 0; });
    default:
        return read_into(d->draped_defs,
                         [&](auto& def) { return REN_read_draped_poly(lon, lat, path, def) != 0; });
    }
}

const char* polygon_failure(int kind)
{
    switch (kind) {
    case dsf_poly_facade:
        return "Could not load facade!";
    case dsf_poly_forest:
        return "Could not load forest!";
    case dsf_poly_beach:
        return "Could not load beach!";
    case dsf_poly_string:
        return "Could not load obj string!";
    case dsf_poly_paint:
        return "Could not load line paint!";
    default:
        return "Could not load draped poly!";
    }
}

} // namespace

size_t DSF_PolygonDefCount(const REN_degree* d, int kind)
{
    switch (kind) {
    case dsf_poly_facade:
        return d->facade_defs.size();
    case dsf_poly_forest:
        return d->forest_defs.size();
    case dsf_poly_beach:
        return d->beach_defs.size();
    case dsf_poly_string:
        return d->string_defs.size();
    case dsf_poly_paint:
        return d->paint_defs.size();
    default:
        return d->draped_defs.size();
    }
}

void DSF_AcceptTerrainDef(const char* name_in, void* ref)
{
    DSF_LoadState* s = DSF_state_of(ref);
    if (!first_pass(s)) return;
    std::string name = name_in;
    if (name == "unknown token") name = "lib/terrain/rock_gray.ter";
    s->slot_vertex_counts.insert(s->slot_vertex_counts.end(), {0, 0});
    REN_layer* pair[2] = {nullptr, nullptr};
    if (name == "water" || name == "terrain_Water") {
        // All water states match: every water definition of the degree
        // shares its first water layer.
        for (REN_layer*& l : pair) {
            l = find_layer(s, new REN_graphstate_water, 0);
            set_format(l, surface_water, 0, 0);
            l->vertex_size = 48;
        }
    } else if (name == "terrain_VirtualOrtho00" || name == "terrain_VirtualOrtho01" ||
               name == "terrain_VirtualOrtho10" || name == "terrain_VirtualOrtho11") {
        // Bound to the degree's first terrain layer; made without a state
        // (and so deleted after the first pass) when there is none.
        for (REN_layer*& l : pair) {
            l = find_layer(s, nullptr, 0);
            l->surface = surface_water;
        }
    } else if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".ter") == 0) {
        if (!terrain_file_layers(s, name, pair)) return;
    } else if (!image_layers(s, name, pair)) {
        return;
    }
    s->layer_pairs.insert(s->layer_pairs.end(), {pair[0], pair[1]});
    pair[1]->serial = pair[0]->serial;
}

void DSF_AcceptObjectDef(const char* name, void* ref)
{
    DSF_LoadState* s = DSF_state_of(ref);
    if (!first_pass(s)) return;
    weighted_list<obj_mod_struct*> variants;
    std::vector<std::string> refused;
    const size_t found = DSF_UseResourcePrimaryMultiple(
        s->degree->lon, s->degree->lat, kind_object, name, s->package, true,
        "Unable to load object",
        [&variants](const std::string& file, uint64_t weight) {
            obj_mod_struct* model = build_obs(file, 0, 0, 0);
            if (model) variants.add(model, weight);
            return model != nullptr;
        },
        &refused);
    if (found == 0) {
        DSF_FAIL(s, "Unable to locate object definition %s", name);
        return;
    }
    if (!refused.empty()) {
        DSF_FAIL(s, "Unable to load object %s", refused[0].c_str());
        return;
    }
    s->object_variants.push_back(variants);
}

void DSF_AcceptPolygonDef(const char* name, void* ref)
{
    DSF_LoadState* s = DSF_state_of(ref);
    if (!first_pass(s)) return;
    const int kind = polygon_kind(name);
    if (!kind) {
        DSF_FAIL(s, "Illegal DSF polygon type %s: make sure your extension is .fac, .for or .bch",
                 name);
        return;
    }
    s->polygon_kinds.push_back(kind);
    // Each file is read once, whatever its weight.
    weighted_list<int> variants;
    std::vector<std::string> refused;
    REN_degree* d = s->degree;
    const size_t found = DSF_UseResourcePrimaryMultiple(
        d->lon, d->lat, kind, name, s->package, true, polygon_failure(kind),
        [d, kind, &variants](const std::string& file, uint64_t weight) {
            const int index = (int)DSF_PolygonDefCount(d, kind);
            if (!read_polygon_def(d, kind, file)) return false;
            variants.add(index, weight);
            return true;
        },
        &refused);
    if (found == 0) {
        DSF_FAIL(s, "Could not locate facade/forest/beach %s", name);
        return;
    }
    if (!refused.empty()) {
        DSF_FAIL(s, "%s %s", polygon_failure(kind), refused[0].c_str());
        return;
    }
    s->polygon_variants.push_back(variants);
}

void DSF_AcceptNetworkDef(const char* name, void* ref)
{
    DSF_LoadState* s = DSF_state_of(ref);
    if (!first_pass(s)) return;
    REN_degree* d = s->degree;
    std::string path;
    const int used = DSF_UseResourcePrimary(
        d->lon, d->lat, kind_network, name, s->package, true, 0, "Could not load network def!",
        [d](const std::string& file) {
            return d->road_defs.ReadFromDef(d->lon, d->lat, file.c_str()) != 0;
        },
        &path);
    if (used == 0) DSF_FAIL(s, "Could not locate network defs %s", name);
    if (used < 0) DSF_FAIL(s, "Could not load network def! %s", path.c_str());
}
