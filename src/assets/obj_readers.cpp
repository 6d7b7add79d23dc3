// The object file readers, one per version. Each turns the body of a file
// into calls of the command builder, and refuses a file whose counts,
// offsets or nesting would reach outside the model's own data, or that holds
// a number no float can hold (a model would keep it as infinity).

#include "assets/obj_model.h"

#include "assets/layer_numbers.h"
#include "foundation/globals.h"
#include "foundation/xmap.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

const obj_group_name kGroupNames[] = {
    {"terrain", layer_terrain, layer_terrain},
    {"beaches", layer_beaches, layer_beaches},
    {"shoulders", 70, 90},
    {"taxiways", 100, 1000},
    {"runways", 1100, 1900},
    {"markings", layer_markings, layer_markings},
    {"airports", layer_airports_first, layer_airports_last},
    {"roads", layer_roads, layer_roads},
    {"objects", layer_objects, layer_objects},
    {"light_objects", layer_light_objects, layer_light_objects},
    {"cars", layer_cars, layer_cars},
    {nullptr, 0, 2000},
};

// Deepest nesting of ANIM_begin blocks that the drawing's animation stack holds.
static const int obj_anim_stack = 100;

// [SECTION] Shared helpers

static bool is_token_end(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0;
}

// The decimal number with an exponent that starts at p ("1e39", "-2.5E+3"),
// as a word, or "" for any other word.
static std::string exponent_number(const unsigned char* p, const unsigned char* end)
{
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    const unsigned char* const start = p;
    auto digits = [&p, end] {
        const unsigned char* const first = p;
        while (p < end && *p >= '0' && *p <= '9')
            ++p;
        return p - first;
    };
    if (p < end && (*p == '-' || *p == '+')) ++p;
    long n = digits();
    if (p < end && *p == '.') {
        ++p;
        n += digits();
    }
    if (n == 0 || p >= end || (*p != 'e' && *p != 'E')) return std::string();
    ++p;
    if (p < end && (*p == '-' || *p == '+')) ++p;
    if (digits() == 0 || (p < end && !is_token_end(*p))) return std::string();
    return std::string((const char*)start, (size_t)(p - start));
}

// Fills the refusal with its reason and the line (from 1) that holds at. A
// word taken for a number before it is the reason instead, with its line:
// what followed from it (a count) is no fault of its own. A number with an
// exponent where the reader takes none says so: the fault is the exponent,
// not the number's size.
static int refuse(obj_refusal* why, xmap_class* x, const unsigned char* at, const std::string& r)
{
    if (x->number_fault()) {
        at = x->number_fault();
        const std::string word = exponent_number(at, x->end());
        if (!word.empty() && std::string(x->number_fault_verdict()) == "is not a number.")
            why->reason =
                "\"" + word + "\" is not a number: numbers in this file take no exponent.";
        else
            why->reason = x->number_fault_text();
    } else {
        why->reason = r;
    }
    why->line = x->line_of(at);
    return 0;
}

// 1 when every number read was one; else 0, refused naming the first word
// that was taken for a number and its line.
static int numbers_taken(obj_refusal* why, xmap_class* x)
{
    return x->number_fault() ? refuse(why, x, nullptr, std::string()) : 1;
}

// The keyword at the cursor, found in a table of words. Returns its entry's
// index and moves past it, or −1. A bare keyword may end its line; any
// other must be followed by a blank or a tab.
struct obj_keyword {
    const char* word;
    bool bare;
};
static int match_keyword(xmap_class* x, const obj_keyword* table, int n)
{
    const unsigned char* p = x->cursor();
    while (p < x->end() && (*p == ' ' || *p == '\t'))
        ++p;
    const unsigned char* q = p;
    while (q < x->end() && !is_token_end(*q))
        ++q;
    const size_t len = (size_t)(q - p);
    for (int k = 0; k < n; ++k)
        if (std::strlen(table[k].word) == len && std::memcmp(table[k].word, p, len) == 0)
            return x->TXT_str_scan_match(table[k].word, table[k].bare) ? k : -1;
    return -1;
}

