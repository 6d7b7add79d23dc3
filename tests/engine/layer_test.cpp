// Layers and scene patches: what a layer owns, how it goes, and the
// turning of its contents about the planet's centre.

#include "engine/layer.h"

#include "engine/atmosphere.h"
#include "engine/graphstate.h"
#include "test_support.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <new>

namespace
{

// Checks that a layer releases what it holds and that rotating it turns patches, objects and cars
// together. Ownership is measured by counting: a state subclass bumps a global when destroyed, and
// a walk of the global group list shows how many display-list groups are alive. Since each test
// patch has a list in a group of its own, that count follows the patches. The rotation tests first
// fix the turning of single points and normals, then expect the same mapping from a populated
// layer.
int g_states_deleted = 0;

class LayerCountedState : public REN_graphstate_object
{
  public:
    ~LayerCountedState() override { ++g_states_deleted; }
};

// Counts groups from outside these tests too, so callers take the number beforehand and compare
// differences.
int live_groups()
{
    int n = 0;
    for (xdl_group* g = all_xdl_groups; g; g = g->next)
        ++n;
    return n;
}

// A finished list of one triangle in a group of its own.
xdl* one_triangle(const float* xyz, const float* normals)
{
    // One group per list makes each patch add exactly one to live_groups().
    xdl_group* g = xdl_allocate_group(xdl_store_memory);
    // The flag for normals must agree with the pointer passed below: a null array gives a list
    // without normals.
    xdl* list = xdl_allocate(g, GL_TRIANGLES, normals != nullptr, 0, 0, 0);
    xdl_add_command(list, GL_TRIANGLES, 3, const_cast<float*>(xyz), const_cast<float*>(normals),
                    nullptr, nullptr, nullptr);
    xdl_finish(list);
    xdl_finalize_group(g);
    return list;
}

// Rotation q = (cos 45, 0, 0, sin 45): a quarter turn about the local vertical.
const double quarter[4] = {std::cos(M_PI / 4), 0, 0, std::sin(M_PI / 4)};
const double identity[4] = {1, 0, 0, 0};

class Layers : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The save comes before set_to_planet() changes atmo, so that TearDown() puts back the
        // earlier values.
        kept_.save(atmo);
        atmo.set_to_planet(0);
        g_states_deleted = 0;
    }
    void TearDown() override { kept_.restore(); }
    state_guard kept_;
    // As a fixture member the pool outlives the layers and culls local to a test body, which hold
    // a pointer to it.
    UTL_lazy_mempool pool;
};

} // namespace

TEST_F(Layers, NewLayer)
{
    REN_layer l(&pool);
    EXPECT_EQ(l.next, nullptr);
    EXPECT_EQ(l.number, 5);
    EXPECT_EQ(l.state, nullptr);
    EXPECT_EQ(l.draw, &xdl_draw);
    EXPECT_EQ(l.show, nullptr);
    EXPECT_EQ(l.lit_fn, &lit_for_scenery);
    EXPECT_EQ(l.group, nullptr);
    EXPECT_EQ(l.patches.destroy, &kill_patches);
    EXPECT_EQ(l.objects.destroy, &kill_objects);
    EXPECT_EQ(l.cars.destroy, &kill_cars);
    EXPECT_EQ(l.patches.pool, &pool);
    for (int serial : {0, 1, 77, -3})
        EXPECT_EQ(lit_for_scenery(serial), 1);
}

TEST_F(Layers, StateIsOwned)
{
    {
        REN_layer l(&pool);
        l.set_graphics_state(new LayerCountedState);
        // Replacing deletes the first state, count 1; setting null deletes the second, count 2;
        // the third goes with the layer at the closing brace, count 3.
        l.set_graphics_state(new LayerCountedState); // the old one goes once
        EXPECT_EQ(g_states_deleted, 1);
        l.set_graphics_state(nullptr);
        EXPECT_EQ(g_states_deleted, 2);
        EXPECT_EQ(l.state, nullptr);
        l.set_graphics_state(new LayerCountedState);
    }
    EXPECT_EQ(g_states_deleted, 3);
    {
        REN_layer stateless(&pool);
    }
    EXPECT_EQ(g_states_deleted, 3);
}

