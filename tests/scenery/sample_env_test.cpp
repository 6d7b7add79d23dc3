// The demo install folder's sample ENV tile of the degree (35, -118): it
// loads through the demo's package list and scenery library with its
// land-use textures, its custom texture, objects of every kind and roads.
#include "scenery/env_load.h"

#include "engine/degree.h"
#include "engine/graphstate.h"
#include "engine/layer.h"
#include "gfx/display_list.h"
#include "gfx/extensions.h"
#include "packages/scenery_packages.h"
#include "demo_scenery.h"
#include "test_support.h"
#include "tile_reference.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(SampleEnv, TileLoadsFromTheDemoPackages)
{
    TempDir dir;
    TestGLContext gl(32, 32);
    ASSERT_TRUE(gl.ok());
    glExt.init_extensions();
    ScopedTileReference reference(35, -118);
    ScopedDemoScenery demo(dir);
    REN_degree deg;
    deg.lat = 35;
    deg.lon = -118;
    std::vector<int> results;
    for (const std::string& p : scenery_packages)
        if (p.find("Sample ENV") != std::string::npos)
            results.push_back(read_ENV_file(35, -118, &deg, p));
    EXPECT_EQ(results, std::vector<int>{2});
    EXPECT_EQ(landuse_path.size(), 80u);
    // Water, the five land uses as bases and as borders, the pond: all
    // terrain layers, numbered 5, the custom texture drawn last.
    std::vector<REN_layer*> layers;
    for (REN_layer* l = deg.layers; l; l = l->next)
        layers.push_back(l);
    ASSERT_EQ(layers.size(), 12u);
    for (REN_layer* l : layers)
        EXPECT_EQ(l->number, 5);
    ASSERT_EQ(deg.textures.size(), 1u); // the pond
    EXPECT_TRUE(layers.back()->state->matches_base(deg.textures[0]));
    size_t objects = 0;
    for (const auto& bin : deg.object_bins)
        objects += bin.size();
    EXPECT_EQ(objects, 9u); // all but the record of no object
    // Two height-test triangles for each of the 150 x 200 cells, on its top
    // base layer.
    EXPECT_EQ(deg.terrain_tree.tri_count, 2 * 150 * 200);
    for (REN_layer* l = deg.layers; l; l = l->next)
        if (l->group) xdl_finalize_group(l->group);
    EXPECT_EQ(demo.log().find("Failed to find"), std::string::npos) << demo.log();
}
