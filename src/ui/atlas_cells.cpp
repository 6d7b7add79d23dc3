/*
 * Looks up where a piece of the interface picture lies, by style, type code or byte, in constant
 * tables. Bars, panels, icons and symbols are found by a linear search; font bytes go through an
 * index built from atlas_font_grid at its first use. ATL_all_cells walks the same tables and turns
 * their differing layouts into plain rectangles, so a changed table row reaches both the lookups
 * and the list.
 */
#include "ui/atlas_cells.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// [SECTION] Fonts

// clang-format off
const unsigned char atlas_font_grid[ATL_FONT_ROWS][ATL_FONT_COLUMNS] = {
    {' ', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9',
     'A', 'a', 'B', 'b', 'C', 'c', 'D', 'd', 'E', 'e'},
    {'F', 'f', 'G', 'g', 'H', 'h', 'I', 'i', 'J', 'j', 'K',
     'k', 'L', 'l', 'M', 'm', 'N', 'n', 'O', 'o', 'P'},
    {'p', 'Q', 'q', 'R', 'r', 'S', 's', 'T', 't', 'U', 'u',
     'V', 'v', 'W', 'w', 'X', 'x', 'Y', 'y', 'Z', 'z'},
    {'!', '@', '#', '$', '%', '^', '&', '*', '(', ')', '-',
     '_', '+', '=', '[', ']', '|', '\\', '\'', ':', ';'},
    {'<', '.', '>', ',', '?', '/', '`', 0xFB, 0xC1, 0xE1, 0xC9,
     0xE9, 0xCD, 0xED, 0xD3, 0xF3, 0xDA, 0xFA, 0xD1, 0xF1, 0xBF},
    {'"', '{', '}', '~'},
};
// clang-format on

namespace
{

// The inverse of atlas_font_grid: 'A' stands there in row 0, column 11, so row['A'] is 0 and
// column['A'] is 11. Test row before using column, since 0 is also a real column.
struct font_tables {
    signed char column[256];
    signed char row[256]; // -1: no cell of its own
    unsigned char advance[256];

    font_tables()
    {
        memset(column, 0, sizeof column);
        memset(row, -1, sizeof row);
        memset(advance, 0, sizeof advance);
        for (int r = 0; r < ATL_FONT_ROWS; ++r)
            for (int c = 0; c < ATL_FONT_COLUMNS; ++c) {
                // The unused places of the last row hold 0. Without this test byte 0 would get the
                // last of them, row 5, column 20, as its cell.
                if (!atlas_font_grid[r][c]) continue;
                column[atlas_font_grid[r][c]] = (signed char)c;
                row[atlas_font_grid[r][c]] = (signed char)r;
            }
        // Proportional advances, by width.
        static const struct {
            int width;
            const char* bytes;
        } widths[] = {
            {2, ",."},
            {3, "!':;`Iil\xFB"},
            {4, " \"()*[]{|}frt"},
            {5, "$/?EFJLScjks"},
            {6, "+-=^_\\~0123456789BKPRZabdeghnopquvxyz"
                "\xBF\xC1\xC9\xCD\xD1\xD3\xDA\xE1\xE9\xED\xF1\xF3\xFA"},
            {7, "<>ACDGHNTUVXY"},
            {8, "#%&OQmw"},
            {9, "@MW"},
        };
        // The cast is needed because char may be signed: 0xFB must index entry 251, not a negative
        // one. A byte added to the grid needs an entry in these strings too, or its advance stays
        // 0.
        for (const auto& w : widths)
            for (const char* p = w.bytes; *p; ++p)
                advance[(unsigned char)*p] = (unsigned char)w.width;
    }
};

const font_tables& fonts()
{
    // Built during the first call; the language makes other threads wait for that, and afterwards
    // the tables are only read.
    static const font_tables t;
    return t;
}

} // namespace

int ATL_font_cell(unsigned char byte, int* column, int* row)
{
    const font_tables& t = fonts();
    if (t.row[byte] < 0) {
        *column = 0;
        *row = 0;
        return 0;
    }
    *column = t.column[byte];
    *row = t.row[byte];
    return 1;
}

int ATL_prop_advance(unsigned char byte)
{
    return fonts().advance[byte];
}

// [SECTION] Bars and panels

