// Terrain patches: height-test triangles of strips, fans and lists, the
// vertex formats by depth and layer, normals, distances, skipped patches,
// culling records and edge welding.
#include "scenery/dsf_load.h"

#include "engine/graphstate_water.h"
#include "platform/install.h"

#include "dsf_load_fixture.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

// A second-pass state with one terrain definition whose base layer has the
// given format, ready for patches.
// The height-test triangles the load filed for physical patch r.
std::vector<float> patch_tris(const DSF_LoadState& s, const ytest_DSF_PatchInfo& r)
{
    return std::vector<float>(s.physical_tris.begin() + (long)r.begin,
                              s.physical_tris.begin() + (long)r.end);
}

struct PatchBench {
    explicit PatchBench(REN_degree* d, int st_count, int rgba_count)
    {
        s.degree = d;
        DSF_CleanLoadState(&s);
        layer = d->UTIL_find_build_layer(5, new REN_graphstate_water, nullptr, 1);
        layer->st_count = st_count;
        layer->rgba_count = rgba_count;
        layer->surface = 7;
        layer->group = xdl_allocate_group(xdl_store_memory);
        s.layer_pairs = {layer, layer};
        s.base_layers = {layer};
        s.overlay_layers = {layer};
        s.patch_triangle_counts = {0, 0, 0, 0};
        s.patch_records.reserve(4);
        s.pass = 1;
    }
    ~PatchBench()
    {
        for (scene_DSF_PatchInfo& r : s.patch_records)
            delete r.patch;
    }
    // One patch of one primitive of n vertices (depth values each, from v).
    void patch(int type, int n, int depth, const double* v, unsigned char flags = 1,
               double near_lod = -1, double far_lod = -1)
    {
        DSF_BeginPatch(0, near_lod, far_lod, flags, depth, &s);
        DSF_BeginPrimitive(type, &s);
        for (int i = 0; i < n; ++i)
            DSF_AddPatchVertex(const_cast<double*>(v + (size_t)i * depth), &s);
        DSF_EndPrimitive(&s);
        DSF_EndPatch(&s);
    }
    DSF_LoadState s;
    REN_layer* layer;
};

// n vertices along a line inside the tile, vertex i at longitude -117.9 +
// i / 100, with depth values each (extras 0.25, 0.5, ...).
std::vector<double> vertices(int n, int depth)
{
    std::vector<double> v;
    for (int i = 0; i < n; ++i) {
        v.insert(v.end(), {-117.9 + i / 100.0, 34.2 + (i % 2) / 100.0, 10.0 * i, 0.0, 0.0});
        for (int k = 5; k < depth; ++k)
            v.push_back(0.25 * (k - 4));
    }
    return v;
}

} // namespace

TEST_F(DsfLoadTest, HeightTrianglesOfStripsFansAndLists)
{
    const struct {
        int type, n;
        std::vector<int> order; // vertex indices, three per triangle
    } cases[] = {
        {1, 5, {0, 1, 2, 1, 3, 2, 2, 3, 4}},
        {2, 4, {0, 1, 2, 0, 2, 3}},
        {0, 6, {0, 1, 2, 3, 4, 5}},
        {0, 7, {0, 1, 2, 3, 4, 5}}, // the seventh vertex is dropped
        {1, 2, {}},
    };
    for (const auto& c : cases) {
        PatchBench b(deg.get(), 0, 0);
        const std::vector<double> v = vertices(c.n, 5);
        b.patch(c.type, c.n, 5, v.data());
        ASSERT_EQ(b.s.physical_records.size(), 1u);
        const std::vector<float> tris = patch_tris(b.s, b.s.physical_records[0]);
        ASSERT_EQ(tris.size(), c.order.size() * 3) << "type " << c.type << " n " << c.n;
        for (size_t k = 0; k < c.order.size(); ++k) {
            // The elevation tells the vertex (10 m apart, higher than any
            // drop of the sphere this close to the reference point).
            const double* src = &v[(size_t)c.order[k] * 5];
            double p[3];
            DSF_LonLatToLocal(src[0], src[1], src[2], p);
            EXPECT_FLOAT_EQ(tris[k * 3], (float)p[0]) << "type " << c.type << " at " << k;
            EXPECT_FLOAT_EQ(tris[k * 3 + 1], (float)p[1]) << "type " << c.type << " at " << k;
        }
        EXPECT_EQ(b.s.physical_records[0].surface, 7);
        xdl_finalize_group(b.layer->group);
    }
}

