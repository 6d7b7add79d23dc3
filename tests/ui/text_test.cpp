#include "ui/text.h"

#include "foundation/globals.h"
#include "ui/atlas_cells.h"
#include "ui_fixture.h"

#include <GL/gl.h>

#include <cmath>
#include <limits>

namespace
{

using Text = UiGL;

TEST_F(Text, HiCellsAdvancesAndTextureRectangles)
{
    std::vector<fb_quad> q = quads([] { OGL_string(46, 10, 20, "Hi", OGL_nowrap, 100); });
    ASSERT_EQ(q.size(), 2u);
    // H: column 4, row 1; i: column 7, row 1; both cells from y 18 to 29.
    const float x[2] = {10, 17}, s[2] = {32, 56};
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(q[k].x0, x[k]);
        EXPECT_EQ(q[k].x1, x[k] + 8);
        EXPECT_EQ(q[k].y0, 18);
        EXPECT_EQ(q[k].y1, 29);
        EXPECT_NEAR3(q[k].s0, s[k]);
        EXPECT_NEAR3(q[k].s1, s[k] + 8);
        EXPECT_NEAR3(q[k].t0, 11);
        EXPECT_NEAR3(q[k].t1, 22);
        expect_first_corner(q[k]);
    }
    EXPECT_EQ(OGL_strwidth("Hi"), 10);
    // The text state: one texture unit, blending, no depth test.
    EXPECT_TRUE(enabled(GL_TEXTURE_2D));
    EXPECT_TRUE(enabled(GL_BLEND));
    EXPECT_FALSE(enabled(GL_ALPHA_TEST));
    EXPECT_FALSE(enabled(GL_DEPTH_TEST));
}

