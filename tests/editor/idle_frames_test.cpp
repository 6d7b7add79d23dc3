// The frames drawn only when something changed show what drawing every frame
// shows: the program as main starts it, with its world, driven through the
// five tabs by one script of clicks, moves, keys and still frames (hover
// help coming due, a blinking caret), once drawing every frame and once
// drawing only changed ones and showing the degree view's kept map; after
// each of the 72 frames the window's picture is read back and the two runs
// compared. The map's moving water the same way. And the frame the window
// shows after a change is the frame drawn afresh: after a click on a tab, a
// tile change, a plot mode change and a hover that brings up help, the
// window is read back once the frame loop has settled, and again after one
// frame drawn afresh (every frame drawn, the map's kept picture dropped) at
// the same time.
#include "editor/app.h"
#include "editor/facade_doc.h"
#include "editor/forest_editor.h"
#include "editor/road_editor.h"

#include "engine/degree.h"
#include "engine/geoid.h"
#include "engine/graphstate_terrain.h"
#include "engine/graphstate.h"
#include "engine/graphstate_water.h"
#include "engine/layer.h"
#include "engine/pmap.h"
#include "engine/region.h"
#include "engine/world_start.h"
#include "foundation/alert.h"
#include "foundation/globals.h"
#include "foundation/redraw.h"
#include "foundation/window_state.h"
#include "foundation/xtime.h"
#include "gfx/camera.h"
#include "gfx/texture_manager.h"
#include "shell/about.h"
#include "shell/alert_screen.h"
#include "shell/app_hooks.h"
#include "shell/frame_loop.h"
#include "shell/menus.h"
#include "platform/sdl_window.h"
#include "shell/startup.h"
#include "ui/file_panel.h"
#include "ui/interface_space.h"
#include "ui/layout_log.h"
#include "ui/screens.h"
#include "ui/widget_common.h"
#include "editor_fixture.h"
#include "program_on_clock.h"
#include "scripted_events.h"
#include "test_support.h"

#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{

constexpr int session_frames = 72;
constexpr int frames_per_tab = 14;
constexpr double frame_step = 0.1; // seconds: hover help comes due 11 frames after a move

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

// The pictures of one session, and how many frames were drawn.
struct session {
    std::vector<unsigned long long> pictures;
    std::vector<int> drawn_at; // frame i was drawn
    int drawn = 0;
};

// A session of the degree view in plot mode 4, the mouse outside the window:
// the map's water moves.
struct water_session {
    int frames = 0;
    double step = 0; // seconds between frames
};

bool run_session(int every_frame, session* out, const water_session* water = nullptr)
{
    ProgramOnTestClock program;
    if (!program.start()) return false;
    MACIBM_draw_every_frame = every_frame;
    pmap.keep_picture = !every_frame; // the drawing every frame keeps nothing either
    if (water) {
        // The water's animation starts afresh in each session, at one frame
        // period.
        stg.plot_mode = 4;
        restart_water();
        xtim.prd_FM = (float)water->step;
    }
    const int frames = water ? water->frames : session_frames;
    for (int i = 0; i < frames; ++i) {
        if (!water) script(i);
        clock_now += water ? water->step : frame_step;
        const int before = MACIBM_frames_drawn();
        MACIBM_event_proc();
        out->pictures.push_back(picture_hash(read_back()));
        out->drawn_at.push_back(MACIBM_frames_drawn() != before);
    }
    stg.plot_mode = 0;
    out->drawn = MACIBM_frames_drawn();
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

// The map's moving water is drawn when it shows another sea frame (16 in
// 2 s) or its waves moved by a pixel, and each frame drawn shows what the
// frame drawn every time shows at that time: the water moves on in the
// frames not drawn as it does in those drawn.
TEST(IdleFrames, MovingWaterIsDrawnWhenItShowsOtherwise)
{
    const water_session water{100, 0.02};
    session every, changed;
    for (int i = 0; i <= 100; ++i)
        MACIBM_show_init_fraction(nullptr);
    if (!run_session(1, &every, &water)) GTEST_SKIP() << "no video driver here";
    ASSERT_TRUE(run_session(0, &changed, &water));
    ASSERT_EQ(every.pictures.size(), changed.pictures.size());
    // 2 s: 16 sea frames, and a first frame and the one after its events.
    EXPECT_GE(changed.drawn, 12);
    EXPECT_LE(changed.drawn, 20);
    int compared = 0;
    for (size_t i = 0; i < every.pictures.size(); ++i) {
        if (!changed.drawn_at[i]) continue;
        ++compared;
        EXPECT_EQ(every.pictures[i], changed.pictures[i]) << "frame " << i;
    }
    EXPECT_EQ(compared, changed.drawn);
}

namespace
{

class FreshFrames : public ::testing::Test
{
  protected:
    void SetUp() override { start(1024, 768); }

    // The program in a window of that size, settled.
    void start(int width, int height)
    {
        if (!session.start(width, height)) GTEST_SKIP() << "no video driver here";
        // The mouse rests outside the fields and the map.
        push_move(20, 300);
        run(3);
    }

    // Frames of the frame loop, a tenth of a second apart.
    static void run(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            clock_now += frame_step;
            MACIBM_event_proc();
        }
    }

    // What the window shows once the frame loop settled, against the frame
    // drawn afresh at the same time; the number of differing pixels.
    static int stale_pixels(const TempDir& dir, const char* name)
    {
        run(3);
        return fresh_differs(dir, name);
    }

    // Frames until one is drawn (the water moved on); false if none is.
    static bool run_to_drawn()
    {
        for (int i = 0; i < 10; ++i) {
            const int before = MACIBM_frames_drawn();
            run(1);
            if (MACIBM_frames_drawn() != before) return true;
        }
        return false;
    }

    // What the window shows, against the frame drawn afresh at the same
    // time and presented; the number of differing pixels.
    static int fresh_differs(const TempDir& dir, const std::string& name)
    {
        const screenshot shown = read_shown();
        MACIBM_draw_every_frame = 1;
        pmap.picture.kept = 0;
        MACIBM_event_proc(); // the clock stands
        MACIBM_draw_every_frame = 0;
        const screenshot fresh = read_shown();
        const int n = differing(shown, fresh, {0, 0, shown.w, shown.h});
        if (n) {
            keep(dir, shown, name + "_shown");
            keep(dir, fresh, name + "_fresh");
        }
        return n;
    }

    // The map in plot mode 4, picked on its tab row, its water moving: its
    // animation starts afresh on the test's clock.
    static void water_map(int oblique)
    {
        restart_water();
        TEST_push_click(win_h(88 * 4 + 53), win_v(mnw.scr_dy - 38 - 32));
        run(1);
        pmap.map_is_3d = oblique;
        REDRAW_ask();
        run(1);
    }

    ProgramOnTestClock session;
};

} // namespace

// The clicked tab is drawn selected, with its label, and the tab before it
// no longer is, though the mouse rests where it clicked.
TEST_F(FreshFrames, AClickOnATab)
{
    TEST_push_click(win_h(88 * mode_road + 53), win_v(mnw.scr_dy - 38));
    run(1);
    ASSERT_EQ(stg.edit_mode, mode_road);
    EXPECT_EQ(stale_pixels(session.program.dir, "tab"), 0);
}

