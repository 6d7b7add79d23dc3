// The texture manager on real OpenGL: files of a temporary install folder
// loaded into slots, texels read back from GL.

#include "gfx/texture_manager.h"

#include "foundation/globals.h"
#include "foundation/window_state.h"
#include "gfx/extensions.h"
#include "gfx/image_io.h"
#include "platform/install.h"

#include "image_fixtures.h"
#include "test_support.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace
{

// Each test gets a fresh manager, context and install folder, with the
// placeholder loaded as start-up does.
class TextureManager : public ::testing::Test
{
  protected:
    TempDir dir;
    ScopedInstallFolder install{dir.path()};
    TestGLContext gl{64, 64};

    void SetUp() override
    {
        ASSERT_TRUE(gl.ok());
        glExt.init_extensions();
        ASSERT_GE(ren.tex_units, 2);
        tman = tman_class();
        tex_hash.clear();
        mnw.tex_res = 5;
        mnw.col_res = 32;
        unsigned char no_key[4] = {0, 0, 0, 0};
        tman.set_chroma_key(no_key);
        put("Resources/bitmaps/blank.png", png_of(1, 1, 6, 8, {9, 9, 9, 255}));
        ASSERT_EQ(tman.load_texture(tex_fail_quiet, tex_slot_placeholder, 0x201, tex_load_now,
                                    "Resources:bitmaps:blank.png"),
                  tex_slot_placeholder);
    }
    void TearDown() override
    {
        tman = tman_class();
        tex_hash.clear();
        mnw.tex_res = 0;
    }

    void put(const std::string& rel, const fixture_png_t& p) { dir.write(rel, fixture_png(p)); }
    void put(const std::string& rel, const std::string& bytes) { dir.write(rel, bytes); }

    // The texels of a GL texture as RGBA, rows bottom up.
    static std::vector<int> texels(unsigned name, int* w = nullptr, int* h = nullptr)
    {
        glBindTexture(GL_TEXTURE_2D, name);
        GLint tw = 0, th = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &tw);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &th);
        std::vector<unsigned char> px((size_t)tw * th * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        if (tw && th) glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        tman.reset_bind();
        if (w) *w = tw;
        if (h) *h = th;
        return std::vector<int>(px.begin(), px.end());
    }
    // The picture of a slot, top row first, as RGBA.
    static std::vector<int> picture(int slot)
    {
        int w = 0;
        std::vector<int> all = texels(tman.refs[slot].tex_name, &w);
        int iw = (int)tman.refs[slot].image_w, ih = (int)tman.refs[slot].image_h;
        std::vector<int> out;
        for (int y = ih - 1; y >= 0; --y)
            out.insert(out.end(), all.begin() + ((size_t)y * w) * 4,
                       all.begin() + ((size_t)y * w + iw) * 4);
        return out;
    }
    static GLint bound_texture()
    {
        GLint name = -1;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
        return name;
    }
};

} // namespace

// [SECTION] Loading into slots

