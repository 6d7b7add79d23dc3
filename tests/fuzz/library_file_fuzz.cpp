// Scenery library files ("library.txt"): the bytes are the library of one
// package, read from memory in an install folder of its own whose package
// holds one region picture, "world.png" (360 x 180), for REGION_BITMAP lines
// to name. Every look-up form then runs over what was read, and every form
// that hands the files to a user, with a user that refuses the package's
// files and an install package that exports every path as well (its own
// file taken in their place, the refusal reported). Nothing of a library
// file may end the program.
#include "fuzz_support.h"

#include "gfx/image_io.h"
#include "packages/scenery_packages.h"

#include <cstdint>
#include <cstdio>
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
    scenery_packages = {"Custom Scenery/Pack/", "Resources/default scenery/Own/"};
    package_problems = {0, 0};
    package_is_custom = {1, 0};
    DSF_ReadLibrary(0, "Custom Scenery/Pack/library.txt", data, size);
    std::vector<std::string> names;
    for (const auto& chain : dsf_library)
        names.push_back(chain.first);
    for (const std::string& name : names) {
        auto* own = new lib_entry;
        own->package = 1;
        own->weight_and_kind = lib_word_export;
        own->path = "own.obj";
        DSF_RegisterEntry(name, own);
    }
    // The install's own files are taken, the package's refused.
    const auto install_only = [](const std::string& f) { return f.rfind("Resources/", 0) == 0; };
    const auto install_only_weighted = [&](const std::string& f, uint64_t) {
        return install_only(f);
    };

    weighted_list<std::string> files;
    for (const auto& chain : dsf_library) {
        std::string path = chain.first;
        DSF_LookupLibraryResource(10, 40, path, 12345);
        path = chain.first;
        DSF_LookupLibraryResourceAnywhere(path, 7);
        DSF_LookupLibraryResourceMultiple(-180, -90, chain.first, files);
        DSF_LookupLibraryResourceAnywhereMultiple(chain.first, files);
        if (DSF_UseLibraryResource(10, 40, chain.first, 12345, "Refused", install_only) < 0 ||
            DSF_UseLibraryResourceAnywhere(chain.first, "Refused", install_only) < 0) {
            fprintf(stderr, "the install's own file was not taken for %s\n", chain.first.c_str());
            abort();
        }
        std::vector<std::string> refused;
        DSF_UseLibraryResourceAnywhereMultiple(chain.first, "Refused", install_only_weighted,
                                               &refused);
        if (!refused.empty()) {
            fprintf(stderr, "the install's own file was not taken for %s\n", chain.first.c_str());
            abort();
        }
    }
    DSF_ClearLibrary();
    return 0;
}
