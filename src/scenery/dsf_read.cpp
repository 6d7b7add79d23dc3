// Built with -ffp-contract=off (see dsf_tables.cpp).
#include "scenery/dsf_read.h"

#include "scenery/dsf_atoms.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

const char* dsfErrorMessages[] = {
    "dsf_ErrOK",
    "dsf_ErrCouldNotOpenFile",
    "dsf_ErrOutOfMemory",
    "dsf_ErrCouldNotReadFile",
    "dsf_ErrNoAtoms",
    "dsf_ErrBadCookie",
    "dsf_ErrBadVersion",
    "dsf_ErrMissingAtom",
    "dsf_ErrBadProperties",
    "dsf_ErrMisformattedCommandAtom",
    "dsf_ErrMisformattedScalingAtom",
    "dsf_ErrBadCommand",
    "dsf_ErrUserCancel",
    "dsf_ErrPoolOutOfRange",
};

// The multipliers of the pool scaling: the doubles nearest 1/65535 and
// 1/4294967295 (a multiplication, never a division).
static const double recip_65535 = 1.0 / 65535.0;
static const double recip_4294967295 = 1.0 / 4294967295.0;

// Planes that the clients read of a point, by the callback it goes to.
enum {
    dsf_planes_object = 3,  // longitude, latitude, heading
    dsf_planes_chain = 4,   // longitude, latitude, elevation, junction id (0 at shape points)
    dsf_planes_polygon = 2, // longitude, latitude
    dsf_planes_vertex = 5,  // longitude, latitude, elevation, normal x and z
};

// Prints one "DSF ERROR: " line on standard output and gives code back.
__attribute__((format(printf, 2, 3))) static int dsf_fail(int code, const char* fmt, ...)
{
    char line[512];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    size_t n = strlen(line);
    fputs(line, stdout);
    if (n == 0 || line[n - 1] != '\n') fputc('\n', stdout);
    fflush(stdout);
    return code;
}

// [SECTION] Scales and pools

struct dsf_scaling_t {
    std::vector<double> scale, offset;
};

struct dsf_pool_t {
    int planes = 0;
    uint32_t points = 0;
    // Point by point, the planes of a point side by side; not cleared before
    // decoding (a pool is written whole, or cleared and decoded again).
    std::unique_ptr<double[]> values;
};

struct dsf_file_t {
    std::vector<dsf_scaling_t> scal16, scal32;
    std::vector<dsf_pool_t> pools16, pools32;
    unsigned long long values = 0; // decoded values of all pools so far
};

// The read's progress: its work done so far (a unit per pool point decoded,
// per command walked and per point delivered) and the next multiple of the
// step, at which the client's Progress is called. The share of the read done
// gives the pools' decoding, when there are pools, one part and each pass
// one.
struct dsf_progress_t {
    DSFCallbacks_t* cb;
    void* ref;
    unsigned long long step, next, work = 0;
    unsigned long long pool_points = 0; // of every pool of the file
    int passes = 0;

    int parts() const { return passes + (pool_points > 0); }
    float pools_done(unsigned long long points) const
    {
        return (float)((double)points / (double)pool_points / parts());
    }
    float pass_done(int pass, double walked) const
    {
        return (float)(((pool_points > 0) + pass + walked) / parts());
    }

    dsf_progress_t(DSFCallbacks_t* callbacks, void* r)
        : cb(callbacks), ref(r), step(callbacks->ProgressStep > 0 ? callbacks->ProgressStep : 1),
          next(callbacks->Progress ? step : ~0ull)
    {
    }
    // The work done is now `done_work`: one Progress call for each multiple
    // of the step it has reached since the last; false when one cancels.
    bool reach(unsigned long long done_work, float done)
    {
        work = done_work;
        for (; next <= work; next += step)
            if (!cb->Progress(done, work, ref)) return false;
        return true;
    }
};

static const unsigned char* dsf_u(const char* p)
{
    return (const unsigned char*)p;
}

