// Layer: airports; besides its own folder it includes only foundation, platform, gfx, ui, shell,
// packages, lights, assets, engine (see the README). The lights of one runway: edge lights with
// their caution-zone and displaced-threshold colours, centre-line lights, and at each end the
// threshold and end rows, REIL, the ODALS threshold strobes, touchdown-zone lights, the approach
// light system and the glide-slope units.
//
// Local metres about the reference point: x east, y up, z south.
// Headings in degrees clockwise from north.
#pragma once

#include "airports/apt_build.h"
#include "assets/receivers.h"

class REN_ytest_buckets;

// The lights of one runway record of airport.
void splat_runway_lights(REN_runway_t& runway, REN_airport_t& airport, flatten_mode_t mode,
                         REN_extrude_object* receiver, REN_ytest_buckets* terrain,
                         REN_ytest_buckets* built, float*& cache);

// The most stations of one row of runway lights, and the most lights across
// one threshold row: far above any real runway, so that a runway of hostile
// size places a bounded number.
const int runway_light_station_max = 20000;
const int threshold_row_max = 1000;
