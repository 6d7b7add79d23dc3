#include "assets/feature_defs.h"

#include "assets/obj_model.h"
#include "assets/receivers.h"
#include "foundation/alert.h"
#include "foundation/paths.h"
#include "foundation/xmap.h"
#include "gfx/texture_manager.h"
#include "packages/resource_locate.h"
#include "packages/scenery_errors.h"

#include <cmath>
#include <cstdint>

// [SECTION] Shared by the three readers

namespace
{

// Texture flags: mipmapped; RGBA (the day texture) or RGB, with the alpha
// the file has.
const int feature_tex_flags = tex_flag_mipmap | 5;
const int feature_lit_tex_flags = tex_flag_mipmap | 4;

// One definition file being read: its cursor, its name and folder, and the
// line being read for the warnings.
struct feature_file {
    xmap_class& x;
    const std::string& path;
    std::string folder;
    const unsigned char* line_start = nullptr;

    feature_file(xmap_class& file, const std::string& p)
        : x(file), path(p), folder(definition_folder(p))
    {
    }

    // A scenery error report naming the file and the line being read:
    // logged, and shown once per scenery package.
    void warn(const std::string& text) const
    {
        __DSF_NonFatalError(__FILE__, __LINE__, DSF_SlashedPath(path).c_str(), "Line %d: %s",
                            x.line_of(line_start), text.c_str());
    }
    // A statement that can't be taken: the whole file is refused. A word
    // taken for a number is named after the reason.
    int refuse(const std::string& why) const
    {
        const std::string fault = x.number_fault_text();
        warn("This definition file can't be read: " + why +
             (why.empty() || fault.empty() ? "" : " ") + fault);
        return 0;
    }
    // A statement whose number can't be taken: a word, or one past a float.
    int refuse_number(const char* what) const
    {
        return refuse(std::string(what) + " " + x.number_fault_verdict());
    }
    // The next number, false when it is not a finite one.
    bool real(float& v)
    {
        v = x.TXT_flt_scan();
        return !x.number_fault() && std::isfinite(v);
    }
    // Finds and loads the texture named next on the line into slot; false
    // after a warning when it can't be found.
    bool texture(int flags, int& slot)
    {
        std::string name, found;
        x.TXT_str_scan_space(&name);
        if (!name.empty()) DSF_LocateResourceSecondary(1, 9, folder, name, false, found);
        if (found.empty()) {
            warn("Could not locate image file " + name);
            return false;
        }
        slot = tman.load_texture(tex_fail_scenery, 0, flags, tex_load_deferred, found);
        return true;
    }
};

const int feature_versions[] = {850, 0};

} // namespace

// [SECTION] Object strings

static int read_obj_string(int lon, int lat, xmap_class& x, const std::string& path,
                           REN_obj_string_def& out)
{
    if (!x.check_file(file_kind_text, feature_versions, "OBJECT_STRING")) return 0;
    feature_file f(x, path);
    REN_obj_string_def def;
    while (!x.at_end()) {
        f.line_start = x.cursor();
        if (x.TXT_str_scan_match("OBJECT", 0)) {
            float lo = 0, hi = 0;
            if (!f.real(lo) || !f.real(hi)) return f.refuse("OBJECT headings are not numbers.");
            std::string name;
            x.TXT_str_scan_space(&name);
            // The scenery libraries' files for the name at the tile, with
            // their weights, then the file the folders give.
            weighted_list<obj_mod_struct*> group;
            std::vector<std::string> refused;
            const size_t found =
                name.empty() ? 0
                             : DSF_UseResourceSecondaryMultipleWithLibrary(
                                   lon, lat, 3, 8, f.folder, name, false, "Unable to load obj",
                                   [&group](const std::string& file, uint64_t weight) {
                                       obj_mod_struct* model = build_obs(file, 0, 0, 0);
                                       if (model) group.add(model, weight);
                                       return model != nullptr;
                                   },
                                   &refused);
            if (found == 0) f.warn("Unable to find an object for " + name);
            for (const std::string& file : refused)
                f.warn("Unable to load obj " + file);
            if (!group.empty()) {
                def.groups.push_back(group);
                def.heading_min.push_back(lo);
                def.heading_max.push_back(hi);
            }
        } else if (x.TXT_str_scan_match("OFFSET", 0)) {
            if (!f.real(def.offset)) return f.refuse_number("OFFSET");
        }
        if (x.number_fault()) return f.refuse("");
        x.TXT_str_scan_eoln();
    }
    if (def.groups.empty()) return 0;
    out = std::move(def);
    return 1;
}

int REN_read_obj_string(int lon, int lat, const std::string& path, REN_obj_string_def& def)
{
    xmap_class x(path);
    return read_obj_string(lon, lat, x, path, def);
}

int REN_read_obj_string_data(int lon, int lat, const std::string& path, const unsigned char* data,
                             size_t size, REN_obj_string_def& def)
{
    xmap_class x;
    x.use_memory(data, size);
    return read_obj_string(lon, lat, x, path, def);
}

// [SECTION] Line paint

