// Helpers of the DSF tests: byte strings written by hand or by the writer.
#pragma once

#include "test_support.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

// Little-endian bytes of single values, for building images by hand.
inline std::string le16(uint16_t v)
{
    return std::string{(char)(v & 0xFF), (char)(v >> 8)};
}
inline std::string le32(uint32_t v)
{
    return le16((uint16_t)v) + le16((uint16_t)(v >> 16));
}
inline std::string lef(float v)
{
    uint32_t b;
    memcpy(&b, &v, 4);
    return le32(b);
}
// An atom by hand: id, length of id + length + contents, contents.
inline std::string atom(uint32_t id, const std::string& contents)
{
    return le32(id) + le32((uint32_t)(contents.size() + 8)) + contents;
}

// What a writer puts into a stream, through a file of the test's own folder.
inline std::string written(const std::function<void(FILE*)>& fn)
{
    TempDir dir;
    std::string path = dir.path() + "out.bin";
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return std::string();
    fn(f);
    fclose(f);
    return TempDir::read(path);
}

// Bytes as "05 00 01" for readable failures.
inline std::string hex(const std::string& s)
{
    std::string out;
    char b[4];
    for (unsigned char c : s) {
        snprintf(b, sizeof b, "%02X ", c);
        out += b;
    }
    if (!out.empty()) out.pop_back();
    return out;
}
