#include "assets/road_extrude.h"

#include "assets/geometry.h"
#include "assets/receivers.h"
#include "assets/road_data.h"
#include "foundation/globals.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

// A unit ground direction (x, z), or zero.
struct road_dir {
    double x = 0, z = 0;
    bool zero() const { return x == 0 && z == 0; }
};

road_dir road_dir_of(double x, double z)
{
    road_normalize_2d(x, z);
    return {x, z};
}

float road_heading(const road_dir& d)
{
    return heading_from_one_dir(Vector2(d.x, d.z));
}

float road_heading(const road_dir& a, const road_dir& b)
{
    return heading_from_two_dirs(Vector2(a.x, a.z), Vector2(b.x, b.z));
}

// The work arrays of one build, reused from chain to chain. For a chain of
// n shape points: points 0..n+1, directions 0..n+2 (entry k arrives at point
// k, entry k + 1 leaves it), and per point its first edge point then its
// second (x, y, z each).
struct road_scratch {
    std::vector<double> pts;
    std::vector<road_dir> dirs;
    std::vector<float> edges;
    std::vector<float> xyz, normals, st, t;
};

// a + u (b - a), kept within the range of a and b.
float road_lerp_kept(float a, float b, float u)
{
    const float v = a + u * (b - a);
    return std::min(std::max(v, std::min(a, b)), std::max(a, b));
}

// The point at lateral fraction lat between the two edge points of point k.
void road_lateral(const road_scratch& s, int k, float lat, float* out)
{
    const float* e = &s.edges[6 * (size_t)k];
    for (int i = 0; i < 3; ++i)
        out[i] = e[i] + lat * (e[3 + i] - e[i]);
}

// The way the road goes on through junction j beyond the chain's start
// (arriving at j) or beyond its end (leaving j); zero where it doesn't go on.
road_dir road_end_dir(RoadChain_t* chain, RoadJunction_t* j, bool at_start, const RoadDef_t& def,
                      const road_scratch& s, int n)
{
    float d[3] = {0, 0, 0};
    if (j->chains.size() >= 3) {
        j->get_best_dir_for_type(chain, d, def);
    } else if (j->chains.size() == 2) {
        RoadChain_t* other = j->chains[0] == chain ? j->chains[1] : j->chains[0];
        if (!other) return {};
        if (other == chain) {
            // A ring closing at j goes on along its own other end.
            const double* a = &s.pts[at_start ? 3 * (size_t)n : 0];
            const double* b = &s.pts[at_start ? 3 * (size_t)(n + 1) : 3];
            return road_dir_of(b[0] - a[0], b[2] - a[2]);
        }
        other->get_dir_for_vert(j, d);
    } else {
        return {};
    }
    road_dir r = road_dir_of(d[0], d[2]);
    if (!at_start) r = {-r.x, -r.z};
    return r;
}

