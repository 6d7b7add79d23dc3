// The 2-D map on Mesa: its rules (camera height, depths, colours, road
// alpha, scale step), the camera and queues of a whole drawing, runway
// colours read back as pixels, the airway box through GL feedback, navaids
// of unknown types, and the limits of the map's own keys.

#include "engine/pmap.h"

#include "engine/atmosphere.h"
#include "engine/engine_hooks.h"
#include "engine/geoid.h"
#include "foundation/globals.h"
#include "foundation/nav_records.h"
#include "foundation/redraw.h"
#include "foundation/window_state.h"
#include "gfx/extensions.h"
#include "gfx/gl_state.h"
#include "ui/interface_space.h"
#include "ui/palette.h"

#include "gl_feedback.h"
#include "map_reference.h"
#include "test_support.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

TEST(MapRules, CameraHeightAndDepths)
{
    // A frame wider than the box: ratio 1; a narrower one scales the height.
    EXPECT_FLOAT_EQ(pmap_camera_height(100, 120, 800, 600, 1), (120 / 0.33333334f) * 0.75f);
    EXPECT_FLOAT_EQ(pmap_camera_height(100, 120, 800, 600, 4), (30 / 0.33333334f) * 0.75f);
    const float ratio = (120.0f / 100.0f) / (400.0f / 600.0f);
    EXPECT_FLOAT_EQ(pmap_camera_height(120, 100, 400, 600, 2),
                    ((50 / 0.33333334f) * ratio) * 0.75f);

    // The oblique camera: a quarter of the box's diagonal, for boxes of one
    // degree at the equator, at 34 and 70 degrees, and none.
    const float margins[][3] = {
        {111320, 110574, 39226}, {92290, 110940, 36077}, {38075, 111690, 29500}, {0, 0, 0}};
    for (const auto& m : margins)
        EXPECT_NEAR(pmap_oblique_margin(m[0], m[1]), m[2], 1) << m[0] << " x " << m[1];

    const pmap_depths_t low = pmap_depths(1000);
    EXPECT_FLOAT_EQ(low.fog_start, 150000);
    EXPECT_FLOAT_EQ(low.fog_end, 300000);
    EXPECT_FLOAT_EQ(low.near_d, 1.5f);
    EXPECT_FLOAT_EQ(low.far_d, 150000);
    const pmap_depths_t high = pmap_depths(200000);
    const float D = std::sqrt(3.0f) * 200000;
    EXPECT_NEAR(high.fog_start, D, 1);
    EXPECT_NEAR(high.fog_end, 2 * D, 2);
    EXPECT_NEAR(high.near_d, D / 100000, 1e-4);
    EXPECT_NEAR(high.far_d, D, 1);
}

