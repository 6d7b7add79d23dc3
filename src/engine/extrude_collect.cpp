#include "engine/extrude_collect.h"

#include "engine/extruder.h"

#include <algorithm>

REN_extrude_collect::~REN_extrude_collect() = default;

void REN_extrude_collect::extrude_patch(int type, int count, float* xyz, float*, float*, float*,
                                        float*, int, float, float)
{
    if (!xyz || count <= 0) return; // nothing to bound, nothing to emit
    for (int k = 0; k < count; ++k) {
        const float* v = xyz + 3 * k;
        min_x = std::min(min_x, v[0]);
        min_y = std::min(min_y, v[1]);
        min_z = std::min(min_z, v[2]);
        max_x = std::max(max_x, v[0]);
        max_y = std::max(max_y, v[1]);
        max_z = std::max(max_z, v[2]);
    }
    // A triangle list is taken whole, a trailing part of a triangle too.
    if (type == REN_patch_triangles)
        triangles.insert(triangles.end(), xyz, xyz + 3 * count);
    else
        REN_patch_append_triangles(type, count, xyz, triangles);
}
