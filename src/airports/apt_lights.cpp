/*
 * Places the lights and lighted objects of one airport: beacon, windsocks, taxiway edge lights,
 * buoys, helipad and runway lights, lighting objects such as PAPI units, and light strings.
 * REN_extrude_airport_lights runs these groups in turn, sending the objects to one receiver and
 * sharing one terrain triangle cache. Most positions go through the splat functions, which choose
 * between ground, inset and dropped. For that choice, built must already hold the airport's ground
 * parts when the lights are placed. Strings go through light_object_placement_helper, which finds
 * each light's height itself.
 */
#include "airports/apt_lights.h"

#include "airports/apt_app_lights.h"
#include "airports/apt_light_place.h"
#include "airports/apt_mesh.h"
#include "airports/apt_records.h"
#include "airports/apt_runway_lights.h"
#include "airports/light_library.h"
#include "engine/geoid.h"
#include "engine/ytest.h"
#include "foundation/globals.h"

#include <algorithm>
#include <cmath>

namespace
{

// Light models of the airport's own lights.
const int model_taxi_edge = 0;
const int model_helipad_edge = 1;
// The same library index as PAPI in runway_light_model, so the two must change together.
const int model_papi = 60;
const int model_vasi3 = 61;
const int model_rway_guard = 62;

// Beacon kinds of the airport record.
const int beacon_airport = 1;
const int beacon_seaport = 2;
const int beacon_heliport = 3;
const int beacon_military = 4;
// A beacon this near latitude 0, longitude 0 has not been given a place.
const double beacon_unset_degrees = 0.01;

// Lights along a blue-edged taxiway: one every 30 m, 3 to 100 a side.
const float taxi_light_spacing = 30.0f;
const int taxi_lights_min = 3;
const int taxi_lights_max = 100;

// Buoys along a sea lane: one every 200 m, 2 to 20 a side, 10 ft outside.
const float buoy_spacing = 200.0f;
const int buoys_min = 2;
const int buoys_max = 20;
const float buoy_offset = 3.048f;

// Lighting objects: PAPI units stand 75 m before and after a VASI position,
// 1 m to either side; the four-unit rows stand 4 m and 12 m either side of
// the centre, 0.2 and 0.5 degrees below and above the glide slope.
const float vasi_bar_distance = 75.0f;
const float vasi_bar_side = 1.0f;
const float papi_inner = 4.0f;
const float papi_outer = 12.0f;
const float papi_inner_step = 0.2f;
const float papi_outer_step = 0.5f;

// Lighting object kinds.
enum {
    papi_vasi = 1,
    papi_papi_left = 3,
    papi_papi_right = 4,
    papi_space_shuttle = 5,
    papi_tri_colour = 6,
    papi_runway_guard = 7,
};

// A whole number of spacing in length, held to lo..hi (a length that isn't a
// number gives lo).
int count_in(float length, float spacing, int lo, int hi)
{
    // The result is a number of gaps, and callers loop from 0 to n to place n + 1 lights. A
    // taxiway side of 95 m gives 3 gaps of about 31.7 m and 4 lights; one of 4000 m gives 133,
    // held to 100. The limits are applied before the cast, since converting a double too large for
    // int is undefined.
    const double n = std::floor((double)length / spacing);
    if (!(n >= lo)) return lo;
    if (n > hi) return hi;
    return (int)n;
}

// f of the way from a to b, held between the two.
float lerp_held(float a, float b, float f)
{
    // Rounding can carry a + f * (b - a) slightly past b at f = 1; the limits keep a corner light
    // from landing outside its corner.
    const float v = a + f * (b - a);
    return std::min(std::max(v, std::min(a, b)), std::max(a, b));
}

float distance3(const float* a, const float* b)
{
    const double dx = (double)b[0] - a[0], dy = (double)b[1] - a[1], dz = (double)b[2] - a[2];
    return (float)std::sqrt(dx * dx + dy * dy + dz * dz);
}

void place(REN_extrude_object* receiver, float x, float y, float z, float heading, float parameter,
           obj_mod_struct* obj)
{
    // A null object, such as beacon_model's answer for an unknown kind, is skipped here, so
    // callers needn't test for it.
    if (obj) receiver->extrude_obj(x, y, z, heading, false, parameter, obj);
}

obj_mod_struct* beacon_model(int kind, int large)
{
    // Only the airport kind has a big variant; large makes no difference to the others.
    switch (kind) {
    case beacon_airport:
        return large ? ren.beacon_airport_big : ren.beacon_airport;
    case beacon_seaport:
        return ren.beacon_seaport;
    case beacon_heliport:
        return ren.beacon_heliport;
    case beacon_military:
        return ren.beacon_mil;
    default:
        return nullptr;
    }
}

void airport_beacon_and_windsocks(const vec_apt_struct& apt, REN_airport_t& airport,
                                  REN_extrude_object* receiver, REN_ytest_buckets* terrain,
                                  float*& cache)
{
    const float parameter = (float)airport.apt_index;
    double p[3];
    float y = 0;
    // One coordinate beyond the limit is enough, so a beacon on the equator at longitude 10 still
    // counts as placed.
    if ((std::fabs(apt.bcn_lat) > beacon_unset_degrees ||
         std::fabs(apt.bcn_lon) > beacon_unset_degrees) &&
        apt.bcn_type != 0) {
        geoid.lle_to_local(apt.bcn_lat, apt.bcn_lon, apt.ele_mtr, p);
        // The height comes from the terrain mesh, not from the airport's elevation, and where the
        // mesh gives none the beacon is left out. Built geometry isn't consulted, for windsocks
        // either.
        if (y_for_mesh((float)p[0], (float)p[2], terrain, y, cache))
            place(receiver, (float)p[0], y, (float)p[2], 0, parameter,
                  beacon_model(apt.bcn_type, airport.large_airport));
    }
    for (const vec_soc_struct& soc : apt.socs) {
        geoid.lle_to_local(soc.lat, soc.lon, apt.ele_mtr, p);
        if (y_for_mesh((float)p[0], (float)p[2], terrain, y, cache))
            place(receiver, (float)p[0], y, (float)p[2], 0, parameter, ren.windsock);
    }
}

// Blue edge lights round an old taxiway: the long sides 0-2 and 1-3 with
// their corners, then the inner points of the short sides 0-1 and 2-3.
void taxiway_edge_lights(REN_pavement_t& pv, REN_airport_t& airport, REN_extrude_object* receiver,
                         REN_ytest_buckets* terrain, REN_ytest_buckets* built, float*& cache)
{
    const float(&c)[4][3] = pv.corners;
    const int na =
        count_in(distance3(c[0], c[2]), taxi_light_spacing, taxi_lights_min, taxi_lights_max);
    const int nb =
        count_in(distance3(c[0], c[1]), taxi_light_spacing, taxi_lights_min, taxi_lights_max);
    // Edge and inset model are the same, so a light on pavement keeps its look. Passing &pv lets
    // the check skip this taxiway while still dropping lights that fall on a runway or another old
    // taxiway.
    auto side = [&](int a, int b, float f) {
        splat_light_check_pavement(lerp_held(c[a][0], c[b][0], f), lerp_held(c[a][2], c[b][2], f),
                                   0, model_taxi_edge, model_taxi_edge, 0, &pv, airport, receiver,
                                   terrain, built, cache);
    };
    // For 300 m by 20 m, na is 10 and gives 11 lights on each long side, while nb is held up to 3
    // and gives 2 inner points on each short side: 26 lights before any are dropped.
    for (int i = 0; i <= na; ++i) {
        side(0, 2, (float)i / na);
        side(1, 3, (float)i / na);
    }
    // Starts at 1 and stops before nb because the long sides have already lit the corners;
    // including them would put two lights on one spot.
    for (int j = 1; j < nb; ++j) {
        side(0, 1, (float)j / nb);
        side(2, 3, (float)j / nb);
    }
}

void sea_lane_buoys(const REN_runway_t& rw, REN_extrude_object* receiver,
                    REN_ytest_buckets* terrain, REN_ytest_buckets* built)
{
    // A lane of 1500 m gives 7 gaps and so 8 buoys on each side.
    const int n = count_in(rw.length, buoy_spacing, buoys_min, buoys_max);
    for (int i = 0; i <= n; ++i) {
        const float t = std::min(std::max((float)i / n, 0.0f), 1.0f);
        float x, z;
        // Dividing by the width turns metres into the fraction that APT_runway_point takes: for a
        // lane 60 m wide, s is about -0.051 here and 1.051 on the other side, both just outside
        // the lane.
        APT_runway_point(rw, 0, -buoy_offset / rw.width, t, x, z);
        splat_buoy(x, z, receiver, terrain, built);
        APT_runway_point(rw, 0, 1 + buoy_offset / rw.width, t, x, z);
        splat_buoy(x, z, receiver, terrain, built);
    }
}

void helipad_lights(const REN_runway_t& rw, REN_extrude_object* receiver,
                    REN_ytest_buckets* terrain, REN_ytest_buckets* built, float*& cache)
{
    // Round the pad: corners and the middles of the sides between them.
    const int ring[4] = {0, 1, 3, 2};
    // The order 0, 1, 3, 2 walks the outline. Corners 1 and 2 are diagonal, so plain counting
    // would put side lights in the middle of the pad. Each turn sets one corner and the middle of
    // the side that follows, eight lights in all.
    for (int k = 0; k < 4; ++k) {
        const float* a = rw.corners[ring[k]];
        const float* b = rw.corners[ring[(k + 1) % 4]];
        splat_light_inset(a[0], light_on_surface, a[2], 0, 0, 0, model_helipad_edge,
                          model_helipad_edge, 0, receiver, terrain, built, cache);
        splat_light_inset((a[0] + b[0]) / 2, light_on_surface, (a[2] + b[2]) / 2, 0, 0, 0,
                          model_helipad_edge, model_helipad_edge, 0, receiver, terrain, built,
                          cache);
    }
}

// The units of one lighting object.
void lighting_object(const vec_apt_struct& apt, const vec_papi_struct& papi,
                     REN_extrude_object* receiver, REN_ytest_buckets* terrain,
                     REN_ytest_buckets* built, float*& cache)
{
    double p[3];
    geoid.lle_to_local(papi.lat, papi.lon, apt.ele_mtr, p);
    const float h = papi.psi, a = papi.slope;
    // Heading 0 gives ahead (0, -1), which is north as z runs south, and right (1, 0), which is
    // east.
    const float fx = std::sin(h * degtorad), fz = -std::cos(h * degtorad); // ahead
    const float rx = -fz, rz = fx;                                         // to the right
    // Offsets are metres from the object's position, turned to its heading. The height in p is not
    // used, since each unit sits on the surface under its own point. The last argument is the
    // angle handed to the model.
    auto unit = [&](float ahead, float right, int model, float parameter) {
        splat_light_inset((float)p[0] + ahead * fx + right * rx, light_on_surface,
                          (float)p[2] + ahead * fz + right * rz, 0, 0, h, model, model, parameter,
                          receiver, terrain, built, cache);
    };
    const float row[4] = {-papi_outer, -papi_inner, papi_inner, papi_outer};
    const float step[4] = {-papi_outer_step, -papi_inner_step, papi_inner_step, papi_outer_step};
    switch (papi.kind) {
    case papi_vasi:
        // For a slope of 3 degrees, the pair 75 m before the position gets 2.5 and the pair 75 m
        // beyond it gets 3.5.
        unit(-vasi_bar_distance, -vasi_bar_side, model_papi, a - papi_outer_step);
        unit(-vasi_bar_distance, vasi_bar_side, model_papi, a - papi_outer_step);
        unit(vasi_bar_distance, -vasi_bar_side, model_papi, a + papi_outer_step);
        unit(vasi_bar_distance, vasi_bar_side, model_papi, a + papi_outer_step);
        break;
    case papi_papi_left:
    case papi_space_shuttle:
        // For a slope of 3 degrees, the units from left to right get 2.5, 2.8, 3.2 and 3.5.
        for (int k = 0; k < 4; ++k)
            unit(0, row[k], model_papi, a + step[k]);
        break;
    case papi_papi_right: // the mirror image
        // Only the positions change sign, so the lowest angle now stands on the right.
        for (int k = 0; k < 4; ++k)
            unit(0, -row[k], model_papi, a + step[k]);
        break;
    case papi_tri_colour:
        unit(0, 0, model_vasi3, a);
        break;
    case papi_runway_guard:
        unit(0, 0, model_rway_guard, a);
        break;
    // A kind without a case places nothing.
    default:
        break;
    }
}

} // namespace

