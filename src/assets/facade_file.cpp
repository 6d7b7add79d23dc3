#include "assets/facade_file.h"

#include "assets/receivers.h"
#include "foundation/alert.h"
#include "foundation/filesys.h"
#include "foundation/globals.h"
#include "foundation/paths.h"
#include "foundation/strutil.h"
#include "foundation/xmap.h"
#include "gfx/texture_manager.h"
#include "packages/resource_locate.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <initializer_list>

FacadeWall_t::FacadeWall_t()
    : min_width(0), max_width(0), x_scale(0), y_scale(0), roof_slope(0), left(0), center(0),
      right(0), bottom(0), middle(0), top(0)
{
}

FacadeLOD_t::FacadeLOD_t() : near_dist(0), far_dist(0) {}

FacadeObj_t::FacadeObj_t()
    : tex_ref(0), tex_lit_ref(0), ring(0), two_sided(0), no_blend(0), hard_roof(0), hard_wall(0)
{
}

int TokenizeVector(const char* begin, const char* end, void* vec)
{
    static_cast<std::vector<std::string>*>(vec)->push_back(std::string(begin, end));
    return 1;
}

// [SECTION] Reading

// A facade file refused for what it holds: a warning naming the file and the
// fault, which the alert also writes to the log.
static void facade_refused(const char* path, const std::string& fault)
{
    MACIBM_alert(0, "Warning: this facade file can't be opened:", path, fault, "", ALERT_warning);
}

// Finds and loads a texture named in the facade; false, after a warning,
// when it can't be found or decoded, or the name can't be a path of the
// install folder.
static bool load_facade_texture(const char* path, const std::string& folder,
                                const std::string& name, bool lit, int& slot)
{
    // Searching would build full paths from the name: one longer than any
    // path, or naming the install folder itself, would end the program there.
    if (app_path.size() + folder.size() + name.size() > full_path_max) {
        facade_refused(path, lit ? "Its lit texture name is too long to be a file name."
                                 : "Its texture name is too long to be a file name.");
        return false;
    }
    if (!app_path.empty() && name.find(app_path) != std::string::npos) {
        facade_refused(path, "Its texture name is not relative to the install folder: " + name);
        return false;
    }
    std::string found;
    DSF_LocateResourceSecondary(1, 5, folder, name, true, found);
    if (found.empty()) {
        // A warning, not the end of the program: a facade opened in the
        // editor must not take the other editors' unsaved work with it.
        MACIBM_alert(
            0, lit ? "Unable to locate facade lit texture" : "Unable to locate facade texture", "",
            folder, name, ALERT_warning);
        return false;
    }
    // Mipmapped, RGB or RGBA as the file has it (the day texture with its
    // alpha), in an automatic slot found again by path.
    // A picture that is there but can't be decoded refuses the file as a
    // missing one does. Its reader names it the first time; later reads find
    // its slot showing the placeholder.
    int undecodable = 0;
    slot = tman.load_user_texture(tex_fail_scenery, lit ? 12 : 13, tex_load_deferred, found,
                                  &undecodable);
    if (slot > 0 && slot < (int)tman.refs.size() &&
        tman.refs[(size_t)slot].tex_name == (unsigned)slot)
        return true;
    if (!undecodable)
        MACIBM_alert(0, lit ? "Unable to load facade lit texture" : "Unable to load facade texture",
                     "", folder, name, ALERT_warning);
    return false;
}

// A wall type's average panel width and floor height in metres must be 0
// (the builder then makes one) or at least kFacadeMinSpanMetres. The file's
// numbers are floats, so the average is judged at a float's precision: a
// SCALE written 0.010000 over one whole-texture panel is 1 cm, though 0.01
// as a float lies below 0.01. (An average of a metre or more needs no
// rounding, and one that large may lie past a float's range.)
static bool facade_span_ok(const std::vector<std::pair<float, float>>& spans, double scale)
{
    if (spans.empty()) return true;
    double sum = 0.0;
    for (const auto& p : spans)
        sum += (p.second - p.first) * scale;
    const double average = std::fabs(sum / (double)spans.size());
    return average == 0.0 || average >= 1.0 || (float)average >= (float)kFacadeMinSpanMetres;
}

// The one rule for a wall type's spans, which the reader applies to the
// walls it read and the writer to what its text of a wall reads back as, so
// that nothing is written that would not be read: "panels" or "floors" for
// the first whose SCALE makes them too small, else null.
static const char* facade_wall_fault(const FacadeWall_t& w)
{
    if (!facade_span_ok(w.s_panels, w.x_scale)) return "panels";
    if (!facade_span_ok(w.t_floors, w.y_scale)) return "floors";
    return nullptr;
}

