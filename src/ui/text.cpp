#include "ui/text.h"

#include "foundation/alert.h"
#include "foundation/strutil.h"
#include "foundation/window_state.h"
#include "gfx/gl_state.h"
#include "gfx/texture_manager.h"
#include "ui/atlas_cells.h"
#include "ui/draw2d.h"
#include "ui/labels.h"
#include "ui/layout_log.h"
#include "ui/palette.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

float oglp = 1.0f;

namespace
{

// Wrapping breaks a line only after one of these (NUL stands for the text's end).
bool is_break(unsigned char c)
{
    return c == 0 || c == ' ' || c == '-' || c == '/' || c == ':';
}

// The byte at i, or NUL past the end.
unsigned char byte_at(const std::string& s, size_t i)
{
    return i < s.size() ? (unsigned char)s[i] : 0;
}

// The whole pixel nearest to v, halves away from zero.
float nearest(float v)
{
    return roundf(v);
}

// One glyph of a monospaced field at pen x.
void number_glyph(float x, float base, float x0, float y0, float cw, float ch, char c, int charset)
{
    OGL_char(x, base, x0, y0, cw, ch, (unsigned char)c, charset);
}

// '0' + (floor(v) mod 10), or '0' when that is not a digit (v too large or
// not a number).
char digit_of(float v)
{
    float d = fmodf(floorf(v), 10.0f);
    return d >= 0.0f && d <= 9.0f ? (char)('0' + (int)d) : '0';
}

// The font byte of the character at s[i] (charsets 100 to 102), with its
// size in bytes in *size.
unsigned char glyph_at(const std::string& s, size_t i, size_t* size)
{
    return OGL_font_byte(utf8_char(s, i, size));
}

// The advance in charset 100 of the character at s[i].
float advance_at(const std::string& s, size_t i, size_t* size)
{
    return (float)ATL_prop_advance(glyph_at(s, i, size));
}

} // namespace

unsigned char OGL_font_byte(int code_point)
{
    // Tab, line feed and return lay the text out and draw nothing.
    if (code_point == 9 || code_point == 10 || code_point == 13) return (unsigned char)code_point;
    int column, row;
    if (code_point >= 0 && code_point <= 0xFF &&
        ATL_font_cell((unsigned char)code_point, &column, &row))
        return (unsigned char)code_point;
    return OGL_stand_in;
}

float OGL_strwidth(const std::string& s)
{
    float w = 0;
    size_t size = 0;
    for (size_t i = 0; i < s.size(); i += size)
        w += advance_at(s, i, &size);
    return w;
}

int OGL_strtex(int charset, int colour, float* x0, float* y0, float* cw, float* ch)
{
    int slot = ATL_SLOT, advance;
    float fx0, fy0 = ATL_FONT_Y0, fcw = ATL_FONT_CELL_W, fch = ATL_FONT_CELL_H;
    switch (charset) {
    case 100:
        advance = 0, fx0 = ATL_FONT_PROP_X0;
        break;
    case 101:
        advance = 6, fx0 = ATL_FONT_MONO_X0;
        break;
    case 102:
        advance = 10, fx0 = ATL_FONT_MONO_X0;
        break;
    case 103:
        slot = OGL_slot_korean, advance = 15, fx0 = 0, fcw = fch = 13;
        break;
    default:
        MACIBM_alert(0, "String proc with bad charset!", "", "", "", ALERT_fatal);
        return 0;
    }
    OGL_setstate(1, 1, 3, 5, 9, 11);
    colr.set_gl_col(colour, 1.0f);
    tman.bind_ref(slot, 0, 0);
    *x0 = fx0;
    *y0 = fy0;
    *cw = fcw;
    *ch = fch;
    return advance;
}

