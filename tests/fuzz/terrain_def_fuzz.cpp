// Terrain definition files, which scenery packages bring: read from memory
// as a file of a package in an empty install folder of its own, so that
// every image they name is not found and the file is refused with a
// warning. Nothing of a terrain file may end the program, and a refused
// file leaves the record at its defaults.
#include "scenery/terrain_def.h"

#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>

static bool at_defaults(const terrain_info_struct& t)
{
    const terrain_info_struct d;
    return t.base_tex == d.base_tex && t.composite_tex == d.composite_tex &&
           t.lit_tex == d.lit_tex && t.border_tex == d.border_tex && t.projected == d.projected &&
           t.no_alpha == d.no_alpha && t.flags == d.flags && t.base_proj == d.base_proj &&
           t.composite_proj == d.composite_proj && t.surface == d.surface;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_install_folder();
    fuzz_alerts(false);
    terrain_info_struct t;
    t.surface = 4;
    if (io_read_terrain_data("Custom Scenery/Pack/terrain/f.ter", data, size, t)) {
        fprintf(stderr, "a terrain file was taken without any image to be found\n");
        abort();
    }
    if (!at_defaults(t)) {
        fprintf(stderr, "a refused terrain file left values in the record\n");
        abort();
    }
    return 0;
}
