// The degree view: its keys, the capture's copy block, and, in a copy of the
// demo install folder with the world started as main starts it, the tile
// fields, the region loading with its airports, the tile capture and the
// overlay picture.
#include "editor/degree_view.h"

#include "editor/app.h"
#include "aircraft/veh_record.h"
#include "airports/apt_records.h"
#include "airports/nav_file.h"
#include "engine/atmosphere.h"
#include "engine/degree.h"
#include "engine/engine_hooks.h"
#include "engine/graphstate.h"
#include "engine/layer.h"
#include "foundation/alert.h"
#include "engine/pmap.h"
#include "engine/region.h"
#include "engine/world_start.h"
#include "engine/yter.h"
#include "foundation/globals.h"
#include "foundation/nav_records.h"
#include "foundation/window_state.h"
#include "gfx/image_io.h"
#include "gfx/texture_manager.h"
#include "lights/light_defs.h"
#include "ui/palette.h"
#include "packages/scenery_packages.h"
#include "shell/app_hooks.h"
#include "shell/prefs.h"
#include "editor_fixture.h"
#include "map_reference.h"
#include "test_support.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

// [SECTION] Keys and the copy block, without a window

using DegreeKeys = MapReference;

TEST_F(DegreeKeys, ZoomKeysHaveNoLimit)
{
    pmap.zoom = 1.0f;
    for (int i = 0; i < 200; ++i) {
        const float before = pmap.zoom;
        handle_deg_key(0, '_');
        ASSERT_LT(pmap.zoom, before) << i;
    }
    EXPECT_GT(pmap.zoom, 0.0f);
    pmap.zoom = 1.0f;
    for (int i = 0; i < 40; ++i)
        handle_deg_key(0, '+');
    EXPECT_NEAR(pmap.zoom, std::pow(1.5, 40), std::pow(1.5, 40) * 1e-4);

    const struct {
        int key;
        double factor;
    } zooms[] = {{'=', 1.05}, {'+', 1.5}, {'-', 1 / 1.05}, {'_', 1 / 1.5}, {'x', 1}};
    for (const auto& z : zooms) {
        pmap.zoom = 3.0f;
        handle_deg_key(0, z.key);
        EXPECT_FLOAT_EQ(pmap.zoom, (float)(3.0 * z.factor)) << (char)z.key;
    }
}

TEST_F(DegreeKeys, ArrowsWithAndWithoutShift)
{
    const float X = geoid.x_max - geoid.x_min, Z = geoid.z_max - geoid.z_min;
    const struct {
        int kind, key;
        double dx, dz; // fractions of X and Z at zoom 1
    } cases[] = {
        {1, 32256, 0, -0.05}, {1, 50000, 0, -0.5}, {1, 32000, 0, 0.05}, {1, 50002, 0, 0.5},
        {1, 31488, -0.05, 0}, {1, 50001, -0.5, 0}, {1, 31744, 0.05, 0}, {1, 50003, 0.5, 0},
        {1, 12345, 0, 0},     {2, 32256, 0, 0},    {3, 31744, 0, 0},    {0, 32256, 0, 0},
    };
    for (const auto& c : cases) {
        pmap.zoom = 4.0f;
        pmap.viewer_x = 100.0f, pmap.viewer_z = -200.0f;
        handle_deg_key(c.kind, c.key);
        EXPECT_FLOAT_EQ(pmap.viewer_x, (float)(100.0 + c.dx * X / 4)) << c.kind << " " << c.key;
        EXPECT_FLOAT_EQ(pmap.viewer_z, (float)(-200.0 + c.dz * Z / 4)) << c.kind << " " << c.key;
    }
    // No limit: far beyond the tile.
    pmap.zoom = 0.01f;
    for (int i = 0; i < 10; ++i)
        handle_deg_key(1, 50003);
    EXPECT_FLOAT_EQ(pmap.viewer_x, (float)(100.0 + 10 * 0.5 * X / 0.01));
}

TEST(DegreeCapture, CopyBlockHeldInsideTheViewportAndTheTextureSize)
{
    const int vp[4] = {120, 25, 889, 644};
    const struct {
        double c[4][2]; // south-east, north-east, north-west, south-west
        int max_size;
        int ok, x0, y0, tw, th;
    } cases[] = {
        // An ordinary tile: 300 x 200 pixels copy 512 x 256.
        {{{500, 100}, {500, 300}, {200, 300}, {200, 100}}, 2048, 1, 200, 100, 512, 256},
        // A corner far out (near the eye): clamped, the copy as large as the
        // viewport allows and shifted inside it.
        {{{1e12, 100}, {500, 300}, {200, 300}, {200, -1e12}}, 2048, 1, 200, 25, 512, 512},
        // The texture size limits too; a block at the top edge moves down
        // into the viewport.
        {{{1000, 600}, {1000, 669}, {130, 669}, {130, 600}}, 256, 1, 130, 541, 256, 128},
        // Nothing visible, or no number: nothing copied.
        {{{10, 10}, {10, 20}, {0, 20}, {0, 10}}, 2048, 0, 0, 0, 0, 0},
        {{{NAN, 100}, {500, 300}, {200, 300}, {200, 100}}, 2048, 0, 0, 0, 0, 0},
        {{{INFINITY, 100}, {500, 300}, {200, 300}, {200, 100}}, 2048, 0, 0, 0, 0, 0},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const auto& c = cases[i];
        deg_capture_block_t b{};
        ASSERT_EQ(deg_capture_block(c.c, vp, c.max_size, &b), c.ok) << i;
        if (!c.ok) continue;
        EXPECT_EQ(b.x0, c.x0) << i;
        EXPECT_EQ(b.y0, c.y0) << i;
        EXPECT_EQ(b.tw, c.tw) << i;
        EXPECT_EQ(b.th, c.th) << i;
        EXPECT_GE(b.x0, vp[0]) << i;
        EXPECT_LE(b.x0 + b.tw, vp[0] + vp[2]) << i;
        EXPECT_GE(b.y0, vp[1]) << i;
        EXPECT_LE(b.y0 + b.th, vp[1] + vp[3]) << i;
        for (int k = 0; k < 4; ++k) {
            EXPECT_GE(b.s[k], 0.0f);
            EXPECT_LE(b.s[k], 1.0f);
            EXPECT_GE(b.t[k], 0.0f);
            EXPECT_LE(b.t[k], 1.0f);
        }
    }
    // The ordinary tile's corners map onto the copied block.
    deg_capture_block_t b{};
    ASSERT_TRUE(deg_capture_block(cases[0].c, vp, 2048, &b));
    EXPECT_FLOAT_EQ(b.s[0], 300.0f / 512);
    EXPECT_FLOAT_EQ(b.t[1], 200.0f / 256);
    EXPECT_FLOAT_EQ(b.s[3], 0.0f);
    EXPECT_FLOAT_EQ(b.t[3], 0.0f);
}

