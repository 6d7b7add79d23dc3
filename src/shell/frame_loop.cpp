#include "shell/frame_loop.h"

#include "foundation/alert.h"
#include "foundation/globals.h"
#include "foundation/redraw.h"
#include "foundation/stats.h"
#include "foundation/window_state.h"
#include "foundation/xtime.h"
#include "gfx/texture_manager.h"
#include "platform/sdl_window.h"
#include "shell/app_hooks.h"
#include "shell/keys.h"
#include "shell/language.h"
#include "shell/menus.h"
#include "shell/movie.h"
#include "ui/interface_space.h"
#include "ui/labels.h"
#include "ui/palette.h"
#include "ui/screens.h"
#include "ui/text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

static double program_clock()
{
    return (double)xtim_class::microsecs() * 1e-6;
}

double (*MACIBM_frame_clock)() = program_clock;

void APL_HandleWheel(int delta)
{
    mnw.wheel += delta;
}

void MACIBM_load_mxy(int window, int h, int v)
{
    // The drawing stands on the bottom edge of the window (GL's origin), so
    // heights count from there: in a window made taller than asked (a tiling
    // window manager) the clicks land where the drawing moved to.
    int win_w = 0, win_h = 0;
    if (!PLAT_window_size(mnw.win_main, &win_w, &win_h) || win_h <= 0) win_h = mnw.y_res;
    mnw.mouse_x = h / mnw.ui_scale;
    mnw.mouse_y = (win_h - v) / mnw.ui_scale;
    if (mnw.sec_win_up && mnw.sec_mon_inuse && mnw.win_sec && window == 1) {
        mnw.mouse_in_sec = 1;
        mnw.mouse_x = mnw.x_res / mnw.ui_scale + h / mnw.ui_scale;
    } else {
        mnw.mouse_in_sec = 0;
        mnw.mouse_x -= mnw.scr_ox;
        mnw.mouse_y -= mnw.scr_oy;
    }
}

void APL_handlewin(const MACIBM_event& ev)
{
    switch (ev.what) {
    case ev_key_down:
        keys.handle_key(ev);
        mnw.key_held = 1;
        mnw.key_down = 1;
        break;
    case ev_key_up:
        mnw.key_held = 0;
        break;
    case ev_auto_key:
        keys.handle_key(ev);
        mnw.key_down = 1;
        break;
    case ev_mouse_down:
        // A press that came in while the frame waited for events acts where
        // it was made, not where the mouse was when the frame began.
        MACIBM_load_mxy(0, ev.h, ev.v);
        mnw.click = 1;
        MACIBM_handleclick(0);
        break;
    case ev_mouse_up:
        mnw.release = 1;
        break;
    case ev_update:
        // The window was uncovered: the current screen is drawn again, as
        // it stands (what is being typed, the field that has the keyboard,
        // an open menu); opening it anew would forget them.
        if (!mnw.no_update_redraw) REDRAW_ask();
        break;
    case ev_activate:
        // The window became active again: its context current, the desktop's
        // menu bar hidden.
        if (ev.modifiers & ev_mod_active) {
            PLAT_make_current(mnw.win_main, mnw.ctx_main);
            PLAT_menu_bar(0);
        }
        break;
    case ev_wheel:
        APL_HandleWheel(ev.message);
        break;
    case ev_close:
        // Closing the window is the menu's Quit, from the main screen: an
        // open modal screen closes as cancelled first (app_quit_asked), and
        // the quit runs once the main screen is back.
        if (mnw.scr_id == screen_main)
            APP_handlemenu(305);
        else
            app_quit_asked = 1;
        break;
    case ev_quit:
        // The system asks the program to end: it ends at once, in whatever
        // screen, without asking; every modal screen closes as cancelled and
        // nothing unsaved is written.
        app_done = 1;
        break;
    default:
        break;
    }
}

// [SECTION] The frame

// One-shot flags: the interval, the flag and when it was last set.
struct one_shot {
    float interval;
    int xtim_class::*flag;
    float set_at;
};

