#include "mkdemo/art/font_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace
{

std::string font_dir()
{
    return std::string(VELDMARK_TOOLS_DATA_DIR) + "/font/";
}

// The rows of a glyph, 'rows' lines of 'width' characters, all blank.
std::string blank_rows(int width, int rows = ATL_FONT_CELL_H)
{
    std::string s;
    for (int i = 0; i < rows; ++i)
        s += std::string(width, '.') + "\n";
    return s;
}

struct fonts {
    art_font prop, mono;
    fonts()
    {
        std::string err;
        EXPECT_EQ(ART_load_font(font_dir() + "proportional.txt", false, &prop, &err), 0) << err;
        EXPECT_EQ(ART_load_font(font_dir() + "monospaced.txt", true, &mono, &err), 0) << err;
    }
};

// Rows of the cell from the top: the ninth (index 8) stands on the baseline.
const int baseline_row = ATL_FONT_CELL_H - 1 - ATL_FONT_DESCENT;

void ink_rows(const art_glyph& g, int* top, int* bottom)
{
    *top = ATL_FONT_CELL_H, *bottom = -1;
    for (int r = 0; r < ATL_FONT_CELL_H; ++r)
        for (int c = 0; c < ATL_FONT_CELL_W; ++c)
            if (g.ink[r][c]) {
                *top = std::min(*top, r);
                *bottom = std::max(*bottom, r);
            }
}

} // namespace

TEST(FontData, BothFontsDrawEveryCellAtItsAdvance)
{
    fonts f;
    for (int r = 0; r < ATL_FONT_ROWS; ++r)
        for (int c = 0; c < ATL_FONT_COLUMNS; ++c) {
            unsigned char b = atlas_font_grid[r][c];
            if (!b) continue; // past the last row's cells
            SCOPED_TRACE(b);
            for (const art_font* font : {&f.prop, &f.mono}) {
                const art_glyph& g = font->glyph[b];
                ASSERT_TRUE(g.drawn);
                EXPECT_EQ(g.width, font->mono ? ATL_FONT_MONO_ADVANCE : ATL_prop_advance(b));
                int top, bottom;
                ink_rows(g, &top, &bottom);
                // Every glyph but the space shows something; the space shows nothing.
                EXPECT_EQ(bottom >= 0, b != ' ');
                // Ink stays within the advance, and (so that text reads evenly)
                // leaves its last column blank: the next glyph starts after a
                // gap. The proportional 0xFB is 3 wide and needs all three.
                int last_free = std::min(g.width, (int)ATL_FONT_CELL_W) - 1;
                bool exempt = !font->mono && b == 0xFB;
                for (int row = 0; row < ATL_FONT_CELL_H; ++row)
                    for (int col = 0; col < ATL_FONT_CELL_W; ++col)
                        if (g.ink[row][col]) {
                            EXPECT_LT(col, g.width);
                            if (!exempt && g.width <= ATL_FONT_CELL_W) {
                                EXPECT_NE(col, last_free);
                            }
                        }
            }
        }
}

