// Sample objects in "Resources/default scenery/Sample Objects/objects/", one or more
// of each object file version, sharing one texture and its night picture:
//   house.obj   version 800: a box house with a lit window and a door that
//               swings open (an animation block)
//   tower.obj   version 800: a lattice-painted tower with named lights
//   kiosk.obj   version 700: a small kiosk with a lamp
//   shed.obj    version 2:   a shed with a gutter line
//
// Texture layout (128 x 128 pixels, s and t from the bottom left):
//   s 0..0.5, t 0..0.5   plastered wall with a window (lit at night)
//   s 0.5..1, t 0..0.5   roof tiles
//   s 0..0.5, t 0.5..1   door planks
//   s 0.5..1, t 0.5..1   red and white tower paint
//
// Faces are written clockwise seen from outside: the readers of the older
// versions take (P3 − P1) × (P2 − P1) as a face's outward normal.

#include "mkdemo.h"
#include "mkdemo/art/art.h"

#include <cstdio>
#include <string>
#include <vector>

static const char* const objects_folder = "Resources/default scenery/Sample Objects/objects/";

namespace
{

const int tex_size = 128;

void draw_textures(art_image* day, art_image* night)
{
    const int h = tex_size / 2;
    ART_fill(day, {0, h, 0, h}, ART_rgb(0.86f, 0.8f, 0.66f));
    ART_fill(day, {20, 44, 18, 48}, ART_rgb(0.95f, 0.95f, 0.92f)); // window frame
    ART_fill(day, {22, 42, 20, 46}, ART_rgb(0.2f, 0.27f, 0.36f));
    ART_fill(night, {22, 42, 20, 46}, ART_rgb(1.0f, 0.82f, 0.45f));
    ART_fill(day, {31, 33, 20, 46}, ART_rgb(0.95f, 0.95f, 0.92f));
    ART_fill(night, {31, 33, 20, 46}, ART_rgb(0, 0, 0));
    for (int y = 0; y < h; ++y) // roof tiles in rows of 8 pixels
        for (int x = h; x < tex_size; ++x) {
            const bool joint = y % 8 == 7 || (x + (y / 8 % 2) * 4) % 8 == 0;
            ART_put(day, x, y, joint ? ART_rgb(0.35f, 0.12f, 0.08f) : ART_rgb(0.62f, 0.22f, 0.14f));
        }
    for (int y = h; y < tex_size; ++y) // door planks
        for (int x = 0; x < h; ++x)
            ART_put(day, x, y,
                    x % 8 == 0 ? ART_rgb(0.25f, 0.15f, 0.08f) : ART_rgb(0.45f, 0.28f, 0.15f));
    for (int y = h; y < tex_size; ++y) // tower paint in bands of 8 pixels
        for (int x = h; x < tex_size; ++x)
            ART_put(day, x, y,
                    (y / 8) % 2 ? ART_rgb(0.85f, 0.15f, 0.1f) : ART_rgb(0.95f, 0.95f, 0.95f));
}

struct vtx {
    float x, y, z, s, t;
};

// A quad: four corners in file order, clockwise from outside, and the
// outward normal.
struct quad {
    vtx v[4];
    float n[3];
};

// The five visible faces of a box (no floor): the sides take the texture
// rectangle side, the top the rectangle top (s0, t0, s1, t1).
std::vector<quad> box(float x0, float y0, float z0, float x1, float y1, float z1, const float* side,
                      const float* top)
{
    // Each face counter-clockwise from outside, then reversed.
    const float ccw[5][4][3] = {
        {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}}, // +z
        {{x1, y0, z0}, {x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}}, // -z
        {{x1, y0, z1}, {x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}}, // +x
        {{x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}}, // -x
        {{x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}, {x0, y1, z0}}, // +y
    };
    const float normals[5][3] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}};
    std::vector<quad> out;
    for (int f = 0; f < 5; ++f) {
        const float* r = f == 4 ? top : side;
        const float st[4][2] = {{r[0], r[1]}, {r[2], r[1]}, {r[2], r[3]}, {r[0], r[3]}};
        quad q;
        for (int k = 0; k < 4; ++k) {
            const int c = (4 - k) % 4; // 0, 3, 2, 1
            q.v[k] = {ccw[f][c][0], ccw[f][c][1], ccw[f][c][2], st[c][0], st[c][1]};
        }
        for (int i = 0; i < 3; ++i)
            q.n[i] = normals[f][i];
        out.push_back(q);
    }
    return out;
}

std::string fmt(const char* format, double a = 0, double b = 0, double c = 0, double d = 0,
                double e = 0, double f = 0, double g = 0, double h = 0)
{
    char buf[256];
    snprintf(buf, sizeof buf, format, a, b, c, d, e, f, g, h);
    return buf;
}