// [SECTION] The world started in the demo folder

// Counts the region loads of the global reference point.
int g_loads = 0;
void counting_load(float d_lon, float d_lat, int kind)
{
    ++g_loads;
    load_region(d_lon, d_lat, (scenery_shift_t)kind);
}

} // namespace

// The program with the world started as main starts it: the hooks of the
// layers above installed, the scenery scanned and the settings file read,
// which loads the sample degree; the degree view current.
class DegreeWorld : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        kept_.save(MACIBM_world_hooks, REN_hooks.load_region, geoid, pmap);
        if (!program.start()) GTEST_SKIP() << "no video driver here";
        started = true;
        APP_install_hooks();
        init_world_rendering();
        REN_hooks.load_region = counting_load;
        g_loads = 0;
        setup_for_mode(mode_degree);
    }
    void TearDown() override
    {
        vec_nav.clear();
        nav_freq_hash.clear();
        vec_fix.clear();
        vec_loa.clear();
        vec_hia.clear();
        if (started) {
            master_region.mark_all_for_death();
            master_region.start_region();
            master_region.finish_region();
        }
        vec_apt.clear();
        apt_lcl_to_wrl.clear();
        REN_hooks.region_airports = nullptr;
        kept_.restore();
    }
    DemoProgram program;
    bool started = false;
    state_guard kept_;
};

TEST_F(DegreeWorld, TheFirstFrameLoadsNothingAndTheFieldsFollowTheTile)
{
    ASSERT_EQ(geoid.ilon_wes, -118);
    ASSERT_EQ(geoid.ilat_sou, 34);
    ASSERT_NE(master_region.find_lon_lat(-118, 34), nullptr);
    EXPECT_FLOAT_EQ(pmap.zoom, 1.0f);
    frame(0, 0, 0, 0, 0);
    frame(0, 0, 0, 0, 0);
    EXPECT_EQ(g_loads, 0);

    // The latitude field's tens cell (x 80 .. 90), upper half: +10 up to 70.
    geoid.set_for_planet(-117.5f, 60.5f);
    g_loads = 0;
    frame(85, 610, 1, 0, 0);
    EXPECT_EQ(geoid.ilat_sou, 70);
    EXPECT_EQ(g_loads, 1);
    EXPECT_NE(master_region.find_lon_lat(-118, 70), nullptr);
    frame(85, 610, 1, 0, 0); // 80 is beyond the field's range
    frame(0, 0, 0, 0, 0);
    EXPECT_EQ(geoid.ilat_sou, 70);
    EXPECT_EQ(g_loads, 1);

    // Longitude 170 + 10: the tile west of 180, which the loader wraps.
    geoid.set_for_planet(170.5f, 34.5f);
    g_loads = 0;
    frame(85, 660, 1, 0, 0);
    EXPECT_EQ(geoid.ilon_wes, 180);
    EXPECT_EQ(g_loads, 1);
    EXPECT_NE(master_region.find_lon_lat(-180, 34), nullptr);
    frame(85, 660, 1, 0, 0);
    EXPECT_EQ(geoid.ilon_wes, 180);
    EXPECT_EQ(g_loads, 1);
}

TEST_F(DegreeWorld, TheFieldsStopAtTheirLimits)
{
    // Cells of 10 units from x 70: hundreds, tens, units; the upper half of a
    // cell (y + 3 and above) adds, the lower half subtracts. The longitude
    // field's baseline is 650, the latitude's 600.
    const struct {
        float lon, lat; // the tile's south-west corner before
        float x, y;     // the click
        int lon_wes, lat_sou;
        bool limit; // the same click again meets the limit and changes nothing
    } cases[] = {
        {-118, -60, 85, 590, -118, -70, true}, // tens down to the southern limit
        {-118, -35, 75, 590, -118, -70, true}, // -135 clamped
        {-118, 40, 75, 610, -118, 70, true},   // 140 clamped
        {100, 34, 75, 660, 180, 34, true},     // 200 clamped
        {-50, 34, 75, 640, -150, 34, false},   // within the limits
        // The western limit: the tile -180, which the reference point holds
        // as 180 (the field shows 180 from then on).
        {-170, 34, 85, 640, 180, 34, false},
        {-170, 34, 75, 640, 180, 34, false}, // -270 clamped
    };
    for (const auto& c : cases) {
        geoid.set_for_planet(c.lon + 0.5f, c.lat + 0.5f);
        g_loads = 0;
        frame(c.x, c.y, 1, 0, 0);
        EXPECT_EQ(geoid.ilon_wes, c.lon_wes) << c.lon << " " << c.lat;
        EXPECT_EQ(geoid.ilat_sou, c.lat_sou) << c.lon << " " << c.lat;
        EXPECT_EQ(g_loads, 1) << c.lon << " " << c.lat;
        EXPECT_NE(master_region.find_lon_lat(c.lon_wes == 180 ? -180 : c.lon_wes, c.lat_sou),
                  nullptr);
        // The field now shows the tile it loaded: a frame without a click
        // changes nothing, nor does a click that only meets the limit.
        frame(0, 0, 0, 0, 0);
        if (c.limit) frame(c.x, c.y, 1, 0, 0);
        EXPECT_EQ(geoid.ilon_wes, c.lon_wes) << c.lon << " " << c.lat;
        EXPECT_EQ(geoid.ilat_sou, c.lat_sou) << c.lon << " " << c.lat;
        EXPECT_EQ(g_loads, 1) << c.lon << " " << c.lat;
    }
}

