// Layer: airports; besides its own folder it includes only foundation, platform, gfx, ui, shell,
// packages, lights, assets, engine (see the README). The airport records: one record per
// airport with its header values, radio frequencies and one vector per kind of layout element,
// and the airport list of the current planet with its two indexes.
//
// A runway's many small enumerated properties are packed into three 32-bit
// flag words, one common to the runway and one per end, read only through the
// accessors. Each field's width is the smallest b with 2^b at least the
// number of values of its enumeration (never below 1), flags are one bit, the
// two fixed-point fields 12 bits; fields follow each other from bit 0 up.
//
//   common word                         per-end word
//   0-3   surface                       0-2    glide-slope lights
//   4-5   shoulder                      3-14   glide-slope angle, 0..4095 = 0..30 deg
//   6-17  roughness, 0..4095 = 0..1     15-18  approach lights
//   18-19 edge lights                   19-21  markings
//   20    centre-line lights (buoys)    22     touchdown-zone lights
//   21    distance-remaining signs      23-24  REIL
//   22    runway end signs
//   23    sea lane
//   24    helipad
//   25    old: centre, heading and length instead of two ends
//
// Units: latitudes and longitudes in degrees (double), lengths, widths and
// heights in metres, headings in degrees true (float).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

// [SECTION] Enumerations (the stored values; the file codes are translated)

enum rwy_surface_type {
    rwy_surface_none = 0,
    rwy_surface_asphalt = 1,
    rwy_surface_concrete = 2,
    rwy_surface_grass = 3,
    rwy_surface_dirt = 4,
    rwy_surface_gravel = 5,
    rwy_surface_lakebed = 6,
    rwy_surface_snow = 7,
    rwy_surface_transparent = 8,
    rwy_surface_water = 9,
    rwy_surface_count = 10,
};
enum rwy_shoulder_type { rwy_shoulder_count = 3 };
enum lgt_edge_type {
    lgt_edge_none = 0,
    lgt_edge_runway = 1,
    lgt_edge_helipad = 2,
    lgt_edge_count = 3
};
enum lgt_gls_type { lgt_gls_count = 8 };
enum lgt_app_type { lgt_app_count = 14 };
enum rwy_markings_type { rwy_markings_count = 6 };
enum lgt_reil_type { lgt_reil_count = 3 };

// [SECTION] Field layout of the packed flag words

// Bits needed for an enumeration of n values (index 0 to 16), and the mask of
// a field of b bits (b 0 to 4).
constexpr int bits_needed[17] = {1, 1, 1, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4};
constexpr unsigned mask_needed[5] = {0, 1, 3, 7, 15};
constexpr int fixed_bits = 12;       // the two fixed-point fields
constexpr unsigned fixed_max = 4095; // their largest value

constexpr unsigned rwy_surface_mask = mask_needed[bits_needed[rwy_surface_count]];
constexpr int rwy_shoulder_offset = bits_needed[rwy_surface_count];
constexpr unsigned rwy_shoulder_mask = mask_needed[bits_needed[rwy_shoulder_count]];
constexpr int roughness_offset = rwy_shoulder_offset + bits_needed[rwy_shoulder_count];
constexpr int lgt_edge_offset = roughness_offset + fixed_bits;
constexpr unsigned lgt_edge_mask = mask_needed[bits_needed[lgt_edge_count]];
constexpr int rcls_offset = lgt_edge_offset + bits_needed[lgt_edge_count];
constexpr int dis_remaining_offset = rcls_offset + 1;
constexpr int end_sign_offset = dis_remaining_offset + 1;
constexpr int sealane_offset = end_sign_offset + 1;
constexpr int helipad_offset = sealane_offset + 1;
constexpr int old_offset = helipad_offset + 1;
constexpr int common_flags_count = old_offset + 1;

constexpr unsigned lgt_gls_mask = mask_needed[bits_needed[lgt_gls_count]];
constexpr int gls_slope_offset = bits_needed[lgt_gls_count];
constexpr int lgt_app_offset = gls_slope_offset + fixed_bits;
constexpr unsigned lgt_app_mask = mask_needed[bits_needed[lgt_app_count]];
constexpr int rwy_markings_offset = lgt_app_offset + bits_needed[lgt_app_count];
constexpr unsigned rwy_markings_mask = mask_needed[bits_needed[rwy_markings_count]];
constexpr int tdzl_offset = rwy_markings_offset + bits_needed[rwy_markings_count];
constexpr int reil_offset = tdzl_offset + 1;
constexpr unsigned reil_mask = mask_needed[bits_needed[lgt_reil_count]];
constexpr int per_side_flags_count = reil_offset + bits_needed[lgt_reil_count];

