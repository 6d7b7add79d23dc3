// The English language files: the menu bar and the screen texts, copied
// from tools/data into the demo install folder's "Resources" folder.
#include "mkdemo.h"

static int make_language_files(const mkdemo_ctx& ctx)
{
    if (MKDEMO_copy_data(ctx, "menus/english/Veldmark.txt") != 0) return 1;
    return MKDEMO_copy_data(ctx, "text/english/Veldmark.txt");
}

static MKDEMO_generator gen("language files", make_language_files);
