/*
 * Builds the airports of one cell of a degree tile and the layers they are drawn in. The
 * constructor picks the airports by longitude index and position. Inflating then has two phases:
 * steps without a layer build one airport each, and later steps with a layer extrude the parts of
 * all the cell's airports into it. generate_layers belongs between the two, because it reads the
 * pavements, runways and paint that the build steps fill in. Layers are found or made by number
 * and state, so airports can share them.
 */
#include "airports/apt_inflate.h"

#include "airports/apt_layers.h"
#include "airports/apt_lights.h"
#include "airports/apt_parts.h"
#include "airports/apt_records.h"
#include "airports/apt_textures.h"
#include "airports/light_library.h"
#include "engine/atmosphere.h"
#include "engine/degree.h"
#include "engine/geoid.h"
#include "engine/graphstate.h"
#include "engine/graphstate_terrain.h"
#include "engine/layer.h"

#include <algorithm>
#include <set>

namespace
{

// The pavements every airport's tile has layers for, whatever it holds;
// ends at 0.
const int always_texes[] = {tex_slot_apt_shoulder_2, tex_slot_apt_shoulder_1,
                            tex_slot_apt_blast_concrete, tex_slot_apt_blast_asphalt, 0};

// The layer of a piece of texture tex and overlap level in the range that
// starts at base: a fixed texture draws at the base, whatever its level.
int keyed_layer(int base, int tex, int level)
{
    return APT_is_fixed_texture(tex) ? base : base + level;
}

void add_key(std::set<int>& keys, int layer, int tex)
{
    // Packs layer and texture into one int, which REN_build_airport_layers takes apart with / and
    // %. This works while tex is at least 0 and below apt_layer_key_base. With a base of 1000,
    // layer 12 and texture 34 would give 12034.
    keys.insert(layer * apt_layer_key_base + tex);
}

// Finds or makes the layer of number and state; a made one goes into the
// lists. Returns the layer and whether it was made.
REN_layer* find_layer(REN_degree* degree, int number, REN_graphstate* state,
                      std::vector<REN_layer*>& layers, std::vector<int>& flags, int* made)
{
    int created = 0;
    REN_layer* layer = degree->UTIL_find_build_layer(number, state, &created, 0);
    // The two lists run in step, one flag per layer. A layer that already existed is not listed
    // again, so a second airport using it adds no duplicate.
    if (created) {
        layers.push_back(layer);
        flags.push_back(0);
    }
    if (made) *made = created;
    return layer;
}

REN_layer* find_pavement_layer(REN_degree* degree, int number, int tex,
                               std::vector<REN_layer*>& layers, std::vector<int>& flags)
{
    REN_graphstate_terrain* gs = new REN_graphstate_terrain;
    gs->set_for_airport_pavement(tex, REN_airport_second_texture(tex));
    return find_layer(degree, number, gs, layers, flags, nullptr);
}

} // namespace

// [SECTION] The inflatable

REN_inflatable_airports::REN_inflatable_airports(REN_degree* degree_, int i, int j)
    : degree(degree_), cell_i(i), cell_j(j)
{
    flatten_mode = degree->has_scenery ? flatten_follow : flatten_sea_level;

    // Single precision, as the longitude index is kept.
    const float quarter = 1.0f / apt_cells_per_side;
    const float lon = (float)degree->lon, lat = (float)degree->lat;
    // Cells count from the west in i and from the north in j. With four cells a side, i = 1 and j
    // = 0 would span lon + 0.25 to lon + 0.5 and lat + 0.75 to lat + 1.
    float west = lon + i * quarter, east = lon + (i + 1) * quarter;
    float south = lat + 1.0f - (j + 1) * quarter, north = lat + 1.0f - j * quarter;
    west = std::max(west, lon);
    east = std::min(east, lon + 1.0f);
    south = std::max(south, lat);
    north = std::min(north, lat + 1.0f);
    // The margin comes after the clamping, which would otherwise cut it off again. It widens a
    // cell only along the outer edge of the tile.
    if (i == 0) west -= apt_cell_margin_deg;
    if (i == apt_cells_per_side - 1) east += apt_cell_margin_deg;
    if (j == 0) north += apt_cell_margin_deg;
    if (j == apt_cells_per_side - 1) south -= apt_cell_margin_deg;

    // The index narrows the search by longitude alone; the record's own position decides below.
    for (auto it = apt_long_hash.lower_bound(west); it != apt_long_hash.end() && it->first <= east;
         ++it) {
        const int index = it->second;
        // The index stores positions in vec_apt, so an entry that no longer fits the list is
        // passed over.
        if (index < 0 || (size_t)index >= vec_apt.size()) continue;
        const vec_apt_struct& apt = vec_apt[(size_t)index];
        const double a_lat = apt.get_lat(), a_lon = apt.get_lon();
        // South and west are included, north and east are not, so an airport on the border between
        // two cells belongs to one of them.
        if (a_lat >= south && a_lat < north && a_lon >= west && a_lon < east) {
            // airports and apt_indexes run in parallel: the record stays empty here until
            // do_inflate_step builds it from the index at the same place.
            airports.emplace_back();
            apt_indexes.push_back(index);
        }
    }
}

