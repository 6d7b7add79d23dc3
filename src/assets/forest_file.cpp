#include "assets/forest_file.h"

#include "foundation/alert.h"
#include "foundation/filesys.h"
#include "foundation/paths.h"
#include "foundation/strutil.h"
#include "foundation/xmap.h"
#include "gfx/texture_manager.h"
#include "packages/resource_locate.h"

#include <cerrno>
#include <cmath>
#include <initializer_list>
#include <map>

// [SECTION] Reading

// Forest textures: mipmapped, clamped at the edges, at twice the resolution
// factor (at most 1), RGB or RGBA as the file has it.
static const int forest_tex_flags = tex_flag_double | tex_flag_clamp | tex_flag_mipmap | 5;

// A value as the writer writes it (six places, xmap_real_text) and as the
// reader takes it back.
static float as_read_back(float v, std::string* text)
{
    *text = xmap_real_text(v, 6);
    return xmap_float_read_back(*text);
}
static float as_read_back(float v)
{
    std::string text;
    return as_read_back(v, &text);
}

// The one rule for a tree's width and height and the grid's spacing, which
// the reader applies to what it reads and the writer to what it writes:
// greater than 0 as written. Six places are written, so a size below
// 0.0000005 is written as 0, and a rectangle's edges in the wrong order
// give a negative one.
static bool forest_positive_as_written(float v)
{
    return as_read_back(v) > 0;
}

// What keeps a value of a tree from being taken: the field it belongs to
// (the editor's label, or how it is made of the written values), the value
// and what is wrong with it; field null when the tree is taken.
struct tree_fault {
    const char* field = nullptr;
    float value = 0;
    bool not_positive = false; // else not a finite number
};

// The one rule for a TREE statement, which the reader applies to the values
// it read (s, w and offset over SCALE_X, t and h over SCALE_Y) and the
// writer to what its text of a tree reads back as, so that nothing is
// written that would not be read: sets the tree's edges, trunk and aspect
// from the values (percent and heights are the tree's own already) and
// returns the first that can't be taken. Width and height divide the trunk
// position and the aspect; the tree is written with the edges' difference,
// in which a small width far from 0 is lost.
static tree_fault take_tree(float s, float t, float w, float h, float offset,
                            tree_info_struct& tree)
{
    tree.s1 = s;
    tree.t1 = t;
    tree.s2 = s + w;
    tree.t2 = t + h;
    tree_fault fault;
    if (!forest_positive_as_written(tree.s2 - tree.s1))
        fault = {"width (S2 - S1)", tree.s2 - tree.s1, true};
    else if (!forest_positive_as_written(tree.t2 - tree.t1))
        fault = {"height (T2 - T1)", tree.t2 - tree.t1, true};
    if (fault.field) return fault;
    tree.sc = offset / w;
    tree.aspect = w / h;
    const std::pair<const char*, float> values[] = {{"S1", s},
                                                    {"T1", t},
                                                    {"width (S2 - S1)", w},
                                                    {"height (T2 - T1)", h},
                                                    {"trunk (SC x width)", offset},
                                                    {"S2", tree.s2},
                                                    {"T2", tree.t2},
                                                    {"SC (trunk over width)", tree.sc},
                                                    {"width over height", tree.aspect},
                                                    {"Percent", tree.percent},
                                                    {"Min H", tree.min_h},
                                                    {"Max H", tree.max_h}};
    for (const auto& v : values)
        if (!std::isfinite(v.second)) return {v.first, v.second, false};
    return fault;
}

