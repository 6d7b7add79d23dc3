/*
 * Builds a tile's scenery cell by cell as a background task and takes it out again when it is no
 * longer wanted. queue_for_location puts near cells into cell_queue; do_init makes one current and
 * opens a display list group and an extruder for its layer, do_prep runs one step into that
 * extruder, and do_finalize files the finished layer into the tile and moves to the next. Each
 * cell remembers the items filed for it, so that deflate and abort can remove exactly those.
 */
#include "engine/inflatable_group.h"

#include "assets/beach.h"
#include "assets/facade_build.h"
#include "assets/forest_build.h"
#include "engine/degree.h"
#include "engine/extrude_lights.h"
#include "engine/graphstate.h"
#include "engine/layer.h"
#include "engine/yter.h"
#include "gfx/display_list.h"

#include <cmath>

int inflate_count = 0;

// The extruders' grid over the tile's box.
static const int extrude_cells = 64;

// n must stay declared before cells, which is sized from it; a negative count becomes 0 and gives
// no cells. The vector must not be resized later, because cell_queue and current hold pointers
// into it.
REN_inflatablegroup::REN_inflatablegroup(const char* name_, int cells_per_side, float distance_,
                                         REN_degree* degree_)
    : n(cells_per_side > 0 ? cells_per_side : 0), degree(degree_), name(name_),
      cells((size_t)n * n), distance(distance_)
{
}

REN_inflatablegroup::~REN_inflatablegroup()
{
    force_finish_task(this);
    for (inflatable_info& c : cells) {
        if (c.state == cell_inflating)
            abort(&c);
        else if (c.state == cell_inflated)
            --inflate_count;
        delete c.inflatable;
        c.inflatable = nullptr;
    }
    cell_queue.clear();
}

void REN_inflatablegroup::add_inflatable(int i, int j, REN_inflatable* inflatable)
{
    // Ownership passes with the call, so an inflatable for a cell outside the grid is freed here
    // and the caller must not use it afterwards.
    if (i < 0 || j < 0 || i >= n || j >= n) {
        delete inflatable;
        return;
    }
    inflatable_info* c = cell(i, j);
    delete c->inflatable;
    c->inflatable = inflatable;
}

void REN_inflatablegroup::add_layer(REN_layer* layer, int flag)
{
    // The two lists run in parallel: do_init reads layer_flags at the layer's index, so a kind
    // that adds layers in generate_layers must append to both.
    layers.push_back(layer);
    layer_flags.push_back(flag);
}

void REN_inflatablegroup::queue_for_location(float x, float z, REN_degree* d)
{
    if (n < 1) return;
    const float* box = d->box; // x min, x max, y min, y max, z min, z max
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // The centre of the cell: with n 4 and a box from 0 to 1000 in x, i 0 gives 125 and i
            // 3 gives 875.
            const float cx = box[0] + (i + 0.5f) * (box[1] - box[0]) / n;
            const float cz = box[4] + (j + 0.5f) * (box[5] - box[4]) / n;
            const float dist = std::sqrt((cx - x) * (cx - x) + (cz - z) * (cz - z));
            // A cell on an edge waits for the neighbour there, so that its
            // geometry meets that tile's.
            const bool blocked = (j == 0 && !d->neighbours[2]) ||
                                 (j == n - 1 && !d->neighbours[6]) ||
                                 (i == 0 && !d->neighbours[0]) || (i == n - 1 && !d->neighbours[4]);
            // A cell exactly at the distance counts as far. With n 1 the one cell lies on all four
            // edges and needs all four side neighbours.
            if (dist >= distance || blocked)
                deflate_subgroup(i, j);
            else
                inflate_subgroup(i, j);
        }
}

void REN_inflatablegroup::inflate_subgroup(int i, int j)
{
    inflatable_info* c = cell(i, j);
    // A cell without an inflatable has nothing to build.
    if (c->state != cell_deflated || !c->inflatable) return;
    // The new state keeps the cell from being queued twice when the location is checked again
    // before it is built.
    c->state = cell_queued;
    cell_queue.push_back(c);
    queue();
}

void REN_inflatablegroup::deflate_subgroup(int i, int j)
{
    inflatable_info* c = cell(i, j);
    if (c->state == cell_inflated)
        deflate(c);
    else if (c->state == cell_inflating)
        abort(c);
}

void REN_inflatablegroup::remove_results(inflatable_info* c)
{
    // Each item leaves the tree before it is freed, so that the tree keeps no pointer to it. The
    // cast makes delete run the patch's own destructor, which destroys its display list.
    for (extrude_result_t& r : c->patches) {
        degree->cull.remove(r.node, r.item, &r.layer->patches);
        delete static_cast<scene_patch_struct*>(r.item);
    }
    c->patches.clear();
    for (extrude_result_t& r : c->objects) {
        degree->cull.remove(r.node, r.item, &r.layer->objects);
        delete static_cast<REN_object_placement*>(r.item);
    }
    c->objects.clear();
}

