// Layer drawing over a hand-built tile whose cull nodes carry hand-set
// distances: when a layer is set up and reset, the distance rules of the
// patches, the layer ranges of the map's plot modes, cars and objects, the
// statistics, the sphere test, and a textured terrain patch read back as
// pixels under each of the three set-ups.

#include "engine/layer_draw.h"

#include "assets/obj_model.h"
#include "engine/degree.h"
#include "engine/graphstate_terrain.h"
#include "engine/layer.h"
#include "engine/region.h"
#include "foundation/globals.h"
#include "foundation/stats.h"
#include "foundation/xtime.h"
#include "gfx/camera.h"
#include "gfx/display_list.h"
#include "gfx/extensions.h"
#include "gfx/gl_state.h"
#include "gfx/texture_manager.h"

#include "gl_feedback.h"
#include "test_support.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{

int g_draws = 0; // display lists handed to the layers' draw function
// Replaces the layers' draw function, so patches can carry a null display list and the tests that
// use it need no GL context.
void count_draw(xdl*)
{
    ++g_draws;
}

// A state that counts its set-ups and resets.
class RecState : public REN_graphstate
{
  public:
    int get_type() const override { return gs_object; }
    int matches(const REN_graphstate*) const override { return 0; }
    int matches_base(int) const override { return 0; }
    REN_graphstate* clone() const override { return new RecState(*this); }
    int can_be_lit() const override { return lit; }
    void dump() const override {}
    void setup_map_alt(int, int) override { ++alt; }
    void setup_map_untex() override { ++untex; }
    void setup_world(int lite, int) override
    {
        ++world;
        last_lite = lite;
    }
    void setup_reset() override { ++reset; }
    int set_ups() const { return world + alt + untex; }

    int lit = 0;
    int world = 0, alt = 0, untex = 0, reset = 0, last_lite = -1;
};

float stat(const UTL_stat& s)
{
    return s.value;
}

void zero_stats()
{
    for (UTL_stat* s :
         {&num_layers, &num_patch_bucket, &num_patch_test, &num_patch_draw, &num_object_buckets,
          &num_object_test, &num_object_draw, &num_car_buckets, &num_car_test, &num_car_draw})
        s->value = 0;
}

// One tile of 4 x 4 km, culling depth 2 (cells of 1 km), in a region of
// its own, seen by an orthographic camera that holds all of it.
class DrawTile
{
  public:
    DrawTile()
    {
        deg = new REN_degree;
        deg->cull.reset(2, 0, -100, 0, 4000, 100, 4000);
        deg->visible = 1;
        region.degrees.push_back(deg);
        cam.SetupOrtho(-1e5, 1e5, -1e5, 1e5, -1e5, 1e5);
        cam.Identity();
    }
    RecState* layer(int number, REN_layer** out = nullptr)
    {
        RecState* s = new RecState;
        REN_layer* l = deg->UTIL_find_build_layer(number, s, nullptr, 1);
        l->draw = count_draw;
        if (out) *out = l;
        // patch() files into this layer unless told otherwise, so a layer has to be made before
        // its patches.
        last = l;
        return s;
    }
    // Files a patch by its sphere in the tile's cull tree. near2 and far2 are squared distances,
    // and far2 also goes to the tree with the item; -1 means no far limit.
    scene_patch_struct* patch(float x, float z, float near2, float far2, REN_layer* l = nullptr)
    {
        scene_patch_struct* p = new scene_patch_struct(nullptr);
        p->x = x;
        p->z = z;
        p->radius = 10;
        p->near2 = near2;
        p->far2 = far2;
        double s[4] = {x, 0, z, 10};
        deg->cull.insert(s, far2, p, &(l ? l : last)->patches);
        return p;
    }
    // Every cull node gets the squared distance d.
    void set_dist(double d)
    {
        // A lambda cannot call itself by name, hence the std::function captured by reference. Call
        // this after the patches are filed: the walk reaches the nodes that exist at that moment,
        // and nodes added later would not get the distance.
        std::function<void(REN_cull_node*)> walk = [&](REN_cull_node* n) {
            if (!n) return;
            n->dist2 = d;
            for (REN_cull_node* c : n->child)
                walk(c);
        };
        walk(deg->cull.root);
    }
    void draw(int lo, int hi, int map, int mode)
    {
        // lo and hi are both included: a draw from 1960 to 1960 draws layer 1960, and one from 0
        // to 59 leaves layer 60 out.
        plot_group_layers(&region, lo, hi, map, mode, 0, &cam);
    }

