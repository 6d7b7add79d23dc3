/*
 * Turns text drawings of glyphs into ink tables and sets strings from those tables into a picture.
 * Loading reads the whole file and hands it to the parser, which takes one glyph block after
 * another, stops at the first fault, and finally compares the result with the atlas grid. A font
 * is therefore complete only after a return of 0; a failed parse can leave it partly filled. Ink
 * rows are kept top row first, while pictures count rows upwards, so setting text turns them over.
 */
#include "mkdemo/art/font_data.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

int ART_glyph_width(bool mono, unsigned char byte)
{
    return mono ? ATL_FONT_MONO_ADVANCE : ATL_prop_advance(byte);
}

static std::string byte_name(unsigned char b)
{
    char buf[16];
    if (b > ' ' && b < 0x7F)
        snprintf(buf, sizeof buf, "'%c'", b);
    else
        snprintf(buf, sizeof buf, "0x%02X", b);
    return buf;
}

// "A" or "0x41" -> 65; -1 when the name is neither.
static int parse_byte(const std::string& s)
{
    // A space does not pass as a single character, so its block must be headed 0x20.
    if (s.size() == 1 && (unsigned char)s[0] > ' ' && (unsigned char)s[0] < 0x7F)
        return (unsigned char)s[0];
    if (s.size() == 4 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        char* end = nullptr;
        long v = strtol(s.c_str() + 2, &end, 16);
        // Both digits must be consumed: for 0x4G strtol stops after the 4, and the name is refused
        // rather than read as 4.
        if (end == s.c_str() + 4 && v >= 0 && v <= 255) return (int)v;
    }
    return -1;
}

int ART_parse_font(const std::string& text, const std::string& name, bool mono, art_font* font,
                   std::string* err)
{
    *font = art_font();
    font->mono = mono;
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // The file is opened in binary mode, so a carriage return from CRLF text is still here and
        // would make each row one column too wide.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    auto fail = [&](size_t index, const std::string& why) {
        *err = name + ":" + std::to_string(index + 1) + ": " + why;
        return 1;
    };
    size_t i = 0;
    while (i < lines.size()) {
        const std::string& line = lines[i];
        // Tested only between blocks. Rows inside a block are taken by the loop below, so a row
        // starting with ink is not mistaken for a comment.
        if (line.empty() || line.compare(0, 2, "# ") == 0 || line == "#") {
            ++i;
            continue;
        }
        if (line.compare(0, 6, "glyph ") != 0) return fail(i, "expected \"glyph\" and a character");
        int b = parse_byte(line.substr(6));
        if (b < 0)
            return fail(i, "bad character \"" + line.substr(6) + "\" (one character or 0xNN)");
        int column, row;
        if (!ATL_font_cell((unsigned char)b, &column, &row))
            return fail(i, "byte " + byte_name((unsigned char)b) + " has no cell in the atlas");
        art_glyph& g = font->glyph[b];
        if (g.drawn) return fail(i, "byte " + byte_name((unsigned char)b) + " is drawn twice");
        const int width = ART_glyph_width(mono, (unsigned char)b);
        // The last row sits at i + ATL_FONT_CELL_H, which must be a valid index: with 11 rows, a
        // heading at index 0 needs at least 12 lines.
        if (i + ATL_FONT_CELL_H >= lines.size())
            return fail(i, "glyph " + byte_name((unsigned char)b) + " needs " +
                               std::to_string(ATL_FONT_CELL_H) + " rows");
        for (int r = 0; r < ATL_FONT_CELL_H; ++r) {
            size_t at = i + 1 + r;
            const std::string& rowtext = lines[at];
            if ((int)rowtext.size() != width)
                return fail(at, "row of " + byte_name((unsigned char)b) + " is " +
                                    std::to_string(rowtext.size()) + " wide, its advance is " +
                                    std::to_string(width));
            for (int c = 0; c < width; ++c) {
                char ch = rowtext[c];
                if (ch != '#' && ch != '.') return fail(at, "rows hold only '#' and '.'");
                // An advance may be wider than the cell, but the ink array is not, so this test
                // has to precede the store.
                if (ch == '#' && c >= ATL_FONT_CELL_W)
                    return fail(at,
                                "ink past the " + std::to_string(ATL_FONT_CELL_W) + "-pixel cell");
                if (ch == '#') g.ink[r][c] = 1;
            }
        }
        g.drawn = true;
        g.width = width;
        i += 1 + ATL_FONT_CELL_H;
    }
    std::string missing;
    for (int r = 0; r < ATL_FONT_ROWS; ++r)
        for (int c = 0; c < ATL_FONT_COLUMNS; ++c) {
            // A zero in the grid marks a place without a glyph. Missing glyphs are gathered into
            // one message instead of stopping at the first.
            unsigned char b = atlas_font_grid[r][c];
            if (b && !font->glyph[b].drawn) missing += " " + byte_name(b);
        }
    if (!missing.empty()) {
        *err = name + ": no glyph for" + missing;
        return 1;
    }
    return 0;
}

int ART_load_font(const std::string& path, bool mono, art_font* font, std::string* err)
{
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        *err = "cannot open " + path;
        return 1;
    }
    std::ostringstream s;
    s << f.rdbuf();
    return ART_parse_font(s.str(), path, mono, font, err);
}

int ART_text(art_image* img, const art_font& font, int x, int baseline, const std::string& text,
             art_rgba colour, int scale, int advance)
{
    int pen = 0;
    for (unsigned char b : text) {
        int column, row;
        const art_glyph& g = font.glyph[b];
        if (ATL_font_cell(b, &column, &row) && g.drawn) {
            int cell_y = baseline - ATL_FONT_DESCENT * scale;
            for (int r = 0; r < ATL_FONT_CELL_H; ++r)
                for (int c = 0; c < ATL_FONT_CELL_W; ++c) {
                    if (!g.ink[r][c]) continue;
                    // With baseline 20, scale 2 and a descent of 2, cell_y is 16; the ninth row (r
                    // = 8) lands at 16 + 2 * 2 = 20, right on the baseline.
                    int px = x + (pen + c) * scale, py = cell_y + (ATL_FONT_CELL_H - 1 - r) * scale;
                    for (int j = 0; j < scale; ++j)
                        for (int i = 0; i < scale; ++i)
                            ART_blend(img, px + i, py + j, colour);
                }
        }
        // The pen also moves for bytes that draw nothing, leaving a gap. font.mono is not
        // consulted, so monospaced spacing has to come in through advance.
        pen += advance ? advance : ATL_prop_advance(b);
    }
    return pen;
}
