// The sign language: parsing a text into glyphs, framing, choosing atlas
// tiles, and the atlas table itself.

#include "airports/sign_text.h"

#include "sign_log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

// Joins the glyph names with single blanks, so a whole glyph sequence compares with one readable
// string and a mismatch shows which glyph was added, lost or moved. An empty sequence gives an
// empty string.
std::string names(const std::vector<glyph_t>& glyphs)
{
    std::string out;
    for (glyph_t g : glyphs)
        out += (out.empty() ? "" : " ") + std::string(kGlyphNames[g]);
    return out;
}

// A tile as "name", "[" for a left and "]" for a right frame edge, "@" and
// its colour; a blank as "_".
std::string row(const std::vector<int>& tiles)
{
    std::string out;
    for (int i : tiles) {
        if (!out.empty()) out += " ";
        // Sorted out before the lookup below, so kBlankTile is never used as an index into
        // kGlyphs.
        if (i == kBlankTile) {
            out += "_";
            continue;
        }
        const glyph_tile_t& t = kGlyphs[i];
        out += std::string(t.left_bracket ? "[" : "") + kGlyphNames[t.glyph] +
               (t.right_bracket ? "]" : "") + "@" + std::to_string(t.colour);
    }
    return out;
}

// One text with what is expected after each stage: parsed is the output of string_to_glyphs,
// framed the list the glyph_scanner constructor makes of it, front and back the two tile lists
// from build_tiles, and log the whole log text of the case, from parsing and tile lookup together.
struct sign_case {
    const char* text;
    const char* parsed;
    const char* framed;
    const char* front;
    const char* back;
    const char* log;
};

TEST(SignText, TextBecomesGlyphsFramesAndTiles)
{
    // Frames are glyphs of their own after framing, but the tile stage treats them by colour.
    // "{@Y}A" keeps separate open-frame and close-frame tiles in colour 1, while "{@L}A" folds
    // both into the single tile [A]@3. After "{@@}" tiles go to the back list and the colour
    // carries over, as in "[3]@4". A "|" turns into a close-frame and an open-frame. In "{r3}"
    // three r1 are put before r3; they still get tiles although r3 itself has none and is logged.
    const sign_case cases[] = {
        {"{@R}09L", "@R 0 9 L", "@R open-frame 0 9 L close-frame",
         "open-frame@2 0@2 9@2 L@2 close-frame@2", "", ""},
        {"{@B}7{@@}3", "@B 7 @@ 3", "@B 7 close-frame @@ open-frame 3 close-frame", "7]@4", "[3]@4",
         ""},
        {"{@L}AB", "@L A B", "@L open-frame A B close-frame", "[A@3 B]@3", "", ""},
        {"{@L}A", "@L A", "@L open-frame A close-frame", "[A]@3", "", ""},
        {"{@Y}A|B", "@Y A | B", "@Y open-frame A close-frame open-frame B close-frame",
         "open-frame@1 A@1 close-frame@1 open-frame@1 B@1 close-frame@1", "", ""},
        {"{@Y}A|{@R}09L", "@Y A | @R 0 9 L",
         "@Y open-frame A close-frame open-frame close-frame @R open-frame 0 9 L close-frame",
         "open-frame@1 A@1 close-frame@1 open-frame@1 close-frame@1 open-frame@2 0@2 9@2 L@2 "
         "close-frame@2",
         "", ""},
        {"AB", "A B", "A B", "A@1 B@1", "", ""},
        {"A_B", "A _ B", "A _ B", "A@1 _ B@1", "", ""},
        {"{ A}", "A", "A", "A@1", "", ""},
        {"{A }", "", "", "", "", "Syntax error - unknown glyph at A }\n"},
        {"{XX}A", "A", "A", "A@1", "", "Syntax error - unknown glyph at XX}A\n"},
        {"{A,,B}", "A B", "A B", "A@1 B@1", "", "Syntax error - empty glyph name.\n"},
        {"{A", "", "", "", "", "Syntax error - missing closing brace.\n"},
        {"{A,", "A", "A", "A@1", "",
         "Syntax error - empty glyph name.\nPArse error: no closing brace.\n"},
        {"a B", "B", "B", "B@1", "",
         "Syntax error - unknown glyph a\nSyntax error - unknown glyph  \n"},
        {"{no}", "no-entry", "open-frame no-entry close-frame", "[no-entry]@0", "", ""},
        {"{@R}{no}", "@R no-entry", "@R open-frame no-entry close-frame", "[no-entry]@0", "", ""},
        {"{@L}A{critical}B", "@L A critical B",
         "@L open-frame A close-frame open-frame critical close-frame open-frame B close-frame",
         "[A]@3 [critical]@0 [B]@3", "", ""},
        {"{@B}1{closed}2", "@B 1 closed 2",
         "@B 1 close-frame open-frame closed close-frame open-frame 2 close-frame",
         "1]@4 [closed]@0 [2]@4", "", ""},
        {"{r3}", "r3", "r1 r1 r1 r3", "r1@1 r1@1 r1@1", "", "Could not find tile 44 name is r3\n"},
        {"{c,_,^ru}", "comma ____none____ ^ru", "comma ____none____ ^ru", "comma@1 ^ru@1", "",
         "Could not find tile 0 name is ____none____\n"},
        {"{@Y}A{@Y}B{@@}C", "@Y A @Y B @@ C",
         "@Y open-frame A B close-frame @@ open-frame C close-frame",
         "open-frame@1 A@1 B@1 close-frame@1", "open-frame@1 C@1 close-frame@1", ""},
        {"{@Y}{@Y}A", "@Y @Y A", "@Y @Y open-frame A close-frame", "open-frame@1 A@1 close-frame@1",
         "", ""},
        {"{@L}A{@@}", "@L A @@", "@L open-frame A close-frame @@ open-frame close-frame", "[A]@3",
         "",
         "Could not find tile 47 name is open-frame\nCould not find tile 48 name is close-frame\n"},
        {"{@L}-", "@L -", "@L open-frame - close-frame", "", "",
         "Could not find tile 47 name is open-frame\nCould not find tile 37 name is -\n"
         "Could not find tile 48 name is close-frame\n"},
        {"", "", "", "", "", ""},
        {"{}", "", "", "", "", ""},
        {"{", "", "", "", "", "PArse error: no closing brace.\n"},
    };
    for (const sign_case& c : cases) {
        SCOPED_TRACE(c.text);
        // Made anew in each round: its destructor closes the log before the next round opens one
        // in another folder, so messages of one case can't reach the next.
        SignLog log;
        std::vector<glyph_t> glyphs;
        string_to_glyphs(c.text, c.text + std::strlen(c.text), glyphs);
        EXPECT_EQ(names(glyphs), c.parsed);
        glyph_scanner scanner(glyphs);
        EXPECT_EQ(names(scanner.glyphs), c.framed);
        // Filled beforehand to show that build_tiles replaces old contents instead of appending to
        // them. A leftover index 1 would show up as "0@1" in front of the expected row.
        std::vector<int> front = {1}, back = {2};
        build_tiles(&scanner, front, back);
        EXPECT_EQ(row(front), c.front);
        EXPECT_EQ(row(back), c.back);
        // The scanner has to reach the end of its list even when some glyphs had no tile and were
        // only logged.
        EXPECT_EQ(scanner.position, scanner.glyphs.size());
        // Compared last, because build_tiles adds its "Could not find tile" lines after those of
        // the parser.
        EXPECT_EQ(log.text(), c.log);
    }
}

