// The validating walk over ENV tiles, which scenery packages bring. An input
// that starts with '#' is what follows the grid: the harness puts a
// version-650 header and a regular grid of the tile before the rest, so that
// the object and segment lists and the names are reached with small inputs.
// Any other input is a whole file. Nothing may end the program; a parsed
// tile holds only objects and points inside its tile and names of at most
// 150 bytes.
#include "scenery/env_format.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

const int fuzz_lat = 34, fuzz_lon = -118;

void put32(std::string& out, int v)
{
    for (int k = 0; k < 4; ++k)
        out.push_back((char)((unsigned)v >> (8 * k)));
}

std::string with_grid(const uint8_t* data, size_t size)
{
    std::string out("i");
    put32(out, 650);
    for (int j = 0; j <= 200; ++j)
        for (int i = 0; i <= 150; ++i) {
            put32(out, (j * 9999 / 200) * 10000 + i * 9999 / 150);
            out += "\x27\x10";
            put32(out, 12);
        }
    out.append((const char*)data + 1, size - 1);
    return out;
}

void fail(const char* what)
{
    fprintf(stderr, "%s\n", what);
    abort();
}

bool inside(double lat, double lon)
{
    return lat >= fuzz_lat && lat <= fuzz_lat + 1 && lon >= fuzz_lon && lon <= fuzz_lon + 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes =
        size > 0 && data[0] == '#' ? with_grid(data, size) : std::string((const char*)data, size);
    ENV_tile t;
    std::string problem;
    const int result = ENV_parse((const unsigned char*)bytes.data(), bytes.size(), fuzz_lat,
                                 fuzz_lon, 0, &t, &problem);
    if (result == env_refused && problem.empty()) fail("a tile was refused without a report");
    if (result != env_parsed) return 0;
    if (t.grid.size() != 151u * 201u) fail("a parsed grid has the wrong size");
    for (const ENV_object& o : t.objects) {
        if (!inside(o.lat, o.lon)) fail("an object outside the tile was taken");
        if (o.name.size() > 150) fail("a name longer than its field");
    }
    for (const auto& list : t.lists)
        for (const ENV_point& p : list)
            if (!inside(p.lat, p.lon)) fail("a segment point outside the tile was taken");
    for (const std::string& n : t.custom_names)
        if (n.size() > 150) fail("a name longer than its field");
    return 0;
}
