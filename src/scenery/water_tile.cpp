#include "scenery/water_tile.h"

#include "engine/degree.h"
#include "engine/geoid.h"
#include "engine/region.h"
#include "engine/graphstate_water.h"
#include "engine/layer.h"
#include "foundation/globals.h"
#include "foundation/xtime.h"
#include "gfx/display_list.h"
#include "scenery/dsf_load.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

const int cull_levels = 7;
const int ytest_levels = 10;
const float box_margin = 100.0f; // metres on every side

// The degree's local box from six sea-level points of its south and north
// edges; its y bounds are the sea level under the corners (least x, least
// z) and (greatest x, greatest z), in that order.
void water_box(int lat, int lon, float box[6])
{
    double x0 = 9.9e9, x1 = -9.9e9, z0 = 9.9e9, z1 = -9.9e9;
    for (int row = 0; row < 2; ++row)
        for (double dl : {0.0, 0.5, 1.0}) {
            double p[3];
            DSF_LonLatToLocal(lon + dl, lat + row, 0.0, p);
            x0 = std::min(x0, p[0]);
            x1 = std::max(x1, p[0]);
            z0 = std::min(z0, p[2]);
            z1 = std::max(z1, p[2]);
        }
    x0 -= box_margin;
    x1 += box_margin;
    z0 -= box_margin;
    z1 += box_margin;
    box[0] = (float)x0;
    box[1] = (float)x1;
    box[2] = (float)DSF_SeaLevelY(x0, z0);
    box[3] = (float)DSF_SeaLevelY(x1, z1);
    box[4] = (float)z0;
    box[5] = (float)z1;
}

struct water_vertex {
    float lon, lat;
    float xyz[3];
    float normal[3];
};

water_vertex grid_vertex(int lat, int lon, int i, int j)
{
    water_vertex v;
    v.lon = std::min(std::max((float)lon + (float)i / water_columns, (float)lon), (float)lon + 1);
    v.lat = std::min(std::max((float)lat + (float)j / water_rows, (float)lat), (float)lat + 1);
    double p[3];
    DSF_LonLatToLocal(v.lon, v.lat, 0.0, p);
    for (int k = 0; k < 3; ++k)
        v.xyz[k] = (float)p[k];
    // Straight up from the planet's centre, as seen from the reference point.
    const float nx = std::sin((v.lon - geoid.lon_ctr) * degtorad);
    const float nz = -std::sin((v.lat - geoid.lat_ctr) * degtorad);
    v.normal[0] = nx;
    v.normal[1] = std::sqrt(std::max(0.0f, 1.0f - nx * nx - nz * nz));
    v.normal[2] = nz;
    return v;
}

// Offers a border vertex to the edge matching, once per edge it lies on.
void offer_edges(REN_degree* degree, int i, int j, water_vertex* v)
{
    if (j == water_rows) degree->handle_edge(dir_north, v->lon, v->lat, v->xyz, v->normal);
    if (i == water_columns) degree->handle_edge(dir_east, v->lon, v->lat, v->xyz, v->normal);
    if (j == 0) degree->handle_edge(dir_south, v->lon, v->lat, v->xyz, v->normal);
    if (i == 0) degree->handle_edge(dir_west, v->lon, v->lat, v->xyz, v->normal);
}

} // namespace

