// Layer: engine; besides its own folder it includes only foundation, platform, gfx, ui, shell,
// packages, lights, assets (see the README). The water graphics state: animated sea textures
// projected onto the water, chosen by the sea state, with the optional sun-reflection, overlay and
// map passes; and the commands that pick, reload and remove the sun-reflection texture.
#pragma once

#include "engine/graphstate.h"

#include <string>

// Sea textures: slot tex_slot_sea + 16 * state + frame, sea states 0 .. 6
// (the folders "1 Calm:" to "7 High:"), frames 0 .. 15 ("sea01.png" ..
// "sea16.png").
const int tex_slot_sea = 138;
const int tex_slot_sun_reflection = 342;

// Every water state is alike: any two match.
class REN_graphstate_water : public REN_graphstate
{
  public:
    REN_graphstate_water() {}
    REN_graphstate_water(const REN_graphstate_water&) {}
    REN_graphstate_water& operator=(const REN_graphstate_water&) { return *this; }
    bool operator==(const REN_graphstate_water&) const { return true; }

    int get_type() const override;
    int matches(const REN_graphstate* other) const override;
    // 1 for the first sea slot only, whatever frame is drawn.
    int matches_base(int tex) const override;
    REN_graphstate* clone() const override;
    int can_be_lit() const override;
    void dump() const override;
    void setup_map_alt(int lon_os, int lat_os) override;
    void setup_map_untex() override;
    // Steps the animation once per time step, then sets up the passes.
    void setup_world(int lite, int hits) override;
    void setup_reset() override;

    int units_used = 0; // units the last set-up prepared; read by setup_reset

    // The animation step of setup_world at time now (seconds): once per
    // time step.
    static void animate(float now);

    // The animation, shared by every water layer for the whole run.
    static float o_time;      // time of the last step; -1 before the first
    static float phase;       // 0 .. 1, half a phase per second
    static int water_tex_ref; // slot of the current sea frame
};

// The layer drawing tells the water of the frame being drawn how many
// window pixels, at most, a metre of the water it drew spans: the waves
// that move by less than a pixel ask for no frame.
void REN_water_drawn_scale(double pixels_per_metre);

// Set-ups of the moving water (setup_world) since the start: each asks for
// the frames in which the water shows otherwise (REDRAW_animated).
extern int REN_water_setups;

// The sun-reflection texture commands (registered as named remote
// commands). Each works on slot 342.
void do_pick_tex();
void do_reload_tex();
void do_clear_tex();
extern std::string ref_tex; // path of the chosen sun-reflection image
