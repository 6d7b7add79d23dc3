#include "foundation/xmap.h"

#include "foundation/globals.h"
#include "foundation/paths.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// A file of the given bytes in a private install folder.
struct MappedBytes {
    TempDir dir;
    ScopedInstallFolder inst{dir.path()};
    xmap_class x;
    explicit MappedBytes(const std::string& bytes)
    {
        dir.write("f.dat", bytes);
        x.retry("f.dat");
    }
    std::string left() const
    {
        return std::string((const char*)x.cursor(), (size_t)(x.end() - x.cursor()));
    }
};

enum Op { INT, UIN, STOP, DOB, FLT, SCI, FLT_SCI, MATCH, SPACE, EOLN, COMMA, PRV, BYT };

struct Step {
    Op op;
    const char* arg;    // MATCH: the word; STOP: the stop byte
    std::string result; // the scanner's result as text
};

// Reals as text with every digit, so that results compare exactly.
std::string real(double v)
{
    char text[40];
    snprintf(text, sizeof text, "%.17g", v);
    return text;
}

std::string run(xmap_class& x, const Step& s)
{
    std::string out;
    switch (s.op) {
    case INT:
        return std::to_string(x.TXT_int_scan());
    case UIN:
        return std::to_string(x.TXT_uin_scan());
    case STOP:
        return std::to_string(x.TXT_int_scan_stop(s.arg[0]));
    case DOB:
        return real(x.TXT_dob_scan());
    case FLT:
        return real(x.TXT_flt_scan());
    case SCI:
        return real(x.TXT_dob_scan_sci());
    case FLT_SCI:
        return real(x.TXT_flt_scan_sci());
    case MATCH:
        return std::to_string(x.TXT_str_scan_match(s.arg + 1, s.arg[0] - '0'));
    case SPACE:
        x.TXT_str_scan_space(&out);
        return out;
    case EOLN:
        x.TXT_str_scan_eoln(&out);
        return out;
    case COMMA:
        x.TXT_str_scan_comma(&out);
        return out;
    case PRV:
        x.TXT_prv_scan();
        return "";
    case BYT:
        return std::to_string(x.TXT_byt_scan());
    }
    return "?";
}

} // namespace

