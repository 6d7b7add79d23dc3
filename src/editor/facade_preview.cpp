#include "editor/facade_editor.h"

#include "editor/facade_doc.h"

void fac_preview() {}

void fac_set_sides(int count)
{
    (void)count;
}
