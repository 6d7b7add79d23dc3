#include "gfx/display_list.h"

#include "gfx_test.h"

#include <GL/gl.h>

#include <vector>

namespace
{

std::vector<int> indices_of(xdl* list)
{
    const int* idx = nullptr;
    int n = 0;
    xdl_get_data(list, nullptr, nullptr, nullptr, nullptr, nullptr, &idx, nullptr, &n, nullptr);
    return std::vector<int>(idx, idx + n);
}

// n vertices with positions only, x = the vertex number.
std::vector<float> positions(int n)
{
    std::vector<float> xyz;
    for (int i = 0; i < n; ++i)
        xyz.insert(xyz.end(), {(float)i, 0.0f, 0.0f});
    return xyz;
}

} // namespace

TEST(DisplayList, IndexTablesOfEachCommand)
{
    struct {
        int type, before, count;
        std::vector<int> indices;
    } cases[] = {
        {GL_TRIANGLE_STRIP, 0, 5, {0, 1, 2, 1, 3, 2, 2, 3, 4}},
        {GL_TRIANGLE_FAN, 10, 4, {10, 11, 12, 10, 12, 13}},
        {GL_QUAD_STRIP, 0, 6, {0, 1, 3, 2, 2, 3, 5, 4}},
        {GL_QUAD_STRIP, 0, 5, {0, 1, 3, 2}},
        {GL_LINE_STRIP, 0, 3, {0, 1, 1, 2}},
        {GL_TRIANGLES, 2, 3, {2, 3, 4}},
        {GL_QUADS, 1, 4, {1, 2, 3, 4}},
        {GL_LINES, 0, 2, {0, 1}},
        // Too short to form a primitive: no index, the vertices still count.
        {GL_TRIANGLE_STRIP, 3, 2, {}},
        {GL_QUAD_STRIP, 0, 3, {}},
    };
    for (auto& c : cases) {
        xdl_group* g = xdl_allocate_group(xdl_store_memory);
        xdl* list = xdl_allocate(g, GL_POINTS, 0, 0, 0, 0);
        std::vector<float> lead = positions(c.before), xyz = positions(c.count);
        if (c.before) xdl_add_command(list, GL_POINTS, c.before, lead.data(), 0, 0, 0, 0);
        std::vector<int> want;
        for (int i = 0; i < c.before; ++i)
            want.push_back(i);
        want.insert(want.end(), c.indices.begin(), c.indices.end());
        xdl_add_command(list, c.type, c.count, xyz.data(), nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(list->next_vertex, c.before + c.count) << c.type;
        xdl_finish(list);
        ASSERT_EQ(xdl_finalize_group(g), g);
        EXPECT_EQ(indices_of(list), want) << "type " << c.type << " count " << c.count;
        xdl_destroy(list);
    }
}

TEST(DisplayList, IndexedCommandsAddTheListBase)
{
    xdl_group* g = xdl_allocate_group(xdl_store_memory);
    xdl* list = xdl_allocate(g, GL_TRIANGLES, 0, 0, 0, 0);
    std::vector<float> xyz = positions(4);
    int first[] = {0, 1, 2};
    int second[] = {0, 2, 1, 3, 2, 0};
    xdl_add_command_indexed(list, GL_TRIANGLES, 3, 3, xyz.data(), 0, 0, 0, 0, first);
    xdl_add_command_indexed(list, GL_TRIANGLES, 4, 6, xyz.data(), 0, 0, 0, 0, second);
    EXPECT_EQ(list->next_vertex, 7);
    xdl_finish(list);
    xdl_finalize_group(g);
    EXPECT_EQ(indices_of(list), (std::vector<int>{0, 1, 2, 3, 5, 4, 6, 5, 3}));
    xdl_destroy(list);
}

// Vertices are interleaved st1, st2, rgba, normal, xyz with the parts the
// format names, and each list's data is read at its own place in the group.
TEST(DisplayList, InterleavedVerticesAndLayoutTables)
{
    xdl_group* g = xdl_allocate_group(xdl_store_memory);
    xdl* full = xdl_allocate(g, GL_POINTS, 1, 1, 1, 1);
    xdl* bare = xdl_allocate(g, GL_POINTS, 0, 0, 0, 0);
    xdl* lit = xdl_allocate(g, GL_POINTS, 1, 0, 1, 0);
    EXPECT_EQ(full->format, 15);
    EXPECT_EQ(lit->format, 5);
    float xyz[] = {1, 2, 3, 4, 5, 6}, nrm[] = {7, 8, 9, 10, 11, 12};
    float rgba[] = {13, 14, 15, 16, 17, 18, 19, 20}, st[] = {21, 22, 23, 24},
          st2[] = {25, 26, 27, 28};
    xdl_add_command(full, GL_POINTS, 2, xyz, nrm, rgba, st, st2);
    xdl_add_command(bare, GL_POINTS, 1, xyz, nullptr, nullptr, nullptr, nullptr);
    xdl_add_command(lit, GL_POINTS, 2, xyz, nrm, nullptr, st, nullptr);
    xdl_add_command(full, GL_POINTS, 1, xyz + 3, nrm + 3, rgba + 4, st + 2, st2 + 2);
    for (xdl* l : {full, bare, lit})
        xdl_finish(l);
    xdl_finalize_group(g);

    const float *p, *n, *c, *t1, *t2;
    int vn, in, stride;
    xdl_get_data(full, &p, &n, &c, &t1, &t2, nullptr, &vn, &in, &stride);
    EXPECT_EQ(vn, 3);
    EXPECT_EQ(in, 3);
    EXPECT_EQ(stride, 14);
    std::vector<float> first(t1, t1 + 2 * stride);
    EXPECT_EQ(first, (std::vector<float>{21, 22, 25, 26, 13, 14, 15, 16, 7,  8,  9,  1, 2, 3,
                                         23, 24, 27, 28, 17, 18, 19, 20, 10, 11, 12, 4, 5, 6}));
    EXPECT_EQ(p[2 * stride], 4);
    EXPECT_EQ(n[2 * stride], 10);
    EXPECT_EQ(c[2 * stride + 3], 20);
    EXPECT_EQ(t2[2 * stride + 1], 28);

    xdl_get_data(bare, &p, nullptr, nullptr, nullptr, nullptr, nullptr, &vn, nullptr, &stride);
    EXPECT_EQ(stride, 3);
    EXPECT_EQ(std::vector<float>(p, p + 3), (std::vector<float>{1, 2, 3}));

    xdl_get_data(lit, &p, &n, nullptr, &t1, nullptr, nullptr, nullptr, nullptr, &stride);
    EXPECT_EQ(stride, 8);
    EXPECT_EQ(std::vector<float>(t1, t1 + 16),
              (std::vector<float>{21, 22, 7, 8, 9, 1, 2, 3, 23, 24, 10, 11, 12, 4, 5, 6}));
    EXPECT_EQ(p[stride], 4);
    EXPECT_EQ(n[stride], 10);

    for (xdl* l : {full, bare, lit})
        xdl_destroy(l);
}

TEST(DisplayList, GroupWithoutFinishedListsIsDestroyed)
{
    xdl_group* keep = xdl_allocate_group(xdl_store_memory);
    xdl_group* g = xdl_allocate_group(xdl_store_memory);
    xdl_group* newest = xdl_allocate_group(xdl_store_memory);
    xdl* a = xdl_allocate(g, GL_TRIANGLES, 0, 0, 0, 0);
    xdl* b = xdl_allocate(g, GL_TRIANGLES, 0, 0, 0, 0);
    std::vector<float> xyz = positions(3);
    xdl_add_command(a, GL_TRIANGLES, 3, xyz.data(), 0, 0, 0, 0);
    EXPECT_EQ(xdl_finalize_group(g), nullptr);
    EXPECT_EQ(all_xdl_groups, newest);
    EXPECT_EQ(newest->next, keep);
    EXPECT_EQ(keep->prev, newest);
    delete a; // the unfinished list records stay the caller's
    delete b;

    // The last destroyed list takes its group along.
    for (xdl_group* grp : {keep, newest}) {
        xdl* l = xdl_allocate(grp, GL_POINTS, 0, 0, 0, 0);
        xdl_finish(l);
        xdl_finalize_group(grp);
        xdl_destroy(l);
    }
    EXPECT_EQ(all_xdl_groups, nullptr);
}

TEST(DisplayListDeathTest, PolygonsAreRefused)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::vector<float> xyz = positions(4);
    int idx[] = {0, 1, 2};
    EXPECT_EXIT(
        {
            xdl* l = xdl_allocate(xdl_allocate_group(xdl_store_memory), GL_TRIANGLES, 0, 0, 0, 0);
            xdl_add_command(l, GL_POLYGON, 4, xyz.data(), 0, 0, 0, 0);
        },
        testing::ExitedWithCode(1), "Polygon or unknown command in XDL.");
    EXPECT_EXIT(
        {
            xdl* l = xdl_allocate(xdl_allocate_group(xdl_store_memory), GL_LINES, 0, 0, 0, 0);
            xdl_add_command(l, GL_LINE_LOOP, 4, xyz.data(), 0, 0, 0, 0);
        },
        testing::ExitedWithCode(1), "Polygon or unknown command in XDL.");
    EXPECT_EXIT(
        {
            xdl* l = xdl_allocate(xdl_allocate_group(xdl_store_memory), GL_TRIANGLES, 0, 0, 0, 0);
            xdl_add_command_indexed(l, GL_TRIANGLE_STRIP, 3, 3, xyz.data(), 0, 0, 0, 0, idx);
        },
        testing::ExitedWithCode(1),
        "Polygon or stripped primitive or unknown command in indexed XDL.");
}