    REN_region region; // owns deg
    REN_degree* deg;
    REN_layer* last = nullptr;
    xcam_class cam;
};

class LayerDraw : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        g_draws = 0;
        zero_stats();
        // Tests write stg.plot_mode, so the settings are saved here and put back in TearDown for
        // the tests that follow.
        kept_.save(stg);
    }
    void TearDown() override { kept_.restore(); }
    state_guard kept_;
};

} // namespace

TEST_F(LayerDraw, NothingVisibleMeansNoSetUpAndNoReset)
{
    DrawTile t;
    RecState* s = t.layer(5);
    t.patch(500, 500, 0, -1);
    // A negative distance marks a node as out of view, so the patch is not reached even though it
    // has no far limit.
    t.set_dist(-1);
    t.draw(0, 2000, 0, 0);
    EXPECT_EQ(s->set_ups() + s->reset, 0);
    EXPECT_EQ(stat(num_layers), 0);

    // Nodes in view, but the culling pass found none of the tile visible.
    t.set_dist(0);
    t.deg->visible = 0;
    t.draw(0, 2000, 0, 0);
    EXPECT_EQ(s->set_ups() + s->reset, 0);
    EXPECT_EQ(g_draws, 0);
}

TEST_F(LayerDraw, PatchDistancesUseTheNodeDistance)
{
    // Limits are squared: a near limit of 1e6 is 1000 m, so a node at 900 m (810000) is too near
    // and one at 1100 m (1210000) is drawn. 999999 is just under the far limit of 1e6, and 1e6
    // itself is out.
    struct {
        float near2, far2;
        double dist2;
        int drawn;
    } cases[] = {
        {0, 0, 0, 0},              // far² 0: never
        {0, -1, 1e12, 1},          // far² -1: at any distance
        {1e6, -1, 900.0 * 900, 0}, // node 900 m away, patch starts at 1000 m
        {1e6, -1, 1100.0 * 1100, 1},
        {0, 1e6, 999999, 1},
        {0, 1e6, 1e6, 0}, // far² is exclusive
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.near2 << " " << c.far2 << " " << c.dist2);
        g_draws = 0;
        zero_stats();
        DrawTile t;
        RecState* s = t.layer(5);
        // About 4950 m from the camera at the origin, yet the row with 999999 expects it drawn
        // within a 1000 m limit, so the node's distance must be what counts.
        t.patch(3500, 3500, c.near2, c.far2); // the patch itself lies farther away
        t.set_dist(c.dist2);
        t.draw(0, 59, 0, 0);
        EXPECT_EQ(g_draws, c.drawn);
        // Set-up and reset depend on a patch really being drawn; a layer whose patches all fail
        // the distance test costs no state change.
        EXPECT_EQ(s->world, c.drawn);
        EXPECT_EQ(s->reset, c.drawn);
        EXPECT_EQ(stat(num_layers), c.drawn);
    }
}

TEST_F(LayerDraw, OneSetUpPerLayerAndTheStatistics)
{
    DrawTile t;
    RecState* s = t.layer(5);
    // With cells of 1 km, 500 and 510 share a node and 2500 has another: two buckets, three
    // patches tested, two drawn, under a single set-up and reset.
    t.patch(500, 500, 0, -1);
    t.patch(510, 500, 0, 0);    // examined, not drawn
    t.patch(2500, 2500, 0, -1); // another node
    t.set_dist(100);
    t.draw(0, 59, 0, 0);
    EXPECT_EQ(g_draws, 2);
    EXPECT_EQ(s->world, 1);
    EXPECT_EQ(s->reset, 1);
    EXPECT_EQ(stat(num_layers), 1);
    EXPECT_EQ(stat(num_patch_bucket), 2);
    EXPECT_EQ(stat(num_patch_test), 3);
    EXPECT_EQ(stat(num_patch_draw), 2);
}

