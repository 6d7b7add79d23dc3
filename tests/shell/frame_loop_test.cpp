// The frame loop: this frame's mouse, click and key state, the one-shot
// flags, the wheel and the window's requests, from scripted platform events.
#include "shell/frame_loop.h"

#include "foundation/globals.h"
#include "foundation/redraw.h"
#include "foundation/window_state.h"
#include "foundation/xtime.h"
#include "gfx/texture_manager.h"
#include "platform/events.h"
#include "platform/sdl_window.h"
#include "shell/keys.h"
#include "ui/interface_space.h"
#include "ui/palette.h"
#include "frame_fixture.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#ifdef VELDMARK_TEST_X11
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "x_events.h"
#endif

using FrameLoop = FrameTest;

// The key L typed while the program waits, from another thread: on a real X
// window (the x11 video driver) as the X server reports a user's key, sent on
// a connection of the test's own, since the wait wakes for the display's
// events and an event another thread pushes waits until something else wakes
// it (the program pushes none); elsewhere pushed into the queue, which the
// offscreen driver's wait looks at every millisecond.
class FrameLoopTypist
{
  public:
    FrameLoopTypist()
    {
#ifdef VELDMARK_TEST_X11
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        SDL_Window* win = SDL_GL_GetCurrentWindow();
        if (!win || !SDL_GetWindowWMInfo(win, &info) || info.subsystem != SDL_SYSWM_X11) return;
        display_ = XOpenDisplay(DisplayString(info.info.x11.display));
        window_ = info.info.x11.window;
#endif
    }
    ~FrameLoopTypist()
    {
#ifdef VELDMARK_TEST_X11
        if (display_) XCloseDisplay(display_);
#endif
    }
    FrameLoopTypist(const FrameLoopTypist&) = delete;
    FrameLoopTypist& operator=(const FrameLoopTypist&) = delete;

    void type_l()
    {
#ifdef VELDMARK_TEST_X11
        if (display_) {
            TEST_x_key(display_, window_, XKeysymToKeycode(display_, XK_l));
            XSync(display_, False);
            return;
        }
#endif
        FrameTest::push_key(SDL_SCANCODE_L, 0, nullptr);
    }

  private:
#ifdef VELDMARK_TEST_X11
    Display* display_ = nullptr;
    Window window_ = 0;
#endif
};

// A press in one frame and the release three frames (0.1 s) later.
TEST_F(FrameLoop, ClickHoldAndRelease)
{
    push_mouse(SDL_MOUSEBUTTONDOWN, 100, 100);
    frame(1.0);
    EXPECT_EQ(mnw.click, 1);
    EXPECT_EQ(mnw.held, 1);
    EXPECT_EQ(mnw.click_double, 0);
    EXPECT_EQ(mnw.release, 0);
    for (int i = 0; i < 2; ++i) {
        frame(0.03);
        EXPECT_EQ(mnw.click, 0);
        EXPECT_EQ(mnw.held, 1);
        EXPECT_EQ(mnw.held_long, 0);
    }
    push_mouse(SDL_MOUSEBUTTONUP, 100, 100);
    frame(0.04);
    EXPECT_EQ(mnw.click, 0);
    EXPECT_EQ(mnw.held, 0);
    EXPECT_EQ(mnw.release, 1);
    EXPECT_EQ(mnw.click_quick, 1);
    frame();
    EXPECT_EQ(mnw.release, 0);
    EXPECT_EQ(mnw.click_quick, 0);
}

TEST_F(FrameLoop, LongHoldIsNotQuick)
{
    push_mouse(SDL_MOUSEBUTTONDOWN, 100, 100);
    frame(1.0);
    frame(0.2);
    EXPECT_EQ(mnw.held_long, 0);
    frame(0.1);
    EXPECT_EQ(mnw.held_long, 1);
    push_mouse(SDL_MOUSEBUTTONUP, 100, 100);
    frame();
    EXPECT_EQ(mnw.held_long, 0);
    EXPECT_EQ(mnw.click_quick, 0);
}

