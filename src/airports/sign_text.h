// Layer: airports. The sign language of airport signs and the tiles of the
// sign atlas: a text such as "{@Y}A|{@R}09L" is parsed into glyph codes,
// framed (frame ends around each run of one colour) and turned into two rows
// of atlas tiles, one for the front face and one for the back face.
//
// Calling order: string_to_glyphs on the whole text; if it gave glyphs, a
// glyph_scanner on them, then build_tiles. Every problem is written to the
// log `xer` and the rest is built.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

// A glyph: the index of its name in kGlyphNames.
typedef int32_t glyph_t;

enum : glyph_t {
    glyph_none = 0,        // "____none____": never drawn
    glyph_A = 1,           // "A" .. "Z" are 1 .. 26
    glyph_0 = 27,          // "0" .. "9" are 27 .. 36
    glyph_dash = 37,       // "-"
    glyph_star = 38,       // "*"
    glyph_comma = 39,      // "comma"
    glyph_period = 40,     // "."
    glyph_slash = 41,      // "/"
    glyph_r1 = 42,         // narrow glyph
    glyph_r2 = 43,         // framed as two r1
    glyph_r3 = 44,         // framed as three r1
    glyph_blank = 45,      // "_": no tile, widens its neighbours
    glyph_divider = 46,    // "|": closes the frame and opens a new one
    glyph_open = 47,       // "open-frame"
    glyph_close = 48,      // "close-frame"
    glyph_arrow_l = 49,    // "^l", "^r", "^u", "^d", "^lu", "^ru", "^ld", "^rd" are 49 .. 56
    glyph_no_entry = 57,   // "no-entry"
    glyph_safety = 58,     // "safety"
    glyph_critical = 59,   // "critical"
    glyph_closed = 60,     // "closed"
    glyph_yellow = 61,     // "@Y": tile set 1
    glyph_red = 62,        // "@R": tile set 2
    glyph_large = 63,      // "@L": tile set 3, the framed large font
    glyph_big_digits = 64, // "@B": tile set 4, large digits
    glyph_back = 65,       // "@@": the back face follows
    glyph_count = 66
};

extern const char* const kGlyphNames[glyph_count];

// One tile of the sign atlas (1024 x 128 texels; s = texels / 1024,
// t = texels / 128).
struct glyph_tile_t {
    glyph_t glyph;
    float s1, t1, s2, t2; // left, bottom, right, top edge in texels
    int grow_left;        // 3 texels more on the left after a blank
    int grow_right;       // 3 texels more on the right before a blank
    int left_bracket;     // carries the left end of a frame
    int right_bracket;    // carries the right end of a frame
    int padded;           // takes a share of the padding of a widened face
    float pad_capacity;   // texels of padding it can take (read when padded)
    int colour;           // tile set: 0 any, 1 to 4 those of @Y, @R, @L, @B
};

const int kGlyphTileCount = 304;
const int kSignAtlasWidth = 1024;
const int kSignAtlasHeight = 128;

// The atlas's tiles; a tile index is a position in it. A record of glyph 0
// ends it.
extern const std::array<glyph_tile_t, kGlyphTileCount + 1> kGlyphs;

// A tile row entry that draws nothing.
const int kBlankTile = -1;

// Appends the glyphs of the text [begin, end) to glyphs. Outside braces each
// character is a one-character glyph name; inside braces names are separated
// by "," and may be shortened to any unambiguous beginning.
void string_to_glyphs(const char* begin, const char* end, std::vector<glyph_t>& glyphs);

// The framed glyph list of a parsed one and the position build_tiles reads
// from.
struct glyph_scanner {
    std::vector<glyph_t> glyphs;
    uint32_t position = 0;
    explicit glyph_scanner(const std::vector<glyph_t>& parsed);
};

// Empties both rows and fills them with tile indices and blanks from the
// scanner's position to its end; "@@" switches to the back row.
void build_tiles(glyph_scanner* scanner, std::vector<int>& front, std::vector<int>& back);

// The index of the first tile of glyph with these bracket flags in this
// colour (a tile of colour 0 fits every colour), or -1.
int find_tile(glyph_t glyph, int left_bracket, int right_bracket, int colour);
