/*
 * Files the ground parts and signs of one airport into one render layer per call. A small job
 * record carries the airport, layer, patch, height mesh and snow switch through the helpers, and
 * parts are filtered by texture and layer number before they are emitted. Runway parts are worked
 * out as fractions across and along the corner quad, then draped over the mesh into the patch.
 * Ground triangles go between a begin and a reset command; signs, curved pavements and painted
 * lines follow through their own builders. The sign height lookups of a call share one triangle
 * cache.
 */
#include "airports/apt_parts.h"

#include "airports/apt_build.h"
#include "airports/apt_layers.h"
#include "airports/apt_mesh.h"
#include "airports/apt_records.h"
#include "airports/light_library.h"
#include "airports/sign_geometry.h"
#include "assets/paint_drape.h"
#include "assets/receivers.h"
#include "engine/geoid.h"
#include "engine/graphstate.h"
#include "engine/layer.h"
#include "engine/ytest.h"
#include "foundation/globals.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// Distance range of the old taxiway quads.
const float lod_always_near = 0.0f;
const float lod_no_far_limit = -1.0f;

// Shoulders are a quarter of the runway's width wide on each side.
const float shoulder_share = 0.25f;

// Runway signs: end signs 4 m, distance-remaining signs 6 m outside the
// long edges; a distance-remaining station every 1000 ft.
const float end_sign_offset = 4.0f;
const float distance_sign_offset = 6.0f;
const double thousand_feet_mtrs = 304.8;
const int feet_per_station = 1000;
const int distance_sign_max = 9; // the single digits the atlas has
// Remainders (feet past whole thousands) for which each end gets its own
// one-sided signs; others share two-sided signs.
const int one_sided_remainder_min = 101;
// Both bounds belong to the one-sided range. Remainders of 0 to 100 and 900 to 999 ft lie within
// 100 ft of a whole thousand, so one station's distances to both ends can be rounded to digits.
const int one_sided_remainder_max = 899;
// Ample for the longest text built here, ten characters as in {@B}9{@@}9; snprintf would cut
// anything longer.
const int sign_text_room = 32;
// The most stations a runway is walked for: 65536 thousand feet, far more
// than any runway has, so that a runway of hostile length ends its walk.
const int distance_station_max = 1 << 16;

// Runway signs use the size of the 0.61 m scale.
const sign_size_type kRunwaySignSize = 0;
const sign_style_type kRunwaySignStyle = 0;

} // namespace

// Interpolates across both end lines of the quad, then along between the two results. The mesh
// lookup comes last, after the tests that can drop the sign.
void splat_sign(REN_runway_t* runway, float across, float along, float heading, int end,
                const char* text, REN_airport_t& airport, int skip_on_runways,
                int skip_on_pavements, REN_extrude_patch* patch, REN_ytest_buckets* ytest,
                float*& cache)
{
    // Reading the corners backwards for end 1 turns the frame half round: along starts at end 1
    // and across 0 lies on the c1-c3 edge. With across 0 and along 0, end 0 gives corner 0 and end
    // 1 gives corner 3.
    const int order[2][4] = {{0, 1, 2, 3}, {3, 2, 1, 0}};
    const float* q[4];
    for (int i = 0; i < 4; ++i)
        q[i] = runway->corners[order[end ? 1 : 0][i]];
    float p[2];
    for (int k = 0; k < 2; ++k) {
        // Corners are x, y, z, so the ground plane is axes 0 and 2; the corner height is ignored.
        const int axis = k ? 2 : 0;
        float q01 = q[0][axis] + across * (q[1][axis] - q[0][axis]);
        float q23 = q[2][axis] + across * (q[3][axis] - q[2][axis]);
        p[k] = q01 + along * (q23 - q01);
    }
    if (!std::isfinite(p[0]) || !std::isfinite(p[1])) return;
    // The sign's own runway is left out by address, so it can't reject its own sign.
    if (skip_on_runways)
        for (const REN_runway_t& other : airport.runways)
            if (&other != runway && APT_inside_quad(other.corners, p[0], p[1])) return;
    if (skip_on_pavements)
        for (const REN_pavement_t& pave : airport.pavements)
            if (APT_inside_quad(pave.corners, p[0], p[1])) return;
    float y = 0;
    if (!y_for_mesh(p[0], p[1], ytest, y, cache)) return;
    REN_extrude_sign(p[0], y, p[1], heading, kRunwaySignStyle, kRunwaySignSize, text, patch);
}

