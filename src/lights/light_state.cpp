/*
 * Turns a small state, a light kind and an airport flag, into the matching set-up and clean-up
 * calls of the light drawing, for either the map or the world.
 */
#include "lights/light_state.h"

#include "lights/light_draw.h"

#include "foundation/globals.h"
#include "gfx/camera.h"
#include "gfx/display_list.h"
#include "ui/interface_space.h"

void REN_lightstate_set_for_light_type(REN_lightstate* state, int kind, int airport)
{
    state->kind = kind;
    state->airport = airport;
}

int REN_lightstate_matches(const REN_lightstate& a, const REN_lightstate& b)
{
    return a == b;
}

void REN_lightstate_dump(const REN_lightstate& state, std::ostream& out)
{
    out << "light type = " << state.kind << " airport " << state.airport;
}

float REN_lightstate_master_alpha(const REN_lightstate& state)
{
    return state.airport ? ren.light_alpha : 1.0f;
}

float REN_lightstate_night_ratio(const REN_lightstate& state)
{
    // Without the airport flag the ratio is 0, so on the software path flashing lights drop to
    // their off level and directional ones are not drawn.
    return state.airport ? 1.0f : 0.0f;
}

static void setup_lights(const REN_lightstate& state)
{
    REN_lights_setup_ogl_fast_light(state.kind, REN_lightstate_master_alpha(state),
                                    REN_lightstate_night_ratio(state), 0, &xcam);
}

void REN_lightstate_setup_map(const REN_lightstate& state)
{
    setup_lights(state);
    xdl_texmap(1, 2, 1);
}

void REN_lightstate_setup_world(const REN_lightstate& state)
{
    // Only the world set-up adds a polygon offset; the shared reset returns it to 0 after either
    // set-up.
    OGL_poly_offset(2);
    xdl_texmap(1, 2, 1);
    setup_lights(state);
}

void REN_lightstate_setup_reset(const REN_lightstate& state)
{
    REN_lights_clean_ogl_fast_light(state.kind);
    OGL_poly_offset(0);
}
