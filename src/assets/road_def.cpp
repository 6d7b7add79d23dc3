#include "assets/road_def.h"

#include "assets/obj_model.h"
#include "assets/receivers.h"
#include "foundation/alert.h"
#include "foundation/filesys.h"
#include "foundation/globals.h"
#include "foundation/paths.h"
#include "foundation/strutil.h"
#include "foundation/xmap.h"
#include "gfx/texture_manager.h"
#include "packages/resource_locate.h"
#include "packages/scenery_errors.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <set>

void RoadDef_t::Clear()
{
    road_types.clear();
    texture_names.clear();
    textures.clear();
    lit_textures.clear();
    lit_texture_names.clear();
    texture_offsets.clear();
    texture_bridge.clear();
    car_model_names.clear();
    car_models.clear();
}

bool RoadDef_t::UsesSameTex(int type1, int type2) const
{
    auto a = road_types.find(type1), b = road_types.find(type2);
    if (a == road_types.end() || b == road_types.end()) return false;
    const int ta = a->second.texture, tb = b->second.texture;
    // The reader refuses texture numbers outside the list; an edited
    // definition may still hold one, which selects no slot.
    if (ta < 0 || tb < 0 || (size_t)ta >= textures.size() || (size_t)tb >= textures.size())
        return ta == tb;
    return textures[(size_t)ta] == textures[(size_t)tb];
}

// [SECTION] Reading

// Road textures: mipmapped, at full resolution whatever the setting, RGB or
// RGBA as the file has it; the bit tex_flag_keep marks a texture that is not
// a bridge's. Lit textures are RGB.
static const int road_tex_flags = tex_flag_keep | tex_flag_no_scale | tex_flag_mipmap | 5;
static const int road_bridge_tex_flags = tex_flag_no_scale | tex_flag_mipmap | 5;
static const int road_lit_tex_flags = tex_flag_no_scale | tex_flag_mipmap | 4;

