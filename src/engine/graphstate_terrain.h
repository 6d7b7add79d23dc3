// Layer: engine; besides its own folder it includes only foundation, platform, gfx, ui, shell,
// packages, lights, assets (see the README). The terrain graphics state: the set-up of every
// layer laid on the ground (terrain from definitions or images, forests, roads, power lines,
// beaches, airport pavement, snow), and set_proj_tex, the texture-coordinate generation that the
// terrain and water states share.
//
// Local coordinates are metres, x east, y up, z south.
#pragma once

#include "engine/graphstate.h"

// A planar texture projection of a terrain definition.
struct ogl_proj_struct {
    float s_size = 0;                   // metres per texture repeat along s (east)
    float t_size = 0;                   // metres per texture repeat along t (north)
    double normal[3] = {0.0, 1.0, 0.0}; // the plane's normal; (0, 1, 0) is flat ground
    double angle = 0;                   // turn about the vertical, degrees
    float s_offset = 0;                 // metres added to x before scaling
    float t_offset = 0;                 // metres added to z before scaling

    // All eight values equal (float and double ==).
    bool operator==(const ogl_proj_struct& o) const;
};

// A parsed terrain definition, as its reader fills it; the input of
// set_for_terrain_def.
struct terrain_info_struct {
    int base_tex = 0; // texture slots; 0 none
    int composite_tex = 0;
    int lit_tex = 0;
    int border_tex = 0;
    int projected = 0; // 1: projected textures instead of the lists' coordinates
    int no_alpha = 0;  // 1: the base texture's alpha is ignored
    int flags = 0;     // terrain_flag_...
    ogl_proj_struct base_proj;
    ogl_proj_struct composite_proj;
    int surface = 11; // surface code; 11 "__ground"
};

const int terrain_flag_composite = 1;        // a composite texture was given
const int terrain_flag_invert_base = 2;      // invert the base texture's alpha
const int terrain_flag_invert_composite = 4; // invert the composite texture's alpha
const int terrain_flag_composite_borders = 8;

// The kinds of texture-coordinate generation of set_proj_tex.
enum project_type {
    proj_off = -1,           // s, t, r and q generation off
    proj_waves = 0,          // moving sea waves
    proj_camera_grid = 1,    // 25 m repeats around the camera
    proj_map_pass = 2,       // all-zero planes
    proj_overlay = 3,        // all-zero planes
    proj_snow = 4,           // 50 m repeats turned to the wind
    proj_alt_map = 5,        // s from the height, t = 0
    proj_powerlines = 6,     // s over q = screen depth
    proj_sun_reflection = 7, // all-zero planes
    proj_shadow = 8,         // eye-linear s, t, r, q
    proj_definition = 9,     // a definition's ogl_proj_struct
};

// Fixed texture slots of the terrain and water set-ups.
const int tex_slot_map_pass = 326;
const int tex_slot_flat_land = 380; // flat map colours of land, water, airports
const int tex_slot_flat_water = 381;
const int tex_slot_flat_airport = 382;
const int tex_slot_alt_land = 383; // altitude map colours of land, water, airports
const int tex_slot_alt_water = 384;
const int tex_slot_alt_airport = 385;

class REN_graphstate_terrain : public REN_graphstate
{
  public:
    REN_graphstate_terrain() {}
    // Copies every field but units_used, which a copy starts at 0.
    REN_graphstate_terrain(const REN_graphstate_terrain& o);
    REN_graphstate_terrain& operator=(const REN_graphstate_terrain& o);
    // The projections take part only where their proj_type is 9.
    bool operator==(const REN_graphstate_terrain& o) const;

    // offset is the polygon-offset level: the loaders pass 0 for a base
    // layer and 1 for an overlay layer. A null projection is off (-1).
    void set_for_terrain(int base, int composite, int lit, int border, int offset, int zap,
                         int comp_bord, const ogl_proj_struct* p0, const ogl_proj_struct* p1);
    void set_for_terrain_def(const terrain_info_struct* def, int border_layer);
    void set_for_forest(int tex);
    void set_for_road(int tex, int lit, int offset, int offset_depth_write);
    void set_for_powerlines(int tex, int lit);
    void set_for_beach(int tex, int lit);
    void set_for_airport_pavement(int tex, int border);
    void set_for_snow(int tex);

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

    int base_tex = 0;      // texture slots; 0 none
    int composite_tex = 0; // blended over the base
    int lit_tex = 0;       // night texture
    int border_tex = 0;
    int alpha_kind =
        0; // 0 plain; 1 composite borders (alpha > 0.1); 2 forest (alpha > 0.5, no blending)
    unsigned char two_sided = 0;
    int offset = 0;             // polygon-offset level while drawing; 0 none
    int offset_depth_write = 0; // nonzero: depth writes stay on despite the offset
    unsigned char zap = 0;      // the base texture's alpha is ignored
    int comp_bord = 0;          // the border is drawn with composite borders
    ogl_proj_struct proj[2];    // of the base (0) and the composite (1) texture
    int proj_type[2] = {proj_off, proj_off};
    int airport = 0;    // pavement: the map set-ups ignore the border, use the airport colours
    int units_used = 0; // units the last set-up prepared; read by setup_reset

  private:
    void setup_map(int tex_land, int tex_airport, int generate, int lon_os, int lat_os);
    void reset_to_new();
};

// Sets texture-coordinate generation of one texture unit. proj is read
// only for proj_definition, lon_os and lat_os only for proj_alt_map. A unit
// at or beyond the hardware's count is left alone, time bookkeeping and all.
// Leaves unit 0 active.
void set_proj_tex(project_type type, int unit, const ogl_proj_struct* proj, int lon_os, int lat_os);

// The two map passes of the terrain and water set-ups, each when asked for,
// from unit k on: the ren overlay texture with all-zero planes, then slot 326
// likewise. Returns the next free unit.
int REN_setup_map_passes(int overlay, int map, int k);

// The waves' step of set_proj_tex of type proj_waves at time now (seconds):
// the offset moves on when now is later than the type's last call.
void REN_waves_step(float now);
// Metres per repeat of the wave pattern, in either direction.
const float wave_repeat_meter = 200.0f;

// Module state of set_proj_tex, for the whole run.
extern float proj_otime[10];                // time of the last call, per type
extern float wave_os_meter;                 // wave offset, metres, kept in -200 .. 200
extern const float wave_tp_meter;           // wave repeats per metre
extern float snow_dx_apt, snow_dz_apt;      // origin of the snow pattern; never moved
extern const double SMatrix[16];            // clip -1 .. 1 to 0 .. 1 on x, y and z
extern double shadow_pr[16], shadow_mv[16]; // zero: nothing fills them
