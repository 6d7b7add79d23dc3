// Long sessions of the program with a seeded random script: clicks on the
// mode tabs and the map's plot modes, zoom and pan keys, the wheel, the
// mouse resting where hover help comes up, degree moves, documents opened,
// and time steps from a 60th of a second to 2 s, in windows of more than
// one size. Each session runs twice, once drawing every frame and once
// drawing only the frames that change, with the map's kept pictures and the
// frames drawn in part; after every step what the window shows is read and
// the two runs compared, with no frame drawn between steps to set anything
// right. A failure names the seed and the step;
// VELDMARK_SESSION_SEED and VELDMARK_SESSION_STEPS run another session.
#include "editor/app.h"
#include "editor/facade_doc.h"
#include "editor/forest_editor.h"
#include "editor/road_editor.h"
#include "engine/geoid.h"
#include "engine/pmap.h"
#include "foundation/globals.h"
#include "foundation/redraw.h"
#include "foundation/window_state.h"
#include "foundation/xtime.h"
#include "platform/sdl_window.h"
#include "shell/frame_loop.h"
#include "shell/startup.h"
#include "ui/screens.h"
#include "editor_fixture.h"
#include "program_on_clock.h"
#include "scripted_events.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// What a person does in one step, then the time until the next loop.
struct step {
    enum kind {
        wait,      // nothing
        tab,       // a click on mode tab a
        plot_mode, // a click on the map's plot-mode tab a
        key,       // a key: a is the scancode, b 1 for "=" (zoom in), 2 for "-"
        wheel,     // the wheel by a over the interface point (b / 1000, b % 1000)
        rest,      // the mouse to the interface point (a, b)
        degree,    // a click on the degree view's latitude (a 1) or longitude (a 0) arrow b
        open,      // the current tab's sample document opened
        view_3d,   // the map's 2-D / 3-D boxes: a 1 for 3-D
        one_car,   // the road preview shows the highway, its road type cut to one car line
        zoom,      // the map's zoom set to a / b, as the zoom keys would leave it
        period, // the frame period a thousandths of a second, as a long run of such steps leaves it
    };
    kind what = wait;
    int a = 0, b = 0;
    double seconds = 0.1;

    std::string text() const
    {
        static const char* names[] = {"wait",   "tab",  "plot_mode", "key",     "wheel", "rest",
                                      "degree", "open", "view_3d",   "one_car", "zoom",  "period"};
        std::ostringstream o;
        o << names[what] << "(" << a << ", " << b << ") then " << seconds << " s";
        return o.str();
    }
};

// The sample documents of the demo, by the tab they open on.
std::string sample_document()
{
    switch (stg.edit_mode) {
    case mode_facade:
        return "Custom Scenery/Sample Facade/townhouse.fac";
    case mode_forest:
        return "Resources/default scenery/Sample Forest/mixed_woods.for";
    case mode_road:
        return "Resources/default scenery/Sample Objects/roads/roads.net";
    default:
        return "";
    }
}

int sample_panel(int, int, std::string* path)
{
    *path = sample_document();
    return !path->empty();
}

