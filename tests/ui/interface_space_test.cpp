/*
 * Drives the drawing helpers that turn window state into fixed-function GL state: viewport and
 * projection, scissor box, depth clear, polygon offset, blending, specular light and final colour.
 * Tests set the globals mnw, xcam and ren where a call depends on them, run an OGL_ function, then
 * read the outcome back through glGet or glReadPixels. That needs a live context, so the fixture
 * holds one and the tests assert it first. GL state carries over from one call to the next within
 * a test, which is why the depth and colour loops set their marker values again on each pass.
 */
#include "ui/interface_space.h"

#include "foundation/globals.h"
#include "foundation/window_state.h"
#include "gfx/camera.h"
#include "gfx/extensions.h"
#include "test_support.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

struct InterfaceSpace : ::testing::Test {
    TestGLContext gl;
    // Members are built before the constructor body runs, so kept is constructed on mnw as it was
    // before the reset. ren is not reset, so a test that depends on its fields has to set them.
    state_guard kept{mnw, ren};
    InterfaceSpace() { mnw = mnw_struct(); }
    static void viewport(GLint v[4]) { glGetIntegerv(GL_VIEWPORT, v); }
};

// The GL returns matrices column by column, so want must be laid out that way too, with the
// translation in elements 12 to 14.
void expect_matrix(GLenum which, const double* want)
{
    GLdouble m[16];
    glGetDoublev(which, m);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m[i], want[i], 1e-6) << "element " << i;
}

} // namespace

// The table fits a 1024 x 768 design. lay_x0 is (w - 1024) / 2 and lay_y0 is h - 768, so 1280 x
// 1024 gives 128 and 256, and 800 x 600 gives -112 and -168. design_scale is the smaller of w /
// 1024 and h / 768, but not under 1: 1280 x 1024 has 1.25 and 1.33 and takes 1.25, while 800 x 600
// stays at 1.
TEST_F(InterfaceSpace, LayoutFromTheWindowSize)
{
    ASSERT_TRUE(gl.ok());
    const struct {
        int w, h;
        float lay_x0, lay_y0, lay_xc, design_scale;
    } cases[] = {
        {1024, 768, 0, 0, 512, 1},
        {1280, 1024, 128, 256, 640, 1.25f},
        {800, 600, -112, -168, 400, 1},
        {2048, 1536, 512, 768, 1024, 2},
    };
    for (const auto& c : cases) {
        mnw.x_res = c.w;
        mnw.y_res = c.h;
        OGL_pix_specs(0);
        EXPECT_EQ(mnw.vp_x, 0);
        EXPECT_EQ(mnw.vp_y, 0);
        EXPECT_EQ(mnw.vp_dx, c.w);
        EXPECT_EQ(mnw.vp_dy, c.h);
        EXPECT_FLOAT_EQ(mnw.lay_x0, c.lay_x0) << c.w;
        EXPECT_FLOAT_EQ(mnw.lay_y0, c.lay_y0) << c.w;
        EXPECT_FLOAT_EQ(mnw.lay_xc, c.lay_xc) << c.w;
        EXPECT_FLOAT_EQ(mnw.lay_yc, 384);
        EXPECT_FLOAT_EQ(mnw.design_scale, c.design_scale) << c.w;
        EXPECT_FLOAT_EQ(mnw.ui_scale, 1);

        // The 2-D view: one unit a pixel, origin at the bottom left.
        GLint v[4];
        viewport(v);
        EXPECT_EQ(v[0], 0);
        EXPECT_EQ(v[1], 0);
        EXPECT_EQ(v[2], c.w);
        EXPECT_EQ(v[3], c.h);
        // Pixel x = w maps to 2 / w * w - 1 = 1 and x = 0 to -1; the shift is the pair of -1
        // values at elements 12 and 13.
        const double ortho[16] = {2.0 / c.w, 0, 0,  0, 0,  2.0 / c.h, 0, 0,
                                  0,         0, -1, 0, -1, -1,        0, 1};
        expect_matrix(GL_PROJECTION_MATRIX, ortho);
        // The copy kept in xcam has to agree with the matrix the GL holds.
        expect_matrix(GL_PROJECTION_MATRIX, xcam.proj_matrix);
        const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        expect_matrix(GL_MODELVIEW_MATRIX, identity);
        // The call must end in modelview mode, or a later transform would alter the projection
        // instead.
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mode, GL_MODELVIEW);
        EXPECT_EQ(xcam.fetch_modelview, 0);
        EXPECT_EQ(xcam.ortho, 1);
    }
}

