/*
 * Lets light layers be drawn through the virtual calls of the other graphics states by handing
 * each call on to the REN_lightstate functions with this object's light member.
 */
#include "engine/graphstate_lights.h"

#include "foundation/globals.h"

void REN_graphstate_lights::set_for_light_type(int kind, int airport)
{
    REN_lightstate_set_for_light_type(&light, kind, airport);
}

int REN_graphstate_lights::matches(const REN_graphstate* other) const
{
    // The type test must precede the cast, which is valid only for another light state.
    if (!other || other->get_type() != gs_lights) return 0;
    return REN_lightstate_matches(light, static_cast<const REN_graphstate_lights*>(other)->light);
}

void REN_graphstate_lights::dump() const
{
    REN_lightstate_dump(light, xer);
}

void REN_graphstate_lights::setup_map_alt(int, int)
{
    REN_lightstate_setup_map(light);
}

void REN_graphstate_lights::setup_map_untex()
{
    REN_lightstate_setup_map(light);
}

void REN_graphstate_lights::setup_world(int, int)
{
    REN_lightstate_setup_world(light);
}

void REN_graphstate_lights::setup_reset()
{
    REN_lightstate_setup_reset(light);
}
