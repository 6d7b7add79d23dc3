// The sample road network "roads/roads.net" of the sample objects' package
// "Resources/default scenery/Sample Objects/", which the road editor opens,
// with its texture sheet "roads.png" and a night picture "roads_lit.png"
// beside it. The package's library (sample_library.cpp) exports the file as
// "lib/legacy/roads.net", the network of the older tiles. It shares the
// package with the objects it places because a name in a road file is one
// word: the package folders' names hold a blank.
//
// Three road types: a two-lane road with edge lines and a dashed centre line,
// a highway with power lines on poles and lamp posts (the sample kiosk, whose
// lamp lights the verge), and a railway with its overhead wire. Roadside
// objects and the car model are the sample objects.
//
// Texture layout (256 x 256 pixels, RGB, the road running along t):
//   s 0..64     two-lane road: asphalt, white edges, dashed yellow centre
//   s 64..160   highway: four lanes, white edges, dashed white lane lines
//   s 160..208  railway: ballast, sleepers and two rails
//   s 208..256  verge: grass with a gravel edge

#include "mkdemo.h"
#include "mkdemo/art/art.h"

#include "assets/road_def.h"

#include <cstdio>

static const char* const package = "Resources/default scenery/Sample Objects/";
static const char* const roads_folder = "roads/";
static const char* const roads_name = "roads.net";
static const char* const objects = "../objects/";

