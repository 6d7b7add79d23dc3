// Forest files, which the user opens: read from memory in an empty install
// folder of its own (so every texture they name is not found), and when read
// whole, written and read back, which must give the same text again. Nothing
// of a forest file may end the program.
#include "assets/forest_file.h"

#include "foundation/globals.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

static std::string whole_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

static std::string folder;

// The folder holds nothing between two inputs; it goes when the run ends.
static void remove_folder() { rmdir(folder.c_str()); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (folder.empty()) {
        char tmpl[] = "/tmp/forest_fuzz_XXXXXX";
        if (!mkdtemp(tmpl)) abort();
        folder = std::string(tmpl) + "/";
        atexit(remove_folder);
    }
    app_path = folder;
    forest_info_struct forest;
    if (!io_read_forest_data("Custom Scenery:Pack:test.for", data, size, forest)) return 0;
    if (!io_write_forest("g.for", forest)) return 0;
    forest_info_struct again;
    if (!io_read_forest("g.for", again) || !io_write_forest("h.for", again)) {
        fprintf(stderr, "a written forest file doesn't read back:\n%s\n",
                whole_file(folder + "g.for").c_str());
        abort();
    }
    if (whole_file(folder + "g.for") != whole_file(folder + "h.for")) {
        fprintf(stderr, "a forest file reads back changed:\n%s\n",
                whole_file(folder + "g.for").c_str());
        abort();
    }
    unlink((folder + "g.for").c_str());
    unlink((folder + "h.for").c_str());
    return 0;
}
