// Completion of a loaded tile: its placed scenery made ready for building by
// distance, its navaid objects, and its per-frame work (cells, cars).

#include "engine/degree.h"

#include "assets/layer_numbers.h"
#include "assets/obj_model.h"
#include "assets/road_extrude.h"
#include "engine/car_nav.h"
#include "engine/engine_hooks.h"
#include "engine/graphstate.h"
#include "engine/graphstate_terrain.h"
#include "engine/inflatable_group.h"
#include "foundation/alert.h"
#include "foundation/globals.h"
#include "foundation/nav_records.h"
#include "foundation/stats.h"
#include "foundation/xtime.h"
#include "shell/startup.h"

#include <cmath>
#include <cstdlib>
#include <set>

float REN_car_spawn_carry = 0;
int REN_car_spawn_carry_set = 0;
UTL_stat cars_num_target("cars/num_target", UTL_stat_per_frame, 0);
UTL_stat cars_num_current("cars/num_current", UTL_stat_per_frame, 0);

namespace
{

// The viewer's distance within which a tile's cars drive, metres.
const float car_active_distance = 50000.0f;

// A group of n x n cells, one inflatable of type T per cell, row by row.
template <typename T> void fill_cells(REN_inflatablegroup* g, REN_degree* d)
{
    for (int j = 0; j < g->n; ++j)
        for (int i = 0; i < g->n; ++i)
            g->add_inflatable(i, j, new T(d, i, j));
}

// The graphics states of a kind's definitions, each with its layer number.
typedef std::vector<std::pair<REN_graphstate*, int>> kind_states;

// A group of a kind that builds into layers: each state's layer found or
// made (a state matching an existing layer's is dropped), the distinct
// layers added once each with flag 0 in address order, one inflatable of
// type T per cell; appended to the tile's groups.
template <typename T>
void queue_kind(REN_degree* d, const char* name, int n, float distance, const kind_states& states)
{
    REN_inflatablegroup* g = new REN_inflatablegroup(name, n, distance, d);
    std::set<REN_layer*> found;
    for (const auto& s : states)
        found.insert(d->UTIL_find_build_layer(s.second, s.first, nullptr, 0));
    for (REN_layer* l : found)
        g->add_layer(l, 0);
    fill_cells<T>(g, d);
    d->groups.push_back(g);
}

} // namespace

void REN_degree::finish()
{
    queue_roads();
    queue_objects();
    queue_facades();
    queue_forests();
    queue_beaches();
    queue_strings();
    queue_paint();
    queue_draped();
    queue_airports();
    add_navaid_objects();
    // A program that is to end, asked before each layer, leaves the rest of
    // the lists unfinished (their groups still go as their lists go): copying
    // a big tile's into buffer objects is most of this, and no frame will
    // draw them. A group without lists goes at once.
    bool ending = false;
    for (REN_layer* l = layers; l; l = l->next) {
        ending = ending || MACIBM_quit_taken_in();
        if (l->group && (!ending || l->group->list_count == 0)) xdl_finalize_group(l->group);
        l->group = nullptr;
    }
    warn_empty_edges();
}

int REN_degree::count_car_capacity()
{
    int capacity = 0;
    for (RoadChain_t* c : road_chains()) {
        // A chain of a type the definition lacks carries no cars; asking
        // would add the type, empty, to the definition.
        const float cars = road_defs.road_types.count(c->type) ? CalcCapacity(c, road_defs) : 0.0f;
        capacity = (int)((float)capacity + cars);
    }
    return capacity;
}

void REN_degree::queue_roads()
{
    // The network is complete now: its chains stay where they are.
    chain_list.clear();
    for (auto& row : roads.bucket_chains)
        for (auto& bucket : row)
            for (RoadChain_t& c : bucket)
                chain_list.push_back(&c);
    if (road_defs.textures.empty()) {
        spawn_chain = 0;
        car_target = 0;
        car_capacity = 0;
        cars_active = -1;
        return;
    }
    std::vector<REN_layer*> list;
    for (size_t t = 0; t < road_defs.textures.size(); ++t) {
        const int slot = road_defs.textures[t];
        const int lit = t < road_defs.lit_textures.size() ? road_defs.lit_textures[t] : 0;
        REN_graphstate_terrain* gs = new REN_graphstate_terrain;
        if (slot == road_power_line_slot)
            gs->set_for_powerlines(road_power_line_slot, lit);
        else
            gs->set_for_road(
                slot, lit, t < road_defs.texture_offsets.size() ? road_defs.texture_offsets[t] : 0,
                t < road_defs.texture_bridge.size() ? road_defs.texture_bridge[t] : 0);
        list.push_back(UTIL_find_build_layer(layer_roads, gs, nullptr, 0));
    }
    REN_inflatablegroup* g = new REN_inflatablegroup("roads", 1, 50000, this);
    for (REN_layer* l : list)
        g->add_layer(l, 1);
    car_capacity = count_car_capacity();
    cars_active = -1;
    spawn_chain = 0;
    g->add_inflatable(0, 0, new REN_inflatable_roads(this, 0, 0));
    groups.push_back(g);
}

