// Forest files, which the user opens: read from memory as a forest of the
// demo's sample forest package in a copy of the demo install folder (so the
// texture it names may be found), and when read whole, a forest the writer
// takes (what the reader takes, the writer writes), written and read back twice, which must give
// the same forest again (to the six decimals the file keeps: a rectangle is stored as its edges, so
// a width written again may differ in its last float bit) and the written text again, byte for
// byte; then saved into other folders, where it
// must name the same picture or be refused for want of a name. What was read is
// built over a square of 600 m, as a tile's cell would. Nothing of a forest
// file may end the program.
#include "assets/forest_build.h"
#include "assets/forest_file.h"
#include "assets/receivers.h"
#include "fuzz_support.h"

#include "foundation/globals.h"
#include "foundation/paths.h"
#include "gfx/texture_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

static std::string whole_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Equal to what "%f" keeps, and to a float's own precision.
static bool close(double a, double b)
{
    const double scale = std::max(std::fabs(a), std::fabs(b));
    return a == b || std::fabs(a - b) <= 2e-6 + 2e-6 * scale;
}

static bool same_forest(const forest_info_struct& a, const forest_info_struct& b)
{
    if (!close(a.lod, b.lod) || !close(a.spacing_x, b.spacing_x) ||
        !close(a.spacing_z, b.spacing_z) || !close(a.random_x, b.random_x) ||
        !close(a.random_z, b.random_z) || a.layers.size() != b.layers.size())
        return false;
    for (size_t i = 0; i < a.layers.size(); ++i) {
        const auto& ta = a.layers[i].trees;
        const auto& tb = b.layers[i].trees;
        if (ta.size() != tb.size()) return false;
        for (size_t k = 0; k < ta.size(); ++k) {
            const tree_info_struct& x = ta[k];
            const tree_info_struct& y = tb[k];
            // The trunk is kept as a fraction of the width, and the width is
            // the difference of two edges: its rounding grows with the edges
            // and the fraction.
            // The product of a trunk at the float range's end and its width
            // may lie past it.
            const double edge = std::max({1.0f, std::fabs(x.s1), std::fabs(x.s2)});
            const double trunk_x = (double)x.sc * (x.s2 - x.s1),
                         trunk_y = (double)y.sc * (y.s2 - y.s1);
            const bool trunk_kept = close(trunk_x, trunk_y) ||
                                    std::fabs(trunk_x - trunk_y) <= 2e-6 * edge * std::fabs(x.sc);
            if (!close(x.s1, y.s1) || !close(x.s2, y.s2) || !close(x.t1, y.t1) ||
                !close(x.t2, y.t2) || !trunk_kept || !close(x.percent, y.percent) ||
                !close(x.min_h, y.min_h) || !close(x.max_h, y.max_h) || x.quads != y.quads ||
                x.comment != y.comment)
                return false;
        }
    }
    return true;
}

static std::string folder; // the copy of the demo install folder
// The sample forest's package, where the inputs and the files written lie.
static const std::string pack = "Resources:default scenery:Sample Forest:";
static const std::string pack_dir = "Resources/default scenery/Sample Forest/";

// The folders the forest is saved into besides its own: a subfolder, the
// folder above (from which the demo's picture can't be named: its folder's
// name holds a blank) and another package.
static const char* const others[] = {
    "Resources/default scenery/Sample Forest/fuzz_sub/",
    "Resources/default scenery/",
    "Custom Scenery/Sample Tile/",
};

// The picture of a texture slot, in its normal form; "" for none.
static std::string picture(int slot)
{
    if (slot <= 0 || (size_t)slot >= tman.refs.size()) return std::string();
    return normal_path(tman.refs[(size_t)slot].path);
}

// Takes the trees and keeps nothing.
class null_patch : public REN_extrude_patch
{
  public:
    void extrude_patch(int, int, float*, float*, float*, float*, float*, int, float, float) override
    {
    }
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    folder = fuzz_demo_folder();
    if (!fuzz_gl_context()) abort();
    fuzz_alerts(false);
    mkdir((folder + pack_dir + "fuzz_sub").c_str(), 0700);
    // The demo's picture in a subfolder too, for forests that name it there.
    mkdir((folder + pack_dir + "tex").c_str(), 0700);
    std::ofstream(folder + pack_dir + "tex/t2.png", std::ios::binary)
        << whole_file(folder + pack_dir + "trees.png");
    forest_info_struct forest;
    if (!io_read_forest_data(pack + "fuzz.for", data, size, forest)) return 0;
    null_patch trees;
    const std::vector<std::vector<float>> square = {{0, 0, 0, 600, 0, 0, 600, 0, 600, 0, 0, 600}};
    extrude_forest(forest, square, 1, 0, 0, 600, 600, &trees);
    const std::string unwritable = io_forest_unwritable(forest);
    if (!unwritable.empty()) {
        fprintf(stderr, "a forest file that reads can't be written: %s\n", unwritable.c_str());
        abort();
    }
    if (!io_write_forest(pack + "g.for", forest)) return 0;
    forest_info_struct again, third;
    if (!io_read_forest(pack + "g.for", again) || !io_write_forest(pack + "h.for", again) ||
        !io_read_forest(pack + "h.for", third)) {
        fprintf(stderr, "a written forest file doesn't read back:\n%s\n",
                whole_file(folder + pack_dir + "g.for").c_str());
        abort();
    }
    if (!same_forest(again, third)) {
        fprintf(stderr, "a forest file reads back changed:\n%s\n",
                whole_file(folder + pack_dir + "g.for").c_str());
        abort();
    }
    // Saved unedited in its own folder, a written file is written again byte for byte.
    if (whole_file(folder + pack_dir + "g.for") != whole_file(folder + pack_dir + "h.for")) {
        fprintf(stderr, "a forest file saved unedited changes:\n%s\nto\n%s\n",
                whole_file(folder + pack_dir + "g.for").c_str(),
                whole_file(folder + pack_dir + "h.for").c_str());
        abort();
    }
    unlink((folder + pack_dir + "g.for").c_str());
    unlink((folder + pack_dir + "h.for").c_str());

    // Saved into other folders, the file names the same picture from there,
    // or is refused for want of a name (nothing else: the same forest was
    // written above); read back, it writes the same text there again.
    for (const char* other : others) {
        const std::string g = std::string(other) + "fuzz_g.for",
                          h = std::string(other) + "fuzz_h.for";
        std::string why;
        if (!io_write_forest(g, again, &why)) {
            if (why.find(" from there") == std::string::npos) {
                fprintf(stderr, "a forest file is refused in %s: %s\n", other, why.c_str());
                abort();
            }
            if (access((folder + g).c_str(), F_OK) == 0) {
                fprintf(stderr, "a refused forest file is written in %s\n", other);
                abort();
            }
            continue;
        }
        forest_info_struct back;
        if (!io_read_forest(g, back) || !same_forest(again, back) ||
            picture(back.texture) != picture(again.texture) || !io_write_forest(h, back) ||
            whole_file(folder + g) != whole_file(folder + h)) {
            fprintf(stderr, "a forest file saved in %s doesn't read back the same:\n%s\n", other,
                    whole_file(folder + g).c_str());
            abort();
        }
        unlink((folder + g).c_str());
        unlink((folder + h).c_str());
    }
    return 0;
}
