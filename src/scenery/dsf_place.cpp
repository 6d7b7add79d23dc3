// The placement callbacks of the tile loader: objects, network segments and
// polygons. Each returns at once until placements are filed.
#include "scenery/dsf_load.h"

void DSF_AddObject(unsigned int, double*, void*) {}
void DSF_BeginSegment(unsigned int, unsigned int, double*, bool, void*) {}
void DSF_AddSegmentShapePoint(double*, bool, void*) {}
void DSF_EndSegment(double*, bool, void*) {}
void DSF_BeginPolygon(unsigned int, unsigned short, int, void*) {}
void DSF_BeginPolygonWinding(void*) {}
void DSF_AddPolygonPoint(double*, void*) {}
void DSF_EndPolygonWinding(void*) {}
void DSF_EndPolygon(void*) {}
