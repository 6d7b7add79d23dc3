// The light graphics state: what a light layer is keyed by when the scenery
// engine finds or merges layers, and how GL is prepared before the layer's
// display lists are drawn and put back afterwards.
//
// This is the state's own behaviour as a plain record and functions; the
// engine's graphics-state family (type 3, lights) wraps it.
#pragma once

#include <ostream>

struct REN_lightstate {
    int kind = 0;    // 1 flashing, 2 directional, 3 ground
    int airport = 0; // 1 for the light layers of airports

    bool operator==(const REN_lightstate& o) const
    {
        return kind == o.kind && airport == o.airport;
    }
};

void REN_lightstate_set_for_light_type(REN_lightstate* state, int kind, int airport);

// 1 when both fields are equal; the engine's state first checks that the
// other state is a light state.
int REN_lightstate_matches(const REN_lightstate& a, const REN_lightstate& b);

// Writes "light type = ", the kind, " airport ", the flag; no line end.
void REN_lightstate_dump(const REN_lightstate& state, std::ostream& out);

// Master alpha and night ratio of a layer: an airport layer shines at the
// render record's light alpha with every light on; other layers at alpha 1
// with the night ratio 0.
float REN_lightstate_master_alpha(const REN_lightstate& state);
float REN_lightstate_night_ratio(const REN_lightstate& state);

// Before a light layer's lists: on the maps (textured or not), and in the
// 3-D world with polygon offset. After them: the reset.
void REN_lightstate_setup_map(const REN_lightstate& state);
void REN_lightstate_setup_world(const REN_lightstate& state);
void REN_lightstate_setup_reset(const REN_lightstate& state);