// Reads n numbers (exponents allowed) that may be spread over lines.
// False when the data ends before the last of them.
static bool read_spread(xmap_class* x, float* out, int n)
{
    for (int i = 0; i < n; ++i) {
        x->TXT_prv_scan();
        if (x->at_end()) return false;
        out[i] = x->TXT_flt_scan_sci();
    }
    return true;
}

// "ATTR_reset": the attributes back to where a level starts, except the
// texturing, blending and alpha cut-off.
static void attr_reset(obj_command_builder* b)
{
    b->accum_attr(obj_op_shade_smooth);
    b->accum_attr(obj_op_depth);
    b->accum_attr(obj_op_cull);
    b->accum_attr3(obj_op_diffuse, 1, 1, 1);
    b->accum_attr3(obj_op_emission, 0, 0, 0);
    b->accum_attr1(obj_op_shiny, 0);
    b->accum_attr1(obj_op_poly_os, 0);
}

// [SECTION] Version 800

namespace
{

enum v8_key {
    k_vt,
    k_idx10,
    k_idx,
    k_tris,
    k_vline,
    k_vlight,
    k_lines,
    k_lights,
    k_texture,
    k_texture_lit,
    k_point_counts,
    k_no_hard,
    k_no_cockpit,
    k_cockpit,
    k_smoke_black,
    k_smoke_white,
    k_shade_flat,
    k_shade_smooth,
    k_ambient,
    k_diffuse,
    k_specular,
    k_emission,
    k_shiny,
    k_no_depth,
    k_depth,
    k_no_cull,
    k_cull,
    k_lod,
    k_poly_os,
    k_reset,
    k_weight,
    k_anim_begin,
    k_anim_end,
    k_anim_rotate,
    k_anim_trans,
    k_blend,
    k_light_custom,
    k_light_named,
    k_layer_group,
    k_hard,
    k_no_blend,
    k_anim_hide,
    k_anim_show,
    v8_key_count
};

// In the order of v8_key; the vertex and index lines, the most frequent,
// come first.
const obj_keyword v8_keywords[v8_key_count] = {
    {"VT", false},
    {"IDX10", false},
    {"IDX", false},
    {"TRIS", false},
    {"VLINE", false},
    {"VLIGHT", false},
    {"LINES", false},
    {"LIGHTS", false},
    {"TEXTURE", false},
    {"TEXTURE_LIT", false},
    {"POINT_COUNTS", false},
    {"ATTR_no_hard", true},
    {"ATTR_no_cockpit", true},
    {"ATTR_cockpit", true},
    {"smoke_black", false},
    {"smoke_white", false},
    {"ATTR_shade_flat", true},
    {"ATTR_shade_smooth", true},
    {"ATTR_ambient_rgb", false},
    {"ATTR_diffuse_rgb", false},
    {"ATTR_specular_rgb", false},
    {"ATTR_emission_rgb", false},
    {"ATTR_shiny_rat", false},
    {"ATTR_no_depth", true},
    {"ATTR_depth", true},
    {"ATTR_no_cull", true},
    {"ATTR_cull", true},
    {"ATTR_LOD", false},
    {"ATTR_poly_os", false},
    {"ATTR_reset", true},
    {"slung_load_weight", false},
    {"ANIM_begin", true},
    {"ANIM_end", true},
    {"ANIM_rotate", false},
    {"ANIM_trans", false},
    {"ATTR_blend", true},
    {"LIGHT_CUSTOM", false},
    {"LIGHT_NAMED", false},
    {"ATTR_layer_group", false},
    {"ATTR_hard", true},
    {"ATTR_no_blend", true},
    {"ANIM_hide", false},
    {"ANIM_show", false},
};

// A TRIS, LINES or LIGHTS range, checked against the final data once the
// whole file is read (an index may be written after the range that uses it).
struct v8_range {
    int key;
    int first;
    int count;
    const unsigned char* line;
};

} // namespace

static void read_floats(xmap_class* x, float* out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = x->TXT_flt_scan();
}

