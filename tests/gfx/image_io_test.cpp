// The PNG and BMP readers and writers on bytes in memory, with buffers of
// their own in place of the shared scratch images.

#include "gfx/image_io.h"

#include "image_fixtures.h"

#include <gtest/gtest.h>
#include <png.h>

#include <sys/resource.h>

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <vector>

namespace
{

int next_pow2(int n)
{
    int p = 1;
    while (p < n)
        p *= 2;
    return p;
}

// A stand-in for the texture loader's sizing: a fixed scale, power-of-two
// texture, sizes limited to 1024.
int fixed_layout(void* ctx, int w, int h, img_layout_t* out)
{
    float s = *(float*)ctx;
    if (w < 1 || h < 1 || w > 1024 || h > 1024) return 0;
    out->scale = s;
    out->image_w = (int)(w * s);
    out->image_h = (int)(h * s);
    out->tex_w = next_pow2(out->image_w);
    out->tex_h = next_pow2(out->image_h);
    return 1;
}

// Two scratch buffers filled with a marker byte, and a read set up on them.
struct Scratch {
    std::vector<unsigned char> main, temp;
    float scale = 1.0f;
    img_read_t r;
    explicit Scratch(int load_type = -100, unsigned char bytes = 4, int flags = 0)
        : main(IMG_SCRATCH_BYTES, 0xab), temp(IMG_SCRATCH_BYTES, 0xab)
    {
        r.load_type = load_type;
        r.bytes = bytes;
        r.flags = flags;
        r.main = main.data();
        r.temp = temp.data();
        r.layout = fixed_layout;
        r.layout_ctx = &scale;
    }
    int png(const std::string& f)
    {
        return IMG_read_png((const unsigned char*)f.data(), f.size(), &r);
    }
    int bmp(const std::string& f)
    {
        return IMG_read_bmp((const unsigned char*)f.data(), f.size(), &r);
    }
    // Pixel (x, y) of the picture, y counted from the top, in rows of row_px.
    std::vector<int> px(int x, int y, int row_px = 0) const
    {
        if (!row_px) row_px = r.load_type == -100 ? r.lay.tex_w : 1024;
        const unsigned char* p = r.pixels + ((size_t)(r.file_h - 1 - y) * row_px + x) * r.bytes;
        return std::vector<int>(p, p + r.bytes);
    }
};

// The pixels of a picture, top row first, as the reader laid them out.
std::vector<int> picture(const Scratch& s)
{
    std::vector<int> out;
    for (int y = 0; y < s.r.lay.image_h; ++y)
        for (int x = 0; x < s.r.lay.image_w; ++x) {
            auto p = s.px(x, y);
            out.insert(out.end(), p.begin(), p.end());
        }
    return out;
}

} // namespace

// [SECTION] PNG channels

struct PngCase {
    const char* name;
    fixture_png_t file;
    unsigned char bytes;
    int alpha;
    unsigned char bytes_out;
    std::vector<int> expect; // top row first
    int tolerance;
};