TEST_F(Layers, DeletingALayerFreesEveryItem)
{
    const float tri[9] = {0, 0, 0, 1, 0, 0, 0, 0, 1};
    const int groups_before = live_groups();
    {
        REN_cull cull(&pool);
        cull.reset(7, 0, 0, 0, 1000, 100, 1000);
        // Declared after the cull, so it is destroyed first, while the cull that filled its queues
        // still exists.
        REN_layer l(&pool);
        l.set_graphics_state(new LayerCountedState);
        // Three patches in one node, one in another; objects and cars too.
        const double spheres[4][4] = {
            {10, 0, 10, 1}, {10, 0, 10, 1}, {10, 0, 10, 1}, {900, 0, 900, 1}};
        for (const auto& s : spheres) {
            scene_patch_struct* p = new scene_patch_struct(one_triangle(tri, nullptr));
            // From here the layer owns the patch; the test never deletes it.
            cull.insert(const_cast<double*>(s), -1, p, &l.patches);
        }
        double s[4] = {500, 0, 500, 1};
        cull.insert(s, 1, new (::operator new(sizeof(REN_object_item_head))) REN_object_item_head{},
                    &l.objects);
        cull.insert(s, 1, new (::operator new(sizeof(REN_car_item_head))) REN_car_item_head{},
                    &l.cars);
        // Only the four patches hold groups; the object and car heads add none.
        EXPECT_EQ(live_groups(), groups_before + 4);
    }
    EXPECT_EQ(live_groups(), groups_before);
    EXPECT_EQ(g_states_deleted, 1);
}

TEST_F(Layers, KillPatchesFreesTheWholeChain)
{
    const float tri[9] = {0, 0, 0, 1, 0, 0, 0, 0, 1};
    const int groups_before = live_groups();
    scene_patch_struct* chain = nullptr;
    for (int i = 0; i < 3; ++i) {
        scene_patch_struct* p = new scene_patch_struct(one_triangle(tri, nullptr));
        EXPECT_EQ(p->radius, 0.0f);
        EXPECT_EQ(p->near2, 0.0f);
        EXPECT_EQ(p->far2, 0.0f);
        // Each patch is pushed on the front, so the chain ends in the null that chain started
        // with.
        p->next = chain;
        chain = p;
    }
    EXPECT_EQ(live_groups(), groups_before + 3);
    kill_patches(chain);
    EXPECT_EQ(live_groups(), groups_before);
    // An empty queue is a null chain, which each of the three must accept.
    kill_patches(nullptr);
    kill_objects(nullptr);
    kill_cars(nullptr);
}

TEST_F(Layers, TurningPoints)
{
    // The quarter turn takes (x, y, z) to (-z, y, x): (10, 5, 0) becomes (0, 5, 10), and turning
    // that again gives (-10, 5, 0). The origin lies on the axis and stays put.
    struct {
        const double* q;
        float in[3], out[3];
    } cases[] = {
        {identity, {10, 5, 0}, {10, 5, 0}}, {identity, {-1234.5f, 87, 4321}, {-1234.5f, 87, 4321}},
        {quarter, {0, 0, 0}, {0, 0, 0}},    {quarter, {10, 5, 0}, {0, 5, 10}},
        {quarter, {0, 5, 10}, {-10, 5, 0}},
    };
    for (const auto& c : cases) {
        float p[3] = {c.in[0], c.in[1], c.in[2]};
        REN_turn_floats(c.q, 0, p);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(p[i], c.out[i], 1.0f) << c.in[0] << " " << c.in[1] << " " << c.in[2];
    }
    // Normals turn without the planet radius.
    float n[3] = {1, 0, 0};
    // The second argument tells a normal (1) from a point (0).
    REN_turn_floats(quarter, 1, n);
    EXPECT_NEAR(n[0], 0, 1e-6);
    EXPECT_NEAR(n[1], 0, 1e-6);
    EXPECT_NEAR(n[2], 1, 1e-6);
}