// The ranges against the index list, the pool and the light list as the
// file left them: every index a TRIS or LINES range draws must name a
// vertex of the pool, and a LIGHTS range must lie in the light list.
static int check_v8_ranges(const std::vector<v8_range>& ranges, obj_mod_struct* m, xmap_class* x,
                           obj_refusal* why)
{
    for (const v8_range& r : ranges) {
        if (r.key == k_lights) {
            if ((int64_t)r.first + r.count > (int64_t)m->lights.size())
                return refuse(why, x, r.line, "LIGHTS range outside the light list");
            continue;
        }
        // A later POINT_COUNTS may have shortened the index list.
        if ((int64_t)r.first + r.count > (int64_t)m->indices.size())
            return refuse(why, x, r.line, "range outside the index list");
        const int limit = r.key == k_tris ? m->pool.num_st : m->pool.num_rgb;
        for (int i = r.first; i < r.first + r.count; ++i)
            if (m->indices[i] < 0 || m->indices[i] >= limit)
                return refuse(why, x, r.line,
                              r.key == k_tris ? "TRIS index outside the vertex pool"
                                              : "LINES index outside the line vertices");
    }
    return 1;
}

int build_obs_v8(obj_command_builder* b, obj_mod_struct* m, xmap_class* x, obj_refusal* why)
{
    int64_t declared[4] = {0, 0, 0, 0}; // textured, line vertices, lights, indices
    int counter[4] = {0, 0, 0, 0};
    int tex_attr = obj_op_tex_normal;
    obj_animation_struct anim;
    std::vector<v8_range> ranges;
    std::vector<const unsigned char*> open_anims; // the lines of open ANIM_begin blocks

    while (!x->at_end()) {
        const unsigned char* line = x->cursor();
        const int key = match_keyword(x, v8_keywords, v8_key_count);
        bool stop = false;
        float v[12];
        switch (key) {
        case k_vt:
            if ((stop = counter[0] >= declared[0])) break;
            read_floats(x, v, 8);
            m->pool.set_nth_st(counter[0]++, v);
            break;
        case k_vline:
            if ((stop = counter[1] >= declared[1])) break;
            read_floats(x, v, 6);
            m->pool.set_nth_rgb(counter[1]++, v);
            break;
        case k_vlight:
            if ((stop = counter[2] >= declared[2])) break;
            read_floats(x, v, 6);
            b->accum_lite_old(v, 1);
            ++counter[2];
            break;
        case k_idx:
            if ((stop = counter[3] >= declared[3])) break;
            m->indices[counter[3]++] = x->TXT_int_scan();
            break;
        case k_idx10:
            if ((stop = counter[3] >= declared[3])) break;
            if (counter[3] + 10 > declared[3])
                return refuse(why, x, line, "IDX10 writes past the declared index count");
            for (int i = 0; i < 10; ++i)
                m->indices[counter[3]++] = x->TXT_int_scan();
            break;
        case k_tris:
        case k_lines:
        case k_lights: {
            const int first = x->TXT_int_scan(), count = x->TXT_int_scan();
            const int64_t limit = key == k_lights ? INT32_MAX : (int64_t)m->indices.size();
            if (first < 0 || count < 0 || (int64_t)first + count > limit)
                return refuse(
                    why, x, line,
                    std::string(v8_keywords[key].word) +
                        (key == k_lights ? " range is negative" : " range outside the index list"));
            ranges.push_back({key, first, count, line});
            if (key == k_tris) {
                b->accum_attr(tex_attr);
                b->accum_tri_idx(first, count);
            } else if (key == k_lines) {
                b->accum_attr(obj_op_tex_none);
                b->accum_line_idx(first, count);
            } else {
                b->accum_lite_old_idx(first, count);
            }
            break;
        }
        case k_texture:
        case k_texture_lit: {
            std::string name;
            x->TXT_str_scan_space(&name);
            if (key == k_texture)
                b->set_texture(name, false);
            else
                b->set_texture_lit(name);
            if (!b->refused.empty()) return refuse(why, x, line, b->refused);
            break;
        }
        case k_point_counts: {
            int64_t c[4];
            for (int64_t& n : c)
                n = x->TXT_int_scan();
            // Each vertex, light and ten indices take a line of at least
            // "VT ", "VLINE ", "VLIGHT " or "IDX10 " and a line end: counts
            // the rest of the file could never fill are no counts at all.
            const int64_t need = 4 * c[0] + 7 * c[1] + 8 * c[2] + 7 * ((c[3] + 9) / 10);
            if (c[0] < 0 || c[1] < 0 || c[2] < 0 || c[3] < 0 || need > x->end() - x->cursor())
                return refuse(why, x, line, "POINT_COUNTS larger than the file can hold");
            std::copy(c, c + 4, declared);
            m->pool.set_counts((int)c[0], (int)c[1]);
            m->lights.reserve((size_t)c[2]);
            m->indices.resize((size_t)c[3], 0);
            break;
        }
        case k_no_hard:
            b->hard = 0;
            b->surface = 12;
            break;
        case k_no_cockpit:
        case k_cockpit:
            tex_attr = key == k_cockpit ? obj_op_tex_cockpit : obj_op_tex_normal;
            b->accum_attr(tex_attr);
            break;
        case k_smoke_black:
        case k_smoke_white:
            read_floats(x, v, 4);
            b->cmd_accum4(key == k_smoke_black ? obj_op_smoke_black : obj_op_smoke_white, v[0],
                          v[1], v[2], v[3]);
            break;
        case k_shade_flat:
            b->accum_attr(obj_op_shade_flat);
            break;
        case k_shade_smooth:
            b->accum_attr(obj_op_shade_smooth);
            break;
        case k_ambient:
        case k_specular:
            read_floats(x, v, 3);
            break;
        case k_diffuse:
        case k_emission:
            read_floats(x, v, 3);
            b->accum_attr3(key == k_diffuse ? obj_op_diffuse : obj_op_emission, v[0], v[1], v[2]);
            break;
        case k_shiny:
            b->accum_attr1(obj_op_shiny, x->TXT_flt_scan());
            break;
        case k_no_depth:
            b->accum_attr(obj_op_no_depth);
            break;
        case k_depth:
            b->accum_attr(obj_op_depth);
            break;
        case k_no_cull:
            b->accum_attr(obj_op_no_cull);
            break;
        case k_cull:
            b->accum_attr(obj_op_cull);
            break;
        case k_lod:
            if (!open_anims.empty())
                return refuse(why, x, open_anims.back(), "ANIM_begin without ANIM_end in its LOD");
            read_floats(x, v, 2);
            b->stop_lod();
            b->start_lod(v[0], v[1]);
            break;
        case k_poly_os:
            b->accum_attr1(obj_op_poly_os, x->TXT_flt_scan());
            break;
        case k_reset:
            attr_reset(b);
            break;
        case k_weight:
            m->weight = x->TXT_flt_scan();
            break;
        case k_anim_begin:
            if ((int)open_anims.size() >= obj_anim_stack)
                return refuse(why, x, line, "ANIM_begin nested deeper than 100");
            open_anims.push_back(line);
            b->accum_animation(obj_op_anim_begin, nullptr);
            break;
        case k_anim_end:
            if (open_anims.empty()) return refuse(why, x, line, "ANIM_end without ANIM_begin");
            open_anims.pop_back();
            b->accum_animation(obj_op_anim_end, nullptr);
            break;
        case k_anim_rotate:
            read_floats(x, anim.xyz1, 3);
            anim.r1 = x->TXT_flt_scan();
            anim.r2 = x->TXT_flt_scan();
            anim.v1 = x->TXT_flt_scan();
            anim.v2 = x->TXT_flt_scan();
            x->TXT_str_scan_space();
            b->accum_animation(obj_op_anim_rotate, &anim);
            break;
        case k_anim_trans:
            read_floats(x, anim.xyz1, 3);
            read_floats(x, anim.xyz2, 3);
            anim.v1 = x->TXT_flt_scan();
            anim.v2 = x->TXT_flt_scan();
            x->TXT_str_scan_space();
            b->accum_animation(obj_op_anim_trans, &anim);
            break;
        case k_anim_hide:
        case k_anim_show:
            anim.v1 = x->TXT_flt_scan();
            anim.v2 = x->TXT_flt_scan();
            x->TXT_str_scan_space();
            b->accum_animation(key == k_anim_hide ? obj_op_anim_hide : obj_op_anim_show, &anim);
            break;
        case k_blend:
            b->accum_attr(obj_op_blend);
            break;
        case k_light_custom: {
            REN_lightinfo l = {};
            l.kind = light_kind_custom;
            read_floats(x, &REN_lightinfo_word(l, 1), 3);
            REN_lightinfo_set_int(l, 5, m->tex_day);
            REN_lightinfo_set_int(l, 6, 1);
            read_floats(x, &REN_lightinfo_word(l, 7), 9);
            x->TXT_str_scan_space();
            b->accum_lite(&l);
            break;
        }
        case k_light_named: {
            std::string name;
            x->TXT_str_scan_space(&name);
            read_floats(x, v, 3);
            REN_lightinfo l = {};
            if (REN_lights_get_light_def_by_name(name, &l)) {
                REN_lightinfo_word(l, 1) = v[0];
                REN_lightinfo_word(l, 2) = v[1];
                REN_lightinfo_word(l, 3) = v[2];
                b->accum_lite(&l);
            } else {
                // The object still loads, without this light.
                xer << "Object " << b->path << ": no light definition named '" << name << "'\n";
            }
            break;
        }
        case k_layer_group: {
            std::string name;
            x->TXT_str_scan_space(&name);
            const int offset = x->TXT_int_scan();
            m->layer_group = layer_objects;
            for (const obj_group_name* g = kGroupNames; g->name; ++g)
                if (name == g->name)
                    m->layer_group = obj_layer_moved(offset <= 0 ? g->first : g->last, offset);
            break;
        }
        case k_hard:
            x->TXT_str_scan_space();
            break;
        case k_no_blend: {
            const float cut = x->TXT_flt_scan();
            b->accum_attr1(obj_op_no_blend, cut == 0.0f ? 0.5f : cut);
            break;
        }
        default:
            break;
        }
        if (stop) break;
        x->TXT_str_scan_eoln();
    }
    if (!numbers_taken(why, x)) return 0;
    if (!open_anims.empty())
        return refuse(why, x, open_anims.back(), "ANIM_begin without ANIM_end in its LOD");
    return check_v8_ranges(ranges, m, x, why);
}

