// Scenery library files ("library.txt"): the bytes are the library of one
// package, read from memory in an install folder of its own whose package
// holds one region picture, "world.png" (360 x 180), for REGION_BITMAP lines
// to name. Every look-up form then runs over what was read. Nothing of a
// library file may end the program.
#include "fuzz_support.h"

#include "gfx/image_io.h"
#include "packages/scenery_packages.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::string world;
    if (world.empty()) {
        std::vector<unsigned char> px(360 * 180 * 3, 0);
        for (size_t i = 0; i < px.size(); i += 7)
            px[i] = 255;
        if (!IMG_write_png(px.data(), 360, 180, 3, &world)) abort();
    }
    fuzz_install_folder();
    fuzz_alerts(false);
    fuzz_write("Custom Scenery/Pack/world.png", (const uint8_t*)world.data(), world.size());

    DSF_ClearLibrary();
    scenery_packages = {"Custom Scenery/Pack/"};
    package_problems = {0};
    package_is_custom = {1};
    DSF_ReadLibrary(0, "Custom Scenery/Pack/library.txt", data, size);

    weighted_list<std::string> files;
    for (const auto& chain : dsf_library) {
        std::string path = chain.first;
        DSF_LookupLibraryResource(10, 40, path, 12345);
        path = chain.first;
        DSF_LookupLibraryResourceAnywhere(path, 7);
        DSF_LookupLibraryResourceMultiple(-180, -90, chain.first, files);
        DSF_LookupLibraryResourceAnywhereMultiple(chain.first, files);
    }
    DSF_ClearLibrary();
    return 0;
}