TEST(Xmap, ScannersCutBytesAsTheRulesSay)
{
    const struct {
        std::string bytes;
        std::vector<Step> steps;
        std::string left; // bytes from the cursor on after the steps
    } cases[] = {
        // Integers.
        {"  -42\tx", {{INT, "", "-42"}, {SPACE, "", "x"}}, ""},
        {"  -42\tx", {{INT, "", "-42"}}, "\tx"},
        {"-+5", {{INT, "", "5"}}, ""},
        {"+", {{INT, "", "0"}}, ""},
        {"-", {{INT, "", "0"}}, ""},
        {"\r5", {{INT, "", "0"}}, "\r5"},
        {"- 5", {{INT, "", "0"}}, " 5"},
        {"12a 1-", {{INT, "", "169"}, {INT, "", "7"}}, ""},
        {"2147483648 4294967297 -2147483648",
         {{INT, "", "-2147483648"}, {INT, "", "1"}, {INT, "", "-2147483648"}},
         ""},
        {"-5 4294967295", {{UIN, "", "5"}, {UIN, "", "4294967295"}}, ""},
        {"7,,9\n", {{STOP, ",", "7"}, {STOP, ",", "0"}, {STOP, ",", "9"}}, "\n"},
        {"12,5", {{STOP, ",", "12"}, {STOP, ",", "5"}}, ""},
        // Integers of 7 digits and more, their ends anywhere in 8 bytes.
        {"1234567 x", {{INT, "", "1234567"}}, " x"},
        {"12345678\tx", {{INT, "", "12345678"}}, "\tx"},
        {"-9999999 12345678901 7",
         {{INT, "", "-9999999"}, {INT, "", "-539222987"}, {INT, "", "7"}},
         ""},
        {"1234567a 1", {{INT, "", "12345719"}}, " 1"},
        {"123\xff 45678901", {{INT, "", "1437"}}, " 45678901"},
        {"1234567,89 ", {{STOP, ",", "1234567"}, {STOP, ",", "89"}}, " "},
        {"12345 678901", {{STOP, "3", "12"}}, "45 678901"},
        // Reals.
        {"-12.50 12- .5 1.2.3 1-2",
         {{DOB, "", real(-12.5)},
          {DOB, "", real(-12)},
          {DOB, "", real(0.5)},
          {DOB, "", real(1.23)},
          {DOB, "", real(-12)}},
         ""},
        {"1e3 6.02E+2", {{DOB, "", real(633)}, {DOB, "", real(6.0412)}}, ""},
        {"6.02E+2 e5 2.5e-3",
         {{SCI, "", real(602)}, {SCI, "", real(0)}, {SCI, "", real(0.0025)}},
         ""},
        {"1e", {{SCI, "", real(1)}}, ""},
        {"  ", {{DOB, "", real(0)}}, ""},
        {"3.25\n", {{FLT, "", real(3.25f)}}, "\n"},
        // Reals with bytes after them: their ends anywhere in 16 bytes or past them.
        {"1234.5678\t+ more bytes after it",
         {{DOB, "", real(1234.5678)}},
         "\t+ more bytes after it"},
        {"-1234567.1234567 more bytes after",
         {{DOB, "", real(-1234567.1234567)}},
         " more bytes after"},
        {"-1234567.12345678 more bytes after",
         {{DOB, "", real(-1234567.12345678)}},
         " more bytes after"},
        {"12345678.5 more bytes after it", {{DOB, "", real(12345678.5)}}, " more bytes after it"},
        {"12.5\x01 3 more bytes after it",
         {{DOB, "", real(12.03)}, {FLT, "", real(3.0f)}},
         " more bytes after it"},
        {"-0.25\r\nmore bytes after it", {{FLT, "", real(-0.25f)}}, "\r\nmore bytes after it"},
        {"7. 8.125e1 more bytes after it",
         {{DOB, "", real(7)}, {SCI, "", real(81.25)}},
         " more bytes after it"},
        // Words.
        {"LOD 100", {{MATCH, "0LOD", "1"}}, " 100"},
        {"LOD\n", {{MATCH, "0LOD", "0"}}, "LOD\n"},
        {"  LODS 1", {{MATCH, "0LOD", "0"}}, "LODS 1"},
        {"LOD\n", {{MATCH, "1LOD", "1"}}, "\n"},
        {"LOD", {{MATCH, "1LOD", "1"}}, ""},
        {"LO", {{MATCH, "1LOD", "0"}}, "LO"},
        {"  a b  \r\n\r\n  c", {{EOLN, "", "a b  "}}, "c"},
        {"last", {{EOLN, "", "last"}}, ""},
        {"x , y\r\n", {{COMMA, "", "x "}, {COMMA, "", "y"}}, "\n"},
        {"x , y\r\n", {{COMMA, "", "x "}, {COMMA, "", "y"}, {COMMA, "", ""}}, ""},
        {"\nx", {{SPACE, "", ""}}, "\nx"},
        // Long tokens and lines, their ends anywhere in a run of 8 bytes.
        {"abcdefgh", {{SPACE, "", "abcdefgh"}}, ""},
        {"abcdefgh ", {{SPACE, "", "abcdefgh"}}, " "},
        {"a_long_token_name\tnext", {{SPACE, "", "a_long_token_name"}}, "\tnext"},
        {"ROOF_SLOPE_OF_A_HOUSE\rx", {{SPACE, "", "ROOF_SLOPE_OF_A_HOUSE"}}, "\rx"},
        {std::string("\xff\xfe\x80\xfa\x01zzzzzzz\0tail", 17),
         {{SPACE, "", "\xff\xfe\x80\xfa\x01zzzzzzz"}},
         std::string("\0tail", 5)},
        {"a line with blanks in it, long\r\nnext",
         {{EOLN, "", "a line with blanks in it, long"}},
         "next"},
        {std::string("\xfa\xfb"
                     "eight+bytes\0more",
                     18),
         {{EOLN, "",
           "\xfa\xfb"
           "eight+bytes"}},
         "more"},
        {"ab\x01"
         "cd\x1f ef",
         {{SPACE, "",
           "ab\x01"
           "cd\x1f"}},
         " ef"},
        {"a\x01 b\x1f\tc\x0b\x0c\r\nz", {{EOLN, "", "a\x01 b\x1f\tc\x0b\x0c"}}, "z"},
        // Ends at the last byte of a 16-byte run and just past it; control
        // bytes that end nothing, several in one run.
        {"abcdefghijklmno pq", {{SPACE, "", "abcdefghijklmno"}}, " pq"},
        {"abcdefghijklmnop\tq", {{SPACE, "", "abcdefghijklmnop"}}, "\tq"},
        {"a\1b\2c\37d\13e\14f\16g\177h\20i\31 rest",
         {{SPACE, "", "a\1b\2c\37d\13e\14f\16g\177h\20i\31"}},
         " rest"},
        {"a b\tc\1d e f g h\ti j\37 k l m n\r\nz",
         {{EOLN, "", "a b\tc\1d e f g h\ti j\37 k l m n"}},
         "z"},
        {"0123456789abcde\n", {{EOLN, "", "0123456789abcde"}}, ""},
        {std::string(" \t\r\n\0x", 6), {{PRV, "", ""}}, "x"},
        {"A", {{BYT, "", "65"}, {BYT, "", "0"}}, ""},
    };
    for (const auto& c : cases) {
        MappedBytes m(c.bytes);
        ASSERT_NE(m.x.begin(), nullptr);
        for (const Step& s : c.steps)
            EXPECT_EQ(run(m.x, s), s.result) << "in «" << c.bytes << "»";
        EXPECT_EQ(m.left(), c.left) << "in «" << c.bytes << "»";
    }
}