TEST(ImageIo, PngChannelsFollowTheColourCode)
{
    fixture_png_t palette4 = png_of(3, 1, 3, 4, {0, 2, 1});
    palette4.palette = {10, 20, 30, 200, 100, 50, 7, 8, 9};
    fixture_png_t palette_trns = palette4;
    palette_trns.trns = {0, 128}; // entry 2 keeps alpha 255
    fixture_png_t gamma22 = png_of(2, 1, 0, 8, {128, 255});
    gamma22.gamma = 45455;
    fixture_png_t gamma18 = png_of(2, 1, 0, 8, {128, 255});
    gamma18.gamma = 55556;

    const std::vector<PngCase> cases = {
        {"rgba as 4",
         png_of(2, 2, 6, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}),
         4,
         0,
         4,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
         0},
        {"rgb as 4 gets opaque alpha",
         png_of(2, 1, 2, 8, {1, 2, 3, 4, 5, 6}),
         4,
         0,
         4,
         {1, 2, 3, 255, 4, 5, 6, 255},
         0},
        {"rgb as 3", png_of(2, 1, 2, 8, {1, 2, 3, 4, 5, 6}), 3, 0, 3, {1, 2, 3, 4, 5, 6}, 0},
        {"rgba as 3 loses alpha", png_of(1, 1, 6, 8, {9, 8, 7, 6}), 3, 0, 3, {9, 8, 7}, 0},
        {"grey as 4 becomes grey rgb",
         png_of(2, 1, 0, 8, {40, 200}),
         4,
         0,
         4,
         {40, 40, 40, 255, 200, 200, 200, 255},
         0},
        // libpng weighs the channels in linear light: pure red is 0.2126 there,
        // 108 back at gamma 1.8.
        {"rgba as 1 becomes grey",
         png_of(2, 1, 6, 8, {90, 90, 90, 3, 255, 0, 0, 200}),
         1,
         0,
         1,
         {90, 108},
         1},
        {"grey 2-bit expands", png_of(4, 1, 0, 2, {0, 1, 2, 3}), 1, 0, 1, {0, 85, 170, 255}, 0},
        {"palette 4-bit as rgb", palette4, 3, 0, 3, {10, 20, 30, 7, 8, 9, 200, 100, 50}, 0},
        {"palette with tRNS and alpha from file",
         palette_trns,
         3,
         1,
         4,
         {10, 20, 30, 0, 7, 8, 9, 255, 200, 100, 50, 128},
         0},
        {"rgb with alpha from file stays 3", png_of(1, 1, 2, 8, {1, 2, 3}), 4, 1, 3, {1, 2, 3}, 0},
        {"rgba with alpha from file is 4",
         png_of(1, 1, 6, 8, {1, 2, 3, 4}),
         3,
         1,
         4,
         {1, 2, 3, 4},
         0},
        {"grey with alpha from file is rgb", png_of(1, 1, 0, 8, {77}), 3, 1, 3, {77, 77, 77}, 0},
        {"grey+alpha as 4", png_of(1, 1, 4, 8, {60, 70}), 4, 0, 4, {60, 60, 60, 70}, 0},
        {"16-bit rgb keeps the high bytes",
         png_of(1, 1, 2, 16, {0x1234, 0xabcd, 0xff00}),
         3,
         0,
         3,
         {0x12, 0xab, 0xff},
         0},
        // Made for a display of gamma 2.2: darkened for the 1.8 display.
        {"gamma 2.2 file", gamma22, 1, 0, 1, {110, 255}, 1},
        {"gamma 1.8 file unchanged", gamma18, 1, 0, 1, {128, 255}, 1},
    };
    for (const PngCase& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch s(-100, c.bytes);
        s.r.alpha = c.alpha;
        ASSERT_EQ(s.png(fixture_png(c.file)), IMG_OK) << s.r.message;
        EXPECT_EQ(s.r.bytes, c.bytes_out);
        EXPECT_EQ(s.r.pixels, s.temp.data());
        std::vector<int> got = picture(s);
        ASSERT_EQ(got.size(), c.expect.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_LE(std::abs(got[i] - c.expect[i]), c.tolerance) << "byte " << i;
    }
}

TEST(ImageIo, InterlacedPngMatchesPlainOne)
{
    fixture_png_t p = png_of(9, 7, 2, 8, {});
    for (int i = 0; i < 9 * 7 * 3; ++i)
        p.samples.push_back((unsigned)(i * 37 % 256));
    Scratch plain, inter;
    ASSERT_EQ(plain.png(fixture_png(p)), IMG_OK);
    p.interlace = true;
    ASSERT_EQ(inter.png(fixture_png(p)), IMG_OK) << inter.r.message;
    EXPECT_EQ(picture(inter), picture(plain));
}

// [SECTION] PNG layout

