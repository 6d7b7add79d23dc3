// The tile loader's terrain patches. In the first pass they only count:
// vertices per layer slot (2 x definition + overlay bit) and triangles per
// patch. In the second each patch becomes one display list of triangles in
// its definition's base or overlay layer, a patch record for culling and,
// when physical, a list of height-test triangles.
#include "scenery/dsf_load.h"

#include "scenery/airport_flatten.h"

#include "engine/layer.h"
#include "gfx/display_list.h"
#include "platform/install.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdint>

namespace
{

// Patch flags.
const unsigned char patch_physical = 1;
const unsigned char patch_overlay = 2;

// Values per vertex: longitude, latitude, elevation, normal x and z.
const int min_depth = 5;

// How far outside its tile a vertex may lie, degrees; and how far from sea
// level, metres. Anything beyond is a broken file.
const double max_outside_deg = 1.0;
const double max_elevation = 100000.0;

// A patch record's box is widened by this much, metres, in the file's box.
const float box_margin = 100.0f;

// The GL code kept for a delivered primitive type; any other value keeps
// the previous one.
int kept_type(int delivered, int previous)
{
    switch (delivered) {
    case 0:
        return GL_TRIANGLES;
    case 1:
        return GL_TRIANGLE_STRIP;
    case 2:
        return GL_TRIANGLE_FAN;
    default:
        return previous;
    }
}

// Vertices of a primitive that make whole triangles: a triangle list's
// remainder of one or two vertices is dropped.
int used_vertices(int type, int n)
{
    return type == GL_TRIANGLES ? n - n % 3 : n;
}

int triangles(int type, int n)
{
    if (type == GL_TRIANGLES) return n / 3;
    if (type == GL_TRIANGLE_STRIP || type == GL_TRIANGLE_FAN) return n >= 2 ? n - 2 : 0;
    return 0;
}

// The blend value of a depth without one: a fixed random ratio seeded by
// the vertex (the product taken in double; fmod keeps a large one defined).
float random_alpha(double lon, double lat, double elevation)
{
    const double seed = std::fabs(std::fmod(std::trunc(lon * lat * elevation), 10000.0));
    return randrat[(int)seed % randrat_count];
}

// Checks a patch's definition index and depth; fails the file otherwise.
bool patch_ok(DSF_LoadState* s, unsigned int definition, int depth)
{
    const size_t defs = s->layer_pairs.size() / 2;
    if (definition >= defs) {
        DSF_FAIL(s, "DSF terrain patch uses definition %u, but the file declares %d", definition,
                 (int)defs);
        return false;
    }
    if (depth < min_depth) {
        DSF_FAIL(s, "DSF terrain patch has %d coordinates per vertex, fewer than %d", depth,
                 min_depth);
        return false;
    }
    return true;
}

bool vertex_ok(DSF_LoadState* s, const double* v)
{
    for (int k = 0; k < s->coord_depth; ++k)
        if (!std::isfinite(v[k])) {
            DSF_FAIL(s, "DSF terrain vertex has a value that is not a number");
            return false;
        }
    const REN_degree* d = s->degree;
    if (v[0] < d->lon - max_outside_deg || v[0] > d->lon + 1 + max_outside_deg ||
        v[1] < d->lat - max_outside_deg || v[1] > d->lat + 1 + max_outside_deg ||
        std::fabs(v[2]) > max_elevation) {
        DSF_FAIL(s, "DSF terrain vertex %.6f, %.6f, %.1f lies outside its tile", v[0], v[1], v[2]);
        return false;
    }
    return true;
}

// Appends n floats (a few, to a list reserved or reused).
void append(std::vector<float>& out, const float* from, int n)
{
    for (int k = 0; k < n; ++k)
        out.push_back(from[k]);
}

void append_triangle(std::vector<float>& out, const std::vector<float>& xyz, int a, int b, int c)
{
    for (int i : {a, b, c})
        append(out, &xyz[(size_t)i * 3], 3);
}

} // namespace