// Reads every scaling atom with that id, in order, as scale and offset pairs.
static int dsf_read_scales(const XAtomContainer& geod, unsigned long id,
                           std::vector<dsf_scaling_t>& out, const char* overrun)
{
    XAtom a;
    for (int ok = geod.GetFirst(a); ok; ok = a.GetNext(geod, a)) {
        if (a.GetID() != id) continue;
        XSpan c;
        a.GetContents(c);
        if ((c.end - c.begin) % 8 != 0)
            return dsf_fail(dsf_ErrMisformattedScalingAtom, "%s", overrun);
        dsf_scaling_t s;
        for (const char* p = c.begin; p < c.end; p += 8) {
            s.scale.push_back(DSF_Elem<float>::load(dsf_u(p)));
            s.offset.push_back(DSF_Elem<float>::load(dsf_u(p) + 4));
        }
        out.push_back(std::move(s));
    }
    return dsf_ErrOK;
}

// The fewest bytes in which planes planes of points elements of size bytes
// can be stored: per plane its encoding byte and the smaller of the raw data
// and full run blocks.
static unsigned long long dsf_least_bytes(int planes, uint32_t points, int size)
{
    unsigned long long raw = (unsigned long long)points * size;
    unsigned long long runs = ((unsigned long long)points + 126) / 127 * (1 + size);
    return (unsigned long long)planes * (1 + (raw < runs ? raw : runs));
}

// Decodes the table into the pool's values; true when every value was
// written.
template <typename T>
static bool dsf_decode_pool(const XAtomPlanerNumericTable& t, dsf_pool_t& pool,
                            const dsf_scaling_t& s)
{
    bool whole = false;
    if (sizeof(T) == 2)
        t.DecompressShortToDoubleInterleaved(pool.planes, (int)pool.points, pool.values.get(),
                                             s.scale.data(), recip_65535, s.offset.data(), &whole);
    else
        t.DecompressIntToDoubleInterleaved(pool.planes, (int)pool.points, pool.values.get(),
                                           s.scale.data(), recip_4294967295, s.offset.data(),
                                           &whole);
    return whole;
}

// Decodes every pool atom with that id, in order, scaled by the scaling atom
// of the same rank.
template <typename T>
static int dsf_read_pools(dsf_file_t& f, const XAtomContainer& geod, unsigned long id, int bits,
                          const std::vector<dsf_scaling_t>& scales, std::vector<dsf_pool_t>& out,
                          dsf_progress_t& progress)
{
    XAtomPlanerNumericTable t;
    for (int ok = geod.GetFirst(t); ok; ok = t.GetNext(geod, t)) {
        if (t.GetID() != id) continue;
        const int rank = (int)out.size();
        dsf_pool_t pool;
        pool.planes = t.GetPlaneCount();
        pool.points = t.GetArraySize();
        const int pairs = rank < (int)scales.size() ? (int)scales[rank].scale.size() : 0;
        if (pairs < pool.planes)
            return dsf_fail(dsf_ErrMisformattedScalingAtom,
                            "DSF ERROR: The %d-bit scaling atom %d has %d pairs for a pool of %d "
                            "planes.\n",
                            bits, rank, pairs, pool.planes);
        unsigned long long values = (unsigned long long)pool.planes * pool.points;
        if (values) {
            unsigned long long room =
                (unsigned long long)t.GetContentLength() - (unsigned long long)dsf_table_header;
            if (dsf_least_bytes(pool.planes, pool.points, (int)sizeof(T)) > room ||
                values > dsf_max_pool_values || f.values + values > dsf_max_file_values)
                return dsf_fail(dsf_ErrOutOfMemory,
                                "DSF ERROR: The %d-bit pool %d is too large.  Points = %u.  "
                                "Planes = %d.\n",
                                bits, rank, pool.points, pool.planes);
            pool.values.reset(new (std::nothrow) double[values]);
            if (!pool.values)
                return dsf_fail(dsf_ErrOutOfMemory,
                                "DSF ERROR: Out of memory for the %d-bit pool %d.\n", bits, rank);
            f.values += values;
            // A pool whose data stops short or has planes of an unknown
            // encoding reads 0 wherever nothing was decoded.
            bool whole = dsf_decode_pool<T>(t, pool, scales[rank]);
            if (!whole) {
                std::fill(pool.values.get(), pool.values.get() + values, 0.0);
                dsf_decode_pool<T>(t, pool, scales[rank]);
            }
        }
        const unsigned long long work = progress.work + pool.points;
        out.push_back(std::move(pool));
        if (!progress.reach(work, progress.pools_done(work))) return dsf_ErrUserCancel;
    }
    return dsf_ErrOK;
}

