// World start-up on copies of the demo install folder: the settings, the
// fixed textures and objects and the airport light library, and what a
// missing file does.
#include "engine/world_start.h"

#include "airports/apt_list.h"
#include "airports/apt_records.h"
#include "airports/light_library.h"
#include "assets/obj_model.h"
#include "engine/atmosphere.h"
#include "engine/engine_hooks.h"
#include "engine/geoid.h"
#include "engine/shell_hooks.h"
#include "foundation/globals.h"
#include "foundation/window_state.h"
#include "gfx/extensions.h"
#include "gfx/gl_state.h"
#include "gfx/texture_manager.h"
#include "lights/light_defs.h"
#include "packages/scenery_packages.h"
#include "platform/install.h"
#include "shell/app_hooks.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{

const char* const objects_folder = "Resources/default scenery/Sample Objects/";

class WorldStart : public testing::Test
{
  protected:
    void SetUp() override
    {
        // A death test's copy of the program shares this folder: it copies
        // over what the parent copied.
        for (const char* sub : {"Resources", "Custom Scenery"})
            dir.copy_from_demo(sub);
        std::filesystem::remove(dir.path() + "Resources/preferences/Set Veldmark.prf");
        kept_.save(MACIBM_world_hooks, geoid);
        kept_.set_aside(vec_apt);
        kept_.save(mnw.tex_res);
        mnw.tex_res = 5;
        ASSERT_TRUE(gl.ok());
        glExt.init_extensions();
        OGL_forget_state();
        tman = tman_class();
        tex_hash.clear();
        obj_cache_reset();
        g_light_info = REN_light_table();
        ren.balloons.clear();
        ren.sailboats.clear();
        ren.windsock = nullptr;
        REN_install_shell_hooks();
        kept_.save(REN_hooks);
        REN_hooks.read_planet_nav = read_planet_nav; // as the editor installs them
        REN_hooks.airport_load_lights = REN_airport_load_lights;
        REN_hooks.airport_load_curved_defs = REN_airport_load_curved_defs;
    }
    void TearDown() override
    {
        kept_.restore();
        DSF_ClearLibrary();
        obj_cache_reset();
        // The textures lived in this test's context, and a failed load left
        // its flag up for the next test's frame loop to report.
        tman = tman_class();
        tex_hash.clear();
        OGL_forget_state();
    }

    TempDir dir;
    ScopedInstallFolder install{dir.path()};
    TestGLContext gl{32, 32};
    state_guard kept_;
};

// The GL driver runs threads of its own: each death test runs in a fresh
// copy of the test program.
class WorldStartDeathTest : public WorldStart
{
  protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        WorldStart::SetUp();
    }
};

} // namespace

TEST_F(WorldStart, NoSavedSettingsStartsOnEarthAtTheSampleTile)
{
    atmo.set_to_planet(1);
    init_world_rendering();

    EXPECT_EQ(atmo.planet, 0);
    EXPECT_EQ(geoid.ilon_wes, -118);
    EXPECT_EQ(geoid.ilat_sou, 34);
    int kvmt = -1;
    EXPECT_EQ(get_index_from_id("KVMT", 1, &kvmt, 0, 0), 1); // Earth's airports
    EXPECT_FALSE(g_light_info.defs.empty());

    // Every fixed texture of the demo folder loads; sea state 3, frame 5 is
    // slot 174, the last sea frame slot 249.
    EXPECT_EQ(tman.has_instl_load_fail(), 0);
    const struct {
        int slot;
        const char* path;
    } slots[] = {
        {138, "Resources:bitmaps:terrain:water:1 Calm:sea01.png"},
        {174, "Resources:bitmaps:terrain:water:3 Slight:sea05.png"},
        {249, "Resources:bitmaps:terrain:water:7 High:sea16.png"},
        {380, "Resources:bitmaps:world:maps:nrt_land.png"},
        {383, "Resources:bitmaps:world:maps:sec_land.png"},
        {385, "Resources:bitmaps:world:maps:sec_airport.png"},
        {404, "Resources:bitmaps:world:powerlines.png"},
    };
    for (const auto& s : slots) {
        ASSERT_LT((size_t)s.slot, tman.refs.size());
        EXPECT_EQ(tman.refs[(size_t)s.slot].path, s.path) << s.slot;
        EXPECT_EQ(tman.refs[(size_t)s.slot].tex_name, (unsigned)s.slot) << s.slot;
    }
    EXPECT_EQ(tman.refs[383].flags, 0x291);

    EXPECT_EQ(ren.balloons.size(), 1u);
    EXPECT_EQ(ren.sailboats.size(), 2u); // both variants
    EXPECT_NE(ren.sam, nullptr);
    EXPECT_NE(ren.oil_platform, nullptr);
    EXPECT_NE(ren.beacon_seaport, nullptr);
    EXPECT_EQ(ren.windsock, build_obs_lib("lib/airport/landscape/windsock.obj", 0));
    EXPECT_EQ(kLightModelsSlow[62], build_obs_lib("lib/airport/lights/slow/rway_guard.obj", 0));
    EXPECT_EQ(kLightSubs.size(), 63u);
}

TEST_F(WorldStart, MissingSeaImageOnlyRaisesTheFlag)
{
    std::filesystem::remove(dir.path() + "Resources/bitmaps/terrain/water/7 High/sea16.png");
    init_world_rendering();
    EXPECT_EQ(tman.has_instl_load_fail(), 1);
    EXPECT_EQ(tman.has_scene_load_fail(), 0);
    EXPECT_NE(tman.refs[248].tex_name, (unsigned)tex_slot_placeholder);
    EXPECT_NE(ren.windsock, nullptr); // start-up went on
    EXPECT_EQ(kLightSubs.size(), 63u);
}

TEST_F(WorldStartDeathTest, MissingFixedObjectEndsStartUp)
{
    EXPECT_EXIT(
        {
            std::filesystem::remove(dir.path() + objects_folder + "fixed/balloon.obj");
            init_world_rendering();
        },
        testing::ExitedWithCode(1), "Could not open object! \n\n lib/dynamic/balloon\\.obj\n");
}

// A new package exporting one of the install's fixed objects as a file that
// is no object (fixture "badcarrier": the carrier as a line of text):
// reported against that package, and the install's own object is used.
TEST_F(WorldStart, AnUnreadableObjectOfAPackageFallsBackOnTheInstalledOne)
{
    const std::string pkg = install_test_package(dir.path(), "badcarrier");
    // The draw among the exports of every package, whichever file it takes
    // (the ratio differs between runs): the package's junk first, then the
    // install's own.
    for (float ratio : {0.0f, 0.9f}) {
        SCOPED_TRACE(ratio);
        state_guard keep(randrat[0]);
        randrat[0] = ratio;
        xer.open(dir.path() + "Log.txt");
        init_world_rendering();
        xer.close();
        keep.restore();
        ASSERT_NE(ren.carrier, nullptr);
        EXPECT_NE(obj_get_path(ren.carrier).find(objects_folder), std::string::npos)
            << obj_get_path(ren.carrier);
        const std::string log = TempDir::read(dir.path() + "Log.txt");
        EXPECT_NE(log.find("***Error with scenery file \"" + pkg + "carrier.obj\""),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("Unable to load object lib/ships/Carrier.obj; the installed "),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("Error loading the scenery package:\n" + pkg + "\n"), std::string::npos)
            << log;
    }
}
