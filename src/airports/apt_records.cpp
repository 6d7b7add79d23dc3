/*
 * Holds the airport list with its indexes and packs runway and old taxiway properties into flag
 * words. The encoders mask each value to its field and add the shifted fields together, for the
 * accessors in the header to take apart. Old-style runways keep heading and length in the bytes of
 * a latitude.
 */
#include "airports/apt_records.h"

#include <cstring>

std::vector<vec_apt_struct> vec_apt;
// The number is just a starting bucket count; the map grows as needed. It and the map below hold
// positions in vec_apt, so reordering that vector makes them stale.
std::unordered_map<uint32_t, int> apt_icao_hash(193);
std::multimap<float, int> apt_long_hash;
std::vector<int> apt_lcl_to_wrl;

// The test is written negated so that NaN also gives 0. Roughness 0.25 arrives as 1023.75 and is
// stored as 1023.
unsigned APT_fixed12(float v)
{
    // Held in float before the cast: a value beyond int's range (or NaN)
    // must never reach the conversion.
    if (!(v >= 1.0f)) return 0;
    if (v >= (float)fixed_max) return fixed_max;
    return (unsigned)(int)v;
}

float vec_rwy_struct::old_psi() const
{
    float f[2];
    // Copying bytes avoids reading a double through a float pointer; two floats fill its eight
    // bytes exactly.
    memcpy(f, &lat1, sizeof f);
    return f[0];
}

float vec_rwy_struct::old_len() const
{
    float f[2];
    memcpy(f, &lat1, sizeof f);
    return f[1];
}

void vec_rwy_struct::set_old(double lat_ctr, double lon_ctr, float psi, float len_mtr)
{
    lat0 = lat_ctr;
    lon0 = lon_ctr;
    const float f[2] = {psi, len_mtr};
    memcpy(&lat1, f, sizeof f);
    lon1 = 0.0;
}

void vec_rwy_struct::encode(int surface, int shoulder, float roughness, int edge, int rcls,
                            int dis_remaining, int end_signs, int sealane, int helipad, int old,
                            int gls0, int gls1, float gls_slope0, float gls_slope1, int app0,
                            int app1, int markings0, int markings1, int tdzl0, int tdzl1, int reil0,
                            int reil1)
{
    // Must come before the packing, which reads the markings. Distances assigned after this call
    // wouldn't be cleared.
    if (surface != rwy_surface_asphalt && surface != rwy_surface_concrete) {
        markings0 = markings1 = 0;
        disp_thr[0] = disp_thr[1] = 0.0f;
        blast_pad[0] = blast_pad[1] = 0.0f;
    }
    // Masked fields don't overlap, so addition never carries: surface 1 with shoulder 2 gives 1 +
    // 32 = 33.
    common_flags = ((unsigned)surface & rwy_surface_mask) +
                   (((unsigned)shoulder & rwy_shoulder_mask) << rwy_shoulder_offset) +
                   (APT_fixed12(roughness * 4095.0f) << roughness_offset) +
                   (((unsigned)edge & lgt_edge_mask) << lgt_edge_offset) +
                   (((unsigned)rcls & 1u) << rcls_offset) +
                   (((unsigned)dis_remaining & 1u) << dis_remaining_offset) +
                   (((unsigned)end_signs & 1u) << end_sign_offset) +
                   (((unsigned)sealane & 1u) << sealane_offset) +
                   (((unsigned)helipad & 1u) << helipad_offset) +
                   (((unsigned)old & 1u) << old_offset);
    const int gls[2] = {gls0, gls1};
    const float slope[2] = {gls_slope0, gls_slope1};
    const int app[2] = {app0, app1};
    const int markings[2] = {markings0, markings1};
    const int tdzl[2] = {tdzl0, tdzl1};
    const int reil[2] = {reil0, reil1};
    // A slope of 3 degrees becomes 409 and reads back as about 2.996.
    for (int e = 0; e < 2; ++e)
        end_flags[e] = ((unsigned)gls[e] & lgt_gls_mask) +
                       (APT_fixed12(slope[e] / 30.0f * 4095.0f) << gls_slope_offset) +
                       (((unsigned)app[e] & lgt_app_mask) << lgt_app_offset) +
                       (((unsigned)markings[e] & rwy_markings_mask) << rwy_markings_offset) +
                       (((unsigned)tdzl[e] & 1u) << tdzl_offset) +
                       (((unsigned)reil[e] & reil_mask) << reil_offset);
}

void vec_old_taxi_struct::encode(int surface, float roughness, int blue_lights)
{
    // Replaces the whole word, leaving unused bits 0.
    flags = ((unsigned)surface & rwy_surface_mask) +
            (APT_fixed12(roughness * 4095.0f) << roughness_offset) +
            (((unsigned)blue_lights & 1u) << rcls_offset);
}

uint32_t APT_icao_key(const char* icao)
{
    // Unsigned bytes keep characters above 127 from spreading sign bits into the key. Four bytes
    // are always read: KSEA gives 0x4B534541.
    const unsigned char* c = (const unsigned char*)icao;
    return ((uint32_t)c[0] << 24) | ((uint32_t)c[1] << 16) | ((uint32_t)c[2] << 8) | c[3];
}
