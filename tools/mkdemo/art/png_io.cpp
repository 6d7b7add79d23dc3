/*
 * Writes a picture held as four bytes a pixel, bottom row first, to a PNG file, and reads one back
 * into the same form. Each public call opens the file, creates the libpng structures and passes
 * them to a guarded helper that sets the jump point. An error inside libpng lands there and comes
 * back as false; the public call then frees the structures, closes the file and builds the
 * message. Both return 0 on success, or 1 with *err set.
 */
#include "mkdemo/art/art.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace
{

// libpng reports errors by a long jump back to the setjmp of the call; the
// message is kept here for the caller.
struct png_failure {
    char message[256];
};

// libpng requires that an error handler never returns, hence the jump. The text is copied first,
// cut to 255 characters if longer.
void on_error(png_structp png, png_const_charp msg)
{
    png_failure* f = (png_failure*)png_get_error_ptr(png);
    snprintf(f->message, sizeof f->message, "%s", msg);
    png_longjmp(png, 1);
}

// Without a handler of its own, libpng would print warnings to stderr.
void on_warning(png_structp, png_const_charp) {}

// The largest picture the tools read back: the program's textures are at
// most 1024 pixels a side; the gallery is larger.
const png_uint_32 max_side = 8192;

// The libpng calls proper. They hold no object with a destructor, so the
// long jump of an error skips nothing; what they fill lives in the caller.
bool guarded_write(png_structp png, png_infop info, FILE* f, const art_image& img, int channels,
                   std::vector<unsigned char>* row)
{
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, f);
    png_set_IHDR(png, info, img.w, img.h, 8,
                 channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int r = 0; r < img.h; ++r) {
        // The file's first row is the picture's top row.
        const unsigned char* src = &img.px[(size_t)(img.h - 1 - r) * img.w * 4];
        // With 3 channels the alpha byte is dropped: pixel 2 goes from source bytes 8 to 10 into
        // row bytes 6 to 8.
        for (int x = 0; x < img.w; ++x)
            memcpy(&(*row)[(size_t)x * channels], src + (size_t)x * 4, channels);
        png_write_row(png, row->data());
    }
    png_write_end(png, nullptr);
    return true;
}

bool guarded_read(png_structp png, png_infop info, FILE* f, art_image* out,
                  std::vector<png_bytep>* rows)
{
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, f);
    // ART_read_png has already consumed the 8 signature bytes; libpng must not look for them
    // again.
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    // Checked before anything is allocated: at the limit the pixels take 8192 * 8192 * 4 bytes,
    // 256 MiB.
    if (w == 0 || h == 0 || w > max_side || h > max_side)
        png_error(png, "picture size out of range");
    // Whatever the file holds, hand back 8-bit RGBA.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    // Adds an opaque alpha only where the picture has none.
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // Needed before the row size is asked for, so that it counts the conversions above.
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != (size_t)w * 4) png_error(png, "unexpected pixel layout");
    out->w = (int)w;
    out->h = (int)h;
    // Sized before the row pointers below are taken, since a later resize could leave them
    // dangling.
    out->px.assign((size_t)w * h * 4, 0);
    rows->resize(h);
    for (png_uint_32 r = 0; r < h; ++r)
        (*rows)[r] = &out->px[(size_t)(h - 1 - r) * w * 4];
    png_read_image(png, rows->data());
    png_read_end(png, nullptr);
    return true;
}

} // namespace

int ART_write_png(const std::string& path, const art_image& img, int with_alpha, std::string* err)
{
    if (img.w <= 0 || img.h <= 0 || img.px.size() != (size_t)img.w * img.h * 4) {
        *err = "bad picture size for " + path;
        return 1;
    }
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) {
        *err = "cannot write " + path + ": " + strerror(errno);
        return 1;
    }
    png_failure failure;
    failure.message[0] = 0;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, on_error, on_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const int channels = with_alpha ? 4 : 3;
    std::vector<unsigned char> row((size_t)img.w * channels);
    bool ok = png && info && guarded_write(png, info, f, img, channels, &row);
    png_destroy_write_struct(&png, &info);
    // Closing flushes buffered bytes, so a full disk may show only here. An earlier libpng failure
    // keeps its own message.
    if (fclose(f) != 0 && ok) {
        *err = "cannot write " + path + ": " + strerror(errno);
        return 1;
    }
    if (!ok) {
        *err = "cannot write " + path + ": " +
               (failure.message[0] ? failure.message : "out of memory");
        return 1;
    }
    return 0;
}

int ART_read_png(const std::string& path, art_image* img, std::string* err)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) {
        *err = "cannot open " + path + ": " + strerror(errno);
        return 1;
    }
    unsigned char sig[8];
    if (fread(sig, 1, 8, f) != 8 || png_sig_cmp(sig, 0, 8) != 0) {
        fclose(f);
        *err = path + " is not a PNG file";
        return 1;
    }
    png_failure failure;
    failure.message[0] = 0;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, on_error, on_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Filled apart from *img, which stays untouched if reading fails.
    art_image out;
    std::vector<png_bytep> rows;
    bool ok = png && info && guarded_read(png, info, f, &out, &rows);
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(f);
    if (!ok) {
        *err =
            "cannot read " + path + ": " + (failure.message[0] ? failure.message : "out of memory");
        return 1;
    }
    *img = std::move(out);
    return 0;
}
