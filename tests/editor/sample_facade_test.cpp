// The demo install folder's sample facade, as the editor finds it on its first
// facade frame: named by the settings file, read with both its textures.
#include "editor/app.h"
#include "editor/facade_doc.h"

#include "foundation/globals.h"
#include "foundation/window_state.h"
#include "gfx/extensions.h"
#include "gfx/texture_manager.h"
#include "shell/prefs.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>

TEST(SampleFacade, TheSettingsNameItAndItReadsWithItsTextures)
{
    ScopedInstallFolder demo(std::string(VELDMARK_DEMO_DIR) + "/");
    // A current GL context has to exist before the extension setup and the texture loads below.
    TestGLContext gl(32, 32);
    ASSERT_TRUE(gl.ok());
    glExt.init_extensions();
    tman = tman_class();
    tex_hash.clear();
    state_guard keep(mnw);
    mnw.tex_res = 5;
    mnw.col_res = 32;

    // Settings are cleared first, so the name checked below can't be left over from an earlier
    // test.
    APP_clear_settings();
    pref.IO_set(pref_op_settings, 0);
    EXPECT_STREQ(stg.facade_file_name, "Custom Scenery/Sample Facade/townhouse.fac");
    // The folder keeps its trailing slash, so adding "textures/townhouse.png" gives "Custom
    // Scenery/Sample Facade/textures/townhouse.png".
    EXPECT_EQ(fac_folder(stg.facade_file_name), "Custom Scenery/Sample Facade/");

    facade = FacadeObj_t();
    fac_first_frame_load();
    // Loading must leave the settings' path unchanged and not count as an edit.
    EXPECT_STREQ(stg.facade_file_name, "Custom Scenery/Sample Facade/townhouse.fac");
    EXPECT_EQ(fac_is_dirty, 0);
    EXPECT_EQ(facade.texture, "textures/townhouse.png");
    ASSERT_EQ(facade.lods.size(), 2u);
    EXPECT_EQ(facade.lods[0].walls.size(), 2u);
    for (int slot : {facade.tex_ref, facade.tex_lit_ref}) {
        // Slot 0 or below ends the test here, before the number is used as an index into
        // tman.refs.
        ASSERT_GT(slot, 0);
        tman.force_load_tex(slot);
        EXPECT_EQ(tman.refs[(size_t)slot].tex_name, (unsigned)slot);
        EXPECT_EQ(tman.refs[(size_t)slot].image_w, 256);
    }

    // These are globals that outlive the test, so they are emptied for whichever test runs next.
    facade = FacadeObj_t();
    stg = stg_class();
    tman = tman_class();
    tex_hash.clear();
}
