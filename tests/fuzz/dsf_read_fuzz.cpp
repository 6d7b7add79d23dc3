// Fuzz target of the DSF command-stream reader: the bytes are a tile image
// read by DSFReadMem in two passes into a client that touches every plane
// the reader promises of each point (3 for objects, 4 for chains, the patch's
// depth and at least 5 for patch vertices, the polygon's depth), so that a
// sanitizer sees any read outside the image or the pools. Writes nothing.
#include "scenery/dsf_read.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{

struct FuzzClient {
    double sum = 0.0;
    long calls = 0;
    int patch_depth = 0;
    int polygon_depth = 0;
};

FuzzClient& client(void* ref)
{
    return *(FuzzClient*)ref;
}

void touch(void* ref, const double* p, int n)
{
    FuzzClient& c = client(ref);
    for (int i = 0; i < n; ++i)
        c.sum += p[i];
    ++c.calls;
}

void name(const char* s, void* ref)
{
    while (*s)
        client(ref).sum += *s++;
}

DSFCallbacks_t fuzz_callbacks()
{
    DSFCallbacks_t cb;
    cb.NextPass = [](int, void* ref) {
        ++client(ref).calls;
        return 1;
    };
    cb.AcceptTerrainDef = name;
    cb.AcceptObjectDef = name;
    cb.AcceptPolygonDef = name;
    cb.AcceptNetworkDef = name;
    cb.AcceptProperty = [](const char* n, const char* v, void* ref) {
        name(n, ref);
        name(v, ref);
    };
    cb.BeginPatch = [](unsigned, double, double, unsigned char, int depth, void* ref) {
        client(ref).patch_depth = depth;
    };
    cb.BeginPrimitive = [](int, void* ref) { ++client(ref).calls; };
    cb.AddPatchVertex = [](double* p, void* ref) {
        int d = client(ref).patch_depth;
        touch(ref, p, d > 5 ? d : 5);
    };
    cb.EndPrimitive = [](void* ref) { ++client(ref).calls; };
    cb.EndPatch = [](void* ref) { ++client(ref).calls; };
    cb.AddObject = [](unsigned, double* p, void* ref) { touch(ref, p, 3); };
    cb.BeginSegment = [](unsigned, unsigned, double* p, bool, void* ref) { touch(ref, p, 4); };
    cb.AddSegmentShapePoint = [](double* p, bool, void* ref) { touch(ref, p, 4); };
    cb.EndSegment = [](double* p, bool, void* ref) { touch(ref, p, 4); };
    cb.BeginPolygon = [](unsigned, unsigned short, int depth, void* ref) {
        client(ref).polygon_depth = depth;
    };
    cb.BeginPolygonWinding = [](void* ref) { ++client(ref).calls; };
    cb.AddPolygonPoint = [](double* p, void* ref) { touch(ref, p, client(ref).polygon_depth); };
    cb.EndPolygonWinding = [](void* ref) { ++client(ref).calls; };
    cb.EndPolygon = [](void* ref) { ++client(ref).calls; };
    return cb;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A buffer of exactly the input's size, so that a read past it is caught.
    std::vector<char> image(data, data + size);
    static const int passes[] = {dsf_CmdProps | dsf_CmdDefs, dsf_CmdAll, 0};
    DSFCallbacks_t cb = fuzz_callbacks();
    FuzzClient c;
    DSFReadMem(image.data(), image.data() + image.size(), &cb, passes, &c);
    return 0;
}
