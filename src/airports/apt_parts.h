// Layer: airports. The parts of a built airport that stand on its ground:
// runway signs beside a runway. Local metres: x east, y up, z south.
#pragma once

class REN_extrude_patch;
class REN_ytest_buckets;
struct REN_airport_t;
struct REN_runway_t;

// Places the sign of text beside runway: across runs from one long edge
// (0) to the other (1) and along from the runway's end `end` (0 or 1) to the
// other end, as fractions of its corner quad, not clamped. With
// skip_on_runways the sign is dropped when its point lies on another runway
// of airport, with skip_on_pavements when it lies on an old taxiway; it is
// also dropped where tree has no height or the point isn't finite. The sign
// is built at size 0 (0.61 m) and heading degrees; cache is the height
// lookup's triangle cache, shared between calls.
void splat_sign(REN_runway_t* runway, float across, float along, float heading, int end,
                const char* text, REN_airport_t& airport, int skip_on_runways,
                int skip_on_pavements, REN_extrude_patch* patch, REN_ytest_buckets* ytest,
                float*& cache);
