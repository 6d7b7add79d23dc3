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
