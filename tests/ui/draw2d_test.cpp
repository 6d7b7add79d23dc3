#include "ui/draw2d.h"

#include "foundation/globals.h"
#include "gfx/texture_manager.h"
#include "platform/install.h"
#include "ui/palette.h"
#include "ui_fixture.h"

#include <GL/gl.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{

using Draw2D = UiGL;

void expect_at(const fb_vertex& v, float x, float y)
{
    EXPECT_NEAR3(v.x, x);
    EXPECT_NEAR3(v.y, y);
}

// The state of a quad-as-clear case over the background drawn so far:
// normal blending, a clear colour and scissor box that must stay as they
// are, then the case's own state and the quad's colour.
void quad_case_state(const std::function<void()>& state, const float* colour)
{
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(0.25f, 0.5f, 0.75f, 1);
    glScissor(1, 2, 3, 4);
    state();
    glColor4fv(colour);
}

std::vector<unsigned char> read_rgba(int w, int h)
{
    std::vector<unsigned char> px((size_t)w * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

// Lines sit on pixel centres; see-through lines blend, opaque ones do not.
TEST_F(Draw2D, LineIsShiftedAndBlendsOnlyWhenSeeThrough)
{
    std::vector<fb_prim> p = capture([] { OGL_line(44, 1.0f, 0, 0, 10, 0); });
    ASSERT_EQ(p.size(), 1u);
    ASSERT_EQ(p[0].kind, fb_prim::line);
    expect_at(p[0].v[0], 0.5f, 0.5f);
    expect_at(p[0].v[1], 10.5f, 0.5f);
    EXPECT_FALSE(enabled(GL_BLEND));
    EXPECT_FALSE(enabled(GL_TEXTURE_2D));
    EXPECT_EQ(p[0].v[0].a, 1.0f);

    p = capture([] { OGL_line(44, 0.5f, 0, 0, 10, 0); });
    EXPECT_TRUE(enabled(GL_BLEND));
    EXPECT_EQ(p[0].v[0].a, 0.5f);
}

TEST_F(Draw2D, OutlineIsShiftedFillIsNot)
{
    std::vector<fb_prim> p = capture([] { OGL_framerect(0, 1, 10, 20, 30, 40); });
    ASSERT_EQ(p.size(), 4u);
    const float outline[5][2] = {
        {10.5f, 20.5f}, {10.5f, 60.5f}, {40.5f, 60.5f}, {40.5f, 20.5f}, {10.5f, 20.5f}};
    for (int k = 0; k < 4; ++k) {
        expect_at(p[k].v[0], outline[k][0], outline[k][1]);
        expect_at(p[k].v[1], outline[k + 1][0], outline[k + 1][1]);
    }
    EXPECT_FALSE(enabled(GL_BLEND));

    std::vector<fb_quad> q = quads([] { OGL_fillrect(0, 1, 10, 20, 30, 40); });
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].x0, 10);
    EXPECT_EQ(q[0].y0, 20);
    EXPECT_EQ(q[0].x1, 40);
    EXPECT_EQ(q[0].y1, 60);
    expect_at(q[0].first, 10, 20);
    EXPECT_TRUE(enabled(GL_BLEND));
}

// On a sub-screen the screen's origin is added: window pixels 312..321 x 269..278.
TEST_F(Draw2D, FillOnSubScreenCoversItsPixels)
{
    plain_view();
    mnw.scr_ox = 312;
    mnw.scr_oy = 269;
    colr.assign(50, 1, 0, 0);
    OGL_fillrect(50, 1, 0, 0, 10, 10);
    EXPECT_EQ(rgb(312, 269), 0xff0000u);
    EXPECT_EQ(rgb(321, 278), 0xff0000u);
    EXPECT_EQ(rgb(311, 269), 0u);
    EXPECT_EQ(rgb(322, 269), 0u);
    EXPECT_EQ(rgb(312, 279), 0u);
}

