// Object files of the three versions read into cached models; the cull
// sphere, the default far distance, textures, named lights and the files
// that are refused.

#include "assets/obj_model.h"

#include "foundation/alert.h"
#include "foundation/globals.h"
#include "foundation/window_state.h"
#include "gfx/extensions.h"
#include "gfx/gl_state.h"
#include "gfx/texture_manager.h"
#include "lights/light_defs.h"
#include "packages/scenery_packages.h"
#include "platform/install.h"
#include "asset_folder.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>

namespace
{

// A private install folder with objects in "objects/", a texture manager
// on a GL context of its own, an empty object cache and light table.
class ObjModel : public AssetFolderTest
{
  protected:
    void SetUp() override
    {
        AssetFolderTest::SetUp();
        // A fatal failure inside the base SetUp only returns from that function, so it has to be
        // asked about here, before the folder is written to.
        if (HasFatalFailure()) return;
        // The default far distance depends on the window width: CullSphereAndDefaultFarDistance
        // expects half of this, 512, as a factor. Changing it changes the numbers there.
        mnw.x_res = 1024;
        png = test_png(200, 100, 50);
        // The headers v7 and v2 below name the texture "card", so this file must be in place
        // before a test loads an object that starts with one of them.
        dir.write("objects/card.png", png);
    }
    void TearDown() override
    {
        AssetFolderTest::TearDown();
        // These globals outlive the fixture, so they go back to 0 here; otherwise the next test
        // would start with this one's window width and logging.
        mnw.x_res = 0;
        mnw.obj_log = 0;
    }
    // Writes text as objects/name and loads it.
    obj_mod_struct* load(const std::string& name, const std::string& text, int reload = 0)
    {
        // The file is written with a slash path but loaded and cached under the colon path, so
        // lookups in vec_mod_index need "objects:" + name. Without reload, a name that is already
        // cached gives back the old model and the new text is not read; a test therefore uses a
        // fresh name, or one whose earlier file was refused and so never cached.
        dir.write("objects/" + name, text);
        return build_obs("objects:" + name, 0, 0, reload);
    }
    std::string png;
};

const char* v8 = "A\n800\nOBJ\n\n";
const char* v7 = "A\n700\nOBJ\n\ncard\n";
const char* v2 = "I\n2 version\n\ncard\n";

// The vertex data of a model, wherever it lives.
std::vector<float> pool_data(obj_mod_struct* m)
{
    // The pool is one run of floats: 8 for each textured vertex (position, normal, texture
    // coordinates), then 6 for each line vertex (position, colour). They are copied out before
    // done_pool_data, as the pointer is only used between the fetch and that call.
    float* p = m->pool.fetch_pool_data();
    std::vector<float> out(p, p + 8 * m->pool.num_st + 6 * m->pool.num_rgb);
    m->pool.done_pool_data(p);
    return out;
}

// The command list of one level as text: "op p0 p1 ..." with the int
// parameters of the draw and animation opcodes as ints.
std::string commands(const obj_lod_struct& lod)
{
    std::string s;
    for (const vec_act_struct& c : lod.cmds) {
        s += std::to_string(c.op);
        // Parameters share storage between int and float, so the opcode decides how they are read;
        // an int printed through %g would come out as nonsense. obj_op_setup_lines lies inside the
        // range but is left out, so that it prints with no parameters.
        const bool ints =
            c.op >= obj_op_tris && c.op <= obj_op_anim_show && c.op != obj_op_setup_lines;
        // How many parameters are printed for an opcode: four for 1, 2, 5 and 6, one for 7, 12 and
        // 14, two for the int opcodes below 26 and one from 26 on, none for the others. Thus a
        // draw of six indices from the start reads "20 0 6;" and a bare state change "19;". The
        // expected strings in the tests hold these numbers, so renumbering the opcodes means
        // changing them too.
        int used = c.op <= 2 || c.op == 5 || c.op == 6       ? 4
                   : (c.op == 7 || c.op == 12 || c.op == 14) ? 1
                   : ints                                    ? (c.op >= 26 ? 1 : 2)
                                                             : 0;
        for (int i = 0; i < used; ++i) {
            char buf[32];
            if (ints)
                snprintf(buf, sizeof buf, " %d", c.p[i].i);
            else
                snprintf(buf, sizeof buf, " %g", c.p[i].f);
            s += buf;
        }
        s += ";";
    }
    return s;
}

} // namespace

