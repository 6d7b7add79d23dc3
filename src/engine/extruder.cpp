/*
 * Gathers geometry into display-list patches on a grid of cells and queues object placements, then
 * hands both over to a degree tile. extrude_patch keeps a cursor (cell, patch and list primitive)
 * that lasts from one primitive to the next until a reset. bucket_extrusion finishes the patches
 * and puts them in the tile's cull tree, and sink_objects does the same for the placements. With
 * the collect flag set, hard triangles also go to the tile's hard tree. What has not been handed
 * over still belongs to the extruder and is deleted with it.
 */
#include "engine/extruder.h"

#include "assets/layer_numbers.h"
#include "assets/obj_draw.h"
#include "assets/obj_model.h"
#include "engine/atmosphere.h"
#include "engine/degree.h"
#include "engine/geoid.h"
#include "engine/graphstate.h"
#include "engine/layer.h"
#include "engine/yter.h"
#include "foundation/globals.h"

#include <GL/gl.h>

#include <cmath>
#include <unordered_map>

// Shared by all extruders, so an object's path is logged once however many tiles place it.
std::unordered_set<std::string> REN_extrude_outside_logged;

REN_extruder::~REN_extruder() = default;

// sink_objects installs this as lit_fn on the light-object layers it creates.
int light_airport_light_structures(int)
{
    return 1;
}

// A cell count below 1 becomes 1, so the grid always has a cell for cell_of to name.
REN_extrude::REN_extrude(int nx_, int nz_, float x_min_, float z_min_, float x_max_, float z_max_,
                         REN_layer* layer_, int collect_)
    : x_min(x_min_), x_max(x_max_), z_min(z_min_), z_max(z_max_), nx(nx_ > 0 ? nx_ : 1),
      nz(nz_ > 0 ? nz_ : 1), layer(layer_), grid((size_t)nx * nz, nullptr), collect(collect_)
{
}

// Finishes the lists of patches that were never handed over; those already filed have a null patch
// and are skipped. The flag keeps a list from being finished twice, and afterwards
// bucket_extrusion does nothing.
void REN_extrude::finish_unfiled()
{
    if (lists_finished) return;
    lists_finished = 1;
    for (cell_node* head : grid)
        for (cell_node* n = head; n; n = n->next)
            if (n->patch) xdl_finish(n->patch->list);
}

REN_extrude::~REN_extrude()
{
    // A list is counted in its group once finished; destroying it uncounts it.
    finish_unfiled();
    for (cell_node* head : grid)
        for (cell_node* n = head; n; n = n->next) {
            // Filed patches were set to null and belong to the tile. The cell nodes themselves
            // come from the pool and are not deleted one by one.
            delete n->patch;
            n->patch = nullptr;
        }
    while (placements) {
        REN_object_placement* p = placements;
        placements = static_cast<REN_object_placement*>(p->next);
        delete p;
    }
}

namespace
{

// The cell of v along an axis of n cells from lo to hi, clamped into the
// grid (also for a point far outside, or an area of no width).
int cell_of(float v, float lo, float hi, int n)
{
    // With lo = 0, hi = 100 and n = 4, v = 30 gives 1.2 and so cell 1.
    const float f = (v - lo) / (hi - lo) * (float)n;
    // The negated test also catches NaN, which 0 / 0 yields for an area of no width.
    if (!(f >= 0.0f)) return 0;
    // Clamping before the conversion matters, because converting a float too large for int is
    // undefined.
    if (f >= (float)(n - 1)) return n - 1;
    return (int)f;
}

} // namespace

// Returns the number of triangles added, so that extrude_patch can store one surface code for
// each.
int REN_patch_append_triangles(int type, int count, const float* xyz, std::vector<float>& tris)
{
    int added = 0;
    auto add = [&](int a, int b, int c) {
        for (int k : {a, b, c})
            tris.insert(tris.end(), xyz + 3 * k, xyz + 3 * k + 3);
        ++added;
    };
    switch (type) {
    case REN_patch_triangles:
        for (int k = 0; k + 3 <= count; k += 3)
            add(k, k + 1, k + 2);
        break;
    case REN_patch_tri_strip:
    case REN_patch_quad_strip:
        // Every second triangle of a strip runs the other way round, so its last two points are
        // swapped: four points give (0, 1, 2) and (1, 3, 2).
        for (int k = 0; k + 2 < count; ++k)
            if (k % 2 == 0)
                add(k, k + 1, k + 2);
            else
                add(k, k + 2, k + 1);
        break;
    case REN_patch_tri_fan:
        for (int k = 0; k + 2 < count; ++k)
            add(0, k + 1, k + 2);
        break;
    case REN_patch_quads:
        for (int k = 0; k + 4 <= count; k += 4) {
            add(k, k + 1, k + 2);
            add(k, k + 2, k + 3);
        }
        break;
    default:
        break;
    }
    return added;
}

