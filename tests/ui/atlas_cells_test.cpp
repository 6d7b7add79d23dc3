/*
 * Checks the tables that say where each picture sits in the UI atlas, and the functions that look
 * cells up by byte, style or type. The first tests apply to the whole list from ATL_all_cells:
 * cells stay in the atlas and do not overlap, save for those flagged as shared. The later ones
 * compare single entries with values written out here, so changing such an entry means changing
 * its expected value too.
 */
#include "ui/atlas_cells.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{

// Rectangles are half-open, with s1 and t1 just past the last texel, so the strict comparisons let
// neighbours share an edge: 0..10 and 10..20 do not overlap, as 10 < 10 is false.
bool overlap(const atlas_rect_t& a, const atlas_rect_t& b)
{
    return a.s0 < b.s1 && b.s0 < a.s1 && a.t0 < b.t1 && b.t0 < a.t1;
}

bool inside(const atlas_rect_t& a, const atlas_rect_t& outer)
{
    return a.s0 >= outer.s0 && a.s1 <= outer.s1 && a.t0 >= outer.t0 && a.t1 <= outer.t1;
}

// The result points into the caller's vector, so it holds only while that vector lives and keeps
// its size. A name that is not listed gives null.
const atlas_cell_t* find(const std::vector<atlas_cell_t>& cells, const std::string& name)
{
    for (const atlas_cell_t& c : cells)
        if (c.name == name) return &c;
    return nullptr;
}

} // namespace

TEST(AtlasCells, EveryCellLiesInsideTheAtlas)
{
    for (const atlas_cell_t& c : ATL_all_cells()) {
        SCOPED_TRACE(c.name);
        EXPECT_LT(c.r.s0, c.r.s1);
        EXPECT_LT(c.r.t0, c.r.t1);
        EXPECT_GE(c.r.s0, 0);
        EXPECT_GE(c.r.t0, 0);
        EXPECT_LE(c.r.s1, ATL_SIZE);
        // Only the two full-width bars reach one row past the top (drawn
        // clamped to the edge).
        EXPECT_LE(c.r.t1, (c.flags & ATL_PAST_TOP) ? ATL_SIZE + 1 : ATL_SIZE);
    }
    // The loop only sets an upper limit; these two lines make sure that bars 0 and 1 really end
    // one row past the top.
    EXPECT_EQ(ATL_bar(0)->t0 + ATL_bar(0)->h, ATL_SIZE + 1);
    EXPECT_EQ(ATL_bar(1)->t0 + ATL_bar(1)->h, ATL_SIZE + 1);
}

TEST(AtlasCells, NoTwoCellsOverlap)
{
    std::vector<atlas_cell_t> cells = ATL_all_cells();
    for (size_t i = 0; i < cells.size(); ++i)
        for (size_t j = i + 1; j < cells.size(); ++j) {
            // One flagged cell is enough to skip the pair, so a stray flag would hide a real
            // overlap; the next test guards against that by naming every flagged cell.
            if ((cells[i].flags | cells[j].flags) & ATL_CELL_SHARED) continue;
            EXPECT_FALSE(overlap(cells[i].r, cells[j].r))
                << cells[i].name << " and " << cells[j].name;
        }
}

TEST(AtlasCells, OnlyTheTwoKnownSymbolsShareOtherCellsPixels)
{
    std::vector<atlas_cell_t> cells = ATL_all_cells();
    std::set<std::string> shared;
    for (const atlas_cell_t& c : cells)
        if (c.flags & ATL_CELL_SHARED) shared.insert(c.name);
    EXPECT_EQ(shared, (std::set<std::string>{"symbol 14", "symbol 24"}));
    // 24 reads the middle of 15's picture; 14 lies over parts of panels 13 and 14.
    EXPECT_TRUE(inside(find(cells, "symbol 24")->r, find(cells, "symbol 15")->r));
    EXPECT_TRUE(overlap(find(cells, "symbol 14")->r, find(cells, "panel 13")->r));
    EXPECT_TRUE(overlap(find(cells, "symbol 14")->r, find(cells, "panel 14")->r));
}

