/*
 * Sets up GL for drawing object and facade layers and compares their states so that layers can be
 * merged. The same four fields are the merge key and the input of each set-up, so they must not
 * change between a set-up and its setup_reset, which reads them again to know what to undo. It
 * also looks up texture slots and switches an extra world light.
 */
#include "engine/graphstate.h"

#include "foundation/globals.h"
#include "foundation/stats.h"
#include "gfx/display_list.h"
#include "gfx/gl_state.h"
#include "gfx/texture_manager.h"

#include <GL/gl.h>

// Statistics of the water projection; the water drawing does not read them.
UTL_stat g_water_limbo("water/dist_to_limb", UTL_stat_value, 0.0f);
UTL_stat g_water_dist("water/water_proj_dist", UTL_stat_value, 0.0f);
UTL_stat g_water_stretch_ratio("water/stretch_ratio", UTL_stat_tunable, 0.5f);
UTL_stat g_min_water_proj("water/min_proj_dist", UTL_stat_tunable, 10000.0f);

float light_xyz[3] = {0, 0, 0};

void REN_graphstate_base_colour()
{
    if (ren.night_vision)
        glColor4f(0, 1, 0, ren.global_alpha);
    else
        glColor4f(1, 1, 1, ren.global_alpha);
}

std::string REN_tex_path(int slot)
{
    if (slot <= 0 || slot >= (int)tman.refs.size()) return "(null)";
    return tman.refs[(size_t)slot].path;
}

int REN_tex_has_alpha(int slot)
{
    if (slot < 0 || slot >= (int)tman.refs.size()) return 0;
    const int f = tman.refs[(size_t)slot].format;
    return f == GL_RGBA || f == GL_ALPHA;
}

bool REN_graphstate_object::operator==(const REN_graphstate_object& o) const
{
    // rat is compared exactly, so two facades whose cut-offs differ even slightly do not match.
    return day_tex == o.day_tex && lit_tex == o.lit_tex && two_sided == o.two_sided && rat == o.rat;
}

void REN_graphstate_object::set_for_object(int day, int lit)
{
    day_tex = day;
    lit_tex = lit;
    // Clears what an earlier set_for_facade may have left in a reused state.
    two_sided = 0;
    rat = 0.0f;
}

void REN_graphstate_object::set_for_facade(int day, int lit, int sides, float cutoff)
{
    day_tex = day;
    lit_tex = lit;
    two_sided = sides;
    rat = cutoff;
}

int REN_graphstate_object::get_type() const
{
    return gs_object;
}

int REN_graphstate_object::matches(const REN_graphstate* other) const
{
    // This test must come first: the cast below is valid only while a state that answers gs_object
    // is a REN_graphstate_object.
    if (other->get_type() != gs_object) return 0;
    return *this == *static_cast<const REN_graphstate_object*>(other) ? 1 : 0;
}

int REN_graphstate_object::matches_base(int tex) const
{
    return day_tex == tex ? 1 : 0;
}

REN_graphstate* REN_graphstate_object::clone() const
{
    return new REN_graphstate_object(*this);
}

int REN_graphstate_object::can_be_lit() const
{
    return lit_tex != 0 ? 1 : 0;
}

void REN_graphstate_object::dump() const
{
    xer << REN_tex_path(day_tex) << "/" << REN_tex_path(lit_tex) << "/"
        << " sides=" << (two_sided ? "2" : "1") << "/"
        << " rat=" << rat;
}

int REN_graphstate_object::alpha_mode(int lite) const
{
    // The lit texture counts only with lite, as it is not bound otherwise. Without alpha in the
    // textures that count, the answer is al_none even when rat is 0.5.
    if (REN_tex_has_alpha(day_tex) || (lite && REN_tex_has_alpha(lit_tex)))
        return rat > 0 ? al_test : al_both;
    return al_none;
}

void REN_graphstate_object::setup_map_alt(int, int)
{
    setup_map_untex();
}

void REN_graphstate_object::setup_map_untex()
{
    OGL_setstate(fog_true, 1, lit_true, alpha_mode(0), deR_true, deW_true);
    REN_graphstate_base_colour();
    tman.bind_ref(day_tex, 0, 0);
    // Culling and the cut-off are set outside OGL_setstate and stay changed until setup_reset.
    if (two_sided) glDisable(GL_CULL_FACE);
    if (rat > 0) glAlphaFunc(GL_GREATER, rat);
    xdl_texmap(0, 0, 0);
}

void REN_graphstate_object::setup_world(int lite, int)
{
    OGL_setstate(fog_true, lite ? 2 : 1, lit_true, alpha_mode(lite), deR_true, deW_true);
    REN_graphstate_base_colour();
    tman.bind_ref(day_tex, 0, 0);
    // Combiner 1 adds the lit texture to unit 0's result.
    if (lite) tman.bind_ref(lit_tex, 1, 1);
    if (two_sided) glDisable(GL_CULL_FACE);
    if (rat > 0) glAlphaFunc(GL_GREATER, rat);
    xdl_texmap(3, 0, 1);
}

void REN_graphstate_object::setup_reset()
{
    // Restores fixed values, culling on and threshold 0, rather than whatever was set before the
    // set-up.
    if (two_sided) glEnable(GL_CULL_FACE);
    if (rat > 0) glAlphaFunc(GL_GREATER, 0.0f);
}

void turn_lite_on()
{
    glEnable(GL_LIGHT2);
    const float one[4] = {1, 1, 1, 1};
    glLightfv(GL_LIGHT2, GL_AMBIENT, one);
    glLightfv(GL_LIGHT2, GL_DIFFUSE, one);
    // The final 1 makes the light positional. GL transforms the position by the modelview matrix
    // current at this call, so the view must be loaded before it.
    const float pos[4] = {light_xyz[0], light_xyz[1], light_xyz[2], 1};
    glLightfv(GL_LIGHT2, GL_POSITION, pos);
    // With GL's default constant term 1 and no quadratic term, the light falls to 1 / (1 + 0.015 *
    // 100) = 0.4 at distance 100.
    glLightf(GL_LIGHT2, GL_LINEAR_ATTENUATION, 0.015f);
}

void turn_lite_off(int, int)
{
    glDisable(GL_LIGHT2);
}
