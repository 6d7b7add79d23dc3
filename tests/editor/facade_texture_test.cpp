// The facade screen's texture panel, frame by frame on real OpenGL: a 16 x 8
// texel texture, the mouse scripted in `mnw`, the facade's cuts and roof
// points checked after each frame, and what is drawn read back as pixels or
// through GL feedback.
#include "editor/facade_editor.h"

#include "editor/facade_doc.h"
#include "gfx/gl_state.h"
#include "gfx/image_io.h"
#include "gfx/texture_manager.h"
#include "ui/text.h"
#include "editor_fixture.h"
#include "gl_feedback.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{

using pairs_t = std::vector<std::pair<float, float>>;

// Quadrant colours of the test texture, 0xRRGGBB.
const unsigned kLowLeft = 0xff0000, kLowRight = 0x00ff00, kHighLeft = 0x0000ff,
               kHighRight = 0xffff00;

class FacadeTexture : public EditorTest
{
  protected:
    TestGLContext gl{640, 560};

    void SetUp() override
    {
        EditorTest::SetUp();
        ASSERT_TRUE(gl.ok());
        ASSERT_NO_FATAL_FAILURE(load_interface_textures(dir));
        mnw.scr_id = 0;
        mnw.scr_ox = mnw.scr_oy = 0;
        mnw.ui_scale = 1;
        mnw.click = mnw.release = mnw.held = 0;

        // 16 x 8 texels in four quadrants; rows bottom first.
        std::vector<unsigned char> px;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x) {
                const unsigned c =
                    y < 4 ? (x < 8 ? kLowLeft : kLowRight) : (x < 8 ? kHighLeft : kHighRight);
                px.insert(px.end(),
                          {(unsigned char)(c >> 16), (unsigned char)(c >> 8), (unsigned char)c});
            }
        std::string png;
        ASSERT_TRUE(IMG_write_png(px.data(), 16, 8, 3, &png));
        dir.write("town/wall.png", png);
        facade.tex_ref = tman.load_texture(tex_fail_quiet, 0, 2, tex_load_now, "town/wall.png");
        ASSERT_GT(facade.tex_ref, tex_slot_last_fixed);
        ASSERT_EQ(tman.refs[(size_t)facade.tex_ref].tex_w, 16);
        ASSERT_EQ(tman.refs[(size_t)facade.tex_ref].tex_h, 8);

        // One LOD with one wall; the whole texture fills the view's width:
        // x = 512 s + 100, y = 256 t + 150.
        facade.lods.resize(1);
        facade.lods[0].walls.resize(1);
        fac_selected_lod = fac_selected_wall = 0;
        set_view(1.0f / 32, 0, 0);
        fac_tex_drag_s = fac_tex_drag_t = fac_tex_drag_roof = -1;

        glViewport(0, 0, gl.width(), gl.height());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, gl.width(), 0, gl.height(), -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    void TearDown() override
    {
        set_view(1, 0, 0);
        fac_tex_drag_s = fac_tex_drag_t = fac_tex_drag_roof = -1;
        tman = tman_class();
        tex_hash.clear();
        OGL_forget_state();
        EditorTest::TearDown();
    }

    static void set_view(float zoom, float x_off, float y_off)
    {
        fac_tex_zoom = zoom;
        fac_tex_x_off = x_off;
        fac_tex_y_off = y_off;
    }
    static FacadeWall_t& wall() { return facade.lods[0].walls[0]; }
    static void set_s(const pairs_t& p, int left, int centre, int right)
    {
        wall().s_panels = p;
        wall().left = left, wall().center = centre, wall().right = right;
    }
    static void set_t(const pairs_t& p, int bottom, int middle, int top)
    {
        wall().t_floors = p;
        wall().bottom = bottom, wall().middle = middle, wall().top = top;
    }

    // One frame of the panel with this mouse state; the wheel steps it
    // leaves are what the next section would see.
    static int frame(float x, float y, int click, int held, int release, int wheel = 0)
    {
        mnw.mouse_x = x, mnw.mouse_y = y;
        mnw.click = click, mnw.held = held, mnw.release = release;
        mnw.wheel = wheel;
        return fac_texture_panel();
    }
    static void press(float x, float y) { frame(x, y, 1, 1, 0); }
    static void hold(float x, float y) { frame(x, y, 0, 1, 0); }
    static void drop(float x, float y) { frame(x, y, 0, 0, 1); }
    static void clean() { fac_is_dirty = fac_needs_rebuild = 0; }

