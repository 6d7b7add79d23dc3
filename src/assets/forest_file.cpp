#include "assets/forest_file.h"

#include "foundation/alert.h"
#include "foundation/filesys.h"
#include "foundation/paths.h"
#include "foundation/strutil.h"
#include "foundation/xmap.h"
#include "gfx/texture_manager.h"
#include "packages/resource_locate.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <initializer_list>
#include <map>

// [SECTION] Values as written

// A value as the writer writes it (six places, xmap_real_text) and as the
// reader takes it back.
static float as_read_back(double v, std::string* text)
{
    *text = xmap_real_text(v, 6);
    return xmap_float_read_back(*text);
}
static float as_read_back(double v)
{
    std::string text;
    return as_read_back(v, &text);
}

// The floats that a file holds: those that read back as themselves from the
// text they are written with. Below 16 they are the floats of the six-place
// decimals, a millionth apart and each its own float; from 16 on a float's
// step is coarser than a millionth, and every float is one. What
// as_read_back returns is one (of a value that is not, the float of the
// decimal next to it, whose text is that decimal), so a value written, read
// back and written again is the same text.
// The one next to c, itself one, upward or downward.
static float next_written(float c, bool up)
{
    if (std::fabs(c) >= 16) return std::nextafter(c, up ? FLT_MAX : -FLT_MAX);
    // c is within half its float step, below half a millionth, of its decimal.
    const long long k = std::llround((double)c * 1e6) + (up ? 1 : -1);
    const long long units = k < 0 ? -k : k;
    std::string text;
    str_appendf(text, "%s%lld.%06lld", k < 0 ? "-" : "", units / 1000000, units % 1000000);
    return xmap_float_read_back(text);
}

// A float a file holds, and its text.
struct written_value {
    float v = 0;
    std::string text;
};

// Of the floats a file holds from lo to hi (themselves such floats), along
// which built(c) never falls, one whose built(c) is target, or else the one
// whose built(c) is nearest it. The walk starts at the one the text of
// guess(target) reads back as and steps to the next while that comes nearer;
// it ends, since c only rises (or falls), and a guess near the floats that
// build target keeps it to a few steps.
template <class Built, class Guess>
static written_value nearest_written(float target, float lo, float hi, Built built, Guess guess)
{
    const double g = guess(target);
    written_value start;
    start.v = as_read_back(g < lo ? lo : g > hi ? hi : g, &start.text);
    float c = std::min(std::max(start.v, lo), hi);
    float b = built(c);
    const bool up = b < target;
    if (b != target)
        while (up ? c < hi : c > lo) {
            const float n = next_written(c, up);
            const float bn = built(n);
            if (up ? bn >= target : bn <= target) {
                if (std::fabs((double)bn - target) <= std::fabs((double)target - b)) c = n;
                break;
            }
            c = n;
            b = bn;
        }
    if (c == start.v) return start;
    return {c, xmap_real_text(c, 6)};
}

// The float a file holds for a value that the reader builds (built, from
// the float it reads back) into target: first the value nearest target that
// any such float builds (target itself when one does), then the float found
// for that value from its own guess. Its text is a fixed point of a save and
// a read, with no count of tries: the reader builds that value; the next
// save, searching from it, finds a float that builds it (the walk passes
// every float a file holds in order, so it misses none), so the same value,
// and from that value's guess the same float and text.
template <class Built, class Guess>
static written_value written_building(float target, float lo, float hi, Built built, Guess guess)
{
    written_value first = nearest_written(target, lo, hi, built, guess);
    const float reached = built(first.v);
    // The search from a target equal to this one is this one.
    if (reached == target) return first;
    return nearest_written(reached, lo, hi, built, guess);
}

// The size of a tree (its width or its height) as written, from its edge e1
// as read back to its far edge e2: the reader makes the far edge as the near
// one plus the size, in a float whose step nears a millionth from about 8
// and passes it at 16, so that a size's text may build no far edge but its
// neighbour's, or several sizes build the same one. A size is greater than 0
// as written (a millionth at least).
static written_value written_size(float e1, float e2)
{
    return written_building(
        e2, 0.000001f, FLT_MAX, [e1](float size) { return e1 + size; },
        [e1](float far) { return (double)(far - e1); });
}

