// Reading a large DSF tile (full 16-bit pools of terrain, a full 32-bit pool
// of network points, every point placed by commands) with callbacks that do
// nothing, beside a plain read of the same file's bytes.
#include "scenery/dsf_atoms.h"
#include "scenery/dsf_read.h"
#include "scenery/dsf_write.h"

#include "dsf_idle_client.h"

#include <benchmark/benchmark.h>

#include <ftw.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Writes one synthetic tile to a temporary folder during static initialisation, then times two
// ways of reading it back. BenchTile has DSF_ReplaceFile run compose_tile, which emits header,
// atoms and trailer in file order, and keeps the resulting path. Both benchmarks take that path
// from the shared bench_tile and give up with an error if it is empty. Each reports throughput
// from the same file size, so their byte rates compare directly.
static const int bench_pools = 4;
// The largest count a 16-bit end index can hold: the commands write it as a uint16_t, and 65536
// would wrap to 0.
static const int bench_points = 65535;
static const int bench_planes = 5;

// The + 1 writes the terminating zero as well, which is what ends the string inside its atom.
static void write_strings(FILE* f, int id, const char* s)
{
    StAtomWriter a(f, id);
    fwrite(s, 1, strlen(s) + 1, f);
}

static void compose_tile(FILE* f, void*)
{
    fwrite("QVRAEDSF", 1, 8, f);
    WriteSInt32(f, 1);
    {
        // Block scope sets the nesting of atoms: prop is destroyed before head, so PROP ends
        // inside HEAD, and both end before DEFN starts.
        StAtomWriter head(f, dsf_id_HEAD);
        StAtomWriter prop(f, dsf_id_PROP);
        // The literal is split before 34 because "\034" would be read as a single octal escape.
        // sizeof then counts the last string's terminating zero too.
        static const char props[] = "sim/west\0-118\0sim/south\0"
                                    "34";
        fwrite(props, 1, sizeof props, f);
    }
    {
        StAtomWriter defn(f, dsf_id_DEFN);
        write_strings(f, dsf_id_TERT, "terrain/grass.ter");
        write_strings(f, dsf_id_OBJT, "objects/tower.obj");
        write_strings(f, dsf_id_POLY, "polygons/field.pol");
        write_strings(f, dsf_id_NETW, "roads.net");
    }
    {
        StAtomWriter geod(f, dsf_id_GEOD);
        // Terrain: a smooth grid of longitudes, latitudes, elevations and
        // normals, stored as run-length differences like real tiles.
        std::vector<int16_t> v((size_t)bench_points * bench_planes);
        for (int p = 0; p < bench_pools; ++p) {
            for (int i = 0; i < bench_points; ++i) {
                // Values are stored point by point, five together, so the stride must stay equal
                // to the plane count passed to the writer.
                int16_t* pt = &v[(size_t)i * bench_planes];
                // 255 * 257 is 65535, so the 256 columns spread over the full 16-bit range; the
                // cast keeps the low 16 bits, and columns from 128 up are stored as negative
                // numbers.
                pt[0] = (int16_t)(i % 256 * 257);
                pt[1] = (int16_t)(i / 256 * 257);
                pt[2] = (int16_t)((i * 7 + p * 13) % 4000);
                pt[3] = (int16_t)(i % 50);
                pt[4] = (int16_t)(i % 31);
            }
            {
                // This inner block ends SCAL before POOL begins, making them siblings in GEOD, one
                // pair per pool.
                StAtomWriter scal(f, dsf_id_SCAL);
                for (int k = 0; k < bench_planes; ++k) {
                    // Each plane gets a multiplier and then an offset. The first two planes start
                    // from -118 and 34, matching the west and south properties.
                    WriteFloat32(f, k < 2 ? 0.25f : 1.0f);
                    WriteFloat32(f, k == 0 ? -118.0f : k == 1 ? 34.0f : 0.0f);
                }
            }
            StAtomWriter pool(f, dsf_id_POOL);
            WritePlanarNumericAtomShort(f, bench_planes, bench_points, 3, 1, v.data());
        }
        std::vector<int32_t> n((size_t)bench_points * 4);
        for (int i = 0; i < bench_points; ++i) {
            // Unsigned arithmetic avoids signed overflow: from i = 32768 on, the product no longer
            // fits in an int32_t.
            n[(size_t)i * 4 + 0] = (int32_t)((uint32_t)i * 65536u);
            n[(size_t)i * 4 + 1] = (int32_t)((uint32_t)i * 32768u);
            n[(size_t)i * 4 + 2] = 100;
            n[(size_t)i * 4 + 3] = i % 8 == 0 ? i : 0; // a junction every eighth point
        }
        {
            StAtomWriter scal(f, dsf_id_SC32);
            for (int k = 0; k < 4; ++k) {
                // The fourth plane holds junction numbers, not a coordinate, so its multiplier is
                // 0 where the others have 1.
                WriteFloat32(f, k < 3 ? 1.0f : 0.0f);
                WriteFloat32(f, 0.0f);
            }
        }
        StAtomWriter pool(f, dsf_id_PO32);
        WritePlanarNumericAtomInt(f, 4, bench_points, 3, 1, n.data());
    }
    {
        StAtomWriter cmds(f, dsf_id_CMDS);
        for (int p = 0; p < bench_pools; ++p) {
            WriteUInt8(f, 1);
            WriteUInt16(f, (uint16_t)p);
            WriteUInt8(f, 3);
            WriteUInt8(f, 0);
            WriteUInt8(f, 16);
            // Triangles of 255 points each, by range, then every point once more
            // as a strip of an index list.
            for (int first = 0; first + 255 <= bench_points; first += 255) {
                WriteUInt8(f, 25);
                WriteUInt16(f, (uint16_t)first);
                // The end index is one past the last point; the final batch runs from 65280 to
                // 65535.
                WriteUInt16(f, (uint16_t)(first + 255));
                WriteUInt8(f, 26);
                WriteUInt8(f, 255);
                for (int i = 0; i < 255; ++i)
                    WriteUInt16(f, (uint16_t)(first + i));
            }
            WriteUInt8(f, 8);
            WriteUInt16(f, 0);
            WriteUInt16(f, (uint16_t)bench_points);
        }
        WriteUInt8(f, 1);
        WriteUInt16(f, 0);
        WriteUInt8(f, 2);
        WriteUInt32(f, 0);
        // Neighbouring ranges share a point: 0 to 257 ends on point 256, where the next range
        // starts. That point is a multiple of 8 and so carries a junction number.
        for (int first = 0; first + 256 <= bench_points; first += 256) {
            WriteUInt8(f, 10);
            WriteUInt16(f, (uint16_t)first);
            WriteUInt16(f, (uint16_t)(first + 257 <= bench_points ? first + 257 : first + 256));
        }
    }
    // The text is exactly 16 characters, so its terminating zero stays out of the file.
    fwrite("trailer 16 bytes", 1, 16, f); // never checked by readers
}