TEST_F(DegreeWorld, AirportsOnEveryEdgeListedOnceAfterEachReload)
{
    const double at[][2] = {
        {34.0, -117.5},  // 0 south edge
        {35.0, -117.5},  // 1 north edge
        {34.5, -118.0},  // 2 west edge
        {34.5, -117.0},  // 3 east edge
        {33.99, -117.5}, // 4 outside
        {34.5, -116.99}, // 5 outside
        {34.5, -179.5},  // 6 the tile west of 180
        {34.5, 179.5},   // 7 east of it
    };
    vec_apt.assign(sizeof at / sizeof at[0], vec_apt_struct());
    for (size_t i = 0; i < vec_apt.size(); ++i) {
        vec_apt[i].old_taxis.resize(1);
        vec_apt[i].old_taxis[0].lat = at[i][0];
        vec_apt[i].old_taxis[0].lon = at[i][1];
    }
    geoid.set_for_planet(-117.5f, 34.5f);
    EXPECT_EQ(apt_lcl_to_wrl, (std::vector<int>{0, 1, 2, 3}));
    geoid.set_for_planet(-117.5f, 34.5f);
    EXPECT_EQ(apt_lcl_to_wrl, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(master_region.degrees.size(), 1u);
    geoid.set_for_planet(-117.5f, 35.5f);
    EXPECT_EQ(apt_lcl_to_wrl, (std::vector<int>{1}));
    geoid.set_for_planet(180.5f, 34.5f);
    EXPECT_EQ(geoid.ilon_wes, 180);
    EXPECT_EQ(apt_lcl_to_wrl, (std::vector<int>{6}));

    // Each load puts the viewer 10 km over the tile's centre at zoom 1.
    pmap.zoom = 7;
    geoid.set_for_planet(-117.5f, 34.5f);
    EXPECT_FLOAT_EQ(pmap.zoom, 1.0f);
    EXPECT_NEAR(pmap.viewer_x, 0, 1e-3);
    EXPECT_NEAR(pmap.viewer_y, 10000, 1);
    EXPECT_NEAR(pmap.viewer_z, 0, 1e-3);
}

TEST_F(DegreeWorld, TheCaptureVisitsTheBlockAndReleasesItsSlot)
{
    APP_handlekey(0, 'p');
    EXPECT_EQ(g_loads, 100);
    EXPECT_EQ(geoid.ilat_sou, 30);
    EXPECT_EQ(geoid.ilon_wes, -111);
    ASSERT_EQ(master_region.degrees.size(), 1u);
    EXPECT_NE(master_region.find_lon_lat(-111, 30), nullptr);
    EXPECT_FALSE(APP_slot_loaded(tex_slot_capture));
}

TEST_F(DegreeWorld, AnOverlayThatCantBeReadIsAWarning)
{
    // Warnings go to the standard error, not to a screen waiting for a click.
    state_guard hooks(MACIBM_hooks);
    testing::internal::CaptureStderr();
    MACIBM_hooks.alert_screen = nullptr;
    MACIBM_hooks.message_box = nullptr;
    program.dir.write("Custom Scenery/broken.png", "not a picture");
    stg.overlay_tex = 0;
    deg_load_overlay("Custom Scenery/broken.png");
    EXPECT_EQ(stg.overlay_tex, 0);
    deg_load_overlay("Custom Scenery/missing.png");
    EXPECT_EQ(stg.overlay_tex, 0);
    hooks.restore();
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_NE(shown.find("Could not open the overlay picture"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Custom Scenery/broken.png"), std::string::npos) << shown;
    deg_load_overlay("Resources/bitmaps/overlay_sketch.png");
    EXPECT_EQ(stg.overlay_tex, tex_slot_overlay);
}

// [SECTION] Screens

namespace
{

// Pixels of a rectangle that hold the colour (R, G, B each 0..1) within 2.
int pixels_of(const screenshot& s, const pixel_rect& r, const float* rgb)
{
    int n = 0;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) {
            const unsigned p = s.at(x, y);
            const int c[3] = {(int)(p >> 16), (int)((p >> 8) & 0xFF), (int)(p & 0xFF)};
            bool same = true;
            for (int k = 0; k < 3; ++k)
                same = same && std::abs(c[k] - (int)std::lround(rgb[k] * 255)) <= 2;
            n += same;
        }
    return n;
}

std::string square_png(int w, int h)
{
    std::vector<unsigned char> red((size_t)w * h * 3, 0);
    for (size_t i = 0; i < red.size(); i += 3)
        red[i] = 255;
    std::string png;
    IMG_write_png(red.data(), w, h, 3, &png);
    return png;
}

// Pixels of a rectangle that show the colour rgb (each 0..1) scaled by a
// light level: the same proportions of red, green and blue within 0.012.
int lit_pixels_of(const screenshot& s, const pixel_rect& r, const float* rgb)
{
    const float want = rgb[0] + rgb[1] + rgb[2];
    int n = 0;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) {
            const unsigned p = s.at(x, y);
            const float c[3] = {(float)(p >> 16), (float)((p >> 8) & 0xFF), (float)(p & 0xFF)};
            const float sum = c[0] + c[1] + c[2];
            bool same = sum >= 60; // darker ones are too dark to tell
            for (int k = 0; k < 3; ++k)
                same = same && std::fabs(c[k] / sum - rgb[k] / want) <= 0.012f;
            n += same;
        }
    return n;
}

// The altitude ramp's colour at the demo tiles' heights, and the sample
// tile's terrain pictures (meadow and orchard), from the demo generator.
const float kLowlands[3] = {0.35f, 0.6f, 0.3f};
const float kMeadow[3] = {0.35f, 0.55f, 0.22f};
const float kOrchardGround[3] = {0.45f, 0.4f, 0.25f};
const float kOrchardTrees[3] = {0.15f, 0.4f, 0.12f};

// The first texel of a slot's picture (R, G, B each 0..1): the colour a
// map style draws where it uses that picture.
void first_texel(int slot, float* rgb)
{
    tman.bind_ref(slot, 0, 0);
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    std::vector<float> texels((size_t)std::max(w * h, 1) * 4, -1.0f);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, texels.data());
    tman.reset_bind();
    for (int k = 0; k < 3; ++k)
        rgb[k] = texels[(size_t)k];
}

// The map area of the degree view, two pixels in from its frame.
pixel_rect map_area()
{
    return to_pixels(pmap.frame_left + 2, pmap.frame_bottom + 2, pmap.frame_right - 2,
                     pmap.frame_top - 2);
}

// Shots of the map in plot modes 0 to 4, kept as name + mode + ".png".
std::vector<screenshot> shots_of_modes(const TempDir& dir, const std::string& name)
{
    std::vector<screenshot> shots;
    for (int mode = 0; mode < 5; ++mode) {
        stg.plot_mode = mode;
        frame(0, 0, 0, 0, 0);
        shots.push_back(read_back());
        keep(dir, shots.back(), name + std::to_string(mode) + ".png");
    }
    return shots;
}

} // namespace

