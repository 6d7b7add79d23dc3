// Layer: engine; besides its own folder it includes only foundation, platform, gfx, ui, shell,
// packages, lights, assets (see the README). The 2-D map of the degree view: its state, the global
// pmap, and the symbols it draws over the terrain (airports, navaids, fixes and other points),
// cut from the interface atlas, with their labels when zoomed in.
#pragma once

#include <string>
#include <vector>

// One queued symbol.
struct plot_2d_struct {
    float x, y;    // interface units
    float heading; // degrees clockwise, 0 pointing up
    int type;      // symbol type (plot_icon)
    // Into vec_apt for type 1, vec_nav for types 4 and 5, vec_fix for
    // type 11; the shown number minus 1 for type 24.
    int index;
    int colour; // palette index of everything the symbol draws
};

// One queued runway label.
struct rnum_2d_struct {
    float x, y; // interface units of the text's start
    std::string text;
};

const int pmap_plot_flag_count = 10;

class pmap_class
{
  public:
    pmap_class();

    std::vector<plot_2d_struct> symbols; // queued this frame
    std::vector<rnum_2d_struct> labels;  // queued this frame
    float px_per_nm = 1.0f;              // interface units per nautical mile, measured each map
    int map_is_3d = 0;                   // 0 top-down, 1 oblique
    int plot_flags[pmap_plot_flag_count];
    float zoom = 5.0f;     // top-down zoom; 1 shows the whole tile
    float heading = 45.0f; // oblique view, degrees
    float pitch = 45.0f;   // oblique view, degrees
    float viewer_x = 0.0f; // top-down view centre, local metres
    float viewer_y = 10000.0f;
    float viewer_z = 0.0f;
    // The map frame, interface units; placed by the editor at start-up.
    float frame_left = 0.0f, frame_bottom = 0.0f, frame_right = 0.0f, frame_top = 0.0f;
    float frame_centre_x = 0.0f, frame_centre_y = 0.0f;
    float frame_width = 0.0f, frame_height = 0.0f;
};

extern pmap_class pmap;

// The interface atlas that the symbols are cut from, 512 x 512 pixels.
const int tex_slot_interface = 375;

// Draws one symbol at (x, y), turned clockwise by heading degrees, in palette
// colour colour. Labels (airport code and name, fix name) follow when the
// zoom is above 2. A type outside the symbol table is a fatal alert: the
// types come only from the program's own code.
void plot_icon(float x, int type, float y, int index, float heading, int colour);

// The airport data sits above the engine: it installs this call, which gives
// the code and the name of airport number index of the planet's list. Left
// unset, an airport's label is ": " alone.
extern void (*pmap_airport_code_name)(int index, std::string* code, std::string* name);
