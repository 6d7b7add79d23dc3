#include "scenery/dsf_load.h"

#include "scenery/dsf_read.h"
#include "scenery/tile_names.h"

#include "engine/atmosphere.h"
#include "engine/geoid.h"
#include "engine/layer.h"
#include "foundation/globals.h"
#include "foundation/mempool.h"
#include "foundation/xmap.h"
#include "foundation/xtime.h"
#include "gfx/display_list.h"
#include "packages/resource_locate.h"
#include "packages/scenery_errors.h"
#include "shell/startup.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

DSF_TrisRelease dsf_tris_release;
DSF_Progress dsf_progress;

const int kLoadPasses[3] = {dsf_CmdProps | dsf_CmdDefs | dsf_CmdPatches | dsf_CmdNetworks,
                            dsf_CmdPatches | dsf_CmdNetworks | dsf_CmdPolys | dsf_CmdObjects, 0};

namespace
{

const double pi = 3.14159265358979323846;

// Depths of the trees a loaded tile's terrain is filed into.
const int cull_levels = 7;
const int ytest_levels = 10;

// The terrain layer number the height-test triangles carry.
const int terrain_layer_number = 5;

// [SECTION] What a file added to its degree

void mark_degree(DSF_LoadState* s)
{
    REN_degree* d = s->degree;
    DSF_DegreeMark& m = s->mark;
    m.facade_defs = d->facade_defs.size();
    m.forest_defs = d->forest_defs.size();
    m.beach_defs = d->beach_defs.size();
    m.string_defs = d->string_defs.size();
    m.paint_defs = d->paint_defs.size();
    m.draped_defs = d->draped_defs.size();
    for (int i = 0; i < deg_bins; ++i) {
        m.object_bins[i] = d->object_bins[i].size();
        m.facade_bins[i] = d->facade_bins[i].size();
        m.beach_bins[i] = d->beach_bins[i].size();
        m.string_bins[i] = d->string_bins[i].size();
        m.paint_bins[i] = d->paint_bins[i].size();
        m.draped_bins[i] = d->draped_bins[i].size();
    }
    m.forests = d->forests.size();
}

template <typename T> void cut_to(std::vector<T>& v, size_t n)
{
    if (v.size() > n) v.erase(v.begin() + (std::ptrdiff_t)n, v.end());
}

// Takes the definitions and placements of a failed file out of its degree.
void unmark_degree(DSF_LoadState* s)
{
    REN_degree* d = s->degree;
    const DSF_DegreeMark& m = s->mark;
    for (int i = 0; i < deg_bins; ++i) {
        cut_to(d->object_bins[i], m.object_bins[i]);
        cut_to(d->facade_bins[i], m.facade_bins[i]);
        cut_to(d->beach_bins[i], m.beach_bins[i]);
        cut_to(d->string_bins[i], m.string_bins[i]);
        cut_to(d->paint_bins[i], m.paint_bins[i]);
        cut_to(d->draped_bins[i], m.draped_bins[i]);
    }
    cut_to(d->forests, m.forests);
    cut_to(d->facade_defs, m.facade_defs);
    cut_to(d->forest_defs, m.forest_defs);
    cut_to(d->beach_defs, m.beach_defs);
    cut_to(d->string_defs, m.string_defs);
    cut_to(d->paint_defs, m.paint_defs);
    cut_to(d->draped_defs, m.draped_defs);
}

// A progress line of the load, with the bar at done (0 to 1); 0 when the
// program is to end, and the load leaves the rest of its work.
int show_progress(DSF_LoadState* s, const char* what, float done)
{
    MACIBM_show_init(what + s->file.substr(s->file.rfind('/') + 1) + ".", &done);
    ++dsf_progress.lines;
    if (dsf_progress.shown) dsf_progress.shown(dsf_progress.lines);
    if (MACIBM_quit_waiting()) s->cut = 1;
    return !s->cut;
}

// Step 7 of a successful read: the box, the trees, the patches and the
// height-test triangles go into the degree.
void file_terrain(DSF_LoadState* s)
{
    REN_degree* d = s->degree;
    // The box's y is that of the sea-level sphere under two opposite
    // corners, whatever the patches' heights were.
    s->box_min[1] = DSF_SeaLevelY(s->box_min[0], s->box_min[2]);
    s->box_max[1] = DSF_SeaLevelY(s->box_max[0], s->box_max[2]);
    if (DSF_TreesEmpty(d)) {
        d->box[0] = (float)s->box_min[0];
        d->box[1] = (float)s->box_max[0];
        d->box[2] = (float)s->box_min[1];
        d->box[3] = (float)s->box_max[1];
        d->box[4] = (float)s->box_min[2];
        d->box[5] = (float)s->box_max[2];
        d->cull.reset(cull_levels, s->box_min[0], s->box_min[1], s->box_min[2], s->box_max[0],
                      s->box_max[1], s->box_max[2]);
        const float b[6] = {(float)s->box_min[0], (float)s->box_min[1], (float)s->box_min[2],
                            (float)s->box_max[0], (float)s->box_max[1], (float)s->box_max[2]};
        d->terrain_tree.reset(ytest_levels, b[0], b[1], b[2], b[3], b[4], b[5]);
        d->hard_tree.reset(ytest_levels, b[0], b[1], b[2], b[3], b[4], b[5]);
    } else if (!s->patch_records.empty()) {
        // An earlier file of the degree filed terrain: the trees keep their
        // box (they grow to hold what lies outside it) and the degree's box
        // takes this file's in.
        d->box[0] = std::min(d->box[0], (float)s->box_min[0]);
        d->box[1] = std::max(d->box[1], (float)s->box_max[0]);
        d->box[2] = std::min(d->box[2], (float)s->box_min[1]);
        d->box[3] = std::max(d->box[3], (float)s->box_max[1]);
        d->box[4] = std::min(d->box[4], (float)s->box_min[2]);
        d->box[5] = std::max(d->box[5], (float)s->box_max[2]);
    }
    for (scene_DSF_PatchInfo& r : s->patch_records) {
        scene_patch_struct* p = r.patch;
        if (r.box[0] > r.box[1]) { // a patch without vertices: a point at the origin
            for (int k = 0; k < 6; ++k)
                r.box[k] = 0.0f;
        }
        const float hx = (r.box[1] - r.box[0]) * 0.5f;
        const float hy = (r.box[3] - r.box[2]) * 0.5f;
        const float hz = (r.box[5] - r.box[4]) * 0.5f;
        p->x = r.box[0] + hx;
        p->y = r.box[2] + hy;
        p->z = r.box[4] + hz;
        p->radius = std::sqrt(hx * hx + hy * hy + hz * hz);
        double sphere[4] = {p->x, p->y, p->z, p->radius};
        d->cull.insert(sphere, p->far2, p, &r.layer->patches);
        r.patch = nullptr; // the layer's tree owns it now
    }
    // The triangles the tree holds give their pages back to the system a
    // large step at a time while the tree grows, when the list has pages of
    // its own (the heap's pieces are kept warm for the next load instead).
    float* tris = s->physical_tris.data();
    const bool own_pages =
        s->physical_tris.capacity() * sizeof(float) >= dsf_tris_release.own_pages;
    size_t released = 0;
    // The filing shows a progress line for each step of triangles filed, as
    // soon as the patch that reaches it is filed; a program that is to end
    // leaves the rest unfiled.
    const size_t step = 9 * (size_t)std::max(dsf_progress.step, 1ull);
    size_t next_line = step;
    bool go_on = true;
    for (ytest_DSF_PatchInfo& r : s->physical_records) {
        if (r.end > r.begin)
            d->terrain_tree.add_tris(tris + r.begin, tris + r.end, r.surface, terrain_layer_number);
        if (own_pages && (r.end - released) * sizeof(float) >= dsf_tris_release.step) {
            UTL_release_pages(tris + released, (r.end - released) * sizeof(float));
            released = r.end;
        }
        for (; go_on && r.end >= next_line; next_line += step)
            go_on = show_progress(s, "Filing the terrain of ",
                                  (float)r.end / (float)s->physical_tris.size());
        if (!go_on) break;
    }
    dsf_tris_release.released = released * sizeof(float);
    std::vector<float>().swap(s->physical_tris);
}

// "%f/%f/%f/%f": 1 when all four convert.
int scan_rect(const char* value, float out[4])
{
    return sscanf(value, "%f/%f/%f/%f", &out[0], &out[1], &out[2], &out[3]) == 4;
}

void require(int* levels, const char* value)
{
    int level, index;
    if (sscanf(value, "%d/%d", &level, &index) != 2) return;
    if (level < 0 || level >= dsf_require_levels) return;
    for (int l = level; l < dsf_require_levels; ++l)
        if (levels[l] == -1 || index < levels[l]) levels[l] = index;
}

} // namespace

