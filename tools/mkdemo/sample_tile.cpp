// The sample DSF tile of the degree (34, -118), "Custom Scenery/Sample Tile/
// Earth nav data/+30-120/+34-118.dsf", and an overlay tile of the same
// degree in "Custom Scenery/Sample Detail Overlay/", both written through the DSF
// writer.
//
// The base tile is a grid of 16 x 16 cells over the whole degree, two
// triangles each, on a gentle swell: the westmost quarter is water, the
// next quarter meadow drawn with the image "terrain/meadow.png" (with its
// night picture "terrain/meadow_LIT.png"), the east half orchards of the
// terrain definition "terrain/orchard.ter". Land patches carry texture
// coordinates (depth 7), one repeat per cell. On it: houses and the
// library's landmark, a terraced row of the sample facade, a wood of the
// sample forest, two roads of the legacy network crossing at a junction,
// and an exclusion of objects over the south-east cell.
//
// The overlay tile adds a few sheds and excludes facades in the tile's
// north-west cell. Its package sorts before the base tile's, so it is read
// first, and the two sort around "Sample Facade" (the facade editor's tests
// walk the custom packages' list).

#include "mkdemo.h"
#include "mkdemo/art/art.h"

#include "dsf_compose.h"

#include <cmath>
#include <cstdio>

