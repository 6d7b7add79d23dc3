// The navigation data of the demo install folder, all invented, around the
// sample degree (-118, 34) and its airports:
//
//   "Resources/Earth nav data/nav.dat"  version 810: a VOR with its DME, an
//       NDB, the instrument landing systems of runway 09L of Veldmark Valley
//       Regional (KVDA) and of the old-style runway 16 of Veldmark Mountain
//       (KVMT): localizer, glide slope abreast of the touchdown zone,
//       markers and DME. A glide slope is named by its airport's code and
//       its runway end ("KVMT 16 GS"), as runway lights look it up.
//   "Resources/Earth nav data/fix.dat"  version 600: fixes in the degree and
//       one elsewhere.
//   "Resources/Earth nav data/awy.dat"  version 640: low and high airway
//       segments over the degree.

#include "mkdemo.h"

namespace
{

// type lat lon elevation_ft frequency range_nm heading identifier name
const char* const earth_nav =
    "I\n"
    "810 Version - invented navaids of the Veldmark demo.\n"
    "\n"
    "3  34.60000000 -117.70000000   2300 11370  40     15.000 VLD  VELDMARK VOR/DME\n"
    "12 34.60000000 -117.70000000   2300 11370  40      0.000 VLD  VELDMARK VOR/DME\n"
    "2  34.45000000 -117.75000000   1100   350  25      0.000 VN   VALLEY NDB\n"
    // KVDA 09L: localizer 300 m past the far end, glide slope 300 m past the
    // threshold and 120 m to the right, markers on the approach.
    "4  34.50000000 -117.57672700   1180 11010  18     90.000 IVDA KVDA 09L ILS-cat-I\n"
    "6  34.49892100 -117.61672700   1180 11010  10 300090.000 IVDA KVDA 09L GS\n"
    "12 34.49892100 -117.61672700   1180 11010  18      0.000 IVDA KVDA 09L DME-ILS\n"
    "7  34.50000000 -117.69637800   1180     0   0     90.000 ---- KVDA 09L OM\n"
    "8  34.50000000 -117.63091100   1180     0   0     90.000 ---- KVDA 09L MM\n"
    "9  34.50000000 -117.62327300   1180     0   0     90.000 ---- KVDA 09L IM\n"
    // KVMT 16 (the package's runway: centre 34.8, -117.3, heading 160, 5200
    // ft): glide slope 300 m past the threshold and 120 m to the right.
    "4  34.79076700 -117.29590700   4125 10970  18    160.000 IVMT KVMT 16 ILS-cat-I\n"
    "6  34.80379300 -117.30308000   4125 10970  10 300160.000 IVMT KVMT 16 GS\n"
    "99\n";

const char* const earth_fix = "I\n"
                              "600 Version - invented fixes of the Veldmark demo.\n"
                              "\n"
                              " 34.550000 -117.800000 VELDA\n"
                              " 34.700000 -117.400000 RIDGE\n"
                              " 34.900000 -117.150000 PEAKS\n"
                              " 47.600000 -122.100000 NORTH\n"
                              "99\n";

// name1 lat1 lon1 name2 lat2 lon2 type base top airway
const char* const earth_awy =
    "I\n"
    "640 Version - invented airways of the Veldmark demo.\n"
    "\n"
    "VELDA  34.550000 -117.800000 RIDGE  34.700000 -117.400000 1  30 180 V12\n"
    "RIDGE  34.700000 -117.400000 PEAKS  34.900000 -117.150000 1  30 180 V12\n"
    "VELDA  34.550000 -117.800000 PEAKS  34.900000 -117.150000 2 180 450 J7\n"
    "PEAKS  34.900000 -117.150000 NORTH  47.600000 -122.100000 2 180 450 J7\n"
    "99\n";

int make_navdata(const mkdemo_ctx& ctx)
{
    if (MKDEMO_write(ctx, "Resources/Earth nav data/nav.dat", earth_nav) != 0) return 1;
    if (MKDEMO_write(ctx, "Resources/Earth nav data/fix.dat", earth_fix) != 0) return 1;
    return MKDEMO_write(ctx, "Resources/Earth nav data/awy.dat", earth_awy);
}

MKDEMO_generator gen("sample navigation data", make_navdata);

} // namespace
