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

// The light models of the approach light bars, by their index in the airport
// light library (airports/light_library.h); ODAL_rabbit is a runway light
// model too (apt_lights.h).
enum app_light_model {
    // The values are positions in kLightSubs, which splat_app_light indexes directly, so they must
    // follow the library's order; a wrong number draws another bar without any error.
    RAIL_rabbit = 32,
    FAA_5C = 34,
    FAA_5C_3R = 35,
    FAA_5C_4_3R = 36,
    FAA_5C_5 = 37,
    FAA_5C_8 = 38,
    FAA_5C_rabbit = 39,
    FAA_5C_rabbit_5 = 40,
    FAA_5C_rabbit_8 = 41,
    FAA_5R = 42,
    FAA_5CR_3R = 43,
    calvert_1C = 44,
    calvert_1C_4 = 45,
    calvert_1C_5 = 46,
    calvert_2C = 47,
    calvert_2C_6 = 48,
    calvert_3C = 49,
    calvert_3C_7 = 50,
    calvert_3C_8 = 51,
    calvert_5C_5 = 53,
    calvert_5C_3R = 54,
    calvert_5C_4_3R = 55,
};

// [SECTION] The tables (feet from the threshold; sequence numbers fall with
// distance, so the farthest flasher fires first)

const app_light_placement_t app_rail[] = {
    {0, RAIL_rabbit, 200, 0, 504}, {0, RAIL_rabbit, 400, 0, 503},  {0, RAIL_rabbit, 600, 0, 502},
    {0, RAIL_rabbit, 800, 0, 501}, {0, RAIL_rabbit, 1000, 0, 500}, {0, -1, 0, 0, 0},
};

// Every table ends with a row whose model is -1. The loops in splat_app_lights test nothing else,
// so a table without that row would be read past its end.
const app_light_placement_t app_odals[] = {
    {0, ODAL_rabbit, 300, 0, 604},  {0, ODAL_rabbit, 600, 0, 603},  {0, ODAL_rabbit, 900, 0, 602},
    {0, ODAL_rabbit, 1200, 0, 601}, {0, ODAL_rabbit, 1500, 0, 600}, {0, -1, 0, 0, 0},
};

const app_light_placement_t app_sals[] = {
    {0, FAA_5R, 100, 0, 0},    {0, FAA_5CR_3R, 200, 0, 0}, {0, FAA_5C, 300, 0, 0},
    {0, FAA_5C, 400, 0, 0},    {0, FAA_5C, 500, 0, 0},     {0, FAA_5C, 600, 0, 0},
    {0, FAA_5C, 700, 0, 0},    {0, FAA_5C, 800, 0, 0},     {0, FAA_5C, 900, 0, 0},
    {0, FAA_5C_8, 1000, 0, 0}, {0, FAA_5C, 1100, 0, 0},    {0, FAA_5C, 1200, 0, 0},
    {0, FAA_5C, 1300, 0, 0},   {0, FAA_5C, 1400, 0, 0},    {0, FAA_5C, 1500, 0, 0},
    {0, -1, 0, 0, 0},
};

// The five flashers start at 1600, beyond the last steady bar at 1400, and carry the same numbers
// 504 to 500 as app_rail. This table serves two entries of kAppLightTables, so an edit changes
// both kinds.
const app_light_placement_t app_malsr[] = {
    {0, FAA_5C, 200, 0, 0},
    {0, FAA_5C, 400, 0, 0},
    {0, FAA_5C, 600, 0, 0},
    {0, FAA_5C, 800, 0, 0},
    {0, FAA_5C_5, 1000, 0, 0},
    {0, FAA_5C, 1200, 0, 0},
    {0, FAA_5C, 1400, 0, 0},
    {0, RAIL_rabbit, 1600, 0, 504},
    {0, RAIL_rabbit, 1800, 0, 503},
    {0, RAIL_rabbit, 2000, 0, 502},
    {0, RAIL_rabbit, 2200, 0, 501},
    {0, RAIL_rabbit, 2400, 0, 500},
    {0, -1, 0, 0, 0},
};

