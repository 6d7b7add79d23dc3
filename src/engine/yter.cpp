/*
 * Answers what lies under a point in local coordinates: the height, the plane, the surface code
 * and whether it is wet. Each query names a checker, a slot that remembers the last triangle
 * found, so a point still inside that triangle needs no new terrain search. On a miss the tiles of
 * master_region are searched, and where nothing is found the height queries fall back on the
 * planet's sea-level sphere. Surface codes are indices into a table that starts with the built-in
 * rows and grows on request. The cached pointers lead into the tiles, so clear_all_checkers
 * belongs with the deletion of tiles.
 */
#include "engine/yter.h"

#include "assets/receivers.h"
#include "engine/atmosphere.h"
#include "engine/degree.h"
#include "engine/geoid.h"
#include "engine/region.h"
#include "engine/ytest.h"
#include "foundation/alert.h"
#include "foundation/globals.h"

#include <cmath>
#include <cstring>

yter_class yter;

namespace
{

struct named_surface {
    const char* name;
    yter_class::surface_info_t info;
};

// The built-in rows in code order (enum surf_none ...).
const named_surface kDefaults[surf_builtin_count] = {
    {"__none", {1.0f, 0.02f, 4.0f, 0.025f, 0.0f, 0, 1, 1}},
    {"water", {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1, 0, 0}},
    {"concrete", {0.1f, 0.01f, 1.0f, 0.001f, 0.05f, 0, 0, 0}},
    {"asphalt", {0.1f, 0.02f, 1.0f, 0.002f, 0.05f, 0, 0, 0}},
    {"grass", {0.2f, 0.02f, 1.0f, 0.003f, 0.0f, 0, 1, 0}},
    {"dirt", {0.3f, 0.03f, 2.0f, 0.004f, 0.0f, 0, 1, 1}},
    {"gravel", {0.4f, 0.03f, 4.0f, 0.005f, 0.0f, 0, 1, 1}},
    {"lakebed", {0.1f, 0.01f, 1.0f, 0.001f, 0.05f, 0, 0, 0}},
    {"snow", {0.2f, 0.03f, 2.0f, 0.002f, 0.0f, 0, 0, 0}},
    {"shoulder", {0.1f, 0.02f, 2.0f, 0.004f, 0.0f, 0, 1, 1}},
    {"blastpad", {0.1f, 0.02f, 2.0f, 0.004f, 0.0f, 0, 1, 0}},
    {"__ground", {1.0f, 0.02f, 4.0f, 0.025f, 0.0f, 0, 1, 0}},
    {"__object", {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0, 0}},
};

// Within this many metres of the loaded region's edge every point is wet.
const float wet_margin = 2500.0f;

// The surface of the simulator's ground type (plg.ground_code) under an
// overridden ground.
int override_surface(int ground_code)
{
    // The codes 160 to 172 are all covered; a code outside them reads as surf_ground.
    switch (ground_code) {
    case 160:
    case 165:
    case 169:
        return surf_asphalt;
    case 161:
    case 166:
    case 170:
        return surf_concrete;
    case 162:
    case 167:
        return surf_grass;
    case 163:
    case 168:
        return surf_dirt;
    case 164:
        return surf_gravel;
    case 171:
    case 172:
        return surf_water;
    default:
        return surf_ground;
    }
}

// n = (p2 - p0) x (p1 - p0) scaled to unit length, in the precision T; the
// zero vector when the points are in line. Up for a positively wound
// triangle (ytest.h).
template <class T> void tri_normal(const float* p0, const float* p1, const float* p2, T* n)
{
    // Coordinates are converted to T before the subtraction, so the double version loses nothing
    // here. With p0 = (0,0,0), p1 = (1,0,0) and p2 = (0,0,1) the edges are a = (0,0,1) and b =
    // (1,0,0), and n becomes (0,1,0), straight up.
    const T ax = (T)p2[0] - (T)p0[0], ay = (T)p2[1] - (T)p0[1], az = (T)p2[2] - (T)p0[2];
    const T bx = (T)p1[0] - (T)p0[0], by = (T)p1[1] - (T)p0[1], bz = (T)p1[2] - (T)p0[2];
    n[0] = ay * bz - az * by;
    n[1] = az * bx - ax * bz;
    n[2] = ax * by - ay * bx;
    const T len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Dividing by a zero length would turn the normal into NaNs; left at zero, it makes
    // plane_height return the vertex's own height.
    if (len == 0) return;
    n[0] /= len;
    n[1] /= len;
    n[2] /= len;
}

// The height at (x, z) of the plane through p with normal n; p's own height
// when the plane is vertical or n is zero.
template <class T> T plane_height(const float* p, const T* n, T x, T z)
{
    if (n[1] == 0) return (T)p[1];
    // The plane equation solved for y; the length of n cancels out. With p = (0,10,0), n =
    // (-0.6,0.8,0) and x = 4, the height is 10 + (-0.6 * -4) / 0.8 = 13.
    return (T)p[1] + (n[0] * ((T)p[0] - x) + n[2] * ((T)p[2] - z)) / n[1];
}

// The local height of the point of the planet's sea-level sphere at the
// latitude and longitude of (x, 0, z): 0 at the reference point, about
// -(x^2 + z^2) / 2R away from it.
float sea_level(float x, float z)
{
    // The point is expressed from the planet's centre: p runs along the polar axis and q towards
    // the reference meridian in the equator's plane. Doubles are needed because planet-sized
    // values are subtracted below: near 6,000,000 a float moves in steps of 0.5.
    const double r_p = atmo.radius, s = geoid.sin_lat, c = geoid.cos_lat;
    const double q = z * s + r_p * c, p = r_p * s - z * c;
    const double r = std::sqrt((double)x * x + p * p + q * q);
    if (r == 0) return 0; // a planet of radius 0
    const double lat = std::asin(p / r), lon = std::atan2((double)x, q);
    // The sphere point minus the reference point, projected on the reference point's up direction
    // (s, c). With a radius of 6,371,000 and x = 10,000, z = 0 the result is about -7.8.
    return (float)(s * (r_p * std::sin(lat) - r_p * s) +
                   c * (r_p * std::cos(lat) * std::cos(lon) - r_p * c));
}

void set3(float* v, float a, float b, float c)
{
    v[0] = a;
    v[1] = b;
    v[2] = c;
}

// Visitor for for_tris_at: returning 1 ends the walk at the first triangle, where consider_object
// returns 0 to see them all.
int take_first(REN_ytest_tri* t, void* ref)
{
    *static_cast<REN_ytest_tri**>(ref) = t;
    return 1;
}

// The object stage's choice: the highest layer, and of one layer the highest
// triangle, the later of equal ones. Carries over from tile to tile.
struct object_pick {
    float x, z;
    int best_layer;
    float best_height;
    REN_ytest_tri* taken; // in the tile being walked
};

int consider_object(REN_ytest_tri* t, void* ref)
{
    object_pick* o = static_cast<object_pick*>(ref);
    // surf_layer packs two numbers: the layer in the upper 16 bits and the surface code in the
    // lower 16. 0x00030002 is layer 3 with code 2, concrete.
    const int layer = (int)(t->surf_layer >> 16);
    // A lower layer loses whatever its height, so its height need not be worked out. A layer 2
    // triangle at 5 beats a layer 1 triangle at 50.
    if (layer < o->best_layer) return 0;
    const float h = y_from_tri_vec(t->pts, t->pts + 3, t->pts + 6, o->x, o->z);
    if (layer > o->best_layer || h >= o->best_height) {
        o->best_layer = layer;
        o->best_height = h;
        o->taken = t;
    }
    return 0;
}

// The hooks take plain functions, so these two wrappers pass the call on to the global yter; slot
// is used as the checker and its cached triangle is replaced like any other.
float builders_ground(float x, float z, int slot, float* point, float* normal)
{
    return yter.ret_ter_y_hs(x, z, slot, point, normal);
}

int builders_surface(const std::string& name, int default_code)
{
    return yter.make_surface_code_from_name(name, default_code);
}

} // namespace

