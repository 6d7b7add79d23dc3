// ENV tiles' objects and road networks: object records become placements of
// the degree, segment lists a road network whose chains are draped over the
// grid store, and find_local_y gives the grid's height at a local point.
#include "scenery/env_load.h"

#include "scenery/dsf_load.h"

#include "assets/obj_model.h"
#include "engine/atmosphere.h"
#include "engine/degree.h"
#include "engine/geoid.h"
#include "foundation/alert.h"
#include "foundation/paths.h"
#include "packages/resource_locate.h"
#include "packages/scenery_errors.h"
#include "packages/scenery_packages.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>

// ENV_read_segments hands out ids from 1, so the initial 0 equals none of them.
int last_node_id = 0;
float last_xyz[3] = {};

namespace
{

const double pi = 3.14159265358979323846;
const char* const legacy_roads = "lib/legacy/roads.net";
const int road_resource_kind = 4;
const int draped_list = 3;          // points every 500 m; the other lists at grid edges
const float drape_spacing = 500.0f; // metres
const float min_gap_sq = 1.0f;      // square metres from either end

// The previous segment point, kept over lists and reads.
float prev_xyz[3] = {};
int prev_cell[2] = {};

// Vertex (i, j) of the grid store as x, height, z. Nothing is range-checked here, so callers clamp
// i to 0 .. imax and j to 0 .. jmax first.
const float* V(int i, int j)
{
    return plane_xyz7[env_index(i, j)];
}

// Whether (x, z) lies in the triangle a, b, c: on the inner side of each
// edge, taken in order; an edge of zero length fails, unless border says it
// lies on the tile's border.
bool in_triangle(float x, float z, const float* a, const float* b, const float* c,
                 const bool border[3])
{
    // Repeating a at the end makes k = 2 test the closing edge c -> a.
    const float* p[4] = {a, b, c, a};
    for (int k = 0; k < 3; ++k) {
        if (border && border[k]) continue;
        const float* p1 = p[k];
        const float* p2 = p[k + 1];
        if (p1[0] == p2[0] && p1[2] == p2[2]) return false;
        // The sign holds for corners in the order SW, NW, SE, with z falling northwards. For the
        // edge (0, 0) -> (0, -1), x = 0.25 gives -0.25 and stays, while x = -0.25 gives 0.25 and
        // fails. A point exactly on an edge gives 0 and counts as inside.
        if ((p2[2] - p1[2]) * (x - p1[0]) - (p2[0] - p1[0]) * (z - p1[2]) > 0) return false;
    }
    return true;
}

// Height of the plane through a, b, c at (x, z); corner when it is upright.
float plane_y(float x, float z, const float* a, const float* b, const float* c, const float* corner)
{
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                         u[0] * v[1] - u[1] * v[0]};
    if (n[1] == 0) return corner[1];
    const double y = a[1] - (n[0] * (x - a[0]) + n[2] * (z - a[2])) / n[1];
    // Checked while still a double: a nearly upright triangle can give a height no float can hold,
    // and the cast below needs one in range.
    if (!std::isfinite(y) || std::fabs(y) > FLT_MAX) return 0.0f;
    return (float)y;
}

bool in_rects(const std::vector<float>& rects, double lon, double lat)
{
    // Four floats a rectangle: west, south, east, north, with the borders included. An incomplete
    // group at the end is ignored.
    for (size_t r = 0; r + 3 < rects.size(); r += 4)
        if (rects[r] <= lon && lon <= rects[r + 2] && rects[r + 1] <= lat && lat <= rects[r + 3])
            return true;
    return false;
}

const char* building_for(float heading)
{
    if (heading < 150) return "lib/legacy/small_building.obj";
    if (heading < 200) return "lib/legacy/big_building1.obj";
    if (heading < 250) return "lib/legacy/big_building2.obj";
    if (heading < 300) return "lib/legacy/big_building3.obj";
    return "lib/legacy/big_building4.obj";
}

// Cuts v down to a whole index in 0 .. hi, hi included. The negated test also sends NaN to 0, and
// both limits come before the cast so that it can't overflow.
int clamp_index(double v, int hi)
{
    if (!(v > 0)) return 0;
    if (v > hi) return hi;
    return (int)v;
}