// [SECTION] Parts by layer

namespace
{

struct vec3 {
    float v[3];
};

vec3 operator+(const vec3& a, const vec3& b)
{
    return {{a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2]}};
}
vec3 operator-(const vec3& a, const vec3& b)
{
    return {{a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2]}};
}
vec3 operator*(float k, const vec3& a)
{
    return {{k * a.v[0], k * a.v[1], k * a.v[2]}};
}

// The point at across fraction a (0 on the edge c0-c2, 1 on c1-c3) and
// along fraction f (0 at end 0, 1 at end 1).
vec3 runway_point(const REN_runway_t& r, float a, float f)
{
    // Neither fraction is clamped here: blast pads pass f below 0 or above 1 to run past the ends.
    // Height is interpolated too, so such a point continues the slope of the edge.
    vec3 out;
    for (int k = 0; k < 3; ++k) {
        const float left = r.corners[0][k] + f * (r.corners[2][k] - r.corners[0][k]);
        const float right = r.corners[1][k] + f * (r.corners[3][k] - r.corners[1][k]);
        out.v[k] = left + a * (right - left);
    }
    return out;
}

// NaN passes through unchanged, since both comparisons are false for it.
float clamp01(float f)
{
    return f < 0 ? 0 : (f > 1 ? 1 : f);
}

// What one call files into one layer.
struct parts_job {
    // Everything here is borrowed from the caller of REN_extrude_parts; the record lives on the
    // stack for that one call.
    REN_airport_t& airport;
    REN_layer* layer;
    REN_extrude_patch* patch;
    REN_ytest_buckets* ytest;
    flatten_mode_t flatten;
    bool snow;

    bool base(int slot) const { return layer->state->matches_base(slot) != 0; }
    // A textured part of a numbered layer, or of a fixed texture in any layer.
    bool takes(int number, int texture) const
    {
        // Snow covers every surface whatever its own texture or level, so the filters below don't
        // apply.
        if (snow) return true;
        if (!base(texture)) return false;
        // The texture already matches at this point; the number keeps a part in the layer of its
        // level, while fixed textures are accepted under any number.
        return layer->number == number || APT_is_fixed_texture(texture);
    }
    // A quad of four corners through the drape, untextured in snow.
    void quad(const vec3 (&c)[4], float* st, float* st2, int surface) const
    {
        // Corners must come in the order left near, left far, right far, right near, the order the
        // texture arrays of the callers follow.
        float xyz[12];
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 3; ++k)
                xyz[3 * i + k] = c[i].v[k];
        push_quad(xyz, snow ? nullptr : st, snow ? nullptr : st2, patch, ytest, airport.elevation,
                  snow ? 0 : surface, flatten);
    }
};