// [SECTION] Local coordinates

void DSF_LonLatToLocal(double lon, double lat, double elevation, double out[3])
{
    geoid.lle_to_local(lat, lon, elevation, out);
}

void DSF_LonLatToLocal(double lon, double lat, double elevation, double out[3], UTL_lle_memo& memo)
{
    geoid.lle_to_local(lat, lon, elevation, out, memo);
}

bool DSF_TreesEmpty(const REN_degree* d)
{
    return !d->cull.root && !d->terrain_tree.nodes && !d->hard_tree.nodes;
}

void DSF_LocalToLonLat(double x, double h, double z, double* lon, double* lat)
{
    const double R = atmo.radius;
    const double X = x;
    const double Y = h * geoid.cos_lat + z * geoid.sin_lat + R * geoid.cos_lat;
    const double Z = z * geoid.cos_lat - h * geoid.sin_lat - R * geoid.sin_lat;
    const double len = std::sqrt(X * X + Y * Y + Z * Z);
    *lat = len > 0 ? std::asin(-Z / len) * 180.0 / pi : 0.0;
    double l = std::atan2(X, Y) * 180.0 / pi + geoid.lon_rad * 180.0 / pi;
    // At most a turn or two away; a far-out value (a broken reference) is
    // taken modulo 360 instead of walked.
    if (!(l >= -180.0 && l <= 180.0)) l = std::fmod(l, 360.0);
    if (l < -180.0) l += 360.0;
    if (l > 180.0) l -= 360.0;
    *lon = l;
}