// Fills the points, directions and edge points of a chain.
void road_chain_edges(RoadChain_t* chain, const RoadDef_t& def, float width, road_scratch& s)
{
    const int n = (int)(chain->shape_points.size() / 3);
    s.pts.resize(3 * (size_t)(n + 2));
    for (int k = 0; k <= n + 1; ++k) {
        const float* p = chain->get_nth_pt(k);
        for (int i = 0; i < 3; ++i)
            s.pts[3 * (size_t)k + i] = p[i];
    }
    s.dirs.assign((size_t)(n + 3), road_dir());
    s.dirs[0] = road_end_dir(chain, chain->start, true, def, s, n);
    for (int k = 1; k <= n + 1; ++k) {
        const double* a = &s.pts[3 * (size_t)(k - 1)];
        const double* b = &s.pts[3 * (size_t)k];
        s.dirs[(size_t)k] = road_dir_of(b[0] - a[0], b[2] - a[2]);
    }
    s.dirs[(size_t)(n + 2)] = road_end_dir(chain, chain->end, false, def, s, n);

    // perp(d) = (d.z, -d.x); the first edge lies at P - offset, the second
    // at P + offset.
    const double h = width * 0.5;
    s.edges.resize(6 * (size_t)(n + 2));
    for (int k = 0; k <= n + 1; ++k) {
        const road_dir& a = s.dirs[(size_t)k];
        const road_dir& b = s.dirs[(size_t)k + 1];
        double ox, oz;
        if (a.zero()) {
            ox = h * b.z;
            oz = -h * b.x;
        } else if (b.zero()) {
            ox = h * a.z;
            oz = -h * a.x;
        } else {
            const float dot = (float)a.x * (float)b.x + (float)a.z * (float)b.z;
            if (dot <= -1) {
                // Straight back: square to the arriving piece, at the last
                // point to the piece before it (when there is one).
                road_dir c = a;
                if (k == n + 1 && !s.dirs[(size_t)n].zero()) c = s.dirs[(size_t)n];
                ox = h * c.z;
                oz = -h * c.x;
            } else if (dot > 0.9f) {
                const road_dir m = road_dir_of(a.z + b.z, -(a.x + b.x));
                ox = h * m.x;
                oz = h * m.z;
            } else {
                if (dot < -0.99f)
                    xer << "Warning: dot is " << dot << " n = " << k << " of " << n + 1 << "\n";
                // The mitre, where the offset edges of both pieces cross:
                // along perp(a) + perp(b), at 2 / |perp(a) + perp(b)| half
                // widths, cut at road_max_mitre.
                const double sx = a.z + b.z, sz = -(a.x + b.x);
                const double len = std::sqrt(sx * sx + sz * sz);
                if (len == 0) {
                    ox = h * a.z;
                    oz = -h * a.x;
                } else {
                    const double reach = h * std::min(2.0 / len, road_max_mitre);
                    ox = reach * sx / len;
                    oz = reach * sz / len;
                }
            }
        }
        const double* p = &s.pts[3 * (size_t)k];
        float* e = &s.edges[6 * (size_t)k];
        e[0] = (float)(p[0] - ox);
        e[1] = (float)p[1];
        e[2] = (float)(p[2] - oz);
        e[3] = (float)(p[0] + ox);
        e[4] = (float)p[1];
        e[5] = (float)(p[2] + oz);
    }
}

void road_segments(const RoadDef_t::RoadType& type, int n, road_scratch& s,
                   REN_extrude_patch* patch)
{
    const int count = n + 2;
    // t runs along the chain in texture repeats.
    s.t.resize((size_t)count);
    float t = 0;
    for (int k = 0; k < count; ++k) {
        float add = 0;
        if (k > 0) {
            const double* a = &s.pts[3 * (size_t)(k - 1)];
            const double* b = &s.pts[3 * (size_t)k];
            const double dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
            // A repeat length of 0 would make t infinite: t stays put.
            if (type.length != 0) add = (float)std::sqrt(dx * dx + dy * dy + dz * dz) / type.length;
        }
        if (type.require_even) {
            add = std::round(add);
            if (add == 0) add = 1;
        }
        t += add;
        s.t[(size_t)k] = t;
    }

    patch->extrude_patch(REN_patch_begin_state, REN_list_quads, nullptr, nullptr, nullptr, nullptr,
                         nullptr, 0, 0, -1);
    s.xyz.resize(6 * (size_t)count);
    s.normals.resize(6 * (size_t)count);
    s.st.resize(4 * (size_t)count);
    for (const RoadDef_t::SegPart& seg : type.segments) {
        for (int k = 0; k < count; ++k) {
            const float* e = &s.edges[6 * (size_t)k];
            float* v = &s.xyz[6 * (size_t)k];
            v[0] = e[0] + seg.lat1 * (e[3] - e[0]);
            v[1] = e[1] + seg.height1;
            v[2] = e[2] + seg.lat1 * (e[5] - e[2]);
            v[3] = e[0] + seg.lat2 * (e[3] - e[0]);
            v[4] = e[4] + seg.height2;
            v[5] = e[2] + seg.lat2 * (e[5] - e[2]);
            float* nm = &s.normals[6 * (size_t)k];
            nm[0] = nm[2] = nm[3] = nm[5] = 0;
            nm[1] = nm[4] = 1;
            float* st = &s.st[4 * (size_t)k];
            st[0] = seg.s1;
            st[1] = s.t[(size_t)k];
            st[2] = seg.s2;
            st[3] = s.t[(size_t)k];
        }
        patch->extrude_patch(REN_patch_quad_strip, 2 * count, s.xyz.data(), s.normals.data(),
                             nullptr, s.st.data(), nullptr, seg.surface, seg.lod_near, seg.lod_far);
    }
    patch->extrude_patch(REN_patch_reset, 0, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, -1);
}

