// What several benchmarks set up alike: an offscreen window with a GL context
// on the software renderer, with the program's tables and GL extensions
// ready; a frame timed beside a frame that only clears and presents; a file
// read whole, the plain read a loader is timed beside; and a loaded degree
// freed with its display groups.
#pragma once

#include "gfx/extensions.h"
#include "gfx/gl_state.h"
#include "platform/install.h"
#include "platform/sdl_window.h"
#include "ui/interface_space.h"

#include "side_by_side.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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

inline void bench_present()
{
    OGL_sbuf();
    glFinish();
}

// Times `frame` and, beside it in every iteration, a clear-and-swap; the
// counter "x_clear" is the ratio of their medians, so a machine that other
// work slows down slows both alike.
template <class F> void time_beside_clear(benchmark::State& state, F frame)
{
    time_beside(
        state,
        [] {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            bench_present();
        },
        [&frame] {
            frame();
            bench_present();
        },
        "x_clear");
}

// A clear-and-swap alone.
inline void bench_clear_and_swap(benchmark::State& state)
{
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        bench_present();
    }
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