// [SECTION] Versions 700 and 2

// The first body line of a legacy file names its texture.
static int read_legacy_texture(obj_command_builder* b, xmap_class* x, obj_refusal* why)
{
    const unsigned char* line = x->cursor();
    std::string name;
    x->TXT_str_scan_space(&name);
    x->TXT_str_scan_eoln();
    b->set_texture(name, true);
    if (!b->refused.empty()) return refuse(why, x, line, b->refused);
    return 1;
}

// Appends textured vertices (x, y, z, s, t); false when the data ends first.
static bool read_st_vertices(xmap_class* x, obj_mod_struct* m, int n, int* out)
{
    for (int i = 0; i < n; ++i) {
        float r[5];
        if (!read_spread(x, r, 5)) return false;
        const float v[8] = {r[0], r[1], r[2], 0, 0, 0, r[3], r[4]};
        out[i] = m->pool.append_st(v);
    }
    return true;
}

// Triangles by 1-based positions in the primitive's vertex list.
static void tri(obj_command_builder* b, const int* vtx, int i, int j, int k)
{
    const int t[3] = {vtx[i - 1], vtx[j - 1], vtx[k - 1]};
    b->accum_tri(t, true);
}

// Starts a textured primitive: texturing attribute, hard flag, surface 12.
static void begin_textured(obj_command_builder* b, int tex_op, int hard)
{
    b->accum_attr(tex_op);
    b->hard = hard;
    b->surface = 12;
}