TEST_F(FrameLoop, DoubleClicksAndPressAndReleaseInOneFrame)
{
    click_at(100, 100);
    frame(0.2 - 0.02);
    click_at(100, 100); // 0.2 s after the first press
    EXPECT_EQ(mnw.click_double, 1);
    // Pressed and released in one frame: held ends the frame 0.
    EXPECT_EQ(mnw.click, 1);
    EXPECT_EQ(mnw.release, 1);
    EXPECT_EQ(mnw.held, 0);
    EXPECT_EQ(mnw.click_quick, 1);
    frame(0.3 - 0.02);
    click_at(100, 100); // 0.3 s later
    EXPECT_EQ(mnw.click_double, 0);
    EXPECT_EQ(mnw.click_quick, 0);
}

// Each flag is set for one frame once more than its interval has passed, by
// the previous frame's time.
TEST_F(FrameLoop, OneShotFlags)
{
    int xtim_class::*flags[10] = {&xtim_class::once_10s,   &xtim_class::once_5s,
                                  &xtim_class::once_2s,    &xtim_class::once_1s,
                                  &xtim_class::once_500ms, &xtim_class::once_200ms,
                                  &xtim_class::once_100ms, &xtim_class::once_50ms,
                                  &xtim_class::once_25ms,  &xtim_class::once_10ms};
    auto set_flags = [&]() {
        std::string s;
        for (auto f : flags)
            s += xtim.*f ? '1' : '0';
        return s;
    };
    frame(20.0);
    frame(0.001);
    EXPECT_EQ(set_flags(), "1111111111");
    frame(0.15);
    EXPECT_EQ(set_flags(), "0000000000");
    frame(0.12);
    EXPECT_EQ(set_flags(), "0000001111"); // 0.151 s after they were set
    frame(0.02);
    EXPECT_EQ(set_flags(), "0000011111"); // 0.271 s since all were set, 0.12 s since the last
}

TEST_F(FrameLoop, TheClockCountsFramesFromTheFirst)
{
    int count = xtim.frame_count;
    float t = xtim.sec_since_start;
    frame(0.5);
    EXPECT_FLOAT_EQ(xtim.sec_since_start - t, 0.5f);
    EXPECT_EQ(xtim.frame_count, count + 1);
    EXPECT_EQ(xtim.first_frame, 0);
}

TEST_F(FrameLoop, WheelStepsAddWithTheirSign)
{
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = 2;
    SDL_PushEvent(&e);
    e.wheel.y = -3;
    SDL_PushEvent(&e);
    frame();
    EXPECT_EQ(mnw.wheel, -1);
    e.wheel.y = 1;
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED; // a reversed wheel is turned back
    SDL_PushEvent(&e);
    frame();
    EXPECT_EQ(mnw.wheel, -2);
}

TEST_F(FrameLoop, MouseIsMeasuredFromTheScreensOrigin)
{
    move_to(400, 300);
    EXPECT_EQ(mnw.mouse_x, 400);
    EXPECT_EQ(mnw.mouse_y, 300);
    // A 400 x 230 sub-screen centred in the window.
    mnw.scr_ox = 312;
    mnw.scr_oy = 269;
    move_to(312, 269);
    EXPECT_EQ(mnw.mouse_x, 0);
    EXPECT_EQ(mnw.mouse_y, 0);
    // A press sees where the mouse is in its own frame.
    push_mouse(SDL_MOUSEMOTION, 500, 500);
    push_mouse(SDL_MOUSEBUTTONDOWN, 512, 469);
    frame();
    EXPECT_EQ(mnw.mouse_x, 200);
    EXPECT_EQ(mnw.mouse_y, 200);
}

// A window manager may make the window larger than asked: the drawing then
// stands on the window's bottom edge, and the mouse is measured from there.
TEST_F(FrameLoop, MouseUsesTheDrawingsOriginInAWindowMadeLarger)
{
    SDL_Window* big = SDL_CreateWindow("big", 0, 0, 1280, 1000, SDL_WINDOW_HIDDEN);
    ASSERT_NE(big, nullptr) << SDL_GetError();
    state_guard window(mnw.win_main);
    mnw.win_main = big;
    MACIBM_load_mxy(0, 100, 990); // 10 pixels above the bottom edge
    EXPECT_EQ(mnw.mouse_x, 100);
    EXPECT_EQ(mnw.mouse_y, 10);
    MACIBM_load_mxy(0, 0, 1000 - 768); // the top of the drawn 1024 x 768
    EXPECT_EQ(mnw.mouse_y, 768);
    window.restore();
    SDL_DestroyWindow(big);
}