// A pixel of the terrain drawn with the water flat black and flat white:
// the same in both (alpha aside) is land, black then white in all three
// channels is water, anything else (a step off either end, one channel
// apart) is the water showing through something drawn over it.
TEST(MapRules, TerrainPixelsSortedIntoLandAndWater)
{
    enum { land, water, mixed };
    const struct {
        unsigned char black[4], white[4];
        int kind;
    } pixels[] = {
        {{10, 20, 30, 255}, {10, 20, 30, 255}, land},
        {{0, 0, 0, 255}, {0, 0, 0, 7}, land},
        {{255, 255, 255, 255}, {255, 255, 255, 255}, land},
        {{0, 0, 0, 255}, {255, 255, 255, 255}, water},
        {{0, 0, 0, 0}, {255, 255, 255, 9}, water},
        {{1, 0, 0, 255}, {255, 255, 255, 255}, mixed},
        {{0, 0, 1, 255}, {255, 255, 255, 255}, mixed},
        {{0, 0, 0, 255}, {254, 255, 255, 255}, mixed},
        {{0, 0, 0, 255}, {255, 255, 254, 255}, mixed},
        {{20, 20, 20, 255}, {230, 230, 230, 255}, mixed},
        {{10, 20, 30, 255}, {10, 20, 31, 255}, mixed},
        {{10, 20, 30, 255}, {11, 20, 30, 255}, mixed},
    };
    for (const auto& p : pixels) {
        unsigned char bgra[4] = {1, 2, 3, 128};
        int box[4] = {-1, -1, -1, -1};
        const bool sorted = pmap_sort_land(p.black, p.white, 1, 1, bgra, box);
        EXPECT_EQ(sorted, p.kind != mixed) << (int)p.black[0] << " " << (int)p.white[0];
        if (p.kind == mixed) continue;
        EXPECT_EQ(bgra[3], p.kind == land ? 255 : 0);
        EXPECT_EQ(bgra[0] + bgra[1] * 10 + bgra[2] * 100, 321); // the picture's colour stays
    }

    // The water pixels' bounds over a picture of 4 x 3, rows bottom up:
    // water at (1, 0) and (2, 2).
    const int w = 4, h = 3;
    std::vector<unsigned char> black(w * h * 4, 50), white(w * h * 4, 50), bgra(w * h * 4, 9);
    for (int at : {1, 2 * w + 2}) {
        std::fill(&black[at * 4], &black[at * 4 + 3], 0);
        std::fill(&white[at * 4], &white[at * 4 + 3], 255);
    }
    int box[4];
    ASSERT_TRUE(pmap_sort_land(black.data(), white.data(), w, h, bgra.data(), box));
    EXPECT_EQ(std::vector<int>(box, box + 4), (std::vector<int>{1, 0, 2, 3}));
    for (int i = 0; i < w * h; ++i)
        EXPECT_EQ(bgra[i * 4 + 3], i == 1 || i == 2 * w + 2 ? 0 : 255) << i;
    // Without water the bounds are empty; a mixed pixel after the water fails
    // the sorting, and the bounds take it in: the water's frames change it.
    ASSERT_TRUE(pmap_sort_land(black.data(), black.data(), w, h, bgra.data(), box));
    EXPECT_EQ(std::vector<int>(box, box + 4), (std::vector<int>{0, 0, 0, 0}));
    white[(w * h - 1) * 4] = 40;
    EXPECT_FALSE(pmap_sort_land(black.data(), white.data(), w, h, bgra.data(), box));
    EXPECT_EQ(std::vector<int>(box, box + 4), (std::vector<int>{1, 0, 3, 3}));
    // A mixed pixel alone: its own box.
    ASSERT_TRUE(pmap_sort_land(black.data(), black.data(), w, h, bgra.data(), box));
    std::vector<unsigned char> grey = black;
    grey[(w + 3) * 4] = 60;
    EXPECT_FALSE(pmap_sort_land(black.data(), grey.data(), w, h, bgra.data(), box));
    EXPECT_EQ(std::vector<int>(box, box + 4), (std::vector<int>{3, 1, 1, 1}));
}

TEST(MapRules, ColoursAlphaAndScaleStep)
{
    const struct {
        int mode, airport, tower, navaid;
    } colours[] = {{0, 64, 70, 72}, {1, 64, 70, 72}, {2, 64, 70, 72},
                   {3, 65, 70, 64}, {4, 48, 48, 60}, {5, 51, 51, 51}};
    for (const auto& c : colours) {
        const pmap_colours_t got = pmap_colours(c.mode);
        EXPECT_EQ(got.airport, c.airport) << c.mode;
        EXPECT_EQ(got.tower, c.tower) << c.mode;
        EXPECT_EQ(got.navaid, c.navaid) << c.mode;
    }

    const float alphas[][2] = {{0.5f, 0.1f}, {1, 0.1f}, {10.5f, 0.55f}, {20, 1.0f}, {50, 1.0f}};
    for (const auto& a : alphas)
        EXPECT_NEAR(pmap_road_alpha(a[0]), a[1], 1e-5) << a[0];

    // Steps by nautical miles per 1000 units: exactly 200 stays at 10.
    const struct {
        float px;
        int step;
    } steps[] = {{200, 1}, {100, 1}, {99, 2}, {19.9f, 5}, {5, 10}, {4.9f, 20}, {1.9f, 50}};
    for (const auto& s : steps)
        EXPECT_EQ(pmap_scale_step(s.px), s.step) << s.px;
}

