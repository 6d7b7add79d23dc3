// The interface atlas "Resources:bitmaps:interface.png" (texture slot 375,
// 512 x 512): where every piece of the interface picture lies.
//
// tools/mkdemo draws the picture from these tables, and the text, frame,
// widget and map drawing cut their quads with the same numbers, so the two
// can never drift apart.
//
// Atlas pixels: s across from the picture's left edge, t up from its bottom
// row (the last row of the file, the first row OpenGL receives). A texture
// coordinate is the atlas pixel divided by ATL_SIZE. Every rectangle is half
// open, s0 <= s < s1 and t0 <= t < t1: a cell "from 120 to 138" is 18 pixels.
#pragma once

#include <string>
#include <vector>

enum { ATL_SIZE = 512, ATL_SLOT = 375 };

struct atlas_rect_t {
    int s0, s1; // across
    int t0, t1; // up
};

// [SECTION] Bitmap fonts (charsets 100 to 102)
//
// Charset 100 is proportional; 101 and 102 share one set of monospaced
// glyphs drawn at advances 6 and 10. Each font is a grid of 21 columns of
// 8 x 11 pixel cells: the cell of column c and row r starts at (x0 + 8c,
// 11r). Five rows are full; the sixth holds four cells (double quote,
// braces, tilde), because the file icons lie beside them. A glyph's
// baseline lies two pixels above its cell's bottom; the two rows below it
// hold descenders.
enum {
    ATL_FONT_CELL_W = 8,
    ATL_FONT_CELL_H = 11,
    ATL_FONT_COLUMNS = 21,
    ATL_FONT_ROWS = 6,
    ATL_FONT_LAST_ROW_CELLS = 4,
    ATL_FONT_DESCENT = 2,
    ATL_FONT_PROP_X0 = 0,
    ATL_FONT_MONO_X0 = 168,
    ATL_FONT_Y0 = 0,
    ATL_FONT_MONO_ADVANCE = 6, // the narrower monospaced advance (charset 101)
};

// The byte shown in each cell, by row (bottom row first) and column; 0 past
// the last row's cells, where there is no cell.
extern const unsigned char atlas_font_grid[ATL_FONT_ROWS][ATL_FONT_COLUMNS];

// Cell of a byte in charsets 100 to 102. Returns 1 with its column and row
// when the byte has a cell of its own (the space has the blank cell 0, 0);
// returns 0 with the blank cell for every other byte.
int ATL_font_cell(unsigned char byte, int* column, int* row);

// Advance of a byte in the proportional charset 100, in interface units
// (0 for bytes without a cell: control bytes, DEL, most of Latin-1).
int ATL_prop_advance(unsigned char byte);

// [SECTION] Horizontal bars (BTN_frame1)
//
// A strip a pixels wide and h high from (s0, t0): left cap [0, k), repeated
// middle [k, m), right cap [m, a). extra is added to the drawn width.
enum { ATL_PAST_TOP = 1 }; // the strip reaches one pixel past the atlas top: sampled clamped

struct atlas_bar_t {
    int style;
    int s0, t0;
    int a, k, m, h;
    int extra;
    int flags;
};

extern const atlas_bar_t atlas_bars[];
extern const int atlas_bar_count;

// The bar of a style, or null when the style has none.
const atlas_bar_t* ATL_bar(int style);
atlas_rect_t ATL_bar_rect(const atlas_bar_t& bar);

// [SECTION] Vertical bar (BTN_frame0, style 6 only)
struct atlas_vbar_t {
    int style;
    int s0, s1;
    int t_bottom, t_middle, t_top,
        t_end; // bottom cap [t_bottom, t_middle), middle, top cap [t_top, t_end)
};
constexpr atlas_vbar_t ATL_VBAR = {6, 102, 122, 248, 258, 278, 288};

// [SECTION] Panels (BTN_frame2)
//
// A square element of e pixels from (s0, t0); its corners are 0.4 e square
// and its middle 0.2 e repeats. The panel reaches inset_x left of and inset_y
// below the rectangle it frames and is extra_w wider and extra_h higher.
struct atlas_panel_t {
    int style;
    int slot;   // texture slot: 375 for the atlas, 376 for style 20
    int texels; // size of that texture: coordinates are pixels / texels
    int s0, t0, e;
    int inset_x, inset_y, extra_w, extra_h;
    int title_colour; // palette index
    int title_drop;   // title baseline below the rectangle's top
};

extern const atlas_panel_t atlas_panels[];
extern const int atlas_panel_count;

