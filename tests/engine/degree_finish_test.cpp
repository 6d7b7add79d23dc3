// Completion of a loaded tile: the groups and layers of each kind of placed
// scenery, the navaid objects, open groups closed and empty edges warned
// of; the car capacity and spawning; the per-frame work.

#include "engine/degree.h"

#include "assets/road_extrude.h"
#include "engine/car_nav.h"
#include "engine/engine_hooks.h"
#include "engine/graphstate_terrain.h"
#include "engine/inflatable_group.h"
#include "foundation/alert.h"
#include "foundation/globals.h"
#include "foundation/nav_records.h"
#include "foundation/weighted_list.h"
#include "foundation/xtime.h"

#include "engine_tile.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

double g_viewer[3];
int viewer(double* xyz)
{
    std::copy(g_viewer, g_viewer + 3, xyz);
    return 1;
}

class DegreeFinish : public EngineTile
{
  protected:
    void SetUp() override
    {
        EngineTile::SetUp();
        inflate_count = 0;
        kept_.save(vec_nav);
        vec_nav.assign(6, vec_nav_struct());
        kept_.save(REN_car_spawn_carry, REN_car_spawn_carry_set);
    }
    void TearDown() override
    {
        REN_hooks.viewer = nullptr;
        kept_.restore();
        EngineTile::TearDown();
    }
    std::vector<std::string> group_names()
    {
        std::vector<std::string> out;
        for (REN_inflatablegroup* g : deg->groups)
            out.push_back(g->name);
        return out;
    }
    REN_inflatablegroup* find_group(const std::string& name)
    {
        for (REN_inflatablegroup* g : deg->groups)
            if (g->name == name) return g;
        return nullptr;
    }
    // A straight road of `chains` chains of length 1000 m each along x,
    // of type 1 with the given car densities, drawn with texture slot 3,
    // its cars of one model.
    void road(int chains, std::vector<float> densities)
    {
        deg->road_defs.textures = {3};
        deg->road_defs.lit_textures = {0};
        deg->road_defs.texture_offsets = {0};
        deg->road_defs.texture_bridge = {0};
        RoadDef_t::RoadType& t = deg->road_defs.road_types[1];
        t.width = 10;
        t.length = 10;
        for (float d : densities) {
            RoadDef_t::CarSpec s;
            s.speed = 20;
            s.density = d;
            s.lat = 0.5f;
            t.cars.push_back(s);
        }
        deg->road_defs.car_models = {{object("car.obj")}};
        for (int c = 0; c < chains; ++c) {
            // Chains apart from each other, so none joins the next.
            const float a[3] = {0, 0, 2000.0f * c}, b[3] = {1000, 0, 2000.0f * c};
            deg->roads.AddSimpleSegment(1, 2 * c + 1, 2 * c + 2, a, b, false);
        }
        deg->roads.ProcessChains(false, -half, half, -half, half);
    }
    void surround()
    {
        add_tile(-120, 34, 0, true);
        add_tile(-118, 34, 0, true);
        add_tile(-119, 35, 0, true);
        add_tile(-119, 33, 0, true);
    }
    state_guard kept_;
};

} // namespace

// A tile without definitions or road textures: "objects", then "airports",
// each a 4 x 4 group of one null layer; the object cells have their
// inflatables; the warnings of four empty edges; open groups closed.
TEST_F(DegreeFinish, AnEmptyTile)
{
    REN_layer* open = open_layer(5);
    deg->finish();
    EXPECT_EQ(group_names(), (std::vector<std::string>{"objects", "airports"}));
    REN_inflatablegroup* objects = deg->groups[0];
    EXPECT_EQ(objects->n, 4);
    EXPECT_EQ(objects->distance, 50000);
    EXPECT_EQ(objects->layers, std::vector<REN_layer*>{nullptr});
    EXPECT_EQ(objects->layer_flags, std::vector<int>{1});
    EXPECT_STREQ(objects->cell(3, 2)->inflatable->get_name(), "Building 3-d Objects");
    EXPECT_EQ(deg->groups[1]->layer_flags, std::vector<int>{0});
    EXPECT_EQ(open->group, nullptr);
    EXPECT_EQ(deg->cars_active, -1);
    EXPECT_EQ(deg->car_capacity, 0);
    const std::string text = log();
    EXPECT_NE(text.find("WARNING: 34,-119 has empty left edge.\n"), std::string::npos) << text;
    EXPECT_NE(text.find("has empty top edge.\n"), std::string::npos);
}

