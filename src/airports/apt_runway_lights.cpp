// The lights of one runway: edge lights with their caution-zone and
// displaced-threshold colours, centre-line lights, and at each end the
// threshold and end rows, REIL, the ODALS threshold strobes, touchdown-zone
// lights, the approach light system and the glide-slope units.

#include "airports/apt_runway_lights.h"

#include "airports/apt_app_lights.h"
#include "airports/apt_light_place.h"
#include "airports/apt_records.h"
#include "engine/geoid.h"
#include "foundation/globals.h"
#include "foundation/nav_records.h"

#include <cmath>
#include <cstring>

namespace
{

// Distances of the runway lights, metres (the feet they stand for).
const float edge_spacing = 60.96f;       // 200 ft between edge stations
const float edge_offset = 3.048f;        // 10 ft outside the edges
const float caution_zone = 609.6f;       // the last 2000 ft
const float centre_spacing = 15.24f;     // 50 ft between centre-line lights
const float centre_offset = 0.5f;        // right of the centre line
const float centre_red = 304.8f;         // the last 1000 ft all red
const float centre_alternate = 914.4f;   // the 2000 ft before them red and white
const float threshold_spacing = 3.048f;  // across a threshold row
const float row_setback = 1.0f;          // threshold and end rows stand off the line
const float reil_offset = 12.192f;       // 40 ft outside the edges
const float tdz_spacing = 100 * 0.3048f; // rows every 100 ft
const int tdz_rows = 30;                 // to 3000 ft
const float aim_point = 200.0f;          // the glide-slope units' default aim, past the threshold
const float vasi_bar_distance = 75.0f;

// Approach light kinds with their own meaning here.
const int app_calvert1 = 3;
const int app_calvert2 = 4;
const int app_odals = 12;
// The ODALS threshold strobes flash after the run's 600 to 604.
const float odals_threshold_sequence = 605.0f;

// Glide-slope light kinds placed by a runway end.
const int gls_vasi = 1;
const int gls_papi = 2;
const int gls_shuttle = 5;

// Navaids: the entries before this index are reserved; glide slopes are type 6.
const int nav_first_entry = 6;
const int nav_type_glide_slope = 6;
// A glide slope's name: the airport's code, a blank, the runway's designator.
const int nav_icao_length = 4;
const int nav_designator_start = 5;
const int nav_designator_length = 3;

struct runway_ctx {
    REN_runway_t& rw;
    REN_airport_t& airport;
    flatten_mode_t mode;
    REN_extrude_object* receiver;
    REN_ytest_buckets* terrain;
    REN_ytest_buckets* built;
    float*& cache;