// The message quotes the text from the unknown name onwards, not just the name: "{XX}A" logs
// "XX}A". Here 1001 characters follow the opening brace, and the log must stop after 200 of them.
TEST(SignText, UnknownNameLogsAtMost200CharactersOfTheRest)
{
    std::string text = "{" + std::string(1000, 'x') + "}";
    SignLog log;
    std::vector<glyph_t> glyphs;
    string_to_glyphs(text.data(), text.data() + text.size(), glyphs);
    EXPECT_EQ(log.text(), "Syntax error - unknown glyph at " + std::string(200, 'x') + "\n");
}

TEST(SignText, LargeFontTilesCarryTheirFrameEdges)
{
    // s1 and s2 hold the horizontal atlas extent of each front tile, in the order the tiles are
    // built.
    struct span_case {
        const char* text;
        std::vector<float> s1, s2;
    };
    // A side without a frame edge is cut in by 6 units. The cell of A spans 0 to 32: with both
    // edges it is used whole, with only the left one it ends at 26. B, in the cell from 32 to 64,
    // has only the right edge and so starts at 38.
    const span_case cases[] = {
        {"{@L}AB", {0, 38}, {26, 64}}, // A from its cell's left edge, B to its right
        {"{@L}A", {0}, {32}},          // one cell, both edges
        {"{@L}7", {32}, {64}},         // digits 6 to 9 in the lower half
        {"{@L}5", {992}, {1024}},
        {"{@B}0", {576}, {608}},
        {"{@Y}A", {960, 191, 1016}, {968, 208, 1024}}, // open, A, close
        {"{no}", {256}, {320}},
    };
    for (const span_case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<glyph_t> glyphs;
        string_to_glyphs(c.text, c.text + std::strlen(c.text), glyphs);
        glyph_scanner scanner(glyphs);
        std::vector<int> front, back;
        build_tiles(&scanner, front, back);
        std::vector<float> s1, s2;
        for (int i : front) {
            s1.push_back(kGlyphs[i].s1);
            s2.push_back(kGlyphs[i].s2);
        }
        EXPECT_EQ(s1, c.s1);
        EXPECT_EQ(s2, c.s2);
    }
}

