// Layer: engine; besides its own folder it includes only foundation, platform, gfx, ui, shell,
// packages, lights, assets (see the README). The triangle collector: a geometry receiver that keeps
// only positions, every filled primitive as separate triangles, with the bounds of every vertex it
// was shown.
#pragma once

#include "assets/receivers.h"

#include <vector>

class REN_extrude_collect : public REN_extrude_patch
{
  public:
    REN_extrude_collect() = default;
    ~REN_extrude_collect() override;

    // Strips and quad strips keep the winding of their first triangle;
    // quads split as (a, b, c), (a, c, d) with a trailing part of a quad
    // dropped; triangles are appended as given, whatever their count. Lines,
    // points and the state codes add no triangles; every type widens the
    // bounds by the positions it brings.
    void extrude_patch(int type, int count, float* xyz, float* normals, float* rgba, float* st,
                       float* st2, int surface, float lod_near, float lod_far) override;

    // Until a vertex is seen every minimum lies above its maximum.
    float min_x = 9.9e9f, min_y = 9.9e9f, min_z = 9.9e9f;
    float max_x = -9.9e9f, max_y = -9.9e9f, max_z = -9.9e9f;
    std::vector<float> triangles; // x, y, z per vertex, three vertices per triangle
};