int ReadFacadeObjFile(const char* path, FacadeObj_t& out, bool warn_unopened)
{
    // The file is read into a record of its own: a missing texture leaves
    // the caller's facade as it was.
    FacadeObj_t fac;
    fac.ring = 1;
    fac.read_from = path;
    std::string folder = definition_folder(path);

    xmap_class x(path);
    static const int versions[] = {800, 0};
    if (!x.check_file(file_kind_text, versions, "FACADE")) {
        if (x.begin())
            facade_refused(path, x.check_file(file_kind_text, versions)
                                     ? "It is not a facade file (no FACADE line after its header)."
                                     : "Its header is not that of a version 800 facade file.");
        else if (warn_unopened)
            facade_refused(path, strerror(x.open_error()));
        out = fac;
        return 0;
    }

    auto last_lod = [&fac]() { return fac.lods.empty() ? nullptr : &fac.lods.back(); };
    auto last_wall = [&fac]() {
        return fac.lods.empty() || fac.lods.back().walls.empty() ? nullptr
                                                                 : &fac.lods.back().walls.back();
    };
    // The six panel and floor statements append a span and count it.
    struct span_keyword {
        const char* word;
        bool floors;
        int FacadeWall_t::*count;
    };
    static const span_keyword spans[] = {
        {"BOTTOM", true, &FacadeWall_t::bottom},  {"MIDDLE", true, &FacadeWall_t::middle},
        {"TOP", true, &FacadeWall_t::top},        {"LEFT", false, &FacadeWall_t::left},
        {"CENTER", false, &FacadeWall_t::center}, {"RIGHT", false, &FacadeWall_t::right},
    };

    auto number = [&x]() { return x.TXT_flt_scan(); };

    while (!x.at_end()) {
        const unsigned char* const line_start = x.cursor();
        std::string name;
        bool statement_ok = true;
        const char* statement = "";
        int texture = x.TXT_str_scan_match("TEXTURE", 0)       ? 1
                      : x.TXT_str_scan_match("TEXTURE_LIT", 0) ? 2
                                                               : 0;
        if (texture) {
            bool lit = texture == 2;
            x.TXT_str_scan_space(&name);
            // An empty name is no texture (a facade saved without one).
            if (!name.empty()) {
                (lit ? fac.texture_lit : fac.texture) = name;
                if (!load_facade_texture(path, folder, name, lit,
                                         lit ? fac.tex_lit_ref : fac.tex_ref))
                    return 0;
            }
        } else if (x.TXT_str_scan_match("LOD", 0)) {
            FacadeLOD_t lod;
            lod.near_dist = number();
            lod.far_dist = number();
            fac.lods.push_back(lod);
        } else if (x.TXT_str_scan_match("WALL", 0)) {
            statement = "WALL";
            if ((statement_ok = last_lod() != nullptr)) {
                FacadeWall_t w;
                w.min_width = number();
                w.max_width = number();
                fac.lods.back().walls.push_back(w);
            }
        } else if (x.TXT_str_scan_match("SCALE", 0)) {
            statement = "SCALE";
            if (FacadeWall_t* w = last_wall()) {
                w->x_scale = number();
                w->y_scale = number();
            } else
                statement_ok = false;
        } else if (x.TXT_str_scan_match("ROOF_SLOPE", 0)) {
            statement = "ROOF_SLOPE";
            if (FacadeWall_t* w = last_wall())
                w->roof_slope = number();
            else
                statement_ok = false;
        } else {
            const span_keyword* span = nullptr;
            for (const span_keyword& k : spans)
                if (x.TXT_str_scan_match(k.word, 0)) {
                    span = &k;
                    break;
                }
            if (span) {
                statement = span->word;
                if (FacadeWall_t* w = last_wall()) {
                    float a = number();
                    float b = number();
                    (span->floors ? w->t_floors : w->s_panels).push_back({a, b});
                    ++(w->*(span->count));
                } else
                    statement_ok = false;
            } else if (x.TXT_str_scan_match("ROOF", 0)) {
                statement = "ROOF";
                if (FacadeLOD_t* lod = last_lod()) {
                    lod->roof_s.push_back(number());
                    lod->roof_t.push_back(number());
                } else
                    statement_ok = false;
            } else if (x.TXT_str_scan_match("RING", 0)) {
                fac.ring = x.TXT_int_scan() != 0;
            } else if (x.TXT_str_scan_match("TWO_SIDED", 0)) {
                fac.two_sided = x.TXT_int_scan() != 0;
            } else if (x.TXT_str_scan_match("NO_BLEND", 1)) {
                float v = number();
                fac.no_blend = v == 0.0f ? 0.5f : v;
            } else if (x.TXT_str_scan_match("HARD_ROOF", 0)) {
                x.TXT_str_scan_space(&fac.hard_roof_name);
                fac.hard_roof = REN_surface_code_from_name(fac.hard_roof_name, 0);
            } else if (x.TXT_str_scan_match("HARD_WALL", 0)) {
                x.TXT_str_scan_space(&fac.hard_wall_name);
                fac.hard_wall = REN_surface_code_from_name(fac.hard_wall_name, 0);
            }
        }
        // A word that is not a number, or one too large for a float: such a
        // file is refused, as one that no writer of ours can have made.
        if (x.number_fault()) {
            facade_refused(path, "Line " + std::to_string(x.line_of(line_start)) + ": " +
                                     x.number_fault_text());
            out = fac;
            return 0;
        }
        if (!statement_ok) {
            facade_refused(path, std::string("It has a ") + statement +
                                     " line before the LOD or WALL line it belongs to.");
            out = fac;
            return 0;
        }
        x.TXT_str_scan_eoln();
    }
    for (const FacadeLOD_t& lod : fac.lods)
        for (const FacadeWall_t& w : lod.walls)
            if (facade_wall_fault(w)) {
                facade_refused(path, "A wall's SCALE makes its panels or floors smaller than 1 cm, "
                                     "more than a wall can build.");
                out = fac;
                return 0;
            }
    out = fac;
    return 1;
}

