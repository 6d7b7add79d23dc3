// Layer: lights; besides its own folder it includes only foundation, platform, gfx, ui, shell,
// packages (see the README). Light definitions: the named lights that 3-D objects carry, read once
// at world start-up from the light definition file into the light table.
//
// The definition file is text with the standard header (version 850, type
// word "LIGHT_SPECS"); every further line is a keyword and its fields:
//
//   TEXTURE            file name (beside the definition file)
//   LIGHT_PARAMS       decay exponent, intensity scale, minimum size
//   X_DIVISIONS        cells of the light texture across
//   Y_DIVISIONS        cells of the light texture up
//   LIGHT_FLASHING     name, r g b intensity (stored) size column row
//                      phase frequency depth off-level
//   LIGHT_DIRECTIONAL  name, r g b intensity (stored) size column row
//                      direction x y z, offset
//   LIGHT_GROUND       name, half-size column row
//   LIGHT_GROUND_REV   the same, the ground quad reversed
//   LIGHT_ANIMATION    name, integer, r g b a size column row, one ignored word
//
// A keyword counts only as a whole word; a line that starts with anything
// else is skipped (comments, empty lines). A field missing at the end of its
// line reads as 0. Steps and texture slot are taken when a definition line is
// read, so TEXTURE and the divisions come before the lights that use them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

// Light kinds (word 0 of a record). 0 is "no light", the result of a failed
// lookup; no part of the program makes kind 4.
enum {
    light_kind_none = 0,
    light_kind_flashing = 1,
    light_kind_directional = 2,
    light_kind_ground = 3,
    light_kind_custom = 5,
};

// One light: sixteen 32-bit words. The same record is a definition in the
// light table and a placed light; the drawing hands arrays of them to GL as
// vertices with a 64-byte stride, so the word positions are fixed:
//
//   word  flashing (1), directional (2)      ground (3)        custom (5)
//   0     kind                               kind              kind
//   1-3   x, y, z in local metres (0 in a definition)
//   4     red                                -                 0
//   5     green                              -                 texture slot (int)
//   6     blue                               -                 the line's integer (int)
//   7     stored, read by nothing            -                 red
//   8     size                               half-size, m      green
//   9     intensity                          -                 blue
//   10    s of the cell's first corner       s                 alpha
//   11    t of the cell's first corner       t                 size
//   12    phase / direction x                cell width in s   s of the first corner
//   13    frequency / direction y            cell height in t  t of the first corner
//   14    depth / direction z                1 reversed        s of the opposite corner
//   15    off level / offset                 -                 t of the opposite corner
//
// Words that a kind does not use are 0 in a definition. Words 5 and 6 of a
// custom light are integers; read and write them with REN_lightinfo_int.
struct REN_lightinfo {
    int32_t kind;
    float w[15]; // words 1 to 15; w[i - 1] is word i
};
static_assert(sizeof(REN_lightinfo) == 64, "a light record is exactly 64 bytes");

// Word i (1..15) of a record as a float, and as a 32-bit integer.
inline float& REN_lightinfo_word(REN_lightinfo& l, int i)
{
    return l.w[i - 1];
}
int32_t REN_lightinfo_int(const REN_lightinfo& l, int i);
void REN_lightinfo_set_int(REN_lightinfo& l, int i, int32_t value);

// The light table.
struct REN_light_table {
    int texture = 0;     // slot of the light texture; 0 until a TEXTURE line is read
    float x_step = 0.0f; // 1 / X_DIVISIONS: the width of one texture cell in s
    float y_step = 0.0f; // 1 / Y_DIVISIONS: the height of one cell in t
    std::map<std::string, REN_lightinfo> defs; // by name, case-sensitive
};
extern REN_light_table g_light_info;

// Where the texture of a TEXTURE line comes from: given the install-folder
// path of the texture file, returns its slot.
typedef int (*REN_light_texture_loader)(const std::string& path);

// Empties the definitions, then reads the definition file at the
// install-folder path (':' separators). A missing file or a wrong header
// leaves the table without definitions and reports nothing. The texture slot
// and the steps are not reset.
void REN_lights_init_from_disk(const std::string& path);

// The same reading over bytes in memory: path names the file (the folder of
// its TEXTURE file, and log lines), load_texture loads the light texture.
// Returns 1 when the header was accepted, else 0.
int REN_lights_read(const unsigned char* data, size_t size, const std::string& path,
                    REN_light_texture_loader load_texture);

// Copies the definition of that exact name into *out and returns its kind;
// without one returns 0 and leaves *out as it was. The caller places the
// light (words 1 to 3) afterwards.
int REN_lights_get_light_def_by_name(const std::string& name, REN_lightinfo* out);

// The table's texture slot.
int REN_lights_get_fast_tex_ref();
