/*
 * Steps cars along small hand-made roads and checks where each leg starts and ends, which road and
 * lane follow at a junction, and when a car is removed. The fixture owns the junctions and chains
 * as well as the map and the culling tree in which navigation files a car. Time is just a number
 * passed to each step, so a test reaches the end of a leg by passing the car's own leg_end_time.
 * The cars are locals of the tests while the map and the buckets keep their addresses, so the
 * loops over cases take a filed car out of both before the next one.
 */
#include "engine/car_nav.h"

#include "assets/obj_model.h"
#include "assets/road_data.h"
#include "assets/road_def.h"
#include "engine/cull.h"
#include "engine/engine_hooks.h"
#include "foundation/mempool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace
{

void drop_items(REN_bucket_item*) {} // the cars are the test's own

// Road type 0: 10 m wide, lane 0 runs start to end, lane 1 end to start.
struct Roads : ::testing::Test {
    // Declared before the tree and the buckets, which are given its address: members are built in
    // this order and destroyed in reverse, so the pool outlives both.
    UTL_lazy_mempool pool;
    REN_cull cull{&pool};
    REN_buckets buckets{&pool, drop_items};
    std::multimap<float, REN_car_instance*> cars;
    RoadDef_t def;
    // Held by pointer because chains, junctions and cars keep raw addresses of these objects,
    // which must not move when the vectors grow.
    std::vector<std::unique_ptr<RoadJunction_t>> junctions;
    std::vector<std::unique_ptr<RoadChain_t>> chains;
    obj_mod_struct* model = nullptr;

    void SetUp() override
    {
        // The box reaches 5000 m from the origin in x and z. It has to be set before the first car
        // is inserted, since a reset after an insert is fatal.
        cull.reset(8, -5000, -100, -5000, 5000, 100, 5000);
        RoadDef_t::RoadType& rt = def.road_types[0];
        rt.width = 10;
        rt.cars.resize(2);
        // The first number is the position across the road, from 0 at the left edge to 1 at the
        // right as seen in the direction of travel, the second the speed in m/s, and the third is
        // 1 for a lane that runs from end to start.
        rt.cars[0] = {0.75f, 10, 0, 0, 0};
        rt.cars[1] = {0.75f, 10, 1, 0, 0};
        model = build_obs_from_geo(
            {0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 2, 0, 1, 0, 0, 1},
            "car_nav_test_car");
    }
    // The hook is global, so a viewer set by one test would otherwise go on removing cars in the
    // next.
    void TearDown() override { REN_hooks.viewer = nullptr; }

    RoadJunction_t* junction(float x, float z)
    {
        junctions.push_back(std::make_unique<RoadJunction_t>());
        junctions.back()->x = x;
        junctions.back()->z = z;
        return junctions.back().get();
    }
    // The chain runs from a to b, which decides the lanes that lead away from each end. It is
    // entered at both junctions, so that a car arriving at either can find it. The shape takes
    // three floats per point, x first and z last.
    RoadChain_t* chain(RoadJunction_t* a, RoadJunction_t* b, std::vector<float> shape = {},
                       int type = 0)
    {
        chains.push_back(std::make_unique<RoadChain_t>());
        RoadChain_t* c = chains.back().get();
        c->type = type;
        c->start = a;
        c->end = b;
        c->shape_points = shape;
        a->chains.push_back(c);
        b->chains.push_back(c);
        return c;
    }
    // Makes a car that is not filed anywhere yet: car_leg_new has the first step place it on its
    // road. It can be returned by value only because nothing holds its address before that step.
    REN_car_instance new_car(RoadChain_t* c, int lane)
    {
        REN_car_instance car{};
        car.model = model;
        car.chain = c;
        car.lane = lane;
        car.leg = car_leg_new;
        car.cull_node = nullptr;
        return car;
    }
    int step(float now, REN_car_instance& car)
    {
        return REN_car_do_navigation(now, &car, &cars, &buckets, &cull, &def);
    }
};

} // namespace

