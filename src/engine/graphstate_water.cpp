#include "engine/graphstate_water.h"

#include "engine/atmosphere.h"
#include "engine/graphstate_terrain.h"
#include "foundation/globals.h"
#include "foundation/redraw.h"
#include "foundation/stats.h"
#include "foundation/xtime.h"
#include "gfx/display_list.h"
#include "gfx/gl_state.h"
#include "gfx/texture_manager.h"
#include "ui/file_panel.h"
#include "ui/screens.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

std::string ref_tex;
static UTL_remote_cmd cmd_do_clear_tex("Remove Sun Reflection Texture", do_clear_tex);
static UTL_remote_cmd cmd_do_reload_tex("Reload Sun Reflection Texture...", do_reload_tex);
static UTL_remote_cmd cmd_do_pick_tex("Pick Sun Reflection Texture...", do_pick_tex);

float REN_graphstate_water::o_time = -1.0f;
float REN_graphstate_water::phase = 0.0f;
int REN_graphstate_water::water_tex_ref = tex_slot_sea;

// Texture-manager environments of the water set-up (0 is GL_MODULATE).
enum {
    env_modulate = 0,
    env_refl_waves = 11, // the sun reflection shows where the waves let it
    env_refl_rest = 12,
    env_sea = 19, // the colour times the sea texture's alpha
};

int REN_graphstate_water::get_type() const
{
    return gs_water;
}

int REN_graphstate_water::matches(const REN_graphstate* other) const
{
    return other->get_type() == gs_water ? 1 : 0;
}

int REN_graphstate_water::matches_base(int tex) const
{
    return tex == tex_slot_sea ? 1 : 0;
}

REN_graphstate* REN_graphstate_water::clone() const
{
    return new REN_graphstate_water;
}

int REN_graphstate_water::can_be_lit() const
{
    return 0;
}

void REN_graphstate_water::dump() const
{
    xer << "[water]";
}

void REN_graphstate_water::animate(float now)
{
    if (now > o_time + 0.0001f) {
        phase += xtim.prd_FM * 0.5f;
        while (phase < 0)
            phase += 1.0f;
        while (phase > 1)
            phase -= 1.0f;
        float q = (atmo.wave_height * 1.5f + atmo.wind_speed[0] * 0.1f) * 3.0f;
        q = q < 0 ? 0.5f : q > 6 ? 6.5f : q + 0.5f;
        float f = phase * 15.0f;
        f = f < 0 ? 0.5f : f > 15 ? 15.5f : f + 0.5f;
        water_tex_ref = (int)q * 16 + (int)f + tex_slot_sea;
        o_time = now;
    }
}

// [SECTION] What the water on screen shows

namespace
{

// The water as the last drawn frame showed it: its sea frame, the waves'
// offset and the most window pixels a metre of the water drawn spans.
struct water_drawn_t {
    float at = -1; // the frame clock of that frame
    int tex_ref = 0;
    float wave_os = 0;
    double pixels_per_metre = 0;
};
water_drawn_t water_drawn;

// The water moved on as a frame drawn at now moves it; whether it then
// shows another sea frame or waves moved by a window pixel or more.
int water_step(double now_d, int take)
{
    const float now = (float)now_d;
    const float o_time = REN_graphstate_water::o_time, phase = REN_graphstate_water::phase;
    const int tex_ref = REN_graphstate_water::water_tex_ref;
    const float wave_time = proj_otime[proj_waves], wave_os = wave_os_meter;
    REN_graphstate_water::animate(now);
    REN_waves_step(now);
    // The pattern repeats: an offset moved by a whole repeat shows the same.
    float moved = std::fmod(std::fabs(wave_os_meter - water_drawn.wave_os), wave_repeat_meter);
    moved = std::min(moved, wave_repeat_meter - moved);
    // Either plane of the projection moves the pattern by the offset.
    const int changed = REN_graphstate_water::water_tex_ref != water_drawn.tex_ref ||
                        moved * water_drawn.pixels_per_metre >= 1.0;
    if (!take) {
        REN_graphstate_water::o_time = o_time;
        REN_graphstate_water::phase = phase;
        REN_graphstate_water::water_tex_ref = tex_ref;
        proj_otime[proj_waves] = wave_time;
        wave_os_meter = wave_os;
    }
    return changed;
}

} // namespace

