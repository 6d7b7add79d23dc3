// Layer: airports; besides its own folder it includes only foundation, platform, gfx, ui, shell,
// packages, lights, assets, engine (see the README). Airports in a loaded tile: the inflatable
// of one quarter-degree cell, which collects the cell's airports when the tile is finished and,
// when its group is inflated, builds each airport's record, finds or makes the airport's drawing
// layers, fills every layer with the airport's ground parts and signs and the last one with its
// lights. Local metres about the reference point: x east, y up, z south.
#pragma once

#include "airports/apt_build.h"
#include "engine/inflatable.h"

#include <vector>

class REN_degree;
class REN_layer;

// [SECTION] The airports group and its layer keys

const int apt_cells_per_side = 4;            // the airports group's cells per tile side
const float apt_cell_margin_deg = 0.2f;      // how far edge cells reach beyond the tile
const float apt_inflate_distance = 50000.0f; // metres

// A layer key: layer number * apt_layer_key_base + texture slot.
const int apt_layer_key_base = 10000;

// [SECTION] The inflatable

class REN_inflatable_airports : public REN_inflatable
{
  public:
    // Collects the airports of cell (i, j) of degree: column i from the west,
    // row j from the north, a quarter degree each, bounds in single
    // precision; the west, east, north and south edge cells reach
    // apt_cell_margin_deg beyond the tile. A cell takes the airports whose
    // reference point lies at or above its south and west bounds and below
    // its north and east ones: one on a column's bound goes east, one on a
    // row's bound north. Chooses
    // flatten_follow for a tile whose terrain came from a scenery file, else
    // flatten_sea_level.
    REN_inflatable_airports(REN_degree* degree, int i, int j);

    // "Building Airports".
    const char* get_name() const override;
    // The group's first, empty entry: one step per airport (1 without any);
    // every layer: 1.
    int count_inflate_steps(REN_layer* layer, int index) override;
    // Empty entry: step k builds airport k's record (nothing past the last).
    // A layer: every airport's ground parts and signs of that layer, then, on
    // the group's last entry (index == count - 1), every airport's lights
    // into objects.
    void do_inflate_step(int step, REN_layer* layer, int index, int count, REN_extrude_patch* patch,
                         REN_extrude_object* object) override;
    // REN_build_airport_layers for every airport, in order.
    void generate_layers(std::vector<REN_layer*>& layers, std::vector<int>& flags) override;

    std::vector<REN_airport_t> airports; // in collection order
    std::vector<int> apt_indexes;        // the same airports' indexes in vec_apt
    flatten_mode_t flatten_mode = flatten_follow;
    REN_degree* degree; // not owned
    int cell_i;         // 0 .. 3, west to east
    int cell_j;         // 0 .. 3, north to south
};

// Finds or makes, in degree, every layer airport needs, in this order: the
// four fixed pavements at layer 70, the sign layer (lit by
// light_taxi_signs), the snow layer (shown by show_for_snow), then one
// pavement layer per distinct key of the airport's taxiways, runway tiles,
// curved pavements and painted lines, in ascending key order. A layer is
// appended to layers, with 0 to flags, only when it was made here.
void REN_build_airport_layers(REN_degree* degree, REN_airport_t& airport,
                              std::vector<REN_layer*>& layers, std::vector<int>& flags);

// The second texture of a pavement of texture slot tex: the detail texture
// for textures 15 to 108 and 113 to 114, else 0.
int REN_airport_second_texture(int tex);

// The sign layer's lighting predicate: always lit.
int light_taxi_signs(int serial);
// The snow layer's visibility predicate: 1 when the sea-level temperature is
// below 0 degrees Celsius and the snow value above 0.
int show_for_snow();

// The airports group's inflatable of cell (i, j), as the tile's completion
// asks for it (the engine's REN_hooks.make_airport_inflatable).
REN_inflatable* REN_make_airport_inflatable(REN_degree* degree, int i, int j);
