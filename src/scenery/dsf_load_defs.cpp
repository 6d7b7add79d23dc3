// The tile loader's definitions: terrain layers, object variants, polygon
// definitions and the road definition, resolved in the first pass.
#include "scenery/dsf_load.h"

void DSF_AcceptTerrainDef(const char*, void*) {}
void DSF_AcceptObjectDef(const char*, void*) {}
void DSF_AcceptPolygonDef(const char*, void*) {}
void DSF_AcceptNetworkDef(const char*, void*) {}