static int read_road(xmap_class& x, int lon, int lat, const std::string& path, RoadDef_t& out)
{
    static const int versions[] = {800, 0};
    if (!x.check_file(file_kind_text, versions, "ROADS")) {
        out.Clear();
        return 0;
    }
    // Read into a record of its own: a statement that can't be taken leaves
    // the caller's definition as it was.
    RoadDef_t def;
    const std::string folder = definition_folder(path);
    int current = 0;
    float scale = 1.0f;
    bool wired = false;
    // Road type -> the statement that set its texture number (or made it).
    std::map<int, const unsigned char*> type_statement;
    const unsigned char* statement = x.cursor();
    std::set<int> declared; // road types that had a ROAD_TYPE statement

    // One warning naming the file and the line refuses the whole file: a road
    // file opened in the editor must not end the program with unsaved work.
    auto refuse = [&](const std::string& why) {
        MACIBM_alert(0, "This road file can't be read.", path,
                     "Line " + std::to_string(x.line_of(statement)) + ": " + why, "",
                     ALERT_warning);
        return 0;
    };
    // A value that can be mended is mended after a scenery error report
    // (logged, and shown once per scenery package).
    auto mend = [&](const std::string& why) {
        __DSF_NonFatalError(__FILE__, __LINE__, DSF_SlashedPath(path).c_str(), "Line %d: %s",
                            x.line_of(statement), why.c_str());
    };
    auto road_type = [&]() -> RoadDef_t::RoadType& {
        if (!type_statement.count(current)) type_statement[current] = statement;
        return def.road_types[current];
    };
    // A name of a resource must stay within the install folder.
    auto name_allowed = [&](const std::string& name) {
        return name.empty() ||
               (name[0] != '/' && name[0] != '\\' && data_path_allowed(folder + name));
    };
    auto outside = [&](const std::string& name) {
        return refuse("The name " + name + " lies outside the install folder.");
    };

    while (!x.at_end()) {
        statement = x.cursor();
        int texture_kind = x.TXT_str_scan_match("TEXTURE", 0)          ? 1
                           : x.TXT_str_scan_match("TEXTURE_BRIDGE", 0) ? 2
                                                                       : 0;
        if (texture_kind) {
            const int offset = x.TXT_int_scan();
            if (x.number_fault()) return refuse(x.number_fault_text());
            std::string name;
            x.TXT_str_scan_space(&name);
            if (!name_allowed(name)) return outside(name);
            std::string found;
            DSF_LocateResourceSecondary(1, 4, folder, name, true, found);
            // Named from the install folder, in normal form: a name that
            // climbed above it was refused just before. The install folder
            // itself has no normal form to show; it is named as the line
            // gave it.
            if (found.empty()) {
                const std::string shown = normal_path(folder + name);
                return refuse("Error, could not locate image for terrain: " +
                              (shown.empty() ? name : shown));
            }
            def.texture_offsets.push_back(offset);
            def.texture_names.push_back(name);
            def.textures.push_back(tman.load_texture(
                tex_fail_scenery, 0, texture_kind == 1 ? road_tex_flags : road_bridge_tex_flags,
                tex_load_deferred, found));
            def.texture_bridge.push_back(texture_kind == 2);
        } else if (x.TXT_str_scan_match("SCALE", 0)) {
            scale = x.TXT_flt_scan();
            if (x.number_fault()) return refuse(x.number_fault_text());
            // The scale divides every s value after it.
            if (scale == 0 || !std::isfinite(scale)) return refuse("SCALE must not be 0.");
        } else if (x.TXT_str_scan_match("TEXTURE_LIT", 0)) {
            std::string name;
            x.TXT_str_scan_space(&name);
            int slot = 0;
            if (name != "//") {
                if (!name_allowed(name)) return outside(name);
                std::string found;
                DSF_LocateResourceSecondary(1, 4, folder, name, false, found);
                if (!found.empty())
                    slot = tman.load_texture(tex_fail_scenery, 0, road_lit_tex_flags,
                                             tex_load_deferred, found);
            }
            def.lit_texture_names.push_back(name);
            def.lit_textures.push_back(slot);
        } else if (x.TXT_str_scan_match("ROAD_TYPE", 0)) {
            current = x.TXT_int_scan();
            RoadDef_t::RoadType& t = def.road_types[current];
            type_statement[current] = statement;
            declared.insert(current);
            t.width = x.TXT_flt_scan();
            t.length = x.TXT_flt_scan();
            t.texture = x.TXT_int_scan();
            t.color_r = x.TXT_flt_scan();
            t.color_g = x.TXT_flt_scan();
            t.color_b = x.TXT_flt_scan();
            t.has_wires = 0;
            t.require_even = 0;
            t.show_level = 0;
            if (x.number_fault()) return refuse(x.number_fault_text());
            if (!xmap_all_finite({t.width, t.length, t.color_r, t.color_g, t.color_b}))
                return refuse("A ROAD_TYPE value is not a number.");
            if (!(t.width > 0)) return refuse("Road segment not greater than 0!");
            // The builder divides by the repeat length.
            if (t.length == 0) return refuse("A road type needs a texture repeat length.");
        } else if (x.TXT_str_scan_match("REQUIRE_EVEN", 1)) {
            road_type().require_even = 1;
        } else if (x.TXT_str_scan_match("SHOW_LEVEL", 0)) {
            road_type().show_level = x.TXT_int_scan();
        } else if (x.TXT_str_scan_match("WIRE", 0)) {
            RoadDef_t::WireSpec w;
            w.lod_near = x.TXT_flt_scan();
            w.lod_far = x.TXT_flt_scan();
            w.lat = x.TXT_flt_scan();
            w.height = x.TXT_flt_scan();
            w.droop = x.TXT_flt_scan();
            if (x.number_fault()) return refuse(x.number_fault_text());
            if (!xmap_all_finite({w.lod_near, w.lod_far, w.lat, w.height, w.droop}))
                return refuse("A WIRE value is not a number.");
            RoadDef_t::RoadType& t = road_type();
            t.wires.push_back(w);
            t.has_wires = 1;
            wired = true;
        } else if (x.TXT_str_scan_match("OBJECT", 0)) {
            RoadDef_t::ObjSpec o;
            x.TXT_str_scan_space(&o.name);
            o.lat = x.TXT_flt_scan();
            o.rotation = x.TXT_flt_scan();
            o.on_ground = x.TXT_int_scan() > 0;
            o.spacing = x.TXT_flt_scan();
            o.offset = x.TXT_flt_scan();
            if (x.number_fault()) return refuse(x.number_fault_text());
            if (!xmap_all_finite({o.lat, o.rotation, o.spacing, o.offset}))
                return refuse("An OBJECT value is not a number.");
            if (o.spacing > 0 && o.spacing < road_min_object_spacing)
                return refuse("OBJECT spacing " + std::to_string(o.spacing) +
                              " is below the least of 0.1 metres.");
            if (!name_allowed(o.name)) return outside(o.name);
            std::string found;
            DSF_LocateResourceSecondary(3, 4, folder, o.name, true, found);
            if (!found.empty()) o.model = build_obs(found, 0, 0, 0);
            if (!o.model) return refuse("Unable to locate object definition: " + o.name);
            road_type().objects.push_back(o);
        } else {
            const int segment_kind = x.TXT_str_scan_match("SEGMENT", 0)        ? 1
                                     : x.TXT_str_scan_match("SEGMENT_HARD", 0) ? 2
                                                                               : 0;
            if (segment_kind) {
                RoadDef_t::SegPart s;
                s.lod_near = x.TXT_flt_scan();
                s.lod_far = x.TXT_flt_scan();
                s.lat1 = x.TXT_flt_scan();
                s.height1 = x.TXT_flt_scan();
                s.s1 = x.TXT_flt_scan();
                s.lat2 = x.TXT_flt_scan();
                s.height2 = x.TXT_flt_scan();
                s.s2 = x.TXT_flt_scan();
                if (x.number_fault()) return refuse(x.number_fault_text());
                if (scale != 1.0f) {
                    s.s1 /= scale;
                    s.s2 /= scale;
                }
                if (segment_kind == 2) {
                    x.TXT_str_scan_space(&s.surface_name);
                    s.surface = REN_surface_code_from_name(s.surface_name, 0);
                }
                if (!xmap_all_finite(
                        {s.lod_near, s.lod_far, s.lat1, s.height1, s.s1, s.lat2, s.height2, s.s2}))
                    return refuse("A SEGMENT value is not a number.");
                road_type().segments.push_back(s);
            } else if (x.TXT_str_scan_match("CAR", 0)) {
                RoadDef_t::CarSpec c;
                c.opposite = x.TXT_int_scan();
                c.lat = x.TXT_flt_scan();
                c.speed = x.TXT_flt_scan();
                c.density = x.TXT_flt_scan();
                c.model_index = x.TXT_int_scan();
                if (x.number_fault()) return refuse(x.number_fault_text());
                if (!xmap_all_finite({c.lat, c.speed, c.density}))
                    return refuse("A CAR value is not a number.");
                std::string msg;
                if (c.density < 0 || c.density > 1) {
                    str_appendf(msg,
                                "Car spawn density must be between 0.0 and 1.0, CAR line has %f.",
                                c.density);
                    mend(msg);
                    c.density = 0;
                }
                if (c.speed <= 0) {
                    str_appendf(msg = "",
                                "Car velocities must be greater than zero, CAR line has %f.",
                                c.speed);
                    mend(msg);
                    c.speed = 1.0f;
                }
                if (c.model_index < 0 || (size_t)c.model_index >= def.car_models.size()) {
                    str_appendf(msg = "",
                                "CAR line requires car type %d but we have %d cars defined.",
                                c.model_index, (int)def.car_models.size());
                    return refuse(msg);
                }
                road_type().cars.push_back(c);
            } else if (x.TXT_str_scan_match("CAR_MODEL", 0)) {
                std::string name;
                x.TXT_str_scan_space(&name);
                if (!name_allowed(name)) return outside(name);
                // The files the scenery libraries offer for the name at the
                // tile come first, then the file beside the road file.
                weighted_list<obj_mod_struct*> models;
                DSF_UseResourceSecondaryMultipleWithLibrary(
                    lon, lat, 3, 4, folder, name, false, "Unable to load car model",
                    [&models](const std::string& file, uint64_t weight) {
                        obj_mod_struct* m = build_obs(file, 0, 0, 0);
                        if (m) models.add(m, weight);
                        return m != nullptr;
                    });
                // A car model is an object the file needs, as an OBJECT's is.
                if (models.size() == 0)
                    return refuse("Unable to locate object definition: " + name);
                def.car_model_names.push_back(name);
                def.car_models.push_back(models);
            }
        }
        // A number of any other statement (SHOW_LEVEL).
        if (x.number_fault()) return refuse(x.number_fault_text());
        x.TXT_str_scan_eoln();
    }

    if (wired) {
        def.texture_offsets.push_back(0);
        def.texture_bridge.push_back(0);
        if (!def.lit_textures.empty()) def.lit_textures.push_back(0);
        def.textures.push_back(road_power_line_slot);
    }
    // Every texture has a lit slot, 0 for none, so the builders can index
    // the lit list with any texture number.
    if (def.lit_textures.size() < def.textures.size())
        def.lit_textures.resize(def.textures.size(), 0);
    for (const auto& t : def.road_types) {
        statement = type_statement[t.first];
        const std::string type = "Road type " + std::to_string(t.first);
        // Statements before a type's ROAD_TYPE make it with a width of 0,
        // which could neither be built nor read back once written.
        if (!declared.count(t.first)) return refuse(type + " has no ROAD_TYPE statement.");
        if (t.second.texture < 0 || (size_t)t.second.texture >= def.textures.size())
            return refuse(type + " uses texture " + std::to_string(t.second.texture) +
                          ", which is not defined.");
    }
    out = def;
    out.read_from = path;
    return 1;
}

