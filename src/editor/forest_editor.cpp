#include "editor/forest_editor.h"

#include "editor/app.h"
#include "editor/facade_doc.h"
#include "editor/field_ranges.h"
#include "foundation/alert.h"
#include "foundation/globals.h"
#include "foundation/paths.h"
#include "foundation/window_state.h"
#include "foundation/xmap.h"
#include "gfx/gl_state.h"
#include "ui/buttons.h"
#include "ui/draw2d.h"
#include "ui/interface_space.h"
#include "ui/lists.h"
#include "ui/numeric_fields.h"
#include "ui/text.h"
#include "ui/text_entry.h"

#include <GL/gl.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <utility>

forest_info_struct forest;
int for_is_dirty = 0;
int for_cur_layer = 0;
int for_cur_tree = 0;
int for_first_time = 1;
float for_tex_zoom = 1.0f;
float for_tex_x_off = 0;
float for_tex_y_off = 0;

static int for_layer_scroll = 0, for_tree_scroll = 0; // the lists' hover rows
static float for_ldmx = 0, for_ldmy = 0;              // the mouse at the last step of a pan

// The view shows for_tex_zoom texture units across its 500 units.
static const float for_view_size = 500;
static const float for_zoom_min = 0.0625f;
static const float for_zoom_max = 1.0f;

// [SECTION] Reading and writing

// Reads the file at path into a definition of its own and takes it only when
// it was read, so that a failed Open or re-read can't leave an empty forest
// for the next Save to write over the good file. The reader warns about the
// statement it refuses or the texture it can't find; a file that is no
// forest file at all (or none) is said here. Returns 1 when taken.
static int for_read(const std::string& path)
{
    forest_info_struct fresh;
    // A texture that can't be decoded must be a warning here, as a missing
    // one is: the non-fatal load of user-chosen pictures joins here around
    // this read.
    if (io_read_forest(path, fresh)) {
        forest = std::move(fresh);
        return 1;
    }
    static const int versions[] = {800, 0};
    xmap_class file(path);
    if (!file.begin() || !file.check_file(file_kind_text, versions, "FOREST"))
        MACIBM_alert(0, "Could not open forest file", "", "It is missing or not a forest file.",
                     path, ALERT_warning);
    return 0;
}

// Writes the forest (or another: the one New makes) to path; a failure is
// shown with the path and why: the system's word on the file, or a value
// that can't be written.
static int for_write(const std::string& path, const forest_info_struct& written = forest)
{
    if (!APP_may_write(path)) return 0;
    errno = 0;
    // Why: a name the file can't hold from its folder, the system's word on
    // the file, or a value.
    std::string why;
    if (io_write_forest(path, written, &why)) return 1;
    const int err = errno;
    if (why.empty())
        why = err ? std::string(strerror(err))
                  : std::string("A value of the forest can't be written so that it reads back.");
    MACIBM_alert(0, "Could not save forest file", "", why, normal_path(path), ALERT_warning);
    return 0;
}

// Makes path (already checked to fit) the forest path.
static void for_set_path(const std::string& path)
{
    memcpy(stg.forest_file_name, path.c_str(), path.size() + 1);
}

// [SECTION] File commands

int check_save_for()
{
    return fac_check_save(for_is_dirty, stg.forest_file_name, handle_save_forest);
}

void handle_new_forest()
{
    if (!check_save_for()) return;
    std::string path;
    if (!fac_file_panel(999, 0, &path)) return;
    if (!APP_path_fits(path, "Warning: the path of the new forest file is too long:")) return;
    // A file there, the document's own too, is emptied only when the user
    // says so; cancelled, the document and the file stay as they were.
    if (!APP_may_replace(path, std::string())) return;

    // An empty forest; the texture stays, on screen and in the new file. It
    // replaces the document only once written: refused, the forest that was
    // open stays, with its path and its mark.
    forest_info_struct fresh = forest;
    fresh.layers.clear();
    fresh.lod = 20000.0f;
    fresh.spacing_x = fresh.spacing_z = 100.0f;
    fresh.random_x = fresh.random_z = 100.0f;
    if (!for_write(path, fresh)) return;
    forest = std::move(fresh);
    for_set_path(path);
    for_is_dirty = 0;
}

void handle_open_forest()
{
    if (!check_save_for()) return;
    std::string chosen;
    if (!fac_file_panel(998, 0, &chosen)) return;

    // Checked before the path is spelt out: a path too long for any file
    // name would end the program there.
    if (!APP_path_fits(chosen, "Warning: the path of the forest file is too long:")) return;
    // The separators and the letter case as the file system has them.
    std::string full = app_path + chosen;
    set_dir_chars(full);
    if (full.size() < app_path.size()) return;
    const std::string path = full.substr(app_path.size());

    if (!for_read(path)) return;
    for_set_path(path);
    for_is_dirty = 0;
}

