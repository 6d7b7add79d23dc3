// Zip archives, unpacked into a folder of the install folder: whatever the
// archive holds, nothing lands outside that folder, and no link is left in
// it that leads outside, followed through every link on the way, whether or
// not its last target exists.

#include "foundation/zip_archive.h"
#include "fuzz_support.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

static void check_tree(const std::string& root, const std::string& rel, const std::string& out)
{
    DIR* d = opendir((root + "/" + rel).c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        std::string r = rel.empty() ? name : rel + "/" + name;
        if (rel.empty() && name == "a.zip") continue;
        if (r != out && r.compare(0, out.size() + 1, out + "/") != 0) {
            fprintf(stderr, "unpacking wrote %s outside the folder\n", r.c_str());
            abort();
        }
        struct stat st;
        if (lstat((root + "/" + r).c_str(), &st) != 0) continue;
        if (S_ISLNK(st.st_mode)) {
            if (!zip_leads_inside(root + "/" + out + "/", r.substr(out.size() + 1))) {
                fprintf(stderr, "the link %s leads outside the folder\n", r.c_str());
                abort();
            }
        } else if (S_ISDIR(st.st_mode)) {
            check_tree(root, r, out);
        }
    }
    closedir(d);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string root = fuzz_install_folder();
    root.pop_back();
    fuzz_alerts(false);
    fuzz_write("a.zip", data, size);
    fuzz_write("out/.keep", nullptr, 0);
    std::string first;
    zip_to_file("a.zip", "out:", &first, 0);
    check_tree(root, "", "out");
    // Unpacked once more over what is there, through the links of the first
    // round.
    first.clear();
    zip_to_file("a.zip", "out:", &first, 0);
    check_tree(root, "", "out");
    return 0;
}