TEST_F(Layers, RotateLayerTurnsPatchesObjectsAndCars)
{
    const float tri[9] = {10, 5, 0, 0, 5, 10, 10, 5, 10};
    const float nrm[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    REN_cull cull(&pool);
    cull.reset(7, -1000, 0, -1000, 1000, 100, 1000);
    REN_layer l(&pool);
    scene_patch_struct* with_normals = new scene_patch_struct(one_triangle(tri, nrm));
    with_normals->x = 10;
    with_normals->y = 5;
    with_normals->radius = 3;
    scene_patch_struct* bare = new scene_patch_struct(one_triangle(tri, nullptr));
    double s[4] = {0, 0, 0, 1};
    cull.insert(s, -1, with_normals, &l.patches);
    // Both patches use the same sphere, so the rotation has to reach more than one item at the
    // same place.
    cull.insert(s, -1, bare, &l.patches);
    REN_object_item_head* obj =
        new (::operator new(sizeof(REN_object_item_head))) REN_object_item_head{};
    // Fields not set here stay zero from the {} initialiser, so the position is (10, 5, 0).
    obj->x = 10;
    obj->y = 5;
    cull.insert(s, 1, obj, &l.objects);
    REN_car_item_head* car = new (::operator new(sizeof(REN_car_item_head))) REN_car_item_head{};
    car->leg_start[0] = 10;
    car->leg_start[1] = 5;
    car->leg_end[1] = 5;
    car->leg_end[2] = 10;
    car->sphere[0] = 10;
    car->sphere[1] = 5;
    car->sphere[3] = 4;
    // Compared unchanged at the end: the rotation moves the car's points but leaves this field
    // alone.
    car->heading = 90;
    cull.insert(s, 1, car, &l.cars);

    l.rotate_layer(nullptr, const_cast<double*>(quarter));

    EXPECT_NEAR(with_normals->x, 0, 1);
    EXPECT_NEAR(with_normals->z, 10, 1);
    // A turn moves the centre but keeps the size, so radius, like sphere[3] of the car, must match
    // exactly.
    EXPECT_EQ(with_normals->radius, 3);
    // The triangle's corners under (-z, y, x); the third, (10, 5, 10), becomes (-10, 5, 10).
    const float want[9] = {0, 5, 10, -10, 5, 0, -10, 5, 10};
    const float want_n[9] = {0, 0, 1, 0, 1, 0, -1, 0, 0};
    for (scene_patch_struct* p : {with_normals, bare}) {
        const float *xyz = nullptr, *normals = nullptr;
        int count = 0, stride = 0;
        // The stride counts floats, not bytes, as the indexing below shows.
        xdl_get_data(p->list, &xyz, &normals, nullptr, nullptr, nullptr, nullptr, &count, nullptr,
                     &stride);
        ASSERT_EQ(count, 3);
        for (int v = 0; v < 3; ++v)
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(xyz[v * stride + i], want[v * 3 + i], 1.0f);
                // The bare patch was built without normals, so there are none to read.
                if (p == with_normals) {
                    EXPECT_NEAR(normals[v * stride + i], want_n[v * 3 + i], 1e-5);
                }
            }
    }
    EXPECT_NEAR(obj->x, 0, 1);
    EXPECT_NEAR(obj->z, 10, 1);
    EXPECT_NEAR(car->leg_start[2], 10, 1);
    EXPECT_NEAR(car->leg_end[0], -10, 1);
    EXPECT_NEAR(car->sphere[2], 10, 1);
    EXPECT_EQ(car->sphere[3], 4);
    EXPECT_EQ(car->heading, 90);
}
