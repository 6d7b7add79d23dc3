// The big generated tile of the speed benchmarks, read back whole: its
// terrain triangles, its objects (more than one pool holds) where they were
// put, its polygons and roads.
#include "scenery/dsf_atoms.h"
#include "scenery/dsf_read.h"

#include "big_tile.h"
#include "dsf_idle_client.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace
{

struct BigTileCount {
    int triangles = 0, objects = 0, polygons = 0, segments = 0;
    int prim_type = 0, prim_vertices = 0;
    std::vector<double> object_points; // lon, lat per object
};

DSFCallbacks_t counting_callbacks()
{
    DSFCallbacks_t cb = dsf_idle_callbacks();
    cb.BeginPrimitive = [](int type, void* ref) {
        BigTileCount* c = static_cast<BigTileCount*>(ref);
        c->prim_type = type;
        c->prim_vertices = 0;
    };
    cb.AddPatchVertex = [](double*, void* ref) {
        ++static_cast<BigTileCount*>(ref)->prim_vertices;
    };
    cb.EndPrimitive = [](void* ref) {
        BigTileCount* c = static_cast<BigTileCount*>(ref);
        c->triangles += c->prim_type == 0 ? c->prim_vertices / 3 : c->prim_vertices - 2;
    };
    cb.AddObject = [](unsigned, double* p, void* ref) {
        BigTileCount* c = static_cast<BigTileCount*>(ref);
        ++c->objects;
        c->object_points.insert(c->object_points.end(), {p[0], p[1]});
    };
    cb.BeginSegment = [](unsigned, unsigned, double*, bool, void* ref) {
        ++static_cast<BigTileCount*>(ref)->segments;
    };
    cb.BeginPolygon = [](unsigned, unsigned short, int, void* ref) {
        ++static_cast<BigTileCount*>(ref)->polygons;
    };
    return cb;
}

} // namespace

TEST(BigTile, ReadsBackWhole)
{
    TempDir dir;
    DSF_BigTileCounts n = DSF_BigTileCountsFor(8);
    n.objects = 65535 + 2; // into a second object pool
    const DSF_ComposeTile tile = DSF_BigTile(34, -118, n);
    const std::string path = dir.path() + "big.dsf";
    ASSERT_EQ(DSF_ComposeFile(path, tile), 1);

    BigTileCount c;
    DSFCallbacks_t cb = counting_callbacks();
    ASSERT_EQ(DSFReadFile(path.c_str(), &cb, nullptr, &c), 0);
    EXPECT_EQ(c.triangles, 2 * 8 * 8);
    EXPECT_EQ(c.polygons, n.polygons);
    EXPECT_EQ(c.segments, n.roads); // a road is one segment between its junctions
    ASSERT_EQ(c.objects, n.objects);
    // Every object where it was put, to the step of its pool's scale.
    const double step = 1.0 / 65535.0;
    for (int i = 0; i < n.objects; ++i) {
        ASSERT_NEAR(c.object_points[2 * i], tile.placed[i].lon, step) << "object " << i;
        ASSERT_NEAR(c.object_points[2 * i + 1], tile.placed[i].lat, step) << "object " << i;
    }
}

// Every terrain triangle as its three points (all values of each), in the
// order the reader gives them, and the pools of the tile.
struct TileTriangles {
    std::vector<double> triangles;
    std::vector<int> planes;  // of each value
    std::vector<double> prim; // the open primitive's points
    int type = 0, depth = 0;
};

TileTriangles read_triangles(const std::string& path)
{
    DSFCallbacks_t cb = dsf_idle_callbacks();
    cb.BeginPatch = [](unsigned, double, double, unsigned char, int depth, void* ref) {
        static_cast<TileTriangles*>(ref)->depth = depth;
    };
    cb.BeginPrimitive = [](int type, void* ref) {
        TileTriangles* t = static_cast<TileTriangles*>(ref);
        t->type = type;
        t->prim.clear();
    };
    cb.AddPatchVertex = [](double* p, void* ref) {
        TileTriangles* t = static_cast<TileTriangles*>(ref);
        t->prim.insert(t->prim.end(), p, p + t->depth);
    };
    cb.EndPrimitive = [](void* ref) {
        TileTriangles* t = static_cast<TileTriangles*>(ref);
        const int n = (int)t->prim.size() / t->depth;
        auto put = [t](int i) {
            t->triangles.insert(t->triangles.end(), &t->prim[(size_t)i * t->depth],
                                &t->prim[(size_t)(i + 1) * t->depth]);
            for (int k = 0; k < t->depth; ++k)
                t->planes.push_back(k);
        };
        for (int k = 0; t->type == 0 && 3 * k + 2 < n; ++k)
            for (int i : {3 * k, 3 * k + 1, 3 * k + 2})
                put(i);
        for (int k = 0; t->type == 1 && k + 2 < n; ++k)
            for (int i : {k, k % 2 ? k + 2 : k + 1, k % 2 ? k + 1 : k + 2})
                put(i);
    };
    TileTriangles t;
    EXPECT_EQ(DSFReadFile(path.c_str(), &cb, nullptr, &t), 0);
    return t;
}