// A program that is to end (asked before each layer) leaves the tile's lists
// unfinished, as no frame will draw them: they go with their lists. A group
// without lists goes at once either way; going on, the lists are finished
// into their store.
TEST_F(DegreeFinish, AProgramThatIsToEndLeavesTheListsUnfinished)
{
    auto groups = [] {
        int n = 0;
        for (xdl_group* g = all_xdl_groups; g; g = g->next)
            ++n;
        return n;
    };
    state_guard ending(app_done);
    for (int end : {0, 1}) {
        SCOPED_TRACE(end ? "ending" : "going on");
        REN_degree* d = end ? add_tile(-118, 34, 0, true) : deg;
        REN_layer* filled = d->UTIL_find_build_layer(5, nullptr, nullptr, 1);
        xdl_group* group = filled->group = xdl_allocate_group(xdl_store_memory);
        xdl* list = xdl_allocate(group, GL_TRIANGLES, 0, 0, 0, 0);
        float tri[9] = {0, 0, 0, 30, 0, 0, 0, 0, 30};
        xdl_add_command(list, GL_TRIANGLES, 3, tri, nullptr, nullptr, nullptr, nullptr);
        xdl_finish(list);
        REN_layer* empty = d->UTIL_find_build_layer(6, nullptr, nullptr, 1);
        empty->group = xdl_allocate_group(xdl_store_memory);
        const int before = groups();
        app_done = end;
        d->finish();
        EXPECT_EQ(filled->group, nullptr);
        EXPECT_EQ(empty->group, nullptr);
        EXPECT_EQ(groups(), before - 1) << "the group without lists stays";
        EXPECT_EQ(group->vertices.data != nullptr, !end) << "the lists were finished";
        xdl_destroy(list);
        EXPECT_EQ(groups(), before - 2);
    }
}

// Facades whose states match share one layer 1950, listed once; three
// paint layers of one definition make layers 1920 to 1922; forests and
// beaches get their groups with their own sizes.
TEST_F(DegreeFinish, DefinitionLayers)
{
    deg->facade_defs.resize(3);
    deg->facade_defs[0].tex_ref = deg->facade_defs[1].tex_ref = 11;
    deg->facade_defs[2].tex_ref = 12;
    REN_line_paint_def paint;
    paint.texture = 13;
    paint.s_left = paint.s_centre = paint.s_right = {0, 0.3f, 0.6f};
    deg->paint_defs = {paint, paint};
    deg->forest_defs.resize(1);
    deg->forest_defs[0].texture = 14;
    deg->beach_defs.resize(1);
    deg->beach_defs[0].texture = 15;
    REN_draped_poly_def draped;
    draped.layer = 120;
    draped.texture = 16;
    deg->draped_defs = {draped};
    deg->finish();
    EXPECT_EQ(group_names(), (std::vector<std::string>{"objects", "facades", "forests", "beaches",
                                                       "paint", "draped polys", "airports"}));
    REN_inflatablegroup* facades = find_group("facades");
    ASSERT_EQ(facades->layers.size(), 2u);
    EXPECT_LT(facades->layers[0], facades->layers[1]) << "in address order";
    for (REN_layer* l : facades->layers)
        EXPECT_EQ(l->number, 1950);
    EXPECT_STREQ(facades->cell(0, 0)->inflatable->get_name(), "Building 3-d Facades");
    REN_inflatablegroup* paints = find_group("paint");
    ASSERT_EQ(paints->layers.size(), 3u);
    std::vector<int> numbers;
    for (REN_layer* l : paints->layers)
        numbers.push_back(l->number);
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<int>{1920, 1921, 1922}));
    REN_inflatablegroup* forests = find_group("forests");
    EXPECT_EQ(forests->n, 8);
    EXPECT_EQ(forests->distance, 25000);
    EXPECT_EQ(find_group("beaches")->layers[0]->number, 25);
    EXPECT_EQ(find_group("draped polys")->layers[0]->number, 120);
}

// Road textures 3 and 404: a road state and the power-line state, both in
// layers 1940, every entry with the light flag; the network's chains listed;
// the capacity sums whole cars chain by chain: 1.6 three times gives 3.
TEST_F(DegreeFinish, RoadLayersAndCapacity)
{
    road(3, {0.1f, 0.06f});
    deg->road_defs.textures = {3, road_power_line_slot};
    deg->road_defs.lit_textures = {0, 0};
    deg->road_defs.texture_offsets = {0, 0};
    deg->road_defs.texture_bridge = {0, 0};
    EXPECT_TRUE(deg->road_chains().empty()) << "listed when the roads are queued";
    deg->finish();
    const std::vector<RoadChain_t>& bucket = deg->roads.bucket_chains[0][0];
    ASSERT_EQ(deg->road_chains().size(), 3u);
    for (size_t c = 0; c < 3; ++c)
        EXPECT_EQ(deg->road_chains()[c], &bucket[c]);
    ASSERT_EQ(group_names().front(), "roads");
    REN_inflatablegroup* roads = deg->groups[0];
    EXPECT_EQ(roads->n, 1);
    ASSERT_EQ(roads->layers.size(), 2u);
    EXPECT_EQ(roads->layer_flags, (std::vector<int>{1, 1}));
    EXPECT_NE(roads->layers[0], roads->layers[1]);
    for (REN_layer* l : roads->layers)
        EXPECT_EQ(l->number, 1940);
    EXPECT_STREQ(roads->cell(0, 0)->inflatable->get_name(), "Building 3-d Roads");
    EXPECT_EQ(deg->car_capacity, 3);
    EXPECT_EQ(deg->cars_active, -1);
    // A chain of a type the definition lacks carries nothing and adds no type.
    deg->roads.bucket_chains[0][0][0].type = 7;
    deg->reset_cars(1);
    EXPECT_EQ(deg->car_capacity, 2);
    EXPECT_EQ(deg->road_defs.road_types.count(7), 0u);
}

