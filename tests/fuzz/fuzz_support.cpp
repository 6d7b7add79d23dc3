/*
 * Gives fuzz targets a disposable install folder, a GL context and alert hooks that turn a fatal
 * alert into an abort or an exception. The two folder functions both set app_path, so the one
 * called last decides where the program reads. fuzz_write always writes below the scratch folder,
 * so fuzz_install_folder must run first. Folders and context are made on first use and kept for
 * later inputs.
 */
#include "fuzz_support.h"

#include "foundation/alert.h"
#include "foundation/globals.h"
#include "gfx/extensions.h"
#include "packages/scenery_packages.h"
#include "platform/sdl_window.h"

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

static std::string fuzz_folder;
static std::string fuzz_demo; // the copy of the demo install folder
static bool fuzz_fatal_ok = false;
static std::string fuzz_last_alert; // shown when a fatal alert is a finding

static int remove_entry(const char* path, const struct stat*, int, struct FTW*)
{
    // The result is ignored because a nonzero return would stop the walk and leave the remaining
    // entries.
    remove(path);
    return 0;
}

static void remove_tree(const std::string& path, bool keep_top)
{
    // FTW_DEPTH visits contents before their folder, which remove needs empty; FTW_PHYS removes a
    // symbolic link itself without following it.
    nftw(path.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
    if (keep_top) mkdir(path.c_str(), 0700);
}

static void remove_folder_at_exit()
{
    if (!fuzz_folder.empty()) remove_tree(fuzz_folder, false);
    if (!fuzz_demo.empty()) remove_tree(fuzz_demo, false);
}

static std::string make_temp_folder()
{
    // The static initializer registers the handler once, though both folders are made here.
    static bool cleanup = atexit(remove_folder_at_exit) == 0;
    (void)cleanup;
    const char* tmp = getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/veldmark-fuzz-XXXXXX";
    if (!mkdtemp(&templ[0])) abort();
    return templ + "/";
}

const std::string& fuzz_demo_folder()
{
    if (fuzz_demo.empty()) {
        fuzz_demo = make_temp_folder();
        std::error_code err;
        std::filesystem::copy(VELDMARK_DEMO_DIR, fuzz_demo,
                              std::filesystem::copy_options::recursive, err);
        if (err) {
            fprintf(stderr, "the demo install folder %s can't be copied: %s\n", VELDMARK_DEMO_DIR,
                    err.message().c_str());
            abort();
        }
    }
    // Set on each call, since fuzz_install_folder may have pointed it elsewhere.
    app_path = fuzz_demo;
    DSF_ScanSceneryFolder();
    return fuzz_demo;
}

bool fuzz_gl_context()
{
    // A failure is kept too: later calls return false without another try.
    static const bool made = [] {
        // The final 0 keeps a driver already set in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (!PLAT_init()) return false;
        void* window = nullptr;
        void* context = nullptr;
        if (!PLAT_window_open("fuzz", 0, 0, 64, 64, 1, PLAT_gl_request(), 0, &window, &context))
            return false;
        glExt.init_extensions();
        return true;
    }();
    return made;
}

const std::string& fuzz_install_folder()
{
    if (fuzz_folder.empty()) {
        fuzz_folder = make_temp_folder();
    } else {
        remove_tree(fuzz_folder, true);
    }
    app_path = fuzz_folder;
    return fuzz_folder;
}

void fuzz_write(const std::string& rel, const uint8_t* data, size_t size)
{
    std::string path = fuzz_folder + rel;
    // For "a/b/c.txt" this makes "a", then "a/b"; mkdir failing on an existing folder is harmless.
    for (size_t i = fuzz_folder.size(); i < path.size(); ++i)
        if (path[i] == '/') mkdir(path.substr(0, i).c_str(), 0700);
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) abort();
    if (size && fwrite(data, 1, size, f) != size) abort();
    fclose(f);
}

void fuzz_alerts(bool fatal_allowed)
{
    fuzz_fatal_ok = fatal_allowed;
    // Keeps the text for finishup, which receives only a number.
    MACIBM_hooks.message_box = [](const std::string& text) {
        fuzz_last_alert = text;
        return true;
    };
    MACIBM_hooks.finishup = [](int) {
        if (!fuzz_fatal_ok) {
            fprintf(stderr, "fatal alert on outside data: %s\n", fuzz_last_alert.c_str());
            abort();
        }
        // Unwinds out of the reader to fuzz_catch_fatal, so code after the alert doesn't run.
        throw fuzz_fatal_alert();
    };
}

#ifdef VELDMARK_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// What a target makes once per process (a copy of the demo install folder,
// the GL context, the packages read) is made by an empty input here, before
// the fuzzer times any input, so that the first input is timed alone.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static const uint8_t none = 0;
    LLVMFuzzerTestOneInput(&none, 0);
    return 0;
}
#endif
