// The sample forest "Resources/default scenery/Sample Forest/mixed_woods.for": a mixed
// wood of three tree kinds over an undergrowth of two, all cut from one
// texture beside it, "trees.png", that the forest editor opens.
//
// Texture layout (256 x 256 pixels, RGBA, t counted from the bottom row; the
// upper half is left clear):
//   s   0..64,  t 0..128   fir          s 192..256, t  0..64   bush
//   s  64..128, t 0..128   oak          s 192..256, t 64..128  fern
//   s 128..192, t 0..128   birch

#include "mkdemo.h"
#include "mkdemo/art/art.h"

#include "assets/forest_file.h"
#include "foundation/globals.h"

#include <cstdio>

static const char* const forest_folder = "Resources/default scenery/Sample Forest/";
static const char* const forest_name = "mixed_woods.for";
static const char* const forest_texture = "trees.png";

namespace
{

const int tex_size = 256;

void trunk(art_image* img, float x0, float x1, float top, art_rgba c)
{
    ART_shape(img, {(int)x0, (int)x1 + 1, 0, (int)top + 1},
              ART_in_polygon({x0, 0, x1, 0, (x0 + x1) / 2 + 1, top, (x0 + x1) / 2 - 1, top}), c);
}

void disc(art_image* img, float cx, float cy, float r, art_rgba c)
{
    ART_shape(img, {(int)(cx - r), (int)(cx + r) + 1, (int)(cy - r), (int)(cy + r) + 1},
              ART_in_disc(cx, cy, r), c);
}

// A fir: a dark trunk under three tiers of needles, lighter toward the top.
void fir(art_image* img, float x)
{
    trunk(img, x + 28, x + 36, 40, ART_rgb(0.3f, 0.2f, 0.12f));
    const float tiers[3][3] = {
        {10, 70, 28}, {45, 100, 22}, {75, 126, 15}}; // bottom, top, half width
    for (int i = 0; i < 3; ++i) {
        const float g = 0.22f + 0.06f * i;
        ART_shape(img, {(int)x, (int)x + 64, (int)tiers[i][0], (int)tiers[i][1] + 1},
                  ART_in_polygon({x + 32 - tiers[i][2], tiers[i][0], x + 32 + tiers[i][2],
                                  tiers[i][0], x + 32, tiers[i][1]}),
                  ART_rgb(0.08f, g, 0.1f));
    }
}

// An oak: a thick trunk and a broad crown of overlapping leaf clusters.
void oak(art_image* img, float x)
{
    trunk(img, x + 27, x + 37, 60, ART_rgb(0.35f, 0.25f, 0.15f));
    const float clusters[5][3] = {
        {32, 80, 26}, {18, 70, 16}, {46, 70, 16}, {24, 98, 18}, {40, 100, 18}};
    for (int i = 0; i < 5; ++i)
        disc(img, x + clusters[i][0], clusters[i][1], clusters[i][2],
             ART_rgb(0.18f + 0.03f * i, 0.42f + 0.04f * i, 0.12f));
}

// A birch: a slender white trunk with dark marks and a light, narrow crown.
void birch(art_image* img, float x)
{
    trunk(img, x + 29, x + 35, 90, ART_rgb(0.9f, 0.9f, 0.86f));
    for (int y = 8; y < 80; y += 13)
        ART_fill(img, {(int)x + 29, (int)x + 33, y, y + 2}, ART_rgb(0.15f, 0.15f, 0.15f));
    const float clusters[4][3] = {{32, 96, 18}, {26, 78, 14}, {38, 84, 14}, {32, 114, 12}};
    for (int i = 0; i < 4; ++i)
        disc(img, x + clusters[i][0], clusters[i][1], clusters[i][2],
             ART_rgb(0.45f + 0.04f * i, 0.62f + 0.03f * i, 0.2f));
}

// Undergrowth: a round bush and a spray of fern fronds.
void bush(art_image* img, float x, float y)
{
    const float clusters[4][3] = {{20, 20, 16}, {44, 20, 16}, {32, 32, 18}, {32, 16, 14}};
    for (int i = 0; i < 4; ++i)
        disc(img, x + clusters[i][0], y + clusters[i][1], clusters[i][2],
             ART_rgb(0.15f + 0.03f * i, 0.35f + 0.04f * i, 0.1f));
}

void fern(art_image* img, float x, float y)
{
    const float tips[5][2] = {{4, 30}, {16, 52}, {32, 60}, {48, 52}, {60, 30}};
    for (int i = 0; i < 5; ++i)
        ART_shape(img, {(int)x, (int)x + 64, (int)y, (int)y + 64},
                  ART_in_thick_line(x + 32, y + 2, x + tips[i][0], y + tips[i][1], 3),
                  ART_rgb(0.25f, 0.5f + 0.03f * i, 0.15f));
}

tree_info_struct tree(int cell_s, int cell_t, int w, int h, float min_h, float max_h, int quads,
                      float percent, const char* comment)
{
    tree_info_struct t;
    t.s1 = (float)cell_s / tex_size;
    t.s2 = (float)(cell_s + w) / tex_size;
    t.t1 = (float)cell_t / tex_size;
    t.t2 = (float)(cell_t + h) / tex_size;
    t.sc = 0.5f;
    t.aspect = (float)w / (float)h;
    t.min_h = min_h;
    t.max_h = max_h;
    t.quads = quads;
    t.percent = percent;
    t.comment = comment;
    return t;
}

forest_info_struct sample_forest()
{
    forest_info_struct f;
    f.lod = 4000;
    f.spacing_x = 12;
    f.spacing_z = 12;
    f.random_x = 4;
    f.random_z = 0;
    f.layers.resize(2);
    f.layers[0].trees = {tree(0, 0, 64, 128, 10, 18, 2, 45, "fir"),
                         tree(64, 0, 64, 128, 8, 14, 3, 35, "oak"),
                         tree(128, 0, 64, 128, 9, 15, 2, 20, "birch")};
    f.layers[1].trees = {tree(192, 0, 64, 64, 1, 2.5f, 2, 60, "bush"),
                         tree(192, 64, 64, 64, 0.5f, 1.5f, 1, 30, "fern")};
    return f;
}

int make_sample_forest(const mkdemo_ctx& ctx)
{
    const std::string folder = forest_folder;
    if (MKDEMO_mkdirs(ctx, folder) != 0) return 1;
    art_image img = ART_image(tex_size, tex_size, ART_rgb(0, 0, 0, 0));
    fir(&img, 0);
    oak(&img, 64);
    birch(&img, 128);
    bush(&img, 192, 0);
    fern(&img, 192, 64);
    std::string err;
    if (ART_write_png(ctx.out + folder + forest_texture, img, 1, &err) != 0) {
        fprintf(stderr, "mkdemo: %s\n", err.c_str());
        return 1;
    }

    // The forest's texture is named by its slot once loaded; here, with no
    // texture manager, the file is written without one and the name put in.
    app_path = ctx.out;
    const std::string path = folder + forest_name;
    if (!io_write_forest(path, sample_forest())) {
        fprintf(stderr, "mkdemo: cannot write %s\n", path.c_str());
        return 1;
    }
    FILE* f = fopen((ctx.out + path).c_str(), "rb");
    std::string text;
    char buf[4096];
    for (size_t n; f && (n = fread(buf, 1, sizeof buf, f)) > 0;)
        text.append(buf, n);
    if (f) fclose(f);
    const size_t at = text.find("TEXTURE \n");
    if (at == std::string::npos)
        return fprintf(stderr, "mkdemo: %s has no TEXTURE line\n", path.c_str()), 1;
    text.replace(at, 9, std::string("TEXTURE ") + forest_texture + "\n");
    return MKDEMO_write(ctx, path, text);
}

} // namespace

static MKDEMO_generator g_forest("sample forest", make_sample_forest);