void DSF_BeginPatch(unsigned int definition, double near_lod, double far_lod, unsigned char flags,
                    int depth, void* ref)
{
    DSF_LoadState* s = DSF_state_of(ref);
    if (s->failed || !patch_ok(s, definition, depth)) return;
    s->coord_depth = depth;
    if (s->pass == 0) {
        s->cur_slot = 2 * (int)definition + ((flags & patch_overlay) ? 1 : 0);
        s->patch_triangle_counts.push_back(0);
        return;
    }
    REN_layer* layer =
        (flags & patch_overlay) ? s->overlay_layers[definition] : s->base_layers[definition];
    s->patch_index++;
    if (!layer) {
        s->cur_patch = nullptr;
        s->cur_physical = nullptr;
        return;
    }
    s->cur_layer = layer;
    xdl* list = xdl_allocate(layer->group, GL_TRIANGLES, 1, layer->rgba_count > 0,
                             layer->st_count > 0, layer->st_count > 1);
    scene_patch_struct* patch = new scene_patch_struct(list);
    patch->near2 = near_lod == -1 ? -1.0f : (float)near_lod * (float)near_lod;
    patch->far2 = far_lod == -1 ? -1.0f : (float)far_lod * (float)far_lod;
    scene_DSF_PatchInfo record;
    record.patch = patch;
    record.layer = layer;
    s->patch_records.push_back(record);
    s->cur_patch = &s->patch_records.back();
    s->patch_open = 1;
    if (flags & patch_physical) {
        s->physical_records.emplace_back();
        s->cur_physical = &s->physical_records.back();
        s->cur_physical->surface = layer->surface;
        s->cur_physical->begin = s->cur_physical->end = s->physical_tris.size();
    } else {
        s->cur_physical = nullptr;
    }
}

void DSF_BeginPrimitive(int type, void* ref)
{
    DSF_LoadState* s = DSF_state_of(ref);
    if (s->failed) return;
    s->prim_type = kept_type(type, s->prim_type);
    if (s->pass == 0) {
        s->prim_vertex_count = 0;
        return;
    }
    if (!s->cur_patch) return;
    s->prim_xyz.clear();
    s->prim_normals.clear();
    s->prim_st.clear();
    s->prim_st2.clear();
    s->prim_rgba.clear();
}

namespace
{

// Slots of the vertex memo (a power of two).
const int vertex_memo_bits = 10;

size_t memo_slot(const double* v)
{
    const uint32_t h = (uint32_t)((uintptr_t)v >> 3) * 0x9E3779B1u;
    return h >> (32 - vertex_memo_bits);
}

DSF_VertexMemo& vertex_memo(DSF_LoadState* s, const double* v)
{
    if (s->vertex_memos.empty()) s->vertex_memos.resize((size_t)1 << vertex_memo_bits);
    return s->vertex_memos[memo_slot(v)];
}

// vertex_ok, asked once of a point given again at the same depth.
bool point_ok(DSF_LoadState* s, const double* v)
{
    if (s->checked_points.empty())
        s->checked_points.resize((size_t)1 << vertex_memo_bits, {nullptr, 0});
    std::pair<const double*, int>& c = s->checked_points[memo_slot(v)];
    if (c.first == v && c.second == s->coord_depth) return true;
    if (!vertex_ok(s, v)) return false;
    c = {v, s->coord_depth};
    return true;
}

// Makes the vertex of point v at depth: its local position, normal and
// texture coordinates, lowered or raised onto an airport; the blend value
// when alpha is asked for.
void make_vertex(DSF_LoadState* s, const double* v, int depth, bool alpha, DSF_VertexMemo& m)
{
    m.point = v;
    m.depth = depth;
    double p[3];
    DSF_LonLatToLocal(v[0], v[1], v[2], p, s->lle_memo);
    float* xyz = m.xyz;
    xyz[0] = (float)p[0];
    xyz[1] = (float)p[1];
    xyz[2] = (float)p[2];
    const float nx = (float)v[3], nz = (float)v[4];
    const float d = 1.0f - nx * nx - nz * nz;
    m.normal[0] = nx;
    m.normal[1] = d >= 0 ? std::sqrt(d) : -std::sqrt(-d);
    m.normal[2] = nz;

    // Texture coordinates and the blend value by depth: 5 and 6 have no
    // coordinates, 7 and 8 one set, 9 on two; the even depths (and 10 on)
    // carry the blend value last, the others take a random one. A set the
    // layer's lists hold but the depth lacks is zero.
    m.st[0] = (float)(depth >= 7 ? v[5] : 0.0);
    m.st[1] = (float)(depth >= 7 ? v[6] : 0.0);
    m.st2[0] = (float)(depth >= 9 ? v[7] : 0.0);
    m.st2[1] = (float)(depth >= 9 ? v[8] : 0.0);
    m.alpha_made = alpha;
    if (alpha) {
        if (depth >= 10)
            m.alpha = (float)v[9];
        else if (depth == 6 || depth == 8)
            m.alpha = (float)v[depth - 1];
        else
            m.alpha = random_alpha(v[0], v[1], v[2]);
    }

    // A vertex inside an airport's box is lowered or raised onto the
    // airport, level, before the edges are welded.
    float airport_elevation;
    if (handle_airport(xyz, flatten_query, &airport_elevation)) {
        double lon, lat;
        DSF_LocalToLonLat(xyz[0], airport_elevation, xyz[2], &lon, &lat);
        DSF_LonLatToLocal(lon, lat, airport_elevation, p);
        xyz[1] = (float)p[1];
        m.normal[0] = 0.0f;
        m.normal[1] = 1.0f;
        m.normal[2] = 0.0f;
    }
}

} // namespace

