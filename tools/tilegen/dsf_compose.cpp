/*
 * Turns a tile of plain records into the bytes of a DSF file in three stages: gather, check,
 * write. Gathering copies the points of patches, then objects, then polygons into 16-bit pools and
 * those of chains into one 32-bit pool, noting where each patch and polygon landed. The checks
 * come before the first byte goes out, so a refused tile leaves the stream untouched. Writing then
 * puts out the header, the definition tables, the scaled pools and last the commands, which find
 * their points again through the noted places. The commands must walk the records in the order in
 * which they were gathered.
 */
#include "dsf_compose.h"

#include "scenery/dsf_atoms.h"
#include "scenery/dsf_write.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

namespace
{

// The most points a 16-bit pool can be indexed by.
const size_t dsf_compose_pool_points = 65535;

// One pool: planes values per point, point after point.
struct pool_t {
    // Stays 0 only for a patch or polygon of depth 0; points() then gives 0 instead of dividing by
    // it.
    int planes = 0;
    std::vector<double> values;
    int points() const { return planes ? (int)(values.size() / planes) : 0; }
};

// Writes one atom of strings, each with its closing NUL: "ab" and "c" take five bytes. An empty
// list still gives an atom, with nothing in it. For the definition tables a string's position is
// the number that select_def later names.
void write_strings(FILE* f, int id, const std::vector<std::string>& strings)
{
    StAtomWriter a(f, id);
    for (const std::string& s : strings)
        fwrite(s.c_str(), 1, s.size() + 1, f);
}

// Scale and offset of each plane, then the raw 16- or 32-bit values.
void plane_ranges(const pool_t& p, std::vector<float>& scale, std::vector<float>& offset)
{
    scale.assign(p.planes, 1.0f);
    offset.assign(p.planes, 0.0f);
    for (int k = 0; k < p.planes; ++k) {
        double lo = 0, hi = 0;
        for (int i = 0; i < p.points(); ++i) {
            // Values lie point after point, so plane k is every planes-th value starting at k.
            double v = p.values[(size_t)i * p.planes + k];
            if (i == 0 || v < lo) lo = v;
            if (i == 0 || v > hi) hi = v;
        }
        // The offset is stored as a float, so the range below is measured from the rounded offset,
        // not from lo itself; otherwise the largest value would miss the top of the raw range.
        offset[k] = (float)lo;
        // A scale of 0 would read the raw values: a flat plane takes 1.
        scale[k] = hi > lo ? (float)(hi - (double)(float)lo) : 1.0f;
    }
}

// Maps each value to 0..top by its plane's scale and offset. With longitudes from -118 to -117
// (offset -118, scale 1) and top 65535, -117.5 gives 32767.5, which rounds to 32768.
template <typename T>
std::vector<T> quantize(const pool_t& p, const std::vector<float>& scale,
                        const std::vector<float>& offset, double top)
{
    std::vector<T> raw(p.values.size());
    for (size_t i = 0; i < p.values.size(); ++i) {
        const int k = (int)(i % p.planes);
        double r = (p.values[i] - offset[k]) / scale[k] * top;
        // Rounding the offset to a float can put a value slightly outside its plane's range; the
        // clamp keeps it from wrapping round to the other end.
        r = std::min(std::max(std::round(r), 0.0), top);
        // The casts keep the bit pattern: 65535 becomes -1 as an int16_t, which has the same two
        // bytes.
        raw[i] = (T)(uint32_t)r;
    }
    return raw;
}

void op(FILE* f, int code)
{
    WriteUInt8(f, (uint8_t)code);
}
void select_pool(FILE* f, int n)
{
    op(f, 1);
    WriteUInt16(f, (uint16_t)n);
}
void select_def(FILE* f, int d)
{
    op(f, 5);
    WriteUInt32(f, (uint32_t)d);
}

// Where a patch's or a polygon's points went: the pool and the first point.
struct pool_place {
    int pool = 0, first = 0;
};

// Appends points (planes values each) to a pool: in the plain layout to a
// new one; in the shared layout to the newest pool of open (by depth) when it
// has room for them, else to a new one that becomes the open one.
pool_place place_points(std::vector<pool_t>& pools, std::map<int, int>* open, int planes,
                        const std::vector<double>& values)
{
    // A depth of 0 can still arrive here, since the checks run after the gathering.
    const size_t points = planes > 0 ? values.size() / planes : 0;
    const auto at = open ? open->find(planes) : std::map<int, int>::iterator();
    // The test of open comes first because at is a singular iterator without it and must not be
    // compared. A record of more than 65535 points also gets a new pool, which is then too large
    // and makes DSF_ComposeWrite return 0.
    if (!open || at == open->end() ||
        pools[(size_t)at->second].points() + points > dsf_compose_pool_points) {
        pools.emplace_back();
        pools.back().planes = planes;
        if (open) (*open)[planes] = (int)pools.size() - 1;
    }
    const int n = open ? (*open)[planes] : (int)pools.size() - 1;
    pool_t& pool = pools[(size_t)n];
    // Taken before the insert, while the pool's point count is still the index of the first new
    // point.
    const pool_place place{n, pool.points()};
    pool.values.insert(pool.values.end(), values.begin(), values.end());
    return place;
}

} // namespace

