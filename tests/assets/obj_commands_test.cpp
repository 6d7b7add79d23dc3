// The command builder's rules (state changes only on change, merged draw
// ranges, detached lights) and the point pool with its buffer object.

#include "assets/obj_model.h"

#include "gfx/extensions.h"
#include "gfx/gl_state.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

// The commands of every level, "op p0 p1;" with the ints of draw and
// light ranges, levels separated by "|".
std::string program(const obj_mod_struct& m)
{
    std::string s;
    for (const obj_lod_struct& l : m.lods) {
        // The separator depends on text already written, so an empty first level leaves no trace
        // of itself before the second.
        if (!s.empty()) s += "|";
        for (const vec_act_struct& c : l.cmds) {
            s += std::to_string(c.op);
            // The range commands lie between two op values; obj_op_setup_lines falls among them
            // but is printed without a range. A polygon offset is held as a float and printed cut
            // to a whole number.
            if ((c.op >= obj_op_tris && c.op <= obj_op_lights && c.op != obj_op_setup_lines))
                s += " " + std::to_string(c.p[0].i) + " " + std::to_string(c.p[1].i);
            else if (c.op == obj_op_poly_os)
                s += " " + std::to_string((int)c.p[0].f);
            s += ";";
        }
    }
    return s;
}

REN_lightinfo light(int kind)
{
    REN_lightinfo l = {};
    l.kind = kind;
    return l;
}

} // namespace