TEST_F(FrameLoop, KeysInAFrame)
{
    push_key(SDL_SCANCODE_K, 0, "k");
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = SDL_KEYUP;
    e.key.keysym.scancode = SDL_SCANCODE_K;
    SDL_PushEvent(&e);
    stl_input.clear();
    frame();
    EXPECT_EQ(mnw.key_down, 1);
    EXPECT_EQ(mnw.key_held, 0);
    EXPECT_EQ(mnw.key_char, 'k');
    EXPECT_EQ(stl_input, "k");
    push_key(SDL_SCANCODE_RETURN, 0, nullptr);
    frame();
    EXPECT_EQ(return_hit, 1);
    EXPECT_EQ(mnw.key_held, 1);
    frame();
    EXPECT_EQ(mnw.key_down, 0);
    EXPECT_EQ(return_hit, 0);
}

// A press takes the keyboard from the text field; the field it came from is
// kept for that frame, so that a second click on it keeps its text.
TEST_F(FrameLoop, APressRemembersTheFieldThatHadTheKeyboard)
{
    mnw.field_active = 1024;
    frame();
    EXPECT_EQ(field_active_at_press, -1);
    click_at(100, 100);
    EXPECT_EQ(mnw.field_active, -1);
    EXPECT_EQ(field_active_at_press, 1024);
    frame();
    EXPECT_EQ(field_active_at_press, -1);
}

TEST_F(FrameLoop, ClosingTheWindowIsQuit)
{
    push_window(SDL_WINDOWEVENT_CLOSE);
    frame();
    EXPECT_EQ(app_done, 1);
    app_done = 0;
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    frame();
    EXPECT_EQ(app_done, 1);
}

// The frame whose event ends the program waits for and takes in no event
// after it: the program's end is not held up by the frame's wait.
TEST_F(FrameLoop, TheEventThatEndsTheProgramEndsTheFramesEvents)
{
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    memset(&e, 0, sizeof e);
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_K;
    SDL_PushEvent(&e);
    frame();
    EXPECT_EQ(app_done, 1);
    EXPECT_EQ(mnw.key_down, 0);
    EXPECT_EQ(SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN), 1);
    PLAT_flush_events();
}

TEST_F(FrameLoop, TheCursorHidesAfterTenStillSeconds)
{
    move_to(10, 10);
    frame(10.5);
    EXPECT_EQ(mnw.cursor_hidden, 1);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    move_to(20, 10);
    EXPECT_EQ(mnw.cursor_hidden, 0);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

// Each frame sets every blinking entry of the palette, and no other, from
// the clock.
TEST_F(FrameLoop, EachFrameSetsTheBlinkingEntries)
{
    state_guard kept;
    kept.save(colr);
    const float unset = 0.01f; // below any blinking channel, 0.2 * 0.4
    for (int i = colr_blink_first - 1; i <= colr_blink_last + 1; ++i)
        colr.assign(i, unset, unset, unset);
    frame(0.5);
    for (int i = colr_blink_first - 1; i <= colr_blink_last + 1; ++i) {
        const bool blinks = i >= colr_blink_first && i <= colr_blink_last;
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(colr.rgb[i][c] == unset, !blinks) << i << " " << c;
    }
}

// Texture failures are reported once each, and only on the main screen.
TEST_F(FrameLoop, TextureFailuresWarnOnceOnTheMainScreen)
{
    TempDir dir;
    xer.open(dir.path() + "Log.txt");
    tman.scene_fail = 1;
    mnw.scr_id = 998;
    testing::internal::CaptureStderr();
    frame();
    EXPECT_EQ(tman.scene_fail, 1);
    mnw.scr_id = 0;
    frame();
    frame();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Some scenery textures could not be loaded. This may be an installation problem or "
              "you may have a damaged add-on scenery package.\n\nPlease see the log.txt file for a "
              "detailed list of missing files. \n");
    EXPECT_EQ(tman.scene_fail, 2);
    xer.close();
    EXPECT_NE(TempDir::read(dir.path() + "Log.txt").find("Some scenery textures"),
              std::string::npos);
    tman.scene_fail = 0;
}

