// Layer: engine; besides its own folder it includes only foundation, platform, gfx, ui, shell,
// packages, lights, assets (see the README). The light graphics state (type 3): the light state of
// lights/light_state.h in the engine's family of graphics states, keyed by light kind and airport
// flag. Light layers never switch to lit textures and match no base texture.
#pragma once

#include "engine/graphstate.h"
#include "lights/light_state.h"

class REN_graphstate_lights : public REN_graphstate
{
  public:
    REN_graphstate_lights() {}
    REN_graphstate_lights(const REN_graphstate_lights&) = default;
    REN_graphstate_lights& operator=(const REN_graphstate_lights&) = default;
    bool operator==(const REN_graphstate_lights& o) const { return light == o.light; }

    // kind 1 flashing, 2 directional, 3 ground; airport 1 for airport lights.
    void set_for_light_type(int kind, int airport);

    int get_type() const override { return gs_lights; }
    int matches(const REN_graphstate* other) const override;
    int matches_base(int) const override { return 0; }
    REN_graphstate* clone() const override { return new REN_graphstate_lights(*this); }
    int can_be_lit() const override { return 0; }
    void dump() const override;
    void setup_map_alt(int, int) override;
    void setup_map_untex() override;
    void setup_world(int, int) override;
    void setup_reset() override;

    REN_lightstate light;
};