// A 1000 x 600 picture at scale 1 fills the lower-left corner of a 1024 x 1024
// texture; everything around it is zero, whatever the buffer held.
TEST(ImageIo, PngTextureIsPaddedWithZeros)
{
    fixture_png_t p = png_of(1000, 600, 2, 8, {});
    p.samples.assign(1000 * 600 * 3, 200);
    p.samples[0] = 1; // top-left red
    Scratch s(-100, 4);
    ASSERT_EQ(s.png(fixture_png(p)), IMG_OK);
    EXPECT_EQ(s.r.lay.image_w, 1000);
    EXPECT_EQ(s.r.lay.image_h, 600);
    EXPECT_EQ(s.r.lay.tex_w, 1024);
    EXPECT_EQ(s.r.lay.tex_h, 1024);
    // Picture row 0 is the top: memory row 599.
    const unsigned char* t = s.temp.data();
    EXPECT_EQ(t[(599 * 1024) * 4], 1);
    EXPECT_EQ(t[(599 * 1024 + 999) * 4 + 3], 255);
    EXPECT_EQ(t[0], 200);
    size_t nonzero_padding = 0;
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1024; ++x)
            if (x >= 1000 || y >= 600)
                for (int c = 0; c < 4; ++c)
                    nonzero_padding += t[((size_t)y * 1024 + x) * 4 + c] != 0;
    EXPECT_EQ(nonzero_padding, 0u);
}

