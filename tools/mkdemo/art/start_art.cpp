#include "mkdemo/art/start_art.h"

#include <algorithm>
#include <cmath>

namespace
{

struct rgbf {
    float r, g, b;
};

rgbf mix(rgbf a, rgbf b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

art_rgba opaque(rgbf c)
{
    return ART_rgb(c.r, c.g, c.b);
}

// A ridge line: height above the bottom at column x, from a few fixed sines
// (the picture is the same on every build).
float ridge(float x, float base, float amp, float phase)
{
    return base + amp * (0.55f * std::sin(x * 0.0061f + phase) +
                         0.3f * std::sin(x * 0.0173f + 2.1f * phase) +
                         0.15f * std::sin(x * 0.0419f + 3.7f * phase));
}

const int horizon = 250; // rows from the bottom to the far plain

void draw_sky(art_image* img)
{
    const rgbf top = {0.08f, 0.08f, 0.3f}, mid = {0.2f, 0.2f, 0.8f}, low = {1.0f, 0.5f, 0.3f},
               glow = {1.0f, 0.8f, 0.2f};
    for (int y = horizon; y < img->h; ++y) {
        float t = (float)(y - horizon) / (img->h - horizon);
        rgbf c = t < 0.45f ? mix(mix(glow, low, std::min(1.0f, t / 0.12f)), mid,
                                 std::max(0.0f, (t - 0.12f) / 0.33f))
                           : mix(mid, top, (t - 0.45f) / 0.55f);
        for (int x = 0; x < img->w; ++x)
            ART_put(img, x, y, opaque(c));
    }
    // The sun, low over the hills.
    ART_shape(img, {640, 800, 250, 420}, ART_in_disc(720, 330, 62), ART_rgb(1, 0.85f, 0.35f));
    ART_shape(img, {600, 840, 220, 460}, ART_in_ring(720, 330, 62, 90),
              ART_rgb(1, 0.8f, 0.2f, 0.12f));
}

void draw_hills(art_image* img)
{
    struct layer {
        float base, amp, phase;
        rgbf colour;
    } layers[] = {
        {horizon + 95.0f, 70.0f, 0.4f, {0.45f, 0.35f, 0.6f}},
        {horizon + 55.0f, 55.0f, 1.7f, {0.3f, 0.22f, 0.45f}},
        {horizon + 20.0f, 35.0f, 2.9f, {0.16f, 0.14f, 0.3f}},
    };
    for (const layer& l : layers)
        for (int x = 0; x < img->w; ++x) {
            float h = ridge((float)x, l.base, l.amp, l.phase);
            int top = (int)std::floor(h);
            for (int y = 0; y < top && y < img->h; ++y)
                ART_put(img, x, y, opaque(l.colour));
            // Smooth the ridge's top pixel by its cover.
            ART_blend(img, x, top, opaque(l.colour), h - top);
        }
}

void draw_ground(art_image* img)
{
    const rgbf near = {0.06f, 0.12f, 0.08f}, far = {0.14f, 0.22f, 0.14f};
    for (int y = 0; y < horizon; ++y) {
        rgbf c = mix(near, far, (float)y / horizon);
        for (int x = 0; x < img->w; ++x)
            ART_put(img, x, y, opaque(c));
    }
    // The runway in perspective, its far end at the horizon.
    const float vx = 560, vy = horizon + 2.0f;
    auto runway = [=](float x, float y) {
        if (y > vy - 8 || y < 0) return false;
        float k = (vy - y) / vy; // 1 at the bottom edge, 0 at the vanishing point
        float half = 30 + 230 * k;
        float cx = vx + (380 - vx) * k;
        return x >= cx - half && x <= cx + half;
    };
    ART_shape(img, {0, 1024, 0, horizon}, runway, ART_rgb(0.3f, 0.3f, 0.3f));
    // Centre-line dashes, shorter and closer with distance.
    for (float d = 0.0f; d < 1.0f; d += 0.085f) {
        float k0 = 1.0f - d, k1 = 1.0f - d - 0.045f;
        float y0 = vy - vy * k0, y1 = vy - vy * k1;
        float x0 = vx + (380 - vx) * k0, x1 = vx + (380 - vx) * k1;
        ART_shape(img, {0, 1024, 0, horizon}, ART_in_thick_line(x0, y0, x1, y1, 0.6f + 3.0f * k0),
                  ART_rgb(1, 1, 0.9f));
    }
}

void draw_buildings(art_image* img)
{
    // Facades on the right: flat blocks with rows of lit windows.
    struct block {
        int x, w, h;
        rgbf wall;
    } blocks[] = {
        {790, 70, 120, {0.2f, 0.2f, 0.25f}},
        {866, 54, 170, {0.15f, 0.15f, 0.2f}},
        {926, 82, 95, {0.25f, 0.22f, 0.25f}},
        {840, 40, 70, {0.1f, 0.1f, 0.15f}},
    };
    const int ground = 150;
    for (const block& b : blocks) {
        ART_fill(img, {b.x, b.x + b.w, ground, ground + b.h}, opaque(b.wall));
        ART_fill(img, {b.x, b.x + b.w, ground + b.h - 3, ground + b.h}, ART_rgb(0.4f, 0.4f, 0.5f));
        for (int y = ground + 12; y + 8 < ground + b.h - 6; y += 14)
            for (int x = b.x + 7; x + 6 < b.x + b.w - 4; x += 12) {
                bool lit = ((x * 7 + y * 13) / 11) % 3 != 0;
                ART_fill(img, {x, x + 6, y, y + 8},
                         lit ? ART_rgb(1, 0.8f, 0.2f) : ART_rgb(0.1f, 0.1f, 0.15f));
            }
    }
    ART_fill(img, {770, 1024, 140, ground}, ART_rgb(0.12f, 0.12f, 0.14f));
}

void draw_trees(art_image* img)
{
    // A forest edge on the left: layered triangles.
    for (int k = 0; k < 14; ++k) {
        float x = 30.0f + k * 21.0f + (k % 3) * 6.0f, base = 160.0f + (k % 4) * 8.0f;
        float h = 70.0f + (float)((k * 37) % 5) * 12.0f, w = 22.0f + (float)(k % 3) * 4.0f;
        rgbf c = k % 2 ? rgbf{0.05f, 0.2f, 0.1f} : rgbf{0.08f, 0.28f, 0.12f};
        atlas_rect_t box = {(int)(x - w - 2), (int)(x + w + 2), (int)base - 12,
                            (int)(base + h + 2)};
        ART_fill(img, {(int)x - 2, (int)x + 2, (int)base - 12, (int)base},
                 ART_rgb(0.2f, 0.12f, 0.05f));
        ART_shape(img, box, ART_in_polygon({x - w, base, x + w, base, x, base + h}), opaque(c));
    }
}

} // namespace

art_image ART_draw_intro(const art_font& proportional)
{
    art_image img = ART_image(ART_INTRO_SIZE, ART_INTRO_SIZE, {0, 0, 0, 255});
    draw_sky(&img);
    draw_hills(&img);
    draw_ground(&img);
    draw_trees(&img);
    draw_buildings(&img);
    // The name, set in the interface font at six times its size, with a
    // shadow; and what the program is, at twice.
    const std::string name = "Veldmark";
    ART_text(&img, proportional, 62, 596, name, ART_rgb(0, 0, 0, 0.5f), 8);
    ART_text(&img, proportional, 56, 602, name, ART_rgb(1, 1, 0.9f), 8);
    ART_text(&img, proportional, 60, 560, "Scenery asset editor", ART_rgb(1, 0.8f, 0.2f), 3);
    // Alpha stays 255 everywhere: the picture is opaque.
    for (size_t i = 3; i < img.px.size(); i += 4)
        img.px[i] = 255;
    return img;
}