// After a save: a layer with no tree is not in the file, which keeps its
// layers only through the layer numbers of their trees; the user is told
// which, as reopening the file shows the forest without them.
static void for_say_empty_layers()
{
    std::string empty;
    for (size_t i = 0; i < forest.layers.size(); ++i)
        if (forest.layers[i].trees.empty())
            empty += (empty.empty() ? "" : ", ") + GenLayerName((int)i);
    if (empty.empty()) return;
    MACIBM_alert(0, "Warning: a layer with no tree is not kept in the forest file:", empty,
                 "The file keeps its layers only through their trees.", "", ALERT_warning);
}

int handle_save_forest()
{
    // A value that can't be written so that it reads back can't be under
    // any name: the alert names it, and no save panel is offered.
    const std::string unwritable = io_forest_unwritable(forest);
    if (!unwritable.empty()) {
        MACIBM_alert(0, "Could not save forest file", "", unwritable,
                     normal_path(stg.forest_file_name), ALERT_warning);
        return 0;
    }
    if (!stg.forest_file_name[0] || !for_write(stg.forest_file_name)) {
        // No path, or one that can't be written: the save panel asks for
        // another, so that the forest always has a way to be saved.
        std::string path = stg.forest_file_name;
        if (!fac_file_panel(999, 0, &path)) return 0;
        if (!APP_path_fits(path, "Warning: the path of the forest file is too long:")) return 0;
        if (!APP_may_replace(path, stg.forest_file_name)) return 0;
        if (!for_write(path)) return 0;
        for_set_path(path);
    }
    for_is_dirty = 0;
    for_say_empty_layers();
    return 1;
}

void handle_for_key(int type, int code)
{
    if (type != 0 || code != ' ' || !stg.forest_file_name[0]) return;
    if (for_read(stg.forest_file_name)) for_is_dirty = 0;
}

// [SECTION] Texture view

float for_tex_x(float s)
{
    return (s - for_tex_x_off) * for_view_size / for_tex_zoom + for_tex_left;
}

float for_tex_y(float t)
{
    return (t - for_tex_y_off) * for_view_size / for_tex_zoom + for_tex_bottom;
}

void for_tex_mouse()
{
    const float mx = mnw.mouse_x, my = mnw.mouse_y;
    if (mx < for_tex_left || mx > for_tex_right || my < for_tex_bottom || my > for_tex_top) return;
    if (mnw.wheel) {
        const float old_scale = for_tex_zoom / for_view_size;
        // Each step forward halves the texture shown; very many steps give
        // 0 or infinity, which the clamp turns into a limit.
        for_tex_zoom = std::ldexp(for_tex_zoom, -mnw.wheel);
        mnw.wheel = 0;
        for_tex_zoom = std::min(std::max(for_tex_zoom, for_zoom_min), for_zoom_max);
        const float new_scale = for_tex_zoom / for_view_size;
        // The texture point under the mouse stays under it.
        for_tex_x_off += (old_scale - new_scale) * (mx - for_tex_left);
        for_tex_y_off += (old_scale - new_scale) * (my - for_tex_bottom);
    }
    if (mnw.click) {
        for_ldmx = mx;
        for_ldmy = my;
    } else if (!mnw.release && mnw.held) {
        for_tex_x_off -= (mx - for_ldmx) * for_tex_zoom / for_view_size;
        for_tex_y_off -= (my - for_ldmy) * for_tex_zoom / for_view_size;
        for_ldmx = mx;
        for_ldmy = my;
    }
}

// A vertex at texture coordinates, moved to the current screen's origin as
// the scissors are.
static void tex_vertex(float s, float t)
{
    glVertex2f(for_tex_x(s) + mnw.scr_ox, for_tex_y(t) + mnw.scr_oy);
}

