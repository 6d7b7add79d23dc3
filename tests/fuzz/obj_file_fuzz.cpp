// Fuzz target of the object file readers: the bytes are an object file of
// any version. Each input is read again into the same cached model, and
// the geometry queries of a placed object run over what was accepted. The
// install folder is an empty temporary folder, so texture names are looked
// up and never found.

#include "assets/obj_draw.h"
#include "assets/obj_model.h"

#include "foundation/globals.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>
#include <unistd.h>

static char install_folder[] = "/tmp/veldmark_obj_fuzz_XXXXXX";

static void remove_install_folder()
{
    rmdir(install_folder);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        if (!mkdtemp(install_folder)) abort();
        atexit(remove_install_folder);
        app_path = std::string(install_folder) + "/";
        return true;
    }();
    (void)ready;
    obj_mod_struct* m = build_obs_memory("objects:fuzz.obj", data, size, 0, 0, 1);
    std::vector<float> corners;
    std::vector<int> surfaces;
    std::vector<REN_lightinfo> lights;
    obj_get_hard_triangles(m, 10, 2, -5, 30, 5, 5, 1, corners, surfaces);
    obj_get_detached_lights(m, 10, 2, -5, 30, 5, 5, 1, lights);
    obj_get_all_triangles(m, corners);
    obj_get_cockpit_triangles(m);
    return 0;
}
