#include "engine/extruder.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

namespace
{

// A minimal extruder that notes what reaches it, to check that calls through
// either base land in the same object.
class NotingExtruder : public REN_extruder
{
  public:
    std::vector<int> types;
    int objects = 0;
    int lonlat = 0;
    int bucketed = 0;
    int sunk = 0;
    void extrude_patch(int type, int, float*, float*, float*, float*, float*, int, float,
                       float) override
    {
        types.push_back(type);
    }
    float extrude_obj(float, float y, float, float, bool, float, obj_mod_struct*) override
    {
        ++objects;
        return y;
    }
    void extrude_obj_lonlat(double, double, float, float, obj_mod_struct*, float* out) override
    {
        ++lonlat;
        if (out) out[0] = out[1] = out[2] = 1.0f;
    }
    void bucket_extrusion(REN_degree*, std::vector<extrude_result_t>*) override { ++bucketed; }
    void sink_objects(REN_degree*, std::vector<extrude_result_t>*) override { ++sunk; }
};

} // namespace

TEST(Extruder, BothBasesReachTheSameReceiver)
{
    NotingExtruder ex;
    REN_extrude_patch* patch = &ex;
    REN_extrude_object* obj = &ex;
    float xyz[9] = {};
    patch->extrude_patch(REN_patch_begin_state, REN_list_triangles, nullptr, nullptr, nullptr,
                         nullptr, nullptr, 0, 0, 0);
    patch->extrude_patch(REN_patch_triangles, 3, xyz, nullptr, nullptr, nullptr, nullptr, 0, 0, -1);
    patch->extrude_patch(REN_patch_reset, 0, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0);
    EXPECT_FLOAT_EQ(obj->extrude_obj(1, 7.5f, 2, 90, false, 0, nullptr), 7.5f);
    float out[3] = {};
    obj->extrude_obj_lonlat(-118, 34, 0, 0, nullptr, out);
    obj->extrude_obj_lonlat(-118, 34, 0, 0, nullptr, nullptr);
    ex.bucket_extrusion(nullptr, nullptr);
    ex.sink_objects(nullptr, nullptr);

    EXPECT_EQ(ex.types, (std::vector<int>{8, 0, 9}));
    EXPECT_EQ(ex.objects, 1);
    EXPECT_EQ(ex.lonlat, 2);
    EXPECT_FLOAT_EQ(out[1], 1.0f);
    EXPECT_EQ(ex.bucketed, 1);
    EXPECT_EQ(ex.sunk, 1);

    // Deleting through either base runs the whole destructor chain.
    REN_extrude_object* heap = new NotingExtruder;
    delete heap;
}

TEST(Extruder, TypeCodesMapToTheirOpenGLPrimitives)
{
    struct Case {
        int type;
        int gl;
        int list;
    } cases[] = {
        {REN_patch_triangles, GL_TRIANGLES, GL_TRIANGLES},
        {REN_patch_tri_strip, GL_TRIANGLE_STRIP, GL_TRIANGLES},
        {REN_patch_tri_fan, GL_TRIANGLE_FAN, GL_TRIANGLES},
        {REN_patch_quads, GL_QUADS, GL_QUADS},
        {REN_patch_quad_strip, GL_QUAD_STRIP, GL_QUADS},
        {REN_patch_lines, GL_LINES, GL_LINES},
        {REN_patch_line_strip, GL_LINE_STRIP, GL_LINES},
        {REN_patch_points, GL_POINTS, GL_POINTS},
        {REN_patch_begin_state, -1, -1},
        {REN_patch_reset, -1, -1},
        {-1, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(REN_patch_gl_primitive(c.type), c.gl) << c.type;
        EXPECT_EQ(REN_patch_list_primitive(c.type), c.list) << c.type;
    }
    EXPECT_EQ(REN_list_lines, GL_LINES);
    EXPECT_EQ(REN_list_triangles, GL_TRIANGLES);
    EXPECT_EQ(REN_list_quads, GL_QUADS);
}
