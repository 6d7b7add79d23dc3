// Zip archives, unpacked into a folder of the install folder: whatever the
// archive holds, nothing lands outside that folder, and no link left in it
// leads outside, followed through every link on the way, whether or not its
// last target exists.

#include "foundation/zip_archive.h"
#include "fuzz_support.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Follows path (below root, '/' separators) component by component through
// the links found on disk; missing parts are taken as written. False when
// it leaves root or loops.
static bool stays_inside(const std::string& root, std::string rel)
{
    std::vector<std::string> at; // components below root
    std::vector<std::string> todo;
    auto push_parts = [&](const std::string& text) {
        std::vector<std::string> parts;
        size_t a = 0;
        while (a <= text.size()) {
            size_t b = text.find('/', a);
            if (b == std::string::npos) b = text.size();
            parts.push_back(text.substr(a, b - a));
            a = b + 1;
        }
        for (auto it = parts.rbegin(); it != parts.rend(); ++it)
            todo.push_back(*it);
    };
    push_parts(rel);
    int hops = 0;
    while (!todo.empty()) {
        std::string part = todo.back();
        todo.pop_back();
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (at.empty()) return false;
            at.pop_back();
            continue;
        }
        at.push_back(part);
        std::string path = root;
        for (const std::string& p : at)
            path += "/" + p;
        char target[4096];
        ssize_t n = readlink(path.c_str(), target, sizeof target);
        if (n < 0) continue;
        if (++hops > 64) return false;
        at.pop_back();
        std::string t(target, (size_t)n);
        if (!t.empty() && t[0] == '/') return false;
        push_parts(t);
    }
    return true;
}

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
            if (!stays_inside(root + "/" + out, r.substr(out.size() + 1))) {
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