namespace
{

enum v7_key {
    k7_tri,
    k7_quad,
    k7_quad_hard,
    k7_quad_movie,
    k7_quad_cockpit,
    k7_polygon,
    k7_tri_fan,
    k7_tri_strip,
    k7_quad_strip,
    k7_light,
    k7_line,
    k7_smoke_black,
    k7_smoke_white,
    k7_shade_flat,
    k7_attr_shade_flat,
    k7_shade_smooth,
    k7_attr_shade_smooth,
    k7_ambient,
    k7_specular,
    k7_difuse,
    k7_diffuse,
    k7_emission,
    k7_shiny,
    k7_no_depth,
    k7_depth,
    k7_no_cull,
    k7_cull,
    k7_lod,
    k7_poly_os,
    k7_reset,
    k7_weight,
    k7_end,
    v7_key_count
};

// Every version 700 keyword must be followed by a blank or a tab.
const obj_keyword v7_keywords[v7_key_count] = {
    {"tri", false},
    {"quad", false},
    {"quad_hard", false},
    {"quad_movie", false},
    {"quad_cockpit", false},
    {"polygon", false},
    {"tri_fan", false},
    {"tri_strip", false},
    {"quad_strip", false},
    {"light", false},
    {"line", false},
    {"smoke_black", false},
    {"smoke_white", false},
    {"shade_flat", false},
    {"ATTR_shade_flat", false},
    {"shade_smooth", false},
    {"ATTR_shade_smooth", false},
    {"ATTR_ambient_rgb", false},
    {"ATTR_specular_rgb", false},
    {"ATTR_difuse_rgb", false},
    {"ATTR_diffuse_rgb", false},
    {"ATTR_emission_rgb", false},
    {"ATTR_shiny_rat", false},
    {"ATTR_no_depth", false},
    {"ATTR_depth", false},
    {"ATTR_no_cull", false},
    {"ATTR_cull", false},
    {"ATTR_LOD", false},
    {"ATTR_poly_os", false},
    {"ATTR_reset", false},
    {"slung_load_weight", false},
    {"end", false},
};

} // namespace