// The trunk position of a tree as written: the file keeps it in texture
// units, the tree as a fraction of the width (sc), which the reader makes as
// the written trunk over the written width w. A fraction far from the
// rectangle (the fraction of the largest trunk over a width of 4, -8.5e37)
// is written with the trunk that builds it, though its product with the
// width may lie past the largest float.
static written_value written_trunk(float sc, float w)
{
    return written_building(
        sc, -FLT_MAX, FLT_MAX, [w](float trunk) { return trunk / w; },
        [w](float fraction) { return (double)(fraction * w); });
}

// [SECTION] Trees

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
// position and the aspect; the width and height as written are what the
// edges read back as make them (written_size), in which a small width far
// from 0 is lost.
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

// Why a value can't be written so that it reads back, in the words of both
// the writer's refusals and the reader's: the field, what it holds ("%g": a
// width of 1e-07 shows what six decimals would lose) and what is wrong with
// it.
static const char* const not_finite = "is not a finite number.";
static const char* const not_positive = "is not greater than 0 to six decimals.";
static std::string value_refusal(const char* field, float v, const char* why)
{
    std::string text;
    str_appendf(text, "the %s of %g %s", field, (double)v, why);
    return text;
}
static std::string value_refusal(const tree_fault& fault)
{
    return value_refusal(fault.field, fault.value, fault.not_positive ? not_positive : not_finite);
}

// The texts a tree is written with.
struct tree_texts {
    std::string s1, t1, width, height, trunk, percent, min_h, max_h;
};

// The one judgement of a tree held in memory, which the writer makes of
// every tree it writes and the reader of every tree it takes, so that what
// one takes the other writes: fills texts with what the tree is written as
// and returns what keeps it from being written so that it reads back (field
// null when nothing does). A value that is not a finite number, a width or
// height not greater than 0 as written (s1 past s2, t1 past t2), or a tree
// whose written values the reader would refuse once read back (a width over
// height, or a trunk over width, no longer finite: the field names what it
// is made of).
static tree_fault write_tree(const tree_info_struct& tr, tree_texts& texts)
{
    const float w = tr.s2 - tr.s1, h = tr.t2 - tr.t1;
    // The trunk is judged by its fraction: a finite one is written with a
    // finite trunk (written_trunk), though its product with the width be not.
    const std::pair<const char*, float> fields[] = {
        {"S1", tr.s1},
        {"T1", tr.t1},
        {"width (S2 - S1)", w},
        {"height (T2 - T1)", h},
        {"trunk (SC x width)", std::isfinite(tr.sc) ? tr.sc : tr.sc * w},
        {"Percent", tr.percent},
        {"Min H", tr.min_h},
        {"Max H", tr.max_h}};
    for (const auto& f : fields)
        if (!std::isfinite(f.second)) return {f.first, f.second, false};
    if (!forest_positive_as_written(w)) return {"width (S2 - S1)", w, true};
    if (!forest_positive_as_written(h)) return {"height (T2 - T1)", h, true};
    // The tree as the reader takes its written text back: a width far above
    // its height divides to infinity once read, though every value written
    // is finite.
    tree_info_struct back;
    back.percent = as_read_back(tr.percent, &texts.percent);
    back.min_h = as_read_back(tr.min_h, &texts.min_h);
    back.max_h = as_read_back(tr.max_h, &texts.max_h);
    const float s1 = as_read_back(tr.s1, &texts.s1), t1 = as_read_back(tr.t1, &texts.t1);
    const written_value width = written_size(s1, tr.s2), height = written_size(t1, tr.t2);
    const written_value trunk = written_trunk(tr.sc, width.v);
    texts.width = width.text;
    texts.height = height.text;
    texts.trunk = trunk.text;
    return take_tree(s1, t1, width.v, height.v, trunk.v, back);
}

// [SECTION] Reading

// Forest textures: mipmapped, clamped at the edges, at twice the resolution
// factor (at most 1), RGB or RGBA as the file has it.
static const int forest_tex_flags = tex_flag_double | tex_flag_clamp | tex_flag_mipmap | 5;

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
            // What the writer refuses: a spacing it would write as 0.
            if (!forest_positive_as_written(forest.spacing_x))
                return refuse(line_start,
                              value_refusal("spacing x", forest.spacing_x, not_positive));
            if (!forest_positive_as_written(forest.spacing_z))
                return refuse(line_start,
                              value_refusal("spacing z", forest.spacing_z, not_positive));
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
            // A tree taken is one the writer writes, or it is refused in the
            // writer's words.
            tree_texts texts;
            const tree_fault unwritable = write_tree(tree, texts);
            if (unwritable.field) return refuse(line_start, value_refusal(unwritable));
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