void make_DEF_file(int lat, int lon, REN_degree* degree)
{
    const unsigned long long t0 = xtim_class::microsecs();

    float box[6];
    water_box(lat, lon, box);
    REN_layer* layer =
        degree->UTIL_find_build_layer(water_layer_number, new REN_graphstate_water, nullptr, 1);
    layer->group = xdl_allocate_group(xdl_store_vbo_stream);

    if (DSF_TreesEmpty(degree)) {
        for (int k = 0; k < 6; ++k)
            degree->box[k] = box[k];
        degree->terrain_tree.reset(ytest_levels, box[0], box[2], box[4], box[1], box[3], box[5]);
        degree->hard_tree.reset(ytest_levels, box[0], box[2], box[4], box[1], box[3], box[5]);
        degree->cull.reset(cull_levels, box[0], box[2], box[4], box[1], box[3], box[5]);
    } else {
        // An overlay filed terrain first: its trees stay and grow to take the
        // water in; the degree's box takes the water's in.
        for (int k = 0; k < 6; k += 2) {
            degree->box[k] = std::min(degree->box[k], box[k]);
            degree->box[k + 1] = std::max(degree->box[k + 1], box[k + 1]);
        }
    }

    // The two triangles of a cell: south-west, north-west, north-east and
    // south-west, north-east, south-east, as (column, row) offsets.
    static const int corners[6][2] = {{0, 0}, {0, 1}, {1, 1}, {0, 0}, {1, 1}, {1, 0}};
    // Each grid point is built once, and a border point offered to the edge
    // matching once (an edge's points have keys of their own, so the order
    // of the offers changes nothing).
    static_assert(water_columns % water_patch_cells == 0 && water_rows % water_patch_cells == 0,
                  "the patches cover the whole grid");
    const int grid_width = water_columns + 1;
    std::vector<water_vertex> grid((size_t)grid_width * (water_rows + 1));
    for (int j = 0; j <= water_rows; ++j)
        for (int i = 0; i <= water_columns; ++i) {
            water_vertex& v = grid[(size_t)j * grid_width + (size_t)i];
            v = grid_vertex(lat, lon, i, j);
            offer_edges(degree, i, j, &v);
        }
    for (int pi = 0; pi < water_columns / water_patch_cells; ++pi)
        for (int pj = 0; pj < water_rows / water_patch_cells; ++pj) {
            xdl* list = xdl_allocate(layer->group, GL_TRIANGLES, 1, 0, 0, 0);
            scene_patch_struct* patch = new scene_patch_struct(list);
            float lo[3] = {9.9e9f, 9.9e9f, 9.9e9f}, hi[3] = {-9.9e9f, -9.9e9f, -9.9e9f};
            for (int ci = 0; ci < water_patch_cells; ++ci)
                for (int cj = 0; cj < water_patch_cells; ++cj)
                    for (int t = 0; t < 2; ++t) {
                        float xyz[9], normals[9];
                        for (int k = 0; k < 3; ++k) {
                            const int i = pi * water_patch_cells + ci + corners[3 * t + k][0];
                            const int j = pj * water_patch_cells + cj + corners[3 * t + k][1];
                            const water_vertex& v = grid[(size_t)j * grid_width + (size_t)i];
                            for (int a = 0; a < 3; ++a) {
                                xyz[3 * k + a] = v.xyz[a];
                                normals[3 * k + a] = v.normal[a];
                                lo[a] = std::min(lo[a], v.xyz[a]);
                                hi[a] = std::max(hi[a], v.xyz[a]);
                            }
                        }
                        xdl_add_command(list, GL_TRIANGLES, 3, xyz, normals, nullptr, nullptr,
                                        nullptr);
                        degree->terrain_tree.add_tri(xyz, water_surface, water_layer_number);
                    }
            xdl_finish(list);
            const float hx = (hi[0] - lo[0]) * 0.5f, hy = (hi[1] - lo[1]) * 0.5f,
                        hz = (hi[2] - lo[2]) * 0.5f;
            patch->x = lo[0] + hx;
            patch->y = lo[1] + hy;
            patch->z = lo[2] + hz;
            patch->radius = std::sqrt(hx * hx + hy * hy + hz * hz);
            patch->near2 = 0;
            patch->far2 = -1;
            double sphere[4] = {patch->x, patch->y, patch->z, patch->radius};
            degree->cull.insert(sphere, -1, patch, &layer->patches);
        }

    xer << "DEF load time: " << (xtim_class::microsecs() - t0) << " for water.\n";
}
