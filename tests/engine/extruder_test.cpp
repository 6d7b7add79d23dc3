#include "engine/extruder.h"

#include "engine/layer.h"

#include "engine_tile.h"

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
    void finish_unfiled() override {}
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

// [SECTION] The engine extruder

namespace
{

class EngineExtruder : public EngineTile
{
  protected:
    void SetUp() override
    {
        EngineTile::SetUp();
        layer = open_layer(1940);
    }
    // The nodes of one grid cell, newest first.
    static std::vector<REN_extrude::cell_node*> cell(REN_extrude& ex, int ix, int iz)
    {
        std::vector<REN_extrude::cell_node*> out;
        for (REN_extrude::cell_node* n = ex.grid[ix + ex.nx * iz]; n; n = n->next)
            out.push_back(n);
        return out;
    }
    static void state(REN_extrude_patch& r, int s)
    {
        r.extrude_patch(REN_patch_begin_state, s, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0,
                        0);
    }
    static void reset(REN_extrude_patch& r)
    {
        r.extrude_patch(REN_patch_reset, 0, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0);
    }
    REN_layer* layer = nullptr;
};

// A triangle with its corners at (x, z), (x + 1, z), (x, z + 1).
std::vector<float> tri_at(float x, float z, float y = 0)
{
    return {x, y, z, x + 1, y, z, x, y, z + 1};
}

} // namespace

// Cells by the first vertex of a group: later primitives of the group follow
// it wherever they lie; a vertex outside the area is clamped into a border
// cell; after a reset the next group chooses again.
TEST_F(EngineExtruder, GroupsGoToTheCellOfTheirFirstVertex)
{
    // 4 x 4 cells of 5 km over the tile's box.
    REN_extrude ex(4, 4, -half, -half, half, half, layer, 0);
    state(ex, REN_list_triangles);
    std::vector<float> a = tri_at(-9000, -9000), b = tri_at(9000, 9000);
    ex.extrude_patch(REN_patch_triangles, 3, a.data(), nullptr, nullptr, nullptr, nullptr, 0, 0,
                     -1);
    ex.extrude_patch(REN_patch_triangles, 3, b.data(), nullptr, nullptr, nullptr, nullptr, 0, 0,
                     -1);
    reset(ex);
    ASSERT_EQ(cell(ex, 0, 0).size(), 1u);
    EXPECT_TRUE(cell(ex, 3, 3).empty()) << "the second triangle stays with its group";
    EXPECT_FLOAT_EQ(cell(ex, 0, 0)[0]->box[1], 9001) << "box grown by every vertex";

    struct Case {
        float x, z;
        int ix, iz;
    } cases[] = {
        {9000, 9000, 3, 3}, {-50000, 2000, 0, 2}, {50000, -50000, 3, 0},
        {half, half, 3, 3}, {-4999, 0, 1, 2},
    };
    for (const Case& c : cases) {
        state(ex, REN_list_triangles);
        std::vector<float> t = tri_at(c.x, c.z);
        ex.extrude_patch(REN_patch_triangles, 3, t.data(), nullptr, nullptr, nullptr, nullptr, 0, 0,
                         -1);
        reset(ex);
        EXPECT_FALSE(cell(ex, c.ix, c.iz).empty()) << c.x << " " << c.z;
    }
    ex.bucket_extrusion(deg, nullptr);
    close_layer(layer);
}

