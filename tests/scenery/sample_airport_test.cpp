// The demo's airports in their loaded tiles: the airports group of a
// finished tile with the airports of each cell and the tile's flatten mode,
// and the sample airport's cell inflated through the group's own machinery:
// its steps in order, its layers in the tile, the light extruder on the last
// entry, and a second inflation that adds nothing; then drawn through the
// terrain draw pass into pictures: runway tiles with their threshold bars and
// numbers, painted lines, signs and light points.
#include "airports/apt_inflate.h"
#include "airports/apt_layers.h"

#include "airports/apt_list.h"
#include "airports/apt_records.h"
#include "airports/light_library.h"
#include "assets/layer_numbers.h"
#include "engine/atmosphere.h"
#include "engine/bkgndtask.h"
#include "engine/cull.h"
#include "engine/degree.h"
#include "engine/drape.h"
#include "engine/engine_hooks.h"
#include "engine/extrude_lights.h"
#include "engine/graphstate.h"
#include "engine/inflatable_group.h"
#include "engine/layer.h"
#include "engine/region.h"
#include "foundation/globals.h"
#include "engine/terrain_draw.h"
#include "engine/yter.h"
#include "gfx/camera.h"
#include "gfx/extensions.h"
#include "gfx/image_io.h"
#include "gfx/gl_state.h"
#include "lights/light_defs.h"
#include "scenery/tile_load.h"
#include "demo_scenery.h"
#include "sample_tile.h"
#include "test_region.h"
#include "test_camera.h"
#include "test_support.h"
#include "tile_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <functional>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace
{

// The demo's planet read: the airport list of the default file and the
// package, with the airport hooks installed; the list emptied again after.
class DemoAirports
{
  public:
    DemoAirports()
    {
        // As the editor's start-up installs them.
        REN_hooks.read_planet_nav = read_planet_nav;
        REN_hooks.make_airport_inflatable = REN_make_airport_inflatable;
        REN_install_drape_hooks();
        atmo.set_to_planet(0);
        REN_lights_init_from_disk("Resources:bitmaps:world:lites:lights.txt");
        REN_airport_load_lights();
    }
    ~DemoAirports()
    {
        // The library's objects go with the object cache.
        for (int i = 0; i < light_model_count; ++i)
            kLightModelsSlow[i] = kLightModelsFast[i] = nullptr;
        for (int i = 0; i < light_string_count; ++i)
            kStringModelsSlow[i] = kStringModelsFast[i] = REN_obj_string_def();
        for (int i = 0; i < line_paint_count; ++i)
            kLineModels[i] = REN_line_paint_def();
        kLightSubs.clear();
        vec_apt.clear();
        apt_long_hash.clear();
        apt_icao_hash.clear();
        REN_hooks.read_planet_nav = nullptr;
        REN_hooks.make_airport_inflatable = nullptr;
    }
    DemoAirports(const DemoAirports&) = delete;
    DemoAirports& operator=(const DemoAirports&) = delete;
};

// The demo folder with its airports read, a GL context for the tiles'
// display lists and the background queue empty; the region and the queue
// emptied again after.
class SampleAirports : public ::testing::Test
{
  protected:
    static constexpr int kSize = 512; // the pictures' width and height

    void SetUp() override
    {
        ASSERT_TRUE(gl.ok());
        glExt.init_extensions();
        OGL_forget_state();
        demo.reset(new ScopedDemoScenery(dir));
        reference.reset(new ScopedTileReference(sample_tile_lat, sample_tile_lon));
        airports.reset(new DemoAirports);
        REN_bkgndtask::reset_queue();
        inflate_count = 0;
    }
    void TearDown() override
    {
        REN_bkgndtask::reset_queue();
        test_region_clear();
        IO_scene_finish();
        EXPECT_EQ(inflate_count, 0);
        airports.reset();
        reference.reset();
        demo.reset();
    }

    TempDir dir;
    TestGLContext gl{kSize, kSize};
    std::unique_ptr<ScopedDemoScenery> demo;
    std::unique_ptr<ScopedTileReference> reference;
    std::unique_ptr<DemoAirports> airports;
};

int airport_index(const char* icao)
{
    for (size_t i = 0; i < vec_apt.size(); ++i)
        if (std::string(vec_apt[i].icao) == icao) return (int)i;
    return -1;
}

REN_inflatablegroup* airports_group(REN_degree* deg)
{
    for (REN_inflatablegroup* g : deg->groups)
        if (g->name == "airports") return g;
    return nullptr;
}

// The cell of the group that collected airport index, as "i,j"; "" when
// none did.
std::string cell_of(REN_inflatablegroup* g, int index, flatten_mode_t* mode)
{
    for (int j = 0; j < g->n; ++j)
        for (int i = 0; i < g->n; ++i) {
            auto* a = dynamic_cast<REN_inflatable_airports*>(g->cell(i, j)->inflatable);
            if (!a) continue;
            const std::vector<int>& ix = a->apt_indexes;
            if (std::find(ix.begin(), ix.end(), index) == ix.end()) continue;
            *mode = a->flatten_mode;
            return std::to_string(i) + "," + std::to_string(j);
        }
    return "";
}

struct loaded_case {
    const char* icao;
    int lat, lon;
    const char* cell;
    flatten_mode_t mode;
};

TEST_F(SampleAirports, EachLoadedTileCollectsItsAirportsWithItsFlattenMode)
{
    ASSERT_EQ(vec_apt.size(), 6u);
    const loaded_case cases[] = {
        {"KVDA", 34, -118, "1,1", flatten_follow},    // on the boundary of rows 1 and 2
        {"KVSP", 34, -118, "0,0", flatten_follow},    // the sea lane
        {"KVMT", 34, -118, "2,0", flatten_follow},    // the package's airport
        {"KVNO", 47, -123, "2,2", flatten_sea_level}, // no package covers these
        {"KVEA", 40, -76, "3,3", flatten_sea_level},
    };
    for (const loaded_case& c : cases) {
        SCOPED_TRACE(c.icao);
        tile_reference_set(c.lat, c.lon);
        REN_bkgndtask::reset_queue();
        IO_scene(0, c.lat, 0, c.lon, 0);
        ASSERT_FALSE(master_region.degrees.empty());
        REN_degree* deg = master_region.degrees.back();
        REN_inflatablegroup* g = airports_group(deg);
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(g->layers, std::vector<REN_layer*>{nullptr});
        int cells = 0;
        for (const auto& cell : g->cells)
            cells += dynamic_cast<REN_inflatable_airports*>(cell.inflatable) != nullptr;
        EXPECT_EQ(cells, 16);
        flatten_mode_t mode = flatten_above_elevation;
        EXPECT_EQ(cell_of(g, airport_index(c.icao), &mode), c.cell);
        EXPECT_EQ(mode, c.mode);
        // The editor never inflates: nothing is built at loading.
        EXPECT_EQ(g->cell(1, 1)->state, REN_inflatablegroup::cell_deflated);
        test_region_clear();
        IO_scene_finish();
    }
}

// [SECTION] The sample airport inflated

// Passes every placement on to the group's receiver, counting them.
class CountingObjects : public REN_extrude_object
{
  public:
    explicit CountingObjects(REN_extrude_object* to_) : to(to_) {}
    float extrude_obj(float x, float y, float z, float heading, bool on_ground, float tag,
                      obj_mod_struct* obj) override
    {
        ++count;
        return to->extrude_obj(x, y, z, heading, on_ground, tag, obj);
    }
    void extrude_obj_lonlat(double lon, double lat, float heading, float tag, obj_mod_struct* obj,
                            float* out) override
    {
        ++count;
        to->extrude_obj_lonlat(lon, lat, heading, tag, obj, out);
    }
    REN_extrude_object* to;
    int count = 0;
};

// Notes every step the group gives it, then takes it, with the placements
// it sent.
class RecordingAirports : public REN_inflatable_airports
{
  public:
    using REN_inflatable_airports::REN_inflatable_airports;
    struct call {
        int step;
        REN_layer* layer;
        int index, count;
        bool lights;        // the receivers are the light extruder
        size_t built_after; // airports with runways after the step
        int placements;
    };
    void do_inflate_step(int step, REN_layer* layer, int index, int count, REN_extrude_patch* patch,
                         REN_extrude_object* object) override
    {
        CountingObjects objects(object);
        REN_inflatable_airports::do_inflate_step(step, layer, index, count, patch, &objects);
        size_t built = 0;
        for (const REN_airport_t& a : airports)
            built += !a.runways.empty();
        calls.push_back({step, layer, index, count,
                         dynamic_cast<REN_extrude_lights*>(patch) != nullptr, built,
                         objects.count});
    }
    std::vector<call> calls;
};

int run_queue()
{
    int steps = 0;
    while (REN_bkgndtask::get_queue_depth() > 0 && steps++ < 100000)
        REN_bkgndtask::do_opengl_work();
    return steps;
}

std::vector<REN_layer*> degree_layers(REN_degree* deg)
{
    std::vector<REN_layer*> out;
    for (REN_layer* l = deg->layers; l; l = l->next)
        out.push_back(l);
    return out;
}

TEST_F(SampleAirports, TheSampleAirportsCellInflatesThroughItsGroup)
{
    REN_degree* deg = sample_tile_in_region();
    REN_inflatablegroup* g = airports_group(deg);
    ASSERT_NE(g, nullptr);
    RecordingAirports* cell = new RecordingAirports(deg, 1, 1);
    g->add_inflatable(1, 1, cell);
    ASSERT_EQ(cell->apt_indexes, std::vector<int>{airport_index("KVDA")});
    const std::vector<REN_layer*> before = degree_layers(deg);

    g->inflate_subgroup(1, 1);
    run_queue();
    EXPECT_EQ(g->cell(1, 1)->state, REN_inflatablegroup::cell_inflated);

    // The empty entry builds the record while it is the group's only, and
    // so last, entry; then every airport layer in the group's list gets one
    // step, the last one through the light extruder.
    const std::vector<RecordingAirports::call> first = cell->calls;
    ASSERT_EQ(first.size(), g->layers.size());
    EXPECT_EQ(first[0].layer, nullptr);
    EXPECT_EQ(first[0].count, 1);
    EXPECT_TRUE(first[0].lights);
    EXPECT_EQ(first[0].placements, 0);
    EXPECT_EQ(first[0].built_after, 1u);
    std::vector<int> numbers;
    for (size_t k = 1; k < first.size(); ++k) {
        const RecordingAirports::call& c = first[k];
        SCOPED_TRACE(k);
        EXPECT_EQ(c.index, (int)k);
        EXPECT_EQ(c.count, (int)g->layers.size());
        EXPECT_EQ(c.layer, g->layers[k]);
        EXPECT_EQ(c.lights, k + 1 == first.size());
        // The lights go out with the last entry only.
        EXPECT_EQ(c.placements > 0, k + 1 == first.size());
        numbers.push_back(c.layer->number);
    }
    // The airport's layers, all of them in the tile's list: the fixed
    // pavements, signs and snow, runway tiles, pavements and paint. Every
    // other new layer of the tile holds lights or the objects that carry
    // them.
    const std::vector<REN_layer*> after = degree_layers(deg);
    for (size_t k = 1; k < g->layers.size(); ++k)
        EXPECT_NE(std::find(after.begin(), after.end(), g->layers[k]), after.end());
    for (REN_layer* l : after) {
        if (std::find(before.begin(), before.end(), l) != before.end() ||
            std::find(g->layers.begin(), g->layers.end(), l) != g->layers.end())
            continue;
        EXPECT_TRUE(l->state &&
                    (l->state->get_type() == gs_lights || l->state->get_type() == gs_object))
            << l->number;
    }
    // Geometry in the airport's layers, lights and light objects filed.
    const size_t patches = g->cell(1, 1)->patches.size(), objects = g->cell(1, 1)->objects.size();
    std::set<int> filed;
    for (const extrude_result_t& r : g->cell(1, 1)->patches)
        filed.insert(r.layer->number);
    EXPECT_GT(patches, 0u);
    EXPECT_GT(objects, 0u);
    for (int n : {layer_apt_fixed_pavement, layer_apt_pavement, layer_apt_runway, layer_apt_snow,
                  layer_apt_signs, layer_markings})
        EXPECT_EQ(filed.count(n), 1u) << n;
    for (int n : {layer_apt_fixed_pavement, layer_apt_signs, layer_apt_snow})
        EXPECT_EQ(std::count(numbers.begin(), numbers.end(), n), n == 70 ? 4 : 1) << n;
    auto in_range = [&](int lo, int hi) {
        return std::count_if(numbers.begin(), numbers.end(),
                             [&](int n) { return n >= lo && n <= hi; });
    };
    EXPECT_GT(in_range(layer_apt_runway, layer_apt_runway + 20), 1);
    EXPECT_GT(in_range(layer_apt_pavement, layer_apt_pavement + 20), 0);
    EXPECT_GT(in_range(layer_markings, layer_markings + 4), 0);
    const size_t tiles = cell->airports[0].runways[0].tiles.size();
    EXPECT_GT(tiles, 0u);

    // Inflated again: the record rebuilt from empty lists, every layer found.
    g->deflate_subgroup(1, 1);
    cell->calls.clear();
    g->inflate_subgroup(1, 1);
    run_queue();
    EXPECT_EQ(cell->calls.size(), first.size());
    EXPECT_EQ(degree_layers(deg), after);
    EXPECT_EQ(cell->airports.size(), 1u);
    EXPECT_EQ(cell->airports[0].runways[0].tiles.size(), tiles);
    EXPECT_EQ(g->cell(1, 1)->patches.size(), patches);
    EXPECT_EQ(g->cell(1, 1)->objects.size(), objects);
}

} // namespace