TEST_F(TextureManager, FixtureImagesLandInSlots)
{
    fixture_png_t palette = png_of(3, 1, 3, 4, {1, 0, 2});
    palette.palette = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    std::vector<uint8_t> narrow = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    put("t/rgba.png",
        png_of(2, 2, 6, 8, {1, 2, 3, 40, 5, 6, 7, 80, 9, 10, 11, 120, 13, 14, 15, 160}));
    put("t/rgb.png", png_of(3, 1, 2, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9}));
    put("t/grey.png", png_of(2, 1, 0, 8, {30, 200}));
    put("t/palette.png", palette);
    put("t/deep.png", png_of(1, 1, 2, 16, {0x1200, 0x34ff, 0xfe01}));
    put("t/narrow.bmp", fixture_bmp(3, 2, narrow));
    put("t/magenta.bmp", fixture_bmp(2, 1, {255, 0, 255, 60, 90, 120}));
    put("t/keyed.png", png_of(2, 1, 2, 8, {255, 0, 255, 60, 90, 120}));

    struct Case {
        const char* path;
        int flags;
        std::vector<int> expect; // RGBA, top row first
    } cases[] = {
        {"t:rgba.png", 2, {1, 2, 3, 40, 5, 6, 7, 80, 9, 10, 11, 120, 13, 14, 15, 160}},
        {"t:rgb.png", 1, {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255}},
        {"t:grey.png", 2, {30, 30, 30, 255, 200, 200, 200, 255}},
        {"t:palette.png", 1, {40, 50, 60, 255, 10, 20, 30, 255, 70, 80, 90, 255}},
        {"t:deep.png", 1, {0x12, 0x34, 0xfe, 255}},
        // Rows of 9 bytes padded to 12 in the file: no shear, top row first here.
        {"t:narrow.bmp", 1, {1,  2,  3,  255, 4,  5,  6,  255, 7,  8,  9,  255,
                             11, 12, 13, 255, 14, 15, 16, 255, 17, 18, 19, 255}},
        // Magenta becomes transparent; its colour is taken from its neighbour
        // so that filtering shows no dark fringe.
        {"t:magenta.bmp", 2, {60, 90, 120, 0, 60, 90, 120, 255}},
        {"t:keyed.png", 2 | tex_flag_key, {60, 90, 120, 0, 60, 90, 120, 255}},
    };
    unsigned char magenta[4] = {255, 0, 255, 0};
    tman.set_chroma_key(magenta);
    int slot = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_EQ(tman.load_texture(tex_fail_quiet, slot, c.flags, tex_load_now, c.path), slot);
        EXPECT_EQ(tman.refs[slot].tex_name, (unsigned)slot);
        EXPECT_EQ(picture(slot), c.expect);
        slot += 2;
    }
}

// A 1000 x 600 picture: at setting 5 in the lower-left corner of a 1024 x 1024
// texture, zero around it; at setting 4 halved into 512 x 512.
TEST_F(TextureManager, LargePictureSizesAndPadding)
{
    fixture_png_t p = png_of(1000, 600, 2, 8, std::vector<unsigned>(1000 * 600 * 3, 100));
    put("big.png", p);
    ASSERT_EQ(tman.load_texture(tex_fail_quiet, 0, 1, tex_load_now, "big.png"),
              tex_slot_first_auto);
    const tman_class::ref_dat_struct& r = tman.refs[tex_slot_first_auto];
    EXPECT_EQ(r.image_w, 1000);
    EXPECT_EQ(r.image_h, 600);
    EXPECT_EQ(r.tex_w, 1024);
    EXPECT_EQ(r.tex_h, 1024);
    EXPECT_EQ(r.vram, 1024 * 1024 * 3);
    std::vector<int> t = texels(tex_slot_first_auto);
    EXPECT_EQ(t[(599 * 1024 + 999) * 4], 100);
    EXPECT_EQ(t[(599 * 1024 + 1000) * 4], 0);
    EXPECT_EQ(t[(600 * 1024) * 4], 0);
    EXPECT_EQ(t[(1023 * 1024 + 1023) * 4], 0);

    mnw.tex_res = 4;
    ASSERT_EQ(tman.load_texture(tex_fail_quiet, 200, 1, tex_load_now, "big.png"), 200);
    EXPECT_EQ(tman.refs[200].image_w, 500);
    EXPECT_EQ(tman.refs[200].image_h, 300);
    EXPECT_EQ(tman.refs[200].tex_w, 512);
    EXPECT_EQ(tman.refs[200].tex_h, 512);
}

// A small PNG at the lowest setting takes the largest power-of-two reduction
// that keeps a pixel (20 x 20 by 16), instead of failing.
TEST_F(TextureManager, SmallPngAtLowSettingReducesByAPowerOfTwo)
{
    put("small.png", png_of(20, 20, 0, 8, std::vector<unsigned>(400, 80)));
    mnw.tex_res = 0;
    ASSERT_EQ(tman.load_texture(tex_fail_quiet, 120, 3, tex_load_now, "small.png"), 120);
    EXPECT_EQ(tman.refs[120].image_w, 1);
    EXPECT_EQ(tman.refs[120].tex_w, 1);
    EXPECT_EQ(texels(120)[3], 80); // an alpha texture of the grey mean
}