// [SECTION] Frames drawn only on a change

// One frame after each kind of change is drawn and presented, and after
// events the frame after it too (what they changed while the frame was
// drawn shows in every part of the next); the frames after those, where
// nothing changed, are not.
TEST_F(FrameLoop, EachKindOfChangeDrawsTheNextFrameAndIdleFramesAreNot)
{
    struct change {
        const char* what;
        void (*make)();
        int drawn; // frames drawn of the next three
    };
    const change changes[] = {
        {"nothing", [] {}, 0},
        {"a key", [] { push_key(SDL_SCANCODE_K, 0, "k"); }, 2},
        {"a click",
         [] {
             push_mouse(SDL_MOUSEBUTTONDOWN, 1000, 5);
             push_mouse(SDL_MOUSEBUTTONUP, 1000, 5);
         },
         2},
        // A move is seen in the mouse's position, not as an event.
        {"a move of the mouse", [] { push_mouse(SDL_MOUSEMOTION, 1001, 6); }, 1},
        {"the window uncovered", [] { push_window(SDL_WINDOWEVENT_EXPOSED); }, 2},
        {"a request", [] { REDRAW_ask(); }, 1},
        {"a picture presented outside the frame", [] { OGL_sbuf(); }, 1},
        {"another text field", [] { mnw.field_active = 7; }, 1},
        {"another window size", [] { mnw.x_res = 1023; }, 1},
    };
    move_to(1000, 5);
    frame();
    for (const change& c : changes) {
        SCOPED_TRACE(c.what);
        frame();
        const int drawn = MACIBM_frames_drawn();
        const int counted = xtim.frame_count;
        c.make();
        frame();
        EXPECT_EQ(MACIBM_frames_drawn(), drawn + (c.drawn ? 1 : 0));
        frame();
        frame(2.0);
        EXPECT_EQ(MACIBM_frames_drawn(), drawn + c.drawn);
        EXPECT_EQ(xtim.frame_count, counted + 3); // every frame counts in the clock's count
    }
    mnw.x_res = 1024;
}

// A picture that changes with time asks for the frame at the time it shows
// otherwise: that frame is drawn, none before it, and none sooner than a
// thirtieth of a second after the last drawn frame.
TEST_F(FrameLoop, AFrameAskedForAtATimeIsDrawnThenAndAtMost30TimesASecond)
{
    move_to(1000, 5);
    frame();
    frame();
    const int drawn = MACIBM_frames_drawn();
    REDRAW_ask_at(xtim.sec_since_start + 0.09);
    frame(0.05);
    EXPECT_EQ(MACIBM_frames_drawn(), drawn);
    frame(0.05);
    EXPECT_EQ(MACIBM_frames_drawn(), drawn + 1);
    // Asked for at once: the least period since the last drawn frame first.
    REDRAW_ask_at(xtim.sec_since_start);
    frame(0.02);
    frame(redraw_min_period - 0.021);
    EXPECT_EQ(MACIBM_frames_drawn(), drawn + 1);
    frame(0.002);
    EXPECT_EQ(MACIBM_frames_drawn(), drawn + 2);
    frame(1.0);
    EXPECT_EQ(MACIBM_frames_drawn(), drawn + 2);
}

namespace
{

// A picture with a state that moves on by one in every frame and shows
// otherwise at every third step.
int anim_state = 0, anim_drawn = 0, anim_steps = 0;
int anim_step(double, int take)
{
    const int next = anim_state + 1;
    if (take) {
        anim_state = next;
        ++anim_steps;
    }
    return next / 3 != anim_drawn / 3;
}

} // namespace

