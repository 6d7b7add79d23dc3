// One frame of the facade screen with its 3-D preview, beside a frame that
// only clears and presents, both on Mesa's software renderer through an
// offscreen window of 1024 x 768.
//
// The facade is the demo install folder's sample, read on the editor's first
// facade frame, with its textures loaded. The preview replays its display
// list each frame; the "rebuild" case also records the list again, as every
// frame of an edit does.
#include "editor/facade_doc.h"
#include "editor/facade_editor.h"
#include "editor/facade_preview.h"
#include "foundation/globals.h"
#include "foundation/window_state.h"
#include "gfx/extensions.h"
#include "gfx/gl_state.h"
#include "gfx/texture_manager.h"
#include "platform/install.h"
#include "platform/sdl_window.h"
#include "ui/interface_space.h"
#include "ui/screens.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

const char kSample[] = "Custom Scenery/Sample Facade/townhouse.fac";

// Opens the window and loads what the facade screen draws with, once.
bool ready()
{
    static int state = 0;
    if (state) return state == 1;
    state = 2;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    if (!PLAT_init()) return false;
    void *window = nullptr, *context = nullptr;
    if (!PLAT_window_open("facade frame", 0, 0, 1024, 768, 1, PLAT_gl_request(), 0, &window,
                          &context))
        return false;

    app_path = std::string(VELDMARK_DEMO_DIR) + "/";
    g_case_sensitive = 1;
    MACIBM_init_tables();
    glExt.init_extensions();
    OGL_forget_state();
    mnw.tex_res = 5;
    mnw.col_res = 32;
    mnw.x_res = 1024;
    mnw.y_res = 768;
    MACIBM_startwind(screen_main);
    OGL_pix_specs(0);
    glFrontFace(GL_CW);
    glEnable(GL_CULL_FACE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthFunc(GL_LEQUAL);
    if (tman.load_texture(tex_fail_quiet, tex_slot_placeholder, 0x201, tex_load_now,
                          "Resources:bitmaps:blank.png") != tex_slot_placeholder ||
        tman.load_texture(tex_fail_quiet, 375, 0x382, tex_load_now,
                          "Resources:bitmaps:interface.png") != 375)
        return false;

    // The first facade frame reads the sample with its textures.
    strcpy(stg.facade_file_name, kSample);
    fac_first_time = 1;
    handle_fac();
    if (!facade.tex_ref || !fac_has_dl) return false;
    state = 1;
    return true;
}

void present()
{
    OGL_sbuf();
    glFinish();
}

void BM_clear_and_swap(benchmark::State& state)
{
    if (!ready()) {
        state.SkipWithError("no offscreen GL window or no sample facade");
        return;
    }
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        present();
    }
}

// range(0): 1 records the model again every frame.
void BM_facade_frame(benchmark::State& state)
{
    if (!ready()) {
        state.SkipWithError("no offscreen GL window or no sample facade");
        return;
    }
    const bool rebuild = state.range(0) != 0;
    mnw.mouse_x = 100;
    mnw.mouse_y = 100;
    fac_preview_psi = 30;
    fac_preview_the = 25;
    for (auto _ : state) {
        if (rebuild) fac_needs_rebuild = 1;
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        handle_fac();
        present();
    }
    state.SetLabel(rebuild ? "rebuild" : "replay");
}

} // namespace

BENCHMARK(BM_clear_and_swap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_facade_frame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
