#include "lights/light_defs.h"

#include "lights/light_draw.h"

#include "foundation/globals.h"
#include "foundation/paths.h"
#include "foundation/xmap.h"
#include "gfx/texture_manager.h"

#include <cstring>

REN_light_table g_light_info;

int32_t REN_lightinfo_int(const REN_lightinfo& l, int i)
{
    int32_t v;
    std::memcpy(&v, &l.w[i - 1], sizeof v);
    return v;
}

void REN_lightinfo_set_int(REN_lightinfo& l, int i, int32_t value)
{
    std::memcpy(&l.w[i - 1], &value, sizeof value);
}

// The light texture: loaded at once, into an automatic slot; a missing file
// is an alert, as for every file of the installation.
static int load_light_texture(const std::string& path)
{
    const int flags = 5 | tex_flag_mipmap | tex_flag_no_scale | tex_flag_keep; // 0x28D
    return tman.load_texture(tex_fail_fatal, 0, flags, tex_load_now, path);
}

void REN_lights_init_from_disk(const std::string& path)
{
    g_light_info.defs.clear();
    xmap_class file(path);
    if (!file.begin()) return;
    REN_lights_read(file.begin(), (size_t)(file.end() - file.begin()), path, load_light_texture);
}

// The folder of a file: its path up to and including the last separator,
// searched from the second-last character down to the second one; empty
// when there is none.
static std::string folder_of(const std::string& path)
{
    for (size_t i = path.size() >= 2 ? path.size() - 2 : 0; i >= 1 && i < path.size(); --i)
        if (path[i] == ':' || path[i] == '/' || path[i] == '\\') return path.substr(0, i + 1);
    return std::string();
}

// A division count becomes the step of one cell; a count of 0 or below
// would divide by zero or turn the texture around, so the step stays 0.
static float division_step(int count, const char* keyword, const std::string& path)
{
    if (count > 0) return 1.0f / (float)count;
    xer << path << ": " << keyword << " " << count
        << " is no cell count; the cells of the light texture stay empty.\n";
    return 0.0f;
}

int REN_lights_read(const unsigned char* data, size_t size, const std::string& path,
                    REN_light_texture_loader load_texture)
{
    g_light_info.defs.clear();
    xmap_class x;
    x.name = path;
    x.use_memory(data, size);
    static const int versions[] = {850, 0};
    if (!x.check_file(file_kind_text, versions, "LIGHT_SPECS")) return 0;

    REN_light_table& t = g_light_info;
    const std::string folder = folder_of(path);
    // A statement with a word taken for a number is logged, naming its line,
    // and left out: the values before it stay.
    auto number_fault = [&]() {
        if (!x.number_fault()) return false;
        xer << path << ": line " << x.line_of(x.number_fault()) << ": " << x.number_fault_text()
            << " The statement is left out.\n";
        x.clear_number_fault();
        return true;
    };
    // A light kept under its name, unless a value of its line was no number.
    auto keep = [&](const std::string& name, const REN_lightinfo& l) {
        if (!number_fault()) t.defs[name] = l;
    };
    while (!x.at_end()) {
        REN_lightinfo l = {};
        std::string name;
        auto word = [&l](int i) -> float& { return REN_lightinfo_word(l, i); };
        // Every light kind but the custom one reads the same twelve reals.
        auto read_twelve = [&]() {
            static const int order[12] = {4, 5, 6, 9, 7, 8, 10, 11, 12, 13, 14, 15};
            for (int i = 0; i < 12; ++i)
                word(order[i]) = x.TXT_flt_scan();
            word(10) *= t.x_step;
            word(11) *= t.y_step;
        };
        auto read_ground = [&](float reversed) {
            x.TXT_str_scan_space(&name);
            l.kind = light_kind_ground;
            word(8) = x.TXT_flt_scan();
            word(10) = x.TXT_flt_scan() * t.x_step;
            word(11) = x.TXT_flt_scan() * t.y_step;
            word(12) = t.x_step;
            word(13) = t.y_step;
            word(14) = reversed;
            keep(name, l);
        };

        if (x.TXT_str_scan_match("TEXTURE", 0)) {
            std::string file;
            x.TXT_str_scan_space(&file);
            const std::string tex = folder + file;
            if (data_path_allowed(tex))
                t.texture = load_texture(tex);
            else
                xer << path << ": the light texture \"" << file
                    << "\" lies outside the install folder.\n";
        } else if (x.TXT_str_scan_match("LIGHT_PARAMS", 0)) {
            const float decay = x.TXT_flt_scan();
            const float intensity = x.TXT_flt_scan();
            const float least = x.TXT_flt_scan();
            if (!number_fault()) {
                light_decay_exponent.value = decay;
                light_intensity_scale.value = intensity;
                light_minimum_size.value = least;
            }
        } else if (x.TXT_str_scan_match("X_DIVISIONS", 0)) {
            const int count = x.TXT_int_scan();
            if (!number_fault()) t.x_step = division_step(count, "X_DIVISIONS", path);
        } else if (x.TXT_str_scan_match("Y_DIVISIONS", 0)) {
            const int count = x.TXT_int_scan();
            if (!number_fault()) t.y_step = division_step(count, "Y_DIVISIONS", path);
        } else if (x.TXT_str_scan_match("LIGHT_FLASHING", 0)) {
            x.TXT_str_scan_space(&name);
            l.kind = light_kind_flashing;
            read_twelve();
            keep(name, l);
        } else if (x.TXT_str_scan_match("LIGHT_DIRECTIONAL", 0)) {
            x.TXT_str_scan_space(&name);
            l.kind = light_kind_directional;
            read_twelve();
            keep(name, l);
        } else if (x.TXT_str_scan_match("LIGHT_GROUND", 0)) {
            read_ground(0.0f);
        } else if (x.TXT_str_scan_match("LIGHT_GROUND_REV", 0)) {
            read_ground(1.0f);
        } else if (x.TXT_str_scan_match("LIGHT_ANIMATION", 0)) {
            x.TXT_str_scan_space(&name);
            l.kind = light_kind_custom;
            REN_lightinfo_set_int(l, 5, t.texture);
            REN_lightinfo_set_int(l, 6, x.TXT_int_scan());
            for (int i = 7; i <= 11; ++i)
                word(i) = x.TXT_flt_scan();
            word(12) = x.TXT_flt_scan() * t.x_step;
            word(13) = x.TXT_flt_scan() * t.y_step;
            word(14) = word(12) + t.x_step;
            word(15) = word(13) + t.y_step;
            x.TXT_str_scan_space(); // the last word of the line means nothing here
            keep(name, l);
        }
        x.TXT_str_scan_eoln();
    }
    return 1;
}

int REN_lights_get_light_def_by_name(const std::string& name, REN_lightinfo* out)
{
    auto it = g_light_info.defs.find(name);
    if (it == g_light_info.defs.end()) return light_kind_none;
    *out = it->second;
    return it->second.kind;
}

int REN_lights_get_fast_tex_ref()
{
    return g_light_info.texture;
}
