/*
 * Draws push buttons, check boxes and radio boxes and tests for a click in the same call,
 * returning 1 when one lands. The caller owns the state; the typed variants copy it into an int,
 * run BTN_bool on the copy and write the outcome back. Clicks count only while mnw.menu_open is
 * -1.
 */
#include "ui/buttons.h"

#include "foundation/window_state.h"
#include "ui/atlas_cells.h"
#include "ui/interface_space.h"
#include "ui/labels.h"
#include "ui/layout_log.h"
#include "ui/text.h"
#include "ui/widget_common.h"

// Only the name part of the expanded label counts; 21 is the margin of both ends together, so a
// name 60 wide gives 81.
float BTN_action_width(const std::string& label)
{
    std::string name, unit, help;
    BTN_expand_label(label, &name, &unit, &help);
    return OGL_strwidth(name) + 21;
}

int BTN_action(float x, float y, float width, int active, int press_mode, std::string label)
{
    BTN_layout_scope control("button");
    std::string name, unit, help;
    BTN_expand_label(label, &name, &unit, &help);
    const float t = OGL_strwidth(name);
    const float w = width > 0 ? width : BTN_action_width(label);
    BTN_layout_box_at(x - w / 2, y - 10, x + w / 2, y + 10);

    BTN_frame1(2, x, y, w, 0);
    if (active) BTN_frame1(3, x, y, w, 0);
    BTN_util_draw_label(x - t / 2, y - 4, 1, name, press_mode == 2 && active);

    if (mnw.menu_open == -1 && mnw.click && BTN_mouse_in(x - w / 2, x + w / 2, y - 10, y + 10)) {
        // An active button already shows the lit frame. Otherwise that frame goes over the plain
        // one, and the label is drawn again on top of it.
        if (!active && press_mode) {
            // Show the pressed button before the caller's command runs: it
            // may open a modal screen or load files for a while.
            BTN_frame1(3, x, y, w, 0);
            BTN_util_draw_label(x - t / 2, y - 4, 1, name, 0);
            OGL_sbuf();
        }
        return 1;
    }
    return 0;
}

int BTN_bool(float x, float y, int* flag, std::string label, int look)
{
    BTN_layout_scope control("toggle");
    BTN_layout_box_at(x - 8, y - 4, x + 8, y + 12);
    std::string name, unit, help;
    BTN_expand_label(label, &name, &unit, &help);

    BTN_piece(look ? ATL_RADIO_BOX : ATL_CHECK_BOX, x, y + 4, 0);
    if (*flag) BTN_piece(look ? ATL_RADIO_MARK : ATL_CHECK_MARK, x, y + 4, 0);
    BTN_util_draw_label(x - 12, y, 0, name, 0);
    BTN_util_draw_label(x + 12, y, 2, unit, 0);

    if (mnw.menu_open == -1 && BTN_mouse_in(x - 8, x + 8, y - 4, y + 12)) {
        BTN_set_help(help);
        // The box was drawn above with the old value, so the change shows at the next call. Any
        // non-zero flag counts as on and turns to 0.
        if (mnw.click) {
            *flag = *flag == 0 ? 1 : 0;
            return 1;
        }
    }
    return 0;
}

int BTN_xbol(float x, float y, bool* flag, std::string label)
{
    int copy = *flag ? 1 : 0;
    const int result = BTN_bool(x, y, &copy, label, 0);
    *flag = copy != 0;
    return result;
}

int BTN_xchr(float x, float y, char* flag, std::string label)
{
    // Copies the value itself, not just on or off, so a 5 stays 5 until a click makes it 0.
    int copy = *flag;
    const int result = BTN_bool(x, y, &copy, label, 0);
    *flag = (char)(copy & 0xFF);
    return result;
}

int BTN_xbyt(float x, float y, unsigned char* flag, std::string label)
{
    int copy = *flag;
    const int result = BTN_bool(x, y, &copy, label, 0);
    *flag = (unsigned char)(copy & 0xFF);
    return result;
}

int BTN_is_int(float x, float y, int* group, int value, std::string label)
{
    int copy = *group == value ? 1 : 0;
    const int result = BTN_bool(x, y, &copy, label, 1);
    // A click on the choice already set turns copy to 0 and leaves the group alone, so a choice
    // stays selected, yet the result is 1. With *group 2, a click on value 3 stores 3.
    if (copy) *group = value;
    return result;
}
