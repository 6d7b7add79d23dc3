// The facade screen's 3-D preview on real OpenGL: the receiver that records
// the selected LOD into a display list, the rebuild and framing, the mouse
// over the preview (wheel, orbit, footprint drags), the footprint's Sides rule
// and the window-point conversions. The receiver's output is read back
// through GL feedback as it draws; the preview's frames through their pixels,
// since replaying a display list of several primitives in feedback mode is not
// reliable on Mesa's software renderer.
#include "editor/facade_preview.h"

#include "assets/facade_file.h"
#include "editor/facade_editor.h"
#include "gfx/extensions.h"
#include "gfx/gl_state.h"
#include "gfx/image_io.h"
#include "gfx/texture_manager.h"
#include "ui/interface_space.h"
#include "ui/screens.h"
#include "editor_fixture.h"
#include "gl_feedback.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace
{

// A footprint point as the preview drew it: the centre of its pixels.
struct drawn_point {
    float x, y;
    bool grabbed;
};

// The footprint points the last frame drew in the preview rectangle, found by
// their colours: (0, 1, 0.5), and (1, 0.5, 0.5) for the grabbed one.
std::vector<drawn_point> footprint_on_screen()
{
    const int x0 = 650, y0 = 200, w = 301, h = 301;
    std::vector<unsigned char> px((size_t)w * h * 4);
    glReadPixels(x0, y0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    struct cluster {
        double sx, sy;
        int n;
        bool grabbed;
    };
    std::vector<cluster> found;
    auto near = [](int v, int want) { return std::abs(v - want) <= 1; };
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const unsigned char* c = &px[((size_t)j * w + i) * 4];
            const bool green = near(c[0], 0) && near(c[1], 255) && near(c[2], 128);
            const bool red = near(c[0], 255) && near(c[1], 128) && near(c[2], 128);
            if (!green && !red) continue;
            const double x = x0 + i + 0.5, y = y0 + j + 0.5;
            cluster* home = nullptr;
            for (cluster& k : found)
                if (k.grabbed == red && std::fabs(k.sx / k.n - x) < 4 &&
                    std::fabs(k.sy / k.n - y) < 4)
                    home = &k;
            if (!home) {
                found.push_back({0, 0, 0, red});
                home = &found.back();
            }
            home->sx += x, home->sy += y, ++home->n;
        }
    std::vector<drawn_point> out;
    for (const cluster& k : found)
        out.push_back({(float)(k.sx / k.n), (float)(k.sy / k.n), k.grabbed});
    return out;
}

class FacadePreview : public EditorTest
{
  protected:
    TestGLContext gl{1024, 768};
    state_guard first_time_;
    static constexpr unsigned char kBrick[3] = {200, 60, 20};

    void SetUp() override
    {
        EditorTest::SetUp();
        ASSERT_TRUE(gl.ok());
        ASSERT_NO_FATAL_FAILURE(load_interface_textures(dir));
        mnw.x_res = 1024;
        mnw.y_res = 768;
        // As start-up does: the interface space first, then the screen,
        // which is centred by its scale.
        OGL_pix_specs(0);
        MACIBM_startwind(screen_main);
        // Culling as the program's context sets it up.
        glFrontFace(GL_CW);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);

        first_time_.save(fac_first_time);
        fac_first_time = 0;
        fac_has_dl = 0;
        fac_preview_dl = 0;
        fac_base_pt = -1;
        fac_freeze_resize = 0;
        fac_selected_lod = 0;
        fac_selected_wall = 0;
        fac_show_floors = 2;
        fac_base_points = {Point3(10, 0, 10), Point3(10, 0, -10), Point3(-10, 0, -10),
                           Point3(-10, 0, 10)};

        // One LOD, 0 to 1000 m: a wall type of 10 m panels and 10 m floors, so
        // two floors over the 20 m square make a 20 m cube.
        put_facade("house.fac");
        ASSERT_EQ(ReadFacadeObjFile("house.fac", facade), 1);
        put_png("brick.png", kBrick);
        facade.tex_ref = tman.load_texture(tex_fail_quiet, 0, 2, tex_load_now, "brick.png");
        ASSERT_GT(facade.tex_ref, tex_slot_last_fixed);
        fac_needs_rebuild = 1;
        still(100, 100);
    }
    void TearDown() override
    {
        if (fac_has_dl) glDeleteLists(fac_preview_dl, 1);
        fac_has_dl = 0;
        fac_preview_dl = 0;
        fac_base_pt = -1;
        fac_freeze_resize = 0;
        first_time_.restore();
        fac_base_points.clear();
        fac_selected_lod = 0;
        fac_show_floors = 2;
        tman = tman_class();
        tex_hash.clear();
        OGL_forget_state();
        EditorTest::TearDown();
    }
    void copy_from_demo(const std::string& rel) const
    {
        dir.write(rel, TempDir::read(std::string(VELDMARK_DEMO_DIR) + "/" + rel));
    }
    void put_png(const std::string& rel, const unsigned char* rgb)
    {
        std::vector<unsigned char> px(8 * 8 * 3);
        for (size_t i = 0; i < px.size(); ++i)
            px[i] = rgb[i % 3];
        std::string png;
        ASSERT_TRUE(IMG_write_png(px.data(), 8, 8, 3, &png));
        dir.write(rel, png);
    }

    // This frame's mouse: no press, no button.
    static void still(float x, float y) { mouse(x, y, 0, 0, 0); }
    static void mouse(float x, float y, int click, int held, int release)
    {
        mnw.mouse_x = x;
        mnw.mouse_y = y;
        mnw.click = click;
        mnw.held = held;
        mnw.release = release;
    }
    // One preview frame over a black window.
    static void frame()
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        fac_preview();
    }
    static unsigned rgb(int x, int y)
    {
        unsigned char p[4] = {0, 0, 0, 0};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return (unsigned)p[0] << 16 | (unsigned)p[1] << 8 | p[2];
    }
    static constexpr unsigned kBrickRGB = 200u << 16 | 60u << 8 | 20u;
};

} // namespace

