#include "editor/facade_editor.h"

#include "editor/facade_doc.h"

int fac_selected_lod = 0;
int fac_selected_wall = 0;
int fac_show_floors = 2;

FacadeLOD_t* fac_current_lod()
{
    if (fac_selected_lod < 0 || fac_selected_lod >= (int)facade.lods.size()) return nullptr;
    return &facade.lods[(size_t)fac_selected_lod];
}

FacadeWall_t* fac_current_wall()
{
    FacadeLOD_t* lod = fac_current_lod();
    if (!lod || fac_selected_wall < 0 || fac_selected_wall >= (int)lod->walls.size())
        return nullptr;
    return &lod->walls[(size_t)fac_selected_wall];
}

void fac_panels() {}