TEST_F(ObjModel, EachVersionReadsTheSameCard)
{
    // A square card with a line below a light, in each version's own words.
    obj_mod_struct* m[3];
    const char* files[3] = {"card_v8.obj", "card_v7.obj", "card_v2.obj"};
    for (int i = 0; i < 3; ++i) {
        // The fixture files live in the test data folder, while build_obs reads from the private
        // install folder, so each is copied across first.
        dir.write(std::string("objects/") + files[i],
                  TempDir::read(testdata_path(std::string("obj/") + files[i])));
        m[i] = build_obs(std::string("objects:") + files[i], 0, 0, 0);
        ASSERT_NE(m[i], nullptr) << files[i];
    }
    // Four textured vertices of 8 floats and two line vertices of 6, 44 in total. The normals are
    // (0, 0, -1) and the line's colour is (0, 1, 0.5).
    const std::vector<float> want_pool = {
        1, 0, 0, 0, 0,    -1, 1, 0, //
        1, 1, 0, 0, 0,    -1, 1, 1, //
        0, 1, 0, 0, 0,    -1, 0, 1, //
        0, 0, 0, 0, 0,    -1, 0, 0, //
        0, 0, 0, 1, 0.5f, 0,        //
        0, 2, 0, 1, 0.5f, 0,
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(files[i]);
        EXPECT_EQ(m[i]->pool.num_st, 4);
        EXPECT_EQ(m[i]->pool.num_rgb, 2);
        // The data sits in a buffer object exactly when the context offers them; pool_data reads
        // it either way.
        EXPECT_EQ(m[i]->pool.vbo != 0, glExt.vbo_avail != 0);
        std::vector<float> got = pool_data(m[i]);
        // Fatal, because the loop below uses the same k for both vectors.
        ASSERT_EQ(got.size(), want_pool.size());
        for (size_t k = 0; k < got.size(); ++k)
            EXPECT_FLOAT_EQ(got[k], want_pool[k]) << k;
        // Six indices make the card's two triangles, the last two make the line. Line indices
        // count from 0 among the line vertices, not on from the textured ones, which is why the
        // line is 0, 1 and not 4, 5.
        EXPECT_EQ(m[i]->indices, (std::vector<int>{0, 1, 2, 0, 2, 3, 0, 1}));
        ASSERT_EQ(m[i]->lods.size(), 1u);
        // Triangles, the line untextured, the light, then back to texturing.
        EXPECT_EQ(commands(m[i]->lods[0]), "19;20 0 6;18;22;23 6 2;25 0 1;15;");
        ASSERT_EQ(m[i]->lights.size(), 1u);
        const REN_lightinfo& l = m[i]->lights[0];
        EXPECT_EQ(l.kind, light_kind_custom);
        const float want_words[9] = {0.5f, 3, 0, 0, 0, 0, 1, 1, 0.5f}; // words 1 to 9
        // Words are numbered from 1 and the array from 0, so w[0] is word 1 and the failure
        // message adds 1.
        for (int w = 0; w < 9; ++w)
            EXPECT_FLOAT_EQ(l.w[w], want_words[w]) << "word " << w + 1;
        EXPECT_TRUE(m[i]->detached_lights.empty());
        EXPECT_TRUE(m[i]->anims.empty());
        // The three files must share one texture slot. The two checks after it rule out the ways
        // this could hold by accident: slot 0, which means no texture, and the placeholder, which
        // a missing file gets.
        EXPECT_EQ(m[i]->tex_day, m[0]->tex_day);
        EXPECT_GT(m[i]->tex_day, 0);
        EXPECT_NE(m[i]->tex_day, tex_slot_placeholder);
        // Box 0..1 x 0..3 (the light) x 0..0: centre and whole diagonal; a
        // lit object is seen from 16 km.
        EXPECT_FLOAT_EQ(m[i]->cull[0], 0.5f);
        EXPECT_FLOAT_EQ(m[i]->cull[1], 1.5f);
        EXPECT_FLOAT_EQ(m[i]->cull[3], std::sqrt(10.0f));
        // Far distances are kept squared: 16000 x 16000 = 256000000.
        EXPECT_FLOAT_EQ(m[i]->lods[0].far_sqr, 256000000.0f);
    }
}

TEST_F(ObjModel, CacheReadsAPathOnceAndReloadsInPlace)
{
    mnw.obj_log = 1;
    const std::string body = std::string(v8) + "POINT_COUNTS 1 0 0 0\nVT 0 0 0 0 1 0 0 0\n";
    obj_mod_struct* a = load("a.obj", body);
    ASSERT_NE(a, nullptr);
    // Changed on disk: the cache still answers with what it read.
    dir.write("objects/a.obj", std::string(v8) + "slung_load_weight 7\n");
    // The second and third arguments differ from those of the first load and the same model still
    // comes back, so they are not part of the cache key.
    EXPECT_EQ(build_obs("objects:a.obj", 1, 1, 0), a);
    EXPECT_EQ(a->weight, 0.0f);
    char addr[32];
    // The log message carries the model's address, so it is printed with %p here to build the same
    // text.
    snprintf(addr, sizeof addr, "%p", (void*)a);
    EXPECT_NE(log().find(std::string("We already have that object! Index=") + addr +
                         ", so we will use that index rather than re-loading the object."),
              std::string::npos)
        << log();
    EXPECT_NE(log().find("Will try to read the OBJ, path=objects:a.obj"), std::string::npos);

    // Another path is another model, even for the same bytes.
    obj_mod_struct* b = load("b.obj", body);
    EXPECT_NE(b, a);
    EXPECT_EQ(vec_mod_index.size(), 2u);

    // A reload reads again into the same model.
    EXPECT_EQ(build_obs("objects:a.obj", 0, 0, 1), a);
    // The pointer a is still good after the reload, so holders of a model need not be told. Its
    // old content is replaced, not added to: the new file declares no vertices and num_st drops
    // from 1 to 0.
    EXPECT_EQ(a->weight, 7.0f);
    EXPECT_EQ(a->pool.num_st, 0);

    // Not an object file: null, nothing cached.
    EXPECT_EQ(load("c.obj", "A\n800\nFACADE\n"), nullptr);
    EXPECT_EQ(build_obs("objects:none.obj", 0, 0, 0), nullptr);
    // Neither the refused file nor the missing one left an entry behind; only a.obj and b.obj are
    // there.
    EXPECT_EQ(vec_mod_index.size(), 2u);
}