void REN_inflatablegroup::deflate(inflatable_info* c)
{
    remove_results(c);
    c->state = cell_deflated;
    --inflate_count;
}

void REN_inflatablegroup::abort(inflatable_info* c)
{
    force_finish_task(this);
    if (c == current) current = nullptr;
    // The extruder's unfiled lists are counted into the open group, the
    // group is closed, and the lists go with the extruder (the group with
    // its last list).
    if (c->extruder) c->extruder->finish_unfiled();
    if (c->group) {
        if (c->layer_index < (int)layers.size() && layers[c->layer_index])
            layers[c->layer_index]->group = nullptr;
        xdl_finalize_group(c->group);
        c->group = nullptr;
    }
    delete c->extruder;
    c->extruder = nullptr;
    // Layers completed before the abort are already in the tile: a cell aborted in layer 2 still
    // has the items of layers 0 and 1 to take out.
    remove_results(c);
    c->step_count = 0;
    c->state = cell_deflated;
}

int REN_inflatablegroup::do_init()
{
    // Entries no longer in the queued state are dropped, and an empty queue means there is nothing
    // to do. A cell already being built stays current and passes the loop by.
    while (!current) {
        if (cell_queue.empty()) return 0;
        inflatable_info* c = cell_queue.front();
        cell_queue.pop_front();
        if (c->state == cell_queued) current = c;
    }
    inflatable_info* c = current;
    if (c->state == cell_queued) {
        c->state = cell_inflating;
        c->layer_index = 0;
        c->step_count = 0;
        c->group = nullptr;
        c->extruder = nullptr;
        c->patches.clear();
        c->objects.clear();
    }
    // A step count of 0 marks a layer not yet started. While a layer has steps left this block is
    // passed over, and the same extruder goes on collecting.
    if (c->step_count == 0 && c->layer_index < (int)layers.size()) {
        REN_layer* layer = layers[c->layer_index];
        c->step_count = c->inflatable->count_inflate_steps(layer, c->layer_index);
        c->step = 0;
        if (layer) {
            c->group = xdl_allocate_group(xdl_store_vbo_stream);
            layer->group = c->group;
        }
        const float* b = degree->box;
        const int collect = c->inflated_before ? 0 : 1;
        // The last layer goes through the light extruder whatever its flag, and so does the only
        // layer of a one-layer group.
        const bool last = c->layer_index == (int)layers.size() - 1;
        if (layer_flags[c->layer_index] == 0 && !last)
            c->extruder = new REN_extrude(extrude_cells, extrude_cells, b[0], b[4], b[1], b[5],
                                          layer, collect);
        else
            c->extruder = new REN_extrude_lights(extrude_cells, extrude_cells, b[0], b[4], b[1],
                                                 b[5], layer, degree, collect);
    }
    return 1;
}

void REN_inflatablegroup::do_prep()
{
    inflatable_info* c = current;
    if (!c || c->layer_index >= (int)layers.size() || c->step >= c->step_count) return;
    c->inflatable->do_inflate_step(c->step, layers[c->layer_index], c->layer_index,
                                   (int)layers.size(), c->extruder, c->extruder);
    ++c->step;
}

// Returns 1 while work is left. With two layers of one step each, the first round files layer 0
// and returns 1; the second files layer 1, completes the cell and returns 1 only if others are
// queued.
int REN_inflatablegroup::do_finalize()
{
    inflatable_info* c = current;
    if (!c) return cell_queue.empty() ? 0 : 1;
    // A layer of no steps is complete as soon as it is started.
    if (c->layer_index < (int)layers.size() && c->step >= c->step_count) {
        REN_layer* layer = layers[c->layer_index];
        if (c->extruder) {
            // Filing must come before the delete, and the two lists it fills are what
            // remove_results later works from.
            c->extruder->bucket_extrusion(degree, &c->patches);
            c->extruder->sink_objects(degree, &c->objects);
            delete c->extruder;
            c->extruder = nullptr;
        }
        if (c->group) {
            xdl_finalize_group(c->group);
            if (layer) layer->group = nullptr;
            c->group = nullptr;
        }
        // After a null first layer the inflatable may append layers. The size test below then sees
        // them, so a group that held only the null layer goes on building instead of ending here.
        if (c->layer_index == 0 && !layers[0]) c->inflatable->generate_layers(layers, layer_flags);
        c->step_count = 0;
        c->step = 0;
        ++c->layer_index;
    }
    if (c->layer_index >= (int)layers.size()) {
        ++inflate_count;
        c->state = cell_inflated;
        c->inflated_before = 1;
        c->layer_index = 0;
        current = nullptr;
        return cell_queue.empty() ? 0 : 1;
    }
    return 1;
}

