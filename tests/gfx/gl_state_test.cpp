#include "gfx/gl_state.h"

#include "foundation/globals.h"
#include "foundation/stats.h"
#include "gfx/extensions.h"
#include "platform/gl_library.h"

#include "gfx_test.h"
#include "test_support.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cstring>

namespace
{

// A fresh context with the cache forgotten and the given texture-unit limit
// in the render record (the real hardware has at least 4).
class GLState : public testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.ok());
        GLint hw = 0;
        glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &hw);
        ASSERT_GE(hw, 4);
        kept_.save(ren.tex_units, num_units);
        ren.tex_units = 4;
        num_units = 1;
        OGL_forget_state();
    }
    void TearDown() override
    {
        kept_.restore();
        OGL_forget_state();
    }

    // GL calls made by f.
    template <class F> unsigned long calls(F f)
    {
        unsigned long before = OGL_state_gl_calls;
        f();
        return OGL_state_gl_calls - before;
    }

    static bool tex_on(int unit)
    {
        GLint active = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
        glActiveTexture(GL_TEXTURE0_ARB + unit);
        bool on = glIsEnabled(GL_TEXTURE_2D);
        glActiveTexture(active);
        return on;
    }
    static int active_unit()
    {
        GLint active = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
        return active - GL_TEXTURE0_ARB;
    }
    static bool coords_on(int unit)
    {
        GLint active = 0;
        glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE_ARB, &active);
        glClientActiveTexture(GL_TEXTURE0_ARB + unit);
        bool on = glIsEnabled(GL_TEXTURE_COORD_ARRAY);
        glClientActiveTexture(active);
        return on;
    }
    static bool depth_mask()
    {
        GLboolean m = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &m);
        return m == GL_TRUE;
    }

    TestGLContext gl{16, 16};
    state_guard kept_;
};

} // namespace

TEST_F(GLState, SwitchesEachStateOnRealGL)
{
    struct {
        int fog, tex, lit, alpha, depth_test, depth_write;
    } steps[] = {
        {0, 1, 2, 7, 8, 10}, {1, 0, 3, 4, 9, 11}, {0, 2, 3, 5, 8, 11},
        {1, 1, 2, 6, 9, 10}, {1, 1, 2, 4, 9, 10},
    };
    for (auto& s : steps) {
        OGL_setstate(s.fog, s.tex, s.lit, s.alpha, s.depth_test, s.depth_write);
        EXPECT_EQ(glIsEnabled(GL_FOG), s.fog == 0);
        EXPECT_EQ(tex_on(0), s.tex >= 1);
        EXPECT_EQ(tex_on(1), s.tex >= 2);
        EXPECT_EQ(glIsEnabled(GL_LIGHTING), s.lit == 2);
        EXPECT_EQ(glIsEnabled(GL_LIGHT0), s.lit == 2);
        EXPECT_EQ(glIsEnabled(GL_BLEND), s.alpha == 5 || s.alpha == 7);
        EXPECT_EQ(glIsEnabled(GL_ALPHA_TEST), s.alpha == 6 || s.alpha == 7);
        EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), s.depth_test == 8);
        EXPECT_EQ(depth_mask(), s.depth_write == 10);
        EXPECT_EQ(active_unit(), 0);
        EXPECT_EQ(num_units, s.tex);
        // The same request again costs nothing.
        EXPECT_EQ(
            calls([&] { OGL_setstate(s.fog, s.tex, s.lit, s.alpha, s.depth_test, s.depth_write); }),
            0u);
    }
}

TEST_F(GLState, FirstCallReadsTheGLButNotTheDepthMask)
{
    // The GL's defaults match (1, 0, 3, 4, 9): only the depth mask may be
    // written, and with 11 it is taken to be off already.
    EXPECT_EQ(calls([] { OGL_setstate(1, 0, 3, 4, 9, 11); }), 0u);
    EXPECT_TRUE(depth_mask());

    OGL_forget_state();
    EXPECT_EQ(calls([] { OGL_setstate(1, 0, 3, 4, 9, 10); }), 1u);
    EXPECT_TRUE(depth_mask());

    // State set behind the cache's back before its first call is read.
    OGL_forget_state();
    glEnable(GL_BLEND);
    glEnable(GL_LIGHTING);
    EXPECT_EQ(calls([] { OGL_setstate(1, 0, 2, 5, 9, 11); }), 0u);
    OGL_setstate(1, 0, 3, 4, 9, 11);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
}

TEST_F(GLState, AlphaModes)
{
    OGL_setstate(1, 0, 3, 7, 9, 11);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_EQ(calls([] { OGL_setstate(1, 0, 3, 4, 9, 11); }), 2u);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    OGL_setstate(1, 0, 3, 5, 9, 11);
    EXPECT_EQ(calls([] { OGL_setstate(1, 0, 3, 5, 9, 11); }), 0u);
    // 5 to 6 swaps the two.
    EXPECT_EQ(calls([] { OGL_setstate(1, 0, 3, 6, 9, 11); }), 2u);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
}

