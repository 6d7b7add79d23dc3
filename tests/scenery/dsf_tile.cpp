/*
 * Turns a TestTile into the bytes of a tile and records what the reader makes of them.
 * dsf_tile_image writes the cookie, the version, the nested atoms and a trailer, leaving out the
 * atom named by omit and copying raw command and geodata bytes unchecked, so a test can build
 * broken files. dsf_record hands such an image to DSFReadMem with callbacks that append one line
 * of text for each call to the DsfRecorder behind ref. The code, the calls and the captured output
 * come back together. The small functions at the end build operands for the command bytes.
 */
#include "dsf_tile.h"

#include "scenery/dsf_atoms.h"
#include "scenery/dsf_write.h"

#include "dsf_bytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

// Packs four ASCII letters with the first in the top byte, so "PROP" becomes 0x50524F50.
static uint32_t id_of(const char* letters)
{
    return ((uint32_t)letters[0] << 24) | ((uint32_t)letters[1] << 16) |
           ((uint32_t)letters[2] << 8) | (uint32_t)letters[3];
}

static void write_strings(FILE* f, const char* id, const std::vector<std::string>& strings,
                          const std::string& omit)
{
    if (omit == id) return;
    // An empty list still writes an atom with an empty body; only omit leaves it out. What is
    // written while the writer is in scope forms the body.
    StAtomWriter a(f, (int)id_of(id));
    for (const std::string& s : strings)
        fwrite(s.c_str(), 1, s.size() + 1, f);
}

// Scaling atoms go out first and pools second, matched by their order. A pool with scaled false
// writes none, which moves the scaling atoms of later pools up by one.
static void write_pools(FILE* f, const std::vector<TestPool>& pools, bool wide)
{
    for (const TestPool& p : pools) {
        if (!p.scaled) continue;
        StAtomWriter a(f, wide ? dsf_id_SC32 : dsf_id_SCAL);
        // Without pairs of its own a pool gets one pair of zeros for each plane, and scale 0 makes
        // the reader return the stored numbers unchanged.
        if (p.pairs.empty())
            for (int k = 0; k < p.planes; ++k) {
                WriteFloat32(f, 0.0f);
                WriteFloat32(f, 0.0f);
            }
        for (float x : p.pairs)
            WriteFloat32(f, x);
    }
    for (const TestPool& p : pools) {
        StAtomWriter a(f, wide ? dsf_id_PO32 : dsf_id_POOL);
        int points = p.planes ? (int)(p.values.size() / p.planes) : 0;
        if (wide) {
            std::vector<int32_t> v(p.values.begin(), p.values.end());
            WritePlanarNumericAtomInt(f, p.planes, points, 3, 1, v.data());
        } else {
            std::vector<int16_t> v;
            // The cast keeps the low 16 bits: 0xFFFF is written as -1, which has the same two
            // bytes.
            for (uint32_t x : p.values)
                v.push_back((int16_t)x);
            WritePlanarNumericAtomShort(f, p.planes, points, 2, 1, v.data());
        }
    }
}

std::string dsf_tile_image(const TestTile& t)
{
    return written([&](FILE* f) {
        fwrite("QVRAEDSF", 1, 8, f);
        WriteSInt32(f, t.version);
        // Leaving out HEAD takes PROP with it, while omitting PROP still writes an empty HEAD, so
        // each error can be provoked alone.
        if (t.omit != "HEAD") {
            StAtomWriter head(f, dsf_id_HEAD);
            write_strings(f, "PROP", t.props, t.omit);
        }
        if (t.omit != "DEFN") {
            StAtomWriter defn(f, dsf_id_DEFN);
            write_strings(f, "TERT", t.tert, t.omit);
            write_strings(f, "OBJT", t.objt, t.omit);
            write_strings(f, "POLY", t.poly, t.omit);
            write_strings(f, "NETW", t.netw, t.omit);
        }
        if (t.omit != "GEOD") {
            StAtomWriter geod(f, dsf_id_GEOD);
            write_pools(f, t.pools16, false);
            write_pools(f, t.pools32, true);
            fwrite(t.geod_extra.data(), 1, t.geod_extra.size(), f);
        }
        if (t.omit != "CMDS") {
            StAtomWriter cmds(f, dsf_id_CMDS);
            fwrite(t.cmds.data(), 1, t.cmds.size(), f);
        }
        fwrite("0123456789abcdef", 1, 16, f); // the trailer, never checked
    });
}

// [SECTION] Recording client

static std::string pt(const double* p, int n)
{
    std::string s;
    char b[32];
    for (int i = 0; i < n; ++i) {
        // The longest double at 17 digits takes 24 characters, which with the comma and the NUL
        // fits in 32.
        snprintf(b, sizeof b, "%s%.17g", i ? "," : "", p[i]);
        s += b;
    }
    return s;
}