void REN_degree::queue_objects()
{
    REN_inflatablegroup* g = new REN_inflatablegroup("objects", 4, 50000, this);
    g->add_layer(nullptr, 1);
    fill_cells<REN_inflatable_objects>(g, this);
    groups.push_back(g);
}

void REN_degree::queue_facades()
{
    if (facade_defs.empty()) return;
    kind_states states;
    for (const FacadeObj_t& f : facade_defs) {
        REN_graphstate_object* gs = new REN_graphstate_object;
        gs->set_for_facade(f.tex_ref, f.tex_lit_ref, f.two_sided, f.no_blend);
        states.push_back({gs, layer_objects});
    }
    queue_kind<REN_inflatable_facades>(this, "facades", 4, 50000, states);
}

void REN_degree::queue_forests()
{
    if (forest_defs.empty()) return;
    kind_states states;
    for (const forest_info_struct& f : forest_defs) {
        REN_graphstate_terrain* gs = new REN_graphstate_terrain;
        gs->set_for_forest(f.texture);
        states.push_back({gs, layer_objects});
    }
    queue_kind<REN_inflatable_forests>(this, "forests", 8, 25000, states);
}

void REN_degree::queue_beaches()
{
    if (beach_defs.empty()) return;
    kind_states states;
    for (const BeachDef_t& b : beach_defs) {
        REN_graphstate_terrain* gs = new REN_graphstate_terrain;
        gs->set_for_beach(b.texture, 0);
        states.push_back({gs, layer_beaches});
    }
    queue_kind<REN_inflatable_beaches>(this, "beaches", 4, 50000, states);
}

void REN_degree::queue_strings()
{
    if (string_defs.empty()) return;
    REN_inflatablegroup* g = new REN_inflatablegroup("strings", 4, 50000, this);
    fill_cells<REN_inflatable_string>(g, this);
    g->add_layer(nullptr, 1);
    groups.push_back(g);
}

void REN_degree::queue_paint()
{
    if (paint_defs.empty()) return;
    kind_states states;
    for (const REN_line_paint_def& p : paint_defs)
        for (size_t k = 0; k < p.s_left.size(); ++k) {
            REN_graphstate_terrain* gs = new REN_graphstate_terrain;
            gs->set_for_airport_pavement(p.texture, 0);
            states.push_back({gs, layer_markings + (int)k});
        }
    queue_kind<REN_inflatable_paint>(this, "paint", 4, 50000, states);
}

void REN_degree::queue_draped()
{
    if (draped_defs.empty()) return;
    kind_states states;
    for (const REN_draped_poly_def& p : draped_defs) {
        REN_graphstate_terrain* gs = new REN_graphstate_terrain;
        gs->set_for_airport_pavement(p.texture, p.texture_lit);
        states.push_back({gs, p.layer});
    }
    queue_kind<REN_inflatable_draped>(this, "draped polys", 4, 50000, states);
}

void REN_degree::queue_airports()
{
    REN_inflatablegroup* g = new REN_inflatablegroup("airports", 4, 50000, this);
    g->add_layer(nullptr, 0);
    // Row by row: (0, 0), (1, 0) .. (3, 3) as (column, row).
    if (REN_hooks.make_airport_inflatable)
        for (int j = 0; j < g->n; ++j)
            for (int i = 0; i < g->n; ++i)
                g->add_inflatable(i, j, REN_hooks.make_airport_inflatable(this, i, j));
    groups.push_back(g);
}

void REN_degree::add_navaid_objects()
{
    for (size_t n = 6; n < vec_nav.size(); ++n) {
        const vec_nav_struct& nav = vec_nav[n];
        if (!((float)lat < nav.lat && nav.lat < (float)(lat + 1) && (float)lon < nav.lon &&
              nav.lon < (float)(lon + 1)))
            continue;
        std::string path;
        float heading = 0;
        switch (nav.type) {
        case 2: {
            static const char* const ndb[3] = {"lib/airport/NAVAIDS/NDB_1.obj",
                                               "lib/airport/NAVAIDS/NDB_2.obj",
                                               "lib/airport/NAVAIDS/NDB_3.obj"};
            path = ndb[n % 3];
            break;
        }
        case 3:
            path = "lib/airport/NAVAIDS/VOR.obj";
            break;
        case 4:
        case 5:
            path = "lib/airport/NAVAIDS/ILS.obj";
            heading = nav.heading;
            break;
        case 6:
            path = "lib/airport/NAVAIDS/glideslope.obj";
            break;
        case 7:
        case 12:
        case 13:
            path = "lib/airport/NAVAIDS/Marker1.obj";
            break;
        case 8:
        case 9:
            path = "lib/airport/NAVAIDS/Marker2.obj";
            break;
        default:
            // A navaid record from data with a type that has no object.
            xer << "I got a NAVAID type that I can not find an object for! Type " << nav.type
                << " of navaid " << n << " is not placed.\n";
            continue;
        }
        obj_mod_struct* obj = build_obs_lib_region(lon, lat, path, std::abs(lon + 360 * lat));
        if (!obj) {
            MACIBM_alert(0, "Unable to load object", "", "", path, ALERT_fatal);
            continue;
        }
        object_bins[bin_index(nav.lon, nav.lat)].push_back(
            {obj, (double)nav.lat, (double)nav.lon, heading});
    }
}

