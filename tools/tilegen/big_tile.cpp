#include "big_tile.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace
{

// Of the largest tile.
const int big_objects = 131072;
const int big_polygons = 8192;
const int big_roads = 1024;
const int road_points = 16; // per road, the two end junctions among them

enum { ter_water, ter_meadow, ter_orchard };
const int obj_kinds = 5; // house, tower, kiosk, shed, landmark
enum { poly_facade, poly_forest };

const double facade_height = 12.0;   // metres
const double forest_density = 200.0; // of 255
const double polygon_size = 0.0015;  // degrees per side
const double road_step = 0.002;      // degrees between road points

// A fixed sequence in [0, 1): the same seed gives the same tile.
struct big_rand {
    uint32_t s = 12345u;
    double next()
    {
        s = s * 1664525u + 1013904223u;
        return (s >> 8) / 16777216.0;
    }
};

const double metres_per_degree = 111120.0; // of latitude

// Elevation in metres at x, y in the tile (each from 0 to 1).
double swell(double x, double y)
{
    return 120.0 + 80.0 * std::sin(x * 6.0) * std::cos(y * 5.0) +
           15.0 * std::sin(x * 97.0) * std::sin(y * 83.0);
}

// The x (east) and z (south) parts of the unit normal of the swell at x, y,
// a tile cos_lat degrees of longitude wide.
void swell_normal(double x, double y, double cos_lat, double* nx, double* nz)
{
    const double d = 1e-4;
    const double east = (swell(x + d, y) - swell(x - d, y)) / (2 * d * metres_per_degree * cos_lat);
    const double north = (swell(x, y + d) - swell(x, y - d)) / (2 * d * metres_per_degree);
    const double len = std::sqrt(east * east + 1.0 + north * north);
    *nx = -east / len;
    *nz = north / len;
}

// The cells [c0, c1) of row r as one strip, wound clockwise seen from above
// with north up (south-west, north-west, south-east first), with texture
// coordinates of one repeat per cell on land. In the shared layout the strip
// is given as the list of its triangles' points, each turned as the strip
// turns it.
DSF_ComposePatch row_patch(int def, int r, int c0, int c1, int cells, int lat, int lon,
                           DSF_BigTileLayout layout)
{
    DSF_ComposePatch p;
    p.def = def;
    p.flags = 1;
    const bool water = def == ter_water;
    p.depth = water ? 5 : 7;
    DSF_ComposePrimitive strip;
    strip.type = 1;
    strip.values.reserve((size_t)(c1 - c0 + 1) * 2 * p.depth);
    const double step = 1.0 / cells, cos_lat = std::cos((lat + 0.5) * 3.141592653589793 / 180.0);
    for (int c = c0; c <= c1; ++c)
        for (int k = 0; k < 2; ++k) {
            const double x = c * step, y = (r + k) * step;
            double nx = 0, nz = 0;
            if (!water) swell_normal(x, y, cos_lat, &nx, &nz);
            strip.values.insert(strip.values.end(),
                                {lon + x, lat + y, water ? 0.0 : swell(x, y), nx, nz});
            if (!water) strip.values.insert(strip.values.end(), {(double)(c - c0), (double)k});
        }
    if (layout == dsf_big_shared) {
        strip.type = 0;
        const int n = 2 * (c1 - c0 + 1);
        for (int i = 0; i + 2 < n; ++i)
            strip.indices.insert(strip.indices.end(),
                                 {i, i % 2 ? i + 2 : i + 1, i % 2 ? i + 1 : i + 2});
    }
    p.primitives.push_back(std::move(strip));
    return p;
}

std::vector<double> rect(double lon0, double lat0, double lon1, double lat1)
{
    return {lon0, lat0, lon1, lat0, lon1, lat1, lon0, lat1};
}

} // namespace

DSF_BigTileCounts DSF_BigTileCountsFor(int cells)
{
    const double share = (double)cells * cells / ((double)dsf_big_tile_cells * dsf_big_tile_cells);
    auto scaled = [share](int n) {
        const int v = (int)std::lround(n * share);
        return v > 0 ? v : 1;
    };
    DSF_BigTileCounts c;
    c.cells = cells;
    c.objects = scaled(big_objects);
    c.polygons = scaled(big_polygons);
    c.roads = scaled(big_roads);
    return c;
}

DSF_ComposeTile DSF_BigTile(int lat, int lon, const DSF_BigTileCounts& n, DSF_BigTileLayout layout)
{
    DSF_ComposeTile t;
    t.shared_pools = layout == dsf_big_shared;
    t.props = {{"sim/west", std::to_string(lon)},
               {"sim/south", std::to_string(lat)},
               {"sim/east", std::to_string(lon + 1)},
               {"sim/north", std::to_string(lat + 1)},
               {"sim/creation_agent", "Veldmark big tile generator"}};
    t.terrain = {"terrain_Water", "terrain/meadow.png", "terrain/orchard.ter"};
    t.objects = {"lib/sample/house.obj", "lib/sample/tower.obj", "lib/sample/kiosk.obj",
                 "lib/sample/shed.obj", "lib/sample/landmark.obj"};
    t.polygons = {"lib/sample/townhouse.fac", "lib/sample/mixed_woods.for"};
    t.networks = {"lib/legacy/roads.net"};

    const int cells = n.cells, quarter = cells / 4, half = cells / 2;
    t.patches.reserve((size_t)cells * 3);
    for (int r = 0; r < cells; ++r) {
        if (quarter > 0)
            t.patches.push_back(row_patch(ter_water, r, 0, quarter, cells, lat, lon, layout));
        if (half > quarter)
            t.patches.push_back(row_patch(ter_meadow, r, quarter, half, cells, lat, lon, layout));
        t.patches.push_back(row_patch(ter_orchard, r, half, cells, cells, lat, lon, layout));
    }

    // Everything else on land, east of the water.
    big_rand rnd;
    auto land_lon = [&] { return lon + 0.25 + 0.74 * rnd.next(); };
    auto land_lat = [&] { return lat + 0.005 + 0.99 * rnd.next(); };
    t.placed.reserve(n.objects);
    for (int i = 0; i < n.objects; ++i) {
        const double x = land_lon(), y = land_lat();
        t.placed.push_back({i % obj_kinds, x, y, 90.0 * (i % 4)});
    }
    for (int i = 0; i < n.polygons; ++i) {
        DSF_ComposePolygon p;
        p.def = i % 2 ? poly_forest : poly_facade;
        p.parameter = (int)(p.def == poly_facade ? facade_height : forest_density);
        const double x = land_lon(), y = land_lat();
        p.windings = {rect(x, y, x + polygon_size, y + polygon_size)};
        t.polys.push_back(std::move(p));
    }
    // Roads: each a chain of shape points between two junctions of its own.
    for (int i = 0; i < n.roads; ++i) {
        DSF_ComposeChain c;
        c.def = 0;
        c.subtype = 1;
        const double x = lon + 0.25 + 0.7 * rnd.next(), y = land_lat();
        const double dir = rnd.next() * 6.283185307179586;
        for (int k = 0; k < road_points; ++k) {
            const bool end = k == 0 || k == road_points - 1;
            c.points.insert(c.points.end(),
                            {x + k * road_step * std::cos(dir), y + k * road_step * std::sin(dir),
                             0.0, end ? (double)(2 * i + 1 + (k > 0)) : 0.0});
        }
        t.chains.push_back(std::move(c));
    }
    return t;
}
