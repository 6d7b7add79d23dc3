#include "engine/car_nav.h"

#include "assets/obj_model.h"
#include "assets/road_data.h"
#include "assets/road_def.h"
#include "engine/engine_hooks.h"

#include <cmath>
#include <cstdlib>

static const float car_radtodeg = 57.295776f;
static const float car_max_dist2 = 2.5e9f; // (50 km)^2

static void car_remove(REN_car_instance* car, std::multimap<float, REN_car_instance*>* cars,
                       REN_buckets* buckets, REN_cull* cull)
{
    cull->remove(car->cull_node, car, buckets);
    cars->erase(car->map_pos);
    car->cull_node = nullptr;
}

static int shape_count(const RoadChain_t* c)
{
    return (int)(c->shape_points.size() / 3);
}

static void unit3(float* v)
{
    float len = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len > 0) {
        v[0] /= len;
        v[1] /= len;
        v[2] /= len;
    }
}

// The lane spec of the car, or null when its road type is missing or has no
// such lane. A missing type is looked up, never made: an empty type would have
// no width or colours.
static const RoadDef_t::CarSpec* car_spec(RoadDef_t* roads, const REN_car_instance* car)
{
    auto rt = roads->road_types.find(car->chain->type);
    if (rt == roads->road_types.end()) return nullptr;
    if (car->lane < 0 || car->lane >= (int)rt->second.cars.size()) return nullptr;
    return &rt->second.cars[car->lane];
}

// Picks the chain and lane to take at junction j for a car arriving on its
// chain; false when there is none.
static bool choose_at_junction(REN_car_instance* car, RoadJunction_t* j, RoadDef_t* roads)
{
    RoadChain_t* h = car->chain;
    float a[3];
    h->get_dir_for_vert(j, a);
    unit3(a);
    RoadChain_t* best_chain = nullptr;
    int best_lane = 0;
    float best = 0;
    for (RoadChain_t* g : j->chains) {
        if (g == h) continue;
        float b[3];
        g->get_dir_for_vert(j, b);
        unit3(b);
        float base = 100.0f - 50.0f * (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
        if (g->type == h->type) base += 25.0f;
        auto type = roads->road_types.find(g->type);
        if (type == roads->road_types.end()) continue;
        const std::vector<RoadDef_t::CarSpec>& specs = type->second.cars;
        const int m = (int)specs.size();
        const int away = g->end == j ? 1 : 0; // the reverse flag of lanes leading away from j
        for (int u = 0; u < m; ++u) {
            if ((specs[u].opposite != 0 ? 1 : 0) != away) continue;
            float r = (float)rand() / 2147483648.0f;
            float score = 10.0f * m + base + 28.0f * r + 2.0f - (float)abs(u - car->lane);
            if (!best_chain || score >= best) {
                best_chain = g;
                best_lane = u;
                best = score;
            }
        }
    }
    if (!best_chain) return false;
    int dir = best_chain->start == j ? 0 : 1;
    car->leg = dir == 0 ? 0 : shape_count(best_chain);
    if (!(dir == car->backward && best_chain->type == h->type)) car->lane = best_lane;
    car->backward = dir;
    car->chain = best_chain;
    return true;
}

int REN_car_do_navigation(float now, REN_car_instance* car,
                          std::multimap<float, REN_car_instance*>* cars, REN_buckets* buckets,
                          REN_cull* cull, RoadDef_t* roads)
{
    const bool filed = car->cull_node != nullptr;
    double viewer[3];
    if (filed && REN_hooks.viewer && REN_hooks.viewer(viewer)) {
        float dx = (float)(car->leg_end[0] - viewer[0]);
        float dy = (float)(car->leg_end[1] - viewer[1]);
        float dz = (float)(car->leg_end[2] - viewer[2]);
        if (dx * dx + dy * dy + dz * dz > car_max_dist2) {
            car_remove(car, cars, buckets, cull);
            return car_step_removed;
        }
    }

    const int k = shape_count(car->chain);
    if (car->leg == car_leg_new) {
        const RoadDef_t::CarSpec* spec = car_spec(roads, car);
        if (!spec) return car_step_removed; // a new car is not filed
        car->backward = spec->opposite != 0 ? 1 : 0;
        car->leg = car->backward ? k : 0;
    } else if (car->backward == 0 && car->leg < k) {
        ++car->leg;
    } else if (car->backward != 0 && car->leg > 0) {
        --car->leg;
    } else {
        RoadJunction_t* j = car->backward == 0 ? car->chain->end : car->chain->start;
        if (!choose_at_junction(car, j, roads)) {
            if (filed) car_remove(car, cars, buckets, cull);
            return car_step_removed;
        }
    }

    const RoadDef_t::CarSpec* spec = car_spec(roads, car);
    if (!spec) {
        if (filed) car_remove(car, cars, buckets, cull);
        return car_step_removed;
    }
    const float width = roads->road_types.find(car->chain->type)->second.width;
    const float* p = car->chain->get_nth_pt(car->leg);
    const float* q = car->chain->get_nth_pt(car->leg + 1);
    const float* f = car->backward ? q : p;
    const float* t = car->backward ? p : q;
    float d[3] = {t[0] - f[0], t[1] - f[1], t[2] - f[2]};
    float len = sqrtf(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (len == 0) {
        for (int i = 0; i < 3; ++i) {
            car->leg_start[i] = f[i];
            car->leg_end[i] = t[i];
        }
        car->leg_start_time = now;
        car->leg_end_time = now;
    } else {
        float hx = d[0], hz = d[2];
        float hl = sqrtf(hx * hx + hz * hz);
        if (hl > 0) {
            hx /= hl;
            hz /= hl;
        }
        // Metres to the right of the direction of travel.
        float o = width * 0.5f * (2.0f * spec->lat - 1.0f);
        car->leg_start[0] = f[0] - hz * o;
        car->leg_start[1] = f[1];
        car->leg_start[2] = f[2] + hx * o;
        car->leg_end[0] = t[0] - hz * o;
        car->leg_end[1] = t[1];
        car->leg_end[2] = t[2] + hx * o;
        car->leg_start_time = now;
        car->leg_end_time = now + len / spec->speed;
    }

    float e[3];
    for (int i = 0; i < 3; ++i)
        e[i] = car->leg_end[i] - car->leg_start[i];
    car->heading = atan2f(e[0], -e[2]) * car_radtodeg;
    car->pitch = atan2f(e[1], sqrtf(e[0] * e[0] + e[2] * e[2])) * car_radtodeg;
    float cs[4];
    obj_get_cull_sphere(car->model, cs);
    for (int i = 0; i < 3; ++i)
        car->sphere[i] = (car->leg_start[i] + car->leg_end[i]) * 0.5;
    car->sphere[3] =
        sqrt((double)e[0] * e[0] + (double)e[1] * e[1] + (double)e[2] * e[2]) / 2 + cs[3] + 10.0;

    if (car->cull_node) car_remove(car, cars, buckets, cull);
    car->cull_node = cull->insert(car->sphere, obj_get_max_LOD_sqr(car->model), car, buckets);
    car->map_pos = cars->emplace(car->leg_end_time, car);
    return car_step_moved;
}
