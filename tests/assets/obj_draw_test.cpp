// Drawing 3-D objects on Mesa: the level chosen for a distance, a sample
// object read back as pixels, animations and the state commands, and the
// hard triangles, detached lights and triangles of placed objects.

#include "assets/obj_draw.h"

#include "foundation/globals.h"
#include "foundation/stats.h"
#include "foundation/window_state.h"
#include "gfx/camera.h"
#include "gfx/extensions.h"
#include "gfx/gl_state.h"
#include "gfx/image_io.h"
#include "gfx/texture_manager.h"
#include "lights/light_defs.h"
#include "gl_feedback.h"
#include "test_support.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

const int kSize = 64;

// A private install folder, a texture manager on an offscreen context of
// 64 x 64 pixels, an empty object cache and light table, and no fog (the
// object drawing switches fog on).
class ObjDraw : public testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.ok());
        glExt.init_extensions();
        tman = tman_class();
        tex_hash.clear();
        obj_cache_reset();
        g_light_info = REN_light_table();
        mnw.tex_res = 5;
        mnw.x_res = 1024;
        xer.open(dir.path() + "Log.txt");
        // The blank texture that start-up loads, shown for missing textures.
        const unsigned char white[4 * 4 * 4] = {255, 255, 255, 255};
        std::string png;
        ASSERT_EQ(IMG_write_png(white, 4, 4, 4, &png), 1);
        dir.write("Resources/bitmaps/blank.png", png);
        ASSERT_EQ(tman.load_texture(tex_fail_quiet, tex_slot_placeholder, 0x201, tex_load_now,
                                    "Resources:bitmaps:blank.png"),
                  tex_slot_placeholder);
        glViewport(0, 0, kSize, kSize);
        glFogi(GL_FOG_MODE, GL_LINEAR);
        glFogf(GL_FOG_START, 1e5f);
        glFogf(GL_FOG_END, 2e5f);
        glDepthMask(GL_FALSE);
        OGL_forget_state();
        glClearColor(0, 0, 0, 0);
        glClearDepth(1.0);
        OGL_setstate(1, 0, 3, 4, 8, 10);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    void TearDown() override
    {
        obj_cache_reset();
        xer.close();
        tman = tman_class();
        tex_hash.clear();
        g_light_info = REN_light_table();
        mnw.tex_res = 0;
        mnw.x_res = 0;
        OGL_forget_state();
    }
    std::string log()
    {
        xer.flush();
        return TempDir::read(dir.path() + "Log.txt");
    }
    // A perspective view of 45 degrees from eye towards centre, loaded into GL.
    void look(double ex, double ey, double ez, double cx, double cy, double cz)
    {
        cam.SetupPerspective(45, 1, 1, 5000);
        cam.LookAtPtFromPt(ex, ey, ez, cx, cy, cz, 0, 1, 0);
        load_camera();
    }
    // An orthographic view of 20 x 20 m round the origin down −z.
    void look_ortho()
    {
        cam.SetupOrtho(-10, 10, -10, 10, -100, 100);
        cam.Identity();
        load_camera();
    }
    void load_camera()
    {
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixd(cam.proj_matrix);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixd(cam.mv_matrix);
        cam.fetch_modelview = 0;
    }
    // The pixel a world point lands on.
    unsigned pixel_at(double x, double y, double z)
    {
        const GLint vp[4] = {0, 0, kSize, kSize};
        double wx, wy, wz;
        gluProject(x, y, z, cam.mv_matrix, cam.proj_matrix, vp, &wx, &wy, &wz);
        return gl.pixel((int)wx, (int)wy);
    }
    // Copies a file of the demo install folder into the test's own.
    void copy_demo(const std::string& rel)
    {
        const std::string bytes = TempDir::read(std::string(VELDMARK_DEMO_DIR) + "/" + rel);
        ASSERT_FALSE(bytes.empty()) << rel;
        dir.write(rel, bytes);
    }
    obj_mod_struct* load(const std::string& name, const std::string& text)
    {
        dir.write("objects/" + name, text);
        return build_obs("objects:" + name, 0, 1, 0);
    }
    TempDir dir;
    ScopedInstallFolder inst{dir.path()};
    TestGLContext gl{kSize, kSize};
    xcam_class cam;
};

