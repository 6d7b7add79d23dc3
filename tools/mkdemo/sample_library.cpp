// The scenery library of the demo: "library.txt" of the sample objects'
// package "Resources/default scenery/Sample Objects/", which exports the
// sample objects, the sample definitions of the other sample packages and
// the road network and the objects of the older tiles ("lib/legacy/") under
// virtual paths. A file of another package is named relative to this one (a file
// path may hold blanks, a virtual path may not).
//
// The airport light library and the fixed objects that start-up loads are
// exported from the same file, before the region (MKDEMO_airport_exports).
//
// One region, "sample_region", the four tiles around the default reference
// point (-118, 34): there "lib/sample/landmark.obj" is the tower three times
// in four and the house once; elsewhere the library has no landmark.

#include "mkdemo.h"

#include <string>

static const char* const library_path = "Resources/default scenery/Sample Objects/library.txt";

static const char* const library_head =
    "A\n800\nLIBRARY\n\n"
    "EXPORT lib/sample/house.obj objects/house.obj\n"
    "EXPORT lib/sample/tower.obj objects/tower.obj\n"
    "EXPORT lib/sample/kiosk.obj objects/kiosk.obj\n"
    "EXPORT lib/sample/shed.obj objects/shed.obj\n"
    "EXPORT lib/sample/lamp_string.str lamp_string.str\n"
    "EXPORT lib/legacy/roads.net roads/roads.net\n"
    "EXPORT lib/legacy/small_building.obj objects/house.obj\n"
    "EXPORT lib/legacy/big_building1.obj objects/kiosk.obj\n"
    "EXPORT lib/legacy/big_building2.obj objects/shed.obj\n"
    "EXPORT lib/legacy/big_building3.obj objects/house.obj\n"
    "EXPORT lib/legacy/big_building4.obj objects/tower.obj\n"
    "EXPORT lib/legacy/radio_tower.obj objects/tower.obj\n"
    "EXPORT lib/legacy/smoke_stack.obj objects/kiosk.obj\n"
    "EXPORT lib/sample/shore.bch ../Sample Features/shore.bch\n"
    "EXPORT lib/sample/edge_line.lin ../Sample Features/edge_line.lin\n"
    "EXPORT lib/sample/apron.pol ../Sample Features/apron.pol\n"
    "EXPORT lib/sample/mixed_woods.for ../Sample Forest/mixed_woods.for\n"
    "EXPORT lib/sample/townhouse.fac ../../../Custom Scenery/Sample Facade/townhouse.fac\n";

static const char* const library_regions =
    "\n"
    "REGION_DEFINE sample_region\n"
    "REGION_RECT -119 33 -118 34\n"
    "REGION sample_region\n"
    "EXPORT_RATIO 3 lib/sample/landmark.obj objects/tower.obj\n"
    "EXPORT_RATIO 1 lib/sample/landmark.obj objects/house.obj\n";

static int make_sample_library(const mkdemo_ctx& ctx)
{
    return MKDEMO_write(ctx, library_path,
                        library_head + MKDEMO_airport_exports() + library_regions);
}

static MKDEMO_generator g_library("sample library", make_sample_library);
