// The library resources that start-up requires, in the sample objects'
// package "Resources/default scenery/Sample Objects/" and exported by its
// "library.txt" (MKDEMO_airport_exports):
//   airport/lights/slow/, airport/lights/fast/
//       the 63 airport light objects (a grey stub carrying named lights of
//       the light definition file) and the 6 light strings over them; both
//       sets hold the same files
//   airport/lines/    the 21 airport line paints over "lines.png"
//   fixed/            the fixed objects of "lib/dynamic/", "lib/ships/",
//                     "lib/airport/landscape/", "lib/airport/beacons/" and
//                     the navaids' "lib/airport/NAVAIDS/";
//                     the sail boat comes in two variants
// Every object shares "fixed/fixture.png": s 0..0.5 light grey, s 0.5..1
// red and white bands.
//
// Line texture (256 x 32 pixels, t along the line): eight columns of 32
// pixels, each a paint of its own:
//   0 solid yellow        4 yellow ladder (two stripes with rungs)
//   1 dashed yellow       5 solid white
//   2 double yellow       6 dashed white
//   3 solid and dashed    7 black, the border under the "_b" lines

#include "airports/light_library.h"
#include "mkdemo.h"
#include "mkdemo/art/art.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace
{

// Writes the airport lights, light strings, line paints and fixed objects of the demo data as text
// files, with the textures they name, and builds the library lines that map virtual paths to them.
// Four constant tables drive both halves: make_airport_library writes files from the rows, and
// MKDEMO_airport_exports turns the same rows into EXPORT lines, so a new row reaches both. Small
// builders turn a row into the whole text of a file, while the textures are drawn in memory and
// written as PNG. The two entry points share nothing but the tables, so neither depends on the
// other having run.
const char* const package = "Resources/default scenery/Sample Objects/";

// Each name serves three times: as the file name, as the end of the exported path, and as the text
// from which light_colours picks the lamps. Renaming an entry can therefore change its colour, and
// the light strings that refer to it must follow.
const char* const light_models[] = {"taxi_edge",
                                    "helipad_edge",
                                    "MIRL_ww",
                                    "MIRL_rw",
                                    "MIRL_yw",
                                    "MIRL_yy",
                                    "MIRL_ry",
                                    "MIRL_r",
                                    "MIRL_ww_inset",
                                    "MIRL_rw_inset",
                                    "MIRL_yw_inset",
                                    "MIRL_yy_inset",
                                    "MIRL_ry_inset",
                                    "MIRL_r_inset",
                                    "RCLS_ww",
                                    "RCLS_rw",
                                    "RCLS_rr",
                                    "thr_g",
                                    "thr_gr",
                                    "thr_r",
                                    "thr_rr",
                                    "thr_g_hi",
                                    "thr_gr_hi",
                                    "thr_r_hi",
                                    "thr_rr_hi",
                                    "thr_g_inset",
                                    "thr_gr_inset",
                                    "thr_r_inset",
                                    "thr_rr_inset",
                                    "REIL_strobe_uni",
                                    "REIL_strobe_omni",
                                    "ODAL_rabbit",
                                    "RAIL_rabbit",
                                    "TDZL",
                                    "FAA_5C",
                                    "FAA_5C_3R",
                                    "FAA_5C_4_3R",
                                    "FAA_5C_5",
                                    "FAA_5C_8",
                                    "FAA_5C_rabbit",
                                    "FAA_5C_rabbit_5",
                                    "FAA_5C_rabbit_8",
                                    "FAA_5R",
                                    "FAA_5CR_3R",
                                    "calvert_1C",
                                    "calvert_1C_4",
                                    "calvert_1C_5",
                                    "calvert_2C",
                                    "calvert_2C_6",
                                    "calvert_3C",
                                    "calvert_3C_7",
                                    "calvert_3C_8",
                                    "calvert_5C",
                                    "calvert_5C_5",
                                    "calvert_5C_3R",
                                    "calvert_5C_4_3R",
                                    "app_inset",
                                    "app_inset_R",
                                    "app_inset_rabbit",
                                    "VASI",
                                    "PAPI",
                                    "VASI3",
                                    "rway_guard"};

// Light strings: name, then the light objects of its OBJECT lines (taken in
// turns along the string).
struct string_file {
    const char* name;
    // Names without folder or extension; string_text adds both.
    std::vector<const char*> objects;
};
// Every object named here must also stand in light_models, or the string would point at a path
// that is neither written nor exported.
const string_file light_strings[] = {
    {"101_centerline_twy_GG", {"thr_g_inset"}},
    {"102_edge_twy_B", {"taxi_edge"}},
    {"103_hold_short_steady_Y", {"MIRL_yy_inset"}},
    {"104_hold_short_flash_Y", {"MIRL_yy"}},
    {"105_centerline_twy_YG", {"MIRL_yy_inset", "thr_g_inset"}},
    {"106_edge_twy_R", {"MIRL_r"}},
};

// Line paints: name, paint column, and whether a black border lies under it.
struct line_file {
    const char* name;
    // Index of a 32-pixel column in lines.png, 0 to 6 here; column 7 is reached through border
    // instead.
    int column;
    bool border;
};
// Only column and border shape the file, so rows that agree in both, such as "4_double_hold" and
// "5_single_hold", get the same text under different names.
const line_file lines[] = {
    {"1_single_taxi", 0, false},        {"2_single_taxi_dash", 1, false},
    {"3_double_taxi", 2, false},        {"4_double_hold", 3, false},
    {"5_single_hold", 3, false},        {"6_ils_hold", 4, false},
    {"7_taxi_hold", 4, false},          {"8_single_parking", 0, false},
    {"9_double_parking", 2, false},     {"51_single_taxi_b", 0, true},
    {"52_single_taxi_dash_b", 1, true}, {"53_double_taxi_b", 2, true},
    {"54_double_hold_b", 3, true},      {"55_single_hold_b", 3, true},
    {"56_ils_hold_b", 4, true},         {"57_taxi_hold_b", 4, true},
    {"58_single_parking_b", 0, true},   {"59_double_parking_b", 2, true},
    {"20_road_edge", 5, false},         {"21_road_edge_zipper", 6, false},
    {"22_road_edge_dash", 6, false},
};

// Fixed objects: virtual path, file below the package, box size (metres)
// and a named light on top ("" none).
struct fixed_file {
    // The full exported path, "lib/" included, unlike the other tables, whose paths are put
    // together from the name.
    const char* virtual_path;
    // Has to stay under "fixed/": that folder is created and given its own fixture.png before
    // these objects are written.
    const char* file;
    // Width runs along x, height along y and depth along z, with the box centred on the origin in
    // x and z.
    float w, h, d;
    const char* light;
};
// One entry for each name the program's light library loads.
static_assert(std::size(light_models) == light_model_count, "a light model is missing");
// These checks compare counts only, so a misspelt name still compiles; a row added or removed here
// needs the matching change in the light library.
static_assert(std::size(light_strings) == light_string_count, "a light string is missing");
static_assert(std::size(lines) == line_paint_count, "a line paint is missing");

const fixed_file fixed[] = {
    {"lib/dynamic/balloon.obj", "fixed/balloon.obj", 12, 20, 12, ""},
    {"lib/dynamic/sam.obj", "fixed/sam.obj", 2, 3, 6, ""},
    {"lib/dynamic/sam_truck.obj", "fixed/sam_truck.obj", 3, 3, 9, ""},
    {"lib/dynamic/seagull_far.obj", "fixed/seagull_far.obj", 0.8f, 0.1f, 0.3f, ""},
    {"lib/dynamic/seagull_glide.obj", "fixed/seagull_glide.obj", 0.8f, 0.1f, 0.3f, ""},
    {"lib/dynamic/seagull_flap.obj", "fixed/seagull_flap.obj", 0.5f, 0.3f, 0.3f, ""},
    {"lib/ships/Carrier.obj", "fixed/carrier.obj", 40, 20, 300, "steady_red"},
    {"lib/ships/Frigate.obj", "fixed/frigate.obj", 14, 12, 120, "steady_red"},
    {"lib/ships/OilRig.obj", "fixed/oil_rig.obj", 60, 80, 60, "obstruction_red"},
    {"lib/ships/OilPlatform.obj", "fixed/oil_platform.obj", 40, 30, 40, "obstruction_red"},
    {"lib/ships/SailBoat.obj", "fixed/sailboat_small.obj", 2, 8, 6, ""},
    {"lib/ships/SailBoat.obj", "fixed/sailboat_large.obj", 4, 14, 12, ""},
    {"lib/airport/landscape/buoy.obj", "fixed/buoy.obj", 1, 1.5f, 1, "steady_amber"},
    {"lib/airport/landscape/windsock.obj", "fixed/windsock.obj", 0.3f, 6, 0.3f, "steady_red"},
    {"lib/airport/beacons/beacon_airport_big.obj", "fixed/beacon_airport_big.obj", 3, 30, 3,
     "beacon_green"},
    {"lib/airport/beacons/beacon_airport.obj", "fixed/beacon_airport.obj", 2, 15, 2,
     "beacon_green"},
    {"lib/airport/beacons/beacon_mil.obj", "fixed/beacon_mil.obj", 2, 15, 2, "beacon_white"},
    {"lib/airport/beacons/beacon_heliport.obj", "fixed/beacon_heliport.obj", 2, 10, 2,
     "beacon_green"},
    {"lib/airport/beacons/beacon_seaport.obj", "fixed/beacon_seaport.obj", 2, 10, 2,
     "beacon_white"},
    // The radio navigation aids placed in a loaded degree.
    {"lib/airport/NAVAIDS/NDB_1.obj", "fixed/ndb_1.obj", 1, 12, 1, "obstruction_red"},
    {"lib/airport/NAVAIDS/NDB_2.obj", "fixed/ndb_2.obj", 1, 18, 1, "obstruction_red"},
    {"lib/airport/NAVAIDS/NDB_3.obj", "fixed/ndb_3.obj", 2, 24, 2, "obstruction_red"},
    {"lib/airport/NAVAIDS/VOR.obj", "fixed/vor.obj", 10, 5, 10, ""},
    {"lib/airport/NAVAIDS/ILS.obj", "fixed/ils.obj", 30, 3, 2, ""},
    {"lib/airport/NAVAIDS/glideslope.obj", "fixed/glideslope.obj", 2, 12, 2, "obstruction_red"},
    {"lib/airport/NAVAIDS/Marker1.obj", "fixed/marker1.obj", 3, 2, 3, ""},
    {"lib/airport/NAVAIDS/Marker2.obj", "fixed/marker2.obj", 2, 2, 2, ""},
};

// The match is case-sensitive and may fall anywhere in the name, so the patterns in light_colours
// carry a leading underscore or a prefix where a bare letter would hit too much.
bool has(const std::string& s, const char* part)
{
    return s.find(part) != std::string::npos;
}

// The named lights of a light object: its colours read from its name.
std::vector<const char*> light_colours(const std::string& name)
{
    // The first match wins, and the result holds pointers to string literals, which outlive the
    // vector.
    if (name == "taxi_edge") return {"steady_blue"};
    if (name == "helipad_edge" || name == "rway_guard") return {"steady_amber"};
    // Comes before the general cases so that a name like "FAA_5C_rabbit_5" gets a strobe instead
    // of falling through to steady white.
    if (has(name, "rabbit") || has(name, "strobe")) return {"strobe_white"};
    if (name == "VASI" || name == "PAPI" || name == "VASI3") return {"steady_white", "steady_red"};
    // "thr_g" is also the start of "thr_gr", so the second test tells them apart: "thr_gr_hi"
    // gives green and red, "thr_g_hi" green alone.
    if (has(name, "thr_g"))
        return has(name, "gr") ? std::vector<const char*>{"steady_green", "steady_red"}
                               : std::vector<const char*>{"steady_green"};
    // The two MIRL names are compared whole because "MIRL_r" is also the start of "MIRL_rw" and
    // "MIRL_ry", which have two colours and belong to the next test.
    if (has(name, "thr_r") || name == "MIRL_r" || name == "MIRL_r_inset" || name == "RCLS_rr")
        return {"steady_red"};
    if (has(name, "_rw") || has(name, "_ry")) return {"steady_white", "steady_red"};
    // Reached by "MIRL_yw" and "MIRL_yy" with their inset forms. "MIRL_ry" does not contain "_y",
    // since its underscore is followed by r.
    if (has(name, "_y")) return {"steady_amber"};
    // Every name without a colour hint ends here, for example "TDZL" or "MIRL_ww".
    return {"steady_white"};
}

// "%g" keeps up to six significant digits and drops trailing zeros, so 12 is written as "12" and
// 0.5 as "0.5". The longest float in this form fits the 32 bytes easily.
std::string num(float v)
{
    char b[32];
    snprintf(b, sizeof b, "%g", v);
    return b;
}

// A version 800 object: a box (w x h x d metres, its floor at y = 0, no
// floor face) in grey, with each named light on its top, spread along x.
std::string box_object(float w, float h, float d, const std::vector<const char*>& lights)
{
    const float x0 = -w / 2, x1 = w / 2, z0 = -d / 2, z1 = d / 2;
    // Faces clockwise seen from outside, normal last.
    const float faces[5][4][3] = {
        {{x0, h, z1}, {x1, h, z1}, {x1, 0, z1}, {x0, 0, z1}},
        {{x1, h, z0}, {x0, h, z0}, {x0, 0, z0}, {x1, 0, z0}},
        {{x1, h, z1}, {x1, h, z0}, {x1, 0, z0}, {x1, 0, z1}},
        {{x0, h, z0}, {x0, h, z1}, {x0, 0, z1}, {x0, 0, z0}},
        {{x0, h, z0}, {x1, h, z0}, {x1, h, z1}, {x0, h, z1}},
    };
    // Row f is the outward normal of faces[f], so both tables must keep the same order: front,
    // back, right, left, top.
    const float normals[5][3] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}};
    // Row v belongs to corner v of every face. s stops at 0.5, which keeps the box on the plain
    // grey half of fixture.png and off the bands.
    const float st[4][2] = {{0, 1}, {0.5f, 1}, {0.5f, 0}, {0, 0}};
    // The counts are written out by hand: 5 faces of 4 corners give 20 vertices, and 2 triangles a
    // face give 30 indices. Another face would change both numbers here and the 30 in the TRIS
    // line.
    std::string s = "A\n800\nOBJ\n\nTEXTURE fixture.png\nPOINT_COUNTS 20 0 0 30\n\n";
    for (int f = 0; f < 5; ++f)
        for (int v = 0; v < 4; ++v)
            s += "VT " + num(faces[f][v][0]) + " " + num(faces[f][v][1]) + " " +
                 num(faces[f][v][2]) + " " + num(normals[f][0]) + " " + num(normals[f][1]) + " " +
                 num(normals[f][2]) + " " + num(st[v][0]) + " " + num(st[v][1]) + "\n";
    // Corners are not shared between faces, because each face needs its own normal. Face f starts
    // at vertex 4f and is cut into two triangles that keep the clockwise order: face 2 gives 8 9
    // 10 and 8 10 11.
    for (int f = 0; f < 5; ++f)
        for (int k : {0, 1, 2, 0, 2, 3})
            s += "IDX " + std::to_string(f * 4 + k) + "\n";
    s += "\nTRIS 0 30\n";
    // Lights run from one side of the box to the other: with w 0.2, two lights land at x -0.1 and
    // 0.1. A single light takes x 0, which also avoids dividing by zero. They sit 0.05 above the
    // top, so outside the box.
    for (size_t i = 0; i < lights.size(); ++i)
        s += std::string("LIGHT_NAMED ") + lights[i] + " " +
             num(lights.size() > 1 ? w * ((float)i / (lights.size() - 1) - 0.5f) : 0) + " " +
             num(h + 0.05f) + " 0\n";
    return s;
}

