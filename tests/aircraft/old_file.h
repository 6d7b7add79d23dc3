// Old aircraft and weapon files composed in memory: values are set in this
// machine's order, texts as characters, and bytes() writes the file in
// either byte order with its binary header.
#pragma once

#include "aircraft/old_acf.h"
#include "foundation/paths.h"
#include "foundation/xmap.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

struct old_file {
    std::vector<unsigned char> rec;
    // Text fields [offset, length): written as characters in either order.
    std::vector<std::pair<int, int>> texts;

    explicit old_file(int size) : rec((size_t)size, 0) {}
    void set_int(int off, std::int32_t v) { memcpy(&rec[(size_t)off], &v, 4); }
    void set_flt(int off, float v) { memcpy(&rec[(size_t)off], &v, 4); }
    void set_text(int off, int len, const std::string& s)
    {
        memset(&rec[(size_t)off], 0, (size_t)len);
        memcpy(&rec[(size_t)off], s.data(), std::min(s.size(), (size_t)len));
        texts.push_back({off, len});
    }
    // big: most significant byte first ('a'); the record cut to `keep`
    // bytes (-1 whole) and `extra` zero bytes after it.
    std::vector<unsigned char> bytes(bool big, int version, int keep = -1, int extra = 0) const
    {
        std::vector<unsigned char> r = rec;
        if (big) {
            for (size_t i = 0; i + 4 <= r.size(); i += 4) {
                std::swap(r[i], r[i + 3]);
                std::swap(r[i + 1], r[i + 2]);
            }
            for (const auto& t : texts)
                memcpy(&r[(size_t)t.first], &rec[(size_t)t.first], (size_t)t.second);
        }
        if (keep >= 0) r.resize((size_t)keep);
        r.resize(r.size() + (size_t)extra, 0);
        std::vector<unsigned char> out;
        out.push_back(big ? 'a' : 'i');
        const std::uint32_t v = (std::uint32_t)version;
        for (int k = 0; k < 4; k++)
            out.push_back(big ? (unsigned char)(v >> (24 - 8 * k)) : (unsigned char)(v >> (8 * k)));
        out.insert(out.end(), r.begin(), r.end());
        return out;
    }
};

// Opens bytes in memory past their header; false when the header fails.
inline bool open_old(xmap_class& x, const std::vector<unsigned char>& bytes, int version)
{
    x.use_memory(bytes.data(), bytes.size());
    const int versions[] = {version, 0};
    return x.check_file(file_kind_binary, versions) == version;
}