    // The primitives of a kind drawn in exactly this colour.
    static std::vector<gl_fb_prim> in_colour(const std::vector<gl_fb_prim>& all,
                                             gl_fb_prim::Kind kind, float r, float g, float b)
    {
        std::vector<gl_fb_prim> out;
        for (const gl_fb_prim& p : all)
            if (p.kind == kind && std::fabs(p.v[0].r - r) < 1e-3 &&
                std::fabs(p.v[0].g - g) < 1e-3 && std::fabs(p.v[0].b - b) < 1e-3)
                out.push_back(p);
        return out;
    }
    unsigned rgb(int x, int y) const { return gl.pixel(x, y) >> 8; }
};

} // namespace

// [SECTION] Mapping and view

TEST_F(FacadeTexture, MapsTextureToScreenBothWays)
{
    const struct {
        float zoom, x_off, y_off;
        float s, t, x, y;
    } cases[] = {
        {1, 0, 0, 0.5f, 0.25f, 108, 152},    // a texel per unit, texel (0, 0) at the corner
        {0.5f, 4, 2, 0.5f, 0.25f, 108, 150}, // two units a texel, panned
        {1.0f / 32, 0, 0, 1, 1, 612, 406},   // the whole width across the view
        {2, -8, 0, 0, 0, 104, 150},          // shrunk, texel column -8 at the left edge
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zoom << " " << c.x_off << " " << c.y_off);
        set_view(c.zoom, c.x_off, c.y_off);
        EXPECT_FLOAT_EQ(fac_tex_x(c.s), c.x);
        EXPECT_FLOAT_EQ(fac_tex_y(c.t), c.y);
        EXPECT_FLOAT_EQ(fac_tex_s(c.x), c.s);
        EXPECT_FLOAT_EQ(fac_tex_t(c.y), c.t);
    }
}