static int read_forest(xmap_class& x, const std::string& path, forest_info_struct& out)
{
    forest_info_struct forest;
    static const int versions[] = {800, 0};
    if (!x.check_file(file_kind_text, versions, "FOREST")) {
        out = forest;
        return 0;
    }
    const std::string folder = definition_folder(path);
    float scale_x = 1, scale_y = 1;
    std::map<int, int> layer_of_number; // layer number of the file -> position in layers
    std::string texture_file;           // the last texture named, found; loaded at the end

    // A statement that can't be taken refuses the whole file, with one
    // warning naming the line: the caller's forest stays as it was.
    auto refuse = [&](const unsigned char* line_start, const std::string& why) {
        MACIBM_alert(0, "This forest file can't be read.", path,
                     "Line " + std::to_string(x.line_of(line_start)) + ": " + why, "",
                     ALERT_warning);
        return 0;
    };

    // The scales divide every texture value of the TREE statements after
    // them. The word must be a number as a whole (the scanner notes any
    // other: "nan" or "abc" too).
    // Returns why the scale can't be taken, or null.
    auto read_scale = [&x](float& scale) -> const char* {
        const float v = x.TXT_flt_scan();
        if (x.number_fault()) return x.number_fault_verdict();
        if (v == 0) return "must not be 0.";
        scale = v;
        return nullptr;
    };

    while (!x.at_end()) {
        const unsigned char* line_start = x.cursor();
        if (x.TXT_str_scan_match("TEXTURE", 0)) {
            std::string name;
            x.TXT_str_scan_space(&name);
            // An empty name is no texture (a forest saved without one).
            if (!name.empty()) {
                std::string found;
                DSF_LocateResourceSecondary(1, 2, folder, name, true, found);
                if (found.empty()) {
                    // A warning, not the end of the program: a forest opened
                    // in the editor must not take unsaved work with it.
                    MACIBM_alert(0, "Error, could not locate image for forest", "", folder, name,
                                 ALERT_warning);
                    return 0;
                }
                texture_file = found;
            }
        } else if (x.TXT_str_scan_match("LOD", 0)) {
            forest.lod = x.TXT_flt_scan();
            if (x.number_fault() || !std::isfinite(forest.lod))
                return refuse(line_start, std::string("LOD ") + x.number_fault_verdict());
        } else if (x.TXT_str_scan_match("SCALE_X", 0)) {
            if (const char* why = read_scale(scale_x))
                return refuse(line_start, std::string("SCALE_X ") + why);
        } else if (x.TXT_str_scan_match("SCALE_Y", 0)) {
            if (const char* why = read_scale(scale_y))
                return refuse(line_start, std::string("SCALE_Y ") + why);
        } else if (x.TXT_str_scan_match("SPACING", 0)) {
            forest.spacing_x = x.TXT_flt_scan();
            forest.spacing_z = x.TXT_flt_scan();
            // A spacing of 0 or less would make a grid without end.
            if (x.number_fault())
                return refuse(line_start, std::string("SPACING ") + x.number_fault_verdict());
            if (!(forest.spacing_x > 0 && forest.spacing_z > 0) ||
                !xmap_all_finite({forest.spacing_x, forest.spacing_z}))
                return refuse(line_start, "SPACING must be greater than 0.");
        } else if (x.TXT_str_scan_match("RANDOM", 0)) {
            forest.random_x = x.TXT_flt_scan();
            forest.random_z = x.TXT_flt_scan();
            if (x.number_fault() || !xmap_all_finite({forest.random_x, forest.random_z}))
                return refuse(line_start, std::string("RANDOM ") + x.number_fault_verdict());
        } else if (x.TXT_str_scan_match("TREE", 0)) {
            const float s = x.TXT_flt_scan() / scale_x;
            const float t = x.TXT_flt_scan() / scale_y;
            const float w = x.TXT_flt_scan() / scale_x;
            const float h = x.TXT_flt_scan() / scale_y;
            const float offset = x.TXT_flt_scan() / scale_x;
            tree_info_struct tree;
            tree.percent = x.TXT_flt_scan();
            tree.min_h = x.TXT_flt_scan();
            tree.max_h = x.TXT_flt_scan();
            tree.quads = x.TXT_int_scan();
            const int layer = x.TXT_int_scan();
            x.TXT_str_scan_eoln(&tree.comment);
            if (x.number_fault())
                return refuse(line_start, std::string("A TREE value ") + x.number_fault_verdict());
            const tree_fault fault = take_tree(s, t, w, h, offset, tree);
            if (fault.field)
                return refuse(line_start, fault.not_positive
                                              ? "A TREE needs a width and a height greater than 0."
                                              : "A TREE value is not a number.");
            auto at = layer_of_number.find(layer);
            if (at == layer_of_number.end()) {
                at = layer_of_number.emplace(layer, (int)forest.layers.size()).first;
                forest.layers.emplace_back();
            }
            forest.layers[(size_t)at->second].trees.push_back(tree);
            continue; // the comment took the rest of the line
        }
        x.TXT_str_scan_eoln();
    }

    // A picture that is there but can't be decoded leaves the forest as a
    // missing one does, after its reader's warning naming it.
    if (!texture_file.empty()) {
        int undecodable = 0;
        forest.texture = tman.load_user_texture(tex_fail_scenery, forest_tex_flags,
                                                tex_load_deferred, texture_file, &undecodable);
        if (undecodable) return 0;
    }
    out = forest;
    return 1;
}

