/*
 * Converts between numbers and text, appends formatted text and walks strings one UTF-8 character
 * at a time. The two decimal readers share a place-value helper, so a sign inside a field counts
 * as 1 or -1 at its place. In the UTF-8 part one decoder settles where each character ends, and
 * the length, cut and pop functions step by the size it reports, so they agree on malformed bytes
 * too.
 */
#include "foundation/strutil.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

void int_to_str(int value, char* buffer, int min_digits, int plus)
{
    char* p = buffer;
    // The magnitude is taken unsigned, so the most negative int keeps its digits.
    unsigned magnitude = (unsigned)value;
    if (value < 0) {
        *p++ = '-';
        magnitude = 0u - magnitude;
    } else if (plus) {
        *p++ = '+';
    }
    unsigned place = 1000000000u;
    // A place is written once the magnitude reaches it or the padding asks for it: 7 with
    // min_digits 3 skips k = 9 to 3, writes 0 for k = 2 and 1, and the line after the loop adds
    // the 7, giving 007. The ones digit stands outside the loop so that 0 still prints.
    for (int k = 9; k >= 1; --k, place /= 10)
        if (magnitude >= place || min_digits > k) *p++ = char('0' + magnitude / place % 10);
    *p++ = char('0' + magnitude % 10);
    *p = 0;
}

// Place value of one character of a number field: a digit d, "+" 1, "-" -1,
// anything else 0.
static int place_value(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    return c == '+' ? 1 : c == '-' ? -1 : 0;
}

int str_to_int(const std::string& text)
{
    if (text.empty()) return -1;
    for (char c : text)
        if (!(c >= '0' && c <= '9') && c != '+' && c != '-') return -1;
    size_t start = 0;
    int sign = 1;
    if (text[0] == '+' || text[0] == '-') {
        sign = text[0] == '-' ? -1 : 1;
        start = 1;
    }
    const size_t n = text.size() - start;
    // At most nine digits keep the sum below 1000000000, so value cannot overflow an int.
    if (n < 1 || n > 9) return -1;
    int value = 0;
    // A sign after the first character is weighed like a digit: 1-5 gives 1, then 10 - 1 = 9, then
    // 95.
    for (size_t i = start; i < text.size(); ++i)
        value = value * 10 + place_value(text[i]);
    return sign * value;
}

static bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

void char_string_to_int_string(std::string* s)
{
    if (s->empty() || (*s)[0] == '-' || (*s)[0] == '=') return;
    std::string out;
    size_t i = 0;
    while (i < s->size()) {
        while (i < s->size() && is_blank((*s)[i]))
            ++i;
        if (i >= s->size()) break;
        int number = 0;
        // A longer run is split, 1234 giving 123 and then 4, because the outer loop resumes at the
        // fourth character.
        for (int taken = 0; taken < 3 && i < s->size() && !is_blank((*s)[i]); ++taken, ++i)
            number = number * 10 + place_value((*s)[i]);
        // Three characters give at most 999, stored as bytes 8 and 111, so both fit a signed char;
        // 128 becomes 2 and 2. A negative number adds nothing.
        if (number >= 0) {
            out += char(number / 127 + 1);
            out += char(number % 127 + 1);
        }
    }
    *s = out;
}

void str_appendf(std::string& text, const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n < 0) return;
    // n leaves out the terminating zero, so 511 characters still fit here and 512 take the second
    // path.
    if ((size_t)n < sizeof line) {
        text.append(line, (size_t)n);
        return;
    }
    // A long name or a huge number: format again into a buffer that fits.
    std::string big((size_t)n + 1, '\0');
    // The first vsnprintf used up args, so the list has to be started again.
    va_start(args, format);
    vsnprintf(&big[0], big.size(), format, args);
    va_end(args);
    text.append(big, 0, (size_t)n);
}

// [SECTION] UTF-8 text

int utf8_char(const std::string& s, size_t i, size_t* size)
{
    if (i >= s.size()) {
        *size = 0;
        return 0;
    }
    const unsigned char b = (unsigned char)s[i];
    *size = 1;
    size_t n;
    int cp, least;
    // C0, C1 and F5 upwards are left out of the lead bytes: they could only begin overlong forms
    // or values past U+10FFFF.
    if (b >= 0xC2 && b <= 0xDF)
        n = 2, cp = b & 0x1F, least = 0x80;
    else if (b >= 0xE0 && b <= 0xEF)
        n = 3, cp = b & 0x0F, least = 0x800;
    else if (b >= 0xF0 && b <= 0xF4)
        n = 4, cp = b & 0x07, least = 0x10000;
    else
        return b;
    if (i + n > s.size()) return b;
    for (size_t k = 1; k < n; ++k) {
        const unsigned char c = (unsigned char)s[i + k];
        if ((c & 0xC0) != 0x80) return b;
        cp = (cp << 6) | (c & 0x3F);
    }
    // least is the smallest code point that needs n bytes: E0 80 80 decodes to 0, below 0x800, so
    // E0 stands alone, while E2 82 AC gives 0x20AC and passes.
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return b;
    *size = n;
    return cp;
}

void utf8_append(std::string* s, int cp)
{
    if (cp < 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return;
    if (cp < 0x80) {
        *s += (char)cp;
    } else if (cp < 0x800) {
        *s += (char)(0xC0 | (cp >> 6));
        *s += (char)(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *s += (char)(0xE0 | (cp >> 12));
        *s += (char)(0x80 | ((cp >> 6) & 0x3F));
        *s += (char)(0x80 | (cp & 0x3F));
    } else {
        *s += (char)(0xF0 | (cp >> 18));
        *s += (char)(0x80 | ((cp >> 12) & 0x3F));
        *s += (char)(0x80 | ((cp >> 6) & 0x3F));
        *s += (char)(0x80 | (cp & 0x3F));
    }
}

size_t utf8_length(const std::string& s)
{
    size_t n = 0, size = 0;
    // Inside the string the decoder reports at least 1 byte, so the walk ends.
    for (size_t i = 0; i < s.size(); i += size, ++n)
        utf8_char(s, i, &size);
    return n;
}

void utf8_cut(std::string* s, size_t n)
{
    size_t i = 0, size = 0;
    for (size_t k = 0; k < n && i < s->size(); ++k, i += size)
        utf8_char(*s, i, &size);
    s->resize(std::min(i, s->size()));
}

void utf8_pop_back(std::string* s)
{
    // The last character starts where the walk from the start says.
    size_t i = 0, last = 0, size = 0;
    for (; i < s->size(); i += size) {
        last = i;
        utf8_char(*s, i, &size);
    }
    s->resize(last);
}
