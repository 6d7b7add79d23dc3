// The data-file scanners over 8 MB of words and numbers, as definition files
// hold them, beside a memchr scan for line ends over the same bytes. The
// counter "x_memchr" is the scanners' speed as a fraction of memchr's, both
// timed in every iteration, so a loaded machine slows both alike.
#include "foundation/xmap.h"

#include "foundation/globals.h"

#include "side_by_side.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{

// Lines of a word, two reals, an integer and a name, like a facade's or a
// forest's statements.
std::string data_file(size_t bytes)
{
    std::string text;
    text.reserve(bytes + 64);
    char line[128];
    unsigned seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    static const char* words[] = {"WALL", "SCALE", "CENTER", "ROOF_SLOPE", "TREE", "LOD"};
    while (text.size() < bytes) {
        const unsigned a = next(), b = next(), c = next();
        snprintf(line, sizeof line, "  %s %u.%03u -%u.%06u %u tex_%u.png\n", words[a % 6], a % 1000,
                 b % 1000, b % 100, c % 1000000, c % 100000, a % 97);
        text += line;
    }
    return text;
}

void BM_scan_data_file(benchmark::State& state)
{
    const std::string text = data_file(8400000);
    const unsigned char* bytes = (const unsigned char*)text.data();
    std::vector<double> scan, lines;
    std::string word, name;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        size_t count = 0;
        for (const char *p = text.data(), *end = p + text.size(); p < end; ++count) {
            p = (const char*)memchr(p, '\n', (size_t)(end - p));
            if (!p) break;
            ++p;
        }
        benchmark::DoNotOptimize(count);
        lines.push_back(seconds_since(t0));

        t0 = std::chrono::steady_clock::now();
        xmap_class x;
        x.use_memory(bytes, text.size());
        // Each line's values go to fields of their own, as a reader files them.
        struct {
            double a;
            float b;
            int c;
        } fields;
        while (!x.at_end()) {
            x.TXT_str_scan_space(&word);
            fields.a = x.TXT_dob_scan();
            fields.b = x.TXT_flt_scan();
            fields.c = x.TXT_int_scan();
            x.TXT_str_scan_eoln(&name);
            benchmark::DoNotOptimize(fields);
        }
        const double t = seconds_since(t0);
        scan.push_back(t);
        state.SetIterationTime(t);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
    state.counters["x_memchr"] = median(lines) / median(scan);
}

// Opening a 192 KB file of the install folder and touching every page of
// its bytes, as a texture load does before it decodes; with range(0) other
// threads of the program busy meanwhile, as the rasterizer's threads are
// while the editor runs (unmapping then interrupts every one of them).
void BM_open_file(benchmark::State& state)
{
    busy_threads busy(state.range(0));
    char tmpl[] = "/tmp/veldmark-bench-XXXXXX";
    if (!mkdtemp(tmpl)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string folder = std::string(tmpl) + "/";
    const std::string text = data_file(192 * 1024);
    FILE* out = fopen((folder + "f.txt").c_str(), "wb");
    fwrite(text.data(), 1, text.size(), out);
    fclose(out);
    const std::string saved = app_path;
    app_path = folder;
    for (auto _ : state) {
        xmap_class x("f.txt");
        unsigned sum = 0;
        for (const unsigned char* p = x.begin(); p < x.end(); p += 4096)
            sum += *p;
        benchmark::DoNotOptimize(sum);
    }
    app_path = saved;
    remove((folder + "f.txt").c_str());
    rmdir(folder.c_str());
}

} // namespace

BENCHMARK(BM_open_file)->Arg(0)->Arg(3)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_scan_data_file)->UseManualTime()->Unit(benchmark::kMillisecond);
