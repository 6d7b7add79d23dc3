// Inflatable groups: cells inflated and deflated by the viewer's distance
// and the tile's neighbours, the steps of a cell layer by layer through the
// right kind of extruder, aborting, inflating again, the task's estimate and
// name, and the inflatables' names.

#include "engine/inflatable_group.h"

#include "engine/extrude_lights.h"
#include "engine/graphstate.h"
#include "engine/layer.h"

#include "engine_tile.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

// Builds, per step, one hard triangle at its cell's corner into the patch
// receiver, and notes the receivers and layers it was given.
class CountingInflatable : public REN_inflatable
{
  public:
    CountingInflatable(int steps_, float x_, float z_) : steps(steps_), x(x_), z(z_) {}
    const char* get_name() const override { return "Counting"; }
    int count_inflate_steps(REN_layer*, int) override { return steps; }
    void do_inflate_step(int step, REN_layer* layer, int index, int count,
                         REN_extrude_patch* patches, REN_extrude_object* objects) override
    {
        calls.push_back({step, index, count, layer});
        receivers.push_back(dynamic_cast<REN_extrude_lights*>(patches) != nullptr);
        EXPECT_EQ(static_cast<REN_extrude_patch*>(dynamic_cast<REN_extruder*>(objects)), patches);
        if (!layer) return;
        float t[9] = {x, 0, z, x + 10, 0, z, x, 0, z + 10};
        patches->extrude_patch(REN_patch_begin_state, REN_list_triangles, nullptr, nullptr, nullptr,
                               nullptr, nullptr, 0, 0, 0);
        patches->extrude_patch(REN_patch_triangles, 3, t, nullptr, nullptr, nullptr, nullptr, 4, 0,
                               -1);
        patches->extrude_patch(REN_patch_reset, 0, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                               0, 0);
    }
    struct Call {
        int step, index, count;
        REN_layer* layer;
    };
    int steps;
    float x, z;
    std::vector<Call> calls;
    std::vector<bool> receivers; // true: the light extruder
};

class InflatableGroup : public EngineTile
{
  protected:
    void SetUp() override
    {
        EngineTile::SetUp();
        inflate_count = 0;
    }
    void TearDown() override
    {
        EngineTile::TearDown();
        EXPECT_EQ(inflate_count, 0) << "every deleted group uncounts its cells";
    }
    // A group of the tile with a counting inflatable in every cell.
    REN_inflatablegroup* group(const char* name, int n, float distance, int steps = 1)
    {
        REN_inflatablegroup* g = new REN_inflatablegroup(name, n, distance, deg);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                g->add_inflatable(i, j,
                                  new CountingInflatable(steps, -half + 100 * i, -half + 100 * j));
        deg->groups.push_back(g);
        return g;
    }
    REN_layer* layer(int number)
    {
        REN_graphstate_object* gs = new REN_graphstate_object;
        gs->set_for_object(number, 0);
        return deg->UTIL_find_build_layer(number, gs, nullptr, 0);
    }
    // Runs background steps until the queue is empty; returns their number.
    static int run_all()
    {
        int steps = 0;
        while (REN_bkgndtask::get_queue_depth() > 0 && steps < 10000) {
            REN_bkgndtask::do_opengl_work();
            ++steps;
        }
        return steps;
    }
    static CountingInflatable* inflatable(REN_inflatablegroup* g, int i, int j)
    {
        return static_cast<CountingInflatable*>(g->cell(i, j)->inflatable);
    }
    // All four side neighbours loaded.
    void surround()
    {
        add_tile(-120, 34, 0, true);
        add_tile(-118, 34, 0, true);
        add_tile(-119, 35, 0, true);
        add_tile(-119, 33, 0, true);
    }
    std::string states(REN_inflatablegroup* g)
    {
        std::string s;
        for (int j = 0; j < g->n; ++j) {
            for (int i = 0; i < g->n; ++i)
                s += (char)('0' + g->cell(i, j)->state);
            s += j + 1 < g->n ? "/" : "";
        }
        return s;
    }
};

} // namespace

