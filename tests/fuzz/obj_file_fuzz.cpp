// Fuzz target of the object file readers: the bytes are an object file of
// any version. Each input is read again into the same cached model. The
// install folder is an empty temporary folder, so texture names are looked
// up and never found.

#include "assets/obj_model.h"

#include "foundation/globals.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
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
    build_obs_memory("objects:fuzz.obj", data, size, 0, 0, 1);
    return 0;
}