TEST(Xmap, ExponentDivisorIsRoundedToSinglePrecision)
{
    MappedBytes m("1e3");
    EXPECT_EQ(m.x.TXT_dob_scan_sci(), 1.0 / (double)0.001f);
    EXPECT_NE(1.0 / (double)0.001f, 1000.0);
}

// The reals as the rule defines them, step by step in doubles with the
// divisor from std::pow rounded to single precision: what the scanners must
// give bit for bit, however they get there.
double reference_real(const std::string& token, bool sci)
{
    double mantissa = 0, decimals = 0, exponent = 0;
    bool negative = false, fraction = false;
    for (size_t i = 0; i < token.size(); ++i) {
        const unsigned char c = (unsigned char)token[i];
        if (sci && (c == 'e' || c == 'E')) {
            const std::string rest = token.substr(i + 1) + " ";
            xmap_class x;
            x.use_memory((const unsigned char*)rest.data(), rest.size());
            exponent = x.TXT_int_scan();
            break;
        }
        if (c == '-')
            negative = true;
        else if (c == '+')
            negative = false;
        else if (c == '.')
            fraction = true;
        else {
            mantissa = mantissa * 10 + (c - '0');
            if (fraction) decimals += 1;
        }
    }
    const float divisor = (float)std::pow(10.0, decimals - exponent);
    const double value = mantissa / (double)divisor;
    return negative ? -value : value;
}

// A real's bits, which tell -0 from 0.
uint64_t real_bits(double v)
{
    uint64_t b;
    memcpy(&b, &v, sizeof b);
    return b;
}

// Scans a real at the cursor as kind 0 (TXT_dob_scan), 1 (TXT_dob_scan_sci)
// or 2 (TXT_flt_scan) and expects the rule's value of token t, bit for bit.
void expect_rule_real(xmap_class& x, const std::string& t, int kind, const std::string& bytes)
{
    const double got = kind == 0   ? x.TXT_dob_scan()
                       : kind == 1 ? x.TXT_dob_scan_sci()
                                   : (double)x.TXT_flt_scan();
    const double want =
        kind == 2 ? (double)(float)reference_real(t, false) : reference_real(t, kind == 1);
    EXPECT_EQ(real_bits(got), real_bits(want)) << "«" << bytes << "» kind " << kind;
}

