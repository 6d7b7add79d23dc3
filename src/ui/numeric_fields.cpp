#include "ui/numeric_fields.h"

#include "foundation/window_state.h"
#include "ui/labels.h"
#include "ui/layout_log.h"
#include "ui/text.h"
#include "ui/widget_common.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <vector>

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

// An int from a whole number, kept within the int range.
int to_int(double f)
{
    if (f >= (double)INT_MAX) return INT_MAX;
    if (f <= (double)INT_MIN) return INT_MIN;
    return (int)f;
}

// The nearest whole number, halves away from zero.
double half_away(double s)
{
    return s >= 0 ? trunc(s + 0.5) : trunc(s - 0.5);
}

// A value as a whole count of the last decimal's steps: 2.46 with 1 decimal
// is 25.
double decimal_steps(double v, int decimals)
{
    return half_away(v * pow(10.0, (double)decimals));
}

// The nearest float to steps / 10^decimals: both are whole floats (10^10 and
// every count of up to 24 bits), so one float division rounds it exactly.
float steps_float(double steps, int decimals)
{
    return (float)steps / powf(10.0f, (float)decimals);
}

// The drawings of the group that is open (BTN_field_group), in call order:
// its fields' and those given to BTN_group_draw.
std::vector<std::function<void()>> group_draws;
bool group_open = false;

// One frame of a field bound to the held value v (a float's, a double's or
// an int's value, exactly): the hover help, a click, the drawing. The field
// shows v itself, rounded to its decimals, also outside lo..hi: it never
// shows a number it does not hold. A click steps that shown number by its
// cell's place and keeps the result within lo..hi, or, for a value outside
// them, no farther from them than v lies (2.2 in a field up to 2 steps down
// to 2.19, and not up); a step that can't move leaves v as it is. Returns 1
// on a click in a cell; *steps then holds the stepped value as a count of
// the last decimal's steps, and *moved says whether it differs from v.
int field_frame(float x, float y, double v, int digits, int decimals, float lo, float hi,
                const std::string& label, bool* moved, double* steps,
                const std::function<double()>& held)
{
    std::string name, unit, help;
    BTN_expand_label(label, &name, &unit, &help);
    const float right = x + 10 * (float)digits;

    *moved = false;
    *steps = decimal_steps(v, decimals);
    int result = 0;
    if (mnw.menu_open == -1 && BTN_mouse_in(x, right, y - 18, y + 24)) {
        if (BTN_mouse_in(x, right, y - 2, y + 8)) BTN_set_help(help);
        if (mnw.click) {
            const int cells = digits < 10 ? digits : 10;
            for (int k = 0; k < cells; ++k) {
                const float cx = x + 10 * (float)k;
                if (mnw.mouse_x < cx || mnw.mouse_x > cx + 10) continue;
                // All in steps of the last decimal: cell k is worth
                // 10^(digits - 1 - k) of them.
                const double scale = pow(10.0, (double)decimals);
                const double place = pow(10.0, (double)(digits - 1 - k));
                const double held = v * scale;
                const double t = std::min(std::max(*steps + (mnw.mouse_y >= y + 3 ? place : -place),
                                                   std::min((double)lo * scale, held)),
                                          std::max((double)hi * scale, held));
                if (t != held) {
                    *moved = true;
                    *steps = half_away(t);
                }
                result = 1;
                // A click on the edge two cells share steps the left one.
                break;
            }
        }
    }

    if (group_open) {
        // The variable's value at the group's end, rounded as this frame
        // rounds it: what the field's frame left, or what the caller made of
        // it since.
        group_draws.push_back([=] {
            draw_field(x, y, steps_float(decimal_steps(held(), decimals), decimals), digits,
                       decimals, name, unit, true);
        });
    } else {
        draw_field(x, y, steps_float(*steps, decimals), digits, decimals, name, unit, true);
    }
    return result;
}

} // namespace

BTN_field_group::BTN_field_group() : opened_(!group_open)
{
    group_open = true;
}

BTN_field_group::~BTN_field_group()
{
    if (!opened_) return;
    group_open = false;
    std::vector<std::function<void()>> draws;
    draws.swap(group_draws);
    for (const std::function<void()>& draw : draws)
        draw();
}

void BTN_group_draw(std::function<void()> draw)
{
    if (group_open)
        group_draws.push_back(std::move(draw));
    else
        draw();
}

int BTN_flt_range(float x, float y, float* value, int digits, int decimals, float lo, float hi,
                  std::string label)
{
    bool moved = false;
    double steps = 0;
    const int result = field_frame(x, y, *value, digits, decimals, lo, hi, label, &moved, &steps,
                                   [value] { return (double)*value; });
    if (moved) *value = steps_float(steps, decimals);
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
    // The stepped double is the nearest one to the decimal number shown, so
    // that "%f" writes it as shown (24.2, not the float's 24.200001).
    bool moved = false;
    double steps = 0;
    const int result = field_frame(x, y, *value, digits, decimals, lo, hi, label, &moved, &steps,
                                   [value] { return *value; });
    if (moved) *value = steps / pow(10.0, (double)decimals);
    return result;
}

int BTN_int_range(float x, float y, int* value, int digits, float lo, float hi, std::string label)
{
    bool moved = false;
    double steps = 0;
    const int result = field_frame(x, y, *value, digits, 0, lo, hi, label, &moved, &steps,
                                   [value] { return (double)*value; });
    if (moved) *value = to_int(steps);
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
