// Layer: engine; besides its own folder it includes only foundation, platform, gfx, ui, shell,
// packages, lights, assets (see the README). Graphics states: the GL set-up under which one drawing
// layer of a degree tile is drawn, and the key by which layers are merged. A layer owns its state
// and deletes it with itself.
#pragma once

#include <string>

class UTL_stat;

// Kinds of state, as get_type answers.
enum {
    gs_water = 0,
    gs_terrain = 1,
    gs_object = 2,
    gs_lights = 3,
};

class REN_graphstate
{
  public:
    virtual ~REN_graphstate() {}
    virtual int get_type() const = 0;
    // 1 when a layer with this state may take geometry meant for other.
    virtual int matches(const REN_graphstate* other) const = 0;
    // 1 when the state's base texture slot is tex.
    virtual int matches_base(int tex) const = 0;
    // A new heap copy; the caller owns it.
    virtual REN_graphstate* clone() const = 0;
    // 1 when the state has a night (lit) texture.
    virtual int can_be_lit() const = 0;
    // One line to the log xer, without a line end.
    virtual void dump() const = 0;
    // lon_os, lat_os: the drawn tile's offset in the loaded region, degrees.
    virtual void setup_map_alt(int lon_os, int lat_os) = 0;
    virtual void setup_map_untex() = 0;
    // lite asks for the night textures; hits leaves out map-overlay passes.
    virtual void setup_world(int lite, int hits) = 0;
    // Undoes what the last set-up changed beyond the cached switches.
    virtual void setup_reset() = 0;
};

// 3-D objects and facades.
class REN_graphstate_object : public REN_graphstate
{
  public:
    REN_graphstate_object() {}
    REN_graphstate_object(const REN_graphstate_object&) = default;
    REN_graphstate_object& operator=(const REN_graphstate_object&) = default;
    bool operator==(const REN_graphstate_object& o) const;

    void set_for_object(int day, int lit);
    void set_for_facade(int day, int lit, int sides, float cutoff);

    int get_type() const override;
    int matches(const REN_graphstate* other) const override;
    int matches_base(int tex) const override;
    REN_graphstate* clone() const override;
    int can_be_lit() const override;
    void dump() const override;
    void setup_map_alt(int lon_os, int lat_os) override;
    void setup_map_untex() override;
    void setup_world(int lite, int hits) override;
    void setup_reset() override;

    // The OGL_setstate alpha mode: al_test with a cut-off, else al_both, when
    // the day texture (or with lite the lit texture) has alpha; al_none else.
    int alpha_mode(int lite) const;

    int day_tex = 0;   // texture slot of the day texture, also the base texture
    int lit_tex = 0;   // night texture slot; 0 none
    int two_sided = 0; // nonzero: no face culling while the layer is drawn
    float rat = 0;     // alpha cut-off; above 0 the test passes alpha > rat
};

// The extra world light (GL_LIGHT2) of the terrain-grid drawing: positional
// at light_xyz, which starts at the origin and is never changed.
void turn_lite_on();
void turn_lite_off(int, int);
extern float light_xyz[3];

// The base colour of every set-up: white, or green under night vision, at
// the global alpha.
void REN_graphstate_base_colour();
// Water projection statistics ("water/dist_to_limb", "water/water_proj_dist",
// and the tunables "water/stretch_ratio" 0.5 and "water/min_proj_dist" 10000).
extern UTL_stat g_water_limbo;
extern UTL_stat g_water_dist;
extern UTL_stat g_water_stretch_ratio;
extern UTL_stat g_min_water_proj;

// The texture manager's path of a slot, for the log; "(null)" for slot 0
// and for a slot it doesn't hold.
std::string REN_tex_path(int slot);
// 1 when the slot's texture was uploaded with alpha (GL_RGBA or GL_ALPHA).
int REN_tex_has_alpha(int slot);
