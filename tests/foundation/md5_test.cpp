/*
 * Checks MD5 digests of bytes in memory and of files in a temporary install folder. The memory
 * tests run MD5Init, one or more updates and MD5Final in that order, then compare ctx.digest as
 * hex. Expected digests are literals, except in the piecewise test, which compares with the digest
 * of the same data fed in one go.
 */
#include "foundation/md5.h"

#include "foundation/filesys.h"
#include "foundation/globals.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

static std::string hex(const unsigned char d[16])
{
    // Room for 32 digits and the terminating zero. Each snprintf ends its pair with a zero that
    // the next pair overwrites, and the last one lands in s[32].
    char s[33];
    for (int i = 0; i < 16; ++i)
        snprintf(s + 2 * i, 3, "%02x", d[i]);
    return s;
}

// Digest of the bytes in one go. The length comes from size(), so zero bytes inside the data count
// too.
static std::string md5_of(const std::string& bytes)
{
    MD5_CTX ctx;
    MD5Init(&ctx);
    MD5UpdateWide(&ctx, (const unsigned char*)bytes.data(), bytes.size());
    MD5Final(&ctx);
    return hex(ctx.digest);
}

// A pattern that isn't periodic in 64-byte blocks.
static std::string pattern(size_t n)
{
    std::string s(n, '\0');
    // The values repeat every 251 bytes, so neighbouring blocks differ: byte 0 is 0, while byte 64
    // is 448 % 251 = 197. A block skipped or taken twice therefore changes the input.
    for (size_t i = 0; i < n; ++i)
        s[i] = (char)(i * 7 % 251);
    return s;
}

// The 62-character string leaves no room in its 64-byte block for the padding byte and the 8-byte
// length, so the padding spills into a second block. The 80-digit string fills one block and
// starts another.
TEST(Md5, RfcTestSuite)
{
    static const struct {
        const char* in;
        const char* md5;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"1234567890123456789012345678901234567890123456789012345678901234567890"
         "1234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(md5_of(c.in), c.md5) << '"' << c.in << '"';
}

// Feeding in pieces of any size, across block boundaries, gives the same digest.
TEST(Md5, PiecewiseEqualsWhole)
{
    const std::string data = pattern(1000);
    const std::string whole = md5_of(data);
    // 63, 64 and 65 end just before, on and just after a block boundary; 999 leaves a last piece
    // of one byte.
    for (unsigned piece : {1u, 3u, 55u, 56u, 63u, 64u, 65u, 999u}) {
        MD5_CTX ctx;
        MD5Init(&ctx);
        for (size_t at = 0; at < data.size(); at += piece) {
            // The last piece is cut to what remains: with 65, fifteen pieces cover 975 bytes and
            // 25 are left. Without the cut the update would read past the data.
            size_t n = std::min<size_t>(piece, data.size() - at);
            MD5Update(&ctx, (const unsigned char*)data.data() + at, (unsigned)n);
        }
        MD5Final(&ctx);
        EXPECT_EQ(hex(ctx.digest), whole) << "piece " << piece;
    }
}

// Long inputs: MD5UpdateWide and a single MD5Update of 64 KiB and more agree
// with a standard MD5 tool.
TEST(Md5, LongInputs)
{
    EXPECT_EQ(md5_of(std::string(1000000, 'a')), "7707d6ae4e027c70eea2a935c2296f21");
    const std::string big = pattern(200000);
    EXPECT_EQ(md5_of(big), "933a1d4cb15c704ff3ef254fd45ad4fc");
    MD5_CTX ctx;
    MD5Init(&ctx);
    // One call with 200000 bytes, more than a 16-bit length could count, must match the wide
    // update above.
    MD5Update(&ctx, (const unsigned char*)big.data(), (unsigned)big.size());
    MD5Final(&ctx);
    EXPECT_EQ(hex(ctx.digest), "933a1d4cb15c704ff3ef254fd45ad4fc");
}

// [SECTION] Files of the install folder

class Md5File : public testing::Test
{
  protected:
    // Must stay above install, which is built from its path; members are also destroyed in
    // reverse, so the folder outlives the setting that names it.
    TempDir tmp;
    ScopedInstallFolder install{tmp.path()};
};

TEST_F(Md5File, FilesAndLinks)
{
    tmp.write("Data/empty", "");
    tmp.write("Data/big.bin", pattern(65536));
    // Nothing exists at the target, so a digest can only come from the link's own 12 characters.
    ASSERT_EQ(symlink("Sub/none.txt", (tmp.path() + "Data/link").c_str()), 0); // dangling
    static const struct {
        const char* path;
        const char* md5;
    } cases[] = {
        {"Data:empty", "d41d8cd98f00b204e9800998ecf8427e"},
        {"Data:big.bin", "0bebb799d362469f916b5a272cbc6d3b"},
        {"Data\\big.bin", "0bebb799d362469f916b5a272cbc6d3b"},
        {"Data:link", "fe42bfe224567fc2703e6aa0d23e95c5"}, // the text "Sub/none.txt"
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(calc_file_md5(c.path, out), 0) << c.path;
        EXPECT_EQ(out, c.md5) << c.path;
    }
}

// A missing file and a folder both give 20006, and out keeps its old value, so callers must look
// at the return code before they use out.
TEST_F(Md5File, UnreadableLeavesOutAlone)
{
    tmp.write("Folder/x", "");
    for (const char* path : {"missing.bin", "Folder:"}) {
        std::string out = "kept";
        EXPECT_EQ(calc_file_md5(path, out), 20006) << path;
        EXPECT_EQ(out, "kept") << path;
    }
    EXPECT_STREQ(error_str(20006), "We could not open a file to read from it");
}