// A nonzero result from remove is passed back to nftw, which stops the walk there.
static int remove_entry(const char* p, const struct stat*, int, struct FTW*)
{
    return remove(p);
}

// The generated tile in a temporary folder of its own, for the whole run.
struct BenchTile {
    // An empty dir means there is no folder to delete; an empty path means there is no tile to
    // read.
    std::string dir, path;
    BenchTile()
    {
        dir = "/tmp/veldmark-bench-XXXXXX";
        // mkdtemp replaces the X characters in place, so it needs the string's own writable
        // buffer.
        if (!mkdtemp(&dir[0])) {
            // Clearing dir keeps the destructor from walking a folder that was never created.
            dir.clear();
            return;
        }
        path = dir + "/+30-120/+34-118.dsf";
        mkdir((dir + "/+30-120").c_str(), 0755);
        // Only path is cleared on failure; dir stays set so the destructor still removes the
        // folder.
        if (!DSF_ReplaceFile(path.c_str(), compose_tile, nullptr)) path.clear();
    }
    ~BenchTile()
    {
        // FTW_DEPTH visits contents before their folder, since remove fails on a folder that is
        // not empty. FTW_PHYS keeps the walk from following symbolic links.
        if (!dir.empty()) nftw(dir.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
    }
};

static BenchTile bench_tile;

static long file_size(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (long)st.st_size : 0;
}

// The reader over the file: read whole, pools decoded, two passes walked.
static void BM_DSFReadFile(benchmark::State& state)
{
    if (bench_tile.path.empty()) {
        state.SkipWithError("the tile could not be written");
        return;
    }
    // The list ends at the 0. The first pass asks for properties and definitions only, the second
    // for everything.
    static const int passes[] = {dsf_CmdProps | dsf_CmdDefs, dsf_CmdAll, 0};
    DSFCallbacks_t cb = dsf_idle_callbacks();
    for (auto _ : state) {
        int rc = DSFReadFile(bench_tile.path.c_str(), &cb, passes, nullptr);
        if (rc != 0) {
            state.SkipWithError("the tile did not read");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * file_size(bench_tile.path));
}
BENCHMARK(BM_DSFReadFile)->Unit(benchmark::kMillisecond);

// The same bytes read whole with nothing done to them.
static void BM_PlainRead(benchmark::State& state)
{
    if (bench_tile.path.empty()) {
        state.SkipWithError("the tile could not be written");
        return;
    }
    // Declared outside the loop so its storage is reused; after the first iteration, resize has
    // nothing to allocate.
    std::vector<char> buf;
    for (auto _ : state) {
        FILE* f = fopen(bench_tile.path.c_str(), "rb");
        if (!f) {
            state.SkipWithError("the tile could not be opened");
            break;
        }
        fseek(f, 0, SEEK_END);
        buf.resize((size_t)ftell(f));
        fseek(f, 0, SEEK_SET);
        // Consuming the byte count, together with ClobberMemory below, keeps the compiler from
        // treating the read as unused work.
        benchmark::DoNotOptimize(fread(buf.data(), 1, buf.size(), f));
        fclose(f);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * file_size(bench_tile.path));
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
