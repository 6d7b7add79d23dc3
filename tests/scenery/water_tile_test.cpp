// The default water tile of degree (0, 0) with the reference point at its
// centre: its layer, lists and triangles, the edge records of its border
// vertices, the curvature of its surface, and height queries over it.

#include "scenery/water_tile.h"

#include "engine/atmosphere.h"
#include "engine/degree.h"
#include "engine/geoid.h"
#include "engine/graphstate_water.h"
#include "engine/layer.h"
#include "engine/region.h"
#include "engine/yter.h"
#include "foundation/globals.h"
#include "gfx/display_list.h"
#include "gfx/extensions.h"

#include "test_region.h"
#include "test_support.h"
#include "tile_edges.h"
#include "tile_reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{

class WaterTile : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.ok());
        glExt.init_extensions();
        reference.reset(new ScopedTileReference(0, 0));
        deg = new REN_degree;
        master_region.add_degree(deg);
    }
    void TearDown() override
    {
        test_region_clear();
        reference.reset();
    }
    // Every vertex (x, y, z, nx, ny, nz) of every list, and the list count.
    std::vector<float> vertices(REN_layer* layer, int* lists, int* triangles)
    {
        struct acc {
            std::vector<float> v;
            int lists = 0, triangles = 0;
        } a;
        // As the degree's completion does: the group's storage is finalised.
        if (layer->group) layer->group = xdl_finalize_group(layer->group);
        xdl_map_groups();
        layer->patches.iterate_all(
            [](REN_bucket_item* first, void* ref) {
                acc* a = static_cast<acc*>(ref);
                for (REN_bucket_item* i = first; i; i = i->next) {
                    xdl* l = static_cast<scene_patch_struct*>(i)->list;
                    const float *xyz, *nrm;
                    int n = 0, ni = 0, stride = 0;
                    xdl_get_data(l, &xyz, &nrm, nullptr, nullptr, nullptr, nullptr, &n, &ni,
                                 &stride);
                    ++a->lists;
                    a->triangles += ni / 3;
                    for (int k = 0; k < n; ++k)
                        for (int c = 0; c < 3; ++c)
                            a->v.push_back(xyz[k * stride + c]);
                    for (int k = 0; k < n; ++k)
                        for (int c = 0; c < 3; ++c)
                            a->v.push_back(nrm[k * stride + c]);
                }
            },
            &a);
        xdl_unmap_groups();
        *lists = a.lists;
        *triangles = a.triangles;
        return a.v;
    }
    TestGLContext gl;
    REN_degree* deg = nullptr;
    std::unique_ptr<ScopedTileReference> reference;
};

} // namespace

TEST_F(WaterTile, EightyListsOf32TrianglesInLayer5)
{
    make_DEF_file(0, 0, deg);
    ASSERT_NE(deg->layers, nullptr);
    EXPECT_EQ(deg->layers->next, nullptr);
    EXPECT_EQ(deg->layers->number, 5);
    EXPECT_EQ(deg->layers->state->get_type(), REN_graphstate_water().get_type());
    int lists = 0, triangles = 0;
    vertices(deg->layers, &lists, &triangles);
    EXPECT_EQ(lists, 80);
    EXPECT_EQ(triangles, 2560);
}

TEST_F(WaterTile, BorderVerticesGoToTheirEdges)
{
    make_DEF_file(0, 0, deg);
    // Keyed by longitude on the north and south edges, by latitude on the
    // west and east ones: one key per grid point of the edge.
    EXPECT_EQ(deg->edges[dir_north].size(), 33u);
    EXPECT_EQ(deg->edges[dir_south].size(), 33u);
    EXPECT_EQ(deg->edges[dir_west].size(), 41u);
    EXPECT_EQ(deg->edges[dir_east].size(), 41u);
    // The corners are on two edges each.
    EXPECT_EQ(deg->edges[dir_north].count(1.0f), 1u);
    EXPECT_EQ(deg->edges[dir_east].count(1.0f), 1u);
    EXPECT_EQ(deg->edges[dir_south].count(0.0f), 1u);
    EXPECT_EQ(deg->edges[dir_west].count(0.0f), 1u);
    for (int d : {dir_north_west, dir_north_east, dir_south_east, dir_south_west})
        EXPECT_TRUE(deg->edges[d].empty()) << d;
    // Each point lies on its side of the degree, at its key.
    expect_edges_on_the_border(*deg, 0, 0);
}

