// The sample ENV tile of the degree (35, -118), north of the sample DSF
// tile: "Custom Scenery/Sample ENV/Earth nav data/+30-120/+35-118.env",
// version 650, with the land-use table "Resources/bitmaps/terrain/
// land_use.txt" and the land uses' textures and border atlases.
//
// The tile's ground is a gentle slope; its land uses run in bands from west
// to east (water, sand, grass, farmland, forest, rock) with a wavy edge, so
// that cells blend across every band border. A pond in the middle shows the
// package's custom texture "pond". It holds objects of every type (buildings
// of each height class, a radio tower, smoke stacks, the package's own hut,
// a record of no object) and segments in every list.
//
// The land-use table has 80 entries; the bands use six of its textures.
// Each land use has its texture and a border atlas of 8 x 2 cells whose
// alpha covers the corners of the cell's pattern.

#include "mkdemo.h"
#include "mkdemo/art/art.h"

#include "env_compose.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace
{

const char* const package = "Custom Scenery/Sample ENV/";
const int south = 35, west = -118;
const char* const terrain = "Resources/bitmaps/terrain/";

struct band {
    int code;
    const char* name;
    float r, g, b;
};
const band bands[] = {{14, "water", 0.1f, 0.25f, 0.5f},    {21, "sand", 0.8f, 0.74f, 0.5f},
                      {20, "grass", 0.35f, 0.6f, 0.25f},   {40, "farmland", 0.6f, 0.5f, 0.2f},
                      {50, "forest", 0.12f, 0.35f, 0.12f}, {60, "rock", 0.5f, 0.48f, 0.45f}};
const int band_count = 6;

// Atlas cells (column, row) of the border patterns 1 .. 14 and the corners
// each covers (SW 1, NW 2, NE 4, SE 8).
const int pattern_cell[14][2] = {{3, 0}, {6, 1}, {3, 1}, {5, 1}, {7, 0}, {7, 1}, {4, 0},
                                 {4, 1}, {2, 0}, {2, 1}, {1, 1}, {1, 0}, {0, 0}, {0, 1}};
const int pattern_corners[14] = {9, 3, 6, 12, 4, 8, 1, 2, 11, 7, 14, 13, 10, 5};

std::string land_use_table()
{
    std::string t = "A\n3 land uses of the sample install\n"
                    "Each line: a word, the land-use code, the texture name.\n"
                    "Codes 14 and 15 are water.\nRank is the line's place.\n"
                    "Generated for the sample ENV tile.\n-\n";
    // Ranks: water lowest, then the bands in drawing order; the rest of the
    // codes take the grass texture.
    int written = 0;
    auto entry = [&](int code, const char* name) {
        t += "LU " + std::to_string(code) + " " + name + "\n";
        ++written;
    };
    entry(14, "water");
    entry(15, "water");
    for (int b = 1; b < band_count; ++b)
        entry(bands[b].code, bands[b].name);
    // `entry` counts what it writes: up to 80 entries in all.
    int code = 0;
    while (written < 80) {
        bool used = code == 15;
        for (const band& b : bands)
            used = used || b.code == code;
        if (!used) entry(code, "grass");
        ++code;
    }
    return t;
}

art_image ground(const band& b)
{
    art_image img = ART_image(64, 64, ART_rgb(b.r, b.g, b.b));
    for (int y = 0; y < 64; y += 8)
        for (int x = (y / 8) % 2 * 4; x < 64; x += 8)
            ART_fill(&img, {x, x + 3, y, y + 3}, ART_rgb(b.r * 0.85f, b.g * 0.85f, b.b * 0.85f));
    return img;
}

// The border atlas: 8 x 2 cells of 32 pixels; in each cell the alpha falls
// from 1 at the pattern's corners to 0 half a cell away from them. Rows are
// written with t = 0 at the bottom of the picture.
art_image border_atlas(const band& b)
{
    const int cell = 32;
    art_image img = ART_image(8 * cell, 2 * cell, ART_rgb(b.r, b.g, b.b, 0.0f));
    const float corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}}; // SW, NW, NE, SE in (s, t)
    for (int p = 0; p < 14; ++p)
        for (int y = 0; y < cell; ++y)
            for (int x = 0; x < cell; ++x) {
                const float s = (x + 0.5f) / cell, t = (y + 0.5f) / cell;
                float a = 0;
                for (int c = 0; c < 4; ++c) {
                    if (!(pattern_corners[p] & (1 << c))) continue;
                    const float d =
                        std::max(std::fabs(s - corners[c][0]), std::fabs(t - corners[c][1]));
                    a = std::max(a, std::min(1.0f, std::max(0.0f, 1.5f - 2.0f * d)));
                }
                const int px = pattern_cell[p][0] * cell + x;
                const int py = 2 * cell - 1 - (pattern_cell[p][1] * cell + y);
                ART_put(&img, px, py, ART_rgb(b.r, b.g, b.b, a));
            }
    return img;
}

art_image pond()
{
    art_image img = ART_image(64, 64, ART_rgb(0.3f, 0.55f, 0.25f));
    ART_shape(&img, {0, 64, 0, 64}, ART_in_disc(32, 32, 26), ART_rgb(0.15f, 0.35f, 0.55f));
    return img;
}