// The shared layout holds the same triangles, wound the same way (each value
// to the step of its pool's scale), in far fewer pools.
TEST(BigTile, TheSharedLayoutHoldsTheSameTriangles)
{
    TempDir dir;
    const DSF_BigTileCounts n = DSF_BigTileCountsFor(16);
    const std::string runs = dir.path() + "runs.dsf", shared = dir.path() + "shared.dsf";
    ASSERT_EQ(DSF_ComposeFile(runs, DSF_BigTile(34, -118, n, dsf_big_runs)), 1);
    ASSERT_EQ(DSF_ComposeFile(shared, DSF_BigTile(34, -118, n, dsf_big_shared)), 1);
    const TileTriangles a = read_triangles(runs), b = read_triangles(shared);
    // Per row: 8 water triangles of depth 5, 24 land ones of depth 7.
    ASSERT_EQ(a.triangles.size(), (size_t)16 * (8 * 3 * 5 + 24 * 3 * 7));
    ASSERT_EQ(a.planes, b.planes);
    // A step of 1/65535 of each plane's range: longitude and latitude (a
    // degree), elevation (up to 230 m), the normal's x and z, the texture
    // coordinates (up to 8 repeats).
    const double step[7] = {1.6e-5, 1.6e-5, 3.6e-3, 3.1e-5, 3.1e-5, 1.3e-4, 1.6e-5};
    for (size_t i = 0; i < a.triangles.size(); ++i)
        ASSERT_NEAR(a.triangles[i], b.triangles[i], step[a.planes[i]]) << "value " << i;

    // Pools: one per patch and polygon against one per depth of each.
    auto pools = [](const std::string& path) {
        const std::string bytes = TempDir::read(path);
        XSpan geod;
        XAtom a;
        XAtomContainer top(bytes.data() + 12, bytes.data() + bytes.size() - 16);
        EXPECT_TRUE(top.GetNthAtomOfID(dsf_id_GEOD, 0, a));
        a.GetContents(geod);
        return XAtomContainer(geod).CountAtomsOfID(dsf_id_POOL);
    };
    EXPECT_EQ(pools(runs), 3 * 16 + 1 + n.polygons);
    EXPECT_EQ(pools(shared), 2 + 1 + 1); // water, land; objects; polygons
}

// Each size carries the largest tile's density of everything.
TEST(BigTile, CountsScaleWithTheArea)
{
    const DSF_BigTileCounts big = DSF_BigTileCountsFor(dsf_big_tile_cells);
    EXPECT_EQ(big.objects, 131072);
    EXPECT_EQ(big.polygons, 8192);
    EXPECT_EQ(big.roads, 1024);
    const DSF_BigTileCounts quarter = DSF_BigTileCountsFor(dsf_big_tile_cells / 2);
    EXPECT_EQ(quarter.cells, dsf_big_tile_cells / 2);
    EXPECT_EQ(quarter.objects * 4, big.objects);
    EXPECT_EQ(quarter.roads * 4, big.roads);
    EXPECT_EQ(DSF_BigTileCountsFor(1).roads, 1);
}

