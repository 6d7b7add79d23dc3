// The screenshot helpers the frame tests compare pictures with: the hash
// that tells pictures apart, and what the window shows read as it was drawn.
#include "platform/sdl_window.h"
#include "editor_fixture.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

// Pictures that differ anywhere, in any way, hash apart; a copy hashes the
// same. The changes a plain sum or a word-wise product would miss are among
// them: words swapped, and the top bits of words (a colour channel of 128
// against 0), which such a product carries into its top bit only.
TEST(Screenshots, PictureHashTellsPicturesApart)
{
    screenshot base;
    base.w = 333, base.h = 5; // 4995 bytes: 156 blocks of 32 and 3 left over
    base.rgb.resize((size_t)base.w * base.h * 3);
    unsigned seed = 7;
    for (unsigned char& c : base.rgb)
        c = (unsigned char)((seed = seed * 1103515245u + 12345u) >> 16);
    const size_t n = base.rgb.size();
    auto flipped = [&](std::vector<size_t> at, unsigned char bits) {
        screenshot s = base;
        for (size_t i : at)
            s.rgb[i] ^= bits;
        return s;
    };
    screenshot swapped = base;
    for (size_t i = 0; i < 8; ++i)
        std::swap(swapped.rgb[i], swapped.rgb[32 + i]);
    screenshot longer = base;
    longer.rgb.push_back(0);
    screenshot zeros = base, more_zeros = base;
    std::fill(zeros.rgb.begin(), zeros.rgb.end(), 0);
    more_zeros.rgb.assign(n + 32, 0);
    const struct {
        const char* what;
        screenshot s;
    } differ[] = {
        {"first byte", flipped({0}, 1)},
        {"a block's last byte", flipped({31}, 1)},
        {"the next block's first", flipped({32}, 1)},
        {"the blocks' last byte", flipped({n - 4}, 1)},
        {"the first byte left over", flipped({n - 3}, 1)},
        {"the last byte", flipped({n - 1}, 0x80)},
        {"top bits of two words of a lane", flipped({7, 39}, 0x80)},
        {"top bits of two words apart", flipped({7, 15}, 0x80)},
        {"top bits of every word", flipped({7, 15, 23, 31, 39, 47, 55, 63}, 0x80)},
        {"two words swapped", swapped},
        {"a byte more", longer},
    };
    const unsigned long long h = picture_hash(base);
    EXPECT_EQ(picture_hash(screenshot(base)), h);
    for (const auto& d : differ)
        EXPECT_NE(picture_hash(d.s), h) << d.what;
    EXPECT_NE(picture_hash(zeros), picture_hash(more_zeros)) << "black pictures of two sizes";
}

// Boxes of five colours, one channel of each apart from the others, drawn
// and presented: what the window shows, read from the X server (or, on the
// offscreen driver, its buffer), is the frame drawn, row for row.
TEST(Screenshots, WhatTheWindowShowsReadsAsDrawn)
{
    DemoProgram program;
    if (!program.start()) GTEST_SKIP() << "no video driver here";
    const int w = mnw.x_res, h = mnw.y_res;
    const unsigned ground = 0x102030;
    const struct {
        int x, y, w, h;
        unsigned colour;
    } boxes[] = {
        {0, 0, w / 3, h / 4, 0xc80a14},
        {w / 3, 0, 1, h, 0x0ad214},
        {w - 5, h - 3, 5, 3, 0x1428e6},
        {w / 2, h / 2, w / 4, 1, 0x808080},
    };
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, w, h);
    glClearColor(0x10 / 255.0f, 0x20 / 255.0f, 0x30 / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    for (const auto& b : boxes) {
        glScissor(b.x, b.y, b.w, b.h);
        glClearColor((b.colour >> 16) / 255.0f, (b.colour >> 8 & 0xff) / 255.0f,
                     (b.colour & 0xff) / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
    // Each box at two corners, the ground at the others' corners.
    auto check = [&](const screenshot& s) {
        for (const auto& b : boxes) {
            EXPECT_EQ(s.at(b.x, b.y), b.colour) << std::hex << b.colour;
            EXPECT_EQ(s.at(b.x + b.w - 1, b.y + b.h - 1), b.colour) << std::hex << b.colour;
        }
        EXPECT_EQ(s.at(w - 1, 0), ground);
        EXPECT_EQ(s.at(0, h - 1), ground);
    };
    const screenshot drawn = read_back();
    check(drawn);
    if (HasFailure()) return;
    PLAT_swap_buffers();
    const screenshot shown = read_shown();
    ASSERT_EQ(shown.w, w);
    ASSERT_EQ(shown.h, h);
    check(shown);
    EXPECT_EQ(differing(drawn, shown, {0, 0, w, h}), 0);
}