bool yter_class::surface_info_t::operator==(const surface_info_t& o) const
{
    // Floats are compared exactly, so two records that differ in the last digit get separate
    // codes.
    return bump_freq1 == o.bump_freq1 && bump_amp1 == o.bump_amp1 && bump_freq2 == o.bump_freq2 &&
           bump_amp2 == o.bump_amp2 && param5 == o.param5 && is_wet == o.is_wet &&
           flag1 == o.flag1 && flag2 == o.flag2;
}

yter_class::yter_class()
{
    // A null found_pt0 marks a checker's cache as empty, so every checker starts with a search.
    memset(found_deg, 0, sizeof(found_deg));
    memset(surface_for_find, 0, sizeof(surface_for_find));
    memset(found_surface, 0, sizeof(found_surface));
    memset(found_pt0, 0, sizeof(found_pt0));
    memset(found_pt1, 0, sizeof(found_pt1));
    memset(found_pt2, 0, sizeof(found_pt2));
    // Names and records are filled in step, so the index of a name is also its surface code.
    // Records added later by make_surface_code get no name and cannot be found by one.
    for (const named_surface& d : kDefaults) {
        surface_names.push_back(d.name);
        surfaces.push_back(d.info);
    }
}

yter_class::~yter_class() = default;

// [SECTION] Surface table