TEST_F(LayerDraw, MapPlotModesChooseLayersAndSetUps)
{
    // On the map, modes 1 and 2 use the untextured set-up and mode 3 the altitude one, and these
    // three leave out layers 60 and 1950. Mode 4 and the 3-D world use the world set-up and draw
    // all four layers.
    struct {
        int map, mode, plot_mode;
        int world, alt, untex; // set-ups per drawn layer
        int drawn[4];          // layers 5, 60, 1900, 1950
    } cases[] = {
        {1, 2, 2, 0, 0, 1, {1, 0, 1, 0}}, {1, 1, 1, 0, 0, 1, {1, 0, 1, 0}},
        {1, 3, 3, 0, 1, 0, {1, 0, 1, 0}}, {1, 4, 4, 1, 0, 0, {1, 1, 1, 1}},
        {0, 2, 2, 1, 0, 0, {1, 1, 1, 1}}, // the 3-D world
    };
    const int numbers[4] = {5, 60, 1900, 1950};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.map << " " << c.mode);
        stg.plot_mode = c.plot_mode;
        DrawTile t;
        RecState* s[4];
        for (int i = 0; i < 4; ++i) {
            s[i] = t.layer(numbers[i]);
            t.patch(500, 500, 0, -1);
        }
        t.set_dist(0);
        t.draw(0, 2000, c.map, c.mode);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(s[i]->world, c.world * c.drawn[i]) << numbers[i];
            EXPECT_EQ(s[i]->alt, c.alt * c.drawn[i]) << numbers[i];
            EXPECT_EQ(s[i]->untex, c.untex * c.drawn[i]) << numbers[i];
            EXPECT_EQ(s[i]->reset, c.drawn[i]) << numbers[i];
        }
    }
}

TEST_F(LayerDraw, RangeShowAndLit)
{
    DrawTile t;
    REN_layer* hidden;
    REN_layer* lit;
    RecState* a = t.layer(5);
    t.patch(500, 500, 0, -1);
    RecState* b = t.layer(60, &hidden);
    t.patch(500, 500, 0, -1);
    hidden->show = [] { return 0; };
    RecState* c = t.layer(70, &lit);
    t.patch(500, 500, 0, -1);
    c->lit = 1;
    // Returns 1 just for a positive serial, so the lit checks below also prove that drawing hands
    // over a serial above 0.
    lit->lit_fn = [](int serial) { return serial > 0 ? 1 : 0; };
    t.set_dist(0);
    t.draw(0, 59, 0, 0);
    EXPECT_EQ(a->world, 1);
    EXPECT_EQ(c->world, 0);
    // Layer 5 is now out of range, so a's last_lite still dates from the first draw: 0, because
    // its state reports that it can't be lit.
    t.draw(60, 1930, 0, 0);
    EXPECT_EQ(b->world, 0);
    EXPECT_EQ(c->world, 1);
    EXPECT_EQ(c->last_lite, 1);
    EXPECT_EQ(lit->lit, 1);
    EXPECT_EQ(a->last_lite, 0);
}

