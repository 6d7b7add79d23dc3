/*
 * Puts the shell's global state into a known start, then drives the real frame procedure with
 * scripted input sent through SDL's own event queue. The push functions only queue events; the
 * fixture handles them when frame() advances the clock and calls MACIBM_event_proc(). The frame
 * clock reads the shared static now, so the test decides how long a frame lasts.
 */
#include "frame_fixture.h"

#include "foundation/globals.h"
#include "foundation/window_state.h"
#include "gfx/texture_manager.h"
#include "shell/frame_loop.h"
#include "shell/keys.h"
#include "shell/menus.h"

#include <cstring>

// SetUp does not reset this, so time keeps rising from test to test; compare differences, not
// absolute values.
double FrameTest::now = 0;

static double test_clock()
{
    return FrameTest::now;
}

void FrameTest::SetUp()
{
    ASSERT_TRUE(gl.ok());
    mnw.x_res = 1024;
    mnw.y_res = 768;
    mnw.ui_scale = 1;
    mnw.scr_id = 0;
    mnw.scr_modal = 0;
    mnw.scr_dx = 1024;
    mnw.scr_dy = 768;
    mnw.scr_ox = mnw.scr_oy = 0;
    mnw.lay_y0 = 0;
    mnw.menu_open = -1;
    mnw.field_active = -1;
    mnw.lang = 0;
    mnw.wheel = 0;
    app_done = 0;
    // The frames start from what a fresh process has: no texture loaded and
    // no texture unit known, so nothing is bound, and no language text read,
    // whatever earlier tests of this program set up.
    tman = tman_class();
    tex_hash.clear();
    ren = ren_struct();
    for (std::string& text : stls)
        text.clear();
    MACIBM_frame_loop_init(); // the first frame below is a first frame
    MACIBM_frame_clock = test_clock;
    MACIBM_clear_menus(1);
    // Flush before queueing the release below, or the release would be dropped too.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    // Whatever earlier frames left held is let go.
    push_mouse(SDL_MOUSEBUTTONUP, 999, 999);
    frame(1.0);
}

void FrameTest::TearDown()
{
    app_done = 0;
    app_quit_asked = 0;
    mnw.menu_open = -1;
    mnw.field_active = -1;
    stl_input.clear();
    menu.clear();
}

void FrameTest::frame(double dt)
{
    now += dt;
    MACIBM_event_proc();
}

void FrameTest::push_mouse(Uint32 type, float x, float y)
{
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = type;
    // SDL's y runs down, so y = 700 becomes v = 68. Fractions are cut before the flip: y = 10.6
    // gives 758, not 757.
    int h = (int)x, v = 768 - (int)y;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = h;
        e.motion.y = v;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = h;
        e.button.y = v;
    }
    SDL_PushEvent(&e);
}

void FrameTest::push_key(SDL_Scancode sc, Uint16 mod, const char* text, int repeat)
{
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.repeat = (Uint8)repeat;
    e.key.keysym.scancode = sc;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
    if (text) {
        memset(&e, 0, sizeof e);
        e.type = SDL_TEXTINPUT;
        // The last byte stays zero from the memset, so text that is too long is cut but still
        // terminated.
        strncpy(e.text.text, text, sizeof e.text.text - 1);
        SDL_PushEvent(&e);
    }
}

void FrameTest::push_window(Uint8 event)
{
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    SDL_PushEvent(&e);
}

void FrameTest::click_at(float x, float y)
{
    // Press and release are both queued before the one frame; to hold the button, run frame()
    // between them.
    push_mouse(SDL_MOUSEBUTTONDOWN, x, y);
    push_mouse(SDL_MOUSEBUTTONUP, x, y);
    frame();
}

void FrameTest::move_to(float x, float y)
{
    push_mouse(SDL_MOUSEMOTION, x, y);
    frame();
}