int io_read_forest(const std::string& path, forest_info_struct& forest)
{
    xmap_class x(path);
    return read_forest(x, path, forest);
}

int io_read_forest_data(const std::string& path, const unsigned char* data, size_t size,
                        forest_info_struct& forest)
{
    xmap_class x;
    x.use_memory(data, size);
    return read_forest(x, path, forest);
}

// [SECTION] Writing

// The name under which a forest file at path names the picture of a texture
// slot: its file name when the picture lies beside the file, else the path
// from the file's folder to it, as the reader finds it (images named by a
// forest, parent kind 2). "" for no texture. False, with why, when no name
// can be written.
static bool texture_name_for(const std::string& path, int slot, std::string& name, std::string& why)
{
    name.clear();
    if (slot <= 0 || (size_t)slot >= tman.refs.size()) return true;
    const std::string& file = tman.refs[(size_t)slot].path;
    const size_t sep = file.find_last_of("\\:/");
    const std::string file_name = sep == std::string::npos ? file : file.substr(sep + 1);
    if (DSF_NameFromFolder(1, 2, definition_folder(path), file_name, file, name, why)) return true;
    why = "The texture " + file_name + ": " + why;
    return false;
}

// The text of a tree's width (or height) from its edge e1 (s1, t1) to e2
// (s2, t2). The reader makes e2 as e1 plus the size, in a float whose step
// nears the sixth decimal from about 8 and passes it at 16: there the
// edges' difference of a tree read back can miss the size written, and
// every save wrote another width. The size is taken through the reading
// until the edges it reads back as give its own text again, so that the
// tree read back writes the same text; *back, when given, is what the text
// reads back as.
static std::string size_text(float e1, float e2, float* back = nullptr)
{
    const int kTries = 4; // read-backs tried
    const float e1_back = as_read_back(e1);
    std::string text, again;
    float size = as_read_back(e2 - e1, &text);
    for (int i = 0; i < kTries; ++i) {
        const float size_again = as_read_back((e1_back + size) - e1_back, &again);
        if (again == text) break;
        text = again;
        size = size_again;
    }
    if (back) *back = size;
    return text;
}

// The trunk position of a tree as written: the file keeps it in texture
// units, the tree as a fraction of the width, and the fraction is the
// written value over the written width. Of the floats next to sc times the
// width as written, the one whose written text reads back closest to sc is
// written (the product itself unless another is strictly closer), so that
// once saved, a tree reads back a fraction that writes the same text again.
// The width as written, not the edges' difference: beside an edge far from
// 0 a narrow tree's difference misses it by float steps of the edge (0.1%
// of a width of 0.000025 at 0.5), which scaled the trunk on every save.
static std::string trunk_offset_text(const tree_info_struct& tr)
{
    const int kTries = 4; // floats tried on each side of the product
    std::string best_text, text;
    float w = 0;
    size_text(tr.s1, tr.s2, &w);
    const float product = tr.sc * w;
    float best = std::fabs(as_read_back(product, &best_text) / w - tr.sc);
    float down = product, up = product;
    for (int i = 0; i < kTries && best > 0; ++i) {
        down = std::nextafter(down, -INFINITY);
        up = std::nextafter(up, INFINITY);
        for (float o : {down, up}) {
            const float miss = std::fabs(as_read_back(o, &text) / w - tr.sc);
            if (miss < best) {
                best = miss;
                best_text = text;
            }
        }
    }
    return best_text;
}

// Why a value can't be written so that it reads back: the part it belongs
// to ("" for the forest's own), the field, what it holds ("%g": a width of
// 1e-07 shows what six decimals would lose) and what is wrong with it.
static std::string refusal(const std::string& part, const char* field, float v, const char* why)
{
    std::string text = part.empty() ? "The " : part + ": the ";
    str_appendf(text, "%s of %g %s", field, (double)v, why);
    return text;
}