TEST_F(FacadePreview, ReceiverDrawsOnlyTheSelectedLodsSurfaces)
{
    // The selected LOD is 0 .. 1000 m.
    FacadeLOD_t other;
    other.near_dist = 0;
    other.far_dist = 2000;
    facade.lods.push_back(other);

    // Primitive k sits at x 20k .. 20k + 10, y 10 .. 20.
    const struct {
        int type, n;
        float lod_near, lod_far;
        bool drawn;
    } cases[] = {
        {REN_patch_triangles, 3, 0, 1000, true},
        {REN_patch_tri_strip, 4, 0, 1000, true},
        {REN_patch_tri_fan, 4, 0, 1000, true},
        {REN_patch_quads, 4, 0, 1000, true},
        {REN_patch_quad_strip, 4, 0, 1000, true},
        {REN_patch_points, 2, 0, 1000, true},
        {REN_patch_triangles, 3, 0, 2000, false},    // the near distance alone matches
        {REN_patch_triangles, 3, 1000, 1000, false}, // the far distance alone matches
        {REN_patch_lines, 2, 0, 1000, false},
        {REN_patch_line_strip, 3, 0, 1000, false},
        {10, 3, 0, 1000, false},
        {REN_patch_triangles, 0, 0, 1000, false}, // an empty primitive
    };
    const int count = (int)(sizeof(cases) / sizeof(cases[0]));
    // Quad strips pair their vertices: 0-1 the left side, 2-3 the right.
    const float corner[4][2] = {{0, 10}, {0, 20}, {10, 10}, {10, 20}};
    const float fan_order[4][2] = {{0, 10}, {0, 20}, {10, 20}, {10, 10}};

    for (int selected : {0, 3}) {
        SCOPED_TRACE(selected);
        fac_selected_lod = selected; // 3: none
        for (int k = 0; k < 3; ++k) {
            fac_model_min[k] = 9.9e9f;
            fac_model_max[k] = -9.9e9f;
        }
        glViewport(0, 0, 1024, 768);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 1024, 0, 768, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_CULL_FACE);
        glColor4f(1, 1, 1, 1);
        const auto prims = gl_feedback([&] {
            extrude_DL dl;
            // The state calls bring no arrays.
            dl.extrude_patch(REN_patch_begin_state, REN_list_triangles, nullptr, nullptr, nullptr,
                             nullptr, nullptr, 0, 0, 1000);
            for (int c = 0; c < count; ++c) {
                std::vector<float> xyz, nrm, rgba, st;
                for (int i = 0; i < cases[c].n; ++i) {
                    const bool fan =
                        cases[c].type == REN_patch_tri_fan || cases[c].type == REN_patch_quads;
                    const float* p = fan ? fan_order[i] : corner[i];
                    xyz.insert(xyz.end(), {20.0f * c + p[0], p[1], -1.0f});
                    nrm.insert(nrm.end(), {0, 1, 0});
                    rgba.insert(rgba.end(), {0.25f, 0.5f, 0.75f, 1.0f});
                    st.insert(st.end(), {0.125f * i, 0.5f});
                }
                // The first primitive comes without colours and normals.
                dl.extrude_patch(cases[c].type, cases[c].n, xyz.data(), c ? nrm.data() : nullptr,
                                 c ? rgba.data() : nullptr, st.data(), nullptr, 0,
                                 cases[c].lod_near, cases[c].lod_far);
            }
            dl.extrude_patch(REN_patch_reset, 0, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0,
                             1000);
        });
        glEnable(GL_CULL_FACE);

        std::set<int> drawn;
        for (const gl_fb_prim& p : prims)
            for (const gl_fb_vertex& v : p.v) {
                const int c = (int)std::floor((v.x + 5) / 20);
                drawn.insert(c);
                if (c == 0) {
                    // Drawn without colours: the current colour.
                    EXPECT_EQ(v.r, 1.0f);
                } else {
                    EXPECT_NEAR(v.r, 0.25f, 1e-3);
                    EXPECT_NEAR(v.b, 0.75f, 1e-3);
                }
                EXPECT_EQ(v.t, 0.5f);
            }
        std::set<int> expected;
        for (int c = 0; c < count; ++c)
            if (cases[c].drawn && selected == 0) expected.insert(c);
        EXPECT_EQ(drawn, expected);

        if (selected == 0) {
            // The bounds of what was drawn, not of what was passed.
            EXPECT_EQ(fac_model_min[0], 0);
            EXPECT_EQ(fac_model_max[0], 20 * 5); // the points
            EXPECT_EQ(fac_model_min[1], 10);
            EXPECT_EQ(fac_model_max[1], 20);
            EXPECT_EQ(fac_model_min[2], -1);
            EXPECT_EQ(fac_model_max[2], -1);
        } else {
            EXPECT_EQ(fac_model_min[0], 9.9e9f);
            EXPECT_EQ(fac_model_max[1], -9.9e9f);
        }
    }
}