TEST(SignText, AtlasTableHoldsItsBlocksInOrder)
{
    // The table has one entry beyond kGlyphTileCount, whose glyph 0 marks the end. The loop checks
    // that no real tile carries that value, which would look like an early end.
    EXPECT_EQ(kGlyphs[kGlyphTileCount].glyph, 0);
    for (int i = 0; i < kGlyphTileCount; ++i)
        EXPECT_NE(kGlyphs[i].glyph, 0) << i;
    // gl and gr stand for grow_left and grow_right, lb and rb for left_bracket and right_bracket,
    // and cap for pad_capacity.
    struct record_case {
        int index;
        glyph_t glyph;
        float s1, t1, s2, t2;
        int gl, gr, lb, rb, padded;
        float cap;
        int colour;
    };
    // Positions count as much as contents: inserting or moving a record shifts the indices after
    // it and fails here. Records 100 to 103 are the same A in colour 3 with both edges, left only,
    // right only and none. The record at 243 also relies on the digit glyphs having consecutive
    // values from glyph_0.
    const record_case cases[] = {
        {0, glyph_0, 4, 64, 19, 96, 1, 1, 0, 0, 0, 15, 2},
        {1, glyph_0, 4, 96, 19, 128, 1, 1, 0, 0, 0, 15, 1},
        {99, glyph_r1, 919, 96, 930, 128, 1, 1, 0, 0, 0, 11, 1},
        {100, glyph_A, 0, 32, 32, 64, 0, 0, 1, 1, 0, 32, 3},
        {101, glyph_A, 0, 32, 26, 64, 0, 0, 1, 0, 0, 36, 3},
        {102, glyph_A, 6, 32, 32, 64, 0, 0, 0, 1, 0, 36, 3},
        {103, glyph_A, 6, 32, 26, 64, 0, 0, 0, 0, 0, 20, 3},
        {243, glyph_0 + 9, 102, 0, 122, 32, 0, 0, 0, 0, 0, 20, 3},
        {244, glyph_0, 576, 0, 608, 32, 0, 0, 1, 1, 0, 32, 4},
        {284, glyph_no_entry, 256, 0, 320, 32, 0, 0, 1, 1, 0, 64, 0},
        {297, glyph_closed, 448, 0, 480, 32, 0, 0, 0, 1, 0, 32, 0},
        {298, glyph_closed, 448, 0, 480, 32, 0, 0, 1, 0, 0, 32, 0},
        {300, glyph_close, 1016, 96, 1024, 128, 1, 0, 0, 0, 1, 28, 1},
        {301, glyph_open, 960, 96, 968, 128, 0, 1, 0, 0, 1, 28, 1},
        {303, glyph_open, 960, 64, 968, 96, 0, 1, 0, 0, 1, 28, 2},
    };
    for (const record_case& c : cases) {
        SCOPED_TRACE(c.index);
        const glyph_tile_t& t = kGlyphs[c.index];
        EXPECT_EQ(t.glyph, c.glyph);
        // Exact comparison of floats is fine here, as the expected values are whole numbers.
        EXPECT_EQ(std::vector<float>({t.s1, t.t1, t.s2, t.t2, t.pad_capacity}),
                  std::vector<float>({c.s1, c.t1, c.s2, c.t2, c.cap}));
        EXPECT_EQ(std::vector<int>({t.grow_left, t.grow_right, t.left_bracket, t.right_bracket,
                                    t.padded, t.colour}),
                  std::vector<int>({c.gl, c.gr, c.lb, c.rb, c.padded, c.colour}));
    }
}

TEST(SignText, FindTileMatchesGlyphBracketsAndColour)
{
    struct find_case {
        glyph_t glyph;
        int lb, rb, colour;
        int index;
    };
    // -1 means no tile fits. Brackets must match exactly: A with a left edge isn't found in colour
    // 1. A record of colour 0 fits other colours too: glyph_closed asked for in colour 2 gives
    // 298, which the table test above shows with colour 0. There is no open-frame of its own in
    // colour 3, hence the lookup failures logged for "{@L}-".
    const find_case cases[] = {
        {glyph_A, 0, 0, 2, 20},    {glyph_A, 0, 0, 1, 21},       {glyph_A, 0, 0, 3, 103},
        {glyph_A, 1, 0, 1, -1},    {glyph_safety, 0, 1, 4, 290}, {glyph_closed, 1, 0, 2, 298},
        {glyph_open, 0, 0, 3, -1}, {glyph_close, 0, 0, 2, 302},  {glyph_r2, 0, 0, 1, -1},
        {glyph_none, 0, 0, 0, -1},
    };
    for (const find_case& c : cases)
        EXPECT_EQ(find_tile(c.glyph, c.lb, c.rb, c.colour), c.index)
            << kGlyphNames[c.glyph] << " " << c.lb << c.rb << " colour " << c.colour;
}

} // namespace