// clang-format off
const atlas_bar_t atlas_bars[] = {
    // style, s0, t0, a, k, m, h, extra, flags
    {0, 1, 487, 100, 10, 90, 26, 0, ATL_PAST_TOP},   // in-window menu bar
    {1, 102, 487, 100, 20, 80, 26, 0, ATL_PAST_TOP}, // top bar of the main screen
    {2, 304, 486, 52, 10, 42, 26, 0, 0},             // push button
    {3, 304, 459, 52, 10, 42, 26, 0, 0},             // push button, lit or pressed
    {4, 112, 161, 28, 10, 18, 16, 0, 0},             // progress bar background
    {5, 83, 161, 28, 10, 18, 16, 0, 0},              // progress bar fill
    {7, 240, 242, 65, 10, 55, 24, 0, 0},             // horizontal slider track
    {8, 289, 219, 16, 7, 9, 16, 0, 0},               // horizontal slider fill
    {9, 262, 133, 51, 10, 41, 26, 4, 0},             // field box
    {10, 357, 488, 68, 26, 42, 24, 4, 0},            // pop-up choice box
};
// clang-format on
const int atlas_bar_count = (int)(sizeof atlas_bars / sizeof atlas_bars[0]);

// Style 6 gives null here: it is the vertical bar, kept apart in ATL_VBAR. The pointer leads into
// the constant table, so it stays valid.
const atlas_bar_t* ATL_bar(int style)
{
    for (const atlas_bar_t& b : atlas_bars)
        if (b.style == style) return &b;
    return nullptr;
}

// The strip as it lies in the picture, without extra, which only widens what is drawn. Styles 0
// and 1 end at 487 + 26 = 513, one past ATL_SIZE, which is what ATL_PAST_TOP marks.
atlas_rect_t ATL_bar_rect(const atlas_bar_t& bar)
{
    return {bar.s0, bar.s0 + bar.a, bar.t0, bar.t0 + bar.h};
}

// clang-format off
const atlas_panel_t atlas_panels[] = {
    // style, slot, texels, s0, t0, e, inset x, inset y, extra w, extra h, title colour, drop
    {11, 375, 512, 1, 358, 100, 9, 14, 18, 18, 39, 13},   // screen background with close boxes
    {12, 375, 512, 102, 358, 100, 9, 14, 18, 18, 42, 16}, // screen background, plain
    {13, 375, 512, 203, 358, 100, 9, 14, 18, 18, 42, 16}, // sub-window
    {14, 375, 512, 304, 358, 100, 9, 14, 18, 18, 42, 16}, // hover help
    {15, 375, 512, 405, 358, 100, 9, 14, 18, 18, 46, 16}, // general panel
    {16, 375, 512, 1, 289, 68, 2, 2, 4, 4, 42, 16},       // list box
    {17, 375, 512, 70, 315, 42, 8, 13, 16, 15, 42, 16},   // open menu
    {18, 375, 512, 113, 315, 42, 8, 13, 16, 15, 42, 16},
    {19, 375, 512, 440, 12, 44, 6, 9, 12, 13, 42, 16},
    {20, 376, 1024, 774, 78, 41, 1, 1, 2, 2, 42, 16},     // second interface texture
};
// clang-format on
const int atlas_panel_count = (int)(sizeof atlas_panels / sizeof atlas_panels[0]);

// Read the rectangle together with slot and texels: style 20 starts at s 774 of a 1024 pixel
// texture, outside the 512 pixel atlas.
const atlas_panel_t* ATL_panel(int style)
{
    for (const atlas_panel_t& p : atlas_panels)
        if (p.style == style) return &p;
    return nullptr;
}

// [SECTION] File icons

namespace
{
const struct {
    int type_code;
    int s0, s1;
    const char* name;
} file_icons[] = {
    {1, 34, 46, "folder"}, {3, 48, 60, "ACF"},    {4, 62, 74, "AFL"},    {5, 90, 102, "WPN"},
    {9, 104, 116, "SIT"},  {10, 118, 130, "SMO"}, {12, 132, 144, "FMS"}, {7, 146, 158, "OBJ"},
};
// The icons start at s 34, beside the proportional font's sixth row, which takes t 55 to 66 and
// ends at s 32. A fifth cell in that row would run into the folder icon.
const int file_icon_t0 = 57, file_icon_t1 = 69;
} // namespace