int DSF_ComposeWrite(FILE* f, const DSF_ComposeTile& t)
{
    // Pools: the patches', the objects', the polygons'; one 32-bit pool for
    // the chains.
    std::vector<pool_t> pools16;
    // Parallel to t.patches and t.polys: entry i tells where record i's points begin.
    std::vector<pool_place> patch_at, poly_at;
    // Separate maps keep polygons out of the patches' pools even when both have the same depth.
    std::map<int, int> open_patch_pools, open_poly_pools; // by depth
    for (const DSF_ComposePatch& p : t.patches) {
        // The primitives of a patch are joined into one run of points, so a patch never straddles
        // two pools.
        std::vector<double> values;
        for (const DSF_ComposePrimitive& pr : p.primitives)
            values.insert(values.end(), pr.values.begin(), pr.values.end());
        patch_at.push_back(
            place_points(pools16, t.shared_pools ? &open_patch_pools : nullptr, p.depth, values));
    }
    // The objects fill pools of dsf_compose_pool_points each, in order (at
    // least one, empty when there are none).
    const int object_pool = (int)pools16.size();
    // With 70000 objects this makes two pools, of 65535 and 4465 points. The test first == 0 is
    // what gives the one empty pool when there are no objects.
    for (size_t first = 0; first == 0 || first < t.placed.size();
         first += dsf_compose_pool_points) {
        pool_t pool;
        pool.planes = 3;
        const size_t last = std::min(t.placed.size(), first + dsf_compose_pool_points);
        for (size_t i = first; i < last; ++i) {
            const DSF_ComposeObject& o = t.placed[i];
            pool.values.insert(pool.values.end(), {o.lon, o.lat, o.heading});
        }
        pools16.push_back(pool);
    }
    for (const DSF_ComposePolygon& p : t.polys) {
        std::vector<double> values;
        for (const std::vector<double>& w : p.windings)
            values.insert(values.end(), w.begin(), w.end());
        poly_at.push_back(
            place_points(pools16, t.shared_pools ? &open_poly_pools : nullptr, p.depth, values));
    }
    pool_t chains;
    chains.planes = 4;
    for (const DSF_ComposeChain& c : t.chains)
        chains.values.insert(chains.values.end(), c.points.begin(), c.points.end());
    for (const pool_t& p : pools16)
        if (p.points() > (int)dsf_compose_pool_points) return 0;
    // Indices count from the start of their own primitive. One outside its points would reach into
    // a neighbour's points in the same pool, so it is refused. The depth is tested first because
    // the following lines divide by it.
    for (const DSF_ComposePatch& p : t.patches)
        for (const DSF_ComposePrimitive& pr : p.primitives) {
            if (p.depth <= 0 || pr.values.size() % p.depth) return 0;
            const int n = (int)(pr.values.size() / p.depth);
            for (int i : pr.indices)
                if (i < 0 || i >= n) return 0;
            // A list's count is one byte. Triangle lists are split to fit, but a strip or fan
            // depends on its preceding vertices and can't simply be cut.
            if (pr.type != 0 && pr.indices.size() > 255) return 0;
        }
    // A chain is written by one command with a one-byte count, so it holds at most 255 whole
    // points.
    for (const DSF_ComposeChain& c : t.chains)
        if (c.points.size() / 4 > 255 || c.points.size() % 4) return 0;
    for (const DSF_ComposePolygon& p : t.polys) {
        if (p.windings.size() > 255) return 0;
        for (const std::vector<double>& w : p.windings)
            if (w.size() / p.depth > 255 || w.size() % p.depth) return 0;
    }

    fwrite("QVRAEDSF", 1, 8, f);
    WriteSInt32(f, 1);
    {
        StAtomWriter head(f, dsf_id_HEAD);
        std::vector<std::string> props;
        // Names and values alternate in one flat list of strings.
        for (const auto& kv : t.props) {
            props.push_back(kv.first);
            props.push_back(kv.second);
        }
        write_strings(f, dsf_id_PROP, props);
    }
    {
        StAtomWriter defn(f, dsf_id_DEFN);
        write_strings(f, dsf_id_TERT, t.terrain);
        write_strings(f, dsf_id_OBJT, t.objects);
        write_strings(f, dsf_id_POLY, t.polygons);
        write_strings(f, dsf_id_NETW, t.networks);
    }
    {
        StAtomWriter geod(f, dsf_id_GEOD);
        std::vector<float> scale, offset;
        // A pool's number in the commands is its position in pools16, so the pools must be written
        // in this order, each after its scales.
        for (const pool_t& p : pools16) {
            plane_ranges(p, scale, offset);
            {
                StAtomWriter a(f, dsf_id_SCAL);
                for (int k = 0; k < p.planes; ++k) {
                    WriteFloat32(f, scale[k]);
                    WriteFloat32(f, offset[k]);
                }
            }
            std::vector<int16_t> raw = quantize<int16_t>(p, scale, offset, 65535.0);
            StAtomWriter a(f, dsf_id_POOL);
            WritePlanarNumericAtomShort(f, p.planes, p.points(), 3, 1, raw.data());
        }
        // Without chains this still gives scales of 1 and offsets of 0, so both 32-bit atoms are
        // written even then.
        plane_ranges(chains, scale, offset);
        // Junction ids are read as they are (scale 0).
        scale[3] = 0.0f;
        offset[3] = 0.0f;
        {
            StAtomWriter a(f, dsf_id_SC32);
            for (int k = 0; k < chains.planes; ++k) {
                WriteFloat32(f, scale[k]);
                WriteFloat32(f, offset[k]);
            }
        }
        // quantize can't serve here: it would divide the junction ids by their scale of 0. The
        // other three planes use the full 32-bit range, which a double holds exactly.
        std::vector<int32_t> raw(chains.values.size());
        for (size_t i = 0; i < raw.size(); ++i) {
            const int k = (int)(i % 4);
            double r = k == 3
                           ? chains.values[i]
                           : std::round((chains.values[i] - offset[k]) / scale[k] * 4294967295.0);
            raw[i] = (int32_t)(uint32_t)std::min(std::max(r, 0.0), 4294967295.0);
        }
        StAtomWriter a(f, dsf_id_PO32);
        WritePlanarNumericAtomInt(f, chains.planes, chains.points(), 0, 1, raw.data());
    }
    {
        StAtomWriter cmds(f, dsf_id_CMDS);
        for (size_t i = 0; i < t.patches.size(); ++i) {
            const DSF_ComposePatch& p = t.patches[i];
            // Pool and definition are selected anew for each patch, even when they repeat those of
            // the patch before.
            select_pool(f, patch_at[i].pool);
            select_def(f, p.def);
            op(f, 18);
            WriteUInt8(f, (uint8_t)p.flags);
            WriteFloat32(f, p.near_lod);
            WriteFloat32(f, p.far_lod);
            // Runs through the patch's points primitive by primitive, in the order in which they
            // were joined above.
            int first = patch_at[i].first;
            for (const DSF_ComposePrimitive& pr : p.primitives) {
                const int n = (int)(pr.values.size() / p.depth);
                if (pr.indices.empty()) {
                    // Each primitive type has three codes, the list first and the range third:
                    // triangles 23 and 25, strips 26 and 28, fans 29 and 31.
                    op(f, 23 + 3 * pr.type + 2); // a range of the pool
                    WriteUInt16(f, (uint16_t)first);
                    // The end is one past the last point. In a full pool it is 65535, which still
                    // fits 16 bits; this is why a pool stops one point short of 65536.
                    WriteUInt16(f, (uint16_t)(first + n));
                }
                // Lists of the pool's points: a triangle list in pieces of
                // whole triangles.
                const size_t most = pr.type == 0 ? 255 - 255 % 3 : 255;
                // 600 triangle indices go out as lists of 255, 255 and 90. Strips and fans take
                // one list at most, by the check above, and a primitive without indices takes
                // none.
                for (size_t k = 0; k < pr.indices.size(); k += most) {
                    const size_t count = std::min(most, pr.indices.size() - k);
                    op(f, 23 + 3 * pr.type);
                    WriteUInt8(f, (uint8_t)count);
                    for (size_t j = k; j < k + count; ++j)
                        WriteUInt16(f, (uint16_t)(first + pr.indices[j]));
                }
                // Advances by points, not by indices, and for ranges and lists alike, or the next
                // primitive would start at the wrong point.
                first += n;
            }
        }
        // Object i is point i % 65535 of its pool. Object 65535 is thus point 0 of the second
        // object pool, which is selected just before it.
        for (size_t i = 0; i < t.placed.size(); ++i) {
            if (i % dsf_compose_pool_points == 0)
                select_pool(f, object_pool + (int)(i / dsf_compose_pool_points));
            select_def(f, t.placed[i].def);
            op(f, 7);
            WriteUInt16(f, (uint16_t)(i % dsf_compose_pool_points));
        }
        for (size_t i = 0; i < t.polys.size(); ++i) {
            const DSF_ComposePolygon& p = t.polys[i];
            select_pool(f, poly_at[i].pool);
            select_def(f, p.def);
            op(f, 14);
            WriteUInt16(f, (uint16_t)p.parameter);
            WriteUInt8(f, (uint8_t)p.windings.size());
            // Carries on from winding to winding, as their points were joined without gaps.
            int k = poly_at[i].first;
            for (const std::vector<double>& w : p.windings) {
                const int n = (int)(w.size() / p.depth);
                WriteUInt8(f, (uint8_t)n);
                for (int j = 0; j < n; ++j)
                    WriteUInt16(f, (uint16_t)k++);
            }
        }
        if (!t.chains.empty()) {
            // The 32-bit pools are numbered apart from the 16-bit ones, so 0 is the chains' pool
            // here and not the first patch's.
            select_pool(f, 0);
            // Counts on across the chains, which share no points: chains of three and two points
            // take indices 0 to 2 and 3 to 4.
            int k = 0;
            for (const DSF_ComposeChain& c : t.chains) {
                select_def(f, c.def);
                op(f, 6);
                WriteUInt8(f, (uint8_t)c.subtype);
                const int n = (int)(c.points.size() / 4);
                op(f, 11);
                WriteUInt8(f, (uint8_t)n);
                for (int j = 0; j < n; ++j)
                    WriteUInt32(f, (uint32_t)k++);
            }
        }
    }
    // The 16-byte trailer of a tile, which no reader checks.
    static const unsigned char trailer[16] = {};
    fwrite(trailer, 1, sizeof trailer, f);
    return 1;
}

namespace
{
// Carries the tile in and the result out through the single void pointer of the callback, which
// itself returns nothing.
struct compose_ref {
    const DSF_ComposeTile* tile;
    int ok;
};
void compose(FILE* f, void* ref)
{
    compose_ref* r = static_cast<compose_ref*>(ref);
    r->ok = DSF_ComposeWrite(f, *r->tile);
}
} // namespace

int DSF_ComposeFile(const std::string& path, const DSF_ComposeTile& tile)
{
    // ok starts at 0, so success needs both a replaced file and a composer that ran and accepted
    // the tile.
    compose_ref r{&tile, 0};
    return DSF_ReplaceFile(path.c_str(), compose, &r) && r.ok;
}