// [SECTION] Failing a file

void DSF_FailLoad(DSF_LoadState* s, const char* source_file, int source_line, const char* format,
                  ...)
{
    if (s->failed) return; // one report per file
    s->failed = 1;
    char message[1024];
    va_list ap;
    va_start(ap, format);
    vsnprintf(message, sizeof message, format, ap);
    va_end(ap);
    __DSF_NonFatalError(source_file, source_line, s->file.c_str(), "%s", message);
}

// [SECTION] Cleaning

void DSF_CleanLoadState(DSF_LoadState* s)
{
    s->pass = 0;
    s->own_output = 1;
    s->overlay = 0;
    s->object_counter = 0;
    s->polygon_counter = 0;
    for (int i = 0; i < 3; ++i) {
        s->box_min[i] = 9.9e9;
        s->box_max[i] = -9.9e9;
    }
    for (std::vector<float>& e : s->exclusions)
        e.clear();
    s->highest_junction_id = 0;
    s->chain_counts[0] = 0;
    for (int l = 0; l < dsf_require_levels; ++l) {
        s->required_object[l] = -1;
        s->required_facade[l] = -1;
    }
}

// A failed file takes out what it added and nothing else: the patches it
// built (never filed), the layers it made, its definitions and placements.
// Layers of earlier files that it drew into keep their own lists.
void DSF_CleanLoadStateFromError(DSF_LoadState* s)
{
    s->polygon_counter = 0;
    s->pass = 0;
    s->object_counter = 0;
    for (std::vector<float>& e : s->exclusions)
        e.clear();
    if (!s->degree) return;
    // A list still being filled counts in its group only once finished.
    if (s->patch_open && s->cur_patch && s->cur_patch->patch) xdl_finish(s->cur_patch->patch->list);
    s->patch_open = 0;
    // A group that never received a finished list goes now; the others go
    // with their last list.
    for (xdl_group* g : s->groups)
        if (g->list_count == 0) {
            for (REN_layer* l = s->degree->layers; l; l = l->next)
                if (l->group == g) l->group = nullptr;
            xdl_finalize_group(g);
        }
    s->groups.clear();
    for (scene_DSF_PatchInfo& r : s->patch_records) {
        delete r.patch;
        r.patch = nullptr;
    }
    s->patch_records.clear();
    s->physical_records.clear();
    std::vector<float>().swap(s->physical_tris);
    s->cur_patch = nullptr;
    s->cur_physical = nullptr;
    for (REN_layer* l : s->made)
        s->degree->kill_layer(l);
    s->made.clear();
    s->layer_pairs.clear();
    s->base_layers.clear();
    s->overlay_layers.clear();
    unmark_degree(s);
    DSF_RollBackRoads(s);
}