// [SECTION] Command stream

namespace
{

// One pass over the commands: the cursor, the client and the command state.
struct dsf_walk_t {
    const dsf_file_t* file;
    DSFCallbacks_t* cb;
    void* ref;
    int bits;
    const unsigned char* p;
    const unsigned char* end;

    unsigned pool_no = 65535;
    const dsf_pool_t* cur16 = nullptr;
    const dsf_pool_t* cur32 = nullptr;
    uint32_t junction = 0xFFFFFFFF;
    uint32_t def = 0xFFFFFFFF;
    uint32_t subtype = 0xFFFFFFFF;
    uint8_t flags = 255;
    double near_lod = -1.0, far_lod = -1.0;
    bool patch_open = false;
    int patch_depth = 0;         // planes of the current pool when the last patch began
    unsigned long long work = 0; // the read's work done (dsf_progress_t), with this walk's

    bool has(size_t n) const { return (size_t)(end - p) >= n; }
    uint8_t u8() { return *p++; }
    uint16_t u16()
    {
        uint16_t v = DSF_GetU16(p);
        p += 2;
        return v;
    }
    uint32_t u32()
    {
        uint32_t v = DSF_GetU32(p);
        p += 4;
        return v;
    }
};

} // namespace

// A command's operands would pass the end of CMDS.
const int dsf_overrun = -1;

static int dsf_no_pool()
{
    return dsf_fail(dsf_ErrPoolOutOfRange,
                    "DSF ERROR: We hit a command before any pool was selected.\n");
}

// Checks that point index of pool exists and has at least planes planes.
static int dsf_check_point(const dsf_pool_t* pool, unsigned long long index, int planes)
{
    if (!pool) return dsf_no_pool();
    if (index >= pool->points)
        return dsf_fail(dsf_ErrPoolOutOfRange,
                        "DSF ERROR: Point out of range.  Desired = %llu.  Pool points = %u.\n",
                        index, pool->points);
    if (pool->planes < planes)
        return dsf_fail(dsf_ErrPoolOutOfRange,
                        "DSF ERROR: Too few planes.  Desired = %d.  Pool planes = %d.\n", planes,
                        pool->planes);
    return dsf_ErrOK;
}

// The same for the range first to end (end excluded); an empty range is whole.
static int dsf_check_range(const dsf_pool_t* pool, unsigned long long first, unsigned long long end,
                           int planes)
{
    if (!pool) return dsf_no_pool();
    return first < end ? dsf_check_point(pool, end - 1, planes) : dsf_ErrOK;
}

static double* dsf_point(const dsf_pool_t* pool, unsigned long long index)
{
    return pool->values.get() + index * pool->planes;
}

// Objects (opcodes 7, 8).
static int dsf_cmd_objects(dsf_walk_t& w, int op)
{
    unsigned first, end;
    if (op == 7) {
        if (!w.has(2)) return dsf_overrun;
        first = w.u16();
        end = first + 1;
    } else {
        if (!w.has(4)) return dsf_overrun;
        first = w.u16();
        end = w.u16();
    }
    if (int rc = dsf_check_range(w.cur16, first, end, dsf_planes_object)) return rc;
    if (w.bits & dsf_CmdObjects) {
        for (unsigned i = first; i < end; ++i)
            w.cb->AddObject(w.def, dsf_point(w.cur16, i), w.ref);
        w.work += end - first;
    }
    return dsf_ErrOK;
}

