// One frame of the editor's main screen on real OpenGL: the mode tabs and the
// dispatch to the current mode's screen.
#include "editor/app.h"

#include "gfx/extensions.h"
#include "gfx/gl_state.h"
#include "gfx/texture_manager.h"
#include "ui/screens.h"
#include "editor_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

std::vector<int> screens_drawn;

template <int M> void record_screen()
{
    screens_drawn.push_back(M);
}

class AppUpdate : public EditorTest
{
  protected:
    TestGLContext gl{64, 64}; // what is drawn is not read back
    state_guard modes_;

    void SetUp() override
    {
        EditorTest::SetUp();
        ASSERT_TRUE(gl.ok());
        ASSERT_NO_FATAL_FAILURE(load_interface_textures(dir));
        mnw.x_res = 1024;
        mnw.y_res = 768;
        mnw.ui_scale = 1;
        MACIBM_startwind(screen_main);
        modes_.save(app_modes);
    }
    void TearDown() override
    {
        modes_.restore();
        tman = tman_class();
        tex_hash.clear();
        OGL_forget_state();
        EditorTest::TearDown();
    }

    // A frame with a press at (x, y); menu_open marks whether the main
    // screen was opened again during it (opening a screen closes the menus).
    void frame_with_click(float x, float y)
    {
        mnw.mouse_x = x;
        mnw.mouse_y = y;
        mnw.click = 1;
        mnw.menu_open = 7;
        APP_update();
    }
};

} // namespace

TEST_F(AppUpdate, TabsSwitchModesAndReopenTheMainScreen)
{
    for (int m = 0; m < mode_count; ++m)
        app_modes[m].screen = nullptr;
    const float tab_y = 768 - 38;
    const struct {
        float x, y;
        int mode, reopened;
    } clicks[] = {
        {88 * 1 + 53, tab_y, 1, 1},
        {88 * 1 + 53, tab_y, 1, 1}, // the current mode's tab all the same
        {88 * 4 + 53 + 30, tab_y + 10, 4, 1},
        {88 * 0 + 53 - 45, tab_y - 10, 0, 1},
        {500, 400, 0, 0},
        {88 * 3 + 53, tab_y + 20, 0, 0}, // above the tab
    };
    for (const auto& c : clicks) {
        frame_with_click(c.x, c.y);
        EXPECT_EQ(stg.edit_mode, c.mode) << c.x << " " << c.y;
        EXPECT_EQ(mnw.menu_open, c.reopened ? -1 : 7) << c.x << " " << c.y;
        EXPECT_EQ(mnw.scr_id, screen_main);
    }
}

TEST_F(AppUpdate, OnlyTheCurrentModesScreenRuns)
{
    app_modes[0].screen = record_screen<0>;
    app_modes[1].screen = record_screen<1>;
    app_modes[2].screen = record_screen<2>;
    app_modes[3].screen = record_screen<3>;
    app_modes[4].screen = record_screen<4>;
    for (int mode = -1; mode <= mode_count; ++mode) {
        stg.edit_mode = mode;
        screens_drawn.clear();
        APP_update();
        if (mode < 0 || mode >= mode_count)
            EXPECT_TRUE(screens_drawn.empty()) << mode;
        else
            EXPECT_EQ(screens_drawn, std::vector<int>{mode});
    }

    // A modal screen is up: nothing of the editor runs.
    stg.edit_mode = 1;
    screens_drawn.clear();
    mnw.scr_id = screen_save_question;
    APP_update();
    EXPECT_TRUE(screens_drawn.empty());
}