// [SECTION] The sample airport drawn

int hidden()
{
    return 0;
}

struct picture {
    std::vector<unsigned char> rgb; // rows bottom first
    int count(bool (*is)(int r, int g, int b)) const
    {
        int n = 0;
        for (size_t i = 0; i + 2 < rgb.size(); i += 3)
            n += is(rgb[i], rgb[i + 1], rgb[i + 2]);
        return n;
    }
};

bool is_white(int r, int g, int b)
{
    return r > 180 && g > 180 && b > 180;
}
bool is_pavement(int r, int g, int b)
{
    return r > 20 && r < 150 && std::abs(r - g) < 20 && std::abs(g - b) < 20;
}
bool is_yellow(int r, int g, int b)
{
    return r > 150 && g > 110 && b < 90;
}
bool is_red(int r, int g, int b)
{
    return r > 140 && g < 70 && b < 70;
}
// Light points are small and faint in a software-rendered frame.
bool is_lit(int r, int g, int b)
{
    return r + g + b > 40;
}
bool is_green_light(int r, int g, int b)
{
    return is_lit(r, g, b) && g > r + 5 && g > b;
}
bool is_white_light(int r, int g, int b)
{
    return r + g + b > 150 && std::abs(r - g) < 40 && std::abs(g - b) < 60;
}

