#include "editor/road_editor.h"

#include "editor/app.h"
#include "editor/facade_doc.h"
#include "foundation/alert.h"
#include "foundation/globals.h"
#include "foundation/paths.h"
#include "foundation/window_state.h"
#include "foundation/xmap.h"
#include "gfx/image_io.h"
#include "gfx/texture_manager.h"
#include "packages/resource_locate.h"
#include "ui/interface_space.h"

#include <utility>

RoadDef_t roads;
std::string road_path;
int roa_is_dirty = 0;
RoadData roa_data;
RoadChain_t* roa_chain = nullptr;

// The degree whose scenery libraries offer the car models of an edited file.
static const int roa_lon = -72, roa_lat = 42;

// 1 until the first road frame has made the test road.
static int roa_first_time = 1;

// [SECTION] Reading and writing

// Reads path into a definition of its own and takes it only when it was
// read, so that a failed Open or re-read can't leave an empty definition for
// the next Save to write over the good file. The reader warns about a
// statement it refuses, naming the line; a file that is missing or is no
// road file at all is said here; a picture it names that can't be decoded
// is said by its reader, and refuses the file too. Returns 1 when taken.
static int roa_read(const std::string& path)
{
    RoadDef_t fresh;
    const int scene_fail = tman.scene_fail;
    IMG_user_load_begin();
    const int read = fresh.ReadFromDef(roa_lon, roa_lat, path.c_str());
    if (IMG_user_load_end()) {
        // Warned already, naming the picture: no later notice of it.
        tman.scene_fail = scene_fail;
        return 0;
    }
    if (read) {
        roads = std::move(fresh);
        roa_is_dirty = 0;
        return 1;
    }
    static const int versions[] = {800, 0};
    xmap_class file(path);
    if (!file.begin() || !file.check_file(file_kind_text, versions, "ROADS"))
        MACIBM_alert(0, "Could not open roads", "", path, "corrupt file.", ALERT_warning);
    return 0;
}

int roa_reread()
{
    return roa_read(road_path);
}

// Text of the question's name for road types that have no file yet.
constexpr int roa_unnamed_text = 680;

void roa_open()
{
    if (!check_save_roa()) return;
    std::string chosen = road_path;
    if (!fac_file_panel(998, 0, &chosen)) return;
    // Checked before the path is spelt out: a path too long for any file
    // name would end the program there.
    if (!APP_path_fits(chosen, "Warning: the path of the road file is too long:")) return;
    if (roa_read(chosen)) road_path = chosen;
}

std::string roa_unreadable_part()
{
    for (const auto& entry : roads.road_types) {
        const std::string type = "Road type " + std::to_string(entry.first);
        const RoadDef_t::RoadType& t = entry.second;
        if (t.texture < 0 || (size_t)t.texture >= roads.textures.size())
            return type + " uses texture " + std::to_string(t.texture) + ", which is not defined.";
        for (const RoadDef_t::ObjSpec& o : t.objects)
            if (o.name.empty()) return type + " has an object without an object file.";
        for (const RoadDef_t::CarSpec& c : t.cars)
            if (c.model_index < 0 || (size_t)c.model_index >= roads.car_models.size())
                return type + " has a car of model " + std::to_string(c.model_index) +
                       ", which is not defined.";
    }
    return std::string();
}

// Writes the network to path (one that fits), asking first when it would
// replace another file; once written, path is the road path and the
// network is saved. Returns 1 when written.
static int roa_write(const std::string& path)
{
    // A file the reader would refuse as a whole must not replace a good one.
    const std::string why = roa_unreadable_part();
    if (!why.empty()) {
        MACIBM_alert(0, "Could not save road file", normal_path(path), why, "Nothing was written.",
                     ALERT_warning);
        return 0;
    }
    if (!APP_may_write(path) || !APP_may_replace(path, road_path)) return 0;
    const std::string full = app_path + path;
    xer << " Saving: " << full << "\n";
    // The writer warns with the path when the file can't be written.
    if (!roads.SaveToDef(full.c_str())) return 0;
    road_path = path;
    roa_is_dirty = 0;
    return 1;
}

int roa_save()
{
    std::string chosen = road_path;
    if (!fac_file_panel(999, 0, &chosen)) return 0;
    const std::string path = APP_with_extension(chosen, ".net", true);
    if (!APP_path_fits(path, "Warning: the path of the road file is too long:")) return 0;
    return roa_write(path);
}

// The question's Save writes the file the question names; only a network
// with no file yet asks for one.
static int roa_save_named()
{
    return road_path.empty() ? roa_save() : roa_write(road_path);
}

int check_save_roa()
{
    return fac_check_save(roa_is_dirty, road_path.empty() ? stls[roa_unnamed_text + 1] : road_path,
                          roa_save_named);
}

std::string roa_object_name(const std::string& road_file, const std::string& chosen)
{
    return path_from_folder(definition_folder(road_file), chosen);
}

std::string roa_object_path(const std::string& road_file, const std::string& name)
{
    return normal_path(definition_folder(road_file) + name);
}

// [SECTION] Per frame

void handle_roa_key(int type, int code)
{
    if (type != 0) return;
    if (APP_wheel_key(code)) return;
    if (code == ' ') roa_reread();
}

// The test road: one straight chain of type 0 from (-100, 0, 0) to
// (100, 0, 0), bucketed as scenery buckets its roads.
static void roa_make_test_road()
{
    roa_data.Clear();
    float p1[3] = {-100, 0, 0}, p2[3] = {100, 0, 0};
    roa_data.AddSimpleSegment(0, 1, 2, p1, p2, false);
    roa_data.ProcessChains(false, -200, 200, -200, 200);
    roa_chain = nullptr;
    if (!roa_data.bucket_chains.empty() && !roa_data.bucket_chains[0].empty() &&
        !roa_data.bucket_chains[0][0].empty())
        roa_chain = &roa_data.bucket_chains[0][0][0];
}

RoadDef_t::RoadType* roa_current_type()
{
    if (!roa_chain) return nullptr;
    auto it = roads.road_types.find(roa_chain->type);
    return it == roads.road_types.end() ? nullptr : &it->second;
}

void handle_roa()
{
    if (roa_first_time) {
        roa_first_time = 0;
        roa_make_test_road();
    }
    roa_panels();
    if (!roads.textures.empty()) roa_preview();
    OGL_viewport(viewport_2d, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1.0f);
    mnw.wheel = 0;
}

void roa_reset()
{
    roads = RoadDef_t();
    road_path.clear();
    roa_is_dirty = 0;
    roa_data.Clear();
    roa_chain = nullptr;
    roa_first_time = 1;
    roa_play_type = roa_kind_segments;
    roa_ed_seg = roa_ed_wire = roa_ed_obj = roa_ed_car = 0;
    roa_chain_type = 0;
    roa_copy_from = 1;
    roa_preview_reset();
}
