// The fixed textures of world start-up:
//   "Resources/bitmaps/terrain/water/<n> <state>/sea01.png" .. "sea16.png"
//       for the seven sea states: grey ripples (the water's alpha texture),
//       rougher with the sea state, one step of their drift per frame, so
//       that the sixteen frames loop
//   "Resources/bitmaps/world/maps/"
//       nrt_land, nrt_water, nrt_airport   flat map colours
//       sec_land                           height colours, s = height / 9144 m
//                                          (green lowlands to white peaks)
//       sec_water, sec_airport             flat colours of the altitude map
//   "Resources/bitmaps/world/powerlines.png"
//       three dark wires across a clear texture, t along the line

#include "mkdemo.h"
#include "mkdemo/art/art.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace
{

const char* const sea_states[7] = {"1 Calm",  "2 Smooth",     "3 Slight", "4 Moderate",
                                   "5 Rough", "6 Very Rough", "7 High"};
const int sea_px = 32;
const float two_pi = 6.2831853f;

// Frame f (0..15) of sea state s (1..7): two crossing ripple trains whose
// strength grows with the state; each frame moves them a sixteenth of a
// wavelength.
art_image sea_frame(int s, int f)
{
    art_image img = ART_image(sea_px, sea_px, ART_rgb(0, 0, 0));
    const float amp = 0.05f + 0.06f * s;
    const float phase = two_pi * f / 16;
    for (int y = 0; y < sea_px; ++y)
        for (int x = 0; x < sea_px; ++x) {
            const float u = two_pi * x / sea_px, v = two_pi * y / sea_px;
            const float h = std::sin(2 * u + v + phase) + 0.5f * std::sin(3 * v - u - 2 * phase);
            const float g = std::fmin(1.0f, std::fmax(0.0f, 0.5f + amp * h));
            ART_put(&img, x, y, ART_rgb(g, g, g));
        }
    return img;
}

art_image flat(float r, float g, float b)
{
    return ART_image(8, 8, ART_rgb(r, g, b));
}

// 256 heights from sea level (s = 0) to 9144 m (s = 1).
art_image height_ramp()
{
    art_image img = ART_image(256, 4, ART_rgb(0, 0, 0));
    for (int x = 0; x < 256; ++x) {
        const float t = x / 255.0f;
        const art_rgba c = t < 0.5f ? ART_rgb(0.35f + 0.6f * t, 0.6f - 0.1f * t, 0.3f)
                                    : ART_rgb(0.65f + 0.6f * (t - 0.5f), 0.55f + 0.8f * (t - 0.5f),
                                              0.3f + 1.3f * (t - 0.5f));
        for (int y = 0; y < 4; ++y)
            ART_put(&img, x, y, c);
    }
    return img;
}

art_image powerlines()
{
    art_image img = ART_image(32, 32, ART_rgb(0, 0, 0, 0));
    for (int wire : {4, 15, 26})
        ART_fill(&img, {wire, wire + 2, 0, 32}, ART_rgb(0.15f, 0.15f, 0.15f));
    return img;
}

int make_world_textures(const mkdemo_ctx& ctx)
{
    std::string err;
    for (int s = 1; s <= 7 && err.empty(); ++s) {
        const std::string folder =
            std::string("Resources/bitmaps/terrain/water/") + sea_states[s - 1];
        if (MKDEMO_mkdirs(ctx, folder) != 0) return 1;
        for (int f = 1; f <= 16 && err.empty(); ++f) {
            char name[sizeof "/sea-2147483648.png"]; // room for any int
            snprintf(name, sizeof name, "/sea%02d.png", f);
            ART_write_png(ctx.out + folder + name, sea_frame(s, f - 1), 0, &err);
        }
    }
    const std::string maps = "Resources/bitmaps/world/maps/";
    if (MKDEMO_mkdirs(ctx, maps) != 0) return 1;
    const struct {
        const char* name;
        art_image img;
    } images[] = {
        {"nrt_land.png", flat(0.55f, 0.7f, 0.4f)},    {"nrt_water.png", flat(0.3f, 0.45f, 0.75f)},
        {"nrt_airport.png", flat(0.6f, 0.6f, 0.62f)}, {"sec_land.png", height_ramp()},
        {"sec_water.png", flat(0.4f, 0.6f, 0.85f)},   {"sec_airport.png", flat(0.8f, 0.3f, 0.6f)},
    };
    for (const auto& i : images)
        if (err.empty()) ART_write_png(ctx.out + maps + i.name, i.img, 0, &err);
    if (err.empty())
        ART_write_png(ctx.out + "Resources/bitmaps/world/powerlines.png", powerlines(), 1, &err);
    if (!err.empty()) {
        fprintf(stderr, "world textures: %s\n", err.c_str());
        return 1;
    }
    return 0;
}

} // namespace

static MKDEMO_generator g_world_textures("world textures", make_world_textures);