TEST_F(TextureManager, LoadBitmapLeavesThePictureInTheMainScratchImage)
{
    put("pic.png",
        png_of(3, 2, 2, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}));
    ASSERT_EQ(tman.load_bitmap(tex_fail_quiet, 0, 2, "pic.png"), 1);
    EXPECT_EQ(tman.refs[0].image_w, 3);
    EXPECT_EQ(tman.refs[0].image_h, 2);
    EXPECT_EQ(scratch_array[0], 10);       // bottom row first
    EXPECT_EQ(scratch_array[1024 * 4], 1); // rows of 1024 pixels
    EXPECT_EQ(tman.total_texes(), 1);      // no slot taken
}

// [SECTION] Automatic slots

// Automatic slots start above the last fixed slot, so the terrain editor's
// slot 3386 and the first automatic texture never share a texture.
TEST_F(TextureManager, AutomaticSlotsStartAboveTheFixedOnes)
{
    put("a.png", png_of(1, 1, 2, 8, {10, 0, 0}));
    put("b.png", png_of(1, 1, 2, 8, {20, 0, 0}));
    put("c.png", png_of(1, 1, 2, 8, {30, 0, 0}));
    ASSERT_EQ(tman.load_texture(tex_fail_quiet, 0, 1, tex_load_now, "a.png"), 3387);
    ASSERT_EQ(tman.load_texture(tex_fail_quiet, 3386, 1, tex_load_now, "b.png"), 3386);
    EXPECT_EQ(texels(3387)[0], 10);
    EXPECT_EQ(texels(3386)[0], 20);
    ASSERT_EQ(tman.load_texture(tex_fail_quiet, 0, 1, tex_load_now, "c.png"), 3388);
}

TEST_F(TextureManager, AutomaticSlotsAreFoundByPathAndPurgedByUse)
{
    put("a.png", png_of(1, 1, 2, 8, {10, 0, 0}));
    put("b.png", png_of(1, 1, 2, 8, {20, 0, 0}));
    int a = tman.load_texture(tex_fail_quiet, 0, 1, tex_load_now, "a.png");
    int b = tman.load_texture(tex_fail_quiet, 0, 1, tex_load_now, "b.png");
    ASSERT_NE(a, b);
    // Found again without reading: the file may be gone.
    remove((dir.path() + "a.png").c_str());
    EXPECT_EQ(tman.load_texture(tex_fail_quiet, 0, 1, tex_load_now, "a.png"), a);
    int total = tman.total_texes();

    tman.start_use_tex(a);
    tman.start_use_tex(a);
    tman.stop_use_tex(a);
    tman.purge_unused_texes();
    EXPECT_EQ(tman.refs[a].path, "a.png"); // still used once
    tman.stop_use_tex(a);
    tman.purge_unused_texes();
    EXPECT_EQ(tman.refs[a].load_type, tex_type_free);
    EXPECT_EQ(tman.refs[a].path, "un-inited");
    EXPECT_EQ(tman.refs[b].path, "b.png"); // never counted: stays
    EXPECT_EQ(tman.total_texes(), total - 1);
    EXPECT_EQ(tex_hash.count("a.png"), 0u);

    // The freed slot is the highest free one from 3387 and is taken again.
    put("a.png", png_of(1, 1, 2, 8, {11, 0, 0}));
    EXPECT_EQ(tman.load_texture(tex_fail_quiet, 0, 1, tex_load_now, "a.png"), a);
    EXPECT_EQ(texels(a)[0], 11);
}

