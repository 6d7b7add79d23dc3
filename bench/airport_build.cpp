// Building a large generated airport whole over the demo's sample tile (34,
// -118): four long lit runways with an approach light system at each end, a
// few hundred Bezier pavements with painted lines and light strings and a
// few hundred signs. Each iteration deflates and inflates the airport's cell
// through its group: the build record, the layers found or made, every
// layer's ground parts and signs, and the lights through the light extruder.
// Beside it, the sample tile read into a fresh degree; "x_tile_load" is the
// ratio of the two. The program's world is started as main starts it, on
// Mesa's software renderer through an offscreen window.
#include "airports/apt_file.h"
#include "airports/apt_inflate.h"
#include "airports/apt_records.h"
#include "engine/bkgndtask.h"
#include "engine/degree.h"
#include "engine/inflatable_group.h"
#include "engine/region.h"

#include "bench_support.h"
#include "demo_program.h"
#include "sample_tile.h"
#include "unfinished_degree.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace
{

// The generated airport's cell of the sample tile: no demo airport lies in
// it.
const int cell_i = 3, cell_j = 1;
const double centre_lat = 34.62, centre_lon = -117.12;
const int runway_count = 4;
const int pavement_count = 300;
const int sign_count = 300;

std::string large_airport()
{
    std::string text = "A\n850 Version - generated for the benchmark.\n\n"
                       "1 1000 1 0 KBIG Generated Large Airport\n";
    char line[256];
    for (int r = 0; r < runway_count; ++r) {
        // 3.7 km long, 60 m wide, lit, approach lights 1..8 at the ends.
        const double lat = centre_lat - 0.012 + 0.008 * r;
        std::snprintf(line, sizeof line,
                      "100 60.00 1 1 0.25 1 2 1 %02dL %.8f %.8f 0 100 3 %d 1 1 "
                      "%02dR %.8f %.8f 0 100 3 %d 1 1\n",
                      9, lat, centre_lon - 0.02, 1 + 2 * r, 27, lat, centre_lon + 0.02, 2 + 2 * r);
        text += line;
    }
    for (int p = 0; p < pavement_count; ++p) {
        // A square of about 50 m with one curved side, lined and lit all round.
        const double lat = centre_lat - 0.02 + 0.0008 * (p / 30);
        const double lon = centre_lon - 0.03 + 0.002 * (p % 30);
        std::snprintf(line, sizeof line, "110 1 0.25 0.00 Pavement %d\n", p);
        text += line;
        std::snprintf(line, sizeof line, "111 %.8f %.8f 1 102\n", lat, lon);
        text += line;
        std::snprintf(line, sizeof line, "112 %.8f %.8f %.8f %.8f 1 102\n", lat, lon + 0.0005,
                      lat + 0.0001, lon + 0.0006);
        text += line;
        std::snprintf(line, sizeof line, "111 %.8f %.8f 1 102\n", lat + 0.0004, lon + 0.0005);
        text += line;
        std::snprintf(line, sizeof line, "113 %.8f %.8f 1 102\n", lat + 0.0004, lon);
        text += line;
    }
    for (int s = 0; s < sign_count; ++s) {
        std::snprintf(line, sizeof line, "20 %.8f %.8f %.2f 0 2 {@Y}A%d{@R}09L-27R\n",
                      centre_lat + 0.015 + 0.0002 * (s / 20), centre_lon - 0.02 + 0.002 * (s % 20),
                      (double)(s * 7 % 360), s % 10);
        text += line;
    }
    return text + "99\n";
}

REN_degree* sample = nullptr;
REN_inflatablegroup* group = nullptr;

bool ready()
{
    static int state = 0;
    if (state) return state == 1;
    state = 2;
    if (!bench_start_world()) return false;
    for (REN_degree* d : master_region.degrees)
        if (d->lat == sample_tile_lat && d->lon == sample_tile_lon) sample = d;
    if (!sample) return false;
    const std::string text = large_airport();
    const size_t before = vec_apt.size();
    IO_apt_from_memory((const unsigned char*)text.data(), text.size(), 2, "bench/apt.dat");
    if (vec_apt.size() != before + 1) return false;
    apt_long_hash.emplace((float)vec_apt.back().get_lon(), (int)before);
    group =
        new REN_inflatablegroup("bench airports", apt_cells_per_side, apt_inflate_distance, sample);
    group->add_layer(nullptr, 0);
    REN_inflatable_airports* cell = new REN_inflatable_airports(sample, cell_i, cell_j);
    if (cell->apt_indexes.size() != 1) return false;
    group->add_inflatable(cell_i, cell_j, cell);
    sample->groups.push_back(group); // the tile owns it from here on
    state = 1;
    return true;
}

void BM_BuildLargeAirport(benchmark::State& state)
{
    if (!ready()) {
        state.SkipWithError("no world, or the generated airport did not read");
        return;
    }
    time_beside(
        state,
        [] {
            REN_degree* d = new REN_degree;
            d->lat = sample_tile_lat;
            d->lon = sample_tile_lon;
            sample_tile_read(d);
            free_unfinished_degree(d);
        },
        [] {
            group->deflate_subgroup(cell_i, cell_j);
            group->inflate_subgroup(cell_i, cell_j);
            while (REN_bkgndtask::get_queue_depth() > 0)
                REN_bkgndtask::do_opengl_work();
        },
        "x_tile_load");
    state.counters["layers"] = (double)group->layers.size();
    state.counters["patches"] = (double)group->cell(cell_i, cell_j)->patches.size();
    state.counters["placements"] = (double)group->cell(cell_i, cell_j)->objects.size();
}

} // namespace

BENCHMARK(BM_BuildLargeAirport)->UseManualTime()->Unit(benchmark::kMillisecond);
