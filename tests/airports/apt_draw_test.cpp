// One sample runway drawn on OpenGL: its parts filed into hand-made airport
// layers of a tile, drawn through the layer drawing with the demo folder's
// airport pictures, read back and kept as PNG files in the test's folder.
#include "airports/apt_build.h"
#include "airports/apt_layers.h"
#include "airports/apt_parts.h"
#include "airports/apt_records.h"
#include "airports/apt_textures.h"
#include "airports/light_library.h"
#include "airports/sign_geometry.h"
#include "assets/paint_drape.h"
#include "engine/atmosphere.h"
#include "engine/degree.h"
#include "engine/drape.h"
#include "engine/extruder.h"
#include "engine/geoid.h"
#include "engine/graphstate.h"
#include "engine/graphstate_terrain.h"
#include "engine/layer.h"
#include "engine/layer_draw.h"
#include "engine/region.h"
#include "engine/yter.h"
#include "foundation/window_state.h"
#include "gfx/camera.h"
#include "gfx/display_list.h"
#include "gfx/extensions.h"
#include "gfx/gl_state.h"
#include "gfx/image_io.h"
#include "gfx/texture_manager.h"
#include "test_camera.h"
#include "test_region.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace
{

const int view_px = 512;
const float half = 2000; // the tile's box, metres from the reference point
const float rwy_width = 45;
const float rwy_half_length = 303.75f; // 13.5 widths
const float line_z = 60;               // a yellow line south of the runway

// The runway's tiles from end 0: threshold, number 9, the piece after it,
// ten marked fills, then end 1's the other way round (turned).
struct tile_def {
    int slot;
    float length;
    int flip;
};
const tile_def runway_tiles[] = {
    {11, 1, 0},  {39, 0.25f, 0}, {95, 0.5f, 0},  {113, 1, 0}, {113, 1, 0}, {113, 1, 0},
    {113, 1, 0}, {113, 1, 0},    {113, 1, 0},    {113, 1, 0}, {113, 1, 0}, {113, 1, 0},
    {113, 1, 0}, {95, 0.5f, 1},  {75, 0.25f, 1}, {11, 1, 1},
};

struct rgb {
    int r, g, b;
};

class RunwayDrawing : public testing::Test
{
  protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        const std::string demo = std::string(VELDMARK_DEMO_DIR) + "/";
        for (const char* rel : {"Resources/bitmaps/world/airport",
                                "Resources/default scenery/Sample Objects/airport/lines"}) {
            fs::create_directories(dir.path() + rel);
            fs::copy(demo + rel, dir.path() + rel, fs::copy_options::recursive);
        }
        ASSERT_TRUE(gl.ok());
        glExt.init_extensions();
        OGL_forget_state();
        tman = tman_class();
        tex_hash.clear();
        kept_.save(mnw.tex_res);
        mnw.tex_res = 5;
        kept_.save(atmo, geoid, kLineModels[0], REN_drape_hooks);
        kept_.set_aside(vec_apt);
        atmo.radius = 6378145.0f;
        geoid.lon_rad = -118.5 * M_PI / 180;
        geoid.lat_rad = 34.5 * M_PI / 180;
        geoid.sin_lat = std::sin(geoid.lat_rad);
        geoid.cos_lat = std::cos(geoid.lat_rad);
        yter.clear_all_checkers();
        REN_install_drape_hooks();
        REN_signs_init();

        // Flat ground at 0 over the tile's box.
        ASSERT_TRUE(master_region.degrees.empty());
        deg = new REN_degree;
        deg->has_scenery = 1;
        deg->visible = 1;
        const float box[6] = {-half, half, -1000, 1000, -half, half};
        std::copy(box, box + 6, deg->box);
        deg->cull.reset(6, -half, -1000, -half, half, 1000, half);
        deg->terrain_tree.reset(6, -half, -1000, -half, half, 1000, half);
        deg->hard_tree.reset(6, -half, -1000, -half, half, 1000, half);
        float t[18] = {-half, 0, -half, half, 0, -half, -half, 0, half,
                       half,  0, -half, half, 0, half,  -half, 0, half};
        deg->terrain_tree.add_tris(t, t + 18, 4, 5);
        master_region.add_degree(deg);

        REN_airport_load_textures();
        ASSERT_EQ(tman.has_instl_load_fail(), 0);
        line_slot = tman.load_texture(
            tex_fail_quiet, 0, tex_color_file_rgba | tex_flag_mipmap, tex_load_now,
            "Resources:default scenery:Sample Objects:airport:lines:lines.png");
        ASSERT_NE(line_slot, 0);
        build_airport();
    }
    void TearDown() override
    {
        test_region_clear();
        REN_signs_finish();
        tman = tman_class();
        tex_hash.clear();
        OGL_forget_state();
        kept_.restore();
    }

    // An asphalt runway "09"/"27" from x -303.75 to 303.75 along z = 0 with
    // shoulders and end signs; a solid yellow line beside it; one sign of
    // the airport file, "{@Y}A", 2 m east of end 0's north end sign.
    void build_airport()
    {
        vec_apt.assign(1, vec_apt_struct{});
        vec_apt[0].rwys.resize(1);
        vec_rwy_struct& rec = vec_apt[0].rwys[0];
        rec.encode(rwy_surface_asphalt, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 3, 0, 0, 0,
                   0);
        std::snprintf(rec.name[0], sizeof rec.name[0], "09");
        std::snprintf(rec.name[1], sizeof rec.name[1], "27");
        REN_runway_t r;
        r.rwy = &rec;
        rec.width = rwy_width; // as the file gives it
        const float x0 = -rwy_half_length, x1 = rwy_half_length, w = rwy_width / 2;
        const float c[4][3] = {{x0, 0, -w}, {x0, 0, w}, {x1, 0, -w}, {x1, 0, w}};
        std::memcpy(r.corners, c, sizeof c);
        r.width = rwy_width;
        r.length = 2 * rwy_half_length;
        r.heading = 90;
        r.surface = 3;
        float along = 0;
        for (const tile_def& t : runway_tiles) {
            accum_tile(t.slot, t.length, t.flip, 0, &r);
            r.tiles.back().start = along * rwy_width / r.length;
            along += t.length;
            r.tiles.back().end = along * rwy_width / r.length;
        }
        apt.runways.push_back(r);
        apt.apt_index = 0;

        REN_line_paint_def& line = kLineModels[0];
        line = REN_line_paint_def{};
        line.texture = line_slot;
        // Column 0 of the line picture, solid yellow: 1 m wide.
        line.s_left = {0.01f};
        line.s_centre = {0.0625f};
        line.s_right = {0.115f};
        line.scale_x = 1 / 0.105f;
        line.scale_y = 10;
        apt.line_paint.resize(1);
        apt.line_paint[0].chains = {{-300, 0, line_z, -200, 0, line_z}};

        vec_sign_struct sign;
        const double m_per_deg = atmo.radius * M_PI / 180;
        sign.lat = 34.5 - (-(w + 4)) / m_per_deg;
        sign.lon = -118.5 + (x0 + 2) / (m_per_deg * std::cos(34.5 * M_PI / 180));
        sign.psi = 180;
        sign.text = "{@Y}A";
        vec_apt[0].signs = {sign};
    }

    // A layer of the tile holding the airport's parts for it.
    void fill_layer(int number, REN_graphstate* state)
    {
        REN_layer* l = deg->UTIL_find_build_layer(number, state, nullptr, 1);
        l->lit_fn = nullptr;
        l->group = xdl_allocate_group(xdl_store_memory);
        {
            REN_extrude ex(8, 8, -half, -half, half, half, l, 0);
            REN_extrude_parts(apt, l, &ex, &deg->terrain_tree, flatten_follow);
            ex.bucket_extrusion(deg, nullptr);
        }
        xdl_finalize_group(l->group);
        l->group = nullptr;
    }
    void make_layers()
    {
        std::vector<int> slots;
        for (const REN_runway_tile_t& t : apt.runways[0].tiles)
            if (std::find(slots.begin(), slots.end(), t.texture) == slots.end())
                slots.push_back(t.texture);
        for (int slot : slots) {
            REN_graphstate_terrain* s = new REN_graphstate_terrain;
            const bool worn = (slot >= 15 && slot <= 108) || slot == 113 || slot == 114;
            s->set_for_airport_pavement(slot, worn ? tex_slot_apt_wear : 0);
            fill_layer(layer_apt_runway, s);
        }
        REN_graphstate_terrain* shoulders = new REN_graphstate_terrain;
        shoulders->set_for_airport_pavement(tex_slot_apt_shoulder_1, 0);
        fill_layer(layer_apt_runway, shoulders);
        REN_graphstate_terrain* paint = new REN_graphstate_terrain;
        paint->set_for_road(line_slot, 0, 2, 0);
        fill_layer(layer_apt_paint, paint);
        REN_graphstate_object* signs = new REN_graphstate_object;
        signs->set_for_object(tex_slot_apt_signs, tex_slot_apt_signs_lit);
        fill_layer(layer_apt_signs, signs);
        // Every node of the tile in view, at the eye.
        std::function<void(REN_cull_node*)> walk = [&](REN_cull_node* n) {
            if (!n) return;
            n->dist2 = 0;
            for (REN_cull_node* ch : n->child)
                walk(ch);
        };
        walk(deg->cull.root);
    }

    // Draws the tile's layers seen orthographically from eye towards
    // centre, a window of size metres, and keeps the picture as name.
    void draw(const char* name, const double* eye, const double* centre, const double* up,
              double size)
    {
        cam.SetupOrtho(-size / 2, size / 2, -size / 2, size / 2, 1, 5000);
        cam.Identity();
        cam.LookAtPtFromPt(eye[0], eye[1], eye[2], centre[0], centre[1], centre[2], up[0], up[1],
                           up[2]);
        // Full ambient light, no diffuse and no fog: the pictures' own colours.
        test_load_camera(cam, view_px);
        const float black[4] = {0, 0, 0, 1};
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, black);
        // The world's faces are wound clockwise, as the program's screen
        // sets them.
        glFrontFace(GL_CW);
        glEnable(GL_CULL_FACE);
        plot_group_layers(&master_region, 0, 2000, 0, 0, 0, &cam);
        glFinish();
        pixels.assign((size_t)view_px * view_px * 3, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, view_px, view_px, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        std::string png;
        ASSERT_NE(IMG_write_png(pixels.data(), view_px, view_px, 3, &png), 0);
        std::ofstream(dir.path() + name, std::ios::binary) << png;
    }
    rgb at(int x, int y) const
    {
        const unsigned char* p = &pixels[((size_t)y * view_px + x) * 3];
        return {p[0], p[1], p[2]};
    }
    // Pixels of the window [x0, x1) x [y0, y1) that pass test.
    int count(int x0, int y0, int x1, int y1, const std::function<bool(rgb)>& test) const
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += test(at(x, y)) ? 1 : 0;
        return n;
    }

    TempDir dir;
    ScopedInstallFolder install{dir.path()};
    TestGLContext gl{view_px, view_px};
    xcam_class cam;
    REN_degree* deg = nullptr;
    REN_airport_t apt;
    int line_slot = 0;
    std::vector<unsigned char> pixels; // RGB, bottom row first
    state_guard kept_;
};