static one_shot one_shots[10] = {
    {10.0f, &xtim_class::once_10s, 0},   {5.0f, &xtim_class::once_5s, 0},
    {2.0f, &xtim_class::once_2s, 0},     {1.0f, &xtim_class::once_1s, 0},
    {0.5f, &xtim_class::once_500ms, 0},  {0.2f, &xtim_class::once_200ms, 0},
    {0.1f, &xtim_class::once_100ms, 0},  {0.05f, &xtim_class::once_50ms, 0},
    {0.025f, &xtim_class::once_25ms, 0}, {0.01f, &xtim_class::once_10ms, 0},
};

static void report_texture_failures()
{
    const char* see_log = "Please see the log.txt file for a detailed list of missing files.";
    if (tman.has_scene_load_fail()) {
        MACIBM_alert(
            0, "Some scenery textures could not be loaded.",
            "This may be an installation problem or you may have a damaged add-on scenery package.",
            see_log, "", ALERT_warning);
        tman.mute_scene_load_fail();
    }
    if (tman.has_plane_load_fail()) {
        MACIBM_alert(
            0, "Some textures for the aircraft you selected could not be loaded.",
            "This may be an installation problem or you may have a damaged add-on aircrft package.",
            see_log, "", ALERT_warning);
        tman.mute_plane_load_fail();
    }
    if (tman.has_instl_load_fail()) {
        MACIBM_alert(0, "Some textures could not be loaded.",
                     "This may be an installation problem.  Run the installer/updater again to get "
                     "these missing textures.",
                     see_log, "", ALERT_warning);
        tman.mute_instl_load_fail();
    }
}

// One step of a frame period's tuning: every tenth frame the period follows
// the measured time of the last ten frames, by at most a factor of
// 1.5^0.25 a step.
static void tune_period(float now, float* last_time, int* counter, float* period, float* ratio,
                        float lo, float hi)
{
    if ((*counter)++ % 10 != 0) return;
    float r = ((now - *last_time) * 0.1f) / *period;
    if (r < 0.5f) r = 0.5f;
    if (r > 1.5f) r = 1.5f;
    *ratio = r;
    float p = *period * powf(r, 0.25f);
    if (p < lo) p = lo;
    if (p > hi) p = hi;
    *period = p;
    *last_time = now;
}

static void draw_hover_help(float now)
{
    const std::string& help = stls[stls_help_slot];
    if (help.empty() || now - mnw.time_moved <= 1.0f) return;
    const float s = mnw.mouse_in_sec ? (float)mnw.x_res : 0.0f;
    float t = (float)((int)(help.size() / 50) * 10 + 20);
    float b = t + 20;
    if (t < 60) {
        t = 60;
        b = 80;
    }
    if (t > 300) {
        t = 300;
        b = 320;
    }
    float x = mnw.mouse_x - 400;
    if (x > s + 614 - mnw.scr_ox) x = s + 614 - mnw.scr_ox;
    if (x < s + 10 - mnw.scr_ox) x = s + 10 - mnw.scr_ox;
    float y = mnw.mouse_y;
    if (y > 748 - mnw.scr_oy - t) y = 748 - mnw.scr_oy - t;
    if (y < 10 - mnw.scr_oy) y = 10 - mnw.scr_oy;
    BTN_frame2(14, x - 10, y - 10, 420, b, "");
    OGL_string(0x2E, x + 3, y + t - 10, help, 394, 100);
}

// How long an idle frame waits for events, in sixtieths of a second.
constexpr int idle_wait_ticks = 3;

// What the last drawn frame showed of the window and the mouse: a frame
// whose inputs differ from these is drawn.
struct drawn_inputs {
    float mouse_x = 0, mouse_y = 0;
    int mouse_in_sec = 0;
    int scr_id = 0, menu_open = 0, field_active = 0;
    int x_res = 0, y_res = 0;
    float ui_scale = 0;

