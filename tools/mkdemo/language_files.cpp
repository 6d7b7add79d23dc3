// The English language files: the menu bar and the screen texts, copied
// from tools/data into the demo install folder's "Resources" folder.
#include "mkdemo.h"

#include <cstdio>
#include <fstream>
#include <sstream>

static int copy_data_file(const mkdemo_ctx& ctx, const std::string& rel)
{
    std::ifstream in(ctx.data + rel, std::ios::binary);
    if (!in) {
        fprintf(stderr, "mkdemo: cannot read %s%s\n", ctx.data.c_str(), rel.c_str());
        return 1;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return MKDEMO_write(ctx, "Resources/" + rel, bytes.str());
}

static int make_language_files(const mkdemo_ctx& ctx)
{
    if (copy_data_file(ctx, "menus/english/Veldmark.txt") != 0) return 1;
    return copy_data_file(ctx, "text/english/Veldmark.txt");
}

static MKDEMO_generator gen("language files", make_language_files);
