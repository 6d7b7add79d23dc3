// Character field: a fixed-length text of capitals, digits, blanks and
// dashes edited without the keyboard.
//
// Each of the n characters sits in a 10-unit cell with an arrow above and
// below (laid out like the numeric fields' digit cells); a click in a cell's
// column from y - 18 to y + 24 steps that character through the cyclic set
// space, '0'..'9', 'A'..'Z', '-': forward when below y + 3, back at or above
// it (the reverse of the numeric fields). A lower-case letter steps as its
// capital; any byte outside the set steps as '0'. The field reads and writes
// exactly n bytes, no terminating zero, and looks at neither open menus nor
// any state of its own.
#pragma once

#include <string>

// Symbols of the set, in cyclic order.
constexpr int BTN_char_symbols = 38;

// Position of a byte in the set (0 space .. 37 '-') as the field reads it
// for stepping.
int BTN_char_code(char c);
// The byte of a position, taken modulo the set.
char BTN_char_symbol(int code);

// x is the left edge of the first cell, y the characters' baseline; the
// label part ends at x - 6, the unit is not drawn.
void BTN_chars(float x, float y, char* text, int n, std::string label);