static_assert(rwy_surface_mask == 15 && rwy_shoulder_offset == 4 && rwy_shoulder_mask == 3 &&
                  roughness_offset == 6 && lgt_edge_offset == 18 && lgt_edge_mask == 3 &&
                  rcls_offset == 20 && dis_remaining_offset == 21 && end_sign_offset == 22 &&
                  sealane_offset == 23 && helipad_offset == 24 && old_offset == 25 &&
                  common_flags_count == 26,
              "common flag word layout");
static_assert(lgt_gls_mask == 7 && gls_slope_offset == 3 && lgt_app_offset == 15 &&
                  lgt_app_mask == 15 && rwy_markings_offset == 19 && rwy_markings_mask == 7 &&
                  tdzl_offset == 22 && reil_offset == 23 && reil_mask == 3 &&
                  per_side_flags_count == 25,
              "per-end flag word layout");

// A float turned into a 12-bit fixed-point value: truncated toward zero,
// then held to 0..4095 (NaN and negative values give 0).
unsigned APT_fixed12(float v);

// [SECTION] Records

// One runway, helipad or sea lane: two ends, or with the old flag a centre,
// heading and length.
struct vec_rwy_struct {
    double lat0 = 0.0, lon0 = 0.0; // end 0; old flag: the centre
    // End 1's latitude; old flag: its bytes hold the heading and the length
    // as two floats (old_psi, old_len).
    double lat1 = 0.0;
    double lon1 = 0.0;       // end 1; not read with the old flag
    float width = 0.0f;      // metres
    float disp_thr[2] = {};  // displaced thresholds of end 0 and end 1, metres
    float blast_pad[2] = {}; // metres beyond end 0 and end 1
    char name[2][4] = {};    // end names: up to three characters and a zero
    uint32_t common_flags = 0;
    uint32_t end_flags[2] = {};

    float old_psi() const; // old flag: true heading, degrees
    float old_len() const; // old flag: length, metres
    // The centre, heading and length of an old record (the old flag itself
    // is set by encode).
    void set_old(double lat_ctr, double lon_ctr, float psi, float len_mtr);

    int get_surface() const { return (int)(common_flags & rwy_surface_mask); }
    int get_shoulder() const
    {
        return (int)((common_flags >> rwy_shoulder_offset) & rwy_shoulder_mask);
    }
    float get_roughness() const
    {
        return (float)((common_flags >> roughness_offset) & fixed_max) / 4095.0f;
    }
    int get_edge() const { return (int)((common_flags >> lgt_edge_offset) & lgt_edge_mask); }
    int get_rcls() const { return (int)((common_flags >> rcls_offset) & 1); }
    int get_buoy() const { return get_rcls(); } // the same bit on a sea lane
    int get_dis_remaining() const { return (int)((common_flags >> dis_remaining_offset) & 1); }
    int get_end_signs() const { return (int)((common_flags >> end_sign_offset) & 1); }
    int is_sealane() const { return (int)((common_flags >> sealane_offset) & 1); }
    int is_helipad() const { return (int)((common_flags >> helipad_offset) & 1); }
    int is_old() const { return (int)((common_flags >> old_offset) & 1); }

    // Per end: end 1 reads the end 1 word, any other value the end 0 word.
    uint32_t end_word(int end) const { return end_flags[end == 1 ? 1 : 0]; }
    int get_gls(int end) const { return (int)(end_word(end) & lgt_gls_mask); }
    float get_gls_slope(int end) const
    {
        return (float)((end_word(end) >> gls_slope_offset) & fixed_max) / 4095.0f * 30.0f;
    }
    int get_app(int end) const { return (int)((end_word(end) >> lgt_app_offset) & lgt_app_mask); }
    int get_markings(int end) const
    {
        return (int)((end_word(end) >> rwy_markings_offset) & rwy_markings_mask);
    }
    int get_tdzl(int end) const { return (int)((end_word(end) >> tdzl_offset) & 1); }
    int get_reil(int end) const { return (int)((end_word(end) >> reil_offset) & reil_mask); }

    // 1 for a sea lane or a water runway: no pavement geometry.
    int no_geo() const { return is_sealane() || get_surface() == rwy_surface_water ? 1 : 0; }
    int is_runway() const { return !is_helipad() && !is_sealane() ? 1 : 0; }

