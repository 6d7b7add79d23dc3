// The sample facade "Custom Scenery/Sample Facade/townhouse.fac", a two-storey
// brick town house, with its day and night textures in the sample's own
// "textures" folder; and the editor settings "Set Veldmark.prf" naming it, so
// that the editor opens on it.
//
// Texture layout (256 x 256 pixels, t counted from the bottom row):
//   s   0..16   left corner stones     t   0..64   ground floor
//   s  16..48   bay with the door      t  64..128  upper floor
//   s  48..80   bay with a shop window t 128..144  cornice
//   s  80..96   right corner stones
//   s 128..256, t 0..128: the flat gravel roof.
// A bay is 3 m wide and a floor 3.5 m high: 24 m per unit of s, 14 per unit of t.

#include "mkdemo.h"
#include "mkdemo/art/art.h"

#include "assets/facade_file.h"
#include "editor/app.h"
#include "foundation/globals.h"
#include "shell/prefs.h"

#include <cstdio>
#include <cstring>

static const char* const sample_folder = "Custom Scenery/Sample Facade/";
static const char* const sample_name = "townhouse.fac";

namespace
{

const int tex_size = 256;

float s_of(int px)
{
    return (float)px / tex_size;
}

// A small fixed variation per pixel, -1 .. 1, the same on every build.
float speckle(int x, int y)
{
    unsigned h = (unsigned)x * 374761393u + (unsigned)y * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return (float)((h ^ (h >> 16)) & 1023) / 511.5f - 1.0f;
}

void fill(art_image* img, int s0, int s1, int t0, int t1, art_rgba c)
{
    ART_fill(img, {s0, s1, t0, t1}, c);
}

// Brick courses 4 pixels high with staggered joints every 8 pixels.
void bricks(art_image* img, int s0, int s1, int t0, int t1)
{
    for (int y = t0; y < t1; ++y)
        for (int x = s0; x < s1; ++x) {
            const bool mortar = y % 4 == 3 || (x + (y / 4 % 2) * 4) % 8 == 0;
            const float v = 0.04f * speckle(x, y);
            ART_put(img, x, y,
                    mortar ? ART_rgb(0.72f, 0.69f, 0.63f)
                           : ART_rgb(0.6f + v, 0.3f + v * 0.5f, 0.2f + v * 0.5f));
        }
}

// Corner stones: pale blocks 8 pixels high, alternately long and short.
void quoins(art_image* img, int s0, int s1, int t0, int t1)
{
    for (int y = t0; y < t1; ++y)
        for (int x = s0; x < s1; ++x) {
            const int inset = (y / 8) % 2 ? 0 : 4;
            const bool stone = (s0 == 0 ? x < s1 - inset : x >= s0 + inset) && y % 8 != 7;
            if (stone) ART_put(img, x, y, ART_rgb(0.8f, 0.76f, 0.68f));
        }
}

// A window: a pale frame, dark panes in the day picture, lit panes at night.
void window(art_image* day, art_image* night, int s0, int s1, int t0, int t1, float glow)
{
    fill(day, s0 - 2, s1 + 2, t0 - 3, t0, ART_rgb(0.82f, 0.8f, 0.74f)); // sill
    fill(day, s0, s1, t0, t1, ART_rgb(0.9f, 0.9f, 0.86f));
    const int mid_s = (s0 + s1) / 2, mid_t = (t0 + t1) / 2;
    const atlas_rect_t panes[4] = {{s0 + 2, mid_s - 1, t0 + 2, mid_t - 1},
                                   {mid_s + 1, s1 - 2, t0 + 2, mid_t - 1},
                                   {s0 + 2, mid_s - 1, mid_t + 1, t1 - 2},
                                   {mid_s + 1, s1 - 2, mid_t + 1, t1 - 2}};
    for (const atlas_rect_t& p : panes) {
        ART_fill(day, p, ART_rgb(0.2f, 0.26f, 0.34f));
        ART_fill(night, p, ART_rgb(glow, glow * 0.82f, glow * 0.5f));
    }
}

void draw_textures(art_image* day, art_image* night)
{
    // Walls.
    bricks(day, 0, 96, 0, 128);
    quoins(day, 0, 16, 0, 128);
    quoins(day, 80, 96, 0, 128);
    fill(day, 0, 96, 0, 4, ART_rgb(0.5f, 0.48f, 0.45f)); // plinth

    // Ground floor: the door in the first bay, a shop window in the second.
    fill(day, 22, 42, 4, 48, ART_rgb(0.82f, 0.8f, 0.74f));
    fill(day, 24, 40, 4, 46, ART_rgb(0.25f, 0.14f, 0.1f));
    fill(day, 31, 33, 4, 46, ART_rgb(0.18f, 0.1f, 0.07f));
    fill(day, 36, 38, 24, 27, ART_rgb(0.85f, 0.75f, 0.3f)); // handle
    window(day, night, 52, 76, 14, 50, 1.0f);

    // Upper floor: one window per bay.
    window(day, night, 24, 40, 76, 116, 0.9f);
    window(day, night, 56, 72, 76, 116, 0.8f);

    // Cornice.
    fill(day, 0, 96, 128, 144, ART_rgb(0.84f, 0.8f, 0.72f));
    fill(day, 0, 96, 132, 134, ART_rgb(0.6f, 0.57f, 0.52f));
    fill(day, 0, 96, 141, 144, ART_rgb(0.7f, 0.67f, 0.6f));

    // Roof: gravel with a rim.
    for (int y = 0; y < 128; ++y)
        for (int x = 128; x < 256; ++x) {
            const float v = 0.42f + 0.06f * speckle(x, y);
            ART_put(day, x, y, ART_rgb(v, v, v + 0.02f));
        }
    ART_outline(day, {128, 256, 0, 128}, ART_rgb(0.3f, 0.3f, 0.3f));
}

FacadeWall_t wall(double min_width, double max_width, bool full)
{
    FacadeWall_t w;
    w.min_width = min_width;
    w.max_width = max_width;
    w.x_scale = 24;
    w.y_scale = 14;
    w.roof_slope = 0;
    if (full) {
        w.s_panels = {
            {s_of(0), s_of(16)}, {s_of(16), s_of(48)}, {s_of(48), s_of(80)}, {s_of(80), s_of(96)}};
        w.left = 1;
        w.center = 2;
        w.right = 1;
    } else {
        w.s_panels = {{s_of(48), s_of(80)}};
        w.center = 1;
    }
    w.t_floors = {{s_of(0), s_of(64)}, {s_of(64), s_of(128)}, {s_of(128), s_of(144)}};
    w.bottom = 1;
    w.middle = 1;
    w.top = 1;
    return w;
}

FacadeObj_t sample_facade()
{
    FacadeObj_t f;
    f.texture = "textures/townhouse.png";
    f.texture_lit = "textures/townhouse_LIT.png";
    f.ring = 1;
    f.two_sided = 0;

    FacadeLOD_t near_lod;
    near_lod.near_dist = 0;
    near_lod.far_dist = 2000;
    near_lod.roof_s = {0.5, 1.0, 1.0, 0.5};
    near_lod.roof_t = {0.0, 0.0, 0.5, 0.5};
    near_lod.walls = {wall(0, 5, false), wall(5, 1000, true)};

    // Far away the corner stones and the cornice are left out.
    FacadeLOD_t far_lod;
    far_lod.near_dist = 2000;
    far_lod.far_dist = 10000;
    far_lod.roof_s = near_lod.roof_s;
    far_lod.roof_t = near_lod.roof_t;
    FacadeWall_t plain = wall(0, 1000, false);
    plain.s_panels = {{s_of(16), s_of(80)}};
    plain.t_floors = {{s_of(0), s_of(128)}};
    plain.bottom = 0;
    plain.top = 0;
    far_lod.walls = {plain};

    f.lods = {near_lod, far_lod};
    return f;
}

int make_sample_facade(const mkdemo_ctx& ctx)
{
    const std::string folder = sample_folder;
    if (MKDEMO_mkdirs(ctx, folder + "textures") != 0) return 1;
    art_image day = ART_image(tex_size, tex_size, ART_rgb(0.15f, 0.15f, 0.15f));
    art_image night = ART_image(tex_size, tex_size, ART_rgb(0, 0, 0));
    draw_textures(&day, &night);
    std::string err;
    if (ART_write_png(ctx.out + folder + "textures/townhouse.png", day, 0, &err) != 0 ||
        ART_write_png(ctx.out + folder + "textures/townhouse_LIT.png", night, 0, &err) != 0) {
        fprintf(stderr, "mkdemo: %s\n", err.c_str());
        return 1;
    }

    app_path = ctx.out;
    FacadeObj_t fac = sample_facade();
    if (!SaveFacadeObjFile((folder + sample_name).c_str(), fac)) {
        fprintf(stderr, "mkdemo: cannot write %s%s\n", folder.c_str(), sample_name);
        return 1;
    }
    return 0;
}

// The settings as the editor starts them, with the sample as the facade.
int make_settings(const mkdemo_ctx& ctx)
{
    if (MKDEMO_mkdirs(ctx, "Resources/preferences") != 0) return 1;
    app_path = ctx.out;
    APP_clear_settings();
    snprintf(stg.facade_file_name, sizeof stg.facade_file_name, "%s%s", sample_folder, sample_name);
    pref.IO_set(pref_op_settings, 1);
    return ouf.fail() ? 1 : 0;
}

} // namespace

static MKDEMO_generator g_facade("sample facade", make_sample_facade);
static MKDEMO_generator g_settings("editor settings", make_settings);
