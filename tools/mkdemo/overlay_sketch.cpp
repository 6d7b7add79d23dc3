// "Resources/bitmaps/overlay_sketch.png": a sketch map of the sample degree
// (-118, 34) to lay over the degree view's map with the overlay buttons.
// North up, 210 x 256 pixels, about the degree's shape at its latitude: the
// westmost quarter water, the next quarter meadow, the east half orchards,
// a grid line every tenth of a degree and a dark mark at the sample
// airport with two runways (34.5, -117.6).

#include "mkdemo.h"

#include "gfx/image_io.h"

#include <cstdio>
#include <vector>

static int make_overlay_sketch(const mkdemo_ctx& ctx)
{
    const int w = 210, h = 256;
    std::vector<unsigned char> rgb((size_t)w * h * 3);
    // Degrees east of -118 and north of 34.
    const float airports[][2] = {{0.40f, 0.50f}};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float e = (x + 0.5f) / w, n = (y + 0.5f) / h;
            unsigned char c[3];
            if (e < 0.25f)
                c[0] = 60, c[1] = 110, c[2] = 200; // water
            else if (e < 0.5f)
                c[0] = 150, c[1] = 200, c[2] = 90; // meadow
            else
                c[0] = 70, c[1] = 140, c[2] = 60; // orchards
            if (x % (w / 10) == 0 || y % (h / 10) == 0) c[0] = c[1] = c[2] = 230;
            for (const auto& a : airports) {
                const float dx = (e - a[0]) * w, dy = (n - a[1]) * h;
                if (dx * dx + dy * dy < 16.0f) c[0] = c[1] = c[2] = 30;
            }
            // Rows bottom up: row 0 is the south edge.
            unsigned char* p = &rgb[((size_t)y * w + x) * 3];
            p[0] = c[0], p[1] = c[1], p[2] = c[2];
        }
    }
    std::string png;
    if (!IMG_write_png(rgb.data(), w, h, 3, &png)) {
        fprintf(stderr, "mkdemo: cannot encode overlay_sketch.png\n");
        return 1;
    }
    return MKDEMO_write(ctx, "Resources/bitmaps/overlay_sketch.png", png);
}

static MKDEMO_generator g("overlay sketch", make_overlay_sketch);