int build_obs_v7(obj_command_builder* b, obj_mod_struct* m, xmap_class* x, obj_refusal* why)
{
    if (!read_legacy_texture(b, x, why)) return 0;
    std::vector<int> vtx;
    while (!x->at_end()) {
        const unsigned char* line = x->cursor();
        const int key = match_keyword(x, v7_keywords, v7_key_count);
        float v[6];
        auto attr_floats = [x, &v](int n) {
            for (int i = 0; i < n; ++i)
                v[i] = x->TXT_flt_scan_sci();
        };
        // The vertices of a primitive: the count is what the data holds,
        // never more.
        auto vertices = [&](int n) {
            vtx.resize((size_t)n);
            if (read_st_vertices(x, m, n, vtx.data())) return true;
            refuse(why, x, line,
                   std::string(v7_keywords[key].word) + " vertices run past the end of the file");
            return false;
        };
        switch (key) {
        case k7_tri:
            begin_textured(b, obj_op_tex_normal, 0);
            if (!vertices(3)) return 0;
            tri(b, vtx.data(), 1, 2, 3);
            break;
        case k7_quad:
        case k7_quad_hard:
        case k7_quad_movie:
        case k7_quad_cockpit:
            begin_textured(b,
                           key == k7_quad_movie     ? obj_op_tex_movie
                           : key == k7_quad_cockpit ? obj_op_tex_cockpit
                                                    : obj_op_tex_normal,
                           key == k7_quad_hard);
            if (!vertices(4)) return 0;
            tri(b, vtx.data(), 1, 2, 3);
            tri(b, vtx.data(), 1, 3, 4);
            break;
        case k7_polygon:
        case k7_tri_fan:
        case k7_tri_strip:
        case k7_quad_strip: {
            const int n = std::max(0, x->TXT_int_scan());
            begin_textured(b, obj_op_tex_normal, 0);
            // Read one vertex at a time so that a count larger than the
            // file stops at its end instead of sizing anything by it.
            vtx.clear();
            for (int i = 0; i < n; ++i) {
                int one;
                if (!read_st_vertices(x, m, 1, &one))
                    return refuse(why, x, line,
                                  std::string(v7_keywords[key].word) +
                                      " count runs past the end of the file");
                vtx.push_back(one);
            }
            if (key == k7_tri_strip) {
                for (int k = 1; k <= n - 2; ++k)
                    k % 2 ? tri(b, vtx.data(), k, k + 1, k + 2)
                          : tri(b, vtx.data(), k, k + 2, k + 1);
            } else if (key == k7_quad_strip) {
                for (int k = 0; k < n / 2 - 1; ++k) {
                    tri(b, vtx.data(), 2 * k + 1, 2 * k + 2, 2 * k + 3);
                    tri(b, vtx.data(), 2 * k + 2, 2 * k + 4, 2 * k + 3);
                }
            } else {
                for (int k = 2; k <= n - 1; ++k)
                    tri(b, vtx.data(), 1, k, k + 1);
            }
            break;
        }
        case k7_light:
        case k7_line: {
            const int n = key == k7_light ? 1 : 2;
            float c[2][6];
            for (int i = 0; i < n; ++i) {
                if (!read_spread(x, c[i], 6))
                    return refuse(why, x, line,
                                  std::string(v7_keywords[key].word) +
                                      " vertices run past the end of the file");
                for (int k = 3; k < 6; ++k)
                    c[i][k] *= 0.1f;
            }
            if (key == k7_light) {
                b->accum_lite_old(c[0], 0);
            } else {
                b->accum_attr(obj_op_tex_none);
                const int l[2] = {m->pool.append_rgb(c[0]), m->pool.append_rgb(c[1])};
                b->accum_line(l);
            }
            break;
        }
        case k7_smoke_black:
        case k7_smoke_white:
            attr_floats(4);
            b->cmd_accum4(key == k7_smoke_black ? obj_op_smoke_black : obj_op_smoke_white, v[0],
                          v[1], v[2], v[3]);
            break;
        case k7_shade_flat:
        case k7_attr_shade_flat:
            b->accum_attr(obj_op_shade_flat);
            break;
        case k7_shade_smooth:
        case k7_attr_shade_smooth:
            b->accum_attr(obj_op_shade_smooth);
            break;
        case k7_ambient:
        case k7_specular:
            attr_floats(3);
            break;
        case k7_difuse:
        case k7_diffuse:
        case k7_emission:
            attr_floats(3);
            b->accum_attr3(key == k7_emission ? obj_op_emission : obj_op_diffuse, v[0], v[1], v[2]);
            break;
        case k7_shiny:
            b->accum_attr1(obj_op_shiny, x->TXT_flt_scan_sci());
            break;
        case k7_no_depth:
            b->accum_attr(obj_op_no_depth);
            break;
        case k7_depth:
            b->accum_attr(obj_op_depth);
            break;
        case k7_no_cull:
            b->accum_attr(obj_op_no_cull);
            break;
        case k7_cull:
            b->accum_attr(obj_op_cull);
            break;
        case k7_lod:
            attr_floats(2);
            b->stop_lod();
            b->start_lod(v[0], v[1]);
            break;
        case k7_poly_os:
            b->accum_attr1(obj_op_poly_os, x->TXT_flt_scan_sci());
            break;
        case k7_reset:
            attr_reset(b);
            break;
        case k7_weight:
            m->weight = x->TXT_flt_scan_sci();
            break;
        case k7_end:
            return numbers_taken(why, x);
        default:
            break;
        }
        x->TXT_str_scan_eoln();
    }
    return numbers_taken(why, x);
}

