// The "FACADE BITMAP" command once a file is chosen, on real OpenGL: the
// image loaded into a texture slot, and the folder rule for the texture name.
#include "editor/facade_doc.h"

#include "gfx/extensions.h"
#include "gfx/image_io.h"
#include "gfx/texture_manager.h"
#include "editor_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

class FacadeBitmap : public EditorTest
{
  protected:
    TestGLContext gl{32, 32};

    void SetUp() override
    {
        EditorTest::SetUp();
        ASSERT_TRUE(gl.ok());
        glExt.init_extensions();
        tman = tman_class();
        tex_hash.clear();
        mnw.tex_res = 5;
        mnw.col_res = 32;
        put_png("Resources/bitmaps/blank.png", 255);
        ASSERT_EQ(tman.load_texture(tex_fail_quiet, tex_slot_placeholder, 0x201, tex_load_now,
                                    "Resources:bitmaps:blank.png"),
                  tex_slot_placeholder);
        put_png("town/brick.png", 10);
        put_png("town/tex/roof.png", 20);
        put_png("village/brick.png", 30);
    }
    void TearDown() override
    {
        tman = tman_class();
        tex_hash.clear();
        EditorTest::TearDown();
    }

    void put_png(const std::string& rel, unsigned char grey)
    {
        std::vector<unsigned char> px(8 * 8 * 3, grey);
        std::string png;
        ASSERT_TRUE(IMG_write_png(px.data(), 8, 8, 3, &png));
        dir.write(rel, png);
    }
};

} // namespace

TEST_F(FacadeBitmap, NameRelativeToTheFacadeFolder)
{
    const struct {
        const char* facade_path;
        const char* chosen;
        const char* name; // the texture name after the command; "old" unchanged
        int warned;
    } cases[] = {
        {"town/house.fac", "town/brick.png", "brick.png", 0},
        {"town/house.fac", "town/tex/roof.png", "tex/roof.png", 0},
        {"town/house.fac", "village/brick.png", "old", 1},
        {"town/house.fac", "town.png", "old", 1}, // beside the folder, same start
        {"house.fac", "village/brick.png", "village/brick.png", 0},
        {"", "town/brick.png", "town/brick.png", 0},
        {"town/sub/", "town/brick.png", "brick.png", 0}, // the last separator is not taken
    };
    put_png("town.png", 40);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.facade_path << " + " << c.chosen);
        set_path(c.facade_path);
        facade.texture = "old";
        fac_is_dirty = 0;
        fac_needs_rebuild = 0;
        const std::string log_before = log();

        EXPECT_EQ(fac_take_bitmap(c.chosen), c.warned ? 0 : 1);
        EXPECT_EQ(facade.texture, c.name);
        EXPECT_EQ(fac_is_dirty, c.warned ? 0 : 1);
        EXPECT_EQ(fac_needs_rebuild, c.warned ? 0 : 1);
        // The slot holds the bitmap either way.
        ASSERT_GT(facade.tex_ref, tex_slot_last_fixed);
        EXPECT_EQ(tman.refs[(size_t)facade.tex_ref].tex_name, (unsigned)facade.tex_ref);
        EXPECT_EQ(tman.refs[(size_t)facade.tex_ref].path, c.chosen);
        const std::string added = log().substr(log_before.size());
        const std::string warning = "bitmap must be in the same folder or deeper than the "
                                    "facade.\n" +
                                    std::string(c.facade_path) + "\n" + c.chosen + "\n" +
                                    fac_folder(c.facade_path) + "\n";
        EXPECT_EQ(added.find(warning) != std::string::npos, c.warned == 1) << added;
    }
}

// A missing image still gets an automatic slot from the texture manager; the
// facade must not take it, nor name the image.
TEST_F(FacadeBitmap, MissingImageLeavesNoSlotAndNoName)
{
    set_path("town/house.fac");
    ASSERT_EQ(fac_take_bitmap("town/brick.png"), 1);
    fac_is_dirty = 0;
    fac_needs_rebuild = 0;
    for (int again = 0; again < 2; ++again) {
        EXPECT_EQ(fac_take_bitmap("town/none.png"), 0);
        EXPECT_EQ(facade.tex_ref, 0);
        EXPECT_EQ(facade.texture, "brick.png");
        EXPECT_EQ(fac_is_dirty, 0);
        EXPECT_EQ(fac_needs_rebuild, 0);
    }
    EXPECT_NE(log().find("Unable to load bitmap\n\n\ntown/none.png\n"), std::string::npos) << log();
}
