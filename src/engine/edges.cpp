// The edges of a degree tile: vertices recorded per side and welded to a
// neighbour loaded earlier, so that the seams between tiles close.
#include "engine/degree.h"

#include "foundation/globals.h"

#include <algorithm>
#include <cmath>

// A neighbour's point closer than this (squared metres, 200 m) is taken as it is.
const float edge_snap_dist2 = 40000.0f;

// The point is welded to the neighbour's facing side first and recorded afterwards, so a tile
// loaded later matches the welded values. The facing side lies four steps on: side 6 (bottom)
// meets side (6 + 4) % 8 = 2 (top). The result tells whether a neighbour exists, not whether the
// point moved.
bool REN_degree::handle_edge(int direction, float longitude, float latitude, float* point,
                             float* normal)
{
    const float key = (direction == 0 || direction == 4) ? latitude : longitude;
    REN_degree* n = neighbours[direction];
    if (n) match_edge_pt(n->edges[(direction + 4) % 8], key, point, normal);
    edge_pt e;
    std::copy(point, point + 3, e.point);
    std::copy(normal, normal + 3, e.normal);
    edges[direction].insert({key, e}); // an existing key keeps its entry
    return n != nullptr;
}

static void take(const REN_degree::edge_pt& e, float* point, float* normal)
{
    std::copy(e.point, e.point + 3, point);
    std::copy(e.normal, e.normal + 3, normal);
}

static float dist2(const float* a, const float* b)
{
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

// Finds the first recorded key not below the given one and works between it and its predecessor. A
// key past the last entry, or an empty side, leaves point and normal untouched; one at or before
// the first entry takes that entry.
void REN_degree::match_edge_pt(std::map<float, edge_pt>& edge, float key, float* point,
                               float* normal)
{
    auto hi_it = edge.lower_bound(key);
    if (hi_it == edge.end()) return;
    if (hi_it == edge.begin() || hi_it->first == key) {
        take(hi_it->second, point, normal);
        return;
    }
    const edge_pt& hi = hi_it->second;
    const edge_pt& lo = std::prev(hi_it)->second;
    const float d_hi = dist2(point, hi.point);
    const float d_lo = dist2(point, lo.point);
    // At equal distances neither snap applies, and the point is interpolated.
    if (d_hi < edge_snap_dist2 && d_hi < d_lo) {
        take(hi, point, normal);
        return;
    }
    if (d_lo < edge_snap_dist2 && d_lo < d_hi) {
        take(lo, point, normal);
        return;
    }
    const float lo_key = std::prev(hi_it)->first, hi_key = hi_it->first;
    auto lerp = [&](float l, float h) {
        const float v = l + ((h - l) / (hi_key - lo_key)) * (key - lo_key);
        // Clamping to the two end values keeps rounding from pushing the result outside them.
        return std::min(std::max(v, std::min(l, h)), std::max(l, h));
    };
    for (int i = 0; i < 3; ++i)
        point[i] = lerp(lo.point[i], hi.point[i]);
    for (int i = 0; i < 3; ++i)
        normal[i] = lerp(lo.normal[i], hi.normal[i]);
    // Blending two unit normals that differ gives a shorter vector, so the length is restored; a
    // zero vector has no direction and stays as it is.
    const float len =
        std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    if (len != 0.0f)
        for (int i = 0; i < 3; ++i)
            normal[i] /= len;
}

void REN_degree::warn_empty_edges()
{
    static const struct {
        int direction;
        const char* text;
    } sides[] = {
        {0, " has empty left edge.\n"},
        {4, " has empty right edge.\n"},
        {6, " has empty bottom edge.\n"},
        {2, " has empty top edge.\n"},
    };
    for (const auto& s : sides)
        if (edges[s.direction].empty()) xer << "WARNING: " << lat << "," << lon << s.text;
}
