// A fixture for tests of the map and its keys: the map, the reference point,
// the region reload hook and the planet's radius saved and put back; the
// reference point on the tile -118/34 of the Earth, with no region reload.
#pragma once

#include "engine/atmosphere.h"
#include "engine/engine_hooks.h"
#include "engine/geoid.h"
#include "engine/pmap.h"
#include "test_support.h"

#include <gtest/gtest.h>

class MapReference : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        reference_kept_.save(pmap, geoid, REN_hooks.load_region);
        REN_hooks.load_region = nullptr;
        reference_kept_.save(atmo.radius);
        atmo.radius = 6378145.0f;
        geoid.set_for_planet(-117.5f, 34.5f);
    }
    void TearDown() override { reference_kept_.restore(); }
    state_guard reference_kept_;
};
