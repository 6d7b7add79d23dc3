// The big generated tile of the speed benchmarks, read back whole: its
// terrain triangles, its objects (more than one pool holds) where they were
// put, its polygons and roads.
#include "scenery/dsf_read.h"

#include "big_tile.h"
#include "dsf_idle_client.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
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
