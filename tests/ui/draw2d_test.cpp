#include "ui/draw2d.h"

#include "foundation/alert.h"
#include "foundation/globals.h"
#include "gfx/texture_manager.h"
#include "platform/install.h"
#include "ui/palette.h"
#include "gl_feedback.h"
#include "ui_fixture.h"

#include <GL/gl.h>
#include <gmock/gmock.h>
#include <png.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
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

// [SECTION] 3-D calls

// One vertex as a 3-D call emits it: its point in model units, its texture
// coordinate and its normal (both as the view's identity model-view matrix
// leaves them).
struct v3 {
    float x, y, z, s, t, nx, ny, nz;
};

// The 3-D view of these tests: window = model + 1024 across and up, depth
// 0.5 - z / 2048, no culling, unit 0 textured so that its coordinates are
// fed back.
class Draw3D : public UiGL
{
  protected:
    void SetUp() override
    {
        UiGL::SetUp();
        MACIBM_init_tables();
        glViewport(0, 0, 2048, 2048);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1024, 1024, -1024, 1024, -1024, 1024);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_CULL_FACE);
        glEnable(GL_TEXTURE_2D);
    }

    // The lines or triangles f emits, each vertex with the texture
    // coordinate of one run and the normal of a second run in which unit 0's
    // coordinates are made from the normal.
    static std::vector<std::vector<v3>> emitted(const std::function<void()>& f)
    {
        const std::vector<gl_fb_prim> plain = gl_feedback(f);
        for (GLenum c : {GL_S, GL_T, GL_R})
            glTexGeni(c, GL_TEXTURE_GEN_MODE, GL_NORMAL_MAP);
        for (GLenum c : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R})
            glEnable(c);
        const std::vector<gl_fb_prim> normals = gl_feedback(f);
        for (GLenum c : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R})
            glDisable(c);
        std::vector<std::vector<v3>> out;
        EXPECT_EQ(plain.size(), normals.size());
        for (size_t i = 0; i < plain.size() && i < normals.size(); ++i) {
            out.emplace_back();
            EXPECT_EQ(plain[i].v.size(), normals[i].v.size());
            for (size_t j = 0; j < plain[i].v.size() && j < normals[i].v.size(); ++j) {
                const gl_fb_vertex &a = plain[i].v[j], &n = normals[i].v[j];
                out.back().push_back(
                    {a.x - 1024, a.y - 1024, (0.5f - a.z) * 2048, a.s, a.t, n.s, n.t, n.p});
            }
        }
        return out;
    }
};

bool same(const v3& a, const v3& b)
{
    auto near = [](float u, float v, float tol) { return std::fabs(u - v) <= tol; };
    return near(a.x, b.x, 1e-3f) && near(a.y, b.y, 1e-3f) && near(a.z, b.z, 2e-2f) &&
           near(a.s, b.s, 1e-4f) && near(a.t, b.t, 1e-4f) && near(a.nx, b.nx, 1e-4f) &&
           near(a.ny, b.ny, 1e-4f) && near(a.nz, b.nz, 1e-4f);
}

std::string str(const v3& v)
{
    char b[160];
    snprintf(b, sizeof(b), "(%g %g %g) st (%g %g) n (%g %g %g)", v.x, v.y, v.z, v.s, v.t, v.nx,
             v.ny, v.nz);
    return b;
}

// The primitives that the vertices emitted between glBegin(mode) and glEnd
// make, each as its set of vertices: quads (of GL_QUADS or GL_QUAD_STRIP) or
// triangles (of GL_TRIANGLE_FAN).
std::vector<std::vector<v3>> shapes(GLenum mode, const std::vector<v3>& v)
{
    std::vector<std::vector<v3>> out;
    if (mode == GL_QUADS)
        for (size_t i = 0; i + 3 < v.size(); i += 4)
            out.push_back({v[i], v[i + 1], v[i + 2], v[i + 3]});
    if (mode == GL_QUAD_STRIP)
        for (size_t i = 0; i + 3 < v.size(); i += 2)
            out.push_back({v[i], v[i + 1], v[i + 3], v[i + 2]});
    if (mode == GL_TRIANGLE_FAN)
        for (size_t i = 1; i + 1 < v.size(); ++i)
            out.push_back({v[0], v[i], v[i + 1]});
    return out;
}