TEST_F(InterfaceSpace, NoViewWhileTheScreenIsNegative)
{
    ASSERT_TRUE(gl.ok());
    // This viewport is a marker: its width 3 surviving shows the view was left alone, while vp_dx
    // shows the sizes in mnw are still worked out.
    glViewport(1, 2, 3, 4);
    mnw.scr_id = -1;
    mnw.x_res = 1024;
    mnw.y_res = 768;
    OGL_pix_specs(0);
    EXPECT_FLOAT_EQ(mnw.vp_dx, 1024);
    GLint v[4];
    viewport(v);
    EXPECT_EQ(v[2], 3);
}

TEST_F(InterfaceSpace, PerspectiveViewInASubRectangle)
{
    ASSERT_TRUE(gl.ok());
    mnw.x_res = 1024;
    mnw.y_res = 768;
    OGL_pix_specs(0);
    // Set to 1 so that the 0 found below must come from the call.
    xcam.fetch_modelview = 1;
    // Each frustum extent is followed by the window pixel it lands on: left at 100, bottom at 100,
    // right at 500, top at 400; near and far come next. The viewport is therefore 400 x 300.
    OGL_viewport(viewport_3d, -0.5f, 100, -0.5f, 100, 0.5f, 500, 0.5f, 400, 1, 100, 1.0f);
    GLint v[4];
    viewport(v);
    EXPECT_EQ(v[0], 100);
    EXPECT_EQ(v[1], 100);
    EXPECT_EQ(v[2], 400);
    EXPECT_EQ(v[3], 300);
    // glFrustum(-0.5, 0.5, -0.375, 0.375, 1, 100): the vertical extents
    // shrink by the rectangle's aspect 300 / 400.
    const double n = 1, f = 100;
    const double frustum[16] = {
        2 * n / 1.0,          0, 0, 0, 0, 2 * n / 0.75, 0, 0, 0, 0, -(f + n) / (f - n), -1, 0, 0,
        -2 * f * n / (f - n), 0};
    expect_matrix(GL_PROJECTION_MATRIX, frustum);
    EXPECT_EQ(xcam.ortho, 0);
    EXPECT_EQ(xcam.fetch_modelview, 0);

    // Back to the 2-D view.
    OGL_viewport(viewport_2d, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1.0f);
    // The rectangle passed was all zeros, so the width 1024 comes from the window size set up
    // earlier.
    viewport(v);
    EXPECT_EQ(v[2], 1024);
    EXPECT_EQ(xcam.ortho, 1);
}

TEST_F(InterfaceSpace, ScissorsAreInInterfaceUnits)
{
    ASSERT_TRUE(gl.ok());
    mnw.ui_scale = 1;
    mnw.scr_ox = 312;
    mnw.scr_oy = 269;
    // The origin is shifted by scr_ox and scr_oy, 10 + 312 = 322 and 20 + 269 = 289; the size is
    // not.
    OGL_scissors(10, 20, 100, 50);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    GLint box[4];
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[0], 322);
    EXPECT_EQ(box[1], 289);
    EXPECT_EQ(box[2], 100);
    EXPECT_EQ(box[3], 50);

    // Fractions truncate toward zero, in pixels.
    mnw.scr_ox = 0.5f;
    mnw.scr_oy = 0;
    // The size is truncated as a difference, not measured between truncated edges: height 3.2
    // gives 3, though the edges 1.9 and 5.1 would truncate to 1 and 5, which are 4 apart.
    OGL_scissors(0.25f, 1.9f, 10.5f, 3.2f);
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[0], 0);
    EXPECT_EQ(box[1], 1);
    EXPECT_EQ(box[2], 10); // 11.25 - 0.75
    EXPECT_EQ(box[3], 3);

    OGL_scissors_end();
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

