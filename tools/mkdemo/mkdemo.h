// Generators of the demo install folder.
//
// Each generator is a function that writes its resources below the demo
// folder; it registers itself with a static MKDEMO_generator object in its
// own source file, so adding one touches no other file.
#pragma once

#include <string>

struct mkdemo_ctx {
    std::string out;  // the demo install folder, ending with '/'
    std::string data; // tools/data in the source tree, ending with '/'
};

// Returns 0 on success; on failure prints why to stderr and returns non-zero.
typedef int (*mkdemo_fn)(const mkdemo_ctx& ctx);

struct MKDEMO_generator {
    MKDEMO_generator(const char* name, mkdemo_fn fn);
};

// Helpers for generators: make every folder of a relative path below the
// demo folder, and write a whole file (folders made first).
int MKDEMO_mkdirs(const mkdemo_ctx& ctx, const std::string& rel);
int MKDEMO_write(const mkdemo_ctx& ctx, const std::string& rel, const std::string& bytes);
// Copies a file of the data folder (path rel below it) to "Resources/" + rel
// in the demo folder.
int MKDEMO_copy_data(const mkdemo_ctx& ctx, const std::string& rel);

// The exports of the airport light library and the fixed objects, lines of
// the sample objects' "library.txt" (airport_library.cpp).
std::string MKDEMO_airport_exports();
