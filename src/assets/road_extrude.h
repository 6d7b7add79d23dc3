// Road building: the chains of a road network (road_data.h) become segment
// strips, sagging wires and roadside objects (RoadData::ExtrudeArea), and
// each chain tells the car traffic how many cars it carries.
#pragma once

#include "assets/road_def.h"

struct RoadChain_t;

// At most this many objects stand along one chain in one build; a chain that
// asks for more gets this many and a line in the log.
const int road_max_objects_per_chain = 100000;

// The mitre at a bend reaches at most this many half widths from the chain's
// point: the mitre of a turn whose directions have a dot product of -0.99,
// where the log starts warning of nearly reversed directions. Sharper bends
// are cut there instead of throwing their edges ever further away.
const double road_max_mitre = 14.142135623730951; // sqrt(2 / (1 - 0.99))

// The chain's length (3-D, metres) * spec.density * 0.01.
float CalcCapacity(RoadChain_t* chain, const RoadDef_t::CarSpec& spec);
// The sum of the densities of every car line of the chain's road type * the
// chain's length * 0.01. A chain whose type def lacks adds that type to def
// as an empty one and carries 0.
float CalcCapacity(RoadChain_t* chain, RoadDef_t& def);