TEST_F(WaterTile, NeighboursShareTheirSidesPoints)
{
    make_DEF_file(0, 0, deg);
    const struct {
        int lat, lon, towards_first;
    } neighbours[] = {{0, 1, dir_west}, {1, 0, dir_south}, {-1, 0, dir_north}, {0, -1, dir_east}};
    for (const auto& n : neighbours) {
        SCOPED_TRACE(testing::Message() << n.lat << "," << n.lon);
        REN_degree* next = new REN_degree;
        next->lat = n.lat;
        next->lon = n.lon;
        master_region.add_degree(next);
        make_DEF_file(n.lat, n.lon, next);
        expect_edges_on_the_border(*next, n.lat, n.lon);
        expect_no_seam(*deg, *next, n.towards_first);
    }
}

TEST_F(WaterTile, SurfaceCurvesAwayFromTheReferencePoint)
{
    make_DEF_file(0, 0, deg);
    int lists = 0, triangles = 0;
    const std::vector<float> v = vertices(deg->layers, &lists, &triangles);
    ASSERT_FALSE(v.empty());
    int at_reference = 0;
    // Lists alternate blocks of positions and normals, equally long; walk
    // them back from the flat vector: each list of n vertices is 3n
    // positions then 3n normals.
    size_t i = 0;
    while (i < v.size()) {
        const size_t n = 96; // vertices of one list
        for (size_t k = 0; k < n; ++k) {
            const float* p = &v[i + 3 * k];
            const float* nrm = &v[i + 3 * n + 3 * k];
            if (std::fabs(p[0]) < 0.01f && std::fabs(p[2]) < 0.01f) {
                ++at_reference;
                EXPECT_NEAR(p[1], 0.0f, 0.01f);
                EXPECT_NEAR(nrm[0], 0.0f, 1e-6f);
                EXPECT_NEAR(nrm[1], 1.0f, 1e-6f);
                EXPECT_NEAR(nrm[2], 0.0f, 1e-6f);
            } else {
                EXPECT_LT(p[1], 0.0f) << p[0] << " " << p[2];
            }
        }
        i += 6 * n;
    }
    EXPECT_GT(at_reference, 0);
}

TEST_F(WaterTile, HeightQueriesFindWater)
{
    make_DEF_file(0, 0, deg);
    const float points[][2] = {
        {0, 0}, {-50000, -50000}, {50000, 50000}, {-55000, 55000}, {1234, -4321}};
    for (const auto& p : points) {
        yter.clear_all_checkers();
        yter.ret_ter_y_full(0, p[0], p[1], yter_checker_plane);
        EXPECT_EQ(yter.get_surface_for_find(yter_checker_plane), water_surface)
            << p[0] << " " << p[1];
        EXPECT_TRUE(yter.did_find_succeed(yter_checker_plane)) << p[0] << " " << p[1];
    }
}

TEST_F(WaterTile, AnOverlaysTreesKeepTheirBoxAndTakeTheWater)
{
    // An overlay filed terrain first, its trees over the whole degree (a
    // reset of a tree that holds something would be fatal).
    const float b = 60000;
    deg->cull.reset(7, -b, -100, -b, b, 10, b);
    deg->terrain_tree.reset(10, -b, -100, -b, b, 10, b);
    deg->hard_tree.reset(10, -b, -100, -b, b, 10, b);
    const float box[6] = {-10, 10, -10, 10, -10, 10};
    for (int k = 0; k < 6; ++k)
        deg->box[k] = box[k];
    float tri[9] = {-5, 0, -5, -5, 0, 5, 5, 0, 5};
    deg->terrain_tree.add_tri(tri, 3, 5);
    make_DEF_file(0, 0, deg);
    EXPECT_EQ(deg->cull.x_min, -b);
    EXPECT_EQ(deg->terrain_tree.tri_count, 2561);
    // The degree's box takes the water's in.
    EXPECT_LT(deg->box[0], -50000);
    EXPECT_GT(deg->box[1], 50000);
    EXPECT_LT(deg->box[4], -50000);
    EXPECT_GT(deg->box[5], 50000);
    yter.clear_all_checkers();
    yter.ret_ter_y_full(0, 40000, -30000, yter_checker_plane);
    EXPECT_EQ(yter.get_surface_for_find(yter_checker_plane), water_surface);
}
