// The demo install folder's sample road network, as the road editor opens
// it: read with its textures, roadside objects and car model, and written
// back to the same text.
#include "assets/obj_model.h"
#include "assets/road_def.h"

#include "foundation/globals.h"
#include "foundation/window_state.h"
#include "gfx/extensions.h"
#include "gfx/gl_state.h"
#include "gfx/texture_manager.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>

TEST(SampleRoads, ReadWithEverythingTheyNameAndWriteBackTheSame)
{
    const std::string demo = std::string(VELDMARK_DEMO_DIR) + "/";
    const char* path = "Resources/default scenery/Sample Objects/roads/roads.net";
    TestGLContext gl(32, 32);
    ASSERT_TRUE(gl.ok());
    glExt.init_extensions();
    OGL_forget_state();
    tman = tman_class();
    tex_hash.clear();
    obj_cache_reset();
    state_guard keep(mnw.tex_res);
    mnw.tex_res = 5;

    RoadDef_t roads;
    {
        ScopedInstallFolder inst(demo);
        ASSERT_EQ(roads.ReadFromDef(-72, 42, path), 1);
    }
    // The sheet, and the power lines of the wired types after it.
    ASSERT_EQ(roads.textures.size(), 2u);
    EXPECT_GT(roads.textures[0], 0);
    EXPECT_EQ(roads.textures[1], road_power_line_slot);
    EXPECT_EQ(tman.refs[(size_t)roads.textures[0]].path,
              "Resources/default scenery/Sample Objects/roads/roads.png");
    EXPECT_GT(roads.lit_textures[0], 0);
    ASSERT_EQ(roads.road_types.size(), 3u);
    EXPECT_EQ(roads.road_types.at(2).has_wires, 1);
    for (const auto& t : roads.road_types)
        for (const RoadDef_t::ObjSpec& o : t.second.objects)
            EXPECT_NE(o.model, nullptr) << o.name;
    ASSERT_EQ(roads.car_models.size(), 1u);
    EXPECT_EQ(roads.car_models[0].size(), 1u);

    TempDir dir;
    ASSERT_EQ(roads.SaveToDef((dir.path() + "again.net").c_str()), 1);
    EXPECT_EQ(TempDir::read(dir.path() + "again.net"), TempDir::read(demo + path));

    obj_cache_reset();
    tman = tman_class();
    tex_hash.clear();
}
