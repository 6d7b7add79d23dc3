/*
 * Turns the text of an airport sign into two rows of atlas tile indices, one per face.
 * string_to_glyphs reads the text into glyph codes, the glyph_scanner constructor puts frame ends
 * around the runs of one colour, and build_tiles walks the framed list, asking find_tile for a
 * tile that covers one to three glyphs at a time. Colour codes and "@@" stay in the framed list
 * because build_tiles follows them to choose the tile set and the row. The glyph code ties the
 * steps together: it indexes kGlyphNames and is the search key in kGlyphs, a table computed at
 * compile time.
 */
#include "airports/sign_text.h"

#include "foundation/globals.h"

#include <cctype>
#include <cstring>
#include <string>

// The position of a name is its glyph code, so this order must match the enum in the header. It
// also settles shortened names in braces, where the first match wins: "clo" gives close-frame
// (48), and closed (60) has to be written in full.
const char* const kGlyphNames[glyph_count] = {"____none____",
                                              "A",
                                              "B",
                                              "C",
                                              "D",
                                              "E",
                                              "F",
                                              "G",
                                              "H",
                                              "I",
                                              "J",
                                              "K",
                                              "L",
                                              "M",
                                              "N",
                                              "O",
                                              "P",
                                              "Q",
                                              "R",
                                              "S",
                                              "T",
                                              "U",
                                              "V",
                                              "W",
                                              "X",
                                              "Y",
                                              "Z",
                                              "0",
                                              "1",
                                              "2",
                                              "3",
                                              "4",
                                              "5",
                                              "6",
                                              "7",
                                              "8",
                                              "9",
                                              "-",
                                              "*",
                                              "comma",
                                              ".",
                                              "/",
                                              "r1",
                                              "r2",
                                              "r3",
                                              "_",
                                              "|",
                                              "open-frame",
                                              "close-frame",
                                              "^l",
                                              "^r",
                                              "^u",
                                              "^d",
                                              "^lu",
                                              "^ru",
                                              "^ld",
                                              "^rd",
                                              "no-entry",
                                              "safety",
                                              "critical",
                                              "closed",
                                              "@Y",
                                              "@R",
                                              "@L",
                                              "@B",
                                              "@@"};

