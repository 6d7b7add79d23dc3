// The terrain draw pass over master_region on Mesa: culling each tile's tree
// (counts, distances, the sphere rules), the statistics, the light and the
// colour it leaves, which layer ranges a pass draws, and the buffers it
// leaves bound.

#include "engine/terrain_draw.h"

#include "engine/cull.h"
#include "engine/degree.h"
#include "engine/graphstate.h"
#include "engine/layer.h"
#include "engine/layer_draw.h"
#include "engine/region.h"
#include "foundation/globals.h"
#include "foundation/stats.h"
#include "gfx/camera.h"
#include "gfx/extensions.h"
#include "gfx/gl_state.h"

#include "test_region.h"
#include "test_support.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace
{

// Set-ups by layer number, and whether the extra light was on at each.
std::map<int, int> g_setups;
// Reading a layer that was never set up through operator[] yields 0 or false, so tests can compare
// undrawn layers without a lookup first.
std::map<int, bool> g_lit;
// A graphics state that changes no GL state and only records that its layer was set up. Each test
// layer gets its own instance, numbered like the layer, so the two maps show which layers a pass
// reached.
class CountState : public REN_graphstate
{
  public:
    explicit CountState(int n) : number(n) {}
    int get_type() const override { return gs_object; }
    int matches(const REN_graphstate*) const override { return 0; }
    int matches_base(int) const override { return 0; }
    // The copy keeps the number, so set-ups made through a clone still count for the same layer.
    REN_graphstate* clone() const override { return new CountState(*this); }
    int can_be_lit() const override { return 0; }
    void dump() const override {}
    // All three kinds of set-up feed one counter, so a map pass and a world pass can be checked
    // the same way.
    void setup_map_alt(int, int) override { count(); }
    void setup_map_untex() override { count(); }
    void setup_world(int, int) override { count(); }
    void count() const
    {
        ++g_setups[number];
        // The light is sampled during the set-up because the pass has switched it off again by the
        // time it returns.
        g_lit[number] = glIsEnabled(GL_LIGHT2) == GL_TRUE;
    }
    void setup_reset() override {}
    int number;
};

// Drawing is left empty, so the tests see which layers are set up without needing real geometry.
void no_draw(xdl*) {}

// A camera looking down -z from the origin, 90 degrees wide, 1 .. 1000 m.
void perspective(xcam_class* cam)
{
    cam->SetupPerspective(90, 1, 1, 1000);
    // With the identity transform, world and eye coordinates are the same, which lets the sphere
    // cases be worked out by hand.
    cam->Identity();
}

class TerrainDraw : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.ok());
        glExt.init_extensions();
        OGL_forget_state();
        UTL_stat::init_stats(); // as start-up does: the pass zeroes registered statistics
        kept_.save(stg, ren);
        g_setups.clear();
        perspective(&cam);
    }
    // Two tests also call this directly between their cases, to delete the previous case's tiles
    // and put the settings back before choosing new ones.
    void TearDown() override
    {
        test_region_clear();
        kept_.restore();
    }
    // A tile in master_region with one patch, 50 m ahead of the eye, in
    // each of the given layers.
    REN_degree* tile(std::initializer_list<int> layers)
    {
        // With an empty layer list nothing is inserted and the cull tree has no root;
        // VisibleCountsPerTile relies on that.
        REN_degree* d = new REN_degree;
        d->cull.reset(2, -100, -100, -100, 100, 100, 100);
        for (int n : layers) {
            REN_layer* l = d->UTIL_find_build_layer(n, new CountState(n), nullptr, 1);
            l->draw = no_draw;
            scene_patch_struct* p = new scene_patch_struct(nullptr);
            p->z = -50;
            p->radius = 1;
            p->far2 = -1;
            // The sphere repeats the patch's centre and radius, (0, 0, -50) and 1. The two must
            // agree, since the tree culls by the sphere; change them together.
            double s[4] = {0, 0, -50, 1};
            d->cull.insert(s, -1, p, &l->patches);
        }
        // The tile goes straight into the list, without add_degree, so it gets no neighbour links.
        // From here test_region_clear deletes it.
        master_region.degrees.push_back(d);
        return d;
    }
    TestGLContext gl;
    xcam_class cam;
    state_guard kept_;
};

float current_colour(int i)
{
    float c[4];
    glGetFloatv(GL_CURRENT_COLOR, c);
    return c[i];
}

} // namespace

