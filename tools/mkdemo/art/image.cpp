/*
 * Draws flat pictures in memory and saves them as PNG. Fills, outlines, shapes and pasted pictures
 * all reach the pixels through ART_put or ART_blend, whose bounds checks clip whatever hangs over
 * an edge, so the callers do no clipping themselves. Shapes are closures answering whether a point
 * is inside; ART_shape samples them and turns the hits into coverage for the blend. Colours are
 * stored with straight alpha, not multiplied by it.
 */
#include "mkdemo/art/art.h"

#include "gfx/image_io.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>

static unsigned char to_byte(float v)
{
    if (v <= 0.0f) return 0;
    if (v >= 1.0f) return 255;
    // Rounds to nearest instead of cutting off: 0.5 gives 127.5 and so 128.
    return (unsigned char)std::lround(v * 255.0f);
}

art_rgba ART_rgb(float r, float g, float b, float a)
{
    return {to_byte(r), to_byte(g), to_byte(b), to_byte(a)};
}

art_image ART_image(int w, int h, art_rgba fill)
{
    art_image img;
    img.w = w;
    img.h = h;
    // The cast makes the product a size_t calculation, so it does not overflow int. A zero side
    // gives an empty buffer, which the bounds checks keep from being indexed.
    img.px.resize((size_t)w * h * 4);
    for (size_t i = 0; i < img.px.size(); i += 4) {
        img.px[i] = fill.r;
        img.px[i + 1] = fill.g;
        img.px[i + 2] = fill.b;
        img.px[i + 3] = fill.a;
    }
    return img;
}

