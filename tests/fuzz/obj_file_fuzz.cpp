// Fuzz target of the object file readers: the bytes are an object file of
// any version, read as an object of the demo's sample objects in a copy of
// the demo install folder, so that the textures it names are found and
// loaded on an offscreen GL context. Each input is read again into the same
// cached model; every level of what was accepted is drawn, and the geometry
// queries of a placed object run over it.

#include "assets/obj_draw.h"
#include "assets/obj_model.h"

#include "foundation/window_state.h"
#include "fuzz_support.h"
#include "gfx/camera.h"
#include "gfx/gl_state.h"
#include "gfx/texture_manager.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_demo_folder();
    if (!fuzz_gl_context()) abort();
    fuzz_alerts(false);
    static const bool ready = [] {
        mnw.tex_res = 5;
        // The blank texture that start-up loads, shown for missing textures.
        return tman.load_texture(tex_fail_quiet, tex_slot_placeholder, 0x201, tex_load_now,
                                 "Resources:bitmaps:blank.png") == tex_slot_placeholder;
    }();
    if (!ready) abort();
    obj_mod_struct* m = build_obs_memory(
        "Resources:default scenery:Sample Objects:objects:fuzz.obj", data, size, 0, 0, 1);
    xcam_class cam;
    cam.SetupOrtho(-10, 10, -10, 10, -100, 100);
    cam.Identity();
    if (m)
        for (obj_lod_struct& lod : m->lods)
            plot_obj(m, &lod, 10, 2, -5, 30, 5, 5, 0, 0.5f, 1, &cam);
    plot_obj(m, nullptr, 0, 0, 0, 0, 0, 0, 1, 1, 0, &cam);
    std::vector<float> corners;
    std::vector<int> surfaces;
    std::vector<REN_lightinfo> lights;
    obj_get_hard_triangles(m, 10, 2, -5, 30, 5, 5, 1, corners, surfaces);
    obj_get_detached_lights(m, 10, 2, -5, 30, 5, 5, 1, lights);
    obj_get_all_triangles(m, corners);
    obj_get_cockpit_triangles(m);
    return 0;
}
