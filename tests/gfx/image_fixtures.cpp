/*
 * Serialises pixel data into complete PNG and BMP byte strings, with no state kept between calls.
 * For a PNG, rows are packed into one raw buffer, deflated as a whole, and wrapped in chunks that
 * each carry their own length and checksum. For a BMP, a fixed header is followed directly by the
 * padded rows. Header values are written as given, without a check that they make a valid image.
 */
#include "image_fixtures.h"

#include <zlib.h>

#include <stdexcept>

// Appends the low byte first, so 54 in 4 bytes becomes 36 00 00 00 in hex. bytes must not exceed
// 4, since shifting a 32-bit value by 32 or more is undefined.
void fixture_put_le(std::string& s, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        s += (char)((v >> (8 * i)) & 0xff);
}

void fixture_put_be32(std::string& s, uint32_t v)
{
    for (int i = 3; i >= 0; --i)
        s += (char)((v >> (8 * i)) & 0xff);
}

std::string fixture_png_chunk(const char* type, const std::string& body)
{
    std::string s;
    fixture_put_be32(s, (uint32_t)body.size());
    // The checksum covers the type and the body but not the length, so these two are joined first.
    // Exactly four characters are read from type.
    std::string typed = std::string(type, 4) + body;
    s += typed;
    fixture_put_be32(s, (uint32_t)crc32(0, (const Bytef*)typed.data(), (uInt)typed.size()));
    return s;
}

static int channels_of(int color_type)
{
    switch (color_type) {
    case 0:
        return 1;
    case 2:
        return 3;
    case 3:
        return 1;
    case 4:
        return 2;
    case 6:
        return 4;
    }
    throw std::invalid_argument("colour type");
}

// Packs the pixels (x0 + i * dx, y) of one row, MSB first below 8 bits.
static void pack_row(const fixture_png_t& p, int y, int x0, int dx, std::string& out)
{
    const int ch = channels_of(p.color_type);
    out += '\0'; // filter type none
    unsigned acc = 0;
    int nbits = 0;
    for (int x = x0; x < p.width; x += dx) {
        for (int c = 0; c < ch; ++c) {
            // at() throws when there are fewer samples than the dimensions call for; surplus
            // samples are ignored.
            unsigned v = p.samples.at(((size_t)y * p.width + x) * ch + c);
            if (p.depth == 16) {
                out += (char)(v >> 8);
                out += (char)(v & 0xff);
            } else if (p.depth == 8) {
                out += (char)v;
            } else {
                // Depths 1, 2 and 4 divide 8, so a byte fills exactly and no sample straddles two.
                // At depth 4 the samples 0, 2, 1 give 0x02, then 0x10 from the flush below.
                acc = acc << p.depth | (v & ((1u << p.depth) - 1));
                nbits += p.depth;
                if (nbits == 8) {
                    out += (char)acc;
                    acc = 0;
                    nbits = 0;
                }
            }
        }
    }
    // Each row starts on a byte boundary, so a partly filled last byte is shifted up and its low
    // bits stay zero.
    if (nbits) out += (char)(acc << (8 - nbits));
}

fixture_png_t png_of(int width, int height, int color_type, int depth,
                     std::vector<unsigned> samples)
{
    fixture_png_t p;
    p.width = width;
    p.height = height;
    p.color_type = color_type;
    p.depth = depth;
    p.samples = std::move(samples);
    return p;
}

std::string fixture_png(const fixture_png_t& p)
{
    std::string raw;
    if (!p.interlace) {
        for (int y = 0; y < p.height; ++y)
            pack_row(p, y, 0, 1, raw);
    } else {
        // The seven passes of Adam7: start x, start y, step x, step y.
        static const int pass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                       {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
        for (auto& ps : pass) {
            // A pass without pixels must add nothing, yet pack_row would still emit its filter
            // byte. A picture 3 pixels wide skips the second pass, which starts at x = 4.
            if (ps[0] >= p.width || ps[1] >= p.height) continue;
            for (int y = ps[1]; y < p.height; y += ps[3])
                pack_row(p, y, ps[0], ps[2], raw);
        }
    }
    // compress takes the buffer's capacity in zlen and replaces it with the length used, hence the
    // resize afterwards.
    uLongf zlen = compressBound((uLong)raw.size());
    std::string z(zlen, '\0');
    if (compress((Bytef*)&z[0], &zlen, (const Bytef*)raw.data(), (uLong)raw.size()) != Z_OK)
        throw std::runtime_error("compress");
    z.resize(zlen);

    std::string ihdr;
    fixture_put_be32(ihdr, (uint32_t)p.width);
    fixture_put_be32(ihdr, (uint32_t)p.height);
    ihdr += (char)p.depth;
    ihdr += (char)p.color_type;
    ihdr += '\0';
    ihdr += '\0';
    ihdr += (char)(p.interlace ? 1 : 0);

    std::string s = "\x89PNG\r\n\x1a\n";
    s += fixture_png_chunk("IHDR", ihdr);
    // The order matters: gAMA has to precede PLTE, tRNS has to follow it, and all three come
    // before IDAT.
    if (p.gamma) {
        std::string g;
        fixture_put_be32(g, p.gamma);
        s += fixture_png_chunk("gAMA", g);
    }
    if (!p.palette.empty())
        s += fixture_png_chunk("PLTE", std::string(p.palette.begin(), p.palette.end()));
    if (!p.trns.empty()) s += fixture_png_chunk("tRNS", std::string(p.trns.begin(), p.trns.end()));
    s += fixture_png_chunk("IDAT", z);
    s += fixture_png_chunk("IEND", "");
    return s;
}

std::string fixture_bmp(int width, int height, const std::vector<uint8_t>& rgb, int bits,
                        int compression)
{
    // Rounds the row up to a multiple of 4 bytes: width 3 needs 9 and takes 12.
    const size_t row = ((size_t)width * 3 + 3) & ~(size_t)3;
    std::string s = "BM";
    fixture_put_le(s, (uint32_t)(54 + row * height), 4);
    fixture_put_le(s, 0, 4);
    fixture_put_le(s, 54, 4);
    fixture_put_le(s, 40, 4);
    fixture_put_le(s, (uint32_t)width, 4);
    fixture_put_le(s, (uint32_t)height, 4);
    fixture_put_le(s, 1, 2);
    fixture_put_le(s, (uint32_t)bits, 2);
    fixture_put_le(s, (uint32_t)compression, 4);
    for (int i = 0; i < 5; ++i)
        fixture_put_le(s, 0, 4); // sizes, resolutions, colours
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &rgb.at(((size_t)y * width + x) * 3);
            s += (char)p[2];
            s += (char)p[1];
            s += (char)p[0];
        }
        s.append(row - (size_t)width * 3, '\x77'); // padding the reader must skip
    }
    return s;
}