TEST_F(SampleAirports, TheSampleAirportDrawsThroughTheDrawPass)
{
    state_guard keep(ren.light_alpha, stg.plot_objects);
    ren.light_alpha = 1; // nothing sets the airport lights' master alpha
    stg.plot_objects = 1;
    REN_degree* deg = sample_tile_in_region();
    REN_inflatablegroup* g = airports_group(deg);
    ASSERT_NE(g, nullptr);
    g->inflate_subgroup(1, 1);
    REN_bkgndtask_loadtex loader; // the tile's textures, as the tile loader queues them
    loader.queue();
    run_queue();
    ASSERT_EQ(g->cell(1, 1)->state, REN_inflatablegroup::cell_inflated);

    std::vector<int (*)()> shows;
    for (REN_layer* l = deg->layers; l; l = l->next)
        shows.push_back(l->show);

    enum { from_above, from_south, from_west };
    // perspective: a 30-degree view, as the lights' sizes want it.
    auto draw = [&](const char* name, int lo, int hi, double lat, double lon, double half, int from,
                    bool perspective = false) {
        double at[3];
        geoid.lle_to_local(lat, lon, 0, at);
        at[1] = yter.ret_ter_y_hs((float)at[0], (float)at[2], yter_checker_map);
        // Near enough for the parts' distance ranges.
        const double view_deg = 30;
        const double eye = perspective ? half / std::tan(view_deg / 2 * M_PI / 180)
                                       : std::min(std::max(10 * half, 30.0), 2500.0);
        xcam_class cam;
        if (perspective)
            cam.SetupPerspective(view_deg, 1, 1, 20000);
        else
            cam.SetupOrtho(-half, half, -half, half, 1, 20000);
        if (from == from_south) // 30 degrees up
            cam.LookAtPtFromPt(at[0], at[1] + eye * 0.5, at[2] + eye * 0.866, at[0], at[1], at[2],
                               0, 1, 0);
        else if (from == from_west)
            cam.LookAtPtFromPt(at[0] - eye * 0.866, at[1] + eye * 0.5, at[2], at[0], at[1], at[2],
                               0, 1, 0);
        else // north up
            cam.LookAtPtFromPt(at[0], at[1] + eye, at[2], at[0], at[1], at[2], 0, 0, -1);
        test_load_camera(cam, kSize);
        int k = 0;
        for (REN_layer* l = deg->layers; l; l = l->next, ++k)
            l->show = l->number >= lo && l->number <= hi ? shows[(size_t)k] : hidden;
        OGL_terrain_grid(0, 0, 0, &cam);
        glFinish();
        picture p;
        p.rgb.resize((size_t)kSize * kSize * 3);
        glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, p.rgb.data());
        std::string png;
        EXPECT_NE(IMG_write_png(p.rgb.data(), kSize, kSize, 3, &png), 0);
        dir.write(std::string(name) + ".png", png);
        return p;
    };
    const int area = kSize * kSize;
    // The whole airport, every layer.
    const picture whole = draw("airport", 0, 2000, 34.5, -117.6, 2200, from_above);
    EXPECT_GT(whole.count(is_pavement), area / 200);
    // Runway 09L's threshold: white bars and numbers on the runway's tiles.
    const picture threshold =
        draw("threshold", layer_apt_runway, layer_apt_runway + 99, 34.5, -117.6195, 60, from_above);
    EXPECT_GT(threshold.count(is_white), area / 20);
    EXPECT_GT(threshold.count(is_pavement), area / 20);
    // The painted lines: yellow.
    const picture lines =
        draw("lines", layer_markings, layer_markings + 4, 34.485, -117.615, 2, from_above);
    EXPECT_GT(lines.count(is_yellow), area / 100);
    // The signs: a mandatory one facing south, a location and direction one
    // facing west.
    const picture red =
        draw("sign_red", layer_apt_signs, layer_apt_signs, 34.5015, -117.605, 3, from_south);
    EXPECT_GT(red.count(is_red), area / 50);
    const picture yellow =
        draw("sign_yellow", layer_apt_signs, layer_apt_signs, 34.501, -117.61, 4, from_west);
    EXPECT_GT(yellow.count(is_yellow), 300);
    EXPECT_GT(yellow.count(is_red), area / 100);
    // The lights alone: points.
    const picture lights = draw("lights", 1929, 1999, 34.5, -117.6, 2200, from_above, true);
    EXPECT_GT(lights.count(is_lit), 300);
    // Runway 09L seen on its approach from the west: the directional
    // lights face the pilot, the green threshold and the approach lights.
    const picture end = draw("lights_09L", 1929, 1999, 34.5, -117.62, 300, from_west, true);
    EXPECT_GT(end.count(is_lit), 300);
    EXPECT_GT(end.count(is_green_light), 20);
    EXPECT_GT(end.count(is_white_light), 100);
}