// A slot its caller fills itself (the map's kept land): no load takes it,
// neither one of a path spelling its name nor an automatic one, no purge
// drops it, and it binds what its caller uploaded. Once unloaded, or with
// the manager started afresh, it is taken anew, and the caller is told.
TEST_F(TextureManager, OwnSlotIsOneNoLoadTakes)
{
    put("map land", png_of(1, 1, 2, 8, {10, 0, 0}));
    put("a.png", png_of(1, 1, 2, 8, {20, 0, 0}));
    int made = 0;
    const int own = tman.own_slot("map land", &made);
    EXPECT_EQ(made, 1);
    ASSERT_GE(own, tex_slot_first_auto);
    glBindTexture(GL_TEXTURE_2D, own);
    const unsigned char px[8] = {77, 0, 0, 255, 78, 0, 0, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    tman.reset_bind();

    const int by_path = tman.load_texture(tex_fail_quiet, 0, 1, tex_load_now, "map land");
    const int automatic = tman.load_texture(tex_fail_quiet, 0, 1, tex_load_now, "a.png");
    EXPECT_NE(by_path, own);
    EXPECT_NE(automatic, own);
    EXPECT_EQ(texels(by_path)[0], 10);
    tman.start_use_tex(automatic);
    tman.stop_use_tex(automatic);
    tman.purge_unused_texes();
    EXPECT_EQ(tman.refs[automatic].load_type, tex_type_free);
    EXPECT_EQ(tman.own_slot("map land", &made), own);
    EXPECT_EQ(made, 0);
    tman.bind_ref(own, 0, 0);
    EXPECT_EQ(bound_texture(), own);
    int w = 0;
    EXPECT_EQ(texels(own, &w), std::vector<int>(px, px + 8));
    EXPECT_EQ(w, 2);

    // Unloaded, its texture goes; the next call takes a slot anew.
    tman.unload_texture(own);
    EXPECT_EQ(glIsTexture(own), GL_FALSE);
    tman.own_slot("map land", &made);
    EXPECT_EQ(made, 1);
    tman = tman_class();
    tex_hash.clear();
    tman.own_slot("map land", &made);
    EXPECT_EQ(made, 1);
}

// An own slot is a slot in use: counted once when taken, however often it
// is found again, and no longer once unloaded.
TEST_F(TextureManager, OwnSlotCountsAsASlotInUse)
{
    const int total = tman.total_texes();
    const int own = tman.own_slot("map land");
    EXPECT_EQ(tman.total_texes(), total + 1);
    EXPECT_EQ(tman.own_slot("map land"), own);
    EXPECT_EQ(tman.total_texes(), total + 1);
    tman.unload_texture(own);
    EXPECT_EQ(tman.total_texes(), total);
}

// [SECTION] Failure modes

TEST_F(TextureManager, MissingFileQuietShowsThePlaceholder)
{
    int slot = tman.load_texture(tex_fail_quiet, 0, 1, tex_load_now, "nothing.png");
    ASSERT_GE(slot, tex_slot_first_auto);
    EXPECT_EQ(tman.refs[slot].tex_name, (unsigned)tex_slot_placeholder);
    EXPECT_EQ(tman.has_scene_load_fail(), 0);
    tman.bind_ref(slot, 0, 0);
    EXPECT_EQ(bound_texture(), tex_slot_placeholder);
    // Settled: found again without a new attempt.
    EXPECT_EQ(tman.load_texture(tex_fail_quiet, 0, 1, tex_load_now, "nothing.png"), slot);
    // A fixed slot reports the failure as 0.
    EXPECT_EQ(tman.load_texture(tex_fail_quiet, 50, 1, tex_load_now, "nothing.png"), 0);
    // Unloading the failed slot leaves the placeholder's texture alone.
    tman.unload_texture(slot);
    EXPECT_EQ(texels(tex_slot_placeholder)[0], 9);
}

TEST_F(TextureManager, MissingSceneryFileRaisesTheFlagOnce)
{
    tman.load_texture(tex_fail_scenery, 0, 1, tex_load_now, "gone1.png");
    EXPECT_EQ(tman.has_scene_load_fail(), 1);
    tman.mute_scene_load_fail();
    tman.load_texture(tex_fail_scenery, 0, 1, tex_load_now, "gone2.png");
    EXPECT_EQ(tman.has_scene_load_fail(), 0); // muted stays muted
    tman.reset_scene_load_fail();
    tman.load_texture(tex_fail_scenery, 0, 1, tex_load_now, "gone3.png");
    EXPECT_EQ(tman.has_scene_load_fail(), 1);
}

namespace
{

// A background task that counts the manager's requests to finish.
struct CountingFinisher : tman_force_finish_obj {
    int calls = 0;
    void force_finish() override { ++calls; }
};

} // namespace

// A picture that scenery, a definition or a document names and that can't be
// used fails like a missing one of its failure mode, at once or through the
// background loader: no alert, the placeholder, the flag, and one log line
// with the file and why. The same files stay fatal for the program's own
// resources (DamagedFilesGiveTheReadersAlert).
TEST_F(TextureManager, OutsidePicturesThatCannotBeUsedFailLikeMissingOnes)
{
    std::vector<unsigned> noise(16 * 16 * 3);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = (unsigned)(i * 37 % 251);
    const std::string png = fixture_png(png_of(16, 16, 2, 8, noise));
    ASSERT_GT(png.size(), 180u);
    std::string bmp = fixture_bmp(2, 2, std::vector<uint8_t>(12, 5));
    bmp[10] = (char)0xf0; // pixel data beyond the end of the file
    const struct {
        const char* file;
        std::string bytes;
        const char* why;
    } cases[] = {
        {"cut.png", png.substr(0, 90), "PNG error!"},
        {"photo.png", std::string("\xff\xd8\xff\xe0\0\x10JFIF\0\x01\x01", 13) + png,
         "PING-FILE ERROR!"},
        {"wide.png", fixture_png(png_of(2048, 4, 0, 8, std::vector<unsigned>(2048 * 4, 1))),
         "value: 2048"},
        {"tall.bmp", fixture_bmp(2, 1040, std::vector<uint8_t>(2 * 1040 * 3, 1)), "value: 1040"},
        {"far.bmp", bmp, "Bitmap file is cut short!"},
    };
    xer.open(dir.path() + "Log.txt");
    int n = 0;
    for (tex_fail_mode mode : {tex_fail_scenery, tex_fail_aircraft}) {
        for (bool background : {false, true}) {
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(c.file) + " mode " + std::to_string(mode) +
                             (background ? " background" : ""));
                tman.reset_scene_load_fail();
                tman.reset_plane_load_fail();
                const std::string name = std::to_string(n++) + c.file;
                put(name, c.bytes);
                int slot;
                if (background) {
                    // As a deferred load leaves a slot: registered, not read yet.
                    slot = 100 + n;
                    tman.load_texture(tex_fail_quiet, slot, 1, tex_load_now, "blank-" + name);
                    tman.refs[slot].path = name;
                    tman.refs[slot].fail = mode;
                    tman.refs[slot].load_time = tex_load_deferred;
                    tman.bkgnd_cursor = 0;
                    CountingFinisher task;
                    ASSERT_EQ(tman.load_scenery_async_register(&task), 1);
                    EXPECT_EQ(tman.load_scenery_async_work(), 0);
                    tman.load_scenery_async_finalize();
                } else {
                    slot = tman.load_texture(mode, 0, 1, tex_load_now, name);
                }
                EXPECT_EQ(tman.refs[slot].tex_name, (unsigned)tex_slot_placeholder);
                EXPECT_EQ(mode == tex_fail_scenery ? tman.has_scene_load_fail()
                                                   : tman.has_plane_load_fail(),
                          1);
                xer.flush();
                const std::string log = TempDir::read(dir.path() + "Log.txt");
                const std::string line = "WARNING: we are missing the texture: " + name + ".";
                const size_t at = log.find(line);
                ASSERT_NE(at, std::string::npos);
                const std::string rest = log.substr(at, log.find('\n', at) - at);
                EXPECT_NE(rest.find("It can't be used: "), std::string::npos) << rest;
                EXPECT_NE(rest.find(c.why), std::string::npos) << rest;
            }
        }
    }
    xer.close();
}

