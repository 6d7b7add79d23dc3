// A click made while a tile loads, on a real X window: the program as main
// starts it, its start-up load run with a click on a plot-mode tab made in
// the middle of it (from a connection of the test's own, as the X server
// reports a user's click), then the frame loop. The window system takes in
// the window's own events only when the program asks for them: a click taken
// in together with the focus the window got when it opened counts as the
// click that focused the window and is dropped.
#include "editor/app.h"

#include "engine/engine_hooks.h"
#include "engine/geoid.h"
#include "engine/pmap.h"
#include "engine/region.h"
#include "engine/world_start.h"
#include "foundation/globals.h"
#include "foundation/window_state.h"
#include "shell/app_hooks.h"
#include "shell/frame_loop.h"
#include "ui/screens.h"
#include "editor_fixture.h"
#include "test_support.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#ifdef VELDMARK_TEST_X11
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include "x_events.h"

namespace
{

// The plot-mode tabs stand in the second tab row, 70 pixels below the top
// of a window at scale 1; tab n's middle 88 n + 53 from the left.
constexpr int plot_elevation = 3, plot_low_airways = 1;
int tab_x(int n)
{
    return 88 * n + 53;
}
constexpr int tab_row_y = 70;

// The user, on the test's own connection to the X server.
struct x_user {
    Display* d = nullptr;
    Window w = 0;
    ~x_user()
    {
        if (d) XCloseDisplay(d);
    }
};

x_user* user = nullptr;
int clicks_made = 0;
int (*airport_step)(float*, int, float*) = nullptr;

// The load's airport flattening, which runs between two of its progress
// lines: the first time, the user clicks the Elevation tab and moves on to
// another tab before the load goes on; the server has the events when the
// load goes on.
int flatten_with_a_click(float* point, int mode, float* elevation)
{
    if (mode == 0 && clicks_made++ == 0) {
        TEST_x_click(user->d, user->w, tab_x(plot_elevation), tab_row_y);
        TEST_x_move(user->d, user->w, tab_x(plot_low_airways), tab_row_y);
        XSync(user->d, False);
    }
    return airport_step ? airport_step(point, mode, elevation) : 0;
}

double clock_now = 0;
double test_clock()
{
    return clock_now;
}

} // namespace

TEST(LoadEvents, AClickOnAPlotTabDuringALoadActsOnceTheLoadIsDone)
{
    DemoProgram program;
    if (!program.start()) GTEST_SKIP() << "no video driver here";
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::string(driver) != "x11") GTEST_SKIP() << "no real X window here";
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo((SDL_Window*)mnw.win_main, &info)) << SDL_GetError();
    x_user made;
    made.d = XOpenDisplay(nullptr);
    ASSERT_NE(made.d, nullptr);
    made.w = info.info.x11.window;
    user = &made;
    ASSERT_EQ(mnw.ui_scale, 1.0f);

    state_guard kept(MACIBM_world_hooks, REN_hooks, geoid, pmap, MACIBM_frame_clock, stg);
    APP_install_hooks();
    airport_step = REN_hooks.handle_airport;
    REN_hooks.handle_airport = flatten_with_a_click;
    clicks_made = 0;

    // The start-up load, with the click in it; nothing acts on it during
    // the load.
    init_world_rendering();
    ASSERT_EQ(clicks_made, 1) << "the load flattened no airport";
    stg.edit_mode = mode_degree;
    EXPECT_EQ(stg.plot_mode, 0);

    // The frame loop from the main screen, as main runs it: its first frame
    // acts on the click, where it was made.
    APP_place_map_frame();
    MACIBM_startwind(screen_main);
    MACIBM_frame_clock = test_clock;
    clock_now = 0;
    MACIBM_frame_loop_init();
    for (int i = 0; i < 3; ++i) {
        clock_now += 1.0 / 60;
        MACIBM_event_proc();
    }
    EXPECT_EQ(stg.plot_mode, plot_elevation);

    master_region.mark_all_for_death();
    master_region.start_region();
    master_region.finish_region();
    user = nullptr;
}

#endif
