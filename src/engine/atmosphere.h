// Layer: engine; besides its own folder it includes only foundation, platform, gfx, ui, shell,
// packages, lights, assets (see the README). The planet (Earth or Mars) and a simple model of its
// atmosphere and weather. One instance, atmo, built during static start-up; its radius is read by
// every latitude/longitude to metres conversion, its planet index by every reader of airport,
// navigation and scenery data.
#pragma once

#include "foundation/globals.h"

#include <cstdint>

const float earth_sl_T_cel = 15.0f; // sea-level temperature, degrees Celsius
const float mars_sl_T_cel = -60.0f;
const float mars_sl_P_pas = 920.0f;  // sea-level pressure, Pa (Earth's is in globals)
const float earth_sl_r_met = 1.225f; // sea-level density, kg/m^3
const float mars_sl_r_met = 0.01505f;
const float cel_to_kel = 273.15f;
const float min_layer_thick_mtrs = 152.04f;
const float max_wind = 200.0f;
const float max_shear = 50.0f;

const int atmo_std_points = 31; // points of the longest standard atmosphere

struct atmo_std_point {
    float alt_m; // altitude, metres
    float rho;   // density, kg/m^3
};

class atmo_class
{
  public:
    atmo_class();

    // Sets the planet's constants and standard atmosphere (0 Earth, 1 Mars;
    // another index keeps the previous ones), reads that planet's airport
    // data and re-places the reference point in the middle of its tile.
    void set_to_planet(int planet);
    // Density ratio of the current sea-level weather to the planet's
    // standard sea level.
    float get_current_rho_rat() const;
    float get_standard_rho(float alt_m) const;
    float get_temp_cel(float alt_m) const;
    float get_min_layer_thick_mtr(int layer) const;
    // The five values of the wind at an altitude, interpolated between the
    // wind layers (directions without wrapping at 360).
    void get_wind_stats(float alt_m, float* speed, float* dir, float* shear, float* val4,
                        float* val5) const;
    // Moves the wind layers a fraction frac towards new random values.
    void assign_wind_tbl(float frac);

    float grav_mu;  // m^3/s^2
    float radius;   // metres
    float planet_k; // 1000 for both planets
    float deg_mtr;  // metres per degree of latitude
    float sl_temp;  // degrees Celsius
    float sl_press; // Pa
    float sl_rho;   // kg/m^3
    int32_t layer_type[3];
    float layer_base[3];    // metres
    float layer_top[3];     // metres
    float visibility;       // metres
    float vis_ground;       // published as "skyc/vis_ground"
    float vis_sky;          // published as "skyc/vis_sky"
    float precip;           // snow shows above 0 with sl_temp below 0
    float change_rate;      // strength of assign_wind_tbl's change
    float model_a, model_b; // weather values nothing reads
    float wind_alt[3];      // metres
    float wind_speed[3];
    float wind_dir[3]; // degrees
    float wind_shear[3];
    float wind_v4[3];
    float wind_v5[3];
    int32_t wave_dir;  // degrees
    float wave_height; // metres
    float wave_length; // metres
    float wave_speed;  // m/s
    // Weather values nothing reads.
    float model_c, model_d, model_e;
    int32_t model_i;
    unsigned char model_byte;
    float model_f, model_g;
    int32_t planet;    // 0 Earth, 1 Mars
    int32_t std_count; // intervals of std_atmo
    atmo_std_point std_atmo[atmo_std_points];
};

extern atmo_class atmo;

// Turns a point about the planet's centre by the unit quaternion q (q[0] the
// scalar part). The point (x, y, z) in local metres is taken as the vector
// (-z, x, -(y + R)): north, east and down from the planet's centre; R is the
// planet radius for positions and 0 for normals. Double precision inside.
void REN_turn_point(const double* q, double R, double* x, double* y, double* z);
// The same for three floats in place: a position (is_normal 0) or a normal.
void REN_turn_floats(const double* q, int is_normal, float* p);
// A position held in three separate float fields.
void REN_turn_position(const double* q, float& x, float& y, float& z);