int yter_class::make_surface_code(float bump_freq1, float bump_amp1, float bump_freq2,
                                  float bump_amp2, float param5, int flag1, int flag2)
{
    // is_wet is fixed at 0, so a code made from parameters is dry unless its row says otherwise,
    // and the water row can't be matched.
    const surface_info_t want = {bump_freq1, bump_amp1, bump_freq2, bump_amp2,
                                 param5,     0,         flag1,      flag2};
    // The first equal row wins: the lakebed values are the same as the concrete ones, so asking
    // for them returns 2, concrete, and not 7.
    for (size_t i = 0; i < surfaces.size(); ++i)
        if (surfaces[i] == want) return (int)i;
    surfaces.push_back(want);
    return (int)surfaces.size() - 1;
}

int yter_class::make_surface_code_from_name(const std::string& name, int default_code) const
{
    if (name.empty()) return default_code;
    for (size_t i = 0; i < surface_names.size(); ++i)
        if (surface_names[i] == name) return (int)i;
    return default_code;
}

const yter_class::surface_info_t* yter_class::surface(int code) const
{
    // A triangle carries 16 bits that a loader filled; a code the table
    // never gave reads as no record rather than past the table's end.
    return code >= 0 && (size_t)code < surfaces.size() ? &surfaces[(size_t)code] : nullptr;
}

// [SECTION] Searches

bool yter_class::cache_holds(int checker, float x, float z) const
{
    // The three pointers are set together, so testing the first one is enough. They may belong to
    // a terrain or an object triangle, since both searches fill the same slots.
    return found_pt0[checker] &&
           REN_ytest_inside_pts(found_pt0[checker], found_pt1[checker], found_pt2[checker], x, z);
}

// The first terrain triangle under (x, z): tiles in the region's order, each
// tree root first along the point's path.
bool yter_class::find_terrain(int checker, float x, float z)
{
    for (REN_degree* d : master_region.degrees) {
        if (!d) continue;
        REN_ytest_tri* t = nullptr;
        // Tiles are not looked up by degree: each tree is asked in list order until one has a
        // triangle under the point.
        d->terrain_tree.for_tris_at(x, z, take_first, &t);
        if (!t) continue;
        found_deg[checker] = d;
        found_pt0[checker] = t->pts;
        found_pt1[checker] = t->pts + 3;
        found_pt2[checker] = t->pts + 6;
        found_surface[checker] = (int)(t->surf_layer & 0xffff);
        return true;
    }
    return false;
}

