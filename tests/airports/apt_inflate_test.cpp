// The airports of a tile's quarter-degree cells: which airports a cell
// collects, its steps, and the layers an airport finds or makes.

#include "airports/apt_inflate.h"
#include "airports/apt_layers.h"

#include "airports/apt_records.h"
#include "airports/light_library.h"
#include "engine/atmosphere.h"
#include "engine/degree.h"
#include "engine/graphstate.h"
#include "engine/graphstate_terrain.h"
#include "engine/layer.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The airport list holding airports at the given (lon, lat) reference
// points, each an old taxiway centred there, and its longitude index.
class AirportList
{
  public:
    // An airport's position in the point list becomes its index in vec_apt, so the first point is
    // airport 0, the one cells_taking_first looks for. The two globals are set aside before the
    // loop fills them; otherwise the indexes would not start at 0.
    explicit AirportList(const std::vector<std::pair<double, double>>& points)
    {
        kept_.set_aside(vec_apt, apt_long_hash);
        for (const auto& p : points) {
            vec_apt.emplace_back();
            vec_apt.back().old_taxis.emplace_back();
            vec_apt.back().old_taxis.back().lon = p.first;
            vec_apt.back().old_taxis.back().lat = p.second;
            // The longitude is the key and the position just filled in vec_apt is the value, hence
            // the size less one after the append.
            apt_long_hash.emplace((float)p.first, (int)vec_apt.size() - 1);
        }
    }

  private:
    state_guard kept_;
};

// "i,j" of every cell of deg that collects airport 0, joined by blanks.
std::string cells_taking_first(REN_degree* deg)
{
    // Builds all the cells of the tile in turn, row by row. An airport collected by two cells
    // would give two entries, and one that no cell takes gives an empty string, so a single
    // comparison catches both mistakes.
    std::string out;
    for (int j = 0; j < apt_cells_per_side; ++j)
        for (int i = 0; i < apt_cells_per_side; ++i) {
            REN_inflatable_airports cell(deg, i, j);
            for (int index : cell.apt_indexes)
                if (index == 0)
                    out += (out.empty() ? "" : " ") + std::to_string(i) + "," + std::to_string(j);
        }
    return out;
}

struct cell_case {
    const char* name;
    double lon, lat; // offsets from the tile's west and south edges, degrees
    const char* cells;
};

// Rows count from the north and columns from the west. An offset of 0.1 north of the south edge is
// in row 3, and 0.6 is in row 1. A cell keeps its west and south bounds: longitude 0.25 goes to
// column 1 and latitude 0.5 to row 1. Airports a little outside the tile go to the nearest edge
// cell, while 0.3 degrees out is too far.
TEST(AirportCells, EachAirportGoesToOneCellOrNone)
{
    const int lon = -118, lat = 34;
    const cell_case cases[] = {
        {"inside column 0, row 3", 0.1, 0.1, "0,3"},
        {"on the boundary of columns 0 and 1", 0.25, 0.6, "1,1"},
        {"on the boundary of rows 1 and 2", 0.6, 0.5, "2,1"},
        {"on the tile's west edge", 0.0, 0.6, "0,1"},
        {"0.1 degrees west of the tile", -0.1, 0.6, "0,1"},
        {"0.3 degrees west of the tile", -0.3, 0.6, ""},
        {"0.1 degrees east of the tile", 1.1, 0.6, "3,1"},
        {"0.1 degrees north of the tile", 0.6, 1.1, "2,0"},
        {"0.1 degrees south of the tile", 0.6, -0.1, "2,3"},
        {"beyond the north-west corner", -0.1, 1.1, "0,0"},
        {"on the east margin's bound", 1.2, 0.6, ""},
    };
    REN_degree deg;
    deg.lon = lon;
    deg.lat = lat;
    for (const cell_case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list lives for one pass of the loop, so its guard ends before the next case sets the
        // globals aside again.
        AirportList list({{lon + c.lon, lat + c.lat}});
        EXPECT_EQ(cells_taking_first(&deg), c.cells);
    }
}

