// The placeholder texture "Resources:bitmaps:blank.png": what every texture
// that failed to load shows (texture slot 3385). Plain white, so that a
// missing texture shows the surface's own shading.

#include "mkdemo.h"

#include "gfx/image_io.h"

#include <cstdio>
#include <vector>

static int make_blank_texture(const mkdemo_ctx& ctx)
{
    const int size = 8;
    std::vector<unsigned char> white((size_t)size * size * 3, 255);
    std::string png;
    if (!IMG_write_png(white.data(), size, size, 3, &png)) {
        fprintf(stderr, "mkdemo: cannot encode blank.png\n");
        return 1;
    }
    return MKDEMO_write(ctx, "Resources/bitmaps/blank.png", png);
}

static MKDEMO_generator g("blank texture", make_blank_texture);