TEST_F(Draw2D, GrayRectIsHalfBlack)
{
    std::vector<fb_quad> q = quads([] { OGL_grayrect(5, 6, 25, 16, 0.5f); });
    ASSERT_EQ(q.size(), 1u);
    expect_at(q[0].first, 5, 6);
    EXPECT_EQ(q[0].x1, 25);
    EXPECT_EQ(q[0].y1, 16);
    EXPECT_EQ(q[0].first.r, 0.0f);
    EXPECT_EQ(q[0].first.a, 0.5f);
    EXPECT_TRUE(enabled(GL_BLEND));
}

TEST_F(Draw2D, CircleOutlineStartsAtTheTopAndRunsClockwise)
{
    MACIBM_init_tables();
    std::vector<fb_prim> p = capture([] { OGL_framecircle(0, 100, 50, 20); });
    ASSERT_EQ(p.size(), 72u);
    expect_at(p[0].v[0], 100.5f, 70.5f);
    expect_at(p[18].v[0], 120.5f, 50.5f); // 90 degrees: the right
    expect_at(p[71].v[1], 100.5f, 70.5f);
}

TEST_F(Draw2D, FilledCircleIsHorizontalLines)
{
    std::vector<fb_prim> p = capture([] { OGL_fillcircle(0, 0, 0, 2); });
    ASSERT_EQ(p.size(), 5u);
    const float half[5] = {0, 1.7320508f, 2, 1.7320508f, 0};
    for (int k = 0; k < 5; ++k) {
        expect_at(p[k].v[0], 0.5f - half[k], 0.5f + (float)(k - 2));
        expect_at(p[k].v[1], 0.5f + half[k], 0.5f + (float)(k - 2));
    }
}

TEST_F(Draw2D, ArcIsOneDegreeSegmentsClockwiseFromTheTop)
{
    std::vector<fb_prim> p = capture([] { OGL_arc(0, 0, 0, 10, 10, 0, 90); });
    ASSERT_EQ(p.size(), 91u);
    expect_at(p[0].v[0], 0.5f, 10.5f);
    expect_at(p[0].v[1], 0.5f, 10.5f);
    expect_at(p[90].v[1], 10.5f, 0.5f);
    EXPECT_TRUE(capture([] { OGL_arc(0, 0, 0, 11, 10, 0, 90); }).empty());
    EXPECT_TRUE(capture([] { OGL_arc(0, 0, 0, 10, 10, 91, 90); }).empty());
    EXPECT_EQ(capture([] { OGL_arc(0, 0, 0, 10, 12, 0, 9); }).size(), 30u);
}

TEST_F(Draw2D, TexturedQuadKeepsCornerOrderAndCoordinates)
{
    std::vector<fb_prim> p = capture([] {
        OGL_2dquad(0, 0, 1, 10, 20, 0.1f, 0.2f, 10, 40, 0.1f, 0.6f, 30, 40, 0.5f, 0.6f, 30, 20,
                   0.5f, 0.2f, 1, 5);
    });
    ASSERT_FALSE(p.empty());
    expect_at(p[0].v[0], 10, 20);
    EXPECT_NEAR3(p[0].v[0].s, 0.1f);
    EXPECT_NEAR3(p[0].v[0].t, 0.2f);
    EXPECT_TRUE(enabled(GL_TEXTURE_2D));

    // Units 0 draws untextured.
    capture([] { OGL_2dquad(0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 0, 1, 0, 0, 4); });
    EXPECT_FALSE(enabled(GL_TEXTURE_2D));
    EXPECT_FALSE(enabled(GL_BLEND));

    std::vector<fb_quad> q = quads([] { OGL_2dquad_d(0, 0, 1, 10, 20, 5, 6, 30, 40, 7, 8, 6); });
    ASSERT_EQ(q.size(), 1u);
    expect_at(q[0].first, 10, 20);
    EXPECT_NEAR3(q[0].s0, 5 * 512);
    EXPECT_NEAR3(q[0].t1, 14 * 512);
    EXPECT_EQ(q[0].x1, 40);
    EXPECT_EQ(q[0].y1, 60);
    EXPECT_TRUE(enabled(GL_ALPHA_TEST));
    EXPECT_FALSE(enabled(GL_BLEND));
}

