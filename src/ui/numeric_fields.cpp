#include "ui/numeric_fields.h"

#include "foundation/window_state.h"
#include "ui/labels.h"
#include "ui/layout_log.h"
#include "ui/text.h"
#include "ui/widget_common.h"

#include <climits>
#include <cmath>

namespace
{

// Body, label, unit and number: what a field shows besides its arrows.
void draw_field(float x, float y, float value, int digits, int decimals, const std::string& name,
                const std::string& unit, bool arrows)
{
    BTN_layout_scope control("number field");
    const float d = (float)digits;
    if (arrows)
        BTN_util_draw_boxed_button(x + 5 * d - 1, y + 3, 10 * d + 15, 2, digits);
    else
        BTN_frame1(9, x + 5 * d - 1, y + 3, 10 * d + 15, 0);
    BTN_util_draw_label(x - 12, y, 0, name, 0);
    BTN_util_draw_label(x + 10 * d + 12, y, 2, unit, 0);
    OGL_number(44, x + 4, y, value, digits, decimals, 102);
}

// An int from a whole float, kept within the int range.
int to_int(float f)
{
    if (f >= 2147483520.0f) return INT_MAX;
    if (f <= (float)INT_MIN) return INT_MIN;
    return (int)f;
}

// The value a field shows for v: clamped to lo..hi, then rounded to the
// decimals with halves away from zero (so rounding may pass hi by a step).
float shown_value(float v, int decimals, float lo, float hi)
{
    if (v < lo) v = lo;
    if (v > hi) v = hi;
    const float scale = powf(10.0f, (float)decimals);
    const float s = v * scale;
    return (s >= 0 ? truncf(s + 0.5f) : truncf(s - 0.5f)) / scale;
}

} // namespace

int BTN_flt_range(float x, float y, float* value, int digits, int decimals, float lo, float hi,
                  std::string label)
{
    std::string name, unit, help;
    BTN_expand_label(label, &name, &unit, &help);
    const float right = x + 10 * (float)digits;

    // The variable is only written by a click: a value no click touched keeps
    // every digit it was read with, however far outside the field it lies.
    float shown = shown_value(*value, decimals, lo, hi);
    int result = 0;
    if (mnw.menu_open == -1 && BTN_mouse_in(x, right, y - 18, y + 24)) {
        if (BTN_mouse_in(x, right, y - 2, y + 8)) BTN_set_help(help);
        if (mnw.click) {
            float place = powf(10.0f, (float)(digits - 1)) / powf(10.0f, (float)decimals);
            const int cells = digits < 10 ? digits : 10;
            for (int k = 0; k < cells; ++k, place /= 10.0f) {
                const float cx = x + 10 * (float)k;
                if (mnw.mouse_x < cx || mnw.mouse_x > cx + 10) continue;
                // The step edits the variable itself, then clamps and rounds:
                // a value above the range steps down to the upper bound.
                shown =
                    shown_value(*value + (mnw.mouse_y >= y + 3 ? place : -place), decimals, lo, hi);
                *value = shown;
                result = 1;
                // A click on the edge two cells share steps the left one.
                break;
            }
        }
    }

    draw_field(x, y, shown, digits, decimals, name, unit, true);
    return result;
}

float BTN_digit_max(int digits, int decimals)
{
    static const double nines[10] = {9.0,     9.9,      9.99,      9.999,      9.9999,
                                     9.99999, 9.999999, 9.9999999, 9.99999999, 9.999999999};
    const float top = powf(10.0f, (float)(digits - 1)) / powf(10.0f, (float)decimals);
    if (digits < 1 || digits > 10) return powf(10.0f, (float)(digits - 1));
    return (float)((double)top * nines[digits - 1]);
}

int BTN_flt(float x, float y, float* value, int digits, int decimals, int is_signed,
            std::string label)
{
    const float hi = BTN_digit_max(digits, decimals);
    return BTN_flt_range(x, y, value, digits, decimals, is_signed ? -hi : 0, hi, label);
}

int BTN_dob_range(float x, float y, double* value, int digits, int decimals, float lo, float hi,
                  std::string label)
{
    float copy = (float)*value;
    const int result = BTN_flt_range(x, y, &copy, digits, decimals, lo, hi, label);
    if (result) *value = copy;
    return result;
}

int BTN_int_range(float x, float y, int* value, int digits, float lo, float hi, std::string label)
{
    float copy = (float)*value;
    const int result = BTN_flt_range(x, y, &copy, digits, 0, lo, hi, label);
    if (result) *value = to_int(copy);
    return result;
}

int BTN_int(float x, float y, int* value, int digits, int is_signed, std::string label)
{
    const float hi = BTN_digit_max(digits, 0);
    return BTN_int_range(x, y, value, digits, is_signed ? -hi : 0, hi, label);
}

int BTN_fltij(float i, float j, float* value, int digits, int decimals, int is_signed,
              std::string label)
{
    return BTN_flt(75 * (i + 1) - 10 * (float)digits, 50 * j + 25, value, digits, decimals,
                   is_signed, label);
}

int BTN_flt_rangeij(float i, float j, float* value, int digits, int decimals, float lo, float hi,
                    std::string label)
{
    return BTN_flt_range(75 * (i + 1) - 10 * (float)digits, 50 * j + 25, value, digits, decimals,
                         lo, hi, label);
}

void BTN_display_number(float x, float y, float value, int digits, int decimals,
                        const std::string& label)
{
    std::string name, unit, help;
    BTN_expand_label(label, &name, &unit, &help);
    draw_field(x, y, value, digits, decimals, name, unit, false);
}