// [SECTION] drawing on real GL

namespace
{

// Draws one list of each primitive type into a 32×32 window whose clip
// space is the window (identity matrices), in white on black.
class DisplayListDraw : public GfxTest, public testing::WithParamInterface<xdl_storage_option>
{
  protected:
    void clear()
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    bool lit(int x, int y) { return (gl.pixel(x, y) & 0xffffff00u) != 0; }
};

} // namespace

TEST_P(DisplayListDraw, EachPrimitiveType)
{
    xdl_group* g = xdl_allocate_group(GetParam());
    xdl* points = xdl_allocate(g, GL_POINTS, 0, 0, 0, 0);
    xdl* lines = xdl_allocate(g, GL_LINES, 0, 0, 0, 0);
    xdl* tris = xdl_allocate(g, GL_TRIANGLES, 0, 0, 0, 0);
    xdl* quads = xdl_allocate(g, GL_QUADS, 0, 0, 0, 0);

    // A point at the centre of the lower-left quarter; a line strip along
    // the row through the window's middle; the upper-left quarter as a
    // triangle strip and the lower-right quarter as a fan (fed in turns);
    // the upper-right quarter as a quad strip.
    float pt[] = {-0.47f, -0.47f, 0};
    float strip_line[] = {-1, 0.03f, 0, 0, 0.03f, 0, 1, 0.03f, 0};
    float strip[] = {-1, 0.1f, 0, -0.1f, 0.1f, 0, -1, 1, 0, -0.1f, 1, 0};
    float fan[] = {0.1f, -1, 0, 1, -1, 0, 1, -0.1f, 0, 0.1f, -0.1f, 0};
    float qstrip[] = {0.1f, 0.1f, 0, 1, 0.1f, 0, 0.1f, 0.5f, 0, 1, 0.5f, 0, 0.1f, 1, 0, 1, 1, 0};
    xdl_add_command(tris, GL_TRIANGLE_STRIP, 4, strip, 0, 0, 0, 0);
    xdl_add_command(points, GL_POINTS, 1, pt, 0, 0, 0, 0);
    xdl_add_command(lines, GL_LINE_STRIP, 3, strip_line, 0, 0, 0, 0);
    xdl_add_command(tris, GL_TRIANGLE_FAN, 4, fan, 0, 0, 0, 0);
    xdl_add_command(quads, GL_QUAD_STRIP, 6, qstrip, 0, 0, 0, 0);
    for (xdl* l : {points, lines, tris, quads})
        xdl_finish(l);
    ASSERT_EQ(xdl_finalize_group(g), g);
    EXPECT_EQ(g->vertices.vbo_name != 0, GetParam() != xdl_store_memory);

    xdl_texmap(0, 0, 0);
    glPointSize(3);
    struct {
        xdl* list;
        int on[2], off[2];
    } cases[] = {
        {points, {8, 8}, {12, 12}}, {lines, {3, 16}, {3, 20}},  {tris, {5, 25}, {25, 25}},
        {tris, {25, 5}, {5, 5}},    {quads, {25, 25}, {25, 5}},
    };
    for (auto& c : cases) {
        clear();
        float draws = stat_value("xdl/num_xdl_draw"), verts = stat_value("xdl/num_xdl_vert");
        xdl_draw(c.list);
        EXPECT_EQ(stat_value("xdl/num_xdl_vert"), verts + c.list->index_count);
        EXPECT_TRUE(lit(c.on[0], c.on[1])) << c.list->gl_prim;
        EXPECT_FALSE(lit(c.off[0], c.off[1])) << c.list->gl_prim;
        EXPECT_EQ(stat_value("xdl/num_xdl_draw"), draws + 1);
    }
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    for (xdl* l : {points, lines, tris, quads})
        xdl_destroy(l);
}