// Distances are kept squared, -1 and 0 unchanged; two pairs in one group
// make two patches of the cell and the first pair finds its patch again; a
// different list primitive never shares a patch with the same distances.
TEST_F(EngineExtruder, PatchesByDistancesAndState)
{
    REN_extrude ex(1, 1, -half, -half, half, half, layer, 0);
    std::vector<float> t = tri_at(0, 0);
    struct Case {
        int state, type;
        float near_d, far_d;
        float near2, far2;
    } cases[] = {
        {REN_list_triangles, REN_patch_triangles, 0, -1, 0, -1},
        {REN_list_triangles, REN_patch_triangles, 100, 3000, 10000, 9e6f},
        {REN_list_triangles, REN_patch_triangles, 0, -1, 0, -1}, // back to the first
        {REN_list_triangles, REN_patch_triangles, -1, 0, -1, 0},
        {REN_list_lines, REN_patch_line_strip, 0, -1, 0, -1}, // wires apart from strips
    };
    for (const Case& c : cases) {
        state(ex, c.state);
        ex.extrude_patch(c.type, 3, t.data(), nullptr, nullptr, nullptr, nullptr, 0, c.near_d,
                         c.far_d);
    }
    reset(ex);
    std::vector<REN_extrude::cell_node*> nodes = cell(ex, 0, 0);
    ASSERT_EQ(nodes.size(), 4u);
    const Case* expect[] = {&cases[4], &cases[3], &cases[1], &cases[0]}; // newest first
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(nodes[i]->patch->near2, expect[i]->near2) << i;
        EXPECT_EQ(nodes[i]->patch->far2, expect[i]->far2) << i;
        EXPECT_EQ(nodes[i]->patch->list->gl_prim, expect[i]->state) << i;
    }
    EXPECT_EQ(nodes[3]->patch->list->index_count, 6) << "two triangles in the first patch";

    // Filed: each patch in the layer and the culling tree, with its sphere.
    std::vector<extrude_result_t> results;
    ex.bucket_extrusion(deg, &results);
    close_layer(layer);
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(count_items(layer->patches), 4);
    for (const extrude_result_t& r : results) {
        EXPECT_EQ(r.layer, layer);
        scene_patch_struct* p = static_cast<scene_patch_struct*>(r.item);
        EXPECT_FLOAT_EQ(p->x, 0.5f);
        EXPECT_FLOAT_EQ(p->z, 0.5f);
        EXPECT_FLOAT_EQ(p->radius, std::sqrt(0.5f));
    }
    EXPECT_TRUE(cell(ex, 0, 0)[0]->patch == nullptr) << "the patches belong to the tile";
}

// A primitive whose arrays differ from a patch's (here: normals) gets a
// patch of its own, so that no list reads an array a primitive lacks.
TEST_F(EngineExtruder, PatchesByVertexArrays)
{
    REN_extrude ex(1, 1, -half, -half, half, half, layer, 0);
    std::vector<float> t = tri_at(0, 0);
    std::vector<float> n = {0, 1, 0, 0, 1, 0, 0, 1, 0};
    state(ex, REN_list_triangles);
    ex.extrude_patch(REN_patch_triangles, 3, t.data(), n.data(), nullptr, nullptr, nullptr, 0, 0,
                     -1);
    ex.extrude_patch(REN_patch_triangles, 3, t.data(), nullptr, nullptr, nullptr, nullptr, 0, 0,
                     -1);
    ex.extrude_patch(REN_patch_triangles, 3, t.data(), n.data(), nullptr, nullptr, nullptr, 0, 0,
                     -1);
    reset(ex);
    std::vector<REN_extrude::cell_node*> nodes = cell(ex, 0, 0);
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0]->patch->list->format, 0);
    EXPECT_EQ(nodes[1]->patch->list->format, xdl_normals);
    EXPECT_EQ(nodes[1]->patch->list->index_count, 6);
    ex.bucket_extrusion(deg, nullptr);
    close_layer(layer);
}