// Network chains (opcodes 9 to 11): a point whose plane 3 is 0.0 is a shape
// point; any other is a junction, which ends the segment before it and
// begins the one after it.
static int dsf_cmd_chain(dsf_walk_t& w, int op)
{
    const unsigned char* list = nullptr;
    unsigned long long first = 0, end = 0;
    int n = 0, size = 0;
    if (op == 10) {
        if (!w.has(4)) return dsf_overrun;
        first = (unsigned long long)w.u16() + w.junction;
        end = (unsigned long long)w.u16() + w.junction;
        n = first < end ? (int)(end - first) : 0;
    } else {
        size = op == 9 ? 2 : 4;
        if (!w.has(1)) return dsf_overrun;
        n = w.u8();
        if (!w.has((size_t)n * size)) return dsf_overrun;
        list = w.p;
        w.p += (size_t)n * size;
    }
    // A chain is curved when the 32-bit pool of the current pool number has
    // control-point planes.
    const std::vector<dsf_pool_t>& pools32 = w.file->pools32;
    if (w.pool_no >= pools32.size())
        return dsf_fail(dsf_ErrPoolOutOfRange,
                        "DSF ERROR: Pool out of range at network chain.  Desired = %u.  32-bit "
                        "pools = %d.\n",
                        w.pool_no, (int)pools32.size());
    const bool curved = pools32[w.pool_no].planes > 6;
    auto index = [&](int k) -> unsigned long long {
        if (!list) return first + k;
        if (size == 2) return (unsigned long long)DSF_GetU16(list + 2 * k) + w.junction;
        return DSF_GetU32(list + 4 * k);
    };
    if (list) {
        if (!w.cur32) return dsf_no_pool();
        for (int k = 0; k < n; ++k)
            if (int rc = dsf_check_point(w.cur32, index(k), dsf_planes_chain)) return rc;
    } else if (int rc = dsf_check_range(w.cur32, first, end, dsf_planes_chain)) {
        return rc;
    }
    if (!(w.bits & dsf_CmdNetworks)) return dsf_ErrOK;
    w.work += (unsigned)n;
    for (int k = 0; k < n; ++k) {
        double* pt = dsf_point(w.cur32, index(k));
        if (pt[3] == 0.0) {
            w.cb->AddSegmentShapePoint(pt, curved, w.ref);
            continue;
        }
        if (k > 0) w.cb->EndSegment(pt, curved, w.ref);
        if (k < n - 1) w.cb->BeginSegment(w.def, w.subtype, pt, curved, w.ref);
    }
    return dsf_ErrOK;
}

// Polygons (opcodes 12 to 15). The operands are checked whole before the
// first callback.
static int dsf_cmd_polygon(dsf_walk_t& w, int op)
{
    if (!w.has(2)) return dsf_overrun;
    const unsigned parameter = w.u16();
    const dsf_pool_t* pool = w.cur16;
    const unsigned char* ops = w.p;
    int windings = 1;
    unsigned first = 0, end = 0;
    // Check: walk the operands once without callbacks.
    if (op == 12) {
        if (!w.has(1)) return dsf_overrun;
        int n = w.u8();
        if (!w.has((size_t)2 * n)) return dsf_overrun;
        for (int k = 0; k < n; ++k)
            if (int rc = dsf_check_point(pool, w.u16(), dsf_planes_polygon)) return rc;
    } else if (op == 13) {
        if (!w.has(4)) return dsf_overrun;
        first = w.u16();
        end = w.u16();
        if (int rc = dsf_check_range(pool, first, end, dsf_planes_polygon)) return rc;
    } else if (op == 14) {
        if (!w.has(1)) return dsf_overrun;
        windings = w.u8();
        for (int i = 0; i < windings; ++i) {
            if (!w.has(1)) return dsf_overrun;
            int n = w.u8();
            if (!w.has((size_t)2 * n)) return dsf_overrun;
            for (int k = 0; k < n; ++k)
                if (int rc = dsf_check_point(pool, w.u16(), dsf_planes_polygon)) return rc;
        }
    } else {
        if (!w.has(3)) return dsf_overrun;
        windings = w.u8();
        unsigned prev = w.u16();
        if (!w.has((size_t)2 * windings)) return dsf_overrun;
        for (int i = 0; i < windings; ++i) {
            unsigned e = w.u16();
            if (int rc = dsf_check_range(pool, prev, e, dsf_planes_polygon)) return rc;
            prev = e;
        }
    }
    if (!pool) return dsf_no_pool(); // the depth of an empty polygon
    if (!(w.bits & dsf_CmdPolys)) return dsf_ErrOK;

    // Deliver: walk the operands again.
    const unsigned char* stop = w.p;
    w.p = ops;
    w.cb->BeginPolygon(w.def, (unsigned short)parameter, pool->planes, w.ref);
    if (op == 12 || op == 14) {
        if (op == 14) w.u8();
        for (int i = 0; i < windings; ++i) {
            int n = w.u8();
            w.cb->BeginPolygonWinding(w.ref);
            for (int k = 0; k < n; ++k)
                w.cb->AddPolygonPoint(dsf_point(pool, w.u16()), w.ref);
            w.cb->EndPolygonWinding(w.ref);
            w.work += (unsigned)n;
        }
    } else if (op == 13) {
        w.cb->BeginPolygonWinding(w.ref);
        for (unsigned i = first; i < end; ++i)
            w.cb->AddPolygonPoint(dsf_point(pool, i), w.ref);
        w.cb->EndPolygonWinding(w.ref);
        if (end > first) w.work += end - first;
    } else {
        w.u8();
        unsigned prev = w.u16();
        for (int i = 0; i < windings; ++i) {
            unsigned e = w.u16();
            w.cb->BeginPolygonWinding(w.ref);
            for (unsigned k = prev; k < e; ++k)
                w.cb->AddPolygonPoint(dsf_point(pool, k), w.ref);
            w.cb->EndPolygonWinding(w.ref);
            if (e > prev) w.work += e - prev;
            prev = e;
        }
    }
    w.cb->EndPolygon(w.ref);
    w.p = stop;
    return dsf_ErrOK;
}