void taxiway_quads(const parts_job& job)
{
    // Declared outside the loop so that their storage is reused from one pavement to the next.
    std::vector<float> pieces;
    std::vector<float> normals, st;
    float floor = job.airport.elevation;
    for (const REN_pavement_t& pv : job.airport.pavements) {
        if (!job.takes(layer_apt_pavement + pv.level, pv.texture)) continue;
        pieces.clear();
        // The two triangles share the diagonal from corner 0 to corner 3 and together cover the
        // quad.
        const int halves[2][3] = {{0, 2, 3}, {0, 3, 1}};
        for (const auto& half : halves) {
            float tri[6];
            for (int v = 0; v < 3; ++v) {
                tri[2 * v] = pv.corners[half[v]][0];
                tri[2 * v + 1] = pv.corners[half[v]][2];
            }
            // Without a mesh nothing is split, pieces stays empty and the pavement is skipped
            // below. The floor height is handed over in one flatten mode alone.
            if (job.ytest)
                job.ytest->tri_split(tri, pieces,
                                     job.flatten == flatten_above_elevation ? &floor : nullptr);
        }
        if (pieces.empty()) continue;
        const int n = (int)(pieces.size() / 3);
        normals.assign((size_t)n * 3, 0.0f);
        st.assign((size_t)n * 2, 0.0f);
        for (int i = 0; i < n; ++i) {
            const float x = pieces[(size_t)i * 3], z = pieces[(size_t)i * 3 + 2];
            normals[(size_t)i * 3 + 1] = 1.0f;
            // Texture coordinates are projections of the local position on two perpendicular
            // directions, so they agree wherever the split cut the pavement. With scale 0.1,
            // direction (1, 0) and the point x 20, z 30, s is 2 and t is -3.
            st[(size_t)i * 2] = pv.tex_scale * (pv.dir_x * x + pv.dir_z * z);
            st[(size_t)i * 2 + 1] = pv.tex_scale * (pv.dir_z * x - pv.dir_x * z);
        }
        // The vertex count n is three floats per vertex out of pieces; normals and st were resized
        // to match it just above.
        job.patch->extrude_patch(REN_patch_triangles, n, pieces.data(), normals.data(), nullptr,
                                 job.snow ? nullptr : st.data(), nullptr, job.snow ? 0 : pv.surface,
                                 lod_always_near, lod_no_far_limit);
    }
}

void runway_tiles(const parts_job& job, const REN_runway_t& r)
{
    for (const REN_runway_tile_t& t : r.tiles) {
        if (!job.takes(layer_apt_runway + r.level, t.texture)) continue;
        // Tile fractions may reach past the runway; a start of -0.02 is drawn from 0.
        const float f0 = clamp01(t.start), f1 = clamp01(t.end);
        const vec3 c[4] = {runway_point(r, 0, f0), runway_point(r, 0, f1), runway_point(r, 1, f1),
                           runway_point(r, 1, f0)};
        float st[8] = {t.s1, t.t1, t.s1, t.t2, t.s2, t.t2, t.s2, t.t1};
        // The second set runs 0 to 1 across the full width and takes its wear values along the
        // tile, whatever part of the texture the first set uses.
        float st2[8] = {0, t.wear1, 0, t.wear2, 1, t.wear2, 1, t.wear1};
        job.quad(c, st, st2, r.surface);
    }
}

// The two strips beside the span from a0 (across end, along f0) to a1 with
// the across vectors d0 and d1; t from t0 to t1 along it.
void shoulder_pair(const parts_job& job, const vec3& a0, const vec3& a1, const vec3& d0,
                   const vec3& d1, float t0, float t1)
{
    // d0 and d1 span the whole width, so 1.25 of them reaches the outer edge of the right strip.
    // On a 40 m runway each strip is 10 m wide.
    const float out = 1 + shoulder_share;
    const vec3 left[4] = {a0 - shoulder_share * d0, a1 - shoulder_share * d1, a1, a0};
    // The left strip takes the texture's first half and the right strip its second, so s 0.5 falls
    // on the runway's edge on both sides.
    float st_left[8] = {0, t0, 0, t1, 0.5f, t1, 0.5f, t0};
    job.quad(left, st_left, nullptr, apt_surface_shoulder);
    const vec3 right[4] = {a0 + d0, a1 + d1, a1 + out * d1, a0 + out * d0};
    float st_right[8] = {0.5f, t0, 0.5f, t1, 1, t1, 1, t0};
    job.quad(right, st_right, nullptr, apt_surface_shoulder);
}