int red(unsigned p)
{
    return (int)(p >> 24);
}
int green(unsigned p)
{
    return (int)(p >> 16 & 0xff);
}
int blue(unsigned p)
{
    return (int)(p >> 8 & 0xff);
}

// [SECTION] Level of detail

TEST(ObjSelectLOD, DistancesAgainstLevels)
{
    obj_mod_struct one;
    one.lods.resize(1);
    one.lods[0].near_sqr = 50;
    one.lods[0].far_sqr = 100;
    obj_mod_struct several;
    several.lods.resize(3);
    const float ranges[3][2] = {{0, 100}, {100, 400}, {50, 200}};
    for (int i = 0; i < 3; ++i) {
        several.lods[i].near_sqr = ranges[i][0];
        several.lods[i].far_sqr = ranges[i][1];
    }
    obj_mod_struct none;
    const struct {
        obj_mod_struct* model;
        float d2;
        int expect; // index of the level, −1 none
    } cases[] = {
        {&one, 0, 0},        // below near: one level has no near test
        {&one, 99.9f, 0},    // inside
        {&one, 100, -1},     // the far value itself is out
        {&one, 1e9f, -1},    // beyond far
        {&several, 0, 0},    // only the first
        {&several, 75, 2},   // the first and the last: the later one
        {&several, 100, 2},  // a near and far equal to the distance both fit
        {&several, 300, 1},  // only the second
        {&several, 400, 1},  // its far value, inclusive
        {&several, 401, -1}, // past every far
        {&none, 0, -1},
    };
    for (const auto& c : cases) {
        obj_lod_struct* got = obj_select_LOD(c.model, c.d2);
        obj_lod_struct* want = c.expect < 0 ? nullptr : &c.model->lods[c.expect];
        EXPECT_EQ(got, want) << "d2 " << c.d2 << " of " << c.model->lods.size() << " levels";
    }
    EXPECT_EQ(obj_select_LOD(nullptr, 0), nullptr);
}

// [SECTION] Pixels

// The demo folder's house, viewed from the front and above: plaster and
// window glass on its front wall, roof tiles on top, nothing around it.
TEST_F(ObjDraw, SampleHouseShowsItsTexturedFaces)
{
    const std::string folder = "Resources/default scenery/Sample Objects/objects/";
    for (const char* f : {"house.obj", "sample_objects.png", "sample_objects_LIT.png"})
        copy_demo(folder + f);
    obj_mod_struct* house =
        build_obs("Resources:default scenery:Sample Objects:objects:house.obj", 0, 1, 0);
    ASSERT_NE(house, nullptr);
    ASSERT_NE(house->tex_day, tex_slot_placeholder);

    look(0, 12, 20, 0, 2, 0);
    plot_obj(house, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, &cam);
    ASSERT_EQ(glGetError(), (GLenum)GL_NO_ERROR);

    const unsigned plaster = pixel_at(3, 1, 3);   // beige: red over blue
    const unsigned glass = pixel_at(1, 3, 3);     // dark blue
    const unsigned roof = pixel_at(2.5, 5, -1.5); // tiles: red far over green
    EXPECT_GT(red(plaster), 100) << std::hex << plaster;
    EXPECT_GT(red(plaster), blue(plaster) + 20) << std::hex << plaster;
    EXPECT_GT(blue(glass), red(glass)) << std::hex << glass;
    EXPECT_LT(red(glass), red(plaster)) << std::hex << glass;
    EXPECT_GT(red(roof), 2 * green(roof)) << std::hex << roof;
    EXPECT_EQ(pixel_at(8, 1, 0) & 0xffffff00u, 0u) << "beside the house";
    EXPECT_GT(num_total_obj.value, 0.0f);
}

