/*
 * Fills the demo folder by running the generators that static objects register before main starts.
 * main turns its two arguments into a context whose paths end in '/', then runs the generators in
 * turn, stopping at the first failure. The helpers join relative paths straight onto those
 * folders.
 */
#include "mkdemo.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// Built on first call, so registration works whatever order the source files' static objects are
// constructed in. That order also decides which generator runs first.
static std::vector<std::pair<const char*, mkdemo_fn>>& registry()
{
    static std::vector<std::pair<const char*, mkdemo_fn>> gens;
    return gens;
}

MKDEMO_generator::MKDEMO_generator(const char* name, mkdemo_fn fn)
{
    registry().emplace_back(name, fn);
}

int MKDEMO_mkdirs(const mkdemo_ctx& ctx, const std::string& rel)
{
    std::string path = ctx.out;
    size_t start = 0;
    // For "a/b" this makes out + "a/", then out + "a/b/"; a trailing slash adds no further pass.
    while (start < rel.size()) {
        size_t slash = rel.find('/', start);
        if (slash == std::string::npos) slash = rel.size();
        path += rel.substr(start, slash - start) + "/";
        if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
            fprintf(stderr, "mkdemo: cannot make %s: %s\n", path.c_str(), strerror(errno));
            return 1;
        }
        start = slash + 1;
    }
    return 0;
}

int MKDEMO_write(const mkdemo_ctx& ctx, const std::string& rel, const std::string& bytes)
{
    size_t slash = rel.rfind('/');
    if (slash != std::string::npos && MKDEMO_mkdirs(ctx, rel.substr(0, slash)) != 0) return 1;
    std::string path = ctx.out + rel;
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), (std::streamsize)bytes.size());
    // Closing flushes the buffered bytes, so the test below also catches late write errors.
    f.close();
    if (!f) {
        fprintf(stderr, "mkdemo: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}

int MKDEMO_copy_data(const mkdemo_ctx& ctx, const std::string& rel)
{
    std::ifstream in(ctx.data + rel, std::ios::binary);
    if (!in) {
        fprintf(stderr, "mkdemo: cannot read %s%s\n", ctx.data.c_str(), rel.c_str());
        return 1;
    }
    std::ostringstream bytes;
    // An empty file sets only the fail state of bytes; str() is still empty and an empty copy is
    // written.
    bytes << in.rdbuf();
    return MKDEMO_write(ctx, "Resources/" + rel, bytes.str());
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: mkdemo <demo folder> <data folder>\n");
        return 2;
    }
    mkdemo_ctx ctx;
    ctx.out = argv[1];
    ctx.data = argv[2];
    if (ctx.out.empty() || ctx.out.back() != '/') ctx.out += '/';
    if (ctx.data.empty() || ctx.data.back() != '/') ctx.data += '/';
    // Makes the last folder only; its parent must exist.
    if (mkdir(ctx.out.c_str(), 0755) != 0 && errno != EEXIST) {
        fprintf(stderr, "mkdemo: cannot make %s: %s\n", ctx.out.c_str(), strerror(errno));
        return 1;
    }
    for (auto& g : registry()) {
        if (g.second(ctx) != 0) {
            fprintf(stderr, "mkdemo: generator %s failed\n", g.first);
            return 1;
        }
    }
    return 0;
}
