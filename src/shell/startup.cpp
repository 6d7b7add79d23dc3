/*
 * Runs start-up, the loading screen and finish-up. Start-up installs the hooks and reads the
 * command line and display preferences, then makes the GL context, loads the interface picture and
 * takes the palette from its pixels before the first screen opens. Loading code reports through
 * the progress screen, which also takes in waiting events so that a quit can be noticed during a
 * load. Finish-up writes the settings while the world they are read from is still loaded, and only
 * then gives up world, display mode and windows.
 */
#include "shell/startup.h"

#include "foundation/alert.h"
#include "foundation/cmdline.h"
#include "foundation/filesys.h"
#include "foundation/globals.h"
#include "foundation/thread.h"
#include "foundation/window_state.h"
#include "gfx/extensions.h"
#include "gfx/texture_manager.h"
#include "platform/install.h"
#include "platform/sdl_window.h"
#include "platform/system_alert.h"
#include "shell/alert_screen.h"
#include "shell/app_hooks.h"
#include "shell/frame_loop.h"
#include "shell/language.h"
#include "shell/menus.h"
#include "shell/prefs.h"
#include "shell/screen.h"
#include "ui/draw2d.h"
#include "ui/file_panel.h"
#include "ui/interface_space.h"
#include "ui/labels.h"
#include "ui/palette.h"
#include "ui/screens.h"
#include "ui/text.h"

#include <algorithm>

// Each entry is a palette index and the x, y of the pixel that holds its colour. Index 0x26 has no
// pixel here; MACIBM_interface_colors works it out.
const MACIBM_swatch interface_swatches[interface_swatch_count] = {
    {0x21, 319, 155}, {0x22, 319, 147}, {0x23, 319, 139}, {0x24, 319, 131}, {0x25, 319, 123},
    {0x27, 319, 115}, {0x28, 319, 107}, {0x29, 319, 99},  {0x2a, 319, 91},  {0x2c, 319, 83},
    {0x2d, 319, 75},  {0x2e, 319, 67},  {0x2b, 395, 115},
};

