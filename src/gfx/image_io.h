// PNG and BMP readers and writers.
//
// The readers turn an image file, held in memory, into pixels in one of the
// two shared 4 MB scratch buffers, already scaled and laid out the way the
// texture upload wants them: pixels of 1, 3 or 4 bytes (grey; R, G, B;
// R, G, B, A), rows from the bottom of the picture up, each row as wide as the
// texture (load type -100) or 1024 pixels (every other load type).
//
// The IMG_ functions work on bytes and caller-given buffers only; the
// load_*_into_scratch and write_*_to_disk entries of the texture loader wrap
// them with the install folder, the shared buffers and the alerts.
#pragma once

#include <cstddef>
#include <string>

// A picture never exceeds IMG_MAX_DIM x IMG_MAX_DIM pixels of 4 bytes, which
// is exactly what one scratch buffer holds.
const int IMG_MAX_DIM = 1024;
const size_t IMG_SCRATCH_BYTES = 4194304;

// Where a picture lands: the image size after scaling, the power-of-two
// texture that holds it in its lower-left corner, and the scale factor (1, or
// 1/2^n for a reduced PNG).
struct img_layout_t {
    int image_w, image_h;
    int tex_w, tex_h;
    float scale;
};

// Chooses the layout once the file's size is known (the texture loader's
// get_scale). Returns 0 to refuse the picture.
typedef int (*img_layout_fn)(void* ctx, int file_w, int file_h, img_layout_t* out);
// Receives a decoder's warning (libpng's non-fatal complaints).
typedef void (*img_warn_fn)(void* ctx, const char* message);

// One read: what is asked for, where it goes, and what came out.
struct img_read_t {
    int load_type = -100;                // -100 texture; -101..-104 pictures (texture loader)
    int flags = 0;                       // load flags: 0x100 main image, 0x400 key colour
    unsigned char bytes = 4;             // bytes per pixel: 1, 3 or 4; the PNG reader may change it
    int alpha = 0;                       // not 0: the PNG file decides between 3 and 4 bytes
    unsigned char key[4] = {0, 0, 0, 0}; // the key colour R, G, B, A (flag 0x400)
    unsigned char* main = nullptr;       // the main scratch image, IMG_SCRATCH_BYTES
    unsigned char* temp = nullptr;       // the second scratch buffer, IMG_SCRATCH_BYTES
    img_layout_fn layout = nullptr;
    void* layout_ctx = nullptr;
    img_warn_fn warn = nullptr;
    void* warn_ctx = nullptr;

    int file_w = 0, file_h = 0; // the file's own size
    img_layout_t lay = {0, 0, 0, 0, 0.0f};
    unsigned char* pixels = nullptr; // where the picture was put
    char message[256] = {0};         // why a read failed
};

// Results of the readers.
enum {
    IMG_OK = 0,
    IMG_EMPTY,          // nothing to read (shorter than a PNG signature)
    IMG_SETUP,          // libpng's structures could not be made; message says which
    IMG_NOT_PNG,        // the signature is wrong
    IMG_PNG_ERROR,      // libpng failed while reading; message holds its words
    IMG_NO_CASE,        // the layout asks for a reduction that is not a power of two
    IMG_REFUSED,        // the layout refused the size, or it does not fit the buffers
    IMG_BMP_SHORT,      // the BMP header or its pixel-data offset lies past the end
    IMG_BMP_DEPTH,      // not 24 bits per pixel
    IMG_BMP_COMPRESSED, // compressed pixel data
};

// Reads a PNG file from memory. See the result codes above.
int IMG_read_png(const unsigned char* data, size_t size, img_read_t* r);
// Reads a 24-bit uncompressed BMP file from memory. See the result codes above.
int IMG_read_bmp(const unsigned char* data, size_t size, img_read_t* r);

// Encodes width x height pixels of 3 or 4 bytes (rows packed, bottom row
// first) as an 8-bit RGB or RGBA PNG file. Returns 0 and leaves *out empty when
// libpng fails.
int IMG_write_png(const unsigned char* pixels, int width, int height, int bytes, std::string* out);
// Encodes width x height pixels of R, G, B (rows packed, bottom row first) as a
// 24-bit BMP file, rows padded to 4 bytes.
std::string IMG_write_bmp(const unsigned char* pixels, int width, int height);

// [SECTION] Readers and writers on the install folder and the scratch buffers
// Paths are install-folder relative. Each reader returns 1 when it produced a
// picture (its sizes in the four pointers) and 0 when there is nothing to read
// (no such file; for the scratch reader a path not its own); a file that exists
// but cannot be decoded raises a fatal alert, a warning in a user's load, or
// nothing in an outside load (below). Load types, flags and sizes are those of
// the texture loader (gfx/texture_manager.h).

// The second scratch buffer (the main one is scratch_array, platform/install.h).
extern unsigned char* scratch_array_temp;
// The path the PNG reader was last asked for, named in its warnings and errors.
extern std::string ping_path;

// Loads the user started (a picture chosen in an editor, the textures of a
// file the user opens) run between IMG_user_load_begin and IMG_user_load_end.
// In them a file that exists but can't be decoded is a warning naming it, and
// the reader returns 0 as for a missing file; everywhere else (the program's
// own resources) it stays a fatal alert. The pair may nest; each end returns
// how many pictures could not be decoded since its own begin.
void IMG_user_load_begin();
int IMG_user_load_end();
bool IMG_in_user_load();

// Loads of pictures that scenery, a definition file or a user's document
// names (the texture manager's scenery and aircraft failure modes) run
// between IMG_outside_load_begin and IMG_outside_load_end, on the thread that
// reads them. Outside a user's load, a file that exists but can't be decoded,
// or whose size is out of range, raises no alert there: the reader returns 0
// as for a missing file, and the end returns why (empty when nothing was
// refused), for the caller's own report.
void IMG_outside_load_begin();
std::string IMG_outside_load_end();

// A picture that can't be used, described by an alert's lines: in a user's
// load a warning with those lines, in an outside load the reason kept for
// IMG_outside_load_end; both return true. Anywhere else it returns false,
// and the caller raises its fatal alert.
bool IMG_refuse_softly(const std::string& title, const std::string& line2, const std::string& line3,
                       const std::string& line4);

// The picture a caller has laid out in the main scratch image, rows of the
// texture width, for a path beginning with "scratch_array".
int load_buf_into_scratch(std::string path, int slot, int load_type, int flags, int* image_w,
                          int* image_h, int* tex_w, int* tex_h);
// A ".png" twin of the path is read (the last four characters replaced when
// the fourth-last is a '.'). With alpha not 0, bytes becomes 3 or 4 by the file.
int load_png_into_scratch(std::string path, int slot, int load_type, int flags,
                          unsigned char& bytes, int alpha, int* image_w, int* image_h, int* tex_w,
                          int* tex_h);
// The same with a ".bmp" twin; 24-bit uncompressed files only.
int load_bmp_into_scratch(std::string path, int slot, int load_type, int flags, unsigned char bytes,
                          int* image_w, int* image_h, int* tex_w, int* tex_h);
// Write width x height pixels of the main scratch image (rows packed, bottom
// row first): 3-byte pixels as a ".bmp" file (the path's extension replaced),
// or 3- or 4-byte pixels as a PNG file at the path as given. The PNG writer
// raises no alert of its own: it returns false when the file could not be
// written whole (no folder, a full disk, a size libpng refuses), and removes
// what it had begun.
void write_bmp_to_disk(std::string path, int width, int height);
bool write_png_to_disk(std::string path, int width, int height, int bytes);
