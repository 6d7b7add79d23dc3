// ENV tiles composed from plain records, for the demo's sample tile and the
// ENV loader's tests and benchmark.
#pragma once

#include <string>
#include <vector>

struct ENV_ComposeObject {
    ENV_ComposeObject(int type_, float lat_, float lon_, float heading_, std::string name_ = "")
        : type(type_), lat(lat_), lon(lon_), heading(heading_), name(name_)
    {
    }
    int type = 2;
    float lat = 0, lon = 0, heading = 0; // degrees
    std::string name;                    // written for type 8: 150 bytes, NUL-padded
};

// A point of a segment list: an integer list writes code (negative ends the
// chain, 99 would end the list), the float list writes lat, lon and mark.
struct ENV_ComposePoint {
    ENV_ComposePoint(int code_ = 0, float lat_ = 0, float lon_ = 0, unsigned char mark_ = 0)
        : code(code_), lat(lat_), lon(lon_), mark(mark_)
    {
    }
    int code = 0;
    float lat = 0, lon = 0;
    unsigned char mark = 0;
};

struct ENV_ComposeTile {
    char mark = 'i'; // 'a' most significant byte first, 'i' least
    int version = 650;
    int planet = 0;
    int lat = 0, lon = 0;
    // Per vertex in file order (row by row from the south); pos empty gives
    // the regular lattice, elevation empty 0 m everywhere.
    std::vector<int> pos, elevation, ter;
    std::vector<ENV_ComposeObject> objects;
    // Segment lists by index, each written with its end marker; lists the
    // version has and this lacks are written empty.
    std::vector<std::vector<ENV_ComposePoint>> lists;
    std::vector<std::string> custom_names; // up to 500, each a 150-byte field
};

// Vertices per row and column of the planet's grid.
int ENV_ComposeCols(int planet);
int ENV_ComposeRows(int planet);
// The position code of the regular lattice's vertex (i, j).
int ENV_LatticeCode(int i, int j, int planet);
// A terrain code from its digits.
int ENV_TerrainCode(int x, int y, int n, int rot_class, int land_use);
// The terrain codes of a grid of one land use.
std::vector<int> ENV_UniformTerrain(int planet, int land_use);
// The file's bytes.
std::string ENV_ComposeBytes(const ENV_ComposeTile& tile);