art_rgba ART_get(const art_image& img, int x, int y)
{
    if (x < 0 || y < 0 || x >= img.w || y >= img.h) return {0, 0, 0, 0};
    const unsigned char* p = &img.px[((size_t)y * img.w + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void ART_put(art_image* img, int x, int y, art_rgba c)
{
    if (x < 0 || y < 0 || x >= img->w || y >= img->h) return;
    unsigned char* p = &img->px[((size_t)y * img->w + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

void ART_blend(art_image* img, int x, int y, art_rgba c, float coverage)
{
    if (x < 0 || y < 0 || x >= img->w || y >= img->h || coverage <= 0.0f) return;
    unsigned char* p = &img->px[((size_t)y * img->w + x) * 4];
    float sa = c.a / 255.0f * std::min(coverage, 1.0f);
    float da = p[3] / 255.0f;
    // Resulting opacity: the source's share plus what still shows of the destination through it.
    // When both are zero the pixel keeps its colour, and the division below is avoided.
    float oa = sa + da * (1.0f - sa);
    if (oa <= 0.0f) return;
    const unsigned char src[3] = {c.r, c.g, c.b};
    for (int i = 0; i < 3; ++i) {
        // Dividing by oa undoes the alpha weighting. White at coverage 0.5 over a fully
        // transparent pixel gives 255 * 0.5 / 0.5 = 255 with alpha 128, so the edge stays white
        // rather than turning grey.
        float v = (src[i] * sa + p[i] * da * (1.0f - sa)) / oa;
        p[i] = (unsigned char)std::lround(std::min(255.0f, std::max(0.0f, v)));
    }
    p[3] = to_byte(oa);
}

void ART_fill(art_image* img, atlas_rect_t r, art_rgba c)
{
    for (int y = r.t0; y < r.t1; ++y)
        for (int x = r.s0; x < r.s1; ++x)
            ART_put(img, x, y, c);
}

void ART_fill_over(art_image* img, atlas_rect_t r, art_rgba c)
{
    for (int y = r.t0; y < r.t1; ++y)
        for (int x = r.s0; x < r.s1; ++x)
            ART_blend(img, x, y, c);
}

void ART_outline(art_image* img, atlas_rect_t r, art_rgba c)
{
    for (int x = r.s0; x < r.s1; ++x) {
        ART_blend(img, x, r.t0, c);
        // In a rectangle one row high the top and bottom edges coincide; blending a translucent
        // colour twice would darken or thicken it.
        if (r.t1 - 1 > r.t0) ART_blend(img, x, r.t1 - 1, c);
    }
    // The corners already belong to the horizontal edges, so the sides leave out the first and
    // last rows.
    for (int y = r.t0 + 1; y < r.t1 - 1; ++y) {
        ART_blend(img, r.s0, y, c);
        if (r.s1 - 1 > r.s0) ART_blend(img, r.s1 - 1, y, c);
    }
}

void ART_shape(art_image* img, atlas_rect_t box, const art_inside_fn& inside, art_rgba c)
{
    const int n = 4;
    for (int y = box.t0; y < box.t1; ++y)
        for (int x = box.s0; x < box.s1; ++x) {
            int hits = 0;
            // Samples lie at the centres of a 4 x 4 grid, at offsets 0.125, 0.375, 0.625 and
            // 0.875. Six hits give a coverage of 6 / 16 = 0.375.
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i)
                    if (inside(x + (i + 0.5f) / n, y + (j + 0.5f) / n)) ++hits;
            if (hits) ART_blend(img, x, y, c, (float)hits / (n * n));
        }
}

art_inside_fn ART_in_round_rect(float x0, float y0, float x1, float y1, float radius)
{
    return [=](float x, float y) {
        if (x < x0 || x > x1 || y < y0 || y > y1) return false;
        // Clamping finds the nearest point of the rectangle shrunk by radius, which bends only the
        // corners. For a 10 x 10 square at the origin with radius 2, (1, 1) clamps to (2, 2) at
        // squared distance 2 and is inside; (0.5, 0.5) gives 4.5, above 4, and is outside. Radius
        // 0 leaves a plain rectangle.
        float cx = std::min(std::max(x, x0 + radius), x1 - radius);
        float cy = std::min(std::max(y, y0 + radius), y1 - radius);
        float dx = x - cx, dy = y - cy;
        return dx * dx + dy * dy <= radius * radius;
    };
}

art_inside_fn ART_in_disc(float cx, float cy, float r)
{
    return [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}

art_inside_fn ART_in_ring(float cx, float cy, float r0, float r1)
{
    return [=](float x, float y) {
        float d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        return d >= r0 * r0 && d <= r1 * r1;
    };
}

art_inside_fn ART_in_polygon(std::vector<float> xy)
{
    return [xy](float x, float y) {
        // Even-odd crossing test.
        bool in = false;
        size_t n = xy.size() / 2;
        // Starting j at the last vertex closes the outline, so the first point need not be
        // repeated.
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
            // The first test skips horizontal edges, which would divide by zero, and counts a
            // vertex shared by two edges consistently.
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
        }
        return in;
    };
}

art_inside_fn ART_in_thick_line(float x0, float y0, float x1, float y1, float half_width)
{
    return [=](float x, float y) {
        float dx = x1 - x0, dy = y1 - y0;
        float len2 = dx * dx + dy * dy;
        float t = len2 > 0 ? ((x - x0) * dx + (y - y0) * dy) / len2 : 0.0f;
        // Keeping t within the segment gives round ends; a segment of zero length becomes a disc.
        t = std::min(1.0f, std::max(0.0f, t));
        float px = x0 + t * dx - x, py = y0 + t * dy - y;
        return px * px + py * py <= half_width * half_width;
    };
}

void ART_paste(art_image* img, const art_image& src, int x, int y)
{
    for (int j = 0; j < src.h; ++j)
        for (int i = 0; i < src.w; ++i) {
            art_rgba c = ART_get(src, i, j);
            if (c.a) ART_blend(img, x + i, y + j, c);
        }
}

int ART_write_png(const std::string& path, const art_image& img, int with_alpha, std::string* err)
{
    if (img.w < 1 || img.h < 1 || img.w > IMG_MAX_DIM || img.h > IMG_MAX_DIM ||
        img.px.size() != (size_t)img.w * img.h * 4) {
        *err = path + ": a picture of " + std::to_string(img.w) + " x " + std::to_string(img.h) +
               " pixels cannot be written (1 to " + std::to_string(IMG_MAX_DIM) + " a side)";
        return 1;
    }
    const unsigned char* pixels = img.px.data();
    std::vector<unsigned char> rgb;
    if (!with_alpha) {
        rgb.resize((size_t)img.w * img.h * 3);
        // Alpha is dropped, not blended against a background, so a transparent pixel shows its
        // stored colour.
        for (size_t i = 0, j = 0; i < img.px.size(); i += 4, j += 3)
            memcpy(&rgb[j], &img.px[i], 3);
        pixels = rgb.data();
    }
    std::string png;
    if (!IMG_write_png(pixels, img.w, img.h, with_alpha ? 4 : 3, &png)) {
        *err = path + ": the PNG encoder failed";
        return 1;
    }
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(png.data(), (std::streamsize)png.size());
    f.close();
    // Tested after close, because buffered bytes may only fail to be written then; a failed open
    // or write also leaves the stream in this state.
    if (!f) {
        *err = "cannot write " + path + ": " + strerror(errno);
        return 1;
    }
    return 0;
}