std::string io_forest_unwritable(const forest_info_struct& forest)
{
    static const char* const not_finite = "is not a finite number.";
    static const char* const not_positive = "is not greater than 0 to six decimals.";
    const std::string line_ends("\r\n\0", 3);
    const std::pair<const char*, float> own[] = {{"LOD", forest.lod},
                                                 {"spacing x", forest.spacing_x},
                                                 {"spacing z", forest.spacing_z},
                                                 {"random x", forest.random_x},
                                                 {"random z", forest.random_z}};
    for (const auto& f : own)
        if (!std::isfinite(f.second)) return refusal("", f.first, f.second, not_finite);
    if (!forest_positive_as_written(forest.spacing_x))
        return refusal("", "spacing x", forest.spacing_x, not_positive);
    if (!forest_positive_as_written(forest.spacing_z))
        return refusal("", "spacing z", forest.spacing_z, not_positive);
    for (size_t i = 0; i < forest.layers.size(); ++i)
        for (size_t k = 0; k < forest.layers[i].trees.size(); ++k) {
            const tree_info_struct& tr = forest.layers[i].trees[k];
            // The tree as the lists show it: its layer, its row and its
            // comment (the row's name) in brackets, unless that can't be shown
            // on a line.
            const bool one_line = tr.comment.find_first_of(line_ends) == std::string::npos;
            std::string part = "Layer " + std::to_string(i + 1) + ", tree " + std::to_string(k + 1);
            if (one_line && !tr.comment.empty()) part += " (" + tr.comment + ")";
            const float w = tr.s2 - tr.s1, h = tr.t2 - tr.t1;
            const std::pair<const char*, float> fields[] = {{"S1", tr.s1},
                                                            {"T1", tr.t1},
                                                            {"width (S2 - S1)", w},
                                                            {"height (T2 - T1)", h},
                                                            {"trunk (SC x width)", tr.sc * w},
                                                            {"Percent", tr.percent},
                                                            {"Min H", tr.min_h},
                                                            {"Max H", tr.max_h}};
            for (const auto& f : fields)
                if (!std::isfinite(f.second)) return refusal(part, f.first, f.second, not_finite);
            if (!forest_positive_as_written(w))
                return refusal(part, "width (S2 - S1)", w, not_positive);
            if (!forest_positive_as_written(h))
                return refusal(part, "height (T2 - T1)", h, not_positive);
            // The tree as the reader takes its written text back: a width far
            // above its height divides to infinity once read, though every
            // value written is finite.
            tree_info_struct back;
            back.percent = as_read_back(tr.percent);
            back.min_h = as_read_back(tr.min_h);
            back.max_h = as_read_back(tr.max_h);
            float w_back = 0, h_back = 0;
            size_text(tr.s1, tr.s2, &w_back);
            size_text(tr.t1, tr.t2, &h_back);
            const tree_fault fault =
                take_tree(as_read_back(tr.s1), as_read_back(tr.t1), w_back, h_back,
                          xmap_float_read_back(trunk_offset_text(tr)), back);
            if (fault.field)
                return refusal(part, fault.field, fault.value,
                               fault.not_positive ? not_positive : not_finite);
            if (!one_line) return part + ": the comment holds a line end.";
        }
    return std::string();
}

// The canonical text of a forest file, of values that io_forest_unwritable
// takes.
static void forest_text(const forest_info_struct& forest, const std::string& texture,
                        std::string& t)
{
    t = "A\n800\nFOREST\n\n";
    str_appendf(t, "TEXTURE %s\n\n", texture.c_str());
    auto f = [](float v) { return xmap_real_text(v, 6); };
    str_appendf(t, "LOD %s\n\n", f(forest.lod).c_str());
    t += "SCALE_X 1.0\nSCALE_Y 1.0\n\n";
    str_appendf(t, "SPACING %s %s\nRANDOM %s %s\n", f(forest.spacing_x).c_str(),
                f(forest.spacing_z).c_str(), f(forest.random_x).c_str(),
                f(forest.random_z).c_str());
    for (size_t i = 0; i < forest.layers.size(); ++i)
        for (const tree_info_struct& tr : forest.layers[i].trees) {
            str_appendf(t, "TREE %s %s %s %s %s %s %s %s %d %d %s\n", f(tr.s1).c_str(),
                        f(tr.t1).c_str(), size_text(tr.s1, tr.s2).c_str(),
                        size_text(tr.t1, tr.t2).c_str(), trunk_offset_text(tr).c_str(),
                        f(tr.percent).c_str(), f(tr.min_h).c_str(), f(tr.max_h).c_str(), tr.quads,
                        (int)i, tr.comment.c_str());
        }
}

int io_write_forest(const std::string& path, const forest_info_struct& forest, std::string* why)
{
    std::string text, texture, refused;
    // The look-ups open files: what they leave in errno is not the write's.
    const int err = errno;
    if (!texture_name_for(path, forest.texture, texture, refused)) {
        if (why) *why = refused;
        return 0;
    }
    errno = err;
    refused = io_forest_unwritable(forest);
    if (!refused.empty()) {
        if (why) *why = refused;
        return 0;
    }
    forest_text(forest, texture, text);
    return replace_file_text(app_full_path(path), text);
}