// Hard triangles of primitives with a surface code: lists three by three,
// strips with every second triangle turned, fans, quads as two triangles,
// incomplete last groups and lines left out; filed with the layer number.
TEST_F(EngineExtruder, CollectsHardTriangles)
{
    std::vector<float> v;
    for (int i = 0; i < 10; ++i) {
        v.push_back((float)(i % 2));
        v.push_back((float)i);
        v.push_back((float)(i / 2));
    }
    struct Case {
        int type, count, surface;
        std::vector<int> corners; // vertex indexes, three a triangle
    } cases[] = {
        {REN_patch_quads, 8, 4, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}},
        {REN_patch_tri_strip, 5, 4, {0, 1, 2, 1, 3, 2, 2, 3, 4}},
        {REN_patch_tri_fan, 4, 4, {0, 1, 2, 0, 2, 3}},
        {REN_patch_triangles, 7, 4, {0, 1, 2, 3, 4, 5}},
        {REN_patch_quads, 7, 4, {0, 1, 2, 0, 2, 3}},
        {REN_patch_quad_strip, 4, 4, {0, 1, 2, 1, 3, 2}},
        {REN_patch_triangles, 3, 0, {}},
        {REN_patch_lines, 4, 4, {}},
        {REN_patch_points, 3, 4, {}},
    };
    for (const Case& c : cases) {
        REN_extrude ex(1, 1, -half, -half, half, half, layer, 1);
        state(ex, REN_patch_list_primitive(c.type));
        ex.extrude_patch(c.type, c.count, v.data(), nullptr, nullptr, nullptr, nullptr, c.surface,
                         0, -1);
        reset(ex);
        ASSERT_EQ(ex.tris.size(), c.corners.size() * 3) << c.type << " " << c.count;
        ASSERT_EQ(ex.codes.size(), c.corners.size() / 3);
        for (size_t k = 0; k < c.corners.size(); ++k)
            EXPECT_FLOAT_EQ(ex.tris[3 * k + 1], (float)c.corners[k]) << c.type << " corner " << k;
        ex.bucket_extrusion(deg, nullptr);
    }
    close_layer(layer);
    EXPECT_EQ(deg->hard_tree.tri_count, 4 + 3 + 2 + 2 + 2 + 2);
    ASSERT_NE(deg->hard_tree.tris, nullptr);
    EXPECT_EQ(deg->hard_tree.tris->surf_layer, 4u | (1940u << 16));
}

// Unfiled patches and placements go with the extruder; a layer without a
// group takes no geometry, a null layer files nothing.
TEST_F(EngineExtruder, UnfiledWorkIsFreed)
{
    obj_mod_struct* m = object("shed.obj");
    ASSERT_NE(m, nullptr);
    {
        REN_extrude ex(2, 2, -half, -half, half, half, layer, 1);
        std::vector<float> t = tri_at(0, 0);
        state(ex, REN_list_triangles);
        ex.extrude_patch(REN_patch_triangles, 3, t.data(), nullptr, nullptr, nullptr, nullptr, 4, 0,
                         -1);
        ex.extrude_obj(0, 0, 0, 0, false, 0, m);
        // Dropped unfiled: the list is counted into the group, which is
        // closed before the list goes with the extruder.
        ex.finish_unfiled();
        close_layer(layer);
        layer->group = xdl_allocate_group(xdl_store_memory);
    }
    REN_layer bare(&deg->pool);
    REN_extrude ex(2, 2, -half, -half, half, half, &bare, 0);
    std::vector<float> t = tri_at(0, 0);
    ex.extrude_patch(REN_patch_triangles, 3, t.data(), nullptr, nullptr, nullptr, nullptr, 0, 0,
                     -1);
    EXPECT_EQ(ex.grid[0], nullptr);
    REN_extrude none(2, 2, -half, -half, half, half, nullptr, 0);
    none.bucket_extrusion(deg, nullptr);
    EXPECT_EQ(none.filed, 0);
    close_layer(layer);
}

// Placements: off the ground the height is kept and no terrain is asked;
// on the ground it is the terrain's; by longitude and latitude the
// reference point lies at x = 0, z = 0; an object off the terrain is not
// placed, and its path is logged once.
class EngineExtruderHigh : public EngineExtruder
{
  protected:
    EngineExtruderHigh() { terrain_height = 250.0f; }
};