// By distance from the viewer to each cell's centre (25 km, cells 12.5 km
// wide on a 100 km tile): the viewer at the centre of cell (1, 1) inflates
// it and its side neighbours, whose centres lie 12.5 km away; diagonal ones
// (17.7 km) too; two cells away (25 km) stays deflated. Moving away deflates.
TEST_F(InflatableGroup, CellsByDistance)
{
    surround();
    const float b[6] = {-50000, 50000, -1000, 1000, -50000, 50000};
    std::copy(b, b + 6, deg->box);
    REN_inflatablegroup* g = group("forests", 8, 25000);
    g->add_layer(layer(1950), 0);
    const float cx = -50000 + 1.5f * 12500, cz = cx;
    g->queue_for_location(cx, cz, deg);
    EXPECT_EQ(states(g), "11100000/11100000/11100000/00000000/00000000/00000000/00000000/00000000")
        << "row 3 and column 3 lie 25 km away";
    EXPECT_EQ(g->cell_queue.size(), 9u);
    EXPECT_EQ(g->estimate_remaining(), 9);
    EXPECT_STREQ(g->get_name(), "Counting") << "the first queued cell's inflatable";
    run_all();
    EXPECT_EQ(states(g), "33300000/33300000/33300000/00000000/00000000/00000000/00000000/00000000");
    EXPECT_EQ(REN_inflatablegroup::inflated_groups(), 9);
    EXPECT_EQ(count_items(g->layers[0]->patches), 9);
    EXPECT_STREQ(g->get_name(), "forests") << "idle: the group's own name";

    g->queue_for_location(100000, 100000, deg);
    EXPECT_EQ(REN_inflatablegroup::inflated_groups(), 0);
    EXPECT_EQ(count_items(g->layers[0]->patches), 0);
}

// Edge cells wait for their side neighbours: a 1 x 1 group needs all four;
// in a 4 x 4 group without a west neighbour column 0 stays deflated.
TEST_F(InflatableGroup, EdgeCellsWaitForNeighbours)
{
    REN_inflatablegroup* roads = group("roads", 1, 50000);
    REN_inflatablegroup* objects = group("objects", 4, 50000);
    struct Case {
        int lon, lat;
        const char* roads;
        const char* objects;
    } cases[] = {
        {0, 0, "0", "0000/0110/0110/0000"},     // inner cells need no neighbour
        {-118, 34, "0", "0000/0111/0111/0000"}, // east
        {-119, 35, "0", "0111/0111/0111/0000"}, // north
        {-119, 33, "0", "0111/0111/0111/0111"}, // south: only the west is missing
        {-120, 34, "1", "1111/1111/1111/1111"}, // west
    };
    for (const Case& c : cases) {
        if (c.lon) add_tile(c.lon, c.lat, 0, true);
        roads->queue_for_location(0, 0, deg);
        objects->queue_for_location(0, 0, deg);
        EXPECT_EQ(states(roads), c.roads) << c.lon << " " << c.lat;
        EXPECT_EQ(states(objects), c.objects) << c.lon << " " << c.lat;
    }
    // Queued twice, listed once; a queued cell stays queued when deflated.
    roads->inflate_subgroup(0, 0);
    roads->deflate_subgroup(0, 0);
    EXPECT_EQ(roads->cell_queue.size(), 1u);
    EXPECT_EQ(states(roads), "1");
}

