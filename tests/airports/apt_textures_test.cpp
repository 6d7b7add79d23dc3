// The pictures of airport parts: one file name per slot, and their loading
// from a copy of the demo folder's airport pictures.
#include "airports/apt_textures.h"

#include "airports/apt_layers.h"
#include "foundation/window_state.h"
#include "gfx/extensions.h"
#include "gfx/gl_state.h"
#include "gfx/texture_manager.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

namespace
{

TEST(AirportTextures, EverySlotHasAPictureOfItsOwn)
{
    // Slots 0 and 138 sit just outside the run of 1 to 137 and answer with an empty name; the snow
    // at 324 stands apart from that run.
    const struct {
        int slot;
        const char* file;
    } cases[] = {
        {1, "blast_pad_asphalt.png"},
        {3, "asphalt_displaced_first.png"},
        {4, "concrete_displaced_first.png"},
        {15, "asphalt_letter_L.png"},
        {22, "concrete_letter_none.png"},
        {39, "asphalt_number_09.png"},
        {94, "concrete_number_36.png"},
        {108, "concrete_touchdown_6.png"},
        {110, "concrete_fill.png"},
        {112, "shoulder_2.png"},
        {113, "asphalt_fill_marked.png"},
        {119, "snow_fill.png"},
        {120, "grass_pavement.png"},
        {129, "helipad_snow.png"},
        {130, "grass_end.png"},
        {135, "wear.png"},
        {136, "signs.png"},
        {137, "signs_lit.png"},
        {324, "snow.png"},
        {0, ""},
        {138, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(APT_texture_file(c.slot), c.file) << c.slot;
    // Slots 1 to 137 and the snow, each under a name of its own.
    std::set<std::string> names;
    const std::vector<int> slots = APT_texture_slots();
    EXPECT_EQ(slots.size(), 138u);
    for (int slot : slots) {
        EXPECT_FALSE(APT_texture_file(slot).empty()) << slot;
        names.insert(APT_texture_file(slot));
    }
    // A set drops repeats, so equal sizes mean that no two slots share a file.
    EXPECT_EQ(names.size(), slots.size());
    EXPECT_EQ(APT_texture_path(39), "Resources:bitmaps:world:airport:asphalt_number_09.png");
}

// A copy of the demo folder's airport pictures as the install folder, with
// a GL context for the textures.
class AirportTextureLoad : public testing::Test
{
  protected:
    void SetUp() override
    {
        dir.copy_from_demo("Resources/bitmaps/world/airport");
        // The old tex_res is saved before it is changed and before the assert below: if that
        // assert ends SetUp early, TearDown still runs and restores it.
        kept_.save(mnw.tex_res);
        mnw.tex_res = 5;
        ASSERT_TRUE(gl.ok());
        glExt.init_extensions();
        // Each test gets a GL context of its own, so state and texture records kept from an
        // earlier one no longer apply and are cleared before loading.
        OGL_forget_state();
        tman = tman_class();
        tex_hash.clear();
    }
    void TearDown() override
    {
        // The textures lived in this test's context.
        tman = tman_class();
        tex_hash.clear();
        OGL_forget_state();
        kept_.restore();
    }
    // Members are built in this order and destroyed in reverse. The install folder takes its path
    // from dir, so dir must come first, and it outlives install.
    TempDir dir;
    ScopedInstallFolder install{dir.path()};
    TestGLContext gl{32, 32};
    state_guard kept_;
};

TEST_F(AirportTextureLoad, EveryPictureLoadsOnceIntoItsSlot)
{
    REN_airport_load_textures();
    EXPECT_EQ(tman.has_instl_load_fail(), 0);
    for (int slot : APT_texture_slots()) {
        // A failed ASSERT ends the test here, where the next line would otherwise index past the
        // end of refs.
        ASSERT_LT((size_t)slot, tman.refs.size());
        const tman_class::ref_dat_struct& r = tman.refs[(size_t)slot];
        EXPECT_EQ(r.path, APT_texture_path(slot)) << slot;
        // A loaded picture's GL texture name is its slot number, so drawing code can bind by slot.
        EXPECT_EQ(r.tex_name, (unsigned)slot) << slot;
        EXPECT_EQ(r.load_time, tex_load_now) << slot;
        EXPECT_EQ(r.fail, tex_fail_instrument) << slot;
    }
    // Tiles and wear never repeat; shoulders, pads and pavements do.
    for (int slot : {11, 39, 113, 119, 130, tex_slot_apt_wear})
        EXPECT_TRUE(tman.refs[(size_t)slot].flags & tex_flag_clamp) << slot;
    for (int slot :
         {tex_slot_apt_blast_asphalt, 109, tex_slot_apt_shoulder_1, 120, tex_slot_apt_snow})
        EXPECT_FALSE(tman.refs[(size_t)slot].flags & tex_flag_clamp) << slot;
    EXPECT_EQ(tman.refs[tex_slot_apt_signs].image_w, 1024);
    EXPECT_EQ(tman.refs[tex_slot_apt_signs].image_h, 128);
    // The second load must find the slots already filled and upload nothing, which leaves the
    // serial as it was.
    const unsigned uploads = tex_upload_serial;
    REN_airport_load_textures();
    EXPECT_EQ(tex_upload_serial, uploads);
}

TEST_F(AirportTextureLoad, AMissingPictureOnlyRaisesTheFlag)
{
    // Only the temporary copy loses the file, after SetUp has copied it and before the load looks
    // for it.
    std::filesystem::remove(dir.path() + "Resources/bitmaps/world/airport/signs_lit.png");
    REN_airport_load_textures();
    EXPECT_EQ(tman.has_instl_load_fail(), 1);
    EXPECT_EQ(tman.has_scene_load_fail(), 0);
    // The slot without a picture gets the placeholder's texture name, where a loaded slot has its
    // own number.
    EXPECT_EQ(tman.refs[tex_slot_apt_signs_lit].tex_name, (unsigned)tex_slot_placeholder);
    // The rest loaded.
    EXPECT_EQ(tman.refs[tex_slot_apt_signs].tex_name, (unsigned)tex_slot_apt_signs);
    EXPECT_EQ(tman.refs[tex_slot_apt_snow].tex_name, (unsigned)tex_slot_apt_snow);
}

} // namespace
