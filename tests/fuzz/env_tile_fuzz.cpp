// The validating walk over ENV tiles, which scenery packages bring. An input
// that starts with '#' is what follows the grid: the harness puts a
// version-650 header and a regular grid of the tile before the rest, so that
// the object and segment lists and the names are reached with small inputs.
// Any other input is a whole file. Nothing may end the program (a fatal
// alert is a finding); a parsed tile holds only objects and points inside its
// tile and names of at most 150 bytes. The loader then reads the same bytes
// into a fresh degree, as the tile of the sample ENV package in a copy of the
// demo install folder on an offscreen GL context, so that the textures,
// objects and roads it names resolve.
#include "scenery/env_format.h"
#include "scenery/env_load.h"

#include "engine/degree.h"
#include "fuzz_support.h"
#include "unfinished_degree.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

// A tile after the harness's grid lies at (34, -118); a whole file is the
// demo's own ENV tile's, at (35, -118).
const int grid_lat = 34, file_lat = 35, fuzz_lon = -118;
int fuzz_lat = grid_lat;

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

void load(const std::string& bytes)
{
    fuzz_demo_folder();
    if (!fuzz_gl_context()) fail("no GL context");
    fuzz_alerts(false);
    REN_degree* degree = new REN_degree;
    degree->lat = fuzz_lat;
    degree->lon = fuzz_lon;
    const int loaded = read_ENV_mem((const unsigned char*)bytes.data(), bytes.size(),
                                    "Custom Scenery/Sample ENV/Earth nav data/+30-120/tile.env",
                                    fuzz_lat, fuzz_lon, degree, "Custom Scenery/Sample ENV/");
    if (loaded != 0 && loaded != 1 && loaded != 2) fail("the loader gave an unknown result");
    free_unfinished_degree(degree);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bool after_grid = size > 0 && data[0] == '#';
    fuzz_lat = after_grid ? grid_lat : file_lat;
    const std::string bytes =
        after_grid ? with_grid(data, size) : std::string((const char*)data, size);
    ENV_tile t;
    std::string problem;
    const int result = ENV_parse((const unsigned char*)bytes.data(), bytes.size(), fuzz_lat,
                                 fuzz_lon, 0, &t, &problem);
    if (result == env_refused && problem.empty()) fail("a tile was refused without a report");
    if (result != env_parsed) return 0;
    load(bytes);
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
