// Small PNG and BMP files made from pixel data in the tests themselves.
//
// The PNG maker writes the chunks by hand (zlib for the image data), apart
// from the code under test, so that it can also make files that a careful
// writer never would: every colour type and bit depth, interlaced images,
// transparency and gamma chunks, wrong sizes and broken checksums.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct fixture_png_t {
    int width = 1, height = 1;
    int color_type = 2; // 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
    int depth = 8;      // bits per sample: 1, 2, 4, 8 or 16
    bool interlace = false;
    // Sample values, top row first, channels of a pixel together (palette
    // images: one index per pixel).
    std::vector<unsigned> samples;
    std::vector<uint8_t> palette; // R, G, B per entry
    std::vector<uint8_t> trns;    // tRNS chunk body, written when not empty
    unsigned gamma = 0;           // gAMA value x 100000, written when not 0
};

std::string fixture_png(const fixture_png_t& spec);

// A plain picture: no palette, transparency, gamma or interlacing.
fixture_png_t png_of(int width, int height, int color_type, int depth,
                     std::vector<unsigned> samples);

// A PNG chunk with its length and checksum.
std::string fixture_png_chunk(const char* type, const std::string& body);

// A 24-bit BMP of the given R, G, B pixels, top row first in `rgb`, written
// bottom row first as the format has it. bits and compression are written into
// the header as given (the pixel data stays 24-bit).
std::string fixture_bmp(int width, int height, const std::vector<uint8_t>& rgb, int bits = 24,
                        int compression = 0);

// Little-endian and big-endian fields for hand-made headers.
void fixture_put_le(std::string& s, uint32_t v, int bytes);
void fixture_put_be32(std::string& s, uint32_t v);