// The rebuild records the selected LOD (and every LOD of the same distances)
// and frames what it drew.
TEST_F(FacadePreview, RebuildFramesTheSelectedLod)
{
    // A second LOD, 1000 to 2000 m, of 5 m floors: 10 m high.
    FacadeLOD_t far_lod = facade.lods[0];
    far_lod.near_dist = 1000;
    far_lod.far_dist = 2000;
    far_lod.walls[0].y_scale = 5;
    facade.lods.push_back(far_lod);

    const struct {
        int selected;
        float far_near; // the second LOD's near distance
        float top;      // highest vertex
    } cases[] = {
        {0, 1000, 20},
        {1, 1000, 10},
        {1, 0, 20}, // same distances: both, whichever is selected
        {0, 0, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.selected << " " << c.far_near);
        facade.lods[1].near_dist = c.far_near;
        facade.lods[1].far_dist = c.far_near == 0 ? 1000 : 2000;
        fac_selected_lod = c.selected;
        fac_needs_rebuild = 1;
        frame();
        EXPECT_EQ(fac_needs_rebuild, 0);
        ASSERT_EQ(fac_has_dl, 1);
        EXPECT_EQ(fac_model_min[0], -10);
        EXPECT_EQ(fac_model_max[2], 10);
        EXPECT_EQ(fac_model_min[1], 0);
        EXPECT_EQ(fac_model_max[1], c.top);
        EXPECT_EQ(fac_model_ctr[1], c.top / 2);
        EXPECT_EQ(fac_model_ctr[0], 0);
        // The squared length of the whole diagonal.
        EXPECT_EQ(fac_model_radius_sqr, 400 + c.top * c.top + 400);
    }

    // No LOD selected: an empty list, the bounds as they started, the model
    // centre at the origin.
    fac_selected_lod = -1;
    fac_needs_rebuild = 1;
    frame();
    EXPECT_EQ(fac_model_min[1], 9.9e9f);
    EXPECT_EQ(fac_model_max[1], -9.9e9f);
    EXPECT_EQ(fac_model_ctr[0], 0);
    EXPECT_EQ(fac_model_ctr[1], 0);
    // The footprint shrinks to the middle of the preview.
    frame();
    const std::vector<drawn_point> points = footprint_on_screen();
    ASSERT_EQ(points.size(), 1u);
    EXPECT_NEAR(points[0].x, 800, 1);
    EXPECT_NEAR(points[0].y, 350, 1);
}