TEST(Xmap, RealsAreBitForBitTheRule)
{
    std::vector<std::string> tokens = {
        "0.1",
        "0.3",
        "-0.0",
        "1.7976931348623157",
        "123456789.123456789",
        "9007199254740993",
        "9007199254740993.5",
        "90071992547409931",
        "-90071992547409931.25",
        "18446744073709551616",
        "99999999999999999999999.9",
        "0.000000000000000000000000001",
        "1e38",
        "1e39",
        "1e-45",
        "1e-46",
        "1e-64",
        "1e-65",
        "1e64",
        "1e65",
        "4e-320",
        "1.5e+308",
        "3.4028235e38",
        "1.401298464e-45",
        "12a.5",
        "/9",
        "1.2.3",
        "-+-.5",
        "1e2147483647",
        "1e-2147483648",
        "7e",
        "0.",
        ".",
        "",
        "12345678901234567890123456789012345678901234567890.0625",
        "0.00000000000000000000000000000000000000000000000000000000000000000001"};
    // And a fixed sweep of tokens from the bytes a number may hold.
    unsigned seed = 7;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    const char alphabet[] = "0123456789012345678901234567890123456789.-+eE/:a";
    for (int n = 0; n < 3000; ++n) {
        std::string t;
        const int len = 1 + (int)(next() % 26);
        for (int k = 0; k < len; ++k)
            t += alphabet[next() % (sizeof alphabet - 1)];
        tokens.push_back(t);
    }
    // And plain decimals as data files mostly hold them: a sign or none, up
    // to 9 digits, a point or none, up to 9 more.
    for (int n = 0; n < 3000; ++n) {
        std::string t = next() % 2 ? "-" : "";
        for (int k = (int)(next() % 10); k > 0; --k)
            t += (char)('0' + next() % 10);
        if (next() % 4) t += '.';
        for (int k = (int)(next() % 10); k > 0; --k)
            t += (char)('0' + next() % 10);
        tokens.push_back(t);
    }
    // Each token at the end of the bytes and, after each token end, before
    // more bytes; the cursor then stands on the token end. (The empty token
    // and the exponent of a token ending in "e" read on into the tail.)
    const char* tails[] = {" ", " 12345678901234567890", "\t-1.5 2.25 3.125 4", "\n7.5e3 1\n",
                           "\r..............."};
    for (const std::string& t : tokens)
        for (const char* tail : tails) {
            if (t.empty() && tail != tails[0]) continue;
            const std::string bytes = t + tail;
            xmap_class x;
            const bool open_exponent = !t.empty() && (t.back() == 'e' || t.back() == 'E');
            for (int kind = 0; kind < 3; ++kind) {
                if (kind == 1 && open_exponent && tail != tails[0]) continue;
                x.use_memory((const unsigned char*)bytes.data(), bytes.size());
                expect_rule_real(x, t, kind, t);
                if (kind == 0 && !t.empty()) {
                    EXPECT_EQ(x.cursor() - x.begin(), (ptrdiff_t)t.size()) << "«" << t << "»";
                }
            }
        }
}

// Tokens of every length to 17 bytes, with and without a sign and a point
// anywhere, then a few the byte rule must take, each at the very end of its
// bytes, before each token end alone, before a token end that makes the
// bytes 16 long, and before 16 more bytes. The bytes are exactly as long as
// they need to be, so that reading past their end is caught.
TEST(Xmap, RealsEndAnywhereInSixteenBytes)
{
    const std::string digits = "12345678901234567";
    std::vector<std::string> tokens;
    for (size_t n = 0; n <= digits.size(); ++n) {
        const std::string d = digits.substr(0, n);
        tokens.push_back(d);
        tokens.push_back("-" + d);
        for (size_t point = 0; point <= n; ++point) {
            tokens.push_back(d.substr(0, point) + "." + d.substr(point));
            tokens.push_back("-" + tokens.back());
        }
    }
    for (const char* t : {"+1.5", "1-5", "-1.5-", "1.5.5", "1e5", "2.5E-3", "-7e+2", "1\x01.5",
                          "12a.5", "1.5x", "\xff"})
        tokens.push_back(t);
    const std::string more = "0123456789abcdef";
    for (const std::string& t : tokens)
        for (const char end : {' ', '\t', '\r', '\n', '\0'}) {
            if (t.empty() && (end == ' ' || end == '\t')) continue; // blanks before a token
            std::vector<std::string> tails = {"", std::string(1, end), std::string(1, end) + more};
            if (t.size() < 15) tails.push_back(std::string(1, end) + more.substr(t.size() + 1));
            for (const std::string& tail : tails) {
                const std::string text = t + tail;
                const std::vector<unsigned char> bytes(text.begin(), text.end());
                for (int kind = 0; kind < 3; ++kind) {
                    xmap_class x;
                    x.use_memory(bytes.data(), bytes.size());
                    expect_rule_real(x, t, kind, text);
                    EXPECT_EQ(x.cursor() - x.begin(), (ptrdiff_t)t.size())
                        << "«" << text << "» kind " << kind;
                }
            }
        }
}