TEST_F(EngineExtruderHigh, PlacementsAndTheirHeights)
{
    obj_mod_struct* m = object("shed.obj");
    ASSERT_NE(m, nullptr);
    REN_extrude ex(4, 4, -half, -half, half, half, nullptr, 0);

    EXPECT_FLOAT_EQ(ex.extrude_obj(10, 7.5f, 20, 90, false, 3, m), 7.5f);
    EXPECT_EQ(yter.found_deg[yter_checker_build], nullptr) << "no terrain query";
    EXPECT_FLOAT_EQ(ex.extrude_obj(10, 7.5f, 20, 90, true, 0, m), 250.0f);
    float out[3] = {-1, -1, -1};
    ex.extrude_obj_lonlat(-118.5, 34.5, 45, 0, m, out);
    EXPECT_NEAR(out[0], 0.0f, 1e-3);
    EXPECT_NEAR(out[1], 250.0f, 1e-3);
    EXPECT_NEAR(out[2], 0.0f, 1e-2);
    ex.extrude_obj_lonlat(-118.5, 34.5 + 0.01, 0, 0, m, nullptr); // about 1.1 km north
    ASSERT_NE(ex.placements, nullptr);
    EXPECT_NEAR(ex.placements->z, -1112.0f, 5.0f);
    EXPECT_EQ(ex.last_outside, 0);

    // Off every terrain triangle: not placed, logged once per path.
    ex.extrude_obj(half * 3, 0, 0, 0, true, 0, m);
    EXPECT_EQ(ex.last_outside, 1);
    ex.extrude_obj_lonlat(-110, 34.5, 0, 0, m, nullptr);
    EXPECT_EQ(ex.last_outside, 1);
    int queued = 0;
    for (REN_bucket_item* p = ex.placements; p; p = p->next)
        ++queued;
    EXPECT_EQ(queued, 4);
    const std::string text = log();
    const std::string line = "Object outside terrain: objects:shed.obj is not placed.\n";
    EXPECT_NE(text.find(line), std::string::npos) << text;
    EXPECT_EQ(text.find(line), text.rfind(line)) << "logged once";

    ex.sink_objects(deg, nullptr);
}

// Every placed object goes to the layer of its object state at its group
// number: two records of one object make one state and one lookup; each
// placement is filed with its turned cull sphere, and its hard triangles
// reach the hard-surface tree when collecting.
TEST_F(EngineExtruder, SinkObjectsFilesPlacementsIntoObjectLayers)
{
    // A version 2 object of one hard quad on the ground: two hard triangles.
    dir.write("objects/a.obj", "I\n2 version\n\ncard\n5 0 1 0 1\n0 0 0\n2 0 0\n2 0 2\n0 0 2\n");
    obj_mod_struct* a = build_obs("objects:a.obj", 0, 1, 0);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->lods.size(), 1u);
    a->lods[0].far_sqr = 1e8f; // a flat model's own distance depends on the screen
    obj_mod_struct* b = object("b.obj", "ATTR_layer_group light_objects 0\n");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const int serial = REN_layer_serial;
    REN_extrude ex(4, 4, -half, -half, half, half, nullptr, 1);
    ex.extrude_obj(100, 0, 0, 90, false, 0, a);
    ex.extrude_obj(-100, 0, 0, 0, false, 0, a);
    ex.extrude_obj(0, 0, 50, 0, false, 2, b);
    std::vector<extrude_result_t> results;
    ex.sink_objects(deg, &results);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(ex.placements, nullptr);
    EXPECT_EQ(REN_layer_serial, serial + 2) << "one layer per object state";
    REN_layer* la = results[2].layer; // the first record placed comes last
    REN_layer* lb = results[0].layer;
    EXPECT_EQ(results[1].layer, la);
    EXPECT_EQ(la->number, 1950);
    EXPECT_EQ(count_items(la->objects), 2);
    EXPECT_EQ(lb->number, 1955);
    EXPECT_EQ(lb->lit_fn, light_airport_light_structures);
    EXPECT_EQ(la->lit_fn, lit_for_scenery);

    // The record turned by 90 degrees: model centre (sx, sz) lands at
    // (x - sz, z + sx).
    float cs[4];
    obj_get_cull_sphere(a, cs);
    REN_object_placement* p = static_cast<REN_object_placement*>(results[2].item);
    EXPECT_FLOAT_EQ(p->x, 100);
    EXPECT_EQ(p->heading, 90);
    ASSERT_NE(deg->cull.root, nullptr);
    const double* root = deg->cull.root->sphere;
    EXPECT_GT(root[3], 100.0) << "the root encloses the placements";
    // The centre of the sphere of the turned record's model.
    double dx = 100 - cs[2] - root[0], dz = cs[0] - root[2];
    EXPECT_LE(std::sqrt(dx * dx + dz * dz), root[3]);
    EXPECT_EQ(deg->hard_tree.tri_count, 4) << "two hard triangles per placement of a";
}