TEST(SphereVisible, PerspectiveAndOrthographic)
{
    xcam_class persp;
    // A 90 degree view has its side planes where |x| equals the depth. At x -60 and depth 50 the
    // centre is 10 / sqrt(2), about 7.1, outside the left plane, more than the radius 5; at -52 it
    // is 1.4 outside and still touches.
    persp.SetupPerspective(90, 1, 1, 1000);
    persp.Identity(); // the eye at the origin looking along -z
    xcam_class moved(&persp);
    // The far plane moves from 1000 to 100 on the copy, so persp can still serve the rows for the
    // full range. A sphere at depth 150 is then out, one at 99.5 in.
    moved.SetFakeFarClippingPlane(100);
    xcam_class ortho;
    // The box reaches 10 to each side: a sphere of radius 1 at x 12 comes no nearer than 11 and
    // stays out, one at y 10.5 reaches 9.5 and touches.
    ortho.SetupOrtho(-10, 10, -10, 10, 1, 100);
    ortho.Identity();
    struct {
        const char* name;
        xcam_class* cam;
        double s[4];
        bool visible;
    } cases[] = {
        {"ahead", &persp, {0, 0, -50, 1}, true},
        {"behind", &persp, {0, 0, 50, 1}, false},
        {"nearer than near", &persp, {0, 0, -0.5, 0.4}, false},
        {"touching near", &persp, {0, 0, -1.5, 0.6}, true},
        {"beyond far", &persp, {0, 0, -1002, 1}, false},
        {"left outside", &persp, {-60, 0, -50, 5}, false},
        {"left touching", &persp, {-52, 0, -50, 5}, true},
        {"beyond a moved far", &moved, {0, 0, -150, 1}, false},
        {"inside a moved far", &moved, {0, 0, -99.5, 1}, true},
        {"ortho inside", &ortho, {9, -9, -50, 1}, true},
        {"ortho right of the box", &ortho, {12, 0, -50, 1}, false},
        {"ortho touching the top", &ortho, {0, 10.5, -50, 1}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(REN_sphere_visible(c.cam, c.s), c.visible) << c.name;
}

// [SECTION] Drawn on GL

class LayerDrawGL : public LayerDraw
{
  protected:
    void SetUp() override
    {
        LayerDraw::SetUp();
        ASSERT_TRUE(gl.ok());
        glExt.init_extensions();
        // Each test has a GL context of its own, so the state remembered from an earlier one is
        // dropped before a known state is set.
        OGL_forget_state();
        OGL_setstate(fog_fals, 0, lit_fals, al_none, deR_fals, deW_true);
        time_.save(xtim.sec_since_start);
        tman = tman_class();
        tex_hash.clear();
        obj_cache_reset();
        // 256 by 256 pixels: with a box of -128 to 128 one unit is one pixel and the origin falls
        // on (128, 128).
        glViewport(0, 0, 256, 256);
    }
    void TearDown() override
    {
        time_.restore();
        tman = tman_class();
        obj_cache_reset();
        LayerDraw::TearDown();
    }
    // Loads the camera's matrices into GL.
    static void load(const xcam_class& cam)
    {
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixd(cam.proj_matrix);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixd(cam.mv_matrix);
    }
    // A model of one triangle with a corner at its origin.
    static obj_mod_struct* corner_model(const char* name)
    {
        // Three vertices of eight floats. The first sits at the origin, so a test can read the
        // model's placement from the first vertex fed back.
        const std::vector<float> tri = {0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0,
                                        1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0};
        return build_obs_from_geo(tri, name);
    }
    TestGLContext gl;
    state_guard time_;
};

TEST_F(LayerDrawGL, CarsAreDrawnWithinTheirDistanceAtTheirPlace)
{
    obj_mod_struct* model = corner_model("geo:car");
    ASSERT_NE(model, nullptr);
    xtim.sec_since_start = 100;
    // With the clock at 100, a leg from 95 to 105 is half done: (0, 0) to (10, 20) gives (5, 10),
    // or (133, 138) in the window. A leg that ended at 10 leaves the car at its end point instead
    // of running on. Equal times give a leg of zero length in time, and the car is expected
    // halfway.
    struct {
        const char* name;
        double node_dist;
        float start_time, end_time;
        bool drawn;
        float x, y; // window position of the model's origin
    } cases[] = {
        {"past its end time", 19999.0 * 19999, 0, 10, true, 10 + 128, 20 + 128},
        {"node beyond 20 km", 20001.0 * 20001, 0, 10, false, 0, 0},
        {"on its way", 0, 95, 105, true, 5 + 128, 10 + 128},
        {"equal times", 0, 7, 7, true, 5 + 128, 10 + 128},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zero_stats();
        DrawTile t;
        t.cam.SetupOrtho(-128, 128, -128, 128, -1000, 1000);
        RecState* s = t.layer(1960);
        REN_car_item_head* car = new REN_car_item_head{};
        car->model = model;
        const float start[3] = {0, 0, -5}, end[3] = {10, 20, -5};
        for (int k = 0; k < 3; ++k) {
            car->leg_start[k] = start[k];
            car->leg_end[k] = end[k];
        }
        car->leg_start_time = c.start_time;
        car->leg_end_time = c.end_time;
        // This sphere is centred on the leg's midpoint; the leg's ends are about 11.2 away, well
        // within the radius 30, so it covers the car at any point of the leg.
        const double sphere[4] = {5, 10, -5, 30};
        for (int k = 0; k < 4; ++k)
            car->sphere[k] = sphere[k];
        double filing[4] = {500, 0, 500, 30}; // where the tile files it
        t.deg->cull.insert(filing, -1, car, &t.last->cars);
        t.set_dist(c.node_dist);
        load(t.cam);
        const std::vector<gl_fb_prim> prims = gl_feedback([&] { t.draw(1960, 1960, 0, 0); });
        // A node past 20 km is turned down before its cars are looked at, so even the tested count
        // stays 0.
        EXPECT_EQ(stat(num_car_test), c.drawn ? 1 : 0);
        EXPECT_EQ(stat(num_car_draw), c.drawn ? 1 : 0);
        EXPECT_EQ(s->world, c.drawn ? 1 : 0);
        ASSERT_EQ(prims.size(), c.drawn ? 1u : 0u);
        if (c.drawn) {
            EXPECT_NEAR(prims[0].v[0].x, c.x, 1e-3);
            EXPECT_NEAR(prims[0].v[0].y, c.y, 1e-3);
        }
    }
}

TEST_F(LayerDrawGL, ObjectsInViewAreDrawnWithTheirTag)
{
    obj_mod_struct* model = corner_model("geo:obj");
    ASSERT_NE(model, nullptr);
    float cull[4];
    obj_get_cull_sphere(model, cull);
    // A narrow box: a placement outside it is examined, not drawn.
    struct {
        float x, heading;
        bool drawn;
    } cases[] = {{0, 0, true}, {40, 0, false}};
    for (const auto& c : cases) {
        zero_stats();
        DrawTile t;
        // At x 40 the placement lies 20 beyond the box's edge, while its node is given distance 0
        // and counts as in view; so the object is tested but not drawn.
        t.cam.SetupOrtho(-20, 20, -20, 20, -1000, 1000);
        t.layer(1950);
        REN_object_placement* o = new REN_object_placement{};
        o->object = model;
        o->x = c.x;
        o->z = -5;
        o->heading = c.heading;
        o->tag = 7.5f;
        double filing[4] = {500, 0, 500, 30};
        t.deg->cull.insert(filing, -1, o, &t.last->objects);
        t.set_dist(0);
        // Cleared first, so that a tag still at 0 afterwards shows the undrawn object did not set
        // it.
        plg.obj_tag = 0;
        load(t.cam);
        const std::vector<gl_fb_prim> prims = gl_feedback([&] { t.draw(1931, 1959, 0, 0); });
        EXPECT_EQ(stat(num_object_test), 1) << c.x;
        EXPECT_EQ(stat(num_object_draw), c.drawn ? 1 : 0) << c.x;
        EXPECT_EQ(plg.obj_tag, c.drawn ? 7.5f : 0.0f) << c.x;
        EXPECT_EQ(prims.size(), c.drawn ? 1u : 0u) << c.x;
    }
}

TEST_F(LayerDrawGL, TerrainPatchDrawnUnderEachSetUp)
{
    ren.tex_units = std::max(ren.tex_units, 2);
    // Each texture has one solid colour, so the colour read back tells which texture, and so which
    // set-up, was used.
    test_solid_texture(11, 255, 0, 0);  // the terrain's base texture
    test_solid_texture(380, 0, 0, 255); // flat land colour
    test_solid_texture(383, 0, 255, 0); // altitude land colour
    glFogf(GL_FOG_DENSITY, 0);          // the set-ups switch fog on
    xdl_group* g = xdl_allocate_group(xdl_store_memory);
    xdl* list = xdl_allocate(g, GL_QUADS, 0, 0, 1, 0);
    // The quad spans -50 to 50 in a box of -100 to 100, so pixels 64 to 192 of 256: the centre is
    // inside and pixel (2, 2) outside.
    float xyz[12] = {-50, -50, -5, 50, -50, -5, 50, 50, -5, -50, 50, -5};
    float st[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    xdl_add_command(list, GL_QUADS, 4, xyz, nullptr, nullptr, st, nullptr);
    xdl_finish(list);
    xdl_finalize_group(g);

    struct {
        const char* name;
        int map, mode;
        unsigned rgb; // expected 0xRRGGBB at the centre
    } cases[] = {
        {"world", 0, 0, 0xff0000},
        {"altitude map", 1, 3, 0x00ff00},
        {"flat map", 1, 2, 0x0000ff},
    };
    DrawTile t;
    t.cam.SetupOrtho(-100, 100, -100, 100, 1, 100);
    // Made directly and not through t.layer(), which would put in count_draw and keep the list
    // from reaching GL.
    REN_layer* l = t.deg->UTIL_find_build_layer(5, new REN_graphstate_terrain, nullptr, 1);
    static_cast<REN_graphstate_terrain*>(l->state)->set_for_terrain(11, 0, 0, 0, 0, 0, 0, nullptr,
                                                                    nullptr);
    scene_patch_struct* p = new scene_patch_struct(list);
    p->z = -5;
    p->radius = 80;
    p->far2 = -1;
    double filing[4] = {500, 0, 500, 80};
    t.deg->cull.insert(filing, -1, p, &l->patches);
    t.set_dist(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stg.plot_mode = c.mode;
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        load(t.cam);
        // Lighting stays on in the terrain set-ups: light the face fully.
        const float white[4] = {1, 1, 1, 1};
        // White ambient light on a white ambient material gives full light, so the texture colour
        // is not darkened.
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, white);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, white);
        t.draw(0, 59, c.map, c.mode);
        // Alpha is in the lowest byte; shifting it off leaves 0xRRGGBB, as in the table.
        const unsigned px = gl.pixel(128, 128) >> 8;
        EXPECT_EQ(px, c.rgb) << std::hex << px;
        EXPECT_EQ(gl.pixel(2, 2) >> 8, 0u); // outside the patch
    }
    const float grey[4] = {0.2f, 0.2f, 0.2f, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, grey);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, grey);
    OGL_setstate(fog_fals, 0, lit_fals, al_none, deR_fals, deW_true);
}