void OGL_char(float x, float y, float x0, float y0, float cw, float ch, int code, int charset)
{
    int column, row;
    if (charset == 103) {
        column = code % 40;
        row = code / 40;
    } else {
        ATL_font_cell((unsigned char)code, &column, &row);
    }
    float ax = x0 + (float)column * cw, ay = y0 + (float)row * ch;
    const float atlas = ATL_SIZE;
    float s0 = ax / atlas, t0 = ay / atlas;
    float s1 = s0 + cw / atlas, t1 = t0 + ch / atlas;
    float w = cw, h = ch;
    if (oglp > 1.0f) {
        w *= oglp;
        h *= oglp;
    }
    glTexCoord2f(s0, t0);
    glVertex2f(x, y);
    glTexCoord2f(s0, t1);
    glVertex2f(x, y + h);
    glTexCoord2f(s1, t1);
    glVertex2f(x + w, y + h);
    glTexCoord2f(s1, t0);
    glVertex2f(x + w, y);
}

namespace
{

// Lays s out as OGL_string draws it from pen start and baseline base: calls
// glyph(i, code, pen, base, advance) for every glyph drawn, i its first byte.
template <class Glyph>
void lay_out(const std::string& s, float start, float base, float wrap, int adv, bool two_byte,
             Glyph&& glyph)
{
    float pen = start;
    for (size_t i = 0; i < s.size();) {
        // A glyph: two bytes of charset 103, else one UTF-8 character.
        size_t size = 2;
        const unsigned char b = two_byte ? (unsigned char)s[i] : glyph_at(s, i, &size);
        if (b != 13 && b != 10 && b != 9) {
            int code = two_byte ? 127 * (signed char)b + (signed char)byte_at(s, i + 1) - 128 : b;
            const float a = adv ? (float)adv : (float)ATL_prop_advance(b);
            glyph(i, code, pen, base, a);
            pen += a;
        }
        size_t next = i + size;
        unsigned char c = two_byte ? byte_at(s, i + 1) : b;
        if (wrap < OGL_nowrap) {
            bool new_line = false;
            if (is_break(c)) {
                float estimate = pen;
                if (!is_break(byte_at(s, next))) {
                    // The next word's characters up to a break or a line
                    // feed (no break byte is part of a UTF-8 sequence), 6
                    // units each.
                    int n = 0;
                    size_t j = next, step = 1;
                    for (; !is_break(byte_at(s, j)) && byte_at(s, j) != 10;
                         j += two_byte ? 1 : step, ++n)
                        if (!two_byte) utf8_char(s, j, &step);
                    estimate = pen + 6.0f * (float)n;
                }
                new_line = estimate > start + wrap;
            } else if (c == 10) {
                new_line = true;
            }
            if (new_line) {
                pen = start;
                base -= 10.0f;
            }
        }
        i = next;
    }
}

// How s lies in charset 100 under a wrap width: its rows up to its last
// glyph (an empty row between two line feeds is one of them), the first
// glyph at or past its row `row` (npos when it has none), the first glyph
// that ends past the wrap width while not the first of its row (npos when
// none) and the first byte of that glyph's row, and the first blank that
// starts a row the wrapping began (not one after a line feed; npos when
// none).
struct text_rows {
    int rows = 0;
    size_t row_start = std::string::npos;
    size_t overflow = std::string::npos;
    size_t overflow_row = std::string::npos;
    size_t blank_start = std::string::npos;
};

text_rows rows_of(const std::string& s, float wrap, int row)
{
    text_rows r;
    float last_base = 1.0f; // above every baseline: no glyph yet
    size_t this_row = 0;
    lay_out(s, 0, 0, wrap, 0, false, [&](size_t i, int, float pen, float base, float a) {
        if (base != last_base) {
            last_base = base;
            this_row = i;
            if (r.rows > 0 && s[i] == ' ' && s[i - 1] != '\n' && r.blank_start == std::string::npos)
                r.blank_start = i;
            // Rows are 10 units apart from the baseline 0 down.
            r.rows = (int)lroundf(-base / 10.0f) + 1;
            if (r.rows > row && r.row_start == std::string::npos) r.row_start = i;
        }
        if (pen > 0 && pen + a > wrap && r.overflow == std::string::npos) {
            r.overflow = i;
            r.overflow_row = this_row;
        }
    });
    return r;
}

// Ends the line before the word whose glyph at i passes the line's end, the
// line starting at row: a blank before the word (or the blank at i) becomes
// the line feed; after '-', '/' or ':' one is put in. A word that starts its
// line, longer than the line, goes on in the next one from i. Blanks after
// the line feed go: no line starts with one.
void break_line(std::string* t, size_t i, size_t row)
{
    std::string& s = *t;
    size_t at = i;
    if (s[i] != ' ') {
        size_t w = i;
        while (w > row && !is_break((unsigned char)s[w - 1]))
            --w;
        if (w > row) at = s[w - 1] == ' ' ? w - 1 : w;
    }
    if (s[at] == ' ')
        s[at] = '\n';
    else
        s.insert(at, 1, '\n');
    size_t n = 0;
    while (at + 1 + n < s.size() && s[at + 1 + n] == ' ')
        ++n;
    s.erase(at + 1, n);
}

const std::string ellipsis = OGL_ellipsis;

} // namespace