TEST(AirportCells, CollectInLongitudeOrderAndChooseTheFlattenMode)
{
    REN_degree deg;
    deg.lon = -118;
    deg.lat = 34;
    // Cell 0,3 spans longitudes -118 to -117.75 and latitudes 34 to 34.25. It takes airports 0 and
    // 1 but not 2, whose offset of 0.4 is in column 1. Airport 1 lies further west, so it comes
    // first although it was added second.
    AirportList list({{-117.9, 34.1}, {-117.95, 34.2}, {-117.6, 34.1}});
    deg.has_scenery = 1;
    REN_inflatable_airports cell(&deg, 0, 3);
    EXPECT_EQ(cell.apt_indexes, (std::vector<int>{1, 0}));
    EXPECT_EQ(cell.airports.size(), 2u);
    EXPECT_EQ(cell.flatten_mode, flatten_follow);
    // Two airports make two steps, one for each.
    EXPECT_EQ(cell.count_inflate_steps(nullptr, 0), 2);
    EXPECT_STREQ(cell.get_name(), "Building Airports");
    deg.has_scenery = 0;
    // A new cell is built after has_scenery changes, since the mode is read from a cell as it
    // stands after construction.
    EXPECT_EQ(REN_inflatable_airports(&deg, 0, 3).flatten_mode, flatten_sea_level);
}

TEST(AirportCells, AnEmptyCellTakesOneStepThatDoesNothing)
{
    REN_degree deg;
    deg.lon = -118;
    deg.lat = 34;
    AirportList list({{-117.9, 34.1}});
    REN_inflatable_airports cell(&deg, 3, 0);
    ASSERT_TRUE(cell.airports.empty());
    EXPECT_EQ(cell.count_inflate_steps(nullptr, 0), 1);
    EXPECT_EQ(cell.count_inflate_steps(deg.layers, 1), 1);
    // The null arguments are usable here because the cell has no airport to work on.
    cell.do_inflate_step(0, nullptr, 0, 1, nullptr, nullptr);
    std::vector<REN_layer*> layers;
    std::vector<int> flags;
    cell.generate_layers(layers, flags);
    EXPECT_TRUE(layers.empty());
    // Not even the fixed layers are made for a cell without airports, so the degree's list stays
    // null.
    EXPECT_EQ(deg.layers, nullptr);
}

// [SECTION] Layers

// A layer as "number:texture/second" (a terrain state) or
// "number:day/lit" (an object state).
std::string describe(const REN_layer* l)
{
    // The state's dynamic type picks the form. A dynamic_cast of a null pointer gives null, so a
    // layer without a state ends in "?" too, as does one with another kind of state.
    std::string s = std::to_string(l->number) + ":";
    if (const auto* t = dynamic_cast<const REN_graphstate_terrain*>(l->state))
        return s + std::to_string(t->base_tex) + "/" + std::to_string(t->border_tex);
    if (const auto* o = dynamic_cast<const REN_graphstate_object*>(l->state))
        return s + std::to_string(o->day_tex) + "/" + std::to_string(o->lit_tex);
    return s + "?";
}

std::vector<std::string> describe(const std::vector<REN_layer*>& layers)
{
    std::vector<std::string> out;
    for (const REN_layer* l : layers)
        out.push_back(describe(l));
    return out;
}

// Makes one tile per texture, in the given order, keeping zeros and duplicates so that the cases
// can test how those are handled.
REN_runway_t runway(int level, std::vector<int> textures)
{
    REN_runway_t r;
    r.level = level;
    for (int t : textures) {
        r.tiles.emplace_back();
        r.tiles.back().texture = t;
    }
    return r;
}

REN_pavement_t taxiway(int texture, int level)
{
    REN_pavement_t p;
    p.texture = texture;
    p.level = level;
    return p;
}

// The row is stored unchecked, which lets a case pass one such as 99 that must yield no layer.
REN_curved_pavement_t pavement(int row, int level)
{
    REN_curved_pavement_t c;
    c.shape.def_index = row;
    c.level = level;
    return c;
}

REN_bezier_placement paint(int index)
{
    REN_bezier_placement p;
    p.def_index = index;
    return p;
}

