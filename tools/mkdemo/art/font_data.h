// The interface fonts as drawn in tools/data/font/: one text file per font,
// a block per glyph.
//
//     glyph A            the character itself, or 0xNN for any byte
//     .##...             11 rows of the glyph's cell, top row first:
//     ...                '#' ink, '.' empty; the ninth row stands on the
//                        baseline, the last two hold descenders
//
// Each row is exactly as wide as the glyph's advance (the proportional
// width table for charset 100, 6 for the monospaced charsets); columns past
// the 8-pixel cell must stay empty. Lines starting with "# " and empty lines
// between blocks are comments. Every byte that has a cell of its own in the
// atlas needs a glyph, and no other byte may have one.
#pragma once

#include "mkdemo/art/art.h"
#include "ui/atlas_cells.h"

#include <string>

struct art_glyph {
    bool drawn = false;
    int width = 0;                                            // advance, in pixels
    unsigned char ink[ATL_FONT_CELL_H][ATL_FONT_CELL_W] = {}; // [row from the top][column]
};

struct art_font {
    bool mono = false;
    art_glyph glyph[256];
};

// Width every glyph of a font must have: the proportional advance, or the
// monospaced advance.
int ART_glyph_width(bool mono, unsigned char byte);

// Reads a font from the text of a glyph file; name is used in messages.
// Returns 0, or non-zero with *err naming the line and the fault.
int ART_parse_font(const std::string& text, const std::string& name, bool mono, art_font* font,
                   std::string* err);

// Reads a font file.
int ART_load_font(const std::string& path, bool mono, art_font* font, std::string* err);

// Sets text in a font the way the program does: each glyph's cell stands
// two pixels below the baseline, the pen moves by the glyph's advance (the
// proportional width, or 'advance' when it is not 0). Glyph pixels are
// scaled by 'scale'. Returns the width set, in unscaled pixels.
int ART_text(art_image* img, const art_font& font, int x, int baseline, const std::string& text,
             art_rgba colour, int scale = 1, int advance = 0);