// The fed-back triangles are the shapes in order: each triangle one of
// them, each quad two triangles in a row, with the same vertices.
void expect_shapes(const std::vector<std::vector<v3>>& tris,
                   const std::vector<std::vector<v3>>& want)
{
    size_t k = 0;
    for (size_t i = 0; i < want.size(); ++i) {
        const size_t n = want[i].size() == 4 ? 2 : 1;
        ASSERT_LE(k + n, tris.size()) << "shape " << i << " missing";
        std::vector<v3> got;
        for (size_t j = k; j < k + n; ++j)
            got.insert(got.end(), tris[j].begin(), tris[j].end());
        k += n;
        auto in = [](const v3& a, const std::vector<v3>& set) {
            return std::any_of(set.begin(), set.end(), [&](const v3& b) { return same(a, b); });
        };
        for (const v3& w : want[i])
            EXPECT_TRUE(in(w, got)) << "shape " << i << " lacks " << str(w);
        for (const v3& g : got)
            EXPECT_TRUE(in(g, want[i])) << "shape " << i << " has " << str(g);
    }
    EXPECT_EQ(k, tris.size());
}

TEST_F(Draw3D, LineEmitsItsTwoPoints)
{
    const std::vector<gl_fb_prim> p = gl_feedback([] {
        glBegin(GL_LINES);
        OGL_3dline(1, 2, 3, -40, -50, -60);
        glEnd();
    });
    ASSERT_EQ(p.size(), 1u);
    ASSERT_EQ(p[0].kind, gl_fb_prim::line);
    EXPECT_NEAR3(p[0].v[0].x - 1024, 1);
    EXPECT_NEAR3(p[0].v[0].y - 1024, 2);
    EXPECT_NEAR((0.5f - p[0].v[0].z) * 2048, 3, 2e-2);
    EXPECT_NEAR3(p[0].v[1].x - 1024, -40);
    EXPECT_NEAR3(p[0].v[1].y - 1024, -50);
    EXPECT_NEAR((0.5f - p[0].v[1].z) * 2048, -60, 2e-2);
}