TEST_F(ObjModel, LibraryLoadsTakeTheLibrarysFiles)
{
    const std::string body = std::string(v8) + "POINT_COUNTS 1 0 0 0\nVT 0 0 0 0 1 0 0 0\n";
    dir.write("Custom Scenery/Lib/a.obj", body);
    dir.write("Custom Scenery/Lib/b.obj", body);
    // Three parallel vectors with one entry per package, so they have to be set together and at
    // the same length.
    scenery_packages = {"Custom Scenery/Lib/"};
    package_problems = {0};
    package_is_custom = {1};
    // a.obj everywhere once, b.obj three times in the tile (10, 40) only,
    // and a file that is missing.
    const std::string lib = "A\n800\nLIBRARY\nEXPORT_RATIO 1 lib/x.obj a.obj\n"
                            "REGION_DEFINE r\nREGION_RECT 10 40 10 40\nREGION r\n"
                            "EXPORT_RATIO 3 lib/x.obj b.obj\nEXPORT lib/gone.obj gone.obj\n";
    DSF_ReadLibrary(0, "Custom Scenery/Lib/library.txt", (const unsigned char*)lib.data(),
                    lib.size());
    // Keeps the old ratio and puts it back at restore(), or at the end of the scope if an ASSERT
    // leaves the test early.
    state_guard ratio(randrat[0]);
    // The ratio picks among the weighted exports. With a.obj at weight 1 and b.obj at 3 the total
    // is 4, so a.obj has the first quarter: 0.0 lands on it, and 0.9 further down lands on b.obj.
    randrat[0] = 0.0f;
    obj_mod_struct* a = build_obs_lib("lib/x.obj", 0);
    ASSERT_NE(a, nullptr);
    // Loading by virtual name and loading by the real path meet in the same cache entry, so an
    // object used both ways is held once.
    EXPECT_EQ(a, build_obs("Custom Scenery/Lib/a.obj", 0, 0, 0));
    randrat[0] = 0.9f;
    obj_mod_struct* b = build_obs_lib("lib/x.obj", 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b, build_obs("Custom Scenery/Lib/b.obj", 0, 0, 0));
    // Outside the region only a.obj is offered.
    EXPECT_EQ(build_obs_lib_region(11, 40, "lib/x.obj", 0), a);
    EXPECT_EQ(build_obs_lib_region(10, 40, "lib/x.obj", 0), b);
    ratio.restore();

    // Starts with an entry in it to show that the call replaces the list and does not append to
    // it.
    weighted_list<obj_mod_struct*> all = {nullptr};
    EXPECT_EQ(build_obs_lib_multi("lib/x.obj", all), 2);
    weighted_list<obj_mod_struct*> a_b;
    a_b.add(a, 1);
    a_b.add(b, 3);
    EXPECT_EQ(all, a_b);
    // The name is exported but its file is missing: nothing is counted, and the list that held two
    // models comes back empty.
    EXPECT_EQ(build_obs_lib_multi("lib/gone.obj", all), 0);
    EXPECT_TRUE(all.empty());
    EXPECT_EQ(build_obs_lib("lib/gone.obj", 0), nullptr);
    EXPECT_EQ(build_obs_lib("lib/none.obj", 0), nullptr);
    EXPECT_EQ(build_obs_lib_region(10, 40, "lib/none.obj", 0), nullptr);
    // The library is read into global state, so it is emptied for the tests that follow.
    DSF_ClearLibrary();
}

TEST_F(ObjModel, CullSphereAndDefaultFarDistance)
{
    // The far distance of the cube, traced: 512 is half the window width, the size is 10, half of
    // it 5, and tan(22.5 degrees) is about 0.41421. So 512 * 5 / 0.41421 * 1.5 is about 9270.6 m,
    // and its square is about 85.94 million. The flat box goes through the same formula with 10 /
    // 7 as its size.
    struct Case {
        const char* body;
        // Centre and radius. In the last case the 3 x 4 box gives a diagonal of 5, and each
        // translation adds the distance from the origin of its farther end: (0, 6, 8) gives 10,
        // and of (1, 0, 0) and (0, 0, 2) the second gives 2. The sphere grows to 17 and its centre
        // stays put.
        float cull[4];
        float far_sqr;
    } cases[] = {
        // A single point: radius 10.
        {"POINT_COUNTS 1 0 0 3\nVT 2 3 4 0 1 0 0 0\nTRIS 0 3\n", {2, 3, 4, 10}, 0},
        // Nothing at all: all 0.
        {"ATTR_shade_flat\n", {0, 0, 0, 0}, 0},
        // 10 x 10 x 10 m in a 1024-pixel window.
        {"POINT_COUNTS 2 0 0 0\nVT 0 0 0 0 1 0 0 0\nVT 10 10 10 0 1 0 0 0\nATTR_shade_flat\n",
         {5, 5, 5, std::sqrt(300.0f)},
         85943639.0f},
        // Flat 10 x 0 x 10: the size is 10 / 7.
        {"POINT_COUNTS 2 0 0 0\nVT 0 0 0 0 1 0 0 0\nVT 10 0 10 0 1 0 0 0\nATTR_shade_flat\n",
         {5, 0, 5, std::sqrt(200.0f)},
         std::pow(512 * (10.0f / 7 * 0.5f) / std::tan(22.5f * (float)M_PI / 180) * 1.5f, 2.0f)},
        // The file's own LOD stays; translations of the first level widen the sphere.
        {"POINT_COUNTS 2 0 0 0\nVT 0 0 0 0 1 0 0 0\nVT 3 4 0 0 1 0 0 0\nATTR_LOD 0 100\n"
         "ANIM_begin\nANIM_trans 0 0 0 0 6 8 0 1 none\nANIM_trans 1 0 0 0 0 2 0 1 none\n"
         "ANIM_end\n",
         {1.5f, 2, 0, 5 + 10 + 2},
         10000},
    };
    // Numbers the file names, since the cache would answer a repeated name with the first case's
    // model.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        obj_mod_struct* m = load("s" + std::to_string(n++) + ".obj", std::string(v8) + c.body);
        ASSERT_NE(m, nullptr);
        float s[4];
        obj_get_cull_sphere(m, s);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(s[i], c.cull[i]) << i;
        ASSERT_EQ(m->lods.size(), 1u);
        // The tolerance is relative, one part in 100000, so the cases that expect 0 must give
        // exactly 0.
        EXPECT_NEAR(m->lods[0].far_sqr, c.far_sqr, c.far_sqr * 1e-5);
        EXPECT_EQ(obj_get_max_LOD_sqr(m), m->lods[0].far_sqr);
    }
}