namespace
{

const char* const tile_folder = "Custom Scenery/Sample Tile/";
const char* const overlay_folder = "Custom Scenery/Sample Detail Overlay/";
const char* const tile_name = "Earth nav data/+30-120/+34-118.dsf";
const int west = -118, south = 34;
const int grid = 16; // cells per side

double swell(double lon, double lat)
{
    return 120.0 + 80.0 * std::sin((lon - west) * 6.0) * std::cos((lat - south) * 5.0);
}

// One patch of the cells [c0, c1) of every row, of depth 7 (with texture
// coordinates) or 5.
DSF_ComposePatch cells(int def, int c0, int c1, int depth, bool water)
{
    DSF_ComposePatch p;
    p.def = def;
    p.flags = 1;
    p.depth = depth;
    DSF_ComposePrimitive pr;
    pr.type = 0;
    const double step = 1.0 / grid;
    for (int r = 0; r < grid; ++r)
        for (int c = c0; c < c1; ++c) {
            // Wound positively in the local x-z plane (x east, z south), as
            // the height queries take terrain triangles: clockwise seen
            // from above with north up.
            const int corners[6][2] = {{0, 0}, {1, 1}, {1, 0}, {0, 0}, {0, 1}, {1, 1}};
            for (const auto& k : corners) {
                const double lon = west + (c + k[0]) * step, lat = south + (r + k[1]) * step;
                const double ele = water ? 0.0 : swell(lon, lat);
                pr.values.insert(pr.values.end(), {lon, lat, ele, 0.0, 0.0});
                if (depth >= 7) pr.values.insert(pr.values.end(), {(double)k[0], (double)k[1]});
            }
        }
    p.primitives.push_back(pr);
    return p;
}

std::vector<double> rect(double lon0, double lat0, double lon1, double lat1)
{
    return {lon0, lat0, lon1, lat0, lon1, lat1, lon0, lat1};
}

DSF_ComposeTile base_tile()
{
    DSF_ComposeTile t;
    t.props = {{"sim/west", "-118"},
               {"sim/south", "34"},
               {"sim/east", "-117"},
               {"sim/north", "35"},
               {"sim/creation_agent", "Veldmark sample generator"},
               {"sim/exclude_obj", "-117.0625/34/-117/34.0625"}};
    t.terrain = {"terrain_Water", "terrain/meadow.png", "terrain/orchard.ter"};
    t.objects = {"lib/sample/house.obj", "lib/sample/landmark.obj"};
    t.polygons = {"lib/sample/townhouse.fac", "lib/sample/mixed_woods.for"};
    t.networks = {"lib/legacy/roads.net"};
    t.patches = {cells(0, 0, grid / 4, 5, true), cells(1, grid / 4, grid / 2, 7, false),
                 cells(2, grid / 2, grid, 7, false)};
    for (int i = 0; i < 6; ++i)
        t.placed.push_back({0, -117.6 + 0.01 * i, 34.52, 90.0 * i});
    t.placed.push_back({1, -117.55, 34.55, 0.0});
    DSF_ComposePolygon row;
    row.def = 0;
    row.parameter = 12; // metres high
    row.windings = {rect(-117.59, 34.53, -117.585, 34.531)};
    t.polys.push_back(row);
    DSF_ComposePolygon wood;
    wood.def = 1;
    wood.parameter = 200; // density
    wood.windings = {rect(-117.3, 34.3, -117.25, 34.35)};
    t.polys.push_back(wood);
    // Two roads meeting at junction 2, each with one shape point.
    t.chains.push_back({0, 1, {-117.7, 34.5, 0, 1, -117.65, 34.51, 0, 0, -117.6, 34.5, 0, 2}});
    t.chains.push_back({0, 1, {-117.6, 34.5, 0, 2, -117.6, 34.45, 0, 0, -117.6, 34.4, 0, 3}});
    return t;
}

DSF_ComposeTile overlay_tile()
{
    DSF_ComposeTile t;
    t.props = {{"sim/overlay", "1"}, {"sim/exclude_fac", "-118/34.9375/-117.9375/35"}};
    t.objects = {"lib/sample/shed.obj"};
    for (int i = 0; i < 3; ++i)
        t.placed.push_back({0, -117.45 + 0.005 * i, 34.6, 45.0});
    return t;
}

art_image meadow(float shade)
{
    art_image img = ART_image(64, 64, ART_rgb(0.35f * shade, 0.55f * shade, 0.22f * shade));
    for (int y = 0; y < 64; y += 8)
        ART_fill(&img, {0, 64, y, y + 2}, ART_rgb(0.3f * shade, 0.5f * shade, 0.2f * shade));
    return img;
}

art_image orchard()
{
    art_image img = ART_image(64, 64, ART_rgb(0.45f, 0.4f, 0.25f));
    for (int y = 4; y < 64; y += 16)
        for (int x = 4; x < 64; x += 16)
            ART_fill(&img, {x, x + 8, y, y + 8}, ART_rgb(0.15f, 0.4f, 0.12f));
    return img;
}

int write_png(const mkdemo_ctx& ctx, const std::string& rel, const art_image& img)
{
    std::string err;
    if (ART_write_png(ctx.out + rel, img, 0, &err) != 0) {
        fprintf(stderr, "mkdemo: %s\n", err.c_str());
        return 1;
    }
    return 0;
}

int write_tile(const mkdemo_ctx& ctx, const std::string& folder, const DSF_ComposeTile& t)
{
    const std::string rel = folder + tile_name;
    if (MKDEMO_mkdirs(ctx, rel.substr(0, rel.rfind('/') + 1)) != 0) return 1;
    if (!DSF_ComposeFile(ctx.out + rel, t)) {
        fprintf(stderr, "mkdemo: could not write %s\n", rel.c_str());
        return 1;
    }
    return 0;
}

int make_sample_tile(const mkdemo_ctx& ctx)
{
    const std::string terrain = std::string(tile_folder) + "terrain/";
    if (MKDEMO_mkdirs(ctx, terrain) != 0) return 1;
    if (write_png(ctx, terrain + "meadow.png", meadow(1.0f)) ||
        write_png(ctx, terrain + "meadow_LIT.png", meadow(0.1f)) ||
        write_png(ctx, terrain + "orchard.png", orchard()))
        return 1;
    if (MKDEMO_write(ctx, terrain + "orchard.ter",
                     "A\n800\nTERRAIN\n\nBASE_TEX orchard.png\nSURFACE grass\n") != 0)
        return 1;
    return write_tile(ctx, tile_folder, base_tile()) ||
           write_tile(ctx, overlay_folder, overlay_tile());
}

} // namespace

static MKDEMO_generator g_tile("sample tile", make_sample_tile);