// These come first in the output for any airport, even an empty one, in this exact order, which is
// not sorted by number: 1950 stands before 1925.
const std::vector<std::string> fixed_layers = {"70:112/0", "70:111/0",     "70:2/0",
                                               "70:1/0",   "1950:136/137", "1925:324/0"};

struct layer_case {
    const char* name;
    REN_airport_t airport;
    std::vector<std::string> keyed; // the layers made after the fixed ones
};

TEST(AirportLayers, EachKeyFindsOrMakesItsLayerInKeyOrder)
{
    state_guard paints(kLineModels); // the line-paint definitions, put back after
    kLineModels[3] = REN_line_paint_def();
    kLineModels[3].texture = 500;
    // Three offsets make three layers, numbered 1920 to 1922.
    kLineModels[3].s_left = {0, 0.25f, 0.5f};
    kLineModels[4] = REN_line_paint_def(); // no texture
    kLineModels[4].s_left = {0};
    // Row 1's texture is read from the table so that the expected string follows it. The two
    // assertions hold the premises of the curved pavement case: row 1 has a texture and row 0 has
    // none.
    const int asphalt = gPavementDefs[1].texture;
    ASSERT_NE(asphalt, 0);
    ASSERT_EQ(gPavementDefs[0].texture, 0);
    const std::string asphalt_s = std::to_string(asphalt);

    // The cases are filled by index, which does not grow the vector, so a new case needs a larger
    // count here.
    std::vector<layer_case> cases(7);
    cases[0] = {"nothing but the fixed layers", {}, {}};
    cases[1].name = "runway tiles by texture and level";
    cases[1].airport.runways = {runway(2, {110, 111, 0, 110})};
    // A runway layer is 1100 plus the level, so 110 at level 2 gives 1102, once for its two tiles.
    // Texture 111 is a fixed one and ignores the level, staying at 1100; texture 0 gets no layer.
    cases[1].keyed = {"1100:111/0", "1102:110/0"};
    cases[2].name = "taxiways: worn textures with the detail texture";
    cases[2].airport.pavements = {taxiway(15, 1),  taxiway(108, 0), taxiway(109, 3),
                                  taxiway(113, 2), taxiway(114, 0), taxiway(125, 4),
                                  taxiway(14, 0),  taxiway(0, 5)};
    // Taxiways use 100 plus the level, sorted by number and then by texture. Texture 125 has level
    // 4 but is fixed, so it stays at 100. Textures 15, 108, 113 and 114 carry 135 as their second
    // texture, while 14, 109 and 125 do not.
    cases[2].keyed = {"100:14/0",   "100:108/135", "100:114/135", "100:125/0",
                      "101:15/135", "102:113/135", "103:109/0"};
    cases[3].name = "three paint layers of texture 500";
    cases[3].airport.line_paint = {paint(3), paint(4), paint(3), paint(-1), paint(21)};
    // The repeated paint 3 adds nothing, and paint 4 without a texture and indexes -1 and 21 yield
    // no layer.
    cases[3].keyed = {"1920:500/0", "1921:500/0", "1922:500/0"};
    cases[4].name = "curved pavements by their definition's texture";
    cases[4].airport.curved_pavements = {pavement(1, 2), pavement(0, 1), pavement(99, 1)};
    cases[4].keyed = {"102:" + asphalt_s + "/" + (asphalt >= 15 && asphalt <= 108 ? "135" : "0")};
    cases[5].name = "keys in order across kinds";
    cases[5].airport.line_paint = {paint(3)};
    cases[5].airport.runways = {runway(0, {20})};
    cases[5].airport.pavements = {taxiway(30, 1), taxiway(20, 1)};
    // Neither the order of the kinds nor that of the taxiways, 30 before 20, survives: number
    // decides, then texture. Texture 20 appears twice because its two numbers differ.
    cases[5].keyed = {"101:20/135", "101:30/135", "1100:20/135",
                      "1920:500/0", "1921:500/0", "1922:500/0"};
    cases[6].name = "a fixed texture on a runway gets a layer of its own";
    cases[6].airport.runways = {runway(0, {112})};
    // A match needs the number as well as the texture, so the fixed 70:112 does not serve a runway
    // tile.
    cases[6].keyed = {"1100:112/0"};

    for (layer_case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh degree for each case keeps one case's layers from being found by the next.
        REN_degree deg;
        std::vector<REN_layer*> layers;
        std::vector<int> flags;
        REN_build_airport_layers(&deg, c.airport, layers, flags);
        std::vector<std::string> want = fixed_layers;
        want.insert(want.end(), c.keyed.begin(), c.keyed.end());
        EXPECT_EQ(describe(layers), want);
        EXPECT_EQ(flags, std::vector<int>(layers.size(), 0));
        // Walking the degree's own list shows that the new layers were linked into it as well as
        // reported to the caller.
        int in_degree = 0;
        for (REN_layer* l = deg.layers; l; l = l->next)
            ++in_degree;
        EXPECT_EQ(in_degree, (int)layers.size());

        // The same airport again finds every layer.
        std::vector<REN_layer*> again;
        REN_build_airport_layers(&deg, c.airport, again, flags);
        EXPECT_TRUE(again.empty());
    }
}