// One string takes token after token, each longer or shorter than the one
// before, as a reader reuses its strings.
TEST(Xmap, AReusedStringTakesEachTokenWhole)
{
    // Each next to one that differs from it in every byte.
    const char* list = "ROOF_SLOPE|lod|TREE|ab||a_token_of_17_byt|x|EIGHT_BY|seven_b|"
                       "a_long_name_of_more_than_16_bytes|twenty_bytes_of_word|ABCDEFGHIJKLMNOP|"
                       "zyxwvutsr|FIFTEEN_BYTES_X|WXYZ|uvw|abcdefghijklmnopq||a";
    std::vector<std::string> words(1);
    for (const char* c = list; *c; ++c)
        if (*c == '|')
            words.emplace_back();
        else
            words.back() += *c;
    for (const bool lines : {false, true}) {
        std::string text;
        for (const std::string& w : words)
            text += w + (lines || w.empty() ? "\n" : " ");
        text.pop_back();
        const std::vector<unsigned char> bytes(text.begin(), text.end());
        xmap_class x;
        x.use_memory(bytes.data(), bytes.size());
        std::string out = "held before";
        for (const std::string& w : words) {
            if (lines) {
                if (w.empty()) continue; // an empty line is skipped with the line end before it
                x.TXT_str_scan_eoln(&out);
            } else {
                x.TXT_str_scan_space(&out);
                if (w.empty()) x.TXT_prv_scan();
            }
            EXPECT_EQ(out, w) << (lines ? "line" : "word");
            EXPECT_EQ(out.c_str()[out.size()], '\0');
        }
        EXPECT_TRUE(x.at_end());
    }
}

// Each number scanner notes the first token that is not a number as a
// whole, or holds one its type can't, whatever path the token takes: alone
// (byte by byte) or with bytes after it (the paths that read many at once).
TEST(Xmap, NumberScannersNoteATokenThatIsNotANumber)
{
    enum { ok, not_number, too_large };
    const struct {
        Op op;
        const char* token;
        int fault;
    } cases[] = {
        {INT, "-42", ok},
        {INT, "+7", ok},
        {INT, "2147483647", ok},
        {INT, "2147483648", too_large},
        {INT, "-2147483648", ok},
        {INT, "-2147483649", too_large},
        {INT, "99999999999", too_large},
        {INT, "12a", not_number},
        {INT, "nan", not_number},
        {INT, "1.5", not_number},
        {INT, "-", not_number},
        {INT, "-+5", not_number},
        {INT, "1-", not_number},
        {UIN, "4294967295", ok},
        {UIN, "4294967296", too_large},
        {STOP, "12,", ok},
        {STOP, "2147483648,", too_large},
        {STOP, "-2147483648,", ok},
        {STOP, "1x,", not_number},
        {DOB, "-12.50", ok},
        {DOB, ".5", ok},
        {DOB, "+3.", ok},
        {DOB, "0.000000000000000000001", ok},
        {DOB, "nan", not_number},
        {DOB, "inf", not_number},
        {DOB, "1.2.3", not_number},
        {DOB, "12-", not_number},
        {DOB, "1e3", not_number},
        {DOB, "-", not_number},
        {DOB, ".", not_number},
        {DOB, "--5", not_number},
        {FLT, "340282346638528859811704183484516925440", ok},
        {FLT, "350000000000000000000000000000000000000", too_large},
        {FLT, "-9999999999999999999999999999999999999999", too_large},
        {FLT, "1x", not_number},
        {SCI, "6.02E+2", ok},
        {SCI, "2.5e-3", ok},
        {SCI, "1e", not_number},
        {SCI, "1e+", not_number},
        {SCI, "1ex", not_number},
        {SCI, "e5", not_number},
        {SCI, "1e400", too_large},
        // The float form: the largest float is about 3.4028235e38.
        {FLT_SCI, "3.4e38", ok},
        {FLT_SCI, "3.5e38", too_large},
        {FLT_SCI, "-3.5e38", too_large},
        {FLT_SCI, "1e39", too_large},
    };
    for (const auto& c : cases)
        for (const bool alone : {true, false}) {
            const std::string text =
                std::string(c.token) + (alone ? "" : " 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9");
            const std::vector<unsigned char> bytes(text.begin(), text.end());
            xmap_class x;
            x.use_memory(bytes.data(), bytes.size());
            run(x, Step{c.op, ",", ""});
            const std::string where = std::string(c.token) + (alone ? " alone" : " with more");
            if (c.fault == ok) {
                EXPECT_EQ(x.number_fault(), nullptr) << where;
                continue;
            }
            EXPECT_EQ(x.number_fault(), bytes.data()) << where;
            // (A field of TXT_int_scan_stop is named with its stop byte.)
            EXPECT_EQ(x.number_fault_text(), "\"" + std::string(c.token) +
                                                 (c.fault == too_large ? "\" is too large a number."
                                                                       : "\" is not a number."))
                << where;
        }
}