// The quads' one normal is (p3 - p2) x (p2 - p1) of unit length, or straight
// up where that has none; the texture coordinates go round the corners.
TEST_F(Draw3D, QuadNormalAndTextureCoordinates)
{
    const struct {
        const char* name;
        float p[4][3];
        float n[3];
        bool drawn; // whether feedback shows the quad (it has an area)
    } cases[] = {
        {"flat, facing +z", {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}}, {0, 0, 1}, true},
        {"tilted", {{1, 2, 3}, {1, 5, 7}, {4, 5, 7}, {4, 2, 3}}, {0, -0.8f, 0.6f}, true},
        {"turned every way", // (-4, 2, -1) / sqrt(21)
         {{0, 0, 0}, {1, 2, 0}, {1, 3, 2}, {0, 1, 2}},
         {-0.8728716f, 0.4364358f, -0.2182179f},
         true},
        {"tiny but not zero",
         {{0, 0, 0}, {0, 0.001f, 0}, {0.001f, 0.001f, 0}, {0.001f, 0, 0}},
         {0, 0, 1},
         false},
        {"first two points the same",
         {{1, 1, 1}, {1, 1, 1}, {2, 5, 1}, {2, 1, 1}},
         {0, 1, 0},
         false},
        {"in one line", {{0, 0, 0}, {1, 2, 3}, {2, 4, 6}, {3, 6, 9}}, {0, 1, 0}, false},
        // Sides whose cross product's squared length is beyond a float's
        // range, below and above it, and within it on either side.
        {"turned every way, side 1e-18",
         {{0, 0, 0}, {1e-18f, 2e-18f, 0}, {1e-18f, 3e-18f, 2e-18f}, {0, 1e-18f, 2e-18f}},
         {-0.8728716f, 0.4364358f, -0.2182179f},
         false},
        {"turned every way, side 1e-6",
         {{0, 0, 0}, {1e-6f, 2e-6f, 0}, {1e-6f, 3e-6f, 2e-6f}, {0, 1e-6f, 2e-6f}},
         {-0.8728716f, 0.4364358f, -0.2182179f},
         false},
        {"turned every way, side 1e6",
         {{0, 0, 0}, {1e6f, 2e6f, 0}, {1e6f, 3e6f, 2e6f}, {0, 1e6f, 2e6f}},
         {-0.8728716f, 0.4364358f, -0.2182179f},
         false},
        {"turned every way, side 1e10",
         {{0, 0, 0}, {1e10f, 2e10f, 0}, {1e10f, 3e10f, 2e10f}, {0, 1e10f, 2e10f}},
         {-0.8728716f, 0.4364358f, -0.2182179f},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        float p[4][3];
        memcpy(p, c.p, sizeof(p));
        auto corner = [&](int i, float s, float t) {
            return v3{p[i][0], p[i][1], p[i][2], s, t, c.n[0], c.n[1], c.n[2]};
        };
        std::vector<std::vector<v3>> got = emitted([&] {
            glBegin(GL_QUADS);
            OGL_3dquad(p[0], p[1], p[2], p[3]);
            glEnd();
        });
        if (c.drawn)
            expect_shapes(got,
                          {{corner(0, 1, 1), corner(1, 1, 0), corner(2, 0, 0), corner(3, 0, 1)}});
        // Where the quad has too little area to feed back, the normal is
        // the current normal the call leaves.
        float n[3];
        glGetFloatv(GL_CURRENT_NORMAL, n);
        EXPECT_NEAR(n[0], c.n[0], 1e-5);
        EXPECT_NEAR(n[1], c.n[1], 1e-5);
        EXPECT_NEAR(n[2], c.n[2], 1e-5);

        got = emitted([&] {
            glBegin(GL_QUADS);
            OGL_3dquad_st(p[0], p[1], p[2], p[3], 0.1f, 0.2f, 0.7f, 0.9f);
            glEnd();
        });
        if (c.drawn)
            expect_shapes(got, {{corner(0, 0.1f, 0.2f), corner(1, 0.1f, 0.9f),
                                 corner(2, 0.7f, 0.9f), corner(3, 0.7f, 0.2f)}});
    }
}