TEST_F(ObjModel, AttributesOfTheModel)
{
    struct Case {
        const char* body;
        // 1950 comes back when the file sets no group or names an unknown one, as with "nowhere".
        // "objects" counts from 1950 as well, so -1 gives 1949, and 2147483647 would run past an
        // int and is held at INT_MAX.
        int group; // obj_get_group with 1950
        float weight;
        // State that a file changes and leaves changed is put back at the end of the level: a lone
        // "ATTR_poly_os 2" gives "14 2;14 0;". If the file has restored it itself, as ATTR_blend
        // does after ATTR_no_blend, nothing is added. ATTR_no_blend without a number means 0.5.
        const char* cmds;
    } cases[] = {
        {"ATTR_poly_os 2\n", 1947, 0, "14 2;14 0;"},
        {"ATTR_poly_os 0.9\n", 1950, 0, "14 0.9;14 0;"},
        {"ATTR_layer_group objects -1\n", 1949, 0, ""},
        {"ATTR_layer_group runways 2\n", 1902, 0, ""},
        {"ATTR_layer_group taxiways 0\n", 100, 0, ""}, // 0 and below count from the first
        {"ATTR_layer_group taxiways 1\n", 1001, 0, ""},
        {"ATTR_layer_group nowhere 3\n", 1950, 0, ""},
        // Past what a layer number holds: held at its ends.
        {"ATTR_poly_os 3000000000\n", INT_MAX, 0, "14 3e+09;14 0;"},
        {"ATTR_layer_group objects 2147483647\n", INT_MAX, 0, ""},
        {"ATTR_no_blend\nslung_load_weight 12.5\n", 1950, 12.5f, "12 0.5;13;"},
        {"ATTR_no_blend 0.25\nATTR_blend\n", 1950, 0, "12 0.25;13;"},
        {"ATTR_cockpit\nATTR_no_cockpit\nATTR_no_cull\nATTR_reset\n", 1950, 0, "16;15;10;11;"},
        {"smoke_black 1 2 3 4\nATTR_diffuse_rgb 1 0 0\nATTR_emission_rgb 0 0 0\n", 1950, 0,
         "1 1 2 3 4;5 1 0 0 1;5 1 1 1 1;"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        obj_mod_struct* m = load("a" + std::to_string(n++) + ".obj", std::string(v8) + c.body);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(obj_get_group(m, 1950), c.group);
        EXPECT_EQ(obj_get_weight(m), c.weight);
        // A file that only sets the group or the weight has no commands and so no level at all;
        // that counts as an empty list here.
        EXPECT_EQ(m->lods.empty() ? "" : commands(m->lods[0]), c.cmds);
    }
    // The accessors take a null model and answer with a neutral value, so a caller can pass on the
    // result of a failed load.
    EXPECT_EQ(obj_get_path(nullptr), "null_obj");
    EXPECT_EQ(obj_get_tex1(nullptr), 0);
    EXPECT_EQ(obj_get_max_LOD_sqr(nullptr), 0.0f);
    EXPECT_EQ(obj_has_plugin(nullptr), 0);
}

TEST_F(ObjModel, Version800ReadingEndsAtTheFirstLineBeyondItsCount)
{
    // Four vertices are declared, so reading stops at the fifth VT line, and the IDX10 and TRIS
    // lines after it are never reached. The object is still accepted with what was read so far.
    obj_mod_struct* m =
        load("five.obj", std::string(v8) +
                             "POINT_COUNTS 4 0 0 6\nVT 0 0 0 0 1 0 0 0\nVT 1 0 0 0 1 0 0 0\n"
                             "VT 1 1 0 0 1 0 0 0\nVT 0 1 0 0 1 0 0 0\nVT 9 9 9 0 1 0 0 0\n"
                             "IDX10 0 1 2 0 2 3 0 0 0 0\nTRIS 0 6\n");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->pool.num_st, 4);
    EXPECT_FLOAT_EQ(m->pool.box[3], 1.0f); // the fifth vertex is not read
    EXPECT_TRUE(m->lods.empty());
    // The index list gets its declared size when POINT_COUNTS is read and is filled with zeros;
    // with IDX10 unread, six zeros remain.
    EXPECT_EQ(m->indices, std::vector<int>(6, 0));

    // Nothing is declared yet when IDX comes, so it is already beyond its count and ends the
    // reading. The POINT_COUNTS line after it does not take effect, or there would be one index.
    m = load("early.obj", std::string(v8) + "IDX 3\nPOINT_COUNTS 0 0 0 1\n");
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->indices.empty());
}

TEST_F(ObjModel, Version700PrimitivesAndBareKeywords)
{
    // Strips are broken into separate triangles, and each second one has its last two corners
    // swapped so that all face the same way: five vertices give 0 1 2, 1 3 2, 2 3 4. A polygon
    // becomes a fan around its first vertex. A keyword in this version needs the space after it,
    // which is why the bodies have "tri " and "end ". After "end " nothing more is read, so the
    // second triangle of the last case is missing.
    struct Case {
        const char* body;
        std::vector<int> indices;
        const char* cmds;
    } cases[] = {
        {"tri_strip 5\n0 0 0 0 0\n1 0 0 0 0\n0 1 0 0 0\n1 1 0 0 0\n0 2 0 0 0\n",
         {0, 1, 2, 1, 3, 2, 2, 3, 4},
         "19;20 0 9;"},
        {"quad_strip 6\n0 0 0 0 0 1 0 0 0 0 0 1 0 0 0 1 1 0 0 0 0 2 0 0 0 1 2 0 0 0\n",
         {0, 1, 2, 1, 3, 2, 2, 3, 4, 3, 5, 4},
         "19;20 0 12;"},
        {"polygon 4\n0 0 0 0 0\n1 0 0 0 0\n1 1 0 0 0\n0 1 0 0 0\n",
         {0, 1, 2, 0, 2, 3},
         "19;20 0 6;"},
        // Bare keywords are not keywords in version 700; nor are the
        // vertex lines of an unrecognised quad.
        {"ATTR_no_cull\nquad\n0 0 0 0 0\n", {}, ""},
        {"ATTR_no_cull \nshade_flat \nATTR_shiny_rat 5e-1\n", {}, "10;3;7 0.5;4;11;7 0;"},
        {"tri \n0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\nend \ntri \n0 0 0 0 0\n", {0, 1, 2}, "19;20 0 3;"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        obj_mod_struct* m = load("p" + std::to_string(n++) + ".obj", std::string(v7) + c.body);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->indices, c.indices);
        EXPECT_EQ(m->lods.empty() ? "" : commands(m->lods[0]), c.cmds);
    }
    // The degenerate triangle of the last case gets the normal (0, 1, 0).
    obj_mod_struct* m = vec_mod_index["objects:p5.obj"];
    // p5 is the sixth case, counted from 0; adding or moving cases above it changes which file
    // this name means.
    std::vector<float> d = pool_data(m);
    // Floats 3 to 5 are the normal of the first vertex. The three corners coincide, so their cross
    // product is zero and has no direction to normalise.
    EXPECT_EQ(std::vector<float>(d.begin() + 3, d.begin() + 6), (std::vector<float>{0, 1, 0}));
}

