// The reference point of local coordinates set by hand at the centre of one
// tile on the Earth, as the tile loaders' tests and benchmarks want it
// without the region reload that a shift of the reference point runs. Free
// of the test framework: the benchmarks include it too.
#pragma once

#include "engine/atmosphere.h"
#include "engine/geoid.h"
#include "../support/state_guard.h"

#include <cmath>

// The centre at the middle of the tile whose south-west corner is lat, lon
// (degrees), in degrees, radians and its latitude's sine and cosine, and that
// corner as lon_wes and lat_sou, on the Earth (planet 0, its radius in
// metres). The local box and the whole-degree fields are left as they are.
inline void tile_reference_set(int lat, int lon)
{
    const double d2r = 3.14159265358979323846 / 180.0;
    atmo.planet = 0;
    atmo.radius = 6378145.0f;
    geoid.lon_wes = (float)lon;
    geoid.lat_sou = (float)lat;
    geoid.lon_ctr = lon + 0.5f;
    geoid.lat_ctr = lat + 0.5f;
    geoid.lon_rad = (lon + 0.5) * d2r;
    geoid.lat_rad = (lat + 0.5) * d2r;
    geoid.sin_lat = std::sin((lat + 0.5) * d2r);
    geoid.cos_lat = std::cos((lat + 0.5) * d2r);
}

// Sets the reference point at the tile lat, lon and puts back the reference
// point and the planet it found when it goes.
class ScopedTileReference
{
  public:
    ScopedTileReference(int lat, int lon) : kept_(geoid, atmo) { tile_reference_set(lat, lon); }
    ScopedTileReference(const ScopedTileReference&) = delete;
    ScopedTileReference& operator=(const ScopedTileReference&) = delete;

  private:
    state_guard kept_;
};