// The box: its sides as one quad strip round from the back, then its top
// and bottom, turned clockwise about z by the angle and moved to (x, y, z).
TEST_F(Draw3D, CubeIsATexturedBoxTurnedAboutZ)
{
    const float X = 10, Y = 20, Z = 30, hx = 20, dy = 50, hz = 30;
    const float s1 = 0.1f, s2 = 0.2f, t1 = 0.3f, t2 = 0.4f;
    // In the box's own axes: the strip of the sides, then the two quads.
    const std::vector<v3> sides = {
        {-hx, dy, -hz, s1, t2, 0, 0, -1}, {-hx, 0, -hz, s1, t1, 0, 0, -1},
        {hx, dy, -hz, s2, t2, 0, 0, -1},  {hx, 0, -hz, s2, t1, 0, 0, -1},
        {hx, dy, hz, s1, t2, 1, 0, 0},    {hx, 0, hz, s1, t1, 1, 0, 0},
        {-hx, dy, hz, s2, t2, 0, 0, 1},   {-hx, 0, hz, s2, t1, 0, 0, 1},
        {-hx, dy, -hz, s1, t2, -1, 0, 0}, {-hx, 0, -hz, s1, t1, -1, 0, 0},
    };
    const std::vector<v3> caps = {
        {-hx, dy, -hz, s1, t2, 0, 1, 0}, {hx, dy, -hz, s2, t2, 0, 1, 0},
        {hx, dy, hz, s2, t2, 0, 1, 0},   {-hx, dy, hz, s1, t2, 0, 1, 0},
        {-hx, 0, hz, s1, t1, 0, -1, 0},  {hx, 0, hz, s2, t1, 0, -1, 0},
        {hx, 0, -hz, s2, t1, 0, -1, 0},  {-hx, 0, -hz, s1, t1, 0, -1, 0},
    };
    const struct {
        float angle;
        float c, s; // cosine and sine of the turn, -angle
    } cases[] = {{0, 1, 0}, {90, 0, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        auto placed = [&](std::vector<v3> vs) {
            for (v3& v : vs) {
                const v3 o = v;
                v.x = X + c.c * o.x - c.s * o.y;
                v.y = Y + c.s * o.x + c.c * o.y;
                v.z = Z + o.z;
                v.nx = c.c * o.nx - c.s * o.ny;
                v.ny = c.s * o.nx + c.c * o.ny;
            }
            return vs;
        };
        std::vector<std::vector<v3>> want = shapes(GL_QUAD_STRIP, placed(sides));
        for (const std::vector<v3>& q : shapes(GL_QUADS, placed(caps)))
            want.push_back(q);
        ASSERT_EQ(want.size(), 6u);
        expect_shapes(
            emitted([&] { OGL_cube(X, Y, Z, 2 * hx, dy, 2 * hz, s1, s2, t1, t2, c.angle); }), want);
    }
}

// The disc: a cap of radius 0.38 r at each end (x = -r and x = r), cones to
// radius r at x = -0.38 r and 0.38 r and a drum between, each with twelve
// sides, every point of it at a multiple of 30 degrees round x.
TEST_F(Draw3D, DiscIsAClosedTwelveSidedBody)
{
    const float X = -5, Y = 7, Z = 9, r = 100, c = 38;
    auto at = [&](float u, float rho, int a, float nx) {
        const double rad = a * M_PI / 180;
        return v3{X + u, Y + rho * (float)cos(rad), Z - rho * (float)sin(rad), 0, 0, nx, 0, 0};
    };
    std::vector<v3> left = {at(-r, 0, 0, -1)}, right = {at(r, 0, 0, 1)};
    for (int a = 360; a >= 0; a -= 30)
        left.push_back(at(-r, c, a, -1));
    for (int a = 0; a <= 360; a += 30)
        right.push_back(at(r, c, a, 1));
    std::vector<std::vector<v3>> want = shapes(GL_TRIANGLE_FAN, left);
    for (const std::vector<v3>& t : shapes(GL_TRIANGLE_FAN, right))
        want.push_back(t);
    const float rings[4][2] = {{-r, c}, {-c, r}, {c, r}, {r, c}};
    for (int k = 0; k < 3; ++k) {
        std::vector<v3> strip;
        for (int a = 360; a >= 0; a -= 30) {
            strip.push_back(at(rings[k][0], rings[k][1], a, 1));
            strip.push_back(at(rings[k + 1][0], rings[k + 1][1], a, 1));
        }
        for (const std::vector<v3>& q : shapes(GL_QUAD_STRIP, strip))
            want.push_back(q);
    }
    ASSERT_EQ(want.size(), 12u * 5);
    // Untextured: the texture coordinate stays the caller's.
    glTexCoord2f(0, 0);
    expect_shapes(emitted([&] { OGL_disc(X, Y, Z, r); }), want);
}

// Both move the model-view matrix whatever the matrix mode, leave every
// matrix, its stack and the mode as they found them, and draw under the
// caller's model-view matrix.
TEST_F(Draw3D, CubeAndDiscLeaveTheModelViewMatrix)
{
    const std::function<void()> calls[] = {
        [] { OGL_cube(1, 2, 3, 4, 5, 6, 0, 1, 0, 1, 30); },
        [] { OGL_disc(1, 2, 3, 4); },
    };
    const struct {
        GLenum matrix, depth;
    } matrices[] = {{GL_MODELVIEW_MATRIX, GL_MODELVIEW_STACK_DEPTH},
                    {GL_PROJECTION_MATRIX, GL_PROJECTION_STACK_DEPTH},
                    {GL_TEXTURE_MATRIX, GL_TEXTURE_STACK_DEPTH}};
    for (const auto& call : calls) {
        glLoadIdentity();
        glTranslatef(100, 0, 0);
        glRotatef(30, 1, 0, 0);
        // Drawn under the caller's matrix: everything lies right of x = 90.
        const std::vector<std::vector<v3>> drawn = emitted(call);
        float least = 1e9f;
        for (const std::vector<v3>& t : drawn)
            for (const v3& v : t)
                least = std::min(least, v.x);
        EXPECT_GT(least, 90);

        for (GLenum mode : {GL_MODELVIEW, GL_PROJECTION, GL_TEXTURE}) {
            SCOPED_TRACE(mode);
            glMatrixMode(mode);
            GLfloat before[3][16], after[3][16];
            GLint depth_before[3] = {}, depth_after[3] = {}, mode_after = 0;
            for (int m = 0; m < 3; ++m) {
                glGetFloatv(matrices[m].matrix, before[m]);
                glGetIntegerv(matrices[m].depth, &depth_before[m]);
            }
            call();
            glGetIntegerv(GL_MATRIX_MODE, &mode_after);
            EXPECT_EQ(mode_after, (GLint)mode);
            for (int m = 0; m < 3; ++m) {
                glGetFloatv(matrices[m].matrix, after[m]);
                glGetIntegerv(matrices[m].depth, &depth_after[m]);
                EXPECT_EQ(depth_after[m], depth_before[m]) << m;
                for (int i = 0; i < 16; ++i)
                    EXPECT_EQ(after[m][i], before[m][i]) << m << " " << i;
            }
            // The same points and texture coordinates as under the
            // model-view mode.
            const std::vector<std::vector<v3>> got = emitted(call);
            ASSERT_EQ(got.size(), drawn.size());
            for (size_t i = 0; i < got.size(); ++i) {
                ASSERT_EQ(got[i].size(), drawn[i].size());
                for (size_t j = 0; j < got[i].size(); ++j)
                    EXPECT_TRUE(same(got[i][j], drawn[i][j]))
                        << str(got[i][j]) << " for " << str(drawn[i][j]);
            }
            glMatrixMode(GL_MODELVIEW);
            EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        }
    }
}

// [SECTION] Screenshot

// A picture of w x h pixels (rows bottom first) whose neighbouring pixels all
// differ, opaque.
std::vector<unsigned char> test_picture(int w, int h)
{
    std::vector<unsigned char> px((size_t)w * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &px[((size_t)y * w + x) * 4];
            p[0] = (unsigned char)x;
            p[1] = (unsigned char)y;
            p[2] = (unsigned char)((x >> 8) * 64 + (y >> 8) * 128 + 17);
            p[3] = 255;
        }
    return px;
}

// The lower-left w x h pixels of a picture `from` pixels wide.
std::vector<unsigned char> corner_of(const std::vector<unsigned char>& pic, int from, int w, int h)
{
    std::vector<unsigned char> out;
    for (int y = 0; y < h; ++y)
        out.insert(out.end(), pic.begin() + (size_t)y * from * 4,
                   pic.begin() + ((size_t)y * from + w) * 4);
    return out;
}

// Decodes a PNG file as 8-bit RGBA, rows bottom first (as GL reads them);
// empty when it can't.
std::vector<unsigned char> decode_png(const std::string& path, int* w, int* h)
{
    const std::string file = TempDir::read(path);
    png_image img = {};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, file.data(), file.size())) return {};
    img.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> px(PNG_IMAGE_SIZE(img));
    const png_int_32 stride = -(png_int_32)PNG_IMAGE_ROW_STRIDE(img);
    if (!png_image_finish_read(&img, nullptr, px.data(), stride, nullptr)) return {};
    *w = (int)img.width;
    *h = (int)img.height;
    return px;
}

