// The interface atlas picture: fonts, frames, widget pieces, file icons,
// map symbols and the interface colour swatches, each drawn into its cell
// of src/ui/atlas_cells.h.
//
// The look is flat: grey surfaces of the palette (0.1 to 0.3) with 0.5
// edges, blue (0.2, 0.2, 0.8) for what is chosen, pressed or filled. Pieces
// drawn in a tinting colour (glyphs, the slider fill, map symbols) are white
// so that the palette colour they are drawn in shows as it is.
#pragma once

#include "mkdemo/art/art.h"
#include "mkdemo/art/font_data.h"

// The colour painted into the swatch of a palette index (33 to 46, not 38);
// returns 0 for an index without a swatch.
int ART_swatch_colour(int palette, art_rgba* colour);

// Draws the whole 512 x 512 atlas.
art_image ART_draw_interface(const art_font& proportional, const art_font& monospaced);

// Reads both fonts from the folder of glyph files (ending with '/').
int ART_load_interface_fonts(const std::string& font_dir, art_font* proportional,
                             art_font* monospaced, std::string* err);