bool white_paint(rgb c)
{
    return c.r > 200 && c.g > 200 && c.b > 200;
}
bool yellow(rgb c)
{
    return c.r > 180 && c.g > 140 && c.b < 110;
}
bool red(rgb c)
{
    return c.r > 150 && c.g < 80 && c.b < 80;
}

} // namespace

TEST_F(RunwayDrawing, BarsNumbersLineAndSignsOnTheirPoles)
{
    make_layers();
    // Straight down on each end, 100 m across, north up: a pixel is
    // 100 / 512 m; x grows to the east, y to the north.
    const double up_north[3] = {0, 0, -1};
    const double mpp = 100.0 / view_px;
    for (int end = 0; end < 2; ++end) {
        SCOPED_TRACE(end ? "end 1" : "end 0");
        const double cx = end ? rwy_half_length - 40 : -rwy_half_length + 40;
        const double eye[3] = {cx, 1000, 20}, centre[3] = {cx, 0, 20};
        draw(end ? "runway_end_1.png" : "runway_end_0.png", eye, centre, up_north, 100);
        auto px = [&](double x) { return (int)std::lround((x - cx) / mpp + view_px / 2); };
        auto py = [&](double z) { return (int)std::lround((20 - z) / mpp + view_px / 2); };
        // The threshold tile's piano keys: a row across the runway in the
        // middle of the tile crosses eight white bars.
        const double key_x = end ? rwy_half_length - 22.5 : -rwy_half_length + 22.5;
        int bars = 0;
        bool in_bar = false;
        for (int y = py(rwy_width / 2 - 0.5); y <= py(-rwy_width / 2 + 0.5); ++y) {
            const bool w = white_paint(at(px(key_x), y));
            bars += w && !in_bar;
            in_bar = w;
        }
        EXPECT_EQ(bars, 8);
        // The number tile carries white paint off the centre line; the
        // dark runway around it.
        const double num_x0 = end ? rwy_half_length - 56.25 : -rwy_half_length + 45;
        const int digits = count(px(num_x0), py(rwy_width / 2 - 2), px(num_x0 + 11.25),
                                 py(-rwy_width / 2 + 2), white_paint);
        EXPECT_GT(digits, 300);
        EXPECT_LT(at(px(num_x0 + 5.6), py(18)).r, 120) << "asphalt beside the number";
    }
    // The yellow line at z 60 from x -300 to -200, seen in end 0's picture.
    {
        const double cx = -rwy_half_length + 40;
        const double eye[3] = {cx, 1000, 20}, centre[3] = {cx, 0, 20};
        draw("line.png", eye, centre, up_north, 100);
        const int y_line = (int)std::lround((20 - line_z) / mpp + view_px / 2);
        const int x_line = (int)std::lround((-250 - cx) / mpp + view_px / 2);
        EXPECT_TRUE(yellow(at(x_line, y_line)))
            << at(x_line, y_line).r << " " << at(x_line, y_line).g << " " << at(x_line, y_line).b;
        EXPECT_FALSE(yellow(at(x_line, y_line + 20))) << "1 m wide";
    }
    // From the north, level with the signs at end 0's north side: the red
    // "09" face and the yellow "A" face 2 m east, each over two poles.
    const double sz = -rwy_width / 2 - 4;
    const double cx = -rwy_half_length + 1;
    const double eye[3] = {cx, 0.6, sz - 50}, centre[3] = {cx, 0.6, sz};
    const double up[3] = {0, 1, 0};
    draw("signs.png", eye, centre, up, 4);
    const double spp = 4.0 / view_px;
    // Seen from the north, east is to the left.
    auto sx = [&](double x) { return (int)std::lround(-(x - cx) / spp + view_px / 2); };
    auto sy = [&](double y) { return (int)std::lround((y - 0.6) / spp + view_px / 2); };
    const float face_mid = gPoleHeight + 0.61f / 2;
    EXPECT_GT(count(sx(-rwy_half_length + 0.3), sy(face_mid - 0.1), sx(-rwy_half_length - 0.3),
                    sy(face_mid + 0.1), red),
              500);
    EXPECT_GT(count(sx(-rwy_half_length + 2.2), sy(face_mid - 0.1), sx(-rwy_half_length + 1.8),
                    sy(face_mid + 0.1), yellow),
              500);
    // Under the faces, grey poles on the black of the sky.
    int poles = 0;
    bool in_pole = false;
    for (int x = 0; x < view_px; ++x) {
        const rgb c = at(x, sy(gPoleHeight / 2));
        const bool grey = c.r > 60 && std::abs(c.r - c.g) < 30 && std::abs(c.g - c.b) < 30;
        poles += grey && !in_pole;
        in_pole = grey;
    }
    EXPECT_EQ(poles, 4);
}