int REN_inflatablegroup::estimate_remaining()
{
    int total = 0;
    // With 2 layers and 3 queued cells of one step each the sum is 6; the current cell has left
    // the queue and is not part of it.
    for (size_t k = 0; k < layers.size(); ++k)
        for (inflatable_info* c : cell_queue)
            total += c->inflatable->count_inflate_steps(layers[k], (int)k);
    return total;
}

const char* REN_inflatablegroup::get_name() const
{
    if (current && current->inflatable) return current->inflatable->get_name();
    if (!cell_queue.empty() && cell_queue.front()->inflatable)
        return cell_queue.front()->inflatable->get_name();
    return name.c_str();
}

int REN_inflatablegroup::inflated_groups()
{
    return inflate_count;
}

// [SECTION] Inflatables

void REN_inflatable_objects::do_inflate_step(int, REN_layer*, int, int, REN_extrude_patch*,
                                             REN_extrude_object* objects)
{
    // The layer plays no part, so each layer in the group would place the cell's objects once
    // more.
    for (const object_placment& p : degree->object_bins[bin()])
        objects->extrude_obj_lonlat(p.lon, p.lat, p.heading, 0, p.object, nullptr);
}

void REN_inflatable_facades::do_inflate_step(int, REN_layer* layer, int, int,
                                             REN_extrude_patch* patches, REN_extrude_object*)
{
    if (!layer || !layer->state) return;
    for (const facade_placement& p : degree->facade_bins[bin()]) {
        if (p.def_index < 0 || p.def_index >= (int)degree->facade_defs.size()) continue;
        const FacadeObj_t& def = degree->facade_defs[p.def_index];
        if (!layer->state->matches_base(def.tex_ref)) continue;
        Polygon3 footprint;
        // The points are flat x, y, z triples. The stored y gives way to the terrain height, and
        // an incomplete triple at the end is dropped, so 7 numbers give 2 corners.
        for (size_t k = 0; k + 3 <= p.points.size(); k += 3) {
            const float x = p.points[k], z = p.points[k + 2];
            footprint.push_back(Point3(x, yter.ret_ter_y_hs(x, z, yter_checker_build), z));
        }
        BuildFacadeObj(def, footprint, p.floors, Vector3(0, 1, 0), patches);
    }
}

void REN_inflatable_beaches::do_inflate_step(int, REN_layer* layer, int, int,
                                             REN_extrude_patch* patches, REN_extrude_object*)
{
    if (!layer || !layer->state) return;
    for (const beach_placement& p : degree->beach_bins[bin()]) {
        if (p.def_index < 0 || p.def_index >= (int)degree->beach_defs.size()) continue;
        const BeachDef_t& def = degree->beach_defs[p.def_index];
        if (!layer->state->matches_base(def.texture)) continue;
        BuildBeach(def, p.points, p.normals, p.codes, p.closed != 0, false, patches);
        BuildBeach(def, p.points, p.normals, p.codes, p.closed != 0, true, patches);
    }
}

void REN_inflatable_forests::do_inflate_step(int, REN_layer* layer, int, int,
                                             REN_extrude_patch* patches, REN_extrude_object*)
{
    if (!layer || !layer->state) return;
    const float* b = degree->box;
    // The division by 8 is fixed, so the group needs 8 cells per side to cover the tile. In a box
    // from 0 to 8000, cell_i 3 covers 3000 to 4000.
    const float x0 = b[0] + cell_i * (b[1] - b[0]) / 8,
                x1 = b[0] + (cell_i + 1) * (b[1] - b[0]) / 8;
    const float z0 = b[4] + cell_j * (b[5] - b[4]) / 8,
                z1 = b[4] + (cell_j + 1) * (b[5] - b[4]) / 8;
    for (const forest_placement& p : degree->forests) {
        if (p.def_index < 0 || p.def_index >= (int)degree->forest_defs.size()) continue;
        const forest_info_struct& def = degree->forest_defs[p.def_index];
        if (!layer->state->matches_base(def.texture)) continue;
        extrude_forest(def, p.polygons, p.density, x0, z0, x1, z1, patches);
    }
}

void REN_inflatable_roads::do_inflate_step(int, REN_layer*, int layer_index, int,
                                           REN_extrude_patch* patches, REN_extrude_object* objects)
{
    // The pass is the layer's position in the group, so the order of the add_layer calls decides
    // which road pass a layer receives.
    degree->roads.ExtrudeArea(layer_index, degree->road_defs, cell_i, cell_j, patches, objects);
}
