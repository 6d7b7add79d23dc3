// The ENV loader's tests: the tile loader's install folder and degree, with
// a land-use table of grass 20 (rank 0), rock 30 (rank 1) and water 14 and
// 15, their textures, and the legacy road network; tiles are composed,
// written into the package and loaded.
#pragma once

#include "scenery/env_load.h"

#include "engine/graphstate.h"
#include "foundation/paths.h"

#include "dsf_load_fixture.h"
#include "env_compose.h"

#include <algorithm>
#include <vector>

namespace env_test
{

const char* const env_tile_rel = "Custom Scenery/Test/Earth nav data/+30-120/+34-118.env";
const int cols = 151, rows = 201;

// Land uses of the tests' table: grass 20 (rank 0), rock 30 (rank 1), water
// 14 and 15.
const int grass = 20, rock = 30;

inline int vertex(int i, int j)
{
    return j * cols + i;
}

} // namespace env_test
using namespace env_test;

class EnvLoadTest : public DsfLoadTest
{
  protected:
    void SetUp() override
    {
        DsfLoadTest::SetUp();
        landuse_path.clear();
        landuse_rank.clear();
        land_use_inited = 0;
        dir.write("Resources/bitmaps/terrain/land_use.txt",
                  "A\n3\nland uses of the tests\n-\n-\n-\n-\n"
                  "lu 20 grass\nlu 30 rock\nlu 14 sea\nlu 15 lake\n");
        for (const char* name : {"grass", "rock"}) {
            const std::string base = std::string("Resources/bitmaps/terrain/") + name + "0_000";
            write_png(base + ".png");
            write_png(base + "_C.png");
        }
        dir.write("Resources/lib/legacy/roads.net", "A\n800\nROADS\n");
        last_node_id = 0;
    }
    void TearDown() override
    {
        landuse_path.clear();
        landuse_rank.clear();
        land_use_inited = 0;
        DsfLoadTest::TearDown();
    }
    ENV_ComposeTile tile(int use = grass)
    {
        ENV_ComposeTile t;
        t.lat = 34;
        t.lon = -118;
        t.ter = ENV_UniformTerrain(0, use);
        return t;
    }
    int load_env(const ENV_ComposeTile& t)
    {
        dir.write(env_tile_rel, ENV_ComposeBytes(t));
        return read_ENV_file(34, -118, deg.get(), test_package);
    }
    // The slot loaded from a path, 0 when none.
    static int slot_of(const std::string& path)
    {
        for (size_t k = 1; k < tman.refs.size(); ++k)
            if (tman.refs[k].path == path) return (int)k;
        return 0;
    }
    int tex_of(int use) { return slot_of(landuse_path[use] + ".png"); }
    int border_of(int use) { return slot_of(landuse_path[use] + "_C.png"); }
    // The display lists made in the layer: one per patch.
    static int patches_of(REN_layer* l) { return l->group ? l->group->list_count : 0; }
    // The cell's layers as (texture, border, pattern) with the pattern found
    // from its border coordinates.
    struct layer_view {
        int tex, border, pattern;
    };
    std::vector<layer_view> cell(int i, int j)
    {
        std::vector<layer_view> out;
        const int e = env_index(i, j);
        for (int k = 0; k < env_layers; ++k) {
            layer_view v = {plane_tex_ref7[e][k], plane_bor_ref7[e][k], 0};
            for (int p = 1; p <= 14 && k > 0 && v.tex; ++p) {
                float st[4][2];
                st_of_border_texes(p, st);
                if (std::equal(&st[0][0], &st[0][0] + 8, &alpha_st7[e][k][0][0])) v.pattern = p;
            }
            out.push_back(v);
        }
        return out;
    }
};