// Why a value can't be written so that it reads back: the part it belongs
// to and the value's refusal ("the ..."), which begins the sentence for
// the forest's own values (part "").
static std::string refusal(const std::string& part, const std::string& why)
{
    if (!part.empty()) return part + ": " + why;
    std::string text = why;
    text[0] = 'T';
    return text;
}

// Why forest can't be written so that it reads back (io_forest_unwritable),
// or "" when it can, with *trees (when given) holding its TREE statements:
// each tree is judged and written from the one set of texts.
static std::string judge_forest(const forest_info_struct& forest, std::string* trees)
{
    const std::string line_ends("\r\n\0", 3);
    const std::pair<const char*, float> own[] = {{"LOD", forest.lod},
                                                 {"spacing x", forest.spacing_x},
                                                 {"spacing z", forest.spacing_z},
                                                 {"random x", forest.random_x},
                                                 {"random z", forest.random_z}};
    for (const auto& f : own)
        if (!std::isfinite(f.second))
            return refusal("", value_refusal(f.first, f.second, not_finite));
    if (!forest_positive_as_written(forest.spacing_x))
        return refusal("", value_refusal("spacing x", forest.spacing_x, not_positive));
    if (!forest_positive_as_written(forest.spacing_z))
        return refusal("", value_refusal("spacing z", forest.spacing_z, not_positive));
    for (size_t i = 0; i < forest.layers.size(); ++i)
        for (size_t k = 0; k < forest.layers[i].trees.size(); ++k) {
            const tree_info_struct& tr = forest.layers[i].trees[k];
            // The tree as the lists show it: its layer, its row and its
            // comment (the row's name) in brackets, unless that can't be shown
            // on a line.
            const bool one_line = tr.comment.find_first_of(line_ends) == std::string::npos;
            std::string part = "Layer " + std::to_string(i + 1) + ", tree " + std::to_string(k + 1);
            if (one_line && !tr.comment.empty()) part += " (" + tr.comment + ")";
            tree_texts t;
            const tree_fault fault = write_tree(tr, t);
            if (fault.field) return refusal(part, value_refusal(fault));
            if (!one_line) return part + ": the comment holds a line end.";
            if (trees)
                str_appendf(*trees, "TREE %s %s %s %s %s %s %s %s %d %d %s\n", t.s1.c_str(),
                            t.t1.c_str(), t.width.c_str(), t.height.c_str(), t.trunk.c_str(),
                            t.percent.c_str(), t.min_h.c_str(), t.max_h.c_str(), tr.quads, (int)i,
                            tr.comment.c_str());
        }
    return std::string();
}

std::string io_forest_unwritable(const forest_info_struct& forest)
{
    return judge_forest(forest, nullptr);
}

int io_write_forest(const std::string& path, const forest_info_struct& forest, std::string* why)
{
    std::string texture, refused, trees;
    // The look-ups open files: what they leave in errno is not the write's.
    const int err = errno;
    if (!texture_name_for(path, forest.texture, texture, refused)) {
        if (why) *why = refused;
        return 0;
    }
    errno = err;
    refused = judge_forest(forest, &trees);
    if (!refused.empty()) {
        if (why) *why = refused;
        return 0;
    }
    // The canonical text of a forest file.
    std::string t = "A\n800\nFOREST\n\n";
    str_appendf(t, "TEXTURE %s\n\n", texture.c_str());
    auto f = [](float v) { return xmap_real_text(v, 6); };
    str_appendf(t, "LOD %s\n\n", f(forest.lod).c_str());
    t += "SCALE_X 1.0\nSCALE_Y 1.0\n\n";
    str_appendf(t, "SPACING %s %s\nRANDOM %s %s\n", f(forest.spacing_x).c_str(),
                f(forest.spacing_z).c_str(), f(forest.random_x).c_str(),
                f(forest.random_z).c_str());
    return replace_file_text(app_full_path(path), t + trees);
}