// [SECTION] Passes

int DSF_NextPass(int, void* ref)
{
    DSF_LoadState* s = DSF_state_of(ref);
    if (s->failed) return 0;
    if (s->pass == 0) {
        s->patch_index = 0;
        s->object_counter = 0;
        s->polygon_counter = 0;
        s->patch_records.reserve(s->patch_triangle_counts.size());
        size_t tris = 0;
        for (int n : s->patch_triangle_counts)
            tris += (size_t)n;
        s->physical_tris.reserve(9 * tris);
        // One total per layer, over every slot that names it.
        std::map<REN_layer*, long long> totals;
        const size_t defs = s->layer_pairs.size() / 2;
        for (size_t i = 0; i < 2 * defs; ++i) {
            REN_layer* l = s->layer_pairs[i];
            if (l && l->state && s->slot_vertex_counts[i] > 0)
                totals[l] += s->slot_vertex_counts[i];
        }
        // Only the layers this file made or was bound to: an empty one goes,
        // unless an earlier file of the degree has lists open in it; a filled
        // one draws into its open group or gets one.
        std::vector<REN_layer*> seen;
        for (REN_layer* l : s->layer_pairs) {
            if (!l || std::find(seen.begin(), seen.end(), l) != seen.end()) continue;
            seen.push_back(l);
            if (totals.count(l)) {
                if (!l->group) {
                    l->group = xdl_allocate_group(xdl_store_vbo_stream);
                    s->groups.push_back(l->group);
                }
            } else if (!l->group) {
                s->degree->kill_layer(l);
                s->made.erase(std::remove(s->made.begin(), s->made.end(), l), s->made.end());
                for (REN_layer*& p : s->layer_pairs)
                    if (p == l) p = nullptr;
            }
        }
        s->base_layers.assign(defs, nullptr);
        s->overlay_layers.assign(defs, nullptr);
        for (size_t i = 0; i < defs; ++i) {
            // A bound layer that stays for an earlier file's sake but gets
            // nothing of this one draws nothing of it either.
            REN_layer* b = s->layer_pairs[2 * i];
            REN_layer* o = s->layer_pairs[2 * i + 1];
            s->base_layers[i] = b && totals.count(b) ? b : nullptr;
            s->overlay_layers[i] = o && totals.count(o) ? o : nullptr;
        }
        if (!DSF_PreallocateRoads(s)) return 0;
        s->chain_counts[0] = 0;
    }
    s->pass += 1;
    return 1;
}

// [SECTION] Properties

void DSF_AcceptProperty(const char* name, const char* value, void* ref)
{
    DSF_LoadState* s = DSF_state_of(ref);
    if (s->pass != 0 || s->failed) return;
    static const char* const exclude[excl_count] = {
        "sim/exclude_obj", "sim/exclude_fac", "sim/exclude_for", "sim/exclude_bch",
        "sim/exclude_net", "sim/exclude_lin", "sim/exclude_pol", "sim/exclude_str"};
    for (int k = 0; k < excl_count; ++k)
        if (!strcmp(name, exclude[k])) {
            float r[4];
            if (scan_rect(value, r)) s->exclusions[k].insert(s->exclusions[k].end(), r, r + 4);
            return;
        }
    if (!strcmp(name, "sim/west"))
        s->west = atof(value);
    else if (!strcmp(name, "sim/south"))
        s->south = atof(value);
    else if (!strcmp(name, "sim/east"))
        s->east = atof(value);
    else if (!strcmp(name, "sim/north"))
        s->north = atof(value);
    else if (!strcmp(name, "sim/overlay"))
        s->overlay = atoi(value);
    else if (!strcmp(name, "sim/creation_agent")) {
        if (strcmp(value, "Aviorne Scenery Creator 0.9") != 0) s->own_output = 0;
    } else if (!strcmp(name, "brevant/internal_revision")) {
        if (strcmp(value, "0") != 0) s->own_output = 0;
    } else if (!strcmp(name, "sim/require_object"))
        require(s->required_object, value);
    else if (!strcmp(name, "sim/require_facade"))
        require(s->required_facade, value);
}

// [SECTION] The entry

