#include "gfx/image_io.h"

#include "foundation/alert.h"
#include "foundation/globals.h"
#include "foundation/paths.h"
#include "foundation/xmap.h"
#include "gfx/texture_manager.h"
#include "platform/install.h"

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// [SECTION] Layout shared by both readers

// Where a reader puts its picture, by load type:
//   -100 texture      PNG: second buffer, cleared     BMP: second buffer
//                     (with flag 0x100 the main image instead, in both)
//   -101              PNG: main image, cleared        BMP: main image
//   -102              PNG: second buffer              BMP: main image
//   -103, -104        PNG: second buffer, then composited over the main image
//                     BMP: main image
static unsigned char* img_dest(const img_read_t* r, bool png)
{
    if (r->load_type == -100) return (r->flags & 0x100) ? r->main : r->temp;
    if (r->load_type == -101 || !png) return r->main;
    return r->temp;
}

static int img_row_px(const img_read_t* r)
{
    return r->load_type == -100 ? r->lay.tex_w : IMG_MAX_DIM;
}

static bool img_dim_ok(int n)
{
    return n >= 1 && n <= IMG_MAX_DIM;
}

// Asks the layout for the picture's sizes and checks that the picture, laid
// out as the load type wants it, stays inside one scratch buffer. Runs before
// any pixel is written.
static int img_plan(img_read_t* r, int file_w, int file_h)
{
    r->file_w = file_w;
    r->file_h = file_h;
    if (!r->layout || !r->layout(r->layout_ctx, file_w, file_h, &r->lay)) return IMG_REFUSED;
    const img_layout_t& l = r->lay;
    if (!img_dim_ok(file_w) || !img_dim_ok(file_h) || !img_dim_ok(l.image_w) ||
        !img_dim_ok(l.image_h) || !img_dim_ok(l.tex_w) || !img_dim_ok(l.tex_h) ||
        l.image_w > l.tex_w || l.image_h > l.tex_h || !(l.scale > 0.0f && l.scale <= 1.0f))
        return IMG_REFUSED;
    if (r->load_type != -100 && (l.image_w != file_w || l.image_h != file_h)) return IMG_REFUSED;
    if (r->bytes != 1 && r->bytes != 3 && r->bytes != 4) return IMG_REFUSED;
    size_t rows = (size_t)(r->load_type == -100 ? l.tex_h : file_h);
    size_t need = rows * (size_t)img_row_px(r) * r->bytes;
    // A reduced PNG is first decoded at the file's own size, rows packed.
    size_t packed = (size_t)file_w * (size_t)file_h * r->bytes;
    if (need > IMG_SCRATCH_BYTES || packed > IMG_SCRATCH_BYTES) return IMG_REFUSED;
    if (!r->main || !r->temp) return IMG_REFUSED;
    return IMG_OK;
}

// [SECTION] PNG reader

// Key-colour transparency: pixels near the key colour fade out with their
// distance from it (4-byte pixels only).
static void img_png_key_colour(img_read_t* r, unsigned char* dest, int row_px, int rows, int cols)
{
    for (int y = 0; y < rows; ++y) {
        unsigned char* p = dest + (size_t)y * row_px * 4;
        for (int x = 0; x < cols; ++x, p += 4) {
            int d = abs(p[0] - r->key[0]) + abs(p[1] - r->key[1]) + abs(p[2] - r->key[2]);
            if (d < 51) p[3] = (unsigned char)(d * 5);
        }
    }
}