TEST_F(ObjModel, Version2Records)
{
    // A negative record is a strip with that many rows of two vertices: -3 has 6 vertices, two
    // quads, 4 triangles. -1 has a single row, draws nothing, and must still be read past to reach
    // the next record. A 0 ends the file, and so does a line that is no number, such as "word":
    // the incomplete record after it causes no refusal.
    struct Case {
        const char* body;
        int tris;
        int vertices;
        // Record 6 draws its quad and also adds a smoke command at the quad's centre: corners from
        // (0, 0, 0) to (2, 2, 0) give "1 1 1 0 1", opcode 1 followed by the point (1, 1, 0).
        const char* cmds;
    } cases[] = {
        {"-3\n0 0 0 1 0 0 0 1 0 0\n0 1 0 1 1 0 0 1 1 1\n0 2 0 1 2 0 0 1 2 2\n", 4, 6,
         "19;20 0 12;"},
        {"3 0 1 0 1\n0 0 0 1 0 0 0 1 0\n0\n3 0 1 0 1\n0 0 0 1 0 0 0 1 0\n", 1, 3, "19;20 0 3;"},
        {"9 skipped\n1 2 3\n3 0 1 0 1\n0 0 0 1 0 0 0 1 0\n", 1, 3, "19;20 0 3;"},
        {"-1\n0 0 0 1 0 0 0 1 0 0\n3 0 1 0 1\n0 0 0 1 0 0 0 1 0\n", 1, 3, "19;20 0 3;"},
        {"6 0 1 0 1\n0 0 0\n2 0 0\n2 2 0\n0 2 0\n", 2, 4, "19;20 0 6;1 1 1 0 1;"},
        {"8 0 1 0 1\n0 0 0\n2 0 0\n2 2 0\n0 2 0\nword\n3 0 1 0 1\n", 2, 4, "17;19;20 0 6;15;"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        obj_mod_struct* m = load("r" + std::to_string(n++) + ".obj", std::string(v2) + c.body);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ((int)m->indices.size(), 3 * c.tris);
        EXPECT_EQ(m->pool.num_st, c.vertices);
        EXPECT_EQ(m->lods.empty() ? "" : commands(m->lods[0]), c.cmds);
    }
    // A hard quad in the only LOD is kept as two hard triangles.
    obj_mod_struct* m =
        load("hard.obj", std::string(v2) + "5 0 1 0 1\n0 0 0\n2 0 0\n2 2 0\n0 2 0\n");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->hard_surfaces, (std::vector<int>{12, 12}));
    // Two triangles of three corners with three coordinates each: 2 * 3 * 3 = 18.
    EXPECT_EQ(m->hard_tris.size(), 18u);
}

TEST_F(ObjModel, TexturesAndPlaceholder)
{
    // Both spellings of the night texture exist, so the test shows which is preferred:
    // lamp_LIT.png is taken over lampLIT.png.
    dir.write("objects/lamp.png", png);
    dir.write("objects/lamp_LIT.png", png);
    dir.write("objects/lampLIT.png", png);
    dir.write("objects/night.png", png);
    obj_mod_struct* m = load("lamp.obj", "A\n700\nOBJ\n\nlamp\n");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(tman.refs[m->tex_lit].path, "objects/lamp_LIT.png");
    EXPECT_EQ(tman.refs[m->tex_day].path, "objects/lamp.png");

    m = load("lit.obj", std::string(v8) + "TEXTURE card.png\nTEXTURE_LIT night.png\n");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(tman.refs[m->tex_lit].path, "objects/night.png");

    m = load("slash.obj", std::string(v8) + "TEXTURE //\n");
    EXPECT_EQ(m->tex_day, tex_slot_placeholder);
    // An object without a TEXTURE line has slot 0; the placeholder is kept for a texture that was
    // named but could not be had.
    EXPECT_EQ(load("none.obj", std::string(v8) + "ATTR_shade_flat\n")->tex_day, 0);

    // A texture that can't be found: the object loads with the placeholder.
    m = load("gone.obj", std::string(v8) + "TEXTURE gone.png\nTEXTURE_LIT dark.png\n");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->tex_day, tex_slot_placeholder);
    // A missing night texture is no error: the slot stays 0, and the last check makes sure that
    // the log says nothing of it.
    EXPECT_EQ(m->tex_lit, 0);
    EXPECT_NE(log().find("Failed to find resource 'gone.png' (parent = 'objects:'"),
              std::string::npos)
        << log();
    EXPECT_EQ(log().find("Failed to find resource 'dark.png'"), std::string::npos);
}

