/*
 * Keeps a block of whole degrees around a point and converts latitude, longitude and elevation
 * into metres about the block's centre. check_ref and set_for_planet choose a south-west corner,
 * and exec_shift derives the other fields from it before telling the listeners. lle_to_local reads
 * the centre left by the last exec_shift, so local coordinates made before the centre moved do not
 * fit those made after.
 */
#include "engine/geoid.h"

#include "engine/atmosphere.h"
#include "engine/engine_hooks.h"
#include "foundation/globals.h"

#include <algorithm>
#include <cmath>
#include <cstring>

const float max_vis_ter_sm[2] = {1.0f, 1.0f};

UTL_geoid geoid;

UTL_geoid::UTL_geoid() {}

int UTL_nearest(float x)
{
    return x >= 0.0f ? (int)(x + 0.5f) : (int)(x - 0.5f);
}

int UTL_wrap_lon(int lon, int lowest)
{
    // With lowest -179, 181 becomes -179 and -180 becomes 180.
    while (lon < lowest)
        lon += 360;
    while (lon > lowest + 359)
        lon -= 360;
    return lon;
}

static int wrap_west(int west)
{
    return UTL_wrap_lon(west, -179);
}

static int clamp_south(int south)
{
    return std::min(std::max(south, -90), 90);
}

void UTL_geoid::check_ref(float lon, float lat)
{
    const double k = (double)atmo.radius * 60.0 / 6378145.0; // nm per degree of latitude
    const int p = (atmo.planet == 1) ? 1 : 0;
    const float v = max_vis_ter_sm[p] * sm_to_nm;
    double lat_margin = v / k;
    double lon_margin = v / (k * std::cos(lat * degtorad));
    // The cap keeps the two margins from meeting, even near a pole where the cosine nears 0: width
    // 3 allows at most 0.9 degree a side. Width 1 gives margin 0, so the block moves only once the
    // point is outside it.
    lon_margin = std::max(0.0, std::min(lon_margin, (width - 1) * 0.5 * 0.9));
    lat_margin = std::max(0.0, std::min(lat_margin, (height - 1) * 0.5 * 0.9));

    int new_west = ilon_wes;
    // Each axis moves on its own, to centre the block on the point: longitude 10.3 with width 3
    // rounds 8.8 to west 9, a block from 9 to 12.
    if (lon < lon_wes + lon_margin || lon > lon_eas - lon_margin)
        new_west = wrap_west(UTL_nearest(lon - width * 0.5f));
    int new_south = ilat_sou;
    if (lat < lat_sou + lat_margin || lat > lat_nor - lat_margin)
        new_south = clamp_south(UTL_nearest(lat - height * 0.5f));

    if (placed == 0)
        exec_shift(new_west, new_south, scenery_shift_first);
    else if (new_west != ilon_wes || new_south != ilat_sou)
        exec_shift(new_west, new_south, scenery_shift_move);
    placed = 1;
}

void UTL_geoid::set_for_planet(float lon, float lat)
{
    width = 1;
    height = 1;
    const int west = wrap_west(UTL_nearest(lon - 0.5f));
    const int south = clamp_south(UTL_nearest(lat - 0.5f));
    exec_shift(west, south, scenery_shift_first);
}

void UTL_geoid::exec_shift(int west, int south, scenery_shift_t kind)
{
    const int old_west = ilon_wes, old_south = ilat_sou;
    ilon_wes = west;
    ilat_sou = south;
    // d_lon is not wrapped: west 180 to -179 gives -359. In rot this only negates all four terms,
    // which is the same turn as +1.
    const int d_lon = west - old_west, d_lat = south - old_south;
    lon_wes = (float)west;
    lat_sou = (float)south;
    lon_ctr = width * 0.5f + lon_wes;
    lat_ctr = height * 0.5f + lat_sou;
    lon_rad = lon_ctr * 0.017453292519943278;
    lat_rad = lat_ctr * 0.017453292519943278;
    lat_nor = (float)(south + height);
    lon_eas = (float)(west + width);
    sin_lat = std::sin(lat_rad);
    cos_lat = std::cos(lat_rad);

    // Half angles: the longitude change, the old and the new centre latitude.
    const float a = d_lon * degtorad * 0.5f;
    // lat_ctr already holds the new centre, so taking off d_lat gives the old one, provided height
    // has not changed since the last shift.
    const float b = (lat_ctr - d_lat) * degtorad * 0.5f;
    const float c = lat_ctr * degtorad * 0.5f;
    const float ca = std::cos(a), sa = std::sin(a);
    const float cb = std::cos(b), sb = std::sin(b);
    const float cc = std::cos(c), sc = std::sin(c);
    float rot[4] = {
        ca * cb * cc + ca * sb * sc,
        sa * sb * sc - sa * cb * cc,
        ca * cb * sc - ca * sb * cc,
        sa * sb * cc + sa * cb * sc,
    };

    // The east-west extent is taken at the latitude nearest the equator.
    const float s = atmo.radius / 6378145.0f;
    const float phi = std::min(std::fabs(lat_sou), std::fabs(lat_nor));
    const double cos_phi = std::cos(phi * 0.017453292519943278);
    x_max = (float)(width * 0.5 * 60.0 * s * 1852.0 * cos_phi);
    x_min = -x_max;
    z_max = (float)(height * 0.5 * 60.0 * s * 1852.0);
    z_min = -z_max;

    // The fields are up to date by now, so listeners may read them. A listener must not call
    // add_listener from notify_shift, as push_back may reallocate the vector being walked.
    for (UTL_geoid_listener* l : listeners)
        l->notify_shift(this, kind, old_west, old_south, west, south, d_lon, d_lat, rot);
    if (this == &geoid && REN_hooks.load_region)
        REN_hooks.load_region((float)d_lon, (float)d_lat, kind);
}