int RoadDef_t::ReadFromDef(int lon, int lat, const char* path)
{
    xmap_class x(path);
    return read_road(x, lon, lat, path, *this);
}

int RoadDef_t::ReadFromDefData(int lon, int lat, const char* path, const unsigned char* data,
                               size_t size)
{
    xmap_class x;
    x.use_memory(data, size);
    return read_road(x, lon, lat, path, *this);
}

// [SECTION] Writing

// A real as a plain decimal (the reader takes no exponent) with
// min_decimals decimals, the shortest that reads back as the same float
// through the data-file reader (xmap_real_text), and more decimals when
// none of min_decimals places does.
static std::string road_real(float v, int min_decimals)
{
    const std::string first = xmap_real_text(v, min_decimals);
    if (xmap_float_read_back(first) == v) return first;
    // Past 38 decimals the reader's divisor is no longer a finite float.
    for (int d = min_decimals + 1; d <= 38; ++d) {
        char buf[96];
        snprintf(buf, sizeof buf, "%.*f", d, (double)v);
        if (xmap_float_read_back(buf) == v) return buf;
    }
    // Very large or very small values no decimal reads back exactly.
    return first;
}

// A real as road_real writes it with min_decimals and the reader takes it
// back: what the reader's limits apply to once the file is read. A value too
// small for any decimal (about 1e-36 down) comes back as 0.
static float road_real_read_back(float v, int min_decimals)
{
    return xmap_float_read_back(road_real(v, min_decimals));
}

