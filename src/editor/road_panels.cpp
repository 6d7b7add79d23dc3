// The road screen's three panels: the file buttons, the road-type choice and
// the edited road type's fields; the part kind; the edited part's fields.
#include "editor/road_editor.h"

#include "assets/obj_model.h"
#include "foundation/alert.h"
#include "ui/buttons.h"
#include "ui/file_panel.h"
#include "ui/labels.h"
#include "ui/numeric_fields.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

int roa_play_type = roa_kind_segments;
int roa_ed_seg = 0, roa_ed_wire = 0, roa_ed_obj = 0, roa_ed_car = 0;
int roa_chain_type = 0;
int roa_copy_from = 1;

// The panels' frames: all 275 units high from y 10.
static const float roa_panel_h = 275;

// The largest road type number, at least 1.
static int roa_max_type()
{
    if (roads.road_types.empty()) return 1;
    const int last = roads.road_types.rbegin()->first;
    return last > 1 ? last : 1;
}

// The road-type numbers the panels act on are the editor's own choices, not
// the definition's: they are kept to what their fields show, so that "<-add
// type" and "Copy from" act on the number the user sees.
static void roa_keep_between(int* v, int lo, int hi)
{
    *v = std::min(std::max(*v, lo), hi);
}

// A label with one count written into it.
static std::string roa_count_label(const char* format, size_t count)
{
    char buf[128];
    snprintf(buf, sizeof buf, format, (double)(float)count);
    return buf;
}

// [SECTION] First panel: files, the road type

static void roa_type_panel()
{
    if (BTN_action(55, 25, 0, 0, 1, "Open Roads")) roa_open();
    if (BTN_action(135, 25, 0, 0, 1, "Save Roads")) roa_save();

    const int max_type = roa_max_type();
    if (roa_chain) roa_keep_between(&roa_chain->type, 1, max_type);
    roa_keep_between(&roa_chain_type, 1, max_type + 1);
    // The test chain's number chooses the edited type; not an edit.
    if (roa_chain)
        BTN_int_range(100, 250, &roa_chain->type, 3, 1, (float)max_type, "edit chain type|");
    BTN_int_range(225, 250, &roa_chain_type, 3, 1, (float)max_type + 1, "|new chain type to add");
    if (BTN_action(176, 254, 0, 0, 1, "<-add type") && !roads.road_types.count(roa_chain_type)) {
        RoadDef_t::RoadType t;
        t.has_wires = 0;
        t.width = 15.0f;
        t.length = 30.0f;
        t.color_r = t.color_g = t.color_b = 1.0f;
        // Defined values for what the new type's fields don't show: the first
        // texture, no even repeats, no show level.
        t.texture = 0;
        t.require_even = 0;
        t.show_level = 0;
        roads.road_types[roa_chain_type] = t;
        roa_is_dirty = 1;
    }

    RoadDef_t::RoadType* t = roa_current_type();
    if (!t) return;
    int changed = 0;
    changed |= BTN_int(100, 200, &t->texture, 3, 0, "tex index");
    changed |= BTN_bool(250, 200, &t->require_even, "require even", 0);
    changed |= BTN_flt_range(100, 150, &t->length, 4, 1, 1, 100, "road length");
    changed |= BTN_flt_range(190, 150, &t->width, 4, 1, 1, 100, "|road width");
    changed |= BTN_flt_range(100, 100, &t->color_r, 3, 2, 0, 1, "road rgb");
    changed |= BTN_flt_range(150, 100, &t->color_g, 3, 2, 0, 1, "");
    changed |= BTN_flt_range(200, 100, &t->color_b, 3, 2, 0, 1, "|as it appears on sectional");
    if (changed) roa_is_dirty = 1;
}

// [SECTION] Second panel: the part kind

static void roa_add_part(RoadDef_t::RoadType& t)
{
    switch (roa_play_type) {
    case roa_kind_segments: {
        RoadDef_t::SegPart s;
        s.lod_near = 0;
        s.lod_far = 1000;
        s.lat1 = 0;
        s.lat2 = 1;
        s.height1 = s.height2 = 0;
        s.s1 = 0;
        s.s2 = 1;
        s.surface = 0; // a plain strip
        t.segments.push_back(s);
        break;
    }
    case roa_kind_wires: {
        RoadDef_t::WireSpec w;
        w.lod_near = 0;
        w.lod_far = 1000;
        w.lat = 0.5f;
        w.height = 20;
        w.droop = 0.4f;
        t.wires.push_back(w);
        t.has_wires = 1;
        break;
    }
    case roa_kind_objects: {
        // A copy of the last object, its loaded model too, so that a row of
        // one model is built by repeated clicks.
        RoadDef_t::ObjSpec o;
        if (!t.objects.empty()) {
            o = t.objects.back();
        } else {
            o.lat = 0.5f;
        }
        t.objects.push_back(o);
        break;
    }
    case roa_kind_cars: {
        RoadDef_t::CarSpec c;
        c.lat = 0.5f;
        c.speed = 10;
        t.cars.push_back(c);
        break;
    }
    default:
        return;
    }
    roa_is_dirty = 1;
}