// The objects are named by virtual path, not by file, so they are found through the EXPORT lines.
// Passing set on keeps a string in "slow" on the slow lights and one in "fast" on the fast ones.
std::string string_text(const string_file& f, const char* set)
{
    std::string s = "A\n850\nOBJECT_STRING\n\n";
    for (const char* o : f.objects)
        s += std::string("OBJECT 0 0 lib/airport/lights/") + set + "/" + o + ".obj\n";
    return s;
}

std::string line_text(const line_file& f)
{
    // First pixel of the column; TEX_WIDTH 256 below lets the offsets be given in pixels of the
    // texture.
    const int c = f.column * 32;
    std::string s = "A\n850\nLINE_PAINT\n\nTEXTURE lines.png\nTEX_WIDTH 256\n";
    int layer = 0;
    // The border takes layer 0 and pushes the paint to layer 1; without it the paint itself is
    // layer 0. Row "54_double_hold_b", column 3, gives "S_OFFSET 0 224 240 256" and then "S_OFFSET
    // 1 96 112 128".
    if (f.border) s += "S_OFFSET " + std::to_string(layer++) + " 224 240 256\n";
    s += "S_OFFSET " + std::to_string(layer) + " " + std::to_string(c) + " " +
         std::to_string(c + 16) + " " + std::to_string(c + 32) + "\n";
    s += "SCALE 0.9 8\nLOD 4000\n";
    return s;
}