TEST(ObjCommandBuilder, Rules)
{
    using step = std::function<void(obj_command_builder&)>;
    const int t[3] = {0, 1, 2}, u[3] = {1, 2, 3}, ln[2] = {0, 1};
    const REN_lightinfo flashing = light(light_kind_flashing), custom = light(light_kind_custom);
    struct Case {
        const char* what;
        step run;
        const char* program;
    } cases[] = {
        {"a fresh builder closes nothing", [](obj_command_builder&) {}, ""},
        {"flat shading once, smooth shading never at the start",
         [](obj_command_builder& b) {
             // Smooth is the starting state, so the first call writes nothing, flat writes 3 once,
             // and closing the level writes 4 to bring smooth shading back.
             b.accum_attr(obj_op_shade_smooth);
             b.accum_attr(obj_op_shade_flat);
             b.accum_attr(obj_op_shade_flat);
         },
         "3;4;"},
        {"polygon offsets only on change",
         [](obj_command_builder& b) {
             b.accum_attr1(obj_op_poly_os, 2);
             b.accum_attr1(obj_op_poly_os, 2);
             b.accum_attr1(obj_op_poly_os, 0);
         },
         "14 2;14 0;"},
        {"contiguous ranges merge",
         [](obj_command_builder& b) {
             b.accum_tri_idx(0, 30);
             b.accum_tri_idx(30, 12);
         },
         "19;20 0 42;"},
        {"a gap starts a new command",
         [](obj_command_builder& b) {
             b.accum_tri_idx(0, 30);
             b.accum_tri_idx(36, 6);
         },
         "19;20 0 30;20 36 6;"},
        {"single triangles share one command",
         [&](obj_command_builder& b) {
             // Each call appends three indices, even for the same corners: the ranges 0 3, 3 3 and
             // 6 3 run on and become 0 9.
             for (int i = 0; i < 3; ++i)
                 b.accum_tri(t, false);
         },
         "19;20 0 9;"},
        {"after a light the texturing and arrays are set again",
         [&](obj_command_builder& b) {
             // Normal texturing is the starting state and writes nothing here. The same call after
             // the light writes 15, since the builder no longer counts on the texturing and arrays
             // set before a light.
             b.accum_attr(obj_op_tex_normal);
             b.accum_tri(t, false);
             b.accum_lite(&custom);
             b.accum_attr(obj_op_tex_normal);
             b.accum_tri(u, false);
         },
         "19;20 0 3;25 0 1;15;19;20 3 3;"},
        {"lights of kinds 1 to 4 are detached outside animations",
         [&](obj_command_builder& b) {
             for (int i = 0; i < 3; ++i)
                 b.accum_lite(&flashing);
         },
         ""},
        {"inside an animation they are one lights command",
         [&](obj_command_builder& b) {
             b.accum_animation(obj_op_anim_begin, nullptr);
             for (int i = 0; i < 3; ++i)
                 b.accum_lite(&flashing);
             b.accum_tri(t, false);
             b.accum_line(ln);
             b.accum_animation(obj_op_anim_end, nullptr);
         },
         "30;25 0 3;19;21 0 3;18;22;24 3 2;31;15;"},
        {"a lights range over a lights command takes its place",
         [&](obj_command_builder& b) {
             // Nothing was drawn between the two ranges, so the second replaces 0 2 rather than
             // joining it. The custom light that follows gets its own command.
             b.accum_lite_old_idx(0, 2);
             b.accum_lite_old_idx(5, 1);
             b.accum_lite(&custom);
         },
         "25 5 1;25 0 1;15;"},
        {"line ranges merge like triangle ranges",
         [&](obj_command_builder& b) {
             b.accum_attr(obj_op_tex_none);
             b.accum_line_idx(4, 2);
             b.accum_line_idx(6, 2);
             b.accum_tri_idx(0, 3);
         },
         "18;22;23 4 4;19;20 0 3;15;"},
        {"a new level starts from the first state",
         [&](obj_command_builder& b) {
             // Closing the first level writes commands that undo the culling and colour changes
             // (11 and 5), so the second can assume the starting state and needs only its
             // triangle.
             b.accum_attr(obj_op_no_cull);
             b.accum_attr3(obj_op_diffuse, 1, 0, 0);
             b.stop_lod();
             b.start_lod(10, 20);
             b.accum_tri(t, false);
         },
         "10;5;11;5;|19;20 0 3;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        obj_mod_struct m;
        const float v[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        for (int i = 0; i < 4; ++i)
            m.pool.append_st(v);
        obj_command_builder b(&m, "objects:x.obj", false, false);
        c.run(b);
        // The commands that restore the starting state are written on closing, so this has to come
        // before the program is read.
        b.stop_lod();
        EXPECT_EQ(program(m), c.program);
    }
}

TEST(ObjCommandBuilder, FirstLevelNormalsAndHardTriangles)
{
    obj_mod_struct m;
    const float p[4][8] = {
        {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 1, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 0}};
    for (const float* v : p)
        m.pool.append_st(v);
    obj_command_builder b(&m, "objects:x.obj", false, false);
    // The second triangle repeats corner 3, which also has the position of corner 2, so it has no
    // area and no cross product to take a normal from.
    const int up[3] = {0, 1, 2}, flat[3] = {2, 3, 3};
    b.hard = 1;
    b.surface = 7;
    b.accum_tri(up, true);
    b.accum_tri(flat, true);
    ASSERT_EQ(m.lods.size(), 1u);
    EXPECT_EQ(m.lods[0].near_sqr, 0.0f);
    EXPECT_EQ(m.lods[0].far_sqr, -1.0f);
    // (P2 − P0) × (P1 − P0) = (1,0,0) × (0,0,1) = (0,−1,0); the degenerate
    // one gets (0,1,0), which vertex 2 then keeps.
    EXPECT_EQ(std::vector<float>(&m.pool.data[3], &m.pool.data[6]), (std::vector<float>{0, -1, 0}));
    // A vertex takes eight floats with the normal at offset 3, so vertex 2 has its normal at 2 × 8
    // + 3 = 19.
    EXPECT_EQ(std::vector<float>(&m.pool.data[19], &m.pool.data[22]),
              (std::vector<float>{0, 1, 0}));
    EXPECT_EQ(m.hard_surfaces, (std::vector<int>{7, 7}));
    EXPECT_EQ(std::vector<float>(m.hard_tris.begin(), m.hard_tris.begin() + 9),
              (std::vector<float>{0, 0, 0, 0, 0, 1, 1, 0, 0}));
    // Triangles of a second level are not hard.
    b.stop_lod();
    b.start_lod(0, 10);
    b.hard = 1;
    b.accum_tri(up, false);
    EXPECT_EQ(m.hard_surfaces.size(), 2u);
}

TEST(ObjPointPool, BufferObjectAndArrays)
{
    TestGLContext gl(16, 16);
    ASSERT_TRUE(gl.ok());
    glExt.init_extensions();
    OGL_forget_state();
    point_pool pool;
    const float st[8] = {1, 2, 3, 0, 1, 0, 0.5f, 0.25f};
    const float rgb[6] = {-4, 5, 6, 1, 0, 0};
    pool.append_rgb(rgb);
    // Textured vertices are kept ahead of line vertices, even when appended later, so this one
    // gets index 0 and the line vertex moves to float 8.
    EXPECT_EQ(pool.append_st(st), 0); // before the line vertex
    EXPECT_EQ(pool.box[0], -4.0f);
    EXPECT_EQ(pool.box[5], 6.0f);
    const std::vector<float> all = pool.data;
    EXPECT_EQ(all[8], -4.0f);

    // Without buffer objects the data stays in memory.
    state_guard vbo(glExt.vbo_avail);
    glExt.vbo_avail = 0;
    pool.build_vbo();
    EXPECT_EQ(pool.vbo, 0u);
    float* p = pool.fetch_pool_data();
    EXPECT_EQ(p, pool.data.data());
    pool.done_pool_data(p);
    // The real flag has to be back before the test below, or the buffer half would always be
    // skipped.
    vbo.restore();
    if (!glExt.vbo_avail) GTEST_SKIP() << "no vertex buffer objects on this GL";

    pool.build_vbo();
    ASSERT_NE(pool.vbo, 0u);
    EXPECT_TRUE(pool.data.empty());
    EXPECT_EQ(pool.num_st, 1);
    p = pool.fetch_pool_data();
    // The 14 floats are eight of the textured vertex and six of the line vertex.
    EXPECT_EQ(std::vector<float>(p, p + 14), all);
    pool.done_pool_data(p);

    // Line arrays start after the textured vertices, in the buffer.
    pool.setup_vbo_lines();
    GLint bound = 0, stride = 0;
    void* colors = nullptr;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING_ARB, &bound);
    glGetIntegerv(GL_COLOR_ARRAY_STRIDE, &stride);
    glGetPointerv(GL_COLOR_ARRAY_POINTER, &colors);
    EXPECT_EQ((unsigned)bound, pool.vbo);
    EXPECT_EQ(stride, 24);
    // With a buffer bound, the pointer is a byte offset: one textured vertex of 8 × 4 bytes, then
    // 12 to step over the line vertex's position.
    EXPECT_EQ((size_t)colors, 32u + 12u);
    EXPECT_TRUE(glIsEnabled(GL_COLOR_ARRAY));
    pool.setup_vbo_tris();
    void* tex = nullptr;
    glGetPointerv(GL_TEXTURE_COORD_ARRAY_POINTER, &tex);
    EXPECT_EQ((size_t)tex, 24u);
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));

    pool.clear();
    EXPECT_EQ(pool.vbo, 0u);
    // The box's lower bound starts huge so that the first point added replaces it.
    EXPECT_EQ(pool.box[0], 9.9e9f);
}