TEST(AtlasCells, FontGridHoldsEachByteOnce)
{
    std::set<int> seen;
    for (int r = 0; r < ATL_FONT_ROWS; ++r)
        for (int c = 0; c < ATL_FONT_COLUMNS; ++c) {
            // The last row ends after its cells.
            if (r == ATL_FONT_ROWS - 1 && c >= ATL_FONT_LAST_ROW_CELLS) {
                EXPECT_EQ(atlas_font_grid[r][c], 0) << c;
                continue;
            }
            // insert reports false when the byte is already in the set, so a byte placed in two
            // cells fails here with its number.
            EXPECT_TRUE(seen.insert(atlas_font_grid[r][c]).second)
                << "byte " << (int)atlas_font_grid[r][c];
            int column, row;
            EXPECT_EQ(ATL_font_cell(atlas_font_grid[r][c], &column, &row), 1);
            EXPECT_EQ(column, c);
            EXPECT_EQ(row, r);
        }
    // Five full rows of 21 cells and four cells in the last row make 5 * 21 + 4 = 109: the 95
    // printable ASCII characters and 14 other bytes.
    EXPECT_EQ(seen.size(), 109u);
    // Every printable ASCII character is among them.
    for (int b = 32; b <= 126; ++b)
        EXPECT_EQ(seen.count(b), 1u) << b;
}

TEST(AtlasCells, FontCellOfBytes)
{
    static const struct {
        unsigned char byte;
        int has, column, row;
    } cases[] = {
        {' ', 1, 0, 0},  {'0', 1, 1, 0},   {'e', 1, 20, 0},  {'H', 1, 4, 1}, {'i', 1, 7, 1},
        {'P', 1, 20, 1}, {'p', 1, 0, 2},   {'z', 1, 20, 2},  {'!', 1, 0, 3}, {'@', 1, 1, 3},
        {'|', 1, 16, 3}, {'\\', 1, 17, 3}, {';', 1, 20, 3},  {'<', 1, 0, 4}, {'`', 1, 6, 4},
        {0xFB, 1, 7, 4}, {0xC1, 1, 8, 4},  {0xBF, 1, 20, 4}, {'"', 1, 0, 5}, {'{', 1, 1, 5},
        {'}', 1, 2, 5},  {'~', 1, 3, 5},   {0, 0, 0, 0},     {10, 0, 0, 0},  {0x7F, 0, 0, 0},
        {0xFF, 0, 0, 0}, {0xC0, 0, 0, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.byte);
        // Starting from -1 shows that the lookup writes both outputs even for a byte without a
        // cell, where it must set column and row to 0.
        int column = -1, row = -1;
        EXPECT_EQ(ATL_font_cell(k.byte, &column, &row), k.has);
        EXPECT_EQ(column, k.column);
        EXPECT_EQ(row, k.row);
    }
}

TEST(AtlasCells, ProportionalAdvancesMatchTheWidthList)
{
    // The widths as the map symbols' labels list them, letter by letter.
    const char* capitals = "7 6 7 7 5 5 7 7 3 5 6 5 9 7 8 6 8 6 5 7 7 7 9 7 7 6";
    // Each width is one digit followed by a space, so letter i sits at index 2 * i: 'H' is i = 7,
    // and index 14 of the capitals holds 7. A width of 10 or more would shift the letters after
    // it.
    const char* smalls = "6 6 5 6 6 4 6 6 3 5 5 3 8 6 6 6 6 4 5 4 6 6 8 6 6 6";
    for (int i = 0; i < 26; ++i) {
        EXPECT_EQ(ATL_prop_advance((unsigned char)('A' + i)), capitals[2 * i] - '0')
            << (char)('A' + i);
        EXPECT_EQ(ATL_prop_advance((unsigned char)('a' + i)), smalls[2 * i] - '0')
            << (char)('a' + i);
    }
    static const struct {
        unsigned char byte;
        int width;
    } others[] = {
        {' ', 4},  {'!', 3},  {'#', 8},  {'$', 5}, {'%', 8}, {'&', 8}, {'\'', 3}, {'(', 4},
        {')', 4},  {'*', 4},  {'+', 6},  {',', 2}, {'-', 6}, {'.', 2}, {'/', 5},  {'5', 6},
        {':', 3},  {';', 3},  {'<', 7},  {'=', 6}, {'>', 7}, {'?', 5}, {'@', 9},  {'[', 4},
        {'\\', 6}, {']', 4},  {'^', 6},  {'_', 6}, {'`', 3}, {'|', 4}, {0xBF, 6}, {0xC1, 6},
        {0xD1, 6}, {0xFA, 6}, {0xFB, 3}, {'"', 4}, {'{', 4}, {'}', 4}, {'~', 6},  {0, 0},
        {9, 0},    {0xC0, 0}, {0xFF, 0},
    };
    for (const auto& o : others)
        EXPECT_EQ(ATL_prop_advance(o.byte), o.width) << (int)o.byte;

    // Every byte with a cell of its own moves the pen; no other byte does.
    for (int b = 0; b < 256; ++b) {
        int column, row;
        bool cell = ATL_font_cell((unsigned char)b, &column, &row);
        EXPECT_EQ(cell, ATL_prop_advance((unsigned char)b) > 0) << b;
    }
    EXPECT_EQ(ATL_prop_advance('H') + ATL_prop_advance('i'), 10);
}