TEST_F(Draw2D, BackgroundColourFillsTheWindow)
{
    plain_view();
    mnw.x_res = gl.width();
    mnw.y_res = gl.height();
    mnw.scr_ox = 40;
    mnw.scr_oy = 30;
    colr.assign(33, 0, 0, 1);
    OGL_plot_back_col();
    EXPECT_EQ(rgb(0, 0), 0x0000ffu);
    EXPECT_EQ(rgb(gl.width() - 1, gl.height() - 1), 0x0000ffu);
}

// A quad that a scissored clear can stand in for comes out pixel for pixel
// the same; where the state would make the quad differ (see-through, other
// blending, half-pixel edges, culled), nothing is drawn and the quad is left
// to the caller. The scissor and clear colour stay as they were.
TEST_F(Draw2D, QuadAsClearSetsThePixelsOfTheQuad)
{
    const int w = gl.width(), h = gl.height();
    GLuint tex = 0;
    glGenTextures(1, &tex);
    const unsigned char texel[4] = {200, 100, 50, 255};
    std::vector<unsigned char> texels(4 * 4 * 4);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = texel[i % 4];
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    const struct {
        const char* name;
        float x0, y0, x1, y1;
        float alpha;
        int textured;
        std::function<void()> state;
        bool cleared;
    } cases[] = {
        {"the whole window", 0, 0, (float)w, (float)h, 1, 0, [] {}, true},
        {"inside", 10, 20, 100, 60, 1, 0, [] {}, true},
        {"corners given the other way", 100, 60, 10, 20, 1, 0, [] {}, true},
        {"beyond the viewport", -50, -50, 300, 300, 1, 0, [&] { glViewport(0, 0, w / 2, h / 2); },
         true},
        {"in a scissor box", 0, 0, 200, 200, 1, 0,
         [] {
             glEnable(GL_SCISSOR_TEST);
             glScissor(50, 40, 30, 300);
         },
         true},
        {"front faces kept", 10, 10, 50, 50, 1, 0,
         [] {
             glEnable(GL_CULL_FACE);
             glFrontFace(GL_CW);
         },
         true},
        {"textured, one texel value", 10, 10, 70, 90, 1, 1,
         [] {
             glEnable(GL_TEXTURE_2D);
             glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
         },
         true},
        {"see-through", 10, 10, 50, 50, 0.5f, 0, [] {}, false},
        {"half-pixel edge", 10.5f, 10, 50, 50, 1, 0, [] {}, false},
        {"corner not a number", NAN, 10, 50, 50, 1, 0, [] {}, false},
        {"glowing blend", 10, 10, 50, 50, 1, 0, [] { glBlendFunc(GL_SRC_ALPHA, GL_ONE); }, false},
        {"culled", 10, 10, 50, 50, 1, 0,
         [] {
             glEnable(GL_CULL_FACE);
             glFrontFace(GL_CCW);
         },
         false},
        {"textured in replace mode", 10, 10, 50, 50, 1, 1,
         [] {
             glEnable(GL_TEXTURE_2D);
             glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
         },
         false},
    };
    // A background of stripes, then the case's state with blending on and
    // the colour of its quad.
    auto prepare = [&](const std::function<void()>& state, const float* colour) {
        plain_view();
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        glBegin(GL_QUADS);
        for (int x = 0; x < w; x += 16) {
            glColor4f((float)(x % 48) / 48, 0.5f, 1 - (float)x / (float)w, 1);
            glVertex2f((float)x, 0);
            glVertex2f((float)x, (float)h);
            glVertex2f((float)x + 8, (float)h);
            glVertex2f((float)x + 8, 0);
        }
        glEnd();
        quad_case_state(state, colour);
    };
    auto read_all = [&] { return read_rgba(w, h); };
    auto reset = [] {
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        glDisable(GL_TEXTURE_2D);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const float col[4] = {0.2f, 0.6f, 0.4f, c.alpha};
        const float texel_col[4] = {texel[0] / 255.0f, texel[1] / 255.0f, texel[2] / 255.0f, 1};
        const float white[4] = {1, 1, 1, 1};
        prepare(c.state, c.textured ? white : col);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(c.x0, c.y0);
        glTexCoord2f(0, 1);
        glVertex2f(c.x0, c.y1);
        glTexCoord2f(1, 1);
        glVertex2f(c.x1, c.y1);
        glTexCoord2f(1, 0);
        glVertex2f(c.x1, c.y0);
        glEnd();
        const std::vector<unsigned char> drawn = read_all();
        reset();

        prepare(c.state, c.textured ? white : col);
        const std::vector<unsigned char> before = read_all();
        const bool scissor = enabled(GL_SCISSOR_TEST);
        GLint box_before[4];
        glGetIntegerv(GL_SCISSOR_BOX, box_before);
        EXPECT_EQ(
            OGL_quad_as_clear(c.x0, c.y0, c.x1, c.y1, c.textured ? texel_col : col, c.textured),
            c.cleared);
        const std::vector<unsigned char> after = read_all();
        if (c.cleared)
            EXPECT_TRUE(after == drawn);
        else
            EXPECT_TRUE(after == before);
        EXPECT_EQ(enabled(GL_SCISSOR_TEST), scissor);
        GLint box[4];
        GLfloat clear[4];
        glGetIntegerv(GL_SCISSOR_BOX, box);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(box[i], box_before[i]);
        EXPECT_EQ(clear[2], 0.75f);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        reset();
    }
    glDeleteTextures(1, &tex);
}

