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
#include "env_load_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

class BadPicture : public AssetFolderTest
{
};

class BadTilePicture : public EnvLoadTest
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

// The two pictures that can't be decoded: cut after 90 bytes, and a JPEG's
// start before a PNG under a ".png" name.
struct bad_picture {
    const char* name;
    std::string bytes;
};
std::vector<bad_picture> bad_pictures()
{
    const std::string png = noisy_png();
    return {{"cut", png.substr(0, 90)},
            {"jpeg", std::string("\xff\xd8\xff\xe0\0\x10JFIF\0", 11) + png}};
}

} // namespace

TEST_F(BadPicture, EveryReaderTakesItAsAMissingPicture)
{
    ASSERT_GT(noisy_png().size(), 200u);
    const std::vector<bad_picture> pictures = bad_pictures();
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

// The tile loaders: a DSF tile whose definitions name such a picture (image
// terrain, a terrain definition, an object, a draped polygon, a beach) and an
// ENV tile whose custom terrain texture is one. Each tile loads, each picture
// is logged as missing with why, and its slot shows the placeholder.
TEST_F(BadTilePicture, TileLoadersTakeItAsAMissingPicture)
{
    const std::string pkg = test_package;
    for (const bad_picture& pic : bad_pictures()) {
        SCOPED_TRACE(pic.name);
        const std::string f = std::string(pic.name) + "/";
        // The DSF tile's definitions, each naming its own picture.
        const struct {
            const char* file;
            const char* text;
            const char* picture;
        } defs[] = {
            {"images/pic.png", nullptr, "images/pic.png"},
            {"t.ter", "A\n800\nTERRAIN\n\nBASE_TEX ter.png\n", "ter.png"},
            {"t.obj", "A\n800\nOBJ\n\nTEXTURE obj.png\n", "obj.png"},
            {"t.pol", "A\n850\nDRAPED_POLYGON\nTEXTURE pol.png\nSCALE 10 10\n", "pol.png"},
            {"t.bch", "A\n800\nBEACH\nBASE_TEX bch.png\nSIZE_X 5\n", "bch.png"},
        };
        for (const auto& d : defs) {
            dir.write(pkg + f + d.picture, pic.bytes);
            if (d.text) dir.write(pkg + f + d.file, d.text);
        }
        DSF_ComposeTile t;
        t.terrain = {f + "images/pic.png", f + "t.ter"};
        t.objects = {f + "t.obj"};
        t.polygons = {f + "t.pol", f + "t.bch"};
        t.patches = {whole_tile_patch(0, 1, 7), whole_tile_patch(1, 1, 7)};
        t.placed = {{0, -117.5, 34.5, 0}};

        // The ENV tile with its custom texture.
        dir.write(pkg + "custom terrain textures/" + f + "rocks.png", pic.bytes);
        ENV_ComposeTile env = tile();
        env.ter[(size_t)vertex(40, 50)] = ENV_TerrainCode(1, 0, 1, 4, 1000);
        env.custom_names = {f + "rocks"};

        tman.reset_scene_load_fail();
        const size_t before = log().size();
        deg.reset(new REN_degree);
        deg->lat = 34;
        deg->lon = -118;
        ASSERT_EQ(load(t), 2) << log().substr(before);
        for (REN_layer* l : layers())
            xdl_finalize_group(l->group);
        deg.reset(new REN_degree);
        deg->lat = 34;
        deg->lon = -118;
        ASSERT_EQ(load_env(env), 2) << log().substr(before);
        const std::string said = log().substr(before);

        std::vector<std::string> paths;
        for (const auto& d : defs)
            paths.push_back(pkg + f + d.picture);
        paths.push_back(pkg + "custom terrain textures/" + f + "rocks.png");
        for (const std::string& path : paths) {
            SCOPED_TRACE(path);
            EXPECT_NE(
                said.find("WARNING: we are missing the texture: " + path + ". It can't be used: P"),
                std::string::npos)
                << said;
            const int slot = slot_of(path);
            ASSERT_NE(slot, 0);
            EXPECT_EQ(tman.refs[(size_t)slot].tex_name, (unsigned)tex_slot_placeholder);
        }
        EXPECT_EQ(tman.has_scene_load_fail(), 1);
        EXPECT_EQ(said.find("***Error with scenery file"), std::string::npos) << said;
        EXPECT_TRUE(alerts().empty());
    }
}
