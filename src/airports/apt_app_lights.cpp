// Approach light systems: a fixed table of light bars per system, laid out
// in front of a runway end along one straight profile that clears the
// ground, and the buoys of a sea lane.

#include "airports/apt_app_lights.h"

#include "airports/apt_light_place.h"
#include "airports/apt_mesh.h"
#include "airports/light_library.h"
#include "engine/ytest.h"
#include "engine/yter.h"
#include "foundation/globals.h"

#include <cmath>

namespace
{

// [SECTION] The tables (feet from the threshold; sequence numbers fall with
// distance, so the farthest flasher fires first)

const app_light_placement_t app_rail[] = {
    {0, 32, 200, 0, 504}, {0, 32, 400, 0, 503},  {0, 32, 600, 0, 502},
    {0, 32, 800, 0, 501}, {0, 32, 1000, 0, 500}, {0, -1, 0, 0, 0},
};

const app_light_placement_t app_odals[] = {
    {0, 31, 300, 0, 604},  {0, 31, 600, 0, 603},  {0, 31, 900, 0, 602},
    {0, 31, 1200, 0, 601}, {0, 31, 1500, 0, 600}, {0, -1, 0, 0, 0},
};

const app_light_placement_t app_sals[] = {
    {0, 42, 100, 0, 0},  {0, 43, 200, 0, 0},  {0, 34, 300, 0, 0},  {0, 34, 400, 0, 0},
    {0, 34, 500, 0, 0},  {0, 34, 600, 0, 0},  {0, 34, 700, 0, 0},  {0, 34, 800, 0, 0},
    {0, 34, 900, 0, 0},  {0, 38, 1000, 0, 0}, {0, 34, 1100, 0, 0}, {0, 34, 1200, 0, 0},
    {0, 34, 1300, 0, 0}, {0, 34, 1400, 0, 0}, {0, 34, 1500, 0, 0}, {0, -1, 0, 0, 0},
};

const app_light_placement_t app_malsr[] = {
    {0, 34, 200, 0, 0},    {0, 34, 400, 0, 0},    {0, 34, 600, 0, 0},    {0, 34, 800, 0, 0},
    {0, 37, 1000, 0, 0},   {0, 34, 1200, 0, 0},   {0, 34, 1400, 0, 0},   {0, 32, 1600, 0, 504},
    {0, 32, 1800, 0, 503}, {0, 32, 2000, 0, 502}, {0, 32, 2200, 0, 501}, {0, 32, 2400, 0, 500},
    {0, -1, 0, 0, 0},
};

const app_light_placement_t app_malsf[] = {
    {0, 34, 200, 0, 0},    {0, 34, 400, 0, 0},    {0, 34, 600, 0, 0},    {0, 34, 800, 0, 0},
    {0, 40, 1000, 0, 302}, {0, 39, 1200, 0, 301}, {0, 39, 1400, 0, 300}, {0, -1, 0, 0, 0},
};

const app_light_placement_t app_mals[] = {
    {0, 34, 200, 0, 0},  {0, 34, 400, 0, 0},  {0, 34, 600, 0, 0},  {0, 34, 800, 0, 0},
    {0, 37, 1000, 0, 0}, {0, 34, 1200, 0, 0}, {0, 34, 1400, 0, 0}, {0, -1, 0, 0, 0},
};

const app_light_placement_t app_calvert1[] = {
    {0, 44, 100, 0, 0},  {0, 44, 200, 0, 0},  {0, 44, 300, 0, 0},  {0, 44, 400, 0, 0},
    {0, 45, 500, 0, 0},  {0, 44, 600, 0, 0},  {0, 44, 700, 0, 0},  {0, 44, 800, 0, 0},
    {0, 44, 900, 0, 0},  {0, 46, 1000, 0, 0}, {0, 47, 1100, 0, 0}, {0, 47, 1200, 0, 0},
    {0, 47, 1300, 0, 0}, {0, 47, 1400, 0, 0}, {0, 48, 1500, 0, 0}, {0, 47, 1600, 0, 0},
    {0, 47, 1700, 0, 0}, {0, 47, 1800, 0, 0}, {0, 47, 1900, 0, 0}, {0, 50, 2000, 0, 0},
    {0, 49, 2100, 0, 0}, {0, 49, 2200, 0, 0}, {0, 49, 2300, 0, 0}, {0, 49, 2400, 0, 0},
    {0, 51, 2500, 0, 0}, {0, 49, 2600, 0, 0}, {0, 49, 2700, 0, 0}, {0, 49, 2800, 0, 0},
    {0, 49, 2900, 0, 0}, {0, 49, 3000, 0, 0}, {0, -1, 0, 0, 0},
};

const app_light_placement_t app_calvert2[] = {
    {0, 54, 100, 0, 0},  {0, 54, 200, 0, 0},  {0, 54, 300, 0, 0},  {0, 54, 400, 0, 0},
    {0, 55, 500, 0, 0},  {0, 54, 600, 0, 0},  {0, 54, 700, 0, 0},  {0, 54, 800, 0, 0},
    {0, 54, 900, 0, 0},  {0, 53, 1000, 0, 0}, {0, 47, 1100, 0, 0}, {0, 47, 1200, 0, 0},
    {0, 47, 1300, 0, 0}, {0, 47, 1400, 0, 0}, {0, 48, 1500, 0, 0}, {0, 47, 1600, 0, 0},
    {0, 47, 1700, 0, 0}, {0, 47, 1800, 0, 0}, {0, 47, 1900, 0, 0}, {0, 50, 2000, 0, 0},
    {0, 49, 2100, 0, 0}, {0, 49, 2200, 0, 0}, {0, 49, 2300, 0, 0}, {0, 49, 2400, 0, 0},
    {0, 51, 2500, 0, 0}, {0, 49, 2600, 0, 0}, {0, 49, 2700, 0, 0}, {0, 49, 2800, 0, 0},
    {0, 49, 2900, 0, 0}, {0, 49, 3000, 0, 0}, {0, -1, 0, 0, 0},
};

const app_light_placement_t app_alsf1[] = {
    {0, 42, 100, 0, 0},     {0, 43, 200, 0, 0},     {0, 34, 300, 0, 0},     {0, 34, 400, 0, 0},
    {0, 34, 500, 0, 0},     {0, 34, 600, 0, 0},     {0, 34, 700, 0, 0},     {0, 34, 800, 0, 0},
    {0, 34, 900, 0, 0},     {0, 41, 1000, 0, 1514}, {0, 39, 1100, 0, 1513}, {0, 39, 1200, 0, 1512},
    {0, 39, 1300, 0, 1511}, {0, 39, 1400, 0, 1510}, {0, 39, 1500, 0, 1509}, {0, 39, 1600, 0, 1508},
    {0, 39, 1700, 0, 1507}, {0, 39, 1800, 0, 1506}, {0, 39, 1900, 0, 1505}, {0, 39, 2000, 0, 1504},
    {0, 39, 2100, 0, 1503}, {0, 39, 2200, 0, 1502}, {0, 39, 2300, 0, 1501}, {0, 39, 2400, 0, 1500},
    {0, -1, 0, 0, 0},
};

const app_light_placement_t app_alsf2[] = {
    {0, 35, 100, 0, 0},     {0, 35, 200, 0, 0},     {0, 35, 300, 0, 0},     {0, 35, 400, 0, 0},
    {0, 36, 500, 0, 0},     {0, 35, 600, 0, 0},     {0, 35, 700, 0, 0},     {0, 35, 800, 0, 0},
    {0, 35, 900, 0, 0},     {0, 41, 1000, 0, 1514}, {0, 39, 1100, 0, 1513}, {0, 39, 1200, 0, 1512},
    {0, 39, 1300, 0, 1511}, {0, 39, 1400, 0, 1510}, {0, 39, 1500, 0, 1509}, {0, 39, 1600, 0, 1508},
    {0, 39, 1700, 0, 1507}, {0, 39, 1800, 0, 1506}, {0, 39, 1900, 0, 1505}, {0, 39, 2000, 0, 1504},
    {0, 39, 2100, 0, 1503}, {0, 39, 2200, 0, 1502}, {0, 39, 2300, 0, 1501}, {0, 39, 2400, 0, 1500},
    {0, -1, 0, 0, 0},
};

// The surface code of open water.
const int surface_water = 1;
// Built geometry from this layer up covers the water (airport pavement).
const int buoy_covered_layer = 100;

float midpoint(float a, float b)
{
    return a == b ? a : (a + b) / 2;
}

// A unit vector along (dx, dz); an axis when the other difference is 0,
// nothing when both are.
void unit_xz(float dx, float dz, float& ux, float& uz)
{
    if (dx == 0) {
        ux = 0;
        uz = dz > 0 ? 1.0f : (dz < 0 ? -1.0f : 0.0f);
    } else if (dz == 0) {
        ux = dx > 0 ? 1.0f : -1.0f;
        uz = 0;
    } else {
        const float len = std::sqrt(dx * dx + dz * dz);
        ux = dx / len;
        uz = dz / len;
    }
}

// A profile anchor: distance in table units and height in metres.
struct anchor {
    float d, y;
};

// The height at d of the line through near and far: the mean when the two
// stand at one distance.
float line_at(const anchor& n, const anchor& f, float d)
{
    if (n.d == f.d) return (n.y + f.y) / 2;
    return n.y + (f.y - n.y) * (d - n.d) / (f.d - n.d);
}

} // namespace