TEST_F(ObjModel, NamedAndCustomLights)
{
    REN_lightinfo beacon = {};
    beacon.kind = light_kind_flashing;
    // A value the object file does not give, so finding it again in the loaded light proves that
    // the words were taken from the definition.
    REN_lightinfo_word(beacon, 8) = 1.5f;
    g_light_info.defs["beacon_red"] = beacon;
    const std::string three = "LIGHT_NAMED beacon_red 1 2 3\nLIGHT_NAMED beacon_red 4 5 6\n"
                              "LIGHT_NAMED beacon_red 7 8 9\n";

    // Outside animations, flashing lights are drawn apart: no command.
    obj_mod_struct* m = load("apart.obj", std::string(v8) + three + "LIGHT_NAMED nothing 0 0 0\n");
    ASSERT_NE(m, nullptr);
    // The entries are indices into lights. The unknown name adds neither a light nor an index, so
    // four LIGHT_NAMED lines give three of each.
    EXPECT_EQ(m->detached_lights, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(m->lods.empty());
    ASSERT_EQ(m->lights.size(), 3u);
    // The position comes from the object file and not from the definition: the third line's x is
    // 7.
    EXPECT_EQ(m->lights[2].w[0], 7.0f);
    EXPECT_EQ(REN_lightinfo_word(m->lights[2], 8), 1.5f);
    EXPECT_NE(log().find("no light definition named 'nothing'"), std::string::npos);
    EXPECT_EQ(obj_get_max_LOD_sqr(m), 0.0f); // no level of detail at all

    // Inside an animation they move with the object: one command for three.
    m = load("moving.obj", std::string(v8) + "ANIM_begin\n" + three + "ANIM_end\n");
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->detached_lights.empty());
    EXPECT_EQ(commands(m->lods[0]), "30;25 0 3;31;15;");
    EXPECT_EQ(m->lods[0].far_sqr, 256000000.0f); // lit: seen from 16 km

    m = load("custom.obj", std::string(v8) +
                               "TEXTURE card.png\nLIGHT_CUSTOM 1 2 3 0.1 0.2 0.3 0.4 5 0 0 1 "
                               "1 none\n");
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->lights.size(), 1u);
    const REN_lightinfo& l = m->lights[0];
    EXPECT_EQ(l.kind, light_kind_custom);
    // Some words of a light hold ints, not floats, and have to be read through REN_lightinfo_int;
    // word 5 of a custom light is the object's own texture slot.
    EXPECT_EQ(REN_lightinfo_int(l, 5), m->tex_day);
    EXPECT_EQ(REN_lightinfo_int(l, 6), 1);
    EXPECT_FLOAT_EQ(l.w[10], 5.0f); // word 11, the size
    EXPECT_EQ(commands(m->lods[0]), "25 0 1;15;");
    EXPECT_EQ(obj_has_plugin(m), 0);
}

TEST_F(ObjModel, HostileFilesAreRefusedAndTheCacheKeepsItsModel)
{
    struct Case {
        const char* head;
        const char* body;
        const char* reason;
        int line;
    } cases[] = {
        {v8, "POINT_COUNTS 100000 0 0 0\nVT 0 0 0 0 0 0 0 0\n",
         "POINT_COUNTS larger than the file can hold", 5},
        {v8, "POINT_COUNTS 0 0 0 -1\n", "POINT_COUNTS larger than the file can hold", 5},
        {v8, "POINT_COUNTS 0 0 0 5\nIDX10 0 0 0 0 0 0 0 0 0 0\n",
         "IDX10 writes past the declared index count", 6},
        {v8,
         "POINT_COUNTS 2 0 0 3\nVT 0 0 0 0 0 0 0 0\nVT 0 0 0 0 0 0 0 0\nTRIS 0 3\nIDX 0\nIDX "
         "1\nIDX 2\n",
         "TRIS index outside the vertex pool", 8},
        {v8, "POINT_COUNTS 1 0 0 3\nIDX 0\nIDX -1\nIDX 0\nTRIS 0 3\n",
         "TRIS index outside the vertex pool", 9},
        {v8, "POINT_COUNTS 0 1 0 2\nIDX 0\nIDX 1\nLINES 0 2\n",
         "LINES index outside the line vertices", 8},
        {v8, "POINT_COUNTS 0 0 0 3\nTRIS 2 5\n", "TRIS range outside the index list", 6},
        {v8, "POINT_COUNTS 0 0 0 3\nTRIS 2000000000 2000000000\n",
         "TRIS range outside the index list", 6},
        {v8, "POINT_COUNTS 0 0 1 0\nVLIGHT 0 0 0 1 1 1\nLIGHTS 0 2\n",
         "LIGHTS range outside the light list", 7},
        {v8, "ANIM_end\n", "ANIM_end without ANIM_begin", 5},
        {v8, "ANIM_begin\nANIM_begin\nANIM_end\nATTR_LOD 0 10\n",
         "ANIM_begin without ANIM_end in its LOD", 5},
        {v8, "ATTR_LOD 0 10\nANIM_begin\n", "ANIM_begin without ANIM_end in its LOD", 6},
        {v8, "TEXTURE /etc/passwd\n", "texture name outside the install folder: /etc/passwd", 5},
        {v8, "TEXTURE ../../x.png\n", "texture name outside the install folder: ../../x.png", 5},
        {v8, "TEXTURE_LIT ../../x.png\n", "texture name outside the install folder: ../../x.png",
         5},
        {"A\n700\nOBJ\n\n../../x\n", "", "texture name outside the install folder: ../../x", 5},
        {v7, "polygon 1000000000\n0 0 0 0 0\n0 0 0 0 0\n",
         "polygon count runs past the end of the file", 6},
        {v7, "quad \n0 0 0 0 0\n0 0 0", "quad vertices run past the end of the file", 6},
        {v7, "line \n0 0 0 1 1 1\n", "line vertices run past the end of the file", 6},
        {v2, "-1000000000\n0 0 0 1 0 0 0 1 0 0\n",
         "record -1000000000 runs past the end of the file", 5},
        {v2, "4 0 1 0 1\n0 0 0\n1 1 1\n", "record 4 runs past the end of the file", 5},
        {v8, "ATTR_shiny_rat x\n", "\"x\" is not a number.", 5},
        // Numbers past the largest float (about 3.4028235e38), in each
        // reader that narrows one.
        {v7, "tri \n1e39 0 0 0 0\n0 0 0 0 0\n0 0 0 0 0\n", "\"1e39\" is too large a number.", 7},
        {v7, "light \n3.5e38 0 0 1 1 1\n", "\"3.5e38\" is too large a number.", 7},
        {v7, "ATTR_LOD 0 3.5e38\n", "\"3.5e38\" is too large a number.", 6},
        {v7, "ATTR_shiny_rat -3.5e38\n", "\"-3.5e38\" is too large a number.", 6},
        {v7, "ATTR_poly_os 3.5e38\n", "\"3.5e38\" is too large a number.", 6},
        {v7, "slung_load_weight 3.5e38\n", "\"3.5e38\" is too large a number.", 6},
        {v2, "1 10 10 10\n0 3.5e38 0\n", "\"3.5e38\" is too large a number.", 6},
        {v2, "4 1e39 1 0 1\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n", "\"1e39\" is too large a number.", 5},
    };
    std::string deep; // 101 blocks, one deeper than the animation stack
    for (int i = 0; i < 101; ++i)
        deep += "ANIM_begin\n";
    // The one good model in the cache; each refused file below is also offered as a reload of it.
    obj_mod_struct* kept = load("kept.obj", std::string(v8) + "slung_load_weight 3\n");
    ASSERT_NE(kept, nullptr);
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.push_back({v8, deep.c_str(), "ANIM_begin nested deeper than 100", 105});
    for (const Case& c : all) {
        SCOPED_TRACE(c.body);
        // Empties the log for each case, so that a message left by an earlier case can't satisfy
        // the search.
        xer.close();
        xer.open(dir.path() + "Log.txt", std::ios::trunc);
        // Keeps the refusals out of the test output. Google Test allows one capture of stderr at a
        // time, so GetCapturedStderr has to be reached before the next case begins.
        testing::internal::CaptureStderr();
        EXPECT_EQ(load("bad.obj", std::string(c.head) + c.body), nullptr);
        EXPECT_EQ(vec_mod_index.count("objects:bad.obj"), 0u);
        std::string want = std::string("This object file can't be read.\nobjects:bad.obj\nLine ") +
                           std::to_string(c.line) + ": " + c.reason + "\n";
        EXPECT_NE(log().find(want), std::string::npos) << log();
        // A reload of a cached model from a refused file keeps the model.
        EXPECT_EQ(load("kept.obj", std::string(c.head) + c.body, 1), nullptr);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(vec_mod_index["objects:kept.obj"], kept);
        EXPECT_EQ(kept->weight, 3.0f);
    }
    EXPECT_EQ(vec_mod_index.size(), 1u);
}

