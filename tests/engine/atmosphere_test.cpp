// The planet's constants and its standard atmosphere, temperatures and winds.

#include "engine/atmosphere.h"

#include <gtest/gtest.h>

#include <cmath>

// The winds are drawn at random by the constructor, so they are checked against ranges only, while
// the other defaults are checked as exact values.
TEST(Atmosphere, ConstructorDefaults)
{
    atmo_class a;
    EXPECT_EQ(a.planet, 0);
    EXPECT_EQ(a.layer_type[0], 2);
    EXPECT_EQ(a.layer_type[1], 1);
    EXPECT_EQ(a.layer_type[2], 0);
    EXPECT_FLOAT_EQ(a.layer_base[1], 5486.4f);
    EXPECT_FLOAT_EQ(a.layer_top[2], 8534.4f);
    EXPECT_FLOAT_EQ(a.visibility, 18520.0f);
    EXPECT_FLOAT_EQ(a.change_rate, 0.1f);
    EXPECT_FLOAT_EQ(a.wind_alt[2], 7620.0f);
    EXPECT_FLOAT_EQ(a.wave_height, 0.9144f);
    EXPECT_FLOAT_EQ(a.wave_length, 13.716f);
    // 13.716 m is 45 ft, and a deep-water wave runs at about 1.34 times the root of its length in
    // feet, in knots. 1.34 * 6.708 gives 8.99 knots, and 0.514444 turns that into 4.62 m/s.
    EXPECT_NEAR(a.wave_speed, 1.34f * std::sqrt(45.0f) * 0.514444f, 1e-4f);
    EXPECT_EQ(a.vis_ground, 0.0f);
    EXPECT_EQ(a.vis_sky, 0.0f);
    EXPECT_EQ(a.precip, 0.0f);
    // The direction range is 240 degrees plus or minus 30. The bounds are inclusive because a draw
    // of 0 gives the lower end exactly.
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(a.wind_dir[i], 210.0f);
        EXPECT_LE(a.wind_dir[i], 270.0f);
        EXPECT_GE(a.wind_speed[i], 0.0f);
        EXPECT_LE(a.wind_speed[i], 10.0f);
        EXPECT_GE(a.wind_shear[i], 0.0f);
        EXPECT_LE(a.wind_shear[i], 2.0f);
        EXPECT_GE(a.wind_v4[i], 10.0f);
        EXPECT_LE(a.wind_v4[i], 20.0f);
        EXPECT_GE(a.wind_v5[i], 0.0f);
        EXPECT_LE(a.wind_v5[i], 0.5f);
    }
}

// Replays the generator from one seed to learn the numbers the constructor will draw, then checks
// which field takes which draw. Adding, dropping or reordering a draw in the constructor fails
// here even if the ranges still hold.
TEST(Atmosphere, WindsDrawInTheirFixedOrder)
{
    srand(7);
    float r[16];
    // Dividing by 2^31 scales a draw to between 0 and 1 where RAND_MAX is 2^31 - 1. Fifteen of the
    // sixteen values are used below.
    for (float& v : r)
        v = (float)(rand() / 2147483648.0);
    // The seed is set again directly before the construction, so that the constructor's first draw
    // is r[0].
    srand(7);
    atmo_class a;
    for (int i = 0; i < 3; ++i) {
        // Each layer uses five draws in a row: direction, v4, speed, shear, v5. Layer 1 therefore
        // starts at r[5] and layer 2 at r[10]. A first draw of 0.5 gives a direction of exactly
        // 240 degrees.
        const float* l = r + 5 * i;
        EXPECT_FLOAT_EQ(a.wind_dir[i], 240.0f + 30.0f * (2.0f * l[0] - 1.0f));
        EXPECT_FLOAT_EQ(a.wind_v4[i], 10.0f + 10.0f * l[1]);
        EXPECT_FLOAT_EQ(a.wind_speed[i], 10.0f * l[2]);
        EXPECT_FLOAT_EQ(a.wind_shear[i], 2.0f * l[3]);
        EXPECT_FLOAT_EQ(a.wind_v5[i], 0.5f * l[4]);
    }
}

TEST(Atmosphere, PlanetConstants)
{
    struct {
        int planet;
        float radius, grav_mu, sl_temp, sl_press, sl_rho, deg_mtr;
        int std_count;
    } cases[] = {
        {0, 6378145.0f, 3.9860118e14f, 15.0f, 101325.0f, 1.225f, 111120.0f, 30},
        // The metres per degree follow 1852 * 60 * radius / 6378145.
        {1, 3396200.0f, 4.2845e13f, -60.0f, 920.0f, 0.01505f, 59168.6f, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.planet);
        // A new object for each planet, so that constants left by the case before cannot make this
        // one pass.
        atmo_class a;
        a.set_to_planet(c.planet);
        EXPECT_EQ(a.planet, c.planet);
        EXPECT_FLOAT_EQ(a.radius, c.radius);
        EXPECT_FLOAT_EQ(a.grav_mu, c.grav_mu);
        EXPECT_FLOAT_EQ(a.planet_k, 1000.0f);
        EXPECT_FLOAT_EQ(a.sl_temp, c.sl_temp);
        EXPECT_FLOAT_EQ(a.sl_press, c.sl_press);
        EXPECT_FLOAT_EQ(a.sl_rho, c.sl_rho);
        // The expected figure for planet 1 is rounded to a tenth of a metre, hence the wider
        // tolerance.
        EXPECT_NEAR(a.deg_mtr, c.deg_mtr, 0.1f);
        EXPECT_EQ(a.std_count, c.std_count);
        EXPECT_FLOAT_EQ(a.get_current_rho_rat(), 1.0f);
    }
}