// Culling is switched for the call of the list: a one-sided wall shows from
// one side only, a two-sided one from both at once, without a rebuild; culling
// is on again afterwards.
TEST_F(FacadePreview, TwoSidedDecidedWhenDrawing)
{
    facade.ring = 0;
    fac_base_points = {Point3(10, 0, 10), Point3(10, 0, -10)};
    frame();
    const unsigned list = fac_preview_dl;
    for (int two_sided : {0, 1, 0}) {
        SCOPED_TRACE(two_sided);
        facade.two_sided = two_sided;
        int shown = 0;
        for (float psi : {0.0f, 180.0f}) {
            fac_preview_psi = psi;
            frame();
            shown += rgb(800, 350) == kBrickRGB;
            EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
        }
        EXPECT_EQ(shown, two_sided ? 2 : 1);
        EXPECT_EQ(fac_preview_dl, list);
    }
}

// The textured model shows inside the preview rectangle, in the texture's
// colour, its walls' outer faces towards the viewer; the 2-D view is back
// afterwards.
TEST_F(FacadePreview, TexturedModelShowsInThePreview)
{
    frame();
    // From +x the near wall spans about 724 .. 876 across and 275 .. 425 up,
    // the far wall (seen from inside) 750 .. 850 and 300 .. 400. Beside it
    // the preview's frame shows its dark fill; outside the frame nothing is
    // drawn.
    const unsigned fill = 0x1a1a1a;
    const struct {
        int x, y;
        unsigned colour;
    } pixels[] = {
        {800, 350, kBrickRGB}, {740, 350, kBrickRGB}, {860, 350, kBrickRGB},
        {800, 290, kBrickRGB}, {800, 410, kBrickRGB}, {700, 350, fill},
        {800, 260, fill},      {500, 350, 0},         {800, 600, 0},
    };
    for (const auto& p : pixels)
        EXPECT_EQ(rgb(p.x, p.y), p.colour) << p.x << " " << p.y;

    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[2], 1024);
    EXPECT_EQ(vp[3], 768);
}

// The preview clears the depth it draws over itself: whatever depth the
// window holds before, the frame comes out the same, with the scissor test
// and box as they were.
TEST_F(FacadePreview, SameFrameOverAnyDepthLeftInTheWindow)
{
    const int w = 1024, h = 768;
    glScissor(1, 2, 3, 4);
    std::vector<unsigned char> seen[2];
    for (int i = 0; i < 2; ++i) {
        glClearDepth(i == 0 ? 1.0 : 0.0);
        glClear(GL_DEPTH_BUFFER_BIT);
        glClearDepth(1.0);
        frame();
        seen[i].resize((size_t)w * h * 4);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, seen[i].data());
    }
    EXPECT_EQ(rgb(800, 350), kBrickRGB);
    EXPECT_TRUE(seen[0] == seen[1]);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    GLint box[4];
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[0], 1);
    EXPECT_EQ(box[3], 4);
}

