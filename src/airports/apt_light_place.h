// Layer: airports; besides its own folder it includes only foundation, platform, gfx, ui, shell,
// packages, lights, assets, engine (see the README). Setting one light of an airport onto what lies
// under it: the airport geometry already built into the tile (its height-test triangles carry
// their layer numbers) or else the terrain. A light on pavement becomes its flush inset light;
// one on an object, floating, or over nothing is dropped. The airport's lights, its runway lights
// and its approach lights all set their lights so.
//
// Local metres about the reference point: x east, y up, z south.
// Headings in degrees clockwise from north. Light models are the indexes of
// the airport light library (airports/light_library.h).
#pragma once

#include "airports/apt_build.h"
#include "assets/receivers.h"

class REN_ytest_buckets;

// [SECTION] Light models

// The light models that runway lights place, by their index in the airport
// light library (airports/light_library.h); no_model places nothing.
enum runway_light_model {
    MIRL_ww = 2,
    MIRL_rw = 3,
    MIRL_yw = 4,
    MIRL_ry = 6,
    MIRL_ww_inset = 8,
    MIRL_rw_inset = 9,
    MIRL_yw_inset = 10,
    MIRL_ry_inset = 12,
    RCLS_ww = 14,
    RCLS_rw = 15,
    RCLS_rr = 16,
    thr_g = 17,
    thr_gr = 18,
    thr_rr = 20,
    thr_g_hi = 21,
    thr_gr_hi = 22,
    thr_rr_hi = 24,
    thr_g_inset = 25,
    thr_gr_inset = 26,
    thr_rr_inset = 28,
    REIL_strobe_uni = 29,
    REIL_strobe_omni = 30,
    ODAL_rabbit = 31,
    TDZL = 33,
    PAPI = 60,
    no_model = -1,
};

// [SECTION] Setting one light

// The requested height of a light that sits on the surface under it.
const float light_on_surface = -9.9e9f;

// What became of a light.
enum light_result_t {
    light_on_ground = 0, // placed on the ground or at its requested height
    light_inset = 1,     // on pavement: its inset model (if any) placed instead
    light_dropped = 2,   // not placed
};

// Layer numbers of built geometry as the lights see them: up to 99 ground,
// from 100 to 1929 airport pavement, markings and snow, above it objects.
const int light_pavement_layer_min = 100;
const int light_surface_layer_max = 1929;
// A light this far or farther above the surface under it is dropped.
const float light_float_limit = 10.0f;

// Places one light at (x, z), at the requested height y or on the surface
// when that lies higher, turned to heading, with parameter for its drawing.
// On pavement it becomes inset, shifted by (dx, dz), at the pavement's height
// at the unshifted point. cache is the airport's terrain triangle cache. A
// model of -1 (or one the library doesn't hold) places nothing but gives the
// same result.
int splat_light_inset(float x, float y, float z, float dx, float dz, float heading, int model,
                      int inset, float parameter, REN_extrude_object* receiver,
                      REN_ytest_buckets* terrain, REN_ytest_buckets* built, float*& cache);

// A taxiway edge light of pavement own: dropped (2) when it lies on a runway
// or another old taxiway of airport, else set as splat_light_inset sets it
// on the surface. With own null nothing is checked.
int splat_light_check_pavement(float x, float z, float heading, int model, int inset,
                               float parameter, REN_pavement_t* own, REN_airport_t& airport,
                               REN_extrude_object* receiver, REN_ytest_buckets* terrain,
                               REN_ytest_buckets* built, float*& cache);

// The slow light object of a light model; null for -1 or any index the
// library doesn't hold.
obj_mod_struct* APT_light_model(int model);

// The point (s, t) of a runway: s across from the left edge (0) to the right
// one (1), t along from end `end` (0) to the other end (1), as seen landing
// on that end.
void APT_runway_point(const REN_runway_t& runway, int end, float s, float t, float& x, float& z);
