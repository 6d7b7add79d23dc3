// Frames of the degree view in plot mode 4 (the world's own terrain
// textures) over the demo folder's sample tile, top-down and oblique, beside
// a frame that only clears and presents, on Mesa's software renderer through
// an offscreen window of 1024 x 768.
//
// The program starts as main starts it (window, interface layout, interface
// textures and colours, menus and texts, then the world: packages, settings
// and the first tile, the sample degree -118/34). "handle_deg" times the
// degree view's own drawing (its fields and the map area); "whole" the
// program's whole frame of the degree view: APP_update and the menu bar over
// it. Before timing, one frame of each view is read back: the map area must
// show the sample tile's terrain pictures (meadow and orchard), or the
// benchmark reports an error instead of a time.
#include "airports/apt_list.h"
#include "editor/app.h"
#include "editor/degree_view.h"
#include "engine/atmosphere.h"
#include "engine/geoid.h"
#include "engine/pmap.h"
#include "engine/region.h"
#include "engine/shell_hooks.h"
#include "engine/world_start.h"
#include "foundation/globals.h"
#include "scenery/airport_flatten.h"
#include "shell/menus.h"

#include "demo_program.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

// The texel colours of the sample tile's terrain pictures (see
// tools/mkdemo/sample_tile.cpp): the lit map scales them, so a pixel
// showing one has the same proportions of red, green and blue.
const float kTexels[][3] = {
    {0.35f, 0.55f, 0.22f}, // meadow, first
    {0.45f, 0.40f, 0.25f}, // orchard ground
    {0.15f, 0.40f, 0.12f}, // orchard trees
};
const int kTexelCount = sizeof kTexels / sizeof kTexels[0];

// Whether pixel p (8-bit RGB) is texel c scaled by a light level.
bool shows_texel(const unsigned char* p, const float* c)
{
    const float sum = (float)p[0] + p[1] + p[2], want = c[0] + c[1] + c[2];
    if (sum < 60) return false; // too dark to tell
    for (int k = 0; k < 3; ++k)
        if (std::fabs(p[k] / sum - c[k] / want) > 0.012f) return false;
    return true;
}

// Reads back the map area of the frame just drawn; true when each terrain
// picture from kTexels[first] on covers at least 2 % of it.
bool map_shows_the_terrain(int first)
{
    const float s = mnw.ui_scale;
    const int x0 = (int)((pmap.frame_left + mnw.scr_ox) * s);
    const int y0 = (int)((pmap.frame_bottom + mnw.scr_oy) * s);
    const int w = (int)(pmap.frame_width * s), h = (int)(pmap.frame_height * s);
    if (w <= 0 || h <= 0) return false;
    std::vector<unsigned char> rgb((size_t)w * h * 3);
    glFinish();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x0, y0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    int counts[kTexelCount] = {};
    for (size_t i = 0; i < rgb.size(); i += 3)
        for (int t = 0; t < kTexelCount; ++t)
            counts[t] += shows_texel(&rgb[i], kTexels[t]);
    // Another install folder's tile (VELDMARK_BENCH_DEMO: the big generated
    // tile) lays the same pictures out otherwise: one of them is enough.
    const char* demo = getenv("VELDMARK_BENCH_DEMO");
    const bool any = demo && *demo;
    for (int t = first; t < kTexelCount; ++t) {
        if (any && counts[t] >= w * h / 50) return true;
        if (!any && counts[t] < w * h / 50) return false;
    }
    return !any;
}

// Starts the program with the world as main does, opens the degree view on
// the sample tile in plot mode 4 and checks one frame, once. Returns null
// when ready, else what went wrong.
const char* start_once()
{
    if (!bench_start_world()) return "no offscreen window of 1024 x 768";
    if (geoid.ilon_wes != -118 || geoid.ilat_sou != 34 || !master_region.find_lon_lat(-118, 34))
        return "the sample tile -118/34 did not load";
    setup_for_mode(mode_degree);
    stg.plot_mode = 4;
    pmap.map_is_3d = 0;
    mnw.mouse_x = 100;
    mnw.mouse_y = 100;
    mnw.click = mnw.held = mnw.release = 0;
    // The first frames may still load the terrain pictures.
    for (int i = 0; i < 2; ++i) {
        APP_update();
        MACIBM_draw_menus();
        bench_present();
    }
    APP_update();
    if (!map_shows_the_terrain(0))
        return "the map does not show the sample tile's terrain pictures";
    bench_present();
    // The oblique view looks north-east from the tile's centre, over the
    // orchard alone.
    pmap.map_is_3d = 1;
    APP_update();
    const bool oblique = map_shows_the_terrain(1);
    bench_present();
    pmap.map_is_3d = 0;
    // The big generated tile's oblique view looks over its own layout.
    const char* demo = getenv("VELDMARK_BENCH_DEMO");
    if (!oblique && !(demo && *demo))
        return "the oblique map does not show the sample tile's terrain pictures";
    return nullptr;
}