// A user's load of a picture too large for a texture warns, naming it, and
// fails like an undecodable one.
TEST_F(TextureManager, UserLoadOfAnOversizedPictureWarns)
{
    put("wide.png", fixture_png(png_of(2048, 4, 0, 8, std::vector<unsigned>(2048 * 4, 1))));
    int undecodable = 0;
    const int slot =
        tman.load_user_texture(tex_fail_quiet, 1, tex_load_now, "wide.png", &undecodable);
    EXPECT_EQ(undecodable, 1);
    EXPECT_EQ(tman.refs[slot].tex_name, (unsigned)tex_slot_placeholder);
}

// The GL driver runs threads of its own: each death test runs in a fresh
// copy of the test program.
class TextureManagerDeathTest : public TextureManager
{
  protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        TextureManager::SetUp();
    }
};

TEST_F(TextureManagerDeathTest, MissingInstallationFileIsFatal)
{
    EXPECT_EXIT(tman.load_texture(tex_fail_fatal, 10, 1, tex_load_now, "Resources:gone.png"),
                testing::ExitedWithCode(1), "Trying to load a texture that you do not have!");
}

// Damaged files from third-party scenery end in the reader's alert, never in
// a crash or a read outside the file.
TEST_F(TextureManagerDeathTest, DamagedFilesGiveTheReadersAlert)
{
    std::string png = fixture_png(png_of(16, 16, 2, 8, std::vector<unsigned>(16 * 16 * 3, 7)));
    put("cut.png", png.substr(0, png.size() / 2));
    std::string bmp = fixture_bmp(2, 2, std::vector<uint8_t>(12, 5));
    bmp[10] = (char)0xf0; // pixel data beyond the end of the file
    put("far.bmp", bmp);
    put("short.bmp", bmp.substr(0, 30));
    EXPECT_EXIT(tman.load_texture(tex_fail_quiet, 10, 1, tex_load_now, "cut.png"),
                testing::ExitedWithCode(1), "PNG Read Error, overran end of buffer!");
    EXPECT_EXIT(tman.load_texture(tex_fail_quiet, 10, 1, tex_load_now, "far.bmp"),
                testing::ExitedWithCode(1), "Bitmap file is cut short!");
    EXPECT_EXIT(tman.load_texture(tex_fail_quiet, 10, 1, tex_load_now, "short.bmp"),
                testing::ExitedWithCode(1), "Bitmap file is cut short!");
}