// The steps of a session of `count` steps from `seed`. The script keeps
// track of the tab and the degree it moved to, so that it clicks only what
// each screen has, and stays on the demo's degrees (34 to 36 north, 118 and
// 117 west).
std::vector<step> make_script(unsigned seed, int count)
{
    std::mt19937 random(seed);
    auto pick = [&](int n) { return (int)(random() % (unsigned)n); };
    static const double waits[] = {1.0 / 60, 1.0 / 30, 0.04, 0.1, 0.25, 0.5, 1.0, 2.0};
    std::vector<step> out;
    int tab = mode_degree, lat = 34, lon = -118;
    while ((int)out.size() < count) {
        step s;
        s.seconds = waits[pick(8)];
        const int r = pick(100);
        if (r < 10) {
            // Back to the degree view as often as to any other tab.
            s.what = step::tab;
            s.a = tab = pick(2) ? mode_degree : pick(5);
        } else if (r < 25) {
            s.what = step::rest;
            s.a = pick(1000) + 10;
            s.b = pick(700) + 20;
        } else if (r < 40) {
            s.what = step::wait;
        } else if (tab == mode_degree) {
            switch (pick(7)) {
            case 0:
                // The Terrain plot mode, with its kept land, most often.
                s.what = step::plot_mode;
                s.a = pick(2) ? 4 : pick(5);
                break;
            case 1: {
                static const int keys[] = {SDL_SCANCODE_EQUALS, SDL_SCANCODE_MINUS,
                                           SDL_SCANCODE_LEFT,   SDL_SCANCODE_RIGHT,
                                           SDL_SCANCODE_UP,     SDL_SCANCODE_DOWN};
                s.what = step::key;
                s.a = keys[pick(6)];
                s.b = s.a == SDL_SCANCODE_EQUALS ? 1 : s.a == SDL_SCANCODE_MINUS ? 2 : 0;
                break;
            }
            case 2:
                s.what = step::wheel;
                s.a = pick(2) ? 1 : -1;
                s.b = (pick(500) + 300) * 1000 + pick(400) + 150;
                break;
            case 3: {
                s.what = step::degree;
                s.a = pick(2);
                int& at = s.a ? lat : lon;
                const int lo = s.a ? 34 : -118, hi = s.a ? 36 : -117;
                s.b = at == lo ? 1 : at == hi ? -1 : pick(2) ? 1 : -1;
                at += s.b;
                break;
            }
            case 4:
                s.what = step::view_3d;
                s.a = pick(2);
                break;
            default:
                s.what = step::wait;
                break;
            }
        } else if (tab == mode_road && pick(3) == 0) {
            s.what = step::wheel;
            s.a = pick(2) ? 1 : -1;
            s.b = (pick(400) + 400) * 1000 + pick(300) + 200;
        } else if (tab != mode_terrain && pick(6) == 0) {
            s.what = step::open;
        }
        out.push_back(s);
    }
    return out;
}

void push_wheel(float x, float y, int delta)
{
    push_move(x, y);
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = delta;
    SDL_PushEvent(&e);
}

void act(const step& s)
{
    switch (s.what) {
    case step::wait:
        break;
    case step::tab:
        TEST_push_click(win_h(88 * s.a + 53), win_v(mnw.scr_dy - 38));
        break;
    case step::plot_mode:
        TEST_push_click(win_h(88 * s.a + 53), win_v(mnw.scr_dy - 38 - 32));
        break;
    case step::key:
        TEST_push_key(s.a, s.b == 1 ? "=" : s.b == 2 ? "-" : nullptr);
        break;
    case step::wheel:
        push_wheel((float)(s.b / 1000), (float)(s.b % 1000), s.a);
        break;
    case step::rest:
        push_move((float)s.a, (float)s.b);
        break;
    case step::degree:
        TEST_push_click(win_h(95), win_v((s.a ? 600 : 650) + 10 * s.b));
        break;
    case step::open:
        if (stg.edit_mode == mode_facade) handle_open_facade();
        if (stg.edit_mode == mode_forest) handle_open_forest();
        if (stg.edit_mode == mode_road) roa_open();
        REDRAW_ask();
        break;
    case step::view_3d:
        TEST_push_click(win_h(28), win_v(s.a ? 28 : 48));
        break;
    case step::one_car:
        if (RoadDef_t::RoadType* type = roa_chain ? roa_current_type() : nullptr) {
            roa_chain->type = 2;
            type = roa_current_type();
            if (type && type->cars.size() > 1) type->cars.resize(1);
        }
        REDRAW_ask();
        break;
    case step::zoom:
        pmap.zoom = (float)s.a / (float)std::max(s.b, 1);
        REDRAW_ask();
        break;
    case step::period:
        // The water's sea frames move on by it in every frame.
        xtim.prd_FM = (float)s.a / 1000.0f;
        break;
    }
}

