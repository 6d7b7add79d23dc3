// The lights of the install folder: the light definition file
// "Resources/bitmaps/world/lites/lights.txt" and the three light programs of
// "Resources/shaders/", copied from tools/data, and the light texture
// "lights.png" that the definition file names, drawn here.
//
// The texture is a 4 x 4 grid of 64-pixel cells (t from the bottom row):
//   row 0: white, red, green and blue glows
//   row 1: amber, yellow and soft white glows, a white ground spot
//   row 2: blue, green, red and amber ground spots
//   row 3: white, red, green and amber wide halos
// A glow is a bright core in a soft halo; its colour is in the pixels and its
// shape in the alpha, which is 0 at the cell's edge so that neighbours never
// bleed into each other.

#include "mkdemo.h"
#include "mkdemo/art/art.h"

#include <cmath>
#include <cstdio>

namespace
{

const int cells = 4;
const int cell_px = 64;

struct glow_t {
    float r, g, b;
    float core; // radius of the core, in cell widths
    float halo; // radius of the halo, in cell widths
    float flat; // 1: a ground spot with a hard edge instead of a glow
};

const glow_t white = {1.0f, 1.0f, 1.0f, 0.08f, 0.22f, 0};
const glow_t grid[cells][cells] = {
    {white,
     {1.0f, 0.15f, 0.1f, 0.08f, 0.22f, 0},
     {0.2f, 1.0f, 0.3f, 0.08f, 0.22f, 0},
     {0.3f, 0.45f, 1.0f, 0.08f, 0.22f, 0}},
    {{1.0f, 0.6f, 0.15f, 0.08f, 0.22f, 0},
     {1.0f, 0.95f, 0.3f, 0.08f, 0.22f, 0},
     {1.0f, 0.95f, 0.85f, 0.12f, 0.3f, 0},
     {1.0f, 1.0f, 0.95f, 0.3f, 0.42f, 1}},
    {{0.3f, 0.45f, 1.0f, 0.3f, 0.42f, 1},
     {0.2f, 1.0f, 0.3f, 0.3f, 0.42f, 1},
     {1.0f, 0.15f, 0.1f, 0.3f, 0.42f, 1},
     {1.0f, 0.6f, 0.15f, 0.3f, 0.42f, 1}},
    {{1.0f, 1.0f, 1.0f, 0.05f, 0.4f, 0},
     {1.0f, 0.15f, 0.1f, 0.05f, 0.4f, 0},
     {0.2f, 1.0f, 0.3f, 0.05f, 0.4f, 0},
     {1.0f, 0.6f, 0.15f, 0.05f, 0.4f, 0}},
};

float smoothstep(float e0, float e1, float x)
{
    float t = std::fmin(1.0f, std::fmax(0.0f, (x - e0) / (e1 - e0)));
    return t * t * (3.0f - 2.0f * t);
}

// Alpha of a glow at distance d (cell widths) from the cell's centre.
float glow_alpha(const glow_t& g, float d)
{
    if (g.flat) return 1.0f - smoothstep(g.core, g.halo, d);
    const float core = std::exp(-(d * d) / (2.0f * g.core * g.core));
    const float halo = 0.45f * std::exp(-(d * d) / (2.0f * g.halo * g.halo / 4.0f));
    const float edge = 1.0f - smoothstep(0.38f, 0.48f, d);
    return std::fmin(1.0f, core + halo) * edge;
}

int make_lights(const mkdemo_ctx& ctx)
{
    if (MKDEMO_copy_data(ctx, "bitmaps/world/lites/lights.txt") != 0) return 1;
    for (const char* name : {"light_flash_v.txt", "light_dir_v.txt", "light_f.txt"})
        if (MKDEMO_copy_data(ctx, std::string("shaders/") + name) != 0) return 1;

    art_image img = ART_image(cells * cell_px, cells * cell_px, ART_rgb(0, 0, 0, 0));
    for (int row = 0; row < cells; ++row)
        for (int col = 0; col < cells; ++col) {
            const glow_t& g = grid[row][col];
            for (int y = 0; y < cell_px; ++y)
                for (int x = 0; x < cell_px; ++x) {
                    const float dx = (x + 0.5f) / cell_px - 0.5f, dy = (y + 0.5f) / cell_px - 0.5f;
                    const float d = std::sqrt(dx * dx + dy * dy);
                    // The core of a glow burns white; its colour shows in the halo.
                    const float w = g.flat ? 0.0f : std::exp(-(d * d) / (g.core * g.core));
                    art_rgba c = ART_rgb(g.r + (1.0f - g.r) * w, g.g + (1.0f - g.g) * w,
                                         g.b + (1.0f - g.b) * w, glow_alpha(g, d));
                    ART_put(&img, col * cell_px + x, row * cell_px + y, c);
                }
        }
    MKDEMO_mkdirs(ctx, "Resources/bitmaps/world/lites");
    std::string err;
    if (ART_write_png(ctx.out + "Resources/bitmaps/world/lites/lights.png", img, 1, &err) != 0) {
        fprintf(stderr, "mkdemo: lights.png: %s\n", err.c_str());
        return 1;
    }
    return 0;
}

} // namespace

static MKDEMO_generator gen("lights", make_lights);