    bool operator==(const drawn_inputs& o) const
    {
        return mouse_x == o.mouse_x && mouse_y == o.mouse_y && mouse_in_sec == o.mouse_in_sec &&
               scr_id == o.scr_id && menu_open == o.menu_open && field_active == o.field_active &&
               x_res == o.x_res && y_res == o.y_res && ui_scale == o.ui_scale;
    }
};

static drawn_inputs current_inputs()
{
    drawn_inputs d;
    d.mouse_x = mnw.mouse_x;
    d.mouse_y = mnw.mouse_y;
    d.mouse_in_sec = mnw.mouse_in_sec;
    d.scr_id = mnw.scr_id;
    d.menu_open = mnw.menu_open;
    d.field_active = mnw.field_active;
    d.x_res = mnw.x_res;
    d.y_res = mnw.y_res;
    d.ui_scale = mnw.ui_scale;
    return d;
}

int MACIBM_draw_every_frame = 0;

// What the frame loop keeps from one frame to the next.
struct frame_loop_state {
    int win_started = 0;   // the first frame has opened its screen
    int clock_started = 0; // start_time holds the first frame's clock reading
    double start_time = 0; // seconds
    int cntr_FM = 0, cntr_UI = 0;
    float last_time_FM = 0, last_time_UI = 0;
    float mx = 999.0f, my = 999.0f; // the mouse of the last frame
    int did_a_lot_of_work = 0;
    int OS_mouse_showing = 1;
    int drawn_once = 0;     // a frame has been drawn since the start
    drawn_inputs drawn;     // ... with these inputs
    int help_waiting = 0;   // it had hover help that was not shown yet
    int frames_drawn = 0;   // frames drawn and presented since the start
    int frames_in_part = 0; // ... of them drawn in part
    int presents = 0;       // redraw.presents after the last drawn frame's present
    int last_drawn = 1;     // the last frame was drawn
    double drawn_at = -1;   // the clock of the last drawn frame, seconds
    // The last drawn frame handled events: what they changed while it was
    // drawn (a tab clicked after the tabs before it were drawn) shows whole
    // in the next one.
    int drawn_events = 0;
    // The back buffer holds the last drawn frame (presented as a copy).
    int back_holds_last = 0;
    MACIBM_wake wake; // what else ends the next wait for events
};
static frame_loop_state fl;

void MACIBM_wake_on(int fd, short events)
{
    fl.wake.fd = fd;
    fl.wake.events = events;
}

int MACIBM_frames_drawn()
{
    return fl.frames_drawn;
}

int MACIBM_frames_drawn_in_part()
{
    return fl.frames_in_part;
}

void MACIBM_frame_loop_init()
{
    fl = frame_loop_state();
    app_quit_asked = 0;
    for (one_shot& o : one_shots)
        o.set_at = 0;
    REDRAW_init();
    // Times of the old clock mean nothing on the new one.
    xtim.sec_since_start = 0;
    mnw.time_clicked = 0;
    mnw.time_moved = 0;
}

// What a frame draws: nothing, the whole window, or only the part where
// pictures that change inside a box changed.
enum { frame_none = 0, frame_whole = 1, frame_part = 2 };

