// Road files saved anywhere: read from memory as a road file of the demo's
// sample road folder in a copy of the demo install folder (so the textures,
// objects and car models it names may be found), edited as its comment
// lines "// edit ..." say (the values a panel's field may hand the writer,
// see apply_edit), then saved into that folder and into others (one and two
// folders up, a sibling, a subfolder, another package). Each file written is
// read back from where it lies and saved there again. Reported: an unedited
// definition read whole that the writer refuses in its own folder, or
// elsewhere for anything but a name that can't be written from there; a
// written file its reader refuses, reads as another definition (other
// numbers, other files) or writes as other text. Nothing of a road file may
// end the program.
#include "assets/obj_model.h"
#include "assets/road_def.h"
#include "fuzz_support.h"

#include "foundation/alert.h"
#include "foundation/paths.h"
#include "gfx/texture_manager.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

static std::string whole_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The last alert's text: why the writer refused.
static std::string last_alert;

// The file of a texture slot, in its normal form; "" for none.
static std::string slot_file(int slot)
{
    if (slot <= 0 || (size_t)slot >= tman.refs.size()) return std::string();
    return normal_path(tman.refs[(size_t)slot].path);
}

static std::string model_file(const obj_mod_struct* m)
{
    return m ? normal_path(m->path) : std::string();
}

// The same numbers, and names that name the same files.
static bool same_road(const RoadDef_t& a, const RoadDef_t& b)
{
    if (a.textures.size() != b.textures.size() || a.lit_textures.size() != b.lit_textures.size() ||
        a.texture_offsets != b.texture_offsets || a.texture_bridge != b.texture_bridge ||
        a.lit_texture_names.size() != b.lit_texture_names.size() ||
        a.car_models.size() != b.car_models.size() || a.road_types.size() != b.road_types.size())
        return false;
    for (size_t i = 0; i < a.textures.size(); ++i)
        if (slot_file(a.textures[i]) != slot_file(b.textures[i]) ||
            slot_file(a.lit_textures[i]) != slot_file(b.lit_textures[i]))
            return false;
    for (size_t i = 0; i < a.lit_texture_names.size(); ++i)
        if ((a.lit_texture_names[i] == "//") != (b.lit_texture_names[i] == "//")) return false;
    for (size_t i = 0; i < a.car_models.size(); ++i) {
        if (a.car_models[i].size() != b.car_models[i].size()) return false;
        for (size_t k = 0; k < a.car_models[i].size(); ++k)
            if (model_file(a.car_models[i][k]) != model_file(b.car_models[i][k]) ||
                a.car_models[i].weight(k) != b.car_models[i].weight(k))
                return false;
    }
    for (auto i = a.road_types.begin(), k = b.road_types.begin(); i != a.road_types.end();
         ++i, ++k) {
        const RoadDef_t::RoadType &s = i->second, &t = k->second;
        if (i->first != k->first ||
            std::tie(s.texture, s.has_wires, s.width, s.length, s.require_even, s.show_level,
                     s.color_r, s.color_g, s.color_b) !=
                std::tie(t.texture, t.has_wires, t.width, t.length, t.require_even, t.show_level,
                         t.color_r, t.color_g, t.color_b) ||
            s.segments.size() != t.segments.size() || s.wires.size() != t.wires.size() ||
            s.objects.size() != t.objects.size() || s.cars.size() != t.cars.size())
            return false;
        for (size_t n = 0; n < s.segments.size(); ++n) {
            const RoadDef_t::SegPart &p = s.segments[n], &q = t.segments[n];
            if (std::tie(p.lod_near, p.lod_far, p.lat1, p.lat2, p.height1, p.height2, p.s1, p.s2,
                         p.surface, p.surface_name) != std::tie(q.lod_near, q.lod_far, q.lat1,
                                                                q.lat2, q.height1, q.height2, q.s1,
                                                                q.s2, q.surface, q.surface_name))
                return false;
        }
        for (size_t n = 0; n < s.wires.size(); ++n) {
            const RoadDef_t::WireSpec &p = s.wires[n], &q = t.wires[n];
            if (std::tie(p.lod_near, p.lod_far, p.lat, p.height, p.droop) !=
                std::tie(q.lod_near, q.lod_far, q.lat, q.height, q.droop))
                return false;
        }
        for (size_t n = 0; n < s.objects.size(); ++n) {
            const RoadDef_t::ObjSpec &p = s.objects[n], &q = t.objects[n];
            if (model_file(p.model) != model_file(q.model) ||
                std::tie(p.lat, p.on_ground, p.rotation, p.spacing, p.offset) !=
                    std::tie(q.lat, q.on_ground, q.rotation, q.spacing, q.offset))
                return false;
        }
        for (size_t n = 0; n < s.cars.size(); ++n) {
            const RoadDef_t::CarSpec &p = s.cars[n], &q = t.cars[n];
            if (std::tie(p.lat, p.speed, p.opposite, p.density, p.model_index) !=
                std::tie(q.lat, q.speed, q.opposite, q.density, q.model_index))
                return false;
        }
    }
    return true;
}

