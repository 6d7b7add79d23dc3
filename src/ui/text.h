// Bitmap-font text: glyphs are cells of a texture, drawn as textured quads.
// Texts are UTF-8; the glyph of a character is the font's cell of its code
// point (OGL_font_byte).
//
// Charsets (passed with every call):
//   100  proportional, interface atlas (slot 375), cells from atlas pixel (0, 0)
//   101  monospaced, 6 units per character, cells from atlas pixel (168, 0)
//   102  the same glyphs, 10 units per character (number fields)
//   103  two bytes per glyph, 15 units each, slot 379, 13 x 13 cells
// Charsets 100..102 share one layout of 8 x 11 cells (ui/atlas_cells.h);
// texture coordinate = atlas pixel / 512. Every printable ASCII character
// has a cell of its own.
//
// Every width in the interface is a sum of charset-100 advances. Main
// thread, GL context current.
#pragma once

#include <string>

constexpr int OGL_slot_korean = 379;  // the two-byte font's texture, never loaded here
constexpr float OGL_nowrap = 9999.0f; // a wrap width of this or more wraps nothing

// Glyph scale: above 1.0 glyph quads are drawn that much larger while the
// advance stays the same.
extern float oglp;

// Texts are UTF-8 (foundation/strutil.h): each character is drawn with the
// font's cell of its code point, and a character the font has no cell for
// (a control byte but tab, line feed and return, DEL, most letters past
// ASCII) draws the stand-in, so that no character of a text goes unseen.
constexpr unsigned char OGL_stand_in = '?';

// The byte of the font that draws a code point.
unsigned char OGL_font_byte(int code_point);

// Width of a text in charset 100: the sum of its characters' advances.
float OGL_strwidth(const std::string& s);

// Prepares drawing in a charset: state OGL_setstate(1, 1, 3, 5, 9, 11), the
// colour at alpha 1, the charset's texture bound on unit 0; writes the first
// cell and the cell size (atlas pixels) and returns the advance: 0 for the
// proportional charset 100, else 6, 10 or 15. Any other charset is a fatal
// alert, returning 0 with the outputs untouched.
int OGL_strtex(int charset, int colour, float* x0, float* y0, float* cw, float* ch);

// Emits one glyph quad into a quads primitive the caller has begun; (x, y) is
// its lower-left corner in window units.
void OGL_char(float x, float y, float x0, float y0, float cw, float ch, int code, int charset);

// Draws s with its first cell's lower-left corner at (x, y - 2), interface
// units, x and y first rounded to whole pixels. Lines are 10 units apart.
// With wrap < 9999 a line is broken after a space, '-', '/' or ':' when the
// next word (estimated at 6 units a byte; it ends at the next of these or at
// a line feed) would pass x + wrap, and at a line feed; without, line feeds
// are dropped. CR, LF and tab draw nothing.
void OGL_string(int colour, float x, float y, const std::string& s, float wrap, int charset);

// [SECTION] Texts fitted to a box (charset 100)

// What stands for the part of a text cut off.
constexpr const char* OGL_ellipsis = "...";

// s when its width is at most width; else its longest start that fits with
// "..." after it, followed by "...".
std::string OGL_fit_string(const std::string& s, float width);

// The same, keeping the end of s: "..." and its longest end that fits.
std::string OGL_fit_string_end(const std::string& s, float width);

// s made to take at most `rows` lines (an empty line between two line feeds
// among them), none wider than wrap, when drawn with OGL_string at that wrap
// width: a line that would pass the width ends before the word that passes it
// (the blank before that word becomes a line feed), a word that does not fit
// a line by itself goes on in the next (a line feed is put where the line is
// full), no wrapped line starts with a blank, and a text that needs more
// lines ends its last line with "..." (*cut, when given, tells whether it was
// cut). Lines break as OGL_string breaks them, so a text that fits comes back
// unchanged.
std::string OGL_fit_lines(const std::string& s, float wrap, int rows, bool* cut = nullptr);

// Draws value in `digits` fixed cells (leading zeros shown) with `decimals`
// of them after a '.' that sits between two cells, ',' between thousands and
// '-' before the field; a value too long for the field shows as three
// digits, 'x' and a one-digit exponent (q/100 x 10^e). Charset 101 or 102;
// any other is a fatal alert.
void OGL_number(int colour, float x, float y, float value, int digits, int decimals, int charset);

// s in charset 100 centred on x over a half-transparent black box.
void OGL_gray_string(int colour, float x, float y, std::string s);

// text in a field bar centred on x, with the label's name to its left and its
// unit to its right.
void OGL_boxed_string(float x, float y, const std::string& label, const std::string& text,
                      int charset, int colour);
