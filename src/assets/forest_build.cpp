#include "assets/forest_build.h"

#include "assets/poly_raster.h"
#include "assets/receivers.h"
#include "foundation/globals.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

static_assert(RAND_MAX <= 0x7fffffff, "rand() must return values below 2^31");

// The next draw of the process-wide generator as a fraction, 0 <= r < 1.
static double draw()
{
    return rand() * (1.0 / 2147483648.0);
}

// The quad directions: sines and cosines of 0, 15, ..., 345 degrees.
struct turn_table {
    double sin[24], cos[24];
    turn_table()
    {
        for (int j = 0; j < 24; ++j) {
            sin[j] = std::sin(j * 15.0 * M_PI / 180.0);
            cos[j] = std::cos(j * 15.0 * M_PI / 180.0);
        }
    }
};
static const turn_table turns;

// Emits one tree standing at (x, y, z) as its group of crossed quads.
static void emit_tree(const tree_info_struct& tree, double x, double y, double z, float lod,
                      REN_extrude_patch* receiver)
{
    receiver->extrude_patch(REN_patch_begin_state, REN_list_quads, nullptr, nullptr, nullptr,
                            nullptr, nullptr, 0, 0, 0);
    const double h = draw() * (tree.max_h - tree.min_h) + tree.min_h;
    const double w = h * tree.aspect;
    const double l = w * tree.sc; // trunk to the left edge
    const double r = w - l;       // trunk to the right edge
    const int k = rand() % 12;
    // Crossed quads spread evenly over half a turn, in steps of 15 degrees.
    static const int offsets[4][4] = {{0}, {0, 6}, {0, 4, 8}, {0, 3, 6, 9}};
    if (tree.quads >= 1 && tree.quads <= 4) {
        float xyz[16 * 3], normals[16 * 3], st[16 * 2];
        const float s[4] = {tree.s1, tree.s1, tree.s2, tree.s2};
        const float t[4] = {tree.t1, tree.t2, tree.t2, tree.t1};
        int n = 0;
        for (int q = 0; q < tree.quads; ++q) {
            const int j = k + offsets[tree.quads - 1][q];
            const double c = turns.cos[j], sn = turns.sin[j];
            const double vx[4] = {x - l * c, x - l * c, x + r * c, x + r * c};
            const double vy[4] = {y, y + h, y + h, y};
            const double vz[4] = {z - l * sn, z - l * sn, z + r * sn, z + r * sn};
            for (int v = 0; v < 4; ++v, ++n) {
                xyz[n * 3] = (float)vx[v];
                xyz[n * 3 + 1] = (float)vy[v];
                xyz[n * 3 + 2] = (float)vz[v];
                normals[n * 3] = 0;
                normals[n * 3 + 1] = 1;
                normals[n * 3 + 2] = 0;
                st[n * 2] = s[v];
                st[n * 2 + 1] = t[v];
            }
        }
        receiver->extrude_patch(REN_patch_quads, n, xyz, normals, nullptr, st, nullptr, 0, 0, lod);
    }
    receiver->extrude_patch(REN_patch_reset, 0, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0,
                            0);
}

// Tries one tree of a layer at grid point (x, z) of the run [x_a, x_b].
// Returns 1 when the point passed the density test.
static int try_tree(const forest_info_struct& forest, const tree_layer_struct& layer,
                    double threshold, double x, double z, double x_a, double x_b,
                    REN_extrude_patch* receiver)
{
    if (draw() >= threshold) return 0;
    const double jitter = draw() * 2 * forest.random_x - forest.random_x;
    const double xp = std::min(std::max(x + jitter, x_a), x_b);
    float point[3], normal[3];
    const double y = REN_ret_ter_y_hs((float)xp, (float)z, 21, point, normal);
    // The steeper the ground, the likelier it stays bare.
    if (draw() >= normal[1]) return 1;
    double p = draw() * 100;
    for (const tree_info_struct& tree : layer.trees) {
        p -= tree.percent;
        if (p <= 0) {
            emit_tree(tree, xp, y, z, forest.lod, receiver);
            break;
        }
    }
    return 1;
}

int extrude_forest(const forest_info_struct& forest,
                   const std::vector<std::vector<float>>& polygons, float density, float x_min,
                   float z_min, float x_max, float z_max, REN_extrude_patch* receiver)
{
    // A positive random_z lays the rows four times as densely and takes
    // each point with a quarter of the chance.
    const double m = forest.random_z > 0 ? 0.25 : 1.0;
    const double threshold = density * m;
    if (!(threshold > 0)) return 0;
    // A grid without a positive spacing would never end.
    if (!(forest.spacing_x > 0 && forest.spacing_z > 0)) return 0;
    // Without layers no grid point can take a tree: no row is worth walking.
    if (forest.layers.empty()) return 0;

    // Every non-horizontal edge of every winding, x as the rasterizer's x
    // and z as its scanline coordinate.
    PolyRasterizer raster;
    double lo_z = 9.9e9, hi_z = -9.9e9;
    for (const std::vector<float>& w : polygons) {
        const size_t n = w.size() / 3;
        for (size_t i = 0; i < n; ++i) {
            const size_t prev = i ? i - 1 : n - 1;
            const double px = w[prev * 3], pz = w[prev * 3 + 2];
            const double x = w[i * 3], z = w[i * 3 + 2];
            lo_z = std::min(lo_z, z);
            hi_z = std::max(hi_z, z);
            if (pz == z) continue;
            if (pz < z)
                raster.masters.emplace_back(px, pz, x, z);
            else
                raster.masters.emplace_back(x, z, px, pz);
        }
    }
    raster.SortMasters();
    const double z_start = std::max(lo_z, (double)z_min);
    const double z_end = std::min(hi_z, (double)z_max);
    raster.StartScanline(z_start);

    // Rows and columns are counted, not summed, so a step that is small
    // beside the coordinates still moves on.
    const double row_step = m * forest.spacing_z;
    const long steps_per_point = (long)forest.layers.size();
    long steps = 0;
    int placed = 0;
    for (long row = 0; steps < kForestMostSteps; ++row, ++steps) {
        const double z = z_start + (double)row * row_step;
        if (row) raster.AdvanceScanline(z);
        if (!(z <= z_end) || raster.Done()) return placed;
        int a, b;
        while (raster.GetRange(a, b)) {
            const double x_a = std::trunc(std::max((double)a, (double)x_min));
            const double x_b = std::trunc(std::min((double)b, (double)x_max));
            if (!(x_a <= x_b)) continue;
            for (long col = 0; steps < kForestMostSteps; ++col, steps += steps_per_point) {
                const double x = x_a + (double)col * forest.spacing_x;
                if (!(x <= x_b)) break;
                for (const tree_layer_struct& layer : forest.layers)
                    placed += try_tree(forest, layer, threshold, x, z, x_a, x_b, receiver);
            }
        }
    }
    xer << "A forest with a spacing of " << forest.spacing_x << " by " << forest.spacing_z
        << " m stopped after " << kForestMostSteps
        << " rows and grid points; the rest of it is left bare.\n";
    return placed;
}