// The water's waves move on in every frame, but it is drawn again only when
// they moved by a window pixel or it shows another sea frame; so are the
// road preview's cars. A frame not drawn for a move of less than a pixel
// shows those pictures, inside the boxes the frame loop knows them by, off
// a frame drawn then by less than a pixel: nearly every pixel within a level
// of the range of the pixels round it in that frame. A picture off by more
// (waves frozen, a sea frame lost, a car frame lost) shows many pixels
// beyond. Each box has a share of its own, of what its pictures' correct
// frames leave beyond; the sessions run on the test's clock, so the frames
// drawn and the shares don't depend on the machine's speed.
constexpr int drift_levels = 1;
// At most one pixel in this many of the water's box may lie beyond. Measured on
// the sessions' own water at 36 north in 1024 x 768, 30 steps of 0.04 s
// with the frame period they leave at each zoom from 1 to the map's cap of
// 100000 in steps of 1.25 times: filtered texels of a move of less than a
// pixel leave the most where the sea's texels come near a pixel, up to 1 in
// 600 (957 of the box's 572,516 pixels, zoom 7.5) and more than 1 in 3000
// from 6.4 to 8.6 alone, elsewhere less than 1 in 6000; from 800 up the
// waves move by a pixel in every frame and each frame is drawn. The running
// program idling so has shown 1 in 286. One sea frame lost (five at each
// zoom) leaves 1 in 68 or more from zoom 2.4 to 11.6, and from 23 to the
// cap 1 in 41 or more, most of the box from 100 up, save some losses above
// 20000: down to 1 in 170, or nothing beyond, which passes. Near 2 (up to 1
// in 650) and 15 to 18 (1 in 300 to 1 in 870) a loss passes too. A lost
// frame at the default zoom (1, the whole tile, as a region loads) and up
// to 1.6 shows the sea frame before: the sea's texels are far below a pixel
// there and their mipmaps fill the water with nearly one colour, a level
// off the next frame's, within drift_levels of it, so no share tells it
// from a drift (nor does anyone see it).
constexpr int water_drift_share = 200;
// At most one pixel in this many of the road preview's cars' box may lie
// beyond. A car asks for the frame in which the corner of its box that
// moves the most has moved by a pixel, so a frame not drawn shows the cars
// as the frame drawn every step does: measured on the sessions here that
// show cars (the seeded one in both windows, a road opened and its type
// changed, one car line leaving the view and coming back: 196 steps on the
// road screen, 150 of them with cars in the box), eleven runs: four alone,
// three beside a parallel build of the whole program, two on two cores
// (taskset -c 0,1) and two more with the build on the same two cores; not
// one pixel of the box differed. Each of the four car frames of a road
// opened and its type changed, lost, leaves 1 in 140 (1576 of 220,500), 1
// in 130, 1 in 306 (the last, 290 of 88,788, which passes the water's
// share) and 1 in 2043 (the third, 125 of 255,394) beyond; a fifth of that
// is the bound.
constexpr int cars_drift_share = 10000;

// The share of the box that drifts on the current screen: the road
// screen's is that of its preview's cars, the map's that of its water.
int drift_share()
{
    return stg.edit_mode == mode_road ? cars_drift_share : water_drift_share;
}

// What a step showed otherwise than the frame drawn every step at it.
struct picture_off {
    int outside = 0; // pixels that differ outside the drifting pictures' box
    int beyond = 0;  // pixels inside it beyond the drift of a move of less than a pixel
    int inside = 0;  // the box's pixels
    int share = 1;   // at most one pixel in this many of the box may lie beyond
};

// Whether a channel of `shown` at (x, y) lies more than drift_levels
// outside the range of `every`'s pixels round it.
bool beyond_drift(const screenshot& every, const screenshot& shown, int x, int y)
{
    const unsigned char* p = &shown.rgb[((size_t)y * shown.w + x) * 3];
    for (int c = 0; c < 3; ++c) {
        int lo = 255, hi = 0;
        for (int v = std::max(0, y - 1); v <= std::min(every.h - 1, y + 1); ++v)
            for (int u = std::max(0, x - 1); u <= std::min(every.w - 1, x + 1); ++u) {
                const int e = every.rgb[((size_t)v * every.w + u) * 3 + c];
                lo = std::min(lo, e), hi = std::max(hi, e);
            }
        if (p[c] + drift_levels < lo || p[c] > hi + drift_levels) return true;
    }
    return false;
}

// `shown` measured against `every` with the box [box[0], box[2]) x
// [box[1], box[3]) of the pictures that drift, and that box's share.
picture_off measure_off(const screenshot& every, const screenshot& shown, const int box[4],
                        int share)
{
    picture_off m;
    m.share = share;
    const int x0 = std::max(box[0], 0), y0 = std::max(box[1], 0);
    const int x1 = std::min(box[2], shown.w), y1 = std::min(box[3], shown.h);
    m.inside = std::max(0, x1 - x0) * std::max(0, y1 - y0);
    for (int y = 0; y < shown.h; ++y) {
        for (int x = 0; x < shown.w; ++x) {
            const size_t i = ((size_t)y * shown.w + x) * 3;
            if (!memcmp(&every.rgb[i], &shown.rgb[i], 3)) continue;
            if (x < x0 || x >= x1 || y < y0 || y >= y1)
                ++m.outside;
            else
                m.beyond += beyond_drift(every, shown, x, y);
        }
    }
    return m;
}