// Over a window of one background colour, the quad comes out as a clear of
// the whole window to its colour and of the rest back to the background:
// pixel for pixel the quad's, scissor and clear colour as they were. A quad
// no clear can stand in for, or a scissor test on, leaves it to the caller.
TEST_F(Draw2D, QuadAsClearOverTheBackgroundSetsThePixelsOfTheQuad)
{
    const int w = gl.width(), h = gl.height();
    const float back[4] = {0.1f, 0.3f, 0.7f, 1};
    const struct {
        const char* name;
        float x0, y0, x1, y1;
        float alpha;
        std::function<void()> state;
        bool cleared;
    } cases[] = {
        {"inside", 10, 20, 100, 60, 1, [] {}, true},
        {"the whole window", 0, 0, (float)w, (float)h, 1, [] {}, true},
        {"touching two edges", 0, 30, 70, (float)h, 1, [] {}, true},
        {"beyond the viewport", -50, -50, 300, 300, 1, [&] { glViewport(0, 0, w / 2, h / 2); },
         true},
        {"outside the viewport", -50, -50, -10, -10, 1, [] {}, true},
        {"see-through", 10, 10, 50, 50, 0.5f, [] {}, false},
        {"in a scissor box", 0, 0, 200, 200, 1,
         [] {
             glEnable(GL_SCISSOR_TEST);
             glScissor(50, 40, 30, 300);
         },
         false},
    };
    auto prepare = [&](const std::function<void()>& state, const float* colour) {
        plain_view();
        glDisable(GL_TEXTURE_2D);
        glClearColor(back[0], back[1], back[2], back[3]);
        glClear(GL_COLOR_BUFFER_BIT);
        quad_case_state(state, colour);
    };
    auto read_all = [&] { return read_rgba(w, h); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const float col[4] = {0.2f, 0.6f, 0.4f, c.alpha};
        prepare(c.state, col);
        glBegin(GL_QUADS);
        glVertex2f(c.x0, c.y0);
        glVertex2f(c.x0, c.y1);
        glVertex2f(c.x1, c.y1);
        glVertex2f(c.x1, c.y0);
        glEnd();
        const std::vector<unsigned char> drawn = read_all();
        glDisable(GL_SCISSOR_TEST);

        prepare(c.state, col);
        const std::vector<unsigned char> before = read_all();
        const bool scissor = enabled(GL_SCISSOR_TEST);
        EXPECT_EQ(OGL_quad_as_clear_over(c.x0, c.y0, c.x1, c.y1, col, 0, back), c.cleared);
        const std::vector<unsigned char> after = read_all();
        EXPECT_TRUE(after == (c.cleared ? drawn : before));
        EXPECT_EQ(enabled(GL_SCISSOR_TEST), scissor);
        GLint box[4];
        GLfloat clear[4];
        glGetIntegerv(GL_SCISSOR_BOX, box);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        if (!scissor) {
            EXPECT_EQ(box[0], 1);
            EXPECT_EQ(box[3], 4);
        }
        EXPECT_EQ(clear[2], 0.75f);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        glDisable(GL_SCISSOR_TEST);
    }
}

