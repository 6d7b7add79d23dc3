#include "foundation/strutil.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

TEST(Strutil, IntToStr)
{
    const struct {
        int value, min_digits, plus;
        const char* text;
    } cases[] = {
        {5, 3, 0, "005"},
        {5, 0, 1, "+5"},
        {-42, 0, 1, "-42"},
        {-42, 4, 0, "-0042"},
        {0, 0, 0, "0"},
        {0, 0, 1, "+0"},
        {1000000000, 0, 0, "1000000000"},
        {2147483647, 0, 0, "2147483647"},
        {2147483647, 12, 1, "+2147483647"},
        {7, 15, 0, "0000000007"}, // padding stops at ten digits
        {INT_MIN, 0, 0, "-2147483648"},
    };
    for (const auto& c : cases) {
        char buffer[12];
        int_to_str(c.value, buffer, c.min_digits, c.plus);
        EXPECT_STREQ(buffer, c.text) << c.value;
    }
}

TEST(Strutil, StrToInt)
{
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"12", 12},
        {"-7", -7},
        {"+5", 5},
        {"1-", 9},
        {"1+", 11},
        {"007", 7},
        {"123456789", 123456789},
        {"-123456789", -123456789},
        {"1234567890", -1},
        {"12a", -1},
        {"+", -1},
        {"", -1},
        {" 1", -1},
        {"--1", 9},
    };
    for (const auto& c : cases)
        EXPECT_EQ(str_to_int(c.text), c.value) << c.text;
}

TEST(Strutil, CharStringToIntString)
{
    const struct {
        std::string in, out;
    } cases[] = {
        {" 1 2", "\x01\x02\x01\x03"},
        {"127", "\x02\x01"},
        {"999", "\x08\x6f"},
        {"1234", "\x01\x7c\x01\x05"}, // 123 then 4
        {"0\t12", std::string("\x01\x01\x01\x0d")},
        {"5--", "\x04\x6d"},  // 500 - 10 - 1
        {"1 --", "\x01\x02"}, // -11 is dropped
        {"=12", "=12"},
        {"-12", "-12"},
        {"", ""},
    };
    for (const auto& c : cases) {
        std::string s = c.in;
        char_string_to_int_string(&s);
        EXPECT_EQ(s, c.out) << c.in;
    }
}

TEST(Strutil, CaseInsensitiveCompareIsTheCLibrarys)
{
    EXPECT_LT(strcasecmp("abc", "ABD"), 0);
    EXPECT_EQ(strcasecmp("abc", "ABC"), 0);
    EXPECT_LT(strcasecmp("ab", "abc"), 0);
}

// Well-formed UTF-8 reads as its code points, one character each; any
// other byte is a character of its own, its code point the byte (a text of
// an older 8-bit file).
TEST(Strutil, Utf8CharactersAndLoneBytes)
{
    const struct {
        std::string s;
        int code_point;
        size_t size;
    } cases[] = {
        {"A", 'A', 1},
        {"\x7F", 0x7F, 1},
        {"\xC2\x80", 0x80, 2},       // the first two-byte one
        {"\xC3\xA9", 0xE9, 2},       // é
        {"\xDF\xBF", 0x7FF, 2},      // the last two-byte one
        {"\xE0\xA0\x80", 0x800, 3},  // the first three-byte one
        {"\xE2\x82\xAC", 0x20AC, 3}, // €
        {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4}, // the last code point
        {"\xF4\x90\x80\x80", 0xF4, 1},     // past it
        {"\xC1\xBF", 0xC1, 1},             // overlong
        {"\xE0\x9F\xBF", 0xE0, 1},         // overlong
        {"\xED\xA0\x80", 0xED, 1},         // a surrogate
        {"\xE9", 0xE9, 1},                 // an 8-bit é
        {"\xC3", 0xC3, 1},                 // cut short
        {"\xC3"
         "A",
         0xC3, 1},         // not followed by a continuation byte
        {"\xA9", 0xA9, 1}, // a continuation byte alone
    };
    for (const auto& c : cases) {
        size_t size = 9;
        EXPECT_EQ(utf8_char(c.s, 0, &size), c.code_point) << c.s;
        EXPECT_EQ(size, c.size) << c.s;
        if (c.size > 1) {
            std::string back;
            utf8_append(&back, c.code_point);
            EXPECT_EQ(back, c.s);
        }
    }
    size_t size = 9;
    EXPECT_EQ(utf8_char("A", 1, &size), 0);
    EXPECT_EQ(size, 0u);

    // "Caf", é, an 8-bit é, €: six characters of 9 bytes.
    std::string s = "Caf\xC3\xA9\xE9\xE2\x82\xAC";
    EXPECT_EQ(utf8_length(s), 6u);
    std::string cut = s;
    utf8_cut(&cut, 4);
    EXPECT_EQ(cut, "Caf\xC3\xA9");
    utf8_cut(&cut, 3);
    EXPECT_EQ(cut, "Caf");
    utf8_pop_back(&s);
    EXPECT_EQ(s, "Caf\xC3\xA9\xE9");
    utf8_pop_back(&s);
    EXPECT_EQ(s, "Caf\xC3\xA9");
    utf8_pop_back(&s);
    EXPECT_EQ(s, "Caf");
}
