#include "scenery/terrain_def.h"

#include "engine/yter.h"
#include "foundation/globals.h"
#include "foundation/paths.h"
#include "foundation/xmap.h"
#include "gfx/texture_manager.h"
#include "packages/resource_locate.h"
#include "packages/scenery_errors.h"

namespace
{

// Texture load flags of the image keywords: colour with alpha (5), colour
// (4) or one channel as alpha (3); the base, composite and lit textures
// repeat unless NOWRAP, the border is clamped unless WRAP.
const int ter_color_alpha = 5, ter_color = 4, ter_alpha = 3;

struct image_keyword {
    const char* word;
    int flags;
    int terrain_info_struct::*field;
    int sets_composite_flag;
};

const image_keyword image_keywords[] = {
    {"BASE_TEX", tex_flag_mipmap | ter_color_alpha, &terrain_info_struct::base_tex, 0},
    {"BASE_TEX_NOWRAP", tex_flag_clamp | tex_flag_mipmap | ter_color_alpha,
     &terrain_info_struct::base_tex, 0},
    {"COMPOSITE_TEX", tex_flag_mipmap | ter_color_alpha, &terrain_info_struct::composite_tex, 1},
    {"COMPOSITE_TEX_NOWRAP", tex_flag_clamp | tex_flag_mipmap | ter_color_alpha,
     &terrain_info_struct::composite_tex, 1},
    {"LIT_TEX", tex_flag_mipmap | ter_color, &terrain_info_struct::lit_tex, 0},
    {"LIT_TEX_NOWRAP", tex_flag_clamp | tex_flag_mipmap | ter_color, &terrain_info_struct::lit_tex,
     0},
    {"BORDER_TEX", tex_flag_clamp | tex_flag_mipmap | ter_alpha, &terrain_info_struct::border_tex,
     0},
    {"BORDER_TEX_WRAP", tex_flag_mipmap | ter_alpha, &terrain_info_struct::border_tex, 0},
};

// Keywords without arguments, and the flag each sets.
struct flag_keyword {
    const char* word;
    int flag;
};

const flag_keyword flag_keywords[] = {
    {"BASE_ALPHA_INVERT", terrain_flag_invert_base},
    {"COMPOSITE_ALPHA_INVERT", terrain_flag_invert_composite},
    {"COMPOSITE_BORDERS", terrain_flag_composite_borders},
};

// Fewer texture units than this and a composite texture can't be blended.
const int ter_composite_min_units = 3;

// One terrain file being read: its cursor, its name and its folder.
struct ter_reader {
    xmap_class& x;
    const std::string& path;
    std::string folder;
    terrain_info_struct& info;