void runway_shoulders(const parts_job& job, const REN_runway_t& r)
{
    const int type = r.rwy->get_shoulder();
    // Type 0 has no shoulder. In snow both types are drawn without a look at their textures.
    const bool drawn = (type == 2 && (job.snow || job.base(tex_slot_apt_shoulder_2))) ||
                       (type == 1 && (job.snow || job.base(tex_slot_apt_shoulder_1)));
    if (!drawn) return;
    // Running texture position: each tile starts where the previous one stopped, so the pattern
    // doesn't jump at tile borders.
    float T = 0;
    for (const REN_runway_tile_t& t : r.tiles) {
        const vec3 a0 = runway_point(r, 0, clamp01(t.start));
        const vec3 a1 = runway_point(r, 0, clamp01(t.end));
        const vec3 d0 = runway_point(r, 1, clamp01(t.start)) - a0;
        const vec3 d1 = runway_point(r, 1, clamp01(t.end)) - a1;
        shoulder_pair(job, a0, a1, d0, d1, T, T + t.length);
        T += t.length;
    }
    const float W = r.width, L = r.length;
    const float b0 = r.rwy->blast_pad[0], b1 = r.rwy->blast_pad[1];
    if (b0 > 0) {
        // From the pad's outer end to the threshold.
        const vec3 e0 = runway_point(r, 0, 0), e1 = runway_point(r, 1, 0);
        // Fractions outside 0 to 1 reach past the runway: a 60 m pad on a 3000 m runway starts at
        // -0.02.
        const vec3 f0 = runway_point(r, 0, -b0 / L), f1 = runway_point(r, 1, -b0 / L);
        // The outer end goes first to keep the corner order of the tiles. t falls to 0 at the
        // threshold, where the first tile's shoulder starts at 0.
        shoulder_pair(job, f0, e0, f1 - f0, e1 - e0, b0 / W, 0);
    }
    if (b1 > 0) {
        const vec3 e0 = runway_point(r, 0, 1), e1 = runway_point(r, 1, 1);
        const vec3 f0 = runway_point(r, 0, 1 + b1 / L), f1 = runway_point(r, 1, 1 + b1 / L);
        // Continues from T, the sum over all tiles, so the pattern runs on past end 1.
        shoulder_pair(job, e0, f0, e1 - e0, f1 - f0, T, T + b1 / W);
    }
}

void runway_blast_pads(const parts_job& job, const REN_runway_t& r)
{
    const int surface = r.rwy->get_surface();
    // Snow needs no surface test, because vec_rwy_struct::encode zeroes the pad lengths of
    // surfaces other than asphalt and concrete.
    const bool drawn = job.snow ||
                       (surface == rwy_surface_concrete && job.base(tex_slot_apt_blast_concrete)) ||
                       (surface == rwy_surface_asphalt && job.base(tex_slot_apt_blast_asphalt));
    if (!drawn) return;
    const float W = r.width, L = r.length;
    const float b0 = r.rwy->blast_pad[0], b1 = r.rwy->blast_pad[1];
    if (b0 > 0) {
        const vec3 c[4] = {runway_point(r, 0, -b0 / L), runway_point(r, 0, 0),
                           runway_point(r, 1, 0), runway_point(r, 1, -b0 / L)};
        // Dividing by the width keeps the texture's proportions: a 60 m pad on a 40 m runway
        // repeats it 1.5 times.
        float st[8] = {0, 0, 0, b0 / W, 1, b0 / W, 1, 0};
        job.quad(c, st, nullptr, apt_surface_blast_pad);
    }
    if (b1 > 0) {
        const vec3 c[4] = {runway_point(r, 0, 1), runway_point(r, 0, 1 + b1 / L),
                           runway_point(r, 1, 1 + b1 / L), runway_point(r, 1, 1)};
        // The texture is turned half round against end 0, so t is 0 at the outer edge of both
        // pads.
        float st[8] = {1, b1 / W, 1, 0, 0, 0, 0, b1 / W};
        job.quad(c, st, nullptr, apt_surface_blast_pad);
    }
}