// A BMP header may claim any width: near 2^31 the size is refused by its
// alert before any scaling arithmetic.
TEST_F(TextureManagerDeathTest, HugeWidthsAreRefusedBeforeScaling)
{
    for (int type : {tex_type_texture, tex_type_bitmap}) {
        for (int w : {2147483520, 2147483600, 2147483647}) {
            int iw, ih, tw, th, ox, oy;
            EXPECT_EXIT(get_scale("huge.bmp", 10, type, 0, w, 4, &iw, &ih, &tw, &th, &ox, &oy, 3),
                        testing::ExitedWithCode(1),
                        "Trying to create a texture either less than 1 or greater than 1024!")
                << w;
            EXPECT_EXIT(get_scale("huge.bmp", 10, type, 0, 4, w, &iw, &ih, &tw, &th, &ox, &oy, 3),
                        testing::ExitedWithCode(1),
                        "Trying to create a texture either less than 1 or greater than 1024!")
                << w;
        }
    }
}

// [SECTION] Binding

TEST_F(TextureManager, RepeatedBindMakesNoGlCallUntilReset)
{
    put("a.png", png_of(1, 1, 2, 8, {1, 2, 3}));
    ASSERT_EQ(tman.load_texture(tex_fail_quiet, 20, 1, tex_load_now, "a.png"), 20);
    tman.bind_ref(20, 0, 0);
    ASSERT_EQ(bound_texture(), 20);
    glBindTexture(GL_TEXTURE_2D, 0); // behind the manager's back
    tman.bind_ref(20, 0, 0);
    EXPECT_EQ(bound_texture(), 0); // no call was made
    tman.reset_bind();
    tman.bind_ref(20, 0, 0);
    EXPECT_EQ(bound_texture(), 20);

    // A unit above 0 is bound there, and unit 0 is selected again.
    tman.bind_ref(20, 1, 0);
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE0);
    glActiveTexture(GL_TEXTURE1);
    EXPECT_EQ(bound_texture(), 20);
    glActiveTexture(GL_TEXTURE0);
}