// The demo's sample facade, read on the first facade frame and drawn by the
// facade screen, fills the preview with its texture.
TEST_F(FacadePreview, SampleFacadeOnTheFacadeScreen)
{
    const std::string sample = "Custom Scenery/Sample Facade/";
    copy_from_demo(sample + "townhouse.fac");
    copy_from_demo(sample + "textures/townhouse.png");
    copy_from_demo(sample + "textures/townhouse_LIT.png");
    set_path(sample + "townhouse.fac");
    facade = FacadeObj_t();
    fac_first_time = 1;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    handle_fac();
    ASSERT_GT(facade.tex_ref, 0);
    EXPECT_EQ(fac_has_dl, 1);
    EXPECT_GT(fac_model_max[1], 0);
    // Two floors, 4.4 m high on the 20 m square: a band across the middle
    // of the preview, in the texture's colours.
    std::set<unsigned> seen;
    for (int y = 340; y <= 360; y += 5)
        for (int x = 740; x <= 860; x += 10) {
            const unsigned c = gl.pixel(x, y) >> 8;
            EXPECT_NE(c, 0u) << x << " " << y;
            seen.insert(c);
        }
    EXPECT_GT(seen.size(), 2u);
}

// The model in buffer lists (where the GL offers buffer objects) draws the
// same pixels as the display list that records it in immediate mode: the
// demo's sample over a concave nine-sided footprint, whose roof the
// tessellator cuts into strips and fans, with a sloped top floor.
TEST_F(FacadePreview, BufferListsDrawAsTheDisplayList)
{
    const std::string sample = "Custom Scenery/Sample Facade/";
    copy_from_demo(sample + "townhouse.fac");
    copy_from_demo(sample + "textures/townhouse.png");
    copy_from_demo(sample + "textures/townhouse_LIT.png");
    ASSERT_EQ(ReadFacadeObjFile((sample + "townhouse.fac").c_str(), facade), 1);
    facade.tex_ref =
        tman.load_texture(tex_fail_quiet, 0, 2, tex_load_now, sample + "textures/townhouse.png");
    ASSERT_GT(facade.tex_ref, 0);
    facade.lods[0].walls[1].roof_slope = 30;
    fac_base_points.clear();
    for (int i = 0; i < 9; ++i) {
        const double a = -2 * 3.14159265358979 * i / 9, r = i % 2 ? 12 : 20;
        fac_base_points.push_back(Point3(r * std::cos(a), 0, r * std::sin(a)));
    }
    fac_show_floors = 4;
    fac_preview_psi = 30;
    fac_preview_the = 35;
    ASSERT_TRUE(glExt.vbo_avail) << "the GL offers no buffer objects";

    std::vector<unsigned char> seen[2];
    for (int buffers : {1, 0}) {
        SCOPED_TRACE(buffers);
        glExt.vbo_avail = buffers;
        fac_needs_rebuild = 1;
        frame();
        EXPECT_EQ(fac_preview_dl != 0, buffers == 0);
        EXPECT_EQ(fac_preview_xdls.empty(), buffers == 0);
        std::vector<unsigned char>& px = seen[buffers];
        px.resize(301 * 301 * 4);
        glReadPixels(650, 200, 301, 301, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    }
    glExt.vbo_avail = 1;
    int lit = 0;
    for (size_t i = 0; i < seen[0].size(); i += 4)
        lit += seen[0][i] || seen[0][i + 1] || seen[0][i + 2];
    EXPECT_GT(lit, 10000);
    EXPECT_TRUE(seen[0] == seen[1]);
}

// Without a texture slot the facade screen neither rebuilds nor draws the
// preview; the request waits for a texture.
TEST_F(FacadePreview, NoTextureNoRebuild)
{
    const int slot = facade.tex_ref;
    facade.tex_ref = 0;
    handle_fac();
    EXPECT_EQ(fac_needs_rebuild, 1);
    EXPECT_EQ(fac_has_dl, 0);
    facade.tex_ref = slot;
    handle_fac();
    EXPECT_EQ(fac_needs_rebuild, 0);
    EXPECT_EQ(fac_has_dl, 1);
}

TEST_F(FacadePreview, WheelZoomsOverThePreviewOnly)
{
    const struct {
        float x, y;
        int wheel;
        float zoom;
        int left; // wheel steps left for the rest of the screen
    } cases[] = {
        {800, 350, 4, 1.0625f * 1.0625f * 1.0625f * 1.0625f, 0},
        {800, 350, -2, 1 / 1.0625f / 1.0625f, 0},
        {650, 200, 1, 1.0625f, 0}, // the edges belong to the preview
        {950, 500, 1, 1.0625f, 0},
        {649, 350, 4, 1, 4},
        {800, 501, -4, 1, -4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.y << " " << c.wheel);
        fac_preview_zoom = 1;
        still(c.x, c.y);
        mnw.wheel = c.wheel;
        fac_preview();
        EXPECT_FLOAT_EQ(fac_preview_zoom, c.zoom);
        EXPECT_EQ(mnw.wheel, c.left);
    }
    // The keys' steps are wheel steps: '=' twice over the preview.
    fac_preview_zoom = 1;
    still(800, 350);
    mnw.wheel = 0;
    handle_fac_key(0, '=');
    handle_fac_key(0, '=');
    handle_fac();
    EXPECT_FLOAT_EQ(fac_preview_zoom, 1.0625f * 1.0625f);
}

TEST_F(FacadePreview, OrbitDragTurnsTheView)
{
    const struct {
        float x0, y0, x1, y1;
        float psi, the;
    } cases[] = {
        {650, 350, 950, 350, 90, 0},   // 300 units right
        {950, 350, 650, 350, -90, 0},  // and back
        {800, 200, 800, 500, 0, -90},  // 300 units up lowers the eye
        {660, 210, 760, 260, 30, -15}, // both at once
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1);
        fac_preview_psi = fac_preview_the = 0;
        mouse(c.x0, c.y0, 1, 1, 0);
        fac_preview();
        ASSERT_EQ(fac_base_pt, -1);
        // Three steps of the drag.
        for (int s = 1; s <= 3; ++s) {
            mouse(c.x0 + (c.x1 - c.x0) * s / 3, c.y0 + (c.y1 - c.y0) * s / 3, 0, 1, 0);
            fac_preview();
        }
        EXPECT_NEAR(fac_preview_psi, c.psi, 1e-4);
        EXPECT_NEAR(fac_preview_the, c.the, 1e-4);
        mouse(c.x1, c.y1, 0, 0, 1);
        fac_preview();
    }
}

