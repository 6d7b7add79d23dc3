#include "fuzz_support.h"

#include "foundation/alert.h"
#include "foundation/globals.h"

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

static std::string fuzz_folder;
static bool fuzz_fatal_ok = false;
static std::string fuzz_last_alert; // shown when a fatal alert is a finding

static int remove_entry(const char* path, const struct stat*, int, struct FTW*)
{
    remove(path);
    return 0;
}

static void remove_tree(const std::string& path, bool keep_top)
{
    nftw(path.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
    if (keep_top) mkdir(path.c_str(), 0700);
}

static void remove_folder_at_exit()
{
    if (!fuzz_folder.empty()) remove_tree(fuzz_folder, false);
}

const std::string& fuzz_install_folder()
{
    if (fuzz_folder.empty()) {
        const char* tmp = getenv("TMPDIR");
        std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/veldmark-fuzz-XXXXXX";
        if (!mkdtemp(&templ[0])) abort();
        fuzz_folder = templ + "/";
        atexit(remove_folder_at_exit);
    } else {
        remove_tree(fuzz_folder, true);
    }
    app_path = fuzz_folder;
    return fuzz_folder;
}

void fuzz_write(const std::string& rel, const uint8_t* data, size_t size)
{
    std::string path = fuzz_folder + rel;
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
    MACIBM_hooks.message_box = [](const std::string& text) {
        fuzz_last_alert = text;
        return true;
    };
    MACIBM_hooks.finishup = [](int) {
        if (!fuzz_fatal_ok) {
            fprintf(stderr, "fatal alert on outside data: %s\n", fuzz_last_alert.c_str());
            abort();
        }
        throw fuzz_fatal_alert();
    };
}