// The panel of a style, or null when the style has none.
const atlas_panel_t* ATL_panel(int style);

// [SECTION] Widget pieces, each drawn at its own size
constexpr atlas_rect_t ATL_CLOSE_BOX = {120, 138, 178, 196};
constexpr atlas_rect_t ATL_CLOSE_BOX_PRESSED = {120, 138, 197, 215};
constexpr atlas_rect_t ATL_TAB_SELECTED = {204, 302, 486, 512};
constexpr atlas_rect_t ATL_TAB = {204, 302, 459, 485};
constexpr atlas_rect_t ATL_DIGIT_ARROW_DOWN = {83, 97, 178, 196}; // below a field box
constexpr atlas_rect_t ATL_DIGIT_ARROW_UP = {83, 97, 197, 215};   // above a field box
constexpr atlas_rect_t ATL_CHECK_BOX = {139, 157, 178, 196};
constexpr atlas_rect_t ATL_CHECK_MARK = {139, 157, 197, 215};
constexpr atlas_rect_t ATL_RADIO_BOX = {83, 101, 123, 141};
constexpr atlas_rect_t ATL_RADIO_MARK = {83, 101, 142, 160};
constexpr atlas_rect_t ATL_MENU_BOX = {100, 118, 178, 196};  // menu item check, empty
constexpr atlas_rect_t ATL_MENU_TICK = {100, 118, 197, 215}; // menu item check, ticked
constexpr atlas_rect_t ATL_SUBMENU_ARROW = {158, 176, 178, 196};
constexpr atlas_rect_t ATL_VSLIDER_UP = {83, 101, 266, 288};
constexpr atlas_rect_t ATL_VSLIDER_KNOB = {83, 101, 239, 265};
constexpr atlas_rect_t ATL_VSLIDER_DOWN = {83, 101, 216, 238};
constexpr atlas_rect_t ATL_HSLIDER_KNOB = {262, 282, 267, 289};
constexpr atlas_rect_t ATL_FILE_BUTTON = {208, 234, 133, 159};

// [SECTION] File icons of the file list, by listing type code
// Returns 1 with the icon's cell when the type code has one, else 0.
int ATL_file_icon(int type_code, atlas_rect_t* cell);

// [SECTION] 2-D map symbols, by symbol type
//
// left, right, bottom, top as the map draws them: type 14 holds its values
// reversed (its quad shows the atlas rectangle turned half a turn).
enum { ATL_SYMBOL_LINES = 1 }; // drawn as lines, no atlas rectangle (types 4, 5)

struct atlas_symbol_t {
    int type;
    int left, right, bottom, top;
    int flags;
};

extern const atlas_symbol_t atlas_symbols[];
extern const int atlas_symbol_count;

// The symbol of a type, or null for a type the map cannot draw.
const atlas_symbol_t* ATL_map_symbol(int type);

// [SECTION] Interface colour swatches
//
// Start-up takes palette entries 33 to 46 (but 38) from these pixels of the
// decoded picture, in this order.
struct atlas_swatch_t {
    int palette;
    int x, y;
};

enum { ATL_SWATCH_COUNT = 13 };
extern const atlas_swatch_t atlas_swatches[ATL_SWATCH_COUNT];

// The 8 x 8 block painted around a swatch's pixel.
atlas_rect_t ATL_swatch_rect(const atlas_swatch_t& swatch);

// [SECTION] Every cell of the atlas, for drawing and checking the picture
enum atlas_cell_kind {
    ATL_KIND_FONT,
    ATL_KIND_BAR,
    ATL_KIND_PANEL,
    ATL_KIND_PIECE,
    ATL_KIND_ICON,
    ATL_KIND_SYMBOL,
    ATL_KIND_SWATCH
};

// A cell that only reads pixels painted for other cells: map symbol 14,
// whose rectangle lies over panels 13 and 14, and map symbol 24, which lies
// inside symbol 15. Nothing paints these cells for themselves.
enum { ATL_CELL_SHARED = 2 };

struct atlas_cell_t {
    std::string name;
    atlas_cell_kind kind;
    int id; // style, type code, symbol type or palette index; -1 for a piece
    atlas_rect_t r;
    int flags; // ATL_PAST_TOP, ATL_CELL_SHARED
};

// One entry per distinct rectangle of slot 375 (symbols that share a
// rectangle, such as types 7 to 9, appear once).
std::vector<atlas_cell_t> ATL_all_cells();