// Terrain patch start (opcodes 16 to 18): flags and LOD are taken over in
// every pass.
static int dsf_cmd_patch(dsf_walk_t& w, int op)
{
    if (op == 17) {
        if (!w.has(1)) return dsf_overrun;
        w.flags = w.u8();
    } else if (op == 18) {
        if (!w.has(9)) return dsf_overrun;
        w.flags = w.u8();
        w.near_lod = DSF_Elem<float>::load(w.p);
        w.far_lod = DSF_Elem<float>::load(w.p + 4);
        w.p += 8;
    }
    if (!w.cur16) return dsf_no_pool();
    w.patch_depth = w.cur16->planes;
    if (w.bits & dsf_CmdPatches) {
        if (w.patch_open) w.cb->EndPatch(w.ref);
        w.cb->BeginPatch(w.def, w.near_lod, w.far_lod, w.flags, w.patch_depth, w.ref);
        w.patch_open = true;
    }
    return dsf_ErrOK;
}

// Primitives (opcodes 23 to 31): triangles, strips and fans, each of a list
// of points, a list of cross-pool points or a range.
static int dsf_cmd_primitive(dsf_walk_t& w, int op)
{
    static const char* const cross_msg[3] = {
        "DSF ERROR: Pool out of range at triange cross-pool.  Desired = %d.  Normal pools = %d.\n",
        "DSF ERROR: Pool out of range at triange strip cross-pool.  Desired = %d.  Normal pools = "
        "%d.\n",
        "DSF ERROR: Pool out of range at triange fan cross-pool.  Desired = %d.  Normal pools = "
        "%d.\n",
    };
    const int type = (op - 23) / 3, form = (op - 23) % 3;
    const int planes = w.patch_depth > dsf_planes_vertex ? w.patch_depth : dsf_planes_vertex;
    const std::vector<dsf_pool_t>& pools16 = w.file->pools16;
    const unsigned char* list = nullptr;
    unsigned first = 0, end = 0;
    int n = 0;
    if (form == 2) {
        if (!w.has(4)) return dsf_overrun;
        first = w.u16();
        end = w.u16();
        n = first < end ? (int)(end - first) : 0;
        if (int rc = dsf_check_range(w.cur16, first, end, planes)) return rc;
    } else {
        const int size = form == 0 ? 2 : 4;
        if (!w.has(1)) return dsf_overrun;
        n = w.u8();
        if (!w.has((size_t)n * size)) return dsf_overrun;
        list = w.p;
        w.p += (size_t)n * size;
        if (form == 0 && !w.cur16) return dsf_no_pool();
        for (int k = 0; k < n; ++k) {
            const dsf_pool_t* pool = w.cur16;
            unsigned index = DSF_GetU16(list + size * k);
            if (form == 1) {
                unsigned pn = index;
                if (pn >= pools16.size())
                    return dsf_fail(dsf_ErrPoolOutOfRange, cross_msg[type], (int)pn,
                                    (int)pools16.size());
                pool = &pools16[pn];
                index = DSF_GetU16(list + size * k + 2);
            }
            if (int rc = dsf_check_point(pool, index, planes)) return rc;
        }
    }
    if (!(w.bits & dsf_CmdPatches)) return dsf_ErrOK;
    w.cb->BeginPrimitive(type, w.ref);
    for (int k = 0; k < n; ++k) {
        double* pt;
        if (form == 2)
            pt = dsf_point(w.cur16, first + k);
        else if (form == 0)
            pt = dsf_point(w.cur16, DSF_GetU16(list + 2 * k));
        else
            pt = dsf_point(&pools16[DSF_GetU16(list + 4 * k)], DSF_GetU16(list + 4 * k + 2));
        w.cb->AddPatchVertex(pt, w.ref);
    }
    w.cb->EndPrimitive(w.ref);
    w.work += (unsigned)n;
    return dsf_ErrOK;
}