TEST_F(DsfLoadTest, VertexFormatFollowsTheLayer)
{
    const struct {
        int depth, st_count, rgba_count;
        std::vector<float> st, st2, rgba; // of vertex 0
    } cases[] = {
        {7, 1, 0, {0.25f, 0.5f}, {}, {}},    // image terrain: no colour
        {5, 1, 0, {0, 0}, {}, {}},           // coordinates the depth lacks are zero
        {6, 0, 1, {}, {}, {1, 1, 1, 0.25f}}, // blend value 5
        {8, 1, 1, {0.25f, 0.5f}, {}, {1, 1, 1, 0.75f}},
        {10, 2, 1, {0.25f, 0.5f}, {0.75f, 1.0f}, {1, 1, 1, 1.25f}},
        {9, 2, 0, {0.25f, 0.5f}, {0.75f, 1.0f}, {}},
    };
    for (const auto& c : cases) {
        PatchBench b(deg.get(), c.st_count, c.rgba_count);
        const std::vector<double> v = vertices(3, c.depth);
        b.patch(0, 3, c.depth, v.data());
        auto first = [](const std::vector<float>& a, size_t n) {
            return std::vector<float>(a.begin(), a.begin() + (std::ptrdiff_t)std::min(n, a.size()));
        };
        EXPECT_EQ(first(b.s.prim_st, 2), c.st) << "depth " << c.depth;
        EXPECT_EQ(first(b.s.prim_st2, 2), c.st2) << "depth " << c.depth;
        EXPECT_EQ(first(b.s.prim_rgba, 4), c.rgba) << "depth " << c.depth;
        // The list has the layer's format and holds the vertex as given.
        ASSERT_NE(xdl_finalize_group(b.layer->group), nullptr);
        xdl* list = b.s.patch_records[0].patch->list;
        EXPECT_EQ((list->format & xdl_st1) != 0, c.st_count > 0);
        EXPECT_EQ((list->format & xdl_st2) != 0, c.st_count > 1);
        EXPECT_EQ((list->format & xdl_colors) != 0, c.rgba_count > 0);
        const float *st, *rgba;
        int count;
        xdl_get_data(list, nullptr, nullptr, &rgba, &st, nullptr, nullptr, &count, nullptr,
                     nullptr);
        EXPECT_EQ(count, 3);
        if (c.st_count > 0) {
            EXPECT_EQ(std::vector<float>(st, st + 2), c.st);
        }
        if (c.rgba_count > 0) {
            EXPECT_EQ(std::vector<float>(rgba, rgba + 4), c.rgba);
        }
    }
}

// A point given again (the triangles of a patch sharing it, as lists of
// indices give them) makes the same vertex as a copy of it would; the same
// point read at another depth, or on a layer that wants its blend value,
// makes its own.
TEST_F(DsfLoadTest, SharedPointsMakeTheVerticesOfCopies)
{
    const int depth = 8; // texture coordinates and a blend value
    const std::vector<double> v = vertices(4, depth);
    const int order[] = {0, 1, 2, 1, 3, 2, 2, 3, 0};
    // Per patch: its depth and its layer's colour count.
    const int patches[][2] = {{depth, 0}, {depth, 1}, {5, 1}};
    struct Made {
        std::vector<float> tris, lists;
    };
    auto load = [&](bool shared) {
        // The copies: one per vertex given in every patch, each at an
        // address of its own.
        std::vector<double> copies;
        for (int p = 0; p < 3; ++p)
            for (int i : order)
                copies.insert(copies.end(), &v[(size_t)i * depth], &v[(size_t)(i + 1) * depth]);
        const double* copy = copies.data();
        PatchBench b(deg.get(), 1, 0);
        Made m;
        for (const auto& p : patches) {
            b.layer->rgba_count = p[1];
            DSF_BeginPatch(0, -1, -1, 1, p[0], &b.s);
            DSF_BeginPrimitive(0, &b.s);
            for (int k = 0; k < 9; ++k) {
                const double* point = shared ? &v[(size_t)order[k] * depth] : copy;
                copy += depth;
                DSF_AddPatchVertex(const_cast<double*>(point), &b.s);
            }
            DSF_EndPrimitive(&b.s);
            m.lists.insert(m.lists.end(), b.s.prim_rgba.begin(), b.s.prim_rgba.end());
            DSF_EndPatch(&b.s);
        }
        EXPECT_EQ(b.s.failed, 0);
        for (const ytest_DSF_PatchInfo& r : b.s.physical_records) {
            const std::vector<float> t = patch_tris(b.s, r);
            m.tris.insert(m.tris.end(), t.begin(), t.end());
        }
        EXPECT_NE(xdl_finalize_group(b.layer->group), nullptr);
        for (const scene_DSF_PatchInfo& r : b.s.patch_records) {
            const float* st;
            const float* xyz;
            int count, stride;
            xdl_get_data(r.patch->list, &xyz, nullptr, nullptr, &st, nullptr, nullptr, &count,
                         nullptr, &stride);
            // From the first value (the texture coordinates) to the last
            // position's z.
            m.lists.insert(m.lists.end(), st, xyz + (size_t)(count - 1) * stride + 3);
        }
        return m;
    };
    const Made shared = load(true), copied = load(false);
    ASSERT_EQ(shared.tris.size(), 3u * 9 * 3);
    EXPECT_EQ(shared.tris, copied.tris);
    EXPECT_EQ(shared.lists, copied.lists);
}