// The shape points of the segment P -> Q of list, P's cell hint pi, pj and
// Q's qi, qj, keyed by their squared horizontal distance from P.
void drape(int list, const float* P, const float* Q, int pi_, int pj, int qi, int qj,
           std::map<float, std::vector<float>>& out)
{
    const int imax = file_imax[atmo.planet == 1 ? 1 : 0];
    const int jmax = file_jmax[atmo.planet == 1 ? 1 : 0];
    auto add = [&](float x, float y, float z) {
        const float dp = (x - P[0]) * (x - P[0]) + (z - P[2]) * (z - P[2]);
        const float dq = (x - Q[0]) * (x - Q[0]) + (z - Q[2]) * (z - Q[2]);
        // Points within a metre of either end are dropped. emplace keeps the first point of a
        // given distance, so a crossing found twice with the same key is stored once.
        if (dp > min_gap_sq && dq > min_gap_sq) out.emplace(dp, std::vector<float>{x, y, z});
    };
    if (list == draped_list) {
        const float d = std::sqrt((Q[0] - P[0]) * (Q[0] - P[0]) + (Q[2] - P[2]) * (Q[2] - P[2]));
        // Rounded to the nearest count of pieces: 1300 m gives 3 pieces and points at about 433
        // and 867 m. Below 750 m n is at most 1 and no point is added.
        const int n = (int)(d / drape_spacing + 0.5f);
        // Each lookup leaves its cell in i and j, so the next one starts its search close by.
        int i = pi_, j = pj;
        for (int m = 1; m < n; ++m) {
            const float f = (float)m / (float)n;
            float x = P[0] + f * (Q[0] - P[0]), z = P[2] + f * (Q[2] - P[2]);
            // Rounding in the interpolation could put a point just beyond an end; this holds it
            // within the box of P and Q.
            x = std::min(std::max(x, std::min(P[0], Q[0])), std::max(P[0], Q[0]));
            z = std::min(std::max(z, std::min(P[2], Q[2])), std::max(P[2], Q[2]));
            add(x, find_local_y(x, z, &i, &j), z);
        }
        return;
    }
    const double dx = Q[0] - P[0], dz = Q[2] - P[2];
    // Visits the rectangle of cells spanned by the two hints, whichever way the segment runs.
    for (int vi = std::min(pi_, qi); vi <= std::max(pi_, qi); ++vi)
        for (int vj = std::min(pj, qj); vj <= std::max(pj, qj); ++vj) {
            const int ci = std::min(std::max(vi, 0), imax), cj = std::min(std::max(vj, 0), jmax);
            const int ends[3][2] = {{ci, std::min(cj + 1, jmax)},
                                    {std::min(ci + 1, imax), std::min(cj + 1, jmax)},
                                    {std::min(ci + 1, imax), cj}};
            const float* A = V(ci, cj);
            for (const auto& end : ends) {
                const float* B = V(end[0], end[1]);
                const double ex = B[0] - A[0], ez = B[2] - A[2];
                const double den = dx * ez - dz * ex;
                // This also skips the zero-length edges that arise at the last column or row,
                // where clamping makes B the same vertex as A.
                if (den == 0) continue; // parallel
                const double ax = A[0] - P[0], az = A[2] - P[2];
                // Solves P + t * (Q - P) = A + u * (B - A). With P (0, 0), Q (100, 0), A (40, -10)
                // and B (40, 30), den is 4000, t 0.4 and u 0.25; heights of 200 at A and 240 at B
                // then give 210.
                const double t = (ax * ez - az * ex) / den;
                const double u = (ax * dz - az * dx) / den;
                // The ends of the segment are left out, but the ends of the grid edge count, so a
                // road through a vertex still gets its point. Written as a negation so that NaN is
                // skipped too.
                if (!(t > 0 && t < 1 && u >= 0 && u <= 1)) continue;
                add((float)(P[0] + t * dx), (float)(A[1] + u * (B[1] - A[1])),
                    (float)(P[2] + t * dz));
            }
        }
}

} // namespace