// A corner grabbed within 4 units follows the mouse on the ground while the
// framing stays; the release frames the changed model anew.
TEST_F(FacadePreview, CornerDragMovesTheFootprintOnTheGround)
{
    fac_preview_psi = 30;
    fac_preview_the = 40;
    fac_preview_zoom = 1.25f;
    frame();
    const std::vector<drawn_point> drawn = footprint_on_screen();
    ASSERT_EQ(drawn.size(), 4u);
    for (const drawn_point& d : drawn)
        EXPECT_FALSE(d.grabbed);
    const float ctr_y = fac_model_ctr[1], radius_sqr = fac_model_radius_sqr;
    const Polygon3 before = fac_base_points;

    // A press beyond 4 units grabs nothing (and starts an orbit instead).
    // The farthest corner: moving it up the preview moves it away, outside
    // the model's bounds.
    const drawn_point far_corner =
        *std::max_element(drawn.begin(), drawn.end(),
                          [](const drawn_point& a, const drawn_point& b) { return a.y < b.y; });
    const float gx = far_corner.x, gy = far_corner.y;
    mouse(gx + 4.6f, gy, 1, 1, 0);
    fac_preview();
    EXPECT_EQ(fac_base_pt, -1);
    EXPECT_EQ(fac_freeze_resize, 0);
    mouse(gx + 4.6f, gy, 0, 0, 1);
    fac_preview();

    mouse(gx + 3.4f, gy - 3.4f, 1, 1, 0);
    fac_preview();
    ASSERT_GE(fac_base_pt, 0);
    const size_t grabbed = (size_t)fac_base_pt;
    EXPECT_EQ(fac_freeze_resize, 1);
    EXPECT_EQ(fac_preview_psi, 30); // no orbit while a corner is held
    EXPECT_EQ(fac_preview_the, 40);

    const float tx = gx - 10, ty = gy + 30;
    ASSERT_LT(ty, 500);
    mouse(tx, ty, 0, 1, 0);
    fac_preview();
    EXPECT_EQ(fac_needs_rebuild, 1);
    EXPECT_NEAR(fac_base_points[grabbed].y, 0, 1e-9);
    EXPECT_GT(squared_distance(fac_base_points[grabbed], before[grabbed]), 1);
    for (size_t i = 0; i < before.size(); ++i)
        if (i != grabbed) {
            EXPECT_TRUE(fac_base_points[i] == before[i]) << i;
        }

    // The rebuild keeps the framing; the corner is drawn under the mouse.
    frame();
    EXPECT_EQ(fac_needs_rebuild, 1); // the drag goes on
    EXPECT_EQ(fac_model_ctr[1], ctr_y);
    EXPECT_EQ(fac_model_radius_sqr, radius_sqr);
    int red = 0;
    for (const drawn_point& d : footprint_on_screen()) {
        if (!d.grabbed) continue;
        ++red;
        EXPECT_NEAR(d.x, tx, 0.75);
        EXPECT_NEAR(d.y, ty, 0.75);
    }
    EXPECT_EQ(red, 1);

    mouse(tx, ty, 0, 0, 1);
    fac_preview();
    EXPECT_EQ(fac_base_pt, -1);
    EXPECT_EQ(fac_freeze_resize, 0);
    EXPECT_EQ(fac_needs_rebuild, 1);
    still(tx, ty);
    fac_preview();
    EXPECT_GT(fac_model_radius_sqr, radius_sqr);
    EXPECT_EQ(fac_is_dirty, 0); // the footprint is not part of the document
}