TEST_F(FacadeTexture, TextureQuadCornersAndOrientation)
{
    // Texel (-2, -1) at the view's lower left: x = 256 s + 132, y = 128 t + 166.
    set_view(1.0f / 16, -2, -1);
    std::vector<gl_fb_vertex> white;
    for (const gl_fb_prim& p : gl_feedback([] { fac_texture_panel(); }))
        if (p.kind == gl_fb_prim::polygon)
            for (const gl_fb_vertex& v : p.v)
                if (v.r == 1 && v.g == 1 && v.b == 1) white.push_back(v);
    const gl_fb_vertex corners[] = {{132, 166, 0, 1, 1, 1, 1, 0, 0, 0, 1},
                                    {132, 294, 0, 1, 1, 1, 1, 0, 1, 0, 1},
                                    {388, 294, 0, 1, 1, 1, 1, 1, 1, 0, 1},
                                    {388, 166, 0, 1, 1, 1, 1, 1, 0, 0, 1}};
    for (const gl_fb_vertex& c : corners) {
        bool found = false;
        for (const gl_fb_vertex& v : white)
            found |= std::fabs(v.x - c.x) < 1e-3 && std::fabs(v.y - c.y) < 1e-3 && v.s == c.s &&
                     v.t == c.t;
        EXPECT_TRUE(found) << c.x << ", " << c.y;
    }

    // On screen the image's lower-left quadrant lies at the lower left.
    set_view(1.0f / 32, 0, 0);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    fac_texture_panel();
    EXPECT_EQ(rgb(228, 214), kLowLeft);
    EXPECT_EQ(rgb(484, 214), kLowRight);
    EXPECT_EQ(rgb(228, 342), kHighLeft);
    EXPECT_EQ(rgb(484, 342), kHighRight);
    // Panned so that the texture runs past the view's right edge (612),
    // where the view's scissor cuts it.
    set_view(1.0f / 32, -4, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    fac_texture_panel();
    EXPECT_EQ(rgb(600, 214), kLowRight);
    EXPECT_NE(rgb(630, 214), kLowRight);
}

TEST_F(FacadeTexture, WheelZoomsAboutTheMouse)
{
    set_view(1, 0, 0);
    // Three steps up: a texel eight units wide, texel (200, 100) still under
    // the mouse, the steps used up; the document is not touched.
    frame(300, 250, 0, 0, 0, 3);
    EXPECT_FLOAT_EQ(fac_tex_zoom, 0.125f);
    EXPECT_FLOAT_EQ(fac_tex_x(1.0f / 16) - fac_tex_x(0), 8);
    EXPECT_FLOAT_EQ(fac_tex_s(300) * 16, 200);
    EXPECT_FLOAT_EQ(fac_tex_t(250) * 8, 100);
    EXPECT_EQ(mnw.wheel, 0);
    EXPECT_EQ(fac_is_dirty + fac_needs_rebuild, 0);

    // The limits, 16 texels per unit and 1/1024, about the mouse as well.
    frame(300, 250, 0, 0, 0, -20);
    EXPECT_FLOAT_EQ(fac_tex_zoom, 16);
    EXPECT_FLOAT_EQ(fac_tex_s(300) * 16, 200);
    frame(400, 200, 0, 0, 0, 40);
    EXPECT_FLOAT_EQ(fac_tex_zoom, 1.0f / 1024);
    EXPECT_FLOAT_EQ(fac_tex_s(400) * 16, 200 + 100 * 16);

    // Steps with the mouse elsewhere are left for the sections under it.
    frame(650, 250, 0, 0, 0, 2);
    EXPECT_FLOAT_EQ(fac_tex_zoom, 1.0f / 1024);
    EXPECT_EQ(mnw.wheel, 2);
}

TEST_F(FacadeTexture, DragOnEmptyTexturePans)
{
    press(300, 300);
    hold(310, 305);
    EXPECT_FLOAT_EQ(fac_tex_x_off, -10.0f / 32);
    EXPECT_FLOAT_EQ(fac_tex_y_off, -5.0f / 32);
    hold(330, 305);
    EXPECT_FLOAT_EQ(fac_tex_x_off, -30.0f / 32);
    EXPECT_FLOAT_EQ(fac_tex_y_off, -5.0f / 32);
    drop(330, 305);
    hold(400, 400); // a press starts the next pan
    EXPECT_EQ(fac_is_dirty + fac_needs_rebuild, 0);
}

// [SECTION] Rulers: x = 512 s + 100 along the panel ruler (y 90 to 140),
// y = 256 t + 150 along the floor ruler (x 40 to 90).

const pairs_t kThree = {{0.1f, 0.3f}, {0.3f, 0.6f}, {0.6f, 0.9f}}; // edges at x 151.2, 253.6,
                                                                   // 407.2, 560.8

TEST_F(FacadeTexture, RulerPressGrabsAnEdgeOrInsertsACut)
{
    const float v140 = fac_tex_s(140), v600 = fac_tex_s(600), v300 = fac_tex_s(300),
                v200 = fac_tex_s(200), v148 = fac_tex_s(148.1f);
    const struct {
        float x;
        pairs_t pairs;
        int left, centre, right, grabbed, edited;
    } cases[] = {
        {153, kThree, 1, 1, 1, 0, 0},    // 1.8 from edge 0: grabbed, nothing changes yet
        {148.3f, kThree, 1, 1, 1, 0, 0}, // 2.9 from it
        {558, kThree, 1, 1, 1, 3, 0},
        {148.1f, {{v148, 0.1f}, {0.1f, 0.3f}, {0.3f, 0.6f}, {0.6f, 0.9f}}, 2, 1, 1, 0, 1},
        {140, {{v140, 0.1f}, {0.1f, 0.3f}, {0.3f, 0.6f}, {0.6f, 0.9f}}, 2, 1, 1, 0, 1},
        {600, {{0.1f, 0.3f}, {0.3f, 0.6f}, {0.6f, 0.9f}, {0.9f, v600}}, 1, 1, 2, 4, 1},
        {300, {{0.1f, 0.3f}, {0.3f, v300}, {v300, 0.6f}, {0.6f, 0.9f}}, 1, 2, 1, 2, 1},
        // Splitting a left panel adds a repeating one too.
        {200, {{0.1f, v200}, {v200, 0.3f}, {0.3f, 0.6f}, {0.6f, 0.9f}}, 1, 2, 1, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        set_s(kThree, 1, 1, 1);
        clean();
        fac_tex_drag_s = -1;
        press(c.x, 115);
        EXPECT_EQ(wall().s_panels, c.pairs);
        EXPECT_EQ(wall().left, c.left);
        EXPECT_EQ(wall().center, c.centre);
        EXPECT_EQ(wall().right, c.right);
        EXPECT_EQ(fac_tex_drag_s, c.grabbed);
        EXPECT_EQ(fac_is_dirty, c.edited);
        EXPECT_EQ(fac_needs_rebuild, c.edited);
        EXPECT_EQ(fac_tex_drag_t, -1);
    }

    // The floor ruler the same way, in t: a press above the last edge adds a
    // top floor, one near edge 0 grabs it.
    set_t({{0, 0.5f}}, 0, 1, 0);
    press(65, 350);
    EXPECT_EQ(wall().t_floors, (pairs_t{{0, 0.5f}, {0.5f, fac_tex_t(350)}}));
    EXPECT_EQ(wall().top, 1);
    EXPECT_EQ(fac_tex_drag_t, 2);
    drop(65, 350);
    press(65, 151);
    EXPECT_EQ(fac_tex_drag_t, 0);
    EXPECT_EQ(wall().t_floors.size(), 2u);
}

TEST_F(FacadeTexture, DraggedEdgeStopsAtItsNeighbours)
{
    set_s(kThree, 1, 1, 1);
    press(407.2f, 115); // edge 2
    ASSERT_EQ(fac_tex_drag_s, 2);
    clean();
    hold(200, 115); // past edge 1
    EXPECT_EQ(wall().s_panels, (pairs_t{{0.1f, 0.3f}, {0.3f, 0.3f}, {0.3f, 0.9f}}));
    EXPECT_EQ(fac_is_dirty + fac_needs_rebuild, 2);
    hold(600, 20); // past edge 3, and off the ruler: the drag goes on
    EXPECT_EQ(wall().s_panels, (pairs_t{{0.1f, 0.3f}, {0.3f, 0.9f}, {0.9f, 0.9f}}));
    const float v = fac_tex_s(330);
    hold(330, 115);
    drop(330, 115);
    EXPECT_EQ(wall().s_panels, (pairs_t{{0.1f, 0.3f}, {0.3f, v}, {v, 0.9f}}));
    EXPECT_EQ(fac_tex_drag_s, -1);
    hold(200, 115); // nothing grabbed any more
    EXPECT_EQ(wall().s_panels, (pairs_t{{0.1f, 0.3f}, {0.3f, v}, {v, 0.9f}}));
}

TEST_F(FacadeTexture, ReleaseDeletesOrPlacesTheEdge)
{
    const float edges_x[] = {151.2f, 253.6f, 407.2f, 560.8f};
    const struct {
        int edge;
        float v; // where it is dropped
        int left, centre, right;
        pairs_t pairs;
        int left_after, centre_after, right_after;
    } cases[] = {
        // Inner edge: on its neighbour or beyond deleted, between placed.
        {2, 0.3f, 1, 1, 1, {{0.1f, 0.3f}, {0.3f, 0.9f}}, 1, 0, 1},
        {2, 0.95f, 1, 1, 1, {{0.1f, 0.3f}, {0.3f, 0.9f}}, 1, 0, 1},
        {2, 0.5f, 1, 1, 1, {{0.1f, 0.3f}, {0.3f, 0.5f}, {0.5f, 0.9f}}, 1, 1, 1},
        // Outer edges: deleted beyond 0.1 outside the texture, else pulled in.
        {0, -0.2f, 1, 1, 1, {{0.3f, 0.6f}, {0.6f, 0.9f}}, 0, 1, 1},
        {0, -0.05f, 1, 1, 1, {{0, 0.3f}, {0.3f, 0.6f}, {0.6f, 0.9f}}, 1, 1, 1},
        {3, 1.2f, 1, 1, 1, {{0.1f, 0.3f}, {0.3f, 0.6f}}, 1, 1, 0},
        {3, 1.05f, 1, 1, 1, {{0.1f, 0.3f}, {0.3f, 0.6f}, {0.6f, 1}}, 1, 1, 1},
        // The repair order of the counts.
        {0, -0.2f, 0, 2, 1, {{0.3f, 0.6f}, {0.6f, 0.9f}}, 0, 1, 1},
        {0, -0.2f, 0, 0, 3, {{0.3f, 0.6f}, {0.6f, 0.9f}}, 0, 0, 2},
        {2, 0.3f, 1, 0, 2, {{0.1f, 0.3f}, {0.3f, 0.9f}}, 0, 0, 2},
        {2, 0.3f, 0, 0, 3, {{0.1f, 0.3f}, {0.3f, 0.9f}}, 0, 0, 2},
        {3, 1.2f, 1, 2, 0, {{0.1f, 0.3f}, {0.3f, 0.6f}}, 1, 1, 0},
        {3, 1.2f, 3, 0, 0, {{0.1f, 0.3f}, {0.3f, 0.6f}}, 2, 0, 0},
        // Counts naming more or fewer pairs than there are end up naming
        // exactly the pairs left, none negative.
        {2, 0.3f, 5, 0, 0, {{0.1f, 0.3f}, {0.3f, 0.9f}}, 2, 0, 0},
        {0, -0.2f, 0, 0, 0, {{0.3f, 0.6f}, {0.6f, 0.9f}}, 0, 2, 0},
        {3, 1.2f, 0, 4, 9, {{0.1f, 0.3f}, {0.3f, 0.6f}}, 0, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "edge " << c.edge << " to " << c.v << ", counts "
                                        << c.left << " " << c.centre << " " << c.right);
        set_s(kThree, c.left, c.centre, c.right);
        press(edges_x[c.edge], 115);
        ASSERT_EQ(fac_tex_drag_s, c.edge);
        clean();
        drop(512 * c.v + 100, 60); // below the ruler: the drag still sees it
        EXPECT_EQ(wall().s_panels, c.pairs);
        EXPECT_EQ(wall().left, c.left_after);
        EXPECT_EQ(wall().center, c.centre_after);
        EXPECT_EQ(wall().right, c.right_after);
        EXPECT_EQ(fac_tex_drag_s, -1);
        EXPECT_EQ(fac_is_dirty + fac_needs_rebuild, 2);
    }
}

TEST_F(FacadeTexture, SinglePanelKeepsATexelAndIsNeverDeleted)
{
    // 1/W = 1/16 across, 1/H = 1/8 up.
    set_s({{0, 1}}, 0, 1, 0);
    press(100, 115);
    hold(612, 115);
    EXPECT_EQ(wall().s_panels, (pairs_t{{1 - 1.0f / 16, 1}}));
    drop(700, 115); // beyond the far edge and outside the texture
    EXPECT_EQ(wall().s_panels, (pairs_t{{1 - 1.0f / 16, 1}}));

    set_s({{0.25f, 0.75f}}, 0, 1, 0);
    press(484, 115); // edge 1
    hold(0, 115);
    EXPECT_EQ(wall().s_panels, (pairs_t{{0.25f, 0.25f + 1.0f / 16}}));
    drop(0, 115);
    EXPECT_EQ(wall().s_panels, (pairs_t{{0.25f, 0.25f + 1.0f / 16}}));
    press(228, 115); // edge 0, dropped far left: pulled back to 0
    drop(-100, 115);
    EXPECT_EQ(wall().s_panels, (pairs_t{{0, 0.25f + 1.0f / 16}}));
    EXPECT_EQ(wall().center, 1);

    set_t({{0, 1}}, 0, 1, 0);
    press(65, 150);
    hold(65, 406);
    EXPECT_EQ(wall().t_floors, (pairs_t{{1 - 1.0f / 8, 1}}));
}

// A wall read from a file may have no pair in a direction: that ruler draws
// its frame and ignores the mouse, while the other one works.
TEST_F(FacadeTexture, RulerWithoutPairsIgnoresTheMouse)
{
    set_s(kThree, 1, 1, 1);
    set_t({}, 0, 0, 0);
    for (int step = 0; step < 3; ++step) {
        clean();
        if (step == 0) press(65, 300);
        if (step == 1) hold(65, 400);
        if (step == 2) drop(65, 300);
        EXPECT_TRUE(wall().t_floors.empty());
        EXPECT_EQ(wall().bottom + wall().middle + wall().top, 0);
        EXPECT_EQ(fac_tex_drag_t, -1);
        EXPECT_EQ(fac_is_dirty + fac_needs_rebuild, 0);
    }
    press(300, 115);
    EXPECT_EQ(wall().s_panels.size(), 4u);
}

TEST_F(FacadeTexture, NoWallOrNoLodIgnoresTheMouse)
{
    // No wall: the rulers do nothing; the view still pans.
    facade.lods[0].walls.clear();
    press(65, 300);
    drop(65, 300);
    press(300, 115);
    drop(300, 115);
    EXPECT_EQ(fac_is_dirty + fac_needs_rebuild, 0);
    press(300, 300);
    hold(310, 300);
    EXPECT_FLOAT_EQ(fac_tex_x_off, -10.0f / 32);

    // No LOD: neither the wheel nor a drag moves the view.
    facade.lods.clear();
    frame(300, 250, 0, 0, 0, 3);
    EXPECT_FLOAT_EQ(fac_tex_zoom, 1.0f / 32);
    EXPECT_EQ(mnw.wheel, 3);
    press(300, 300);
    hold(350, 350);
    EXPECT_FLOAT_EQ(fac_tex_x_off, -10.0f / 32);
    EXPECT_FLOAT_EQ(fac_tex_y_off, 0);
}

// [SECTION] Roof points: x = 256 s + 116, y = 128 t + 166 (texel (-1, -1) at
// the view's lower left, so a little outside the texture is still in view).

TEST_F(FacadeTexture, RoofPointsDragDropAndDelete)
{
    set_view(1.0f / 16, -1, -1);
    FacadeLOD_t& lod = facade.lods[0];
    lod.roof_s = {0.5, 0.2};
    lod.roof_t = {0.5, 0.8};

    // Point 1 at (167.2, 268.4): grabbed within 4 units both ways, followed
    // without limits, and deleted when dropped 0.15 outside the texture.
    press(170, 265.5f);
    EXPECT_EQ(fac_tex_drag_roof, 1);
    hold(400, 200);
    EXPECT_DOUBLE_EQ(lod.roof_s[1], (400.0 - 116) / 256);
    EXPECT_DOUBLE_EQ(lod.roof_t[1], (200.0 - 166) / 128);
    EXPECT_EQ(fac_is_dirty + fac_needs_rebuild, 2);
    drop(650, 230); // outside the view: not seen, the point stays grabbed
    EXPECT_EQ(lod.roof_s.size(), 2u);
    EXPECT_EQ(fac_tex_drag_roof, 1);
    clean();
    drop(116 + 256 * 1.15f, 230);
    EXPECT_EQ(lod.roof_s, (std::vector<double>{0.5}));
    EXPECT_EQ(lod.roof_t, (std::vector<double>{0.5}));
    EXPECT_EQ(fac_tex_drag_roof, -1);
    EXPECT_EQ(fac_is_dirty + fac_needs_rebuild, 2);

    // Point 0 at (244, 230), dropped 0.05 outside: onto the border.
    press(247.9f, 230);
    EXPECT_EQ(fac_tex_drag_roof, 0);
    drop(116 + 256 * 1.05f, 166 - 128 * 0.05f);
    EXPECT_EQ(lod.roof_s, (std::vector<double>{1}));
    EXPECT_EQ(lod.roof_t, (std::vector<double>{0}));

    // Exactly 4 units off is not on the point: the press pans instead.
    press(116 + 256 + 4, 166);
    EXPECT_EQ(fac_tex_drag_roof, -1);
    hold(116 + 256 + 14, 166);
    EXPECT_FLOAT_EQ(fac_tex_x_off, -1 - 10.0f / 16);
    EXPECT_EQ(lod.roof_s, (std::vector<double>{1}));
}

// [SECTION] Drawing

TEST_F(FacadeTexture, BandsRoofPointsAndCutLines)
{
    set_s(kThree, 1, 1, 1);
    set_t({{0, 0.25f}, {0.25f, 0.5f}, {0.5f, 1}}, 1, 1, 1);
    facade.lods[0].roof_s = {0.5};
    facade.lods[0].roof_t = {0.25};

    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    fac_texture_panel();
    // Green the pairs at the start, blue the repeating ones, red those at the
    // end; nothing beyond the last cut.
    EXPECT_EQ(rgb(202, 115), 0x00ff33u);
    EXPECT_EQ(rgb(330, 115), 0x3333ffu);
    EXPECT_EQ(rgb(484, 115), 0xff3333u);
    EXPECT_NE(rgb(590, 115), 0xff3333u);
    EXPECT_EQ(rgb(65, 182), 0x00ff33u);
    EXPECT_EQ(rgb(65, 246), 0x3333ffu);
    EXPECT_EQ(rgb(65, 342), 0xff3333u);

    const std::vector<gl_fb_prim> all = gl_feedback([] { fac_texture_panel(); });
    const std::vector<gl_fb_prim> points = in_colour(all, gl_fb_prim::point, 0.2f, 0.7f, 1);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_NEAR(points[0].v[0].x, 356, 1e-3);
    EXPECT_NEAR(points[0].v[0].y, 214, 1e-3);
    GLfloat size = 0;
    glGetFloatv(GL_POINT_SIZE, &size);
    EXPECT_EQ(size, 1);

    // Two cut lines per pair, from the texture's top down to its bottom and
    // again over the panel ruler (not through the status line between
    // them), and from the floor ruler's left across the texture.
    const std::vector<gl_fb_prim> lines = in_colour(all, gl_fb_prim::line, 1, 0, 1);
    std::vector<std::vector<float>> got, want;
    for (const gl_fb_prim& l : lines)
        got.push_back({l.v[0].x, l.v[0].y, l.v[1].x, l.v[1].y});
    for (float x : {151.2f, 253.6f, 253.6f, 407.2f, 407.2f, 560.8f}) {
        want.push_back({x, 534, x, 150});
        want.push_back({x, 140, x, 90});
    }
    for (float y : {150.0f, 214.0f, 214.0f, 278.0f, 278.0f, 406.0f})
        want.push_back({40, y, 612, y});
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(got[i][k], want[i][k], 1e-3) << i;
}

TEST_F(FacadeTexture, WithoutTextureOnlyTheHint)
{
    set_s(kThree, 1, 1, 1);
    facade.tex_ref = 0;
    const std::vector<gl_fb_prim> hint = gl_feedback([] {
        OGL_string(44, 100, 534, "No texture selected.  Click Facade Bitmap to pick one.",
                   OGL_nowrap, 100);
    });
    ASSERT_FALSE(hint.empty());
    int result = -1;
    const std::vector<gl_fb_prim> drawn = gl_feedback([&] { result = fac_texture_panel(); });
    EXPECT_EQ(result, 0);
    ASSERT_EQ(drawn.size(), hint.size());
    for (size_t i = 0; i < drawn.size(); ++i) {
        ASSERT_EQ(drawn[i].v.size(), hint[i].v.size());
        for (size_t k = 0; k < drawn[i].v.size(); ++k) {
            EXPECT_EQ(drawn[i].v[k].x, hint[i].v[k].x);
            EXPECT_EQ(drawn[i].v[k].s, hint[i].v[k].s);
        }
    }
    // Nothing of the panel takes the mouse.
    EXPECT_EQ(frame(300, 115, 1, 1, 0, 2), 0);
    EXPECT_EQ(wall().s_panels, kThree);
    EXPECT_EQ(mnw.wheel, 2);
}

// A bitmap that "FACADE BITMAP" refuses leaves the panel showing what it
// showed: the frame after the refusal equals a frame of the unchanged
// facade, pixel for pixel; the taken bitmap beside it changes the picture.
TEST_F(FacadeTexture, ARefusedBitmapLeavesThePictureAsItWas)
{
    set_s(kThree, 1, 1, 1);
    set_path("town/house.fac");
    facade.texture = "wall.png";
    std::vector<unsigned char> px(16 * 8 * 3, 0xee);
    std::string png;
    ASSERT_TRUE(IMG_write_png(px.data(), 16, 8, 3, &png));
    dir.write("village/grey.png", png);
    dir.write("town/my grey.png", png);
    dir.write("town/grey.png", png);

    auto screen = [&] {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        fac_texture_panel();
        std::vector<unsigned char> shot((size_t)gl.width() * (size_t)gl.height() * 4);
        glReadPixels(0, 0, gl.width(), gl.height(), GL_RGBA, GL_UNSIGNED_BYTE, shot.data());
        return shot;
    };
    const std::vector<unsigned char> before = screen();
    const struct {
        const char* chosen;
        int taken;
    } cases[] = {
        {"village/grey.png", 0}, // outside the facade's folder
        {"town/my grey.png", 0}, // a blank in the name
        {"town/grey.png", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        EXPECT_EQ(fac_take_bitmap(c.chosen), c.taken);
        EXPECT_EQ(facade.texture, c.taken ? "grey.png" : "wall.png");
        EXPECT_EQ(screen() == before, !c.taken);
        EXPECT_EQ(rgb(228, 214), c.taken ? 0xeeeeeeu : kLowLeft);
    }
}
