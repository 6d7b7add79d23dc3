/*
 * Turns the latitudes, longitudes and headings that vec_apt holds for runways and old taxiways
 * into corners in local metres, and runway names into end labels. local_point does the projection.
 * centre_layout uses it for strips known by centre, heading and length, while build_rwy_layout
 * itself handles runways known by two end points. get_rwy_end and APT_region_airports build on
 * these corners, so a change of corner order reaches them too. Indexes are used unchecked except
 * in APT_region_airports, which skips those outside vec_apt.
 */
#include "airports/apt_layout.h"

#include "airports/apt_records.h"
#include "engine/atmosphere.h"
#include "engine/geoid.h"
#include "engine/pmap.h"
#include "foundation/globals.h"
#include "foundation/strutil.h"

#include <cmath>

namespace
{

const double pi = 3.14159265358979323846;

// The local point of a latitude and longitude at elevation ele above the
// sphere of the planet radius, about the reference point.
void local_point(double lat, double lon, float ele, const UTL_geoid& ref, float out[3])
{
    const double R = atmo.radius;
    const double r = R + ele;
    // The wrap takes the short way across the 180 degree meridian: longitude 179.9 against a
    // reference of -179.9 gives 359.8, which becomes -0.2 degrees.
    double dlon = lon * pi / 180.0 - ref.lon_rad;
    if (dlon < -pi)
        dlon += 2.0 * pi;
    else if (dlon > pi)
        dlon -= 2.0 * pi;
    const double phi = lat * pi / 180.0;
    // Both differences are taken in double and narrowed to float only at the end, since they
    // subtract lengths of the size of the planet's radius. For the reference point itself at ele
    // 100, a = 100 * cos_lat and b = -100 * sin_lat, which the rotation below turns into y = 100
    // and z = 0.
    const double a = r * std::cos(dlon) * std::cos(phi) - R * ref.cos_lat;
    const double b = -(r * std::sin(phi) - R * ref.sin_lat);
    out[0] = (float)(r * std::sin(dlon) * std::cos(phi));
    out[1] = (float)(ref.cos_lat * a - ref.sin_lat * b);
    out[2] = (float)(ref.cos_lat * b + ref.sin_lat * a);
}

// A rectangle given by its centre, true heading and half length l, with f0
// and f1 the distances of its two ends along the heading (f0 = l + pad of
// end 0, f1 = -(l + pad of end 1)) and h its half width.
void centre_layout(double lat, double lon, float psi, float f0, float f1, float h, float ele,
                   const UTL_geoid& ref, float c[4][3])
{
    float p[3];
    // Only the centre is projected. The corners are offset from it in the flat local grid, so all
    // four share its height.
    local_point(lat, lon, ele, ref, p);
    // The true heading turned to the local grid's north.
    const double grid = (psi + (ref.lon_ctr - lon) * std::sin(lat * pi / 180.0)) * pi / 180.0;
    // At latitude 30 a strip one degree east of ref.lon_ctr has a grid heading 0.5 degrees below
    // psi.
    const double s = std::sin(grid), co = std::cos(grid);
    // A positive f moves against the heading: with grid 0 and f0 = 500, corners 0 and 1 land 500 m
    // south of the centre (z + 500), and side -h puts corner 0 on the west.
    const float f[4] = {f0, f0, f1, f1};
    const float side[4] = {-h, h, -h, h};
    for (int i = 0; i < 4; ++i) {
        c[i][0] = (float)(p[0] - f[i] * s + side[i] * co);
        c[i][1] = p[1];
        c[i][2] = (float)(p[2] + side[i] * s + f[i] * co);
    }
}

// The reciprocal runway number of n, in 1..36; wide values wrap without
// overflow.
int reciprocal_number(long long n)
{
    // 9 gives 26 + 1 = 27 and 27 gives 8 + 1 = 9. Adding 36 before the second remainder keeps a
    // negative n in range, as % keeps the sign of its left operand.
    return (int)((((n + 18 - 1) % 36) + 36) % 36 + 1);
}

} // namespace

// [SECTION] Runway geometry of the record

double vec_rwy_struct::get_ctr_lat() const
{
    // An old record stores its centre in lat0 and lon0; otherwise these are end 0 and the centre
    // is the midpoint.
    return is_old() ? lat0 : (lat0 + lat1) / 2.0;
}