bool within_drift(const picture_off& m)
{
    return m.outside == 0 && (long long)m.beyond * m.share <= m.inside;
}

// What the window showed after a step: its hash, and with the run that draws
// every frame its pixels (deflated), to measure a difference by.
struct shown_picture {
    // Not compared: a step in which a picture was presented outside the
    // frame loop (the progress of a load), which shows the load as it went
    // (the frame after it is drawn whole); and one not drawn less than a
    // 30th of a second after the last drawn frame, which pictures that
    // change with time leave to the next (they are drawn at most 30 times a
    // second, where every frame drawn draws them in each).
    bool compared = true;
    unsigned long long hash = 0;
    std::vector<unsigned char> deflated;
};

struct run_result {
    std::vector<shown_picture> shown; // after each step
    int first_differing = -1;         // the first step that showed otherwise than expected
    std::vector<int> drifted; // the steps that showed the drift of moves of less than a pixel
    picture_off off;          // how the first differing step showed otherwise
    float map_zoom = 0;       // the map's zoom at that step
    int presents_boxes = 0;   // the window presents a box of its back buffer
    int in_part = 0;          // frames drawn in part
};

std::vector<unsigned char> deflated(const screenshot& s)
{
    uLongf n = compressBound((uLong)s.rgb.size());
    std::vector<unsigned char> out(n);
    EXPECT_EQ(compress2(out.data(), &n, s.rgb.data(), (uLong)s.rgb.size(), 1), Z_OK);
    out.resize(n);
    return out;
}

screenshot inflated(const shown_picture& p, int w, int h)
{
    screenshot s;
    s.w = w, s.h = h;
    s.rgb.resize((size_t)w * h * 3);
    uLongf n = (uLongf)s.rgb.size();
    EXPECT_EQ(uncompress(s.rgb.data(), &n, p.deflated.data(), (uLong)p.deflated.size()), Z_OK);
    return s;
}

// One run of a script in a window of w x h pixels; false without a video
// driver. With `expected` given (the run that draws every frame), each step
// is compared with it, and the run stops at the first step that shows
// otherwise by more than the water's drift, keeping both pictures in
// `keep_in`.
bool run_script(const std::vector<step>& script, int w, int h, int every_frame, run_result* out,
                const run_result* expected = nullptr, const TempDir* keep_in = nullptr)
{
    ProgramOnTestClock program;
    if (!program.start(w, h)) return false;
    state_guard kept(fac_file_panel);
    fac_file_panel = sample_panel;
    MACIBM_draw_every_frame = every_frame;
    pmap.keep_picture = !every_frame;
    restart_water();
    push_move(20, 300);
    double drawn_at = -1;
    for (size_t i = 0; i < script.size(); ++i) {
        const int presents = redraw.presents, drawn = MACIBM_frames_drawn();
        act(script[i]);
        clock_now += script[i].seconds;
        MACIBM_event_proc();
        const screenshot shown = read_shown();
        const int now_drawn = MACIBM_frames_drawn() - drawn;
        const bool load = redraw.presents - presents > now_drawn;
        const bool capped = !now_drawn && clock_now - drawn_at < redraw_min_period;
        if (now_drawn) drawn_at = clock_now;
        shown_picture p;
        p.compared = !load && !capped;
        p.hash = picture_hash(shown);
        if (!expected) p.deflated = deflated(shown);
        if (expected && i < expected->shown.size()) {
            const shown_picture& e = expected->shown[i];
            if (p.compared && e.compared && p.hash != e.hash) {
                const screenshot every = inflated(e, shown.w, shown.h);
                // The pictures that move on with time, and what bounds the
                // change they show (the whole window when something can't).
                int box[4] = {0, 0, shown.w, shown.h};
                if (!REDRAW_areas_box(clock_now, box))
                    box[0] = box[1] = 0, box[2] = shown.w, box[3] = shown.h;
                const picture_off m = measure_off(every, shown, box, drift_share());
                if (within_drift(m)) {
                    out->drifted.push_back((int)i);
                } else {
                    out->first_differing = (int)i;
                    out->off = m;
                    out->map_zoom = pmap.zoom;
                    if (keep_in) {
                        keep(*keep_in, shown, "session_" + std::to_string(i) + "_changed.png");
                        keep(*keep_in, every, "session_" + std::to_string(i) + "_every.png");
                    }
                    break;
                }
            }
        }
        out->shown.push_back(std::move(p));
    }
    out->presents_boxes = PLAT_can_present_box();
    out->in_part = MACIBM_frames_drawn_in_part();
    roa_reset();
    return true;
}