// One edit, "// edit TYPE FIELD VALUE" for a road type's width or length,
// or "// edit TYPE KIND INDEX FIELD VALUE" for a field of its segment,
// wire, object or car of that index; the value as strtof reads it (so 0,
// 1e-39 or nan too). Lines of any other form, and parts that aren't there,
// change nothing. Returns true when a value was set.
static bool apply_edit(const std::string& line, RoadDef_t& def)
{
    std::istringstream in(line.substr(8));
    int type = 0;
    std::string kind, field, value;
    size_t index = 0;
    if (!(in >> type >> kind)) return false;
    auto t = def.road_types.find(type);
    if (t == def.road_types.end()) return false;
    RoadDef_t::RoadType& rt = t->second;
    const bool whole = kind == "width" || kind == "length";
    if (whole) {
        field = kind;
        if (!(in >> value)) return false;
    } else if (!(in >> index >> field >> value)) {
        return false;
    }
    float* at = nullptr;
    auto pick = [&](const auto& fields) {
        for (const std::pair<const char*, float*>& f : fields)
            if (field == f.first) at = f.second;
    };
    if (field == "width" && whole) at = &rt.width;
    if (field == "length" && whole) at = &rt.length;
    if (kind == "segment" && index < rt.segments.size()) {
        RoadDef_t::SegPart& p = rt.segments[index];
        const std::pair<const char*, float*> fields[] = {
            {"near", &p.lod_near},   {"far", &p.lod_far},     {"lat1", &p.lat1}, {"lat2", &p.lat2},
            {"height1", &p.height1}, {"height2", &p.height2}, {"s1", &p.s1},     {"s2", &p.s2}};
        pick(fields);
    } else if (kind == "wire" && index < rt.wires.size()) {
        RoadDef_t::WireSpec& p = rt.wires[index];
        const std::pair<const char*, float*> fields[] = {{"near", &p.lod_near},
                                                         {"far", &p.lod_far},
                                                         {"lat", &p.lat},
                                                         {"height", &p.height},
                                                         {"droop", &p.droop}};
        pick(fields);
    } else if (kind == "object" && index < rt.objects.size()) {
        RoadDef_t::ObjSpec& p = rt.objects[index];
        const std::pair<const char*, float*> fields[] = {{"lat", &p.lat},
                                                         {"rotation", &p.rotation},
                                                         {"spacing", &p.spacing},
                                                         {"offset", &p.offset}};
        pick(fields);
    } else if (kind == "car" && index < rt.cars.size()) {
        RoadDef_t::CarSpec& p = rt.cars[index];
        const std::pair<const char*, float*> fields[] = {
            {"lat", &p.lat}, {"speed", &p.speed}, {"density", &p.density}};
        pick(fields);
    }
    if (!at) return false;
    *at = strtof(value.c_str(), nullptr);
    return true;
}

// Applies every edit line of the input; true when any value was set.
static bool apply_edits(const uint8_t* data, size_t size, RoadDef_t& def)
{
    bool edited = false;
    std::istringstream lines(std::string((const char*)data, size));
    for (std::string line; std::getline(lines, line);)
        if (line.compare(0, 8, "// edit ") == 0) edited = apply_edit(line, def) || edited;
    return edited;
}

static void report(const char* what, const std::string& file)
{
    fprintf(stderr, "%s:\n%s\n%s\n", what, file.c_str(), last_alert.c_str());
    abort();
}

// The sample road folder, where the input lies, and the folders it is saved
// into.
static const std::string own = "Resources/default scenery/Sample Objects/roads/";
static const char* const targets[] = {
    "Resources/default scenery/Sample Objects/roads/",
    "Resources/default scenery/Sample Objects/",
    "Resources/default scenery/",
    "Resources/default scenery/Sample Objects/objects/",
    "Resources/default scenery/Sample Objects/roads/fuzz_sub/",
    "Custom Scenery/Sample Tile/",
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& folder = fuzz_demo_folder();
    if (!fuzz_gl_context()) abort();
    fuzz_alerts(false);
    MACIBM_hooks.message_box = [](const std::string& text) {
        last_alert = text;
        return true;
    };
    mkdir((folder + own + "fuzz_sub").c_str(), 0700);

    RoadDef_t read;
    if (!read.ReadFromDefData(-72, 42, (own + "fuzz.net").c_str(), data, size)) return 0;
    // An edited value the writer refuses is its sound answer.
    const bool edited = apply_edits(data, size, read);
    for (const char* target : targets) {
        const std::string g = std::string(target) + "fuzz_g.net";
        const std::string h = std::string(target) + "fuzz_h.net";
        RoadDef_t def = read;
        last_alert.clear();
        if (!def.SaveToDef((folder + g).c_str())) {
            // Elsewhere a name may have no form that reads from there.
            if (!edited && (own == target || last_alert.find(" from there") == std::string::npos))
                report("the writer refuses a road file its reader read whole", target);
            if (access((folder + g).c_str(), F_OK) == 0)
                report("a road file the writer refuses is written", target);
            continue;
        }
        RoadDef_t back;
        if (!back.ReadFromDef(-72, 42, g.c_str()))
            report("a written road file doesn't read back", whole_file(folder + g));
        if (!same_road(read, back))
            report("a written road file reads back as another", whole_file(folder + g));
        if (!back.SaveToDef((folder + h).c_str()))
            report("a road file read back is refused by its writer", whole_file(folder + g));
        if (whole_file(folder + g) != whole_file(folder + h))
            report("a road file read back writes other text", whole_file(folder + g));
        unlink((folder + g).c_str());
        unlink((folder + h).c_str());
    }
    return 0;
}
