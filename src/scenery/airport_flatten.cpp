#include "scenery/airport_flatten.h"

#include "scenery/dsf_load.h"

#include "airports/apt_layout.h"
#include "airports/apt_records.h"
#include "engine/geoid.h"

#include <cmath>

airport_flatten_t apt_flatten;

namespace
{

const float box_margin = 500.0f; // metres added on every side of an airport's box
const float no_box = 9.9e9f;

// Airport kinds that own no cells: seaplane bases and heliports.
int owns_cells(int kind)
{
    return kind != 16 && kind != 17 && kind != 20;
}

// The grid column (or row) of a local coordinate, with half the count as
// the index of the cells about 0; -1 or count when it lies outside (also for
// a value too large for an int, and NaN).
int grid_index(float v, int half, int count)
{
    const double t = std::trunc((double)v * 0.002);
    if (!(t >= -half)) return -1;
    if (!(t < count - half)) return count;
    return (int)t + half;
}

// Grows box k to hold x, z; a NaN corner leaves it as it was.
void grow(int k, float x, float z)
{
    airport_flatten_t& f = apt_flatten;
    if (x < f.apt_lo_x[k]) f.apt_lo_x[k] = x;
    if (x > f.apt_hi_x[k]) f.apt_hi_x[k] = x;
    if (z < f.apt_lo_z[k]) f.apt_lo_z[k] = z;
    if (z > f.apt_hi_z[k]) f.apt_hi_z[k] = z;
}

void grow_corners(int k, const float c[4][3])
{
    for (int i = 0; i < 4; ++i)
        grow(k, c[i][0], c[i][2]);
}

// The nodes of a pavement chain: two doubles (lat, lon) each, two more for
// a node with a control point. A chain whose flags ask for more values than
// it holds stops at the last whole node.
void grow_pavement(int k, const vec_new_taxi_struct& p, float ele)
{
    size_t at = 0;
    for (size_t n = 0; n < p.node_flags.size(); ++n) {
        const int pairs = (p.node_flags[n] & apt_node_bezier) ? 2 : 1;
        if (p.coords.size() - at < (size_t)(2 * pairs)) return;
        for (int i = 0; i < pairs; ++i, at += 2) {
            double local[3];
            DSF_LonLatToLocal(p.coords[at + 1], p.coords[at], ele, local);
            grow(k, (float)local[0], (float)local[2]);
        }
    }
}

void setup()
{
    airport_flatten_t& f = apt_flatten;
    f.apt_lo_x.clear();
    f.apt_hi_x.clear();
    f.apt_lo_z.clear();
    f.apt_hi_z.clear();
    f.apt_elev.clear();
    // Every cell starts unowned, also when an earlier set-up was never
    // cleared: a cell never names a box beyond this set-up's.
    f.apt_on_parcel.assign(flatten_cells, -1);

    for (int k = 0; k < (int)apt_lcl_to_wrl.size(); ++k) {
        const int a = apt_lcl_to_wrl[k];
        f.apt_lo_x.push_back(no_box);
        f.apt_hi_x.push_back(-no_box);
        f.apt_lo_z.push_back(no_box);
        f.apt_hi_z.push_back(-no_box);
        if (a < 0 || a >= (int)vec_apt.size()) {
            f.apt_elev.push_back(0.0f);
            continue;
        }
        const vec_apt_struct& apt = vec_apt[a];
        f.apt_elev.push_back(apt.ele_mtr);

        float c[4][3];
        for (int r = 0; r < (int)apt.rwys.size(); ++r) {
            build_rwy_layout(a, r, 1, c, geoid);
            grow_corners(k, c);
        }
        for (int t = 0; t < (int)apt.old_taxis.size(); ++t) {
            build_taxi_layout(a, t, c, geoid);
            grow_corners(k, c);
        }
        // Linear features (surface 8 without the boundary flag) do not
        // count; boundaries and pavement do.
        for (const vec_new_taxi_struct& p : apt.new_taxis)
            if (p.surface != 8 || p.boundary == 1) grow_pavement(k, p, apt.ele_mtr);

        f.apt_lo_x[k] -= box_margin;
        f.apt_hi_x[k] += box_margin;
        f.apt_lo_z[k] -= box_margin;
        f.apt_hi_z[k] += box_margin;
        if (!owns_cells(apt.kind)) continue;

        // Only cells inside the grid: a box reaching past the grid's east or
        // west edge does not take cells at the other end of the next row.
        const int c0 = grid_index(f.apt_lo_x[k], flatten_cols / 2, flatten_cols);
        const int c1 = grid_index(f.apt_hi_x[k], flatten_cols / 2, flatten_cols);
        const int r0 = grid_index(f.apt_lo_z[k], flatten_rows / 2, flatten_rows);
        const int r1 = grid_index(f.apt_hi_z[k], flatten_rows / 2, flatten_rows);
        for (int col = c0 < 0 ? 0 : c0; col <= c1 && col < flatten_cols; ++col)
            for (int row = r0 < 0 ? 0 : r0; row <= r1 && row < flatten_rows; ++row) {
                int& cell = f.apt_on_parcel[col + row * flatten_cols];
                if (cell == -1 || f.apt_elev[cell] < apt.ele_mtr) cell = k;
            }
    }
}

int query(const float* point, float* elevation)
{
    const airport_flatten_t& f = apt_flatten;
    if (f.apt_on_parcel.size() != (size_t)flatten_cells) return 0;
    const float x = point[0], z = point[2];
    const int cell = flatten_cell(x, z);
    if (cell < 0) return 0;
    const int k = f.apt_on_parcel[cell];
    if (k < 0 || k >= (int)f.apt_elev.size()) return 0;
    if (x < f.apt_lo_x[k] || x > f.apt_hi_x[k] || z < f.apt_lo_z[k] || z > f.apt_hi_z[k]) return 0;
    if (elevation) *elevation = f.apt_elev[k];
    return 1;
}

void clear()
{
    apt_flatten = airport_flatten_t();
}

} // namespace

int flatten_cell(float x, float z)
{
    const int col = grid_index(x, flatten_cols / 2, flatten_cols);
    const int row = grid_index(z, flatten_rows / 2, flatten_rows);
    if (col < 0 || col >= flatten_cols || row < 0 || row >= flatten_rows) return -1;
    return col + row * flatten_cols;
}

int handle_airport(float* point, int mode, float* elevation)
{
    switch (mode) {
    case flatten_setup:
        setup();
        return 0;
    case flatten_query:
        return point ? query(point, elevation) : 0;
    case flatten_clear:
        clear();
        return 0;
    default:
        return 0;
    }
}
