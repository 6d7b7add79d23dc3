// A click made while a tile loads, on a real X window: the program as main
// starts it, its start-up load run with a click on a plot-mode tab made in
// the middle of it (from a connection of the test's own, as the X server
// reports a user's click), then the frame loop. The window system takes in
// the window's own events only when the program asks for them: a click taken
// in together with the focus the window got when it opened counts as the
// click that focused the window and is dropped.
#include "editor/app.h"
#include "editor/forest_editor.h"

#include "engine/degree.h"
#include "engine/engine_hooks.h"
#include "engine/geoid.h"
#include "engine/pmap.h"
#include "engine/region.h"
#include "engine/world_start.h"
#include "foundation/alert.h"
#include "foundation/globals.h"
#include "foundation/window_state.h"
#include "gfx/texture_manager.h"
#include "platform/sdl_window.h"
#include "scenery/dsf_load.h"
#include "shell/app_hooks.h"
#include "shell/prefs.h"
#include "shell/frame_loop.h"
#include "ui/screens.h"
#include "editor_fixture.h"
#include "test_support.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "big_tile.h"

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

// Opens a second connection to the X server on the program's window, as a
// person's input comes from outside the program, and makes it the user.
void connect_user(x_user* made)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo((SDL_Window*)mnw.win_main, &info)) << SDL_GetError();
    made->d = XOpenDisplay(nullptr);
    ASSERT_NE(made->d, nullptr);
    made->w = info.info.x11.window;
    user = made;
}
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

double load_clock = 0;
double test_clock()
{
    return load_clock;
}

// The user's request to end, sent when the load begins (its airport
// flattening set up), before the start tile is read, or once the load has
// shown its quit_line-th progress line, in the middle of the read, or at the
// line of the load of the picture quit_bitmap among the textures loaded
// after the read. The textures uploaded until then, and the textures' lines
// shown after it.
enum quit_kind { quit_by_signal, quit_by_close_button };
quit_kind quit_sent;
unsigned long long quit_line;
const char* quit_bitmap;
bool quit_at_bitmap_sent;
int bitmap_lines_after_quit;
unsigned uploads_at_quit;
void (*show_init)(std::string const& message, float* fraction);

void send_quit()
{
    uploads_at_quit = tex_upload_serial;
    if (quit_sent == quit_by_signal) {
        raise(SIGTERM);
    } else {
        TEST_x_close(user->d, user->w);
        XSync(user->d, False);
    }
}

int flatten_with_a_quit(float* point, int mode, float* elevation)
{
    if (mode == 0 && quit_line == 0) send_quit();
    return airport_step ? airport_step(point, mode, elevation) : 0;
}

void quit_at_a_line(unsigned long long lines)
{
    if (lines == quit_line) send_quit();
}

void quit_at_a_texture(std::string const& message, float* fraction)
{
    show_init(message, fraction);
    if (message.rfind("Loading bitmap ", 0) != 0) return;
    if (quit_at_bitmap_sent) {
        ++bitmap_lines_after_quit;
    } else if (quit_bitmap && message == std::string("Loading bitmap ") + quit_bitmap + ".") {
        quit_at_bitmap_sent = true;
        send_quit();
    }
}

std::string file_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(LoadEvents, AClickOnAPlotTabDuringALoadActsOnceTheLoadIsDone)
{
    DemoProgram program;
    if (!program.start()) GTEST_SKIP() << "no video driver here";
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::string(driver) != "x11") GTEST_SKIP() << "no real X window here";
    x_user made;
    ASSERT_NO_FATAL_FAILURE(connect_user(&made));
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
    load_clock = 0;
    MACIBM_frame_loop_init();
    for (int i = 0; i < 3; ++i) {
        load_clock += 1.0 / 60;
        MACIBM_event_proc();
    }
    EXPECT_EQ(stg.plot_mode, plot_elevation);

    master_region.mark_all_for_death();
    master_region.start_region();
    master_region.finish_region();
    user = nullptr;
}

