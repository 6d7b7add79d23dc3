// The sample aircraft and weapon of older formats, from the descriptions in
// "aircraft/" of the data folder:
//
//   "Aircraft/Sample Twin/Sample Twin 740a.acf"  version 740, most
//       significant byte first
//   "Aircraft/Sample Twin/Sample Twin 740i.acf"  version 740, least
//       significant byte first
//   "Aircraft/Sample Twin/Sample Twin 700.acf"   version 700
//   "Weapons/Sample Tank.wpn"                    an old weapon record
//
// All three aircraft files convert into the same aircraft.

#include "mkdemo.h"

#include "aircraft/old_acf.h"
#include "aircraft/old_wpn.h"
#include "aircraft/veh_record.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

namespace
{

const char* const twin_folder = "Aircraft/Sample Twin/";
const int old_wpn_version = 1;

struct old_image {
    std::vector<unsigned char> rec;
    std::vector<std::pair<int, int>> texts; // fields written as characters
};

bool put(old_image& img, int off, const void* v, int len)
{
    if (off < 0 || off + len > (int)img.rec.size()) return false;
    memcpy(&img.rec[(size_t)off], v, (size_t)len);
    return true;
}

// "OFFSET" or "OFFSET[INDEX]" of 32-bit entries.
bool parse_at(const std::string& s, int* off)
{
    int base = 0, index = 0;
    if (sscanf(s.c_str(), "%d[%d]", &base, &index) < 1) return false;
    *off = base + 4 * index;
    return true;
}

bool put_body(old_image& img, int slot, float len, float radius, float z0)
{
    const double pi = 3.14159265358979;
    for (int s = 0; s < veh_grid_sta; s++)
        for (int p = 0; p < veh_grid_pts; p++) {
            // Pointed at both ends, round in between.
            const float t = (float)s / (veh_grid_sta - 1);
            const float r = radius * (float)std::sin(pi * t);
            const float a = (float)(2 * pi * p / veh_grid_pts);
            const float xyz[3] = {r * std::cos(a), r * std::sin(a), z0 + len * t};
            const int tables[3] = {old_shape_x, old_shape_y, old_shape_z};
            const int k = 4 * ((slot * veh_grid_sta + s) * veh_grid_pts + p);
            for (int c = 0; c < 3; c++)
                if (!put(img, tables[c] + k, &xyz[c], 4)) return false;
        }
    return true;
}

bool read_image(const std::string& path, int size, old_image* img)
{
    std::ifstream in(path);
    if (!in) {
        fprintf(stderr, "mkdemo: cannot read %s\n", path.c_str());
        return false;
    }
    img->rec.assign((size_t)size, 0);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        n++;
        const size_t hash = line.find(" #");
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ls(hash == std::string::npos ? line : line.substr(0, hash));
        std::string kind, at;
        if (!(ls >> kind)) continue;
        bool ok = false;
        int off = 0;
        if (kind == "int" && ls >> at && parse_at(at, &off)) {
            std::int32_t v;
            ok = (bool)(ls >> v) && put(*img, off, &v, 4);
        } else if (kind == "flt" && ls >> at && parse_at(at, &off)) {
            float v;
            ok = (bool)(ls >> v) && put(*img, off, &v, 4);
        } else if (kind == "txt") {
            int len = 0;
            std::string text;
            if (ls >> off >> len && std::getline(ls >> std::ws, text) && (int)text.size() < len) {
                while (!text.empty() && text.back() == ' ')
                    text.pop_back();
                ok = put(*img, off, text.c_str(), (int)text.size());
                img->texts.push_back({off, len});
            }
        } else if (kind == "body") {
            int slot = 0;
            float len = 0, radius = 0, z0 = 0;
            ok = ls >> slot >> len >> radius >> z0 && put_body(*img, slot, len, radius, z0);
        }
        if (!ok) {
            fprintf(stderr, "mkdemo: %s line %d: %s\n", path.c_str(), n, line.c_str());
            return false;
        }
    }
    return true;
}

// The file: the binary header and the record, numbers in the order asked
// for, texts as characters.
std::string file_bytes(const old_image& img, bool big, int version)
{
    std::vector<unsigned char> r = img.rec;
    const bool big_host = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;
    if (big != big_host) {
        for (size_t i = 0; i + 4 <= r.size(); i += 4) {
            std::swap(r[i], r[i + 3]);
            std::swap(r[i + 1], r[i + 2]);
        }
        for (const auto& t : img.texts)
            memcpy(&r[(size_t)t.first], &img.rec[(size_t)t.first], (size_t)t.second);
    }
    std::string out(1, big ? 'a' : 'i');
    for (int k = 0; k < 4; k++)
        out += (char)(big ? (std::uint32_t)version >> (24 - 8 * k)
                          : (std::uint32_t)version >> (8 * k));
    out.append(r.begin(), r.end());
    return out;
}

// The 740 record as version 700 held it: four panel arrays of 200 places
// one after another, and the older codes of the setting. The gear fields a
// 700 reading derives are already as it derives them.
old_image as_700(const old_image& img)
{
    old_image o = img;
    const int bytes = 4 * old_ins_700;
    const int from[3] = {old_panel_v1, old_panel_v2, old_panel_v3};
    const int to[3] = {3108, 3908, 4708};
    for (int k = 0; k < 3; k++)
        memmove(&o.rec[(size_t)to[k]], &o.rec[(size_t)from[k]], (size_t)bytes);
    std::int32_t s;
    memcpy(&s, &o.rec[old_setting], 4);
    if (s == 0 || s == 1) s++;
    memcpy(&o.rec[old_setting], &s, 4);
    return o;
}

int sample_aircraft(const mkdemo_ctx& ctx)
{
    old_image twin, tank;
    if (!read_image(ctx.data + "aircraft/sample_twin.txt", old_veh_size, &twin)) return 1;
    if (!read_image(ctx.data + "aircraft/sample_tank.txt", old_wpn_size, &tank)) return 1;
    // Places the 740 panel has beyond the 700 one are empty.
    for (int k = old_ins_700; k < veh_ins_max; k++) {
        const std::int32_t empty = -1;
        put(twin, old_panel_id + 4 * k, &empty, 4);
    }
    const std::string dir = twin_folder;
    const bool ok =
        !MKDEMO_write(ctx, dir + "Sample Twin 740a.acf",
                      file_bytes(twin, true, old_acf_version_740)) &&
        !MKDEMO_write(ctx, dir + "Sample Twin 740i.acf",
                      file_bytes(twin, false, old_acf_version_740)) &&
        !MKDEMO_write(ctx, dir + "Sample Twin 700.acf",
                      file_bytes(as_700(twin), true, old_acf_version_700)) &&
        !MKDEMO_write(ctx, "Weapons/Sample Tank.wpn", file_bytes(tank, true, old_wpn_version));
    return ok ? 0 : 1;
}

MKDEMO_generator reg("sample_aircraft", sample_aircraft);

} // namespace
