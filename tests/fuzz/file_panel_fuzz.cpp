// Fuzz target of the file panel's listing and its folder pop-up, which show
// folder names from the disk. The bytes are folder names, one a line, each
// made inside the one before in a private install folder ('/' and NUL, which
// no name holds, are left out). The panel's way down is played: the working
// folder is listed, its pop-up's items built and handed to the choice field
// on an offscreen GL context, and the folder of the next name entered (the
// first folder listed once the names run out), past the pop-up's room. The
// pop-up holds no empty item and no more than the panel has room for.

#include "foundation/file_list.h"
#include "foundation/globals.h"
#include "fuzz_support.h"
#include "ui/file_panel.h"
#include "ui/lists.h"

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& root = fuzz_install_folder();
    if (!fuzz_gl_context()) abort();
    fuzz_alerts(false);

    std::vector<std::string> names(1);
    for (size_t i = 0; i < size; ++i) {
        const char c = (char)data[i];
        if (c == '\n')
            names.emplace_back();
        else if (c != '/' && c != 0)
            names.back() += c;
    }
    std::vector<std::string> made;
    std::string folder = root;
    for (const std::string& n : names) {
        if (n.empty() || n == "." || n == ".." || n.size() > 255) continue;
        folder += n + "/";
        if (mkdir(folder.c_str(), 0755) != 0) break;
        made.push_back(n);
    }

    wrk_path.clear();
    size_t next = 0;
    // Deep enough to walk past the pop-up's room.
    for (int step = 0; step < BTN_folder_popup_max + 8; ++step) {
        const int n = opensave_getitems(0);
        std::vector<std::string> prefixes;
        const std::string items = BTN_folder_popup(wrk_path, &prefixes);
        // Every item readable, and no more of them than stand in the panel.
        if (prefixes.size() > (size_t)BTN_folder_popup_max) abort();
        if (items.find("--") != std::string::npos || items.back() == '-') abort();
        int level = (int)prefixes.size() - 1;
        BTN_textlist(170.5f, 438, &level, items, "");
        int enter = -1;
        for (int i = 0; i < n; ++i) {
            if (g_file_type[i] != file_type_folder) continue;
            if (enter < 0) enter = i;
            if (next < made.size() && g_file[i] == made[next]) {
                enter = i;
                break;
            }
        }
        if (enter < 0) break;
        ++next;
        wrk_path += g_file[enter] + "/";
    }
    wrk_path.clear();
    return 0;
}
