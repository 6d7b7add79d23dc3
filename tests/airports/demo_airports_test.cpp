// The demo install folder's airport data as the editor reads it at start-up:
// setting the planet reads the default file and the package that updates one
// of its airports.

#include "airports/apt_list.h"

#include "airports/apt_build.h"
#include "airports/apt_layout.h"
#include "airports/apt_records.h"
#include "engine/atmosphere.h"
#include "engine/engine_hooks.h"
#include "engine/pmap.h"
#include "engine/geoid.h"
#include "foundation/globals.h"
#include "packages/scenery_packages.h"

#include "build_record.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{

TEST(DemoAirports, SettingThePlanetReadsTheDefaultFileAndThePackage)
{
    TempDir dir;
    ScopedInstallFolder demo(std::string(VELDMARK_DEMO_DIR) + "/");
    state_guard keep;
    keep.set_aside(vec_apt);
    xer.open(dir.path() + "Log.txt");
    DSF_ScanSceneryFolder();                     // as the editor does before it reads its settings
    REN_hooks.read_planet_nav = read_planet_nav; // as the editor installs it
    keep.save(geoid);
    geoid.lon_wes = -118.0f; // the tile the settings file names
    geoid.lat_sou = 34.0f;

    atmo.set_to_planet(0);
    ASSERT_EQ(vec_apt.size(), 6u);
    int i = -1;
    ASSERT_EQ(get_index_from_id("KVMT", 1, &i, 0, 0), 1);
    const vec_apt_struct& mountain = vec_apt[i];
    EXPECT_EQ(mountain.name, "Veldmark Mountain");
    ASSERT_EQ(mountain.rwys.size(), 1u);
    EXPECT_EQ(mountain.rwys[0].is_old(), 1); // the package's version 810 rows
    EXPECT_STREQ(mountain.rwys[0].name[1], "34");
    EXPECT_EQ(mountain.old_taxis.size(), 1u);
    EXPECT_EQ(vec_apt.back().name, "[H] Veldmark Hospital");
    // The map's airport labels read the same records.
    std::string code, name;
    APT_airport_code_name(i, &code, &name);
    EXPECT_EQ(code + ": " + name, "KVMT: Veldmark Mountain");

    // The airports of the sample degree (-118, 34), and their runways laid out.
    int in_degree = 0;
    for (int a = 0; a < (int)vec_apt.size(); ++a) {
        const double lat = vec_apt[a].get_lat(), lon = vec_apt[a].get_lon();
        if (lat < 34.0 || lat > 35.0 || lon < -118.0 || lon > -117.0) continue;
        ++in_degree;
        for (int r = 0; r < (int)vec_apt[a].rwys.size(); ++r) {
            float c[4][3];
            build_rwy_layout(a, r, 1, c, geoid);
            for (auto& corner : c)
                for (float v : corner)
                    EXPECT_LT(std::fabs(v), 100000.0f) << vec_apt[a].icao;
        }
    }
    EXPECT_EQ(in_degree, 4);

    // Every airport builds, and builds again to the same record.
    for (int a = 0; a < (int)vec_apt.size(); ++a) {
        REN_airport_t first, again;
        REN_build_airport(a, first, flatten_follow, &geoid);
        REN_build_airport(a, again, flatten_follow, &geoid);
        REN_build_airport(a, again, flatten_follow, &geoid);
        EXPECT_EQ(record_fields(again), record_fields(first)) << vec_apt[a].icao;
    }
    // The sample airport: a precision runway crossed by a non-precision one,
    // every painted line and light string, lit from a closed ring too.
    int valley = -1;
    ASSERT_EQ(get_index_from_id("KVDA", 1, &valley, 0, 0), 1);
    REN_airport_t built;
    REN_build_airport(valley, built, flatten_follow, &geoid);
    EXPECT_EQ(built.large_airport, 1);
    ASSERT_EQ(built.runways.size(), 7u); // five runways, two helipads
    int crossing_level = 0, helipad_tiles = 0;
    for (const REN_runway_t& r : built.runways) {
        EXPECT_FALSE(r.tiles.empty()) << r.rwy->name[0];
        if (r.rwy->is_helipad()) helipad_tiles += (int)r.tiles.size();
        if (r.level > crossing_level) crossing_level = r.level;
    }
    EXPECT_EQ(helipad_tiles, 2);
    EXPECT_GE(crossing_level, 1);
    EXPECT_EQ(built.curved_pavements.size(), 2u);
    std::vector<int> lines(line_paint_count), lights(light_string_count);
    for (const REN_bezier_placement& p : built.line_paint)
        ++lines.at((size_t)p.def_index);
    for (const REN_bezier_placement& p : built.light_strings)
        ++lights.at((size_t)p.def_index);
    for (int i = 0; i < line_paint_count; ++i)
        EXPECT_GE(lines[(size_t)i], 1) << "line " << i;
    for (int i = 0; i < light_string_count; ++i)
        EXPECT_GE(lights[(size_t)i], 1) << "light string " << i;
    xer.flush();
    EXPECT_EQ(TempDir::read(dir.path() + "Log.txt").find("Error with scenery file"),
              std::string::npos);

    atmo.set_to_planet(1);
    ASSERT_EQ(vec_apt.size(), 2u);
    EXPECT_STREQ(vec_apt[0].icao, "MVOL");

    REN_hooks.read_planet_nav = nullptr;
    atmo.set_to_planet(0);
    xer.close();
    DSF_ClearLibrary();
}

} // namespace