static void roa_delete_part(RoadDef_t::RoadType& t)
{
    switch (roa_play_type) {
    case roa_kind_segments:
        if (t.segments.empty()) return;
        t.segments.pop_back();
        roa_ed_seg = 0;
        break;
    case roa_kind_wires:
        if (t.wires.empty()) return;
        t.wires.pop_back();
        roa_ed_wire = 0;
        t.has_wires = t.wires.empty() ? 0 : 1;
        break;
    case roa_kind_objects:
        if (t.objects.empty()) return;
        t.objects.pop_back();
        roa_ed_obj = 0;
        break;
    case roa_kind_cars:
        if (t.cars.empty()) return;
        t.cars.pop_back();
        roa_ed_car = 0;
        break;
    default:
        return;
    }
    roa_is_dirty = 1;
}

static void roa_kind_panel(RoadDef_t::RoadType& t)
{
    BTN_is_int(360, 260, &roa_play_type, roa_kind_segments,
               roa_count_label("|-edit segments, there are %1.0f of them!", t.segments.size()));
    BTN_is_int(360, 240, &roa_play_type, roa_kind_wires,
               roa_count_label("|-edit wires, there are %1.0f of them!", t.wires.size()));
    BTN_is_int(360, 220, &roa_play_type, roa_kind_objects,
               roa_count_label("|-edit objects, there are %1.0f of them!", t.objects.size()));
    BTN_is_int(360, 200, &roa_play_type, roa_kind_cars,
               roa_count_label("|-edit cars, there are %1.0f of them!", t.cars.size()));
    if (BTN_action(390, 25, 0, 0, 1, "add a new one!")) roa_add_part(t);
    if (BTN_action(500, 25, 0, 0, 1, "delete the last one!")) roa_delete_part(t);
}

// [SECTION] Third panel: the edited part

// "Copy from": the segments, cars and width of another road type. A number
// the definition lacks copies nothing.
static int roa_copy_type(RoadDef_t::RoadType& t)
{
    auto from = roads.road_types.find(roa_copy_from);
    if (from == roads.road_types.end() || &from->second == &t) return 0;
    t.segments = from->second.segments;
    t.cars = from->second.cars;
    t.width = from->second.width;
    return 1;
}

static int roa_segment_fields(RoadDef_t::RoadType& t)
{
    RoadDef_t::SegPart& s = t.segments[(size_t)roa_ed_seg];
    int changed = 0;
    changed |= BTN_flt_range(800, 250, &s.lod_near, 4, 0, 0, 9999, "LOD near");
    changed |= BTN_flt_range(860, 250, &s.lod_far, 4, 0, 1, 9999, "|LOD far");
    changed |= BTN_flt_range(800, 200, &s.lat1, 4, 3, -1, 2, "lat position");
    changed |= BTN_flt_range(860, 200, &s.lat2, 4, 3, -1, 2, "|(rato)");
    changed |= BTN_flt_range(800, 150, &s.height1, 4, 1, -100, 100, "height");
    changed |= BTN_flt_range(860, 150, &s.height2, 4, 1, -100, 100, "|(meters)");
    changed |= BTN_flt_range(800, 100, &s.s1, 4, 3, 0, 1, "s");
    changed |= BTN_flt_range(860, 100, &s.s2, 4, 3, 0, 1, "|(ratio)");
    roa_keep_between(&roa_copy_from, 1, roa_max_type());
    BTN_int_range(800, 50, &roa_copy_from, 3, 1, (float)roa_max_type(), "Copy From|#");
    if (BTN_action(890, 50, 0, 0, 1, "Copy from")) changed |= roa_copy_type(t);
    return changed;
}

static int roa_wire_fields(RoadDef_t::RoadType& t)
{
    RoadDef_t::WireSpec& w = t.wires[(size_t)roa_ed_wire];
    int changed = 0;
    changed |= BTN_flt_range(800, 250, &w.lod_near, 4, 0, 0, 9999, "LOD near");
    changed |= BTN_flt_range(860, 250, &w.lod_far, 4, 0, 1, 9999, "|LOD far");
    changed |= BTN_flt_range(800, 200, &w.lat, 4, 3, -1, 2, "lat position|(ratio)");
    changed |= BTN_flt_range(800, 150, &w.height, 4, 1, 0, 100, "height|(meters)");
    changed |= BTN_flt_range(800, 100, &w.droop, 4, 3, -1, 1, "droop|(ratio)");
    return changed;
}