// Tries the hinted cell, then walks to the point and tests the cells around the one reached. The
// cell used goes back through pi_ and pj, ready to be the hint for a nearby point.
float find_local_y(float x, float z, int* pi_, int* pj)
{
    const int imax = file_imax[atmo.planet == 1 ? 1 : 0];
    const int jmax = file_jmax[atmo.planet == 1 ? 1 : 0];
    // Limited to imax - 1 and jmax - 1, the last cells, because the corners at i + 1 and j + 1 are
    // read too.
    int i = std::min(std::max(*pi_, 0), imax - 1);
    int j = std::min(std::max(*pj, 0), jmax - 1);
    auto result = [&](int ci, int cj, bool second) {
        *pi_ = ci;
        *pj = cj;
        // Each cell is split along its NW-SE diagonal; second picks the half that holds NE.
        const float *sw = V(ci, cj), *nw = V(ci, cj + 1), *ne = V(ci + 1, cj + 1),
                    *se = V(ci + 1, cj);
        return second ? plane_y(x, z, nw, ne, se, ne) : plane_y(x, z, sw, nw, se, sw);
    };
    if (in_triangle(x, z, V(i, j), V(i, j + 1), V(i + 1, j), nullptr)) return result(i, j, false);
    if (in_triangle(x, z, V(i, j + 1), V(i + 1, j + 1), V(i + 1, j), nullptr))
        return result(i, j, true);

    // The walk, in passes, until a pass would start where the one two
    // before started (settled, or swinging between two cells); at most one
    // pass per column and row.
    int start[2][2] = {{-1, -1}, {-1, -1}};
    // Columns and rows are searched in turn, and repeated because a vertex's x may depend on j and
    // its z on i.
    for (int pass = 0; pass < imax + jmax; ++pass) {
        if (pass >= 2 && start[pass % 2][0] == i && start[pass % 2][1] == j) break;
        start[pass % 2][0] = i;
        start[pass % 2][1] = j;
        // Overshoots, then steps back. With columns at x 0, 100, 200, 300 and a point at 150, i
        // climbs to 2 and returns to 1. A point exactly on a column ends in the cell west of it.
        while (V(i, j)[0] <= x && i < imax - 1)
            ++i;
        while (V(i, j)[0] >= x && i > 0)
            --i;
        // The row steps compare the other way round, since z falls as j rises.
        while (V(i, j)[2] >= z && j < jmax - 1)
            ++j;
        while (V(i, j)[2] <= z && j > 0)
            --j;
    }
    // The walk compares SW corners alone, so with slanted edges the point may lie in a
    // neighbouring cell.
    for (int ci = std::max(i - 1, 0); ci <= std::min(i + 1, imax - 1); ++ci)
        for (int cj = std::max(j - 1, 0); cj <= std::min(j + 1, jmax - 1); ++cj) {
            // Flags follow the edge order of the calls below: west, diagonal, south here, then
            // north, east, diagonal. Skipping a border edge lets a point just outside the tile
            // take the height of the border triangle's extended plane.
            const bool t1[3] = {ci == 0, false, cj == 0};
            const bool t2[3] = {cj == jmax - 1, ci == imax - 1, false};
            if (in_triangle(x, z, V(ci, cj), V(ci, cj + 1), V(ci + 1, cj), t1))
                return result(ci, cj, false);
            if (in_triangle(x, z, V(ci, cj + 1), V(ci + 1, cj + 1), V(ci + 1, cj), t2))
                return result(ci, cj, true);
        }
    // No triangle matched: the plane of the reached cell's SW half is extended to the point.
    return result(i, j, false);
}

RoadChain_t* segment_junction(REN_degree* degree, float x, float z, int* i, int* j, int start,
                              int id, int list)
{
    // Returns before the previous junction or the caller's cell is changed.
    if (list < 0 || list >= env_max_lists || kRoadTranslations[list] == -1) return nullptr;
    const float y = find_local_y(x, z, i, j);
    const float xyz[3] = {x, y, z};
    RoadChain_t* chain = nullptr;
    // A repeated id would join a junction to itself. The point still becomes the previous junction
    // below, even when no chain is made.
    if (!start && id != last_node_id)
        chain = degree->roads.AddSimpleSegment(kRoadTranslations[list], last_node_id, id, last_xyz,
                                               xyz, true);
    std::copy(xyz, xyz + 3, last_xyz);
    last_node_id = id;
    return chain;
}

void ENV_place_objects(const ENV_tile& t, REN_degree* degree, const std::string& package)
{
    // Counts the objects that are not excluded, with or without a model, so an exclusion shifts
    // the seeds of those after it.
    int seed = 0;
    const double ref_lon = geoid.lon_rad * 180.0 / pi;
    for (const ENV_object& o : t.objects) {
        // Headings are true north at the object; turned to the reference
        // point's meridian.
        const float heading = (float)(o.heading + (ref_lon - o.lon) * std::sin(o.lat * pi / 180.0));
        if (in_rects(degree->exclusions[excl_obj], o.lon, o.lat)) continue;
        obj_mod_struct* model = nullptr;
        const char* lib = nullptr;
        switch (o.type) {
        case 2:
            lib = building_for(heading);
            break;
        case 3:
            lib = "lib/legacy/radio_tower.obj";
            break;
        case 5:
        case 6:
            lib = "lib/legacy/smoke_stack.obj";
            break;
        case 8:
            // The name comes from the tile and becomes part of a path, hence the check; a refused
            // name leaves model null and the object is not placed.
            if (!o.name.empty() && data_path_allowed(o.name))
                model = build_obs(package + "custom objects/" + o.name + ".obj", 0, 0, 0);
            break;
        default:
            break;
        }
        if (lib) model = build_obs_lib_region(t.lon, t.lat, lib, seed);
        ++seed;
        if (model)
            degree->object_bins[degree->bin_index(o.lon, o.lat)].push_back(
                {model, (double)o.lat, (double)o.lon, heading});
    }
}