const char* ready()
{
    static const char* failure = start_once();
    return failure;
}

void BM_clear_and_swap(benchmark::State& state)
{
    if (const char* failure = ready()) {
        state.SkipWithError(failure);
        return;
    }
    bench_clear_and_swap(state);
}

// range(0): 0 the degree view's own drawing (fields and map area) over a
// clear, 1 the program's frame of the degree view as the frame loop draws
// it, 2 the map alone (plot_2d_map, without the panel and fields around it); range(1): 0 the
// top-down map, 1 the oblique one; range(2): 1 the map shows its kept picture while its view stays,
// 0 it is drawn afresh every frame, as before it kept one; range(3) the plot mode (4 the terrain's
// own pictures, whose water moves, so the map is drawn afresh every frame; 1 the terrain's heights
// in colour, which stand still). The counter "x_clear" is the ratio of its median to a
// clear-and-swap's in the same run.
void BM_degree_frame(benchmark::State& state)
{
    if (const char* failure = ready()) {
        state.SkipWithError(failure);
        return;
    }
    pmap.map_is_3d = (int)state.range(1);
    pmap.keep_picture = (int)state.range(2);
    stg.plot_mode = (int)state.range(3);
    if (state.range(0) == 2) {
        // The map alone, as deg_map_area draws it, over a clear.
        time_beside_clear(state, [] {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            float map_x = 0, map_z = 0;
            pmap.plot_2d_map(&map_x, &map_z, nullptr, nullptr);
        });
    } else {
        time_screen_frame(state, [] {
            handle_deg();
            deg_map_area();
        });
    }
    pmap.map_is_3d = 0;
    pmap.keep_picture = 1;
    stg.plot_mode = 4;
    static const char* const drawn[3] = {"handle_deg", "whole", "map alone"};
    std::string label =
        std::string(drawn[state.range(0)]) + ", plot mode " + std::to_string(state.range(3));
    state.SetLabel(label + (state.range(1) ? ", 3-D" : ", 2-D") +
                   (state.range(2) ? ", kept picture" : ", drawn afresh"));
}

// The program's whole top-down frame with a step of the view in every
// frame: range(0) 0 a pan (the viewer a hundredth of the tile east, then
// back), 1 a zoom step (by 1.05, then back), as the arrow and zoom keys
// make; range(1) as BM_degree_frame's range(2), in plot mode 1.
void BM_degree_step(benchmark::State& state)
{
    if (const char* failure = ready()) {
        state.SkipWithError(failure);
        return;
    }
    pmap.keep_picture = (int)state.range(1);
    stg.plot_mode = 1;
    const bool zoom = state.range(0) != 0;
    const float X = geoid.x_max - geoid.x_min;
    const float viewer_x = pmap.viewer_x, start_zoom = pmap.zoom;
    int step = 0;
    time_beside_clear(state, [&] {
        if (zoom)
            pmap.zoom = ++step % 2 ? start_zoom * 1.05f : start_zoom;
        else
            pmap.viewer_x = ++step % 2 ? viewer_x + X * 0.01f : viewer_x;
        APP_update();
        MACIBM_draw_menus();
    });
    pmap.viewer_x = viewer_x;
    pmap.zoom = start_zoom;
    pmap.keep_picture = 1;
    stg.plot_mode = 4;
    state.SetLabel(std::string(zoom ? "zoom step" : "pan step") +
                   (state.range(1) ? ", kept picture" : ", drawn afresh"));
}

} // namespace

BENCHMARK(BM_clear_and_swap)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_degree_frame)
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1}, {4, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_degree_frame)
    ->ArgsProduct({{2}, {0, 1}, {0, 1}, {1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_degree_step)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