// One command at the cursor: 0, an error code, or dsf_overrun.
static int dsf_command(dsf_walk_t& w)
{
    const int op = w.u8();
    switch (op) {
    case 0:
        return dsf_fail(dsf_ErrBadCommand, "DSF ERROR: We hit the reserved command.");
    case 1: {
        if (!w.has(2)) return dsf_overrun;
        const unsigned n = w.u16();
        const size_t n16 = w.file->pools16.size(), n32 = w.file->pools32.size();
        if (n >= n16 && n >= n32)
            return dsf_fail(dsf_ErrPoolOutOfRange,
                            "DSF ERROR: Pool out of range at pool select.  Desired = %d.  Normal "
                            "pools = %d.  32-bit pools = %d.\n",
                            (int)n, (int)n16, (int)n32);
        w.pool_no = n;
        if (n < n16) w.cur16 = &w.file->pools16[n];
        if (n < n32) w.cur32 = &w.file->pools32[n];
        return dsf_ErrOK;
    }
    case 2:
        if (!w.has(4)) return dsf_overrun;
        w.junction = w.u32();
        return dsf_ErrOK;
    case 3:
        if (!w.has(1)) return dsf_overrun;
        w.def = w.u8();
        return dsf_ErrOK;
    case 4:
        if (!w.has(2)) return dsf_overrun;
        w.def = w.u16();
        return dsf_ErrOK;
    case 5:
        if (!w.has(4)) return dsf_overrun;
        w.def = w.u32();
        return dsf_ErrOK;
    case 6:
        if (!w.has(1)) return dsf_overrun;
        w.subtype = w.u8();
        return dsf_ErrOK;
    case 7:
    case 8:
        return dsf_cmd_objects(w, op);
    case 9:
    case 10:
    case 11:
        return dsf_cmd_chain(w, op);
    case 12:
    case 13:
    case 14:
    case 15:
        return dsf_cmd_polygon(w, op);
    case 16:
    case 17:
    case 18:
        return dsf_cmd_patch(w, op);
    case 32:
    case 33:
    case 34: {
        const size_t size = op == 32 ? 1 : op == 33 ? 2 : 4;
        if (!w.has(size)) return dsf_overrun;
        const size_t len = size == 1 ? w.u8() : size == 2 ? w.u16() : w.u32();
        if (!w.has(len)) return dsf_overrun;
        w.p += len;
        return dsf_ErrOK;
    }
    default:
        if (op >= 23 && op <= 31) return dsf_cmd_primitive(w, op);
        return dsf_fail(dsf_ErrBadCommand, "DSF ERROR: We have an unknown command 0x%02X\n", op);
    }
}