bool exists(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
}

std::vector<std::string> shown_alerts;

// The screenshots of a window of the test picture, into an install folder
// of the test's own with its "planet bitmaps" folder, the alerts shown
// collected; the screenshot counter as at the start of a run.
class Screenshot : public UiGL
{
  protected:
    void SetUp() override
    {
        UiGL::SetUp();
        inst = std::make_unique<ScopedInstallFolder>(dir.path());
        dir.write("planet bitmaps/keep", "");
        shown_alerts.clear();
        MACIBM_hooks.message_box = [](const std::string& text) {
            shown_alerts.push_back(text);
            return true;
        };
        OGL_shot_counter = -1;
        plain_view();
        for (GLenum cap : {GL_TEXTURE_2D, GL_BLEND, GL_ALPHA_TEST, GL_DEPTH_TEST, GL_FOG})
            glDisable(cap);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glRasterPos2i(0, 0);
        glDrawPixels(gl.width(), gl.height(), GL_RGBA, GL_UNSIGNED_BYTE, picture.data());
        mnw.x_res = gl.width();
        mnw.y_res = gl.height();
    }
    void TearDown() override
    {
        MACIBM_hooks.message_box = nullptr;
        inst.reset();
        UiGL::TearDown();
    }
    std::string shot(int n) const
    {
        return dir.path() + "planet bitmaps/screenshot_" + std::to_string(n) + ".png";
    }