// Pen positions of each glyph (lower-left corners) for a table of texts.
TEST_F(Text, PenPositions)
{
    const struct {
        const char* name;
        std::string text;
        float x, wrap;
        int charset;
        std::vector<std::pair<float, float>> at; // (x, y) of each glyph, y relative to the base
    } cases[] = {
        {"charset 101", "AB", 0, OGL_nowrap, 101, {{0, 0}, {6, 0}}},
        {"charset 102", "AB", 0, OGL_nowrap, 102, {{0, 0}, {10, 0}}},
        {"rounded up", "A", 10.5f, OGL_nowrap, 100, {{11, 0}}},
        {"rounded away from zero", "A", -10.5f, OGL_nowrap, 100, {{-11, 0}}},
        {"line feed dropped", "a\nb", 0, OGL_nowrap, 100, {{0, 0}, {6, 0}}},
        {"line feed breaks", "a\nb", 0, 100, 100, {{0, 0}, {0, -10}}},
        {"return and tab draw nothing", "a\r\tb", 0, 100, 100, {{0, 0}, {6, 0}}},
        {"next word estimated at 6 a byte",
         "one two",
         0,
         39,
         100,
         {{0, 0}, {6, 0}, {12, 0}, {18, 0}, {0, -10}, {4, -10}, {12, -10}}},
        {"next word fits",
         "one two",
         0,
         40,
         100,
         {{0, 0}, {6, 0}, {12, 0}, {18, 0}, {22, 0}, {26, 0}, {34, 0}}},
        // "cd" (estimated 12) fits after "ab " (16): a line feed ends the
        // word, "ef" after it is not counted in.
        {"a word ends at a line feed",
         "ab cd\nef",
         0,
         30,
         100,
         {{0, 0}, {6, 0}, {12, 0}, {16, 0}, {21, 0}, {0, -10}, {6, -10}}},
        {"break after slash and colon",
         "ab/cd:ef",
         0,
         15,
         100,
         {{0, 0}, {6, 0}, {12, 0}, {0, -10}, {5, -10}, {11, -10}, {0, -20}, {6, -20}}},
        {"double quote 4, tilde 6", "\"~A", 0, OGL_nowrap, 100, {{0, 0}, {4, 0}, {10, 0}}},
        {"empty", "", 0, OGL_nowrap, 100, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<fb_quad> q = quads([&] { OGL_string(0, c.x, 20, c.text, c.wrap, c.charset); });
        ASSERT_EQ(q.size(), c.at.size());
        for (size_t k = 0; k < q.size(); ++k) {
            EXPECT_EQ(q[k].x0, c.at[k].first) << k;
            EXPECT_EQ(q[k].y0, 18 + c.at[k].second) << k;
        }
    }
}

// Every printable ASCII character drawn alone, in each charset, covers
// pixels of its own cell; the blank covers none and advances.
TEST_F(Text, EveryPrintableCharacterIsDrawn)
{
    for (int charset : {100, 101, 102})
        for (int b = 32; b <= 126; ++b) {
            std::vector<fb_glyph> g =
                glyphs([&] { OGL_string(0, 0, 0, std::string(1, (char)b), OGL_nowrap, charset); },
                       charset == 100 ? ATL_FONT_PROP_X0 : ATL_FONT_MONO_X0);
            ASSERT_EQ(g.size(), 1u) << b;
            EXPECT_EQ(g[0].c, (char)b) << charset;
        }
    plain_view();
    // 16 characters a row, 20 units apart both ways.
    auto at = [](int b, float* x, float* y) {
        *x = 10.0f + 20.0f * (float)((b - 32) % 16);
        *y = 10.0f + 20.0f * (float)((b - 32) / 16);
    };
    for (int charset : {100, 101, 102}) {
        SCOPED_TRACE(charset);
        glClear(GL_COLOR_BUFFER_BIT);
        for (int b = 32; b <= 126; ++b) {
            float x, y;
            at(b, &x, &y);
            OGL_string(0, x, y, std::string(1, (char)b), OGL_nowrap, charset);
        }
        for (int b = 32; b <= 126; ++b) {
            float x, y;
            at(b, &x, &y);
            // The cell lies from (x, y - 2), 8 x 11.
            int lit = 0;
            for (int py = (int)y - 2; py < (int)y + 9; ++py)
                for (int px = (int)x; px < (int)x + 8; ++px)
                    if ((rgb(px, py) & 0xff00) > 0x8000) ++lit;
            EXPECT_EQ(lit > 0, b != ' ') << (char)b;
        }
    }
    EXPECT_EQ(OGL_strwidth(" "), 4);
    for (int b = 33; b <= 126; ++b)
        EXPECT_GT(OGL_strwidth(std::string(1, (char)b)), 0) << (char)b;
}

// A character the font has no cell for draws the stand-in '?' (5 units):
// control bytes but tab, line feed and return (which lay out and draw
// nothing), and DEL.
TEST_F(Text, BytesWithoutACellDrawTheStandIn)
{
    const struct {
        std::string text, drawn;
        float width;
    } cases[] = {
        {std::string(1, '\0'), "?", 5},
        {"\x01", "?", 5},
        {"\x08", "?", 5},
        {"\t", "", 0},
        {"\n", "", 0},
        {"\x0B", "?", 5},
        {"\x0C", "?", 5},
        {"\r", "", 0},
        {"\x0E", "?", 5},
        {"\x1F", "?", 5},
        {" ", " ", 4},
        {"~", "~", 6},
        {"\x7F", "?", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((int)(unsigned char)c.text[0]);
        std::string drawn;
        for (const fb_glyph& g : glyphs([&] { OGL_string(0, 0, 0, c.text, 100, 100); }))
            drawn += g.c;
        EXPECT_EQ(drawn, c.drawn);
        EXPECT_EQ(OGL_strwidth(c.text), c.width);
    }
}

// The separators of a label string are ordinary characters of a text: an
// alert's line or a field's contents shows them.
TEST_F(Text, LabelSeparatorsAreDrawnInText)
{
    std::vector<fb_glyph> g = glyphs([] { OGL_string(0, 0, 0, "a\"b{ c}|~", OGL_nowrap, 100); });
    std::string drawn;
    for (const fb_glyph& x : g)
        drawn += x.c;
    EXPECT_EQ(drawn, "a\"b{ c}|~");
    // a 6, '"' 4, b 6, '{' 4, blank 4, c 5, '}' 4, '|' 4: '~' starts at 37.
    EXPECT_EQ(g.back().x, 37);
}

// Texts are UTF-8: a letter draws the font's cell of its code point, and a
// letter the font has none for draws the stand-in '?' (5 units). A byte that starts no UTF-8
// sequence (a text of an older 8-bit file) is the letter of its code.
TEST_F(Text, LettersDrawTheirCellsAndOthersTheStandIn)
{
    const struct {
        std::string text, drawn;
        float width;
    } cases[] = {
        {"Caf\xC3\xA9", "Caf\xE9", 23},    // é, UTF-8
        {"Caf\xE9", "Caf\xE9", 23},        // é, 8-bit
        {"\xC3\xB1\xC3\xBC", "\xF1?", 11}, // ñ has a cell, ü none
        {"\xC5\x81\xC3\xB3"
         "d\xC5\xBA",
         "?\xF3"
         "d?",
         22},                                       // Łódź
        {"\xE2\x82\xAC\xF0\x9F\x98\x80", "??", 10}, // three and four bytes
        {"\x7F\xC2\x80", "??", 10},                 // ASCII without a cell; U+0080
        {"\xFE\xC3", "??", 10},                     // 8-bit bytes without a cell
    };
    for (const auto& c : cases) {
        std::string drawn;
        for (const fb_glyph& g : glyphs([&] { OGL_string(0, 0, 0, c.text, OGL_nowrap, 100); }))
            drawn += g.c;
        EXPECT_EQ(drawn, c.drawn) << c.text;
        EXPECT_EQ(OGL_strwidth(c.text), c.width) << c.text;
    }
}

// Every byte of the cell table draws from its own cell, in the monospaced
// grid as well.
TEST_F(Text, EveryCellOfTheTable)
{
    const std::string rows[6] = {" 0123456789AaBbCcDdEe",
                                 "FfGgHhIiJjKkLlMmNnOoP",
                                 "pQqRrSsTtUuVvWwXxYyZz",
                                 "!@#$%^&*()-_+=[]|\\':;",
                                 "<.>,?/`\xFB\xC1\xE1\xC9\xE9\xCD\xED\xD3\xF3\xDA\xFA\xD1\xF1\xBF",
                                 "\"{}~"};
    for (int r = 0; r < 6; ++r) {
        std::vector<fb_quad> q = quads([&] { OGL_string(0, 0, 0, rows[r], OGL_nowrap, 101); });
        ASSERT_EQ(q.size(), rows[r].size());
        for (int c = 0; c < (int)rows[r].size(); ++c) {
            EXPECT_NEAR3(q[c].s0, 168 + 8 * c) << rows[r][c];
            EXPECT_NEAR3(q[c].t0, 11 * r) << rows[r][c];
            EXPECT_EQ(q[c].x0, 6 * c);
        }
    }
}

TEST_F(Text, ProportionalWidths)
{
    const struct {
        std::string text;
        float width;
    } cases[] = {
        {",.", 4},
        {"!':;`Iil\xFB", 27},
        {" ()*[]|frt", 40},
        {"$/?EFJLScjks", 60},
        {"+-=^_\\09BKPRZabdeghnopquvxyz\xBF\xFA", 6 * 30},
        {"<>ACDGHNTUVXY", 91},
        {"#%&OQmw", 56},
        {"@MW", 27},
        {"\"{}", 12},
        {"~", 6},
        {"\t\n\r", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OGL_strwidth(c.text), c.width) << c.text;
}

TEST_F(Text, EmptyTextStillSetsStateAndColour)
{
    glDisable(GL_TEXTURE_2D);
    colr.assign(50, 0.25f, 0.5f, 0.75f);
    EXPECT_TRUE(quads([] { OGL_string(50, 0, 0, "", OGL_nowrap, 100); }).empty());
    EXPECT_TRUE(enabled(GL_TEXTURE_2D));
    float c[4];
    current_colour(c);
    EXPECT_EQ(c[0], 0.25f);
    EXPECT_EQ(c[2], 0.75f);
}

TEST_F(Text, TwoByteGlyphsAndGlyphScale)
{
    std::vector<fb_quad> q =
        quads([] { OGL_string(0, 0, 0, std::string("\x01\x0a\x01\x0b", 4), OGL_nowrap, 103); });
    ASSERT_EQ(q.size(), 2u);
    EXPECT_NEAR3(q[0].s0, 9 * 13); // code 127 + 10 - 128 = 9: column 9, row 0
    EXPECT_NEAR3(q[0].s1, 10 * 13);
    EXPECT_EQ(q[0].y1 - q[0].y0, 13);
    EXPECT_EQ(q[1].x0, 15);

    oglp = 2;
    q = quads([] { OGL_string(0, 0, 0, "AB", OGL_nowrap, 102); });
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].x1 - q[0].x0, 16);
    EXPECT_EQ(q[0].y1 - q[0].y0, 22);
    EXPECT_NEAR3(q[0].s1 - q[0].s0, 8);
    EXPECT_EQ(q[1].x0, 10);
}

// The cells of OGL_number: which glyph at which x (relative to the pen X),
// and its y relative to the base.
TEST_F(Text, NumberCells)
{
    struct cell {
        char c;
        float x, y;
    };
    const struct {
        float value;
        int digits, decimals, charset;
        std::vector<cell> cells;
    } cases[] = {
        {5, 3, 0, 102, {{'0', 0, 0}, {'0', 10, 0}, {'5', 20, 0}}},
        // 01,234.5: '.' between cells 5 and 6, ',' between 2 and 3 (m = 5).
        {1234.5f,
         6,
         1,
         102,
         {{'.', 45, 0},
          {',', 15, 0},
          {'0', 0, 0},
          {'1', 10, 0},
          {'2', 20, 0},
          {'3', 30, 0},
          {'4', 40, 0},
          {'5', 50, 0}}},
        {-3, 2, 0, 101, {{'-', -5, 0}, {'0', 0, 0}, {'3', 6, 0}}},
        {-0.04f, 2, 1, 101, {{'-', -5, 0}, {'.', 3, 0}, {'0', 0, 0}, {'0', 6, 0}}},
        {-0.0004f, 3, 2, 101, {{'.', 3, 0}, {'0', 0, 0}, {'0', 6, 0}, {'0', 12, 0}}},
        {0.996f, 2, 1, 101, {{'.', 3, 0}, {'1', 0, 0}, {'0', 6, 0}}}, // rounded half up
        {1234567,
         9,
         0,
         101,
         {{',', 33, 0},
          {',', 15, 0},
          {'0', 0, 0},
          {'0', 6, 0},
          {'1', 12, 0},
          {'2', 18, 0},
          {'3', 24, 0},
          {'4', 30, 0},
          {'5', 36, 0},
          {'6', 42, 0},
          {'7', 48, 0}}},
        // Too long: 1.23 x 10^4.
        {12345,
         3,
         0,
         101,
         {{'.', 5, -1}, {'1', 0, 0}, {'2', 6, 0}, {'3', 12, 0}, {'x', 18, 0}, {'4', 24, 0}}},
        {-99999,
         4,
         0,
         102,
         {{'-', -9, 0},
          {'.', 7, -1},
          {'1', 0, 0},
          {'0', 10, 0},
          {'0', 20, 0},
          {'x', 30, 0},
          {'5', 40, 0}}},
        // An exponent above 9 shows as 0.
        {1e12f,
         3,
         0,
         101,
         {{'.', 5, -1}, {'1', 0, 0}, {'0', 6, 0}, {'0', 12, 0}, {'x', 18, 0}, {'0', 24, 0}}},
        // Infinity does not fit any field and cannot be scaled down: it ends
        // at once with zeros.
        {std::numeric_limits<float>::infinity(),
         3,
         0,
         101,
         {{'.', 5, -1}, {'0', 0, 0}, {'0', 6, 0}, {'0', 12, 0}, {'x', 18, 0}, {'2', 24, 0}}},
        {7,
         0,
         0,
         101,
         {{'.', 5, -1}, {'0', 0, 0}, {'0', 6, 0}, {'7', 12, 0}, {'x', 18, 0}, {'2', 24, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " in " << c.digits << "." << c.decimals);
        std::vector<fb_glyph> g =
            glyphs([&] { OGL_number(44, 100.4f, 50, c.value, c.digits, c.decimals, c.charset); },
                   ATL_FONT_MONO_X0);
        ASSERT_EQ(g.size(), c.cells.size());
        for (size_t k = 0; k < g.size(); ++k) {
            EXPECT_EQ(g[k].c, c.cells[k].c) << k;
            EXPECT_EQ(g[k].x, 100 + c.cells[k].x) << k;
            EXPECT_EQ(g[k].y, 48 + c.cells[k].y) << k;
        }
    }
}

void strtex_bad()
{
    float a, b, c, d;
    OGL_strtex(99, 0, &a, &b, &c, &d);
}

// The charsets are checked before any GL call.
TEST(TextDeathTest, BadCharsetsAreFatal)
{
    EXPECT_EXIT(strtex_bad(), testing::ExitedWithCode(1), "String proc with bad charset!");
    EXPECT_EXIT(OGL_number(0, 0, 0, 1, 3, 0, 100), testing::ExitedWithCode(1),
                "Numbers must be mono-spaced! This is because we increment by a constant");
}

TEST_F(Text, GrayStringIsCentredOverItsBox)
{
    std::vector<fb_quad> q = quads([] { OGL_gray_string(0, 100, 50, "Hi"); });
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0].x0, 93); // 100 - 5 - 2
    EXPECT_EQ(q[0].x1, 107);
    EXPECT_EQ(q[0].y0, 48);
    EXPECT_EQ(q[0].y1, 58);
    EXPECT_EQ(q[0].first.a, 0.5f);
    EXPECT_EQ(q[1].x0, 95);
}

// A field bar 10 units a byte plus 7 wide around the text, the label's name
// ending 8 left of it and its unit starting 8 right of it.
TEST_F(Text, BoxedStringLayout)
{
    std::vector<fb_quad> q = quads([] { OGL_boxed_string(200, 100, "Len|m", "12", 102, 44); });
    ASSERT_EQ(q.size(), 3u + 3u + 1u + 2u);
    EXPECT_EQ(q[0].x0, 184); // w = 27: a bar 2 x 14 + 4 wide centred on 200
    EXPECT_EQ(q[2].x1, 216);
    EXPECT_EQ(q[0].y0, 90);
    EXPECT_EQ(q[3].x0, 162); // «Len», 17 wide, ends at 178.5
    EXPECT_EQ(q[6].x0, 222); // «m» from 221.5
    EXPECT_EQ(q[7].x0, 191); // the text from 190.5, 10 a byte
    EXPECT_EQ(q[8].x0, 201);
    EXPECT_EQ(q[7].y0, 98);
}

} // namespace