// Inside a frame's clip box a scissor box is cut to it, and its end puts
// the clip box back; the clip's end turns the test off.
TEST_F(InterfaceSpace, ScissorsStayInsideTheFrameClip)
{
    ASSERT_TRUE(gl.ok());
    mnw.ui_scale = 1;
    mnw.scr_ox = 0;
    mnw.scr_oy = 0;
    auto scissor_box = [](int x, int y, int w, int h) {
        EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
        GLint box[4];
        glGetIntegerv(GL_SCISSOR_BOX, box);
        EXPECT_EQ(box[0], x);
        EXPECT_EQ(box[1], y);
        EXPECT_EQ(box[2], w);
        EXPECT_EQ(box[3], h);
    };
    // The clip is given as edges x0, y0, x1, y1, so it is 300 - 100 = 200 wide and 260 - 200 = 60
    // high.
    const int clip[4] = {100, 200, 300, 260};
    OGL_frame_clip(clip);
    scissor_box(100, 200, 200, 60);
    // The spans 50..150 and 220..320 are cut to 100..150 and 220..260, which leaves 50 x 40.
    OGL_scissors(50, 220, 100, 100); // over its left edge and top
    scissor_box(100, 220, 50, 40);
    OGL_scissors(120, 210, 20, 10); // inside
    scissor_box(120, 210, 20, 10);
    OGL_scissors(400, 0, 10, 10); // outside: nothing
    GLint box[4];
    glGetIntegerv(GL_SCISSOR_BOX, box);
    // glScissor rejects a negative size and keeps the old box, so an empty overlap has to be
    // passed as zero; where the empty box lies doesn't matter.
    EXPECT_EQ(box[2] * box[3], 0);
    OGL_scissors_end();
    scissor_box(100, 200, 200, 60);
    OGL_frame_clip(nullptr);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

// The depth clear near a viewport: depth 1 over the viewport grown by the
// reach and cut at the window (over the whole window where that box is over
// half of it), the depth left elsewhere, and the scissor test and box as they
// were; inside a scissor box already set, that box.
TEST_F(InterfaceSpace, DepthClearedOverTheViewportAndItsReach)
{
    ASSERT_TRUE(gl.ok()); // 256 x 256
    // The upper ends are exclusive: the first row runs from 40 - 3 = 37 to 40 + 100 + 3 = 143. The
    // fourth grows to 206 x 186 = 38316 pixels, more than half of 65536, so the whole window is
    // expected.
    const struct {
        GLint vp[4];
        int reach;
        bool scissor;
        int x0, y0, x1, y1; // the pixels cleared
    } cases[] = {
        {{40, 50, 100, 60}, 3, false, 37, 47, 143, 113},
        {{40, 50, 100, 60}, 0, false, 40, 50, 140, 110},
        {{2, 1, 250, 254}, 5, false, 0, 0, 256, 256},
        {{20, 30, 200, 180}, 3, false, 0, 0, 256, 256}, // over half the window: all of it
        {{40, 50, 100, 60}, 3, true, 10, 20, 40, 60},   // the scissor box set before
    };
    mnw.x_res = mnw.y_res = 256;
    for (const auto& c : cases) {
        // glClear obeys the depth mask, so it must be on for the 0.25 that marks untouched pixels
        // to be written.
        glDepthMask(GL_TRUE);
        glClearDepth(0.25);
        glClear(GL_DEPTH_BUFFER_BIT);
        glClearDepth(1.0);
        glViewport(c.vp[0], c.vp[1], c.vp[2], c.vp[3]);
        glScissor(10, 20, 30, 40);
        if (c.scissor) glEnable(GL_SCISSOR_TEST);
        OGL_clear_depth_near_viewport(c.reach);

        EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), c.scissor ? GL_TRUE : GL_FALSE);
        std::vector<GLint> box(4);
        glGetIntegerv(GL_SCISSOR_BOX, box.data());
        EXPECT_EQ(box, (std::vector<GLint>{10, 20, 30, 40}));
        // The scissor test limits glClear as well; left on, it would confine the next pass's 0.25
        // fill to the box.
        glDisable(GL_SCISSOR_TEST);
        std::vector<float> depth(256 * 256);
        glReadPixels(0, 0, 256, 256, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
        // Mismatches are summed, so a bad case reports one count instead of thousands of failures.
        int wrong = 0;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const bool in = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
                wrong += std::fabs(depth[(size_t)y * 256 + x] - (in ? 1.0f : 0.25f)) > 1e-4f;
            }
        EXPECT_EQ(wrong, 0) << "viewport at " << c.vp[0] << ", reach " << c.reach;
    }
    glViewport(0, 0, 256, 256);
}

