// Road files, which the user opens: read from memory in an empty install
// folder of its own (so every texture and object they name is not found),
// and when read whole, written and read back, which must give the same text
// again. Nothing of a road file may end the program.
#include "assets/road_def.h"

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
static void remove_folder()
{
    rmdir(folder.c_str());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (folder.empty()) {
        char tmpl[] = "/tmp/road_fuzz_XXXXXX";
        if (!mkdtemp(tmpl)) abort();
        folder = std::string(tmpl) + "/";
        atexit(remove_folder);
    }
    app_path = folder;
    RoadDef_t def;
    // Read as a file beside the copies written below, so that a name that
    // climbs folders means the same in all three.
    if (!def.ReadFromDefData(-72, 42, "roads.net", data, size)) return 0;
    const std::string g = folder + "g.net", h = folder + "h.net";
    if (!def.SaveToDef(g.c_str())) return 0;
    RoadDef_t again;
    if (!again.ReadFromDef(-72, 42, "g.net") || !again.SaveToDef(h.c_str())) {
        fprintf(stderr, "a written road file doesn't read back:\n%s\n", whole_file(g).c_str());
        abort();
    }
    if (whole_file(g) != whole_file(h)) {
        fprintf(stderr, "a road file reads back changed:\n%s\n", whole_file(g).c_str());
        abort();
    }
    unlink(g.c_str());
    unlink(h.c_str());
    return 0;
}