// [SECTION] Writing

// The canonical text of a facade file.
static std::string facade_text(const FacadeObj_t& fac)
{
    auto f = [](double v) { return xmap_real_text(v, 6); };
    std::string t = "A\n800\nFACADE\n\n";
    str_appendf(t, "TEXTURE %s\n", fac.texture.c_str());
    if (!fac.texture_lit.empty()) str_appendf(t, "TEXTURE_LIT %s\n", fac.texture_lit.c_str());
    str_appendf(t, "RING %d\n", fac.ring);
    str_appendf(t, "TWO_SIDED %d\n", fac.two_sided);
    if (fac.no_blend != 0.0f) str_appendf(t, "NO_BLEND %s\n", f(fac.no_blend).c_str());
    if (!fac.hard_roof_name.empty()) str_appendf(t, "HARD_ROOF %s\n", fac.hard_roof_name.c_str());
    if (!fac.hard_wall_name.empty()) str_appendf(t, "HARD_WALL %s\n", fac.hard_wall_name.c_str());
    for (const FacadeLOD_t& lod : fac.lods) {
        str_appendf(t, "LOD %s %s\n", f(lod.near_dist).c_str(), f(lod.far_dist).c_str());
        for (size_t i = 0; i < lod.roof_s.size() && i < lod.roof_t.size(); ++i)
            str_appendf(t, "  ROOF %s %s\n", f(lod.roof_s[i]).c_str(), f(lod.roof_t[i]).c_str());
        for (const FacadeWall_t& w : lod.walls) {
            str_appendf(t, "  WALL %s %s\n", f(w.min_width).c_str(), f(w.max_width).c_str());
            str_appendf(t, "    SCALE %s %s\n", f(w.x_scale).c_str(), f(w.y_scale).c_str());
            str_appendf(t, "    ROOF_SLOPE %s\n", f(w.roof_slope).c_str());
            // The counts label the spans by position; never past the list.
            size_t i = 0;
            for (auto run : {std::make_pair("LEFT", w.left), std::make_pair("CENTER", w.center),
                             std::make_pair("RIGHT", w.right)})
                for (int k = 0; k < run.second && i < w.s_panels.size(); ++k, ++i)
                    str_appendf(t, "    %s %s %s\n", run.first, f(w.s_panels[i].first).c_str(),
                                f(w.s_panels[i].second).c_str());
            i = 0;
            for (auto run : {std::make_pair("BOTTOM", w.bottom), std::make_pair("MIDDLE", w.middle),
                             std::make_pair("TOP", w.top)})
                for (int k = 0; k < run.second && i < w.t_floors.size(); ++k, ++i)
                    str_appendf(t, "    %s %s %s\n", run.first, f(w.t_floors[i].first).c_str(),
                                f(w.t_floors[i].second).c_str());
        }
    }
    return t;
}

// How many of a wall type's spans its text holds: the counts label them by
// position, and none is written past the list.
static size_t facade_spans_written(std::initializer_list<int> counts, size_t spans)
{
    size_t n = 0;
    for (int c : counts)
        n += std::min((size_t)std::max(c, 0), spans - n);
    return n;
}