// Points per piece of a wire, besides the piece's first.
const int road_wire_steps = 50;

void road_wires(const RoadDef_t::RoadType& type, int n, road_scratch& s, REN_extrude_patch* patch)
{
    const int count = road_wire_steps * (n + 1) + 1;
    s.xyz.resize(3 * (size_t)count);
    for (const RoadDef_t::WireSpec& w : type.wires) {
        patch->extrude_patch(REN_patch_begin_state, REN_list_lines, nullptr, nullptr, nullptr,
                             nullptr, nullptr, 0, 0, -1);
        for (int k = 0; k <= n; ++k) {
            float a[3], b[3];
            road_lateral(s, k, w.lat, a);
            road_lateral(s, k + 1, w.lat, b);
            for (int m = 0; m <= road_wire_steps; ++m) {
                const float u = (float)m / road_wire_steps;
                const float base = road_lerp_kept(a[1], b[1], u);
                const float c = 2 * u - 1;
                float y;
                if (w.droop >= 0)
                    y = base + w.height * (1 - w.droop) + w.droop * w.height * c * c;
                else
                    y = base + w.droop * w.height + w.height -
                        w.droop * w.height * (1 - std::fabs(c)) * (1 - std::fabs(c));
                float* v = &s.xyz[3 * (size_t)(road_wire_steps * k + m)];
                v[0] = road_lerp_kept(a[0], b[0], u);
                v[1] = y;
                v[2] = road_lerp_kept(a[2], b[2], u);
            }
        }
        patch->extrude_patch(REN_patch_line_strip, count, s.xyz.data(), nullptr, nullptr, nullptr,
                             nullptr, 0, w.lod_near, w.lod_far);
        patch->extrude_patch(REN_patch_reset, 0, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0,
                             0);
    }
}