static void for_tex_draw()
{
    const float s1 = for_tex_x_off + for_tex_zoom * (for_tex_right - for_tex_left) / for_view_size;
    const float t1 = for_tex_y_off + for_tex_zoom * (for_tex_top - for_tex_bottom) / for_view_size;
    OGL_2dquad(forest.texture, 0, 1.0f, for_tex_left, for_tex_bottom, for_tex_x_off, for_tex_y_off,
               for_tex_left, for_tex_top, for_tex_x_off, t1, for_tex_right, for_tex_top, s1, t1,
               for_tex_right, for_tex_bottom, s1, for_tex_y_off, 1, 7);

    OGL_setstate(1, 0, 3, 4, 9, 11);
    OGL_scissors(for_tex_left, for_tex_bottom, for_tex_right - for_tex_left,
                 for_tex_top - for_tex_bottom);
    glColor3f(0, 0, 1);
    glBegin(GL_LINE_LOOP);
    tex_vertex(0, 0);
    tex_vertex(0, 1);
    tex_vertex(1, 1);
    tex_vertex(1, 0);
    glEnd();

    auto rectangle = [](const tree_info_struct& tr) {
        // The centre line stays between the edges, whichever is left.
        const float c = std::min(std::max(tr.s1 + (tr.s2 - tr.s1) * tr.sc, std::min(tr.s1, tr.s2)),
                                 std::max(tr.s1, tr.s2));
        const float lines[5][4] = {{tr.s1, tr.t1, tr.s1, tr.t2},
                                   {c, tr.t1, c, tr.t2},
                                   {tr.s2, tr.t1, tr.s2, tr.t2},
                                   {tr.s1, tr.t1, tr.s2, tr.t1},
                                   {tr.s1, tr.t2, tr.s2, tr.t2}};
        for (const auto& ln : lines) {
            tex_vertex(ln[0], ln[1]);
            tex_vertex(ln[2], ln[3]);
        }
    };
    const tree_info_struct* selected = nullptr;
    glBegin(GL_LINES);
    glColor3f(0, 1, 0);
    for (size_t l = 0; l < forest.layers.size(); ++l)
        for (size_t i = 0; i < forest.layers[l].trees.size(); ++i) {
            const tree_info_struct& tr = forest.layers[l].trees[i];
            if ((int)l == for_cur_layer && (int)i == for_cur_tree)
                selected = &tr;
            else
                rectangle(tr);
        }
    // The selected rectangle last: where its edges lie on another's (a
    // rectangle of no width on a neighbour's edge), they show.
    if (selected) {
        glColor3f(1, 0, 0);
        rectangle(*selected);
    }
    glEnd();
    OGL_scissors_end();
}

// [SECTION] Lists and fields

std::string GenLayerName(int n)
{
    return "Layer " + std::to_string(n + 1);
}

std::string GenTreeName(int n)
{
    if (for_cur_layer < 0 || for_cur_layer >= (int)forest.layers.size()) return std::string();
    const std::vector<tree_info_struct>& trees = forest.layers[(size_t)for_cur_layer].trees;
    if (n < 0 || n >= (int)trees.size()) return std::string();
    return trees[(size_t)n].comment;
}

// A list's buttons run before it, so that it shows the items as the click
// left them, in the frame of the click too (it takes its range when it is
// called); the buttons and the list don't overlap, and a click lands on one
// of them only. A button acts on the selection held within the items, as the
// list called first would have left it. A deletion leaves the selection one
// below the deleted item for the rest of the frame (-1 after the first:
// nothing is selected), though the list shows it held within the items, as
// it is from the next frame on.
static void for_layer_panel()
{
    const int layers = (int)forest.layers.size();
    const int deleted = layers > 0 && BTN_action(130, 20, 0, 0, 1, "Delete layer");
    const int added = BTN_action(50, 20, 0, 0, 1, "Add layer");
    if ((deleted || added) && layers > 0) BTN_list_hold(&for_cur_layer, 0, layers - 1);
    if (deleted && for_cur_layer >= 0 && for_cur_layer < layers) {
        forest.layers.erase(forest.layers.begin() + for_cur_layer);
        --for_cur_layer;
        for_is_dirty = 1;
    }
    // The new layer is selected, so that the next Add Tree fills it.
    if (added) {
        forest.layers.emplace_back();
        for_cur_layer = (int)forest.layers.size() - 1;
        for_is_dirty = 1;
    }
    if (!forest.layers.empty()) {
        const int kept = for_cur_layer;
        BTN_big_name_list(BTN_list_names, 0, 40, 100, 150, 110, &for_cur_layer, &for_layer_scroll,
                          0, (int)forest.layers.size() - 1, nullptr, GenLayerName);
        if (deleted) for_cur_layer = kept;
    }
}

