// Layer: engine; besides its own folder it includes only foundation, platform, gfx, ui, shell,
// packages, lights, assets (see the README). Car navigation: cars drive along a tile's road chains
// in legs, straight runs between consecutive points of a chain offset sideways to their lane,
// choosing their way at junctions.
//
// A chain with k shape points has the points 0 (start junction) .. k + 1
// (end junction) and the legs 0 .. k; leg i joins point i and i + 1. A car
// with backward 0 drives a leg from point i to i + 1, with backward 1 the
// other way; after each step backward is its lane's reverse flag.
#pragma once

#include "engine/layer.h"

#include <map>

struct RoadDef_t;
struct RoadChain_t;

const int car_leg_new = -10; // leg of a car just placed

struct REN_car_instance : REN_car_item_head {
    REN_bucket_node* cull_node = nullptr;                      // null while not filed
    std::multimap<float, REN_car_instance*>::iterator map_pos; // its entry while filed
    RoadChain_t* chain = nullptr;
    int backward = 0;
    int lane = 0; // into the car specs of the chain's road type
    int leg = car_leg_new;
};

// Results of the step.
enum {
    car_step_moved = 2,  // a new leg started and the car is filed again
    car_step_removed = 3 // taken out of the culling tree and the multimap: delete it
};

// Starts the car's next leg at time now (seconds): advances it along its
// chain, chooses the next chain and lane at a junction (rand() draws one
// number per candidate lane), sets the leg, attitude and sphere and files the
// car again under buckets in cull and under its leg end time in cars.
// Removes a filed car farther than 50 km from the viewer, one at a junction
// with nowhere to go and one whose lane its chain's road type lacks.
int REN_car_do_navigation(float now, REN_car_instance* car,
                          std::multimap<float, REN_car_instance*>* cars, REN_buckets* buckets,
                          REN_cull* cull, RoadDef_t* roads);