// Progress by work done: a line each time the walk has done a step more of
// commands and points, in both passes, with the share done rising to 1; a
// line that answers 0 ends the read there.
TEST(BigTile, ProgressLinesFollowTheWorkDone)
{
    TempDir dir;
    const std::string path = dir.path() + "big.dsf";
    ASSERT_EQ(DSF_ComposeFile(path, DSF_BigTile(34, -118, DSF_BigTileCountsFor(32))), 1);
    std::vector<char> image;
    {
        FILE* f = fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        char buf[65536];
        for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;)
            image.insert(image.end(), buf, buf + n);
        fclose(f);
    }
    struct progress_count {
        BigTileCount count;
        std::vector<float> done;
        size_t cancel_at = 0; // the line that answers 0 (0: none)
        int vertices_at_cancel = 0;
    };
    auto read = [&](unsigned long long step, size_t cancel_at, progress_count* p) {
        DSFCallbacks_t cb = counting_callbacks();
        cb.ProgressStep = step;
        cb.Progress = [](float done, unsigned long long, void* ref) {
            progress_count* p = static_cast<progress_count*>(ref);
            p->done.push_back(done);
            if (p->done.size() != p->cancel_at) return 1;
            p->vertices_at_cancel = p->count.triangles;
            return 0;
        };
        p->cancel_at = cancel_at;
        static const int two_passes[] = {dsf_CmdAll, dsf_CmdAll, 0};
        return DSFReadMem(image.data(), image.data() + image.size(), &cb, two_passes, p);
    };
    // 32 rows of a strip of 66 points and the objects, polygons and roads.
    progress_count fine, coarse;
    ASSERT_EQ(read(500, 0, &fine), dsf_ErrOK);
    ASSERT_EQ(read(1000, 0, &coarse), dsf_ErrOK);
    EXPECT_GE(fine.done.size(), 2 * 2 * 32 * 66 / 500 / 2);
    EXPECT_NEAR((double)fine.done.size() / coarse.done.size(), 2.0, 0.35);
    for (size_t i = 1; i < fine.done.size(); ++i)
        EXPECT_LE(fine.done[i - 1], fine.done[i]);
    EXPECT_GT(fine.done.front(), 0.0f);
    EXPECT_LE(fine.done.back(), 1.0f);
    EXPECT_GT(fine.done.back(), 0.5f) << "no line in the second pass";

    // Cancelled at the third line: nothing is delivered after it.
    progress_count cut;
    EXPECT_EQ(read(500, 3, &cut), dsf_ErrUserCancel);
    EXPECT_EQ(cut.done.size(), 3u);
    EXPECT_EQ(cut.count.triangles, cut.vertices_at_cancel);
}

// Lines by the work done, not by the last line: one at each multiple of the
// step, from the pools' decoding (before the first pass begins) through
// both passes, and each given the work done as the first pool or command
// that reaches its multiple ends. The work is read off a read at a step of 1
// (a line at every unit); a step of all the work gives one line and one more
// gives none.
TEST(BigTile, ProgressLinesComeAtEachMultipleOfTheStep)
{
    TempDir dir;
    const std::string path = dir.path() + "big.dsf";
    ASSERT_EQ(DSF_ComposeFile(path, DSF_BigTile(34, -118, DSF_BigTileCountsFor(32))), 1);
    const std::string image = TempDir::read(path);
    struct lines_seen {
        std::vector<unsigned long long> work; // at each line
        size_t before_passes = 0;             // lines before the first pass began
        bool passes_begun = false;
    };
    auto read = [&image](unsigned long long step) {
        DSFCallbacks_t cb = dsf_idle_callbacks();
        cb.ProgressStep = step;
        cb.Progress = [](float, unsigned long long work, void* ref) {
            static_cast<lines_seen*>(ref)->work.push_back(work);
            return 1;
        };
        cb.AcceptProperty = [](const char*, const char*, void* ref) {
            lines_seen* seen = static_cast<lines_seen*>(ref);
            if (!seen->passes_begun) seen->before_passes = seen->work.size();
            seen->passes_begun = true;
        };
        lines_seen seen;
        static const int two_passes[] = {dsf_CmdAll, dsf_CmdAll, 0};
        EXPECT_EQ(DSFReadMem(image.data(), image.data() + image.size(), &cb, two_passes, &seen),
                  dsf_ErrOK);
        return seen;
    };
    // At a step of 1, line k is the k-th unit's: the work done when the pool
    // or command that holds it ends. The pools hold 32 strips of 66 points.
    const lines_seen unit = read(1);
    ASSERT_FALSE(unit.work.empty());
    const unsigned long long work = unit.work.back();
    ASSERT_EQ(unit.work.size(), work);
    EXPECT_GE(unit.before_passes, 32u * 66) << "no line while the pools decode";
    ASSERT_GT(work, unit.before_passes + 2 * 32 * 66); // and both passes' strips
    for (unsigned long long step : {97ull, 500ull, 1000ull, work - 1, work, work + 1}) {
        SCOPED_TRACE(step);
        const std::vector<unsigned long long> lines = read(step).work;
        ASSERT_EQ(lines.size(), work / step);
        for (size_t k = 1; k <= lines.size(); ++k)
            ASSERT_EQ(lines[k - 1], unit.work[k * step - 1]) << "line " << k;
    }
}