// The system's request to end (SIGTERM) or the window's close button during
// a long start-up tile load, before the tile is read or in the middle of its
// read: the load takes it in at its next progress line and leaves the rest
// of its work, and the first frame after it ends the program. The settings
// file written then is the one the user had. A close button while the
// facade or the forest has unsaved changes is a quit that asks and may be
// cancelled: the load goes on, and a cancelled question leaves the program
// with its tile. Once the quit is taken in, nothing more is loaded: sent at
// the line of a texture's load after the tile's (a water texture, the first
// of the maps', and the last texture, before the fixed objects), that
// texture is the last uploaded and no line follows.
TEST(LoadEvents, AQuitDuringALoadLeavesTheRestOfTheLoad)
{
    const unsigned long long after_the_read = ~0ull;
    // The document with unsaved changes, whose question is cancelled.
    enum { none, facade_changed, forest_changed };
    const struct {
        quit_kind kind;
        unsigned long long at_line; // 0: before the read
        int unsaved;
        const char* at_bitmap; // at the line of that texture's load (at_line after_the_read)
    } rows[] = {
        {quit_by_signal, 0, none, nullptr},
        {quit_by_close_button, 0, none, nullptr},
        {quit_by_signal, 3, none, nullptr},
        {quit_by_close_button, 3, none, nullptr},
        {quit_by_close_button, 3, facade_changed, nullptr},
        {quit_by_signal, 3, facade_changed, nullptr},
        {quit_by_close_button, 3, forest_changed, nullptr},
        {quit_by_signal, 3, forest_changed, nullptr},
        {quit_by_signal, after_the_read, none, "Resources:bitmaps:terrain:water:1 Calm:sea03.png"},
        {quit_by_close_button, after_the_read, none,
         "Resources:bitmaps:terrain:water:1 Calm:sea03.png"},
        {quit_by_signal, after_the_read, none, "Resources:bitmaps:world:maps:nrt_land.png"},
        {quit_by_signal, after_the_read, none, "Resources:bitmaps:world:powerlines.png"}};
    for (const auto& row : rows) {
        const quit_kind kind = row.kind;
        SCOPED_TRACE(std::string(kind == quit_by_signal ? "SIGTERM" : "close button") +
                     (row.at_bitmap ? std::string(" at the load of ") + row.at_bitmap
                                    : " at line " + std::to_string(row.at_line)) +
                     (row.unsaved == facade_changed   ? ", unsaved facade changes"
                      : row.unsaved == forest_changed ? ", unsaved forest changes"
                                                      : ""));
        DemoProgram program;
        if (!program.start()) GTEST_SKIP() << "no video driver here";
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!driver || std::string(driver) != "x11") GTEST_SKIP() << "no real X window here";
        x_user made;
        ASSERT_NO_FATAL_FAILURE(connect_user(&made));

        // The start tile: 64 x 64 cells, a strip of 130 vertices per row; a
        // progress line every 1000 vertices, about eight a pass.
        const int cells = 64;
        const std::string tile =
            program.dir.path() + "/Custom Scenery/Sample Tile/Earth nav data/+30-120/+34-118.dsf";
        ASSERT_TRUE(DSF_ComposeFile(tile, DSF_BigTile(34, -118, DSF_BigTileCountsFor(cells))));
        // Without the overlay package, whose tile would load first.
        std::filesystem::remove_all(program.dir.path() + "/Custom Scenery/Sample Detail Overlay");
        const std::string settings = program.dir.path() + "/Resources/preferences/Set Veldmark.prf";
        const std::string settings_before = file_text(settings);
        ASSERT_FALSE(settings_before.empty());

        state_guard kept(MACIBM_world_hooks, REN_hooks, geoid, pmap, MACIBM_frame_clock, stg,
                         dsf_progress, fac_is_dirty, for_is_dirty, fac_question, MACIBM_hooks);
        fac_is_dirty = row.unsaved == facade_changed;
        for_is_dirty = row.unsaved == forest_changed;
        static int questions;
        questions = 0;
        fac_question = [](const std::string&) {
            ++questions;
            return 3; // cancel
        };
        // Only the window's close asks; the system's request ends at once.
        const bool ends = !row.unsaved || kind == quit_by_signal;
        dsf_progress.step = 1000;
        APP_install_hooks();
        airport_step = REN_hooks.handle_airport;
        REN_hooks.handle_airport = flatten_with_a_quit;
        quit_sent = kind;
        quit_line = row.at_line;
        dsf_progress.shown = quit_at_a_line;
        dsf_progress.lines = 0;
        show_init = MACIBM_hooks.show_init;
        MACIBM_hooks.show_init = quit_at_a_texture;
        quit_bitmap = row.at_bitmap;
        quit_at_bitmap_sent = false;
        bitmap_lines_after_quit = 0;
        uploads_at_quit = 0;
        // The window's close leaves the system's quit (its last window
        // closed) in the queue, which a row before may have left.
        PLAT_flush_events();

        init_world_rendering();
        // Taken in at the load's next progress line: no line before the
        // read, the one after the quit's in it (reading the whole tile shows
        // a line for every step of its work).
        const bool cut = ends && !row.at_bitmap;
        if (cut) {
            EXPECT_EQ(dsf_progress.lines, row.at_line == 0 ? 0u : row.at_line + 1);
        } else {
            EXPECT_GT(dsf_progress.lines, 4u) << "the load was cut";
        }
        const REN_degree* start_tile = master_region.find_lon_lat(-118, 34);
        ASSERT_NE(start_tile, nullptr);
        EXPECT_EQ(start_tile->has_scenery, cut ? 0 : 1) << "the rest of the tile was loaded";
        EXPECT_EQ(quit_at_bitmap_sent, row.at_bitmap != nullptr) << "no line of that texture";
        if (ends) {
            EXPECT_EQ(bitmap_lines_after_quit, 0) << "textures loaded after the quit";
        }
        EXPECT_EQ(app_done, 0) << "the frame loop acts on the request";

        // The frame loop, as main runs it, ends the program in its first
        // frames (a frame stops taking events after the window's loss of
        // focus, which may come first).
        APP_place_map_frame();
        MACIBM_startwind(screen_main);
        MACIBM_frame_clock = test_clock;
        load_clock = 0;
        MACIBM_frame_loop_init();
        for (int i = 0; i < 3 && !app_done; ++i) {
            load_clock += 1.0 / 60;
            MACIBM_event_proc();
        }
        EXPECT_EQ(app_done, ends ? 1 : 0);
        EXPECT_EQ(questions, kind == quit_by_close_button && row.unsaved ? 1 : 0);
        if (ends) {
            EXPECT_EQ(tex_upload_serial, uploads_at_quit + (row.at_bitmap ? 1 : 0))
                << "textures loaded after the quit was taken in";
        }

        // What the finish-up writes: the settings as they were.
        pref.IO_set(pref_op_settings, 1);
        EXPECT_EQ(file_text(settings), settings_before);

        master_region.mark_all_for_death();
        master_region.start_region();
        master_region.finish_region();
        user = nullptr;
    }
}

#endif