// Texts cut to a width with "..." (2 units a dot): "abc" is 6 + 6 + 5 = 17
// units wide.
TEST(FitText, OneLineCutWithDots)
{
    const struct {
        float width;
        const char *start, *end;
    } cases[] = {
        {17, "abc", "abc"},   // as wide as the room: whole
        {16, "a...", "...c"}, // a unit short: 12 and 11 units
        {12, "a...", "...c"}, // "a..." just fits
        {11, "...", "...c"},  // "...c" just fits
        {10, "...", "..."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OGL_fit_string("abc", c.width), c.start) << c.width;
        EXPECT_EQ(OGL_fit_string_end("abc", c.width), c.end) << c.width;
    }
}

// A UTF-8 text is cut between its letters: "ééé" is 18 units wide.
TEST(FitText, CutBetweenLetters)
{
    const std::string e = "\xC3\xA9";
    EXPECT_EQ(OGL_fit_string(e + e + e, 18), e + e + e);
    EXPECT_EQ(OGL_fit_string(e + e + e, 17), e + "...");
    EXPECT_EQ(OGL_fit_string_end(e + e + e, 17), "..." + e);
    EXPECT_EQ(OGL_fit_lines(e + e + e, 17, 1), e + "...");
}

// A text fitted to rows wraps as OGL_string wraps it; a word longer than a
// row goes on in the next, and what needs more rows ends in "...". Rows of
// 60 units hold ten 'x' (6 units each).
TEST(FitText, RowsOfAWrapWidth)
{
    bool cut = true;
    EXPECT_EQ(OGL_fit_lines("aa bb cc", 60, 1, &cut), "aa bb cc");
    EXPECT_FALSE(cut);
    const std::string x10(10, 'x');
    EXPECT_EQ(OGL_fit_lines(std::string(30, 'x'), 60, 3, &cut), x10 + "\n" + x10 + "\n" + x10);
    EXPECT_FALSE(cut);
    EXPECT_EQ(OGL_fit_lines(std::string(31, 'x'), 60, 3, &cut),
              x10 + "\n" + x10 + "\n" + std::string(9, 'x') + "...");
    EXPECT_TRUE(cut);
    EXPECT_EQ(OGL_fit_lines(std::string(5000, 'x'), 60, 1, &cut), std::string(9, 'x') + "...");
}

