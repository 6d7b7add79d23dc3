// The demo install folder's sample tiles of the degree (34, -118): the
// overlay and then the base tile load through the package list and the
// scenery library, with every definition they name.
#include "scenery/dsf_load.h"

#include "engine/graphstate_terrain.h"
#include "engine/layer.h"
#include "gfx/display_list.h"
#include "gfx/extensions.h"
#include "demo_scenery.h"
#include "sample_tile.h"
#include "test_support.h"
#include "tile_reference.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// The sample tiles read into a degree of their own, on a GL context, from
// the demo folder.
class SampleTile : public testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.ok());
        glExt.init_extensions();
        deg.lat = sample_tile_lat;
        deg.lon = sample_tile_lon;
    }
    void TearDown() override
    {
        for (REN_layer* l = deg.layers; l; l = l->next)
            xdl_finalize_group(l->group);
    }
    // The loader's results (sample_tile_read), with the scenery package
    // fixture `package` added to a copy of the demo folder when named.
    std::vector<int> read(const std::string& package = "")
    {
        demo.reset(new ScopedDemoScenery(dir, package));
        return sample_tile_read(&deg);
    }
    TempDir dir;
    TestGLContext gl{32, 32};
    ScopedTileReference reference{sample_tile_lat, sample_tile_lon};
    std::unique_ptr<ScopedDemoScenery> demo;
    REN_degree deg;
};

} // namespace

TEST_F(SampleTile, OverlayThenBaseTileLoad)
{
    EXPECT_EQ(read(), (std::vector<int>{3, 2}));
    std::vector<REN_layer*> layers;
    for (REN_layer* l = deg.layers; l; l = l->next)
        layers.push_back(l);
    // Water, the meadow image and the orchard definition: their overlay
    // layers got nothing.
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_EQ(layers[0]->surface, 1);
    EXPECT_NE(static_cast<REN_graphstate_terrain*>(layers[1]->state)->lit_tex, 0);
    EXPECT_EQ(layers[2]->st_count, 1);
    EXPECT_EQ(deg.exclusions[excl_fac].size(), 4u);
    EXPECT_EQ(deg.exclusions[excl_obj].size(), 4u);
    EXPECT_EQ(deg.facade_defs.size(), 1u);
    EXPECT_EQ(deg.forest_defs.size(), 1u);
    // 16 x 16 cells of two triangles.
    EXPECT_EQ(deg.terrain_tree.tri_count, 512);
    EXPECT_EQ(demo->log().find("Failed to find"), std::string::npos);
}

// A package replacing an object, a facade and a forest that the tile names
// with files that can't be read (fixture "baddefs"): each is reported
// against the package and the install's own definition is read; the tiles
// load as without the package.
TEST_F(SampleTile, APackagesJunkDefinitionsFallBackOnTheInstallsOwn)
{
    EXPECT_EQ(read("baddefs"), (std::vector<int>{3, 2}));
    EXPECT_EQ(deg.facade_defs.size(), 1u);
    EXPECT_EQ(deg.forest_defs.size(), 1u);
    const std::string log = demo->log();
    for (const char* junk : {"junk.obj", "junk.fac", "junk.for"})
        EXPECT_NE(log.find(std::string("***Error with scenery file \"Custom Scenery/baddefs/") +
                           junk + "\""),
                  std::string::npos)
            << junk << " in\n"
            << log;
    EXPECT_NE(log.find("Unable to load object lib/sample/house.obj; the installed "
                       "Resources/default scenery/Sample Objects/objects/house.obj is used."),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("Error loading the scenery package:\nCustom Scenery/Sample Tile/"),
              std::string::npos)
        << log;
}