const app_light_placement_t* const kAppLightTables[app_light_kind_count] = {
    nullptr,  app_alsf1, app_alsf2, app_calvert1, app_calvert2, app_malsr, app_malsf,
    app_mals, app_sals,  app_malsr, app_malsf,    app_mals,     app_odals, app_rail,
};

void splat_app_lights(REN_runway_t* runway, float threshold, int end, float heading,
                      const app_light_placement_t* table, float scale, float elevation,
                      flatten_mode_t, REN_extrude_object* receiver, REN_ytest_buckets* terrain,
                      REN_ytest_buckets* built, float*& cache)
{
    const float(&c)[4][3] = runway->corners;
    const int t0 = end ? 2 : 0, t1 = end ? 3 : 1, o0 = end ? 0 : 2, o1 = end ? 1 : 3;
    const float tx = midpoint(c[t0][0], c[t1][0]), tz = midpoint(c[t0][2], c[t1][2]);
    const float ox = midpoint(c[o0][0], c[o1][0]), oz = midpoint(c[o0][2], c[o1][2]);
    float ux, uz;
    unit_xz(tx - ox, tz - oz, ux, uz);
    const float wx = -uz, wz = ux; // to the left seen landing

    float y_end = 0;
    if (!y_for_mesh(tx, tz, terrain, y_end, cache)) y_end = elevation;

    float far = 0;
    for (const app_light_placement_t* row = table; row->model != -1; ++row)
        if (row->distance > far) far = row->distance;
    const float half = far / 2;
    anchor n = {0, y_end}, f = {far, y_end};

    auto point = [&](const app_light_placement_t& row, float& x, float& z) {
        const float a = row.distance * scale - threshold, b = row.lateral * scale;
        x = tx + a * ux + b * wx;
        z = tz + a * uz + b * wz;
    };
    // Raise the line where the ground pokes through it: near ground moves
    // the near anchor, far ground the far one.
    for (const app_light_placement_t* row = table; row->model != -1; ++row) {
        float x, z, g;
        point(*row, x, z);
        if (!y_for_mesh(x, z, terrain, g, cache)) continue;
        const float d = row->distance;
        float h;
        if (n.d == f.d || d == n.d) {
            h = n.y;
        } else if (d == f.d) {
            h = f.y;
        } else {
            h = line_at(n, f, d);
        }
        if (h < g) (d < half ? n : f) = {d, g};
    }
    for (const app_light_placement_t* row = table; row->model != -1; ++row) {
        float x, z;
        point(*row, x, z);
        splat_app_light(x, line_at(n, f, row->distance), z, heading, row->model, row->parameter,
                        receiver, terrain, built, cache);
    }
}