// At half scale each value is the truncated mean of a 2 x 2 block; at 1/16 of
// a 16 x 16 block. The rest of the texture is zero.
TEST(ImageIo, ReducedPngIsBoxFiltered)
{
    struct Case {
        int size;
        float scale;
    } cases[] = {{512, 0.5f}, {20, 1.0f / 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        fixture_png_t p = png_of(c.size, c.size, 0, 8, {});
        for (int y = 0; y < c.size; ++y)
            for (int x = 0; x < c.size; ++x)
                p.samples.push_back((unsigned)((x * 7 + y * 13) % 256));
        Scratch s(-100, 1);
        s.scale = c.scale;
        ASSERT_EQ(s.png(fixture_png(p)), IMG_OK) << s.r.message;
        int f = (int)(1 / c.scale);
        ASSERT_EQ(s.r.lay.image_w, c.size / f);
        const int out_w = s.r.lay.image_w, tex = s.r.lay.tex_w;
        // Output row 0 is the picture's bottom: the mean of file rows from the bottom up.
        for (int oy = 0; oy < s.r.lay.image_h; oy += 37)
            for (int ox = 0; ox < out_w; ox += 29) {
                unsigned sum = 0;
                for (int j = 0; j < f; ++j)
                    for (int i = 0; i < f; ++i) {
                        int fy = c.size - 1 - (oy * f + j);
                        sum += p.samples[(size_t)fy * c.size + ox * f + i];
                    }
                EXPECT_EQ(s.temp[(size_t)oy * tex + ox], sum / (f * f)) << ox << "," << oy;
            }
        // Around the picture, and where the full-size rows were, nothing is left.
        size_t nonzero = 0;
        for (int y = 0; y < s.r.lay.tex_h; ++y)
            for (int x = 0; x < tex; ++x)
                if (x >= out_w || y >= s.r.lay.image_h) nonzero += s.temp[(size_t)y * tex + x] != 0;
        for (size_t i = (size_t)tex * s.r.lay.tex_h; i < (size_t)c.size * c.size; ++i)
            nonzero += s.temp[i] != 0;
        EXPECT_EQ(nonzero, 0u);
    }
}

TEST(ImageIo, ReductionThatIsNotAPowerOfTwoIsRefusedBeforeDecoding)
{
    fixture_png_t p = png_of(20, 20, 0, 8, std::vector<unsigned>(400, 9));
    Scratch s(-100, 1);
    s.scale = 0.05f;
    EXPECT_EQ(s.png(fixture_png(p)), IMG_NO_CASE);
    EXPECT_EQ(s.temp[0], 0xab);
}

// Pixels near the key colour fade out by their distance from it; the pass
// runs on 4-byte pixels only.
TEST(ImageIo, KeyColourMakesNearPixelsTransparent)
{
    // Distances 0, 10, 50 and 51 from the key colour.
    fixture_png_t p = png_of(4, 1, 2, 8, {255, 0, 255, 250, 0, 250, 205, 0, 255, 204, 0, 255});
    Scratch s(-100, 4, 0x400);
    s.r.key[0] = 255;
    s.r.key[2] = 255;
    ASSERT_EQ(s.png(fixture_png(p)), IMG_OK);
    EXPECT_EQ(picture(s), (std::vector<int>{255, 0, 255, 0, 250, 0, 250, 50, 205, 0, 255, 250, 204,
                                            0, 255, 255}));

    Scratch three(-100, 3, 0x400);
    three.r.key[0] = 255;
    three.r.key[2] = 255;
    ASSERT_EQ(three.png(fixture_png(p)), IMG_OK);
    EXPECT_EQ(picture(three),
              (std::vector<int>{255, 0, 255, 250, 0, 250, 205, 0, 255, 204, 0, 255}));
}

// Pictures that are not textures have rows of 1024 pixels; where they go and
// whether the buffer is cleared depends on the load type.
TEST(ImageIo, PngLoadTypesChooseTheirBuffer)
{
    fixture_png_t p = png_of(2, 1, 6, 8, {10, 20, 30, 255, 100, 100, 100, 128});
    struct Case {
        int load_type, flags;
        bool in_main, cleared;
    } cases[] = {{-100, 0x100, true, true},
                 {-101, 0, true, true},
                 {-102, 0, false, false},
                 {-104, 0, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.load_type);
        Scratch s(c.load_type, 4, c.flags);
        ASSERT_EQ(s.png(fixture_png(p)), IMG_OK);
        EXPECT_EQ(s.r.pixels, c.in_main ? s.main.data() : s.temp.data());
        if (c.load_type == -100) continue; // a texture's padding: PngTextureIsPaddedWithZeros
        const unsigned char* buf = s.r.pixels;
        EXPECT_EQ(buf[8], c.cleared ? 0 : 0xab);        // just right of the picture
        EXPECT_EQ(buf[1024 * 4], c.cleared ? 0 : 0xab); // row 1 starts 1024 pixels on
    }
}

// An overlay is composited over the main image by the coverage in its
// fourth byte; coverage 0 leaves the main image alone.
TEST(ImageIo, PngOverlayIsCompositedOverTheMainImage)
{
    fixture_png_t p = png_of(3, 1, 6, 8, {200, 0, 0, 128, 0, 0, 0, 0, 10, 20, 30, 255});
    Scratch s(-104, 4);
    for (int i = 0; i < 12; ++i)
        s.main[i] = 100;
    ASSERT_EQ(s.png(fixture_png(p)), IMG_OK);
    std::vector<int> got(s.main.begin(), s.main.begin() + 12);
    // 100 * 128 >> 8 = 50, plus 200 * 128 >> 8 = 100; alpha 100 + 128.
    EXPECT_EQ(got, (std::vector<int>{150, 50, 50, 228, 100, 100, 100, 100, 9, 19, 29, 255}));
}

// [SECTION] BMP reader

namespace
{

std::vector<uint8_t> bmp_pixels(int w, int h)
{
    std::vector<uint8_t> rgb;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            rgb.push_back((uint8_t)(10 * x + 1));
            rgb.push_back((uint8_t)(10 * y + 2));
            rgb.push_back((uint8_t)(x + y + 3));
        }
    return rgb;
}

} // namespace