// The carry of whole cars: 0.5 and two lanes of 0.3 spawn none, then one
// on the second lane, leaving 0.1. A missing road type spawns nothing.
TEST_F(DegreeFinish, SpawnCarry)
{
    road(1, {0.03f, 0.03f});
    deg->finish();
    REN_car_spawn_carry = 0.5f;
    REN_car_spawn_carry_set = 1;
    deg->car_spawn(0, 0, 0);
    ASSERT_EQ(deg->cars.size(), 1u);
    REN_car_instance* car = deg->cars.begin()->second;
    EXPECT_EQ(car->lane, 1);
    EXPECT_NE(car->cull_node, nullptr) << "filed by its first step";
    ASSERT_EQ(deg->car_layers.size(), 1u);
    EXPECT_EQ(deg->car_layers.begin()->second->number, 1960);
    EXPECT_NEAR(REN_car_spawn_carry, 0.1f, 1e-5);

    deg->roads.bucket_chains[0][0][0].type = 7;
    deg->car_spawn(0, 0, 0);
    EXPECT_EQ(deg->cars.size(), 1u);
    EXPECT_EQ(deg->road_defs.road_types.count(7), 0u) << "not created empty";
    deg->reset_cars(0);
    EXPECT_TRUE(deg->cars.empty());
    EXPECT_EQ(count_items(deg->car_layers.begin()->second->cars), 0);
}

// The models of a lane's cars are drawn by weight: each model's share of
// many cars is its weight over the sum. A lone model of weight 1 takes no
// draw, so the random sequence after its cars is the one before them.
TEST_F(DegreeFinish, SpawnedCarModelsFollowTheirWeights)
{
    road(1, {10.0f}); // 100 cars a spawn
    obj_mod_struct* models[] = {object("a.obj"), object("b.obj"), object("c.obj")};
    const uint64_t weights[] = {1, 3, 6};
    weighted_list<obj_mod_struct*> list;
    for (int m = 0; m < 3; ++m)
        list.add(models[m], weights[m]);
    deg->road_defs.car_models = {list};
    deg->finish();
    REN_car_spawn_carry = 0;
    REN_car_spawn_carry_set = 1;
    srand(7);
    const int spawns = 40;
    for (int s = 0; s < spawns; ++s)
        deg->car_spawn(0, 0, 0);
    ASSERT_EQ(deg->cars.size(), 100u * spawns);
    for (int m = 0; m < 3; ++m) {
        size_t n = 0;
        for (const auto& e : deg->cars)
            n += e.second->model == models[m];
        EXPECT_NEAR((double)n / (double)deg->cars.size(), (double)weights[m] / 10, 0.03)
            << "model " << m;
    }

    deg->reset_cars(0);
    deg->road_defs.car_models = {{models[1]}};
    srand(11);
    deg->car_spawn(0, 0, 0);
    const int next = rand();
    ASSERT_EQ(deg->cars.size(), 100u);
    for (const auto& e : deg->cars)
        EXPECT_EQ(e.second->model, models[1]);
    srand(11);
    EXPECT_EQ(next, rand()) << "a lone model of weight 1 drew a number";
}