int REN_water_setups = 0;
redraw_area REN_water_area = nullptr;

void REN_water_drawn_scale(double pixels_per_metre)
{
    water_drawn.pixels_per_metre = std::max(water_drawn.pixels_per_metre, pixels_per_metre);
}

// [SECTION] Set-up

void REN_graphstate_water::setup_world(int, int hits)
{
    const float now = xtim.sec_since_start;
    animate(now);
    // The sea frame and the waves of this frame; the layer drawing adds the
    // scale of what it draws.
    REDRAW_animated_in(water_step, REN_water_area);
    ++REN_water_setups;
    if (water_drawn.at != now) water_drawn.pixels_per_metre = 0;
    water_drawn.at = now;

    const int u = ren.tex_units;
    int n = 1;
    bool overlay = false, reflection = false, map = false;
    if (!hits) {
        overlay = ren.overlay_tex != 0 && u >= 2;
        if (overlay) n = 2;
        reflection = ren.sun_reflection != 0 && n + 2 <= u;
        if (reflection) n += 2;
        map = ren.map_pass != 0 && !reflection && n < u;
        if (map) ++n;
    }
    OGL_setstate(fog_true, n, lit_fals, al_none, deR_true, deW_true);
    if (ren.night_vision)
        glColor4f(0, 185.0f / 255.0f, 0, ren.global_alpha);
    else
        glColor4f(45.0f / 255.0f, 65.0f / 255.0f, 75.0f / 255.0f, ren.global_alpha);

    int k;
    if (!reflection) {
        tman.bind_ref(water_tex_ref, 0, env_sea);
        set_proj_tex(proj_waves, 0, nullptr, 0, 0);
        k = 1;
    } else {
        REN_graphstate_base_colour();
        tman.bind_ref(tex_slot_sun_reflection, 0, env_modulate);
        set_proj_tex(proj_sun_reflection, 0, nullptr, 0, 0);
        tman.bind_ref(water_tex_ref, 1, env_refl_waves);
        set_proj_tex(proj_waves, 1, nullptr, 0, 0);
        tman.bind_ref(water_tex_ref, 2, env_refl_rest);
        k = 3;
    }
    k = REN_setup_map_passes(overlay, map, k);
    // Every unit is fed by coordinate generation; no vertex colours.
    xdl_texmap(0, 0, 0);
    units_used = k;
    water_drawn.tex_ref = water_tex_ref;
    water_drawn.wave_os = wave_os_meter;
}

static void water_setup_map(int slot)
{
    OGL_setstate(fog_true, 1, lit_fals, al_none, deR_true, deW_true);
    REN_graphstate_base_colour();
    tman.bind_ref(slot, 0, env_modulate);
    xdl_texmap(0, 0, 0);
}

void REN_graphstate_water::setup_map_alt(int, int)
{
    water_setup_map(tex_slot_alt_water);
    units_used = 1;
}

void REN_graphstate_water::setup_map_untex()
{
    water_setup_map(tex_slot_flat_water);
    units_used = 1;
}

void REN_graphstate_water::setup_reset()
{
    for (int i = 0; i < units_used; ++i)
        set_proj_tex(proj_off, i, nullptr, 0, 0);
}

// [SECTION] Sun-reflection texture commands

static const int sun_tex_flags = tex_flag_keep | tex_flag_clamp | tex_flag_mipmap | 2; // RGBA

static int sun_tex_loaded()
{
    return tex_slot_sun_reflection < (int)tman.refs.size() &&
           tman.refs[tex_slot_sun_reflection].load_time == tex_load_now;
}

void do_pick_tex()
{
    // The open panel; 1: a path relative to the install folder; 2: images.
    if (BTN_opensave(screen_open_panel, 1, 2, &ref_tex))
        tman.load_texture(tex_fail_instrument, tex_slot_sun_reflection, sun_tex_flags,
                          tex_load_world, ref_tex);
}

void do_reload_tex()
{
    if (sun_tex_loaded())
        tman.load_texture(tex_fail_instrument, tex_slot_sun_reflection, sun_tex_flags,
                          tex_load_world, ref_tex);
}

void do_clear_tex()
{
    if (sun_tex_loaded()) tman.unload_texture(tex_slot_sun_reflection);
}