    // Refuses the file: the report, and info back to the defaults.
    int refuse_image(const std::string& name)
    {
        DSF_NonFatalError(path.c_str(),
                          "Error, could not locate image for terrain (folder '%s', image '%s')",
                          folder.c_str(), name.c_str());
        info = terrain_info_struct();
        return 0;
    }
    // A value that is not a finite number; a word taken for one is named
    // after it, with its line. keyword may be null (any statement).
    int refuse_number(const char* keyword)
    {
        std::string why =
            keyword ? std::string("A ") + keyword + " value of the terrain is not a number."
                    : std::string();
        if (x.number_fault())
            why = "Line " + std::to_string(x.line_of(x.number_fault())) + ": " + why +
                  (why.empty() ? "" : " ") + x.number_fault_text();
        DSF_NonFatalError(path.c_str(), "%s", why.c_str());
        info = terrain_info_struct();
        return 0;
    }
    // The image named next on the line, loaded into an automatic slot.
    int load_image(const image_keyword& k)
    {
        std::string name, found;
        x.TXT_str_scan_space(&name);
        if (!name.empty()) DSF_LocateResourceSecondary(1, 2, folder, name, true, found);
        if (found.empty()) return refuse_image(name);
        info.*k.field = tman.load_texture(tex_fail_scenery, 0, k.flags, tex_load_deferred, found);
        if (k.sets_composite_flag) info.flags |= terrain_flag_composite;
        return 1;
    }
    // Size x and z of a projection, whole numbers stored as floats.
    void read_sizes(ogl_proj_struct& p)
    {
        p.s_size = (float)x.TXT_int_scan();
        p.t_size = (float)x.TXT_int_scan();
    }
    int read_angle(ogl_proj_struct& p, const char* keyword)
    {
        const float v[4] = {x.TXT_flt_scan(), x.TXT_flt_scan(), x.TXT_flt_scan(), x.TXT_flt_scan()};
        if (x.number_fault() || !xmap_all_finite({v[0], v[1], v[2], v[3]}))
            return refuse_number(keyword);
        p.normal[0] = v[0];
        p.normal[1] = v[1];
        p.normal[2] = v[2];
        p.angle = v[3];
        return 1;
    }
    int read_offset(ogl_proj_struct& p, const char* keyword)
    {
        const float ox = x.TXT_flt_scan(), oz = x.TXT_flt_scan();
        if (x.number_fault() || !xmap_all_finite({ox, oz})) return refuse_number(keyword);
        p.s_offset = ox;
        p.t_offset = oz;
        return 1;
    }
    // One command at the cursor; 0 when the file is refused. A line of any
    // other first word is left for the caller to skip.
    int command(bool& composite_projected)
    {
        for (const image_keyword& k : image_keywords)
            if (x.TXT_str_scan_match(k.word, 0)) return load_image(k);
        for (const flag_keyword& k : flag_keywords)
            if (x.TXT_str_scan_match(k.word, 1)) {
                info.flags |= k.flag;
                return 1;
            }
        if (x.TXT_str_scan_match("PROJECTED", 0)) {
            read_sizes(info.base_proj);
            info.projected = 1;
        } else if (x.TXT_str_scan_match("PROJECT_ANGLE", 0)) {
            return read_angle(info.base_proj, "PROJECT_ANGLE");
        } else if (x.TXT_str_scan_match("PROJECT_OFFSET", 0)) {
            return read_offset(info.base_proj, "PROJECT_OFFSET");
        } else if (x.TXT_str_scan_match("COMPOSITE_PROJECTED", 0)) {
            read_sizes(info.composite_proj);
            info.projected = 1;
            composite_projected = true;
        } else if (x.TXT_str_scan_match("COMPOSITE_PROJECT_ANGLE", 0)) {
            return read_angle(info.composite_proj, "COMPOSITE_PROJECT_ANGLE");
        } else if (x.TXT_str_scan_match("COMPOSITE_PROJECT_OFFSET", 0)) {
            return read_offset(info.composite_proj, "COMPOSITE_PROJECT_OFFSET");
        } else if (x.TXT_str_scan_match("NO_ALPHA", 1)) {
            info.no_alpha = 1;
        } else if (x.TXT_str_scan_match("WET", 1)) {
            info.surface = surf_water;
        } else if (x.TXT_str_scan_match("BUMPY", 0)) {
            const float f1 = x.TXT_flt_scan(), a1 = x.TXT_flt_scan();
            const float f2 = x.TXT_flt_scan(), a2 = x.TXT_flt_scan();
            // A wave that isn't a number would make every height under
            // this terrain one, and a new surface on every read.
            if (x.number_fault() || !xmap_all_finite({f1, a1, f2, a2}))
                return refuse_number("BUMPY");
            info.surface = yter.make_surface_code(f1, a1, f2, a2, 0.0f, 1, 1);
        } else if (x.TXT_str_scan_match("SURFACE", 0)) {
            std::string name;
            x.TXT_str_scan_space(&name);
            info.surface = yter.make_surface_code_from_name(name, info.surface);
        }
        return 1;
    }
};

int read_terrain(xmap_class& x, const std::string& path, terrain_info_struct& info)
{
    info = terrain_info_struct();
    static const int versions[] = {800, 0};
    if (!x.check_file(file_kind_text, versions, "TERRAIN")) return 0;
    ter_reader r{x, path, definition_folder(path), info};
    bool composite_projected = false;
    while (!x.at_end()) {
        if (!r.command(composite_projected)) return 0;
        if (x.number_fault()) return r.refuse_number(nullptr);
        x.TXT_str_scan_eoln(); // the rest of the line, and blank lines after it
    }
    if (info.base_tex == 0) {
        DSF_NonFatalError(path.c_str(), "Error, never got base texture, %s", path.c_str());
        info = terrain_info_struct();
        return 0;
    }
    if (info.projected && !composite_projected) info.composite_proj = info.base_proj;
    // Without a third unit the composite can't be blended: the terrain draws
    // its base texture alone, opaque. The composite stays loaded in its slot.
    if (ren.tex_units < ter_composite_min_units && info.composite_tex != 0) {
        info.no_alpha = 1;
        info.flags = 0;
        info.composite_tex = 0;
    }
    return 1;
}

} // namespace

int io_read_terrain(const std::string& path, terrain_info_struct& info)
{
    xmap_class x(path);
    return read_terrain(x, path, info);
}

int io_read_terrain_data(const std::string& path, const unsigned char* data, size_t size,
                         terrain_info_struct& info)
{
    xmap_class x;
    x.use_memory(data, size);
    return read_terrain(x, path, info);
}