TEST(AirportLayers, TheSignAndSnowLayersGetTheirPredicates)
{
    REN_degree deg;
    REN_airport_t airport;
    std::vector<REN_layer*> layers;
    std::vector<int> flags;
    REN_build_airport_layers(&deg, airport, layers, flags);
    ASSERT_EQ(layers.size(), fixed_layers.size());
    for (REN_layer* l : layers) {
        SCOPED_TRACE(describe(l));
        // Layers other than snow have a null show function.
        EXPECT_EQ(l->show, l->number == layer_apt_snow ? show_for_snow : nullptr);
        if (l->number == layer_apt_signs) {
            EXPECT_EQ(l->lit_fn, light_taxi_signs);
        } else {
            EXPECT_NE(l->lit_fn, light_taxi_signs);
        }
    }
    EXPECT_EQ(light_taxi_signs(0), 1);
    EXPECT_EQ(light_taxi_signs(-7), 1);
}

// Two airports of one cell with the same textures: the second makes no
// layer, since the first one's match.
TEST(AirportLayers, ASecondAirportWithTheSameTexturesAddsNoLayers)
{
    REN_degree deg;
    REN_airport_t first, second;
    first.runways = {runway(1, {20, 110})};
    first.pavements = {taxiway(1, 0)};
    second = first;
    second.runways.push_back(runway(1, {110}));
    std::vector<REN_layer*> layers;
    std::vector<int> flags;
    REN_build_airport_layers(&deg, first, layers, flags);
    const size_t made = layers.size();
    // The three beyond the fixed ones are 1101:20, 1101:110 and 100:1. The last is new although
    // 70:1 exists, since the numbers differ.
    EXPECT_EQ(made, fixed_layers.size() + 3);
    // The call appends to the caller's vector and does not clear it, so an unchanged size means
    // that nothing was made.
    REN_build_airport_layers(&deg, second, layers, flags);
    EXPECT_EQ(layers.size(), made);
    // A texture the first did not need still gets its layer.
    second.runways.push_back(runway(1, {30}));
    REN_build_airport_layers(&deg, second, layers, flags);
    ASSERT_EQ(layers.size(), made + 1);
    EXPECT_EQ(describe(layers.back()), "1101:30/135");
}

struct snow_case {
    float temperature, snow;
    int shown;
};

// Both tests are strict: exactly 0 degrees hides the snow, and so does a snow amount of 0 or less,
// while 0.01 is enough to show it.
TEST(AirportLayers, SnowShowsOnlyBelowFreezingWithSnow)
{
    // show_for_snow takes no argument and reads the global atmosphere, so the test has to change
    // that and put it back.
    state_guard keep(atmo);
    const snow_case cases[] = {
        {-5, 0, 0}, {-5, 1, 1}, {0, 1, 0}, {15, 1, 0}, {-60, 0.01f, 1}, {-5, -1, 0},
    };
    for (const snow_case& c : cases) {
        atmo.sl_temp = c.temperature;
        atmo.precip = c.snow;
        EXPECT_EQ(show_for_snow(), c.shown) << c.temperature << " C, snow " << c.snow;
    }
}

} // namespace
