// Composing whole DSF tiles through the DSF writer: properties, the four
// definition tables, terrain patches, objects, network chains and polygons
// given as plain records in degrees and metres. The demo generator, the tile
// loader's tests and benchmark write their tiles with it.
//
// In the plain layout every patch and every polygon gets a 16-bit pool of its
// own (at most 65535 points); in the shared layout patches, and polygons,
// fill pools of up to 65535 points of their depth one after another, a new
// one when the next one's points don't fit (the layout other tools write).
// The objects get one more pool per 65535 of them, the chains one 32-bit
// pool. Each plane of a pool is scaled from its smallest to its largest
// value, so a value equal to either end of its plane reads back exactly.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

struct DSF_ComposePrimitive {
    int type = 0;               // 0 triangles, 1 strip, 2 fan
    std::vector<double> values; // depth values per point
    // Empty: the points are the vertices, written as a range of the pool.
    // Otherwise the vertices as indices of the points, written as lists of
    // at most 255 indices (a triangle list split between triangles).
    std::vector<int> indices;
};

struct DSF_ComposePatch {
    int def = 0;
    int flags = 1; // 1 physical, 2 overlay
    float near_lod = -1, far_lod = -1;
    int depth = 5; // longitude, latitude, elevation, normal x, normal z, then extras
    std::vector<DSF_ComposePrimitive> primitives;
};

struct DSF_ComposeObject {
    int def = 0;
    double lon = 0, lat = 0, heading = 0;
};

struct DSF_ComposeChain {
    int def = 0, subtype = 0;
    // Longitude, latitude, elevation, junction id (0 for a shape point) per
    // point; the first and last points are junctions.
    std::vector<double> points;
};

struct DSF_ComposePolygon {
    int def = 0, parameter = 0;
    int depth = 2;                             // values per point
    std::vector<std::vector<double>> windings; // depth values per point
};

struct DSF_ComposeTile {
    bool shared_pools = false; // the shared layout of pools (see above)
    std::vector<std::pair<std::string, std::string>> props;
    std::vector<std::string> terrain, objects, polygons, networks;
    std::vector<DSF_ComposePatch> patches;
    std::vector<DSF_ComposeObject> placed;
    std::vector<DSF_ComposeChain> chains;
    std::vector<DSF_ComposePolygon> polys;
};

// Writes the tile to the stream (which must tell and seek). Returns 0 when a
// pool would exceed 65535 points, a list its command's count or an index its
// primitive's points; 1 otherwise.
int DSF_ComposeWrite(FILE* f, const DSF_ComposeTile& tile);
// Writes the tile to path (its folder must exist); 1 when written.
int DSF_ComposeFile(const std::string& path, const DSF_ComposeTile& tile);
