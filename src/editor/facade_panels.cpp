#include "editor/facade_editor.h"

#include "editor/facade_doc.h"
#include "editor/facade_preview.h"
#include "editor/field_ranges.h"
#include "foundation/window_state.h"
#include "ui/buttons.h"
#include "ui/lists.h"
#include "ui/numeric_fields.h"
#include "ui/text.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>

int fac_selected_lod = 0;
int fac_selected_wall = 0;
int fac_show_floors = 2;

FacadeLOD_t* fac_current_lod()
{
    if (fac_selected_lod < 0 || fac_selected_lod >= (int)facade.lods.size()) return nullptr;
    return &facade.lods[(size_t)fac_selected_lod];
}

FacadeWall_t* fac_current_wall()
{
    FacadeLOD_t* lod = fac_current_lod();
    if (!lod || fac_selected_wall < 0 || fac_selected_wall >= (int)lod->walls.size())
        return nullptr;
    return &lod->walls[(size_t)fac_selected_wall];
}

// [SECTION] List labels and new items

// The rows last under the mouse in the LOD and wall lists (drawn shaded).
static int lod_scroll = 0;
static int fac_scroll = 0;

void fac_reset()
{
    facade = FacadeObj_t();
    fac_is_dirty = 0;
    fac_needs_rebuild = 1;
    fac_first_time = 1;
    fac_preview_psi = fac_preview_the = 0;
    fac_preview_zoom = 1.0f;
    fac_base_points.clear();
    fac_base_pt = -1;
    fac_freeze_resize = 0;
    fac_selected_lod = fac_selected_wall = 0;
    fac_show_floors = 2;
    lod_scroll = fac_scroll = 0;
    fac_tex_zoom = 1.0f;
    fac_tex_x_off = fac_tex_y_off = 0;
    fac_tex_drag_s = fac_tex_drag_t = fac_tex_drag_roof = -1;
}

// Steps of "Add Roof Pt", indexed by the number of points before the append
// modulo 4: from a first point the roof points walk round a small square.
// Single precision on purpose: the steps reach the double coordinates as the
// float nearest to 0.1, as they always have.
// The hints stand where their lists would and wrap at the lists' width, so
// that they reach none of the fields right of the lists.
static const float hint_wrap = 150;

static const float kBuildRoofOffsets_s[4] = {-0.1f, 0.0f, 0.1f, 0.0f};
static const float kBuildRoofOffsets_t[4] = {0.0f, 0.1f, 0.0f, -0.1f};

// A distance truncated toward zero to whole metres; one past the int range
// (a file may hold any float) is shown at the range's end.
static int label_metres(float d)
{
    if (d >= 2147483648.0f) return INT_MAX;
    if (d < -2147483648.0f) return INT_MIN;
    return (int)d;
}

std::string GenLODNames(int n)
{
    // The list draws its rows once the frame's rules have run: a LOD
    // deleted in that frame has no label.
    if (n < 0 || n >= (int)facade.lods.size()) return std::string();
    char buf[64];
    const FacadeLOD_t& lod = facade.lods[(size_t)n];
    snprintf(buf, sizeof buf, "LOD %d (%d-%d)", n, label_metres(lod.near_dist),
             label_metres(lod.far_dist));
    return buf;
}

static std::string GenFacadeNames(int n)
{
    char buf[32];
    snprintf(buf, sizeof buf, "Facade %d", n);
    return buf;
}

// A wall type as "Add Wall" makes it when there is none to copy: one panel
// and one floor over the whole texture, both repeatable.
static FacadeWall_t new_wall()
{
    FacadeWall_t w;
    w.min_width = 0;
    w.max_width = 100;
    w.x_scale = 1;
    w.y_scale = 1;
    w.roof_slope = 0;
    w.s_panels.push_back({0.0f, 1.0f});
    w.left = 0, w.center = 1, w.right = 0;
    w.t_floors.push_back({0.0f, 1.0f});
    w.bottom = 0, w.middle = 1, w.top = 0;
    return w;
}

static void add_roof_point(std::vector<double>* coords, const float* steps)
{
    if (coords->empty())
        coords->push_back(0.5);
    else
        coords->push_back(coords->back() + steps[coords->size() % 4]);
}

// [SECTION] Correction rules

// Splits `pairs` spans into first + repeated + last after the first or the
// last count was edited. The first count wins: it is held to the spans that
// exist, and the last gives way to it. The fields accept up to 99 whatever
// the spans, and the writer reads one span per count, so no count may name
// a span that isn't there.
static void split_counts(int pairs, int* first, int* repeated, int* last)
{
    *first = *first < 0 ? 0 : std::min(*first, pairs);
    *repeated = pairs - *first - *last;
    if (*repeated < 0) {
        *repeated = 0;
        *last = pairs - *first;
    }
}