// Besides: the settings and the window saved and put back, a 1024 x 768
// window, the map's frame, and the airports of g_airports.
class Map2D : public MapReference
{
  protected:
    void SetUp() override
    {
        MapReference::SetUp();
        kept_.save(stg, mnw);
        ASSERT_TRUE(gl.ok());
        glExt.init_extensions();
        OGL_forget_state();
        mnw.scr_id = 0;
        mnw.x_res = 1024;
        mnw.y_res = 768;
        OGL_pix_specs(0);
        pmap.frame_left = 120, pmap.frame_bottom = 25;
        pmap.frame_right = 1009, pmap.frame_top = 669;
        pmap.frame_width = 889, pmap.frame_height = 644;
        pmap.zoom = 1.0f;
        pmap.viewer_x = pmap.viewer_z = 0.0f;
        pmap.map_is_3d = 0;
        stg.plot_mode = 0;
        stg.plot_2D = 1;
        stg.plot_roads = 1;
        stg.selected_runway = 0;
        g_airports.clear();
        g_asked = 0;
        REN_hooks.region_airports = fill_airports;
        pmap.picture.kept = 0;
    }
    void TearDown() override
    {
        REN_hooks.region_airports = nullptr;
        vec_nav.clear();
        vec_loa.clear();
        loa_lcl_to_wrl.clear();
        kept_.restore();
        MapReference::TearDown();
    }
    static void fill_airports(std::vector<pmap_airport_t>* out)
    {
        ++g_asked;
        *out = g_airports;
    }