TEST_F(Roads, ANewCarStartsAtTheEndItsLaneLeavesFrom)
{
    // Start (0, 0), shape points (100, 0) and (200, 0), end (300, 0).
    RoadChain_t* c = chain(junction(0, 0), junction(300, 0), {100, 0, 0, 200, 0, 0});
    // Two shape points make three legs, 0 to 2. Lane 1 runs from end to start, so its car begins
    // on leg 2 and goes from 300 to 200. Its right-hand side is then north, which is negative z.
    struct Case {
        int lane;
        int leg, backward;
        float from_x, to_x, side_z; // lane 0.75 of 10 m: 2.5 m to the right
    } cases[] = {{0, 0, 0, 0, 100, 2.5f}, {1, 2, 1, 300, 200, -2.5f}};
    for (const Case& k : cases) {
        REN_car_instance car = new_car(c, k.lane);
        ASSERT_EQ(step(5, car), car_step_moved) << k.lane;
        EXPECT_EQ(car.leg, k.leg);
        EXPECT_EQ(car.backward, k.backward);
        EXPECT_FLOAT_EQ(car.leg_start[0], k.from_x);
        EXPECT_FLOAT_EQ(car.leg_end[0], k.to_x);
        EXPECT_FLOAT_EQ(car.leg_start[2], k.side_z);
        EXPECT_EQ(car.leg_start_time, 5.0f);
        EXPECT_FLOAT_EQ(car.leg_end_time, 15.0f); // 100 m at 10 m/s
        EXPECT_FLOAT_EQ(car.heading, k.backward ? -90.0f : 90.0f);
        EXPECT_NE(car.cull_node, nullptr);
        // The stored position must lead back to this very car, because removal erases through it.
        EXPECT_EQ(car.map_pos->second, &car);
        // Both the map and the bucket hold the address of this local car, so it has to leave both
        // before the loop body ends.
        cars.erase(car.map_pos);
        cull.remove(car.cull_node, &car, &buckets);
    }
}

TEST_F(Roads, LateralPositionOffsetsToTheRightOfTravel)
{
    RoadChain_t* c = chain(junction(0, 0), junction(0, 100)); // heading south
    struct Case {
        // The offset is (lat - 0.5) times the 10 m width, to the right of travel. Heading south,
        // right is west: lat 1 gives x = -5, lat 0 gives x = 5, and 0.5 stays on the centre line.
        float lat, x;
    } cases[] = {{0.5f, 0}, {1.0f, -5}, {0.0f, 5}};
    for (const Case& k : cases) {
        def.road_types[0].cars[0].lat = k.lat;
        REN_car_instance car = new_car(c, 0);
        step(0, car);
        EXPECT_FLOAT_EQ(car.leg_start[0], k.x) << k.lat;
        EXPECT_FLOAT_EQ(car.leg_end[0], k.x) << k.lat;
        EXPECT_FLOAT_EQ(car.heading, 180.0f);
        cars.erase(car.map_pos);
        cull.remove(car.cull_node, &car, &buckets);
    }
}

TEST_F(Roads, AChainWithoutShapePointsIsOneLegThenADeadEndRemovesTheCar)
{
    // The far junction knows no other chain, so there is nowhere to go on to, and the car does not
    // turn round either.
    RoadChain_t* c = chain(junction(0, 0), junction(50, 0));
    REN_car_instance car = new_car(c, 0);
    ASSERT_EQ(step(0, car), car_step_moved);
    EXPECT_EQ(car.leg, 0);
    EXPECT_FLOAT_EQ(car.leg_end[0], 50);
    EXPECT_EQ(cars.size(), 1u);
    // The leg ends at 5 s, 50 m at 10 m/s. The removing step itself takes the car out of the map
    // and clears cull_node, so the test has nothing left to undo.
    EXPECT_EQ(step(car.leg_end_time, car), car_step_removed);
    EXPECT_TRUE(cars.empty());
    EXPECT_EQ(car.cull_node, nullptr);
}

TEST_F(Roads, AZeroLengthLegEndsWhenItStarts)
{
    // The shape point lies on the start junction, so the first leg has no length and takes no
    // time.
    RoadChain_t* c = chain(junction(0, 0), junction(50, 0), {0, 0, 0});
    REN_car_instance car = new_car(c, 0);
    step(3, car);
    EXPECT_EQ(car.leg_start_time, 3.0f);
    EXPECT_EQ(car.leg_end_time, 3.0f);
    // The same time is passed again: the leg is already over at 3 s, so the car goes on to leg 1
    // without the clock moving.
    ASSERT_EQ(step(3, car), car_step_moved);
    EXPECT_EQ(car.leg, 1);
    EXPECT_EQ(cars.size(), 1u);
}

TEST_F(Roads, AtAFourWayCrossingTheCarGoesStraightOn)
{
    RoadJunction_t* mid = junction(0, 0);
    RoadChain_t* west = chain(junction(-100, 0), mid);
    chain(mid, junction(0, -100));                    // north
    RoadChain_t* east = chain(mid, junction(100, 0)); // leaves mid: lane 0 leads away
    chain(junction(0, 100), mid);                     // south
    // The draw differs from seed to seed, but the way straight ahead must win each time over the
    // roads to the left and right.
    for (unsigned seed = 1; seed <= 40; ++seed) {
        srand(seed);
        REN_car_instance car = new_car(west, 0);
        step(0, car);
        ASSERT_EQ(step(car.leg_end_time, car), car_step_moved);
        EXPECT_EQ(car.chain, east) << seed;
        EXPECT_EQ(car.lane, 0); // same type, same direction: the lane is kept
        EXPECT_EQ(car.backward, 0);
        cars.erase(car.map_pos);
        cull.remove(car.cull_node, &car, &buckets);
    }
}