namespace
{

// At most this much of the text follows an unknown name in the log.
const size_t kLoggedRestLimit = 200;

// Texels of a frame edge inside a framed large-font cell, and of a cell.
constexpr float kFrameEdge = 6;
constexpr float kCell = 32;

// One span serves two tiles, because tile sets 1 and 2 hold the small font at the same s positions
// and differ only in their atlas row.
struct small_glyph {
    glyph_t glyph;
    float s1, s2;
};

// The small font's glyphs and spans, in atlas order.
constexpr small_glyph kSmallFont[] = {
    {27, 4, 19},    {28, 23, 35},   {29, 39, 54},   {30, 58, 73},   {31, 77, 92},   {32, 96, 111},
    {33, 115, 130}, {34, 134, 149}, {35, 153, 168}, {36, 172, 187}, {1, 191, 208},  {2, 212, 227},
    {3, 231, 246},  {4, 250, 265},  {5, 269, 284},  {6, 288, 303},  {7, 307, 322},  {8, 326, 341},
    {9, 345, 354},  {10, 358, 373}, {11, 377, 392}, {12, 396, 411}, {13, 415, 433}, {14, 437, 455},
    {15, 459, 477}, {16, 481, 496}, {17, 500, 518}, {18, 522, 537}, {19, 541, 556}, {20, 560, 575},
    {21, 579, 596}, {22, 600, 615}, {23, 619, 637}, {24, 641, 656}, {25, 660, 675}, {26, 679, 694},
    {37, 698, 708}, {38, 712, 722}, {49, 726, 741}, {50, 745, 760}, {51, 764, 779}, {52, 783, 798},
    {55, 802, 817}, {56, 821, 836}, {53, 840, 855}, {54, 859, 874}, {40, 878, 885}, {39, 889, 896},
    {41, 900, 915}, {42, 919, 930}};

// Left edge of each large digit's cell, 0 to 9.
constexpr float kBigDigitS[10] = {576, 128, 160, 192, 224, 864, 896, 928, 960, 992};

// Bracket combinations (left, right) in table order.
constexpr int kBracketOrder[4][2] = {{1, 1}, {1, 0}, {0, 1}, {0, 0}};
// The order affects only the tile indices, not what find_tile finds, since each pair of flags
// occurs once.
constexpr int kClosedBracketOrder[4][2] = {{1, 1}, {0, 1}, {1, 0}, {0, 0}};

// The float parameters let callers pass int arithmetic such as 256 + 64 * i, which the braces of
// glyph_tile_t would reject as narrowing.
constexpr glyph_tile_t tile(glyph_t g, float s1, float t1, float s2, float t2, int gl, int gr,
                            int lb, int rb, int padded, float cap, int colour)
{
    return glyph_tile_t{g, s1, t1, s2, t2, gl, gr, lb, rb, padded, cap, colour};
}

// Writes 100 small-font tiles, 144 framed large ones, 40 large digits, 12 symbols, 4 closed and 4
// frame ends: 304, which must equal kGlyphTileCount. One tile more would push the end record past
// the array, and the constant evaluation would fail to compile.
constexpr std::array<glyph_tile_t, kGlyphTileCount + 1> make_glyphs()
{
    std::array<glyph_tile_t, kGlyphTileCount + 1> out{};
    int n = 0;
    for (const small_glyph& g : kSmallFont) {
        out[n++] = tile(g.glyph, g.s1, 64, g.s2, 96, 1, 1, 0, 0, 0, g.s2 - g.s1, 2);
        out[n++] = tile(g.glyph, g.s1, 96, g.s2, 128, 1, 1, 0, 0, 0, g.s2 - g.s1, 1);
    }
    // Framed large font: letters, then digits.
    for (int i = 0; i < 36; ++i) {
        glyph_t g = i < 26 ? glyph_A + i : glyph_0 + (i - 26);
        int digit = i - 26;
        // The 26 letters fill s 0 to 832 of the row at t 32, leaving room there for six cells, the
        // digits 0 to 5. The digits 6 to 9 start the row at t 0. So 2 lies at s 896, t 32 and 7 at
        // s 32, t 0.
        float b = i < 26 ? kCell * i : digit <= 5 ? 832 + kCell * digit : kCell * (digit - 6);
        float t1 = i < 26 || digit <= 5 ? 32 : 0;
        const float caps[4] = {32, 36, 36, 20};
        for (int k = 0; k < 4; ++k) {
            int lb = kBracketOrder[k][0], rb = kBracketOrder[k][1];
            // A side without a bracket loses the 6 texels of its frame edge, so neighbours inside
            // one frame join without a line between them. B, whose cell starts at 32, spans 32 to
            // 64 with both brackets and 38 to 64 with only the right one.
            out[n++] = tile(g, lb ? b : b + kFrameEdge, t1, rb ? b + kCell : b + kCell - kFrameEdge,
                            t1 + kCell, 0, 0, lb, rb, 0, caps[k], 3);
        }
    }
    // All four bracket combinations of a digit show the same cell, so a lookup succeeds wherever
    // the digit stands in its run and the picture stays the same.
    for (int d = 0; d < 10; ++d)
        for (int k = 0; k < 4; ++k)
            out[n++] = tile(glyph_0 + d, kBigDigitS[d], 0, kBigDigitS[d] + kCell, kCell, 0, 0,
                            kBracketOrder[k][0], kBracketOrder[k][1], 0, 32, 4);
    // Colour 0 makes these tiles fit whatever tile set is current, so a symbol can stand between
    // runs of different colours.
    const glyph_t symbols[3] = {glyph_no_entry, glyph_safety, glyph_critical};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 4; ++k)
            out[n++] = tile(symbols[i], 256 + 64 * i, 0, 320 + 64 * i, kCell, 0, 0,
                            kBracketOrder[k][0], kBracketOrder[k][1], 0, 64, 0);
    for (int k = 0; k < 4; ++k)
        out[n++] = tile(glyph_closed, 448, 0, 480, kCell, 0, 0, kClosedBracketOrder[k][0],
                        kClosedBracketOrder[k][1], 0, 32, 0);
    // Only these four tiles are padded, so a widened face stretches at its frame ends. They exist
    // for tile sets 1 and 2 alone; the large font carries its frame edges in the letter tiles.
    // Each grows only on the side that faces the framed text.
    out[n++] = tile(glyph_close, 1016, 96, 1024, 128, 1, 0, 0, 0, 1, 28, 1);
    out[n++] = tile(glyph_open, 960, 96, 968, 128, 0, 1, 0, 0, 1, 28, 1);
    out[n++] = tile(glyph_close, 1016, 64, 1024, 96, 1, 0, 0, 0, 1, 28, 2);
    out[n++] = tile(glyph_open, 960, 64, 968, 96, 0, 1, 0, 0, 1, 28, 2);
    out[n] = glyph_tile_t{};
    return out;
}

