/*
 * Wraps one main extruder and six light extruders, so that placing an object also files its
 * detached lights. Geometry and placements go to the main extruder, which settles the final
 * position; file_lights then turns each light into a quad or a point for the extruder of its kind.
 * The light layers need an open display-list group while lights are being filed. The constructor
 * opens the missing ones, and bucket_extrusion or finish_unfiled closes them again, so placements
 * have to come before either call.
 */
#include "engine/extrude_lights.h"

#include "assets/layer_numbers.h"
#include "assets/obj_draw.h"
#include "assets/obj_model.h"
#include "engine/degree.h"
#include "engine/graphstate_lights.h"
#include "engine/layer.h"
#include "gfx/display_list.h"
#include "lights/light_defs.h"
#include "lights/light_draw.h"

#include <cmath>
#include <cstdlib>

UTL_stat light_random("light/random_percent", UTL_stat_tunable, 0.16f);

int show_for_airports()
{
    return 1;
}

int show_if_tex_lights_and_airport()
{
    return 0;
}

namespace
{

// Light layer numbers: ordinary lights, airport flashing and directional
// lights, airport ground lights.
const int layer_lights = 1980;
const int layer_airport_lights = 1990;
const int layer_airport_ground = 1929;
// The list primitive of flashing and directional lights (GL_POINTS).
const int list_points = 0;

// The inner extruders in filing order: main, flashing, flashing airport,
// directional, directional airport, ground, ground airport.
const int filing_order[REN_extrude_lights::light_ex_count] = {0, 1, 4, 2, 5, 3, 6};

} // namespace

REN_extrude_lights::REN_extrude_lights(int nx, int nz, float x_min, float z_min, float x_max,
                                       float z_max, REN_layer* layer, REN_degree* degree, int hard)
{
    // Only the main extruder files into the caller's layer; the light extruders each get a layer
    // found by number and graphics state.
    inner[main_ex] = new REN_extrude(nx, nz, x_min, z_min, x_max, z_max, layer, hard);
    const int accelerate = REN_lights_can_accelerate();
    for (int airport = 0; airport <= 1; ++airport)
        for (int kind = light_kind_flashing; kind <= light_kind_ground; ++kind) {
            REN_graphstate_lights* gs = new REN_graphstate_lights;
            gs->set_for_light_type(kind, airport);
            const int number = !airport                    ? layer_lights
                               : kind == light_kind_ground ? layer_airport_ground
                                                           : layer_airport_lights;
            REN_layer* l = degree->UTIL_find_build_layer(number, gs, nullptr, 0);
            if (airport)
                l->show =
                    kind == light_kind_ground ? show_if_tex_lights_and_airport : show_for_airports;
            // A group that is already open stays the business of whoever opened it. Only layers
            // given a group here are remembered, so that close_new_groups never closes a group
            // another extruder is still filling.
            if (!l->group) {
                // The software drawing reads the lists back from memory.
                l->group = xdl_allocate_group(accelerate ? xdl_store_vbo_stream : xdl_store_memory);
                new_light_layers.push_back(l);
                // Kinds count from 1 and the table of drawing functions from 0.
                if (!accelerate) l->draw = light_funcs[kind - 1];
            }
            // Slot 0 is the main extruder, so airport lights of kind 2 land in slot 1 * 3 + 2 = 5.
            inner[airport * 3 + kind] =
                new REN_extrude(nx, nz, x_min, z_min, x_max, z_max, l, hard);
        }
}

// Clearing the pointer lets the next extruder on the layer open a fresh group; until then
// REN_extrude::extrude_patch drops geometry sent to that layer. Emptying the list makes a second
// call harmless, as when the destructor follows bucket_extrusion.
void REN_extrude_lights::close_new_groups()
{
    for (REN_layer* l : new_light_layers) {
        xdl_finalize_group(l->group);
        l->group = nullptr;
    }
    new_light_layers.clear();
}

void REN_extrude_lights::finish_unfiled()
{
    // Every list has to be finished before the group that holds it is finalised.
    for (REN_extrude* e : inner)
        e->finish_unfiled();
    close_new_groups();
}

REN_extrude_lights::~REN_extrude_lights()
{
    // The light layers' groups are closed before their lists go.
    finish_unfiled();
    for (REN_extrude*& e : inner) {
        delete e;
        e = nullptr;
    }
}

void REN_extrude_lights::extrude_patch(int type, int count, float* xyz, float* normals, float* rgba,
                                       float* st, float* st2, int surface, float lod_near,
                                       float lod_far)
{
    inner[main_ex]->extrude_patch(type, count, xyz, normals, rgba, st, st2, surface, lod_near,
                                  lod_far);
}