struct session_window_size {
    int w, h;
};

// Runs a script both ways and compares them step by step; `name` names it.
// With `drifted` given, it is set to the steps that showed a drift of less
// than a pixel.
void compare_runs(const std::string& name, const std::vector<step>& script,
                  session_window_size size, std::vector<int>* drifted = nullptr)
{
    // The progress line of a load counts its steps over the whole program:
    // run full first, it is drawn the same in both runs.
    for (int i = 0; i <= 100; ++i)
        MACIBM_show_init_fraction(nullptr);
    run_result every, changed;
    if (!run_script(script, size.w, size.h, 1, &every)) GTEST_SKIP() << "no video driver here";
    TempDir dir;
    ASSERT_TRUE(run_script(script, size.w, size.h, 0, &changed, &every, &dir));
    const int i = changed.first_differing;
    if (i >= 0) {
        ADD_FAILURE() << name << ", " << size.w << " x " << size.h << ": step " << i << " ("
                      << script[(size_t)i].text()
                      << ") shows otherwise than every frame drawn: " << changed.off.outside
                      << " pixels outside the box of what drifts, " << changed.off.beyond
                      << " of its " << changed.off.inside
                      << " beyond a drift of less than a pixel (at most 1 in " << changed.off.share
                      << "), the map's zoom " << changed.map_zoom;
        return;
    }
    ASSERT_EQ(every.shown.size(), changed.shown.size());
    // Drawn in part only where the window can present a part (elsewhere
    // the back buffer holds no frame after a present).
    if (!changed.presents_boxes) {
        EXPECT_EQ(changed.in_part, 0) << name;
    }
    std::printf("%s, %d x %d: %zu steps, %d of them within a drift of less than a pixel\n",
                name.c_str(), size.w, size.h, script.size(), (int)changed.drifted.size());
    if (drifted) *drifted = changed.drifted;
}

unsigned env_number(const char* name, unsigned fallback)
{
    const char* v = getenv(name);
    return v && *v ? (unsigned)strtoul(v, nullptr, 10) : fallback;
}

} // namespace

TEST(FrameSessions, ChangedFramesShowWhatEveryFrameDrawnShows)
{
    // What a window of the offscreen driver shows is its back buffer, and
    // it presents no part of it: the sessions are run on an X server, where
    // the window's pixels are read from the server.
    const char* driver = getenv("SDL_VIDEODRIVER");
    if (!driver || std::string(driver) != "x11") GTEST_SKIP() << "not on an X server";
    const unsigned seed = env_number("VELDMARK_SESSION_SEED", 2);
    const int steps = (int)env_number("VELDMARK_SESSION_STEPS", 120);
    for (session_window_size size :
         {session_window_size{1024, 768}, session_window_size{1280, 1024}}) {
        SCOPED_TRACE(testing::Message() << size.w << " x " << size.h);
        compare_runs("seed " + std::to_string(seed), make_script(seed, steps), size);
        if (HasFailure() || IsSkipped()) return;
    }
}

namespace
{

// A script of steps, added one by one.
struct script_of {
    std::vector<step> steps;
    void add(step::kind what, int a = 0, int b = 0, double seconds = 0.04)
    {
        step s;
        s.what = what, s.a = a, s.b = b, s.seconds = seconds;
        steps.push_back(s);
    }
};

} // namespace

// A road opened, and its type changed: the preview's camera frames the
// model it drew last, so the frame after each moves the whole view, while
// the cars drive on. Any one of its car frames lost shows beyond the cars'
// share (cars_drift_share).
TEST(FrameSessions, ARoadOpenedAndItsTypeChanged)
{
    script_of s;
    s.add(step::wait); // the first frame opens the screen
    s.add(step::tab, mode_road);
    s.add(step::open, 0, 0, 1.0);
    for (int i = 0; i < 3; ++i)
        s.add(step::wait, 0, 0, 1.0);
    s.add(step::one_car, 0, 0, 1.0);
    for (int i = 0; i < 3; ++i)
        s.add(step::wait, 0, 0, 1.0);
    compare_runs("road opened", s.steps, {1024, 768});
}

