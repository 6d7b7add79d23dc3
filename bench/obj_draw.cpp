// A field of placed objects drawn with plot_obj, timed in each iteration
// beside a frame that only clears and presents (the counter "x_clear" is the
// ratio of their medians), on Mesa's software renderer through an offscreen
// window of 1024 x 768.
//
// The objects are the demo install folder's sample house, kiosk and shed,
// 300 placements on a grid of 20 m, seen from above one corner.
#include "assets/obj_draw.h"

#include "foundation/globals.h"
#include "foundation/window_state.h"
#include "gfx/camera.h"
#include "gfx/extensions.h"
#include "gfx/gl_state.h"
#include "gfx/texture_manager.h"
#include "platform/install.h"
#include "platform/sdl_window.h"
#include "ui/interface_space.h"

#include "bench_support.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace
{

const char* const kObjects[] = {
    "Resources:default scenery:Sample Objects:objects:house.obj",
    "Resources:default scenery:Sample Objects:objects:kiosk.obj",
    "Resources:default scenery:Sample Objects:objects:shed.obj",
};
obj_mod_struct* models[3];
xcam_class view;

bool ready()
{
    static int state = 0;
    if (state) return state == 1;
    state = 2;
    if (!bench_gl_window("object field", 1024, 768)) return false;
    app_path = std::string(VELDMARK_DEMO_DIR) + "/";
    g_case_sensitive = 1;
    mnw.tex_res = 5;
    mnw.x_res = 1024;
    mnw.y_res = 768;
    glViewport(0, 0, 1024, 768);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_START, 1e5f);
    glFogf(GL_FOG_END, 2e5f);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    if (tman.load_texture(tex_fail_quiet, tex_slot_placeholder, 0x201, tex_load_now,
                          "Resources:bitmaps:blank.png") != tex_slot_placeholder)
        return false;
    for (int i = 0; i < 3; ++i) {
        models[i] = build_obs(kObjects[i], 0, 1, 0);
        if (!models[i]) return false;
    }
    view.SetupPerspective(45, 1024.0 / 768.0, 1, 2000);
    view.LookAtPtFromPt(-40, 120, -40, 150, 0, 100, 0, 1, 0);
    state = 1;
    return true;
}

// range(0): the number of placed objects.
void BM_object_field(benchmark::State& state)
{
    if (!ready()) {
        state.SkipWithError("no offscreen GL window or no sample objects");
        return;
    }
    const int count = (int)state.range(0);
    time_beside_clear(state, [count] {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixd(view.proj_matrix);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixd(view.mv_matrix);
        view.fetch_modelview = 0;
        for (int i = 0; i < count; ++i)
            plot_obj(models[i % 3], nullptr, (float)(i % 20) * 20.0f, 0.0f, (float)(i / 20) * 20.0f,
                     (float)(i * 37 % 360), 0, 0, 0, 0, 0, &view);
    });
    state.counters["objects"] = count;
}

} // namespace

BENCHMARK(BM_object_field)->Arg(100)->Arg(300)->UseManualTime()->Unit(benchmark::kMillisecond);