// A tile loaded from the longitude field shows its map in a panel drawn
// whole, without what its loading drew.
TEST_F(FreshFrames, ATileChange)
{
    TEST_push_click(win_h(95), win_v(660));
    run(1);
    ASSERT_EQ(geoid.ilon_wes, -117);
    EXPECT_EQ(stale_pixels(session.program.dir, "tile"), 0);
    // Back to the sample tile and its terrain.
    TEST_push_click(win_h(95), win_v(640));
    run(1);
    ASSERT_EQ(geoid.ilon_wes, -118);
    EXPECT_EQ(stale_pixels(session.program.dir, "tile_back"), 0);
}

// A plot mode picked on the map's tab row: every tab of the row as it now
// stands, over the map of that mode.
TEST_F(FreshFrames, APlotModeChange)
{
    for (int mode : {3, 1}) {
        TEST_push_click(win_h(88 * mode + 53), win_v(mnw.scr_dy - 38 - 32));
        run(1);
        ASSERT_EQ(stg.plot_mode, mode);
        EXPECT_EQ(stale_pixels(session.program.dir, "plot_mode"), 0) << mode;
    }
}

// The help of the field under a resting mouse comes up once the mouse has
// rested a second, in a frame that no event asks for: the window shows it,
// as the frame drawn afresh at that time does. (The degree view's fields
// have no help; the facade's nearest distance field has.)
TEST_F(FreshFrames, AHover)
{
    TEST_push_click(win_h(88 * mode_facade + 53), win_v(mnw.scr_dy - 38));
    run(2);
    ASSERT_EQ(stg.edit_mode, mode_facade);
    push_move(460, 680);
    run(1);
    ASSERT_FALSE(stls[stls_help_slot].empty());
    const screenshot waiting = read_shown();
    run(11);
    // The help's box, 420 x 80 units, stands from 410 left of the mouse
    // and 10 below it: most of the pixels inside it changed.
    const pixel_rect box = to_pixels(60, 680, 460, 740);
    EXPECT_GT(differing(waiting, read_shown(), box), (box.x1 - box.x0) * (box.y1 - box.y0) / 2);
    EXPECT_EQ(stale_pixels(session.program.dir, "hover"), 0);
}

