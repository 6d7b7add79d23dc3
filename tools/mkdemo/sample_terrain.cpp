// The sample terrain definition "Resources/default scenery/Sample Terrain/
// terrain/farmland.ter": farm fields as the base texture, a patchwork of
// crops blended over it where its alpha allows, lights for the night and a
// soft border for the edges of blended patches, all drawn here and written
// beside the file. The fields are projected, 500 m to a texture repeat, and
// the ground is grass.
//
// Textures (128 x 128 pixels, t counted from the bottom row):
//   farmland.png      RGBA  fields in four shades, parted by darker tracks
//   crops.png         RGBA  stripes of crop, their alpha fading out to the edges
//   farmland_lit.png  RGB   black, with a few yellow farmyard lights
//   border.png        RGBA  grey ramp, opaque at s = 0, clear at s = 1 (read as alpha)

#include "mkdemo.h"
#include "mkdemo/art/art.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

static const char* const terrain_folder = "Resources/default scenery/Sample Terrain/terrain/";

namespace
{

const int tex_size = 128;

art_image fields()
{
    art_image img = ART_image(tex_size, tex_size, ART_rgb(0.42f, 0.5f, 0.25f));
    const art_rgba shades[4] = {ART_rgb(0.48f, 0.58f, 0.28f), ART_rgb(0.62f, 0.56f, 0.3f),
                                ART_rgb(0.36f, 0.46f, 0.22f), ART_rgb(0.55f, 0.45f, 0.3f)};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            ART_fill(&img, {i * 64 + 2, i * 64 + 62, j * 64 + 2, j * 64 + 62}, shades[i + 2 * j]);
    return img;
}

art_image crops()
{
    art_image img = ART_image(tex_size, tex_size, ART_rgb(0, 0, 0, 0));
    for (int y = 0; y < tex_size; ++y)
        for (int x = 0; x < tex_size; ++x) {
            // Rows of crop every 8 pixels, fading towards the picture's edges.
            const float edge =
                std::min(std::min(x, tex_size - 1 - x), std::min(y, tex_size - 1 - y));
            const float a = std::min(1.0f, edge / 24.0f);
            const float g = (x / 4) % 2 ? 0.55f : 0.45f;
            ART_put(&img, x, y, ART_rgb(0.3f, g, 0.15f, a));
        }
    return img;
}

art_image lights()
{
    art_image img = ART_image(tex_size, tex_size, ART_rgb(0, 0, 0));
    const float yards[4][2] = {{20, 30}, {90, 24}, {40, 100}, {104, 96}};
    for (const auto& p : yards)
        ART_shape(&img, {(int)p[0] - 4, (int)p[0] + 5, (int)p[1] - 4, (int)p[1] + 5},
                  ART_in_disc(p[0], p[1], 3), ART_rgb(1.0f, 0.85f, 0.4f));
    return img;
}

art_image border()
{
    art_image img = ART_image(tex_size, tex_size, ART_rgb(0, 0, 0));
    for (int y = 0; y < tex_size; ++y)
        for (int x = 0; x < tex_size; ++x) {
            const float v = 1.0f - (float)x / (tex_size - 1);
            ART_put(&img, x, y, ART_rgb(v, v, v));
        }
    return img;
}

const char* const terrain_text = "A\n"
                                 "800\n"
                                 "TERRAIN\n"
                                 "\n"
                                 "BASE_TEX farmland.png\n"
                                 "COMPOSITE_TEX crops.png\n"
                                 "LIT_TEX farmland_lit.png\n"
                                 "BORDER_TEX border.png\n"
                                 "PROJECTED 500 500\n"
                                 "COMPOSITE_BORDERS\n"
                                 "SURFACE grass\n";

int make_sample_terrain(const mkdemo_ctx& ctx)
{
    const std::string folder = terrain_folder;
    if (MKDEMO_mkdirs(ctx, folder) != 0) return 1;
    const struct {
        const char* name;
        art_image img;
        int with_alpha;
    } textures[] = {
        {"farmland.png", fields(), 1},
        {"crops.png", crops(), 1},
        {"farmland_lit.png", lights(), 0},
        {"border.png", border(), 1},
    };
    std::string err;
    for (const auto& t : textures)
        if (ART_write_png(ctx.out + folder + t.name, t.img, t.with_alpha, &err) != 0) {
            fprintf(stderr, "mkdemo: %s\n", err.c_str());
            return 1;
        }
    return MKDEMO_write(ctx, folder + "farmland.ter", terrain_text);
}

} // namespace

static MKDEMO_generator g_terrain("sample terrain", make_sample_terrain);
