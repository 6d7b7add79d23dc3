// Small DSF tiles composed with the writer, and a client that records every
// callback of the reader as one line.
#pragma once

#include "scenery/dsf_read.h"

#include <cstdint>
#include <string>
#include <vector>

// A point pool: raw values (interleaved, point after point) and the scale
// and offset pairs of its scaling atom. Without pairs every plane gets
// scale 0, which delivers the raw values.
struct TestPool {
    int planes = 0;
    std::vector<uint32_t> values;
    std::vector<float> pairs;
    bool scaled = true; // write the scaling atom at all
};

struct TestTile {
    std::vector<std::string> props = {"sim/west", "-118"};
    std::vector<std::string> tert = {"t0"}, objt = {"o0"}, poly = {"p0"}, netw = {"n0"};
    std::vector<TestPool> pools16, pools32;
    std::string cmds;
    std::string omit;       // one of the nine required atoms to leave out, by its letters
    std::string geod_extra; // raw bytes appended to the geodata atom's contents
    int32_t version = 1;
};

// The whole file image of a tile.
std::string dsf_tile_image(const TestTile& tile);

// Reads an image (copied into a buffer of exactly its size) and records the
// callbacks, one line each, and the lines printed on standard output.
struct DsfRecord {
    int code = -1;
    std::vector<std::string> calls;
    std::string printed;
};
DsfRecord dsf_record(const std::string& image, const int* passes = nullptr,
                     int cancel_after_pass = -1);

// The recording client's callbacks, for other callers of the reader.
DSFCallbacks_t dsf_recording_callbacks();
struct DsfRecorder {
    std::vector<std::string> calls;
    int cancel_after_pass = -1;
};

// Command bytes.
std::string op(int code);
std::string u8(int v);
std::string u16(unsigned v);
std::string u32(uint32_t v);
