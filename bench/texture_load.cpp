// PNG texture loading: the texture loader's PNG reader (mapped file, channel
// choice, power-of-two layout into the scratch buffer) beside a plain libpng
// decode of the same files, in the same run, and both side by side in one
// benchmark that reports their ratio.
//
// The files are made at start-up in a temporary install folder: textures of
// the usual sizes, RGB and RGBA, with noisy content so that they compress
// like real ones.

#include "foundation/globals.h"
#include "foundation/window_state.h"
#include "gfx/image_io.h"
#include "gfx/texture_manager.h"
#include "platform/install.h"

#include "side_by_side.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <unistd.h>

namespace
{

struct bench_file_t {
    int size;
    int bytes;
    std::string name;
};

const bench_file_t kFiles[] = {
    {256, 3, "tex256_rgb.png"},
    {512, 4, "tex512_rgba.png"},
    {1024, 3, "tex1024_rgb.png"},
    {1024, 4, "tex1024_rgba.png"},
};

std::string bench_folder;

void remove_folder()
{
    for (const bench_file_t& f : kFiles)
        remove((bench_folder + f.name).c_str());
    rmdir(bench_folder.c_str());
}

// Makes the install folder with the files once.
const std::string& folder()
{
    if (!bench_folder.empty()) return bench_folder;
    char tmpl[] = "/tmp/veldmark-bench-XXXXXX";
    if (!mkdtemp(tmpl)) abort();
    bench_folder = std::string(tmpl) + "/";
    unsigned seed = 12345;
    for (const bench_file_t& f : kFiles) {
        std::vector<unsigned char> px((size_t)f.size * f.size * f.bytes);
        for (int y = 0; y < f.size; ++y)
            for (int x = 0; x < f.size; ++x)
                for (int c = 0; c < f.bytes; ++c) {
                    seed = seed * 1103515245u + 12345u;
                    int noise = (int)((seed >> 16) & 31);
                    px[((size_t)y * f.size + x) * f.bytes + c] =
                        (unsigned char)((x * (c + 1) + y * 2 + noise) & 0xff);
                }
        std::string data;
        if (!IMG_write_png(px.data(), f.size, f.size, f.bytes, &data)) abort();
        FILE* out = fopen((bench_folder + f.name).c_str(), "wb");
        if (!out) abort();
        fwrite(data.data(), 1, data.size(), out);
        fclose(out);
    }
    atexit(remove_folder);
    return bench_folder;
}

void BM_loader_png(benchmark::State& state)
{
    const bench_file_t& f = kFiles[state.range(0)];
    app_path = folder();
    MACIBM_init_tables(); // the scratch buffer
    mnw.tex_res = 5;
    auto load = [&]() {
        unsigned char bytes = (unsigned char)f.bytes;
        int iw, ih, tw, th;
        return load_png_into_scratch(f.name, 3387, tex_type_texture, f.bytes == 4 ? 2 : 1, bytes, 0,
                                     &iw, &ih, &tw, &th);
    };
    load(); // the first touch of the scratch buffers is not the loader's time
    for (auto _ : state) {
        if (!load()) state.SkipWithError("not read");
        benchmark::DoNotOptimize(scratch_array_temp[0]);
    }
    state.SetLabel(f.name);
}

// libpng alone: the file read through stdio, rows decoded into one buffer.
// Holds nothing with a destructor across libpng's recovery point.
int plain_decode(const char* path, png_bytep* rows)
{
    FILE* in = fopen(path, "rb");
    if (!in) return 0;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        fclose(in);
        return 0;
    }
    png_init_io(png, in);
    png_read_info(png, info);
    png_read_update_info(png, info);
    png_read_image(png, rows);
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(in);
    return 1;
}

void BM_plain_libpng(benchmark::State& state)
{
    const bench_file_t& f = kFiles[state.range(0)];
    std::string path = folder() + f.name;
    std::vector<unsigned char> out((size_t)f.size * f.size * 4);
    std::vector<png_bytep> rows((size_t)f.size);
    for (int y = 0; y < f.size; ++y)
        rows[y] = out.data() + (size_t)y * f.size * f.bytes;
    for (auto _ : state) {
        if (!plain_decode(path.c_str(), rows.data())) state.SkipWithError("libpng failed");
        benchmark::DoNotOptimize(out[0]);
    }
    state.SetLabel(f.name);
}

// The loader and the plain decode of the same file in every iteration; the
// counter "x_libpng" is the ratio of their medians, so a loaded machine
// slows both alike. range(1) other threads of the program are busy
// meanwhile, as the rasterizer's threads are while the editor runs.
void BM_loader_beside_libpng(benchmark::State& state)
{
    const bench_file_t& f = kFiles[state.range(0)];
    busy_threads busy(state.range(1));
    app_path = folder();
    MACIBM_init_tables();
    mnw.tex_res = 5;
    const std::string path = folder() + f.name;
    std::vector<unsigned char> out((size_t)f.size * f.size * 4);
    std::vector<png_bytep> rows((size_t)f.size);
    for (int y = 0; y < f.size; ++y)
        rows[y] = out.data() + (size_t)y * f.size * f.bytes;
    auto load = [&]() {
        unsigned char bytes = (unsigned char)f.bytes;
        int iw, ih, tw, th;
        return load_png_into_scratch(f.name, 3387, tex_type_texture, f.bytes == 4 ? 2 : 1, bytes, 0,
                                     &iw, &ih, &tw, &th);
    };
    load();
    std::vector<double> loader, plain;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        if (!plain_decode(path.c_str(), rows.data())) state.SkipWithError("libpng failed");
        plain.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        t0 = std::chrono::steady_clock::now();
        if (!load()) state.SkipWithError("not read");
        const double t =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        loader.push_back(t);
        state.SetIterationTime(t);
        benchmark::DoNotOptimize(scratch_array_temp[0]);
        benchmark::DoNotOptimize(out[0]);
    }
    state.counters["x_libpng"] = median(loader) / median(plain);
    state.SetLabel(f.name);
}

} // namespace

BENCHMARK(BM_loader_beside_libpng)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 3}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_loader_png)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_plain_libpng)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