// A sloped roof needs a top floor to slope: one floor is moved there from
// the middle, else from the bottom. A wall without a floor to move keeps
// its counts.
static void roof_slope_rule(FacadeWall_t* w)
{
    if (w->roof_slope <= 0 || w->top != 0) return;
    if (w->middle >= 1) {
        --w->middle;
        w->top = 1;
    } else if (w->bottom >= 1) {
        --w->bottom;
        w->top = 1;
    }
}

static void mark_edit()
{
    fac_is_dirty = 1;
    fac_needs_rebuild = 1;
}

// [SECTION] The panels

// Lists and their buttons. h is the screen height: everything hangs from the
// top edge. A list's buttons run before it, so that it shows the items as
// the click left them, in the frame of the click too (it takes its range
// when it is called); the buttons and the list don't overlap, and a click
// lands on one of them only. A button acts on the selection held within the
// items, as the list called first would have left it. An item deleted
// leaves the selection where the deletion put it for the rest of the frame
// (past the end when the last was deleted: nothing is current), though the
// list shows it held within the items, as it is from the next frame on.
static void lists_and_buttons(float h)
{
    const int lods = (int)facade.lods.size();
    const int delete_lod = lods > 0 && BTN_action(135, h - 170, 0, 0, 1, "Delete LOD");
    const int add_lod = BTN_action(65, h - 170, 0, 0, 1, "Add LOD");
    if ((delete_lod || add_lod) && lods > 0) BTN_list_hold(&fac_selected_lod, 0, lods - 1);
    if (delete_lod) {
        if (fac_current_lod()) facade.lods.erase(facade.lods.begin() + fac_selected_lod);
        mark_edit();
    }
    if (add_lod) {
        FacadeLOD_t lod;
        lod.near_dist = 0;
        lod.far_dist = 0;
        lod.roof_s.push_back(0.5);
        lod.roof_t.push_back(0.5);
        facade.lods.push_back(lod);
        mark_edit();
    }
    if (!facade.lods.empty()) {
        const int kept = fac_selected_lod;
        // A click shows another LOD in the preview; the wheel only moves the
        // selection, and the preview follows at the next rebuild.
        if (BTN_big_name_list(BTN_list_names, 0, 30, h - 105, 150, 70, &fac_selected_lod,
                              &lod_scroll, 0, (int)facade.lods.size() - 1, nullptr, GenLODNames))
            fac_needs_rebuild = 1;
        if (delete_lod) fac_selected_lod = kept;
    } else {
        OGL_string(44, 30, h - 105, "No LODs defined.  Click Add LOD to create one.", hint_wrap,
                   100);
    }

    FacadeLOD_t* lod = fac_current_lod();
    if (!lod) return;
    const int walls = (int)lod->walls.size();
    const int delete_wall = walls > 0 && BTN_action(325, h - 170, 0, 0, 1, "Delete Wall");
    const int roof_point = BTN_action(325, h - 210, 0, 0, 1, "Add Roof Pt");
    const int add_wall = BTN_action(245, h - 170, 0, 0, 1, "Add Wall");
    if ((delete_wall || add_wall) && walls > 0) BTN_list_hold(&fac_selected_wall, 0, walls - 1);
    if (delete_wall) {
        if (fac_current_wall()) lod->walls.erase(lod->walls.begin() + fac_selected_wall);
        mark_edit();
    }
    if (roof_point) {
        add_roof_point(&lod->roof_s, kBuildRoofOffsets_s);
        add_roof_point(&lod->roof_t, kBuildRoofOffsets_t);
        mark_edit();
    }
    if (add_wall) {
        const FacadeWall_t* current = fac_current_wall();
        const FacadeWall_t copy = current ? *current : new_wall();
        lod->walls.push_back(copy);
        fac_selected_wall = (int)lod->walls.size() - 1;
        mark_edit();
    }
    if (!lod->walls.empty()) {
        const int kept = fac_selected_wall;
        BTN_big_name_list(BTN_list_names, 0, 210, h - 105, 150, 70, &fac_selected_wall, &fac_scroll,
                          0, (int)lod->walls.size() - 1, nullptr, GenFacadeNames);
        if (delete_wall) fac_selected_wall = kept;
    } else {
        OGL_string(44, 210, h - 105, "No  walls defined.  Click Add wall to create one.", hint_wrap,
                   100);
    }
}

// The facade-wide switches and the preview's settings; sides is the Sides
// field's copy of the footprint's point count.
static void facade_fields(float h, int* sides)
{
    int ring = facade.ring;
    if (BTN_bool(420, h - 190, &ring,
                 "Is Ring{ Set this to form a closed loop facade, otherwise it will be a chain.",
                 0)) {
        facade.ring = ring ? 1 : 0;
        mark_edit();
    }
    // Two-sidedness is applied when the preview draws, so the model stays.
    int two_sided = facade.two_sided;
    if (BTN_bool(500, h - 190, &two_sided,
                 "Two Sided{ Set this to have Aviorne render both sides of each wall.  (Two-sided "
                 "rendering is slower.)",
                 0)) {
        facade.two_sided = two_sided ? 1 : 0;
        fac_is_dirty = 1;
    }
    if (BTN_int_range(570, h - 190, &fac_show_floors, 3, 0, 999,
                      "Floors{ Set the number of floors to preview your facade with."))
        fac_needs_rebuild = 1;
    if (BTN_int_range(660, h - 190, sides, 1, 1, 9,
                      "Sides{ Set the number of walls to preview your facade with.")) {
        fac_set_sides(*sides);
        *sides = (int)fac_base_points.size(); // shown as the footprint took it
        fac_needs_rebuild = 1;
    }
}

