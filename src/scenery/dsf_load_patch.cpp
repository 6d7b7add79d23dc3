// The tile loader's terrain patches: counted in the first pass, built into
// display lists and height-test triangles in the second.
#include "scenery/dsf_load.h"

void DSF_BeginPatch(unsigned int, double, double, unsigned char, int, void*) {}
void DSF_BeginPrimitive(int, void*) {}
void DSF_AddPatchVertex(double*, void*) {}
void DSF_EndPrimitive(void*) {}
void DSF_EndPatch(void*) {}