// Box-filters a picture decoded with rows of the file's width, in place from
// the start of the buffer, into rows of the texture width; factor is a power of
// two and each output value the truncated mean of a factor x factor block.
// What is left of the input around the picture is cleared, as a picture read at
// scale 1 has zero padding.
static void img_png_reduce(img_read_t* r, unsigned char* buf, int factor)
{
    int shift = 0;
    while ((1 << shift) < factor)
        ++shift;
    shift *= 2;
    const int bpp = r->bytes;
    const size_t in_row = (size_t)r->file_w * bpp;
    const size_t out_row = (size_t)r->lay.tex_w * bpp;
    for (int y = 0; y < r->lay.image_h; ++y) {
        unsigned char* out = buf + (size_t)y * out_row;
        for (int x = 0; x < r->lay.image_w; ++x) {
            for (int c = 0; c < bpp; ++c) {
                uint32_t sum = 0;
                for (int j = 0; j < factor; ++j) {
                    const unsigned char* in =
                        buf + ((size_t)y * factor + j) * in_row + (size_t)x * factor * bpp + c;
                    for (int i = 0; i < factor; ++i)
                        sum += in[(size_t)i * bpp];
                }
                out[(size_t)x * bpp + c] = (unsigned char)(sum >> shift);
            }
        }
        // The rest of this row is never read again: rows of the input that
        // later outputs need start at row (y + 1) * factor, beyond it.
        memset(out + (size_t)r->lay.image_w * bpp, 0, out_row - (size_t)r->lay.image_w * bpp);
    }
    size_t used = (size_t)r->lay.image_h * out_row;
    size_t decoded = (size_t)r->file_h * in_row;
    size_t texture = (size_t)r->lay.tex_h * out_row;
    size_t end = decoded > texture ? decoded : texture;
    memset(buf + used, 0, end - used);
}

// Composites a picture in the second buffer over the main image: the fourth
// byte of each source pixel is its coverage. Pictures without a fourth byte
// have no coverage and are copied over whole.
static void img_png_composite(img_read_t* r)
{
    const int bpp = r->bytes;
    const size_t row = (size_t)IMG_MAX_DIM * bpp;
    for (int y = 0; y < r->lay.image_h; ++y) {
        int sy = y < r->file_h ? y : r->file_h - 1;
        int dy = y < IMG_MAX_DIM ? y : IMG_MAX_DIM - 1;
        for (int x = 0; x < r->lay.image_w; ++x) {
            int sx = x < r->file_w ? x : r->file_w - 1;
            int dx = x < IMG_MAX_DIM ? x : IMG_MAX_DIM - 1;
            const unsigned char* s = r->temp + sy * row + (size_t)sx * bpp;
            unsigned char* d = r->main + dy * row + (size_t)dx * bpp;
            if (bpp < 4) {
                memcpy(d, s, bpp);
                continue;
            }
            int a = s[3];
            if (a == 0) continue;
            for (int c = 0; c < 3; ++c)
                d[c] = (unsigned char)(((d[c] * (256 - a)) >> 8) + ((s[c] * a) >> 8));
            int da = d[3] + a;
            d[3] = (unsigned char)(da > 255 ? 255 : da);
        }
    }
}

// The state of one PNG read. Plain data only: libpng leaves a failed read by a
// long jump, which must not pass over anything with a destructor.
struct img_png_job_t {
    img_read_t* r;
    const unsigned char* data;
    size_t size;
    size_t cursor;
    png_structp png;
    png_infop info;
    png_bytep rows[IMG_MAX_DIM];
};

static void img_png_on_error(png_structp png, png_const_charp message)
{
    img_png_job_t* job = (img_png_job_t*)png_get_error_ptr(png);
    snprintf(job->r->message, sizeof(job->r->message), "%s", message ? message : "");
    png_longjmp(png, 1);
}

static void img_png_on_warning(png_structp png, png_const_charp message)
{
    img_png_job_t* job = (img_png_job_t*)png_get_error_ptr(png);
    if (job->r->warn) job->r->warn(job->r->warn_ctx, message ? message : "");
}

static png_voidp img_png_on_malloc(png_structp, png_alloc_size_t size)
{
    return malloc(size);
}

static void img_png_on_free(png_structp, png_voidp p)
{
    free(p);
}

// libpng reads through this from the file in memory, never past its end.
static void img_png_on_read(png_structp png, png_bytep out, size_t n)
{
    img_png_job_t* job = (img_png_job_t*)png_get_io_ptr(png);
    if (n > job->size - job->cursor) png_error(png, "PNG Read Error, overran end of buffer!");
    memcpy(out, job->data + job->cursor, n);
    job->cursor += n;
}

