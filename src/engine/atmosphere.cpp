/*
 * Keeps the state of the current planet, its air and its winds in the single instance atmo, and
 * turns points about the planet's centre. The constructor fills in starting weather and random
 * winds but leaves the planet's constants at zero. set_to_planet must therefore run before
 * density, temperature or turned positions mean anything, because it copies one planet's constants
 * and density table into atmo. The query methods then interpolate in that table and in the three
 * wind layers, while assign_wind_tbl drifts those layers step by step. The REN_turn functions at
 * the end share one double-precision rotation and take the radius from atmo.
 */
#include "engine/atmosphere.h"

#include "engine/engine_hooks.h"
#include "engine/geoid.h"
#include "foundation/globals.h"
#include "foundation/stats.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// Defined ahead of the two stats that take addresses of its fields, since objects in one source
// file are constructed in order of definition.
atmo_class atmo;
UTL_stat show_vis_ground(&atmo.vis_ground, "skyc/vis_ground", UTL_stat_value);
UTL_stat show_vis_sky(&atmo.vis_sky, "skyc/vis_sky", UTL_stat_value);

namespace
{

// r in 0..1 from the system generator; every random value draws its own.
float atmo_rand()
{
    // The divisor 2^31 matches a RAND_MAX of 2^31 - 1; the largest draws then round up to exactly
    // 1.0 as a float, so 1 is a possible result.
    return (float)(rand() / 2147483648.0);
}

// Rows are altitude in metres and density before rho_factor is applied. Altitudes must rise from
// row to row, because get_standard_rho searches neighbouring pairs.
const float earth_table[atmo_std_points][2] = {
    {0, 0.0023769f},     {3048, 0.001756f},   {6096, 0.001267f},   {9144, 0.0008907f},
    {12192, 0.0005873f}, {15240, 0.0003639f}, {18288, 0.0002256f}, {21336, 0.0001399f},
    {24384, 8.594e-05f}, {27432, 5.253e-05f}, {30480, 3.211e-05f}, {33528, 2.001e-05f},
    {36576, 1.27e-05f},  {39624, 8.19e-06f},  {42672, 5.364e-06f}, {45720, 3.564e-06f},
    {48768, 2.433e-06f}, {51816, 1.693e-06f}, {54864, 1.2e-06f},   {57912, 8.589e-07f},
    {60960, 6.061e-07f}, {62788.8f, 5e-07f},  {64617.6f, 4e-07f},  {67360.8f, 3e-07f},
    {70866, 2e-07f},     {77114.4f, 1e-07f},  {78943.2f, 8e-08f},  {81686.4f, 6e-08f},
    {85344, 4e-08f},     {91440, 2e-08f},     {120396, 0},
};

const float mars_table[13][2] = {
    {-25000, 0.074f},    {0, 0.01505f},       {5000, 0.009861f},   {10000, 0.006319f},
    {15000, 0.004034f},  {20000, 0.002588f},  {25000, 0.001603f},  {30000, 0.0009217f},
    {35000, 0.0005215f}, {40000, 0.0002699f}, {45000, 0.0001001f}, {50000, 4.02e-05f},
    {55000, 0},
};

// std_count counts intervals, not rows, so the table needs std_count + 1 rows: 30 goes with
// Earth's 31 rows, 12 with Mars's 13.
struct planet_constants {
    float grav_mu, radius, sl_temp, sl_press, sl_rho;
    int std_count;
    const float (*table)[2];
    float rho_factor; // the table's densities to kg/m^3
};

const planet_constants planets[2] = {
    {3.9860118e14f, 6378145.0f, earth_sl_T_cel, earth_sl_P_pas, earth_sl_r_met, 30, earth_table,
     endtomed},
    {4.2845e13f, 3396200.0f, mars_sl_T_cel, mars_sl_P_pas, mars_sl_r_met, 12, mars_table, 1.0f},
};

// A NaN passes through unchanged, as both comparisons are false for it.
float clampf(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

} // namespace

atmo_class::atmo_class()
{
    // Zeroes the fields not set below, such as precip, radius and std_count. This works only while
    // the class holds plain data: a string member or a virtual method would be wrecked by it.
    memset(static_cast<void*>(this), 0, sizeof(*this));
    layer_type[0] = 2;
    layer_type[1] = 1;
    layer_type[2] = 0;
    const float layer_alt[3] = {2438.4f, 5486.4f, 8534.4f}; // 8000, 18000, 28000 ft
    // Base and top start equal, so each layer begins with no thickness.
    for (int i = 0; i < 3; ++i)
        layer_base[i] = layer_top[i] = layer_alt[i];
    visibility = 18520.0f; // 10 nautical miles
    change_rate = 0.1f;
    model_a = 1.0f;
    model_b = 0.5f;
    const float alts[3] = {1524.0f, 2286.0f, 7620.0f}; // 5000, 7500, 25000 ft
    // The draw order is fixed: per layer direction, fourth value, speed,
    // shear, fifth value; it runs before anything seeds the generator, so
    // the winds repeat from run to run.
    for (int i = 0; i < 3; ++i) {
        wind_alt[i] = alts[i];
        wind_dir[i] = 240.0f + 30.0f * (2.0f * atmo_rand() - 1.0f);
        wind_v4[i] = 10.0f + 10.0f * atmo_rand();
        wind_speed[i] = 10.0f * atmo_rand();
        wind_shear[i] = 2.0f * atmo_rand();
        wind_v5[i] = 0.5f * atmo_rand();
    }
    wave_dir = 0;
    wave_height = 0.9144f;                                          // 3 ft
    wave_length = 13.716f;                                          // 45 ft
    // The factor 1.34 expects the length in feet and gives knots: 1.34 * sqrt(45) is about 8.99
    // knots, or 4.62 m/s.
    wave_speed = 1.34f * sqrtf(wave_length / fttomtrs) * 0.514444f; // knots to m/s
    model_c = 15.0f;
    model_d = 500.0f;
    model_e = 10000.0f;
    model_i = 2;
    model_byte = (unsigned char)(rand() % 128);
    model_f = 30.0f;
    model_g = 15.0f;
    planet = 0;
}

void atmo_class::set_to_planet(int p)
{
    // Stored even for an index without constants; the radius and table of the planet before then
    // stay in use.
    planet = p;
    if (p == 0 || p == 1) {
        const planet_constants& c = planets[p];
        grav_mu = c.grav_mu;
        radius = c.radius;
        planet_k = 1000.0f;
        sl_temp = c.sl_temp;
        sl_press = c.sl_press;
        sl_rho = c.sl_rho;
        std_count = c.std_count;
        // On Mars, Earth's points 13..30 stay; with 12 intervals they are not read.
        for (int i = 0; i <= c.std_count; ++i)
            std_atmo[i] = {c.table[i][0], c.table[i][1] * c.rho_factor};
    }
    // One nautical mile per minute of arc on Earth, scaled by radius: 111120 m per degree for
    // Earth, about 59169 m for Mars.
    deg_mtr = 1852.0f * 60.0f * radius / 6378145.0f;
    if (REN_hooks.read_planet_nav) REN_hooks.read_planet_nav();
    // The middle of the current tile: shifts the scenery and loads the tile.
    geoid.set_for_planet(geoid.lon_wes + 0.5f, geoid.lat_sou + 0.5f);
}

// Uses the ideal gas law, pressure ratio over absolute temperature ratio. On Earth at standard
// pressure and 30 degrees, 288.15 / 303.15 gives about 0.95.
float atmo_class::get_current_rho_rat() const
{
    if (planet == 0)
        return (sl_press / earth_sl_P_pas) / ((sl_temp + cel_to_kel) / (15.0f + cel_to_kel));
    if (planet == 1)
        return (sl_press / mars_sl_P_pas) / ((sl_temp + cel_to_kel) / (-60.0f + cel_to_kel));
    return 1.0f;
}

float atmo_class::get_standard_rho(float h) const
{
    for (int i = 0; i < std_count; ++i) {
        const atmo_std_point& a = std_atmo[i];
        const atmo_std_point& b = std_atmo[i + 1];
        if (a.alt_m <= h && h <= b.alt_m) {
            if (a.alt_m == b.alt_m) return (a.rho + b.rho) * 0.5f;
            return a.rho + (b.rho - a.rho) / (b.alt_m - a.alt_m) * (h - a.alt_m);
        }
    }
    // Outside the table the nearest end point holds, which at the top is zero density for both
    // planets.
    return h < std_atmo[0].alt_m ? std_atmo[0].rho : std_atmo[std_count].rho;
}

float atmo_class::get_temp_cel(float h) const
{
    const float T = sl_temp;
    if (planet == 0) {
        if (h < 11019.0f) return T - 0.006488792f * h;
        if (h < 25100.0f) return T - 15.000006f - 56.499992f;
        if (h < 47350.0f) return T - 15.000006f - 56.499992f + 0.0024269663f * (h - 25100.0f);
        if (h < 53445.0f) return T - 15.000006f - 2.4999938f;
        if (h < 80772.0f) return T - 15.000006f - 2.4999938f - 0.003293446f * (h - 53445.0f);
        return T - 15.000006f - 92.49999f;
    }
    if (planet == 1) {
        if (h < 5000.0f) return T;
        if (h < 40000.0f) return T - 0.0020285714f * (h - 5000.0f);
        return T + 60.149994f - 131.15f;
    }
    return 0.0f;
}

// The layer index must be 0 to 2; it is not checked.
float atmo_class::get_min_layer_thick_mtr(int layer) const
{
    const int t = layer_type[layer];
    return (t == 4 || t == 5 || t == 6) ? min_layer_thick_mtrs : 0.0f;
}

void atmo_class::get_wind_stats(float h, float* speed, float* dir, float* shear, float* val4,
                                float* val5) const
{
    const float* v[5] = {wind_speed, wind_dir, wind_shear, wind_v4, wind_v5};
    float* out[5] = {speed, dir, shear, val4, val5};
    // a and b are the layers below and above h. They coincide below the lowest layer and from the
    // highest up, where the wind stays constant. At 1905 m with the starting altitudes, layers 0
    // and 1 each count half.
    int a = 0, b = 0;
    if (h < wind_alt[0]) {
        a = b = 0;
    } else if (h < wind_alt[1]) {
        a = 0;
        b = 1;
    } else if (h < wind_alt[2]) {
        a = 1;
        b = 2;
    } else {
        a = b = 2;
    }
    for (int k = 0; k < 5; ++k) {
        if (a == b)
            *out[k] = v[k][a];
        else if (wind_alt[a] == wind_alt[b])
            *out[k] = (v[k][a] + v[k][b]) * 0.5f;
        else
            *out[k] =
                v[k][a] + (v[k][b] - v[k][a]) / (wind_alt[b] - wind_alt[a]) * (h - wind_alt[a]);
    }
}

void atmo_class::assign_wind_tbl(float frac)
{
    // The sign is put back separately because powf of a negative base with exponent 1.5 is NaN. A
    // rate of 0.1 gives k of about 0.032, so with frac 1 the new speed is at most about 2.8; a
    // negative rate pulls the values other than direction down to the clamp at 0.
    const float k =
        change_rate == 0.0f ? 0.0f : copysignf(powf(fabsf(change_rate), 1.5f), change_rate);
    for (int i = 0; i < 3; ++i) {
        // Layers 1 and 2 follow layer 0's direction, which is updated first.
        wind_dir[i] = clampf(wind_dir[i] * (1 - frac) +
                                 frac * (wind_dir[0] + k * (2 * atmo_rand() - 1) * 90.0f),
                             0.0f, 360.0f);
        wind_v4[i] = clampf(wind_v4[i] * (1 - frac) + frac * k * atmo_rand() * 150.0f, 0, 180);
        wind_speed[i] =
            clampf(wind_speed[i] * (1 - frac) + frac * k * atmo_rand() * 90.0f, 0, max_wind);
        wind_shear[i] =
            clampf(wind_shear[i] * (1 - frac) + frac * k * atmo_rand() * 30.0f, 0, max_shear);
        wind_v5[i] = clampf(wind_v5[i] * (1 - frac) + frac * k * atmo_rand() * 15.0f, 0, 9);
    }
}

void REN_turn_point(const double* q, double R, double* x, double* y, double* z)
{
    // v = (north, east, down) from the planet's centre; v' = q v q*.
    const double v1 = -*z, v2 = *x, v3 = -(*y + R);
    // With q = (1, 0, 0, 0) the t terms vanish and the point comes back unchanged.
    const double w = q[0], a = q[1], b = q[2], c = q[3];
    // t = 2 (u x v), v' = v + w t + u x t, with u the vector part.
    const double t1 = 2 * (b * v3 - c * v2);
    const double t2 = 2 * (c * v1 - a * v3);
    const double t3 = 2 * (a * v2 - b * v1);
    const double r1 = v1 + w * t1 + (b * t3 - c * t2);
    const double r2 = v2 + w * t2 + (c * t1 - a * t3);
    const double r3 = v3 + w * t3 + (a * t2 - b * t1);
    *x = r2;
    *y = -r3 - R;
    *z = -r1;
}

// Positions need the radius added before turning and removed after. At Earth's radius neighbouring
// floats are half a metre apart, so the sum is done in doubles and only the small local result is
// narrowed.
void REN_turn_floats(const double* q, int is_normal, float* p)
{
    double x = p[0], y = p[1], z = p[2];
    REN_turn_point(q, is_normal ? 0.0 : (double)atmo.radius, &x, &y, &z);
    p[0] = (float)x;
    p[1] = (float)y;
    p[2] = (float)z;
}

void REN_turn_position(const double* q, float& x, float& y, float& z)
{
    // Gathered into an array because the three references need not be adjacent in memory.
    float p[3] = {x, y, z};
    REN_turn_floats(q, 0, p);
    x = p[0];
    y = p[1];
    z = p[2];
}
