// Reading an airport data file of 30000 airports (version 850: a header, two
// runways, a start-up location, a tower, a frequency and a pavement of four
// nodes each) beside the tokenizer's line scan of the same bytes. The counter
// "x_line_scan" is the reader's speed as a fraction of the line scan's, both
// timed in every iteration, so a loaded machine slows both alike.
#include "airports/apt_file.h"

#include "airports/apt_records.h"
#include "foundation/xmap.h"

#include "side_by_side.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

std::string apt_data(int airports)
{
    std::string text = "A\n850 Version - generated for the benchmark.\n\n";
    char line[256];
    unsigned seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int i = 0; i < airports; ++i) {
        const double lat = -60.0 + (next() % 120000) / 1000.0;
        const double lon = -180.0 + (next() % 360000) / 1000.0;
        snprintf(line, sizeof line, "1 %u 1 0 K%03X Generated Field %d\n", next() % 5000,
                 (unsigned)i % 4096, i);
        text += line;
        for (int r = 0; r < 2; ++r) {
            snprintf(line, sizeof line,
                     "100 45.72 %u 1 0.25 1 2 1 %02dL %.8f %.8f 0 60 3 6 1 1 %02dR %.8f %.8f 0 0 "
                     "3 2 0 1\n",
                     1 + next() % 2, 9 + r, lat + r * 0.005, lon, 27 + r, lat + r * 0.005,
                     lon + 0.04);
            text += line;
        }
        snprintf(line, sizeof line, "15 %.8f %.8f 270.00 Ramp %d\n", lat - 0.002, lon + 0.01, i);
        text += line;
        snprintf(line, sizeof line, "14 %.8f %.8f 60 0 Tower\n", lat + 0.003, lon + 0.02);
        text += line;
        snprintf(line, sizeof line, "54 %u TOWER\n", 11800 + next() % 1000);
        text += line;
        text += "110 1 0.25 90.00 Apron\n";
        for (int n = 0; n < 4; ++n) {
            snprintf(line, sizeof line, "%d %.8f %.8f 1 102\n", n == 3 ? 113 : 111,
                     lat - 0.001 * (n / 2), lon + 0.001 * (n % 2));
            text += line;
        }
    }
    return text + "99\n";
}

void BM_read_apt_file(benchmark::State& state)
{
    const std::string text = apt_data(30000);
    const unsigned char* bytes = (const unsigned char*)text.data();
    std::vector<double> reads, lines;
    std::string rest;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        xmap_class x;
        x.use_memory(bytes, text.size());
        size_t count = 0;
        while (!x.at_end()) {
            x.TXT_str_scan_eoln(&rest);
            ++count;
        }
        benchmark::DoNotOptimize(count);
        lines.push_back(seconds_since(t0));

        t0 = std::chrono::steady_clock::now();
        IO_apt_from_memory(bytes, text.size(), 0, "bench/apt.dat");
        benchmark::DoNotOptimize(vec_apt.data());
        const double t = seconds_since(t0);
        reads.push_back(t);
        state.SetIterationTime(t);
    }
    if (vec_apt.size() != 30000) state.SkipWithError("the file did not read whole");
    vec_apt.clear();
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
    state.counters["x_line_scan"] = median(lines) / median(reads);
}

} // namespace

BENCHMARK(BM_read_apt_file)->UseManualTime()->Unit(benchmark::kMillisecond);