// A missing number reads as 0 and is no fault; the first fault is kept
// until it is cleared, and opening other bytes clears it.
TEST(Xmap, NumberFaultIsTheFirstUntilCleared)
{
    const std::string text = "1 \n x 2 y z\n";
    xmap_class x;
    x.use_memory((const unsigned char*)text.data(), text.size());
    EXPECT_EQ(x.TXT_int_scan(), 1);
    EXPECT_EQ(x.TXT_int_scan(), 0); // on the line end
    EXPECT_EQ(x.TXT_flt_scan(), 0.0f);
    EXPECT_EQ(x.number_fault(), nullptr);
    x.TXT_prv_scan();
    x.TXT_int_scan();
    x.TXT_int_scan();
    x.TXT_dob_scan();
    EXPECT_EQ(x.number_fault_text(), "\"x\" is not a number.");
    EXPECT_EQ(x.line_of(x.number_fault()), 2);
    x.clear_number_fault();
    EXPECT_EQ(x.number_fault(), nullptr);
    x.TXT_dob_scan();
    EXPECT_EQ(x.number_fault_text(), "\"z\" is not a number.");
    x.use_memory((const unsigned char*)text.data(), text.size());
    EXPECT_EQ(x.number_fault(), nullptr);
}

TEST(Xmap, HeaderCheck)
{
    const int v800[] = {800, 0};
    const int v900[] = {900, 0};
    const int many[] = {2, 700, 800, 0};
    const std::string facade = "A\r\n800 version\r\nFACADE\r\n\r\nTEXTURE t.png";
    const struct {
        std::string bytes;
        int kind;
        const int* versions;
        const char* word;
        int version;
        const char* rest;
        const char* left;
    } cases[] = {
        {facade, file_kind_text, v800, "FACADE", 800, "version", "TEXTURE t.png"},
        {facade, file_kind_text, many, "FACADE", 800, "version", "TEXTURE t.png"},
        {facade, file_kind_text, v900, "FACADE", 0, "", ""},
        {facade, file_kind_text, v800, "FACADES", 0, "", ""},
        {facade, file_kind_text, v800, "FACAD", 0, "", ""},
        {facade, file_kind_text, v800, "facade", 0, "", ""},
        {facade, file_kind_text, v800, nullptr, 800, "version", "FACADE\r\n\r\nTEXTURE t.png"},
        {"I stuff\n\n  800   copyright x \nOBJ", file_kind_text, v800, "OBJ", 800, "copyright x ",
         ""},
        {"A\n800\n\tOBJ\tx\ny", file_kind_text, v800, "OBJ", 800, "", "y"},
        {" A\n800\nFACADE", file_kind_text, v800, "FACADE", 0, "", ""},
        {"\xEF\xBB\xBF"
         "A\n800\nFACADE",
         file_kind_text, v800, "FACADE", 0, "", ""},
        {"B\n800\n", file_kind_text, v800, nullptr, 0, "", ""},
        {"A", file_kind_text, v800, nullptr, 0, "", ""},
        {std::string("i\x20\x03\0\0data", 9), file_kind_binary, v800, nullptr, 800, "", "data"},
        {std::string("a\0\0\x03\x20", 5), file_kind_binary, v800, nullptr, 800, "", ""},
        {std::string("a\0\0\x03", 4), file_kind_binary, v800, nullptr, 0, "", ""},
        {std::string("A\0\0\x03\x20", 5), file_kind_binary, v800, nullptr, 0, "", ""},
        {"a", file_kind_binary, v800, nullptr, 0, "", ""},
    };
    for (const auto& c : cases) {
        MappedBytes m(c.bytes);
        std::string rest;
        EXPECT_EQ(m.x.check_file(c.kind, c.versions, c.word, &rest), c.version) << c.bytes;
        if (!c.version) continue;
        EXPECT_EQ(rest, c.rest) << c.bytes;
        EXPECT_EQ(m.left(), c.left) << c.bytes;
        // The check always starts again at the top.
        EXPECT_EQ(m.x.check_file(c.kind, c.versions, c.word), c.version) << c.bytes;
    }
}

