// The pictures of "Resources:bitmaps:" that start-up reads:
// - "interface.png", the interface atlas, drawn at the cells of
//   src/ui/atlas_cells.h with the glyphs of data/font/;
// - "intro.png", the start screen's background, which sets the program's
//   name in the same font.
#include "mkdemo.h"

#include "mkdemo/art/interface_art.h"
#include "mkdemo/art/start_art.h"

#include <cstdio>

static int make_interface_pictures(const mkdemo_ctx& ctx)
{
    art_font proportional, monospaced;
    std::string err;
    if (ART_load_interface_fonts(ctx.data + "font/", &proportional, &monospaced, &err) != 0) {
        fprintf(stderr, "mkdemo: %s\n", err.c_str());
        return 1;
    }
    if (MKDEMO_mkdirs(ctx, "Resources/bitmaps") != 0) return 1;
    const std::string dir = ctx.out + "Resources/bitmaps/";
    if (ART_write_png(dir + "interface.png", ART_draw_interface(proportional, monospaced), 1,
                      &err) != 0 ||
        ART_write_png(dir + "intro.png", ART_draw_intro(proportional), 1, &err) != 0) {
        fprintf(stderr, "mkdemo: %s\n", err.c_str());
        return 1;
    }
    return 0;
}

static MKDEMO_generator g("interface pictures", make_interface_pictures);
