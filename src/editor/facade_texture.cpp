#include "editor/facade_editor.h"

#include "editor/facade_doc.h"

int fac_texture_panel()
{
    return facade.tex_ref != 0;
}