// The start screen's picture: made from "intro.png" on the start screen, then
// standing on the window's bottom, centred across; a window larger than the
// layout is filled first on the start screen only.
TEST_F(Draw2D, BackgroundPicture)
{
    mnw.scr_id = -1;
    OGL_make_back_tex();
    ASSERT_EQ(tman.refs[OGL_slot_back].load_time, tex_load_now);
    EXPECT_EQ(tman.refs[OGL_slot_back].tex_w, 1024);

    const struct {
        int scr_id;
        float lay_x0, lay_y0;
        size_t quads;
    } cases[] = {{-1, 128, 256, 2}, {-1, 0, 0, 1}, {0, 128, 256, 1}};
    for (const auto& c : cases) {
        mnw.scr_id = c.scr_id;
        mnw.lay_x0 = c.lay_x0;
        mnw.lay_y0 = c.lay_y0;
        mnw.x_res = 1280;
        mnw.y_res = 1024;
        mnw.scr_ox = mnw.scr_oy = 0;
        std::vector<fb_quad> q = quads(OGL_plot_back_tex);
        ASSERT_EQ(q.size(), c.quads);
        const fb_quad& pic = q.back();
        EXPECT_NEAR3(pic.x0, c.lay_x0);
        EXPECT_NEAR3(pic.x1, c.lay_x0 + 1024);
        EXPECT_NEAR3(pic.y0, 0);
        EXPECT_NEAR3(pic.y1, 1024);
        EXPECT_NEAR3(pic.t1, 512);
        EXPECT_TRUE(enabled(GL_ALPHA_TEST));
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(bound, OGL_slot_back);
    }
}

TEST_F(Draw2D, SpectrumColour)
{
    const struct {
        float v;
        int night;
        float r, g, b;
    } cases[] = {
        {0.5f, 0, 1, 1, 0},    {1.5f, 0, 0.8f, 0, 0.8f},    {-1, 0, 0, 0, 0},
        {1, 0, 0.8f, 0, 0.8f}, {0.25f, 0, 1, 0.16f, 0.04f}, {0.5f, 1, 0, 1, 0},
        {0, 1, 0, 0.01f, 0},
    };
    ren.global_alpha = 0.5f;
    for (const auto& c : cases) {
        ren.night_vision = c.night;
        OGL_spectrum_rgb(c.v);
        float got[4];
        current_colour(got);
        EXPECT_NEAR(got[0], c.r, 1e-4) << c.v;
        EXPECT_NEAR(got[1], c.g, 1e-4) << c.v;
        EXPECT_NEAR(got[2], c.b, 1e-4) << c.v;
        EXPECT_EQ(got[3], 0.5f);
    }
}

} // namespace