// Whether this frame is drawn: the first one; one after events, a move of
// the mouse or another screen, window size or text field, and the one after
// a drawn frame with events; every frame while the button is held (drags,
// held arrows) or a movie records, and a modal screen's with no pass of it
// before; when the hover help of the last drawn frame comes due;
// when anything asked for it (REDRAW_ask, or REDRAW_ask_at and a picture
// that moves on from frame to frame, at most 30 times a second) or
// presented a picture of its own. A frame asked for only by pictures that
// change inside a box (REDRAW_ask_at_in, REDRAW_animated_in) is drawn in
// part, inside `box`,
// over the last frame where the back buffer still holds it; one whose
// pictures show nothing otherwise (their boxes empty) is not drawn.
static int frame_due(int events, float now, int box[4], int pass)
{
    // A picture presented since the last drawn frame (a progress line) hides it.
    const bool since = now - fl.drawn_at >= redraw_min_period;
    int only_in = 0, steps_in = 0;
    const int took = REDRAW_take(now, fl.drawn_at, &only_in);
    const bool stepped = since && REDRAW_step_animations(now, 0, &steps_in);
    const bool asked =
        (took && !only_in) || redraw.presents != fl.presents || (stepped && !steps_in);
    if (MACIBM_draw_every_frame || !fl.drawn_once || events > 0 || asked || fl.drawn_events)
        return frame_whole;
    // A frame of a modal screen with no pass before it (pass_none) draws whole.
    const bool ungated = mnw.scr_modal ? pass == pass_none : mnw.scr_id != screen_main;
    if (mnw.held || ungated || qtim.is_recording) return frame_whole;
    if (fl.help_waiting && now - mnw.time_moved > 1.0f) return frame_whole;
    if (!(current_inputs() == fl.drawn)) return frame_whole;
    if (!took && !stepped) return frame_none;
    // Only pictures inside boxes changed: none where the boxes are empty
    // (the window shows them as they are), else the part, over the last
    // frame the back buffer still holds, when the window shows one picture.
    if (mnw.sec_win_up || !REDRAW_areas_box(now, box)) return frame_whole;
    if (box[0] >= box[2] || box[1] >= box[3]) return frame_none;
    return fl.back_holds_last ? frame_part : frame_whole;
}

