/*
 * Builds an ENV file in memory as one string, in file order: mark and version, the vertex grid,
 * then objects, segment lists and custom names. The writer fixes the byte order once, from the
 * mark, for all its 32-bit values. Records that are too short or absent are filled with defaults,
 * so an almost empty tile still gives a full grid and closed lists.
 */
#include "env_compose.h"

#include <cstdint>
#include <cstring>

namespace
{

struct writer {
    bool big;
    std::string out;
    void u8(unsigned char v) { out.push_back((char)v); }
    void i32(int32_t v)
    {
        const uint32_t u = (uint32_t)v;
        // The value 99 becomes 0 0 0 99 when big is set, else 99 0 0 0.
        for (int k = 0; k < 4; ++k)
            u8((unsigned char)(u >> (big ? 24 - 8 * k : 8 * k)));
    }
    void f32(float f)
    {
        uint32_t u;
        memcpy(&u, &f, sizeof u);
        i32((int32_t)u);
    }
    void name(const std::string& s)
    {
        // Longer names are cut, and one of 150 bytes or more has no closing NUL.
        std::string field = s.substr(0, 150);
        field.resize(150, '\0');
        out += field;
    }
};

} // namespace

int ENV_ComposeCols(int planet)
{
    return planet == 1 ? 65 : 151;
}

int ENV_ComposeRows(int planet)
{
    return planet == 1 ? 65 : 201;
}

int ENV_LatticeCode(int i, int j, int planet)
{
    const int imax = ENV_ComposeCols(planet) - 1, jmax = ENV_ComposeRows(planet) - 1;
    // Each axis is scaled to 0..9999 and rounded down. On the 151 x 201 grid, vertex (75, 100)
    // gives 4999 for both, hence 49994999.
    return (j * 9999 / jmax) * 10000 + i * 9999 / imax;
}

int ENV_TerrainCode(int x, int y, int n, int rot_class, int land_use)
{
    // y, n and rot_class must be single digits and land_use below 100000, or they carry into the
    // next field: 2, 3, 1, 4, 120 gives 231400120.
    return x * 100000000 + y * 10000000 + n * 1000000 + rot_class * 100000 + land_use;
}

std::vector<int> ENV_UniformTerrain(int planet, int land_use)
{
    return std::vector<int>((size_t)(ENV_ComposeCols(planet) * ENV_ComposeRows(planet)), land_use);
}

std::string ENV_ComposeBytes(const ENV_ComposeTile& t)
{
    writer w{t.mark == 'a', std::string()};
    w.u8((unsigned char)t.mark);
    w.i32(t.version);
    const int cols = ENV_ComposeCols(t.planet), rows = ENV_ComposeRows(t.planet);
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) {
            const size_t v = (size_t)(j * cols + i);
            w.i32(v < t.pos.size() ? t.pos[v] : ENV_LatticeCode(i, j, t.planet));
            // The shift keeps depths below zero positive: 0 m is stored as 10000, the bytes 39 and
            // 16. They go high byte first whatever the mark says.
            const int e = (v < t.elevation.size() ? t.elevation[v] : 0) + 10000;
            w.u8((unsigned char)(e >> 8));
            w.u8((unsigned char)e);
            w.i32(v < t.ter.size() ? t.ter[v] : 0);
        }
    // For planet 1 the file ends with the grid; objects, lists and names are left out.
    if (t.planet == 1) return w.out;
    for (const ENV_ComposeObject& o : t.objects) {
        w.i32(o.type);
        w.f32(o.lat);
        w.f32(o.lon);
        w.f32(o.heading);
        if (o.type == 8) w.name(o.name);
    }
    w.i32(99);
    // Lists beyond the version's number are dropped.
    const int lists = t.version == 650 ? 6 : t.version == 631 ? 5 : 4;
    for (int k = 0; k < lists; ++k) {
        static const std::vector<ENV_ComposePoint> none;
        const std::vector<ENV_ComposePoint>& pts =
            k < (int)t.lists.size() ? t.lists[(size_t)k] : none;
        for (const ENV_ComposePoint& p : pts) {
            if (k == 4) {
                w.f32(p.lat);
                w.f32(p.lon);
                w.u8(p.mark);
            } else {
                w.i32(p.code);
            }
        }
        // The list at index 4 ends with a whole point record marked 'g', the others with the
        // integer 99.
        if (k == 4) {
            w.f32(0);
            w.f32(0);
            w.u8('g');
        } else {
            w.i32(99);
        }
    }
    for (const std::string& n : t.custom_names)
        w.name(n);
    return w.out;
}