// Width 3 has rows padded from 9 to 12 bytes; the rows are stored bottom up.
TEST(ImageIo, BmpRowsArePaddedAndBottomUp)
{
    std::vector<uint8_t> rgb = bmp_pixels(3, 2);
    Scratch s(-100, 3);
    ASSERT_EQ(s.bmp(fixture_bmp(3, 2, rgb)), IMG_OK);
    EXPECT_EQ(s.r.lay.tex_w, 4);
    std::vector<int> expect(rgb.begin(), rgb.end());
    EXPECT_EQ(picture(s), expect);
    EXPECT_EQ(s.temp[9], 0xab); // padding of the texture row is left as it was
}

TEST(ImageIo, BmpPixelFormats)
{
    std::vector<uint8_t> rgb = {255, 0, 255, 30, 60, 91};
    Scratch four(-100, 4);
    ASSERT_EQ(four.bmp(fixture_bmp(2, 1, rgb)), IMG_OK);
    EXPECT_EQ(picture(four), (std::vector<int>{0, 0, 0, 0, 30, 60, 91, 255}));
    Scratch one(-100, 1);
    ASSERT_EQ(one.bmp(fixture_bmp(2, 1, rgb)), IMG_OK);
    EXPECT_EQ(picture(one), (std::vector<int>{170, 60}));
}

TEST(ImageIo, BmpHalfScaleTakesNearestPixels)
{
    std::vector<uint8_t> rgb = bmp_pixels(4, 4);
    Scratch s(-100, 3);
    s.scale = 0.5f;
    ASSERT_EQ(s.bmp(fixture_bmp(4, 4, rgb)), IMG_OK);
    ASSERT_EQ(s.r.lay.image_w, 2);
    // Output (x, y) from the bottom is file pixel (2x, 2y) from the bottom.
    const unsigned char* t = s.temp.data();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            const uint8_t* src = &rgb[((size_t)(3 - 2 * y) * 4 + 2 * x) * 3];
            EXPECT_EQ(t[(y * 2 + x) * 3], src[0]);
            EXPECT_EQ(t[(y * 2 + x) * 3 + 1], src[1]);
        }
}

TEST(ImageIo, BmpLoadTypesUseTheMainImageWithoutClearing)
{
    for (int type : {-101, -102, -104}) {
        Scratch s(type, 3);
        ASSERT_EQ(s.bmp(fixture_bmp(2, 1, bmp_pixels(2, 1))), IMG_OK);
        EXPECT_EQ(s.r.pixels, s.main.data());
        EXPECT_EQ(s.main[6], 0xab);
        EXPECT_EQ(s.main[1024 * 3], 0xab);
    }
}

// [SECTION] Bad input

