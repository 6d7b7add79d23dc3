// Tile edges: welding an edge vertex to a loaded neighbour's edge, and the
// warning for empty edges.

#include "engine/degree.h"

#include "engine/region.h"
#include "foundation/globals.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace
{

using Edge = std::map<float, REN_degree::edge_pt>;

REN_degree::edge_pt pt(float x, float y, float z, float nx, float ny, float nz)
{
    return {{x, y, z}, {nx, ny, nz}};
}

} // namespace

TEST(Edges, MatchEdgePoint)
{
    // Two neighbour points at keys 1 and 2, 100 m apart along x.
    Edge edge;
    edge[1.0f] = pt(0, 10, 0, 0, 1, 0);
    edge[2.0f] = pt(100, 30, 0, 1, 0, 0);
    struct Case {
        float key;
        float in[3];
        float out[3];
        float normal[3];
    } cases[] = {
        {1.0f, {7, 7, 7}, {0, 10, 0}, {0, 1, 0}}, // equal key
        {2.0f, {7, 7, 7}, {100, 30, 0}, {1, 0, 0}},
        {0.5f, {5000, 0, 9000}, {0, 10, 0}, {0, 1, 0}}, // below the first: kilometres away
        {2.5f, {7, 7, 7}, {7, 7, 7}, {0, 0, 1}},        // above the last: unchanged
        {1.5f, {50, 20, 0}, {50, 20, 0}, {0.70710677f, 0.70710677f, 0}}, // 50 m each: interpolated
    };
    for (const Case& c : cases) {
        float p[3] = {c.in[0], c.in[1], c.in[2]};
        float n[3] = {0, 0, 1};
        REN_degree::match_edge_pt(edge, c.key, p, n);
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(p[i], c.out[i]) << c.key << " " << i;
            EXPECT_NEAR(n[i], c.normal[i], 1e-6) << c.key << " " << i;
        }
    }
}

TEST(Edges, SnapOrInterpolate)
{
    // The vertex at the origin; lo and hi at the given distances along y,
    // keys 0 and 1, vertex key 0.25.
    struct Case {
        float d_lo, d_hi;
        float want_y;
    } cases[] = {
        {150, -180, 150}, // snaps to the 150 m entry
        {-180, 150, 150},
        {250, -300, 250 + (-300 - 250) * 0.25f}, // neither within 200 m: interpolated
        {100, -100, 100 + (-100 - 100) * 0.25f}, // both 100 m: interpolated
    };
    for (const Case& c : cases) {
        Edge edge;
        edge[0.0f] = pt(0, c.d_lo, 0, 0, 1, 0);
        edge[1.0f] = pt(0, c.d_hi, 0, 1, 0, 0);
        float p[3] = {0, 0, 0}, n[3] = {0, 0, 1};
        REN_degree::match_edge_pt(edge, 0.25f, p, n);
        EXPECT_FLOAT_EQ(p[1], c.want_y) << c.d_lo << " " << c.d_hi;
        EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0, 1e-6);
    }
}

TEST(Edges, InterpolationStaysBetweenTheEntries)
{
    Edge edge;
    edge[10.0f] = pt(1000, 5, -1000, 0, 1, 0);
    edge[10.1f] = pt(1300, 5, -1600, 0, 1, 0);
    for (float key : {10.01f, 10.05f, 10.09f, 10.0999f}) {
        float p[3] = {0, 0, 0}, n[3] = {1, 0, 0};
        REN_degree::match_edge_pt(edge, key, p, n);
        EXPECT_GE(p[0], 1000.0f);
        EXPECT_LE(p[0], 1300.0f);
        EXPECT_GE(p[2], -1600.0f);
        EXPECT_LE(p[2], -1000.0f);
        EXPECT_EQ(p[1], 5.0f);
        EXPECT_FLOAT_EQ(n[1], 1.0f);
    }
}

TEST(Edges, HandleEdge)
{
    REN_region r;
    REN_degree* west = new REN_degree;
    west->lon = 10, west->lat = 20;
    r.add_degree(west);
    float p[3] = {1, 2, 3}, n[3] = {0, 1, 0};
    // No neighbour loaded east of the west tile: recorded unchanged.
    EXPECT_FALSE(west->handle_edge(dir_east, 11.0f, 20.5f, p, n));
    ASSERT_EQ(west->edges[dir_east].count(20.5f), 1u);
    EXPECT_EQ(west->edges[dir_east][20.5f].point[0], 1.0f);
    // The same key again keeps the first point.
    float q[3] = {9, 9, 9};
    west->handle_edge(dir_east, 11.0f, 20.5f, q, n);
    EXPECT_EQ(west->edges[dir_east][20.5f].point[0], 1.0f);

    REN_degree* east = new REN_degree;
    east->lon = 11, east->lat = 20;
    r.add_degree(east);
    // Its west edge welds to the west tile's east edge, keyed by latitude.
    float v[3] = {1.5f, 2.5f, 3.5f}, vn[3] = {1, 0, 0};
    EXPECT_TRUE(east->handle_edge(dir_west, 11.0f, 20.5f, v, vn));
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(vn[1], 1.0f);
    EXPECT_EQ(east->edges[dir_west][20.5f].point[0], 1.0f);
    // Its north edge: the neighbour there is not loaded.
    float w[3] = {4, 5, 6};
    EXPECT_FALSE(east->handle_edge(dir_north, 11.5f, 21.0f, w, vn));
    EXPECT_EQ(east->edges[dir_north].count(11.5f), 1u);

    // A key below every key of the neighbour's edge: its first entry.
    float u[3] = {7, 8, 9};
    EXPECT_TRUE(west->handle_edge(dir_east, 11.0f, 20.25f, u, vn));
    EXPECT_EQ(u[0], 1.0f);

    // A loaded neighbour whose opposite edge is empty (nothing on the east
    // tile's south side): unchanged, recorded, true.
    REN_degree* south = new REN_degree;
    south->lon = 11, south->lat = 19;
    r.add_degree(south);
    ASSERT_TRUE(east->edges[dir_south].empty());
    float s[3] = {7, 8, 9}, sn[3] = {0, 0, 1};
    EXPECT_TRUE(south->handle_edge(dir_north, 11.5f, 20.0f, s, sn));
    EXPECT_EQ(s[0], 7.0f);
    EXPECT_EQ(s[1], 8.0f);
    EXPECT_EQ(s[2], 9.0f);
    EXPECT_EQ(sn[2], 1.0f);
    ASSERT_EQ(south->edges[dir_north].count(11.5f), 1u);
    EXPECT_EQ(south->edges[dir_north][11.5f].point[0], 7.0f);
}

TEST(Edges, EmptyEdgeWarnings)
{
    TempDir dir;
    xer.open(dir.path() + "Log.txt");
    REN_degree d;
    d.lat = 34, d.lon = -118;
    d.warn_empty_edges();
    float p[3] = {0, 0, 0}, n[3] = {0, 1, 0};
    for (int dir4 : {dir_west, dir_east, dir_south, dir_north})
        d.handle_edge(dir4, -118.0f, 34.0f, p, n);
    d.warn_empty_edges(); // every side has a vertex: nothing
    xer.close();
    EXPECT_EQ(TempDir::read(dir.path() + "Log.txt"), "WARNING: 34,-118 has empty left edge.\n"
                                                     "WARNING: 34,-118 has empty right edge.\n"
                                                     "WARNING: 34,-118 has empty bottom edge.\n"
                                                     "WARNING: 34,-118 has empty top edge.\n");
}