// The frame of a click on a field whose rule corrects what else shows is
// the frame drawn afresh: the facade's Near Distance stepped up from 0 (its
// LOD list's label beside it), and the sample forest's S1 stepped up by a
// tenth (its tree's rectangle over the texture, the path in the colour of
// a changed forest from its first edit).
TEST_F(FreshFrames, AClickOnAFieldThatARuleFollows)
{
    strcpy(stg.forest_file_name, "Resources/default scenery/Sample Forest/mixed_woods.for");
    const struct {
        int tab;
        float x, y; // the click, y from the screen's top for the facade
        bool from_top;
    } cases[] = {{mode_facade, 500, 80, true}, {mode_forest, 465, 150, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        TEST_push_click(win_h(88 * c.tab + 53), win_v(mnw.scr_dy - 38));
        run(3);
        ASSERT_EQ(stg.edit_mode, c.tab);
        const int dirty = c.tab == mode_facade ? fac_is_dirty : for_is_dirty;
        ASSERT_EQ(dirty, 0);
        TEST_push_click(win_h(c.x), win_v(c.from_top ? mnw.scr_dy - c.y : c.y));
        run(1);
        EXPECT_EQ(c.tab == mode_facade ? fac_is_dirty : for_is_dirty, 1);
        EXPECT_EQ(fresh_differs(session.program.dir, "field_" + std::to_string(c.tab)), 0);
    }
}

// [SECTION] The map's kept pictures, at more than one window size

namespace
{

// The layout's window, and one wider than 1131 pixels and not square: its
// map's picture is wider than 1024 pixels and no taller, kept in a texture
// of 2048 x 1024.
struct window_size {
    int width, height;
};

class KeptMapFrames : public FreshFrames, public testing::WithParamInterface<window_size>
{
  protected:
    void SetUp() override { start(GetParam().width, GetParam().height); }
};

std::string size_name(const testing::TestParamInfo<window_size>& info)
{
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Windows, KeptMapFrames,
                         testing::Values(window_size{1024, 768}, window_size{1200, 900}),
                         size_name);

// The moving water drawn alone under the kept picture of the map's terrain
// shows what the frame drawn afresh at the same time shows, top-down and
// oblique.
TEST_P(KeptMapFrames, MovingWaterUnderTheKeptTerrain)
{
    for (int oblique : {0, 1}) {
        water_map(oblique);
        ASSERT_EQ(stg.plot_mode, 4);
        for (int i = 0; i < 3; ++i) {
            // The oblique view of the sample tile shows no water pixel under
            // its kept terrain: once that is sorted, the water's moves draw
            // no frame.
            const bool drawn = run_to_drawn();
            if (i > 0 && oblique) {
                const int* b = pmap.picture.water_box;
                ASSERT_EQ(b[2] * b[3], 0);
                EXPECT_FALSE(drawn);
            } else {
                ASSERT_TRUE(drawn) << oblique;
            }
            // That frame drew the water under the kept terrain.
            EXPECT_TRUE(pmap.shows_kept_land()) << oblique;
        }
        if (!oblique && GetParam().width > 1131) {
            ASSERT_GT(pmap.picture.w, 1024);
        }
        EXPECT_EQ(fresh_differs(session.program.dir, "water_" + std::to_string(oblique)), 0)
            << oblique;
    }
}

// What the kept terrain picture shows otherwise after a change: once the
// frame loop settled (a tile's load presents pictures of its own), the
// next frame whose water moved on shows what the frame drawn afresh shows.
TEST_P(KeptMapFrames, ChangesUnderTheKeptTerrain)
{
    struct change {
        const char* name;
        void (*make)();
    };
    const change changes[] = {
        {"zoom", [] { TEST_push_key(SDL_SCANCODE_EQUALS, "="); }},
        {"move", [] { TEST_push_key(SDL_SCANCODE_RIGHT, nullptr); }},
        // A view changed with no ask: the water's next frame finds it.
        {"zoom_unasked", [] { pmap.zoom *= 1.05f; }},
        {"oblique", [] { pmap.map_is_3d = 1, REDRAW_ask(); }},
        {"top_down", [] { pmap.map_is_3d = 0, REDRAW_ask(); }},
        {"tile", [] { TEST_push_click(win_h(95), win_v(660)); }},
        // The mouse come to rest over the longitude field (the degree
        // view's fields have no hover help).
        {"mouse_rest", [] { push_move(75, 652); }},
    };
    water_map(0);
    for (const change& c : changes) {
        // The oblique view shows no water pixel: no frame is drawn there.
        ASSERT_TRUE(run_to_drawn() || pmap.map_is_3d);
        ASSERT_TRUE(run_to_drawn() || pmap.map_is_3d);
        ASSERT_TRUE(pmap.shows_kept_land()) << c.name;
        c.make();
        // The change's frame is drawn whole, not in the water's box.
        const int in_part = MACIBM_frames_drawn_in_part();
        run(1);
        EXPECT_EQ(MACIBM_frames_drawn_in_part(), in_part) << c.name;
        run(2);
        ASSERT_TRUE(run_to_drawn());
        EXPECT_EQ(fresh_differs(session.program.dir, c.name), 0) << c.name;
    }
}

// While only the map's water moves under its kept terrain, its frames are
// drawn in part, in the box of the water's pixels, and presented in that
// box alone; the window (the back buffer, which it shows and the next
// frame starts from) then shows the frame drawn afresh at that time, with
// the road lines, symbols, labels and scale over the water.
TEST_P(KeptMapFrames, MovingWaterDrawnInPart)
{
    if (!PLAT_can_present_box()) GTEST_SKIP() << "the window presents no box of its own";
    water_map(0);
    // Each comparison draws the map afresh, dropping its kept picture.
    for (int round = 0; round < 3; ++round) {
        const int in_part = MACIBM_frames_drawn_in_part();
        for (int i = 0; i < 4 && MACIBM_frames_drawn_in_part() == in_part; ++i)
            ASSERT_TRUE(run_to_drawn());
        ASSERT_EQ(MACIBM_frames_drawn_in_part(), in_part + 1);
        EXPECT_TRUE(pmap.shows_kept_land());
        EXPECT_EQ(fresh_differs(session.program.dir, "water_part"), 0) << "round " << round;
    }
    // Left alone, every frame drawn after the one that sorts the terrain
    // picture anew is drawn in part.
    const int drawn = MACIBM_frames_drawn(), in_part = MACIBM_frames_drawn_in_part();
    run(40);
    ASSERT_TRUE(run_to_drawn());
    EXPECT_GE(MACIBM_frames_drawn() - drawn, 5);
    EXPECT_EQ(MACIBM_frames_drawn_in_part() - in_part, MACIBM_frames_drawn() - drawn - 1);
    EXPECT_EQ(fresh_differs(session.program.dir, "water_run"), 0);
}

namespace
{

// The part of the window the map's frame covers.
bool inside_map_frame(const int* box)
{
    const pixel_rect f =
        to_pixels(pmap.frame_left, pmap.frame_bottom, pmap.frame_right, pmap.frame_top);
    return box[0] >= f.x0 && box[1] >= f.y0 && box[0] + box[2] <= f.x1 && box[1] + box[3] <= f.y1;
}

} // namespace

// Terrain plot mode away from the sample tile, top-down and oblique, as a
// person gets there: the sample tile's kept land first, then the latitude a
// degree up and another. On the ENV tile (35) the water shows through the
// lines drawn over it, a mixed picture, which is drawn whole; with no
// scenery (36) the water is all there is, drawn alone under the kept land
// (whose texture no texture of the ENV tile, loaded after it was made, may
// take). Either way the window then shows the frame drawn afresh, and the
// water's frames are drawn in part, in the box of the pixels it shows in,
// inside the map's frame.
TEST_P(KeptMapFrames, TerrainPlotModeOnEveryDegree)
{
    const bool in_part = PLAT_can_present_box();
    water_map(0);
    ASSERT_TRUE(run_to_drawn());
    ASSERT_TRUE(run_to_drawn());
    ASSERT_TRUE(pmap.shows_kept_land());
    for (int lat : {35, 36}) {
        TEST_push_click(win_h(95), win_v(610)); // the latitude a degree up
        run(3);
        ASSERT_EQ(geoid.ilat_sou, lat);
        for (int oblique : {0, 1, 0}) {
            pmap.map_is_3d = oblique;
            REDRAW_ask();
            run(3);
            const std::string name =
                "degree_" + std::to_string(lat) + (oblique ? "_oblique" : "_top_down");
            // The ENV tile's water lies outside the oblique view.
            if (lat == 35 && oblique) {
                EXPECT_FALSE(run_to_drawn());
                EXPECT_EQ(fresh_differs(session.program.dir, name), 0);
                continue;
            }
            // The frame that keeps the terrain picture and the one that sorts
            // it are drawn whole; the water's after them in part.
            for (int i = 0; i < 2; ++i)
                ASSERT_TRUE(run_to_drawn()) << name;
            const int parts = MACIBM_frames_drawn_in_part();
            for (int i = 0; i < 3; ++i)
                ASSERT_TRUE(run_to_drawn()) << name;
            ASSERT_TRUE(pmap.shows_sorted_terrain()) << name;
            EXPECT_EQ(pmap.picture.mixed, lat == 35) << name;
            EXPECT_EQ(pmap.shows_kept_land(), lat == 36) << name;
            const int* b = pmap.picture.water_box;
            EXPECT_GT(b[2] * b[3], 0) << name;
            EXPECT_TRUE(inside_map_frame(b)) << name;
            // The frame loop's box for the water's next frame is that box.
            int box[4];
            ASSERT_TRUE(REDRAW_areas_box(clock_now, box)) << name;
            EXPECT_EQ(std::vector<int>(box, box + 4),
                      (std::vector<int>{b[0], b[1], b[0] + b[2], b[1] + b[3]}))
                << name;
            if (in_part) {
                EXPECT_EQ(MACIBM_frames_drawn_in_part() - parts, 3) << name;
            }
            EXPECT_EQ(fresh_differs(session.program.dir, name), 0);
        }
    }
}

namespace
{

// A land layer that changes with time: from the frame clock's blink_from on
// shown in one half second, hidden in the next, asking for the frame at
// each change; before it shown, asking nothing.
double blink_from = 0;
int blinking_layer()
{
    if (xtim.sec_since_start < blink_from) return 1;
    const int half = (int)std::floor(xtim.sec_since_start * 2.0f);
    REDRAW_ask_at((half + 1) * 0.5);
    return half % 2 == 0;
}

// Whether the blinking layer is hidden at frame clock t (the last frame's
// time by default).
bool blinked_off(double t = -1)
{
    return (int)std::floor((t < 0 ? xtim.sec_since_start : t) * 2.0) % 2 != 0;
}

} // namespace

// A land layer that asks for frames in the terrain pass besides the water,
// from the first frame or only once the map's land was kept: the map's
// terrain picture is not kept (or dropped), and the window shows the layer
// as the frame drawn afresh does, hidden, after two of its changes or more.
TEST_P(KeptMapFrames, ALandLayerThatMovesIsNeverKept)
{
    int blinking = 0;
    for (REN_degree* d : master_region.degrees)
        for (REN_layer* l = d ? d->layers : nullptr; l; l = l->next)
            if (!l->show && l->state && l->state->get_type() != gs_water) {
                l->show = blinking_layer;
                ++blinking;
            }
    ASSERT_GT(blinking, 0);
    for (int late : {0, 1}) {
        blink_from = late ? 1e9 : 0;
        water_map(0);
        if (late) {
            ASSERT_TRUE(run_to_drawn());
            ASSERT_TRUE(run_to_drawn());
            ASSERT_TRUE(pmap.shows_kept_land());
            // It starts, hidden, in a frame drawn whole (something else
            // asked for it), which the kept land covered the panel in.
            for (int i = 0; i < 10 && !blinked_off(xtim.sec_since_start + frame_step); ++i)
                run(1);
            ASSERT_TRUE(pmap.shows_kept_land());
            blink_from = xtim.sec_since_start + frame_step / 2;
            REDRAW_ask();
            run(1);
            ASSERT_TRUE(blinked_off());
            EXPECT_FALSE(pmap.shows_kept_land());
            EXPECT_EQ(fresh_differs(session.program.dir, "blink_start"), 0);
        }
        for (int round = 0; round < 3; ++round) {
            run(12);
            // A frame drawn while the layer is hidden.
            bool drawn_off = false;
            for (int i = 0; i < 10 && !drawn_off; ++i)
                drawn_off = run_to_drawn() && blinked_off();
            ASSERT_TRUE(drawn_off);
            EXPECT_FALSE(pmap.shows_kept_land()) << late << " " << round;
            const std::string name = "blink_" + std::to_string(late) + std::to_string(round);
            EXPECT_EQ(fresh_differs(session.program.dir, name), 0) << late << " " << round;
        }
    }
    blink_from = 0;
}

// The map's kept land keeps a texture of its own: a facade and then a
// forest opened on their tabs load their pictures, and the map shown again
// from its kept land, drawn in the water's box alone, is the frame drawn
// afresh.
TEST_F(FreshFrames, KeptLandAfterTheFacadeAndForestPictures)
{
    strcpy(stg.forest_file_name, "Resources/default scenery/Sample Forest/mixed_woods.for");
    water_map(0);
    for (int tab : {mode_facade, mode_forest}) {
        ASSERT_TRUE(run_to_drawn());
        ASSERT_TRUE(run_to_drawn());
        ASSERT_TRUE(pmap.shows_kept_land()) << tab;
        for (int to : {tab, (int)mode_degree}) {
            TEST_push_click(win_h(88 * to + 53), win_v(mnw.scr_dy - 38));
            run(3);
            ASSERT_EQ(stg.edit_mode, to);
        }
        ASSERT_TRUE(tab == mode_facade ? APP_slot_loaded(facade.tex_ref)
                                       : APP_slot_loaded(forest.texture))
            << tab;
        const int in_part = MACIBM_frames_drawn_in_part();
        ASSERT_TRUE(run_to_drawn());
        ASSERT_TRUE(pmap.shows_kept_land()) << tab;
        if (PLAT_can_present_box()) {
            EXPECT_EQ(MACIBM_frames_drawn_in_part(), in_part + 1);
        }
        EXPECT_EQ(fresh_differs(session.program.dir, "land_" + std::to_string(tab)), 0) << tab;
    }
}

// The map's kept land where the texture manager let its slot go (as a
// manager started afresh holds none): its texture is made anew, not
// written into a texture that is gone.
TEST_F(FreshFrames, KeptLandAfterItsSlotWasUnloaded)
{
    water_map(0);
    ASSERT_TRUE(run_to_drawn());
    ASSERT_TRUE(run_to_drawn());
    ASSERT_TRUE(pmap.shows_kept_land());
    tman.unload_texture(tman.own_slot("map land")); // the map's own slot
    ASSERT_TRUE(run_to_drawn());
    ASSERT_TRUE(pmap.shows_kept_land());
    EXPECT_EQ(fresh_differs(session.program.dir, "land_unloaded"), 0);
}

namespace
{

int bind_checks = 0, bind_misses = 0;

// A layer's show hook, called in each terrain pass of the map, the one
// after the kept land's upload among them: the texture manager's record of
// the texture bound on the first unit, when it has one, is the texture the
// GL binds there (a bind through its cache would be skipped otherwise).
int bound_texture_as_recorded()
{
    GLint unit = 0, bound = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glActiveTexture((GLenum)unit);
    ++bind_checks;
    bind_misses += tman.bound_tex[0] != -1 && tman.bound_tex[0] != bound;
    return 1;
}

} // namespace

// The map's land put into its texture leaves the texture manager's record
// of the bound texture true, for the water drawn alone next.
TEST_F(FreshFrames, TheLandUploadLeavesTheBoundTextureAsRecorded)
{
    int hooked = 0;
    for (REN_degree* d : master_region.degrees)
        for (REN_layer* l = d ? d->layers : nullptr; l; l = l->next)
            if (!l->show) {
                l->show = bound_texture_as_recorded;
                ++hooked;
            }
    ASSERT_GT(hooked, 0);
    bind_checks = bind_misses = 0;
    water_map(0);
    ASSERT_TRUE(run_to_drawn());
    ASSERT_TRUE(run_to_drawn());
    ASSERT_TRUE(pmap.shows_kept_land());
    EXPECT_GT(bind_checks, 0);
    EXPECT_EQ(bind_misses, 0);
}

// [SECTION] The road preview's cars, drawn in part

namespace
{

// The road tab with the sample network's highway, whose cars drive, and the
// mouse resting outside the panels' fields and the preview.
class RoadPreviewFrames : public FreshFrames
{
  protected:
    void SetUp() override
    {
        FreshFrames::SetUp();
        if (IsSkipped()) return;
        TEST_push_click(win_h(88 * mode_road + 53), win_v(mnw.scr_dy - 38));
        run(2);
        ASSERT_EQ(stg.edit_mode, mode_road);
        road_path = "Resources/default scenery/Sample Objects/roads/roads.net";
        ASSERT_TRUE(roa_reread());
        ASSERT_TRUE(roa_chain);
        roa_chain->type = 2;
        REDRAW_ask();
        push_move(5, 290);
        run(3);
        if (!PLAT_can_present_box()) GTEST_SKIP() << "the window presents no box of its own";
    }
    void TearDown() override { roa_reset(); }

    // A frame `seconds` after the last; whether it was drawn in part.
    static bool step(double seconds = 0.04)
    {
        const int part = MACIBM_frames_drawn_in_part();
        clock_now += seconds;
        MACIBM_event_proc();
        return MACIBM_frames_drawn_in_part() != part;
    }
};

} // namespace

// While only the cars move, a frame is drawn where they were and are, and
// the window then shows the frame drawn afresh at that time: the highway's
// four lanes of cars, then its first car line alone, whose box leaves out
// most of the preview.
TEST_F(RoadPreviewFrames, CarsDrawnInPartShowTheFrameDrawnAfresh)
{
    for (int lines : {0, 1}) {
        if (lines) {
            RoadDef_t::RoadType* type = roa_current_type();
            ASSERT_TRUE(type);
            ASSERT_GT(type->cars.size(), 1u);
            type->cars.resize(1);
            REDRAW_ask();
        }
        // Steps a 25th, a 6th and 1.3 seconds long: the cars move a pixel,
        // a few and their length from one frame to the next.
        const double steps[3] = {0.04, 1.0 / 6, 1.3};
        int parts = 0;
        for (int i = 0; i < 40; ++i) {
            if (!step(steps[i % 3])) continue;
            ++parts;
            EXPECT_EQ(fresh_differs(session.program.dir, "part"), 0)
                << "frame " << i << ", car lines " << (lines ? "1" : "all");
        }
        EXPECT_GE(parts, 30);
    }
}

// The model drawn moves or grows while the cars drive on: the frame after
// the one that drew it frames it anew and shows the whole preview moved, not
// only the cars' boxes. The test road's ends move as an edit of the road
// type moves what it draws: along each axis, keeping its size, and longer
// about the same centre.
TEST_F(RoadPreviewFrames, TheModelMovedIsFramedAnewInTheWholePreview)
{
    const struct {
        const char* name;
        float start[3], end[3]; // metres added to the test road's ends
    } cases[] = {
        {"x", {30, 0, 0}, {30, 0, 0}},
        {"y", {0, 3, 0}, {0, 3, 0}},
        {"z", {0, 0, 20}, {0, 0, 20}},
        {"radius", {-20, 0, 0}, {20, 0, 0}},
    };
    // One car line, whose box leaves out most of the preview.
    RoadDef_t::RoadType* type = roa_current_type();
    ASSERT_TRUE(type);
    ASSERT_GT(type->cars.size(), 1u);
    type->cars.resize(1);
    RoadJunction_t* ends[2] = {roa_chain->start, roa_chain->end};
    const float at_start[2][3] = {{ends[0]->x, ends[0]->y, ends[0]->z},
                                  {ends[1]->x, ends[1]->y, ends[1]->z}};
    for (const auto& c : cases) {
        for (int e = 0; e < 2; ++e) {
            const float* by = e ? c.end : c.start;
            ends[e]->x = at_start[e][0] + by[0];
            ends[e]->y = at_start[e][1] + by[1];
            ends[e]->z = at_start[e][2] + by[2];
        }
        REDRAW_ask(); // the edit's frame, drawn whole: the new model, the old camera
        for (int i = 0; i < 4; ++i)
            step();
        EXPECT_EQ(fresh_differs(session.program.dir, std::string("moved_") + c.name), 0) << c.name;
        for (int e = 0; e < 2; ++e) {
            ends[e]->x = at_start[e][0];
            ends[e]->y = at_start[e][1];
            ends[e]->z = at_start[e][2];
        }
        REDRAW_ask();
        for (int i = 0; i < 4; ++i)
            step();
    }
}

namespace
{

// How far the first car line's car stands from the preview's eye, metres of
// the zoomed model.
double car_from_eye(const RoadDef_t::RoadType& type)
{
    const float p1[3] = {roa_chain->start->x, roa_chain->start->y, roa_chain->start->z};
    const float p2[3] = {roa_chain->end->x, roa_chain->end->y, roa_chain->end->z};
    const roa_car_place at = roa_car_at(p1, p2, type.cars[0], type.width, xtim.sec_since_start);
    const double p[3] = {at.x * (double)roa_preview_zoom, at.y * (double)roa_preview_zoom,
                         at.z * (double)roa_preview_zoom};
    const double* m = xcam.mv_matrix;
    double sum = 0;
    for (int i = 0; i < 3; ++i) {
        const double e = m[i] * p[0] + m[4 + i] * p[1] + m[8 + i] * p[2] + m[12 + i];
        sum += e * e;
    }
    return std::sqrt(sum);
}

} // namespace

// The preview zoomed 23 wheel steps on one car line, left alone: every lap
// the car drives past the eye, where corners of its box stand behind it,
// and on behind it, wholly behind the near plane. The frames it asks for are
// still drawn in part (within the preview), and while it passes the eye the
// window shows the frame drawn afresh. Wholly behind the near plane it shows
// nothing and asks for no frame until it comes in front again: each step
// after a frame drawn so shows the frame drawn afresh, up to and with the
// one in which it is back.
TEST_F(RoadPreviewFrames, ACarPastTheEyeIsDrawnInPart)
{
    RoadDef_t::RoadType* type = roa_current_type();
    ASSERT_TRUE(type);
    ASSERT_GT(type->cars.size(), 1u);
    type->cars.resize(1);
    for (int i = 0; i < 23; ++i)
        roa_preview_zoom *= 1.0625f;
    REDRAW_ask();
    for (int i = 0; i < 3; ++i)
        step();
    int parts = 0, whole = 0, near = 0;
    int behind = 0, behind_drawn = 0, behind_due = 0, back = 0;
    bool was_behind = roa_cars_behind_eye() > 0;
    // Steps of a 25th of a second for longer than a lap of the car.
    for (int i = 0; i < 200; ++i) {
        const int drawn = MACIBM_frames_drawn();
        const bool in_part = step();
        const bool is_behind = roa_cars_behind_eye() > 0;
        if (was_behind) {
            ++behind;
            if (MACIBM_frames_drawn() != drawn) {
                behind_drawn += is_behind;
                back += !is_behind;
            }
            // Nor is a frame due for it: the loop would wake for nothing.
            if (is_behind)
                behind_due += redraw.area_due >= 0 && redraw.area_due <= xtim.sec_since_start;
            EXPECT_EQ(fresh_differs(session.program.dir, "behind_eye"), 0) << "frame " << i;
            was_behind = roa_cars_behind_eye() > 0;
            continue;
        }
        was_behind = is_behind;
        if (MACIBM_frames_drawn() == drawn) continue;
        if (!in_part) {
            ++whole;
            continue;
        }
        ++parts;
        if (car_from_eye(*type) > 40) continue;
        ++near;
        EXPECT_EQ(fresh_differs(session.program.dir, "past_eye"), 0) << "frame " << i;
    }
    EXPECT_EQ(whole, 0);
    EXPECT_GE(parts, 100);
    EXPECT_GE(near, 3);
    EXPECT_GE(behind, 10);
    EXPECT_EQ(behind_drawn, 0);
    EXPECT_EQ(behind_due, 0);
    EXPECT_GE(back, 1);
}

// A parked car line (speed 0) beside moving ones: the parked cars ask for
// their model's change up to 2 s ahead, the moving ones for their next
// pixel, and the earlier is drawn: after every step the window shows the
// frame drawn afresh.
TEST_F(RoadPreviewFrames, AParkedCarLineBesideMovingOnes)
{
    RoadDef_t::RoadType* type = roa_current_type();
    ASSERT_TRUE(type);
    ASSERT_GT(type->cars.size(), 1u);
    type->cars[0].speed = 0;
    REDRAW_ask();
    step();
    int parts = 0;
    for (int i = 0; i < 12; ++i) {
        parts += step(0.1);
        EXPECT_EQ(fresh_differs(session.program.dir, "parked"), 0) << "step " << i;
    }
    EXPECT_GE(parts, 10);
}

// One car line left alone for over a minute of the frame clock, on a road
// type with nothing else to draw: each frame it asks for is due at its
// time, in part, and drawn asks for the next, at most 2 s on (its model's
// change). Nothing else asks: one ask lost would leave the car standing for
// good. Its 2,100 frames are drawn as a frame in part draws them, the
// preview alone inside the box the car gives, without the rest of the
// window, which would only cost time; the frame loop then draws the next
// one in part.
TEST_F(RoadPreviewFrames, ALoneCarLineAsksForEveryFrameOnAndOn)
{
    RoadDef_t::RoadType* type = roa_current_type();
    ASSERT_TRUE(type);
    ASSERT_GT(type->cars.size(), 1u);
    type->cars.resize(1);
    type->segments.clear();
    type->wires.clear();
    type->objects.clear();
    REDRAW_ask();
    for (int i = 0; i < 3; ++i)
        step();
    const double clock_start = clock_now - xtim.sec_since_start;
    double drawn_at = xtim.sec_since_start;
    for (int i = 0; i < 2100; ++i) {
        const double due = redraw.area_due;
        ASSERT_GE(due, 0) << "no frame asked for after frame " << i << ", at " << drawn_at << " s";
        ASSERT_LE(due, drawn_at + 2.0) << "frame " << i;
        const double t = std::max(due, drawn_at + redraw_min_period + 1e-6);
        int only_in = 0, box[4];
        ASSERT_TRUE(REDRAW_take(t, drawn_at, &only_in)) << "frame " << i;
        ASSERT_TRUE(only_in) << "frame " << i;
        ASSERT_TRUE(REDRAW_areas_box(t, box)) << "frame " << i;
        ASSERT_TRUE(box[0] < box[2] && box[1] < box[3]) << "frame " << i;
        xtim.sec_since_start = (float)t;
        REDRAW_frame_begin();
        OGL_frame_clip(box);
        roa_preview();
        OGL_frame_clip(nullptr);
        REDRAW_frame_end();
        drawn_at = xtim.sec_since_start;
    }
    EXPECT_GT(drawn_at, 60);
    ASSERT_GE(redraw.area_due, 0);
    clock_now = clock_start + std::max(redraw.area_due, drawn_at + redraw_min_period) + 1e-3;
    EXPECT_TRUE(step(0));
}

// A change elsewhere than the cars draws the whole window: a field's arrow
// clicked, the mouse over a tab, a click in the preview, another tab.
TEST_F(RoadPreviewFrames, AChangeElsewhereDrawsTheWholeWindow)
{
    for (int i = 0; i < 3; ++i)
        step();
    ASSERT_TRUE(step()) << "the cars are not drawn in part";
    const RoadDef_t::RoadType* type = roa_current_type();
    ASSERT_TRUE(type);

    // The road's red, a hundredth up: its digits change on the panel.
    const float red = type->color_r;
    TEST_push_click(win_h(125), win_v(110));
    EXPECT_FALSE(step());
    ASSERT_NE(roa_current_type()->color_r, red);
    EXPECT_EQ(fresh_differs(session.program.dir, "edit"), 0);

    // The mouse resting over the terrain tab.
    push_move(win_h(88 * mode_terrain + 53), mnw.scr_dy - 38);
    EXPECT_FALSE(step());
    EXPECT_EQ(fresh_differs(session.program.dir, "hover"), 0);

    // A click in the preview, the mouse then resting there.
    TEST_push_click(win_h(500), win_v(650));
    EXPECT_FALSE(step());
    EXPECT_EQ(fresh_differs(session.program.dir, "click"), 0);
    for (int i = 0; i < 3; ++i)
        step();
    EXPECT_EQ(fresh_differs(session.program.dir, "click_rest"), 0);

    // The facade tab, then the road tab again.
    for (int tab : {mode_facade, mode_road}) {
        TEST_push_click(win_h(88 * tab + 53), win_v(mnw.scr_dy - 38));
        // The click's frame, and the one after it, which shows what the
        // click changed in the tabs drawn before it.
        EXPECT_FALSE(step());
        EXPECT_FALSE(step());
        ASSERT_EQ(stg.edit_mode, tab);
        EXPECT_EQ(fresh_differs(session.program.dir, "tab"), 0) << tab;
    }
}

// [SECTION] A text field holding the keyboard

namespace
{

// The forest tab on the demo's sample forest, in a window of each size, its
// Comment field holding the keyboard with a word typed, the mouse resting
// outside the fields.
class KeyboardFrames : public KeptMapFrames
{
  protected:
    void SetUp() override
    {
        KeptMapFrames::SetUp();
        if (IsSkipped()) return;
        if (!PLAT_can_present_box()) GTEST_SKIP() << "the window presents no box of its own";
        strcpy(stg.forest_file_name, "Resources/default scenery/Sample Forest/mixed_woods.for");
        TEST_push_click(win_h(88 * mode_forest + 53), win_v(mnw.scr_dy - 38));
        run(2);
        ASSERT_EQ(stg.edit_mode, mode_forest);
        TEST_push_click(win_h(700), win_v(44)); // the Comment field
        run(2);
        ASSERT_EQ(mnw.field_active, 1024);
        for (const char* c : {"o", "a", "k"})
            TEST_push_key(SDL_SCANCODE_A + (*c - 'a'), c);
        push_move(20, 300);
        run(3);
    }
    void TearDown() override { mnw.field_active = -1; }
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Windows, KeyboardFrames,
                         testing::Values(window_size{1024, 768}, window_size{1200, 900}),
                         size_name);

// Left alone, the caret's steps are drawn in part, one frame each, inside
// the Comment field, and no frame whole: after steps that end lit and steps
// that end dim the window shows the frame drawn afresh.
TEST_P(KeyboardFrames, TheCaretsStepsAreDrawnInPart)
{
    const pixel_rect field = to_pixels(648, 36, 778, 50);
    int ended[2] = {0, 0}; // dim, lit
    for (int steps : {3, 2, 1, 4}) {
        const int drawn = MACIBM_frames_drawn(), in_part = MACIBM_frames_drawn_in_part();
        const double until =
            (std::floor(xtim.sec_since_start / BTN_caret_step) + steps) * BTN_caret_step + 0.05;
        while (xtim.sec_since_start < until) {
            run(1);
            int box[4];
            ASSERT_TRUE(REDRAW_areas_box(xtim.sec_since_start, box));
            EXPECT_TRUE(box[0] >= field.x0 && box[1] >= field.y0 && box[2] <= field.x1 &&
                        box[3] <= field.y1)
                << box[0] << " " << box[1] << " " << box[2] << " " << box[3];
        }
        EXPECT_EQ(MACIBM_frames_drawn_in_part() - in_part, steps);
        EXPECT_EQ(MACIBM_frames_drawn() - drawn, steps) << "frames drawn whole";
        const bool lit = BTN_caret_alpha() == 1.0f;
        ++ended[lit];
        EXPECT_EQ(fresh_differs(session.program.dir, lit ? "caret_lit" : "caret_dim"), 0)
            << steps << " steps, " << (lit ? "lit" : "dim");
    }
    EXPECT_EQ(ended[0], 2);
    EXPECT_EQ(ended[1], 2);
}

// [SECTION] The modal screens, left alone and changed

namespace
{

// A modal screen runs a loop of its own: the frame clock, read once in each
// of its frames, runs the test's steps from inside it, one a frame.
class ModalFrames : public FreshFrames
{
  protected:
    static std::vector<std::function<void()>> steps;
    static size_t next;
    static int mark;

    static double script_clock()
    {
        if (next < steps.size()) {
            steps[next++]();
        } else if (next++ == steps.size()) {
            ADD_FAILURE() << "the screen is still open after its steps";
            MACIBM_startwind(screen_main);
        }
        return clock_now;
    }

    // Runs the screen that `open` opens with the steps added.
    static void run_modal(const std::function<void()>& open)
    {
        next = 0;
        double (*clock)() = MACIBM_frame_clock;
        MACIBM_frame_clock = script_clock;
        open();
        MACIBM_frame_clock = clock;
        EXPECT_EQ(next, steps.size()) << "closed before its last steps";
        steps.clear();
    }

    static void frames(int n, double dt)
    {
        for (int i = 0; i < n; ++i)
            steps.push_back([dt] { clock_now += dt; });
    }
    // The frames drawn from here ...
    static void mark_frames()
    {
        steps.push_back([] { mark = MACIBM_frames_drawn(); });
    }
    // ... up to here.
    static void expect_drawn(int n, const std::string& what)
    {
        steps.push_back([n, what] { EXPECT_EQ(MACIBM_frames_drawn() - mark, n) << what; });
    }
    // What the window shows once the frames asked for are presented (two
    // frames, the clock standing), against the frame drawn afresh at the
    // same time, presented two frames later and read in the frame after.
    void expect_fresh(const std::string& what)
    {
        static screenshot shown;
        const TempDir* dir = &session.program.dir;
        frames(2, 0);
        steps.push_back([] {
            shown = read_shown();
            MACIBM_draw_every_frame = 1;
        });
        steps.push_back([] {});
        // Read once no pass has drawn over it: the offscreen window's buffer
        // is what it shows, and a pass draws into it before its frame.
        steps.push_back([] { MACIBM_draw_every_frame = 0; });
        steps.push_back([dir, what] {
            const screenshot fresh = read_shown();
            const int n = differing(shown, fresh, {0, 0, shown.w, shown.h});
            EXPECT_EQ(n, 0) << what;
            if (n) {
                keep(*dir, shown, "modal_shown");
                keep(*dir, fresh, "modal_fresh");
            }
        });
    }
    // Left alone from just after a step of the save panel's caret to just
    // before its next (half a second of the frame clock): no frame drawn;
    // then the caret's step, drawn in one frame on the panel and in none
    // elsewhere.
    void left_alone(bool caret, const std::string& what)
    {
        steps.push_back([] {
            const double t = xtim.sec_since_start;
            clock_now += std::floor(t * 2) / 2 + 0.51 - t;
        });
        frames(3, 0.02);
        mark_frames();
        frames(8, 0.05);
        expect_drawn(0, what + " left alone");
        mark_frames();
        frames(3, 0.05);
        expect_drawn(caret ? 1 : 0, what + ", the caret's step");
        expect_fresh(what + ", the caret's step");
    }
    // The mouse moved, and a click where nothing is, outside the screen's
    // frame: the frame after each, and the one after the click's, drawn.
    void touched(const std::string& what)
    {
        mark_frames();
        steps.push_back([] { push_move(500, 15); });
        frames(2, 0.02);
        expect_drawn(1, what + ", a move");
        expect_fresh(what + ", a move");
        mark_frames();
        steps.push_back([] { TEST_push_click(5, mnw.y_res - 5); });
        frames(3, 0.02);
        expect_drawn(2, what + ", a click");
        expect_fresh(what + ", a click");
    }
    static void key(SDL_Scancode sc, const char* text)
    {
        steps.push_back([sc, text] { TEST_push_key(sc, text); });
    }
};

std::vector<std::function<void()>> ModalFrames::steps;
size_t ModalFrames::next = 0;
int ModalFrames::mark = 0;

const char sample_facade[] = "Custom Scenery/Sample Facade/townhouse.fac";

// The questions and an alert, each opened on the sample facade.
struct modal_screen {
    const char* name;
    void (*open)();
};
const modal_screen replace_question = {"replace question",
                                       [] { EXPECT_EQ(MACIBM_replace_alert(sample_facade), 0); }};
const modal_screen unsaved_question = {"unsaved-changes question",
                                       [] { EXPECT_EQ(MACIBM_nuke_alert(sample_facade, 1), 3); }};
const modal_screen an_alert = {
    "alert", [] { MACIBM_alert(0, "Left alone.", sample_facade, "", "", ALERT_warning); }};

} // namespace

// The questions and an alert left alone draw nothing, and draw what changed
// on them (the mouse, a click): the window shows the frame drawn afresh.
TEST_F(ModalFrames, QuestionsAndAlertsDrawOnlyWhatChanged)
{
    const modal_screen screens[] = {replace_question, unsaved_question, an_alert};
    for (const auto& s : screens) {
        SCOPED_TRACE(s.name);
        frames(3, 0.1);
        expect_fresh("opened");
        left_alone(false, s.name);
        touched(s.name);
        key(SDL_SCANCODE_ESCAPE, nullptr); // Cancel, or the alert's button
        frames(1, 0.02);
        run_modal(s.open);
        EXPECT_EQ(mnw.scr_id, screen_main);
    }
}

// The open panel the same way, and its folder pop-up: opened, and its
// first item lit under the mouse.
TEST_F(ModalFrames, TheOpenPanelDrawsOnlyWhatChanged)
{
    frames(3, 0.1);
    expect_fresh("opened");
    left_alone(false, "open panel");
    touched("open panel");
    mark_frames();
    steps.push_back(
        [] { TEST_push_click((int)(170 + mnw.scr_ox), mnw.y_res - (int)(440 + mnw.scr_oy)); });
    frames(3, 0.02);
    expect_drawn(2, "the pop-up opened");
    steps.push_back([] {
        ASSERT_EQ(mnw.menu_open, menu_popup);
        const menu_rect& r = menu[menu_popup].items[0].rect;
        push_move(r.x1 + 5 + mnw.scr_ox, r.y1 + 6 + mnw.scr_oy);
    });
    frames(2, 0.02);
    expect_fresh("the pop-up's first item lit");
    left_alone(false, "the pop-up");
    key(SDL_SCANCODE_ESCAPE, nullptr); // the pop-up closes
    frames(2, 0.02);
    // A file saved into the folder by another program shows within the
    // second the panel lists it again in.
    mark_frames();
    steps.push_back(
        [this] { session.program.dir.write("Custom Scenery/Sample Facade/a.fac", ""); });
    frames(11, 0.1);
    expect_drawn(2, "a file added");
    expect_fresh("a file added");
    key(SDL_SCANCODE_ESCAPE, nullptr); // the panel closes
    frames(1, 0.02);
    std::string path = sample_facade;
    run_modal([&path] { EXPECT_EQ(BTN_opensave(screen_open_panel, 1, 0, &path), 0); });
}

// The save panel draws its caret's steps alone while left alone, and what
// is typed; the window uncovered in the middle of the typing redraws the
// panel with the name kept.
TEST_F(ModalFrames, TheSavePanelDrawsItsCaretAndWhatIsTyped)
{
    frames(3, 0.1);
    expect_fresh("opened");
    left_alone(true, "save panel");
    touched("save panel");
    mark_frames();
    steps.push_back([] {
        for (const char* c : {"C", "a", "f", "e"})
            TEST_push_key(SDL_SCANCODE_A + (std::tolower(*c) - 'a'), c);
    });
    frames(3, 0.02);
    expect_drawn(2, "typed");
    expect_fresh("typed");
    mark_frames();
    steps.push_back([] {
        SDL_Event e;
        memset(&e, 0, sizeof e);
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_EXPOSED;
        SDL_PushEvent(&e);
    });
    frames(3, 0.02);
    expect_drawn(2, "uncovered");
    steps.push_back([] {
        EXPECT_EQ(stl_input, "Cafe");
        EXPECT_EQ(mnw.scr_id, screen_save_panel);
    });
    expect_fresh("uncovered");
    steps.push_back([this] { keep(session.program.dir, read_shown(), "save_panel_uncovered"); });
    key(SDL_SCANCODE_X, "X");
    frames(3, 0.02);
    expect_fresh("typed after");
    steps.push_back([] { EXPECT_EQ(stl_input, "CafeX"); });
    left_alone(true, "save panel with a name");
    key(SDL_SCANCODE_ESCAPE, nullptr);
    frames(1, 0.02);
    std::string path = sample_facade;
    run_modal([&path] { EXPECT_EQ(BTN_opensave(screen_save_panel, 1, 0, &path), 0); });
}

// The about screen once its version check failed (the version server
// refuses at once, as without a network) draws nothing left alone, though
// the check tries again: no frame presented, and neither its passes nor the
// frames draw a text or a control (the interface's layout log stays empty).
// It draws what changed on it: the mouse, a click, and the lines of a check
// that got through, which no event brings.
TEST_F(ModalFrames, TheAboutScreenAtRestDrawsOnlyWhatChanged)
{
    state_guard keep(about_version_server, abt);
    about_version_server = "127.0.0.1"; // nothing listens there
    abt = about_state();
    static std::vector<BTN_layout_box> drawn_at_rest;
    frames(3, 0.1);
    steps.push_back([] { EXPECT_EQ(abt.check_failures, 1) << "the first check failed"; });
    expect_fresh("opened");
    mark_frames();
    steps.push_back([] { BTN_layout_start(&drawn_at_rest); });
    frames(30, 0.1); // the check tries again 2 s after it failed
    expect_drawn(0, "about screen left alone");
    steps.push_back([] {
        BTN_layout_stop();
        EXPECT_EQ(drawn_at_rest.size(), 0u) << "about screen left alone drew "
                                            << (drawn_at_rest.empty() ? "" : drawn_at_rest[0].what);
    });
    steps.push_back([] { EXPECT_EQ(abt.check_failures, 2) << "the check tried again"; });
    touched("about screen");
    mark_frames();
    steps.push_back([] {
        // What the check decides from a list it read: this build is the
        // current one.
        abt.version_str_found = 1;
        abt.version_str_net = "8.50";
        abt.version_final = app_build_number;
        ABOUT_decide(&abt);
    });
    frames(3, 0.02);
    expect_drawn(1, "the check got through");
    expect_fresh("the check got through");
    mark_frames();
    frames(10, 0.1);
    expect_drawn(0, "about screen left alone after the check");
    key(SDL_SCANCODE_RETURN, "\r"); // the screen closes
    frames(1, 0.02);
    run_modal([] { MACIBM_about(); });
    EXPECT_EQ(mnw.scr_id, screen_main);
}

// A question or an alert opened within the second in which the mouse came to
// rest over a field with hover help, before the help came up, draws nothing
// left alone for seconds: a modal screen shows no hover help, so none comes
// due.
TEST_F(ModalFrames, AScreenOpenedWhileHoverHelpWaitsDrawsNothingLeftAlone)
{
    const modal_screen screens[] = {replace_question, an_alert};
    TEST_push_click(win_h(88 * mode_facade + 53), win_v(mnw.scr_dy - 38));
    run(2);
    ASSERT_EQ(stg.edit_mode, mode_facade);
    for (const auto& s : screens) {
        SCOPED_TRACE(s.name);
        push_move(40, 290);
        run(2);
        // The facade's nearest distance field, whose help comes up once
        // the mouse rests there a second.
        push_move(460, 680);
        run(1);
        ASSERT_FALSE(stls[stls_help_slot].empty());
        run(3);
        frames(3, 0.1);
        mark_frames();
        frames(6, 0.5);
        expect_drawn(0, std::string(s.name) + " left alone");
        key(SDL_SCANCODE_ESCAPE, nullptr);
        frames(1, 0.02);
        run_modal(s.open);
        EXPECT_EQ(mnw.scr_id, screen_main);
    }
}

// The open panel's folder pop-up shows once a click on the folder field
// opens it: most of the pixels of its box change. (The frame drawn afresh
// that the other tests compare with draws the menus as the panel's passes
// do, and would miss it alike.)
TEST_F(ModalFrames, TheOpenPanelsFolderPopUpShows)
{
    static screenshot before;
    frames(3, 0.1);
    frames(2, 0);
    steps.push_back([] { before = read_shown(); });
    steps.push_back(
        [] { TEST_push_click((int)(170 + mnw.scr_ox), mnw.y_res - (int)(440 + mnw.scr_oy)); });
    frames(3, 0.02);
    frames(2, 0);
    steps.push_back([this] {
        ASSERT_EQ(mnw.menu_open, menu_popup);
        // The box of its items.
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool any = false;
        for (const item_struct& it : menu[menu_popup].items) {
            if (it.text.empty()) continue;
            const menu_rect& b = it.rect;
            x0 = any ? std::min<int>(x0, b.x1) : b.x1;
            y0 = any ? std::min<int>(y0, b.y1) : b.y1;
            x1 = any ? std::max<int>(x1, b.x2) : b.x2;
            y1 = any ? std::max<int>(y1, b.y2) : b.y2;
            any = true;
        }
        const pixel_rect r = to_pixels(x0, y0, x1, y1);
        const int area = (r.x1 - r.x0) * (r.y1 - r.y0);
        ASSERT_GT(area, 0);
        const screenshot after = read_shown();
        const int n = differing(before, after, r);
        EXPECT_GT(n, area / 2) << "of " << area;
        if (n <= area / 2) {
            keep(session.program.dir, before, "popup_before");
            keep(session.program.dir, after, "popup_open");
        }
    });
    key(SDL_SCANCODE_ESCAPE, nullptr); // the pop-up closes
    frames(2, 0.02);
    key(SDL_SCANCODE_ESCAPE, nullptr); // the panel closes
    frames(1, 0.02);
    std::string path = sample_facade;
    run_modal([&path] { EXPECT_EQ(BTN_opensave(screen_open_panel, 1, 0, &path), 0); });
}
