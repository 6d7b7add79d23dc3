// The fuzz targets linked into the replay program, by name; the table ends
// with a null name.
#pragma once

#include <cstddef>
#include <cstdint>

struct fuzz_target_t {
    const char* name;
    int (*entry)(const uint8_t* data, size_t size);
};

extern const fuzz_target_t fuzz_targets[];