int write_png(const mkdemo_ctx& ctx, const std::string& rel, const art_image& img, int alpha)
{
    std::string err;
    if (ART_write_png(ctx.out + rel, img, alpha, &err) != 0) {
        fprintf(stderr, "mkdemo: %s\n", err.c_str());
        return 1;
    }
    return 0;
}

int code_at(int i, int j)
{
    return (j * 9999 / 200) * 10000 + i * 9999 / 150;
}

ENV_ComposeTile sample_env()
{
    ENV_ComposeTile t;
    t.mark = 'a';
    t.version = 650;
    t.lat = south;
    t.lon = west;
    const int cols = 151, rows = 201;
    t.elevation.resize(cols * rows);
    t.ter.resize(cols * rows);
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) {
            const size_t v = (size_t)(j * cols + i);
            // Bands 25 columns wide, their edges waving by up to 4 columns.
            const int wave = (int)std::lround(4.0 * std::sin(j * 0.15));
            const int b = std::min(band_count - 1, std::max(0, (i + wave) / 25));
            const int land = b == 0 ? 0 : 20 + 4 * b;
            t.elevation[v] = b == 0 ? 0 : land + i / 2 + j / 4;
            // Body codes 0 .. 7 spread over the cells, for both diagonals.
            t.ter[v] = ENV_TerrainCode(0, 0, (i * 7 + j * 3) % 8, 0, bands[b].code);
        }
    // The pond: one custom-textured block of 4 x 4 cells, cut into pieces.
    for (int dj = 0; dj < 4; ++dj)
        for (int di = 0; di < 4; ++di)
            t.ter[(size_t)((100 + dj) * cols + 70 + di)] = ENV_TerrainCode(di, dj, 3, 4, 1000);
    t.objects = {
        {2, 35.52f, -117.42f, 90},  {2, 35.52f, -117.41f, 170}, {2, 35.52f, -117.4f, 220},
        {2, 35.52f, -117.39f, 270}, {2, 35.52f, -117.38f, 330}, {3, 35.7f, -117.2f, 0},
        {5, 35.3f, -117.6f, 0},     {6, 35.31f, -117.6f, 0},    {8, 35.5f, -117.5f, 45, "hut"},
        {4, 35.5f, -117.5f, 0},
    };
    // Each list: a road across bands, as two chains meeting at a junction
    // shared with the next list where the version has one.
    t.lists.resize(6);
    for (int k = 0; k < 6; ++k) {
        const int j = 20 + 30 * k;
        if (k == 4) {
            const float lat = south + j / 200.0f;
            t.lists[4] = {{0, lat, -117.9f, 'x'},
                          {0, lat + 0.01f, -117.7f, 'x'},
                          {0, lat, -117.5f, 'e'},
                          {0, lat + 0.02f, -117.3f, 'x'},
                          {0, lat + 0.03f, -117.2f, 'e'}};
            continue;
        }
        t.lists[(size_t)k] = {{code_at(10, j)}, {code_at(40, j + 2)},  {-code_at(75, j)},
                              {code_at(75, j)}, {code_at(75, j + 20)}, {-code_at(120, j + 25)}};
    }
    t.custom_names = {"pond", "untitled"};
    return t;
}

// The package's own object: a hut of five grey faces in the oldest object
// form (record 4: "4 s1 s2 t1 t2" and four corners), its texture "hut.png"
// beside it.
std::string hut_obj()
{
    std::string s = "I\n2 version\n\nhut\n";
    const char* const faces[] = {
        "-3 0 3\n3 0 3\n3 4 3\n-3 4 3\n", "3 0 -3\n-3 0 -3\n-3 4 -3\n3 4 -3\n",
        "3 0 3\n3 0 -3\n3 4 -3\n3 4 3\n", "-3 0 -3\n-3 0 3\n-3 4 3\n-3 4 -3\n",
        "-3 4 3\n3 4 3\n3 4 -3\n-3 4 -3\n"};
    for (const char* f : faces)
        s += std::string("4 0 0 0 0\n") + f;
    return s + "99\n";
}

int make_sample_env(const mkdemo_ctx& ctx)
{
    if (MKDEMO_write(ctx, std::string(terrain) + "land_use.txt", land_use_table()) != 0) return 1;
    for (int b = 1; b < band_count; ++b) {
        const std::string base = std::string(terrain) + bands[b].name + "0_000";
        if (write_png(ctx, base + ".png", ground(bands[b]), 0) ||
            write_png(ctx, base + "_C.png", border_atlas(bands[b]), 1))
            return 1;
    }
    const std::string folder = std::string(package);
    if (MKDEMO_mkdirs(ctx, folder + "custom terrain textures/") != 0 ||
        write_png(ctx, folder + "custom terrain textures/pond.png", pond(), 0) ||
        MKDEMO_write(ctx, folder + "custom objects/hut.obj", hut_obj()) != 0 ||
        write_png(ctx, folder + "custom objects/hut.png",
                  ART_image(16, 16, ART_rgb(0.55f, 0.5f, 0.45f)), 0))
        return 1;
    return MKDEMO_write(ctx, folder + "Earth nav data/+30-120/+35-118.env",
                        ENV_ComposeBytes(sample_env()));
}

} // namespace

static MKDEMO_generator g_env("sample ENV tile", make_sample_env);