// A planet number without constants of its own is stored as given, but the radius and the density
// table of the planet set before stay in force. The temperature does not carry over: it reads 0 at
// 1000 m, where planet 1 has -60.
TEST(Atmosphere, AnotherPlanetKeepsTheConstants)
{
    atmo_class a;
    a.set_to_planet(1);
    a.set_to_planet(5);
    EXPECT_EQ(a.planet, 5);
    EXPECT_FLOAT_EQ(a.radius, 3396200.0f);
    EXPECT_EQ(a.std_count, 12);
    EXPECT_FLOAT_EQ(a.get_current_rho_rat(), 1.0f);
    EXPECT_EQ(a.get_temp_cel(1000.0f), 0.0f);
}

TEST(Atmosphere, StandardDensity)
{
    // Scales the table's densities to those get_standard_rho returns. 0.0023769 * e is about
    // 1.2240, which the tolerance of 1e-6 tells apart from the 1.225 of sl_rho.
    const float e = 514.9391f;
    // Between two table points the density is linear: 1524 m is halfway from 0 to 3048 m and gets
    // the mean of both, about 1.0641. Below the first point its value is held, as at -100 m, and
    // from the last point upwards the density is 0.
    struct {
        int planet;
        float alt, rho;
    } cases[] = {
        {0, 0.0f, 0.0023769f * e}, // not sl_rho
        {0, 3048.0f, 0.001756f * e},  {0, 1524.0f, (0.0023769f + 0.001756f) / 2 * e},
        {0, -100.0f, 0.0023769f * e}, {0, 120396.0f, 0.0f},
        {0, 200000.0f, 0.0f},         {1, -30000.0f, 0.074f},
        {1, 0.0f, 0.01505f},          {1, 55000.0f, 0.0f},
        {1, 60000.0f, 0.0f},
    };
    for (const auto& c : cases) {
        atmo_class a;
        a.set_to_planet(c.planet);
        EXPECT_NEAR(a.get_standard_rho(c.alt), c.rho, 1e-6f) << c.planet << " " << c.alt;
    }
}

// The table is shared by the planets and only its first std_count points count. Planet 1 fills 12,
// so point 13 still holds an altitude from planet 0, and the lookup at 70000 m must give 0 instead
// of reading on into those leftovers.
TEST(Atmosphere, MarsAfterEarthLeavesEarthsHighPoints)
{
    atmo_class a;
    a.set_to_planet(0);
    a.set_to_planet(1);
    EXPECT_FLOAT_EQ(a.std_atmo[13].alt_m, 39624.0f);
    EXPECT_FLOAT_EQ(a.get_standard_rho(70000.0f), 0.0f);
}

TEST(Atmosphere, TemperatureBands)
{
    // Each expected value adds up the bands below and then the slope within its own band. At 30000
    // m that is -56.5 plus 0.0024269663 * 4900, the 4900 m being the height above 25100 m, or
    // about -44.6. At 60000 m the last slope counts from 53445 m.
    struct {
        int planet;
        float alt, temp;
    } cases[] = {
        {0, 0.0f, 15.0f},
        {0, 5000.0f, 15.0f - 0.006488792f * 5000.0f},
        {0, 11019.0f, 15.0f - 15.000006f - 56.499992f},
        {0, 25100.0f, 15.0f - 15.000006f - 56.499992f},
        {0, 30000.0f, 15.0f - 15.000006f - 56.499992f + 0.0024269663f * 4900.0f},
        {0, 50000.0f, 15.0f - 15.000006f - 2.4999938f},
        {0, 60000.0f, 15.0f - 15.000006f - 2.4999938f - 0.003293446f * 6555.0f},
        {0, 90000.0f, 15.0f - 15.000006f - 92.49999f},
        {1, 0.0f, -60.0f},
        {1, 4999.0f, -60.0f},
        {1, 20000.0f, -60.0f - 0.0020285714f * 15000.0f},
        {1, 40000.0f, -60.0f + 60.149994f - 131.15f},
    };
    for (const auto& c : cases) {
        atmo_class a;
        a.set_to_planet(c.planet);
        EXPECT_NEAR(a.get_temp_cel(c.alt), c.temp, 1e-3f) << c.planet << " " << c.alt;
    }
    // The formula changes at 11019 m. Values a centimetre apart must agree, so that the
    // temperature has no jump where two bands meet.
    atmo_class a;
    a.set_to_planet(0);
    EXPECT_NEAR(a.get_temp_cel(11019.0f), a.get_temp_cel(11018.99f), 0.01f);
}