TEST_F(DegreeWorld, PlotModesAnd3DOverTheSampleTile)
{
    const pixel_rect map = map_area();
    const int area = (map.x1 - map.x0) * (map.y1 - map.y0);
    // The map styles' land and water colours, as their slots hold them.
    float flat_land[3], flat_water[3], altitude_water[3];
    first_texel(tex_slot_map_flat_land, flat_land);
    first_texel(tex_slot_map_flat_land + 1, flat_water);
    first_texel(tex_slot_map_altitude_land + 1, altitude_water);
    // Each mode's own colours, and none of the other modes'. The oblique
    // view looks north-east from the tile's centre, over the orchard, away
    // from the meadow and the water in the west.
    const struct {
        int mode;
        const float* rgb;
        const char* what;
        bool oblique; // seen in the oblique view too
    } pictures[] = {
        {1, flat_land, "flat land", true},
        {1, flat_water, "flat water", false},
        {3, kLowlands, "the altitude ramp's lowlands", true},
        {3, altitude_water, "the altitude map's water", false},
        {4, kMeadow, "meadow", false},
        {4, kOrchardGround, "orchard ground", true},
        {4, kOrchardTrees, "orchard trees", true},
    };
    // The scale's bottom line, between its first ticks.
    const pixel_rect scale = to_pixels(pmap.frame_left + 8, pmap.frame_bottom + 4,
                                       pmap.frame_left + 20, pmap.frame_bottom + 7);

    screenshot top_down; // plot mode 4
    for (int oblique = 0; oblique < 2; ++oblique) {
        pmap.map_is_3d = oblique;
        const char* view = oblique ? "3-D" : "2-D";
        const std::vector<screenshot> shots =
            shots_of_modes(program.dir, oblique ? "degree_3d_mode" : "degree_mode");
        // Mode 0: the frame's fill.
        EXPECT_GT(pixels_of(shots[0], map, colr.rgb[54]), area / 2) << view;
        // Altitude colours and the world's terrain textures: many colours,
        // and not the same pictures.
        EXPECT_GT(colours_in(shots[3], map).size(), 20u) << view;
        EXPECT_GT(colours_in(shots[4], map).size(), 50u) << view;
        EXPECT_GT(differing(shots[3], shots[4], map), area / 2) << view;
        EXPECT_GT(differing(shots[1], shots[3], map), area / 4) << view;
        for (int mode : {1, 3, 4})
            for (const auto& p : pictures) {
                const int n = lit_pixels_of(shots[(size_t)mode], map, p.rgb);
                if (p.mode == mode && oblique && !p.oblique) continue; // out of view
                if (p.mode == mode)
                    EXPECT_GT(n, area / 50) << view << " mode " << mode << ": " << p.what;
                else
                    EXPECT_LT(n, area / 500) << view << " mode " << mode << ": " << p.what;
            }
        // Modes 1 and 2 differ only by the airways, which the editor never
        // lists.
        EXPECT_EQ(differing(shots[1], shots[2], map), 0) << view;
        if (oblique)
            EXPECT_GT(differing(shots[4], top_down, map), area / 4);
        else
            top_down = shots[4];
        // The scale, top-down only, in a colour that reads on its mode's
        // background: black on the fill, white over terrain.
        const int scale_colour[5] = {12, 48, 48, 48, 48};
        for (int mode = 0; mode < 5; ++mode) {
            const int n = pixels_of(shots[(size_t)mode], scale, colr.rgb[scale_colour[mode]]);
            if (oblique)
                EXPECT_EQ(n, 0) << "mode " << mode;
            else
                EXPECT_GE(n, (scale.x1 - scale.x0) * 3 / 4) << "mode " << mode;
        }
    }

    // Zoomed in over the sample airport: the runway quads.
    pmap.map_is_3d = 0;
    stg.plot_mode = 0;
    double p[3];
    geoid.lle_to_local(34.5, -117.6, 10000, p);
    pmap.viewer_x = (float)p[0], pmap.viewer_z = (float)p[2];
    pmap.zoom = 40;
    frame(0, 0, 0, 0, 0);
    const screenshot runways = read_back();
    keep(program.dir, runways, "degree_runways.png");
    EXPECT_GT(pixels_of(runways, map, colr.rgb[48]), 200);
}