// The flashers stand within the last three bars instead of beyond them, so these rows use models
// that combine bar and flasher. The distances are those of app_mals.
const app_light_placement_t app_malsf[] = {
    {0, FAA_5C, 200, 0, 0},
    {0, FAA_5C, 400, 0, 0},
    {0, FAA_5C, 600, 0, 0},
    {0, FAA_5C, 800, 0, 0},
    {0, FAA_5C_rabbit_5, 1000, 0, 302},
    {0, FAA_5C_rabbit, 1200, 0, 301},
    {0, FAA_5C_rabbit, 1400, 0, 300},
    {0, -1, 0, 0, 0},
};

const app_light_placement_t app_mals[] = {
    {0, FAA_5C, 200, 0, 0},  {0, FAA_5C, 400, 0, 0},    {0, FAA_5C, 600, 0, 0},
    {0, FAA_5C, 800, 0, 0},  {0, FAA_5C_5, 1000, 0, 0}, {0, FAA_5C, 1200, 0, 0},
    {0, FAA_5C, 1400, 0, 0}, {0, -1, 0, 0, 0},
};

// The model family changes with distance: calvert_1C up to 1000, calvert_2C from 1100 to 1900 and
// calvert_3C from 2000 out.
const app_light_placement_t app_calvert1[] = {
    {0, calvert_1C, 100, 0, 0},
    {0, calvert_1C, 200, 0, 0},
    {0, calvert_1C, 300, 0, 0},
    {0, calvert_1C, 400, 0, 0},
    {0, calvert_1C_4, 500, 0, 0},
    {0, calvert_1C, 600, 0, 0},
    {0, calvert_1C, 700, 0, 0},
    {0, calvert_1C, 800, 0, 0},
    {0, calvert_1C, 900, 0, 0},
    {0, calvert_1C_5, 1000, 0, 0},
    {0, calvert_2C, 1100, 0, 0},
    {0, calvert_2C, 1200, 0, 0},
    {0, calvert_2C, 1300, 0, 0},
    {0, calvert_2C, 1400, 0, 0},
    {0, calvert_2C_6, 1500, 0, 0},
    {0, calvert_2C, 1600, 0, 0},
    {0, calvert_2C, 1700, 0, 0},
    {0, calvert_2C, 1800, 0, 0},
    {0, calvert_2C, 1900, 0, 0},
    {0, calvert_3C_7, 2000, 0, 0},
    {0, calvert_3C, 2100, 0, 0},
    {0, calvert_3C, 2200, 0, 0},
    {0, calvert_3C, 2300, 0, 0},
    {0, calvert_3C, 2400, 0, 0},
    {0, calvert_3C_8, 2500, 0, 0},
    {0, calvert_3C, 2600, 0, 0},
    {0, calvert_3C, 2700, 0, 0},
    {0, calvert_3C, 2800, 0, 0},
    {0, calvert_3C, 2900, 0, 0},
    {0, calvert_3C, 3000, 0, 0},
    {0, -1, 0, 0, 0},
};