void MACIBM_event_proc()
{
    int& win_started = fl.win_started;
    double& start_time = fl.start_time;
    int &cntr_FM = fl.cntr_FM, &cntr_UI = fl.cntr_UI;
    float &last_time_FM = fl.last_time_FM, &last_time_UI = fl.last_time_UI;
    float &mx = fl.mx, &my = fl.my;
    int& did_a_lot_of_work = fl.did_a_lot_of_work;
    int& OS_mouse_showing = fl.OS_mouse_showing;

    // 1. One-shot flags, against the previous frame's time.
    float now = xtim.sec_since_start;
    for (one_shot& o : one_shots) {
        xtim.*o.flag = 0;
        if (now > o.set_at + o.interval) {
            xtim.*o.flag = 1;
            o.set_at = now;
        }
    }

    // 2-4. This frame's input starts empty; the first frame opens the screen.
    mnw.key_down = 0;
    mnw.click = 0;
    mnw.release = 0;
    return_hit = 0;
    escape_hit = 0;
    field_active_at_press = -1;
    stls[stls_help_slot].clear();
    if (mnw.scr_id == -1) mnw.scr_id = 0;
    if (!win_started) {
        win_started = 1;
        MACIBM_startwind(mnw.scr_id);
    }

    // What the modal screen's pass before this frame did: this frame
    // presents it when it drew. Its pictures asked as a frame's do.
    const int pass = redraw.pass;
    redraw.pass = pass_none;
    if (pass == pass_drawn) REDRAW_frame_end();

    // 5-8. The mouse as it is now, then every pending event. No second window
    // is ever opened here, so the main window is always the one in front.
    // An idle loop (nothing drawn in the last frame, no background task
    // waiting for its steps) waits longer: an event still ends the wait at
    // once, as does the descriptor a screen asked to wake on, and nothing
    // that changes with time is on screen.
    const bool pending =
        MACIBM_world_hooks.background_pending && MACIBM_world_hooks.background_pending() > 0;
    int wait = mnw.scr_id == screen_alert ? 10 : fl.last_drawn || pending ? 1 : idle_wait_ticks;
    const double asked_at = redraw.due < 0        ? redraw.area_due
                            : redraw.area_due < 0 ? redraw.due
                                                  : std::min(redraw.due, redraw.area_due);
    if (wait == idle_wait_ticks && asked_at >= 0) {
        // A picture asked for a frame at a time: the wait ends by then.
        const double at = std::max(asked_at, fl.drawn_at + redraw_min_period);
        wait = std::min(std::max((int)std::ceil((at - xtim.sec_since_start) * 60.0), 1), wait);
    }
    int h, v;
    MACIBM_get_mouse(&h, &v);
    MACIBM_load_mxy(0, h, v);
    MACIBM_event ev;
    int events = 0;
    // The wait for more events ends with an event that ended the program.
    while (MACIBM_wait_event(&ev, wait, fl.wake)) {
        APL_handlewin(ev);
        ++events;
        if (ev.what == ev_os || app_done) break;
    }
    fl.wake = MACIBM_wake();
    // A close request that a modal screen gave way to: the quit of the main
    // screen, now that it is back.
    if (app_quit_asked && mnw.scr_id == screen_main && !app_done) {
        app_quit_asked = 0;
        APP_handlemenu(305);
        ++events;
    }

    // 9. Texture-load failures, reported on the main screen only.
    if (mnw.scr_id == 0) report_texture_failures();

    // 10. The clock: seconds since the first frame.
    const double reading = MACIBM_frame_clock();
    if (!fl.clock_started) {
        fl.clock_started = 1;
        start_time = reading;
    }
    xtim.sec_since_start = (float)(reading - start_time);
    now = xtim.sec_since_start;

    // 11. Frame-period tuning.
    if (mnw.scr_id == 0 || mnw.sec_mon_inuse)
        tune_period(now, &last_time_FM, &cntr_FM, &xtim.prd_FM, &xtim.rat_FM, 0.0010000999f,
                    0.05263158f);
    else
        last_time_FM = now;
    if (mnw.scr_id >= screen_alert && mnw.scr_id <= screen_save_panel)
        last_time_UI = now;
    else
        tune_period(now, &last_time_UI, &cntr_UI, &xtim.prd_UI, &xtim.rat_UI, 0.0001f, 0.1f);

    // 12. Click state, against the previous press.
    mnw.held_long = mnw.held && now > mnw.time_clicked + 0.25f;
    mnw.click_double = mnw.click && now < mnw.time_clicked + 0.25f;
    mnw.click_quick = mnw.release && now < mnw.time_clicked + 0.25f;
    if (mnw.click) {
        mnw.held = 1;
        field_active_at_press = mnw.field_active;
        mnw.field_active = -1;
        mnw.time_clicked = now;
        mnw.time_moved = now;
    }
    if (mnw.release) {
        mnw.held_long = 0;
        mnw.held = 0;
    }

    // 13. Movement.
    if (fabsf(mx - mnw.mouse_x) > 0.5f || fabsf(my - mnw.mouse_y) > 0.5f) mnw.time_moved = now;
    mx = mnw.mouse_x;
    my = mnw.mouse_y;

    // 14. Blink colours, 0.4 to 1.0.
    const float blink = sinf(20.0f * now) * 0.3f + 0.7f;
    colr.assign(colr_blink_first, blink, blink, blink);
    colr.assign(colr_blink_first + 1, blink, 0.3f * blink, 0.3f * blink);
    colr.assign(colr_blink_first + 2, 0.3f * blink, 0.3f * blink, blink);
    colr.assign(colr_blink_first + 3, 0.2f * blink, 0.8f * blink, 0.2f * blink);
    colr.assign(colr_blink_last, 0.7f * blink, 0.7f * blink, 0.2f * blink);
    mnw.blink = blink;
    mnw.cursor_hidden = 0;

    // 15. Menu tracking: with a menu open, moving over another bar title
    // opens that one.
    if (mnw.menu_open >= 0) {
        const int n = (int)menu.size() < menu_popup ? (int)menu.size() : menu_popup;
        for (int i = 0; i < n; ++i) {
            const menu_struct& m = menu[i];
            if (m.parent != -1 || i == mnw.menu_open || m.title.empty()) continue;
            if (mnw.mouse_x >= m.rect.x1 && mnw.mouse_x <= m.rect.x2 && mnw.mouse_y >= m.rect.y1 &&
                mnw.mouse_y <= m.rect.y2)
                MACIBM_handleclick(0);
        }
    }

    // 16-18. The application's screen, the menus and the hover help, when
    // anything that feeds them changed since the last drawn frame: the
    // window keeps showing that frame otherwise.
    int part[4];
    int due = frame_due(events, now, part, pass);
    // A modal screen's pass is drawn whole, before the frame that presents
    // it: what this frame decides is whether the next pass draws, and the
    // pass drawn before it is presented.
    const bool gated = mnw.scr_modal && pass != pass_none;
    if (gated) {
        if (due != frame_none) {
            redraw.pass_due = 1;
            fl.drawn_once = 1;
            fl.drawn = current_inputs(); // what the next pass sees
            fl.help_waiting = 0;         // a modal screen shows no hover help
            fl.drawn_events = events > 0;
            fl.drawn_at = now;
        }
        due = pass == pass_drawn ? frame_whole : frame_none;
    }
    // A frame whose events ended the program draws nothing: no one would
    // see it.
    const bool draw = due != frame_none && !app_done;
    if (draw && gated) {
        // Over the pass: the menus (the panel's folder pop-up).
        MACIBM_draw_menus();
        if (redraw.torn) REDRAW_ask();
    } else if (draw) {
        REDRAW_frame_begin();
        // The back buffer holds the last frame: this one inside the part.
        if (due == frame_part) OGL_frame_clip(part);
        if (!mnw.scr_modal) {
            APP_update();
            xtim.first_frame = 0;
        }
        MACIBM_draw_menus();
        draw_hover_help(now);
        fl.drawn_once = 1;
        fl.drawn = current_inputs();
        fl.help_waiting = !stls[stls_help_slot].empty() && now - mnw.time_moved <= 1.0f;
        if (due == frame_part) OGL_frame_clip(nullptr);
        REDRAW_frame_end();
        // A picture presented while the frame was drawn took what was drawn
        // before it from the window's buffer: the next frame is drawn whole.
        if (redraw.torn) REDRAW_ask();
        fl.drawn_events = events > 0;
        fl.drawn_at = now;
    } else {
        // The pictures that move on from frame to frame move as drawing this
        // frame would have moved them.
        REDRAW_step_animations(now, 1);
    }

    // 19. The cursor hides after 10 s without a move; hide and show stay
    // balanced.
    if (now - mnw.time_moved > 10.0f) mnw.cursor_hidden = 1;
    if (mnw.cursor_hidden && OS_mouse_showing) {
        MACIBM_show_cursor(0);
        OS_mouse_showing = 0;
    } else if (!mnw.cursor_hidden && !OS_mouse_showing) {
        MACIBM_show_cursor(1);
        OS_mouse_showing = 1;
    }

    // 20-21. Present the frame and count the frame.
    if (draw) {
        // While pictures that change inside boxes are on screen, a frame is
        // presented as a copy that leaves the back buffer holding it, for a
        // next frame drawn in part; otherwise swapped.
        const bool keep = REDRAW_has_areas() && !redraw.torn && !mnw.sec_win_up;
        fl.back_holds_last = keep && OGL_sbuf_box(due == frame_part ? part : nullptr);
        if (!fl.back_holds_last) OGL_sbuf();
        ++fl.frames_drawn;
        fl.frames_in_part += due == frame_part;
        fl.presents = redraw.presents;
    }
    fl.last_drawn = draw;
    ++xtim.frame_count;
    UTL_stat::reset_stats(UTL_stat_per_frame);

    // 22. One step of background work: every frame, or every 0.2 s while
    // the steps report much work; none while an alert is up.
    if ((did_a_lot_of_work == 0 || xtim.once_200ms) && mnw.scr_id != screen_alert) {
        did_a_lot_of_work =
            MACIBM_world_hooks.background_work ? MACIBM_world_hooks.background_work() : 0;
    }

    // 23. The movie being recorded gets this frame.
    if (qtim.is_recording) qtim.mov_addframe();
}
