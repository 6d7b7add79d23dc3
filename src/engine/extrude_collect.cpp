#include "engine/extrude_collect.h"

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
    auto emit = [this, xyz](int a, int b, int c) {
        for (int k : {a, b, c})
            triangles.insert(triangles.end(), xyz + 3 * k, xyz + 3 * k + 3);
    };
    switch (type) {
    case REN_patch_triangles:
        triangles.insert(triangles.end(), xyz, xyz + 3 * count);
        break;
    case REN_patch_tri_strip:
    case REN_patch_quad_strip:
        for (int k = 0; k + 2 < count; ++k)
            if (k % 2 == 0)
                emit(k, k + 1, k + 2);
            else
                emit(k, k + 2, k + 1);
        break;
    case REN_patch_tri_fan:
        for (int k = 1; k + 1 < count; ++k)
            emit(0, k, k + 1);
        break;
    case REN_patch_quads:
        for (int q = 0; 4 * q + 3 < count; ++q) {
            emit(4 * q, 4 * q + 1, 4 * q + 2);
            emit(4 * q, 4 * q + 2, 4 * q + 3);
        }
        break;
    default:
        break;
    }
}