// Mode 1 depends on the bound texture's format, so binding another texture
// with mode 1 applies the combiner again.
TEST_F(TextureManager, CombinerModeFollowsTheTexture)
{
    put("a.png", png_of(1, 1, 6, 8, {1, 2, 3, 4}));
    put("b.png", png_of(1, 1, 6, 8, {5, 6, 7, 8}));
    tman.load_texture(tex_fail_quiet, 20, 2, tex_load_now, "a.png");
    tman.load_texture(tex_fail_quiet, 22, 2, tex_load_now, "b.png");
    GLint mode = 0;
    tman.bind_ref(20, 0, 1);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    EXPECT_EQ(mode, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    tman.bind_ref(22, 0, 1);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    EXPECT_EQ(mode, GL_COMBINE);

    // Mode 4 sets its constant colour and interpolates by the previous alpha.
    tman.bind_ref(22, 0, 4);
    GLfloat k[4] = {0, 0, 0, 0};
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, k);
    EXPECT_FLOAT_EQ(k[3], 0.9f);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_COMBINE_RGB, &mode);
    EXPECT_EQ(mode, GL_INTERPOLATE);
}

// The soft-borders plot flag sharpens the alpha of modes 8 and 10 only.
TEST_F(TextureManager, SoftBordersScaleTheAlphaOfModes8And10)
{
    put("a.png", png_of(1, 1, 6, 8, {1, 2, 3, 4}));
    tman.load_texture(tex_fail_quiet, 20, 2, tex_load_now, "a.png");
    static const struct {
        int soft, mode;
        float scale;
    } cases[] = {
        {0, 8, 1.0f}, {1, 8, 4.0f}, {1, 10, 4.0f}, {1, 9, 1.0f}, {0, 10, 1.0f},
    };
    state_guard keep(stg.plot_soft);
    for (const auto& c : cases) {
        stg.plot_soft = c.soft;
        tman.reset_bind();
        tman.bind_ref(20, 0, c.mode);
        GLfloat scale = 0;
        glGetTexEnvfv(GL_TEXTURE_ENV, GL_ALPHA_SCALE, &scale);
        EXPECT_EQ(scale, c.scale) << "soft " << c.soft << " mode " << c.mode;
    }
}

// Unloading a bound slot forgets it in the bind cache: GL has unbound the
// deleted texture, and the next upload into the same slot number must go to
// that slot's texture, not to texture 0.
TEST_F(TextureManager, UnloadForgetsTheBoundSlot)
{
    put("a.png", png_of(1, 1, 2, 8, {1, 2, 3}));
    put("b.png", png_of(1, 1, 2, 8, {40, 50, 60}));
    ASSERT_EQ(tman.load_texture(tex_fail_quiet, 30, 1, tex_load_now, "a.png"), 30);
    tman.bind_ref(30, 0, 0);
    tman.unload_texture(30);
    EXPECT_EQ(tman.refs[30].load_type, tex_type_free);
    ASSERT_EQ(tman.load_texture(tex_fail_quiet, 30, 1, tex_load_now, "b.png"), 30);
    EXPECT_EQ(texels(30), (std::vector<int>{40, 50, 60, 255}));
    EXPECT_TRUE(texels(0).empty()); // texture 0 got nothing

    // Slots beyond the records were never loaded: nothing happens to them
    // (the sanitizers watch the records).
    const size_t records = tman.refs.size();
    for (int slot : {(int)records, (int)records + 500, -1})
        tman.unload_texture(slot);
    EXPECT_EQ(tman.refs.size(), records);
}