// Layers are built in order, one step each, the last (and any flagged
// one) through the light extruder; an aborted cell loses its partial
// geometry; inflated again after deflating, a cell holds one copy of its
// geometry and added its height triangles only the first time.
TEST_F(InflatableGroup, StepsLayersAbortAndReinflation)
{
    surround();
    REN_inflatablegroup* g = group("facades", 1, 50000, 2);
    REN_layer* l1 = layer(1950);
    REN_layer* l2 = layer(1951);
    REN_layer* l3 = layer(1952);
    REN_layer* l4 = layer(1953);
    g->add_layer(l1, 0);
    g->add_layer(l2, 1);
    g->add_layer(l3, 0);
    g->add_layer(l4, 0);
    EXPECT_EQ(g->estimate_remaining(), 0);
    g->inflate_subgroup(0, 0);
    EXPECT_EQ(g->estimate_remaining(), 8) << "four layers of two steps";

    // Two steps into the first layer, one into the second, then aborted.
    for (int k = 0; k < 3; ++k)
        REN_bkgndtask::do_opengl_work();
    REN_inflatablegroup::inflatable_info* c = g->cell(0, 0);
    EXPECT_EQ(c->state, REN_inflatablegroup::cell_inflating);
    EXPECT_EQ(c->layer_index, 1);
    EXPECT_EQ(count_items(l1->patches), 1);
    EXPECT_NE(l2->group, nullptr);
    g->deflate_subgroup(0, 0);
    EXPECT_EQ(c->state, REN_inflatablegroup::cell_deflated);
    EXPECT_EQ(count_items(l1->patches), 0) << "the partial geometry is gone";
    EXPECT_EQ(l2->group, nullptr);
    EXPECT_EQ(c->extruder, nullptr);
    EXPECT_EQ(g->current, nullptr);
    EXPECT_EQ(REN_inflatablegroup::inflated_groups(), 0);
    run_all();

    // Whole, deflated, whole again.
    for (int round = 0; round < 2; ++round) {
        g->queue_for_location(0, 0, deg);
        run_all();
        EXPECT_EQ(c->state, REN_inflatablegroup::cell_inflated);
        for (REN_layer* l : {l1, l2, l3, l4})
            EXPECT_EQ(count_items(l->patches), 1) << l->number << " round " << round;
        // The aborted pass filed its first layer's two; the first whole pass
        // adds all eight, the second none.
        EXPECT_EQ(deg->hard_tree.tri_count, 2 + 8) << "round " << round;
        if (round == 0) {
            g->queue_for_location(1e6f, 0, deg);
            EXPECT_EQ(count_items(l1->patches), 0);
        }
    }
    CountingInflatable* inf = inflatable(g, 0, 0);
    ASSERT_EQ(inf->calls.size(), 3u + 8u + 8u);
    // Receivers of a whole pass: L1 plain, L2 flagged, L3 plain, L4 the last.
    const bool lights[8] = {false, false, true, true, false, false, true, true};
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(inf->receivers[3 + k], lights[k]) << k;
        EXPECT_EQ(inf->calls[3 + k].step, k % 2);
        EXPECT_EQ(inf->calls[3 + k].index, k / 2);
        EXPECT_EQ(inf->calls[3 + k].count, 4);
    }
    EXPECT_EQ(inf->calls[3 + 6].layer, l4);
}

// A group whose layers' step count is 0 skips them; a null first layer is a
// pass without geometry after which the inflatable may add layers.
TEST_F(InflatableGroup, EmptyLayersAndANullFirstLayer)
{
    surround();
    REN_inflatablegroup* g = group("airports", 1, 50000, 0);
    g->add_layer(nullptr, 0);
    g->add_layer(layer(1950), 0);
    g->inflate_subgroup(0, 0);
    run_all();
    EXPECT_EQ(g->cell(0, 0)->state, REN_inflatablegroup::cell_inflated);
    EXPECT_TRUE(inflatable(g, 0, 0)->calls.empty());
}

TEST(Inflatables, Names)
{
    struct Case {
        std::unique_ptr<REN_inflatable> inf;
        const char* name;
    };
    Case cases[] = {
        {std::make_unique<REN_inflatable_objects>(nullptr, 0, 0), "Building 3-d Objects"},
        {std::make_unique<REN_inflatable_facades>(nullptr, 0, 0), "Building 3-d Facades"},
        {std::make_unique<REN_inflatable_forests>(nullptr, 0, 0), "Building 3-d Forests"},
        {std::make_unique<REN_inflatable_beaches>(nullptr, 0, 0), "Building 3-d Beaches"},
        {std::make_unique<REN_inflatable_roads>(nullptr, 0, 0), "Building 3-d Roads"},
    };
    for (Case& c : cases) {
        EXPECT_STREQ(c.inf->get_name(), c.name);
        EXPECT_EQ(c.inf->count_inflate_steps(nullptr, 3), 1);
    }
}
