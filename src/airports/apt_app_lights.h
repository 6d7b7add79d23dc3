// Layer: airports; besides its own folder it includes only foundation, platform, gfx, ui, shell,
// packages, lights, assets, engine (see the README). Approach light systems: a fixed table of light
// bars per system, laid out in front of a runway end along one straight profile that clears the
// ground, and the buoys of a sea lane.
//
// Local metres about the reference point: x east, y up, z south.
// Headings in degrees clockwise from north. Light models are the indexes of
// the airport light library (airports/light_library.h).
#pragma once

#include "airports/apt_build.h"
#include "assets/receivers.h"
#include "foundation/globals.h"

#include <cstdint>

class REN_ytest_buckets;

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
// Metres per table unit (the tables are in feet).
const float app_light_scale = fttomtrs;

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
