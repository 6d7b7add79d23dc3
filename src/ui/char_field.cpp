/*
 * Draws a row of characters and, on a click, turns the byte under the mouse into its position in
 * the set, moves it one place and writes the symbol back into the caller's buffer.
 */
#include "ui/char_field.h"

#include "foundation/window_state.h"
#include "ui/labels.h"
#include "ui/layout_log.h"
#include "ui/text.h"
#include "ui/widget_common.h"

int BTN_char_code(char c)
{
    if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
    if (c == ' ') return 0;
    if (c >= '0' && c <= '9') return 1 + (c - '0');
    if (c >= 'A' && c <= 'Z') return 11 + (c - 'A');
    if (c == '-') return 37;
    return 1;
}

char BTN_char_symbol(int code)
{
    code %= BTN_char_symbols;
    // The remainder keeps the sign of code: stepping back from a space gives -1, which becomes 37,
    // the dash.
    if (code < 0) code += BTN_char_symbols;
    if (code == 0) return ' ';
    if (code <= 10) return (char)('0' + code - 1);
    if (code <= 36) return (char)('A' + code - 11);
    return '-';
}

void BTN_chars(float x, float y, char* text, int n, std::string label)
{
    BTN_layout_scope control("character field");
    std::string name, unit, help;
    BTN_expand_label(label, &name, &unit, &help);

    BTN_util_draw_boxed_button(x + 5 * (float)n + 1, y + 3, 10 * (float)n + 11, 0, n);
    BTN_util_draw_label(x - 6, y, 0, name, 0);

    for (int i = 0; i < n; ++i) {
        const float cx = x + 10 * (float)i;
        // A zero byte draws nothing, yet its cell still takes clicks: it counts as '0', so a
        // forward step stores '1'.
        if (text[i]) OGL_string(44, cx + 3, y, std::string(1, text[i]), OGL_nowrap, 100);
        if (BTN_mouse_in(cx, cx + 10, y - 2, y + 8)) BTN_set_help(help);
        if (mnw.click && BTN_mouse_in(cx, cx + 10, y - 18, y + 24)) {
            const int step = mnw.mouse_y < y + 3 ? 1 : -1;
            text[i] = BTN_char_symbol(BTN_char_code(text[i]) + step);
        }
    }
}