// The signs of one runway: its ends' names and the distance remaining.
void runway_signs(const parts_job& job, REN_runway_t& r, float*& cache)
{
    const vec_rwy_struct& rwy = *r.rwy;
    const float W = r.width, L = r.length, H = r.heading;
    auto sign = [&](float across, float along, float heading, int end, const char* text) {
        splat_sign(&r, across, along, heading, end, text, job.airport, 1, 0, job.patch, job.ytest,
                   cache);
    };
    char text[sign_text_room];
    if (rwy.get_end_signs()) {
        // The headings swap for end 1 because splat_sign swaps the edges there; each long edge
        // keeps the same heading at both ends.
        const float sides[2][2] = {{H + 90, H - 90}, {H - 90, H + 90}};
        for (int end = 0; end < 2; ++end) {
            // strnlen bounds the read to the field, so a name that fills all four bytes without a
            // zero is still read correctly.
            const std::string name(rwy.name[end], strnlen(rwy.name[end], sizeof rwy.name[end]));
            if (name.empty()) continue;
            std::snprintf(text, sizeof text, "{@R}%s", name.c_str());
            // This offset is the metre constant of the unnamed namespace, which hides the flag bit
            // position of the same name in apt_records.h.
            sign(-end_sign_offset / W, 0, sides[end][0], end, text);
            sign(1 + end_sign_offset / W, 0, sides[end][1], end, text);
        }
    }
    if (!rwy.get_dis_remaining()) return;
    const float in = -distance_sign_offset / W, out = 1 + distance_sign_offset / W;
    // Whole feet, kept in floating point so that no length overflows.
    const double feet = std::floor(L * mtrstoft);
    const double thousands = std::floor(feet / feet_per_station);
    const double rest = feet - feet_per_station * thousands;
    if (rest >= one_sided_remainder_min && rest <= one_sided_remainder_max) {
        // A 7500 ft runway has 7 thousands and a rest of 500, so each end gets the digits 7 to 1.
        // Below 1000 ft K is 0 and no sign is built.
        const int K = (int)std::fmin(thousands, distance_sign_max);
        for (int n = K; n >= 1; --n) {
            std::snprintf(text, sizeof text, "{@B}%d", n);
            // Measured from the end passed to sign, so the same fraction serves both ends: digit 7
            // on 7500 ft (2286 m) stands at 0.933 from each.
            const float along = (float)(n * thousand_feet_mtrs / L);
            sign(in, along, H + 180, 0, text);
            sign(out, along, H + 180, 0, text);
            sign(in, along, H, 1, text);
            sign(out, along, H, 1, text);
        }
        return;
    }
    // In double: a runway of whole thousands of feet ends its stations a
    // step short of its end.
    const double step = thousand_feet_mtrs / L;
    // A runway of 1000 ft or less has no station between its ends.
    if (step >= 1) return;
    int station = 0;
    for (double t = step; t < 1 && station < distance_station_max; t += step, ++station) {
        // a counts thousands of feet left to end 1, b those back to end 0. On 12000 ft the first
        // station has a 11 and b 1, so b alone is shown; the third shows 9 and 3.
        const double a = std::round(L * (1 - t) * mtrstoft / feet_per_station);
        const double b = std::round(L * t * mtrstoft / feet_per_station);
        const bool a_fits = a >= 1 && a <= distance_sign_max;
        const bool b_fits = b >= 1 && b <= distance_sign_max;
        float heading = H;
        if (a_fits && b_fits)
            std::snprintf(text, sizeof text, "{@B}%d{@@}%d", (int)a, (int)b);
        else if (a_fits)
            std::snprintf(text, sizeof text, "{@B}%d", (int)a);
        else if (b_fits) {
            // The digit for end 0 usually sits on the back of the sign; standing alone it becomes
            // the front, so the sign is turned round.
            std::snprintf(text, sizeof text, "{@B}%d", (int)b);
            heading = H + 180;
        }
        if (a_fits || b_fits) {
            // t is a distance from end 0, so end 0 is passed even when the digit counts towards
            // end 1.
            sign(in, (float)t, heading, 0, text);
            sign(out, (float)t, heading, 0, text);
        }
    }
}