// Whether a name written alone comes back whole from the reader's word
// scanner, the one rule of what a name in a road file may be: one word, no
// blank, tab, line end or zero byte in it or before it.
static bool road_word_reads_back(const std::string& name)
{
    xmap_class x;
    x.use_memory((const unsigned char*)name.data(), name.size());
    std::string back;
    x.TXT_str_scan_space(&back);
    return back == name;
}

// The canonical text of a road file; false when a value can't be written so
// that it reads back (not a finite number).
static bool road_text(const RoadDef_t& def, std::string& t)
{
    bool ok = true;
    auto r = [&ok](float v, int decimals) {
        ok = ok && std::isfinite(v);
        return road_real(v, decimals);
    };
    auto f1 = [&r](float v) { return r(v, 1); };
    auto f6 = [&r](float v) { return r(v, 6); };

    t = "A\n800\nROADS\n\n";
    for (size_t i = 0; i < def.texture_names.size(); ++i) {
        const bool bridge = i < def.texture_bridge.size() && def.texture_bridge[i] != 0;
        const int offset = i < def.texture_offsets.size() ? def.texture_offsets[i] : 0;
        str_appendf(t, "%s %d %s\n", bridge ? "TEXTURE_BRIDGE" : "TEXTURE", offset,
                    def.texture_names[i].c_str());
        if (i < def.lit_texture_names.size())
            str_appendf(t, "TEXTURE_LIT %s\n", def.lit_texture_names[i].c_str());
    }
    // The reader pairs the lit textures with the textures by their order: one
    // past the named textures is the power lines' and stays so.
    for (size_t i = def.texture_names.size(); i < def.lit_texture_names.size(); ++i)
        str_appendf(t, "TEXTURE_LIT %s\n", def.lit_texture_names[i].c_str());
    t += "\n";
    for (const std::string& name : def.car_model_names)
        str_appendf(t, "CAR_MODEL %s\n", name.c_str());
    t += "\n";
    for (const auto& entry : def.road_types) {
        const RoadDef_t::RoadType& rt = entry.second;
        std::string type_line;
        str_appendf(type_line, "ROAD_TYPE %d   %s  %s %d   %s %s %s\n", entry.first,
                    f6(rt.width).c_str(), f6(rt.length).c_str(), rt.texture, f1(rt.color_r).c_str(),
                    f1(rt.color_g).c_str(), f1(rt.color_b).c_str());
        t += type_line;
        auto wire_lines = [&]() {
            for (const RoadDef_t::WireSpec& w : rt.wires)
                str_appendf(t, "WIRE %s %s    %s  %s  %s\n", f1(w.lod_near).c_str(),
                            f1(w.lod_far).c_str(), f6(w.lat).c_str(), f6(w.height).c_str(),
                            f6(w.droop).c_str());
        };
        // Wires that a second ROAD_TYPE statement of the type switched off
        // stay in its list: written before the type's line is repeated, they
        // read back as they were, kept and not drawn.
        if (!rt.has_wires && !rt.wires.empty()) {
            wire_lines();
            t += type_line;
        }
        if (rt.require_even) t += "REQUIRE_EVEN\n";
        if (rt.show_level > 0) str_appendf(t, "SHOW_LEVEL %d\n", rt.show_level);
        for (const RoadDef_t::SegPart& s : rt.segments) {
            str_appendf(t, "%s %s %s     %s %s %s     %s %s %s",
                        s.surface_name.empty() ? "SEGMENT" : "SEGMENT_HARD", f1(s.lod_near).c_str(),
                        f1(s.lod_far).c_str(), f6(s.lat1).c_str(), f6(s.height1).c_str(),
                        f6(s.s1).c_str(), f6(s.lat2).c_str(), f6(s.height2).c_str(),
                        f6(s.s2).c_str());
            if (!s.surface_name.empty()) str_appendf(t, " %s", s.surface_name.c_str());
            t += "\n";
        }
        for (const RoadDef_t::ObjSpec& o : rt.objects)
            str_appendf(t, "OBJECT     %s  %s %s   %d  %s %s\n", o.name.c_str(), f6(o.lat).c_str(),
                        f6(o.rotation).c_str(), o.on_ground, f6(o.spacing).c_str(),
                        f6(o.offset).c_str());
        if (rt.has_wires) wire_lines();
        for (const RoadDef_t::CarSpec& c : rt.cars)
            str_appendf(t, "CAR %d %s %s %s %d\n", c.opposite, f1(c.lat).c_str(),
                        f1(c.speed).c_str(), f1(c.density).c_str(), c.model_index);
        t += "\n";
    }
    t += "\n";
    return ok;
}

