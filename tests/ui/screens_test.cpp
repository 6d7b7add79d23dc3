/*
 * Opens screens through MACIBM_startwind and checks the frame, title and input state it leaves in
 * the globals. The tests first fill those globals with values the call must replace, then open a
 * screen by number and compare. The window size and ui_scale are set before the call, because the
 * frame is worked out from the window.
 */
#include "ui/screens.h"

#include "foundation/globals.h"
#include "foundation/window_state.h"
#include "ui/menu_table.h"
#include "test_support.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

namespace
{

// The start screen reads its picture from the install folder.
struct StartScreen : ::testing::Test {
    // The order of these members matters: install needs the path of dir, and kept has to save mnw
    // and stls[0] before the constructor body resets mnw. Members are destroyed in reverse, so the
    // folder outlives the install setting made from it.
    TempDir dir;
    ScopedInstallFolder install{dir.path()};
    TestGLContext gl;
    state_guard kept{mnw, stls[0]};
    StartScreen()
    {
        mnw = mnw_struct();
        dir.copy_from_demo("Resources");
    }
    ~StartScreen() override
    {
        kept.restore();
        // The typed text is not among the values kept saves, so it is emptied by hand.
        stl_input.clear();
    }
};

} // namespace

TEST_F(StartScreen, FramesCentredInTheWindow)
{
    ASSERT_TRUE(gl.ok());
    // The origin is half the space left over: for 995 in 1024 by 768, (1024 - 400) / 2 = 312 and
    // (768 - 230) / 2 = 269. Halves round away from zero. The bottom is held at 0, where a height
    // of 484 in 400 would give -42, but the left may go negative.
    const struct {
        int w, h, screen;
        float dx, dy, ox, oy;
        int modal;
    } cases[] = {
        {1024, 768, 995, 400, 230, 312, 269, 1},
        {1024, 768, 998, 341, 484, 342, 142, 1}, // R(341.5) = 342
        {1024, 768, 999, 341, 484, 342, 142, 1},
        {1024, 768, 994, 500, 300, 262, 234, 1},
        {1024, 768, 996, 300, 166, 362, 301, 1},
        {1024, 768, 997, 700, 146, 162, 311, 1},
        {1024, 768, 0, 1024, 768, 0, 0, 0},
        {1024, 768, -1, 1024, 768, 0, 0, 0},
        {1280, 1024, 995, 400, 230, 440, 397, 1},
        {800, 400, 998, 341, 484, 230, 0, 1},   // taller than the window: bottom kept
        {300, 768, 998, 341, 484, -21, 142, 1}, // R(-20.5) = -21, left of the window
        {1024, 768, 5, 1024, 768, 0, 0, 0},     // any other screen is the whole window
    };
    for (const auto& c : cases) {
        mnw.x_res = c.w;
        mnw.y_res = c.h;
        mnw.ui_scale = 1;
        MACIBM_startwind(c.screen);
        EXPECT_EQ(mnw.scr_id, c.screen);
        EXPECT_EQ(mnw.scr_dx, c.dx) << c.screen << " in " << c.w;
        EXPECT_EQ(mnw.scr_dy, c.dy) << c.screen << " in " << c.w;
        EXPECT_EQ(mnw.scr_ox, c.ox) << c.screen << " in " << c.w;
        EXPECT_EQ(mnw.scr_oy, c.oy) << c.screen << " in " << c.w;
        EXPECT_EQ(mnw.scr_modal, c.modal) << c.screen;
    }
}

TEST_F(StartScreen, OpeningResetsTheInputAndSetsTheTitle)
{
    ASSERT_TRUE(gl.ok());
    const struct {
        int screen, title_slot;
    } cases[] = {{994, 613}, {995, 601}, {996, 602}, {997, 602}, {998, 614}, {999, 614}};
    for (const auto& c : cases) {
        stls[0] = "old title";
        // Screens 996 and 997 share slot 602, and 998 and 999 share 614, so the slot is rewritten
        // with the screen's own number in each row.
        stls[c.title_slot] = "title " + std::to_string(c.screen);
        stl_input = "typed";
        mnw.x_res = 1024;
        mnw.y_res = 768;
        mnw.ui_scale = 1;
        // Each value from here to the viewport differs from the one expected after the call, so
        // one that is not reset shows up.
        mnw.menu_open = 3;
        mnw.field_active = 7;
        mnw.wheel = 4;
        mnw.held = 1;
        mnw.click = 1;
        plot_init_lights = 0;
        glViewport(0, 0, 10, 10);
        MACIBM_startwind(c.screen);
        EXPECT_EQ(stls[0], "title " + std::to_string(c.screen));
        EXPECT_EQ(stl_input, "");
        EXPECT_EQ(mnw.menu_open, -1);
        EXPECT_EQ(mnw.field_active, -1);
        EXPECT_EQ(mnw.wheel, 0);
        EXPECT_EQ(mnw.held, 0);
        EXPECT_EQ(mnw.click, 0);
        EXPECT_EQ(plot_init_lights, 1);
        GLint v[4];
        glGetIntegerv(GL_VIEWPORT, v);
        EXPECT_EQ(v[2], 1024);
        EXPECT_EQ(v[3], 768);
    }
    // The main and start screens keep the title.
    stls[0] = "kept";
    MACIBM_startwind(0);
    EXPECT_EQ(stls[0], "kept");
}

TEST_F(StartScreen, OpeningClosesTheListPopUp)
{
    ASSERT_TRUE(gl.ok());
    state_guard keep(menu);
    // Index 1519 needs a table of at least 1520 entries. The table is global, hence the guard
    // before it is replaced.
    menu.assign(1520, menu_struct());
    menu[1519].rect = {10, 20, 30, 40};
    mnw.x_res = 1024;
    mnw.y_res = 768;
    mnw.ui_scale = 1;
    MACIBM_startwind(0);
    EXPECT_EQ(menu[1519].rect.x1, -1);
    EXPECT_EQ(menu[1519].rect.y1, -1);
    EXPECT_EQ(menu[1519].rect.x2, -1);
    EXPECT_EQ(menu[1519].rect.y2, -1);
}