// Two levels of one quad, red up to 50 m and green from 50 to 100 m, each
// drawn by plot_obj's own choice; nothing past 100 m.
TEST_F(ObjDraw, PlotObjChoosesTheLevelForTheEyeDistance)
{
    unsigned char px[8 * 8 * 4];
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            unsigned char* p = px + 4 * (8 * y + x);
            p[0] = x < 4 ? 255 : 0;
            p[1] = x < 4 ? 0 : 255;
            p[2] = 0;
            p[3] = 255;
        }
    std::string png;
    ASSERT_EQ(IMG_write_png(px, 8, 8, 4, &png), 1);
    dir.write("objects/two.png", png);
    std::string text = "A\n800\nOBJ\n\nTEXTURE two.png\nPOINT_COUNTS 8 0 0 12\n";
    for (const char* s : {"0.25", "0.75"})
        for (const char* xy : {"-10 -10", "10 -10", "10 10", "-10 10"})
            text += std::string("VT ") + xy + " 0 0 0 1 " + s + " 0.5\n";
    for (int i : {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7})
        text += "IDX " + std::to_string(i) + "\n";
    text += "ATTR_LOD 0 50\nTRIS 0 6\nATTR_LOD 50 100\nTRIS 6 6\n";
    obj_mod_struct* m = load("two.obj", text);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->lods.size(), 2u);

    const struct {
        double eye;
        unsigned expect; // colour mask that must dominate; 0 nothing drawn
    } cases[] = {{30, 0xff000000u}, {70, 0x00ff0000u}, {150, 0}};
    for (const auto& c : cases) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        look(0, 0, c.eye, 0, 0, 0);
        plot_obj(m, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, &cam);
        const unsigned p = gl.pixel(kSize / 2, kSize / 2);
        if (c.expect == 0) {
            EXPECT_EQ(p & 0xffffff00u, 0u) << "eye at " << c.eye;
        } else {
            const int on = c.expect == 0xff000000u ? red(p) : green(p);
            const int off = c.expect == 0xff000000u ? green(p) : red(p);
            EXPECT_GT(on, 150) << "eye at " << c.eye << std::hex << " pixel " << p;
            EXPECT_LT(off, 40) << "eye at " << c.eye << std::hex << " pixel " << p;
        }
    }
}

// [SECTION] Animation