// What of a definition its reader would refuse, or not take back as it is,
// once written; "" when nothing. These are the refusals the text alone
// decides: the reader's names are one word each, a texture, object or car
// model needs a name and none may start at the root (the lit texture's "//"
// is its "none"), and the numbers are the reader's own limits. Whether a
// named file is found depends on where the file is read.
static std::string road_unreadable(const RoadDef_t& def)
{
    // The reader's names end at a blank, a tab or a line end (or a zero byte).
    static const std::string token_ends(" \t\r\n\0", 5);
    auto bad_name = [](const std::string& what, const std::string& name, bool needed) {
        if (name.empty()) return needed ? what + " has no name." : std::string();
        if (name.find_first_of(token_ends) != std::string::npos)
            return what + " \"" + name + "\" holds a blank or a line end.";
        if (name[0] == '/' || name[0] == '\\')
            return what + " " + name + " lies outside the install folder.";
        return std::string();
    };
    std::string why;
    for (const std::string& name : def.texture_names)
        if (!(why = bad_name("A texture", name, true)).empty()) return why;
    for (const std::string& name : def.lit_texture_names)
        if (name != "//" && !(why = bad_name("A lit texture", name, false)).empty()) return why;
    for (const std::string& name : def.car_model_names)
        if (!(why = bad_name("A car model", name, true)).empty()) return why;

    // The power lines' texture comes after the named ones when any wire is
    // written.
    size_t textures = def.texture_names.size();
    for (const auto& entry : def.road_types)
        if (!entry.second.wires.empty()) {
            ++textures;
            break;
        }
    // Every real is a finite number: "nan" or "inf" reads back as another.
    // The fields are named as in the definition's parts.
    auto not_finite = [](const std::string& part,
                         std::initializer_list<std::pair<const char*, double>> fields) {
        return xmap_not_finite_refusal(part, fields, "road");
    };
    // The reader's limits on numbers hold for the values as written (the
    // decimals road_text writes them with): a tiny width is written as 0.
    auto too_close = [](float spacing) { return spacing > 0 && spacing < road_min_object_spacing; };
    for (const auto& entry : def.road_types) {
        const std::string type = "Road type " + std::to_string(entry.first);
        const RoadDef_t::RoadType& t = entry.second;
        if (!(why = not_finite(type, {{"width", t.width},
                                      {"length", t.length},
                                      {"red", t.color_r},
                                      {"green", t.color_g},
                                      {"blue", t.color_b}}))
                 .empty())
            return why;
        for (size_t i = 0; i < t.segments.size(); ++i) {
            const RoadDef_t::SegPart& s = t.segments[i];
            if (!(why = not_finite(type + ", segment " + std::to_string(i), {{"near", s.lod_near},
                                                                             {"far", s.lod_far},
                                                                             {"lat1", s.lat1},
                                                                             {"height1", s.height1},
                                                                             {"s1", s.s1},
                                                                             {"lat2", s.lat2},
                                                                             {"height2", s.height2},
                                                                             {"s2", s.s2}}))
                     .empty())
                return why;
        }
        for (size_t i = 0; i < t.wires.size(); ++i) {
            const RoadDef_t::WireSpec& w = t.wires[i];
            if (!(why = not_finite(type + ", wire " + std::to_string(i), {{"near", w.lod_near},
                                                                          {"far", w.lod_far},
                                                                          {"lat", w.lat},
                                                                          {"height", w.height},
                                                                          {"droop", w.droop}}))
                     .empty())
                return why;
        }
        for (size_t i = 0; i < t.objects.size(); ++i) {
            const RoadDef_t::ObjSpec& o = t.objects[i];
            if (!(why =
                      not_finite(type + ", object " + std::to_string(i), {{"lat", o.lat},
                                                                          {"rotation", o.rotation},
                                                                          {"spacing", o.spacing},
                                                                          {"offset", o.offset}}))
                     .empty())
                return why;
        }
        for (size_t i = 0; i < t.cars.size(); ++i) {
            const RoadDef_t::CarSpec& c = t.cars[i];
            if (!(why = not_finite(type + ", car " + std::to_string(i),
                                   {{"lat", c.lat}, {"speed", c.speed}, {"density", c.density}}))
                     .empty())
                return why;
        }

        if (!(road_real_read_back(t.width, 6) > 0))
            return type + ": its width " + road_real(t.width, 6) + " is not greater than 0.";
        if (road_real_read_back(t.length, 6) == 0)
            return type + " has no texture repeat length: its length is " + road_real(t.length, 6) +
                   ".";
        if (t.texture < 0 || (size_t)t.texture >= textures)
            return type + " uses texture " + std::to_string(t.texture) + ", which is not defined.";
        // A surface is a name of the terrain's table, not a file: any word.
        for (size_t i = 0; i < t.segments.size(); ++i)
            if (!road_word_reads_back(t.segments[i].surface_name))
                return type + ", segment " + std::to_string(i) + ": its surface \"" +
                       t.segments[i].surface_name + "\" holds a blank or a line end.";
        for (size_t i = 0; i < t.objects.size(); ++i) {
            const RoadDef_t::ObjSpec& o = t.objects[i];
            const std::string part = type + ", object " + std::to_string(i);
            if (!(why = bad_name(part, o.name, true)).empty()) return why;
            // The spacing held counts too: one the reader would refuse must
            // not be written as 0, which places one object per piece.
            if (too_close(o.spacing) || too_close(road_real_read_back(o.spacing, 6)))
                return part + ": " + o.name + " has a spacing of " + road_real(o.spacing, 6) +
                       ", below 0.1 metres.";
        }
        for (size_t i = 0; i < t.cars.size(); ++i) {
            const RoadDef_t::CarSpec& c = t.cars[i];
            const std::string part = type + ", car " + std::to_string(i);
            if (c.model_index < 0 || (size_t)c.model_index >= def.car_model_names.size())
                return part + " is of model " + std::to_string(c.model_index) +
                       ", which is not defined.";
            // The reader would take a car that stands as one of 1 m/s.
            if (!(road_real_read_back(c.speed, 1) > 0))
                return part + ": its speed " + road_real(c.speed, 1) + " is not greater than 0.";
        }
    }
    return std::string();
}