// One pass over CMDS with the command state reset; pass is its number, for
// the share of the read done that the progress callback is given.
static int dsf_walk(const dsf_file_t& f, const XSpan& cmds, DSFCallbacks_t* cb, int bits, void* ref,
                    int pass, dsf_progress_t& progress)
{
    dsf_walk_t w;
    w.file = &f;
    w.cb = cb;
    w.ref = ref;
    w.bits = bits;
    w.p = dsf_u(cmds.begin);
    w.end = dsf_u(cmds.end);
    w.work = progress.work;
    int rc = dsf_ErrOK;
    const double size = (double)(w.end - w.p);
    while (w.p < w.end) {
        rc = dsf_command(w);
        if (rc != dsf_ErrOK) break;
        if (++w.work < progress.next) continue;
        const double walked = size > 0 ? 1.0 - (double)(w.end - w.p) / size : 1.0;
        if (!progress.reach(w.work, progress.pass_done(pass, walked))) {
            rc = dsf_ErrUserCancel;
            break;
        }
    }
    progress.work = w.work;
    if (rc > 0) return rc;
    if ((bits & dsf_CmdPatches) && w.patch_open) cb->EndPatch(ref);
    if (rc == dsf_overrun)
        return dsf_fail(dsf_ErrMisformattedCommandAtom, "DSF ERROR: We overran the command atom.");
    return dsf_ErrOK;
}

// [SECTION] Reading

static void dsf_strings(const XAtomStringTable& t, void (*accept)(const char*, void*), void* ref)
{
    for (const char* s = t.GetFirstString(); s; s = t.GetNextString(s))
        accept(s, ref);
}