// Relies on the four symbol codes being contiguous, 57 to 60.
bool is_symbol(glyph_t g)
{
    return g >= glyph_no_entry && g <= glyph_closed;
}

void log_missing_tile(glyph_t g)
{
    // The range check keeps a code outside the name table from indexing it; its number is logged
    // all the same.
    xer << "Could not find tile " << g << " name is "
        << (g >= 0 && g < glyph_count ? kGlyphNames[g] : "") << "\n";
}

} // namespace

constexpr std::array<glyph_tile_t, kGlyphTileCount + 1> kGlyphs = make_glyphs();

void string_to_glyphs(const char* begin, const char* end, std::vector<glyph_t>& glyphs)
{
    const char* p = begin;
    bool in_group = false;
    // A "," that ended a name at the very end still leaves an empty name.
    bool after_comma = false;
    while (p < end || (in_group && after_comma)) {
        // Cleared at the start of each round, so a comma at the very end of the text causes one
        // extra round and not an endless loop.
        after_comma = false;
        if (!in_group) {
            if (*p == '{') {
                in_group = true;
            } else {
                glyph_t found = -1;
                // Only names of exactly one character match here. A longer name such as "comma"
                // has to be written in braces, and a space outside braces is logged as unknown.
                for (glyph_t g = 0; g < glyph_count && found < 0; ++g)
                    if (kGlyphNames[g][0] == *p && kGlyphNames[g][1] == 0) found = g;
                if (found >= 0)
                    glyphs.push_back(found);
                else
                    xer << "Syntax error - unknown glyph " << *p << "\n";
            }
            ++p;
            continue;
        }
        // Only leading blanks are skipped. A blank before the comma stays part of the name, so "{A
        // ,B}" logs "A " as unknown, while "{A, B}" reads both letters.
        while (p < end && std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        // Tested before the empty-name case, so "{}" and a comma just before the brace close the
        // group without a message.
        if (p < end && *p == '}') {
            in_group = false;
            ++p;
            continue;
        }
        if (p == end || *p == ',') {
            xer << "Syntax error - empty glyph name.\n";
            if (p < end) ++p;
            continue;
        }
        const char* name = p;
        while (p < end && *p != ',' && *p != '}')
            ++p;
        // The unfinished name is dropped and the glyphs before it are kept. Past this point p is
        // below end, so the later read of *p stays inside the text.
        if (p == end) {
            xer << "Syntax error - missing closing brace.\n";
            return;
        }
        size_t n = static_cast<size_t>(p - name);
        glyph_t found = -1;
        // The name has at least one character here, and the first table entry that begins with it
        // wins. The length test keeps memcmp within the table's string.
        for (glyph_t g = 0; g < glyph_count && found < 0; ++g)
            if (std::strlen(kGlyphNames[g]) >= n && std::memcmp(kGlyphNames[g], name, n) == 0)
                found = g;
        if (found >= 0) {
            glyphs.push_back(found);
        } else {
            size_t rest = static_cast<size_t>(end - name);
            xer << "Syntax error - unknown glyph at "
                << std::string(name, rest < kLoggedRestLimit ? rest : kLoggedRestLimit) << "\n";
        }
        // A closing brace is left in place for the next round, which ends the group.
        if (*p == ',') {
            ++p;
            after_comma = true;
        }
    }
    if (in_group) xer << "PArse error: no closing brace.\n";
}

// Keeps two states: open, the colour of the frame that still needs its close, and pending, a
// colour chosen but not yet framed. "{@Y}A{@R}09" becomes @Y, open, A, close, @R, open, 0, 9,
// close.
glyph_scanner::glyph_scanner(const std::vector<glyph_t>& parsed)
{
    glyphs.reserve(parsed.size() + 4);
    int open = 0;    // colour of the frame now open
    int pending = 0; // colour to open before the next ordinary glyph
    for (glyph_t g : parsed) {
        // The new frame has the colour of the old one, so open and pending stay as they are.
        if (g == glyph_divider) {
            glyphs.push_back(glyph_close);
            glyphs.push_back(glyph_open);
        } else if (is_symbol(g)) {
            // A symbol gets a frame of its own. The interrupted colour moves to pending, so the
            // next ordinary glyph reopens it without another colour code.
            if (open) {
                glyphs.push_back(glyph_close);
                pending = open;
                open = 0;
            }
            glyphs.push_back(glyph_open);
            glyphs.push_back(g);
            glyphs.push_back(glyph_close);
        } else if (g >= glyph_yellow && g <= glyph_large) {
            int colour = g - glyph_yellow + 1;
            // Repeating the current colour does not split the frame: "{@Y}A{@Y}B" stays one run.
            if (open == colour) continue;
            if (open) glyphs.push_back(glyph_close);
            glyphs.push_back(g);
            open = 0;
            // The frame opens only when an ordinary glyph follows, so a colour code directly
            // followed by another colour or a symbol leaves no empty frame behind.
            pending = colour;
        } else if (g == glyph_big_digits) {
            const int colour = 4;
            if (open == colour) continue;
            if (open) glyphs.push_back(glyph_close);
            glyphs.push_back(g);
            // The run counts as open although no open glyph is written, so it starts with a bare
            // digit. It still ends with a close, which build_tiles takes together with the last
            // digit.
            open = pending = colour;
        } else if (g == glyph_back) {
            // A frame cannot span both faces, so it is closed on the front and reopened on the
            // back in the same colour.
            if (open) {
                glyphs.push_back(glyph_close);
                glyphs.push_back(g);
                glyphs.push_back(glyph_open);
            } else {
                glyphs.push_back(g);
            }
        } else {
            if (!open && pending) {
                glyphs.push_back(glyph_open);
                open = pending;
                pending = 0;
            }
            int copies = g == glyph_r3 ? 3 : g == glyph_r2 ? 2 : 0;
            for (int i = 0; i < copies; ++i)
                glyphs.push_back(glyph_r1);
            glyphs.push_back(g);
        }
    }
    if (open) glyphs.push_back(glyph_close);
}

// Stops at the end record, so glyph 0 is never found. The match on colour is one-sided: a tile of
// colour 0 fits any request, but a request for colour 0 finds only such tiles.
int find_tile(glyph_t glyph, int left_bracket, int right_bracket, int colour)
{
    for (int i = 0; kGlyphs[i].glyph != 0; ++i) {
        const glyph_tile_t& t = kGlyphs[i];
        if (t.glyph == glyph && t.left_bracket == left_bracket &&
            t.right_bracket == right_bracket && (t.colour == 0 || t.colour == colour))
            return i;
    }
    return -1;
}

// Tries the longest match first: a glyph with both frame ends, with the left one, with the right
// one, then alone. With "{@L}AB" the open goes into A's tile and the close into B's, giving two
// tiles; "{@Y}A" finds no bracketed tile and gives three: open, A, close.
void build_tiles(glyph_scanner* scanner, std::vector<int>& front, std::vector<int>& back)
{
    front.clear();
    back.clear();
    std::vector<int>* row = &front;
    // Tile set 1 applies until the first colour code. The colour is kept across "@@", so the back
    // row goes on in the front's last one.
    int colour = 1;
    const std::vector<glyph_t>& g = scanner->glyphs;
    const size_t n = g.size();
    size_t i = scanner->position;
    while (i < n) {
        glyph_t here = g[i];
        if (here == glyph_blank) {
            row->push_back(kBlankTile);
            ++i;
            continue;
        }
        if (here >= glyph_yellow && here <= glyph_big_digits) {
            colour = here - glyph_yellow + 1;
            ++i;
            continue;
        }
        if (here == glyph_back) {
            row = &back;
            ++i;
            continue;
        }
        if (here == glyph_open) {
            int t = -1;
            size_t used = 0;
            // With a close two places on, the glyph between is alone in its frame and needs a tile
            // with both ends. If that lookup fails, nothing is consumed and the open is looked up
            // as a tile itself.
            if (i + 2 < n && g[i + 2] == glyph_close) {
                t = find_tile(g[i + 1], 1, 1, colour);
                used = 3;
            } else if (i + 1 < n) {
                t = find_tile(g[i + 1], 1, 0, colour);
                used = 2;
            }
            if (t >= 0) {
                row->push_back(t);
                i += used;
                continue;
            }
        }
        if (i + 1 < n && g[i + 1] == glyph_close) {
            int t = find_tile(here, 0, 1, colour);
            if (t >= 0) {
                row->push_back(t);
                i += 2;
                continue;
            }
        }
        int t = find_tile(here, 0, 0, colour);
        // A glyph without a tile in the current set is logged and left out, and the row continues
        // after it.
        if (t >= 0)
            row->push_back(t);
        else
            log_missing_tile(here);
        ++i;
    }
    // Marks the list as used up: a second call with the same scanner would return two empty rows.
    scanner->position = static_cast<uint32_t>(n);
}