void OGL_string(int colour, float x, float y, const std::string& s, float wrap, int charset)
{
    float x0 = 0, y0 = 0, cw = 0, ch = 0;
    int adv = OGL_strtex(charset, colour, &x0, &y0, &cw, &ch);
    const float start = nearest(x + mnw.scr_ox);
    const float base = nearest(y + mnw.scr_oy) - 2.0f;
    float left = start, right = start, low = base;
    bool any = false;

    glBegin(GL_QUADS);
    lay_out(s, start, base, wrap, adv, charset == 103,
            [&](size_t, int code, float pen, float row_base, float a) {
                OGL_char(pen, row_base, x0, y0, cw, ch, code, charset);
                right = std::max(right, pen + a);
                left = std::min(left, pen);
                low = std::min(low, row_base);
                any = true;
            });
    glEnd();
    // Descenders reach the cell's foot, capitals 9 units above it.
    if (any) BTN_layout_text(left, low, right, base + 9.0f, s);
}

std::string OGL_fit_string(const std::string& s, float width)
{
    if (OGL_strwidth(s) <= width) return s;
    const float dots = OGL_strwidth(ellipsis);
    float w = 0;
    size_t n = 0, size = 0;
    for (float a; n < s.size() && w + (a = advance_at(s, n, &size)) + dots <= width; n += size)
        w += a;
    return s.substr(0, n) + ellipsis;
}

std::string OGL_fit_string_end(const std::string& s, float width)
{
    if (OGL_strwidth(s) <= width) return s;
    const float dots = OGL_strwidth(ellipsis);
    std::vector<size_t> starts; // of the characters
    size_t size = 0;
    for (size_t i = 0; i < s.size(); i += size) {
        starts.push_back(i);
        utf8_char(s, i, &size);
    }
    float w = 0;
    size_t n = s.size();
    while (!starts.empty()) {
        const float a = advance_at(s, starts.back(), &size);
        if (w + a + dots > width) break;
        w += a;
        n = starts.back();
        starts.pop_back();
    }
    return ellipsis + s.substr(n);
}

std::string OGL_fit_lines(const std::string& s, float wrap, int rows, bool* cut)
{
    if (cut) *cut = false;
    std::string t = s;
    for (;;) {
        const text_rows r = rows_of(t, wrap, rows);
        // A row the wrapping began with a blank (after two blanks, say) in
        // view: the blank goes.
        if (r.blank_start < r.row_start) {
            t.erase(r.blank_start, 1);
            continue;
        }
        if (r.row_start != std::string::npos &&
            (r.overflow == std::string::npos || r.row_start <= r.overflow)) {
            // More rows than there is room for: the last row ends in "...".
            t.resize(r.row_start);
            break;
        }
        if (r.overflow == std::string::npos) return t;
        break_line(&t, r.overflow, r.overflow_row);
    }
    if (cut) *cut = true;
    for (;;) {
        while (!t.empty() && (t.back() == '\n' || t.back() == ' '))
            t.pop_back();
        const std::string candidate = t + ellipsis;
        const text_rows r = rows_of(candidate, wrap, rows);
        if (t.empty() || (r.row_start == std::string::npos && r.overflow == std::string::npos))
            return candidate;
        utf8_pop_back(&t);
    }
}