INSTANTIATE_TEST_SUITE_P(Stores, DisplayListDraw,
                         testing::Values(xdl_store_memory, xdl_store_vbo_stream,
                                         xdl_store_vbo_static));

TEST_P(DisplayListDraw, VertexColoursOnlyWhenRouted)
{
    xdl_group* g = xdl_allocate_group(GetParam());
    xdl* coloured = xdl_allocate(g, GL_QUADS, 0, 1, 0, 0);
    xdl* plain = xdl_allocate(g, GL_QUADS, 0, 0, 0, 0);
    float xyz[] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
    float red[] = {1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1};
    xdl_add_command(coloured, GL_QUADS, 4, xyz, nullptr, red, nullptr, nullptr);
    xdl_add_command(plain, GL_QUADS, 4, xyz, nullptr, nullptr, nullptr, nullptr);
    xdl_finish(coloured);
    xdl_finish(plain);
    xdl_finalize_group(g);

    glColor4f(0, 1, 0, 1);
    xdl_texmap(0, 0, 1);
    clear();
    xdl_draw(coloured);
    EXPECT_EQ(gl.pixel(16, 16), 0xff0000ffu);
    // A format-0 list switches off the colour array the last draw left on.
    glColor4f(0, 0, 1, 1);
    xdl_draw(plain);
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    EXPECT_EQ(gl.pixel(16, 16), 0x0000ffffu);

    glColor4f(0, 1, 0, 1);
    xdl_texmap(0, 0, 0);
    xdl_draw(coloured);
    EXPECT_EQ(gl.pixel(16, 16), 0x00ff00ffu);
    xdl_destroy(coloured);
    xdl_destroy(plain);
}