// The road preview zoomed in on the highway with one car line: the car
// leaves the view and comes back, with nothing else going on.
TEST(FrameSessions, ACarThatLeavesTheViewAndComesBack)
{
    script_of s;
    std::vector<step>& script = s.steps;
    auto add = [&](step::kind what, int a = 0, int b = 0, double seconds = 0.04) {
        s.add(what, a, b, seconds);
    };
    add(step::wait); // the first frame opens the screen
    add(step::tab, mode_road);
    add(step::open);
    add(step::one_car);
    add(step::wheel, 23, 700 * 1000 + 300); // about 4 times as near
    add(step::rest, 5, 290);
    for (int i = 0; i < 160; ++i)
        add(step::wait, 0, 0, 0.05);
    compare_runs("one car line", script, {1024, 768});
}

// The facade's lists show the bar on their first rows in the first picture
// of every program: one started before, which moved the mouse over other
// rows of both lists, leaves nothing the next one shows.
TEST(FrameSessions, TheFacadeListsStartOnTheirFirstRows)
{
    script_of s;
    s.add(step::wait); // the first frame opens the screen
    s.add(step::tab, mode_facade);
    s.add(step::open, 0, 0, 1.0);
    s.add(step::rest, 60, 768 - 115);  // the second LOD
    s.add(step::rest, 240, 768 - 115); // the second wall
    for (int i = 0; i <= 100; ++i)
        MACIBM_show_init_fraction(nullptr);
    run_result first, next;
    if (!run_script(s.steps, 1024, 768, 1, &first)) GTEST_SKIP() << "no video driver here";
    ASSERT_TRUE(run_script(s.steps, 1024, 768, 1, &next));
    ASSERT_EQ(first.shown.size(), s.steps.size());
    ASSERT_EQ(next.shown.size(), s.steps.size());
    // The rows under the mouse are highlighted.
    EXPECT_NE(first.shown[3].hash, first.shown[2].hash);
    EXPECT_NE(first.shown[4].hash, first.shown[3].hash);
    for (size_t i = 0; i < s.steps.size(); ++i) {
        if (first.shown[i].compared && next.shown[i].compared) {
            EXPECT_EQ(next.shown[i].hash, first.shown[i].hash)
                << "step " << i << " (" << s.steps[i].text() << ")";
        }
    }
}

// The map's water zoomed in, where the waves move by a window pixel in a few
// of its frames: each frame they ask for is drawn, and the frames not drawn
// between show them off by less than a pixel. Then, with the frame period
// of steps of 0.04 s as a program idling so tunes it, at 7.5, where the
// sea's texels come near a pixel and such a drift leaves the most pixels
// beyond it, and at the map's cap, where every frame is drawn (see
// water_drift_share). A sea frame lost in any of the rows shows beyond.
TEST(FrameSessions, TheWaterZoomedIn)
{
    const struct {
        int zoom, over; // the map's zoom zoom / over
        int waits;
        bool drifts; // some steps not drawn, for a move of less than a pixel
    } rows[] = {{1000, 1, 14, true}, {15, 2, 10, true}, {100000, 1, 4, false}};
    script_of s;
    s.add(step::wait); // the first frame opens the screen
    s.add(step::plot_mode, 4);
    s.add(step::degree, 1, 1);
    s.add(step::degree, 1, 1); // 36 north, with the sea
    std::vector<size_t> row_start;
    for (const auto& r : rows) {
        row_start.push_back(s.steps.size());
        if (row_start.size() == 2) s.add(step::period, 40);
        s.add(step::zoom, r.zoom, r.over);
        if (row_start.size() == 1) s.add(step::rest, 5, 5);
        for (int i = 0; i < r.waits; ++i)
            s.add(step::wait, 0, 0, 0.04);
    }
    row_start.push_back(s.steps.size());
    std::vector<int> drifted;
    compare_runs("water zoomed in", s.steps, {1024, 768}, &drifted);
    if (HasFailure() || IsSkipped()) return;
    for (size_t k = 0; k < sizeof rows / sizeof rows[0]; ++k) {
        if (!rows[k].drifts) continue;
        const auto in_row = std::count_if(drifted.begin(), drifted.end(), [&](int i) {
            return (size_t)i >= row_start[k] && (size_t)i < row_start[k + 1];
        });
        EXPECT_GT(in_row, 0) << "zoom " << (float)rows[k].zoom / rows[k].over;
    }
}
