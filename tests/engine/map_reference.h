// A fixture for tests of the map and its keys: the map, the reference point,
// the region reload hook and the planet's radius saved and put back; the
// reference point on the tile -118/34 of the Earth, with no region reload.
#pragma once

#include "engine/atmosphere.h"
#include "engine/engine_hooks.h"
#include "engine/geoid.h"
#include "engine/pmap.h"

#include <gtest/gtest.h>

class MapReference : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        saved_map = pmap;
        saved_geoid = geoid;
        saved_load = REN_hooks.load_region;
        REN_hooks.load_region = nullptr;
        saved_radius = atmo.radius;
        atmo.radius = 6378145.0f;
        geoid.set_for_planet(-117.5f, 34.5f);
    }
    void TearDown() override
    {
        pmap = saved_map;
        geoid = saved_geoid;
        REN_hooks.load_region = saved_load;
        atmo.radius = saved_radius;
    }
    pmap_class saved_map;
    UTL_geoid saved_geoid;
    void (*saved_load)(float, float, int) = nullptr;
    float saved_radius = 0;
};
