#include "ui/text_entry.h"

#include "foundation/alert.h"
#include "foundation/globals.h"
#include "foundation/redraw.h"
#include "foundation/strutil.h"
#include "foundation/xtime.h"
#include "foundation/window_state.h"
#include "ui/draw2d.h"
#include "ui/labels.h"
#include "ui/layout_log.h"
#include "ui/text.h"
#include "ui/widget_common.h"

#include <algorithm>
#include <cstring>

int BTN_enterstring(float x, float y, std::string* text, int max_chars, int field,
                    std::string label, int keep_text, int no_leading_blank)
{
    BTN_layout_scope control("text field");
    std::string name, unit, help;
    BTN_expand_label(label, &name, &unit, &help);
    const float m = (float)max_chars;
    BTN_layout_box_at(x - 2, y - 4, x + 6 * m + 8, y + 10);

    BTN_frame1(9, x + 3 * m - 2, y + 3, 6 * m + 10, 0);
    BTN_util_draw_label(x - 12, y, 0, name, 0);
    BTN_util_draw_label(x + 6 * m + 6, y, 2, unit, 0);
    // A text longer than the field shows its start, or its end (where the
    // typing goes) while the field is active.
    const float room = 6 * m;
    const std::string shown =
        mnw.field_active == field ? OGL_fit_string_end(*text, room) : OGL_fit_string(*text, room);
    OGL_string(44, x, y, shown, OGL_nowrap, 100);

    if (BTN_mouse_in(x, x + 6 * m, y, y + 8)) {
        BTN_set_help(help);
        if (mnw.click && mnw.field_active != field) {
            if (field_active_at_press == field) {
                // The frame loop took the keyboard from every field at the
                // press; the field that had it takes it back, text kept.
                mnw.field_active = field;
            } else if (keep_text) {
                // The same for a field that keeps its text: the buffer starts
                // from the text, so that typing goes on at its end.
                mnw.field_active = field;
                stl_input = *text;
            } else {
                mnw.field_active = field;
                text->clear();
                stl_input.clear();
                return 1;
            }
        }
    }
    if (mnw.field_active != field) return 0;

    const float cx = x + 1 + OGL_strwidth(OGL_fit_string_end(*text, room));
    BTN_caret(cx, y - 0.5f, y + 6.5f);
    // A blank typed first is not taken: the caret stands at the end, so a
    // blank can lead only a text that was empty.
    if (no_leading_blank) stl_input.erase(0, stl_input.find_first_not_of(" \t"));
    // Characters, not bytes: a letter typed is never cut in two. A kept
    // text longer than the field (read from a file) loses nothing to the
    // cut: only what is typed past the longer of the two is dropped.
    size_t limit = max_chars < 0 ? 0 : (size_t)max_chars;
    if (keep_text) limit = std::max(limit, utf8_length(*text));
    utf8_cut(&stl_input, limit);
    const int changed = keep_text && stl_input != *text;
    *text = stl_input;
    return changed;
}

void BTN_copy_to_chars(const std::string& s, char* out)
{
    if (s.size() > 499) MACIBM_alert(0, "String too long!", s, "", "", ALERT_fatal);
    memcpy(out, s.c_str(), s.size() + 1);
}

int BTN_enterstring(float x, float y, char* text, int max_chars, int field, std::string label)
{
    std::string s = text;
    const int result = BTN_enterstring(x, y, &s, max_chars, field, label);
    BTN_copy_to_chars(s, text);
    return result;
}