// Leaves *cell as it was when the code has no icon, so test the result before using the cell.
int ATL_file_icon(int type_code, atlas_rect_t* cell)
{
    for (const auto& f : file_icons)
        if (f.type_code == type_code) {
            *cell = {f.s0, f.s1, file_icon_t0, file_icon_t1};
            return 1;
        }
    return 0;
}

// [SECTION] Map symbols

// clang-format off
const atlas_symbol_t atlas_symbols[] = {
    // type, left, right, bottom, top, flags
    {1, 379, 394, 238, 253, 0},   // airport
    {2, 379, 394, 256, 271, 0},   // NDB
    {3, 306, 377, 219, 290, 0},   // VOR
    {4, 0, 0, 0, 0, ATL_SYMBOL_LINES},
    {5, 0, 0, 0, 0, ATL_SYMBOL_LINES},
    {6, 397, 412, 238, 253, 0},
    {7, 415, 449, 274, 290, 0},   // markers
    {8, 415, 449, 274, 290, 0},
    {9, 415, 449, 274, 290, 0},
    {11, 379, 394, 220, 235, 0},  // fix
    {12, 451, 466, 274, 289, 0},
    {13, 451, 466, 274, 289, 0},
    {14, 405, 282, 413, 290, 0},  // reversed: the rectangle turned half a turn
    {15, 414, 430, 255, 272, 0},  // start-up location
    {24, 415, 430, 256, 271, 0},  // numbered symbol
    {25, 469, 484, 238, 289, 0},
    {26, 487, 502, 238, 289, 0},
    {27, 451, 466, 256, 271, 0},
    {28, 451, 466, 238, 253, 0},
    {31, 451, 466, 220, 235, 0},
    {43, 487, 502, 220, 235, 0},
};
// clang-format on
const int atlas_symbol_count = (int)(sizeof atlas_symbols / sizeof atlas_symbols[0]);

// Types 4 and 5 do return an entry, but its rectangle is all zeros: test ATL_SYMBOL_LINES before
// using it as an atlas cell.
const atlas_symbol_t* ATL_map_symbol(int type)
{
    for (const atlas_symbol_t& s : atlas_symbols)
        if (s.type == type) return &s;
    return nullptr;
}

// [SECTION] Swatches

const atlas_swatch_t atlas_swatches[ATL_SWATCH_COUNT] = {
    {0x21, 319, 155}, {0x22, 319, 147}, {0x23, 319, 139}, {0x24, 319, 131}, {0x25, 319, 123},
    {0x27, 319, 115}, {0x28, 319, 107}, {0x29, 319, 99},  {0x2a, 319, 91},  {0x2c, 319, 83},
    {0x2d, 319, 75},  {0x2e, 319, 67},  {0x2b, 395, 115},
};

// Entry 0x21 at (319, 155) gives s 316 to 324 and t 152 to 160. Entry 0x22 lies 8 lower and ends
// at 152, so the blocks touch without overlapping.
atlas_rect_t ATL_swatch_rect(const atlas_swatch_t& swatch)
{
    return {swatch.x - 3, swatch.x + 5, swatch.y - 3, swatch.y + 5};
}

// [SECTION] The whole list

