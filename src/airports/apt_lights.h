// Layer: airports; besides its own folder it includes only foundation, platform, gfx, ui, shell,
// packages, lights, assets, engine (see the README). The lights of a built airport: each light is
// an object placement set onto what lies under it, the airport geometry already built into the
// tile (its height-test triangles carry their layer numbers) or else the terrain. A light on
// pavement becomes its flush inset light; one on an object, floating, or over nothing is dropped.
//
// Local metres about the reference point of geoid: x east, y up, z south.
// Headings in degrees clockwise from north. Light models are the indexes of
// the airport light library (airports/light_library.h).
#pragma once

#include "airports/apt_build.h"
#include "assets/receivers.h"

#include <cstdint>

class REN_ytest_buckets;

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

// [SECTION] Light objects of strings

// Sets each object placed through it onto the built surface or the terrain
// under it and passes it on to target, not on the ground; drops it over an
// object (a layer above 1929) or where neither tree answers.
class light_object_placement_helper : public REN_extrude_object
{
  public:
    light_object_placement_helper(REN_extrude_object* target, REN_ytest_buckets* terrain,
                                  REN_ytest_buckets* built, float*& hint)
        : target(target), terrain_tris(terrain), built_tris(built), hint(hint)
    {
    }
    // Returns the height used; 0 for a dropped light.
    float extrude_obj(float x, float y, float z, float heading, bool on_ground, float f,
                      obj_mod_struct* obj) override;
    void extrude_obj_lonlat(double lon, double lat, float a, float b, obj_mod_struct* obj,
                            float* out) override;

    REN_extrude_object* target;
    REN_ytest_buckets* terrain_tris;
    REN_ytest_buckets* built_tris;
    float*& hint; // the airport's terrain triangle cache
};

// [SECTION] Approach lights and buoys

// One row of an approach light table.
struct app_light_placement_t {
    int32_t unused;  // 0
    int model;       // light model of the bar; -1 ends the table
    float distance;  // table units (feet) out from the threshold
    float lateral;   // table units to the left seen landing
    float parameter; // flash sequence number of a flasher, else 0
};

// The tables by approach light kind of a runway end (0: none). Each ends
// with a row of model -1.
const int app_light_kind_count = 14;
extern const app_light_placement_t* const kAppLightTables[app_light_kind_count];
// Metres per table unit.
const float app_light_scale = 0.3048f;

// Lays out table in front of end `end` of runway, counted from its
// displaced threshold (metres), on one straight profile from the ground at
// the runway end (elevation where no terrain answers) raised to clear the
// ground under it. mode changes nothing.
void splat_app_lights(REN_runway_t* runway, float threshold, int end, float heading,
                      const app_light_placement_t* table, float scale, float elevation,
                      flatten_mode_t mode, REN_extrude_object* receiver, REN_ytest_buckets* terrain,
                      REN_ytest_buckets* built, float*& cache);

// One light bar at (x, z) and requested height y; on pavement its flush
// lights across the bar instead.
void splat_app_light(float x, float y, float z, float heading, int model, float parameter,
                     REN_extrude_object* receiver, REN_ytest_buckets* terrain,
                     REN_ytest_buckets* built, float*& cache);

// One buoy at (x, z) when open water lies there.
void splat_buoy(float x, float z, REN_extrude_object* receiver, REN_ytest_buckets* terrain,
                REN_ytest_buckets* built);

// [SECTION] An airport's lights

// Every light of a built airport: beacon, windsocks, blue taxiway edges,
// sea-lane buoys, helipad edges, the lights of every runway, the lighting
// objects and the light strings, in that order. terrain is the tile's
// terrain tree, built its built-surface tree. mode changes nothing.
void REN_extrude_airport_lights(REN_airport_t& airport, REN_extrude_object* receiver,
                                REN_ytest_buckets* terrain, REN_ytest_buckets* built,
                                flatten_mode_t mode);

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

// The lights of one runway record of airport (apt_runway_lights.cpp).
void splat_runway_lights(REN_runway_t& runway, REN_airport_t& airport, flatten_mode_t mode,
                         REN_extrude_object* receiver, REN_ytest_buckets* terrain,
                         REN_ytest_buckets* built, float*& cache);

// The most stations of one row of runway lights, and the most lights across
// one threshold row: far above any real runway, so that a runway of hostile
// size places a bounded number.
const int runway_light_station_max = 20000;
const int threshold_row_max = 1000;
