// The engine's part in the shell: the settings file keeps the planet and the
// reference tile, the planet menu's tick, the frame loop's background step.

#include "engine/shell_hooks.h"

#include "assets/receivers.h"
#include "engine/atmosphere.h"
#include "engine/bkgndtask.h"
#include "engine/geoid.h"
#include "foundation/globals.h"
#include "shell/app_hooks.h"
#include "shell/prefs.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

class ShellHooks : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        kept_.save(MACIBM_world_hooks);
        REN_install_shell_hooks();
        // The terrain heights and surface names go under the builders too;
        // the ground is not what these tests are about.
        EXPECT_NE(REN_terrain_height_hook, nullptr);
        EXPECT_NE(REN_surface_code_hook, nullptr);
        REN_terrain_height_hook = nullptr;
        REN_surface_code_hook = nullptr;
    }
    void TearDown() override
    {
        kept_.restore();
        atmo.set_to_planet(0);
    }
    TempDir dir;
    state_guard kept_;
};

const char* settings_path = "Resources/preferences/Set Veldmark.prf";

} // namespace

TEST_F(ShellHooks, SettingsFileKeepsTheReferenceTile)
{
    ScopedInstallFolder install(dir.path());
    struct Case {
        const char* keys; // the reference keys of the file
        int planet, west, south;
    } cases[] = {
        {"_planet 0\n_lon_wes -100.000000\n_lat_sou 45.000000\n", 0, -100, 45},
        {"_planet 1\n_lon_wes 12.000000\n_lat_sou -3.000000\n", 1, 12, -3},
        {"", 0, -118, 34}, // missing keys: the defaults
    };
    for (const Case& c : cases) {
        dir.write(settings_path, std::string("A\n8500 version\n") + c.keys);
        pref.IO_set(pref_op_settings, 0);
        EXPECT_EQ(atmo.planet, c.planet) << c.keys;
        EXPECT_EQ(geoid.ilon_wes, c.west) << c.keys;
        EXPECT_EQ(geoid.ilat_sou, c.south) << c.keys;
        EXPECT_EQ(geoid.width, 1);

        pref.IO_set(pref_op_settings, 1);
        const std::string text = TempDir::read(dir.path() + settings_path);
        const std::string want = "_planet " + std::to_string(c.planet) + "\n_lon_wes " +
                                 std::to_string((float)c.west) + "\n_lat_sou " +
                                 std::to_string((float)c.south) + "\n";
        EXPECT_NE(text.find(want), std::string::npos) << text;
    }
}

TEST_F(ShellHooks, BackgroundStepAndPlanet)
{
    ASSERT_NE(MACIBM_world_hooks.background_work, nullptr);
    REN_bkgndtask_loadtex t;
    t.queue();
    EXPECT_EQ(MACIBM_world_hooks.background_work(), 0);
    EXPECT_EQ(t.queued, 0);

    int planet = -1;
    float lon, lat;
    atmo.set_to_planet(1);
    MACIBM_world_hooks.get_reference(&planet, &lon, &lat);
    EXPECT_EQ(planet, 1);
    EXPECT_EQ(lon, geoid.lon_wes);
    EXPECT_EQ(lat, geoid.lat_sou);
}