int read_DSF_mem(const char* start, const char* stop, const std::string& path, REN_degree* degree,
                 const std::string& package,
                 void (*release)(const char* begin, const char* end, void* ref), void* release_ref)
{
    const unsigned long long t0 = xtim_class::microsecs();
    DSFCallbacks_t cb;
    cb.NextPass = DSF_NextPass;
    cb.AcceptTerrainDef = DSF_AcceptTerrainDef;
    cb.AcceptObjectDef = DSF_AcceptObjectDef;
    cb.AcceptPolygonDef = DSF_AcceptPolygonDef;
    cb.AcceptNetworkDef = DSF_AcceptNetworkDef;
    cb.AcceptProperty = DSF_AcceptProperty;
    cb.BeginPatch = DSF_BeginPatch;
    cb.BeginPrimitive = DSF_BeginPrimitive;
    cb.AddPatchVertex = DSF_AddPatchVertex;
    cb.EndPrimitive = DSF_EndPrimitive;
    cb.EndPatch = DSF_EndPatch;
    cb.AddObject = DSF_AddObject;
    cb.BeginSegment = DSF_BeginSegment;
    cb.AddSegmentShapePoint = DSF_AddSegmentShapePoint;
    cb.EndSegment = DSF_EndSegment;
    cb.BeginPolygon = DSF_BeginPolygon;
    cb.BeginPolygonWinding = DSF_BeginPolygonWinding;
    cb.AddPolygonPoint = DSF_AddPolygonPoint;
    cb.EndPolygonWinding = DSF_EndPolygonWinding;
    cb.EndPolygon = DSF_EndPolygon;
    if (release)
        cb.ReleaseBytes = [](const char* begin, const char* end, void* ref) {
            DSF_LoadState* s = DSF_state_of(ref);
            s->release(begin, end, s->release_ref);
        };
    cb.Progress = [](float done, unsigned long long, void* ref) {
        return show_progress(DSF_state_of(ref), "Reading scenery file ", done);
    };
    cb.ProgressStep = dsf_progress.step;

    DSF_LoadState s;
    s.degree = degree;
    DSF_CleanLoadState(&s);
    s.package = package;
    s.file = DSF_SlashedPath(path);
    s.release = release;
    s.release_ref = release_ref;
    mark_degree(&s);

    const int err = DSFReadMem(start, stop, &cb, kLoadPasses, &s);
    if (err != dsf_ErrOK) {
        xer << "DSF load failed, file=" << path << ", err=" << err << " (" << dsfErrorMessages[err]
            << ").\n";
        // Once per file: a fault that a loader step reported already stays
        // the only report.
        // A load left for the program to end is no fault of the file.
        if (err != dsf_ErrCouldNotOpenFile && !s.cut)
            DSF_FAIL(&s, "The DSF file can't be read: %s.", dsfErrorMessages[err]);
        DSF_CleanLoadStateFromError(&s);
        return err == dsf_ErrCouldNotOpenFile ? 0 : 1;
    }
    if (release) release(start, stop, release_ref);
    file_terrain(&s);
    degree->roads.ProcessChainsPreallocated();
    // Written out at once: the log shows which tiles a start-up has loaded.
    xer << "DSF load time: " << (xtim_class::microsecs() - t0) << " for file " << path << "\n";
    xer.flush();
    for (int k = 0; k < excl_count; ++k)
        degree->exclusions[k].insert(degree->exclusions[k].end(), s.exclusions[k].begin(),
                                     s.exclusions[k].end());
    return s.overlay ? 3 : 2;
}

int read_DSF_file(int lat, int lon, REN_degree* degree, const std::string& package)
{
    std::string name;
    return_latlon_str_dsf(lat, lon, &name);
    const std::string path =
        package + (atmo.planet == 1 ? "Mars nav data/" : "Earth nav data/") + name;
    xmap_class file;
    if (!file.retry(path)) return 0;
    // The pages of what the load is done with go as it goes.
    auto drop = [](const char* begin, const char* end, void* f) {
        static_cast<xmap_class*>(f)->drop_pages(begin, end);
    };
    return read_DSF_mem((const char*)file.begin(), (const char*)file.end(), path, degree, package,
                        drop, &file);
}

double DSF_SeaLevelY(double x, double z)
{
    double lon, lat, p[3];
    DSF_LocalToLonLat(x, 0.0, z, &lon, &lat);
    DSF_LonLatToLocal(lon, lat, 0.0, p);
    return p[1];
}