    // A square runway 10 km wide centred at local x, z, at y 0.
    static pmap_runway_t square(float x, float z)
    {
        pmap_runway_t r;
        const float c[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
        for (int i = 0; i < 4; ++i) {
            r.corners[i][0] = x + 5000 * c[i][0];
            r.corners[i][1] = 0;
            r.corners[i][2] = z + 5000 * c[i][1];
        }
        r.psi = 0;
        r.label0 = "36";
        r.label1 = "18";
        return r;
    }
    static pmap_airport_t airport(int index, int tower)
    {
        pmap_airport_t a;
        a.index = index;
        a.lat = 35.0, a.lon = -117.5, a.ele = 0;
        a.tower = tower;
        return a;
    }
    void draw()
    {
        float mx = 0, mz = 0;
        pmap.plot_2d_map(&mx, &mz, nullptr, nullptr);
        map_x = mx, map_z = mz;
    }

    static std::vector<pmap_airport_t> g_airports;
    static int g_asked; // calls of fill_airports
    TestGLContext gl{1024, 768};
    state_guard kept_;
    float map_x = 0, map_z = 0;
};
std::vector<pmap_airport_t> Map2D::g_airports;
int Map2D::g_asked = 0;

unsigned rgb_of(float r, float g, float b)
{
    auto c = [](float v) { return (unsigned)std::lround(v * 255.0f); };
    return (c(r) << 24) | (c(g) << 16) | (c(b) << 8) | 0xFF;
}

void expect_pixel(unsigned got, unsigned want)
{
    for (int shift = 8; shift < 32; shift += 8)
        EXPECT_NEAR((int)((got >> shift) & 0xFF), (int)((want >> shift) & 0xFF), 2)
            << std::hex << got << " want " << want;
}

TEST_F(Map2D, TopDownCameraFogScaleAndMouse)
{
    pmap.zoom = 2.0f;
    pmap.viewer_x = 1000, pmap.viewer_z = -2000;
    mnw.mouse_x = 564.5f, mnw.mouse_y = 347; // the frame's centre
    draw();
    const float X = geoid.x_max - geoid.x_min, Z = geoid.z_max - geoid.z_min;
    const float h = pmap_camera_height(X, Z, 889, 644, 2.0f);
    EXPECT_NEAR(h, ((Z / 2) * std::max((X / Z) / (889.0f / 644), 1.0f) / 0.33333334f) * 0.75f, 1);

    // The stored model-view takes the eye point to the origin.
    const double eye[3] = {1000, h, -2000};
    for (int row = 0; row < 3; ++row)
        EXPECT_NEAR(mv[row] * eye[0] + mv[4 + row] * eye[1] + mv[8 + row] * eye[2] + mv[12 + row],
                    0, 0.5);
    // Looking straight down, north up on the screen.
    EXPECT_NEAR(mv[1 + 8], -1, 1e-6); // world -z is eye +y
    const pmap_depths_t d = pmap_depths(h);
    const double n = pr[14] / (pr[10] - 1), f = pr[14] / (pr[10] + 1);
    EXPECT_NEAR(n, d.near_d, d.near_d * 1e-3);
    EXPECT_NEAR(f, d.far_d, d.far_d * 1e-2); // far from a float matrix
    float fog[2];
    glGetFloatv(GL_FOG_START, &fog[0]);
    glGetFloatv(GL_FOG_END, &fog[1]);
    EXPECT_FLOAT_EQ(fog[0], d.fog_start);
    EXPECT_FLOAT_EQ(fog[1], d.fog_end);
    EXPECT_EQ(vp[0], 120);
    EXPECT_EQ(vp[2], 889);

    // The frame shows 2h/3 metres across.
    EXPECT_NEAR(pmap.px_per_nm, 1852.0f * 889 / (2 * h / 3), pmap.px_per_nm * 1e-3);
    EXPECT_NEAR(map_x, 1000, X * 2e-3);
    EXPECT_NEAR(map_z, -2000, Z * 2e-3);
}

TEST_F(Map2D, ScaleTicksEveryStepOfNauticalMilesOnlyTopDown)
{
    const float l = pmap.frame_left + 5, b = pmap.frame_bottom + 5, r = pmap.frame_right - 5;
    const float t = pmap.frame_top - 5;
    const float s = mnw.ui_scale;
    // Ticks: lines 10 units long going up from the bottom line, or right
    // from the left line; lines are drawn through pixel centres.
    auto ticks = [&](const std::vector<gl_fb_prim>& prims, std::vector<float>* bottom,
                     std::vector<float>* left) {
        for (const gl_fb_prim& p : prims) {
            if (p.kind != gl_fb_prim::line) continue;
            const float x0 = p.v[0].x / s - mnw.scr_ox - 0.5f,
                        y0 = p.v[0].y / s - mnw.scr_oy - 0.5f;
            const float x1 = p.v[1].x / s - mnw.scr_ox - 0.5f,
                        y1 = p.v[1].y / s - mnw.scr_oy - 0.5f;
            if (std::fabs(x0 - x1) < 0.01f && std::fabs(std::fabs(y1 - y0) - 10) < 0.01f &&
                std::fabs(std::min(y0, y1) - b) < 0.01f)
                bottom->push_back(x0);
            if (std::fabs(y0 - y1) < 0.01f && std::fabs(std::fabs(x1 - x0) - 10) < 0.01f &&
                std::fabs(std::min(x0, x1) - l) < 0.01f)
                left->push_back(y0);
        }
    };
    for (float zoom : {1.0f, 3.0f, 30.0f}) {
        pmap.zoom = zoom;
        std::vector<gl_fb_prim> prims = gl_feedback([&] { draw(); });
        const float px = pmap.px_per_nm;
        const int step = pmap_scale_step(px);
        std::vector<float> bottom, left;
        ticks(prims, &bottom, &left);
        const float Lx = (r - l) / px, Ly = (t - b) / px;
        ASSERT_EQ(bottom.size(), (size_t)((Lx + 0.01f) / step)) << zoom;
        ASSERT_EQ(left.size(), (size_t)(Ly / step)) << zoom;
        ASSERT_FALSE(bottom.empty()) << zoom;
        EXPECT_NEAR(bottom[0], l + step * px, 0.01f) << zoom;
        EXPECT_NEAR(left[0], b + step * px, 0.01f) << zoom;
    }
    // No scale in 3-D.
    pmap.map_is_3d = 1;
    std::vector<float> bottom, left;
    ticks(gl_feedback([&] { draw(); }), &bottom, &left);
    EXPECT_TRUE(bottom.empty());
    EXPECT_TRUE(left.empty());
}

TEST_F(Map2D, ObliqueViewFromAboveTheReferencePoint)
{
    pmap.map_is_3d = 1;
    pmap.zoom = 7.0f;
    pmap.viewer_x = 50000;
    draw();
    const double n = pr[14] / (pr[10] - 1), f = pr[14] / (pr[10] + 1);
    EXPECT_NEAR(n, 1.5, 1e-3);
    EXPECT_NEAR(f, 150000, 1500);
    // No tile loaded: the eye over sea level at the reference point, by the
    // margin; zoom and viewer unused.
    const float X = geoid.x_max - geoid.x_min, Z = geoid.z_max - geoid.z_min;
    double eye[3];
    for (int i = 0; i < 3; ++i)
        eye[i] = -(mv[4 * i] * mv[12] + mv[4 * i + 1] * mv[13] + mv[4 * i + 2] * mv[14]);
    EXPECT_NEAR(eye[0], 0, 0.01);
    EXPECT_NEAR(eye[1], pmap_oblique_margin(X, Z), 0.01);
    EXPECT_NEAR(eye[2], 0, 0.01);
    // The view axis, world -z of the eye: down by the pitch (45), towards the
    // heading (45, north-east: +x, -z).
    const double s = std::sqrt(0.5);
    EXPECT_NEAR(-mv[2], s * s, 1e-6);
    EXPECT_NEAR(-mv[6], -s, 1e-6);
    EXPECT_NEAR(-mv[10], -s * s, 1e-6);
}

TEST_F(Map2D, RunwaysGreyLevelsAndTheMarkedOne)
{
    pmap_airport_t a = airport(0, 0);
    a.runways = {square(-20000, 0), square(20000, 0)};
    g_airports = {a};
    draw();
    // The frame's centre is the reference point; 20 km are about 80 units.
    const float s = pmap.px_per_nm / 1852.0f;
    const int y = 347, left = (int)(564.5f - 20000 * s), right = (int)(564.5f + 20000 * s);
    expect_pixel(gl.pixel(left, y), rgb_of(colr.rgb[48][0], colr.rgb[48][1], colr.rgb[48][2]));
    expect_pixel(gl.pixel(right, y), rgb_of(0.2f, 0.2f, 0.2f));
    expect_pixel(gl.pixel(564, y), rgb_of(colr.rgb[54][0], colr.rgb[54][1], colr.rgb[54][2]));

    // Without the 2-D overlays only the frame's fill is drawn.
    stg.plot_2D = 0;
    draw();
    expect_pixel(gl.pixel(left, y), rgb_of(colr.rgb[54][0], colr.rgb[54][1], colr.rgb[54][2]));
    EXPECT_TRUE(pmap.symbols.empty());

    // Every airport's first runway is the marked one, and its grey levels
    // start again: a second airport's three runways west of, between and east
    // of the first airport's two.
    stg.plot_2D = 1;
    pmap_airport_t b = airport(1, 0);
    b.runways = {square(-50000, 0), square(0, 0), square(50000, 0)};
    g_airports = {a, b};
    ++pmap_airports_serial; // as a region load or the airports' reading does
    draw();
    const struct {
        float x; // local metres east of the reference point
        float grey;
    } runways[] = {{-20000, -1}, {20000, 0.2f}, {-50000, -1}, {0, 0.2f}, {50000, 0.3f}};
    for (const auto& r : runways) {
        const unsigned want = r.grey < 0 ? rgb_of(colr.rgb[48][0], colr.rgb[48][1], colr.rgb[48][2])
                                         : rgb_of(r.grey, r.grey, r.grey);
        expect_pixel(gl.pixel((int)(564.5f + r.x * s), y), want);
    }
}

// The map keeps the region's airports from frame to frame and asks for them
// again only when they may have changed, or when another call is installed.
TEST_F(Map2D, AirportsAskedAgainOnlyWhenTheyMayHaveChanged)
{
    g_airports = {airport(3, 1)};
    draw();
    draw();
    EXPECT_EQ(g_asked, 1);
    ASSERT_EQ(pmap.symbols.size(), 1u);
    EXPECT_EQ(pmap.symbols[0].index, 3);

    g_airports = {airport(5, 0)};
    draw();
    EXPECT_EQ(pmap.symbols[0].index, 3) << "nothing said they changed";
    ++pmap_airports_serial;
    draw();
    EXPECT_EQ(g_asked, 2);
    EXPECT_EQ(pmap.symbols[0].index, 5);

    REN_hooks.region_airports = nullptr;
    draw();
    EXPECT_TRUE(pmap.symbols.empty());
    REN_hooks.region_airports = fill_airports;
    draw();
    EXPECT_EQ(g_asked, 3);
}

TEST_F(Map2D, RunwayLabelsOnlyAboveZoomTen)
{
    pmap_airport_t a = airport(0, 0);
    a.runways = {square(0, 0)};
    g_airports = {a};
    for (float zoom : {1.0f, 10.0f}) {
        pmap.zoom = zoom;
        draw();
        EXPECT_TRUE(pmap.labels.empty()) << zoom;
    }
    pmap.zoom = 10.5f;
    draw();
    ASSERT_EQ(pmap.labels.size(), 2u);
    EXPECT_EQ(pmap.labels[0].text, "36");
    EXPECT_EQ(pmap.labels[1].text, "18");
    // End 0 lies south: its label sits 10 units further south, centred.
    EXPECT_LT(pmap.labels[0].y, pmap.labels[1].y);
    // The oblique view uses no zoom.
    pmap.map_is_3d = 1;
    draw();
    EXPECT_TRUE(pmap.labels.empty());
}

TEST_F(Map2D, SymbolColoursPerPlotMode)
{
    pmap_airport_t plain = airport(4, 0), towered = airport(9, 1);
    towered.startups = {{35.0, -117.4, 90.0f}};
    g_airports = {plain, towered};
    for (int mode : {0, 3, 4, 6}) {
        stg.plot_mode = mode;
        draw();
        const pmap_colours_t c = pmap_colours(mode);
        ASSERT_EQ(pmap.symbols.size(), 3u) << mode;
        EXPECT_EQ(pmap.symbols[0].type, 1);
        EXPECT_EQ(pmap.symbols[0].index, 4);
        EXPECT_EQ(pmap.symbols[0].colour, c.airport) << mode;
        EXPECT_EQ(pmap.symbols[1].colour, c.tower) << mode;
        EXPECT_EQ(pmap.symbols[2].type, 15);
        EXPECT_EQ(pmap.symbols[2].colour, 1);
        EXPECT_FLOAT_EQ(pmap.symbols[2].heading, 90.0f);
    }
}

TEST_F(Map2D, NavaidsByTypeAndUnknownTypesSkipped)
{
    vec_nav.resize(5);
    const int types[] = {3, 10, 12, 2, 3};
    for (int i = 0; i < 5; ++i) {
        vec_nav[i].type = types[i];
        vec_nav[i].lat = 34.5f, vec_nav[i].lon = -117.5f;
        vec_nav[i].heading = 30;
        vec_nav[i].shown = i < 4;
    }
    draw();
    ASSERT_EQ(pmap.symbols.size(), 2u);
    EXPECT_EQ(pmap.symbols[0].type, 3);
    EXPECT_FLOAT_EQ(pmap.symbols[0].heading, 30);
    EXPECT_EQ(pmap.symbols[1].type, 2);
    EXPECT_FLOAT_EQ(pmap.symbols[1].heading, 0);
    EXPECT_EQ(pmap.symbols[1].index, 3);
}

TEST_F(Map2D, AirwayOfTenCharactersGetsABox62Wide)
{
    stg.plot_mode = 1;
    vec_loa.resize(1);
    vec_loa[0].lat1 = 34.2f, vec_loa[0].lon1 = -117.8f;
    vec_loa[0].lat2 = 34.8f, vec_loa[0].lon2 = -117.2f;
    vec_loa[0].name = "V123-V456X";
    loa_lcl_to_wrl = {0};
    std::vector<gl_fb_prim> prims = gl_feedback([&] { draw(); });
    ASSERT_EQ(pmap.symbols.size(), 2u);
    int boxes = 0;
    for (const gl_fb_prim& p : prims) {
        if (p.kind != gl_fb_prim::polygon) continue;
        float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
        for (const gl_fb_vertex& v : p.v) {
            x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
            y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
        }
        if (std::fabs(x1 - x0 - 62) < 0.01f && std::fabs(y1 - y0 - 9) < 0.01f) ++boxes;
    }
    // The filled box, as one polygon or two triangles of the same extent
    // counted once each.
    EXPECT_GE(boxes, 1);
}

using MapKeys = MapReference;

TEST_F(MapKeys, PokeLimitsZoomAndViewer)
{
    const float X = geoid.x_max - geoid.x_min, Z = geoid.z_max - geoid.z_min;

    pmap.zoom = 1.02f, pmap.viewer_x = 500, pmap.viewer_z = 500;
    pmap.poke_pmap(0, 60002); // below 1: back to 1 and to the centre
    EXPECT_FLOAT_EQ(pmap.zoom, 1.0f);
    EXPECT_FLOAT_EQ(pmap.viewer_x, 0);
    EXPECT_FLOAT_EQ(pmap.viewer_z, 0);

    pmap.zoom = 99999;
    pmap.poke_pmap(0, 60001);
    EXPECT_FLOAT_EQ(pmap.zoom, 100000);

    pmap.zoom = 2;
    pmap.poke_pmap(1, 32256); // up: north
    EXPECT_FLOAT_EQ(pmap.viewer_z, -Z * 0.05f / 2);
    pmap.poke_pmap(1, 50003); // Shift+right: a tenth of the step
    EXPECT_FLOAT_EQ(pmap.viewer_x, Z * 0.05f / 2 / 10);

    pmap.zoom = 1;
    pmap.viewer_x = X / 2 - 1, pmap.viewer_z = Z / 2 - 1;
    pmap.poke_pmap(1, 31744);
    pmap.poke_pmap(1, 32000);
    EXPECT_FLOAT_EQ(pmap.viewer_x, X / 2);
    EXPECT_FLOAT_EQ(pmap.viewer_z, Z / 2);
}

} // namespace

