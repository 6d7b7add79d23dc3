// Numeric fields: the editor's main editing widget.
//
// A field shows a number in `digits` cells of 10 units, `decimals` of them
// after the point, with a small arrow above and below each cell. There is no
// typing: a click in the upper half of a cell (at or above y + 3) adds one
// unit of that cell's place, a click in the lower half subtracts it; the
// click zone of a cell reaches from y - 18 to y + 24, arrows included. The
// field shows the bound value itself, rounded to the decimals (halves away
// from zero), also when it lies outside the range: it never shows a number
// the variable does not hold. A click steps the bound value, and only then
// is the variable written: the stepped value kept within the range or, for
// a value outside it, no farther from it than it was (2.2 in a field up to
// 2, stepped down by 0.01: 2.19; stepped up: 2.2 as it was), then rounded
// to the decimals and stored as the nearest float, double or int to that
// decimal number. A value no click moved keeps every digit it had, so a
// definition saved without edits is saved as it was read. Only the leftmost
// ten cells step. Nothing reacts while an in-window menu or pop-up is open.
//
// x is the left edge of the first cell, y the number's baseline. The label
// part ends at x - 12, the unit starts at x + 10 * digits + 12. Each editing
// member returns 1 in the frame a click stepped a cell (also when the clamp
// then leaves the value as it was), else 0.
#pragma once

#include <functional>
#include <string>

// The float field: shows the value rounded; writes it only in the frame of a
// click that moves it.
int BTN_flt_range(float x, float y, float* value, int digits, int decimals, float lo, float hi,
                  std::string label);

// The largest number the digits can show, (10^digits - 1) / 10^decimals, for
// 1 to 10 digits; 10^(digits - 1) for other counts.
float BTN_digit_max(int digits, int decimals);

// A float field whose range is 0 to the digit maximum, or minus to plus it
// when is_signed is not 0.
int BTN_flt(float x, float y, float* value, int digits, int decimals, int is_signed,
            std::string label);

// A double field: the double keeps its full value until a click moves it; it
// then receives the nearest double to the stepped decimal number.
int BTN_dob_range(float x, float y, double* value, int digits, int decimals, float lo, float hi,
                  std::string label);

// Int fields with 0 decimals, written in the frame of a click that moves
// them. BTN_int takes digit counts 1 to 10.
int BTN_int_range(float x, float y, int* value, int digits, float lo, float hi, std::string label);
int BTN_int(float x, float y, int* value, int digits, int is_signed, std::string label);

// The same fields on a grid of columns 75 units and rows 50 units apart, the
// digits ending at the column's right edge: x = 75 (i + 1) - 10 digits,
// y = 50 j + 25.
int BTN_fltij(float i, float j, float* value, int digits, int decimals, int is_signed,
              std::string label);
int BTN_flt_rangeij(float i, float j, float* value, int digits, int decimals, float lo, float hi,
                    std::string label);

// Fields drawn after the edits a click on one of them leads to: the fields
// above called while a group lives take their clicks at once, but are drawn
// when it ends, in their order, each showing its variable's value then
// (rounded as it would have been). So a rule that the caller applies after a
// click (the other end of a range given way, an end read from outside its
// field's range brought within it) shows in the frame of the click. What
// else shows the edited values (a list's rows, a view of the document, its
// changed mark) is given to BTN_group_draw and drawn in the same order. The
// variables must outlive the group. A group opened inside another adds to
// it. Main thread.
class BTN_field_group
{
  public:
    BTN_field_group();
    ~BTN_field_group();
    BTN_field_group(const BTN_field_group&) = delete;
    BTN_field_group& operator=(const BTN_field_group&) = delete;

  private:
    bool opened_; // this group opened it (no group was open)
};

// Runs draw when the open group ends, in call order with its fields, or at
// once when no group lives. What it reads must outlive the group.
void BTN_group_draw(std::function<void()> draw);

// A field drawn without arrows, input, clamping or rounding.
void BTN_display_number(float x, float y, float value, int digits, int decimals,
                        const std::string& label);