// The install-relative form of a full path; false when it lies outside the
// install folder.
static bool road_relative(const std::string& full, std::string& rel)
{
    if (app_path.empty() || full.compare(0, app_path.size(), app_path) != 0) return false;
    rel = full.substr(app_path.size());
    return true;
}

// The definition with its names as a road file at the full path `full`
// writes them: relative to that file's folder, naming the files they name
// from the folder of the file the definition was read from. "" when every
// name can be written, else why one can't. A definition not read from a
// file, or a file outside the install folder, which no reader opens, keeps
// its names.
static std::string road_names_for(const RoadDef_t& def, const std::string& full, RoadDef_t& named)
{
    named = def;
    std::string rel;
    if (def.read_from.empty() || !road_relative(full, rel)) return std::string();
    const std::string from = definition_folder(def.read_from), to = definition_folder(rel);
    if (normal_path(from) == normal_path(to)) return std::string();
    std::string why;
    std::map<std::string, std::string> objects; // object name -> as written
    auto rename = [&](int kind, bool library, const char* what, std::string& name) {
        if (name.empty() || !why.empty()) return;
        auto known = objects.find(name);
        if (kind == 3 && !library && known != objects.end()) {
            name = known->second;
            return;
        }
        std::string out, reason;
        if (!DSF_NameForFolder(kind, 4, library, from, to, name, out, reason)) {
            why = std::string(what) + " " + name + ": " + reason;
            return;
        }
        if (kind == 3 && !library) objects[name] = out;
        name = out;
    };
    for (std::string& name : named.texture_names)
        rename(1, false, "The texture", name);
    for (std::string& name : named.lit_texture_names)
        if (name != "//") rename(1, false, "The lit texture", name);
    for (std::string& name : named.car_model_names)
        rename(3, true, "The car model", name);
    for (auto& entry : named.road_types)
        for (RoadDef_t::ObjSpec& o : entry.second.objects)
            rename(3, false, "The object", o.name);
    return why;
}