TEST(ObjAnim, InterpolationThroughTheKeys)
{
    const struct {
        float k1, k2, a1, a2, value, expect;
    } cases[] = {
        {1, 2, 10, 20, 0, 0},   // extrapolated below the keys, not clamped
        {-1, 1, 10, 20, 0, 15}, // between them
        {3, 3, 10, 20, 0, 15},  // equal keys: the mean
        {0, 1, 0, -80, 0.5f, -40},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(obj_anim_interp(c.k1, c.k2, c.a1, c.a2, c.value), c.expect)
            << c.k1 << " " << c.k2 << " at " << c.value;

    obj_animation_struct a;
    a.v1 = 2;
    a.v2 = 4;
    EXPECT_EQ(obj_anim_motion_value(a), 2.0f) << "an unknown source holds the first key";
    EXPECT_EQ(obj_anim_visibility_value(a), 0.0f);
}

// One triangle moved by a translation and a rotation whose keys start at 2:
// the rest pose is the first key's, translated by (5, 0, 0) and turned 90
// degrees about z, whatever the second key holds.
TEST_F(ObjDraw, AnimatedPartDrawsInItsRestPose)
{
    const std::string text = "A\n800\nOBJ\n\nTEXTURE\nPOINT_COUNTS 3 0 0 3\n"
                             "VT 1 0 0 0 0 1 0 0\nVT 0 1 0 0 0 1 0 0\nVT 0 0 0 0 0 1 0 0\n"
                             "IDX 0\nIDX 1\nIDX 2\n"
                             "ANIM_begin\nANIM_trans 5 0 0 9 0 0 2 4 some/source\n"
                             "ANIM_rotate 0 0 1 90 180 2 4 some/source\n"
                             "TRIS 0 3\nANIM_end\n";
    obj_mod_struct* m = load("anim.obj", text);
    ASSERT_NE(m, nullptr);
    look_ortho();
    const std::vector<gl_fb_prim> prims =
        gl_feedback([&] { plot_obj(m, &m->lods[0], 0, 0, 0, 0, 0, 0, 0, 0, 0, &cam); });
    ASSERT_EQ(prims.size(), 1u);
    ASSERT_EQ(prims[0].v.size(), 3u);
    // Window x = (X + 10) × 3.2, y likewise.
    const float expect[3][2] = {{5, 1}, {4, 0}, {5, 0}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(prims[0].v[k].x, (expect[k][0] + 10) * 3.2f, 1e-3) << "corner " << k;
        EXPECT_NEAR(prims[0].v[k].y, (expect[k][1] + 10) * 3.2f, 1e-3) << "corner " << k;
    }
}

// Hide and show test the value 0 against their keys; the end of the block
// brings back the visibility it started with.
TEST_F(ObjDraw, HideAndShowInsideABlock)
{
    const std::string head = "A\n800\nOBJ\n\nTEXTURE\nPOINT_COUNTS 3 0 0 3\n"
                             "VT 1 0 0 0 0 1 0 0\nVT 0 1 0 0 0 1 0 0\nVT 0 0 0 0 0 1 0 0\n"
                             "IDX 0\nIDX 1\nIDX 2\nANIM_begin\n";
    const struct {
        const char* anims;
        size_t expect;
    } cases[] = {
        {"ANIM_hide -1 1 a\n", 1},                  // hidden until the block ends
        {"ANIM_hide 1 2 a\n", 2},                   // 0 outside the keys: nothing
        {"ANIM_hide -1 1 a\nANIM_show 0 0 a\n", 2}, // shown again
    };
    look_ortho();
    int n = 0;
    for (const auto& c : cases) {
        obj_mod_struct* m = load("hide" + std::to_string(n++) + ".obj",
                                 head + c.anims + "TRIS 0 3\nANIM_end\nTRIS 0 3\n");
        ASSERT_NE(m, nullptr);
        const std::vector<gl_fb_prim> prims =
            gl_feedback([&] { plot_obj(m, &m->lods[0], 0, 0, 0, 0, 0, 0, 0, 0, 0, &cam); });
        EXPECT_EQ(prims.size(), c.expect) << c.anims;
    }
}

// [SECTION] State commands

TEST_F(ObjDraw, StateCommandsSetTheGL)
{
    auto cmd = [](int op, float p0 = 0) {
        vec_act_struct c;
        c.op = op;
        c.p[0].f = p0;
        return c;
    };
    const struct {
        std::vector<vec_act_struct> cmds;
        int tex_units;
        bool offset, depth_mask, depth_test, lighting, cull, unit1;
    } cases[] = {
        // clang-format off
        {{cmd(obj_op_poly_os, 2)}, 0, true, false, true, true, false, false},
        {{cmd(obj_op_poly_os, 0.9f)}, 0, false, false, true, true, false, false},
        {{cmd(obj_op_poly_os, 3e9f)}, 0, true, false, true, true, false, false},
        {{cmd(obj_op_poly_os, -3e9f)}, 0, true, true, true, true, false, false},
        {{cmd(obj_op_poly_os, NAN)}, 0, false, true, true, true, false, false},
        {{cmd(obj_op_poly_os, 2), cmd(obj_op_poly_os, 0)}, 0, false, true, true, true, false, false},
        {{cmd(obj_op_no_depth)}, 0, false, false, false, true, false, false},
        {{cmd(obj_op_no_depth), cmd(obj_op_depth)}, 0, false, true, true, true, false, false},
        {{cmd(obj_op_cull)}, 0, false, true, true, true, true, false},
        {{cmd(obj_op_cull), cmd(obj_op_no_cull)}, 0, false, true, true, true, false, false},
        {{cmd(obj_op_tex_cockpit)}, 1, false, true, true, false, false, true},
        {{cmd(obj_op_tex_cockpit), cmd(obj_op_tex_normal)}, 1, false, true, true, true, false, false},
        {{cmd(obj_op_smoke_black, 1), cmd(obj_op_smoke_white, 1)}, 0, false, true, true, true, false, false},
        // clang-format on
    };
    look_ortho();
    int n = 0;
    for (const auto& c : cases) {
        obj_mod_struct m;
        m.lods.resize(1);
        m.lods[0].cmds = c.cmds;
        OGL_setstate(0, c.tex_units, 2, 7, 8, 10);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_CULL_FACE);
        plot_obj_common(&m, &m.lods[0], 0, 0, 0, 0, 0, 0, 0, c.tex_units, 0, 1, &cam);
        GLboolean mask = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        glActiveTexture(GL_TEXTURE1);
        const bool unit1 = glIsEnabled(GL_TEXTURE_2D);
        glActiveTexture(GL_TEXTURE0);
        SCOPED_TRACE("case " + std::to_string(n++));
        EXPECT_EQ((bool)glIsEnabled(GL_POLYGON_OFFSET_FILL), c.offset);
        EXPECT_EQ((bool)mask, c.depth_mask);
        EXPECT_EQ((bool)glIsEnabled(GL_DEPTH_TEST), c.depth_test);
        EXPECT_EQ((bool)glIsEnabled(GL_LIGHTING), c.lighting);
        EXPECT_EQ((bool)glIsEnabled(GL_CULL_FACE), c.cull);
        EXPECT_EQ(unit1, c.unit1);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    }
    EXPECT_EQ(log().find("missing non-scenery texture"), std::string::npos) << log();
}