// Version 800: the quads' vertices, their indices (two triangles each) and
// one TRIS range per group of quads; extra lines go after each group.
std::string v800(const std::vector<std::vector<quad>>& groups, const std::vector<std::string>& head,
                 const std::vector<std::string>& around)
{
    int verts = 0;
    for (const auto& g : groups)
        verts += 4 * (int)g.size();
    std::string s = "A\n800\nOBJ\n\n";
    for (const std::string& h : head)
        s += h;
    s += fmt("POINT_COUNTS %g 0 0 %g\n\n", verts, verts / 4 * 6);
    for (const auto& g : groups)
        for (const quad& q : g)
            for (const vtx& v : q.v)
                s += fmt("VT %g %g %g %g %g %g %g %g\n", v.x, v.y, v.z, q.n[0], q.n[1], q.n[2], v.s,
                         v.t);
    s += "\n";
    int base = 0;
    for (int q = 0; q < verts / 4; ++q, base += 4)
        for (int i : {0, 1, 2, 0, 2, 3})
            s += fmt("IDX %g\n", base + i);
    s += "\n";
    int first = 0;
    for (size_t g = 0; g < groups.size(); ++g) {
        const int count = 6 * (int)groups[g].size();
        const std::string& a = g < around.size() ? around[g] : std::string();
        const size_t split = a.find('|');
        s += a.substr(0, split);
        s += fmt("TRIS %g %g\n", first, count);
        if (split != std::string::npos) s += a.substr(split + 1);
        first += count;
    }
    return s;
}

const float wall_rect[4] = {0, 0, 0.5f, 0.5f};
const float roof_rect[4] = {0.5f, 0, 1, 0.5f};
const float door_rect[4] = {0, 0.5f, 0.5f, 1};
const float paint_rect[4] = {0.5f, 0.5f, 1, 1};

std::string house()
{
    // The door hangs on a hinge at x = -1: it is drawn about the hinge,
    // moved there and turned by up to 80 degrees.
    std::vector<quad> door = box(0, 0, 3, 1.2f, 2.2f, 3.05f, door_rect, door_rect);
    return v800({box(-4, 0, -3, 4, 5, 3, wall_rect, roof_rect), door},
                {"TEXTURE sample_objects.png\n", "TEXTURE_LIT sample_objects_LIT.png\n"},
                {"", "ANIM_begin\nANIM_trans -1 0 0 -1 0 0 0 0 none\n"
                     "ANIM_rotate 0 1 0 0 -80 0 1 door_open\n|ANIM_end\n"});
}

std::string tower()
{
    std::string lights;
    for (float x : {-1.5f, 1.5f})
        for (float z : {-1.5f, 1.5f})
            lights += fmt("LIGHT_NAMED obstruction_red %g 30.2 %g\n", x, z);
    lights += "LIGHT_NAMED beacon_red 0 30.6 0\n";
    return v800({box(-1.5f, 0, -1.5f, 1.5f, 30, 1.5f, paint_rect, paint_rect)},
                {"TEXTURE sample_objects.png\n"}, {"ATTR_no_cull\n|ATTR_cull\n" + lights});
}

std::string kiosk()
{
    std::string s = "A\n700\nOBJ\n\nsample_objects\n\n";
    for (const quad& q : box(-1.5f, 0, -1.5f, 1.5f, 2.8f, 1.5f, wall_rect, roof_rect)) {
        s += "quad \n";
        for (const vtx& v : q.v)
            s += fmt("%g %g %g %g %g\n", v.x, v.y, v.z, v.s, v.t);
    }
    s += "light \n0 3.1 0 10 9 6\nend \n";
    return s;
}

std::string shed()
{
    // Record 4: "4 a b c d" gives corner 1 (b, d), 2 (b, c), 3 (a, c), 4 (a, d).
    std::string s = "I\n2 version\n\nsample_objects\n";
    const std::vector<quad> planks = box(-2, 0, -1.5f, 2, 2.5f, 1.5f, door_rect, roof_rect);
    for (const quad& q : planks) {
        s += fmt("4 %g %g %g %g\n", q.v[2].s, q.v[0].s, q.v[2].t, q.v[0].t);
        for (const vtx& v : q.v)
            s += fmt("%g %g %g\n", v.x, v.y, v.z);
    }
    s += "2 3 3 3\n-2 2.5 1.6\n2 2.5 1.6\n99\n";
    return s;
}

int make_sample_objects(const mkdemo_ctx& ctx)
{
    const std::string folder = objects_folder;
    if (MKDEMO_mkdirs(ctx, folder) != 0) return 1;
    art_image day = ART_image(tex_size, tex_size, ART_rgb(0.5f, 0.5f, 0.5f));
    art_image night = ART_image(tex_size, tex_size, ART_rgb(0, 0, 0));
    draw_textures(&day, &night);
    std::string err;
    if (ART_write_png(ctx.out + folder + "sample_objects.png", day, 0, &err) != 0 ||
        ART_write_png(ctx.out + folder + "sample_objects_LIT.png", night, 0, &err) != 0) {
        fprintf(stderr, "sample objects: %s\n", err.c_str());
        return 1;
    }
    const std::pair<const char*, std::string> files[] = {{"house.obj", house()},
                                                         {"tower.obj", tower()},
                                                         {"kiosk.obj", kiosk()},
                                                         {"shed.obj", shed()}};
    for (const auto& f : files)
        if (MKDEMO_write(ctx, folder + f.first, f.second) != 0) return 1;
    return 0;
}

} // namespace

static MKDEMO_generator g_objects("sample objects", make_sample_objects);
