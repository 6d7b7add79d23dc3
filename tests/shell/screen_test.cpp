/*
 * Tests how the display mode, window and OpenGL context are chosen and set up. The first two tests
 * run tables through functions that need no window. The rest share a fixture that makes a real
 * context on the offscreen driver: each calls MACIBM_setres and then MACIBM_make_context, and
 * checks the outcome through mnw, the log and GL's own state. The software renderer is accepted
 * only with --force_run, so tests that need a context set that flag first.
 */
#include "shell/screen.h"

#include "foundation/cmdline.h"
#include "foundation/globals.h"
#include "foundation/window_state.h"
#include "platform/sdl_window.h"
#include "test_support.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

// A window is chosen only if the monitor exceeds the request by more than 40 pixels both ways. For
// 1024 x 768 the limits are 1064 and 808: 1065 x 809 gives a window, while 1065 x 808 fails on
// height alone.
TEST(Screen, FortyPixelRuleChoosesWindowOrBox)
{
    const struct {
        int mon_w, mon_h, windowed;
    } cases[] = {
        {1280, 1024, 1}, {1064, 808, 0}, {1065, 809, 1},  {1065, 808, 0},
        {1024, 768, 0},  {800, 600, 0},  {2560, 1440, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MACIBM_windowed(1024, 768, c.mon_w, c.mon_h), c.windowed)
            << c.mon_w << "x" << c.mon_h;
}

// The ladder starts at the request, capped at 4, and steps down to 0, so it always ends with no
// multisampling; a negative request gives just 0.
TEST(Screen, AliasLadderFromTheRequestDown)
{
    const struct {
        int req;
        std::vector<int> levels;
    } cases[] = {
        {-1, {0}},
        {0, {0}},
        {1, {1, 0}},
        {2, {2, 1, 0}},
        {4, {4, 3, 2, 1, 0}},
        {9, {4, 3, 2, 1, 0}},
    };
    for (const auto& c : cases) {
        // Five slots hold the longest ladder, 4 down to 0; only the first n are compared.
        int levels[5];
        const int n = MACIBM_alias_ladder(c.req, levels);
        EXPECT_EQ(std::vector<int>(levels, levels + n), c.levels) << c.req;
    }
}

namespace
{

// A window made by MACIBM_make_context on the offscreen driver, with the
// log in a temporary folder. The display of that driver is 1024 x 768, so
// the window is the borderless box.
struct MadeContext : ::testing::Test {
    TempDir dir;
    state_guard kept{mnw, cmdline};
    MadeContext()
    {
        xer.open(dir.path() + "Log.txt");
        mnw = mnw_struct();
        mnw.x_res_req = 1024;
        mnw.y_res_req = 768;
        mnw.col_res_req = 32;
        PLAT_init();
    }
    // The window goes before the restore, which overwrites the mnw that holds its handles.
    ~MadeContext() override
    {
        MACIBM_nuke_context(0);
        xer.close();
        kept.restore();
    }
    void force_run()
    {
        const char* argv[] = {"veldmark", "--force_run"};
        cmdline.init_unix(2, argv);
    }
    std::string log()
    {
        // The log is still open here, so buffered lines must reach the file before it is read.
        xer.flush();
        return TempDir::read(dir.path() + "Log.txt");
    }
};

} // namespace

TEST_F(MadeContext, SoftwareRendererRefusedWithoutForceRun)
{
    MACIBM_setres(1);
    // The tests draw on Mesa's software renderer (LIBGL_ALWAYS_SOFTWARE).
    EXPECT_EQ(MACIBM_make_context(0), 0);
    std::string renderer;
    EXPECT_EQ(PLAT_gl_accelerated(&renderer), 0) << renderer;
    EXPECT_EQ(log().find("accepted because of --force_run"), std::string::npos);
}

TEST_F(MadeContext, ForcedRunLogsTheFormatAndSetsTheDefaultState)
{
    force_run();
    MACIBM_setres(1);
    EXPECT_EQ(mnw.x_res, 1024);
    EXPECT_EQ(mnw.y_res, 768);
    EXPECT_EQ(mnw.col_res, 32);
    EXPECT_GT(g_mon_x_res_now, 0);
    ASSERT_EQ(MACIBM_make_context(0), 1);
    EXPECT_NE(mnw.win_main, nullptr);
    EXPECT_NE(mnw.ctx_main, nullptr);
    EXPECT_EQ(mnw.alias_got, 0);

    const std::string text = log();
    // Each search starts at the previous hit, so the labels must also appear in this order. Those
    // without a number leave the value to the driver.
    size_t at = 0;
    for (const char* label :
         {"AGL_RGBA         :1\n", "AGL_DOUBLEBUFFER :", "AGL_RED_SIZE     :8\n",
          "AGL_GREEN_SIZE   :8\n", "AGL_BLUE_SIZE    :8\n",
          "AGL_ALPHA_SIZE   :", "AGL_DEPTH_SIZE   :", "accepted because of --force_run.\n"}) {
        const size_t found = text.find(label, at);
        ASSERT_NE(found, std::string::npos) << label << " in\n" << text;
        at = found;
    }

    const struct {
        GLenum name;
        GLint value;
    } state[] = {
        {GL_FRONT_FACE, GL_CW},
        {GL_CULL_FACE_MODE, GL_BACK},
        {GL_DEPTH_FUNC, GL_LEQUAL},
        {GL_ALPHA_TEST_FUNC, GL_GREATER},
        {GL_BLEND_SRC, GL_SRC_ALPHA},
        {GL_BLEND_DST, GL_ONE_MINUS_SRC_ALPHA},
        {GL_UNPACK_ALIGNMENT, 1},
        {GL_PACK_ALIGNMENT, 1},
        {GL_FOG_MODE, GL_LINEAR},
        {GL_FOG_HINT, GL_FASTEST},
        {GL_SHADE_MODEL, GL_SMOOTH},
        {GL_COLOR_MATERIAL_FACE, GL_FRONT},
        {GL_COLOR_MATERIAL_PARAMETER, GL_AMBIENT_AND_DIFFUSE},
    };
    for (const auto& s : state) {
        // No expected value is -1, so a query that GL rejects, leaving v untouched, fails the
        // check.
        GLint v = -1;
        glGetIntegerv(s.name, &v);
        EXPECT_EQ(v, s.value) << std::hex << s.name;
    }
    GLboolean mask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(mask, GL_FALSE);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
    EXPECT_TRUE(glIsEnabled(GL_DITHER));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_FALSE(glIsEnabled(GL_NORMALIZE));
    EXPECT_FALSE(glIsEnabled(GL_MULTISAMPLE_ARB));
}

TEST_F(MadeContext, MultisamplingAsFarAsTheDriverGrants)
{
    force_run();
    // Above the top level, so the ladder starts at 4; the level granted depends on the driver,
    // hence the ranges below.
    mnw.alias_req = 9;
    MACIBM_setres(1);
    ASSERT_EQ(MACIBM_make_context(0), 1);
    EXPECT_GE(mnw.alias_got, 0);
    EXPECT_LE(mnw.alias_got, 4);
    EXPECT_EQ(glIsEnabled(GL_MULTISAMPLE_ARB) == GL_TRUE, mnw.alias_got > 0);
    int samples = 0;
    if (mnw.alias_got > 0) {
        ASSERT_TRUE(PLAT_gl_describe(PLAT_attr_samples, &samples));
        // Level n stands for at least 2 to the power n samples: level 2 needs 4, level 4 needs 16.
        EXPECT_GE(samples, 1 << mnw.alias_got);
    }
}