// The oblique camera stands a quarter of the tile's diagonal above the ground
// at the reference point, looking down: on the sample tile, on the ENV tile
// and over a degree of water, each plot mode shows its own colours.
TEST_F(DegreeWorld, ObliqueViewOverLandAndWater)
{
    pmap.map_is_3d = 1;
    const pixel_rect map = map_area();
    const int area = (map.x1 - map.x0) * (map.y1 - map.y0);
    const float X = geoid.x_max - geoid.x_min, Z = geoid.z_max - geoid.z_min;
    const float ground = yter.ret_ter_y_hs(0, 0, yter_checker_map);
    EXPECT_GT(ground, 50.0f); // the sample tile lies above sea level there
    frame(0, 0, 0, 0, 0);
    // The eye, -R^T t of the stored model-view.
    double eye[3];
    for (int i = 0; i < 3; ++i)
        eye[i] = -(mv[4 * i] * mv[12] + mv[4 * i + 1] * mv[13] + mv[4 * i + 2] * mv[14]);
    EXPECT_NEAR(eye[0], 0, 1);
    EXPECT_NEAR(eye[1], ground + 0.25 * std::sqrt(X * X + Z * Z), 1);
    EXPECT_NEAR(eye[2], 0, 1);
    // Looking down: world up has an eye z towards the viewer.
    EXPECT_GT(mv[6], 0.5);

    float flat_land[3], flat_water[3], altitude_water[3];
    first_texel(tex_slot_map_flat_land, flat_land);
    first_texel(tex_slot_map_flat_land + 1, flat_water);
    first_texel(tex_slot_map_altitude_land + 1, altitude_water);
    frame(95, 610, 1, 0, 0); // the latitude's units cell, upper half: 35
    ASSERT_EQ(geoid.ilat_sou, 35);
    const std::vector<screenshot> env = shots_of_modes(program.dir, "degree_3d_env");
    geoid.set_for_planet(-140.5f, 20.5f); // no scenery: the default water tile
    const std::vector<screenshot> water = shots_of_modes(program.dir, "degree_3d_water");

    // Most of the frame in the mode's colour of the tile's ground.
    const struct {
        const std::vector<screenshot>& shots;
        int mode;
        const float* rgb;
        const char* what;
    } grounds[] = {
        {env, 1, flat_land, "ENV tile, flat land"}, {env, 2, flat_land, "ENV tile, flat land"},
        {env, 3, kLowlands, "ENV tile, lowlands"},  {water, 1, flat_water, "water, flat"},
        {water, 2, flat_water, "water, flat"},      {water, 3, altitude_water, "water, altitude"},
    };
    for (const auto& g : grounds)
        EXPECT_GT(lit_pixels_of(g.shots[(size_t)g.mode], map, g.rgb), area / 2) << g.what;
    for (const std::vector<screenshot>* shots : {&env, &water})
        EXPECT_GT(pixels_of((*shots)[0], map, colr.rgb[54]), area / 2);
    // The world style: the ENV tile's land uses; the sea, dark and blue.
    EXPECT_GT(colours_in(env[4], map).size(), 50u);
    int sea = 0;
    for (int y = map.y0; y < map.y1; ++y)
        for (int x = map.x0; x < map.x1; ++x) {
            const unsigned p = water[4].at(x, y);
            const int r = (int)(p >> 16), g = (int)((p >> 8) & 0xFF), b = (int)(p & 0xFF);
            sea += b > r + 8 && b > g;
        }
    EXPECT_GT(sea, area / 2);
}

// The map clears the depth its terrain and lights draw over itself: in every
// plot mode, from above and oblique, the frame is the same whatever depth
// the window held.
TEST_F(DegreeWorld, SameFrameOverAnyDepthLeftInTheWindow)
{
    frame(0, 0, 0, 0, 0);
    for (int oblique = 0; oblique < 2; ++oblique)
        for (int mode = 0; mode < 5; ++mode) {
            pmap.map_is_3d = oblique;
            stg.plot_mode = mode;
            EXPECT_TRUE(same_frame_over_any_depth()) << "mode " << mode << ", 3-D " << oblique;
        }
}

TEST_F(DegreeWorld, RoadLinesFadeOutAsTheMapZoomsOut)
{
    // The sample tile's first road, in its type's map colour.
    REN_degree* deg = master_region.find_lon_lat(-118, 34);
    ASSERT_NE(deg, nullptr);
    ASSERT_FALSE(deg->road_chains().empty());
    const RoadChain_t* chain = deg->road_chains()[0];
    const auto type = deg->road_defs.road_types.find(chain->type);
    ASSERT_NE(type, deg->road_defs.road_types.end());
    const float road[3] = {type->second.color_r, type->second.color_g, type->second.color_b};
    const pixel_rect map = to_pixels(pmap.frame_left + 2, pmap.frame_bottom + 2,
                                     pmap.frame_right - 2, pmap.frame_top - 2);
    auto shot = [&](int mode, float zoom, int roads) {
        stg.plot_mode = mode;
        stg.plot_roads = roads;
        pmap.zoom = zoom;
        pmap.viewer_x = chain->start->x, pmap.viewer_z = chain->start->z;
        frame(0, 0, 0, 0, 0);
        return read_back();
    };

    // Each pixel a line changes is the road's colour over what lay there, at
    // the zoom's alpha.
    const struct {
        int mode;
        float zoom, alpha;
    } cases[] = {{3, 1, 0.1f}, {3, 10.5f, 0.55f}, {4, 20, 1}, {3, 40, 1}};
    for (const auto& c : cases) {
        const screenshot without = shot(c.mode, c.zoom, 0), with = shot(c.mode, c.zoom, 1);
        int changed = 0, blended = 0;
        for (int y = map.y0; y < map.y1; ++y)
            for (int x = map.x0; x < map.x1; ++x) {
                const unsigned a = without.at(x, y), b = with.at(x, y);
                if (a == b) continue;
                ++changed;
                bool same = true;
                for (int k = 0; k < 3; ++k) {
                    const int shift = 16 - 8 * k;
                    const float under = (float)((a >> shift) & 0xFF);
                    const float want = c.alpha * road[k] * 255 + (1 - c.alpha) * under;
                    same = same && std::fabs((float)((b >> shift) & 0xFF) - want) <= 2.5f;
                }
                blended += same;
            }
        EXPECT_GT(changed, 20) << c.zoom;
        EXPECT_GT(blended, changed * 9 / 10) << c.zoom;
    }
    // Only the altitude map and the world show road lines.
    for (int mode : {0, 1, 2})
        EXPECT_EQ(differing(shot(mode, 20, 0), shot(mode, 20, 1), map), 0) << mode;
}

TEST_F(DegreeWorld, Latitude35ShowsTheEnvTile)
{
    stg.plot_mode = 4;
    frame(0, 0, 0, 0, 0);
    const screenshot dsf = read_back();
    frame(95, 610, 1, 0, 0); // the latitude's units cell, upper half: 35
    ASSERT_EQ(geoid.ilat_sou, 35);
    ASSERT_NE(master_region.find_lon_lat(-118, 35), nullptr);
    frame(0, 0, 0, 0, 0);
    const screenshot env = read_back();
    keep(program.dir, env, "degree_env.png");
    const pixel_rect map = to_pixels(pmap.frame_left + 2, pmap.frame_bottom + 2,
                                     pmap.frame_right - 2, pmap.frame_top - 2);
    EXPECT_GT(differing(dsf, env, map), (map.x1 - map.x0) * (map.y1 - map.y0) / 4);
    EXPECT_GT(colours_in(env, map).size(), 50u);
}