TEST_F(ObjDraw, ObjectThatFailedToLoadDrawsNothing)
{
    look_ortho();
    obj_mod_struct empty;
    // Read whole, but without a single vertex.
    obj_mod_struct* no_points = load("none.obj", "A\n800\nOBJ\n\nTRIS 0 0\n");
    ASSERT_NE(no_points, nullptr);
    const std::vector<gl_fb_prim> prims = gl_feedback([&] {
        plot_obj(no_points, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, &cam);
        plot_obj(nullptr, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, &cam);
        plot_obj_inloop(nullptr, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, &cam);
        plot_obj(&empty, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, &cam);
        plot_obj_inloop(&empty, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, &cam);
    });
    EXPECT_TRUE(prims.empty());
    std::vector<float> corners = {1};
    std::vector<int> surfaces = {1};
    obj_get_hard_triangles(nullptr, 0, 0, 0, 0, 0, 0, 0, corners, surfaces);
    EXPECT_TRUE(corners.empty());
    std::vector<REN_lightinfo> lights;
    obj_get_detached_lights(nullptr, 0, 0, 0, 0, 0, 0, 0, lights);
    EXPECT_TRUE(lights.empty());
}

// [SECTION] Geometry of placed objects

// One hard triangle with corners on the three axes, placed at (10, 2, −5)
// and turned: heading 90 turns the object's −z (its front) towards +x.
TEST(ObjGeometry, HardTrianglesOfAPlacedObject)
{
    obj_mod_struct m;
    m.hard_tris = {1, 0, 0, 0, 0, 1, 0, 1, 0};
    m.hard_surfaces = {7};
    const struct {
        float heading, pitch;
        float expect[9];
    } cases[] = {
        {0, 0, {11, 2, -5, 10, 2, -4, 10, 3, -5}},
        // (x, y, z) → (−z, y, x)
        {90, 0, {10, 2, -4, 9, 2, -5, 10, 3, -5}},
        // pitch first: (x, y, z) → (x, −z, y); then the heading
        {90, 90, {10, 2, -4, 10, 1, -5, 9, 2, -5}},
    };
    for (const auto& c : cases) {
        std::vector<float> corners = {42};
        std::vector<int> surfaces;
        obj_get_hard_triangles(&m, 10, 2, -5, c.heading, c.pitch, 0, 0, corners, surfaces);
        ASSERT_EQ(corners.size(), 9u);
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(corners[i], c.expect[i], 1e-5)
                << "heading " << c.heading << " pitch " << c.pitch << " element " << i;
        EXPECT_EQ(surfaces, std::vector<int>{7});
    }

    obj_mod_struct soft;
    std::vector<float> corners = {1, 2, 3};
    std::vector<int> surfaces = {5};
    obj_get_hard_triangles(&soft, 10, 2, -5, 90, 0, 0, 0, corners, surfaces);
    EXPECT_TRUE(corners.empty());
    EXPECT_EQ(surfaces, std::vector<int>{5}) << "left as it was";
}