// A refused file names the line that holds the fault whichever line ends it
// has: a lone CR ends a line as LF and CR LF do.
TEST_F(ObjModel, RefusalsNameTheLineWhateverTheLineEnds)
{
    // The bad line replaces exactly one line of the fixture, so the lines around it keep their
    // numbers. Editing the fixture files means checking these texts and numbers.
    const struct {
        const char* file;
        const char* line; // its text in the fixture
        const char* bad;  // the same with "1e39" in it
        int number;
        const char* reason;
    } files[] = {
        {"card_v2.obj", "0 2 0\n", "0 1e39 0\n", 11, "\"1e39\" is too large a number."},
        {"card_v7.obj", "0.5 3 0 10 10 5\n", "1e39 3 0 10 10 5\n", 16,
         "\"1e39\" is too large a number."},
        // Version 800 takes no exponents: the exponent is the fault, whatever
        // the size; past the float range without one, it is the size.
        {"card_v8.obj", "VT 1 0 0 0 0 -1 1 0\n", "VT 1e39 0 0 0 0 -1 1 0\n", 8,
         "\"1e39\" is not a number: numbers in this file take no exponent."},
        {"card_v8.obj", "VT 1 0 0 0 0 -1 1 0\n", "VT 1e3 0 0 0 0 -1 1 0\n", 8,
         "\"1e3\" is not a number: numbers in this file take no exponent."},
        {"card_v8.obj", "VT 1 0 0 0 0 -1 1 0\n",
         "VT 1000000000000000000000000000000000000000 0 0 0 0 -1 1 0\n", 8,
         "\"1000000000000000000000000000000000000000\" is too large a number."},
        {"card_v8.obj", "VT 1 0 0 0 0 -1 1 0\n", "VT 1e 0 0 0 0 -1 1 0\n", 8,
         "\"1e\" is not a number."},
    };
    const char* ends[] = {"\n", "\r\n", "\r"};
    for (const auto& f : files) {
        std::string text = TempDir::read(testdata_path(std::string("obj/") + f.file));
        const size_t at = text.find(f.line);
        // Stops here if the fixture no longer has the line; replace() with npos would throw.
        ASSERT_NE(at, std::string::npos) << f.file;
        text.replace(at, strlen(f.line), f.bad);
        for (const char* end : ends) {
            std::string ended;
            // Rewrites each LF as the line end under test and copies the other characters as they
            // are.
            for (char c : text)
                ended += c == '\n' ? std::string(end) : std::string(1, c);
            // Of the two that start with CR, "\r\n" has a second character, while end[1] of "\r"
            // is the closing zero.
            SCOPED_TRACE(std::string(f.file) + (end[0] == '\n' ? " LF"
                                                : end[1]       ? " CR LF"
                                                               : " CR"));
            xer.close();
            xer.open(dir.path() + "Log.txt", std::ios::trunc);
            testing::internal::CaptureStderr();
            EXPECT_EQ(load("bad.obj", ended), nullptr);
            testing::internal::GetCapturedStderr();
            // The text runs from "Line" to the newline, so both the number and the whole reason
            // have to match, with nothing after the reason.
            EXPECT_NE(log().find("Line " + std::to_string(f.number) + ": " + f.reason + "\n"),
                      std::string::npos)
                << log();
        }
    }
}

