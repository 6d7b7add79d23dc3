// Layer: airports. The airport light library: the light objects, light
// strings and painted lines that airport building places, each found through
// the scenery libraries by its virtual path under "lib/airport/" and loaded
// once at start-up, and the table that spells composite approach-light bars
// out as single inset lights.
//
// Light objects and light strings come in a slow and a fast set, from
// "lib/airport/lights/slow/" and "lib/airport/lights/fast/"; both are loaded
// and both must be there, though airport building reads only the slow set.
#pragma once

#include "assets/feature_defs.h"

#include <vector>

struct obj_mod_struct;

// Light model indexes 0..62, light-string indexes 0..5, line-paint indexes
// 0..20 (the airport data file's feature codes map to them in table order).
const int light_model_count = 63;
const int light_string_count = 6;
const int line_paint_count = 21;

// Virtual paths of the library resources, by index.
extern const char* const kLightModelNamesSlow[light_model_count];
extern const char* const kLightModelNamesFast[light_model_count];
extern const char* const kStringNamesSlow[light_string_count];
extern const char* const kStringNamesFast[light_string_count];
extern const char* const kLineNames[line_paint_count];

// The loaded library; empty until REN_airport_load_lights. The objects are
// owned by the object cache, the definitions are held here by value.
extern obj_mod_struct* kLightModelsSlow[light_model_count];
extern obj_mod_struct* kLightModelsFast[light_model_count];
extern REN_obj_string_def kStringModelsSlow[light_string_count];
extern REN_obj_string_def kStringModelsFast[light_string_count];
extern REN_line_paint_def kLineModels[line_paint_count];

// One single light of a composite bar: a light model index (56 app_inset,
// 57 app_inset_R or 58 app_inset_rabbit) and its distance in metres along the
// bar from the composite light's position.
struct light_sub_t {
    int model;
    float offset;
};

// One list per light model index, in the order the lights are placed; the
// first entry alone goes through the inset test. Lists of models that are
// not composite bars stay empty.
extern std::vector<std::vector<light_sub_t>> kLightSubs;

// Loads every light object (both sets), every light string (both sets) and
// every line paint, then fills kLightSubs. Every resource is required: the
// first one missing or unreadable is a fatal alert naming it. Main thread,
// once, after the scenery libraries have been scanned.
void REN_airport_load_lights();

// The curved airport definitions: there are none to load.
void REN_airport_load_curved_defs();

// Appends {sub, offset} to list `light` of kLightSubs (light below its size).
void set_light_sub(int light, int sub, float offset);

// Appends src to the zero-terminated text in dst (which must have room) and
// returns 1; returns 0 and leaves dst alone when src is empty.
int lo_name(const char* src, char* dst);