// Named lights of kinds 1 to 3 are detached and placed; a custom light
// stays in the command list. A directional light turns with the object
// unless its word 15 says it has no direction.
TEST_F(ObjDraw, DetachedLightsPlacedInTheWorld)
{
    auto def = [](int kind, float dz, float w15) {
        REN_lightinfo l = {};
        l.kind = kind;
        REN_lightinfo_word(l, 14) = dz;
        REN_lightinfo_word(l, 15) = w15;
        return l;
    };
    g_light_info.defs["flash"] = def(light_kind_flashing, 0, 0);
    g_light_info.defs["dir"] = def(light_kind_directional, -1, 0.5f);
    g_light_info.defs["dir_all"] = def(light_kind_directional, -1, 1.0f);
    g_light_info.defs["ground"] = def(light_kind_ground, 0, 0);
    const std::string text = "A\n800\nOBJ\n\nTEXTURE\nPOINT_COUNTS 0 0 0 0\n"
                             "LIGHT_NAMED flash 1 0 0\nLIGHT_NAMED dir 0 0 1\n"
                             "LIGHT_NAMED dir_all 0 1 0\nLIGHT_NAMED ground 0 0 0\n"
                             "LIGHT_CUSTOM 0 5 0 1 1 1 1 2 0 0 1 1 none\n";
    obj_mod_struct* m = load("lit.obj", text);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->lights.size(), 5u);

    std::vector<REN_lightinfo> out(1);
    out[0].kind = 99;
    obj_get_detached_lights(m, 10, 2, -5, 90, 0, 0, 0, out);
    ASSERT_EQ(out.size(), 5u) << "appended after what was there";
    EXPECT_EQ(out[0].kind, 99);
    const struct {
        int kind;
        float xyz[3];
        float dir[3];
    } expect[] = {
        {light_kind_flashing, {10, 2, -4}, {0, 0, 0}},
        {light_kind_directional, {9, 2, -5}, {1, 0, 0}},
        {light_kind_directional, {10, 3, -5}, {0, 0, -1}},
        {light_kind_ground, {10, 2, -5}, {0, 0, 0}},
    };
    for (int i = 0; i < 4; ++i) {
        const REN_lightinfo& l = out[i + 1];
        EXPECT_EQ(l.kind, expect[i].kind) << i;
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(l.w[k], expect[i].xyz[k], 1e-5) << "light " << i << " axis " << k;
            EXPECT_NEAR(l.w[11 + k], expect[i].dir[k], 1e-5) << "light " << i << " axis " << k;
        }
    }

    // Drawn with its lights (the detached ones after the commands).
    for (const char* name : {"light_flash_v.txt", "light_dir_v.txt", "light_f.txt"})
        copy_demo(std::string("Resources/shaders/") + name);
    look(0, 5, 30, 0, 0, 0);
    plot_obj(m, nullptr, 0, 0, 0, 0, 0, 0, 1, 1, 0, &cam);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// A model of raw triangles is drawn under cockpit texturing: its cockpit
// triangles are all of them, with s and t, and stay cached.
TEST_F(ObjDraw, CockpitAndAllTriangles)
{
    const std::vector<float> tri = {0, 0, 0,    0,    0, 1, 0.1f, 0.2f, 1, 0, 0,    0,
                                    0, 1, 0.3f, 0.4f, 0, 1, 0,    0,    0, 1, 0.5f, 0.6f};
    obj_mod_struct* m = build_obs_from_geo(tri, "geo:one");
    ASSERT_NE(m, nullptr);
    std::vector<float>* cockpit = obj_get_cockpit_triangles(m);
    ASSERT_NE(cockpit, nullptr);
    const std::vector<float> expect = {0,    0,    0, 0.1f, 0.2f, 1,    0,   0,
                                       0.3f, 0.4f, 0, 1,    0,    0.5f, 0.6f};
    EXPECT_EQ(*cockpit, expect);
    EXPECT_EQ(m->cockpit_valid, 1);
    EXPECT_EQ(obj_get_cockpit_triangles(m), cockpit);

    std::vector<float> all = {9};
    obj_get_all_triangles(m, all);
    EXPECT_EQ(all, (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0}));

    EXPECT_EQ(obj_get_cockpit_triangles(nullptr), nullptr);
    obj_mod_struct empty;
    EXPECT_EQ(obj_get_cockpit_triangles(&empty), nullptr);
    obj_get_all_triangles(nullptr, all);
    EXPECT_TRUE(all.empty());
}

} // namespace