// Why the reader would refuse the text written of wall type w (the part
// named part), or "": the reader's rule applied to its SCALE and the spans
// its counts name, each as its text reads back.
static std::string facade_spans_refusal(const std::string& part, const FacadeWall_t& w)
{
    auto back = [](double v) { return xmap_float_read_back(xmap_real_text(v, 6)); };
    FacadeWall_t read = w;
    read.x_scale = back(w.x_scale);
    read.y_scale = back(w.y_scale);
    read.s_panels.resize(facade_spans_written({w.left, w.center, w.right}, w.s_panels.size()));
    read.t_floors.resize(facade_spans_written({w.bottom, w.middle, w.top}, w.t_floors.size()));
    for (auto* spans : {&read.s_panels, &read.t_floors})
        for (auto& p : *spans)
            p = {back(p.first), back(p.second)};
    const char* fault = facade_wall_fault(read);
    if (!fault) return std::string();
    const bool panels = strcmp(fault, "panels") == 0;
    return part + ": its SCALE " + (panels ? "x" : "y") + " of " +
           xmap_real_text(panels ? w.x_scale : w.y_scale, 6) + " makes its " + fault +
           " smaller than 1 cm on average, more than a wall can build.";
}

std::string FacadeObjUnwritable(const FacadeObj_t& fac)
{
    // "inf" or "nan" would read back as something else entirely. The parts
    // are named as the editor lists them, the fields by their statements.
    auto check = [](const std::string& part,
                    std::initializer_list<std::pair<const char*, double>> fields) {
        return xmap_not_finite_refusal(part, fields, "facade");
    };
    std::string why = check("The facade", {{"NO_BLEND", fac.no_blend}});
    for (size_t l = 0; l < fac.lods.size() && why.empty(); ++l) {
        const FacadeLOD_t& lod = fac.lods[l];
        const std::string at = "LOD " + std::to_string(l);
        why = check(at, {{"near distance", lod.near_dist}, {"far distance", lod.far_dist}});
        for (size_t i = 0; i < lod.roof_s.size() && i < lod.roof_t.size() && why.empty(); ++i)
            why = check(at + ", roof point " + std::to_string(i),
                        {{"ROOF s", lod.roof_s[i]}, {"ROOF t", lod.roof_t[i]}});
        for (size_t k = 0; k < lod.walls.size() && why.empty(); ++k) {
            const FacadeWall_t& w = lod.walls[k];
            const std::string wall = at + ", wall " + std::to_string(k);
            why = check(wall, {{"minimum width", w.min_width},
                               {"maximum width", w.max_width},
                               {"SCALE x", w.x_scale},
                               {"SCALE y", w.y_scale},
                               {"ROOF_SLOPE", w.roof_slope}});
            for (size_t i = 0; i < w.s_panels.size() && why.empty(); ++i)
                why = check(wall + ", panel " + std::to_string(i),
                            {{"s1", w.s_panels[i].first}, {"s2", w.s_panels[i].second}});
            for (size_t i = 0; i < w.t_floors.size() && why.empty(); ++i)
                why = check(wall + ", floor " + std::to_string(i),
                            {{"t1", w.t_floors[i].first}, {"t2", w.t_floors[i].second}});
            if (why.empty()) why = facade_spans_refusal(wall, w);
        }
    }
    return why;
}

// The facade with its texture names as a facade file at path writes them:
// relative to that file's folder, naming the pictures they name from the
// folder of the file it was read from. "" when both can be written, else
// why one can't.
static std::string facade_names_for(const FacadeObj_t& fac, const std::string& path,
                                    FacadeObj_t& named)
{
    named = fac;
    if (fac.read_from.empty()) return std::string();
    const std::string from = definition_folder(fac.read_from), to = definition_folder(path);
    if (normal_path(from) == normal_path(to)) return std::string();
    for (std::string* name : {&named.texture, &named.texture_lit}) {
        if (name->empty()) continue;
        std::string out, why;
        if (!DSF_NameForFolder(1, 5, false, from, to, *name, out, why))
            return (name == &named.texture ? "The texture " : "The lit texture ") + *name + ": " +
                   why;
        *name = out;
    }
    return std::string();
}

int SaveFacadeObjFile(const char* path, FacadeObj_t& fac, std::string* why)
{
    std::string refused = FacadeObjUnwritable(fac);
    FacadeObj_t named;
    if (refused.empty()) refused = facade_names_for(fac, path, named);
    if (!refused.empty()) {
        if (why) *why = refused;
        return 0;
    }
    std::string full = app_full_path(path);
    if (full.empty()) return 0;
    std::string text = facade_text(named);

    // The new text replaces the file only once it is wholly on disk: a full
    // disk or a failed write leaves the old file.
    if (!replace_file_text(full, text)) {
        if (why) *why = strerror(errno);
        return 0;
    }
    fac.texture = named.texture;
    fac.texture_lit = named.texture_lit;
    fac.read_from = path;
    return 1;
}