    // Writes the three flag words; every input is masked to its field. An
    // unpaved surface (not 1 or 2) clears both ends' markings and the four
    // distances.
    void encode(int surface, int shoulder, float roughness, int edge, int rcls, int dis_remaining,
                int end_signs, int sealane, int helipad, int old, int gls0, int gls1,
                float gls_slope0, float gls_slope1, int app0, int app1, int markings0,
                int markings1, int tdzl0, int tdzl1, int reil0, int reil1);

    // Geometry (apt_layout.cpp).
    double get_ctr_lat() const;
    double get_ctr_lon() const;
    float get_psi_degs() const; // true heading from end 0 towards end 1, -180..180
    float get_len_mtrs() const;
};

// A rectangle of pavement from an old-format file. Its flag word uses the
// common word's positions: surface, roughness, and in bit 20 blue edge lights.
struct vec_old_taxi_struct {
    double lat = 0.0, lon = 0.0; // centre
    float psi = 0.0f;            // true heading, degrees
    float len_mtr = 0.0f;
    float wid_mtr = 0.0f;
    uint32_t flags = 0;

    int get_surface() const { return (int)(flags & rwy_surface_mask); }
    float get_roughness() const
    {
        return (float)((flags >> roughness_offset) & fixed_max) / 4095.0f;
    }
    int has_blue_lights() const { return (int)((flags >> rcls_offset) & 1); }
    void encode(int surface, float roughness, int blue_lights);
};

// Node flag bits of a pavement chain.
enum {
    apt_node_end = 1 << 0,    // ends a contour
    apt_node_close = 1 << 1,  // the contour closes back to its first node
    apt_node_bezier = 1 << 2, // has a control point (four doubles)
};

// One taxiway or apron pavement, linear feature or airport boundary: a chain
// of nodes, each two doubles (lat, lon) or four with its control point.
struct vec_new_taxi_struct {
    int surface = rwy_surface_transparent;
    float roughness = 0.0f; // as read
    int boundary = 0;       // 1: airport boundary
    float tex_psi = 0.0f;   // texture heading, degrees
    std::vector<double> coords;
    std::vector<int> node_flags;
};

struct vec_sta_struct {
    double lat = 0.0, lon = 0.0;
    float psi = 0.0f; // 0 to 360
    std::string name;
};

struct vec_soc_struct {
    unsigned char lit = 0;
    double lat = 0.0, lon = 0.0;
};

struct vec_sign_struct {
    double lat = 0.0, lon = 0.0;
    float psi = 0.0f;
    int style = 0; // only 0 exists
    int size = 0;  // 0 to 5
    std::string text;
};

struct vec_papi_struct {
    double lat = 0.0, lon = 0.0;
    float psi = 0.0f;
    float slope = 0.0f; // degrees
    int kind = 0;       // lgt_gls_type
    int spare = 0;
};

constexpr int apt_radio_slots = 7;

struct vec_apt_struct {
    unsigned char spare = 0;
    unsigned char has_tower = 0;
    unsigned char kind = 0; // the header row code: 1, 16 or 17
    char icao[5] = {};      // up to four characters and a zero
    std::string name;
    float ele_mtr = 0.0f;
    double twr_lat = 0.0, twr_lon = 0.0;
    float twr_hgt_mtr = 0.0f;
    double bcn_lat = 0.0, bcn_lon = 0.0;
    int bcn_type = 0;
    uint16_t freq[apt_radio_slots] = {};
    std::string freq_name[apt_radio_slots];
    std::vector<vec_rwy_struct> rwys;
    std::vector<vec_old_taxi_struct> old_taxis;
    std::vector<vec_new_taxi_struct> new_taxis;
    std::vector<vec_sta_struct> stas;
    std::vector<vec_soc_struct> socs;
    std::vector<vec_sign_struct> signs;
    std::vector<vec_papi_struct> papis;

    // Reference position (apt_layout.cpp): the centre of the first runway
    // record, else of the first old taxiway. Only for an airport with one.
    double get_lat() const;
    double get_lon() const;
    float get_longest_rwy_mtrs() const;
};

// [SECTION] The airport list of the current planet

// Sorted by name once the planet's files are read; an airport index is a
// position in it.
extern std::vector<vec_apt_struct> vec_apt;
// The ICAO code's four bytes as one big-endian 32-bit key -> airport index.
extern std::unordered_map<uint32_t, int> apt_icao_hash;
// Reference longitude -> airport index.
extern std::multimap<float, int> apt_long_hash;
// Indexes of the airports in the loaded region.
extern std::vector<int> apt_lcl_to_wrl;

// The key of a stored ICAO code field.
uint32_t APT_icao_key(const char* icao);
