// The start screen's background "intro.png".
#pragma once

#include "mkdemo/art/art.h"
#include "mkdemo/art/font_data.h"

enum { ART_INTRO_SIZE = 1024 };

// A dusk landscape with an airfield, buildings and trees, and the program's
// name, all opaque. The start screen stands it on the window's bottom edge,
// so a 768-row window shows its lower 768 rows; what matters lies there.
art_image ART_draw_intro(const art_font& proportional);
