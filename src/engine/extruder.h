// Layer: engine; besides its own folder it includes only foundation, platform, gfx, ui, shell,
// packages, lights, assets (see the README). The engine's extruder: both receivers of the builders
// in one (assets/receivers.h), plus filing what it received into a degree tile.
//
// An extruder's owner constructs it, runs the builders, calls
// bucket_extrusion and sink_objects, then deletes it.
#pragma once

#include "assets/receivers.h"

#include <vector>

class REN_layer;
class REN_degree;
struct REN_bucket_node;
struct REN_bucket_item;

// One item filed into a degree tile, kept by an extruder's owner so that it
// can take the item out of the tile again and delete it.
struct extrude_result_t {
    REN_layer* layer;      // layer that received the item
    REN_bucket_node* node; // bucket node whose item list holds it
    REN_bucket_item* item; // a scene patch, or an object placement record
};

// Both receivers in one, plus filing into a degree tile. Geometry and
// placements received are kept until filed; afterwards they belong to the
// degree, and deleting the extruder frees only its own working memory.
class REN_extruder : public REN_extrude_patch, public REN_extrude_object
{
  public:
    ~REN_extruder() override;
    void extrude_patch(int type, int count, float* xyz, float* normals, float* rgba, float* st,
                       float* st2, int surface, float lod_near, float lod_far) override = 0;
    // Hands every patch received so far to the degree (culling tree, the
    // target layer's patch buckets, the hard-surface height-test tree) and
    // appends one record per patch to results when it is not null.
    virtual void bucket_extrusion(REN_degree* degree, std::vector<extrude_result_t>* results) = 0;
    // The same for every object placement received so far.
    virtual void sink_objects(REN_degree* degree, std::vector<extrude_result_t>* results) = 0;
};