std::vector<atlas_cell_t> ATL_all_cells()
{
    std::vector<atlas_cell_t> cells;
    auto add = [&](const std::string& name, atlas_cell_kind kind, int id, atlas_rect_t r,
                   int flags) {
        cells.push_back({name, kind, id, r, flags});
    };

    // Each font: its full rows, and its last row's cells.
    const int full_rows_t1 = ATL_FONT_Y0 + (ATL_FONT_ROWS - 1) * ATL_FONT_CELL_H;
    // Each font gets two entries, because one rectangle over all six rows would take in the file
    // icons. With full_rows_t1 = 5 * 11 = 55, font 100 gives s 0 to 168, t 0 to 55, then s 0 to
    // 32, t 55 to 66.
    const struct {
        const char* name;
        int charset, x0;
    } fonts[] = {{"font 100", 100, ATL_FONT_PROP_X0}, {"font 101/102", 101, ATL_FONT_MONO_X0}};
    for (const auto& f : fonts) {
        add(f.name, ATL_KIND_FONT, f.charset,
            {f.x0, f.x0 + ATL_FONT_COLUMNS * ATL_FONT_CELL_W, ATL_FONT_Y0, full_rows_t1}, 0);
        add(std::string(f.name) + " last row", ATL_KIND_FONT, f.charset,
            {f.x0, f.x0 + ATL_FONT_LAST_ROW_CELLS * ATL_FONT_CELL_W, full_rows_t1,
             full_rows_t1 + ATL_FONT_CELL_H},
            0);
    }

    for (const atlas_bar_t& b : atlas_bars)
        add("bar " + std::to_string(b.style), ATL_KIND_BAR, b.style, ATL_bar_rect(b), b.flags);
    // The vertical bar has no row in atlas_bars, so it is added by hand, both caps and the middle
    // as one rectangle.
    add("bar 6", ATL_KIND_BAR, ATL_VBAR.style,
        {ATL_VBAR.s0, ATL_VBAR.s1, ATL_VBAR.t_bottom, ATL_VBAR.t_end}, 0);

    // Style 20 is left out, as its pixels belong to slot 376.
    for (const atlas_panel_t& p : atlas_panels)
        if (p.slot == ATL_SLOT)
            add("panel " + std::to_string(p.style), ATL_KIND_PANEL, p.style,
                {p.s0, p.s0 + p.e, p.t0, p.t0 + p.e}, 0);

    // These rectangles are single constants with no table to loop over, so a new one reaches the
    // list only when it is entered here.
    static const struct {
        const char* name;
        atlas_rect_t r;
    } pieces[] = {
        {"close box", ATL_CLOSE_BOX},
        {"close box pressed", ATL_CLOSE_BOX_PRESSED},
        {"tab selected", ATL_TAB_SELECTED},
        {"tab", ATL_TAB},
        {"digit arrow down", ATL_DIGIT_ARROW_DOWN},
        {"digit arrow up", ATL_DIGIT_ARROW_UP},
        {"check box", ATL_CHECK_BOX},
        {"check mark", ATL_CHECK_MARK},
        {"radio box", ATL_RADIO_BOX},
        {"radio mark", ATL_RADIO_MARK},
        {"menu box", ATL_MENU_BOX},
        {"menu tick", ATL_MENU_TICK},
        {"submenu arrow", ATL_SUBMENU_ARROW},
        {"slider up", ATL_VSLIDER_UP},
        {"slider knob", ATL_VSLIDER_KNOB},
        {"slider down", ATL_VSLIDER_DOWN},
        {"horizontal knob", ATL_HSLIDER_KNOB},
        {"file button", ATL_FILE_BUTTON},
    };
    for (const auto& p : pieces)
        add(p.name, ATL_KIND_PIECE, -1, p.r, 0);

    for (const auto& f : file_icons)
        add(std::string("icon ") + f.name, ATL_KIND_ICON, f.type_code,
            {f.s0, f.s1, file_icon_t0, file_icon_t1}, 0);

    for (const atlas_symbol_t& s : atlas_symbols) {
        if (s.flags & ATL_SYMBOL_LINES) continue;
        // Puts the sides in rising order, as a half-open rectangle needs: type 14 holds 405, 282,
        // 413, 290 and becomes s 282 to 405, t 290 to 413.
        atlas_rect_t r = {std::min(s.left, s.right), std::max(s.left, s.right),
                          std::min(s.bottom, s.top), std::max(s.bottom, s.top)};
        bool seen = false;
        // Type 7 is entered; 8 and 9 match its rectangle and are skipped, so the id names only the
        // first type of a shared cell. memcmp can compare the rectangles because they are four
        // ints without padding.
        for (const atlas_cell_t& c : cells)
            if (c.kind == ATL_KIND_SYMBOL && memcmp(&c.r, &r, sizeof r) == 0) seen = true;
        if (seen) continue;
        // The symbol's own flags are not passed on: ATL_SYMBOL_LINES and ATL_PAST_TOP are both 1,
        // and in this list 1 means the second.
        int flags = (s.type == 14 || s.type == 24) ? ATL_CELL_SHARED : 0;
        add("symbol " + std::to_string(s.type), ATL_KIND_SYMBOL, s.type, r, flags);
    }

    for (const atlas_swatch_t& w : atlas_swatches)
        add("swatch " + std::to_string(w.palette), ATL_KIND_SWATCH, w.palette, ATL_swatch_rect(w),
            0);
    return cells;
}
