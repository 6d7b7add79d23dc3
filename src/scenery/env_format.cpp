/*
 * Decodes the bytes of an ENV tile and of the land-use table into plain records. ENV_parse checks
 * the header, then moves one env_cursor through grid, objects, segment lists and custom names. The
 * sections carry no offsets, so each has to be consumed up to its end before the next can be read.
 * The ENV_decode functions and ENV_piece_st are plain arithmetic and keep no state. The table
 * reader fills landuse_path and landuse_rank, while the grid arrays defined here are left
 * untouched by the parser.
 */
#include "scenery/env_format.h"

#include "scenery/tile_names.h"

#include "foundation/alert.h"
#include "foundation/paths.h"
#include "foundation/xmap.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <strings.h>

const int file_imax[2] = {150, 64};
const int file_jmax[2] = {200, 64};

// Sized for the Earth grid of 151 x 201 vertices. A Mars tile has 65 x 65 and uses the same stride
// of 201, so the entries between its columns are not its own.
float plane_xyz7[env_store_size][3];
float plane_nrm7[env_store_size][3];
unsigned short land_use7[env_store_size];
unsigned char ter_body_id7[env_store_size];
unsigned short plane_tex_ref7[env_store_size][env_layers];
unsigned short plane_bor_ref7[env_store_size][env_layers];
float color_st7[env_store_size][env_layers][env_corners][2];
float alpha_st7[env_store_size][env_layers][env_corners][2];
float bottom_key[env_cols], top_key[env_cols];
float left_key[env_rows], right_key[env_rows];

std::string env_file;
std::string env_path;

std::map<int, std::string> landuse_path;
std::map<int, int> landuse_rank;
// Set by read_ENV_mem after its one call of ENV_read_land_use, whether or not that call filled the
// maps.
int land_use_inited = 0;

const int kRoadTranslations[env_max_lists] = {0, 1, 2, 3, 8, -1};

namespace
{

const int env_versions[] = {650, 631, 61, 0};
const int land_use_versions[] = {3, 0};
const int land_use_skipped_lines = 5;

// Markers of the lists.
const int env_list_end = 99;
const unsigned char env_float_end = 'g';
const unsigned char env_float_last = 'e';
// An index into ENV_tile::lists. Version 61 has only lists 0 to 3, so its files hold no float
// records.
const int env_float_list = 4; // the one list of float records
const int env_custom_object = 8;

// Sizes of records, bytes.
const size_t object_head = 16;
// Two 4-byte floats and one mark byte.
const size_t float_record = 9;

// A cursor over the tile's bytes in the byte order of its mark. A value is
// taken only when all of its bytes lie before the end; otherwise it yields 0
// and the cursor stays.
struct env_cursor {
    const unsigned char* p;
    const unsigned char* end;
    bool big;

