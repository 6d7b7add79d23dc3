// What the airport light tests share: hand-built height-test trees, a
// placement recorder that names light models by index, and the light
// library, built-in models, airport and navaid lists and reference point
// put in a known state (and restored) around each test.
#pragma once

#include "airports/apt_lights.h"
#include "airports/apt_records.h"
#include "airports/light_library.h"
#include "engine/atmosphere.h"
#include "engine/geoid.h"
#include "engine/ytest.h"
#include "foundation/globals.h"
#include "foundation/mempool.h"
#include "foundation/nav_records.h"

#include "recording_receiver.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

// A tree over [-half, half] metres in x and z.
struct LightTree {
    UTL_lazy_mempool pool;
    REN_ytest_buckets tree{&pool};
    float half;
    explicit LightTree(float half = 4096) : half(half)
    {
        tree.reset(8, -half, -1000, -half, half, 1000, half);
    }
    // A level rectangle of two triangles, wound as the tree wants them.
    void rect(float x0, float z0, float x1, float z1, float y, int surface, int layer)
    {
        float a[9] = {x0, y, z0, x1, y, z0, x0, y, z1};
        float b[9] = {x1, y, z0, x1, y, z1, x0, y, z1};
        tree.add_tri(a, surface, layer);
        tree.add_tri(b, surface, layer);
    }
    // Level ground across the whole box in bands of z: each band {z0, z1, y}.
    void bands(const std::vector<std::vector<float>>& list, int surface = 4)
    {
        for (const auto& b : list)
            rect(-half, b[0], half, b[1], b[2], surface, 0);
    }
};

// Built-in model slots of the render record, by name.
enum builtin_model { bm_buoy, bm_windsock, bm_big, bm_airport, bm_mil, bm_heli, bm_sea, bm_count };

class LightTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        kept_.save(kLightModelsSlow);
        for (int i = 0; i < light_model_count; ++i)
            kLightModelsSlow[i] = model(i);
        kept_.save(kLightSubs);
        kLightSubs.assign(light_model_count, {});
        obj_mod_struct** slots[bm_count] = {
            &ren.buoy,       &ren.windsock,        &ren.beacon_airport_big, &ren.beacon_airport,
            &ren.beacon_mil, &ren.beacon_heliport, &ren.beacon_seaport};
        for (int i = 0; i < bm_count; ++i) {
            kept_.save(*slots[i]);
            *slots[i] = builtin(i);
        }
        kept_.save(kStringModelsSlow);
        kept_.set_aside(vec_apt, vec_nav);
        kept_.save(geoid, atmo.radius);
        atmo.radius = 6378145.0f;
        geoid.lon_rad = 0;
        geoid.sin_lat = 0;
        geoid.cos_lat = 1;
    }
    void TearDown() override { kept_.restore(); }

    obj_mod_struct* model(int i) { return (obj_mod_struct*)&fake[i]; }
    // Light string def places light model m, straight ahead.
    void string_of(int def, int m)
    {
        kStringModelsSlow[def] = REN_obj_string_def();
        kStringModelsSlow[def].groups = {{model(m)}};
        kStringModelsSlow[def].heading_min = {0};
        kStringModelsSlow[def].heading_max = {0};
    }
    obj_mod_struct* builtin(int i) { return (obj_mod_struct*)&fake[light_model_count + i]; }
    // The light model index of a placement; 100 + the built-in slot for the
    // built-in models; -1 for anything else.
    int index_of(const Placed& p)
    {
        for (int i = 0; i < light_model_count + bm_count; ++i)
            if (p.obj == (obj_mod_struct*)&fake[i])
                return i < light_model_count ? i : 100 + i - light_model_count;
        return -1;
    }
    // Placements counted by model index.
    std::map<int, int> counts(const RecordingPlacer& r)
    {
        std::map<int, int> out;
        for (const Placed& p : r.placed)
            ++out[index_of(p)];
        return out;
    }

    LightTree terrain, built;
    float* cache = nullptr;
    RecordingPlacer placer;

  private:
    char fake[light_model_count + bm_count] = {};
    state_guard kept_;
};

// A runway record laid out along z, heading north (end 0 south at +z,
// end 1 north), centred on (cx, cz), width w and length l.
inline REN_runway_t straight_runway(vec_rwy_struct* rwy, float w, float l, float cx = 0,
                                    float cz = 0)
{
    REN_runway_t r;
    r.rwy = rwy;
    const float c[4][3] = {{cx - w / 2, 0, cz + l / 2},
                           {cx + w / 2, 0, cz + l / 2},
                           {cx - w / 2, 0, cz - l / 2},
                           {cx + w / 2, 0, cz - l / 2}};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k)
            r.corners[i][k] = c[i][k];
    r.width = w;
    r.length = l;
    r.heading = 0;
    return r;
}