TEST_F(DegreeWorld, TheOverlayCoversTheFramesHeightFromItsLeftEdge)
{
    stg.plot_mode = 0;
    frame(0, 0, 0, 0, 0);
    const screenshot plain = read_back();
    const float l = pmap.frame_left, b = pmap.frame_bottom, h = pmap.frame_height;
    const float mid = b + h / 2;
    auto changed = [&](const screenshot& s, float x) {
        const pixel_rect r = to_pixels(x, mid, x + 1, mid + 1);
        return s.at(r.x0, r.y0) != plain.at(r.x0, r.y0);
    };

    // A square picture: exactly the frame's height wide.
    program.dir.write("Custom Scenery/square.png", square_png(64, 64));
    deg_load_overlay("Custom Scenery/square.png");
    ASSERT_EQ(stg.overlay_tex, tex_slot_overlay);
    frame(0, 0, 0, 0, 0);
    const screenshot square = read_back();
    keep(program.dir, square, "degree_overlay.png");
    EXPECT_FALSE(changed(square, l - 3));
    EXPECT_TRUE(changed(square, l + 3));
    EXPECT_TRUE(changed(square, l + h - 3));
    EXPECT_FALSE(changed(square, l + h + 3));
    const pixel_rect top = to_pixels(l + 10, pmap.frame_top - 3, l + 11, pmap.frame_top - 2);
    EXPECT_NE(square.at(top.x0, top.y0), plain.at(top.x0, top.y0));

    // Twice as wide as high: beyond the frame's right edge, clipped there.
    program.dir.write("Custom Scenery/wide.png", square_png(64, 32));
    deg_load_overlay("Custom Scenery/wide.png");
    frame(0, 0, 0, 0, 0);
    const screenshot wide = read_back();
    EXPECT_TRUE(changed(wide, pmap.frame_right - 3));
    EXPECT_FALSE(changed(wide, pmap.frame_right + 8));

    // The clear button's effect: no overlay drawn.
    stg.overlay_tex = 0;
    frame(0, 0, 0, 0, 0);
    EXPECT_FALSE(changed(read_back(), l + 3));
}

TEST_F(DegreeWorld, TheNavigationFilesShowOnTheMapAfterAReload)
{
    // Low airways show in plot mode 1, high ones in mode 2; navaids and fixes
    // in every mode.
    screenshot before[3];
    for (int mode = 0; mode < 3; ++mode) {
        stg.plot_mode = mode;
        frame(0, 0, 0, 0, 0);
        before[mode] = read_back();
    }
    ASSERT_EQ(IO_nav(0), 1);
    ASSERT_EQ(IO_fix(0), 1);
    ASSERT_EQ(IO_awy(0), 1);
    geoid.set_for_planet(-117.5f, 34.5f);
    EXPECT_EQ(vor_lcl_to_wrl.size(), 1u);
    EXPECT_EQ(fix_lcl_to_wrl.size(), 3u); // the fourth lies far away
    EXPECT_EQ(loa_lcl_to_wrl.size(), 2u);
    EXPECT_EQ(hia_lcl_to_wrl.size(), 2u);

    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(mode);
        stg.plot_mode = mode;
        frame(0, 0, 0, 0, 0);
        const screenshot after = read_back();
        keep(program.dir, after, "degree_navigation" + std::to_string(mode) + ".png");
        // Every navaid with a symbol (a DME has none) and every fix of the
        // degree drawn where its symbol is queued.
        int navaids = 0, fixes = 0, airways = 0, airways_seen = 0;
        const std::vector<plot_2d_struct>& queued = pmap.symbols;
        for (size_t i = 0; i < queued.size(); ++i) {
            const plot_2d_struct& s = queued[i];
            if (s.type == 1 || s.type == 15) continue; // airports and start-up locations
            if (s.type == 22 || s.type == 23) {
                // A segment's two ends: its line and its name box between them.
                ASSERT_LT(i + 1, queued.size());
                // (one of them reaches far out of the degree).
                const float mx = (s.x + queued[i + 1].x) / 2, my = (s.y + queued[i + 1].y) / 2;
                if (mx > pmap.frame_left + 8 && mx < pmap.frame_right - 8 &&
                    my > pmap.frame_bottom + 8 && my < pmap.frame_top - 8) {
                    EXPECT_GT(
                        differing(before[mode], after, to_pixels(mx - 4, my - 3, mx + 4, my + 3)),
                        10)
                        << "airway " << s.index;
                    ++airways_seen;
                }
                ++airways;
                ++i;
                continue;
            }
            s.type == 11 ? ++fixes : ++navaids;
            const pixel_rect at = to_pixels(s.x - 4, s.y - 4, s.x + 4, s.y + 4);
            EXPECT_GT(differing(before[mode], after, at), 4) << "symbol " << s.type;
        }
        EXPECT_EQ(navaids, 9);
        EXPECT_EQ(fixes, 3);
        EXPECT_EQ(airways, mode == 0 ? 0 : 2);
        EXPECT_GE(airways_seen, mode == 0 ? 0 : 1);
    }
}

// [SECTION] The sample airport built by the library

namespace
{

bool is_bar_white(unsigned p)
{
    const int r = (int)(p >> 16), g = (int)((p >> 8) & 0xFF), b = (int)(p & 0xFF);
    return r > 170 && g > 170 && b > 160;
}
bool is_asphalt(unsigned p)
{
    const int r = (int)(p >> 16), g = (int)((p >> 8) & 0xFF), b = (int)(p & 0xFF);
    return r > 25 && r < 120 && std::abs(r - g) < 12 && std::abs(g - b) < 12;
}
// Taxiway paint and the faces of direction signs.
bool is_yellow(unsigned p)
{
    const int r = (int)(p >> 16), g = (int)((p >> 8) & 0xFF), b = (int)(p & 0xFF);
    return r > 150 && g > 110 && b < 90;
}
bool is_sign_red(unsigned p)
{
    const int r = (int)(p >> 16), g = (int)((p >> 8) & 0xFF), b = (int)(p & 0xFF);
    return r > 140 && g < 90 && b < 90;
}
int count_in(const screenshot& s, const pixel_rect& r, bool (*is)(unsigned))
{
    int n = 0;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x)
            n += is(s.at(x, y));
    return n;
}