double vec_rwy_struct::get_ctr_lon() const
{
    return is_old() ? lon0 : (lon0 + lon1) / 2.0;
}

float vec_rwy_struct::get_psi_degs() const
{
    // The two-end case scales dlon by the cosine of the mean latitude, because a degree of
    // longitude shrinks towards the poles. atan2 gives -180 to 180, so a runway pointing due west
    // has -90, not 270.
    if (is_old()) return old_psi();
    const double mean_lat = (lat0 + lat1) / 2.0;
    const double dlat = lat1 - lat0, dlon = lon1 - lon0;
    return (float)(std::atan2(dlon * std::cos(mean_lat * degtorad), dlat) * 180.0 / pi);
}

float vec_rwy_struct::get_len_mtrs() const
{
    if (is_old()) return old_len();
    const double mean_lat = (lat0 + lat1) / 2.0;
    // A minute of latitude counts as one nautical mile: a difference of 0.01 degrees is 0.6
    // nautical miles.
    const float a = (float)((lat1 - lat0) * 60.0 * nmtomtrs);
    const float b = (float)((lon1 - lon0) * std::cos(mean_lat * degtorad) * 60.0 * nmtomtrs);
    return std::sqrt(a * a + b * b);
}

// [SECTION] Airport geometry

double vec_apt_struct::get_lat() const
{
    // get_lon makes the same choice in the same order, which keeps latitude and longitude from the
    // same strip.
    if (!rwys.empty()) return rwys[0].get_ctr_lat();
    return old_taxis.empty() ? 0.0 : old_taxis[0].lat;
}

double vec_apt_struct::get_lon() const
{
    if (!rwys.empty()) return rwys[0].get_ctr_lon();
    return old_taxis.empty() ? 0.0 : old_taxis[0].lon;
}

float vec_apt_struct::get_longest_rwy_mtrs() const
{
    float longest = 0.0f;
    for (const vec_rwy_struct& r : rwys)
        if (r.get_len_mtrs() > longest) longest = r.get_len_mtrs();
    return longest;
}

// [SECTION] Layouts

void build_rwy_layout(int apt, int rwy, int blast_pads, float c[4][3], const UTL_geoid& ref)
{
    const vec_apt_struct& a = vec_apt[apt];
    const vec_rwy_struct& r = a.rwys[rwy];
    const float b0 = blast_pads ? r.blast_pad[0] : 0.0f;
    const float b1 = blast_pads ? r.blast_pad[1] : 0.0f;
    if (r.is_old()) {
        // With length 1000 and blast pads of 60 and 30, the ends lie at f0 = 560 and f1 = -530, so
        // unequal pads leave the centre off the middle.
        const float l = r.old_len() / 2.0f;
        centre_layout(r.lat0, r.lon0, r.old_psi(), l + b0, -(l + b1), r.width / 2.0f, a.ele_mtr,
                      ref, c);
        return;
    }
    float p0[3], p1[3];
    local_point(r.lat0, r.lon0, a.ele_mtr, ref, p0);
    local_point(r.lat1, r.lon1, a.ele_mtr, ref, p1);
    float dx = p1[0] - p0[0], dz = p1[2] - p0[2];
    const float len = std::sqrt(dx * dx + dz * dz);
    dx /= len;
    dz /= len;
    const float h = r.width / 2.0f;
    // The left-hand offset of half a width: for a runway running north, dx = 0 and dz = -1 give sx
    // = -h, which is west.
    const float sx = dz * h, sz = -dx * h;
    const float* end[4] = {p0, p0, p1, p1};
    const float side[4] = {1.0f, -1.0f, 1.0f, -1.0f};
    // A pad lengthens its own end outwards, so end 0 moves back against the direction and end 1
    // moves on.
    const float along[4] = {-b0, -b0, b1, b1};
    for (int i = 0; i < 4; ++i) {
        c[i][0] = end[i][0] + side[i] * sx + along[i] * dx;
        c[i][1] = end[i][1];
        c[i][2] = end[i][2] + side[i] * sz + along[i] * dz;
    }
}