// The picture must be 512 pixels wide with 4 bytes per pixel: the swatch at 319, 155 is read at
// byte (155 * 512 + 319) * 4 = 318716. Alpha is not used.
void MACIBM_interface_colors(const unsigned char* rgba, MACIBM_color out[interface_color_count])
{
    float c22[3] = {0, 0, 0}, c25[3] = {0, 0, 0};
    for (int i = 0; i < interface_swatch_count; ++i) {
        const MACIBM_swatch& s = interface_swatches[i];
        const unsigned char* p = rgba + ((size_t)s.y * 512 + (size_t)s.x) * 4;
        out[i] = {s.index, p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
        // Remembers the two neighbours that 0x26 is mixed from once the loop is done.
        float* keep = s.index == 0x22 ? c22 : s.index == 0x25 ? c25 : nullptr;
        if (keep) {
            keep[0] = out[i].r;
            keep[1] = out[i].g;
            keep[2] = out[i].b;
        }
    }
    // The last slot is the midpoint of 0x22 and 0x25: reds of 0.2 and 0.6 give 0.4.
    out[interface_swatch_count] = {0x26, (c22[0] + c25[0]) / 2, (c22[1] + c25[1]) / 2,
                                   (c22[2] + c25[2]) / 2};
}

// A hook may be null, so callers test each pointer before using it.
MACIBM_world_hooks_t MACIBM_world_hooks;

// A full start-up runs this twice, here from MACIBM_init and again from MACIBM_init_window; these
// are plain assignments, so the repeat changes nothing.
void MACIBM_install_hooks()
{
    MACIBM_hooks.message_box = PLAT_message_box;
    MACIBM_hooks.alert_screen = MACIBM_alert_screen;
    MACIBM_hooks.finishup = MACIBM_finishup;
    MACIBM_hooks.show_init = MACIBM_show_init;
    BTN_opensave_frame = MACIBM_event_proc;
}

void MACIBM_init(int argc, char const* const* argv)
{
    MACIBM_init_process();
    filesys_reset();
    MACIBM_install_hooks();
    PLAT_init();
    PLAT_flush_events();
    PLAT_arrow_cursor();
    MACIBM_init_install();
    MACIBM_init_window(argc, argv);
}

void MACIBM_init_window(int argc, char const* const* argv)
{
    MACIBM_install_hooks();
    MACIBM_frame_loop_init();
    // Must precede MACIBM_make_context, which looks for "--force_run" when it meets a software
    // renderer.
    cmdline.init_unix(argc, argv);
    THREAD_init();

    // Defaults go in before the read, because a key missing from the preferences file leaves its
    // variable as it was.
    mnw.lang = -1;
    mnw.x_res_req = 1024;
    mnw.y_res_req = 768;
    mnw.col_res_req = 32;
    mnw.tex_res = 5;
    pref.IO_set(pref_op_display, 0);

    // Takes the display's size, from which MACIBM_make_context chooses between a movable window
    // and a borderless box.
    MACIBM_setres(1);
    if (!MACIBM_make_context(0))
        MACIBM_alert(0,
                     "I could not set up the graphics for Aviorne! I hope your monitor is at "
                     "1024x768 or higher! It must be!",
                     "You do not meet the system requirements or you do not have OpenGL drivers "
                     "or you entered a bad resolution in Aviorne!",
                     "You need at least 256 meg of RAM, 16 meg of VRAM, and OpenGl drivers for "
                     "your 3-D accelerator card!",
                     "If you reset the resolution, you can try launching Aviorne again, since I "
                     "am resetting Aviorne to default resolution now.",
                     ALERT_fatal);

    OGL_pix_specs(0);
    glExt.init_extensions();

    tman.load_texture(tex_fail_quiet, tex_slot_placeholder, 0x201, tex_load_now,
                      "Resources:bitmaps:blank.png");
    if (!tman.load_texture(tex_fail_quiet, 375, 0x382, tex_load_now,
                           "Resources:bitmaps:interface.png"))
        MACIBM_alert(0, "I cannot open the graphics interface file!",
                     "It seems that you have moved Aviorne out of the Q-System folder!",
                     "NO! NO! Create a shortcut if you want, but do not move the Aviorne "
                     "application itself out of the Q-System folder that it came in!",
                     "", ALERT_fatal);

    // The loader has left the interface picture decoded in scratch_array.
    MACIBM_color colors[interface_color_count];
    // Has to run before another load can replace the picture in scratch_array.
    MACIBM_interface_colors(scratch_array, colors);
    for (const MACIBM_color& c : colors)
        colr.assign(c.index, c.r, c.g, c.b);

    MACIBM_clear_menus(1);

    MACIBM_startwind(screen_start);
    mnw.lang = 0;
    ogl_inited = 1;

    MACIBM_setupforlang();

    MACIBM_show_init("Will init plugins.", nullptr);
    MACIBM_show_init("Starting application.", nullptr);
}

// Without a fraction, each call moves the bar on by a hundredth: the first gives 0, raised to
// 0.02, and the 51st gives 0.5. The count is never reset, so a later start-up in the same process
// carries on from it.
float MACIBM_show_init_fraction(float* fraction)
{
    static int counter_now = 0;
    const float f = fraction ? *fraction : (float)counter_now++ / 100;
    return std::min(1.0f, std::max(0.02f, f));
}

// While plot_init_lights is zero nothing is drawn, the progress count stands still and no events
// are taken in.
void MACIBM_show_init(std::string const& message, float* fraction)
{
    if (!plot_init_lights) return;
    MACIBM_draw_init(message, fraction);
    OGL_sbuf();
    // The events of the window and the user made during the load wait in
    // the program's queue for the first frame after it.
    PLAT_take_in_events();
}

int MACIBM_quit_waiting()
{
    if (app_done) return 1;
    const int waiting = PLAT_quit_waiting();
    // The close request is the menu's Quit, which may ask about unsaved
    // changes and be cancelled: then the program goes on and needs what it
    // was loading.
    return waiting == plat_quit_system || (waiting == plat_quit_close && !APP_quit_asks());
}

// Events are taken in first, so a quit made since the last look is counted.
int MACIBM_quit_taken_in()
{
    PLAT_take_in_events();
    return MACIBM_quit_waiting();
}

void MACIBM_draw_init(std::string const& message, float* fraction)
{
    const float x0 = mnw.lay_x0, ox = mnw.scr_ox, oy = mnw.scr_oy;

    if (mnw.scr_id == screen_start)
        OGL_plot_back_tex();
    else
        OGL_plot_back_col();
    BTN_frame2(15, x0 + 10 - ox, 31 - oy, 320, 200, "");
    OGL_string(0x30, x0 + 22 - ox, 210 - oy, "Aviorne 8.50", 300, 100);

    // The bar across the layout, filled to the fraction.
    const float f = MACIBM_show_init_fraction(fraction);
    const float left = x0 + 8, right = x0 + 1016, fill = left + f * (right - left);
    // The frames take a centre and a width: at fraction 0.5 the fill is 504 of 1008 units wide,
    // centred 252 from the left end.
    BTN_frame1(4, (left + right) / 2 - ox, 15 - oy, right - left, 0);
    BTN_frame1(5, (left + fill) / 2 - ox, 15 - oy, fill - left, 0);

    OGL_string(0x3C, x0 + 22 - ox, 60 - oy, message, 300, 100);
}

// The finish-up's saving: the settings, unless "--fps_test", then the
// worker threads stopped.
static void finish_saving()
{
    if (!cmdline.has_option("--fps_test")) pref.IO_set(pref_op_settings, 1);
    THREAD_shutdown();
}

void MACIBM_finishup(int save)
{
    // Comes before the world is unloaded, since the settings read the reference point and map view
    // through its hooks.
    if (save) finish_saving();
    if (MACIBM_world_hooks.unload_world) MACIBM_world_hooks.unload_world();
    MACIBM_setres(0);
    // The second window's context shares objects with the main one, so it goes first.
    if (mnw.sec_win_up) MACIBM_nuke_context(1);
    MACIBM_nuke_context(0);
    xer.close();
    PLAT_menu_bar(1);
    PLAT_flush_events();
    MACIBM_frame_loop_init();
}

// Always saves, and leaves the world and the windows to the end of the process.
void MACIBM_finishup_and_exit()
{
    finish_saving();
    MACIBM_setres(0);
    xer.close();
    PLAT_menu_bar(1);
    MACIBM_end_process(0);
}

void IBM_turnoff() {}
