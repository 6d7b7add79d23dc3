// Letter-case repair of install-folder paths: a path whose folders exist as
// written and whose file name differs in case, in a folder of 1000 files.
#include "foundation/globals.h"
#include "foundation/paths.h"

#include <benchmark/benchmark.h>

#include <ftw.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// Times app_full_path on a colon-separated path against a throwaway install folder. BM_CaseRepair
// builds the tree, points app_path at it, runs the timed loop and finally has nftw call
// remove_entry on each entry, contents before folders.
static int remove_entry(const char* p, const struct stat*, int, struct FTW*)
{
    return remove(p);
}

static void BM_CaseRepair(benchmark::State& state)
{
    std::string root = "/tmp/veldmark-bench-XXXXXX";
    if (!mkdtemp(&root[0])) {
        state.SkipWithError("mkdtemp failed");
        return;
    }
    // The slash is added only after mkdtemp, whose template must end in the X characters.
    root += "/";
    const std::string folder = root + "Resources/bitmaps/world/";
    mkdir((root + "Resources").c_str(), 0755);
    mkdir((root + "Resources/bitmaps").c_str(), 0755);
    mkdir(folder.c_str(), 0755);
    for (int i = 0; i < 1000; ++i)
        if (FILE* f = fopen((folder + "tex_" + std::to_string(i) + ".png").c_str(), "w")) fclose(f);
    app_path = root;
    g_case_sensitive = 1;

    for (auto _ : state) {
        // Argument 0 asks for the name exactly as created, the baseline; argument 1 asks for it in
        // upper case.
        std::string full = app_full_path(state.range(0) ? "Resources:bitmaps:world:TEX_500.PNG"
                                                        : "Resources:bitmaps:world:tex_500.png");
        benchmark::DoNotOptimize(full);
    }
    nftw(root.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}
BENCHMARK(BM_CaseRepair)->Arg(0)->Arg(1);