    size_t left() const { return (size_t)(end - p); }
    // Puts the value together byte by byte, so the result does not depend on the byte order of the
    // machine. The casts come before the shifts because a byte promoted to int could overflow when
    // shifted by 24.
    uint32_t u32()
    {
        if (left() < 4) return 0;
        const uint32_t v =
            big ? (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3]
                : (uint32_t)p[3] << 24 | (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
        p += 4;
        return v;
    }
    int i32() { return (int)u32(); }
    float f32()
    {
        const uint32_t v = u32();
        float f;
        // Copies the bits unchanged into a float; a read past the end gives 0 bits and so 0.0.
        memcpy(&f, &v, sizeof f);
        return f;
    }
    unsigned char u8()
    {
        if (left() < 1) return 0;
        return *p++;
    }
    // A name field: up to its first NUL, the whole field when it has none.
    std::string name()
    {
        if (left() < (size_t)env_name_size) return std::string();
        const void* nul = memchr(p, 0, env_name_size);
        const size_t n = nul ? (size_t)((const unsigned char*)nul - p) : (size_t)env_name_size;
        std::string s((const char*)p, n);
        // Steps over the whole field even when the NUL comes early, so the next read starts at the
        // next field.
        p += env_name_size;
        return s;
    }
};

// Inside [lo, hi], NaN never.
bool within(double v, double lo, double hi)
{
    return v >= lo && v <= hi;
}

bool in_tile(double lat, double lon, int tile_lat, int tile_lon)
{
    return within(lat, tile_lat, tile_lat + 1.0) && within(lon, tile_lon, tile_lon + 1.0);
}

void land_use_alert(const std::string& path)
{
    MACIBM_alert(0, "Could not open the land_use7 file!", "You should re-install Aviorne!",
                 "Exact path is:", path, ALERT_fatal);
}

} // namespace

// [SECTION] Field decoding

void ENV_decode_position(long long code, int lat, int lon, double* out_lat, double* out_lon)
{
    // For example -1 becomes 9999: latitude 0 and longitude 9999 / 9999, the south-east corner.
    // The code 50000000 gives latitude 5000 / 9999, about 0.50005 degrees above the south edge.
    if (code < 0) code += 10000;
    *out_lat = lat + (double)(code / 10000) / 9999.0;
    *out_lon = lon + (double)(code % 10000) / 9999.0;
}

int ENV_decode_elevation(unsigned char high, unsigned char low)
{
    // Stored with an offset of 10000 so that depths fit: bytes 39 and 16 give 9984 + 16 - 10000 =
    // 0 metres.
    return high * 256 + low - 10000;
}

// Splits the decimal digits: one each for x, y and n, then six for rotation class and land use.
// For example 123400014 gives x 1, y 2, n 3, class 4, land use 14 and body 123. The same three
// digits thus serve as piece position or as body code. A remainder of 400000 or more is class 4.
ENV_terrain_code ENV_decode_terrain(int code)
{
    ENV_terrain_code t;
    t.x = code / 100000000;
    t.y = (code % 100000000) / 10000000;
    t.n = (code % 10000000) / 1000000;
    const int rest = code % 1000000;
    t.rot_class = rest < 100000 ? 0 : rest < 200000 ? 1 : rest < 300000 ? 2 : rest < 400000 ? 3 : 4;
    t.land_use = (unsigned short)(unsigned)(rest - 100000 * t.rot_class);
    t.body = t.land_use > 999 ? 0 : (unsigned char)(unsigned)(100 * t.x + 10 * t.y + t.n);
    return t;
}

int ENV_piece_st(const ENV_terrain_code& c, float st[env_corners][2])
{
    // A negative n could make n + 1 zero and the division below meaningless. Class 0 leaves st as
    // the caller had it.
    if (c.rot_class < 1 || c.rot_class > 4 || c.n < 0) return 0;
    // One piece's share of the texture side. With n 1, x 1, y 0 it is 0.5: class 4 puts SW at
    // (0.5, 0) and NE at (1, 0.5), while class 1 puts SW at (0, 0.5) and NE at (0.5, 0).
    const float f = 1.0f / (float)(c.n + 1);
    const float x = (float)c.x, y = (float)c.y, n = (float)c.n;
    // Corners SW, NW, NE, SE, in units of f.
    float u[4][2];
    switch (c.rot_class) {
    case 1:
        u[0][0] = y, u[0][1] = n - x + 1, u[1][0] = y + 1, u[1][1] = n - x + 1;
        u[2][0] = y + 1, u[2][1] = n - x, u[3][0] = y, u[3][1] = n - x;
        break;
    case 2:
        u[0][0] = n - x + 1, u[0][1] = n - y + 1, u[1][0] = n - x + 1, u[1][1] = n - y;
        u[2][0] = n - x, u[2][1] = n - y, u[3][0] = n - x, u[3][1] = n - y + 1;
        break;
    case 3:
        u[0][0] = n - y + 1, u[0][1] = x, u[1][0] = n - y, u[1][1] = x;
        u[2][0] = n - y, u[2][1] = x + 1, u[3][0] = n - y + 1, u[3][1] = x + 1;
        break;
    default:
        u[0][0] = x, u[0][1] = y, u[1][0] = x, u[1][1] = y + 1;
        u[2][0] = x + 1, u[2][1] = y + 1, u[3][0] = x + 1, u[3][1] = y;
        break;
    }
    for (int k = 0; k < env_corners; ++k) {
        st[k][0] = f * u[k][0];
        st[k][1] = f * u[k][1];
    }
    return 1;
}

// [SECTION] Land-use table

void ENV_read_land_use_mem(const unsigned char* data, size_t size, const std::string& path)
{
    xmap_class file;
    file.use_memory(data, size);
    file.name = path;
    if (!file.check_file(file_kind_text, land_use_versions)) {
        land_use_alert(path);
        return;
    }
    // check_file leaves the cursor on the first line after the version, so
    // the skipped lines start there; empty lines never count.
    for (int k = 0; k < land_use_skipped_lines; ++k)
        file.TXT_str_scan_eoln();
    // r counts entries read, not entries kept, so a repeated code uses up its place and leaves a
    // gap in the ranks.
    for (int r = 0; r < env_land_use_entries && !file.at_end(); ++r) {
        file.TXT_str_scan_space();
        const int code = file.TXT_int_scan();
        std::string name;
        file.TXT_str_scan_eoln(&name);
        // Stops at the first bad code; entries stored before it stay in both maps.
        if (code < 0 || code > env_land_use_max) {
            MACIBM_alert(0, "Invalid land-use!", "A 'land_use7.txt' file is corrupted!",
                         "Re-install it or revert to backup of it!", path, ALERT_fatal);
            return;
        }
        if (landuse_path.count(code)) continue;
        landuse_path[code] = "Resources:bitmaps:terrain:" + name + "0_000";
        landuse_rank[code] = r;
    }
}

void ENV_read_land_use()
{
    xmap_class file;
    if (!file.retry(env_land_use_table)) {
        land_use_alert(env_land_use_table);
        return;
    }
    ENV_read_land_use_mem(file.begin(), (size_t)(file.end() - file.begin()), env_land_use_table);
}

// [SECTION] The validating walk

int ENV_list_count(int version)
{
    return version == 650 ? 6 : version == 631 ? 5 : 4;
}

int ENV_parse(const unsigned char* data, size_t size, int lat, int lon, int planet, ENV_tile* out,
              std::string* problem)
{
    xmap_class header;
    header.use_memory(data, size);
    const int version = header.check_file(file_kind_binary, env_versions);
    if (!version) return env_absent;

    ENV_tile& t = *out;
    // Clears what the caller's record held before. This comes after the header check, so
    // env_absent leaves the record as it was.
    t = ENV_tile();
    t.version = version;
    t.lat = lat;
    t.lon = lon;
    t.planet = planet == 1 ? 1 : 0;
    t.imax = file_imax[t.planet];
    t.jmax = file_jmax[t.planet];
    // The byte order is the mark's own, read here rather than from the
    // header check's swap flag.
    env_cursor c{data + 5, data + size, data[0] == 'a'};

    // Earth needs 151 x 201 = 30351 vertices, or 303510 bytes; Mars 65 x 65 = 4225, or 42250
    // bytes.
    t.grid.resize((size_t)(t.imax + 1) * (size_t)(t.jmax + 1));
    // A grid cut short would give the rest of the tile one land class.
    if (c.left() < t.grid.size() * env_vertex_bytes) {
        *problem = "The terrain grid of the ENV file is cut short.";
        return env_refused;
    }
    for (ENV_vertex& v : t.grid) {
        const int code = c.i32();
        // Two single-byte reads: the high byte of the elevation comes first in files of either
        // byte order.
        const unsigned char high = c.u8();
        const unsigned char low = c.u8();
        v.ter_code = c.i32();
        v.elevation = ENV_decode_elevation(high, low);
        ENV_decode_position(code, lat, lon, &v.lat, &v.lon);
        // The margin of 0.001 degree lets through codes slightly off the edge: -20000 becomes
        // -10000, a latitude of -1 / 9999. The loader later snaps edge vertices to the exact
        // degree.
        if (!within(v.lat, lat - 0.001, lat + 1.001) || !within(v.lon, lon - 0.001, lon + 1.001)) {
            *problem = "Terrain lat/lon out of range!";
            return env_refused;
        }
    }
    if (t.planet != 0) return env_parsed;

    // Objects, to type 99 or the end of the data.
    while (c.left() >= 4) {
        const int type = c.i32();
        if (type == env_list_end) break;
        // The type is already read, so 12 bytes must follow, or 162 for a type 8 record with its
        // name.
        const size_t need = object_head - 4 + (type == env_custom_object ? env_name_size : 0);
        if (c.left() < need) { // cut short: dropped
            // With the cursor at the end, the loops below find no bytes, so lists and names come
            // out empty instead of being read from the middle of a record.
            c.p = c.end;
            break;
        }
        ENV_object o;
        o.type = type;
        o.lat = c.f32();
        o.lon = c.f32();
        o.heading = c.f32();
        if (type == env_custom_object) o.name = c.name();
        if (!in_tile(o.lat, o.lon, lat, lon)) {
            *problem = "Found an object outside of the ENV file!";
            return env_refused;
        }
        t.objects.push_back(o);
    }

    const int lists = ENV_list_count(version);
    // Sized before reading, so a file that ends early still has an entry, if an empty one, for
    // each list of its version.
    t.lists.resize((size_t)lists);
    for (int k = 0; k < lists; ++k) {
        std::vector<ENV_point>& points = t.lists[(size_t)k];
        if (k == env_float_list) {
            while (c.left() >= float_record) {
                ENV_point pt;
                pt.lat = c.f32();
                pt.lon = c.f32();
                const unsigned char mark = c.u8();
                // The end record is a full nine bytes long. Its coordinates are read but not
                // range-checked, as they are no point.
                if (mark == env_float_end) break;
                pt.last = mark == env_float_last;
                if (!in_tile(pt.lat, pt.lon, lat, lon)) {
                    *problem = "Lat lon out of range for linear segment!";
                    return env_refused;
                }
                points.push_back(pt);
            }
            if (c.left() < float_record) c.p = c.end;
            continue;
        }
        while (c.left() >= 4) {
            const int value = c.i32();
            if (value == env_list_end) break;
            ENV_point pt;
            // In 64 bits: -2^31 has no 32-bit absolute value.
            pt.key = std::llabs((long long)value);
            pt.last = value < 0;
            ENV_decode_position(pt.key, lat, lon, &pt.lat, &pt.lon);
            if (!in_tile(pt.lat, pt.lon, lat, lon)) {
                *problem = "Lat lon out of range for linear segment!";
                return env_refused;
            }
            points.push_back(pt);
        }
        if (c.left() < 4) c.p = c.end;
    }

    // Holds 500 entries even when the file has fewer, as the place k in this list stands for land
    // use 1000 + k.
    t.custom_names.resize(env_custom_count);
    for (std::string& name : t.custom_names) {
        if (c.left() < (size_t)env_name_size) break;
        name = c.name();
        // Emptied rather than removed, which would shift the names after it to other land uses.
        if (!strcasecmp(name.c_str(), "untitled")) name.clear();
    }
    return env_parsed;
}

// [SECTION] Names

std::string ENV_tile_name(int lat, int lon)
{
    std::string name;
    return_latlon_str_dsf(lat, lon, &name);
    // Cuts a dot and three letters from the end; a name without a dot at that place is kept whole
    // and gets the new extension added.
    if (name.size() > 4 && name[name.size() - 4] == '.') name.resize(name.size() - 4);
    return name + ".env";
}

std::string ENV_tile_path(int lat, int lon, int planet, const std::string& package)
{
    // The package is joined as it stands, so it must already end in its separator.
    return package + (planet == 1 ? "Mars nav data/" : "Earth nav data/") + ENV_tile_name(lat, lon);
}