// Chooses libpng's transforms so that each decoded pixel has exactly r->bytes
// bytes; with alpha from file the byte count follows the file.
static void img_png_choose_channels(img_png_job_t* job)
{
    img_read_t* r = job->r;
    png_structp png = job->png;
    png_infop info = job->info;
    int color = png_get_color_type(png, info);
    int depth = png_get_bit_depth(png, info);
    bool trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // A transparency chunk is expanded into a real alpha channel, so it counts
    // as one when the pixel size is chosen.
    bool has_alpha = (color & PNG_COLOR_MASK_ALPHA) != 0 || trns;
    bool is_color = (color & PNG_COLOR_MASK_COLOR) != 0;

    if (color == PNG_COLOR_TYPE_PALETTE) png_set_expand(png);
    if (!is_color && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (trns) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_strip_16(png);
    if (depth < 8) png_set_packing(png);

    if (r->alpha) {
        r->bytes = has_alpha ? 4 : 3;
        if (!is_color) png_set_gray_to_rgb(png);
        return;
    }
    if (r->bytes == 4 && !has_alpha) png_set_filler(png, 255, PNG_FILLER_AFTER);
    if (r->bytes <= 3 && has_alpha) png_set_strip_alpha(png);
    if (r->bytes == 1 && is_color) png_set_rgb_to_gray_fixed(png, 1, -1, -1);
    if (r->bytes > 1 && !is_color) png_set_gray_to_rgb(png);
}

const png_uint_32 img_png_max_side = 16 * IMG_MAX_DIM;
const png_alloc_size_t img_png_max_chunk = 1 << 20;
const png_uint_32 img_png_max_cached_chunks = 64;

// The body of a read between libpng's recovery point and the last row. Holds
// nothing with a destructor (see img_png_job_t).
static int img_png_decode(img_png_job_t* job)
{
    img_read_t* r = job->r;
    if (setjmp(png_jmpbuf(job->png))) return IMG_PNG_ERROR;

    png_set_read_fn(job->png, job, img_png_on_read);
    png_set_sig_bytes(job->png, 8);
    job->cursor = 8;
    // What a file may make libpng allocate: sides the texture loader could
    // still look at (it refuses more than IMG_MAX_DIM itself), a chunk read
    // whole of at most img_png_max_chunk bytes, and no ancillary chunk that
    // nothing here uses, so a chunk that claims gigabytes is skipped, not
    // allocated.
    png_set_user_limits(job->png, img_png_max_side, img_png_max_side);
    png_set_chunk_malloc_max(job->png, img_png_max_chunk);
    png_set_chunk_cache_max(job->png, img_png_max_cached_chunks);
    static const png_byte unused_chunks[] = "bKGD\0cHRM\0eXIf\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0"
                                            "sBIT\0sCAL\0sPLT\0sRGB\0sTER\0tEXt\0tIME\0zTXt\0";
    png_set_keep_unknown_chunks(job->png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(job->png, PNG_HANDLE_CHUNK_NEVER, unused_chunks,
                                (int)(sizeof unused_chunks / 5));
    png_read_info(job->png, job->info);
    int file_w = (int)png_get_image_width(job->png, job->info);
    int file_h = (int)png_get_image_height(job->png, job->info);

    // Pictures were made for a display gamma of 1.8; a file without its own
    // gamma is taken as made for that display and left unchanged.
    double file_gamma;
    if (png_get_gAMA(job->png, job->info, &file_gamma))
        png_set_gamma(job->png, 1.8, file_gamma);
    else
        png_set_gamma(job->png, 1.8, 0.5555555555555556);

    img_png_choose_channels(job);
    png_set_interlace_handling(job->png);
    png_read_update_info(job->png, job->info);

    int planned = img_plan(r, file_w, file_h);
    if (planned != IMG_OK) return planned;
    if (png_get_rowbytes(job->png, job->info) != (size_t)file_w * r->bytes) {
        snprintf(r->message, sizeof(r->message), "unexpected decoded row size");
        return IMG_PNG_ERROR;
    }
    int factor = 1;
    if (r->load_type == -100 && r->lay.scale != 1.0f) {
        float f = 1.0f / r->lay.scale;
        factor = (int)f;
        if ((float)factor != f || (factor & (factor - 1)) != 0 ||
            r->lay.image_w != file_w / factor || r->lay.image_h != file_h / factor)
            return IMG_NO_CASE;
    }

    unsigned char* dest = img_dest(r, true);
    // A texture is cleared as far as it is uploaded (a reduced one is cleared
    // around its picture after the reduction); a picture for direct use, in
    // rows of 1024 pixels, is cleared whole.
    if (r->load_type == -100 && factor == 1)
        memset(dest, 0, (size_t)r->lay.tex_w * r->lay.tex_h * r->bytes);
    else if (r->load_type == -101)
        memset(dest, 0, IMG_SCRATCH_BYTES);
    size_t row_bytes = (size_t)(factor == 1 ? img_row_px(r) : file_w) * r->bytes;
    for (int y = 0; y < file_h; ++y)
        job->rows[y] = dest + (size_t)(file_h - 1 - y) * row_bytes;
    png_read_image(job->png, job->rows);
    r->pixels = dest;

    if ((r->flags & 0x400) && r->bytes == 4)
        img_png_key_colour(r, dest, (int)(row_bytes / 4), file_h, file_w);
    if (factor != 1) img_png_reduce(r, dest, factor);
    if (r->load_type == -103 || r->load_type == -104) {
        img_png_composite(r);
        r->pixels = r->main;
    }
    return IMG_OK;
}

int IMG_read_png(const unsigned char* data, size_t size, img_read_t* r)
{
    r->message[0] = 0;
    r->pixels = nullptr;
    if (!data || size < 8) return IMG_EMPTY;

    img_png_job_t* job = (img_png_job_t*)calloc(1, sizeof(img_png_job_t));
    if (!job) {
        snprintf(r->message, sizeof(r->message), "!png_ptr");
        return IMG_SETUP;
    }
    job->r = r;
    job->data = data;
    job->size = size;
    job->png =
        png_create_read_struct_2(PNG_LIBPNG_VER_STRING, job, img_png_on_error, img_png_on_warning,
                                 nullptr, img_png_on_malloc, img_png_on_free);
    if (!job->png) {
        free(job);
        snprintf(r->message, sizeof(r->message), "!png_ptr");
        return IMG_SETUP;
    }
    job->info = png_create_info_struct(job->png);
    if (!job->info) {
        png_destroy_read_struct(&job->png, nullptr, nullptr);
        free(job);
        snprintf(r->message, sizeof(r->message), "!info_ptr");
        return IMG_SETUP;
    }
    int result;
    if (png_sig_cmp(data, 0, 8) != 0) {
        snprintf(r->message, sizeof(r->message), "is_png=!png_sig_cmp(png_io_buf,0,8)");
        result = IMG_NOT_PNG;
    } else {
        result = img_png_decode(job);
    }
    png_destroy_read_struct(&job->png, &job->info, nullptr);
    free(job);
    if (result != IMG_OK) r->pixels = nullptr;
    return result;
}

// [SECTION] BMP reader

static uint32_t le16(const unsigned char* p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8;
}

static uint32_t le32(const unsigned char* p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

const size_t BMP_HEADER_BYTES = 54;

int IMG_read_bmp(const unsigned char* data, size_t size, img_read_t* r)
{
    r->message[0] = 0;
    r->pixels = nullptr;
    // Both headers, and the start of the pixel data, must lie inside the file
    // before anything is taken from them.
    if (!data || size < BMP_HEADER_BYTES) {
        snprintf(r->message, sizeof(r->message), "file of %zu bytes, header needs %zu", size,
                 BMP_HEADER_BYTES);
        return IMG_BMP_SHORT;
    }
    uint32_t offset = le32(data + 10);
    int32_t width = (int32_t)le32(data + 18);
    int32_t height = (int32_t)le32(data + 22);
    uint32_t bits = le16(data + 28);
    uint32_t compression = le32(data + 30);
    if (offset > size) {
        snprintf(r->message, sizeof(r->message), "pixel data at %u, file of %zu bytes", offset,
                 size);
        return IMG_BMP_SHORT;
    }
    if (bits != 24) return IMG_BMP_DEPTH;
    if (compression != 0) return IMG_BMP_COMPRESSED;
    // A top-down file (negative height) is refused with every other bad size.
    int planned = img_plan(r, width, height);
    if (planned != IMG_OK) return planned;

    unsigned char* dest = img_dest(r, false);
    const size_t row_px = (size_t)img_row_px(r);
    const size_t src_row = ((size_t)width * 3 + 3) & ~(size_t)3;
    const float scale = r->lay.scale;
    const int bpp = r->bytes;
    for (int y = 0; y < r->lay.image_h; ++y) {
        size_t sy = (size_t)(int)((float)y / scale);
        unsigned char* out = dest + (size_t)y * row_px * bpp;
        for (int x = 0; x < r->lay.image_w; ++x, out += bpp) {
            size_t sx = (size_t)(int)((float)x / scale);
            size_t at = (size_t)offset + sy * src_row + sx * 3;
            // A file shorter than its header says gives what it has.
            if (sx >= (size_t)width || sy >= (size_t)height || at + 3 > size) continue;
            unsigned b = data[at], g = data[at + 1], red = data[at + 2];
            if (bpp == 1) {
                out[0] = (unsigned char)((b + g + red) / 3);
            } else if (bpp == 4 && red == 255 && g == 0 && b == 255) {
                out[0] = out[1] = out[2] = out[3] = 0;
            } else {
                out[0] = (unsigned char)red;
                out[1] = (unsigned char)g;
                out[2] = (unsigned char)b;
                if (bpp == 4) out[3] = 255;
            }
        }
    }
    r->pixels = dest;
    return IMG_OK;
}

// [SECTION] Writers

static void img_png_on_write(png_structp png, png_bytep data, size_t n)
{
    std::string* out = (std::string*)png_get_io_ptr(png);
    out->append((const char*)data, n);
}

static void img_png_on_flush(png_structp) {}

// The body of a write after libpng's recovery point. Holds nothing with a
// destructor.
static int img_png_encode(png_structp png, png_infop info, const unsigned char* pixels, int width,
                          int height, int bytes, std::string* out, png_bytep* rows)
{
    if (setjmp(png_jmpbuf(png))) return 0;
    png_set_write_fn(png, out, img_png_on_write, img_png_on_flush);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 9);
    png_set_compression_mem_level(png, 8);
    png_set_compression_strategy(png, 0);
    png_set_compression_window_bits(png, 15);
    png_set_compression_method(png, 8);
    png_set_compression_buffer_size(png, 8192);
    png_set_IHDR(png, info, (png_uint_32)width, (png_uint_32)height, 8,
                 bytes == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    // The file's first row is the picture's top, the last row in memory.
    size_t row = (size_t)width * bytes;
    for (int r = 0; r < height; ++r)
        rows[r] = (png_bytep)pixels + (size_t)(height - 1 - r) * row;
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return 1;
}

static void img_png_on_write_error(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

int IMG_write_png(const unsigned char* pixels, int width, int height, int bytes, std::string* out)
{
    out->clear();
    if (!pixels || !img_dim_ok(width) || !img_dim_ok(height) || (bytes != 3 && bytes != 4))
        return 0;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, img_png_on_write_error, nullptr);
    if (!png) return 0;
    png_infop info = png_create_info_struct(png);
    png_bytep* rows = (png_bytep*)calloc((size_t)height, sizeof(png_bytep));
    int ok = info && rows && img_png_encode(png, info, pixels, width, height, bytes, out, rows);
    free(rows);
    png_destroy_write_struct(&png, info ? &info : nullptr);
    if (!ok) out->clear();
    return ok;
}

static void put_le(std::string& s, uint32_t v, int n)
{
    for (int i = 0; i < n; ++i)
        s += (char)((v >> (8 * i)) & 0xff);
}

std::string IMG_write_bmp(const unsigned char* pixels, int width, int height)
{
    const size_t row = ((size_t)width * 3 + 3) & ~(size_t)3;
    const uint32_t data_size = (uint32_t)(row * height);
    std::string s;
    s.reserve(BMP_HEADER_BYTES + data_size);
    s += "BM";
    put_le(s, (uint32_t)BMP_HEADER_BYTES + data_size, 4);
    put_le(s, 0, 2);
    put_le(s, 0, 2);
    put_le(s, (uint32_t)BMP_HEADER_BYTES, 4);
    put_le(s, 40, 4);
    put_le(s, (uint32_t)width, 4);
    put_le(s, (uint32_t)height, 4);
    put_le(s, 1, 2);
    put_le(s, 24, 2);
    for (int i = 0; i < 6; ++i)
        put_le(s, 0, 4); // compression, image size, resolutions, colours
    // Rows bottom up as in memory, pixels as B, G, R, each row padded with zeros.
    for (int y = 0; y < height; ++y) {
        const unsigned char* p = pixels + (size_t)y * width * 3;
        for (int x = 0; x < width; ++x, p += 3) {
            s += (char)p[2];
            s += (char)p[1];
            s += (char)p[0];
        }
        s.append(row - (size_t)width * 3, '\0');
    }
    return s;
}

// [SECTION] Readers and writers on the install folder

alignas(16) static unsigned char scratch_temp_storage[IMG_SCRATCH_BYTES + 16];
unsigned char* scratch_array_temp = scratch_temp_storage;
std::string ping_path;

static bool img_load_type_ok(int load_type, const std::string& path)
{
    if (load_type >= tex_type_bitmap_over && load_type <= tex_type_texture) return true;
    tex_range_alert("Trying to create an invalid texture load_type!", path, load_type);
    return false;
}

static bool img_bytes_ok(int bytes, const std::string& path)
{
    if (bytes >= 1 && bytes <= 4) return true;
    tex_range_alert("Trying to bind too low or high a number of bytes!", path, bytes);
    return false;
}

// "name.bmp" becomes "name.png" and the other way: the last four characters
// are replaced when the fourth-last is a '.'.
static std::string img_twin(const std::string& path, const char* ext)
{
    if (path.size() > 4 && path[path.size() - 4] == '.')
        return path.substr(0, path.size() - 4) + ext;
    return path;
}

struct img_scale_ctx_t {
    const std::string* path;
    int slot, load_type, flags, reader;
};

// The texture loader's sizing as a reader's layout.
static int img_scale_layout(void* ctx, int file_w, int file_h, img_layout_t* out)
{
    const img_scale_ctx_t* c = (const img_scale_ctx_t*)ctx;
    int off_x, off_y;
    out->scale = get_scale(*c->path, c->slot, c->load_type, c->flags, file_w, file_h, &out->image_w,
                           &out->image_h, &out->tex_w, &out->tex_h, &off_x, &off_y, c->reader);
    return out->scale > 0.0f;
}

// A read into the shared scratch buffers, sized by the texture loader.
static void img_scratch_read(img_read_t* r, img_scale_ctx_t* scale, unsigned char bytes)
{
    r->load_type = scale->load_type;
    r->flags = scale->flags;
    r->bytes = bytes;
    r->main = scratch_array;
    r->temp = scratch_array_temp;
    r->layout = img_scale_layout;
    r->layout_ctx = scale;
}

// The loads the user started: the count of undecodable pictures met at each
// open begin, and the count so far; and the depth of open outside loads with
// the reason of the first picture they refused. Per thread: the background
// loader reads pictures on a thread of its own. No heap block is held while
// no load is open: a process that ends at once (MACIBM_end_process) leaves
// none that only thread-local storage reaches, which the leak check of a
// sanitized build would report.
struct img_user_load_state {
    std::vector<int> marks;
    int undecodable = 0;
    int outside_depth = 0;
    std::string outside_why;
};
static thread_local img_user_load_state img_user;

void IMG_user_load_begin()
{
    img_user.marks.push_back(img_user.undecodable);
}

int IMG_user_load_end()
{
    if (img_user.marks.empty()) return 0;
    const int mark = img_user.marks.back();
    img_user.marks.pop_back();
    if (img_user.marks.empty()) std::vector<int>().swap(img_user.marks);
    return img_user.undecodable - mark;
}

bool IMG_in_user_load()
{
    return !img_user.marks.empty();
}

void IMG_outside_load_begin()
{
    if (img_user.outside_depth++ == 0) img_user.outside_why.clear();
}

std::string IMG_outside_load_end()
{
    if (img_user.outside_depth > 0) --img_user.outside_depth;
    std::string why = img_user.outside_why;
    if (img_user.outside_depth == 0) std::string().swap(img_user.outside_why);
    return why;
}

bool IMG_refuse_softly(const std::string& title, const std::string& line2, const std::string& line3,
                       const std::string& line4)
{
    if (!img_user.marks.empty()) {
        ++img_user.undecodable;
        MACIBM_alert(0, title, line2, line3, line4, ALERT_warning);
        return true;
    }
    if (img_user.outside_depth == 0) return false;
    if (img_user.outside_why.empty()) {
        std::string why = title;
        for (const std::string* l : {&line2, &line3, &line4})
            if (!l->empty()) why += " " + *l;
        img_user.outside_why = why;
    }
    return true;
}

// A file that exists but can't be decoded: fatal for the program's own
// resources; in a user's load a warning, in an outside load a reason for the
// caller's report, and the load fails like a missing file, so the document
// that asked for it stays as it was.
static void img_undecodable(const char* title, const std::string& line2, const std::string& line3,
                            const std::string& line4)
{
    if (!IMG_refuse_softly(title, line2, line3, line4))
        MACIBM_alert(0, title, line2, line3, line4, ALERT_fatal);
}

static void img_log_png_warning(void*, const char* message)
{
    xer << "PNG warning! " << message << ", " << ping_path << "\n";
}

static void img_set_sizes(const img_layout_t& l, int* image_w, int* image_h, int* tex_w, int* tex_h)
{
    *image_w = l.image_w;
    *image_h = l.image_h;
    *tex_w = l.tex_w;
    *tex_h = l.tex_h;
}

int load_buf_into_scratch(std::string path, int slot, int load_type, int flags, int* image_w,
                          int* image_h, int* tex_w, int* tex_h)
{
    if (!img_load_type_ok(load_type, path)) return 0;
    if (path.compare(0, 13, "scratch_array") != 0) return 0;
    if (!check_dxy(scratch_dx, path) || !check_dxy(scratch_dy, path)) return 0;
    int off_x, off_y;
    float scale = get_scale(path, slot, load_type, flags, scratch_dx, scratch_dy, image_w, image_h,
                            tex_w, tex_h, &off_x, &off_y, 1);
    return scale > 0.0f;
}

int load_png_into_scratch(std::string path, int slot, int load_type, int flags,
                          unsigned char& bytes, int alpha, int* image_w, int* image_h, int* tex_w,
                          int* tex_h)
{
    ping_path = path;
    if (!img_load_type_ok(load_type, path) || !img_bytes_ok(bytes, path)) return 0;
    path = img_twin(path, ".png");
    xmap_class file(path);
    if (!file.begin() || file.end() - file.begin() < 8) return 0;

    img_scale_ctx_t scale = {&path, slot, load_type, flags, 2};
    img_read_t r;
    img_scratch_read(&r, &scale, bytes);
    r.alpha = alpha;
    memcpy(r.key, key_color, 4);
    r.warn = img_log_png_warning;
    int result = IMG_read_png(file.begin(), (size_t)(file.end() - file.begin()), &r);
    switch (result) {
    case IMG_OK:
        bytes = r.bytes;
        img_set_sizes(r.lay, image_w, image_h, tex_w, tex_h);
        return 1;
    case IMG_SETUP:
    case IMG_NOT_PNG:
        img_undecodable("PING-FILE ERROR!", r.message, path, "");
        return 0;
    case IMG_PNG_ERROR:
        // libpng's own words first; in a user's or an outside load they are
        // the whole report.
        if (IMG_refuse_softly("PNG error!", r.message, ping_path, "")) return 0;
        MACIBM_alert(0, "PNG error!", r.message, ping_path, "", ALERT_warning);
        MACIBM_alert(0, "PING-FILE ERROR!", "setjmp(png_ptr->jmpbuf", path, "", ALERT_fatal);
        return 0;
    case IMG_NO_CASE:
        img_undecodable("No case to handle this png!", path, "", "");
        return 0;
    default: // nothing to read, or a size the layout has already refused
        return 0;
    }
}

int load_bmp_into_scratch(std::string path, int slot, int load_type, int flags, unsigned char bytes,
                          int* image_w, int* image_h, int* tex_w, int* tex_h)
{
    if (!img_load_type_ok(load_type, path) || !img_bytes_ok(bytes, path)) return 0;
    if (flags < 0 || flags > 2047) {
        tex_range_alert("Trying to bind an invalid filter type!", path, flags);
        return 0;
    }
    path = img_twin(path, ".bmp");
    xmap_class file(path);
    if (!file.begin()) return 0;

    img_scale_ctx_t scale = {&path, slot, load_type, flags, 3};
    img_read_t r;
    img_scratch_read(&r, &scale, bytes);
    int result = IMG_read_bmp(file.begin(), (size_t)(file.end() - file.begin()), &r);
    switch (result) {
    case IMG_OK:
        img_set_sizes(r.lay, image_w, image_h, tex_w, tex_h);
        return 1;
    case IMG_BMP_SHORT:
        img_undecodable("Bitmap file is cut short!", r.message, "", path);
        return 0;
    case IMG_BMP_DEPTH:
        img_undecodable("Wrong bitmap color depth for texture!", "We need 24-bit color.", "", path);
        return 0;
    case IMG_BMP_COMPRESSED:
        img_undecodable("Bitmap is compressed!", "", "", path);
        return 0;
    default: // a size the layout has already refused
        return 0;
    }
}

void write_bmp_to_disk(std::string path, int width, int height)
{
    if (!check_dxy(width, path) || !check_dxy(height, path)) return;
    if (path.size() > 4 && path[path.size() - 4] == '.') path.resize(path.size() - 4);
    std::string full = app_path + path + ".bmp";
    set_dir_chars(full);
    ouf.open(full, std::ios::binary | std::ios::trunc);
    if (ouf.fail()) {
        ouf.clear();
        MACIBM_alert(0, "I could not create this file!", "Here is the path:", full,
                     "Make sure you have all these folders... I can create files, but not folders!",
                     ALERT_fatal);
        return;
    }
    std::string bytes = IMG_write_bmp(scratch_array, width, height);
    ouf.write(bytes.data(), (std::streamsize)bytes.size());
    ouf.close();
}

bool write_png_to_disk(std::string path, int width, int height, int bytes)
{
    std::string full = app_path + path;
    set_dir_chars(full);
    std::string data;
    if (!IMG_write_png(scratch_array, width, height, bytes == 4 ? 4 : 3, &data)) return false;
    FILE* f = fopen(full.c_str(), "wb");
    if (!f) return false;
    // A full disk shows in the write or only when the buffer goes out at the close.
    const bool written = fwrite(data.data(), 1, data.size(), f) == data.size();
    if (fclose(f) == 0 && written) return true;
    remove(full.c_str());
    return false;
}