// Differs from app_calvert1 only in the rows up to 1000. From 1100 out the two tables are equal,
// so a change there belongs in both if they are to stay alike.
const app_light_placement_t app_calvert2[] = {
    {0, calvert_5C_3R, 100, 0, 0},
    {0, calvert_5C_3R, 200, 0, 0},
    {0, calvert_5C_3R, 300, 0, 0},
    {0, calvert_5C_3R, 400, 0, 0},
    {0, calvert_5C_4_3R, 500, 0, 0},
    {0, calvert_5C_3R, 600, 0, 0},
    {0, calvert_5C_3R, 700, 0, 0},
    {0, calvert_5C_3R, 800, 0, 0},
    {0, calvert_5C_3R, 900, 0, 0},
    {0, calvert_5C_5, 1000, 0, 0},
    {0, calvert_2C, 1100, 0, 0},
    {0, calvert_2C, 1200, 0, 0},
    {0, calvert_2C, 1300, 0, 0},
    {0, calvert_2C, 1400, 0, 0},
    {0, calvert_2C_6, 1500, 0, 0},
    {0, calvert_2C, 1600, 0, 0},
    {0, calvert_2C, 1700, 0, 0},
    {0, calvert_2C, 1800, 0, 0},
    {0, calvert_2C, 1900, 0, 0},
    {0, calvert_3C_7, 2000, 0, 0},
    {0, calvert_3C, 2100, 0, 0},
    {0, calvert_3C, 2200, 0, 0},
    {0, calvert_3C, 2300, 0, 0},
    {0, calvert_3C, 2400, 0, 0},
    {0, calvert_3C_8, 2500, 0, 0},
    {0, calvert_3C, 2600, 0, 0},
    {0, calvert_3C, 2700, 0, 0},
    {0, calvert_3C, 2800, 0, 0},
    {0, calvert_3C, 2900, 0, 0},
    {0, calvert_3C, 3000, 0, 0},
    {0, -1, 0, 0, 0},
};

// A flasher's number is 1500 + (2400 - distance) / 100: the bar at 1000 gets 1514 and the one at
// 2400 gets 1500. A row added among the flashers means renumbering those nearer the runway.
const app_light_placement_t app_alsf1[] = {
    {0, FAA_5R, 100, 0, 0},
    {0, FAA_5CR_3R, 200, 0, 0},
    {0, FAA_5C, 300, 0, 0},
    {0, FAA_5C, 400, 0, 0},
    {0, FAA_5C, 500, 0, 0},
    {0, FAA_5C, 600, 0, 0},
    {0, FAA_5C, 700, 0, 0},
    {0, FAA_5C, 800, 0, 0},
    {0, FAA_5C, 900, 0, 0},
    {0, FAA_5C_rabbit_8, 1000, 0, 1514},
    {0, FAA_5C_rabbit, 1100, 0, 1513},
    {0, FAA_5C_rabbit, 1200, 0, 1512},
    {0, FAA_5C_rabbit, 1300, 0, 1511},
    {0, FAA_5C_rabbit, 1400, 0, 1510},
    {0, FAA_5C_rabbit, 1500, 0, 1509},
    {0, FAA_5C_rabbit, 1600, 0, 1508},
    {0, FAA_5C_rabbit, 1700, 0, 1507},
    {0, FAA_5C_rabbit, 1800, 0, 1506},
    {0, FAA_5C_rabbit, 1900, 0, 1505},
    {0, FAA_5C_rabbit, 2000, 0, 1504},
    {0, FAA_5C_rabbit, 2100, 0, 1503},
    {0, FAA_5C_rabbit, 2200, 0, 1502},
    {0, FAA_5C_rabbit, 2300, 0, 1501},
    {0, FAA_5C_rabbit, 2400, 0, 1500},
    {0, -1, 0, 0, 0},
};