void airport_file_signs(const parts_job& job, float*& cache)
{
    const int index = job.airport.apt_index;
    // An airport without a valid record index has no signs from the file.
    if (index < 0 || (size_t)index >= vec_apt.size()) return;
    const vec_apt_struct& apt = vec_apt[(size_t)index];
    for (const vec_sign_struct& s : apt.signs) {
        double p[3];
        // Only x and z are kept; the sign's height comes from the mesh, and a sign with no mesh
        // below it is dropped.
        geoid.lle_to_local(s.lat, s.lon, apt.ele_mtr, p);
        const float x = (float)p[0], z = (float)p[2];
        float y = 0;
        if (!y_for_mesh(x, z, job.ytest, y, cache)) continue;
        REN_extrude_sign(x, y, z, s.psi, s.style, s.size, s.text.c_str(), job.patch);
    }
}

void curved_pavements(const parts_job& job, float* fixed_height)
{
    for (REN_curved_pavement_t& c : job.airport.curved_pavements) {
        const int def = c.shape.def_index;
        if (def < 0 || def >= pavement_def_count) continue;
        if (job.snow) {
            // Works on a copy so that the shared definition table keeps its surface code for the
            // other layers.
            REN_draped_poly_def bare = gPavementDefs[def];
            bare.surface = 0;
            REN_build_draped_poly(&bare, &c.shape, job.patch, job.ytest, fixed_height);
        } else if (job.layer->number == layer_apt_pavement + c.level &&
                   job.base(gPavementDefs[def].texture)) {
            REN_build_draped_poly(&gPavementDefs[def], &c.shape, job.patch, job.ytest,
                                  fixed_height);
        }
    }
}

void painted_lines(const parts_job& job, float* fixed_height)
{
    // The offset of this layer among the paint layers selects the entry of s_left to build. It is
    // negative or too large for unrelated layers, which the test below rejects.
    const int k = job.layer->number - layer_apt_paint;
    for (REN_bezier_placement& line : job.airport.line_paint) {
        const int def = line.def_index;
        if (def < 0 || def >= line_paint_count) continue;
        const REN_line_paint_def& paint = kLineModels[def];
        if (!job.base(paint.texture) || k < 0 || k >= (int)paint.s_left.size()) continue;
        REN_build_line_paint(&paint, &line, job.patch, job.ytest, k, fixed_height);
    }
}

} // namespace

void REN_extrude_parts(REN_airport_t& airport, REN_layer* layer, REN_extrude_patch* patch,
                       REN_ytest_buckets* ytest, flatten_mode_t flatten)
{
    // Needed before the job is used, because its base test reads layer->state.
    if (!layer || !layer->state) return;
    parts_job job{airport, layer, patch, ytest, flatten, false};
    // The job starts with snow off and is completed here, since the texture test is a method of
    // the job itself.
    job.snow = layer->number == layer_apt_snow && job.base(tex_slot_apt_snow);

    patch->extrude_patch(REN_patch_begin_state, REN_list_triangles, nullptr, nullptr, nullptr,
                         nullptr, nullptr, 0, 0, -1);
    taxiway_quads(job);
    for (const REN_runway_t& r : airport.runways) {
        // Tiles work in fractions of the quad and so don't need the size check that follows.
        runway_tiles(job, r);
        // Shoulders and pads are measured in the runway's width and length.
        if (!r.rwy || !APT_runway_size_usable(r)) continue;
        runway_shoulders(job, r);
        runway_blast_pads(job, r);
    }
    patch->extrude_patch(REN_patch_reset, 0, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, -1);

    if (layer->number == layer_apt_signs && job.base(tex_slot_apt_signs)) {
        // Starts null in each call, as the mesh may differ from one call to the next.
        float* cache = nullptr;
        for (REN_runway_t& r : airport.runways)
            if (r.rwy && r.rwy->is_runway() && APT_runway_size_usable(r))
                runway_signs(job, r, cache);
        airport_file_signs(job, cache);
    }

    // A local copy whose address is passed on, so the builders get no pointer into the airport;
    // null means that no fixed height applies.
    float elevation = airport.elevation;
    float* fixed_height = flatten != flatten_follow ? &elevation : nullptr;
    curved_pavements(job, fixed_height);
    painted_lines(job, fixed_height);
}