static int read_line_paint(xmap_class& x, const std::string& path, REN_line_paint_def& out)
{
    if (!x.check_file(file_kind_text, feature_versions, "LINE_PAINT")) return 0;
    feature_file f(x, path);
    REN_line_paint_def def;
    float factor = 1; // TEX_WIDTH: turns the S_OFFSET values after it into fractions
    while (!x.at_end()) {
        f.line_start = x.cursor();
        if (x.TXT_str_scan_match("TEXTURE", 0)) {
            if (!f.texture(feature_tex_flags, def.texture)) return 0;
        } else if (x.TXT_str_scan_match("TEX_WIDTH", 0)) {
            float width = 0;
            if (!f.real(width)) return f.refuse_number("TEX_WIDTH");
            factor = width > 0 ? 1 / width : width;
        } else if (x.TXT_str_scan_match("SCALE", 0)) {
            if (!f.real(def.scale_x) || !f.real(def.scale_y)) return f.refuse_number("SCALE");
        } else if (x.TXT_str_scan_match("S_OFFSET", 0)) {
            // The layer indexes the s lists: a negative or huge one would
            // reach outside them.
            const int layer = x.TXT_int_scan();
            if (layer < 0 || layer >= line_paint_max_layers)
                return f.refuse("S_OFFSET needs a layer from 0 to " +
                                std::to_string(line_paint_max_layers - 1) + ".");
            float left = 0, centre = 0, right = 0;
            if (!f.real(left) || !f.real(centre) || !f.real(right))
                return f.refuse_number("S_OFFSET");
            if ((int)def.s_left.size() < layer + 1) {
                def.s_left.resize((size_t)layer + 1, 0.0f);
                def.s_centre.resize((size_t)layer + 1, 0.0f);
                def.s_right.resize((size_t)layer + 1, 0.0f);
            }
            def.s_left[(size_t)layer] = factor * left;
            def.s_centre[(size_t)layer] = factor * centre;
            def.s_right[(size_t)layer] = factor * right;
        } else if (x.TXT_str_scan_match("LOD", 0)) {
            if (!f.real(def.lod)) return f.refuse_number("LOD");
        }
        if (x.number_fault()) return f.refuse("");
        x.TXT_str_scan_eoln();
    }
    if (def.texture == 0 || def.s_left.empty() || !(def.scale_x > 0) || !(def.scale_y > 0))
        return 0;
    for (size_t i = 0; i < def.s_left.size(); ++i)
        if (!(def.s_left[i] < def.s_right[i])) return 0;
    out = std::move(def);
    return 1;
}

int REN_read_line_paint(int lon, int lat, const std::string& path, REN_line_paint_def& def)
{
    (void)lon;
    (void)lat;
    xmap_class x(path);
    return read_line_paint(x, path, def);
}

int REN_read_line_paint_data(int lon, int lat, const std::string& path, const unsigned char* data,
                             size_t size, REN_line_paint_def& def)
{
    (void)lon;
    (void)lat;
    xmap_class x;
    x.use_memory(data, size);
    return read_line_paint(x, path, def);
}

// [SECTION] Draped polygons

// One statement of a draped-polygon file at the cursor. A TEXTURE or
// TEXTURE_LIT statement may carry one more statement after its file name
// (chain is then false for it). Returns 1, or 0 when the file is refused.
static int draped_statement(feature_file& f, REN_draped_poly_def& def, bool chain)
{
    xmap_class& x = f.x;
    if (x.TXT_str_scan_match("TEXTURE", 0)) {
        if (!f.texture(feature_tex_flags, def.texture)) return 0;
        return chain ? draped_statement(f, def, false) : 1;
    }
    if (x.TXT_str_scan_match("TEXTURE_LIT", 0)) {
        if (!f.texture(feature_lit_tex_flags, def.texture_lit)) return 0;
        return chain ? draped_statement(f, def, false) : 1;
    }
    if (x.TXT_str_scan_match("SCALE", 0)) {
        if (!f.real(def.scale_x) || !f.real(def.scale_y)) return f.refuse_number("SCALE");
    } else if (x.TXT_str_scan_match("LAYER_GROUP", 0)) {
        std::string name;
        x.TXT_str_scan_space(&name);
        const int offset = x.TXT_int_scan();
        const obj_group_name* g = kGroupNames;
        while (g->name && name != g->name)
            ++g;
        if (!g->name) {
            def.layer = 100;
        } else {
            // From the group's first layer down, or from its last layer up.
            const int64_t layer = (int64_t)offset + (offset <= 0 ? g->first : g->last);
            if (layer < INT32_MIN || layer > INT32_MAX)
                return f.refuse("LAYER_GROUP makes no layer number.");
            def.layer = (int)layer;
        }
    } else if (x.TXT_str_scan_match("SURFACE", 0)) {
        std::string name;
        x.TXT_str_scan_space(&name);
        def.surface = REN_surface_code_from_name(name, def.surface);
    }
    return 1;
}

static int read_draped_poly(xmap_class& x, const std::string& path, REN_draped_poly_def& out)
{
    if (!x.check_file(file_kind_text, feature_versions, "DRAPED_POLYGON")) return 0;
    feature_file f(x, path);
    REN_draped_poly_def def;
    while (!x.at_end()) {
        f.line_start = x.cursor();
        if (!draped_statement(f, def, true)) return 0;
        if (x.number_fault()) return f.refuse("");
        x.TXT_str_scan_eoln();
    }
    if (def.texture == 0 || !(def.scale_x > 0) || !(def.scale_y > 0)) return 0;
    out = def;
    return 1;
}

int REN_read_draped_poly(int lon, int lat, const std::string& path, REN_draped_poly_def& def)
{
    (void)lon;
    (void)lat;
    xmap_class x(path);
    return read_draped_poly(x, path, def);
}

int REN_read_draped_poly_data(int lon, int lat, const std::string& path, const unsigned char* data,
                              size_t size, REN_draped_poly_def& def)
{
    (void)lon;
    (void)lat;
    xmap_class x;
    x.use_memory(data, size);
    return read_draped_poly(x, path, def);
}