// The object name field: the object's file shown from a 500-byte buffer, by
// its install-relative path, so that the panel opens on the folder it is in.
// A file chosen in the panel becomes the name, relative to the road file's
// folder, once its object has loaded; a name that a road file can't hold or
// an object its reader refuses leaves the object as it was, name and model.
static int roa_object_file_field(RoadDef_t::ObjSpec& o)
{
    char buffer[500];
    // A path too long for the field is shown cut; it is only taken back when
    // a file was chosen.
    snprintf(buffer, sizeof buffer, "%s",
             o.name.empty() ? "" : roa_object_path(road_path, o.name).c_str());
    const std::string shown = buffer;
    if (!BTN_select_file_chr(680, 50, 998, 1, 7, buffer, (int)sizeof buffer, "object name"))
        return 0;
    const std::string chosen = buffer;
    if (chosen.empty() || chosen == shown) return 0;
    const std::string name = roa_object_name(road_path, chosen);
    // A name in a road file is one word: its reader ends it at a blank, a
    // tab or a line end.
    if (name.find_first_of(" \t\r\n") != std::string::npos) {
        MACIBM_alert(0, "Warning: an object name in a road file can't hold a blank:", name,
                     "The object keeps its old name.", "", ALERT_warning);
        return 0;
    }
    // The object's reader has said why it refused the file.
    obj_mod_struct* model = build_obs(chosen, 1, 1, 0);
    if (!model) return 0;
    o.name = name;
    o.model = model;
    return 1;
}

static int roa_object_fields(RoadDef_t::RoadType& t)
{
    RoadDef_t::ObjSpec& o = t.objects[(size_t)roa_ed_obj];
    int changed = 0;
    changed |= BTN_flt_range(800, 250, &o.lat, 4, 3, -1, 2, "lat position|(ratio)");
    bool on_ground = o.on_ground != 0;
    changed |= BTN_xbol(900, 250, &on_ground, "|-on ground");
    o.on_ground = on_ground ? 1 : 0;
    changed |= BTN_flt_range(800, 200, &o.rotation, 3, 0, -360, 360, "rotation|(deg)");
    changed |= BTN_flt_range(800, 150, &o.spacing, 5, 1, 0, 9999,
                             "meters between objects|enter zero to only place one");
    changed |= BTN_flt_range(
        800, 100, &o.offset, 5, 1, 0, 9999,
        "offset in meters to first object|is fraction rather than meters if you enter 0 above");
    changed |= roa_object_file_field(o);
    return changed;
}

static int roa_car_fields(RoadDef_t::RoadType& t)
{
    RoadDef_t::CarSpec& c = t.cars[(size_t)roa_ed_car];
    int changed = 0;
    changed |= BTN_flt_range(800, 250, &c.lat, 4, 3, -1, 2, "lat position|(ratio)");
    changed |= BTN_bool(900, 250, &c.opposite, "|-opposite direction", 0);
    // A road file's cars move: its reader takes no speed of 0 or less, and
    // the field's whole metres per second step down to 1 at the least.
    changed |= BTN_flt_range(800, 200, &c.speed, 3, 0, 1, 100, "traffic velocity|(m/s)");
    // With no car models the bound wraps to the largest unsigned number, so
    // any index the digits show is taken.
    const unsigned last_model = (unsigned)roads.car_models.size() - 1u;
    changed |= BTN_int_range(800, 150, &c.model_index, 3, 0, (float)last_model, "model|#");
    changed |= BTN_flt_range(800, 100, &c.density, 4, 3, 0, 1, "Spawn density|ratio");
    return changed;
}

static void roa_part_panel(RoadDef_t::RoadType& t)
{
    size_t count = 0;
    int* index = nullptr;
    switch (roa_play_type) {
    case roa_kind_segments:
        count = t.segments.size();
        index = &roa_ed_seg;
        break;
    case roa_kind_wires:
        count = t.wires.size();
        index = &roa_ed_wire;
        break;
    case roa_kind_objects:
        count = t.objects.size();
        index = &roa_ed_obj;
        break;
    case roa_kind_cars:
        count = t.cars.size();
        index = &roa_ed_car;
        break;
    default:
        return;
    }
    if (count == 0) return;
    roa_keep_between(index, 0, (int)count - 1);
    BTN_int_range(610, 250, index, 1, 0, (float)(count - 1), "edit|#");
    // A click steps the index within 0 to count - 1 in the field's float
    // copy; a count beyond its one digit still leaves the index inside the
    // list.
    if (*index < 0 || (size_t)*index >= count) *index = 0;

    int changed = 0;
    switch (roa_play_type) {
    case roa_kind_segments:
        changed = roa_segment_fields(t);
        break;
    case roa_kind_wires:
        changed = roa_wire_fields(t);
        break;
    case roa_kind_objects:
        changed = roa_object_fields(t);
        break;
    case roa_kind_cars:
        changed = roa_car_fields(t);
        break;
    }
    if (changed) roa_is_dirty = 1;
}

// [SECTION] The panels

void roa_panels()
{
    float right = 0, top = 0;
    BTN_subwin(0, 13, 10, 10, 320, roa_panel_h, "", &right, &top);
    BTN_subwin(0, 13, right, 10, 220, roa_panel_h, "", &right, &top);
    BTN_subwin(0, 13, right, 10, -1, roa_panel_h, "", &right, &top);

    roa_type_panel();
    RoadDef_t::RoadType* t = roa_current_type();
    if (!t) return;
    roa_kind_panel(*t);
    roa_part_panel(*t);
}