// A release outside the preview is not seen, so a corner stays grabbed while
// the Sides field removes it; dragging inside again must not move a point that
// is gone.
TEST_F(FacadePreview, GrabbedCornerRemovedBySides)
{
    fac_preview_the = 40;
    frame();
    const std::vector<drawn_point> drawn = footprint_on_screen();
    ASSERT_EQ(drawn.size(), 4u);
    // Any corner but the first.
    for (const drawn_point& d : drawn) {
        mouse(d.x, d.y, 1, 1, 0);
        fac_preview();
        if (fac_base_pt >= 1) break;
        mouse(d.x, d.y, 0, 0, 1);
        fac_preview();
    }
    ASSERT_GE(fac_base_pt, 1);
    mouse(100, 100, 0, 0, 1);
    fac_preview();
    ASSERT_GE(fac_base_pt, 1);

    fac_set_sides(1);
    // Without spare capacity a write past the footprint's end is caught.
    fac_base_points.shrink_to_fit();
    const Point3 only = fac_base_points[0];
    for (int click : {1, 0}) {
        mouse(700, 480, click, 1, 0);
        fac_preview();
    }
    ASSERT_EQ(fac_base_points.size(), 1u);
    EXPECT_TRUE(fac_base_points[0] == only);
    mouse(700, 480, 0, 0, 1);
    fac_preview();
    EXPECT_EQ(fac_base_pt, -1);
    EXPECT_EQ(fac_freeze_resize, 0);
}