// [SECTION] Background loading and writers

// The background task's protocol: nothing to do gives 0 and moves the cursor
// to the end; a deferred slot is read and uploaded in two steps, and any
// other load first asks the pending one to finish (a scratch-image load does
// not, as it shares nothing with a file read).
TEST_F(TextureManager, BackgroundProtocol)
{
    CountingFinisher task;
    EXPECT_EQ(tman.load_scenery_async_register(&task), 0);
    EXPECT_EQ(tman.bkgnd_cursor, (int)tman.refs.size());
    EXPECT_EQ(tman.num_remaining_async_texes(), 0);
    EXPECT_EQ(tman.finisher, nullptr);

    put("a.png", png_of(1, 1, 2, 8, {70, 0, 0}));
    put("b.png", png_of(1, 1, 2, 8, {80, 0, 0}));
    int slot = tman.load_texture(tex_fail_quiet, 0, 1, tex_load_now, "a.png");
    tman.refs[slot].load_time = tex_load_deferred; // as a deferred load would leave it
    tman.bkgnd_cursor = 0;
    EXPECT_EQ(tman.num_remaining_async_texes(), 1);
    ASSERT_EQ(tman.load_scenery_async_register(&task), 1);
    EXPECT_EQ(async_vars.slot, slot);

    tman.load_texture(tex_fail_quiet, 40, 1, tex_load_now, "b.png");
    EXPECT_EQ(task.calls, 1);
    scratch_dx = scratch_dy = 2;
    tman.load_texture(tex_fail_quiet, 42, 1, tex_load_now, "scratch_array-test");
    EXPECT_EQ(task.calls, 1);

    EXPECT_EQ(tman.load_scenery_async_work(), 2); // read from a PNG
    tman.load_scenery_async_finalize();
    EXPECT_EQ(tman.finisher, nullptr);
    EXPECT_EQ(tman.refs[slot].load_time, tex_load_now);
    EXPECT_EQ(texels(slot)[0], 70);
}

// The writers put their files in the install folder; the readers read them back.
TEST_F(TextureManager, WritersRoundTripThroughTheInstallFolder)
{
    put("shots/keep.txt", "");
    const unsigned char px[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    memcpy(scratch_array, px, sizeof(px));
    write_bmp_to_disk("shots:pic.xyz", 3, 2);
    write_png_to_disk("shots:pic2.png", 3, 2, 3);
    EXPECT_EQ(TempDir::read(dir.path() + "shots/pic.bmp").size(), 54u + 2 * 12);

    int iw, ih, tw, th;
    memset(scratch_array, 0, sizeof(px));
    ASSERT_EQ(load_bmp_into_scratch("shots:pic.bmp", 0, tex_type_bitmap, 1, 3, &iw, &ih, &tw, &th),
              1);
    EXPECT_EQ(std::vector<int>(scratch_array, scratch_array + 9), std::vector<int>(px, px + 9));
    EXPECT_EQ(std::vector<int>(scratch_array + 1024 * 3, scratch_array + 1024 * 3 + 9),
              std::vector<int>(px + 9, px + 18));
    unsigned char bytes = 3;
    ASSERT_EQ(load_png_into_scratch("shots:pic2.png", 0, tex_type_bitmap, 1, bytes, 0, &iw, &ih,
                                    &tw, &th),
              1);
    EXPECT_EQ(std::vector<int>(scratch_array + 1024 * 3, scratch_array + 1024 * 3 + 9),
              std::vector<int>(px + 9, px + 18));
}