void REN_degree::reset_cars(int keep)
{
    car_capacity = 0;
    cars_active = -1;
    car_capacity = count_car_capacity();
    car_target = 0;
    spawn_chain = 0;
    if (keep) return;
    for (auto& e : cars) {
        REN_car_instance* car = e.second;
        auto it = car_layers.find(car->model);
        if (it != car_layers.end() && car->cull_node)
            cull.remove(car->cull_node, car, &it->second->cars);
        delete car;
    }
    cars.clear();
}

void REN_degree::car_spawn(int list_a, int list_b, int chain_index)
{
    if (!REN_car_spawn_carry_set) {
        REN_car_spawn_carry = (float)rand() * 4.656613e-10f;
        REN_car_spawn_carry_set = 1;
    }
    // Only the network's own chains (lists 0 and 0) spawn cars.
    if (list_a + list_b != 0) return;
    if (chain_index < 0 || chain_index >= (int)chain_list.size()) return;
    RoadChain_t* chain = chain_list[(size_t)chain_index];
    // A type the definition lacks spawns nothing; it is not added.
    auto type = road_defs.road_types.find(chain->type);
    if (type == road_defs.road_types.end()) return;
    const std::vector<RoadDef_t::CarSpec>& specs = type->second.cars;
    for (int k = 0; k < (int)specs.size(); ++k) {
        const float t = CalcCapacity(chain, specs[k]) + REN_car_spawn_carry;
        const int n = (int)std::floor(t);
        REN_car_spawn_carry = t - (float)n;
        const int mi = specs[k].model_index;
        if (n <= 0 || mi < 0 || mi >= (int)road_defs.car_models.size()) continue;
        const weighted_list<obj_mod_struct*>& models = road_defs.car_models[mi];
        if (models.empty()) continue;
        for (int c = 0; c < n; ++c) {
            // A lone model of weight 1 takes no draw.
            obj_mod_struct* model =
                models.total() == 1 ? models[0] : models.pick((uint64_t)rand() % models.total());
            REN_layer*& layer = car_layers[model];
            if (!layer) {
                REN_graphstate_object* gs = new REN_graphstate_object;
                gs->set_for_object(obj_get_tex1(model), obj_get_tex2(model));
                layer = UTIL_find_build_layer(layer_cars, gs, nullptr, 0);
            }
            REN_car_instance* car = new REN_car_instance;
            car->next = nullptr;
            car->model = model;
            car->chain = chain;
            car->backward = 1;
            car->lane = k;
            car->leg = car_leg_new;
            car->leg_start_time = car->leg_end_time = xtim.sec_since_start;
            const float* start = chain->get_nth_pt(0);
            for (int a = 0; a < 3; ++a)
                car->leg_start[a] = car->leg_end[a] = start[a];
            car->heading = car->pitch = 0;
            for (double& v : car->sphere)
                v = 0;
            if (REN_car_do_navigation(xtim.sec_since_start, car, &cars, &layer->cars, &cull,
                                      &road_defs) == car_step_removed)
                delete car;
        }
    }
}

void REN_degree::do_processing_per_frame()
{
    // The viewer is the user's aircraft; without one nothing is built and
    // no car moves.
    double viewer[3];
    if (!REN_hooks.viewer || !REN_hooks.viewer(viewer)) return;
    const float x = (float)viewer[0], z = (float)viewer[2];
    for (REN_inflatablegroup* g : groups)
        g->queue_for_location(x, z, this);

    const float now = xtim.sec_since_start;
    while (!cars.empty() && cars.begin()->first <= now) {
        REN_car_instance* car = cars.begin()->second;
        auto layer = car_layers.find(car->model);
        if (layer == car_layers.end()) break; // every spawned car's model has its layer
        if (REN_car_do_navigation(now, car, &cars, &layer->second->cars, &cull, &road_defs) ==
            car_step_removed)
            delete car;
    }

    const float cx = (box[0] + box[1]) * 0.5f, cz = (box[4] + box[5]) * 0.5f;
    const float d = std::sqrt((cx - x) * (cx - x) + (cz - z) * (cz - z));
    const int active =
        d < car_active_distance && neighbours[0] && neighbours[2] && neighbours[4] && neighbours[6]
            ? 1
            : 0;
    if (active != cars_active) {
        cars_active = active;
        car_target = active ? car_capacity : 0;
        if (car_target > 0) lights.reserve(4 * (size_t)car_target);
    }
    const int chain_count = (int)road_chains().size();
    if ((int)cars.size() < car_target && cars_active == 1 && chain_count > 0) {
        const int s = spawn_chain;
        spawn_chain = s + 1;
        car_spawn(0, 0, s);
        if (spawn_chain >= chain_count) spawn_chain = 0;
    }
    cars_num_target.value += (float)car_target;
    cars_num_current.value += (float)cars.size();
}