// The GL's largest point at a viewport's corner, depth-tested after the
// depth was cleared near the viewport with the widest reach: the same pixels
// as with no depth test at all, though the window's depth elsewhere holds
// what every fragment fails against.
TEST_F(InterfaceSpace, WidestPointPassesOverTheDepthClearedWithTheWidestReach)
{
    ASSERT_TRUE(gl.ok()); // 256 x 256
    glExt.init_extensions();
    GLfloat range[2] = {1, 1};
    glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, range);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDepthFunc(GL_LESS);
    glPointSize(range[1]);
    std::vector<unsigned char> seen[2];
    // Pass 0 draws without the depth test and is the reference for pass 1.
    for (int depth_test = 0; depth_test < 2; ++depth_test) {
        glViewport(0, 0, 256, 256);
        glClearColor(0, 0, 0, 1);
        // No fragment is nearer than 0, so under GL_LESS the point fails wherever the clear near
        // the viewport doesn't reach.
        glClearDepth(0.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glClearDepth(1.0);
        glViewport(120, 130, 8, 8);
        mnw.x_res = mnw.y_res = 256;
        glDepthMask(GL_TRUE);
        OGL_clear_depth_near_viewport(OGL_widest_reach());
        if (depth_test) glEnable(GL_DEPTH_TEST);
        glColor3f(1, 1, 1);
        glBegin(GL_POINTS);
        // The centre lands at about (120.4, 137.6), by the viewport's top left corner. It must
        // stay inside the clip volume, because a point whose centre is outside is dropped whole,
        // while an accepted one may spill past the viewport. Its window depth is 0.5, which passes
        // against 1.
        glVertex3f(-0.9f, 0.9f, 0);
        glEnd();
        glDisable(GL_DEPTH_TEST);
        seen[depth_test].resize(256 * 256 * 4);
        glReadPixels(0, 0, 256, 256, GL_RGBA, GL_UNSIGNED_BYTE, seen[depth_test].data());
    }
    glPointSize(1);
    glViewport(0, 0, 256, 256);
    size_t lit = 0;
    for (size_t i = 0; i < seen[0].size(); i += 4)
        lit += seen[0][i] == 255;
    EXPECT_GT(lit, 64u); // past the 8 x 8 viewport
    EXPECT_TRUE(seen[0] == seen[1]);
}

TEST_F(InterfaceSpace, PolygonOffsetBlendingAndSpecular)
{
    ASSERT_TRUE(gl.ok());
    GLfloat factor = 0, units = 0;
    OGL_poly_offset(2);
    EXPECT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
    EXPECT_FLOAT_EQ(factor, -20);
    EXPECT_FLOAT_EQ(units, -1);
    OGL_poly_offset(0);
    EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));

    GLint src = 0, dst = 0;
    // Glow adds the source to what is there; the normal colours fade the destination by the
    // source's alpha.
    OGL_glow_colors();
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_EQ(src, GL_SRC_ALPHA);
    EXPECT_EQ(dst, GL_ONE);
    OGL_nrml_colors();
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);

    // The level goes to both light 0 and the front material, which the GL multiplies together. 128
    // is the largest shininess the fixed pipeline accepts.
    OGL_setspec(0.25f);
    GLfloat light[4], material[4], shininess = 0;
    glGetLightfv(GL_LIGHT0, GL_SPECULAR, light);
    glGetMaterialfv(GL_FRONT, GL_SPECULAR, material);
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(light[i], 0.25f);
        EXPECT_FLOAT_EQ(material[i], 0.25f);
    }
    EXPECT_FLOAT_EQ(light[3], 1);
    EXPECT_FLOAT_EQ(material[3], 1);
    EXPECT_FLOAT_EQ(shininess, 128);
}

TEST_F(InterfaceSpace, EndOfFrameColour)
{
    ASSERT_TRUE(gl.ok());
    const struct {
        int night;
        float alpha;
        GLfloat rgba[4];
    } cases[] = {
        {0, 1.0f, {1, 1, 1, 1}},
        {1, 1.0f, {0, 1, 0, 1}},
        {0, 0.5f, {1, 1, 1, 0.5f}},
    };
    for (const auto& c : cases) {
        // An unrelated colour goes in first, so no component can pass by being left over from the
        // previous case.
        glColor4f(0.2f, 0.3f, 0.4f, 0.1f);
        ren.night_vision = c.night;
        ren.global_alpha = c.alpha;
        OGL_sbuf();
        GLfloat now[4];
        glGetFloatv(GL_CURRENT_COLOR, now);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(now[i], c.rgba[i]) << c.night << " " << i;
    }
}