TEST(AtlasCells, StyleAndTypeLookups)
{
    // Bars take styles 0 to 10 without 6 and panels 11 to 20, so 10 and 11 are tried with both
    // lookups.
    for (int style : {0, 1, 2, 3, 4, 5, 7, 8, 9, 10})
        EXPECT_NE(ATL_bar(style), nullptr) << style;
    for (int style : {-1, 6, 11, 20})
        EXPECT_EQ(ATL_bar(style), nullptr) << style;
    for (int style = 11; style <= 20; ++style)
        EXPECT_NE(ATL_panel(style), nullptr) << style;
    for (int style : {10, 21, 0})
        EXPECT_EQ(ATL_panel(style), nullptr) << style;
    EXPECT_EQ(ATL_panel(20)->slot, 376);
    EXPECT_EQ(ATL_panel(20)->texels, 1024);

    const int symbols[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  11, 12,
                           13, 14, 15, 24, 25, 26, 27, 28, 31, 43};
    std::set<int> listed(std::begin(symbols), std::end(symbols));
    // The range runs past both ends of the list, and gaps such as 10 and 16 to 23 must give null
    // too.
    for (int type = -2; type <= 50; ++type)
        EXPECT_EQ(ATL_map_symbol(type) != nullptr, listed.count(type) == 1) << type;
    EXPECT_EQ(ATL_map_symbol(4)->flags, ATL_SYMBOL_LINES);
    // Left is greater than right here, so code that reads this entry cannot assume that left comes
    // first.
    EXPECT_EQ(ATL_map_symbol(14)->left, 405);
    EXPECT_EQ(ATL_map_symbol(14)->right, 282);

    atlas_rect_t r;
    EXPECT_EQ(ATL_file_icon(1, &r), 1);
    EXPECT_EQ(r.s0, 34);
    EXPECT_EQ(r.s1, 46);
    EXPECT_EQ(r.t0, 57);
    EXPECT_EQ(r.t1, 69);
    for (int type : {0, 2, 6, 8, 11, 13, 17})
        EXPECT_EQ(ATL_file_icon(type, &r), 0) << type;
}

TEST(AtlasCells, FramesLieInsideTheirNonRepeatingParts)
{
    // A panel's frame line runs at its insets: those must lie within the
    // corner part (0.4 of the element), or the line would repeat with the tiles.
    for (int i = 0; i < atlas_panel_count; ++i) {
        const atlas_panel_t& p = atlas_panels[i];
        SCOPED_TRACE(p.style);
        const float corner = 0.4f * p.e;
        EXPECT_LT(p.inset_x, corner);
        EXPECT_LT(p.inset_y, corner);
        // What the near inset leaves of the extra size falls to the far side, and that has to fit
        // in the corner part too.
        EXPECT_LT(p.extra_w - p.inset_x, corner);
        EXPECT_LT(p.extra_h - p.inset_y, corner);
    }
    for (int i = 0; i < atlas_bar_count; ++i) {
        const atlas_bar_t& b = atlas_bars[i];
        SCOPED_TRACE(b.style);
        EXPECT_LT(0, b.k);
        EXPECT_LT(b.k, b.m);
        EXPECT_LT(b.m, b.a);
    }
}

TEST(AtlasCells, SwatchesAreSampledInsideTheirBlocks)
{
    std::set<int> palettes;
    for (const atlas_swatch_t& w : atlas_swatches) {
        atlas_rect_t r = ATL_swatch_rect(w);
        // The far edges are excluded, since the texel at s1 or t1 already lies beyond the block.
        EXPECT_TRUE(w.x >= r.s0 && w.x < r.s1 && w.y >= r.t0 && w.y < r.t1);
        palettes.insert(w.palette);
    }
    // Entries 33 to 46 but 38, which start-up makes from two others.
    EXPECT_EQ(palettes, (std::set<int>{33, 34, 35, 36, 37, 39, 40, 41, 42, 43, 44, 45, 46}));
    EXPECT_EQ(atlas_swatches[0].palette, 0x21);
    EXPECT_EQ(atlas_swatches[0].y, 155);
    EXPECT_EQ(atlas_swatches[12].x, 395);
}
