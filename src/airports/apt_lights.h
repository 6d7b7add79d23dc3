// Layer: airports; besides its own folder it includes only foundation, platform, gfx, ui, shell,
// packages, lights, assets, engine (see the README). The lights of a built airport: each light is
// an object placement set onto what lies under it (airports/apt_light_place.h); the runway lights
// (airports/apt_runway_lights.h) and the approach lights and buoys (airports/apt_app_lights.h)
// have files of their own.
//
// Local metres about the reference point of geoid: x east, y up, z south.
// Headings in degrees clockwise from north.
#pragma once

#include "airports/apt_build.h"
#include "assets/receivers.h"

class REN_ytest_buckets;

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

// [SECTION] An airport's lights

// Every light of a built airport: beacon, windsocks, blue taxiway edges,
// sea-lane buoys, helipad edges, the lights of every runway, the lighting
// objects and the light strings, in that order. terrain is the tile's
// terrain tree, built its built-surface tree. mode changes nothing.
void REN_extrude_airport_lights(REN_airport_t& airport, REN_extrude_object* receiver,
                                REN_ytest_buckets* terrain, REN_ytest_buckets* built,
                                flatten_mode_t mode);