// The largest floats themselves are taken, and kept as they are written.
TEST_F(ObjModel, OldVersionsTakeTheLargestFloats)
{
    // 3.4e38 is just below the largest float, about 3.4028235e38; the refused cases above use
    // 3.5e38, just past it.
    obj_mod_struct* light = load("light.obj", std::string(v7) + "light \n3.4e38 0 0 1 1 1\n");
    ASSERT_NE(light, nullptr);
    ASSERT_EQ(light->lights.size(), 1u);
    EXPECT_EQ(REN_lightinfo_word(light->lights[0], 1), 3.4e38f);
    // The box is minimum x, y, z and then maximum x, y, z, so element 3 is the largest x. A light
    // widens it as a vertex does.
    EXPECT_EQ(light->pool.box[3], 3.4e38f);
    obj_mod_struct* line = load("line.obj", std::string(v2) + "2 10 10 10\n-3.4e38 0 0\n0 0 0\n");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->pool.box[0], -3.4e38f);
}

// The files of a scenery package that are refused show one alert for the
// package; the log names each file with its line and what is wrong there.
TEST_F(ObjModel, APackagesRefusedFilesShowOneAlert)
{
    // Static so that the message_box lambda can reach them without a capture. They keep their
    // values when the test is run again in the same process, hence the reset below.
    static int alerts;
    static std::string shown;
    alerts = 0;
    shown.clear();
    // Puts back the hook and the three package lists when the test ends, also when it fails.
    state_guard hooks(MACIBM_hooks, scenery_packages, package_problems, package_is_custom);
    MACIBM_hooks.message_box = [](const std::string& text) {
        ++alerts;
        shown = text;
        return true;
    };
    scenery_packages = {"Custom Scenery/Pkg/"};
    package_problems = {0};
    package_is_custom = {1};
    const struct {
        const char* name;
        std::string text;
        const char* logged;
    } cases[] = {
        {"a.obj", std::string(v7) + "tri \n1e39 0 0 0 0\n",
         "  Line 7: This object file can't be read: \"1e39\" is too large a number.\n"},
        {"b.obj", std::string(v8) + "ATTR_shiny_rat x\n",
         "  Line 5: This object file can't be read: \"x\" is not a number.\n"},
        {"c.obj", std::string(v8) + "ANIM_end\n",
         "  Line 5: This object file can't be read: ANIM_end without ANIM_begin\n"},
    };
    for (const auto& c : cases) {
        const std::string path = std::string("Custom Scenery/Pkg/objects/") + c.name;
        dir.write(path, c.text);
        EXPECT_EQ(build_obs(path, 0, 0, 0), nullptr);
        EXPECT_NE(log().find("***Error with scenery file \"" + path + "\""), std::string::npos);
        EXPECT_NE(log().find(c.logged), std::string::npos) << log();
    }
    // Three files were refused and logged, but only the first one raised an alert.
    EXPECT_EQ(alerts, 1);
    // The package's alert names its first refused file and why.
    EXPECT_NE(shown.find("The first error is in Custom Scenery/Pkg/objects/a.obj: Line 7: This "
                         "object file can't be read: \"1e39\" is too large a number."),
              std::string::npos)
        << shown;
    EXPECT_EQ(shown.find("b.obj"), std::string::npos) << shown;
    // A file in no package alerts for itself.
    EXPECT_EQ(load("bad.obj", cases[0].text), nullptr);
    // The same text under objects/ belongs to no package, so the one alert already shown for the
    // package does not hold it back.
    EXPECT_EQ(alerts, 2);
}

TEST_F(ObjModel, DemoSampleObjects)
{
    // Points the install folder at the demo data for this test, in place of the private folder.
    ScopedInstallFolder demo(std::string(VELDMARK_DEMO_DIR) + "/");
    // Named lights take their words from this table while an object is read, and an unknown name
    // gives no light, so it has to be loaded before the objects.
    REN_lights_init_from_disk("Resources:bitmaps:world:lites:lights.txt");
    const std::string folder = "Resources:default scenery:Sample Objects:objects:";
    struct Case {
        const char* name;
        int textured;
        int lines;
        size_t lights;
        size_t detached;
        bool lit_texture;
    } cases[] = {
        {"house.obj", 40, 0, 0, 0, true},
        {"tower.obj", 20, 0, 5, 5, false},
        {"kiosk.obj", 20, 0, 1, 0, true},
        {"shed.obj", 20, 2, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        obj_mod_struct* m = build_obs(folder + c.name, 0, 0, 0);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(tman.refs[m->tex_day].path,
                  "Resources/default scenery/Sample Objects/objects/sample_objects.png");
        EXPECT_EQ(m->tex_lit != 0, c.lit_texture);
        EXPECT_EQ(m->pool.num_st, c.textured);
        EXPECT_EQ(m->pool.num_rgb, c.lines);
        EXPECT_EQ(m->lights.size(), c.lights);
        // A detached light is one drawn apart from the command list: the tower's five are, the
        // kiosk's single light is not.
        EXPECT_EQ(m->detached_lights.size(), c.detached);
        // The first face is the front wall: its normal points out, along +z,
        // whether the file gives it or the reader works it out.
        std::vector<float> d = pool_data(m);
        EXPECT_EQ(std::vector<float>(d.begin() + 3, d.begin() + 6), (std::vector<float>{0, 0, 1}));
    }
    // The house's door swings in an animation block.
    obj_mod_struct* house = vec_mod_index[folder + "house.obj"];
    // The body is indices 0 to 29 and the door 30 to 59, drawn between the block's begin and end
    // so that the animation moves the door alone. Together they are 60 indices, 20 triangles,
    // which fits the 40 vertices of ten quads.
    EXPECT_EQ(commands(house->lods[0]), "19;20 0 30;30;26 0;27 1;21 30 30;31;");
    // The opcodes 26 and 27 carry an index into anims, so "27 1" uses the entry checked here.
    EXPECT_EQ(house->anims[1].r2, -80.0f);
}