namespace
{

const int tex_size = 256;

void draw_textures(art_image* day, art_image* night)
{
    const art_rgba asphalt = ART_rgb(0.22f, 0.22f, 0.23f);
    const art_rgba white = ART_rgb(0.92f, 0.92f, 0.9f);
    // Two-lane road.
    ART_fill(day, {0, 64, 0, tex_size}, asphalt);
    ART_fill(day, {3, 6, 0, tex_size}, white);
    ART_fill(day, {58, 61, 0, tex_size}, white);
    for (int t = 0; t < tex_size; t += 64)
        ART_fill(day, {31, 33, t, t + 32}, ART_rgb(0.95f, 0.78f, 0.15f));
    // Highway.
    ART_fill(day, {64, 160, 0, tex_size}, ART_rgb(0.26f, 0.26f, 0.27f));
    ART_fill(day, {67, 70, 0, tex_size}, white);
    ART_fill(day, {154, 157, 0, tex_size}, white);
    ART_fill(day, {111, 113, 0, tex_size}, ART_rgb(0.95f, 0.78f, 0.15f));
    for (int s : {89, 134})
        for (int t = 0; t < tex_size; t += 64)
            ART_fill(day, {s, s + 2, t, t + 24}, white);
    // Railway: ballast, sleepers every 16 pixels, rails over them.
    ART_fill(day, {160, 208, 0, tex_size}, ART_rgb(0.45f, 0.42f, 0.38f));
    for (int t = 4; t < tex_size; t += 16)
        ART_fill(day, {166, 202, t, t + 6}, ART_rgb(0.35f, 0.24f, 0.15f));
    for (int s : {174, 192})
        ART_fill(day, {s, s + 3, 0, tex_size}, ART_rgb(0.6f, 0.6f, 0.62f));
    // Verge.
    ART_fill(day, {208, 256, 0, tex_size}, ART_rgb(0.3f, 0.5f, 0.2f));
    ART_fill(day, {208, 216, 0, tex_size}, ART_rgb(0.55f, 0.52f, 0.45f));
    for (int t = 0; t < tex_size; t += 7)
        ART_fill(day, {220 + t % 30, 222 + t % 30, t, t + 2}, ART_rgb(0.25f, 0.42f, 0.16f));
    // At night the markings of both roads glow faintly in the headlights.
    ART_fill(night, {3, 6, 0, tex_size}, ART_rgb(0.3f, 0.3f, 0.28f));
    ART_fill(night, {58, 61, 0, tex_size}, ART_rgb(0.3f, 0.3f, 0.28f));
    ART_fill(night, {67, 70, 0, tex_size}, ART_rgb(0.3f, 0.3f, 0.28f));
    ART_fill(night, {154, 157, 0, tex_size}, ART_rgb(0.3f, 0.3f, 0.28f));
}

// A strip of the sheet from pixel column s0 to s1, laid across the road.
RoadDef_t::SegPart strip(float near_m, float far_m, float lat1, float lat2, float h, int s0, int s1)
{
    RoadDef_t::SegPart p;
    p.lod_near = near_m;
    p.lod_far = far_m;
    p.lat1 = lat1;
    p.lat2 = lat2;
    p.height1 = h;
    p.height2 = h;
    p.s1 = (float)s0 / tex_size;
    p.s2 = (float)s1 / tex_size;
    return p;
}

RoadDef_t::ObjSpec object(const char* name, float lat, float rotation, float spacing, float offset)
{
    RoadDef_t::ObjSpec o;
    o.name = std::string(objects) + name;
    o.lat = lat;
    o.on_ground = 1;
    o.rotation = rotation;
    o.spacing = spacing;
    o.offset = offset;
    return o;
}

RoadDef_t::WireSpec wire(float lat, float height, float droop)
{
    RoadDef_t::WireSpec w;
    w.lod_near = 0;
    w.lod_far = 3000;
    w.lat = lat;
    w.height = height;
    w.droop = droop;
    return w;
}

RoadDef_t::CarSpec car(float lat, float speed, int opposite, float density)
{
    RoadDef_t::CarSpec c;
    c.lat = lat;
    c.speed = speed;
    c.opposite = opposite;
    c.density = density;
    c.model_index = 0;
    return c;
}

RoadDef_t sample_roads()
{
    RoadDef_t d;
    d.texture_names = {"roads.png"};
    d.lit_texture_names = {"roads_lit.png"};
    d.texture_offsets = {0};
    d.texture_bridge = {0};
    d.car_model_names = {std::string(objects) + "shed.obj"};

    RoadDef_t::RoadType& road = d.road_types[1];
    road.width = 8;
    road.length = 32;
    road.color_r = 0.6f;
    road.color_g = 0.6f;
    road.color_b = 0.6f;
    road.segments = {strip(0, 4000, 0, 1, 0, 0, 64), strip(0, 2000, -0.25f, 0, 0, 216, 256),
                     strip(0, 2000, 1, 1.25f, 0, 256, 216)};
    road.objects = {object("house.obj", -1.5f, 90, 150, 40),
                    object("shed.obj", 2.2f, 270, 110, 75)};
    road.cars = {car(0.25f, 14, 0, 0.3f), car(0.75f, 14, 1, 0.3f)};

    RoadDef_t::RoadType& highway = d.road_types[2];
    highway.width = 16;
    highway.length = 32;
    highway.require_even = 1;
    highway.color_r = 0.9f;
    highway.color_g = 0.5f;
    highway.color_b = 0.1f;
    highway.segments = {strip(0, 6000, 0, 1, 0, 64, 160), strip(0, 2500, -0.15f, 0, 0, 216, 256),
                        strip(0, 2500, 1, 1.15f, 0, 256, 216)};
    highway.objects = {object("kiosk.obj", -0.1f, 90, 60, 0),
                       object("kiosk.obj", 1.1f, 270, 60, 30)};
    highway.wires = {wire(-0.3f, 12, 0.1f), wire(-0.32f, 11, 0.1f)};
    highway.has_wires = 1;
    highway.cars = {car(0.125f, 30, 0, 0.5f), car(0.375f, 25, 0, 0.4f), car(0.625f, 25, 1, 0.4f),
                    car(0.875f, 30, 1, 0.5f)};

    RoadDef_t::RoadType& railway = d.road_types[3];
    railway.width = 5;
    railway.length = 8;
    railway.texture = 0;
    railway.color_r = 0.3f;
    railway.color_g = 0.2f;
    railway.color_b = 0.2f;
    railway.segments = {strip(0, 3000, 0, 1, 0, 160, 208)};
    railway.wires = {wire(0.5f, 6, 0.05f)};
    railway.has_wires = 1;
    return d;
}

int make_sample_roads(const mkdemo_ctx& ctx)
{
    const std::string folder = std::string(package) + roads_folder;
    if (MKDEMO_mkdirs(ctx, folder) != 0) return 1;
    art_image day = ART_image(tex_size, tex_size, ART_rgb(0, 0, 0));
    art_image night = ART_image(tex_size, tex_size, ART_rgb(0, 0, 0));
    draw_textures(&day, &night);
    std::string err;
    if (ART_write_png(ctx.out + folder + "roads.png", day, 0, &err) != 0 ||
        ART_write_png(ctx.out + folder + "roads_lit.png", night, 0, &err) != 0) {
        fprintf(stderr, "mkdemo: %s\n", err.c_str());
        return 1;
    }
    const std::string path = ctx.out + folder + roads_name;
    if (!sample_roads().SaveToDef(path.c_str())) {
        fprintf(stderr, "mkdemo: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}

} // namespace

static MKDEMO_generator g_roads("sample roads", make_sample_roads);