// [SECTION] Light objects of strings

float light_object_placement_helper::extrude_obj(float x, float, float z, float heading, bool,
                                                 float f, obj_mod_struct* obj)
{
    // The caller's height and flag are ignored: the light goes onto the built triangle under it,
    // or else onto the terrain. Unlike splat_light_inset it keeps its model on pavement. Over an
    // object, or where no height is found, nothing is placed and 0 is returned; otherwise the
    // result is the height used.
    float y = 0;
    if (REN_ytest_tri* t = APT_best_tri_at(built_tris, x, z, y)) {
        if (APT_tri_layer(t) > light_surface_layer_max) return 0;
    } else if (!y_for_mesh(x, z, terrain_tris, y, hint)) {
        return 0;
    }
    target->extrude_obj(x, y, z, heading, false, f, obj);
    return y;
}

void light_object_placement_helper::extrude_obj_lonlat(double lon, double lat, float a, float b,
                                                       obj_mod_struct* obj, float* out)
{
    // Passed on unchanged, without a height lookup or a layer test.
    target->extrude_obj_lonlat(lon, lat, a, b, obj, out);
}

// [SECTION] An airport's lights

void REN_extrude_airport_lights(REN_airport_t& airport, REN_extrude_object* receiver,
                                REN_ytest_buckets* terrain, REN_ytest_buckets* built,
                                flatten_mode_t mode)
{
    // Starts null for each airport and is then handed on by reference, so that one height lookup
    // can help the next. It belongs to this terrain and must not be used with another.
    float* cache = nullptr;
    // An airport whose index lies outside vec_apt has no record to read, so it goes without
    // beacon, windsocks and lighting objects; its other lights are still placed.
    const bool listed = airport.apt_index >= 0 && airport.apt_index < (int)vec_apt.size();
    if (listed)
        airport_beacon_and_windsocks(vec_apt[airport.apt_index], airport, receiver, terrain, cache);
    for (REN_pavement_t& pv : airport.pavements)
        if (pv.blue_lights) taxiway_edge_lights(pv, airport, receiver, terrain, built, cache);
    // A runway entry may have no record, so rwy is tested before each use. The three loops over
    // the runways pick sea lanes with buoys, helipads with helipad edge lights, and proper
    // runways.
    for (const REN_runway_t& rw : airport.runways)
        if (rw.rwy && rw.rwy->is_sealane() && rw.rwy->get_buoy())
            sea_lane_buoys(rw, receiver, terrain, built);
    for (const REN_runway_t& rw : airport.runways)
        if (rw.rwy && rw.rwy->is_helipad() && rw.rwy->get_edge() == lgt_edge_helipad)
            helipad_lights(rw, receiver, terrain, built, cache);
    for (REN_runway_t& rw : airport.runways)
        if (rw.rwy && rw.rwy->is_runway())
            splat_runway_lights(rw, airport, mode, receiver, terrain, built, cache);
    if (listed) {
        const vec_apt_struct& apt = vec_apt[airport.apt_index];
        for (const vec_papi_struct& papi : apt.papis)
            lighting_object(apt, papi, receiver, terrain, built, cache);
    }
    light_object_placement_helper helper(receiver, terrain, built, cache);
    // def_index picks the string model directly from kStringModelsSlow, so a value outside the
    // table is skipped.
    for (const REN_bezier_placement& s : airport.light_strings)
        if (s.def_index >= 0 && s.def_index < light_string_count)
            REN_build_obj_string(kStringModelsSlow[s.def_index], s, &helper);
}