// Only the nine rows up to 900 differ from app_alsf1; the flashers from 1000 out have the same
// models and numbers.
const app_light_placement_t app_alsf2[] = {
    {0, FAA_5C_3R, 100, 0, 0},
    {0, FAA_5C_3R, 200, 0, 0},
    {0, FAA_5C_3R, 300, 0, 0},
    {0, FAA_5C_3R, 400, 0, 0},
    {0, FAA_5C_4_3R, 500, 0, 0},
    {0, FAA_5C_3R, 600, 0, 0},
    {0, FAA_5C_3R, 700, 0, 0},
    {0, FAA_5C_3R, 800, 0, 0},
    {0, FAA_5C_3R, 900, 0, 0},
    {0, FAA_5C_rabbit_8, 1000, 0, 1514},
    {0, FAA_5C_rabbit, 1100, 0, 1513},
    {0, FAA_5C_rabbit, 1200, 0, 1512},
    {0, FAA_5C_rabbit, 1300, 0, 1511},
    {0, FAA_5C_rabbit, 1400, 0, 1510},
    {0, FAA_5C_rabbit, 1500, 0, 1509},
    {0, FAA_5C_rabbit, 1600, 0, 1508},
    {0, FAA_5C_rabbit, 1700, 0, 1507},
    {0, FAA_5C_rabbit, 1800, 0, 1506},
    {0, FAA_5C_rabbit, 1900, 0, 1505},
    {0, FAA_5C_rabbit, 2000, 0, 1504},
    {0, FAA_5C_rabbit, 2100, 0, 1503},
    {0, FAA_5C_rabbit, 2200, 0, 1502},
    {0, FAA_5C_rabbit, 2300, 0, 1501},
    {0, FAA_5C_rabbit, 2400, 0, 1500},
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
    // The exact tests keep a runway along an axis at exactly 0 and 1, and keep two equal points
    // from dividing by a zero length. Equal points give (0, 0), which puts every light of the
    // system on the same spot.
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
    // The distance stays unscaled, as in the tables. line_at uses only ratios of distances, so the
    // scale would cancel out, but both anchors and the queried distance must share the unit.
    float d, y;
};

// The height at d of the line through near and far: the mean when the two
// stand at one distance.
float line_at(const anchor& n, const anchor& f, float d)
{
    // Guards the division; the anchors meet when the table reaches no farther than distance 0.
    if (n.d == f.d) return (n.y + f.y) / 2;
    // Also extends the line beyond the anchors, which is needed once an anchor has moved inward.
    // With near {600, 103} and far {2400, 100}, distance 1500 gives 101.5 and distance 100 gives
    // about 103.8.
    return n.y + (f.y - n.y) * (d - n.d) / (f.d - n.d);
}

} // namespace

// Indexed by the kind of approach light system, so the order must match that enumeration. Kind 0
// has no table, and splat_app_lights reads its table at once, so a caller must skip the null
// entry.
const app_light_placement_t* const kAppLightTables[app_light_kind_count] = {
    nullptr,  app_alsf1, app_alsf2, app_calvert1, app_calvert2, app_malsr, app_malsf,
    app_mals, app_sals,  app_malsr, app_malsf,    app_mals,     app_odals, app_rail,
};

// Finds the outward direction from the runway corners, fits one height line over the terrain in a
// first pass over the table, then places each row on it in a second. The heading only turns the
// bars; their positions come from the corners.
void splat_app_lights(REN_runway_t* runway, float threshold, int end, float heading,
                      const app_light_placement_t* table, float scale, float elevation,
                      flatten_mode_t, REN_extrude_object* receiver, REN_ytest_buckets* terrain,
                      REN_ytest_buckets* built, float*& cache)
{
    const float(&c)[4][3] = runway->corners;
    // Corners 0 and 1 are one runway end, 2 and 3 the other; t marks the end being lit and o the
    // opposite one.
    const int t0 = end ? 2 : 0, t1 = end ? 3 : 1, o0 = end ? 0 : 2, o1 = end ? 1 : 3;
    const float tx = midpoint(c[t0][0], c[t1][0]), tz = midpoint(c[t0][2], c[t1][2]);
    const float ox = midpoint(c[o0][0], c[o1][0]), oz = midpoint(c[o0][2], c[o1][2]);
    float ux, uz;
    // Points from the opposite end through the lit one, so positive distances run out into the
    // approach.
    unit_xz(tx - ox, tz - oz, ux, uz);
    const float wx = -uz, wz = ux; // to the left seen landing

    float y_end = 0;
    // Where the terrain has no height at the runway end, the given elevation anchors the profile
    // instead.
    if (!y_for_mesh(tx, tz, terrain, y_end, cache)) y_end = elevation;

    float far = 0;
    for (const app_light_placement_t* row = table; row->model != -1; ++row)
        if (row->distance > far) far = row->distance;
    const float half = far / 2;
    // The line starts level at the height of the runway end and is only ever moved by ground above
    // it.
    anchor n = {0, y_end}, f = {far, y_end};

    auto point = [&](const app_light_placement_t& row, float& x, float& z) {
        // The threshold is subtracted after scaling, so it is in world units, not table units.
        // With a scale of 0.3048 and a threshold of 100, the row at 200 lands at 60.96 - 100 =
        // -39.04, on the runway side of the end.
        const float a = row.distance * scale - threshold, b = row.lateral * scale;
        x = tx + a * ux + b * wx;
        z = tz + a * uz + b * wz;
    };
    // Raise the line where the ground pokes through it: near ground moves
    // the near anchor, far ground the far one.
    for (const app_light_placement_t* row = table; row->model != -1; ++row) {
        float x, z, g;
        point(*row, x, z);
        // A row with no terrain under it puts no demand on the line, but is still placed in the
        // second pass.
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
        // The anchor jumps to the ground point, so the line now passes through it and later rows
        // are tested against the new line. A row exactly at half moves the far anchor, which keeps
        // near.d below half and far.d at or above it, so the two never meet in a table of positive
        // length.
        if (h < g) (d < half ? n : f) = {d, g};
    }
    // Needs its own pass, because any row of the first one can still move the line under rows
    // already visited.
    for (const app_light_placement_t* row = table; row->model != -1; ++row) {
        float x, z;
        point(*row, x, z);
        splat_app_light(x, line_at(n, f, row->distance), z, heading, row->model, row->parameter,
                        receiver, terrain, built, cache);
    }
}

