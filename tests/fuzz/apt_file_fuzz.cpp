// Fuzz target of the airport data file reader: the bytes are an "apt.dat".
// Read from memory as a package's file; when the header is accepted, the
// same bytes as the planet's default file through the whole list (merge,
// sort, indexes), then every runway and taxiway laid out and labelled, every
// airport built (in both flatten modes that are chosen) and every code
// searched.

#include "airports/apt_build.h"
#include "airports/apt_file.h"
#include "airports/apt_layout.h"
#include "airports/apt_list.h"
#include "airports/apt_records.h"
#include "engine/atmosphere.h"
#include "engine/geoid.h"
#include "fuzz_support.h"
#include "packages/scenery_packages.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_install_folder();
    fuzz_alerts(false);
    vec_apt.clear();
    if (!IO_apt_from_memory(data, size, 2, "Custom Scenery/F/Earth nav data/apt.dat")) return 0;

    fuzz_write("Resources/Earth nav data/apt.dat", data, size);
    scenery_packages.clear();
    atmo.planet = 0;
    atmo.radius = 6378145.0f;
    read_planet_nav();

    UTL_geoid ref;
    ref.width = ref.height = 1;
    ref.exec_shift(-118, 34, scenery_shift_first);
    for (int a = 0; a < (int)vec_apt.size(); ++a) {
        float c[4][3], x, y, z;
        std::string l0, l1;
        for (int r = 0; r < (int)vec_apt[a].rwys.size(); ++r) {
            build_rwy_layout(a, r, 1, c, ref);
            get_rwy_end(a, r, 1, &x, &y, &z, ref);
            get_rway_strings(a, r, &l0, &l1, 0);
            get_rway_strings(a, r, &l0, &l1, 1);
        }
        for (int t = 0; t < (int)vec_apt[a].old_taxis.size(); ++t)
            build_taxi_layout(a, t, c, ref);
        vec_apt[a].get_longest_rwy_mtrs();
        REN_airport_t built;
        REN_build_airport(a, built, flatten_follow, &ref);
        REN_build_airport(a, built, flatten_sea_level, &ref);
        int index = 0;
        get_index_from_id(vec_apt[a].icao, 1, &index, 0.0f, 0.0f);
    }
    vec_apt.clear();
    return 0;
}