void DSF_AddPatchVertex(double* v, void* ref)
{
    DSF_LoadState* s = DSF_state_of(ref);
    if (s->failed) return;
    if (s->pass == 0) {
        if (point_ok(s, v)) s->prim_vertex_count += 1;
        return;
    }
    // The first pass found every point of the file fit to load.
    if (!s->cur_patch) return;
    const REN_layer* layer = s->cur_layer;
    const bool alpha = layer->rgba_count > 0;
    DSF_VertexMemo& m = vertex_memo(s, v);
    if (m.point != v || m.depth != s->coord_depth || (alpha && !m.alpha_made))
        make_vertex(s, v, s->coord_depth, alpha, m);
    float xyz[3] = {m.xyz[0], m.xyz[1], m.xyz[2]};
    float normal[3] = {m.normal[0], m.normal[1], m.normal[2]};

    // Tile edges, compared exactly: north, east, south, west; a corner is
    // welded on both of its edges.
    const REN_degree* deg = s->degree;
    const double lat0 = deg->lat, lon0 = deg->lon;
    if (v[1] == lat0 + 1) s->degree->handle_edge(2, (float)v[0], (float)v[1], xyz, normal);
    if (v[0] == lon0 + 1) s->degree->handle_edge(4, (float)v[0], (float)v[1], xyz, normal);
    if (v[1] == lat0) s->degree->handle_edge(6, (float)v[0], (float)v[1], xyz, normal);
    if (v[0] == lon0) s->degree->handle_edge(0, (float)v[0], (float)v[1], xyz, normal);

    append(s->prim_xyz, xyz, 3);
    append(s->prim_normals, normal, 3);
    if (layer->st_count > 0) append(s->prim_st, m.st, 2);
    if (layer->st_count > 1) append(s->prim_st2, m.st2, 2);
    if (alpha) {
        const float rgba[4] = {1.0f, 1.0f, 1.0f, m.alpha};
        append(s->prim_rgba, rgba, 4);
    }

    float* box = s->cur_patch->box;
    for (int k = 0; k < 3; ++k) {
        box[2 * k] = std::min(box[2 * k], xyz[k]);
        box[2 * k + 1] = std::max(box[2 * k + 1], xyz[k]);
    }
}

void DSF_EndPrimitive(void* ref)
{
    DSF_LoadState* s = DSF_state_of(ref);
    if (s->failed) return;
    if (s->pass == 0) {
        // The command stream may hold a primitive before any patch.
        if (s->patch_triangle_counts.empty()) {
            DSF_FAIL(s, "DSF terrain primitive outside a patch");
            return;
        }
        const int n = used_vertices(s->prim_type, s->prim_vertex_count);
        s->slot_vertex_counts[(size_t)s->cur_slot] += n;
        s->patch_triangle_counts.back() += triangles(s->prim_type, n);
        return;
    }
    if (!s->cur_patch) return;
    const int n = used_vertices(s->prim_type, (int)(s->prim_xyz.size() / 3));
    if (n == 0) return;
    auto data = [](std::vector<float>& v) { return v.empty() ? nullptr : v.data(); };
    xdl_add_command(s->cur_patch->patch->list, s->prim_type, n, s->prim_xyz.data(),
                    s->prim_normals.data(), data(s->prim_rgba), data(s->prim_st),
                    data(s->prim_st2));
    if (!s->cur_physical) return;
    std::vector<float>& out = s->physical_tris;
    const std::vector<float>& xyz = s->prim_xyz;
    const int t = triangles(s->prim_type, n);
    for (int k = 0; k < t; ++k) {
        if (s->prim_type == GL_TRIANGLES)
            append_triangle(out, xyz, 3 * k, 3 * k + 1, 3 * k + 2);
        else if (s->prim_type == GL_TRIANGLE_STRIP)
            // Every other strip triangle is turned back to the strip's winding.
            append_triangle(out, xyz, k, k % 2 ? k + 2 : k + 1, k % 2 ? k + 1 : k + 2);
        else
            append_triangle(out, xyz, 0, k + 1, k + 2);
    }
    s->cur_physical->end = out.size();
}

void DSF_EndPatch(void* ref)
{
    DSF_LoadState* s = DSF_state_of(ref);
    if (s->failed || s->pass == 0 || !s->cur_patch) return;
    xdl_finish(s->cur_patch->patch->list);
    s->patch_open = 0;
    const float* b = s->cur_patch->box;
    if (b[0] > b[1]) return; // no vertex: nothing to take into the box
    for (int k = 0; k < 3; ++k) {
        s->box_min[k] = std::min(s->box_min[k], (double)(b[2 * k] - box_margin));
        s->box_max[k] = std::max(s->box_max[k], (double)(b[2 * k + 1] + box_margin));
    }
}
