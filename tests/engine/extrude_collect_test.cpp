// The triangle collector: each primitive type split into triangles, the
// bounds of every vertex shown, and what adds nothing.

#include "engine/extrude_collect.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Vertex k of the test primitives sits at (k, 10 k, -k), so a collected list
// reads back as vertex numbers.
std::vector<float> verts(int n)
{
    std::vector<float> v;
    for (int k = 0; k < n; ++k)
        v.insert(v.end(), {(float)k, 10.0f * k, -(float)k});
    return v;
}

std::vector<int> numbers(const std::vector<float>& tris)
{
    std::vector<int> out;
    for (size_t i = 0; i < tris.size(); i += 3)
        out.push_back((int)tris[i]);
    return out;
}

} // namespace

TEST(ExtrudeCollect, PrimitivesBecomeTriangles)
{
    struct Case {
        int type, n;
        std::vector<int> want; // vertex numbers, three per triangle
    } cases[] = {
        {REN_patch_triangles, 6, {0, 1, 2, 3, 4, 5}},
        {REN_patch_triangles, 4, {0, 1, 2, 3}}, // taken as given, not whole triangles
        {REN_patch_tri_strip, 5, {0, 1, 2, 1, 3, 2, 2, 3, 4}},
        {REN_patch_quad_strip, 5, {0, 1, 2, 1, 3, 2, 2, 3, 4}},
        {REN_patch_tri_strip, 2, {}},
        {REN_patch_tri_fan, 5, {0, 1, 2, 0, 2, 3, 0, 3, 4}},
        {REN_patch_tri_fan, 2, {}},
        {REN_patch_quads, 6, {0, 1, 2, 0, 2, 3}},
        {REN_patch_quads, 8, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}},
        {REN_patch_quads, 3, {}},
        {REN_patch_lines, 4, {}},
        {REN_patch_line_strip, 3, {}},
        {REN_patch_points, 3, {}},
        {-1, 3, {}},
    };
    for (const Case& c : cases) {
        REN_extrude_collect col;
        std::vector<float> v = verts(c.n);
        col.extrude_patch(c.type, c.n, v.data(), nullptr, nullptr, nullptr, nullptr, 0, 0, -1);
        EXPECT_EQ(numbers(col.triangles), c.want) << c.type << " " << c.n;
        if (!col.triangles.empty()) {
            EXPECT_EQ(col.triangles[1], 10.0f * col.triangles[0]);
        }
        // Every type widens the bounds by all its vertices.
        EXPECT_EQ(col.min_x, 0.0f) << c.type;
        EXPECT_EQ(col.max_x, (float)(c.n - 1));
        EXPECT_EQ(col.max_y, 10.0f * (c.n - 1));
        EXPECT_EQ(col.min_z, -(float)(c.n - 1));
        EXPECT_EQ(col.max_z, 0.0f);
    }
}

TEST(ExtrudeCollect, GrowsAndStartsEmpty)
{
    REN_extrude_collect col;
    EXPECT_EQ(col.min_x, 9.9e9f);
    EXPECT_EQ(col.min_y, 9900000256.0f);
    EXPECT_EQ(col.max_z, -9.9e9f);
    EXPECT_TRUE(col.triangles.empty());

    // A state call carries no positions and changes nothing.
    col.extrude_patch(REN_patch_begin_state, REN_list_triangles, nullptr, nullptr, nullptr, nullptr,
                      nullptr, 0, 0, 0);
    col.extrude_patch(REN_patch_reset, 0, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0);
    EXPECT_EQ(col.min_x, 9.9e9f);
    EXPECT_TRUE(col.triangles.empty());

    std::vector<float> a = {5, 5, 5, 6, 6, 6, 7, 7, 7};
    std::vector<float> b = {-1, 20, 3, 2, 2, 2, 1, 1, 1};
    col.extrude_patch(REN_patch_triangles, 3, a.data(), nullptr, nullptr, nullptr, nullptr, 0, 0,
                      -1);
    col.extrude_patch(REN_patch_tri_fan, 3, b.data(), nullptr, nullptr, nullptr, nullptr, 0, 0, -1);
    std::vector<float> want = a;
    want.insert(want.end(), b.begin(), b.end());
    EXPECT_EQ(col.triangles, want);
    EXPECT_EQ(col.min_x, -1.0f);
    EXPECT_EQ(col.max_y, 20.0f);
    EXPECT_EQ(col.min_z, 1.0f);
    EXPECT_EQ(col.max_z, 7.0f);

    // Through the interface, destroyed as a receiver.
    REN_extrude_patch* p = new REN_extrude_collect;
    p->extrude_patch(REN_patch_quads, 4, verts(4).data(), nullptr, nullptr, nullptr, nullptr, 0, 0,
                     -1);
    EXPECT_EQ(static_cast<REN_extrude_collect*>(p)->triangles.size(), 18u);
    delete p;
}