// More points than the loader keeps made vertices of: each point still makes
// its own vertex.
TEST_F(DsfLoadTest, EveryPointOfALargePatchMakesItsOwnVertex)
{
    const int n = 3 * 1000;
    std::vector<double> v;
    for (int i = 0; i < n; ++i)
        v.insert(v.end(), {-117.9 + i / 10000.0, 34.2 + (i % 2) / 100.0, 0.5 * i, 0.0, 0.0});
    PatchBench b(deg.get(), 0, 0);
    b.patch(0, n, 5, v.data());
    ASSERT_EQ(b.s.physical_records.size(), 1u);
    const std::vector<float> tris = patch_tris(b.s, b.s.physical_records[0]);
    ASSERT_EQ(tris.size(), (size_t)n * 3);
    for (int i = 0; i < n; ++i) {
        double p[3];
        DSF_LonLatToLocal(v[(size_t)i * 5], v[(size_t)i * 5 + 1], v[(size_t)i * 5 + 2], p);
        ASSERT_EQ(tris[(size_t)i * 3], (float)p[0]) << "vertex " << i;
        ASSERT_EQ(tris[(size_t)i * 3 + 1], (float)p[1]) << "vertex " << i;
    }
    xdl_finalize_group(b.layer->group);
}

TEST_F(DsfLoadTest, RandomBlendValueOfDepthFiveOnAColourLayer)
{
    PatchBench b(deg.get(), 0, 1);
    // lon * lat * elevation = -117.5 * 34.5 * 1000 = -4053750: seed 3750.
    const double v[15] = {-117.5, 34.5, 1000, 0, 0, -117.5, 34.5, 0, 0, 0, -117.4, 34.5, 0, 0, 0};
    b.patch(0, 3, 5, v);
    ASSERT_EQ(b.s.prim_rgba.size(), 12u);
    EXPECT_EQ(b.s.prim_rgba[3], randrat[3750]);
    EXPECT_EQ(b.s.prim_rgba[7], randrat[0]);
    EXPECT_EQ(b.s.prim_rgba[0], 1.0f);
    xdl_finalize_group(b.layer->group);
}

TEST_F(DsfLoadTest, NormalsAndDistances)
{
    PatchBench b(deg.get(), 0, 0);
    const double v[15] = {-117.5, 34.5, 0,      0.6,  0.0, -117.4, 34.5, 0,
                          0.9,    0.9,  -117.4, 34.6, 0,   0.0,    -0.8};
    b.patch(0, 3, 5, v, 0, -1, 2000);
    EXPECT_FLOAT_EQ(b.s.prim_normals[1], 0.8f);
    EXPECT_FLOAT_EQ(b.s.prim_normals[4], -std::sqrt(0.62f)); // nx^2 + nz^2 above 1
    EXPECT_FLOAT_EQ(b.s.prim_normals[7], 0.6f);
    EXPECT_FLOAT_EQ(b.s.prim_normals[8], -0.8f);
    EXPECT_EQ(b.s.patch_records[0].patch->near2, -1.0f);
    EXPECT_EQ(b.s.patch_records[0].patch->far2, 4000000.0f);
    EXPECT_TRUE(b.s.physical_records.empty()); // not flagged physical
    xdl_finalize_group(b.layer->group);
}