// Each node stands alone, so the count is 1 when it is visible and 0 when culled. Its dist2
// becomes the squared distance from the eye to the sphere's surface: centre 50 away and radius 10
// give 40 squared, 1600. It is 0 with the eye inside and -1 when culled. For the left plane, the
// centre (-60, 0, -50) lies (60 - 50) / sqrt(2), about 7.07, outside, so radius 7.1 just crosses
// it.
TEST_F(TerrainDraw, CullBucketSpheres)
{
    UTL_lazy_mempool pool;
    REN_cull tree(&pool);
    struct {
        const char* name;
        double s[4];
        int count;
        double dist2;
    } cases[] = {
        {"empty node", {0, 0, -50, 0}, 0, -1},
        {"ahead", {0, 0, -50, 10}, 1, 40.0 * 40.0},
        {"eye inside", {0, 0, 0, 5}, 1, 0},
        {"behind", {0, 0, 50, 10}, 0, -1},
        // The left side plane runs through the eye at 45 degrees: a sphere
        // whose radius equals its distance outside that plane is culled.
        {"touching the left plane from outside", {-60, 0, -50, 10 / std::sqrt(2.0)}, 0, -1},
        {"crossing the left plane", {-60, 0, -50, 7.1}, 1, -2}, // distance not checked
        // The far side lies on the near depth -1.
        {"far side on the near depth", {0, 0, 0.5, 1.5}, 1, 0},
    };
    for (const auto& c : cases) {
        REN_cull_node n = {};
        for (int i = 0; i < 4; ++i)
            n.sphere[i] = c.s[i];
        // A value that no case expects, so a dist2 that cull_bucket fails to write is noticed.
        n.dist2 = 123;
        double eye[3] = {0, 0, 0};
        EXPECT_EQ(tree.cull_bucket(&cam, eye, &n), c.count) << c.name;
        // The value -2 marks the case whose distance is not compared.
        if (c.dist2 != -2) {
            EXPECT_EQ(n.dist2, c.dist2) << c.name;
        }
    }
}

TEST_F(TerrainDraw, CullBucketCountsTheSubtreeAndSkipsBelowACulledNode)
{
    UTL_lazy_mempool pool;
    REN_cull tree(&pool);
    REN_cull_node root = {}, ahead = {}, behind = {}, under_behind = {}, under_ahead = {};
    const double in[4] = {0, 0, -50, 10}, out[4] = {0, 0, 50, 1};
    for (int i = 0; i < 4; ++i) {
        // The node under the culled one gets a visible sphere on purpose: only skipping the whole
        // branch keeps the count at 3, where visiting it would give 4.
        root.sphere[i] = ahead.sphere[i] = under_ahead.sphere[i] = under_behind.sphere[i] = in[i];
        behind.sphere[i] = out[i];
    }
    // The larger radius puts the eye inside the root, 50 from its centre, hence the distance of 0
    // expected below.
    root.sphere[3] = 100;
    // The children sit in scattered slots with null ones between, so the walk has to pass over
    // empty slots and not stop at the first.
    root.child[1] = &behind;
    root.child[3] = &ahead;
    behind.child[0] = &under_behind;
    ahead.child[2] = &under_ahead;
    under_behind.dist2 = 7;
    double eye[3] = {0, 0, 0};
    EXPECT_EQ(tree.cull_bucket(&cam, eye, &root), 3);
    EXPECT_EQ(root.dist2, 0);
    EXPECT_EQ(behind.dist2, -1);
    EXPECT_EQ(under_behind.dist2, 7); // not reached
    EXPECT_EQ(under_ahead.dist2, 1600);
}

TEST_F(TerrainDraw, EmptyRegionStillResetsStatisticsAndSetsTheColour)
{
    struct {
        int night;
        float alpha;
        float rgba[4];
    } cases[] = {
        {0, 1.0f, {1, 1, 1, 1}},
        {1, 1.0f, {0, 1, 0, 1}},
        {0, 0.5f, {1, 1, 1, 0.5f}},
    };
    for (const auto& c : cases) {
        // Non-zero values left from an imagined earlier frame show that the pass resets the
        // statistics even with no tile to draw.
        num_layers.value = 5;
        num_vis_buckets.value = 5;
        ren.night_vision = c.night;
        ren.global_alpha = c.alpha;
        // This matches none of the expected colours, so the pass itself must set the colour.
        glColor4f(0.2f, 0.3f, 0.4f, 0.6f);
        OGL_terrain_grid(0, 0, 0, &cam);
        EXPECT_EQ(num_layers.value, 0);
        EXPECT_EQ(num_vis_buckets.value, 0);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(current_colour(i), c.rgba[i]) << c.night << " " << i;
    }
}