// Column k covers pixels 32k to 32k + 31, and line_text relies on that grid. The background stays
// transparent, so a border lying under the paint shows between and beside the stripes.
art_image line_texture()
{
    const art_rgba yellow = ART_rgb(0.95f, 0.78f, 0.1f), white = ART_rgb(0.95f, 0.95f, 0.95f);
    art_image img = ART_image(256, 32, ART_rgb(0, 0, 0, 0));
    // Rectangles are x from, x to, y from, y to, with the upper ends excluded. A solid stripe
    // fills all 32 rows so that it has no gap where the texture repeats along the line.
    ART_fill(&img, {8, 24, 0, 32}, yellow);  // solid
    // Half of the 32 rows are painted, which makes dash and gap equally long once the texture
    // repeats.
    ART_fill(&img, {40, 56, 0, 16}, yellow); // dashed
    ART_fill(&img, {68, 76, 0, 32}, yellow); // double
    ART_fill(&img, {84, 92, 0, 32}, yellow);
    ART_fill(&img, {100, 108, 0, 32}, yellow); // solid and dashed
    ART_fill(&img, {116, 124, 0, 16}, yellow);
    ART_fill(&img, {132, 136, 0, 32}, yellow); // ladder
    ART_fill(&img, {152, 156, 0, 32}, yellow);
    // The rung fills exactly the space between the two stripes, which end at 136 and resume at
    // 152.
    ART_fill(&img, {136, 152, 12, 20}, yellow);
    ART_fill(&img, {168, 184, 0, 32}, white);                        // solid white
    ART_fill(&img, {200, 216, 0, 16}, white);                        // dashed white
    // Fills its column from edge to edge, so it reaches beyond the stripes of any paint laid over
    // it.
    ART_fill(&img, {224, 256, 0, 32}, ART_rgb(0.05f, 0.05f, 0.05f)); // border
    return img;
}