void splat_app_light(float x, float y, float z, float heading, int model, float parameter,
                     REN_extrude_object* receiver, REN_ytest_buckets* terrain,
                     REN_ytest_buckets* built, float*& cache)
{
    const float theta = heading * degtorad;
    const float c = std::cos(theta), s = std::sin(theta); // across the bar, to the right
    const std::vector<light_sub_t>* subs =
        model >= 0 && model < (int)kLightSubs.size() ? &kLightSubs[model] : nullptr;
    const bool has_subs = subs && !subs->empty();
    const int m0 = has_subs ? (*subs)[0].model : -1;
    const float o0 = has_subs ? (*subs)[0].offset : 0;
    const int r = splat_light_inset(x, y, z, c * o0, s * o0, heading, model, m0, parameter,
                                    receiver, terrain, built, cache);
    if (r != light_inset || !has_subs) return;
    // The rest of the bar's flush lights, set on the terrain by the receiver.
    for (size_t k = 1; k < subs->size(); ++k) {
        obj_mod_struct* obj = APT_light_model((*subs)[k].model);
        const float o = (*subs)[k].offset;
        if (obj) receiver->extrude_obj(x + c * o, 0.0f, z + s * o, heading, true, parameter, obj);
    }
}

void splat_buoy(float x, float z, REN_extrude_object* receiver, REN_ytest_buckets* terrain,
                REN_ytest_buckets* built)
{
    float y = 0;
    int surface;
    if (REN_ytest_tri* t = APT_best_tri_at(built, x, z, y)) {
        if (APT_tri_layer(t) >= buoy_covered_layer) return;
        surface = APT_tri_surface(t);
    } else if (REN_ytest_tri* g = APT_first_tri_at(terrain, x, z)) {
        surface = APT_tri_surface(g);
        y = y_from_tri_vec(g->pts, g->pts + 3, g->pts + 6, x, z);
    } else {
        return;
    }
    if (surface == surface_water && ren.buoy) receiver->extrude_obj(x, y, z, 0, false, 0, ren.buoy);
}