// The current LOD's distances.
static void lod_fields(float h, FacadeLOD_t* lod)
{
    if (BTN_flt_range(
            455, h - 90, &lod->near_dist, 5, 0, 0, 99999,
            "Near Distance|Meters{ This is the nearest that this version of your facade will be "
            "visible")) {
        lower_end_clicked(&lod->near_dist, &lod->far_dist, 99999.0f);
        mark_edit();
    }
    if (BTN_flt_range(
            455, h - 140, &lod->far_dist, 5, 0, 0, 99999,
            "Far Distance|Meters{ This is the farthest that this version of your facade will be "
            "visible")) {
        upper_end_clicked(&lod->near_dist, &lod->far_dist, 99999.0f);
        mark_edit();
    }
}

// The current wall's fields.
static void wall_fields(float h, FacadeWall_t* w)
{
    if (BTN_dob_range(
            620, h - 90, &w->min_width, 6, 2, 0, 9999,
            "Min Width|Meters{ This is the smallest wall length that can be built using this "
            "facade.")) {
        lower_end_clicked(&w->min_width, &w->max_width, 9999.0);
        mark_edit();
    }
    if (BTN_dob_range(
            620, h - 140, &w->max_width, 6, 2, 0, 9999,
            "Max Width|Meters{ This is the longest wall length that can be built using this "
            "facade.")) {
        upper_end_clicked(&w->min_width, &w->max_width, 9999.0);
        mark_edit();
    }
    if (BTN_dob_range(780, h - 90, &w->x_scale, 5, 2, 1, 99,
                      "X Scale|Meters Per Pixel{ This is how many meters each pixel of your "
                      "texture corresponds to."))
        mark_edit();
    if (BTN_dob_range(780, h - 140, &w->y_scale, 5, 2, 1, 99,
                      "Y Scale|Meters Per Pixel{ This is how many meters each pixel of your "
                      "texture corresponds to."))
        mark_edit();

    // Both fields of a pair are drawn every frame; a click on either splits
    // the pairs anew.
    int panels = BTN_int_range(870, h - 190, &w->left, 2, 0, 99,
                               "Left Panels{ The number of non-repeating panels on the left.");
    panels |= BTN_int_range(980, h - 190, &w->right, 2, 0, 99,
                            "Right Panels{ The number of non-repeating panels on the right.");
    if (panels) {
        split_counts((int)w->s_panels.size(), &w->left, &w->center, &w->right);
        mark_edit();
    }
    int floors = BTN_int_range(980, h - 140, &w->bottom, 2, 0, 99,
                               "Bottom Floors{ The number of non-repeating panels on the bottom.");
    floors |= BTN_int_range(980, h - 90, &w->top, 2, 0, 99,
                            "Top Floors{ The number of non-repeating panels on the top.");
    if (floors) {
        split_counts((int)w->t_floors.size(), &w->bottom, &w->middle, &w->top);
        mark_edit();
    }
    if (BTN_dob_range(760, h - 190, &w->roof_slope, 2, 0, 0, 90,
                      "Roof slope{ Inward slope of the top floor, or 0 for none.")) {
        roof_slope_rule(w);
        mark_edit();
    }
}

// The Sides field's copy of the footprint's point count. It outlives the
// group that draws the field, which may be the caller's.
static int sides_shown = 0;

void fac_panels()
{
    const float h = mnw.scr_dy;
    sides_shown = (int)fac_base_points.size();
    // The lists' rows, the LOD's and the wall's fields and the status line
    // are drawn once the rules that follow a click on one of the fields have
    // run: they show what the facade holds, in the frame of the click too (a
    // LOD's label its distances as the other end gave way).
    BTN_field_group after_the_rules;
    lists_and_buttons(h);

    FacadeLOD_t* lod = fac_current_lod();
    FacadeWall_t* wall = fac_current_wall();
    facade_fields(h, &sides_shown);
    if (lod) lod_fields(h, lod);
    if (!wall) return;
    wall_fields(h, wall);

    BTN_group_draw([wall] {
        char status[64];
        snprintf(status, sizeof status, "%d floors, %d panels", (int)wall->t_floors.size(),
                 (int)wall->s_panels.size());
        // At y 142, a unit below the place above the texture panel it is
        // given: there its capitals' top row would be the row of the cut
        // line at the texture's bottom edge (t = 0).
        OGL_string(44, 100, 142, status, OGL_nowrap, 100);
    });
}