int DSFReadMem(const char* start, const char* stop, DSFCallbacks_t* callbacks, const int* passes,
               void* ref)
{
    static const int once[] = {dsf_CmdAll, 0};
    static const char cookie[] = "QVRAEDSF";

    // Frame: cookie and version, the top-level atoms, and a 16-byte trailer.
    if (!start || !stop || stop - start < 28)
        return dsf_fail(dsf_ErrNoAtoms, "DSF ERROR: this file appears to not be atomic.");
    XAtomContainer top(start + 12, stop - 16);
    if (top.begin == top.end)
        return dsf_fail(dsf_ErrNoAtoms, "DSF ERROR: this file appears to not to have any atoms.");
    if (memcmp(start, cookie, 8) != 0)
        return dsf_fail(dsf_ErrBadCookie,
                        "DSF ERROR: We hit a bad cookie.  Expected: '%s', got: "
                        "'%c%c%c%c%c%c%c%c'\n",
                        cookie, start[0], start[1], start[2], start[3], start[4], start[5],
                        start[6], start[7]);
    const int version = (int32_t)DSF_GetU32(dsf_u(start) + 8);
    if (version != 1)
        return dsf_fail(dsf_ErrBadVersion,
                        "DSF ERROR: We hit a bad version.  Expected: %d, got: %d\n", 1, version);

    // The nine required atoms, in this order.
    XAtom head, defn, geod, cmds;
    XAtomStringTable prop, tert, objt, poly, netw;
    struct Need {
        const XSpan* in;
        unsigned long id;
        XAtom* out;
        const char* msg;
    };
    XSpan head_c, defn_c;
    const Need need[] = {
        {&top, dsf_id_HEAD, &head, "DSF ERROR: We are missing the metadata atom."},
        {&top, dsf_id_DEFN, &defn, "DSF ERROR: We are missing the definitions atom."},
        {&top, dsf_id_GEOD, &geod, "DSF ERROR: We are missing the geodata atom."},
        {&top, dsf_id_CMDS, &cmds, "DSF ERROR: We are missing the commands atom."},
        {&head_c, dsf_id_PROP, &prop, "DSF ERROR: We are missing the properties atom."},
        {&defn_c, dsf_id_TERT, &tert, "DSF ERROR: We are missing the terrain types atom."},
        {&defn_c, dsf_id_OBJT, &objt, "DSF ERROR: We are missing the object defs atom."},
        {&defn_c, dsf_id_POLY, &poly, "DSF ERROR: We are missing the polygon defs atom."},
        {&defn_c, dsf_id_NETW, &netw, "DSF ERROR: We are missing the networks atom."},
    };
    for (const Need& n : need) {
        if (!XAtomContainer(*n.in).GetNthAtomOfID(n.id, 0, *n.out))
            return dsf_fail(dsf_ErrMissingAtom, "%s", n.msg);
        if (n.out == &head) head.GetContents(head_c);
        if (n.out == &defn) defn.GetContents(defn_c);
    }

    // Scales and pools, decoded once for every pass.
    XSpan geod_span, cmds_span;
    geod.GetContents(geod_span);
    cmds.GetContents(cmds_span);
    const XAtomContainer geod_c(geod_span);
    dsf_file_t f;
    dsf_progress_t progress(callbacks, ref);
    if (!passes) passes = once;
    for (progress.passes = 0; passes[progress.passes];)
        ++progress.passes;
    {
        XAtomPlanerNumericTable t;
        for (int ok = geod_c.GetFirst(t); ok; ok = t.GetNext(geod_c, t))
            if (t.GetID() == dsf_id_POOL || t.GetID() == dsf_id_PO32)
                progress.pool_points += t.GetArraySize();
    }
    int rc = dsf_read_scales(geod_c, dsf_id_SCAL, f.scal16,
                             "DSF ERROR: We overran our 16-bit scaling atom.");
    if (!rc)
        rc = dsf_read_scales(geod_c, dsf_id_SC32, f.scal32,
                             "DSF ERROR: We overran our 32-bit scaling atom.");
    if (!rc)
        rc = dsf_read_pools<uint16_t>(f, geod_c, dsf_id_POOL, 16, f.scal16, f.pools16, progress);
    if (!rc)
        rc = dsf_read_pools<uint32_t>(f, geod_c, dsf_id_PO32, 32, f.scal32, f.pools32, progress);
    if (rc) return rc;
    if (callbacks->ReleaseBytes) callbacks->ReleaseBytes(geod_span.begin, geod_span.end, ref);

    for (int pass = 0; passes[pass]; ++pass) {
        const int bits = passes[pass];
        if (bits & dsf_CmdProps) {
            for (const char* name = prop.GetFirstString(); name;) {
                const char* value = prop.GetNextString(name);
                if (!value)
                    return dsf_fail(dsf_ErrBadProperties,
                                    "DSF ERROR: We have an odd number of property strings.  The "
                                    "overhanging property is: %s\n",
                                    name);
                callbacks->AcceptProperty(name, value, ref);
                name = prop.GetNextString(value);
            }
        }
        if (bits & dsf_CmdDefs) {
            dsf_strings(tert, callbacks->AcceptTerrainDef, ref);
            dsf_strings(objt, callbacks->AcceptObjectDef, ref);
            dsf_strings(poly, callbacks->AcceptPolygonDef, ref);
            dsf_strings(netw, callbacks->AcceptNetworkDef, ref);
        }
        rc = dsf_walk(f, cmds_span, callbacks, bits, ref, pass, progress);
        if (rc) return rc;
        if (!callbacks->NextPass(pass, ref)) return dsf_ErrUserCancel;
    }
    return dsf_ErrOK;
}

int DSFReadFile(const char* path, DSFCallbacks_t* callbacks, const int* passes, void* ref)
{
    FILE* f = fopen(path, "rb");
    if (!f) return dsf_ErrCouldNotOpenFile;
    long size = -1;
    if (fseek(f, 0, SEEK_END) == 0) size = ftell(f);
    std::vector<char> image;
    bool ok = size >= 0 && fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        try {
            image.resize((size_t)size);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    if (ok) ok = fread(image.data(), 1, image.size(), f) == image.size();
    fclose(f);
    if (!ok) return dsf_ErrCouldNotOpenFile;
    int rc = DSFReadMem(image.data(), image.data() + image.size(), callbacks, passes, ref);
    return rc == dsf_ErrOK ? dsf_ErrOK : dsf_ErrCouldNotOpenFile;
}
