#include "engine/degree.h"

#include "engine/atmosphere.h"
#include "engine/graphstate.h"
#include "engine/inflatable_group.h"
#include "engine/yter.h"
#include "gfx/texture_manager.h"

#include <algorithm>

int REN_layer_serial = 1;

REN_degree::REN_degree() : cull(&pool), hard_tree(&pool), terrain_tree(&pool) {}

REN_degree::~REN_degree()
{
    // The groups first: an inflating cell still holds an open group of a
    // layer.
    for (REN_inflatablegroup* g : groups)
        delete g;
    groups.clear();
    for (int slot : textures)
        tman.stop_use_tex(slot);
    textures.clear();
    road_defs.Clear();
    chain_list.clear();
    roads.Clear();
    kill_layers();
    // No height query may reach into this tile's pool once it is gone.
    yter.clear_all_checkers();
}

REN_layer* REN_degree::UTIL_find_build_layer(int number, REN_graphstate* gs, int* created,
                                             int force_new)
{
    if (created) *created = 0;
    REN_layer* pred = nullptr;
    for (REN_layer* l = layers; l; l = l->next) {
        if (l->number <= number) pred = l;
        if (force_new || l->number != number) continue;
        if (!gs) return l;
        if (l->state && l->state->matches(gs)) {
            delete gs;
            return l;
        }
    }
    if (created) *created = 1;
    REN_layer* l = new REN_layer(&pool);
    if (pred) {
        l->next = pred->next;
        pred->next = l;
    } else {
        l->next = layers;
        layers = l;
    }
    l->set_graphics_state(gs);
    l->number = number;
    l->serial = REN_layer_serial++;
    return l;
}

void REN_degree::kill_layer(REN_layer* layer)
{
    for (REN_layer** p = &layers; *p; p = &(*p)->next)
        if (*p == layer) {
            *p = layer->next;
            delete layer;
            return;
        }
}

void REN_degree::kill_layers()
{
    while (layers) {
        REN_layer* n = layers->next;
        delete layers;
        layers = n;
    }
}

int REN_degree::bin_index(double lon_deg, double lat_deg) const
{
    auto quarter = [](double v) { return std::min(std::max((int)(4.0 * v), 0), 3); };
    const int ix = quarter(lon_deg - lon);
    const int iz = quarter(lat + 1 - lat_deg); // from the north edge
    return ix * 4 + iz;
}

void REN_degree::rotate_whole_degree(UTL_geoid* geo, double* q)
{
    float lo[3] = {box[0], box[2], box[4]}, hi[3] = {box[1], box[3], box[5]};
    REN_turn_floats(q, 0, lo);
    REN_turn_floats(q, 0, hi);
    box[0] = lo[0];
    box[2] = lo[1];
    box[4] = lo[2];
    box[1] = hi[0];
    box[3] = hi[1];
    box[5] = hi[2];
    cull.rotate(geo, q);
    terrain_tree.rotate(geo, q, nullptr);
    hard_tree.rotate(geo, q, &terrain_tree);
    for (REN_layer* l = layers; l; l = l->next)
        l->rotate_layer(geo, q);
    auto turn_points = [q](std::vector<float>& v) {
        for (size_t i = 0; i + 3 <= v.size(); i += 3)
            REN_turn_floats(q, 0, &v[i]);
    };
    for (auto& row : roads.bucket_chains)
        for (auto& bucket : row)
            for (RoadChain_t& c : bucket)
                turn_points(c.shape_points);
    for (RoadChain_t* c : roads.chain_set)
        turn_points(c->shape_points);
    auto turn_junction = [q](RoadJunction_t* j) { REN_turn_position(q, j->x, j->y, j->z); };
    // The network holds its junctions by id (preallocated) or in its set.
    if (roads.junction_set.empty()) {
        for (RoadJunction_t* j : roads.junctions_by_id)
            if (j) turn_junction(j);
    } else {
        for (RoadJunction_t* j : roads.junction_set)
            turn_junction(j);
    }
    auto turn_poly = [q](Polygon3& poly, int is_normal) {
        for (Point3& p : poly) {
            double x = p.x, y = p.y, z = p.z;
            REN_turn_point(q, is_normal ? 0.0 : (double)atmo.radius, &x, &y, &z);
            p.x = (float)x;
            p.y = (float)y;
            p.z = (float)z;
        }
    };
    for (int b = 0; b < deg_bins; ++b)
        for (facade_placement& f : facade_bins[b])
            turn_points(f.points);
    for (int b = 0; b < deg_bins; ++b)
        for (beach_placement& p : beach_bins[b]) {
            turn_poly(p.points, 0);
            turn_poly(p.normals, 1);
        }
    for (forest_placement& f : forests)
        for (std::vector<float>& ring : f.polygons)
            turn_points(ring);
    for (std::map<float, edge_pt>& edge : edges)
        for (auto& e : edge) {
            REN_turn_floats(q, 0, e.second.point);
            REN_turn_floats(q, 1, e.second.normal);
        }
}

int async_rotate(void* degree)
{
    static_cast<REN_degree*>(degree)->rotate_whole_degree(async_geoid, async_quat);
    return 0;
}