TEST(Atmosphere, MinimumLayerThickness)
{
    atmo_class a;
    // Types 3 and 7 sit on either side of the three types that need a thickness, so a range check
    // that is off by one shows up.
    const struct {
        int type;
        float thick;
    } cases[] = {{0, 0}, {3, 0}, {4, 152.04f}, {5, 152.04f}, {6, 152.04f}, {7, 0}};
    for (const auto& c : cases) {
        a.layer_type[1] = c.type;
        EXPECT_FLOAT_EQ(a.get_min_layer_thick_mtr(1), c.thick) << c.type;
    }
}

TEST(Atmosphere, WindsAtLayerAltitudes)
{
    // The random winds are overwritten with round numbers that differ per layer, so a result shows
    // which layers it was mixed from.
    atmo_class a;
    for (int i = 0; i < 3; ++i) {
        a.wind_speed[i] = 10.0f * (i + 1);
        a.wind_dir[i] = 200.0f + 50.0f * i;
        a.wind_shear[i] = (float)i;
        a.wind_v4[i] = 100.0f + i;
        a.wind_v5[i] = 0.1f * i;
    }
    // The layers' altitudes are 1524, 2286 and 7620 m. Halfway between the first two, at 1905 m,
    // speed and direction are the means 15 and 225. Below the first and above the last altitude
    // the end layer's values are held.
    struct {
        float alt, speed, dir;
    } cases[] = {
        {0.0f, 10.0f, 200.0f},
        {1524.0f, 10.0f, 200.0f},
        {(1524.0f + 2286.0f) / 2, 15.0f, 225.0f},
        {2286.0f, 20.0f, 250.0f},
        {7620.0f, 30.0f, 300.0f},
        {20000.0f, 30.0f, 300.0f},
    };
    for (const auto& c : cases) {
        float s, d, sh, v4, v5;
        a.get_wind_stats(c.alt, &s, &d, &sh, &v4, &v5);
        EXPECT_NEAR(s, c.speed, 1e-3f) << c.alt;
        EXPECT_NEAR(d, c.dir, 1e-3f) << c.alt;
    }
    float s, d, sh, v4, v5;
    // At exactly the top layer's altitude nothing is mixed in from the layer below, so the
    // remaining three outputs must be layer 2's own.
    a.get_wind_stats(7620.0f, &s, &d, &sh, &v4, &v5);
    EXPECT_FLOAT_EQ(sh, 2.0f);
    EXPECT_FLOAT_EQ(v4, 102.0f);
    EXPECT_FLOAT_EQ(v5, 0.2f);
}

TEST(Atmosphere, WindChange)
{
    atmo_class a;
    // Kept as the reference for the whole test: the full change further down is also measured from
    // these directions, which holds because the calls with 0 leave them alone.
    atmo_class before = a;
    srand(3);
    a.assign_wind_tbl(0.0f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a.wind_dir[i], before.wind_dir[i]);
        EXPECT_EQ(a.wind_speed[i], before.wind_speed[i]);
        EXPECT_EQ(a.wind_v5[i], before.wind_v5[i]);
    }
    // Five draws per layer.
    srand(3);
    // Skips the fifteen draws of three layers. The sixteenth number must then be the next one
    // after a call with 0, which shows that such a call still uses up its draws.
    for (int i = 0; i < 15; ++i)
        rand();
    const int next = rand();
    srand(3);
    a.assign_wind_tbl(0.0f);
    EXPECT_EQ(rand(), next);

    srand(11);
    float r[15];
    for (float& v : r)
        v = (float)(rand() / 2147483648.0);
    srand(11);
    a.assign_wind_tbl(1.0f);
    // About 0.0316, so a full change turns layer 0 by at most 2.85 degrees either way.
    const float k = std::pow(0.1f, 1.5f);
    const float dir0 =
        std::min(std::max(before.wind_dir[0] + k * (2 * r[0] - 1) * 90, 0.0f), 360.0f);
    EXPECT_NEAR(a.wind_dir[0], dir0, 1e-3f);
    // Unlike the direction, these four do not build on the old value: the draw replaces it. The
    // speed, for one, ends between 0 and 2.85.
    EXPECT_NEAR(a.wind_v4[0], k * r[1] * 150, 1e-4f);
    EXPECT_NEAR(a.wind_speed[0], k * r[2] * 90, 1e-4f);
    EXPECT_NEAR(a.wind_shear[0], k * r[3] * 30, 1e-4f);
    EXPECT_NEAR(a.wind_v5[0], k * r[4] * 15, 1e-4f);
    // Layer 1 follows layer 0's new direction.
    EXPECT_NEAR(a.wind_dir[1], a.wind_dir[0] + k * (2 * r[5] - 1) * 90, 1e-3f);
}