// Begin-state and reset calls only move the cursor. Other types are added to a patch of the
// current cell that has the same distances, list primitive and vertex format, and a new patch is
// made when none fits.
void REN_extrude::extrude_patch(int type, int count, float* xyz, float* normals, float* rgba,
                                float* st, float* st2, int surface, float lod_near, float lod_far)
{
    if (type == REN_patch_begin_state) {
        cur_state = count;
        return;
    }
    // Forgetting the cell makes the next primitive choose one from its own position.
    if (type == REN_patch_reset) {
        cur_node = nullptr;
        cur_cell = nullptr;
        cur_state = -1;
        return;
    }
    const int gl_prim = REN_patch_gl_primitive(type);
    // The lists come from the layer's open group; without one there is
    // nowhere to put geometry.
    if (gl_prim < 0 || count <= 0 || !xyz || !layer || !layer->group) return;

    // Distances are compared squared later on, while zero and negative values pass unchanged and
    // keep their sign: 20 becomes 400, -1 stays -1.
    const float near2 = lod_near > 0 ? lod_near * lod_near : lod_near;
    const float far2 = lod_far > 0 ? lod_far * lod_far : lod_far;
    // A builder that sends no state gets the list primitive of its type.
    const int state = cur_state >= 0 ? cur_state : REN_patch_list_primitive(type);
    const int format = (normals ? xdl_normals : 0) | (rgba ? xdl_colors : 0) | (st ? xdl_st1 : 0) |
                       (st2 ? xdl_st2 : 0);
    // A patch takes primitives of one list primitive and one vertex format:
    // a road's wires (lines) never join its strips (quads), and a list never
    // reads an array that a later primitive lacks.
    auto fits = [&](const cell_node* n) {
        return n->patch->near2 == near2 && n->patch->far2 == far2 && n->state == state &&
               n->format == format;
    };

    if (!cur_node || !fits(cur_node)) {
        // The first vertex after a reset picks the cell, and later primitives stay in it even if
        // their format changes or they reach beyond its borders. The patch's box, not the cell,
        // therefore gives its true extent.
        if (!cur_cell) {
            const int ix = cell_of(xyz[0], x_min, x_max, nx);
            const int iz = cell_of(xyz[2], z_min, z_max, nz);
            cur_cell = &grid[ix + nx * iz];
        }
        cell_node* found = nullptr;
        for (cell_node* n = *cur_cell; n && !found; n = n->next)
            if (fits(n)) found = n;
        if (!found) {
            xdl* list = xdl_allocate(layer->group, state, normals != nullptr, rgba != nullptr,
                                     st != nullptr, st2 != nullptr);
            scene_patch_struct* patch = new scene_patch_struct(list);
            patch->near2 = near2;
            patch->far2 = far2;
            // Pool memory comes without a constructor run, so each field must be set here before
            // the node joins the cell's list.
            found = static_cast<cell_node*>(pool.allocate(sizeof(cell_node)));
            found->patch = patch;
            found->state = state;
            found->format = format;
            // The inverted box lets the first vertex set both the minimum and the maximum.
            found->box[0] = found->box[2] = found->box[4] = 9.9e9f;
            found->box[1] = found->box[3] = found->box[5] = -9.9e9f;
            found->next = *cur_cell;
            *cur_cell = found;
        }
        cur_node = found;
    }

    float* box = cur_node->box;
    for (int i = 0; i < count; ++i) {
        const float* v = xyz + 3 * i;
        for (int a = 0; a < 3; ++a) {
            box[2 * a] = std::fmin(box[2 * a], v[a]);
            box[2 * a + 1] = std::fmax(box[2 * a + 1], v[a]);
        }
    }
    xdl_add_command(cur_node->patch->list, gl_prim, count, xyz, normals, rgba, st, st2);

    // Surface 0 marks geometry that is not hard. Codes run parallel to tris, one per nine floats:
    // a single quad adds two triangles and two equal codes.
    if (collect && surface != 0)
        codes.resize(codes.size() + (size_t)REN_patch_append_triangles(type, count, xyz, tris),
                     surface);
}

