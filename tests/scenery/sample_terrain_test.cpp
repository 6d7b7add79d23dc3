// The demo install folder's sample terrain definition: read with its four
// textures, projected, its composite bordered, on grass.
#include "scenery/terrain_def.h"

#include "engine/yter.h"
#include "foundation/globals.h"
#include "foundation/window_state.h"
#include "gfx/extensions.h"
#include "gfx/texture_manager.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>

TEST(SampleTerrain, ReadsWithItsFourTextures)
{
    // The trailing slash lets this serve as the install root; `folder` stays relative to it, as
    // the paths kept in the texture slots are.
    const std::string demo = std::string(VELDMARK_DEMO_DIR) + "/";
    const std::string folder = "Resources/default scenery/Sample Terrain/terrain/";
    TestGLContext gl(32, 32);
    ASSERT_TRUE(gl.ok());
    glExt.init_extensions();
    // Manager and path hash are emptied together, since a path loaded before keeps its slot.
    tman = tman_class();
    tex_hash.clear();
    state_guard keep(mnw.tex_res, ren.tex_units);
    mnw.tex_res = 5;
    // With only two units the reader would drop the composite and clear its flags, and the checks
    // below would fail.
    ren.tex_units = 4;

    terrain_info_struct t;
    {
        // The install folder is needed for the read and for the forced loads, which both start
        // from relative paths.
        ScopedInstallFolder inst(demo);
        ASSERT_EQ(io_read_terrain(folder + "farmland.ter", t), 1);
        for (int slot : {t.base_tex, t.composite_tex, t.lit_tex, t.border_tex}) {
            ASSERT_GT(slot, 0);
            tman.force_load_tex(slot);
        }
    }
    struct Case {
        int slot;
        const char* name;
    } cases[] = {{t.base_tex, "farmland.png"},
                 {t.composite_tex, "crops.png"},
                 {t.lit_tex, "farmland_lit.png"},
                 {t.border_tex, "border.png"}};
    for (const Case& c : cases) {
        const tman_class::ref_dat_struct& ref = tman.refs[(size_t)c.slot];
        EXPECT_EQ(ref.path, folder + c.name);
        // A loaded slot uses its own number as the GL texture name.
        EXPECT_EQ(ref.tex_name, (unsigned)c.slot) << c.name << " is loaded";
        EXPECT_EQ(ref.image_w, 128) << c.name;
    }
    EXPECT_EQ(t.projected, 1);
    EXPECT_EQ(t.base_proj.s_size, 500.0f);
    EXPECT_TRUE(t.composite_proj == t.base_proj);
    // Compared whole, so a stray alpha inversion flag would fail here too.
    EXPECT_EQ(t.flags, terrain_flag_composite | terrain_flag_composite_borders);
    EXPECT_EQ(t.no_alpha, 0);
    EXPECT_EQ(t.surface, surf_grass);

    tman = tman_class();
    tex_hash.clear();
}