TEST(ImageIo, BadBmpHeadersAreRefused)
{
    std::string good = fixture_bmp(2, 2, bmp_pixels(2, 2));
    std::string far = good;
    far[10] = (char)0xff; // pixel data offset past the end
    std::string top_down = fixture_bmp(2, 2, bmp_pixels(2, 2));
    top_down[22] = (char)0xfe; // height -2
    for (int i = 23; i < 26; ++i)
        top_down[i] = (char)0xff;
    struct Case {
        const char* name;
        std::string file;
        int result;
    } cases[] = {
        {"empty", "", IMG_BMP_SHORT},
        {"header cut short", good.substr(0, 53), IMG_BMP_SHORT},
        {"offset past the end", far, IMG_BMP_SHORT},
        {"8 bits", fixture_bmp(2, 2, bmp_pixels(2, 2), 8), IMG_BMP_DEPTH},
        {"compressed", fixture_bmp(2, 2, bmp_pixels(2, 2), 24, 1), IMG_BMP_COMPRESSED},
        {"top down", top_down, IMG_REFUSED},
        {"too wide", fixture_bmp(1025, 1, bmp_pixels(1025, 1)), IMG_REFUSED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch s;
        EXPECT_EQ(s.bmp(c.file), c.result);
        EXPECT_EQ(s.r.pixels, nullptr);
        EXPECT_EQ(s.temp[0], 0xab);
    }
}

// A BMP shorter than its header says gives the pixels it has and skips the rest.
TEST(ImageIo, TruncatedBmpPixelDataIsSkipped)
{
    std::string f = fixture_bmp(2, 2, bmp_pixels(2, 2));
    Scratch s(-100, 3);
    ASSERT_EQ(s.bmp(f.substr(0, 54 + 8 + 3)), IMG_OK); // bottom row, then one pixel
    EXPECT_EQ(s.temp[0], 1);                           // bottom-left red
    EXPECT_EQ(s.temp[2 * 3], 1);                       // top-left red (row 1)
    EXPECT_EQ(s.temp[3 * 3], 0xab);                    // top-right missing
}

TEST(ImageIo, BrokenPngsFailWithoutHarm)
{
    fixture_png_t p = png_of(8, 8, 6, 8, std::vector<unsigned>(8 * 8 * 4, 77));
    std::string good = fixture_png(p);
    std::string bad_crc = good;
    bad_crc[8 + 8 + 13] ^= 1; // the IHDR checksum
    fixture_png_t big = p;
    big.width = big.height = 1024; // claims far more rows than it holds
    big.samples.assign(1024 * 1024 * 4, 5);
    std::string lying = fixture_png(big);
    lying = lying.substr(0, lying.size() / 3) + fixture_png_chunk("IEND", "");
    fixture_png_t huge = png_of(5000, 1, 0, 8, std::vector<unsigned>(5000, 1));

    struct Case {
        const char* name;
        std::string file;
        int result;
    } cases[] = {
        {"short", good.substr(0, 7), IMG_EMPTY},
        {"not a png", std::string("GIF89a\0\0\0\0\0\0", 12), IMG_NOT_PNG},
        {"broken checksum", bad_crc, IMG_PNG_ERROR},
        {"data ends early", lying, IMG_PNG_ERROR},
        {"too big for the buffers", fixture_png(huge), IMG_REFUSED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch s;
        EXPECT_EQ(s.png(c.file), c.result);
        EXPECT_EQ(s.r.pixels, nullptr);
        if (c.result == IMG_PNG_ERROR) {
            EXPECT_STRNE(s.r.message, "");
        }
    }
    // Every cut of a good file, and every byte of it changed, gives a result and
    // touches nothing outside the buffers (the sanitizers watch).
    for (size_t n = 8; n < good.size(); ++n) {
        Scratch s;
        int r = s.png(good.substr(0, n));
        EXPECT_TRUE(r == IMG_PNG_ERROR || r == IMG_OK) << n;
    }
    for (size_t i = 8; i < good.size(); ++i) {
        std::string f = good;
        f[i] = (char)(f[i] ^ 0x5a);
        Scratch s;
        s.png(f);
    }
}

// What a file claims is never what libpng allocates: a 44-byte file whose
// text chunk claims 2 GiB fails at the end of its bytes, and chunks nothing
// here uses are skipped.
TEST(ImageIo, PngChunksCannotClaimMemory)
{
    const std::string one = fixture_png(png_of(1, 1, 0, 8, {200}));
    const std::string head = one.substr(0, 8 + 25); // signature and IHDR
    const std::string claims = head + std::string("\x7f\xff\xff\xf0tEXtabc", 11);
    ASSERT_EQ(claims.size(), 44u);
    struct rusage before, after;
    getrusage(RUSAGE_SELF, &before);
    {
        Scratch s;
        EXPECT_EQ(s.png(claims), IMG_PNG_ERROR);
        EXPECT_STREQ(s.r.message, "PNG Read Error, overran end of buffer!");
    }
    getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256 * 1024) << "kilobytes more at the peak";

    const std::string with_text =
        head + fixture_png_chunk("tEXt", "Comment\0" + std::string(100, 'x')) +
        fixture_png_chunk("zTXt", std::string(50, 'z')) + one.substr(head.size());
    Scratch a, b;
    ASSERT_EQ(a.png(one), IMG_OK);
    ASSERT_EQ(b.png(with_text), IMG_OK);
    EXPECT_EQ(memcmp(a.r.pixels, b.r.pixels, 4), 0);
    // A side far beyond anything the texture loader takes stops at the header.
    std::string ihdr = one.substr(16, 13);
    ihdr[2] = (char)0x4e, ihdr[3] = (char)0x20; // 20000 pixels wide
    const std::string wide = one.substr(0, 8) + fixture_png_chunk("IHDR", ihdr) + one.substr(33);
    EXPECT_EQ(a.png(wide), IMG_PNG_ERROR);
    EXPECT_STREQ(a.r.message, "Invalid IHDR data");
}

TEST(ImageIo, TruncatedPngNamesTheOverrun)
{
    std::string good = fixture_png(png_of(4, 4, 2, 8, std::vector<unsigned>(48, 3)));
    Scratch s;
    ASSERT_EQ(s.png(good.substr(0, 40)), IMG_PNG_ERROR);
    EXPECT_STREQ(s.r.message, "PNG Read Error, overran end of buffer!");
}

// [SECTION] Writers

namespace
{

// Decodes a PNG with libpng alone, rows top first, as 8-bit RGBA.
std::vector<unsigned char> plain_decode(const std::string& file, int* w, int* h)
{
    png_image img = {};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, file.data(), file.size())) return {};
    img.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> px(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, px.data(), 0, nullptr)) return {};
    *w = (int)img.width;
    *h = (int)img.height;
    return px;
}

} // namespace

