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
        facade.tex_ref = tex_slot_placeholder;
        fac_is_dirty = 0;
        fac_needs_rebuild = 0;
        const std::string log_before = log();

        EXPECT_EQ(fac_take_bitmap(c.chosen), c.warned ? 0 : 1);
        EXPECT_EQ(facade.texture, c.name);
        EXPECT_EQ(fac_is_dirty, c.warned ? 0 : 1);
        EXPECT_EQ(fac_needs_rebuild, c.warned ? 0 : 1);
        // The slot holds a taken bitmap; a refused one is not shown.
        if (c.warned) {
            EXPECT_EQ(facade.tex_ref, tex_slot_placeholder);
        } else {
            ASSERT_GT(facade.tex_ref, tex_slot_last_fixed);
            EXPECT_EQ(tman.refs[(size_t)facade.tex_ref].tex_name, (unsigned)facade.tex_ref);
            EXPECT_EQ(tman.refs[(size_t)facade.tex_ref].path, c.chosen);
        }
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
    const int brick = facade.tex_ref;
    fac_is_dirty = 0;
    fac_needs_rebuild = 0;
    for (int again = 0; again < 2; ++again) {
        EXPECT_EQ(fac_take_bitmap("town/none.png"), 0);
        // Screen and document agree: both keep the brick picture.
        EXPECT_EQ(facade.tex_ref, brick);
        EXPECT_EQ(facade.texture, "brick.png");
        EXPECT_EQ(fac_is_dirty, 0);
        EXPECT_EQ(fac_needs_rebuild, 0);
    }
    EXPECT_NE(log().find("Unable to load bitmap\n\n\ntown/none.png\n"), std::string::npos) << log();
}

// A picture that exists but can't be decoded (cut short, or a JPEG named
// ".png") fails as a missing one does, with the image reader's warning naming
// it, instead of ending the program.
TEST_F(FacadeBitmap, UndecodableImageWarnsAndFailsLikeAMissingOne)
{
    std::vector<unsigned char> noise(32 * 32 * 3);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = (unsigned char)(i * 2654435761u >> 13);
    std::string png;
    ASSERT_TRUE(IMG_write_png(noise.data(), 32, 32, 3, &png));
    ASSERT_GT(png.size(), 300u);
    dir.write("town/cut.png", png.substr(0, 300));
    dir.write("town/photo.png", TempDir::read(testdata_path("images/photo_jpeg.png")));

    set_path("town/house.fac");
    ASSERT_EQ(fac_take_bitmap("town/brick.png"), 1);
    const int brick = facade.tex_ref;
    fac_is_dirty = 0;
    const struct {
        const char* path;
        const char* warning;
    } cases[] = {
        {"town/cut.png", "PNG error!"},
        {"town/photo.png", "PING-FILE ERROR!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const size_t before = log().size();
        EXPECT_EQ(fac_take_bitmap(c.path), 0);
        EXPECT_EQ(facade.tex_ref, brick);
        EXPECT_EQ(facade.texture, "brick.png");
        EXPECT_EQ(fac_is_dirty, 0);
        const std::string added = log().substr(before);
        EXPECT_NE(added.find(c.warning), std::string::npos) << added;
        EXPECT_NE(added.find(c.path), std::string::npos) << added;
        EXPECT_EQ(added.find("Unable to load bitmap"), std::string::npos) << "one warning";
    }
}

// The facade format has no quoting: a name with a blank would be saved but
// read back as its first word. It is refused when chosen.
TEST_F(FacadeBitmap, NameWithABlankIsRefused)
{
    put_png("town/my house.png", 40);
    set_path("town/house.fac");
    ASSERT_EQ(fac_take_bitmap("town/brick.png"), 1);
    const int slot = facade.tex_ref;
    fac_is_dirty = 0;
    fac_needs_rebuild = 0;
    for (const char* name : {"town/my house.png", "town/my\thouse.png"}) {
        EXPECT_EQ(fac_take_bitmap(name), 0) << name;
        EXPECT_EQ(facade.texture, "brick.png");
        EXPECT_EQ(facade.tex_ref, slot);
        EXPECT_EQ(fac_is_dirty, 0);
        EXPECT_EQ(fac_needs_rebuild, 0);
    }
    EXPECT_NE(log().find("Warning: a facade can't name a bitmap whose name holds a blank:\n"
                         "town/my house.png\n"),
              std::string::npos)
        << log();
    // A blank in the folder above the facade's is no part of the name.
    put_png("my town/brick.png", 50);
    set_path("my town/house.fac");
    EXPECT_EQ(fac_take_bitmap("my town/brick.png"), 1);
    EXPECT_EQ(facade.texture, "brick.png");
}