art_image fixture_texture()
{
    art_image img = ART_image(32, 32, ART_rgb(0.7f, 0.7f, 0.68f));
    // Only the right half is redrawn. Bands are 4 rows high: rows 0 to 3 are white, 4 to 7 red,
    // and so on for eight bands.
    for (int y = 0; y < 32; ++y)
        for (int x = 16; x < 32; ++x)
            ART_put(&img, x, y,
                    (y / 4) % 2 ? ART_rgb(0.85f, 0.15f, 0.1f) : ART_rgb(0.95f, 0.95f, 0.95f));
    return img;
}

// Returns 0 when everything is written and 1 at the first failure, leaving the files written so
// far in place. Folders are made before anything goes into them.
int make_airport_library(const mkdemo_ctx& ctx)
{
    // The package path ends in a slash, so names are appended to it directly.
    const std::string root = package;
    std::string err;
    if (MKDEMO_mkdirs(ctx, root + "fixed") != 0 || MKDEMO_mkdirs(ctx, root + "airport/lines") != 0)
        return 1;
    for (const char* set : {"slow", "fast"}) {
        const std::string folder = root + "airport/lights/" + set + "/";
        if (MKDEMO_mkdirs(ctx, folder) != 0) return 1;
        // Each folder gets its own copy because the objects name the bare "fixture.png", which is
        // looked up beside the object. The break leaves the loop with err filled, and the test
        // after it prints the message and returns.
        if (ART_write_png(ctx.out + folder + "fixture.png", fixture_texture(), 0, &err) != 0) break;
        for (const char* name : light_models)
            if (MKDEMO_write(ctx, folder + name + ".obj",
                             box_object(0.2f, 0.3f, 0.2f, light_colours(name))) != 0)
                return 1;
        for (const string_file& f : light_strings)
            if (MKDEMO_write(ctx, folder + f.name + ".str", string_text(f, set)) != 0) return 1;
    }
    if (err.empty())
        ART_write_png(ctx.out + root + "fixed/fixture.png", fixture_texture(), 0, &err);
    // The 1 asks for an alpha channel, which the transparent gaps of the line paints need; the
    // fixture texture is opaque and passes 0.
    if (err.empty())
        ART_write_png(ctx.out + root + "airport/lines/lines.png", line_texture(), 1, &err);
    if (!err.empty()) {
        fprintf(stderr, "airport library: %s\n", err.c_str());
        return 1;
    }
    for (const line_file& f : lines)
        if (MKDEMO_write(ctx, root + "airport/lines/" + f.name + ".lin", line_text(f)) != 0)
            return 1;
    for (const fixed_file& f : fixed) {
        std::vector<const char*> lights;
        // An empty name adds no light. The first character is read without a null check, so a row
        // must use "" and not a null pointer.
        if (f.light[0]) lights.push_back(f.light);
        if (MKDEMO_write(ctx, root + f.file, box_object(f.w, f.h, f.d, lights)) != 0) return 1;
    }
    return 0;
}

} // namespace

// Each line holds the virtual path and then the file relative to the package folder. Both must
// follow the folders and extensions used in make_airport_library, since nothing here looks at the
// files themselves.
std::string MKDEMO_airport_exports()
{
    std::string s;
    for (const char* set : {"slow", "fast"}) {
        const std::string folder = std::string("airport/lights/") + set + "/";
        for (const char* name : light_models)
            s += "EXPORT lib/" + folder + name + ".obj " + folder + name + ".obj\n";
        for (const string_file& f : light_strings)
            s += "EXPORT lib/" + folder + f.name + ".str " + folder + f.name + ".str\n";
    }
    for (const line_file& f : lines)
        s += std::string("EXPORT lib/airport/lines/") + f.name + ".lin airport/lines/" + f.name +
             ".lin\n";
    // A virtual path may occur more than once: the two "SailBoat.obj" rows give two lines with
    // different files, which offers them as variants of one object, so repeated paths must not be
    // merged.
    for (const fixed_file& f : fixed)
        s += std::string("EXPORT ") + f.virtual_path + " " + f.file + "\n";
    return s;
}

// Constructing this object hands the name and function to the generator list during static
// initialisation; no code here calls make_airport_library by itself.
static MKDEMO_generator g_airport_library("airport library", make_airport_library);