static void for_tree_panel()
{
    if (for_cur_layer < 0 || for_cur_layer >= (int)forest.layers.size()) return;
    std::vector<tree_info_struct>& trees = forest.layers[(size_t)for_cur_layer].trees;
    const int count = (int)trees.size();
    const int deleted = count > 0 && BTN_action(330, 20, 0, 0, 1, "Delete Tree");
    const int added = BTN_action(250, 20, 0, 0, 1, "Add Tree");
    if ((deleted || added) && count > 0) BTN_list_hold(&for_cur_tree, 0, count - 1);
    if (deleted && for_cur_tree >= 0 && for_cur_tree < count) {
        trees.erase(trees.begin() + for_cur_tree);
        --for_cur_tree;
        for_is_dirty = 1;
    }
    if (added) {
        tree_info_struct tr;
        tr.s1 = 0.4f;
        tr.sc = 0.5f;
        tr.s2 = 0.6f;
        tr.t1 = 0.4f;
        tr.t2 = 0.6f;
        tr.aspect = 1.0f;
        tr.min_h = 4.0f;
        tr.max_h = 6.0f;
        tr.quads = 2;
        tr.percent = 25.0f;
        tr.comment = "New Tree";
        trees.push_back(tr);
        // The first tree of a layer is its selection at once: the index
        // left from another layer would put the list's box on another row
        // when the list is next drawn. Otherwise the selection stays.
        if (count == 0) for_cur_tree = 0;
        for_is_dirty = 1;
    }
    if (!trees.empty()) {
        const int kept = for_cur_tree;
        BTN_big_name_list(BTN_list_names, 0, 240, 100, 150, 110, &for_cur_tree, &for_tree_scroll, 0,
                          (int)trees.size() - 1, nullptr, GenTreeName);
        if (deleted) for_cur_tree = kept;
    }

    if (for_cur_tree < 0 || for_cur_tree >= (int)trees.size()) return;
    tree_info_struct& tr = trees[(size_t)for_cur_tree];
    int changed = 0;
    // The edges push each other: a left edge stepped up to the right one
    // takes it along, one step of the field (0.0001) beyond, and so on, so
    // that a rectangle is always at least a step wide and high; the file
    // can't hold a tree of no width or height. A lower edge stops a step
    // short of 1, an upper one a step above 0. An edge read from a file may
    // lie outside its range, where the field's step leaves it (no farther
    // out, but not in): clicked, it comes within the range first, so that
    // the other edge can give way to it.
    const float step = 0.0001f;
    if (BTN_flt_range(450, 140, &tr.s1, 5, 4, 0, 1 - step, "S1")) {
        lower_end_clicked(&tr.s1, &tr.s2, 1.0f, step);
        changed = 1;
    }
    changed |= BTN_flt_range(450, 90, &tr.sc, 5, 4, 0, 1, "SC");
    if (BTN_flt_range(450, 40, &tr.s2, 5, 4, step, 1, "S2")) {
        upper_end_clicked(&tr.s1, &tr.s2, 1.0f, step);
        changed = 1;
    }
    if (BTN_flt_range(550, 140, &tr.t1, 5, 4, 0, 1 - step, "T1")) {
        lower_end_clicked(&tr.t1, &tr.t2, 1.0f, step);
        changed = 1;
    }
    if (BTN_flt_range(550, 90, &tr.t2, 5, 4, step, 1, "T2")) {
        upper_end_clicked(&tr.t1, &tr.t2, 1.0f, step);
        changed = 1;
    }
    // The last two columns stand 20 units further right than the others'
    // spacing: "Min H" and "Max H" are wider than "T1" and "T2".
    changed |= BTN_flt_range(670, 140, &tr.min_h, 3, 1, 0, 99, "Min H");
    changed |= BTN_flt_range(670, 90, &tr.max_h, 3, 1, 0, 99, "Max H");
    changed |= BTN_flt_range(770, 140, &tr.percent, 3, 0, 0, 100, "Percent");
    changed |= BTN_int_range(770, 90, &tr.quads, 1, 1, 4, "Quads");
    // The comment is the tree's name in the list and the file: a click
    // into the field takes the keyboard with it as it is (keep_text), and
    // only typing that changes it marks the forest. It takes no blank as
    // its first character (no_leading_blank), which the reader would skip.
    changed |= BTN_enterstring(650, 40, &tr.comment, 20, 1024, "Comment:", 1, 1);
    if (changed) for_is_dirty = 1;
}

// [SECTION] Per frame

void handle_for()
{
    if (for_first_time) {
        for_first_time = 0;
        if (stg.forest_file_name[0] && for_read(stg.forest_file_name)) for_is_dirty = 0;
    }

    // What shows the forest (the path in its changed or saved colour, the
    // tree rectangles, the lists' rows, the fields) is drawn once the rules
    // that follow a click have run: the frame of an edit shows the forest as
    // it holds it, as the frame after does.
    BTN_field_group after_the_rules;
    const bool has_path = stg.forest_file_name[0] != 0;
    BTN_group_draw([has_path] {
        // The path runs to 10 units short of the window's right edge.
        OGL_string(for_is_dirty ? 4 : 10, 450, 10,
                   OGL_fit_string_end(has_path ? stg.forest_file_name : "No Forest File",
                                      mnw.scr_dx - 460),
                   OGL_nowrap, 100);
    });
    if (!has_path) return;

    if (forest.texture) {
        for_tex_mouse();
        BTN_group_draw(for_tex_draw);
    }
    for_layer_panel();
    for_tree_panel();
}

void for_reset()
{
    forest = forest_info_struct();
    for_is_dirty = 0;
    for_cur_layer = for_cur_tree = 0;
    for_layer_scroll = for_tree_scroll = 0;
    for_first_time = 1;
    for_tex_zoom = 1.0f;
    for_tex_x_off = for_tex_y_off = 0;
    for_ldmx = for_ldmy = 0;
}
