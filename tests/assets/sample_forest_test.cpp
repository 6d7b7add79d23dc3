// The demo install folder's sample forest, as the forest editor opens it:
// read with its texture, and written back to the same text.
#include "assets/forest_file.h"

#include "foundation/globals.h"
#include "foundation/window_state.h"
#include "gfx/extensions.h"
#include "gfx/texture_manager.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>

TEST(SampleForest, ReadsWithItsTextureAndWritesBackTheSame)
{
    const std::string demo = std::string(VELDMARK_DEMO_DIR) + "/";
    const char* path = "Resources/default scenery/Sample Forest/mixed_woods.for";
    TestGLContext gl(32, 32);
    ASSERT_TRUE(gl.ok());
    glExt.init_extensions();
    tman = tman_class();
    tex_hash.clear();
    state_guard keep(mnw.tex_res);
    mnw.tex_res = 5;

    forest_info_struct forest;
    {
        ScopedInstallFolder inst(demo);
        ASSERT_EQ(io_read_forest(path, forest), 1);
        ASSERT_GT(forest.texture, 0);
        tman.force_load_tex(forest.texture);
    }
    const tman_class::ref_dat_struct& ref = tman.refs[(size_t)forest.texture];
    EXPECT_EQ(ref.path, "Resources/default scenery/Sample Forest/trees.png");
    EXPECT_EQ(ref.tex_name, (unsigned)forest.texture);
    EXPECT_EQ(ref.image_w, 256);
    ASSERT_EQ(forest.layers.size(), 2u);
    EXPECT_EQ(forest.layers[0].trees.size(), 3u);
    EXPECT_EQ(forest.layers[1].trees.size(), 2u);
    EXPECT_EQ(forest.layers[0].trees[0].comment, "fir");

    // Written into the same folder of another install folder, beside where
    // the picture lies in the demo's, the file names it as it did.
    TempDir dir;
    const std::string again = "Resources/default scenery/Sample Forest/again.for";
    dir.write(again, "");
    {
        ScopedInstallFolder inst(dir.path());
        ASSERT_EQ(io_write_forest(again, forest), 1);
    }
    EXPECT_EQ(TempDir::read(dir.path() + again), TempDir::read(demo + path));

    tman = tman_class();
    tex_hash.clear();
}