TEST_F(FacadePreview, SidesShrinkFromTheEndAndGrowAtClosingMidpoints)
{
    const struct {
        int sides;
        std::vector<Point3> points;
    } steps[] = {
        {5, {{10, 0, 10}, {10, 0, -10}, {-10, 0, -10}, {-10, 0, 10}, {0, 0, 10}}},
        {6, {{10, 0, 10}, {10, 0, -10}, {-10, 0, -10}, {-10, 0, 10}, {0, 0, 10}, {5, 0, 10}}},
        {3, {{10, 0, 10}, {10, 0, -10}, {-10, 0, -10}}},
        {4, {{10, 0, 10}, {10, 0, -10}, {-10, 0, -10}, {0, 0, 0}}},
        {1, {{10, 0, 10}}},
        {3, {{10, 0, 10}, {10, 0, 10}, {10, 0, 10}}}, // copies of the one point
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.sides);
        fac_needs_rebuild = 0;
        fac_set_sides(s.sides);
        EXPECT_EQ(fac_needs_rebuild, 1);
        ASSERT_EQ(fac_base_points.size(), s.points.size());
        for (size_t i = 0; i < s.points.size(); ++i)
            EXPECT_TRUE(fac_base_points[i] == s.points[i]) << i;
    }
    // A coordinate both ends share is copied, not recomputed.
    fac_base_points = {Point3(0.1, 7.3, 1), Point3(0.3, 7.3, 2)};
    fac_set_sides(3);
    EXPECT_EQ(fac_base_points[2].y, 7.3);
    EXPECT_EQ(fac_base_points[2].x, 0.3 * 0.5 + 0.1 * 0.5);
}

TEST_F(FacadePreview, WindowPointConversions)
{
    glViewport(100, 50, 200, 400);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-10, 10, -10, 10, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    Point2 w;
    Convert3D_2D(Point3(5, -5, 0), w);
    EXPECT_NEAR(w.x, 250, 1e-4);
    EXPECT_NEAR(w.y, 150, 1e-4);
    // Perspective: divided by w.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-1, 1, -1, 1, 1, 10);
    glMatrixMode(GL_MODELVIEW);
    Convert3D_2D(Point3(1, -1, -4), w);
    EXPECT_NEAR(w.x, 100 + 1.25 * 100, 1e-4);
    EXPECT_NEAR(w.y, 50 + 0.75 * 200, 1e-4);

    // The window point on the eye's frustum of +-5 at 10 m, met with planes.
    const struct {
        int vw, vh;
        Point2 p;
        Plane3 plane;
        int met;
        Point3 out;
    } cases[] = {
        {200, 400, {200, 250}, {{0, 0, 1}, -20}, 1, {0, 0, -20}},
        {200, 400, {300, 450}, {{0, 0, 1}, -20}, 1, {10, 10, -20}},
        {200, 400, {100, 50}, {{0, 0, -1}, 5}, 1, {-2.5, -2.5, -5}},
        {200, 400, {200, 450}, {{0, 1, 0}, 1}, 1, {0, 1, -2}},
        {200, 400, {200, 250}, {{0, 1, 0}, -5}, 0, {}},          // parallel
        {200, 400, {200, 450}, {{0, 1, 0}, -1}, 0, {}},          // behind the eye
        {200, 400, {200, 250}, {{0, 0, 1}, 20}, 0, {}},          // behind the eye
        {0, 400, {300, 450}, {{0, 0, 1}, -20}, 1, {0, 10, -20}}, // no width: x 0
        {200, 0, {300, 450}, {{0, 0, 1}, -20}, 1, {10, 0, -20}}, // no height: y 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y << " " << c.vw << "x" << c.vh);
        glViewport(100, 50, c.vw, c.vh);
        Point3 out(7, 7, 7);
        EXPECT_EQ(Convert2D_3D(c.p, out, c.plane), c.met);
        const Point3 expect = c.met ? c.out : Point3(7, 7, 7);
        EXPECT_NEAR(out.x, expect.x, 1e-9);
        EXPECT_NEAR(out.y, expect.y, 1e-9);
        EXPECT_NEAR(out.z, expect.z, 1e-9);
    }

    // Through a moved eye: the inverse model-view brings the ray to the world.
    glViewport(100, 50, 200, 400);
    glLoadIdentity();
    glTranslated(0, 0, -3); // the eye at z = 3
    Point3 out;
    ASSERT_EQ(Convert2D_3D(Point2(300, 450), out, Plane3(Vector3(0, 0, 1), -17)), 1);
    EXPECT_NEAR(out.x, 10, 1e-9);
    EXPECT_NEAR(out.y, 10, 1e-9);
    glLoadIdentity();
}
