// Facade files, which the user opens: read, and when read whole, written
// and read back, which must give the same text again. Nothing of a facade
// file may end the program.

#include "assets/facade_file.h"
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

static std::string whole_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& dir = fuzz_install_folder();
    fuzz_alerts(false);
    fuzz_write("f.fac", data, size);
    FacadeObj_t fac;
    if (!ReadFacadeObjFile("f.fac", fac)) return 0;
    if (!SaveFacadeObjFile("g.fac", fac)) return 0;
    FacadeObj_t again;
    if (!ReadFacadeObjFile("g.fac", again) || !SaveFacadeObjFile("h.fac", again)) {
        fprintf(stderr, "a written facade file doesn't read back:\n%s\n",
                whole_file(dir + "g.fac").c_str());
        abort();
    }
    if (whole_file(dir + "g.fac") != whole_file(dir + "h.fac")) {
        fprintf(stderr, "a facade file reads back changed:\n%s\n",
                whole_file(dir + "g.fac").c_str());
        abort();
    }
    return 0;
}