TEST(Xmap, BinaryWordsComeOutInHostOrder)
{
    const int v[] = {800, 0};
    MappedBytes little(std::string("i\x20\x03\0\0\x01\x02\x03\x04\xff\0\0\0", 13));
    MappedBytes big(std::string("a\0\0\x03\x20\x04\x03\x02\x01\0\0\0\xff", 13));
    ASSERT_EQ(little.x.check_file(file_kind_binary, v), 800);
    ASSERT_EQ(big.x.check_file(file_kind_binary, v), 800);
    EXPECT_NE(little.x.swapped(), big.x.swapped());
    uint32_t a[2], b[2];
    little.x.read_n_rev(a, 8);
    big.x.read_n_rev(b, 8);
    EXPECT_EQ(a[0], 0x04030201u);
    EXPECT_EQ(a[1], 0xffu);
    EXPECT_EQ(b[0], a[0]);
    EXPECT_EQ(b[1], a[1]);
    EXPECT_TRUE(big.x.at_end());
}

TEST(Xmap, EmptyFileOpensButHasNoHeader)
{
    const int v[] = {800, 0};
    MappedBytes m("");
    EXPECT_NE(m.x.begin(), nullptr);
    EXPECT_TRUE(m.x.at_end());
    EXPECT_EQ(m.x.check_file(file_kind_text, v), 0);
    EXPECT_EQ(m.x.TXT_int_scan(), 0);
    EXPECT_EQ(m.x.TXT_byt_scan(), 0);
}

TEST(Xmap, OpensByRelativePathOnlyInsideTheInstallFolder)
{
    TempDir dir;
    dir.write("outside.txt", "x");
    dir.write("inst/Data/File.txt", "x");
    ScopedInstallFolder inst(dir.path() + "inst/");
    const int before = mapped_files_open;
    {
        xmap_class x("data:FILE.TXT");
        EXPECT_NE(x.begin(), nullptr);
        EXPECT_EQ(mapped_files_open, before + 1);
        // Reopening releases the first file.
        EXPECT_EQ(x.retry("missing.txt"), nullptr);
        EXPECT_EQ(x.begin(), nullptr);
        EXPECT_EQ(mapped_files_open, before);
        EXPECT_EQ(x.retry("../outside.txt"), nullptr);
        EXPECT_EQ(x.retry("Data/../../outside.txt"), nullptr);
        EXPECT_NE(x.retry("Data/../Data/File.txt"), nullptr);
        // A folder is not a data file: not found, and nothing stays open.
        EXPECT_EQ(x.retry("Data"), nullptr);
        EXPECT_EQ(mapped_files_open, before);
    }
    EXPECT_EQ(mapped_files_open, before);
}

// Small files are read whole into reused buffers, large ones mapped: either
// way the bytes are the file's, no more, also while another file is open
// and after a bigger one was read; every open file is counted until released.
TEST(Xmap, SmallFilesReadLargeFilesMappedSameBytes)
{
    TempDir dir;
    ScopedInstallFolder inst(dir.path());
    auto bytes_of = [](size_t n, char fill) {
        std::string b(n, fill);
        if (n) b[n - 1] = '!';
        return b;
    };
    const struct {
        size_t size;
        char fill;
    } cases[] = {
        {1000, 'a'}, {1, 'b'}, {0, 'c'}, {xmap_read_limit, 'd'}, {xmap_read_limit + 1, 'e'},
        {10, 'f'}};
    const int before = mapped_files_open;
    xmap_class outer;
    dir.write("outer.txt", "outer bytes");
    ASSERT_NE(outer.retry("outer.txt"), nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string want = bytes_of(c.size, c.fill);
        dir.write("f.txt", want);
        {
            xmap_class x("f.txt");
            ASSERT_NE(x.begin(), nullptr);
            EXPECT_EQ(mapped_files_open, before + 2);
            EXPECT_TRUE(std::string((const char*)x.begin(), (size_t)(x.end() - x.begin())) == want);
        }
        EXPECT_EQ(mapped_files_open, before + 1);
    }
    EXPECT_EQ(std::string((const char*)outer.begin(), (size_t)(outer.end() - outer.begin())),
              "outer bytes");
}

