// Every reader of a scenery or definition file that names a picture, given a
// picture that can't be decoded (cut short, or a JPEG under a ".png" name):
// the program goes on, the fault is logged with the file, and the slot shows
// the placeholder as for a missing picture. The editors' documents (forest,
// facade) are the user's loads: their readers warn and refuse the file.

#include "assets/beach.h"
#include "assets/facade_file.h"
#include "assets/feature_defs.h"
#include "assets/forest_file.h"
#include "assets/obj_model.h"
#include "assets/road_def.h"
#include "gfx/image_io.h"
#include "gfx/texture_manager.h"
#include "scenery/terrain_def.h"

#include "asset_folder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

class BadPicture : public AssetFolderTest
{
};

// A PNG large enough that 90 bytes hold only its start.
std::string noisy_png()
{
    std::vector<unsigned char> noise(64 * 64 * 3);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = (unsigned char)(i * 37 % 251);
    std::string png;
    IMG_write_png(noise.data(), 64, 64, 3, &png);
    return png;
}

} // namespace

TEST_F(BadPicture, EveryReaderTakesItAsAMissingPicture)
{
    const std::string png = noisy_png();
    ASSERT_GT(png.size(), 200u);
    const struct {
        const char* name;
        std::string bytes;
    } pictures[] = {
        {"cut", png.substr(0, 90)},
        {"jpeg", std::string("\xff\xd8\xff\xe0\0\x10JFIF\0", 11) + png},
    };
    // Each reader: its file's name, its text naming "pic.png", the read
    // (true when it took the file), and whether it is a user's load.
    const struct {
        const char* file;
        const char* text;
        std::function<bool(const std::string&)> read;
        bool user;
    } readers[] = {
        {"t.ter", "A\n800\nTERRAIN\n\nBASE_TEX pic.png\n",
         [](const std::string& p) {
             terrain_info_struct info;
             return io_read_terrain(p, info) == 1;
         },
         false},
        {"t.net",
         "A\n800\nROADS\n\nTEXTURE 0 pic.png\nROAD_TYPE 1 12 30 0 1 1 1\nSEGMENT 0 1000 0 0 0 "
         "1 0 1\n",
         [](const std::string& p) {
             RoadDef_t def;
             return def.ReadFromDef(-118, 34, p.c_str()) == 1;
         },
         false},
        {"t.obj", "A\n800\nOBJ\n\nTEXTURE pic.png\nTEXTURE_LIT pic_lit.png\n",
         [](const std::string& p) { return build_obs(p, 0, 0, 0) != nullptr; }, false},
        {"t.bch", "A\n800\nBEACH\nBASE_TEX pic.png\nSIZE_X 5\n",
         [](const std::string& p) {
             BeachDef_t def;
             return LoadBeachDef(p, def) == 1;
         },
         false},
        {"t.pol", "A\n850\nDRAPED_POLYGON\nTEXTURE pic.png\nSCALE 10 10\n",
         [](const std::string& p) {
             REN_draped_poly_def def;
             return REN_read_draped_poly(-118, 34, p, def) == 1;
         },
         false},
        {"t.for", "A\n800\nFOREST\nTEXTURE pic.png\nLOD 5\n",
         [](const std::string& p) {
             forest_info_struct f;
             return io_read_forest(p, f) == 1;
         },
         true},
        {"t.fac", "A\n800\nFACADE\nTEXTURE pic.png\nWALL 0 10\nLOD 0 100\n",
         [](const std::string& p) {
             FacadeObj_t f;
             return ReadFacadeObjFile(p.c_str(), f) == 1;
         },
         true},
    };
    int n = 0;
    for (const auto& pic : pictures) {
        for (const auto& r : readers) {
            SCOPED_TRACE(std::string(r.file) + " with a " + pic.name + " picture");
            const std::string folder = "defs" + std::to_string(n++) + "/";
            dir.write(folder + "pic.png", pic.bytes);
            dir.write(folder + "pic_lit.png", pic.bytes);
            dir.write(folder + r.file, r.text);
            tman.reset_scene_load_fail();
            const size_t before = log().size();
            const bool took = r.read(folder + r.file);
            const std::string said = log().substr(before);
            // The picture is named, with why it can't be used.
            EXPECT_NE(said.find(folder + "pic.png"), std::string::npos) << said;
            if (r.user) {
                EXPECT_FALSE(took);
                continue;
            }
            EXPECT_TRUE(took);
            EXPECT_NE(said.find("It can't be used: P"), std::string::npos) << said;
            EXPECT_EQ(tman.has_scene_load_fail(), 1);
            const auto slot = tex_hash.find(folder + "pic.png");
            ASSERT_NE(slot, tex_hash.end());
            EXPECT_EQ(tman.refs[(size_t)slot->second].tex_name, (unsigned)tex_slot_placeholder);
        }
    }
}