bool yter_class::find_objects(int checker, float x, float z)
{
    // Starting at layer 0 with a height far below any ground lets the first triangle of layer 0
    // win on height alone.
    object_pick o = {x, z, 0, -9.9e9f, nullptr};
    bool any = false;
    for (REN_degree* d : master_region.degrees) {
        if (!d) continue;
        // Only the pick of the current tile is reset. The best layer and height stay, so a later
        // tile replaces the found triangle only if it beats or equals the earlier ones, and
        // found_deg stays the tile that holds the winner.
        o.taken = nullptr;
        d->hard_tree.for_tris_at(x, z, consider_object, &o);
        if (!o.taken) continue;
        any = true;
        found_deg[checker] = d;
        found_pt0[checker] = o.taken->pts;
        found_pt1[checker] = o.taken->pts + 3;
        found_pt2[checker] = o.taken->pts + 6;
        found_surface[checker] = (int)(o.taken->surf_layer & 0xffff);
    }
    return any;
}

// [SECTION] Height queries

float yter_class::ret_ter_y_hs(float x, float z, int checker)
{
    // find_terrain runs only when the cached triangle doesn't hold the point, and refills the
    // cache as a side effect. Both steps below work in doubles, so the result can differ in the
    // last digits from the overload that returns a float normal.
    if (cache_holds(checker, x, z) || find_terrain(checker, x, z)) {
        double n[3];
        tri_normal(found_pt0[checker], found_pt1[checker], found_pt2[checker], n);
        return (float)plane_height<double>(found_pt0[checker], n, x, z);
    }
    // Empties the cache after a miss, which also makes did_find_succeed_in_found_deg answer 0 for
    // this checker.
    found_pt0[checker] = nullptr;
    return sea_level(x, z);
}

// The found triangle's first vertex and unit normal, as floats.
static void write_found(const float* p0, const float* p1, const float* p2, float* out_point,
                        float* out_normal)
{
    double n[3] = {0, 0, 0};
    tri_normal(p0, p1, p2, n);
    set3(out_point, p0[0], p0[1], p0[2]);
    set3(out_normal, (float)n[0], (float)n[1], (float)n[2]);
}

float yter_class::ret_ter_y_hs(float x, float z, int checker, float* out_point, float* out_normal)
{
    if (cache_holds(checker, x, z) || find_terrain(checker, x, z)) {
        write_found(found_pt0[checker], found_pt1[checker], found_pt2[checker], out_point,
                    out_normal);
    } else {
        found_pt0[checker] = nullptr;
        set3(out_point, x, sea_level(x, z), z);
        set3(out_normal, 0, 1, 0);
    }
    return plane_height<float>(out_point, out_normal, x, z);
}