// Dropping the pages of bytes read through gives a mapped file's memory back
// (read from the file again when touched) and leaves a file read into memory
// alone: either way the bytes stay the file's, also for a range past its ends.
TEST(Xmap, DroppedPagesStillReadAsTheFile)
{
    TempDir dir;
    ScopedInstallFolder inst(dir.path());
    for (size_t size : {(size_t)3 * 4096 + 100, xmap_read_limit + 3 * 4096 + 7}) {
        SCOPED_TRACE(size);
        std::string want(size, 'x');
        for (size_t i = 0; i < size; ++i)
            want[i] = (char)('a' + i % 23);
        dir.write("f.bin", want);
        xmap_class x("f.bin");
        ASSERT_NE(x.begin(), nullptr);
        x.drop_pages(x.begin() + 1, x.end() - 1);
        EXPECT_TRUE(std::string((const char*)x.begin(), size) == want);
        x.drop_pages(x.begin() - 4096, x.end() + 4096);
        EXPECT_TRUE(std::string((const char*)x.begin(), size) == want);
    }
}

TEST(Xmap, CombinedOpenWritesAndReadsTheHeader)
{
    TempDir dir;
    ScopedInstallFolder inst(dir.path());
    const int v[] = {600, 0};
    {
        xmap_class w;
        ASSERT_EQ(w.io_file_open(1, "nav.DAT", v, file_kind_text), 1);
        ouf << "body\n";
        w.io_file_close();
    }
    EXPECT_EQ(TempDir::read(dir.path() + "nav.dat"), "A\n600 version\nbody\n");
    xmap_class r;
    EXPECT_EQ(r.io_file_open(0, "nav.dat", v, file_kind_text), 1);
    std::string line;
    r.TXT_str_scan_eoln(&line);
    EXPECT_EQ(line, "body");
    EXPECT_EQ(r.io_file_open(0, "nope.dat", v, file_kind_text), 0);
    EXPECT_EQ(r.io_file_open(2, "nav.dat", v, file_kind_text), 0);
}

TEST(XmapDeathTest, ProgrammingErrorsEndTheProgram)
{
    const int v[] = {800, 0};
    MappedBytes m(std::string("a\0\0\x03\x20\x01\x02\x03", 8));
    m.x.name = "the-name";
    EXPECT_EXIT(m.x.check_file(3, v), testing::ExitedWithCode(1), "Bad check_file type! the-name");
    ASSERT_EQ(m.x.check_file(file_kind_binary, v), 800);
    char four[4];
    EXPECT_EXIT(m.x.read_n_rev(four, 4), testing::ExitedWithCode(1), "Invalid read_n_rev read!");
    EXPECT_EXIT(m.x.read_n_rev(four, -1), testing::ExitedWithCode(1), "Invalid read_n_rev read!");
    m.x.read_n_rev(four, 3);
    EXPECT_TRUE(m.x.at_end());
    EXPECT_EXIT(m.x.retry(m.dir.path() + "f.dat"), testing::ExitedWithCode(1),
                "not Q-System relative");
}

// A real is written as the shortest decimal of at most the places asked
// for that reads back as it, padded to them; where none does, as "%.*f"
// writes it.
TEST(Xmap, RealTextIsTheShortestDecimalThatReadsBack)
{
    const struct {
        double v;
        int decimals;
        const char* text;
    } cases[] = {
        {40.1f, 6, "40.100000"},   // "%f": 40.099998
        {150.1f, 6, "150.100000"}, // "%f": 150.100006
        {-32.1f, 6, "-32.100000"},
        {40.0f, 6, "40.000000"}, // no places
        {0.1f, 6, "0.100000"},
        {1e-6f, 6, "0.000001"},                      // six places
        {4e-7f, 6, "0.000000"},                      // none of six places reads back
        {std::nextafter(1.0f, 2.0f), 6, "1.000000"}, // seven places needed
        {1500.123456789, 6, "1500.123457"},          // a double that is no float
        {16777216.0f, 6, "16777216.000000"},
        {0.0f, 6, "0.000000"},
        {-0.0f, 6, "-0.000000"},
        {NAN, 6, "nan"},
        {INFINITY, 6, "inf"},
        {-INFINITY, 6, "-inf"},
        {40.1f, 1, "40.1"},
        {40.0f, 1, "40.0"},
        {40.0f, 0, "40"},
        {0.05f, 1, "0.1"}, // none of one place reads back
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(xmap_real_text(c.v, c.decimals), c.text);
    }
}