// A line that would pass the wrap width ends before the word that passes it,
// and no wrapped line starts with a blank. Advances: 'a' 6, 'm' and 'w' 8,
// 'b' and 'n' 6, 't' and the blank 4, '-' 6, '.' 2; OGL_string's estimate is
// 6 a byte.
TEST(FitText, LinesBreakBeforeTheWordThatPassesTheEnd)
{
    const struct {
        const char* text;
        float wrap;
        const char* fitted;
        int rows = 3;
    } cases[] = {
        // "aa want" is 40 wide, its blank ends at 44: the blank that passes
        // the end becomes the break, and "want" stays on its line.
        {"aa want bb", 43, "aa want\nbb"},
        {"aa want bb", 44, "aa want bb"},
        // "mmm" (24, estimated 18) passes the end: it goes whole.
        {"aa mmm", 39, "aa\nmmm"},
        {"aa mmm", 40, "aa mmm"},
        {"aa-mmm", 41, "aa-\nmmm"},
        {"aa-mmm", 42, "aa-mmm"},
        // Two blanks at a wrapped line's end: the second one doesn't start
        // the next line.
        {"mmm  bb", 27, "mmm\nbb"},
        // Ten 'm' (80 units) then two blanks: laid out in one line, the
        // second blank starts the wrapped line, and goes; then the 'm' are
        // cut where each row is full. Rows of 24 to 31 units hold three of
        // them, rows of 32 to 39 four; "bb" (12) fits after "m " (12) in
        // rows of 24 and more, after "mm " (20) in rows of 32 and more.
        // Narrower rows need one more than given, and the last ends in
        // "..." (6).
        {"mmmmmmmmmm  bb", 23, "mm\nmm\nmm\nmm...", 4},
        {"mmmmmmmmmm  bb", 24, "mmm\nmmm\nmmm\nm bb", 4},
        {"mmmmmmmmmm  bb", 27, "mmm\nmmm\nmmm\nm bb", 4},
        {"mmmmmmmmmm  bb", 28, "mmm\nmmm\nmmm\nm bb", 4},
        {"mmmmmmmmmm  bb", 31, "mmm\nmmm\nmmm..."},
        {"mmmmmmmmmm  bb", 32, "mmmm\nmmmm\nmm bb"},
        {"mmmmmmmmmm  bb", 35, "mmmm\nmmmm\nmm bb"},
        {"mmmmmmmmmm  bb", 36, "mmmm\nmmmm\nmm bb"},
        // One word longer than the line (on a line of its own after "aa ")
        // is cut where the line is full.
        {"aa mmmmmm", 40, "aa mmmmm\nm"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OGL_fit_lines(c.text, c.wrap, c.rows), c.fitted)
            << c.text << " in " << c.wrap << " by " << c.rows;
}

// An empty row (a line feed after a line feed) is a row OGL_string gives the
// text: it counts towards the rows allowed like a row of letters.
TEST(FitText, EmptyRowsCountAsRows)
{
    const struct {
        const char* text;
        int rows;
        const char* fitted;
        bool cut;
    } cases[] = {
        {"a\n\nb", 3, "a\n\nb", false},
        {"a\n\nb", 2, "a...", true},
        {"ab\n\n\n\n\ncd", 6, "ab\n\n\n\n\ncd", false},
        {"ab\n\n\n\n\ncd", 5, "ab...", true},
        // The blank line between a message and its reason; the reason takes
        // two rows at 100 units, wrapped before "the".
        {"Could not save.\n\nThe reason is that the disk is full.", 4,
         "Could not save.\n\nThe reason is that the disk is full.", false},
        {"Could not save.\n\nThe reason is that the disk is full.", 3,
         "Could not save.\n\nThe reason is t...", true},
        // Line feeds at the end start rows that show nothing.
        {"a\nb\n\n", 2, "a\nb\n\n", false},
    };
    for (const auto& c : cases) {
        bool cut = !c.cut;
        EXPECT_EQ(OGL_fit_lines(c.text, 100, c.rows, &cut), c.fitted) << c.text << " in " << c.rows;
        EXPECT_EQ(cut, c.cut) << c.text << " in " << c.rows;
    }
}