int RoadDef_t::SaveToDef(const char* full_path)
{
    std::string full = full_path;
    set_dir_chars(full);
    // A file its own reader would refuse is not written over a good one.
    std::string why = road_unreadable(*this);
    RoadDef_t named;
    if (why.empty()) why = road_names_for(*this, full, named);
    // The file as every alert names one: install-relative, in normal form.
    std::string shown;
    shown = road_relative(full, shown) ? normal_path(shown) : full;
    std::string text;
    // The new text replaces the file only once it is wholly on disk: a full
    // disk or a failed write leaves the old file.
    if (why.empty() && !road_text(named, text))
        why = "A value can't be written so that it reads back.";
    if (why.empty() && !replace_file_text(full, text)) why = strerror(errno);
    if (!why.empty()) {
        MACIBM_alert(0, "Could not save road file", shown, why, "", ALERT_warning);
        return 0;
    }
    // Only the names change: references into the definition stay good.
    texture_names = named.texture_names;
    lit_texture_names = named.lit_texture_names;
    car_model_names = named.car_model_names;
    for (auto& entry : road_types) {
        const auto& objects = named.road_types.at(entry.first).objects;
        for (size_t i = 0; i < entry.second.objects.size(); ++i)
            entry.second.objects[i].name = objects[i].name;
    }
    road_relative(full, read_from);
    return 1;
}