void road_objects(const RoadDef_t::RoadType& type, int chain_type, int n, const road_scratch& s,
                  REN_extrude_object* objects)
{
    int placed = 0;
    bool capped = false;
    for (const RoadDef_t::ObjSpec& o : type.objects) {
        if (capped) break;
        float next = o.offset;
        float travelled = 0;
        for (int k = 0; k <= n && !capped; ++k) {
            const road_dir& before = s.dirs[(size_t)k];
            const road_dir& piece = s.dirs[(size_t)k + 1];
            const road_dir& after = s.dirs[(size_t)k + 2];
            const float h_piece = road_heading(piece);
            const float h_start = before.zero() ? h_piece : road_heading(before, piece);
            const float h_end = after.zero() ? h_piece : road_heading(piece, after);
            float a[3], b[3];
            road_lateral(s, k, o.lat, a);
            road_lateral(s, k + 1, o.lat, b);
            const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
            const float len = std::sqrt(dx * dx + dy * dy + dz * dz);
            const float end = travelled + len;

            // One placement at fraction u of the piece; false once the
            // chain has all the objects it may have.
            auto place = [&](float u, float heading) {
                if (placed >= road_max_objects_per_chain) {
                    xer << "Warning: a road chain of type " << chain_type << " asks for more than "
                        << road_max_objects_per_chain << " objects; the rest are left out.\n";
                    capped = true;
                    return false;
                }
                ++placed;
                objects->extrude_obj(road_lerp_kept(a[0], b[0], u), road_lerp_kept(a[1], b[1], u),
                                     road_lerp_kept(a[2], b[2], u), heading + o.rotation,
                                     o.on_ground != 0, 0.0f, o.model);
                return true;
            };
            auto heading_at = [&](float u) { return u == 0 ? h_start : u == 1 ? h_end : h_piece; };

            if (o.spacing > 0 && (!type.require_even || type.length == 0)) {
                // The spacing runs on along the whole chain.
                while (next < end) {
                    const float u = len > 0 ? (next - travelled) / len : 0;
                    if (!place(u, heading_at(u))) break;
                    next += o.spacing;
                }
            } else if (o.spacing > 0) {
                // Every piece afresh, stretched like the texture to a whole
                // number of repeats.
                const float ratio = len / type.length;
                float r = std::round(ratio);
                if (r == 0) r = 1;
                const float stretch = ratio / r;
                float pos = stretch * o.offset;
                if (stretch > 0 && len > 0)
                    while (pos <= len) {
                        const float u = pos / len;
                        if (!place(u, heading_at(u))) break;
                        pos += stretch * o.spacing;
                    }
            } else {
                if (k == n && o.offset <= 0) place(1, h_end);
                place(o.offset, o.offset <= 0 ? h_start : o.offset >= 1 ? h_end : h_piece);
            }
            travelled = end;
        }
    }
}

} // namespace

// The chain's length in metres along its points (3-D).
static float road_chain_length(RoadChain_t* chain)
{
    const int n = (int)(chain->shape_points.size() / 3);
    float total = 0;
    for (int k = 0; k <= n; ++k) {
        const float* a = chain->get_nth_pt(k);
        const float* b = chain->get_nth_pt(k + 1);
        const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
        total += std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    return total;
}

void RoadData::ExtrudeArea(int pass, const RoadDef_t& def, int row, int col,
                           REN_extrude_patch* patch, REN_extrude_object* objects)
{
    if (pass < 0 || (size_t)pass >= def.textures.size()) return;
    if (row < 0 || (size_t)row >= bucket_chains.size() || col < 0 ||
        (size_t)col >= bucket_chains[(size_t)row].size())
        return;
    const bool power_lines = def.textures[(size_t)pass] == road_power_line_slot;
    road_scratch s;
    for (RoadChain_t& chain : bucket_chains[(size_t)row][(size_t)col]) {
        // A preallocated slot the tile never filled has no junctions.
        if (!chain.start || !chain.end) continue;
        auto found = def.road_types.find(chain.type);
        if (found == def.road_types.end()) continue;
        const RoadDef_t::RoadType& type = found->second;
        const bool own = type.texture == pass;
        const bool wires = type.has_wires && power_lines;
        if (!own && !wires) continue;
        // A chain whose points all coincide has nowhere to put a road.
        if (road_chain_length(&chain) == 0) continue;

        road_chain_edges(&chain, def, type.width, s);
        const int n = (int)(chain.shape_points.size() / 3);
        if (own && patch && !type.segments.empty()) road_segments(type, n, s, patch);
        if (wires && patch) road_wires(type, n, s, patch);
        if (own && objects) road_objects(type, chain.type, n, s, objects);
    }
}

// [SECTION] Car capacity

float CalcCapacity(RoadChain_t* chain, const RoadDef_t::CarSpec& spec)
{
    return road_chain_length(chain) * spec.density * 0.01f;
}

float CalcCapacity(RoadChain_t* chain, RoadDef_t& def)
{
    const RoadDef_t::RoadType& type = def.road_types[chain->type];
    float density = 0;
    for (const RoadDef_t::CarSpec& c : type.cars)
        density += c.density;
    return density * road_chain_length(chain) * 0.01f;
}