TEST(FontData, GlyphsShareBaselineAndHeights)
{
    fonts f;
    const std::string descending = "gjpqy,;_()[]{}|$";
    const std::string floating = "'`^*-=+\"~";
    for (const art_font* font : {&f.prop, &f.mono})
        for (int r = 0; r < ATL_FONT_ROWS; ++r)
            for (int c = 0; c < ATL_FONT_COLUMNS; ++c) {
                unsigned char b = atlas_font_grid[r][c];
                if (b == ' ' || !b) continue;
                SCOPED_TRACE(std::string(font->mono ? "mono " : "prop ") + std::to_string(b));
                int top, bottom;
                ink_rows(font->glyph[b], &top, &bottom);
                if (descending.find((char)b) != std::string::npos) {
                    EXPECT_GT(bottom, baseline_row);
                } else if (floating.find((char)b) != std::string::npos) {
                    EXPECT_LT(bottom, baseline_row);
                } else {
                    EXPECT_EQ(bottom, baseline_row);
                }
                // Capitals and digits are 7 rows tall, small letters 5.
                if ((b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9')) {
                    EXPECT_EQ(top, baseline_row - 6);
                }
                if (std::string("acemnorsuvwxz").find((char)b) != std::string::npos) {
                    EXPECT_EQ(top, baseline_row - 4);
                }
                // Accented capitals keep their accent in the cell's top rows.
                if (b >= 0xC1 && b <= 0xDA) {
                    EXPECT_EQ(top, 0);
                }
            }
}

TEST(FontData, BadGlyphFilesAreRefusedWithTheLine)
{
    // A valid glyph block for 'i' (advance 3) to build the cases from.
    const std::string good_i = "glyph i\n" + blank_rows(3);
    static const struct {
        const char* what;
        std::string text;
        const char* message;
    } cases[] = {
        {"row too wide", "glyph i\n" + blank_rows(4),
         "proportional.txt:2: row of 'i' is 4 wide, its advance is 3"},
        {"too few rows", "# a comment\nglyph i\n" + blank_rows(3, 5),
         "proportional.txt:2: glyph 'i' needs 11 rows"},
        {"no such cell", "glyph 0x7F\n" + blank_rows(0),
         "proportional.txt:1: byte 0x7F has no cell in the atlas"},
        {"twice", good_i + good_i, "proportional.txt:13: byte 'i' is drawn twice"},
        {"bad name", "glyph ii\n", "proportional.txt:1: bad character \"ii\""},
        {"bad hex", "glyph 0xZZ\n", "proportional.txt:1: bad character \"0xZZ\""},
        {"stray line", "i\n", "proportional.txt:1: expected \"glyph\""},
        {"bad row character", "glyph i\n" + blank_rows(3, 10) + "#x.\n",
         "proportional.txt:12: rows hold only '#' and '.'"},
        {"ink past the cell", "glyph M\n" + blank_rows(9, 10) + "........#\n",
         "proportional.txt:12: ink past the 8-pixel cell"},
        {"missing glyphs", good_i, "proportional.txt: no glyph for 0x20 '0' '1'"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        art_font font;
        std::string err;
        EXPECT_NE(ART_parse_font(k.text, "proportional.txt", false, &font, &err), 0);
        EXPECT_EQ(err.compare(0, strlen(k.message), k.message), 0) << err;
    }
    art_font font;
    std::string err;
    EXPECT_NE(ART_load_font(font_dir() + "no_such_font.txt", false, &font, &err), 0);
    EXPECT_NE(err.find("cannot open"), std::string::npos);
}

TEST(FontData, MonospacedRowsAreSixWide)
{
    art_font font;
    std::string err;
    EXPECT_NE(ART_parse_font("glyph i\n" + blank_rows(3), "mono", true, &font, &err), 0);
    EXPECT_EQ(err, "mono:2: row of 'i' is 3 wide, its advance is 6");
}

TEST(FontData, TextIsSetWithTheAdvances)
{
    fonts f;
    art_image img = ART_image(64, 16, {0, 0, 0, 0});
    // "Hi" at x 10, baseline 5: H's cell from column 10, i's from 17.
    EXPECT_EQ(ART_text(&img, f.prop, 10, 5, "Hi", {255, 255, 255, 255}), 10);
    EXPECT_EQ(ART_get(img, 10, 5).a, 255); // H's left stem on the baseline
    EXPECT_EQ(ART_get(img, 10, 4).a, 0);   // nothing below it
    EXPECT_EQ(ART_get(img, 17, 5).a, 255); // i's stem
    EXPECT_EQ(ART_get(img, 16, 5).a, 0);   // the gap between them
    // Bytes without a glyph draw nothing and take no room in charset 100.
    EXPECT_EQ(ART_text(&img, f.prop, 0, 5,
                       "a\x7F\x01"
                       "b",
                       {255, 255, 255, 255}),
              12);
    EXPECT_EQ(ART_text(&img, f.mono, 0, 5, "ab", {255, 255, 255, 255}, 1, 10), 20);
}