// The scratch image's bottom row becomes the file's last row, and the reader
// puts it back where it was.
TEST(ImageIo, PngWriterRoundTrip)
{
    for (int bytes : {3, 4}) {
        SCOPED_TRACE(bytes);
        const int w = 5, h = 3;
        std::vector<unsigned char> src;
        for (int i = 0; i < w * h * bytes; ++i)
            src.push_back((unsigned char)(i * 11 + 1));
        std::string file;
        ASSERT_EQ(IMG_write_png(src.data(), w, h, bytes, &file), 1);
        int pw = 0, ph = 0;
        std::vector<unsigned char> top_first = plain_decode(file, &pw, &ph);
        ASSERT_EQ(pw, w);
        ASSERT_EQ(ph, h);
        EXPECT_EQ(top_first[((h - 1) * w) * 4], src[0]); // memory row 0 is the last file row
        EXPECT_EQ(top_first[0], src[(size_t)(h - 1) * w * bytes]);

        Scratch s(-101, (unsigned char)bytes);
        ASSERT_EQ(s.png(file), IMG_OK);
        for (int y = 0; y < h; ++y)
            EXPECT_TRUE(std::equal(src.begin() + y * w * bytes, src.begin() + (y + 1) * w * bytes,
                                   s.main.begin() + y * 1024 * bytes));
    }
}

TEST(ImageIo, BmpWriterPadsRowsAndRoundTrips)
{
    std::vector<uint8_t> rgb = bmp_pixels(3, 2); // rows packed, bottom row first
    std::string f = IMG_write_bmp(rgb.data(), 3, 2);
    ASSERT_EQ(f.size(), 54u + 2 * 12);
    EXPECT_EQ(f.substr(0, 2), "BM");
    EXPECT_EQ((unsigned char)f[2], 54 + 24);
    EXPECT_EQ((unsigned char)f[10], 54);
    EXPECT_EQ((unsigned char)f[28], 24);
    EXPECT_EQ(f.substr(54 + 9, 3), std::string(3, '\0'));
    EXPECT_EQ((unsigned char)f[54], rgb[2]); // blue first
    Scratch s(-101, 3);
    ASSERT_EQ(s.bmp(f), IMG_OK);
    for (int y = 0; y < 2; ++y)
        EXPECT_TRUE(std::equal(rgb.begin() + y * 9, rgb.begin() + (y + 1) * 9,
                               s.main.begin() + y * 1024 * 3));
}