TEST_F(GLState, TextureUnitsClampToTheHardware)
{
    ren.tex_units = 2;
    OGL_setstate(1, 3, 3, 4, 9, 11);
    EXPECT_TRUE(tex_on(0));
    EXPECT_TRUE(tex_on(1));
    EXPECT_FALSE(tex_on(2));
    EXPECT_EQ(num_units, 2);
    EXPECT_EQ(active_unit(), 0);

    // The cache holds 2, so the request of 3 runs the texture step again:
    // unit 0 enabled once more and selected, nothing changed.
    EXPECT_EQ(calls([] { OGL_setstate(1, 3, 3, 4, 9, 11); }), 2u);
    EXPECT_TRUE(tex_on(0));
    EXPECT_TRUE(tex_on(1));
    EXPECT_FALSE(tex_on(2));
    EXPECT_EQ(num_units, 2);

    OGL_setstate(1, -1, 3, 4, 9, 11);
    EXPECT_EQ(num_units, 0);
    EXPECT_FALSE(tex_on(0));
    EXPECT_FALSE(tex_on(1));
}

TEST_F(GLState, FourUnitsToOne)
{
    OGL_setstate(1, 4, 3, 4, 9, 11);
    for (int u = 0; u < 4; ++u)
        EXPECT_TRUE(tex_on(u)) << u;
    EXPECT_FALSE(tex_on(4));
    OGL_setstate(1, 1, 3, 4, 9, 11);
    EXPECT_TRUE(tex_on(0));
    for (int u = 1; u < 4; ++u)
        EXPECT_FALSE(tex_on(u)) << u;
    EXPECT_EQ(active_unit(), 0);
    EXPECT_EQ(num_units, 1);
}

TEST_F(GLState, ZeroToOneSwitchesOnlyTheActiveUnit)
{
    OGL_setstate(1, 0, 3, 4, 9, 11);
    glActiveTexture(GL_TEXTURE2_ARB);
    EXPECT_EQ(calls([] { OGL_setstate(1, 1, 3, 4, 9, 11); }), 1u);
    EXPECT_TRUE(tex_on(2));
    EXPECT_FALSE(tex_on(0));
    EXPECT_EQ(active_unit(), 2);
}

TEST_F(GLState, BeforeDetectionEveryRequestClampsToZero)
{
    ren.tex_units = 0;
    OGL_setstate(1, 2, 3, 4, 9, 11);
    EXPECT_EQ(num_units, 0);
    EXPECT_TRUE(tex_on(0)); // the active unit is still switched on
    EXPECT_FALSE(tex_on(1));
}

TEST_F(GLState, ClientArrays)
{
    ren.tex_units = 2;
    EXPECT_EQ(calls([] { OGL_setclientstate(1, 0, 1, 0x7); }), 6u);
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
    EXPECT_TRUE(glIsEnabled(GL_COLOR_ARRAY));
    EXPECT_TRUE(coords_on(0));
    EXPECT_TRUE(coords_on(1));
    EXPECT_FALSE(coords_on(2)); // the hardware lacks unit 2: no call ...
    GLint client = 0;
    glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE_ARB, &client);
    EXPECT_EQ(client, GL_TEXTURE0_ARB);

    // ... but its bit is recorded.
    ren.tex_units = 4;
    EXPECT_EQ(calls([] { OGL_setclientstate(1, 0, 1, 0x7); }), 0u);

    EXPECT_EQ(calls([] { OGL_setclientstate(0, 1, 0, 0x0); }), 9u);
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_TRUE(glIsEnabled(GL_NORMAL_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    for (int u = 0; u < 3; ++u)
        EXPECT_FALSE(coords_on(u)) << u;
}

TEST_F(GLState, BufferBindsAreCountedAndRepeatsSkipped)
{
    state_guard keep(glExt.glBindBufferARB);
    glExt.glBindBufferARB = (PFNGLBINDBUFFERARBPROC)GLLIB_proc_address("glBindBufferARB");
    ASSERT_NE(glExt.glBindBufferARB, nullptr);
    auto gen = (PFNGLGENBUFFERSARBPROC)GLLIB_proc_address("glGenBuffersARB");
    auto del = (PFNGLDELETEBUFFERSARBPROC)GLLIB_proc_address("glDeleteBuffersARB");
    GLuint names[2];
    gen(2, names);

    unsigned long a = names[0], b = names[1], none = 0;
    EXPECT_EQ(calls([&] {
                  OGL_bind_vbo(a);
                  OGL_bind_vbo(a);
              }),
              1u);
    EXPECT_EQ(calls([&] {
                  OGL_bind_vbo_ind(b);
                  OGL_bind_vbo_ind(b);
              }),
              1u);
    GLint bound = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING_ARB, &bound);
    EXPECT_EQ((GLuint)bound, names[0]);
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING_ARB, &bound);
    EXPECT_EQ((GLuint)bound, names[1]);

    float before = stat_value("num_xdl_bind");
    EXPECT_GE(before, 1.0f);
    EXPECT_GE(stat_value("num_xdl_bind_ind"), 1.0f);
    OGL_bind_vbo(b);
    OGL_bind_vbo(b);
    EXPECT_EQ(stat_value("num_xdl_bind"), before + 1.0f);

    OGL_bind_vbo(none);
    OGL_bind_vbo_ind(none);
    del(2, names);
}