// The pixels of the map frame (120 .. 1009 by 25 .. 669), RGBA rows from the
// bottom.
static std::vector<unsigned char> window_pixels()
{
    std::vector<unsigned char> rgba((size_t)889 * 644 * 4);
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(120, 25, 889, 644, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

// Drawn again with nothing it shows changed, the map shows the picture it
// kept, pixel for pixel, over whatever the window held; each thing the
// picture depends on draws it afresh, and a map that asked for the next
// frame while it was drawn (it moves) is not kept.
TEST_F(Map2D, AnUnchangedMapShowsItsKeptPicture)
{
    pmap_airport_t a = airport(0, 0);
    a.runways = {square(-20000, 0), square(20000, 0)};
    g_airports = {a};
    draw();
    const std::vector<unsigned char> drawn = window_pixels();
    const std::vector<plot_2d_struct> symbols = pmap.symbols;
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(0, 0, 0, 0);
    draw();
    EXPECT_TRUE(window_pixels() == drawn) << "the kept picture, over a magenta window";
    ASSERT_EQ(pmap.symbols.size(), symbols.size()) << "the queues stay as the drawing left them";

    // The airports changed without a word: the kept picture still shows the old ones.
    g_airports[0].runways.pop_back();
    draw();
    EXPECT_TRUE(window_pixels() == drawn);

    struct change {
        const char* what;
        void (*make)();
    };
    const change changes[] = {
        {"the scenery", [] { ++pmap_scene_serial; }},
        {"the airports", [] { ++pmap_airports_serial; }},
        {"the zoom", [] { pmap.zoom = 1.5f; }},
        {"the viewer", [] { pmap.viewer_x = 1000.0f; }},
        {"the plot mode's switch", [] { stg.plot_2D = 0; }},
        {"the marked runway", [] { stg.selected_runway = 1; }},
        {"the frame", [] { pmap.frame_right = 1000; }},
        {"not kept", [] { pmap.keep_picture = 0; }},
    };
    for (const change& c : changes) {
        SCOPED_TRACE(c.what);
        g_airports = {a};
        ++pmap_airports_serial;
        draw();
        draw();
        const std::vector<unsigned char> before = window_pixels();
        // The frame's fill colour, which only a fresh drawing shows.
        float* fill = colr.rgb[54];
        state_guard keep(colr.rgb[54]);
        fill[0] = 1.0f - fill[0];
        c.make();
        draw();
        EXPECT_FALSE(window_pixels() == before);
        pmap.zoom = 1.0f, pmap.viewer_x = 0, stg.plot_2D = 1, stg.selected_runway = 0;
        pmap.frame_right = 1009, pmap.keep_picture = 1;
    }

    // A drawing that asked for the next frame is drawn again the next time.
    g_airports = {a};
    ++pmap_airports_serial;
    draw();
    ASSERT_EQ(pmap.picture.kept, 1);
    const int asked = g_asked;
    REN_hooks.region_airports = [](std::vector<pmap_airport_t>* out) {
        fill_airports(out);
        REDRAW_ask(); // as moving water does
    };
    draw();
    EXPECT_EQ(pmap.picture.kept, 0);
    EXPECT_EQ(g_asked, asked + 1);

    // A map drawn in a frame torn by a picture presented while the frame
    // was drawn (a tile's progress line) is not kept: what the frame drew
    // under its reach before is gone from the window's buffer.
    REN_hooks.region_airports = fill_airports;
    REDRAW_frame_begin();
    REDRAW_presented();
    draw();
    EXPECT_EQ(pmap.picture.kept, 0);
    REDRAW_frame_end();
    REDRAW_frame_begin();
    draw();
    EXPECT_EQ(pmap.picture.kept, 1);
    REDRAW_frame_end();
}

// The kept picture reaches beyond the frame as far as its caller asks (over
// a panel drawn around the frame before the map): what lay there when the
// map was drawn comes back with it, and nothing farther out; another reach
// draws the map afresh.
TEST_F(Map2D, TheKeptPictureCoversItsReachBeyondTheFrame)
{
    // The frame 120..1009 x 25..669 grown by the reach: 116..1011 x 22..670.
    const float reach[4] = {4, 3, 2, 1};
    auto pixels = [](int x, int y, int w, int h) {
        std::vector<unsigned char> rgba((size_t)w * h * 4);
        glFinish();
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    };
    auto clear_to = [](float r, float g, float b) {
        glClearColor(r, g, b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glClearColor(0, 0, 0, 0);
    };
    std::copy(reach, reach + 4, pmap.picture_reach);
    clear_to(0, 1, 0); // the panel
    EXPECT_FALSE(pmap.shows_kept_picture());
    draw();
    EXPECT_TRUE(pmap.shows_kept_picture());
    const std::vector<unsigned char> drawn = pixels(116, 22, 895, 648);
    const std::vector<unsigned char> panel = pixels(116, 22, 1, 1);
    clear_to(1, 0, 1);
    const std::vector<unsigned char> window = pixels(115, 21, 1, 1);
    draw();
    EXPECT_TRUE(pixels(116, 22, 895, 648) == drawn);
    EXPECT_TRUE(pixels(116, 22, 1, 1) == panel);
    EXPECT_TRUE(pixels(115, 21, 1, 1) == window) << "beyond the reach";
    EXPECT_TRUE(pixels(1012, 671, 1, 1) == window) << "beyond the reach";
    pmap.picture_reach[0] = 5;
    EXPECT_FALSE(pmap.shows_kept_picture());
    std::fill(pmap.picture_reach, pmap.picture_reach + 4, 0.0f);
}
