// Beach, object-string, line-paint and draped-polygon files: the first byte
// picks the reader (its value modulo 4), the rest is the file. Read from
// memory in an empty install folder of its own, so every texture and object
// they name is not found. Nothing of such a file may end the program.
#include "assets/beach.h"
#include "assets/feature_defs.h"

#include "foundation/globals.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include <unistd.h>

static std::string folder;

// The folder stays empty; it goes when the run ends.
static void remove_folder()
{
    rmdir(folder.c_str());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (folder.empty()) {
        char tmpl[] = "/tmp/feature_defs_fuzz_XXXXXX";
        if (!mkdtemp(tmpl)) abort();
        folder = std::string(tmpl) + "/";
        atexit(remove_folder);
    }
    app_path = folder;
    if (size == 0) return 0;
    const unsigned char* body = data + 1;
    const size_t n = size - 1;
    switch (data[0] % 4) {
    case 0: {
        BeachDef_t def;
        LoadBeachDefData("Custom Scenery:Pack:test.bch", body, n, def);
        break;
    }
    case 1: {
        REN_obj_string_def def;
        REN_read_obj_string_data(0, 0, "Custom Scenery:Pack:test.str", body, n, def);
        break;
    }
    case 2: {
        REN_line_paint_def def;
        REN_read_line_paint_data(0, 0, "Custom Scenery:Pack:test.lin", body, n, def);
        break;
    }
    default: {
        REN_draped_poly_def def;
        REN_read_draped_poly_data(0, 0, "Custom Scenery:Pack:test.pol", body, n, def);
        break;
    }
    }
    return 0;
}
