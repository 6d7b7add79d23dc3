// Object strings: objects repeated along a placed path.

#include "assets/feature_defs.h"
#include "assets/receivers.h"
#include "foundation/globals.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// A segment's length on the ground: of the segment itself, or of a curve's
// control polygon (p0, its handle, the mirrored handle of p1, p1).
static float segment_length(const float* p0, const float* p1, bool curve)
{
    if (!curve) {
        const float dx = p1[0] - p0[0], dz = p1[2] - p0[2];
        return std::sqrt(dx * dx + dz * dz);
    }
    // The handle stored with p1 leads out of p1, so it is mirrored through p1 to lead in: with p1
    // at 10 and its handle at 12, the mirrored one is at 8.
    const float c1x = 2 * p1[0] - p1[3], c1z = 2 * p1[2] - p1[5];
    return std::hypot(p0[3] - p0[0], p0[5] - p0[2]) + std::hypot(c1x - p0[3], c1z - p0[5]) +
           std::hypot(p1[0] - c1x, p1[2] - c1z);
}

// The limits may come in either order, since a segment can run towards smaller x or z. Rounding
// then cannot carry a point past the segment's ends before the offset is added.
static float clamp_between(float v, float a, float b)
{
    return std::min(std::max(v, std::min(a, b)), std::max(a, b));
}

// Returns 1 when the path is done or there is nothing to place, and 0 for a refused spacing or
// segment. The first pass over the chains checks, the second places.
int REN_build_obj_string(const REN_obj_string_def& def, const REN_bezier_placement& placement,
                         REN_extrude_object* receiver)
{
    if (def.groups.empty() || placement.chains.empty()) return 1;
    const float spacing = placement.param;
    // A spacing of 0 or less would place objects without end.
    if (!(spacing > 0) || !std::isfinite(spacing)) return 0;
    const bool curve = placement.curve != 0;
    const size_t stride = curve ? 6 : 3;

    // Every segment's count is known before the first object is placed, so
    // a refused path places nothing.
    for (const std::vector<float>& chain : placement.chains)
        for (size_t i = 0; i + 1 < chain.size() / stride; ++i) {
            const float length =
                segment_length(&chain[i * stride], &chain[(i + 1) * stride], curve);
            // The bound also limits the value that the second pass casts to int.
            if (!std::isfinite(length) || length / spacing > (float)obj_string_max_per_segment)
                return 0;
        }

    size_t k = 0; // the group whose turn it is, across segments and chains
    for (const std::vector<float>& chain : placement.chains)
        for (size_t i = 0; i + 1 < chain.size() / stride; ++i) {
            const float* p0 = &chain[i * stride];
            const float* p1 = &chain[(i + 1) * stride];
            const float length = segment_length(p0, p1, curve);
            // Passed over before the divisions by length below; it takes no group's turn.
            if (!(length > 0)) continue;
            // The count is rounded down and the objects sit mid-step: length 25 at spacing 10
            // gives n = 2, t = 0.25 and 0.75, so 6.25 and 18.75 along a straight segment. A length
            // of 4 still gets one object, in its middle.
            const int n = std::max((int)(length / spacing), 1);
            const float dx = p1[0] - p0[0], dz = p1[2] - p0[2];
            for (int j = 0; j < n; ++j) {
                const float t = std::min(std::max((j + 0.5f) / n, 0.0f), 1.0f);
                float x, z, heading;
                if (!curve) {
                    // A positive offset shifts along (-dz, dx): a path towards -z is moved to +x.
                    x = clamp_between(p0[0] + t * dx, p0[0], p1[0]) + def.offset * -dz / length;
                    z = clamp_between(p0[2] + t * dz, p0[2], p1[2]) + def.offset * dx / length;
                    // Heading 0 points to -z and 90 to +x.
                    heading = std::atan2(dx, -dz) * radtodeg;
                } else {
                    // Control points b0..b3 of the cubic; the point and its
                    // derivative at t.
                    const float b0x = p0[0], b0z = p0[2], b1x = p0[3], b1z = p0[5];
                    const float b3x = p1[0], b3z = p1[2];
                    const float b2x = 2 * b3x - p1[3], b2z = 2 * b3z - p1[5];
                    const float u = 1 - t;
                    // t advances in equal steps of the parameter, not of distance, so objects on a
                    // curve need not be evenly spaced.
                    const float bx = u * u * u * b0x + 3 * u * u * t * b1x + 3 * u * t * t * b2x +
                                     t * t * t * b3x;
                    const float bz = u * u * u * b0z + 3 * u * u * t * b1z + 3 * u * t * t * b2z +
                                     t * t * t * b3z;
                    float vx =
                        3 * u * u * (b1x - b0x) + 6 * u * t * (b2x - b1x) + 3 * t * t * (b3x - b2x);
                    float vz =
                        3 * u * u * (b1z - b0z) + 6 * u * t * (b2z - b1z) + 3 * t * t * (b3z - b2z);
                    const float vlen = std::sqrt(vx * vx + vz * vz);
                    // Where the derivative vanishes there is no direction, and the zero vector
                    // drops the offset instead of dividing by zero.
                    vx = vlen > 0 ? vx / vlen : 0;
                    vz = vlen > 0 ? vz / vlen : 0;
                    x = bx + def.offset * -vz;
                    z = bz + def.offset * vx;
                    heading = std::atan2(vx, -vz) * radtodeg;
                }
                const weighted_list<obj_mod_struct*>& group = def.groups[k];
                // A group without a stored limit gets 0 for it; with both missing, the path's
                // heading stays unchanged.
                const float lo = k < def.heading_min.size() ? def.heading_min[k] : 0;
                const float hi = k < def.heading_max.size() ? def.heading_max[k] : 0;
                // Drawn even for an empty group or range, so skipping it would change the random
                // numbers that later objects get.
                const float r = (float)std::rand() / 2147483648.0f;
                heading += lo + r * (hi - lo);
                if (!group.empty()) {
                    obj_mod_struct* obj = group.total() == 1
                                              ? group[0]
                                              : group.pick((uint64_t)std::rand() % group.total());
                    receiver->extrude_obj(x, 0, z, heading, true, 0, obj);
                }
                // The turn passes even when the group was empty, which leaves a gap: of three
                // groups with the second empty, the first and third are placed with a free step
                // between them.
                k = (k + 1) % def.groups.size();
            }
        }
    return 1;
}