// What a light adds to a pixel: the frame drawn with the tile's light layers
// against the same frame without them.
enum light_colour { light_white, light_green };
int lights_in(const screenshot& lit, const screenshot& dark, const pixel_rect& r, light_colour c)
{
    int n = 0;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) {
            const unsigned a = lit.at(x, y), b = dark.at(x, y);
            int d[3];
            for (int k = 0; k < 3; ++k)
                d[k] = (int)((a >> (16 - 8 * k)) & 0xFF) - (int)((b >> (16 - 8 * k)) & 0xFF);
            const int most = std::max(d[0], std::max(d[1], d[2]));
            const int least = std::min(d[0], std::min(d[1], d[2]));
            if (most < 12) continue;
            if (c == light_white)
                n += least > most / 2;
            else
                n += d[1] == most && d[0] * 6 < most * 5 && d[2] < most / 2;
        }
    return n;
}

// The sample airport's runway 09L-27R along latitude 34.5, and the metres
// of a degree there.
const double kRunwayLat = 34.5, kEnd09L = -117.62, kEnd27R = -117.58;
const double kRunwayWidth = 45.72;
const double kMetresPerDegLat = 111120.0;
const double kMetresPerDegLon = kMetresPerDegLat * 0.824126; // cos 34.5 degrees

// The window pixels that hold a box on the ground, given by its south-west
// corner and its size east and north (metres), under the camera of the map
// drawn last.
pixel_rect ground_box(double lat, double lon, double east, double north)
{
    double lo[2] = {1e9, 1e9}, hi[2] = {-1e9, -1e9};
    for (int i = 0; i < 4; ++i) {
        const double la = lat + (i & 1 ? north : 0) / kMetresPerDegLat;
        const double lo_ = lon + (i & 2 ? east : 0) / kMetresPerDegLon;
        double p[3], w[3];
        geoid.lle_to_local(la, lo_, 0, p);
        p[1] = yter.ret_ter_y_hs((float)p[0], (float)p[2], yter_checker_map);
        gluProject(p[0], p[1], p[2], mv, pr, vp, &w[0], &w[1], &w[2]);
        for (int k = 0; k < 2; ++k)
            lo[k] = std::min(lo[k], w[k]), hi[k] = std::max(hi[k], w[k]);
    }
    const pixel_rect m = map_area();
    return {std::max(m.x0, (int)lo[0]), std::max(m.y0, (int)lo[1]),
            std::min(m.x1, (int)std::ceil(hi[0]) + 1), std::min(m.y1, (int)std::ceil(hi[1]) + 1)};
}

// The top-down map over a point, zoomed so that its camera stands `above`
// metres over the ground there.
void look_down_at(double lat, double lon, float above)
{
    double p[3];
    geoid.lle_to_local(lat, lon, 0, p);
    const float ground = yter.ret_ter_y_hs((float)p[0], (float)p[2], yter_checker_map);
    const float X = geoid.x_max - geoid.x_min, Z = geoid.z_max - geoid.z_min;
    pmap.map_is_3d = 0;
    pmap.viewer_x = (float)p[0], pmap.viewer_z = (float)p[2];
    pmap.zoom = pmap_camera_height(X, Z, pmap.frame_width, pmap.frame_height, 1) / (ground + above);
}

int hidden()
{
    return 0;
}

// Hides the light layers of the loaded tiles while it lives; the map draws
// anew.
class LightsHidden
{
  public:
    LightsHidden()
    {
        for (REN_degree* d : master_region.degrees)
            for (REN_layer* l = d->layers; l; l = l->next)
                if (l->state && l->state->get_type() == gs_lights) {
                    kept_.save(l->show);
                    l->show = hidden;
                }
        ++pmap_scene_serial;
    }
    ~LightsHidden()
    {
        kept_.restore();
        ++pmap_scene_serial;
    }
    LightsHidden(const LightsHidden&) = delete;
    LightsHidden& operator=(const LightsHidden&) = delete;

  private:
    state_guard kept_;
};

} // namespace