namespace
{

const double deg_to_rad = 0.017453292519943278;

// The longitude's offset from the centre in radians, within a half turn.
double lle_dlon(double lon, double lon_rad)
{
    double dlon = lon * deg_to_rad - lon_rad;
    // Longitude -179.5 about a centre of 179.5 differs by -359 degrees, which becomes 1. At most
    // one turn is corrected.
    if (dlon < -3.14159265358979) dlon += 6.28318530717958;
    if (dlon > 3.14159265358979) dlon -= 6.28318530717958;
    return dlon;
}

// lle_to_local from the sines and cosines of the latitude and of the
// longitude's offset.
void lle_combine(double ele, double cos_phi, double sin_phi, double cos_dlon, double sin_dlon,
                 double cos_lat, double sin_lat, double out[3])
{
    const double R = atmo.radius;
    const double r = R + ele;
    // a is the offset away from the planet's axis and b the offset along it toward the south;
    // turning them by the centre latitude gives up and south. At the centre with ele 100 the
    // result is up 100, south 0.
    const double a = r * cos_phi * cos_dlon - R * cos_lat;
    const double b = R * sin_lat - r * sin_phi;
    out[0] = r * cos_phi * sin_dlon;
    out[1] = cos_lat * a - sin_lat * b;
    out[2] = cos_lat * b + sin_lat * a;
}

uint64_t double_bits(double v)
{
    uint64_t b;
    memcpy(&b, &v, sizeof b);
    return b;
}

} // namespace

void UTL_geoid::lle_to_local(double lat, double lon, double ele, double out[3]) const
{
    const double dlon = lle_dlon(lon, lon_rad);
    const double phi = lat * deg_to_rad;
    lle_combine(ele, std::cos(phi), std::sin(phi), std::cos(dlon), std::sin(dlon), cos_lat, sin_lat,
                out);
}

void UTL_geoid::lle_to_local(double lat, double lon, double ele, double out[3],
                             UTL_lle_memo& m) const
{
    const uint64_t lat_bits = double_bits(lat), lon_bits = double_bits(lon);
    const uint64_t lon_rad_bits = double_bits(lon_rad);
    // The cached values belong to the offset from the centre, so a changed lon_rad voids them too,
    // while latitude entries survive a shift. lon_made is needed because a zeroed key equals the
    // bits of 0.0.
    if (!m.lon_made || m.lon_bits != lon_bits || m.lon_rad_bits != lon_rad_bits) {
        const double dlon = lle_dlon(lon, lon_rad);
        m.cos_dlon = std::cos(dlon);
        m.sin_dlon = std::sin(dlon);
        m.lon_bits = lon_bits;
        m.lon_rad_bits = lon_rad_bits;
        m.lon_made = true;
    }
    int k = 0;
    while (k < 2 && !(m.lat_made[k] && m.lat_bits[k] == lat_bits))
        ++k;
    if (k == 2) {
        // The slots are refilled in turn, so points alternating between two latitudes compute each
        // once; a third latitude replaces the one made earlier.
        k = m.next_lat;
        m.next_lat = 1 - k;
        const double phi = lat * deg_to_rad;
        m.cos_phi[k] = std::cos(phi);
        m.sin_phi[k] = std::sin(phi);
        m.lat_bits[k] = lat_bits;
        m.lat_made[k] = true;
    }
    lle_combine(ele, m.cos_phi[k], m.sin_phi[k], m.cos_dlon, m.sin_dlon, cos_lat, sin_lat, out);
}
