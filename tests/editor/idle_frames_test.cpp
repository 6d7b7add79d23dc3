// The frames drawn only when something changed show what drawing every frame
// shows: the program as main starts it, with its world, driven through the
// five tabs by one script of clicks, moves, keys and still frames (hover
// help coming due, a blinking caret), once drawing every frame and once
// drawing only changed ones and showing the degree view's kept map; after
// each of the 72 frames the window's picture is read back and the two runs
// compared.
#include "editor/app.h"

#include "engine/geoid.h"
#include "engine/pmap.h"
#include "engine/region.h"
#include "engine/world_start.h"
#include "foundation/globals.h"
#include "foundation/window_state.h"
#include "shell/app_hooks.h"
#include "shell/frame_loop.h"
#include "shell/startup.h"
#include "ui/screens.h"
#include "editor_fixture.h"
#include "scripted_events.h"
#include "test_support.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

constexpr int session_frames = 72;
constexpr int frames_per_tab = 14;
constexpr double frame_step = 0.1; // seconds: hover help comes due 11 frames after a move

double clock_now = 0;

double session_clock()
{
    return clock_now;
}

void push_move(float x, float y)
{
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEMOTION;
    e.motion.x = (int)x;
    e.motion.y = mnw.y_res - (int)y;
    SDL_PushEvent(&e);
}

// Where the mouse rests on each tab: over a field or box with hover help,
// or over the preview or map.
struct tab_visit {
    float rest_x, rest_y;
    int key; // a key typed while the mouse rests, 0 none
};
const tab_visit visits[5] = {
    {600, 400, SDL_SCANCODE_EQUALS}, // the map, zoomed a step
    {420, 582, 0},                   // the facade's "Is Ring" box
    {500, 300, 0},                   // the forest's texture
    {700, 300, 0},                   // the road preview
    {300, 300, 0},                   // the terrain texture
};

// The events of frame i of the session.
void script(int i)
{
    if (i < 2) return;
    const int tab = (i - 2) / frames_per_tab, k = (i - 2) % frames_per_tab;
    const tab_visit& v = visits[tab];
    if (k == 0) TEST_push_click(88 * tab + 53, (int)(mnw.y_res - (mnw.scr_dy - 38)));
    if (k == 1) push_move(v.rest_x, v.rest_y);
    if (k == 3 && v.key) TEST_push_key(v.key, "=");
}

unsigned long long picture_hash(const screenshot& s)
{
    unsigned long long h = 1469598103934665603ull;
    for (unsigned char c : s.rgb)
        h = (h ^ c) * 1099511628211ull;
    return h;
}

// The pictures of one session, and how many frames were drawn.
struct session {
    std::vector<unsigned long long> pictures;
    int drawn = 0;
};

bool run_session(int every_frame, session* out)
{
    DemoProgram program;
    const MACIBM_world_hooks_t saved_world = MACIBM_world_hooks;
    const UTL_geoid saved_geoid = geoid;
    const pmap_class saved_map = pmap;
    pmap.picture.kept = 0;
    if (!program.start()) return false;
    APP_install_hooks();
    init_world_rendering();
    setup_for_mode(mode_degree);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    double (*saved_clock)() = MACIBM_frame_clock;
    MACIBM_frame_clock = session_clock;
    MACIBM_frame_loop_init();
    MACIBM_draw_every_frame = every_frame;
    pmap.keep_picture = !every_frame; // the drawing every frame keeps nothing either
    clock_now = 0;
    for (int i = 0; i < session_frames; ++i) {
        script(i);
        clock_now += frame_step;
        MACIBM_event_proc();
        out->pictures.push_back(picture_hash(read_back()));
    }
    out->drawn = MACIBM_frames_drawn();
    MACIBM_draw_every_frame = 0;
    MACIBM_frame_clock = saved_clock;
    master_region.mark_all_for_death();
    master_region.start_region();
    master_region.finish_region();
    MACIBM_world_hooks = saved_world;
    geoid = saved_geoid;
    pmap = saved_map;
    return true;
}

} // namespace

TEST(IdleFrames, FramesDrawnOnAChangeShowWhatEveryFrameDrawnShows)
{
    session every, changed;
    // The progress line of a load counts its steps over the whole program:
    // run full first, it is drawn the same in both sessions.
    for (int i = 0; i <= 100; ++i)
        MACIBM_show_init_fraction(nullptr);
    if (!run_session(1, &every)) GTEST_SKIP() << "no video driver here";
    ASSERT_TRUE(run_session(0, &changed));
    ASSERT_EQ(every.pictures.size(), changed.pictures.size());
    EXPECT_EQ(every.drawn, session_frames);
    // The still frames of each tab are not drawn.
    EXPECT_LT(changed.drawn, session_frames / 2);
    for (size_t i = 0; i < every.pictures.size(); ++i)
        EXPECT_EQ(every.pictures[i], changed.pictures[i]) << "frame " << i;
}
