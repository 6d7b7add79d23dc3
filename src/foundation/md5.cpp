/*
 * Computes MD5 digests piece by piece, and on top of that the digest of an install-folder file as
 * hexadecimal text. A caller runs MD5Init once, MD5Update or MD5UpdateWide as often as there is
 * data, then MD5Final once. All running state is in the caller's MD5_CTX: bytes collect in its
 * buffer, and each full 64-byte block is folded into the chaining values. The fill of the buffer
 * isn't stored but derived from the bit count, so the two must move together. calc_file_md5 drives
 * this sequence for a link's text or a file's contents.
 */
#include "foundation/md5.h"

#include "foundation/filesys.h"
#include "foundation/paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

// Our own error code: "We could not open a file to read from it".
static const int kErrOpenRead = 20006;

// Per-round shift amounts and the sine table of RFC 1321, in step order.
static const int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                               5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                               4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                               6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

static const uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// n must be 1 to 31, since a shift by 32 is undefined; kShift holds 4 to 23.
static inline uint32_t rotl(uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

void Transform(uint32_t state[4], const uint32_t in[16])
{
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (b & d) | (c & ~d);
            // The odd factor makes sixteen steps visit each input word once: i = 16 gives 81 & 15
            // = 1, i = 17 gives 86 & 15 = 6.
            g = (5 * i + 1) & 15;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) & 15;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) & 15;
        }
        // The four values move round by one place; a is overwritten last because the new b still
        // needs its old value.
        uint32_t t = d;
        d = c;
        c = b;
        b = b + rotl(a + f + kSine[i] + in[g], kShift[i]);
        a = t;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

void MD5Init(MD5_CTX* ctx)
{
    ctx->count[0] = ctx->count[1] = 0;
    ctx->state[0] = 0x67452301;
    ctx->state[1] = 0xefcdab89;
    ctx->state[2] = 0x98badcfe;
    ctx->state[3] = 0x10325476;
}

// Digests the full 64-byte buffer; the words are assembled little-endian by
// shifts, so the result doesn't depend on the machine's byte order.
static void transform_buffer(MD5_CTX* ctx)
{
    uint32_t in[16];
    const unsigned char* p = ctx->buffer;
    for (int i = 0; i < 16; ++i, p += 4)
        in[i] = (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
    Transform(ctx->state, in);
}

void MD5Update(MD5_CTX* ctx, const unsigned char* data, unsigned int len)
{
    // Bytes waiting in the buffer, taken before the count moves on: after 70 bytes the count is
    // 560 bits, and 70 & 63 = 6.
    unsigned used = (ctx->count[0] >> 3) & 63;
    // The bit count is 64 bits wide: carry into the high word.
    uint32_t lo = ctx->count[0] + ((uint32_t)len << 3);
    // An unsigned sum smaller than one of its terms has wrapped.
    if (lo < ctx->count[0]) ctx->count[1]++;
    ctx->count[0] = lo;
    // The three top bits of len that the shift by 3 pushed out of the low word.
    ctx->count[1] += (uint32_t)len >> 29;

    while (len > 0) {
        unsigned take = 64 - used;
        if (take > len) take = len;
        memcpy(ctx->buffer + used, data, take);
        used += take;
        data += take;
        len -= take;
        // A full block is digested at once, so between calls the buffer holds at most 63 bytes, as
        // the mask above assumes.
        if (used == 64) {
            transform_buffer(ctx);
            used = 0;
        }
    }
}

void MD5UpdateWide(MD5_CTX* ctx, const unsigned char* data, size_t len)
{
    while (len > 0) {
        unsigned piece = len > 65535 ? 65535u : (unsigned)len;
        MD5Update(ctx, data, piece);
        data += piece;
        len -= piece;
    }
}

void MD5Final(MD5_CTX* ctx)
{
    // The count is saved first, because feeding the padding through MD5Update advances it.
    unsigned char bits[8];
    for (int i = 0; i < 4; ++i) {
        bits[i] = (unsigned char)(ctx->count[0] >> (8 * i));
        bits[4 + i] = (unsigned char)(ctx->count[1] >> (8 * i));
    }
    // Pad with 0x80 and zeros up to 56 bytes modulo 64, then the bit count.
    static const unsigned char pad[64] = {0x80};
    unsigned used = (ctx->count[0] >> 3) & 63;
    // Between 1 and 64 bytes: used = 55 gives 1, used = 56 gives 64. With the 8 count bytes the
    // total is a multiple of 64, so the last block is digested too.
    unsigned padlen = used < 56 ? 56 - used : 120 - used;
    MD5Update(ctx, pad, padlen);
    MD5Update(ctx, bits, 8);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            ctx->digest[4 * i + j] = (unsigned char)(ctx->state[i] >> (8 * j));
}

// Digests the whole file, read in pieces; false when it can't be read.
static bool digest_file(const std::string& full, MD5_CTX* ctx)
{
    if (full.empty()) return false;
    int fd = open(full.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::vector<unsigned char> buf(1 << 16);
    bool ok = true;
    for (;;) {
        ssize_t n = read(fd, buf.data(), buf.size());
        if (n == 0) break;
        if (n < 0) {
            // A read interrupted by a signal took no data and is simply repeated.
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        MD5UpdateWide(ctx, buf.data(), (size_t)n);
    }
    close(fd);
    return ok;
}

int calc_file_md5(const std::string& path, std::string& out)
{
    std::string rel = path;
    slash_separators(rel);

    MD5_CTX ctx;
    MD5Init(&ctx);
    std::string target;
    // Asked first, because open would follow the link.
    if (is_sim_link(rel.c_str(), &target)) {
        // The link itself, not the file it points to.
        MD5UpdateWide(&ctx, (const unsigned char*)target.data(), target.size());
    } else if (!digest_file(app_full_path(rel), &ctx)) {
        return kErrOpenRead;
    }
    MD5Final(&ctx);

    // Each snprintf writes two digits and a zero that the next one overwrites; the last zero lands
    // in hex[32].
    char hex[33];
    for (int i = 0; i < 16; ++i)
        snprintf(hex + 2 * i, 3, "%02x", ctx.digest[i]);
    out = hex;
    return 0;
}