// Activity: 49 999 m from the tile's centre with all four side neighbours,
// not at 50 000 m nor with one missing; while active, one chain per frame
// is served in turn. Without a viewer nothing happens.
TEST_F(DegreeFinish, ActivityAndRoundRobin)
{
    road(3, {1.0f});
    deg->finish();
    deg->do_processing_per_frame();
    EXPECT_EQ(deg->cars_active, -1) << "no viewer";
    REN_hooks.viewer = viewer;

    struct Case {
        float x;
        bool neighbours;
        int active;
    } cases[] = {
        {50000, false, 0},
        {49999, false, 0},
        {50000, true, 0},
        {49999, true, 1},
    };
    for (const Case& c : cases) {
        if (c.neighbours && !deg->neighbours[0]) surround();
        g_viewer[0] = c.x;
        g_viewer[2] = 0;
        deg->cars_active = -1;
        deg->do_processing_per_frame();
        EXPECT_EQ(deg->cars_active, c.active) << c.x << " " << c.neighbours;
    }
    EXPECT_EQ(deg->car_target, 30);
    EXPECT_EQ(deg->cars.size(), 10u) << "chain 0 spawned its ten cars";
    // A target the spawning never reaches, so every frame serves a chain.
    deg->car_capacity = 1000;
    deg->cars_active = -1;
    std::vector<int> served;
    for (int frame = 0; frame < 4; ++frame) {
        served.push_back(deg->spawn_chain);
        deg->do_processing_per_frame();
    }
    EXPECT_EQ(served, (std::vector<int>{1, 2, 0, 1})) << "chain 0 was served on the first frame";
    EXPECT_GT(deg->cars.size(), 0u);
}

// Navaids strictly inside the tile get their objects; one on the north edge
// does not, nor (logged) a type without an object.
TEST_F(DegreeFinish, NavaidObjects)
{
    auto nav = [](int type, float lat, float lon) {
        vec_nav_struct n;
        n.type = type;
        n.lat = lat;
        n.lon = lon;
        return n;
    };
    vec_nav.push_back(nav(10, 34.5f, -118.5f));
    vec_nav.push_back(nav(3, 35.0f, -118.5f));
    deg->add_navaid_objects();
    int placed = 0;
    for (auto& bin : deg->object_bins)
        placed += (int)bin.size();
    EXPECT_EQ(placed, 0);
    EXPECT_NE(log().find("I got a NAVAID type that I can not find an object for! Type 10"),
              std::string::npos);
}

// A package replacing the install's VOR object with a line of text (fixture
// "badnavaid"): the package's file is reported against it and the VOR gets
// the install's own object; nothing is fatal.
TEST_F(DegreeFinish, APackageNavaidObjectThatCantBeBuiltFallsBack)
{
    struct fatal_alert {
    };
    object("vor.obj");
    const std::string own = "Resources/default scenery/Own/";
    dir.write(own + "vor.obj", TempDir::read(dir.path() + "objects/vor.obj"));
    dir.write(own + "library.txt",
              "A\n800\nLIBRARY\n\nEXPORT lib/airport/NAVAIDS/VOR.obj vor.obj\n");
    const std::string pkg = install_test_package(dir.path(), "badnavaid");
    DSF_ScanSceneryFolder();
    vec_nav_struct vor;
    vor.type = 3;
    vor.lat = 34.5f;
    vor.lon = -118.5f;
    vec_nav.push_back(vor);
    MACIBM_hooks.finishup = [](int) { throw fatal_alert(); };
    EXPECT_NO_THROW(deg->add_navaid_objects());
    MACIBM_hooks.finishup = nullptr;
    std::vector<obj_mod_struct*> placed;
    for (auto& bin : deg->object_bins)
        for (auto& o : bin)
            placed.push_back(o.object);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(obj_get_path(placed[0]), own + "vor.obj");
    EXPECT_NE(log().find("***Error with scenery file \"" + pkg + "bad_vor.obj\""),
              std::string::npos)
        << log();
}

// The whole way: a finished tile with an object placement, viewed from its
// centre with its neighbours loaded, inflates the object's cell in the
// background and files the object into a layer 1950 on the terrain; far
// away it is taken out again.
TEST_F(DegreeFinish, PlacedObjectsInflateAroundTheViewer)
{
    obj_mod_struct* shed = object("shed.obj");
    ASSERT_NE(shed, nullptr);
    surround();
    const double lat = 34.5, lon = -118.5; // the reference point
    deg->object_bins[deg->bin_index(lon, lat)].push_back({shed, lat, lon, 30});
    deg->finish();
    REN_hooks.viewer = viewer;
    g_viewer[0] = g_viewer[2] = 0;
    deg->do_processing_per_frame();
    int steps = 0;
    while (REN_bkgndtask::get_queue_depth() > 0 && steps++ < 1000)
        REN_bkgndtask::do_opengl_work();
    REN_layer* objects = nullptr;
    for (REN_layer* l = deg->layers; l; l = l->next)
        if (l->number == 1950) objects = l;
    ASSERT_NE(objects, nullptr);
    EXPECT_EQ(count_items(objects->objects), 1);
    EXPECT_GE(REN_inflatablegroup::inflated_groups(), 1);

    g_viewer[0] = 1e6;
    deg->do_processing_per_frame();
    EXPECT_EQ(count_items(objects->objects), 0);
}