class DisplayListGL : public GfxTest
{
};

// The routing masks pick the coordinate set of each unit; the second set
// wins where both name one.
TEST_F(DisplayListGL, TextureRouting)
{
    xdl_group* g = xdl_allocate_group(xdl_store_memory);
    xdl* l = xdl_allocate(g, GL_TRIANGLES, 1, 0, 1, 1);
    float xyz[9] = {}, nrm[9] = {}, st[6] = {}, st2[6] = {};
    xdl_add_command(l, GL_TRIANGLES, 3, xyz, nrm, nullptr, st, st2);
    xdl_finish(l);
    xdl_finalize_group(g);
    const float *t1, *t2;
    xdl_get_data(l, nullptr, nullptr, nullptr, &t1, &t2, nullptr, nullptr, nullptr, nullptr);

    xdl_texmap(1 | 4, 2 | 4, 0);
    xdl_draw(l);
    auto pointer_of = [](int unit) {
        glClientActiveTexture(GL_TEXTURE0 + unit);
        void* p = nullptr;
        glGetPointerv(GL_TEXTURE_COORD_ARRAY_POINTER, &p);
        bool on = glIsEnabled(GL_TEXTURE_COORD_ARRAY);
        glClientActiveTexture(GL_TEXTURE0);
        return on ? p : nullptr;
    };
    EXPECT_EQ(pointer_of(0), (const void*)t1);
    EXPECT_EQ(pointer_of(1), (const void*)t2);
    EXPECT_EQ(pointer_of(2), (const void*)t2);
    EXPECT_EQ(pointer_of(3), nullptr);
    GLint client = 0;
    glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &client);
    EXPECT_EQ(client, GL_TEXTURE0);
    EXPECT_TRUE(glIsEnabled(GL_NORMAL_ARRAY));
    xdl_destroy(l);
}

// The region shift moves positions and normals in place through the mapped
// buffer objects.
TEST_F(DisplayListGL, ProcessEditsVerticesInPlace)
{
    xdl_group* g = xdl_allocate_group(xdl_store_vbo_stream);
    xdl* l = xdl_allocate(g, GL_POINTS, 1, 0, 0, 0);
    float xyz[] = {1, 2, 3, 4, 5, 6}, nrm[] = {0, 1, 0, 0, 0, 1};
    xdl_add_command(l, GL_POINTS, 2, xyz, nrm, 0, 0, 0);
    xdl_finish(l);
    xdl_finalize_group(g);

    xdl_map_groups();
    ASSERT_NE(g->vertices.data, nullptr);
    int calls[2] = {0, 0};
    xdl_process(
        l,
        [](float* first, int count, int stride, int which, void* ref) {
            ((int*)ref)[which] += 1;
            for (int i = 0; i < count; ++i)
                first[i * stride] += 10.0f * (which + 1);
        },
        calls);
    EXPECT_EQ(calls[0], 1);
    EXPECT_EQ(calls[1], 1);
    const float *p, *n;
    xdl_get_data(l, &p, &n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(p[0], 11);
    EXPECT_EQ(p[6], 14);
    EXPECT_EQ(n[0], 20);
    EXPECT_EQ(n[6], 20);
    xdl_unmap_groups();
    EXPECT_EQ(g->vertices.data, nullptr);

    float back[12];
    OGL_bind_vbo(g->vertices.vbo_name);
    glExt.glGetBufferSubDataARB(GL_ARRAY_BUFFER_ARB, 0, sizeof(back), back);
    EXPECT_EQ(back[3], 11);
    EXPECT_EQ(back[9], 14);
    xdl_destroy(l);
}
