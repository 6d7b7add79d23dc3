// MD5 message digests (RFC 1321) and the digest of an install-folder file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct MD5_CTX {
    uint32_t count[2];        // message bits digested so far, low word first
    uint32_t state[4];        // the chaining values A, B, C, D
    unsigned char buffer[64]; // input not yet digested
    unsigned char digest[16]; // the result, filled by MD5Final
};

// Starts a digest: no bits counted, the initial chaining values.
void MD5Init(MD5_CTX* ctx);

// Adds len bytes to the digest. Takes any length; MD5UpdateWide is kept for
// the callers that feed long buffers.
void MD5Update(MD5_CTX* ctx, const unsigned char* data, unsigned int len);
void MD5UpdateWide(MD5_CTX* ctx, const unsigned char* data, size_t len);

// Pads, appends the bit count and stores the 16 digest bytes in ctx->digest.
void MD5Final(MD5_CTX* ctx);

// The compression of one 64-byte block, given as sixteen little-endian words.
void Transform(uint32_t state[4], const uint32_t in[16]);

// Digest of a file of the install folder (relative path) as 32 lower-case
// hexadecimal digits in out. A symbolic link is digested as the text of its
// target, not the file it points to. Returns 0, or 20006 when the file can't
// be read (out is then left as it was).
int calc_file_md5(const std::string& path, std::string& out);
