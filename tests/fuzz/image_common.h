// The PNG and BMP targets: one read of the bytes for each of a few kinds of
// load, sized by the texture loader's own get_scale, into buffers of the
// scratch images' size.
#pragma once

#include "fuzz_support.h"
#include "gfx/image_io.h"
#include "gfx/texture_manager.h"

#include <string>
#include <vector>

struct fuzz_scale_ctx {
    int load_type, flags, reader;
};

static int fuzz_image_layout(void* ctx, int file_w, int file_h, img_layout_t* out)
{
    const fuzz_scale_ctx* c = (const fuzz_scale_ctx*)ctx;
    static const std::string path = "fuzz";
    int off_x, off_y;
    out->scale = get_scale(path, 10, c->load_type, c->flags, file_w, file_h, &out->image_w,
                           &out->image_h, &out->tex_w, &out->tex_h, &off_x, &off_y, c->reader);
    return out->scale > 0.0f;
}

typedef int (*fuzz_image_reader)(const unsigned char* data, size_t size, img_read_t* r);

static void fuzz_image(const uint8_t* data, size_t size, fuzz_image_reader read, int reader)
{
    static std::vector<unsigned char> main(IMG_SCRATCH_BYTES), temp(IMG_SCRATCH_BYTES);
    fuzz_alerts(true); // a size the texture loader refuses is its fatal alert
    static const struct {
        int load_type, flags;
        unsigned char bytes;
        int alpha;
    } kinds[] = {
        {tex_type_texture, 0, 4, 1},
        {tex_type_texture, 0x400, 3, 0},
        {tex_type_bitmap, 0x100, 1, 0},
        {tex_type_instrument_over, 0, 4, 0},
    };
    for (const auto& k : kinds) {
        fuzz_scale_ctx ctx = {k.load_type, k.flags, reader};
        img_read_t r;
        r.load_type = k.load_type;
        r.flags = k.flags;
        r.bytes = k.bytes;
        r.alpha = k.alpha;
        r.key[0] = 255;
        r.main = main.data();
        r.temp = temp.data();
        r.layout = fuzz_image_layout;
        r.layout_ctx = &ctx;
        fuzz_catch_fatal([&] { read(data, size, &r); });
    }
}
