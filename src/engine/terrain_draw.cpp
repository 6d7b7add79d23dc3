/*
 * Culls each loaded tile, then draws the layers of all tiles together, range by range in rising
 * layer number, so that lighting and colour can be switched between ranges. The culling result is
 * left in each tile's visible field and summed into the statistics. A hits pass stops after the
 * airport layers, and the ranges above them also depend on the plot_objects setting.
 */
#include "engine/terrain_draw.h"

#include "assets/layer_numbers.h"
#include "engine/degree.h"
#include "engine/graphstate.h"
#include "engine/layer_draw.h"
#include "engine/region.h"
#include "foundation/globals.h"
#include "foundation/stats.h"
#include "gfx/camera.h"
#include "gfx/gl_state.h"
#include "ui/palette.h"

// Layer-number ranges of the pass: terrain and beaches, airports, roads and
// objects, cars (layer_cars), and whatever lies above.
enum {
    // Each range starts one above the end of the range before it, so no layer number up to
    // top_layer is left out or drawn twice.
    terrain_range_last = layer_airports_first - 1,
    airport_range_last = layer_airports_last,
    object_range_last = layer_cars - 1,
    top_layer = 2000,
};

const int colr_white = 48;

void OGL_terrain_grid(int map, int mode, int hits, xcam_class* cam)
{
    UTL_stat::reset_stats(UTL_stat_per_draw);
    for (REN_degree* d : master_region.degrees) {
        if (!d) continue;
        // A tile without a culling tree has nothing to test, and its count is zeroed so that no
        // value from an earlier pass remains.
        if (!d->cull.root) {
            d->visible = 0;
        } else {
            double eye[3];
            cam->CalcLocation(eye);
            d->visible = d->cull.cull_bucket(cam, eye, d->cull.root);
        }
        num_vis_buckets.value += (float)d->visible;
    }

    // The map-pass flag doubles as the switch of the extra light.
    if (ren.map_pass && !map && !hits)
        turn_lite_on();
    else
        turn_lite_off(map, hits);

    plot_group_layers(&master_region, 0, terrain_range_last, map, mode, hits, cam);
    colr.set_gl_col(colr_white, 1.0f);
    plot_group_layers(&master_region, terrain_range_last + 1, airport_range_last, map, mode, hits,
                      cam);
    if (hits) return;
    if (ren.map_pass) turn_lite_off(map, 0);

    if (stg.plot_objects) {
        plot_group_layers(&master_region, airport_range_last + 1, object_range_last, map, mode, 0,
                          cam);
        plot_group_layers(&master_region, layer_cars, layer_cars, map, mode, 0, cam);
        for (REN_degree* d : master_region.degrees) {
            if (!d) continue;
            // The lights are counted before they are dropped; clearing them here keeps them from
            // carrying over into the next pass.
            num_car_lights.value += (float)d->lights.size();
            d->lights.clear();
        }
        plot_group_layers(&master_region, layer_cars + 1, top_layer, map, mode, 0, cam);
    }

    // With a buffer still bound, later code that passes client-memory pointers would have them
    // read as offsets into that buffer.
    OGL_bind_vbo(0);
    OGL_bind_vbo_ind(0);
    OGL_setclientstate(0, 0, 0, 0);
}