// A bar is a list of sub-lights with offsets across it. The first goes through splat_light_inset,
// whose result decides whether the others are placed as separate flush lights.
void splat_app_light(float x, float y, float z, float heading, int model, float parameter,
                     REN_extrude_object* receiver, REN_ytest_buckets* terrain,
                     REN_ytest_buckets* built, float*& cache)
{
    const float theta = heading * degtorad;
    // Heading 0 gives (1, 0), so offsets run along +x; heading 90 gives (0, 1), along +z.
    const float c = std::cos(theta), s = std::sin(theta); // across the bar, to the right
    // A model outside the library gives no list; the call below still runs, with -1 as the
    // sub-light model and a zero offset.
    const std::vector<light_sub_t>* subs =
        model >= 0 && model < (int)kLightSubs.size() ? &kLightSubs[model] : nullptr;
    const bool has_subs = subs && !subs->empty();
    const int m0 = has_subs ? (*subs)[0].model : -1;
    const float o0 = has_subs ? (*subs)[0].offset : 0;
    const int r = splat_light_inset(x, y, z, c * o0, s * o0, heading, model, m0, parameter,
                                    receiver, terrain, built, cache);
    // Any result other than light_inset ends the bar here, so the remaining sub-lights appear only
    // with an inset first light.
    if (r != light_inset || !has_subs) return;
    // The rest of the bar's flush lights, set on the terrain by the receiver.
    for (size_t k = 1; k < subs->size(); ++k) {
        obj_mod_struct* obj = APT_light_model((*subs)[k].model);
        const float o = (*subs)[k].offset;
        // A sub-light whose model is not available is skipped without stopping the rest.
        if (obj) receiver->extrude_obj(x + c * o, 0.0f, z + s * o, heading, true, parameter, obj);
    }
}

// Places a buoy only where the topmost surface found is open water: built geometry is asked first,
// and the terrain only where nothing is built.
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
        // The triangle's three corners lie one after another as x, y, z, hence the steps of 3.
        y = y_from_tri_vec(g->pts, g->pts + 3, g->pts + 6, x, z);
    } else {
        return;
    }
    // Unlike the flush lights, the buoy passes the height found above, with false in place of
    // true.
    if (surface == surface_water && ren.buoy) receiver->extrude_obj(x, y, z, 0, false, 0, ren.buoy);
}