const char* REN_inflatable_airports::get_name() const
{
    return "Building Airports";
}

int REN_inflatable_airports::count_inflate_steps(REN_layer* layer, int)
{
    if (layer) return 1;
    // An empty cell still counts one step; do_inflate_step finds no airport for it and does
    // nothing.
    return airports.empty() ? 1 : (int)airports.size();
}

void REN_inflatable_airports::do_inflate_step(int step, REN_layer* layer, int index, int count,
                                              REN_extrude_patch* patch, REN_extrude_object* object)
{
    if (!layer) {
        if (step >= 0 && step < (int)airports.size())
            REN_build_airport(apt_indexes[(size_t)step], airports[(size_t)step], flatten_mode,
                              &geoid);
        return;
    }
    for (REN_airport_t& a : airports)
        REN_extrude_parts(a, layer, patch, &degree->terrain_tree, flatten_mode);
    // Lights go into the object once, with the last layer, and not again for each one.
    if (index != count - 1) return;
    for (REN_airport_t& a : airports)
        REN_extrude_airport_lights(a, object, &degree->terrain_tree, &degree->hard_tree,
                                   flatten_mode);
}

void REN_inflatable_airports::generate_layers(std::vector<REN_layer*>& layers,
                                              std::vector<int>& flags)
{
    for (REN_airport_t& a : airports)
        REN_build_airport_layers(degree, a, layers, flags);
}

// [SECTION] Layers

int REN_airport_second_texture(int tex)
{
    // Textures 109 to 112 lie between the two ranges and get no wear texture; 0 stands for none.
    const bool worn = (tex >= 15 && tex <= 108) || (tex >= 113 && tex <= 114);
    return worn ? tex_slot_apt_wear : 0;
}

void REN_build_airport_layers(REN_degree* degree, REN_airport_t& airport,
                              std::vector<REN_layer*>& layers, std::vector<int>& flags)
{
    // Nothing loads the airport pictures at start-up.
    REN_airport_load_textures();

    for (const int* t = always_texes; *t; ++t)
        find_pavement_layer(degree, layer_apt_fixed_pavement, *t, layers, flags);

    int made = 0;
    REN_graphstate_object* signs = new REN_graphstate_object;
    signs->set_for_object(tex_slot_apt_signs, tex_slot_apt_signs_lit);
    REN_layer* l = find_layer(degree, layer_apt_signs, signs, layers, flags, &made);
    // A layer that was already there is left as it is.
    if (made) l->lit_fn = light_taxi_signs;

    REN_graphstate_terrain* snow = new REN_graphstate_terrain;
    snow->set_for_snow(tex_slot_apt_snow);
    l = find_layer(degree, layer_apt_snow, snow, layers, flags, &made);
    if (made) l->show = show_for_snow;

    // A set, because many pieces share a layer and texture: each combination is looked up once, in
    // rising order of layer.
    std::set<int> keys;
    for (const REN_pavement_t& p : airport.pavements)
        if (p.texture)
            add_key(keys, keyed_layer(layer_apt_pavement, p.texture, p.level), p.texture);
    for (const REN_runway_t& r : airport.runways)
        for (const REN_runway_tile_t& t : r.tiles)
            if (t.texture)
                add_key(keys, keyed_layer(layer_apt_runway, t.texture, r.level), t.texture);
    for (const REN_curved_pavement_t& c : airport.curved_pavements) {
        const int row = c.shape.def_index;
        // A def_index outside the table has no texture to look up, so the piece adds no layer.
        if (row < 0 || row >= pavement_def_count) continue;
        const int tex = gPavementDefs[row].texture;
        if (tex) add_key(keys, keyed_layer(layer_apt_pavement, tex, c.level), tex);
    }
    for (const REN_bezier_placement& p : airport.line_paint) {
        if (p.def_index < 0 || p.def_index >= line_paint_count) continue;
        const REN_line_paint_def& def = kLineModels[p.def_index];
        if (!def.texture) continue;
        // Each entry of s_left has its own layer above layer_apt_paint: three entries use offsets
        // 0, 1 and 2.
        for (size_t k = 0; k < def.s_left.size(); ++k)
            add_key(keys, layer_apt_paint + (int)k, def.texture);
    }
    for (int key : keys)
        find_pavement_layer(degree, key / apt_layer_key_base, key % apt_layer_key_base, layers,
                            flags);
}

int light_taxi_signs(int)
{
    return 1;
}

int show_for_snow()
{
    // Both tests are strict: at exactly 0 degrees, or without precipitation, the snow layer is not
    // shown. The weather is read at each call, so the answer follows it without rebuilding the
    // layer.
    return atmo.sl_temp < 0 && atmo.precip > 0 ? 1 : 0;
}

REN_inflatable* REN_make_airport_inflatable(REN_degree* degree, int i, int j)
{
    return new REN_inflatable_airports(degree, i, j);
}