// Looks up the terrain height with the checker kept for building. On a miss it sets last_outside,
// which makes queue drop the placement and tells REN_extrude_lights to leave out the lights.
float REN_extrude::ground(float x, float z, obj_mod_struct* obj)
{
    const float y = yter.ret_ter_y_hs(x, z, yter_checker_build);
    if (!yter.did_find_succeed(yter_checker_build)) {
        // Scenery data can place an object off its own tile's terrain: the
        // placement is dropped, and the object named in the log once.
        last_outside = 1;
        const std::string path = obj ? obj->path : std::string();
        if (REN_extrude_outside_logged.insert(path).second)
            xer << "Object outside terrain: " << path << " is not placed.\n";
    }
    return y;
}

// Placements go in at the front, so sink_objects hands them over in reverse order. An object with
// no level of detail to select at distance 0 is not queued.
void REN_extrude::queue(obj_mod_struct* obj, float x, float y, float z, float heading, float tag)
{
    if (last_outside || !obj || !obj_select_LOD(obj, 0.0f)) return;
    REN_object_placement* p = new REN_object_placement;
    p->next = placements;
    p->object = obj;
    p->x = x;
    p->y = y;
    p->z = z;
    p->heading = heading;
    p->pitch = 0;
    p->roll = 0;
    p->tag = tag;
    placements = p;
}

float REN_extrude::extrude_obj(float x, float y, float z, float heading, bool on_ground, float tag,
                               obj_mod_struct* obj)
{
    // Cleared first, so that the flag speaks of this placement alone when the caller reads it.
    last_outside = 0;
    if (on_ground) y = ground(x, z, obj);
    queue(obj, x, y, z, heading, tag);
    return y;
}

// Converts longitude and latitude to local x and z on the sphere, then looks up the terrain there.
// out_xyz is written even when the point misses the terrain, so callers have to check
// last_outside.
void REN_extrude::extrude_obj_lonlat(double lon, double lat, float heading, float tag,
                                     obj_mod_struct* obj, float* out_xyz)
{
    last_outside = 0;
    const double R = atmo.radius;
    const double phi = lat * M_PI / 180.0;
    double d = lon * M_PI / 180.0 - geoid.lon_rad;
    // Takes the short way round across the 180th meridian: 179 degrees seen from a reference at
    // -179 gives 358, which becomes -2.
    if (d > M_PI)
        d -= 2 * M_PI;
    else if (d < -M_PI)
        d += 2 * M_PI;
    const double s0 = geoid.sin_lat, c0 = geoid.cos_lat;
    // Local x and z on the sphere of radius R + h.
    auto local = [&](double h, float* x, float* z) {
        // Due north or south of the reference point (d = 0) z comes to r * sin(reference latitude
        // - lat), so north is negative z.
        const double r = R + h;
        *x = (float)(r * std::cos(phi) * std::sin(d));
        *z = (float)((r * std::cos(phi) * std::cos(d) - R * c0) * s0 -
                     (r * std::sin(phi) - R * s0) * c0);
    };
    float x, z;
    local(0.0, &x, &z);
    float y = ground(x, z, obj);
    // Height pushes a point outward from the reference: on a sphere of 6400 km radius, 3200 m of
    // height moves a point 50 km away by 25 m. One repeat with the found height corrects x and z,
    // and the terrain is then read at the new place.
    if (!last_outside && std::fabs(y) > 20.0f) {
        local(y, &x, &z);
        y = ground(x, z, obj);
    }
    if (out_xyz) {
        out_xyz[0] = x;
        out_xyz[1] = y;
        out_xyz[2] = z;
    }
    queue(obj, x, y, z, heading, tag);
}