void OGL_number(int colour, float x, float y, float value, int digits, int decimals, int charset)
{
    if (charset != 101 && charset != 102)
        MACIBM_alert(0, "Numbers must be mono-spaced!",
                     "This is because we increment by a constant step size for each digit.", "", "",
                     ALERT_fatal);

    float x0 = 0, y0 = 0, cw = 0, ch = 0;
    float adv = (float)OGL_strtex(charset, colour, &x0, &y0, &cw, &ch);
    float X = nearest(x + mnw.scr_ox);
    float base = nearest(y + mnw.scr_oy) - 2.0f;
    float P = X - adv;
    glBegin(GL_QUADS);

    float a = fabsf(value);
    float v = a * powf(10.0f, (float)decimals);
    int n = 1;
    for (float limit : {9.0f, 99.0f, 999.0f, 9999.0f, 99999.0f, 999999.0f, 9999999.0f, 1e8f, 1e9f})
        if (v > limit) ++n;

    if (value < 0 && v > 0.1f) number_glyph(P + 1, base, x0, y0, cw, ch, '-', charset);

    if (n <= digits) {
        int m = digits - decimals;
        v += 0.5f;
        if (decimals > 0)
            number_glyph(P + ((float)m + 0.5f) * adv, base, x0, y0, cw, ch, '.', charset);
        for (int sep = 3; sep <= 9; sep += 3)
            if (m > sep)
                number_glyph(P + ((float)(m - sep) + 0.5f) * adv, base, x0, y0, cw, ch, ',',
                             charset);
        int D = digits < 11 ? digits : 11;
        for (int k = 1; k <= D; ++k)
            number_glyph(P + (float)k * adv, base, x0, y0, cw, ch,
                         digit_of(v / powf(10.0f, (float)(D - k))), charset);
    } else {
        // Too long for the field: q/100 x 10^e with q three digits. An
        // infinite value stops the scaling at once and shows zeros.
        float b = a;
        int e = 2;
        while (b >= 999.0f && std::isfinite(b)) {
            b /= 10.0f;
            ++e;
        }
        float q = roundf(b);
        number_glyph(P + 1.5f * adv + 2, base - 1, x0, y0, cw, ch, '.', charset);
        number_glyph(P + adv, base, x0, y0, cw, ch, digit_of(q / 100.0f), charset);
        number_glyph(P + 2 * adv, base, x0, y0, cw, ch, digit_of(q / 10.0f), charset);
        number_glyph(P + 3 * adv, base, x0, y0, cw, ch, digit_of(q), charset);
        number_glyph(P + 4 * adv, base, x0, y0, cw, ch, 'x', charset);
        number_glyph(P + 5 * adv, base, x0, y0, cw, ch, e > 9 ? '0' : (char)('0' + e), charset);
    }
    glEnd();
}

void OGL_gray_string(int colour, float x, float y, std::string s)
{
    float h = OGL_strwidth(s) / 2.0f;
    OGL_grayrect(x - h - 2, y - 2, x + h + 2, y + 8, 0.5f);
    OGL_string(colour, x - h, y, s, OGL_nowrap, 100);
}

void OGL_boxed_string(float x, float y, const std::string& label, const std::string& text,
                      int charset, int colour)
{
    std::string name, unit, help;
    BTN_expand_label(label, &name, &unit, &help);
    float w;
    if (charset == 102)
        w = 10.0f * (float)text.size() + 7.0f;
    else if (charset == 100)
        w = OGL_strwidth(text) + 7.0f;
    else
        w = 100.0f;
    BTN_frame1(9, x, y + 3, w, 0);
    BTN_util_draw_label(x - w / 2 - 8, y, 0, name, 0);
    BTN_util_draw_label(x + w / 2 + 8, y, 2, unit, 0);
    OGL_string(colour, x - w / 2 + 4, y, text, OGL_nowrap, charset);
}