TEST_F(Roads, TheLaneIsKeptOnlyInTheSameDirectionAndRoadType)
{
    RoadDef_t::RoadType& wide = def.road_types[1];
    wide.width = 20;
    // Lanes 0 and 1 lead away from the start, lane 2 the other way. A car that enters this type at
    // its start can therefore get only 0 or 1.
    wide.cars = {{0.6f, 20, 0, 0, 0}, {0.9f, 20, 0, 0, 0}, {0.1f, 20, 1, 0, 0}};
    struct Case {
        const char* name;
        bool reversed; // the next chain runs towards the junction
        int type;
        int lane_before, lane_after, backward;
    } cases[] = {
        {"same way, same type", false, 0, 0, 0, 0},
        {"against its own start", true, 0, 0, 1, 1},
        {"another type", false, 1, 0, 0, 0},
    };
    for (const Case& k : cases) {
        // Every case gets junctions of its own at the same coordinates. The middle one then lists
        // just the two chains of this case, and the car has a single way on.
        RoadJunction_t* mid = junction(0, 0);
        RoadChain_t* in = chain(junction(-100, 0), mid);
        // Built towards the junction, the next chain is entered at its end. The car then has to
        // change to lane 1, which runs from end to start, and travels backward.
        RoadChain_t* out = k.reversed ? chain(junction(100, 0), mid, {}, k.type)
                                      : chain(mid, junction(100, 0), {}, k.type);
        REN_car_instance car = new_car(in, k.lane_before);
        step(0, car);
        ASSERT_EQ(step(car.leg_end_time, car), car_step_moved) << k.name;
        EXPECT_EQ(car.chain, out) << k.name;
        EXPECT_EQ(car.backward, k.backward) << k.name;
        if (k.type == 1) // the lane with the best score: the nearest index 0 or 1
            EXPECT_TRUE(car.lane == 0 || car.lane == 1) << k.name;
        else
            EXPECT_EQ(car.lane, k.lane_after) << k.name;
        cars.erase(car.map_pos);
        cull.remove(car.cull_node, &car, &buckets);
    }
}

TEST_F(Roads, ALaneItsRoadTypeLacksRemovesTheCar)
{
    RoadChain_t* c = chain(junction(0, 0), junction(50, 0), {}, 3); // type 3 has no lanes
    REN_car_instance car = new_car(c, 0);
    EXPECT_EQ(step(0, car), car_step_removed);
    RoadChain_t* d = chain(junction(0, 10), junction(50, 10));
    // Type 0 does exist here but has only lanes 0 and 1, so an index just past the end must be
    // caught as well.
    REN_car_instance wrong = new_car(d, 2);
    EXPECT_EQ(step(0, wrong), car_step_removed);
    EXPECT_TRUE(cars.empty());
    // The missing type was looked up, not made: an empty type would have no
    // width or colours for the map's road lines.
    EXPECT_EQ(def.road_types.count(3), 0u);
}

TEST_F(Roads, AFiledCarFarFromTheViewerIsRemoved)
{
    RoadChain_t* c = chain(junction(0, 0), junction(100, 0), {50, 0, 0});
    // Static, so that the lambda can use it without a capture, which it needs to convert to a
    // plain function pointer.
    static double viewer[3];
    REN_hooks.viewer = [](double* xyz) {
        std::copy(viewer, viewer + 3, xyz);
        return 1;
    };
    // The car stays within 100 m of the origin, so these are nearly its distances from the viewer:
    // at 40 km it is kept, at 60 km removed.
    struct Case {
        double viewer_x;
        int result;
    } cases[] = {{40000, car_step_moved}, {60000, car_step_removed}};
    for (const Case& k : cases) {
        REN_car_instance car = new_car(c, 0);
        viewer[0] = k.viewer_x;
        ASSERT_EQ(step(0, car), car_step_moved); // a new car is not checked
        // Leg 0 is 50 m long and ends at 5 s, so this step either moves the car to its next leg or
        // drops it for its distance.
        EXPECT_EQ(step(5, car), k.result) << k.viewer_x;
        // A removed car has already left the map and the tree. Erasing it again would use an
        // iterator that is no longer valid.
        if (k.result == car_step_moved) {
            cars.erase(car.map_pos);
            cull.remove(car.cull_node, &car, &buckets);
        }
        EXPECT_TRUE(cars.empty());
    }
}
