// Layer: scenery; besides its own folder it includes only the folders below it (see the README).
// ENV tiles, the older scenery file of one 1 x 1 degree tile: the byte layout, the decoding of
// its fields, the land-use table "Resources:bitmaps:terrain:land_use.txt" and the ENV grid store,
// the program-wide arrays holding the decoded grid of the ENV tile read last.
//
// A tile is parsed whole before anything is built: ENV_parse walks every section, checks every
// grid position, object and segment point against the tile and finds each list's end, filling a
// plain ENV_tile. The loader (scenery/env_load.h) builds from that record.
//
// File layout: byte 0 'a' (most significant byte first) or 'i' (least significant first), a
// 32-bit version 650, 631 or 61, then (imax + 1) x (jmax + 1) vertex records of 10 bytes, row
// by row from the south, west to east within a row. Earth tiles go on with the object list (to
// type 99), the segment lists (four for 61, five for 631, six for 650; integer lists end at 99,
// the float list at a record marked 'g') and up to 500 custom texture names of 150 bytes.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

// Grid size by planet index (0 Earth, 1 Mars): columns run 0 .. imax west to
// east, rows 0 .. jmax south to north.
extern const int file_imax[2];
extern const int file_jmax[2];

// The ENV grid store: one entry per vertex, entry i * env_rows + j for
// vertex (i, j) on both planets.
const int env_cols = 151;
const int env_rows = 201;
const int env_store_size = env_cols * env_rows;
const int env_vertex_bytes = 10; // a grid vertex: position code, elevation (2 bytes), terrain code
const int env_layers = 4;        // layers of a cell: 0 the base, 1 .. 3 overlays
const int env_corners = 4;       // SW, NW, NE, SE

inline int env_index(int i, int j)
{
    return i * env_rows + j;
}

extern float plane_xyz7[env_store_size][3]; // local metres
extern float plane_nrm7[env_store_size][3]; // unit normal
extern unsigned short land_use7[env_store_size];
extern unsigned char ter_body_id7[env_store_size];
// Per cell (at its south-west vertex) and layer: texture and border slots,
// 0 for none; per corner the texture and border coordinates s, t.
extern unsigned short plane_tex_ref7[env_store_size][env_layers];
extern unsigned short plane_bor_ref7[env_store_size][env_layers];
extern float color_st7[env_store_size][env_layers][env_corners][2];
extern float alpha_st7[env_store_size][env_layers][env_corners][2];
// Edge keys: the longitude of column i on the south and north edges, the
// latitude of row j on the west and east edges.
extern float bottom_key[env_cols], top_key[env_cols];
extern float left_key[env_rows], right_key[env_rows];

// The tile name and whole path of the latest attempt; reports quote env_path.
extern std::string env_file;
extern std::string env_path;

// [SECTION] Land uses

// Land uses at and above this are the tile's custom textures (1000 + k);
// from env_custom_end on nothing draws but water.
const int env_custom_first = 1000;
const int env_custom_end = 1500;
const int env_custom_count = 500;
const int env_name_size = 150; // bytes of an object or texture name field
// The land uses of water; a land use the table lacks counts as the second.
const int env_water_use = 14;
const int env_unknown_use = 15;

const char* const env_land_use_table = "Resources:bitmaps:terrain:land_use.txt";
const int env_land_use_entries = 80;
const int env_land_use_max = 97; // highest code the table may give

// The land-use table, read once: code -> texture base ("Resources:bitmaps:
// terrain:" + name + "0_000") and code -> rank (its entry's place). Ranks are
// added later for land uses the table lacks (rank 0).
extern std::map<int, std::string> landuse_path;
extern std::map<int, int> landuse_rank;
extern int land_use_inited;

// Reads the table from its bytes; path names it in the alerts. A failed
// header or a code outside 0 .. 97 is a fatal alert (an install file). A
// table that ends before its 80th entry leaves the rest absent. A code given
// twice keeps its first entry.
void ENV_read_land_use_mem(const unsigned char* data, size_t size, const std::string& path);
// The same from the install folder; a file that can't be opened is fatal.
void ENV_read_land_use();

// [SECTION] Field decoding

// A position code: the upper digits the latitude (0 south edge .. 9999 north
// edge), the lower four the longitude, in degrees from the tile corner. A
// negative code has 10000 added first.
void ENV_decode_position(long long code, int lat, int lon, double* out_lat, double* out_lon);
// Metres from the two elevation bytes.
int ENV_decode_elevation(unsigned char high, unsigned char low);

struct ENV_terrain_code {
    int x = 0, y = 0, n = 0; // piece column and row, pieces per side minus one
    int rot_class = 0;       // 0 no coordinates, 1 .. 3 turned, 4 upright
    unsigned short land_use = 0;
    unsigned char body = 0; // 0 when the land use is above 999
};
ENV_terrain_code ENV_decode_terrain(int code);
// The cell's texture coordinates (SW, NW, NE, SE) of its rotation class: the
// piece of a texture cut into (n + 1) x (n + 1). Returns 0 (nothing set) for
// class 0.
int ENV_piece_st(const ENV_terrain_code& code, float st[env_corners][2]);

// [SECTION] The parsed tile

struct ENV_vertex {
    double lat = 0, lon = 0; // degrees, as decoded (before the edges snap)
    int elevation = 0;       // metres
    int ter_code = 0;
};

struct ENV_object {
    int type = 0;
    float lat = 0, lon = 0, heading = 0; // degrees
    std::string name;                    // type 8 only
};

struct ENV_point {
    double lat = 0, lon = 0;
    long long key = -1; // junction key of an integer point; -1 for a float point
    int last = 0;       // ends its chain
};

struct ENV_tile {
    int version = 0;
    int lat = 0, lon = 0; // south-west corner
    int planet = 0;
    int imax = 0, jmax = 0;
    std::vector<ENV_vertex> grid; // (imax + 1) x (jmax + 1), file order
    std::vector<ENV_object> objects;
    std::vector<std::vector<ENV_point>> lists; // by list index
    std::vector<std::string> custom_names;     // by custom texture; empty names nothing
};

// Segment lists by version, and the road type of each list (-1: read, not
// placed).
int ENV_list_count(int version);
const int env_max_lists = 6;
extern const int kRoadTranslations[env_max_lists];

// Result of ENV_parse.
enum {
    env_absent = 0,  // no valid header: not an ENV tile of a known version
    env_refused = 1, // a position outside the tile; problem holds the report
    env_parsed = 2,
};

// Parses a whole tile for the degree (lat, lon) of the planet. Lists without
// their end marker end at the end of the data; a list record cut short is
// dropped; a grid cut short reads its missing values as 0. Only the grid is
// read on Mars.
int ENV_parse(const unsigned char* data, size_t size, int lat, int lon, int planet, ENV_tile* out,
              std::string* problem);

// The tile's name: the DSF tile name with ".env" for its extension.
std::string ENV_tile_name(int lat, int lon);
// The tile file of a package for the planet.
std::string ENV_tile_path(int lat, int lon, int planet, const std::string& package);