    TempDir dir;
    std::unique_ptr<ScopedInstallFolder> inst; // after the fixture's textures are loaded
    const std::vector<unsigned char> picture = test_picture(512, 512);
};

// The window's pixels as they are, in the scratch image and in the file;
// a read alone numbers no file.
TEST_F(Screenshot, ReadsTheWindowAndWritesNumberedFiles)
{
    memset(scratch_array, 0, picture.size());
    OGL_screenshot(0);
    EXPECT_TRUE(std::equal(picture.begin(), picture.end(), scratch_array));
    EXPECT_EQ(OGL_shot_counter, -1);
    EXPECT_FALSE(exists(shot(0)));

    OGL_screenshot(1);
    EXPECT_EQ(OGL_shot_counter, 0);
    int w = 0, h = 0;
    EXPECT_TRUE(decode_png(shot(0), &w, &h) == picture);
    EXPECT_EQ(w, 512);
    EXPECT_EQ(h, 512);

    OGL_screenshot(0);
    OGL_screenshot(1);
    EXPECT_TRUE(exists(shot(1)));
    EXPECT_FALSE(exists(shot(2)));
    EXPECT_TRUE(shown_alerts.empty());
}

// A window smaller than the shot gives a smaller picture, and nothing past
// its pixels is read or put in the scratch image; a larger window gives the
// whole shot.
TEST_F(Screenshot, OfASmallWindowIsSmaller)
{
    const struct {
        int x_res, y_res;
        int w, h;
    } cases[] = {{513, 600, 512, 512}, {511, 512, 511, 512}, {300, 200, 300, 200}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x_res);
        mnw.x_res = c.x_res;
        mnw.y_res = c.y_res;
        memset(scratch_array, 0xab, picture.size() + 16);
        OGL_screenshot(1);
        const std::vector<unsigned char> want = corner_of(picture, 512, c.w, c.h);
        EXPECT_TRUE(std::equal(want.begin(), want.end(), scratch_array));
        EXPECT_TRUE(std::all_of(scratch_array + want.size(), scratch_array + picture.size() + 16,
                                [](unsigned char b) { return b == 0xab; }));
        int w = 0, h = 0;
        EXPECT_TRUE(decode_png(shot(n++), &w, &h) == want);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
    EXPECT_TRUE(shown_alerts.empty());
}

// A screenshot that can't be written (no folder, a full disk) is a warning
// naming its file, and what was begun of it is removed; the next one is
// numbered on.
TEST_F(Screenshot, ThatCannotBeWrittenWarns)
{
    ASSERT_EQ(rename((dir.path() + "planet bitmaps").c_str(), (dir.path() + "away").c_str()), 0);
    OGL_screenshot(1);
    ASSERT_EQ(shown_alerts.size(), 1u);
    EXPECT_THAT(shown_alerts[0], testing::HasSubstr("I could not write this screenshot!"));
    EXPECT_THAT(shown_alerts[0], testing::HasSubstr(shot(0)));

    ASSERT_EQ(rename((dir.path() + "away").c_str(), (dir.path() + "planet bitmaps").c_str()), 0);
    if (exists("/dev/full")) {
        ASSERT_EQ(symlink("/dev/full", shot(1).c_str()), 0);
        OGL_screenshot(1);
        ASSERT_EQ(shown_alerts.size(), 2u);
        EXPECT_THAT(shown_alerts[1], testing::HasSubstr(shot(1)));
        EXPECT_FALSE(exists(shot(1)));
    }
    OGL_screenshot(1);
    EXPECT_TRUE(exists(shot(2)));
}

} // namespace
