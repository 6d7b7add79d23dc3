// Every field of an airport build record as one list of numbers, so that two
// records compare whole (NaN fields compare by their bits).
#pragma once

#include "airports/apt_build.h"

#include <cstdint>
#include <cstring>
#include <vector>

// Values pass through double, which holds floats and 32-bit ints exactly. Comparing bits is
// stricter than ==: 0.0 and -0.0 count as different.
inline void record_put(std::vector<uint64_t>& out, double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    out.push_back(bits);
}

// Each count goes in ahead of its values, so that chains cut at different places cannot look
// alike: {1, 2}, {3} ends the list with 2, 2, 1, 2, 1, 3, but {1}, {2, 3} with 2, 1, 1, 2, 2, 3.
inline void record_put_placement(std::vector<uint64_t>& out, const REN_bezier_placement& p)
{
    record_put(out, p.def_index);
    record_put(out, p.param);
    record_put(out, p.curve);
    record_put(out, (double)p.chains.size());
    for (const std::vector<float>& c : p.chains) {
        record_put(out, (double)c.size());
        for (float v : c)
            record_put(out, v);
    }
}

// The fields are listed by hand, so a difference in a field left out here goes unnoticed by the
// comparison.
inline std::vector<uint64_t> record_fields(const REN_airport_t& a)
{
    std::vector<uint64_t> out;
    record_put(out, a.large_airport);
    record_put(out, a.elevation);
    record_put(out, a.apt_index);
    record_put(out, (double)a.runways.size());
    for (const REN_runway_t& r : a.runways) {
        // The address is stored, not the runway's contents, so equal records must point to the
        // same runway object. It bypasses record_put because a double cannot hold every 64-bit
        // value exactly.
        out.push_back((uint64_t)(uintptr_t)r.rwy);
        for (const auto& c : r.corners)
            for (float v : c)
                record_put(out, v);
        for (double v : {(double)r.width, (double)r.length, (double)r.heading, (double)r.surface,
                         (double)r.level, (double)r.tiles.size()})
            record_put(out, v);
        for (const REN_runway_tile_t& t : r.tiles)
            for (double v : {(double)t.texture, (double)t.s1, (double)t.s2, (double)t.t1,
                             (double)t.t2, (double)t.length, (double)t.start, (double)t.end,
                             (double)t.marked, (double)t.wear1, (double)t.wear2})
                record_put(out, v);
    }
    record_put(out, (double)a.pavements.size());
    for (const REN_pavement_t& p : a.pavements) {
        for (const auto& c : p.corners)
            for (float v : c)
                record_put(out, v);
        for (double v : {(double)p.texture, (double)p.level, (double)p.dir_z, (double)p.dir_x,
                         (double)p.tex_scale, (double)p.surface, (double)p.blue_lights})
            record_put(out, v);
    }
    record_put(out, (double)a.curved_pavements.size());
    for (const REN_curved_pavement_t& c : a.curved_pavements) {
        record_put_placement(out, c.shape);
        for (double v :
             {(double)c.min_x, (double)c.min_z, (double)c.max_x, (double)c.max_z, (double)c.level})
            record_put(out, v);
    }
    // Looping over pointers serves both lists without copying them.
    for (const auto* list : {&a.line_paint, &a.light_strings}) {
        record_put(out, (double)list->size());
        for (const REN_bezier_placement& p : *list)
            record_put_placement(out, p);
    }
    return out;
}