void ENV_read_segments(const ENV_tile& t, REN_degree* degree)
{
    // Points with the same key share an id across all lists of the tile, which is how roads meet
    // at a junction. A negative key gets an id of its own.
    std::map<long long, int> ids;
    int next_id = 1;
    const double W = geoid.lon_wes, S = geoid.lat_sou;
    for (int k = 0; k < (int)t.lists.size(); ++k) {
        bool start = true;
        for (const ENV_point& pt : t.lists[(size_t)k]) {
            // The vertex at or south-west of the point: with imax 100, a point 0.257 degrees east
            // of W gets column 25.
            const int gi = clamp_index(t.imax * (pt.lon - W), t.imax);
            const int gj = clamp_index(t.jmax * (pt.lat - S), t.jmax);
            double p[3];
            // This vertex height serves the conversion to local x and z; segment_junction takes
            // the junction's own height from the grid.
            DSF_LonLatToLocal(pt.lon, pt.lat, plane_xyz7[env_index(gi, gj)][1], p);
            const float xyz[3] = {(float)p[0], (float)p[1], (float)p[2]};
            int id;
            if (pt.key >= 0) {
                auto it = ids.find(pt.key);
                id = it != ids.end() ? it->second : (ids[pt.key] = next_id++);
            } else {
                id = next_id++;
            }
            const bool excluded = in_rects(degree->exclusions[excl_net], pt.lon, pt.lat);
            // Copied before prev_xyz and prev_cell are overwritten, because drape needs both ends.
            // cell starts as the previous cell, the hint for the search.
            const float P[3] = {prev_xyz[0], prev_xyz[1], prev_xyz[2]};
            const int pcell[2] = {prev_cell[0], prev_cell[1]};
            int cell[2] = {prev_cell[0], prev_cell[1]};
            if (!excluded) {
                RoadChain_t* chain =
                    segment_junction(degree, xyz[0], xyz[2], &cell[0], &cell[1], start, id, k);
                // A chain that already has shape points keeps them and gets no second set.
                if (chain && chain->shape_points.empty()) {
                    std::map<float, std::vector<float>> shape;
                    drape(k, P, xyz, pcell[0], pcell[1], cell[0], cell[1], shape);
                    // The map is sorted by distance from P, so the points are added in order along
                    // the segment.
                    for (const auto& sp : shape)
                        degree->roads.AddShapePoint(chain, 1, sp.second.data());
                }
            }
            std::copy(xyz, xyz + 3, prev_xyz);
            prev_cell[0] = cell[0];
            prev_cell[1] = cell[1];
            // An excluded point breaks the chain: the next accepted point starts a new one instead
            // of bridging the gap.
            if (pt.last || excluded)
                start = true;
            else
                start = false;
        }
    }
}

void ENV_finish_roads(REN_degree* degree, int lat, int lon)
{
    std::string path;
    const int used = DSF_UseResourcePrimary(
        lon, lat, road_resource_kind, legacy_roads, "", true, 0, "Could not load network def!",
        [degree, lon, lat](const std::string& file) {
            return degree->road_defs.ReadFromDef(lon, lat, file.c_str()) != 0;
        },
        &path);
    // Zero means no definition was found, a negative value that one was found but not read. Either
    // way the chains stay unprocessed.
    if (used == 0) {
        MACIBM_alert(0, "Could not locate network defs", "", "", legacy_roads, ALERT_fatal);
        return;
    }
    if (used < 0) {
        MACIBM_alert(0, "Could not load network def!", "", "", path, ALERT_fatal);
        return;
    }
    const float* b = degree->box;
    // The degree's box is widened by 100 on each side.
    degree->roads.ProcessChains(true, b[0] - 100, b[1] + 100, b[4] - 100, b[5] + 100);
}