float REN_extrude_lights::extrude_obj(float x, float y, float z, float heading, bool on_ground,
                                      float tag, obj_mod_struct* obj)
{
    const float placed = inner[main_ex]->extrude_obj(x, y, z, heading, on_ground, tag, obj);
    // The lights use the height the main extruder returned, which differs from y for an object set
    // on the ground. An object dropped for lying off the terrain gets no lights either.
    if (!inner[main_ex]->last_outside) file_lights(obj, x, placed, z, heading);
    return placed;
}

void REN_extrude_lights::extrude_obj_lonlat(double lon, double lat, float heading, float tag,
                                            obj_mod_struct* obj, float* out_xyz)
{
    // A local array takes the position because the lights need it even when the caller passes no
    // out_xyz.
    float xyz[3] = {};
    inner[main_ex]->extrude_obj_lonlat(lon, lat, heading, tag, obj, xyz);
    if (!inner[main_ex]->last_outside) file_lights(obj, xyz[0], xyz[1], xyz[2], heading);
    if (out_xyz) std::copy(xyz, xyz + 3, out_xyz);
}

// Brackets the lights of one object between a begin-state and a reset call on all three extruders
// of its airport class. Within the bracket an extruder stays in the grid cell of the first light
// it receives, so one object's lights of a kind share a cell.
void REN_extrude_lights::file_lights(obj_mod_struct* obj, float x, float y, float z, float heading)
{
    if (!obj) return;
    std::vector<REN_lightinfo> lights;
    obj_get_detached_lights(obj, x, y, z, heading, 0, 0, 1, lights);
    if (lights.empty()) return;
    const int airport = obj_get_group(obj, layer_objects) == layer_light_objects ? 1 : 0;
    REN_extrude* set[4] = {nullptr, light_ex(1, airport), light_ex(2, airport),
                           light_ex(3, airport)};
    // For the begin-state call the count argument carries the list primitive, not a number of
    // vertices.
    for (int kind = light_kind_flashing; kind <= light_kind_ground; ++kind)
        set[kind]->extrude_patch(REN_patch_begin_state,
                                 kind == light_kind_ground ? REN_list_quads : list_points, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, 0, 0, 0);
    for (REN_lightinfo& l : lights) {
        float* w = l.w; // w[i - 1] is word i
        if (l.kind == light_kind_ground) {
            const float h = heading * (float)(M_PI / 180.0);
            float c = std::cos(h), d = std::sin(h);
            // Negating both cosine and sine turns the quad by 180 degrees.
            if (w[13] != 0) {
                c = -c;
                d = -d;
            }
            const float a = w[7];
            const float lx = w[0], ly = w[1], lz = w[2];
            // A flat square of half side a, turned by the heading. At heading 0 (c = 1, d = 0) the
            // corners lie at (-a, a), (-a, -a), (a, -a) and (a, a) in x and z from the light.
            float xyz[12] = {lx + (-c - d) * a, ly, lz + (c - d) * a,  //
                             lx + (d - c) * a,  ly, lz + (-c - d) * a, //
                             lx + (c + d) * a,  ly, lz + (d - c) * a,  //
                             lx + (c - d) * a,  ly, lz + (c + d) * a};
            float normals[12] = {0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0};
            const float s0 = w[9], t0 = w[10], sw = w[11], th = w[12];
            float st[8] = {s0 + sw, t0, s0, t0, s0, t0 + th, s0 + sw, t0 + th};
            set[light_kind_ground]->extrude_patch(REN_patch_quads, 4, xyz, normals, nullptr, st,
                                                  nullptr, 0, 0, 1000);
        } else if (l.kind == light_kind_flashing || l.kind == light_kind_directional) {
            const float r = light_random.value;
            if (r > 0) {
                const float u = (float)rand() * 4.656613e-10f; // rand() / 2^31
                // The factor averages 1: with r = 0.16 and u = 0.5 it is 0.84 + 0.16 = 1.
                w[7] *= (1 - r) + 2 * r * u;
            }
            // The size just varied travels in the second texture coordinates, which start at word
            // 7. The far distance of -1 stays negative, since REN_extrude squares only positive
            // distances.
            set[l.kind]->extrude_patch(REN_patch_points, 1, &w[0], &w[3], &w[11], &w[9], &w[7], 0,
                                       0, -1);
        }
    }
    for (int kind = light_kind_flashing; kind <= light_kind_ground; ++kind)
        set[kind]->extrude_patch(REN_patch_reset, 0, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                                 0, 0);
}

void REN_extrude_lights::bucket_extrusion(REN_degree* degree,
                                          std::vector<extrude_result_t>* results)
{
    // The groups may close only after each inner extruder has finished its lists.
    for (int i : filing_order)
        inner[i]->bucket_extrusion(degree, results);
    close_new_groups();
}

void REN_extrude_lights::sink_objects(REN_degree* degree, std::vector<extrude_result_t>* results)
{
    for (int i : filing_order)
        inner[i]->sink_objects(degree, results);
}