void build_taxi_layout(int apt, int taxi, float c[4][3], const UTL_geoid& ref)
{
    const vec_apt_struct& a = vec_apt[apt];
    const vec_old_taxi_struct& t = a.old_taxis[taxi];
    const float l = t.len_mtr / 2.0f;
    centre_layout(t.lat, t.lon, t.psi, l, -l, t.wid_mtr / 2.0f, a.ele_mtr, ref, c);
}

void get_rwy_end(int apt, int rwy, int end, float* x, float* y, float* z, const UTL_geoid& ref)
{
    float c[4][3];
    build_rwy_layout(apt, rwy, 0, c, ref);
    const int k = end == 0 ? 0 : 2;
    if (x) *x = (c[k][0] + c[k + 1][0]) / 2.0f;
    if (y) *y = (c[k][1] + c[k + 1][1]) / 2.0f;
    if (z) *z = (c[k][2] + c[k + 1][2]) / 2.0f;
}

// [SECTION] Labels

void get_rway_strings(int apt, int rwy, std::string* label0, std::string* label1, int spacing)
{
    const char* name = vec_apt[apt].rwys[rwy].name[0];
    const char c0 = name[0], c1 = name[1], c2 = name[2];

    // Built as a zero-terminated text: a missing character ends it there.
    const char spaced[6] = {c0, ' ', c1, ' ', c2, 0};
    // The x that stands for no suffix is dropped only here; the spaced form keeps it.
    const char plain[4] = {c0, c1, c2 == 'x' ? (char)0 : c2, 0};
    std::string l0 = spacing ? spaced : plain, l1;

    if (c0 == 'x') {
        l1 = l0;
    } else if (c0 == 'H') {
        // With spacing, "H1x" becomes "H 1 to North" and "H 1 to South", the last character making
        // way for the text. Without spacing both labels are empty.
        if (spacing) {
            l1 = l0;
            if (!l0.empty()) l0.pop_back();
            if (!l1.empty()) l1.pop_back();
            l0 += "to North";
            l1 += "to South";
        } else {
            l0.clear();
        }
    } else {
        // "09L" gives 9, reciprocal 27, and so "27R", or "2 7 R" with spacing. The number has two
        // digits even below 10, and a suffix other than L, R, C or x isn't carried over.
        std::string digits;
        if (c0) digits += c0;
        if (c0 && c1) digits += c1;
        const int m = reciprocal_number(str_to_int(digits));
        l1 += (char)('0' + m / 10);
        if (spacing) l1 += ' ';
        l1 += (char)('0' + m % 10);
        if (spacing) l1 += ' ';
        // The suffix is the third character of label 0: a dropped x is none.
        const size_t third = spacing ? 4 : 2;
        const char s = l0.size() > third ? l0[third] : (char)0;
        if (s == 'L')
            l1 += 'R';
        else if (s == 'R')
            l1 += 'L';
        else if (s == 'C' || s == 'x')
            l1 += s;
    }
    *label0 = l0;
    *label1 = l1;
}

// [SECTION] The map's airports

void APT_region_airports(std::vector<pmap_airport_t>* out)
{
    out->clear();
    for (int a : apt_lcl_to_wrl) {
        if (a < 0 || (size_t)a >= vec_apt.size()) continue;
        const vec_apt_struct& apt = vec_apt[(size_t)a];
        pmap_airport_t m;
        // The index into vec_apt, not the position in out, which differ once an entry has been
        // skipped.
        m.index = a;
        m.lat = apt.get_lat();
        m.lon = apt.get_lon();
        m.ele = apt.ele_mtr;
        m.tower = apt.has_tower;
        for (size_t j = 0; j < apt.rwys.size(); ++j) {
            pmap_runway_t r;
            // The corners are relative to the global geoid as it stands now, so records kept
            // across a move of the reference point no longer fit.
            build_rwy_layout(a, (int)j, 1, r.corners, geoid);
            r.psi = apt.rwys[j].get_psi_degs();
            get_rway_strings(a, (int)j, &r.label0, &r.label1, 0);
            m.runways.push_back(r);
        }
        for (const vec_sta_struct& s : apt.stas)
            m.startups.push_back({s.lat, s.lon, s.psi});
        out->push_back(m);
    }
}
