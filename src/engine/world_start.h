// Layer: engine. World start-up: everything the scenery engine needs before
// the first frame, in one call from main.
#pragma once

#include "assets/road_def.h"
#include "engine/graphstate_water.h"

// The sea textures: sea state s (1..7), frame f (1..16) in slot
// tex_slot_sea + 16 (s - 1) + (f - 1).
const int sea_state_count = 7;
const int sea_frame_count = 16;
// The map colours of land, water and airports: flat (380..382), then by
// altitude (383..385); the texture of power lines.
const int tex_slot_map_flat_land = 380;
const int tex_slot_map_altitude_land = 383;
const int tex_slot_powerlines = road_power_line_slot;

// In this order: the light definitions, the scan of the scenery packages and
// their libraries, the editor settings (which set the planet and the
// reference point, and so load the first tile), the sea, map and power-line
// textures, the fixed library objects into ren, then the airport light
// library (REN_hooks.airport_load_lights and airport_load_curved_defs). A
// missing fixed object is a fatal alert; a texture that fails only raises the
// texture manager's instrument failure flag. A quit taken in during the
// tile's load (MACIBM_quit_waiting) leaves out everything after the settings,
// and one taken in before a texture's load (MACIBM_quit_taken_in) that
// texture and everything after it.
// Main thread, once, with the GL context up.
void init_world_rendering();