// A picture that moves on from frame to frame, on screen in the last drawn
// frame, moves on in the frames that are not drawn, and the frame in which
// it shows otherwise is drawn.
TEST_F(FrameLoop, APictureThatMovesOnIsSteppedInFramesNotDrawn)
{
    move_to(1000, 5);
    frame();
    frame();
    const int drawn = MACIBM_frames_drawn();
    anim_state = anim_drawn = anim_steps = 0;
    REDRAW_animated(anim_step); // as if the last drawn frame showed it
    frame(0.1);
    frame(0.1);
    EXPECT_EQ(anim_steps, 2);
    EXPECT_EQ(MACIBM_frames_drawn(), drawn);
    frame(0.1); // the third step shows otherwise: the frame is drawn
    EXPECT_EQ(MACIBM_frames_drawn(), drawn + 1);
    EXPECT_EQ(anim_steps, 2);
    // The drawn frame did not show it: it is no longer stepped.
    frame(0.1);
    frame(0.1);
    frame(0.1);
    EXPECT_EQ(anim_steps, 2);
    EXPECT_EQ(MACIBM_frames_drawn(), drawn + 1);
}

// While the button is held, a modal screen is up or a movie records, every
// frame is drawn; so is every frame with drawing of every frame asked for.
TEST_F(FrameLoop, HeldButtonModalScreenAndEveryFrameDrawEachFrame)
{
    struct state {
        const char* what;
        int* flag;
        int on;
    };
    push_mouse(SDL_MOUSEMOTION, 1000, 5);
    frame();
    const state states[] = {
        {"a modal screen", &mnw.scr_modal, 1},
        {"every frame asked for", &MACIBM_draw_every_frame, 1},
        {"the button held", &mnw.held, 1},
    };
    for (const state& s : states) {
        SCOPED_TRACE(s.what);
        frame();
        const int drawn = MACIBM_frames_drawn();
        state_guard keep(*s.flag);
        *s.flag = s.on;
        for (int i = 0; i < 3; ++i)
            frame();
        EXPECT_EQ(MACIBM_frames_drawn(), drawn + 3);
    }
    mnw.held = 0;
}

// A descriptor to wake on (a download's socket) ends the wait for events
// once it is ready, before a key that comes half a second into a wait of
// two seconds; one that is not ready leaves the wait to that key, which
// ends it then, not at the wait's end; a key already waiting comes first.
TEST_F(FrameLoop, TheWaitForEventsEndsOnceTheDescriptorToWakeOnIsReady)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const struct {
        bool ready, waiting;
        int result;
    } cases[] = {{true, false, 0}, {false, false, 1}, {true, true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.ready ? "ready" : "not ready") + (c.waiting ? ", a key" : ""));
        if (c.ready) {
            ASSERT_EQ(write(fds[1], "x", 1), 1);
        }
        if (c.waiting) push_key(SDL_SCANCODE_K, 0, nullptr);
        std::mutex m;
        std::condition_variable cv;
        bool over = false;
        FrameLoopTypist typist;
        std::thread later([&] {
            std::unique_lock<std::mutex> lock(m);
            if (!cv.wait_for(lock, std::chrono::milliseconds(500), [&] { return over; }))
                typist.type_l();
        });
        MACIBM_wake wake;
        wake.fd = fds[0];
        wake.events = POLLIN;
        MACIBM_event ev;
        const auto start = std::chrono::steady_clock::now();
        const int result = MACIBM_wait_event(&ev, 120, wake);
        const double waited =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        {
            std::lock_guard<std::mutex> lock(m);
            over = true;
        }
        cv.notify_one();
        later.join();
        EXPECT_EQ(result, c.result);
        EXPECT_LT(waited, 1.5);
        char byte;
        if (c.ready) {
            ASSERT_EQ(read(fds[0], &byte, 1), 1);
        }
        PLAT_flush_events();
    }
    close(fds[0]);
    close(fds[1]);
}

// The descriptor a screen asked to wake on ends the next wait only: once no
// screen asks for it (a download over, its socket hung up and so ready for
// good), the frames at rest wait their whole time again, 20 of them 3 ticks
// each, a second.
TEST_F(FrameLoop, TheDescriptorToWakeOnCountsForTheNextWaitOnly)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    MACIBM_wake_on(fds[0], POLLIN);
    frame();
    close(fds[1]);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i)
        frame();
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(waited, 0.5);
    close(fds[0]);
}
