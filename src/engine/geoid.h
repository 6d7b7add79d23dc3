// Layer: engine; besides its own folder it includes only foundation, platform, gfx, ui, shell,
// packages, lights, assets (see the README). The reference point of local coordinates: a block of
// whole degrees given by its south-west corner and size, the centre from which local metres are
// measured (x east, z south) and the local box the block covers. One global instance, geoid,
// follows the degree the user looks at and reloads the region when its tile changes.
#pragma once

#include <cstdint>

#include <vector>

class UTL_geoid;

// The kind of a shift: an existing reference moved, or the first placement.
enum scenery_shift_t {
    scenery_shift_move = 0,
    scenery_shift_first = 1,
};

// Told of every shift of a reference point, in registration order.
class UTL_geoid_listener
{
  public:
    // rotation: the four floats of the shift's turn (r0 the scalar part).
    virtual void notify_shift(UTL_geoid* geo, scenery_shift_t kind, int old_west, int old_south,
                              int new_west, int new_south, int d_lon, int d_lat,
                              float* rotation) = 0;
    virtual ~UTL_geoid_listener() {}
};

// Terrain visibility by planet index (0 Earth, 1 Mars), statute miles.
extern const float max_vis_ter_sm[2];

// The sines and cosines that lle_to_local took last, keyed by the bits of
// their latitude (the last two) and longitude, for a caller converting runs
// of points along a few latitudes and longitudes (a terrain strip's rows).
struct UTL_lle_memo {
    uint64_t lat_bits[2] = {}, lon_bits = 0, lon_rad_bits = 0;
    bool lat_made[2] = {}, lon_made = false;
    double cos_phi[2] = {}, sin_phi[2] = {}, cos_dlon = 0, sin_dlon = 0;
    int next_lat = 0; // the latitude slot made next
};

class UTL_geoid
{
  public:
    // Placed, at west and south -999, every other field 0, no listeners.
    UTL_geoid();

    // Moves the area when lon, lat (degrees) come too near its edge, or
    // places it when the placed flag is 0; then sets the flag. A new west is
    // wrapped into -179 .. 180, a new south clamped to -90 .. 90.
    void check_ref(float lon, float lat);
    // Places a one-degree area around lon, lat (kind first placement).
    void set_for_planet(float lon, float lat);
    // Sets every derived field for the corner west, south, tells the
    // listeners and, for the global geoid, reloads the region.
    void exec_shift(int west, int south, scenery_shift_t kind);
    // Whether the tile loader reads scenery files: always 1.
    int want_files_for_region() { return 1; }
    void reset_files_for_region() {}
    // Local coordinates (metres: x east, y up, z south) of latitude lat and
    // longitude lon (degrees) at elevation ele metres above the planet's
    // sphere, about this reference point's centre.
    void lle_to_local(double lat, double lon, double ele, double out[3]) const;
    // The same, taking the sines and cosines from memo where it has them
    // (the same values as made afresh).
    void lle_to_local(double lat, double lon, double ele, double out[3], UTL_lle_memo& memo) const;
    // Appends a listener; not owned.
    void add_listener(UTL_geoid_listener* l) { listeners.push_back(l); }

    unsigned char placed = 1; // 0: the next check_ref places the area (kind first)
    float lon_wes = 0.0f;     // degrees, equal to ilon_wes
    int ilon_wes = -999;
    double lat_rad = 0.0; // centre latitude, radians
    float lat_sou = 0.0f; // degrees, equal to ilat_sou
    int ilat_sou = -999;
    double lon_rad = 0.0;               // centre longitude, radians
    float lon_eas = 0.0f;               // west + width
    int width = 0;                      // whole degrees
    double sin_lat = 0.0;               // of the centre latitude
    float lat_nor = 0.0f;               // south + height
    int height = 0;                     // whole degrees
    double cos_lat = 0.0;               // of the centre latitude
    float lon_ctr = 0.0f;               // degrees
    float lat_ctr = 0.0f;               // degrees
    float x_min = 0.0f, x_max = 0.0f;   // local box east-west, metres
    float spare1 = 0.0f, spare2 = 0.0f; // nothing sets them
    float z_min = 0.0f, z_max = 0.0f;   // local box north-south, metres
    std::vector<UTL_geoid_listener*> listeners;
};

extern UTL_geoid geoid;

// Nearest whole number, halves away from zero.
int UTL_nearest(float x);
// A whole longitude wrapped into lowest .. lowest + 359. The reference point
// keeps its west edge in -179 .. 180, the region's neighbour look-ups and
// the tile loader use -180 .. 179.
int UTL_wrap_lon(int lon, int lowest);
