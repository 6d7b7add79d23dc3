// A client of the DSF reader whose every callback does nothing (and lets
// every pass run), for clients that fill in only what they watch. Free of
// the test framework: the benchmarks include it too.
#pragma once

#include "scenery/dsf_read.h"

inline DSFCallbacks_t dsf_idle_callbacks()
{
    DSFCallbacks_t cb;
    cb.NextPass = [](int, void*) { return 1; };
    cb.AcceptTerrainDef = [](const char*, void*) {};
    cb.AcceptObjectDef = [](const char*, void*) {};
    cb.AcceptPolygonDef = [](const char*, void*) {};
    cb.AcceptNetworkDef = [](const char*, void*) {};
    cb.AcceptProperty = [](const char*, const char*, void*) {};
    cb.BeginPatch = [](unsigned, double, double, unsigned char, int, void*) {};
    cb.BeginPrimitive = [](int, void*) {};
    cb.AddPatchVertex = [](double*, void*) {};
    cb.EndPrimitive = [](void*) {};
    cb.EndPatch = [](void*) {};
    cb.AddObject = [](unsigned, double*, void*) {};
    cb.BeginSegment = [](unsigned, unsigned, double*, bool, void*) {};
    cb.AddSegmentShapePoint = [](double*, bool, void*) {};
    cb.EndSegment = [](double*, bool, void*) {};
    cb.BeginPolygon = [](unsigned, unsigned short, int, void*) {};
    cb.BeginPolygonWinding = [](void*) {};
    cb.AddPolygonPoint = [](double*, void*) {};
    cb.EndPolygonWinding = [](void*) {};
    cb.EndPolygon = [](void*) {};
    return cb;
}
