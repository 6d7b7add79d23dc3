#include "airports/apt_parts.h"

#include "airports/apt_build.h"
#include "airports/apt_mesh.h"
#include "airports/sign_geometry.h"

#include <cmath>

namespace
{

// Runway signs use the size of the 0.61 m scale.
const sign_size_type kRunwaySignSize = 0;
const sign_style_type kRunwaySignStyle = 0;

// Whether (px, pz) lies inside the quad of corners, taken in outline order
// 0, 2, 3, 1: on the inner side of or on every edge; an edge of no length
// holds nothing.
bool inside_quad(const float (&c)[4][3], float px, float pz)
{
    const int order[4] = {0, 2, 3, 1};
    for (int i = 0; i < 4; ++i) {
        const float* a = c[order[i]];
        const float* b = c[order[(i + 1) % 4]];
        if (a[0] == b[0] && a[2] == b[2]) return false;
        if ((b[2] - a[2]) * (px - a[0]) - (b[0] - a[0]) * (pz - a[2]) > 0) return false;
    }
    return true;
}

} // namespace

void splat_sign(REN_runway_t* runway, float across, float along, float heading, int end,
                const char* text, REN_airport_t& airport, int skip_on_runways,
                int skip_on_pavements, REN_extrude_patch* patch, REN_ytest_buckets* ytest,
                float*& cache)
{
    const int order[2][4] = {{0, 1, 2, 3}, {3, 2, 1, 0}};
    const float* q[4];
    for (int i = 0; i < 4; ++i)
        q[i] = runway->corners[order[end ? 1 : 0][i]];
    float p[2];
    for (int k = 0; k < 2; ++k) {
        const int axis = k ? 2 : 0;
        float q01 = q[0][axis] + across * (q[1][axis] - q[0][axis]);
        float q23 = q[2][axis] + across * (q[3][axis] - q[2][axis]);
        p[k] = q01 + along * (q23 - q01);
    }
    if (!std::isfinite(p[0]) || !std::isfinite(p[1])) return;
    if (skip_on_runways)
        for (const REN_runway_t& other : airport.runways)
            if (&other != runway && inside_quad(other.corners, p[0], p[1])) return;
    if (skip_on_pavements)
        for (const REN_pavement_t& pave : airport.pavements)
            if (inside_quad(pave.corners, p[0], p[1])) return;
    float y = 0;
    if (!y_for_mesh(p[0], p[1], ytest, y, cache)) return;
    REN_extrude_sign(p[0], y, p[1], heading, kRunwaySignStyle, kRunwaySignSize, text, patch);
}