TEST_F(TerrainDraw, VisibleCountsPerTile)
{
    REN_degree* no_root = tile({});
    REN_degree* empty_root = tile({});
    // A root with no sphere to see is a different case from no root at all: the first is visited
    // and gets dist2 -1, the second must not be dereferenced. The node comes from the tile's own
    // pool, like the rest of its tree.
    empty_root->cull.root =
        static_cast<REN_cull_node*>(empty_root->pool.allocate(sizeof(REN_cull_node)));
    REN_degree* seen = tile({5});
    // Old counts must be overwritten with 0 and not left standing when a tile has nothing visible.
    no_root->visible = empty_root->visible = 9;
    OGL_terrain_grid(0, 0, 0, &cam);
    EXPECT_EQ(no_root->visible, 0);
    EXPECT_EQ(empty_root->visible, 0);
    EXPECT_EQ(empty_root->cull.root->dist2, -1.0);
    EXPECT_GT(seen->visible, 0);
    // The other two tiles contribute nothing, so the total over the region equals this tile's
    // count.
    EXPECT_EQ(num_vis_buckets.value, (float)seen->visible);
    EXPECT_EQ(g_setups[5], 1);
}

// Layers from 1940 up in this list need both a pass without hits and plot_objects set; those up to
// 1930 are drawn in every case. The tile's lights follow the same condition: a full pass counts
// both and empties the list, while the other passes leave the two in place and count 0.
TEST_F(TerrainDraw, RangesByPassAndPlotObjects)
{
    const int numbers[] = {5, 1100, 1930, 1940, 1960, 1990};
    struct {
        int hits, plot_objects;
        int drawn[6];
        size_t lights_left;
        float lights_counted;
    } cases[] = {
        {0, 1, {1, 1, 1, 1, 1, 1}, 0, 2},
        {0, 0, {1, 1, 1, 0, 0, 0}, 2, 0},
        {1, 1, {1, 1, 1, 0, 0, 0}, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "hits " << c.hits << " objects " << c.plot_objects);
        TearDown();
        g_setups.clear();
        REN_degree* d = tile({5, 1100, 1930, 1940, 1960, 1990});
        d->lights.resize(2);
        stg.plot_objects = c.plot_objects;
        OGL_terrain_grid(0, 0, c.hits, &cam);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(g_setups[numbers[i]], c.drawn[i]) << numbers[i];
        EXPECT_EQ(d->lights.size(), c.lights_left);
        EXPECT_EQ(num_car_lights.value, c.lights_counted);
    }
}

// A hits pass must leave the caller's buffers and client arrays as they were, while an ordinary
// pass ends with no buffer bound and both arrays off. The region is empty here, so this holds
// without any layer being drawn.
TEST_F(TerrainDraw, HitsPassLeavesBuffersBound)
{
    if (!glExt.vbo_avail) GTEST_SKIP() << "no vertex buffer objects";
    GLuint buf[2];
    glExt.glGenBuffersARB(2, buf);
    for (int hits : {1, 0}) {
        // The bindings are made again in each round because the ordinary pass clears them.
        OGL_bind_vbo(buf[0]);
        OGL_bind_vbo_ind(buf[1]);
        OGL_setclientstate(1, 1, 0, 0);
        OGL_terrain_grid(0, 0, hits, &cam);
        GLint vbo = -1, ind = -1;
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING_ARB, &vbo);
        glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING_ARB, &ind);
        EXPECT_EQ(vbo, hits ? (GLint)buf[0] : 0) << hits;
        EXPECT_EQ(ind, hits ? (GLint)buf[1] : 0) << hits;
        EXPECT_EQ(glIsEnabled(GL_VERTEX_ARRAY), hits ? GL_TRUE : GL_FALSE) << hits;
        EXPECT_EQ(glIsEnabled(GL_NORMAL_ARRAY), hits ? GL_TRUE : GL_FALSE) << hits;
    }
    OGL_bind_vbo(0);
    OGL_bind_vbo_ind(0);
    glExt.glDeleteBuffersARB(2, buf);
}

// The extra light needs the flag set, no map and no hits, all at once. Even then it covers layers
// 5 and 1100 but is off again by 1940, and no pass may leave it on.
TEST_F(TerrainDraw, ExtraLightOnlyUpToTheAirportsOfAWorldPass)
{
    struct {
        int flag, map, hits;
        bool terrain, airports, roads;
    } cases[] = {
        {1, 0, 0, true, true, false},
        {1, 1, 0, false, false, false},
        {1, 0, 1, false, false, false},
        {0, 0, 0, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flag << c.map << c.hits);
        TearDown();
        // A true left from the first case would otherwise remain for a layer that a later pass
        // does not set up, such as 1940 with hits.
        g_lit.clear();
        tile({5, 1100, 1940});
        stg.plot_objects = 1;
        stg.plot_mode = 4; // the map draws every layer
        ren.map_pass = c.flag;
        // The light starts off, so a layer that sees it on can only have got it from the pass.
        glDisable(GL_LIGHT2);
        OGL_terrain_grid(c.map, 4, c.hits, &cam);
        EXPECT_EQ(g_lit[5], c.terrain);
        EXPECT_EQ(g_lit[1100], c.airports);
        EXPECT_EQ(g_lit[1940], c.roads);
        EXPECT_FALSE(glIsEnabled(GL_LIGHT2));
    }
}
