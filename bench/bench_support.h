// What several benchmarks set up alike: an offscreen window with a GL context
// on the software renderer, with the program's tables and GL extensions
// ready; and a file read whole, the plain read a loader is timed beside.
#pragma once

#include "gfx/extensions.h"
#include "gfx/gl_state.h"
#include "platform/install.h"
#include "platform/sdl_window.h"

#include <cstdio>
#include <cstdlib>
#include <string>

inline bool bench_gl_window(const char* title, int width, int height)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    if (!PLAT_init()) return false;
    void *window = nullptr, *context = nullptr;
    if (!PLAT_window_open(title, 0, 0, width, height, 1, PLAT_gl_request(), 0, &window, &context))
        return false;
    MACIBM_init_tables();
    glExt.init_extensions();
    OGL_forget_state();
    return true;
}

inline std::string bench_read_file(const std::string& path)
{
    std::string out;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return out;
    char buf[1 << 16];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    fclose(f);
    return out;
}
