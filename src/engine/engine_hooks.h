// Layer: engine; besides its own folder it includes only foundation, platform, gfx, ui, shell,
// packages, lights, assets (see the README). The engine's upward calls: what the layers above it
// (the airport data, the tile loader, the aircraft record, the editor) do for it, in one table.
//
// The editor installs the whole table at start-up (APP_install_engine_hooks). While a call is
// null the engine goes without it, as each entry says.
#pragma once

#include <string>
#include <vector>

class REN_degree;
class REN_inflatable;
struct pmap_airport_t;

struct REN_hooks_t {
    // Reads the airport data of atmo's planet (the airport list's
    // read_planet_nav); atmo_class::set_to_planet calls it each time the
    // planet is set. Null: no airport is read.
    void (*read_planet_nav)() = nullptr;

    // The airport light library's two loads (REN_airport_load_lights,
    // REN_airport_load_curved_defs), the last steps of
    // init_world_rendering. Null: start-up skips the step.
    void (*airport_load_lights)() = nullptr;
    void (*airport_load_curved_defs)() = nullptr;

    // The region reload that a shift of the global geoid runs (the degree
    // view's load_region, with the change of west and south and the shift
    // kind). Null: a shift reloads nothing.
    void (*load_region)(float d_lon, float d_lat, int kind) = nullptr;

    // The tile loader's airport flattening (handle_airport: mode 0 sets up,
    // 2 clears), run by REN_region::start_region and finish_region. Null: a
    // rebuild flattens nothing.
    int (*handle_airport)(float* point, int mode, float* elevation) = nullptr;

    // The inflatable that builds the airports of cell (i, j) of a finished
    // tile (REN_make_airport_inflatable). Null: the airports group's cells
    // stay empty.
    REN_inflatable* (*make_airport_inflatable)(REN_degree* degree, int i, int j) = nullptr;

    // Fills out with the airports of the loaded region, in order, for the
    // 2-D map (APT_region_airports). Null: the map has no airports.
    void (*region_airports)(std::vector<pmap_airport_t>* out) = nullptr;

    // The code and the name of airport number index of the planet's list,
    // for the map's labels (APT_airport_code_name). Null: an airport's label
    // is ": " alone.
    void (*airport_code_name)(int index, std::string* code, std::string* name) = nullptr;

    // The viewer for the cars' distance check (the flight model's
    // VEH_viewer): writes its local position (x, y, z) and returns 1, or
    // returns 0 when there is none. Null, or none reported: no car is too
    // far.
    int (*viewer)(double* xyz) = nullptr;
};
extern REN_hooks_t REN_hooks;