    int splat(int end, float s, float t, float heading, int model, int inset, float parameter = 0)
    {
        float x, z;
        APT_runway_point(rw, end, s, t, x, z);
        return splat_light_inset(x, light_on_surface, z, 0, 0, heading, model, inset, parameter,
                                 receiver, terrain, built, cache);
    }
};

// The number of whole steps in a row of lights, held to the cap (a width
// that isn't a number gives none).
int lights_across(float width)
{
    // The quotient in single precision: 150 ft (45.72 m) makes 15 steps.
    const double n = std::floor(width / threshold_spacing);
    if (!(n >= 0)) return 0;
    return n > threshold_row_max ? threshold_row_max : (int)n;
}

// Wing-bar count of an end's markings.
int wing_bars(int markings)
{
    if (markings == 0) return 0;
    return markings == 1 ? 3 : 4;
}

// The designator a glide slope's name gives: up to three characters from
// position 5, without a blank in the last place.
std::string nav_designator(const std::string& name)
{
    std::string d;
    for (int i = nav_designator_start; i < nav_designator_start + nav_designator_length; ++i) {
        if (i >= (int)name.size() || name[i] == 0) break;
        if (i == nav_designator_start + nav_designator_length - 1 && name[i] == ' ') break;
        d += name[i];
    }
    return d;
}

bool name_starts_with_icao(const std::string& name, const char* icao)
{
    for (int i = 0; i < nav_icao_length && icao[i]; ++i)
        if (i >= (int)name.size() || name[i] != icao[i]) return false;
    return true;
}

// The glide-slope antennas of both ends (0: none).
void find_antennas(const REN_runway_t& rw, const REN_airport_t& airport, int antenna[2])
{
    antenna[0] = antenna[1] = 0;
    if (airport.apt_index < 0 || airport.apt_index >= (int)vec_apt.size()) return;
    const char* icao = vec_apt[airport.apt_index].icao;
    for (int i = nav_first_entry; i < (int)vec_nav.size(); ++i) {
        const vec_nav_struct& nav = vec_nav[i];
        if (!nav.shown || nav.type != nav_type_glide_slope ||
            !name_starts_with_icao(nav.name, icao))
            continue;
        const std::string d = nav_designator(nav.name);
        for (int e = 0; e < 2; ++e)
            if (d == std::string(rw.rwy->name[e], strnlen(rw.rwy->name[e], sizeof rw.rwy->name[e])))
                antenna[e] = i;
    }
}

// Calls at(k, t) for station k = 0, 1, ... of a row along a runway L metres
// long, spacing metres apart from end 0 and short of end 1; t is the
// station's fraction of the length.
template <typename F> void each_station(float spacing, float L, F at)
{
    const float step = spacing / L;
    if (step >= 1) return;
    float t = step;
    for (int k = 0; t < 1 && k < runway_light_station_max; ++k, t += step)
        at(k, t);
}

void edge_lights(runway_ctx& c)
{
    const vec_rwy_struct& r = *c.rw.rwy;
    const float L = c.rw.length, W = c.rw.width, H = c.rw.heading;
    const float D0 = r.disp_thr[0], D1 = r.disp_thr[1];
    each_station(edge_spacing, L, [&](int, float t) {
        const float d0 = t * L, d1 = (1 - t) * L;
        const bool A = d1 < caution_zone && t > 0.5f && r.get_markings(0) >= 2;
        const bool B = d0 < caution_zone && t < 0.5f && r.get_markings(1) >= 2;
        int model = MIRL_ww, inset = MIRL_ww_inset;
        bool turned = false;
        if (d0 < D0 && B) {
            model = MIRL_ry, inset = MIRL_ry_inset;
        } else if (d1 < D1 && A) {
            model = MIRL_ry, inset = MIRL_ry_inset, turned = true;
        } else if (d0 < D0) {
            model = MIRL_rw, inset = MIRL_rw_inset;
        } else if (d1 < D1) {
            model = MIRL_rw, inset = MIRL_rw_inset, turned = true;
        } else if (A) {
            model = MIRL_yw, inset = MIRL_yw_inset;
        } else if (B) {
            model = MIRL_yw, inset = MIRL_yw_inset, turned = true;
        }
        const float heading = turned ? H + 180 : H;
        for (float s : {-edge_offset / W, 1 + edge_offset / W}) {
            if (c.airport.large_airport) {
                c.splat(0, s, t, heading, model, inset);
                continue;
            }
            // Elsewhere an edge light on another runway or on pavement is left out.
            float x, z;
            APT_runway_point(c.rw, 0, s, t, x, z);
            bool on_other = false;
            for (const REN_runway_t& other : c.airport.runways)
                if (&other != &c.rw && APT_inside_quad(other.corners, x, z)) on_other = true;
            if (!on_other) c.splat(0, s, t, heading, model, no_model);
        }
    });
}

void centre_lights(runway_ctx& c)
{
    const vec_rwy_struct& r = *c.rw.rwy;
    const float L = c.rw.length, W = c.rw.width, H = c.rw.heading;
    const float D0 = r.disp_thr[0], D1 = r.disp_thr[1];
    each_station(centre_spacing, L, [&](int k, float t) {
        const float d0 = t * L, d1 = (1 - t) * L;
        const bool odd = k % 2 == 1;
        const bool R0 = d1 < centre_red || (d1 < centre_alternate && odd) || d0 < D0;
        const bool R1 = d0 < centre_red || (d0 < centre_alternate && odd) || d1 < D1;
        int model = RCLS_ww;
        float heading = H;
        if (R0 && R1) {
            model = RCLS_rr;
        } else if (R0) {
            model = RCLS_rw;
        } else if (R1) {
            model = RCLS_rw, heading = H + 180;
        }
        c.splat(0, 0.5f + centre_offset / W, t, heading, model, model);
    });
}

// Threshold row, end row, REIL, ODALS strobes and touchdown-zone lights of
// end e.
void end_lights(runway_ctx& c, int e, float h)
{
    const vec_rwy_struct& r = *c.rw.rwy;
    const float L = c.rw.length, W = c.rw.width;
    const float D = r.disp_thr[e];
    const int K = wing_bars(r.get_markings(e));
    const int app = r.get_app(e);
    const int N = lights_across(W);
    const int large = c.airport.large_airport;
    auto across = [&](int i) { return N == 0 ? 0.5f : (float)i / N; };

    const float t_thr = (D - row_setback) / L;
    const int thr_model = D > 0 ? (large ? thr_g_hi : thr_g) : (large ? thr_gr_hi : thr_gr);
    const int thr_inset = D > 0 ? thr_g_inset : thr_gr_inset;
    int first, last;
    if (app) {
        first = -4, last = N + 4;
    } else if (D > 0) {
        first = -K, last = N + K;
    } else {
        first = -1, last = N + 1;
    }
    for (int i = first; i <= last; ++i) {
        bool lit = true;
        if (!app && D > 0) lit = i < 0 || i > N;
        if (!app && D <= 0) lit = i < K - 1 || i > N + 1 - K;
        if (lit) c.splat(e, across(i), t_thr, h, thr_model, thr_inset);
    }

    if (D > 0)
        for (int i = 0; i <= N; ++i)
            if (i < K || i > N - K)
                c.splat(e, across(i), -row_setback / L, h, large ? thr_rr_hi : thr_rr,
                        thr_rr_inset);

    const float s_left = -reil_offset / W, s_right = 1 + reil_offset / W;
    const int reil = r.get_reil(e);
    if (reil == 1 || reil == 2) {
        const int model = reil == 1 ? REIL_strobe_omni : REIL_strobe_uni;
        c.splat(e, s_left, t_thr, h, model, model);
        c.splat(e, s_right, t_thr, h, model, model);
    }
    if (app == app_odals) {
        c.splat(e, s_left, t_thr, h, ODAL_rabbit, ODAL_rabbit, odals_threshold_sequence);
        c.splat(e, s_right, t_thr, h, ODAL_rabbit, ODAL_rabbit, odals_threshold_sequence);
    }

    if (r.get_tdzl(e)) {
        static const float calvert[6] = {-14.024f, -12.5f, -10.976f, 10.976f, 12.5f, 14.024f};
        static const float other[6] = {-13.2468f, -12.4968f, -11.7468f,
                                       11.7468f,  12.4968f,  13.2468f};
        const float* offsets = app == app_calvert1 || app == app_calvert2 ? calvert : other;
        for (int o = 0; o < 6; ++o)
            for (int k = 1; k <= tdz_rows; ++k)
                c.splat(e, offsets[o] / W + 0.5f, (D + k * tdz_spacing) / L, h, TDZL, TDZL);
    }
}

// The aim fraction of the glide-slope units of end e: abreast of its
// antenna when one is known, else 200 m past the displaced threshold.
float aim_fraction(const runway_ctx& c, int e, int antenna)
{
    const float L = c.rw.length;
    if (!antenna) return (c.rw.rwy->disp_thr[e] + aim_point) / L;
    const vec_nav_struct& nav = vec_nav[antenna];
    double p[3];
    geoid.lle_to_local(nav.lat, nav.lon, nav.ele, p);
    const float(&k)[4][3] = c.rw.corners;
    const int a0 = e ? 2 : 0, a1 = e ? 3 : 1, b0 = e ? 0 : 2, b1 = e ? 1 : 3;
    const double ex = ((double)k[a0][0] + k[a1][0]) / 2, ez = ((double)k[a0][2] + k[a1][2]) / 2;
    const double ox = ((double)k[b0][0] + k[b1][0]) / 2, oz = ((double)k[b0][2] + k[b1][2]) / 2;
    const double dx = ox - ex, dz = oz - ez;
    const double len = std::sqrt(dx * dx + dz * dz);
    // Signed along the runway: an antenna behind the end aims before it.
    const double along = ((p[0] - ex) * dx + (p[2] - ez) * dz) / len;
    return (float)(along / L);
}

void glide_slope_units(runway_ctx& c, int e, float h, int antenna)
{
    const vec_rwy_struct& r = *c.rw.rwy;
    const int kind = r.get_gls(e);
    if (kind != gls_vasi && kind != gls_papi && kind != gls_shuttle) return;
    const float L = c.rw.length, W = c.rw.width;
    const float a = aim_fraction(c, e, antenna);
    const float sigma = r.get_gls_slope(e);
    if (kind == gls_vasi) {
        const float near_t = a - vasi_bar_distance / L, far_t = a + vasi_bar_distance / L;
        c.splat(e, -20 / W, near_t, h, PAPI, PAPI, sigma - 0.5f);
        c.splat(e, -18 / W, near_t, h, PAPI, PAPI, sigma - 0.5f);
        c.splat(e, -20 / W, far_t, h, PAPI, PAPI, sigma + 0.5f);
        c.splat(e, -18 / W, far_t, h, PAPI, PAPI, sigma + 0.5f);
        return;
    }
    const float across[4] = {-34, -26, -18, -10};
    const float papi[4] = {sigma - 0.5f, sigma - 0.2f, sigma + 0.2f, sigma + 0.5f};
    const float shuttle[4] = {19.5f, 19.8f, 20.2f, 20.5f};
    for (int k = 0; k < 4; ++k)
        c.splat(e, across[k] / W, a, h, PAPI, PAPI, kind == gls_papi ? papi[k] : shuttle[k]);
}

} // namespace

void splat_runway_lights(REN_runway_t& rw, REN_airport_t& airport, flatten_mode_t mode,
                         REN_extrude_object* receiver, REN_ytest_buckets* terrain,
                         REN_ytest_buckets* built, float*& cache)
{
    if (!rw.rwy) return;
    runway_ctx c{rw, airport, mode, receiver, terrain, built, cache};
    const vec_rwy_struct& r = *rw.rwy;
    int antenna[2] = {0, 0};
    if (r.get_app(0) || r.get_app(1)) find_antennas(rw, airport, antenna);
    if (r.get_edge()) edge_lights(c);
    if (r.get_rcls()) centre_lights(c);
    for (int e = 0; e < 2; ++e) {
        const float h = e ? rw.heading + 180 : rw.heading;
        end_lights(c, e, h);
        const int app = r.get_app(e);
        if (app > 0 && app < app_light_kind_count && kAppLightTables[app])
            splat_app_lights(&rw, r.disp_thr[e], e, h, kAppLightTables[app], app_light_scale,
                             airport.elevation, mode, receiver, terrain, built, cache);
        glide_slope_units(c, e, h, antenna[e]);
    }
}