// A water definition and a virtual ortho one on a fresh degree: the ortho
// layer has no state and goes after the first pass, its patches are skipped
// but still count, so the water patch after them finds its own triangles.
TEST_F(DsfLoadTest, SkippedPatchesAdvanceThePatchIndex)
{
    DSF_ComposeTile t;
    t.terrain = {"terrain_VirtualOrtho00", "terrain_Water"};
    DSF_ComposePatch ortho = whole_tile_patch(0, 1);
    t.patches = {ortho, ortho, whole_tile_patch(1, 1)};
    ASSERT_EQ(load(t), 2);
    const std::vector<REN_layer*> ls = layers();
    ASSERT_EQ(ls.size(), 1u);
    EXPECT_EQ(ls[0]->surface, 1);
    EXPECT_EQ(deg->terrain_tree.tri_count, 2);
    ASSERT_NE(xdl_finalize_group(ls[0]->group), nullptr);
    int patches = 0;
    ls[0]->patches.iterate_all(
        [](REN_bucket_item* i, void* n) {
            for (; i; i = i->next)
                ++*static_cast<int*>(n);
        },
        &patches);
    EXPECT_EQ(patches, 1);
    // The box: the tile's corners widened by 100 m; its y that of sea level
    // under two opposite corners.
    double sw[3], ne[3];
    DSF_LonLatToLocal(-118, 34, 0, sw);
    DSF_LonLatToLocal(-117, 35, 0, ne);
    EXPECT_LT(deg->box[0], (float)sw[0] - 99.0f);
    EXPECT_GT(deg->box[1], (float)ne[0] + 99.0f);
    EXPECT_LT(deg->box[4], (float)ne[2] - 99.0f);
    EXPECT_GT(deg->box[5], (float)sw[2] + 99.0f);
    EXPECT_EQ(deg->cull.x_min, (double)deg->box[0]);
    EXPECT_EQ(deg->terrain_tree.min_x, deg->box[0]);
}

// A vertex on the south-west corner is welded to the south neighbour's
// north edge, then to the west neighbour's east edge: the west one wins.
TEST_F(DsfLoadTest, CornerWeldedSouthThenWest)
{
    REN_degree south, west;
    const float key_lon = -118.0f, key_lat = 34.0f;
    south.edges[2][key_lon] = REN_degree::edge_pt{{1, 2, 3}, {0, 1, 0}};
    west.edges[4][key_lat] = REN_degree::edge_pt{{4, 5, 6}, {0, 1, 0}};
    deg->neighbours[6] = &south;
    deg->neighbours[0] = &west;
    PatchBench b(deg.get(), 0, 0);
    const double v[15] = {-118, 34, 0, 0, 0, -117.5, 34, 0, 0, 0, -118, 34.5, 0, 0, 0};
    b.patch(0, 3, 5, v);
    EXPECT_EQ(std::vector<float>(b.s.prim_xyz.begin(), b.s.prim_xyz.begin() + 3),
              (std::vector<float>{4, 5, 6}));
    EXPECT_EQ(deg->edges[6].count(key_lon), 1u);
    EXPECT_EQ(deg->edges[0].count(key_lat), 1u);
    EXPECT_EQ(deg->edges[0].count(34.5f), 1u);
    EXPECT_EQ(deg->edges[6].count(-117.5f), 1u);
    EXPECT_TRUE(deg->edges[2].empty());
    deg->neighbours[6] = deg->neighbours[0] = nullptr;
    xdl_finalize_group(b.layer->group);
}

// A physical overlay patch draws into its definition's overlay layer and
// files its triangles with that layer's surface.
TEST_F(DsfLoadTest, PhysicalOverlayPatchUsesTheOverlayLayer)
{
    PatchBench b(deg.get(), 0, 0);
    REN_layer* over = deg->UTIL_find_build_layer(5, new REN_graphstate_water, nullptr, 1);
    over->surface = 9;
    over->group = xdl_allocate_group(xdl_store_memory);
    b.s.overlay_layers = {over};
    const std::vector<double> v = vertices(3, 5);
    b.patch(0, 3, 5, v.data(), 3);
    EXPECT_EQ(b.s.patch_records[0].layer, over);
    EXPECT_EQ(b.s.physical_records[0].surface, 9);
    xdl_finalize_group(b.layer->group);
    xdl_finalize_group(over->group);
}
