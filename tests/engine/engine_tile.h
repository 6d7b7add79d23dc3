// A test with a private install folder (the assets' fixture: log, texture
// manager on its own GL context, empty object cache and light table) and
// one degree tile in the global region: flat terrain at a chosen height over
// a 20 km box around the reference point (34.5 N, 118.5 W), its culling and
// height-test trees reset over that box. Everything is cleared again when
// the test ends.
#pragma once

#include "engine/atmosphere.h"
#include "engine/bkgndtask.h"
#include "engine/degree.h"
#include "engine/extruder.h"
#include "engine/geoid.h"
#include "engine/region.h"
#include "engine/yter.h"
#include "gfx/display_list.h"

#include "asset_folder.h"
#include "test_region.h"
#include "test_support.h"

#include <cmath>
#include <string>
#include <vector>

class EngineTile : public AssetFolderTest
{
  protected:
    static constexpr float half = 10000.0f; // metres from the reference point to each edge

    void SetUp() override
    {
        AssetFolderTest::SetUp();
        ASSERT_TRUE(master_region.degrees.empty());
        tile_kept_.save(atmo, geoid);
        atmo.radius = 6378145.0f;
        geoid.lon_rad = -118.5 * M_PI / 180;
        geoid.lat_rad = 34.5 * M_PI / 180;
        geoid.sin_lat = std::sin(geoid.lat_rad);
        geoid.cos_lat = std::cos(geoid.lat_rad);
        geoid.x_min = geoid.z_min = -half;
        geoid.x_max = geoid.z_max = half;
        yter.clear_all_checkers();
        REN_extrude_outside_logged.clear();
        REN_bkgndtask::reset_queue();
        deg = add_tile(-119, 34, terrain_height);
    }
    void TearDown() override
    {
        REN_bkgndtask::reset_queue();
        test_region_clear();
        tile_kept_.restore();
        AssetFolderTest::TearDown();
    }

    // A tile of the region at (lon, lat) over the same local box, with flat
    // terrain at height y unless bare.
    REN_degree* add_tile(int lon, int lat, float y = 0, bool bare = false)
    {
        REN_degree* d = new REN_degree;
        d->lon = lon;
        d->lat = lat;
        d->has_scenery = 1;
        const float b[6] = {-half, half, -1000, 1000, -half, half};
        std::copy(b, b + 6, d->box);
        d->cull.reset(8, -half, -1000, -half, half, 1000, half);
        d->terrain_tree.reset(6, -half, -1000, -half, half, 1000, half);
        d->hard_tree.reset(6, -half, -1000, -half, half, 1000, half);
        if (!bare) {
            // Two positively wound triangles over the box.
            float t[18] = {-half, y, -half, half, y, -half, -half, y, half,
                           half,  y, -half, half, y, half,  -half, y, half};
            d->terrain_tree.add_tris(t, t + 18, 4, 5);
        }
        master_region.add_degree(d);
        return d;
    }

    // A layer of the tile with an open display-list group in memory.
    REN_layer* open_layer(int number)
    {
        REN_layer* l = deg->UTIL_find_build_layer(number, nullptr, nullptr, 1);
        l->group = xdl_allocate_group(xdl_store_memory);
        return l;
    }
    static void close_layer(REN_layer* l)
    {
        xdl_finalize_group(l->group);
        l->group = nullptr;
    }

    // An object of one triangle (model corners 0..2 m, wound positively)
    // under the install folder's objects, with attributes before it and
    // more lines (lights) after it.
    obj_mod_struct* object(const std::string& name, const std::string& attrs = "",
                           const std::string& after = "")
    {
        const std::string text = "A\n800\nOBJ\n\nTEXTURE\nPOINT_COUNTS 3 0 0 3\n"
                                 "VT 0 0 0 0 1 0 0 0\nVT 2 0 0 0 1 0 0 0\nVT 0 0 2 0 1 0 0 0\n"
                                 "IDX 0\nIDX 1\nIDX 2\nATTR_LOD 0 5000\n" +
                                 attrs + "TRIS 0 3\n" + after;
        dir.write("objects/" + name, text);
        return build_obs("objects:" + name, 0, 1, 0);
    }

    // Cull nodes' item lists of a bucket tree, counted.
    static int count_items(REN_buckets& b)
    {
        int n = 0;
        b.iterate_all(
            [](REN_bucket_item* first, void* ref) {
                for (REN_bucket_item* i = first; i; i = i->next)
                    ++*static_cast<int*>(ref);
            },
            &n);
        return n;
    }

    float terrain_height = 0; // of the tile made at set-up
    REN_degree* deg = nullptr;
    state_guard tile_kept_;
};