float yter_class::ret_ter_y_full(int, float x, float z, int checker, float* out_point,
                                 float* out_normal, float* out_vec)
{
    // Accepts the aircraft's checker and those from yter_checker_first_other up to
    // yter_checker_count - 1, ahead of the first use of checker as an index.
    if (checker != yter_checker_plane &&
        (checker < yter_checker_first_other || checker >= yter_checker_count))
        MACIBM_alert(0, "Full check for something other than an airplane!",
                     "We access the airplane index in this proc to decide ground texture!",
                     "So this check seems a little flaky...", "", ALERT_fatal);
    // The answer for a point with nothing under it: a level plane at sea level and a zero vector.
    // The branches below overwrite what they know better.
    set3(out_point, x, sea_level(x, z), z);
    set3(out_normal, 0, 1, 0);
    set3(out_vec, 0, 0, 0);
    // The override comes before all searches. Objects are searched before the cache is asked,
    // because a cached terrain triangle under the same point would otherwise hide an object
    // standing on it.
    if (scn.ground_override) {
        surface_for_find[checker] = override_surface(plg.ground_code);
        // The sizes come from the scn fields, so the caller's arrays must have room for as many
        // floats as those.
        memcpy(out_point, scn.override_point, sizeof(scn.override_point));
        memcpy(out_normal, scn.override_normal, sizeof(scn.override_normal));
        memcpy(out_vec, scn.override_vec, sizeof(scn.override_vec));
    } else if ((!master_region.degrees.empty() && find_objects(checker, x, z)) ||
               cache_holds(checker, x, z) || find_terrain(checker, x, z)) {
        surface_for_find[checker] = found_surface[checker];
        write_found(found_pt0[checker], found_pt1[checker], found_pt2[checker], out_point,
                    out_normal);
    } else {
        surface_for_find[checker] = surf_none;
    }
    float h = plane_height<float>(out_point, out_normal, x, z);
    // Adds two waves of roughness, each a cosine along z plus a sine along x, so the offset stays
    // within 2 * (amp1 + amp2): for grass 2 * (0.02 + 0.003) = 0.046. Water has zero amplitudes
    // and stays flat. The returned height alone is changed; out_point and out_normal still
    // describe the smooth plane.
    if (const surface_info_t* s = surface(surface_for_find[checker])) {
        if (s->bump_amp1 != 0)
            h += s->bump_amp1 * cosf(z * s->bump_freq1) + s->bump_amp1 * sinf(x * s->bump_freq1);
        if (s->bump_amp2 != 0)
            h += s->bump_amp2 * cosf(z * s->bump_freq2) + s->bump_amp2 * sinf(x * s->bump_freq2);
    }
    return h;
}

float yter_class::ret_ter_y_full(int unused, float x, float z, int checker)
{
    float point[3], normal[3], vec[3];
    return ret_ter_y_full(unused, x, z, checker, point, normal, vec);
}

int yter_class::terrain_is_wet(float x, float z, int checker)
{
    // Points near or beyond the region's edge are answered without a search, so the checker's
    // cached triangle is left as it was.
    if (x < geoid.x_min + wet_margin || x > geoid.x_max - wet_margin ||
        z < geoid.z_min + wet_margin || z > geoid.z_max - wet_margin)
        return 1;
    if (cache_holds(checker, x, z) || find_terrain(checker, x, z)) {
        // A code outside the table counts as dry, while a point with no triangle at all counts as
        // wet.
        const surface_info_t* s = surface(found_surface[checker]);
        return s ? s->is_wet : 0;
    }
    return 1;
}

int yter_class::did_find_succeed_in_found_deg(int checker) const
{
    // found_deg keeps its old tile after a miss, so found_pt0 is tested first to tell whether that
    // tile still applies.
    return found_pt0[checker] && found_deg[checker] && found_deg[checker]->has_scenery ? 1 : 0;
}

void yter_class::clear_all_checkers()
{
    // Must run before a checker is used again after tiles were deleted, since testing a cached
    // triangle would read freed memory. The surface codes can stay, being plain numbers.
    memset(found_deg, 0, sizeof(found_deg));
    memset(found_pt0, 0, sizeof(found_pt0));
    memset(found_pt1, 0, sizeof(found_pt1));
    memset(found_pt2, 0, sizeof(found_pt2));
}

float y_from_tri_vec(const float* p0, const float* p1, const float* p2, float x, float z)
{
    // Works in floats throughout and touches no checker, so the object search can call it for each
    // candidate triangle.
    float n[3];
    tri_normal(p0, p1, p2, n);
    return plane_height<float>(p0, n, x, z);
}

void yter_install_hooks()
{
    REN_terrain_height_hook = builders_ground;
    REN_surface_code_hook = builders_surface;
}