static DsfRecorder& rec(void* ref)
{
    return *(DsfRecorder*)ref;
}

static void add(void* ref, const std::string& s)
{
    rec(ref).calls.push_back(s);
}

DSFCallbacks_t dsf_recording_callbacks()
{
    DSFCallbacks_t cb;
    // The pass is recorded before the answer is given, so a cancelled pass still appears in the
    // calls. Returning 0 cancels.
    cb.NextPass = [](int pass, void* ref) {
        add(ref, "pass " + std::to_string(pass));
        return pass == rec(ref).cancel_after_pass ? 0 : 1;
    };
    cb.AcceptTerrainDef = [](const char* n, void* ref) { add(ref, std::string("tert ") + n); };
    cb.AcceptObjectDef = [](const char* n, void* ref) { add(ref, std::string("objt ") + n); };
    cb.AcceptPolygonDef = [](const char* n, void* ref) { add(ref, std::string("poly ") + n); };
    cb.AcceptNetworkDef = [](const char* n, void* ref) { add(ref, std::string("netw ") + n); };
    cb.AcceptProperty = [](const char* n, const char* v, void* ref) {
        add(ref, std::string("prop ") + n + "=" + v);
    };
    cb.BeginPatch = [](unsigned d, double nl, double fl, unsigned char flags, int depth,
                       void* ref) {
        char b[128];
        snprintf(b, sizeof b, "patch %u %g %g %u %d", d, nl, fl, flags, depth);
        add(ref, b);
    };
    cb.BeginPrimitive = [](int type, void* ref) { add(ref, "prim " + std::to_string(type)); };
    // Reads five values whatever the patch's depth, so the reader must supply at least five;
    // planes beyond the fifth are not recorded.
    cb.AddPatchVertex = [](double* p, void* ref) { add(ref, "v " + pt(p, 5)); };
    cb.EndPrimitive = [](void* ref) { add(ref, "endprim"); };
    cb.EndPatch = [](void* ref) { add(ref, "endpatch"); };
    cb.AddObject = [](unsigned d, double* p, void* ref) {
        add(ref, "obj " + std::to_string(d) + " " + pt(p, 3));
    };
    cb.BeginSegment = [](unsigned d, unsigned sub, double* p, bool curved, void* ref) {
        add(ref, "seg " + std::to_string(d) + " " + std::to_string(sub) + " " + pt(p, 4) +
                     (curved ? " curved" : ""));
    };
    cb.AddSegmentShapePoint = [](double* p, bool curved, void* ref) {
        add(ref, "shape " + pt(p, 4) + (curved ? " curved" : ""));
    };
    cb.EndSegment = [](double* p, bool curved, void* ref) {
        add(ref, "endseg " + pt(p, 4) + (curved ? " curved" : ""));
    };
    cb.BeginPolygon = [](unsigned d, unsigned short param, int depth, void* ref) {
        add(ref, "polygon " + std::to_string(d) + " " + std::to_string(param) + " " +
                     std::to_string(depth));
    };
    cb.BeginPolygonWinding = [](void* ref) { add(ref, "wind"); };
    cb.AddPolygonPoint = [](double* p, void* ref) { add(ref, "pt " + pt(p, 2)); };
    cb.EndPolygonWinding = [](void* ref) { add(ref, "endwind"); };
    cb.EndPolygon = [](void* ref) { add(ref, "endpolygon"); };
    return cb;
}

DsfRecord dsf_record(const std::string& image, const int* passes, int cancel_after_pass)
{
    // The copy matters: a std::string keeps a NUL behind its last byte, which would hide a read
    // one past the end.
    std::vector<char> buf(image.begin(), image.end());
    DSFCallbacks_t cb = dsf_recording_callbacks();
    DsfRecorder r;
    r.cancel_after_pass = cancel_after_pass;
    DsfRecord out;
    // Google Test allows one stdout capture at a time, so dsf_record must not be called while
    // another is open.
    testing::internal::CaptureStdout();
    out.code = DSFReadMem(buf.data(), buf.data() + buf.size(), &cb, passes, &r);
    out.printed = testing::internal::GetCapturedStdout();
    out.calls = r.calls;
    return out;
}

// [SECTION] Command bytes

std::string op(int code)
{
    return std::string(1, (char)code);
}
std::string u8(int v)
{
    return std::string(1, (char)v);
}
std::string u16(unsigned v)
{
    // Only the low 16 bits survive: 70000 would become 4464, so larger values need u32.
    return le16((uint16_t)v);
}
std::string u32(uint32_t v)
{
    return le32(v);
}