// The editor never inflates the airports it collects: plot mode 4 shows no
// airport geometry over the sample airport, from above and in the oblique
// view. A flight record at the airport and the library's preload build the
// cells around it; the next frames show it. From above: runway 09L's tiles
// with their threshold bars and numbers, its rows of white edge lights, its
// green threshold lights and its approach lights; a yellow taxiway line;
// the red face of a mandatory sign and the yellow face of a direction sign.
// The oblique view's camera stands a quarter of the tile's diagonal above
// the tile's centre, some 30 m a pixel at the airport: there the runways'
// pavement, their tiles and the lights show; bars, numbers, painted lines
// and signs are smaller than a pixel.
TEST_F(DegreeWorld, TheSampleAirportShowsOnceTheLibraryBuildsIt)
{
    const pixel_rect map = map_area();
    const int area = (map.x1 - map.x0) * (map.y1 - map.y0);
    stg.plot_mode = 4;
    stg.plot_objects = 1;
    state_guard symbols; // the "plot 2-D stuff" box, which the oblique views clear
    auto shot = [&](const std::string& name) {
        frame(0, 0, 0, 0, 0);
        const screenshot s = read_back();
        keep(program.dir, s, "airport_" + name + ".png");
        return s;
    };
    // Runway 09L's threshold bars, then its letter and number, 75 m below.
    auto threshold = [&]() { look_down_at(kRunwayLat, -117.6195, 75); };
    // The first painted line, a solid yellow taxiway line lit with taxiway
    // centre lights, 20 m below.
    const double line_lat = 34.485, line_lon = -117.6175;
    auto line = [&]() { look_down_at(line_lat, line_lon, 20); };
    // The oblique map turned west and down towards the airport, which lies
    // 9 km west of the camera; the symbols off, as the "plot 2-D stuff" box
    // leaves them.
    auto oblique = [&]() {
        pmap.map_is_3d = 1;
        pmap.heading = 270;
        pmap.pitch = 75;
        symbols.save(stg.plot_2D);
        stg.plot_2D = 0;
    };
    auto oblique_runway = [&]() {
        return ground_box(kRunwayLat - 1.5 * kRunwayWidth / kMetresPerDegLat, kEnd09L - 0.002,
                          (kEnd27R - kEnd09L + 0.004) * kMetresPerDegLon, 3 * kRunwayWidth);
    };

    threshold();
    const screenshot bare = shot("threshold_before");
    line();
    const screenshot bare_line = shot("line_before");
    oblique();
    const screenshot bare_oblique = shot("oblique_before");
    const pixel_rect runway_far = oblique_runway();
    symbols.restore();
    const int bare_white = count_in(bare, map, is_bar_white); // the frame and its key line
    EXPECT_LT(bare_white, area / 200);
    EXPECT_LT(count_in(bare, map, is_asphalt), area / 100);
    EXPECT_EQ(count_in(bare_line, map, is_yellow), 0);
    EXPECT_EQ(count_in(bare_oblique, runway_far, is_asphalt), 0);

    // One aircraft at the airport, the lights' master alpha that nothing
    // sets, and the preload of every cell near it.
    double at[3];
    geoid.lle_to_local(34.5, -117.6, 0, at);
    flt.assign(1, flt_class());
    flt[0].local_x = at[0];
    flt[0].local_y = yter.ret_ter_y_hs((float)at[0], (float)at[2], yter_checker_map);
    flt[0].local_z = at[2];
    state_guard lit(ren.light_alpha);
    ren.light_alpha = 1;
    master_region.preload_all(0);

    // The threshold: bars over the first tile, a tile a runway's width long;
    // the letter and the number over the next half width.
    threshold();
    const screenshot built = shot("threshold_after");
    EXPECT_GT(count_in(built, map, is_bar_white) - bare_white, area / 10);
    EXPECT_GT(count_in(built, map, is_asphalt), area / 20);
    // Along the runway from its threshold (metres): the bars' tile, a
    // runway's width long, then the letter's and the number's, a quarter
    // width each. The glyphs reach 2 to 4 m to both sides of the centre
    // line, where the tiles that follow have no paint.
    const double W = kRunwayWidth;
    auto stretch = [&](double from, double to, double right, double left) {
        return ground_box(kRunwayLat - right / kMetresPerDegLat, kEnd09L + from / kMetresPerDegLon,
                          to - from, right + left);
    };
    const pixel_rect bars = stretch(2, W - 2, W / 2 - 2, W / 2 - 2);
    const int bars_area = (bars.x1 - bars.x0) * (bars.y1 - bars.y0);
    EXPECT_GT(bars_area, area / 10);
    EXPECT_GT(count_in(built, bars, is_bar_white), bars_area / 3);
    for (double from : {W, 1.25 * W}) {
        int white = 0, band = 0;
        for (const pixel_rect& r : {stretch(from + 1, from + W / 4 - 1, 4, -2.2),
                                    stretch(from + 1, from + W / 4 - 1, -2.2, 4)}) {
            white += count_in(built, r, is_bar_white);
            band += (r.x1 - r.x0) * (r.y1 - r.y0);
        }
        EXPECT_GT(band, area / 100);
        EXPECT_GT(white, band / 10) << from;
        EXPECT_LT(white, band / 2) << from;
    }

    // The lit taxiway line: yellow paint along it.
    line();
    const screenshot built_line = shot("line_after");
    const pixel_rect along =
        ground_box(line_lat - 1 / kMetresPerDegLat, -117.62, 0.01 * kMetresPerDegLon, 2);
    EXPECT_GT(count_in(built_line, along, is_yellow), (along.x1 - along.x0) * 2);

    // Runway 09L from 700 m: the white edge lights along both edges of its
    // middle (its ends have yellow ones), the green threshold lights across
    // its end and the approach lights on the centre line west of it.
    const double row = kRunwayWidth / 2;
    look_down_at(kRunwayLat, -117.6, 700);
    const screenshot middle_lit = shot("middle_lights");
    const screenshot middle_dark = [&]() {
        LightsHidden dark;
        return shot("middle_no_lights");
    }();
    for (int side : {-1, 1}) {
        const pixel_rect edge = ground_box(kRunwayLat + (side * row - 5) / kMetresPerDegLat,
                                           -117.6 - 200 / kMetresPerDegLon, 400, 10);
        EXPECT_GT(lights_in(middle_lit, middle_dark, edge, light_white), 20) << "edge " << side;
    }
    look_down_at(kRunwayLat, kEnd09L, 700);
    const screenshot end_lit = shot("09L_lights");
    const screenshot end_dark = [&]() {
        LightsHidden dark;
        return shot("09L_no_lights");
    }();
    const pixel_rect across = ground_box(kRunwayLat - (row - 3) / kMetresPerDegLat,
                                         kEnd09L - 4 / kMetresPerDegLon, 8, 2 * (row - 3));
    EXPECT_GT(lights_in(end_lit, end_dark, across, light_green), 5);
    const pixel_rect approach =
        ground_box(kRunwayLat - 6 / kMetresPerDegLat, kEnd09L - 260 / kMetresPerDegLon, 220, 12);
    EXPECT_GT(lights_in(end_lit, end_dark, approach, light_white), 10);

    // The signs, looked at from 30 m up and 9 m aside: the red face of the
    // mandatory sign west of the location sign at (34.501, -117.61), which
    // faces west; the yellow face of the direction sign at (34.498,
    // -117.59), which faces east.
    const struct {
        const char* name;
        double lat, lon, aside; // the sign; the camera's place east of it, metres
        double half;            // half the sign's length
        bool (*is)(unsigned);
        int at_least;
    } signs[] = {
        {"sign_red", 34.501, -117.61, -9, 4, is_sign_red, 200},
        {"sign_yellow", 34.498, -117.59, 9, 3, is_yellow, 100},
    };
    for (const auto& g : signs) {
        look_down_at(g.lat, g.lon + g.aside / kMetresPerDegLon, 30);
        const screenshot sign = shot(g.name);
        const pixel_rect face = ground_box(g.lat - g.half / kMetresPerDegLat,
                                           g.lon - 1 / kMetresPerDegLon, 2, 2 * g.half);
        EXPECT_GT(count_in(sign, face, g.is), g.at_least) << g.name;
    }

    // The oblique view: pavement and lights along runway 09L-27R.
    oblique();
    const screenshot far_lit = shot("oblique_after");
    const screenshot far_dark = [&]() {
        LightsHidden dark;
        return shot("oblique_no_lights");
    }();
    symbols.restore();
    EXPECT_GT(count_in(far_lit, runway_far, is_asphalt), 60);
    EXPECT_GT(lights_in(far_lit, far_dark, runway_far, light_white), 10);
    // Runway 09R, concrete without shoulders, a pixel wide: its tiles.
    const pixel_rect runway_09r =
        ground_box(34.496 - 30 / kMetresPerDegLat, -117.615, 0.027 * kMetresPerDegLon, 60);
    EXPECT_GT(differing(bare_oblique, far_dark, runway_09r), 20);

    flt.clear();
}