// Moves every patch into the tile's cull tree under its bounding sphere. No geometry may follow:
// the emptied nodes stay in the grid, and extrude_patch reads the patch of each node it compares.
void REN_extrude::bucket_extrusion(REN_degree* degree, std::vector<extrude_result_t>* results)
{
    if (!layer || lists_finished) return;
    filed = 1;
    for (cell_node* head : grid)
        for (cell_node* n = head; n; n = n->next) {
            scene_patch_struct* p = n->patch;
            if (!p) continue;
            xdl_finish(p->list);
            const float hx = (n->box[1] - n->box[0]) * 0.5f;
            const float hy = (n->box[3] - n->box[2]) * 0.5f;
            const float hz = (n->box[5] - n->box[4]) * 0.5f;
            p->x = n->box[0] + hx;
            p->y = n->box[2] + hy;
            p->z = n->box[4] + hz;
            // Half the box's diagonal: half extents of 3, 4 and 0 give a radius of 5.
            p->radius = std::sqrt(hx * hx + hy * hy + hz * hz);
            double sphere[4] = {p->x, p->y, p->z, p->radius};
            REN_bucket_node* node = degree->cull.insert(sphere, p->far2, p, &layer->patches);
            if (results) results->push_back({layer, node, p});
            // Ownership has passed on; the null keeps the destructor from deleting the patch.
            n->patch = nullptr;
        }
    if (collect && !codes.empty())
        degree->hard_tree.add_tris_with_surf(tris.data(), tris.data() + tris.size(), codes.data(),
                                             layer->number);
    tris.clear();
    codes.clear();
}

// Works in two passes. The first finds or makes one layer for each distinct object, so repeated
// placements share a layer and a graphics state; the second empties the queue into the cull tree.
void REN_extrude::sink_objects(REN_degree* degree, std::vector<extrude_result_t>* results)
{
    std::unordered_map<obj_mod_struct*, REN_layer*> layers;
    for (REN_object_placement* p = placements; p; p = static_cast<REN_object_placement*>(p->next)) {
        if (layers.count(p->object)) continue;
        REN_graphstate_object* gs = new REN_graphstate_object;
        gs->set_for_object(obj_get_tex1(p->object), obj_get_tex2(p->object));
        const int number = obj_get_group(p->object, layer_objects);
        int created = 0;
        REN_layer* l = degree->UTIL_find_build_layer(number, gs, &created, 0);
        // Only a layer made by this call gets the function; an existing one keeps its own.
        if (created && number == layer_light_objects) l->lit_fn = light_airport_light_structures;
        layers[p->object] = l;
    }
    std::vector<float> corners;
    std::vector<int> surfaces;
    while (placements) {
        REN_object_placement* p = placements;
        // The placement leaves the queue before it is filed, so the destructor will not delete it.
        placements = static_cast<REN_object_placement*>(p->next);
        p->next = nullptr;
        const float h = p->heading * (float)(M_PI / 180.0);
        const float c = std::cos(h), s = std::sin(h);
        if (collect) {
            obj_get_hard_triangles(p->object, p->x, p->y, p->z, p->heading, p->pitch, p->roll, 1,
                                   corners, surfaces);
            // Each triangle needs nine floats and one code, so 18 floats call for at least two
            // codes; with fewer, the object adds no hard triangles.
            if (!corners.empty() && surfaces.size() * 9 >= corners.size())
                degree->hard_tree.add_tris_with_surf(
                    corners.data(), corners.data() + corners.size(), surfaces.data(),
                    obj_get_group(p->object, layer_objects));
        }
        float cs[4];
        obj_get_cull_sphere(p->object, cs);
        // The sphere's centre turns with the heading: at 90 degrees (c = 0, s = 1) an offset of 1
        // along x becomes 1 along z. Heading alone is enough, since queue sets pitch and roll to
        // 0.
        double sphere[4] = {p->x + c * cs[0] - s * cs[2], p->y + cs[1],
                            p->z + s * cs[0] + c * cs[2], cs[3]};
        REN_layer* l = layers[p->object];
        REN_bucket_node* node =
            degree->cull.insert(sphere, obj_get_max_LOD_sqr(p->object), p, &l->objects);
        if (results) results->push_back({l, node, p});
    }
}
