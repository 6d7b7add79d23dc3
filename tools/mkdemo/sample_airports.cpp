// The airport data of the demo install folder, all invented:
//
//   "Resources/Earth nav data/apt.dat"  version 850: four airports in the
//       sample degree (-118, 34), the one the editor opens on, with runways,
//       helipads, a sea lane, Bezier pavements, linear features with every
//       painted line and light string, an airport boundary and signs; two
//       more elsewhere, in degrees that no scenery package covers.
//   "Resources/Mars nav data/apt.dat"   version 850: two bases, read when the
//       planet is set to Mars (a missing default file is fatal).
//   "Custom Scenery/Sample Airport Update/Earth nav data/apt.dat"  version
//       810, old rectangle rows: a package whose airport KVMT replaces the
//       default file's one.

#include "mkdemo.h"

#include <cstdio>
#include <string>

namespace
{

const char* const earth_head =
    "A\n"
    "850 Version - invented airports of the Veldmark demo.\n"
    "\n"
    // Veldmark Valley Regional: two parallel runways, a helipad and a
    // pavement with its painted lines.
    "1 1180 1 0 KVDA Veldmark Valley Regional\n"
    "100 45.72 1 1 0.25 1 2 1 09L 34.50000000 -117.62000000 0 60 3 6 1 1 "
    "27R 34.50000000 -117.58000000 150 0 3 2 0 1\n"
    "100 30.48 2 0 0.20 0 1 0 09R 34.49600000 -117.61500000 0 0 2 0 0 0 "
    "27L 34.49600000 -117.58800000 0 0 2 0 0 0\n"
    "102 H1 34.50300000 -117.60000000 90.00 18.00 18.00 2 1 0 0.25 1\n"
    "14 34.50250000 -117.59500000 60 0 Tower\n"
    "15 34.49850000 -117.60200000 270.00 Ramp 1\n"
    "15 34.49850000 -117.60150000 270.00 Ramp 2\n"
    "18 34.50350000 -117.59800000 1 Beacon\n"
    "19 34.50150000 -117.61500000 1 Windsock\n"
    "20 34.50100000 -117.61000000 90.00 0 2 {@L}A{@R}09L-27R\n"
    "20 34.49800000 -117.59000000 270.00 0 2 {@Y}A{^r}\n"
    "21 34.50060000 -117.61800000 2 90.00 3.00 PAPI 09L\n"
    "21 34.49940000 -117.58200000 2 270.00 3.00 PAPI 27R\n"
    "50 12345 VALLEY ATIS\n"
    "53 12190 VALLEY GND\n"
    "54 11870 VALLEY TWR\n"
    "110 1 0.25 90.00 Apron\n"
    "111 34.49900000 -117.60500000\n"
    "112 34.49900000 -117.59900000 34.49880000 -117.59850000\n"
    "111 34.49820000 -117.59900000\n"
    "113 34.49820000 -117.60500000\n"
    "120 Taxi line A\n"
    "111 34.49920000 -117.61500000 1 102\n"
    "112 34.49920000 -117.60000000 34.49950000 -117.59900000 1 102\n"
    "115 34.49990000 -117.59000000\n"
    "130 Boundary\n"
    "111 34.49000000 -117.63000000\n"
    "111 34.49000000 -117.57000000\n"
    "111 34.51000000 -117.57000000\n"
    "113 34.51000000 -117.63000000\n"
    // A non-precision runway crossing both, a grass and a
    // transparent one, a second helipad, a windsock, signs of
    // every colour and a concrete Bezier pavement with a hole.
    "100 30.00 1 0 0.25 0 1 1 04 34.49300000 -117.61000000 0 0 2 0 0 0 "
    "22 34.50700000 -117.59000000 0 0 2 0 0 0\n"
    "100 25.00 3 0 0.25 0 0 0 18 34.48000000 -117.63000000 0 0 0 0 0 0 "
    "36 34.49000000 -117.63000000 0 0 0 0 0 0\n"
    "100 20.00 15 0 0.25 0 0 0 01 34.51000000 -117.57500000 0 0 0 0 0 0 "
    "19 34.52000000 -117.57500000 0 0 0 0 0 0\n"
    "102 H2 34.50400000 -117.59700000 0.00 20.00 20.00 1 1 0 0.25 1\n"
    "19 34.49700000 -117.58500000 0 Windsock 2\n"
    "20 34.50150000 -117.60500000 0.00 0 3 {@R}27R-09L\n"
    "20 34.50150000 -117.60300000 0.00 0 1 {@B}4\n"
    "110 2 0.25 45.00 Concrete apron\n"
    "112 34.49400000 -117.60000000 34.49380000 -117.59950000\n"
    "111 34.49400000 -117.59400000\n"
    "113 34.49200000 -117.59700000\n"
    "111 34.49350000 -117.59750000\n"
    "111 34.49350000 -117.59650000\n"
    "113 34.49300000 -117.59700000\n";

// Veldmark Valley Regional's linear features: one for every painted line
// code, the first six also lit with every light-string code, then a closed
// ring lit all round.
std::string linear_features()
{
    const int lines[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 51, 52, 53, 54, 55, 56, 57, 58, 59, 20, 21, 22};
    std::string out;
    char row[128];
    for (int i = 0; i < (int)(sizeof lines / sizeof lines[0]); ++i) {
        const double lat = 34.48500 + 0.00030 * i;
        const int light = i < 6 ? 101 + i : 0;
        std::snprintf(row, sizeof row, "120 Line %d\n", lines[i]);
        out += row;
        std::snprintf(row, sizeof row, "111 %.8f -117.62000000 %d %d\n", lat, lines[i], light);
        out += row;
        std::snprintf(row, sizeof row, "111 %.8f -117.61500000 %d %d\n", lat, lines[i], light);
        out += row;
        std::snprintf(row, sizeof row, "115 %.8f -117.61000000\n", lat);
        out += row;
    }
    out += "120 Lit ring\n"
           "111 34.49100000 -117.60800000 101\n"
           "111 34.49100000 -117.60600000 101\n"
           "113 34.49200000 -117.60700000 101\n";
    return out;
}

const char* const earth_tail = "\n"
                               // Veldmark Seaplane Base: a sea lane with buoys.
                               "16 0 0 0 KVSP Veldmark Lake Seaplane Base\n"
                               "101 60.00 1 18 34.76000000 -117.85000000 36 34.78000000 "
                               "-117.85000000\n"
                               "15 34.76500000 -117.84900000 0.00 Dock\n"
                               "\n"
                               // A heliport only.
                               "17 1320 0 0 KVHP [H] Veldmark Hospital\n"
                               "102 H1 34.30000000 -117.45000000 0.00 15.00 15.00 2 1 0 0.25 1\n"
                               "\n"
                               // Veldmark Mountain: the package below replaces it.
                               "1 4120 0 0 KVMT Veldmark Mountain\n"
                               "100 23.00 3 0 0.50 0 0 0 16 34.80500000 -117.30500000 0 0 0 0 0 0 "
                               "34 34.79500000 -117.29500000 0 0 0 0 0 0\n"
                               "\n"
                               // Two more elsewhere.
                               "1 420 1 0 KVNO Veldmark North Field\n"
                               "100 45.00 2 0 0.25 1 2 1 13 47.50000000 -122.30000000 0 0 3 1 0 1 "
                               "31 47.48500000 -122.27500000 0 0 3 1 0 1\n"
                               "\n"
                               "1 30 0 0 KVEA Veldmark East\n"
                               "100 30.00 1 0 0.25 0 1 0 04 40.10000000 -75.10000000 0 0 1 0 0 0 "
                               "22 40.11000000 -75.09000000 0 0 1 0 0 0\n"
                               "\n"
                               "99\n";

const char* const mars_apt = "A\n"
                             "850 Version - invented bases of the Veldmark demo.\n"
                             "\n"
                             "1 -8000 0 0 MVOL Volund Base\n"
                             "100 60.00 4 0 0.50 0 0 0 18 34.51000000 -117.50000000 0 0 0 0 0 0 "
                             "36 34.49000000 -117.50000000 0 0 0 0 0 0\n"
                             "\n"
                             "17 -7900 0 0 MHEL [H] Volund Pad\n"
                             "102 H1 34.52000000 -117.48000000 0.00 30.00 30.00 2 0 0 0.25 0\n"
                             "\n"
                             "99\n";

// Version 810: rows 10 give the runway and the taxiway as rectangles in feet.
const char* const package_apt = "A\n"
                                "810 Version - the Veldmark Mountain update.\n"
                                "\n"
                                "1 4125 1 0 KVMT Veldmark Mountain\n"
                                "10  34.80000000 -117.30000000 16x 160.00  5200 0.300 150.0 "
                                "100 121121 1 0 3 0.25 1 300.300\n"
                                "10  34.80300000 -117.29800000 xxx 45.00   1200 0.0 0.0 "
                                "50 000060 1 0 0 0.25 0\n"
                                "14 34.80400000 -117.29700000 40 0 Tower\n"
                                "15 34.80250000 -117.29850000 45.00 Mountain Ramp\n"
                                "\n"
                                "99\n";

int make_airports(const mkdemo_ctx& ctx)
{
    const std::string earth_apt = earth_head + linear_features() + earth_tail;
    if (MKDEMO_write(ctx, "Resources/Earth nav data/apt.dat", earth_apt) != 0) return 1;
    if (MKDEMO_write(ctx, "Resources/Mars nav data/apt.dat", mars_apt) != 0) return 1;
    return MKDEMO_write(ctx, "Custom Scenery/Sample Airport Update/Earth nav data/apt.dat",
                        package_apt);
}

MKDEMO_generator gen("sample airports", make_airports);

} // namespace
