#include "ui/screens.h"

#include "foundation/globals.h"
#include "foundation/redraw.h"
#include "foundation/window_state.h"
#include "ui/draw2d.h"
#include "ui/interface_space.h"
#include "ui/menu_table.h"

#include <cmath>

int plot_init_lights = 0;

// Title text index and frame of the modal sub-screens.
struct screen_frame {
    int screen;
    int title; // language text index; its text is in slot title + 1
    float dx, dy;
};
static const screen_frame sub_screens[] = {
    {screen_about, 612, 500, 300},         {screen_alert, 600, 400, 230},
    {screen_save_question, 601, 300, 166}, {screen_bar, 601, 700, 146},
    {screen_open_panel, 613, 341, 484},    {screen_save_panel, 613, 341, 484},
};

void MACIBM_startwind(int screen)
{
    plot_init_lights = 1;
    OGL_viewport(viewport_2d, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1.0f);
    stl_input.clear();

    mnw.scr_modal = 0;
    mnw.scr_dx = (float)mnw.x_res;
    mnw.scr_dy = (float)mnw.y_res;
    for (const screen_frame& f : sub_screens) {
        if (f.screen != screen) continue;
        stls[0] = stls[f.title + 1];
        mnw.scr_modal = 1;
        mnw.scr_dx = f.dx;
        mnw.scr_dy = f.dy;
    }
    mnw.scr_id = screen;
    REDRAW_pass_ask(); // a modal screen's first pass draws
    mnw.menu_open = -1;
    mnw.field_active = -1;

    // Centre the frame, rounding halves away from zero. A frame taller than
    // the window keeps its bottom edge on the window's bottom; one wider
    // than the window stays centred.
    const float s = mnw.ui_scale;
    mnw.scr_ox = std::round((mnw.x_res - s * mnw.scr_dx) / 2) / s;
    mnw.scr_oy = std::round((mnw.y_res - s * mnw.scr_dy) / 2) / s;
    if (mnw.scr_oy < 0) mnw.scr_oy = 0;

    mnw.wheel = 0;
    mnw.held = 0;
    mnw.click = 0;
    // An Escape was meant for the screen that was up: the one opening (the
    // screen a cancelled panel or question goes back to) doesn't take it.
    escape_hit = 0;

    // Any list pop-up (the last menu slot) closes.
    if (menu.size() > 1519) menu[1519].rect = {-1, -1, -1, -1};

    // "Resources:bitmaps:intro.png" becomes the start screen's background.
    if (screen == screen_start) OGL_make_back_tex();
}