// Does a number start at the cursor (after blanks and line ends)?
static bool number_follows(xmap_class* x)
{
    x->TXT_prv_scan();
    const unsigned char* p = x->cursor();
    if (p < x->end() && (*p == '-' || *p == '+')) ++p;
    if (p < x->end() && *p == '.') ++p;
    return p < x->end() && *p >= '0' && *p <= '9';
}

int build_obs_v2(obj_command_builder* b, obj_mod_struct* m, xmap_class* x, obj_refusal* why)
{
    if (!read_legacy_texture(b, x, why)) return 0;
    while (number_follows(x)) {
        const unsigned char* line = x->cursor();
        const int64_t rec = x->TXT_int_scan();
        auto past_end = [&]() {
            return refuse(why, x, line,
                          "record " + std::to_string(rec) + " runs past the end of the file");
        };
        if (rec == 0 || rec == 99) break;
        if (rec == 1 || rec == 2) {
            // A light or a line: the colour (0 to 10), then its vertices.
            const int n = (int)rec;
            float rgb[3], p[2][6];
            if (!read_spread(x, rgb, 3)) return past_end();
            for (int i = 0; i < n; ++i) {
                if (!read_spread(x, p[i], 3)) return past_end();
                for (int k = 0; k < 3; ++k)
                    p[i][3 + k] = rgb[k] * 0.1f;
            }
            if (rec == 1) {
                b->accum_lite_old(p[0], 0);
            } else {
                b->accum_attr(obj_op_tex_none);
                const int l[2] = {m->pool.append_rgb(p[0]), m->pool.append_rgb(p[1])};
                b->accum_line(l);
            }
        } else if (rec >= 3 && rec <= 8) {
            float st[4];
            for (float& f : st)
                f = x->TXT_flt_scan_sci();
            const float a = st[0], bb = st[1], c = st[2], d = st[3];
            x->TXT_str_scan_eoln();
            const int n = rec == 3 ? 3 : 4;
            // Texture corners: vertex 1 (b, d), 2 (b, c), 3 (a, c), 4 (a, d).
            const float s[4] = {bb, bb, a, a}, t[4] = {d, c, c, d};
            begin_textured(b, rec == 8 ? obj_op_tex_movie : obj_op_tex_normal, rec == 5);
            int vtx[4];
            float mean[3] = {0, 0, 0};
            for (int i = 0; i < n; ++i) {
                float p[3];
                if (!read_spread(x, p, 3)) return past_end();
                const float v[8] = {p[0], p[1], p[2], 0, 0, 0, s[i], t[i]};
                vtx[i] = m->pool.append_st(v);
                for (int k = 0; k < 3; ++k)
                    mean[k] += p[k] / 4;
            }
            tri(b, vtx, 1, 2, 3);
            if (n == 4) tri(b, vtx, 1, 3, 4);
            if (rec == 6 || rec == 7)
                b->cmd_accum4(rec == 6 ? obj_op_smoke_black : obj_op_smoke_white, mean[0], mean[1],
                              mean[2], 1.0f);
        } else if (rec <= -2) {
            // A strip: each line gives a vertex on either side.
            const int64_t lines = -rec;
            x->TXT_str_scan_eoln();
            begin_textured(b, obj_op_tex_normal, 0);
            int prev[2] = {0, 0};
            for (int64_t j = 0; j < lines; ++j) {
                float r[10];
                if (!read_spread(x, r, 10)) return past_end();
                x->TXT_str_scan_eoln();
                const float va[8] = {r[0], r[1], r[2], 0, 0, 0, r[6], r[8]};
                const float vb[8] = {r[3], r[4], r[5], 0, 0, 0, r[7], r[9]};
                const int cur[2] = {m->pool.append_st(va), m->pool.append_st(vb)};
                if (j > 0) {
                    const int t1[3] = {prev[0], prev[1], cur[0]};
                    const int t2[3] = {prev[1], cur[1], cur[0]};
                    b->accum_tri(t1, true);
                    b->accum_tri(t2, true);
                }
                prev[0] = cur[0], prev[1] = cur[1];
            }
            continue;
        } else {
            // Unknown records (and a strip of one line) skip their line and the next.
            begin_textured(b, obj_op_tex_normal, 0);
            x->TXT_str_scan_eoln();
        }
        x->TXT_str_scan_eoln();
    }
    return numbers_taken(why, x);
}
